// vantrelle-tool diary: the kept days of a data root as JSON. Reads only:
// nothing in the data root is written.
#include "ToolCommand.h"
#include "ToolText.h"

#include "collection/CFNKDiary.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"

#include <iostream>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "--data ROOT: the kept days of the diary under ROOT (date, serial, type, ID, message, items, picture sizes) "
    "as JSON";

int Usage()
{
    std::cerr << "usage: vantrelle-tool diary " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    // Only exactly --data followed by a root is accepted; anything else prints the usage and
    // returns 2.
    if (args.size() != 2 || args[0] != "--data")
        return Usage();
    const auto paths = CollectionPaths::FromDataRoot(args[1]);
    CollectionEnvironment::SetPaths(paths);
    CFNKDiary diary(paths.diaryFolder, paths.diaryIndexFile);
    // Switches off saving when the diary is destroyed, so the run leaves the data root unchanged.
    diary.SetSaveOnDestruction(false);
    diary.Load();

    std::ostringstream o;
    o << "{\"lastSerial\":" << diary.LastSerial() << ",\"days\":[";
    // Puts a comma before every day object except the first.
    bool first = true;
    const auto index = diary.Index();
    for (const auto& [date, entry] : index) {
        o << (first ? "" : ",") << "{\"date\":" << date << ",\"serial\":" << entry.serial
          << ",\"type\":" << entry.type;
        first = false;
        // A day that fails to load gets an error field in place of its id, message, items and
        // pictures, and the listing goes on with the next day.
        try {
            CFNKCharacter* day = diary.GetDay(date);
            std::ostringstream a, b;
            const bool hasA = day->CopyPictureA(a);
            const bool hasB = day->CopyPictureB(b);
            // The message is given twice: as hex of its raw bytes, and converted from CP932 to
            // UTF-8 text.
            o << ",\"id\":\"" << tool::JsonEscape(day->GetID()) << "\",\"messageHex\":\"" << tool::Hex(day->GetMessage())
              << "\",\"message\":\"" << tool::JsonEscape(tool::Cp932ToUtf8(day->GetMessage())) << "\",\"items\":[";
            const auto ids = day->GetOutfit().ItemIds();
            for (size_t i = 0; i < ids.size(); ++i)
                o << (i ? "," : "") << ids[i];
            // Pictures are reported by byte size only, or as null when the day has none.
            o << "],\"pictureA\":" << (hasA ? std::to_string(a.str().size()) : "null")
              << ",\"pictureB\":" << (hasB ? std::to_string(b.str().size()) : "null");
        } catch (const std::exception& e) {
            o << ",\"error\":\"" << tool::JsonEscape(e.what()) << "\"";
        }
        o << "}";
    }
    o << "]}\n";
    std::cout << o.str();
    return 0;
}

const tool::ToolCommandRegistration kRegistration("diary", kUsage, Run);

} // namespace
