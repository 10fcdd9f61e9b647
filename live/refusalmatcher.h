#pragma once

#include <cstdint>
#include <deque>

// Pairs login refusals with the players they belong to. libmpv hands every FFmpeg log line to
// its oldest live player, so a refusal of one camera may be reported by another camera's player;
// the refused player then reports its own failed open. Each refusal goes to one failed open,
// in whichever order the two arrive.
class TRefusalMatcher {
public:
    // A refusal whose player is not known. Returns the player it belongs to, 0 while unknown.
    std::uint64_t Refusal();
    // Player nId failed to open its address. True when a refusal was waiting for it.
    bool OpenFailed(std::uint64_t nId);
    // Player nId played or went: its earlier failure takes no refusal any more.
    void Forget(std::uint64_t nId);

private:
    int m_nWaitingRefusals = 0;
    std::deque<std::uint64_t> m_yFailed; // failed opens no refusal has taken, newest last
};
