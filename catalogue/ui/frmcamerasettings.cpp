/*
 * Builds and runs the modal catalogue editor: a grid over the shared catalogue model, a button bar
 * above and below it, and a context menu that calls the same slots as the buttons. The query holds
 * the current row and any unsaved one, so the handlers act through it and the grid follows. Those
 * that read or change rows first commit the open cell editor. Marks are kept apart from the
 * records, by bookmark; deleting and playing use the marked rows when there are some and the
 * current row otherwise. Sorting and closing go through LeavePendingRow, which saves the row or
 * asks before dropping it.
 */
#include "catalogue/ui/frmcamerasettings.h"

#include "catalogue/ui/frmonvifdiscovery.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/cameramodel.h"
#include "catalogue/cameraquery.h"
#include "catalogue/streamaddress.h"
#include "catalogue/ui/cameragrid.h"
#include "catalogue/ui/cameragriddelegate.h"
#include "catalogue/ui/cameralist.h"
#include "catalogue/ui/cataloguehost.h"
#include "catalogue/ui/frmmulticam.h"
#include "settings/logcategories.h"
#include "settings/scaling.h"
#include "widgets/iconlists.h"
#include "widgets/screenfit.h"
#include "widgets/togglegroup.h"
#include "widgets/uitexts.h"

using zelto::CameraFields;
using zelto::TCameraField;
using zelto::TCameraModel;

QString TFrmCameraSettings::CopyPrefix()
{
    // The trailing space is part of the text, since the source camera's name is appended directly:
    // "Gate" becomes "Копие на Gate".
    return tr("Копие на ");
}

QString TFrmCameraSettings::DeleteQuestion()
{
    return tr("Сигурни ли сте?");
}

QString TFrmCameraSettings::DiscardQuestion()
{
    return tr("Записът не е запазен. Да се откажат ли промените по него?");
}

namespace {

// Captions that a head button and its menu item share.
const char* const kSaveCaption = QT_TRANSLATE_NOOP("TFrmCameraSettings", "Запис");
// The macro only marks the literal for the translation tools. The lookup happens in tr() when the
// window is built, so the context named here must stay the class name.
const char* const kCopyCaption = QT_TRANSLATE_NOOP("TFrmCameraSettings", "Копиране");
const char* const kDeleteCaption = QT_TRANSLATE_NOOP("TFrmCameraSettings", "Изтриване");
const char* const kMarkUnmarkCaption = QT_TRANSLATE_NOOP("TFrmCameraSettings", "Маркира/Размаркира");
const char* const kMarkAllCaption = QT_TRANSLATE_NOOP("TFrmCameraSettings", "Маркира всичко");
const char* const kClearCaption = QT_TRANSLATE_NOOP("TFrmCameraSettings", "Размаркира всичко");

// These sizes are unscaled; each goes through Scaled() where it is used, and a new one must do the
// same.
const int kBaseWidth = 1096;
const int kBaseHeight = 642;
// Bar heights leave one unit above and below the buttons: 50 + 1 + 1 = 52 here, and 26 + 1 + 1 =
// 28 for the footer.
const int kHeadHeight = 52;
const int kHeadButtonSize = 50;
const int kFooterHeight = 28;
const int kFooterButtonWidth = 41;
const int kFooterButtonHeight = 26;
const int kSearchButtonWidth = 90;
const int kUrlColumnWidth = 338;
const int kCommentColumnWidth = 243;

// The grid's columns, left to right; width and height have none.
const TCameraField kGridFields[] = {TCameraField::Name, TCameraField::Protocol, TCameraField::Url,
    TCameraField::Username, TCameraField::Password, TCameraField::Comment, TCameraField::SubStream};

} // namespace

