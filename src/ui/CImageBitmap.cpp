/*
 * Holds one picture as an RGB32 QImage and turns it into drawing, an outline region or BMP bytes.
 * Every loader converts into m_image, so the drawing and region code only ever see RGB32 pixels. A
 * deferred file path with m_loaded waits until the first Draw, DrawPart or StretchInto, each of
 * which calls EnsureLoaded before checking for an empty picture. MakeRegion scans rows into runs
 * of non-transparent pixels and merges matching rows into bands. It then unites the bands into a
 * QRegion in batches of kRegionBatch rectangles.
 */
#include "CImageBitmap.h"

#include "AtomicFile.h"
#include "BmpWriter.h"
#include "CDibImage.h"
#include "CResourceLibrary.h"
#include "MovieSnapshot.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Row y of the picture takes the y-th block of Width() words from Pixels(). The top byte is forced
// to 0xFF, so every pixel is opaque whatever alpha the source held.
QImage ImageOf(const CDibImage& dib)
{
    QImage image(dib.Width(), dib.Height(), QImage::Format_RGB32);
    const auto& pixels = dib.Pixels();
    for (int y = 0; y < dib.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint32_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(dib.Width());
        for (int x = 0; x < dib.Width(); ++x)
            row[x] = 0xFF000000u | src[x];
    }
    return image;
}

} // namespace

void CImageBitmap::LoadFromResource(int id)
{
    const QByteArray bytes = CResourceLibrary::PictureBytes(id);
    CDibImage dib;
    // On failure the exception leaves the current picture and the deferred file as they were;
    // PictureBytes can itself raise ResourceError before this point.
    if (!dib.LoadFromMemory({reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())}))
        throw ResourceError(id, "picture " + std::to_string(id) + " of the picture library is damaged: " + dib.Error());
    m_image = ImageOf(dib);
    // Dropping the deferred file stops a later EnsureLoaded from replacing the resource picture
    // with the file.
    m_file.clear();
    m_loaded = false;
}

bool CImageBitmap::LoadFromFile(const QString& path)
{
    CDibImage dib;
    if (!dib.LoadFromFile(std::filesystem::path(path.toStdString()))) {
        // A failed read empties the picture but keeps any deferred file and its loaded flag.
        m_image = QImage();
        return false;
    }
    m_image = ImageOf(dib);
    return true;
}

bool CImageBitmap::LoadFromMemory(std::span<const uint8_t> bytes)
{
    CDibImage dib;
    if (!dib.LoadFromMemory(bytes)) {
        m_image = QImage();
        return false;
    }
    m_image = ImageOf(dib);
    return true;
}

void CImageBitmap::SetDeferredFile(const QString& path)
{
    // The current picture stays in place until the first draw reads the file.
    m_file = path;
    m_loaded = false;
}

void CImageBitmap::EnsureLoaded()
{
    if (m_file.isEmpty() || m_loaded)
        return;
    m_loaded = true;   // a file that cannot be read is not tried at every draw
    LoadFromFile(m_file);
}

void CImageBitmap::SetSize(int width, int height)
{
    m_image = QImage();
    // A zero or negative side leaves the picture empty, so drawing it returns false.
    if (width > 0 && height > 0) {
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(0xFF000000u);
    }
}

bool CImageBitmap::LoadFromMovieSnapshot(std::span<const uint8_t> movie, int width, int height)
{
    const QImage frame = fnk::swf::MovieSnapshot::RenderFirstFrame(movie, QSize(width, height));
    // Unlike the file and memory loaders, a failed render keeps the previous picture.
    if (frame.isNull())
        return false;
    m_image = frame.convertToFormat(QImage::Format_RGB32);
    return true;
}

