/*
 * Saves and restores the VM registers as variable-length frames on m_xCallStack. A push writes the
 * changed registers from the bottom up (CC, CI, temporaries, CS, then IP with FP, the instruction
 * count and a flags word on top), and a pop reads the flags first, then takes the words in exactly
 * the reverse order, so both sides must change together. The Try functions test every condition
 * before they touch a register and return false with the registers as they were. A lean frame is
 * the same layout without the CC, CI and temporaries words.
 */
#pragma once
// The frame work of CVMContext that the interpreter inlines: saving and
// restoring registers, and the script-to-script call and return. Only the
// context and the interpreter include this. Forced inline: the
// interpreter's loop is too large for the compiler to inline them itself,
// and a call per script call costs a fifth of its time.
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"

#include <algorithm>

// Switches CC, CI and CS to the callee and pushes only the old values that differ. The caller must
// have made room on the call stack first, and must push the IP/FP word, the count and the returned
// flags afterwards.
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
    // A null CI costs a flag instead of a word, whatever the new CI is, so this test comes before
    // the comparison.
    if (m_pxCI == nullptr) {
        m_pxCI = p_pxCI;
        iFlags |= kiFrameNullCI;
    } else if (p_pxCI == m_pxCI) {
        iFlags |= kiFrameSameCI;
    } else {
        m_xCallStack.PushReserved(CellFromPointer(m_pxCI));
        m_pxCI = p_pxCI;
    }
    // Only a list with entries is saved and detached. An empty one stays in the register for the
    // callee to use.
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

// The words a frame saved below its flags word: seven, less one for each
// register kept (CC, CI, CS, temporaries), IP and FP packed, no count.
constexpr int32_t ZslCountFrameWords(uint32_t p_iFlags)
{
    // The seven are CC, CI, temporaries, CS, IP, FP and the count. Flags 0x1A6 (same CC, null CI,
    // packed, no count, no temporaries) give 7 - 5 = 2 words: CS and the IP/FP word. The two CI
    // flags share one term because either stands for the same missing word.
    return 7 - ((p_iFlags & CVMContext::kiFrameSameCC) != 0 ? 1 : 0) -
           ((p_iFlags & (CVMContext::kiFrameNullCI | CVMContext::kiFrameSameCI)) != 0 ? 1 : 0) -
           ((p_iFlags & CVMContext::kiFrameSameCS) != 0 ? 1 : 0) -
           ((p_iFlags & CVMContext::kiFramePackedIPFP) != 0 ? 1 : 0) -
           ((p_iFlags & CVMContext::kiFrameNoCount) != 0 ? 1 : 0) -
           ((p_iFlags & CVMContext::kiFrameNoTemps) != 0 ? 1 : 0);
}

// The same by flag bits 1-8, one load per return.
struct CZslFrameWordTable
{
    constexpr CZslFrameWordTable() : m_aiWords()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            m_aiWords[i] = static_cast<uint8_t>(ZslCountFrameWords(i << 1));
        }
    }
    // The shift drops the top-level bit and the mask drops 0x200 and the VI bits, none of which
    // changes the word count: 0x1A6 looks up entry 0xD3.
    int32_t Of(uint32_t p_iFlags) const { return m_aiWords[(p_iFlags >> 1) & 0xFF]; }

    uint8_t m_aiWords[256];
};
static_assert(CVMContext::kiFrameNoTemps < 0x200, "the table covers every flag that saves a word");
inline constexpr CZslFrameWordTable kxZslFrameWords;

