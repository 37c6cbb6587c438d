#include "ZslTestInstance.h"
#include "zsltest/ZslAsm.h"

#include "zslInstArray.h"
#include "zsl/zslInstNativPtr.h"
#include "zslScriptInst.h"
#include "zsl/zslInterp.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using zsltest::CAsmClass;

constexpr int32_t kiInt32Max = INT32_MAX;

constexpr uint32_t Bits(float p_fValue)
{
    return std::bit_cast<uint32_t>(p_fValue);
}

// A process whose reports only record their code, with one assembled
// class. Run calls static method 3 with two result slots below no
// arguments: parameter 0 is the upper slot, parameter 1 the lower one.
class InterpTest : public ::testing::Test
{
protected:
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    bool Run(const std::string& p_krSource)
    {
        if (!m_xClass.AddMethod(3, p_krSource)) {
            ADD_FAILURE() << "program does not assemble";
            return false;
        }
        m_rxCtx.m_xStack.Clear();
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(0);
        return m_rxCtx.CallStaticByIndex(m_xClass.GetDesc(), 3);
    }
    uint32_t Slot(int32_t p_iParam) const { return static_cast<uint32_t>(m_rxCtx.m_xStack.GetAt(1 - p_iParam)); }
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }

    CZSLProcess m_xProcess;
    CVMContext& m_rxCtx = m_xProcess.GetDefCtx();
    CAsmClass m_xClass{m_xProcess};
};

struct CValueCase
{
    const char* m_pkName;
    const char* m_pkCode;
    uint32_t m_iExpected;
    int32_t m_iError;
};

// Each program leaves one value: it lands in parameter 0, the frame size
// left behind in parameter 1.
const CValueCase kaxValueCases[] = {
    {"IntDivisionByZeroLeavesZero", "PUSH 0; PUSH 7; IDIV", 0, kiVMErrDivByZero},
    {"RemainderByZeroLeavesZero", "PUSH 0; PUSH 7; IREM", 0, kiVMErrDivByZero},
    {"RealDivisionByZeroLeavesZeroWord", "PUSH 0.0; PUSH 1.5; RDIV", 0, kiVMErrDivByZero},
    {"SubtractionTakesLeftOperandFromTop", "PUSH 3; PUSH 5; ISUB", 2, kiVMErrNone},
    {"DivisionTakesLeftOperandFromTop", "PUSH 2; PUSH 7; IDIV", 3, kiVMErrNone},
    {"RealSubtractionOrder", "PUSH 1.0; PUSH 3.5; RSUB", Bits(2.5f), kiVMErrNone},
    {"IntMinDividedByMinusOneWraps", "PUSH -1; PUSH 0x80000000; IDIV", 0x80000000u, kiVMErrNone},
    {"IntMinRemainderMinusOneIsZero", "PUSH -1; PUSH 0x80000000; IREM", 0, kiVMErrNone},
    {"RemainderTruncatesTowardZero", "PUSH 3; PUSH -7; IREM", static_cast<uint32_t>(-1), kiVMErrNone},
    {"AdditionWraps", "PUSH 1; PUSH 0x7FFFFFFF; IADD", 0x80000000u, kiVMErrNone},
    {"ShiftRightOfMinusEightIsLogical", "PUSH 1; PUSH -8; SHR 0", 0x7FFFFFFCu, kiVMErrNone},
    {"ShiftCountIsMaskedTo31", "PUSH 33; PUSH 1; SHL 0", 2, kiVMErrNone},
    {"RealToIntTruncatesMinus2Point7", "PUSH -2.7; R2I", static_cast<uint32_t>(-2), kiVMErrNone},
    {"RealToIntOfNaNIsIntMin", "PUSH 0x7FC00000; R2I", 0x80000000u, kiVMErrNone},
    {"RealToIntOutOfRangeIsIntMin", "PUSH 3.0e10; R2I", 0x80000000u, kiVMErrNone},
    {"IntToReal", "PUSH -3; I2R", Bits(-3.0f), kiVMErrNone},
    {"RealCompareGreater", "PUSH 1.0; PUSH 2.0; RCMP", 1, kiVMErrNone},
    {"RealCompareEqual", "PUSH 2.0; PUSH 2.0; RCMP", 0, kiVMErrNone},
    {"RealCompareNaNOnTopIsMinusOne", "PUSH 1.0; PUSH 0x7FC00000; RCMP", static_cast<uint32_t>(-1), kiVMErrNone},
    {"RealCompareNaNBelowIsMinusOne", "PUSH 0x7FC00000; PUSH 1.0; RCMP", static_cast<uint32_t>(-1), kiVMErrNone},
    {"IntCompareIsTheDifference", "PUSH 3; PUSH 5; ICMP", 2, kiVMErrNone},
    {"SetBitSetsTheBitNamedBelow", "PUSH 1; PUSH 3; PUSH 0; SETBIT 0", 8, kiVMErrNone},
    {"SetBitWithZeroClears", "PUSH 0; PUSH 3; PUSH 15; SETBIT 0", 7, kiVMErrNone},
    {"GetBit", "PUSH 3; PUSH 8; GETBIT 0", 1, kiVMErrNone},
    {"LogicalAndOfZero", "PUSH 0; PUSH 5; LAND", 0, kiVMErrNone},
    {"IsLessOrEqualZero", "PUSH -4; ISLEZ", 1, kiVMErrNone},
    {"DupNZeroKeepsTheStack", "PUSH 9; DUPN 0", 9, kiVMErrNone},
    {"LocalStoreAndLoad", "PUSHN 1; PUSH 7; STVAR 0; LDVAR 0; SWAP; POP", 7, kiVMErrNone},
    {"ExceptionCodeCanBePolled", "PUSH 0; PUSH 1; IDIV; POP; EXCEPTGET", kiVMErrDivByZero, kiVMErrDivByZero},
    {"ExceptionCodeCanBeCleared", "PUSH 0; PUSH 1; IDIV; POP; EXCEPTCL; EXCEPTGET", 0, kiVMErrNone},
};

