// flash.filters: the filter classes of SWF 8 and the `filters` and
// `blendMode` properties of clips. A filter object keeps its settings in
// native state behind accessor properties of its class's prototype, each
// setting held in the range the player holds it in. Arrays (colours,
// matrices) are copied both ways: changing an array read from a filter
// changes nothing until it is set back. A clip's `filters` answers new
// filter objects each time and takes copies of the ones set.
#include "Avm1Extras.h"
#include "Avm1Vm.h"
#include "SwfDisplayList.h"
#include "SwfFilters.h"
#include "SwfPlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fnk::swf {

namespace {

// Each kind decides how Store turns a script value into the stored setting. Numbers settings live
// in FilterState::arrays and every other kind lives in FilterState::values, so Read and Store must
// both branch on Numbers.
enum class Setting : uint8_t {
    Number,   ///< any finite number (NaN is 0)
    Range,    ///< a number held within [lo, hi]
    Integer,  ///< a whole number held within [lo, hi]
    Bool,
    Color,    ///< 0xRRGGBB
    Type,     ///< "inner", "outer" or "full"
    Text,     ///< any string
    Numbers,  ///< an array of numbers
    Object,   ///< any value, kept as it is
};

// One property of a filter class. lo and hi are used only by Range and Integer; other kinds leave
// them at 0.
struct SettingInfo {
    const char* name;
    Setting kind;
    double lo = 0, hi = 0;
};

/// One filter class: its constructor's parameters, which are also its
/// properties, with their defaults.
struct FilterClassInfo {
    // The flash.filters name under which the class is installed. NewFilterObject also uses it to
    // look the constructor up again.
    const char* name;
    // NewFilterObject matches this against a drawn filter's kind and takes the first class in
    // table order that matches. ToSwf draws nothing when it is negative.
    int kind;  ///< FilterKind, or -1 for a filter that is not drawn
    // The order here is the constructor's parameter order: argument i fills settings[i].
    // Reordering entries changes what scripts passing positional arguments get. The paired value
    // is used when the argument is undefined.
    std::vector<std::pair<SettingInfo, Avm1Value>> settings;
};

// Infinite numbers are stored as plus or minus this, so settings stay finite; for example,
// Infinity becomes 1e300 before any clamp.
constexpr double kBig = 1e300;

// The table is built once, on the first call, and kept in a function-local static.
// FilterState::info and the installed closures point into it, which is safe because the vector is
// never changed afterwards. The helper lambdas and shared SettingInfo locals only feed that first
// construction.
const std::vector<FilterClassInfo>& Classes()
{
    auto range = [](const char* n, double lo, double hi) { return SettingInfo{n, Setting::Range, lo, hi}; };
    auto integer = [](const char* n, double lo, double hi) { return SettingInfo{n, Setting::Integer, lo, hi}; };
    auto plain = [](const char* n, Setting k) { return SettingInfo{n, k}; };
    const SettingInfo distance = plain("distance", Setting::Number), angle = plain("angle", Setting::Number);
    const SettingInfo blurX = range("blurX", 0, kMaxFilterBlur), blurY = range("blurY", 0, kMaxFilterBlur);
    const SettingInfo strength = range("strength", 0, 255), quality = integer("quality", 0, kMaxFilterPasses);
    const SettingInfo alpha = range("alpha", 0, 1), color = plain("color", Setting::Color);
    const SettingInfo inner = plain("inner", Setting::Bool), knockout = plain("knockout", Setting::Bool);
    static const std::vector<FilterClassInfo> classes = {
        {"BevelFilter", int(FilterKind::Bevel),
         {{distance, 4}, {angle, 45}, {plain("highlightColor", Setting::Color), 0xFFFFFF},
          {range("highlightAlpha", 0, 1), 1}, {plain("shadowColor", Setting::Color), 0},
          {range("shadowAlpha", 0, 1), 1}, {blurX, 4}, {blurY, 4}, {strength, 1}, {quality, 1},
          {plain("type", Setting::Type), "inner"}, {knockout, false}}},
        {"BlurFilter", int(FilterKind::Blur), {{blurX, 4}, {blurY, 4}, {quality, 1}}},
        {"ColorMatrixFilter", int(FilterKind::ColorMatrix), {{plain("matrix", Setting::Numbers), Avm1Value()}}},
        {"ConvolutionFilter", int(FilterKind::Convolution),
         {{integer("matrixX", 0, kMaxConvolutionSide), 0}, {integer("matrixY", 0, kMaxConvolutionSide), 0},
          {plain("matrix", Setting::Numbers), Avm1Value()}, {plain("divisor", Setting::Number), 1},
          {plain("bias", Setting::Number), 0}, {plain("preserveAlpha", Setting::Bool), true},
          {plain("clamp", Setting::Bool), true}, {color, 0}, {alpha, 0}}},
        {"DisplacementMapFilter", -1,
         {{plain("mapBitmap", Setting::Object), Avm1Value()}, {plain("mapPoint", Setting::Object), Avm1Value()},
          {integer("componentX", 0, 8), 0}, {integer("componentY", 0, 8), 0}, {plain("scaleX", Setting::Number), 0},
          {plain("scaleY", Setting::Number), 0}, {plain("mode", Setting::Text), "wrap"}, {color, 0}, {alpha, 0}}},
        {"DropShadowFilter", int(FilterKind::DropShadow),
         {{distance, 4}, {angle, 45}, {color, 0}, {alpha, 1}, {blurX, 4}, {blurY, 4}, {strength, 1}, {quality, 1},
          {inner, false}, {knockout, false}, {plain("hideObject", Setting::Bool), false}}},
        {"GlowFilter", int(FilterKind::Glow),
         {{color, 0xFF0000}, {alpha, 1}, {blurX, 6}, {blurY, 6}, {strength, 2}, {quality, 1}, {inner, false},
          {knockout, false}}},
        {"GradientBevelFilter", int(FilterKind::GradientBevel),
         {{distance, 4}, {angle, 45}, {plain("colors", Setting::Numbers), Avm1Value()},
          {plain("alphas", Setting::Numbers), Avm1Value()}, {plain("ratios", Setting::Numbers), Avm1Value()},
          {blurX, 4}, {blurY, 4}, {strength, 1}, {quality, 1}, {plain("type", Setting::Type), "inner"},
          {knockout, false}}},
        {"GradientGlowFilter", int(FilterKind::GradientGlow),
         {{distance, 4}, {angle, 45}, {plain("colors", Setting::Numbers), Avm1Value()},
          {plain("alphas", Setting::Numbers), Avm1Value()}, {plain("ratios", Setting::Numbers), Avm1Value()},
          {blurX, 4}, {blurY, 4}, {strength, 1}, {quality, 1}, {plain("type", Setting::Type), "inner"},
          {knockout, false}}},
    };
    // Callers rely on the same vector coming back each time, because element addresses are
    // compared and stored.
    return classes;
}

/// Longest array a filter keeps (a colour matrix has 20 numbers, a
/// convolution at most 15 x 15).
constexpr size_t kMaxFilterArray = size_t(kMaxConvolutionSide) * kMaxConvolutionSide;

/// The native state of a filter object.
class FilterState : public Avm1Host {
public:
    // Points into Classes(). Store checks it to give colour matrices their fixed length, and ToSwf
    // uses its kind. It is null only if nobody set it.
    const FilterClassInfo* info = nullptr;
    // Scalar settings and Object settings, by property name. A name missing here reads as
    // undefined through Read and as 0, false or "" through Num, Flag and Text.
    std::map<std::string, Avm1Value> values;
    // Number arrays, kept as plain doubles so that script arrays are never shared with the filter.
    std::map<std::string, std::vector<double>> arrays;

