/*
 * Creates, shares and frees message blocks, and converts them to and from the flat records used
 * for transport. The allocation functions go through NewBlock, which takes memory from the message
 * pool and starts the count at zero; CEvtPointer then does the counting, and the last Release
 * returns the block to its pool. Records come from a pool of their own, carry no count and are
 * freed explicitly.
 */
#include "yem/yMsgBlock.h"

#include "yem/yMsgPool.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Block sizes are computed wide so that a huge request cannot wrap around.
CMsgBlock* NewBlock(CEvtClass p_xClass, uint64_t p_iSize, int64_t p_iTimestamp)
{
    // Sizes include the header. One that does not fit the 32-bit size field gives null, which
    // callers with variable payloads must check.
    if (p_iSize > UINT32_MAX) {
        return nullptr;
    }
    const uint32_t iSize = p_iSize < CMsgBlock::kiMinBytes ? CMsgBlock::kiMinBytes : static_cast<uint32_t>(p_iSize);
    CMsgBlock* pxBlock = new (CMsgBlockPool::MessagePool().Alloc(iSize)) CMsgBlock;
    // No reference exists yet: the first CEvtPointer made from the block raises this to 1. A block
    // that never gets one must go to FreeMessage.
    pxBlock->m_iRefCount = 0;
    pxBlock->m_iSize = iSize;
    pxBlock->m_xClass = p_xClass;
    pxBlock->m_iTimestamp = p_iTimestamp;
    // Clears only the first 8 payload bytes; the rest is left for the caller to fill.
    std::memset(pxBlock->GetPayload(), 0, 8);
    return pxBlock;
}

CEvtClass ReadClass(const uint8_t* p_pkBytes)
{
    // Copied out because the bytes may lie at an address not aligned for 32-bit words.
    uint32_t viWord[2];
    std::memcpy(viWord, p_pkBytes, sizeof(viWord));
    return CEvtClass(viWord[0], viWord[1]);
}

}  // namespace

// ---- block ----

void CMsgBlock::AddRef()
{
    // Relaxed order is enough, as nothing is read or freed on the strength of this count going up.
    std::atomic_ref<int32_t>(m_iRefCount).fetch_add(1, std::memory_order_relaxed);
}

// Acquire-release orders every other holder's last use before the free.
void CMsgBlock::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference.
    if (std::atomic_ref<int32_t>(m_iRefCount).fetch_sub(1, std::memory_order_acq_rel) == 1) {
        FreeMessage(this);
    }
}

YStr CMsgBlock::GetString() const
{
    const char* pkText = reinterpret_cast<const char*>(GetPayload());
    // The search stops at the payload's end, so a text without a terminator comes back as the
    // whole payload.
    const void* pkEnd = std::memchr(pkText, 0, GetPayloadSize());
    const size_t iLen =
        pkEnd != nullptr ? static_cast<size_t>(static_cast<const char*>(pkEnd) - pkText) : GetPayloadSize();
    return YStr::OfChars(pkText, iLen);
}

// ---- allocation ----

CMsgBlock* AllocMessage(CEvtClass p_xClass, uint32_t p_iSize, int64_t p_iTimestamp)
{
    return NewBlock(p_xClass, p_iSize, p_iTimestamp);
}

CMsgBlock* AllocMessageString(CEvtClass p_xClass, const char* p_pkText, int64_t p_iTimestamp)
{
    const size_t iLen = p_pkText != nullptr ? std::strlen(p_pkText) : 0;
    // The extra byte is for the terminator: "quit" asks for the header plus 5 bytes. An empty or
    // null text needs no copy, since NewBlock has already zeroed the start of the payload.
    CMsgBlock* pxBlock = NewBlock(p_xClass, static_cast<uint64_t>(iLen) + CMsgBlock::kiHeaderBytes + 1, p_iTimestamp);
    if (pxBlock != nullptr && iLen > 0) {
        std::memcpy(pxBlock->GetPayload(), p_pkText, iLen + 1);
    }
    return pxBlock;
}

