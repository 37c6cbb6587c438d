/*
 * Checks the code generated for calls on scalar values, on references to scalars and on pointers.
 * A test builds an SGenCall, hands it with the fixture's context to GenScalarValueCall,
 * GenScalarRefCall or GenPointerCall, and compares the words that arrive in m_xProc with assembler
 * text translated by zsltest::Asm. Result type, flags and error text land in objects that live as
 * long as the fixture, so the table loops reset what an earlier row could leave behind. A fake
 * class table supplies the inheritance and destructor answers the pointer cases depend on.
 */
#include "zsl/zslCompileError.h"
#include "zsl/zslType.h"
#include "zslcGenScalar.h"
#include "zslcProcCodeEmitter.h"
#include "zslcSignatures.h"
#include "zsltest/ZslAsm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Comes back as the operand of STVAR in the expected code: "STVAR 3" means that the receiver's own
// variable was written.
constexpr int32_t kiVar = 3;
// The ids lie above 255, so IsPlainType below reports them as classes and not as built-in types.
constexpr int32_t kiBase = 8192, kiDerived = 8193, kiOther = 8194;

// Three script classes: kiDerived derives from kiBase; kiOther is unrelated
// and keeps its destructor private.
class CFakeClasses : public IGenClassInfo
{
public:
    YStr GetTypeName(int32_t p_iType) const override
    {
        // Whatever is neither kiBase nor kiDerived comes out as "COther", built-in ids included,
        // so ids below 256 have to be named by other means.
        return p_iType == kiBase ? "CBase" : p_iType == kiDerived ? "CDerived" : "COther";
    }
    bool IsPlainType(int32_t p_iType) const override { return p_iType < 256; }
    bool IsBaseOf(int32_t p_iBase, int32_t p_iDerived) const override
    {
        // A type counts as its own base, and the relation runs one way: (kiBase, kiDerived) is
        // true, (kiDerived, kiBase) is false. The refused assignment of a CBase pointer to a
        // CDerived receiver rests on this.
        return p_iBase == p_iDerived || (p_iBase == kiBase && p_iDerived == kiDerived);
    }
    // The op_Delete row for kiOther gets its private destructor message because of this answer.
    bool ExportsDestructor(int32_t p_iType) const override { return p_iType != kiOther; }
    bool IsCompiledClass(int32_t) const override { return false; }
};

SGenArg Val(int32_t p_iType)
{
    return SGenArg{p_iType, kiQualValue, false};
}
// The temporary flag of the argument shows in the operand of the pointer instructions, as in
// "ASSIGNREF 1".
SGenArg Ptr(int32_t p_iType, bool p_bTemp = false)
{
    return SGenArg{p_iType, kiQualPointer, p_bTemp};
}

