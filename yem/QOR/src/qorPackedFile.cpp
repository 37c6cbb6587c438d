/*
 * Presents a packed file as a plain byte stream with a position, on top of a channel the caller
 * supplies. OpenRead checks header, table and layout before a block is loaded, and later code
 * relies on those sizes and offsets. Seek walks from block to block and keeps m_iCurrent,
 * m_iBlockStart and m_iBlockFileOffset in step with m_iPos; Read and Write copy the part of the
 * current block they need and let Seek move on. Written blocks stay in memory until Flush or
 * Close, and a block that fails to load closes the channel.
 */
#include "qor/qorPackedFile.h"

#include "yem/yByteOrder.h"
#include "yem/yCrc32.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const char* const kpkCorrupted = "Corrupted file";
// Bits of GetFlags that nothing interprets; file channels report them too.
const uint32_t kiFlagBase = 0x7F8;
// Shorter files cannot hold a version 2 header; version 1 files are held
// to the same limit.
const int32_t kiShortestFile = 20;

// Version 1 has four words, of which ReadHeader uses the first three; version 2 has five, the last
// two being the CRCs of header and table.
uint32_t HeaderBytes(uint32_t p_iVersion)
{
    return p_iVersion > 1 ? 20 : 16;
}

// Unpacked size, packed size and method at 4 bytes each; version 2 adds the CRC of the stored
// bytes.
uint32_t EntryBytes(uint32_t p_iVersion)
{
    return p_iVersion > 1 ? 16 : 12;
}

}  // namespace

CPackedBlockChannel::CPackedBlockChannel(uint32_t p_iBlockSize, uint32_t p_iMethod)
    : m_iBlockSize(p_iBlockSize == 0 ? kiDefaultBlockSize : std::min(p_iBlockSize, kiLargestBlockSize)),
      m_iMethod(p_iMethod)
{
}

// Closing writes out what is still pending, so the channel given to OpenWrite must outlive this
// object unless Close ran before.
CPackedBlockChannel::~CPackedBlockChannel()
{
    Close();
}

bool CPackedBlockChannel::OpenRead(CQorChannel* p_pxFile, const char* p_pkName)
{
    if (IsOpen() || p_pxFile == nullptr) {
        return false;
    }
    m_pxFile = p_pxFile;
    m_sName = p_pkName;
    m_sError.Empty();
    m_bCanRead = true;
    m_bWriteFailed = false;
    uint32_t iCount = 0;
    uint32_t iTableCrc = 0;
    // The order matters: ReadTable reads on from where ReadHeader left the file, and CheckLayout
    // adds up the entries ReadTable filled in.
    if (!ReadHeader(iCount, iTableCrc) || !ReadTable(iCount, iTableCrc) || !CheckLayout()) {
        return Fail();
    }
    m_iPos = 0;
    m_iBlockStart = 0;
    m_iCurrent = 0;
    // The first data byte: three blocks give 20 + 3 * 16 = 68 in version 2 and 16 + 3 * 12 = 52 in
    // version 1.
    m_iBlockFileOffset = HeaderBytes(m_iVersion) + iCount * EntryBytes(m_iVersion);
    // Steps over empty blocks at the front; Read would stop at once on a block with nothing
    // available.
    Seek(0);
    return true;
}

bool CPackedBlockChannel::OpenWrite(CQorChannel* p_pxFile)
{
    if (IsOpen() || p_pxFile == nullptr) {
        return false;
    }
    m_pxFile = p_pxFile;
    m_sError.Empty();
    m_iVersion = kiVersionWritten;
    m_iTotal = 0;
    m_iPos = 0;
    m_iBlockStart = 0;
    m_iBlockFileOffset = 0;
    m_iCurrent = 0;
    m_iEnd = 0;
    m_bCanWrite = true;
    m_bWriteFailed = false;
    // Appends the first block, so that Write and Flush find one.
    Seek(0);
    return true;
}

