#include "UserMessages.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fnk {

namespace {

struct Entry {
    int id;
    const char* text;
};

// Sorted by id. The Japanese texts are the program's own; a few ids have
// no text here because nothing in the program shows them.
constexpr std::array kMessages = {
    Entry{61205, "アプリケーションの初期化に失敗しました。\n正常にインストールされていない可能性があります。\n\n"
                 "アプリケーションを一度アンインストールし、その後、\n再インストールしてください。\n"
                 "手順は ReadMe またはホームページをご覧ください。\n"},
    // The player vendor's address, which the text may carry in full-width
    // parentheses after the vendor, is left out: the movies play in the
    // program's own engine here.
    Entry{61206, "Vantrelle 2002 をお楽しみいただくためには、\nマクロメディア社"
                 "\nの Flash Player 4.0 以上のインストールが必要です。\nご確認ください。\n"},
    Entry{61209, "ファイル保存に失敗しました。\n\n初期設定情報を保存できませんでした。\n"},
    Entry{61211, "ファイル保存に失敗しました。\n\nFennock のデータを保存できませんでした。\n"},
    Entry{61212, "ファイルの読み込みに失敗しました。\n\nアプリケーションを終了します。"},
    Entry{61215, "メールで受け取った Fennock データの読み込みに失敗しました。\n\n"
                 "ファイルが破損しているか、正しいデータ形式でないなどの原因が\n考えられます。\n"},
    Entry{61216, "サーバーへの接続に失敗しました。"},
    Entry{61217, "サーバーへの接続はキャンセルされました。"},
    Entry{61218, "サーバーへの接続に失敗しました。\nアンケートの送信はできませんでした。\n\n"
                 "サーバーや回線の混雑、ファイア・ウォールの設定、\n"
                 "インターネットへの接続が切断されている、などが\n原因として考えられます。\n"},
    Entry{61219, "サーバーへの接続に失敗しました。\nFennock のデータのダウンロードはできませんでした。\n\n"
                 "インターネットへの接続がされていない、サーバーや回線が\n混雑しているなどの原因が考えられます。\n"},
    Entry{61220, "この日にはすでに Fennock が保存されています。\n上書きしてもよろしいですか？"},
    Entry{61221, "Free Fennock のデータを受け取りました。\n今すぐ表示しますか？"},
    Entry{61222, "Free Fennock のデータを受け取りました。\n"
                 "現在表示中の Fennock のウィンドウを閉じてから表示してください。"},
    Entry{61223, "Fennock を保存する日付を選んでください。"},
    Entry{61224, "Fennock を保存せずにウィンドウを閉じてもよろしいですか？"},
    Entry{61227, "保存できる期間は"},
    Entry{61228, "デスクトップの「Fennock Trade」フォルダに\nFennock のデータを書き出しました。"},
    Entry{61229, "ダウンロード中..."},
    Entry{61230, "この日の Fennock はまだありません。\n"
                 "DIVOROVARU ZAR で Free Fennock を受け取りますか？"},
    Entry{61231, "Vantrelle 2002 をご利用の前には、お手数ですが\nアンケートにご回答ください。"},
    Entry{61232, "Vantrelle 2002 は、インストールしたアカウントでのみ\n使用することができます。"},
    Entry{61233, "現在表示中の Fennock のウィンドウ（日めくりカレンダー）を\n"
                 "閉じてから、新しい Fennock を表示してください。\n"},
    Entry{61235, "Free Fennock のデータの読み込みに失敗しました。\n\nもう一度データをダウンロードしてください。"},
    Entry{61240, "ダウンロードのキャンセル中..."},
    Entry{61241, "Free Fennock または DIVOROVARU ZAR データの\n読み込みに失敗しました。\n"
                 "もう一度データをダウンロードしてください。"},
};

const Entry* Find(int id)
{
    auto it = std::lower_bound(kMessages.begin(), kMessages.end(), id,
                               [](const Entry& e, int v) { return e.id < v; });
    return it != kMessages.end() && it->id == id ? &*it : nullptr;
}

} // namespace

std::string UserMessageText(int id)
{
    const Entry* e = Find(id);
    return e ? e->text : std::string();
}

bool HasUserMessage(int id)
{
    return Find(id) != nullptr;
}

} // namespace fnk
