#pragma once

class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

// The capture window's components under their established names (object names equal these names).
// The window inherits them privately: only the window itself reaches them by field.
struct TFrmWebCameraForm {
    QFrame* PanelTop = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CBCamsNew = nullptr;
    QToolButton* SBRefresh = nullptr;
    QToolButton* SBStart = nullptr;
    QToolButton* SBStop = nullptr;
    QToolButton* SBFullScreen = nullptr;
    QLabel* LabelJPEGQuality = nullptr;
    QSpinBox* SECompresion = nullptr;
    QLabel* LabelFormat = nullptr;
    QComboBox* ComboFormatNew = nullptr;
    QToolButton* SBSnapshot = nullptr;
    QWidget* VideoWindow = nullptr;
    QFileDialog* SaveDialog1 = nullptr; // made at the first snapshot
};
