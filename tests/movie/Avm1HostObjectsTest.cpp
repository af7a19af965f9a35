// The built-in objects beyond the language core: XML and its reader,
// BitmapData with the geometry classes and how clips show it, and the
// classes a headless player answers without devices or network.
#include "Avm1Script.h"
#include "Avm1XmlParser.h"
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

// One host-object script. name becomes the gtest parameter name, version is the SWF version it
// runs under, and want lists every trace line in order.
struct Case {
    const char* name;
    uint8_t version;
    std::vector<S> script;
    std::vector<std::string> want;
};

class Avm1HostObjects : public testing::TestWithParam<Case> {};

// The whole list of trace lines is compared, so an extra, missing or reordered line fails as
// surely as a wrong one.
TEST_P(Avm1HostObjects, TraceAsTheReferencePlayer)
{
    // In BitmapFillAndCopyStayInside, the rectangle at x -5 with width 100 is clipped to row 1 of
    // the 3x3 bitmap. Copying that row to (2, 2) keeps only its first pixel, so (1, 2) stays -1,
    // opaque white. After dispose, width reads -1.
    EXPECT_EQ(Traces(GetParam().version, GetParam().script), GetParam().want);
}

// Every XML case keeps its document in the variable x and reads it through this expression.
const E kDoc = Var("x");

