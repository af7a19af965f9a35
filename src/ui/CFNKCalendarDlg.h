#pragma once
// The calendar window "Vantrelle 2002 カレンダー". For now an empty shaped
// window, created hidden at start-up and attached to every logic object as
// its calendar observer; the calendar window's own drawing and handlers replace
// the body of this class (keep the class name, the title and the observer
// base, which start-up relies on).

#include "logic/CFNKCalendarObserver.h"

#include "CShapedWindow.h"

namespace fnk::ui {

class CFNKCalendarDlg : public CShapedWindow, public CFNKCalendarObserver {
    Q_OBJECT
public:
    explicit CFNKCalendarDlg(QWidget* parent = nullptr);
    ~CFNKCalendarDlg() override;
};

} // namespace fnk::ui
