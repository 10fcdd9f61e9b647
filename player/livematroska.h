#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A live Matroska stream written frame by frame, for libmpv's Matroska reader: a header naming the
// tracks, then each frame as a block the moment it is handed in, whichever track it belongs to. No
// frame waits for another track's, so a sound track that comes late or never holds no picture back.
// Segment and clusters are of unknown size, as a stream's are; a cluster begins at each key frame of
// the picture.
class TLiveMatroska {
public:
    struct TTrack {
        bool bVideo = true;
        std::string sCodecId;      // Matroska's, e.g. "V_MPEG4/ISO/AVC", "A_AAC"
        std::string sCodecPrivate; // the decoder's configuration, as Matroska carries it
        int nWidth = 0;
        int nHeight = 0;
        int nSampleRate = 0;
        int nChannels = 0;
        int nBitDepth = 0; // raw sound only
    };

    // The stream's beginning with its tracks, numbered from 1 in this order.
    std::string Header(const std::vector<TTrack>& yTracks);
    // Frame pData of track nTrack shown at nMicroseconds since the stream's start (earlier ones count
    // as the start), track 1 being the picture; with the cluster it opens where it needs one.
    std::string Frame(int nTrack, std::int64_t nMicroseconds, bool bKey, const void* pData, std::size_t nSize);

private:
    std::int64_t m_nClusterMs = -1; // the open cluster's time, -1 before the first
};
