/*
 * Checks CFNKEdition, which reads a key=value edition file: AppliKind selects the primary or the
 * partner edition, and that choice decides the period dates, the installation version and the
 * server addresses, whose hosts come from host keys. The Edition fixture rewrites the file
 * atomically through Write and asks the same CFNKEdition object again, so any cached answer would
 * fail ReadAfreshOnEveryQuestion. The last test covers the process-wide instance made by Create.
 */
#include "data/CFNKEdition.h"
#include "AtomicFile.h"
#include "LibraryErrors.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

class Edition : public ::testing::Test {
protected:
    // An ASSERT inside a helper returns only from the helper, so a failed write still lets the
    // test's checks run.
    void Write(const std::string& text) { ASSERT_TRUE(fnk::WriteFileAtomically(m_file, text)); }
    TempDir m_dir;
    std::filesystem::path m_file = m_dir.Path() / "fennock.const";
    CFNKEdition m_edition{m_file};
};

} // namespace

TEST_F(Edition, AppliKindDecidesTheEdition)
{
    struct Row {
        std::string text;
        bool primary;
        int kind;
    };
    // Primary needs the value to be exactly "01" after a trailing CR is dropped, while AppliKind
    // takes a number leniently: "01 ", " 01", "1" and "01=2" all give kind 1.
    const std::vector<Row> rows = {
        {"AppliKind=01\n", true, 1},
        {"AppliKind=01\r\n", true, 1},           // a file written on Windows
        {"AppliKind=01", true, 1},
        {"; AppliKind=01\n", true, 1},           // the key may stand anywhere in the line
        {"Other=5\nxAppliKindy=01\nAppliKind=02\n", true, 1}, // the first line with the key wins
        {"AppliKind=01=2\n", false, 1},         // the value is everything after the first "="
        {"AppliKind=1\n", false, 1},
        {"AppliKind=01 \n", false, 1},
        {"AppliKind= 01\n", false, 1},
        {"AppliKind=02\n", false, 2},
        {"AppliKind\nAppliKind=01\n", false, 0}, // the first line with the key has no "="
        {"appliKind=01\n", false, 0},            // the key is matched exactly
        {"AppliKind=" + std::string(70000, '1') + "\nAppliKind=01\n", true, 1}, // overlong line skipped
        {std::string("AppliKind=01\0", 13), false, 1},
        {"", false, 0},
    };
    for (const auto& row : rows) {
        Write(row.text);
        EXPECT_EQ(m_edition.IsPrimary(), row.primary) << row.text.substr(0, 40);
        EXPECT_EQ(m_edition.AppliKind(), row.kind) << row.text.substr(0, 40);
    }
}

// Without the file the partner edition applies, with kind 0 and the default host in the addresses.
TEST_F(Edition, MissingFileIsThePartnerEdition)
{
    EXPECT_FALSE(m_edition.IsPrimary());
    EXPECT_EQ(m_edition.AppliKind(), 0);
    EXPECT_EQ(m_edition.StartDate(), 20020401);
    EXPECT_EQ(m_edition.EndDate(), 20030331);
    EXPECT_EQ(m_edition.InstallationVersion(), "1");
    EXPECT_EQ(m_edition.DailyDownloadAddress(), "http://127.0.0.1:8402/fennock/sys/cgi-bin/download_daily_data.cgi");
}

TEST_F(Edition, ReadAfreshOnEveryQuestion)
{
    // Switching AppliKind changes the answers of the same object at once.
    Write("AppliKind=01\n");
    EXPECT_TRUE(m_edition.IsPrimary());
    EXPECT_EQ(m_edition.StartDate(), 20020201);
    EXPECT_EQ(m_edition.EndDate(), 20020331);
    EXPECT_EQ(m_edition.InstallationVersion(), "0");
    Write("AppliKind=02\n");
    EXPECT_FALSE(m_edition.IsPrimary());
    EXPECT_EQ(m_edition.StartDate(), 20020401);
}

TEST_F(Edition, MonthTest)
{
    struct Row {
        int date;
        bool primary, partner;
    };
    // Only year and month decide: a day of 00 still counts, while a day of 32 puts the date
    // outside both periods.
    const std::vector<Row> rows = {
        {20020131, false, false}, {20020200, true, false}, {20020201, true, false},
        {20020331, true, false},  {20020400, false, true}, {20020332, false, false},
        {20030331, false, true},  {20030400, false, false}, {20031200, false, false},
    };
    for (const auto& row : rows) {
        Write("AppliKind=01\n");
        EXPECT_EQ(m_edition.IsMonthInPeriod(row.date), row.primary) << row.date;
        Write("AppliKind=00\n");
        EXPECT_EQ(m_edition.IsMonthInPeriod(row.date), row.partner) << row.date;
    }
}

