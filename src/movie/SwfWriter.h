#pragma once
// Writes SWF movies: a header, character definitions (shapes, morph shapes,
// bitmaps, edit texts, sprites) and the main timeline. Character ids are
// handed out in order from 1. Used by tests and by the content generator.
//
//   SwfWriter w(8, {0, 4000, 0, 3000}, 12);
//   SwfShapeBuilder b;
//   b.Rectangle({0, 2000, 0, 2000}, b.AddSolidFill({255, 0, 0}), 0);
//   uint16_t id = w.DefineShape(b.Build());
//   w.Timeline().Place(1, id);
//   w.Timeline().ShowFrame();
//   std::vector<uint8_t> bytes = w.Finish(true);

#include "SwfTimelineWriter.h"
#include "SwfTypes.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fnk::swf {

/// What DefineEditText needs for a simple read-only text field.
struct EditTextPlan {
    Rect bounds;
    std::string text;        ///< UTF-8
    uint16_t heightTwips = 240;
    Rgba color;
    uint8_t align = 0;       ///< 0 left, 1 right, 2 centre
    bool multiline = false;
    bool wordWrap = false;
    bool border = false;
    bool html = false;       ///< `text` is HTML
    std::string variable;    ///< the variable the field shows, or none
};

/// What DefineButton2 needs: the characters shown in each state and the
/// action lists run on state transitions.
struct ButtonPlan {
    struct Record {
        uint16_t characterId = 0;
        uint8_t states = 0x0F;   ///< 1 up, 2 over, 4 down, 8 hit area
        uint16_t depth = 1;
        Matrix matrix;
    };
    struct Action {
        uint16_t conditions = 0x08;      ///< transition bits (0x08 over-down to over-up: a release)
        std::vector<uint8_t> actions;    ///< action bytes with their closing End
    };
    std::vector<Record> records;
    std::vector<Action> actions;
    bool trackAsMenu = false;
};

/// What DefineVideoStream declares; the frames follow in VideoFrame tags
/// on a timeline (SwfTimelineWriter::VideoFrame).
struct VideoStreamPlan {
    uint16_t frameCount = 1;
    uint16_t width = 0, height = 0;  ///< pixels
    uint8_t deblocking = 0;          ///< 0 as the packets say, 1 off, 2.. on
    bool smoothing = false;
    uint8_t codec = 2;               ///< 2 H.263, 3 screen video, 4 VP6, 5 VP6 with alpha
};

class SwfWriter {
public:
    /// version 1..10; frame in twips; frame rate in frames per second.
    SwfWriter(uint8_t version, const Rect& frame, double frameRate);

    void SetBackgroundColor(Rgba color);
    /// Chooses DefineShape3, or DefineShape4 when a line style needs caps,
    /// joins or a fill.
    uint16_t DefineShape(const Shape& shape);
    /// A morph between two shapes with matching records and one style group
    /// each; styles pair up by index.
    uint16_t DefineMorphShape(const Shape& start, const Shape& end);
    /// A lossless bitmap with alpha (DefineBitsLossless2, 32-bit pixels).
    uint16_t DefineBitmap(const QImage& image);
    /// A JPEG (or PNG/GIF) file image as DefineBitsJPEG2, or DefineBitsJPEG3
    /// when alpha bytes (width × height) are given.
    uint16_t DefineJpeg(const std::vector<uint8_t>& imageBytes,
                        const std::optional<std::vector<uint8_t>>& alpha = std::nullopt);
    uint16_t DefineEditText(const EditTextPlan& plan);
    uint16_t DefineSprite(const SwfTimelineWriter& timeline);
    /// A button with its state records and transition actions (DefineButton2).
    uint16_t DefineButton(const ButtonPlan& plan);
    uint16_t DefineVideoStream(const VideoStreamPlan& plan);
    /// Any definition tag with its character id written first.
    uint16_t DefineRaw(uint16_t code, const std::vector<uint8_t>& bodyAfterId);

    SwfTimelineWriter& Timeline() { return m_root; }

    /// The whole file; zlib-compressed ("CWS") when compress is true.
    std::vector<uint8_t> Finish(bool compress) const;

private:
    uint16_t NextId() { return m_nextId++; }

    uint8_t m_version;
    Rect m_frame;
    double m_frameRate;
    uint16_t m_nextId = 1;
    std::vector<uint8_t> m_definitions;
    SwfTimelineWriter m_root;
};

} // namespace fnk::swf
