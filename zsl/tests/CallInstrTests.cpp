/*
 * Runs short assembled programs through the interpreter and checks what calls, object creation,
 * deletion, casts, operand indices and stack addresses do. The fixture owns one process with its
 * default context and two classes. Run puts the given source into the entry method, rebuilds the
 * stack and makes the call, after which a test reads result cells, printed text and the last
 * error. These last two build up over several runs in a test, so a test that checks runs
 * separately has to reset them between runs.
 */
#include "testing/tlTempDir.h"
#include "zsltest/ZslAsm.h"

#include "zsl/zslInstNativPtr.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslScriptClass.h"
#include "zslScriptInst.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslNativeStandIn.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using zsltest::CAsmClass;

// The terminate hook is a lambda without captures, so its count has to live outside the fixture.
// SetUp and the table of dead objects set it back to 0.
int g_iTerminated = 0;

// A native object's holder whose method fetches the object the way the
// generated bindings do, so an invalidated holder is reported.
class CNativeProbe : public zsltest::CNativeStandIn
{
public:
    // The borrowed flag is added to whatever flags a test asks for. The counter belongs to the
    // test and must outlive the probe, which keeps a plain pointer to it.
    CNativeProbe(CZSLProcess* p_pxProcess, void* p_pData, uint32_t p_iFlags, int* p_piCalls)
        : CNativeStandIn(p_pxProcess, 300, p_iFlags | kiInstBorrowed), m_piCalls(p_piCalls)
    {
        SetData(p_pData);
    }
    bool CallMethod(int32_t, CVMContext* p_pxContext) override
    {
        // Counted before the fetch, so a call whose fetch reports an invalid pointer still shows
        // up as a call that was made.
        ++*m_piCalls;
        // The fetched pointer is dropped; the call is here for the error it raises on an
        // invalidated holder. The method returns true either way, so the error is seen in the
        // monitor and not in the result.
        GetNative(this, p_pxContext);
        return true;
    }
    int* m_piCalls;
};

// Entry method 3 of CMain (type 8192) runs with two result slots and the
// given arguments: parameter 0 is the first argument, or the upper result
// slot without arguments. A class CK has constructors 0 and 3 and a
// destructor that print 0, 3 and 9.
class CallInstrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_iTerminated = 0;
        CVMMonitor& rxMonitor = m_xProcess.GetMonitor();
        // The default for these tests. CallOnADeadObjectIsSkippedOnlyWhileExceptionsAreDisabled
        // sets it anew for each of its cases, because skipping dead objects depends on it.
        rxMonitor.m_bExceptionsDisabled = true;
        rxMonitor.m_sCrashLogPath = (m_xDir / "zslcrashlog.txt").string().c_str();
        rxMonitor.m_xHooks.m_pfnTerminate = [](int32_t) { ++g_iTerminated; };
        // The last argument says whether the method is static; constructors and destructors need
        // an object, so it is false.
        m_xK.AddMethod(0, "PUSH 0; IPRINT; RET", false);
        m_xK.AddMethod(1, "PUSH 9; IPRINT; RET", false);
        m_xK.AddMethod(3, "PUSH 3; IPRINT; RET", false);
    }

    // Arguments are pushed in reverse, so the first one ends on top as parameter 0. With one
    // argument A the cells from the bottom are 0, 0, A: parameter 0 is A at index 2, and
    // parameters 1 and 2 are the result slots at indices 1 and 0. The cells stay on the stack
    // after the call, so results can be read until the next Run clears them.
    bool Run(const std::string& p_krSource, std::initializer_list<VMCell> p_kArgs = {})
    {
        // Method 3 is assembled anew on every Run, so one test can run several programs in the
        // same process.
        if (!m_xMain.AddMethod(3, p_krSource)) {
            ADD_FAILURE() << "program does not assemble";
            return false;
        }
        m_rxCtx.m_xStack.Clear();
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(0);
        for (auto it = std::rbegin(p_kArgs); it != std::rend(p_kArgs); ++it) {
            m_rxCtx.m_xStack.PushDW(*it);
        }
        return m_rxCtx.CallStaticByIndex(m_xMain.GetDesc(), 3);
    }
    // Result slot 0 (upper) or 1 of a run without arguments.
    VMCell Result(int32_t p_iSlot) const { return m_rxCtx.m_xStack.GetAt(1 - p_iSlot); }
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }
    std::string K() const { return std::to_string(m_xK.GetTypeId()); }

    // The context reference and both classes are set up from the process, so they must be declared
    // after it; they are then also destroyed before it.
    tltest::CTempDir m_xDir{"zsl_callinstr_"};
    CZSLProcess m_xProcess;
    CVMContext& m_rxCtx = m_xProcess.GetDefCtx();
    CAsmClass m_xMain{m_xProcess, "CMain"};
    CAsmClass m_xK{m_xProcess, "CK"};
    zsltest::CPrintCapture m_xPrint;
};

