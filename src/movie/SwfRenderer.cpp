#include "SwfRenderer.h"

#include "SwfConstants.h"
#include "SwfFilters.h"
#include "SwfShapeParser.h"
#include "SwfTextFont.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <QStringDecoder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace fnk::swf {

namespace {

constexpr int kMaxDrawsPerRender = 200000;
/// Masks inside masks each take two layers; deeper ones are drawn unmasked.
constexpr size_t kMaxMaskNesting = 8;

// What drawing one frame may cost, whatever the movie holds. Every draw is
// charged the canvas pixels its bounds cover and the work of its edges:
// each path element, and each scan line an edge crosses on the canvas
// (what the rasterizer walks). Every offscreen layer (masks, blend modes,
// filters) is charged the pixels it takes, and filters their work
// (kFilterCanvasesPerFrame). Pixel budgets are counted in whole
// canvases so a larger window keeps the same picture. What comes after a
// spent budget is left out (a layer falls back to drawing straight onto
// what lies below). The budget counts work, not time, so a frame draws the
// same on every machine.
constexpr double kDrawCanvasesPerFrame = 40;    ///< canvas-sized draws
constexpr double kLayerCanvasesPerFrame = 12;   ///< canvas-sized layers
/// Elements, edge crossings and objects measured. A crossing of a dense
/// path costs about a quarter of a microsecond to fill.
constexpr double kMaxWorkPerFrame = 3e5;
/// One draw crossing more scan lines than this is left out.
constexpr double kMaxCrossingsPerDraw = 1.5e5;
/// Anti-aliased filling slows down sharply with many edges on each scan
/// line; a path denser than this is filled without anti-aliasing.
constexpr double kMaxAntialiasedEdgesPerRow = 48;

/// Bitmap pixels recoloured by colour transforms in one frame; past it a
/// bitmap is drawn with its alpha multiplier only.
constexpr int64_t kMaxRecolouredPixels = 1024 * 1024;
/// Bitmap pixels decoded in one frame. A bitmap of at most this many
/// pixels is decoded whole: the first one a frame draws always, others
/// wait for a later frame once this is spent. A larger bitmap is decoded a
/// share at a time within it, over several frames, and drawn once it is
/// whole (a part of a picture, or one that fills in row by row, would show
/// what the movie never meant to show). Each bitmap is decoded once.
constexpr int64_t kMaxDecodedPixelsPerFrame = kMaxBitmapPixelsPerStep;
/// Bitmap pixels decoded for a one-shot picture: as many as the movie may
/// hold decoded at once, so a picture shows every bitmap that fits.
constexpr int64_t kMaxDecodedPixelsPerPicture = int64_t(kMaxDecodedBitmapBytes / 4);

QTransform ToQ(const Matrix& m) { return QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty); }

QColor ToColor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

/// How a display object with a blend mode is put onto what lies below it:
/// drawn alone into a transparent layer, then composited with the mode.
/// Add and subtract have no exact QPainter mode (subtract is done by hand);
/// the others map onto QPainter's composition modes. Invert turns what lies
/// below the object's ink to its inverse. Alpha and erase change the layer
/// of the nearest ancestor drawn into a layer of its own (by a blend mode
/// or filters): alpha keeps that layer only as far as the object is
/// opaque, erase takes away as much as the object is opaque. Without such
/// an ancestor they are drawn as normal objects.
enum class Blend { Normal, Layer, Add, Subtract, Composition, Invert, Alpha, Erase };

Blend BlendOf(uint8_t mode)
{
    switch (mode) {
    case 2: return Blend::Layer;
    case 8: return Blend::Add;
    case 9: return Blend::Subtract;
    case 10: return Blend::Invert;
    case 11: return Blend::Alpha;
    case 12: return Blend::Erase;
    case 3: case 4: case 5: case 6: case 7: case 13: case 14: return Blend::Composition;
    default: return Blend::Normal;
    }
}

QPainter::CompositionMode CompositionOf(uint8_t mode)
{
    switch (mode) {
    case 3: return QPainter::CompositionMode_Multiply;
    case 4: return QPainter::CompositionMode_Screen;
    case 5: return QPainter::CompositionMode_Lighten;
    case 6: return QPainter::CompositionMode_Darken;
    case 7: return QPainter::CompositionMode_Difference;
    case 8: return QPainter::CompositionMode_Plus;
    case 13: return QPainter::CompositionMode_Overlay;
    case 14: return QPainter::CompositionMode_HardLight;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

/// Subtracts a premultiplied layer from the image under it: each colour
/// channel goes down by the layer's, never below zero; alpha stays. The
/// origins are where each image's top left lies on the canvas.
void SubtractLayer(QImage& under, QPoint underOrigin, const QImage& layer, QPoint layerOrigin)
{
    const QRect common = QRect(underOrigin, under.size()).intersected(QRect(layerOrigin, layer.size()));
    for (int cy = common.top(); cy <= common.bottom(); ++cy) {
        // Written through the const scan line so the image is not detached
        // from the painter drawing into it.
        auto* d = reinterpret_cast<QRgb*>(const_cast<uchar*>(under.constScanLine(cy - underOrigin.y()))) +
                  (common.left() - underOrigin.x());
        const auto* s = reinterpret_cast<const QRgb*>(layer.constScanLine(cy - layerOrigin.y())) +
                        (common.left() - layerOrigin.x());
        for (int x = 0; x < common.width(); ++x) {
            if (qAlpha(s[x]) == 0)
                continue;
            const int a = qAlpha(d[x]);
            d[x] = qRgba(std::max(0, qRed(d[x]) - qRed(s[x])), std::max(0, qGreen(d[x]) - qGreen(s[x])),
                         std::max(0, qBlue(d[x]) - qBlue(s[x])), a);
        }
    }
}

double ToLinear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int FromLinear(double c)
{
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(c * 255.0)), 0, 255);
}

/// Stops of a gradient interpolated in linear RGB, approximated by extra
/// stops between each pair (QGradient interpolates in sRGB).
QGradientStops LinearRgbStops(const QGradientStops& in)
{
    constexpr int kSteps = 12;
    QGradientStops out;
    for (qsizetype i = 0; i + 1 < in.size(); ++i) {
        const auto& [p0, c0] = in[i];
        const auto& [p1, c1] = in[i + 1];
        for (int k = 0; k < kSteps; ++k) {
            double t = double(k) / kSteps;
            QColor c(FromLinear(ToLinear(c0.red()) * (1 - t) + ToLinear(c1.red()) * t),
                     FromLinear(ToLinear(c0.green()) * (1 - t) + ToLinear(c1.green()) * t),
                     FromLinear(ToLinear(c0.blue()) * (1 - t) + ToLinear(c1.blue()) * t),
                     static_cast<int>(std::lround(c0.alpha() * (1 - t) + c1.alpha() * t)));
            out.append({p0 + (p1 - p0) * t, c});
        }
    }
    out.append(in.back());
    return out;
}

