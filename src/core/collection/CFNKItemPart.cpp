/*
 * Stores owned images; a null extra image is ignored, and a null main image clears it.
 */
#include "collection/CFNKItemPart.h"

CFNKItemPart::~CFNKItemPart() = default;

void CFNKItemPart::SetMainImage(std::unique_ptr<CFNKItemImage> image) { m_main = std::move(image); }

void CFNKItemPart::AddExtraImage(std::unique_ptr<CFNKItemImage> image)
{
    if (image)
        m_extras.push_back(std::move(image));
}
