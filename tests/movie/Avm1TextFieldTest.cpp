// Text fields from script: small movies made with the SWF writer run in the
// player and trace what a field answers; the field model's HTML, formats
// and bounds directly.
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"
#include "SwfTextField.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fnk::swf;

namespace {

// Action codes for the local builders. kInitObject takes a count with that many name and value
// pairs under it, the layout Obj writes; a count of 0 makes an empty object, as the focus test
// uses.
enum Op : uint8_t {
    kGetVariable = 0x1C, kSetVariable = 0x1D, kTrace = 0x26, kPop = 0x17, kTypeOf = 0x44, kNewObject = 0x40,
    kGetMember = 0x4E, kSetMember = 0x4F, kCallMethod = 0x52, kInitObject = 0x43,
};

using Push = std::function<void(SwfActionBuilder&)>;

Push Str(std::string s) { return [s](SwfActionBuilder& b) { b.PushString(s); }; }
Push Num(double d) { return [d](SwfActionBuilder& b) { b.PushNumber(d); }; }
Push Bool(bool v) { return [v](SwfActionBuilder& b) { b.PushBool(v); }; }
Push Null() { return [](SwfActionBuilder& b) { b.PushNull(); }; }

/// Pushes the value at a dotted path ("t.text": variable t, member text).
Push Path(std::string path)
{
    // Splits at each dot: the first segment is read as a variable and every later one as a member
    // of the value before it. "_root.label._name" is one variable read and two member reads; a
    // path with no dot is one variable read.
    return [path](SwfActionBuilder& b) {
        size_t dot = path.find('.');
        b.PushString(path.substr(0, dot)).Op(kGetVariable);
        while (dot != std::string::npos) {
            size_t next = path.find('.', dot + 1);
            b.PushString(path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1)).Op(kGetMember);
            dot = next;
        }
    };
}

/// A call of obj.method(args...), its result left on the stack.
Push Call(std::string obj, std::string method, std::vector<Push> args = {})
{
    // Here obj is a dotted path string rather than an expression, so only named receivers can be
    // called. Tests that need a call's result go through Member or a lambda instead. Arguments go
    // last to first, then their count, then the receiver and the method name.
    return [=](SwfActionBuilder& b) {
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            (*it)(b);
        b.PushNumber(double(args.size()));
        Path(obj)(b);
        b.PushString(method).Op(kCallMethod);
    };
}

/// new Class(args...)
Push New(std::string cls, std::vector<Push> args = {})
{
    // Only a global class name works here, pushed with kNewObject; a nested class such as
    // TextField.StyleSheet needs the kNewMethod form in NewSheet.
    return [=](SwfActionBuilder& b) {
        for (auto it = args.rbegin(); it != args.rend(); ++it)
            (*it)(b);
        b.PushNumber(double(args.size())).PushString(cls).Op(kNewObject);
    };
}

/// A script as a list of statements.
struct Script {
    SwfActionBuilder b;
    Script& Trace(const Push& v)
    {
        v(b);
        b.Op(kTrace);
        return *this;
    }
    Script& Do(const Push& v)
    {
        v(b);
        b.Op(kPop);
        return *this;
    }
    /// obj.name = value (obj a dotted path) or a variable when obj is empty.
    Script& Set(const std::string& obj, const std::string& name, const Push& v)
    {
        // With an empty obj the name is set as a variable of the running timeline, which is how
        // the tests create f, g, s and l. Otherwise obj is read through Path and the member is set
        // on it.
        if (obj.empty()) {
            b.PushString(name);
            v(b);
            b.Op(kSetVariable);
            return *this;
        }
        Path(obj)(b);
        b.PushString(name);
        v(b);
        b.Op(kSetMember);
        return *this;
    }
    /// A field "t" 100 by 20 pixels at depth 1 of the root.
    Script& MakeField(const std::string& name = "t")
    {
        // Version 8 answers the new field from createTextField and earlier versions answer
        // undefined; Do pops either, so MakeField works the same in every version. The x of 10 is
        // what the path test reads back as _x.
        return Do(Call("_root", "createTextField", {Str(name), Num(1), Num(10), Num(20), Num(100), Num(20)}));
    }
};

// The stage is 8000 by 6000 units, the same as Draw's 400 by 300 pixel movie. more runs before the
// frame's actions are added, so the fonts and placed characters it defines are there when the
// script runs. The traces are complete once the player's constructor returns.
std::vector<std::string> Traces(uint8_t version, const Script& s, const std::function<void(SwfWriter&)>& more = {})
{
    SwfWriter w(version, {0, 8000, 0, 6000}, 12);
    if (more)
        more(w);
    w.Timeline().DoAction(s.b.Bytes());
    w.Timeline().ShowFrame();
    std::vector<std::string> lines;
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {}, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

// One property round trip: value is set on t.property, and the trace of t.property must equal
// want, written as the player prints it.
struct PropertyCase {
    const char* name;
    const char* property;
    Push value;
    std::string want;
};

class TextFieldProperties : public testing::TestWithParam<PropertyCase> {};

TEST_P(TextFieldProperties, ConvertWhatIsSetAsThePlayerDoes)
{
    const PropertyCase& c = GetParam();
    Script s;
    // The field is made, set and read back in one version-8 frame, so each case sees the converted
    // stored value rather than the raw value assigned.
    s.MakeField().Set("t", c.property, c.value).Trace(Path(std::string("t.") + c.property));
    EXPECT_EQ(Traces(8, s), std::vector<std::string>{c.want});
}

// 0x1FF00FF keeps its low 24 bits, 0xFF00FF, printed as 16711935. -1 wraps to 0xFFFFFF, 16777215.
// A maxChars of 0 reads null, and scroll 7 on one line of text is held at 1.
const PropertyCase kProperties[] = {
    {"AutoSizeTrueIsLeft", "autoSize", Bool(true), "left"},
    {"AutoSizeFalseIsNone", "autoSize", Bool(false), "none"},
    {"AutoSizeNamesIgnoreCase", "autoSize", Str("CENTER"), "center"},
    {"AutoSizeUnknownNameIsNone", "autoSize", Str("middle"), "none"},
    {"TypeTakesInput", "type", Str("input"), "input"},
    {"TypeIgnoresOtherNames", "type", Str("static"), "dynamic"},
    {"MaxCharsZeroIsNull", "maxChars", Num(0), "null"},
    {"MaxCharsKeepsALimit", "maxChars", Num(5), "5"},
    {"ColourKeepsTwentyFourBits", "backgroundColor", Num(0x1FF00FF), "16711935"},
    {"NegativeColourWraps", "borderColor", Num(-1), "16777215"},
    {"HtmlIsABoolean", "html", Str("yes"), "true"},
    {"TextOfANumber", "text", Num(5), "5"},
    {"VariableNullIsNull", "variable", Null(), "null"},
    {"ScrollStaysOnTheFirstLineOfShortText", "scroll", Num(7), "1"},
    {"TabIndexUnsetIsUndefined", "tabIndex", Null(), "undefined"},
};

INSTANTIATE_TEST_SUITE_P(Avm1, TextFieldProperties, testing::ValuesIn(kProperties),
                         [](const auto& info) { return std::string(info.param.name); });

struct HtmlCase {
    const char* name;
    std::string html;
    std::string wantText;
    std::string wantHtml;
};

class TextFieldHtml : public testing::TestWithParam<HtmlCase> {};

TEST_P(TextFieldHtml, ReadsMarkupAndWritesItBack)
{
    const HtmlCase& c = GetParam();
    Script s;
    // html and multiline are set before htmlText, so the markup is parsed and paragraphs can
    // break. The first trace is the plain text the markup gives; the second is the markup the
    // field writes back.
    s.MakeField()
        .Set("t", "html", Bool(true))
        .Set("t", "multiline", Bool(true))
        .Set("t", "htmlText", Str(c.html))
        .Trace(Path("t.text"))
        .Trace(Path("t.htmlText"));
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{c.wantText, c.wantHtml}));
}

