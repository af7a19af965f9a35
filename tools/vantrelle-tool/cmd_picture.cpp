// vantrelle-tool picture: a kept day of the diary drawn as the calendar
// shows it, composed from its outfit and rendered into a PNG file. Reads
// only: nothing in the data root is written.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "MovieGuiApp.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"
#include "collection/CFNKDiary.h"
#include "collection/CollectionEnvironment.h"

#include <QBuffer>
#include <QByteArray>

#include <charconv>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "--data ROOT [--date YYYYMMDD] [--size WxH] --out FILE.png: the Fennock kept on that day (default the one "
    "kept last) composed with its clothes and drawn at the size (default 372x660)";

int Usage()
{
    std::cerr << "usage: vantrelle-tool picture " << kUsage << "\n";
    return 2;
}

bool ParseInt(const std::string& text, int& value)
{
    // The whole text must be consumed: "12a" fails, and so do a leading '+' or space and any value
    // out of int range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSize(const std::string& text, int& w, int& h)
{
    // Splits at the first lowercase 'x', so "372x660" gives 372 and 660, while "10x10x" fails
    // because "10x" is not a whole number; each side must be 1 to 4096.
    const size_t x = text.find('x');
    return x != std::string::npos && ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w > 0
        && h > 0 && w <= 4096 && h <= 4096;
}

int Fail(const std::string& why)
{
    std::cerr << "picture: " << why << "\n";
    return 1;
}

int Run(const tool::Args& args)
{
    // Every argument must be one of the four options followed by a value; a bare argument or a
    // trailing option leads to the usage message.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--data" && a != "--date" && a != "--size" && a != "--out")
            return Usage();
        if (++i >= args.size())
            return Usage();
    }
    const std::string root = tool::OptionValue(args, "data");
    const std::string out = tool::OptionValue(args, "out");
    int width = 372;
    int height = 660;
    int date = 0;
    if (root.empty() || out.empty() || !ParseSize(tool::OptionValue(args, "size", "372x660"), width, height))
        return Usage();
    const std::string dateText = tool::OptionValue(args, "date");
    // A given date must be exactly eight characters that parse as an int, so "1234567" is refused
    // for its length; the date is not otherwise checked against a calendar.
    if (!dateText.empty() && (dateText.size() != 8 || !ParseInt(dateText, date)))
        return Usage();

    const auto paths = CollectionPaths::FromDataRoot(root);
    // The paths are set for the whole collection environment before the diary is built from them.
    CollectionEnvironment::SetPaths(paths);
    CFNKDiary diary(paths.diaryFolder, paths.diaryIndexFile);
    // Turning off the save on destruction keeps this command from writing the diary back.
    diary.SetSaveOnDestruction(false);
    std::string movie;
    try {
        diary.Load();
        const auto index = diary.Index();
        if (dateText.empty()) {
            // With no date given, the day whose entry has the highest serial is chosen; if no
            // serial is above 0, date stays 0 and the lookup below usually finds no such day.
            int32_t newest = 0;
            for (const auto& [day, entry] : index)
                if (entry.serial > newest) {
                    newest = entry.serial;
                    date = day;
                }
        }
        if (index.find(date) == index.end())
            return Fail(dateText.empty() ? "the diary keeps no day" : "no Fennock is kept on " + dateText);
        // The composed movie is written in binary mode into memory and rendered from there, never
        // stored in the data root.
        std::ostringstream composed(std::ios::binary);
        diary.GetDay(date)->WritePicture(composed);
        movie = composed.str();
    } catch (const std::exception& e) {
        return Fail(std::string("cannot compose the day: ") + e.what());
    }

    // The renderer needs an application instance, so one is made before any drawing.
    fnk::swf::MovieGuiApp::EnsureInstance();
    QImage image;
    try {
        const std::vector<uint8_t> bytes(movie.begin(), movie.end());
        auto library = fnk::swf::SwfCharacterLibrary::Load(bytes);
        fnk::swf::SwfPlayer player(library);
        // The false argument is the transparency switch that render passes through from
        // --transparent, so the picture is drawn opaque.
        image = fnk::swf::SwfRenderer::Render(player, QSize(width, height), false);
    } catch (const fnk::swf::SwfParseError& e) {
        return Fail(std::string("the composed movie does not read: ") + e.what());
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Both a null image and a failed PNG encoding end in the same message.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return Fail("could not draw the day");
    std::string error;
    if (!fnk::WriteFileAtomically(
            out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size())),
            &error))
        return Fail(error);
    // The printed date is the one actually drawn, which matters when it was chosen from the newest
    // serial.
    std::cout << "{\"date\":" << date << ",\"out\":\"" << tool::JsonEscape(out) << "\",\"width\":" << width
              << ",\"height\":" << height << "}\n";
    return 0;
}

const tool::ToolCommandRegistration kRegistration("picture", kUsage, Run);

} // namespace
