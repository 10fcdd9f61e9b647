/*
 * Describes the wall layouts and reads and writes the stored walls. One table gives each layout
 * its key, label and grid, and the pane counts, cell positions and pixel rectangles are all
 * computed from it. Stored walls pass through toJson and fromJson, a matching pair that must
 * change together, and the file is replaced whole on each save. The rest chooses a pane's stream,
 * packs bookmark lists into bytes and reads camera names by rowid from the catalogue. Failures
 * come back as a Result with a translated message.
 */
#include "catalogue/wall.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <sqlite3.h>

#include "catalogue/cameradatabase.h"
#include "catalogue/sqlitestatement.h"
#include "settings/datapaths.h"

namespace zelto {

namespace {

// A layout is a square of nGrid × nGrid cells, with an optional large pane of nLarge × nLarge
// cells in the top left corner.
struct TLayoutInfo {
    EWallLayout eLayout;
    const char* sKey;
    const char* sLabel;
    int nGrid;
    int nLarge; // cells across the large pane; 1 where every pane is alike
};

// infoOf falls back on the second entry, so Grid2 must stay at index 1. The keys are written to
// the file: after changing one, walls stored with the old key load as Grid2.
const TLayoutInfo kLayouts[] = {
    {EWallLayout::One, "1", QT_TRANSLATE_NOOP("TfrmWall", "Една камера"), 1, 1},
    {EWallLayout::Grid2, "2x2", QT_TRANSLATE_NOOP("TfrmWall", "2 × 2"), 2, 1},
    {EWallLayout::Grid3, "3x3", QT_TRANSLATE_NOOP("TfrmWall", "3 × 3"), 3, 1},
    {EWallLayout::Grid4, "4x4", QT_TRANSLATE_NOOP("TfrmWall", "4 × 4"), 4, 1},
    {EWallLayout::OnePlusFive, "1+5", QT_TRANSLATE_NOOP("TfrmWall", "Една голяма и пет"), 3, 2},
    {EWallLayout::OnePlusSeven, "1+7", QT_TRANSLATE_NOOP("TfrmWall", "Една голяма и седем"), 4, 3},
};

const TLayoutInfo& infoOf(EWallLayout eLayout)
{
    for (const TLayoutInfo& info : kLayouts)
        if (info.eLayout == eLayout)
            return info;
    return kLayouts[1];
}

const char* const kOpen = "open";
const char* const kNamed = "named";
const char* const kName = "name";
const char* const kLayout = "layout";
const char* const kPanes = "panes";
const char* const kCamera = "camera";
const char* const kScreen = "screen";
const char* const kGeometry = "geometry";
const char* const kFullScreen = "fullScreen";

QJsonObject toJson(const TStoredWall& cWall)
{
    QJsonArray yPanes;
    // The array position is the pane number, so the order must be kept.
    for (const TStoredPane& pane : cWall.yPanes)
        yPanes.append(QJsonObject{{QLatin1String(kCamera), pane.nCameraId}, {QLatin1String(kName), pane.sName}});
    const QRect& r = cWall.cGeometry;
    return QJsonObject{{QLatin1String(kName), cWall.sName}, {QLatin1String(kLayout), WallLayouts::key(cWall.eLayout)},
        {QLatin1String(kPanes), yPanes}, {QLatin1String(kScreen), cWall.sScreen},
        {QLatin1String(kGeometry), QJsonArray{r.x(), r.y(), r.width(), r.height()}},
        {QLatin1String(kFullScreen), cWall.bFullScreen}};
}

// Missing or wrongly typed fields do not fail the load: they become empty text, 0 or false, and an
// unknown layout key becomes Grid2.
TStoredWall fromJson(const QJsonObject& o)
{
    TStoredWall cWall;
    cWall.sName = o.value(QLatin1String(kName)).toString();
    cWall.eLayout = WallLayouts::fromKey(o.value(QLatin1String(kLayout)).toString());
    for (const QJsonValue& pane : o.value(QLatin1String(kPanes)).toArray()) {
        const QJsonObject p = pane.toObject();
        // toInteger reads the full 64-bit id; toInt would give 0 for one beyond the int range.
        cWall.yPanes.append({p.value(QLatin1String(kCamera)).toInteger(), p.value(QLatin1String(kName)).toString()});
    }
    cWall.sScreen = o.value(QLatin1String(kScreen)).toString();
    const QJsonArray g = o.value(QLatin1String(kGeometry)).toArray();
    // With other than four numbers the geometry stays as a new TStoredWall has it.
    if (g.size() == 4)
        cWall.cGeometry = QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
    cWall.bFullScreen = o.value(QLatin1String(kFullScreen)).toBool();
    return cWall;
}

QList<TStoredWall> wallsOf(const QJsonValue& value)
{
    QList<TStoredWall> yWalls;
    for (const QJsonValue& wall : value.toArray())
        yWalls.append(fromJson(wall.toObject()));
    return yWalls;
}

// The context is the one the table's labels are marked with, so all wall texts are translated
// together.
QString tr(const char* sText)
{
    return QCoreApplication::translate("TfrmWall", sText);
}

} // namespace

const QList<EWallLayout>& WallLayouts::all()
{
    static const QList<EWallLayout> s_yAll = [] {
        QList<EWallLayout> yAll;
        for (const TLayoutInfo& info : kLayouts)
            yAll.append(info.eLayout);
        return yAll;
    }();
    return s_yAll;
}

int WallLayouts::gridSize(EWallLayout eLayout)
{
    return infoOf(eLayout).nGrid;
}

int WallLayouts::paneCount(EWallLayout eLayout)
{
    const TLayoutInfo& info = infoOf(eLayout);
    // The large pane covers nLarge² cells but counts once: 1+5 gives 9 - 4 + 1 = 6 and 1+7 gives
    // 16 - 9 + 1 = 8. With nLarge 1 the two terms cancel, so 2x2 gives 4.
    return info.nGrid * info.nGrid - info.nLarge * info.nLarge + 1;
}

// Gives the pane's place in cells, not pixels; a pane number outside the layout gives a null
// rectangle.
QRect WallLayouts::cells(EWallLayout eLayout, int nPane)
{
    const TLayoutInfo& info = infoOf(eLayout);
    if (nPane < 0 || nPane >= paneCount(eLayout))
        return QRect();
    if (info.nLarge > 1 && nPane == 0)
        return QRect(0, 0, info.nLarge, info.nLarge);
    // The small panes fill the column right of the large one, then the row under it.
    int nSmall = info.nLarge > 1 ? nPane - 1 : nPane;
    for (int nRow = 0; nRow < info.nGrid; ++nRow)
        for (int nColumn = 0; nColumn < info.nGrid; ++nColumn) {
            if (nRow < info.nLarge && nColumn < info.nLarge && info.nLarge > 1)
                continue;
            // Counts down over the free cells in reading order. Pane 3 of 1+5 starts with nSmall
            // 2, passes column 2 of rows 0 and 1, and lands on column 0 of row 2.
            if (nSmall-- == 0)
                return QRect(nColumn, nRow, 1, 1);
        }
    return QRect();
}

// Multiplying before dividing spreads the remainder: a width of 1000 in 3 columns has edges at 0,
// 333, 666 and 1000, so the panes are 333, 333 and 334 wide.
QRect WallLayouts::paneRect(EWallLayout eLayout, int nPane, const QSize& cArea)
{
    const QRect cCells = cells(eLayout, nPane);
    if (cCells.isNull())
        return QRect();
    const int nGrid = gridSize(eLayout);
    // Each edge is rounded once, so neighbours meet exactly.
    auto edgeX = [&](int nCell) { return cArea.width() * nCell / nGrid; };
    auto edgeY = [&](int nCell) { return cArea.height() * nCell / nGrid; };
    const int nLeft = edgeX(cCells.left());
    const int nTop = edgeY(cCells.top());
    // The far edge is computed from left + width, because QRect::right() is one less than that.
    return QRect(
        nLeft, nTop, edgeX(cCells.left() + cCells.width()) - nLeft, edgeY(cCells.top() + cCells.height()) - nTop);
}

QString WallLayouts::key(EWallLayout eLayout)
{
    return QString::fromLatin1(infoOf(eLayout).sKey);
}

EWallLayout WallLayouts::fromKey(const QString& sKey)
{
    for (const TLayoutInfo& info : kLayouts)
        if (sKey == QLatin1String(info.sKey))
            return info.eLayout;
    return EWallLayout::Grid2;
}

const char* WallLayouts::label(EWallLayout eLayout)
{
    return infoOf(eLayout).sLabel;
}

// The sub stream is taken only for a narrow pane that is not enlarged; a width of exactly
// kSubStreamMaxWidth already gets the main one.
EWallStream ChooseWallStream(int nPaneDeviceWidth, bool bEnlarged, bool bHasSubStream)
{
    if (!bHasSubStream || bEnlarged || nPaneDeviceWidth >= kSubStreamMaxWidth)
        return EWallStream::Main;
    return EWallStream::Sub;
}

QString WallStore::path()
{
    return DataPaths::file(QStringLiteral("walls.json"));
}

Result<TWallFile> WallStore::load(const QString& sPath)
{
    QFile cFile(sPath);
    // No file yet is a normal start with no walls, not a failure.
    if (!cFile.exists())
        return TWallFile();
    if (!cFile.open(QIODevice::ReadOnly))
        return Failure{tr("Стените не бяха прочетени от „%1“: %2").arg(sPath, cFile.errorString())};
    QJsonParseError cError;
    const QJsonDocument cDoc = QJsonDocument::fromJson(cFile.readAll(), &cError);
    // Closed before the rename below, since Windows does not rename a file that is held open.
    cFile.close();
    // Valid JSON with an array at the top is turned away too, with a reason of its own because the
    // parser has none.
    if (cError.error != QJsonParseError::NoError || !cDoc.isObject()) {
        // Kept for whoever wants to look at it; the next save starts a new file.
        const QString sAside = sPath + QStringLiteral(".broken-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        // The rename does not overwrite an existing file; if it fails, the file stays in place and
        // the message names no new one.
        const bool bMoved = QFile::rename(sPath, sAside);
        const QString sWhy =
            cError.error != QJsonParseError::NoError ? cError.errorString() : tr("не е описание на стени");
        return Failure{bMoved ? tr("Файлът със стените „%1“ е повреден (%2) и е преместен в „%3“. Стените започват "
                                   "празни.")
                                    .arg(sPath, sWhy, sAside)
                              : tr("Файлът със стените „%1“ е повреден (%2).").arg(sPath, sWhy)};
    }
    const QJsonObject o = cDoc.object();
    return TWallFile{wallsOf(o.value(QLatin1String(kOpen))), wallsOf(o.value(QLatin1String(kNamed)))};
}

Result<void> WallStore::save(const QString& sPath, const TWallFile& cWalls)
{
    QJsonArray yOpen, yNamed;
    for (const TStoredWall& wall : cWalls.yOpen)
        yOpen.append(toJson(wall));
    for (const TStoredWall& wall : cWalls.yNamed)
        yNamed.append(toJson(wall));
    const QByteArray data =
        QJsonDocument(QJsonObject{{QLatin1String(kOpen), yOpen}, {QLatin1String(kNamed), yNamed}}).toJson();
    QSaveFile cFile(sPath);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure at any
    // of the three steps leaves the previous walls intact.
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(data) != data.size() || !cFile.commit())
        return Failure{tr("Стените не бяха записани в „%1“: %2").arg(sPath, cFile.errorString())};
    return {};
}

// Writer and reader both use QDataStream's default format version, so a version set in one must be
// set in the other.
QByteArray EncodeCameras(const QList<quint64>& yBookmarks)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << yBookmarks;
    return data;
}

QList<quint64> DecodeCameras(const QByteArray& data)
{
    QList<quint64> yBookmarks;
    QDataStream in(data);
    in >> yBookmarks;
    // Cut or damaged data gives an empty list rather than the bookmarks read before the error.
    return in.status() == QDataStream::Ok ? yBookmarks : QList<quint64>();
}

Result<QHash<qint64, QString>> CameraNamesById(TCameraDatabase& cDb)
{
    if (!cDb.isOpen())
        return Failure{tr("Каталогът не е отворен")};
    SqliteStatement cSelect(cDb.handle(), QStringLiteral("select rowid, NAME from zelto"));
    if (!cSelect.isPrepared())
        return Failure{cDb.aboutFile(cSelect.errorMessage())};
    QHash<qint64, QString> hNames;
    int rc;
    while ((rc = cSelect.step()) == SQLITE_ROW)
        hNames.insert(cSelect.columnInteger(0), cSelect.columnText(1));
    // The loop also ends on an error; checking for SQLITE_DONE keeps a half-read map from passing
    // as the whole catalogue.
    if (rc != SQLITE_DONE)
        return Failure{cDb.aboutFile(cSelect.errorMessage())};
    return hNames;
}

} // namespace zelto
