// vantrelle-tool contact-sheet: one PNG for reviewing the default content:
// every item's thumbnail, every body in each of its parts, and one dressed
// Fennock per month of the calendar period as the closet composes it.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "CResourceLibrary.h"
#include "PictureContactSheet.h"
#include "PictureIds.h"
#include "data/DataPaths.h"
#include "MovieGuiApp.h"
#include "MovieSnapshot.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKOutfit.h"
#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"
#include "collection/MovieComposer.h"
#include "collection/PackageParser.h"
#include "collection/StdFileService.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;
namespace pkg = fnk::package;

constexpr const char* kUsage =
    "[--content DIR] [--only items|bodies|months|parts|pictures] --out FILE.png: every item's thumbnail, every body "
    "in each part and one composed Fennock per month of the content folder (default: the installed content) in one "
    "picture; \"parts\" shows instead every part of the first item of each kind on the first body; \"pictures\" "
    "shows every picture of the picture library VantrelleRes.rcc in that folder with its number";
// Upper bound passed to ReadFileBounded for each package file: 64 MiB, that is 67108864 bytes.
constexpr uint64_t kMaxPackage = 64u * 1024 * 1024;

constexpr int kMargin = 16;
constexpr int kThumbW = 96, kThumbH = 122;
constexpr int kFigureW = 186, kFigureH = 330;
constexpr int kLabelH = 16;
constexpr int kGap = 8;
constexpr int kSheetColumns = 16;
// 16*2 + 16*(96+8) - 8 = 1688 pixels: sixteen thumbnail columns with gaps only between them. Paint
// derives every section's column count from this width.
constexpr int kSheetWidth = kMargin * 2 + kSheetColumns * (kThumbW + kGap) - kGap;

// Prints the usage to stderr and returns 2, so bad arguments can be told apart from the 1 of a
// failed run.
int Usage()
{
    std::cerr << "usage: vantrelle-tool contact-sheet " << kUsage << "\n";
    return 2;
}

// Goes two levels up from the running executable, read through /proc/self/exe, and appends
// share/vantrelle; /opt/x/bin/vantrelle-tool gives /opt/x/share/vantrelle. Returns an empty string
// when the link cannot be read.
std::string ShareDirBesideProgram()
{
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return (exe.parent_path().parent_path() / "share" / "vantrelle").string();
}

// One tile of the sheet. Paint draws a null picture as a magenta "no picture" box, and Run counts
// it as missing.
struct Cell {
    QImage picture;
    std::string label;
};

struct Section {
    std::string title;
    std::vector<Cell> cells;
    // Pixel size every cell of this section is drawn at; Paint also uses cellW to decide how many
    // cells fit in a row.
    int cellW = 0, cellH = 0;
};

/// A temporary items folder, removed again at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device rd;
        // Two random numbers in the name keep separate runs apart. Only the items subfolder is
        // made, because the months section points the collection's items folder at it.
        m_path = fs::temp_directory_path() / ("vantrelle-sheet-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_path / "items");
    }
    // Removes the folder and everything in it, ignoring errors so the destructor does not throw.
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Renders the first frame of a movie at the given size. On failure it prints what was being drawn
// with the reason and returns the null image, which the caller stores as a missing tile.
QImage Render(std::span<const uint8_t> movie, int w, int h, const std::string& what)
{
    std::string error;
    QImage img = fnk::swf::MovieSnapshot::RenderFirstFrame(movie, QSize(w, h), &error);
    if (img.isNull())
        std::cerr << "contact-sheet: " << what << ": " << error << "\n";
    return img;
}

// Collects the .fnk files of the three content subfolders plus initial_items_set.fnk at the top. A
// missing subfolder only sets the error code and is skipped. The list is sorted, so the handling
// of repeated IDs and the month tie-break follow path order.
std::vector<fs::path> PackageFiles(const fs::path& content)
{
    std::vector<fs::path> files;
    for (const char* sub : {"content/daily", "content/free", "content/items"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(content / sub, ec))
            if (entry.path().extension() == ".fnk")
                files.push_back(entry.path());
    }
    if (fs::exists(content / "initial_items_set.fnk"))
        files.push_back(content / "initial_items_set.fnk");
    std::sort(files.begin(), files.end());
    return files;
}