void CImageBitmap::SetImage(const QImage& image)
{
    m_image = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

void CImageBitmap::Clear()
{
    m_image = QImage();
    m_file.clear();
    m_loaded = false;
}

void CImageBitmap::SetMode(QPainter& painter, RasterOp op)
{
    // A value outside the three cases leaves the painter's current composition mode in place.
    switch (op) {
    case RasterOp::SrcCopy: painter.setCompositionMode(QPainter::CompositionMode_Source); break;
    case RasterOp::SrcAnd: painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case RasterOp::SrcPaint: painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    }
}

bool CImageBitmap::Draw(QPainter& painter, RasterOp op)
{
    EnsureLoaded();
    if (m_image.isNull())
        return false;
    // Saving and restoring keeps the composition mode from leaking into the caller's later
    // drawing.
    painter.save();
    SetMode(painter, op);
    painter.drawImage(0, 0, m_image);
    painter.restore();
    return true;
}

bool CImageBitmap::DrawPart(QPainter& painter, const QRect& source, RasterOp op)
{
    EnsureLoaded();
    if (m_image.isNull())
        return false;
    painter.save();
    SetMode(painter, op);
    // Only the source rectangle of the picture is copied, with its top-left corner landing on (0,
    // 0).
    painter.drawImage(QPoint(0, 0), m_image, source);
    painter.restore();
    return true;
}

bool CImageBitmap::Stretch(QPainter& painter, int width, int height)
{
    return StretchInto(painter, QRect(0, 0, width, height));
}

bool CImageBitmap::StretchInto(QPainter& painter, const QRect& target)
{
    EnsureLoaded();
    if (m_image.isNull())
        return false;
    painter.save();
    // Stretching always replaces the target, with smooth scaling; no RasterOp applies here.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_image);
    painter.restore();
    return true;
}

std::optional<QRegion> CImageBitmap::MakeRegion(int64_t colour) const
{
    if (m_image.isNull())
        return std::nullopt;
    const int w = m_image.width(), h = m_image.height();
    // The platform word has red in the low byte; the pixels blue.
    uint32_t transparent = 0;
    if (colour == -1) {
        // The bottom-left pixel (row h - 1, column 0) is already in the pixels' byte order, so it
        // needs no swap.
        transparent = reinterpret_cast<const QRgb*>(m_image.constScanLine(h - 1))[0] & 0xFFFFFFu;
    } else {
        const uint32_t c = static_cast<uint32_t>(colour);
        // Red and blue bytes swap. For example, 0x0000FF (red in the platform word) becomes
        // 0xFF0000, which is red in the pixels.
        transparent = (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }

    // Runs are gathered per row; a row whose runs match the row above
    // only makes the rectangles of that band taller, so a plain shape
    // gives one rectangle per change of outline rather than one per row.
    QRegion result;
    std::vector<QRect> batch;
    batch.reserve(kRegionBatch);
    std::vector<QRect> band, row;
    // Each flush makes a QRegion from up to kRegionBatch rectangles and unites it into result,
    // then empties the batch.
    const auto flush = [&] {
        if (batch.empty())
            return;
        QRegion part;
        part.setRects(batch.data(), static_cast<int>(batch.size()));
        result = result.united(part);
        batch.clear();
    };
    // Moves the finished band's rectangles into the batch in left-to-right order, flushing
    // whenever the batch reaches kRegionBatch.
    const auto closeBand = [&] {
        for (const QRect& r : band) {
            batch.push_back(r);
            if (static_cast<int>(batch.size()) == kRegionBatch)
                flush();
        }
        band.clear();
    };
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        row.clear();
        int x = 0;
        while (x < w) {
            // Only the low 24 bits are compared, so the alpha byte never decides whether a pixel
            // is transparent.
            if ((line[x] & 0xFFFFFFu) == transparent) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && (line[x] & 0xFFFFFFu) != transparent)
                ++x;
            // Each run becomes a rectangle one pixel high; a row with no opaque pixels leaves row
            // empty.
            row.emplace_back(start, y, x - start, 1);
            ++x;   // the transparent pixel that ended the run
        }
        // Runs match when both rows have the same count and each pair has the same left and right
        // edges. For example, rows 0 to 2, each with one run from x 2 to 5, end as one rectangle
        // at 2,0 of 4 by 3. An all-transparent row empties band, so the next row starts a new one.
        const bool sameRuns = !band.empty() && band.size() == row.size()
                              && std::equal(band.begin(), band.end(), row.begin(), [](const QRect& a, const QRect& b) {
                                     return a.left() == b.left() && a.right() == b.right();
                                 });
        if (sameRuns) {
            for (QRect& r : band)
                r.setBottom(y);
        } else {
            closeBand();
            band = row;
        }
    }
    // The last band and any partial batch still have to be added once the rows run out.
    closeBand();
    flush();
    return result;
}

QRegion CImageBitmap::MakeRegionOrBounds(int64_t colour) const
{
    auto region = MakeRegion(colour);
    // An empty picture has width and height 0, so this rectangle is empty too. A picture made
    // entirely of the transparent colour gets the empty region from MakeRegion, not the bounds.
    return region ? *region : QRegion(0, 0, Width(), Height());
}

std::vector<uint8_t> CImageBitmap::BmpBytes() const
{
    if (m_image.isNull())
        return {};
    return fnk::swf::BmpWriter::Write32(m_image);
}

bool CImageBitmap::WriteBmp(const QString& path) const
{
    if (m_image.isNull())
        return false;
    const auto bytes = BmpBytes();
    // The result is false for an empty picture or when the atomic write reports failure.
    return fnk::WriteFileAtomically(std::filesystem::path(path.toStdString()), std::span<const uint8_t>(bytes));
}
