#pragma once
// Paths and files of item folders under the items folder: the "item"
// record, one image file per image number and the "thumbnail".

#include "collection/PackageFormat.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

class CFNKItem;

class CFNKItemStore {
public:
    /// itemsFolder ends with a separator; empty takes the configured one.
    explicit CFNKItemStore(std::string itemsFolder = {});

    std::string ItemFolder(int32_t id) const;
    std::string ItemFilePath(int32_t id) const;
    std::string ImagePath(int32_t id, int32_t imageNumber) const;
    std::string ThumbnailPath(int32_t id) const;

    /// Reads an "item" file into item, making an image object (with the
    /// head of its image file when present) for every image number. Returns
    /// false when the file is missing, short or inconsistent.
    bool ReadItem(const std::string& itemFilePath, CFNKItem& item) const;
    /// Parses an item record from bytes (native order); false when malformed.
    static bool ParseItemRecord(std::span<const uint8_t> bytes, fnk::package::ItemRecord& record);
    /// The item as a record.
    static fnk::package::ItemRecord ToRecord(const CFNKItem& item);
    /// Appends the item as an item record (native order).
    static void WriteItem(const CFNKItem& item, std::vector<uint8_t>& out);
    /// Copies the data of an image file (the S bytes after the 12-byte
    /// head) to out. False when the file is missing or shorter than it says.
    static bool ReadImageData(const std::string& imagePath, std::ostream& out);
    /// The same into a buffer.
    static bool ReadImageData(const std::string& imagePath, std::vector<uint8_t>& out);
    /// Asks the image service to turn the base image into the "thumbnail"
    /// file. Returns false when the item has no base image or its data
    /// cannot be read; the thumbnail is replaced atomically.
    bool MakeThumbnail(const CFNKItem& item) const;

private:
    std::string m_itemsFolder;
};
