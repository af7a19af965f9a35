// TextField.StyleSheet: named styles (objects of CSS properties in their
// script names), read from CSS text or set one by one, turned into text
// formats by transform(), and the styleSheet of a text field, which styles
// the HTML given to the field. Nothing is loaded from the network here:
// load() refuses at once.
#include "Avm1Extras.h"
#include "Avm1Vm.h"
#include "SwfCss.h"
#include "SwfDisplayList.h"
#include "SwfTextField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fnk::swf {

namespace {

// Cap on the styles one sheet holds: once full, SetStyle still removes an old style of the same
// name but drops the new one.
constexpr size_t kMaxStyles = 4096;  ///< styles one sheet holds

// Arguments past the end read as undefined, so a method called with too few arguments sees
// undefined.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

/// The styles of a sheet, newest first (the order getStyleNames lists them in).
class StyleSheetState : public Avm1Host {
public:
    // Each name occurs at most once, because SetStyle removes any old entry before inserting at
    // index 0, which is the newest.
    std::vector<std::pair<std::string, Avm1Object*>> styles;

    // A linear search by exact, case-sensitive name; null when the sheet has no such style.
    Avm1Object* Find(const std::string& name) const
    {
        for (const auto& [n, o] : styles)
            if (n == name)
                return o;
        return nullptr;
    }
    void Remove(const std::string& name)
    {
        std::erase_if(styles, [&](const auto& s) { return s.first == name; });
    }
    // Hands each style object to the visitor, so whatever walks a host's objects reaches every
    // style the sheet holds.
    void ForEachObject(const std::function<void(Avm1Object*)>& visit) override
    {
        for (const auto& s : styles)
            visit(s.second);
    }
};

/// What a text field's script object holds beside its properties: the sheet it was given.
class FieldSheetHost : public Avm1Host {
public:
    // Null until a sheet is given; Avm1SetFieldStyleSheet sets it back to null when a field's
    // sheet is cleared.
    Avm1Object* sheet = nullptr;
    void ForEachObject(const std::function<void(Avm1Object*)>& visit) override { visit(sheet); }
};

// Null for a null object and for any object whose host is not a sheet, so the StyleSheet methods
// do nothing, or answer their default, on other objects.
StyleSheetState* SheetOf(Avm1Object* o) { return o ? dynamic_cast<StyleSheetState*>(o->host.get()) : nullptr; }

/// Leading blanks, a sign and decimal digits, as parseInt reads them; NaN without digits.
double LeadingInt(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    double v = 0;
    size_t digits = 0;
    // Digits stop at the first non-digit, so "12px" gives 12 and " -3.5" gives -3; the cap at
    // 1e300 keeps a long run of digits finite.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
        v = std::min(v * 10 + (s[i] - '0'), 1e300);
    if (!digits)
        return std::numeric_limits<double>::quiet_NaN();
    return negative ? -v : v;
}

// Only the full "#RRGGBB" form, in either case, is read: "#FF8000" gives 0xFF8000, while "#f80" or
// "FF8000" fail and leave `out` unchanged.
bool ParseHexColour(const std::string& s, uint32_t& out)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    uint32_t v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return false;
        v = v * 16 + uint32_t(d);
    }
    out = v;
    return true;
}

/// "  A ,, B " → "A ,B ": names lose their leading blanks, empty ones go.
std::string FontList(const std::string& s)
{
    std::string out;
    size_t k = 0;
    // The `<=` lets the piece after the last comma be read; text with no comma is one piece.
    // Trailing blanks of a name are kept.
    while (k <= s.size()) {
        size_t comma = s.find(',', k);
        std::string part = s.substr(k, comma == std::string::npos ? std::string::npos : comma - k);
        size_t lead = part.find_first_not_of(" \t\n\r");
        if (lead != std::string::npos) {
            if (!out.empty())
                out += ',';
            out += part.substr(lead);
        }
        if (comma == std::string::npos)
            break;
        k = comma + 1;
    }
    return out;
}

