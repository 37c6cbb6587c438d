/*
 * Checked reading from a payload into the arena. The helpers compare a size with the bytes left
 * before they allocate, then attach the memory to a reference field and copy the data in. The
 * first failure is logged and marks the payload as failed, after which the helpers give up early,
 * so callers can chain reads and test the outcome once.
 */
#include "veskGfx/objects/veskObjReadCtx.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdarg>
#include <string>

namespace Vesk {

bool CObjReadCtx::Refuse(const char* p_pkFormat, ...)
{
    // Only the first refusal of a context is logged, because later ones tend to follow from it.
    // The result is always false so that callers can return it directly.
    if (!m_bRefused) {
        m_bRefused = true;
        va_list xArgs;
        va_start(xArgs, p_pkFormat);
        YLogHook::LogV(kpkObjDescChannel, kiLogError, p_pkFormat, xArgs);
        va_end(xArgs);
    }
    m_rxIn.Fail();
    return false;
}

bool CObjReadCtx::Short()
{
    return Refuse("component data ends early (chunk version %d)", Version());
}

uint8_t* CObjReadCtx::Alloc(uint64_t p_iBytes)
{
    if (!Ok()) {
        return nullptr;
    }
    uint8_t* pData = m_rxArena.Alloc(p_iBytes);
    if (pData == nullptr) {
        Refuse("object arena full: %llu bytes not available, description not read",
               static_cast<unsigned long long>(p_iBytes));
    }
    return pData;
}

bool CObjReadCtx::NewArray(SRelArray& p_rxArray, uint32_t p_iCount, int32_t p_iElemBytes, uint64_t p_iMinBytes)
{
    // Emptied before any check, so a refused array can still be released with its record.
    p_rxArray.SetEmpty();
    if (!Ok()) {
        return false;
    }
    // The minimum is what one element takes in the payload, which may differ from its size in
    // memory: 1000 variants of at least 5 bytes need 5000 bytes left. The second limit is there
    // because the stored count is signed.
    if (!m_rxIn.Has(p_iCount, p_iMinBytes) || p_iCount > static_cast<uint32_t>(INT32_MAX)) {
        return Refuse("count of %u does not fit the %llu bytes left", p_iCount,
                      static_cast<unsigned long long>(m_rxIn.Left()));
    }
    if (p_iCount == 0) {
        return true;
    }
    const uint64_t iBytes = static_cast<uint64_t>(p_iCount) * static_cast<uint64_t>(p_iElemBytes);
    uint8_t* pData = Alloc(iBytes);
    if (pData == nullptr) {
        return false;
    }
    if (!p_rxArray.m_xFirst.Set(pData)) {
        // No field refers to the memory yet, so releasing the record would not find it; it has to
        // be freed here.
        m_rxArena.Free(pData, iBytes);
        return Refuse("object data out of reach of its reference");
    }
    p_rxArray.m_iCount = static_cast<int32_t>(p_iCount);
    return true;
}

bool CObjReadCtx::ReadArray(SRelArray& p_rxArray, uint32_t p_iCount, int32_t p_iElemBytes)
{
    if (!NewArray(p_rxArray, p_iCount, p_iElemBytes, static_cast<uint64_t>(p_iElemBytes))) {
        return false;
    }
    // An empty array has no storage to read into.
    if (p_iCount == 0) {
        return true;
    }
    return m_rxIn.Read(p_rxArray.m_xFirst.Get(), static_cast<uint64_t>(p_iCount) * p_iElemBytes) || Short();
}

bool CObjReadCtx::ReadBlock(SRelRef& p_rxField, uint64_t p_iBytes)
{
    p_rxField.SetNone();
    if (!Ok()) {
        return false;
    }
    if (!m_rxIn.Has(1, p_iBytes)) {
        return Refuse("block of %llu bytes does not fit the %llu bytes left", static_cast<unsigned long long>(p_iBytes),
                      static_cast<unsigned long long>(m_rxIn.Left()));
    }
    if (p_iBytes == 0) {
        return true;
    }
    uint8_t* pData = Alloc(p_iBytes);
    if (pData == nullptr) {
        return false;
    }
    if (!p_rxField.Set(pData)) {
        m_rxArena.Free(pData, p_iBytes);
        return Refuse("object data out of reach of its reference");
    }
    // If this read fails the block stays attached to its field, and whoever releases the record
    // frees it.
    return m_rxIn.Read(pData, p_iBytes) || Short();
}

bool CObjReadCtx::ReadString(SRelRef& p_rxField)
{
    p_rxField.SetNone();
    const uint32_t iLength = m_rxIn.U32();
    if (!Ok()) {
        return Short();
    }
    // The upper limit keeps the length within a signed 32-bit value for the cast below.
    if (!m_rxIn.Has(iLength, 1) || iLength > 0x7FFF0000u) {
        return Refuse("text of %u characters does not fit the %llu bytes left", iLength,
                      static_cast<unsigned long long>(m_rxIn.Left()));
    }
    if (iLength == 0) {
        return true;
    }
    // The text is read into a temporary first, so the arena is not touched when the payload ends
    // early.
    std::string sText(iLength, '\0');
    if (!m_rxIn.Read(sText.data(), iLength)) {
        return Short();
    }
    return SObjStr::Store(m_rxArena, p_rxField, sText.data(), static_cast<int32_t>(iLength)) ||
           Refuse("object arena full: text not stored");
}

}  // namespace Vesk
