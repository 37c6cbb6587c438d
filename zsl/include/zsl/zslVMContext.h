#pragma once
// One thread of script execution: the registers, the call stack of saved
// frames and the operand stack m_xStack. Frames save only the registers
// that change.
//
// Flags word of a saved frame (the caller's VI in bits 16-31):
//   0x001 top-level frame (opened on an idle context; nothing else saved)
//   0x002 CC unchanged          0x004 CI was null      0x008 CI unchanged
//   0x010 CS unchanged          0x020 IP << 16 | FP in one word
//   0x080 instruction count 0   0x100 no temporaries saved
//   0x200 top-level frame opened with VI -1: closing it sets the stop flag
// Saved values, bottom to top: CC, CI, temporaries, CS, IP/FP (one word or
// IP then FP), instruction count, flags word.
//
// Errors that make going on unsafe (call depth, stack size, instructions
// per call, a frame pointer outside the stack) request an unwind: Run then
// closes the script frames down to the native caller's frame, cuts the
// operand stack back to where that call began and returns false.
//
// The operand stack is reserved up to the process's stack-size limit when
// a run starts on an idle context and never moves while script code runs,
// so addresses of its entries stay valid; a push beyond it is error 10.
// A native call made from running script code (its marker frame, then a
// frame with no code below) does not reserve: it is not idle.
//
// Where it is implemented:
//   zslVMContext.cpp       frames (PushFrame, PopFrame), the run loop and
//                          unwinding, the limits, temporaries, CopyFrom
//   zslVMContextFast.h     the frame work the interpreter inlines: saved
//                          registers, the script-to-script call and return
//   zslVMContextCalls.cpp  calls from native code: methods, statics,
//                          construction, deletion, assignment
//   zslVMContextText.cpp   call stack, stack trace, registers, crash report
//   zslInterp.cpp          Step and Interpret: the dispatch over the opcode
//   zslInterpOps.h         the out-of-line instructions, one file per group:
//                          zslInterpLoad.cpp, zslInterpCall.cpp,
//                          zslInterpObject.cpp, zslInterpBoxed.cpp,
//                          zslInterpDiag.cpp, zslInterpShared.cpp (helpers)
//   zslVMStack.h/.cpp      the operand and call stacks (and the stress build
//                          that moves the operand stack's block)
//   zslVMError.h/.cpp      the error codes, the monitor and the report path
// The program it runs (types, classes, procedures, constants) sits below
// it: their headers never include it (scripts/layers.py holds the two
// layers and checks it).
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslVMStack.h"

#include <cstdint>
#include <typeinfo>

class CClassDesc;
class CClassInstance;
class CProcCode;
class CZSLProcess;

class CVMContext
{
public:
    static constexpr uint32_t kiFrameTopLevel = 0x1;
    static constexpr uint32_t kiFrameSameCC = 0x2;
    static constexpr uint32_t kiFrameNullCI = 0x4;
    static constexpr uint32_t kiFrameSameCI = 0x8;
    static constexpr uint32_t kiFrameSameCS = 0x10;
    static constexpr uint32_t kiFramePackedIPFP = 0x20;
    static constexpr uint32_t kiFrameNoCount = 0x80;
    static constexpr uint32_t kiFrameNoTemps = 0x100;
    static constexpr uint32_t kiFrameStopOnClose = 0x200;
    // The flag bits a lean frame fixes, and their values there.
    static constexpr uint32_t kiLeanFrameMask = 0x3FF & ~(kiFrameSameCS | kiFrameNoCount);
    static constexpr uint32_t kiLeanFrameShape = kiFrameSameCC | kiFrameNullCI | kiFramePackedIPFP | kiFrameNoTemps;
    // CC, CI, temporaries, CS, IP, FP, instruction count, flags.
    static constexpr int32_t kiMaxFrameWords = 8;

    using CTempList = DynArray<CClassInstance*>;

    explicit CVMContext(CZSLProcess* p_pxProcess);
    CVMContext(const CVMContext&) = delete;
    CVMContext& operator=(const CVMContext&) = delete;
    ~CVMContext();

    CZSLProcess* GetProcess() const { return m_pxProcess; }

