#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "catalogue/ui/cataloguehost.h"
#include "mainwindow/frmzeltoplayerform.h"
#include "mainwindow/loginfailure.h"
#include "mainwindow/playerkeys.h"
#include "mainwindow/screenshotnames.h"
#include "player/mpvplayerstate.h"
#include "widgets/queuedcalls.h"

class QAction;
class QIcon;
class QKeyEvent;
class QWheelEvent;
class QMenu;
class QTimer;
class QToolButton;
class QTreeView;
class TMPVBasePlayer;
class TPtzControl;
class QUrl;
class TConnectionState;
class TRecording;
class TTabData;
class TTabSheet;
class TToggleGroup;
class TCameraList;
class TWallKeeper;
class TToolbarFit;
class TWindowPlacement;
class TfrmMulticam;
struct TCatalogueHandles;
namespace zelto {
class RegistrySettings;
template <typename T> class Result;
class TCameraDatabase;
class TCameraModel;
class TCameraQuery;
} // namespace zelto

// The main window: toolbar, camera panel, one tab per playing address, footer.
// It owns the catalogue connection, the tab players, the settings fields and the history menu.
class Tfrmzeltoplayer : public QWidget, public TCatalogueHost, private TfrmzeltoplayerForm {
    Q_OBJECT
public:
    explicit Tfrmzeltoplayer(QWidget* parent = nullptr);
    // A start with addresses: the window shows and they start connecting as soon as their video panels
    // exist, with the settings playing needs; the catalogue, the camera list, the skin and the history
    // menu come after, and the tabs then take their cameras' names.
    explicit Tfrmzeltoplayer(const QStringList& yFirstAddresses, QWidget* parent = nullptr);
    ~Tfrmzeltoplayer() override;

    // Fields other windows read and write ------------------------------------------------
    QString FLastSearchText;
    TMPVBasePlayer* cPlayer = nullptr; // the active tab's player; not owned
    std::unique_ptr<TMPVBasePlayer> cPlayer1, cPlayer2, cPlayer3, cPlayer4;
    QString HardwareDecoding = QStringLiteral("no");
    bool SingleTab = false;
    QString SkinName;
    std::int32_t MAX_RECENT = 0;
    double Scale = 1.0;

    // From a termination signal on nobody answers a message box: what the close cannot save
    // goes to the log only.
    void SetUnattended() { m_bUnattended = true; }
    // The X server has gone away: what the close keeps is kept (the window's settings, the
    // recordings finished, the walls, the catalogue closed), asking nobody, but the players are left
    // to the end of the process: their X11 outputs cannot end on a broken connection.
    void KeepAllWithoutTheDisplay();
    // False while the catalogue is not open: it failed at start-up and has not opened since.
    bool DatabaseOpen() const { return m_bDatabaseOpen; }
    static QString CatalogueRetryCaption(); // the button that tries to open the catalogue again

    // The one way in for an address to play: its tab is shown again, or re-used, or made.
    void PlayFile(const QString& url, const QString& Title);
    // Addresses from the command line, a second start or a drop: each plays under the name of its
    // catalogue camera, else of its file, else as its masked address. More new tabs than
    // MAX_TABS_AT_ONCE open only when the user agrees, and none opens once the machine runs short.
    void PlayAddresses(const QStringList& yAddresses);
    // What a second start hands over: played, and the window brought forward.
    void TakeHandedOverAddresses(const QStringList& yAddresses);

    // What the catalogue windows use of this one --------------------------------------------------
    QWidget* HostWindow() override { return this; }
    double HostScale() const override { return Scale; }
    zelto::TCameraModel* CameraModel() const override;
    zelto::TCameraDatabase* DB() const override;
    QTreeView* CameraTree() const override { return cxDBCamera; }
    QString SearchText() const override;
    QString& LastSearchText() override { return FLastSearchText; }
    void SBPlayClick() override;
    void SBPauseClick() override;
    void SBStopClick() override;
    // Plays url in the pane named exactly "Cam1" ... "Cam4"; any other pane is left alone.
    void PlayCam(const QString& url, QWidget* Pvideo, const QString& sName) override;
    // Frees cPlayer1 ... cPlayer4 in that order.
    void FreePanePlayers() override;
    void PlayInTab(const QString& url, const QString& sName) override;
    // The camera walls; none until the catalogue is open.
    TWallKeeper* Walls() const { return m_cWalls; }
    TfrmMulticam* Multicam() const override;
    void SetMulticam(TfrmMulticam* multicam) override;

signals:
    // The window caption was put on a player's picture (it reached the playing state).
    void playerCaptionShown(const QString& sCaption);
    // The recording mark was put on (or taken off) a player's picture.
    void recordingMarkShown(bool bShown);
    // A short text was put on the current player's picture (the volume after a key or the wheel, a pause).
    void pictureTextShown(const QString& sText);
    // The camera's name and state were put in the corner of the four-pane window's pane sPane.
    void paneTextShown(const QString& sPane, const QString& sText);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The players' notices on their way to the UI thread; first, so it outlasts every other member.
    TQueuedCalls m_cNotices{this};
    std::int32_t MAX_TABS_AT_ONCE = 16; // a batch of addresses opens more new tabs only when the user agrees
    int TabSerial = 0;
    int RecordSegmentSeconds = 600;     // a recording goes on into its next file after so many seconds
    QPointer<TfrmMulticam> frmMulticam; // made at start-up right after this window

