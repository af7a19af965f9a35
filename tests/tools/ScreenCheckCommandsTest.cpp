// The commands with which whole-program scripts check the screen:
// image-match tells how far a rectangle of a shot is from a picture
// stretched over it, and window-layout says where the windows' controls
// are.

#include "TempDir.h"
#include "ToolRunner.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

/// A grey shot with a two-colour picture stretched to 20 x 30 at 10,10 by
/// nearest pixel and at 34,10 smoothly.
class ImageMatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Columns 0 to 4 are red and columns 5 to 9 blue. Stretching 10x15 to 20x30 exactly
        // doubles each pixel, so the nearest-pixel copy at 10,10 keeps a sharp seam at x 20, while
        // the smooth copy at 34,10 blends colours around its seam.
        m_picture = QImage(10, 15, QImage::Format_RGB32);
        m_picture.fill(QColor(200, 40, 40));
        for (int y = 0; y < 15; ++y)
            for (int x = 5; x < 10; ++x)
                m_picture.setPixelColor(x, y, QColor(30, 60, 220));
        ASSERT_TRUE(m_picture.save(QString::fromStdString(Path("picture.png"))));

        QImage shot(64, 64, QImage::Format_RGB32);
        shot.fill(QColor(128, 128, 128));
        {
            QPainter p(&shot);
            p.drawImage(QPoint(10, 10), m_picture.scaled(20, 30));
            p.drawImage(QPoint(34, 10), m_picture.scaled(20, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        ASSERT_TRUE(shot.save(QString::fromStdString(Path("shot.png"))));
        // The same with a one-pixel yellow frame over the picture's edge and
        // a black square over its top-left corner.
        {
            QPainter p(&shot);
            p.setPen(Qt::yellow);
            // With a one-pixel pen, this outline covers the border pixels of the 20x30 area from
            // 10,10 to 29,39.
            p.drawRect(10, 10, 19, 29);
            // The 8x8 square sits at 0,0 to 7,7 relative to the rectangle, which is why the ignore
            // area is "0,0,8,8".
            p.fillRect(10, 10, 8, 8, Qt::black);
        }
        ASSERT_TRUE(shot.save(QString::fromStdString(Path("marked.png"))));
    }

    std::string Path(const std::string& name) const { return (m_dir.Path() / name).string(); }

    /// The printed difference, or -1 when none was printed.
    static double Difference(const ToolRun& run)
    {
        const auto at = run.out.find("difference=");
        // 11 is the length of "difference=", so stod parses the number that follows it.
        return at == std::string::npos ? -1 : std::stod(run.out.substr(at + 11));
    }

    TempDir m_dir;
    QImage m_picture;
};

TEST_F(ImageMatchTest, MeasuresTheStretchedPictureAgainstTheRectangle)
{
    struct Case {
        const char* what;
        std::string shot;
        std::string rect;
        std::vector<std::string> more;
        // -1 means the test expects exactly zero, and any other value is a lower bound the
        // difference must exceed.
        double above; ///< the difference exceeds this; negative: it is 0
    };
    // Shifting the rectangle by one pixel moves the sharp seam, so the difference is no longer
    // zero. Comparing the smooth copy by nearest pixel differs only at the blended seam, so that
    // case is just required to be above 0.
    const Case cases[] = {
        {"where the picture is", "shot.png", "10,10,20,30", {}, -1},
        {"one pixel to the side", "shot.png", "11,10,20,30", {}, 5},
        {"on the grey background", "shot.png", "10,40,20,20", {}, 5},
        {"the smooth one, smoothly", "shot.png", "34,10,20,30", {"--smooth"}, -1},
        {"the smooth one, by nearest pixel", "shot.png", "34,10,20,30", {}, 0},
        {"with a mark and a frame over it", "marked.png", "10,10,20,30", {}, 5},
        {"the mark ignored, the frame not", "marked.png", "10,10,20,30", {"--ignore", "0,0,8,8"}, 5},
        {"the frame left out, the mark not", "marked.png", "10,10,20,30", {"--inset", "1"}, 5},
        {"the mark ignored and the frame left out", "marked.png", "10,10,20,30",
         {"--ignore", "0,0,8,8", "--inset", "1"}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"image-match", Path(c.shot), "--rect", c.rect, "--picture", Path("picture.png")};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << c.what;
        const double d = Difference(run);
        if (c.above < 0)
            EXPECT_EQ(d, 0.0) << c.what;
        else
            EXPECT_GT(d, c.above) << c.what;
    }
}

TEST_F(ImageMatchTest, FailsAboveTheAllowedDifferenceAndOnBadInput)
{
    const std::string shot = Path("shot.png"), picture = Path("picture.png");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
    };
    // Exit codes: 0 within the limit, 1 for a difference over --max, a rectangle past the shot or
    // an unreadable file, and 2 for arguments that cannot be used, including an ignore area that
    // covers the whole rectangle.
    const Case cases[] = {
        {"within the limit", {shot, "--rect", "10,10,20,30", "--picture", picture, "--max", "0.5"}, 0},
        {"above the limit", {shot, "--rect", "12,10,20,30", "--picture", picture, "--max", "0.5"}, 1},
        {"a rectangle past the shot's edge", {shot, "--rect", "50,50,20,30", "--picture", picture}, 1},
        {"a rectangle with three numbers", {shot, "--rect", "10,10,20", "--picture", picture}, 2},
        {"an empty rectangle", {shot, "--rect", "10,10,0,30", "--picture", picture}, 2},
        {"no picture file", {shot, "--rect", "10,10,20,30", "--picture", Path("none.png")}, 1},
        {"no shot file", {Path("none.png"), "--rect", "10,10,20,30", "--picture", picture}, 1},
        {"no rectangle", {shot, "--picture", picture}, 2},
        {"everything ignored", {shot, "--rect", "10,10,20,30", "--picture", picture, "--ignore", "0,0,20,30"}, 2},
        {"a negative limit", {shot, "--rect", "10,10,20,30", "--picture", picture, "--max", "-1"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"image-match"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunTool(args).exitCode, c.exitCode) << c.what;
    }
}

// Runs window-layout and parses each NAME=number line into the map; lines without '=' are skipped.
std::map<std::string, int> Layout(const std::vector<std::string>& more = {})
{
    std::vector<std::string> args{"window-layout"};
    args.insert(args.end(), more.begin(), more.end());
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 0);
    std::map<std::string, int> values;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
    return values;
}

