#include "WindowPictures.h"

#include <map>

namespace fnk::ui {

const QImage& LibraryPicture(int id)
{
    static std::map<int, QImage> cache;
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.emplace(id, QImage()).first;
    return it->second;
}

} // namespace fnk::ui