    // Start-up, close and the playback group
    void DisableEnableControls(bool IsEnable);
    void DisableAllUI();
    void SBExitClick();
    void VideoFullScreen(bool IsON);

    // The catalogue the window owns (none after a failed open)
    zelto::TCameraQuery* QSelect() const;
    TCameraList* CameraList() const { return m_cCameraList; }

    // Playback tabs
    TTabData* GetTabData();
    TMPVBasePlayer* GetPlayerFromActiveTab();
    void LoadFile();
    void CloseTab(QWidget* Tab);
    void CloseActiveTab();
    // True when none of the tabs records, or the user agrees to end their recordings with them.
    bool CloseAgreed(const QList<TTabSheet*>& ySheets, const QString& sQuestion);
    bool TabCloseAgreed(TTabSheet* sheet);
    QList<TTabSheet*> AllTabs() const;
    void C1Click();
    void Close1Click();
    void c2Click();
    void cxPageVideoCanCloseEx(int ATabIndex, bool& ACanClose);
    void cxPageVideoChange();
    TTabSheet* TabAt(int nIndex) const;
    TTabSheet* ActiveTab() const;

    // Player events
    void ApplyPlayerStateChanged(TMPVBasePlayer* cPlayer, TMPVPlayerState eState);
    void ApplyPlayerStateError(TMPVBasePlayer* cPlayer, const QString& sMsg);
    void SyncUIWithPlayer();
    void Timer1Timer();
    void P1Click();
    void P2Click();
    void SBWallClick();
    void PWallClick();
    void SBAddClick();
    void cxSearchDXClick();

    // Settings
    void ReadRegHardwareDecoding();
    // The video output the players take; read before the first player, which decides it for the run.
    void ReadRegVideoOutput();
    void ReadRegRtspTransport();
    zelto::Result<void> WriteRegHardwareDecoding(const QString& Decoding);
    void ReadRegStyle();
    void ReadRegWindowState();
    void WriteRegWindowState();
    void ReadRegSingleTab();
    zelto::Result<void> WriteRegSingleTab();
    void ReadRegMaxRecentFiles();
    zelto::Result<void> WriteRegMaxRecentFiles();
    void ReadRegMaxTabsAtOnce();
    void ReadRegRecordSegment();
    void SkinDevExClick(QAction* Sender);
    void BtnStyleClick();
    void CBHwdNewPropertiesChange();
    void CbSingleTabPropertiesChange();
    void BOKMClick();

    // History
    void LoadHistoryToMenu();
    void HistoryItemClick(QAction* Sender);
    void ClearHistoryClick();
    void cxRecentClick();
    void AOpenFileClick();
    void AOpenAddressClick();
    // A file chosen or an address typed by the user, played as one from the command line.
    void PlayTypedAddress(const QString& sText);

    void BringToFront();

    // About, help and the local capture window
    void SBAboutClick();
    void N10Click();
    void N9Click();
    void AHelpExecute();
    void SBWebCamClick();

    // Video controls
    void SBZoomClick();
    void SBRotateClick();
    void AspectRatioClick();
    void Zoom1Click(QAction* Sender);
    void Zoom2Click(QAction* Sender);
    void D1Click(QAction* Sender);
    void EnterZoom1Click(QAction* Sender);
    void AZoomPlusExecute();
    void AZoomMinusExecute();
    void ZoomCheck(QAction* Sender);
    void RotateCheck(QAction* Sender);
    void NormalPosition1Click(QAction* Sender);
    void Rotate90clockwise1Click(QAction* Sender);
    void Rotate180clockwise1Click(QAction* Sender);
    void Rotate270clockwise1Click(QAction* Sender);
    void A1Click(QAction* Sender);
    void SBFullScreenClick();
    void PVideoDblClick();
    void FSBarMouseMove(QWidget* Sender, int X, int Y);
    void SBMuteClick();
    void SBVolumeScroll(int ScrollPos);
    void SBRecordClick();
    void SBStopRecordingClick();
    void SBScreenShotClick();
    void OpenScreenShotsClick();