CMsgBlock* AllocMessageInts(CEvtClass p_xClass, int32_t p_iA, int32_t p_iB, int64_t p_iTimestamp)
{
    // This fixed size is far below the limit in NewBlock, hence no null test here.
    CMsgBlock* pxBlock = NewBlock(p_xClass, CMsgBlock::kiMinBytes, p_iTimestamp);
    const int32_t viValue[2] = {p_iA, p_iB};
    std::memcpy(pxBlock->GetPayload(), viValue, sizeof(viValue));
    return pxBlock;
}

CMsgBlock* AllocMessageShorts(CEvtClass p_xClass, int16_t p_iS0, int16_t p_iS1, int16_t p_iS2, int16_t p_iS3,
                              int64_t p_iTimestamp)
{
    CMsgBlock* pxBlock = NewBlock(p_xClass, CMsgBlock::kiMinBytes, p_iTimestamp);
    const int16_t viValue[4] = {p_iS0, p_iS1, p_iS2, p_iS3};
    std::memcpy(pxBlock->GetPayload(), viValue, sizeof(viValue));
    return pxBlock;
}

CMsgBlock* AllocMessageData(CEvtClass p_xClass, const void* p_pkData, uint32_t p_iCount, int64_t p_iTimestamp)
{
    if (p_pkData == nullptr) {
        p_iCount = 0;
    }
    // Short data still gets a block of kiMinBytes. After 3 bytes of data, the next 5 payload bytes
    // read as zero.
    CMsgBlock* pxBlock = NewBlock(p_xClass, static_cast<uint64_t>(p_iCount) + CMsgBlock::kiHeaderBytes, p_iTimestamp);
    if (pxBlock != nullptr && p_iCount > 0) {
        std::memcpy(pxBlock->GetPayload(), p_pkData, p_iCount);
    }
    return pxBlock;
}

void FreeMessage(CMsgBlock* p_pxBlock)
{
    if (p_pxBlock != nullptr) {
        // The pool is told the size stored in the block, so m_iSize must not change after
        // allocation. The count is not looked at here.
        CMsgBlockPool::MessagePool().Free(p_pxBlock, p_pxBlock->m_iSize);
    }
}

// ---- references ----

CEvtPointer::CEvtPointer(CMsgBlock* p_pxBlock) : m_pxBlock(p_pxBlock)
{
    if (m_pxBlock != nullptr) {
        m_pxBlock->AddRef();
    }
}

CEvtPointer::CEvtPointer(const CEvtPointer& p_krOther) : CEvtPointer(p_krOther.m_pxBlock) {}

CEvtPointer::CEvtPointer(CEvtPointer&& p_rrOther) noexcept : m_pxBlock(p_rrOther.m_pxBlock)
{
    p_rrOther.m_pxBlock = nullptr;
}

CEvtPointer& CEvtPointer::operator=(const CEvtPointer& p_krOther)
{
    return *this = p_krOther.m_pxBlock;
}

CEvtPointer& CEvtPointer::operator=(CEvtPointer&& p_rrOther) noexcept
{
    if (this != &p_rrOther) {
        // The reference moves over without touching the count of the moved block; only the block
        // held before is released.
        Attach(p_rrOther.Detach());
    }
    return *this;
}

// The new block is counted before the old one is released, so assigning a
// block to the pointer that holds its last reference keeps it alive.
CEvtPointer& CEvtPointer::operator=(CMsgBlock* p_pxBlock)
{
    if (p_pxBlock != nullptr) {
        p_pxBlock->AddRef();
    }
    Attach(p_pxBlock);
    return *this;
}

void CEvtPointer::Reset()
{
    Attach(nullptr);
}

// Takes over a reference that the caller already owns, without counting it. The old block is
// released last, when the pointer already holds its new value.
void CEvtPointer::Attach(CMsgBlock* p_pxBlock)
{
    CMsgBlock* pxOld = m_pxBlock;
    m_pxBlock = p_pxBlock;
    if (pxOld != nullptr) {
        pxOld->Release();
    }
}

