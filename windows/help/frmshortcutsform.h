#pragma once

class QAction;
class QFrame;
class QToolButton;
class QWebEngineView;
class TFindBar;

// The help window's components, under their established names (object names equal these names).
// The window inherits them privately: only the window itself reaches them by field.
struct TFrmShortcutsForm {
    QFrame* Panel1 = nullptr;
    QToolButton* cxFind = nullptr;
    QToolButton* cxClose = nullptr;
    QWebEngineView* EdgeBrowser1 = nullptr;
    TFindBar* FindBar = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionClose = nullptr;
};