    // Hands the VM the script objects the state holds, which are only Object settings such as
    // mapBitmap. The number arrays hold no objects.
    void ForEachObject(const std::function<void(Avm1Object*)>& visit) override
    {
        for (auto& [name, v] : values)
            if (v.IsObject())
                visit(v.o);
    }

    // Returns 0 when the setting is absent or not a number, so ToSwf can read any name without
    // checking the filter's class first.
    double Num(const std::string& name) const
    {
        auto it = values.find(name);
        return it != values.end() && it->second.IsNumber() ? it->second.n : 0.0;
    }
    // True only for a stored Bool that is true. A missing setting reads as false.
    bool Flag(const std::string& name) const
    {
        auto it = values.find(name);
        return it != values.end() && it->second.kind == Avm1Value::Kind::Bool && it->second.b;
    }
    // An absent or non-string setting gives "". SetType then treats it as outer, because neither
    // inner nor full matches.
    std::string Text(const std::string& name) const
    {
        auto it = values.find(name);
        return it != values.end() && it->second.IsString() ? it->second.s : std::string();
    }
    // A missing array comes back as a shared empty vector, so callers see size 0 rather than
    // needing a lookup check.
    const std::vector<double>& Array(const std::string& name) const
    {
        static const std::vector<double> none;
        auto it = arrays.find(name);
        return it != arrays.end() ? it->second : none;
    }
};

// A filter object is recognised only by its host being a FilterState. Any other object, or null,
// gives null, and the accessors then do nothing.
FilterState* StateOf(Avm1Object* o) { return o ? dynamic_cast<FilterState*>(o->host.get()) : nullptr; }

// A 4 x 5 matrix with 1 on the diagonal, so colours pass through unchanged. The constructor uses
// it when no matrix array is given.
std::vector<double> IdentityColorMatrix()
{
    return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
}

/// Stores a setting as the player holds it; a value it cannot take leaves
/// the setting as it was.
void Store(Avm1Vm& vm, FilterState& st, const SettingInfo& s, const Avm1Value& v)
{
    // Type and Numbers can leave the old value in place. Every other kind always overwrites it.
    switch (s.kind) {
    case Setting::Number:
    case Setting::Range:
    case Setting::Integer: {
        // NaN becomes 0, and infinities become plus or minus kBig. Integer then truncates toward
        // zero and Range or Integer clamp. For example, quality -3.5 truncates to -3 and clamps to
        // 0, and blurX Infinity becomes kMaxFilterBlur.
        double d = vm.ToNumber(v);
        if (!std::isfinite(d))
            d = std::isnan(d) ? 0.0 : (d > 0 ? kBig : -kBig);
        if (s.kind == Setting::Integer)
            d = std::trunc(d);
        if (s.kind != Setting::Number)
            d = std::clamp(d, s.lo, s.hi);
        st.values[s.name] = Avm1Value(d);
        break;
    }
    case Setting::Bool:
        st.values[s.name] = Avm1Value(vm.ToBool(v));
        break;
    case Setting::Color:
        // Takes the low 24 bits of the int32 form. For example, -1 becomes 0xFFFFFFFF and then
        // 16777215, which is white.
        st.values[s.name] = Avm1Value(double(uint32_t(vm.ToInt32(v)) & 0xFFFFFFu));
        break;
    case Setting::Type: {
        const std::string t = vm.ToString(v);
        // Any other string is ignored. In the constructor this means no type is stored at all: it
        // then reads as undefined and draws as outer.
        if (t == "inner" || t == "outer" || t == "full")
            st.values[s.name] = Avm1Value(t);
        break;
    }
    case Setting::Text:
        st.values[s.name] = Avm1Value(vm.ToString(v));
        break;
    case Setting::Numbers: {
        // A value that is not an array leaves the old array as it was. Elements past
        // kMaxFilterArray are dropped, and non-finite elements become 0.
        if (!v.IsObject() || v.o->kind != Avm1Object::Kind::Array)
            break;
        std::vector<double> nums;
        for (size_t i = 0; i < v.o->elements.size() && i < kMaxFilterArray; ++i) {
            const double d = vm.ToNumber(v.o->elements[i]);
            nums.push_back(std::isfinite(d) ? d : 0.0);
        }
        // A colour matrix always holds exactly 20 numbers: a shorter array is padded with zeros
        // and a longer one is cut. For example, 5 numbers become those 5 followed by 15 zeros.
        if (st.info && std::string(st.info->name) == "ColorMatrixFilter")
            nums.resize(20, 0.0);
        st.arrays[s.name] = std::move(nums);
        break;
    }
    case Setting::Object:
        st.values[s.name] = v;
        break;
    }
}

// Number arrays are returned as a fresh script array on each read. Editing it does not touch the
// filter until it is assigned back.
Avm1Value Read(Avm1Vm& vm, const FilterState& st, const SettingInfo& s)
{
    if (s.kind == Setting::Numbers) {
        std::vector<Avm1Value> items;
        for (double d : st.Array(s.name))
            items.emplace_back(d);
        return Avm1Value(vm.NewArray(std::move(items)));
    }
    auto it = st.values.find(s.name);
    return it != st.values.end() ? it->second : Avm1Value();
}

// rgb is expected to be a 24-bit value already masked. alpha 0..1 is scaled to a byte with
// rounding, so 0.5 gives lround(127.5), which is 128.
Rgba ColorOf(double rgb, double alpha)
{
    const auto c = static_cast<uint32_t>(rgb);
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * 255))};
}

