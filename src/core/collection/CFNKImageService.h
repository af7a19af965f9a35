#pragma once
// The platform service that turns item movies into pictures. The library
// stores pictures but cannot draw; the desktop side implements this
// interface (with the movie engine) and hands it over at start-up.
//
// Every picture written is a 32-bit BMP file image. The outfit operations
// walk the outfit's items in iteration order and, for each item, the images
// of its selected part (main image, then extras); MovieComposer::
// ComposeDayPicture does that walk and the merge, so an implementation only
// renders what it returns.

#include <istream>
#include <ostream>

class CFNKOutfit;

class CFNKImageService {
public:
    virtual ~CFNKImageService();

    /// Renders the one movie held by movie at 96 x 122 and writes the BMP.
    virtual void ConvertThumbnail(std::istream& movie, std::ostream& out) = 0;
    /// Picture A of a day: the merged outfit movie (280 x 318 canvas)
    /// rendered at 70 x 80, written as one BMP.
    virtual void RenderDayPicture(CFNKOutfit& outfit, std::ostream& out) = 0;
    /// Picture B of a day: two BMPs of 70 x 80 (the whole figure, then the
    /// close-up), written as length of the first (32-bit LE), length of the
    /// second, the first's bytes, the second's bytes.
    virtual void RenderDayAnimation(CFNKOutfit& outfit, std::ostream& out) = 0;
};
