#include "mainwindow/ptzcontrol.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "onvif/onvifclient.h"
#include "onvif/onvifxml.h"
#include "widgets/ptzpad.h"

namespace {

// How long a turn of the wheel zooms.
const int kZoomStepMs = 400;

} // namespace

TPtzControl::TPtzControl(const QUrl& device, const QString& sUser, const QString& sPassword, double fSpeed,
    TPtzPad* pad, Failed fnFailed, QObject* parent)
    : QObject(parent), m_cDevice(device), m_cClient(new zelto::TOnvifClient(device, this)), m_cPad(pad),
      m_fnFailed(std::move(fnFailed)), m_fSpeed(fSpeed), m_cZoomEnd(new QTimer(this)), m_cLetGo(new QTimer(this))
{
    pad->hide();
    m_cZoomEnd->setSingleShot(true);
    connect(m_cZoomEnd, &QTimer::timeout, this, &TPtzControl::Stop);
    m_cLetGo->setSingleShot(true);
    m_cLetGo->setInterval(kLetGoMs);
    connect(m_cLetGo, &QTimer::timeout, this, &TPtzControl::Stop);
    connect(pad, &TPtzPad::moveAsked, this, &TPtzControl::Move);
    connect(pad, &TPtzPad::moveEnded, this, &TPtzControl::Stop);
    connect(pad->PresetsMenu(), &QMenu::aboutToShow, this, &TPtzControl::FillPresets);
    m_cClient->setCredentials(sUser, sPassword);
    m_cClient->login([this](zelto::Result<zelto::TOnvifDeviceInfo> info) {
        if (!info.ok()) {
            DropPad();
            return Fail(tr("Камерата не може да се управлява: %1").arg(info.error()));
        }
        // A camera that cannot move gets no controls and no word about it.
        if (m_cClient->services().ptz.isEmpty())
            return DropPad();
        m_cClient->getProfiles([this](zelto::Result<QList<zelto::TOnvifProfile>> profiles) {
            if (!profiles.ok()) {
                DropPad();
                return Fail(tr("Камерата не може да се управлява: %1").arg(profiles.error()));
            }
            for (const zelto::TOnvifProfile& profile : profiles.value()) {
                if (profile.hasPtz) {
                    m_sProfile = profile.token;
                    ShowPad();
                    FillPresets();
                    return;
                }
            }
            DropPad();
        });
    });
}

TPtzControl::~TPtzControl() = default;

void TPtzControl::SetActive(bool bActive)
{
    // A movement runs until it is stopped, so a camera left moving would go on after its pad is
    // hidden.
    if (!bActive)
        Stop();
    m_bActive = bActive;
    ShowPad();
}

void TPtzControl::DropPad()
{
    // The tests of m_cPad elsewhere need it to read as null once the pad is gone.
    delete m_cPad;
}

void TPtzControl::ShowPad()
{
    if (m_cPad)
        m_cPad->setVisible(Ready() && m_bActive && !m_bRetired);
}

void TPtzControl::Move(int nPan, int nTilt, int nZoom)
{
    m_cLetGo->stop();
    if (!Ready() || m_bRetired || (m_bMoving && nPan == m_nPan && nTilt == m_nTilt && nZoom == m_nZoom))
        return;
    m_bMoving = true;
    m_nPan = nPan;
    m_nTilt = nTilt;
    m_nZoom = nZoom;
    const double f = m_fSpeed;
    Enqueue([this, nPan, nTilt, nZoom, f](std::function<void()> fnDone) {
        m_cClient->continuousMove(m_sProfile, nPan * f, nTilt * f, nZoom * f, [this, fnDone](zelto::Result<void> r) {
            if (!r.ok())
                Fail(tr("Камерата не тръгна: %1").arg(r.error()));
            fnDone();
        });
    });
}

void TPtzControl::Stop()
{
    m_cZoomEnd->stop();
    m_cLetGo->stop();
    if (!m_bMoving)
        return;
    m_bMoving = false;
    Enqueue([this](std::function<void()> fnDone) { SendStop(0, std::move(fnDone)); });
}