bool CPackedBlockChannel::ReadHeader(uint32_t& po_iCount, uint32_t& po_iTableCrc)
{
    const int32_t iFileSize = m_pxFile->GetSize();
    if (iFileSize < kiShortestFile) {
        ReportLine(YStr::Create("ERROR: Invalid file %s, %d bytes", m_sName.c_str(), iFileSize).c_str());
        return false;
    }
    uint8_t acHeader[20];
    // The version is read alone first, because it decides how long the header is.
    if (m_pxFile->Seek(0) != 0 || m_pxFile->Read(acHeader, 4) != 4) {
        return false;
    }
    m_iVersion = YReadLE32(acHeader);
    if (m_iVersion != 1 && m_iVersion != 2) {
        return false;
    }
    const int32_t iHeaderBytes = static_cast<int32_t>(HeaderBytes(m_iVersion));
    if (m_pxFile->Seek(0) != 0 || m_pxFile->Read(acHeader, iHeaderBytes) != iHeaderBytes) {
        return false;
    }
    // Covers version, total and count, the 12 bytes before the CRC itself.
    if (m_iVersion == 2 && YCrc32(acHeader, 12) != YReadLE32(acHeader + 12)) {
        return false;
    }
    m_iTotal = YReadLE32(acHeader + 4);
    po_iCount = YReadLE32(acHeader + 8);
    po_iTableCrc = m_iVersion == 2 ? YReadLE32(acHeader + 16) : 0;
    return true;
}

bool CPackedBlockChannel::ReadTable(uint32_t p_iCount, uint32_t p_iTableCrc)
{
    const uint32_t iEntryBytes = EntryBytes(m_iVersion);
    // In 64 bits, since 0x10000000 entries of 16 bytes make 2^32, which would wrap to 0 in 32
    // bits. The subtraction below stays at 0 or above because ReadHeader refuses files shorter
    // than the longest header.
    const uint64_t iTableBytes = static_cast<uint64_t>(p_iCount) * iEntryBytes;
    // The count decides an allocation: it must fit the bytes really there.
    if (iTableBytes > static_cast<uint64_t>(m_pxFile->GetSize()) - HeaderBytes(m_iVersion)) {
        return false;
    }
    std::vector<uint8_t> vTable(static_cast<size_t>(iTableBytes));
    const int32_t iBytes = static_cast<int32_t>(iTableBytes);
    if (m_pxFile->Read(vTable.data(), iBytes) != iBytes) {
        return false;
    }
    if (m_iVersion == 2) {
        // The CRC starts with the count in stored byte order and carries on over the table, just
        // as WritePacked builds it.
        const uint8_t acCount[4] = {static_cast<uint8_t>(p_iCount), static_cast<uint8_t>(p_iCount >> 8),
                                    static_cast<uint8_t>(p_iCount >> 16), static_cast<uint8_t>(p_iCount >> 24)};
        if (YCrc32(vTable.data(), iBytes, YCrc32(acCount, 4)) != p_iTableCrc) {
            return false;
        }
    }
    m_xBlocks.NewEntries(static_cast<int32_t>(p_iCount));
    for (uint32_t i = 0; i < p_iCount; ++i) {
        const uint8_t* pkEntry = vTable.data() + static_cast<size_t>(i) * iEntryBytes;
        CBlock& rxBlock = m_xBlocks[static_cast<int32_t>(i)];
        rxBlock.m_iUnpacked = YReadLE32(pkEntry);
        rxBlock.m_iPacked = YReadLE32(pkEntry + 4);
        rxBlock.m_iMethod = YReadLE32(pkEntry + 8);
        rxBlock.m_iCrc = m_iVersion == 2 ? YReadLE32(pkEntry + 12) : 0;
    }
    return true;
}

