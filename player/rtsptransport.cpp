/*
 * Holds the process-wide transport mode and, for Auto, remembers the addresses whose open over TCP
 * failed. A reader asks ChoiceFor before an open and calls OpenFailed if the stream never plays,
 * which flips what ChoiceFor answers next for that address. The mode is atomic and the set has its
 * own mutex, as calls may come from several threads.
 */
#include "player/rtsptransport.h"

#include "player/rtspreception.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <set>

namespace {

std::atomic<TRtspTransport::EMode> s_eMode{TRtspTransport::EMode::Auto};

// The addresses (without user and password) whose last failed open in Auto was over TCP alone.
std::mutex s_cLock;
std::set<std::string> s_yTcpFailed;

// The address as a key: the same camera whatever login it is given.
std::string WithoutUserInfo(const std::string& sUrl)
{
    std::string sAddress = TRtspReception::Masked(sUrl);
    const std::size_t nMask = sAddress.find("://***@");
    if (nMask != std::string::npos) {
        sAddress.erase(nMask + 3, 4);
    }
    return sAddress;
}

std::string Normalised(const std::string& sText)
{
    const auto nFirst = sText.find_first_not_of(" \t");
    if (nFirst == std::string::npos) {
        return {};
    }
    // A non-blank character exists by now, so the second search succeeds too: " TCP " gives start
    // 1, end 3, length 3.
    std::string sTrimmed = sText.substr(nFirst, sText.find_last_not_of(" \t") - nFirst + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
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
        // The mode stays Auto here; only the flag tells a typo or blank text from a written
        // "auto".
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

TRtspTransport::EChoice TRtspTransport::ChoiceFor(const std::string& sUrl)
{
    switch (Mode()) {
    case EMode::Tcp:
        return EChoice::Tcp;
    case EMode::Udp:
        return EChoice::Udp;
    case EMode::Multicast:
        return EChoice::Multicast;
    case EMode::Auto:
        break;
    }
    // Looking changes nothing, so repeated calls agree until a failure is reported.
    std::lock_guard<std::mutex> cGuard(s_cLock);
    return s_yTcpFailed.count(WithoutUserInfo(sUrl)) > 0 ? EChoice::Every : EChoice::Tcp;
}

void TRtspTransport::OpenFailed(const std::string& sUrl)
{
    // A failure under a forced mode says nothing about Auto's attempts, so the memory stays as it
    // is.
    if (Mode() != EMode::Auto) {
        return;
    }
    const std::string sAddress = WithoutUserInfo(sUrl);
    std::lock_guard<std::mutex> cGuard(s_cLock);
    // TCP, then every transport, in turn while the camera does not play.
    if (s_yTcpFailed.erase(sAddress) == 0) {
        // Nothing was erased, so the failed open was the TCP one; at the next failure erase
        // returns 1 and the address is only removed.
        s_yTcpFailed.insert(sAddress);
    }
}

std::string TRtspTransport::LavfFlags(EChoice eChoice)
{
    switch (eChoice) {
    case EChoice::Tcp:
        return "tcp";
    case EChoice::Udp:
        return "udp";
    case EChoice::Multicast:
        return "udp_multicast";
    case EChoice::Every:
        break;
    }
    // libavformat reads these as a set of flags, so their order in the text gives no priority.
    return "udp+udp_multicast+tcp";
}