// Expects the flags word to be off the stack already, with the frame's saved words at the top.
[[gnu::always_inline]] inline void CVMContext::RestoreRegisters(uint32_t p_iFlags, bool p_bKeep)
{
    // One bounds check for the whole frame. A frame cut short reads 0 for
    // its missing lower words, as pops of an empty stack give.
    const int32_t iTop = m_xCallStack.GetTop();
    const int32_t iWords = kxZslFrameWords.Of(p_iFlags);
    VMCell aiShort[kiMaxFrameWords];
    const VMCell* pkWord = m_xCallStack.GetCells() + iTop;
    // With three words expected and one present, the real word lands at the end of aiShort and is
    // read first; the other two read 0.
    if (iWords > iTop) {
        std::fill(aiShort, aiShort + kiMaxFrameWords - iTop, VMCell(0));
        std::copy(pkWord - iTop, pkWord, aiShort + kiMaxFrameWords - iTop);
        pkWord = aiShort + kiMaxFrameWords;
    }
    // The top drops by the whole frame at once, while pkWord goes on reading down from the old
    // top.
    m_xCallStack.SetTop(iWords > iTop ? 0 : iTop - iWords);
    m_iInstructionCount = (p_iFlags & kiFrameNoCount) != 0 ? 0 : static_cast<uint32_t>(*--pkWord);
    m_iVI = static_cast<int32_t>(p_iFlags >> 16);
    if ((p_iFlags & kiFramePackedIPFP) != 0) {
        const uint32_t iWord = static_cast<uint32_t>(*--pkWord);
        m_iIP = static_cast<int32_t>(iWord >> 16);
        m_iFP = static_cast<int32_t>(iWord & 0xFFFF);
    } else {
        m_iFP = IntFromCell(*--pkWord);
        m_iIP = IntFromCell(*--pkWord);
    }
    if ((p_iFlags & kiFrameSameCS) == 0) {
        m_pxCS = PointerFromCell<CProcCode>(*--pkWord);
    }
    if ((p_iFlags & kiFrameNoTemps) == 0) {
        // The callee's list is released before the register is overwritten with the caller's,
        // since nothing else here refers to it.
        if (!p_bKeep) {
            ReleaseScriptFrameTemporaries();
            delete m_pxTemps;
        }
        m_pxTemps = PointerFromCell<CTempList>(*--pkWord);
    }
    if ((p_iFlags & kiFrameNullCI) != 0) {
        m_pxCI = nullptr;
    } else if ((p_iFlags & kiFrameSameCI) == 0) {
        m_pxCI = PointerFromCell<CClassInstance>(*--pkWord);
    }
    if ((p_iFlags & kiFrameSameCC) == 0) {
        m_pxCC = PointerFromCell<CClassDesc>(*--pkWord);
    }
}

// Instructions this entry may still run: a bound of 1000 with 400 used gives 600, and an overspent
// bound gives 0. ~0u means no bound, so a real remainder is capped one below it.
inline uint32_t CVMContext::GetEntryBudget() const
{
    const int64_t iBound = m_pxProcess != nullptr ? m_pxProcess->m_iEntryInstructionBound : -1;
    if (iBound < 0) {
        return ~0u;
    }
    const uint64_t iBoundCount = static_cast<uint64_t>(iBound);
    const uint64_t iLeft = iBoundCount > m_iEntryInstructions ? iBoundCount - m_iEntryInstructions : 0u;
    return iLeft >= 0xFFFFFFFFu ? 0xFFFFFFFEu : static_cast<uint32_t>(iLeft);
}

// Raises the process maximum to the current frame's count. Pushing a frame restarts the count at 0
// and popping brings the caller's back, so this must run before the restore overwrites it.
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
    // The cast to unsigned also turns away negative IP and FP, which would not fit their 16-bit
    // halves. A depth limit of 100 admits frame 100 and refuses 101; -1 means no limit.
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
    // IP 0x12 with FP 0x34 is stored as 0x00120034.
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

// Closes the top frame, but leaves a top-level frame in place and returns false, as it does on an
// empty stack.
[[gnu::always_inline]] inline bool CVMContext::TryPopCallFrame()
{
    if (m_xCallStack.GetTop() == 0) {
        return false;
    }
    const uint32_t iFlags = static_cast<uint32_t>(m_xCallStack.GetCells()[m_xCallStack.GetTop() - 1]);
    if ((iFlags & kiFrameTopLevel) != 0) {
        return false;
    }
    m_xCallStack.SetTop(m_xCallStack.GetTop() - 1);
    --m_iCallDepth;
    NoteInstructions();
    RestoreRegisters(iFlags, false);
    return true;
}