// The owner must already have its camera model, because the initialiser list dereferences it and
// takes the query and the marks from there.
TFrmCameraSettings::TFrmCameraSettings(TCatalogueHost* owner)
    : QDialog(owner->HostWindow()), m_cOwner(owner), m_cModel(*owner->CameraModel()), m_cQuery(m_cModel.query()),
      m_cMarks(m_cQuery)
{
    setObjectName(QStringLiteral("FrmCameraSettings"));
    setWindowTitle(zelto::UiTexts::Settings());
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setModal(true);
    resize(Scaled(kBaseWidth), Scaled(kBaseHeight));
    new TScreenFit(this, TScreenFit::EAnchor::Owner);

    // CreateGrid has to come before CreateMenu, which attaches the context menu to DBSelect, and
    // all three widgets must exist before the layout takes them.
    CreateHead();
    CreateGrid();
    CreateFooter();
    CreateMenu();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PHead);
    layout->addWidget(DBSelect, 1);
    layout->addWidget(PFoter);

    // Only the field is used here, to put the cursor where the refused value is. With the window
    // as context object, the connection ends when the window is destroyed, though the query lives
    // on.
    connect(&m_cQuery, &zelto::TCameraQuery::checkFailed, this,
        [this](const QString&, TCameraField eField) { OnCheckFailed(eField); });
}

int TFrmCameraSettings::Scaled(int nBase) const
{
    return zelto::scaled(nBase, m_cOwner->HostScale());
}

// Layout -------------------------------------------------------------------------------------------

QToolButton* TFrmCameraSettings::MakeButton(QWidget* parent, const char* sName, const QString& sHint,
    const QString& sIcon, int nWidth, int nHeight, bool bLargeIcon)
{
    // The icon lists are built on the first call and kept for the rest of the run, so opening the
    // editor again does not build them anew.
    static const zelto::SvgIconList s_cLarge = zelto::SvgIconList::SVGIconImageList1();
    static const zelto::SvgIconList s_cSmall = zelto::SvgIconList::SVGIconImageList2();
    const zelto::SvgIconList& icons = bLargeIcon ? s_cLarge : s_cSmall;
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(sName));
    button->setToolTip(sHint);
    button->setAutoRaise(true);
    button->setFixedSize(Scaled(nWidth), Scaled(nHeight));
    button->setIcon(icons.icon(sIcon));
    button->setIconSize(QSize(Scaled(icons.size()), Scaled(icons.size())));
    return button;
}

QToolButton* TFrmCameraSettings::MakeCaptionButton(
    QWidget* parent, const char* sName, const QString& sCaption, const QString& sHint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(sName));
    button->setText(sCaption);
    button->setToolTip(sHint);
    button->setFixedSize(Scaled(kFooterButtonWidth), Scaled(kFooterButtonHeight));
    QFont heavy = button->font();
    heavy.setWeight(QFont::Black);
    button->setFont(heavy);
    return button;
}

