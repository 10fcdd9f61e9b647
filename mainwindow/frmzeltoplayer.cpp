/*
 * Builds the main player window and runs its start-up, full-screen mode and shutdown. The
 * constructor makes the widgets first, then applies stored settings and opens the catalogue; when
 * it is given addresses, it plays them before the catalogue is opened. Player controls, menus and
 * shortcuts lead to the same slots, and one application-wide event filter sees keys and the wheel
 * before the controls do. Shutdown has a fixed order: steering stops, the window state is written,
 * the tabs free their players, and the catalogue is closed last, because other parts are built on
 * it.
 */
#include "mainwindow/frmzeltoplayer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/frmcamerasettings.h"
#include "catalogue/ui/frmonvifdiscovery.h"
#include "catalogue/ui/wallkeeper.h"
#include "live/connectionstate.h"
#include "live/loginrefusals.h"
#include "live/recording.h"
#include "mainwindow/cataloguehandles.h"
#include "mainwindow/ptzcontrol.h"
#include "mainwindow/tabdroptarget.h"
#include "mainwindow/toolbarfit.h"
#include "mainwindow/windowplacement.h"
#include "player/mpvbaseplayer.h"
#include "settings/scaling.h"
#include "settings/settingchoices.h"
#include "widgets/elidedlabel.h"
#include "widgets/emptyviewhint.h"
#include "widgets/tabsheet.h"
#include "widgets/togglegroup.h"
#include "widgets/uitexts.h"
#include "widgets/videopanel.h"
#include "widgets/windowshortcut.h"
#include "widgets/zeltoapplication.h"

namespace {

// Lengths for a screen of 96 dots per inch, where CurrentScale() gives 1.0. The layout code passes
// them through zelto::scaled(); the first resize() in the constructor takes the base size as it
// stands.
const int kBaseClientWidth = 1105;
const int kBaseClientHeight = 647;
const int kHeadHeight = 52;
const int kFooterHeight = 28;
const int kCameraPanelWidth = 227;
const int kToolButtonHeight = 50;
const int kPlayButtonWidth = 41;
const int kFooterButtonWidth = 41;
const int kFooterButtonHeight = 26;
const int kVolumeWidth = 178;
const int kVolumeLeastWidth = 100;
// The least the window opens with: the playback buttons, the camera list and some picture. The user
// may make it narrower still, and that size is kept.
const int kLeastWidth = 400;
const int kLeastHeight = 300;

// The open list of a combo box shows each entry's description (its tooltip) beside its text; the closed
// box and the entry's text stay as they are.
class TDescribedEntries : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Qt calls this both to paint an entry and to measure it, so the description also counts in
    // the size hint that CreateToolbar() uses for the width of the open list.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills option->text from the model, so it has to run before the
        // description is appended; run afterwards, it would overwrite the longer text.
        QStyledItemDelegate::initStyleOption(option, index);
        const QString sDescription = index.data(Qt::ToolTipRole).toString();
        if (!sDescription.isEmpty())
            option->text += QStringLiteral(" — ") + sDescription;
    }
};

} // namespace

// With no addresses the other constructor takes its FormCreate() path, which leaves showing the
// window to the caller.
Tfrmzeltoplayer::Tfrmzeltoplayer(QWidget* parent) : Tfrmzeltoplayer(QStringList(), parent)
{
}

// The order matters: the scale is read before the widgets are sized, and the widgets exist before
// the event filter, the focus handler and the set-up steps use them.
Tfrmzeltoplayer::Tfrmzeltoplayer(const QStringList& yFirstAddresses, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmzeltoplayer"));
    setWindowTitle(zelto::UiTexts::ProgramName());
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(kBaseClientWidth, kBaseClientHeight);
    m_cPlacement = new TWindowPlacement(this);
    Scale = CurrentScale(); // the toolbar is built at the screen's scale
    CreateComponents();
    m_cKeys = std::make_unique<TPlayerKeys>(cxDBCamera, edSearch);
    m_cPlacement->SetLeastClientSize(QSize(zelto::scaled(kLeastWidth, Scale), zelto::scaled(kLeastHeight, Scale)));
    // Keyboard preview: Esc typed into any control of this window leaves full screen, and the player's
    // keys are judged before the control sees them.
    qApp->installEventFilter(this);
    // The keys that steer a camera go elsewhere: it must not go on moving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // now is null when the focus leaves the program altogether. The full-screen bar is a
        // window of its own, yet it belongs to this player, so a click on it does not stop a
        // moving camera.
        if (!now || (now->window() != this && now->window() != FSBar))
            StopAllPtz();
    });
    // A refusal reported through another window's player may be for a tab here.
    connect(&TLoginRefusals::Shared(), &TLoginRefusals::refused, this, &Tfrmzeltoplayer::RefuseLogin);
    connect(&TLoginRefusals::Shared(), &TLoginRefusals::addressFailed, this, &Tfrmzeltoplayer::AddressFailed);
    // The path that plays first centres and shows the window itself, hence the early return; the
    // other path is centred below and stays hidden until it is shown from outside.
    if (!yFirstAddresses.isEmpty()) {
        FormCreatePlayingFirst(yFirstAddresses);
        return;
    }
    FormCreate();
    CentreOnScreen();
}

void Tfrmzeltoplayer::CentreOnScreen()
{
    m_cPlacement->Centre();
}

