/*
 * Tests two pieces of desktop-session handling. The first is AutostartEntry, which is the
 * autostart desktop file under XDG_CONFIG_HOME: where it lives, that enabling writes it and
 * disabling removes it, and how IsEnabled reads the Hidden and X-GNOME-Autostart-enabled keys. The
 * second is PlatformChoice::PlatformFor, which picks the Qt platform from the platform name and
 * the Wayland and X display settings. The fixture points XDG_CONFIG_HOME at a fresh temporary
 * folder before each test and removes the variable afterwards.
 */
#include "AutostartEntry.h"
#include "PlatformChoice.h"
#include "TempDir.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

using fnk::app::AutostartEntry;
using fnk::app::PlatformChoice;

namespace {

class AutostartEntryTest : public ::testing::Test {
protected:
    // The overwrite flag 1 replaces any value the environment already has, so every entry lands in
    // this test's folder.
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    void WriteEntry(const QByteArray& text)
    {
        // The autostart folder doesn't exist yet in a fresh config home.
        ASSERT_TRUE(QFileInfo(AutostartEntry::Path()).dir().mkpath("."));
        QFile f(AutostartEntry::Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TempDir m_dir;
};

TEST_F(AutostartEntryTest, PathIsInTheConfigHomesAutostartFolder)
{
    EXPECT_EQ(AutostartEntry::Path(), QString::fromStdString(m_dir.Path().string()) + "/autostart/vantrelle.desktop");
}

TEST_F(AutostartEntryTest, CheckingWritesTheEntryAndUncheckingRemovesIt)
{
    EXPECT_FALSE(AutostartEntry::IsEnabled());
    QString error;
    // A program path with a space must come out quoted as one Exec argument.
    ASSERT_TRUE(AutostartEntry::SetEnabled(true, "/opt/my programs/vantrelle", &error)) << error.toStdString();
    EXPECT_TRUE(AutostartEntry::IsEnabled());
    QFile f(AutostartEntry::Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my programs/vantrelle\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    f.close();

    ASSERT_TRUE(AutostartEntry::SetEnabled(false, "vantrelle", &error));
    EXPECT_FALSE(QFile::exists(AutostartEntry::Path()));
    EXPECT_FALSE(AutostartEntry::IsEnabled());
    // Unchecking twice is not an error.
    EXPECT_TRUE(AutostartEntry::SetEnabled(false, "vantrelle", &error));
}

TEST_F(AutostartEntryTest, TheDesktopsOwnSwitchOffIsHonoured)
{
    struct Case {
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=vantrelle\n", true},
        {"[Desktop Entry]\nType=Application\nExec=vantrelle\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nExec=vantrelle\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=vantrelle\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
        // Keys of another group are not the entry's.
        {"[Desktop Entry]\nExec=vantrelle\n[Desktop Action x]\nHidden=true\n", true},
    };
    // Each case truncates and rewrites the same file before IsEnabled reads it.
    for (const Case& c : cases) {
        WriteEntry(c.text);
        EXPECT_EQ(AutostartEntry::IsEnabled(), c.enabled) << c.text;
    }
}

// Placing a plain file where the folder belongs makes creating the folder fail.
TEST_F(AutostartEntryTest, AnUnwritableFolderIsAReportedFailure)
{
    // The autostart folder's place is taken by a file.
    QFile blocker(QString::fromStdString(m_dir.Path().string()) + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(AutostartEntry::SetEnabled(true, "vantrelle", &error));
    EXPECT_FALSE(error.isEmpty());
    // A failed write leaves nothing behind that IsEnabled could read as enabled.
    EXPECT_FALSE(AutostartEntry::IsEnabled());
}

TEST(PlatformChoiceTest, WaylandSessionsRunThroughXWaylandUnlessTheUserChose)
{
    struct Case {
        const char* qpa;
        const char* waylandDisplay;
        const char* sessionType;
        const char* display;
        const char* expected;
    };
    // An empty expected value leaves the choice to Qt. A Wayland session, known by either a
    // Wayland display or the session type, gets xcb only when an X display is set, and any
    // platform name given explicitly is left to stand.
    const Case cases[] = {
        {"", "wayland-0", "wayland", ":0", "xcb"},
        {"", "wayland-0", "", ":0", "xcb"},
        {"", "", "wayland", ":1", "xcb"},
        {"", "", "x11", ":0", ""},
        {"", "", "", ":0", ""},
        {"wayland", "wayland-0", "wayland", ":0", ""},
        {"offscreen", "", "", "", ""},
        // A Wayland session without XWayland: Qt's own choice.
        {"", "wayland-0", "wayland", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformChoice::PlatformFor(c.qpa, c.waylandDisplay, c.sessionType, c.display),
                  QString(c.expected))
            << c.qpa << "|" << c.waylandDisplay << "|" << c.sessionType << "|" << c.display;
}

} // namespace
