#pragma once
// One variant of an item: a main image, extra images and the key the
// dressing rules select it by.

#include "collection/CFNKItemImage.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFNKItemPart {
public:
    CFNKItemPart() = default;
    virtual ~CFNKItemPart();
    CFNKItemPart(const CFNKItemPart&) = delete;
    CFNKItemPart& operator=(const CFNKItemPart&) = delete;

    /// Takes ownership of the main image.
    virtual void SetMainImage(std::unique_ptr<CFNKItemImage> image);
    /// Takes ownership of an extra image, appended after the others.
    virtual void AddExtraImage(std::unique_ptr<CFNKItemImage> image);
    virtual size_t ExtraImageCount() const { return m_extras.size(); }
    /// The main image, or null.
    virtual CFNKItemImage* GetMainImage() const { return m_main.get(); }
    virtual const std::vector<std::unique_ptr<CFNKItemImage>>& ExtraImages() const { return m_extras; }
    virtual int32_t GetKey() const { return m_key; }
    virtual void SetKey(int32_t key) { m_key = key; }

private:
    std::unique_ptr<CFNKItemImage> m_main;
    std::vector<std::unique_ptr<CFNKItemImage>> m_extras;
    int32_t m_key = 0;
};
