#pragma once

#include <QWidget>

#include "catalogue/ui/frmmulticamform.h"

class QSplitter;
class TVideoPanel;
class TCatalogueHost;

// The four-pane window: two rows of two video panes, Cam1 top left ... Cam4 bottom right, each drawn into
// by a player that the main window owns (cPlayer1 ... cPlayer4). Created hidden at start-up; closing it
// frees the four players and hides it.
class TfrmMulticam : public QWidget, private TfrmMulticamForm {
    Q_OBJECT
public:
    explicit TfrmMulticam(TCatalogueHost* owner);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    QWidget* MakeRow(const char* sName, QSplitter*& splitter, const char* sSplitter, TVideoPanel*& left,
        const char* sLeft, TVideoPanel*& right, const char* sRight);
    TCatalogueHost* m_cOwner;
};
