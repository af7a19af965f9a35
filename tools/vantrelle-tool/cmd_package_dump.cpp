// vantrelle-tool inspect: a package or trade file as JSON, every field of
// the container, its item records and image entries.
#include "ToolCommand.h"
#include "ToolText.h"

#include "AtomicFile.h"
#include "collection/PackageParser.h"

#include <iostream>
#include <map>
#include <sstream>

namespace {

using namespace fnk::package;

// The same text is shown by Usage and handed to the registration at the end of the file, so the
// help listing and the error message stay identical.
constexpr const char* kUsage =
    "FILE: a package or trade file as JSON (types, ID, header and trailer as hex and CP932 text, "
    "referenced IDs, item records, image entries with their owning item)";

int Usage()
{
    std::cerr << "usage: vantrelle-tool inspect " << kUsage << "\n";
    // Exit code 2 marks a usage error, apart from the 1 that Fail returns for unreadable or
    // unparsable input.
    return 2;
}

std::string Quoted(const std::string& s) { return "\"" + tool::JsonEscape(s) + "\""; }

// Joins the values with commas between brackets using each element's stream operator; an empty
// vector gives "[]".
template <typename T>
std::string List(const std::vector<T>& values)
{
    std::ostringstream o;
    o << "[";
    for (size_t i = 0; i < values.size(); ++i)
        o << (i ? "," : "") << values[i];
    o << "]";
    return o.str();
}

int Fail(const std::string& what)
{
    // Errors go to stdout as a JSON object rather than to stderr, so a caller reading stdout gets
    // JSON on success and on failure alike.
    std::cout << "{\"error\":" << Quoted(what) << "}\n";
    return 1;
}

int Run(const tool::Args& args)
{
    // Any argument starting with "--" is refused, so this command takes no options and the file
    // name itself cannot begin with "--".
    for (const auto& a : args)
        if (a.rfind("--", 0) == 0)
            return Usage();
    if (args.size() != 1)
        return Usage();
    const auto bytes = fnk::ReadFileBounded(args[0], kMaxPackageFileSize);
    if (!bytes)
        return Fail("cannot read " + args[0]);
    PackageContents c;
    // A parser exception is reported through Fail with its message, with exit code 1.
    try {
        c = PackageParser::Parse(*bytes);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }

    // Maps an image number to the id of the record that names it; emplace keeps the first
    // insertion, so if records 5 and 9 both name image 3, the owner of 3 stays 5, and a record's
    // base image is claimed before its parts' images.
    std::map<int32_t, int32_t> owners;
    for (const auto& r : c.records) {
        owners.emplace(r.baseImage, r.id);
        for (const auto& p : r.parts) {
            owners.emplace(p.mainImage, r.id);
            for (int32_t n : p.extraImages)
                owners.emplace(n, r.id);
        }
    }

    std::ostringstream o;
    // classifiedType comes from classifying the raw bytes on their own, next to the parsed type,
    // so the two can be compared; messageFlag is true when the header version is the message
    // version or a trailer is present.
    o << "{\"file\":" << Quoted(args[0]) << ",\"size\":" << bytes->size()
      << ",\"type\":" << c.type << ",\"classifiedType\":" << PackageParser::Classify(*bytes)
      << ",\"storedType\":" << c.storedType << ",\"id\":" << Quoted(c.id)
      << ",\"headerLength\":" << c.headerLength << ",\"bodyLength\":" << c.bodyLengthField
      << ",\"headerVersion\":" << Quoted(c.headerVersion) << ",\"headerTextHex\":" << Quoted(tool::Hex(c.headerText))
      << ",\"headerText\":" << Quoted(tool::Cp932ToUtf8(c.headerText))
      << ",\"messageFlag\":" << ((c.headerVersion == kMessageHeaderVersion || c.hasTrailer) ? "true" : "false")
      << ",\"platformMarker\":" << Quoted(std::string(1, c.marker))
      << ",\"byteSwapped\":" << (c.swapped ? "true" : "false") << ",\"a\":" << c.a << ",\"e\":" << c.e;
    // Both trailer keys are always written, as null when there is no trailer, so every output has
    // the same set of keys.
    if (c.hasTrailer)
        o << ",\"trailerHex\":" << Quoted(tool::Hex(c.trailer)) << ",\"trailer\":" << Quoted(tool::Cp932ToUtf8(c.trailer));
    else
        o << ",\"trailerHex\":null,\"trailer\":null";
    o << ",\"referencedIds\":" << List(c.referencedIds) << ",\"items\":[";
    for (size_t i = 0; i < c.records.size(); ++i) {
        const auto& r = c.records[i];
        o << (i ? "," : "") << "{\"id\":" << r.id << ",\"category\":" << r.category << ",\"order\":" << r.order
          << ",\"kind\":" << r.kind << ",\"slot\":" << r.slot << ",\"extra\":" << r.extra
          << ",\"baseImage\":" << r.baseImage << ",\"parts\":[";
        for (size_t j = 0; j < r.parts.size(); ++j) {
            const auto& p = r.parts[j];
            o << (j ? "," : "") << "{\"key\":" << p.key << ",\"mainImage\":" << p.mainImage
              << ",\"extraImages\":" << List(p.extraImages) << "}";
        }
        o << "]}";
    }
    o << "],\"images\":[";
    for (size_t i = 0; i < c.images.size(); ++i) {
        const auto& image = c.images[i];
        o << (i ? "," : "") << "{\"number\":" << image.number << ",\"kind\":" << image.kind
          << ",\"size\":" << image.data.size() << ",\"owner\":";
        auto owner = owners.find(image.number);
        // An image that no record names gets a null owner.
        if (owner == owners.end())
            o << "null";
        else
            o << owner->second;
        o << "}";
    }
    o << "]}\n";
    std::cout << o.str();
    return 0;
}

const tool::ToolCommandRegistration kRegistration("inspect", kUsage, Run);

} // namespace
