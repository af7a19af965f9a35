/*
 * Loads library pictures by id through CImageBitmap and caches each result, failures included as
 * null images, so each id is loaded at most once.
 */
#include "WindowPictures.h"

#include "CImageBitmap.h"
#include "CResourceLibrary.h"

#include <map>

namespace fnk::ui {

const QImage& LibraryPicture(int id)
{
    static std::map<int, QImage> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        QImage image;
        try {
            if (CResourceLibrary::Exists() && CResourceLibrary::Has(id)) {
                CImageBitmap bitmap;
                bitmap.LoadFromResource(id);
                image = bitmap.Image();
            }
        } catch (const ResourceError&) {
            image = QImage();
        }
        it = cache.emplace(id, image).first;
    }
    // std::map keeps element addresses on insert, so the returned reference stays valid as the
    // cache grows.
    return it->second;
}

} // namespace fnk::ui
