/*
 * Builds the HTML pages of both editions as strings. Home, Information, Help, Cbox and Stale each
 * assemble their main content and hand it to Frame, which adds the head, the header navigation and
 * the footer. The edition's primary flag picks the edition name, calendar period, picture files
 * and news list, and its address fields fill the links. Colours travel through CSS custom
 * properties: Frame sets --accent on body from today's month, sections and cards set --c, both
 * come from MonthColour, and StyleSheet reads them. Catalog text and the query pass through
 * Escape, while the fixed Japanese texts and edition addresses go in as they are.
 */
#include "SitePages.h"

#include <array>
#include <cstdio>

namespace service {

namespace {

using Shelf = ContentLibrary::Shelf;

/// The month colours shared with the program's windows (red, green, blue).
constexpr std::array<std::array<int, 3>, 12> kMonthColours{{
    {255, 204, 0}, {58, 60, 147}, {231, 134, 166}, {185, 210, 14}, {94, 52, 159}, {204, 204, 163},
    {255, 140, 0}, {127, 166, 206}, {80, 172, 33}, {175, 130, 84}, {143, 143, 143}, {237, 21, 21},
}};

// Tab decides which nav link gets aria-current. Cbox and None have no link in the nav, so their
// pages mark none.
enum class Tab { Home, Information, Help, Cbox, None };

std::string EditionName(const EditionPaths& e)
{
    return e.primary ? "Vantrelle 2002（2月・3月版）" : "Vantrelle 2002（年間版）";
}

std::string Period(const EditionPaths& e)
{
    return e.primary ? "2002年2月1日から2002年3月31日まで" : "2002年4月1日から2003年3月31日まで";
}

// Bytes under 1024 are shown exactly ("1023 バイト"). Kilobytes round up, so 1025 bytes shows "2 KB".
// Megabytes keep one decimal, so 1572864 shows "1.5 MB".
std::string SizeText(size_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%zu バイト", bytes);
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%zu KB", (bytes + 1023) / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

/// Percent-encodes a file name for an address (names are plain ASCII, but
/// nothing is assumed).
std::string UrlPart(const std::string& text)
{
    std::string out;
    // Letters, digits, '-', '_' and '.' pass through, and every other byte becomes %XX. A space
    // gives "%20", and each byte of a multibyte UTF-8 character is encoded separately.
    for (unsigned char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
            c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            // Uppercase hex. "%XX" plus its terminator fills the four chars exactly.
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Stem(const std::string& name)
{
    // Drops the last four characters, as of a ".fnk" extension. Names of four characters or fewer
    // come back unchanged.
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

/// The frame every page shares: head, site header with the edition's
/// navigation, main content and footer.
std::string Frame(const EditionPaths& e, int today, Tab tab, const std::string& title, const std::string& content)
{
    // today is yyyymmdd, so 20020415 gives month 4 for the page accent.
    const int month = today / 100 % 100;
    // Builds one nav item and adds aria-current only when it matches the page's own tab.
    auto link = [&](Tab which, const char* href, const char* label) {
        return std::string("<li><a href=\"") + href + "\"" + (which == tab ? " aria-current=\"page\"" : "") + ">" +
               label + "</a></li>";
    };
    std::string html;
    // The frame adds roughly 2 KB around the content, so one reservation covers most pages.
    html.reserve(content.size() + 2048);
    html += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    // Only the title is escaped here. content is inserted as it is, so callers must escape any
    // text they put in it.
    html += SitePages::Escape(title) + " | Vantrelle 2002</title>\n";
    html += std::string("<link rel=\"stylesheet\" href=\"") + site::kStyleSheet + "\">\n";
    html += std::string("<link rel=\"icon\" type=\"image/png\" href=\"") + site::kFavicon + "\">\n";
    // --accent is read by the header, the .note border, and as the fallback wherever --c is unset.
    html += "</head>\n<body style=\"--accent: " + SitePages::MonthColour(month) + "\">\n";
    // The skip link jumps to main's id "main".
    html += "<a class=\"skip\" href=\"#main\">本文へすすむ</a>\n";
    html += "<header class=\"site\">\n<p class=\"brand\"><a href=\"" + std::string(e.press) + "\">" +
            SitePages::Escape(EditionName(e)) + "</a></p>\n";
    html += "<nav class=\"site\" aria-label=\"サイトのメニュー\"><ul>";
    html += link(Tab::Home, e.press, "ホーム");
    html += link(Tab::Information, e.info, "INFORMATION");
    html += link(Tab::Help, e.use, "ヘルプ");
    html += "</ul></nav>\n</header>\n<main id=\"main\">\n";
    html += content;
    html += "</main>\n<footer><p>Vantrelle 2002 for Linux ・ ";
    html += SitePages::Escape(EditionName(e)) + " ・ カレンダーの期間: " + Period(e) + "</p></footer>\n</body>\n</html>\n";
    return html;
}

// alt is escaped, while src and caption go in raw, so the caption may carry markup and src must
// already be a valid address.
std::string Figure(const std::string& src, int width, int height, const std::string& alt, const std::string& caption)
{
    return "<figure><img src=\"" + src + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" alt=\"" + SitePages::Escape(alt) + "\"><figcaption>" + caption +
           "</figcaption></figure>\n";
}

std::string PictureAddress(const EditionPaths& e, const char* what)
{
    // For example, "calendar" on the primary edition gives "/fennock/site/calendar-primary.png".
    return std::string(site::kSitePictures) + what + (e.primary ? "-primary.png" : "-partner.png");
}

std::string CalendarFigure(const EditionPaths& e)
{
    return Figure(PictureAddress(e, "calendar"), 240, 476,
                  "カレンダーの絵。月の色のわくの中に、その日の Fennock が立っていて、下に MESSAGE、DIARY、SAVE のボタンがあります。",
                  "カレンダー: その日の Fennock がうごきます。");
}

std::string DiaryFigure(const EditionPaths& e)
{
    return Figure(PictureAddress(e, "diary"), 360, 300,
                  "ダイアリーの絵。ひと月のカレンダーのマスに、残した日の Fennock の小さな絵がならんでいます。",
                  "ダイアリー: 残した Fennock がひと月ずつならびます。");
}

} // namespace

// Works byte by byte. UTF-8 lead and continuation bytes are all 0x80 or above, so Japanese text
// passes unchanged while the five markup characters are replaced, e.g. "a<b" becomes "a&lt;b".
// Empty input gives an empty string.
std::string SitePages::Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string SitePages::MonthColour(int month)
{
    // Months outside 1 to 12 fall back to January, matching SiteArt's rule.
    const auto& c = kMonthColours[static_cast<size_t>((month >= 1 && month <= 12 ? month : 1) - 1)];
    char text[8];
    // Channels are 0 to 255, so each needs two digits and the buffer holds "#rrggbb" and its
    // terminator exactly. {58,60,147} gives "#3a3c93".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    return text;
}

std::string SitePages::Home(const EditionPaths& e, int today)
{
    // Content only. Frame supplies the head, navigation and footer.
    std::string c;
    c += "<h1>Vantrelle 2002 へようこそ</h1>\n";
    c += "<p class=\"lead\">Vantrelle（ヴァントレル）は、毎日ひとりずつ Fennock（フェノック）がやってくる、"
         "デスクトップの日めくりカレンダーです。やってきた Fennock はダイアリーに残して、クローゼットの服で"
         "着せ替えて、メールで友だちに送ることもできます。</p>\n";
    c += "<h2>カレンダーとダイアリー</h2>\n<div class=\"pictures\">\n" + CalendarFigure(e) + DiaryFigure(e) + "</div>\n";
    c += "<h2>できること</h2>\n<ul class=\"points\">\n"
         "<li><strong>毎日の Fennock</strong>: デスクトップのアイコンをダブルクリックすると、その日の Fennock が"
         "カレンダーにやってきます。</li>\n"
         "<li><strong>ダイアリー</strong>: SAVE で残した Fennock が、ひと月ごとのページにならびます。"
         "ひと月ぜんぶそろうと、おいわいがあります。</li>\n"
         "<li><strong>クローゼット</strong>: Fennock が持ってきた服がたまっていきます。ダブルクリックで着せ替えできます。</li>\n"
         "<li><strong>メールでトレード</strong>: 残した Fennock をトレードファイルにして、友だちに送れます。</li>\n"
         "<li><strong>DIVOROVARU ZAR</strong>: Free Fennock やアイテムセットをダウンロードできます。</li>\n"
         "</ul>\n";
    c += "<h2>はじめかた</h2>\n<ol class=\"steps\">\n"
         "<li>Vantrelle をはじめて起動すると、アンケートがひらきます。こたえて送ると登録がおわります。</li>\n"
         "<li>デスクトップにあらわれたアイコンをダブルクリックして、その日の Fennock をむかえます。</li>\n"
         "<li>気に入ったら SAVE。ダイアリーに残ります。</li>\n</ol>\n";
    c += "<p>くわしいつかいかたは <a href=\"" + std::string(e.use) + "\">ヘルプ</a>、あたらしいおしらせは <a href=\"" +
         e.info + "\">INFORMATION</a> をごらんください。カレンダーの期間は" + Period(e) + "です。</p>\n";
    return Frame(e, today, Tab::Home, "ホーム", c);
}

std::string SitePages::Information(const EditionPaths& e, int today)
{
    // date feeds the machine-readable datetime attribute, and shown is the text readers see.
    struct News {
        const char* date;   ///< yyyy-mm-dd
        const char* shown;
        const char* text;
    };
    // Newest first, and output keeps this order.
    static const std::array<News, 4> kPrimary{{
        {"2002-03-20", "2002年3月20日", "3月の Fennock が、ぜんぶでそろいました。ダイアリーのひと月をうめてみてください。"},
        {"2002-03-01", "2002年3月1日", "DIVOROVARU ZAR に「はるのアイテム」と「がっこうのアイテム」がとどきました。"},
        {"2002-02-14", "2002年2月14日", "バレンタインの Fennock がやってきます。メッセージもおたのしみに。"},
        {"2002-02-01", "2002年2月1日", "Vantrelle 2002（2月・3月版）がはじまりました。"},
    }};
    static const std::array<News, 5> kPartner{{
        {"2002-12-01", "2002年12月1日", "DIVOROVARU ZAR に「ふゆのアイテム」がとどきました。マフラーや手ぶくろもあります。"},
        {"2002-10-31", "2002年10月31日", "ハロウィンの Fennock がやってきます。"},
        {"2002-07-01", "2002年7月1日", "Free Fennock がふえました。なつやすみの Fennock もいます。"},
        {"2002-05-01", "2002年5月1日", "メールでトレードできるようになりました。ヘルプの「メールでトレード」をごらんください。"},
        {"2002-04-01", "2002年4月1日", "Vantrelle 2002（年間版）がはじまりました。"},
    }};
    std::string c = "<h1>INFORMATION</h1>\n<p>Vantrelle からのおしらせです。</p>\n<h2>おしらせ</h2>\n<ol class=\"news\">\n";
    // News fields are inserted without escaping.
    auto add = [&](const News& n) {
        c += std::string("<li><time datetime=\"") + n.date + "\">" + n.shown + "</time><p>" + n.text + "</p></li>\n";
    };
    if (e.primary)
        for (const auto& n : kPrimary)
            add(n);
    else
        for (const auto& n : kPartner)
            add(n);
    c += "</ol>\n<p><a href=\"" + std::string(e.use) + "\">つかいかたはヘルプへ</a></p>\n";
    return Frame(e, today, Tab::Information, "INFORMATION", c);
}

std::string SitePages::Help(const EditionPaths& e, int today)
{
    struct Section {
        const char* id;
        const char* title;
        std::string text;
    };
    // Built on each call because several texts embed edition-dependent parts: CalendarFigure,
    // DiaryFigure and Period. Each id serves both as the contents anchor and as the section id,
    // and Stale links to "zar".
    const std::vector<Section> sections = {
        {"icon", "デスクトップのアイコン",
         "<p>Vantrelle が起動しているあいだ、デスクトップに小さな Fennock のアイコンがいます。ドラッグすると"
         "すきな場所にうごかせます。下には今日の日付が出ています。</p>\n"
         "<p>アイコンを<strong>右クリック</strong>するとメニューがひらきます。アイコンのえらびなおし、いつも手前に"
         "表示、アンケート、サウンドのオン・オフ、Free Fennock の表示、メールで受け取った Fennock の表示、"
         "DIVOROVARU ZAR、INFORMATION、ホームページ、ヘルプ、終了がえらべます。</p>\n"},
        {"today", "その日の Fennock",
         "<p>アイコンを<strong>ダブルクリック</strong>すると、その日の Fennock がカレンダーにやってきます。"
         "はじめての日はインターネットからダウンロードするので、すこしまってください。</p>\n" +
             CalendarFigure(e) +
             "<p>カレンダーの <strong>MESSAGE</strong> で Fennock のメッセージが読めます。上の帯をドラッグすると"
             "カレンダーをうごかせます。右上のボタンでメニューがひらきます。</p>\n"},
        {"save", "SAVE（ダイアリーに残す）",
         "<p>カレンダーの <strong>SAVE</strong> をおすと、いま表示している Fennock がダイアリーに残ります。"
         "Free Fennock のときは、残す日をえらびます（" + Period(e) + "のあいだ）。"
         "もう Fennock がいる日をえらぶと、入れかえてよいか聞かれます。</p>\n"},
        {"diary", "ダイアリー",
         "<p>カレンダーの <strong>DIARY</strong> でダイアリーがひらきます。上のタブで月をえらびます。"
         "残した日の Fennock をクリックするとカレンダーに表示され、すみの小さなボタンでメッセージの"
         "アニメーションが見られます。</p>\n" +
             DiaryFigure(e) +
             "<p>まだ Fennock のいない、すぎた日をクリックすると DIVOROVARU ZAR に案内されます。"
             "そこで Free Fennock をダウンロードして、その日に残せます。</p>\n"},
        {"closet", "クローゼット",
         "<p>Fennock が持ってきた服は、クローゼットにたまっていきます。タブでカテゴリーをえらび、服を"
         "<strong>ダブルクリック</strong>するとカレンダーの Fennock が着替えます。いらない服はゴミばこへ。"
         "ゴミばこの服はダブルクリックでもどせます。着せ替えはカレンダーのメニューで取り消せます。</p>\n"},
        {"trade", "メールでトレード",
         "<p>カレンダーのメニューの「メールで送る」で、表示している Fennock がデスクトップの"
         "「Fennock Trade」フォルダーにトレードファイル（Fennock.trd）として書き出されます。"
         "そのファイルをメールにそえて友だちに送ってください。</p>\n"
         "<p>受け取ったトレードファイルはダブルクリックするか、アイコンのメニューの"
         "「メールで受け取った Fennock を表示」からひらけます。</p>\n"},
        {"questionnaire", "アンケート",
         "<p>はじめて起動したときのアンケートにこたえると登録がおわり、毎日の Fennock が受け取れます。"
         "こたえはアイコンのメニューの「アンケート」からいつでも変えられます。</p>\n"},
        {"sound", "サウンド",
         "<p>ボタンをおしたときなどに小さな音が鳴ります。アイコンのメニューの「サウンドをOFFにする」で"
         "消せます。もう一度えらぶとまた鳴ります。</p>\n"},
        {"zar", "DIVOROVARU ZAR と Free Fennock",
         "<p>アイコン、カレンダー、ダイアリーのメニューの「DIVOROVARU ZAR」でブラウザーにページがひらきます。"
         "Free Fennock とアイテムセットがダウンロードできます。ダウンロードしたファイル（.fnk）を"
         "ダブルクリックすると Vantrelle がひらきます。</p>\n"
         "<p>ページのアドレスはひらくたびに変わります。古いアドレスはつかえないので、そのときはメニューから"
         "もう一度ひらいてください。</p>\n"},
    };
    std::string c = "<h1>ヘルプ: Vantrelle のつかいかた</h1>\n<nav class=\"toc\" aria-label=\"ヘルプの目次\"><ol>\n";
    for (const auto& s : sections)
        c += std::string("<li><a href=\"#") + s.id + "\">" + s.title + "</a></li>\n";
    c += "</ol></nav>\n";
    // Section colours start at April and step one month per section. The nine sections run April
    // to December, and month % 12 + 1 wraps 12 back to 1.
    int month = 4;
    for (const auto& s : sections) {
        c += std::string("<section id=\"") + s.id + "\" class=\"help\" style=\"--c: " + MonthColour(month) + "\">\n<h2>" +
             s.title + "</h2>\n" + s.text + "</section>\n";
        month = month % 12 + 1;
    }
    c += "<p>おしらせは <a href=\"" + std::string(e.info) + "\">INFORMATION</a> へ。</p>\n";
    return Frame(e, today, Tab::Help, "ヘルプ", c);
}

std::string SitePages::Cbox(const EditionPaths& e, int today, const std::string& query,
                            const std::vector<std::shared_ptr<const CatalogEntry>>& free,
                            const std::vector<std::shared_ptr<const CatalogEntry>>& items)
{
    // Escaping turns '&' into "&amp;", which the browser reads back as '&' inside href.
    // "client_id=1&otc=ab" becomes "?client_id=1&amp;otc=ab". An empty query still gives "?".
    const std::string q = "?" + Escape(query);
    std::string c;
    // Reserves a fixed 8 KB plus about 1 KB per card.
    c.reserve(8192 + 1024 * (free.size() + items.size()));
    c += "<h1>DIVOROVARU ZAR</h1>\n";
    c += "<p class=\"lead\">Free Fennock とアイテムセットをえらんでダウンロードしてください。"
         "Free Fennock は、カレンダーの SAVE で" + Period(e) + "のすきな日に残せます。</p>\n";
    c += "<p class=\"note\">ダウンロードしたファイル（.fnk）をダブルクリックすると、Vantrelle がひらいて"
         "カレンダーに表示します。</p>\n";

    // The file name is percent-encoded in the address but HTML-escaped in the download attribute
    // and label. The query is appended to every link.
    auto download = [&](const CatalogEntry& entry) {
        const std::string shelf = entry.shelf == Shelf::Free ? "free/" : "items/";
        return "<a class=\"download\" href=\"" + std::string(site::kFilesPrefix) + shelf + UrlPart(entry.name) + q +
               "\" download=\"" + Escape(entry.name) + "\" type=\"" + site::kPackageType + "\" aria-label=\"" +
               Escape(entry.title + " をダウンロード（" + entry.name + "、" + SizeText(entry.bytes) + "）") +
               "\">ダウンロード<small>" + Escape(entry.name) + "・" + SizeText(entry.bytes) + "</small></a>\n";
    };

    c += "<h2>Free Fennock</h2>\n<ul class=\"cards\">\n";
    // The colour counter is not reset before the item cards, so with three Free cards the first
    // item set takes April's colour.
    int month = 1;
    for (const auto& entry : free) {
        c += "<li class=\"card\" style=\"--c: " + MonthColour(month) + "\">\n";
        // A picture appears only for readable entries, at the pictures prefix + "free/" + the
        // encoded stem + ".png".
        if (entry->readable)
            c += "<img class=\"figure\" src=\"" + std::string(site::kPicturesPrefix) + "free/" +
                 UrlPart(Stem(entry->name)) + ".png\" width=\"186\" height=\"330\" alt=\"" +
                 Escape(entry->title + " のすがた") + "\">\n";
        c += "<h3>" + Escape(entry->title) + "</h3>\n";
        if (!entry->greeting.empty())
            c += "<p class=\"balloon\">" + Escape(entry->greeting) + "</p>\n";
        c += download(*entry) + "</li>\n";
        month = month % 12 + 1;
    }
    c += "</ul>\n";
    // An empty list still emits its empty ul, followed by the notice.
    if (free.empty())
        c += "<p>いまは Free Fennock がいません。</p>\n";

    c += "<h2>アイテムセット</h2>\n<ul class=\"cards\">\n";
    for (const auto& entry : items) {
        c += "<li class=\"card\" style=\"--c: " + MonthColour(month) + "\">\n<h3>" + Escape(entry->title) + "</h3>\n";
        if (!entry->greeting.empty())
            c += "<p class=\"balloon\">" + Escape(entry->greeting) + "</p>\n";
        if (!entry->clothes.empty()) {
            c += "<ul class=\"clothes\" aria-label=\"" + Escape(entry->title + " の服") + "\">\n";
            for (const auto& item : entry->clothes) {
                const std::string category = PackageCatalog::CategoryName(item.category);
                // Each garment's picture lives under items/<encoded stem>/<item id>.png.
                c += "<li><figure><img src=\"" + std::string(site::kPicturesPrefix) + "items/" +
                     UrlPart(Stem(entry->name)) + "/" + std::to_string(item.id) +
                     ".png\" width=\"96\" height=\"122\" alt=\"" + Escape(category + "のアイテム " + std::to_string(item.id)) +
                     "\"><figcaption>" + Escape(category) + "</figcaption></figure></li>\n";
            }
            c += "</ul>\n";
        }
        c += download(*entry) + "</li>\n";
        month = month % 12 + 1;
    }
    c += "</ul>\n";
    if (items.empty())
        c += "<p>いまはアイテムセットがありません。</p>\n";
    return Frame(e, today, Tab::Cbox, "DIVOROVARU ZAR", c);
}

std::string SitePages::Stale(const EditionPaths& e, int today)
{
    // Serves a missing or stale code with the same frame. Tab::None leaves no nav link marked.
    std::string c = "<h1>このページの有効期限がきれています</h1>\n";
    c += "<p class=\"lead\">DIVOROVARU ZAR のページは、ひらくたびにあたらしい合言葉（ワンタイムコード）をつかいます。"
         "このアドレスの合言葉は、もうつかえないか、まちがっています。</p>\n";
    c += "<p class=\"note\">デスクトップの Vantrelle のアイコンを右クリックして、メニューの"
         "「<strong>DIVOROVARU ZAR</strong>」から、もう一度ひらいてください。</p>\n";
    // "#zar" must match the id of Help's DIVOROVARU ZAR section.
    c += "<p>こまったときは <a href=\"" + std::string(e.use) + "#zar\">ヘルプ</a> をごらんください。</p>\n";
    return Frame(e, today, Tab::None, "ページの有効期限", c);
}

// The rules read --accent (set by Frame on body) and --c (set by help sections and cards), falling
// back to --accent where --c is unset. The .skip link stays off-screen until it takes focus, and
// nav links with aria-current="page" are drawn inverted.
std::string SitePages::StyleSheet()
{
    return R"CSS(/* Vantrelle 2002: flat, rounded, in the month colours. */
:root { --ink: #3b2f2a; --paper: #f7f1e6; --card: #ffffff; --accent: #ffcc00; }
* { box-sizing: border-box; }
html {
  font-family: "IPAPGothic", "IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "Hiragino Kaku Gothic ProN", "Meiryo", sans-serif;
  color: var(--ink); background: var(--paper); line-height: 1.7; -webkit-text-size-adjust: 100%;
}
body { margin: 0; }
a { color: #1d4f91; }
a:focus-visible { outline: 3px solid var(--ink); outline-offset: 2px; }
.skip { position: absolute; left: -9999px; top: 8px; background: var(--card); padding: 4px 10px; border-radius: 8px; }
.skip:focus { left: 8px; }
header.site { background: var(--accent); padding: 12px 16px 14px; border-bottom: 4px solid var(--ink); }
header.site .brand { margin: 0; }
header.site .brand a {
  display: inline-block; background: var(--card); color: var(--ink); text-decoration: none; font-weight: bold;
  font-size: 1.15rem; padding: 4px 16px; border-radius: 999px;
}
nav.site ul { list-style: none; margin: 10px 0 0; padding: 0; display: flex; flex-wrap: wrap; gap: 8px; }
nav.site a {
  display: inline-block; padding: 4px 14px; border-radius: 999px; background: rgba(255, 255, 255, 0.92);
  color: var(--ink); text-decoration: none; font-size: 0.95rem;
}
nav.site a[aria-current="page"] { background: var(--ink); color: #fff; }
main { max-width: 1080px; margin: 0 auto; padding: 16px; }
h1 { font-size: 1.6rem; line-height: 1.35; margin: 0.5rem 0 0.75rem; }
h2 { font-size: 1.25rem; margin: 1.75rem 0 0.75rem; padding: 2px 0 2px 12px; border-left: 8px solid var(--c, var(--accent)); }
h3 { font-size: 1.05rem; margin: 0.5rem 0 0.25rem; }
.lead { font-size: 1.05rem; }
.note { background: var(--card); border-radius: 14px; padding: 10px 16px; border-left: 8px solid var(--accent); }
.cards { list-style: none; margin: 0; padding: 0; display: grid; gap: 16px;
         grid-template-columns: repeat(auto-fill, minmax(min(100%, 230px), 1fr)); }
.card { background: var(--card); border-radius: 18px; padding: 14px; border-top: 10px solid var(--c, var(--accent));
        display: flex; flex-direction: column; }
.card .figure { display: block; width: 100%; max-width: 186px; height: auto; margin: 0 auto;
                background: #fffdf8; border-radius: 14px; }
.balloon { background: #fff4d6; border-radius: 14px; padding: 8px 12px; margin: 0.25rem 0 0.75rem; font-size: 0.95rem; }
.clothes { list-style: none; margin: 0 0 0.75rem; padding: 0; display: grid; gap: 8px;
           grid-template-columns: repeat(auto-fill, minmax(72px, 1fr)); }
.clothes figure { margin: 0; text-align: center; font-size: 0.75rem; line-height: 1.3; }
.clothes img { display: block; width: 100%; max-width: 96px; height: auto; margin: 0 auto 2px; background: #fbf6ec; border-radius: 12px; }
.download {
  margin-top: auto; display: block; text-align: center; background: var(--ink); color: #fff; font-weight: bold;
  padding: 10px 14px; border-radius: 999px; text-decoration: none; border: 3px solid var(--c, var(--accent));
}
.download:hover { background: #5a4840; }
.download small { display: block; font-weight: normal; font-size: 0.8rem; overflow-wrap: anywhere; }
.pictures { display: grid; gap: 16px; grid-template-columns: repeat(auto-fit, minmax(min(100%, 260px), 1fr)); }
figure { margin: 1rem 0; background: var(--card); border-radius: 18px; padding: 12px; text-align: center; }
.pictures figure { margin: 0; }
figure img { max-width: 100%; height: auto; }
figcaption { font-size: 0.9rem; }
.news { list-style: none; padding: 0; }
.news li { background: var(--card); border-radius: 14px; padding: 10px 16px; margin-bottom: 10px; }
.news time { font-weight: bold; }
.news p { margin: 0.25rem 0 0; }
.toc { background: var(--card); border-radius: 14px; padding: 6px 16px; }
.help { background: var(--card); border-radius: 18px; padding: 4px 16px 8px; margin: 16px 0; }
.help figure { background: var(--paper); }
footer { text-align: center; font-size: 0.8rem; padding: 24px 16px; color: #5d4d45; }
footer p { margin: 0; }
)CSS";
}

} // namespace service
