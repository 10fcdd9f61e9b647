#pragma once

class QLabel;
class QLineEdit;
class QToolButton;

// The find bar's components, under their established names (object names equal these names).
// The bar inherits them privately: only the bar itself reaches them by field.
struct TFindBarForm {
    QLineEdit* EdFind = nullptr;
    QToolButton* BPrevious = nullptr;
    QToolButton* BNext = nullptr;
    QLabel* LMatches = nullptr;
    QToolButton* BCloseFind = nullptr;
};
