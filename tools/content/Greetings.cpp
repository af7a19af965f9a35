/*
 * Builds the short message texts as UTF-8 and converts such text to CP932 bytes with iconv. ForDay
 * puts the month and day in front of every day greeting. It then adds a fixed festival line when
 * the date has one, or else an opening word and the month's seasonal line. ForFree and ForItems
 * pick or fill a fixed text.
 */
#include "Greetings.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <vector>

namespace content {

namespace {

// One seasonal line per month, said after the date.
constexpr std::array<const char*, 12> kSeason{{
    "さむいけど、こころはぽかぽか。",
    "まだまださむいね。てぶくろわすれずに！",
    "もうすぐはるだよ。つぼみがふくらんできたね。",
    "さくらがさいたよ。おさんぽにいこう！",
    "しんりょくがきもちいいね。",
    "あめのひも、かさをさしてたのしくね。",
    "なつだ！うみにいきたいな。",
    "あついね。つめたいものをのもうね。",
    "すこしすずしくなってきたね。",
    "あきのおやつは、なににしようかな。",
    "おちばがかさかさ、いいおと。",
    "もうすぐいちねんがおわるね。",
}};

constexpr std::array<const char*, 7> kOpenings{{
    "おはよう！", "こんにちは！", "やっほー！", "きょうもあえたね！", "げんきだった？", "まってたよ！",
    "いらっしゃい！",
}};

// Keys are month * 100 + day, so 14 February is 214. The map is built once, on first use, and
// shared by every call.
const std::map<int, const char*>& SpecialDays()
{
    static const std::map<int, const char*> days{
        {101, "あけましておめでとう！ことしもよろしくね。"},
        {214, "きょうはバレンタイン。チョコ、すき？"},
        {303, "ひなまつり！おひなさまみたいでしょ？"},
        {505, "こどものひ！こいのぼりがおよいでるよ。"},
        {707, "たなばた。ねがいごと、なににする？"},
        {1031, "ハロウィン！おかしをくれなきゃいたずらしちゃうぞ。"},
        {1224, "メリークリスマス・イブ！"},
        {1225, "メリークリスマス！プレゼント、とどいた？"},
        {1231, "おおみそか。ことしもありがとう！"},
    };
    return days;
}

constexpr std::array<const char*, 6> kFree{{
    "フリーFennockだよ。すきなひにのこしてね。",
    "はねがはえたみたい！いっしょにとぼう。",
    "きものでおでかけ。にあうかな？",
    "なつやすみのFennockだよ！",
    "きぐるみ、あったかいよ。",
    "おめかししてきたよ。",
}};

} // namespace

std::string Greetings::ForDay(int date)
{
    // For 20240214, date / 100 is 202402, whose last two digits give month 2, and date % 100 gives
    // day 14.
    const int month = date / 100 % 100;
    const int day = date % 100;
    std::string date_text = std::to_string(month) + "月" + std::to_string(day) + "日　";
    auto special = SpecialDays().find(month * 100 + day);
    if (special != SpecialDays().end())
        return date_text + special->second;
    // Because date * 7 is a multiple of 7, the opening index comes down to day % 7: day 14 picks
    // the first opening and day 15 the second.
    return date_text + kOpenings[static_cast<size_t>(date * 7 + day) % kOpenings.size()] +
           kSeason[static_cast<size_t>(month - 1) % kSeason.size()];
}

std::string Greetings::ForFree(int n) { return kFree[static_cast<size_t>(n) % kFree.size()]; }

std::string Greetings::ForItems(const std::string& theme) { return theme + "のアイテムがとどいたよ。"; }

std::string Greetings::ToCp932(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("this system's iconv cannot convert UTF-8 to CP932");
    // CP932 needs at most two bytes for a character that takes at least one byte in UTF-8, so
    // twice the input size leaves room for the whole output.
    std::vector<char> out(utf8.size() * 2 + 16);
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    // One call converts the whole text. Any failure, including an invalid or cut-off UTF-8
    // sequence, returns -1 and becomes the exception below.
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        throw std::runtime_error("text cannot be written in CP932: " + utf8);
    return std::string(out.data(), out.size() - outLeft);
}

} // namespace content
