#pragma once

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The credentials prompt's components, under their established names (object names equal these names).
// The prompt inherits them privately: only the prompt itself reaches them by field.
struct TFrmUserPassForm {
    QFrame* Panel1 = nullptr;
    QLabel* LSSHUser = nullptr;
    QLabel* LSSHPass = nullptr;
    QLineEdit* EdSSHUser = nullptr;
    QLineEdit* EdSSHPass = nullptr;
    QLabel* LRefused = nullptr; // "access refused", shown only when a login was tried and refused
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
    QAction* ARevealPass = nullptr; // the reveal button inside EdSSHPass (checkable)
};
