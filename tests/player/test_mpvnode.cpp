// The node and track model: loading libmpv trees, printing, generating trees
// back for libmpv and freeing them (run under ASan to catch leaks and double frees).

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "player/mpvnode.h"
#include "player/mpvnodelist.h"
#include "player/mpvtrackinfo.h"
#include "player/mpvtracklist.h"
#include "tests/support/tempdir.h"

namespace {

// The printed form serves as the yardstick for comparing whole trees in these tests. It shows a
// byte array by its length only, so its contents need a check of their own.
std::vector<std::string> Lines(const TMPVNode& cNode, const std::string& sPrefix = "")
{
    std::vector<std::string> yLines;
    cNode.SaveToStrings(yLines, sPrefix);
    return yLines;
}

// Returns a unique_ptr because AddNode takes over the child it is given.
std::unique_ptr<TMPVNode> Int(std::int64_t n)
{
    auto cNode = std::make_unique<TMPVNode>();
    cNode->AsInt64(n);
    return cNode;
}

std::unique_ptr<TMPVNode> Str(const std::string& s)
{
    auto cNode = std::make_unique<TMPVNode>();
    cNode->AsString(s);
    return cNode;
}

// A track as libmpv lists it in "track-list".
std::unique_ptr<TMPVNode> Track(std::int64_t nID, const std::string& sType, const std::string& sTitle = "")
{
    auto cTrack = std::make_unique<TMPVNode>();
    cTrack->AddNode("id", Int(nID));
    cTrack->AddNode("type", Str(sType));
    // The key is left out altogether for an empty title, so such a track has no "title" entry.
    if (!sTitle.empty()) {
        cTrack->AddNode("title", Str(sTitle));
    }
    return cTrack;
}

// A tree of every kind of value, built the way libmpv hands them out.
void FillMixedTree(TMPVNode& cRoot)
{
    // RoundTripThroughALibmpvTree counts on five children with "list" at index 3, so adding or
    // moving one here means changing that test.
    cRoot.AddNode("name", Str("Камера 1"));
    auto cFlag = std::make_unique<TMPVNode>();
    cFlag->AsBool(true);
    cRoot.AddNode("on", std::move(cFlag));
    auto cDbl = std::make_unique<TMPVNode>();
    cDbl->AsDouble(2.5);
    cRoot.AddNode("ratio", std::move(cDbl));
    auto cList = std::make_unique<TMPVNode>();
    cList->AddNode("", Int(7));
    // The empty text is deliberate: it has to survive being written to a libmpv tree and read
    // back.
    cList->AddNode("", Str(""));
    cRoot.AddNode("list", std::move(cList));
    auto cBytes = std::make_unique<TMPVNode>();
    // NewBytes returns the node's own buffer to be filled in place; the four letters go in without
    // a terminator.
    std::memcpy(cBytes->NewBytes(4), "abcd", 4);
    cRoot.AddNode("raw", std::move(cBytes));
}

} // namespace

// --- Loading libmpv trees -------------------------------------------------------

TEST(MPVNodeLoad, CopiesATreeOfEveryFormat)
{
    // Writable arrays, because libmpv's structures hold plain char pointers and not pointers to
    // const.
    char sKeyA[] = "a";
    char sKeyB[] = "b";
    char sText[] = "x";
    char sBytes[] = "\x01\x02\x03";
    // The array has a fourth byte, the terminator, so the length of 3 shows that the size is taken
    // from the record.
    mpv_byte_array cBa{sBytes, 3};
    mpv_node yValues[3];
    yValues[0].format = MPV_FORMAT_INT64;
    yValues[0].u.int64 = 1;
    yValues[1].format = MPV_FORMAT_STRING;
    yValues[1].u.string = sText;
    yValues[2].format = MPV_FORMAT_BYTE_ARRAY;
    yValues[2].u.ba = &cBa;
    char sKeyC[] = "c";
    char* yKeys[] = {sKeyA, sKeyB, sKeyC};
    mpv_node_list cList{3, yValues, yKeys};
    mpv_node cRoot;
    cRoot.format = MPV_FORMAT_NODE_MAP;
    cRoot.u.list = &cList;

    TMPVNode cNode;
    ASSERT_TRUE(cNode.LoadFromMPVNode(&cRoot, false));
    EXPECT_EQ(cNode.Fmt(), MPV_FORMAT_NODE_MAP);
    ASSERT_EQ(cNode.Nodes().Count(), 3);
    EXPECT_EQ(cNode.Nodes().FindNode("A")->AsInt64(), 1); // keys match without regard to case
    EXPECT_EQ(cNode.Nodes().FindNode("b")->AsString(), "x");
    const TMPVNode* cRaw = cNode.Nodes().FindNode("c");
    ASSERT_EQ(cRaw->ByteLength(), 3u);
    EXPECT_NE(cRaw->BytesPtr(), static_cast<void*>(sBytes)); // a copy, not libmpv's memory
    EXPECT_EQ(std::memcmp(cRaw->BytesPtr(), sBytes, 3), 0);
}