void TFrmCameraSettings::CreateHead()
{
    PHead = new QFrame(this);
    PHead->setObjectName(QStringLiteral("PHead"));
    PHead->setFixedHeight(Scaled(kHeadHeight));
    auto* row = new QHBoxLayout(PHead);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    // Each call appends to the row, so the order of the calls below is the order of the buttons
    // from left to right.
    auto make = [&](const char* sName, const QString& sHint, const char* sIcon) {
        QToolButton* button =
            MakeButton(PHead, sName, sHint, QString::fromLatin1(sIcon), kHeadButtonSize, kHeadButtonSize, true);
        row->addWidget(button);
        return button;
    };
    SBAdd = make("SBAdd", zelto::UiTexts::Add(), "add");
    SBSave = make("SBSave", tr(kSaveCaption), "save");
    SBCopy = make("SBCopy", tr(kCopyCaption), "copy");
    SBDelete = make("SBDelete", tr(kDeleteCaption), "delete");
    // Made by hand rather than through make(), because it shows a caption instead of an icon: only
    // its height is fixed, and the width follows the translated text.
    SBDiscover = new QToolButton(PHead);
    SBDiscover->setObjectName(QStringLiteral("SBDiscover"));
    SBDiscover->setText(TFrmOnvifDiscovery::Caption());
    SBDiscover->setAutoRaise(true);
    SBDiscover->setFixedHeight(Scaled(kHeadButtonSize));
    row->addWidget(SBDiscover);
    connect(SBDiscover, &QToolButton::clicked, this, &TFrmCameraSettings::SBDiscoverClick);
    // The stretch takes up the spare width and so pushes the marking and exit buttons to the right
    // edge.
    row->addStretch(1);
    SBMarkUnmark = make("SBMarkUnmark", tr(kMarkUnmarkCaption), "select");
    SBMarkAll = make("SBMarkAll", tr(kMarkAllCaption), "selectall");
    SBClear = make("SBClear", tr(kClearCaption), "clear");
    SBExit = make("SBExit", zelto::UiTexts::Exit(), "exit");

    connect(SBAdd, &QToolButton::clicked, this, &TFrmCameraSettings::SBAddClick);
    connect(SBSave, &QToolButton::clicked, this, &TFrmCameraSettings::SBSaveClick);
    connect(SBCopy, &QToolButton::clicked, this, &TFrmCameraSettings::SBCopyClick);
    connect(SBDelete, &QToolButton::clicked, this, &TFrmCameraSettings::SBDeleteClick);
    connect(SBMarkUnmark, &QToolButton::clicked, this, &TFrmCameraSettings::SBMarkUnmarkClick);
    connect(SBMarkAll, &QToolButton::clicked, this, &TFrmCameraSettings::SBMarkAllClick);
    connect(SBClear, &QToolButton::clicked, this, &TFrmCameraSettings::SBClearClick);
    connect(SBExit, &QToolButton::clicked, this, &TFrmCameraSettings::SBExitClick);
}

void TFrmCameraSettings::CreateFooter()
{
    PFoter = new QFrame(this);
    PFoter->setObjectName(QStringLiteral("PFoter"));
    PFoter->setFixedHeight(Scaled(kFooterHeight));
    auto* row = new QHBoxLayout(PFoter);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(2);

    auto makePlayButton = [&](const char* sName, const QString& sHint, const char* sIcon) {
        QToolButton* button = MakeButton(
            PFoter, sName, sHint, QString::fromLatin1(sIcon), kFooterButtonWidth, kFooterButtonHeight, false);
        row->addWidget(button);
        return button;
    };
    SBPlay = makePlayButton("SBPlay", zelto::UiTexts::Play(), "play");
    SBPause = makePlayButton("SBPause", zelto::UiTexts::Pause(), "pause");
    SBStop = makePlayButton("SBStop", zelto::UiTexts::Stop(), "stop");
    m_cPlayGroup = new TToggleGroup(this);
    for (QToolButton* button : {SBPlay, SBPause, SBStop})
        m_cPlayGroup->addButton(button);

    Label1 = new QLabel(tr("Търсене:"), PFoter);
    Label1->setObjectName(QStringLiteral("Label1"));
    EFilter = new QLineEdit(PFoter);
    EFilter->setObjectName(QStringLiteral("EFilter"));
    BSearch = new QPushButton(zelto::UiTexts::Search(), PFoter);
    BSearch->setObjectName(QStringLiteral("BSearch"));
    BSearch->setFixedSize(Scaled(kSearchButtonWidth), Scaled(kFooterButtonHeight));
    BSearch->setAutoDefault(false); // Enter in a cell editor must not search
    row->addWidget(Label1);
    row->addWidget(EFilter, 1);
    row->addWidget(BSearch);

    SBFirst = MakeCaptionButton(PFoter, "SBFirst", QStringLiteral("<<"), tr("Първи запис"));
    SBPrior = MakeCaptionButton(PFoter, "SBPrior", QStringLiteral("<"), tr("Предишен запис"));
    SBNext = MakeCaptionButton(PFoter, "SBNext", QStringLiteral(">"), tr("Следващ запис"));
    SBLast = MakeCaptionButton(PFoter, "SBLast", QStringLiteral(">>"), tr("Последен запис"));
    for (QToolButton* button : {SBFirst, SBPrior, SBNext, SBLast})
        row->addWidget(button);

    connect(SBPlay, &QToolButton::clicked, this, &TFrmCameraSettings::SBPlayClick);
    connect(SBPause, &QToolButton::clicked, this, &TFrmCameraSettings::SBPauseClick);
    connect(SBStop, &QToolButton::clicked, this, &TFrmCameraSettings::SBStopClick);
    connect(BSearch, &QPushButton::clicked, this, &TFrmCameraSettings::BSearchClick);
    connect(SBFirst, &QToolButton::clicked, this, &TFrmCameraSettings::SBFirstClick);
    connect(SBPrior, &QToolButton::clicked, this, &TFrmCameraSettings::SBPriorClick);
    connect(SBNext, &QToolButton::clicked, this, &TFrmCameraSettings::SBNextClick);
    connect(SBLast, &QToolButton::clicked, this, &TFrmCameraSettings::SBLastClick);
}

