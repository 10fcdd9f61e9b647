#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class TMPVBasePlayer;

// What a camera (a live address) is doing, watched on the UI thread, and its automatic
// reconnection. Every address of a tab or pane goes through Open; for files and http(s)
// addresses it only opens and stays silent.
//
// connecting -> playing <-> stalled (no new frame for 5 s; back with two new frames within 5 s)
//     |            |
//     v            v
//   failed    disconnected -> reconnecting in N s (1, 2, 4, 8, 16, then every 30) -> connecting
//
// A refused login is not retried; whoever asks for new credentials opens again.
class TConnectionState : public QObject {
    Q_OBJECT
public:
    enum EState { csIdle, csConnecting, csPlaying, csStalled, csDisconnected, csWaiting, csLoginRefused };
    enum EReason {
        crNone,
        crUnreachable,
        crRefused,
        crNotFound,
        crTimedOut,
        crLogin,
        crNoSuchHost,
        crEnded,
        crTransport,
        crUnsupported
    };

    // player: not owned; it must outlive this object (the tab frees this first).
    explicit TConnectionState(TMPVBasePlayer* player, QObject* parent = nullptr);

    // Opens url in the player (replacing what plays) and, for a live address, watches it.
    void Open(const QString& url);
    // As Open, for a player that has just been given url to open by whoever made it.
    void Watch(const QString& url);
    // An error line of libmpv from this player: remembered as the reason of a failure.
    void ReportError(const QString& sMsg);
    // The camera refused the login; the refusal may have been reported by another player, so it
    // comes here apart from this player's own lines. No further attempt is made.
    void RefuseLogin();
    // Whether a failed connection to sEndpoint ("host:port") is this camera's: it is trying to reach it.
    bool TriesToReach(const QString& sEndpoint) const;
    // Play or a double-click on the camera: a camera that waits for its next attempt, or
    // failed, is opened at once.
    void RetryNow();
    // No more attempts; the player is left as it is.
    void Cancel();
    // The player showed a new frame: a connecting camera is looked at now, not at the next poll, so
    // it counts as playing as soon as its picture moves.
    void PictureMoved();
    // The tab is not seen: its player decodes no picture (it still receives and records), and
    // gets it back, with the next key frame, when shown.
    void SetHidden(bool bHidden);
    bool IsHidden() const { return m_bHidden; }

    EState State() const { return m_eState; }
    bool IsLive() const { return m_bLive; }
    // The footer text: the state, the reason of a failure, the seconds to the next attempt.
    QString Text() const;
    // The text on the picture: as the footer, but nothing while the picture is live.
    QString PictureText() const;

    // The reason a line of libmpv or of GStreamer's reception names; crLogin only for a 401 or 403
    // answered to DESCRIBE, SETUP or PLAY.
    static EReason ReasonOf(const QString& sMsg);
    // Seconds before attempt nAttempt (0-based) after a failure.
    static int BackoffSeconds(int nAttempt);

    static constexpr int kStallSeconds = 5;
    static constexpr int kPollMs = 250;

signals:
    void textChanged(const QString& sText);
    // The camera is about to be opened again after a failure or a drop (a recording in progress
    // moves to its next file now, before the new stream would overwrite the old one).
    void aboutToReopen();

private:
    void Tick();
    void ApplyVideo();
    void TickOpening(bool bAdvanced, bool bEnded);
    void TickPlaying(bool bAdvanced, bool bEnded);
    void TickWaiting();
    // Whether a new frame shows the camera live: always while playing; once stalled, only a
    // second one soon after the first.
    bool PictureMovesAgain();
    void Start(const QString& url, bool bOpen);
    void Reopen(bool bOpen = true);
    void Fail();
    void FailBeforePlaying();
    void SetState(EState eState);
    void Announce();
    void ShowOnPicture();
    bool PlayerEnded() const;
    int SecondsToNextAttempt() const;
    QString FailureText() const;

    TMPVBasePlayer* m_cPlayer;
    QTimer m_cPoll;
    QElapsedTimer m_cSince; // since the last open, or since the last new frame
    qint64 m_nDueMs = 0;    // when the next attempt starts, on m_cClock
    QElapsedTimer m_cClock;
    QString m_sUrl;
    bool m_bLive = false;
    bool m_bHidden = false;
    bool m_bPlayedOnce = false; // since the address was given: the camera has played
    bool m_bVideoOff = false;   // the player's video track is switched off
    EState m_eState = csIdle;
    EReason m_eReason = crNone;
    int m_nAttempt = 0;
    double m_fLastPos = 0;
    qint64 m_nStrayFrameMs = -1; // stalled: when the last lone new frame came, on m_cClock
    QString m_sAnnounced;
    QString m_sShownText;
    int m_nShownSecond = -1;
};
