/*
 * Converts value trees between libmpv's mpv_node structs and an owned C++ form, and writes them
 * out as text. A format number decides which field counts, and loading, generating, freeing and
 * dumping each switch on it, so a newly supported format has to be added to all of them. Loading
 * copies a tree in recursively through the child list; generating builds a separate malloc tree
 * that no longer depends on the node and is released with FreeNode. Loading and copying start with
 * Clear, while the typed setters leave the other fields as they were.
 */
#include "player/mpvnode.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "player/mpvnodelist.h"

namespace {

// MPV_FORMAT_NODE is left out, because only arrays and maps carry a child list in a libmpv node.
bool IsContainer(int nFmt)
{
    return nFmt == MPV_FORMAT_NODE_ARRAY || nFmt == MPV_FORMAT_NODE_MAP;
}

char* NewCString(const std::string& sText)
{
    // Uses malloc because FreeNode releases the text with free. The extra byte takes the
    // terminating zero along, so an empty text still yields a valid string and null means only
    // that memory ran out.
    auto* pText = static_cast<char*>(std::malloc(sText.size() + 1));
    if (pText) {
        std::memcpy(pText, sText.c_str(), sText.size() + 1);
    }
    return pText;
}

std::string FixedTwoDecimals(double fValue)
{
    // The largest double has 309 digits before the point; with a sign, the point and two decimals
    // that makes 313 characters, so to_chars can't run out of room. The result doesn't depend on
    // the locale: 2.5 gives "2.50".
    char yBuf[400];
    auto cRes = std::to_chars(yBuf, yBuf + sizeof(yBuf), fValue, std::chars_format::fixed, 2);
    return std::string(yBuf, cRes.ptr);
}

std::string CountText(const char* sWhat, std::uint64_t nCount)
{
    return std::string(sWhat) + "[" + std::to_string(nCount) + "]";
}

} // namespace

TMPVNode::TMPVNode() = default;

// Defined here, where TMPVNodeList is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete the children.
TMPVNode::~TMPVNode()
{
    Clear();
}

void TMPVNode::FreeBytes()
{
    std::free(m_pBytes);
    // Nulling the pointer makes a second call harmless. m_nBytesLen is left alone, so callers set
    // it themselves.
    m_pBytes = nullptr;
}

void TMPVNode::Clear()
{
    m_nFmt = MPV_FORMAT_NONE;
    m_sVal.clear();
    m_fVal = 0;
    m_nVal = 0;
    m_nVal64 = 0;
    m_nBytesLen = 0;
    m_cNodes.reset();
    FreeBytes();
}

void TMPVNode::Assign(const TMPVNode& cNode)
{
    // Without this check Clear would wipe the source before it is copied. For the same reason
    // cNode must not be a descendant of this node.
    if (&cNode == this) {
        return;
    }
    Clear();
    m_nFmt = cNode.m_nFmt;
    m_sVal = cNode.m_sVal;
    m_fVal = cNode.m_fVal;
    m_nVal = cNode.m_nVal;
    m_nVal64 = cNode.m_nVal64;
    if (cNode.m_cNodes) {
        EnsureNodes().Assign(*cNode.m_cNodes);
    }
    m_nBytesLen = cNode.m_nBytesLen;
    if (cNode.m_pBytes && cNode.m_nBytesLen != 0) {
        m_pBytes = std::malloc(cNode.m_nBytesLen);
        if (m_pBytes) {
            std::memcpy(m_pBytes, cNode.m_pBytes, cNode.m_nBytesLen);
        }
    }
}

void TMPVNode::AsString(const std::string& sVal)
{
    m_sVal = sVal;
    m_nFmt = MPV_FORMAT_STRING;
}

void TMPVNode::AsBool(bool bVal)
{
    m_nVal = bVal ? 1 : 0;
    m_nFmt = MPV_FORMAT_FLAG;
}

void TMPVNode::AsInt64(std::int64_t nVal)
{
    m_nVal64 = nVal;
    m_nFmt = MPV_FORMAT_INT64;
}

void TMPVNode::AsDouble(double fVal)
{
    m_fVal = fVal;
    m_nFmt = MPV_FORMAT_DOUBLE;
}

