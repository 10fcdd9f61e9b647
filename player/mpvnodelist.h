#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TMPVNode;

// Ordered (key, node) entries that own their nodes. Not sorted, duplicates
// allowed; keys are searched without regard to case. Arrays use empty keys.
class TMPVNodeList {
public:
    TMPVNodeList();
    ~TMPVNodeList();
    TMPVNodeList(const TMPVNodeList&) = delete;
    TMPVNodeList& operator=(const TMPVNodeList&) = delete;

    void Clear();
    // Appends deep copies of every entry of cSource; entries already here stay.
    void Assign(const TMPVNodeList& cSource);
    int Count() const { return static_cast<int>(m_yItems.size()); }
    TMPVNode* GetNode(int i) const;
    const std::string& GetKey(int i) const;
    TMPVNode* FindNode(const std::string& sKey) const;
    int AddNode(const std::string& sKey, std::unique_ptr<TMPVNode> cNode);
    int CopyNode(const std::string& sKey, const TMPVNode& cNode);
    bool HasKeys() const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TMPVNode>>> m_yItems;
};
