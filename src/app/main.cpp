// vantrelle: the desktop program. Start-up and shutdown are CFNKMainApp's;
// this file makes the Qt application around them, finds the folders, and
// turns SIGTERM, SIGINT, SIGHUP and the end of the session into the normal
// shutdown.

#include "CFNKMainApp.h"
#include "LockFile.h"
#include "ProgramObjects.h"
#include "QtProgramWindows.h"

#include "data/CFNKSettings.h"
#include "data/DataRoots.h"

#include "CResourceLibrary.h"
#include "InputGateFilter.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

/// Shaped windows at absolute positions need X11: under Wayland the program
/// runs through XWayland unless the user chose a platform.
void PreferX11()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (wayland && *wayland && x11 && *x11 && !(chosen && *chosen))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

std::string ShareFolder()
{
    const QString bin = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(bin + "/../share/vantrelle").toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    PreferX11();
    QApplication::setApplicationName(QStringLiteral("vantrelle"));
    QApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QApplication::setDesktopFileName(QStringLiteral("vantrelle"));
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i)
        params.emplace_back(argv[i]);

    fnk::app::StartupOptions options;
    options.roots = fnk::FindDataRoots(ShareFolder());
    options.lockFolder = fnk::app::RuntimeFolder();

    auto objects = fnk::app::MakeProgramObjects();
    fnk::app::QtProgramWindows windows(*objects, options.lockFolder);
    fnk::app::CFNKMainApp app(windows, *objects, options);

    CResourceLibrary::SetPath(QString::fromStdString(app.Paths().resourceLibrary));
    InputGateFilter::Install();

    // The settings measure window positions against the work area.
    if (auto* settings = &CFNKSettings::Create(app.Paths().settingsFile)) {
        settings->SetWorkAreaSource([] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen)
                return CFNKSettings::kDefaultWorkArea;
            const QRect area = screen->availableGeometry();
            return WorkArea{area.width(), area.height()};
        });
    }

    if (::pipe2(g_signalPipe, O_CLOEXEC) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
            QCoreApplication::quit();
        });
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &action, nullptr);
    }
    // The session is ending: the shared objects write what they keep now,
    // in case the session does not wait for the event loop to end.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&app](QSessionManager&) { app.TearDownSharedObjects(); });

    if (const auto end = app.Startup(params)) {
        CResourceLibrary::Release();
        return *end;
    }
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [&app] { app.Shutdown(0); });
    const int code = application.exec();
    app.Shutdown(code);
    CResourceLibrary::Release();
    return code;
}
