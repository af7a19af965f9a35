#pragma once
// The closet window "Vantrelle 2002 クローゼット". For now an empty shaped
// window, created hidden at start-up and attached to every logic object as
// its closet observer; the closet window's own drawing and handlers replace
// the body of this class (keep the class name, the title and the observer
// base, which start-up relies on).

#include "logic/CFNKCollectionObserver.h"

#include "CShapedWindow.h"

namespace fnk::ui {

class CFNKClosetDlg : public CShapedWindow, public CFNKCollectionObserver {
    Q_OBJECT
public:
    explicit CFNKClosetDlg(QWidget* parent = nullptr);
    ~CFNKClosetDlg() override;
};

} // namespace fnk::ui