// "full" sets onTop, "inner" sets inner, and anything else, including "", leaves both false, which
// is outer.
void SetType(SwfFilter& f, const std::string& type)
{
    f.inner = type == "inner";
    f.onTop = type == "full";
}

/// What the renderer draws for a filter object; nothing for a filter that
/// is not drawn.
std::optional<SwfFilter> ToSwf(const FilterState& st)
{
    // Missing class info or a negative kind, such as DisplacementMapFilter, yields no drawn
    // filter. Avm1SetClipFilters then skips the object.
    if (!st.info || st.info->kind < 0)
        return std::nullopt;
    SwfFilter f;
    f.kind = FilterKind(st.info->kind);
    f.blurX = st.Num("blurX");
    f.blurY = st.Num("blurY");
    f.passes = static_cast<int>(st.Num("quality"));
    f.strength = st.Num("strength");
    f.distance = st.Num("distance");
    // Scripts give the angle in degrees and the renderer takes radians: 45 becomes about 0.785.
    // FromSwf converts back.
    f.angle = st.Num("angle") * std::numbers::pi / 180.0;
    f.knockout = st.Flag("knockout");
    switch (f.kind) {
    case FilterKind::DropShadow:
    case FilterKind::Glow:
        f.color = ColorOf(st.Num("color"), st.Num("alpha"));
        f.inner = st.Flag("inner");
        f.compositeSource = !st.Flag("hideObject");
        if (f.kind == FilterKind::Glow)
            f.distance = 0;
        break;
    case FilterKind::Bevel:
        f.color = ColorOf(st.Num("shadowColor"), st.Num("shadowAlpha"));
        f.highlight = ColorOf(st.Num("highlightColor"), st.Num("highlightAlpha"));
        SetType(f, st.Text("type"));
        break;
    case FilterKind::GradientBevel:
    case FilterKind::GradientGlow: {
        SetType(f, st.Text("type"));
        const auto& colors = st.Array("colors");
        const auto& alphas = st.Array("alphas");
        const auto& ratios = st.Array("ratios");
        // Only as many stops as the shortest of the three arrays, capped at
        // kMaxFilterGradientStops. For example, 3 colours, 2 alphas and 3 ratios give 2 stops.
        const size_t n = std::min({colors.size(), alphas.size(), ratios.size(), kMaxFilterGradientStops});
        for (size_t i = 0; i < n; ++i)
            f.gradient.push_back({uint8_t(std::clamp(ratios[i], 0.0, 255.0)),
                                  ColorOf(double(uint32_t(int64_t(colors[i])) & 0xFFFFFFu), alphas[i])});
        break;
    }
    case FilterKind::Convolution: {
        f.matrixX = static_cast<int>(st.Num("matrixX"));
        f.matrixY = static_cast<int>(st.Num("matrixY"));
        const auto& m = st.Array("matrix");
        // Exactly matrixX times matrixY entries are taken, with missing ones as 0. A 3 x 3 kernel
        // given 4 numbers gets those 4 followed by 5 zeros; 0 x 0 gives an empty matrix.
        for (size_t i = 0; i < size_t(f.matrixX) * size_t(f.matrixY); ++i)
            f.matrix.push_back(i < m.size() ? float(m[i]) : 0.0f);
        f.divisor = float(st.Num("divisor"));
        f.bias = float(st.Num("bias"));
        f.preserveAlpha = st.Flag("preserveAlpha");
        f.clamp = st.Flag("clamp");
        f.defaultColor = ColorOf(st.Num("color"), st.Num("alpha"));
        break;
    }
    case FilterKind::ColorMatrix: {
        const auto& m = st.Array("matrix");
        for (size_t i = 0; i < 20; ++i)
            f.colorMatrix[i] = i < m.size() ? float(m[i]) : 0.0f;
        break;
    }
    case FilterKind::Blur:
        break;
    }
    // The settings are read straight from the object and handed to NormalizeFilter before the
    // renderer keeps the result.
    NormalizeFilter(f);
    return f;
}

