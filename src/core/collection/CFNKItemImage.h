#pragma once
// One image of an item: its kind, number and the path of its image file.
// The data stays on disk and is read when needed.

#include <cstdint>
#include <string>

class CFNKItemImage {
public:
    CFNKItemImage() = default;
    CFNKItemImage(int32_t kind, int32_t number, std::string path);
    virtual ~CFNKItemImage();

    virtual int32_t GetKind() const { return m_kind; }
    virtual void SetKind(int32_t kind) { m_kind = kind; }
    virtual int32_t GetNumber() const { return m_number; }
    virtual void SetNumber(int32_t number) { m_number = number; }
    virtual const std::string& GetPath() const { return m_path; }
    virtual void SetPath(const std::string& path) { m_path = path; }
    /// Data size recorded in the image file's head (0 when unread).
    virtual int32_t GetDataSize() const { return m_dataSize; }
    virtual void SetDataSize(int32_t size) { m_dataSize = size; }

private:
    int32_t m_kind = 0;
    int32_t m_number = 0;
    int32_t m_dataSize = 0;
    std::string m_path;
};
