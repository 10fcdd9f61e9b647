/*
 * Keeps one in-memory record of the open and the named walls, and ties it to the live wall windows
 * on one side and to the walls file on the other. The constructor loads the record;
 * RestoreOpenWalls turns its open entries into windows, and Watch connects a window's signals so
 * that a change starts a short timer ending in SaveNow. SaveNow rebuilds the open entries from the
 * live windows, so RestoreOpenWalls has to run before the first save or the entries it needs are
 * gone. Closing the main window and quitting save at once, after which a flag stops further saves.
 */
#include "catalogue/ui/wallkeeper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <utility>

#include "catalogue/cameradatabase.h"
#include "catalogue/cameramodel.h"
#include "catalogue/ui/cameralistmodel.h"
#include "catalogue/ui/cataloguehost.h"
#include "catalogue/ui/frmwall.h"
#include "settings/logcategories.h"
#include "widgets/screenfit.h"

using zelto::EWallLayout;

namespace {

// A quiet time, not a period: a new change restarts the running timer, so dragging a wall about
// ends in one write half a second after the last move.
const int kSaveDelayMs = 500;
const int kGap = 8;

} // namespace

TWallKeeper::TWallKeeper(TCatalogueHost* owner)
    : QObject(owner->HostWindow()), m_cOwner(owner), m_sPath(zelto::WallStore::path())
{
    setObjectName(QStringLiteral("WallKeeper"));
    QString sNotice;
    // A missing file loads as an empty record and counts as success. On failure m_cFile keeps its
    // empty default, so the keeper still works and starts with no walls.
    const zelto::Result<zelto::TWallFile> loaded = zelto::WallStore::load(m_sPath, &sNotice);
    if (loaded.ok())
        m_cFile = loaded.value();
    else
        Tell(loaded.error());
    if (!sNotice.isEmpty())
        Tell(sNotice);
    m_cSaveSoon.setSingleShot(true);
    m_cSaveSoon.setInterval(kSaveDelayMs);
    connect(&m_cSaveSoon, &QTimer::timeout, this, &TWallKeeper::SaveNow);
    // The walls close with the program: they are stored as they were, open, before the catalogue
    // that names their cameras closes.
    owner->HostWindow()->installEventFilter(this);
    // The click that starts a drag from the list raises the main window over the walls it is dragged to.
    if (QTreeView* list = owner->CameraTree())
        if (auto* model = qobject_cast<TCameraListModel*>(list->model()))
            connect(model, &TCameraListModel::dragStarting, this, &TWallKeeper::RaiseWalls);
    // The save has to come before the flag, since SaveNow does nothing once m_bQuitting is set.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        SaveNow();
        m_bQuitting = true;
    });
}

bool TWallKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_cOwner->HostWindow())
        SaveNow();
    // The walls restored at start show once the main window is on the screen, which the window
    // manager then knows as the one they belong to.
    if (event->type() == QEvent::Show && watched == m_cOwner->HostWindow() && !m_yToShow.isEmpty())
        QMetaObject::invokeMethod(this, &TWallKeeper::ShowRestoredWalls, Qt::QueuedConnection);
    // The event is passed on in either case: the filter listens and never swallows the window's
    // close or show.
    return QObject::eventFilter(watched, event);
}

TWallKeeper::~TWallKeeper()
{
    // The walls show the catalogue's cameras: they go before it does.
    m_bQuitting = true;
    // Walls() returns a list of its own, so deleting the windows cannot disturb the loop.
    for (TfrmWall* wall : Walls())
        delete wall;
}

void TWallKeeper::Tell(const QString& sMessage)
{
    zelto::logFailure(zelto::lcCatalogue(), sMessage);
    QMessageBox::warning(m_cOwner->HostWindow(), tr("Стена"), sMessage);
}

void TWallKeeper::ReportSaveFailure(const QString& sMessage)
{
    // Once a run, whatever was said about reading the file: a folder that cannot be written would
    // otherwise ask after every move of a wall.
    if (m_bSaveFailureTold) {
        zelto::logFailure(zelto::lcCatalogue(), sMessage);
        return;
    }
    m_bSaveFailureTold = true;
    Tell(sMessage);
}

// The catalogue's id-to-name map turned round. Should two ids share a name, the one inserted last
// wins; when the names cannot be read the result is empty.
QHash<QString, qint64> TWallKeeper::IdsOfNames() const
{
    const auto names = zelto::CameraNamesById(*m_cOwner->DB());
    QHash<QString, qint64> hIds;
    if (names.ok())
        for (auto it = names.value().cbegin(); it != names.value().cend(); ++it)
            hIds.insert(it.value(), it.key());
    return hIds;
}

QHash<qint64, QString> TWallKeeper::NamesOfIds() const
{
    return zelto::CameraNamesById(*m_cOwner->DB()).valueOr({});
}