void TFrmCameraSettings::CreateGrid()
{
    DBSelect = new TCameraGrid(this);
    DBSelect->setObjectName(QStringLiteral("DBSelect"));
    // The model is set before anything else touches columns or selection: the header has no
    // sections to hide or size without it, and setModel replaces the view's selection model.
    DBSelect->setModel(&m_cModel);
    DBSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    DBSelect->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Double click is left out of the triggers because it plays the camera; editing starts with a
    // click on the selected cell, the edit key or typing.
    DBSelect->setEditTriggers(
        QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBSelect->setSortingEnabled(false); // a title click re-reads the catalogue in a new order instead
    DBSelect->setWordWrap(false);
    m_cDelegate = new TCameraGridDelegate(m_cMarks, DBSelect);
    DBSelect->setItemDelegate(m_cDelegate);

    QHeaderView* titles = DBSelect->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    DBSelect->verticalHeader()->setDefaultSectionSize(DBSelect->fontMetrics().height() + Scaled(6));
    DBSelect->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    DBSelect->setColumnHidden(TCameraModel::columnOfField(TCameraField::Width), true);
    DBSelect->setColumnHidden(TCameraModel::columnOfField(TCameraField::Height), true);
    // Kept for the program's own use: the import from the network fills it in.
    DBSelect->setColumnHidden(TCameraModel::columnOfField(TCameraField::Onvif), true);
    // A catalogue file that could not take the column (logged at opening) has no sub streams to edit.
    DBSelect->setColumnHidden(
        TCameraModel::columnOfField(TCameraField::SubStream), !m_cQuery.storesField(TCameraField::SubStream));
    // Column widths are counted in digits of the grid's font. With a digit 8 pixels wide and a
    // scale of 1, a displayWidth of 20 gives 20 * 8 + 4 = 164 pixels; the address and comment
    // columns have fixed widths instead.
    const int charWidth = DBSelect->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (TCameraField field : kGridFields) {
        const int column = TCameraModel::columnOfField(field);
        int width = CameraFields::info(field).displayWidth * charWidth + Scaled(4);
        if (field == TCameraField::Url || field == TCameraField::SubStream)
            width = Scaled(kUrlColumnWidth);
        else if (field == TCameraField::Comment)
            width = Scaled(kCommentColumnWidth);
        DBSelect->setColumnWidth(column, width);
    }

    // This needs the selection model that setModel created above. ClearAndSelect without the Rows
    // flag highlights a single cell, in keeping with the SelectItems behaviour.
    m_cModel.bindSelectionModel(DBSelect->selectionModel(), QItemSelectionModel::ClearAndSelect);
    connect(titles, &QHeaderView::sectionClicked, this, &TFrmCameraSettings::DBSelectTitleClick);
    connect(DBSelect, &QAbstractItemView::doubleClicked, this, &TFrmCameraSettings::DBSelectDblClick);
}

QAction* TFrmCameraSettings::MakeMenuItem(
    const char* sName, const QString& sCaption, void (TFrmCameraSettings::*fnAction)())
{
    QAction* item = PopupMenu1->addAction(sCaption);
    item->setObjectName(QString::fromLatin1(sName));
    // A null action leaves the item in the menu with nothing connected to it.
    if (fnAction)
        connect(item, &QAction::triggered, this, fnAction);
    return item;
}

void TFrmCameraSettings::CreateMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N3 = MakeMenuItem("N3", zelto::UiTexts::Add(), &TFrmCameraSettings::SBAddClick);
    N2 = MakeMenuItem("N2", tr(kSaveCaption), &TFrmCameraSettings::SBSaveClick);
    N5 = MakeMenuItem("N5", tr(kCopyCaption), &TFrmCameraSettings::SBCopyClick);
    N4 = MakeMenuItem("N4", tr(kDeleteCaption), &TFrmCameraSettings::SBDeleteClick);
    N1 = MakeMenuItem("N1", zelto::UiTexts::Play(), &TFrmCameraSettings::SBPlayClick);
    N6 = MakeMenuItem("N6", tr(kMarkUnmarkCaption), &TFrmCameraSettings::SBMarkUnmarkClick);
    N7 = MakeMenuItem("N7", tr(kMarkAllCaption), &TFrmCameraSettings::SBMarkAllClick);
    N8 = MakeMenuItem("N8", tr(kClearCaption), &TFrmCameraSettings::SBClearClick);
    NDiscover = MakeMenuItem("NDiscover", TFrmOnvifDiscovery::Caption(), &TFrmCameraSettings::SBDiscoverClick);
    // The four panes of the multicam window; they stay off without that window.
    Cam1 = MakeMenuItem("Cam1", tr("Камера 1"), &TFrmCameraSettings::Cam1Click);
    Cam2 = MakeMenuItem("Cam2", tr("Камера 2"), &TFrmCameraSettings::Cam2Click);
    Cam3 = MakeMenuItem("Cam3", tr("Камера 3"), &TFrmCameraSettings::Cam3Click);
    Cam4 = MakeMenuItem("Cam4", tr("Камера 4"), &TFrmCameraSettings::Cam4Click);
    // The state is read once, while the menu is built. PlayInPane tests the pointer again on the
    // click, as it may have changed by then.
    for (QAction* pane : {Cam1, Cam2, Cam3, Cam4})
        pane->setEnabled(m_cOwner->Multicam() != nullptr);

    DBSelect->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested point is in viewport coordinates, so it is the viewport that
    // maps it to the screen; mapping from the grid itself would be off by the size of the headers.
    connect(DBSelect, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& point) { PopupMenu1->popup(DBSelect->viewport()->mapToGlobal(point)); });
}

