#include "catalogue/wall.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Entries that are not objects are left out and counted: they are no walls, not empty ones.
QList<TStoredWall> wallsOf(const QJsonValue& value, int& nSkipped)
{
    QList<TStoredWall> yWalls;
    for (const QJsonValue& wall : value.toArray()) {
        if (wall.isObject())
            yWalls.append(fromJson(wall.toObject()));
        else
            ++nSkipped;
    }
    return yWalls;
}

// Far beyond any real walls file (a wall takes about a kilobyte); what is larger is not one.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Why walls.json, where it is, cannot be read as walls; empty when it was read, or is missing.
struct TReadFile {
    bool bMissing = false;
    QByteArray data;
    QString sWhy;
};

// The system's reason in the user's words for what is common; the system's own text for the rest.
QString reasonOf(int nErrno)
{
    switch (nErrno) {
    case EACCES:
    case EPERM:
        return WallStore::tr("няма права за достъп");
    case ENOSPC:
    case EDQUOT:
        return WallStore::tr("дискът е пълен");
    case EROFS:
        return WallStore::tr("файловата система е само за четене");
    case EISDIR:
        return WallStore::tr("на мястото на файла има папка");
    case ENOENT:
        return WallStore::tr("папката липсва");
    default:
        return WallStore::tr("системна грешка %1 (%2)").arg(nErrno).arg(QString::fromLocal8Bit(std::strerror(nErrno)));
    }
}

// Only a regular file is read, whatever stands in its place: a link is not followed (it could lead to
// /dev/zero or to another program's file), a FIFO would wait for a writer that never comes.
TReadFile readRegularFile(const QString& sPath)
{
    TReadFile cRead;
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        cRead.bMissing = errno == ENOENT;
        cRead.sWhy = errno == ELOOP ? WallStore::tr("символна връзка е, а не файл") : reasonOf(errno);
        return cRead;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        cRead.sWhy = WallStore::tr("не е обикновен файл");
    else if (st.st_size > kMaxFileBytes)
        cRead.sWhy = WallStore::tr("по-голям е от %1 MB").arg(kMaxFileBytes / (1024 * 1024));
    else {
        cRead.data.resize(st.st_size);
        qint64 nRead = 0;
        ssize_t n = 0;
        while (nRead < st.st_size && (n = ::read(fd, cRead.data.data() + nRead, size_t(st.st_size - nRead))) > 0)
            nRead += n;
        if (n < 0)
            cRead.sWhy = reasonOf(errno);
        cRead.data.truncate(nRead);
    }
    ::close(fd);
    return cRead;
}

bool anythingAt(const QString& sPath)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(sPath).constData(), &st) == 0;
}

// A name of its own, so no copy kept earlier is replaced.
QString asidePath(const QString& sPath)
{
    const QString sFirst =
        sPath + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString sAside = sFirst;
    for (int n = 2; anythingAt(sAside); ++n)
        sAside = sFirst + QLatin1Char('-') + QString::number(n);
    return sAside;
}

// Kept for whoever wants to look at it, under a name of its own; the next save starts a new file.
Failure moveAside(const QString& sPath, const QString& sWhy)
{
    const QString sAside = asidePath(sPath);
    const bool bMoved = std::rename(QFile::encodeName(sPath).constData(), QFile::encodeName(sAside).constData()) == 0;
    return Failure{bMoved ? WallStore::tr("Файлът със стените „%1“ е повреден (%2) и е преместен в „%3“. Стените "
                                          "започват празни.")
                                .arg(sPath, sWhy, sAside)
                          : WallStore::tr("Файлът със стените „%1“ е повреден (%2).").arg(sPath, sWhy)};
}

// A copy of a file that is kept though part of it was left out, made as the new file would be.
bool writeNew(const QString& sPath, const QByteArray& data)
{
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool bWritten = ::write(fd, data.constData(), size_t(data.size())) == data.size();
    return ::close(fd) == 0 && bWritten;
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

Result<TWallFile> WallStore::load(const QString& sPath, QString* pNotice)
{
    const TReadFile cRead = readRegularFile(sPath);
    if (cRead.bMissing)
        return TWallFile();
    if (!cRead.sWhy.isEmpty())
        return moveAside(sPath, cRead.sWhy);
    QJsonParseError cError;
    const QJsonDocument cDoc = QJsonDocument::fromJson(cRead.data, &cError);
    if (cError.error != QJsonParseError::NoError)
        return moveAside(sPath, cError.errorString());
    if (!cDoc.isObject())
        return moveAside(sPath, tr("не е описание на стени"));
    const QJsonObject o = cDoc.object();
    int nSkipped = 0;
    TWallFile cWalls{
        wallsOf(o.value(QLatin1String(kOpen)), nSkipped), wallsOf(o.value(QLatin1String(kNamed)), nSkipped)};
    if (nSkipped > 0 && pNotice) {
        // The next save leaves them out: the file as it was is kept beside it.
        const QString sAside = asidePath(sPath);
        const QString sCount = QString::number(nSkipped);
        *pNotice = writeNew(sAside, cRead.data)
            ? tr("Във файла със стените „%1“ има записи, които не са стени (%2), и те са пропуснати; файлът е "
                 "запазен като „%3“.")
                  .arg(sPath, sCount, sAside)
            : tr("Във файла със стените „%1“ има записи, които не са стени (%2), и те са пропуснати.")
                  .arg(sPath, sCount);
    }
    return cWalls;
}

// Through a new file (mode 0600, like the catalogue and the history) renamed into place: a crash never
// leaves half a file, and a link put where the file was is replaced, never followed to what it names.
Result<void> WallStore::save(const QString& sPath, const TWallFile& cWalls)
{
    QJsonArray yOpen, yNamed;
    for (const TStoredWall& wall : cWalls.yOpen)
        yOpen.append(toJson(wall));
    for (const TStoredWall& wall : cWalls.yNamed)
        yNamed.append(toJson(wall));
    const QByteArray data =
        QJsonDocument(QJsonObject{{QLatin1String(kOpen), yOpen}, {QLatin1String(kNamed), yNamed}}).toJson();
    auto failed = [&](const QString& sWhy) {
        return Failure{tr("Стените не бяха записани в „%1“: %2").arg(sPath, sWhy)};
    };
    QTemporaryFile cFile(sPath + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!cFile.open() || cFile.write(data) != data.size() || !cFile.flush() || ::fsync(int(cFile.handle())) != 0)
        return failed(errno != 0 ? reasonOf(errno) : cFile.errorString());
    cFile.close();
    if (std::rename(QFile::encodeName(cFile.fileName()).constData(), QFile::encodeName(sPath).constData()) != 0)
        return failed(reasonOf(errno));
    cFile.setAutoRemove(false);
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
        return Failure{WallStore::tr("Каталогът не е отворен")};
    SqliteStatement cSelect(cDb.handle(), QStringLiteral("select rowid, NAME from zelto"));
    if (!cSelect.isPrepared())
        return Failure{cDb.aboutFile(cSelect.errorMessage())};
    QHash<qint64, QString> hNames;
    int rc;
    while ((rc = cSelect.step()) == SQLITE_ROW)
        hNames.insert(cSelect.columnInteger(0), cSelect.columnText(1));
    if (rc != SQLITE_DONE)
        return Failure{cDb.aboutFile(cSelect.errorMessage())};
    return hNames;
}

} // namespace zelto
