/*
 * Keeps child nodes with their keys in the order they were added and owns them. Keys may be empty
 * or repeated, since adding doesn't check them.
 */
#include "player/mpvnodelist.h"

#include <strings.h>

#include "player/mpvnode.h"

TMPVNodeList::TMPVNodeList() = default;
TMPVNodeList::~TMPVNodeList() = default;

void TMPVNodeList::Clear()
{
    m_yItems.clear();
}

void TMPVNodeList::Assign(const TMPVNodeList& cSource)
{
    if (&cSource == this) {
        return;
    }
    // Nothing is cleared first; TMPVNode::Assign empties its node before it gets here.
    for (const auto& cEntry : cSource.m_yItems) {
        CopyNode(cEntry.first, *cEntry.second);
    }
}

TMPVNode* TMPVNodeList::GetNode(int i) const
{
    // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and
    // throws too.
    return m_yItems.at(static_cast<size_t>(i)).second.get();
}

const std::string& TMPVNodeList::GetKey(int i) const
{
    return m_yItems.at(static_cast<size_t>(i)).first;
}

TMPVNode* TMPVNodeList::FindNode(const std::string& sKey) const
{
    for (const auto& cEntry : m_yItems) {
        // Case is ignored and the first match wins, so "ID" finds "id".
        if (strcasecmp(cEntry.first.c_str(), sKey.c_str()) == 0) {
            return cEntry.second.get();
        }
    }
    return nullptr;
}

int TMPVNodeList::AddNode(const std::string& sKey, std::unique_ptr<TMPVNode> cNode)
{
    m_yItems.emplace_back(sKey, std::move(cNode));
    return Count() - 1;
}

int TMPVNodeList::CopyNode(const std::string& sKey, const TMPVNode& cNode)
{
    auto cCopy = std::make_unique<TMPVNode>();
    cCopy->Assign(cNode);
    return AddNode(sKey, std::move(cCopy));
}

bool TMPVNodeList::HasKeys() const
{
    for (const auto& cEntry : m_yItems) {
        if (!cEntry.first.empty()) {
            return true;
        }
    }
    return false;
}
