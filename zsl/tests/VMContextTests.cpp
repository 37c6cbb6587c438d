/*
 * Checks how a script context saves and restores its registers, keeps to its limits and handles
 * its operand stack, first with fake register values and then by running small assembled scripts.
 * The frame tests push frames, inspect the packed words on the call stack and compare what
 * PopFrame brings back. The script tests build class descriptors whose instances are chains of
 * holders; a call finds its procedure through the class's method table and opens a frame for the
 * interpreter to run. Tests that provoke errors disable the monitor's exceptions and read the
 * recorded code afterwards.
 */
#include "zsltest/ZslAsm.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <string>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Distinct fake register values; frames only store and compare them.
CClassDesc* const kpxClass = reinterpret_cast<CClassDesc*>(0x1000);
CClassInstance* const kpxInst = reinterpret_cast<CClassInstance*>(0x2000);
CProcCode* const kpxProc = reinterpret_cast<CProcCode*>(0x3000);
// Differs from kpxProc so that a call to it changes CS, which costs the saved frame one more word.
CProcCode* const kpxOtherProc = reinterpret_cast<CProcCode*>(0x4000);

// Starts each test at call depth 2, with a marker frame below one script frame whose registers are
// known.
class VMContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With exceptions disabled a reported error only leaves its code in m_iLastVMError, so the
        // tests go on after a refused frame.
        m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
        // PushFrame refuses a frame pointer above the stack top. Eight cells make room for the
        // pointers used below, such as 3, 5 and 6.
        for (int i = 0; i < 8; ++i) {
            m_rxContext.m_xStack.PushDW(0);
        }
        ASSERT_TRUE(m_rxContext.PushMarkerFrame());
        // IP 10, FP 3 and VI 7 become the current registers; the next PushFrame saves exactly
        // these, and the tests expect them back.
        ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 10, 3, 7));
    }

    CZSLProcess m_xProcess;
    // Bound to the process's own context, so m_xProcess must stay declared above it: members are
    // initialised in declaration order.
    CVMContext& m_rxContext = m_xProcess.GetDefCtx();
};

// A frame saves only the registers that the call changes or that cannot be rebuilt, so a call that
// keeps class, instance and procedure takes two words.
TEST_F(VMContextTest, CallOnTheSameInstanceSavesOnlyThePackedWordAndFlags)
{
    const int32_t iBefore = m_rxContext.GetCallStackSize();
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 0, 5, 8));
    EXPECT_EQ(m_rxContext.GetCallStackSize() - iBefore, 2);
    // The top word holds the flags in its lower half and the caller's VI, 7, in its upper half.
    // The word below packs IP and FP together: 10 * 65536 + 3 = 655363.
    EXPECT_EQ(m_rxContext.PeekCallStack(0), (0x2u | 0x8u | 0x10u | 0x20u | 0x80u | 0x100u) | (7u << 16));
    EXPECT_EQ(m_rxContext.PeekCallStack(1), (10u << 16) | 3u);
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, 6, 9));
    // Two words from the first call plus three from this one, the third being the caller's CS,
    // make five.
    EXPECT_EQ(m_rxContext.GetCallStackSize() - iBefore, 5) << "another method also saves CS";

    // Frames close in reverse order: the first pop returns to the registers set by the first call
    // (VI 8), the second to those from SetUp.
    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
    EXPECT_EQ(m_rxContext.m_iVI, 8);
    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_iIP, 10);
    EXPECT_EQ(m_rxContext.m_iFP, 3);
    EXPECT_EQ(m_rxContext.m_iVI, 7);
    EXPECT_EQ(m_rxContext.m_pxCI, kpxInst);
}

