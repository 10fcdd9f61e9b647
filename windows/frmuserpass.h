#pragma once

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a user name and a password after a stream refused the login.
// Create it, exec() it, read the two fields, destroy it: the result is mrOk or mrCancel.
class TFrmUserPass : public QDialog {
    Q_OBJECT
public:
    enum TModalResult { mrOk = 1, mrCancel = 2 };

    explicit TFrmUserPass(QWidget* owner = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* LSSHUser = nullptr;
    QLabel* LSSHPass = nullptr;
    QLineEdit* EdSSHUser = nullptr;
    QLineEdit* EdSSHPass = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
    QAction* ARevealPass = nullptr; // the reveal button inside EdSSHPass (checkable)

    void FormShow();

public slots:
    // Anything that closes the window other than OK (a window-manager close, Alt+F4) counts as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void makePasswordField();
    void setPasswordRevealed(bool bRevealed);
    void focusFirstEmptyField();
};
