/*
 * Keeps one process-wide LibraryState for the picture library file. PictureBytes and Has register
 * the file on demand. Each registration also hooks Release to the thread's next aboutToBlock and
 * to application exit. The library therefore stays registered only until the event loop goes idle
 * and is registered again at the next request.
 */
#include "CResourceLibrary.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

namespace {

struct LibraryState {
    QString path;
    bool pathSet = false;
    bool registered = false;
    QString registeredPath;
    int registrations = 0;
    bool postRoutineAdded = false;
    QMetaObject::Connection idleConnection;
};

LibraryState& State()
{
    static LibraryState state;
    return state;
}

QString DefaultPath()
{
    // Without an application object, the executable path is read from the /proc/self/exe link, and
    // its directory is taken next.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QString dir = exeDir;
    if (!QCoreApplication::instance())
        dir = QFileInfo(exeDir).absolutePath();
    return QDir(dir).absoluteFilePath(QStringLiteral("../share/vantrelle/VantrelleRes.rcc"));
}

void ReleaseAtExit()
{
    CResourceLibrary::Release();
}

void EnsureRegistered()
{
    LibraryState& s = State();
    if (s.registered)
        return;
    const QString path = CResourceLibrary::Path();
    // Failure raises ResourceError with id 0 and leaves the state unregistered.
    if (!QResource::registerResource(path))
        throw ResourceError(0, "the picture library " + path.toStdString() + " cannot be loaded");
    s.registered = true;
    s.registeredPath = path;
    // Counts every registration, including the renewals after each idle release.
    ++s.registrations;
    // The exit routine is added at most once per process.
    if (QCoreApplication::instance() && !s.postRoutineAdded) {
        qAddPostRoutine(ReleaseAtExit);
        s.postRoutineAdded = true;
    }
    // Released at the next idle pass of the event loop of this thread.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(); dispatcher && !s.idleConnection) {
        // Connected only while no connection is held; Release disconnects it, so the next
        // registration connects again.
        s.idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                            [] { CResourceLibrary::Release(); });
    }
}

} // namespace

QString CResourceLibrary::Path()
{
    LibraryState& s = State();
    return s.pathSet ? s.path : DefaultPath();
}

void CResourceLibrary::SetPath(const QString& path)
{
    Release();
    State().path = path;
    // An empty path returns lookups to the default path.
    State().pathSet = !path.isEmpty();
}

bool CResourceLibrary::Exists()
{
    return QFileInfo(Path()).isFile();
}

QString CResourceLibrary::PicturePath(int id)
{
    return QStringLiteral(":/bitmaps/%1.bmp").arg(id);
}

QByteArray CResourceLibrary::PictureBytes(int id)
{
    EnsureRegistered();
    QFile file(PicturePath(id));
    if (!file.open(QIODevice::ReadOnly))
        throw ResourceError(id, "the picture library has no picture " + std::to_string(id));
    return file.readAll();
}

bool CResourceLibrary::Has(int id)
{
    EnsureRegistered();
    return QFileInfo::exists(PicturePath(id));
}

bool CResourceLibrary::IsRegistered()
{
    return State().registered;
}

void CResourceLibrary::Release()
{
    LibraryState& s = State();
    if (s.idleConnection) {
        // The idle connection is dropped even when nothing is registered.
        QObject::disconnect(s.idleConnection);
        s.idleConnection = {};
    }
    if (!s.registered)
        return;
    // Unregisters the path recorded at registration time.
    QResource::unregisterResource(s.registeredPath);
    s.registered = false;
}

int CResourceLibrary::RegistrationCount()
{
    return State().registrations;
}
