/*
 * Draws pictures straight from package bytes: the bytes are parsed, images are found by their
 * number, and the movie engine renders the first frame at the asked size. Figure rebuilds the
 * package's items as objects that name only image numbers and dresses a character with them. It
 * then composes the body image and the selected parts' images into one movie and draws that.
 * Thumbnail draws one item's base image directly. Failures in parsing, composing, drawing or PNG
 * encoding all come out as PictureError; the drawing mutex is only handed out here, for callers to
 * hold.
 */
#include "PackagePictures.h"

#include "MovieSnapshot.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemImage.h"
#include "collection/CFNKItemPart.h"
#include "collection/CFNKOutfit.h"
#include "collection/MovieComposer.h"
#include "collection/PackageParser.h"

#include <QBuffer>
#include <QByteArray>

#include <map>
#include <memory>

namespace service {

namespace pkg = fnk::package;

namespace {

pkg::PackageContents Parse(std::span<const uint8_t> package)
{
    // Parse errors are rethrown as PictureError, so callers catch a single type.
    try {
        return pkg::PackageParser::Parse(package);
    } catch (const pkg::PackageError& e) {
        throw PictureError(std::string("the package does not read: ") + e.what());
    }
}

std::map<int32_t, std::span<const uint8_t>> ImagesByNumber(const pkg::PackageContents& contents)
{
    std::map<int32_t, std::span<const uint8_t>> images;
    // emplace keeps the first image when a number appears twice.
    for (const auto& image : contents.images)
        images.emplace(image.number, image.data);
    return images;
}

/// An item object that only names its images (by number): enough for the
/// dressing rules to choose parts.
std::unique_ptr<CFNKItem> MakeItem(const pkg::ItemRecord& record)
{
    auto item = std::make_unique<CFNKItem>();
    item->SetItemID(record.id);
    item->SetCategory(record.category);
    item->SetOrderNumber(record.order);
    item->SetKind(record.kind);
    item->SetSlot(record.slot);
    item->SetExtra(record.extra);
    for (const auto& partRecord : record.parts) {
        auto part = std::make_unique<CFNKItemPart>();
        part->SetKey(partRecord.key);
        part->SetMainImage(std::make_unique<CFNKItemImage>(0, partRecord.mainImage, std::string()));
        for (int32_t extra : partRecord.extraImages)
            part->AddExtraImage(std::make_unique<CFNKItemImage>(0, extra, std::string()));
        item->AddPart(std::move(part));
    }
    item->SelectPart(1);
    return item;
}

QImage Draw(std::span<const uint8_t> movie, QSize size)
{
    std::string error;
    QImage image = fnk::swf::MovieSnapshot::RenderFirstFrame(movie, size, &error);
    // A null image is the engine's sign of failure; its message is carried in the error.
    if (image.isNull())
        throw PictureError("the movie cannot be drawn: " + error);
    return image;
}

} // namespace

QImage PackagePictures::Figure(std::span<const uint8_t> package, QSize size)
{
    const pkg::PackageContents contents = Parse(package);
    const auto images = ImagesByNumber(contents);

    // The outfit gets only raw pointers, so owned keeps the items alive; being declared before
    // character, it is destroyed after it.
    std::vector<std::unique_ptr<CFNKItem>> owned;
    auto outfit = std::make_unique<CFNKOutfit>();
    for (const auto& record : contents.records) {
        owned.push_back(MakeItem(record));
        outfit->AddItem(owned.back().get());
    }
    // The character object applies the dressing rules to pick each part.
    CFNKCharacter character;
    character.SetOutfit(std::move(outfit));

    std::span<const uint8_t> body;
    std::vector<std::span<const uint8_t>> layers;
    for (CFNKItem* item : character.GetOutfit().GetItems()) {
        const CFNKItemPart* part = item->GetSelectedPart();
        if (!part)
            continue;
        std::vector<int32_t> numbers;
        if (part->GetMainImage())
            numbers.push_back(part->GetMainImage()->GetNumber());
        for (const auto& extra : part->ExtraImages())
            numbers.push_back(extra->GetNumber());
        // Every image a selected part names must be in the package, or the whole figure fails.
        for (int32_t number : numbers) {
            auto it = images.find(number);
            if (it == images.end())
                throw PictureError("image " + std::to_string(number) + " of item " + std::to_string(item->GetItemID()) +
                                   " is not in the package");
            // Images of category 9 items become the body, a later one replacing an earlier one;
            // all other images are layered in the outfit's order.
            if (item->GetCategory() == 9)
                body = it->second;
            else
                layers.push_back(it->second);
        }
    }
    if (body.empty())
        throw PictureError("the package carries no body");
    // Any exception from composing is wrapped, so PictureError stays the only error callers see.
    std::vector<uint8_t> movie;
    try {
        movie = fnk::MovieComposer::ComposeCharacterPicture(body, layers);
    } catch (const std::exception& e) {
        throw PictureError(std::string("the figure cannot be composed: ") + e.what());
    }
    return Draw(movie, size);
}

QImage PackagePictures::Thumbnail(std::span<const uint8_t> package, int32_t itemId, QSize size)
{
    const pkg::PackageContents contents = Parse(package);
    for (const auto& record : contents.records) {
        // Only the first record with the ID is used; if its base image is missing, the call fails
        // rather than trying later records.
        if (record.id != itemId)
            continue;
        for (const auto& image : contents.images)
            if (image.number == record.baseImage)
                return Draw(image.data, size);
        throw PictureError("the base image of item " + std::to_string(itemId) + " is not in the package");
    }
    throw PictureError("the package carries no item " + std::to_string(itemId));
}

std::mutex& PackagePictures::DrawingMutex()
{
    // A function-local static is created once, on the first call, even when several threads call
    // at the same time.
    static std::mutex mutex;
    return mutex;
}

std::string PackagePictures::Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded into an in-memory buffer; a null image is refused before saving.
    if (image.isNull() || !image.save(&buffer, "PNG"))
        throw PictureError("the picture cannot be encoded as PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace service
