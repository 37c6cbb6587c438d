/*
 * Builds a tree of chunks in memory and writes it as one block of headers followed by the data.
 * CUOFFileWriter::Write makes four passes over the tree: Layout sets the end offsets, PlaceData
 * the data offsets, AppendHeaders collects the header bytes and WriteData sends the data. The
 * passes visit a chunk before its sub-chunks and those in list order, and this shared order is
 * what makes the stated offsets true. Since offsets are known before the first byte goes out, the
 * stream is only written forwards.
 */
#include "qor/qorUOFWriter.h"

#include "yem/qorStream.h"
#include "yem/yFileOpen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// With its terminator a name then takes at most 65535 bytes, the most its 16-bit length field can
// state.
const uint32_t kiLongestName = 65534;
// The header holds the count in 16 bits.
const int32_t kiMostSubChunks = 65535;
// Data files are copied through a buffer of this size.
const uint32_t kiCopyPiece = 1 << 16;
// 2^30 fits an int32_t; WriteAll sends 2.5 GiB as pieces of 1, 1 and 0.5 GiB.
const uint32_t kiLargestWrite = 1u << 30;

void AddBytes(std::vector<uint8_t>& p_rvBytes, uint32_t p_iValue, int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        p_rvBytes.push_back(static_cast<uint8_t>(p_iValue >> (8 * i)));
    }
}

// Streams take 32-bit signed counts: larger data goes in pieces.
bool WriteAll(CQorStream& p_rxStream, const void* p_pkBytes, uint32_t p_iCount)
{
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
    for (uint32_t iDone = 0; iDone < p_iCount;) {
        const int32_t iPiece = static_cast<int32_t>(std::min(p_iCount - iDone, kiLargestWrite));
        if (p_rxStream.Write(pkBytes + iDone, iPiece) != iPiece) {
            return false;
        }
        iDone += static_cast<uint32_t>(iPiece);
    }
    return true;
}

}  // namespace

CUOFWriteChunk::CUOFWriteChunk() : m_xTag(CFourCC("NONE")) {}

// A chunk owns its sub-chunks, so pointers from AddSubChunk end with the parent.
CUOFWriteChunk::~CUOFWriteChunk()
{
    ReleaseData();
    for (CUOFWriteChunk* pxChild : m_xSubChunks) {
        delete pxChild;
    }
}

void CUOFWriteChunk::SetVersion(int32_t p_iMajor, int32_t p_iMinor)
{
    m_iVersion = static_cast<uint32_t>(p_iMajor) * 65536u + static_cast<uint32_t>(p_iMinor);
    m_iFlags = m_iVersion != 0 ? (m_iFlags | kiUOFVersion) : (m_iFlags & ~kiUOFVersion);
}

// A name that is too long leaves the old one in place; an empty name removes the field.
bool CUOFWriteChunk::SetName(const YStr& p_krName)
{
    if (static_cast<uint32_t>(p_krName.GetLength()) > kiLongestName) {
        return false;
    }
    m_sName = p_krName;
    m_iFlags = !m_sName.IsEmpty() ? (m_iFlags | kiUOFName) : (m_iFlags & ~kiUOFName);
    return true;
}

CUOFWriteChunk* CUOFWriteChunk::AddSubChunk()
{
    if (m_xSubChunks.NumEntries() >= kiMostSubChunks) {
        return nullptr;
    }
    CUOFWriteChunk* pxChild = new CUOFWriteChunk;
    pxChild->m_pxParent = this;
    m_xSubChunks.AddEntry(pxChild);
    return pxChild;
}

// Keeps a copy, so the source may go afterwards. The old data is released first: the source must
// not lie in it, and if memory runs out the chunk is left without data. An empty source just
// removes the data.
bool CUOFWriteChunk::SetData(const void* p_pkSource, uint32_t p_iLength)
{
    ReleaseData();
    if (p_pkSource == nullptr || p_iLength == 0) {
        return true;
    }
    m_pOwnedData = static_cast<uint8_t*>(std::malloc(p_iLength));
    if (m_pOwnedData == nullptr) {
        return false;
    }
    std::memcpy(m_pOwnedData, p_pkSource, p_iLength);
    m_pkData = m_pOwnedData;
    SetDataFields(kiDataOwned, p_iLength);
    return true;
}

