// Fuzzes the client identity: decoding a transmitted form, reading the
// padded client.ini layout, and encoding whatever decodes.
#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string stored;
    const int code = CFNKClientIdCodec::Decode(bytes, stored);
    Check(code >= CFNKClientIdCodec::kOk && code <= CFNKClientIdCodec::kCheckMismatch);
    if (code == CFNKClientIdCodec::kOk) {
        // Whatever decodes is a stored form, and encodes back to a text that
        // decodes to it again.
        Check(CFNKClientIdCodec::IsStoredForm(stored));
        const int offset = size > 0 ? data[0] % 255 + 1 : 1;
        std::string again;
        Check(CFNKClientIdCodec::Decode(CFNKClientIdCodec::EncodeWithOffset(stored, offset), again)
              == CFNKClientIdCodec::kOk);
        Check(again == stored);
    } else if (code != CFNKClientIdCodec::kCheckMismatch) {
        Check(stored.empty());
    }

    if (size >= CFNKClientIdCodec::kStoredLength) {
        const std::string_view prefix = bytes.substr(0, CFNKClientIdCodec::kStoredLength);
        const std::string encoded = CFNKClientIdCodec::Encode(prefix);
        Check(encoded.empty() != CFNKClientIdCodec::IsStoredForm(prefix));
    }

    const std::string id = CFNKClientIdFile::ParseContent(bytes);
    Check(id.size() <= CFNKClientIdCodec::kStoredLength);
    Check(id.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    return 0;
}
