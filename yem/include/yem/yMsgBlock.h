#pragma once
// Pooled, reference-counted message blocks, the references that hold them,
// and the transport record in which a block travels to and from a connection.
#include "yem/yEvtClass.h"
#include "yem/yStr.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "payloads and records hold little-endian values straight from memory");

// A 24-byte header, then block size - 24 payload bytes. Lives in pool memory;
// built only by the Alloc functions below and freed by the last holder.
class CMsgBlock
{
public:
    static constexpr uint32_t kiHeaderBytes = 24;
    static constexpr uint32_t kiMinBytes = 32;

    int32_t m_iRefCount;   // CEvtPointer holders; changed only by AddRef and Release
    uint32_t m_iSize;      // the whole block, header included
    CEvtClass m_xClass;    // channel tag
    int64_t m_iTimestamp;  // YTimer::GetTimestamp at creation

    uint8_t* GetPayload() { return reinterpret_cast<uint8_t*>(this) + kiHeaderBytes; }
    const uint8_t* GetPayload() const { return reinterpret_cast<const uint8_t*>(this) + kiHeaderBytes; }
    uint32_t GetPayloadSize() const { return m_iSize - kiHeaderBytes; }
    CEvtClass GetClass() const { return m_xClass; }
    bool HasTag(CEvtClass p_xClass) const { return m_xClass == p_xClass; }

    // Interlocked, so that references may be copied and dropped on any
    // thread; the holder that takes the count to 0 frees the block.
    void AddRef();
    void Release();

    // Fixed payload positions; a block always has at least 8 payload bytes.
    int16_t GetInt16A() const { return Read<int16_t>(0); }
    int16_t GetInt16B() const { return Read<int16_t>(2); }
    int16_t GetInt16C() const { return Read<int16_t>(4); }
    int16_t GetInt16D() const { return Read<int16_t>(6); }
    int32_t GetInt32A() const { return Read<int32_t>(0); }
    int32_t GetInt32B() const { return Read<int32_t>(4); }

    // The text at payload byte 0, ending at its zero byte or at the end of
    // the block, whichever comes first.
    YStr GetString() const;

    // 32-bit values at payload byte 4 x index; the index is clamped to 0..1.
    int32_t GetInt(int32_t p_iIndex) const { return Read<int32_t>(SlotOffset(p_iIndex)); }
    void SetInt(int32_t p_iIndex, int32_t p_iValue) { Write(SlotOffset(p_iIndex), p_iValue); }
    float GetFloat(int32_t p_iIndex) const { return Read<float>(SlotOffset(p_iIndex)); }
    void SetFloat(int32_t p_iIndex, float p_fValue) { Write(SlotOffset(p_iIndex), p_fValue); }
    bool GetBool(int32_t p_iIndex) const { return GetInt(p_iIndex) == 1; }
    void SetBool(int32_t p_iIndex, bool p_bValue) { SetInt(p_iIndex, p_bValue ? 1 : 0); }

private:
    static uint32_t SlotOffset(int32_t p_iIndex) { return p_iIndex <= 0 ? 0 : 4; }

    template <class T>
    T Read(uint32_t p_iOffset) const
    {
        T xValue;
        std::memcpy(&xValue, GetPayload() + p_iOffset, sizeof(T));
        return xValue;
    }
    template <class T>
    void Write(uint32_t p_iOffset, T p_xValue)
    {
        std::memcpy(GetPayload() + p_iOffset, &p_xValue, sizeof(T));
    }
};

static_assert(sizeof(CMsgBlock) == CMsgBlock::kiHeaderBytes, "the payload follows the 24-byte header");
static_assert(offsetof(CMsgBlock, m_xClass) == 8 && offsetof(CMsgBlock, m_iTimestamp) == 16, "block header layout");

// New blocks have reference count 0, their size, class and the given time
// stamp set, and payload bytes 0-7 cleared; the caller wraps them in a
// CEvtPointer at once. Sizes below 32 give 32-byte blocks; a block size that
// does not fit 32 bits gives null. The forms without a time stamp take
// YTimer::GetTimestamp (Windows build).
CMsgBlock* AllocMessage(CEvtClass p_xClass, uint32_t p_iSize, int64_t p_iTimestamp);
CMsgBlock* AllocMessage(CEvtClass p_xClass, uint32_t p_iSize);
// strlen + 25 bytes, the text and its zero at payload byte 0. Null is "".
CMsgBlock* AllocMessageString(CEvtClass p_xClass, const char* p_pkText, int64_t p_iTimestamp);
CMsgBlock* AllocMessageString(CEvtClass p_xClass, const char* p_pkText);
// 32 bytes: a at payload byte 0, b at 4.
CMsgBlock* AllocMessageInts(CEvtClass p_xClass, int32_t p_iA, int32_t p_iB, int64_t p_iTimestamp);
CMsgBlock* AllocMessageInts(CEvtClass p_xClass, int32_t p_iA, int32_t p_iB);
// 32 bytes: the values at payload bytes 0, 2, 4, 6.
CMsgBlock* AllocMessageShorts(CEvtClass p_xClass, int16_t p_iS0, int16_t p_iS1, int16_t p_iS2, int16_t p_iS3,
                              int64_t p_iTimestamp);