// Wires one emitter, one error object and the fake classes into the context that the generators
// receive. GoogleTest builds a new fixture for each test, so state carries over between the rows
// of a table but not between tests.
class GenScalar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Paired with the Release in TearDown, so each test gives back what it acquired.
        CMSignatureHash::Acquire();
        m_xCtx.m_pxCode = &m_xEmit;
        m_xCtx.m_pxErrors = &m_xErrors;
        m_xCtx.m_pxClasses = &m_xClasses;
        // The compound assignments through a reference park the reference in this slot; hence the
        // STVAR 9 and LDVAR 9 in their expected code.
        m_xCtx.m_iFirstExtraSlot = 9;
        // The variable store shows up as STVAR of the entry.
        m_xCtx.m_fnStore = [this](int32_t p_iEntry, int32_t p_iLine) {
            return m_xEmit.Emit(p_iLine, OP_STVAR, p_iEntry);
        };
    }
    void TearDown() override { CMSignatureHash::Release(); }

    // Copies the words emitted so far into a vector that can be compared with the output of
    // zsltest::Asm in one step. It holds everything since the last Clear of m_viCode, not just the
    // latest call.
    std::vector<uint32_t> Words() const
    {
        const auto& rkCode = m_xProc.m_viCode;
        return std::vector<uint32_t>(rkCode.GetData(), rkCode.GetData() + rkCode.NumEntries());
    }

    // Builds a call with the fields the tests share; static flag, receiver qualifier and temporary
    // flag stay at their defaults until the test sets them. Passing -1 as p_iVar describes a
    // receiver without a variable, which makes value assignments fail with the lvalue message.
    static SGenCall Call(int32_t p_iRecv, const char* p_pkName, std::vector<SGenArg> p_vxArgs, int32_t p_iVar = kiVar)
    {
        SGenCall xCall;
        xCall.m_iRecvType = p_iRecv;
        xCall.m_sName = p_pkName;
        xCall.m_vxArgs = std::move(p_vxArgs);
        xCall.m_iRecvVar = p_iVar;
        // Messages count lines from one, so this 4 is looked for as ": 5: " in the error text.
        xCall.m_iLine = 4;
        return xCall;
    }

    CProcCode m_xProc{nullptr, "Test"};
    CCompileError m_xErrors;
    // Takes m_xProc by name and the address of m_xErrors, so both have to stay declared above it:
    // members are constructed in order of declaration.
    CProcCodeEmitter m_xEmit{m_xProc, &m_xErrors};
    CFakeClasses m_xClasses;
    SGenContext m_xCtx;
    SGenResult m_xResult;
};

struct SCodeCase
{
    int32_t m_iRecv;
    const char* m_pkName;
    std::vector<SGenArg> m_vxArgs;
    bool m_bStatic;
    // Assembler text; an empty string means that the call must succeed without emitting a word, as
    // the conversion ToBitset on an int does.
    const char* m_pkCode;
    int32_t m_iResult;
    int32_t m_iResultQual;
    // Also serves as the expected m_bObjectCall, since in these rows the two flags go together:
    // the string results have both, the others neither.
    bool m_bTemporary;
};

