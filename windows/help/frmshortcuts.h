#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QToolButton;
class QWebEngineView;
class TFindBar;

// The help window: the program's help page in a web view, with a find bar and a close key.
// Created for one showing (execute()), modal, destroyed when it closes.
class TFrmShortcuts : public QDialog {
    Q_OBJECT
public:
    explicit TFrmShortcuts(QWidget* owner = nullptr);
    ~TFrmShortcuts() override;

    // Creates the window owned by owner, shows it modally and destroys it.
    static void execute(QWidget* owner);

    // The page shown at each showing; the help page's place unless changed before the show.
    QString PagePath;

    QFrame* Panel1 = nullptr;
    QToolButton* cxFind = nullptr;
    QToolButton* cxClose = nullptr;
    QWebEngineView* EdgeBrowser1 = nullptr;
    TFindBar* FindBar = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionClose = nullptr;

    void FormShow();
    void cxFindClick();
    void cxCloseClick();
    void ActionFindExecute();
    void ActionCloseExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateComponents();
    QAction* MakeAction(const char* sName, const QKeySequence& keys);
};
