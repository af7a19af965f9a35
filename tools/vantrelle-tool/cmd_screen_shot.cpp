// vantrelle-tool screen-shot: a PNG of what an X server shows, the whole
// screen or one window (as it stands on the screen, with whatever covers
// it), for scripts that drive the real program under a virtual X server.
#include "ToolCommand.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <iostream>

namespace {

// Captures a PNG of the X display's primary screen, or of one window given by id, and writes it in
// one step to the --out path. Run checks the arguments and DISPLAY before it creates a
// QGuiApplication on the xcb platform, so the grab goes through the real display. It refuses to
// run if an application object already exists in the process. The picture is encoded to PNG in
// memory and written atomically, and on success its path and pixel size are printed.
constexpr const char* kUsage =
    "[--window ID] --out FILE.png: the X display's screen (DISPLAY), or the window with that id (decimal or 0x hex, "
    "as xdotool and xwininfo print it), as a PNG";

int Run(const tool::Args& args)
{
    const std::string out = tool::OptionValue(args, "out");
    if (out.empty())
        return (std::cerr << "usage: vantrelle-tool screen-shot " << kUsage << "\n", 2);
    if (!std::getenv("DISPLAY"))
        return (std::cerr << "screen-shot: DISPLAY names no X server\n", 1);
    // Zero stands for the whole screen, because grabWindow with id 0 grabs the entire screen; that
    // is why an explicit id of 0 is rejected below.
    unsigned long long window = 0;
    if (tool::HasFlag(args, "window")) {
        const std::string text = tool::OptionValue(args, "window");
        char* end = nullptr;
        // Base 0 lets strtoull take "4194305" as decimal and "0x400001" as hex; a leading 0 alone
        // would make it octal.
        window = std::strtoull(text.c_str(), &end, 0);
        // An empty text, trailing characters such as "12x", or zero all count as no window id.
        if (text.empty() || *end != '\0' || window == 0)
            return (std::cerr << "screen-shot: \"" << text << "\" is no window id\n", 2);
    }
    // The platform variable is only read when the application is created, so an application made
    // earlier would keep whatever platform it already has.
    if (QGuiApplication::instance())
        return (std::cerr << "screen-shot: another command made the application already\n", 1);
    // This command reads the real display, never the offscreen one.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QGuiApplication keeps references to argc and argv for as long as it lives, hence the static
    // storage.
    static int argc = 1;
    static char name[] = "vantrelle-tool";
    static char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return (std::cerr << "screen-shot: the display has no screen\n", 1);
    const QPixmap shot = screen->grabWindow(static_cast<WId>(window));
    if (shot.isNull())
        return (std::cerr << "screen-shot: window " << window << " could not be read\n", 1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!shot.toImage().save(&buffer, "PNG"))
        return (std::cerr << "screen-shot: cannot encode the picture\n", 1);
    std::string error;
    if (!fnk::WriteFileAtomically(out, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(png.constData()),
                                                                 static_cast<size_t>(png.size())),
                                  &error))
        return (std::cerr << "screen-shot: cannot write " << out << ": " << error << "\n", 1);
    // A success prints one line such as "shot.png 1024x768".
    std::cout << out << " " << shot.width() << "x" << shot.height() << "\n";
    return 0;
}

const tool::ToolCommandRegistration kRegistration("screen-shot", kUsage, Run);

} // namespace