// Inverse of ColorOf for the colour part: the three channel bytes packed as a 0xRRGGBB number.
double Rgb(Rgba c) { return double((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b); }
// A byte alpha read back as a fraction, so 128 gives about 0.502 rather than the 0.5 that was set.
double Alpha(Rgba c) { return c.a / 255.0; }

// onTop is checked first, so a filter that is both on top and inner reads as "full".
const char* TypeName(const SwfFilter& f) { return f.onTop ? "full" : f.inner ? "inner" : "outer"; }

/// A filter object's settings from a filter the renderer holds.
void FromSwf(FilterState& st, const SwfFilter& f)
{
    // Writes straight into the state without Store's conversions. The values come from a filter
    // the renderer already holds.
    auto set = [&](const char* name, Avm1Value v) { st.values[name] = std::move(v); };
    set("blurX", f.blurX);
    set("blurY", f.blurY);
    set("quality", double(f.passes));
    set("strength", f.strength);
    set("knockout", f.knockout);
    // Glow has no distance or angle properties, so they are not written for it.
    if (f.kind != FilterKind::Glow) {
        set("distance", f.distance);
        set("angle", f.angle * 180.0 / std::numbers::pi);
    }
    switch (f.kind) {
    case FilterKind::DropShadow:
    case FilterKind::Glow:
        set("color", Rgb(f.color));
        set("alpha", Alpha(f.color));
        set("inner", f.inner);
        // hideObject is a DropShadowFilter property only; it is the inverse of compositeSource.
        if (f.kind == FilterKind::DropShadow)
            set("hideObject", !f.compositeSource);
        break;
    case FilterKind::Bevel:
        set("shadowColor", Rgb(f.color));
        set("shadowAlpha", Alpha(f.color));
        set("highlightColor", Rgb(f.highlight));
        set("highlightAlpha", Alpha(f.highlight));
        set("type", TypeName(f));
        break;
    case FilterKind::GradientBevel:
    case FilterKind::GradientGlow: {
        set("type", TypeName(f));
        // The three arrays are rebuilt stop by stop, so they always have equal lengths, one entry
        // per gradient stop.
        auto& colors = st.arrays["colors"];
        auto& alphas = st.arrays["alphas"];
        auto& ratios = st.arrays["ratios"];
        // Clearing matters when FromSwf runs on a state that already holds arrays; otherwise the
        // new stops would be appended to the old ones.
        colors.clear();
        alphas.clear();
        ratios.clear();
        for (const GradientStop& g : f.gradient) {
            colors.push_back(Rgb(g.color));
            alphas.push_back(Alpha(g.color));
            ratios.push_back(g.ratio);
        }
        break;
    }
    case FilterKind::Convolution: {
        set("matrixX", double(f.matrixX));
        set("matrixY", double(f.matrixY));
        set("divisor", double(f.divisor));
        set("bias", double(f.bias));
        set("preserveAlpha", f.preserveAlpha);
        set("clamp", f.clamp);
        set("color", Rgb(f.defaultColor));
        set("alpha", Alpha(f.defaultColor));
        // The renderer's float matrix is widened back to doubles for script reads.
        st.arrays["matrix"].assign(f.matrix.begin(), f.matrix.end());
        break;
    }
    case FilterKind::ColorMatrix:
        st.arrays["matrix"].assign(f.colorMatrix.begin(), f.colorMatrix.end());
        break;
    case FilterKind::Blur:
        break;
    }
}

/// A new filter object of the class drawing filters of that kind, made
/// through the class as flash.filters names it.
Avm1Object* NewFilterObject(Avm1Vm& vm, const SwfFilter& f)
{
    // The first table class whose kind matches is used. A kind that no class has gives null, and
    // Avm1ClipFilters skips it.
    for (const FilterClassInfo& info : Classes()) {
        if (info.kind != int(f.kind))
            continue;
        // The constructor is looked up through flash.filters at each call rather than held from
        // install time. If any step is not an object, the object is made with no prototype and no
        // __constructor__.
        Avm1Value flash = vm.Get(vm.Global(), "flash");
        Avm1Value package = flash.IsObject() ? vm.Get(flash.o, "filters") : Avm1Value();
        Avm1Value ctor = package.IsObject() ? vm.Get(package.o, info.name) : Avm1Value();
        Avm1Value proto = ctor.IsObject() ? vm.Get(ctor.o, "prototype") : Avm1Value();
        Avm1Object* o = vm.NewObject(proto.IsObject() ? proto.o : nullptr);
        auto st = std::make_shared<FilterState>();
        st->info = &info;
        FromSwf(*st, f);
        // The FilterState is what makes the object a filter for StateOf, for the accessors and for
        // Avm1SetClipFilters.
        o->host = std::move(st);
        if (ctor.IsObject())
            o->SetOwn("__constructor__", ctor, kDontEnum);
        return o;
    }
    return nullptr;
}

// Arguments past the end read as undefined, which the constructor turns into the setting's
// default.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

} // namespace