// The FONT tag the field writes around a run that was given no other font values: face, size 12,
// black, with letter spacing and kerning spelt out.
const std::string kFont = R"(<FONT FACE="Times New Roman" SIZE="12" COLOR="#000000" LETTERSPACING="0" KERNING="0">)";

// Written markup puts each run in a P with its ALIGN and a full FONT, and closes and reopens
// styles around each run, as in <B>a</B><B><I>b</I></B>. Known entities are decoded; an unknown
// one stays as text, so &bogus; comes back as &amp;bogus;. Each paragraph ends in \r in the text,
// an unclosed tag drops everything from it on, and a list item is written as LI without a P.
const HtmlCase kHtml[] = {
    {"PlainText", "abc", "abc", R"(<P ALIGN="LEFT">)" + kFont + "abc</FONT></P>"},
    {"StylesNestInsideTheFont", "<b>a<i>b</i></b><u>c</u>", "abc",
     R"(<P ALIGN="LEFT">)" + kFont + "<B>a</B><B><I>b</I></B><U>c</U></FONT></P>"},
    {"ParagraphsAndBreaksBecomeReturns", "<p align='right'>a</p><p>b<br>c</p>", "a\rb\rc\r",
     R"(<P ALIGN="RIGHT">)" + kFont + R"(a</FONT></P><P ALIGN="LEFT">)" + kFont + R"(b</FONT></P><P ALIGN="LEFT">)" +
         kFont + "c</FONT></P>"},
    {"EntitiesDecodeAndEscapeAgain", "&lt;&amp;&#65;&quot;&bogus;", "<&A\"&bogus;",
     R"(<P ALIGN="LEFT">)" + kFont + "&lt;&amp;A&quot;&amp;bogus;</FONT></P>"},
    {"FontAttributes", R"(<font face="Arial" size="20" color="#FF0000">x</font>)", "x",
     R"(<P ALIGN="LEFT"><FONT FACE="Arial" SIZE="20" COLOR="#FF0000" LETTERSPACING="0" KERNING="0">x</FONT></P>)"},
    {"ColourWithoutHashIsIgnored", R"(<font color="FF0000">x</font>)", "x", R"(<P ALIGN="LEFT">)" + kFont + "x</FONT></P>"},
    {"LinksKeepTheirTarget", R"(<a href="http://x/" target="_blank">go</a>)", "go",
     R"(<P ALIGN="LEFT">)" + kFont + R"(<A HREF="http://x/" TARGET="_blank">go</A></FONT></P>)"},
    {"TextFormatTagSetsParagraphMargins", R"(<textformat leftmargin="3" leading="2"><p>x</p></textformat>)", "x\r",
     R"(<TEXTFORMAT LEFTMARGIN="3" LEADING="2"><P ALIGN="LEFT">)" + kFont + "x</FONT></P></TEXTFORMAT>"},
    {"ListItemsAreBullets", "<li>x</li>", "x\r", "<LI>" + kFont + "x</FONT></LI>"},
    {"AnUnclosedTagEndsTheText", "ab<b", "ab", R"(<P ALIGN="LEFT">)" + kFont + "ab</FONT></P>"},
    {"EmptyTextHasNoMarkup", "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Avm1, TextFieldHtml, testing::ValuesIn(kHtml),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Avm1TextField, LineBreaksOfHtmlInASingleLineFieldDependOnTheVersion)
{
    struct Row {
        uint8_t version;
        std::string text;
    };
    // The field from MakeField is single-line. Version 6 keeps a return for the paragraph end and
    // one for the br, giving "a\rb\r c"; versions 7 and 8 drop both, so the runs join as "ab c"
    // with the blank kept.
    for (const Row& r : {Row{6, "a\rb\r c"}, Row{7, "ab c"}, Row{8, "ab c"}}) {
        Script s;
        s.MakeField().Set("t", "html", Bool(true)).Set("t", "htmlText", Str("<p>a</p>b<br> c")).Trace(Path("t.text"));
        EXPECT_EQ(Traces(r.version, s), std::vector<std::string>{r.text}) << "version " << int(r.version);
    }
}

TEST(Avm1TextField, IsAnObjectReachableByItsPathWithADepth)
{
    Script s;
    s.MakeField("label")
        .Trace([](SwfActionBuilder& b) { Path("label")(b); b.Op(kTypeOf); })
        .Trace(Path("label"))
        .Trace(Path("_root.label._name"))
        .Trace(Call("label", "getDepth"))
        .Trace(Path("label._x"))
        .Do(Call("label", "removeTextField"))
        .Trace([](SwfActionBuilder& b) { Path("label")(b); b.Op(kTypeOf); });
    // A created field answers typeof "object", prints as its full path _level0.label, and keeps
    // _name, depth 1 and the x given to createTextField. After removeTextField the name no longer
    // resolves, so typeof answers "undefined".
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"object", "_level0.label", "label", "1", "10", "undefined"}));
}

TEST(Avm1TextField, CreateTextFieldAnswersTheFieldOnlyFromVersion8)
{
    for (uint8_t version : {6, 7, 8}) {
        Script s;
        s.Trace(Call("_root", "createTextField", {Str("t"), Num(1), Num(0), Num(0), Num(10), Num(10)})).Trace(Path("t"));
        // Before version 8 createTextField answers undefined, yet the field is still made, as the
        // second trace of t shows in every version.
        const std::string first = version >= 8 ? "_level0.t" : "undefined";
        EXPECT_EQ(Traces(version, s), (std::vector<std::string>{first, "_level0.t"})) << "version " << int(version);
    }
}

TEST(Avm1TextField, TextFormatTakesItsArgumentsInOrderAndAppliesToRanges)
{
    Script s;
    // The thirteen constructor arguments fill font, size, color, bold, italic, underline, url,
    // target, align, leftMargin, rightMargin, indent and leading, in that order; bullet has no
    // argument and stays null.
    s.MakeField()
        .Set("", "f", New("TextFormat", {Str("Arial"), Num(20), Num(0xFF), Bool(true), Bool(false), Bool(true),
                                         Str("http://a/"), Str("_top"), Str("center"), Num(1), Num(2), Num(3), Num(4)}))
        .Trace(Path("f.font")).Trace(Path("f.size")).Trace(Path("f.color")).Trace(Path("f.bold"))
        .Trace(Path("f.italic")).Trace(Path("f.underline")).Trace(Path("f.url")).Trace(Path("f.target"))
        .Trace(Path("f.align")).Trace(Path("f.leftMargin")).Trace(Path("f.rightMargin")).Trace(Path("f.indent"))
        .Trace(Path("f.leading")).Trace(Path("f.bullet"))
        .Set("t", "text", Str("abcd"))
        .Set("", "g", New("TextFormat"))
        .Set("g", "bold", Bool(true))
        .Do(Call("t", "setTextFormat", {Num(1), Num(3), Path("g")}))
        .Trace(Path("g.size"))
        .Trace([](SwfActionBuilder& b) { Call("t", "getTextFormat", {Num(1), Num(3)})(b); b.PushString("bold").Op(kGetMember); })
        .Trace([](SwfActionBuilder& b) { Call("t", "getTextFormat")(b); b.PushString("bold").Op(kGetMember); })
        .Trace([](SwfActionBuilder& b) { Call("t", "getTextFormat")(b); b.PushString("size").Op(kGetMember); })
        .Trace([](SwfActionBuilder& b) { Call("t", "getTextFormat", {Num(2), Num(2)})(b); b.PushString("size").Op(kGetMember); });
    // After the fourteen traces of f: g.size is null because a fresh TextFormat leaves unset
    // members null. Bold over 1 to 3 is true, where setTextFormat applied it. Over the whole text
    // bold is null because "a" and "d" are not bold, while size is a single value, 12. The empty
    // range 2 to 2 answers null.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"Arial", "20", "255", "true", "false", "true", "http://a/", "_top",
                                                    "center", "1", "2", "3", "4", "null", "null", "true", "null", "12",
                                                    "null"}));
}