TMPVNodeList& TMPVNode::EnsureNodes()
{
    if (!m_cNodes) {
        m_cNodes = std::make_unique<TMPVNodeList>();
    }
    return *m_cNodes;
}

TMPVNodeList& TMPVNode::Nodes()
{
    return EnsureNodes();
}

void TMPVNode::Nodes(const TMPVNodeList& cList)
{
    // The format follows cList alone; keys of children already held here don't count.
    m_nFmt = cList.HasKeys() ? MPV_FORMAT_NODE_MAP : MPV_FORMAT_NODE_ARRAY;
    EnsureNodes().Assign(cList);
}

TMPVNodeValue TMPVNode::Value() const
{
    switch (m_nFmt) {
    case MPV_FORMAT_FLAG:
        return m_nVal;
    case MPV_FORMAT_INT64:
        return m_nVal64;
    case MPV_FORMAT_DOUBLE:
        return m_fVal;
    case MPV_FORMAT_NODE:
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        // Containers and byte arrays are summed up, not expanded: three children give "nodes[3]".
        return CountText("nodes", m_cNodes ? m_cNodes->Count() : 0);
    case MPV_FORMAT_BYTE_ARRAY:
        return CountText("bytes", m_nBytesLen);
    default:
        // Both string formats end here, and so does MPV_FORMAT_NONE, which gives an empty text
        // after Clear.
        return m_sVal;
    }
}