// Showing -------------------------------------------------------------------------------------------

void TFrmCameraSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Skipping them keeps the cursor and focus where the user left them.
    if (!event->spontaneous())
        FormShow();
}

void TFrmCameraSettings::FormShow()
{
    DBSelect->setFocus();
    if (DBSelect->currentIndex().isValid())
        DBSelect->scrollTo(DBSelect->currentIndex());
    // An append may already be pending when the window opens; its name cell then goes straight
    // into editing.
    EditNewRow();
}

void TFrmCameraSettings::EditNewRow()
{
    // Only a new row that has no name yet is taken to its name cell. A refused copy is also an
    // inserted row, but it carries a name and is left alone.
    if (m_cQuery.state() != zelto::TQueryState::Insert || !m_cQuery.currentRecord().NAME.isEmpty())
        return;
    const QModelIndex name = m_cModel.index(m_cQuery.currentIndex(), TCameraModel::columnOfField(TCameraField::Name));
    DBSelect->setFocus();
    DBSelect->setCurrentIndex(name);
    DBSelect->scrollTo(name);
    DBSelect->edit(name);
}

// Helpers ---------------------------------------------------------------------------------------------

void TFrmCameraSettings::StartAction()
{
    // Text being typed lives in the cell's editor widget until it is committed. Without this step
    // the handler would read or save the record as it was before the typing.
    DBSelect->commitEdit();
}