TEST_F(GenScalar, ValueReceiversEmitTheirOperationsAndResultTypes)
{
    const int32_t I = kiTypeInt, R = kiTypeReal, B = kiTypeBool, C = kiTypeChar, S = kiTypeBitset;
    // The receiver lies on top of its argument. For op_Assign with receiver 5 and argument 8, POP
    // drops the 5, DUP gives 8 8 and STVAR stores one, leaving 8 as the result. The order of DUP
    // and INC separates the increments: from 5, "DUP; INC; STVAR 3" stores 6 and leaves 5, while
    // "INC; DUP; STVAR 3" stores 6 and leaves 6. After a CALLSTATIC the operands are popped: one
    // for ToString without arguments, two with one.
    const SCodeCase axCases[] = {
        {I, "op_Add", {Val(I)}, false, "IADD", I, 0, false},
        {I, "op_Equal", {Val(I)}, false, "ICMP; LNOT", B, 0, false},
        {I, "op_Less", {Val(I)}, false, "ICMP; ISLZ", B, 0, false},
        {I, "op_PostIncr", {}, false, "DUP; INC; STVAR 3", I, 0, false},
        {I, "op_PreIncr", {}, false, "INC; DUP; STVAR 3", I, 0, false},
        {I, "op_Assign", {Val(I)}, false, "POP; DUP; STVAR 3", I, 0, false},
        {I, "op_ModAssign", {Val(I)}, false, "IREM; DUP; STVAR 3", I, 0, false},
        {I, "op_New", {}, true, "PUSH 0; NEWNAT 1, 0", I, kiQualPointer, false},
        {I, "op_New", {Val(I)}, true, "NEWNAT 1, 0", I, kiQualPointer, false},
        {I, "ToBitset", {}, false, "", S, 0, false},
        {I, "ToString", {}, false, "CALLSTATIC 12, 2; POP", kiTypeString, 0, true},
        {R, "ToString", {Val(I)}, false, "CALLSTATIC 12, 4; POPN 2", kiTypeString, 0, true},
        {R, "op_New", {}, true, "PUSH 0; NEWNAT 3, 0", R, kiQualPointer, false},
        {R, "op_GreaterEqual", {Val(R)}, false, "RCMP; ISGEZ", B, 0, false},
        {R, "op_DivAssign", {Val(R)}, false, "RDIV; DUP; STVAR 3", R, 0, false},
        {B, "op_LogicalAnd", {Val(B)}, false, "LAND", B, 0, false},
        {B, "op_NotEqual", {Val(B)}, false, "BCMP; TOBOOL", B, 0, false},
        {C, "op_Add", {Val(C)}, false, "CALLSTATIC 12, 0; POPN 2", kiTypeString, 0, true},
        {C, "op_Add", {Val(kiTypeString)}, false, "CALLSTATIC 12, 1; POPN 2", kiTypeString, 0, true},
        {C, "op_Add", {Val(I)}, false, "IADD", C, 0, false},
        {C, "op_LessEqual", {Val(C)}, false, "ICMP; ISLEZ", B, 0, false},
        {C, "ToInt", {}, false, "", I, 0, false},
        {S, "Set", {Val(I), Val(B)}, false, "SETBIT 0; STVAR 3", kiTypeVoid, 0, false},
        {S, "Get", {Val(I)}, false, "GETBIT 0", B, 0, false},
        {S, "op_RightShiftAssign", {Val(I)}, false, "SHR 0; DUP; STVAR 3", S, 0, false},
    };
    for (const SCodeCase& rkCase : axCases) {
        SCOPED_TRACE(std::string(ZslcBuiltinTypeName(rkCase.m_iRecv)) + "." + rkCase.m_pkName);
        // The emitter appends to the same code object, so without this the words of earlier rows
        // would precede those of this one.
        m_xProc.m_viCode.Clear();
        SGenCall xCall = Call(rkCase.m_iRecv, rkCase.m_pkName, rkCase.m_vxArgs);
        xCall.m_bStatic = rkCase.m_bStatic;
        // m_xResult is not reset between rows, so a field the generator leaves alone shows the
        // value of the row before. ToBitset, for example, follows an op_New that set a pointer
        // qualifier and must bring it back to 0.
        ASSERT_TRUE(GenScalarValueCall(xCall, m_xResult, m_xCtx)) << m_xErrors.GetMessage().c_str();
        EXPECT_EQ(Words(), zsltest::Asm(rkCase.m_pkCode));
        EXPECT_EQ(m_xResult.m_iType, rkCase.m_iResult);
        EXPECT_EQ(m_xResult.m_iQualifier, rkCase.m_iResultQual);
        EXPECT_EQ(m_xResult.m_bTemporary, rkCase.m_bTemporary);
        EXPECT_EQ(m_xResult.m_bObjectCall, rkCase.m_bTemporary);
    }
}

// A reference argument is accepted where the signature takes a value, and the recorded signature
// names the parameter's form, not the one the caller passed.
TEST_F(GenScalar, SingleArgumentIsRecordedAsValue)
{
    SGenCall xCall = Call(kiTypeInt, "op_Add", {SGenArg{kiTypeInt, kiQualReference, false}});
    ASSERT_TRUE(GenScalarValueCall(xCall, m_xResult, m_xCtx));
    // Must be an ASSERT: the next line indexes the vector and would read past its end if it were
    // empty.
    ASSERT_EQ(m_xResult.m_vxSigArgs.size(), 1u);
    EXPECT_EQ(m_xResult.m_vxSigArgs[0].m_iQualifier, kiQualValue);
}

struct SErrorCase
{
    int32_t m_iRecv;
    const char* m_pkName;
    std::vector<SGenArg> m_vxArgs;
    bool m_bStatic;
    // A value of -1 takes the variable away from the receiver; the two rows using it fail for that
    // reason alone, as their signatures are served.
    int32_t m_iVar;
    // A part of the message is enough, because the check searches for it instead of comparing the
    // whole text.
    const char* m_pkMessage;
};

