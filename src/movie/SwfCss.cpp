/*
 * Turns style sheet text into rules, or into nothing at all when any part is malformed or too
 * large. Comments are first replaced by spaces. The text is then cut at each `{`…`}` pair into a
 * selector head and a declaration body. Heads are split at commas and bodies at semicolons, and
 * each declaration is split at its first colon, with the property name passed through
 * CssPropertyName. No partial list is ever returned.
 */
#include "SwfCss.h"

namespace fnk::swf {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

/// The text without its comments; false when a comment is not closed.
bool StripComments(std::string_view in, std::string& out)
{
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '/' && i + 1 < in.size() && in[i + 1] == '*') {
            size_t end = in.find("*/", i + 2);
            if (end == std::string_view::npos)
                return false;
            i = end + 1;
            out.push_back(' ');
            continue;
        }
        out.push_back(in[i]);
    }
    return true;
}

} // namespace

std::string CssPropertyName(std::string_view hyphenated)
{
    std::string out;
    bool upper = false;
    for (char c : hyphenated) {
        if (c == '-') {
            // A hyphen capitalises the next letter only once something has been written, so a
            // leading hyphen is just dropped: "-moz-x" gives "mozX", and "a--b" gives "aB".
            upper = !out.empty();
            continue;
        }
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        upper = false;
        out.push_back(c);
    }
    return out;
}

std::optional<std::vector<SwfCssRule>> ParseCss(std::string_view text)
{
    if (text.size() > kMaxCssLength)
        return std::nullopt;
    std::string src;
    if (!StripComments(text, src))
        return std::nullopt;
    std::vector<SwfCssRule> rules;
    size_t selectorCount = 0;
    size_t i = 0;
    while (true) {
        size_t open = src.find('{', i);
        if (open == std::string::npos) {
            // After the last rule only blank space may remain.
            if (!Trim(std::string_view(src).substr(i)).empty())
                return std::nullopt;  // text after the last rule
            break;
        }
        size_t close = src.find('}', open + 1);
        if (close == std::string::npos)
            return std::nullopt;
        std::string_view head = std::string_view(src).substr(i, open - i);
        std::string_view body = std::string_view(src).substr(open + 1, close - open - 1);
        i = close + 1;
        // A `}` in the head means a close brace with no open brace before it. A `{` in the body
        // means a nested block. Either one rejects the whole text.
        if (head.find('}') != std::string_view::npos || body.find('{') != std::string_view::npos)
            return std::nullopt;
        SwfCssRule rule;
        size_t s = 0;
        // Using `<=` lets a trailing comma reach an empty selector and fail: "a, {" yields "a" and
        // then "", so the result is nothing. An empty head fails the same way.
        while (s <= head.size()) {
            size_t comma = head.find(',', s);
            std::string_view sel = Trim(head.substr(s, comma == std::string_view::npos ? std::string_view::npos : comma - s));
            if (sel.empty())
                return std::nullopt;
            rule.selectors.emplace_back(sel);
            // The count runs across all rules, so kMaxCssRules bounds the selectors of the whole
            // text, not of one rule.
            if (++selectorCount > kMaxCssRules)
                return std::nullopt;
            if (comma == std::string_view::npos)
                break;
            s = comma + 1;
        }
        size_t d = 0;
        while (d < body.size()) {
            size_t semi = body.find(';', d);
            std::string_view decl = Trim(body.substr(d, semi == std::string_view::npos ? std::string_view::npos : semi - d));
            d = semi == std::string_view::npos ? body.size() : semi + 1;
            // Empty declarations, such as those from ";;" or a trailing ";", are skipped.
            if (decl.empty())
                continue;
            size_t colon = decl.find(':');
            if (colon == std::string_view::npos)
                return std::nullopt;
            std::string_view name = Trim(decl.substr(0, colon));
            if (name.empty())
                return std::nullopt;
            if (rule.declarations.size() >= kMaxCssDeclarations)
                return std::nullopt;
            // Only the first colon splits the declaration, so a value keeps any later colons. An
            // empty value, as in "color:", is kept as an empty string.
            rule.declarations.emplace_back(CssPropertyName(name), std::string(Trim(decl.substr(colon + 1))));
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

} // namespace fnk::swf
