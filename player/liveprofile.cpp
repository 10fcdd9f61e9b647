#include "player/liveprofile.h"

#include <algorithm>
#include <cctype>

#include "player/mpvnames.h"

namespace {

const char* const kLiveSchemes[] = {"rtsp", "rtsps", "rtmp", "srt", "udp", "rtp"};

std::string SchemeOf(const std::string& sUrl)
{
    const std::size_t nEnd = sUrl.find("://");
    if (nEnd == std::string::npos) {
        return {};
    }
    std::string sScheme = sUrl.substr(0, nEnd);
    std::transform(sScheme.begin(), sScheme.end(), sScheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return sScheme;
}

std::string Option(const char* sName, const std::string& sValue)
{
    return std::string(sName) + "=" + sValue + ",";
}

}  // namespace

bool TLiveProfile::IsLiveAddress(const std::string& sUrl)
{
    const std::string sScheme = SchemeOf(sUrl);
    return std::any_of(std::begin(kLiveSchemes), std::end(kLiveSchemes),
                       [&](const char* sLive) { return sScheme == sLive; });
}

std::string TLiveProfile::FileOptions(const std::string& sUrl)
{
    if (!IsLiveAddress(sUrl)) {
        return {};
    }
    using namespace mpvname;
    // libavformat's own options; the socket time-out (microseconds) is an RTSP option only:
    // for rtmp the same name would turn the player into a listening server.
    std::string sLavf = std::string(kLavfNoBuffer);
    const std::string sScheme = SchemeOf(sUrl);
    if (sScheme == "rtsp" || sScheme == "rtsps") {
        sLavf += std::string(",") + kLavfTimeout + "=" + std::to_string(kConnectTimeoutSeconds * 1000000);
    }
    std::string sOptions;
    // No cache and no stream-info probe: the picture starts with the first key frame.
    sOptions += Option(kCache, kNo);
    sOptions += Option(kCachePause, kNo);
    sOptions += Option(kDemuxerLavfProbeInfo, kLiveProbeInfo);
    sOptions += Option(kDemuxerLavfAnalyzeDuration, kLiveAnalyzeDuration);
    sOptions += Option(kDemuxerLavfO, "[" + sLavf + "]");
    sOptions += Option(kStreamBufferSize, kLiveStreamBufferSize);
    // A stream announced with audio whose audio comes late must not hold the picture back:
    // once this much video waits, the silent track counts as ended.
    sOptions += Option(kDemuxerMaxBytes, kLiveDemuxerMaxBytes);
    sOptions += Option(kAudioBuffer, kLiveAudioBuffer);
    sOptions += Option(kVdLavcThreads, kLiveDecoderThreads);
    sOptions += Option(kInterpolation, kNo);
    sOptions += Option(kVideoLatencyHacks, kYes);
    // Frames go out as they are decoded, so a backlog (start-up, a network burst, a slow
    // camera clock) is played out at once instead of being carried along for hours.
    sOptions += Option(kUntimed, kYes);
    sOptions.pop_back();
    return sOptions;
}