TEST_F(GenScalar, UnservedSignaturesReportTheirMessageAndEmitNothing)
{
    // The message spells the signature as name and argument types joined by '@', with '^' before a
    // pointer: a pointer to int gives 'op_Add@^int'. Static calls are reported as "static
    // function", others as "operator", so the wrong static flag is caught as well: op_New without
    // it is an unknown operator.
    const SErrorCase axCases[] = {
        {kiTypeInt, "op_PostIncr", {}, false, -1, "left operand of assignment must be lvalue"},
        {kiTypeBitset, "Set", {Val(kiTypeInt), Val(kiTypeBool)}, false, -1, "must be lvalue"},
        {kiTypeInt,
         "op_New",
         {Val(kiTypeReal)},
         true,
         kiVar,
         "static function 'op_New@real' is not defined for type 'int'"},
        {kiTypeInt, "GetLength", {}, true, kiVar, "static function 'GetLength' is not defined for type 'int'"},
        {kiTypeInt,
         "ToString",
         {Val(kiTypeInt)},
         false,
         kiVar,
         "operator 'ToString@int' is not defined for type 'int'"},
        {kiTypeInt, "op_Add", {Ptr(kiTypeInt)}, false, kiVar, "operator 'op_Add@^int' is not defined for type 'int'"},
        {kiTypeBool, "op_Add", {Val(kiTypeInt)}, false, kiVar, "operator 'op_Add@int' is not defined for type 'bool'"},
        {kiTypeInt, "op_New", {}, false, kiVar, "operator 'op_New' is not defined for type 'int'"},
        // Near misses of a row: the name's prefix or extension, one argument
        // too many, a class argument (named by nothing in the message).
        {kiTypeInt, "op_Ad", {Val(kiTypeInt)}, false, kiVar, "operator 'op_Ad@int' is not defined"},
        {kiTypeInt, "op_Addx", {Val(kiTypeInt)}, false, kiVar, "operator 'op_Addx@int' is not defined"},
        {kiTypeInt,
         "op_Add",
         {Val(kiTypeInt), Val(kiTypeInt)},
         false,
         kiVar,
         "operator 'op_Add@int@int' is not defined"},
        {kiTypeBitset, "Set", {Val(kiTypeInt), Val(kiTypeInt)}, false, kiVar, "operator 'Set@int@int' is not"},
        {kiTypeInt, "op_Add", {Val(kiBase)}, false, kiVar, "operator 'op_Add@' is not defined for type 'int'"},
        {kiTypeString, "op_Add", {Val(kiTypeString)}, false, kiVar, "for type 'string'"},
    };
    for (const SErrorCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkMessage);
        // Type-only mode must refuse the same calls with the same message; it leaves out the code,
        // not the checks.
        for (bool bTypeOnly : {false, true}) {
            // Without this a message left by the preceding pass could satisfy the search below.
            m_xErrors.Clear();
            m_xCtx.m_bTypeOnly = bTypeOnly;
            SGenCall xCall = Call(rkCase.m_iRecv, rkCase.m_pkName, rkCase.m_vxArgs, rkCase.m_iVar);
            xCall.m_bStatic = rkCase.m_bStatic;
            EXPECT_FALSE(GenScalarValueCall(xCall, m_xResult, m_xCtx));
            EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find(rkCase.m_pkMessage), std::string::npos)
                << m_xErrors.GetMessage().c_str();
            EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find(": 5: "), std::string::npos);
        }
    }
    // The loops never clear the code, so this one check covers each row in both modes.
    EXPECT_TRUE(Words().empty());
}

// Asking for the type of an expression must leave neither code nor reserved slots behind. The
// compound assignment is the telling case, because in normal mode it claims an extra slot.
TEST_F(GenScalar, TypeOnlyModeSetsTheResultWithoutCode)
{
    m_xCtx.m_bTypeOnly = true;
    ASSERT_TRUE(GenScalarValueCall(Call(kiTypeReal, "ToString", {Val(kiTypeString)}), m_xResult, m_xCtx));
    ASSERT_TRUE(GenScalarRefCall(Call(kiTypeInt, "op_AddAssign", {Val(kiTypeInt)}), m_xResult, m_xCtx));
    EXPECT_EQ(m_xResult.m_iType, kiTypeInt);
    EXPECT_TRUE(Words().empty());
    EXPECT_EQ(m_xCtx.m_iExtraSlots, 0);
}

