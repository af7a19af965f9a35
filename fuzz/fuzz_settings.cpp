// Fuzzes the INI reader and writer of fennock.ini and the edition file
// reader. The first two bytes pick a section and a key; the rest is the file.
// A change must read back, and must leave every other section as it was.
#include "data/CFNKEdition.h"
#include "data/ProfileText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kSections[] = {"アンケート", "a", "A", "ウインドウ位置", "サウンド", "x y", "[", ""};
constexpr const char* kKeys[] = {"性別", "", "k", "K", "アイコン-X", "AppliKind", "MakerHost", "a b"};
constexpr const char* kValues[] = {"1", "-100", "", "0123456789", "v=w", "\"q", "a b c", "99999999999"};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view section = kSections[data[0] % 8];
    const std::string_view key = kKeys[data[1] % 8];
    const std::string_view value = kValues[(data[0] >> 3) % 8];
    const std::string_view other = kSections[(data[1] >> 3) % 8];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const auto before = fnk::FindProfileValue(text, section, key);
    if (before)
        Check(before->size() <= fnk::kProfileValueMax);
    const auto otherBefore = fnk::FindProfileValue(text, other, key);
    fnk::LeadingInt(text);

    const auto changed = fnk::SetProfileValue(text, section, key, value);
    if (changed) {
        Check(fnk::IsWritableProfileEntry(section, key, value));
        Check(fnk::FindProfileValue(*changed, section, key) == std::string(value));
        // Sections of another name keep what they held.
        if (std::string_view(other) != section && !(other == "a" && section == "A")
            && !(other == "A" && section == "a"))
            Check(fnk::FindProfileValue(*changed, other, key) == otherBefore);
    }

    CFNKEdition::ValueInText(text, key);
    for (int role = 0; role < 8; ++role) {
        const std::string address = CFNKEdition::AddressInText(text, static_cast<EditionRole>(role));
        Check(address.rfind("http://", 0) == 0);
    }
    return 0;
}