// Colours trace as signed 32-bit ARGB. 0x80FF0000 reads -2130771968, and getPixel drops the alpha
// to give 16711680. setPixel on the transparent bitmap keeps alpha 0x80, giving 0x8000FF00, which
// is -2147418368. The opaque bitmap forces alpha FF, so 0x12345678 reads -13347208. Geometry:
// scale(2, 3) after translate(5, 6) also scales the translation to (10, 18), so (1, 1) maps to
// (12, 21).
const Case kCases[] = {
    // XML
    {"XmlParsesAndPrintsBack", 8,
     {Let("x", New("XML", {Str("<?xml version=\"1.0\"?><a b='1&amp;2'><c/>t &lt; u<![CDATA[<raw>]]></a>")})),
      Trace(kDoc), Trace(Get(kDoc, "status")), Trace(Get(kDoc, "xmlDecl")),
      Trace(Get(Get(Get(kDoc, "firstChild"), "attributes"), "b")),
      Trace(Get(Get(Get(kDoc, "firstChild"), "childNodes"), "length")),
      Trace(Get(Get(Get(kDoc, "firstChild"), "lastChild"), "nodeValue")),
      Trace(Get(kDoc, "nodeName")), Trace(Get(Get(kDoc, "firstChild"), "nodeType"))},
     {"<?xml version=\"1.0\"?><a b=\"1&amp;2\"><c />t &lt; u&lt;raw&gt;</a>", "0", "<?xml version=\"1.0\"?>", "1&2",
      "3", "<raw>", "null", "1"}},
    {"XmlIgnoreWhiteDropsBlankTextOnly", 8,
     {Let("x", New("XML")), SetMember(kDoc, "ignoreWhite", Bool(true)),
      Do(Call(kDoc, "parseXML", {Str(" <a> <b/> x </a>\n")})), Trace(Get(Get(kDoc, "childNodes"), "length")),
      Trace(Get(Get(Get(kDoc, "firstChild"), "childNodes"), "length")), Trace(kDoc)},
     {"1", "2", "<a><b /> x </a>"}},
    {"XmlNodesMoveBetweenParentsButNotIntoThemselves", 8,
     {Let("x", New("XML", {Str("<a><b/></a><c/>")})), Let("a", Get(kDoc, "firstChild")), Let("b", Get(Var("a"), "firstChild")),
      Do(Call(kDoc, "appendChild", {Var("b")})), Trace(kDoc),
      Do(Call(Var("b"), "appendChild", {Var("x")})), Do(Call(Var("b"), "appendChild", {Var("b")})), Trace(kDoc),
      // A node already under the parent stays where it is; one from elsewhere goes before the given child.
      Do(Call(kDoc, "insertBefore", {Var("b"), Var("a")})), Trace(kDoc),
      Let("n", New("XMLNode", {Num(1), Str("n")})), Do(Call(kDoc, "insertBefore", {Var("n"), Get(Var("a"), "nextSibling")})),
      Trace(kDoc),
      Trace(Same(Get(Var("a"), "nextSibling"), Var("n"))), Do(Call(Var("a"), "removeNode")), Trace(kDoc),
      Trace(Get(Var("a"), "parentNode"))},
     {"<a /><c /><b />", "<a /><c /><b />", "<a /><c /><b />", "<a /><n /><c /><b />", "true", "<n /><c /><b />",
      "null"}},
    {"XmlCloneNodeCopiesDeepOnlyWhenAsked", 8,
     {Let("x", New("XML", {Str("<a k='v'><b/></a>")})), Let("a", Get(kDoc, "firstChild")),
      Trace(Call(Var("a"), "cloneNode", {Bool(false)})), Trace(Call(Var("a"), "cloneNode", {Bool(true)})),
      Trace(Same(Get(Call(Var("a"), "cloneNode", {Bool(true)}), "firstChild"), Get(Var("a"), "firstChild")))},
     {"<a k=\"v\" />", "<a k=\"v\"><b /></a>", "false"}},
    {"XmlMadeByScript", 8,
     {Let("x", New("XML")), Let("e", Call(kDoc, "createElement", {Str("p")})),
      Do(Call(Var("e"), "appendChild", {Call(kDoc, "createTextNode", {Str("a&b")})})),
      SetMember(Get(Var("e"), "attributes"), "q", Str("\"")), Do(Call(kDoc, "appendChild", {Var("e")})),
      Let("n", New("XMLNode", {Num(1), Str("r")})), Do(Call(kDoc, "appendChild", {Var("n")})), Trace(kDoc),
      Trace(Call(kDoc, "hasChildNodes"))},
     {"<p q=\"&quot;\">a&amp;b</p><r />", "true"}},
    {"XmlIdMapNamesElementsWithIds", 8,
     {Let("x", New("XML", {Str("<a id='one'><b id='two'/></a>")})),
      Trace(Same(Get(Get(kDoc, "idMap"), "two"), Get(Get(kDoc, "firstChild"), "firstChild")))},
     {"true"}},
    {"XmlLoadingAnswersNotLoaded", 8,
     {Let("x", New("XML")), Trace(Call(kDoc, "load", {Str("http://example.invalid/a.xml")})), Trace(Get(kDoc, "loaded"))},
     {"false", "false"}},
    {"XmlNamespaces", 8,
     {Let("x", New("XML", {Str("<p:a xmlns:p='urn:x'><p:b/></p:a>")})), Let("b", Get(Get(kDoc, "firstChild"), "firstChild")),
      Trace(Get(Var("b"), "prefix")), Trace(Get(Var("b"), "localName")), Trace(Get(Var("b"), "namespaceURI")),
      Trace(Call(Var("b"), "getPrefixForNamespace", {Str("urn:x")}))},
     {"p", "b", "urn:x", "p"}},

    // Geometry and BitmapData
    {"GeometryPrintsItsFields", 8,
     {Trace(New("flash.geom.Point", {Num(1), Num(2)})), Trace(New("flash.geom.Rectangle", {Num(1), Num(2), Num(3), Num(4)})),
      Let("m", New("flash.geom.Matrix")), Do(Call(Var("m"), "translate", {Num(5), Num(6)})),
      Do(Call(Var("m"), "scale", {Num(2), Num(3)})), Trace(Var("m")),
      Trace(Call(Var("m"), "transformPoint", {New("flash.geom.Point", {Num(1), Num(1)})}))},
     {"(x=1, y=2)", "(x=1, y=2, w=3, h=4)", "(a=2, b=0, c=0, d=3, tx=10, ty=18)", "(x=12, y=21)"}},
    {"BitmapPixelsReadBackAsSet", 8,
     {Let("t", New("flash.display.BitmapData", {Num(4), Num(3), Bool(true), Num(0x80FF0000)})),
      Trace(Get(Var("t"), "width")), Trace(Get(Var("t"), "rectangle")),
      Trace(Call(Var("t"), "getPixel32", {Num(0), Num(0)})), Trace(Call(Var("t"), "getPixel", {Num(0), Num(0)})),
      Do(Call(Var("t"), "setPixel", {Num(1), Num(1), Num(0x00FF00)})),
      Trace(Call(Var("t"), "getPixel32", {Num(1), Num(1)})),
      Trace(Call(Var("t"), "getPixel32", {Num(9), Num(9)})),
      Let("o", New("flash.display.BitmapData", {Num(2), Num(2), Bool(false), Num(0x12345678)})),
      Do(Call(Var("o"), "setPixel32", {Num(0), Num(0), Num(0x00ABCDEF)})),
      Trace(Call(Var("o"), "getPixel32", {Num(0), Num(0)})), Trace(Call(Var("o"), "getPixel32", {Num(1), Num(1)}))},
     {"4", "(x=0, y=0, w=4, h=3)", "-2130771968", "16711680", "-2147418368", "0", "-5517841", "-13347208"}},
    {"BitmapFillAndCopyStayInside", 8,
     {Let("a", New("flash.display.BitmapData", {Num(3), Num(3), Bool(true), Num(0)})),
      Do(Call(Var("a"), "fillRect", {New("flash.geom.Rectangle", {Num(-5), Num(1), Num(100), Num(1)}), Num(0xFF0000FF)})),
      Trace(Call(Var("a"), "getPixel32", {Num(0), Num(1)})), Trace(Call(Var("a"), "getPixel32", {Num(2), Num(1)})),
      Trace(Call(Var("a"), "getPixel32", {Num(0), Num(0)})),
      Let("b", New("flash.display.BitmapData", {Num(3), Num(3), Bool(true), Num(0xFFFFFFFF)})),
      Do(Call(Var("b"), "copyPixels", {Var("a"), New("flash.geom.Rectangle", {Num(0), Num(1), Num(3), Num(1)}),
                                       New("flash.geom.Point", {Num(2), Num(2)})})),
      Trace(Call(Var("b"), "getPixel32", {Num(2), Num(2)})), Trace(Call(Var("b"), "getPixel32", {Num(1), Num(2)})),
      Trace(Get(Call(Var("b"), "clone"), "width")), Do(Call(Var("b"), "dispose")), Trace(Get(Var("b"), "width"))},
     {"-16776961", "-16776961", "0", "-16776961", "-1", "3", "-1"}},
    {"BitmapsBeyondTheSideBoundAreNotMade", 8,
     {Trace(Get(New("flash.display.BitmapData", {Num(2881), Num(1)}), "width")),
      Trace(Get(New("flash.display.BitmapData", {Num(0), Num(10)}), "height"))},
     {"undefined", "undefined"}},

    // Classes without a device or network
    {"SoundIsSilentButKeepsItsSettings", 6,
     {Let("s", New("Sound")), Trace(Call(Var("s"), "getVolume")), Do(Call(Var("s"), "setVolume", {Num(40.7)})),
      Trace(Call(Var("s"), "getVolume")), Do(Call(Var("s"), "setPan", {Num(-250)})), Trace(Call(Var("s"), "getPan")),
      Do(Call(Var("s"), "start")), Trace(Call(Var("s"), "getPosition"))},
     {"100", "40", "-100", "0"}},
    {"DevicesAndConnectionsAreAbsent", 8,
     {Trace(Call(Var("Camera"), "get")), Trace(Call(New("PrintJob"), "start")),
      Trace(Call(New("LocalConnection"), "connect", {Str("x")})), Trace(Var("flash.external.ExternalInterface.available")),
      Trace(Call(Var("flash.external.ExternalInterface"), "call", {Str("f")})),
      Trace(Var("System.security.sandboxType")), Trace(TypeOf(Var("flash.filters.BlurFilter")))},
     {"null", "false", "false", "false", "null", "localWithFile", "function"}},
    {"PackagesAreHiddenBeforeSwf8", 7, {Trace(TypeOf(Var("flash"))), Trace(TypeOf(Var("XML")))}, {"undefined", "function"}},
    {"ExternalInterfaceEncodesValues", 8,
     {Trace(Call(Var("flash.external.ExternalInterface"), "_toXML",
                 {[](SwfActionBuilder& b) {
                     // InitArray pops the count 2, then takes values from the top down. true
                     // becomes element 0 and "a<b" element 1, as the expected XML shows.
                     b.PushString("a<b").PushBool(true).PushNumber(2).Op(0x42);  // InitArray
                 }})),
      Trace(Call(Var("flash.external.ExternalInterface"), "_unescapeXML", {Str("&amp;lt;&Amp;&quot;")}))},
     {"<array><property id=\"0\"><true/></property><property id=\"1\"><string>a&lt;b</string></property></array>",
      "&lt;&Amp;\""}},
};

