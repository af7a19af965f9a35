#pragma once
// A small movie with one button, for the tests of mouse input on the movie
// control and the calendar: a white stage of 372 x 654 pixels (drawn at
// half size on the calendar), a brown "figure" rectangle and a red button.
// Pressing the button raises FSCommand "pressed"; releasing it over the
// button raises FSCommand "fennock" with the given arguments.

#include "SwfActionBuilder.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <QRect>

#include <string>
#include <vector>

namespace buttonmovie {

inline constexpr int kStageWidth = 372, kStageHeight = 654;
/// In stage pixels.
inline const QRect kButton(20, 20, 100, 100);
inline const QRect kFigure(100, 300, 172, 300);

inline std::vector<uint8_t> Write(const std::string& fennockArguments)
{
    using namespace fnk::swf;
    auto twips = [](const QRect& r) {
        return Rect{r.left() * 20, (r.right() + 1) * 20, r.top() * 20, (r.bottom() + 1) * 20};
    };
    SwfWriter w(6, {0, kStageWidth * 20, 0, kStageHeight * 20}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    SwfShapeBuilder figure;
    figure.Rectangle(twips(kFigure), figure.AddSolidFill({150, 90, 40, 255}), 0);
    const uint16_t figureId = w.DefineShape(figure.Build());
    SwfShapeBuilder face;
    face.Rectangle(twips(kButton), face.AddSolidFill({220, 30, 30, 255}), 0);
    const uint16_t faceId = w.DefineShape(face.Build());
    ButtonPlan button;
    button.records.push_back({faceId, 0x0F, 1, {}});
    button.actions.push_back({0x04, SwfActionBuilder().FsCommand("pressed", "").Bytes()});
    button.actions.push_back({0x08, SwfActionBuilder().FsCommand("fennock", fennockArguments).Bytes()});
    const uint16_t buttonId = w.DefineButton(button);
    w.Timeline().Place(1, figureId);
    w.Timeline().Place(2, buttonId);
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

} // namespace buttonmovie