/// The colours of a gradient whose ratios do not rise in order, sampled at
/// every ratio: a ratio takes the first stop (in the order given) at or
/// beyond it and blends from the stop just before that one; past every
/// stop it takes the last one's colour.
QGradientStops UnorderedRamp(const std::vector<GradientStop>& given, const ColorTransform& cx, bool linearRgb)
{
    QGradientStops out;
    auto mix = [linearRgb](int a, int b, double t) {
        if (!linearRgb)
            return static_cast<int>(std::lround(a + (b - a) * t));
        return FromLinear(ToLinear(a) + (ToLinear(b) - ToLinear(a)) * t);
    };
    for (int r = 0; r <= 255; ++r) {
        size_t k = 0;
        while (k < given.size() && given[k].ratio < r)
            ++k;
        Rgba c;
        if (k == given.size()) {
            c = given.back().color;
        } else if (k == 0) {
            c = given.front().color;
        } else {
            const GradientStop& a = given[k - 1];
            const GradientStop& b = given[k];
            const double t = b.ratio > a.ratio ? double(r - a.ratio) / (b.ratio - a.ratio) : 1.0;
            c = {uint8_t(mix(a.color.r, b.color.r, t)), uint8_t(mix(a.color.g, b.color.g, t)),
                 uint8_t(mix(a.color.b, b.color.b, t)),
                 uint8_t(std::lround(a.color.a + (b.color.a - a.color.a) * t))};
        }
        out.append({r / 255.0, ToColor(cx.Apply(c))});
    }
    return out;
}

class RenderContext {
public:
    RenderContext(const SwfPlayer& player, QImage& target, BitmapDecoding decoding)
        : m_player(player), m_lib(player.Library()), m_target(target),
          m_decodeBudget(decoding == BitmapDecoding::Picture ? kMaxDecodedPixelsPerPicture : kMaxDecodedPixelsPerFrame)
    {
        const Rect& f = m_lib.Header().frame;
        const double fw = f.Width() > 0 ? f.Width() : 20.0 * target.width();
        const double fh = f.Height() > 0 ? f.Height() : 20.0 * target.height();
        m_scale = std::min(target.width() / fw, target.height() / fh);
        const double ox = (target.width() - fw * m_scale) / 2 - (f.Width() > 0 ? f.xMin : 0) * m_scale;
        const double oy = (target.height() - fh * m_scale) / 2 - (f.Height() > 0 ? f.yMin : 0) * m_scale;
        m_base = {m_scale, 0, 0, m_scale, ox, oy};
        const double canvas = double(target.width()) * target.height();
        m_pixelsLeft = canvas * kDrawCanvasesPerFrame;
        m_layerPixelsLeft = canvas * kLayerCanvasesPerFrame;
        m_filterWorkLeft = canvas * kFilterCanvasesPerFrame;
    }

    void Draw()
    {
        QPainter p(&m_target);
        Prepare(p);
        DrawInstance(p, m_player.Root(), m_base, ColorTransform{}, -1, false);
    }

    /// Draws one clip's content (not its own placement) with `m` from its
    /// twips to the target's pixels.
    void DrawClip(const SwfTimelineInstance& inst, const Matrix& m, const ColorTransform& cx)
    {
        QPainter p(&m_target);
        Prepare(p);
        DrawInstance(p, inst, m, cx, inst.Nesting(), false);
    }

