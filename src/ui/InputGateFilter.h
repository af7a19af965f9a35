#pragma once
// The windows' side of the input gate (fnk::InputGate): an application
// event filter that drops the user's input to every window of the program
// while the gate is closed. Painting, resizing, timers and everything else
// go on, so the windows keep redrawing while a blocking request runs.
// Installed once at start-up with InputGateFilter::Install().

#include <QObject>

class InputGateFilter : public QObject {
    Q_OBJECT

public:
    /// Installs the filter on the application once (later calls do nothing).
    static void Install();
    /// Whether an event of this type is user input the gate holds back.
    static bool IsInput(int eventType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
