#include "BalloonText.h"

#include <QFontMetrics>
#include <QStringList>

namespace fnk::ui {

namespace {

constexpr int kFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

bool Fits(const QFontMetrics& metrics, const QRect& rect, const QString& text)
{
    const QRect needed = metrics.boundingRect(QRect(0, 0, rect.width(), 100000), kFlags, text);
    return needed.height() <= rect.height() && needed.width() <= rect.width();
}

} // namespace

QRect BalloonTextRect()
{
    return QRect(QPoint(10, 10), QPoint(104, 56));
}

QFont BalloonFont()
{
    QFont font;
    font.setFamilies(QStringList() << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    return font;
}

QString FitBalloonText(const QString& text, const QFont& font, const QRect& rect)
{
    const QFontMetrics metrics(font);
    if (Fits(metrics, rect, text))
        return text;
    const QString ellipsis = QStringLiteral("…");
    // The longest start that fits with the ellipsis: the fit only gets
    // worse as the start grows, so a binary search finds it.
    qsizetype low = 0, high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (Fits(metrics, rect, text.left(mid) + ellipsis))
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low) + ellipsis;
}

} // namespace fnk::ui