// Test names come from Case::name, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Avm1, Avm1HostObjects, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The listener runs inside loadClip before it returns, so URLNotFound is traced before loadClip's
// false.
TEST(Avm1HostObjects, MovieClipLoaderTellsItsListenersNothingLoads)
{
    // l = new MovieClipLoader(); l.onLoadError = function (t, code) { trace(code); }; trace(l.loadClip("x.swf", _root));
    SwfActionBuilder handler;
    // The handler reads its second parameter, code, by name and traces it.
    handler.PushString("code").Op(kGetVariable).Op(kTrace);
    SwfActionBuilder b = Script({Let("l", New("MovieClipLoader"))});
    // The object, the name and then the function are pushed for SetMember. With an empty name,
    // DefineFunction leaves the function on the stack rather than binding it.
    b.PushString("l").Op(kGetVariable).PushString("onLoadError").DefineFunction("", {"t", "code"}, handler).Op(kSetMember);
    // Statements are callables over a builder, so this trace is appended to b by calling it.
    Trace(Call(Var("l"), "loadClip", {Str("x.swf"), Var("_root")}))(b);
    SwfWriter w(7, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(b.Bytes());
    w.Timeline().ShowFrame();
    std::vector<std::string> lines;
    // There is no Tick: making the player plays the only frame, so the lines are ready at once.
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {}, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"URLNotFound", "false"}));
}