    RenderStats Stats() const { return m_stats; }

private:
    static void Prepare(QPainter& p)
    {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    /// The canvas rectangle a painter draws on: the whole canvas, or the
    /// part a layer covers.
    static QRect Area(const QPainter& p) { return p.window(); }

    /// A transparent layer over `area` of the canvas, charged to the layer
    /// budget; a null image when the budget is spent.
    QImage NewLayer(const QRect& area)
    {
        const double pixels = double(area.width()) * area.height();
        if (area.isEmpty() || pixels > m_layerPixelsLeft) {
            ++m_stats.refusedLayers;
            return {};
        }
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            return layer;
        m_layerPixelsLeft -= pixels;
        m_stats.layerPixels += static_cast<int64_t>(pixels);
        layer.fill(Qt::transparent);
        return layer;
    }

    /// A painter on a layer whose canvas rectangle is `area`: it takes the
    /// same transforms as a painter on the whole canvas.
    static void Attach(QPainter& p, const QRect& area)
    {
        p.setWindow(area);
        p.setViewport(0, 0, area.width(), area.height());
        Prepare(p);
    }

    /// Charges a draw covering `local` under `t` (clipped to the painter's
    /// area) that walks `elements` path elements whose edges cross
    /// `crossings` scan lines. False when the frame's budget cannot pay for
    /// it (the draw is left out); sets the painter's anti-aliasing for it.
    bool Spend(QPainter& p, const QTransform& t, const QRectF& local, double elements, double crossings = 0)
    {
        const QRectF whole = t.mapRect(local);
        const QRectF device = whole.intersected(QRectF(Area(p)));
        const double pixels = device.isValid() ? device.width() * device.height() : 0.0;
        const double work = elements + crossings;
        if (pixels > m_pixelsLeft || work > m_workLeft || crossings > kMaxCrossingsPerDraw) {
            ++m_stats.refusedDraws;
            return false;
        }
        p.setRenderHint(QPainter::Antialiasing,
                        crossings <= kMaxAntialiasedEdgesPerRow * std::max(1.0, whole.height()));
        m_pixelsLeft -= pixels + 1;
        m_workLeft -= work + 1;
        m_stats.drawnPixels += static_cast<int64_t>(pixels);
        return true;
    }

    /// True when the bitmap is decoded already or this frame may decode it.
    bool MayDecode(const BitmapCharacter& b)
    {
        if (!b.bitmap || b.bitmap->Decoded())
            return true;
        const int64_t pixels = std::max<int64_t>(int64_t(b.width) * b.height, 1);
        if (pixels <= kMaxDecodedPixelsPerFrame) {
            if (m_decodedPixels > 0 && m_decodedPixels + pixels > m_decodeBudget) {
                ++m_stats.deferredBitmaps;
                return false;
            }
            m_decodedPixels += pixels;
            m_stats.decodedPixels += pixels;
            return true;
        }
        const int64_t left = m_decodeBudget - m_decodedPixels;
        if (left <= 0 || (m_decodedPixels > 0 && b.bitmap->NextStepPixels() > left)) {
            ++m_stats.deferredBitmaps;
            return false;
        }
        const int64_t spent = b.bitmap->Advance(left);
        m_decodedPixels += spent;
        m_stats.decodedPixels += spent;
        if (!b.bitmap->Decoded()) {
            ++m_stats.deferredBitmaps;
            return false;
        }
        return true;
    }

    /// Canvas pixels per unit of local length along the most stretched axis.
    static double DeviceScale(const Matrix& m) { return std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)); }

    /// Where an object can leave ink on the canvas (a conservative box),
    /// or nothing when it draws nothing. Each object measured costs one
    /// unit of work; an empty box comes back once the work is spent.
    std::optional<QRectF> InkBounds(const SwfDisplayObject& obj, const Matrix& parent, int nesting)
    {
        if (--m_workLeft < 0 || nesting > kMaxSpriteNesting + 2)
            return std::nullopt;
        const Matrix m = obj.matrix.Then(parent);
        const QTransform t = ToQ(m);
        if (obj.instance && obj.instance->textField) {
            const Rect& r = obj.instance->textField->bounds;
            return t.mapRect(QRectF(r.xMin, r.yMin, double(r.xMax) - r.xMin, double(r.yMax) - r.yMin).adjusted(0, 0, 0, 40))
                .adjusted(-2, -2, 2, 2);
        }
        if (obj.instance) {
            std::optional<QRectF> all;
            // What the clip draws by script (strokes reach a little past
            // the bounds their paths give).
            if (Rect d; !obj.instance->drawing.Empty() && obj.instance->drawing.Bounds(d))
                all = t.mapRect(QRectF(d.xMin, d.yMin, double(d.xMax) - d.xMin, double(d.yMax) - d.yMin))
                          .adjusted(-4, -4, 4, 4);
            for (const SwfAttachedBitmap& b : obj.instance->bitmaps)
                if (b.image && !b.image->isNull()) {
                    const QRectF r = t.mapRect(QRectF(0, 0, b.image->width() * 20.0, b.image->height() * 20.0))
                                         .adjusted(-2, -2, 2, 2);
                    all = all ? all->united(r) : r;
                }
            for (const auto& [depth, child] : obj.instance->objects) {
                if (!child.visible && child.clipDepth == 0)
                    continue;
                const auto b = InkBounds(child, m, nesting + 1);
                if (b)
                    all = all ? all->united(*b) : *b;
            }
            return all;
        }
        const Character* c = m_lib.Find(obj.characterId);
        if (!c)
            return std::nullopt;
        // Anti-aliasing and cosmetic pens reach a pixel or two further.
        auto device = [&](const QRectF& local) { return t.mapRect(local).adjusted(-2, -2, 2, 2); };
        auto rect = [](const Rect& r) {
            return QRectF(r.xMin, r.yMin, double(r.xMax) - r.xMin, double(r.yMax) - r.yMin);
        };
        if (const auto* s = std::get_if<ShapeCharacter>(c))
            return device(s->geometry.ink);
        if (const auto* mo = std::get_if<MorphCharacter>(c)) {
            const double width = [&] {
                double w = 0;
                for (const auto* g : {&mo->morph.startStyles, &mo->morph.endStyles})
                    for (const LineStyle& l : g->lines)
                        w = std::max<double>(w, l.width);
                return w;
            }();
            const double half = width / 2 + 20;
            return device(rect(mo->morph.startBounds).united(rect(mo->morph.endBounds)).adjusted(-half, -half, half, half));
        }
        if (const auto* e = std::get_if<EditTextCharacter>(c))
            return device(rect(e->bounds).adjusted(0, 0, 0, 40));
        if (std::holds_alternative<TextCharacter>(*c)) {
            // Glyphs may reach past a text's declared box; the whole canvas
            // is assumed.
            return QRectF(m_target.rect());
        }
        if (const auto* b = std::get_if<BitmapCharacter>(c))
            return device(QRectF(0, 0, b->width, b->height));
        if (const auto* v = std::get_if<VideoCharacter>(c))
            return device(QRectF(0, 0, v->width * 20.0, v->height * 20.0));
        return std::nullopt;
    }

    /// The canvas pixels a layer for `obj` needs under painter p: its ink
    /// bounds within p's area, to whole pixels.
    QRect LayerArea(const QPainter& p, const SwfDisplayObject& obj, const Matrix& parent, int nesting)
    {
        const auto ink = InkBounds(obj, parent, nesting);
        if (!ink)
            return {};
        return ink->toAlignedRect().intersected(Area(p));
    }

    /// One active mask while a display list is drawn: what is drawn under
    /// it goes to its own layer, cut to the mask's ink when it ends.
    /// A mask without ink on this area (discard) hides its whole range.
    struct MaskLayer {
        uint16_t clipDepth = 0;
        QRect area;
        QImage layer;
        QImage mask;
        std::unique_ptr<QPainter> painter;
        bool discard = false;
    };

    /// Draws a display list in depth order. Masks form a stack: a mask
    /// covers the depths above it up to its clip depth, and a mask that
    /// starts inside another stays inside it until its own range ends, so
    /// what it covers shows only where every mask on the stack has ink.
    void DrawList(QPainter& p, const SwfTimelineInstance& inst, const Matrix& m, const ColorTransform& cx, int nesting,
                  bool maskMode)
    {
        if (nesting > kMaxSpriteNesting + 2)
            return;
        // Held by pointer: a painter keeps the address of its image.
        std::vector<std::unique_ptr<MaskLayer>> masks;
        auto painter = [&]() -> QPainter& {
            for (auto it = masks.rbegin(); it != masks.rend(); ++it)
                if ((*it)->painter)
                    return *(*it)->painter;
            return p;
        };
        auto discarding = [&] {
            return std::any_of(masks.begin(), masks.end(), [](const auto& ml) { return ml->discard; });
        };
        auto pop = [&]() {
            std::unique_ptr<MaskLayer> top = std::move(masks.back());
            masks.pop_back();
            if (!top->painter)
                return;
            top->painter->setTransform(QTransform());
            top->painter->setOpacity(1);
            top->painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            top->painter->drawImage(top->area.topLeft(), top->mask);
            top->painter.reset();
            QPainter& under = painter();
            under.save();
            under.setTransform(QTransform());
            under.setOpacity(1);
            under.drawImage(top->area.topLeft(), top->layer);
            under.restore();
        };
        for (const auto& [depth, obj] : inst.objects) {
            while (!masks.empty() && depth > masks.back()->clipDepth)
                pop();
            if (obj.clipDepth == 0) {
                if (!discarding())
                    DrawObject(painter(), obj, m, cx, nesting, maskMode);
                continue;
            }
            // Drawn as part of a mask, a mask shape adds no ink; one that
            // would nest too deep, or finds the layer budget spent, leaves
            // its range unmasked.
            if (maskMode || obj.clipDepth <= depth || masks.size() >= kMaxMaskNesting)
                continue;
            auto ml = std::make_unique<MaskLayer>();
            ml->clipDepth = obj.clipDepth;
            if (discarding()) {
                masks.push_back(std::move(ml));
                continue;
            }
            // The layers cover only where the mask has ink: what it covers
            // shows nowhere else.
            ml->area = LayerArea(painter(), obj, m, nesting);
            if (ml->area.isEmpty()) {
                ml->discard = true;
                masks.push_back(std::move(ml));
                continue;
            }
            ml->layer = NewLayer(ml->area);
            ml->mask = ml->layer.isNull() ? QImage() : NewLayer(ml->area);
            if (ml->layer.isNull() || ml->mask.isNull())
                continue;
            {
                QPainter mp(&ml->mask);
                Attach(mp, ml->area);
                DrawObject(mp, obj, m, cx, nesting, true, true);
            }
            ml->painter = std::make_unique<QPainter>(&ml->layer);
            Attach(*ml->painter, ml->area);
            masks.push_back(std::move(ml));
        }
        while (!masks.empty())
            pop();
    }

    void DrawObject(QPainter& p, const SwfDisplayObject& obj, const Matrix& parent, const ColorTransform& parentCx,
                    int nesting, bool maskMode, bool isMask = false)
    {
        if (!obj.visible && !isMask)
            return;
        if (obj.instance && obj.instance->isScriptMask && !isMask && !maskMode)
            return;  // a clip masking another by script shows only through it
        if (++m_draws > kMaxDrawsPerRender)
            return;
        const Matrix m = obj.matrix.Then(parent);
        const ColorTransform cx = parentCx.Compose(obj.colorTransform);
        // Blend modes past hard light (14) are undefined; the reference
        // player leaves such objects out.
        if (!maskMode && obj.blendMode > 14)
            return;
        Blend blend = maskMode ? Blend::Normal : BlendOf(obj.blendMode);
        if ((blend == Blend::Alpha || blend == Blend::Erase) && m_layerParents == 0)
            blend = Blend::Normal;
        const bool filtered = !maskMode && !obj.filters.empty();
        if ((blend != Blend::Normal || filtered) && DrawLayered(p, obj, parent, m, cx, nesting, blend))
            return;
        DrawCharacter(p, obj, m, cx, nesting, maskMode);
    }

    /// Draws an object alone into a layer over its ink (grown by the reach
    /// of its filters), applies its filters to the layer and puts the layer
    /// onto p with the blend mode. False when no layer could be had: the
    /// object is then drawn straight onto p.
    bool DrawLayered(QPainter& p, const SwfDisplayObject& obj, const Matrix& parent, const Matrix& m,
                     const ColorTransform& cx, int nesting, Blend blend)
    {
        const auto ink = InkBounds(obj, parent, nesting);
        if (!ink)
            return true;
        // Filter lengths are stage pixels: canvas pixels per stage pixel.
        const double scale = m_scale * 20;
        QMargins reach;
        for (const SwfFilter& f : obj.filters)
            reach += FilterReach(f, scale);
        // Past the painter's area the layer reaches only so far: what lies
        // further out would show blurred so faintly it is left out.
        const QMargins overhang(std::min(reach.left(), kMaxFilterOverhang), std::min(reach.top(), kMaxFilterOverhang),
                                std::min(reach.right(), kMaxFilterOverhang), std::min(reach.bottom(), kMaxFilterOverhang));
        const QRect area = ink->toAlignedRect().marginsAdded(reach).intersected(Area(p).marginsAdded(overhang));
        if (area.isEmpty())
            return true;
        QImage layer = NewLayer(area);
        if (layer.isNull())
            return false;
        {
            QPainter lp(&layer);
            Attach(lp, area);
            ++m_layerParents;
            DrawCharacter(lp, obj, m, cx, nesting, false);
            --m_layerParents;
        }
        const double pixels = double(area.width()) * area.height();
        for (const SwfFilter& f : obj.filters) {
            const double cost = FilterCost(f, pixels);
            if (cost > m_filterWorkLeft) {
                ++m_stats.refusedFilters;
                continue;
            }
            m_filterWorkLeft -= cost;
            m_stats.filterWork += cost;
            ApplyFilter(layer, f, scale);
        }
        if (blend == Blend::Subtract) {
            if (p.device() && p.device()->devType() == QInternal::Image)
                SubtractLayer(*static_cast<QImage*>(p.device()), Area(p).topLeft(), layer, area.topLeft());
            return true;
        }
        QPainter::CompositionMode mode = CompositionOf(obj.blendMode);
        if (blend == Blend::Invert) {
            // White as opaque as the object: the difference with it turns
            // what lies below to its inverse there.
            mode = QPainter::CompositionMode_Difference;
            for (int y = 0; y < layer.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
                for (int x = 0; x < layer.width(); ++x) {
                    const int a = qAlpha(row[x]);
                    row[x] = qRgba(a, a, a, a);
                }
            }
        } else if (blend == Blend::Erase) {
            mode = QPainter::CompositionMode_DestinationOut;
        } else if (blend == Blend::Alpha) {
            // Where the object covers, what lies below keeps as much alpha
            // as the object has; elsewhere it stays. The cover is the
            // object drawn as a mask.
            QImage cover = NewLayer(area);
            if (!cover.isNull()) {
                QPainter cp(&cover);
                Attach(cp, area);
                DrawCharacter(cp, obj, m, cx, nesting, true);
            }
            for (int y = 0; y < layer.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
                const auto* c = cover.isNull() ? nullptr : reinterpret_cast<const QRgb*>(cover.constScanLine(y));
                for (int x = 0; x < layer.width(); ++x) {
                    const int covered = c ? qAlpha(c[x]) : 255;
                    row[x] = qRgba(0, 0, 0, std::clamp(255 - covered + qAlpha(row[x]), 0, 255));
                }
            }
            mode = QPainter::CompositionMode_DestinationIn;
        }
        p.save();
        p.setTransform(QTransform());
        p.setOpacity(1);
        p.setCompositionMode(mode);
        p.drawImage(area.topLeft(), layer);
        p.restore();
        return true;
    }

    void DrawCharacter(QPainter& p, const SwfDisplayObject& obj, const Matrix& m, const ColorTransform& cx, int nesting,
                       bool maskMode)
    {
        if (obj.instance && obj.instance->textField) {
            const SwfTextField& field = *obj.instance->textField;
            // Device text cannot turn or mirror: a field without embedded
            // fonts under a rotated, skewed or flipped transform is not drawn.
            if (!field.embedFonts && (std::fabs(m.b) > 0.001 * std::fabs(m.a) || std::fabs(m.c) > 0.001 * std::fabs(m.d) ||
                                      m.a < 0 || m.d < 0))
                return;
            const Character* c = m_lib.Find(obj.characterId);
            const auto* e = c ? std::get_if<EditTextCharacter>(c) : nullptr;
            // A field as the movie defines it, untouched by script, keeps the
            // movie's own text bytes (older movies hold them in a code page).
            // HTML of version 6 on is drawn with its runs' styles.
            if (e && !field.touched && !(field.html && m_lib.Header().version >= 6))
                DrawEditText(p, *e, m, cx, maskMode);
            else
                DrawTextField(p, field, m, cx, maskMode);
            return;
        }
        if (obj.instance) {
            const SwfTimelineInstance& inst = *obj.instance;
            auto mask = inst.scriptMask.lock();
            if (mask && !maskMode) {
                // A mask set by script: the clip is drawn alone, then cut
                // to the ink of the mask clip where that clip stands.
                const QRect area = Area(p);
                QImage layer = NewLayer(area);
                QImage ink = layer.isNull() ? QImage() : NewLayer(area);
                if (layer.isNull() || ink.isNull())
                    return;
                {
                    QPainter lp(&layer);
                    Attach(lp, area);
                    DrawInstance(lp, inst, m, cx, nesting, false);
                }
                {
                    QPainter mp(&ink);
                    Attach(mp, area);
                    DrawInstance(mp, *mask, WorldOf(*mask), ColorTransform{}, nesting, true);
                }
                QPainter lp(&layer);
                lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                lp.drawImage(0, 0, ink);
                lp.end();
                p.save();
                p.setTransform(QTransform());
                p.setOpacity(1);
                p.drawImage(area.topLeft(), layer);
                p.restore();
                return;
            }
            DrawInstance(p, inst, m, cx, nesting, maskMode);
            return;
        }
        const Character* c = m_lib.Find(obj.characterId);
        if (!c)
            return;
        if (const auto* s = std::get_if<ShapeCharacter>(c)) {
            DrawGeometry(p, s->geometry, m, cx, maskMode);
        } else if (const auto* mo = std::get_if<MorphCharacter>(c)) {
            auto key = std::make_pair(obj.characterId, obj.ratio);
            auto it = m_morphs.find(key);
            if (it == m_morphs.end()) {
                // Interpolating a morph walks its records: charged as work.
                const auto records = static_cast<double>(mo->morph.startRecords.size());
                if (records > m_workLeft)
                    return;
                m_workLeft -= records;
            }
            if (it == m_morphs.end())
                it = m_morphs.emplace(key, ShapeGeometry::Build(SwfShapeParser::MorphAt(mo->morph, obj.ratio / 65535.0)))
                         .first;
            DrawGeometry(p, it->second, m, cx, maskMode);
        } else if (const auto* t = std::get_if<TextCharacter>(c)) {
            DrawStaticText(p, *t, m, cx, maskMode);
        } else if (const auto* e = std::get_if<EditTextCharacter>(c)) {
            DrawEditText(p, *e, m, cx, maskMode);
        } else if (const auto* b = std::get_if<BitmapCharacter>(c)) {
            const QTransform t = ToQ(m);
            if (!Spend(p, t, QRectF(0, 0, b->width, b->height), 1))
                return;
            if (!MayDecode(*b))
                return;
            // Decoded here, when first drawn.
            const QImage& image = b->Image();
            if (image.isNull())
                return;
            p.setTransform(t);
            // A large JPEG is decoded at a fraction of its size: it covers
            // the size its header gives all the same.
            const QRectF box = b->width > 0 && b->height > 0 ? QRectF(0, 0, b->width, b->height)
                                                             : QRectF(0, 0, image.width(), image.height());
            if (maskMode)
                p.fillRect(box, Qt::black);
            else
                DrawImage(p, image, box, obj.characterId, cx);
        } else if (const auto* v = std::get_if<VideoCharacter>(c)) {
            DrawVideo(p, obj, *v, m, cx, maskMode);
        }
    }

    /// A placed video: the picture of the frame its ratio names, over the
    /// stream's width x height.
    void DrawVideo(QPainter& p, const SwfDisplayObject& obj, const VideoCharacter& v, const Matrix& m,
                   const ColorTransform& cx, bool maskMode)
    {
        const QTransform t = ToQ(m);
        const QRectF box(0, 0, v.width * 20.0, v.height * 20.0);
        if (box.isEmpty() || !Spend(p, t, box, 1))
            return;
        if (!obj.video || obj.video->CharacterId() != obj.characterId)
            obj.video = std::make_shared<VideoPlayback>(obj.characterId, m_lib.SharedBitmapMemory());
        // Video pictures decoded share the frame's decoding budget with bitmaps.
        int64_t left = m_decodeBudget - m_decodedPixels;
        const QImage& picture = obj.video->FrameAt(v, m_lib.Movie().Data(), obj.ratio, &left);
        const int64_t spent = m_decodeBudget - m_decodedPixels - left;
        m_decodedPixels += spent;
        m_stats.decodedPixels += spent;
        if (picture.isNull())
            return;
        p.setTransform(t);
        if (maskMode) {
            p.fillRect(box, Qt::black);
            return;
        }
        // Shown smaller than decoded, each canvas pixel averages the video
        // pixels under it (an unrotated video is reduced ahead).
        const QRectF device = t.mapRect(box);
        const bool reduce = qFuzzyIsNull(t.m12()) && qFuzzyIsNull(t.m21()) && device.width() < picture.width() &&
                            device.height() < picture.height();
        const QImage& shown = reduce ? obj.video->Reduced(QSize(std::max(1, qRound(device.width())),
                                                                std::max(1, qRound(device.height()))))
                                     : picture;
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, v.smoothing || reduce);
        DrawImage(p, shown, box, obj.characterId, cx);
        p.restore();
    }

    /// A clip's own drawing (made by script) below its display list.
    void DrawInstance(QPainter& p, const SwfTimelineInstance& inst, const Matrix& m, const ColorTransform& cx, int nesting,
                      bool maskMode)
    {
        if (!inst.drawing.Empty()) {
            ShapeGeometry g;
            for (const SwfDrawing::Part& part : inst.drawing.Current()) {
                if (part.bitmap) {
                    // A script bitmap's fill: drawn in order with what was drawn before it.
                    if (!g.layers.empty()) {
                        DrawGeometry(p, g, m, cx, maskMode);
                        g = {};
                    }
                    DrawBitmapFill(p, part, m, cx, maskMode);
                    continue;
                }
                ShapeLayer layer;
                if (part.fill)
                    layer.fills.push_back({*part.fill, part.path});
                if (part.line)
                    layer.lines.push_back({*part.line, part.path});
                g.layers.push_back(std::move(layer));
            }
            if (!g.layers.empty())
                DrawGeometry(p, g, m, cx, maskMode);
        }
        for (const SwfAttachedBitmap& b : inst.bitmaps)
            DrawAttachedBitmap(p, b, m, cx, maskMode);
        DrawList(p, inst, m, cx, nesting + 1, maskMode);
    }

    /// A bitmap attached by script: its pixels are twenty twips wide.
    void DrawAttachedBitmap(QPainter& p, const SwfAttachedBitmap& b, const Matrix& m, const ColorTransform& cx,
                            bool maskMode)
    {
        if (!b.image || b.image->isNull())
            return;
        const QTransform t = QTransform::fromScale(20, 20) * ToQ(m);
        const QRectF local(0, 0, b.image->width(), b.image->height());
        if (!Spend(p, t, local, 1))
            return;
        p.save();
        p.setTransform(t);
        if (maskMode) {
            p.fillRect(local, Qt::black);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform, b.smoothing);
            p.setOpacity(std::clamp(cx.aMul, 0.0, 1.0));
            p.drawImage(QPointF(0, 0), *b.image);
        }
        p.restore();
    }

    /// A region of the drawing API filled with a script's bitmap.
    void DrawBitmapFill(QPainter& p, const SwfDrawing::Part& part, const Matrix& m, const ColorTransform& cx,
                        bool maskMode)
    {
        const QTransform t = ToQ(m);
        if (!part.fill || part.bitmap->isNull() ||
            !Spend(p, t, part.path.controlPointRect(), double(part.path.elementCount())))
            return;
        p.save();
        p.setTransform(t);
        p.setPen(Qt::NoPen);
        if (maskMode) {
            p.setBrush(Qt::black);
        } else if (!part.repeat) {
            // Outside the bitmap its edge pixels go on: strips and corners
            // stretched far beyond the region, cut to it.
            p.setClipPath(part.path, Qt::IntersectClip);
            p.setTransform(ToQ(part.fill->matrix) * t);
            p.setRenderHint(QPainter::SmoothPixmapTransform, part.smooth);
            p.setOpacity(std::clamp(cx.aMul, 0.0, 1.0));
            const QImage& img = *part.bitmap;
            const double w = img.width(), h = img.height(), far = 1e6;
            const QRectF edges[3] = {{-far, 0, far, 0}, {0, 0, w, 0}, {w, 0, far, 0}};
            const QRectF rows[3] = {{0, -far, 0, far}, {0, 0, 0, h}, {0, h, 0, far}};
            const int sx[3] = {0, 0, int(w) - 1}, sy[3] = {0, 0, int(h) - 1};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const QRectF dst(edges[i].x(), rows[j].y(), edges[i].width(), rows[j].height());
                    const QRect src = QRect(i == 1 ? 0 : sx[i], j == 1 ? 0 : sy[j], i == 1 ? int(w) : 1,
                                            j == 1 ? int(h) : 1);
                    p.drawImage(dst, img, src);
                }
            p.restore();
            return;
        } else {
            QBrush brush(*part.bitmap);
            brush.setTransform(ToQ(part.fill->matrix));
            p.setBrush(brush);
            p.setRenderHint(QPainter::SmoothPixmapTransform, part.smooth);
            p.setOpacity(std::clamp(cx.aMul, 0.0, 1.0));
        }
        p.drawPath(part.path);
        p.restore();
    }

    /// Where a clip stands on the stage: its matrix through every parent.
    Matrix WorldOf(const SwfTimelineInstance& inst) const
    {
        Matrix m;
        int guard = 0;
        for (const SwfTimelineInstance* c = &inst; c->Parent() && guard++ < 256; c = c->Parent())
            for (const auto& [depth, obj] : c->Parent()->objects)
                if (obj.instance.get() == c) {
                    m = m.Then(obj.matrix);
                    break;
                }
        return m.Then(m_base);
    }

    void DrawImage(QPainter& p, const QImage& img, const QRectF& box, uint16_t id, const ColorTransform& cx)
    {
        double opacity = 1;
        const QImage& shown = Transformed(img, id, cx, &opacity);
        p.save();
        p.setOpacity(opacity);
        if (box.size() == QSizeF(shown.size()))
            p.drawImage(0, 0, shown);
        else
            p.drawImage(box, shown);
        p.restore();
    }

    /// The bitmap under a colour transform. A pure alpha multiply is left
    /// to the painter's opacity; anything else recolours a cached copy.
    const QImage& Transformed(const QImage& img, uint16_t id, const ColorTransform& cx, double* opacity)
    {
        *opacity = 1;
        ColorTransform alphaOnly;
        alphaOnly.aMul = cx.aMul;
        if (cx == alphaOnly) {
            *opacity = std::clamp(cx.aMul, 0.0, 1.0);
            return img;
        }
        auto key = std::make_pair(id, std::vector<double>{cx.rMul, cx.gMul, cx.bMul, cx.aMul, cx.rAdd, cx.gAdd,
                                                           cx.bAdd, cx.aAdd});
        auto it = m_tinted.find(key);
        if (it != m_tinted.end())
            return it->second;
        const int64_t pixels = int64_t(img.width()) * img.height();
        if (pixels > m_recolourLeft) {
            *opacity = std::clamp(cx.aMul, 0.0, 1.0);
            return img;
        }
        m_recolourLeft -= pixels;
        QImage out = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < out.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                // Fully transparent pixels stay so, whatever alpha is added.
                if (qAlpha(row[x]) == 0)
                    continue;
                Rgba c = cx.Apply({uint8_t(qRed(row[x])), uint8_t(qGreen(row[x])), uint8_t(qBlue(row[x])),
                                   uint8_t(qAlpha(row[x]))});
                row[x] = qRgba(c.r, c.g, c.b, c.a);
            }
        }
        return m_tinted.emplace(key, out.convertToFormat(QImage::Format_ARGB32_Premultiplied)).first->second;
    }

    QBrush MakeBrush(const FillStyle& f, const ColorTransform& cx, bool maskMode, double* opacity)
    {
        *opacity = 1;
        if (maskMode)
            return QBrush(Qt::black);
        switch (static_cast<FillKind>(f.kind)) {
        case FillKind::Solid:
            return QBrush(ToColor(cx.Apply(f.color)));
        case FillKind::LinearGradient:
        case FillKind::RadialGradient:
        case FillKind::FocalGradient: {
            QGradient g;
            if (f.kind == uint8_t(FillKind::LinearGradient))
                g = QLinearGradient(-16384, 0, 16384, 0);
            else
                g = QRadialGradient(QPointF(0, 0), 16384,
                                    QPointF(f.kind == uint8_t(FillKind::FocalGradient) ? f.gradient.focal * 16384 : 0, 0));
            QGradientStops stops;
            const auto& given = f.gradient.stops;
            const bool ordered =
                std::is_sorted(given.begin(), given.end(), [](const GradientStop& a, const GradientStop& b) {
                    return a.ratio < b.ratio;
                });
            if (ordered) {
                for (const GradientStop& st : given) {
                    double pos = st.ratio / 255.0;
                    // Equal ratios make a hard edge.
                    if (!stops.isEmpty() && pos <= stops.back().first)
                        pos = std::min(1.0, stops.back().first + 1e-6);
                    stops.append({pos, ToColor(cx.Apply(st.color))});
                }
                if (f.gradient.interpolation == 1 && stops.size() > 1)
                    stops = LinearRgbStops(stops);
            } else {
                stops = UnorderedRamp(given, cx, f.gradient.interpolation == 1);
            }
            if (stops.isEmpty())
                return QBrush(ToColor(cx.Apply({0, 0, 0, 255})));  // a gradient without stops draws black
            g.setStops(stops);
            // Colours and alpha blend between stops each on its own, not
            // premultiplied: a stop fading to transparent black darkens.
            g.setInterpolationMode(QGradient::ComponentInterpolation);
            g.setSpread(f.gradient.spread == 1 ? QGradient::ReflectSpread
                        : f.gradient.spread == 2 ? QGradient::RepeatSpread
                                                 : QGradient::PadSpread);
            QBrush b(g);
            b.setTransform(ToQ(f.matrix));
            return b;
        }
        default: {
            const Character* c = m_lib.Find(f.bitmapId);
            const auto* bmp = c ? std::get_if<BitmapCharacter>(c) : nullptr;
            if (!bmp || !MayDecode(*bmp) || bmp->Image().isNull())
                return QBrush(Qt::NoBrush);
            const QImage& image = bmp->Image();
            QBrush b(Transformed(image, f.bitmapId, cx, opacity));
            // The fill's matrix is in the pixels the header gives; a large
            // JPEG decoded smaller is stretched back to them.
            QTransform t = ToQ(f.matrix);
            if (bmp->width > 0 && bmp->height > 0 && image.size() != QSize(bmp->width, bmp->height))
                t = QTransform::fromScale(double(bmp->width) / image.width(), double(bmp->height) / image.height()) * t;
            b.setTransform(t);
            return b;
        }
        }
    }

    void DrawGeometry(QPainter& p, const ShapeGeometry& g, const Matrix& m, const ColorTransform& cx, bool maskMode)
    {
        const QTransform t = ToQ(m);
        // A stroke's outline has both sides of each line edge.
        if (!Spend(p, t, g.ink, double(g.elements), (g.fillSpan + 2 * g.lineLength) * DeviceScale(m)))
            return;
        const double objectScale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        p.setTransform(t);
        for (const ShapeLayer& layer : g.layers) {
            p.setPen(Qt::NoPen);
            for (const FillPath& f : layer.fills) {
                double opacity = 1;
                QBrush brush = MakeBrush(f.style, cx, maskMode, &opacity);
                if (brush.style() == Qt::NoBrush)
                    continue;
                const bool bitmap = f.style.kind >= uint8_t(FillKind::RepeatingBitmap);
                p.setRenderHint(QPainter::SmoothPixmapTransform,
                                !bitmap || f.style.kind == uint8_t(FillKind::RepeatingBitmap) ||
                                    f.style.kind == uint8_t(FillKind::ClippedBitmap));
                p.setOpacity(opacity);
                p.setBrush(brush);
                p.drawPath(f.path);
            }
            p.setOpacity(1);
            p.setBrush(Qt::NoBrush);
            for (const LinePath& l : layer.lines) {
                const LineStyle& s = l.style;
                double opacity = 1;
                QPen pen;
                if (s.hasFill && !maskMode)
                    pen.setBrush(MakeBrush(s.fill, cx, false, &opacity));
                else
                    pen.setColor(maskMode ? QColor(Qt::black) : ToColor(cx.Apply(s.color)));
                const bool fixed = s.noHScale || s.noVScale;
                const double devWidth = fixed ? s.width * m_scale : s.width * objectScale;
                if (devWidth < 1.0) {
                    // Hairlines and thin strokes come out one pixel wide.
                    pen.setCosmetic(true);
                    pen.setWidthF(1.0);
                } else if (fixed) {
                    pen.setCosmetic(true);
                    pen.setWidthF(devWidth);
                } else {
                    pen.setWidthF(s.width);
                }
                pen.setCapStyle(s.startCap == 1 ? Qt::FlatCap : s.startCap == 2 ? Qt::SquareCap : Qt::RoundCap);
                pen.setJoinStyle(s.join == 1 ? Qt::BevelJoin : s.join == 2 ? Qt::MiterJoin : Qt::RoundJoin);
                if (s.join == 2)
                    pen.setMiterLimit(s.miterLimit);
                p.setOpacity(opacity);
                p.setPen(pen);
                p.drawPath(l.path);
            }
            p.setOpacity(1);
        }
    }

    void DrawStaticText(QPainter& p, const TextCharacter& t, const Matrix& m, const ColorTransform& cx, bool maskMode)
    {
        const Matrix tm = t.matrix.Then(m);
        p.setPen(Qt::NoPen);
        for (const TextRun& run : t.runs) {
            const Character* c = m_lib.Find(run.fontId);
            const auto* font = c ? std::get_if<FontCharacter>(c) : nullptr;
            if (!font || font->emSize <= 0)
                continue;
            const double s = run.height / font->emSize;
            p.setBrush(maskMode ? QColor(Qt::black) : ToColor(cx.Apply(run.color)));
            double x = run.x;
            for (auto [index, advance] : run.glyphs) {
                if (index < font->glyphs.size()) {
                    Matrix gm = Matrix::Scale(s, s).Then(Matrix::Translate(x, run.y)).Then(tm);
                    const QPainterPath& glyph = font->glyphs[index];
                    const QTransform t = ToQ(gm);
                    double span = 0, length = 0;
                    ShapeGeometry::Measure(glyph, &span, &length);
                    if (Spend(p, t, glyph.boundingRect(), glyph.elementCount(), span * DeviceScale(gm))) {
                        p.setTransform(t);
                        p.drawPath(glyph);
                    }
                }
                x += advance;
            }
        }
    }

    QString DecodeText(const std::string& text) const
    {
        QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
        if (m_lib.Header().version >= 6)
            return QString::fromUtf8(bytes);
        // Movies before version 6 hold text in the author's code page; the
        // movies of this program were made on Japanese systems.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString s = utf8.decode(bytes);
        if (!utf8.hasError())
            return s;
        QStringDecoder sjis("Shift_JIS");
        if (sjis.isValid()) {
            QString j = sjis.decode(bytes);
            if (!sjis.hasError())
                return j;
        }
        return QString::fromLatin1(bytes);
    }

    void DrawEditText(QPainter& p, const EditTextCharacter& e, const Matrix& m, const ColorTransform& cx,
                      bool maskMode)
    {
        QRectF box(e.bounds.xMin, e.bounds.yMin, double(e.bounds.xMax) - e.bounds.xMin,
                   double(e.bounds.yMax) - e.bounds.yMin);
        if (!Spend(p, ToQ(m), box.adjusted(0, 0, 0, 40), 64 + static_cast<int64_t>(e.text.size())))
            return;
        p.setTransform(ToQ(m));
        if (e.border) {
            p.setPen(Qt::NoPen);
            p.setBrush(maskMode ? QColor(Qt::black) : ToColor(cx.Apply({255, 255, 255, 255})));
            p.drawRect(box);
            DrawFieldBorder(p, box, maskMode ? QColor(Qt::black) : ToColor(cx.Apply({0, 0, 0, 255})));
        }
        QString text = DecodeText(e.text);
        // Fonts need the GUI application; without one (command-line use
        // before it exists) the text is left out rather than crash.
        if (text.isEmpty() || !QGuiApplication::instance())
            return;
        if (e.password)
            text = QString(text.size(), QLatin1Char('*'));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!e.multiline)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QFont font(QStringLiteral("IPAPGothic"));
        font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
        font.setPixelSize(std::max<int>(1, e.height));
        font.setHintingPreference(QFont::PreferNoHinting);
        if (const Character* c = m_lib.Find(e.fontId))
            if (const auto* f = std::get_if<FontCharacter>(c)) {
                font.setBold(f->bold);
                font.setItalic(f->italic);
            }
        p.setFont(font);
        p.setPen(maskMode ? QColor(Qt::black) : ToColor(cx.Apply(e.color)));
        p.setBrush(Qt::NoBrush);
        // Text sits inside a two-pixel gutter of the field's box.
        constexpr double kGutter = 40;
        QRectF area = box.adjusted(kGutter + e.leftMargin + e.indent, kGutter, -kGutter - e.rightMargin, 0);
        if (e.autoSize || area.width() <= 0)
            area.setWidth(std::max<double>(area.width(), 1e6));
        if (area.height() <= 0)
            area.setHeight(e.height * 2.0);
        QTextOption opt;
        opt.setAlignment(e.align == 1 ? Qt::AlignRight : e.align == 2 ? Qt::AlignHCenter
                         : e.align == 3 ? Qt::AlignJustify : Qt::AlignLeft);
        opt.setWrapMode(e.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        p.save();
        p.setClipRect(box.adjusted(0, 0, 0, kGutter));
        p.drawText(area, text, opt);
        p.restore();
    }

    /// A field's border: a hairline one canvas pixel wide on the pixels the
    /// box edges fall in, drawn at a quarter of its colour's strength (where
    /// two sides meet, twice). Turned boxes get a plain outline.
    static void DrawFieldBorder(QPainter& p, const QRectF& box, QColor color)
    {
        const QTransform t = p.transform();
        if (t.type() > QTransform::TxScale) {
            p.setPen(QPen(color, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
            return;
        }
        const QRectF d = t.mapRect(box);
        const double x0 = std::floor(d.left()), x1 = std::floor(d.right());
        const double y0 = std::floor(d.top()), y1 = std::floor(d.bottom());
        color.setAlphaF(color.alphaF() * 0.25);
        p.save();
        p.setTransform(QTransform());
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(x0, y0, x1 - x0 + 1, 1));
        p.drawRect(QRectF(x0, y1, x1 - x0 + 1, 1));
        p.drawRect(QRectF(x0, y0, 1, y1 - y0 + 1));
        p.drawRect(QRectF(x1, y0, 1, y1 - y0 + 1));
        p.restore();
    }

    static Rgba RgbOf(uint32_t c) { return Rgba{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255}; }

    /// A field as script left it: background and border, then its text
    /// paragraph by paragraph with each run's font, size, colour and style.
    void DrawTextField(QPainter& p, const SwfTextField& f, const Matrix& m, const ColorTransform& cx, bool maskMode)
    {
        const Rect& b = f.bounds;
        QRectF box(b.xMin, b.yMin, double(b.xMax) - b.xMin, double(b.yMax) - b.yMin);
        if (!Spend(p, ToQ(m), box.adjusted(0, 0, 0, 40), 64 + static_cast<int64_t>(f.Length())))
            return;
        p.setTransform(ToQ(m));
        if (f.background) {
            p.setPen(Qt::NoPen);
            p.setBrush(maskMode ? QColor(Qt::black) : ToColor(cx.Apply(RgbOf(f.backgroundColor))));
            p.drawRect(box);
        }
        if (f.border)
            DrawFieldBorder(p, box, maskMode ? QColor(Qt::black) : ToColor(cx.Apply(RgbOf(f.borderColor))));
        if (f.Length() == 0 || !QGuiApplication::instance())
            return;
        constexpr double kGutter = 40;
        // The first line sits two pixels lower than the gutter alone would put it.
        constexpr double kTextDrop = 40;
        p.save();
        p.setClipRect(box.adjusted(0, 0, 0, kGutter));
        const std::u16string& all = f.Text();
        double y = box.top() + kGutter + kTextDrop;
        size_t start = 0;
        int paragraphs = 0;
        while (start <= all.size() && paragraphs++ < 10000) {
            size_t end = f.multiline ? all.find(u'\r', start) : std::u16string::npos;
            if (end == std::u16string::npos)
                end = all.size();
            const SwfTextFormat& pf = f.FormatAt(start < all.size() ? start : all.size() - 1);
            QString text = QString::fromStdU16String(all.substr(start, end - start));
            if (f.password)
                text = QString(text.size(), QLatin1Char('*'));
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            QFont base = SwfTextFieldFont(pf, pf.size * 20, f.fromMovie && !f.html);
            QTextLayout layout(text, base);
            QList<QTextLayout::FormatRange> ranges;
            for (size_t i = start; i < end;) {
                size_t j = i;
                const SwfTextFormat& rf = f.FormatAt(i);
                while (j < end && f.FormatAt(j) == rf)
                    ++j;
                QTextCharFormat cf;
                cf.setFont(SwfTextFieldFont(rf, rf.size * 20, f.fromMovie && !f.html));
                cf.setForeground(maskMode ? QColor(Qt::black) : ToColor(cx.Apply(RgbOf(rf.color))));
                ranges.append({static_cast<int>(i - start), static_cast<int>(j - i), cf});
                i = j;
            }
            layout.setFormats(ranges);
            QTextOption opt;
            opt.setAlignment(pf.align == TextAlign::Right ? Qt::AlignRight : pf.align == TextAlign::Center ? Qt::AlignHCenter
                             : pf.align == TextAlign::Justify ? Qt::AlignJustify : Qt::AlignLeft);
            opt.setWrapMode(f.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            layout.setTextOption(opt);
            const double left = box.left() + kGutter + 20 * (pf.leftMargin + pf.blockIndent);
            double width = box.width() - 2 * kGutter - 20 * (pf.leftMargin + pf.rightMargin + pf.blockIndent);
            if (width <= 0)
                width = 1e6;
            layout.beginLayout();
            double ly = 0;
            bool first = true;
            for (int guard = 0; guard < 10000; ++guard) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                const double indent = first ? 20 * pf.indent : 0;
                line.setLineWidth(std::max(1.0, width - indent));
                line.setPosition(QPointF(indent, ly));
                ly += line.height() + 20 * pf.leading;
                first = false;
            }
            layout.endLayout();
            layout.draw(&p, QPointF(left, y));
            y += ly;
            if (end >= all.size() || y > box.bottom() + kGutter)
                break;
            start = end + 1;
        }
        p.restore();
    }

    const SwfPlayer& m_player;
    const SwfCharacterLibrary& m_lib;
    QImage& m_target;
    Matrix m_base;
    double m_scale = 1;
    int m_draws = 0;
    double m_pixelsLeft = 0;
    double m_layerPixelsLeft = 0;
    double m_filterWorkLeft = 0;
    /// Layers of blend modes or filters being drawn into (what alpha and
    /// erase act on).
    int m_layerParents = 0;
    double m_workLeft = kMaxWorkPerFrame;
    int64_t m_decodeBudget;
    int64_t m_decodedPixels = 0;
    int64_t m_recolourLeft = kMaxRecolouredPixels;
    RenderStats m_stats;
    std::map<std::pair<uint16_t, uint16_t>, ShapeGeometry> m_morphs;
    std::map<std::pair<uint16_t, std::vector<double>>, QImage> m_tinted;
};

} // namespace

QImage SwfRenderer::Render(const SwfPlayer& player, QSize size, bool transparent, BitmapDecoding decoding)
{
    if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxRenderSide || size.height() > kMaxRenderSide)
        return {};
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    if (transparent)
        img.fill(Qt::transparent);
    RenderInto(player, img, !transparent, nullptr, decoding);
    return img;
}

void SwfRenderer::RenderInto(const SwfPlayer& player, QImage& target, bool fillBackground, RenderStats* stats,
                             BitmapDecoding decoding)
{
    if (target.isNull())
        return;
    if (fillBackground) {
        Rgba bg = player.Library().Background();
        target.fill(QColor(bg.r, bg.g, bg.b));
    }
    RenderContext context(player, target, decoding);
    context.Draw();
    if (stats)
        *stats = context.Stats();
}

void SwfRenderer::RenderClip(const SwfPlayer& player, const SwfTimelineInstance& clip, QImage& target,
                             const Matrix& m, const ColorTransform& cx)
{
    if (target.isNull())
        return;
    // A bitmap drawn by script is a picture made once: its bitmaps are decoded whole.
    RenderContext context(player, target, BitmapDecoding::Picture);
    context.DrawClip(clip, m, cx);
}

} // namespace fnk::swf
