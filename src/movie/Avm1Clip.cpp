// MovieClip as the machine sees it: properties read and written on the
// display object, paths, and the MovieClip methods; Color on clips.
#include "Avm1Text.h"
#include "Avm1Extras.h"
#include "Avm1Paths.h"
#include "Avm1Vm.h"
#include "SwfPlayer.h"
#include "SwfTextFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace fnk::swf {

namespace {

// Lowercases byte by byte, casting through unsigned char first so that bytes above 127 reach
// std::tolower as valid non-negative values.
std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// Reading past the end of the arguments gives undefined (a default Avm1Value), so natives can take
// optional arguments without checking the count first.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

// A name's position in this table is the property index that GetPropertyIndex and SetPropertyIndex
// switch on, so the order must not change: "_x" is 0, "_alpha" is 6, "_name" is 13 and "_ymouse"
// is 21.
const char* const kPropertyNames[] = {"_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha",
                                      "_visible", "_width", "_height", "_rotation", "_target", "_framesloaded",
                                      "_name", "_droptarget", "_url", "_highquality", "_focusrect",
                                      "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

// Matches case-insensitively by lowercasing and scanning the table, and returns -1 for an unknown
// name. For example "_X" becomes "_x" and gives 0, while "_foo" gives -1. Any name without a
// leading underscore is rejected before lowercasing. The loop bound of 22 must equal the table's
// length.
int PropertyIndex(const std::string& name)
{
    if (name.empty() || name[0] != '_')
        return -1;
    std::string l = Lower(name);
    for (int i = 0; i < 22; ++i)
        if (l == kPropertyNames[i])
            return i;
    return -1;
}

double RoundTwips(double px) { return std::round(px * 20) / 20; }

} // namespace

// Creates a clip's script object on first use and caches it in clip.script, so every later call
// returns the same object. A clip with a text field becomes a TextField. A clip with no timeline
// definition but with a parent becomes a Button. Anything else, including the root (which has no
// parent), becomes a MovieClip. The object holds only a weak reference to the clip.
Avm1Object* Avm1Vm::ClipObject(SwfTimelineInstance& clip)
{
    if (clip.script)
        return clip.script;
    const bool text = clip.textField != nullptr;
    const bool button = !text && !clip.TimelineDef() && clip.Parent();
    // Before SWF 6 a button is no object of its own: scripts that reach it
    // (by name, or as the _parent of a clip inside it) get its timeline.
    if (button && m_version < 6) {
        SwfTimelineInstance* owner = clip.Parent();
        // Climbs past any further button-like ancestors until it reaches a text field, a clip with
        // a timeline, or the root.
        while (owner->Parent() && !owner->textField && !owner->TimelineDef())
            owner = owner->Parent();
        return ClipObject(*owner);
    }
    // The prototype is picked by the same test as the class name below, so the two always agree.
    Avm1Object* proto = text ? m_textFieldProto : button ? m_buttonProto : m_clipProto;
    Avm1Object* o = Alloc(Avm1Object::Kind::Clip, proto);
    o->className = text ? "TextField" : button ? "Button" : "MovieClip";
    o->clip = clip.weak_from_this();
    clip.script = o;
    return o;
}

// Walks a target path one segment at a time, splitting on '/', '.' or ':'. A leading '/' starts
// the walk at the root. The loop stops after 256 steps or once the current clip is null, and *ok
// turns false if the result is null. For example, "/a/../b" goes root → a → root → b. Before SWF
// 5, the whole path is handed to ResolveSwf4Target instead.
SwfTimelineInstance* Avm1Vm::ResolveTarget(SwfTimelineInstance* from, const std::string& path, bool* ok)
{
    if (ok)
        *ok = true;
    if (path.empty())
        return from;
    if (m_version < 5) {
        SwfTimelineInstance* found = ResolveSwf4Target(m_player, from, path);
        if (ok)
            *ok = found != nullptr;
        return found;
    }
    SwfTimelineInstance* cur = from;
    size_t i = 0;
    if (path[0] == '/') {
        cur = &m_player.RootInstance();
        i = 1;
    }
    int guard = 0;
    while (i < path.size() && cur && guard++ < 256) {
        size_t end = path.find_first_of("/.:", i);
        // ".." is a parent step in slash paths.
        if (path.compare(i, 2, "..") == 0 && (i + 2 == path.size() || path[i + 2] == '/')) {
            cur = cur->Parent();
            i += 3;
            continue;
        }
        // Doubled or trailing separators give empty parts, which are skipped without moving.
        std::string part = path.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? path.size() : end + 1;
        if (part.empty())
            continue;
        std::string lower = Lower(part);
        // These keywords match in any case, and _level0 here means the same as _root.
        if (lower == "_root" || lower == "_level0") {
            cur = &m_player.RootInstance();
        } else if (lower == "_parent") {
            cur = cur->Parent();
        } else if (lower == "this") {
            continue;
        } else {
            // A child found by its instance name wins over a variable with the same name.
            SwfTimelineInstance* found = m_player.ChildByName(*cur, part);
            if (!found) {
                // A variable holding a clip also names it.
                Avm1Object* o = ClipObject(*cur);
                Avm1Property* p = o->FindOwn(part);
                if (p && p->value.IsObject())
                    found = ClipOf(p->value);
            }
            cur = found;
        }
    }
    if (!cur && ok)
        *ok = false;
    return cur;
}

// Collects instance names from the clip upward, stopping below the root (the one clip with no
// parent), then joins them root first. A clip b inside a inside the root gives "/a/b" with slashes
// or "_level0.a.b" with dots. The root alone gives "/" or "_level0".
std::string Avm1Vm::TargetPath(SwfTimelineInstance& clip, bool slashes)
{
    std::vector<std::string> names;
    int guard = 0;
    for (SwfTimelineInstance* c = &clip; c && c->Parent() && guard++ < 256; c = c->Parent())
        names.push_back(m_player.NameOf(*c));
    std::string out = slashes ? "" : "_level0";
    if (slashes && names.empty())
        return "/";
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        out += (slashes ? "/" : ".") + *it;
    return out;
}

// Reads a property by its index in kPropertyNames. Positions come out in pixels (twips divided by
// 20). Without a display object, a default Matrix and default values are used.
Avm1Value Avm1Vm::GetPropertyIndex(SwfTimelineInstance& clip, int index)
{
    SwfDisplayObject* d = m_player.DisplayOf(clip);
    const Matrix m = d ? d->matrix : Matrix{};
    switch (index) {
    // For a text field, the autoShiftX offset scaled by the matrix's a is added back in, mirroring
    // the subtraction in SetPropertyIndex so that a written _x reads back unchanged. For example,
    // tx 200 with no field gives 10.
    case 0: return RoundTwips((m.tx + (clip.textField ? m.a * clip.textField->autoShiftX : 0)) / 20);
    case 1: return RoundTwips(m.ty / 20);
    // A value cached by an earlier script write takes priority. Otherwise the scale is the length
    // of the matrix column times 100, so a=0.6, b=0.8 gives 100.
    case 2: return d && d->hasScale ? d->xScale : std::sqrt(m.a * m.a + m.b * m.b) * 100;
    case 3: return d && d->hasScale ? d->yScale : std::sqrt(m.c * m.c + m.d * m.d) * 100;
    // Frames are stored zero-based and reported one-based. A negative stored frame reports as 1.
    case 4: return static_cast<double>(std::max(clip.frame, 0) + 1);
    case 5:
    // _framesloaded reports the full frame count, the same as _totalframes.
    case 12: return static_cast<double>(clip.FrameCount());
    // The multiplier 1.0 reads as 100, and 0.5 reads as 50.
    case 6: return d ? d->colorTransform.aMul * 100 : 100.0;
    case 7: return d ? d->visible : true;
    case 8:
    case 9: {
        // These bounds are requested with true, unlike the false used when setting. An inverted
        // rectangle (xMin > xMax) means empty and reads as 0.
        Rect b = m_player.BoundsOf(clip, true);
        if (b.xMin > b.xMax)
            return 0.0;
        return RoundTwips((index == 8 ? b.Width() : b.Height()) / 20.0);
    }
    case 10: {
        if (d && d->hasScale)
            return d->rotation;
        // The angle of the matrix's x axis, in degrees, within (-180, 180].
        return std::atan2(m.b, m.a) * 180 / M_PI;
    }
    case 11: return TargetPath(clip, true);
    case 13: return m_player.NameOf(clip);
    case 14: return std::string();
    case 15: return m_player.Url();
    case 16: return static_cast<double>(m_highQuality);
    // Before SWF 6 the value reads as the number 1 or 0; from SWF 6 it reads as a boolean.
    case 17: return m_version < 6 ? Avm1Value(m_focusRect ? 1.0 : 0.0) : Avm1Value(m_focusRect);
    case 18: return static_cast<double>(m_soundBufTime);
    // The stored level 0 names "LOW" and 2 names "BEST"; any other value names "HIGH".
    case 19: return std::string(m_highQuality == 0 ? "LOW" : m_highQuality == 2 ? "BEST" : "HIGH");
    case 20:
    case 21: {
        double mx = 0, my = 0;
        m_player.MouseIn(clip, mx, my);
        return index == 20 ? mx : my;
    }
    default: return {};
    }
}

// _name, _quality, _focusrect, _highquality and _soundbuftime are handled first. Apart from _name,
// which needs the display object, they change player-wide settings. Every other property returns
// early when the clip has no display object.
void Avm1Vm::SetPropertyIndex(SwfTimelineInstance& clip, int index, const Avm1Value& v)
{
    SwfDisplayObject* d = m_player.DisplayOf(clip);
    if (index == 13) {
        // From SWF 7 the NaN a number names the clip with is written "0".
        if (d)
            d->name = m_version >= 7 && v.IsNumber() && std::isnan(v.n) ? std::string("0") : ToString(v);
        return;
    }
    if (index == 19) {
        // Quality names set the quality; other text leaves it.
        std::string q = ToString(v);
        for (char& ch : q)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (q == "LOW")
            m_highQuality = 0;
        else if (q == "HIGH" || q == "MEDIUM")
            m_highQuality = 1;
        else if (q == "BEST")
            m_highQuality = 2;
        return;
    }
    if (index == 17) {
        if (!v.IsObject()) {
            // Undefined, null and values that convert to NaN leave the flag as it was. Any object
            // clears it. Any other number sets it when non-zero.
            double n = v.IsNullish() ? std::numeric_limits<double>::quiet_NaN() : ToNumber(v);
            if (!std::isnan(n))
                m_focusRect = n != 0;
        } else {
            m_focusRect = false;
        }
        return;
    }
    if (index == 16 || index == 18) {
        double n = v.IsNullish() ? std::numeric_limits<double>::quiet_NaN() : ToNumber(v);
        if (std::isnan(n))
            return;
        if (index == 16)
            m_highQuality = n >= 2 ? 2 : n == 0 ? 0 : 1;
        else
            m_soundBufTime = std::isfinite(n) && std::fabs(n) < 2147483648.0 ? static_cast<int32_t>(n) : std::numeric_limits<int32_t>::min();
        return;
    }
    if (!d)
        return;
    // Undefined and null set nothing, whatever the version.
    double n = v.IsNullish() ? std::numeric_limits<double>::quiet_NaN() : ToNumber(v);
    // Converts pixels to whole twips, truncating toward zero, so 10.57 becomes 211.4 and then 211.
    // Non-finite results and results outside int32 become -2147483648.
    auto toTwips = [](double px) {
        double t = px * 20;
        if (!std::isfinite(t) || t >= 2147483648.0 || t < -2147483648.0)
            return -2147483648.0;
        return std::trunc(t);
    };
    // On the first scale or rotation write, snapshots both scales and the rotation from the matrix
    // and marks them cached. From then on the getters return the cached numbers. A negative scale
    // therefore reads back as written, even though the column lengths computed from the matrix are
    // never negative.
    auto cacheScale = [&]() {
        if (!d->hasScale) {
            const Matrix& m = d->matrix;
            d->xScale = std::sqrt(m.a * m.a + m.b * m.b) * 100;
            d->yScale = std::sqrt(m.c * m.c + m.d * m.d) * 100;
            d->rotation = std::atan2(m.b, m.a) * 180 / M_PI;
            d->hasScale = true;
        }
    };
    // Rebuilds a, b, c and d from the cached scales and rotation, leaving the translation alone.
    // Skew must be measured from the old matrix before any component is overwritten. An unskewed
    // matrix (c = -b, d = a) gives a skew of 0, so it stays unskewed.
    auto rebuild = [&]() {
        double r = d->rotation * M_PI / 180;
        double sx = d->xScale / 100, sy = d->yScale / 100;
        // Keep the skew between the axes as it was.
        double skew = std::atan2(-d->matrix.c, d->matrix.d) - std::atan2(d->matrix.b, d->matrix.a);
        // atan2 yields NaN when a component is NaN. Skew then falls back to 0 so the rebuilt
        // matrix still follows the scale and rotation.
        if (!std::isfinite(skew))
            skew = 0;
        d->matrix.a = sx * std::cos(r);
        d->matrix.b = sx * std::sin(r);
        d->matrix.c = -sy * std::sin(r + skew);
        d->matrix.d = sy * std::cos(r + skew);
    };
    switch (index) {
    case 0:
        if (!std::isnan(n))
            d->matrix.tx = toTwips(n) - (clip.textField ? d->matrix.a * clip.textField->autoShiftX : 0);
        break;
    case 1:
        if (!std::isnan(n))
            d->matrix.ty = toTwips(n);
        break;
    case 2:
    case 3:
        if (std::isnan(n))
            break;
        cacheScale();
        (index == 2 ? d->xScale : d->yScale) = n;
        rebuild();
        break;
    case 6:
        // Alpha is kept as an 8.8 fixed-point multiplier.
        if (!std::isnan(n)) {
            // The percentage times 2.56 is truncated and wrapped through ToInt32, then read as a
            // signed 16-bit value over 256. For example, 50 becomes 128 and then 0.5, and 100
            // becomes 256 and then 1.0. Infinite input gives 0.
            int32_t wide = std::isfinite(n) ? ToInt32(Avm1Value(std::trunc(n * 2.56))) : 0;
            d->colorTransform.aMul = static_cast<int16_t>(wide) / 256.0;
        }
        break;
    case 7:
        if (!std::isnan(n)) {
            // Any non-zero number shows the clip. Hiding it also passes the clip to FocusHidden.
            d->visible = n != 0;
            if (!d->visible)
                FocusHidden(clip);
        }
        break;
    case 8:
    case 9: {
        // NaN, infinities and negative sizes are ignored, and 0 is accepted.
        if (!std::isfinite(n) || n < 0)
            break;
        if (clip.textField) {
            // A text field's size is its box: it grows, it does not scale. The
            // player gives the box the size asked for, whatever the field's own scale.
            Rect& box = clip.textField->bounds;
            // The size is capped at 1e8 twips so the int32 cast stays in range. For example, 150
            // px becomes 3000 twips, so xMax = xMin + 3000.
            double local = std::min(n * 20, 1.0e8);
            if (index == 8)
                box.xMax = box.xMin + static_cast<int32_t>(local);
            else
                box.yMax = box.yMin + static_cast<int32_t>(local);
            clip.textField->Invalidate();
            clip.textField->touched = true;
            // A field that sizes itself to its text takes that size again.
            SwfTextField& f = *clip.textField;
            // Auto-sizing runs after the new box is set, so it may replace the size just written.
            f.ApplyAutoSize(SwfTextFieldMeasure(m_player.Library(), f.fromMovie && !f.html, f.embedFonts));
            break;
        }
        // Sizes against the bounds requested with false, computing scale = wanted / measured ×
        // 100. For example, a measured width of 50 px set to 100 gives an xScale of 200. Empty or
        // zero-sized bounds leave everything unchanged, which also avoids dividing by zero.
        Rect b = m_player.BoundsOf(clip, false);
        double local = (index == 8 ? b.Width() : b.Height()) / 20.0;
        if (b.xMin > b.xMax || local <= 0)
            break;
        cacheScale();
        (index == 8 ? d->xScale : d->yScale) = n / local * 100;
        rebuild();
        break;
    }
    case 10: {
        if (std::isnan(n))
            break;
        cacheScale();
        // fmod keeps the sign, giving a value in (-360, 360), which is then folded into [-180,
        // 180]. For example, 270 becomes -90 and -200 becomes 160. An infinite input gives NaN.
        n = std::fmod(n, 360);
        if (std::isnan(n)) {
            d->rotation = n;  // kept for reading back; the matrix stays as it was
            break;
        }
        if (n > 180)
            n -= 360;
        else if (n < -180)
            n += 360;
        d->rotation = n;
        rebuild();
        break;
    }
    default: break;
    }
}

namespace {
/// Where a clip's object keeps its _lockroot (a name scripts cannot spell).
const std::string kLockRootSlot = std::string("\x01lockroot");
} // namespace

// Returns true only for underscore names it answers itself. Anything else returns false and is
// left to ordinary property lookup.
bool Avm1Vm::ClipGet(SwfTimelineInstance& clip, const std::string& name, Avm1Value& out)
{
    if (name.empty() || name[0] != '_')
        return false;
    int idx = PropertyIndex(name);
    if (idx >= 0) {
        out = GetPropertyIndex(clip, idx);
        return true;
    }
    std::string l = Lower(name);
    if (l == "_parent") {
        out = clip.Parent() ? Avm1Value(ClipObject(*clip.Parent())) : Avm1Value();
        return true;
    }
    // _root matches in any case. _level0 matches in any case before SWF 7, but only in exactly
    // that spelling from SWF 7 on.
    if (l == "_root" || (l == "_level0" && (m_version < 7 || name == "_level0"))) {
        out = Avm1Value(ClipObject(m_player.RootInstance()));
        return true;
    }
    // Before SWF 6, _global is not handled here and the lookup returns false.
    if (l == "_global" && m_version >= 6) {
        out = Avm1Value(m_global);
        return true;
    }
    // Reads false until a script has stored a value.
    if (l == "_lockroot") {
        // Kept for scripts to read back; a headless player loads no movie into another.
        const Avm1Property* p = clip.script ? clip.script->FindOwn(kLockRootSlot) : nullptr;
        out = p ? p->value : Avm1Value(false);
        return true;
    }
    return false;
}

// Returns false for names it does not handle. _lockroot is stored as a boolean in a hidden slot
// that is neither enumerable nor deletable.
bool Avm1Vm::ClipSet(SwfTimelineInstance& clip, const std::string& name, const Avm1Value& v)
{
    if (name.empty() || name[0] != '_')
        return false;
    if (Lower(name) == "_lockroot") {
        ClipObject(clip)->SetOwn(kLockRootSlot, Avm1Value(ToBool(v)), kDontEnum | kDontDelete);
        return true;
    }
    int idx = PropertyIndex(name);
    if (idx < 0)
        return false;
    // _currentframe, _totalframes, _target, _framesloaded, _droptarget, _url, _xmouse and _ymouse
    // are reported as handled while nothing changes.
    if (idx == 4 || idx == 5 || idx == 11 || idx == 12 || idx == 14 || idx == 15 || idx == 20 || idx == 21)
        return true;  // read-only
    SetPropertyIndex(clip, idx, v);
    return true;
}

struct Avm1ClipBuiltins {
    // Gives the clip behind a script object, or null when ClipOf finds none; every method below
    // does nothing in that case.
    static SwfTimelineInstance* Self(Avm1Vm& vm, Avm1Object* self) { return vm.ClipOf(Avm1Value(self)); }