TEST_F(VMContextTest, LargeRegistersAndNegativeVITravelThroughAFrame)
{
    // Needs more than sixteen bits, so it cannot share a word with FP and still has to come back
    // whole.
    m_rxContext.m_iIP = 0x12345;
    m_rxContext.m_iVI = -1;
    // Class, instance and procedure all differ from the current ones here, so the frame has to
    // save them for the pop to restore.
    ASSERT_TRUE(m_rxContext.PushFrame(nullptr, nullptr, kpxOtherProc, 0, 0, 2));
    EXPECT_EQ(m_rxContext.m_pxCC, nullptr);
    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_iIP, 0x12345);
    EXPECT_EQ(m_rxContext.m_iFP, 3);
    // VI travels in sixteen bits and is not sign-extended on the way back, so -1 returns as 65535.
    // Code that compares a restored VI must expect this value.
    EXPECT_EQ(m_rxContext.m_iVI, 0xFFFF);
    EXPECT_EQ(m_rxContext.m_pxCC, kpxClass);
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
}

TEST_F(VMContextTest, FramePointerAboveSixteenBitsTakesItsOwnWord)
{
    // Fills the stack until its top is 0x10001, so that 0x10000, the first value too large for
    // sixteen bits, is a position inside it.
    while (m_rxContext.m_xStack.GetTop() <= 0x10000) {
        m_rxContext.m_xStack.PushDW(0);
    }
    m_rxContext.m_iFP = 0x10000;
    const int32_t iBefore = m_rxContext.GetCallStackSize();
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 0, 0, 1));
    EXPECT_EQ(m_rxContext.GetCallStackSize() - iBefore, 3) << "IP and FP apart, then flags";
    // Flag 0x20 marks the shared word for IP and FP. It is set in the two-word frame of the first
    // test and must be clear when they are stored apart.
    EXPECT_EQ(m_rxContext.PeekCallStack(0) & 0x20u, 0u);
    m_rxContext.PopFrame(false);
    EXPECT_EQ(m_rxContext.m_iIP, 10);
    EXPECT_EQ(m_rxContext.m_iFP, 0x10000);
}

// SetUp has already opened two frames, so under a limit of 3 the first push here fits and the
// second would be the fourth.
TEST_F(VMContextTest, FrameBeyondTheDepthLimitIsRefusedWithError9)
{
    m_xProcess.m_iCallDepthLimit = 3;
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 1, 1, 1));
    EXPECT_FALSE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 2, 2, 2));
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrCallDepth);
    // A refused push leaves the registers alone: CS and IP are still those of the last accepted
    // frame.
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
    EXPECT_EQ(m_rxContext.m_iIP, 1);
    // The maximum records the attempted depth, 4, while GetCallDepth counts open frames and stays
    // at 3.
    EXPECT_EQ(m_xProcess.m_iMaxCallDepthReached, 4);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 3) << "the refused frame does not count";
    EXPECT_TRUE(m_rxContext.IsUnwinding());
}

// The frame pointer is checked against both ends of the operand stack before anything is saved, so
// the depth stays at the 2 that SetUp left.
TEST_F(VMContextTest, FramePointerOutsideTheStackIsRefused)
{
    const int32_t iTop = m_rxContext.m_xStack.GetTop();
    // One above the top is the first bad value. The top itself must be accepted, because
    // CHolder::CallMethod below opens its frames there.
    EXPECT_FALSE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, iTop + 1, 2));
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrStackCorrupted);
    EXPECT_FALSE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, -1, 2));
    EXPECT_EQ(m_rxContext.m_pxCS, kpxProc);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 2);
}

// A temporary that counts its deletions.
class CCountedTemp : public CInstString
{
public:
    CCountedTemp(CZSLProcess* p_pxProcess, int* p_piDeleted)
        : CInstString(p_pxProcess, YStr("t")), m_piDeleted(p_piDeleted)
    {
    }
    // Runs through the base pointer when the context releases its list; the counter lives in the
    // test and must outlast the temporary.
    ~CCountedTemp() override { ++*m_piDeleted; }

private:
    int* m_piDeleted;
};