// The factor between this screen and one of 96 dots per inch: 96 gives 1.0, 120 gives 1.25 and 144
// gives 1.5. Without a screen it falls back to 1.0.
double Tfrmzeltoplayer::CurrentScale() const
{
    const QScreen* screen = this->screen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

// Takes the window apart by hand in the order its parts depend on each other. Left to Qt, the
// child widgets would be deleted after this object's members, and so after the catalogue some of
// them use.
Tfrmzeltoplayer::~Tfrmzeltoplayer()
{
    qApp->removeEventFilter(this);
    // The controls know the tabs by this window's member: they go while it is still there.
    const QList<TPtzControl*> yPtz = findChildren<TPtzControl*>(QString(), Qt::FindDirectChildrenOnly);
    // Emptied before the controls are deleted, so that code running during the deletes finds no
    // pointer to one that is already gone.
    m_yPtz.clear();
    qDeleteAll(yPtz);
    // A window destroyed without having been closed still stops its tab players first.
    Close1Click();
    // Must follow Close1Click(): it drops cPlayer on the understanding that the tabs have already
    // freed their players.
    FormDestroy();
    // The camera list, the catalogue editor and the walls are built on the catalogue, which goes with this
    // object's members, before Qt deletes the children.
    delete findChild<TFrmCameraSettings*>(QString(), Qt::FindDirectChildrenOnly);
    // The pointer is cleared as well, because deleting what remains of the window may still run
    // code that tests it; m_cWalls below is treated the same way.
    delete m_cCameraList;
    m_cCameraList = nullptr;
    delete m_cWalls;
    m_cWalls = nullptr;
}

// Layout --------------------------------------------------------------------------------------

void Tfrmzeltoplayer::CreateComponents()
{
    // Actions and menus come first: CreateToolbar() gives PopupAbout to a button and
    // CreateFooter() gives PopupDevExSkin to another, so both menus have to exist by then.
    CreateActions();
    CreateMenus();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Controls clip like fixed-position ones when the window is narrower than the toolbar.
    root->setSizeConstraint(QLayout::SetNoConstraint);

    CreateToolbar();
    root->addWidget(PHead);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Without this the user could drag the camera panel to no width at all; now the handle stops
    // at the panel's minimum width.
    Splitter1->setChildrenCollapsible(false);
    CreateCameraPanel();
    CreateTabControl();
    Splitter1->addWidget(PanelCameras);
    Splitter1->addWidget(cxPageVideo);
    // Factors 0 and 1 give the width gained by enlarging the window to the tabs, while the camera
    // panel keeps the width it has.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The first division of the base width: 227 for the cameras and 1105 - 227 = 878 for the tabs,
    // both scaled.
    Splitter1->setSizes(
        {zelto::scaled(kCameraPanelWidth, Scale), zelto::scaled(kBaseClientWidth - kCameraPanelWidth, Scale)});
    root->addWidget(Splitter1, 1);

    CreateSeekBar();
    root->addWidget(PSeek);
    CreateFooter();
    root->addWidget(PFoter);

    // Created but not started here; once running it ticks once a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tfrmzeltoplayer::Timer1Timer);
    ConnectVideoControls();
}

// Builds the flat, fixed-size button shared by the toolbar, the footer and the full-screen bar. An
// empty sIcon leaves it without a picture; bLargeIcons chooses the 32-pixel set over the 16-pixel
// one, and the drawn size is scaled to match.
QToolButton* Tfrmzeltoplayer::MakeToolButton(QWidget* parent, const char* sName, const QString& sHint,
    const QString& sIcon, int nWidth, int nHeight, bool bLargeIcons)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(sName));
    button->setToolTip(sHint);
    button->setAutoRaise(true);
    button->setFixedSize(zelto::scaled(nWidth, Scale), zelto::scaled(nHeight, Scale));
    if (!sIcon.isEmpty()) {
        const int nIcon = zelto::scaled(bLargeIcons ? 32 : 16, Scale);
        button->setIcon(bLargeIcons ? Icon32(sIcon) : Icon16(sIcon));
        button->setIconSize(QSize(nIcon, nIcon));
    }
    return button;
}

// The item belongs to the menu and is deleted with it. Callers that keep no pointer can still find
// it by its object name.
QAction* Tfrmzeltoplayer::MakeMenuItem(QMenu* menu, const char* sName, const QString& sCaption, bool bCheckable)
{
    QAction* item = menu->addAction(sCaption);
    item->setObjectName(QString::fromLatin1(sName));
    item->setCheckable(bCheckable);
    return item;
}

