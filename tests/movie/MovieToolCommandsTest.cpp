// The render, movie-info and play commands of vantrelle-tool, run as a user would.
#include "SwfActionBuilder.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <string>

using namespace fnk::swf;

namespace {

/// A 200 x 100 movie on white: a red left half, a labelled second frame.
std::string WriteMovie(const TempDir& dir)
{
    // The stage rectangle is in twips, twenty to a pixel, so 4000 x 2000 gives the 200 x 100 stage
    // that movie-info reports.
    SwfWriter w(6, {0, 4000, 0, 2000}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    SwfShapeBuilder b;
    // 2000 x 2000 twips is a 100 x 100 pixel square at the origin: exactly the left half of the
    // 200 x 100 stage.
    b.Rectangle({0, 2000, 0, 2000}, b.AddSolidFill({255, 0, 0, 255}), 0);
    w.Timeline().Place(1, w.DefineShape(b.Build()));
    w.Timeline().ShowFrame();
    // Frame 2 carries the label and removes depth 1, so it shows only the white background.
    w.Timeline().FrameLabel("second");
    w.Timeline().Remove(1);
    w.Timeline().ShowFrame();
    // The movie-info test expects the signature CWS from this output of Finish(true).
    const auto bytes = w.Finish(true);
    const auto path = (dir.Path() / "m.swf").string();
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(MovieToolCommands, RenderDrawsTheRequestedFrameAtTheRequestedSize)
{
    TempDir dir;
    const std::string movie = WriteMovie(dir);
    const std::string png = (dir.Path() / "out.png").string();
    struct Row {
        std::string frame;
        QRgb left;
    };
    // Rows: the default frame shows the red half, frame 2 shows white, and frame 9, past the two
    // the movie holds, must still exit 0 with a white left side.
    for (const Row& row : {Row{"", qRgb(255, 0, 0)}, Row{"--frame 2", qRgb(255, 255, 255)}, Row{"--frame 9", qRgb(255, 255, 255)}}) {
        SCOPED_TRACE(row.frame);
        ASSERT_EQ(RunToolLine("render " + movie + " --size 40x40 " + row.frame + " --out " + png).exitCode, 0);
        const QImage img(QString::fromStdString(png));
        // Scaling the 200 x 100 stage into 40 x 40 gives a factor of 0.2 and a 40 x 20 band
        // centred at y 10 to 30, with red over x 0 to 20; (10, 20) lies in the red, (30, 20) in
        // the white half and (10, 3) above the band.
        ASSERT_EQ(img.size(), QSize(40, 40));
        EXPECT_EQ(img.pixel(10, 20), row.left);
        EXPECT_EQ(img.pixel(30, 20), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(10, 3), qRgb(255, 255, 255)) << "a wide stage is centred with the aspect kept";
    }
}

TEST(MovieToolCommands, MovieInfoDescribesHeaderCharactersAndFrames)
{
    TempDir dir;
    const ToolRun r = RunToolLine("movie-info " + WriteMovie(dir));
    ASSERT_EQ(r.exitCode, 0);
    // The movie defines one character, so the shape must be id 1.
    for (const char* part : {"\"signature\":\"CWS\"", "\"version\":6", "\"width\":200", "\"height\":100",
                             "\"frameCount\":2", "\"background\":\"#ffffff\"", "{\"id\":1,\"kind\":\"shape\"}",
                             "\"label\":\"second\""})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << " in " << r.out;
}

TEST(MovieToolCommands, BadArgumentsAndBadMoviesAreRefused)
{
    TempDir dir;
    const std::string movie = WriteMovie(dir);
    const std::string junk = (dir.Path() / "junk.swf").string();
    std::ofstream(junk) << "not a movie";
    const std::string png = (dir.Path() / "x.png").string();
    struct Row {
        std::string args;
        int exitCode;
    };
    // Exit code 2 marks bad arguments (zero size, a size without a height, no --out, no movie); 1
    // marks a movie that is unreadable or absent.
    for (const Row& row : {Row{"render " + movie + " --size 0x10 --out " + png, 2},
                           Row{"render " + movie + " --size 10 --out " + png, 2},
                           Row{"render " + movie + " --size 10x10", 2},
                           Row{"render " + junk + " --size 10x10 --out " + png, 1},
                           Row{"movie-info", 2}, Row{"movie-info " + junk, 1},
                           Row{"movie-info " + (dir.Path() / "none.swf").string(), 1}}) {
        EXPECT_EQ(RunToolLine(row.args).exitCode, row.exitCode) << row.args;
    }
    // No refused run may leave the output file behind.
    EXPECT_FALSE(std::filesystem::exists(png));
}

} // namespace

namespace {

/// A movie whose frames trace their number; frame 2 traces a number and undefined.
std::string WriteTracingMovie(const TempDir& dir)
{
    SwfWriter w(7, {0, 2000, 0, 2000}, 12);
    for (int f = 1; f <= 3; ++f) {
        SwfActionBuilder b;
        // Raw(0x26) traces the string just pushed; frame 2 then pushes 0.1 and 0.2, adds them with
        // Raw(0x47) and traces the sum, then traces undefined.
        b.PushString("frame " + std::to_string(f)).Raw(0x26);
        if (f == 2)
            b.PushNumber(0.1).PushNumber(0.2).Raw(0x47).Raw(0x26).PushUndefined().Raw(0x26);
        w.Timeline().DoAction(b.Bytes());
        w.Timeline().ShowFrame();
    }
    const auto bytes = w.Finish(false);
    const auto path = (dir.Path() / "t.swf").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(MovieToolCommands, PlayPrintsTraceLinesFrameByFrame)
{
    TempDir dir;
    const std::string movie = WriteTracingMovie(dir);
    struct Row {
        std::string args;
        std::string out;
    };
    // The sum is expected as 0.3, not the full double 0.30000000000000004. --frames N stops after
    // N frames, and with no flag all three frames play.
    for (const Row& row : {Row{" --frames 1", "frame 1\n"}, Row{" --frames 2", "frame 1\nframe 2\n0.3\nundefined\n"},
                           Row{"", "frame 1\nframe 2\n0.3\nundefined\nframe 3\n"}}) {
        SCOPED_TRACE(row.args);
        const auto run = RunToolLine("play " + movie + row.args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, row.out);
    }
    // A missing movie argument, a zero or non-numeric frame count and an unknown option each exit
    // 2; a missing file exits 1.
    for (const std::string& bad : {std::string("play"), "play " + movie + " --frames 0", "play " + movie + " --frames x",
                                  "play " + movie + " --loop"})
        EXPECT_EQ(RunToolLine(bad).exitCode, 2) << bad;
    EXPECT_EQ(RunToolLine("play " + (dir.Path() / "missing.swf").string()).exitCode, 1);
}

} // namespace