// Lays out the sections top to bottom under a title, each as a heading over a grid of equal cells
// with a label strip beneath. The height is computed first with the same row arithmetic the
// drawing loop uses, so the two must change together.
QImage Paint(const std::vector<Section>& sections, const std::string& title)
{
    int height = kMargin + 28;
    auto rowsOf = [](const Section& s) {
        // Columns per row: for figures (1688 - 32 + 8) / (186 + 8) = 8, for thumbnails 1664 / 104
        // = 16. The max keeps at least one column even when a cell is wider than the sheet.
        const int perRow = std::max(1, (kSheetWidth - 2 * kMargin + kGap) / (s.cellW + kGap));
        // Ceiling division: 17 thumbnails at 16 per row take 2 rows.
        return (static_cast<int>(s.cells.size()) + perRow - 1) / perRow;
    };
    for (const auto& s : sections)
        height += 26 + rowsOf(s) * (s.cellH + kLabelH + kGap) + kGap;
    QImage sheet(kSheetWidth, height, QImage::Format_RGB32);
    sheet.fill(QColor(246, 242, 236));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont titleFont("DejaVu Sans", 14, QFont::Bold);
    QFont headFont("DejaVu Sans", 11, QFont::Bold);
    QFont labelFont("DejaVu Sans", 7);
    p.setPen(QColor(74, 52, 46));
    p.setFont(titleFont);
    p.drawText(QRect(kMargin, kMargin, kSheetWidth - 2 * kMargin, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(title));
    int y = kMargin + 28;
    for (const auto& s : sections) {
        p.setFont(headFont);
        p.setPen(QColor(74, 52, 46));
        p.drawText(QRect(kMargin, y, kSheetWidth - 2 * kMargin, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(s.title));
        y += 26;
        const int perRow = std::max(1, (kSheetWidth - 2 * kMargin + kGap) / (s.cellW + kGap));
        p.setFont(labelFont);
        for (size_t i = 0; i < s.cells.size(); ++i) {
            // Cells fill left to right, then wrap: cell 16 with 16 per row lands at column 0, row
            // 1.
            const int col = static_cast<int>(i) % perRow, row = static_cast<int>(i) / perRow;
            const int x = kMargin + col * (s.cellW + kGap);
            const int cy = y + row * (s.cellH + kLabelH + kGap);
            const QRect frame(x, cy, s.cellW, s.cellH);
            if (!s.cells[i].picture.isNull()) {
                p.drawImage(frame, s.cells[i].picture);
            } else {
                p.fillRect(frame, QColor(255, 0, 255));
                p.drawText(frame, Qt::AlignCenter, "no picture");
            }
            p.setPen(QColor(200, 190, 180));
            // The border is drawn one pixel inside the frame so its right and bottom edges stay
            // within the cell.
            p.drawRect(frame.adjusted(0, 0, -1, -1));
            p.setPen(QColor(74, 52, 46));
            p.drawText(QRect(x, cy + s.cellH, s.cellW, kLabelH), Qt::AlignHCenter | Qt::AlignVCenter,
                       QString::fromStdString(s.cells[i].label));
        }
        y += rowsOf(s) * (s.cellH + kLabelH + kGap) + kGap;
    }
    p.end();
    return sheet;
}

/// Writes a PNG atomically; false (with the reason on stderr) on failure.
bool WritePng(const QImage& image, const std::string& out)
{
    // Encodes to PNG in memory first, so the file is only written after encoding succeeded.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        std::cerr << "contact-sheet: cannot encode the picture\n";
        return false;
    }
    std::string error;
    if (!fnk::WriteFileAtomically(
            out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size())),
            &error)) {
        std::cerr << "contact-sheet: " << error << "\n";
        return false;
    }
    return true;
}