// The point (0, height) is the button's lower left corner. popup() returns at once, so the choice
// arrives through the item's own signal and not as a result here.
void Tfrmzeltoplayer::PopupUnder(QMenu* menu, QWidget* button)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Fills the top bar from left to right: playback and sound, decoding and history length, then a
// stretch that pushes the remaining buttons to the right edge. Needs the menus from CreateMenus().
void Tfrmzeltoplayer::CreateToolbar()
{
    PHead = new QFrame(this);
    PHead->setObjectName(QStringLiteral("PHead"));
    PHead->setFixedHeight(zelto::scaled(kHeadHeight, Scale));
    auto* row = new QHBoxLayout(PHead);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    SBPlay = MakeToolButton(
        PHead, "SBPlay", zelto::UiTexts::Play(), QStringLiteral("play"), kPlayButtonWidth, kToolButtonHeight, true);
    SBPause = MakeToolButton(
        PHead, "SBPause", zelto::UiTexts::Pause(), QStringLiteral("pause"), kPlayButtonWidth, kToolButtonHeight, true);
    SBStop = MakeToolButton(
        PHead, "SBStop", zelto::UiTexts::Stop(), QStringLiteral("stop"), kPlayButtonWidth, kToolButtonHeight, true);
    m_cPlayGroup = new TToggleGroup(this);
    for (QToolButton* button : {SBPlay, SBPause, SBStop})
        m_cPlayGroup->addButton(button);
    SBMute = MakeToolButton(
        PHead, "SBMute", tr("Изключване/включване на звука"), QStringLiteral("speaker"), 50, kToolButtonHeight, true);
    SBVolume = new QScrollBar(Qt::Horizontal, PHead);
    SBVolume->setObjectName(QStringLiteral("SBVolume"));
    SBVolume->setToolTip(tr("Контрол на силата на звука"));
    SBVolume->setRange(0, 100);
    // A page step of 0 makes the scroll bar's page action change nothing, and since the handle's
    // length follows the page step, the handle is drawn at its shortest.
    SBVolume->setPageStep(0);
    SBVolume->setValue(1);
    for (QWidget* widget : {static_cast<QWidget*>(SBPlay), static_cast<QWidget*>(SBPause),
             static_cast<QWidget*>(SBStop), static_cast<QWidget*>(SBMute)})
        row->addWidget(widget);
    row->addSpacing(4);
    row->addWidget(SBVolume);
    row->addSpacing(8);

    // The local pointers to the two labels are kept for the TToolbarFit call further down, which
    // takes both.
    auto* label3 = new TElidedLabel(tr("Хардуерно декодиране"), PHead);
    Label3 = label3;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setToolTip(Label3->text()); // read whole where a narrow toolbar cuts it
    CBHwdNew = new QComboBox(PHead);
    CBHwdNew->setObjectName(QStringLiteral("CBHwdNew"));
    CBHwdNew->addItems(zelto::hardwareDecodingChoices());
    // The description is stored under the tooltip role because TDescribedEntries reads it from
    // there; the entry's own text remains the bare choice.
    for (int i = 0; i < CBHwdNew->count(); ++i)
        CBHwdNew->setItemData(i, zelto::hardwareDecodingDescription(CBHwdNew->itemText(i)), Qt::ToolTipRole);
    CBHwdNew->setItemDelegate(new TDescribedEntries(CBHwdNew));
    // The open list is as wide as the descriptions; the closed box keeps its width in the toolbar.
    QAbstractItemView* hwdList = CBHwdNew->view();
    // Measured after the delegate is set, because the column's size hint comes from the delegate
    // and so includes the descriptions. The two frame edges and a scroll bar are added, or they
    // would cover the end of the longest line.
    hwdList->setMinimumWidth(hwdList->sizeHintForColumn(0) + 2 * hwdList->frameWidth() +
        hwdList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    CBHwdNew->setCurrentIndex(0);
    auto* label2 = new TElidedLabel(tr("Макс възпроизвеждания"), PHead);
    Label2 = label2;
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setToolTip(tr("Максимални последни възпроизвеждания"));
    cxMAX_RECENT_FILES = new QSpinBox(PHead);
    cxMAX_RECENT_FILES->setObjectName(QStringLiteral("cxMAX_RECENT_FILES"));
    // The range has to be set before a larger value arrives: a QSpinBox starts with 0 to 99, so a
    // value of 150 would otherwise be cut to 99.
    cxMAX_RECENT_FILES->setRange(1, 200);
    cxMAX_RECENT_FILES->setValue(20);
    cxMAX_RECENT_FILES->setToolTip(tr("Макс последни възпроизвеждания"));
    BOKM = new QPushButton(QStringLiteral("✓"), PHead);
    BOKM->setObjectName(QStringLiteral("BOKM"));
    BOKM->setToolTip(tr("Потвърждение на максимални последни възпроизвеждания"));
    BOKM->setFixedWidth(zelto::scaled(28, Scale));
    row->addWidget(Label3);
    row->addSpacing(4);
    row->addWidget(CBHwdNew);
    row->addSpacing(8);
    row->addWidget(Label2);
    row->addSpacing(4);
    row->addWidget(cxMAX_RECENT_FILES);
    row->addWidget(BOKM);
    // Takes up the spare width, which keeps the group above at the left and the group below at the
    // right.
    row->addStretch(1);

    // Right group, listed here from the left; SBExit sits at the right edge.
    cxRecent = MakeToolButton(
        PHead, "cxRecent", tr("Последни възпроизвеждания"), QStringLiteral("recentfiles"), 50, kToolButtonHeight, true);
    SBWebCam = MakeToolButton(
        PHead, "SBWebCam", zelto::UiTexts::WebCamera(), QStringLiteral("web-camera"), 50, kToolButtonHeight, true);
    SBRotate =
        MakeToolButton(PHead, "SBRotate", tr("Завъртане"), QStringLiteral("rotate"), 50, kToolButtonHeight, true);
    SBZoom = MakeToolButton(PHead, "SBZoom", tr("Мащабиране"), QStringLiteral("zoom"), 50, kToolButtonHeight, true);
    AspectRatio = MakeToolButton(PHead, "AspectRatio", tr("Съотношение на картината"), QStringLiteral("aspect-ratio"),
        50, kToolButtonHeight, true);
    QToolButton* wallButton =
        MakeToolButton(PHead, "SBWall", tr("Стена от камери"), QStringLiteral("4"), 50, kToolButtonHeight, true);
    // The wall button is held in a local variable and not in a member, so it is connected here,
    // where it can still be reached.
    connect(wallButton, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBWallClick);
    SBFullScreen = MakeToolButton(
        PHead, "SBFullScreen", zelto::UiTexts::FullScreen(), QStringLiteral("fullscreen"), 50, kToolButtonHeight, true);
    SBAbout = MakeToolButton(
        PHead, "SBAbout", tr("Помощ / За програмата"), QStringLiteral("about"), 60, kToolButtonHeight, true);
    SBAbout->setMenu(PopupAbout);
    // The button then has two parts: the arrow opens PopupAbout, while a click on the face still
    // emits clicked and reaches SBAboutClick().
    SBAbout->setPopupMode(QToolButton::MenuButtonPopup);
    SBExit =
        MakeToolButton(PHead, "SBExit", zelto::UiTexts::Exit(), QStringLiteral("exit"), 50, kToolButtonHeight, true);
    for (QToolButton* button :
        {cxRecent, SBWebCam, wallButton, SBRotate, SBZoom, AspectRatio, SBFullScreen, SBAbout, SBExit})
        row->addWidget(button);
    m_cToolbarFit = new TToolbarFit(
        PHead, SBVolume, zelto::scaled(kVolumeWidth, Scale), zelto::scaled(kVolumeLeastWidth, Scale), {label2, label3});

    connect(SBPlay, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBPlayClick);
    connect(SBPause, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBPauseClick);
    connect(SBStop, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBStopClick);
    connect(SBExit, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBExitClick);
    connect(SBAbout, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBAboutClick);
    connect(cxRecent, &QToolButton::clicked, this, &Tfrmzeltoplayer::cxRecentClick);
    connect(SBWebCam, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBWebCamClick);
    // activated is emitted when the user picks an entry, not when code sets the index, so putting
    // a stored choice into the box does not count as a change by the user.
    connect(CBHwdNew, &QComboBox::activated, this, [this](int) { CBHwdNewPropertiesChange(); });
    connect(BOKM, &QPushButton::clicked, this, &Tfrmzeltoplayer::BOKMClick);
}

// Stacks the search box, its button, the camera tree and the add button. The tree has stretch 1
// and takes the height the others leave. It gets no model here.
void Tfrmzeltoplayer::CreateCameraPanel()
{
    PanelCameras = new QWidget(this);
    PanelCameras->setObjectName(QStringLiteral("PanelCameras"));
    // Since the splitter does not collapse its children, this is also the narrowest the user can
    // drag the panel.
    PanelCameras->setMinimumWidth(zelto::scaled(60, Scale));
    auto* column = new QVBoxLayout(PanelCameras);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    edSearch = new QLineEdit(PanelCameras);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    cxSearchDX = new QPushButton(zelto::UiTexts::Search(), PanelCameras);
    cxSearchDX->setObjectName(QStringLiteral("cxSearchDX"));
    cxSearchDX->setFixedHeight(zelto::scaled(22, Scale));
    cxDBCamera = new QTreeView(PanelCameras);
    cxDBCamera->setObjectName(QStringLiteral("cxDBCamera"));
    cxDBCamera->setRootIsDecorated(false);
    // Ctrl and Shift select several cameras, so code working on the selection has to expect more
    // than one row.
    cxDBCamera->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxDBCamera->header()->hide();
    cxDBCamera->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the signal gives the point in the viewport's coordinates, so it is
    // mapped through the viewport. Mapping through the tree itself would shift the menu by the
    // frame.
    connect(cxDBCamera, &QTreeView::customContextMenuRequested, this,
        [this](const QPoint& point) { PopupMenu1->popup(cxDBCamera->viewport()->mapToGlobal(point)); });
    auto* hint = new TEmptyViewHint(cxDBCamera, tr("Няма камери.\nДобавете камера с бутона „+“ отдолу."));
    hint->setObjectName(QStringLiteral("LNoCameras"));
    SBAdd = new QToolButton(PanelCameras);
    SBAdd->setObjectName(QStringLiteral("SBAdd"));
    SBAdd->setToolTip(zelto::UiTexts::Add());
    SBAdd->setIcon(Icon32(QStringLiteral("add")));
    SBAdd->setIconSize(QSize(zelto::scaled(32, Scale), zelto::scaled(32, Scale)));
    SBAdd->setFixedHeight(zelto::scaled(37, Scale));
    SBAdd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SBAdd->setAutoRaise(true);

    column->addWidget(edSearch);
    column->addWidget(cxSearchDX);
    column->addWidget(cxDBCamera, 1);
    column->addWidget(SBAdd);
    connect(cxSearchDX, &QPushButton::clicked, this, &Tfrmzeltoplayer::cxSearchDXClick);
    connect(SBAdd, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBAddClick);
}

// Sets up the tab pages, which start empty, and the ways tabs are opened by a drop, chosen and
// closed with the mouse.
void Tfrmzeltoplayer::CreateTabControl()
{
    cxPageVideo = new QTabWidget(this);
    cxPageVideo->setObjectName(QStringLiteral("cxPageVideo"));
    cxPageVideo->setTabsClosable(true);
    // Dragging a tab changes its index, so an index identifies a tab only for the moment and
    // should not be stored.
    cxPageVideo->setMovable(true);
    cxPageVideo->setDocumentMode(true);
    // The state icons of the camera tabs, as sharp as the rest at any Scale.
    cxPageVideo->setIconSize(QSize(zelto::scaled(16, Scale), zelto::scaled(16, Scale)));
    cxPageVideo->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dropped addresses go through PlayAddresses(), the same call that plays the addresses given
    // to the constructor.
    new TTabDropTarget(cxPageVideo, [this](const QStringList& yAddresses) { PlayAddresses(yAddresses); });
    connect(cxPageVideo, &QTabWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The menu's items act on the active tab: the tab under the pointer becomes it first.
        QTabBar* bar = cxPageVideo->tabBar();
        // The point is relative to the whole tab widget, but tabAt() expects it relative to the
        // bar. Away from the tabs it returns -1, and the active tab stays as it is.
        const int nIndex = bar->tabAt(bar->mapFrom(cxPageVideo, point));
        if (nIndex >= 0)
            cxPageVideo->setCurrentIndex(nIndex);
        PopupClose->popup(cxPageVideo->mapToGlobal(point));
    });
    connect(cxPageVideo, &QTabWidget::currentChanged, this, [this](int) { cxPageVideoChange(); });
    // QTabWidget merely reports the click on a close button; the tab goes away through the code
    // below.
    connect(cxPageVideo, &QTabWidget::tabCloseRequested, this, [this](int nIndex) {
        bool bCanClose = true;
        // The handler answers through its second argument: the tab is closed unless it sets the
        // flag to false.
        cxPageVideoCanCloseEx(nIndex, bCanClose);
        if (!bCanClose)
            return;
        // The page is fetched before removeTab(), because afterwards the same index names the next
        // tab or none. removeTab() does not delete the page, so that is done here; when the active
        // tab is closed, cxPageVideoChange() runs in between, with the old page still alive but no
        // longer among the tabs.
        QWidget* page = cxPageVideo->widget(nIndex);
        cxPageVideo->removeTab(nIndex);
        delete page;
    });
}