TEST(Avm1TextField, NewTextFormatReachesOnlyTextSetAfterIt)
{
    Script s;
    s.MakeField()
        .Set("t", "text", Str("old"))
        .Set("", "f", New("TextFormat"))
        .Set("f", "size", Num(30))
        .Do(Call("t", "setNewTextFormat", {Path("f")}))
        .Trace([](SwfActionBuilder& b) { Call("t", "getTextFormat")(b); b.PushString("size").Op(kGetMember); })
        .Trace([](SwfActionBuilder& b) { Call("t", "getNewTextFormat")(b); b.PushString("size").Op(kGetMember); })
        .Set("t", "text", Str("new"))
        .Trace([](SwfActionBuilder& b) { Call("t", "getTextFormat")(b); b.PushString("size").Op(kGetMember); })
        .Do(Call("t", "replaceSel", {Str("!")}))
        .Trace(Path("t.text"))
        .Trace(Path("t.length"));
    // setNewTextFormat leaves existing text at size 12 and reaches only text set afterwards, so
    // "new" reads 30. replaceSel puts "!" after the text here, giving "new!" and a length of 4.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"12", "30", "30", "new!", "4"}));
}

TEST(Avm1TextField, VariableBindingWorksBothWays)
{
    Script s;
    // No script creates this field: the movie function places it before the frame's actions, bound
    // to variable v, so the first trace of v reads the field's initial text.
    s.Trace(Path("v"))
        .Set("", "v", Str("from script"))
        .Trace(Path("shown.text"))
        .Set("shown", "text", Str("typed"))
        .Trace(Path("v"))
        .Trace(Path("shown.variable"));
    // Defines an edit text character with its text and variable, then places it at depth 1 under
    // the name shown, which is the name the script reaches it by.
    auto movie = [](SwfWriter& w) {
        EditTextPlan plan;
        plan.bounds = {0, 2000, 0, 400};
        plan.text = "Hello";
        plan.variable = "v";
        uint16_t id = w.DefineEditText(plan);
        Placement p;
        p.depth = 1;
        p.characterId = id;
        p.name = "shown";
        w.Timeline().Place(p);
    };
    // In version 6, setting v rewrites the field's text and setting the text rewrites v; variable
    // reads back the name the field was bound to.
    EXPECT_EQ(Traces(6, s, movie), (std::vector<std::string>{"Hello", "from script", "typed", "v"}));
}

TEST(Avm1TextField, FocusMovesToInputFieldsAndLeavesHiddenOnes)
{
    Script s;
    SwfActionBuilder onSet;
    // The body of onSetFocus: it reads its second parameter, n, and traces it, so each focus
    // change prints the field that gains focus, or null.
    onSet.PushString("n").Op(kGetVariable).Op(kTrace);
    s.MakeField()
        .Set("t", "type", Str("input"))
        .Set("", "l", [](SwfActionBuilder& b) { b.PushNumber(0).Op(kInitObject); });
    // Script has no helper for function values, so onSetFocus is set with raw actions: l is read,
    // the member name is pushed, the two-parameter function is defined in place and stored with
    // kSetMember.
    s.b.PushString("l").Op(kGetVariable).PushString("onSetFocus").DefineFunction("", {"o", "n"}, onSet).Op(kSetMember);
    s.Do(Call("Selection", "addListener", {Path("l")}))
        .Trace(Call("Selection", "setFocus", {Path("t")}))
        .Trace(Call("Selection", "getFocus"))
        .Set("t", "_visible", Bool(false))
        .Trace(Call("Selection", "getFocus"))
        .Trace(Call("Selection", "setFocus", {Path("t")}));
    // The listener traces _level0.t before setFocus answers true. Hiding the focused field moves
    // focus away, so the listener traces null before getFocus does, and setFocus on the hidden
    // field answers false.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"_level0.t", "true", "_level0.t", "null", "null", "false"}));
}

/// The first frame of a 400 by 300 pixel movie running `s`, drawn at its size.
QImage Draw(const Script& s)
{
    SwfWriter w(8, {0, 8000, 0, 6000}, 12);
    w.Timeline().DoAction(s.b.Bytes());
    w.Timeline().ShowFrame();
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)));
    return SwfRenderer::Render(player, QSize(400, 300)).convertToFormat(QImage::Format_RGB32);
}

