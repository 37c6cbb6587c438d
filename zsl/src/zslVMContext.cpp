/*
 * Holds the execution state of one script thread of control: the registers, the value stack, the
 * call stack and the list of temporary instances. PushFrame saves the caller's registers and
 * installs the callee's, Run executes until a stop or an unwind is requested, and PopFrame
 * restores what was saved. Errors do not throw: they set m_bUnwind, and Run then closes script
 * frames back to the native caller, freeing what the skipped code would have freed. Limits on
 * depth, instructions, sleep and stack come from the process and do not apply without one.
 */
#include "zsl/zslVMContext.h"

#include "yem/yLog.h"
#include "zsl/zslInstance.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"
#include "zslInterpOps.h"
#include "zslVMContextFast.h"

CVMContext::CVMContext(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess)
{
    m_xStack.Reserve(GetStackReservation());
}

// A negative limit, a missing process or a limit of kiMaxCells and more all give kiMaxCells.
int32_t CVMContext::GetStackReservation() const
{
    const int32_t iLimit = m_pxProcess != nullptr ? m_pxProcess->m_iStackSizeLimit : -1;
    return iLimit >= 0 && iLimit < CVMStack::kiMaxCells ? iLimit : CVMStack::kiMaxCells;
}

CVMContext::~CVMContext()
{
    // Temporaries and consumed reference results still waiting for a
    // release instruction; the context's end is the last one.
    ReleaseTemporaries();
    delete m_pxTemps;
    delete m_pxSpareValue;
}

// Returns false so that PushFrame can pass it straight on. The caller's registers are still
// untouched at this point, so the unwind starts from the calling frame.
bool CVMContext::RefuseFrame(int32_t p_iCode)
{
    // The frame is not opened, so the depth counts only open frames.
    --m_iCallDepth;
    if (m_pxProcess != nullptr) {
        ReportVMError(&m_pxProcess->GetMonitor(), this, p_iCode, true);
    }
    m_bUnwind = true;
    return false;
}

bool CVMContext::PushFrame(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS, int32_t p_iIP, int32_t p_iFP,
                           int32_t p_iVI)
{
    // Counted before the checks, so the statistic below includes a refused call. With a limit of
    // 100 the 101st nested frame is refused; -1 means no limit.
    ++m_iCallDepth;
    if (m_pxProcess != nullptr) {
        if (m_iCallDepth > m_pxProcess->m_iMaxCallDepthReached) {
            m_pxProcess->m_iMaxCallDepthReached = m_iCallDepth;
        }
        const int32_t iLimit = m_pxProcess->m_iCallDepthLimit;
        if (iLimit != -1 && iLimit < m_iCallDepth) {
            return RefuseFrame(kiVMErrCallDepth);
        }
    }
    // An FP equal to the top is valid: the frame then starts out empty.
    if (p_iFP < 0 || p_iFP > m_xStack.GetTop()) {
        return RefuseFrame(kiVMErrStackCorrupted);
    }
    // One check for every word the frame may save.
    if (!m_xCallStack.MakeRoom(kiMaxFrameWords)) {
        return RefuseFrame(kiVMErrCallDepth);
    }
    if (m_pxCS == nullptr) {
        // Only on an idle context is no stack address out: a native call
        // from running script code (after its marker frame) must not move
        // the block, or the caller's boxed locals dangle. The storage
        // follows a changed limit at the next outermost call.
        if (m_iCallDepth == 1) {
            m_xStack.Reserve(GetStackReservation());
            BeginEntry();
        }
        // The entry is named after the first frame with code since BeginEntry; a marker frame
        // passes no code and leaves the name open.
        if (p_pxCS != nullptr && !m_bEntryNamed) {
            NameEntry(p_pxCC, p_iVI);
        }
        // With a current m_iVI of -1 the frame is marked so that its PopFrame requests a stop
        // instead of clearing the registers.
        const uint32_t iFlags = kiFrameTopLevel | (m_iVI == -1 ? kiFrameStopOnClose : 0);
        m_pxCC = p_pxCC;
        m_pxCI = p_pxCI;
        m_pxCS = p_pxCS;
        m_iIP = p_iIP;
        m_iFP = p_iFP;
        m_iVI = p_iVI;
        // The list goes, its instances are not deleted.
        delete m_pxTemps;
        m_pxTemps = nullptr;
        m_iInstructionCount = 0;
        m_bUnwind = false;
        m_xCallStack.PushReserved(iFlags);
        return true;
    }
    uint32_t iFlags = SaveRegisters(p_pxCC, p_pxCI, p_pxCS);
    // IP and FP share one word if both fit in 16 bits: IP 5 and FP 3 become 5 * 65536 + 3 =
    // 327683. The unsigned casts send negative values to the two-word form.
    if (static_cast<uint32_t>(m_iIP) <= 0xFFFF && static_cast<uint32_t>(m_iFP) <= 0xFFFF) {
        m_xCallStack.PushReserved((static_cast<VMCell>(static_cast<uint32_t>(m_iIP)) << 16) |
                                  static_cast<uint32_t>(m_iFP));
        iFlags |= kiFramePackedIPFP;
    } else {
        m_xCallStack.PushReserved(CellFromInt(m_iIP));
        m_xCallStack.PushReserved(CellFromInt(m_iFP));
    }
    // A zero count is not stored; the flag tells the reader of the frame that the word is absent.
    if (m_iInstructionCount != 0) {
        m_xCallStack.PushReserved(m_iInstructionCount);
        m_iInstructionCount = 0;
    } else {
        iFlags |= kiFrameNoCount;
    }
    m_iIP = p_iIP;
    m_iFP = p_iFP;
    // The flags go last because PopFrame reads them first to learn which words lie below. The
    // upper 16 bits carry the caller's m_iVI, which must be saved before it is overwritten.
    m_xCallStack.PushReserved(iFlags | (static_cast<uint32_t>(m_iVI) << 16));
    m_iVI = p_iVI;
    return true;
}

