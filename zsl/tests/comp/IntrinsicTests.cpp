/*
 * Checks CompileIntrinsic, which turns calls of certain reserved names into single VM
 * instructions. The fixture's Compile clears the code and errors, plants misleading values in the
 * result and returns one of three outcomes: compiled, failed because of the arguments, or no
 * intrinsic at all. The tests then look at the emitted words, the result and the message.
 * Type-only mode and PUSHI are treated apart, since both succeed without emitting anything.
 */
#include "zsl/zslCompileError.h"
#include "zsl/zslType.h"
#include "zslcIntrinsics.h"
#include "zslcProcCodeEmitter.h"
#include "zsltest/ZslAsm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SGenArg IntrinsicVal(int32_t p_iType)
{
    return SGenArg{p_iType, kiQualValue, false};
}
// Pointer arguments appear with a '^' in the signatures that the messages print.
SGenArg IntrinsicPtr(int32_t p_iType)
{
    return SGenArg{p_iType, kiQualPointer, false};
}

class Intrinsics : public ::testing::Test
{
protected:
    // Just the emitter and the error object are set; the intrinsics tested here get by without
    // class information and without a variable store.
    void SetUp() override
    {
        m_xCtx.m_pxCode = &m_xEmit;
        m_xCtx.m_pxErrors = &m_xErrors;
    }

    // Runs one call from a clean state, so tests can use it repeatedly without clearing anything
    // themselves. The context is not reset: m_bTypeOnly stays as the test last set it.
    EIntrinsicResult Compile(const char* p_pkName, std::vector<SGenArg> p_vxArgs)
    {
        m_xProc.m_viCode.Clear();
        // Has to be emptied together with the code, or entry 0 would still be the line of an
        // earlier call's instruction.
        m_xProc.m_viLines.Clear();
        m_xErrors.Clear();
        SGenCall xCall;
        xCall.m_sName = p_pkName;
        xCall.m_vxArgs = std::move(p_vxArgs);
        // Stored with the instruction as 6, but printed as 7 in messages, which count from one.
        xCall.m_iLine = 6;
        m_xResult = SGenResult();
        // Planted on purpose: neither string nor temporary is a right outcome in these tests, so a
        // result that CompileIntrinsic fails to reset gives itself away.
        m_xResult.m_iType = kiTypeString;
        m_xResult.m_bTemporary = true;
        return CompileIntrinsic(xCall, m_xResult, m_xCtx);
    }

    std::vector<uint32_t> Words() const
    {
        const auto& rkCode = m_xProc.m_viCode;
        return std::vector<uint32_t>(rkCode.GetData(), rkCode.GetData() + rkCode.NumEntries());
    }

    CProcCode m_xProc{nullptr, "Test"};
    CCompileError m_xErrors;
    // Refers to the two members above it, which therefore have to be constructed first.
    CProcCodeEmitter m_xEmit{m_xProc, &m_xErrors};
    SGenContext m_xCtx;
    SGenResult m_xResult;
};

TEST_F(Intrinsics, KnownNamesCompileToOneInstructionOnTheCallLine)
{
    // PPRINT takes a pointer to int as well as the null pointer; the print instructions yield void
    // and the queries an int.
    const struct
    {
        const char* m_pkName;
        std::vector<SGenArg> m_vxArgs;
        const char* m_pkCode;
        int32_t m_iResult;
    } axCases[] = {
        {"IPRINT", {IntrinsicVal(kiTypeInt)}, "IPRINT", kiTypeVoid},
        {"RPRINT", {IntrinsicVal(kiTypeReal)}, "RPRINT", kiTypeVoid},
        {"SPRINT", {IntrinsicVal(kiTypeString)}, "SPRINT", kiTypeVoid},
        {"PPRINT", {IntrinsicPtr(kiTypeInt)}, "PPRINT", kiTypeVoid},
        {"PPRINT", {IntrinsicPtr(kiTypeNull)}, "PPRINT", kiTypeVoid},
        {"STKSIZE", {}, "STKSIZE", kiTypeInt},
        {"EXCEPTGET", {}, "EXCEPTGET", kiTypeInt},
        {"EXCEPTCL", {}, "EXCEPTCL", kiTypeVoid},
        {"PTRREFCHECKENABLED", {}, "PTRREFCHECKENABLED", kiTypeInt},
    };
    for (const auto& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        ASSERT_EQ(Compile(rkCase.m_pkName, rkCase.m_vxArgs), EIntrinsicResult::kCompiled);
        EXPECT_EQ(Words(), zsltest::Asm(rkCase.m_pkCode));
        // The line table holds the line of the call itself, without the shift by one that messages
        // apply.
        EXPECT_EQ(m_xProc.m_viLines[0], 6);
        EXPECT_EQ(m_xResult.m_iType, rkCase.m_iResult);
        EXPECT_FALSE(m_xResult.m_bTemporary);
        // The signature is recorded under the intrinsic's own name, with as many arguments as the
        // call passed.
        EXPECT_EQ(m_xResult.m_sSigName, rkCase.m_pkName);
        EXPECT_EQ(m_xResult.m_vxSigArgs.size(), rkCase.m_vxArgs.size());
    }
}

