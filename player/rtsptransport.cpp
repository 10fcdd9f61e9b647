#include "player/rtsptransport.h"

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {

std::atomic<TRtspTransport::EMode> s_eMode{TRtspTransport::EMode::Auto};

std::string Normalised(const std::string& sText)
{
    const auto nFirst = sText.find_first_not_of(" \t");
    if (nFirst == std::string::npos) {
        return {};
    }
    std::string sTrimmed = sText.substr(nFirst, sText.find_last_not_of(" \t") - nFirst + 1);
    std::transform(sTrimmed.begin(), sTrimmed.end(), sTrimmed.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return sTrimmed;
}

} // namespace

TRtspTransport::EMode TRtspTransport::ModeFromText(const std::string& sText, bool* pKnown)
{
    const std::string sMode = Normalised(sText);
    EMode eMode = EMode::Auto;
    bool bKnown = true;
    if (sMode == "tcp") {
        eMode = EMode::Tcp;
    } else if (sMode == "udp") {
        eMode = EMode::Udp;
    } else if (sMode == "multicast") {
        eMode = EMode::Multicast;
    } else if (sMode != "auto") {
        bKnown = false;
    }
    if (pKnown) {
        *pKnown = bKnown;
    }
    return eMode;
}

std::string TRtspTransport::TextOf(EMode eMode)
{
    switch (eMode) {
    case EMode::Tcp:
        return "tcp";
    case EMode::Udp:
        return "udp";
    case EMode::Multicast:
        return "multicast";
    case EMode::Auto:
        break;
    }
    return "auto";
}

void TRtspTransport::SetMode(EMode eMode)
{
    s_eMode.store(eMode);
}

TRtspTransport::EMode TRtspTransport::Mode()
{
    return s_eMode.load();
}
