#pragma once

#include <QDialog>
#include <QString>

#include "windows/help/frmshortcutsform.h"

// The help window: the program's help page in a web view, with a find bar and a close key.
// Created for one showing (execute()), modal, destroyed when it closes.
class TFrmShortcuts : public QDialog, private TFrmShortcutsForm {
    Q_OBJECT
public:
    explicit TFrmShortcuts(QWidget* owner = nullptr);
    ~TFrmShortcuts() override;

    // Creates the window owned by owner, shows it modally and destroys it.
    static void execute(QWidget* owner);

    // The page shown at each showing; the help page's place unless changed before the show.
    QString PagePath;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void cxFindClick();
    void cxCloseClick();
    void ActionFindExecute();
    void ActionCloseExecute();
    void CreateComponents();
};