TEST(Avm1HostObjects, BitmapsShareTheMoviesBitmapMemory)
{
    // Bitmaps of the largest side are made until the movie's bitmap memory is spent;
    // one refused answers -1 for its width, and the memory comes back with the pixels.
    std::vector<S> script;
    for (int i = 0; i < 5; ++i)
        script.push_back(Trace(Get(New("flash.display.BitmapData", {Num(2880), Num(2880)}), "width")));
    std::vector<std::string> lines;
    auto player = Play(8, script, lines);
    // Each largest bitmap takes 2880 * 2880 * 4 = 33,177,600 bytes. fit is how many whole ones the
    // decoded-bitmap bound holds.
    const size_t side = 2880u * 2880u * 4u;
    const size_t fit = kMaxDecodedBitmapBytes / side;
    // With fewer than five that fit, at least the last requested bitmap must be refused.
    ASSERT_LT(fit, 5u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], i < fit ? "2880" : "-1") << i;
    // The script's bitmaps are counted in the library's decoded-bitmap use, which must stay within
    // the bound.
    EXPECT_LE(player->Library().DecodedBitmaps().Used(), kMaxDecodedBitmapBytes);
}

TEST(Avm1HostObjects, AttachedAndFilledBitmapsAreDrawn)
{
    // A red 10x10 bitmap attached to the root at (0, 0); a clip at x 50 filled
    // with it over 20x20 (repeated); a later setPixel shows in both.
    std::vector<std::string> lines;
    auto player = Play(8,
                       {Let("bd", New("flash.display.BitmapData", {Num(10), Num(10), Bool(false), Num(0xFF0000)})),
                        Do(Call(Var("_root"), "attachBitmap", {Var("bd"), Num(1)})),
                        Let("c", Call(Var("_root"), "createEmptyMovieClip", {Str("c"), Num(2)})),
                        SetMember(Var("c"), "_x", Num(50)),
                        Do(Call(Var("c"), "beginBitmapFill", {Var("bd")})),
                        Do(Call(Var("c"), "lineTo", {Num(20), Num(0)})), Do(Call(Var("c"), "lineTo", {Num(20), Num(20)})),
                        Do(Call(Var("c"), "lineTo", {Num(0), Num(20)})), Do(Call(Var("c"), "endFill")),
                        Do(Call(Var("bd"), "setPixel", {Num(5), Num(5), Num(0x0000FF)}))},
                       lines);
    // The script traces nothing, so any line here is unexpected and the first is printed with the
    // failure.
    ASSERT_TRUE(lines.empty()) << lines.front();
    // Rendering happens after the last setPixel, so both the attached bitmap and the fill must
    // show its current pixels.
    const QImage img = SwfRenderer::Render(*player, QSize(100, 100));
    // Alpha is masked off, so only RGB is compared.
    auto at = [&](int x, int y) { return img.pixelColor(x, y).rgb() & 0xFFFFFF; };
    EXPECT_EQ(at(2, 2), 0xFF0000u);
    EXPECT_EQ(at(5, 5), 0x0000FFu);
    EXPECT_EQ(at(12, 12), 0xFFFFFFu);  // past the attached bitmap
    EXPECT_EQ(at(52, 2), 0xFF0000u);
    // The clip starts at x 50, so (65, 15) is local (15, 15). The repeated 10x10 fill maps that to
    // bitmap pixel (5, 5), the blue one.
    EXPECT_EQ(at(65, 15), 0x0000FFu);  // the repeated copy's changed pixel
    // Local x 25 lies past the 20-unit square, so the background shows.
    EXPECT_EQ(at(75, 5), 0xFFFFFFu);   // past the filled region
}

