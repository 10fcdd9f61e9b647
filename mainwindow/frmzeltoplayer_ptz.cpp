// Steering a moving camera from its tab: the pad on the picture, the arrows and the wheel. A camera is
// never left moving: a let-go key, a lost focus, another tab, a lost connection and the close all stop it.
#include "mainwindow/frmzeltoplayer.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <memory>

#include "catalogue/cameraquery.h"
#include "catalogue/streamaddress.h"
#include "mainwindow/ptzcontrol.h"
#include "onvif/onvifclient.h"
#include "onvif/onvifxml.h"
#include "player/mpvbaseplayer.h"
#include "settings/logcategories.h"
#include "settings/registrysettings.h"
#include "widgets/ptzpad.h"
#include "widgets/tabsheet.h"

namespace {

// How long a failure stays on the picture.
const int kFailureShownMs = 5000;

} // namespace

TPtzControl* Tfrmzeltoplayer::ActivePtz() const
{
    TPtzControl* control = m_yPtz.value(ActiveTab());
    return control && control->Ready() ? control : nullptr;
}

void Tfrmzeltoplayer::UpdatePtz()
{
    TTabSheet* active = ActiveTab();
    if (active && QSelect()) {
        TPtzControl* control = m_yPtz.value(active);
        const zelto::CameraRecord* row = nullptr;
        for (int i = 0; i < QSelect()->recordCount() && !row; ++i) {
            const zelto::CameraRecord& rec = QSelect()->record(i);
            if (!rec.ONVIF.isEmpty() && zelto::SameStreamAddress(zelto::PlayRow(rec), active->RememberedUrl))
                row = &rec;
        }
        const QUrl device = row ? QUrl(row->ONVIF) : QUrl();
        // A re-used tab may show another camera now.
        if (control && control->Device() != device) {
            m_yPtz.remove(active);
            control->Retire();
            control = nullptr;
        }
        if (!control && row)
            m_yPtz.insert(active, MakePtz(active, device, row->username, row->password));
    }
    for (auto it = m_yPtz.begin(); it != m_yPtz.end(); ++it)
        it.value()->SetActive(it.key() == active);
}

TPtzControl* Tfrmzeltoplayer::MakePtz(
    TTabSheet* sheet, const QUrl& device, const QString& sUser, const QString& sPassword)
{
    const double fSpeed = StoredSettings().ReadRegPtzSpeed() / 100.0;
    QPointer<TTabSheet> watched = sheet;
    auto fnFailed = [this, watched](const QString& sWhy) {
        zelto::logFailure(zelto::lcOnvif(), sWhy);
        if (!watched || !watched->Data || !watched->Data->Player)
            return;
        watched->Data->Player->ShowText(sWhy.toStdString(), kFailureShownMs);
        if (watched == ActiveTab())
            emit pictureTextShown(sWhy);
    };
    auto* control = new TPtzControl(device, sUser, sPassword, fSpeed, new TPtzPad(sheet), fnFailed, this);
    // A closed tab's camera is stopped before its control goes.
    connect(sheet, &QObject::destroyed, control, [this, sheet, control] {
        m_yPtz.remove(sheet);
        control->Retire();
    });
    return control;
}

void Tfrmzeltoplayer::StopPtz(TTabSheet* sheet)
{
    if (TPtzControl* control = m_yPtz.value(sheet))
        control->Stop();
}

void Tfrmzeltoplayer::StopAllPtz()
{
    m_nPtzKey = 0;
    for (TPtzControl* control : std::as_const(m_yPtz))
        control->Stop();
}

void Tfrmzeltoplayer::StopAllPtzAndWait()
{
    m_nPtzKey = 0;
    // The program is going: each moving camera's Stop must leave before it, but no answer is waited
    // for (a camera that does not answer must not hold the close).
    auto nUnsent = std::make_shared<int>(int(m_yPtz.size()));
    QEventLoop loop;
    QPointer<QEventLoop> waiting = &loop; // a Stop written after the wait gave up finds it gone
    for (TPtzControl* control : std::as_const(m_yPtz))
        control->StopAtClose([nUnsent, waiting] {
            if (--*nUnsent == 0 && waiting)
                waiting->quit();
        });
    if (*nUnsent == 0)
        return;
    QTimer::singleShot(TPtzControl::kStopAnswerMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool Tfrmzeltoplayer::PtzKeyPressed(TPlayerKeys::Operation eOperation, const QKeyEvent& key)
{
    using Operation = TPlayerKeys::Operation;
    static const struct {
        Operation operation;
        int nPan, nTilt, nZoom;
    } s_yMoves[] = {
        {Operation::VolumeUp, 0, 1, 0},
        {Operation::VolumeDown, 0, -1, 0},
        {Operation::SeekBack, -1, 0, 0},
        {Operation::SeekForward, 1, 0, 0},
        {Operation::ZoomIn, 0, 0, 1},
        {Operation::ZoomOut, 0, 0, -1},
    };
    TPtzControl* control = ActivePtz();
    for (const auto& move : s_yMoves) {
        if (move.operation != eOperation)
            continue;
        if (!control)
            return false;
        // A held key repeats; the camera goes on with the move it was given.
        if (m_nPtzKey != key.key() || !key.isAutoRepeat()) {
            m_nPtzKey = key.key();
            control->Move(move.nPan, move.nTilt, move.nZoom);
        }
        return true;
    }
    return false;
}

bool Tfrmzeltoplayer::PtzKeyReleased(const QKeyEvent& key)
{
    if (m_nPtzKey == 0 || key.key() != m_nPtzKey)
        return false;
    if (!key.isAutoRepeat()) {
        m_nPtzKey = 0;
        if (TPtzControl* control = ActivePtz())
            control->KeyLetGo();
    }
    return true;
}

bool Tfrmzeltoplayer::PtzWheelTurned(int nSteps)
{
    TPtzControl* control = ActivePtz();
    if (!control)
        return false;
    control->ZoomStep(nSteps);
    return true;
}