    // A string is first tried as a number under the version's rules: "3" gives index 2, while "0"
    // gives -1 and is ignored. A non-numeric string is looked up as a frame label, and an unknown
    // label is ignored. A plain number only needs to be finite, and anything below 1 goes to the
    // first frame.
    static void Goto(Avm1Vm& vm, SwfTimelineInstance& c, const Avm1Value& v, bool play)
    {
        int frame = -1;
        if (v.IsString()) {
            double d = Avm1Vm::StringToNumber(v.s, vm.m_version);
            if (std::isfinite(d))
                frame = Avm1ClampInt(d) - 1;
            else
                frame = vm.Player().LabelFrame(c, v.s);
            if (frame < 0)
                return;
        } else {
            double d = vm.ToNumber(v);
            if (!std::isfinite(d))
                return;
            frame = Avm1ClampInt(d) - 1;
            if (frame < 0)
                frame = 0;
        }
        vm.Player().ScriptGoto(c, frame, play);
    }

    // Builds the MovieClip prototype and stores it in m_clipProto, which ClipObject needs before
    // it can wrap any clip. It then adds the methods and builds the Button prototype and the Color
    // class. The MovieClip and Button constructors do nothing and return undefined.
    static void Install(Avm1Vm& vm)
    {
        Avm1Object* mp = vm.NewObject();
        vm.m_clipProto = mp;
        Avm1Object* ctor = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, mp);
        mp->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
        vm.m_global->SetOwn("MovieClip", Avm1Value(ctor), kDontEnum);