// Keeps only the pointer, so the bytes must stay valid and unchanged until the file is written or
// the data is replaced.
void CUOFWriteChunk::SetDataBorrowed(const void* p_pkSource, uint32_t p_iLength)
{
    ReleaseData();
    if (p_pkSource != nullptr && p_iLength != 0) {
        m_pkData = static_cast<const uint8_t*>(p_pkSource);
        SetDataFields(kiDataBorrowed, p_iLength);
    }
}

// Only path and length are noted; the file is opened during Write. p_iLength fixes the space it
// gets, so a longer file is cut there.
void CUOFWriteChunk::SetDataFile(const YStr& p_krPath, uint32_t p_iLength)
{
    ReleaseData();
    if (!p_krPath.IsEmpty() && p_iLength != 0) {
        m_sDataFile = p_krPath;
        SetDataFields(kiDataFile, p_iLength);
    }
}

// Both flags are set together, and ReleaseData clears both, so a chunk with data has both header
// fields and one without has neither.
void CUOFWriteChunk::SetDataFields(int32_t p_iKind, uint32_t p_iLength)
{
    m_iDataKind = p_iKind;
    m_iDataSize = p_iLength;
    m_iFlags |= kiUOFDataSize | kiUOFDataOffset;
}

void CUOFWriteChunk::ReleaseData()
{
    m_sDataFile.Empty();
    // Frees only the chunk's own copy; m_pkData may point to borrowed bytes and is merely reset.
    std::free(m_pOwnedData);
    m_pOwnedData = nullptr;
    m_pkData = nullptr;
    m_iFlags &= ~(kiUOFDataSize | kiUOFDataOffset);
    m_iDataKind = kiNoData;
    m_iDataSize = 0;
    m_iDataOffset = 0;
}

// Must count exactly what AppendHeaders emits, or the end offsets are wrong. With the name "abc",
// a version and data, that is 12 fixed bytes + (2 + 3 + 1) + 4 + 4 + 4 = 30.
uint32_t CUOFWriteChunk::HeaderBytes() const
{
    uint32_t iBytes = kiUOFFixedHeaderBytes;
    if ((m_iFlags & kiUOFName) != 0) {
        iBytes += 2 + static_cast<uint32_t>(m_sName.GetLength()) + 1;
    }
    iBytes += (m_iFlags & kiUOFVersion) != 0 ? 4 : 0;
    iBytes += (m_iFlags & kiUOFDataSize) != 0 ? 4 : 0;
    iBytes += (m_iFlags & kiUOFDataOffset) != 0 ? 4 : 0;
    return iBytes;
}

// End offsets: each chunk's header, then the header subtrees of its
// sub-chunks one after another. False when they pass 32 bits.
bool CUOFWriteChunk::Layout(uint64_t p_iStart)
{
    // A root of 16 bytes with two sub-chunks of 12 gives the ends 28 and 40 for those, and 40 for
    // the root as well.
    uint64_t iNext = p_iStart + HeaderBytes();
    for (CUOFWriteChunk* pxChild : m_xSubChunks) {
        if (!pxChild->Layout(iNext)) {
            return false;
        }
        iNext = pxChild->m_iEndOffset;
    }
    if (iNext > UINT32_MAX) {
        return false;
    }
    m_iEndOffset = static_cast<uint32_t>(iNext);
    return true;
}

// p_riOffset runs through the whole tree: starting at 40, data of 10 and 5 bytes land at 40 and
// 50, and 55 is passed on. The end of the data must fit 32 bits too, not just its start.
bool CUOFWriteChunk::PlaceData(uint64_t& p_riOffset)
{
    if (m_iDataKind != kiNoData) {
        if (p_riOffset + m_iDataSize > UINT32_MAX) {
            return false;
        }
        m_iDataOffset = static_cast<uint32_t>(p_riOffset);
        p_riOffset += m_iDataSize;
    }
    return std::all_of(m_xSubChunks.begin(), m_xSubChunks.end(),
                       [&](CUOFWriteChunk* p_pxChild) { return p_pxChild->PlaceData(p_riOffset); });
}