// Does nothing on an empty call stack. With p_bKeep set, a top-level frame leaves its temporaries
// to the caller.
void CVMContext::PopFrame(bool p_bKeep)
{
    if (m_xCallStack.GetTop() == 0) {
        return;
    }
    --m_iCallDepth;
    const uint32_t iFlags = static_cast<uint32_t>(m_xCallStack.PopDW());
    // Must run before the count is reset or replaced by the caller's.
    NoteInstructions();
    if ((iFlags & kiFrameTopLevel) != 0) {
        if (!p_bKeep) {
            ReleaseScriptFrameTemporaries();
        }
        if ((iFlags & kiFrameStopOnClose) != 0) {
            // The registers keep their values on this path; Run sees the flag and leaves its loop.
            m_bStop = true;
            return;
        }
        m_pxCC = nullptr;
        m_pxCI = nullptr;
        m_pxCS = nullptr;
        m_iIP = m_iFP = m_iVI = 0;
        m_iInstructionCount = 0;
        // Deferred deletions wait until the process's default context has no frame left.
        if (m_xCallStack.GetTop() == 0 && m_pxProcess != nullptr && &m_pxProcess->GetDefCtx() == this) {
            m_pxProcess->DeleteDeferred();
        }
        return;
    }
    RestoreRegisters(iFlags, p_bKeep);
}

// Tells whether the current frame or a suspended one runs on this instance. It reads the saved
// frames from the top down without popping them.
bool CVMContext::RunsMethodOn(const CClassInstance* p_pkLevel) const
{
    if (p_pkLevel == nullptr) {
        return false;
    }
    if (m_pxCI == p_pkLevel) {
        return true;
    }
    const VMCell* pkCells = m_xCallStack.GetCells();
    for (int32_t iTop = m_xCallStack.GetTop(); iTop > 0;) {
        const uint32_t iFlags = static_cast<uint32_t>(pkCells[iTop - 1]);
        // The flag word is on top of its frame and gives the number of words below it. With iTop
        // at 10 and four saved words, the flags are in cell 9 and the frame starts at cell 5.
        const int32_t iBottom = (iFlags & kiFrameTopLevel) != 0 ? iTop - 1 : iTop - 1 - kxZslFrameWords.Of(iFlags);
        if (iBottom < 0) {
            return false;
        }
        // A frame stores its CI only if it was neither null nor the same as the callee's; in the
        // latter case the comparison was already made one level up.
        const bool bSavedCI = (iFlags & (kiFrameTopLevel | kiFrameNullCI | kiFrameSameCI)) == 0;
        // A saved CC takes the first word and moves the CI to the second.
        const int32_t iCI = iBottom + ((iFlags & kiFrameSameCC) != 0 ? 0 : 1);
        if (bSavedCI && PointerFromCell<CClassInstance>(pkCells[iCI]) == p_pkLevel) {
            return true;
        }
        iTop = iBottom;
    }
    return false;
}

