/*
 * Reads an image's kind and data size lazily from the first 12 bytes of its file. While the flag
 * is set, each getter and setter of those two fields loads the head first, so a value set later is
 * never overwritten by the file.
 */
#include "collection/CFNKItemImage.h"

#include "ByteReader.h"

#include <cstdio>
#include <utility>

CFNKItemImage::CFNKItemImage(int32_t kind, int32_t number, std::string path)
    : m_kind(kind), m_number(number), m_path(std::move(path))
{
}

CFNKItemImage::~CFNKItemImage() = default;

void CFNKItemImage::LoadHead() const
{
    // Cleared before opening, so a missing or short file is not tried again.
    m_headPending = false;
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f)
        return;
    uint8_t head[12];
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head;
    std::fclose(f);
    if (!ok)
        return;
    fnk::ByteReader in(head, sizeof head);
    m_dataSize = in.I32LE();
    m_kind = in.I32LE();
}

int32_t CFNKItemImage::GetKind() const
{
    if (m_headPending)
        LoadHead();
    return m_kind;
}

void CFNKItemImage::SetKind(int32_t kind)
{
    if (m_headPending)
        LoadHead();
    m_kind = kind;
}

int32_t CFNKItemImage::GetDataSize() const
{
    if (m_headPending)
        LoadHead();
    return m_dataSize;
}

void CFNKItemImage::SetDataSize(int32_t size)
{
    if (m_headPending)
        LoadHead();
    m_dataSize = size;
}
