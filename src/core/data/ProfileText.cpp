#include "data/ProfileText.h"

#include <climits>

namespace fnk {
namespace {

enum class LineKind { Other, Section, Key };

struct Line {
    size_t start = 0;   // offset of the line's first byte
    size_t end = 0;     // offset just past its content (before "\r\n" or "\n")
    size_t next = 0;    // offset of the following line
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
    size_t equals = 0;  // offset of the "=" of a key line
};

// A stray carriage return (a CRLF file cut short, or "\r\r\n") counts as a
// blank, so it never becomes part of a name or value.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows compares profile names without regard to case; ASCII folding
// suffices since the other names are Japanese and have no case.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

Line ParseLine(std::string_view text, size_t start)
{
    Line line;
    line.start = start;
    size_t nl = text.find('\n', start);
    line.next = nl == std::string_view::npos ? text.size() : nl + 1;
    line.end = nl == std::string_view::npos ? text.size() : nl;
    if (line.end > start && text[line.end - 1] == '\r')
        --line.end;
    std::string_view content = text.substr(start, line.end - start);
    if (start == 0 && content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    if (content.size() > kProfileLineMax)
        return line;
    std::string_view t = Trim(content);
    if (t.empty())
        return line;
    if (t.front() == '[') {
        size_t close = t.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(t.substr(1, close - 1));
        }
        return line;
    }
    if (t.front() == ';' || t.front() == '#')
        return line;
    size_t eq = content.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = LineKind::Key;
    line.equals = static_cast<size_t>(content.data() - text.data()) + eq;
    line.name = Trim(content.substr(0, eq));
    line.value = Trim(content.substr(eq + 1));
    return line;
}

// Where a key lives: the first section of that name, and the first key line
// of that name inside it.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    Line key;
    size_t insertAt = 0;          // where a new key line of the section goes
    bool insertNeedsBreak = false;// the line before insertAt has no line ending
};

Location Locate(std::string_view text, std::string_view section, std::string_view key)
{
    Location loc;
    bool inSection = false;
    for (size_t pos = 0; pos < text.size();) {
        Line line = ParseLine(text, pos);
        pos = line.next;
        if (line.kind == LineKind::Section) {
            if (inSection)
                break;
            if (!loc.sectionFound && SameName(line.name, section)) {
                loc.sectionFound = inSection = true;
                loc.insertAt = line.next;
                loc.insertNeedsBreak = text[line.next - 1] != '\n';
            }
            continue;
        }
        if (!inSection || line.kind != LineKind::Key)
            continue;
        if (SameName(line.name, key)) {
            loc.keyFound = true;
            loc.key = line;
            return loc;
        }
        loc.insertAt = line.next;
        loc.insertNeedsBreak = text[line.next - 1] != '\n';
    }
    return loc;
}

std::string_view LineEnding(std::string_view text)
{
    size_t nl = text.find('\n');
    if (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r')
        return "\r\n";
    return "\n";
}

bool HasBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasOuterBlank(std::string_view s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }

} // namespace

std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key)
{
    Location loc = Locate(text, section, key);
    if (!loc.keyFound)
        return std::nullopt;
    std::string_view v = loc.key.value;
    // The profile functions hand back a quoted value without its quotes.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    size_t nul = v.find('\0');
    if (nul != std::string_view::npos)
        v = v.substr(0, nul);
    if (v.size() > kProfileValueMax)
        v = v.substr(0, kProfileValueMax);
    return std::string(v);
}

bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasBreakOrNul(section) || HasBreakOrNul(key) || HasBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    if (HasOuterBlank(section) || HasOuterBlank(key) || HasOuterBlank(value))
        return false;
    // A key line starting like a section or a comment would not read back.
    if (!key.empty() && (key.front() == '[' || key.front() == ';' || key.front() == '#'))
        return false;
    return section.size() + 2 <= kProfileLineMax && key.size() + value.size() < kProfileLineMax;
}

std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                                           std::string_view value)
{
    if (!IsWritableProfileEntry(section, key, value))
        return std::nullopt;
    const std::string_view eol = LineEnding(text);
    Location loc = Locate(text, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (loc.keyFound) {
        // Keep the line's own spelling of the key and everything before "=".
        if (loc.key.equals + 1 - loc.key.start + value.size() > kProfileLineMax)
            return std::nullopt;
        out.append(text.substr(0, loc.key.equals + 1));
        out.append(value);
        out.append(text.substr(loc.key.end));
        return out;
    }
    if (loc.sectionFound) {
        out.append(text.substr(0, loc.insertAt));
        if (loc.insertNeedsBreak)
            out.append(eol);
        out.append(key).append("=").append(value).append(eol);
        out.append(text.substr(loc.insertAt));
        return out;
    }
    out.append(text);
    if (!text.empty() && text.back() != '\n')
        out.append(eol);
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    return out;
}

int LeadingInt(std::string_view text)
{
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<int>(v);
}

} // namespace fnk