// Keeps two counts: one that PushFrame saves and restarts for each frame, and one for the whole
// call from native code. A limit of 1000 lets 1000 instructions pass and stops at the next.
bool CVMContext::CountInstruction()
{
    ++m_iInstructionCount;
    ++m_iEntryInstructions;
    const int32_t iLimit = m_pxProcess != nullptr ? m_pxProcess->m_iInstructionLimit : -1;
    if (iLimit >= 0 && m_iInstructionCount > static_cast<uint32_t>(iLimit)) {
        ReportVMError(&m_pxProcess->GetMonitor(), this, kiVMErrInstructions, true);
        m_bUnwind = true;
        return false;
    }
    const int64_t iBound = m_pxProcess != nullptr ? m_pxProcess->m_iEntryInstructionBound : -1;
    if (iBound >= 0 && m_iEntryInstructions > static_cast<uint64_t>(iBound)) {
        RaiseEntryBound(iBound, "instructions");
        return false;
    }
    return true;
}

// Gives the smaller of what the frame and the entry have left, with ~0u standing for no frame
// limit. At limit 1000 and count 990 the frame has 10 left.
uint32_t CVMContext::GetInstructionBudget() const
{
    const int32_t iLimit = m_pxProcess != nullptr ? m_pxProcess->m_iInstructionLimit : -1;
    uint32_t iLeft = ~0u;
    if (iLimit >= 0) {
        // Compared before subtracting, because an unsigned difference would wrap to a huge budget
        // once the limit is passed.
        iLeft = m_iInstructionCount < static_cast<uint32_t>(iLimit)
                    ? static_cast<uint32_t>(iLimit) - m_iInstructionCount
                    : 0u;
    }
    const uint32_t iEntryLeft = GetEntryBudget();
    return iEntryLeft < iLeft ? iEntryLeft : iLeft;
}

// PushFrame calls this only for the outermost frame, so script that native code calls from within
// a running script draws on the same totals.
void CVMContext::BeginEntry()
{
    m_iEntryInstructions = 0;
    m_iEntrySleptMs = 0;
    m_pxEntryCC = nullptr;
    m_iEntryVI = 0;
    m_bEntryNamed = false;
    m_bEntryReported = false;
}

void CVMContext::NameEntry(CClassDesc* p_pxCC, int32_t p_iVI)
{
    m_pxEntryCC = p_pxCC;
    m_iEntryVI = p_iVI;
    m_bEntryNamed = true;
}

void CVMContext::RaiseEntryBound(int64_t p_iBound, const char* p_pkUnit)
{
    if (m_pxProcess == nullptr) {
        m_bUnwind = true;
        return;
    }
    // The log line appears once per entry, but the error and the unwind follow each time the bound
    // is hit.
    if (!m_bEntryReported) {
        m_bEntryReported = true;
        m_pxProcess->Log("Zsl.VM", kiLogError, "Script call %s ended: more than %lld %s in one call from native code",
                         GetEntryText().c_str(), static_cast<long long>(p_iBound), p_pkUnit);
    }
    ReportVMError(&m_pxProcess->GetMonitor(), this, kiVMErrInstructions, true);
    m_bUnwind = true;
}

// Returns true if the sleep fits the bound, otherwise cuts it to what is left and starts an
// unwind. With a bound of 1000 and 900 already slept, a request for 300 becomes 100 and the result
// is false.
bool CVMContext::ChargeSleep(int32_t& p_riMs)
{
    const int32_t iBound = m_pxProcess != nullptr ? m_pxProcess->m_iEntrySleepBoundMs : -1;
    if (iBound < 0 || p_riMs <= 0) {
        return true;
    }
    // Yields 0 rather than a negative rest if the bound was lowered below the time already slept.
    const int64_t iLeft = iBound > m_iEntrySleptMs ? iBound - m_iEntrySleptMs : 0;
    if (p_riMs <= iLeft) {
        m_iEntrySleptMs += p_riMs;
        return true;
    }
    p_riMs = static_cast<int32_t>(iLeft);
    m_iEntrySleptMs = iBound;
    RaiseEntryBound(iBound, "ms of sleep");
    return false;
}