// Call within the same CC, with no CI and no temporaries to save. The caller passes IP, FP and the
// callee's FP instead of having them read from the registers, and m_pxProcess must be set.
[[gnu::always_inline]] inline bool CVMContext::TryPushLeanFrame(CProcCode* p_pxCS, int32_t p_iVI, uint32_t p_iIP,
                                                                uint32_t p_iFP, uint32_t p_iNewFP)
{
    const int32_t iDepth = m_iCallDepth + 1;
    const int32_t iDepthLimit = m_pxProcess->m_iCallDepthLimit;
    // One comparison covers both values: the OR exceeds 0xFFFF exactly when IP or FP does.
    if (m_pxCI != nullptr || (m_pxTemps != nullptr && m_pxTemps->NumEntries() > 0) ||
        (iDepthLimit != -1 && iDepthLimit < iDepth) || (p_iIP | p_iFP) > 0xFFFF ||
        !m_xCallStack.MakeRoom(kiMaxFrameWords)) {
        return false;
    }
    m_iCallDepth = iDepth;
    if (iDepth > m_pxProcess->m_iMaxCallDepthReached) {
        m_pxProcess->m_iMaxCallDepthReached = iDepth;
    }
    uint32_t iFlags = kiLeanFrameShape;
    if (p_pxCS == m_pxCS) {
        iFlags |= kiFrameSameCS;
    } else {
        m_xCallStack.PushReserved(CellFromPointer(m_pxCS));
        m_pxCS = p_pxCS;
    }
    m_xCallStack.PushReserved((static_cast<VMCell>(p_iIP) << 16) | p_iFP);
    if (m_iInstructionCount != 0) {
        m_xCallStack.PushReserved(m_iInstructionCount);
        m_iInstructionCount = 0;
    } else {
        iFlags |= kiFrameNoCount;
    }
    m_xCallStack.PushReserved(iFlags | (static_cast<uint32_t>(m_iVI) << 16));
    m_iIP = 0;
    m_iFP = static_cast<int32_t>(p_iNewFP);
    m_iVI = p_iVI;
    return true;
}

// Undoes a lean frame and refuses one of any other shape before changing anything. po_rbSameCode
// is written only on success and tells the caller whether m_pxCS stayed the same.
[[gnu::always_inline]] inline bool CVMContext::TryPopLeanFrame(bool& po_rbSameCode)
{
    const int32_t iTop = m_xCallStack.GetTop();
    if (iTop == 0) {
        return false;
    }
    const VMCell* pkWord = m_xCallStack.GetCells() + iTop - 1;
    const uint32_t iFlags = static_cast<uint32_t>(*pkWord);
    // Counts the flags word too, unlike the table: 2 for the same code with no count, 4 when both
    // CS and a count were saved.
    const int32_t iWords = 2 + ((iFlags & kiFrameNoCount) != 0 ? 0 : 1) + ((iFlags & kiFrameSameCS) != 0 ? 0 : 1);
    if ((iFlags & kiLeanFrameMask) != kiLeanFrameShape || iWords > iTop) {
        return false;
    }
    --m_iCallDepth;
    NoteInstructions();
    m_iVI = static_cast<int32_t>(iFlags >> 16);
    m_iInstructionCount = (iFlags & kiFrameNoCount) != 0 ? 0 : static_cast<uint32_t>(*--pkWord);
    const uint32_t iIPFP = static_cast<uint32_t>(*--pkWord);
    m_iIP = static_cast<int32_t>(iIPFP >> 16);
    m_iFP = static_cast<int32_t>(iIPFP & 0xFFFF);
    po_rbSameCode = (iFlags & kiFrameSameCS) != 0;
    if (!po_rbSameCode) {
        m_pxCS = PointerFromCell<CProcCode>(*--pkWord);
    }
    m_xCallStack.SetTop(iTop - iWords);
    // A frame without temporaries of its own left the list where it was.
    m_pxCI = nullptr;
    return true;
}
