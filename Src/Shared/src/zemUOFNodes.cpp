/*
 * Builds and reads chunk containers as trees of nodes, with one archive shared by the nodes of a
 * context. On the writing side a node takes the archive with GetArc, the caller streams into the
 * scratch, and Close hands that stretch of bytes to the node's chunk; the context then writes the
 * finished container. On the reading side the context opens a channel, mirrors the chunk tree in
 * nodes, and GetArc moves the reader's archive to a chunk's data. Nodes point into their context's
 * writer or reader, so they must go before it does.
 */
#include "zemUOFNodes.h"

#include "qor/qorChannel.h"
#include "yem/qorStream.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cstring>
#include <new>

namespace ZEM {

namespace {

constexpr const char* kpkUOFChannel = "Zem.Shared.UOF";

}  // namespace

// The scratch every node of one context writes into: a block of its own
// (no name, so no other context or process can share it), filled from the
// start and never past its end.
class CUOFScratch final : public CQorStream
{
public:
    // A failed allocation gives null instead of throwing, and IsOpen reports it. Size 0 still
    // allocates one byte, so the block counts as open while m_iSize stays 0 and refuses any
    // content.
    explicit CUOFScratch(uint32_t p_iSize)
        : m_pBytes(new (std::nothrow) uint8_t[p_iSize > 0 ? p_iSize : 1]), m_iSize(p_iSize)
    {
    }

    bool IsOpen() const override { return m_pBytes != nullptr; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return IsOpen(); }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override
    {
        // The cursor never passes m_iSize, so the subtraction can't wrap. The negative test must
        // come before the cast, which would make a huge number of it. With size 100 and cursor 90,
        // a write of 20 is refused because only 10 are left.
        if (!IsOpen() || p_iCount < 0 || static_cast<uint64_t>(p_iCount) > m_iSize - m_iCursor) {
            if (!m_bOverflowed) {
                LogPrint(kpkUOFChannel, kiLogError, "CUOFWriterNode: write of %d bytes beyond the %u-byte scratch",
                         p_iCount, m_iSize);
            }
            // Stays set for the life of the scratch, even if a later, smaller write fits; only the
            // first refusal is logged. A refused write copies nothing and leaves the cursor alone.
            m_bOverflowed = true;
            return 0;
        }
        // An empty write may come with a null source, which memcpy must not be given.
        if (p_iCount > 0) {
            std::memcpy(m_pBytes.get() + m_iCursor, p_pkSource, static_cast<size_t>(p_iCount));
        }
        m_iCursor += static_cast<uint32_t>(p_iCount);
        return p_iCount;
    }

