#pragma once

#include <QWidget>

class QSplitter;
class TVideoPanel;
class TCatalogueHost;

// The four-pane window: two rows of two video panes, Cam1 top left ... Cam4 bottom right, each drawn into
// by a player that the main window owns (cPlayer1 ... cPlayer4). Created hidden at start-up; closing it
// frees the four players and hides it.
class TfrmMulticam : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMulticam(TCatalogueHost* owner);

    void FormClose();

    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    TVideoPanel* Cam1 = nullptr;
    QSplitter* Splitter3 = nullptr;
    TVideoPanel* Cam2 = nullptr;
    TVideoPanel* Cam3 = nullptr;
    QSplitter* Splitter4 = nullptr;
    TVideoPanel* Cam4 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* MakeRow(const char* sName, QSplitter*& splitter, const char* sSplitter, TVideoPanel*& left,
                     const char* sLeft, TVideoPanel*& right, const char* sRight);
    TCatalogueHost* m_cOwner;
};
