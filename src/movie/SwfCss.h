#pragma once
// Style sheets of text fields in their text form: rules of selectors and
// declarations, read with every size bounded. What the declarations mean
// (fonts, colours, sizes) is decided where styles turn into text formats.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnk::swf {

constexpr size_t kMaxCssLength = 1u << 20;      ///< characters of one style sheet text
constexpr size_t kMaxCssRules = 4096;           ///< selectors one text may define
constexpr size_t kMaxCssDeclarations = 256;     ///< declarations of one rule

/// One rule: the selectors before `{` (each trimmed) and the declarations
/// inside, with hyphenated property names turned into the script's names
/// (`font-size` becomes `fontSize`) and values trimmed.
struct SwfCssRule {
    std::vector<std::string> selectors;
    std::vector<std::pair<std::string, std::string>> declarations;
};

/// Reads style sheet text; comments are skipped. Nothing when the text is
/// malformed (a rule without selector or braces, a declaration without a
/// colon, an unclosed block or comment) or beyond the bounds.
std::optional<std::vector<SwfCssRule>> ParseCss(std::string_view text);

/// `font-size` → `fontSize`.
std::string CssPropertyName(std::string_view hyphenated);

} // namespace fnk::swf
