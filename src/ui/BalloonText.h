#pragma once
// The text of the diary's speech balloon: the kept message, word-wrapped
// into the balloon's text rectangle and cut with an ellipsis when it does
// not fit.

#include <QFont>
#include <QRect>
#include <QString>

namespace fnk::ui {

/// The balloon's text rectangle (10,10 to 105,57) in balloon coordinates.
QRect BalloonTextRect();

/// The balloon's font: IPA P Gothic at 12 pixels.
QFont BalloonFont();

/// The text as drawn: unchanged when it fits the rectangle word-wrapped,
/// else its longest start that fits with "…" appended.
QString FitBalloonText(const QString& text, const QFont& font, const QRect& rect);

} // namespace fnk::ui