TEST(Avm1TextField, ScriptStyledFieldsDrawBackgroundBorderAndText)
{
    Script s;
    s.Do(Call("_root", "createTextField", {Str("t"), Num(1), Num(100), Num(100), Num(200), Num(50)}))
        .Set("t", "background", Bool(true))
        .Set("t", "backgroundColor", Num(0x0000FF))
        .Set("t", "border", Bool(true))
        .Set("t", "borderColor", Num(0xFF0000))
        .Set("t", "textColor", Num(0xFFFF00))
        .Set("t", "text", Str("MMMMMMMM"));
    // The box covers x 100 to 300 and y 100 to 150, so (290, 140) lies inside it and (50, 50) lies
    // outside, on the white stage.
    const QImage img = Draw(s);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(290, 140), qRgb(0, 0, 255));      // background, past the text
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));    // the stage outside
    // The border: a quarter-strength red hairline over the blue, on the pixels of the box's edge.
    const QRgb edge = img.pixel(100, 140);
    EXPECT_NEAR(qRed(edge), 64, 2);
    EXPECT_NEAR(qBlue(edge), 191, 2);
    EXPECT_EQ(img.pixel(101, 140), qRgb(0, 0, 255));
    // Yellow glyphs somewhere in the first line.
    int yellow = 0;
    // Counts near-yellow pixels in the band of the first line, inside the two-pixel margin; more
    // than 20 shows that the glyphs were drawn in textColor without pinning down exact glyph
    // pixels.
    for (int y = 102; y < 120; ++y)
        for (int x = 102; x < 200; ++x)
            yellow += qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) > 200 && qBlue(img.pixel(x, y)) < 100;
    EXPECT_GT(yellow, 20);
}

TEST(Avm1TextField, DeviceTextIsNotDrawnTurnedOrFlipped)
{
    struct Row {
        const char* property;
        double value;
    };
    // A 30 degree turn and a horizontal flip must each hide the field's green background entirely;
    // the image is sampled at every second pixel both ways, which is enough to catch a box 100 by
    // 50 pixels.
    for (const Row& r : {Row{"_rotation", 30}, Row{"_xscale", -100}}) {
        Script s;
        s.Do(Call("_root", "createTextField", {Str("t"), Num(1), Num(150), Num(100), Num(100), Num(50)}))
            .Set("t", "background", Bool(true))
            .Set("t", "backgroundColor", Num(0x00FF00))
            .Set("t", r.property, Num(r.value));
        const QImage img = Draw(s);
        int green = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                green += img.pixel(x, y) == qRgb(0, 255, 0);
        EXPECT_EQ(green, 0) << r.property;
    }
    // Turned by a hair it still draws.
    Script s;
    s.Do(Call("_root", "createTextField", {Str("t"), Num(1), Num(150), Num(100), Num(100), Num(50)}))
        .Set("t", "background", Bool(true))
        .Set("t", "backgroundColor", Num(0x00FF00))
        .Set("t", "_rotation", Num(0.01));
    // (200, 125) is the centre of the box at x 150 to 250 and y 100 to 150, so a 0.01 degree turn
    // must still draw there.
    EXPECT_EQ(Draw(s).pixel(200, 125), qRgb(0, 255, 0));
}

// ------------------------------------------------------------ the model

TEST(SwfTextField, DeeplyNestedMarkupKeepsItsTextWithinTheDepthBound)
{
    // 5000 levels of b and font go far past the depth bound. Each level opens two tags, so only
    // kMaxHtmlDepth / 2 font tags take effect, each adding 1 to the size of 12.
    std::string html;
    for (int i = 0; i < 5000; ++i)
        html += "<b><font size='+1'>";
    html += "deep";
    for (int i = 0; i < 5000; ++i)
        html += "</font></b>";
    html += "after";
    SwfTextField f;
    f.SetHtml(html);
    EXPECT_EQ(f.Text(), u"deepafter");
    // Nesting past the bound takes no effect; what was open within it closes again.
    EXPECT_EQ(f.FormatAt(0).size, 12 + kMaxHtmlDepth / 2);
    EXPECT_TRUE(f.FormatAt(0).bold);
    // Index 4 is the "a" of "after", past all the closing tags, so it has neither bold nor the
    // raised size.
    EXPECT_FALSE(f.FormatAt(4).bold);
    EXPECT_EQ(f.FormatAt(4).size, 12);
}

TEST(SwfTextField, TextIsBoundedAndFormatsStayFew)
{
    SwfTextField f;
    f.SetText(std::u16string(kMaxTextFieldLength + 10, u'x'));
    EXPECT_EQ(f.Length(), kMaxTextFieldLength);
    // Ten characters over the bound are cut to kMaxTextFieldLength, and inserting "more" at the
    // start of a full field leaves the length at the bound rather than growing it.
    f.Replace(0, 0, u"more", f.newFormat);
    EXPECT_EQ(f.Length(), kMaxTextFieldLength);

    SwfTextField g;
    g.SetText(std::u16string(kMaxTextFormats * 2, u'y'));
    // Each character gets its own size and colour, so a format per character would need twice
    // kMaxTextFormats. Early characters, such as index 5, still get theirs while there is room.
    for (size_t i = 0; i < kMaxTextFormats * 2; ++i) {
        SwfTextFormatPatch p;
        p.size = double(i % 1000 + 1);
        p.color = uint32_t(i);
        g.ApplyFormat(i, i + 1, p);
    }
    // Every character keeps a format of its own only while there is room;
    // the field never holds more than the bound.
    EXPECT_EQ(g.FormatAt(5).color, 5u);
    EXPECT_EQ(g.Length(), kMaxTextFormats * 2);
}

TEST(SwfTextField, ParagraphAttributesReachWholeParagraphs)
{
    SwfTextField f;
    f.SetText(u"one\rtwo\rthree");
    SwfTextFormatPatch p;
    p.align = TextAlign::Center;
    p.bold = true;
    // In "one\rtwo\rthree", indices 4 to 6 are "two" and 7 is its return. Bold reaches only index
    // 5, but align spreads to the whole paragraph, 4 through 7, and leaves index 0 and index 9 in
    // the neighbouring paragraphs alone.
    f.ApplyFormat(5, 6, p);  // inside "two"
    EXPECT_EQ(f.FormatAt(4).align, TextAlign::Center);
    EXPECT_EQ(f.FormatAt(6).align, TextAlign::Center);
    EXPECT_FALSE(f.FormatAt(4).bold);
    EXPECT_TRUE(f.FormatAt(5).bold);
    EXPECT_EQ(f.FormatAt(0).align, TextAlign::Left);
    EXPECT_EQ(f.FormatAt(9).align, TextAlign::Left);
    // FormatOf over the whole text unsets every attribute that varies within the range, here align
    // and bold, and keeps the size of 12 that every character shares.
    const SwfTextFormatPatch mixed = f.FormatOf(0, f.Length());
    EXPECT_FALSE(mixed.align.has_value());
    EXPECT_FALSE(mixed.bold.has_value());
    ASSERT_TRUE(mixed.size.has_value());
    EXPECT_EQ(*mixed.size, 12);
}