TEST_F(Intrinsics, OtherNamesAreNoIntrinsicAndOnlyResetTheResultType)
{
    // Names are matched by exact case and in full, so "iprint" and "Stksize" are ordinary names,
    // and so is the empty one.
    for (const char* pkName : {"iprint", "Stksize", "PRINT", ""}) {
        SCOPED_TRACE(pkName);
        EXPECT_EQ(Compile(pkName, {IntrinsicVal(kiTypeInt)}), EIntrinsicResult::kNone);
        EXPECT_EQ(m_xResult.m_iType, kiTypeVoid);
        EXPECT_FALSE(m_xResult.m_bTemporary);
        EXPECT_TRUE(Words().empty());
        // kNone is not a failure: no message may be left, so that the caller can still treat the
        // name as something else.
        EXPECT_FALSE(m_xErrors.HasError());
    }
}

// The instruction reads its argument cell as the parameter's type; any
// other argument is refused instead of being misread by the VM.
TEST_F(Intrinsics, ArgumentsThatDoNotFitTheSignatureAreRefused)
{
    // The message quotes the signature of the call and then the one that is wanted. No conversion
    // is attempted: a real for IPRINT, a char for PUSHI and even a reference to bool for BPRINT
    // are refused. Too few and too many arguments fail in the same way.
    const struct
    {
        const char* m_pkName;
        std::vector<SGenArg> m_vxArgs;
        const char* m_pkMessage;
    } axCases[] = {
        {"IPRINT", {IntrinsicVal(kiTypeReal)}, "invalid function arguments 'IPRINT@real' (should be: 'IPRINT@int')"},
        {"IPRINT", {}, "'IPRINT' (should be: 'IPRINT@int')"},
        {"IPRINT", {IntrinsicVal(kiTypeInt), IntrinsicVal(kiTypeInt)}, "'IPRINT@int@int'"},
        {"SPRINT", {IntrinsicPtr(kiTypeString)}, "'SPRINT@^string' (should be: 'SPRINT@string')"},
        {"PPRINT", {IntrinsicVal(kiTypeInt)}, "'PPRINT@int' (should be: 'PPRINT@^int')"},
        {"BPRINT", {SGenArg{kiTypeBool, kiQualReference, false}}, "(should be: 'BPRINT@bool')"},
        {"STKSIZE", {IntrinsicVal(kiTypeInt)}, "'STKSIZE@int' (should be: 'STKSIZE')"},
        {"PUSHI", {IntrinsicVal(kiTypeChar)}, "(should be: 'PUSHI@int')"},
    };
    for (const auto& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkMessage);
        // kFailed, unlike kNone, says that the name was recognised and the call is wrong.
        EXPECT_EQ(Compile(rkCase.m_pkName, rkCase.m_vxArgs), EIntrinsicResult::kFailed);
        EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find(rkCase.m_pkMessage), std::string::npos)
            << m_xErrors.GetMessage().c_str();
        EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find(": 7: "), std::string::npos);
        EXPECT_TRUE(Words().empty());
    }
}

TEST_F(Intrinsics, TypeOnlyModeAndPushiEmitNoWords)
{
    // PUSHI leaves the pushed argument as its value; a lone PUSH word would
    // swallow the next instruction as its immediate.
    ASSERT_EQ(Compile("PUSHI", {IntrinsicVal(kiTypeInt)}), EIntrinsicResult::kCompiled);
    // Success without code is right here: the argument's own code has already put the value on the
    // stack.
    EXPECT_TRUE(Words().empty());
    EXPECT_EQ(m_xResult.m_iType, kiTypeVoid);

    // Set after the PUSHI check, so that the empty code above cannot be put down to this mode.
    m_xCtx.m_bTypeOnly = true;
    ASSERT_EQ(Compile("FRMSIZE", {}), EIntrinsicResult::kCompiled);
    // The type still has to be right, because delivering it is the purpose of this mode.
    EXPECT_EQ(m_xResult.m_iType, kiTypeInt);
    EXPECT_TRUE(Words().empty());
}

}  // namespace