void TPtzControl::SendStop(int nAttempt, std::function<void()> fnDone)
{
    m_cClient->stop(
        m_sProfile,
        [this, nAttempt, fnDone](zelto::Result<void> r) {
            // A camera left moving is worse than a Stop too many: one not answered is sent again.
            if (!r.ok() && r.error() == zelto::onvif::MsgNoAnswer() && nAttempt < kStopRetries && !m_bMoving)
                return SendStop(nAttempt + 1, fnDone);
            if (!r.ok())
                Fail(tr("Камерата не спря: %1").arg(r.error()));
            fnDone();
        },
        kStopAnswerMs);
}

void TPtzControl::KeyLetGo()
{
    if (m_bMoving)
        m_cLetGo->start();
}

void TPtzControl::StopAtClose(std::function<void()> fnSent)
{
    m_cZoomEnd->stop();
    m_cLetGo->stop();
    if (!m_bMoving || !Ready())
        return fnSent();
    m_bMoving = false;
    // What waits behind a move still unanswered would come after the close: only the Stop counts.
    m_yQueue.clear();
    m_cClient->stop(
        m_sProfile, [](zelto::Result<void>) {}, kStopAnswerMs, std::move(fnSent));
}

void TPtzControl::ZoomStep(int nDirection)
{
    if (!Ready() || nDirection == 0)
        return;
    // A further step the same way is dropped by Move and only restarts the timer: two steps 100 ms
    // apart zoom for about 500 ms as one movement.
    Move(0, 0, nDirection > 0 ? 1 : -1);
    m_cZoomEnd->start(kZoomStepMs);
}

void TPtzControl::Retire()
{
    // The stop is queued before the check for idleness, so a moving camera is sent its stop before
    // the object goes.
    Stop();
    m_bRetired = true;
    DropPad();
    if (Idle())
        deleteLater();
    else
        connect(this, &TPtzControl::idle, this, &QObject::deleteLater);
}

void TPtzControl::FillPresets()
{
    if (!Ready() || !m_cPad)
        return;
    m_cClient->getPresets(m_sProfile, [this](zelto::Result<QList<zelto::TOnvifPreset>> presets) {
        if (!presets.ok())
            return Fail(tr("Позициите на камерата не се прочетоха: %1").arg(presets.error()));
        if (!m_cPad)
            return;
        QMenu* menu = m_cPad->PresetsMenu();
        menu->clear();
        for (const zelto::TOnvifPreset& preset : presets.value()) {
            QAction* go = menu->addAction(preset.name.isEmpty() ? preset.token : preset.name);
            go->setData(preset.token);
            connect(go, &QAction::triggered, this, [this, sToken = preset.token] {
                // Queued ahead of the jump, so a running movement is ended first.
                Stop();
                Enqueue([this, sToken](std::function<void()> fnDone) {
                    m_cClient->gotoPreset(m_sProfile, sToken, [this, fnDone](zelto::Result<void> r) {
                        if (!r.ok())
                            Fail(tr("Камерата не отиде на позицията: %1").arg(r.error()));
                        fnDone();
                    });
                });
            });
        }
    });
}

void TPtzControl::Enqueue(Request request)
{
    m_yQueue.push_back(std::move(request));
    if (!m_bBusy)
        Next();
}

void TPtzControl::Next()
{
    // Enqueue may have started a new request between an answer and the delayed call of Next; the
    // late call then has nothing to do.
    if (m_bBusy)
        return;
    if (m_yQueue.empty()) {
        emit idle();
        return;
    }
    m_bBusy = true;
    Request request = std::move(m_yQueue.front());
    m_yQueue.pop_front();
    // Each request must call this on failure too, or m_bBusy stays set and the queue stands still.
    request([this] {
        m_bBusy = false;
        // Out of the answer's own handler, which the client is still in.
        QTimer::singleShot(0, this, &TPtzControl::Next);
    });
}

void TPtzControl::Fail(const QString& sWhy)
{
    if (m_fnFailed)
        m_fnFailed(sWhy);
}
