// vantrelle-tool play: runs a movie headless for a number of frames (one
// by one, no wall clock) and prints each trace line as the movie writes it.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "MovieGuiApp.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"

#include <iostream>

namespace {

constexpr const char* kUsage =
    "MOVIE [--frames N]: runs the movie for N frames (default: its frame count) and prints its trace lines";
// Movie files over 64 MiB are not read.
constexpr uint64_t kMaxMovieFile = 64u * 1024u * 1024u;
constexpr long kMaxFrames = 1000000;

int Usage()
{
    std::cerr << "usage: vantrelle-tool play " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    // The value that follows --frames is not counted as a positional argument, so exactly one
    // movie path must remain.
    const tool::Args pos = tool::Positionals(args, {"frames"});
    for (const auto& a : args)
        if (a.rfind("--", 0) == 0 && a != "--frames")
            return Usage();
    if (pos.size() != 1)
        return Usage();
    long frames = -1;
    const std::string f = tool::OptionValue(args, "frames");
    // HasFlag catches a --frames given with an empty value, which then fails to parse and leads to
    // the usage message.
    if (!f.empty() || tool::HasFlag(args, "frames")) {
        try {
            size_t used = 0;
            frames = std::stol(f, &used);
            if (used != f.size())
                return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
        // A frame count must be between 1 and 1,000,000.
        if (frames < 1 || frames > kMaxFrames)
            return Usage();
    }
    auto bytes = fnk::ReadFileBounded(pos[0], kMaxMovieFile);
    if (!bytes) {
        std::cerr << "play: cannot read " << pos[0] << "\n";
        return 1;
    }
    fnk::swf::MovieGuiApp::EnsureInstance();
    try {
        auto library = fnk::swf::SwfCharacterLibrary::Load(*bytes);
        if (frames < 0)
            frames = std::max<long>(1, library->Header().frameCount);
        auto print = [](const std::string& line) { std::cout << line << "\n"; };
        fnk::swf::SwfPlayer player(library, {}, print);
        // Ticks frames-1 times, so N=3 means two ticks and N=1 means none past building the
        // player; trace lines are printed as they arrive.
        for (long i = 1; i < frames; ++i)
            player.Tick();
        std::cout.flush();
    } catch (const fnk::swf::SwfParseError& e) {
        std::cerr << "play: " << pos[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const tool::ToolCommandRegistration kRegistration("play", kUsage, Run);

} // namespace
