#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>

class QTimer;
class TPtzPad;
namespace zelto {
class TOnvifClient;
}

// The moves of one tab's camera over ONVIF. The controls appear only once the camera has told of
// its PTZ service and a profile that can move. Requests go one after another, so a Stop never
// overtakes the move it ends; every failure goes to fnFailed and nothing here waits for the camera.
class TPtzControl : public QObject {
    Q_OBJECT
public:
    using Failed = std::function<void(const QString& sWhy)>;
    // pad: shown once the camera can move; not owned (it goes with its page).
    TPtzControl(const QUrl& device, const QString& sUser, const QString& sPassword, double fSpeed, TPtzPad* pad,
        Failed fnFailed, QObject* parent);
    ~TPtzControl() override;

    QUrl Device() const { return m_cDevice; }
    // The camera can move and its controls may be shown.
    bool Ready() const { return !m_sProfile.isEmpty(); }
    bool Moving() const { return m_bMoving; }
    void SetActive(bool bActive);
    // Directions -1, 0 or 1; a move already under way in the same directions is not sent again.
    void Move(int nPan, int nTilt, int nZoom);
    // Ends a move; nothing is sent when none is under way. A Stop the camera does not answer within
    // kStopAnswerMs is sent again, kStopRetries times.
    void Stop();
    // A steering key was let go: the move ends unless the key comes down again within kLetGoMs, as a
    // key repeat that the window system did not mark as one does.
    void KeyLetGo();
    // The window closes: a move under way is stopped at once, ahead of whatever waits; fnSent runs
    // when the Stop has been written out (at once when there is nothing to stop).
    void StopAtClose(std::function<void()> fnSent);
    // A short zoom for a turn of the wheel: it stops by itself.
    void ZoomStep(int nDirection);
    // Stops a move under way and goes once the camera has answered (or given up).
    void Retire();
    // Nothing is waiting to be sent or answered.
    bool Idle() const { return !m_bBusy && m_yQueue.empty(); }

    static constexpr int kStopAnswerMs = 1000;
    static constexpr int kStopRetries = 2;
    static constexpr int kLetGoMs = 80;

signals:
    void idle();

private:
    using Request = std::function<void(std::function<void()> fnDone)>;
    void Enqueue(Request request);
    void Next();
    void ShowPad();
    // The camera cannot be steered: its page has no controls at all.
    void DropPad();
    void FillPresets();
    void Fail(const QString& sWhy);
    void SendStop(int nAttempt, std::function<void()> fnDone);

    QUrl m_cDevice;
    zelto::TOnvifClient* m_cClient;
    QPointer<TPtzPad> m_cPad;
    Failed m_fnFailed;
    double m_fSpeed;
    QString m_sProfile;
    bool m_bActive = false;
    bool m_bMoving = false;
    int m_nPan = 0, m_nTilt = 0, m_nZoom = 0;
    bool m_bBusy = false;
    bool m_bRetired = false;
    std::deque<Request> m_yQueue;
    QTimer* m_cZoomEnd;
    QTimer* m_cLetGo;
};
