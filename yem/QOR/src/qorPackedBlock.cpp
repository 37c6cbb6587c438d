/*
 * Loads and stores the single blocks of a stream that is kept as a sequence of blocks, each raw or
 * one zlib stream. While reading, LoadBlock fetches the current block from the file, checks it and
 * puts the unpacked bytes either into the caller's memory or into the block's own m_pBytes. While
 * writing, blocks gather in memory until Flush fixes their sizes, packs each one and writes
 * header, table and data in one pass. That order is needed because the head comes first and states
 * every packed size and CRC.
 */
#include "qor/qorPackedFile.h"

#include "qorCrcChannel.h"
#include "yem/yArc.h"
#include "yem/yCrc32.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

const int kiZlibLevel = 7;
// Inflating into a buffer of its own starts with at most this much room.
const uint64_t kiFirstInflateRoom = 1 << 20;

// One zlib stream, inflated into room the caller provides.
class CInflate
{
public:
    CInflate(const uint8_t* p_pkSource, uint32_t p_iSourceLen)
    {
        m_bReady = inflateInit(&m_xStream) == Z_OK;
        m_xStream.next_in = const_cast<Bytef*>(p_pkSource);
        m_xStream.avail_in = p_iSourceLen;
    }
    ~CInflate()
    {
        if (m_bReady) {
            inflateEnd(&m_xStream);
        }
    }
    // A copy would share zlib's internal state, and both destructors would call inflateEnd on it.
    CInflate(const CInflate&) = delete;
    CInflate& operator=(const CInflate&) = delete;

    // Continues into p_pBuffer, which holds the output so far and room up to
    // p_iRoom bytes in all. 1: the stream ended; 0: the room is full;
    // -1: damaged, or the input ran out first.
    int32_t Continue(uint8_t* p_pBuffer, uint32_t p_iRoom)
    {
        if (!m_bReady) {
            return -1;
        }
        // Derived anew from total_out on each call, because InflateGrowing may have moved the
        // buffer since the last one.
        m_xStream.next_out = p_pBuffer + m_xStream.total_out;
        m_xStream.avail_out = p_iRoom - static_cast<uint32_t>(m_xStream.total_out);
        const int iResult = inflate(&m_xStream, Z_NO_FLUSH);
        if (iResult == Z_STREAM_END) {
            return 1;
        }
        // Z_BUF_ERROR only says that no progress was possible: it counts as a full room when
        // avail_out is 0 and as exhausted input otherwise.
        return (iResult == Z_OK || iResult == Z_BUF_ERROR) && m_xStream.avail_out == 0 ? 0 : -1;
    }

    // Whether the stream, having filled p_iSize bytes after Continue
    // answered p_iState, ends there without giving more.
    bool EndsExactlyAt(int32_t p_iState, uint32_t p_iSize)
    {
        if (p_iState == 0) {
            // With the room filled exactly, zlib may not have reached the end mark or the trailing
            // checksum yet. One spare byte lets it go on: Z_STREAM_END with the byte unused means
            // the size was right, a used byte means the data is longer than claimed.
            uint8_t iProbe = 0;
            m_xStream.next_out = &iProbe;
            m_xStream.avail_out = 1;
            p_iState = inflate(&m_xStream, Z_NO_FLUSH) == Z_STREAM_END && m_xStream.avail_out == 1 ? 1 : -1;
        }
        return p_iState == 1 && m_xStream.total_out == p_iSize;
    }

private:
    z_stream m_xStream{};
    bool m_bReady = false;
};

bool InflateInto(const uint8_t* p_pkSource, uint32_t p_iSourceLen, uint8_t* po_pTarget, uint32_t p_iSize)
{
    CInflate xInflate(p_pkSource, p_iSourceLen);
    return xInflate.EndsExactlyAt(xInflate.Continue(po_pTarget, p_iSize), p_iSize);
}

// Into a buffer of its own, the caller's to free. The buffer grows as output
// arrives, so a false size claim costs no more memory than the data really
// delivers.
bool InflateGrowing(const uint8_t* p_pkSource, uint32_t p_iSourceLen, uint32_t p_iSize, uint8_t*& po_rpOut)
{
    CInflate xInflate(p_pkSource, p_iSourceLen);
    const uint64_t iSize = p_iSize;
    // With 100 KiB of input and a claim of 3 MiB the room goes 1 MiB, 2 MiB, 3 MiB; a claim of
    // 5000 bytes gets 5000 at once.
    uint64_t iRoom = std::min(iSize, std::max(kiFirstInflateRoom, static_cast<uint64_t>(p_iSourceLen) * 4));
    uint8_t* pOut = nullptr;
    int32_t iState = -1;
    for (;;) {
        // At least one byte, so that an empty block still gets a pointer. A failed realloc leaves
        // pOut valid, and the free below releases it.
        void* pGrown = std::realloc(pOut, static_cast<size_t>(std::max<uint64_t>(iRoom, 1)));
        if (pGrown == nullptr) {
            iState = -1;
            break;
        }
        pOut = static_cast<uint8_t*>(pGrown);
        iState = xInflate.Continue(pOut, static_cast<uint32_t>(iRoom));
        if (iState != 0 || iRoom == iSize) {
            break;
        }
        iRoom = std::min(iSize, iRoom * 2);
    }
    if (!xInflate.EndsExactlyAt(iState, p_iSize)) {
        std::free(pOut);
        return false;
    }
    po_rpOut = pOut;
    return true;
}

