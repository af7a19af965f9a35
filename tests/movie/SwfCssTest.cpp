// Style sheet text: rules, selectors and declarations read with bounds.
#include "SwfCss.h"

#include <gtest/gtest.h>

using namespace fnk::swf;

TEST(SwfCss, ReadsRulesSelectorsAndDeclarations)
{
    // Comments are skipped, spaces around colons and semicolons are allowed, and the last
    // declaration needs no semicolon. Names become camel case while values keep their case, and
    // selector lists split on commas with the spaces trimmed.
    auto rules = ParseCss("/* head */ p { font-size : 12px ; color:#00FF00 }\n.a , h1.b{text-align:center;}");
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->size(), 2u);
    EXPECT_EQ((*rules)[0].selectors, std::vector<std::string>{"p"});
    EXPECT_EQ((*rules)[0].declarations,
              (std::vector<std::pair<std::string, std::string>>{{"fontSize", "12px"}, {"color", "#00FF00"}}));
    EXPECT_EQ((*rules)[1].selectors, (std::vector<std::string>{".a", "h1.b"}));
    EXPECT_EQ((*rules)[1].declarations, (std::vector<std::pair<std::string, std::string>>{{"textAlign", "center"}}));
}

TEST(SwfCss, RefusesMalformedText)
{
    // Refused: an unclosed block, no opening brace, no selector, a declaration without a colon,
    // trailing text, an unterminated comment, an empty selector in a list and a nested block.
    for (const char* bad : {"p { color: red", "p color: red }", "{ color: red }", "p { color }", "p { a: b } x",
                            "/* open", "p, { a: b }", "p { a { b } }"})
        EXPECT_FALSE(ParseCss(bad)) << bad;
    // Empty text and an empty block both parse.
    EXPECT_TRUE(ParseCss(""));
    EXPECT_TRUE(ParseCss("p {}"));
}

TEST(SwfCss, StaysWithinItsBounds)
{
    // Each bound is overshot by exactly one: one character, one rule or one declaration too many.
    EXPECT_FALSE(ParseCss(std::string(kMaxCssLength + 1, ' ')));
    std::string many;
    for (size_t i = 0; i <= kMaxCssRules; ++i)
        many += "a{}";
    EXPECT_FALSE(ParseCss(many));
    std::string longRule = "p{";
    for (size_t i = 0; i <= kMaxCssDeclarations; ++i)
        longRule += "a:b;";
    EXPECT_FALSE(ParseCss(longRule + "}"));
}

TEST(SwfCss, PropertyNamesLoseTheirHyphens)
{
    EXPECT_EQ(CssPropertyName("font-size"), "fontSize");
    EXPECT_EQ(CssPropertyName("text-decoration"), "textDecoration");
    // A leading hyphen is dropped, not turned into a capital.
    EXPECT_EQ(CssPropertyName("-x-y"), "xY");
    EXPECT_EQ(CssPropertyName("color"), "color");
}
