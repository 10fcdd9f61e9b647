#include "live/connectionstate.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "live/loginrefusals.h"
#include "player/liveprofile.h"
#include "player/mpvbaseplayer.h"
#include "player/mpvnames.h"
#include "player/rtsptransport.h"
#include "settings/logcategories.h"
#include "settings/urluserinfo.h"

namespace {

const int kBackoffSeconds[] = {1, 2, 4, 8, 16, 30};
// libmpv may still report the previous stream's end for a moment after a new open.
const qint64 kOpenGraceMs = 1000;
const int kPictureTextMs = 1500;

QString ReasonText(TConnectionState::EReason eReason)
{
    switch (eReason) {
    case TConnectionState::crUnreachable:
        return TConnectionState::tr("Камерата е недостъпна");
    case TConnectionState::crNoSuchHost:
        return TConnectionState::tr("Няма такъв адрес в мрежата");
    case TConnectionState::crRefused:
        return TConnectionState::tr("Връзката е отказана");
    case TConnectionState::crNotFound:
        return TConnectionState::tr("Адресът не е намерен");
    case TConnectionState::crTimedOut:
        return TConnectionState::tr("Камерата не отговаря");
    case TConnectionState::crEnded:
        return TConnectionState::tr("Камерата прекрати потока");
    case TConnectionState::crTransport:
        return TConnectionState::tr("Камерата не приема избрания пренос (TCP, UDP или multicast)");
    case TConnectionState::crUnsupported:
        return TConnectionState::tr("Камерата изпраща поток, който програмата не може да покаже");
    case TConnectionState::crLogin:
        return TConnectionState::tr("Отказан достъп");
    case TConnectionState::crNone:
        break;
    }
    return TConnectionState::tr("Връзката е прекъсната");
}

// The reason a failure is known by: the RTSP status answered to a request, or the system's word for
// what the connection met. Only the status says a login was refused: digits or words elsewhere in a
// line (a port, a host name, a codec's parameters) say nothing of the kind.
struct TReasonPattern {
    const char* sPattern;
    TConnectionState::EReason eReason;
};

const TReasonPattern kReasonPatterns[] = {
    {"\\bmethod (describe|setup|play) failed: 40[13]\\b", TConnectionState::crLogin},
    {"\\bmethod \\w+ failed: 404\\b", TConnectionState::crNotFound},
    {"\\bmethod \\w+ failed: 461\\b", TConnectionState::crTransport},
    {"\\bconnection refused\\b", TConnectionState::crRefused},
    {"\\bfailed to resolve hostname\\b|\\bname or service not known\\b|\\bfailure in name resolution\\b|"
     "\\bno address associated with hostname\\b",
        TConnectionState::crNoSuchHost},
    {"\\bno route to host\\b|\\b(network|host) is unreachable\\b", TConnectionState::crUnreachable},
    {"\\btimed out\\b", TConnectionState::crTimedOut},
    {"\\bthe server ended the stream\\b", TConnectionState::crEnded},
};

} // namespace

TConnectionState::TConnectionState(TMPVBasePlayer* player, QObject* parent) : QObject(parent), m_cPlayer(player)
{
    m_cPoll.setInterval(kPollMs);
    connect(&m_cPoll, &QTimer::timeout, this, &TConnectionState::Tick);
    m_cClock.start();
}

void TConnectionState::Open(const QString& url)
{
    Start(url, true);
}

void TConnectionState::Watch(const QString& url)
{
    Start(url, false);
}

void TConnectionState::Start(const QString& url, bool bOpen)
{
    m_sUrl = url;
    m_bLive = TLiveProfile::IsLiveAddress(url.toStdString());
    m_nAttempt = 0;
    m_bPlayedOnce = false;
    Reopen(bOpen);
}

void TConnectionState::Reopen(bool bOpen)
{
    m_eReason = crNone;
    m_fLastPos = m_cPlayer->CurrentSeconds();
    m_cSince.start();
    if (m_bVideoOff) {
        m_bVideoOff = false;
        m_cPlayer->SetPropertyString(mpvname::kVid, mpvname::kAuto);
    }
    if (bOpen)
        m_cPlayer->OpenFile(m_sUrl.toStdString(), true);
    m_cPoll.start();
    SetState(m_bLive ? csConnecting : csIdle);
}

void TConnectionState::ReportError(const QString& sMsg)
{
    const EReason eReason = ReasonOf(sMsg);
    // A stream without a track to show is a reason only for an open; a hidden tab's picture,
    // switched off, is not one.
    if (eReason == crUnsupported && m_eState != csConnecting)
        return;
    // The first specific cause wins; libmpv follows it with general lines.
    if (m_bLive && eReason != crNone && m_eReason == crNone)
        m_eReason = eReason;
}

