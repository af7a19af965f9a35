// vantrelle-tool trade: writes the trade file of a kept day, optionally
// with a new greeting. Reads the data root only.
#include "ToolCommand.h"
#include "ToolText.h"

#include "AtomicFile.h"
#include "collection/CFNKDiary.h"
#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"

#include <charconv>
#include <iostream>
#include <sstream>

namespace {

// Writes the trade file for one day kept in the diary under a data root, optionally with a new
// message for that day. Run validates the arguments strictly and points the collection environment
// at the data root. It then loads the diary without saving it back, builds a CFNKCharacter from
// the day, and serializes it through CFNKPackage::WriteTrade into memory. The bytes are written
// atomically, and the output path and byte count are printed as JSON.
constexpr const char* kUsage =
    "--data ROOT --date YYYYMMDD --out FILE [--message TEXT]: the trade file of a kept day "
    "(the message given in UTF-8 is stored as CP932)";

int Usage()
{
    std::cerr << "usage: vantrelle-tool trade " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    // Every argument must be one of the four options followed by a value. A positional word, an
    // unknown option or an option at the very end yields usage. The ++i skips the value so it is
    // never checked as an option.
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        if ((a != "--data" && a != "--date" && a != "--out" && a != "--message") || ++i >= args.size())
            return Usage();
    }
    const std::string root = tool::OptionValue(args, "data");
    const std::string dateText = tool::OptionValue(args, "date");
    const std::string out = tool::OptionValue(args, "out");
    // Exactly eight characters are required; from_chars below must then consume all of them, so
    // "20240131" parses to 20240131 and "2024013x" is refused.
    if (root.empty() || out.empty() || dateText.size() != 8)
        return Usage();
    int32_t date = 0;
    const auto [end, ec] = std::from_chars(dateText.data(), dateText.data() + dateText.size(), date);
    if (ec != std::errc() || end != dateText.data() + dateText.size())
        return Usage();

    const auto paths = CollectionPaths::FromDataRoot(root);
    CollectionEnvironment::SetPaths(paths);
    CFNKDiary diary(paths.diaryFolder, paths.diaryIndexFile);
    // With saving on destruction off, the data root stays untouched when diary goes out of scope.
    diary.SetSaveOnDestruction(false);
    diary.Load();
    // Only whether the diary holds the date is checked, not whether it is a real calendar day.
    if (!diary.HasDate(date)) {
        std::cerr << "trade: the diary keeps no day " << dateText << "\n";
        return 1;
    }
    CFNKCharacter character(*diary.GetDay(date));
    if (tool::HasFlag(args, "message")) {
        std::string message;
        // If the message has no CP932 form, the command stops before anything is written.
        if (!tool::Utf8ToCp932(tool::OptionValue(args, "message"), message)) {
            std::cerr << "trade: the message cannot be written in CP932\n";
            return 1;
        }
        // SetMessage acts on this local character, and the diary is never saved.
        character.SetMessage(message);
    }
    std::ostringstream bytes(std::ios::binary);
    CFNKPackage().WriteTrade(character, bytes);
    std::string error;
    if (!fnk::WriteFileAtomically(out, bytes.str(), &error)) {
        std::cerr << "trade: " << error << "\n";
        return 1;
    }
    std::cout << "{\"out\":\"" << tool::JsonEscape(out) << "\",\"bytes\":" << bytes.str().size() << "}\n";
    return 0;
}

const tool::ToolCommandRegistration kRegistration("trade", kUsage, Run);

} // namespace
