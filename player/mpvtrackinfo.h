/*
 * Holds what the player keeps of one track: identity, texts, bit rate and three numbers whose
 * meaning depends on the track type. The record owns its strings and keeps no link to the node it
 * was loaded from.
 */
#pragma once

#include <cstdint>
#include <string>

#include "player/mpvtracktype.h"

class TMPVNode;

// One entry of libmpv's "track-list".
class TMPVTrackInfo {
public:
    // False when the node is not a map; the record then keeps its old values.
    bool LoadFromNode(const TMPVNode& cNode);
    void Clear();
    // Copies everything but the default flag, which stays as it was.
    void Assign(const TMPVTrackInfo& cTI);

    std::int64_t SrcID() const { return m_nSrcID; }
    TMPVTrackType TrackType() const { return m_eTrkType; }
    std::int64_t TrackID() const { return m_nTrkID; }
    const std::string& Title() const { return m_sTitle; }
    const std::string& Codec() const { return m_sCodec; }
    const std::string& LangID() const { return m_sLang; }
    std::int64_t BitRate() const { return m_nBitrate; }
    // Check TrackType() before calling: on an audio track this returns the channel count, because
    // both getters read m_nVal1.
    std::int64_t VideoWidth() const { return m_nVal1; }
    std::int64_t AudioChannel() const { return m_nVal1; }
    std::int64_t VideoHeight() const { return m_nVal2; }
    std::int64_t AudioSampleRate() const { return m_nVal2; }
    double VideoFPS() const { return m_fVal3; }
    bool IsDefault() const { return m_bDefault; }

private:
    void LoadField(const std::string& sKey, const TMPVNode& cNode);

    std::int64_t m_nSrcID = 0;
    TMPVTrackType m_eTrkType = trkUnknown;
    std::int64_t m_nTrkID = 0;
    std::string m_sTitle;
    std::string m_sCodec;
    std::string m_sLang;
    std::int64_t m_nBitrate = 0;
    std::int64_t m_nVal1 = 0;
    // Video height or audio sample rate, whichever key was loaded last.
    std::int64_t m_nVal2 = 0;
    double m_fVal3 = 0;
    bool m_bDefault = false;
};
