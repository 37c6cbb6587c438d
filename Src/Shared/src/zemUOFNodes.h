#pragma once
// A node view of the chunk container. Writer nodes build the chunk tree
// while each streams its content through the context's one archive; reader
// nodes walk a read container chunk by chunk. A node a script makes on its
// own has no chunk: it answers type 0, no archive and no sub-chunks.
#include "qor/qorUOFReader.h"
#include "qor/qorUOFWriter.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yStr.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <memory>
#include <vector>

class CQorChannel;
class CQorStream;

namespace ZEM {

class CUOFScratch;
class CUOFWriterContext;

class CUOFWriterNode
{
public:
    // Without a chunk.
    CUOFWriterNode();
    ~CUOFWriterNode();
    CUOFWriterNode(const CUOFWriterNode&) = delete;
    CUOFWriterNode& operator=(const CUOFWriterNode&) = delete;

    // A new child on a new sub-chunk. A node that still holds the archive
    // is closed first, with an error line. Null when the chunk can take no
    // more sub-chunks, or the node has no chunk.
    CUOFWriterNode* AddSubChunk();
    CUOFWriterNode* AddSubChunk(CFourCC p_xType, int32_t p_iVersion);
    // The context's archive at this chunk's version; the first node to ask
    // while none holds it takes it, and its data begins at the cursor. Only
    // for a node with a chunk.
    YArc& GetArc();
    // The bytes written since this node first took the archive become its
    // data; the archive is free again. False, logged, once the scratch has
    // overflowed.
    bool Close();
    CFourCC GetType() const { return m_pxChunk != nullptr ? m_pxChunk->GetTag() : CFourCC(); }
    void SetType(CFourCC p_xType);
    // Version 0 clears the chunk's version flag.
    void SetVersion(int32_t p_iVersion);

    bool HasChunk() const { return m_pxChunk != nullptr; }
    const CUOFWriteChunk& GetChunk() const { return *m_pxChunk; }
    int32_t NumChildren() const { return static_cast<int32_t>(m_vxChildren.size()); }

    // Ends when the node goes with its parent or context.
    CZslScriptLife m_xScriptLife;

private:
    friend class CUOFWriterContext;
    CUOFWriterNode(CUOFWriterContext& p_rxContext, CUOFWriteChunk* p_pxChunk);

    CUOFWriterContext* m_pxContext = nullptr;
    int64_t m_iStart = -1;  // scratch offset of the first GetArc; -1 before
    CUOFWriteChunk* m_pxChunk = nullptr;
    std::vector<std::unique_ptr<CUOFWriterNode>> m_vxChildren;
};

// One file being written. All nodes write into one scratch block of the
// size given at Open, private to the context; a write beyond it is refused
// and fails the context.
class CUOFWriterContext
{
public:
    CUOFWriterContext();
    ~CUOFWriterContext();
    CUOFWriterContext(const CUOFWriterContext&) = delete;
    CUOFWriterContext& operator=(const CUOFWriterContext&) = delete;

    bool Open(uint32_t p_iScratchSize);
    // The container through CUOFFileWriter; false, logged, after an
    // overflow.
    bool Write(CQorStream& p_rxStream);
    bool WriteFile(const YStr& p_krPath, bool p_bCreateNew);  // (Windows)
    void Destroy();

    bool IsOpen() const { return m_pxRoot != nullptr; }
    bool HasOverflowed() const;
    CUOFWriterNode* GetRoot() const { return m_pxRoot.get(); }

private:
    friend class CUOFWriterNode;

    bool CheckWritable(const char* p_pkWhat) const;

    std::unique_ptr<CUOFScratch> m_pxScratch;
    std::unique_ptr<CUOFFileWriter> m_pxWriter;
    YArc m_xArc;
    std::unique_ptr<CUOFWriterNode> m_pxRoot;
    CUOFWriterNode* m_pxHolder = nullptr;
};

class CUOFReaderNode
{
public:
    // Without a chunk.
    CUOFReaderNode() = default;

    // The reader's archive on this chunk's data, at the chunk's version.
    // A chunk without data leaves the archive where it was and logs. Only
    // for a node with a chunk.
    YArc& GetArc();
    int32_t GetCntSubChunks() const { return static_cast<int32_t>(m_vxChildren.size()); }
    // Null outside 0..count-1.
    CUOFReaderNode* GetSubChunk(int32_t p_iIndex) const;
    CFourCC GetType() const { return m_pxChunk != nullptr ? m_pxChunk->GetTag() : CFourCC(); }
    int32_t GetVersion() const { return m_pxChunk != nullptr ? m_pxChunk->GetVersion() : 0; }
    uint32_t GetDataSize() const { return m_pxChunk != nullptr ? m_pxChunk->GetDataSize() : 0; }
    bool HasChunk() const { return m_pxChunk != nullptr; }

    // Ends when the node goes with its parent or context.
    CZslScriptLife m_xScriptLife;

private:
    friend class CUOFReaderContext;
    CUOFReaderNode(CUOFFileReader& p_rxReader, CUOFReadChunk* p_pxChunk);

    CUOFFileReader* m_pxReader = nullptr;
    CUOFReadChunk* m_pxChunk = nullptr;
    std::vector<std::unique_ptr<CUOFReaderNode>> m_vxChildren;
};

class CUOFReaderContext
{
public:
    CUOFReaderContext();
    ~CUOFReaderContext();
    CUOFReaderContext(const CUOFReaderContext&) = delete;
    CUOFReaderContext& operator=(const CUOFReaderContext&) = delete;

    // A file channel of its own on the name. (Windows)
    bool Open(const YStr& p_krPath);
    // The caller's channel, which must outlive the context.
    bool Open(CQorChannel* p_pxChannel);
    void Close();

    CUOFReaderNode* GetRoot() const { return m_pxRoot.get(); }

private:
    std::unique_ptr<CQorChannel> m_pxOwnChannel;
    std::unique_ptr<CUOFFileReader> m_pxReader;
    std::unique_ptr<CUOFReaderNode> m_pxRoot;
};

}  // namespace ZEM