// Borrowed wrappers natives hand to a script frame live until that frame
// closes, whether its caller had temporaries or not; a marker frame's stay
// for its native caller to read and release.
TEST_F(VMContextTest, AClosingScriptFrameDeletesItsTemporariesAMarkerFrameKeepsThem)
{
    int iOuter = 0;
    int iCallee = 0;
    int iInherited = 0;
    m_rxContext.AddTemporary(new CCountedTemp(&m_xProcess, &iOuter));
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, 5, 8));
    m_rxContext.AddTemporary(new CCountedTemp(&m_xProcess, &iCallee));
    // The caller already had a temporary, so its list was set aside. Closing the callee deletes
    // the callee's temporary and puts the caller's list back untouched.
    m_rxContext.PopFrame(false);
    EXPECT_EQ(iCallee, 1) << "the caller's own list comes back";
    EXPECT_EQ(iOuter, 0);
    m_rxContext.ReleaseTemporaries();
    EXPECT_EQ(iOuter, 1);

    // A caller without temporaries takes over the callee's list.
    ASSERT_TRUE(m_rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, 5, 8));
    m_rxContext.AddTemporary(new CCountedTemp(&m_xProcess, &iInherited));
    m_rxContext.PopFrame(false);
    EXPECT_EQ(iInherited, 0);
    // Closes the script frame from SetUp, which by now holds the list taken over from its callee.
    // Only the marker frame remains, which is why CS is null afterwards.
    m_rxContext.PopFrame(false);
    EXPECT_EQ(iInherited, 1) << "the top-level script frame closed";
    ASSERT_EQ(m_rxContext.m_pxCS, nullptr);

    int iResult = 0;
    m_rxContext.AddTemporary(new CCountedTemp(&m_xProcess, &iResult));
    // Closing the marker frame deletes nothing, so a native caller can still read a borrowed
    // result and must call ReleaseTemporaries itself.
    m_rxContext.PopFrame(false);
    EXPECT_EQ(iResult, 0) << "the marker frame's result is its caller's";
    m_rxContext.ReleaseTemporaries();
    EXPECT_EQ(iResult, 1);
}

// Operand-stack addresses handed to script code stay good while its frames
// are open; a stress build moves the block at every other chance (a
// reservation on an idle context, a copy), so one kept too long is caught.
TEST(VMContext, OperandStackMovesOnlyWhileIdleAndAlwaysInAStressBuild)
{
    CZSLProcess xProcess;
    CVMContext& rxContext = xProcess.GetDefCtx();
    rxContext.m_xStack.PushDW(0x1234);
    const VMCell* pkIdle = rxContext.m_xStack.GetCells();
    // The outermost call is the point where the context reserves its stack. In a stress build that
    // moves the block, but the cell pushed before must survive.
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 0, 1, 0));
    const VMCell* pkRunning = rxContext.m_xStack.GetCells();
    EXPECT_EQ(pkRunning != pkIdle, CVMStack::kbStressMoves);
    EXPECT_EQ(rxContext.m_xStack.GetAt(0), 0x1234u);

    // Script code runs: a nested frame keeps it, and so does a native call
    // made from it (its marker frame, then a frame of its own) after the
    // limit changed; the next outermost call takes the new limit.
    xProcess.m_iStackSizeLimit = 2048;
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxOtherProc, 0, 1, 0));
    ASSERT_TRUE(rxContext.PushMarkerFrame());
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 0, 1, 0));
    EXPECT_EQ(rxContext.m_xStack.GetCells(), pkRunning);
    EXPECT_EQ(rxContext.m_xStack.GetCapacity(), CVMStack::kiMaxCells);
    // Four frames are open: the outermost, the nested one, the marker and the one above it. The
    // context is idle again only after the last pop.
    for (int i = 0; i < 4; ++i) {
        rxContext.PopFrame(false);
    }
    ASSERT_EQ(rxContext.GetCallDepth(), 0);
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 0, 1, 0));
    EXPECT_EQ(rxContext.m_xStack.GetCapacity(), 2048);
    EXPECT_EQ(rxContext.m_xStack.GetAt(0), 0x1234u);
    rxContext.PopFrame(false);
}

