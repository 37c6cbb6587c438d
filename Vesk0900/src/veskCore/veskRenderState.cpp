/*
 * Filters state calls through one flat table of last-known values, so that a set reaches the sink
 * only when it changes something. Each setter or getter turns its arguments into a flat index,
 * then hands that index and a small lambda to StoreEntry or ReadEntry, which hold the shared
 * logic. An entry counts only while its bit in m_xKnown is set; the value beside it means nothing
 * otherwise. Bound textures sit in a separate array that the state logic never touches.
 */
#include "veskCore/veskRenderState.h"

namespace Vesk {

CRenderStateCache::CRenderStateCache(IRenderStateSink* p_pxSink) : m_pxSink(p_pxSink)
{
    // The arrays start zeroed, so this is what puts the unset marker in every value.
    Invalidate();
}

void CRenderStateCache::Invalidate()
{
    m_xKnown.reset();
    for (uint32_t& rValue : m_viValues) {
        rValue = kiStateUnset;
    }
}

void CRenderStateCache::Forget(int32_t p_iIndex)
{
    // The index functions return -1 for a state outside the table, so their result can be passed
    // here unchecked.
    if (p_iIndex >= 0 && p_iIndex < kiStateEntryCount) {
        m_viValues[p_iIndex] = kiStateUnset;
        m_xKnown.reset(static_cast<size_t>(p_iIndex));
    }
}

bool CRenderStateCache::IsLockable(uint32_t p_iState)
{
    return p_iState == RS_ZENABLE || p_iState == RS_ZWRITEENABLE || p_iState == RS_CULLMODE || p_iState == RS_ZFUNC;
}

int32_t CRenderStateCache::RenderStateIndex(uint32_t p_iState)
{
    // The unsigned comparison also catches negative numbers cast by a caller: -1 arrives as
    // 0xFFFFFFFF and is refused, as is 512, the first value past the slots.
    return p_iState < static_cast<uint32_t>(kiRenderStateSlots) ? static_cast<int32_t>(p_iState) : -1;
}

int32_t CRenderStateCache::StageStateIndex(uint32_t p_iStage, uint32_t p_iType)
{
    if (p_iStage >= static_cast<uint32_t>(kiTextureStageCount) || p_iType >= static_cast<uint32_t>(kiStageStateSlots)) {
        return -1;
    }
    // Stage 2, type 5 gives 512 + 2 * 64 + 5 = 645. Both arguments are checked above because a
    // type of 64 would otherwise land on type 0 of the next stage.
    return kiStageStateBase + static_cast<int32_t>(p_iStage) * kiStageStateSlots + static_cast<int32_t>(p_iType);
}

int32_t CRenderStateCache::SamplerStateIndex(uint32_t p_iSampler, uint32_t p_iType)
{
    if (p_iSampler >= static_cast<uint32_t>(kiSamplerCount) || p_iType >= static_cast<uint32_t>(kiSamplerStateSlots)) {
        return -1;
    }
    // The sampler block starts at 512 + 8 * 64 = 1024, so sampler 3, type 6 gives 1024 + 3 * 16 +
    // 6 = 1078. The last entry is 1279.
    return kiSamplerStateBase + static_cast<int32_t>(p_iSampler) * kiSamplerStateSlots + static_cast<int32_t>(p_iType);
}

template <class SEND>
CDXResult CRenderStateCache::StoreEntry(int32_t p_iIndex, uint32_t p_iValue, SEND p_pfSend)
{
    // A null sink is accepted while sending is skipped, because the function then returns before
    // the sink is dereferenced.
    if (p_iIndex < 0 || (m_pxSink == nullptr && !m_bSkipSending)) {
        return CDXResult(kiStateInvalidCall);
    }
    if (m_xKnown.test(static_cast<size_t>(p_iIndex)) && m_viValues[p_iIndex] == p_iValue) {
        ++m_iRedundant;
        return CDXResult();
    }
    // The change is counted and cached before the send, so a refused value still raises the change
    // count even though its entry is forgotten afterwards.
    ++m_iChanges;
    m_viValues[p_iIndex] = p_iValue;
    m_xKnown.set(static_cast<size_t>(p_iIndex));
    // The entry is already marked known here. After skipping ends, setting the same value again is
    // therefore still redundant; Forget or Invalidate is needed to make it go out.
    if (m_bSkipSending) {
        return CDXResult();
    }
    const CDXResult xResult(p_pfSend(*m_pxSink));
    if (xResult.Failed()) {
        // The device kept its old value, which we no longer know; caching
        // the refused one would swallow every later equal set.
        Forget(p_iIndex);
    }
    return xResult;
}

template <class READ>
CDXResult CRenderStateCache::ReadEntry(int32_t p_iIndex, uint32_t& po_riValue, READ p_pfRead)
{
    if (p_iIndex < 0) {
        po_riValue = kiStateUnset;
        return CDXResult(kiStateInvalidCall);
    }
    if (m_xKnown.test(static_cast<size_t>(p_iIndex))) {
        po_riValue = m_viValues[p_iIndex];
        return CDXResult();
    }
    if (m_pxSink == nullptr) {
        po_riValue = kiStateUnset;
        return CDXResult(kiStateInvalidCall);
    }
    uint32_t iRead = kiStateUnset;
    const CDXResult xResult(p_pfRead(*m_pxSink, iRead));
    po_riValue = iRead;
    // Only a successful read is kept. A failed one leaves the bit clear, so the next get asks the
    // sink again.
    if (xResult.Succeeded()) {
        m_viValues[p_iIndex] = iRead;
        m_xKnown.set(static_cast<size_t>(p_iIndex));
    }
    return xResult;
}

CDXResult CRenderStateCache::SetRenderState(uint32_t p_iState, uint32_t p_iValue)
{
    // Tested before StoreEntry, so a locked set touches neither the cached value nor the counters,
    // and the caller cannot tell it from a set that was sent.
    if (m_bStateLock && IsLockable(p_iState)) {
        return CDXResult();
    }
    return StoreEntry(RenderStateIndex(p_iState), p_iValue,
                      [&](IRenderStateSink& p_rxSink) { return p_rxSink.SetRenderState(p_iState, p_iValue); });
}

CDXResult CRenderStateCache::SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue)
{
    return StoreEntry(StageStateIndex(p_iStage, p_iType), p_iValue, [&](IRenderStateSink& p_rxSink) {
        return p_rxSink.SetTextureStageState(p_iStage, p_iType, p_iValue);
    });
}