    // Frames.
    // False, with error 9 and no frame opened, beyond the call-depth limit;
    // false with error 8 for a frame pointer outside the operand stack.
    bool PushFrame(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS, int32_t p_iIP, int32_t p_iFP,
                   int32_t p_iVI);
    bool PushMarkerFrame() { return PushFrame(nullptr, nullptr, nullptr, 0, 0, 0); }
    // p_bKeep: the current temporaries container survives (stack walks).
    void PopFrame(bool p_bKeep);
    // The interpreter's call and return between script procedures
    // (zslVMContextFast.h). The push opens PushFrame's frame with FP at the
    // stack top and IP 0; the pop closes a frame that is not top-level as
    // PopFrame does. Both return false, having changed nothing, where the
    // general path must run (it reports the errors).
    inline bool TryPushCallFrame(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS, int32_t p_iVI);
    inline bool TryPopCallFrame();
    // The lean form of both for the common shape: a static call within the
    // running class from a static frame without temporaries. Its words are
    // those TryPushCallFrame writes for that shape, so frame walks read it
    // alike; the caller hands over IP, FP and the new FP and has charged the
    // count. The
    // pop restores only what such a callee can change (IP, FP, VI, the
    // count and CS) and says whether CS changed; both return false, having
    // changed nothing, for any other shape.
    inline bool TryPushLeanFrame(CProcCode* p_pxCS, int32_t p_iVI, uint32_t p_iIP, uint32_t p_iFP, uint32_t p_iNewFP);
    inline bool TryPopLeanFrame(bool& po_rbSameCode);
    int32_t GetCallDepth() const { return m_iCallDepth; }
    // Whether a frame on the call stack runs a method on p_pkLevel. Only
    // compares the saved words: they may name freed holders.
    bool RunsMethodOn(const CClassInstance* p_pkLevel) const;
    int32_t GetCallStackSize() const { return m_xCallStack.GetTop(); }
    // Call-stack word p_iDepth below the top (0 the flags word of the last
    // frame); 0 outside.
    VMCell PeekCallStack(int32_t p_iDepth) const { return m_xCallStack.Peek(p_iDepth); }

    // Execution.
    // Whether a call left script code to execute.
    bool HasPendingCode() const { return m_pxCC != nullptr && m_pxCS != nullptr; }
    // Executes one instruction: the interpreter (zslInterp.cpp).
    void Step();
    // Executes instructions until the run stops, unwinds, leaves script
    // code or a debugger hook is installed.
    void Interpret();
    // Steps until the stop flag, then clears it. False when an error
    // unwound the run to the native caller's frame.
    bool Run();
    // Run, then close the frame and clear the stop flag.
    void EndCall();
    // Counts one instruction of the current call; false, with error 11 and
    // an unwind requested, beyond the process's instruction limit.
    bool CountInstruction();
    // Instructions the current call may still execute under both the
    // process's limit and the entry bound (all ones: no limit).
    uint32_t GetInstructionBudget() const;
    // What the entry bound still allows (all ones: no bound).
    inline uint32_t GetEntryBudget() const;
    // Charges a sleep the script asks for to the entry call; beyond the
    // host's bound p_riMs is cut to what is left and the call ends with
    // error 11 (false).
    bool ChargeSleep(int32_t& p_riMs);
    // Error 10 for a push that found the operand stack full at p_iTop
    // cells; an unwind is requested.
    void RaiseStackOverflow(int32_t p_iTop);
    // The operand stack's storage for the process's limit (the whole cell
    // range without one).
    int32_t GetStackReservation() const;
    // Asks Run to unwind to the native caller's frame after this step.
    void RequestUnwind() { m_bUnwind = true; }
    bool IsUnwinding() const { return m_bUnwind; }

