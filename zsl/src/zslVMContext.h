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
#include "DynArray.h"
#include "zslVMStack.h"

#include <cstdint>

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

    using CTempList = DynArray<CClassInstance*>;

    explicit CVMContext(CZSLProcess* p_pxProcess) : m_pxProcess(p_pxProcess) {}
    CVMContext(const CVMContext&) = delete;
    CVMContext& operator=(const CVMContext&) = delete;
    ~CVMContext();

    CZSLProcess* GetProcess() const { return m_pxProcess; }

    // False, with error 9 and no frame opened, beyond the call-depth limit.
    bool PushFrame(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS, int32_t p_iIP, int32_t p_iFP,
                   int32_t p_iVI);
    bool PushMarkerFrame() { return PushFrame(nullptr, nullptr, nullptr, 0, 0, 0); }
    // p_bKeep: the current temporaries container survives (stack walks).
    void PopFrame(bool p_bKeep);

    // Whether a call left script code to execute.
    bool HasPendingCode() const { return m_pxCC != nullptr && m_pxCS != nullptr; }
    // Runs pending script code until it stops. No interpreter is linked
    // into this runtime yet: pending code is refused with a log line.
    bool Run();

    // Run, then close the frame and clear the stop flag.
    void EndCall();
    // A new instance of the class with its constructor chain (index
    // p_iCtor on the most derived level, 0 below) pushed, root first to
    // run; the marker frame stays open. Null when the class makes none.
    CClassInstance* NewInstance(CClassDesc* p_pxClass, int32_t p_iCtor);
    // NewInstance with the constructors run and the marker frame closed.
    CClassInstance* NewInstanceAndEnd(CClassDesc* p_pxClass, int32_t p_iCtor);
    // Runs the destructors, most derived first, then deletes the instance;
    // false (error 3) when a level does not serve its destructor.
    bool DeleteInstance(CClassInstance* p_pxInstance);

    int32_t GetCallDepth() const { return m_iCallDepth; }
    int32_t GetCallStackSize() const { return m_xCallStack.GetTop(); }

    // Registers.
    CClassDesc* m_pxCC = nullptr;
    CClassInstance* m_pxCI = nullptr;
    CProcCode* m_pxCS = nullptr;
    int32_t m_iIP = 0;
    int32_t m_iFP = 0;
    int32_t m_iVI = 0;
    CTempList* m_pxTemps = nullptr;
    uint32_t m_iInstructionCount = 0;
    bool m_bStop = false;

    CVMStack m_xStack;

private:
    void SaveRegisters(CClassDesc* p_pxCC, CClassInstance* p_pxCI, CProcCode* p_pxCS, uint32_t& po_riFlags);
    void RestoreRegisters(uint32_t p_iFlags, bool p_bKeep);

    CVMStack m_xCallStack;
    int32_t m_iCallDepth = 0;
    CZSLProcess* m_pxProcess;
};
