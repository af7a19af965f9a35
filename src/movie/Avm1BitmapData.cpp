// flash.display.BitmapData: a script's own bitmap, at most 2880 pixels on a
// side, whose pixels are charged to the movie's decoded-bitmap memory (a
// bitmap that would pass it is not made). Clips show it through
// attachBitmap and beginBitmapFill, sharing the pixels, so later changes
// show. Pixels are kept as straight (not premultiplied) ARGB so that what a
// script sets it reads back.
#include "Avm1Extras.h"
#include "Avm1Vm.h"
#include "SwfBitmapDecoder.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <QPainter>

#include <cmath>

namespace fnk::swf {

namespace {

constexpr int kMaxBitmapDataSide = 2880;

Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

class BitmapState : public Avm1Host {
public:
    BitmapState(const std::shared_ptr<BitmapMemory>& memory, int w, int h, bool transparent) : transparent(transparent)
    {
        const size_t bytes = size_t(w) * size_t(h) * 4;
        if (!memory || !memory->Reserve(bytes))
            return;
        // The reservation lasts as long as the pixels, wherever they are shown.
        image = std::shared_ptr<QImage>(new QImage(w, h, QImage::Format_ARGB32), [memory, bytes](QImage* img) {
            delete img;
            memory->Release(bytes);
        });
        if (image->isNull())
            image.reset();
    }
    void ForEachObject(const std::function<void(Avm1Object*)>&) override {}

    /// Lets go of the pixels; fills and clips already showing them keep them
    /// (and their share of the bitmap memory) until they let go too.
    void Dispose() { image.reset(); }
    bool Valid() const { return image && !image->isNull(); }
    bool Inside(int x, int y) const { return Valid() && x >= 0 && y >= 0 && x < image->width() && y < image->height(); }
    QRgb Pixel(int x, int y) const { return reinterpret_cast<const QRgb*>(image->constScanLine(y))[x]; }
    void Put(int x, int y, QRgb c)
    {
        if (!transparent)
            c |= 0xFF000000u;
        reinterpret_cast<QRgb*>(image->scanLine(y))[x] = c;
    }

    /// Shared with the clips that show it.
    std::shared_ptr<QImage> image;
    bool transparent = true;
};

BitmapState* BitmapOf(Avm1Object* o) { return o ? dynamic_cast<BitmapState*>(o->host.get()) : nullptr; }
BitmapState* BitmapOf(const Avm1Value& v) { return v.IsObject() ? BitmapOf(v.o) : nullptr; }

int IntArg(Avm1Vm& vm, Avm1Args args, size_t i) { return Avm1ClampInt(vm.ToNumber(Arg(args, i))); }
uint32_t ColorArg(Avm1Vm& vm, Avm1Args args, size_t i) { return static_cast<uint32_t>(vm.ToInt32(Arg(args, i))); }

/// A rectangle object's numbers as whole pixels; false when it is not one.
bool RectOf(Avm1Vm& vm, const Avm1Value& v, QRect& out)
{
    if (!v.IsObject())
        return false;
    const double x = vm.ToNumber(vm.Get(v.o, "x")), y = vm.ToNumber(vm.Get(v.o, "y"));
    const double w = vm.ToNumber(vm.Get(v.o, "width")), h = vm.ToNumber(vm.Get(v.o, "height"));
    out = QRect(Avm1ClampInt(x), Avm1ClampInt(y), Avm1ClampInt(w), Avm1ClampInt(h));
    return true;
}

bool PointOf(Avm1Vm& vm, const Avm1Value& v, QPoint& out)
{
    if (!v.IsObject())
        return false;
    out = QPoint(Avm1ClampInt(vm.ToNumber(vm.Get(v.o, "x"))), Avm1ClampInt(vm.ToNumber(vm.Get(v.o, "y"))));
    return true;
}

/// `src` over `dst`, straight ARGB.
QRgb Over(QRgb src, QRgb dst)
{
    const int sa = qAlpha(src), da = qAlpha(dst);
    const int outA = sa + da * (255 - sa) / 255;
    if (outA == 0)
        return 0;
    auto mix = [&](int s, int d) { return (s * sa + d * da * (255 - sa) / 255) / outA; };
    return qRgba(mix(qRed(src), qRed(dst)), mix(qGreen(src), qGreen(dst)), mix(qBlue(src), qBlue(dst)), outA);
}

/// The pixels of a clip or bitmap drawn into `target` with `m` (pixels to pixels).
/// A bitmap's pixels with a colour transform applied to each (channels
/// of straight alpha, as bitmaps hold them).
QImage Transformed(const QImage& image, const ColorTransform& cx)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x];
            if (qAlpha(c) == 0)
                continue;  // a pixel with nothing in it stays empty, whatever the offsets
            const Rgba t = cx.Apply({static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                                     static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qAlpha(c))});
            row[x] = qRgba(t.r, t.g, t.b, t.a);
        }
    }
    return out;
}

