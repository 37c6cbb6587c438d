/*
 * Reads a tree of chunk headers from a channel; each header states where the headers of its
 * subtree end and may point to data by offset and size. CUOFFileReader::Open reads the root, and
 * ReadSubChunks adds the levels below, all at once or one level on request. The chunks reach the
 * channel through the reader and share its one position, so the walk over sub-chunks seeks before
 * it reads. ReadFields checks sizes and offsets before others build on them, with the parent's end
 * as the limit for a child.
 */
#include "qor/qorUOFReader.h"

#include "qor/qorChannel.h"

namespace {

// Moves the channel on by p_iCount bytes, which must lie inside it.
bool SkipInside(CQorChannel& p_rxChannel, uint32_t p_iCount)
{
    // In 64 bits, so the sum cannot overflow before it is compared with the size.
    const int64_t iTarget = static_cast<int64_t>(p_rxChannel.Tell()) + p_iCount;
    return iTarget <= p_rxChannel.GetSize() &&
           p_rxChannel.Seek(static_cast<int32_t>(iTarget)) == static_cast<int32_t>(iTarget);
}

// Checks the same fields as the full kind, but drops the version and the data offset once they are
// read.
class CUOFHeaderChunk final : public CUOFReadChunk
{
public:
    explicit CUOFHeaderChunk(CUOFFileReader* p_pxReader) : CUOFReadChunk(p_pxReader) {}

protected:
    CUOFReadChunk* NewChunk() const override;
    bool ReadHeader(uint32_t p_iLimit) override;
};

class CUOFFullChunk final : public CUOFReadChunk
{
public:
    explicit CUOFFullChunk(CUOFFileReader* p_pxReader) : CUOFReadChunk(p_pxReader) {}

    bool SeekToData() override;
    int32_t GetVersion() const override { return m_iVersion; }
    void SetVersion(int32_t p_iVersion) override { m_iVersion = p_iVersion; }

protected:
    CUOFReadChunk* NewChunk() const override;
    bool ReadHeader(uint32_t p_iLimit) override;

private:
    // Stays -1 when the header names no data offset, and SeekToData then fails.
    int32_t m_iDataOffset = -1;
    int32_t m_iVersion = 0;
};

// ReadEachSubChunk creates children through this call, so the mode chosen in Open holds for the
// whole tree.
CUOFReadChunk* CUOFHeaderChunk::NewChunk() const
{
    return new CUOFHeaderChunk(GetReader());
}

bool CUOFHeaderChunk::ReadHeader(uint32_t p_iLimit)
{
    uint32_t iVersion = 0;
    int32_t iDataOffset = -1;
    return ReadFields(p_iLimit, iVersion, iDataOffset);
}

CUOFReadChunk* CUOFFullChunk::NewChunk() const
{
    return new CUOFFullChunk(GetReader());
}

bool CUOFFullChunk::ReadHeader(uint32_t p_iLimit)
{
    uint32_t iVersion = 0;
    const bool bRead = ReadFields(p_iLimit, iVersion, m_iDataOffset);
    m_iVersion = static_cast<int32_t>(iVersion);
    return bRead;
}

bool CUOFFullChunk::SeekToData()
{
    return m_iDataOffset != -1 && GetChannel()->Seek(m_iDataOffset) == m_iDataOffset;
}

}  // namespace

CUOFReadChunk::~CUOFReadChunk()
{
    DeleteSubChunks();
}

CQorChannel* CUOFReadChunk::GetChannel() const
{
    return m_pxReader->GetChannel();
}

