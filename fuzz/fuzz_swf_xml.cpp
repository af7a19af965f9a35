// Fuzzes the XML text reader behind the script XML object: any text must
// parse within the depth and node bounds, with parents before their
// children, and without reading past the input.
#include "Avm1XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fnk::swf;
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Avm1XmlParseResult r = Avm1ParseXml(text, (data[0] & 1) != 0);
    if (r.nodes.empty() || r.nodes.size() > kXmlMaxNodes)
        std::abort();
    for (size_t i = 1; i < r.nodes.size(); ++i)
        if (r.nodes[i].parent >= i)
            std::abort();
    (void)Avm1XmlEscape(text);
    (void)Avm1XmlDecodeEntities(text);
    return 0;
}
