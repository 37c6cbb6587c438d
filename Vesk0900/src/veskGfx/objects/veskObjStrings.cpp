/*
 * Keeps reference-counted strings in arena blocks. A block starts with three 32-bit words, for
 * count, capacity and length, followed by the text and a closing zero. Store makes a block with
 * count 1, Copy shares it and raises the count, and Release frees it when the count runs out. The
 * count is changed by a plain read and write, so threads sharing a block need their own locking.
 */
#include "veskGfx/veskObjArena.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr int32_t kiStrHeadBytes = 12;

int32_t ObjStrWord(const uint8_t* p_pkBlock, int32_t p_iIndex)
{
    int32_t iValue = 0;
    std::memcpy(&iValue, p_pkBlock + 4 * p_iIndex, 4);
    return iValue;
}

void ObjStrSetWord(uint8_t* p_pBlock, int32_t p_iIndex, int32_t p_iValue)
{
    std::memcpy(p_pBlock + 4 * p_iIndex, &p_iValue, 4);
}

}  // namespace

int32_t SObjStr::BlockBytes(int32_t p_iLength)
{
    int32_t iRoom = p_iLength + 1;
    if (iRoom < 4) {
        iRoom = 4;
    }
    // Rounds header, text and closing zero up to a multiple of 16. Length 3 needs 12 + 4 and gives
    // 16; length 5 needs 18 and gives 32.
    return ((iRoom + 11) & ~15) + 16;
}

bool SObjStr::Store(CObjArena& p_rxArena, SRelRef& p_rxField, const char* p_pkText, int32_t p_iLength)
{
    // The old reference is dropped without lowering its count, so a field in use must go through
    // Release first.
    p_rxField.SetNone();
    // Empty text succeeds with no block; a negative length fails. The upper limit keeps BlockBytes
    // from overflowing.
    if (p_iLength <= 0 || p_iLength > INT32_MAX - 32) {
        return p_iLength == 0;
    }
    const int32_t iBytes = BlockBytes(p_iLength);
    uint8_t* pBlock = p_rxArena.Alloc(static_cast<uint64_t>(iBytes));
    if (pBlock == nullptr) {
        return false;
    }
    if (!p_rxField.Set(pBlock)) {
        p_rxArena.Free(pBlock, static_cast<uint64_t>(iBytes));
        return false;
    }
    ObjStrSetWord(pBlock, 0, 1);
    ObjStrSetWord(pBlock, 1, iBytes - kiStrHeadBytes);
    ObjStrSetWord(pBlock, 2, p_iLength);
    std::memcpy(pBlock + kiStrHeadBytes, p_pkText, static_cast<size_t>(p_iLength));
    pBlock[kiStrHeadBytes + p_iLength] = 0;
    return true;
}

void SObjStr::Copy(SRelRef& p_rxTo, const SRelRef& p_krFrom)
{
    uint8_t* pBlock = p_krFrom.Get();
    if (pBlock == nullptr || !p_rxTo.Set(pBlock)) {
        p_rxTo.SetNone();
        return;
    }
    ObjStrSetWord(pBlock, 0, ObjStrWord(pBlock, 0) + 1);
}

void SObjStr::Release(CObjArena& p_rxArena, SRelRef& p_rxField)
{
    uint8_t* pBlock = p_rxField.Get();
    // Cleared after the block is read, so a second Release on the field does nothing.
    p_rxField.SetNone();
    if (pBlock == nullptr) {
        return;
    }
    const int32_t iCount = ObjStrWord(pBlock, 0) - 1;
    ObjStrSetWord(pBlock, 0, iCount);
    if (iCount <= 0) {
        // The capacity word holds the block bytes less twelve.
        p_rxArena.Free(pBlock, static_cast<uint64_t>(ObjStrWord(pBlock, 1)) + kiStrHeadBytes);
    }
}

const char* SObjStr::Text(const SRelRef& p_krField)
{
    const uint8_t* pkBlock = p_krField.Get();
    return pkBlock == nullptr ? "" : reinterpret_cast<const char*>(pkBlock + kiStrHeadBytes);
}

int32_t SObjStr::Length(const SRelRef& p_krField)
{
    uint8_t* pBlock = p_krField.Get();
    if (pBlock == nullptr) {
        return 0;
    }
    int32_t iLength = ObjStrWord(pBlock, 2);
    // A negative length means not yet counted; it is measured once and written back for all
    // sharers.
    if (iLength < 0) {
        iLength = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(pBlock + kiStrHeadBytes)));
        ObjStrSetWord(pBlock, 2, iLength);
    }
    return iLength;
}

int32_t SObjStr::Capacity(const SRelRef& p_krField)
{
    const uint8_t* pkBlock = p_krField.Get();
    return pkBlock == nullptr ? 0 : ObjStrWord(pkBlock, 1);
}

}  // namespace Vesk