// Hands the reference to the caller, who must release it or pass it to Attach.
CMsgBlock* CEvtPointer::Detach()
{
    CMsgBlock* pxBlock = m_pxBlock;
    m_pxBlock = nullptr;
    return pxBlock;
}

// ---- command strings ----

bool GetMsgString(const CEvtPointer& p_krEvent, YStr& po_rsText)
{
    constexpr uint32_t kiLengthAt = 4;
    // Emptied first, so a failed call leaves no old text behind.
    po_rsText.Empty();
    if (!p_krEvent || p_krEvent->GetPayloadSize() <= kiLengthAt) {
        return false;
    }
    const uint8_t* pkPayload = p_krEvent->GetPayload();
    const uint32_t iLen = pkPayload[kiLengthAt];
    // The payload holds 4 bytes that are skipped here, one length byte and then the text. A length
    // of 5 therefore needs a payload of at least 10 bytes.
    if (kiLengthAt + 1 + iLen > p_krEvent->GetPayloadSize()) {
        return false;
    }
    char* pcText = po_rsText.GetBuffer(static_cast<int32_t>(iLen));
    std::memcpy(pcText, pkPayload + kiLengthAt + 1, iLen);
    // The text in the message is counted, not terminated, so the end is set here.
    pcText[iLen] = 0;
    return true;
}

// ---- transport records ----

CMsgRecord* AllocMsgRecord(uint32_t p_iSize)
{
    const uint32_t iSize = p_iSize < CMsgRecord::kiMinBytes ? CMsgRecord::kiMinBytes : p_iSize;
    CMsgRecord* pxRecord = new (CMsgBlockPool::RecordPool().Alloc(iSize)) CMsgRecord;
    pxRecord->m_iSize = iSize;
    pxRecord->m_xClass = CEvtClass();
    std::memset(pxRecord->GetPayload(), 0, 4);
    return pxRecord;
}

CMsgRecord* MsgRecordFromBlock(const CMsgBlock* p_pkBlock)
{
    const uint32_t iPayload = p_pkBlock->GetPayloadSize();
    // The record's size covers its own header plus the whole payload of the block, including
    // padding from the minimum size.
    CMsgRecord* pxRecord = AllocMsgRecord(iPayload + CMsgRecord::kiHeaderBytes);
    pxRecord->m_xClass = p_pkBlock->m_xClass;
    std::memcpy(pxRecord->GetPayload(), p_pkBlock->GetPayload(), iPayload);
    return pxRecord;
}

// The bytes come from the wire: the size field is trusted only when it
// matches what really arrived.
CMsgBlock* MsgBlockFromRecord(const void* p_pkBytes, size_t p_iCount, int64_t p_iTimestamp)
{
    if (p_pkBytes == nullptr || p_iCount < CMsgRecord::kiMinBytes) {
        return nullptr;
    }
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
    // The record starts with its size, followed by the two class words at offset 4. These numbers
    // are read in the byte order of the host.
    uint32_t iSize;
    std::memcpy(&iSize, pkBytes, sizeof(iSize));
    if (iSize < CMsgRecord::kiMinBytes || iSize != p_iCount) {
        return nullptr;
    }
    CMsgBlock* pxBlock =
        NewBlock(ReadClass(pkBytes + 4), static_cast<uint64_t>(iSize) + CMsgRecord::kiHeaderBytes, p_iTimestamp);
    if (pxBlock != nullptr) {
        std::memcpy(pxBlock->GetPayload(), pkBytes + CMsgRecord::kiHeaderBytes, iSize - CMsgRecord::kiHeaderBytes);
    }
    return pxBlock;
}

void FreeMsgRecord(CMsgRecord*& p_rpxRecord)
{
    if (p_rpxRecord != nullptr) {
        CMsgBlockPool::RecordPool().Free(p_rpxRecord, p_rpxRecord->m_iSize);
        // Clears the caller's pointer, so a second call with it does nothing.
        p_rpxRecord = nullptr;
    }
}
