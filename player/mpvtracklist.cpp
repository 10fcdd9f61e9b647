/*
 * Keeps the player's tracks as owned records, loaded from libmpv's array node or copied from
 * another list by type. Assign() and FindTrack() dereference each item unchecked, so a null
 * pointer must not be stored through Add() or SetItem().
 */
#include "player/mpvtracklist.h"

#include "player/mpvnode.h"
#include "player/mpvnodelist.h"

void TMPVTrackList::SetItem(int nIndex, std::unique_ptr<TMPVTrackInfo> cItem)
{
    // Replaces only: at() throws for an index outside the list, and -1 becomes a huge size_t and
    // throws too.
    m_yItems.at(static_cast<size_t>(nIndex)) = std::move(cItem);
}

int TMPVTrackList::Add(std::unique_ptr<TMPVTrackInfo> cItem)
{
    m_yItems.push_back(std::move(cItem));
    return Count() - 1;
}

void TMPVTrackList::Assign(const TMPVTrackList& cTL, TMPVTrackType eFilterType)
{
    // Without this test Clear() would destroy the very items about to be copied.
    if (&cTL == this) {
        return;
    }
    Clear();
    for (const auto& cItem : cTL.m_yItems) {
        if (eFilterType == trkUnknown || cItem->TrackType() == eFilterType) {
            auto cCopy = std::make_unique<TMPVTrackInfo>();
            cCopy->Assign(*cItem);
            Add(std::move(cCopy));
        }
    }
}

bool TMPVTrackList::LoadFromNode(const TMPVNode& cNode)
{
    if (cNode.Fmt() != MPV_FORMAT_NODE_ARRAY) {
        return false;
    }
    Clear();
    const TMPVNodeList* cList = cNode.NodesOrNull();
    for (int i = 0; cList && i < cList->Count(); ++i) {
        auto cInfo = std::make_unique<TMPVTrackInfo>();
        // Entries that are not maps are skipped, so positions here can differ from those in the
        // array.
        if (cList->GetNode(i) && cInfo->LoadFromNode(*cList->GetNode(i))) {
            Add(std::move(cInfo));
        }
    }
    return true;
}

// The type is needed because libmpv numbers each type separately. The list still owns the result.
TMPVTrackInfo* TMPVTrackList::FindTrack(TMPVTrackType eType, std::int64_t id) const
{
    for (const auto& cItem : m_yItems) {
        if (cItem->TrackType() == eType && cItem->TrackID() == id) {
            return cItem.get();
        }
    }
    return nullptr;
}