// ------------------------------------------------------------ the XML reader

TEST(Avm1XmlParser, StatusNamesWhatIsWrong)
{
    // An end tag for the wrong element still reports the start tag as open.
    const std::pair<const char*, int> cases[] = {
        {"<a><b/></a>", kXmlStatusOk},
        {"<a>", kXmlStatusStartTagOpen},
        {"<a><b></a>", kXmlStatusStartTagOpen},
        {"</a>", kXmlStatusEndTagAlone},
        {"<a b='1>", kXmlStatusAttributeOpen},
        {"<a b=1/>", kXmlStatusMalformedElement},
        {"< a/>", kXmlStatusMalformedElement},
        {"<a/", kXmlStatusMalformedElement},
        {"<!-- x", kXmlStatusCommentOpen},
        {"<![CDATA[x", kXmlStatusCdataOpen},
        {"<?xml x", kXmlStatusDeclarationOpen},
        {"<!DOCTYPE a [ <!ELEMENT a ANY>", kXmlStatusDoctypeOpen},
    };
    for (auto [text, status] : cases)
        EXPECT_EQ(Avm1ParseXml(text, false).status, status) << text;
}

TEST(Avm1XmlParser, KeepsWhatWasReadBeforeAnError)
{
    // Reading stops at the unclosed b and c, but the nodes made so far are kept.
    const Avm1XmlParseResult r = Avm1ParseXml("<a x=\"1\" y='&lt;'>hi</a><b><c>", false);
    EXPECT_EQ(r.status, kXmlStatusStartTagOpen);
    // a is at index 1, its text at 2, b at 3, and c under b at 4. The parent fields are indices
    // into the same vector.
    ASSERT_EQ(r.nodes.size(), 5u);
    EXPECT_EQ(r.nodes[1].name, "a");
    // Attributes keep document order, and their entities are already decoded.
    EXPECT_EQ(r.nodes[1].attributes, (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "<"}}));
    EXPECT_EQ(r.nodes[2].value, "hi");
    EXPECT_EQ(r.nodes[2].parent, 1u);
    EXPECT_EQ(r.nodes[4].parent, 3u);
}