TfrmWall* TWallKeeper::OpenWall(EWallLayout eLayout, const QList<zelto::TBookmark>& yCameras)
{
    auto* wall = new TfrmWall(m_cOwner, eLayout);
    wall->setGeometry(PlaceBesideList(wall));
    // Watched before the cameras are placed, so a change told while the panes fill is heard. The
    // timer is started below regardless, which stores the new wall even if it tells of none.
    Watch(wall);
    wall->PlaceCameras(yCameras);
    wall->show();
    m_cSaveSoon.start();
    return wall;
}

TfrmWall* TWallKeeper::OpenWallWithMarked(bool bSingleToo)
{
    QList<int> yRows;
    if (QTreeView* list = m_cOwner->CameraTree())
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            yRows.append(index.row());
    // The selection gives no promise about row order; sorted, rows marked as 7, 2, 5 go onto the
    // panes as 2, 5, 7, the way they stand in the list.
    std::sort(yRows.begin(), yRows.end());
    if (yRows.size() == 1 && !bSingleToo)
        yRows.clear();
    const zelto::TCameraQuery& query = m_cOwner->CameraModel()->query();
    QList<zelto::TBookmark> yCameras;
    for (int nRow : yRows)
        yCameras.append(query.bookmarkAt(nRow));
    // Grid4 is the fallback when the smaller grids, tried in rising order, have too few panes.
    // Five cameras pass over One (1) and Grid2 (4) and stop at Grid3 (9); ten or more leave Grid4
    // (16).
    EWallLayout eLayout = EWallLayout::Grid4;
    for (EWallLayout eGrid : {EWallLayout::One, EWallLayout::Grid2, EWallLayout::Grid3})
        if (zelto::WallLayouts::paneCount(eGrid) >= yCameras.size()) {
            eLayout = eGrid;
            break;
        }
    // With no cameras the loop would settle on One, as 1 >= 0, so the empty wall is given Grid2
    // here.
    return OpenWall(yCameras.isEmpty() ? EWallLayout::Grid2 : eLayout, yCameras);
}

void TWallKeeper::RestoreOpenWalls()
{
    const QHash<qint64, QString> hNames = NamesOfIds();
    for (const zelto::TStoredWall& stored : m_cFile.yOpen) {
        auto* wall = new TfrmWall(m_cOwner, stored.eLayout);
        // A wall stored without a place reads back as 0, 0, 0, 0, which is not a valid rectangle,
        // and so gets the place of a new wall first.
        if (!stored.cGeometry.isValid())
            wall->setGeometry(PlaceBesideList(wall));
        wall->Restore(stored, hNames);
        // Connected after Restore, so that putting back what was stored does not itself count as a
        // change to save.
        Watch(wall);
        m_yToShow.append({wall, stored.bFullScreen});
    }
    if (m_cOwner->HostWindow()->isVisible())
        ShowRestoredWalls();
}

void TWallKeeper::ShowRestoredWalls()
{
    // The list is emptied before the loop, so a second call finds nothing and a wall is not shown
    // again. A wall destroyed while it waited is a null pointer here and is skipped.
    for (const auto& [wall, bFullScreen] : std::exchange(m_yToShow, {}))
        if (wall && bFullScreen)
            wall->SetFullScreen(true);
        else if (wall)
            wall->show();
}

QRect TWallKeeper::PlaceBesideList(const TfrmWall* wall) const
{
    const QWidget* host = m_cOwner->HostWindow();
    QScreen* hostScreen = host->screen();
    // Sizes are reckoned with the window frame on, so the title bar and borders fit too; the
    // margins come off again at the end because setGeometry takes the place without the frame.
    const QMargins frame = TScreenFit::FrameMargins(wall);
    const QSize wanted = wall->size().grownBy(frame);
    const QSize least = wall->minimumSize().grownBy(frame);
    // Another screen, where there is one, leaves the whole of the main window in sight.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != hostScreen) {
            QRect place(QPoint(), wanted);
            place.moveCenter(screen->availableGeometry().center());
            return TScreenFit::FitFrame(place, least, screen->availableGeometry()).marginsRemoved(frame);
        }
    const QRect area = hostScreen ? hostScreen->availableGeometry() : host->frameGeometry();
    const QTreeView* list = m_cOwner->CameraTree();
    // A hidden list counts as an empty spot in the area's top left corner: the left side is then 0
    // wide and the right one takes the whole area.
    const QRect listPlace = list && list->isVisible() ? QRect(list->mapToGlobal(QPoint(0, 0)), list->size())
                                                      : QRect(area.topLeft(), QSize());
    // The wider of the two sides of the list, the wall as large there as it fits.
    const QRect left(area.left(), area.top(), listPlace.left() - area.left(), area.height());
    // QRect::right() is the last pixel inside. On an area 1920 wide starting at 0, a list 400 wide
    // at its left edge ends at 399, so this side starts at 400 and is 1919 - 399 = 1520 wide.
    const QRect right(listPlace.right() + 1, area.top(), area.right() - listPlace.right(), area.height());
    // A little apart from the list and the screen's edges, which frames drawn at a fractional scale
    // may miss by a pixel.
    const QRect side = (right.width() >= left.width() ? right : left).adjusted(kGap, kGap, -kGap, -kGap);
    QRect place(QPoint(), wanted.boundedTo(side.size()));
    place.moveCenter(side.center());
    return TScreenFit::FitFrame(place, least, area).marginsRemoved(frame);
}

