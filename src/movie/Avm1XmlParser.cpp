/*
 * Turns XML text into a flat list of nodes plus its declarations and a status, and supplies the
 * entity decoding and escaping shared with serialization. Avm1ParseXml scans left to right,
 * keeping a stack of open element indices. Each node's parent is the top of that stack when it is
 * added, so a parent always comes before its children in the list. Text and attribute values are
 * entity-decoded, while CDATA is kept raw. An error stops the scan and returns the nodes made so
 * far with a status code.
 */
#include "Avm1XmlParser.h"

namespace fnk::swf {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsAt(std::string_view s, size_t pos, std::string_view what)
{
    // Callers pass pos no greater than the size, so the subtraction cannot wrap.
    return s.size() - pos >= what.size() && s.compare(pos, what.size(), what) == 0;
}

// Encodes a code point as 1 to 4 UTF-8 bytes, chosen by range. For example, 0xE9 gives 0xC0|3 =
// 0xC3 and then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// The character of a numeric reference body ("#65", "#x41"), or 0 when it is not one.
uint32_t NumericReference(std::string_view body)
{
    // Since 0 signals failure, "&#0;" is never decoded and stays literal.
    if (body.size() < 2 || body[0] != '#')
        return 0;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    size_t i = hex ? 2 : 1;
    // At most 8 digits are read. A lone "#x" has no digits and is rejected.
    if (i >= body.size() || body.size() - i > 8)
        return 0;
    uint32_t cp = 0;
    for (; i < body.size(); ++i) {
        const char c = body[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else
            return 0;
        cp = cp * (hex ? 16 : 10) + d;
        // The check runs after each digit, so the value stays small enough that the next multiply
        // cannot overflow 32 bits.
        if (cp > 0x10FFFF)
            return 0;
    }
    // Code points in the surrogate range are not characters on their own and are rejected.
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    return cp;
}

/// Reads a quoted attribute value starting at the quote; false when it is not closed.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out)
{
    // The value ends at the next quote of the same kind, so the other kind of quote may appear
    // inside it.
    const char q = s[pos];
    const size_t end = s.find(q, pos + 1);
    if (end == std::string_view::npos)
        return false;
    out = Avm1XmlDecodeEntities(s.substr(pos + 1, end - pos - 1));
    pos = end + 1;
    return true;
}

} // namespace

std::string Avm1XmlDecodeEntities(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const size_t semi = s.find(';', i + 1);
        // An '&' with no ';' within the next 12 characters stays literal, and scanning resumes at
        // the next character. For example, "&&amp;" decodes to "&&".
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view body = s.substr(i + 1, semi - i - 1);
        char named = 0;
        if (body == "lt")
            named = '<';
        else if (body == "gt")
            named = '>';
        else if (body == "amp")
            named = '&';
        else if (body == "quot")
            named = '"';
        else if (body == "apos")
            named = '\'';
        if (named) {
            out += named;
            i = semi;
        } else if (uint32_t cp = NumericReference(body)) {
            AppendUtf8(out, cp);
            i = semi;
        } else {
            // Unknown names such as "&foo;" are kept as written, since only the '&' is emitted
            // here and the rest is copied by the loop.
            out += '&';
        }
    }
    return out;
}

// Escapes all five special characters, so the output is safe inside both text and quoted attribute
// values.
std::string Avm1XmlEscape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

