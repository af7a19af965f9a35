// CImageButton and CImageToggleButton: the state table fed as event
// sequences, the capture rules of set state, the entry each state draws,
// the outline as mask and hit test, and real mouse sequences (a click, a
// release outside without a click, a disabled button).
#include "CImageButton.h"
#include "CImageToggleButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

CImageBitmap Solid(QRgb colour, int w = 40, int h = 20)
{
    // Every pixel gets the given colour, so any sample point reads that colour.
    CImageBitmap b;
    b.SetSize(w, h);
    b.Image().fill(colour);
    return b;
}

/// A shape: a 40 x 20 picture whose left 30 columns are the button.
CImageBitmap ShapeLeft30()
{
    // White is the transparent colour for regions, so the black left 30 columns become the outline
    // (0, 0, 30, 20).
    CImageBitmap b = Solid(qRgb(255, 255, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            b.Image().setPixel(x, y, qRgb(0, 0, 0));
    return b;
}

// Each colour has a full alpha byte, so it compares directly with Drawn's result.
constexpr QRgb kNormal = 0xFF102030, kHover = 0xFF405060, kPressed = 0xFF708090, kDisabledLook = 0xFFA0B0C0,
               kSelected = 0xFF00C000;

void GivePictures(CImageButton& button, bool withHover = true)
{
    // The pictures are given in the order normal, hover, pressed, disabled and shape. Without a
    // hover picture an empty bitmap is passed, which tests the fallback.
    button.SetPictures(Solid(kNormal), withHover ? Solid(kHover) : CImageBitmap(), Solid(kPressed),
                       Solid(kDisabledLook), ShapeLeft30());
}

QRgb Drawn(CImageButton& button)
{
    const QImage shot = button.grab().toImage();
    // (5, 5) lies inside the outline. The alpha byte is forced to full so the result matches the
    // constants.
    return shot.pixel(5, 5) | 0xFF000000u;
}

using E = CImageButton::Event;

TEST(ImageButtonTest, StateTableAsEventSequences)
{
    struct Row {
        const char* name;
        std::vector<int> events;
        int finalState;
    };
    // The tests show states 0 normal, 1 hover, 2 pressed, 3 pressed with the pointer outside, and
    // 4 disabled. For example, press, out and back in goes 0 → 1 → 2 → 3 → 2.
    const Row rows[] = {
        {"enter", {E::PointerInside}, 1},
        {"enter, leave", {E::PointerInside, E::PointerOutside}, 0},
        {"enter, down", {E::PointerInside, E::ButtonDown}, 2},
        {"press, slide out", {E::PointerInside, E::ButtonDown, E::PointerOutside}, 3},
        {"press, out, back in", {E::PointerInside, E::ButtonDown, E::PointerOutside, E::PointerInside}, 2},
        {"press, release inside", {E::PointerInside, E::ButtonDown, E::ButtonUp}, 1},
        {"press, release outside", {E::PointerInside, E::ButtonDown, E::PointerOutside, E::ButtonUp}, 0},
        {"down without hover changes nothing", {E::ButtonDown}, 0},
        {"up in normal changes nothing", {E::ButtonUp}, 0},
        {"inside twice stays hover", {E::PointerInside, E::PointerInside}, 1},
        {"up while hovering changes nothing", {E::PointerInside, E::ButtonUp}, 1},
        {"down while pressed outside changes nothing",
         {E::PointerInside, E::ButtonDown, E::PointerOutside, E::ButtonDown}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CImageButton button;
        GivePictures(button);
        for (int e : row.events)
            button.DispatchEvent(e);
        EXPECT_EQ(button.CurrentState(), row.finalState);
    }
}

TEST(ImageButtonTest, SetStateTakesAndReleasesTheCapture)
{
    CImageButton button;
    GivePictures(button);
    EXPECT_FALSE(button.HasCapture());
    button.SetState(1);
    // Leaving state 0 takes the capture. States 0 and 4 release it, and state 4 also disables the
    // button.
    EXPECT_TRUE(button.HasCapture());   // out of 0 takes it
    button.SetState(2);
    EXPECT_TRUE(button.HasCapture());
    button.SetState(0);
    EXPECT_FALSE(button.HasCapture());  // 0 releases it
    button.SetState(3);
    EXPECT_TRUE(button.HasCapture());
    button.SetState(4);
    EXPECT_FALSE(button.HasCapture());  // 4 releases it
    EXPECT_FALSE(button.isEnabled());
    button.SetState(0);
    EXPECT_TRUE(button.isEnabled());

    // Release after a press keeps the capture to see the pointer leave.
    button.DispatchEvent(E::PointerInside);
    button.DispatchEvent(E::ButtonDown);
    button.DispatchEvent(E::ButtonUp);
    EXPECT_EQ(button.CurrentState(), 1);
    // After ButtonUp the state is hover, not normal. The capture is kept so that a later
    // PointerOutside still arrives.
    EXPECT_TRUE(button.HasCapture());
}

TEST(ImageButtonTest, LosingTheCaptureSendsOutsideThenUp)
{
    CImageButton button;
    GivePictures(button);
    button.DispatchEvent(E::PointerInside);
    button.DispatchEvent(E::ButtonDown);
    button.CaptureLost();
    // CaptureLost acts as PointerOutside and then ButtonUp.
    EXPECT_EQ(button.CurrentState(), 0);   // 2 -> outside 3 -> up 0
    EXPECT_FALSE(button.HasCapture());
}

TEST(ImageButtonTest, EachStateDrawsItsEntryAndMissingEntriesFallBack)
{
    CImageButton button;
    GivePictures(button);
    // State 3 draws the normal entry, not the pressed one.
    const std::pair<int, QRgb> expected[] = {{0, kNormal}, {1, kHover}, {2, kPressed}, {3, kNormal}, {4, kDisabledLook}};
    for (const auto& [state, colour] : expected) {
        button.SetState(state);
        EXPECT_EQ(Drawn(button), colour) << "state " << state;
    }

    CImageButton noHover;
    GivePictures(noHover, false);
    noHover.SetState(1);
    // With no hover picture, state 1 falls back to entry 0, the normal picture.
    EXPECT_EQ(noHover.EntryForState(1), 0);
    EXPECT_EQ(Drawn(noHover), kNormal);
}

TEST(ImageButtonTest, EntryWithMaskDrawsOverItsBackgroundColour)
{
    CImageButton button;
    GivePictures(button);
    CImageBitmap mask = Solid(qRgb(255, 255, 255));   // background everywhere ...
    mask.Image().setPixel(5, 5, qRgb(0, 0, 0));       // ... but one pixel of picture
    CImageBitmap image = Solid(qRgb(0, 0, 0));
    image.Image().setPixel(5, 5, qRgb(1, 2, 3));
    // Entry 2 gets a picture with a mask: where the mask is white, the given colour shows; where
    // it is black, the picture shows.
    button.SetPictureWithMask(2, image, mask, QColor(237, 21, 21));
    button.SetState(2);
    const QImage shot = button.grab().toImage();
    EXPECT_EQ(shot.pixel(5, 5) & 0xFFFFFFu, 0x010203u);
    EXPECT_EQ(shot.pixel(8, 8) & 0xFFFFFFu, QColor(237, 21, 21).rgb() & 0xFFFFFFu);
}

TEST(ImageButtonTest, OutlineIsTheMaskAndTheHitTest)
{
    QWidget parent;
    CImageButton button(&parent, QStringLiteral("Test"));
    GivePictures(button);
    // The button takes its size from its pictures, and its mask and hit area from the shape alone.
    EXPECT_EQ(button.size(), QSize(40, 20));
    EXPECT_EQ(button.Outline(), QRegion(0, 0, 30, 20));
    EXPECT_EQ(button.mask(), QRegion(0, 0, 30, 20));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Test"));

    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    parent.show();
    // The parent is shown and exposed so that the test's mouse events reach a mapped window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
    // x 35 is inside the 40-wide button but right of the 30-wide outline, so the click is
    // rejected.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(35, 10));   // outside the outline
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ImageButtonTest, MouseSequences)
{
    struct Row {
        const char* name;
        std::vector<std::pair<char, QPoint>> steps;   // m move, d down, u up
        int clicks;
        int finalState;
    };
    // `out` lies past the button's 40-pixel width but inside the 100-pixel parent.
    const QPoint in(10, 10), out(60, 10);
    const Row rows[] = {
        {"hover, click", {{'m', in}, {'d', in}, {'u', in}}, 1, 1},
        {"press, release outside: no click", {{'m', in}, {'d', in}, {'m', out}, {'u', out}}, 0, 0},
        {"press, out and back, release", {{'m', in}, {'d', in}, {'m', out}, {'m', in}, {'u', in}}, 1, 1},
        {"hover then leave", {{'m', in}, {'m', out}}, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget parent;
        parent.resize(100, 40);
        CImageButton button(&parent);
        GivePictures(button);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        for (const auto& [kind, at] : row.steps) {
            if (kind == 'm')
                QTest::mouseMove(&button, at);
            else if (kind == 'd')
                QTest::mousePress(&button, Qt::LeftButton, {}, at);
            else
                QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
        }
        EXPECT_EQ(clicks.count(), row.clicks);
        // A release outside gives no click and ends in state 0. Coming back in before the release
        // clicks and ends in hover.
        EXPECT_EQ(button.CurrentState(), row.finalState);
    }
}

TEST(ImageButtonTest, DisabledButtonIgnoresClicks)
{
    QWidget parent;
    CImageButton button(&parent);
    GivePictures(button);
    button.SetState(4);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // A button in state 4 neither clicks nor leaves state 4.
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(button.CurrentState(), 4);
}

TEST(ImageToggleButtonTest, UpFlagAndToggleMode)
{
    struct Row {
        const char* name;
        bool toggleMode;
        std::vector<int> events;
        bool up;
    };
    // Buttons start up. Only toggle mode flips the flag, and only on a release while the pointer
    // is inside.
    const Row rows[] = {
        {"toggle: one press and release flips", true, {E::PointerInside, E::ButtonDown, E::ButtonUp}, false},
        {"toggle: two clicks flip back", true,
         {E::PointerInside, E::ButtonDown, E::ButtonUp, E::ButtonDown, E::ButtonUp}, true},
        {"toggle: release outside does not flip", true,
         {E::PointerInside, E::ButtonDown, E::PointerOutside, E::ButtonUp}, true},
        {"plain: a click leaves the flag", false, {E::PointerInside, E::ButtonDown, E::ButtonUp}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CImageToggleButton button(row.toggleMode);
        GivePictures(button);
        for (int e : row.events)
            button.DispatchEvent(e);
        EXPECT_EQ(button.IsUp(), row.up);
    }
}

TEST(ImageToggleButtonTest, DownDrawsTheSelectedLookInsideTheWhiteShape)
{
    CImageToggleButton button(false);
    GivePictures(button);
    // Entry 4 is given the selected look. It shows only while the button is down, whatever the
    // hover state.
    button.SetPicture(4, Solid(kSelected));
    EXPECT_EQ(Drawn(button), kNormal);
    button.SetUp(false);
    EXPECT_EQ(Drawn(button), kSelected);
    button.SetState(1);
    EXPECT_EQ(Drawn(button), kSelected);   // hover does not change a selected tab's look
    button.SetUp(true);
    // Once up again, the hover state draws the hover picture.
    EXPECT_EQ(Drawn(button), kHover);
}

} // namespace