// Reads one header from the channel's current position and leaves the channel right behind it.
// p_iLimit is the parent's end offset, or the channel size for the root. po_iVersion is written
// only if the flags select it, so callers preset it to 0.
bool CUOFReadChunk::ReadFields(uint32_t p_iLimit, uint32_t& po_iVersion, int32_t& po_iDataOffset)
{
    CQorChannel& rxChannel = *GetChannel();
    m_iHeaderPos = rxChannel.Tell();
    const int32_t iChannelSize = rxChannel.GetSize();
    if (m_iHeaderPos < 0 || iChannelSize < 0) {
        return false;
    }
    YArc xArc;
    xArc.OpenRead(&rxChannel);
    uint32_t iTag = 0;
    DoYArc(xArc, iTag);
    m_xTag = iTag;
    DoYArc(xArc, m_iEndOffset);
    DoYArc(xArc, m_iFlags);
    DoYArc(xArc, m_iSubChunkCount);
    uint32_t iDataOffset = 0;
    // The DoYArc calls are not checked one by one; the archive still being open stands for all of
    // them.
    if (!ReadOptionalFields(xArc, po_iVersion, iDataOffset) || !xArc.IsOpen()) {
        return false;
    }
    m_iHeaderEnd = rxChannel.Tell();
    po_iDataOffset = (m_iFlags & kiUOFDataOffset) != 0 ? static_cast<int32_t>(iDataOffset) : -1;
    // In a channel of 1000 bytes, data at 900 with size 100 passes and at 901 fails. The sum is
    // taken in 64 bits, so that a huge offset cannot wrap.
    const uint32_t iSize = static_cast<uint32_t>(iChannelSize);
    // The header must lie inside its parent's range and the data inside the
    // channel; callers size buffers by the data size.
    return static_cast<uint32_t>(m_iHeaderEnd) <= m_iEndOffset && m_iEndOffset <= p_iLimit && m_iEndOffset <= iSize &&
           m_iDataSize <= iSize && static_cast<uint64_t>(iDataOffset) + m_iDataSize <= iSize;
}

// The fields the flags select, in header order; the name and the reserved
// fields are skipped.
bool CUOFReadChunk::ReadOptionalFields(YArc& p_rxArc, uint32_t& po_iVersion, uint32_t& po_iDataOffset)
{
    // SkipInside moves the channel while the archive reads from it, which works only as long as
    // the archive holds no bytes read ahead.
    CQorChannel& rxChannel = *GetChannel();
    if ((m_iFlags & kiUOFName) != 0) {
        uint16_t iNameBytes = 0;
        DoYArc(p_rxArc, iNameBytes);
        if (!SkipInside(rxChannel, iNameBytes)) {
            return false;
        }
    }
    if ((m_iFlags & kiUOFVersion) != 0) {
        DoYArc(p_rxArc, po_iVersion);
    }
    if ((m_iFlags & kiUOFReservedByte) != 0 && !SkipInside(rxChannel, 1)) {
        return false;
    }
    if ((m_iFlags & kiUOFDataSize) != 0) {
        DoYArc(p_rxArc, m_iDataSize);
    }
    if ((m_iFlags & kiUOFReservedWord) != 0 && !SkipInside(rxChannel, 4)) {
        return false;
    }
    if ((m_iFlags & kiUOFDataOffset) != 0) {
        DoYArc(p_rxArc, po_iDataOffset);
    }
    return true;
}

// Returns the count, 0 for none, or -1 with no sub-chunks kept. After a plain read a child can be
// expanded later by calling this on it, since the walk starts at its stored m_iHeaderEnd. Each
// call deletes the old sub-chunks, so pointers to them end here.
int32_t CUOFReadChunk::ReadSubChunks(bool p_bRecursive)
{
    DeleteSubChunks();
    if (m_iSubChunkCount == 0) {
        return 0;
    }
    // Each sub-chunk header takes at least the fixed bytes of the room its
    // parent's headers span.
    const uint64_t iLeast = static_cast<uint64_t>(m_iSubChunkCount) * kiUOFFixedHeaderBytes;
    // ReadFields made sure the header ends no later than m_iEndOffset, so the subtraction cannot
    // wrap. The depth limit bounds the recursion however deeply a file is nested.
    if (m_iDepth >= kiMaxDepth || iLeast > m_iEndOffset - static_cast<uint32_t>(m_iHeaderEnd) ||
        !ReadEachSubChunk(p_bRecursive)) {
        DeleteSubChunks();
        return -1;
    }
    return m_iSubChunkCount;
}