struct SRefCase
{
    int32_t m_iRecv;
    const char* m_pkName;
    std::vector<SGenArg> m_vxArgs;
    // Whether the reference itself is a temporary that the generated code has to release.
    bool m_bTempRecv;
    const char* m_pkCode;
    int32_t m_iResult;
    // Expected state of m_bUsesTemporaries in the context after the call; in this table it equals
    // m_bTempRecv.
    bool m_bUsesTemps;
};

TEST_F(GenScalar, ReferenceReceiversReadOrWriteThroughTheReference)
{
    const int32_t I = kiTypeInt, R = kiTypeReal, B = kiTypeBool, C = kiTypeChar, S = kiTypeBitset;
    // In "DUP; STVAR 9; P2VAL 0; ISUB; LDVAR 9; PSTVAL 0" the reference lies on top of the
    // argument. With a target of 7 and an argument of 2, a copy of the reference goes to slot 9,
    // P2VAL turns the other into 7, ISUB leaves 5, and LDVAR brings the reference back for the
    // store. A temporary is released at its last use: op_PostIncr reads with P2VAL 0, since PINC
    // still needs the reference, and ends with POPV where a lasting reference gets POP.
    const SRefCase axCases[] = {
        {I, "op_Add", {Val(I)}, true, "P2VAL 1; IADD", I, true},
        {I, "op_Add", {Val(I)}, false, "P2VAL 0; IADD", I, false},
        {C, "op_Equal", {Val(C)}, false, "P2VAL 2; ICMP; LNOT", B, false},
        {B, "op_LogicalNot", {}, true, "P2VAL 3; LNOT", B, true},
        {I, "ToChar", {}, false, "P2VAL 0", C, false},
        {I, "op_Assign", {Val(I)}, false, "PSTVAL 0", I, false},
        {C, "op_Assign", {Val(C)}, true, "PSTVAL 3", C, true},
        {I, "op_PostIncr", {}, true, "DUP; P2VAL 0; SWAP; PINC; POPV", I, true},
        {I, "op_PostDecr", {}, false, "DUP; P2VAL 0; SWAP; PDEC; POP", I, false},
        {I, "op_PreDecr", {}, false, "PDEC; P2VAL 0", I, false},
        {I, "op_SubAssign", {Val(I)}, false, "DUP; STVAR 9; P2VAL 0; ISUB; LDVAR 9; PSTVAL 0", I, false},
        {C, "op_AddAssign", {Val(I)}, true, "DUP; STVAR 9; P2VAL 0; IADD; LDVAR 9; PSTVAL 3", C, true},
        // A temporary real reference is released like every other one.
        {R, "ToInt", {}, true, "P2VAL 1; R2I", I, true},
        {R, "ToString", {}, true, "P2VAL 1; CALLSTATIC 12, 3; POP", kiTypeString, true},
        {S, "Set", {Val(I), Val(B)}, false, "SETBIT 0", kiTypeVoid, false},
        {S, "Get", {Val(I)}, false, "GETBIT 0", B, false},
    };
    for (const SRefCase& rkCase : axCases) {
        SCOPED_TRACE(std::string(ZslcBuiltinTypeName(rkCase.m_iRecv)) + "." + rkCase.m_pkName);
        m_xProc.m_viCode.Clear();
        // The flag lives in the shared context: a true left by the first row would spoil the
        // second, which expects false.
        m_xCtx.m_bUsesTemporaries = false;
        SGenCall xCall = Call(rkCase.m_iRecv, rkCase.m_pkName, rkCase.m_vxArgs);
        xCall.m_iRecvQualifier = kiQualReference;
        xCall.m_bRecvTemporary = rkCase.m_bTempRecv;
        ASSERT_TRUE(GenScalarRefCall(xCall, m_xResult, m_xCtx)) << m_xErrors.GetMessage().c_str();
        EXPECT_EQ(Words(), zsltest::Asm(rkCase.m_pkCode));
        EXPECT_EQ(m_xResult.m_iType, rkCase.m_iResult);
        EXPECT_EQ(m_xCtx.m_bUsesTemporaries, rkCase.m_bUsesTemps);
    }
}