/// A style object as a text format. A property whose value is false in a
/// condition (absent, null, 0, "") is left out; `display` is "block",
/// "inline" or "none".
SwfTextFormatPatch StyleFormat(Avm1Vm& vm, Avm1Object* style, std::string& display)
{
    // Kerning starts as false rather than unset, so a style without a kerning property still turns
    // kerning off in the format it yields.
    SwfTextFormatPatch p;
    p.kerning = false;
    display = "block";
    if (!style)
        return p;
    Avm1Value v;
    // Stores into the shared `v`, which str() converts, so each str() reads the property fetched
    // by the get() just before it.
    auto get = [&](const char* name) {
        v = vm.Get(style, name);
        return vm.ToBool(v);
    };
    auto str = [&] { return vm.ToString(v); };
    if (get("color")) {
        uint32_t c = 0;
        if (ParseHexColour(str(), c))
            p.color = c;
    }
    if (get("display")) {
        const std::string d = str();
        if (d == "inline" || d == "none")
            display = d;
    }
    if (get("fontFamily"))
        p.font = FontList(str());
    if (get("fontSize")) {
        // "12px" gives size 12; "0", "-2" or a value with no leading digits sets no size.
        const double n = LeadingInt(str());
        if (n > 0)
            p.size = n;
    }
    if (get("fontStyle")) {
        const std::string s = str();
        if (s == "normal" || s == "italic")
            p.italic = s == "italic";
    }
    if (get("fontWeight")) {
        const std::string s = str();
        if (s == "normal" || s == "bold")
            p.bold = s == "bold";
    }
    // The string "true" turns kerning on; any other value goes by its leading integer, so "1" is
    // on and "0" or "yes" is off.
    if (get("kerning")) {
        if (v.IsString() && v.s == "true") {
            p.kerning = true;
        } else {
            const double n = LeadingInt(str());
            p.kerning = !std::isnan(n) && n != 0;
        }
    }
    // A leading with no digits becomes 0 instead of staying unset.
    if (get("leading")) {
        const double n = LeadingInt(str());
        p.leading = std::isnan(n) ? 0 : n;
    }
    // NaN is kept when there are no digits; Avm1FieldHtmlStyle drops a non-finite spacing before
    // the format reaches a field.
    if (get("letterSpacing"))
        p.letterSpacing = LeadingInt(str());
    if (get("marginLeft")) {
        const double n = LeadingInt(str());
        // Negative margins clamp to 0, so "-5" gives 0.
        p.leftMargin = std::isnan(n) ? 0 : std::max(0.0, n);
    }
    if (get("marginRight")) {
        const double n = LeadingInt(str());
        p.rightMargin = std::isnan(n) ? 0 : std::max(0.0, n);
    }
    if (get("textAlign")) {
        std::string s = str();
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (auto a = TextAlignFromName(s))
            p.align = *a;
    }
    if (get("textDecoration")) {
        const std::string s = str();
        if (s == "none" || s == "underline")
            p.underline = s == "underline";
    }
    return p;
}

/// A copy of a style's own enumerable properties.
Avm1Object* CopyStyle(Avm1Vm& vm, Avm1Object* from)
{
    // A fresh object on Object's prototype, so later changes to the script's object, or to what
    // getStyle answers, do not reach the sheet.
    Avm1Object* to = vm.NewObject(vm.ObjectProto());
    std::vector<std::string> names = vm.EnumerableNames(from);
    // Enumeration lists the newest first; copying oldest first keeps the order.
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        to->SetOwn(*it, vm.Get(from, *it));
    return to;
}

void SetStyle(StyleSheetState& sheet, const std::string& name, Avm1Object* style)
{
    // Removing first keeps each name once and moves a re-set name to the front; a null style only
    // removes.
    sheet.Remove(name);
    if (!style || sheet.styles.size() >= kMaxStyles)
        return;
    sheet.styles.insert(sheet.styles.begin(), {name, style});
}

bool ParseCssInto(Avm1Vm& vm, StyleSheetState& sheet, const std::string& text)
{
    // Nothing is changed before the parse succeeds, so a failing parseCSS leaves the sheet as it
    // was.
    auto rules = ParseCss(text);
    if (!rules)
        return false;
    for (const SwfCssRule& rule : *rules) {
        for (const std::string& selector : rule.selectors) {
            // A selector named again gains the new declarations over its old ones.
            Avm1Object* style = vm.NewObject(vm.ObjectProto());
            // For two rules naming the same selector, the second starts from a copy of the first's
            // style, overwrites declarations of the same name, and moves the selector to the
            // front.
            if (Avm1Object* old = sheet.Find(selector))
                style = CopyStyle(vm, old);
            for (const auto& [name, value] : rule.declarations)
                style->SetOwn(name, Avm1Value(value));
            SetStyle(sheet, selector, style);
        }
    }
    return true;
}

FieldSheetHost* FieldHost(Avm1Vm& vm, SwfTimelineInstance& field, bool create)
{
    Avm1Object* o = vm.ClipObject(field);
    if (!o)
        return nullptr;
    // A host of another kind answers null, and a host is created only on an object with none, so
    // an object carrying other host state never gets a sheet.
    auto* h = dynamic_cast<FieldSheetHost*>(o->host.get());
    if (!h && create && !o->host) {
        o->host = std::make_shared<FieldSheetHost>();
        h = static_cast<FieldSheetHost*>(o->host.get());
    }
    return h;
}

} // namespace

