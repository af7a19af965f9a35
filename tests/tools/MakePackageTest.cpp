// vantrelle-tool make-package builds packages of every type from item
// folders that read back as what went in, and refuses manifests and
// folders that would make a package the program cannot use.

#include "ContentTestSupport.h"
#include "TempDir.h"

#include "collection/CFNKPackage.h"

#include <fstream>

using namespace content_test;
namespace pkg = fnk::package;

namespace {

// Unlike the installer test's helper, this one does not create parent folders; it only writes into
// the existing temporary directory.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

/// Item folders unpacked from one day's package by the program's reader.
class MakePackageTest : public ::testing::Test {
protected:
    // Unpacks one day's package with the program's own reader into temp/items/<id> folders, one
    // per record. The loaded contents are kept as the reference that every rebuilt package is
    // compared against.
    void SetUp() override
    {
        ASSERT_TRUE(ContentPresent());
        const fs::path day = ContentDir() / "content" / "daily" / "20020401.fnk";
        original = LoadAll({day}).front()->contents;
        // The scope makes the reader unpack into temp's items folder, which the loop below relies
        // on when it forms the folder paths.
        ItemsFolderScope scope(temp.Path());
        CFNKPackage package;
        package.Read(day.string());
        for (const auto& r : original.records)
            (r.category == 9 ? bodyFolders : clothingFolders).push_back((temp.Path() / "items" / std::to_string(r.id)).string());
        ASSERT_EQ(bodyFolders.size(), 1u);
        ASSERT_FALSE(clothingFolders.empty());
    }

    // Writes the manifest, then runs make-package with the given folders as positional arguments,
    // in order, after the options.
    ToolRun Make(const std::string& manifest, const std::vector<std::string>& folders)
    {
        WriteText(temp.Path() / "manifest.txt", manifest);
        std::vector<std::string> args{"make-package", "--manifest", (temp.Path() / "manifest.txt").string(), "--out",
                                      out.string()};
        args.insert(args.end(), folders.begin(), folders.end());
        return RunTool(args);
    }

    std::vector<std::string> All() const
    {
        // The body folder comes first, then the clothing folders, in record order, so the rebuilt
        // records can be compared with the original ones in order.
        auto all = bodyFolders;
        all.insert(all.end(), clothingFolders.begin(), clothingFolders.end());
        return all;
    }

    TempDir temp;
    // This initialiser uses temp, which is declared earlier and so is constructed before out.
    fs::path out = temp.Path() / "out.fnk";
    pkg::PackageContents original;
    std::vector<std::string> bodyFolders, clothingFolders;
};

} // namespace

TEST_F(MakePackageTest, EveryTypeReadsBackWithItsItemsAndImages)
{
    const struct {
        const char* manifest;
        bool body;
        int32_t type;
        const char* id;
    } cases[] = {
        {"# a day\ntype=0\nid=20020401\nheader=きょうもあえたね！\n", true, 0, "20020401"},
        {"type=1\nheader=Free Fennock\n", true, 1, "00000000"},
        {"type=2\r\n", false, 2, "00000000"},
        {"type=3\nid=20020401\nmessage=よろしくね\n", true, 3, "20020401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        // Types 0, 1 and 3 get the body folder and every other folder; type 2 gets only the
        // clothing folders.
        const auto run = Make(c.manifest, c.body ? All() : clothingFolders);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto made = LoadAll({out}).front()->contents;
        EXPECT_EQ(made.type, c.type);
        EXPECT_EQ(made.id, c.id);
        // The records are those unpacked, and every image they use is carried once.
        std::vector<pkg::ItemRecord> expected;
        // The expected records are the originals in their order, without the category 9 record
        // when no body folder was given.
        for (const auto& r : original.records)
            if (c.body || r.category != 9)
                expected.push_back(r);
        EXPECT_EQ(made.records, expected);
        std::set<int32_t> numbers;
        // insert(...).second is false for an image number already seen, so a duplicated image
        // fails here.
        for (const auto& image : made.images)
            EXPECT_TRUE(numbers.insert(image.number).second) << image.number;
        for (const auto& r : made.records) {
            for (const auto& part : r.parts) {
                EXPECT_TRUE(numbers.count(part.mainImage));
            }
        }
        if (c.type == 0) {
            EXPECT_EQ(made.headerVersion, "01");
            // The UTF-8 header from the manifest is expected to be stored as these CP932 bytes.
            EXPECT_EQ(made.headerText, "\x82\xAB\x82\xE5\x82\xA4\x82\xE0\x82\xA0\x82\xA6\x82\xBD\x82\xCB\x81\x49");
        }
        if (c.type == 3) {
            EXPECT_EQ(made.trailer, "\x82\xE6\x82\xEB\x82\xB5\x82\xAD\x82\xCB");
        }
        // And the program's reader takes it.
        TempDir other;
        // The reader unpacks into a separate temporary folder, so it cannot touch the items the
        // test is still building from.
        ItemsFolderScope scope(other.Path());
        CFNKPackage package;
        EXPECT_NO_THROW(package.Read(out.string()));
        EXPECT_EQ(package.GetType(), c.type);
    }
}

TEST_F(MakePackageTest, UnusablePackagesAreRefusedAndNothingIsWritten)
{
    const fs::path folder = clothingFolders.front();
    const fs::path brokenImage = temp.Path() / "broken";
    // Copies one clothing folder, then shortens its first file that is neither "item" nor
    // "thumbnail" by one byte, giving the image case below.
    fs::copy(folder, brokenImage);
    for (const auto& e : fs::directory_iterator(brokenImage))
        if (e.path().filename() != "item" && e.path().filename() != "thumbnail") {
            fs::resize_file(e.path(), fs::file_size(e.path()) - 1);
            break;
        }
    const struct {
        const char* why;
        std::string manifest;
        std::vector<std::string> folders;
        int status;
    } cases[] = {
        {"no type", "id=20020401\n", All(), 1},
        {"type out of range", "type=7\n", All(), 1},
        {"unknown key", "type=2\ncolour=red\n", clothingFolders, 1},
        {"key twice", "type=2\ntype=2\n", clothingFolders, 1},
        {"character without body", "type=0\nid=20020401\n", clothingFolders, 1},
        {"item package with body", "type=2\n", All(), 1},
        {"dated ID on item package", "type=2\nid=20020401\n", clothingFolders, 1},
        {"short ID", "type=0\nid=2002\n", All(), 1},
        {"Free ID on a character", "type=0\nid=00000000\n", All(), 1},
        {"message on a day", "type=0\nid=20020401\nmessage=hi\n", All(), 1},
        {"header too long", "type=2\nheader=" + std::string(401, 'a') + "\n", clothingFolders, 1},
        {"header CP932 cannot hold", "type=2\nheader=\xF0\x9F\x98\x80\n", clothingFolders, 1},
        {"same item twice", "type=2\n", {folder.string(), folder.string()}, 1},
        {"folder without item", "type=2\n", {temp.Path().string()}, 1},
        {"image shorter than it says", "type=2\n", {brokenImage.string()}, 1},
        {"no items", "type=2\n", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Removing out before each case makes the check below depend only on the current run.
        fs::remove(out);
        EXPECT_EQ(Make(c.manifest, c.folders).exitCode, c.status);
        EXPECT_FALSE(fs::exists(out));
    }
    // A missing --manifest is a usage error, with exit code 2, not a refusal.
    EXPECT_EQ(RunTool({"make-package", "--out", out.string()}).exitCode, 2);
}