// The slot is needed only while one assignment runs, so three in a row reserve one slot and not
// three.
TEST_F(GenScalar, ReferenceCompoundAssignmentsShareOneExtraSlot)
{
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(GenScalarRefCall(Call(kiTypeInt, "op_MulAssign", {Val(kiTypeInt)}), m_xResult, m_xCtx));
    }
    EXPECT_EQ(m_xCtx.m_iExtraSlots, 1);
}

// Two refusals and one success run on the same code and error objects without clearing them; the
// words searched for differ, so the first message cannot pass for the second.
TEST_F(GenScalar, ReferenceReceiversRefuseConstructorsAndUnwritableAssignments)
{
    SGenCall xCtor = Call(kiTypeInt, "op_New", {});
    xCtor.m_bStatic = true;
    EXPECT_FALSE(GenScalarRefCall(xCtor, m_xResult, m_xCtx));
    EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find("static function 'op_New'"), std::string::npos);

    SGenCall xAssign = Call(kiTypeInt, "op_Assign", {Val(kiTypeInt)}, -1);
    EXPECT_FALSE(GenScalarRefCall(xAssign, m_xResult, m_xCtx));
    EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find("lvalue"), std::string::npos);
    // A mutable reference is written through, no variable needed.
    xAssign.m_bRecvMutable = true;
    EXPECT_TRUE(GenScalarRefCall(xAssign, m_xResult, m_xCtx));
    // Because nothing was cleared in this test, the lone PSTVAL also shows that both refused calls
    // emitted no words.
    EXPECT_EQ(Words(), zsltest::Asm("PSTVAL 0"));
}

struct SPtrCase
{
    int32_t m_iRecv;
    const char* m_pkName;
    std::vector<SGenArg> m_vxArgs;
    bool m_bTempRecv;
    const char* m_pkCode;     // null: a message is expected
    const char* m_pkMessage;  // the message, or the result type text
};

