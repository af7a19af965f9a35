// vantrelle-tool window-layout: where the controls of the program's
// windows sit, measured on the windows themselves (made offscreen from the
// picture library), as shell assignments. Scripts that drive the real
// program under an X server click at these points instead of keeping a
// second copy of the layout.
#include "ToolCommand.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKClosetTable.h"
#include "CFNKDiaryDlg.h"
#include "CFNKDiaryTable.h"
#include "CFNKIconDlg.h"
#include "CFNKMessageDlg.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CImageToggleButton.h"
#include "CFNKMovieControl.h"
#include "CResourceLibrary.h"
#include "IconWindowServices.h"
#include "data/DataPaths.h"
#include "logic/CalendarMath.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Prints, as NAME=VALUE lines for a shell, the sizes of the program's icon, calendar, diary,
// closet and message windows and the centres of their controls. These are measured on real
// instances of the windows built offscreen from the picture library. Run parses --library and
// --date and creates a QApplication, offscreen unless QT_QPA_PLATFORM is already set. It points
// CResourceLibrary at the library and builds each window in turn, printing through the small Print
// helpers. Points are in top-level window coordinates, except menu entries, which are relative to
// the menu. An exception raised while building the windows ends the command with status 1.
constexpr const char* kUsage =
    "[--library FILE] [--date YYYYMMDD]: the sizes of the icon, calendar, diary, closet and message windows and the "
    "points of their controls (window coordinates; menu entries relative to the menu's top-left) as NAME=VALUE "
    "lines for a shell; with --date also the diary cell of that day";

// Resolves the running executable through /proc/self/exe and goes two folders up, so
// /opt/x/bin/vantrelle-tool gives /opt/x/share/vantrelle. On failure it returns empty, which
// leaves the library name relative to the working directory.
std::string ShareDirBesideProgram()
{
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (exe.parent_path().parent_path() / "share" / "vantrelle").string();
}

void Print(const std::string& name, int value) { std::cout << name << "=" << value << "\n"; }

// For example, a window named "CALENDAR" produces the lines CALENDAR_W and CALENDAR_H.
void PrintSize(const std::string& name, const QWidget& window)
{
    Print(name + "_W", window.width());
    Print(name + "_H", window.height());
}

void PrintPoint(const std::string& name, QPoint p)
{
    Print(name + "_X", p.x());
    Print(name + "_Y", p.y());
}

// A rectangle gives four lines: NAME_X and NAME_Y for its top-left, then NAME_W and NAME_H.
void PrintRect(const std::string& name, const QRect& r)
{
    PrintPoint(name, r.topLeft());
    Print(name + "_W", r.width());
    Print(name + "_H", r.height());
}

/// The centre of a child control in its top-level window's coordinates.
QPoint CentreInWindow(const QWidget& control)
{
    // mapTo walks up from the control to its window, so the offsets of nested parents are added
    // in.
    return control.mapTo(control.window(), control.rect().center());
}

/// Every entry of a menu by the id it carries: its centre relative to the
/// menu's top-left.
void PrintMenu(const std::string& name, QMenu& menu)
{
    // Polishing the menu and adjusting its size lays out a menu that is never shown, so
    // actionGeometry returns real positions.
    menu.ensurePolished();
    menu.adjustSize();
    for (QAction* action : menu.actions()) {
        // Only entries that carry data become lines, and their integer data becomes the name
        // suffix: data 3 gives ICON_ENTRY_3_X and ICON_ENTRY_3_Y.
        if (action->isSeparator() || !action->data().isValid())
            continue;
        PrintPoint(name + "_" + std::to_string(action->data().toInt()), menu.actionGeometry(action).center());
    }
}

