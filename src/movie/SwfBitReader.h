#pragma once
// The container library's bit reader with the compound records of movie
// content: matrices and colour transforms.

#include "SwfTypes.h"
#include "swf/SwfBitReader.h"

namespace fnk::swf {

class SwfBitReader : public BitReader {
public:
    using BitReader::BitReader;

    Matrix ReadMatrix();
    ColorTransform ReadColorTransform(bool withAlpha);
};

} // namespace fnk::swf