void Avm1InstallFilters(Avm1Vm& vm, Avm1Object* filtersPackage)
{
    // BitmapFilter: the base of every filter; clone copies whatever the
    // object is.
    Avm1Object* baseProto = vm.NewObject();
    // BitmapFilter's constructor does nothing. Its instances have no FilterState, so its clone
    // answers undefined for them.
    Avm1Object* base = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, baseProto);
    baseProto->SetOwn("constructor", Avm1Value(base), kDontEnum | kDontDelete);
    filtersPackage->SetOwn("BitmapFilter", Avm1Value(base), kDontEnum);
    vm.KeepAlive(base);
    // Makes a new object on the same prototype with a copy of the state's maps. The copy's arrays
    // are therefore independent of the original's.
    vm.Method(baseProto, "clone", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        FilterState* st = StateOf(self);
        if (!st)
            return {};
        Avm1Object* copy = vm.NewObject(self->proto);
        copy->host = std::make_shared<FilterState>(*st);
        return Avm1Value(copy);
    });

    // Each class gets a prototype inheriting from BitmapFilter's, a constructor installed under
    // its name, and a getter and setter pair per setting.
    for (const FilterClassInfo& info : Classes()) {
        const FilterClassInfo* sp = &info;
        Avm1Object* proto = vm.NewObject(baseProto);
        Avm1Object* ctor = vm.NewFunction(
            [sp](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
                // With no object to construct into, the call answers undefined and stores nothing.
                if (!self)
                    return {};
                auto st = std::make_shared<FilterState>();
                st->info = sp;
                for (size_t i = 0; i < sp->settings.size(); ++i) {
                    const auto& [s, def] = sp->settings[i];
                    const Avm1Value given = Arg(args, i);
                    // Only an object argument can set an array. Otherwise the array starts as the
                    // identity for ColorMatrixFilter and empty for the others; the table's
                    // undefined defaults are never stored.
                    if (s.kind == Setting::Numbers && !given.IsObject()) {
                        st->arrays[s.name] =
                            std::string(sp->name) == "ColorMatrixFilter" ? IdentityColorMatrix() : std::vector<double>{};
                        continue;
                    }
                    Avm1Value fallback = def;
                    // A convolution given a default colour but no alpha
                    // takes that colour opaque.
                    if (std::string(s.name) == "alpha" && std::string(sp->name) == "ConvolutionFilter" &&
                        !Arg(args, i - 1).IsUndefined())
                        fallback = Avm1Value(1);
                    // Defaults also go through Store, so they are clamped and typed the same way
                    // as script values.
                    Store(vm, *st, s, given.IsUndefined() ? fallback : given);
                }
                // Replaces any host the object already had, so calling the constructor again
                // resets every setting.
                self->host = std::move(st);
                return {};
            },
            proto);
        proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
        filtersPackage->SetOwn(info.name, Avm1Value(ctor), kDontEnum);
        vm.KeepAlive(ctor);
        // The settings are accessor properties on the prototype rather than fields on each
        // instance. Reads and writes go through Read and Store, and objects without a FilterState
        // read undefined and ignore writes.
        for (const auto& [setting, def] : info.settings) {
            // Copied by value so that each getter and setter closure owns its SettingInfo.
            const SettingInfo s = setting;
            Avm1Property& p = proto->SetOwn(s.name, Avm1Value(), kDontDelete);
            p.getter = vm.NewFunction([s](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
                FilterState* st = StateOf(self);
                return st ? Read(vm, *st, s) : Avm1Value();
            });
            p.setter = vm.NewFunction([s](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
                if (FilterState* st = StateOf(self))
                    Store(vm, *st, s, Arg(args, 0));
                return {};
            });
        }
    }

}