int Run(const tool::Args& args)
{
    const std::string library =
        tool::OptionValue(args, "library", (fs::path(ShareDirBesideProgram()) / fnk::kResourceLibraryName).string());
    int date = 0;
    if (tool::HasFlag(args, "date")) {
        const std::string text = tool::OptionValue(args, "date");
        char* end = nullptr;
        date = static_cast<int>(std::strtol(text.c_str(), &end, 10));
        // The length and end checks reject "2024131" and "2024013x"; IsValidDate then rejects
        // numbers that are not real days.
        if (text.size() != 8 || *end != '\0' || !fnk::IsValidDate(date))
            return (std::cerr << "window-layout: \"" << text << "\" is no date YYYYMMDD\n", 2);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "vantrelle-tool";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    CResourceLibrary::SetPath(QString::fromStdString(library));
    if (!CResourceLibrary::Exists())
        return (std::cerr << "window-layout: no picture library at " << library << "\n", 1);

    try {
        // The program's icon offers the start at login: its menu has that entry.
        fnk::ui::IconWindowServices services;
        // Answering false fixes the login entry's state, whatever the system's setting.
        services.startsAtLogin = [] { return false; };
        fnk::ui::CFNKIconDlg icon{std::move(services)};
        PrintSize("ICON", icon);
        // The picture above the date label.
        PrintPoint("ICON_PICTURE", QPoint(icon.width() / 2, fnk::ui::CFNKIconDlg::kLabelRect.top() / 2));
        std::unique_ptr<QMenu> iconMenu(icon.BuildMenu());
        PrintMenu("ICON_ENTRY", *iconMenu);

        fnk::ui::CFNKCalendarDlg calendar{fnk::DataPaths{}, nullptr};
        PrintSize("CALENDAR", calendar);
        PrintPoint("CALENDAR_SAVE", CentreInWindow(*calendar.SaveButton()));
        PrintPoint("CALENDAR_DIARY", CentreInWindow(*calendar.DiaryButton()));
        PrintPoint("CALENDAR_MESSAGE", CentreInWindow(*calendar.MessageButton()));
        PrintPoint("CALENDAR_MENU", CentreInWindow(*calendar.MenuButton()));
        PrintRect("CALENDAR_MOVIE", static_cast<QWidget*>(calendar.Movie())->geometry());
        std::unique_ptr<QMenu> calendarMenu(calendar.BuildMenu());
        PrintMenu("CALENDAR_ENTRY", *calendarMenu);

        fnk::ui::CFNKDiaryDlg diary;
        PrintSize("DIARY", diary);
        if (date != 0) {
            // The date is split into year, month and day, so 20240131 gives 2024, 1 and 31.
            const int cell = fnk::DiaryCellIndex(date / 10000, date / 100 % 100, date % 100);
            const QRect inGrid = CFNKDiaryTable::CellRect(cell);
            // CellRect is relative to the grid, so the grid's position moves the cell into diary
            // window coordinates.
            PrintRect("DIARY_CELL", inGrid.translated(diary.Grid()->pos()));
            Print("DIARY_DAY_NUMBER_SIZE", CFNKDiaryTable::kButtonSize);
        }

        fnk::ui::CFNKClosetDlg closet;
        PrintSize("CLOSET", closet);
        // One pair of lines for each tab, numbered from 0.
        for (int tab = 0; tab < closet.Tabs()->Count(); ++tab)
            PrintPoint("CLOSET_TAB_" + std::to_string(tab), CentreInWindow(*closet.Tabs()->TabButton(tab)));
        // The cell rectangle is relative to the grid, so the grid's position is added to reach
        // closet window coordinates.
        PrintPoint("CLOSET_FIRST_ITEM", closet.Grid()->CellRect(0, 0).center() + closet.Grid()->pos());
        PrintRect("CLOSET_FIRST_CELL", closet.Grid()->CellRect(0, 0).translated(closet.Grid()->pos()));
        PrintPoint("CLOSET_CLOSE", CentreInWindow(*closet.CloseButton()));

        CFNKMessageDlg message;
        for (int kind = 0; kind <= 4; ++kind) {
            // Each kind is presented so its size and buttons are laid out, then printed and hidden
            // before the next kind. The cancel button is printed only when that kind shows it.
            message.Present(kind);
            PrintSize("MESSAGE_" + std::to_string(kind), message);
            PrintPoint("MESSAGE_" + std::to_string(kind) + "_OK", CentreInWindow(*message.OkButton()));
            if (message.CancelButton()->isVisible())
                PrintPoint("MESSAGE_" + std::to_string(kind) + "_CANCEL", CentreInWindow(*message.CancelButton()));
            message.hide();
        }
    } catch (const std::exception& e) {
        std::cerr << "window-layout: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

const tool::ToolCommandRegistration kRegistration("window-layout", kUsage, Run);

} // namespace