// The CRC of 32-bit words in their stored form.
class CWordCrc
{
public:
    CWordCrc() { m_xArc.OpenWrite(&m_xCrc); }
    void Add(uint32_t p_iWord) { DoYArc(m_xArc, p_iWord); }
    uint32_t Get() const { return m_xCrc.GetCrc(); }

private:
    // Declared before m_xArc and therefore destroyed after it, so the archive does not outlive the
    // channel it writes to.
    CCrcChannel m_xCrc;
    YArc m_xArc;
};

// Lowest byte first, as YReadLE32 expects on reading: 0x01020304 becomes 04 03 02 01.
void AddWord(std::vector<uint8_t>& p_rvBytes, uint32_t p_iWord)
{
    for (int32_t i = 0; i < 4; ++i) {
        p_rvBytes.push_back(static_cast<uint8_t>(p_iWord >> (8 * i)));
    }
}

}  // namespace

CPackedBlockChannel::CBlock::~CBlock()
{
    std::free(m_pBytes);
}

// With a null target the bytes are kept in the block's m_pBytes; otherwise they go to po_pTarget,
// which needs room for m_iUnpacked bytes, and the block stays unloaded. A failure ends in Fail,
// which closes the channel and clears m_xBlocks, so no block reference may be used afterwards.
bool CPackedBlockChannel::LoadBlock(uint8_t* po_pTarget)
{
    CBlock& rxBlock = m_xBlocks[m_iCurrent];
    if (rxBlock.m_iMethod != kiStored && rxBlock.m_iMethod != kiZlib) {
        ReportFatal("CPackedBlockFileChannel::LoadBlock() unknown packing method", __FILE__, __LINE__);
        return Fail();
    }
    // ReadStored writes m_iPacked bytes into room measured by m_iUnpacked, so for raw blocks the
    // two must agree.
    if (rxBlock.m_iMethod == kiStored && rxBlock.m_iPacked != rxBlock.m_iUnpacked) {
        return Fail();
    }
    const int32_t iOffset = static_cast<int32_t>(m_iBlockFileOffset);
    if (m_pxFile->Seek(iOffset) != iOffset) {
        return Fail();
    }
    const bool bLoaded =
        rxBlock.m_iMethod == kiStored ? LoadStored(rxBlock, po_pTarget) : LoadPacked(rxBlock, po_pTarget);
    return bLoaded || Fail();
}

// The stored bytes of a block, read from the file position; the packed
// size was checked against the file at opening.
bool CPackedBlockChannel::ReadStored(const CBlock& p_krBlock, uint8_t* po_pTarget)
{
    const int32_t iPacked = static_cast<int32_t>(p_krBlock.m_iPacked);
    // Version 1 tables hold no CRC, so there only the number of bytes read is checked.
    return m_pxFile->Read(po_pTarget, iPacked) == iPacked &&
           (m_iVersion < 2 || iPacked == 0 || YCrc32(po_pTarget, iPacked) == p_krBlock.m_iCrc);
}

bool CPackedBlockChannel::LoadStored(CBlock& p_rxBlock, uint8_t* po_pTarget)
{
    if (po_pTarget != nullptr) {
        return ReadStored(p_rxBlock, po_pTarget);
    }
    // malloc may answer null for 0 bytes, which would pass for a failure here.
    uint8_t* pBytes = static_cast<uint8_t*>(std::malloc(std::max(p_rxBlock.m_iPacked, 1u)));
    if (pBytes == nullptr || !ReadStored(p_rxBlock, pBytes)) {
        std::free(pBytes);
        return false;
    }
    p_rxBlock.m_pBytes = pBytes;
    return true;
}

bool CPackedBlockChannel::LoadPacked(CBlock& p_rxBlock, uint8_t* po_pTarget)
{
    uint8_t* pStored = static_cast<uint8_t*>(std::malloc(std::max(p_rxBlock.m_iPacked, 1u)));
    bool bLoaded = pStored != nullptr && ReadStored(p_rxBlock, pStored);
    if (bLoaded && po_pTarget != nullptr) {
        bLoaded = InflateInto(pStored, p_rxBlock.m_iPacked, po_pTarget, p_rxBlock.m_iUnpacked);
    } else if (bLoaded) {
        // m_pBytes is set only on success, so a damaged block stays unloaded.
        bLoaded = InflateGrowing(pStored, p_rxBlock.m_iPacked, p_rxBlock.m_iUnpacked, p_rxBlock.m_pBytes);
    }
    std::free(pStored);
    return bLoaded;
}