// One node goes through every step, so each load also has to replace what the step before left. A
// null tree is refused and leaves the value 5 in place; a list without a values array loads as
// empty whatever its count says.
TEST(MPVNodeLoad, EdgeCasesOfMissingParts)
{
    TMPVNode cNode;
    cNode.AsInt64(5);
    EXPECT_FALSE(cNode.LoadFromMPVNode(nullptr, false));
    EXPECT_EQ(cNode.Fmt(), MPV_FORMAT_INT64);
    EXPECT_EQ(cNode.AsInt64(), 5);

    mpv_node_list cEmpty{4, nullptr, nullptr}; // a count but no values array
    mpv_node cArray;
    cArray.format = MPV_FORMAT_NODE_ARRAY;
    cArray.u.list = &cEmpty;
    ASSERT_TRUE(cNode.LoadFromMPVNode(&cArray, false));
    EXPECT_EQ(cNode.Fmt(), MPV_FORMAT_NODE_ARRAY);
    ASSERT_NE(cNode.NodesOrNull(), nullptr);
    EXPECT_EQ(cNode.NodesOrNull()->Count(), 0);

    // An array without keys prints its children with nothing after the colon.
    mpv_node yValues[1];
    yValues[0].format = MPV_FORMAT_FLAG;
    yValues[0].u.flag = 1;
    mpv_node_list cNoKeys{1, yValues, nullptr};
    cArray.u.list = &cNoKeys;
    ASSERT_TRUE(cNode.LoadFromMPVNode(&cArray, false));
    EXPECT_EQ(Lines(cNode), (std::vector<std::string>{"nodes[1]", "node[0]:", "    flag:1"}));
}

// --- Printing ---------------------------------------------------------------------

struct PrintCase {
    const char* sName;
    // Fills the empty node under test; the lines below are what printing it must give.
    std::function<void(TMPVNode&)> cFill;
    std::vector<std::string> yLines;
};

class MPVNodePrint : public testing::TestWithParam<PrintCase> { };

TEST_P(MPVNodePrint, PrintsOneLinePerValue)
{
    TMPVNode cNode;
    GetParam().cFill(cNode);
    EXPECT_EQ(Lines(cNode), GetParam().yLines);
}

// Doubles print with two decimals. -0.125 is exact in binary and lies halfway between two results,
// so it goes to the even digit and prints -0.12. Each level of children is indented by four more
// spaces, and an empty node prints no line at all.
INSTANTIATE_TEST_SUITE_P(Formats, MPVNodePrint,
    testing::Values(PrintCase{"Double", [](TMPVNode& n) { n.AsDouble(2.5); }, {"double:2.50"}},
        PrintCase{"DoubleRounds", [](TMPVNode& n) { n.AsDouble(-0.125); }, {"double:-0.12"}},
        PrintCase{"Flag", [](TMPVNode& n) { n.AsBool(true); }, {"flag:1"}},
        PrintCase{"Int64", [](TMPVNode& n) { n.AsInt64(-9000000000LL); }, {"int64:-9000000000"}},
        PrintCase{"Text", [](TMPVNode& n) { n.AsString("Камера"); }, {"str:Камера"}},
        PrintCase{"Bytes", [](TMPVNode& n) { n.NewBytes(16); }, {"bytes[16]"}},
        PrintCase{"Empty", [](TMPVNode&) {}, {}},
        PrintCase{"Map",
            [](TMPVNode& n) {
                n.AddNode("a", Int(1));
                n.AddNode("b", Str("x"));
            },
            {"nodes[2]", "node[0]:a", "    int64:1", "node[1]:b", "    str:x"}},
        PrintCase{"Nested",
            [](TMPVNode& n) {
                auto cInner = std::make_unique<TMPVNode>();
                cInner->AddNode("", Int(3));
                n.AddNode("list", std::move(cInner));
            },
            {"nodes[1]", "node[0]:list", "    nodes[1]", "    node[0]:", "        int64:3"}}),
    [](const testing::TestParamInfo<PrintCase>& cInfo) { return cInfo.param.sName; });