TEST(SwfTextField, AutoSizeFollowsTheTextFromTheAnchoredSide)
{
    SwfGlyphMeasure m;
    m.advance = [](char16_t, const SwfTextFormat&) { return 100.0; };  // five pixels a character
    m.vertical = [](const SwfTextFormat&, double& a, double& d) {
        a = 200;
        d = 40;
    };
    struct Row {
        SwfTextField::AutoSize mode;
        Rect want;
    };
    // Four characters of 100 units are 400 wide, and a line is 200 + 40 high; the box adds 80 of
    // gutter each way, so it becomes 480 by 320. Left keeps xmin 1000, Right keeps xmax 3000 (2520
    // to 3000), Center keeps the middle, 2000 (1760 to 2240), and None leaves the bounds as set.
    for (const Row& r : {Row{SwfTextField::AutoSize::Left, {1000, 1000 + 400 + 80, 0, 240 + 80}},
                         Row{SwfTextField::AutoSize::Right, {3000 - 480, 3000, 0, 320}},
                         Row{SwfTextField::AutoSize::Center, {2000 - 240, 2000 + 240, 0, 320}},
                         Row{SwfTextField::AutoSize::None, {1000, 3000, 0, 1000}}}) {
        SwfTextField f;
        f.bounds = {1000, 3000, 0, 1000};
        f.SetText(u"abcd");
        f.autoSize = r.mode;
        f.ApplyAutoSize(m);
        EXPECT_EQ(f.bounds, r.want) << int(r.mode);
    }
}

TEST(SwfTextField, WordWrapBreaksAtSpacesAndCountsScrollLines)
{
    SwfGlyphMeasure m;
    m.advance = [](char16_t, const SwfTextFormat&) { return 100.0; };
    m.vertical = [](const SwfTextFormat&, double& a, double& d) {
        a = 160;
        d = 40;
    };
    SwfTextField f;
    f.bounds = {0, 80 + 1000, 0, 80 + 400};  // ten characters wide, two lines high
    f.wordWrap = true;
    f.multiline = true;
    f.SetText(u"aaaa bbbb cccc dddd\reeee");
    const auto& lines = f.Layout(m);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].end, 10u);  // "aaaa bbbb " fits, the break follows the space
    EXPECT_EQ(lines[1].start, 10u);
    EXPECT_EQ(lines[2].start, 20u);
    EXPECT_EQ(f.MaxScroll(m), 2);
    EXPECT_EQ(f.BottomScroll(m), 2);
    EXPECT_EQ(f.TextHeight(m), 600);
}

} // namespace

// ------------------------------------------------------------ style sheets

namespace {

constexpr uint8_t kNewMethod = 0x53;
constexpr uint8_t kDuplicateClip = 0x24;

/// new TextField.StyleSheet()
Push NewSheet()
{
    // Pushes zero arguments, then reads TextField as a variable and names StyleSheet as the member
    // to construct with kNewMethod.
    return [](SwfActionBuilder& b) { b.PushNumber(0).PushString("TextField").Op(kGetVariable).PushString("StyleSheet").Op(kNewMethod); };
}

/// { name: value }
Push Obj(std::vector<std::pair<std::string, Push>> members)
{
    // Each member pushes its name and then its value, and the count of pairs comes last, the
    // layout kInitObject reads; Obj({}) makes an empty object.
    return [members](SwfActionBuilder& b) {
        for (const auto& [n, v] : members) {
            b.PushString(n);
            v(b);
        }
        b.PushNumber(double(members.size())).Op(kInitObject);
    };
}

/// `value` then its member `name`.
Push Member(Push value, std::string name)
{
    return [=](SwfActionBuilder& b) {
        value(b);
        b.PushString(name).Op(kGetMember);
    };
}

// property is the CSS-style name given to transform, member is the TextFormat member traced, and
// want is the printed value.
struct TransformCase {
    const char* name;
    const char* property;  ///< of the style
    Push value;
    const char* member;    ///< of the TextFormat
    std::string want;
};

class StyleSheetTransform : public testing::TestWithParam<TransformCase> {};

TEST_P(StyleSheetTransform, ReadsEachPropertyAsThePlayerDoes)
{
    const TransformCase& c = GetParam();
    Script s;
    s.Set("", "s", NewSheet())
        .Trace(Member(Call("s", "transform", {Obj({{c.property, c.value}})}), c.member));
    EXPECT_EQ(Traces(8, s), std::vector<std::string>{c.want});
}

// "#faFAfa" is 0xFAFAFA, 16448250, whatever the case of its hex digits; three digits or a leading
// blank leave color null. "  A  ,  B ,, C " loses its leading blanks and the empty name but keeps
// trailing blanks, giving "A  ,B ,C ". " 42px" reads its leading digits as 42, and 1.9 truncates
// to 1. Kerning is true for the string "true" and for a nonzero number, but false for the boolean
// true.
const TransformCase kTransforms[] = {
    {"ColourOfSixHexDigits", "color", Str("#faFAfa"), "color", "16448250"},
    {"ColourOfThreeDigitsIsIgnored", "color", Str("#456"), "color", "null"},
    {"ColourWithBlanksIsIgnored", "color", Str(" #faFAfa"), "color", "null"},
    {"DisplayInline", "display", Str("inline"), "display", "inline"},
    {"DisplayDefaultsToBlock", "display", Str("Inline"), "display", "block"},
    {"FontListLosesLeadingBlanksAndEmptyNames", "fontFamily", Str("  A  ,  B ,, C "), "font", "A  ,B ,C "},
    {"FontOfFalseIsLeftOut", "fontFamily", Bool(false), "font", "null"},
    {"FontSizeReadsLeadingDigits", "fontSize", Str(" 42px"), "size", "42"},
    {"FontSizeTruncates", "fontSize", Num(1.9), "size", "1"},
    {"NegativeFontSizeIsLeftOut", "fontSize", Num(-5), "size", "null"},
    {"ItalicIsCaseSensitive", "fontStyle", Str("Italic"), "italic", "null"},
    {"Bold", "fontWeight", Str("bold"), "bold", "true"},
    {"KerningDefaultsToFalse", "display", Str("block"), "kerning", "false"},
    {"KerningOfTheStringTrue", "kerning", Str("true"), "kerning", "true"},
    {"KerningOfTheBooleanTrueIsFalse", "kerning", Bool(true), "kerning", "false"},
    {"KerningOfANonZeroNumber", "kerning", Num(-1.5), "kerning", "true"},
    {"LeadingOfTextIsZero", "leading", Str("x"), "leading", "0"},
    {"NegativeLeading", "leading", Str("-10 "), "leading", "-10"},
    {"LetterSpacingOfTextIsNaN", "letterSpacing", Str("x"), "letterSpacing", "NaN"},
    {"NegativeMarginIsZero", "marginLeft", Num(-5), "leftMargin", "0"},
    {"RightMargin", "marginRight", Str("10suffix"), "rightMargin", "10"},
    {"AlignIgnoresCase", "textAlign", Str("CenTeR"), "align", "center"},
    {"AlignWithBlanksIsIgnored", "textAlign", Str(" center"), "align", "null"},
    {"Underline", "textDecoration", Str("underline"), "underline", "true"},
    {"NoDecorationIsNoUnderline", "textDecoration", Str("none"), "underline", "false"},
    {"IndentIsNotRead", "textIndent", Num(5), "indent", "null"},
};

INSTANTIATE_TEST_SUITE_P(Avm1, StyleSheetTransform, testing::ValuesIn(kTransforms),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// With no argument, and with null, transform answers null; a number still answers a TextFormat,
// whose display reads block.
TEST(Avm1StyleSheet, TransformOfNothingIsNullAndOfAPrimitiveAnEmptyFormat)
{
    Script s;
    s.Set("", "s", NewSheet())
        .Trace(Call("s", "transform"))
        .Trace(Call("s", "transform", {Null()}))
        .Trace(Member(Call("s", "transform", {Num(4)}), "display"));
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"null", "null", "block"}));
}

