// The DIVOROVARU ZAR page and its pictures as the service serves them: the
// pictures drawn from the packages, kept until a package file changes; the
// page's packages, greetings, clothes and download headers.

#include "ContentLibrary.h"
#include "PackageCatalog.h"
#include "PackagePictures.h"
#include "SitePages.h"
#include "StandInService.h"
#include "TempDir.h"

#include "collection/PackageParser.h"
#include "data/CFNKClientIdCodec.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using service::ContentLibrary;
using service::PackagePictures;
using service::PictureError;
using Shelf = ContentLibrary::Shelf;

// An unopenable file gives an empty vector, since the failed stream yields an empty range.
std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// caller's next step.
void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
}

/// Distinct colours in an image: a drawn figure has many, an empty one few.
size_t Colours(const QImage& image)
{
    // Every third pixel is sampled in each direction: a 30 by 30 image is read at 10 by 10 = 100
    // points.
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

class PagesTest : public ::testing::Test {
protected:
    // The built content is copied into a temporary folder so tests can rewrite package files
    // without touching the build output; port 0 lets the system choose a free port, and pictures
    // are not drawn at start, so the first request draws each one.
    void SetUp() override
    {
        // The default content, drawn by the build (a test dependency).
        const fs::path built = fs::path(VANTRELLE_BINARY_DIR) / "share" / "vantrelle" / "content";
        // An ASSERT in SetUp ends the test here, before the service is started on missing content.
        ASSERT_TRUE(fs::is_directory(built / "free")) << "the default content is missing: " << built;
        const fs::path content = m_dir.Path() / "content";
        for (const char* shelf : {"free", "items"}) {
            fs::create_directories(content / shelf);
            fs::copy(built / shelf, content / shelf, fs::copy_options::recursive);
        }
        m_content = content;
        service::ServiceConfig config;
        config.port = 0;
        config.today = 20261213;
        config.contentDir = content.string();
        config.drawPicturesAtStart = false;
        m_service = std::make_unique<service::StandInService>(config);
        std::string error;
        ASSERT_TRUE(m_service->Start(error)) << error;
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_service->Port());
        // The read timeout is set to 60 seconds.
        m_client->set_read_timeout(60, 0);
    }

    /// The page address of a freshly registered client of the edition.
    std::string PageAddress(bool primary)
    {
        // The primary and partner editions differ in where their programs and pages live, and in
        // the app_id sent at registration.
        const std::string programs = primary ? "/fennock/syst/cgi-bin/" : "/fennock/sys/cgi-bin/";
        auto reg = m_client->Post(programs + "new_client.cgi",
                                  std::string("sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=") + (primary ? "1" : "2"),
                                  "application/x-www-form-urlencoded");
        EXPECT_TRUE(reg && reg->status == 200);
        // The registration reply holds the client ID as 18 characters after a 3-character prefix.
        const std::string id = reg->body.substr(3, 18);
        auto done = m_client->Post(programs + "complete_calendar.cgi", "client_id=" + id,
                                   "application/x-www-form-urlencoded");
        EXPECT_TRUE(done && done->status == 200);
        // The code runs from offset 3 up to the first newline after it.
        const std::string code = done->body.substr(3, done->body.find('\n', 3) - 3);
        return std::string(primary ? "/fennock/cbox/index.cgi" : "/cgi-bin/fennock/cbox/index.cgi") +
               "?client_id=" + id + "&otc=" + code;
    }

    // On a failed request or any status other than 200 an empty QImage is returned, after the
    // status has been checked against the expected one, so missing pictures can be asked for with
    // 404.
    QImage GetPicture(const std::string& path, int expectedStatus = 200)
    {
        auto res = m_client->Get(path);
        EXPECT_TRUE(res);
        if (!res)
            return {};
        EXPECT_EQ(res->status, expectedStatus) << path;
        if (res->status != 200)
            return {};
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        QImage image;
        EXPECT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(res->body.data()), static_cast<int>(res->body.size()),
                                       "PNG"));
        return image;
    }

    TempDir m_dir;
    fs::path m_content;
    std::unique_ptr<service::StandInService> m_service;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(PagesTest, PicturesAreDrawnFromThePackagesAndKeptUntilAFileChanges)
{
    auto& catalog = m_service->Catalog();
    const auto free = catalog.Entries(Shelf::Free);
    const auto items = catalog.Entries(Shelf::Items);
    ASSERT_GE(free.size(), 2u);
    ASSERT_FALSE(items.empty());
    ASSERT_FALSE(items[0]->clothes.empty());

    // Picture names are the package names without their 4-character extension: "free-broken.fnk"
    // becomes "free-broken".
    const std::string first = free[0]->name.substr(0, free[0]->name.size() - 4);
    const QImage figure = GetPicture("/fennock/cbox/pictures/free/" + first + ".png");
    // Served pictures are twice the size constants in each dimension.
    EXPECT_EQ(figure.size(), PackagePictures::kFigureSize * 2);
    EXPECT_GT(Colours(figure), 20u) << "a figure is drawn, not an empty canvas";
    const std::string set = items[0]->name.substr(0, items[0]->name.size() - 4);
    const QImage thumb =
        GetPicture("/fennock/cbox/pictures/items/" + set + "/" + std::to_string(items[0]->clothes[0].id) + ".png");
    EXPECT_EQ(thumb.size(), PackagePictures::kThumbnailSize * 2);

    // Kept: the same bytes come back without drawing again.
    const auto kept = catalog.FigurePng(free[0]->name);
    ASSERT_TRUE(kept);
    EXPECT_EQ(catalog.FigurePng(free[0]->name).get(), kept.get());

    // A changed package file is read and drawn again: it now holds the
    // second Free Fennock, so it looks like that one.
    const auto second = catalog.FigurePng(free[1]->name);
    ASSERT_TRUE(second);
    ASSERT_TRUE(*second != *kept) << "two Free Fennocks look different";
    // The first package's file is rewritten with the second's bytes and its modification time
    // moved 5 seconds ahead, so its time differs from the one seen when the kept picture was
    // drawn.
    const fs::path file = m_content / "free" / free[0]->name;
    WriteAll(file, ReadAll(m_content / "free" / free[1]->name));
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    const auto redrawn = catalog.FigurePng(free[0]->name);
    ASSERT_TRUE(redrawn);
    EXPECT_TRUE(*redrawn == *second) << "the changed file is drawn again";

    // A file that is not a package stays listed, without a picture.
    std::ofstream(m_content / "free" / "free-broken.fnk") << "not a package";
    struct Missing {
        const char* name;
        std::string path;
    };
    const std::vector<Missing> missing = {
        {"a package not on the shelf", "/fennock/cbox/pictures/free/nobody.png"},
        {"a package that does not read", "/fennock/cbox/pictures/free/free-broken.png"},
        {"an item the set does not hold", "/fennock/cbox/pictures/items/" + set + "/1.png"},
        {"an item ID out of range", "/fennock/cbox/pictures/items/" + set + "/99999999999.png"},
        {"a name with a path in it", "/fennock/cbox/pictures/free/..%2Fitems.png"},
    };
    for (const auto& k : missing) {
        SCOPED_TRACE(k.name);
        GetPicture(k.path, 404);
    }
    const auto listed = catalog.Entries(Shelf::Free);
    const auto broken = std::find_if(listed.begin(), listed.end(), [](auto& e) { return e->name == "free-broken.fnk"; });
    ASSERT_NE(broken, listed.end());
    EXPECT_FALSE((*broken)->readable);
}

