#pragma once
// Shared helpers of the collection tests: tiny hand-built SWF movies, a
// fake image service that records its calls, item records with images and
// a temporary data root wired into the library.

#include "ByteWriter.h"
#include "TempDir.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKImageService.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKOutfit.h"
#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"
#include "collection/MovieComposer.h"
#include "collection/PackageWriter.h"
#include "collection/StdFileService.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A tag record with a short header (or a long one when asked or needed).
inline void AppendTag(fnk::ByteWriter& w, uint16_t code, const std::vector<uint8_t>& body, bool longForm = false)
{
    if (!longForm && body.size() < 0x3F) {
        w.U16LE(static_cast<uint16_t>((code << 6) | body.size()));
    } else {
        w.U16LE(static_cast<uint16_t>((code << 6) | 0x3F));
        w.U32LE(static_cast<uint32_t>(body.size()));
    }
    w.Bytes(body);
}

struct TinyTag {
    uint16_t code;
    std::vector<uint8_t> body;
};

/// An uncompressed SWF movie: header with the frame rectangle (twips),
/// then the tags as given (the caller adds ShowFrame and End).
inline std::vector<uint8_t> TinyMovie(const fnk::SwfRect& frame, uint16_t frameCount,
                                      const std::vector<TinyTag>& tags, uint8_t version = 6)
{
    std::vector<uint8_t> out{'F', 'W', 'S', version, 0, 0, 0, 0};
    fnk::MovieComposer::WriteRect(out, frame);
    fnk::ByteWriter w;
    w.U16LE(12 << 8);
    w.U16LE(frameCount);
    for (const auto& tag : tags)
        AppendTag(w, tag.code, tag.body);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
    const auto length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

/// A one-frame movie whose only content tag carries a marker byte, so the
/// merged movie shows where each source went.
inline std::vector<uint8_t> MarkerMovie(uint8_t marker, const fnk::SwfRect& frame = {0, 2000, 0, 3000})
{
    return TinyMovie(frame, 1,
                     {{9, {1, 2, 3}}, {26, {marker, marker}}, {1, {}}, {0, {}}});
}

/// The image service of the tests: records calls and writes recognisable
/// bytes; the day pictures carry the merged movie so tests can inspect it.
class FakeImageService : public CFNKImageService {
public:
    void ConvertThumbnail(std::istream& movie, std::ostream& out) override
    {
        std::string bytes{std::istreambuf_iterator<char>(movie), std::istreambuf_iterator<char>()};
        calls.push_back("thumbnail:" + std::to_string(bytes.size()));
        out << "BMthumb" << bytes.size();
    }
    void RenderDayPicture(CFNKOutfit& outfit, std::ostream& out) override
    {
        calls.push_back("dayA:" + std::to_string(outfit.ItemCount()));
        out << "A" << outfit.ItemCount();
    }
    void RenderDayAnimation(CFNKOutfit& outfit, std::ostream& out) override
    {
        calls.push_back("dayB:" + std::to_string(outfit.ItemCount()));
        out << "BB" << outfit.ItemCount();
    }
    std::vector<std::string> calls;
};

/// An item record whose images are numbered id * 100 (base) and
/// id * 100 + key + 1 (each part's main image).
inline fnk::package::ItemRecord MakeRecord(int32_t id, int32_t category, int32_t kind, int32_t slot,
                                           std::initializer_list<int32_t> partKeys = {1}, int32_t order = 0)
{
    fnk::package::ItemRecord r;
    r.id = id;
    r.category = category;
    r.order = order ? order : id;
    r.kind = kind;
    r.slot = slot;
    r.extra = 7;
    r.baseImage = id * 100;
    for (int32_t key : partKeys)
        r.parts.push_back({key, id * 100 + key + 1, {}});
    return r;
}

/// Image movies for every image number of the records, kept alive here.
class ImageBank {
public:
    void AddFor(const fnk::package::ItemRecord& r, std::vector<fnk::package::ImageEntry>& images)
    {
        auto add = [&](int32_t number) {
            m_movies.push_back(MarkerMovie(static_cast<uint8_t>(number & 0xFF)));
            images.push_back({5, number, m_movies.back()});
        };
        add(r.baseImage);
        for (const auto& part : r.parts) {
            add(part.mainImage);
            for (int32_t extra : part.extraImages)
                add(extra);
        }
    }

private:
    std::deque<std::vector<uint8_t>> m_movies;
};

/// A temporary data root wired into the library with the standard file
/// service and the fake image service; everything is torn down after.
class DataRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths = CollectionPaths::FromDataRoot(root.Path());
        std::filesystem::create_directories(paths.itemsFolder);
        std::filesystem::create_directories(paths.diaryFolder);
        CollectionEnvironment::SetPaths(paths);
        CollectionEnvironment::SetFileService(&files);
        CollectionEnvironment::SetImageService(&images);
    }
    void TearDown() override
    {
        try {
            CFNKCollection::Shutdown();
        } catch (...) {
        }
        CFNKItemCache::Instance().Clear();
        CollectionEnvironment::Reset();
    }

    /// Installs items through a package of type 2, as the program does.
    void Install(const std::vector<fnk::package::ItemRecord>& records)
    {
        fnk::package::PackagePlan plan;
        plan.storedType = fnk::package::kTypeItems;
        plan.records = records;
        for (const auto& r : records)
            bank.AddFor(r, plan.images);
        CFNKPackage package;
        package.ReadBytes(fnk::package::PackageWriter::Write(plan));
    }

    TempDir root;
    CollectionPaths paths;
    StdFileService files;
    FakeImageService images;
    ImageBank bank;
};

} // namespace testsupport
