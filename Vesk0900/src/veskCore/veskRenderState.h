#pragma once
// The render-state cache: the last value of every render, texture-stage and
// sampler state sent to the device, and the texture bound to each stage.
// Direct3D state calls are expensive and most repeat the value already set,
// so only changes reach the device; reading a known state never asks it.
#include "veskCore/veskDXResult.h"
#include "veskCore/veskStateTable.h"

#include <bitset>
#include <cstdint>

namespace Vesk {

class CDXGBaseTexture;

// The device's state calls, as Direct3D 9 has them. Results are HRESULTs.
// The Windows implementation forwards to an IDirect3DDevice9; tests count
// the calls and refuse states.
class IRenderStateSink
{
public:
    virtual ~IRenderStateSink() = default;

    virtual int32_t SetRenderState(uint32_t p_iState, uint32_t p_iValue) = 0;
    virtual int32_t GetRenderState(uint32_t p_iState, uint32_t& po_riValue) = 0;
    virtual int32_t SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue) = 0;
    virtual int32_t GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue) = 0;
    virtual int32_t SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue) = 0;
    virtual int32_t GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue) = 0;
};

// What a state entry reads as while the device's value is not known.
constexpr uint32_t kiStateUnset = 0xCDEFCDEFu;

// The flat entry table: render states, then texture-stage states, then
// sampler states.
constexpr int32_t kiRenderStateSlots = 512;
constexpr int32_t kiTextureStageCount = 8;
constexpr int32_t kiStageStateSlots = 64;
constexpr int32_t kiSamplerCount = 16;
constexpr int32_t kiSamplerStateSlots = 16;
constexpr int32_t kiStageStateBase = kiRenderStateSlots;
constexpr int32_t kiSamplerStateBase = kiStageStateBase + kiTextureStageCount * kiStageStateSlots;
constexpr int32_t kiStateEntryCount = kiSamplerStateBase + kiSamplerCount * kiSamplerStateSlots;
// Stages that can hold a bound texture.
constexpr int32_t kiTextureSlotCount = 16;

// Direct3D's D3DERR_INVALIDCALL: the answer to a state outside the table or
// a call without a device.
constexpr int32_t kiStateInvalidCall = static_cast<int32_t>(0x8876086Cu);

class CRenderStateCache
{
public:
    explicit CRenderStateCache(IRenderStateSink* p_pxSink = nullptr);
    CRenderStateCache(const CRenderStateCache&) = delete;
    CRenderStateCache& operator=(const CRenderStateCache&) = delete;

    // The device the states go to; null while there is none.
    void SetSink(IRenderStateSink* p_pxSink) { m_pxSink = p_pxSink; }
    IRenderStateSink* GetSink() const { return m_pxSink; }

    // Forgets every state value: Direct3D resets them all when the device
    // is created or reset. The bound textures are kept.
    void Invalidate();
    // Forgets one flat entry: for callers that set a state on the device
    // directly, past the cache (the stencil masks, the clip planes).
    void Forget(int32_t p_iIndex);

    // While the state lock is set, RS_ZENABLE, RS_ZWRITEENABLE, RS_CULLMODE
    // and RS_ZFUNC keep their values: SetRenderState of them succeeds and
    // does nothing (the shadow-map pass holds its depth set-up this way).
    void SetStateLock(bool p_bLocked) { m_bStateLock = p_bLocked; }
    bool IsStateLocked() const { return m_bStateLock; }
    static bool IsLockable(uint32_t p_iState);

    // With sending skipped the cache follows every new value but nothing
    // reaches the device (the device's "RenderStates" skip flag). Clearing
    // it sends nothing again.
    void SetSkipSending(bool p_bSkip) { m_bSkipSending = p_bSkip; }
    bool IsSkippingSending() const { return m_bSkipSending; }

    // A value equal to the known one counts as redundant and is not sent;
    // another is counted as a change, cached and sent. A value the device
    // refuses leaves the state unknown, so the next set sends again. A
    // state outside the table, or no device while sending, gives
    // kiStateInvalidCall and changes nothing.
    CDXResult SetRenderState(uint32_t p_iState, uint32_t p_iValue);
    CDXResult SetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t p_iValue);
    CDXResult SetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t p_iValue);

    // A known state is served from the cache; an unknown one is read from
    // the device once and kept when the read succeeds. On failure the
    // output holds what the device left (kiStateUnset when it wrote
    // nothing) and the state stays unknown.
    CDXResult GetRenderState(uint32_t p_iState, uint32_t& po_riValue);
    CDXResult GetTextureStageState(uint32_t p_iStage, uint32_t p_iType, uint32_t& po_riValue);
    CDXResult GetSamplerState(uint32_t p_iSampler, uint32_t p_iType, uint32_t& po_riValue);

    // The flat index of a state; -1 outside the table.
    static int32_t RenderStateIndex(uint32_t p_iState);
    static int32_t StageStateIndex(uint32_t p_iStage, uint32_t p_iType);
    static int32_t SamplerStateIndex(uint32_t p_iSampler, uint32_t p_iType);

    // The cached value of a flat entry, never asking the device;
    // kiStateUnset when unknown or outside the table.
    uint32_t GetEntry(int32_t p_iIndex) const;
    bool IsKnown(int32_t p_iIndex) const;

    // State calls since the last ResetCounts, all three kinds together.
    int64_t GetChangeCount() const { return m_iChanges; }
    int64_t GetRedundantCount() const { return m_iRedundant; }
    void ResetCounts();

    // The texture object held for a stage (the device wrapper binds it);
    // null when none or outside the stages. Setting outside the stages
    // returns false.
    CDXGBaseTexture* GetBoundTexture(uint32_t p_iStage) const;
    bool SetBoundTexture(uint32_t p_iStage, CDXGBaseTexture* p_pxTexture);
    void ClearBoundTextures();

private:
    // The shared part of the three setters: p_iIndex is the flat index or
    // -1; p_pfSend reaches the device.
    template <class SEND>
    CDXResult StoreEntry(int32_t p_iIndex, uint32_t p_iValue, SEND p_pfSend);
    template <class READ>
    CDXResult ReadEntry(int32_t p_iIndex, uint32_t& po_riValue, READ p_pfRead);

    IRenderStateSink* m_pxSink = nullptr;
    bool m_bStateLock = false;
    bool m_bSkipSending = false;
    int64_t m_iChanges = 0;
    int64_t m_iRedundant = 0;
    // Known-ness is kept beside the values, so a real value equal to the
    // unset marker (a colour, say) is cached and compared like any other.
    std::bitset<kiStateEntryCount> m_xKnown;
    uint32_t m_viValues[kiStateEntryCount] = {};
    CDXGBaseTexture* m_vpxTextures[kiTextureSlotCount] = {};
};

}  // namespace Vesk
