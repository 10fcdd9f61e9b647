/*
 * Builds a Matroska stream piece by piece as strings for the caller to pass on: Header gives the
 * EBML header, the opened segment and the track list, then Frame gives one block per call, with a
 * new cluster in front where one is needed. Elements are built from the inside out: a body is
 * filled first, so that its length is known when PutElement writes id, size and body. The open
 * cluster's time is the one state kept between calls; Header resets it, so Header comes before a
 * stream's first Frame.
 */
#include "player/livematroska.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Matroska's element IDs, with their length markers, as they are written.
constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kEbmlVersion = 0x4286;
constexpr std::uint32_t kEbmlReadVersion = 0x42F7;
constexpr std::uint32_t kEbmlMaxIdLength = 0x42F2;
constexpr std::uint32_t kEbmlMaxSizeLength = 0x42F3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::uint32_t kDocTypeVersion = 0x4287;
constexpr std::uint32_t kDocTypeReadVersion = 0x4285;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimecodeScale = 0x2AD7B1;
constexpr std::uint32_t kMuxingApp = 0x4D80;
constexpr std::uint32_t kWritingApp = 0x5741;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kTrackUid = 0x73C5;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kFlagLacing = 0x9C;
constexpr std::uint32_t kCodecId = 0x86;
constexpr std::uint32_t kCodecPrivate = 0x63A2;
constexpr std::uint32_t kVideo = 0xE0;
constexpr std::uint32_t kPixelWidth = 0xB0;
constexpr std::uint32_t kPixelHeight = 0xBA;
constexpr std::uint32_t kAudio = 0xE1;
constexpr std::uint32_t kSamplingFrequency = 0xB5;
constexpr std::uint32_t kChannels = 0x9F;
constexpr std::uint32_t kBitDepth = 0x6264;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kTimecode = 0xE7;
constexpr std::uint32_t kSimpleBlock = 0xA3;

// Matroska's "size not known": an eight-byte size field with every value bit set. PutSize compares
// against it, so it doubles as the argument that asks for that form.
constexpr std::uint64_t kUnknownSize = 0x01FFFFFFFFFFFFFFull;
constexpr int kTrackTypeVideo = 1;
constexpr int kTrackTypeAudio = 2;
constexpr unsigned char kBlockKey = 0x80;
// A block's time is a signed 16-bit step from its cluster's, in milliseconds.
constexpr std::int64_t kMostBlockStepMs = std::numeric_limits<std::int16_t>::max();

// Ids are stored with their length marker, so dropping the leading zero bytes gives the right
// length: 0xA3 is written as one byte, 0x4286 as two.
void PutId(std::string& sOut, std::uint32_t nId)
{
    bool bStarted = false;
    for (int nShift = 24; nShift >= 0; nShift -= 8) {
        const auto nByte = static_cast<unsigned char>(nId >> nShift);
        bStarted = bStarted || nByte != 0;
        if (bStarted) {
            sOut.push_back(static_cast<char>(nByte));
        }
    }
}

void PutSize(std::string& sOut, std::uint64_t nSize)
{
    if (nSize == kUnknownSize) {
        sOut.push_back(static_cast<char>(0x01));
        sOut.append(7, static_cast<char>(0xFF));
        return;
    }
    // Each byte of length carries seven bits of value. The "- 1" keeps the pattern of all ones
    // free, since that means an unknown size: 126 fits one byte (FE), but 127 takes two (40 7F).
    int nLength = 1;
    while (nLength < 8 && nSize >= (1ull << (7 * nLength)) - 1) {
        ++nLength;
    }
    const std::uint64_t nCoded = nSize | (1ull << (7 * nLength));
    for (int i = nLength - 1; i >= 0; --i) {
        sOut.push_back(static_cast<char>(nCoded >> (8 * i)));
    }
}

void PutElement(std::string& sOut, std::uint32_t nId, const std::string& sBody)
{
    PutId(sOut, nId);
    PutSize(sOut, sBody.size());
    sOut += sBody;
}

void PutUint(std::string& sOut, std::uint32_t nId, std::uint64_t nValue)
{
    std::string sBody;
    // Big-endian without leading zero bytes: 1000000 becomes 0F 42 40. The test for the last shift
    // keeps one byte for the value 0.
    for (int nShift = 56; nShift >= 0; nShift -= 8) {
        if ((nValue >> nShift) != 0 || nShift == 0) {
            sBody.push_back(static_cast<char>(nValue >> nShift));
        }
    }
    PutElement(sOut, nId, sBody);
}

void PutFloat(std::string& sOut, std::uint32_t nId, double fValue)
{
    // The bits are copied as they are and written from the highest byte down, so the result is
    // big-endian whatever the machine's own order.
    std::uint64_t nBits = 0;
    std::memcpy(&nBits, &fValue, sizeof nBits);
    std::string sBody;
    for (int nShift = 56; nShift >= 0; nShift -= 8) {
        sBody.push_back(static_cast<char>(nBits >> nShift));
    }
    PutElement(sOut, nId, sBody);
}

