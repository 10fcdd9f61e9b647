#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include "windows/frmuserpassform.h"

// Asks for a user name and a password after a stream refused the login.
// Create it, exec() it, read the two answers, destroy it: the result is mrOk or mrCancel.
class TFrmUserPass : public QDialog, private TFrmUserPassForm {
    Q_OBJECT
public:
    enum TModalResult { mrOk = 1, mrCancel = 2 };

    explicit TFrmUserPass(QWidget* owner = nullptr);

    // For a refusal of sUrl: an address with a login in it was refused that login, and the prompt says
    // so, offers its user name and wants the password; one without only asks for a login.
    void ShowRefusalOf(const QString& sUrl);

    // What the user typed, as typed.
    QString UserName() const { return EdSSHUser->text(); }
    QString Password() const { return EdSSHPass->text(); }

public slots:
    // Anything that closes the window other than OK (a window-manager close, Alt+F4) counts as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void buildLayout();
    void makePasswordField();
    void setPasswordRevealed(bool bRevealed);
    void focusFirstEmptyField();
};
