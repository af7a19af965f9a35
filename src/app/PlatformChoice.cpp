#include "PlatformChoice.h"

#include <QGuiApplication>

namespace fnk::app {

QString PlatformChoice::PlatformFor(const QString& qpaPlatform, const QString& waylandDisplay,
                                    const QString& sessionType, const QString& x11Display)
{
    // Without XWayland's display there is no X11 to go to.
    if (!qpaPlatform.isEmpty() || x11Display.isEmpty())
        return {};
    const bool wayland = !waylandDisplay.isEmpty() ||
                         sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
    return wayland ? QStringLiteral("xcb") : QString();
}

QString PlatformChoice::ChooseBeforeApplication()
{
    // Bitmap windows are drawn at whole device pixel ratios only: a ratio
    // of 1.5 would blur every picture and make the shapes' edges uneven,
    // while 2 doubles each pixel exactly.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    const QString platform =
        PlatformFor(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                    qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY"));
    if (platform.isEmpty())
        return {};
    qputenv("QT_QPA_PLATFORM", platform.toUtf8());
    return QStringLiteral("Wayland session: the windows run through XWayland (QT_QPA_PLATFORM=%1 overrides this)")
        .arg(platform);
}

} // namespace fnk::app
