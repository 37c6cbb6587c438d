#pragma once
// A recorded set of state values (render, sampler and texture-stage
// entries) that materials, effects and renderers build once and apply
// through the state cache whenever they draw.
#include "veskCore/veskDXResult.h"
#include "veskCore/veskStateTable.h"

#include "yem/DynArray.h"

#include <cstdint>
#include <optional>

namespace Vesk {

constexpr int32_t kiNoState = -1;

struct CRenderStateValue
{
    int32_t m_iState = kiNoState;  // Direct3D render state
    uint32_t m_iValue = 0;
};

struct CSamplerStateValue
{
    int32_t m_iState = kiNoState;  // sampler state type
    uint32_t m_iValue = 0;
    int32_t m_iSampler = -1;
};

struct CStageStateValue
{
    int32_t m_iState = kiNoState;  // texture-stage state type
    uint32_t m_iValue = 0;
    int32_t m_iStage = -1;
};

// A list holds at most one entry per render state, one per (state, sampler)
// and one per (state, stage); setting an entry again replaces its value in
// place. Entries with state -1 are ignored.
class CRenderStateList
{
public:
    CRenderStateList() = default;
    CRenderStateList(const CRenderStateList& p_krOther) = default;
    CRenderStateList& operator=(const CRenderStateList& p_krOther);

    // The index of the entry; -1 (nothing stored) for state -1.
    int32_t SetValue(const CRenderStateValue& p_krEntry);
    // The stored entry; null for state -1. The pointer lives until the
    // list next grows.
    CSamplerStateValue* SetSampler(const CSamplerStateValue& p_krEntry);
    CStageStateValue* Set(const CStageStateValue& p_krEntry);

    // Every entry of the other list, replacing or appending.
    void Merge(const CRenderStateList& p_krOther);

    // Index or -1.
    int32_t FindValue(int32_t p_iState) const;
    int32_t FindSampler(int32_t p_iState, int32_t p_iSampler) const;
    int32_t FindStage(int32_t p_iState, int32_t p_iStage) const;

    void Reset() { Clear(); }
    void Clear();

    const DynArray<CRenderStateValue>& GetValues() const { return m_vxValues; }
    const DynArray<CSamplerStateValue>& GetSamplers() const { return m_vxSamplers; }
    const DynArray<CStageStateValue>& GetStages() const { return m_vxStages; }

    // Sends every entry in array order: render states, samplers, stages.
    // Entries without a sampler or stage are not sent. Every entry is
    // tried; the result is the first failure, else success. TARGET is the
    // state cache or the device wrapper (anything with the setters of
    // CRenderStateCache).
    template <class TARGET>
    CDXResult Apply(TARGET& p_rxTarget) const;

    // Fills the list with the target's current value of every state of the
    // dense tables, for samplers and stages 0-7. Reading through the cache
    // fills the cache as a side effect. A state that cannot be read is left
    // out (its value would be garbage); the result is the first failure,
    // else success.
    template <class TARGET>
    CDXResult CaptureDefaults(TARGET& p_rxTarget);

private:
    // Keeps the first failure. Copying a result does not log it again.
    static void Note(std::optional<CDXResult>& po_rxFirst, const CDXResult& p_krResult)
    {
        if (!po_rxFirst && p_krResult.Failed()) {
            po_rxFirst.emplace(p_krResult);
        }
    }
    static CDXResult FirstOrSuccess(const std::optional<CDXResult>& p_krFirst)
    {
        return p_krFirst ? *p_krFirst : CDXResult();
    }

    DynArray<CRenderStateValue> m_vxValues;
    DynArray<CSamplerStateValue> m_vxSamplers;
    DynArray<CStageStateValue> m_vxStages;
};

// Samplers and stages whose defaults are captured.
constexpr int32_t kiCapturedUnits = 8;

template <class TARGET>
CDXResult CRenderStateList::Apply(TARGET& p_rxTarget) const
{
    std::optional<CDXResult> xFirst;
    for (const CRenderStateValue& krEntry : m_vxValues) {
        Note(xFirst, p_rxTarget.SetRenderState(static_cast<uint32_t>(krEntry.m_iState), krEntry.m_iValue));
    }
    for (const CSamplerStateValue& krEntry : m_vxSamplers) {
        if (krEntry.m_iSampler >= 0) {
            Note(xFirst, p_rxTarget.SetSamplerState(static_cast<uint32_t>(krEntry.m_iSampler),
                                                    static_cast<uint32_t>(krEntry.m_iState), krEntry.m_iValue));
        }
    }
    for (const CStageStateValue& krEntry : m_vxStages) {
        if (krEntry.m_iStage >= 0) {
            Note(xFirst, p_rxTarget.SetTextureStageState(static_cast<uint32_t>(krEntry.m_iStage),
                                                         static_cast<uint32_t>(krEntry.m_iState), krEntry.m_iValue));
        }
    }
    return FirstOrSuccess(xFirst);
}

template <class TARGET>
CDXResult CRenderStateList::CaptureDefaults(TARGET& p_rxTarget)
{
    Clear();
    std::optional<CDXResult> xFirst;
    uint32_t iValue = 0;
    for (int32_t i = 0; i < GetRenderStateCount(); ++i) {
        const int32_t iState = GetRenderStateType(i);
        const CDXResult xRead = p_rxTarget.GetRenderState(static_cast<uint32_t>(iState), iValue);
        Note(xFirst, xRead);
        if (xRead.Succeeded()) {
            SetValue({iState, iValue});
        }
    }
    for (int32_t iUnit = 0; iUnit < kiCapturedUnits; ++iUnit) {
        for (int32_t i = 0; i < GetSamplerStateCount(); ++i) {
            const int32_t iState = GetSamplerStateType(i);
            const CDXResult xRead =
                p_rxTarget.GetSamplerState(static_cast<uint32_t>(iUnit), static_cast<uint32_t>(iState), iValue);
            Note(xFirst, xRead);
            if (xRead.Succeeded()) {
                SetSampler({iState, iValue, iUnit});
            }
        }
        for (int32_t i = 0; i < GetTextureStageStateCount(); ++i) {
            const int32_t iState = GetTextureStageStateType(i);
            const CDXResult xRead =
                p_rxTarget.GetTextureStageState(static_cast<uint32_t>(iUnit), static_cast<uint32_t>(iState), iValue);
            Note(xFirst, xRead);
            if (xRead.Succeeded()) {
                Set({iState, iValue, iUnit});
            }
        }
    }
    return FirstOrSuccess(xFirst);
}

}  // namespace Vesk