// The prefix must stand before nested lines too, ahead of their indentation.
TEST(MPVNodePrint, PrefixStartsEveryLineAndSaveToFileWritesTheSameLines)
{
    TMPVNode cNode;
    cNode.AddNode("a", Int(1));
    for (const std::string& sLine : Lines(cNode, "> ")) {
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(sLine.rfind("> ", 0), 0u) << sLine;
    }
    TempDir cDir;
    // Saved without a prefix, hence the comparison with the plain lines below.
    ASSERT_TRUE(cNode.SaveToFile(cDir.file("node.txt")));
    std::ifstream cFile(cDir.file("node.txt"));
    std::vector<std::string> yRead;
    for (std::string sLine; std::getline(cFile, sLine);) {
        yRead.push_back(sLine);
    }
    EXPECT_EQ(yRead, Lines(cNode));
}

// Gives one node a new format again and again, so each value must fully replace the last. A bool
// is held as a 32-bit integer, as in libmpv's flag. ValueText gives 0.1 in its short form, without
// the two fixed decimals used for printing.
TEST(MPVNodeValue, GivesTheFieldOfTheFormat)
{
    TMPVNode cNode;
    cNode.AsBool(true);
    EXPECT_EQ(std::get<std::int32_t>(cNode.Value()), 1);
    cNode.AsInt64(42);
    EXPECT_EQ(cNode.ValueText(), "42");
    cNode.AsDouble(0.1);
    EXPECT_EQ(cNode.ValueText(), "0.1");
    cNode.AddNode("", Int(1)); // a scalar becomes an array when a child arrives
    EXPECT_EQ(cNode.ValueText(), "nodes[1]");
    cNode.NewBytes(3);
    EXPECT_EQ(cNode.ValueText(), "bytes[3]");
    cNode.AsString("auto");
    EXPECT_EQ(cNode.ValueText(), "auto");
}

// --- Building ------------------------------------------------------------------------

TEST(MPVNodeBuild, FirstChildDecidesArrayOrMap)
{
    // The empty key of the first child settles on an array, and the named child added later does
    // not change that.
    TMPVNode cArray;
    cArray.AddNode("", Int(1));
    cArray.AddNode("key", Int(2));
    EXPECT_EQ(cArray.Fmt(), MPV_FORMAT_NODE_ARRAY);

    TMPVNode cMap;
    // The source is a temporary that is gone after this statement, so CopyNode has to make its own
    // copy.
    cMap.CopyNode("key", *Int(1));
    EXPECT_EQ(cMap.Fmt(), MPV_FORMAT_NODE_MAP);

    TMPVNodeList cList;
    cList.AddNode("", Int(1));
    TMPVNode cFromList;
    // Filling from a list follows another rule than adding single children: a key anywhere in the
    // list gives a map. The second call passes two children on top of the one already there, which
    // makes three.
    cFromList.Nodes(cList);
    EXPECT_EQ(cFromList.Fmt(), MPV_FORMAT_NODE_ARRAY);
    cList.AddNode("k", Int(2));
    cFromList.Nodes(cList); // appends, and any key makes it a map
    EXPECT_EQ(cFromList.Fmt(), MPV_FORMAT_NODE_MAP);
    EXPECT_EQ(cFromList.Nodes().Count(), 3);
}

// Clears the source after copying; if the copy shared any child or buffer with it, its lines would
// change or ASan would report the access.
TEST(MPVNodeBuild, AssignIsADeepCopy)
{
    TMPVNode cSource;
    FillMixedTree(cSource);
    TMPVNode cCopy;
    cCopy.Assign(cSource);
    // Has to be taken before Clear, which empties the source.
    const std::vector<std::string> yBefore = Lines(cSource);
    cSource.Clear();
    EXPECT_EQ(Lines(cCopy), yBefore);
    // Checked apart because the printed line for bytes gives only their number.
    EXPECT_EQ(std::memcmp(cCopy.Nodes().FindNode("raw")->BytesPtr(), "abcd", 4), 0);
}

TEST(MPVNodeBytes, NewBytesReusesALargeEnoughBuffer)
{
    TMPVNode cNode;
    // A request for no bytes returns null and leaves the node as it was, here still without a
    // format.
    EXPECT_EQ(cNode.NewBytes(0), nullptr);
    EXPECT_EQ(cNode.Fmt(), MPV_FORMAT_NONE);

    auto* pFirst = static_cast<unsigned char*>(cNode.NewBytes(32));
    // Filled with a value other than zero, so that the check below can tell whether the buffer was
    // wiped.
    std::memset(pFirst, 0xAB, 32);
    auto* pSecond = static_cast<unsigned char*>(cNode.NewBytes(8));
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(cNode.ByteLength(), 8u);
    // Looks at all 32 bytes and not just the 8 now in use, because the old contents must not
    // linger behind the shorter length.
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(pFirst[i], 0) << "byte " << i << " of the old buffer was not zeroed";
    }
    EXPECT_EQ(cNode.NewBytes(0), nullptr); // and keeps the buffer
    EXPECT_EQ(cNode.BytesPtr(), pFirst);
    EXPECT_EQ(cNode.ByteLength(), 8u);
}