class InterpValueTest : public InterpTest, public ::testing::WithParamInterface<CValueCase>
{};

TEST_P(InterpValueTest, LeavesTheExpectedValueAndError)
{
    const CValueCase& krCase = GetParam();
    ASSERT_TRUE(Run(std::string(krCase.m_pkCode) + "; FRMSIZE; STPARAM 1; STPARAM 0; RET"));
    EXPECT_EQ(Slot(0), krCase.m_iExpected);
    EXPECT_EQ(Slot(1), 1u) << "one value in place of the operands";
    EXPECT_EQ(LastError(), krCase.m_iError);
    EXPECT_EQ(m_rxCtx.m_xStack.GetTop(), 2);
}

INSTANTIATE_TEST_SUITE_P(Interp, InterpValueTest, ::testing::ValuesIn(kaxValueCases),
                         [](const ::testing::TestParamInfo<CValueCase>& p_krInfo) {
                             return std::string(p_krInfo.param.m_pkName);
                         });

TEST_F(InterpTest, IllegalOpcodesReportErrorOneAndTheNextWordRuns)
{
    for (const char* pkWord : {".word 0", ".word 0x7E0000", ".word 0xFFFF0000", "CTPARAM 0"}) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        ASSERT_TRUE(Run(std::string(pkWord) + "; PUSH 5; STPARAM 0; RET")) << pkWord;
        EXPECT_EQ(LastError(), kiVMErrIllegalOpcode) << pkWord;
        EXPECT_EQ(Slot(0), 5u) << pkWord;
    }
}

TEST_F(InterpTest, CompareThenConditionalJumpTakesTheBranch)
{
    ASSERT_TRUE(Run(R"(
        PUSH 3; PUSH 5; ICMP; JG bigger
        PUSH 0; STPARAM 0; RET
    bigger:
        PUSH 1; STPARAM 0; RET)"));
    EXPECT_EQ(Slot(0), 1u);
}

TEST_F(InterpTest, LocalCallPushesTheWordAfterItsExtraWords)
{
    ASSERT_TRUE(Run(R"(
        LCALL sub, -1        # words 0-2
        PUSH 77; STPARAM 1; RET
    sub:
        DUP; STPARAM 0; LRET)"));
    EXPECT_EQ(Slot(0), 3u);
    EXPECT_EQ(Slot(1), 77u) << "LRET came back after the call";
}

TEST_F(InterpTest, MillionIterationLoopStopsAtTheInstructionLimit)
{
    const char* pkLoop = R"(
        PUSH 1000000
    loop:
        DEC; DUP; JNZ loop
        STPARAM 0; RET)";
    m_xProcess.m_iInstructionLimit = 10000;
    EXPECT_FALSE(Run(pkLoop));
    EXPECT_EQ(LastError(), kiVMErrInstructions);
    EXPECT_EQ(m_rxCtx.m_xStack.GetTop(), 2) << "the operand stack is cut back to the call";
    EXPECT_EQ(m_rxCtx.GetCallDepth(), 0);
    EXPECT_EQ(m_rxCtx.m_pxCS, nullptr);

    m_xProcess.m_iInstructionLimit = -1;
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    EXPECT_TRUE(Run(pkLoop)) << "the context runs again after the unwind";
    EXPECT_EQ(LastError(), kiVMErrNone);
    EXPECT_EQ(Slot(0), 0u);
}

TEST_F(InterpTest, InstructionOutsideTheProcedureEndsTheCall)
{
    for (const char* pkCode : {"JMP 1000", "PUSH -5; LRET", "PUSH 1; POP", ".word 0x100000"}) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_FALSE(Run(pkCode)) << pkCode;
        EXPECT_EQ(LastError(), kiVMErrIllegalOpcode) << pkCode;
        EXPECT_EQ(m_rxCtx.GetCallDepth(), 0) << pkCode;
        EXPECT_EQ(m_rxCtx.m_xStack.GetTop(), 2) << pkCode;
    }
}