TEST_F(GenScalar, PointerOperatorsCheckClassCompatibility)
{
    // Comparisons accept related classes in either direction, assignments only a derived pointer
    // for a base receiver. A null pointer can be compared with either kind of type, while built-in
    // types must match exactly, so int against real is refused. The operand reflects temporaries:
    // PCMP 3 has one on both sides, ASSIGNREF 1 has one as its argument.
    const SPtrCase axCases[] = {
        {kiBase, "op_Equal", {Ptr(kiDerived)}, false, "PCMP 0; LNOT", "bool"},
        {kiDerived, "op_NotEqual", {Ptr(kiBase)}, false, "PCMP 0; TOBOOL", "bool"},
        {kiBase, "op_Less", {Ptr(kiBase, true)}, true, "PCMP 3; ISLZ", "bool"},
        {kiBase, "op_Equal", {Ptr(kiTypeNull)}, false, "PCMP 0; LNOT", "bool"},
        {kiTypeNull, "op_Equal", {Ptr(kiTypeInt)}, false, "PCMP 0; LNOT", "bool"},
        {kiTypeInt, "op_Equal", {Ptr(kiTypeInt)}, false, "PCMP 0; LNOT", "bool"},
        {kiBase, "op_Assign", {Ptr(kiDerived)}, false, "ASSIGNREF 0", "CBase"},
        {kiBase, "op_Assign", {Ptr(kiBase, true)}, false, "ASSIGNREF 1", "CBase"},
        {kiBase, "op_Delete", {}, false, "DEL", "void"},
        {kiTypeInt, "op_Delete", {}, false, "DEL", "void"},
        {kiBase, "SetInvalidateMsg", {Val(kiTypeBool)}, false, "SETINVMSG", "void"},
        {kiBase, "op_Equal", {Ptr(kiOther)}, false, nullptr, "incompatible types 'CBase' and 'COther'"},
        {kiTypeInt, "op_Equal", {Ptr(kiTypeReal)}, false, nullptr, "incompatible types 'int' and 'real'"},
        {kiDerived, "op_Assign", {Ptr(kiBase)}, false, nullptr, "incompatible types 'CDerived' and 'CBase'"},
        {kiBase, "op_Equal", {Val(kiTypeInt)}, false, nullptr, "pointer 'int' expected"},
        {kiOther, "op_Delete", {}, false, nullptr, "cannot call private destructor"},
        {kiBase,
         "op_Add",
         {Ptr(kiBase)},
         false,
         nullptr,
         "operator 'op_Add' is not defined for pointer of type 'CBase'"},
    };
    for (const SPtrCase& rkCase : axCases) {
        SCOPED_TRACE(std::string(rkCase.m_pkName) + " " + rkCase.m_pkMessage);
        m_xProc.m_viCode.Clear();
        // Several rows expect similar texts, so a message left by an earlier row must not reach
        // the search below.
        m_xErrors.Clear();
        m_xCtx.m_bUsesTemporaries = false;
        SGenCall xCall = Call(rkCase.m_iRecv, rkCase.m_pkName, rkCase.m_vxArgs);
        xCall.m_iRecvQualifier = kiQualPointer;
        xCall.m_bRecvTemporary = rkCase.m_bTempRecv;
        const bool bOk = GenPointerCall(xCall, m_xResult, m_xCtx);
        // A refused row ends here: m_xResult is not checked after a failure, and the code has to
        // be empty.
        if (rkCase.m_pkCode == nullptr) {
            EXPECT_FALSE(bOk);
            EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find(rkCase.m_pkMessage), std::string::npos)
                << m_xErrors.GetMessage().c_str();
            EXPECT_TRUE(Words().empty());
            continue;
        }
        ASSERT_TRUE(bOk) << m_xErrors.GetMessage().c_str();
        EXPECT_EQ(Words(), zsltest::Asm(rkCase.m_pkCode));
        const int32_t iType = m_xResult.m_iType;
        // Class ids get their name from the fake table and built-in ids from the compiler, split
        // at the same 256 as in IsPlainType. Asking the fake table for bool would yield "COther".
        EXPECT_EQ(iType >= 256 ? m_xClasses.GetTypeName(iType) : YStr(ZslcBuiltinTypeName(iType)), rkCase.m_pkMessage);
        EXPECT_FALSE(m_xResult.m_bObjectCall);
        const std::string sCode = rkCase.m_pkCode;
        // The expectation is derived from the code text: in this table PCMP 3 and ASSIGNREF 1 are
        // the forms that involve a temporary.
        EXPECT_EQ(m_xCtx.m_bUsesTemporaries,
                  sCode.find("PCMP 3") != std::string::npos || sCode.find("ASSIGNREF 1") != std::string::npos);
    }
}

// The argument was a CDerived pointer, yet the recorded signature holds the receiver's type,
// CBase.
TEST_F(GenScalar, PointerComparisonRecordsAPointerToTheReceiverType)
{
    ASSERT_TRUE(GenPointerCall(Call(kiBase, "op_Equal", {Ptr(kiDerived)}), m_xResult, m_xCtx));
    EXPECT_TRUE(m_xResult.m_bNoCleanup);
    ASSERT_EQ(m_xResult.m_vxSigArgs.size(), 1u);
    EXPECT_EQ(m_xResult.m_vxSigArgs[0].m_iType, kiBase);
    EXPECT_EQ(m_xResult.m_vxSigArgs[0].m_iQualifier, kiQualPointer);

    // Assigning needs a variable or a mutable reference as receiver.
    EXPECT_FALSE(GenPointerCall(Call(kiBase, "op_Assign", {Ptr(kiBase)}, -1), m_xResult, m_xCtx));
    EXPECT_NE(std::string(m_xErrors.GetMessage().c_str()).find("lvalue"), std::string::npos);
}

}  // namespace