TEST(Avm1StyleSheet, KeepsCopiesOfStylesByName)
{
    Script s;
    s.Set("", "s", NewSheet())
        .Set("", "red", Obj({{"color", Str("#FF0000")}}))
        .Do(Call("s", "setStyle", {Str(".red"), Path("red")}))
        .Do(Call("s", "setStyle", {Str("p"), Obj({{"fontSize", Num(10)}})}))
        .Set("red", "color", Str("#00FF00"))
        .Trace(Call("s", "getStyleNames"))
        .Trace(Member(Call("s", "getStyle", {Str(".red")}), "color"))
        .Trace(Call("s", "getStyle", {Str("missing")}))
        .Do(Call("s", "setStyle", {Str(".red"), Null()}))
        .Trace(Call("s", "getStyleNames"))
        .Do(Call("s", "clear"))
        .Trace(Member(Call("s", "getStyleNames"), "length"));
    // setStyle keeps a copy, so changing red.color later leaves .red at #FF0000. Here names are
    // listed with the later-added p first, "p,.red". Setting a style to null removes it, and clear
    // leaves no names at all.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"p,.red", "#FF0000", "null", "p", "0"}));
}

TEST(Avm1StyleSheet, ParsesCssIntoStylesAndRefusesBrokenText)
{
    Script s;
    s.Set("", "s", NewSheet())
        .Trace(Call("s", "parseCSS", {Str("/* c */ p { font-size: 12px; color:#00FF00 } .x, .y {font-weight:bold}")}))
        .Trace(Member(Call("s", "getStyle", {Str("p")}), "fontSize"))
        .Trace(Member(Call("s", "getStyle", {Str(".y")}), "fontWeight"))
        .Trace(Call("s", "parseCSS", {Str("p { color")}))
        .Trace(Call("s", "load", {Str("style.css")}));
    // parseCSS skips the comment and stores values as text under camelCase names, so font-size
    // becomes fontSize and "12px" is kept whole; each name in a comma list gets the same style. An
    // unterminated block answers false, and so does load of a file here.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"true", "12px", "bold", "false", "false"}));
}

TEST(Avm1StyleSheet, IsNotAClassBeforeVersion7)
{
    for (uint8_t version : {6, 7}) {
        Script s;
        // Reads TextField.StyleSheet through a variable read and a member read, then takes its
        // typeof: a function from version 7 on, undefined in version 6.
        s.Trace([](SwfActionBuilder& b) { Path("TextField.StyleSheet")(b); b.Op(kTypeOf); });
        EXPECT_EQ(Traces(version, s), std::vector<std::string>{version >= 7 ? "function" : "undefined"});
    }
}

TEST(Avm1StyleSheet, AFieldWithASheetReadsTextAsHtmlAndGivesItBackAsItCame)
{
    const std::string html = R"(<span class="red">a</span><b>b</b>)";
    Script s;
    s.MakeField()
        .Set("t", "styleSheet", NewSheet())
        .Do(Call("t.styleSheet", "setStyle", {Str(".red"), Obj({{"color", Str("#FF0000")}})}))
        .Set("t", "htmlText", Str(html))
        .Trace(Path("t.html"))
        .Trace(Path("t.text"))
        .Trace(Path("t.htmlText"))
        .Trace(Member(Call("t", "getTextFormat", {Num(0), Num(1)}), "color"))
        .Trace(Member(Call("t", "getTextFormat", {Num(1), Num(2)}), "bold"))
        .Set("t", "text", Str("<i>c</i>"))
        .Trace(Path("t.text"))
        .Trace(Path("t.htmlText"))
        .Set("t", "styleSheet", Null())
        .Trace(Path("t.styleSheet"))
        .Trace(Path("t.htmlText"));
    // With a sheet set, html reads false, yet htmlText is parsed as markup and answered exactly as
    // it came. The .red class colours "a" 0xFF0000, which is 16711680, and b makes "b" bold. Plain
    // text set while the sheet is on is parsed too, so "<i>c</i>" shows as "c". Setting the sheet
    // to null leaves styleSheet undefined and htmlText the plain "c".
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"false", "ab", html, "16711680", "true", "c", "<i>c</i>",
                                                    "undefined", "c"}));
}

TEST(Avm1StyleSheet, TagAndClassSelectorsStyleParagraphs)
{
    Script s;
    s.MakeField()
        .Set("t", "multiline", Bool(true))
        .Set("", "s", NewSheet())
        .Do(Call("s", "setStyle", {Str("p"), Obj({{"textAlign", Str("center")}})}))
        .Do(Call("s", "setStyle", {Str("p.big"), Obj({{"fontSize", Num(30)}})}))
        .Set("t", "styleSheet", Path("s"))
        .Set("t", "htmlText", Str(R"(<p>a</p><p class="big">b</p>)"))
        .Trace(Member(Call("t", "getTextFormat", {Num(0), Num(1)}), "align"))
        .Trace(Member(Call("t", "getTextFormat", {Num(0), Num(1)}), "size"))
        .Trace(Member(Call("t", "getTextFormat", {Num(2), Num(3)}), "size"));
    // p centres both paragraphs, while p.big raises the size only of the paragraph with class big;
    // "b" sits at index 2, after "a" and its return.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"center", "12", "30"}));
}

