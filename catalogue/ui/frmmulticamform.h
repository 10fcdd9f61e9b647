#pragma once

class QSplitter;
class QWidget;
class TVideoPanel;

// The four-pane window's components under their established names (object names equal these names).
// The window inherits them privately: only the window itself reaches them by field.
struct TfrmMulticamForm {
    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    TVideoPanel* Cam1 = nullptr;
    QSplitter* Splitter3 = nullptr;
    TVideoPanel* Cam2 = nullptr;
    TVideoPanel* Cam3 = nullptr;
    QSplitter* Splitter4 = nullptr;
    TVideoPanel* Cam4 = nullptr;
};
