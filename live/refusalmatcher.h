#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

// Pairs login refusals with the players they belong to. libmpv hands every FFmpeg log line to
// its oldest live player, so a refusal of one camera may be reported by another camera's player;
// the refused player then reports its own failed open. Each refusal goes to one failed open,
// in whichever order the two arrive, but never to one whose failure has a reason of its own.
class TRefusalMatcher {
public:
    // A refusal whose player is not known.
    void Refusal();
    // Player nId failed to open its address.
    void OpenFailed(std::uint64_t nId);
    // Player nId's failure, before or after it is reported, had another reason than the login.
    void Explained(std::uint64_t nId);
    // Player nId played or went: its earlier failure takes no refusal any more.
    void Forget(std::uint64_t nId);
    // The refused players of what has come so far, each once.
    std::vector<std::uint64_t> Pair();

private:
    int m_nWaitingRefusals = 0;
    std::deque<std::uint64_t> m_yFailed;  // failed opens no refusal has taken, newest last
    std::set<std::uint64_t> m_yExplained; // players whose next failure is not a refusal
};