TEST_F(CallInstrTest, CallOnADeadObjectIsSkippedOnlyWhileExceptionsAreDisabled)
{
    int iNative = 0;
    // While exceptions are disabled, an invalidated holder and one with null data are both skipped
    // without an error. While they are enabled the method runs in both cases, but just the
    // invalidated holder gives an error; null data alone is not one.
    const struct
    {
        const char* m_pkCall;
        bool m_bDisabled;
        uint32_t m_iFlags;
        void* m_pData;
        int m_iCalls;
        int32_t m_iError;
    } kaxCases[] = {
        {"CALL 4", true, kiInstInvalidated, &iNative, 0, kiVMErrNone},
        {"CALLV 4", true, kiInstInvalidated, &iNative, 0, kiVMErrNone},
        {"CALL 4", true, 0, nullptr, 0, kiVMErrNone},
        {"CALL 4", false, kiInstInvalidated, &iNative, 1, kiVMErrInvalidPointer},
        {"CALLV 4", false, kiInstInvalidated, &iNative, 1, kiVMErrInvalidPointer},
        {"CALL 4", false, 0, nullptr, 1, kiVMErrNone},
    };
    for (const auto& krCase : kaxCases) {
        SCOPED_TRACE(std::string(krCase.m_pkCall) + (krCase.m_bDisabled ? " disabled" : " enabled"));
        // Kept outside the probe because after a CALLV case the probe is already freed when the
        // count is read.
        int iCalls = 0;
        CNativeProbe* pxProbe = new CNativeProbe(&m_xProcess, krCase.m_pData, krCase.m_iFlags, &iCalls);
        m_xProcess.GetMonitor().m_bExceptionsDisabled = krCase.m_bDisabled;
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        g_iTerminated = 0;
        const std::string sCode = std::string("LDPARAM 0; ") + krCase.m_pkCall + "; CLTMPRES; RET";
        EXPECT_TRUE(Run(sCode, {CellFromPointer(pxProbe)}));
        EXPECT_EQ(iCalls, krCase.m_iCalls);
        EXPECT_EQ(LastError(), krCase.m_iError);
        EXPECT_EQ(g_iTerminated, krCase.m_iError != kiVMErrNone ? 1 : 0) << "a fatal report was written";
        // CALLV put the probe among the temporaries, which CLTMPRES freed.
        if (std::string(krCase.m_pkCall) == "CALL 4") {
            delete pxProbe;
        }
    }
}

// Slot 2 of a class that is no vector is a method of its own: a number
// argument below the object is never read as an object.
TEST_F(CallInstrTest, SlotTwoOfANativeObjectTakesANumberArgument)
{
    // The value is never used; its address serves as non-null data, so the probe counts as a live
    // object.
    int iNative = 0;
    int iCalls = 0;
    // One probe serves all three runs: CALL, unlike CALLV, does not hand it to the temporaries, so
    // CLTMPRES leaves it alone and the test deletes it.
    CNativeProbe* pxProbe = new CNativeProbe(&m_xProcess, &iNative, 0, &iCalls);
    for (const char* pkArg : {"PUSH 1", "PUSH 12", "PUSH -8"}) {
        EXPECT_TRUE(
            Run(std::string("PUSH 0; ") + pkArg + "; LDPARAM 0; CALL 2; CLTMPRES; RET", {CellFromPointer(pxProbe)}))
            << pkArg;
    }
    EXPECT_EQ(iCalls, 3);
    EXPECT_EQ(LastError(), kiVMErrNone);
    delete pxProbe;
}

