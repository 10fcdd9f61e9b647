#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <mpv/client.h>

class TMPVNodeList;

// What Value gives: the flag (int), the 64-bit integer, the double, or a text.
using TMPVNodeValue = std::variant<std::int32_t, std::int64_t, double, std::string>;

// An owned copy of a libmpv node tree. Only the field that belongs to Fmt() is
// meaningful; a typed write sets its own field and the format.
class TMPVNode {
public:
    TMPVNode();
    ~TMPVNode();
    TMPVNode(const TMPVNode&) = delete;
    TMPVNode& operator=(const TMPVNode&) = delete;

    void Clear();
    void Assign(const TMPVNode& cNode);

    int Fmt() const { return m_nFmt; }
    const std::string& AsString() const { return m_sVal; }
    void AsString(const std::string& sVal);
    bool AsBool() const { return m_nVal != 0; }
    void AsBool(bool bVal);
    std::int64_t AsInteger() const { return m_nVal64; }
    void AsInteger(std::int64_t nVal) { AsInt64(nVal); }
    std::int64_t AsInt64() const { return m_nVal64; }
    void AsInt64(std::int64_t nVal);
    double AsDouble() const { return m_fVal; }
    void AsDouble(double fVal);
    void* BytesPtr() const { return m_pBytes; }
    std::uint64_t ByteLength() const { return m_nBytesLen; }
    // The child list, created empty when missing (the format stays).
    TMPVNodeList& Nodes();
    const TMPVNodeList* NodesOrNull() const { return m_cNodes.get(); }
    // Appends deep copies of cList's entries; format 8 when any key is not empty, else 7.
    void Nodes(const TMPVNodeList& cList);
    TMPVNodeValue Value() const;
    // Value() as text, as the engine shows node values.
    std::string ValueText() const;

    int AddNode(const std::string& sKey, std::unique_ptr<TMPVNode> cNode);
    int CopyNode(const std::string& sKey, const TMPVNode& cNode);

    // The buffer is zeroed; an existing buffer that is large enough is reused.
    void* NewBytes(std::uint64_t nSize);
    // With bOwn the node takes pBytes, which must come from malloc.
    void SetBytes(void* pBytes, std::uint64_t nSize, bool bOwn);

    bool LoadFromMPVNode(mpv_node* pNode, bool bFreeNode);
    // The tree is allocated with malloc; release it with FreeNode.
    mpv_node* GenerateMPVNode() const;
    void GenerateMPVNode(mpv_node* pNode) const;
    static void FreeNode(mpv_node* pNode, bool bClearOnly);

    void SaveToStrings(std::vector<std::string>& cList, const std::string& sPrefix) const;
    bool SaveToFile(const std::string& sFileName) const;

private:
    void FreeBytes();
    TMPVNodeList& EnsureNodes();
    void BecomeContainer(const std::string& sKey);
    void LoadChildren(const mpv_node_list* pList);
    void LoadBytes(const mpv_byte_array* pBytes);
    void GenerateList(mpv_node* pNode) const;
    void SaveChildren(std::vector<std::string>& cList, const std::string& sPrefix) const;
    void GenerateBytes(mpv_node* pNode) const;

    int m_nFmt = MPV_FORMAT_NONE;
    std::string m_sVal;
    double m_fVal = 0;
    std::int32_t m_nVal = 0;
    std::int64_t m_nVal64 = 0;
    std::unique_ptr<TMPVNodeList> m_cNodes;
    void* m_pBytes = nullptr;
    std::uint64_t m_nBytesLen = 0;
};
