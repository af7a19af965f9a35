#pragma once
// The XML text reader behind the script XML object: turns a string into a
// flat list of element and text nodes with the status codes scripts see.
// Nothing here recurses; the nesting depth and the node count are bounded
// and input past a bound ends the parse with kXmlStatusOutOfMemory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnk::swf {

enum Avm1XmlStatus : int {
    kXmlStatusOk = 0,
    kXmlStatusCdataOpen = -2,        ///< a CDATA section is not closed
    kXmlStatusDeclarationOpen = -3,  ///< the XML declaration is not closed
    kXmlStatusDoctypeOpen = -4,      ///< the DOCTYPE declaration is not closed
    kXmlStatusCommentOpen = -5,      ///< a comment is not closed
    kXmlStatusMalformedElement = -6,
    kXmlStatusOutOfMemory = -7,      ///< a size or nesting bound was reached
    kXmlStatusAttributeOpen = -8,    ///< an attribute value is not closed
    kXmlStatusStartTagOpen = -9,     ///< an element is not closed, or closed by another name
    kXmlStatusEndTagAlone = -10,     ///< an end tag without its start tag
};

constexpr size_t kXmlMaxDepth = 256;
constexpr size_t kXmlMaxNodes = 100000;

struct Avm1XmlParsedNode {
    enum Type : uint8_t { Element = 1, Text = 3 };
    Type type = Element;
    std::string name;   ///< elements only
    std::string value;  ///< text nodes only, entities decoded
    std::vector<std::pair<std::string, std::string>> attributes;  ///< in document order, decoded
    size_t parent = 0;  ///< index of the parent; 0 is the document itself
};

struct Avm1XmlParseResult {
    int status = kXmlStatusOk;
    /// Node 0 is the document; every other node follows its parent and
    /// comes after its earlier siblings.
    std::vector<Avm1XmlParsedNode> nodes;
    std::string xmlDecl;      ///< the last `<?xml ...?>` seen, empty when none
    std::string docTypeDecl;  ///< the last `<!DOCTYPE ...>` seen, empty when none
    bool hasXmlDecl = false;
    bool hasDocTypeDecl = false;
};

/// Reads `text`. Nodes read before an error stay in the result.
/// With `ignoreWhite`, text nodes made only of spaces, tabs and line breaks are dropped.
Avm1XmlParseResult Avm1ParseXml(std::string_view text, bool ignoreWhite);

/// Replaces the five named entities and numeric character references
/// (decimal and hexadecimal) by their characters; anything else stays as written.
std::string Avm1XmlDecodeEntities(std::string_view s);
/// Escapes the characters XML reserves (& < > " ') as named entities.
std::string Avm1XmlEscape(std::string_view s);

} // namespace fnk::swf