TEST_F(CallInstrTest, NewRunsTheSelectedConstructorAndStoresBelowTheTop)
{
    // The operand 0x30001 packs two numbers: the upper half, 3, selects the constructor and the
    // lower half, 1, the entry to overwrite, counted down from the top. The object thus replaces
    // 11 while 22 stays on top; STPARAM 1 then takes 22 and STPARAM 0 the object.
    ASSERT_TRUE(Run("PUSH 11; PUSH 22; NEW " + K() + ", 0x30001; STPARAM 1; STPARAM 0; RET"));
    EXPECT_EQ(m_xPrint.Text(), "3 \n") << "constructor 3, not 0";
    EXPECT_EQ(IntFromCell(Result(1)), 22) << "nothing was pushed";
    CClassInstance* pxNew = PointerFromCell<CClassInstance>(Result(0));
    ASSERT_NE(pxNew, nullptr);
    EXPECT_EQ(pxNew->m_iTypeId, m_xK.GetTypeId());
    EXPECT_TRUE(m_xProcess.DeleteInstance(pxNew));
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(CallInstrTest, ComplexLocalIsMadeOnFirstUseWithItsConstructorsBaseFirst)
{
    CAsmClass xBase(m_xProcess, "CBase");
    xBase.AddMethod(0, "PUSH 1; IPRINT; RET", false);
    // Both destructors are empty, so DESTROYVAR adds nothing to the text and the output shows
    // constructors and method calls alone.
    xBase.AddEmptyMethod(1);
    CAsmClass xDerived(m_xProcess, "CDerived", &xBase);
    // The constructor uses a local of its own: its frame lies above the
    // value the instruction pushed.
    xDerived.AddMethod(0, "PUSHN 1; PUSH 5; STVAR 0; POP; PUSH 2; IPRINT; RET", false);
    xDerived.AddEmptyMethod(1);
    xDerived.AddMethod(4, "PUSH 4; IPRINT; RET", false);
    const std::string sDerived = std::to_string(xDerived.GetTypeId());
    ASSERT_TRUE(Run("PUSHN 1; LDVARCOMPLEX 0, " + sDerived + "; CALL 4; LDVARCOMPLEX 0, " + sDerived +
                    "; CALL 4; DESTROYVAR 0; POP; RET"));
    EXPECT_EQ(m_xPrint.Text(), "1 \n2 \n4 \n4 \n") << "made once; a live object, so its calls are not skipped";
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(CallInstrTest, DeleteRefusesBorrowedObjectsAndIgnoresNull)
{
    // DEL on the object of local 0 is refused and EXCEPTGET hands the error to the script, which
    // goes on running. The second DEL gets a null and must neither stop the run nor print.
    ASSERT_TRUE(Run("PUSHN 1; CONSTRUCT " + K() +
                    ", 0; LDVAR 0; DEL; EXCEPTGET; STPARAM 0; PUSH 0; DEL; "
                    "DESTROYVAR 0; POP; RET"));
    EXPECT_EQ(IntFromCell(Result(0)), kiVMErrIllegalDelete);
    EXPECT_EQ(m_xPrint.Text(), "0 \n9 \n") << "the local lived on until DESTROYVAR";

    m_xPrint.Text().clear();
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    // NEW overwrites a cell and pushes none, so PUSH 0 first makes the cell that operand 0
    // (constructor 0, top entry) refers to.
    ASSERT_TRUE(Run("PUSH 0; NEW " + K() + ", 0; DEL; RET"));
    EXPECT_EQ(m_xPrint.Text(), "0 \n9 \n") << "an owned object is deleted with its destructor";
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(CallInstrTest, ConstructTwiceOnOneLocalIsError13)
{
    // The error after the first CONSTRUCT goes to result slot 1, the one after the second to slot
    // 0. The refused CONSTRUCT must leave the first object in place, so that DESTROYVAR still
    // finds it and prints 9 once.
    ASSERT_TRUE(Run("PUSHN 1; CONSTRUCT " + K() + ", 0; EXCEPTGET; STPARAM 1; CONSTRUCT " + K() +
                    ", 0; EXCEPTGET; STPARAM 0; DESTROYVAR 0; POP; RET"));
    EXPECT_EQ(IntFromCell(Result(1)), kiVMErrNone);
    EXPECT_EQ(IntFromCell(Result(0)), kiVMErrInternal);
    EXPECT_EQ(m_xPrint.Text(), "0 \n9 \n") << "one object made, one deleted";
}

TEST_F(CallInstrTest, CastKeepsTheObjectOnlyForItsClassAndItsBases)
{
    CAsmClass xA(m_xProcess, "CA");
    CAsmClass xB(m_xProcess, "CB", &xA);
    CAsmClass xU(m_xProcess, "CU");
    CClassInstance* pxObject = new CScriptInstance(&m_rxCtx, xB.GetTypeId());
    CClassInstance* pxRef = CClassInstance::CreateReference(pxObject);
    const struct
    {
        CClassInstance* m_pxValue;
        const CAsmClass* m_pkTo;
        bool m_bKept;
    } kaxCases[] = {
        {pxObject, &xA, true}, {pxObject, &xB, true}, {pxObject, &xU, false}, {pxRef, &xA, true}, {pxRef, &xU, false},
    };
    for (const auto& krCase : kaxCases) {
        const std::string sTo = std::to_string(krCase.m_pkTo->GetTypeId());
        ASSERT_TRUE(Run("LDPARAM 0; CAST " + sTo + "; STPARAM 1; RET", {CellFromPointer(krCase.m_pxValue)}));
        // A kept value must be the very cell that went in: a cast reference stays the reference
        // and is not swapped for the object behind it. A refused cast gives 0.
        EXPECT_EQ(m_rxCtx.m_xStack.GetAt(1), krCase.m_bKept ? CellFromPointer(krCase.m_pxValue) : 0u)
            << krCase.m_pkTo->GetDesc()->m_sName.c_str();
    }
    // The reference goes first, while the object it was made from still exists.
    pxRef->Delete(&m_rxCtx);
    pxObject->Delete(&m_rxCtx);
}

TEST_F(CallInstrTest, IndicesFromTheCodeAreRangeChecked)
{
    CAsmClass xHolder(m_xProcess, "CHolder");
    xHolder.AddMember("v", kiTypeInt);
    xHolder.AddMember("s", kiTypeInt, kiQualValue, true);
    // Static members need their storage before the LDSTCMEMBER instructions further down can
    // address them.
    xHolder.GetDesc()->CreateStaticMembers();
    const std::string sHolder = std::to_string(xHolder.GetTypeId());
    const struct
    {
        const char* m_pkName;
        std::string m_sCode;
        int32_t m_iError;
    } kaxCases[] = {
        {"member of no object", "LDMEMBER 0; POP", kiVMErrInternal},
        {"static member of a class without", "LDSTCMEMBER 0; POP", kiVMErrInternal},
        {"type without class", "PUSH 0; NEW 9999, 0; POP", kiVMErrInternal},
        {"slot above the stack", "NEW " + K() + ", 7", kiVMErrInternal},
        {"static call of no class", "CALLSTATIC 9999, 3", kiVMErrPureVirtual},
        {"method beyond the table", "PUSHN 1; CONSTRUCT " + K() + ", 0; LDVAR 0; CALL 77; DESTROYVAR 0; POP",
         kiVMErrPureVirtual},
        {"local above the stack", "CONSTRUCT " + K() + ", 40", kiVMErrInternal},
        {"stack entry above the stack", "PUSH 0; VAL2P 1, 500; POP", kiVMErrInternal},
        {"address of a missing local", "CRESIMPLEORG 40; POP", kiVMErrInternal},
    };
    for (const auto& krCase : kaxCases) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        Run(krCase.m_sCode + "; RET");
        EXPECT_EQ(LastError(), krCase.m_iError) << krCase.m_pkName;
        // A call depth of 0 shows that a bad index leaves no frame behind, whether or not the run
        // went on after the error.
        EXPECT_EQ(m_rxCtx.GetCallDepth(), 0) << krCase.m_pkName;
    }
    // One row contributes all of this text, the one with CALL 77. The rows with a bad slot for NEW
    // and CONSTRUCT print nothing, so no constructor ran for them.
    EXPECT_EQ(m_xPrint.Text(), "0 \n9 \n") << "the object of the bad call was still made and deleted";

    // The same member indices in range, from a method of the holder.
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    ASSERT_TRUE(xHolder.AddMethod(3,
                                  "PUSH 4; LDMEMBER 0; PSTVAL 0; LDSTCMEMBER 0; PSTVAL 0; POP; "
                                  "LDMEMBER 0; P2VAL 0; LDSTCMEMBER 0; P2VAL 0; IADD; IPRINT; RET",
                                  false));
    // The method stores 4 in the instance member and again in the static one, then reads both
    // back: 4 + 4 prints 8.
    CScriptInstance* pxObject = new CScriptInstance(&m_rxCtx, xHolder.GetTypeId());
    EXPECT_TRUE(m_rxCtx.CallMethodByIndex(pxObject, 3));
    EXPECT_EQ(LastError(), kiVMErrNone);
    EXPECT_EQ(m_xPrint.Text(), "0 \n9 \n8 \n");
    pxObject->Delete(&m_rxCtx);
}

// Every address here is taken before 5000 cells are pushed and used afterwards, so growth of the
// stack storage in between must not leave it pointing at old memory.
TEST_F(CallInstrTest, StackAddressesStayValidAcrossDeepPushes)
{
    // Method 4 takes the address of an int and writes through it after
    // pushing far more cells than a storage step.
    ASSERT_TRUE(m_xMain.AddMethod(4, "PUSHN 5000; PUSH 99; STPARAMP 0; POPN 5000; RET"));
    CMethodEntry* pxEntry = m_xMain.GetDesc()->m_xMethods.GetOwnEntry(4);
    // Declares parameter 0 as an int passed by reference, matching STPARAMP, which writes through
    // the address in that parameter.
    pxEntry->m_xSignature.m_vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualReference));
    // Local 0 through CRESIMPLEORG, parameter 0 through CRESIMPLEORGP, and
    // local 1 through VAL2P (entries 2 and 3 counted from the bottom).
    ASSERT_TRUE(Run(R"(
        PUSHN 2
        CRESIMPLEORG 0; CRESIMPLEORGP 0
        PUSHN 5000; POPN 5000
        PUSH 7; SWAP; PSTVAL 1; POP
        PUSH 8; SWAP; PSTVAL 1; POP
        PUSH 0; VAL2P 1, 4; CALLSTATIC 8192, 4; POP
        LDVAR 0; STPARAM 1; LDVAR 1; STPARAM 2; POPN 2; CLTMPRES; RET)",
                    {CellFromInt(1)}));
    EXPECT_EQ(LastError(), kiVMErrNone);
    // The parameter's address was pushed last, so 7 went through it first and 8 then through the
    // address of local 0. STPARAM 1 and STPARAM 2 copied the locals to indices 1 and 0; the
    // parameter itself lies at index 2.
    EXPECT_EQ(IntFromCell(m_rxCtx.m_xStack.GetAt(0)), 99) << "local 1 written by the callee";
    EXPECT_EQ(IntFromCell(m_rxCtx.m_xStack.GetAt(1)), 8) << "local 0 through its address";
    EXPECT_EQ(IntFromCell(m_rxCtx.m_xStack.GetAt(2)), 7) << "the parameter through its address";
}