// The last argument decides on ownership: false copies the caller's bytes, true adopts the pointer
// itself.
TEST(MPVNodeBytes, SetBytesCopiesOrTakesOver)
{
    TMPVNode cNode;
    const char yData[] = "0123456789";
    // The cast only satisfies the parameter type; with false the constant array is read and not
    // kept.
    cNode.SetBytes(const_cast<char*>(yData), 10, false);
    EXPECT_NE(cNode.BytesPtr(), static_cast<const void*>(yData));
    EXPECT_EQ(std::memcmp(cNode.BytesPtr(), yData, 10), 0);

    // Comes from malloc because the node will release it; memory from new or the stack must not be
    // handed over this way.
    void* pOwned = std::malloc(5);
    cNode.SetBytes(pOwned, 5, true); // the node frees it (ASan reports a leak otherwise)
    EXPECT_EQ(cNode.BytesPtr(), pOwned);
    EXPECT_EQ(cNode.ByteLength(), 5u);
}

// --- Generating trees for libmpv ------------------------------------------------------

TEST(MPVNodeGenerate, RoundTripThroughALibmpvTree)
{
    // Checks the generated tree field by field first, then loads it back and compares the printed
    // lines.
    TMPVNode cSource;
    FillMixedTree(cSource);
    mpv_node* pTree = cSource.GenerateMPVNode();
    ASSERT_NE(pTree, nullptr);
    ASSERT_EQ(pTree->format, MPV_FORMAT_NODE_MAP);
    ASSERT_EQ(pTree->u.list->num, 5);
    EXPECT_STREQ(pTree->u.list->keys[0], "name");
    EXPECT_STREQ(pTree->u.list->values[0].u.string, "Камера 1");
    // The list is the fourth child that FillMixedTree adds.
    const mpv_node& cList = pTree->u.list->values[3];
    ASSERT_EQ(cList.format, MPV_FORMAT_NODE_ARRAY);
    EXPECT_STREQ(cList.u.list->values[1].u.string, ""); // an empty text is a one-byte buffer
    // Children of an array still get a key string, an empty one, so reading keys[0] is valid here.
    EXPECT_STREQ(cList.u.list->keys[0], "");

    TMPVNode cBack;
    ASSERT_TRUE(cBack.LoadFromMPVNode(pTree, false));
    EXPECT_EQ(Lines(cBack), Lines(cSource));
    // The generated tree belongs to the caller and has to be released with FreeNode, as cBack
    // keeps its own copy.
    TMPVNode::FreeNode(pTree, false);
}

// Here the caller supplies the record, on its own stack, so freeing must stop at the contents.
// With true the record is left zeroed, while null is simply accepted.
TEST(MPVNodeGenerate, FreeNodeClearOnlyZeroesACallersRecord)
{
    TMPVNode cSource;
    cSource.AsString("text");
    mpv_node cRecord;
    cSource.GenerateMPVNode(&cRecord);
    TMPVNode::FreeNode(&cRecord, true);
    EXPECT_EQ(cRecord.format, MPV_FORMAT_NONE);
    EXPECT_EQ(cRecord.u.string, nullptr);
    TMPVNode::FreeNode(nullptr, false);

    TMPVNode cEmptyMap;
    cEmptyMap.Nodes(); // a child list without children: count 0, no arrays
    // Adding a child and clearing the list again leaves a node that has a child list with nothing
    // in it. The generated list must then have a null values pointer, and freeing it must cope
    // with that.
    cEmptyMap.AddNode("k", Int(1));
    cEmptyMap.Nodes().Clear();
    mpv_node* pTree = cEmptyMap.GenerateMPVNode();
    EXPECT_EQ(pTree->u.list->num, 0);
    EXPECT_EQ(pTree->u.list->values, nullptr);
    TMPVNode::FreeNode(pTree, false);
}

// --- Track model -------------------------------------------------------------------------