TEST_F(Edition, AddressesOfBothEditions)
{
    // The primary edition uses MakerHost everywhere; the partner edition uses PromoHost for the
    // press page, PartnerHost for the pages, and MakerHost with another path for the client,
    // download and calendar services.
    const std::string hosts = "MakerHost=maker.example\nPartnerHost=partner.example:8080\nPromoHost=promo.example\n";
    const std::vector<std::pair<EditionRole, std::pair<std::string, std::string>>> rows = {
        {EditionRole::PressPage, {"http://maker.example/fennock/press/", "http://promo.example/fennock/"}},
        {EditionRole::InformationPage,
         {"http://maker.example/fennock/info/", "http://partner.example:8080/cgi-bin/fennock/info/index.cgi"}},
        {EditionRole::UsePage,
         {"http://maker.example/fennock/use/", "http://partner.example:8080/fennock/kestrel/use/"}},
        {EditionRole::DivorovaruZarPage,
         {"http://maker.example/fennock/cbox/index.cgi?", "http://partner.example:8080/cgi-bin/fennock/cbox/index.cgi?"}},
        {EditionRole::NewClient,
         {"http://maker.example/fennock/syst/cgi-bin/new_client.cgi",
          "http://maker.example/fennock/sys/cgi-bin/new_client.cgi"}},
        {EditionRole::ModifyClient,
         {"http://maker.example/fennock/syst/cgi-bin/mod_client.cgi",
          "http://maker.example/fennock/sys/cgi-bin/mod_client.cgi"}},
        {EditionRole::DailyDownload,
         {"http://maker.example/fennock/syst/cgi-bin/download_daily_data.cgi",
          "http://maker.example/fennock/sys/cgi-bin/download_daily_data.cgi"}},
        {EditionRole::CompleteCalendar,
         {"http://maker.example/fennock/syst/cgi-bin/complete_calendar.cgi",
          "http://maker.example/fennock/sys/cgi-bin/complete_calendar.cgi"}},
    };
    for (const auto& [role, expected] : rows) {
        Write(hosts + "AppliKind=01\n");
        EXPECT_EQ(m_edition.Address(role), expected.first);
        Write(hosts + "AppliKind=02\n");
        EXPECT_EQ(m_edition.Address(role), expected.second);
    }
    // Each named getter must give the same address as Address with its role.
    Write(hosts + "AppliKind=01\n");
    EXPECT_EQ(m_edition.PressPage(), rows[0].second.first);
    EXPECT_EQ(m_edition.InformationPage(), rows[1].second.first);
    EXPECT_EQ(m_edition.UsePage(), rows[2].second.first);
    EXPECT_EQ(m_edition.DivorovaruZarPage(), rows[3].second.first);
    EXPECT_EQ(m_edition.NewClientAddress(), rows[4].second.first);
    EXPECT_EQ(m_edition.ModifyClientAddress(), rows[5].second.first);
    EXPECT_EQ(m_edition.DailyDownloadAddress(), rows[6].second.first);
    EXPECT_EQ(m_edition.CompleteCalendarAddress(), rows[7].second.first);
}

TEST_F(Edition, HostValues)
{
    // Spaces and a trailing CR are trimmed and a bracketed IPv6 host is accepted; an empty value,
    // a path or query, user info, an empty port, port 0 or above 65535, an inner space, or the key
    // missing for the asked role gives the default host.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"MakerHost=example.org", "example.org"},
        {"MakerHost = example.org:81 \r", "example.org:81"},
        {"MakerHost=[::1]:8402", "[::1]:8402"},
        {"MakerHost=10.0.0.2:65535", "10.0.0.2:65535"},
        {"MakerHost=", "127.0.0.1:8402"},
        {"MakerHost=evil.example/path?", "127.0.0.1:8402"},
        {"MakerHost=user@evil.example", "127.0.0.1:8402"},
        {"MakerHost=host:0", "127.0.0.1:8402"},
        {"MakerHost=host:65536", "127.0.0.1:8402"},
        {"MakerHost=host:", "127.0.0.1:8402"},
        {"MakerHost=a b", "127.0.0.1:8402"},
        {"PartnerHost=other", "127.0.0.1:8402"},
    };
    for (const auto& [text, host] : rows) {
        Write(text);
        EXPECT_EQ(m_edition.Host(CFNKEdition::kMakerHostKey), host) << text;
    }
}

TEST(EditionInstance, GetRaisesUntilCreatedAndCreateReplacesThePath)
{
    // Get must throw first, so no earlier test in the same process may leave an instance behind.
    EXPECT_THROW(CFNKEdition::Get(), null_exception);
    CFNKEdition& e = CFNKEdition::Create("/nowhere/a");
    // A second Create returns the same object and only replaces its path.
    EXPECT_EQ(&CFNKEdition::Create("/nowhere/b"), &e);
    EXPECT_EQ(CFNKEdition::Get().Path(), "/nowhere/b");
    CFNKEdition::Destroy();
    EXPECT_EQ(CFNKEdition::Find(), nullptr);
}
