// vantrelle-tool make-package: builds a package of any type (character,
// Free, item or trade) from item folders and a small manifest, and reads
// the result back before writing it.
//
// The manifest is a text file of "key=value" lines ("#" starts a comment
// line; blank lines are skipped):
//   type=0|1|2|3      character, Free, item or trade package (required)
//   id=YYYYMMDD       the package ID, 8 characters (type 0 and 3; a Free or
//                     item package is "00000000")
//   header=TEXT       the greeting, UTF-8, stored as CP932 (header version
//                     "01"); without it the header holds "0"
//   referenced=ID ... items of the character that the package does not carry
//   message=TEXT      the trailer message of a trade package, UTF-8
#include "ToolCommand.h"
#include "ToolText.h"

#include "AtomicFile.h"
#include "collection/CFNKItemStore.h"
#include "collection/PackageParser.h"
#include "collection/PackageWriter.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace pkg = fnk::package;

// The folders are positional; every word not taken as an option value is an item folder.
constexpr const char* kUsage =
    "--manifest FILE --out FILE.fnk ITEM-FOLDER...: a package of the type the manifest names (type, id, header, "
    "referenced, message) holding the items of the folders (each with its \"item\" file and image files)";
// Read limits: a 64 KiB manifest, a 1 MiB "item" file and a 32 MiB image file, plus at most 10000
// item folders.
constexpr uint64_t kMaxManifest = 64 * 1024;
constexpr uint64_t kMaxItemFile = 1024 * 1024;
constexpr uint64_t kMaxImageFile = 32u * 1024 * 1024;
constexpr size_t kMaxItems = 10000;

int Usage()
{
    std::cerr << "usage: vantrelle-tool make-package " << kUsage << "\n";
    return 2;
}

int Fail(const std::string& what)
{
    std::cerr << "make-package: " << what << "\n";
    return 1;
}

