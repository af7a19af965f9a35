/*
 * An application-wide Qt event filter that discards user input events while fnk::InputGate reports
 * closed and lets every other event through. Install() creates one instance, parents it to the
 * QCoreApplication and registers it. eventFilter then checks IsOpen() first for each event, and
 * calls IsInput only when the gate is closed.
 */
#include "InputGateFilter.h"

#include "InputGate.h"

#include <QCoreApplication>
#include <QEvent>

void InputGateFilter::Install()
{
    // The static pointer stops repeat installs. If no application exists yet, nothing is recorded,
    // so a later call made after the application exists still installs.
    static InputGateFilter* installed = nullptr;
    auto* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    installed = new InputGateFilter;
    // Parenting to the application ties the filter's lifetime to it, so the filter is deleted
    // along with the application.
    installed->setParent(app);
    app->installEventFilter(installed);
}

bool InputGateFilter::IsInput(int eventType)
{
    // Any type not listed here, such as paint, resize or timer events, falls to default and is
    // never held back.
    switch (static_cast<QEvent::Type>(eventType)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool InputGateFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops delivery to the watched object. Otherwise the base class decides, and
    // the event is delivered as usual.
    if (!fnk::InputGate::IsOpen() && IsInput(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}
