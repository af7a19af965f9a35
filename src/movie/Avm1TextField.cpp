// Text fields as scripts see them: TextField (instances of DefineEditText
// and fields made by createTextField), TextFormat, TextSnapshot over static
// text, and the binding of a field to a timeline variable.
#include "Avm1Extras.h"
#include "Avm1Text.h"
#include "Avm1Vm.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfTextFont.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fnk::swf {

namespace {

// Arguments past the end read as undefined.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

// Lower-cases byte by byte, for matching keywords such as alignment, autoSize and type names.
std::string LowerAscii(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

struct Avm1TextBuiltins {
    // Null unless `self` is the object of an instance that has a text field, so the accessors and
    // field methods do nothing on any other object.
    static SwfTimelineInstance* Inst(Avm1Vm& vm, Avm1Object* self)
    {
        SwfTimelineInstance* c = vm.ClipOf(Avm1Value(self));
        return c && c->textField ? c : nullptr;
    }
    static SwfTextField* Field(Avm1Vm& vm, Avm1Object* self)
    {
        SwfTimelineInstance* c = Inst(vm, self);
        return c ? c->textField.get() : nullptr;
    }

    // The measure depends on the library, on whether the field came from the movie and is not
    // HTML, and on embedFonts, so changing html or embedFonts can change sizes and scroll limits.
    static SwfGlyphMeasure Measure(Avm1Vm& vm, const SwfTextField& f)
    {
        return SwfTextFieldMeasure(vm.Player().Library(), f.fromMovie && !f.html, f.embedFonts);
    }

    // --------------------------------------------------- variable binding

    /// The object and name a field's variable path names, from the field's timeline.
    static bool VariableSlot(Avm1Vm& vm, SwfTimelineInstance& inst, Avm1Object*& obj, std::string& name,
                             bool* onClip = nullptr)
    {
        // The path is resolved from the field's parent timeline, not from the field itself.
        const std::string& path = inst.textField->variable;
        SwfTimelineInstance* base = inst.Parent();
        if (path.empty() || !base)
            return false;
        // Split at the last ':' or '.': "_root.score" gives target "_root" and name "score";
        // "/a:b.c" gives target "/a:b" and name "c"; "score" alone names a variable of the parent.
        size_t cut = path.find_last_of(":.");
        std::string target;
        if (cut == std::string::npos) {
            name = path;
        } else {
            target = path.substr(0, cut);
            name = path.substr(cut + 1);
        }
        // A path ending in a separator, such as "data.", names nothing.
        if (name.empty())
            return false;
        SwfTimelineInstance* clip = target.empty() ? base : vm.ResolveTarget(base, target);
        if (onClip)
            *onClip = clip != nullptr;
        if (clip) {
            obj = vm.ClipObject(*clip);
            return true;
        }
        // A path may also name a plain object held in a variable of the timeline.
        if (target.find_first_of("/:.") != std::string::npos)
            return false;
        // Only a single plain name may reach this point: for "data.score", variable `data` of the
        // parent timeline must hold an object, whose property `score` is used.
        Avm1Value holder = vm.Get(vm.ClipObject(*base), target);
        if (!holder.IsObject())
            return false;
        obj = holder.o;
        return true;
    }

    static void SetFieldText(Avm1Vm& vm, SwfTextField& f, const std::string& s)
    {
        (void)vm;
        // Marks the field as changed by script; HTML fields parse the string as markup, others
        // take it as UTF-16 text.
        f.touched = true;
        if (f.html)
            f.SetHtml(s);
        else
            f.SetText(ToUtf16(s));
    }

    /// Takes the variable's value into the field when it is defined. A
    /// timeline tells its fields when its variables change; a plain object
    /// does not, so its values reach the field only when it is bound.
    static void Pull(Avm1Vm& vm, SwfTimelineInstance& inst, bool binding = false)
    {
        Avm1Object* obj = nullptr;
        std::string name;
        bool onClip = false;
        // Values held on a plain object are taken only while binding, since nothing reports their
        // changes.
        if (!VariableSlot(vm, inst, obj, name, &onClip) || (!onClip && !binding))
            return;
        Avm1Property* p = obj->FindOwn(name);
        // Only an own value property counts: an accessor or an undefined value leaves the field as
        // it is.
        if (!p || p->getter || p->value.IsUndefined())
            return;
        // The value is converted with the VM's string rules, so a variable holding 42 shows "42".
        std::string s = vm.ToString(p->value);
        SwfTextField& f = *inst.textField;
        // Plain fields change only when the text differs; HTML fields compare against their HTML,
        // so unchanged markup is not parsed again.
        if (s != FromUtf16(f.Text()) || f.html) {
            if (f.html && s == f.Html())
                return;
            SetFieldText(vm, f, s);
        }
    }

    static void Push(Avm1Vm& vm, SwfTimelineInstance& inst)
    {
        Avm1Object* obj = nullptr;
        std::string name;
        if (!VariableSlot(vm, inst, obj, name))
            return;
        const SwfTextField& f = *inst.textField;
        // HTML fields write their HTML, others their plain text, so the variable matches what
        // htmlText or text would read.
        vm.Set(obj, name, Avm1Value(f.html ? f.Html() : FromUtf16(f.Text())));
    }

    /// At placement: a defined variable gives the field its text; otherwise
    /// text the field already has sets the variable.
    static void Bind(Avm1Vm& vm, SwfTimelineInstance& inst)
    {
        Avm1Object* obj = nullptr;
        std::string name;
        if (!VariableSlot(vm, inst, obj, name))
            return;
        // Read through Get, so an inherited or accessor-backed value also counts as defined here,
        // although Pull then takes only an own value.
        Avm1Value v = vm.Get(obj, name);
        if (!v.IsUndefined())
            Pull(vm, inst, true);
        else if (inst.textField->Length() > 0)
            Push(vm, inst);
    }

    /// A field given a new variable: a defined variable gives it its text,
    /// otherwise the field starts again from the text the movie gave it.
    static void Rebind(Avm1Vm& vm, SwfTimelineInstance& inst)
    {
        Avm1Object* obj = nullptr;
        std::string name;
        if (!VariableSlot(vm, inst, obj, name))
            return;
        if (!vm.Get(obj, name).IsUndefined()) {
            Pull(vm, inst, true);
            return;
        }
        SwfTextField& f = *inst.textField;
        // A field the movie gave no text keeps whatever it shows and leaves the variable
        // undefined.
        if (f.initialText.empty())
            return;
        // The movie's text is put back and also written to the new variable.
        SetFieldText(vm, f, f.initialText);
        Push(vm, inst);
    }

    // ------------------------------------------------------- TextFormat

    static const std::vector<const char*>& FormatNames()
    {
        // The eighteen TextFormat attribute names, in the order FillFormatObject sets them.
        static const std::vector<const char*> names = {
            "font", "size", "color", "bold", "italic", "underline", "url", "target", "align", "leftMargin",
            "rightMargin", "indent", "leading", "blockIndent", "bullet", "tabStops", "letterSpacing", "kerning"};
        return names;
    }

    static Avm1Object* NewFormatObject(Avm1Vm& vm, const SwfTextFormatPatch* p)
    {
        // New objects take the TextFormat prototype that InstallTextFormat records, so they get
        // getTextExtent.
        Avm1Object* o = vm.NewObject(vm.m_textFormatProto);
        o->className = "TextFormat";
        FillFormatObject(vm, o, p);
        return o;
    }

    static void FillFormatObject(Avm1Vm& vm, Avm1Object* o, const SwfTextFormatPatch* p)
    {
        auto set = [&](const char* name, Avm1Value v) { o->SetOwn(name, std::move(v)); };
        // Each unset attribute becomes null, so a format built from a null patch has every
        // attribute null.
        auto str = [](const std::optional<std::string>& s) { return s ? Avm1Value(*s) : Avm1Value::Null(); };
        auto num = [](const std::optional<double>& d) { return d ? Avm1Value(*d) : Avm1Value::Null(); };
        auto flag = [](const std::optional<bool>& b) { return b ? Avm1Value(*b) : Avm1Value::Null(); };
        SwfTextFormatPatch none;
        // A null patch reads as an empty one, which TextFormat's constructor relies on to start
        // from all-null attributes.
        const SwfTextFormatPatch& f = p ? *p : none;
        set("font", str(f.font));
        set("size", num(f.size));
        set("color", f.color ? Avm1Value(double(*f.color)) : Avm1Value::Null());
        set("bold", flag(f.bold));
        set("italic", flag(f.italic));
        set("underline", flag(f.underline));
        set("url", str(f.url));
        set("target", str(f.target));
        set("align", f.align ? Avm1Value(TextAlignName(*f.align)) : Avm1Value::Null());
        set("leftMargin", num(f.leftMargin));
        set("rightMargin", num(f.rightMargin));
        set("indent", num(f.indent));
        set("leading", num(f.leading));
        set("blockIndent", num(f.blockIndent));
        set("bullet", flag(f.bullet));
        if (f.tabStops) {
            std::vector<Avm1Value> items;
            for (double d : *f.tabStops)
                items.emplace_back(d);
            set("tabStops", Avm1Value(vm.NewArray(std::move(items))));
        } else {
            set("tabStops", Avm1Value::Null());
        }
        set("letterSpacing", num(f.letterSpacing));
        // kerning is written hidden from enumeration, unlike the other attributes.
        o->SetOwn("kerning", flag(f.kerning), kDontEnum);
        set("display", Avm1Value("block"));
    }

    /// Reads a script TextFormat: null and undefined leave an attribute unset.
    static SwfTextFormatPatch PatchOf(Avm1Vm& vm, Avm1Object* o)
    {
        SwfTextFormatPatch p;
        // A null object yields a patch with nothing set.
        if (!o)
            return p;
        auto get = [&](const char* n, Avm1Value& v) {
            v = vm.Get(o, n);
            // Null and undefined leave an attribute unset, so applying the patch keeps what the
            // target had.
            return !v.IsNullish();
        };
        Avm1Value v;
        if (get("font", v))
            p.font = vm.ToString(v);
        if (get("size", v)) {
            double d = vm.ToNumber(v);
            // Sizes are truncated and clamped: 12.7 gives 12, 5000 gives 1000, -3 gives 0; a
            // non-finite size is ignored.
            if (std::isfinite(d))
                p.size = std::clamp(std::trunc(d), 0.0, 1000.0);
        }
        if (get("color", v)) {
            double d = vm.ToNumber(v);
            // The colour goes through 32-bit integer conversion and keeps 24 bits, so -1 gives
            // 0xFFFFFF.
            if (std::isfinite(d))
                p.color = static_cast<uint32_t>(vm.ToInt32(Avm1Value(d))) & 0xFFFFFF;
        }
        if (get("bold", v))
            p.bold = vm.ToBool(v);
        if (get("italic", v))
            p.italic = vm.ToBool(v);
        if (get("underline", v))
            p.underline = vm.ToBool(v);
        if (get("url", v))
            p.url = vm.ToString(v);
        if (get("target", v))
            p.target = vm.ToString(v);
        if (get("align", v))
            if (auto a = TextAlignFromName(LowerAscii(vm.ToString(v))))
                p.align = *a;
        // Unlike size, a non-finite margin becomes 0. indent and leading may be negative down to
        // -720; the others clamp to 0..720, so leftMargin -5 gives 0 while indent -5 stays -5.
        auto margin = [&](const char* n, std::optional<double>& out, bool signedOk) {
            if (!get(n, v))
                return;
            double d = vm.ToNumber(v);
            if (!std::isfinite(d))
                d = 0;
            d = std::clamp(std::trunc(d), signedOk ? -720.0 : 0.0, 720.0);
            out = d;
        };
        margin("leftMargin", p.leftMargin, false);
        margin("rightMargin", p.rightMargin, false);
        margin("indent", p.indent, true);
        margin("leading", p.leading, true);
        margin("blockIndent", p.blockIndent, false);
        if (get("bullet", v))
            p.bullet = vm.ToBool(v);
        if (get("letterSpacing", v)) {
            double d = vm.ToNumber(v);
            if (std::isfinite(d))
                p.letterSpacing = d;
        }
        if (get("kerning", v))
            p.kerning = vm.ToBool(v);
        // Only an array is read, at most its first 64 stops, each truncated, with non-finite stops
        // as 0.
        if (get("tabStops", v) && v.IsObject() && v.o->kind == Avm1Object::Kind::Array) {
            std::vector<double> stops;
            for (size_t i = 0; i < v.o->elements.size() && i < 64; ++i) {
                double d = vm.ToNumber(v.o->elements[i]);
                stops.push_back(std::isfinite(d) ? std::trunc(d) : 0);
            }
            p.tabStops = std::move(stops);
        }
        return p;
    }

    // ------------------------------------------------------- properties

    struct Prop {
        // The script name; Props() lists one entry per accessor on the TextField prototype.
        const char* name;
        Avm1Value (*get)(Avm1Vm&, SwfTimelineInstance&, SwfTextField&);
        // Null for a read-only property: the installed setter then ignores writes.
        void (*set)(Avm1Vm&, SwfTimelineInstance&, SwfTextField&, const Avm1Value&);
        // The lowest movie version that sees this as an accessor; below it the prototype gets a
        // plain slot.
        uint8_t minVersion;
    };

    static Avm1Value Text(Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField& f)
    {
        // Pulling first lets a variable changed since the last sync show in what is read.
        Pull(vm, inst);
        return FromUtf16(f.Text());
    }
    static void SetText(Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField& f, const Avm1Value& v)
    {
        // A field with a style sheet reads any text given to it as HTML.
        if (SwfHtmlStyle style; Avm1FieldHtmlStyle(vm, inst, style)) {
            // A field with a sheet takes text as HTML.
            SetHtmlText(vm, inst, f, v);
            return;
        }
        std::string s = vm.ToString(v);
        // The VM checks the length before the field takes the text.
        vm.CheckLength(s.size());
        // Plain text in a field that has been an HTML field starts a left-aligned paragraph.
        if (f.wasHtml)
            f.newFormat.align = TextAlign::Left;
        // Then the box is resized by its autoSize setting and the new text written to the bound
        // variable.
        f.SetText(ToUtf16(s));
        f.ApplyAutoSize(Measure(vm, f));
        Push(vm, inst);
    }
    static Avm1Value HtmlText(Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField& f)
    {
        Pull(vm, inst);
        // With a style sheet the HTML comes back as it was given.
        if (f.styledHtml || Avm1FieldStyleSheet(vm, inst).IsObject())
            return f.styledHtml ? *f.styledHtml : f.Html();
        // A plain field answers its text, so htmlText and text agree on it.
        return f.html ? f.Html() : FromUtf16(f.Text());
    }
    static void SetHtmlText(Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField& f, const Avm1Value& v)
    {
        std::string s = vm.ToString(v);
        vm.CheckLength(s.size());
        // The source string is kept in styledHtml so a later sheet can style it again and htmlText
        // can answer it.
        if (SwfHtmlStyle style; Avm1FieldHtmlStyle(vm, inst, style)) {
            f.touched = true;
            f.SetHtml(s, &style);
            f.styledHtml = s;
        } else {
            // Without a sheet, markup is parsed only when the field is an HTML field; otherwise
            // the tags show as text.
            SetFieldText(vm, f, s);
        }
        f.ApplyAutoSize(Measure(vm, f));
        Push(vm, inst);
    }

    /// Pixels the text reaches beyond the box.
    static int MaxHScroll(Avm1Vm& vm, SwfTextField& f)
    {
        // Widths are in twips and 80 twips of the box are not counted: text 4000 wide in a box
        // 2000 wide overflows by 2080, so maxhscroll is 104 pixels.
        double over = f.TextWidth(Measure(vm, f)) - (double(f.bounds.xMax) - f.bounds.xMin - 80);
        return Avm1ClampInt(std::max(0.0, std::round(over / 20)));
    }

    static double Colour(Avm1Vm& vm, const Avm1Value& v, bool& ok)
    {
        double d = vm.ToNumber(v);
        // A string that does not convert is refused, while any number value is accepted; the
        // colour keeps the low 24 bits of its 32-bit integer form.
        ok = std::isfinite(d) || v.IsNumber();
        return double(static_cast<uint32_t>(vm.ToInt32(v)) & 0xFFFFFF);
    }

    static const std::vector<Prop>& Props()
    {
#define FNK_BOOL_PROP(NAME, FIELD)                                                                                \
    Prop{NAME, [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.FIELD; },              \
         [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {                              \
             f.FIELD = vm.ToBool(v);                                                                              \
             f.Invalidate();                                                                                      \
         },                                                                                                       \
         0}
        // Built once and never resized, so the installed accessors can keep pointers to its
        // entries.
        static const std::vector<Prop> props = {
            // Listed in the reverse of the order in which enumeration shows them.
            Prop{"gridFitType", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.gridFitType; },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     std::string s = vm.ToString(v);
                     // Only these three values are taken; others leave the setting as it was.
                     if (s == "none" || s == "pixel" || s == "subpixel")
                         f.gridFitType = s;
                 },
                 8},
            Prop{"antiAliasType", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.antiAliasType; },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     std::string s = vm.ToString(v);
                     if (s == "normal" || s == "advanced")
                         f.antiAliasType = s;
                 },
                 8},
            Prop{"thickness", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.thickness; },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     f.thickness = vm.ToNumber(v);
                 },
                 8},
            Prop{"sharpness", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.sharpness; },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     f.sharpness = vm.ToNumber(v);
                 },
                 8},
            Prop{"filters", [](Avm1Vm& vm, SwfTimelineInstance& c, SwfTextField&) -> Avm1Value { return Avm1ClipFilters(vm, c); },
                 [](Avm1Vm& vm, SwfTimelineInstance& c, SwfTextField&, const Avm1Value& v) { Avm1SetClipFilters(vm, c, v); }, 8},
            Prop{"scroll", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(f.scroll); },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     // The player counts lines from 0 in 32-bit integers: the line
                     // before -2^31 wraps round to the largest.
                     const uint32_t n = static_cast<uint32_t>(vm.ToInt32(v));
                     const int32_t line = static_cast<int32_t>(n - 1u);
                     f.scroll = std::clamp(line, 0, std::max(0, f.MaxScroll(Measure(vm, f)) - 1)) + 1;
                 },
                 0},
            Prop{"maxscroll", [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(f.MaxScroll(Measure(vm, f))); },
                 nullptr, 0},
            Prop{"borderColor", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(f.borderColor); },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     bool ok = false;
                     double c = Colour(vm, v, ok);
                     if (ok)
                         f.borderColor = static_cast<uint32_t>(c);
                 },
                 0},
            Prop{"backgroundColor", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(f.backgroundColor); },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     bool ok = false;
                     double c = Colour(vm, v, ok);
                     if (ok)
                         f.backgroundColor = static_cast<uint32_t>(c);
                 },
                 0},
            Prop{"textColor",
                 [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     // Reads the colour of the first character, or the new-text colour when the
                     // field is empty.
                     return double(f.Length() ? f.FormatAt(0).color : f.newFormat.color);
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     bool ok = false;
                     double c = Colour(vm, v, ok);
                     if (!ok)
                         return;
                     SwfTextFormatPatch p;
                     p.color = static_cast<uint32_t>(c);
                     // The colour goes to all existing text and to text typed or set later.
                     f.ApplyFormat(0, f.Length(), p);
                     f.newFormat.color = *p.color;
                 },
                 0},
            Prop{"tabIndex",
                 [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     return f.tabIndex ? Avm1Value(double(*f.tabIndex)) : Avm1Value();
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     // Null or undefined removes the index, which then reads as undefined; a
                     // non-finite number gives 0.
                     if (v.IsNullish()) {
                         f.tabIndex.reset();
                         return;
                     }
                     double d = vm.ToNumber(v);
                     f.tabIndex = std::isfinite(d) ? Avm1ClampInt(d) : 0;
                 },
                 0},
            Prop{"autoSize",
                 [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     switch (f.autoSize) {
                     case SwfTextField::AutoSize::Left: return "left";
                     case SwfTextField::AutoSize::Center: return "center";
                     case SwfTextField::AutoSize::Right: return "right";
                     default: return "none";
                     }
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     using A = SwfTextField::AutoSize;
                     if (v.kind == Avm1Value::Kind::Bool) {
                         // Booleans are taken as well: true means "left", false "none"; any
                         // unknown string also means "none".
                         f.autoSize = v.b ? A::Left : A::None;
                     } else {
                         std::string s = LowerAscii(vm.ToString(v));
                         f.autoSize = s == "left" ? A::Left : s == "center" ? A::Center : s == "right" ? A::Right : A::None;
                     }
                     f.ApplyAutoSize(Measure(vm, f));
                 },
                 0},
            Prop{"text", &Text, &SetText, 0},
            Prop{"type", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.editable ? "input" : "dynamic"; },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     std::string s = LowerAscii(vm.ToString(v));
                     // Case is ignored; any other value leaves the type unchanged.
                     if (s == "input")
                         f.editable = true;
                     else if (s == "dynamic")
                         f.editable = false;
                 },
                 0},
            Prop{"htmlText", &HtmlText, &SetHtmlText, 0},
            Prop{"variable",
                 [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     return f.variable.empty() ? Avm1Value::Null() : Avm1Value(f.variable);
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField& f, const Avm1Value& v) {
                     // Null or undefined unbinds the field.
                     f.variable = v.IsNullish() ? std::string() : vm.ToString(v);
                     // Counted before the length check, so SyncTextFields starts walking fields
                     // once any field has been given a variable.
                     if (!f.variable.empty())
                         ++vm.m_boundFields;
                     // Paths over 1024 bytes are dropped, leaving the field unbound.
                     if (f.variable.size() > 1024)
                         f.variable.clear();
                     Rebind(vm, inst);
                 },
                 0},
            Prop{"hscroll", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(f.hscroll); },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     double d = vm.ToNumber(v);
                     if (std::isfinite(d))
                         f.hscroll = std::clamp(Avm1ClampInt(d), 0, MaxHScroll(vm, f));
                 },
                 0},
            Prop{"maxhscroll",
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(MaxHScroll(vm, f)); },
                 nullptr, 0},
            Prop{"maxChars",
                 [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     // 0 means no limit and reads as null.
                     return f.maxChars > 0 ? Avm1Value(double(f.maxChars)) : Avm1Value::Null();
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     double d = v.IsNullish() ? 0 : vm.ToNumber(v);
                     // Null, undefined and non-finite values give 0; others clamp to 0..65535.
                     f.maxChars = std::isfinite(d) ? std::clamp(Avm1ClampInt(d), 0, 65535) : 0;
                 },
                 0},
            FNK_BOOL_PROP("embedFonts", embedFonts),
            Prop{"html", [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return f.html; },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     f.html = vm.ToBool(v);
                     // wasHtml stays true once set, so later plain text starts a left-aligned
                     // paragraph.
                     f.wasHtml = f.wasHtml || f.html;
                 },
                 0},
            FNK_BOOL_PROP("border", border),
            FNK_BOOL_PROP("background", background),
            FNK_BOOL_PROP("wordWrap", wordWrap),
            FNK_BOOL_PROP("password", password),
            FNK_BOOL_PROP("multiline", multiline),
            FNK_BOOL_PROP("selectable", selectable),
            Prop{"length", [](Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField& f) -> Avm1Value {
                     // Pulls first so a changed variable is counted.
                     Pull(vm, inst);
                     return double(f.Length());
                 },
                 nullptr, 0},
            Prop{"bottomScroll", [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value { return double(f.BottomScroll(Measure(vm, f))); },
                 nullptr, 0},
            Prop{"textWidth", [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     // Twips to whole pixels, rounded down.
                     return std::floor(f.TextWidth(Measure(vm, f)) / 20);
                 },
                 nullptr, 0},
            Prop{"textHeight", [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     return std::floor(f.TextHeight(Measure(vm, f)) / 20);
                 },
                 nullptr, 0},
            Prop{"restrict",
                 [](Avm1Vm&, SwfTimelineInstance&, SwfTextField& f) -> Avm1Value {
                     return f.restrict ? Avm1Value(*f.restrict) : Avm1Value::Null();
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance&, SwfTextField& f, const Avm1Value& v) {
                     if (v.IsNullish())
                         f.restrict.reset();
                     else
                         f.restrict = vm.ToString(v).substr(0, 4096);
                 },
                 0},
            FNK_BOOL_PROP("condenseWhite", condenseWhite),
            FNK_BOOL_PROP("mouseWheelEnabled", mouseWheelEnabled),
            Prop{"styleSheet", [](Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField&) -> Avm1Value {
                     return Avm1FieldStyleSheet(vm, inst);
                 },
                 [](Avm1Vm& vm, SwfTimelineInstance& inst, SwfTextField&, const Avm1Value& v) {
                     Avm1SetFieldStyleSheet(vm, inst, v);
                 },
                 0},
        };
