/*
 * Runs small assembled programs through the VM to check that integer compares clamp at the int32
 * limits instead of wrapping. Each table row becomes one parameterized test, which runs the same
 * program once per compare opcode. The program leaves its results in two stack slots, which are
 * read back after the call.
 */
#include "zsltest/ZslAsm.h"

#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using zsltest::CAsmClass;

// The integer comparisons leave the difference "top minus below" for the
// conditional jumps; near the ends of the int range the sign must survive.
struct CCompareCase
{
    const char* m_pkName;
    int32_t m_iTop;
    int32_t m_iBelow;
    int32_t m_iExpected;
};

// Plain 32-bit subtraction would flip the sign in the first four rows: INT32_MIN minus 1 wraps to
// INT32_MAX, so the expected value is INT32_MIN.
const CCompareCase kaxCompareCases[] = {
    {"IntMinBelowOne", INT32_MIN, 1, INT32_MIN},
    {"IntMaxAboveMinusOne", INT32_MAX, -1, INT32_MAX},
    {"IntMinBelowIntMax", INT32_MIN, INT32_MAX, INT32_MIN},
    {"IntMaxAboveIntMin", INT32_MAX, INT32_MIN, INT32_MAX},
    {"EqualExtremes", INT32_MIN, INT32_MIN, 0},
    {"OrdinaryDifference", 5, 3, 2},
    {"OrdinaryNegativeDifference", -7, 4, -11},
};

class InterpCompareTest : public ::testing::TestWithParam<CCompareCase>
{
protected:
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    // Static method 3 with two result slots: parameter 0 gets the
    // difference, parameter 1 the sign the jumps saw (-1, 0, 1).
    void Run(const char* p_pkOp)
    {
        // The lower operand is pushed first so that m_iTop ends on top: "PUSH 3; PUSH 5" gives 2.
        const CCompareCase& krCase = GetParam();
        const std::string sPush =
            "PUSH " + std::to_string(krCase.m_iBelow) + "; PUSH " + std::to_string(krCase.m_iTop) + "; ";
        const std::string sCompare = sPush + p_pkOp + "; ";
        // STPARAM and the jumps consume the difference, so the operands are pushed and compared
        // afresh before each.
        const std::string sCode = sCompare + "STPARAM 0; " + sCompare + "JL less; " + sCompare + R"(JG greater
            PUSH 0; STPARAM 1; RET
        less:
            PUSH -1; STPARAM 1; RET
        greater:
            PUSH 1; STPARAM 1; RET)";
        ASSERT_TRUE(m_xClass.AddMethod(3, sCode)) << "program does not assemble";
        // Clearing puts the two result slots at indices 0 and 1, where Slot looks for them.
        m_rxCtx.m_xStack.Clear();
        m_rxCtx.m_xStack.PushDW(0);
        m_rxCtx.m_xStack.PushDW(0);
        ASSERT_TRUE(m_rxCtx.CallStaticByIndex(m_xClass.GetDesc(), 3));
        EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
    }
    // The last slot pushed is parameter 0, so it sits at index 1 and parameter 1 at index 0.
    int32_t Slot(int32_t p_iParam) const { return static_cast<int32_t>(m_rxCtx.m_xStack.GetAt(1 - p_iParam)); }

    // Must stay declared first, since the two members below are initialized from it.
    CZSLProcess m_xProcess;
    CVMContext& m_rxCtx = m_xProcess.GetDefCtx();
    CAsmClass m_xClass{m_xProcess};
};

TEST_P(InterpCompareTest, IntAndBoolCompareKeepTheSignOfTheDifference)
{
    const CCompareCase& krCase = GetParam();
    const int32_t iSign = krCase.m_iExpected < 0 ? -1 : (krCase.m_iExpected > 0 ? 1 : 0);
    for (const char* pkOp : {"ICMP", "BCMP"}) {
        Run(pkOp);
        EXPECT_EQ(Slot(0), krCase.m_iExpected) << pkOp;
        EXPECT_EQ(Slot(1), iSign) << pkOp << ": the jump after the compare";
    }
}

INSTANTIATE_TEST_SUITE_P(Interp, InterpCompareTest, ::testing::ValuesIn(kaxCompareCases),
                         [](const ::testing::TestParamInfo<CCompareCase>& p_krInfo) {
                             // GoogleTest needs these names unique and made of letters, digits or
                             // underscores.
                             return std::string(p_krInfo.param.m_pkName);
                         });

}  // namespace