TEST_F(PagesTest, TheDivorovaruZarPageOffersEveryPackageWithItsGreetingAndClothes)
{
    const auto free = m_service->Catalog().Entries(Shelf::Free);
    const auto items = m_service->Catalog().Entries(Shelf::Items);
    for (bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "primary edition" : "partner edition");
        auto page = m_client->Get(PageAddress(primary));
        ASSERT_TRUE(page);
        ASSERT_EQ(page->status, 200);
        // The page embeds the client's code, so it must not be stored by a cache.
        EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store") << "the page carries the client's code";
        const std::string& html = page->body;
        EXPECT_NE(html.find("<html lang=\"ja\">"), std::string::npos);
        EXPECT_NE(html.find(primary ? "/fennock/use/" : "/fennock/kestrel/use/"), std::string::npos);
        for (const auto& entry : free) {
            EXPECT_NE(html.find("/pictures/free/" + entry->name.substr(0, entry->name.size() - 4) + ".png"),
                      std::string::npos)
                << entry->name;
            if (!entry->greeting.empty()) {
                EXPECT_NE(html.find(service::SitePages::Escape(entry->greeting)), std::string::npos) << entry->name;
            }
        }
        for (const auto& entry : items) {
            for (const auto& item : entry->clothes) {
                // Each piece of clothing appears as a 96 by 122 thumbnail whose alt text begins
                // with its category's name.
                EXPECT_NE(html.find("/" + std::to_string(item.id) + ".png\" width=\"96\" height=\"122\" alt=\"" +
                                    service::PackageCatalog::CategoryName(item.category)),
                          std::string::npos)
                    << entry->name << " " << item.id;
            }
        }

        // Every download button: the package as an attachment of its type.
        size_t at = 0;
        size_t buttons = 0;
        while ((at = html.find("class=\"download\" href=\"", at)) != std::string::npos) {
            // 23 is the length of the marker searched for, class="download" href=", so at now
            // points to the link's first character.
            at += 23;
            std::string href = html.substr(at, html.find('"', at) - at);
            // Links in the HTML are escaped; each &amp; is turned back into & before the link is
            // requested.
            for (size_t amp; (amp = href.find("&amp;")) != std::string::npos;)
                href.replace(amp, 5, "&");
            auto file = m_client->Get(href);
            ASSERT_TRUE(file);
            ASSERT_EQ(file->status, 200) << href;
            // The file name is the path segment between the last '/' and the '?':
            // "/files/free/a.fnk?x=1" gives "a.fnk".
            const std::string name = href.substr(href.rfind('/') + 1, href.find('?') - href.rfind('/') - 1);
            EXPECT_EQ(file->get_header_value("Content-Type"), "application/x-vantrelle-package");
            EXPECT_EQ(file->get_header_value("Content-Disposition"), "attachment; filename=\"" + name + "\"");
            const std::vector<uint8_t> bytes(file->body.begin(), file->body.end());
            // The downloaded bytes must be classified as the package type of the shelf named in
            // the link.
            EXPECT_EQ(fnk::package::PackageParser::Classify(bytes),
                      href.find("/files/free/") != std::string::npos ? fnk::package::kTypeFree
                                                                     : fnk::package::kTypeItems)
                << name;
            ++buttons;
        }
        // Exactly one download button is expected per package on either shelf.
        EXPECT_EQ(buttons, free.size() + items.size());
    }
}