CMsgBlock* AllocMessageShorts(CEvtClass p_xClass, int16_t p_iS0, int16_t p_iS1, int16_t p_iS2, int16_t p_iS3);
// n + 24 bytes, the data at payload byte 0.
CMsgBlock* AllocMessageData(CEvtClass p_xClass, const void* p_pkData, uint32_t p_iCount, int64_t p_iTimestamp);
CMsgBlock* AllocMessageData(CEvtClass p_xClass, const void* p_pkData, uint32_t p_iCount);
// Returns the block to the message pool; only for the last holder.
void FreeMessage(CMsgBlock* p_pxBlock);

// Holds one reference to a block, or none. One pointer wide, so rings and
// arrays move it bytewise.
class CEvtPointer
{
public:
    CEvtPointer() = default;
    CEvtPointer(CMsgBlock* p_pxBlock);
    CEvtPointer(const CEvtPointer& p_krOther);
    CEvtPointer(CEvtPointer&& p_rrOther) noexcept;
    ~CEvtPointer() { Reset(); }

    CEvtPointer& operator=(const CEvtPointer& p_krOther);
    CEvtPointer& operator=(CEvtPointer&& p_rrOther) noexcept;
    CEvtPointer& operator=(CMsgBlock* p_pxBlock);

    void Reset();
    // Takes over a reference that is already counted, releasing the old one.
    void Attach(CMsgBlock* p_pxBlock);
    // Gives the reference up without releasing it.
    CMsgBlock* Detach();

    CMsgBlock* Get() const { return m_pxBlock; }
    CMsgBlock* operator->() const { return m_pxBlock; }
    CMsgBlock& operator*() const { return *m_pxBlock; }
    bool IsValid() const { return m_pxBlock != nullptr; }
    explicit operator bool() const { return m_pxBlock != nullptr; }
    bool operator==(const CEvtPointer& p_krOther) const { return m_pxBlock == p_krOther.m_pxBlock; }

    // A 32-byte block of the class, and a string block; stamped by
    // YTimer::GetTimestamp (Windows build).
    static CEvtPointer MakeEvent(CEvtClass p_xClass);
    static CEvtPointer MakeStringEvent(CEvtClass p_xClass, const char* p_pkText);
    static CEvtPointer MakeStringEvent(const char* p_pkClass, const char* p_pkText);

private:
    CMsgBlock* m_pxBlock = nullptr;
};

static_assert(sizeof(CEvtPointer) == sizeof(void*), "a reference is one pointer");

// The string argument of a command message: length L at payload byte 4, then
// L characters. False, with the string emptied, when there is no block or
// the characters would run past its end.
bool GetMsgString(const CEvtPointer& p_krEvent, YStr& po_rsText);

// Transport record: little-endian u32 record size (this field included, at
// least 16), the class, then the block's payload byte for byte.
class CMsgRecord
{
public:
    static constexpr uint32_t kiHeaderBytes = 12;
    static constexpr uint32_t kiMinBytes = 16;

    uint32_t m_iSize;
    CEvtClass m_xClass;

    uint8_t* GetPayload() { return reinterpret_cast<uint8_t*>(this) + kiHeaderBytes; }
    const uint8_t* GetPayload() const { return reinterpret_cast<const uint8_t*>(this) + kiHeaderBytes; }
};

static_assert(sizeof(CMsgRecord) == CMsgRecord::kiHeaderBytes && offsetof(CMsgRecord, m_xClass) == 4,
              "record header layout");

// A record of max(n, 16) bytes from the record pool: size set, class and the
// first four payload bytes zero.
CMsgRecord* AllocMsgRecord(uint32_t p_iSize);
// A record of block size - 12 bytes holding the block's class and payload.
CMsgRecord* MsgRecordFromBlock(const CMsgBlock* p_pkBlock);
// A new block from p_iCount received bytes holding one record. Null when the
// size field is below 16 or differs from the count received.
CMsgBlock* MsgBlockFromRecord(const void* p_pkBytes, size_t p_iCount, int64_t p_iTimestamp);
CMsgBlock* MsgBlockFromRecord(const void* p_pkBytes, size_t p_iCount);
// Returns the record to the record pool with the length in its size field,
// which must be the length it was allocated with; clears the holder.
void FreeMsgRecord(CMsgRecord*& p_rpxRecord);