TEST(VMStack, ReservingTheSameSizeOrCopyingMovesTheBlockOnlyInAStressBuild)
{
    // The two ways to make a stack allocate again, run against the same checks.
    struct SCase
    {
        const char* m_pkName;
        void (*m_pfAct)(CVMStack& p_rxStack);
    };
    const SCase kaxCases[] = {
        {"same reservation", [](CVMStack& p_rxStack) { p_rxStack.Reserve(p_rxStack.GetCapacity()); }},
        {"copy of a shorter stack",
         [](CVMStack& p_rxStack) {
             // Holds the same cells 7 and 8 as the stack under test, so one set of expectations
             // fits both cases. The target keeps its capacity of 4096 although this stack is
             // replaced by a shorter one.
             CVMStack xOther;
             xOther.PushDW(7);
             xOther.PushDW(8);
             p_rxStack.CopyFrom(xOther);
         }},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CVMStack xStack(true);
        xStack.Reserve(4096);
        xStack.PushDW(7);
        xStack.PushDW(8);
        const VMCell* pkBefore = xStack.GetCells();
        krCase.m_pfAct(xStack);
        EXPECT_EQ(xStack.GetCells() != pkBefore, CVMStack::kbStressMoves);
#ifdef __SANITIZE_ADDRESS__
        // A read through the kept address would be reported at once.
        EXPECT_EQ(__asan_address_is_poisoned(pkBefore) != 0, CVMStack::kbStressMoves);
#endif
        EXPECT_EQ(xStack.GetCapacity(), 4096);
        EXPECT_EQ(xStack.GetTop(), 2);
        EXPECT_EQ(xStack.Peek(0), 8u);
        EXPECT_EQ(xStack.Peek(1), 7u);
    }
}

// A context opened with VI -1 treats the return from its outermost frame as a stop request:
// m_bStop is set and the registers stay as they were. With any other VI, here 0, the pop clears CS
// and leaves m_bStop alone.
TEST(VMContext, TopLevelFrameOpenedWithVIMinusOneStopsInsteadOfClearing)
{
    CZSLProcess xProcess;
    CVMContext& rxContext = xProcess.GetDefCtx();
    rxContext.m_iVI = -1;
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 4, 0, 3));
    rxContext.PopFrame(false);
    EXPECT_TRUE(rxContext.m_bStop);
    EXPECT_EQ(rxContext.m_pxCS, kpxProc);

    // Undoes by hand what the stop left behind, since the second half has to start from an idle
    // context.
    rxContext.m_bStop = false;
    rxContext.m_pxCS = nullptr;
    rxContext.m_iVI = 0;
    ASSERT_TRUE(rxContext.PushFrame(kpxClass, kpxInst, kpxProc, 4, 0, 3));
    rxContext.PopFrame(false);
    EXPECT_FALSE(rxContext.m_bStop);
    EXPECT_EQ(rxContext.m_pxCS, nullptr);
    EXPECT_EQ(rxContext.GetCallDepth(), 0);
}

// ---- running script code ----

// The error lines, as the program's log shows them by default.
std::string Logged()
{
    return tltest::CLogCapture::Joined(kiLogError);
}

class CHolder;

// A script class whose instances are chains of CHolder, one per level.
class CTestClass : public CScriptClassDesc
{
public:
    using CScriptClassDesc::CScriptClassDesc;
    CClassInstance* NewInstance() override;
    // Base class descriptor, or null at the root; NewInstance follows it to build the chain.
    CTestClass* m_pxBase = nullptr;
    // Optional counter, raised once for each deleted level of this class.
    int* m_piDeleted = nullptr;
};

