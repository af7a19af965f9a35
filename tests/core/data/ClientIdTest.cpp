/*
 * Tests the client id: CFNKClientIdCodec turns a ten-hex-digit stored id into an
 * eighteen-character transmitted form carrying an offset r and back, and CFNKClientIdFile keeps
 * the stored id in a file after a four-digit padding count and that much padding. The codec tests
 * compare with hand-worked rows, refused inputs and decode error codes. The file tests cover
 * parsing raw content, the Store, Load and Clear cycle, damaged files left as they are, and
 * repeatable MakeContent.
 */
#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// Reads in binary mode so CR and NUL bytes reach the comparisons unchanged.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ClientIdCodec, EncodesBitExactly)
{
    struct Row {
        std::string stored;
        int offset;
        std::string transmitted;
    };
    // Worked by hand: check digit, then each pair plus r as three reversed
    // digits, then r.
    const std::vector<Row> rows = {
        {"0123456789", 0x10, "411033055077099010"},
        {"FFABCDEF00", 0xFF, "0EF1AA1CC1EE1FF0FF"},
        {"ffabcdef00", 0xFF, "0EF1AA1CC1EE1FF0FF"},
        {"0000000000", 5, "050050050050050005"},
        {"9999999999", 1, "9A90A90A90A90A9001"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CFNKClientIdCodec::EncodeWithOffset(row.stored, row.offset), row.transmitted);
        std::string stored;
        EXPECT_EQ(CFNKClientIdCodec::Decode(row.transmitted, stored), CFNKClientIdCodec::kOk);
        // Lower-case hex is accepted and decodes to upper case.
        EXPECT_EQ(stored, row.stored == "ffabcdef00" ? "FFABCDEF00" : row.stored);
    }
}

TEST(ClientIdCodec, EncodeRefusesWhatIsNotAStoredForm)
{
    // A stored form must be exactly ten hex digits; wrong length, a space or an embedded NUL gives
    // an empty result.
    const std::vector<std::string> bads = {"", "012345678", "01234567890", "012345678G", "01234 6789",
                                           std::string("01234\0" "6789", 10)};
    for (const std::string& bad : bads)
        EXPECT_EQ(CFNKClientIdCodec::Encode(bad), "") << bad;
    // r must lie in 1 to 255; 0 and 256 are refused.
    EXPECT_EQ(CFNKClientIdCodec::EncodeWithOffset("0123456789", 0), "");
    EXPECT_EQ(CFNKClientIdCodec::EncodeWithOffset("0123456789", 256), "");
}

TEST(ClientIdCodec, FreshOffsetEveryTime)
{
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        const std::string t = CFNKClientIdCodec::Encode("A1B2C3D4E5");
        ASSERT_EQ(t.size(), 18u);
        // The last two characters are r in hex.
        const int r = std::stoi(t.substr(16), nullptr, 16);
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 255);
        std::string stored;
        EXPECT_EQ(CFNKClientIdCodec::Decode(t, stored), CFNKClientIdCodec::kOk);
        EXPECT_EQ(stored, "A1B2C3D4E5");
        seen.insert(t);
    }
    // Over forty encodes at least two offsets must differ, which would fail if Encode used a fixed
    // r.
    EXPECT_GT(seen.size(), 1u);
}

TEST(ClientIdCodec, DecodeRejectsMalformedForms)
{
    struct Row {
        std::string transmitted;
        int code;
        std::string stored;
    };
    // Length is checked before hex and hex before the groups; stored is always overwritten, and
    // only a bad check digit over well-formed groups still yields the decoded id.
    const std::vector<Row> rows = {
        {"", CFNKClientIdCodec::kWrongLength, ""},
        {"41103305507709901", CFNKClientIdCodec::kWrongLength, ""},
        {"4110330550770990100", CFNKClientIdCodec::kWrongLength, ""},
        {"41103305507709901G", CFNKClientIdCodec::kNotHex, ""},
        {"4110330550770990 0", CFNKClientIdCodec::kNotHex, ""},
        {std::string("41103305507709901\0", 18), CFNKClientIdCodec::kNotHex, ""},
        {"511033055077099010", CFNKClientIdCodec::kCheckMismatch, "0123456789"},
        {"311033055077099010", CFNKClientIdCodec::kCheckMismatch, "0123456789"},
        // a letter never stands where the check digit goes
        {"A50050050050050005", CFNKClientIdCodec::kCheckMismatch, "0000000000"},
        // groups that do not hold one byte plus r
        {"0FFF05005005005005", CFNKClientIdCodec::kCheckMismatch, ""},
        {"000005005005005005", CFNKClientIdCodec::kCheckMismatch, ""},
        {"0ef1aa1cc1ee1ff0ff", CFNKClientIdCodec::kOk, "FFABCDEF00"},
    };
    for (const auto& row : rows) {
        std::string stored = "stale";
        EXPECT_EQ(CFNKClientIdCodec::Decode(row.transmitted, stored), row.code) << row.transmitted;
        EXPECT_EQ(stored, row.stored) << row.transmitted;
    }
}