void DrawSource(Avm1Vm& vm, BitmapState& target, const Avm1Value& source, const Matrix& m, const ColorTransform& cx,
                bool smoothing)
{
    QImage canvas = target.image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (BitmapState* b = BitmapOf(source)) {
        if (!b->Valid())
            return;
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smoothing);
        p.setTransform(QTransform(m.a, m.b, m.c, m.d, m.tx, m.ty));
        if (cx.IsIdentity())
            p.drawImage(QPointF(0, 0), *b->image);
        else
            p.drawImage(QPointF(0, 0), Transformed(*b->image, cx));
    } else if (SwfTimelineInstance* clip = vm.ClipOf(source)) {
        // A mask, or a clip masked by another, draws nothing by itself: the
        // mask relation holds outside the drawn clip.
        if (clip->isScriptMask || !clip->scriptMask.expired())
            return;
        // The clip's twips to the bitmap's pixels.
        const Matrix toPixels{m.a / 20, m.b / 20, m.c / 20, m.d / 20, m.tx, m.ty};
        SwfRenderer::RenderClip(vm.Player(), *clip, canvas, toPixels, cx);
    } else {
        return;
    }
    QImage straight = canvas.convertToFormat(QImage::Format_ARGB32);
    if (!target.transparent)
        for (int y = 0; y < straight.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(straight.scanLine(y));
            for (int x = 0; x < straight.width(); ++x)
                row[x] |= 0xFF000000u;
        }
    // No painter is open on the bitmap's own image: the drawing went to a copy.
    *target.image = std::move(straight);
}

} // namespace

void Avm1InstallBitmapData(Avm1Vm& vm, Avm1Object* display, Avm1Object*)
{
    Avm1Object* proto = vm.NewObject();
    Avm1Object* ctor = vm.NewFunction(
        [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
            if (!self)
                return {};
            const int w = IntArg(vm, args, 0), h = IntArg(vm, args, 1);
            const bool transparent = args.size() > 2 ? vm.ToBool(args[2]) : true;
            const uint32_t fill = args.size() > 3 ? ColorArg(vm, args, 3) : 0xFFFFFFFFu;
            if (w <= 0 || h <= 0 || w > kMaxBitmapDataSide || h > kMaxBitmapDataSide)
                return {};
            auto state = std::make_shared<BitmapState>(vm.Player().Library().SharedBitmapMemory(), w, h, transparent);
            if (state->Valid())
                state->image->fill(transparent ? fill : (fill | 0xFF000000u));
            self->host = std::move(state);
            return {};
        },
        proto);
    proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
    display->SetOwn("BitmapData", Avm1Value(ctor), kDontEnum);
    vm.KeepAlive(ctor);

    auto getter = [&](const char* name, Avm1Native fn) {
        Avm1Property& p = proto->SetOwn(name, Avm1Value(), kDontEnum | kDontDelete);
        p.getter = vm.NewFunction(std::move(fn));
    };
    // A disposed (or never made) bitmap answers -1 for its sizes.
    getter("width", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        return b ? Avm1Value(b->Valid() ? b->image->width() : -1) : Avm1Value();
    });
    getter("height", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        return b ? Avm1Value(b->Valid() ? b->image->height() : -1) : Avm1Value();
    });
    getter("transparent", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        return b ? Avm1Value(b->Valid() ? Avm1Value(b->transparent) : Avm1Value(-1)) : Avm1Value();
    });
    getter("rectangle", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        if (!b)
            return {};
        if (!b->Valid())
            return Avm1Value(-1);
        return Avm1Value(Avm1NewRectangle(vm, 0, 0, b->image->width(), b->image->height()));
    });

    vm.Method(proto, "getPixel", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        const int x = IntArg(vm, args, 0), y = IntArg(vm, args, 1);
        if (!b || !b->Inside(x, y))
            return Avm1Value(0);
        return Avm1Value(double(b->Pixel(x, y) & 0xFFFFFFu));
    });
    vm.Method(proto, "getPixel32", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        const int x = IntArg(vm, args, 0), y = IntArg(vm, args, 1);
        if (!b || !b->Inside(x, y))
            return Avm1Value(0);
        // A signed 32-bit number, as the player answers it.
        return Avm1Value(double(static_cast<int32_t>(b->Pixel(x, y))));
    });
    vm.Method(proto, "setPixel", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        const int x = IntArg(vm, args, 0), y = IntArg(vm, args, 1);
        if (b && b->Inside(x, y))
            b->Put(x, y, (b->Pixel(x, y) & 0xFF000000u) | (ColorArg(vm, args, 2) & 0xFFFFFFu));
        return {};
    });
    vm.Method(proto, "setPixel32", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        const int x = IntArg(vm, args, 0), y = IntArg(vm, args, 1);
        if (b && b->Inside(x, y))
            b->Put(x, y, ColorArg(vm, args, 2));
        return {};
    });
    vm.Method(proto, "fillRect", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        QRect r;
        if (!b || !b->Valid() || !RectOf(vm, Arg(args, 0), r))
            return {};
        r = r.intersected(b->image->rect());
        const uint32_t c = ColorArg(vm, args, 1);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                b->Put(x, y, c);
        return {};
    });
    vm.Method(proto, "copyPixels", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* dst = BitmapOf(self);
        BitmapState* src = BitmapOf(Arg(args, 0));
        QRect r;
        QPoint at;
        if (!dst || !dst->Valid() || !src || !src->Valid() || !RectOf(vm, Arg(args, 1), r) || !PointOf(vm, Arg(args, 2), at))
            return {};
        BitmapState* alpha = BitmapOf(Arg(args, 3));
        if (alpha && !alpha->Valid())
            alpha = nullptr;
        QPoint alphaAt;
        if (alpha && !PointOf(vm, Arg(args, 4), alphaAt))
            alphaAt = {};
        const bool merge = vm.ToBool(Arg(args, 5));
        // Read everything first: source and destination may be the same bitmap.
        const QImage from = src->image->copy();
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) {
                const int sx = r.x() + x, sy = r.y() + y, dx = at.x() + x, dy = at.y() + y;
                if (sx < 0 || sy < 0 || sx >= from.width() || sy >= from.height() || !dst->Inside(dx, dy))
                    continue;
                QRgb c = reinterpret_cast<const QRgb*>(from.constScanLine(sy))[sx];
                if (!src->transparent)
                    c |= 0xFF000000u;
                if (alpha) {
                    const int ax = alphaAt.x() + x, ay = alphaAt.y() + y;
                    const int a = alpha->Inside(ax, ay) ? qAlpha(alpha->Pixel(ax, ay)) : 0;
                    c = (c & 0xFFFFFFu) | (uint32_t(qAlpha(c) * a / 255) << 24);
                }
                if (merge || alpha)
                    c = Over(c, dst->Pixel(dx, dy));
                dst->Put(dx, dy, c);
            }
        return {};
    });
    vm.Method(proto, "clone", [ctor](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        if (!b || !b->Valid())
            return {};
        Avm1Value args[] = {Avm1Value(b->image->width()), Avm1Value(b->image->height()), Avm1Value(b->transparent),
                            Avm1Value(0)};
        Avm1Value copy = vm.Construct(Avm1Value(ctor), args);
        if (BitmapState* c = BitmapOf(copy); c && c->Valid())
            *c->image = b->image->copy();
        return copy;
    });
    vm.Method(proto, "dispose", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (BitmapState* b = BitmapOf(self))
            b->Dispose();
        return {};
    });
    vm.Method(proto, "draw", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        BitmapState* b = BitmapOf(self);
        if (!b || !b->Valid() || !Arg(args, 0).IsObject())
            return {};
        bool finite = true;
        const Matrix m = Avm1MatrixOf(vm, Arg(args, 1), &finite);
        const ColorTransform cx = Avm1ColorTransformOf(vm, Arg(args, 2));
        // A matrix with a part that is no number places the source nowhere.
        if (finite)
            DrawSource(vm, *b, args[0], m, cx, vm.ToBool(Arg(args, 5)));
        return {};
    });
}