// Fills the bottom bar: snapshot and recording buttons, the recording time and the connection text
// at the left, skins and the single-tab box at the right. Needs PopupDevExSkin to exist.
void Tfrmzeltoplayer::CreateFooter()
{
    PFoter = new QFrame(this);
    PFoter->setObjectName(QStringLiteral("PFoter"));
    PFoter->setFixedHeight(zelto::scaled(kFooterHeight, Scale));
    auto* row = new QHBoxLayout(PFoter);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);

    SBScreenShot = MakeToolButton(PFoter, "SBScreenShot", zelto::UiTexts::ScreenShot(), QStringLiteral("screenshot"),
        kFooterButtonWidth, kFooterButtonHeight, false);
    SBRecord = MakeToolButton(
        PFoter, "SBRecord", tr("Запис"), QStringLiteral("record"), kFooterButtonWidth, kFooterButtonHeight, false);
    SBStopRecording = MakeToolButton(PFoter, "SBStopRecording", tr("Стоп на записа"), QStringLiteral("StopRecord"),
        kFooterButtonWidth, kFooterButtonHeight, false);
    m_cRecordGroup = new TToggleGroup(this);
    m_cRecordGroup->addButton(SBRecord);
    m_cRecordGroup->addButton(SBStopRecording);
    row->addWidget(SBScreenShot);
    row->addWidget(SBRecord);
    row->addWidget(SBStopRecording);
    LRecording = new QLabel(PFoter);
    LRecording->setObjectName(QStringLiteral("LRecording"));
    LRecording->setStyleSheet(QStringLiteral("QLabel { color: #d00000; font-weight: bold; }"));
    // Hidden from the start, so an idle window shows no red recording text.
    LRecording->hide();
    row->addSpacing(8);
    row->addWidget(LRecording);
    // Ticks more often than the seconds it shows, so that none is skipped.
    m_cRecordClock = new QTimer(this);
    m_cRecordClock->setInterval(250);
    connect(m_cRecordClock, &QTimer::timeout, this, &Tfrmzeltoplayer::ShowRecordingTime);
    LConnection = new QLabel(PFoter);
    LConnection->setObjectName(QStringLiteral("LConnection"));
    row->addSpacing(8);
    row->addWidget(LConnection);
    row->addStretch(1);

    BtnStyle = new QToolButton(PFoter);
    BtnStyle->setObjectName(QStringLiteral("BtnStyle"));
    BtnStyle->setText(tr("Кожи"));
    BtnStyle->setFixedWidth(zelto::scaled(90, Scale));
    BtnStyle->setMenu(PopupDevExSkin);
    BtnStyle->setPopupMode(QToolButton::MenuButtonPopup);
    CbSingleTab = new QCheckBox(tr("Единичен таб  "), PFoter);
    CbSingleTab->setObjectName(QStringLiteral("CbSingleTab"));
    CbSingleTab->setToolTip(tr("Възпроизвеждане на видеото на единичен таб"));
    row->addWidget(BtnStyle);
    row->addSpacing(8);
    row->addWidget(CbSingleTab);

    connect(BtnStyle, &QToolButton::clicked, this, &Tfrmzeltoplayer::BtnStyleClick);
    // clicked is emitted for the user's click but not for setChecked(), so setting the box from
    // code does not run the change handler.
    connect(CbSingleTab, &QCheckBox::clicked, this, [this](bool) { CbSingleTabPropertiesChange(); });
}

