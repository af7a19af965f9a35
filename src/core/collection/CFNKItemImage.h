#pragma once
// One image of an item: its kind, number and the path of its image file.
// The data stays on disk and is read when needed. An image made from an
// item folder reads its file's head (data size and kind) only when one of
// them is first asked for, so listing thousands of items opens one file
// per item rather than one per image.

#include <cstdint>
#include <string>

class CFNKItemImage {
public:
    CFNKItemImage() = default;
    CFNKItemImage(int32_t kind, int32_t number, std::string path);
    virtual ~CFNKItemImage();

    virtual int32_t GetKind() const;
    virtual void SetKind(int32_t kind);
    virtual int32_t GetNumber() const { return m_number; }
    virtual void SetNumber(int32_t number) { m_number = number; }
    virtual const std::string& GetPath() const { return m_path; }
    virtual void SetPath(const std::string& path) { m_path = path; }
    /// Data size recorded in the image file's head (0 when unread).
    virtual int32_t GetDataSize() const;
    virtual void SetDataSize(int32_t size);

    /// Kind and data size come from the head of the file at the path, read
    /// on first use (both stay 0 when the file is missing or short).
    void ReadHeadOnDemand() { m_headPending = true; }

private:
    void LoadHead() const;

    mutable int32_t m_kind = 0;
    int32_t m_number = 0;
    mutable int32_t m_dataSize = 0;
    mutable bool m_headPending = false;
    std::string m_path;
};
