/*
 * Turns one map node of libmpv's track list into a plain record. LoadFromNode() checks the node's
 * format, clears the record and passes each key with its child node to LoadField(), which picks
 * the field by key. Width and channel count share one field, as do height and sample rate, so a
 * reader must know the track type first.
 */
#include "player/mpvtrackinfo.h"

#include <algorithm>
#include <cctype>

#include "player/mpvnode.h"
#include "player/mpvnodelist.h"

namespace {

TMPVTrackType TrackTypeFromText(std::string sType)
{
    // The parameter is a copy, so it can be lowered in place. The lambda takes unsigned char
    // because std::tolower is undefined for negative values.
    std::transform(
        sType.begin(), sType.end(), sType.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (sType == "video") {
        return trkVideo;
    }
    if (sType == "audio") {
        return trkAudio;
    }
    if (sType == "sub") {
        return trkSub;
    }
    return trkUnknown;
}

} // namespace

bool TMPVTrackInfo::LoadFromNode(const TMPVNode& cNode)
{
    // Tested before Clear(), so a node of another format leaves the record untouched. An empty map
    // still counts as loaded.
    if (cNode.Fmt() != MPV_FORMAT_NODE_MAP) {
        return false;
    }
    Clear();
    if (const TMPVNodeList* cList = cNode.NodesOrNull()) {
        for (int i = 0; i < cList->Count(); ++i) {
            if (const TMPVNode* cChild = cList->GetNode(i)) {
                LoadField(cList->GetKey(i), *cChild);
            }
        }
    }
    return true;
}

// Keys match by exact case and unknown ones are ignored, so new libmpv properties do no harm.
void TMPVTrackInfo::LoadField(const std::string& sKey, const TMPVNode& cNode)
{
    if (sKey == "id") {
        m_nTrkID = cNode.AsInt64();
    } else if (sKey == "type") {
        m_eTrkType = TrackTypeFromText(cNode.AsString());
    } else if (sKey == "src-id") {
        m_nSrcID = cNode.AsInt64();
    } else if (sKey == "title") {
        m_sTitle = cNode.AsString();
    } else if (sKey == "lang") {
        m_sLang = cNode.AsString();
    } else if (sKey == "codec") {
        m_sCodec = cNode.AsString();
    } else if (sKey == "default") {
        m_bDefault = cNode.AsBool();
    } else if (sKey == "demux-w" || sKey == "demux-channel-count") {
        // A 1920x1080 video track stores 1920 here and 1080 in m_nVal2; a stereo 48 kHz audio
        // track stores 2 and 48000.
        m_nVal1 = cNode.AsInt64();
    } else if (sKey == "demux-h" || sKey == "demux-samplerate") {
        m_nVal2 = cNode.AsInt64();
    } else if (sKey == "demux-fps") {
        m_fVal3 = cNode.AsDouble();
    } else if (sKey == "demux-bitrate") {
        m_nBitrate = cNode.AsInt64();
    }
}

void TMPVTrackInfo::Clear()
{
    m_nSrcID = 0;
    m_nTrkID = 0;
    m_nBitrate = 0;
    m_nVal1 = 0;
    m_nVal2 = 0;
    m_fVal3 = 0;
    m_eTrkType = trkUnknown;
    m_sTitle.clear();
    m_sCodec.clear();
    m_sLang.clear();
}

void TMPVTrackInfo::Assign(const TMPVTrackInfo& cTI)
{
    m_nSrcID = cTI.m_nSrcID;
    m_eTrkType = cTI.m_eTrkType;
    m_nTrkID = cTI.m_nTrkID;
    m_sTitle = cTI.m_sTitle;
    m_sCodec = cTI.m_sCodec;
    m_sLang = cTI.m_sLang;
    m_nBitrate = cTI.m_nBitrate;
    m_nVal1 = cTI.m_nVal1;
    m_nVal2 = cTI.m_nVal2;
    m_fVal3 = cTI.m_fVal3;
}