std::string TMPVNode::ValueText() const
{
    struct TToText {
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double f) const
        {
            char yBuf[64];
            // Fifteen significant digits hide binary rounding noise: the sum 0.1 + 0.2 shows as
            // "0.3". The longest result stays under 30 characters, so the buffer suffices.
            auto cRes = std::to_chars(yBuf, yBuf + sizeof(yBuf), f, std::chars_format::general, 15);
            return std::string(yBuf, cRes.ptr);
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(TToText{}, Value());
}

void TMPVNode::BecomeContainer(const std::string& sKey)
{
    // Only the first child added to a non-container picks the format. Later keys don't change it,
    // so a keyed child added to an array leaves it an array.
    if (!IsContainer(m_nFmt)) {
        m_nFmt = sKey.empty() ? MPV_FORMAT_NODE_ARRAY : MPV_FORMAT_NODE_MAP;
    }
}

int TMPVNode::AddNode(const std::string& sKey, std::unique_ptr<TMPVNode> cNode)
{
    BecomeContainer(sKey);
    return EnsureNodes().AddNode(sKey, std::move(cNode));
}

int TMPVNode::CopyNode(const std::string& sKey, const TMPVNode& cNode)
{
    BecomeContainer(sKey);
    return EnsureNodes().CopyNode(sKey, cNode);
}

void* TMPVNode::NewBytes(std::uint64_t nSize)
{
    if (nSize == 0) {
        // A zero size leaves format, buffer and length untouched.
        return nullptr;
    }
    m_nFmt = MPV_FORMAT_BYTE_ARRAY;
    if (m_pBytes && m_nBytesLen >= nSize) {
        // Clears the whole old length, then records the smaller one. A 100-byte buffer reused for
        // 40 bytes counts as 40 from then on, so a later request for 80 allocates anew.
        std::memset(m_pBytes, 0, m_nBytesLen);
        m_nBytesLen = nSize;
        return m_pBytes;
    }
    FreeBytes();
    m_pBytes = std::calloc(1, nSize);
    m_nBytesLen = m_pBytes ? nSize : 0;
    return m_pBytes;
}

void TMPVNode::SetBytes(void* pBytes, std::uint64_t nSize, bool bOwn)
{
    m_nFmt = MPV_FORMAT_BYTE_ARRAY;
    if (bOwn) {
        // The old buffer goes first, so pBytes must not be the one this node already holds.
        // Afterwards the caller must not free pBytes, as Clear and the destructor do.
        FreeBytes();
        m_pBytes = pBytes;
        m_nBytesLen = nSize;
        return;
    }
    NewBytes(nSize);
    if (nSize != 0 && m_pBytes && pBytes != m_pBytes) {
        std::memmove(m_pBytes, pBytes, nSize);
    }
}

// Null gives false and leaves the node as it was. Other input gives true, even a format the switch
// doesn't know, whose number is kept without a value. Set bFreeNode only for a node libmpv filled
// in, since a tree from GenerateMPVNode belongs to FreeNode.
bool TMPVNode::LoadFromMPVNode(mpv_node* pNode, bool bFreeNode)
{
    if (!pNode) {
        return false;
    }
    Clear();
    m_nFmt = pNode->format;
    switch (pNode->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        m_sVal = pNode->u.string ? pNode->u.string : "";
        break;
    case MPV_FORMAT_FLAG:
        m_nVal = pNode->u.flag;
        break;
    case MPV_FORMAT_INT64:
        m_nVal64 = pNode->u.int64;
        break;
    case MPV_FORMAT_DOUBLE:
        m_fVal = pNode->u.double_;
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        LoadChildren(pNode->u.list);
        break;
    case MPV_FORMAT_BYTE_ARRAY:
        LoadBytes(pNode->u.ba);
        break;
    default:
        break;
    }
    if (bFreeNode) {
        mpv_free_node_contents(pNode);
    }
    return true;
}

void TMPVNode::LoadChildren(const mpv_node_list* pList)
{
    // Created before the check, so an empty array or map still has a child list and GenerateList
    // later writes a list with num 0 instead of a null pointer.
    TMPVNodeList& cNodes = EnsureNodes();
    if (!pList || !pList->values) {
        return;
    }
    for (int i = 0; i < pList->num; ++i) {
        auto cChild = std::make_unique<TMPVNode>();
        // Passes false because the children belong to libmpv's tree, which the outermost call
        // frees in one go once everything is copied.
        cChild->LoadFromMPVNode(&pList->values[i], false);
        // libmpv gives arrays no keys, so their entries are stored under an empty one.
        const char* sKey = (pList->keys && pList->keys[i]) ? pList->keys[i] : "";
        cNodes.AddNode(sKey, std::move(cChild));
    }
}

void TMPVNode::LoadBytes(const mpv_byte_array* pBytes)
{
    if (!pBytes || pBytes->size == 0) {
        return;
    }
    m_pBytes = std::malloc(pBytes->size);
    if (m_pBytes) {
        std::memcpy(m_pBytes, pBytes->data, pBytes->size);
        // Set only after the copy; a failed malloc leaves the 0 from Clear.
        m_nBytesLen = pBytes->size;
    }
}

mpv_node* TMPVNode::GenerateMPVNode() const
{
    auto* pNode = static_cast<mpv_node*>(std::malloc(sizeof(mpv_node)));
    if (pNode) {
        GenerateMPVNode(pNode);
    }
    return pNode;
}

void TMPVNode::GenerateMPVNode(mpv_node* pNode) const
{
    // Zeroing first means that a failed allocation further down leaves null pointers, which
    // FreeNode accepts. Whatever pNode held before is overwritten, not freed.
    std::memset(pNode, 0, sizeof(*pNode));
    pNode->format = static_cast<mpv_format>(m_nFmt);
    switch (m_nFmt) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        pNode->u.string = NewCString(m_sVal);
        break;
    case MPV_FORMAT_FLAG:
        pNode->u.flag = m_nVal;
        break;
    case MPV_FORMAT_INT64:
        pNode->u.int64 = m_nVal64;
        break;
    case MPV_FORMAT_DOUBLE:
        pNode->u.double_ = m_fVal;
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        GenerateList(pNode);
        break;
    case MPV_FORMAT_BYTE_ARRAY:
        GenerateBytes(pNode);
        break;
    default:
        break;
    }
}

void TMPVNode::GenerateList(mpv_node* pNode) const
{
    if (!m_cNodes) {
        return;
    }
    auto* pList = static_cast<mpv_node_list*>(std::calloc(1, sizeof(mpv_node_list)));
    pNode->u.list = pList;
    const int nCount = m_cNodes->Count();
    if (!pList || nCount == 0) {
        return;
    }
    pList->values = static_cast<mpv_node*>(std::calloc(nCount, sizeof(mpv_node)));
    pList->keys = static_cast<char**>(std::calloc(nCount, sizeof(char*)));
    if (!pList->values || !pList->keys) {
        return;
    }
    // num stays 0 until both arrays exist, so after a failed allocation FreeNode visits no entries
    // and just frees the array it finds.
    pList->num = nCount;
    for (int i = 0; i < nCount; ++i) {
        if (const TMPVNode* cChild = m_cNodes->GetNode(i)) {
            cChild->GenerateMPVNode(&pList->values[i]);
        }
        pList->keys[i] = NewCString(m_cNodes->GetKey(i));
    }
}

