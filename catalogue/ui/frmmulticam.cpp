/*
 * Builds a window of four video panes and gives their players back when it closes. The constructor
 * nests two rows in a vertical splitter, has MakeRow fill each row with a horizontal splitter and
 * two panes, and registers the finished window with its host. Closing runs through closeEvent into
 * FormClose, which hides the window, so the same panes serve the next showing.
 */
#include "catalogue/ui/frmmulticam.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "catalogue/ui/cataloguehost.h"
#include "widgets/screenfit.h"
#include "widgets/uitexts.h"
#include "widgets/videopanel.h"

namespace {

const int kClientWidth = 1122;
const int kTopRowHeight = 409;
const int kBottomRowHeight = 385;
const int kRowSplitterHeight = 8;
const int kPaneSplitterWidth = 7;
const int kLeftPaneWidth = 559;
const int kRightPaneWidth = 551;

} // namespace

// A null owner is accepted and leaves the window without a parent or host. Qt::Window keeps it a
// top-level window even when it has a parent.
TfrmMulticam::TfrmMulticam(TCatalogueHost* owner)
    : QWidget(owner ? owner->HostWindow() : nullptr, Qt::Window), m_cOwner(owner)
{
    setObjectName(QStringLiteral("frmMulticam"));
    setWindowTitle(zelto::UiTexts::ProgramName());
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kRowSplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    Panel1 = MakeRow("Panel1", Splitter3, "Splitter3", Cam1, "Cam1", Cam2, "Cam2");
    Panel2 = MakeRow("Panel2", Splitter4, "Splitter4", Cam3, "Cam3", Cam4, "Cam4");
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    // The top row takes what the bottom row leaves.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kTopRowHeight, kBottomRowHeight});
    frame->addWidget(Splitter1);
    // The height adds both rows and the handle between them: 409 + 8 + 385 = 802.
    resize(kClientWidth, kTopRowHeight + kRowSplitterHeight + kBottomRowHeight);
    new TScreenFit(this, TScreenFit::EAnchor::OwnerFirstTime);
    // Registration comes last, so the host receives a window whose four panes already exist.
    if (owner)
        owner->SetMulticam(this);
}

// The splitter and pane parameters are references to pointers, so a call fills the window's own
// fields, such as Splitter3, Cam1 and Cam2.
QWidget* TfrmMulticam::MakeRow(const char* sName, QSplitter*& splitter, const char* sSplitter, TVideoPanel*& left,
    const char* sLeft, TVideoPanel*& right, const char* sRight)
{
    auto* row = new QWidget(this);
    row->setObjectName(QString::fromLatin1(sName));
    auto* frame = new QVBoxLayout(row);
    frame->setContentsMargins(1, 1, 1, 1);
    splitter = new QSplitter(Qt::Horizontal, row);
    splitter->setObjectName(QString::fromLatin1(sSplitter));
    splitter->setHandleWidth(kPaneSplitterWidth);
    splitter->setChildrenCollapsible(false);
    left = new TVideoPanel(splitter);
    left->setObjectName(QString::fromLatin1(sLeft));
    right = new TVideoPanel(splitter);
    right->setObjectName(QString::fromLatin1(sRight));
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The left pane takes what the right pane leaves.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({kLeftPaneWidth, kRightPaneWidth});
    frame->addWidget(splitter);
    return row;
}

// The players go first and the repaint is requested after, so the panes are redrawn without them.
void TfrmMulticam::FormClose()
{
    if (m_cOwner)
        m_cOwner->FreePanePlayers();
    // A freed pane shows black, not its last picture.
    for (TVideoPanel* pane : {Cam1, Cam2, Cam3, Cam4})
        pane->update();
    hide();
}

void TfrmMulticam::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
