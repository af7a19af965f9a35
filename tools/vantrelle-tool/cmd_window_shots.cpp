// vantrelle-tool window-shots: the window gallery. Writes PNGs of the
// program's windows as they draw, transparent outside their shapes, so a
// person can review the look: the message dialog in each kind (with the
// OK button hovered in a second picture) and the picture library's
// contact sheet.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "CFNKMessageDlg.h"
#include "CFNKClosetTable.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CImageToggleButton.h"
#include "MonthColours.h"
#include "PictureIds.h"
#include "CResourceLibrary.h"
#include "PictureContactSheet.h"
#include "WindowGallery.h"
#include "data/DataPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;

// Renders the program's windows and controls offscreen as PNG files in an output folder, so their
// look can be checked by eye. Run creates the folder, then writes a plain shot and an active shot
// for each message-dialog kind. It follows these with a controls sheet for one month and the
// picture library's contact sheet. With --data it also asks WriteWindowGallery for the windows
// over that data root. Every image passes through Write, which encodes the PNG in memory, writes
// it atomically and prints its path. The first failed write, or a ResourceError from the library,
// ends the command with status 1.
constexpr const char* kUsage =
    "[--library FILE] --out DIR: PNGs of the message dialog in kinds 0 to 4 (transparent outside its shape) and "
    "the picture library's contact sheet, from the library beside the program unless --library names one; "
    "with --data ROOT also the calendar, diary, balloon, closet and save-date windows over that data root "
    "(read only)";

// Two folders above the executable's folder, plus share/vantrelle; empty when /proc/self/exe
// cannot be read.
std::string ShareDirBesideProgram()
{
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (exe.parent_path().parent_path() / "share" / "vantrelle").string();
}

// At most one application is created; it is made on the heap and kept for the rest of the process,
// so it outlives every widget made later. A platform the caller already chose is kept.
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "vantrelle-tool";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Returns false after printing the reason, which is either a failed PNG encoding (error then stays
// empty) or a failed atomic write. On success it prints the path.
bool Write(const QImage& image, const fs::path& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    std::string error;
    if (!image.save(&buffer, "PNG")
        || !fnk::WriteFileAtomically(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()),
                                                                     static_cast<size_t>(png.size())),
                                     &error)) {
        std::cerr << "window-shots: cannot write " << path.string() << " " << error << "\n";
        return false;
    }
    std::cout << path.string() << "\n";
    return true;
}

/// The controls as windows use them, for one month: the closet's and the
/// diary's tab strips, the calendar's buttons in each state (the menu
/// button's pressed look drawn through its mask over the month colour),
/// the closet's buttons and a closet grid page with a selection.
QImage ControlsSheet(int month)
{
    namespace pic = fnk::pictures;
    // The board is never shown on screen; grab() paints it, grey background included, into a
    // 640x470 image.
    QWidget board;
    board.setAttribute(Qt::WA_DontShowOnScreen);
    board.resize(640, 470);
    QPalette palette = board.palette();
    palette.setColor(QPalette::Window, QColor(120, 120, 128));
    board.setPalette(palette);
    board.setAutoFillBackground(true);

    auto* closetTabs = new CImageTab(&board);
    for (int i = 0; i < 9; ++i)
        closetTabs->AddTabIds(pic::ClosetTabWidth(i), pic::kClosetTabHeight, pic::ClosetTabSelected(i, month),
                              pic::ClosetTabNormal(i), pic::ClosetTabHover(i), pic::ClosetTabHover(i),
                              pic::ClosetTabDisabled(i), pic::ClosetTabShape(i));
    closetTabs->move(8, 8);
    // Tab 2 is forced into its hover look so the sheet shows that state.
    closetTabs->TabButton(2)->SetState(CImageButton::Hover);
    auto* diaryTabs = new CImageTab(&board);
    for (int i = 0; i < 12; ++i)
        diaryTabs->AddTabIds(pic::DiaryTabWidth(i), pic::kDiaryTabHeight, pic::DiaryTabSelected(i),
                             pic::DiaryTabNormal(i), pic::DiaryTabHover(i), pic::DiaryTabHover(i),
                             pic::DiaryTabDisabled(i), pic::DiaryTabShape(i));
    diaryTabs->move(8, 34);
    // Selects the diary tab for the month shifted by eight, so month 4 selects tab 0; tabs 9 to 11
    // are then drawn disabled.
    diaryTabs->Select((month + 8) % 12);
    for (int i = 9; i < 12; ++i)
        diaryTabs->SetTabState(i, CImageButton::Disabled);

    using B = pic::CalendarButton;
    using L = pic::ButtonLook;
    const B buttons[] = {B::Message, B::Diary, B::Save, B::Menu};
    // Four rows, one for each calendar button, each holding five copies in states 0 to 4, placed
    // 64 pixels apart. For the menu button, the state 2 picture is replaced by the pressed picture
    // drawn through its mask over the month colour.
    for (int b = 0; b < 4; ++b) {
        for (int state = 0; state <= 4; ++state) {
            auto* button = new CImageButton(&board);
            button->SetPictureIds(pic::CalendarButtonPicture(buttons[b], L::Normal, month),
                                  pic::CalendarButtonPicture(buttons[b], L::Hover, month),
                                  pic::CalendarButtonPicture(buttons[b], L::Pressed, month),
                                  pic::CalendarButtonPicture(buttons[b], L::Disabled, month),
                                  pic::CalendarButtonShape(buttons[b]));
            if (buttons[b] == B::Menu) {
                CImageBitmap image, mask;
                image.LoadFromResource(pic::CalendarButtonPicture(B::Menu, L::Pressed, month));
                mask.LoadFromResource(pic::CalendarButtonPicture(B::Menu, L::Mask, month));
                button->SetPictureWithMask(2, image, mask, fnk::ui::MonthColour(month));
            }
            button->move(8 + state * 64, 64 + b * 22);
            button->SetState(state);
        }
    }
    // One row each for the trash and close buttons: the normal, hover, pressed, disabled and shape
    // ids.
    const int closetButtons[][5] = {
        {pic::TrashButtonNormal(month), pic::kTrashButtonHover, pic::TrashButtonPressed(month),
         pic::kTrashButtonDisabled, pic::kTrashButtonShape},
        {pic::kCloseButtonNormal, pic::kCloseButtonHover, pic::kCloseButtonPressed, pic::kCloseButtonDisabled,
         pic::kCloseButtonShape},
    };
    const int masks[] = {pic::kTrashButtonMask, pic::kCloseButtonMask};
    for (int k = 0; k < 2; ++k)
        for (int state = 0; state <= 2; ++state) {
            auto* button = new CImageButton(&board);
            const int* ids = closetButtons[k];
            // The normal id goes where the calendar buttons pass the pressed one, because
            // SetPictureWithMask(2, ...) below supplies the pressed look from ids[2] and its mask.
            button->SetPictureIds(ids[0], ids[1], ids[0], ids[3], ids[4]);
            CImageBitmap image, mask;
            image.LoadFromResource(ids[2]);
            mask.LoadFromResource(masks[k]);
            button->SetPictureWithMask(2, image, mask, fnk::ui::MonthColour(month));
            button->move(340 + state * 96, 64 + k * 30);
            button->SetState(state);
        }

    auto* grid = new CFNKClosetTable(&board);
    grid->Create(QRect(8, 160, 479, 300), 16);
    grid->SetGrid(5, 1, QSize(96, 122), true);
    // Twelve items, all with id 0, whose thumbnails are icon pictures 0 to 11.
    grid->SetItems(std::vector<int32_t>(12, 0));
    for (int i = 0; i < 12; ++i) {
        CImageBitmap thumbnail;
        thumbnail.LoadFromResource(pic::IconPicture(i));
        grid->SetPicture(i, thumbnail);
    }
    grid->RefreshSelectionColour(month);
    // Two cells are marked, so the month's selection colour appears on the sheet.
    grid->UpdateSelection(CellRef{1, 0, 0, 0}, false, false);
    grid->UpdateSelection(CellRef{3, 1, 0, 0}, false, true);
    return board.grab().toImage();
}

