#pragma once

#include <cstdint>

// The player's state as the windows see it. The engine itself only enters
// mpsLoading, mpsPlay, mpsPause and mpsEnd; the others exist for callers.
enum TMPVPlayerState : std::uint8_t {
    mpsUnk = 0,
    mpsLoading = 1,
    mpsPlay = 2,
    mpsStep = 3,
    mpsPause = 4,
    mpsStop = 5,
    mpsEnd = 6,
    mpsErr = 7,
};
