// CFNKMessageDlg: the five kinds (buttons shown, their places and order,
// the picture painted), answers by button and key, the beep decided by the
// sound setting, the outline from the library, and the message table.
#include "CFNKMessageDlg.h"
#include "CImageButton.h"
#include "PictureIds.h"
#include "UserMessages.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

namespace pic = fnk::pictures;

TEST(MessageDlgTest, KindsPlaceAndShowTheirButtons)
{
    struct Row {
        int kind;
        bool cancelShown;
        QPoint ok;
        QPoint cancel;
        int background;
    };
    // Kinds 2 and 4 hide Cancel, and only kind 1 moves OK, to the left at x 225. Each row also
    // names the background picture expected for its kind.
    const Row rows[] = {
        {0, true, {310, 112}, {228, 115}, pic::kMessageBack},
        {1, true, {225, 112}, {313, 115}, pic::kMessageQuestionBack},
        {2, false, {310, 112}, {}, pic::kMessageBack},
        {3, true, {310, 112}, {228, 115}, pic::kMessageQuestionBack},
        {4, false, {310, 112}, {}, pic::kMessageNotice},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        CFNKMessageDlg dlg;
        // The sound source reports off, so Present does not beep during the layout checks.
        dlg.SetSoundSource([] { return false; });
        dlg.SetMessage(QStringLiteral("テスト"));
        dlg.Present(row.kind);
        EXPECT_EQ(dlg.Kind(), row.kind);
        EXPECT_EQ(dlg.OkButton()->pos(), row.ok);
        EXPECT_TRUE(dlg.OkButton()->isVisible());
        EXPECT_EQ(dlg.CancelButton()->isVisible(), row.cancelShown);
        if (row.cancelShown) {
            EXPECT_EQ(dlg.CancelButton()->pos(), row.cancel);
            // Kind 1 puts OK left of Cancel; the other questions right of it.
            EXPECT_EQ(dlg.OkButton()->x() < dlg.CancelButton()->x(), row.kind == 1);
        }
        // The painted picture is the kind's background.
        CImageBitmap expected;
        expected.LoadFromResource(row.background);
        // The grab is converted so that its pixels compare in the same format as the loaded
        // picture.
        const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shot.pixel(20, 60), expected.Image().pixel(20, 60));
        EXPECT_EQ(dlg.TextLabel()->text(), QStringLiteral("テスト"));
        dlg.hide();
    }
}

TEST(MessageDlgTest, HoverAndPressedLooksFollowTheKind)
{
    CFNKMessageDlg dlg;
    dlg.SetSoundSource([] { return false; });
    dlg.Present(3);
    dlg.OkButton()->SetState(CImageButton::Hover);
    CImageBitmap hover;
    hover.LoadFromResource(pic::kOkHoverKind3);
    const QImage shot = dlg.OkButton()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Kind 3 gives the OK button a hover picture of its own, sampled at (40, 13).
    EXPECT_EQ(shot.pixel(40, 13), hover.Image().pixel(40, 13));
    dlg.hide();
}

TEST(MessageDlgTest, ShapeAndFontAndWindowKind)
{
    CFNKMessageDlg dlg;
    CImageBitmap outline;
    outline.LoadFromResource(pic::kMessageOutline);
    // The dialog's mask is the outline picture with white as the transparent colour.
    EXPECT_EQ(dlg.mask(), *outline.MakeRegion(0xFFFFFF));
    EXPECT_EQ(dlg.size(), QSize(pic::kMessageWidth, pic::kMessageHeight));
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dlg.windowTitle().isEmpty());
    EXPECT_EQ(dlg.TextLabel()->geometry(), QRect(53, 16, 341, 94));
    // The text label uses a 12-pixel font and names one family first.
    EXPECT_EQ(dlg.TextLabel()->font().pixelSize(), 12);
    EXPECT_EQ(dlg.TextLabel()->font().families().value(0), QStringLiteral("IPAPGothic"));
    EXPECT_FALSE(dlg.OkButton()->accessibleName().isEmpty());
    EXPECT_FALSE(dlg.CancelButton()->accessibleName().isEmpty());
}

