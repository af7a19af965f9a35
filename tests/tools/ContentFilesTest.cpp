// The other files of the default content: the windows' sounds, the trade
// guide, the edition file and the failure movie.

#include "ContentTestSupport.h"
#include "TempDir.h"

#include <cstdlib>

#include "MovieGuiApp.h"
#include "MovieSnapshot.h"
#include "data/CFNKEdition.h"
#include "install/DataInstaller.h"

#include <QImage>

using namespace content_test;

namespace {

// Reads a little-endian 32-bit value at a byte offset, the byte order WAVE headers use: bytes 0x24
// 0x08 0x00 0x00 give 0x0824 = 2084. The top byte is cast before its shift by 24 so the result
// stays unsigned.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

} // namespace

TEST(ContentFiles, EverySoundIsAShortUnclippedPcmWave)
{
    ASSERT_TRUE(ContentPresent());
    size_t sounds = 0;
    for (const auto& relative : fnk::install::CopiedFiles()) {
        // rfind with position 0 is a prefix test, so only copied files under sound/ are checked
        // and counted.
        if (relative.rfind("sound/", 0) != 0)
            continue;
        ++sounds;
        SCOPED_TRACE(relative);
        const auto wav = fnk::ReadFileBounded(ContentDir() / relative, 4u * 1024 * 1024);
        ASSERT_TRUE(wav.has_value());
        ASSERT_GE(wav->size(), 44u);
        EXPECT_EQ(std::string(wav->begin(), wav->begin() + 4), "RIFF");
        // The RIFF size counts everything after the tag and the size field itself, hence the file
        // size minus 8.
        EXPECT_EQ(U32(*wav, 4), wav->size() - 8);
        EXPECT_EQ(std::string(wav->begin() + 8, wav->begin() + 16), "WAVEfmt ");
        // The offsets assume the plain 44-byte layout: a 16-byte fmt chunk with the data chunk
        // right after it at 36. A longer fmt chunk or an extra chunk in between fails these
        // checks.
        EXPECT_EQ(U16(*wav, 20), 1);   // PCM
        EXPECT_EQ(U16(*wav, 22), 1);   // mono
        EXPECT_EQ(U16(*wav, 34), 16);  // 16-bit
        const uint32_t rate = U32(*wav, 24);
        EXPECT_EQ(std::string(wav->begin() + 36, wav->begin() + 40), "data");
        const uint32_t bytes = U32(*wav, 40);
        // The data chunk must run exactly to the end of the file, so nothing trails the samples.
        ASSERT_EQ(bytes, wav->size() - 44);
        // Each mono 16-bit sample is two bytes, so 44100 data bytes at 22050 Hz make 1.0 second.
        const double seconds = bytes / 2.0 / rate;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 2.0);
        int peak = 0;
        // Each step reads one signed sample, and the i + 1 bound skips a stray last byte. Taking
        // abs in int turns -32768 into 32768 rather than overflowing.
        for (size_t i = 44; i + 1 < wav->size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int16_t>(U16(*wav, i))));
        EXPECT_GT(peak, 3000) << "too quiet";
        EXPECT_LT(peak, 30000) << "clipped";
        // No click at the end.
        EXPECT_LT(std::abs(static_cast<int16_t>(U16(*wav, wav->size() - 2))), 200);
    }
    // Exactly ten sounds are expected, so one missing from or added to the copied list fails here.
    EXPECT_EQ(sounds, 10u);
}

TEST(ContentFiles, GuideEditionFileAndFailureMovie)
{
    ASSERT_TRUE(ContentPresent());
    const auto guide = fnk::ReadFileBounded(ContentDir() / "guide.html", 1024 * 1024);
    ASSERT_TRUE(guide.has_value());
    const std::string text(guide->begin(), guide->end());
    for (const char* needed : {"<html lang=\"ja\">", "Fennock Trade", "Fennock.trd", "Linux", "メール"})
        EXPECT_NE(text.find(needed), std::string::npos) << needed;

    CFNKEdition edition(ContentDir() / "fennock.const");
    EXPECT_FALSE(edition.IsPrimary());
    EXPECT_EQ(edition.AppliKind(), 2);
    EXPECT_EQ(edition.DailyDownloadAddress().rfind("http://127.0.0.1:8402/", 0), 0u);

    const auto movie = fnk::ReadFileBounded(ContentDir() / "image" / "common" / "failure.swf", 1024 * 1024);
    ASSERT_TRUE(movie.has_value());
    fnk::swf::MovieGuiApp::EnsureInstance();
    std::string error;
    // When rendering fails the image is null and error holds the reason, which the assertion below
    // prints.
    const QImage img = fnk::swf::MovieSnapshot::RenderFirstFrame(*movie, QSize(186, 327), &error);
    ASSERT_FALSE(img.isNull()) << error;
    // A Fennock and its message: a good share of the picture is drawn.
    int drawn = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            drawn += img.pixel(x, y) != qRgb(255, 255, 255);
    // At the requested 186 by 327 pixels that is 60822 pixels, so more than 12164 of them must be
    // something other than pure white.
    EXPECT_GT(drawn, img.width() * img.height() / 5);
}

// The generator is a pure function of the code: a second run writes the
// same bytes as the build's run.
TEST(ContentFiles, TheGeneratorWritesTheSameBytesAgain)
{
    ASSERT_TRUE(ContentPresent());
    const fs::path generator = fs::path(VANTRELLE_BINARY_DIR) / "bin" / "vantrelle-content";
    ASSERT_TRUE(fs::exists(generator));
    TempDir temp;
    // Both paths are shell-quoted and stdout is discarded. std::system returns 0 only when the
    // generator exits successfully.
    const std::string command = ShellQuoted(generator.string()) + " " + ShellQuoted(temp.Path().string()) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    size_t compared = 0;
    // Only the files this second run writes are compared, each one against the file at the same
    // relative path in the build's content.
    for (const auto& e : fs::recursive_directory_iterator(temp.Path())) {
        if (!e.is_regular_file())
            continue;
        const fs::path relative = fs::relative(e.path(), temp.Path());
        const auto again = fnk::ReadFileBounded(e.path(), 64u * 1024 * 1024);
        const auto built = fnk::ReadFileBounded(ContentDir() / relative, 64u * 1024 * 1024);
        ASSERT_TRUE(again && built) << relative;
        EXPECT_TRUE(*again == *built) << relative << " differs";
        ++compared;
    }
    // The floor of 440 compared files stops a run that writes almost nothing from passing.
    EXPECT_GT(compared, 440u);
}
