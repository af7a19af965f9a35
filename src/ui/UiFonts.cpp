/*
 * Builds the dialog font from two Gothic families in order of preference, a fixed 12-pixel size
 * and antialiasing preferred.
 */
#include "UiFonts.h"

#include <QStringList>

namespace fnk::ui {

QFont DialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace fnk::ui