std::string TrackEntry(const TLiveMatroska::TTrack& cTrack, int nNumber)
{
    std::string sEntry;
    PutUint(sEntry, kTrackNumber, static_cast<std::uint64_t>(nNumber));
    // The track's number serves as its UID as well; counted from 1, it is not 0, which Matroska
    // forbids for both.
    PutUint(sEntry, kTrackUid, static_cast<std::uint64_t>(nNumber));
    PutUint(sEntry, kTrackType, cTrack.bVideo ? kTrackTypeVideo : kTrackTypeAudio);
    PutUint(sEntry, kFlagLacing, 0);
    PutElement(sEntry, kCodecId, cTrack.sCodecId);
    if (!cTrack.sCodecPrivate.empty()) {
        PutElement(sEntry, kCodecPrivate, cTrack.sCodecPrivate);
    }
    std::string sDetails;
    if (cTrack.bVideo) {
        // A size not known yet (0) is written as 1, because Matroska allows no picture of zero
        // width or height.
        PutUint(sDetails, kPixelWidth, static_cast<std::uint64_t>(std::max(cTrack.nWidth, 1)));
        PutUint(sDetails, kPixelHeight, static_cast<std::uint64_t>(std::max(cTrack.nHeight, 1)));
        PutElement(sEntry, kVideo, sDetails);
    } else {
        PutFloat(sDetails, kSamplingFrequency, cTrack.nSampleRate);
        PutUint(sDetails, kChannels, static_cast<std::uint64_t>(std::max(cTrack.nChannels, 1)));
        if (cTrack.nBitDepth > 0) {
            PutUint(sDetails, kBitDepth, static_cast<std::uint64_t>(cTrack.nBitDepth));
        }
        PutElement(sEntry, kAudio, sDetails);
    }
    return sEntry;
}

} // namespace

std::string TLiveMatroska::Header(const std::vector<TTrack>& yTracks)
{
    std::string sOut;
    std::string sEbml;
    PutUint(sEbml, kEbmlVersion, 1);
    PutUint(sEbml, kEbmlReadVersion, 1);
    PutUint(sEbml, kEbmlMaxIdLength, 4);
    PutUint(sEbml, kEbmlMaxSizeLength, 8);
    PutElement(sEbml, kDocType, "matroska");
    PutUint(sEbml, kDocTypeVersion, 4);
    PutUint(sEbml, kDocTypeReadVersion, 2);
    PutElement(sOut, kEbml, sEbml);

    // Id and size are written without PutElement, as the body is still to come: what follows,
    // clusters included, belongs to this open segment.
    PutId(sOut, kSegment);
    PutSize(sOut, kUnknownSize);
    std::string sInfo;
    PutUint(sInfo, kTimecodeScale, 1000000); // milliseconds
    PutElement(sInfo, kMuxingApp, "ZELTO Player");
    PutElement(sInfo, kWritingApp, "ZELTO Player");
    PutElement(sOut, kInfo, sInfo);
    std::string sTracks;
    for (std::size_t i = 0; i < yTracks.size(); ++i) {
        PutElement(sTracks, kTrackEntry, TrackEntry(yTracks[i], static_cast<int>(i + 1)));
    }
    PutElement(sOut, kTracks, sTracks);
    // No cluster is open in the new stream, so the first Frame opens one whatever its time.
    m_nClusterMs = -1;
    return sOut;
}

std::string TLiveMatroska::Frame(
    int nTrack, std::int64_t nMicroseconds, bool bKey, const void* pData, std::size_t nSize)
{
    std::string sOut;
    const std::int64_t nMs = std::max<std::int64_t>(nMicroseconds, 0) / 1000;
    const bool bVideoKey = bKey && nTrack == 1;
    // A block may be shown a little before its cluster's time (a B-frame after a key frame), within
    // the step a block can say.
    const std::int64_t nStep = nMs - m_nClusterMs;
    // An open cluster has no written end; the next cluster's id closes it. With a cluster at 1000
    // ms, a block at 33767 ms still fits (step 32767), one at 33768 ms opens a new cluster. A key
    // flag on the sound opens none.
    if (m_nClusterMs < 0 || bVideoKey || nStep > kMostBlockStepMs || nStep < -kMostBlockStepMs) {
        m_nClusterMs = nMs;
        PutId(sOut, kCluster);
        PutSize(sOut, kUnknownSize);
        PutUint(sOut, kTimecode, static_cast<std::uint64_t>(m_nClusterMs));
    }
    // Negative steps go out in two's complement: a frame at 960 ms in a cluster at 1000 ms has
    // step -40, written as FF D8.
    const auto nBlockStep = static_cast<std::uint16_t>(static_cast<std::int16_t>(nMs - m_nClusterMs));
    std::string sBlock;
    // The block's head is the track number in the same coding as a size (track 1 is 81), two bytes
    // of time and one of flags; the frame's bytes follow unchanged.
    PutSize(sBlock, static_cast<std::uint64_t>(nTrack));
    sBlock.push_back(static_cast<char>(nBlockStep >> 8));
    sBlock.push_back(static_cast<char>(nBlockStep & 0xFF));
    sBlock.push_back(static_cast<char>(bKey ? kBlockKey : 0));
    sBlock.append(static_cast<const char*>(pData), nSize);
    PutElement(sOut, kSimpleBlock, sBlock);
    return sOut;
}