void CVMContext::RaiseStackOverflow(int32_t p_iTop)
{
    if (m_pxProcess != nullptr) {
        // The statistic shows the height the script asked for.
        NoteStackHeight();
        if (p_iTop + 1 > m_pxProcess->m_iMaxStackReached) {
            m_pxProcess->m_iMaxStackReached = p_iTop + 1;
        }
        ReportVMError(&m_pxProcess->GetMonitor(), this, kiVMErrStackSize, true);
    }
    // Set without a process too, so the script ends even if no error can be reported.
    m_bUnwind = true;
}

void CVMContext::NoteStackHeight()
{
    if (m_pxProcess != nullptr && m_xStack.GetMax() > m_pxProcess->m_iMaxStackReached) {
        m_pxProcess->m_iMaxStackReached = m_xStack.GetMax();
    }
}

void CVMContext::ReleaseArgumentCopies()
{
    if (m_pxCS == nullptr || m_iFP < 0) {
        return;
    }
    // A procedure starts by copying its object parameters into its first
    // frame slots, one copy per slot; an unwind skips the code that frees
    // them at the end.
    const uint32_t* pkCode = m_pxCS->m_viCode.GetData();
    const int32_t iSize = m_pxCS->m_viCode.NumEntries();
    int32_t iPos = 0;
    // Slots and copy instructions are walked in step, the first copy belonging to the slot at FP.
    // The first instruction that matches neither copy form ends the list.
    for (int32_t iSlot = m_iFP; iSlot < m_xStack.GetTop(); ++iSlot) {
        if (iPos + 2 <= iSize && GetOpcode(pkCode[iPos]) == OP_PTRCOPY) {
            iPos += 2;
        } else if (iPos + 3 <= iSize && GetOpcode(pkCode[iPos]) == OP_DUPI &&
                   GetOpcode(pkCode[iPos + 1]) == OP_INPCOPY) {
            iPos += 3;
        } else {
            return;
        }
        // A copy whose instructions end beyond the current IP has not run, so its slot holds no
        // copy yet. With two-word copies and IP 2, the first is released and the second, ending at
        // 4, is not.
        if (iPos > m_iIP) {
            return;
        }
        CClassInstance* pxCopy = PointerFromCell<CClassInstance>(m_xStack.GetAt(iSlot));
        // Cleared before the Delete so that ReleaseFrameLocals, which scans the same slots next,
        // finds 0 and does not free the instance again.
        m_xStack.SetAt(iSlot, 0);
        if (pxCopy != nullptr) {
            pxCopy->Delete(this);
        }
    }
}

void CVMContext::ReleaseFrameLocals()
{
    if (m_pxCS == nullptr || m_iFP < 0) {
        return;
    }
    // The slots the procedure's own code destroys (locals, temporaries,
    // parameter copies, references to plain locals) hold an instance or 0:
    // an unwind skips those instructions, so they run here.
    const uint32_t* pkCode = m_pxCS->m_viCode.GetData();
    const int32_t iSize = m_pxCS->m_viCode.NumEntries();
    // Advances by whole instructions, since an operand word could look like a destroy opcode. All
    // the code is scanned, whatever the IP, because the slot's content decides.
    for (int32_t iPos = 0; iPos < iSize; iPos += GetInstructionLength(GetOpcode(pkCode[iPos]))) {
        const uint32_t iOpcode = GetOpcode(pkCode[iPos]);
        const int32_t iSlot = m_iFP + static_cast<int32_t>(GetOperand(pkCode[iPos]));
        if ((iOpcode == OP_DESTROYVAR || iOpcode == OP_DESTROYVARSIMPLE) && iSlot < m_xStack.GetTop() &&
            m_xStack.GetAt(iSlot) != 0) {
            zslinterp::DestroyLocal(*this, static_cast<int32_t>(GetOperand(pkCode[iPos])), iOpcode == OP_DESTROYVAR);
        }
    }
}

