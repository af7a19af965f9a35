#pragma once
// The dialogs' text font: IPA P Gothic (metric twin of the font the
// windows were laid out for) at 12 pixels, named explicitly so fontconfig
// does not replace it.

#include <QFont>

namespace fnk::ui {

inline QFont DialogFont()
{
    QFont font;
    font.setFamilies({"IPAPGothic", "IPAGothic"});
    font.setPixelSize(12);
    return font;
}

} // namespace fnk::ui
