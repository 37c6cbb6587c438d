/*
 * Keeps undo steps in an array where m_iCurrent is the newest accepted step and a pending one sits
 * just above it. BeginStep opens that slot, Add2Step fills it, and AcceptStep titles it and moves
 * m_iCurrent up, while CancelStep throws it away. UndoStep removes the current step, runs its
 * entries and destroys them. Each held entry points back to its buffer, so one deleted from
 * outside can take itself out.
 */
#include "editor/clnUndoBuffer.h"

#include <algorithm>
#include <utility>

namespace cln {

CUndoEntry::~CUndoEntry()
{
    if (m_pxBuffer != nullptr) {
        m_pxBuffer->Forget(this);
    }
}

void CUndoBuffer::Forget(CUndoEntry* p_pxEntry)
{
    for (SStep& rxStep : m_vxSteps) {
        std::vector<CUndoEntry*>& rvpxEntries = rxStep.m_vpxEntries;
        rvpxEntries.erase(std::remove(rvpxEntries.begin(), rvpxEntries.end(), p_pxEntry), rvpxEntries.end());
    }
    if (m_pvpxUndoing != nullptr) {
        // Nulled rather than erased, because UndoStep is walking this list by index.
        std::replace(m_pvpxUndoing->begin(), m_pvpxUndoing->end(), p_pxEntry, static_cast<CUndoEntry*>(nullptr));
    }
}

void CUndoBuffer::BeginStep()
{
    DropTerrainSteps();
    m_vxSteps.insert(m_vxSteps.begin() + (m_iCurrent + 1), SStep());
    m_bPending = true;
}

void CUndoBuffer::DropTerrainSteps()
{
    int32_t iSeen = 0;
    // Counts from the newest step down. With terrain steps at 0 to 10, index 0 is the eleventh
    // seen and goes, and m_iCurrent drops from 10 to 9.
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
        if (p_pxEntry->GetScriptInstance() == nullptr) {
            delete p_pxEntry;
        }
        return 0;
    }
    std::vector<CUndoEntry*>& rvpxEntries = m_vxSteps[static_cast<size_t>(m_iCurrent + 1)].m_vpxEntries;
    // Forgetting before the push keeps an entry from being listed twice, even when it is already
    // in this step.
    if (p_pxEntry->m_pxBuffer != nullptr) {
        // Held already (here or by another buffer): it moves to this step.
        p_pxEntry->m_pxBuffer->Forget(p_pxEntry);
    }
    p_pxEntry->m_pxBuffer = this;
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
    // A pending step is discarded even when there is nothing to undo.
    CancelStep();
    if (m_iCurrent < 0) {
        return false;
    }
    // Out of the array before the entries run: a script entry's Undo may
    // open, fill or accept a step of its own.
    SStep xStep = std::move(m_vxSteps[static_cast<size_t>(m_iCurrent)]);
    m_vxSteps.erase(m_vxSteps.begin() + m_iCurrent);
    --m_iCurrent;
    m_pvpxUndoing = &xStep.m_vpxEntries;
    // Newest first, so each entry finds the state it left behind.
    for (size_t i = xStep.m_vpxEntries.size(); i-- > 0;) {
        CUndoEntry* pxEntry = xStep.m_vpxEntries[i];
        CClassInstance* pxInstance = pxEntry != nullptr ? pxEntry->GetScriptInstance() : nullptr;
        if (pxEntry == nullptr) {
            continue;
        }
        if (pxInstance == nullptr) {
            pxEntry->Undo();
        } else if (m_pxScripts != nullptr) {
            m_pxScripts->CallUndo(*pxInstance);
        }
    }
    m_pvpxUndoing = nullptr;
    DestroyStep(xStep);
    Changed();
    return true;
}

YStr CUndoBuffer::GetUndoTitle(int32_t p_iStepIdx) const
{
    // In 64 bits because the subtraction precedes the range check. With m_iCurrent 2, index 0
    // gives step 2, and index 3 gives -1 and an empty title.
    const int64_t iIndex = static_cast<int64_t>(m_iCurrent) - p_iStepIdx;
    if (p_iStepIdx < 0 || iIndex < 0 || iIndex > m_iCurrent) {
        return YStr();
    }
    return m_vxSteps[static_cast<size_t>(iIndex)].m_sTitle;
}

void CUndoBuffer::Clear()
{
    // Moved out first, so anything called while the entries are destroyed finds an empty buffer.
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
    if (p_pxEntry == nullptr) {
        return;
    }
    // Cut before the delete or release, so the entry's destructor does not call Forget on the list
    // DestroyStep is looping over.
    p_pxEntry->m_pxBuffer = nullptr;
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