TEST(MessageDlgTest, RunAnswersByButtonAndKey)
{
    struct Row {
        const char* name;
        int kind;
        std::function<void(CFNKMessageDlg&)> act;
        int answer;
    };
    const Row rows[] = {
        {"OK button", 0, [](CFNKMessageDlg& d) { QTest::mouseClick(d.OkButton(), Qt::LeftButton, {}, QPoint(40, 13)); }, 1},
        {"Cancel button", 0,
         [](CFNKMessageDlg& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton, {}, QPoint(38, 13)); }, 2},
        {"Cancel button in kind 1", 1,
         [](CFNKMessageDlg& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton, {}, QPoint(38, 13)); }, 2},
        {"Enter", 4, [](CFNKMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, 1},
        {"Escape", 3, [](CFNKMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CFNKMessageDlg dlg;
        dlg.SetSoundSource([] { return false; });
        // Run is modal, so the action is queued with a zero timer. It then runs inside Run's event
        // loop once the dialog is up.
        QTimer::singleShot(0, &dlg, [&] { row.act(dlg); });
        // OK and Enter answer 1, Cancel and Escape answer 2, and the dialog is hidden when Run
        // returns.
        EXPECT_EQ(dlg.Run(row.kind), row.answer);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST(MessageDlgTest, BeepsOnlyWhenSoundsAreOn)
{
    for (bool on : {true, false}) {
        CFNKMessageDlg dlg;
        int beeps = 0;
        dlg.SetSoundSource([on] { return on; });
        dlg.SetBeeper([&beeps] { ++beeps; });
        dlg.Present(4);
        // Present beeps once when the sound source reports on, and never when it reports off.
        EXPECT_EQ(beeps, on ? 1 : 0);
        dlg.hide();
    }
}

TEST(MessageDlgTest, CentredOnTheWorkArea)
{
    CFNKMessageDlg dlg;
    dlg.SetSoundSource([] { return false; });
    dlg.Present(2);
    const QRect area = dlg.screen()->availableGeometry();
    // Both offsets use integer division, so an odd remainder rounds toward the top-left.
    EXPECT_EQ(dlg.pos(), QPoint(area.x() + (area.width() - dlg.width()) / 2, area.y() + (area.height() - dlg.height()) / 2));
    dlg.hide();
}

TEST(MessageDlgTest, InterceptorSeesIdTextAndKind)
{
    int seenId = 0, seenKind = -1;
    QString seenText;
    // The interceptor is static. It receives the id, the text and the kind in place of a shown
    // dialog, and its return value becomes the answer.
    CFNKMessageDlg::SetInterceptor([&](int id, const QString& text, int kind) {
        seenId = id;
        seenText = text;
        seenKind = kind;
        return 2;
    });
    EXPECT_EQ(CFNKMessageDlg::ShowMessage(61212), 2);
    // It is removed right after use so that later tests show real dialogs.
    CFNKMessageDlg::SetInterceptor(nullptr);
    EXPECT_EQ(seenId, 61212);
    // Message 61212 is shown as kind 4.
    EXPECT_EQ(seenKind, 4);
    EXPECT_EQ(seenText, QString::fromUtf8("ファイルの読み込みに失敗しました。\n\nアプリケーションを終了します。"));
}

TEST(MessageTableTest, TextsAreTheProgramsOwn)
{
    // Every text the windows and the start-up show, exactly.
    const std::pair<int, const char*> texts[] = {
        {61205, "アプリケーションの初期化に失敗しました。\n正常にインストールされていない可能性があります。\n\n"
                "アプリケーションを一度アンインストールし、その後、\n再インストールしてください。\n"
                "手順は ReadMe またはホームページをご覧ください。\n"},
        {61206, "Vantrelle 2002 をお楽しみいただくためには、\nマクロメディア社\nの Flash Player 4.0 "
                "以上のインストールが必要です。\nご確認ください。\n"},
        {61209, "ファイル保存に失敗しました。\n\n初期設定情報を保存できませんでした。\n"},
        {61211, "ファイル保存に失敗しました。\n\nFennock のデータを保存できませんでした。\n"},
        {61212, "ファイルの読み込みに失敗しました。\n\nアプリケーションを終了します。"},
        {61215, "メールで受け取った Fennock データの読み込みに失敗しました。\n\n"
                "ファイルが破損しているか、正しいデータ形式でないなどの原因が\n考えられます。\n"},
        {61216, "サーバーへの接続に失敗しました。"},
        {61217, "サーバーへの接続はキャンセルされました。"},
        {61229, "ダウンロード中..."},
        {61231, "Vantrelle 2002 をご利用の前には、お手数ですが\nアンケートにご回答ください。"},
        {61232, "Vantrelle 2002 は、インストールしたアカウントでのみ\n使用することができます。"},
        {61233, "現在表示中の Fennock のウィンドウ（日めくりカレンダー）を\n閉じてから、新しい Fennock を表示してください。\n"},
        {61235, "Free Fennock のデータの読み込みに失敗しました。\n\nもう一度データをダウンロードしてください。"},
        {61240, "ダウンロードのキャンセル中..."},
        {61241, "Free Fennock または DIVOROVARU ZAR データの\n読み込みに失敗しました。\nもう一度データをダウンロードしてください。"},
    };
    for (const auto& [id, text] : texts) {
        // Each id is checked twice: once against the plain text table and once against the
        // dialog's text converted from UTF-8.
        EXPECT_EQ(fnk::UserMessageText(id), text) << id;
        EXPECT_EQ(CFNKMessageDlg::MessageText(id), QString::fromUtf8(text)) << id;
    }
    // Every question and notice the windows ask has a text.
    for (int id : {61218, 61219, 61220, 61221, 61222, 61223, 61224, 61227, 61228, 61230})
        EXPECT_TRUE(fnk::HasUserMessage(id)) << id;
    // Ids just outside the table must report no message.
    EXPECT_FALSE(fnk::HasUserMessage(61203));
    EXPECT_FALSE(fnk::HasUserMessage(61242));
}

} // namespace
