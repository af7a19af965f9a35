#pragma once
// Reads a package or trade file: classifies it, validates the whole body,
// then unpacks its item and image files into item folders and builds from
// it a character or a set of items. Also writes trade files.

#include "collection/PackageFormat.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

class CFNKCharacter;
class CFNKItemCollection;

class CFNKPackage {
public:
    CFNKPackage() = default;
    virtual ~CFNKPackage();

    /// The classified type from the start of the file; kTypeUnreadable when
    /// the file cannot be opened or read (a file too short to hold a type
    /// is readable and classifies as 0).
    static int32_t CheckType(const std::string& path);
    /// Reads the package and writes its item folders. Throws
    /// fnk::package::PackageError (a std::runtime_error) on a malformed
    /// package, before anything is written, and std::runtime_error when a
    /// file cannot be written.
    virtual void Read(const std::string& path);
    /// The same on bytes already in memory (the path only names errors).
    virtual void ReadBytes(std::span<const uint8_t> bytes);
    /// Fills a character after Read: ID, message, flag and a new outfit of
    /// every listed item (thumbnails made when an image service exists).
    virtual void MakeCharacter(CFNKCharacter& character);
    /// A new item set of every listed item for an item package; null for
    /// other types.
    virtual std::unique_ptr<CFNKItemCollection> MakeItemSet();
    /// Writes the character as a trade file. The outfit's type becomes 3.
    /// Everything is checked before a byte is written: no body item, a body
    /// with ID 0 or an unreadable image file raise std::runtime_error.
    virtual void WriteTrade(CFNKCharacter& character, std::ostream& out);

    int32_t GetType() const { return m_type; }
    const std::vector<int32_t>& ItemList() const { return m_itemList; }
    const std::string& GetPackageID() const { return m_id; }
    const std::string& GetHeaderText() const { return m_headerText; }
    const std::string& GetTrailerText() const { return m_trailer; }
    bool GetMessageFlag() const { return m_messageFlag; }
    /// Image number -> ID of the first item record that uses it.
    const std::map<int32_t, int32_t>& ImageOwners() const { return m_imageOwners; }
    /// Image files written by the last Read (entries no record uses are
    /// not written).
    size_t ImagesWritten() const { return m_imagesWritten; }

private:
    void Reset();
    void AddItemsTo(CFNKItemCollection& items);

    int32_t m_type = fnk::package::kTypeNone;
    std::vector<int32_t> m_itemList;
    std::string m_id;
    std::string m_headerText;
    std::string m_trailer;
    bool m_messageFlag = false;
    std::map<int32_t, int32_t> m_imageOwners;
    size_t m_imagesWritten = 0;
};