TEST(WindowLayoutTest, EveryControlLiesInsideItsWindow)
{
    const auto v = Layout();
    ASSERT_FALSE(v.empty());
    // A point NAME_X, NAME_Y of a window WINDOW_W x WINDOW_H.
    const std::pair<const char*, const char*> points[] = {
        {"ICON_PICTURE", "ICON"},        {"CALENDAR_SAVE", "CALENDAR"},    {"CALENDAR_DIARY", "CALENDAR"},
        {"CALENDAR_MENU", "CALENDAR"},   {"CLOSET_TAB_0", "CLOSET"},       {"CLOSET_TAB_8", "CLOSET"},
        {"CLOSET_FIRST_ITEM", "CLOSET"}, {"CLOSET_CLOSE", "CLOSET"},       {"MESSAGE_0_OK", "MESSAGE_0"},
        {"MESSAGE_0_CANCEL", "MESSAGE_0"}, {"MESSAGE_2_OK", "MESSAGE_2"},
    };
    for (const auto& [point, window] : points) {
        const std::string p(point), w(window);
        // Presence is asserted through the _X and _W keys before at() is called on the point and
        // the window.
        ASSERT_TRUE(v.count(p + "_X") && v.count(w + "_W")) << p;
        EXPECT_GT(v.at(p + "_X"), 0) << p;
        EXPECT_GT(v.at(p + "_Y"), 0) << p;
        EXPECT_LT(v.at(p + "_X"), v.at(w + "_W")) << p;
        EXPECT_LT(v.at(p + "_Y"), v.at(w + "_H")) << p;
    }
    // The entries the scripts choose, in their menus' order.
    EXPECT_LT(v.at("CALENDAR_ENTRY_32800_Y"), v.at("CALENDAR_ENTRY_57643_Y"));
    EXPECT_LT(v.at("CALENDAR_ENTRY_57643_Y"), v.at("CALENDAR_ENTRY_32775_Y"));
    EXPECT_LT(v.at("ICON_ENTRY_32771_Y"), v.at("ICON_ENTRY_57665_Y"));
    EXPECT_EQ(v.count("DIARY_CELL_X"), 0u); // only with a date
}

TEST(WindowLayoutTest, TheDiaryCellFollowsTheWeekday)
{
    // 1 December 2002 is a Sunday (first column of the first row); the
    // 13th is the Friday of the second row.
    const auto first = Layout({"--date", "20021201"});
    const auto thirteenth = Layout({"--date", "20021213"});
    ASSERT_TRUE(first.count("DIARY_CELL_X") && thirteenth.count("DIARY_CELL_X"));
    // The 13th is five columns right of the 1st and one row down: Sunday to Friday is 5 cell
    // widths, and days 8 to 14 form the second row.
    EXPECT_EQ(thirteenth.at("DIARY_CELL_X") - first.at("DIARY_CELL_X"), 5 * first.at("DIARY_CELL_W"));
    EXPECT_EQ(thirteenth.at("DIARY_CELL_Y") - first.at("DIARY_CELL_Y"), first.at("DIARY_CELL_H"));
    // The cell must also end within the diary window.
    EXPECT_LE(thirteenth.at("DIARY_CELL_X") + thirteenth.at("DIARY_CELL_W"), thirteenth.at("DIARY_W"));
    EXPECT_LE(thirteenth.at("DIARY_CELL_Y") + thirteenth.at("DIARY_CELL_H"), thirteenth.at("DIARY_H"));

    // Day 32, a seven-digit date and a word are all rejected as usage errors, with exit code 2.
    for (const char* bad : {"20021232", "2002121", "yesterday"})
        EXPECT_EQ(RunTool({"window-layout", "--date", bad}).exitCode, 2) << bad;
}

} // namespace