// One level of a script object: a method opens a frame for its class's
// procedure, as script objects do.
class CHolder : public CClassInstance
{
public:
    CHolder(CTestClass* p_pxClass, CClassInstance* p_pxBase)
        : CClassInstance(p_pxClass->GetProcess(), p_pxClass->m_iTypeId, 0), m_pxClass(p_pxClass), m_pxBase(p_pxBase)
    {
    }
    ~CHolder() override
    {
        // Each level owns its base part, so deleting the most derived holder frees the whole
        // chain. The class descriptor is read afterwards and must outlive its instances.
        delete m_pxBase;
        if (m_pxClass->m_piDeleted != nullptr) {
            ++*m_pxClass->m_piDeleted;
        }
    }
    // Only opens the frame; the caller runs it. The slot index becomes the new VI, and the frame
    // starts at the current stack top. Without a procedure in the slot it returns false and opens
    // nothing, which callers report as a pure virtual call.
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override
    {
        CProcCode* pxProc = m_pxProcess->GetProcTable().Get(m_pxClass->m_xMethods.GetProcID(p_iIndex));
        return pxProc != nullptr &&
               p_pxContext->PushFrame(m_pxClass, this, pxProc, 0, p_pxContext->m_xStack.GetTop(), p_iIndex);
    }
    CClassInstance* Clone() const override { return nullptr; }
    CClassInstance* GetBasePart() const override { return m_pxBase; }
    CClassInstance* GetMemberHolder(int32_t, CZSLProcess*) override { return nullptr; }
    bool IsNativeInstance() const override { return false; }
    bool CarriesNativeObject() const override { return false; }

private:
    CTestClass* m_pxClass;
    CClassInstance* m_pxBase;
};

// Builds the base part first and recursively. For CC derived from CB the result is a CC holder
// that owns a CB holder, whose own base is null. No script constructor runs here.
CClassInstance* CTestClass::NewInstance()
{
    return new CHolder(this, m_pxBase != nullptr ? m_pxBase->NewInstance() : nullptr);
}

class ScriptRunTest : public ::testing::Test
{
protected:
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    // A base class has to be added before its derived classes, because its type id is copied here.
    // The six slots cover 0 constructor, 1 destructor, 2 assignment and 3 to 5 for ordinary
    // methods.
    CTestClass* AddClass(const char* p_pkName, CTestClass* p_pxBase = nullptr)
    {
        auto* pxClass = new CTestClass(&m_xProcess);
        pxClass->m_sName = p_pkName;
        pxClass->m_pxBase = p_pxBase;
        pxClass->m_iBaseTypeId = p_pxBase != nullptr ? p_pxBase->m_iTypeId : kiTypeNone;
        pxClass->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(YStr(p_pkName), pxClass);
        pxClass->m_xMethods.SetSlotCount(6);
        return pxClass;
    }
    // Assembles the source into a new procedure, enters it in the process's table and links the
    // slot to it by id. A slot never given a method stays empty, which the missing-method tests
    // rely on.
    void AddMethod(CTestClass* p_pxClass, int32_t p_iSlot, const std::string& p_krSource, bool p_bStatic = false)
    {
        auto* pxProc = new CProcCode(p_pxClass, YStr("m"));
        for (uint32_t iWord : zsltest::Asm(p_krSource)) {
            pxProc->m_viCode.AddEntry(iWord);
        }
        // Catches source that assembles to nothing. A fatal assertion leaves only this helper, so
        // the slot stays empty and the test itself runs on.
        ASSERT_GT(pxProc->m_viCode.NumEntries(), 0);
        CMethodEntry* pxEntry = p_pxClass->m_xMethods.NewEntry(p_iSlot);
        pxEntry->m_iProcId = m_xProcess.GetProcTable().Add(pxProc);
        pxEntry->m_iFlags = p_bStatic ? kiMethodStatic : 0;
    }
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }

    CZSLProcess m_xProcess;
    CVMContext& m_rxContext = m_xProcess.GetDefCtx();
    zsltest::CPrintCapture m_xPrint;
};

TEST_F(ScriptRunTest, ConstructorsRunBaseFirstAndDestructorsDerivedFirst)
{
    int iDeleted = 0;
    CTestClass* pxB = AddClass("CB");
    CTestClass* pxC = AddClass("CC", pxB);
    // Both levels count into one variable, so deleting a CC object must add 2.
    pxB->m_piDeleted = pxC->m_piDeleted = &iDeleted;
    AddMethod(pxB, 0, "PUSH 1; IPRINT; RET");
    AddMethod(pxC, 0, "PUSH 2; IPRINT; RET");
    AddMethod(pxB, 1, "PUSH 3; IPRINT; RET");
    AddMethod(pxC, 1, "PUSH 4; IPRINT; RET");

    CClassInstance* pxObject = m_rxContext.NewInstanceAndEnd(pxC, 0);
    ASSERT_NE(pxObject, nullptr);
    EXPECT_EQ(m_xPrint.Text(), "1 \n2 \n");
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);

    m_xPrint.Text().clear();
    EXPECT_TRUE(m_rxContext.DeleteInstance(pxObject));
    EXPECT_EQ(m_xPrint.Text(), "4 \n3 \n");
    EXPECT_EQ(iDeleted, 2);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
    EXPECT_EQ(LastError(), kiVMErrNone);
}

