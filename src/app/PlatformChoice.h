#pragma once
// Choices about the windowing platform that must be made before the Qt
// application object exists.

#include <QString>

namespace fnk::app {

class PlatformChoice {
public:
    /// The program's windows are frameless shapes placed at absolute
    /// positions, which a Wayland compositor does not allow a client to do:
    /// under a Wayland session the program runs through XWayland, unless
    /// the user chose a platform with QT_QPA_PLATFORM. Returns the line
    /// for the event log when it made that choice, else an empty string.
    static QString ChooseBeforeApplication();

    /// The platform the environment asks for, given its variables (the
    /// testable core of ChooseBeforeApplication): "xcb" when a Wayland
    /// session offers an X display, else empty (Qt's own choice).
    static QString PlatformFor(const QString& qpaPlatform, const QString& waylandDisplay,
                               const QString& sessionType, const QString& x11Display);
};

} // namespace fnk::app
