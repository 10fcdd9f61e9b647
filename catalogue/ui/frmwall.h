#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/cameraquery.h"
#include "catalogue/wall.h"
#include "widgets/queuedcalls.h"

class QMenu;
class QMimeData;
class TCatalogueHost;
class TConnectionState;
class TMPVBasePlayer;
class TVideoPanel;
class TfrmWall;
struct TWallPlayerStart;

// One pane of a wall: a camera's picture with its name and state on it. It plays the camera's
// main or sub stream; a change of stream opens the new one on a second player behind the shown one
// and swaps the two once the new one shows its first frame. Players are made off the UI thread
// (see TfrmWall::StartPlayer), so a stream has no player and no connection while it starts.
class TWallPane : public QFrame {
    Q_OBJECT
public:
    TWallPane(TfrmWall* wall, int nIndex);
    ~TWallPane() override;

    int Index() const { return m_nIndex; }
    zelto::TBookmark Camera() const { return m_nCamera; }
    // "name — state" as shown on the picture; the name alone while idle.
    QString Text() const { return m_sText; }
    // The stream the picture comes from (the one shown, not one still opening).
    zelto::EWallStream ShownStream() const;
    bool IsPlaying() const;
    bool IsMissing() const { return !m_sMissingName.isEmpty(); }

private:
    friend class TfrmWall;
    struct TStream {
        std::unique_ptr<TMPVBasePlayer> Player;       // none while it starts
        std::unique_ptr<TConnectionState> Connection; // none while it starts
        TVideoPanel* Panel = nullptr;
        std::uint64_t Id = 0;
        zelto::EWallStream Stream = zelto::EWallStream::Main;
        bool FirstFrame = false;
        bool Hidden = false; // for a connection made once the player has started
        QString Url;
        // What the player told before it was handed over.
        QStringList EarlyErrors;
        bool RefusedEarly = false;
        // While connecting, every new frame is told at once (from the player's thread).
        std::shared_ptr<std::atomic<bool>> AwaitingPicture = std::make_shared<std::atomic<bool>>(true);
    };

    void SetCamera(zelto::TBookmark nCamera);
    void SetMissing(const QString& sName);
    void Clear();
    // Plays the stream the pane's size asks for; a change goes through a second player. True when
    // that opened a stream.
    bool ApplyStream();
    std::unique_ptr<TStream> OpenStream(zelto::EWallStream eStream);
    // The started player of stream, its address given, goes to work: its connection watches it.
    void Adopt(TStream* stream, std::unique_ptr<TMPVBasePlayer> player);
    void FreeStream(std::unique_ptr<TStream>& stream);
    void SetHidden(TStream* stream, bool bHidden);
    void OnStreamState(TStream* stream);
    void SwapIn();
    void GiveUpSwitch();
    void ShowText();
    void SetSelected(bool bSelected);
    void SetMuted(bool bMuted);
    TStream* StreamOfId(std::uint64_t nId);
    QString CameraName() const;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    TfrmWall* m_cWall;
    int m_nIndex;
    zelto::TBookmark m_nCamera = 0;
    QString m_sMissingName; // a stored camera the catalogue has no more
    qint64 m_nMissingId = 0;
    mutable QString m_sCameraName; // the camera's name when last read
    QString m_sUser, m_sPassword;  // typed after a refusal, for this run only
    std::unique_ptr<TStream> m_cShown;
    std::unique_ptr<TStream> m_cComing;
    QTimer m_cSwitchTimeout;
    QString m_sNote; // what the pane says besides the state, for a while
    QTimer m_cNoteTimer;
    QString m_sText;
    bool m_bSelected = false;
    bool m_bMuted = true;
    bool m_bAsking = false;
    QPoint m_cPressAt;
};

// A camera wall: a window of panes in one of the wall layouts, each pane a camera of the catalogue.
// Several can be open; each remembers its layout, cameras, screen and place.
class TfrmWall : public QWidget {
    Q_OBJECT
public:
    TfrmWall(TCatalogueHost* owner, zelto::EWallLayout eLayout);
    ~TfrmWall() override;

