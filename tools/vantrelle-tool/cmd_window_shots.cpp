// vantrelle-tool window-shots: the window gallery. Writes PNGs of the
// program's windows as they draw, transparent outside their shapes, so a
// person can review the look: the message dialog in each kind (with the
// OK button hovered in a second picture) and the picture library's
// contact sheet.
#include "ToolCommand.h"

#include "AtomicFile.h"
#include "CFNKMessageDlg.h"
#include "CImageButton.h"
#include "CResourceLibrary.h"
#include "PictureContactSheet.h"
#include "WindowGallery.h"
#include "data/DataPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <iostream>

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "[--library FILE] --out DIR: PNGs of the message dialog in kinds 0 to 4 (transparent outside its shape) and "
    "the picture library's contact sheet, from the library beside the program unless --library names one; "
    "with --data ROOT also the calendar, diary, balloon, closet and save-date windows over that data root "
    "(read only)";

std::string ShareDirBesideProgram()
{
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : (exe.parent_path().parent_path() / "share" / "vantrelle").string();
}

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

/// A window as drawn, with every pixel outside its mask transparent.
QImage ShotOf(QWidget& window)
{
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    for (int y = 0; y < shot.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (!mask.contains(QPoint(x, y)))
                row[x] = 0;
    }
    return shot;
}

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
    const Shot shots[] = {{0, 61220}, {1, 61230}, {2, 61215}, {3, 61224}, {4, 61212}};
    try {
        for (const Shot& s : shots) {
            CFNKMessageDlg dlg;
            dlg.SetSoundSource([] { return false; });
            dlg.SetMessage(CFNKMessageDlg::MessageText(s.message));
            dlg.Present(s.kind);
            const fs::path dir(outDir);
            if (!Write(ShotOf(dlg), dir / ("message-kind" + std::to_string(s.kind) + ".png")))
                return 1;
            dlg.OkButton()->SetState(CImageButton::Hover);
            if (dlg.CancelButton()->isVisible())
                dlg.CancelButton()->SetState(CImageButton::Pressed);
            if (!Write(ShotOf(dlg), dir / ("message-kind" + std::to_string(s.kind) + "-active.png")))
                return 1;
            dlg.hide();
        }
        if (!Write(PictureContactSheet::Render(), fs::path(outDir) / "pictures.png"))
            return 1;
        if (tool::HasFlag(args, "data")) {
            QString why;
            const QStringList shots = fnk::ui::WriteWindowGallery(QString::fromStdString(tool::OptionValue(args, "data")),
                                                                  QString::fromStdString(outDir), &why);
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
    CResourceLibrary::Release();
    return 0;
}

const tool::ToolCommandRegistration kRegistration("window-shots", kUsage, Run);

} // namespace
