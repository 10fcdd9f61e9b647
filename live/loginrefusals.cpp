#include "live/loginrefusals.h"

#include <QRegularExpression>
#include <QUrl>

#include "live/connectionstate.h"
#include "player/mpvnames.h"

namespace {

// A failure's own reason comes on another player's event thread than the failure itself, when
// FFmpeg reported it; a refusal is paired once the lines of that moment have all come.
const int kPairingDelayMs = 300;

} // namespace

TLoginRefusals& TLoginRefusals::Shared()
{
    static TLoginRefusals s_cShared;
    return s_cShared;
}

TLoginRefusals::TLoginRefusals()
{
    m_cPairing.setSingleShot(true);
    m_cPairing.setInterval(kPairingDelayMs);
    connect(&m_cPairing, &QTimer::timeout, this, &TLoginRefusals::Pair);
}

std::uint64_t TLoginRefusals::NewPlayerId()
{
    static std::uint64_t s_nLast = 0;
    return ++s_nLast;
}

QString TLoginRefusals::Endpoint(const QString& sUrl)
{
    const QUrl cUrl(sUrl);
    const QString sScheme = cUrl.scheme().toLower();
    const int nDefault = sScheme == QLatin1String("rtsp") ? 554
        : sScheme == QLatin1String("rtsps")               ? 322
        : sScheme == QLatin1String("tcp")                 ? -1
                                                          : 0;
    if (nDefault == 0 || cUrl.host().isEmpty())
        return QString();
    const int nPort = cUrl.port(nDefault);
    return nPort < 0 ? QString() : QStringLiteral("%1:%2").arg(cUrl.host().toLower()).arg(nPort);
}

bool TLoginRefusals::ErrorLine(std::uint64_t nId, const QString& sPrefix, const QString& sMsg)
{
    const TConnectionState::EReason eReason = TConnectionState::ReasonOf(sMsg);
    if (sPrefix.startsWith(QLatin1String(mpvname::kFFmpegLogPrefix))) {
        if (eReason == TConnectionState::crLogin) {
            // Any player may have reported it: the refused one is the one whose open fails with it.
            m_cMatcher.Refusal();
            PairSoon();
            return true;
        }
        // FFmpeg names the address it could not connect to; the player that reported it may be another.
        static const QRegularExpression s_cAddress(QStringLiteral("\\btcp://[^\\s?/]+"));
        const QRegularExpressionMatch cFound = s_cAddress.match(sMsg);
        if (eReason != TConnectionState::crNone && cFound.hasMatch()) {
            const QString sEndpoint = Endpoint(cFound.captured());
            if (!sEndpoint.isEmpty()) {
                emit addressFailed(sEndpoint, sMsg);
                return true;
            }
        }
    }
    if (sPrefix == QLatin1String(mpvname::kGstSourceLogPrefix) && eReason != TConnectionState::crNone &&
        eReason != TConnectionState::crLogin)
        m_cMatcher.Explained(nId); // GStreamer's failures come through their own player
    if (sPrefix == QLatin1String(mpvname::kDemuxerLogPrefix) &&
        sMsg.trimmed() == QLatin1String(mpvname::kOpenFailedLine)) {
        m_cMatcher.OpenFailed(nId);
        PairSoon();
        return true;
    }
    return false;
}

void TLoginRefusals::PairSoon()
{
    if (!m_cPairing.isActive())
        m_cPairing.start();
}

void TLoginRefusals::Pair()
{
    for (const std::uint64_t nId : m_cMatcher.Pair())
        emit refused(nId);
}
