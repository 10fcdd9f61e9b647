#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include "settings/result.h"

namespace zelto {

class TCameraDatabase;

// The layouts of a camera wall. The wall is cut into a square grid of cells; a pane covers a
// rectangle of cells. Panes are numbered in reading order, the large one first.
enum class EWallLayout { One, Grid2, Grid3, Grid4, OnePlusFive, OnePlusSeven };

class WallLayouts {
public:
    static const QList<EWallLayout>& all();
    static int paneCount(EWallLayout eLayout);
    // The cells across (and down) the wall.
    static int gridSize(EWallLayout eLayout);
    // Pane nPane's cells, on the grid of gridSize.
    static QRect cells(EWallLayout eLayout, int nPane);
    // Pane nPane's rectangle on a wall of cArea, edges shared without gaps or overlap.
    static QRect paneRect(EWallLayout eLayout, int nPane, const QSize& cArea);
    // The layout's name in a stored file ("1", "2x2", "3x3", "4x4", "1+5", "1+7"); the default
    // (2x2) for a name it does not know.
    static QString key(EWallLayout eLayout);
    static EWallLayout fromKey(const QString& sKey);
    // What the wall's menu shows, before translation.
    static const char* label(EWallLayout eLayout);
};

// Which of a camera's two streams a pane plays.
enum class EWallStream { Main, Sub };

// A pane narrower than kSubStreamMaxWidth device pixels is no sharper for a main stream (a sub
// stream is commonly 640 or 704 pixels wide), so it plays the sub stream and saves the decoding
// of a full picture. A pane that is enlarged, full screen or a tab always gets the main stream; a
// camera without a sub stream always plays its main one.
constexpr int kSubStreamMaxWidth = 800;
EWallStream ChooseWallStream(int nPaneDeviceWidth, bool bEnlarged, bool bHasSubStream);

// A camera on a stored wall: its row in the catalogue (which a rename keeps) and the name it had
// when stored, shown struck out when the row is gone.
struct TStoredPane {
    qint64 nCameraId = 0; // 0: the pane is empty
    QString sName;
    bool operator==(const TStoredPane& o) const = default;
};

struct TStoredWall {
    QString sName; // of a saved layout; empty for a wall that was open
    EWallLayout eLayout = EWallLayout::Grid2;
    QList<TStoredPane> yPanes;
    QString sScreen; // the screen's name
    QRect cGeometry;
    bool bFullScreen = false;
    bool operator==(const TStoredWall& o) const = default;
};

struct TWallFile {
    QList<TStoredWall> yOpen;  // the walls open at the last exit
    QList<TStoredWall> yNamed; // the layouts saved under a name
    bool operator==(const TWallFile& o) const = default;
};

// The walls are kept in a file of their own in the data folder ("walls.json").
class WallStore {
    Q_DECLARE_TR_FUNCTIONS(zelto::WallStore)
public:
    static QString path();
    // A missing file is an empty one. Only a regular file of a few megabytes is read: anything else
    // in its place (a link, a FIFO, a folder, a larger file) or a file that cannot be read as walls
    // is moved aside (its new name in the message) so nothing is written over it, and the walls start
    // empty. Entries that are not walls are left out; pNotice then says so and names the copy of the
    // file as it was, kept beside it.
    static Result<TWallFile> load(const QString& sPath, QString* pNotice = nullptr);
    // Written whole or not at all, mode 0600; a link in the file's place is replaced by the file.
    static Result<void> save(const QString& sPath, const TWallFile& cFile);
};

// Cameras dragged from the camera list: their bookmarks in the catalogue query, in list order.
inline constexpr const char* kCamerasMime = "application/x-zelto-cameras";
QByteArray EncodeCameras(const QList<quint64>& yBookmarks);
QList<quint64> DecodeCameras(const QByteArray& data);

// The catalogue's rows by their identity, which stays the same when a camera is renamed.
Result<QHash<qint64, QString>> CameraNamesById(TCameraDatabase& cDb);

} // namespace zelto