TEST_F(CallInstrTest, PushesBeyondTheStackLimitEndTheCallWithError10)
{
    m_xProcess.SetExecutionLimits(-1, -1, 64);
    // The limit of 64 cells is passed in three ways: by 100 cells at once, by 80 copies on top of
    // one cell, and by single pushes in a loop that has no other end.
    for (const char* pkCode : {"PUSHN 100; RET", "PUSH 1; DUPN 80; RET", "loop: PUSH 1; JMP loop"}) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_FALSE(Run(pkCode)) << pkCode;
        EXPECT_EQ(LastError(), kiVMErrStackSize) << pkCode;
        // The two result slots pushed by Run are all that remains, so the cells of the failed call
        // were taken off again.
        EXPECT_EQ(m_rxCtx.m_xStack.GetTop(), 2) << pkCode;
        EXPECT_EQ(m_rxCtx.GetCallDepth(), 0) << pkCode;
    }
}

}  // namespace

// One CALL site in a loop that never leaves the interpreter between calls
// sees objects of two classes in turn: each call must run its object's own
// method, not the one the site found for the previous object.
TEST_F(CallInstrTest, OneCallSiteRunsTheMethodOfEachObjectsClass)
{
    CAsmClass xOne(m_xProcess, "COne");
    CAsmClass xHundred(m_xProcess, "CHundred");
    for (CAsmClass* pxClass : {&xOne, &xHundred}) {
        pxClass->AddEmptyMethod(0);
        pxClass->AddEmptyMethod(1);
    }
    // Parameter 0 is both the running sum and the result: the method adds its constant to it and
    // stores it back, and the caller's STVAR 3 picks it up.
    xOne.AddMethod(4, "PUSH 1; LDPARAM 0; IADD; STPARAM 0; RET", false);
    xHundred.AddMethod(4, "PUSH 100; LDPARAM 0; IADD; STPARAM 0; RET", false);
    // Locals: 0 and 1 the objects, 2 the countdown, 3 the sum.
    ASSERT_TRUE(Run("PUSHN 4; LDVARCOMPLEX 0, " + std::to_string(xOne.GetTypeId()) + "; POP; LDVARCOMPLEX 1, " +
                    std::to_string(xHundred.GetTypeId()) +
                    "; POP; PUSH 5; STVAR 2\n"
                    "loop: LDVAR 3; LDVAR 2; PUSH 1; AND; JNZ odd; LDVAR 0; JMP site\n"
                    "odd: LDVAR 1\n"
                    "site: CALL 4; STVAR 3; LDVAR 2; DEC; DUP; STVAR 2; JNZ loop\n"
                    "LDVAR 3; STPARAM 0; DESTROYVAR 0; DESTROYVAR 1; POP; POP; POP; POP; RET"));
    // The sum grows with the countdown from 5 to 1: 100, 101, 201, 202, 302. A site that kept its
    // first target would give 500.
    EXPECT_EQ(IntFromCell(Result(0)), 302) << "5, 3, 1 on the hundred object; 4, 2 on the one object";
    EXPECT_EQ(LastError(), kiVMErrNone);
}