void TConnectionState::RefuseLogin()
{
    if (!m_bLive)
        return;
    m_eReason = crLogin;
    if (m_eState == csWaiting || m_eState == csDisconnected)
        Fail();
}

bool TConnectionState::TriesToReach(const QString& sEndpoint) const
{
    const bool bTrying = m_eState == csConnecting || m_eState == csWaiting || m_eState == csDisconnected;
    return m_bLive && bTrying && TLoginRefusals::Endpoint(m_sUrl) == sEndpoint;
}

void TConnectionState::RetryNow()
{
    if (!m_bLive || (m_eState != csWaiting && m_eState != csDisconnected))
        return;
    m_nAttempt = 0;
    emit aboutToReopen();
    Reopen();
}

void TConnectionState::SetHidden(bool bHidden)
{
    if (bHidden == m_bHidden)
        return;
    m_bHidden = bHidden;
    // Shown again, the picture has a key-frame interval to come back before it counts as stalled.
    m_cSince.start();
    m_fLastPos = m_cPlayer->CurrentSeconds();
    ApplyVideo();
}

void TConnectionState::ApplyVideo()
{
    // libmpv gives up a stream that finishes loading without any track to play, so the picture
    // goes off only once the stream has loaded.
    const bool bOff = m_bHidden && m_cPlayer->GetState() != mpsLoading;
    if (bOff == m_bVideoOff)
        return;
    m_bVideoOff = bOff;
    m_cPlayer->SetPropertyString(mpvname::kVid, bOff ? mpvname::kNo : mpvname::kAuto, TMPVBasePlayer::kUnwaited);
}

void TConnectionState::PictureMoved()
{
    if (m_bLive && m_eState == csConnecting)
        Tick();
}

void TConnectionState::Cancel()
{
    m_cPoll.stop();
    SetState(csIdle);
}

QString TConnectionState::Text() const
{
    switch (m_eState) {
    case csIdle:
        return QString();
    case csConnecting:
        return tr("Свързване…");
    case csPlaying:
        return tr("На живо");
    case csStalled:
        return tr("Няма нов кадър от %1 с: картината е спряла").arg(m_cSince.elapsed() / 1000);
    case csDisconnected:
        return FailureText();
    case csWaiting:
        return tr("%1. Ново свързване след %2 с").arg(FailureText()).arg(SecondsToNextAttempt());
    case csLoginRefused:
        return ReasonText(crLogin);
    }
    return QString();
}

QString TConnectionState::FailureText() const
{
    // A stream that never played was not cut off: without a known reason, it did not connect.
    if (m_eReason == crNone && !m_bPlayedOnce)
        return tr("Неуспешно свързване");
    return ReasonText(m_eReason);
}

QString TConnectionState::PictureText() const
{
    // Once the stream has loaded, the caption shown on the picture is not covered.
    if (m_eState == csPlaying || (m_eState == csConnecting && m_cPlayer->GetState() != mpsLoading))
        return QString();
    return Text();
}

TConnectionState::EReason TConnectionState::ReasonOf(const QString& sMsg)
{
    static const std::vector<std::pair<QRegularExpression, EReason>> s_yPatterns = [] {
        std::vector<std::pair<QRegularExpression, EReason>> yPatterns;
        for (const TReasonPattern& cPattern : kReasonPatterns)
            yPatterns.emplace_back(
                QRegularExpression(QLatin1String(cPattern.sPattern), QRegularExpression::CaseInsensitiveOption),
                cPattern.eReason);
        return yPatterns;
    }();
    const QString sLine = sMsg.trimmed();
    if (sLine == QLatin1String(mpvname::kNoStreamsLine))
        return crUnsupported;
    for (const auto& [cPattern, eReason] : s_yPatterns)
        if (cPattern.match(sLine).hasMatch())
            return eReason;
    return crNone;
}

int TConnectionState::BackoffSeconds(int nAttempt)
{
    const int nLast = static_cast<int>(std::size(kBackoffSeconds)) - 1;
    return kBackoffSeconds[std::clamp(nAttempt, 0, nLast)];
}

int TConnectionState::SecondsToNextAttempt() const
{
    return static_cast<int>(std::ceil(std::max<qint64>(0, m_nDueMs - m_cClock.elapsed()) / 1000.0));
}

bool TConnectionState::PlayerEnded() const
{
    if (m_cSince.elapsed() < kOpenGraceMs && m_eState == csConnecting)
        return false;
    // Without its picture, a stream without sound reads as ended, and libmpv reads nothing more of
    // it: only going idle counts then, or the reception saying the stream is over.
    const bool bEof = !m_bVideoOff && m_cPlayer->EofReached();
    return bEof || m_cPlayer->IdleActive() || m_cPlayer->ReceptionEnded();
}