Avm1XmlParseResult Avm1ParseXml(std::string_view s, bool ignoreWhite)
{
    Avm1XmlParseResult r;
    r.nodes.emplace_back();  // the document
    // The stack starts with the document entry. An end tag that would pop it is reported as
    // standing alone.
    std::vector<size_t> open{0};
    // The partial node list is returned along with the failing status.
    auto fail = [&](int status) {
        r.status = status;
        return r;
    };
    auto addNode = [&](Avm1XmlParsedNode n) -> bool {
        // The limit counts the document entry too.
        if (r.nodes.size() >= kXmlMaxNodes)
            return false;
        n.parent = open.back();
        r.nodes.push_back(std::move(n));
        return true;
    };
    auto addText = [&](std::string value, bool raw) -> bool {
        // With ignoreWhite, runs made only of space, tab, CR or LF are dropped. CDATA is raw and
        // always kept, even when empty.
        if (!raw && ignoreWhite) {
            bool allWhite = true;
            for (char c : value)
                allWhite = allWhite && IsXmlSpace(c);
            if (allWhite)
                return true;
        }
        Avm1XmlParsedNode n;
        n.type = Avm1XmlParsedNode::Text;
        n.value = std::move(value);
        return addNode(std::move(n));
    };

    size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] != '<') {
            size_t end = s.find('<', pos);
            if (end == std::string_view::npos)
                end = s.size();
            if (!addText(Avm1XmlDecodeEntities(s.substr(pos, end - pos)), false))
                return fail(kXmlStatusOutOfMemory);
            pos = end;
            continue;
        }
        // Comments produce no node.
        if (StartsAt(s, pos, "<!--")) {
            const size_t end = s.find("-->", pos + 4);
            if (end == std::string_view::npos)
                return fail(kXmlStatusCommentOpen);
            pos = end + 3;
        } else if (StartsAt(s, pos, "<![CDATA[")) {
            const size_t end = s.find("]]>", pos + 9);
            if (end == std::string_view::npos)
                return fail(kXmlStatusCdataOpen);
            if (!addText(std::string(s.substr(pos + 9, end - pos - 9)), true))
                return fail(kXmlStatusOutOfMemory);
            pos = end + 3;
        } else if (StartsAt(s, pos, "<?")) {
            const size_t end = s.find("?>", pos + 2);
            if (end == std::string_view::npos)
                return fail(kXmlStatusDeclarationOpen);
            // Only a declaration starting "<?xml" is recorded, delimiters included, and a later
            // one replaces an earlier one. Other processing instructions are dropped.
            if (StartsAt(s, pos, "<?xml")) {
                r.xmlDecl = std::string(s.substr(pos, end + 2 - pos));
                r.hasXmlDecl = true;
            }
            pos = end + 2;
        } else if (StartsAt(s, pos, "<!")) {
            // DOCTYPE and other declarations, with an internal subset in brackets.
            size_t i = pos + 2;
            // Bracket depth is tracked so that a '>' inside an internal subset does not end the
            // declaration.
            int brackets = 0;
            for (; i < s.size(); ++i) {
                if (s[i] == '[')
                    ++brackets;
                else if (s[i] == ']' && brackets > 0)
                    --brackets;
                else if (s[i] == '>' && brackets == 0)
                    break;
            }
            if (i >= s.size())
                return fail(kXmlStatusDoctypeOpen);
            r.docTypeDecl = std::string(s.substr(pos, i + 1 - pos));
            r.hasDocTypeDecl = true;
            pos = i + 1;
        } else if (StartsAt(s, pos, "</")) {
            const size_t end = s.find('>', pos + 2);
            if (end == std::string_view::npos)
                return fail(kXmlStatusMalformedElement);
            // Trailing whitespace is trimmed from the end tag's name. The name must then equal the
            // innermost open element's name exactly.
            std::string_view name = s.substr(pos + 2, end - pos - 2);
            while (!name.empty() && IsXmlSpace(name.back()))
                name.remove_suffix(1);
            if (open.size() == 1)
                return fail(kXmlStatusEndTagAlone);
            if (r.nodes[open.back()].name != name)
                return fail(kXmlStatusStartTagOpen);
            open.pop_back();
            pos = end + 1;
        } else {
            size_t i = pos + 1;
            // The tag name runs up to whitespace, '/' or '>', so "<a/>" gives "a".
            while (i < s.size() && !IsXmlSpace(s[i]) && s[i] != '/' && s[i] != '>')
                ++i;
            Avm1XmlParsedNode n;
            n.name = std::string(s.substr(pos + 1, i - pos - 1));
            if (n.name.empty())
                return fail(kXmlStatusMalformedElement);
            bool selfClosing = false;
            while (true) {
                while (i < s.size() && IsXmlSpace(s[i]))
                    ++i;
                if (i >= s.size())
                    return fail(kXmlStatusMalformedElement);
                if (s[i] == '>') {
                    ++i;
                    break;
                }
                if (s[i] == '/') {
                    if (i + 1 >= s.size() || s[i + 1] != '>')
                        return fail(kXmlStatusMalformedElement);
                    selfClosing = true;
                    i += 2;
                    break;
                }
                const size_t nameStart = i;
                while (i < s.size() && !IsXmlSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/')
                    ++i;
                std::string attrName(s.substr(nameStart, i - nameStart));
                while (i < s.size() && IsXmlSpace(s[i]))
                    ++i;
                if (attrName.empty() || i >= s.size() || s[i] != '=')
                    return fail(kXmlStatusMalformedElement);
                ++i;
                while (i < s.size() && IsXmlSpace(s[i]))
                    ++i;
                if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
                    return fail(kXmlStatusMalformedElement);
                std::string value;
                if (!ReadQuoted(s, i, value))
                    return fail(kXmlStatusAttributeOpen);
                // A repeated attribute name overwrites the earlier value but keeps the earlier
                // position.
                bool replaced = false;
                for (auto& [k, v] : n.attributes)
                    if (k == attrName) {
                        v = value;
                        replaced = true;
                    }
                if (!replaced)
                    n.attributes.emplace_back(std::move(attrName), std::move(value));
            }
            if (!addNode(std::move(n)))
                return fail(kXmlStatusOutOfMemory);
            if (!selfClosing) {
                // The open stack includes the document entry. The node is already in the list when
                // the depth limit fails the parse.
                if (open.size() > kXmlMaxDepth)
                    return fail(kXmlStatusOutOfMemory);
                open.push_back(r.nodes.size() - 1);
            }
            pos = i;
        }
    }
    // Elements left open at the end set this status, but the nodes read so far are still returned.
    if (open.size() > 1)
        r.status = kXmlStatusStartTagOpen;
    return r;
}

} // namespace fnk::swf