// CB has a destructor but CC has none. The failed DeleteInstance does not free the object, so it
// is still the test's to delete.
TEST_F(ScriptRunTest, MissingDestructorFailsWithError3AndLeavesNoFrameOpen)
{
    CTestClass* pxB = AddClass("CB");
    CTestClass* pxC = AddClass("CC", pxB);
    AddMethod(pxB, 1, "PUSH 3; IPRINT; RET");
    CClassInstance* pxObject = pxC->NewInstance();

    EXPECT_FALSE(m_rxContext.DeleteInstance(pxObject));
    EXPECT_EQ(LastError(), kiVMErrPureVirtual);
    EXPECT_EQ(m_xPrint.Text(), "") << "no destructor runs when one level lacks it";
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
    EXPECT_EQ(m_rxContext.GetCallStackSize(), 0);
    delete pxObject;
}

TEST_F(ScriptRunTest, FourthFrameBeyondDepthLimitThreeFailsAndTheNextCallRuns)
{
    CTestClass* pxR = AddClass("CR");
    const std::string sSelf = std::to_string(pxR->m_iTypeId);
    // Prints 1, then calls itself. PUSH 9 comes after the call and would show up in the output if
    // a failed call returned to its caller instead of unwinding.
    AddMethod(pxR, 3, "PUSH 1; IPRINT; CALLSTATIC " + sSelf + ", 3; PUSH 9; IPRINT; RET", true);
    AddMethod(pxR, 4, "PUSH 5; IPRINT; RET", true);
    m_xProcess.m_iCallDepthLimit = 3;
    // A cell that belongs to the caller; unwinding must cut the stack back to it and no further.
    m_rxContext.m_xStack.PushDW(CellFromInt(42));

    EXPECT_FALSE(m_rxContext.CallStaticByIndex(pxR, 3));
    EXPECT_EQ(LastError(), kiVMErrCallDepth) << "the failed call is not reported again as error 3";
    EXPECT_EQ(m_xPrint.Text(), "1 \n1 \n") << "marker, two script frames, then the refused fourth";
    EXPECT_EQ(m_xProcess.m_iMaxCallDepthReached, 4);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
    EXPECT_EQ(m_rxContext.GetCallStackSize(), 0);
    ASSERT_EQ(m_rxContext.m_xStack.GetTop(), 1);
    EXPECT_EQ(IntFromCell(m_rxContext.m_xStack.Peek(0)), 42);

    m_xPrint.Text().clear();
    // The recorded code is not cleared by a later successful call, so it is reset to make the last
    // check speak for the second call alone.
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    EXPECT_TRUE(m_rxContext.CallStaticByIndex(pxR, 4));
    EXPECT_EQ(m_xPrint.Text(), "5 \n");
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(ScriptRunTest, DeepRecursionStopsAtTheStackLimit)
{
    CTestClass* pxR = AddClass("CR");
    // Each level leaves its 7 on the stack while it calls the next, and the POP after the call is
    // never reached, so the stack grows until it meets the limit.
    AddMethod(pxR, 3, "PUSH 7; CALLSTATIC " + std::to_string(pxR->m_iTypeId) + ", 3; POP; RET", true);
    m_xProcess.SetExecutionLimits(-1, -1, 100);

    EXPECT_FALSE(m_rxContext.CallStaticByIndex(pxR, 3));
    EXPECT_EQ(LastError(), kiVMErrStackSize);
    // The maximum includes the cell that went too far: limit 100, reached 101.
    EXPECT_EQ(m_xProcess.m_iMaxStackReached, 101);
    EXPECT_EQ(m_rxContext.m_xStack.GetTop(), 0);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
    EXPECT_EQ(m_rxContext.GetCallStackSize(), 0);
}

TEST_F(ScriptRunTest, EndlessLoopStopsAtTheInstructionLimit)
{
    CTestClass* pxR = AddClass("CR");
    // A jump to itself uses neither stack nor call depth, so only the instruction count can end
    // it.
    AddMethod(pxR, 3, "loop: JMP loop", true);
    m_xProcess.SetExecutionLimits(-1, 1000, -1);

    EXPECT_FALSE(m_rxContext.CallStaticByIndex(pxR, 3));
    EXPECT_EQ(LastError(), kiVMErrInstructions);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
}

TEST_F(ScriptRunTest, AssignmentWithoutOperatorIsLoggedAndReportsError3)
{
    const tltest::CLogCapture xLog;
    CZSLProcess xProcess;
    xProcess.GetMonitor().m_bExceptionsDisabled = true;
    // Neither class gets method slots, so the target has no assignment operator. Their names are
    // what the log line must show, source first.
    auto* pxSourceClass = new CTestClass(&xProcess);
    pxSourceClass->m_sName = "CSource";
    pxSourceClass->m_iTypeId = xProcess.GetTypeMgr().AddScriptType(pxSourceClass->m_sName, pxSourceClass);
    auto* pxTargetClass = new CTestClass(&xProcess);
    pxTargetClass->m_sName = "CTarget";
    pxTargetClass->m_iTypeId = xProcess.GetTypeMgr().AddScriptType(pxTargetClass->m_sName, pxTargetClass);
    CClassInstance* pxSource = pxSourceClass->NewInstance();
    CClassInstance* pxTarget = pxTargetClass->NewInstance();
    // A caller's cell; the failed assignment has to remove what it pushed and leave this one.
    xProcess.GetDefCtx().m_xStack.PushDW(CellFromInt(5));

    EXPECT_FALSE(xProcess.GetDefCtx().AssignInstance(pxSource, pxTarget));
    EXPECT_NE(Logged().find("Assignment operator missing: CSource -> CTarget"), std::string::npos) << Logged();
    EXPECT_EQ(xProcess.GetMonitor().m_iLastVMError, kiVMErrPureVirtual);
    EXPECT_EQ(xProcess.GetDefCtx().m_xStack.GetTop(), 1);
    EXPECT_EQ(xProcess.GetDefCtx().GetCallDepth(), 0);
    delete pxSource;
    delete pxTarget;
}

TEST_F(ScriptRunTest, AssignmentRunsTheTargetsOperatorOnTheSource)
{
    CTestClass* pxClass = AddClass("CValue");
    // Prints the argument's presence, leaves the result slot null.
    AddMethod(pxClass, 2, "LDPARAM 0; ISZERO; IPRINT; RET");
    CClassInstance* pxSource = pxClass->NewInstance();
    CClassInstance* pxTarget = pxClass->NewInstance();

    EXPECT_TRUE(m_rxContext.AssignInstance(pxSource, pxTarget));
    EXPECT_EQ(m_xPrint.Text(), "0 \n");
    EXPECT_EQ(m_rxContext.m_xStack.GetTop(), 0);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
    delete pxSource;
    delete pxTarget;
}

TEST_F(ScriptRunTest, CallOfAMissingMethodClosesItsMarkerFrame)
{
    CTestClass* pxClass = AddClass("CEmpty");
    CClassInstance* pxObject = pxClass->NewInstance();
    // The slot exists but is empty. The marker frame is opened before the lookup fails, so the
    // error path must close it for the depth to return to 0.
    EXPECT_FALSE(m_rxContext.CallMethodByIndex(pxObject, 4));
    EXPECT_EQ(LastError(), kiVMErrPureVirtual);
    EXPECT_EQ(m_rxContext.GetCallDepth(), 0);
    delete pxObject;
}

}  // namespace
