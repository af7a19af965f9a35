#include "collection/CFNKItemImage.h"

#include <utility>

CFNKItemImage::CFNKItemImage(int32_t kind, int32_t number, std::string path)
    : m_kind(kind), m_number(number), m_path(std::move(path))
{
}

CFNKItemImage::~CFNKItemImage() = default;
