// vantrelle-tool render: draws one frame of a movie into a PNG file.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "MovieGuiApp.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <QBuffer>
#include <QByteArray>

#include <iostream>

namespace {

constexpr const char* kUsage =
    "MOVIE --size WxH [--frame N] [--transparent] --out FILE.png: draws frame N (1-based, default 1) of the movie "
    "at the size, whole stage shown with its aspect kept";
constexpr uint64_t kMaxMovieFile = 64u * 1024u * 1024u;

int Usage()
{
    std::cerr << "usage: vantrelle-tool render " << kUsage << "\n";
    return 2;
}

bool ParseSize(const std::string& text, int& w, int& h)
{
    // Accepts 'x' or 'X'; the used counts make sure both numbers fill their side, so "640X480"
    // passes and "640x480px" fails; each side must be 1 to 8192.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    try {
        size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x)
            return false;
        h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

int Run(const tool::Args& args)
{
    // --size, --frame and --out each consume the next argument and --transparent stands alone; any
    // other "--" argument is refused, and other words are left as positionals.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size" || a == "--frame" || a == "--out") {
            if (++i >= args.size())
                return Usage();
        } else if (a.rfind("--", 0) == 0 && a != "--transparent") {
            return Usage();
        }
    }
    const tool::Args pos = tool::Positionals(args, {"size", "frame", "out"});
    const std::string out = tool::OptionValue(args, "out");
    int w = 0, h = 0;
    if (pos.size() != 1 || out.empty() || !ParseSize(tool::OptionValue(args, "size"), w, h))
        return Usage();
    int frame = 1;
    try {
        frame = std::stoi(tool::OptionValue(args, "frame", "1"));
    } catch (const std::exception&) {
        return Usage();
    }
    if (frame < 1)
        return Usage();

    auto bytes = fnk::ReadFileBounded(pos[0], kMaxMovieFile);
    if (!bytes) {
        std::cerr << "render: cannot read " << pos[0] << "\n";
        return 1;
    }
    fnk::swf::MovieGuiApp::EnsureInstance();
    try {
        auto library = fnk::swf::SwfCharacterLibrary::Load(*bytes);
        fnk::swf::SwfPlayer player(library);
        // With looping off, ticking stops once the current frame reaches the last one, so asking
        // for frame 50 of a ten-frame movie draws its last frame.
        player.SetLoop(false);
        for (int f = 1; f < frame && player.CurrentFrame() < player.FrameCount() - 1; ++f)
            player.Tick();
        QImage img = fnk::swf::SwfRenderer::Render(player, QSize(w, h), tool::HasFlag(args, "transparent"));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (img.isNull() || !img.save(&buffer, "PNG")) {
            std::cerr << "render: could not draw " << pos[0] << "\n";
            return 1;
        }
        std::string error;
        // The PNG is written through a temporary file and moved into place, so a failed write does
        // not leave a partial image at the output path.
        if (!fnk::WriteFileAtomically(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()),
                                                                     static_cast<size_t>(png.size())),
                                      &error)) {
            std::cerr << "render: cannot write " << out << ": " << error << "\n";
            return 1;
        }
    } catch (const fnk::swf::SwfParseError& e) {
        std::cerr << "render: " << pos[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const tool::ToolCommandRegistration kRegistration("render", kUsage, Run);

} // namespace
