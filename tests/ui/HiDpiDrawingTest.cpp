// The bitmap windows at a whole device pixel ratio: every picture pixel
// becomes a square of ratio x ratio device pixels of the same colour (no
// smoothing, no shift), and the window's outline is the same region in
// window pixels. Each window is painted once at ratio 1 and once at 2 and 3
// into images of that ratio, as a backing store on such a screen is; the
// movie (vector, drawn sharper at a higher ratio) and the message text
// (drawn by the font at its size) are left out of the comparison.

#include "WindowWorld.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKClosetTable.h"
#include "CFNKDiaryDlg.h"
#include "CFNKMessageDlg.h"
#include "CFNKMovieControl.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CImageToggleButton.h"
#include "WindowGallery.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "logic/CFNKCalenderMessanger.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace windowtest;
using fnk::ui::CFNKCalendarDlg;
using fnk::ui::CFNKClosetDlg;
using fnk::ui::CFNKDiaryDlg;

namespace {

QImage Paint(QWidget& window, int ratio)
{
    QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

/// Device pixels of the scaled picture that are not their window pixel's
/// colour, outside the left-out region and the scroll bars (drawn by the
/// widget style, not from pictures); the first one is reported.
void ExpectWholeRatioCopy(QWidget& window, int ratio, QRegion leftOut)
{
    for (const QScrollBar* bar : window.findChildren<QScrollBar*>())
        if (bar->isVisibleTo(&window))
            leftOut += QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    const QImage one = Paint(window, 1);
    const QImage scaled = Paint(window, ratio);
    ASSERT_EQ(scaled.size(), one.size() * ratio);
    const QRegion compared = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    long long differing = 0, checked = 0;
    QString first;
    for (int y = 0; y < scaled.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        const QRgb* source = reinterpret_cast<const QRgb*>(one.constScanLine(y / ratio));
        for (int x = 0; x < scaled.width(); ++x) {
            const QPoint at(x / ratio, y / ratio);
            if (!compared.contains(at) || leftOut.contains(at))
                continue;
            ++checked;
            if (row[x] != source[at.x()]) {
                if (differing++ == 0)
                    first = QStringLiteral("device %1,%2 is %3, window pixel %4,%5 is %6")
                                .arg(x).arg(y).arg(row[x], 8, 16).arg(at.x()).arg(at.y()).arg(source[at.x()], 8, 16);
            }
        }
    }
    if (const char* dir = std::getenv("VANTRELLE_HIDPI_DUMP")) {
        one.save(QStringLiteral("%1/%2-1.png").arg(dir, window.objectName().isEmpty() ? QString::number(window.width()) : window.objectName()));
        scaled.save(QStringLiteral("%1/%2-%3.png").arg(dir, window.objectName().isEmpty() ? QString::number(window.width()) : window.objectName()).arg(ratio));
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(differing, 0) << window.windowTitle().toStdString() << " at ratio " << ratio << ": "
                            << first.toStdString();
}

class HiDpiDrawingTest : public WindowWorld {};

} // namespace

TEST_F(HiDpiDrawingTest, MessageDialogPicturesAndButtons)
{
    CFNKMessageDlg dialog;
    dialog.SetMessage(QStringLiteral("この日にはすでに Fennock が保存されています。"));
    for (int kind : {CFNKMessageDlg::kQuestion, CFNKMessageDlg::kNotice}) {
        dialog.Present(kind);
        QTest::qWait(0);
        const QRegion text(dialog.TextLabel()->geometry());
        for (int ratio : {2, 3})
            ExpectWholeRatioCopy(dialog, ratio, text);
    }
}

TEST_F(HiDpiDrawingTest, DiaryClosetAndCalendarAroundTheMovie)
{
    KeepDay(20021003);
    KeepDay(20021007, "こんにちは");
    CFNKCalendarDlg calendar(m_paths, nullptr);
    CFNKDiaryDlg diary;
    CFNKClosetDlg closet;
    for (CFNKSubject* subject : {static_cast<CFNKSubject*>(&CFNKCalenderMessanger::Get()),
                                 static_cast<CFNKSubject*>(m_diary.get()), static_cast<CFNKSubject*>(m_closet.get())})
        for (CFNKObserver* window : {static_cast<CFNKObserver*>(&calendar), static_cast<CFNKObserver*>(&diary),
                                     static_cast<CFNKObserver*>(&closet)})
            subject->AddObserver(window);

    CFNKCalenderMessanger::Get().ShowDay(2002, 10, 3);
    m_diary->ShowMonth(2002, 10);
    ExpectWholeRatioCopy(diary, 2, {});

    m_closet->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&closet));
    QTest::mouseClick(closet.Tabs()->TabButton(1), Qt::LeftButton);   // the shirt's category
    QTest::mouseClick(closet.Grid(), Qt::LeftButton, {}, closet.Grid()->CellRect(0, 0).center());
    ASSERT_EQ(closet.Grid()->Selection().size(), 1u) << closet.Grid()->Items().size() << " items";
    ExpectWholeRatioCopy(closet, 2, {});

    ASSERT_NE(calendar.Movie(), nullptr);
    ExpectWholeRatioCopy(calendar, 2, QRegion(calendar.Movie()->geometry()));

    for (CFNKSubject* subject : {static_cast<CFNKSubject*>(&CFNKCalenderMessanger::Get()),
                                 static_cast<CFNKSubject*>(m_diary.get()), static_cast<CFNKSubject*>(m_closet.get())})
        for (CFNKObserver* window : {static_cast<CFNKObserver*>(&calendar), static_cast<CFNKObserver*>(&diary),
                                     static_cast<CFNKObserver*>(&closet)})
            subject->RemoveObserver(window);
}

TEST_F(HiDpiDrawingTest, GalleryShotKeepsTheWholeWindowAtItsRatio)
{
    // A shot of a window on a screen of ratio 2 is twice the size, and its
    // outline is cut at the window's shape scaled, not at window pixels
    // taken for device pixels.
    CFNKMessageDlg dialog;
    dialog.Present(CFNKMessageDlg::kNotice);
    QTest::qWait(0);
    const QImage one = Paint(dialog, 1);
    const QImage shot = fnk::ui::CutToShape(Paint(dialog, 2), dialog.mask());
    ASSERT_EQ(shot.size(), dialog.size() * 2);
    const QPoint inside = dialog.mask().boundingRect().bottomRight() - QPoint(20, 20);
    ASSERT_TRUE(dialog.mask().contains(inside));
    EXPECT_EQ(qAlpha(shot.pixel(inside * 2)), 255);
    EXPECT_EQ(shot.pixel(inside * 2) | 0xFF000000u, one.pixel(inside) | 0xFF000000u);
    const QRegion outside = QRegion(dialog.rect()).subtracted(dialog.mask());
    if (!outside.isEmpty()) {
        const QPoint out = outside.begin()->topLeft();
        EXPECT_EQ(qAlpha(shot.pixel(out * 2 + QPoint(1, 1))), 0);
    }
}
