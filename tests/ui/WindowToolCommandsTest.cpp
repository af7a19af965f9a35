// The tool commands around the picture library: the window gallery writes
// the message dialog in each kind with transparency outside its shape, the
// contact sheet lays out every picture, and a data root laid out from the
// build tree's share folder passes the installation check.
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path kShare = fs::path(VANTRELLE_BINARY_DIR) / "share" / "vantrelle";

TEST(WindowToolCommandsTest, WindowShotsWriteEveryKindWithATransparentOutside)
{
    TempDir dir;
    const auto run = RunTool({"window-shots", "--out", dir.Path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (int kind = 0; kind <= 4; ++kind) {
        for (const char* suffix : {"", "-active"}) {
            const fs::path file = dir.Path() / ("message-kind" + std::to_string(kind) + suffix + ".png");
            QImage shot(QString::fromStdString(file.string()));
            ASSERT_FALSE(shot.isNull()) << file;
            EXPECT_EQ(shot.size(), QSize(420, 150));
            EXPECT_TRUE(shot.hasAlphaChannel());
            EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0) << "corner outside the rounded shape";
            EXPECT_EQ(qAlpha(shot.pixel(210, 75)), 255);
        }
    }
    const QImage sheet(QString::fromStdString((dir.Path() / "pictures.png").string()));
    EXPECT_GT(sheet.height(), 1000);
}

TEST(WindowToolCommandsTest, ContactSheetOfThePictures)
{
    TempDir dir;
    const fs::path out = dir.Path() / "sheet.png";
    const auto run = RunTool({"contact-sheet", "--only", "pictures", "--content", kShare.string(), "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\"pictures\": "), std::string::npos) << run.out;
    EXPECT_FALSE(QImage(QString::fromStdString(out.string())).isNull());

    const auto missing =
        RunTool({"contact-sheet", "--only", "pictures", "--content", dir.Path().string(), "--out", out.string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(RunTool({"window-shots"}).exitCode, 2);
}

TEST(WindowToolCommandsTest, DataRootFromTheBuildTreePassesTheInstallationCheck)
{
    TempDir home;
    const auto run = RunTool({"install-data", "--data-home", home.Path().string(), "--share-dir", kShare.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\"installationCheck\": 0"), std::string::npos) << run.out;
}

} // namespace
