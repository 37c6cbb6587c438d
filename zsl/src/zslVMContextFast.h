#pragma once
// The frame work of CVMContext that the interpreter inlines: saving and
// restoring registers, and the script-to-script call and return. Only the
// context and the interpreter include this. Forced inline: the
// interpreter's loop is too large for the compiler to inline them itself,
// and a call per script call costs a fifth of its time.
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"

[[gnu::always_inline]] inline uint32_t CVMContext::SaveRegisters(CClassDesc* p_pxCC, CClassInstance* p_pxCI,
                                                                 CProcCode* p_pxCS)
{
    uint32_t iFlags = 0;
    if (p_pxCC == m_pxCC) {
        iFlags |= kiFrameSameCC;
    } else {
        m_xCallStack.PushReserved(CellFromPointer(m_pxCC));
        m_pxCC = p_pxCC;
    }
    if (m_pxCI == nullptr) {
        m_pxCI = p_pxCI;
        iFlags |= kiFrameNullCI;
    } else if (p_pxCI == m_pxCI) {
        iFlags |= kiFrameSameCI;
    } else {
        m_xCallStack.PushReserved(CellFromPointer(m_pxCI));
        m_pxCI = p_pxCI;
    }
    if (m_pxTemps != nullptr && m_pxTemps->NumEntries() > 0) {
        m_xCallStack.PushReserved(CellFromPointer(m_pxTemps));
        m_pxTemps = nullptr;
    } else {
        iFlags |= kiFrameNoTemps;
    }
    if (p_pxCS == m_pxCS) {
        iFlags |= kiFrameSameCS;
    } else {
        m_xCallStack.PushReserved(CellFromPointer(m_pxCS));
        m_pxCS = p_pxCS;
    }
    return iFlags;
}

[[gnu::always_inline]] inline void CVMContext::RestoreRegisters(uint32_t p_iFlags, bool p_bKeep)
{
    m_iInstructionCount = (p_iFlags & kiFrameNoCount) != 0 ? 0 : static_cast<uint32_t>(m_xCallStack.PopDW());
    m_iVI = static_cast<int32_t>(p_iFlags >> 16);
    if ((p_iFlags & kiFramePackedIPFP) != 0) {
        const uint32_t iWord = static_cast<uint32_t>(m_xCallStack.PopDW());
        m_iIP = static_cast<int32_t>(iWord >> 16);
        m_iFP = static_cast<int32_t>(iWord & 0xFFFF);
    } else {
        m_iFP = IntFromCell(m_xCallStack.PopDW());
        m_iIP = IntFromCell(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameSameCS) == 0) {
        m_pxCS = PointerFromCell<CProcCode>(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameNoTemps) == 0) {
        if (!p_bKeep) {
            delete m_pxTemps;
        }
        m_pxTemps = PointerFromCell<CTempList>(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameNullCI) != 0) {
        m_pxCI = nullptr;
    } else if ((p_iFlags & kiFrameSameCI) == 0) {
        m_pxCI = PointerFromCell<CClassInstance>(m_xCallStack.PopDW());
    }
    if ((p_iFlags & kiFrameSameCC) == 0) {
        m_pxCC = PointerFromCell<CClassDesc>(m_xCallStack.PopDW());
    }
}

inline void CVMContext::NoteInstructions()
{
    if (m_iInstructionCount != 0 && m_pxProcess != nullptr &&
        static_cast<int64_t>(m_iInstructionCount) > m_pxProcess->m_iMaxInstructionsReached) {
        m_pxProcess->m_iMaxInstructionsReached = static_cast<int32_t>(m_iInstructionCount);
    }
}

[[gnu::always_inline]] inline bool CVMContext::TryPushCallFrame(CClassDesc* p_pxCC, CClassInstance* p_pxCI,
                                                                CProcCode* p_pxCS, int32_t p_iVI)
{
    CZSLProcess* pxProcess = m_pxProcess;
    const int32_t iDepth = m_iCallDepth + 1;
    const int32_t iFP = m_xStack.GetTop();
    if (pxProcess == nullptr || m_pxCS == nullptr ||
        (pxProcess->m_iCallDepthLimit != -1 && pxProcess->m_iCallDepthLimit < iDepth) ||
        static_cast<uint32_t>(m_iIP) > 0xFFFF || static_cast<uint32_t>(m_iFP) > 0xFFFF ||
        !m_xCallStack.MakeRoom(kiMaxFrameWords)) {
        return false;
    }
    m_iCallDepth = iDepth;
    if (iDepth > pxProcess->m_iMaxCallDepthReached) {
        pxProcess->m_iMaxCallDepthReached = iDepth;
    }
    const uint32_t iFlags =
        SaveRegisters(p_pxCC, p_pxCI, p_pxCS) | kiFramePackedIPFP | (m_iInstructionCount == 0 ? kiFrameNoCount : 0);
    m_xCallStack.PushReserved((static_cast<VMCell>(static_cast<uint32_t>(m_iIP)) << 16) | static_cast<uint32_t>(m_iFP));
    if (m_iInstructionCount != 0) {
        m_xCallStack.PushReserved(m_iInstructionCount);
        m_iInstructionCount = 0;
    }
    m_xCallStack.PushReserved(iFlags | (static_cast<uint32_t>(m_iVI) << 16));
    m_iIP = 0;
    m_iFP = iFP;
    m_iVI = p_iVI;
    return true;
}

[[gnu::always_inline]] inline bool CVMContext::TryPopCallFrame()
{
    if (m_xCallStack.GetTop() == 0) {
        return false;
    }
    const uint32_t iFlags = static_cast<uint32_t>(m_xCallStack.Peek(0));
    if ((iFlags & kiFrameTopLevel) != 0) {
        return false;
    }
    m_xCallStack.PopDW();
    --m_iCallDepth;
    NoteInstructions();
    RestoreRegisters(iFlags, false);
    return true;
}