TEST_F(InterpTest, RecursiveStaticCallsComputeFibonacci)
{
    ASSERT_TRUE(m_xClass.AddMethod(4, R"(
        PUSH 2; LDPARAM 0; ISUB; JL small
        PUSH 0; PUSH 1; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP
        PUSH 0; PUSH 2; LDPARAM 0; ISUB; CALLSTATIC 8192, 4; POP
        IADD; STPARAM 1; RET
    small:
        LDPARAM 0; STPARAM 1; RET)"));
    ASSERT_EQ(m_xClass.GetTypeId(), 8192);
    ASSERT_TRUE(Run("PUSH 0; PUSH 15; CALLSTATIC 8192, 4; POP; STPARAM 0; RET"));
    EXPECT_EQ(Slot(0), 610u);
    EXPECT_EQ(LastError(), kiVMErrNone);
    EXPECT_EQ(m_rxCtx.GetCallDepth(), 0);
}

TEST_F(InterpTest, EachCallCountsItsOwnInstructionsAcrossCallsAndReturns)
{
    // 93 instructions per helper call: under the limit of 100 on its own.
    ASSERT_TRUE(m_xClass.AddMethod(4, "PUSH 30\nl: DEC; DUP; JNZ l\nPOP; RET"));
    m_xProcess.m_iInstructionLimit = 100;
    EXPECT_TRUE(Run("CALLSTATIC 8192, 4; CALLSTATIC 8192, 4; CALLSTATIC 8192, 4; PUSH 5; STPARAM 0; RET"));
    EXPECT_EQ(Slot(0), 5u) << "the callee's instructions are not the caller's";
    EXPECT_EQ(LastError(), kiVMErrNone);

    // The caller's own count goes on after each return: four per round.
    EXPECT_FALSE(Run("PUSH 40\nl: DEC; DUP; CALLSTATIC 8192, 4; JNZ l\nPOP; PUSH 5; STPARAM 0; RET"));
    EXPECT_EQ(LastError(), kiVMErrInstructions);
    EXPECT_EQ(m_rxCtx.GetCallDepth(), 0);
    EXPECT_EQ(m_rxCtx.GetCallStackSize(), 0);
    m_xProcess.m_iInstructionLimit = -1;
}

TEST_F(InterpTest, CallsFromAFramePointerBeyondSixteenBitsReturnToTheirCaller)
{
    // Method 4 runs with FP above 65535, so its own call saves IP and FP in
    // words of their own.
    ASSERT_TRUE(m_xClass.AddMethod(4, "PUSH 0; LDPARAM 0; CALLSTATIC 8192, 5; POP; STPARAM 1; RET"));
    ASSERT_TRUE(m_xClass.AddMethod(5, "PUSH 1; LDPARAM 0; IADD; STPARAM 1; RET"));
    ASSERT_TRUE(Run("PUSHN 65535; PUSHN 10; PUSH 0; PUSH 20; CALLSTATIC 8192, 4; POP; STPARAM 0; "
                    "POPN 65535; POPN 10; PUSH 7; STPARAM 1; RET"));
    EXPECT_EQ(Slot(0), 21u);
    EXPECT_EQ(Slot(1), 7u) << "the caller's frame pointer came back";
    EXPECT_EQ(LastError(), kiVMErrNone);
    EXPECT_EQ(m_rxCtx.GetCallStackSize(), 0);
}

TEST_F(InterpTest, StaticCallOfAnInheritedSlotRunsTheBasesProcedure)
{
    ASSERT_TRUE(m_xClass.AddMethod(4, "PUSH 3; LDPARAM 0; IMUL; STPARAM 1; RET"));
    CAsmClass xDerived(m_xProcess, "CDerived", &m_xClass);
    // Twice through one call site: local 0 sums the results.
    ASSERT_TRUE(Run("PUSHN 1; PUSH 2\nl: PUSH 0; PUSH 5; CALLSTATIC " + std::to_string(xDerived.GetTypeId()) +
                    ", 4; POP; LDVAR 0; IADD; STVAR 0; DEC; DUP; JNZ l\nPOP; LDVAR 0; STPARAM 0; POP; RET"));
    EXPECT_EQ(Slot(0), 30u);
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(InterpTest, EndlessRecursionStopsAtTheCallDepthLimit)
{
    ASSERT_TRUE(m_xClass.AddMethod(4, "CALLSTATIC 8192, 4; RET"));
    m_xProcess.m_iCallDepthLimit = 50;
    EXPECT_FALSE(Run("CALLSTATIC 8192, 4; RET"));
    EXPECT_EQ(LastError(), kiVMErrCallDepth);
    EXPECT_EQ(m_rxCtx.GetCallDepth(), 0);
}

TEST_F(InterpTest, BoxedIntIsReadWrittenAndStepped)
{
    int32_t iNative = 41;
    CInstNativPtr* pxBox = CInstNativPtr::NewBorrowed(&m_xProcess, &iNative, kiTypeInt);
    // Parameter 0 is the box, 1 and 2 take the results.
    ASSERT_TRUE(m_xClass.AddMethod(3, R"(
        LDPARAM 0; PINC; P2VAL 0; STPARAM 1
        PUSH 5; LDPARAM 0; PSTVAL 0; STPARAM 2
        PUSH 0; P2VAL 0; POP; RET)"));
    m_rxCtx.m_xStack.PushDW(0);
    m_rxCtx.m_xStack.PushDW(0);
    m_rxCtx.m_xStack.PushDW(CellFromPointer(pxBox));
    ASSERT_TRUE(m_rxCtx.CallStaticByIndex(m_xClass.GetDesc(), 3));
    EXPECT_EQ(m_rxCtx.m_xStack.GetAt(1), 42u);
    EXPECT_EQ(m_rxCtx.m_xStack.GetAt(0), 5u) << "PSTVAL leaves the value on the stack";
    EXPECT_EQ(iNative, 5);
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer) << "the null box is refused";
    delete pxBox;
}

TEST_F(InterpTest, CallOnADeadObjectIsSkippedOnlyWithExceptionsDisabled)
{
    zsltest::CTestInstance xObject(&m_xProcess, 300, kiInstInvalidated);
    ASSERT_TRUE(m_xClass.AddMethod(3, "PUSH 0; LDPARAM 0; CALL 5; STPARAM 1; RET"));
    for (const bool bDisabled : {true, false}) {
        m_xProcess.GetMonitor().m_bExceptionsDisabled = bDisabled;
        m_rxCtx.m_xStack.Clear();
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(CellFromPointer(&xObject));
        ASSERT_TRUE(m_rxCtx.CallStaticByIndex(m_xClass.GetDesc(), 3));
        EXPECT_EQ(m_rxCtx.m_xStack.GetAt(0), bDisabled ? 0u : 77u) << bDisabled;
    }
}

TEST_F(InterpTest, PrintInstructionsWriteTheirTexts)
{
    zsltest::CPrintCapture xPrint;
    const bool bRan = Run("PUSH -5; IPRINT; PUSH 1; BPRINT; PUSH 1.5; RPRINT; PUSH 65; CPRINT; PUSH 0; SPRINT; RET");
    ASSERT_TRUE(bRan);
    EXPECT_EQ(xPrint.Text(), "-5 \ntrue \n1.500000 \nA \n");
}

class CRefusingHook : public CVMDebugHook
{
public:
    bool OnStep(CVMContext&) override { return ++m_iCalls > 3; }
    void Release() override { delete this; }
    int32_t m_iCalls = 0;
};

TEST_F(InterpTest, RefusingDebugHookRepeatsTheSameWord)
{
    CRefusingHook* pxHook = new CRefusingHook;
    m_xProcess.GetMonitor().SetDebugHook(pxHook);
    ASSERT_TRUE(Run("PUSH 4; STPARAM 0; RET"));
    EXPECT_EQ(Slot(0), 4u);
    EXPECT_EQ(pxHook->m_iCalls, 6) << "three refusals, then three instructions";
}

// The loop runs "LDVAR n; INC; STVAR n", "LDVAR n; IADD; STVAR n",
// "<load>; LDVAR m; ICMP; J<cond>", "PUSH k; LDPARAM n; ISUB" (or IADD),
// "PUSH k; LDPARAM n; ICMP; J<cond>", the element read "PUSH k; LDVAR i;
// LDVAR a; CALL op_Index; POP; P2VAL" and that read with "LDVAR s; IADD;
// STVAR s" behind it (s += a[i]) as one step each, a return runs the
// caller's "POP" after the call with it, and "STPARAM n; RET" and a jump to
// a RET run the RET at once. A program whose INC, DEC, IADD, ISUB, ICMP,
// POP and RET carry operand 1 (which they ignore) is never fused: both forms must leave the same values,
// errors and instruction counts, also when the limit cuts a fused run.
struct SFuseCase
{
    const char* m_pkName;
    std::string m_sCode;  // "INC {o}", "DEC {o}", "ICMP {o}" as FuseVariant writes them
    // Static method 4 of the same class when not empty; "{t}" is the
    // class's type id in both.
    std::string m_sCallee = {};
    // Parameter 1 is a fresh int array of kaiFuseElements instead of 0.
    bool m_bArray = false;
};

// Their sum wraps.
constexpr int32_t kaiFuseElements[] = {5, kiInt32Max, -3, 7};

// Local 0 the array (parameter 1), local 1 the index, local 2 the sum,
// local 3 the count to run to; "{sum}" is the loop's body as the compiler
// writes "s += a[i]", "{n}" the count.
std::string FuseSumLoop(const std::string& p_krSum, int32_t p_iCount)
{
    std::string sCode = "PUSHN 4; LDPARAM 1; STVAR 0; PUSH 0; STVAR 1; PUSH 0; STVAR 2; PUSH {n}; STVAR 3\n"
                        "l: {sum}; LDVAR 1; INC {o}; STVAR 1; LDVAR 3; LDVAR 1; ICMP {o}; JL l\n"
                        "LDVAR 2; STPARAM 0; POPN 4; RET";
    sCode.replace(sCode.find("{sum}"), 5, p_krSum);
    sCode.replace(sCode.find("{n}"), 3, std::to_string(p_iCount));
    return sCode;
}

// The fused form names the instructions; the other writes them as raw
// words with operand 1.
std::string FuseVariant(std::string p_sCode, bool p_bFused)
{
    const std::pair<const char*, uint32_t> kaxWords[] = {
        {"INC {o}", OP_INC},   {"DEC {o}", OP_DEC}, {"ICMP {o}", OP_ICMP}, {"IADD {o}", OP_IADD},
        {"ISUB {o}", OP_ISUB}, {"POP {o}", OP_POP}, {"RET {o}", OP_RET},   {"RCMP {o}", OP_RCMP}};
    for (const auto& [pkText, iOpcode] : kaxWords) {
        const std::string sWith = p_bFused ? std::string(pkText, std::strlen(pkText) - 4)
                                           : ".word " + std::to_string(MakeInstruction(iOpcode, 1));
        for (size_t iAt = p_sCode.find(pkText); iAt != std::string::npos; iAt = p_sCode.find(pkText)) {
            p_sCode.replace(iAt, std::strlen(pkText), sWith);
        }
    }
    return p_sCode;
}

std::string FuseVariantOf(const std::string& p_krCode, bool p_bFused, const CAsmClass& p_krClass)
{
    std::string sCode = FuseVariant(p_krCode, p_bFused);
    const std::string sType = std::to_string(p_krClass.GetTypeId());
    for (size_t iAt = sCode.find("{t}"); iAt != std::string::npos; iAt = sCode.find("{t}")) {
        sCode.replace(iAt, 3, sType);
    }
    // "{push}" is a PUSH word: exact in the fused form, with operand 1 in
    // the other, so it never joins a run of pushes there.
    const std::string sPush = std::to_string(MakeInstruction(OP_PUSH, p_bFused ? 0 : 1));
    for (size_t iAt = sCode.find("{push}"); iAt != std::string::npos; iAt = sCode.find("{push}")) {
        sCode.replace(iAt, 6, sPush);
    }
    return sCode;
}

std::vector<SFuseCase> FuseCases()
{
    std::vector<SFuseCase> vxCases = {
        {"CountUp", "PUSHN 2; PUSH 4; STVAR 1\nl: LDVAR 0; INC {o}; STVAR 0; LDVAR 1; LDVAR 0; ICMP {o}; JL l\n"
                    "LDVAR 0; STPARAM 0; POPN 2; RET"},
        {"CountDownAgainstParam", "PUSHN 1; PUSH 5; STVAR 0\nl: LDVAR 0; DEC {o}; STVAR 0; LDPARAM 1; LDVAR 0; "
                                  "ICMP {o}; JG l\nLDVAR 0; STPARAM 0; POPN 1; RET"},
        // The test behind the step loads a parameter beyond the frame: 0.
        {"CountUpToAParamOffTheStack", "PUSHN 1; PUSH 0xFFFFFFFD; STVAR 0\nl: LDVAR 0; INC {o}; STVAR 0; LDPARAM 9; "
                                       "LDVAR 0; ICMP {o}; JL l\nLDVAR 0; STPARAM 0; POPN 1; RET"},
        // A local beyond the frame loads 0 and stores nothing.
        {"SlotOffTheStack", "LDVAR 9; INC {o}; STVAR 9; PUSH 3; LDVAR 9; ICMP {o}; JL l\nl: STPARAM 0; RET"},
        // The compare's right operand is the value its left load pushed.
        // Summing 2^31 - 3 + 1 + ... wraps; the local below the top is added to.
        {"AddToLocalWraps", "PUSHN 2; PUSH 0x7FFFFFFD; STVAR 0\nl: LDVAR 1; INC {o}; STVAR 1; LDVAR 1; LDVAR 0; "
                            "IADD {o}; STVAR 0; LDVAR 1; PUSH 4; ICMP {o}; JL l\nLDVAR 0; STPARAM 0; POPN 2; RET"},
        // The local is the pushed value itself: the store finds no slot.
        {"AddToTheTopItself", "PUSH 3; LDVAR 0; IADD {o}; STVAR 0; STPARAM 0; RET"},
        {"AddToASlotOffTheStack", "PUSH 3; LDVAR 7; IADD {o}; STVAR 7; LDVAR 7; STPARAM 0; RET"},
        {"RightOperandIsTheFreshPush", "PUSHN 1; PUSH 6; STVAR 0; LDVAR 0; LDVAR 1; ICMP {o}; JE l\n"
                                       "PUSH 2; STPARAM 0; POPN 1; RET\nl: PUSH 1; STPARAM 0; POPN 1; RET"},
        // Parameter 1 minus (plus) a constant, both wrapping.
        {"ParamMinusConstant", "PUSH 0x80000001; STPARAM 1; PUSH 3; LDPARAM 1; ISUB {o}; STPARAM 0; RET"},
        {"ParamPlusConstant", "PUSH 0x7FFFFFFF; STPARAM 1; PUSH 2; LDPARAM 1; IADD {o}; STPARAM 0; RET"},
        // A parameter below the stack loads 0.
        {"ParamOffTheStack", "PUSH 3; LDPARAM 7; ISUB {o}; STPARAM 0; RET"},
        // Fibonacci: every return lands on the caller's argument drop; the
        // limits cut callers right before it and in deeper frames.
        {"RecursiveCalls", "PUSH 0; PUSH 7; CALLSTATIC {t}, 4; POP {o}; STPARAM 0; RET {o}",
         "PUSH 2; LDPARAM 0; ICMP {o}; JGE big\nLDPARAM 0; STPARAM 1; JMP end\n"
         "big: PUSH 0; PUSH 1; LDPARAM 0; ISUB {o}; CALLSTATIC {t}, 4; POP {o}\n"
         "PUSH 0; PUSH 2; LDPARAM 0; ISUB {o}; CALLSTATIC {t}, 4; POP {o}\n"
         "IADD {o}; STPARAM 1\nend: RET {o}"},
        // A return to a caller's last word and to a POP with nothing left
        // on the stack.
        {"ReturnToTheCodeEnd", "PUSH 4; STPARAM 0; CALLSTATIC {t}, 4", "RET"},
        // A jump past the code's end finds no RET there.
        {"JumpPastTheEnd", "PUSH 1; STPARAM 0; JMP 99"},
        {"ReturnToAnEmptyStack", "POPN 9; CALLSTATIC {t}, 4; POP {o}; POP {o}; PUSH 3; STPARAM 0; RET", "RET"},
        {"ParamMinusInALoop", "PUSH 9; STPARAM 1\nl: PUSH 2; LDPARAM 1; ISUB {o}; DUP; STPARAM 1; PUSH 0; "
                              "LDPARAM 1; ICMP {o}; JG l\nLDPARAM 1; STPARAM 0; RET"},
        // A result cell pushed right before the argument, as calls take
        // them, and before a compare of a parameter with a constant.
        {"ResultCellThenArgument", "PUSH 0x80000001; STPARAM 1; PUSH 7; PUSH 3; LDPARAM 1; ISUB {o}; STPARAM 0; "
                                   "STPARAM 1; RET"},
        {"ResultCellThenCompare", "PUSH 5; STPARAM 1; PUSH 7; PUSH 6; LDPARAM 1; ICMP {o}; JL l\nPUSH 1; STPARAM 0; "
                                  "STPARAM 1; RET\nl: PUSH 2; STPARAM 0; STPARAM 1; RET"},
        // s += a[i] over the array; the sum wraps. The element read is cut
        // from its accumulation by an instruction limit inside the nine.
        {"SumOfElements",
         FuseSumLoop("PUSH 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 0; LDVAR 2; IADD {o}; STVAR 2", 4), "", true},
        // One index past the end: error 6 on the general path, which both
        // forms take for that element.
        {"SumPastTheEnd",
         FuseSumLoop("PUSH 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 0; LDVAR 2; IADD {o}; STVAR 2", 5), "", true},
        // No array: the call is refused on both paths.
        {"SumOfANullArray",
         FuseSumLoop("PUSH 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 0; LDVAR 2; IADD {o}; STVAR 2", 2)},
        // A byte load adds the element's low byte.
        {"SumOfLowBytes",
         FuseSumLoop("PUSH 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 2; LDVAR 2; IADD {o}; STVAR 2", 4), "", true},
        // The store goes to another local than the load: only the read fuses.
        {"SumStoredElsewhere",
         FuseSumLoop("PUSH 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 0; LDVAR 2; IADD {o}; "
                     "STVAR 3; PUSH 9; STVAR 3",
                     4),
         "", true},
        // The sum's slot lies above the stack: loads 0, stores nothing.
        {"SumIntoASlotOffTheStack",
         FuseSumLoop("PUSH 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 0; LDVAR 9; IADD {o}; "
                     "STVAR 9; LDVAR 9; STVAR 2",
                     4),
         "", true},
        // Runs of constant pushes, cut by the limits anywhere inside.
        {"PushRun", "PUSH 1; .word {push}; .word 2; .word {push}; .word 0xFFFFFFFD; .word {push}; .word 4; "
                    "IADD {o}; IADD {o}; IADD {o}; STPARAM 0; RET"},
        // The run hands its last push to the result-cell form.
        {"PushRunThenArgument", "PUSH 0x80000001; STPARAM 1; PUSH 9; .word {push}; .word 7; .word {push}; .word 3; "
                                "LDPARAM 1; ISUB {o}; STPARAM 0; STPARAM 1; STPARAM 1; RET"},
        // ... and to the element read.
        {"PushRunThenElement",
         FuseSumLoop("PUSH 5; .word {push}; .word 0; LDVAR 1; LDVAR 0; CALL 4; POP {o}; P2VAL 0; LDVAR 2; IADD {o}; "
                     "STVAR 2; POPN 1",
                     4),
         "", true},
        // The code ends inside the run: the last push has no constant.
        {"PushRunAtTheCodeEnd", "PUSH 3; STPARAM 0; PUSH 1; .word {push}; .word 2; .word {push}"},
    };
    // A long run, and sums of it.
    std::string sLongRun = "PUSH 1";
    std::string sSums;
    for (int32_t i = 2; i <= 40; ++i) {
        sLongRun += "; .word {push}; .word " + std::to_string(i);
        sSums += "IADD {o}; ";
    }
    vxCases.push_back({"LongPushRun", sLongRun + "; " + sSums + "STPARAM 0; RET"});
    // A real compare with no jump behind it, and one whose jump has no
    // target word.
    vxCases.push_back({"RealCompareThenStore", "PUSH 0x40000000; PUSH 0x3F800000; RCMP {o}; STPARAM 0; RET"});
    vxCases.push_back({"RealCompareAtTheCodeEnd", "PUSH 5; STPARAM 0; PUSH 0; PUSH 0; RCMP {o}; .word " +
                                                      std::to_string(MakeInstruction(OP_JZ, 0))});
    const char* const kapkJumps[] = {"JL", "JLE", "JG", "JGE", "JE", "JNE", "JZ", "JNZ"};
    const char* const kapkPairs[] = {"1; PUSH 2", "2; PUSH 2", "3; PUSH 2", "0x80000000; PUSH 1", "1; PUSH 0x80000000"};
    // y, then x on top: 1 < 2, 2 > 1, 0 == -0, and NaN against 1 either way.
    const char* const kapkRealPairs[] = {"0x40000000; PUSH 0x3F800000", "0x3F800000; PUSH 0x40000000",
                                         "0x80000000; PUSH 0", "0x3F800000; PUSH 0x7FC00000",
                                         "0x7FC00000; PUSH 0x3F800000"};
    for (const char* pkJump : kapkJumps) {
        for (const char* pkPair : kapkRealPairs) {
            vxCases.push_back({pkJump, std::string("PUSH ") + pkPair + "; RCMP {o}; " + pkJump +
                                           " yes\nPUSH 0; STPARAM 0; RET\nyes: PUSH 1; STPARAM 0; RET"});
        }
        for (const char* pkPair : kapkPairs) {
            vxCases.push_back({pkJump, std::string("PUSHN 2; PUSH ") + pkPair +
                                           "; STVAR 1; STVAR 0; LDVAR 0; LDVAR 1; " + "ICMP {o}; " + pkJump +
                                           " yes\nPUSH 0; STPARAM 0; POPN 2; RET\n" +
                                           "yes: PUSH 1; STPARAM 0; POPN 2; RET"});
            // The same pair with the left operand a parameter and the
            // right one a constant.
            const std::string sPair = pkPair;
            const size_t iSplit = sPair.find("; PUSH ");
            vxCases.push_back({pkJump, "PUSH " + sPair.substr(0, iSplit) + "; STPARAM 1; PUSH " +
                                           sPair.substr(iSplit + 7) + "; LDPARAM 1; ICMP {o}; " + pkJump +
                                           " yes\nPUSH 0; STPARAM 0; RET\nyes: PUSH 1; STPARAM 0; RET"});
        }
    }
    return vxCases;
}

TEST_F(InterpTest, FusedLoopStepsMatchTheSingleInstructions)
{
    int32_t iCase = 0;
    for (const SFuseCase& krCase : FuseCases()) {
        const std::string sName = "CFuse" + std::to_string(iCase++);
        CAsmClass xFused(m_xProcess, sName.c_str());
        CAsmClass xSingle(m_xProcess, (sName + "Single").c_str());
        for (CAsmClass* pxClass : {&xFused, &xSingle}) {
            const bool bFused = pxClass == &xFused;
            ASSERT_TRUE(pxClass->AddMethod(3, FuseVariantOf(krCase.m_sCode, bFused, *pxClass))) << krCase.m_pkName;
            if (!krCase.m_sCallee.empty()) {
                ASSERT_TRUE(pxClass->AddMethod(4, FuseVariantOf(krCase.m_sCallee, bFused, *pxClass)))
                    << krCase.m_pkName;
            }
        }
        for (const int32_t iLimit :
             {-1, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 25, 30, 33, 34, 35, 40}) {
            uint32_t aiValues[2] = {};
            int32_t aiErrors[2] = {};
            bool abDone[2] = {};
            int32_t aiMostCounted[2] = {};
            for (int32_t iForm = 0; iForm < 2; ++iForm) {
                m_xProcess.m_iInstructionLimit = iLimit;
                m_xProcess.m_iMaxInstructionsReached = 0;
                m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
                m_rxCtx.m_xStack.Clear();
                CInstArray* pxArray = krCase.m_bArray ? new CInstArray(&m_xProcess) : nullptr;
                if (pxArray != nullptr) {
                    pxArray->SetElementType(kiTypeInt, false, 0, &m_rxCtx);
                    for (const int32_t iElement : kaiFuseElements) {
                        pxArray->AppendPlain(static_cast<uint32_t>(iElement));
                    }
                }
                m_rxCtx.m_xStack.PushDW(CellFromPointer(pxArray));
                m_rxCtx.m_xStack.PushDW(0);
                abDone[iForm] = m_rxCtx.CallStaticByIndex((iForm == 0 ? xFused : xSingle).GetDesc(), 3);
                aiValues[iForm] = Slot(0);
                if (pxArray != nullptr) {
                    pxArray->Delete(&m_rxCtx);
                }
                aiErrors[iForm] = LastError();
                aiMostCounted[iForm] = m_xProcess.m_iMaxInstructionsReached;
            }
            SCOPED_TRACE(std::string(krCase.m_pkName) + " limit " + std::to_string(iLimit));
            EXPECT_EQ(abDone[0], abDone[1]);
            EXPECT_EQ(aiValues[0], aiValues[1]);
            EXPECT_EQ(aiErrors[0], aiErrors[1]);
            EXPECT_EQ(aiMostCounted[0], aiMostCounted[1]) << "the most instructions a call ran";
        }
    }
    m_xProcess.m_iInstructionLimit = -1;
}

// "op_Index; POP; CALL m" with m a built-in vec3 method runs m on the
// element in the array's block. The twin's POP carries operand 1 and is
// never fused, so it makes the element's holder. Both must leave the same
// elements, result, errors (index 3 is past the end: error 6, the call
// on nothing is skipped) and counts, also when
// the limit cuts the calls.
TEST_F(InterpTest, FusedElementCallMatchesTheSingleInstructions)
{
    // SetY(5) on element 0, SetY(6) on element 2, GetY of element 2 into
    // parameter 0, Clear of element 1, GetX of element 3.
    const std::string sCode = "PUSH 0; PUSH 0x40A00000; PUSH 0; PUSH 0; LDPARAM 1; CALL 4; POP {o}; CALL 24; POP {o}\n"
                              "PUSH 0; PUSH 0x40C00000; PUSH 0; PUSH 2; LDPARAM 1; CALL 4; POP {o}; CALL 24; POP {o}\n"
                              "PUSH 0; PUSH 0; PUSH 2; LDPARAM 1; CALL 4; POP {o}; CALL 21; STPARAM 0\n"
                              "PUSH 0; PUSH 0; PUSH 1; LDPARAM 1; CALL 4; POP {o}; CALL 19; POP {o}\n"
                              "PUSH 0; PUSH 0; PUSH 3; LDPARAM 1; CALL 4; POP {o}; CALL 20; POP {o}; RET";
    CAsmClass xFused(m_xProcess, "CElemFused");
    CAsmClass xSingle(m_xProcess, "CElemSingle");
    ASSERT_TRUE(xFused.AddMethod(3, FuseVariant(sCode, true)));
    ASSERT_TRUE(xSingle.AddMethod(3, FuseVariant(sCode, false)));
    for (int32_t iLimit = -1; iLimit <= 50; ++iLimit) {
        uint32_t aiValues[2] = {};
        int32_t aiErrors[2] = {};
        int32_t aiMostCounted[2] = {};
        std::vector<float> avfElements[2];
        for (int32_t iForm = 0; iForm < 2; ++iForm) {
            m_xProcess.m_iInstructionLimit = iLimit;
            m_xProcess.m_iMaxInstructionsReached = 0;
            m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
            m_rxCtx.m_xStack.Clear();
            CInstArray* pxArray = new CInstArray(&m_xProcess);
            pxArray->SetElementType(kiTypeVec3, false, 0, &m_rxCtx);
            pxArray->Resize(3, &m_rxCtx);
            for (int32_t i = 0; i < 3; ++i) {
                Vec3* pxValue = static_cast<Vec3*>(pxArray->BorrowValue(i, sizeof(Vec3)));
                ASSERT_NE(pxValue, nullptr);
                *pxValue = Vec3(1.0f + static_cast<float>(i), 2.0f, 3.0f);
            }
            m_rxCtx.m_xStack.PushDW(CellFromPointer(pxArray));
            m_rxCtx.m_xStack.PushDW(0);
            m_rxCtx.CallStaticByIndex((iForm == 0 ? xFused : xSingle).GetDesc(), 3);
            aiValues[iForm] = Slot(0);
            for (int32_t i = 0; i < 3; ++i) {
                const Vec3* pkValue = static_cast<const Vec3*>(pxArray->BorrowValue(i, sizeof(Vec3)));
                ASSERT_NE(pkValue, nullptr);
                avfElements[iForm].insert(avfElements[iForm].end(), {pkValue->x, pkValue->y, pkValue->z});
            }
            pxArray->Delete(&m_rxCtx);
            aiErrors[iForm] = LastError();
            aiMostCounted[iForm] = m_xProcess.m_iMaxInstructionsReached;
        }
        SCOPED_TRACE("limit " + std::to_string(iLimit));
        EXPECT_EQ(aiValues[0], aiValues[1]);
        EXPECT_EQ(aiErrors[0], aiErrors[1]);
        EXPECT_EQ(aiMostCounted[0], aiMostCounted[1]);
        EXPECT_EQ(avfElements[0], avfElements[1]);
        if (iLimit == -1) {
            EXPECT_EQ(aiValues[0], std::bit_cast<uint32_t>(6.0f));
            EXPECT_EQ(avfElements[0], (std::vector<float>{1, 5, 3, 0, 0, 0, 3, 6, 3}));
            EXPECT_EQ(aiErrors[0], kiVMErrArrayBounds);
        }
    }
    m_xProcess.m_iInstructionLimit = -1;
}

// "LDMEMBER m; DUP; P2VAL; SWAP; PINC; POPN 2" (m++ as a statement) and its
// PDEC form run as one step; the twin's PINC and PDEC carry operand 1 (which
// they ignore) and are never fused. Both must leave the same member, errors
// and counts, also when the limit cuts a fused run.
TEST_F(InterpTest, FusedMemberStepMatchesTheSingleInstructions)
{
    const std::string sSteps = "LDMEMBER 0; DUP; P2VAL 0; SWAP; PINC; POPN 2; LDMEMBER 0; DUP; P2VAL 0; SWAP; PINC; "
                               "POPN 2; LDMEMBER 0; DUP; P2VAL 0; SWAP; PDEC; POPN 2; RET";
    std::string sTwin = sSteps;
    for (const uint32_t iOpcode : {OP_PINC, OP_PDEC}) {
        const std::string sName = iOpcode == OP_PINC ? "PINC;" : "PDEC;";
        for (size_t iAt = sTwin.find(sName); iAt != std::string::npos; iAt = sTwin.find(sName)) {
            sTwin.replace(iAt, sName.size(), ".word " + std::to_string(MakeInstruction(iOpcode, 1)) + ";");
        }
    }
    CAsmClass xFused(m_xProcess, "CStepFused");
    CAsmClass xSingle(m_xProcess, "CStepSingle");
    for (CAsmClass* pxClass : {&xFused, &xSingle}) {
        pxClass->AddMember("v", kiTypeInt);
    }
    ASSERT_TRUE(xFused.AddMethod(3, sSteps, false));
    ASSERT_TRUE(xSingle.AddMethod(3, sTwin, false));
    for (const int32_t iLimit : {-1, 1, 5, 6, 7, 11, 12, 13, 17, 18}) {
        int32_t aiValues[2] = {};
        int32_t aiErrors[2] = {};
        for (int32_t iForm = 0; iForm < 2; ++iForm) {
            m_xProcess.m_iInstructionLimit = iLimit;
            m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
            m_rxCtx.m_xStack.Clear();
            CScriptInstance* pxObject = new CScriptInstance(&m_rxCtx, (iForm == 0 ? xFused : xSingle).GetTypeId());
            std::memcpy(pxObject->GetMemberValue(0)->GetLiveData(), &kiInt32Max, sizeof kiInt32Max);
            m_rxCtx.CallMethodByIndex(pxObject, 3);
            std::memcpy(&aiValues[iForm], pxObject->GetMemberValue(0)->GetLiveData(), sizeof aiValues[iForm]);
            aiErrors[iForm] = LastError();
            pxObject->Delete(&m_rxCtx);
        }
        SCOPED_TRACE("limit " + std::to_string(iLimit));
        EXPECT_EQ(aiValues[0], aiValues[1]);
        EXPECT_EQ(aiErrors[0], aiErrors[1]);
    }
    m_xProcess.m_iInstructionLimit = -1;
}

TEST(ZslAsm, RefusesMalformedPrograms)
{
    for (const char* pkSource : {"FROB", "PUSH", "PUSH 1, 2", "LDVAR 70000", "JMP nowhere", "a: a: NOP", "PUSH x1"}) {
        std::vector<uint32_t> viWords;
        std::string sError;
        EXPECT_FALSE(zsltest::Assemble(pkSource, viWords, sError)) << pkSource;
        EXPECT_FALSE(sError.empty()) << pkSource;
    }
}

TEST(ZslAsm, EncodesOperandExtraWordsAndLabels)
{
    std::vector<uint32_t> viWords;
    std::string sError;
    ASSERT_TRUE(zsltest::Assemble("top: LDVAR 3\nCALLSTATIC 8192, 5 # static\nJMP top", viWords, sError)) << sError;
    const std::vector<uint32_t> viExpected = {MakeInstruction(OP_LDVAR, 3), MakeInstruction(OP_CALLSTATIC, 8192), 5,
                                              MakeInstruction(OP_JMP, 0), 0};
    EXPECT_EQ(viWords, viExpected);
}

}  // namespace