        auto m = [&](const char* name, Avm1Native fn) { vm.Method(mp, name, std::move(fn)); };
        m("play", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (auto* c = Self(vm, s))
                c->playing = true;
            return {};
        });
        m("stop", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (auto* c = Self(vm, s))
                c->playing = false;
            return {};
        });
        m("nextFrame", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            // The step is made with play set to false, so the clip stops there.
            if (auto* c = Self(vm, s))
                vm.Player().ScriptGoto(*c, c->frame + 1, false);
            return {};
        });
        m("prevFrame", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            // Does nothing at the first frame.
            if (auto* c = Self(vm, s); c && c->frame > 0)
                vm.Player().ScriptGoto(*c, c->frame - 1, false);
            return {};
        });
        m("gotoAndPlay", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            if (auto* c = Self(vm, s); c && !a.empty())
                Goto(vm, *c, a[0], true);
            return {};
        });
        m("gotoAndStop", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            if (auto* c = Self(vm, s); c && !a.empty())
                Goto(vm, *c, a[0], false);
            return {};
        });
        m("getDepth", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            // Stored depths are offset by 16384, so stored depth 16384 is script depth 0.
            if (auto* c = Self(vm, s))
                return static_cast<double>(vm.Player().DepthOf(*c) - 16384);
            return {};
        });
        m("getNextHighestDepth", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c)
                return {};
            // Starting from 16383 makes a clip with no children answer 0. With children at stored
            // depths 16384 and 16390 the answer is 16391 - 16384 = 7. Depths below the offset
            // never push the answer below 0.
            int32_t highest = 16383;
            for (auto& [depth, obj] : c->objects)
                highest = std::max(highest, depth);
            return static_cast<double>(std::max(0, highest + 1 - 16384));
        });
        m("getInstanceAtDepth", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c || a.empty())
                return {};
            double d = vm.ToNumber(a[0]);
            if (!std::isfinite(d))
                return {};
            // Looks up the script depth plus the offset. An entry with no clip instance answers
            // with this clip's own object.
            auto it = c->objects.find(Avm1ClampInt(d) + 16384);
            if (it == c->objects.end())
                return {};
            if (it->second.instance)
                return Avm1Value(vm.ClipObject(*it->second.instance));
            return Avm1Value(vm.ClipObject(*c));
        });
        m("getSWFVersion", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return double(vm.Version()); });
        m("getBytesLoaded", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return double(vm.Player().MovieBytes()); });
        m("getBytesTotal", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return double(vm.Player().MovieBytes()); });
        // Arguments are (id, name, depth, init). The depth must be finite, and init is used only
        // when it is an object.
        m("attachMovie", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c || a.size() < 3)
                return {};
            double depth = vm.ToNumber(a[2]);
            if (!std::isfinite(depth))
                return {};
            Avm1Object* init = a.size() > 3 && a[3].IsObject() ? a[3].o : nullptr;
            SwfTimelineInstance* n = vm.Player().AttachClip(*c, vm.ToString(a[0]), vm.ToString(a[1]),
                                                             Avm1ClampInt(depth) + 16384, init);
            return n ? Avm1Value(vm.ClipObject(*n)) : Avm1Value();
        });
        m("createEmptyMovieClip", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c || a.size() < 2)
                return {};
            double depth = vm.ToNumber(a[1]);
            if (!std::isfinite(depth))
                return {};
            SwfTimelineInstance* n = vm.Player().CreateEmptyClip(*c, vm.ToString(a[0]), Avm1ClampInt(depth) + 16384);
            return n ? Avm1Value(vm.ClipObject(*n)) : Avm1Value();
        });
        // Arguments are (name, depth, init), with the same rules for depth and init as in
        // attachMovie.
        m("duplicateMovieClip", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c || a.size() < 2)
                return {};
            double depth = vm.ToNumber(a[1]);
            if (!std::isfinite(depth))
                return {};
            Avm1Object* init = a.size() > 2 && a[2].IsObject() ? a[2].o : nullptr;
            SwfTimelineInstance* n = vm.Player().DuplicateClip(*c, vm.ToString(a[0]), Avm1ClampInt(depth) + 16384, init);
            return n ? Avm1Value(vm.ClipObject(*n)) : Avm1Value();
        });
        m("removeMovieClip", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (auto* c = Self(vm, s))
                vm.Player().RemoveClip(*c);
            return {};
        });
        m("swapDepths", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c || a.empty())
                return {};
            // A clip argument swaps with that clip's stored depth. Otherwise the argument is taken
            // as a finite script depth, and non-finite numbers do nothing.
            if (SwfTimelineInstance* other = vm.ClipOf(a[0]))
                vm.Player().SwapDepths(*c, vm.Player().DepthOf(*other), other);
            else {
                double d = vm.ToNumber(a[0]);
                if (std::isfinite(d))
                    vm.Player().SwapDepths(*c, Avm1ClampInt(d) + 16384, nullptr);
            }
            return {};
        });
        m("setMask", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c)
                return false;
            // A missing or non-clip argument passes null to SetMask. The method answers true
            // whenever it is called on a clip.
            SwfTimelineInstance* mask = a.empty() ? nullptr : vm.ClipOf(a[0]);
            vm.Player().SetMask(*c, mask);
            return true;
        });
        // Shared by getBounds and getRect. The coordinate space defaults to the clip itself, and a
        // non-clip argument answers undefined. Empty bounds set all four fields to 6710886.35.
        auto bounds = [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c)
                return {};
            SwfTimelineInstance* space = a.empty() ? c : vm.ClipOf(a[0]);
            if (!space)
                return {};
            Rect b = vm.Player().BoundsIn(*c, *space);
            Avm1Object* o = vm.NewObject();
            if (b.xMin > b.xMax) {
                for (const char* k : {"xMin", "xMax", "yMin", "yMax"})
                    o->SetOwn(k, 6710886.35);
                return Avm1Value(o);
            }
            o->SetOwn("xMin", b.xMin / 20.0);
            o->SetOwn("xMax", b.xMax / 20.0);
            o->SetOwn("yMin", b.yMin / 20.0);
            o->SetOwn("yMax", b.yMax / 20.0);
            return Avm1Value(o);
        };
        m("getBounds", bounds);
        m("getRect", bounds);
        // With two or more arguments, it tests the point (x, y) in pixels, converted to twips, and
        // an optional shape flag. Otherwise it takes a clip, or a path resolved from this clip,
        // and compares the two bounding boxes in root space. Edges that only touch count as a hit.
        m("hitTest", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c || a.empty())
                return false;
            if (a.size() >= 2) {
                double x = vm.ToNumber(a[0]), y = vm.ToNumber(a[1]);
                bool shape = a.size() > 2 && vm.ToBool(a[2]);
                return vm.Player().HitTestPoint(*c, x * 20, y * 20, shape);
            }
            SwfTimelineInstance* other = vm.ClipOf(a[0]);
            if (!other) {
                std::string path = vm.ToString(a[0]);
                other = vm.ResolveTarget(c, path);
            }
            if (!other)
                return false;
            Rect x = vm.Player().BoundsIn(*c, vm.Player().RootInstance());
            Rect y = vm.Player().BoundsIn(*other, vm.Player().RootInstance());
            if (x.xMin > x.xMax || y.xMin > y.xMax)
                return false;
            return x.xMin <= y.xMax && y.xMin <= x.xMax && x.yMin <= y.yMax && y.yMin <= x.yMax;
        });
        // Builds either direction from one template. It reads x and y from the point object,
        // converts the point in place through the clip's world matrix, and returns undefined.
        auto convert = [](bool toGlobal) {
            return [toGlobal](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
                auto* c = Self(vm, s);
                if (!c || a.empty() || !a[0].IsObject())
                    return {};
                Avm1Object* pt = a[0].o;
                double x = vm.ToNumber(vm.Get(pt, "x")) * 20, y = vm.ToNumber(vm.Get(pt, "y")) * 20;
                Matrix m = vm.Player().WorldMatrix(*c);
                if (toGlobal) {
                    double nx = m.a * x + m.c * y + m.tx, ny = m.b * x + m.d * y + m.ty;
                    x = nx, y = ny;
                } else {
                    // Applies the inverse of the 2×2 part to the offset point. A singular matrix
                    // leaves the point unchanged.
                    double det = m.a * m.d - m.b * m.c;
                    if (det == 0)
                        return {};
                    double dx = x - m.tx, dy = y - m.ty;
                    double nx = (m.d * dx - m.c * dy) / det, ny = (-m.b * dx + m.a * dy) / det;
                    x = nx, y = ny;
                }
                vm.Set(pt, "x", x / 20);
                vm.Set(pt, "y", y / 20);
                return {};
            };
        };
        m("localToGlobal", convert(true));
        m("globalToLocal", convert(false));
        m("startDrag", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
        m("stopDrag", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
        // Missing arguments arrive as undefined and go through ToString before being forwarded.
        m("getURL", [](Avm1Vm& vm, Avm1Object*, Avm1Args a) -> Avm1Value {
            vm.Player().ScriptGetUrl(vm.ToString(Arg(a, 0)), vm.ToString(Arg(a, 1)));
            return {};
        });
        m("loadMovie", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
        m("unloadMovie", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
        m("loadVariables", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });

        // The drawing API.
        m("clear", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (auto* c = Self(vm, s))
                c->drawing.Clear();
            return {};
        });
        // No argument, or undefined, ends the fill instead. The channels come from the low 24
        // bits, and alpha defaults to 100, with NaN counting as 0. It is clamped to 0–100 and
        // scaled to a byte, so (0xFF8000, 50) gives r 255, g 128, b 0, a 127.
        m("beginFill", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c)
                return {};
            if (a.empty() || a[0].IsUndefined()) {
                c->drawing.EndFill();
                return {};
            }
            uint32_t rgb = static_cast<uint32_t>(vm.ToInt32(a[0]));
            double alpha = a.size() > 1 && !a[1].IsUndefined() ? vm.ToNumber(a[1]) : 100;
            if (std::isnan(alpha))
                alpha = 0;
            Rgba col{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(std::clamp(alpha, 0.0, 100.0) * 255 / 100)};
            c->drawing.BeginFill(col);
            return {};
        });
        m("beginGradientFill", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            // Needs five arguments, the last four of them objects; otherwise nothing is drawn.
            if (!c || a.size() < 5 || !a[1].IsObject() || !a[2].IsObject() || !a[3].IsObject() || !a[4].IsObject())
                return {};
            std::string type = vm.ToString(a[0]);
            Avm1Object *colors = a[1].o, *alphas = a[2].o, *ratios = a[3].o, *mo = a[4].o;
            Gradient g;
            // Takes as many stops as the shortest of the three arrays, at most 15.
            size_t n = std::min({colors->elements.size(), alphas->elements.size(), ratios->elements.size(), size_t(15)});
            for (size_t i = 0; i < n; ++i) {
                uint32_t rgb = static_cast<uint32_t>(vm.ToInt32(colors->elements[i]));
                // NaN (a value that is no number) counts as 0.
                auto num = [&](const Avm1Value& v) {
                    double d = vm.ToNumber(v);
                    return std::isnan(d) ? 0.0 : d;
                };
                double al = std::clamp(num(alphas->elements[i]), 0.0, 100.0);
                double r = std::clamp(num(ratios->elements[i]), 0.0, 255.0);
                g.stops.push_back({uint8_t(r), Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), uint8_t(al * 255 / 100)}});
            }
            Matrix gm;
            std::string mt = vm.ToString(vm.Get(mo, "matrixType"));
            if (mt == "box") {
                double w = vm.ToNumber(vm.Get(mo, "w")), h = vm.ToNumber(vm.Get(mo, "h"));
                double x = vm.ToNumber(vm.Get(mo, "x")), y = vm.ToNumber(vm.Get(mo, "y"));
                double r = vm.ToNumber(vm.Get(mo, "r"));
                // 32768 twips is 1638.4 px, so a box w pixels wide scales the square by w/1638.4,
                // and the square is centred on the box. For example, w=100 gives sx ≈ 0.061. r is
                // used as radians.
                double sx = w / 1638.4, sy = h / 1638.4;
                // The gradient square (32768 twips wide) scaled to the box.
                gm = {sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), (x + w / 2) * 20,
                      (y + h / 2) * 20};
            } else if (!vm.HasProperty(mo, "tx")) {
                // The 3×3 form: a b / d e / g h.
                gm = {vm.ToNumber(vm.Get(mo, "a")), vm.ToNumber(vm.Get(mo, "b")), vm.ToNumber(vm.Get(mo, "d")),
                      vm.ToNumber(vm.Get(mo, "e")), vm.ToNumber(vm.Get(mo, "g")) * 20,
                      vm.ToNumber(vm.Get(mo, "h")) * 20};
            } else {
                // A pixel matrix: scale and skew carry over, the offset turns to twips.
                gm = {vm.ToNumber(vm.Get(mo, "a")), vm.ToNumber(vm.Get(mo, "b")), vm.ToNumber(vm.Get(mo, "c")),
                      vm.ToNumber(vm.Get(mo, "d")), vm.ToNumber(vm.Get(mo, "tx")) * 20,
                      vm.ToNumber(vm.Get(mo, "ty")) * 20};
            }
            // "radial" selects one fill code, and every other type string selects the other.
            c->drawing.BeginGradient(type == "radial" ? 0x12 : 0x10, g, gm);
            return {};
        });
        // These add further members to the same MovieClip prototype.
        Avm1InstallBitmapClipMethods(vm, mp);
        Avm1InstallClipFilterProperties(vm, mp);
        m("endFill", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (auto* c = Self(vm, s))
                c->drawing.EndFill();
            return {};
        });
        m("lineStyle", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (!c)
                return {};
            if (a.empty() || a[0].IsUndefined()) {
                c->drawing.NoLine();
                return {};
            }
            // A NaN width passes through the clamp unchanged and is then set to 0. The width is
            // sent in twips, and a missing colour means 0.
            double w = std::clamp(vm.ToNumber(a[0]), 0.0, 255.0);
            if (std::isnan(w))
                w = 0;
            uint32_t rgb = a.size() > 1 ? static_cast<uint32_t>(vm.ToInt32(a[1])) : 0;
            double alpha = a.size() > 2 && !a[2].IsUndefined() ? vm.ToNumber(a[2]) : 100;
            if (std::isnan(alpha))
                alpha = 0;
            c->drawing.LineStyle(w * 20, Rgba{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb),
                                              uint8_t(std::clamp(alpha, 0.0, 100.0) * 255 / 100)});
            return {};
        });
        // moveTo, lineTo and curveTo all need their full argument count and convert every
        // coordinate to twips.
        m("moveTo", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (c && a.size() >= 2)
                c->drawing.MoveTo(vm.ToNumber(a[0]) * 20, vm.ToNumber(a[1]) * 20);
            return {};
        });
        m("lineTo", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (c && a.size() >= 2)
                c->drawing.LineTo(vm.ToNumber(a[0]) * 20, vm.ToNumber(a[1]) * 20);
            return {};
        });
        m("curveTo", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            auto* c = Self(vm, s);
            if (c && a.size() >= 4)
                c->drawing.CurveTo(vm.ToNumber(a[0]) * 20, vm.ToNumber(a[1]) * 20, vm.ToNumber(a[2]) * 20,
                                   vm.ToNumber(a[3]) * 20);
            return {};
        });

        // The Button prototype gets only getDepth, using the same depth offset as MovieClip.
        Avm1Object* bp = vm.NewObject();
        vm.m_buttonProto = bp;
        Avm1Object* bctor = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, bp);
        bp->SetOwn("constructor", Avm1Value(bctor), kDontEnum | kDontDelete);
        vm.m_global->SetOwn("Button", Avm1Value(bctor), kDontEnum);
        vm.Method(bp, "getDepth", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (auto* c = Self(vm, s))
                return static_cast<double>(vm.Player().DepthOf(*c) - 16384);
            return {};
        });

        // Color(target)
        Avm1Object* cp = vm.NewObject();
        // Stores its first argument as a non-enumerable "target" and otherwise does nothing.
        Avm1Object* colorCtor = vm.NewFunction([](Avm1Vm&, Avm1Object* self, Avm1Args a) -> Avm1Value {
            if (self)
                self->SetOwn("target", Arg(a, 0), kDontEnum);
            return {};
        }, cp);
        cp->SetOwn("constructor", Avm1Value(colorCtor), kDontEnum);
        vm.m_global->SetOwn("Color", Avm1Value(colorCtor), kDontEnum);
        // The target is read again on every call, so changing "target" later changes which clip a
        // Color affects. A clip object is used directly, and any other non-null value is resolved
        // as a path from the root. Without a display object, every Color method does nothing.
        auto colorTarget = [](Avm1Vm& vm, Avm1Object* self) -> SwfDisplayObject* {
            if (!self)
                return nullptr;
            Avm1Value t = vm.Get(self, "target");
            SwfTimelineInstance* c = vm.ClipOf(t);
            if (!c && !t.IsNullish())
                c = vm.ResolveTarget(&vm.Player().RootInstance(), vm.ToString(t));
            return c ? vm.Player().DisplayOf(*c) : nullptr;
        };
        // Zeroing the multipliers and putting the colour in the offsets paints the whole clip one
        // flat colour, leaving alpha alone. For example, 0x336699 gives offsets 51, 102 and 153.
        vm.Method(cp, "setRGB", [colorTarget](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            if (SwfDisplayObject* d = colorTarget(vm, s)) {
                uint32_t rgb = static_cast<uint32_t>(vm.ToInt32(Arg(a, 0)));
                d->colorTransform.rMul = d->colorTransform.gMul = d->colorTransform.bMul = 0;
                d->colorTransform.rAdd = (rgb >> 16) & 0xFF;
                d->colorTransform.gAdd = (rgb >> 8) & 0xFF;
                d->colorTransform.bAdd = rgb & 0xFF;
            }
            return {};
        });
        vm.Method(cp, "getRGB", [colorTarget](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            if (SwfDisplayObject* d = colorTarget(vm, s)) {
                // Rebuilds the colour from the offsets only, each clamped to 0–255; the
                // multipliers are ignored.
                auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
                return double(ch(d->colorTransform.rAdd) << 16 | ch(d->colorTransform.gAdd) << 8 | ch(d->colorTransform.bAdd));
            }
            return {};
        });
        // ra, ga, ba and aa are percentages stored as multipliers (50 gives 0.5), and rb, gb, bb
        // and ab are copied as offsets. Absent and non-finite fields keep their current values.
        vm.Method(cp, "setTransform", [colorTarget](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfDisplayObject* d = colorTarget(vm, s);
            if (!d || a.empty() || !a[0].IsObject())
                return {};
            Avm1Object* t = a[0].o;
            auto field = [&](const char* k, double& dst, double scale) {
                if (vm.HasProperty(t, k)) {
                    double v = vm.ToNumber(vm.Get(t, k));
                    if (std::isfinite(v))
                        dst = v * scale;
                }
            };
            ColorTransform& x = d->colorTransform;
            field("ra", x.rMul, 0.01), field("ga", x.gMul, 0.01), field("ba", x.bMul, 0.01), field("aa", x.aMul, 0.01);
            field("rb", x.rAdd, 1), field("gb", x.gAdd, 1), field("bb", x.bAdd, 1), field("ab", x.aAdd, 1);
            return {};
        });
        // Reverses setTransform's scaling: a multiplier of 0.5 reads back as ra 50.
        vm.Method(cp, "getTransform", [colorTarget](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            SwfDisplayObject* d = colorTarget(vm, s);
            if (!d)
                return {};
            const ColorTransform& x = d->colorTransform;
            Avm1Object* o = vm.NewObject();
            o->SetOwn("ra", x.rMul * 100), o->SetOwn("rb", x.rAdd), o->SetOwn("ga", x.gMul * 100), o->SetOwn("gb", x.gAdd);
            o->SetOwn("ba", x.bMul * 100), o->SetOwn("bb", x.bAdd), o->SetOwn("aa", x.aMul * 100), o->SetOwn("ab", x.aAdd);
            return Avm1Value(o);
        });
    }
};

// Installs MovieClip, Button and Color into this machine's globals.
void Avm1Vm::InstallClip() { Avm1ClipBuiltins::Install(*this); }

} // namespace fnk::swf
