/*
 * Renders a movie's first frame by loading its characters, building a player on them and asking
 * the renderer for a picture. Parse errors and allocation failures become a null image, with a
 * message when one is asked for.
 */
#include "MovieSnapshot.h"

#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

namespace fnk::swf {

QImage MovieSnapshot::RenderFirstFrame(std::span<const uint8_t> movie, QSize size, std::string* error)
{
    try {
        auto library = SwfCharacterLibrary::Load(movie);
        SwfPlayer player(library);
        QImage img = SwfRenderer::Render(player, size, false);
        // A null picture from the renderer is not thrown, so its reason is built here from the
        // requested size.
        if (img.isNull() && error)
            *error = "picture size " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                     " cannot be rendered";
        return img;
    } catch (const SwfParseError& e) {
        if (error)
            *error = e.what();
    } catch (const std::bad_alloc&) {
        if (error)
            *error = "out of memory while rendering the movie";
    }
    return {};
}

} // namespace fnk::swf