bool TFrmCameraSettings::CatalogueEmpty() const
{
    // Also true when there are rows but none is current, so a false answer means that the current
    // record and its bookmark can be asked for.
    return m_cQuery.isEmpty() || m_cQuery.currentIndex() < 0;
}

void TFrmCameraSettings::MoveToField(TCameraField eField)
{
    const int row = m_cQuery.currentIndex();
    if (row < 0)
        return;
    // The row stays the same and only the column changes, so the catalogue's current row is not
    // moved by this.
    DBSelect->selectionModel()->setCurrentIndex(
        m_cModel.index(row, TCameraModel::columnOfField(eField)), QItemSelectionModel::ClearAndSelect);
}

void TFrmCameraSettings::OnCheckFailed(TCameraField eField)
{
    // The grid has no width or height column; for those the current column stays.
    if (eField == TCameraField::Name || eField == TCameraField::Url)
        MoveToField(eField);
}

void TFrmCameraSettings::RepaintGrid()
{
    // Marks are not part of the model, so changing them emits no dataChanged. The whole viewport
    // is redrawn to make the delegate look at them again.
    DBSelect->viewport()->update();
}

// True means the caller may leave the row, either because post() succeeded or because the user
// agreed to drop the changes. The cell is committed first, so that its text takes part in the
// save.
bool TFrmCameraSettings::LeavePendingRow()
{
    StartAction();
    if (m_cQuery.post().ok()) // the refusal has been shown by then
        return true;
    // Any answer but Yes keeps the row pending and stops the caller; No is the default, so
    // pressing Enter loses nothing.
    if (QMessageBox::question(this, QString(), DiscardQuestion(), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No) != QMessageBox::Yes)
        return false;
    m_cQuery.cancel();
    return true;
}

bool TFrmCameraSettings::ChechGrid()
{
    // Checks the current record without saving it. Unlike after post(), the failure has not been
    // shown yet, so this method logs it, shows it and moves the cursor to the field itself.
    const auto failure = zelto::TCameraQuery::firstFailedCheck(m_cQuery.currentRecord(), false);
    if (!failure)
        return true;
    zelto::logFailure(zelto::lcCatalogue(), failure->message);
    QMessageBox::critical(this, QString(), failure->message, QMessageBox::Ok, QMessageBox::Ok);
    OnCheckFailed(failure->field);
    return false;
}

void TFrmCameraSettings::ChoiceRow(bool WhatKindOfMetod)
{
    if (!m_cQuery.isActive())
        return;
    // The argument is the new state, true for marked and false for unmarked, and it applies to the
    // query's current row; callers move the query first.
    m_cMarks.setMarked(m_cQuery.bookmark(), WhatKindOfMetod);
    RepaintGrid();
}

// Editing ---------------------------------------------------------------------------------------------

void TFrmCameraSettings::SBAddClick()
{
    StartAction();
    // When append() returns false there is no new row, and the cursor stays where it was.
    if (m_cQuery.append())
        EditNewRow();
}

void TFrmCameraSettings::SBSaveClick()
{
    StartAction();
    // With nothing pending, Save ends after committing the cell.
    if (m_cQuery.isPending())
        (void)m_cQuery.post(); // a refusal has been shown by then
}

