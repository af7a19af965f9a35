/*
 * Tests DesktopIntegration::RegisterForUser and QuoteExec. RegisterForUser copies a desktop entry,
 * MIME definitions and icons from a share folder into a user data folder. While copying, it
 * rewrites Exec and TryExec in the desktop entry to the given program path. SetUp builds a fake
 * share with those four files under a temporary folder, and the user folder starts empty. The
 * tests cover a first registration, a repeat that writes nothing and a moved program. They also
 * cover a missing definition file, and a share listed in XDG_DATA_DIRS that counts as an installed
 * prefix and is left alone.
 */
#include "DesktopIntegration.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using fnk::app::DesktopIntegration;

namespace {

// Returns a marker rather than an empty array when the file can't be opened, so an absent file
// never matches expected contents.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& data)
{
    // The share files sit several folders deep, so the parent path is created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class DesktopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_share = QString::fromStdString(m_dir.Path().string()) + "/build/share";
        m_home = QString::fromStdString(m_dir.Path().string()) + "/home/.local/share";
        Write(m_share + "/applications/vantrelle.desktop",
              "[Desktop Entry]\nType=Application\nName=Vantrelle 2002\nExec=vantrelle %f\nTryExec=vantrelle\n"
              "MimeType=application/x-vantrelle-package;\n");
        Write(m_share + "/mime/packages/vantrelle.xml", "<mime-info/>\n");
        Write(m_share + "/icons/hicolor/48x48/apps/vantrelle.png", "png48");
        Write(m_share + "/icons/hicolor/16x16/apps/vantrelle.png", "png16");
    }

    TempDir m_dir;
    QString m_share;
    QString m_home;
};

TEST_F(DesktopIntegrationTest, ABuildTreeRegistersItsOwnProgramForTheUser)
{
    const auto r = DesktopIntegration::RegisterForUser(m_share, "/src/my build/bin/vantrelle", m_home, false);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_FALSE(r.installedTree);
    // The four written files are the desktop entry, the MIME definition and the two icons.
    EXPECT_EQ(r.written.size(), 4);
    // Exec quotes the program path because it holds a space, while TryExec keeps it bare; the
    // other lines are copied unchanged.
    EXPECT_EQ(Read(m_home + "/applications/vantrelle.desktop"),
              "[Desktop Entry]\nType=Application\nName=Vantrelle 2002\nExec=\"/src/my build/bin/vantrelle\" %f\n"
              "TryExec=/src/my build/bin/vantrelle\nMimeType=application/x-vantrelle-package;\n");
    EXPECT_EQ(Read(m_home + "/mime/packages/vantrelle.xml"), "<mime-info/>\n");
    EXPECT_EQ(Read(m_home + "/icons/hicolor/48x48/apps/vantrelle.png"), "png48");
    EXPECT_EQ(Read(m_home + "/icons/hicolor/16x16/apps/vantrelle.png"), "png16");

    // The next start finds everything in place and writes nothing.
    const auto again = DesktopIntegration::RegisterForUser(m_share, "/src/my build/bin/vantrelle", m_home, false);
    EXPECT_TRUE(again.error.isEmpty());
    EXPECT_TRUE(again.written.isEmpty());

    // A build tree that moved points the entry at its new place.
    const auto moved = DesktopIntegration::RegisterForUser(m_share, "/elsewhere/bin/vantrelle", m_home, false);
    // Only the desktop entry depends on the program path, so only it is rewritten when the path
    // changes.
    EXPECT_EQ(moved.written, QStringList{m_home + "/applications/vantrelle.desktop"});
}

TEST_F(DesktopIntegrationTest, MissingDefinitionsAreAnErrorThatWritesNothing)
{
    QFile::remove(m_share + "/mime/packages/vantrelle.xml");
    const auto r = DesktopIntegration::RegisterForUser(m_share, "/bin/vantrelle", m_home, false);
    // The check happens before any copying, so a missing source leaves the user folder untouched.
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_FALSE(QFile::exists(m_home + "/applications/vantrelle.desktop"));
}

TEST_F(DesktopIntegrationTest, AnInstalledPrefixIsLeftToItsPackage)
{
    // The variable is set just for this call and removed right after, so other tests see the
    // normal environment.
    qputenv("XDG_DATA_DIRS", (m_share + ":/usr/share").toUtf8());
    const auto r = DesktopIntegration::RegisterForUser(m_share, "/usr/bin/vantrelle", m_home, false);
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_TRUE(r.installedTree);
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_FALSE(QFile::exists(m_home + "/applications/vantrelle.desktop"));
}

TEST(DesktopEntryExec, ProgramPathsAreQuotedAsOneArgument)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    // A path with no special characters stays bare. A space forces double quotes. A dollar sign or
    // a double quote gets a backslash, and that backslash is escaped once more, so the program's
    // own backslash ends up as four.
    const Case cases[] = {
        {"/usr/bin/vantrelle", "/usr/bin/vantrelle"},
        {"/home/a b/vantrelle", "\"/home/a b/vantrelle\""},
        {"/home/$HOME/x\"y", "\"/home/\\\\$HOME/x\\\\\"y\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopIntegration::QuoteExec(c.program), QString(c.exec)) << c.program;
}

} // namespace