// The blocks must add up to the stated total and their stored bytes must
// lie inside the file: every later offset and size is derived from these.
bool CPackedBlockChannel::CheckLayout() const
{
    // Summed in 64 bits, so that large entries cannot wrap round to a matching total. The
    // INT32_MAX limit below keeps each stream position within int32_t.
    uint64_t iUnpacked = 0;
    uint64_t iPacked = 0;
    for (const CBlock& rkBlock : m_xBlocks) {
        iUnpacked += rkBlock.m_iUnpacked;
        iPacked += rkBlock.m_iPacked;
    }
    const uint64_t iDataStart =
        HeaderBytes(m_iVersion) + static_cast<uint64_t>(m_xBlocks.NumEntries()) * EntryBytes(m_iVersion);
    return iUnpacked == m_iTotal && m_iTotal <= static_cast<uint32_t>(INT32_MAX) &&
           iDataStart + iPacked <= static_cast<uint64_t>(m_pxFile->GetSize());
}

// Returns the bytes delivered, fewer than asked at the end of the stream or when a block fails to
// load. With 100-byte blocks, reading 200 from position 50 loads and keeps block 0 for 50 bytes,
// sends block 1 straight to the target, and keeps block 2 for the last 50.
int32_t CPackedBlockChannel::Read(void* po_pTarget, int32_t p_iCount)
{
    if (!m_bCanRead || p_iCount <= 0) {
        return 0;
    }
    uint8_t* pTarget = static_cast<uint8_t*>(po_pTarget);
    const uint32_t iCount = static_cast<uint32_t>(p_iCount);
    uint32_t iDone = 0;
    while (iDone < iCount && m_xBlocks.NumEntries() > 0 && CurrentAvail() > 0) {
        const CBlock& rkBlock = m_xBlocks[m_iCurrent];
        const uint32_t iCopy = std::min(iCount - iDone, CurrentAvail());
        if (rkBlock.m_pBytes == nullptr && iCopy == rkBlock.m_iUnpacked) {
            // A whole block not kept yet goes straight to the caller: no
            // copy, and no second home for every byte of a large file.
            if (!LoadBlock(pTarget + iDone)) {
                // LoadBlock has already closed the channel and cleared the blocks, so rkBlock is
                // gone; bytes delivered earlier still count.
                break;
            }
        } else {
            if (rkBlock.m_pBytes == nullptr && !LoadBlock(nullptr)) {
                break;
            }
            std::memcpy(pTarget + iDone, rkBlock.m_pBytes + (m_iPos - m_iBlockStart), iCopy);
        }
        iDone += iCopy;
        // Seek picks the next block that has bytes. At the end it stays on the last one, where
        // CurrentAvail is 0 and the loop ends.
        const int32_t iTarget = static_cast<int32_t>(m_iPos + iCopy);
        if (Seek(iTarget) != iTarget) {
            break;
        }
    }
    return static_cast<int32_t>(iDone);
}

int32_t CPackedBlockChannel::Write(const void* p_pkSource, int32_t p_iCount)
{
    if (!m_bCanWrite || p_iCount <= 0) {
        return 0;
    }
    const uint8_t* pkSource = static_cast<const uint8_t*>(p_pkSource);
    // Positions stay below 2 GB.
    const uint32_t iCount = std::min(static_cast<uint32_t>(p_iCount), static_cast<uint32_t>(INT32_MAX) - m_iPos);
    uint32_t iDone = 0;
    while (iDone < iCount) {
        CBlock& rxBlock = m_xBlocks[m_iCurrent];
        if (rxBlock.m_pBytes == nullptr) {
            // Zeroed: parts never written must not carry stale heap bytes
            // into the file.
            rxBlock.m_pBytes = static_cast<uint8_t*>(std::calloc(rxBlock.m_iUnpacked, 1));
            if (rxBlock.m_pBytes == nullptr) {
                break;
            }
        }
        // More than 0 here, because Seek while writing does not stop at the end of a block but
        // opens another, so each round makes progress.
        const uint32_t iCopy = std::min(iCount - iDone, CurrentAvail());
        std::memcpy(rxBlock.m_pBytes + (m_iPos - m_iBlockStart), pkSource + iDone, iCopy);
        iDone += iCopy;
        const int32_t iTarget = static_cast<int32_t>(m_iPos + iCopy);
        if (Seek(iTarget) != iTarget) {
            break;
        }
    }
    return static_cast<int32_t>(iDone);
}