    uint32_t GetCursor() const { return m_iCursor; }
    const uint8_t* GetBytes() const { return m_pBytes.get(); }
    bool HasOverflowed() const { return m_bOverflowed; }

private:
    std::unique_ptr<uint8_t[]> m_pBytes;
    uint32_t m_iSize;
    uint32_t m_iCursor = 0;
    bool m_bOverflowed = false;
};

// ---- writer nodes ----

CUOFWriterNode::CUOFWriterNode(CUOFWriterContext& p_rxContext, CUOFWriteChunk* p_pxChunk)
    : m_pxContext(&p_rxContext), m_pxChunk(p_pxChunk)
{
}

CUOFWriterNode::CUOFWriterNode() = default;

CUOFWriterNode::~CUOFWriterNode() = default;

CUOFWriterNode* CUOFWriterNode::AddSubChunk()
{
    if (m_pxChunk == nullptr) {
        LogPrint(kpkUOFChannel, kiLogError, "CUOFWriterNode: a node without a chunk takes no subchunk");
        return nullptr;
    }
    // Two nodes can't stream at once, as a chunk's data is one unbroken stretch of the scratch.
    // Closing the holder stores its bytes before the child begins.
    CUOFWriterNode* pxHolder = m_pxContext->m_pxHolder;
    if (pxHolder != nullptr) {
        LogPrint(kpkUOFChannel, kiLogError,
                 "CUOFWriterNode(\"%s\") has an open Arc channel, CUOFWriterNode::Close() must be called before "
                 "creating a new subchunk!",
                 FourCCToYStr(pxHolder->GetType()).c_str());
        pxHolder->Close();
    }
    CUOFWriteChunk* pxChunk = m_pxChunk->AddSubChunk();
    if (pxChunk == nullptr) {
        LogPrint(kpkUOFChannel, kiLogError, "CUOFWriterNode(\"%s\"): no room for another subchunk",
                 FourCCToYStr(GetType()).c_str());
        return nullptr;
    }
    // Plain new, because the constructor is private and make_unique couldn't reach it. The node
    // lives on the heap, so the returned pointer survives growth of the list.
    m_vxChildren.emplace_back(new CUOFWriterNode(*m_pxContext, pxChunk));
    return m_vxChildren.back().get();
}

CUOFWriterNode* CUOFWriterNode::AddSubChunk(CFourCC p_xType, int32_t p_iVersion)
{
    CUOFWriterNode* pxChild = AddSubChunk();
    if (pxChild != nullptr) {
        pxChild->SetType(p_xType);
        pxChild->SetVersion(p_iVersion);
    }
    return pxChild;
}

YArc& CUOFWriterNode::GetArc()
{
    CUOFWriterContext& rxContext = *m_pxContext;
    if (rxContext.m_pxHolder == nullptr) {
        rxContext.m_pxHolder = this;
        // Set once: a node that takes the archive again after Close keeps its first offset.
        if (m_iStart < 0) {
            m_iStart = rxContext.m_pxScratch->GetCursor();
        }
    }
    // Set at each call, since the archive is shared and may still carry another chunk's version.
    rxContext.m_xArc.SetVersion(static_cast<int32_t>(m_pxChunk->GetVersion()));
    return rxContext.m_xArc;
}

// Stores the stretch from m_iStart to the cursor. With a first GetArc at cursor 40 and 24 bytes
// written, the chunk gets 24 bytes from offset 40.
bool CUOFWriterNode::Close()
{
    if (m_pxContext == nullptr) {
        return true;
    }
    CUOFWriterContext& rxContext = *m_pxContext;
    // Given up before the checks below, so the archive is free again even when this Close fails.
    if (rxContext.m_pxHolder == this) {
        rxContext.m_pxHolder = nullptr;
    }
    // The archive was never taken, so there is no data to store and that counts as success.
    if (m_iStart < 0) {
        return true;
    }
    if (!rxContext.CheckWritable("Close")) {
        return false;
    }
    const CUOFScratch& krScratch = *rxContext.m_pxScratch;
    const uint32_t kiStart = static_cast<uint32_t>(m_iStart);
    if (!m_pxChunk->SetData(krScratch.GetBytes() + kiStart, krScratch.GetCursor() - kiStart)) {
        LogPrint(kpkUOFChannel, kiLogError, "CUOFWriterNode(\"%s\"): no memory for its data",
                 FourCCToYStr(GetType()).c_str());
        return false;
    }
    return true;
}

void CUOFWriterNode::SetType(CFourCC p_xType)
{
    if (m_pxChunk != nullptr && !(m_pxChunk->GetTag() == p_xType)) {
        m_pxChunk->SetTag(p_xType);
    }
}

void CUOFWriterNode::SetVersion(int32_t p_iVersion)
{
    if (m_pxChunk != nullptr) {
        m_pxChunk->SetVersion(0, p_iVersion);
    }
}

// ---- writer context ----

CUOFWriterContext::CUOFWriterContext() = default;

// Defined here, where CUOFScratch is a complete type; the unique_ptr needs that to delete it.
CUOFWriterContext::~CUOFWriterContext()
{
    Destroy();
}

bool CUOFWriterContext::Open(uint32_t p_iScratchSize)
{
    Destroy();
    // Held in a local until it is known to be open, so a failed Open leaves the context closed.
    auto pxScratch = std::make_unique<CUOFScratch>(p_iScratchSize);
    if (!pxScratch->IsOpen()) {
        LogPrint(kpkUOFChannel, kiLogError, "ERROR, can't open memory mapped file 'uof_writer'");
        return false;
    }
    m_pxScratch = std::move(pxScratch);
    m_pxWriter = std::make_unique<CUOFFileWriter>();
    m_xArc.OpenWrite(m_pxScratch.get());
    // Comes last because the root node needs the writer's root chunk, and IsOpen goes by this
    // pointer.
    m_pxRoot.reset(new CUOFWriterNode(*this, &m_pxWriter->GetRoot()));
    return true;
}

bool CUOFWriterContext::HasOverflowed() const
{
    return m_pxScratch != nullptr && m_pxScratch->HasOverflowed();
}

bool CUOFWriterContext::CheckWritable(const char* p_pkWhat) const
{
    if (!IsOpen()) {
        LogPrint(kpkUOFChannel, kiLogError, "CUOFWriterContext::%s: not open", p_pkWhat);
        return false;
    }
    if (HasOverflowed()) {
        LogPrint(kpkUOFChannel, kiLogError, "CUOFWriterContext::%s: the data overflowed the scratch", p_pkWhat);
        return false;
    }
    return true;
}

// Nodes must be closed beforehand, as only Close passes their bytes to the chunks.
bool CUOFWriterContext::Write(CQorStream& p_rxStream)
{
    return CheckWritable("Write") && m_pxWriter->Write(p_rxStream);
}

// Users go before what they use: the holder points into the node tree, the nodes into the writer's
// chunks, and the archive writes to the scratch. Calling it on a closed context does no harm, and
// Open does so.
void CUOFWriterContext::Destroy()
{
    m_pxHolder = nullptr;
    m_pxRoot.reset();
    m_xArc.Close();
    m_pxWriter.reset();
    m_pxScratch.reset();
}

// ---- reader nodes ----

CUOFReaderNode::CUOFReaderNode(CUOFFileReader& p_rxReader, CUOFReadChunk* p_pxChunk)
    : m_pxReader(&p_rxReader), m_pxChunk(p_pxChunk)
{
    // Builds the whole subtree at once, recursing as deep as the chunks nest.
    for (int32_t i = 0; i < p_pxChunk->NumSubChunks(); ++i) {
        m_vxChildren.emplace_back(new CUOFReaderNode(p_rxReader, p_pxChunk->GetSubChunk(i)));
    }
}

YArc& CUOFReaderNode::GetArc()
{
    // The reader has one archive, so a GetArc on another node moves it; finish with one chunk
    // before asking for the next.
    YArc& rxArc = m_pxReader->GetArc();
    if (!m_pxChunk->SeekToData()) {
        LogPrint(kpkUOFChannel, kiLogWarn, "CUOFReaderNode(\"%s\") has no data", FourCCToYStr(GetType()).c_str());
    }
    rxArc.SetVersion(m_pxChunk->GetVersion());
    return rxArc;
}

CUOFReaderNode* CUOFReaderNode::GetSubChunk(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= GetCntSubChunks()) {
        return nullptr;
    }
    return m_vxChildren[static_cast<size_t>(p_iIndex)].get();
}

