/*
 * Splits a form body into a name-to-value map, refusing the whole text at the first bad, repeated
 * or surplus field, and reads bounded decimal numbers out of such a map.
 */
#include "FormFields.h"

#include <algorithm>

namespace service {

std::optional<std::map<std::string, std::string>> FormFields::Parse(std::string_view text, std::string& error)
{
    std::map<std::string, std::string> fields;
    // An empty body is an empty map, but a trailing "&" leaves an empty last field and fails.
    if (text.empty())
        return fields;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find('&', pos);
        std::string_view field = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        size_t eq = field.find('=');
        // A field needs a non-empty name; a value may be empty, as in "a=".
        if (eq == std::string_view::npos || eq == 0) {
            error = "a form field is not of the form name=value";
            return std::nullopt;
        }
        std::string_view name = field.substr(0, eq);
        std::string_view value = field.substr(eq + 1);
        if (name.size() > kMaxNameLength ||
            !std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; })) {
            error = "a form field has an unknown kind of name";
            return std::nullopt;
        }
        if (value.size() > kMaxValueLength || !std::all_of(value.begin(), value.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ',';
            })) {
            error = "the value of field \"" + std::string(name) + "\" is malformed";
            return std::nullopt;
        }
        if (!fields.emplace(std::string(name), std::string(value)).second) {
            error = "field \"" + std::string(name) + "\" is given twice";
            return std::nullopt;
        }
        // Checked after the insert, so the 33rd distinct field is the first one refused.
        if (fields.size() > kMaxFields) {
            error = "too many form fields";
            return std::nullopt;
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return fields;
}

std::optional<int> FormFields::Number(const std::map<std::string, std::string>& fields, const std::string& name,
                                      int maxValue)
{
    auto it = fields.find(name);
    // At most 9 digits keeps the value below 1,000,000,000 and inside int, so the sum cannot
    // overflow; leading zeros are accepted ("007" is 7).
    if (it == fields.end() || it->second.empty() || it->second.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : it->second) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > maxValue)
        return std::nullopt;
    return value;
}

} // namespace service