void Avm1InstallClipFilterProperties(Avm1Vm& vm, Avm1Object* clipProto)
{
    Avm1Property& filters = clipProto->SetOwn("filters", Avm1Value(), kDontEnum | kDontDelete);
    // Both properties are visible only from SWF 8 on.
    filters.minVersion = 8;
    filters.getter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(self));
        return clip ? Avm1ClipFilters(vm, *clip) : Avm1Value();
    });
    filters.setter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(self)))
            Avm1SetClipFilters(vm, *clip, Arg(args, 0));
        return {};
    });
    Avm1Property& blend = clipProto->SetOwn("blendMode", Avm1Value(), kDontEnum | kDontDelete);
    blend.minVersion = 8;
    blend.getter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(self));
        // Both blendMode accessors go from the script object to the clip and then to the display
        // object. If either step is missing, reads give undefined and writes do nothing.
        SwfDisplayObject* d = clip ? vm.Player().DisplayOf(*clip) : nullptr;
        return d ? Avm1Value(Avm1BlendModeName(d->blendMode)) : Avm1Value();
    });
    blend.setter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(self));
        SwfDisplayObject* d = clip ? vm.Player().DisplayOf(*clip) : nullptr;
        if (d)
            Avm1SetBlendMode(vm, *d, Arg(args, 0));
        return {};
    });
}

