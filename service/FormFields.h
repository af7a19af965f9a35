#pragma once
// Strict reading of the program's form bodies and page queries: fields
// "name=value" joined by "&", names of lower-case letters and "_", values of
// letters, digits and ",". The program sends nothing else and needs no
// percent-encoding, so anything else is refused rather than guessed at.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service {

class FormFields {
public:
    static constexpr size_t kMaxFields = 32;
    static constexpr size_t kMaxNameLength = 32;
    static constexpr size_t kMaxValueLength = 512;

    /// The fields of text, or nothing (with the reason in error) when a field
    /// is malformed, repeated or too long.
    static std::optional<std::map<std::string, std::string>> Parse(std::string_view text, std::string& error);
    /// A decimal integer field in 0..maxValue; nothing when missing or not such a number.
    static std::optional<int> Number(const std::map<std::string, std::string>& fields, const std::string& name,
                                     int maxValue);
};

} // namespace service