TEST(Avm1StyleSheet, OnlyObjectsOtherThanClipsServeAsSheets)
{
    struct Row {
        const char* name;
        Push value;
        std::string want;
    };
    // A number, a string or a clip leaves styleSheet unset, so it reads undefined; a plain object
    // is kept and prints as [object Object].
    const Row rows[] = {
        {"number", Num(4), "undefined"},
        {"string", Str("x"), "undefined"},
        {"plain object", Obj({}), "[object Object]"},
        {"clip", Path("_root"), "undefined"},
    };
    for (const Row& r : rows) {
        Script s;
        s.MakeField().Set("t", "styleSheet", r.value).Trace(Path("t.styleSheet"));
        EXPECT_EQ(Traces(8, s), std::vector<std::string>{r.want}) << r.name;
    }
}

// ------------------------------------------------------------ layout rules of fields

TEST(Avm1TextField, ScrollCountsLinesFromZeroInThirtyTwoBits)
{
    struct Row {
        Push value;
        std::string want;
    };
    // 2^49 + 2^31 is -2^31 in 32 bits: the line before it wraps to the largest.
    const Row rows[] = {{Num(2), "2"}, {Num(100), "5"}, {Num(-10), "1"}, {Null(), "1"},
                        {Num(562949953421312.0 + 2147483648.0), "5"}, {Num(562949953421312.0 + 2147483649.0), "1"}};
    for (const Row& r : rows) {
        Script s;
        // The field is 20 pixels high, so one of the five lines shows and maxscroll is 5. Values
        // are held between 1 and 5: 100 reads 5, while -10 and null read 1. 2^49 + 2^31 + 1 is
        // -2^31 + 1, and the line before it, -2^31, is held at 1.
        s.MakeField().Set("t", "multiline", Bool(true)).Set("t", "text", Str("1\r2\r3\r4\r5")).Set("t", "scroll", r.value);
        s.Trace(Path("t.maxscroll")).Trace(Path("t.scroll"));
        // One line of the five shows at a time.
        EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"5", r.want}));
    }
}

TEST(Avm1TextField, ALoneLineKeepsItsLeadingAndTheLastOfSeveralDoesNot)
{
    struct Row {
        bool multiline;
        const char* text;
    };
    for (const Row& r : {Row{false, "a"}, Row{true, "a"}, Row{true, "a\rb"}}) {
        Script s;
        // h keeps textHeight from before the leading is set. The trace combines the new textHeight
        // with h, and each row expects 5, the leading set through f.
        s.MakeField()
            .Set("t", "multiline", Bool(r.multiline))
            .Set("t", "text", Str(r.text))
            .Set("", "h", Path("t.textHeight"))
            .Set("", "f", New("TextFormat"))
            .Set("f", "leading", Num(5))
            .Do(Call("t", "setTextFormat", {Path("f")}))
            .Trace([](SwfActionBuilder& b) { Path("t.textHeight")(b); Path("h")(b); b.Op(0x0B); });
        // Two lines gain one leading between them; one line gains its own.
        EXPECT_EQ(Traces(8, s), std::vector<std::string>{"5"}) << r.text;
    }
}

TEST(Avm1TextField, WidthSetsTheBoxWhateverTheFieldsScale)
{
    Script s;
    // _width 20 resizes the box to 20 pixels, which the 200 percent scale draws as 40, so _width
    // reads 40 and _xscale stays at 200.
    s.MakeField().Set("t", "_xscale", Num(200)).Set("t", "_width", Num(20)).Trace(Path("t._width")).Trace(Path("t._xscale"));
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"40", "200"}));
}

TEST(Avm1TextField, ADuplicatedScriptFieldIsAFreshEmptyFieldInThePlaceOfTheOriginal)
{
    Script s;
    s.MakeField()
        .Set("t", "text", Str("x"))
        .Set("t", "type", Str("input"))
        .Set("t", "border", Bool(true))
        .Set("t", "_visible", Bool(false));
    // A raw duplicate action that pushes the source t, the new name c and depth 5. The copy keeps
    // the input type and the x of 10, but its text is empty, its border is off, its width is 0 and
    // it is visible, whatever the original had.
    s.b.PushString("t").PushString("c").PushNumber(5).Op(kDuplicateClip);
    s.Trace(Path("c.text")).Trace(Path("c.type")).Trace(Path("c.border")).Trace(Path("c._x")).Trace(Path("c._width"))
        .Trace(Path("c._visible"));
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"", "input", "false", "10", "0", "true"}));
}

TEST(Avm1TextField, PlainTextLeftAlignsOnlyInFieldsThatHaveBeenHtml)
{
    for (bool wasHtml : {false, true}) {
        Script s;
        s.MakeField().Set("", "f", New("TextFormat")).Set("f", "align", Str("center"));
        s.Do(Call("t", "setNewTextFormat", {Path("f")}));
        if (wasHtml)
            s.Set("t", "html", Bool(true)).Set("t", "html", Bool(false));
        s.Set("t", "text", Str("a")).Trace(Member(Call("t", "getNewTextFormat"), "align"));
        // The new format's center alignment survives plain text in a field that was never html; in
        // a field turned to html and back, it is reset to left.
        EXPECT_EQ(Traces(8, s), std::vector<std::string>{wasHtml ? "left" : "center"}) << "was html " << wasHtml;
    }
}

TEST(Avm1TextField, CarriageReturnAndLineFeedSetAsTextAreTwoLineBreaks)
{
    Script s;
    s.MakeField().Set("t", "multiline", Bool(true)).Set("t", "text", Str("a\r\nb\nc")).Trace(Path("t.length"));
    s.Trace(Path("t.maxscroll"));
    // Six characters are kept: "a", the return, the line feed, "b", a line feed and "c". Each of
    // the three breaks starts a line, giving a, an empty line, b and c, so with one line showing
    // maxscroll is 4.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"6", "4"}));
}

namespace {

/// A DefineFont3 body (after its id) named `name` with empty glyph shapes,
/// the given codes and advances (20480 units to the EM) and a layout.
std::vector<uint8_t> LayoutFont(const std::string& name, const std::vector<std::pair<char16_t, int16_t>>& glyphs)
{
    std::vector<uint8_t> b;
    // Writes little-endian and keeps only the low 16 bits of its argument.
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    b.push_back(0x84);  // layout, wide codes
    b.push_back(0);     // language
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    const size_t n = glyphs.size();
    u16(uint32_t(n));
    // Offsets from the table start: each shape is two bytes (bit counts, end record).
    const size_t table = 2 * (n + 1);
    // n + 1 offsets: for n = 3 they are 8, 10, 12 and 14, the last pointing just past the shapes,
    // where the codes start.
    for (size_t i = 0; i <= n; ++i)
        u16(uint32_t(table + 2 * i));
    for (size_t i = 0; i < n; ++i) {
        b.push_back(0x10);
        b.push_back(0x00);
    }
    for (const auto& g : glyphs)
        u16(g.first);
    u16(18000);  // ascent
    u16(4000);   // descent
    u16(0);      // leading
    // Advances are in 20480 units to the EM, in the same order as the codes.
    for (const auto& g : glyphs)
        u16(uint16_t(g.second));
    for (size_t i = 0; i < n; ++i)
        b.push_back(0);  // empty bounds
    u16(0);              // no kerning pairs
    return b;
}

} // namespace