int Run(const tool::Args& args)
{
    const std::string outDir = tool::OptionValue(args, "out");
    if (outDir.empty())
        return (std::cerr << "usage: vantrelle-tool window-shots " << kUsage << "\n", 2);
    const std::string library =
        tool::OptionValue(args, "library", (fs::path(ShareDirBesideProgram()) / fnk::kResourceLibraryName).string());
    EnsureApplication();
    CResourceLibrary::SetPath(QString::fromStdString(library));
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        std::cerr << "window-shots: cannot make " << outDir << ": " << ec.message() << "\n";
        return 1;
    }

    // A question for the question kinds, a notice for the others.
    struct Shot {
        int kind;
        int message;
    };
    // Each message kind from 0 to 4 is paired with the message id shown in it.
    const Shot shots[] = {{0, 61220}, {1, 61230}, {2, 61215}, {3, 61224}, {4, 61212}};
    try {
        for (const Shot& s : shots) {
            CFNKMessageDlg dlg;
            dlg.SetSoundSource([] { return false; });
            dlg.SetMessage(CFNKMessageDlg::MessageText(s.message));
            dlg.Present(s.kind);
            const fs::path dir(outDir);
            if (!Write(fnk::ui::ShapedShot(dlg), dir / ("message-kind" + std::to_string(s.kind) + ".png")))
                return 1;
            // The second shot shows OK hovered and, for kinds that have a cancel button, cancel
            // pressed.
            dlg.OkButton()->SetState(CImageButton::Hover);
            if (dlg.CancelButton()->isVisible())
                dlg.CancelButton()->SetState(CImageButton::Pressed);
            if (!Write(fnk::ui::ShapedShot(dlg), dir / ("message-kind" + std::to_string(s.kind) + "-active.png")))
                return 1;
            dlg.hide();
        }
        // The controls sheet is drawn in month 4's colours.
        if (!Write(ControlsSheet(4), fs::path(outDir) / "controls.png"))
            return 1;
        if (!Write(PictureContactSheet::Render(), fs::path(outDir) / "pictures.png"))
            return 1;
        if (tool::HasFlag(args, "data")) {
            QString why;
            const QStringList shots = fnk::ui::WriteWindowGallery(QString::fromStdString(tool::OptionValue(args, "data")),
                                                                  QString::fromStdString(outDir), &why);
            // The names of the files already written are printed even when why then reports a
            // failure.
            for (const QString& name : shots)
                std::cout << (fs::path(outDir) / name.toStdString()).string() << "\n";
            if (!why.isEmpty()) {
                std::cerr << "window-shots: " << why.toStdString() << "\n";
                return 1;
            }
        }
    } catch (const ResourceError& e) {
        std::cerr << "window-shots: " << e.what() << "\n";
        return 1;
    }
    // The library is released only after every image has been written.
    CResourceLibrary::Release();
    return 0;
}

const tool::ToolCommandRegistration kRegistration("window-shots", kUsage, Run);

} // namespace
