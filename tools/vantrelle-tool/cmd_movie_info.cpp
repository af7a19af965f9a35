// vantrelle-tool movie-info: the header, tags, characters and frames of a
// movie as JSON.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"

#include <iostream>
#include <sstream>

namespace {

// The movie is the only argument; no options are accepted.
constexpr const char* kUsage = "MOVIE: the movie's header, tags, characters and frames as JSON";
// Files above 64 MiB are refused by the bounded read.
constexpr uint64_t kMaxMovieFile = 64u * 1024u * 1024u;

int Usage()
{
    std::cerr << "usage: vantrelle-tool movie-info " << kUsage << "\n";
    return 2;
}

std::string Quoted(const std::string& s) { return "\"" + tool::JsonEscape(s) + "\""; }

// Tests the variant's alternatives in turn; any alternative not listed, such as SpriteCharacter,
// is reported as "sprite".
const char* KindName(const fnk::swf::Character& c)
{
    using namespace fnk::swf;
    if (std::holds_alternative<ShapeCharacter>(c)) return "shape";
    if (std::holds_alternative<MorphCharacter>(c)) return "morph";
    if (std::holds_alternative<BitmapCharacter>(c)) return "bitmap";
    if (std::holds_alternative<FontCharacter>(c)) return "font";
    if (std::holds_alternative<TextCharacter>(c)) return "text";
    if (std::holds_alternative<EditTextCharacter>(c)) return "edittext";
    if (std::holds_alternative<ButtonCharacter>(c)) return "button";
    if (std::holds_alternative<VideoCharacter>(c)) return "video";
    return "sprite";
}

int Run(const tool::Args& args)
{
    // Any word starting with "--" is a usage error, so a file name beginning with "--" cannot be
    // given.
    for (const auto& a : args)
        if (a.rfind("--", 0) == 0)
            return Usage();
    if (args.size() != 1)
        return Usage();
    auto bytes = fnk::ReadFileBounded(args[0], kMaxMovieFile);
    if (!bytes) {
        std::cerr << "movie-info: cannot read " << args[0] << "\n";
        return 1;
    }
    try {
        // Load and the reads below report malformed input by throwing SwfParseError, which is
        // caught at the end.
        auto lib = fnk::swf::SwfCharacterLibrary::Load(*bytes);
        const auto& h = lib->Header();
        std::ostringstream o;
        // The frame is in twips, twentieths of a pixel, so width and height divide by 20: an xMax
        // of 11000 with an xMin of 0 gives a width of 550.
        o << "{\"signature\":" << Quoted(h.signature) << ",\"version\":" << int(h.version)
          << ",\"fileLength\":" << h.declaredLength << ",\"frame\":{\"xMin\":" << h.frame.xMin
          << ",\"xMax\":" << h.frame.xMax << ",\"yMin\":" << h.frame.yMin << ",\"yMax\":" << h.frame.yMax
          << "},\"width\":" << h.frame.Width() / 20.0 << ",\"height\":" << h.frame.Height() / 20.0
          << ",\"frameRate\":" << h.frameRate << ",\"frameCount\":" << h.frameCount
          << ",\"truncated\":" << (lib->Movie().Truncated() ? "true" : "false");
        auto bg = lib->Background();
        // "#rrggbb" needs 7 characters plus the terminating NUL, which fits when each channel is
        // below 256.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", bg.r, bg.g, bg.b);
        o << ",\"background\":" << Quoted(hex) << ",\"tags\":[";
        bool first = true;
        // Each tag gives its code, the offset of its header in the file and the length of its
        // body.
        for (const auto& t : lib->Movie().Tags()) {
            o << (first ? "" : ",") << "{\"code\":" << t.code << ",\"offset\":" << t.headerOffset
              << ",\"length\":" << t.bodyLength << "}";
            first = false;
        }
        o << "],\"characters\":[";
        first = true;
        // Only bitmaps add their size and only sprites add their frame count; other kinds give
        // just id and kind.
        for (const auto& [id, c] : lib->Characters()) {
            o << (first ? "" : ",") << "{\"id\":" << id << ",\"kind\":\"" << KindName(c) << "\"";
            if (const auto* b = std::get_if<fnk::swf::BitmapCharacter>(&c))
                o << ",\"width\":" << b->width << ",\"height\":" << b->height;
            if (const auto* s = std::get_if<fnk::swf::SpriteCharacter>(&c))
                o << ",\"frames\":" << s->timeline.FrameCount();
            o << "}";
            first = false;
        }
        const auto& root = lib->Root();
        o << "],\"frames\":[";
        // The root timeline's frames are listed in order; index is 1-based in the JSON, while
        // labels store 0-based frames, so a label on frame 0 appears on the entry with index 1.
        for (size_t f = 0; f < root.frames.size(); ++f) {
            size_t places = 0, removes = 0, actions = 0;
            for (const auto& cmd : root.frames[f]) {
                // holds_alternative yields a bool that adds 0 or 1, counting each kind of command
                // in the frame.
                places += std::holds_alternative<fnk::swf::PlaceCommand>(cmd);
                removes += std::holds_alternative<fnk::swf::RemoveCommand>(cmd);
                actions += std::holds_alternative<fnk::swf::ActionCommand>(cmd);
            }
            o << (f ? "," : "") << "{\"index\":" << f + 1 << ",\"places\":" << places << ",\"removes\":" << removes
              << ",\"actions\":" << actions;
            for (const auto& [label, frame] : root.labels)
                if (size_t(frame) == f)
                    o << ",\"label\":" << Quoted(label);
            o << "}";
        }
        o << "],\"warnings\":[";
        first = true;
        for (const auto& w : lib->Warnings()) {
            o << (first ? "" : ",") << Quoted(w);
            first = false;
        }
        o << "]}\n";
        // The JSON is written only once it is complete, so a parse error leaves stdout empty
        // rather than holding half an object.
        std::cout << o.str();
    } catch (const fnk::swf::SwfParseError& e) {
        std::cerr << "movie-info: " << args[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const tool::ToolCommandRegistration kRegistration("movie-info", kUsage, Run);

} // namespace