// Writes the whole file once. Clearing m_bCanWrite first makes later calls return the outcome of
// that one attempt, and Write accepts nothing more.
bool CPackedBlockChannel::Flush()
{
    if (!m_bCanWrite) {
        return !m_bWriteFailed;
    }
    m_bCanWrite = false;
    // Every block but the last is full; the last ends where the stream does.
    uint32_t iLastStart = 0;
    // At least 0, since Seek appends a block whenever it finds the list empty while writing, and
    // OpenWrite seeks to 0.
    const int32_t iLast = m_xBlocks.NumEntries() - 1;
    for (int32_t i = 0; i < iLast; ++i) {
        iLastStart += m_xBlocks[i].m_iUnpacked;
    }
    // With 100-byte blocks and m_iEnd 250 the third block shrinks to 50; with m_iEnd 200 Seek has
    // already opened a third block, which gets 0.
    m_xBlocks[iLast].m_iUnpacked = m_iEnd - iLastStart;
    m_iTotal = m_iEnd;
    bool bDone = true;
    for (CBlock& rxBlock : m_xBlocks) {
        bDone = bDone && PackBlock(rxBlock);
    }
    bDone = bDone && WritePacked() && m_pxFile->Flush();
    m_bWriteFailed = !bDone;
    return bDone;
}

// Replaces the block's raw bytes by their stored form, so m_pBytes no longer holds stream content
// after a zlib block is packed.
bool CPackedBlockChannel::PackBlock(CBlock& p_rxBlock)
{
    if (p_rxBlock.m_iMethod != kiStored && p_rxBlock.m_iMethod != kiZlib) {
        ReportFatal("CPackedBlockFileChannel::PackBlock() unknown packing method", __FILE__, __LINE__);
        return false;
    }
    if (p_rxBlock.m_pBytes == nullptr) {
        // Skipped over by seeking, never written: zeros.
        p_rxBlock.m_pBytes = static_cast<uint8_t*>(std::calloc(std::max(p_rxBlock.m_iUnpacked, 1u), 1));
        if (p_rxBlock.m_pBytes == nullptr) {
            return false;
        }
    }
    p_rxBlock.m_iPacked = p_rxBlock.m_iUnpacked;
    if (p_rxBlock.m_iMethod == kiZlib) {
        // The worst case for this input, so even data that grows when packed has room. The
        // variable is the capacity going in and the real length coming out.
        uLongf iPackedLen = compressBound(p_rxBlock.m_iUnpacked);
        uint8_t* pPacked = static_cast<uint8_t*>(std::malloc(iPackedLen));
        if (pPacked == nullptr ||
            compress2(pPacked, &iPackedLen, p_rxBlock.m_pBytes, p_rxBlock.m_iUnpacked, kiZlibLevel) != Z_OK) {
            std::free(pPacked);
            return false;
        }
        std::free(p_rxBlock.m_pBytes);
        p_rxBlock.m_pBytes = pPacked;
        p_rxBlock.m_iPacked = static_cast<uint32_t>(iPackedLen);
    }
    // Taken over the packed bytes, so that ReadStored can check them before they are inflated.
    p_rxBlock.m_iCrc = YCrc32(p_rxBlock.m_pBytes, static_cast<int32_t>(p_rxBlock.m_iPacked));
    return true;
}

// Writes five header words (version, total, count and two CRCs), 16 bytes per block, then the
// data. With three blocks the first data byte is at 20 + 3 * 16 = 68.
bool CPackedBlockChannel::WritePacked()
{
    const uint32_t iCount = static_cast<uint32_t>(m_xBlocks.NumEntries());
    CWordCrc xTableCrc;
    xTableCrc.Add(iCount);
    std::vector<uint8_t> vHead;
    for (const CBlock& rkBlock : m_xBlocks) {
        for (uint32_t iWord : {rkBlock.m_iUnpacked, rkBlock.m_iPacked, rkBlock.m_iMethod, rkBlock.m_iCrc}) {
            xTableCrc.Add(iWord);
            AddWord(vHead, iWord);
        }
    }
    CWordCrc xHeaderCrc;
    const uint32_t aiHeader[] = {kiVersionWritten, m_iTotal, iCount};
    std::vector<uint8_t> vHeader;
    for (uint32_t iWord : aiHeader) {
        xHeaderCrc.Add(iWord);
        AddWord(vHeader, iWord);
    }
    AddWord(vHeader, xHeaderCrc.Get());
    AddWord(vHeader, xTableCrc.Get());
    vHead.insert(vHead.begin(), vHeader.begin(), vHeader.end());
    if (vHead.size() > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    const int32_t iHeadBytes = static_cast<int32_t>(vHead.size());
    if (m_pxFile->Write(vHead.data(), iHeadBytes) != iHeadBytes) {
        return false;
    }
    for (const CBlock& rkBlock : m_xBlocks) {
        const int32_t iPacked = static_cast<int32_t>(rkBlock.m_iPacked);
        if (iPacked > 0 && m_pxFile->Write(rkBlock.m_pBytes, iPacked) != iPacked) {
            return false;
        }
    }
    return true;
}