    // Calls from native code. Arguments and result slot are on m_xStack.
    // False (error 3) when the target does not serve the index; the marker
    // frame then stays open.
    bool CallMethodByIndex(CClassInstance* p_pxInstance, int32_t p_iIndex);
    bool CallStaticByIndex(CClassDesc* p_pxClass, int32_t p_iIndex);
    // A new instance of the class with its constructor chain (index
    // p_iCtor on the most derived level, 0 below) pushed, root first to
    // run; the marker frame stays open. Null when the class makes none.
    CClassInstance* NewInstance(CClassDesc* p_pxClass, int32_t p_iCtor);
    // NewInstance with the constructors run and the marker frame closed.
    CClassInstance* NewInstanceAndEnd(CClassDesc* p_pxClass, int32_t p_iCtor);
    // Runs the destructors, most derived first, then deletes the instance;
    // false (error 3) when a level does not serve its destructor. A value
    // instance nothing else ever shared may be kept as the spare instead.
    bool DeleteInstance(CClassInstance* p_pxInstance);
    // Natives return values by the million, each a temporary destroyed at
    // once: the last such one is kept and handed to the next result of its
    // exact class, which saves its making and freeing. Null when there is
    // none of that class; it is no longer the spare then. Under the address
    // sanitizer nothing is kept, so a use after the end is still caught.
    CClassInstance* TakeSpareValue(const std::type_info& p_krClass);
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kbKeepsSpareValues = false;
#else
    static constexpr bool kbKeepsSpareValues = true;
#endif
    // target = source through the target's op_Assign; false (logged, error
    // 3) when it has none.
    bool AssignInstance(CClassInstance* p_pxSource, CClassInstance* p_pxTarget);

    // Temporaries of the current frame.
    void AddTemporary(CClassInstance* p_pxInstance);
    // Takes the instance back from the temporaries (its new holder frees
    // it); false when it is not one.
    bool TakeTemporary(CClassInstance* p_pxInstance);
    // Deletes each listed instance (no script destructor); keeps the list.
    void ReleaseTemporaries();

    // Registers, both stacks, depth, counters and flags of another context
    // (for walking its call stack on a copy).
    void CopyFrom(const CVMContext& p_krOther);

    // Diagnostics.
    // "Class::method, in File: '...', Line: n\n" or "Terminator\n".
    YStr GetCallStackText() const;
    // Every frame, newest first, numbered "<---n".
    YStr GetStackTraceText() const;
    YStr GetRegistersText() const;
    // Location, stack trace and registers.
    YStr GetCrashReportText() const;

    // Registers.
    CClassDesc* m_pxCC = nullptr;
    CClassInstance* m_pxCI = nullptr;
    CProcCode* m_pxCS = nullptr;
    int32_t m_iIP = 0;
    int32_t m_iFP = 0;
    int32_t m_iVI = 0;
    CTempList* m_pxTemps = nullptr;
    uint32_t m_iInstructionCount = 0;
    // Instructions of the current entry call from native code, all frames.
    uint64_t m_iEntryInstructions = 0;
    bool m_bStop = false;

    CVMStack m_xStack{true};

private:
    bool RefuseFrame(int32_t p_iCode);
    // A new call from native code on the idle context; its first script
    // frame names it.
    void BeginEntry();
    void NameEntry(CClassDesc* p_pxCC, int32_t p_iVI);
    // Error 11 and the unwind for the exceeded entry bound; one log line
    // per entry.
    void RaiseEntryBound(int64_t p_iBound, const char* p_pkUnit);
    // Saves what the new frame changes; the flags of what it kept.
    inline uint32_t SaveRegisters(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS);
    inline void RestoreRegisters(uint32_t p_iFlags, bool p_bKeep);
    // The instruction-count statistic for the call being closed.
    inline void NoteInstructions();
    void NoteStackHeight();
    // The current frame's copies of its object parameters, for an unwind.
    void ReleaseArgumentCopies();
    // The current frame's objects its skipped end would have destroyed.
    void ReleaseFrameLocals();
    // What natives handed out to a closing script frame (borrowed wrappers)
    // lives until then; the frame's statements release only what they know.
    void ReleaseScriptFrameTemporaries();
    void UnwindToNative();
    bool CallAndRun(bool p_bCalled);
    YStr GetMethodText() const;
    // "Class::method" of the entry call's first script frame.
    YStr GetEntryText() const;
    YStr GetFrameLine() const;

    // Keeps the instance as the spare when it is a value instance of this
    // context's process owning its value, that no reference, clone or root
    // holder ever shared; false when it is not kept.
    bool KeepSpareValue(CClassInstance* p_pxInstance);

    CVMStack m_xCallStack;
    CClassInstance* m_pxSpareValue = nullptr;
    int32_t m_iCallDepth = 0;
    bool m_bUnwind = false;
    int64_t m_iEntrySleptMs = 0;
    CClassDesc* m_pxEntryCC = nullptr;
    int32_t m_iEntryVI = 0;
    bool m_bEntryNamed = false;
    bool m_bEntryReported = false;
    CZSLProcess* m_pxProcess;
};
