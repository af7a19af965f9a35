// vantrelle-tool compose: the composed picture (186 x 330 SWF movie) of an
// outfit of installed items, as the closet draws it.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "--items DIR --out FILE.swf ID...: the composed picture of an outfit of the items with those IDs "
    "(one of them a body, category 9)";

int Usage()
{
    std::cerr << "usage: vantrelle-tool compose " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    // Every option must be --items or --out and must have a value after it; ++i steps over that
    // value so it is not itself checked as an option.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].rfind("--", 0) == 0 && ((args[i] != "--items" && args[i] != "--out") || ++i >= args.size()))
            return Usage();
    const std::string items = tool::OptionValue(args, "items");
    const std::string out = tool::OptionValue(args, "out");
    // Everything that is neither an option nor an option value is an item ID.
    const auto idTexts = tool::Positionals(args, {"items", "out"});
    if (items.empty() || out.empty() || idTexts.empty())
        return Usage();
    std::vector<int32_t> ids;
    for (const auto& text : idTexts) {
        int32_t id = 0;
        // from_chars must consume the whole text, so "12a" or an empty string is refused.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (ec != std::errc() || end != text.data() + text.size())
            return Usage();
        ids.push_back(id);
    }
    CollectionPaths paths;
    // Appending an empty component gives the folder a trailing separator, so "items" becomes
    // "items/".
    paths.itemsFolder = (std::filesystem::path(items) / "").string();
    // The items folder is set for the whole process before any item is looked up below.
    CollectionEnvironment::SetPaths(paths);

    CFNKCharacter character;
    auto outfit = std::make_unique<CFNKOutfit>();
    // Items go into the outfit in the order their IDs were given.
    for (int32_t id : ids)
        outfit->AddItem(GetItem(id));
    character.SetOutfit(std::move(outfit));
    // The movie is built in memory and then handed whole to WriteFileAtomically, whose error text
    // is printed on failure.
    std::ostringstream movie(std::ios::binary);
    character.WritePicture(movie);
    std::string error;
    if (!fnk::WriteFileAtomically(out, movie.str(), &error)) {
        std::cerr << "compose: " << error << "\n";
        return 1;
    }
    // On success a JSON line gives the output path and the movie's size in bytes.
    std::cout << "{\"out\":\"" << tool::JsonEscape(out) << "\",\"bytes\":" << movie.str().size() << "}\n";
    return 0;
}

const tool::ToolCommandRegistration kRegistration("compose", kUsage, Run);

} // namespace