void TMPVNode::GenerateBytes(mpv_node* pNode) const
{
    auto* pBytes = static_cast<mpv_byte_array*>(std::calloc(1, sizeof(mpv_byte_array)));
    pNode->u.ba = pBytes;
    if (!pBytes) {
        return;
    }
    // The spare byte keeps the request above zero, so an empty byte array still gets a data
    // pointer, and the data is followed by a zero. It isn't counted in size.
    pBytes->data = std::calloc(1, m_nBytesLen + 1);
    if (!pBytes->data) {
        return;
    }
    pBytes->size = m_nBytesLen;
    if (m_pBytes) {
        std::memcpy(pBytes->data, m_pBytes, m_nBytesLen);
    }
}

void TMPVNode::FreeNode(mpv_node* pNode, bool bClearOnly)
{
    if (!pNode) {
        return;
    }
    switch (pNode->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        std::free(pNode->u.string);
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        if (mpv_node_list* pList = pNode->u.list) {
            for (int i = 0; i < pList->num; ++i) {
                if (pList->values) {
                    // Children lie inside the values array, not in blocks of their own, so only
                    // their contents are released here and the array itself goes below.
                    FreeNode(&pList->values[i], true);
                }
                if (pList->keys) {
                    std::free(pList->keys[i]);
                }
            }
            std::free(pList->values);
            std::free(pList->keys);
            std::free(pList);
        }
        break;
    case MPV_FORMAT_BYTE_ARRAY:
        if (mpv_byte_array* pBytes = pNode->u.ba) {
            std::free(pBytes->data);
            std::free(pBytes);
        }
        break;
    default:
        break;
    }
    if (bClearOnly) {
        std::memset(pNode, 0, sizeof(*pNode));
    } else {
        std::free(pNode);
    }
}

void TMPVNode::SaveToStrings(std::vector<std::string>& cList, const std::string& sPrefix) const
{
    switch (m_nFmt) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        cList.push_back(sPrefix + "str:" + m_sVal);
        break;
    case MPV_FORMAT_FLAG:
        cList.push_back(sPrefix + "flag:" + std::to_string(m_nVal));
        break;
    case MPV_FORMAT_INT64:
        cList.push_back(sPrefix + "int64:" + std::to_string(m_nVal64));
        break;
    case MPV_FORMAT_DOUBLE:
        cList.push_back(sPrefix + "double:" + FixedTwoDecimals(m_fVal));
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP:
        SaveChildren(cList, sPrefix);
        break;
    case MPV_FORMAT_BYTE_ARRAY:
        cList.push_back(sPrefix + CountText("bytes", m_nBytesLen));
        break;
    default:
        break;
    }
}

void TMPVNode::SaveChildren(std::vector<std::string>& cList, const std::string& sPrefix) const
{
    if (!m_cNodes) {
        return;
    }
    // A map holding the 64-bit integer 5 under "w" gives three lines: "nodes[1]", "node[0]:w" and,
    // indented by four spaces, "int64:5". Each deeper level adds four more spaces.
    cList.push_back(sPrefix + CountText("nodes", m_cNodes->Count()));
    for (int i = 0; i < m_cNodes->Count(); ++i) {
        cList.push_back(sPrefix + CountText("node", i) + ":" + m_cNodes->GetKey(i));
        if (const TMPVNode* cChild = m_cNodes->GetNode(i)) {
            cChild->SaveToStrings(cList, sPrefix + "    ");
        }
    }
}

bool TMPVNode::SaveToFile(const std::string& sFileName) const
{
    std::vector<std::string> cLines;
    SaveToStrings(cLines, "");
    std::ofstream cFile(sFileName, std::ios::binary | std::ios::trunc);
    for (const std::string& sLine : cLines) {
        cFile << sLine << '\n';
    }
    // If the file can't be opened, the stream is already in a failed state, the writes do nothing
    // and the result is false. A node without a format yields an empty file.
    return static_cast<bool>(cFile);
}
