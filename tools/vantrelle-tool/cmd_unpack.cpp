// vantrelle-tool unpack: reads a package or trade file as the program does
// and writes its item folders under the given items folder.
#include "ToolCommand.h"

#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"
#include "collection/StdFileService.h"

#include "FileStorage.h"
#include "PosixFileStorage.h"

#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

// Unpacks a package or trade file into item folders under a given items folder, using the
// program's own CFNKPackage reader. Run validates the arguments and sets up the collection
// environment with only the items folder and a StdFileService. It installs a PosixFileStorage for
// the duration of the read. A success prints the package type, id, message flag, item list and
// number of images written as JSON. A failure, including a missing items folder, prints a JSON
// object with an error field instead.
constexpr const char* kUsage =
    "FILE --items DIR: unpack a package or trade file into item folders under DIR (validated whole first); "
    "prints the type, ID and listed items as JSON";

int Usage()
{
    std::cerr << "usage: vantrelle-tool unpack " << kUsage << "\n";
    return 2;
}

int Run(const tool::Args& args)
{
    // Any argument starting with "--" other than "--items" with a following value is rejected. The
    // ++i skips the value, so a folder name that itself starts with "--" is accepted.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].rfind("--", 0) == 0 && (args[i] != "--items" || ++i >= args.size()))
            return Usage();
    const auto files = tool::Positionals(args, {"items"});
    const std::string items = tool::OptionValue(args, "items");
    if (files.size() != 1 || items.empty())
        return Usage();
    std::error_code ec;
    if (!std::filesystem::is_directory(items, ec)) {
        std::cout << "{\"error\":\"" << tool::JsonEscape("no items folder " + items) << "\"}\n";
        return 1;
    }
    CollectionPaths paths;
    // Appending an empty component gives the folder a trailing separator, so "out" becomes "out/".
    paths.itemsFolder = (std::filesystem::path(items) / "").string();
    CollectionEnvironment::SetPaths(paths);
    StdFileService fileService;
    CollectionEnvironment::SetFileService(&fileService);
    // Files are synced as the program syncs them; a failure leaves no
    // folder or file of the package behind.
    fnk::platform::PosixFileStorage storage;
    // The storage lives on this stack frame, so both the error path and the success path reset it
    // to null before returning.
    fnk::SetFileStorage(&storage);
    CFNKPackage package;
    try {
        package.Read(files[0]);
    } catch (const std::exception& e) {
        fnk::SetFileStorage(nullptr);
        const auto* writeError = dynamic_cast<const fnk::WriteError*>(&e);
        // A WriteError that reports a full disk gets the prefix "the disk is full: "; any other
        // exception keeps its message unchanged.
        const std::string text = writeError && writeError->DiskFull() ? std::string("the disk is full: ") + e.what()
                                                                       : std::string(e.what());
        std::cout << "{\"error\":\"" << tool::JsonEscape(text) << "\"}\n";
        return 1;
    }
    fnk::SetFileStorage(nullptr);
    std::ostringstream o;
    o << "{\"type\":" << package.GetType() << ",\"id\":\"" << tool::JsonEscape(package.GetPackageID())
      << "\",\"messageFlag\":" << (package.GetMessageFlag() ? "true" : "false") << ",\"items\":[";
    for (size_t i = 0; i < package.ItemList().size(); ++i)
        o << (i ? "," : "") << package.ItemList()[i];
    o << "],\"images\":" << package.ImagesWritten() << "}\n";
    std::cout << o.str();
    return 0;
}

const tool::ToolCommandRegistration kRegistration("unpack", kUsage, Run);

} // namespace