void TFrmCameraSettings::SBCopyClick()
{
    StartAction();
    if (CatalogueEmpty())
        return;
    // Taken as a copy, because append() makes the new row current and the fields are then filled
    // from the old one.
    const zelto::CameraRecord source = m_cQuery.currentRecord();
    if (!m_cQuery.append())
        return;
    for (const zelto::TCameraFieldInfo& info : CameraFields::all())
        m_cQuery.setField(info.field, CameraFields::text(source, info.field));
    // Must follow the loop, which has already written the source's own name into this field.
    m_cQuery.setField(TCameraField::Name, CopyPrefix() + source.NAME);
    (void)m_cQuery.post(); // a refused copy stays pending for the user to change
}

void TFrmCameraSettings::SBDiscoverClick()
{
    StartAction();
    // The discovery window works on the same query as the grid, and exec() holds this handler
    // until it is closed.
    TFrmOnvifDiscovery discovery(m_cQuery, this);
    discovery.exec();
}

void TFrmCameraSettings::SBDeleteClick()
{
    StartAction();
    if (CatalogueEmpty())
        return;
    // One question covers the whole action, whether it removes the current row or all the marked
    // ones.
    if (QMessageBox::warning(this, QString(), DeleteQuestion(), QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    const std::vector<zelto::TBookmark> marked = m_cMarks.inGridOrder();
    if (marked.empty()) {
        m_cQuery.deleteRow();
        return;
    }
    // Bottom up, so each row still stands where its bookmark says.
    for (auto mark = marked.rbegin(); mark != marked.rend(); ++mark) {
        // Marks on rows 2, 5 and 9 are taken as 9, 5, 2, and removing row 9 shifts neither of the
        // others. A mark whose row cannot be reached is skipped.
        if (m_cQuery.gotoBookmark(*mark))
            m_cQuery.deleteRow();
    }
    // The marks name rows that have just been deleted, so none may remain to colour or act on
    // whatever stands there now.
    m_cMarks.clear();
    RepaintGrid();
}

// Marks -------------------------------------------------------------------------------------------------

void TFrmCameraSettings::SBMarkUnmarkClick()
{
    StartAction();
    if (CatalogueEmpty())
        return;
    // Passes the opposite of the present state, which makes the button a toggle for the current
    // row.
    ChoiceRow(!m_cMarks.isMarked(m_cQuery.bookmark()));
}

void TFrmCameraSettings::SBMarkAllClick()
{
    StartAction();
    if (CatalogueEmpty())
        return;
    // Scrolling the grid and the list to every row on the way costs far more than the marks; they
    // follow once, to the last row, when the walk ends.
    zelto::TCameraQuery::RefreshSuspension suspended(m_cQuery);
    // The suspension object lasts until the method returns, so it covers the whole walk and the
    // early return too.
    if (!m_cQuery.first())
        return;
    // first() already stands on a row, so that row is marked before the first next(). With three
    // rows the body runs three times and the third next() ends the loop, leaving the last row
    // current.
    do {
        ChoiceRow(true);
    } while (m_cQuery.next());
}

void TFrmCameraSettings::SBClearClick()
{
    StartAction();
    m_cMarks.clear();
    RepaintGrid();
}

// Playing -------------------------------------------------------------------------------------------------

void TFrmCameraSettings::SBPlayClick()
{
    StartAction();
    if (CatalogueEmpty())
        return;
    const std::vector<zelto::TBookmark> marked = m_cMarks.inGridOrder();
    if (marked.empty()) {
        // The owner plays the chosen camera and takes no row as argument, so the current row is
        // checked here and then played as it stands.
        if (ChechGrid())
            m_cOwner->SBPlayClick();
        return;
    }
    // All marked rows or none: every one is checked before the first plays.
    for (zelto::TBookmark mark : marked) {
        // ChechGrid reads the current record, hence the move before each check. A failure leaves
        // the query on the offending row, with its message shown and nothing played.
        if (!m_cQuery.gotoBookmark(mark) || !ChechGrid())
            return;
    }
    for (zelto::TBookmark mark : marked) {
        // The checking pass ended on the last marked row, so each row is made current again before
        // it is played. Marks on three rows mean six moves in all.
        if (m_cQuery.gotoBookmark(mark))
            m_cOwner->SBPlayClick(); // the row's address and name, then resume when paused
    }
}

void TFrmCameraSettings::SBPauseClick()
{
    // No cell is committed here or in stop, as neither reads the row in this window.
    m_cOwner->SBPauseClick();
}

void TFrmCameraSettings::SBStopClick()
{
    m_cOwner->SBStopClick();
}

// The four-pane window --------------------------------------------------------------------------------

void TFrmCameraSettings::PlayInPane(const char* sPane)
{
    StartAction();
    TfrmMulticam* multicam = m_cOwner->Multicam();
    // The record is checked before the four-pane window is shown, so a row that fails does not
    // bring that window up.
    if (!multicam || CatalogueEmpty() || !ChechGrid())
        return;
    // Shown first, so the pane has its native window before a player is bound to it.
    multicam->show();
    multicam->raise();
    // The pane is found by its object name, so the strings given by Cam1Click to Cam4Click must
    // match the names of the panes in that window.
    QWidget* pane = multicam->findChild<QWidget*>(QLatin1String(sPane));
    const zelto::CameraRecord row = m_cQuery.currentRecord();
    m_cOwner->PlayCam(zelto::PlayRow(row), pane, row.NAME);
    // The editor is modal: left behind the four-pane window, it could not be reached for the next pane.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void TFrmCameraSettings::Cam1Click()
{
    PlayInPane("Cam1");
}

void TFrmCameraSettings::Cam2Click()
{
    PlayInPane("Cam2");
}

void TFrmCameraSettings::Cam3Click()
{
    PlayInPane("Cam3");
}

void TFrmCameraSettings::Cam4Click()
{
    PlayInPane("Cam4");
}

void TFrmCameraSettings::DBSelectDblClick()
{
    // Same as the play button, so while rows are marked a double click plays those, not the row
    // under the pointer.
    SBPlayClick();
}

// Searching, moving, sorting, closing ----------------------------------------------------------------------

void TFrmCameraSettings::BSearchClick()
{
    StartAction();
    if (CatalogueEmpty())
        return;
    // The search goes on from the grid's current row, so repeated clicks with the same text step
    // from one hit to the next.
    TCameraList::FindNextInGrid(EFilter->text(), DBSelect);
}

void TFrmCameraSettings::SBFirstClick()
{
    StartAction();
    // The query is moved, not the grid; the bound selection model brings the grid's cursor along.
    // This holds for the other three moves as well.
    m_cQuery.first();
}

void TFrmCameraSettings::SBPriorClick()
{
    StartAction();
    m_cQuery.prior();
}

void TFrmCameraSettings::SBNextClick()
{
    StartAction();
    m_cQuery.next();
}

void TFrmCameraSettings::SBLastClick()
{
    StartAction();
    m_cQuery.last();
}

void TFrmCameraSettings::DBSelectTitleClick(int nColumn)
{
    // Re-reading the catalogue in the new order would leave the row being edited behind.
    if (!LeavePendingRow())
        return;
    // Bookmarks tell where a row stands, and the new order changes that, so the marks are dropped
    // before the catalogue is re-read.
    m_cMarks.clear();
    RepaintGrid();
    // The header reports the logical column, which hidden columns do not shift, so it maps
    // directly to a field. The sort is asked for by that field's name in upper case.
    m_cQuery.SortByField(QString::fromLatin1(CameraFields::info(TCameraModel::fieldOfColumn(nColumn)).name).toUpper());
}

void TFrmCameraSettings::SBExitClick()
{
    // close() ends up in done() by way of reject(), so an unsaved row is dealt with there and
    // needs no handling here.
    close();
}

void TFrmCameraSettings::done(int nResult)
{
    // The exit button, Escape and the title bar's close button all arrive here. Not calling the
    // base method leaves the window open with the row still pending.
    if (LeavePendingRow())
        QDialog::done(nResult);
}