    // Layout
    void CreateComponents();
    void CreateToolbar();
    void CreateCameraPanel();
    void CreateFooter();
    void CreateSeekBar();
    bool Seekable() const;
    void UpdateSeekBar();
    void SeekTo(double fSeconds);
    // Five seconds on (1) or back (-1).
    void SeekBy(int nDirection);
    void CreateTabControl();
    void CreateMenus();
    void CreateActions();
    void CreateFSBar();
    QToolButton* MakeToolButton(QWidget* parent, const char* sName, const QString& sHint, const QString& sIcon,
        int nWidth, int nHeight, bool bLargeIcons);
    QAction* MakeMenuItem(QMenu* menu, const char* sName, const QString& sCaption, bool bCheckable);
    void PopupUnder(QMenu* menu, QWidget* button);
    static QIcon Icon32(const QString& sName);
    static QIcon Icon16(const QString& sName);
    // The 32-pixel icons in a light ink, for the black floating bar.
    static QIcon IconOnBlack32(const QString& sName);
    void SetMuteIcon(bool bMuted);

    // Start-up and close
    void FormCreate();
    void FormCreatePlayingFirst(const QStringList& yAddresses);
    enum class ESetUpSteps { All, ForPlaying, AfterPlaying };
    void RunSetUpSteps(bool bWithWindowState, ESetUpSteps eWhich = ESetUpSteps::All);
    void TakeCameraNamesForTabs();
    void CentreOnScreen();
    double CurrentScale() const;
    void FormShow();
    void FormClose();
    void FormDestroy();
    bool OpenCatalogue();
    zelto::Result<void> TryOpenCatalogue();
    bool OfferCatalogueRetry(const QString& sFailure);
    bool CatalogueReady();
    void CloseCatalogue();
    void SetUpCameraList();
    void FormKeyPress(QChar Key);

    // The player's keys and the wheel over the picture; true when the event was used.
    bool PlayerKeyTyped(QWidget* widget, QKeyEvent* key);
    bool PictureWheelTurned(QWidget* widget, QWheelEvent* wheel);
    void RunKeyOperation(TPlayerKeys::Operation eOperation);
    void PauseOrResume();
    void StepVolume(int nSteps);
    void StepTab(int nStep);
    void ShowOnPicture(const QString& sText, int nDuration);

    // A moving camera's controls, one per tab whose catalogue row names an ONVIF device
    TPtzControl* ActivePtz() const; // none while the active tab's camera cannot move
    void UpdatePtz();
    TPtzControl* MakePtz(TTabSheet* sheet, const QUrl& device, const QString& sUser, const QString& sPassword);
    void StopPtz(TTabSheet* sheet);
    void StopAllPtz();
    void StopAllPtzAndWait();
    // True when the key steers the active tab's camera (and so does nothing else).
    bool PtzKeyPressed(TPlayerKeys::Operation eOperation, const QKeyEvent& key);
    bool PtzKeyReleased(const QKeyEvent& key);
    bool PtzWheelTurned(int nSteps);
    QHash<const TTabSheet*, TPtzControl*> m_yPtz;
    int m_nPtzKey = 0; // the key that steers now

    // Camera connections
    void WatchConnection(TTabSheet* sheet);
    void RetryConnectionNow(TTabSheet* sheet);
    void ShowConnectionText();
    // The tab's icon and tooltip: what its camera does.
    void ShowTabState(TTabSheet* sheet);
    void DecodeShownTabOnly();
    void ContinueRecording(TTabSheet* sheet);

    // Tabs
    TTabSheet* FindTabByUrl(const QString& url) const;
    void ReuseActiveTab(const QString& url, const QString& Title);
    void CreateTab(const QString& url, const QString& Title);
    void StartPlaybackControls();
    void ResetVideoMenus();
    void SetCaptionForPlay(const QString& url, const QString& Title);
    void ResetCaption();
    void RecordPlay(const QString& url, const QString& Title);
    void FreeAllTabPlayers();

