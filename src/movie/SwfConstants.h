#pragma once
// Tag codes, style kinds and the limits that keep hostile movies bounded.
// Every number the SWF reader, player and writer share lives here.

#include "swf/SwfContainer.h"

#include <cstddef>
#include <cstdint>

namespace fnk::swf {

/// Tag codes of the SWF tag header (upper ten bits of the first word).
enum class TagCode : uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    FileAttributes = 69,
    PlaceObject3 = 70,
    CSMTextSettings = 74,
    DefineFont3 = 75,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineBitsJpeg4 = 90,
};

/// Fill style kinds (FILLSTYLE type byte).
enum class FillKind : uint8_t {
    Solid = 0x00,
    LinearGradient = 0x10,
    RadialGradient = 0x12,
    FocalGradient = 0x13,
    RepeatingBitmap = 0x40,
    ClippedBitmap = 0x41,
    RepeatingBitmapHard = 0x42,
    ClippedBitmapHard = 0x43,
};

/// AVM1 action codes the player understands.
enum class ActionCode : uint8_t {
    End = 0x00,
    NextFrame = 0x04,
    PreviousFrame = 0x05,
    Play = 0x06,
    Stop = 0x07,
    Pop = 0x17,
    SetTarget2 = 0x20,
    GotoFrame = 0x81,
    GetUrl = 0x83,
    StoreRegister = 0x87,
    ConstantPool = 0x88,
    SetTarget = 0x8B,
    GotoLabel = 0x8C,
    Push = 0x96,
    Jump = 0x99,
    GetUrl2 = 0x9A,
    If = 0x9D,
    GotoFrame2 = 0x9F,
};

constexpr uint32_t kTwipsPerPixel = 20;

// Limits against hostile input. A real movie of the era is far below each.
// The container's bounds (kMaxInflatedSize, kMaxTagCount) are in swf/SwfContainer.h.
constexpr int kMaxBitmapSide = 4096;                      ///< decoded bitmap width/height
constexpr size_t kMaxBitmapPixels = 4096u * 4096u;
/// Decoded bitmaps of one movie together (two of the largest bitmaps).
constexpr size_t kMaxDecodedBitmapBytes = 2 * kMaxBitmapPixels * 4;
/// Bitmap pixels one frame may decode. A larger bitmap is decoded over
/// several frames (a JPEG that large at a fraction of its size).
constexpr int64_t kMaxBitmapPixelsPerStep = 2048 * 2048;
constexpr int kMaxSpriteNesting = 32;                     ///< nested sprite definitions / instances
constexpr size_t kMaxDisplayListSize = 4096;              ///< objects on one timeline
constexpr size_t kMaxShapeRecords = 500000;               ///< records in one shape
constexpr size_t kMaxStyles = 65535;
constexpr int kMaxActionsPerFrame = 20000;                ///< actions run per timeline tick
constexpr int kMaxGotosPerTick = 256;                     ///< frame jumps per tick
constexpr int kMaxFrames = 16000;                         ///< frames in one timeline
constexpr size_t kMaxActionStack = 4096;
constexpr size_t kMaxTotalObjects = 20000;                ///< display objects over all timelines
constexpr int kMaxRenderSide = 8192;                      ///< output image width/height

} // namespace fnk::swf
