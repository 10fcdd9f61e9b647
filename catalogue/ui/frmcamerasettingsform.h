/*
 * Plain pointers to the catalogue editor's head, footer, grid and popup menu parts, null until the
 * editor assigns them. The struct has no constructor or destructor, so it makes and frees no
 * widget itself. Forward declarations are enough here because only pointers are held.
 */
#pragma once

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TCameraGrid;

// The catalogue editor's components under their established names (object names equal these names).
// The editor inherits them privately: only the editor itself reaches them by field.
struct TFrmCameraSettingsForm {
    QFrame* PHead = nullptr;
    QToolButton* SBAdd = nullptr;
    QToolButton* SBSave = nullptr;
    QToolButton* SBCopy = nullptr;
    QToolButton* SBDelete = nullptr;
    QToolButton* SBDiscover = nullptr;
    QToolButton* SBMarkUnmark = nullptr;
    QToolButton* SBMarkAll = nullptr;
    QToolButton* SBClear = nullptr;
    QToolButton* SBExit = nullptr;

    QFrame* PFoter = nullptr;
    QToolButton* SBPlay = nullptr;
    QToolButton* SBPause = nullptr;
    QToolButton* SBStop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EFilter = nullptr;
    QPushButton* BSearch = nullptr;
    QToolButton* SBFirst = nullptr;
    QToolButton* SBPrior = nullptr;
    QToolButton* SBNext = nullptr;
    QToolButton* SBLast = nullptr;

    TCameraGrid* DBSelect = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* NDiscover = nullptr;
    // Menu actions, unlike the members of the same names in TfrmMulticamForm, which are the video
    // panels. Code that deals with both windows must not mix them up.
    QAction* Cam1 = nullptr;
    QAction* Cam2 = nullptr;
    QAction* Cam3 = nullptr;
    QAction* Cam4 = nullptr;
};