    // Addresses from outside
    QString TitleOfAddress(const QString& sAddress) const;
    bool OpensNewTab(const QString& url);
    int NewTabCount(const QStringList& yAddresses);
    QStringList AddressesAgreedTo(const QStringList& yAddresses);
    bool AllAddressesAgreedTo(int nNewTabs);
    void SayAddressesLeftOut(const QStringList& yLeftOut, const QString& sWhy);

    // Player events
    void ConnectPlayerCallbacks(TMPVBasePlayer* player, std::uint64_t nId, bool bErrorToo);
    void PostNotice(std::function<void()> fnNotice);
    TTabSheet* TabOfPlayer(std::uint64_t nId) const;
    TTabSheet* TabOfPlayer(const TMPVBasePlayer* player) const;
    void OnStateNotice(std::uint64_t nId, TMPVPlayerState eState);
    void OnErrorNotice(std::uint64_t nId, const QString& sPrefix, const QString& sMsg);
    void RefuseLogin(std::uint64_t nId);
    // A local file that cannot be played says why on its picture and in the footer; empty: no cause named.
    void ShowFileFailure(TTabSheet* sheet, const QString& sReason);
    // FFmpeg could not reach sEndpoint: the reason of every tab trying to reach it.
    void AddressFailed(const QString& sEndpoint, const QString& sMsg);
    void LoginRefused(TTabSheet* sheet);
    void TickAspectItem(const QString& sLabel);
    // The aspect menu's caption of what is in force in the tab: the shape chosen for it, or the default.
    static QString AspectInForce(const TTabData* data);
    void AskLogin(TTabSheet* refused);
    void CancelLogin(TTabSheet* sheet);
    void RetryLogin(TTabSheet* sheet, const QString& sUser, const QString& sPassword);
    void ResumeIfPaused();
    bool ActivePlayerPaused();

    // Settings
    void CreateSkinMenu();
    void ApplySkin(const QString& sName);
    void ReportStoreError(const QString& sError);
    zelto::RegistrySettings StoredSettings();
    void SelectHardwareDecodingEntry();

    // Video controls
    void ConnectVideoControls();
    void RotateTo(QAction* Sender, const char* sDegrees);
    // True when sMsg told of a recording that libmpv could not write; it has been reported then.
    bool RecordingErrorConsumed(TTabSheet* sheet, const QString& sMsg);
    // The disk of the tab's recording is full: it waits for room and goes on in a new part.
    void WaitForRoomToRecord(TTabSheet* sheet);
    // Says on player's picture when its recording goes on after the disk was full.
    void WatchRecording(TRecording* recording, TMPVBasePlayer* player);
    void ShowOnPlayer(TMPVBasePlayer* player, const QString& sText, int nMs);
    // The footer's recording time of the active tab, hidden when it does not record.
    void ShowRecordingTime();
    // REC as the active tab's recording into sFile stands (none: not recording), with a hint to match.
    void ShowRecordButton(const QString& sFile);
    void MarkRecording(TMPVBasePlayer* player, bool bRecording);
    std::unique_ptr<TMPVBasePlayer>* PaneSlot(const QString& sPane);
    // The connection of each pane's camera, by the pane's player slot; freed before the player.
    std::map<const void*, std::unique_ptr<TConnectionState>> m_cPaneConnections;

    QString ScreenShotFolder();
    zelto::TScreenShotNames m_cScreenShotNames;
    std::uint64_t m_nRecordNoteId = 0; // the recording player whose last error line is m_sRecordNote
    QString m_sRecordNote;
    bool m_bDatabaseOpen = false;
    bool m_bHistoryErrorShown = false;
    TCameraList* m_cCameraList = nullptr; // a child of this window, made once the catalogue is open
    TWallKeeper* m_cWalls = nullptr;      // likewise
    bool m_bPromptOpen = false;
    QList<std::uint64_t> m_yPendingLogins; // players refused while a prompt was open
    TToggleGroup* m_cPlayGroup = nullptr;
    TToggleGroup* m_cRecordGroup = nullptr;
    QTimer* m_cRecordClock = nullptr;
    TToggleGroup* m_cFSBarGroup = nullptr;
    std::unique_ptr<TCatalogueHandles> m_cCatalogue;
    TWindowPlacement* m_cPlacement = nullptr;
    std::unique_ptr<TPlayerKeys> m_cKeys;
    TToolbarFit* m_cToolbarFit = nullptr;
    bool m_bFormShown = false;
    bool m_bUnattended = false;
    bool m_bWindowStateRead = false;
    // While the first addresses play before the catalogue is open: what goes into the history after it.
    bool m_bPlayingFirst = false;
    QStringList m_yPlayedFirst;
};