// Layout: four decimal digits n, n padding characters, then at most ten id characters, stopped by
// CR, LF or NUL; padding that runs past the end gives an empty id.
TEST(ClientIdFile, ParsesThePaddedLayout)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"0003123ABCDEF0123", "ABCDEF0123"},
        {"0000ABCDEF0123", "ABCDEF0123"},
        {"0000ABCDEF0123XYZ", "ABCDEF0123"},      // at most 10 characters
        {"0002xxAB12\r\n", "AB12"},               // a line ending stops the id
        {std::string("0000AB\0CD", 9), "AB"},
        {"0010123", ""},                          // padding past the end
        {"0004123", ""},
        {"9999", ""},
        {"0511" + std::string(511, '7') + "1234567890", "1234567890"},
        {"-001X1234567890", ""},                  // not four digits
        {"12\nA1234567890", ""},
        {"abcdABCDEF0123", ""},
        {"000", ""},
        {"", ""},
    };
    for (const auto& [bytes, id] : rows)
        EXPECT_EQ(CFNKClientIdFile::ParseContent(bytes), id) << bytes.substr(0, 30);
}

class ClientFile : public ::testing::Test {
protected:
    TempDir m_dir;
    std::filesystem::path m_path = m_dir.Path() / "client.ini";
    CFNKClientIdFile m_file{m_path};
};

TEST_F(ClientFile, StoreLoadClear)
{
    std::string id = "stale";
    EXPECT_FALSE(m_file.Load(id));
    EXPECT_EQ(id, "");
    EXPECT_FALSE(m_file.HasId());

    // Store chooses the padding afresh each round, so twenty rounds check the layout for several
    // lengths.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(m_file.Store("0A1B2C3D4E"));
        const std::string bytes = ReadAll(m_path);
        const int n = std::stoi(bytes.substr(0, 4));
        EXPECT_GE(n, 0);
        EXPECT_LE(n, CFNKClientIdFile::kMaxPadding);
        ASSERT_EQ(bytes.size(), 4u + n + 10u);
        EXPECT_EQ(bytes.substr(4, n).find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(bytes.substr(4 + n), "0A1B2C3D4E");
        EXPECT_TRUE(m_file.Load(id));
        EXPECT_EQ(id, "0A1B2C3D4E");
    }
    EXPECT_TRUE(m_file.HasId());
    // Clear keeps the file but leaves it empty, after which there is no id.
    EXPECT_TRUE(m_file.Clear());
    EXPECT_TRUE(std::filesystem::exists(m_path));
    EXPECT_EQ(std::filesystem::file_size(m_path), 0u);
    EXPECT_FALSE(m_file.Load(id));
    EXPECT_FALSE(m_file.HasId());
    // An id containing a line break is refused.
    EXPECT_FALSE(m_file.Store("AB\nCD"));
}

TEST_F(ClientFile, DamagedFilesHoldNoIdentityAndStayUntouched)
{
    // For each damaged content HasId is false and Load must not rewrite the file.
    const std::vector<std::string> bads = {std::string("0600") + "12", std::string("\0\0\0\0", 4),
                                           std::string("zz"), std::string(200000, '9')};
    for (const std::string& bad : bads) {
        ASSERT_TRUE(fnk::WriteFileAtomically(m_path, bad));
        std::string id;
        m_file.Load(id);
        EXPECT_FALSE(m_file.HasId());
        EXPECT_EQ(ReadAll(m_path), bad);
    }
    // A padding length that runs past the end of a long file.
    ASSERT_TRUE(fnk::WriteFileAtomically(m_path, "9999" + std::string(9000, '1')));
    std::string id = "x";
    // Here Load still reports success but yields an empty id.
    EXPECT_TRUE(m_file.Load(id));
    EXPECT_EQ(id, "");
}

TEST_F(ClientFile, MadeContentIsRepeatablePerSeed)
{
    // The same id, padding and seed give the same content; the padding count is written as four
    // digits and 9000 is capped at 511.
    EXPECT_EQ(CFNKClientIdFile::MakeContent("AB", 3, 7), CFNKClientIdFile::MakeContent("AB", 3, 7));
    EXPECT_EQ(CFNKClientIdFile::MakeContent("AB", 0, 7), "0000AB");
    EXPECT_EQ(CFNKClientIdFile::MakeContent("AB", 9000, 7).substr(0, 4), "0511");
    EXPECT_EQ(CFNKClientIdFile::ParseContent(CFNKClientIdFile::MakeContent("0123456789", 511, 1)), "0123456789");
}
