#pragma once
// CImageBitmap: one picture of a window, held by value.
//
// How windows use it:
//   CImageBitmap back;
//   back.LoadFromResource(fnk::pictures::kMessageBack);   // raises ResourceError
//   back.Draw(painter);                                   // at (0, 0) of the painter
//   std::optional<QRegion> shape = back.MakeRegion(0xFFFFFF);  // white outside
// Pictures also come from files (LoadFromFile, or SetDeferredFile to load at
// the first draw), from BMP bytes in memory (thumbnails inside packages) and
// from a movie rendered by the movie engine (LoadFromMovieSnapshot).
//
// Colours given to MakeRegion are in the platform's red-green-blue word
// (red in the low byte, 0x00BBGGRR); -1 takes the bottom-left pixel.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

/// How a picture combines with what is under it.
enum class RasterOp {
    SrcCopy,    ///< replaces the target
    SrcAnd,     ///< target AND picture (draws a mask)
    SrcPaint,   ///< target OR picture (draws a picture over a mask)
};

class CImageBitmap {
public:
    /// Rectangles gathered before they are united into the region.
    static constexpr int kRegionBatch = 200;

    CImageBitmap() = default;

    /// Loads picture id from the picture library. Raises ResourceError when
    /// the library or the id is missing.
    void LoadFromResource(int id);
    /// Reads a BMP file; false (and an empty picture) when it cannot be read.
    bool LoadFromFile(const QString& path);
    /// Reads a BMP file image held in memory.
    bool LoadFromMemory(std::span<const uint8_t> bytes);
    /// Records a file to load at the first draw (nothing is read now).
    void SetDeferredFile(const QString& path);
    const QString& DeferredFile() const noexcept { return m_file; }
    bool HasDeferredFile() const noexcept { return !m_file.isEmpty(); }
    /// Loads the deferred file if it is set and not loaded yet.
    void EnsureLoaded();
    /// Drops the picture and makes an empty (black) one of that size.
    void SetSize(int width, int height);
    /// Renders the first frame of a movie (SWF bytes) at the given size.
    bool LoadFromMovieSnapshot(std::span<const uint8_t> movie, int width, int height);
    /// Takes a picture drawn elsewhere.
    void SetImage(const QImage& image);
    /// Drops the picture and the deferred file.
    void Clear();

    bool IsEmpty() const noexcept { return m_image.isNull(); }
    int Width() const noexcept { return m_image.width(); }
    int Height() const noexcept { return m_image.height(); }
    QSize Size() const noexcept { return m_image.size(); }
    /// The picture (RGB32); draw into it through a QPainter for changes.
    const QImage& Image() const noexcept { return m_image; }
    QImage& Image() noexcept { return m_image; }

    /// Copies the picture to (0, 0) of the painter's target. Returns false
    /// (drawing nothing) when the picture is empty.
    bool Draw(QPainter& painter, RasterOp op = RasterOp::SrcCopy);
    /// Copies the source rectangle to (0, 0) of the target.
    bool DrawPart(QPainter& painter, const QRect& source, RasterOp op = RasterOp::SrcCopy);
    /// Scales the whole picture to width x height at (0, 0).
    bool Stretch(QPainter& painter, int width, int height);
    /// Scales the whole picture into a rectangle.
    bool StretchInto(QPainter& painter, const QRect& target);

    /// The region of every pixel whose colour (low 24 bits) differs from
    /// the transparent colour. Nothing for an empty picture.
    std::optional<QRegion> MakeRegion(int64_t colour) const;
    /// The same, as the rectangle 0,0,width,height when no region comes out.
    QRegion MakeRegionOrBounds(int64_t colour) const;

    /// Writes the picture as a 32-bit bottom-up BMP file (atomically).
    bool WriteBmp(const QString& path) const;
    /// The same BMP as bytes.
    std::vector<uint8_t> BmpBytes() const;

private:
    static void SetMode(QPainter& painter, RasterOp op);

    QImage m_image;
    QString m_file;
    bool m_loaded = false;
};
