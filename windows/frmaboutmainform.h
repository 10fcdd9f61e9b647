#pragma once

class QLabel;
class QPushButton;

// The About box's components under their established names (object names equal these names).
// The box inherits them privately: only the box itself reaches them by field.
struct TFrmAboutMainForm {
    QLabel* LTitle = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LVersion = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LAuthor = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LEmail = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* LURL = nullptr;
    QPushButton* BOK = nullptr;
};
