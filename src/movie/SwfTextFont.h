#pragma once
// Fonts of text fields: the system face that draws a format, and how the
// text of a field measures (embedded font layouts first, then the system
// face, or an estimate where no fonts can be loaded).

#include "SwfTextField.h"

#include <QFont>

namespace fnk::swf {

class SwfCharacterLibrary;

/// The system face for a format at `pixelSize`. Fields of the movie keep the
/// player's Japanese face first, as its own text does; fields made by script
/// ask for the face they name.
QFont SwfTextFieldFont(const SwfTextFormat& f, double pixelSize, bool fromMovie);

/// Measures in twips for a field of `lib`. A field that embeds its fonts
/// (`embedded`) shows nothing of a face the movie does not hold: such text
/// measures nothing.
SwfGlyphMeasure SwfTextFieldMeasure(const SwfCharacterLibrary& lib, bool fromMovie, bool embedded = false);

} // namespace fnk::swf
