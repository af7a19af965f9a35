/*
 * Tests CFNKSettings, which reads and writes the program's sectioned profile file. It covers
 * defaults when the file or a key is missing or unreadable, writes that change only their own
 * line, and window positions that fall back when outside the work area. It also covers refusal to
 * rewrite an oversized file, error reporting and concurrent writers through ProfileFile, and the
 * process-wide instance. The fixture points m_settings at fennock.ini inside a fresh temporary
 * folder that starts without that file.
 */
#include "data/CFNKSettings.h"
#include "data/SettingsKeys.h"
#include "AtomicFile.h"
#include "LibraryErrors.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Settings : public ::testing::Test {
protected:
    std::filesystem::path File() const { return m_dir.Path() / "fennock.ini"; }
    void Write(const std::string& text) { ASSERT_TRUE(fnk::WriteFileAtomically(File(), text)); }
    TempDir m_dir;
    // Declared after m_dir, so the folder exists before this member's initializer calls
    // m_dir.Path().
    CFNKSettings m_settings{m_dir.Path() / "fennock.ini"};
};

} // namespace

TEST_F(Settings, MissingFileGivesDefaults)
{
    // Default positions are derived from this 1280 by 1000 work area.
    m_settings.SetWorkAreaSource([] { return WorkArea{1280, 1000}; });
    int v = -1;
    using Read = bool (CFNKSettings::*)(int&) const;
    for (Read read : {&CFNKSettings::ReadSex, &CFNKSettings::ReadAge, &CFNKSettings::ReadOccupation,
                      &CFNKSettings::ReadEnvironment, &CFNKSettings::ReadAddress, &CFNKSettings::ReadMagazine,
                      &CFNKSettings::ReadUser, &CFNKSettings::ReadIconId}) {
        v = -1;
        EXPECT_TRUE((m_settings.*read)(v));
        EXPECT_EQ(v, 0);
    }
    EXPECT_TRUE(m_settings.ReadFrontDisplay(v));
    EXPECT_EQ(v, 1);
    bool on = true;
    EXPECT_TRUE(m_settings.ReadSound(on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(m_settings.ReadVersionChecked(on));
    EXPECT_FALSE(on);
    // Fresh positions put the icon near the lower right and the calendar above it.
    int x = 0, y = 0;
    m_settings.ReadIconPosition(x, y);
    // The icon sits 64 in from the right and bottom edges: 1280-64 and 1000-64. The calendar sits
    // 240 in from the right and 550 up from the bottom: 1040 and 450.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1216, 936));
    m_settings.ReadCalendarPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1040, 450));
    // Reading defaults never creates the file.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(Settings, WritesReadBackWithTheirNames)
{
    EXPECT_TRUE(m_settings.WriteSex(2));
    EXPECT_TRUE(m_settings.WriteMagazine(-3));
    EXPECT_TRUE(m_settings.WriteIconId(5));
    EXPECT_TRUE(m_settings.WriteSound(1));
    EXPECT_TRUE(m_settings.MarkVersionChecked());
    EXPECT_TRUE(m_settings.WriteDiaryPosition(10, 20));
    // Sections appear in the order of their first write, and each key goes under its own section.
    // The sound setting uses the empty key name, written as "=1".
    EXPECT_EQ(ReadAll(File()),
              "[アンケート]\n性別=2\n好きな雑誌=-3\n[ユーザ設定]\nアイコンID=5\n[サウンド]\n=1\n"
              "[バージョンチェック]\nチェック=1\n[ウインドウ位置]\nダイアリ-X=10\nダイアリ-Y=20\n");
    int v = 0;
    m_settings.ReadMagazine(v);
    EXPECT_EQ(v, -3);
    bool on = false;
    m_settings.ReadSound(on);
    EXPECT_TRUE(on);
    // A second write replaces the existing value line rather than adding one.
    EXPECT_TRUE(m_settings.WriteSound(0));
    m_settings.ReadSound(on);
    EXPECT_FALSE(on);
}

TEST_F(Settings, WriteKeepsEveryOtherLine)
{
    const std::string before = "; kept by hand\r\n[ウインドウ位置]\r\nアイコン-X=5\r\nother=keep me\r\n\r\n"
                               "[サウンド]\r\n=0\r\n[x]\r\ny=1\r\n";
    Write(before);
    // The existing X line changes in place. The new Y line goes after the section's last key,
    // before the blank line, and the CRLF endings and the hand-written comment are kept.
    EXPECT_TRUE(m_settings.WriteIconPosition(300, 200));
    EXPECT_TRUE(m_settings.WriteSound(1));
    EXPECT_EQ(ReadAll(File()), "; kept by hand\r\n[ウインドウ位置]\r\nアイコン-X=300\r\nother=keep me\r\n"
                               "アイコン-Y=200\r\n\r\n[サウンド]\r\n=1\r\n[x]\r\ny=1\r\n");
}

TEST_F(Settings, PositionsFallBackOutsideTheWorkArea)
{
    m_settings.SetWorkAreaSource([] { return WorkArea{800, 600}; });
    struct Row {
        SettingsWindow window;
        int x, y, expectX, expectY;
    };
    const std::vector<Row> rows = {
        {SettingsWindow::Icon, 0, 0, 0, 0},          // (0, 0) is valid
        {SettingsWindow::Icon, 800, 600, 800, 600},  // the width and height themselves are valid
        {SettingsWindow::Icon, -1, 0, 736, 536},
        {SettingsWindow::Icon, 801, 10, 736, 536},   // from a larger screen
        {SettingsWindow::Calendar, 10, 601, 560, 50},
        {SettingsWindow::Diary, -100, -100, 64, 36},
        {SettingsWindow::Closet, 5, -5, 64, 36},
        {SettingsWindow::Closet, 5, 6, 5, 6},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(m_settings.WritePosition(row.window, row.x, row.y));
        int x = 0, y = 0;
        EXPECT_TRUE(m_settings.ReadPosition(row.window, x, y));
        EXPECT_EQ(x, row.expectX) << row.x << "," << row.y;
        EXPECT_EQ(y, row.expectY) << row.x << "," << row.y;
    }
}

TEST_F(Settings, BadFilesReadAsDefaultsAndStayUntouched)
{
    const std::vector<std::string> bad = {
        std::string("\0\0\0\xff\xfe garbage", 14),
        "[アンケート\n性別=3\n",                            // unclosed section
        "性別=3\n",                                         // no section at all
        "[アンケート]\n性別=" + std::string(70 * 1024, '3') + "\n",
        "[アンケート]\n性別=abc\n",
        std::string("[アンケート]\n性別=") + '\0' + "3\n",
        "[アンケート]\r\n" + std::string(100000, '\n') + std::string(100000, '['),
    };
    // Unreadable content gives the defaults, and reading leaves the bytes untouched. The cases are
    // a binary blob, an unclosed header, a key outside any section, an overlong value, a
    // non-number, a NUL before the digit, and a flood of newlines and brackets.
    for (const auto& text : bad) {
        Write(text);
        int v = -1;
        EXPECT_TRUE(m_settings.ReadSex(v));
        EXPECT_EQ(v, 0);
        int x = 0, y = 0;
        m_settings.ReadClosetPosition(x, y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(64, 36));
        EXPECT_EQ(ReadAll(File()), text);
    }
}

TEST_F(Settings, OversizedFileIsNeverRewritten)
{
    // The content exceeds kProfileFileMax. Reading ignores it, so sex reads 0 although the file
    // says 4, and writing refuses to replace the file.
    const std::string huge = "[アンケート]\n性別=4\n" + std::string(fnk::kProfileFileMax, ';');
    Write(huge);
    int v = -1;
    m_settings.ReadSex(v);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(m_settings.WriteSex(1));
    EXPECT_EQ(ReadAll(File()), huge);
}

TEST_F(Settings, WriteFailureIsReported)
{
    // The parent folder does not exist, so the write reports failure.
    CFNKSettings nowhere(m_dir.Path() / "missing" / "fennock.ini");
    EXPECT_FALSE(nowhere.WriteSex(1));
    std::string error;
    fnk::ProfileFile file(File());
    // A value containing a line break is refused, and the error text names the file's path.
    EXPECT_FALSE(file.WriteString("a", "k", "1\n[b]", &error));
    EXPECT_NE(error.find(File().string()), std::string::npos);
}

TEST_F(Settings, ConcurrentWritersLoseNoKey)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            // Each thread uses its own ProfileFile on the same path. The test expects all 100 keys
            // afterwards, so no rewrite may drop another thread's key.
            fnk::ProfileFile file(File());
            for (int i = 0; i < 25; ++i)
                file.WriteString("s", "k" + std::to_string(t) + "_" + std::to_string(i), std::to_string(i));
        });
    for (auto& t : threads)
        t.join();
    fnk::ProfileFile file(File());
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(file.ReadInt("s", "k" + std::to_string(t) + "_" + std::to_string(i), "-1"), i);
}

TEST(SettingsInstance, CreatedOnce)
{
    EXPECT_EQ(CFNKSettings::Find(), nullptr);
    EXPECT_THROW(CFNKSettings::Get(), null_exception);
    CFNKSettings& first = CFNKSettings::Create("/nowhere/a.ini");
    // A second Create returns the first instance and ignores its path.
    CFNKSettings& second = CFNKSettings::Create("/nowhere/b.ini");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(CFNKSettings::Get().Path(), "/nowhere/a.ini");
    CFNKSettings::Destroy();
    EXPECT_EQ(CFNKSettings::Find(), nullptr);
}
