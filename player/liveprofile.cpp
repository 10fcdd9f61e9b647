#include "player/liveprofile.h"

#include <algorithm>
#include <cctype>

#include "player/mpvnames.h"
#include "player/rtsptransport.h"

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

} // namespace

bool TLiveProfile::IsLiveAddress(const std::string& sUrl)
{
    const std::string sScheme = SchemeOf(sUrl);
    return std::any_of(
        std::begin(kLiveSchemes), std::end(kLiveSchemes), [&](const char* sLive) { return sScheme == sLive; });
}

std::string TLiveProfile::FileOptions(const std::string& sUrl)
{
    if (!IsLiveAddress(sUrl)) {
        return {};
    }
    using namespace mpvname;
    std::string sOptions;
    // No cache, and a stream-info probe that ends with the first picture (below, for RTSP). The
    // probe stays: without it the recorder lacks the picture size and codec header and writes
    // nothing. What it reads is kept and played, so it costs no key-frame interval.
    sOptions += Option(kCache, kNo);
    sOptions += Option(kCachePause, kNo);
    sOptions += Option(kDemuxerLavfAnalyzeDuration, kLiveAnalyzeDuration);
    const std::string sScheme = SchemeOf(sUrl);
    if (sScheme == "rtsp" || sScheme == "rtsps") {
        // libavformat's socket time-out (microseconds), so a silent server ends the stream.
        // An RTSP word only: for rtmp the same name would make the player a listening server.
        // Without the last two the probe waits out its whole duration for a decoding time.
        sOptions += Option(kDemuxerLavfO,
            std::string("[") + kLavfTimeout + "=" + std::to_string(kConnectTimeoutSeconds * 1000000) + "," +
                kLavfFpsProbeSize + "=0," + kLavfMaxTsProbe + "=0," + kLavfRtspTransport + "=" +
                TRtspTransport::LavfFlags(TRtspTransport::ChoiceFor(sUrl)) + "]");
        // libmpv's own choice (TCP alone) would stand in for the one above.
        sOptions += Option(kRtspTransport, kRtspTransportLavf);
    }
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
