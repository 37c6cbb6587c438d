#pragma once
#include "qor/qorUOF.h"
#include "yem/DynArray.h"
#include "yem/yFourCC.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CQorStream;

// One chunk of a container being written: built in memory, written whole by
// CUOFFileWriter. Sub-chunks belong to their parent.
class CUOFWriteChunk
{
public:
    // Where a chunk's data comes from.
    static constexpr int32_t kiNoData = 0;
    static constexpr int32_t kiDataFile = 1;      // the first data-size bytes of a file
    static constexpr int32_t kiDataOwned = 2;     // a copy taken by SetData
    static constexpr int32_t kiDataBorrowed = 3;  // the caller's buffer

    CUOFWriteChunk();
    ~CUOFWriteChunk();
    CUOFWriteChunk(const CUOFWriteChunk&) = delete;
    CUOFWriteChunk& operator=(const CUOFWriteChunk&) = delete;

    void SetTag(CFourCC p_xTag) { m_xTag = p_xTag; }
    // major * 65536 + minor; a version of 0 is not written.
    void SetVersion(int32_t p_iMajor, int32_t p_iMinor);
    // A name is written when not empty. False for names beyond 65534
    // characters, which the 16-bit length cannot carry.
    bool SetName(const YStr& p_krName);
    // Appends an empty chunk (tag "NONE") owned by this one; null once the
    // 16-bit count is full.
    CUOFWriteChunk* AddSubChunk();

    // Takes a copy, so the caller may reuse its buffer. No source or no
    // bytes: no data. False, without data, when no memory is left.
    bool SetData(const void* p_pkSource, uint32_t p_iLength);
    // The caller's buffer, which must stay unchanged until the container is
    // written.
    void SetDataBorrowed(const void* p_pkSource, uint32_t p_iLength);
    // The first p_iLength bytes of a file, read when the container is
    // written; the path goes through the add-on file mapping.
    void SetDataFile(const YStr& p_krPath, uint32_t p_iLength);
    void ReleaseData();

    CFourCC GetTag() const { return m_xTag; }
    uint16_t GetFlags() const { return m_iFlags; }
    uint32_t GetVersion() const { return m_iVersion; }
    uint32_t GetDataSize() const { return m_iDataSize; }
    int32_t GetDataKind() const { return m_iDataKind; }
    int32_t GetSubChunkCount() const { return m_xSubChunks.NumEntries(); }
    CUOFWriteChunk* GetSubChunk(int32_t p_iIndex) const { return m_xSubChunks[p_iIndex]; }
    CUOFWriteChunk* GetParent() const { return m_pxParent; }

private:
    friend class CUOFFileWriter;

    void SetDataFields(int32_t p_iKind, uint32_t p_iLength);
    uint32_t HeaderBytes() const;
    bool Layout(uint64_t p_iStart);
    bool PlaceData(uint64_t& p_riOffset);
    void AppendHeaders(std::vector<uint8_t>& p_rvBytes) const;
    // False once the stream refuses bytes; a data file that falls short
    // only clears p_rbWhole, and writing goes on.
    bool WriteData(CQorStream& p_rxStream, bool& p_rbWhole) const;
    bool WriteFileData(CQorStream& p_rxStream, bool& p_rbWhole) const;

    CFourCC m_xTag;
    uint32_t m_iEndOffset = 0;
    uint16_t m_iFlags = 0;
    YStr m_sName;
    uint32_t m_iVersion = 0;
    uint32_t m_iDataSize = 0;
    uint32_t m_iDataOffset = 0;
    YStr m_sDataFile;
    uint8_t* m_pOwnedData = nullptr;
    const uint8_t* m_pkData = nullptr;
    int32_t m_iDataKind = kiNoData;
    CUOFWriteChunk* m_pxParent = nullptr;
    DynArray<CUOFWriteChunk*> m_xSubChunks;
};

// Writes a chunk tree in one pass. The root has tag "SURF" and version 1.0.
class CUOFFileWriter
{
public:
    CUOFFileWriter();

    CUOFWriteChunk& GetRoot() { return m_xRoot; }

    // Writes the container at the stream's position. False when the tree
    // does not fit 32-bit offsets, when the stream takes less than it is
    // given or when a data file falls short (its missing bytes are written
    // as zeros, so the layout holds).
    bool Write(CQorStream& p_rxStream);
    // Writes the container to a file, created anew (truncated) with
    // p_bCreateNew, else opened or created, from its start. False when the
    // file cannot be opened or written. (Windows)
    bool WriteFile(const YStr& p_krPath, bool p_bCreateNew);

private:
    CUOFWriteChunk m_xRoot;
};
