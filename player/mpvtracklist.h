#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "player/mpvtrackinfo.h"

class TMPVNode;

// Owns its items: replacing or clearing frees them.
class TMPVTrackList {
public:
    int Count() const { return static_cast<int>(m_yItems.size()); }
    TMPVTrackInfo* Items(int nIndex) const { return m_yItems.at(nIndex).get(); }
    void SetItem(int nIndex, std::unique_ptr<TMPVTrackInfo> cItem);
    int Add(std::unique_ptr<TMPVTrackInfo> cItem);
    void Clear() { m_yItems.clear(); }
    // Copies the tracks of type eFilterType, or every track for trkUnknown.
    void Assign(const TMPVTrackList& cTL, TMPVTrackType eFilterType);
    // Expects the node array of "track-list"; anything else leaves the list as it was.
    bool LoadFromNode(const TMPVNode& cNode);
    TMPVTrackInfo* FindTrack(TMPVTrackType eType, std::int64_t id) const;

private:
    std::vector<std::unique_ptr<TMPVTrackInfo>> m_yItems;
};