TEST(PackagePictures, PackagesThatCannotBeDrawnAreRefusedWithAReason)
{
    const auto character = ContentLibrary::MakeFreePackage(1);
    const auto itemSet = ContentLibrary::MakeItemPackage(1);
    const auto itemId = fnk::package::PackageParser::Parse(itemSet).records.at(0).id;
    // Keeping only the first half of a free package's bytes gives a package that does not parse.
    std::vector<uint8_t> truncated(character.begin(), character.begin() + static_cast<long>(character.size() / 2));
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* reason;
    };
    // Each case must throw PictureError whose text contains the reason; a draw that returns adds a
    // failure.
    const std::vector<Case> cases = {
        {"a truncated package", [&] { PackagePictures::Figure(truncated, {186, 330}); }, "does not read"},
        {"a package without a body", [&] { PackagePictures::Figure(itemSet, {186, 330}); }, "no body"},
        {"an item the package lacks", [&] { PackagePictures::Thumbnail(itemSet, itemId + 1, {96, 122}); }, "no item"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            k.draw();
            ADD_FAILURE() << "drawn";
        } catch (const PictureError& e) {
            EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
        }
    }
    // The same whole packages that the failing cases used are drawn without error, so each refusal
    // comes from its damage alone.
    EXPECT_FALSE(PackagePictures::Figure(character, {186, 330}).isNull());
    EXPECT_FALSE(PackagePictures::Thumbnail(itemSet, itemId, {96, 122}).isNull());
}

} // namespace