// Every sub-chunk starts where the one before ends, and ends after its own
// header, so the walk only moves forward and cannot loop.
bool CUOFReadChunk::ReadEachSubChunk(bool p_bRecursive)
{
    CQorChannel& rxChannel = *GetChannel();
    if (rxChannel.Seek(m_iHeaderEnd) != m_iHeaderEnd) {
        return false;
    }
    for (int32_t i = 0; i < m_iSubChunkCount; ++i) {
        CUOFReadChunk* pxChild = NewChunk();
        pxChild->m_iDepth = m_iDepth + 1;
        // Added before its header is read, so that after a failure DeleteSubChunks finds and frees
        // it.
        m_xSubChunks.AddEntry(pxChild);
        if (!pxChild->ReadHeader(m_iEndOffset) || (p_bRecursive && pxChild->ReadSubChunks(true) < 0)) {
            return false;
        }
        const int32_t iNext = static_cast<int32_t>(pxChild->m_iEndOffset);
        // The channel may still stand before the headers of the child's own sub-chunks; its end
        // offset leads past them without reading them.
        if (rxChannel.Seek(iNext) != iNext) {
            return false;
        }
    }
    return true;
}

void CUOFReadChunk::DeleteSubChunks()
{
    // Deleting a child runs its destructor, which does the same one level down, so the whole
    // subtree goes.
    for (CUOFReadChunk* pxChild : m_xSubChunks) {
        delete pxChild;
    }
    m_xSubChunks.Clear();
}

// Looks only at direct sub-chunks that ReadSubChunks has loaded, and answers the first of several
// with the same tag.
CUOFReadChunk* CUOFReadChunk::FindSubChunk(CFourCC p_xTag) const
{
    for (CUOFReadChunk* pxChild : m_xSubChunks) {
        if (pxChild->m_xTag == p_xTag) {
            return pxChild;
        }
    }
    return nullptr;
}

// The result of Open is dropped here; after a failure the reader has neither root nor channel.
CUOFFileReader::CUOFFileReader(CQorChannel* p_pxChannel, int32_t p_iMode, bool p_bReadAll)
{
    Open(p_pxChannel, p_iMode, p_bReadAll);
}

CUOFFileReader::~CUOFFileReader()
{
    Close();
}

// Reads the root from the channel's current position, while the offsets in the headers count from
// the channel's start. On failure everything is closed again.
bool CUOFFileReader::Open(CQorChannel* p_pxChannel, int32_t p_iMode, bool p_bReadAll)
{
    Close();
    if (p_pxChannel == nullptr || (p_iMode != kiHeaderOnly && p_iMode != kiFull)) {
        return false;
    }
    // Set before the root reads its header, because chunks get the channel from the reader.
    m_pxChannel = p_pxChannel;
    m_xArc.OpenRead(p_pxChannel);
    if (p_iMode == kiFull) {
        m_pxRoot = new CUOFFullChunk(this);
    } else {
        m_pxRoot = new CUOFHeaderChunk(this);
    }
    const int32_t iSize = p_pxChannel->GetSize();
    if (iSize < 0 || !m_pxRoot->ReadHeader(static_cast<uint32_t>(iSize)) ||
        (p_bReadAll && m_pxRoot->ReadSubChunks(true) < 0)) {
        Close();
        return false;
    }
    return true;
}

void CUOFFileReader::Close()
{
    // Chunks belong to the reader, so pointers to them end here. The channel is only forgotten,
    // not deleted.
    delete m_pxRoot;
    m_pxRoot = nullptr;
    m_xArc.Close();
    m_pxChannel = nullptr;
}
