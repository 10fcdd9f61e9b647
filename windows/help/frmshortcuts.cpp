/*
 * Builds and runs a modal help dialog around a web view. execute() keeps the window on the stack,
 * so it lives for one exec() call. The constructor takes the default page path and builds the
 * widgets, while the page is loaded only when the show event arrives, so PagePath can still be
 * changed in between. The toolbar buttons and the window shortcuts end in the same handlers, so a
 * click and its key behave alike.
 */
#include "windows/help/frmshortcuts.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "settings/logcategories.h"
#include "widgets/iconlists.h"
#include "widgets/screenfit.h"
#include "widgets/windowshortcut.h"
#include "windows/help/findbar.h"
#include "windows/help/helppage.h"
#include "windows/help/webviewsetup.h"

namespace {

constexpr int kClientWidth = 869;
constexpr int kClientHeight = 461;
constexpr int kPanelHeight = 52;

} // namespace

TFrmShortcuts::TFrmShortcuts(QWidget* owner)
    : QDialog(owner,
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
              Qt::WindowCloseButtonHint),
      PagePath(zelto::HelpPage::path())
{
    setObjectName(QStringLiteral("FrmShortcuts"));
    setWindowTitle(tr("Помощ"));
    setModal(true);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(12);
    setFont(font);
    resize(kClientWidth, kClientHeight);
    new TScreenFit(this, TScreenFit::EAnchor::Owner);
    CreateComponents();
}

// Deleting the view by hand also takes it off the dialog's list of children, so the base
// destructor does not delete it a second time. The page is the view's child and goes with it.
TFrmShortcuts::~TFrmShortcuts()
{
    // The page goes before the profile it was made with, which outlives every window.
    delete EdgeBrowser1;
}

void TFrmShortcuts::execute(QWidget* owner)
{
    TFrmShortcuts window(owner);
    window.exec();
}

void TFrmShortcuts::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kPanelHeight);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    const zelto::SvgIconList icons = zelto::SvgIconList::SVGIconImageList1();
    // Takes the icon list by reference, which holds because the lambda is called only within this
    // function.
    auto makeButton = [this, &icons](const char* sName, const QString& sHint, const char* sIcon, int nWidth) {
        auto* button = new QToolButton(Panel1);
        button->setObjectName(QString::fromLatin1(sName));
        button->setToolTip(sHint);
        button->setIcon(icons.icon(QString::fromLatin1(sIcon)));
        button->setIconSize(icons.iconSize());
        // The height fills the panel: 52 less the row's margins of 1 above and 1 below leaves 50.
        button->setFixedSize(nWidth, 50);
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, in the page or in the find box.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    cxFind = makeButton("cxFind", tr("Find (F4)"), "find", 49);
    cxClose = makeButton("cxClose", tr("Exit (Ctrl+W)"), "exit", 50);

    EdgeBrowser1 = new QWebEngineView(this);
    EdgeBrowser1->setObjectName(QStringLiteral("EdgeBrowser1"));
    // Asking for the profile here creates it if no earlier help window has. The view is the page's
    // parent, so the two are destroyed together.
    EdgeBrowser1->setPage(new QWebEnginePage(zelto::WebViewSetup::profile(), EdgeBrowser1));
    // Made after the view, whose pointer it takes, but parented to the panel it is laid out in.
    FindBar = new TFindBar(EdgeBrowser1, Panel1);

    row->addWidget(cxFind);
    row->addWidget(FindBar);
    row->addStretch(1);
    row->addWidget(cxClose);
    root->addWidget(Panel1);
    root->addWidget(EdgeBrowser1, 1);

    ActionFind = zelto::AddWindowShortcut(this, "ActionFind", QKeySequence(Qt::Key_F4));
    ActionClose = zelto::AddWindowShortcut(this, "ActionClose", QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(ActionFind, &QAction::triggered, this, &TFrmShortcuts::ActionFindExecute);
    connect(ActionClose, &QAction::triggered, this, &TFrmShortcuts::ActionCloseExecute);
    connect(cxFind, &QToolButton::clicked, this, &TFrmShortcuts::cxFindClick);
    connect(cxClose, &QToolButton::clicked, this, &TFrmShortcuts::cxCloseClick);
}

void TFrmShortcuts::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as on restoring a minimized
    // window; loading again then would lose the reader's place.
    if (!event->spontaneous())
        FormShow();
}

void TFrmShortcuts::FormShow()
{
    // The engine's own page for a missing file is in English and names no remedy.
    const QFileInfo page(PagePath);
    // A folder at this path, or a file without read permission, is treated as missing too.
    if (page.isFile() && page.isReadable()) {
        EdgeBrowser1->setUrl(QUrl::fromLocalFile(PagePath));
    } else {
        zelto::logFailure(zelto::lcHelp(), QStringLiteral("Страницата с помощ „%1“ липсва.").arg(PagePath));
        EdgeBrowser1->setHtml(zelto::HelpPage::missingPageHtml(PagePath));
    }
    EdgeBrowser1->setFocus(Qt::OtherFocusReason);
}

void TFrmShortcuts::cxFindClick()
{
    FindBar->openBar();
}

void TFrmShortcuts::ActionFindExecute()
{
    cxFindClick();
}

void TFrmShortcuts::cxCloseClick()
{
    // Closing a dialog ends its exec() loop, so execute() returns and the window is destroyed.
    close();
}

void TFrmShortcuts::ActionCloseExecute()
{
    cxCloseClick();
}

void TFrmShortcuts::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the find bar, never the window itself (Ctrl+W and the button do that).
    if (event->key() == Qt::Key_Escape) {
        if (FindBar->isVisible())
            FindBar->closeBar();
        event->accept();
        // QDialog answers Esc by rejecting the dialog, so the key must not reach it even when the
        // find bar is hidden.
        return;
    }
    QDialog::keyPressEvent(event);
}