/// Every picture of the picture library with its number.
int RunPictures(const fs::path& shareDir, const std::string& out)
{
    // Makes sure the application instance exists before the library path is set and the sheet is
    // rendered.
    fnk::swf::MovieGuiApp::EnsureInstance();
    const fs::path library = shareDir / fnk::kResourceLibraryName;
    CResourceLibrary::SetPath(QString::fromStdString(library.string()));
    QImage sheet;
    try {
        sheet = PictureContactSheet::Render();
    } catch (const ResourceError& e) {
        std::cerr << "contact-sheet: " << e.what() << "\n";
        return 1;
    }
    CResourceLibrary::Release();
    if (!WritePng(sheet, out))
        return 1;
    // On success prints one JSON line with the output path, the sheet size and the number of
    // picture IDs.
    std::cout << "{\"out\": \"" << tool::JsonEscape(out) << "\", \"width\": " << sheet.width()
              << ", \"height\": " << sheet.height() << ", \"pictures\": " << fnk::pictures::AllPictureIds().size()
              << "}\n";
    return 0;
}

// Parses options, reads and parses every package into maps keyed by ID, builds the requested
// sections, paints them and writes the PNG, then prints a summary JSON line. Returns 2 for bad
// usage; 1 when reading, parsing or writing fails or any cell lacks a picture; otherwise 0.
int Run(const tool::Args& args)
{
    // Every argument must be one of the three options followed by its value. ++i steps over the
    // value, so an option at the end without a value, or any stray word, leads to Usage.
    for (size_t i = 0; i < args.size(); ++i)
        if ((args[i] != "--content" && args[i] != "--out" && args[i] != "--only") || ++i >= args.size())
            return Usage();
    // Without --content the share folder beside the program is used. If that cannot be found the
    // path is empty, PackageFiles finds nothing and the run fails with "no packages".
    const fs::path content = tool::OptionValue(args, "content", ShareDirBesideProgram());
    const std::string out = tool::OptionValue(args, "out");
    const std::string only = tool::OptionValue(args, "only");
    if (out.empty() || (!only.empty() && only != "items" && only != "bodies" && only != "months" && only != "parts"
                        && only != "pictures"))
        return Usage();
    // The pictures sheet reads no packages and returns before any of them are listed.
    if (only == "pictures")
        return RunPictures(content, out);
    const auto files = PackageFiles(content);
    if (files.empty()) {
        std::cerr << "contact-sheet: no packages under " << content << "\n";
        return 1;
    }
    fnk::swf::MovieGuiApp::EnsureInstance();

    // Every item of every package, with its images, read in memory.
    std::vector<std::vector<uint8_t>> buffers;
    // Keyed by item ID. emplace keeps the first record seen, and files come in sorted path order,
    // so an ID repeated in a later file is ignored. The same holds for image numbers in images.
    std::map<int32_t, pkg::ItemRecord> items;
    std::map<int32_t, std::span<const uint8_t>> images;
    // The month key is the numeric package ID divided by 100, which drops the last two digits of a
    // yyyymmdd ID. Each entry pairs the file with its count of own and referenced items.
    std::map<int, std::vector<std::pair<fs::path, size_t>>> daysByMonth;  // yyyymm -> (file, items)
    for (const auto& file : files) {
        auto bytes = fnk::ReadFileBounded(file, kMaxPackage);
        if (!bytes) {
            std::cerr << "contact-sheet: cannot read " << file << "\n";
            return 1;
        }
        // The bytes move into buffers, which lives until Run returns, and are parsed from there.
        buffers.push_back(std::move(*bytes));
        try {
            const pkg::PackageContents c = pkg::PackageParser::Parse(buffers.back());
            for (const auto& r : c.records)
                items.emplace(r.id, r);
            for (const auto& image : c.images)
                images.emplace(image.number, image.data);
            // Only character packages from a folder named daily take part in the months section.
            if (c.type == pkg::kTypeCharacter && file.parent_path().filename() == "daily") {
                const int date = std::atoi(c.id.c_str());
                daysByMonth[date / 100].push_back({file, c.records.size() + c.referencedIds.size()});
            }
        } catch (const pkg::PackageError& e) {
            std::cerr << "contact-sheet: " << file << ": " << e.what() << "\n";
            return 1;
        }
    }
    // An unknown image number yields an empty span rather than an error; the cell is still added,
    // and a failed render shows there as a missing picture.
    auto imageOf = [&](int32_t number) -> std::span<const uint8_t> {
        auto it = images.find(number);
        return it == images.end() ? std::span<const uint8_t>() : it->second;
    };

    std::vector<Section> sections;
    if (only.empty() || only == "items") {
        // This code treats category 9 records as bodies, which get their own section, so they are
        // left out here.
        std::vector<const pkg::ItemRecord*> order;
        for (const auto& [id, r] : items)
            if (r.category != 9)
                order.push_back(&r);
        // Sorts by category, then kind, then order. stable_sort keeps ties in ascending ID, the
        // order in which the map was walked.
        std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) {
            return std::tie(a->category, a->kind, a->order) < std::tie(b->category, b->kind, b->order);
        });
        // -1 matches no category, so the first record opens a section. A new section starts at
        // each change of category, which gives one section per category because the list is sorted
        // by category first.
        int category = -1;
        for (const auto* r : order) {
            if (r->category != category) {
                category = r->category;
                sections.push_back({"Closet category " + std::to_string(category) + ": thumbnails (item ID, kind)",
                                    {}, kThumbW, kThumbH});
            }
            sections.back().cells.push_back({Render(imageOf(r->baseImage), kThumbW, kThumbH,
                                                    "thumbnail of " + std::to_string(r->id)),
                                             std::to_string(r->id) + "  k" + std::to_string(r->kind)});
        }
    }
    if (only.empty() || only == "bodies") {
        // One cell per part of each category 9 record, composed from the part's main image with
        // its extra images as layers.
        Section bodies{"Bodies in every part (1 plain, 2 swimsuit, 3 kimono)", {}, kFigureW, kFigureH};
        for (const auto& [id, r] : items) {
            if (r.category != 9)
                continue;
            for (const auto& part : r.parts) {
                std::vector<std::span<const uint8_t>> layers;
                for (int32_t extra : part.extraImages)
                    layers.push_back(imageOf(extra));
                QImage picture;
                try {
                    // A composition or rendering error for one part is reported and leaves that
                    // cell without a picture instead of stopping the run.
                    const auto movie = fnk::MovieComposer::ComposeCharacterPicture(imageOf(part.mainImage), layers);
                    picture = Render(movie, kFigureW, kFigureH, "body " + std::to_string(id));
                } catch (const std::exception& e) {
                    std::cerr << "contact-sheet: body " << id << " part " << part.key << ": " << e.what() << "\n";
                }
                bodies.cells.push_back({picture, std::to_string(id) + " part " + std::to_string(part.key)});
            }
        }
        sections.push_back(std::move(bodies));
    }
    if (only == "parts") {
        // Each part on the body part its rules would pair it with.
        const pkg::ItemRecord* body = nullptr;
        // Maps each kind to its lowest-ID item, because emplace keeps the first one met while the
        // map is walked in ID order. body likewise ends up as the lowest-ID category 9 record.
        std::map<int32_t, const pkg::ItemRecord*> firstOfKind;
        for (const auto& [id, r] : items) {
            if (r.category == 9 && !body)
                body = &r;
            else if (r.category != 9)
                firstOfKind.emplace(r.kind, &r);
        }
        Section parts{"Every part of the first item of each kind (item ID, part key)", {}, kFigureW, kFigureH};
        for (const auto& [kind, r] : firstOfKind) {
            for (const auto& part : r->parts) {
                const bool kimono = kind == 305 || kind == 310 || kind == 315 || kind == 320 || kind == 160;
                // The five listed kinds use body part 3, kind 120 uses part 2, and every other
                // kind uses part 1, following the numbering in the bodies section title.
                const int32_t bodyKey = kimono ? 3 : kind == 120 ? 2 : 1;
                std::span<const uint8_t> bodyMovie;
                // With no body, or no body part with that key, bodyMovie stays empty and the
                // item's layers are composed over it anyway.
                for (const auto& bp : body ? body->parts : std::vector<pkg::PartRecord>{})
                    if (bp.key == bodyKey)
                        bodyMovie = imageOf(bp.mainImage);
                // The item part's main image goes first, its extra images after it.
                std::vector<std::span<const uint8_t>> layers{imageOf(part.mainImage)};
                for (int32_t extra : part.extraImages)
                    layers.push_back(imageOf(extra));
                QImage picture;
                try {
                    picture = Render(fnk::MovieComposer::ComposeCharacterPicture(bodyMovie, layers), kFigureW,
                                     kFigureH, "part");
                } catch (const std::exception& e) {
                    std::cerr << "contact-sheet: item " << r->id << " part " << part.key << ": " << e.what() << "\n";
                }
                parts.cells.push_back({picture, std::to_string(r->id) + " part " + std::to_string(part.key)});
            }
        }
        sections.push_back(std::move(parts));
    }
    if (only.empty() || only == "months") {
        // The day of each month with the most items shows the most layers.
        Section months{"One Fennock per month, composed as the closet shows it", {}, kFigureW, kFigureH};
        // Character packages are read with the collection's items folder pointed at an empty
        // scratch folder. The item cache is cleared and the environment reset before scratch
        // removes that folder at the end of this block.
        ScratchFolder scratch;
        CollectionPaths paths;
        paths.itemsFolder = (scratch.Path() / "items" / "").string();
        CollectionEnvironment::SetPaths(paths);
        StdFileService fileService;
        CollectionEnvironment::SetFileService(&fileService);
        for (const auto& [month, days] : daysByMonth) {
            // Picks the day with the most items. On a tie the comparator ranks the larger path
            // lower, so the earliest file of the month wins.
            const auto best = std::max_element(days.begin(), days.end(), [](const auto& a, const auto& b) {
                return a.second < b.second || (a.second == b.second && a.first > b.first);
            });
            QImage picture;
            // The label starts as the file name without .fnk; the item count is added only when
            // the character was made and rendered.
            std::string label = best->first.stem().string();
            try {
                CFNKPackage package;
                package.Read(best->first.string());
                CFNKCharacter character;
                package.MakeCharacter(character);
                std::ostringstream movie(std::ios::binary);
                character.WritePicture(movie);
                const std::string bytes = movie.str();
                picture = Render(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                 kFigureW, kFigureH, label);
                label += " (" + std::to_string(character.GetOutfit().ItemCount()) + " items)";
            } catch (const std::exception& e) {
                std::cerr << "contact-sheet: " << best->first << ": " << e.what() << "\n";
            }
            months.cells.push_back({picture, label});
        }
        // Runs while scratch still exists, before its destructor removes the items folder.
        CFNKItemCache::Instance().Clear();
        CollectionEnvironment::Reset();
        sections.push_back(std::move(months));
    }

    // Category 9 records count as bodies; all other records count as items in the title and in the
    // JSON line.
    size_t bodies = 0;
    for (const auto& [id, r] : items)
        bodies += r.category == 9;
    const std::string title = "Vantrelle default content: " + std::to_string(items.size() - bodies) + " items, " +
                              std::to_string(bodies) + " bodies, " + std::to_string(files.size()) + " packages";
    const QImage sheet = Paint(sections, title);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!sheet.save(&buffer, "PNG")) {
        std::cerr << "contact-sheet: cannot encode the picture\n";
        return 1;
    }
    std::string error;
    if (!fnk::WriteFileAtomically(
            out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size())),
            &error)) {
        std::cerr << "contact-sheet: " << error << "\n";
        return 1;
    }
    // Missing pictures are counted after the sheet is written, so the PNG exists even when the
    // exit code is 1.
    size_t missing = 0;
    for (const auto& s : sections)
        for (const auto& c : s.cells)
            missing += c.picture.isNull();
    std::cout << "{\"out\": \"" << tool::JsonEscape(out) << "\", \"width\": " << sheet.width()
              << ", \"height\": " << sheet.height() << ", \"items\": " << items.size() - bodies
              << ", \"bodies\": " << bodies << ", \"months\": " << daysByMonth.size()
              << ", \"missingPictures\": " << missing << "}\n";
    return missing == 0 ? 0 : 1;
}

// Registers the command as "contact-sheet" with its usage text, with Run as its entry point.
const tool::ToolCommandRegistration kRegistration("contact-sheet", kUsage, Run);

} // namespace