void Tfrmzeltoplayer::CreateActions()
{
    // The two zoom actions are members because DisableEnableControls() switches them together with
    // the buttons; otherwise their keys would go on working with nothing playing.
    AZoomPlus = zelto::AddWindowShortcut(this, "AZoomPlus", QKeySequence(Qt::CTRL | Qt::Key_H));
    AZoomMinus = zelto::AddWindowShortcut(this, "AZoomMinus", QKeySequence(Qt::CTRL | Qt::Key_G));
    AHelp = zelto::AddWindowShortcut(this, "AHelp", QKeySequence(Qt::Key_F1));
    AAbout = zelto::AddWindowShortcut(this, "AAbout", QKeySequence(Qt::Key_F2));
    connect(AAbout, &QAction::triggered, this, &Tfrmzeltoplayer::N10Click);
    connect(AHelp, &QAction::triggered, this, &Tfrmzeltoplayer::AHelpExecute);
}

// Makes the menus before the widgets that open them. Items connected here do not depend on the
// playing picture; the aspect, zoom and rotation items are only created.
void Tfrmzeltoplayer::CreateMenus()
{
    PopupClose = new QMenu(this);
    PopupClose->setObjectName(QStringLiteral("PopupClose"));
    C1 = MakeMenuItem(PopupClose, "C1", tr("Затваря активния таб"), false);
    Close1 = MakeMenuItem(PopupClose, "Close1", tr("Затваря всички табове"), false);
    c2 = MakeMenuItem(PopupClose, "c2", tr("Затваря всички табове освен активния"), false);
    connect(C1, &QAction::triggered, this, &Tfrmzeltoplayer::C1Click);
    // The question about running recordings is put before Close1Click(), as closeEvent() puts its
    // own before FormClose(). The destructor calls Close1Click() without one.
    connect(Close1, &QAction::triggered, this, [this] {
        if (CloseAgreed(AllTabs(), tr("Някой от табовете записва. Да се спрат ли записите и да се затворят табовете?")))
            Close1Click();
    });
    connect(c2, &QAction::triggered, this, &Tfrmzeltoplayer::c2Click);

    PopupAspectRatio = new QMenu(this);
    PopupAspectRatio->setObjectName(QStringLiteral("PopupAspectRatio"));
    A1 = MakeMenuItem(PopupAspectRatio, "A1", zelto::UiTexts::ByDefault(), true);
    // Object name and caption. The names do not follow the ratios (N431 is the entry for 16:9), so
    // take the ratio from the caption; a tab also remembers its choice by caption, in
    // TTabData::ChosenAspect.
    const std::pair<const char*, const char*> aspectItems[] = {
        {"N41", "4:3"},
        {"N431", "16:9"},
        {"N11", "1:1"},
        {"N51", "5:4"},
        {"N541", "11:8"},
        {"N12", "14:10"},
        {"N14101", "3:2"},
        {"N13", "14:9"},
        {"N1491", "16:10"},
        {"N21", "2.35:1"},
    };
    for (const auto& item : aspectItems)
        MakeMenuItem(PopupAspectRatio, item.first, QString::fromUtf8(item.second), true);

    PopupZoom = new QMenu(this);
    PopupZoom->setObjectName(QStringLiteral("PopupZoom"));
    D1 = MakeMenuItem(PopupZoom, "D1", zelto::UiTexts::ByDefault(), true);
    Zoom1 = MakeMenuItem(PopupZoom, "Zoom1", tr("Мащабиране +"), true);
    // If this item and AZoomPlus were both active for Ctrl+H in the window, Qt would find the key
    // ambiguous and trigger neither.
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    Zoom1->setShortcutContext(Qt::WidgetShortcut); // shown only; AZoomPlus owns the key
    Zoom2 = MakeMenuItem(PopupZoom, "Zoom2", tr("Мащабиране -"), true);
    Zoom2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom2->setShortcutContext(Qt::WidgetShortcut);
    EnterZoom1 = MakeMenuItem(PopupZoom, "EnterZoom1", tr("Въведете мащабиране"), true);

    PopupRotate = new QMenu(this);
    PopupRotate->setObjectName(QStringLiteral("PopupRotate"));
    NormalPosition1 = MakeMenuItem(PopupRotate, "NormalPosition1", tr("Нормална позиция"), true);
    Rotate90clockwise1 =
        MakeMenuItem(PopupRotate, "Rotate90clockwise1", tr("Завъртете на 90 по часовниковата стрелка"), true);
    Rotate180clockwise1 =
        MakeMenuItem(PopupRotate, "Rotate180clockwise1", tr("Завъртете на 180 по часовниковата стрелка"), true);
    Rotate270clockwise1 =
        MakeMenuItem(PopupRotate, "Rotate270clockwise1", tr("Завъртете на 270 по часовниковата стрелка"), true);

    PopupHistory = new QMenu(this);
    PopupHistory->setObjectName(QStringLiteral("PopupHistory"));
    // A QMenu does not show the tooltips of its items unless told to.
    PopupHistory->setToolTipsVisible(true);
    // Made apart from the menu: its rebuilds put them back at the top. The keys are TPlayerKeys'.
    AOpenFile = new QAction(tr("Отвори файл…") + QStringLiteral("\tCtrl+O"), this);
    // The window is the parent, not the menu: QMenu::clear() deletes the actions a menu owns, and
    // this one has to outlive that.
    AOpenFile->setObjectName(QStringLiteral("AOpenFile"));
    // The text after the tab character is drawn in the menu's shortcut column but registers no
    // key.
    AOpenAddress = new QAction(tr("Отвори адрес…") + QStringLiteral("\tCtrl+L"), this);
    AOpenAddress->setObjectName(QStringLiteral("AOpenAddress"));
    connect(AOpenFile, &QAction::triggered, this, &Tfrmzeltoplayer::AOpenFileClick);
    connect(AOpenAddress, &QAction::triggered, this, &Tfrmzeltoplayer::AOpenAddressClick);

    PopupAbout = new QMenu(this);
    PopupAbout->setObjectName(QStringLiteral("PopupAbout"));
    N9 = MakeMenuItem(PopupAbout, "N9", tr("Помощ (F1)"), false);
    N9->setIcon(Icon32(QStringLiteral("help")));
    N10 = MakeMenuItem(PopupAbout, "N10", tr("За програмата (F2)"), false);
    N10->setIcon(Icon32(QStringLiteral("about")));
    connect(N10, &QAction::triggered, this, &Tfrmzeltoplayer::N10Click);
    connect(N9, &QAction::triggered, this, &Tfrmzeltoplayer::N9Click);
    PopupAbout->addSeparator();
    OpenScreenShots1 = MakeMenuItem(PopupAbout, "OpenScreenShots1", tr("Папка със снимките на екрана"), false);
    OpenScreenShots1->setIcon(Icon32(QStringLiteral("screenshot")));
    connect(OpenScreenShots1, &QAction::triggered, this, &Tfrmzeltoplayer::OpenScreenShotsClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    P1 = MakeMenuItem(PopupMenu1, "P1", zelto::UiTexts::Play(), false);
    P1->setIcon(Icon32(QStringLiteral("play")));
    connect(P1, &QAction::triggered, this, &Tfrmzeltoplayer::P1Click);
    P2 = MakeMenuItem(PopupMenu1, "P2", TFrmOnvifDiscovery::Caption(), false);
    connect(P2, &QAction::triggered, this, &Tfrmzeltoplayer::P2Click);
    QAction* wall = MakeMenuItem(PopupMenu1, "PWall", tr("Към нова стена"), false);
    wall->setIcon(Icon32(QStringLiteral("4")));
    connect(wall, &QAction::triggered, this, &Tfrmzeltoplayer::PWallClick);

    CreateSkinMenu();
}

// Builds the floating bar with its own play, pause and stop buttons. Their clicks go to the same
// slots as those of the toolbar, which is hidden in full screen.
void Tfrmzeltoplayer::CreateFSBar()
{
    // With these flags the bar is a separate top-level window, although this window owns it. That
    // is why the focus handler and eventFilter() compare against FSBar as well as against this
    // window.
    FSBar = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FSBar->setObjectName(QStringLiteral("FSBar"));
    // 180 of 255 is an opacity of about 0.71, so the picture shows through the bar.
    FSBar->setWindowOpacity(180.0 / 255.0);
    FSBar->resize(width(), zelto::scaled(41, Scale));
    auto* frame = new QVBoxLayout(FSBar);
    frame->setContentsMargins(0, 0, 0, 0);
    FsPan = new QWidget(FSBar);
    FsPan->setObjectName(QStringLiteral("FsPan"));
    QPalette black = FsPan->palette();
    black.setColor(QPalette::Window, Qt::black);
    FsPan->setPalette(black);
    FsPan->setAutoFillBackground(true);
    FSBar->setPalette(black);
    FSBar->setAutoFillBackground(true);
    frame->addWidget(FsPan);

    auto* row = new QHBoxLayout(FsPan);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const int nButtonWidth = zelto::scaled(40, Scale);
    m_cFSBarGroup = new TToggleGroup(this);
    // Takes the tooltip from the matching toolbar button, so the two cannot differ in wording. It
    // uses row and FsPan, which therefore have to be made first.
    auto makeButton = [&](const char* sName, QToolButton* model, const QString& sIcon) {
        auto* button = MakeToolButton(FsPan, sName, model->toolTip(), sIcon, nButtonWidth, FSBar->height(), true);
        // Replaces the icon MakeToolButton() has just set with one drawn for the bar's black
        // background.
        button->setIcon(IconOnBlack32(sIcon));
        m_cFSBarGroup->addButton(button);
        row->addWidget(button);
        return button;
    };
    FSBarPlay = makeButton("FSBarPlay", SBPlay, QStringLiteral("play"));
    FSBarPause = makeButton("FSBarPause", SBPause, QStringLiteral("pause"));
    FSBarStop = makeButton("FSBarStop", SBStop, QStringLiteral("stop"));
    row->addStretch(1);
    connect(FSBarPlay, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBPlayClick);
    connect(FSBarPause, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBPauseClick);
    connect(FSBarStop, &QToolButton::clicked, this, &Tfrmzeltoplayer::SBStopClick);
    // Stays hidden until full screen asks for it; VideoFullScreen(false) hides it again.
    FSBar->hide();
}

// Start-up and close --------------------------------------------------------------------------

void Tfrmzeltoplayer::FormCreate()
{
    Scale = CurrentScale();
    // On failure no set-up step runs here, so the stored settings are not yet in force; they are
    // read when a catalogue is opened later.
    if (!OpenCatalogue()) {
        // Nothing plays, whatever else the failed start-up skips.
        DisableEnableControls(false);
        return;
    }
    // Nothing plays yet, so the playback controls are off before the steps below run.
    DisableEnableControls(false);
    RunSetUpSteps(true);
}

// The first addresses are asked for as soon as the window and the settings they play with are there;
// the catalogue and the rest of the start-up follow while they connect. A catalogue that does not open
// leaves them playing under the names of their addresses.
void Tfrmzeltoplayer::FormCreatePlayingFirst(const QStringList& yAddresses)
{
    Scale = CurrentScale();
    DisableEnableControls(false);
    // Applies the decoding, output, transport, tab and recording settings first, so that the first
    // player already starts with them. The skin, the history menu and the camera list wait.
    RunSetUpSteps(true, ESetUpSteps::ForPlaying);
    CentreOnScreen();
    // Shown before playing: the first show runs FormShow(), which sets TabSerial to 0, and that
    // has to happen before the first tabs are made.
    show();
    // Marks the plays begun by this one call. Plays waiting in m_yPlayedFirst are written to the
    // history by TakeCameraNamesForTabs() below.
    m_bPlayingFirst = true;
    PlayAddresses(yAddresses);
    m_bPlayingFirst = false;
    const bool bCatalogue = OpenCatalogue();
    // Without a catalogue the remaining steps are left out, but the tabs keep playing and the call
    // below still runs.
    if (bCatalogue)
        RunSetUpSteps(true, ESetUpSteps::AfterPlaying);
    TakeCameraNamesForTabs();
}

// Tabs opened before the catalogue take their cameras' names now, and their plays go into the history.
void Tfrmzeltoplayer::TakeCameraNamesForTabs()
{
    for (int i = 0; i < cxPageVideo->count(); ++i) {
        TTabSheet* sheet = TabAt(i);
        if (!sheet || !sheet->Data)
            continue;
        // Looked up again by the address the sheet remembers, since the title it was opened with
        // could not come from the catalogue.
        const QString sTitle = TitleOfAddress(sheet->RememberedUrl);
        if (sTitle == sheet->Data->Title)
            continue;
        sheet->Data->Title = sTitle;
        cxPageVideo->setTabText(i, sTitle);
        // The window's caption describes the active tab, so renaming a tab in the background must
        // not change it.
        if (sheet == ActiveTab())
            SetCaptionForPlay(sheet->RememberedUrl, sTitle);
    }
    // exchange() empties the member before the loop starts: the loop walks a list of its own, and
    // a second call would not record the same plays again.
    for (const QString& sUrl : std::exchange(m_yPlayedFirst, {}))
        RecordPlay(sUrl, TitleOfAddress(sUrl));
    UpdatePtz();
}

// A step that fails is reported and the next one still runs: the window opens all the same.
// A catalogue opened only after start-up runs them too, so the stored settings are in force
// before anything is played or written back; the window, already shown, keeps its place.
void Tfrmzeltoplayer::RunSetUpSteps(bool bWithWindowState, ESetUpSteps eWhich)
{
    struct Step {
        bool bForPlaying; // needed before the first address plays (or the window shows)
        std::function<void()> fnRun;
    };
    // The steps run in the order of this table. With ForPlaying the eight marked true run; with
    // AfterPlaying the other three do: the skin, the history menu and the camera list.
    const Step steps[] = {
        {true, [this] { ReadRegHardwareDecoding(); }},
        {true, [this] { ReadRegVideoOutput(); }},
        {true, [this] { ReadRegRtspTransport(); }},
        {false, [this] { ReadRegStyle(); }},
        {true,
            [this, bWithWindowState] {
                // False is for a catalogue opened when the window is already on the screen: its
                // place and size are then left alone.
                if (bWithWindowState)
                    ReadRegWindowState();
            }},
        {true, [this] { ReadRegSingleTab(); }},
        {true, [this] { ReadRegMaxRecentFiles(); }},
        {true, [this] { ReadRegRecordSegment(); }},
        {false, [this] { LoadHistoryToMenu(); }},
        {false, [this] { SetUpCameraList(); }},
        {true, [this] { ReadRegMaxTabsAtOnce(); }},
    };
    // The flag is compared with the phase asked for: under AfterPlaying the right side is false,
    // so steps marked false match. All skips the comparison.
    for (const Step& step : steps)
        if (eWhich == ESetUpSteps::All || step.bForPlaying == (eWhich == ESetUpSteps::ForPlaying))
            TZeltoApplication::Run(step.fnRun);
}

void Tfrmzeltoplayer::FormShow()
{
    // Runs on the first show alone, guarded by m_bFormShown; a later reset would start the
    // numbering again while tabs are open.
    TabSerial = 0;
}

// Writes the window state, closes the tabs, then closes the catalogue, so the tabs still find it
// open while they go. Recordings end here without a question, because closeEvent() has already
// asked.
void Tfrmzeltoplayer::FormClose()
{
    // Every step runs even when one before it fails: settings that cannot be written must not
    // leave the players running or cost the catalogue its pending row.
    const auto fnRun = m_bUnattended ? &TZeltoApplication::RunUnattended : &TZeltoApplication::Run;
    fnRun([this] { WriteRegWindowState(); });
    fnRun([this] { Close1Click(); });
    fnRun([this] { CloseCatalogue(); });
}

// Saves what would be lost, for an end in which the window can no longer be used: window state,
// recordings, walls and catalogue. Unlike FormClose() it does not close the tabs or free their
// players.
void Tfrmzeltoplayer::KeepAllWithoutTheDisplay()
{
    SetUnattended();
    TZeltoApplication::RunUnattended([this] { WriteRegWindowState(); });
    // Stopping makes libmpv close the running file, which is complete only from then on. One run
    // per tab keeps a failure in one recording from leaving the others open.
    for (TTabSheet* sheet : AllTabs())
        if (sheet->Data && sheet->Data->Recording)
            TZeltoApplication::RunUnattended([sheet] { sheet->Data->Recording->Stop(); });
    // Saved before the catalogue is closed, because the walls are built on it. There may be none
    // yet.
    if (m_cWalls)
        TZeltoApplication::RunUnattended([this] { m_cWalls->SaveNow(); });
    TZeltoApplication::RunUnattended([this] { CloseCatalogue(); });
}

// Drops what the window holds besides its tabs. It expects the tab players to be gone, so it comes
// after Close1Click().
void Tfrmzeltoplayer::FormDestroy()
{
    cPlayer = nullptr; // the tabs own their players, and the close sequence has freed them
    FreePanePlayers();
    // Deleting null does nothing, so a window that has not made the bar passes here too. The
    // buttons die with the bar, which is why their pointers are cleared along with it.
    delete FSBar;
    FSBar = nullptr;
    FsPan = nullptr;
    FSBarPlay = FSBarPause = FSBarStop = nullptr;
}

void Tfrmzeltoplayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A change of the window's flags (full screen) hides and shows it again: the first show's steps run once.
    if (!event->spontaneous() && !m_bFormShown) {
        // Set before FormShow(), so a show event arriving from within it cannot start it twice.
        // Spontaneous events, such as restoring a minimised window, come from the window system
        // and do not count.
        m_bFormShown = true;
        FormShow();
    }
}

