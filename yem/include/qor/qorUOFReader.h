#pragma once
#include "qor/qorUOF.h"
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"

#include <cstdint>

class CQorChannel;
class CUOFFileReader;

// One chunk header of a container being read; the chunk's data stays in
// the channel until a caller seeks to it. Containers come from disk, from
// add-ons and from the server, so every field is checked against the room
// it claims before anything relies on it.
class CUOFReadChunk
{
public:
    // Nesting deeper than this is taken for damage, not for a real tree.
    static constexpr int32_t kiMaxDepth = 64;

    virtual ~CUOFReadChunk();
    CUOFReadChunk(const CUOFReadChunk&) = delete;
    CUOFReadChunk& operator=(const CUOFReadChunk&) = delete;

    // Moves the reader's channel to the chunk's data, to be read through
    // the reader's archive. False without a data offset and for chunks read
    // in header-only mode.
    virtual bool SeekToData() { return false; }
    // Header-only chunks answer 0 and keep nothing.
    virtual int32_t GetVersion() const { return 0; }
    virtual void SetVersion(int32_t) {}

    // Reads the headers of the direct sub-chunks, with p_bRecursive those of
    // all levels below too, in place of any read before. Returns their
    // count; -1, keeping none, for damaged headers: fields that leave the
    // chunk or the channel, offsets that do not move forward, nesting
    // beyond kiMaxDepth.
    int32_t ReadSubChunks(bool p_bRecursive);
    // The first direct sub-chunk read with that tag; null when none.
    CUOFReadChunk* FindSubChunk(CFourCC p_xTag) const;

    CFourCC GetTag() const { return m_xTag; }
    uint32_t GetEndOffset() const { return m_iEndOffset; }
    uint16_t GetFlags() const { return m_iFlags; }
    // The count the header states; NumSubChunks tells how many were read.
    uint16_t GetSubChunkCount() const { return m_iSubChunkCount; }
    int32_t NumSubChunks() const { return m_xSubChunks.NumEntries(); }
    CUOFReadChunk* GetSubChunk(int32_t p_iIndex) const { return m_xSubChunks[p_iIndex]; }
    int32_t GetHeaderPos() const { return m_iHeaderPos; }
    int32_t GetHeaderEnd() const { return m_iHeaderEnd; }
    uint32_t GetDataSize() const { return m_iDataSize; }

protected:
    explicit CUOFReadChunk(CUOFFileReader* p_pxReader) : m_pxReader(p_pxReader) {}

    // A new chunk of the same mode and reader.
    virtual CUOFReadChunk* NewChunk() const = 0;
    // Reads the header at the channel's position; it and the headers below
    // it must end by p_iLimit.
    virtual bool ReadHeader(uint32_t p_iLimit) = 0;
    // The steps both modes share. The data offset is -1 when absent.
    bool ReadFields(uint32_t p_iLimit, uint32_t& po_iVersion, int32_t& po_iDataOffset);
    CUOFFileReader* GetReader() const { return m_pxReader; }
    CQorChannel* GetChannel() const;

private:
    friend class CUOFFileReader;

    bool ReadOptionalFields(YArc& p_rxArc, uint32_t& po_iVersion, uint32_t& po_iDataOffset);
    bool ReadEachSubChunk(bool p_bRecursive);
    void DeleteSubChunks();

    CFourCC m_xTag;
    uint32_t m_iEndOffset = 0;
    uint16_t m_iFlags = 0;
    uint16_t m_iSubChunkCount = 0;
    CUOFFileReader* m_pxReader;
    int32_t m_iHeaderPos = 0;
    int32_t m_iHeaderEnd = 0;
    uint32_t m_iDataSize = 0;
    int32_t m_iDepth = 0;
    DynArray<CUOFReadChunk*> m_xSubChunks;
};

// Reads the header tree of a container from a caller's channel, which stays
// open and the caller's. Chunk data is read on demand through GetArc.
class CUOFFileReader
{
public:
    // Header-only chunks keep tag, sizes and structure; full chunks also
    // keep version and data offset.
    static constexpr int32_t kiHeaderOnly = 0;
    static constexpr int32_t kiFull = 1;

    CUOFFileReader() = default;
    CUOFFileReader(CQorChannel* p_pxChannel, int32_t p_iMode, bool p_bReadAll);
    ~CUOFFileReader();
    CUOFFileReader(const CUOFFileReader&) = delete;
    CUOFFileReader& operator=(const CUOFFileReader&) = delete;

    // Reads the root header at the channel's position and, with
    // p_bReadAll, every header below it. False, holding no tree, for an
    // unknown mode, a missing channel or damaged headers.
    bool Open(CQorChannel* p_pxChannel, int32_t p_iMode, bool p_bReadAll);
    // Deletes the tree and closes the archive; the channel stays open.
    void Close();

    CUOFReadChunk* GetRoot() const { return m_pxRoot; }
    CQorChannel* GetChannel() const { return m_pxChannel; }
    YArc& GetArc() { return m_xArc; }

private:
    CUOFReadChunk* m_pxRoot = nullptr;
    CQorChannel* m_pxChannel = nullptr;
    YArc m_xArc;
};
