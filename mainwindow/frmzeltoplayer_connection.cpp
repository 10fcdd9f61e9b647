// The connection state of camera tabs in the footer, and Play as an immediate new attempt.
#include "mainwindow/frmzeltoplayer.h"

#include <QLabel>
#include <QPointer>
#include <QTabWidget>

#include "live/connectionstate.h"
#include "live/recording.h"
#include "widgets/iconlists.h"
#include "widgets/tabsheet.h"

namespace {

// One look for each thing the user may do about it: wait, watch, wait for the camera, log in.
QString StateIconName(TConnectionState::EState eState)
{
    switch (eState) {
    case TConnectionState::csConnecting:
        return QStringLiteral("tab-connecting");
    case TConnectionState::csPlaying:
        return QStringLiteral("tab-live");
    case TConnectionState::csStalled:
    case TConnectionState::csDisconnected:
    case TConnectionState::csWaiting:
        return QStringLiteral("tab-stalled");
    case TConnectionState::csLoginRefused:
        return QStringLiteral("tab-refused");
    case TConnectionState::csIdle:
        break;
    }
    return QString();
}

} // namespace

void Tfrmzeltoplayer::WatchConnection(TTabSheet* sheet)
{
    QPointer<TTabSheet> watched = sheet;
    connect(sheet->Data->Connection.get(), &TConnectionState::textChanged, this, [this, watched] {
        if (!watched)
            return;
        ShowTabState(watched);
        if (watched->Data && watched->Data->Connection->State() >= TConnectionState::csStalled)
            StopPtz(watched);
        if (watched == ActiveTab())
            ShowConnectionText();
    });
    connect(sheet->Data->Connection.get(), &TConnectionState::aboutToReopen, this, [this, watched] {
        if (watched)
            ContinueRecording(watched);
    });
}

void Tfrmzeltoplayer::ContinueRecording(TTabSheet* sheet)
{
    // Before the camera is opened again: the new stream would otherwise start the file anew.
    if (sheet->Data && sheet->Data->Recording)
        sheet->Data->Recording->NextPart();
}

void Tfrmzeltoplayer::RetryConnectionNow(TTabSheet* sheet)
{
    if (sheet->Data && sheet->Data->Connection)
        sheet->Data->Connection->RetryNow();
}

void Tfrmzeltoplayer::DecodeShownTabOnly()
{
    // Eight tabs would otherwise decode eight pictures for the one that is seen. The track comes
    // back with the next key frame.
    TTabSheet* shown = ActiveTab();
    for (int i = 0; i < cxPageVideo->count(); ++i) {
        TTabSheet* sheet = TabAt(i);
        if (sheet && sheet->Data && sheet->Data->Connection)
            sheet->Data->Connection->SetHidden(sheet != shown);
    }
}

void Tfrmzeltoplayer::ShowConnectionText()
{
    TTabSheet* sheet = ActiveTab();
    const bool bCamera = sheet && sheet->Data && sheet->Data->Connection;
    // A paused player says so whatever its connection does; resumed, the connection speaks again.
    if (sheet && sheet->Data && sheet->Data->Player.get() == cPlayer && ActivePlayerPaused())
        LConnection->setText(tr("Пауза"));
    else if (sheet && sheet->Data && !sheet->Data->FileFailure.isEmpty())
        LConnection->setText(sheet->Data->FileFailure);
    else
        LConnection->setText(bCamera ? sheet->Data->Connection->Text() : QString());
}

void Tfrmzeltoplayer::ShowTabState(TTabSheet* sheet)
{
    static const zelto::SvgIconList s_cIcons = zelto::SvgIconList::TabStateIcons();
    const int nIndex = cxPageVideo->indexOf(sheet);
    if (nIndex < 0 || !sheet->Data || !sheet->Data->Connection)
        return;
    const TConnectionState* connection = sheet->Data->Connection.get();
    const QString sIcon = StateIconName(connection->State());
    cxPageVideo->setTabIcon(nIndex, sIcon.isEmpty() ? QIcon() : s_cIcons.icon(sIcon));
    cxPageVideo->setTabToolTip(nIndex, connection->Text());
}