// Closes script frames until a marker frame without class or an empty call stack is reached.
void CVMContext::UnwindToNative()
{
    int32_t iCallTop = -1;
    while (m_pxCC != nullptr && m_xCallStack.GetTop() > 0) {
        // A script frame's FP is the stack size its caller had.
        iCallTop = m_iFP;
        // The releases need the frame's code and FP, so they have to come before PopFrame replaces
        // them.
        ReleaseArgumentCopies();
        ReleaseFrameLocals();
        ReleaseTemporaries();
        PopFrame(false);
    }
    // iCallTop is now the FP of the last frame closed, so the stack returns to its height before
    // the outermost script call that was unwound.
    if (iCallTop >= 0 && iCallTop < m_xStack.GetTop()) {
        m_xStack.Drop(m_xStack.GetTop() - iCallTop);
    }
    m_bUnwind = false;
}

// Returns false if the call was unwound and true if it ended normally or there was nothing to run.
bool CVMContext::Run()
{
    if (m_pxCC == nullptr) {
        return true;
    }
    bool bCompleted = true;
    for (;;) {
        // Tested before the stop flag, so an error is not mistaken for a normal end if both are
        // set.
        if (m_bUnwind) {
            UnwindToNative();
            bCompleted = false;
            break;
        }
        if (m_bStop) {
            break;
        }
        // Native code may have pushed past the reserved stack.
        if (m_xStack.TakeOverflow()) {
            RaiseStackOverflow(m_xStack.GetTop());
            // The flag just set sends the next round into the unwind branch.
            continue;
        }
        // Looked up on each round, so with a debug hook present the code advances through Step
        // instead of Interpret.
        if (m_pxProcess != nullptr && m_pxProcess->GetMonitor().GetDebugHook() != nullptr) {
            Step();
        } else {
            Interpret();
        }
    }
    NoteStackHeight();
    m_bStop = false;
    return bCompleted;
}

void CVMContext::EndCall()
{
    Run();
    PopFrame(false);
    // PopFrame may have requested a stop for this frame, and that must not end the next Run early.
    m_bStop = false;
}

void CVMContext::AddTemporary(CClassInstance* p_pxInstance)
{
    if (m_pxTemps == nullptr) {
        m_pxTemps = new CTempList;
    }
    m_pxTemps->AddEntry(p_pxInstance);
}

// Takes the instance off the list without deleting it, so releasing it is then up to the caller.
// False if it was not listed.
bool CVMContext::TakeTemporary(CClassInstance* p_pxInstance)
{
    const int32_t iIndex = m_pxTemps != nullptr ? m_pxTemps->FindEntry(p_pxInstance) : -1;
    if (iIndex < 0) {
        return false;
    }
    m_pxTemps->DeleteEntry(iIndex);
    return true;
}

void CVMContext::ReleaseTemporaries()
{
    if (m_pxTemps == nullptr) {
        return;
    }
    // Take the list first: a Delete may run code that adds temporaries.
    CTempList vpxTemps;
    vpxTemps = *m_pxTemps;
    m_pxTemps->Clear();
    for (CClassInstance* pxInstance : vpxTemps) {
        if (pxInstance != nullptr) {
            pxInstance->Delete(this);
        }
    }
}

void CVMContext::ReleaseScriptFrameTemporaries()
{
    // A marker frame's temporaries may be the result its native caller
    // still reads.
    if (m_pxCS != nullptr && m_pxTemps != nullptr && m_pxTemps->NumEntries() > 0) {
        ReleaseTemporaries();
    }
}

// Duplicates the registers and both stacks. Pointers are copied as they are, so both contexts
// refer to the same instances and code.
void CVMContext::CopyFrom(const CVMContext& p_krOther)
{
    m_pxCC = p_krOther.m_pxCC;
    m_pxCI = p_krOther.m_pxCI;
    m_pxCS = p_krOther.m_pxCS;
    m_iIP = p_krOther.m_iIP;
    m_iFP = p_krOther.m_iFP;
    m_iVI = p_krOther.m_iVI;
    m_iInstructionCount = p_krOther.m_iInstructionCount;
    m_bStop = p_krOther.m_bStop;
    m_bUnwind = p_krOther.m_bUnwind;
    m_iCallDepth = p_krOther.m_iCallDepth;
    m_xStack.CopyFrom(p_krOther.m_xStack);
    m_xCallStack.CopyFrom(p_krOther.m_xCallStack);
    m_pxProcess = p_krOther.m_pxProcess;
    // The temporaries stay with their owner: a copy never frees them.
    delete m_pxTemps;
    m_pxTemps = nullptr;
}
