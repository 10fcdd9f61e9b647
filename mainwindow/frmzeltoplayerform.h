#pragma once

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QWidget;

// The main window's components, kept apart from its operations as a form file keeps them: the
// window inherits them privately, so the rest of the program reaches a component only by its object
// name, which equals its field name here.
struct TfrmzeltoplayerForm {
    QFrame* PHead = nullptr;
    QFrame* PFoter = nullptr;
    QWidget* PanelCameras = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* cxPageVideo = nullptr;

    QToolButton* SBPlay = nullptr;
    QToolButton* SBPause = nullptr;
    QToolButton* SBStop = nullptr;
    QToolButton* SBMute = nullptr;
    QScrollBar* SBVolume = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CBHwdNew = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LConnection = nullptr; // the active camera's connection state, in the footer
    QLabel* LRecording = nullptr;  // how long the active tab has been recording, in the footer
    QFrame* PSeek = nullptr;       // the seek bar under the picture, for a file only
    QSlider* SBSeek = nullptr;
    QLabel* LSeekTime = nullptr;
    QTimer* TimerSeek = nullptr;
    QSpinBox* cxMAX_RECENT_FILES = nullptr;
    QPushButton* BOKM = nullptr;
    QToolButton* SBExit = nullptr;
    QToolButton* SBAbout = nullptr;
    QToolButton* SBFullScreen = nullptr;
    QToolButton* AspectRatio = nullptr;
    QToolButton* SBZoom = nullptr;
    QToolButton* SBRotate = nullptr;
    QToolButton* SBWebCam = nullptr;
    QToolButton* cxRecent = nullptr;

    QLineEdit* edSearch = nullptr;
    QPushButton* cxSearchDX = nullptr;
    QTreeView* cxDBCamera = nullptr;
    QToolButton* SBAdd = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* P1 = nullptr;
    QAction* P2 = nullptr;

    QToolButton* SBScreenShot = nullptr;
    QToolButton* SBRecord = nullptr;
    QToolButton* SBStopRecording = nullptr;
    QToolButton* BtnStyle = nullptr;
    QCheckBox* CbSingleTab = nullptr;

    QMenu* PopupClose = nullptr;
    QAction* C1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* c2 = nullptr;
    QMenu* PopupAspectRatio = nullptr;
    QAction* A1 = nullptr;
    QMenu* PopupZoom = nullptr;
    QAction* D1 = nullptr;
    QAction* Zoom1 = nullptr;
    QAction* Zoom2 = nullptr;
    QAction* EnterZoom1 = nullptr;
    QMenu* PopupRotate = nullptr;
    QAction* NormalPosition1 = nullptr;
    QAction* Rotate90clockwise1 = nullptr;
    QAction* Rotate180clockwise1 = nullptr;
    QAction* Rotate270clockwise1 = nullptr;
    QMenu* PopupDevExSkin = nullptr;
    QMenu* PopupHistory = nullptr;
    QAction* AOpenFile = nullptr; // the two stay at the top of PopupHistory across its rebuilds
    QAction* AOpenAddress = nullptr;
    QMenu* PopupAbout = nullptr;
    QAction* N9 = nullptr;
    QAction* N10 = nullptr;
    QAction* OpenScreenShots1 = nullptr;
    QAction* AZoomPlus = nullptr;
    QAction* AZoomMinus = nullptr;
    QAction* AHelp = nullptr;
    QAction* AAbout = nullptr;
    QTimer* Timer1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr; // made when a recording is first asked for: it starts threads of its own

    // The floating full-screen bar, made by the first new tab.
    QWidget* FSBar = nullptr;
    QWidget* FsPan = nullptr;
    QToolButton* FSBarPlay = nullptr;
    QToolButton* FSBarPause = nullptr;
    QToolButton* FSBarStop = nullptr;
};
