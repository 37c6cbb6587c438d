/*
 * Keeps three small arrays of state values free of duplicate keys. Every insertion first searches
 * linearly for its key, then either overwrites the value found or appends a new entry. Merge goes
 * through the same setters, so uniqueness holds however a list is built. Array order is
 * first-insertion order, and the templates in the header send entries in that order.
 */
#include "veskCore/veskRenderStateList.h"

namespace Vesk {

CRenderStateList& CRenderStateList::operator=(const CRenderStateList& p_krOther)
{
    if (this != &p_krOther) {
        m_vxValues = p_krOther.m_vxValues;
        m_vxSamplers = p_krOther.m_vxSamplers;
        m_vxStages = p_krOther.m_vxStages;
    }
    return *this;
}

int32_t CRenderStateList::SetValue(const CRenderStateValue& p_krEntry)
{
    if (p_krEntry.m_iState == kiNoState) {
        return -1;
    }
    int32_t iIndex = FindValue(p_krEntry.m_iState);
    if (iIndex < 0) {
        iIndex = m_vxValues.AddEntry(p_krEntry);
    } else {
        // Only the value changes; the entry keeps its index and thus its place in the sending
        // order.
        m_vxValues[iIndex].m_iValue = p_krEntry.m_iValue;
    }
    return iIndex;
}

CSamplerStateValue* CRenderStateList::SetSampler(const CSamplerStateValue& p_krEntry)
{
    if (p_krEntry.m_iState == kiNoState) {
        return nullptr;
    }
    const int32_t iFound = FindSampler(p_krEntry.m_iState, p_krEntry.m_iSampler);
    const int32_t iIndex = iFound >= 0 ? iFound : m_vxSamplers.AddEntry(p_krEntry);
    // For an appended entry this rewrites the same value; for a found one it is the actual update.
    // The address is taken only after AddEntry, since growing may move the array.
    m_vxSamplers[iIndex].m_iValue = p_krEntry.m_iValue;
    return &m_vxSamplers[iIndex];
}

CStageStateValue* CRenderStateList::Set(const CStageStateValue& p_krEntry)
{
    if (p_krEntry.m_iState == kiNoState) {
        return nullptr;
    }
    const int32_t iFound = FindStage(p_krEntry.m_iState, p_krEntry.m_iStage);
    const int32_t iIndex = iFound >= 0 ? iFound : m_vxStages.AddEntry(p_krEntry);
    m_vxStages[iIndex].m_iValue = p_krEntry.m_iValue;
    return &m_vxStages[iIndex];
}

void CRenderStateList::Merge(const CRenderStateList& p_krOther)
{
    // A list merged into itself is unchanged; returning early also keeps
    // the loops from reading entries that a growing array has moved.
    if (this == &p_krOther) {
        return;
    }
    for (const CRenderStateValue& krEntry : p_krOther.m_vxValues) {
        // Merging {7=1, 8=3} into {7=0, 9=2} gives {7=1, 9=2, 8=3}: the other list wins, but
        // existing entries keep their positions.
        SetValue(krEntry);
    }
    for (const CSamplerStateValue& krEntry : p_krOther.m_vxSamplers) {
        SetSampler(krEntry);
    }
    for (const CStageStateValue& krEntry : p_krOther.m_vxStages) {
        Set(krEntry);
    }
}

int32_t CRenderStateList::FindValue(int32_t p_iState) const
{
    for (int32_t i = 0; i < m_vxValues.NumEntries(); ++i) {
        if (m_vxValues[i].m_iState == p_iState) {
            return i;
        }
    }
    return -1;
}

int32_t CRenderStateList::FindSampler(int32_t p_iState, int32_t p_iSampler) const
{
    for (int32_t i = 0; i < m_vxSamplers.NumEntries(); ++i) {
        // Both parts must match, so one state may appear once per sampler. A sampler of -1 is
        // compared like any other number, so such an entry is stored, though Apply leaves it out.
        if (m_vxSamplers[i].m_iState == p_iState && m_vxSamplers[i].m_iSampler == p_iSampler) {
            return i;
        }
    }
    return -1;
}

int32_t CRenderStateList::FindStage(int32_t p_iState, int32_t p_iStage) const
{
    for (int32_t i = 0; i < m_vxStages.NumEntries(); ++i) {
        if (m_vxStages[i].m_iState == p_iState && m_vxStages[i].m_iStage == p_iStage) {
            return i;
        }
    }
    return -1;
}

void CRenderStateList::Clear()
{
    m_vxValues.Clear();
    m_vxSamplers.Clear();
    m_vxStages.Clear();
}

}  // namespace Vesk