void Tfrmzeltoplayer::closeEvent(QCloseEvent* event)
{
    // Refusing keeps everything as it was: the event is ignored, the window stays open and the
    // recordings go on.
    if (!CloseAgreed(AllTabs(), tr("Тече запис. Да се спре ли записът и да се затвори програмата?"))) {
        event->ignore();
        return;
    }
    // Moving cameras are stopped while their tabs still exist; FormClose() closes those next.
    StopAllPtzAndWait();
    FormClose();
    QWidget::closeEvent(event);
}

// Installed on the application, so it receives the events of the program's other windows as well;
// each branch has to check whose event it is. Returning true keeps the event from the control it
// was meant for.
bool Tfrmzeltoplayer::eventFilter(QObject* watched, QEvent* event)
{
    // Qt delivers a key to the native window object before the widget. Testing for a widget leaves
    // out that first delivery, which would handle the key twice, and makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The floating bar is a window of its own; Esc over it leaves full screen too.
        if (widget->window() == this || (FSBar && widget->window() == FSBar)) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            // Esc leaves full screen but is still passed on to the control, whereas a key taken by
            // PlayerKeyTyped() is not. In a dialog Esc does not get here, since a dialog is a
            // window of its own.
            if (keyEvent->key() == Qt::Key_Escape)
                FormKeyPress(QChar(27));
            else if (PlayerKeyTyped(widget, keyEvent))
                return true;
        }
    }
    // The widget test comes first because the cast depends on it. A wheel turn that
    // PictureWheelTurned() does not take goes on to scroll the control under the pointer.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        PictureWheelTurned(static_cast<QWidget*>(watched), static_cast<QWheelEvent*>(event)))
        return true;
    // There is no window test here: a key pressed in this window may be released after the focus
    // has moved elsewhere, and the release still has to be noticed.
    if (event->type() == QEvent::KeyRelease && PtzKeyReleased(*static_cast<QKeyEvent*>(event)))
        return true;
    // Covers this window losing its active state, when a steering key's release may go to another
    // program.
    if (event->type() == QEvent::WindowDeactivate && watched == this)
        StopAllPtz();
    return QWidget::eventFilter(watched, event);
}