// Field order and widths follow what CUOFReadChunk reads, lowest byte first.
void CUOFWriteChunk::AppendHeaders(std::vector<uint8_t>& p_rvBytes) const
{
    AddBytes(p_rvBytes, m_xTag.GetValue(), 4);
    AddBytes(p_rvBytes, m_iEndOffset, 4);
    AddBytes(p_rvBytes, m_iFlags, 2);
    AddBytes(p_rvBytes, static_cast<uint32_t>(m_xSubChunks.NumEntries()), 2);
    if ((m_iFlags & kiUOFName) != 0) {
        const uint32_t iLength = static_cast<uint32_t>(m_sName.GetLength());
        // The stated length includes the terminator, which is copied along with the name.
        AddBytes(p_rvBytes, iLength + 1, 2);
        p_rvBytes.insert(p_rvBytes.end(), m_sName.c_str(), m_sName.c_str() + iLength + 1);
    }
    if ((m_iFlags & kiUOFVersion) != 0) {
        AddBytes(p_rvBytes, m_iVersion, 4);
    }
    if ((m_iFlags & kiUOFDataSize) != 0) {
        AddBytes(p_rvBytes, m_iDataSize, 4);
    }
    if ((m_iFlags & kiUOFDataOffset) != 0) {
        AddBytes(p_rvBytes, m_iDataOffset, 4);
    }
    for (const CUOFWriteChunk* pkChild : m_xSubChunks) {
        pkChild->AppendHeaders(p_rvBytes);
    }
}

// Own data first, then the sub-chunks, as PlaceData assigned the offsets. A stream error stops all
// further writing, while a data file that falls short only clears p_rbWhole.
bool CUOFWriteChunk::WriteData(CQorStream& p_rxStream, bool& p_rbWhole) const
{
    bool bWritten = true;
    if (m_iDataKind == kiDataFile) {
        bWritten = WriteFileData(p_rxStream, p_rbWhole);
    } else if (m_iDataKind != kiNoData) {
        bWritten = WriteAll(p_rxStream, m_pkData, m_iDataSize);
    }
    for (const CUOFWriteChunk* pkChild : m_xSubChunks) {
        bWritten = bWritten && pkChild->WriteData(p_rxStream, p_rbWhole);
    }
    return bWritten;
}

// A file that is missing or too short still fills its place, with zeros,
// so that the data of later chunks stays where the headers say.
bool CUOFWriteChunk::WriteFileData(CQorStream& p_rxStream, bool& p_rbWhole) const
{
    FILE* pxFile = yfopen(m_sDataFile.c_str(), "rb");
    bool bComplete = pxFile != nullptr;
    std::vector<uint8_t> vPiece(std::min(m_iDataSize, kiCopyPiece));
    bool bWritten = true;
    for (uint32_t iDone = 0; bWritten && iDone < m_iDataSize;) {
        const uint32_t iCount = std::min(m_iDataSize - iDone, kiCopyPiece);
        // With m_iDataSize 100000 and a file of 70000 bytes, the first piece reads 65536 and the
        // second 4464 of its 34464, so 30000 zeros follow. After a short read the file is not read
        // again.
        size_t iRead = bComplete ? std::fread(vPiece.data(), 1, iCount, pxFile) : 0;
        if (iRead < iCount) {
            bComplete = false;
            std::fill(vPiece.begin() + static_cast<ptrdiff_t>(iRead), vPiece.end(), 0);
        }
        bWritten = WriteAll(p_rxStream, vPiece.data(), iCount);
        iDone += iCount;
    }
    if (pxFile != nullptr) {
        yfclose(pxFile);
    }
    p_rbWhole = p_rbWhole && bComplete;
    return bWritten;
}

CUOFFileWriter::CUOFFileWriter()
{
    m_xRoot.SetTag(CFourCC("SURF"));
    m_xRoot.SetVersion(1, 0);
}

// Nothing is written unless the layout fits 32 bits. Offsets count from the first byte written
// here. A data file that was missing or short makes the result false even though the output has
// its full length. Offsets are computed afresh on each call, so the tree may be changed and
// written again.
bool CUOFFileWriter::Write(CQorStream& p_rxStream)
{
    if (!m_xRoot.Layout(0)) {
        return false;
    }
    // Data blocks follow the last header.
    uint64_t iDataOffset = m_xRoot.m_iEndOffset;
    if (!m_xRoot.PlaceData(iDataOffset)) {
        return false;
    }
    std::vector<uint8_t> vHeaders;
    vHeaders.reserve(m_xRoot.m_iEndOffset);
    m_xRoot.AppendHeaders(vHeaders);
    bool bWhole = true;
    return WriteAll(p_rxStream, vHeaders.data(), static_cast<uint32_t>(vHeaders.size())) &&
           m_xRoot.WriteData(p_rxStream, bWhole) && bWhole;
}
