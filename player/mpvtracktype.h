/*
 * Names the track kinds; as a filter, trkUnknown lets every kind through.
 */
#pragma once

#include <cstdint>

enum TMPVTrackType : std::uint8_t {
    trkUnknown = 0,
    trkVideo = 1,
    trkAudio = 2,
    trkSub = 3,
};
