#include "editor/clnUndoBuffer.h"

#include <utility>

namespace cln {

void CUndoBuffer::BeginStep()
{
    DropTerrainSteps();
    m_vxSteps.insert(m_vxSteps.begin() + (m_iCurrent + 1), SStep());
    m_bPending = true;
}

void CUndoBuffer::DropTerrainSteps()
{
    int32_t iSeen = 0;
    for (int32_t i = static_cast<int32_t>(m_vxSteps.size()) - 1; i >= 0; --i) {
        if (m_vxSteps[static_cast<size_t>(i)].m_sTitle != kpkTerrainTitle || ++iSeen <= kiMaxTerrainSteps) {
            continue;
        }
        SStep xStep = std::move(m_vxSteps[static_cast<size_t>(i)]);
        m_vxSteps.erase(m_vxSteps.begin() + i);
        --m_iCurrent;
        DestroyStep(xStep);
    }
}

int32_t CUndoBuffer::Add2Step(CUndoEntry* p_pxEntry)
{
    if (p_pxEntry == nullptr) {
        return 0;
    }
    if (!m_bPending) {
        DestroyEntry(p_pxEntry);
        return 0;
    }
    std::vector<CUndoEntry*>& rvpxEntries = m_vxSteps[static_cast<size_t>(m_iCurrent + 1)].m_vpxEntries;
    rvpxEntries.push_back(p_pxEntry);
    return static_cast<int32_t>(rvpxEntries.size());
}

void CUndoBuffer::AcceptStep(const YStr& p_krTitle)
{
    if (!m_bPending || m_vxSteps[static_cast<size_t>(m_iCurrent + 1)].m_vpxEntries.empty()) {
        return;
    }
    m_vxSteps[static_cast<size_t>(m_iCurrent + 1)].m_sTitle = p_krTitle;
    ++m_iCurrent;
    m_bPending = false;
    Changed();
}

void CUndoBuffer::CancelStep()
{
    if (!m_bPending) {
        return;
    }
    SStep xStep = std::move(m_vxSteps[static_cast<size_t>(m_iCurrent + 1)]);
    m_vxSteps.erase(m_vxSteps.begin() + (m_iCurrent + 1));
    m_bPending = false;
    DestroyStep(xStep);
}

bool CUndoBuffer::UndoStep()
{
    CancelStep();
    if (m_iCurrent < 0) {
        return false;
    }
    // Out of the array before the entries run: a script entry's Undo may
    // open, fill or accept a step of its own.
    SStep xStep = std::move(m_vxSteps[static_cast<size_t>(m_iCurrent)]);
    m_vxSteps.erase(m_vxSteps.begin() + m_iCurrent);
    --m_iCurrent;
    for (auto it = xStep.m_vpxEntries.rbegin(); it != xStep.m_vpxEntries.rend(); ++it) {
        CClassInstance* pxInstance = (*it)->GetScriptInstance();
        if (pxInstance == nullptr) {
            (*it)->Undo();
        } else if (m_pxScripts != nullptr) {
            m_pxScripts->CallUndo(*pxInstance);
        }
    }
    DestroyStep(xStep);
    Changed();
    return true;
}

YStr CUndoBuffer::GetUndoTitle(int32_t p_iStepIdx) const
{
    const int64_t iIndex = static_cast<int64_t>(m_iCurrent) - p_iStepIdx;
    if (p_iStepIdx < 0 || iIndex < 0 || iIndex > m_iCurrent) {
        return YStr();
    }
    return m_vxSteps[static_cast<size_t>(iIndex)].m_sTitle;
}

void CUndoBuffer::Clear()
{
    std::vector<SStep> vxSteps = std::move(m_vxSteps);
    m_vxSteps.clear();
    m_iCurrent = -1;
    m_bPending = false;
    for (SStep& rxStep : vxSteps) {
        DestroyStep(rxStep);
    }
}

void CUndoBuffer::DestroyStep(SStep& p_rxStep)
{
    for (CUndoEntry* pxEntry : p_rxStep.m_vpxEntries) {
        DestroyEntry(pxEntry);
    }
    p_rxStep.m_vpxEntries.clear();
}

void CUndoBuffer::DestroyEntry(CUndoEntry* p_pxEntry)
{
    CClassInstance* pxInstance = p_pxEntry->GetScriptInstance();
    if (pxInstance == nullptr) {
        delete p_pxEntry;
    } else if (m_pxScripts != nullptr) {
        m_pxScripts->Release(*pxInstance);
    }
}

void CUndoBuffer::Changed()
{
    if (m_pxScripts != nullptr) {
        m_pxScripts->OnUndoBufferChanged();
    }
}

}  // namespace cln