TEST(MPVTrackInfoLoad, ReadsTheKnownKeys)
{
    TMPVNode cMap;
    cMap.AddNode("id", Int(3));
    // Written with a capital on purpose: the type is recognised without regard to case.
    cMap.AddNode("type", Str("Video"));
    cMap.AddNode("src-id", Int(9));
    cMap.AddNode("title", Str("Front"));
    cMap.AddNode("lang", Str("bul"));
    cMap.AddNode("codec", Str("h264"));
    auto cDefault = std::make_unique<TMPVNode>();
    cDefault->AsBool(true);
    cMap.AddNode("default", std::move(cDefault));
    cMap.AddNode("demux-w", Int(1280));
    cMap.AddNode("demux-h", Int(720));
    auto cFps = std::make_unique<TMPVNode>();
    cFps->AsDouble(25);
    cMap.AddNode("demux-fps", std::move(cFps));
    cMap.AddNode("demux-bitrate", Int(4000));
    // A key the track model does not know must be passed over without making the load fail.
    cMap.AddNode("unknown", Int(1));

    TMPVTrackInfo cInfo;
    ASSERT_TRUE(cInfo.LoadFromNode(cMap));
    EXPECT_EQ(cInfo.TrackID(), 3);
    EXPECT_EQ(cInfo.TrackType(), trkVideo);
    EXPECT_EQ(cInfo.SrcID(), 9);
    EXPECT_EQ(cInfo.Title(), "Front");
    EXPECT_EQ(cInfo.LangID(), "bul");
    EXPECT_EQ(cInfo.Codec(), "h264");
    EXPECT_TRUE(cInfo.IsDefault());
    EXPECT_EQ(cInfo.VideoWidth(), 1280);
    EXPECT_EQ(cInfo.VideoHeight(), 720);
    EXPECT_DOUBLE_EQ(cInfo.VideoFPS(), 25);
    EXPECT_EQ(cInfo.BitRate(), 4000);

    // Only a map can describe a track. The array is refused before anything is reset, so the id 3
    // from the first load is still there.
    TMPVNode cNotAMap;
    cNotAMap.AddNode("", Int(1));
    EXPECT_FALSE(cInfo.LoadFromNode(cNotAMap));
    EXPECT_EQ(cInfo.TrackID(), 3);
}

class MPVTrackListTest : public testing::Test {
protected:
    // Ids are unique only within a type, so video and audio both have id 1 here. The plain text in
    // third place is not a map and is dropped, which moves the subtitle track from index 3 to
    // index 2.
    void SetUp() override
    {
        cTracks.AddNode("", Track(1, "video"));
        cTracks.AddNode("", Track(1, "audio", "Main"));
        cTracks.AddNode("", Str("not a track"));
        cTracks.AddNode("", Track(2, "sub"));
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can rely
        // on a loaded list.
        ASSERT_TRUE(cList.LoadFromNode(cTracks));
    }
    TMPVNode cTracks;
    TMPVTrackList cList;
};

TEST_F(MPVTrackListTest, LoadsMapsAndDropsTheRest)
{
    ASSERT_EQ(cList.Count(), 3);
    EXPECT_EQ(cList.Items(1)->Title(), "Main");
    EXPECT_EQ(cList.Items(2)->TrackType(), trkSub);
}

// The id alone would be ambiguous, as two tracks have id 1. The result is the list's own item and
// not a copy, and null when no track fits both.
TEST_F(MPVTrackListTest, FindTrackMatchesTypeAndID)
{
    EXPECT_EQ(cList.FindTrack(trkAudio, 1), cList.Items(1));
    EXPECT_EQ(cList.FindTrack(trkVideo, 1), cList.Items(0));
    EXPECT_EQ(cList.FindTrack(trkSub, 1), nullptr);
}

// trkUnknown stands for every type, so all three tracks are copied.
TEST_F(MPVTrackListTest, AssignFiltersByType)
{
    TMPVTrackList cAll;
    cAll.Assign(cList, trkUnknown);
    EXPECT_EQ(cAll.Count(), 3);
    TMPVTrackList cSubs;
    cSubs.Assign(cList, trkSub);
    ASSERT_EQ(cSubs.Count(), 1);
    EXPECT_EQ(cSubs.Items(0)->TrackID(), 2);
    // Still 1 and not 2 afterwards: the subtitle track from the call before is gone.
    cSubs.Assign(cList, trkAudio); // empties first
    ASSERT_EQ(cSubs.Count(), 1);
    EXPECT_EQ(cSubs.Items(0)->Title(), "Main");
}

// The form is checked before the list is emptied, so a refused load costs none of the tracks
// already there.
TEST_F(MPVTrackListTest, AMapInsteadOfAnArrayKeepsTheOldItems)
{
    TMPVNode cMap;
    cMap.AddNode("id", Int(1));
    EXPECT_FALSE(cList.LoadFromNode(cMap));
    EXPECT_EQ(cList.Count(), 3);
}