    zelto::EWallLayout Layout() const { return m_eLayout; }
    // The cameras keep their order and fill the new layout's panes from the first, empty panes between
    // them closed up; those beyond its panes are kept for a larger one.
    void SetLayout(zelto::EWallLayout eLayout);
    int PaneCount() const;
    TWallPane* Pane(int nIndex) const;
    // Puts the cameras on the panes from nFirst on.
    void PlaceCameras(const QList<zelto::TBookmark>& yCameras, int nFirst = 0);
    void SwapPanes(int nFrom, int nTo);
    void RemoveCamera(int nPane);
    // The cameras marked in the camera list, or when none or one is, the first of the list.
    void FillFromList();
    // The pane fills the wall and plays its main stream; -1 goes back to the layout.
    void Enlarge(int nPane);
    int Enlarged() const { return m_nEnlarged; }
    void Select(int nPane);
    int Selected() const { return m_nSelected; }
    void SetFullScreen(bool bOn);
    bool IsFullScreen() const { return m_bFullScreen; }
    void OpenInTab(int nPane);
    void Screenshot(int nPane);

    // As stored; cameras by their catalogue identity.
    zelto::TStoredWall Stored(const QHash<QString, qint64>& hIdOfName) const;
    // A stored place goes onto a screen before the wall shows: the one it was on, else the one under it,
    // else the first, wholly on its work area and within the wall's least size.
    void Restore(const zelto::TStoredWall& cWall, const QHash<qint64, QString>& hNameOfId);
    QRect FittedPlace(const QRect& cStored, const QString& sScreen) const;

    TCatalogueHost* Host() const { return m_cOwner; }
    zelto::TCameraQuery& Query() const;
    // What a pane carries when dragged onto another.
    QMimeData* PaneDragData(int nPane) const;
    static const char* const kCamerasMime;
    static const char* const kPaneMime;

signals:
    void paneTextShown(int nPane, const QString& sText);
    // The pane's stream showed its first frame (after each open, and after each change of stream).
    void paneFirstFrame(int nPane);
    // Layout, cameras, place or full screen changed: worth storing.
    void changed();
    void closing(TfrmWall* wall);
    // "Запази като…": the wall stored under a name.
    void saveAsAsked(TfrmWall* wall);
    void namedLayoutAsked(TfrmWall* wall, const QString& sName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TWallPane;
    void LayOut();
    // The panes with a camera come first, in their order, the empty ones after them.
    void CloseGaps();
    // The pane now at nPane is named and told by that place.
    void Renumber(int nPane);
    void ShowMenu(int nPane, const QPoint& cGlobal);
    void OnRefused(std::uint64_t nId);
    void OnAddressFailed(const QString& sEndpoint, const QString& sMsg);
    void AskLogin(TWallPane* pane);
    void PostNotice(std::function<void()> fnNotice);
    // Makes the player of stream on a thread of its own, drawing into its panel and opening its address;
    // OnPlayerStarted hands it over. The panel stays until the player is gone.
    void StartPlayer(const TWallPane::TStream& stream);
    // The player's notices, posted to the UI thread by the stream's id.
    void Listen(TMPVBasePlayer* player, std::uint64_t nId, std::shared_ptr<std::atomic<bool>> bAwaiting);
    void OnPlayerStarted(std::uint64_t nId);
    // The stream nId is no longer wanted; the player its thread makes is destroyed there.
    void AbandonStart(std::uint64_t nId);
    void RefreshNames();
    // The panes open the streams their sizes ask for, a few in each turn of the event loop, so the
    // window answers while a whole wall opens.
    void ApplyStreamsSoon();
    void ApplySomeStreams();
    zelto::EWallStream StreamFor(const TWallPane* pane) const;

    TCatalogueHost* m_cOwner;
    zelto::EWallLayout m_eLayout;
    QList<TWallPane*> m_yPanes; // as many as the largest layout; the layout shows the first ones
    int m_nEnlarged = -1;
    int m_nSelected = 0;
    bool m_bFullScreen = false;
    QRect m_cNormalGeometry; // the wall's place before full screen
    bool m_bPromptOpen = false;
    QList<QPointer<TWallPane>> m_yPendingLogins;
    QTimer m_cStreamCheck; // after a resize settles, the panes choose their streams again
    QTimer m_cNextStreams; // the panes' streams not opened in this turn of the event loop
    QStringList m_yNamedLayouts;
    std::vector<std::shared_ptr<TWallPlayerStart>> m_yStarts; // started and not yet handed over
    TQueuedCalls m_cNotices{this}; // the players' notices and starts on their way to the UI thread

public:
    // The saved layouts the menu offers to load.
    void SetNamedLayouts(const QStringList& yNames) { m_yNamedLayouts = yNames; }
};