void Tfrmzeltoplayer::FormKeyPress(QChar Key)
{
    // 27 is the character code of Esc, the one key eventFilter() passes on to here.
    if (Key.unicode() == 27)
        VideoFullScreen(false);
}

void Tfrmzeltoplayer::SBExitClick()
{
    // Goes through closeEvent(), so leaving by this button also asks about running recordings.
    close();
}

// The playback group -------------------------------------------------------------------------

void Tfrmzeltoplayer::DisableEnableControls(bool IsEnable)
{
    // SBPlay is missing on purpose of this list's use: with nothing playing, it is the button that
    // starts something.
    const QList<QWidget*> controls = {
        SBMute, SBVolume, SBPause, SBStop, SBRecord, SBScreenShot, SBStopRecording, AspectRatio, SBZoom, SBRotate};
    for (QWidget* control : controls)
        control->setEnabled(IsEnable);
    // The zoom keys work without their menu being open, so they have to be switched separately
    // from the SBZoom button.
    AZoomPlus->setEnabled(IsEnable);
    AZoomMinus->setEnabled(IsEnable);
}

// The state with nothing playing: the picture and sound controls are off, play is available, and
// the footer's connection text is cleared.
void Tfrmzeltoplayer::DisableAllUI()
{
    DisableEnableControls(false);
    SBPlay->setEnabled(true);
    LConnection->clear();
    ShowRecordingTime();
}

