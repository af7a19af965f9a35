#include "MovieGuiApp.h"

#include <QGuiApplication>

#include <cstdlib>

namespace fnk::swf {

void MovieGuiApp::EnsureInstance()
{
    if (QGuiApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "vantrelle-movie";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt expects one application for its lifetime.
    new QGuiApplication(argc, argv);
}

} // namespace fnk::swf