void Avm1InstallBitmapClipMethods(Avm1Vm& vm, Avm1Object* clipProto)
{
    // attachBitmap(bitmap, depth, pixelSnapping, smoothing)
    vm.Method(clipProto, "attachBitmap", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(self));
        BitmapState* b = BitmapOf(Arg(args, 0));
        if (!clip || !b || !b->Valid() || args.size() < 2)
            return {};
        const int32_t depth = IntArg(vm, args, 1);
        auto& list = clip->bitmaps;
        std::erase_if(list, [depth](const SwfAttachedBitmap& x) { return x.depth == depth; });
        if (list.size() >= 1024)
            return {};
        SwfAttachedBitmap attached{depth, b->image, vm.ToBool(Arg(args, 3))};
        list.insert(std::upper_bound(list.begin(), list.end(), depth,
                                     [](int32_t d, const SwfAttachedBitmap& x) { return d < x.depth; }),
                    attached);
        return {};
    });
    // beginBitmapFill(bitmap, matrix, repeat, smoothing)
    vm.Method(clipProto, "beginBitmapFill", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(self));
        BitmapState* b = BitmapOf(Arg(args, 0));
        if (!clip)
            return {};
        if (!b || !b->Valid()) {
            clip->drawing.EndFill();
            return {};
        }
        // The matrix maps bitmap pixels to the clip's pixels; the drawing keeps twips.
        Matrix m = Avm1MatrixOf(vm, Arg(args, 1));
        if (!Arg(args, 1).IsObject() || m.a * m.d - m.b * m.c == 0)
            m = Matrix{};  // no matrix, or one that maps the bitmap to nothing
        m = m.Then(Matrix{20, 0, 0, 20, 0, 0});
        const bool repeat = args.size() > 2 && !args[2].IsUndefined() ? vm.ToBool(args[2]) : true;
        const bool smooth = vm.ToBool(Arg(args, 3));
        clip->drawing.BeginBitmap(b->image, m, repeat, smooth);
        return {};
    });
}

} // namespace fnk::swf