void TConnectionState::Tick()
{
    ApplyVideo();
    if (!m_bLive)
        return;
    const double fPos = m_cPlayer->CurrentSeconds();
    // A new frame moves the position on; a new stream starts it again from 0.
    const bool bLoaded = m_cPlayer->GetState() != mpsLoading;
    // A hidden tab shows no frames to count: a loaded stream is as good as a playing one, as long
    // as it is being received.
    const bool bAdvanced = bLoaded && (fPos > m_fLastPos || (m_bVideoOff && !m_cPlayer->ReceptionEnded()));
    m_fLastPos = fPos;
    switch (m_eState) {
    case csConnecting:
        TickOpening(bAdvanced, PlayerEnded());
        break;
    case csPlaying:
    case csStalled:
        TickPlaying(bAdvanced, PlayerEnded());
        break;
    case csWaiting:
        TickWaiting();
        break;
    default:
        break;
    }
    ShowOnPicture();
}

void TConnectionState::TickOpening(bool bAdvanced, bool bEnded)
{
    if (bAdvanced) {
        m_nAttempt = 0;
        m_bPlayedOnce = true;
        m_cSince.start();
        SetState(csPlaying);
    } else if (bEnded) {
        FailBeforePlaying();
    } else if (m_cSince.elapsed() >= TLiveProfile::kConnectTimeoutSeconds * 1000) {
        m_eReason = crTimedOut;
        m_cPlayer->Stop();
        FailBeforePlaying();
    }
}

void TConnectionState::TickPlaying(bool bAdvanced, bool bEnded)
{
    if ((bAdvanced && PictureMovesAgain()) || m_cPlayer->GetState() == mpsPause) {
        m_cSince.start();
        SetState(csPlaying);
    } else if (bEnded) {
        SetState(csDisconnected);
        Fail();
    } else if (m_cSince.elapsed() >= (kStallSeconds + TLiveProfile::kConnectTimeoutSeconds) * 1000) {
        // libavformat waits on a silent camera for ever; a new connection gets it back.
        m_eReason = crTimedOut;
        m_cPlayer->Stop();
        SetState(csDisconnected);
        Fail();
    } else if (m_cSince.elapsed() >= kStallSeconds * 1000) {
        // The frozen picture is not the camera any more: say so, and refresh the seconds.
        if (m_eState == csPlaying)
            m_nStrayFrameMs = -1;
        SetState(csStalled);
        Announce();
    }
}

bool TConnectionState::PictureMovesAgain()
{
    if (m_eState != csStalled)
        return true;
    // A hanging camera still lets out a frame now and then, seconds apart; a camera that is back
    // sends the next one within the stall time.
    const qint64 nNow = m_cClock.elapsed();
    const bool bSecond = m_nStrayFrameMs >= 0 && nNow - m_nStrayFrameMs < kStallSeconds * 1000;
    m_nStrayFrameMs = nNow;
    return bSecond;
}

void TConnectionState::TickWaiting()
{
    if (m_cClock.elapsed() >= m_nDueMs) {
        emit aboutToReopen();
        Reopen();
        return;
    }
    Announce();
}

void TConnectionState::FailBeforePlaying()
{
    // The next attempt may take another transport: the camera may not take the one just tried.
    TRtspTransport::OpenFailed(m_sUrl.toStdString());
    Fail();
}

void TConnectionState::Fail()
{
    // The footer shows each failed attempt; the log keeps each one, once.
    zelto::logFailure(
        zelto::lcPlayer(), QStringLiteral("%1: %2").arg(zelto::UrlUserInfo(m_sUrl).masked(), FailureText()));
    if (m_eReason == crLogin) {
        // The credentials prompt takes it from here.
        m_cPoll.stop();
        SetState(csLoginRefused);
        return;
    }
    m_nDueMs = m_cClock.elapsed() + BackoffSeconds(m_nAttempt) * 1000;
    ++m_nAttempt;
    SetState(csWaiting);
}

void TConnectionState::SetState(EState eState)
{
    if (eState == m_eState)
        return;
    m_eState = eState;
    Announce();
    ShowOnPicture();
}

void TConnectionState::Announce()
{
    const QString sText = Text();
    if (sText == m_sAnnounced)
        return;
    m_sAnnounced = sText;
    emit textChanged(sText);
}

void TConnectionState::ShowOnPicture()
{
    const QString sText = PictureText();
    const int nSecond = static_cast<int>(m_cClock.elapsed() / 1000);
    if (sText.isEmpty() || (sText == m_sShownText && nSecond == m_nShownSecond))
        return;
    // Shown for a little longer than a second and renewed every second, so it stays exactly
    // as long as the state and goes soon after it.
    m_sShownText = sText;
    m_nShownSecond = nSecond;
    m_cPlayer->ShowText(sText.toStdString(), kPictureTextMs, TMPVBasePlayer::kUnwaited);
}