// ---- reader context ----

CUOFReaderContext::CUOFReaderContext() = default;

CUOFReaderContext::~CUOFReaderContext()
{
    Close();
}

bool CUOFReaderContext::Open(CQorChannel* p_pxChannel)
{
    Close();
    if (p_pxChannel == nullptr || !p_pxChannel->IsOpen()) {
        return false;
    }
    auto pxReader = std::make_unique<CUOFFileReader>();
    if (!pxReader->Open(p_pxChannel, CUOFFileReader::kiFull, true) || pxReader->GetRoot() == nullptr) {
        LogPrint(kpkUOFChannel, kiLogError, "CUOFReaderContext: not a chunk container");
        return false;
    }
    // The reader is moved into the member first; the nodes keep a pointer to it and to its chunks.
    m_pxReader = std::move(pxReader);
    m_pxRoot.reset(new CUOFReaderNode(*m_pxReader, m_pxReader->GetRoot()));
    return true;
}

void CUOFReaderContext::Close()
{
    m_pxRoot.reset();
    if (m_pxReader) {
        m_pxReader->Close();
        m_pxReader.reset();
    }
    // Open with a caller's channel leaves m_pxOwnChannel null, so this step passes over it.
    if (m_pxOwnChannel) {
        m_pxOwnChannel->Close();
        m_pxOwnChannel.reset();
    }
}

}  // namespace ZEM