// Succeeds only when the whole text is one number: from_chars takes no leading spaces or '+', and
// a tail such as "12a" is refused.
bool ParseInt(std::string_view text, int32_t& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Reads four bytes at at as a little-endian value; the caller must make sure at+3 lies inside b.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct Manifest {
    // -1 means no type line was seen, which ReadManifest refuses at the end.
    int32_t type = -1;
    std::string id;
    // Kept apart from header so that "header=" with an empty value still selects the message
    // header version.
    bool hasHeader = false;
    std::string header;   ///< UTF-8
    std::vector<int32_t> referenced;
    std::string message;  ///< UTF-8
};

bool ReadManifest(const std::string& path, Manifest& m, std::string& error)
{
    const auto bytes = fnk::ReadFileBounded(path, kMaxManifest);
    if (!bytes) {
        error = "cannot read the manifest " + path;
        return false;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line;
    std::set<std::string> seen;
    // number counts every line, including skipped ones, so the file:line positions in errors match
    // the manifest as written.
    for (int number = 1; std::getline(in, line); ++number) {
        // Drops the '\r' of CRLF line ends, so a manifest saved with Windows line ends reads the
        // same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Splits at the first '=', so a header or message may itself contain '='.
        const size_t eq = line.find('=');
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            error = where + "expected key=value";
            return false;
        }
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Any key, including referenced, may appear only once; a second type= line is an error
        // rather than an override.
        if (!seen.insert(key).second) {
            error = where + "\"" + key + "\" given twice";
            return false;
        }
        if (key == "type") {
            if (!ParseInt(value, m.type) || m.type < 0 || m.type > 3) {
                error = where + "type must be 0, 1, 2 or 3";
                return false;
            }
        } else if (key == "id") {
            m.id = value;
        } else if (key == "header") {
            m.hasHeader = true;
            m.header = value;
        } else if (key == "message") {
            m.message = value;
        } else if (key == "referenced") {
            // referenced holds IDs separated by whitespace; each must be a whole int32.
            std::istringstream ids(value);
            std::string word;
            while (ids >> word) {
                int32_t id = 0;
                if (!ParseInt(word, id)) {
                    error = where + "\"" + word + "\" is not an item ID";
                    return false;
                }
                m.referenced.push_back(id);
            }
        } else {
            error = where + "unknown key \"" + key + "\"";
            return false;
        }
    }
    if (m.type < 0) {
        error = path + ": no type";
        return false;
    }
    return true;
}

// The image numbers an item record uses, base image first.
std::vector<int32_t> ImageNumbers(const pkg::ItemRecord& r)
{
    // The list may repeat numbers, within one part or across parts; the caller skips repeats.
    std::vector<int32_t> numbers{r.baseImage};
    for (const auto& part : r.parts) {
        numbers.push_back(part.mainImage);
        numbers.insert(numbers.end(), part.extraImages.begin(), part.extraImages.end());
    }
    return numbers;
}

struct LoadedImage {
    // kind comes from the head of the image file and is written back with the image.
    int32_t kind = 0;
    std::vector<uint8_t> data;
};

bool LoadImage(const fs::path& file, int32_t number, LoadedImage& image, std::string& error)
{
    const auto bytes = fnk::ReadFileBounded(file, kMaxImageFile);
    if (!bytes) {
        error = "cannot read the image file " + file.string();
        return false;
    }
    // The file must hold at least the head; the head's first four bytes give the data size, the
    // next four the kind, and the four after those the image number.
    if (bytes->size() < pkg::kImageHeadSize) {
        error = file.string() + ": shorter than an image head";
        return false;
    }
    const uint64_t size = U32(*bytes, 0);
    // The declared size must equal exactly the bytes that follow the head, so a truncated or
    // padded file is refused.
    if (size != bytes->size() - pkg::kImageHeadSize) {
        error = file.string() + ": the image says " + std::to_string(size) + " bytes of data but holds " +
                std::to_string(bytes->size() - pkg::kImageHeadSize);
        return false;
    }
    // The head must name the number the file is stored under, which keeps a picture from being
    // filed under the wrong number.
    if (static_cast<int32_t>(U32(*bytes, 8)) != number) {
        error = file.string() + ": its head names image " + std::to_string(static_cast<int32_t>(U32(*bytes, 8)));
        return false;
    }
    image.kind = static_cast<int32_t>(U32(*bytes, 4));
    image.data.assign(bytes->begin() + pkg::kImageHeadSize, bytes->end());
    return true;
}

int Run(const tool::Args& args)
{
    // Every "--" word must be --manifest or --out with a value after it. The ++i in the condition
    // skips that value, so "--out" as the last word fails the bounds test.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].rfind("--", 0) == 0 && ((args[i] != "--manifest" && args[i] != "--out") || ++i >= args.size()))
            return Usage();
    const std::string manifestPath = tool::OptionValue(args, "manifest");
    const std::string out = tool::OptionValue(args, "out");
    const tool::Args folders = tool::Positionals(args, {"manifest", "out"});
    if (manifestPath.empty() || out.empty())
        return Usage();
    // Checked before the manifest is read, so an oversized call fails at once.
    if (folders.size() > kMaxItems)
        return Fail("too many item folders");

    Manifest m;
    std::string error;
    if (!ReadManifest(manifestPath, m, error))
        return Fail(error);

    pkg::PackagePlan plan;
    // A Free package is stored as a character package with the Free ID;
    // an item package carries the Free ID too.
    if (m.type == pkg::kTypeFree || m.type == pkg::kTypeItems) {
        if (!m.id.empty() && m.id != pkg::kFreeId)
            return Fail("a Free or item package has the ID " + std::string(pkg::kFreeId));
        plan.id = pkg::kFreeId;
        plan.storedType = m.type == pkg::kTypeFree ? pkg::kTypeCharacter : pkg::kTypeItems;
    } else {
        if (m.id.size() != pkg::kIdSize)
            return Fail("a character or trade package needs an ID of 8 characters");
        // A character package carrying the Free ID would be read as Free, so it must be declared
        // as type 1.
        if (m.type == pkg::kTypeCharacter && m.id == pkg::kFreeId)
            return Fail("the ID " + std::string(pkg::kFreeId) + " would make a Free package (use type=1)");
        plan.id = m.id;
        plan.storedType = m.type;
    }
    if (m.hasHeader) {
        std::string cp932;
        if (!tool::Utf8ToCp932(m.header, cp932))
            return Fail("the header is not UTF-8 text that CP932 can hold");
        // The CP932 header may hold no NUL, and must be shorter than kMaxHeaderText. With a limit
        // of 64 the longest header is 63 bytes.
        if (cp932.find('\0') != std::string::npos || cp932.size() >= pkg::kMaxHeaderText)
            return Fail("the header is longer than " + std::to_string(pkg::kMaxHeaderText - 1) + " bytes in CP932");
        plan.headerVersion = pkg::kMessageHeaderVersion;
        plan.headerText = cp932;
    }
    // An empty message is the same as none; a non-empty one is allowed only for the trade type.
    if (!m.message.empty()) {
        if (m.type != pkg::kTypeTrade)
            return Fail("only a trade package carries a message");
        if (!tool::Utf8ToCp932(m.message, plan.trailer))
            return Fail("the message is not UTF-8 text that CP932 can hold");
    }
    plan.referencedIds = m.referenced;

    // Items and their images; an image number names one picture in the
    // whole package.
    std::set<int32_t> itemIds(m.referenced.begin(), m.referenced.end());
    std::map<int32_t, LoadedImage> images;
    std::vector<int32_t> imageOrder;
    bool hasBody = false;
    for (const auto& folder : folders) {
        const fs::path dir(folder);
        const auto bytes = fnk::ReadFileBounded(dir / "item", kMaxItemFile);
        pkg::ItemRecord record;
        // The record must parse and its size must equal the file's size, so trailing bytes after
        // the record are refused.
        if (!bytes || !CFNKItemStore::ParseItemRecord(*bytes, record) || record.ByteSize() != bytes->size())
            return Fail(folder + ": no readable \"item\" file");
        if (!itemIds.insert(record.id).second)
            return Fail(folder + ": item " + std::to_string(record.id) + " is given twice");
        // Categories 0 to 9 are allowed except 8; category 9 marks the body.
        if (record.category < 0 || record.category > 9 || record.category == 8)
            return Fail(folder + ": category " + std::to_string(record.category) + " cannot be delivered");
        hasBody = hasBody || record.category == 9;
        std::set<int32_t> ofThisItem;
        for (int32_t number : ImageNumbers(record)) {
            // A number an item uses twice is loaded once for that item.
            if (!ofThisItem.insert(number).second)
                continue;
            LoadedImage image;
            if (!LoadImage(dir / std::to_string(number), number, image, error))
                return Fail(error);
            auto [it, inserted] = images.emplace(number, std::move(image));
            if (!inserted) {
                if (it->second.data != image.data || it->second.kind != image.kind)
                    return Fail("image " + std::to_string(number) + " differs between two items");
                continue;
            }
            // Remembers the order of first appearance, which is the order the images are written.
            imageOrder.push_back(number);
        }
        plan.records.push_back(std::move(record));
    }
    // Character, Free and trade packages need a carried body item unless they reference items of
    // the character.
    if ((m.type == pkg::kTypeCharacter || m.type == pkg::kTypeFree || m.type == pkg::kTypeTrade) && !hasBody &&
        m.referenced.empty())
        return Fail("a character needs a body item (category 9)");
    if (m.type == pkg::kTypeItems && hasBody)
        return Fail("an item package is for the closet and carries no body (category 9)");
    if (plan.records.empty() && m.referenced.empty())
        return Fail("no items");
    for (int32_t number : imageOrder) {
        const auto& image = images.at(number);
        plan.images.push_back({image.kind, number, image.data});
    }

    // The file is built in memory; nothing is written until it has been read back.
    const std::vector<uint8_t> file = pkg::PackageWriter::Write(plan);
    // What the program will read: the package must parse to what went in.
    try {
        const pkg::PackageContents back = pkg::PackageParser::Parse(file);
        // Compared with the manifest's type rather than the stored type, so a Free package must
        // read back as Free. Images are compared by count only.
        if (back.type != m.type || back.records != plan.records || back.images.size() != plan.images.size())
            return Fail("the package does not read back as written");
    } catch (const pkg::PackageError& e) {
        return Fail(std::string("the package does not read back: ") + e.what());
    }
    // The atomic write means a failure leaves any earlier file at out in place.
    if (!fnk::WriteFileAtomically(out, file, &error))
        return Fail(error);
    // A one-line JSON summary; items counts only carried records, not referenced ones.
    std::cout << "{\"out\": \"" << tool::JsonEscape(out) << "\", \"type\": " << m.type << ", \"id\": \""
              << tool::JsonEscape(plan.id) << "\", \"items\": " << plan.records.size()
              << ", \"referenced\": " << plan.referencedIds.size() << ", \"images\": " << plan.images.size()
              << ", \"bytes\": " << file.size() << "}\n";
    return 0;
}

const tool::ToolCommandRegistration kRegistration("make-package", kUsage, Run);

} // namespace