void Avm1InstallStyleSheet(Avm1Vm& vm, Avm1Object* textFieldCtor)
{
    Avm1Object* proto = vm.NewObject(vm.ObjectProto());
    Avm1Object* ctor = vm.NewFunction(
        [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
            // A sheet's state comes only from construction; an object made otherwise has no
            // StyleSheetState, and SheetOf treats it as no sheet.
            if (self)
                self->host = std::make_shared<StyleSheetState>();
            return {};
        },
        proto);
    proto->SetOwn("constructor", Avm1Value(ctor), kDontEnum | kDontDelete);
    // Movies before version 7 do not see the class.
    textFieldCtor->SetOwn("StyleSheet", Avm1Value(ctor), kDontEnum).minVersion = 7;

    vm.Method(proto, "getStyle", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        StyleSheetState* sheet = SheetOf(self);
        Avm1Object* style = sheet ? sheet->Find(vm.ToString(Arg(args, 0))) : nullptr;
        // A copy is answered, so changing it leaves the sheet alone; an unknown name answers null.
        return style ? Avm1Value(CopyStyle(vm, style)) : Avm1Value::Null();
    });
    vm.Method(proto, "setStyle", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        StyleSheetState* sheet = SheetOf(self);
        if (!sheet || args.empty())
            return {};
        const std::string name = vm.ToString(args[0]);
        const Avm1Value style = Arg(args, 1);
        // A style that is not an object removes the name and adds nothing.
        SetStyle(*sheet, name, style.IsObject() ? CopyStyle(vm, style.o) : nullptr);
        return {};
    });
    vm.Method(proto, "getStyleNames", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        std::vector<Avm1Value> names;
        if (StyleSheetState* sheet = SheetOf(self))
            for (const auto& s : sheet->styles)
                names.emplace_back(s.first);
        // The names come out newest first, the order of `styles`.
        return Avm1Value(vm.NewArray(std::move(names)));
    });
    vm.Method(proto, "clear", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (StyleSheetState* sheet = SheetOf(self))
            sheet->styles.clear();
        return {};
    });
    vm.Method(proto, "transform", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        (void)self;
        const Avm1Value style = Arg(args, 0);
        // The sheet it is called on is not consulted; a non-object value that is not null or
        // undefined converts as an empty style, giving kerning false and display "block".
        if (style.IsNullish())
            return Avm1Value::Null();
        std::string display;
        SwfTextFormatPatch p = StyleFormat(vm, style.IsObject() ? style.o : nullptr, display);
        Avm1Object* tf = Avm1NewTextFormat(vm, p);
        // Replaces the "block" that the new format object was filled with.
        tf->SetOwn("display", Avm1Value(display));
        return Avm1Value(tf);
    });
    vm.Method(proto, "parseCSS", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        StyleSheetState* sheet = SheetOf(self);
        if (!sheet)
            return Avm1Value(false);
        const std::string text = vm.ToString(Arg(args, 0));
        return Avm1Value(ParseCssInto(vm, *sheet, text));
    });
    // Nothing is loaded by script here: the request is refused at once.
    vm.Method(proto, "load", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self)
            vm.Set(self, "loaded", Avm1Value(false));
        return Avm1Value(false);
    });
}

Avm1Value Avm1FieldStyleSheet(Avm1Vm& vm, SwfTimelineInstance& field)
{
    FieldSheetHost* h = FieldHost(vm, field, false);
    // Undefined when the field has no sheet.
    return h && h->sheet ? Avm1Value(h->sheet) : Avm1Value();
}

void Avm1SetFieldStyleSheet(Avm1Vm& vm, SwfTimelineInstance& field, const Avm1Value& v)
{
    // Only instances that are text fields take a sheet; others are ignored.
    if (!field.textField)
        return;
    SwfTextField& f = *field.textField;
    // Any object but a display object serves as a sheet.
    if (!v.IsObject() || vm.ClipOf(v)) {
        // Clearing also forgets the styled HTML, so htmlText reads the field's own HTML or text
        // afterwards.
        if (FieldSheetHost* h = FieldHost(vm, field, false))
            h->sheet = nullptr;
        f.styledHtml.reset();
        return;
    }
    // Creating here makes the field's script object hold the sheet even when it had no host
    // before.
    FieldSheetHost* h = FieldHost(vm, field, true);
    if (!h)
        return;
    h->sheet = v.o;
    // The HTML the field was given is styled again with the new sheet.
    if (f.styledHtml) {
        SwfHtmlStyle style;
        Avm1FieldHtmlStyle(vm, field, style);
        // A copy is taken so the text passed to SetHtml is not a member of the field being
        // changed.
        const std::string html = *f.styledHtml;
        f.SetHtml(html, &style);
    }
}

bool Avm1FieldHtmlStyle(Avm1Vm& vm, SwfTimelineInstance& field, SwfHtmlStyle& out)
{
    FieldSheetHost* h = FieldHost(vm, field, false);
    if (!h || !h->sheet)
        return false;
    Avm1Object* sheetObject = h->sheet;
    // The lookup keeps the sheet object and finds its state on each call, so styles set after the
    // sheet was given apply to later HTML; it holds the VM by reference.
    out = [&vm, sheetObject](const std::string& selector) -> std::optional<SwfTextFormatPatch> {
        StyleSheetState* sheet = SheetOf(sheetObject);
        Avm1Object* style = sheet ? sheet->Find(selector) : nullptr;
        if (!style)
            return std::nullopt;
        std::string display;
        SwfTextFormatPatch p = StyleFormat(vm, style, display);
        // Size is capped at 1000, non-finite spacing dropped, and kerning removed from the patch,
        // so a sheet never changes a field's kerning.
        if (p.size)
            p.size = std::min(*p.size, 1000.0);
        if (p.letterSpacing && !std::isfinite(*p.letterSpacing))
            p.letterSpacing.reset();
        p.kerning.reset();
        return p;
    };
    return true;
}

} // namespace fnk::swf
