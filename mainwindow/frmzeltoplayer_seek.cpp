// The seek bar under the picture: shown for a file, which has a length, never for a live stream.
#include "mainwindow/frmzeltoplayer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "player/mpvbaseplayer.h"
#include "widgets/seekslider.h"

namespace {

// The slider counts tenths of a second.
const int kSteps = 10;
const double kKeyStep = 5.0;

// Fractions are cut off and negative times count as 0. Minutes get a leading zero only when hours
// precede them: 65 s gives "1:05", 3725 s gives "1:02:05".
QString TimeText(double fSeconds)
{
    const int nSeconds = std::max(0, int(fSeconds));
    const QString sMinSec = QStringLiteral("%1:%2").arg(nSeconds / 60 % 60).arg(nSeconds % 60, 2, 10, QLatin1Char('0'));
    return nSeconds >= 3600
        ? QStringLiteral("%1:%2").arg(nSeconds / 3600).arg(sMinSec.rightJustified(5, QLatin1Char('0')))
        : sMinSec;
}

} // namespace

void Tfrmzeltoplayer::CreateSeekBar()
{
    PSeek = new QFrame(this);
    PSeek->setObjectName(QStringLiteral("PSeek"));
    auto* row = new QHBoxLayout(PSeek);
    row->setContentsMargins(4, 2, 4, 2);
    SBSeek = new TSeekSlider(PSeek);
    SBSeek->setObjectName(QStringLiteral("SBSeek"));
    SBSeek->setToolTip(tr("Позиция"));
    SBSeek->setFocusPolicy(Qt::NoFocus); // Left and Right stay the player's keys
    LSeekTime = new QLabel(PSeek);
    LSeekTime->setObjectName(QStringLiteral("LSeekTime"));
    row->addWidget(SBSeek, 1);
    row->addWidget(LSeekTime);
    PSeek->hide();
    // Emitted while the handle is held down, not by the setValue in UpdateSeekBar, so following
    // playback never causes a seek.
    connect(SBSeek, &QSlider::sliderMoved, this, [this](int nValue) { SeekTo(double(nValue) / kSteps); });
    TimerSeek = new QTimer(this);
    TimerSeek->setObjectName(QStringLiteral("TimerSeek"));
    TimerSeek->setInterval(250);
    connect(TimerSeek, &QTimer::timeout, this, &Tfrmzeltoplayer::UpdateSeekBar);
    // Runs even while the bar is hidden: this polling is what makes it appear once a player
    // reports a length.
    TimerSeek->start();
}

bool Tfrmzeltoplayer::Seekable() const
{
    return cPlayer && !cPlayer->IsLive() && cPlayer->TotalSeconds() > 0;
}

void Tfrmzeltoplayer::UpdateSeekBar()
{
    // isVisibleTo ignores whether the window itself is shown, so a hidden window does not change
    // the answer.
    const bool bShown = Seekable() && PFoter->isVisibleTo(this);
    if (PSeek->isVisibleTo(this) != bShown)
        PSeek->setVisible(bShown);
    // A held handle belongs to the user and must not be pulled back to the playing position. With
    // the bar not shown, cPlayer may be null.
    if (!bShown || SBSeek->isSliderDown())
        return;
    const double fLength = cPlayer->TotalSeconds();
    const double fPosition = std::clamp(cPlayer->CurrentSeconds(), 0.0, fLength);
    // Range before value, as setValue clamps to the range in force. A 90 s file gives 0 to 900.
    SBSeek->setRange(0, int(std::lround(fLength * kSteps)));
    SBSeek->setValue(int(std::lround(fPosition * kSteps)));
    LSeekTime->setText(TimeText(fPosition) + QStringLiteral(" / ") + TimeText(fLength));
}

void Tfrmzeltoplayer::SeekTo(double fSeconds)
{
    if (!Seekable())
        return;
    // Absolute, so that the position lands where asked rather than on the nearest key frame.
    cPlayer->Seek(std::clamp(fSeconds, 0.0, cPlayer->TotalSeconds()), false);
    UpdateSeekBar();
}

// The sign of nDirection gives the way. One step back from 3 s asks for -2, which SeekTo clamps to
// 0.
void Tfrmzeltoplayer::SeekBy(int nDirection)
{
    if (Seekable())
        SeekTo(cPlayer->CurrentSeconds() + nDirection * kKeyStep);
}