void TWallKeeper::RaiseWalls()
{
    for (TfrmWall* wall : Walls())
        if (wall->isVisible() && !wall->isMinimized())
            wall->raise();
}

void TWallKeeper::Watch(TfrmWall* wall)
{
    m_yWalls.append(wall);
    wall->SetNamedLayouts(NamedLayouts());
    connect(wall, &TfrmWall::changed, this, [this] { m_cSaveSoon.start(); });
    connect(wall, &TfrmWall::closing, this, [this](TfrmWall* closed) {
        // While quitting, the walls close along with the program and must stay in the list; one
        // closed by itself leaves it, and the next save drops it from the file.
        if (m_bQuitting)
            return;
        m_yWalls.removeAll(closed);
        m_cSaveSoon.start();
    });
    connect(wall, &TfrmWall::saveAsAsked, this, &TWallKeeper::AskSaveAs);
    connect(wall, &TfrmWall::namedLayoutAsked, this, &TWallKeeper::ApplyNamed);
}

QList<TfrmWall*> TWallKeeper::Walls() const
{
    QList<TfrmWall*> yWalls;
    for (const QPointer<TfrmWall>& wall : m_yWalls)
        if (wall)
            yWalls.append(wall);
    return yWalls;
}

void TWallKeeper::SaveNow()
{
    // Without the catalogue the cameras have no identity to store: what was stored stays.
    if (m_bQuitting || !m_cOwner->DB() || !m_cOwner->DB()->isOpen())
        return;
    // This save covers whatever the timer was waiting to store.
    m_cSaveSoon.stop();
    const QHash<QString, qint64> hIds = IdsOfNames();
    // Just the open walls are gathered anew; the named ones go back to the file as m_cFile holds
    // them.
    m_cFile.yOpen.clear();
    for (TfrmWall* wall : Walls())
        m_cFile.yOpen.append(wall->Stored(hIds));
    if (const zelto::Result<void> saved = zelto::WallStore::save(m_sPath, m_cFile); !saved.ok())
        ReportSaveFailure(saved.error());
}

QStringList TWallKeeper::NamedLayouts() const
{
    QStringList yNames;
    for (const zelto::TStoredWall& named : m_cFile.yNamed)
        yNames.append(named.sName);
    return yNames;
}

void TWallKeeper::AskSaveAs(TfrmWall* wall)
{
    bool bOk = false;
    const QString sName =
        QInputDialog::getText(wall, tr("Запази като…"), tr("Име на стената:"), QLineEdit::Normal, QString(), &bOk)
            .trimmed();
    if (bOk && !sName.isEmpty())
        SaveAs(wall, sName);
}

void TWallKeeper::SaveAs(TfrmWall* wall, const QString& sName)
{
    zelto::TStoredWall stored = wall->Stored(IdsOfNames());
    stored.sName = sName;
    // A named layout can be loaded into any wall, so the screen, place and full screen state of
    // this one are left out.
    stored.sScreen.clear();
    stored.cGeometry = QRect();
    stored.bFullScreen = false;
    auto same = [&](const zelto::TStoredWall& named) { return named.sName == sName; };
    // A layout of the same name is removed first, which keeps names unique; the replacement goes
    // to the end of the list.
    m_cFile.yNamed.erase(std::remove_if(m_cFile.yNamed.begin(), m_cFile.yNamed.end(), same), m_cFile.yNamed.end());
    m_cFile.yNamed.append(stored);
    for (TfrmWall* open : Walls())
        open->SetNamedLayouts(NamedLayouts());
    SaveNow();
}

void TWallKeeper::ApplyNamed(TfrmWall* wall, const QString& sName)
{
    for (const zelto::TStoredWall& named : m_cFile.yNamed)
        if (named.sName == sName) {
            // Changed on a copy, so the saved layout itself stays without a place or full screen
            // state. A name that is not found leaves the wall as it is.
            zelto::TStoredWall stored = named;
            // The wall stays where it is.
            stored.cGeometry = QRect();
            stored.bFullScreen = wall->IsFullScreen();
            wall->Restore(stored, NamesOfIds());
            m_cSaveSoon.start();
            return;
        }
}