#undef FNK_BOOL_PROP
        return props;
    }

    static void InstallTextField(Avm1Vm& vm)
    {
        // Its prototype is recorded in the VM for the player's fields; the constructor does
        // nothing, since fields come from the movie or from createTextField.
        Avm1Object* tp = vm.NewObject();
        vm.m_textFieldProto = tp;
        Avm1Object* ctor = vm.NewFunction([](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; }, tp);
        tp->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
        vm.m_global->SetOwn("TextField", Avm1Value(ctor), kDontEnum);
        // StyleSheet hangs off this constructor, so it exists only through TextField.
        Avm1InstallStyleSheet(vm, ctor);

        // Methods first: enumeration shows the accessors, newest first.
        auto m = [&](const char* name, Avm1Native fn, uint8_t minVersion = 0) {
            // minVersion hides the method from movies older than that version.
            vm.Method(tp, name, std::move(fn));
            if (minVersion)
                tp->FindOwn(name)->minVersion = minVersion;
        };
        m("replaceSel", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfTimelineInstance* inst = Inst(vm, s);
            if (!inst || a.empty())
                return {};
            SwfTextField& f = *inst->textField;
            f.touched = true;
            // Without a selection the text goes at the end.
            std::u16string t = ToUtf16(vm.ToString(a[0]));
            // With no selection kept, text goes at the end, in the last character's format or in
            // the new-text format when the field is empty.
            SwfTextFormat fmt = f.Length() ? f.FormatAt(f.Length() - 1) : f.newFormat;
            f.Replace(f.Length(), f.Length(), t, fmt);
            Push(vm, *inst);
            return {};
        });
        m("getTextFormat", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfTextField* f = Field(vm, s);
            if (!f)
                return {};
            const double len = double(f->Length());
            double b = 0, e = len;
            auto idx = [&](const Avm1Value& v, double& out) {
                double d = vm.ToNumber(v);
                out = std::isfinite(d) ? std::trunc(d) : 0;
            };
            // One index gives one character: with 10 characters, getTextFormat(3) covers 3..4 and
            // getTextFormat(8, 20) covers 8..10. Undefined arguments are skipped.
            if (a.size() >= 1 && !a[0].IsUndefined()) {
                idx(a[0], b);
                e = b + 1;
            }
            if (a.size() >= 2 && !a[1].IsUndefined())
                idx(a[1], e);
            b = std::clamp(b, 0.0, len);
            e = std::clamp(e, 0.0, len);
            // An empty range answers a format with every attribute null.
            if (b >= e)
                return Avm1Value(NewFormatObject(vm, nullptr));
            SwfTextFormatPatch p = f->FormatOf(size_t(b), size_t(e));
            return Avm1Value(NewFormatObject(vm, &p));
        });
        m("setTextFormat", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfTimelineInstance* inst = Inst(vm, s);
            if (!inst || a.empty())
                return {};
            SwfTextField& f = *inst->textField;
            f.touched = true;
            // The format is always the last argument: one argument styles all text, two style one
            // character, three a range.
            const Avm1Value& tf = a.back();
            if (!tf.IsObject())
                return {};
            const double len = double(f.Length());
            double b = 0, e = len;
            auto idx = [&](const Avm1Value& v) {
                double d = vm.ToNumber(v);
                return std::isfinite(d) ? std::trunc(d) : 0.0;
            };
            if (a.size() >= 2) {
                b = idx(a[0]);
                e = b + 1;
            }
            if (a.size() >= 3)
                e = idx(a[1]);
            b = std::clamp(b, 0.0, len);
            e = std::clamp(e, 0.0, len);
            // Out-of-range or empty ranges change nothing, but the box is still resized by
            // autoSize.
            if (b < e)
                f.ApplyFormat(size_t(b), size_t(e), PatchOf(vm, tf.o));
            f.ApplyAutoSize(Measure(vm, f));
            return {};
        });
        m("removeTextField", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            SwfTimelineInstance* inst = Inst(vm, s);
            // Only fields at script depths with a parent can be removed; fields placed by the
            // timeline stay.
            if (inst && inst->Parent() && vm.Player().DepthOf(*inst) >= kScriptDepthOffset)
                vm.Player().RemoveClip(*inst);
            return {};
        });
        m("getNewTextFormat", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            SwfTextField* f = Field(vm, s);
            if (!f)
                return {};
            SwfTextFormatPatch p = SwfTextFormatPatch::From(f->newFormat);
            return Avm1Value(NewFormatObject(vm, &p));
        });
        m("setNewTextFormat", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfTextField* f = Field(vm, s);
            if (!f || a.empty() || !a[0].IsObject())
                return {};
            // Only attributes the format sets overwrite the new-text format.
            PatchOf(vm, a[0].o).ApplyTo(f->newFormat);
            return {};
        });
        m("getDepth", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            SwfTimelineInstance* inst = Inst(vm, s);
            if (!inst)
                return {};
            // Depths are answered without the script offset, so a field created at depth 5 reads 5
            // and a timeline field reads below 0.
            return static_cast<double>(vm.Player().DepthOf(*inst) - kScriptDepthOffset);
        });
        m("replaceText", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfTimelineInstance* inst = Inst(vm, s);
            if (!inst || a.size() < 3)
                return {};
            SwfTextField& f = *inst->textField;
            f.touched = true;
            double b = vm.ToNumber(a[0]), e = vm.ToNumber(a[1]);
            // Non-finite or negative indices, or an end before the start, change nothing.
            if (!std::isfinite(b) || !std::isfinite(e) || b < 0 || e < b)
                return {};
            size_t bi = std::min<size_t>(size_t(b), f.Length()), ei = std::min<size_t>(size_t(e), f.Length());
            // With 5 characters, replaceText(2, 9, "x") replaces 2..5 using the format of
            // character 2.
            SwfTextFormat fmt = bi < f.Length() ? f.FormatAt(bi) : f.Length() ? f.FormatAt(f.Length() - 1) : f.newFormat;
            f.Replace(bi, ei, ToUtf16(vm.ToString(a[2])), fmt);
            Push(vm, *inst);
            return {};
        }, 7);
        // Listeners are accepted but not kept, and both methods answer true.
        m("addListener", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return true; });
        m("removeListener", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return true; });
        // Both are hidden from enumeration, unlike the other methods.
        tp->FindOwn("addListener")->flags |= kDontEnum;
        tp->FindOwn("removeListener")->flags |= kDontEnum;

        for (const Prop& prop : Props()) {
            // A property of a later version becomes a plain undefined slot that scripts may fill
            // like any other.
            const bool later = prop.minVersion > vm.Version();
            if (later || (!prop.get && !prop.set)) {
                // Not an accessor in this version: a plain slot that scripts may fill.
                tp->SetOwn(prop.name, Avm1Value());
                continue;
            }
            // A pointer into the static table stays valid for the program's life.
            const Prop* pp = &prop;
            Avm1Property& slot = tp->SetOwn(prop.name, Avm1Value());
            slot.getter = vm.NewFunction([pp](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
                SwfTimelineInstance* inst = Inst(vm, s);
                if (!inst || !pp->get)
                    return {};
                return pp->get(vm, *inst, *inst->textField);
            });
            slot.setter = vm.NewFunction([pp](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
                SwfTimelineInstance* inst = Inst(vm, s);
                if (inst && pp->set) {
                    // Any write through an accessor marks the field as changed by script before
                    // the setter runs.
                    inst->textField->touched = true;
                    pp->set(vm, *inst, *inst->textField, Arg(a, 0));
                }
                return {};
            });
        }

        Avm1Object* fontList = vm.NewFunction([](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value {
            // Only the three device font names, not the fonts the movie or system holds.
            return Avm1Value(vm.NewArray({Avm1Value("_sans"), Avm1Value("_serif"), Avm1Value("_typewriter")}));
        });
        ctor->SetOwn("getFontList", Avm1Value(fontList), kDontEnum);

        // MovieClip.createTextField(name, depth, x, y, width, height).
        vm.Method(vm.m_clipProto, "createTextField", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            SwfTimelineInstance* parent = vm.ClipOf(Avm1Value(s));
            // A text field cannot parent one; fewer than six arguments make nothing.
            if (!parent || parent->textField || a.size() < 6)
                return {};
            auto num = [&](size_t i) {
                double d = vm.ToNumber(a[i]);
                return std::isfinite(d) ? d : 0.0;
            };
            double depth = vm.ToNumber(a[1]);
            // A non-finite depth makes nothing, while other non-finite numbers read as 0.
            if (!std::isfinite(depth))
                return {};
            // Pixels to twips, truncated and bounded: createTextField("t", 3, 10.5, 20, 100, 30)
            // gives a box 2000 by 600 twips at 210, 400, at depth 3 plus the script offset.
            auto twips = [](double px) { return static_cast<int32_t>(std::clamp(std::trunc(px * 20), -1.0e9, 1.0e9)); };
            double x = num(2), y = num(3), w = std::max(0.0, num(4)), h = std::max(0.0, num(5));
            Rect box{0, twips(w), 0, twips(h)};
            SwfTimelineInstance* inst =
                vm.Player().CreateTextField(*parent, vm.ToString(a[0]), Avm1ClampInt(depth) + kScriptDepthOffset, box);
            if (!inst)
                return {};
            // The field keeps the version of the movie that made it.
            inst->textField->version = vm.Version();
            if (SwfDisplayObject* d = vm.Player().DisplayOf(*inst)) {
                d->matrix.tx = twips(x);
                d->matrix.ty = twips(y);
            }
            Avm1Object* o = vm.ClipObject(*inst);
            // Version 8 answers the new field; earlier versions answer nothing.
            return vm.Version() >= 8 ? Avm1Value(o) : Avm1Value();
        });
    }

    static void InstallTextFormat(Avm1Vm& vm)
    {
        Avm1Object* fp = vm.NewObject();
        vm.m_textFormatProto = fp;
        Avm1Object* ctor = vm.NewFunction(
            [](Avm1Vm& vm, Avm1Object* self, Avm1Args a) -> Avm1Value {
                if (!self)
                    return {};
                self->className = "TextFormat";
                // Starts from every attribute null, as with no arguments.
                FillFormatObject(vm, self, nullptr);
                // new TextFormat(font, size, color, bold, italic, underline, url, target, align,
                //                leftMargin, rightMargin, indent, leading)
                static const char* const kOrder[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                                                     "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
                SwfTextFormatPatch given;
                Avm1Object* tmp = vm.NewObject();
                for (size_t i = 0; i < a.size() && i < 13; ++i)
                    tmp->SetOwn(kOrder[i], a[i]);
                // Positional arguments go through PatchOf on a scratch object, so they convert as
                // format objects do: new TextFormat("Arial", 12.9) gives font "Arial" and size 12.
                given = PatchOf(vm, tmp);
                for (size_t i = 0; i < a.size() && i < 13; ++i) {
                    // A null or undefined argument, or one PatchOf refuses such as an unknown
                    // alignment, keeps the attribute null.
                    if (a[i].IsNullish())
                        continue;
                    std::string n = kOrder[i];
                    Avm1Value v;
                    if (n == "font" && given.font) v = *given.font;
                    else if (n == "size" && given.size) v = *given.size;
                    else if (n == "color" && given.color) v = double(*given.color);
                    else if (n == "bold" && given.bold) v = *given.bold;
                    else if (n == "italic" && given.italic) v = *given.italic;
                    else if (n == "underline" && given.underline) v = *given.underline;
                    else if (n == "url" && given.url) v = *given.url;
                    else if (n == "target" && given.target) v = *given.target;
                    else if (n == "align" && given.align) v = TextAlignName(*given.align);
                    else if (n == "leftMargin" && given.leftMargin) v = *given.leftMargin;
                    else if (n == "rightMargin" && given.rightMargin) v = *given.rightMargin;
                    else if (n == "indent" && given.indent) v = *given.indent;
                    else if (n == "leading" && given.leading) v = *given.leading;
                    else
                        continue;
                    self->SetOwn(n, v);
                }
                return {};
            },
            fp);
        fp->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
        vm.m_global->SetOwn("TextFormat", Avm1Value(ctor), kDontEnum);
        vm.Method(fp, "getTextExtent", [](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            if (!s || a.empty())
                return {};
            // A scratch field laid out with this format and the given text.
            SwfTextField f;
            SwfTextFormatPatch p = PatchOf(vm, s);
            p.ApplyTo(f.newFormat);
            f.SetText(ToUtf16(vm.ToString(a[0])));
            const double width = a.size() > 1 ? vm.ToNumber(a[1]) : 0;
            // A positive width wraps the text at that many pixels, plus the 80 twips not counted
            // in text width.
            if (std::isfinite(width) && width > 0) {
                f.wordWrap = true;
                f.multiline = true;
                f.bounds = {0, static_cast<int32_t>(std::min(width, 1.0e6) * 20 + 80), 0, 0};
            }
            auto m = Measure(vm, f);
            Avm1Object* o = vm.NewObject();
            double w = std::round(f.TextWidth(m) / 20), h = std::round(f.TextHeight(m) / 20);
            // From the format size in pixels: size 12 gives ascent round(10.86) = 11 and descent
            // round(2.544) = 3.
            const double ascent = std::round(f.newFormat.size * 0.905), descent = std::round(f.newFormat.size * 0.212);
            o->SetOwn("ascent", ascent);
            o->SetOwn("descent", descent);
            o->SetOwn("width", w);
            o->SetOwn("height", h);
            // The field sizes add 4 pixels to the text sizes.
            o->SetOwn("textFieldHeight", h + 4);
            o->SetOwn("textFieldWidth", w + 4);
            return Avm1Value(o);
        });
    }

    // ------------------------------------------------------- TextSnapshot

    /// The static text of a clip in depth order, one character per glyph.
    static std::u16string SnapshotText(Avm1Vm& vm, SwfTimelineInstance& clip)
    {
        std::u16string out;
        const SwfCharacterLibrary& lib = vm.Player().Library();
        for (const auto& [depth, obj] : clip.objects) {
            // Only static text characters count; other objects are passed over.
            const Character* c = lib.Find(obj.characterId);
            const auto* t = c ? std::get_if<TextCharacter>(c) : nullptr;
            if (!t)
                continue;
            for (const TextRun& run : t->runs) {
                const Character* fc = lib.Find(run.fontId);
                const auto* font = fc ? std::get_if<FontCharacter>(fc) : nullptr;
                for (const auto& [glyph, advance] : run.glyphs) {
                    // Stops at the longest text a field holds.
                    if (out.size() >= kMaxTextFieldLength)
                        return out;
                    // Glyphs outside the font's code table, or without a font, read as '?'.
                    if (font && glyph < font->codes.size())
                        out.push_back(static_cast<char16_t>(font->codes[glyph]));
                    else
                        out.push_back(u'?');
                }
            }
        }
        return out;
    }

    static void InstallTextSnapshot(Avm1Vm& vm)
    {
        Avm1Object* sp = vm.NewObject();
        vm.m_textSnapshotProto = sp;
        Avm1Object* ctor = vm.NewFunction(
            [](Avm1Vm& vm, Avm1Object* self, Avm1Args a) -> Avm1Value {
                SwfTimelineInstance* clip = vm.ClipOf(Arg(a, 0));
                // A text field or a clip whose static text cannot be read leaves the object
                // without text, and the methods answer undefined.
                if (self && clip && !clip->textField && clip->staticTextReadable) {
                    self->className = "TextSnapshot";
                    self->primitive = Avm1Value(FromUtf16(SnapshotText(vm, *clip)));
                }
                return {};
            },
            sp);
        sp->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
        vm.m_global->SetOwn("TextSnapshot", Avm1Value(ctor), kDontEnum);
        auto text = [](Avm1Vm& vm, Avm1Object* s, std::u16string& out) {
            (void)vm;
            // Only TextSnapshot objects holding a string serve; others make the methods answer
            // undefined.
            if (!s || s->className != "TextSnapshot" || !s->primitive.IsString())
                return false;
            out = ToUtf16(s->primitive.s);
            return true;
        };
        // Enumerable methods, readable from version 6.
        auto method = [&](const char* name, Avm1Native fn) {
            vm.Method(sp, name, std::move(fn), 0);
            Avm1Property* p = sp->FindOwn(name);
            p->minVersion = 6;
            // Listed for every version, though readable only from version 6.
            p->flags |= kListedInEveryVersion;
        };
        method("getCount", [text](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            std::u16string t;
            if (!text(vm, s, t))
                return {};
            return double(t.size());
        });
        method("setSelected", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
        method("getSelected", [](Avm1Vm&, Avm1Object*, Avm1Args a) -> Avm1Value {
            // Answers undefined with fewer than two arguments, otherwise false: nothing is ever
            // selected.
            return a.size() < 2 ? Avm1Value() : Avm1Value(false);
        });
        method("getText", [text](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            std::u16string t;
            if (!text(vm, s, t) || a.size() < 2)
                return {};
            double b = vm.ToNumber(a[0]), e = vm.ToNumber(a[1]);
            const double len = double(t.size());
            b = std::isfinite(b) ? std::clamp(std::trunc(b), 0.0, len) : 0;
            e = std::isfinite(e) ? std::clamp(std::trunc(e), 0.0, len) : 0;
            // An end at or before the start reads one character: with 10 characters, getText(3, 3)
            // gives character 3, and getText(12, 15) gives "".
            if (e <= b)
                e = std::min(b + 1, len);
            if (b >= len)
                return std::string();
            return FromUtf16(t.substr(size_t(b), size_t(e - b)));
        });
        method("getSelectedText", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return std::string(); });
        method("hitTestTextNearPos", [](Avm1Vm&, Avm1Object*, Avm1Args a) -> Avm1Value {
            return a.size() < 2 ? Avm1Value() : Avm1Value(-1.0);
        });
        method("findText", [text](Avm1Vm& vm, Avm1Object* s, Avm1Args a) -> Avm1Value {
            std::u16string t;
            // Exactly three arguments are needed: start, text, and whether case counts.
            if (!text(vm, s, t) || a.size() != 3)
                return {};
            double start = vm.ToNumber(a[0]);
            std::u16string needle = ToUtf16(vm.ToString(a[1]));
            bool caseSensitive = vm.ToBool(a[2]);
            if (!std::isfinite(start) || start < 0 || needle.empty())
                return -1.0;
            size_t from = static_cast<size_t>(std::min(std::trunc(start), double(t.size())));
            // Only ASCII letters fold when case is ignored.
            auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
            // A plain scan from `from`: searching "b" in "abcab" from 2 answers 4.
            for (size_t i = from; i + needle.size() <= t.size(); ++i) {
                size_t k = 0;
                while (k < needle.size() &&
                       (caseSensitive ? t[i + k] == needle[k] : fold(t[i + k]) == fold(needle[k])))
                    ++k;
                if (k == needle.size())
                    return double(i);
            }
            return -1.0;
        });
        method("setSelectColor", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
        method("getTextRunInfo", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value { return Avm1Value(vm.NewArray()); });
        vm.Method(vm.m_clipProto, "getTextSnapshot", [](Avm1Vm& vm, Avm1Object* s, Avm1Args) -> Avm1Value {
            SwfTimelineInstance* clip = vm.ClipOf(Avm1Value(s));
            if (!clip || clip->textField)
                return {};
            Avm1Object* o = vm.NewObject(vm.m_textSnapshotProto);
            o->className = "TextSnapshot";
            // The object is answered even when the text cannot be read; it then holds no text, and
            // its methods answer undefined.
            if (clip->staticTextReadable)
                o->primitive = Avm1Value(FromUtf16(SnapshotText(vm, *clip)));
            return Avm1Value(o);
        });
    }

    // ---------------------------------------------------------- Selection

    static Avm1Value FocusObject(Avm1Vm& vm)
    {
        auto f = vm.m_focus.lock();
        // The focus is held weakly, so a removed instance reads as no focus (null).
        return f ? Avm1Value(vm.ClipObject(*f)) : Avm1Value::Null();
    }

    /// Moves the focus, telling the objects and Selection's listeners.
    static void MoveFocus(Avm1Vm& vm, SwfTimelineInstance* to)
    {
        auto from = vm.m_focus.lock();
        if (from.get() == to)
            return;
        Avm1Value oldObj = FocusObject(vm);
        // The focus changes before any handler runs, so handlers that read the focus see the new
        // one.
        vm.m_focus = to ? to->weak_from_this() : std::weak_ptr<SwfTimelineInstance>();
        Avm1Value newObj = FocusObject(vm);
        // The old object gets onKillFocus(new), then the new one onSetFocus(old), then Selection's
        // listeners onSetFocus(old, new).
        if (oldObj.IsObject()) {
            Avm1Value args[] = {newObj};
            Avm1Value fn = vm.Get(oldObj.o, "onKillFocus");
            if (fn.IsObject())
                vm.Call(fn, oldObj.o, args);
        }
        if (newObj.IsObject()) {
            Avm1Value args[] = {oldObj};
            Avm1Value fn = vm.Get(newObj.o, "onSetFocus");
            if (fn.IsObject())
                vm.Call(fn, newObj.o, args);
        }
        Avm1Value sel = vm.Get(vm.m_global, "Selection");
        if (sel.IsObject()) {
            Avm1Value args[] = {Avm1Value("onSetFocus"), oldObj, newObj};
            vm.Call(vm.Get(sel.o, "broadcastMessage"), sel.o, args);
        }
    }

    static bool Focusable(Avm1Vm& vm, SwfTimelineInstance& inst)
    {
        // The root cannot take focus.
        if (!inst.Parent())
            return false;
        // The instance and every ancestor below the root must be visible.
        for (SwfTimelineInstance* c = &inst; c && c->Parent(); c = c->Parent()) {
            SwfDisplayObject* d = vm.Player().DisplayOf(*c);
            if (!d || !d->visible)
                return false;
        }
        if (inst.textField)
            return inst.textField->editable || inst.textField->selectable;
        if (!inst.TimelineDef())
            return true;  // a button
        Avm1Object* o = vm.ClipObject(inst);
        // Clips need focusEnabled or an onPress or onRelease handler.
        return vm.ToBool(vm.Get(o, "focusEnabled")) || vm.HasHandler(inst, "onPress") || vm.HasHandler(inst, "onRelease");
    }

    static void InstallSelection(Avm1Vm& vm)
    {
        Avm1Object* sel = vm.NewObject();
        vm.m_global->SetOwn("Selection", Avm1Value(sel), kDontEnum);
        // AsBroadcaster must already be installed, since its initialize gives Selection its
        // listener methods.
        Avm1Value init = vm.Get(vm.Get(vm.m_global, "AsBroadcaster").o, "initialize");
        Avm1Value args[] = {Avm1Value(sel)};
        vm.Call(init, nullptr, args);
        vm.Method(sel, "getFocus", [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value {
            auto f = vm.m_focus.lock();
            if (!f || !f->Parent())
                return Avm1Value::Null();
            // Answers the focused instance's target path, or null when nothing or only the root is
            // focused.
            return vm.TargetPath(*f, false);
        });
        vm.Method(sel, "setFocus", [](Avm1Vm& vm, Avm1Object*, Avm1Args a) -> Avm1Value {
            if (a.empty())
                return false;
            // Null or undefined clears the focus and answers true.
            if (a[0].IsNullish()) {
                MoveFocus(vm, nullptr);
                return true;
            }
            SwfTimelineInstance* target = vm.ClipOf(a[0]);
            // A string is read as a target path from the root.
            if (!target && a[0].IsString())
                target = vm.ResolveTarget(&vm.Player().RootInstance(), a[0].s);
            if (!target || !Focusable(vm, *target))
                return false;
            MoveFocus(vm, target);
            return true;
        });
        for (const char* name : {"getBeginIndex", "getEndIndex", "getCaretIndex"})
            vm.Method(sel, name, [](Avm1Vm& vm, Avm1Object*, Avm1Args) -> Avm1Value {
                auto f = vm.m_focus.lock();
                // Selections are not tracked: a focused text field answers 0, anything else -1.
                return f && f->textField ? 0.0 : -1.0;
            });
        vm.Method(sel, "setSelection", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
    }

    static void Install(Avm1Vm& vm)
    {
        // TextField goes first, since it also installs StyleSheet, whose transform makes
        // TextFormat objects through Avm1NewTextFormat.
        InstallTextField(vm);
        InstallTextFormat(vm);
        InstallTextSnapshot(vm);
        InstallSelection(vm);
    }
};

void Avm1Vm::InstallText() { Avm1TextBuiltins::Install(*this); }

// Used by StyleSheet.transform to answer a TextFormat for a style.
Avm1Object* Avm1NewTextFormat(Avm1Vm& vm, const SwfTextFormatPatch& p) { return Avm1TextBuiltins::NewFormatObject(vm, &p); }

void Avm1Vm::BindTextField(SwfTimelineInstance& field)
{
    if (!field.textField)
        return;
    // Counts the field so SyncTextFields starts walking fields.
    if (!field.textField->variable.empty())
        ++m_boundFields;
    // Script errors raised while reading or writing the variable stop only the binding, not
    // placement.
    try {
        Avm1TextBuiltins::Bind(*this, field);
    } catch (const Avm1Abort&) {
    } catch (const Avm1Throw&) {
    }
}

void Avm1Vm::FocusHidden(SwfTimelineInstance& inst)
{
    auto f = m_focus.lock();
    // Clears the focus when `inst` is the focused instance or one of its ancestors.
    for (SwfTimelineInstance* c = f.get(); c; c = c->Parent())
        if (c == &inst) {
            Avm1TextBuiltins::MoveFocus(*this, nullptr);
            return;
        }
}

void Avm1Vm::SyncTextFields()
{
    // Skips the walk while no field has ever been bound.
    if (m_boundFields == 0)
        return;
    try {
        m_player.ForEachInstance([this](SwfTimelineInstance& inst) {
            // Each bound field takes its variable's current value; errors stop the walk quietly.
            if (inst.textField && !inst.textField->variable.empty())
                Avm1TextBuiltins::Pull(*this, inst);
        });
    } catch (const Avm1Abort&) {
    } catch (const Avm1Throw&) {
    }
}

} // namespace fnk::swf
