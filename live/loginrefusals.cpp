#include "live/loginrefusals.h"

#include "live/connectionstate.h"
#include "player/mpvnames.h"

TLoginRefusals& TLoginRefusals::Shared()
{
    static TLoginRefusals s_cShared;
    return s_cShared;
}

std::uint64_t TLoginRefusals::NewPlayerId()
{
    static std::uint64_t s_nLast = 0;
    return ++s_nLast;
}

bool TLoginRefusals::ErrorLine(std::uint64_t nId, const QString& sPrefix, const QString& sMsg)
{
    if (sPrefix.startsWith(QLatin1String(mpvname::kFFmpegLogPrefix)) &&
        TConnectionState::ReasonOf(sMsg) == TConnectionState::crLogin) {
        // Any player may have reported it: the refused one is the one whose open fails with it.
        if (const std::uint64_t nRefused = m_cMatcher.Refusal())
            emit refused(nRefused);
        return true;
    }
    if (sPrefix == QLatin1String(mpvname::kDemuxerLogPrefix) &&
        sMsg.trimmed() == QLatin1String(mpvname::kOpenFailedLine)) {
        if (m_cMatcher.OpenFailed(nId))
            emit refused(nId);
        return true;
    }
    return false;
}