// Switches between the bare picture and the normal window. The surrounding panels and the tab bar
// are hidden, not destroyed, so they come back with their contents.
void Tfrmzeltoplayer::VideoFullScreen(bool IsON)
{
    PanelCameras->setVisible(!IsON);
    PHead->setVisible(!IsON);
    PFoter->setVisible(!IsON);
    cxPageVideo->tabBar()->setVisible(!IsON);
    QPalette palette = cxPageVideo->palette();
    // In full screen the area around the picture is black; on leaving it takes the application's
    // button colour again.
    palette.setColor(QPalette::Window, IsON ? QColor(Qt::black) : qApp->palette().color(QPalette::Button));
    cxPageVideo->setPalette(palette);
    cxPageVideo->setAutoFillBackground(true);
    // SkinName itself is not changed here, so leaving full screen can hand the user's skin back.
    ApplySkin(IsON ? QString() : SkinName);
    // Changing a window flag makes Qt hide the window, so the flag is touched only when it
    // differs, and a show call follows in both branches.
    const bool bFrameless = windowFlags().testFlag(Qt::FramelessWindowHint);
    if (IsON) {
        if (!bFrameless)
            setWindowFlag(Qt::FramelessWindowHint, true);
        // Full screen here is a maximised window without a frame, not Qt's own full-screen state;
        // code asking isFullScreen() would not recognise it.
        showMaximized();
    } else {
        if (bFrameless)
            setWindowFlag(Qt::FramelessWindowHint, false);
        showNormal();
        // The floating bar belongs to full screen only.
        if (FSBar)
            FSBar->hide();
    }
}

void Tfrmzeltoplayer::SetMuteIcon(bool bMuted)
{
    SBMute->setIcon(Icon32(bMuted ? QStringLiteral("SpeakerMute") : QStringLiteral("speaker")));
    // The icon's name is kept as a property, so the state can be read back without comparing
    // pictures. It has to change together with the icon above.
    SBMute->setProperty("iconName", bMuted ? QStringLiteral("SpeakerMute") : QStringLiteral("speaker"));
}