CDXResult CRenderStateCache::SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue)
{
    return StoreEntry(SamplerStateIndex(p_iSampler, p_iType), p_iValue, [&](IRenderStateSink& p_rxSink) {
        return p_rxSink.SetSamplerState(p_iSampler, p_iType, p_iValue);
    });
}

CDXResult CRenderStateCache::GetRenderState(uint32_t p_iState, uint32_t& po_riValue)
{
    return ReadEntry(RenderStateIndex(p_iState), po_riValue, [&](IRenderStateSink& p_rxSink, uint32_t& po_riRead) {
        return p_rxSink.GetRenderState(p_iState, po_riRead);
    });
}

CDXResult CRenderStateCache::GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue)
{
    return ReadEntry(StageStateIndex(p_iStage, p_iType), po_riValue,
                     [&](IRenderStateSink& p_rxSink, uint32_t& po_riRead) {
                         return p_rxSink.GetTextureStageState(p_iStage, p_iType, po_riRead);
                     });
}

CDXResult CRenderStateCache::GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue)
{
    return ReadEntry(SamplerStateIndex(p_iSampler, p_iType), po_riValue,
                     [&](IRenderStateSink& p_rxSink, uint32_t& po_riRead) {
                         return p_rxSink.GetSamplerState(p_iSampler, p_iType, po_riRead);
                     });
}

uint32_t CRenderStateCache::GetEntry(int32_t p_iIndex) const
{
    // IsKnown also does the range check, which keeps the array access within bounds for any index.
    return IsKnown(p_iIndex) ? m_viValues[p_iIndex] : kiStateUnset;
}

bool CRenderStateCache::IsKnown(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < kiStateEntryCount && m_xKnown.test(static_cast<size_t>(p_iIndex));
}

void CRenderStateCache::ResetCounts()
{
    m_iChanges = 0;
    m_iRedundant = 0;
}

CDXGBaseTexture* CRenderStateCache::GetBoundTexture(uint32_t p_iStage) const
{
    return p_iStage < static_cast<uint32_t>(kiTextureSlotCount) ? m_vpxTextures[p_iStage] : nullptr;
}

bool CRenderStateCache::SetBoundTexture(uint32_t p_iStage, CDXGBaseTexture* p_pxTexture)
{
    // There are 16 texture slots but only 8 stages with stage states: stage 12 can hold a texture
    // here while StageStateIndex returns -1 for it.
    if (p_iStage >= static_cast<uint32_t>(kiTextureSlotCount)) {
        return false;
    }
    // A bare pointer is stored and no reference is taken, so whoever sets it must clear or replace
    // it before the texture goes away.
    m_vpxTextures[p_iStage] = p_pxTexture;
    return true;
}

void CRenderStateCache::ClearBoundTextures()
{
    for (CDXGBaseTexture*& rpxTexture : m_vpxTextures) {
        rpxTexture = nullptr;
    }
}

}  // namespace Vesk
