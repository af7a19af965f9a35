#pragma once
// The diary window "Vantrelle 2002 ダイアリー". For now an empty shaped
// window, created hidden at start-up and attached to every logic object as
// its diary observer; the diary window's own drawing and handlers replace
// the body of this class (keep the class name, the title and the observer
// base, which start-up relies on).

#include "logic/CFNKCollectionObserver.h"

#include "CShapedWindow.h"

namespace fnk::ui {

class CFNKDiaryDlg : public CShapedWindow, public CFNKCollectionObserver {
    Q_OBJECT
public:
    explicit CFNKDiaryDlg(QWidget* parent = nullptr);
    ~CFNKDiaryDlg() override;
};

} // namespace fnk::ui