// Answers new filter objects on every read, so changing one does nothing to the clip until the
// array is set again. A clip with no display object gives an empty array.
Avm1Value Avm1ClipFilters(Avm1Vm& vm, SwfTimelineInstance& clip)
{
    SwfDisplayObject* d = vm.Player().DisplayOf(clip);
    std::vector<Avm1Value> items;
    if (d)
        for (const SwfFilter& f : d->filters)
            if (Avm1Object* o = NewFilterObject(vm, f))
                items.emplace_back(o);
    return Avm1Value(vm.NewArray(std::move(items)));
}

// Builds the whole new list first and then replaces the old one. A non-array value therefore
// clears every filter.
void Avm1SetClipFilters(Avm1Vm& vm, SwfTimelineInstance& clip, const Avm1Value& v)
{
    SwfDisplayObject* d = vm.Player().DisplayOf(clip);
    if (!d)
        return;
    std::vector<SwfFilter> filters;
    if (v.IsObject() && v.o->kind == Avm1Object::Kind::Array) {
        for (const Avm1Value& item : v.o->elements) {
            // The cap counts only the filters kept: skipped items such as non-filters or
            // DisplacementMapFilter objects do not use up a place.
            if (filters.size() >= kMaxFiltersPerObject)
                break;
            const FilterState* st = item.IsObject() ? StateOf(item.o) : nullptr;
            if (auto f = st ? ToSwf(*st) : std::nullopt)
                filters.push_back(std::move(*f));
        }
    }
    d->filters = std::move(filters);
}

namespace {

// Indexed by blend mode number. Both 0 and 1 read as "normal", so a clip set to 0 reads back
// "normal".
constexpr const char* kBlendModeNames[] = {"normal", "normal", "layer", "multiply", "screen", "lighten", "darken",
                                           "difference", "add", "subtract", "invert", "alpha", "erase", "overlay",
                                           "hardlight"};

} // namespace

std::string Avm1BlendModeName(uint8_t mode)
{
    // Numbers past the table, for example 200, read as "normal".
    return mode < std::size(kBlendModeNames) ? kBlendModeNames[mode] : "normal";
}

void Avm1SetBlendMode(Avm1Vm& vm, SwfDisplayObject& d, const Avm1Value& v)
{
    if (v.IsString()) {
        // The name search starts at 1, so the string "normal" stores 1, never 0. An unknown string
        // changes nothing.
        for (uint8_t i = 1; i < std::size(kBlendModeNames); ++i)
            if (v.s == kBlendModeNames[i]) {
                d.blendMode = i;
                return;
            }
        return;
    }
    // Non-strings are taken as numbers from 1 to 14 and truncated toward zero: 3.7 stores 3,
    // "multiply". 0, NaN and out-of-range numbers change nothing.
    const double n = vm.ToNumber(v);
    if (std::isfinite(n) && n >= 1 && n < double(std::size(kBlendModeNames)))
        d.blendMode = static_cast<uint8_t>(n);
}

} // namespace fnk::swf