TEST(Avm1TextField, EmbeddedAdvancesAreWholeTwipsAndABrokenLineKeepsItsSpace)
{
    struct Row {
        const char* name;
        const char* text;
        double width;  ///< of the box, pixels
        std::string want;
    };
    // At 10 px "a" is 1020 units: 9.96 twips, kept as 9; "b" 2 px, the space 1 px.
    const Row rows[] = {
        {"advances cut down to whole twips", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 400, "18"},
        {"a line broken at a space ends with it", "bbbb bbbb", 16, "9"},
        {"an unbroken line has no trailing space", "bbbb bbbb", 400, "17"},
    };
    for (const Row& r : rows) {
        Script s;
        // Two-pixel gutters on each side leave 12 pixels for text in the 16-pixel box, so "bbbb
        // bbbb", 17 pixels long, breaks after the space, and the first line measures 9 with the
        // space included. At 400 pixels it stays one line of 17. Forty "a"s at 9 twips each make
        // 360 twips, which is 18 pixels.
        s.Do(Call("_root", "createTextField", {Str("t"), Num(1), Num(0), Num(0), Num(r.width), Num(100)}))
            .Set("t", "wordWrap", Bool(true))
            .Set("t", "multiline", Bool(true))
            .Set("t", "embedFonts", Bool(true))
            .Set("", "f", New("TextFormat", {Str("T"), Num(10)}))
            .Do(Call("t", "setNewTextFormat", {Path("f")}))
            .Set("t", "text", Str(r.text))
            .Trace(Path("t.textWidth"));
        // The script finds this font by its name, T, through the TextFormat, and the field draws
        // with it because embedFonts is on.
        auto font = [](SwfWriter& w) { w.DefineRaw(75, LayoutFont("T", {{u'a', 1020}, {u'b', 4096}, {u' ', 2048}})); };
        EXPECT_EQ(Traces(8, s, font), std::vector<std::string>{r.want}) << r.name;
    }
}

TEST(Avm1TextField, TrailingSpacesOfAlignedLinesTakeNoRoomFromVersion8)
{
    struct Row {
        uint8_t version;
        const char* align;
        std::string want;
    };
    // "bb " in 2 px letters and a 1 px space.
    const Row rows[] = {{8, "left", "5"}, {8, "right", "4"}, {8, "center", "4"}, {7, "right", "5"}};
    // b is 2 pixels and the space 1, so "bb " is 5. Version 8 drops the trailing space from right
    // and center lines, giving 4, but not from left ones; version 7 keeps it for right as well.
    for (const Row& r : rows) {
        Script s;
        s.MakeField()
            .Set("t", "embedFonts", Bool(true))
            .Set("", "f", New("TextFormat", {Str("T"), Num(10)}))
            .Set("f", "align", Str(r.align))
            .Do(Call("t", "setNewTextFormat", {Path("f")}))
            .Set("t", "text", Str("bb "))
            .Trace(Path("t.textWidth"));
        auto font = [](SwfWriter& w) { w.DefineRaw(75, LayoutFont("T", {{u'b', 4096}, {u' ', 2048}})); };
        EXPECT_EQ(Traces(r.version, s, font), std::vector<std::string>{r.want}) << int(r.version) << " " << r.align;
    }
}

TEST(Avm1TextField, AutoSizedBoxesMoveTheFieldsXAndHoldAfterWidthIsSet)
{
    // The face is embedded nowhere: the text measures nothing and the box
    // keeps only its gutters (4 px), anchored at its right edge; a new width
    // moves that edge (16 + 50 px from the field's place) before it shrinks again.
    Script s;
    s.Do(Call("_root", "createTextField", {Str("t"), Num(1), Num(10), Num(0), Num(20), Num(20)}))
        .Set("t", "embedFonts", Bool(true))
        .Set("t", "autoSize", Str("right"))
        .Set("t", "text", Str("missing face"))
        .Trace(Path("t._x")).Trace(Path("t._width")).Trace(Path("t.textWidth"))
        .Set("t", "_width", Num(50))
        .Trace(Path("t._x")).Trace(Path("t._width"))
        .Set("t", "_x", Num(100))
        .Trace(Path("t._x"))
        .Set("t", "hscroll", Num(10))
        .Trace(Path("t.hscroll"));
    // The box shrinks to 4 pixels, keeping its right edge at 10 + 20 = 30, so _x reads 26. _width
    // 50 puts the right edge at 26 + 50 = 76, and shrinking back to 4 gives an _x of 72. A plain
    // _x move holds, and hscroll has nothing to scroll, so it reads 0.
    EXPECT_EQ(Traces(8, s), (std::vector<std::string>{"26", "4", "0", "72", "4", "100", "0"}));
}

TEST(Avm1TextField, BulletsTakeRoomAndAFinalBreakAddsNoHeight)
{
    struct Row {
        const char* name;
        const char* html;
        std::string width, height;
    };
    // 2 px letters; a line is 175 + 39 twips high with 20 twips of leading,
    // and the empty line after a paragraph's break adds only that leading.
    const Row rows[] = {
        {"plain paragraph", "<p>bbbbbbbbbb</p>", "20", "11"},
        {"bullet narrows the line to 44 px", "<li>bbbbbbbbbbbbbbbbbbbbbbbbb</li>", "44", "23"},
        {"final break", "bb<br>", "4", "11"},
    };
    // A paragraph's text ends with a break, so ten b's are 20 pixels wide and 214 + 20 = 234 twips
    // high, traced as 11. The bullet leaves 44 pixels, room for 22 letters, so 25 letters take two
    // lines: 214 + 20 + 214 + 20 = 468 twips, traced as 23.
    for (const Row& r : rows) {
        Script s;
        s.Do(Call("_root", "createTextField", {Str("t"), Num(1), Num(0), Num(0), Num(84), Num(100)}))
            .Set("t", "wordWrap", Bool(true))
            .Set("t", "multiline", Bool(true))
            .Set("t", "html", Bool(true))
            .Set("t", "embedFonts", Bool(true))
            .Set("", "f", New("TextFormat", {Str("T"), Num(10)}))
            .Set("f", "leading", Num(1))
            .Do(Call("t", "setNewTextFormat", {Path("f")}))
            .Set("t", "htmlText", Str(r.html))
            .Trace(Path("t.textWidth"))
            .Trace(Path("t.textHeight"));
        auto font = [](SwfWriter& w) { w.DefineRaw(75, LayoutFont("T", {{u'b', 4096}, {u' ', 2048}})); };
        EXPECT_EQ(Traces(8, s, font), (std::vector<std::string>{r.width, r.height})) << r.name;
    }
}