uint32_t CPackedBlockChannel::GetFlags() const
{
    return kiFlagBase | (IsOpen() ? kiFlagOpen : 0) | (m_bCanRead ? kiFlagRead : 0) | (m_bCanWrite ? kiFlagWrite : 0);
}

int32_t CPackedBlockChannel::Seek(int32_t p_iPos)
{
    if (!IsOpen()) {
        return -1;
    }
    // As unsigned, a negative target is a huge one: while reading it lands at the end of the
    // stream, while writing the position stays as it was.
    uint32_t iPos = static_cast<uint32_t>(p_iPos);
    if (!m_bCanWrite) {
        // The end of the stream is a valid place: reads there deliver 0.
        iPos = std::min(iPos, m_iTotal);
    } else if (p_iPos < 0) {
        return Tell();
    }
    if (m_xBlocks.NumEntries() == 0) {
        if (!m_bCanWrite) {
            return Tell();
        }
        AppendBlock();
    }
    // Ends at block 0 at the latest, whose start is 0.
    while (iPos < m_iBlockStart) {
        StepBack();
    }
    // Seeking a new stream with 100-byte blocks to 250 appends up to the third block, which starts
    // at 200. Blocks passed over get no memory here; PackBlock fills them with zeros. While
    // reading, the last block is kept for the position just behind it.
    while (iPos - m_iBlockStart >= m_xBlocks[m_iCurrent].m_iUnpacked) {
        if (m_iCurrent + 1 == m_xBlocks.NumEntries()) {
            if (!m_bCanWrite) {
                break;
            }
            AppendBlock();
        }
        StepForward();
    }
    m_iPos = iPos;
    m_iEnd = std::max(m_iEnd, iPos);
    return static_cast<int32_t>(iPos);
}

// Works by seeking there and back. While writing this raises m_iEnd and adds blocks; as m_iEnd
// only rises, a smaller size leaves the length as it is.
int32_t CPackedBlockChannel::SetSize(int32_t p_iSize)
{
    const int32_t iOldPos = Tell();
    const int32_t iReached = Seek(p_iSize);
    Seek(iOldPos);
    return iReached;
}

void CPackedBlockChannel::AppendBlock()
{
    CBlock& rxBlock = m_xBlocks[m_xBlocks.NewEntry()];
    rxBlock.m_iUnpacked = m_iBlockSize;
    rxBlock.m_iMethod = m_iMethod;
}

// The index moves first, because the sizes to take off are those of the block being entered;
// StepForward adds the sizes of the block being left and so moves its index last.
void CPackedBlockChannel::StepBack()
{
    --m_iCurrent;
    m_iBlockStart -= m_xBlocks[m_iCurrent].m_iUnpacked;
    m_iBlockFileOffset -= m_xBlocks[m_iCurrent].m_iPacked;
}

void CPackedBlockChannel::StepForward()
{
    m_iBlockStart += m_xBlocks[m_iCurrent].m_iUnpacked;
    m_iBlockFileOffset += m_xBlocks[m_iCurrent].m_iPacked;
    ++m_iCurrent;
}

// Needs m_iPos inside the current block or right at its end, or the unsigned subtraction wraps.
uint32_t CPackedBlockChannel::CurrentAvail() const
{
    return m_xBlocks[m_iCurrent].m_iUnpacked - (m_iPos - m_iBlockStart);
}

// Returns false in every case, so that callers can hand its result straight on.
bool CPackedBlockChannel::Fail()
{
    m_sError = kpkCorrupted;
    Close();
    return false;
}
// Flush has to come before m_pxFile is dropped, since it writes there. Its result is the answer,
// so a failed write shows here, and again on a repeated Close.
bool CPackedBlockChannel::Close()
{
    const bool bFlushed = Flush();
    m_pxFile = nullptr;
    m_bCanRead = false;
    m_bCanWrite = false;
    m_xBlocks.Clear();
    CloseFile();
    return bFlushed;
}

void CPackedBlockChannel::ReportLine(const char*) {}

void CPackedBlockChannel::ReportFatal(const char*, const char*, int32_t) {}