TEST(Avm1XmlParser, EntitiesDecodeOnlyWhenWellFormed)
{
    // Named, decimal and hex references decode, and &#xe9; becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(Avm1XmlDecodeEntities("&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#xe9;"), "<>&\"'AB\xC3\xA9");
    // Names are case-sensitive and unknown names stay. A surrogate, or a code point past 0x10FFFF,
    // stays as written, and a bare ampersand is kept.
    EXPECT_EQ(Avm1XmlDecodeEntities("&Lt; &unknown; &#xD800; &#1114112; & x"), "&Lt; &unknown; &#xD800; &#1114112; & x");
    EXPECT_EQ(Avm1XmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
}

TEST(Avm1XmlParser, DepthAndNodeCountAreBounded)
{
    std::string deep;
    // kXmlMaxDepth + 1 opening tags give OutOfMemory with kXmlMaxDepth + 2 nodes, one more than
    // the tags.
    for (size_t i = 0; i < kXmlMaxDepth + 1; ++i)
        deep += "<a>";
    const Avm1XmlParseResult r = Avm1ParseXml(deep, false);
    EXPECT_EQ(r.status, kXmlStatusOutOfMemory);
    EXPECT_EQ(r.nodes.size(), kXmlMaxDepth + 2);

    std::string many;
    // With ten elements past the node bound, the result stops at exactly kXmlMaxNodes nodes.
    for (size_t i = 0; i < kXmlMaxNodes + 10; ++i)
        many += "<b/>";
    const Avm1XmlParseResult m = Avm1ParseXml(many, false);
    EXPECT_EQ(m.status, kXmlStatusOutOfMemory);
    EXPECT_EQ(m.nodes.size(), kXmlMaxNodes);
}

// Runs `head`, then `body` while i < `count`, then `done`, as one frame
// script of a version 8 movie; returns the trace lines.
std::vector<std::string> RunLoop(const SwfActionBuilder& head, const SwfActionBuilder& body, int count,
                                 const SwfActionBuilder& done)
{
    // This leaves true once i >= count. 0x48 is Less2 and 0x12 is Not, so the If leaves the loop
    // when the count is reached.
    SwfActionBuilder cond;
    cond.PushString("i").Op(kGetVariable).PushNumber(count).Op(0x48).Op(0x12);  // !(i < count)
    SwfActionBuilder exit, back;
    // If offsets count from the end of the If, so this skips the body and the 5-byte Jump after
    // it.
    exit.If(int16_t(body.Body().size() + 5));  // over the body and its closing Jump
    // The jump goes back to the start of cond. Counted from the end of the Jump, it spans cond,
    // the If, the body and the Jump's own 5 bytes.
    back.Jump(int16_t(-int(cond.Body().size() + exit.Body().size() + body.Body().size() + 5)));
    std::vector<uint8_t> all;
    // The parts are joined from Body(), and the single closing 0 action is appended after done.
    for (const SwfActionBuilder* part : std::initializer_list<const SwfActionBuilder*>{&head, &cond, &exit, &body, &back, &done})
        all.insert(all.end(), part->Body().begin(), part->Body().end());
    all.push_back(0);

    SwfWriter w(8, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(all);
    w.Timeline().ShowFrame();
    std::vector<std::string> lines;
    // The frame runs while the player is made, so the lines are complete when the constructor
    // returns.
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {}, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

TEST(Avm1HostObjects, DeepTreesMadeByScriptPrintWithoutRecursion)
{
    // Built from the bottom up, each append is cheap:
    // x = new XML(); last = x.createElement("d");
    // 19999 times: c = x.createElement("d"); c.appendChild(last); last = c;
    // x.appendChild(last); trace(x.toString().length)
    const SwfActionBuilder head =
        Script({Let("x", New("XML")), Let("last", Call(kDoc, "createElement", {Str("d")})), Let("i", Num(1))});
    const SwfActionBuilder body = Script({Let("c", Call(kDoc, "createElement", {Str("d")})),
                                          Do(Call(Var("c"), "appendChild", {Var("last")})), Let("last", Var("c")),
                                          Let("i", Plus(Var("i"), Num(1)))});
    const SwfActionBuilder done =
        Script({Do(Call(kDoc, "appendChild", {Var("last")})), Trace(Get(Call(kDoc, "toString"), "length"))});
    // 19999 "<d>" and "</d>" pairs around the innermost "<d />".
    EXPECT_EQ(RunLoop(head, body, 20000, done), std::vector<std::string>{std::to_string(19999 * 7 + 5)});
}

TEST(Avm1HostObjects, AppendingUnderEverDeeperTreesIsChargedToTheScript)
{
    // Appending at the bottom walks up the whole tree to refuse cycles:
    // 20000 levels built top-down are 200 million steps, past the frame's
    // budget, so the script stops before its trace. 2000 levels fit.
    const SwfActionBuilder head = Script({Let("x", New("XML")), Let("last", kDoc), Let("i", Num(0))});
    // Each turn appends under the deepest node, so the nth append lands n levels down.
    const SwfActionBuilder body = Script({Let("c", Call(kDoc, "createElement", {Str("d")})),
                                          Do(Call(Var("last"), "appendChild", {Var("c")})), Let("last", Var("c")),
                                          Let("i", Plus(Var("i"), Num(1)))});
    const SwfActionBuilder done = Script({Trace(Var("i"))});
    // 2000 levels cost about 2000 * 2000 / 2, two million steps, which is within the budget, and i
    // ends at 2000.
    EXPECT_EQ(RunLoop(head, body, 2000, done), std::vector<std::string>{"2000"});
    // At 20000 levels the script is stopped before done, so nothing is traced at all.
    EXPECT_EQ(RunLoop(head, body, 20000, done), std::vector<std::string>{});
}

} // namespace
