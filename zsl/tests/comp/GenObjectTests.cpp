/*
 * Checks the words, result description and error text that the code generators produce for calls
 * on built-in objects, arrays and procrefs. A test describes a call by receiver type, signature
 * and receiver flags, and a small runner passes it to a generator with a fresh procedure and error
 * object, then copies what came out into a plain record. Expectations are mostly tables of
 * signature against call number and result, so a renumbered method shows up as a mismatch in one
 * row. The last test goes further and compiles script source, then looks for the same words in the
 * finished procedure.
 */
#include "zslcGenObject.h"
#include "zslcProcCodeEmitter.h"
#include "ZslcCompileRig.h"
#include "zsl/zslArrayMethods.h"
#include "zsl/zslBuiltinMethods.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslOpcodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Outcome of one generator run, held in types that outlive the procedure and error object it came
// from. The tests read m_viWords and m_sMessage after both of those are gone.
struct CGenRun
{
    bool m_bOk = false;
    // Default constructed before the call, so after a refusal it holds whatever the generator left
    // there; the refusal tests here check the flag, the words or the message instead.
    CObjCallResult m_xResult;
    std::vector<uint32_t> m_viWords;
    std::string m_sMessage;
};

// Runs GenObjectCall once. With p_bEmit false the generator gets a null emitter, so m_viWords
// stays empty whatever the outcome, and only the flag, result and message say anything.
CGenRun Generate(const CObjCall& p_krCall, bool p_bEmit = true)
{
    CGenRun xRun;
    // The emitter is built on this procedure, so xProc has to be declared first and stay alive
    // until its words have been copied out.
    CProcCode xProc(nullptr, "p");
    CProcCodeEmitter xEmit(xProc);
    CCompileError xErrors;
    xRun.m_bOk = GenObjectCall(p_krCall, xRun.m_xResult, p_bEmit ? &xEmit : nullptr, xErrors);
    const DynArray<uint32_t, 64>& rkCode = xProc.m_viCode;
    // Copies the words while xProc still exists. With no entries the two pointers are equal and
    // the vector ends up empty, which is what the refusal tests compare against.
    xRun.m_viWords.assign(rkCode.GetData(), rkCode.GetData() + rkCode.NumEntries());
    xRun.m_sMessage = xErrors.GetMessage().c_str();
    return xRun;
}

// Baseline call: a non-static method on a plain variable, the receiver kind that assignment and
// other modifying methods accept. Tests start here and then change just the flag they are about.
CObjCall Call(int32_t p_iType, const char* p_pkSignature)
{
    CObjCall xCall;
    xCall.m_iReceiverType = p_iType;
    xCall.m_sSignature = p_pkSignature;
    xCall.m_bReceiverIsVar = true;
    // The expected messages print this line one higher: 6 here appears as "7:" in the error texts.
    // Changing the value means changing those strings too.
    xCall.m_iLine = 6;
    return xCall;
}

// Variant for constructors and static functions. There is no receiver object, so the variable flag
// that Call sets is cleared again.
CObjCall StaticCall(int32_t p_iType, const char* p_pkSignature)
{
    CObjCall xCall = Call(p_iType, p_pkSignature);
    xCall.m_bStatic = true;
    xCall.m_bReceiverIsVar = false;
    return xCall;
}

// Builds an expected word with MakeInstruction, so the tables state opcode and operand and do not
// depend on how the two are packed.
uint32_t Word(uint32_t p_iOpcode, uint32_t p_iOperand)
{
    return MakeInstruction(p_iOpcode, p_iOperand);
}

// One row of expectations for a method call. m_iNumber is the operand of the single OP_CALL word,
// and m_bTemp tells whether the result is a temporary, as in "GetRot@real" (true) against
// "Rot@real" (false), both on vec2.
struct CMethodCase
{
    int32_t m_iType;
    const char* m_pkSignature;
    int32_t m_iNumber;
    int32_t m_iResultType;
    bool m_bTemp;
};

// A sample of every table, chosen where the types' numbers diverge.
const CMethodCase kaxMethodCases[] = {
    {kiTypeString, "Left@int", 31, kiTypeString, true},
    {kiTypeString, "MakeUpper", 55, kiTypeVoid, false},
    {kiTypeString, "op_AddAssign@char", 5, kiTypeString, false},
    {kiTypeString, "op_Sub@char", 9, kiTypeString, true},
    {kiTypeString, "Find@string@int", 47, kiTypeInt, false},
    {kiTypeString, "GetAt@int", 22, kiTypeChar, false},
    {kiTypeString, "ToReal", 58, kiTypeReal, false},
    {kiTypeVec2, "Rot@real", 31, kiTypeVec2, false},
    {kiTypeVec2, "GetRot@real", 29, kiTypeVec2, true},
    {kiTypeVec3, "op_Assign@vec3", 2, kiTypeVec3, false},
    {kiTypeVec3, "op_BitExclOr@vec3", 14, kiTypeVec3, true},
    {kiTypeVec3, "op_MulAssign@real", 15, kiTypeVec3, false},
    {kiTypeVec4, "op_MulAssign@real", 14, kiTypeVec4, false},
    {kiTypeVec3, "op_Mul@vec3", 11, kiTypeReal, false},
    {kiTypeVec4, "SetX@real", 23, kiTypeReal, false},
    {kiTypeVec4, "ToString", 33, kiTypeString, true},
    {kiTypeVec3, "FromString@string", 53, kiTypeVoid, false},
    {kiTypeMat3, "Det", 15, kiTypeReal, false},
    {kiTypeMat4, "Det", 20, kiTypeReal, false},
    {kiTypeMat3, "op_Mul@vec2", 6, kiTypeVec2, true},
    {kiTypeMat4, "op_BitExclOr@vec3", 7, kiTypeVec3, true},
    {kiTypeMat3, "SetScale@real", 22, kiTypeVoid, false},
    {kiTypeMat4, "SetScale@real", 27, kiTypeVoid, false},
    {kiTypeMat2, "op_Equal@mat2", 6, kiTypeBool, false},
    {kiTypeRect, "op_Add@point", 5, kiTypeRect, true},
    {kiTypeRect, "Hit@point", 20, kiTypeBool, false},
    {kiTypePoint, "op_SubAssign@point", 12, kiTypePoint, false},
    {kiTypePoint, "SetY@int", 16, kiTypeInt, false},
    {kiTypeColor, "op_AddAssign@color", 6, kiTypeColor, false},
    {kiTypeColor, "op_Mul@color", 9, kiTypeColor, true},
    {kiTypeColor, "ToString", 19, kiTypeString, true},
};

// The same signature can have different numbers on different types: "op_MulAssign@real" is 15 on
// vec3 but 14 on vec4, and "Det" is 15 on mat3 but 20 on mat4. A lookup in the wrong type's table
// therefore fails here.
TEST(GenObject, MethodTableGivesCallNumberResultAndTemporaryFlag)
{
    for (const CMethodCase& rkCase : kaxMethodCases) {
        // Adds type and signature to any failure in this iteration; without it a failing row could
        // not be told from its neighbours.
        SCOPED_TRACE(std::string(ObjectTypeName(rkCase.m_iType)) + " " + rkCase.m_pkSignature);
        CGenRun xRun = Generate(Call(rkCase.m_iType, rkCase.m_pkSignature));
        // ASSERT leaves the whole test, so a refused row also ends the loop and later rows are not
        // tried. The EXPECT lines below let the loop go on.
        ASSERT_TRUE(xRun.m_bOk) << xRun.m_sMessage;
        EXPECT_EQ(xRun.m_viWords, std::vector<uint32_t>{Word(OP_CALL, rkCase.m_iNumber)});
        EXPECT_EQ(xRun.m_xResult.m_iType, rkCase.m_iResultType);
        EXPECT_EQ(xRun.m_xResult.m_iQualifier, 0);
        EXPECT_EQ(xRun.m_xResult.m_bTemp, rkCase.m_bTemp);
        // A void method leaves no object result to count, so "MakeUpper" expects 0 where
        // "Left@int" expects 1.
        EXPECT_EQ(xRun.m_xResult.m_iObjectCall, rkCase.m_iResultType == kiTypeVoid ? 0 : 1);
        EXPECT_FALSE(xRun.m_xResult.m_bNoCleanup);
    }
}

// The compiler takes every method of these types from the runtime's table:
// the number it emits is the index the dispatcher serves, with the result
// the dispatcher leaves.
TEST(GenObject, EveryRuntimeTableRowCompilesToItsIndexAndResult)
{
    // Relies on the type constants from kiTypeVec2 to kiTypeColor being consecutive. A new
    // built-in type placed between them is picked up by itself, one placed outside is not.
    for (int32_t iType = kiTypeVec2; iType <= kiTypeColor; ++iType) {
        // kiTypeString lies inside this range but is left out. Its methods are sampled in the
        // table above, and its "ToString" yields no call word, which the check below would reject.
        if (iType == kiTypeString) {
            continue;
        }
        int32_t iRow = 0;
        // Rows are read until GetBuiltinMethod returns null, and iRow ends as the number of rows.
        // The expected operand is the row's own m_iIndex, not iRow, so the order of rows in the
        // table does not matter.
        for (const CBuiltinMethodSig* pkSig = GetBuiltinMethod(iType, iRow); pkSig != nullptr;
             pkSig = GetBuiltinMethod(iType, ++iRow)) {
            SCOPED_TRACE(std::string(ObjectTypeName(iType)) + " " + pkSig->m_pkSignature);
            CGenRun xRun = Generate(Call(iType, pkSig->m_pkSignature));
            ASSERT_TRUE(xRun.m_bOk) << xRun.m_sMessage;
            EXPECT_EQ(xRun.m_viWords, std::vector<uint32_t>{Word(OP_CALL, pkSig->m_iIndex)});
            EXPECT_EQ(xRun.m_xResult.m_iType, pkSig->m_iResultType);
            // Only a method whose runtime result is kNew may give a temporary; any other result
            // kind must leave the flag false.
            EXPECT_EQ(xRun.m_xResult.m_bTemp, pkSig->m_eResult == EBuiltinResult::kNew);
        }
        // Guards against an empty pass: if the first lookup returned null, the loop body would
        // never run and nothing would have been checked for this type.
        EXPECT_GT(iRow, 0);
    }
}

// One constructor expectation. m_iNumber is unsigned because it is compared as a bare word of the
// code, not packed as an operand.
struct CCtorCase
{
    int32_t m_iType;
    const char* m_pkSignature;
    uint32_t m_iNumber;
};

const CCtorCase kaxCtorCases[] = {
    {kiTypeString, "op_New", 9},         {kiTypeString, "op_New@string", 10},
    {kiTypeVec2, "op_New@real@real", 1}, {kiTypeMat3, "op_New@real@real@real@real@real@real@real@real@real", 1},
    {kiTypeMat4, "op_New@mat4", 2},      {kiTypeRect, "op_New@point@point", 2},
    {kiTypeRect, "op_New@rect", 3},      {kiTypeColor, "op_New@color", 1},
};

// A static call takes two words: OP_CALLSTATIC with the type as operand, then the function's
// number unpacked. For "op_New@mat4" that is Word(OP_CALLSTATIC, kiTypeMat4) followed by 2.
TEST(GenObject, ConstructorsEmitStaticCallWithItsNumberAndYieldAPointer)
{
    for (const CCtorCase& rkCase : kaxCtorCases) {
        SCOPED_TRACE(rkCase.m_pkSignature);
        CGenRun xRun = Generate(StaticCall(rkCase.m_iType, rkCase.m_pkSignature));
        ASSERT_TRUE(xRun.m_bOk) << xRun.m_sMessage;
        EXPECT_EQ(xRun.m_viWords, (std::vector<uint32_t>{Word(OP_CALLSTATIC, static_cast<uint32_t>(rkCase.m_iType)),
                                                         rkCase.m_iNumber}));
        EXPECT_EQ(xRun.m_xResult.m_iType, rkCase.m_iType);
        // Qualifier 1 marks a pointer result. A constructed object is not a temporary, in contrast
        // to the CreateFromString result below.
        EXPECT_EQ(xRun.m_xResult.m_iQualifier, 1);
        EXPECT_FALSE(xRun.m_xResult.m_bTemp);
    }
    // A static function that is not a constructor uses the same two-word form, but yields a plain
    // value (qualifier 0) that is a temporary.
    CGenRun xFromText = Generate(StaticCall(kiTypeVec3, "CreateFromString@string"));
    ASSERT_TRUE(xFromText.m_bOk);
    EXPECT_EQ(xFromText.m_viWords, (std::vector<uint32_t>{Word(OP_CALLSTATIC, kiTypeVec3), 3}));
    EXPECT_EQ(xFromText.m_xResult.m_iQualifier, 0);
    EXPECT_TRUE(xFromText.m_xResult.m_bTemp);
}

// Pairs a call with the complete message it must produce, location prefix included, since the test
// compares the whole string.
struct CRefusalCase
{
    CObjCall m_xCall;
    const char* m_pkMessage;
};

// Takes the call by value, so the caller's object stays as it was. Only the variable flag is
// cleared; the by-reference, mutable and temporary flags keep their settings.
CObjCall NotAVariable(CObjCall p_xCall)
{
    p_xCall.m_bReceiverIsVar = false;
    return p_xCall;
}

TEST(GenObject, RefusedCallsReportTheirMessageAndEmitNothing)
{
    // Split is the one case that depends on more than its signature: the text says just "array",
    // so the element type travels in m_iArgElemType. Int elements are refused here, while
    // ReceiverKindDecidesAssignmentAndConstChecks accepts string elements.
    CObjCall xSplitOfInts = Call(kiTypeString, "Split@array@string@bool");
    xSplitOfInts.m_iArgElemType = kiTypeInt;
    // The wording depends on the kind of refusal. An unknown method is reported as an operator, an
    // unknown static as a static function, assignment forms ask for an lvalue, and FromString on a
    // receiver that cannot be changed gives the non-const message.
    const CRefusalCase kaxCases[] = {
        {Call(kiTypeMat2, "Det"), "(CodeGen) <unknown file>: 7: operator 'Det' is not defined for type 'mat2'"},
        {Call(kiTypeVec2, "GetZ"), "(CodeGen) <unknown file>: 7: operator 'GetZ' is not defined for type 'vec2'"},
        {Call(kiTypeVec2, "op_Add@vec3"),
         "(CodeGen) <unknown file>: 7: operator 'op_Add@vec3' is not defined for type 'vec2'"},
        {Call(kiTypeString, "Nope"), "(CodeGen) <unknown file>: 7: operator 'Nope' is not defined for type 'string'"},
        {StaticCall(kiTypeVec2, "op_New@real"),
         "(CodeGen) <unknown file>: 7: static function 'op_New@real' is not defined for type 'vec2'"},
        {StaticCall(kiTypePoint, "GetX"),
         "(CodeGen) <unknown file>: 7: static function 'GetX' is not defined for type 'point'"},
        {NotAVariable(Call(kiTypeVec3, "op_Assign@vec3")),
         "(CodeGen) <unknown file>: 7: left operand of assignment must be lvalue"},
        {NotAVariable(Call(kiTypeColor, "op_AddAssign@color")),
         "(CodeGen) <unknown file>: 7: left operand of assignment must be lvalue"},
        {NotAVariable(Call(kiTypeRect, "FromString@string")),
         "(CodeGen) <unknown file>: 7: can't call non-const Function 'FromString@string' on const Object"},
        {xSplitOfInts, "(CodeGen) <unknown file>: 7: Method 'Split@array@string@bool' was not found in class 'string'"},
    };
    for (const CRefusalCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_xCall.m_sSignature.c_str());
        // Each refusal must be the same with and without an emitter, so that asking only for the
        // type gives the same error as generating code. The empty-words check carries weight only
        // in the emitting pass.
        for (bool bEmit : {true, false}) {
            CGenRun xRun = Generate(rkCase.m_xCall, bEmit);
            EXPECT_FALSE(xRun.m_bOk);
            EXPECT_TRUE(xRun.m_viWords.empty());
            EXPECT_EQ(xRun.m_sMessage, rkCase.m_pkMessage);
        }
    }
}

// Shows which flags can stand in for the variable flag: by-reference is enough for op_Assign, and
// mutable is enough for FromString. Both calls are refused when no such flag is set, as the
// refusal table shows with vec3 and rect.
TEST(GenObject, ReceiverKindDecidesAssignmentAndConstChecks)
{
    CObjCall xByRef = NotAVariable(Call(kiTypeVec3, "op_Assign@vec3"));
    xByRef.m_bReceiverByRef = true;
    EXPECT_TRUE(Generate(xByRef).m_bOk);

    CObjCall xMutable = NotAVariable(Call(kiTypePoint, "FromString@string"));
    xMutable.m_bReceiverMutable = true;
    EXPECT_TRUE(Generate(xMutable).m_bOk);

    // Only the method name counts: an Assign among the argument types does not.
    EXPECT_TRUE(Generate(NotAVariable(Call(kiTypeVec3, "GetNormalized"))).m_bOk);

    // The accepted counterpart of the refused int split: with string elements the same signature
    // compiles to call 59.
    CObjCall xSplit = Call(kiTypeString, "Split@array@string@bool");
    xSplit.m_iArgElemType = kiTypeString;
    CGenRun xRun = Generate(xSplit);
    ASSERT_TRUE(xRun.m_bOk);
    EXPECT_EQ(xRun.m_viWords, std::vector<uint32_t>{Word(OP_CALL, 59)});
}

// A temporary receiver changes only the opcode, from OP_CALL to OP_CALLV; the operand is still the
// method's number, 28 for Abs on vec3.
TEST(GenObject, TemporaryReceiverTakesCallV)
{
    CObjCall xCall = NotAVariable(Call(kiTypeVec3, "Abs"));
    xCall.m_bReceiverTemp = true;
    CGenRun xRun = Generate(xCall);
    ASSERT_TRUE(xRun.m_bOk);
    EXPECT_EQ(xRun.m_viWords, std::vector<uint32_t>{Word(OP_CALLV, 28)});
}

// Converting a string to a string is no call at all. The result is the receiver itself, so it is a
// temporary exactly when the receiver was one.
TEST(GenObject, StringToStringYieldsTheReceiverWithoutCode)
{
    for (bool bTemp : {false, true}) {
        CObjCall xCall = Call(kiTypeString, "ToString");
        xCall.m_bReceiverTemp = bTemp;
        CGenRun xRun = Generate(xCall);
        ASSERT_TRUE(xRun.m_bOk);
        EXPECT_TRUE(xRun.m_viWords.empty());
        EXPECT_EQ(xRun.m_xResult.m_iType, kiTypeString);
        EXPECT_EQ(xRun.m_xResult.m_bTemp, bTemp);
        // With no call made there is no object result to count, although the type is not void.
        // m_bNoCleanup is set here, while the ordinary method calls tested above leave it false.
        EXPECT_EQ(xRun.m_xResult.m_iObjectCall, 0);
        EXPECT_TRUE(xRun.m_xResult.m_bNoCleanup);
    }
}

// A null emitter is a valid argument: the call is still resolved and its result filled in, so a
// caller can learn the type of an expression without producing code.
TEST(GenObject, TypeOnlyModeGivesTheResultWithoutCode)
{
    CObjCallResult xResult;
    CCompileError xErrors;
    ASSERT_TRUE(GenObjectCall(Call(kiTypeString, "Mid@int@int"), xResult, nullptr, xErrors));
    EXPECT_EQ(xResult.m_iType, kiTypeString);
    EXPECT_TRUE(xResult.m_bTemp);
}

TEST(GenObject, TypesOutsideTheObjectRangeAreRefused)
{
    // "ToString" is a name that string, vec4 and color accept, so the refusal comes from the type
    // and not from an unknown method. 8192 is the number the array tests below use for a script
    // class.
    for (int32_t iType : {kiTypeInt, kiTypeArray, kiTypeProcRef, 8192}) {
        CGenRun xRun = Generate(Call(iType, "ToString"));
        EXPECT_FALSE(xRun.m_bOk);
        EXPECT_TRUE(xRun.m_viWords.empty());
    }
}

}  // namespace

namespace {

// Element description for an int array. The equality and ordering numbers differ, so the expected
// words show which one was used and in which order.
CArrayElem IntElem()
{
    CArrayElem xElem;
    xElem.m_iType = kiTypeInt;
    xElem.m_sName = "int";
    xElem.m_iEqualOp = 11;
    xElem.m_iOrderOp = 14;
    return xElem;
}

// A script class element that has equality but no ordering.
CArrayElem UnorderedClassElem(bool p_bPointer)
{
    CArrayElem xElem;
    // The class element leaves m_iOrderOp at its default, which the generator treats as having no
    // ordering; the QSort refusal below depends on that.
    xElem.m_iType = 8192;
    xElem.m_sName = "CUnit";
    xElem.m_bPointer = p_bPointer;
    xElem.m_iEqualOp = 7;
    return xElem;
}

// Array counterpart of Generate. The element description goes along because an array signature
// such as "AddEntry@CUnit" can only be judged against the element's name. Here the emitter is
// always passed.
CGenRun GenerateArray(const CObjCall& p_krCall, const CArrayElem& p_krElem)
{
    CGenRun xRun;
    CProcCode xProc(nullptr, "p");
    CProcCodeEmitter xEmit(xProc);
    CCompileError xErrors;
    xRun.m_bOk = GenArrayCall(p_krCall, p_krElem, xRun.m_xResult, &xEmit, xErrors);
    const DynArray<uint32_t, 64>& rkCode = xProc.m_viCode;
    xRun.m_viWords.assign(rkCode.GetData(), rkCode.GetData() + rkCode.NumEntries());
    xRun.m_sMessage = xErrors.GetMessage().c_str();
    return xRun;
}

// One array expectation. m_bPointerElems picks between arrays of CUnit values and arrays of CUnit
// pointers, which can change the result's qualifier for the same signature.
struct CArrayCase
{
    const char* m_pkSignature;
    bool m_bPointerElems;
    std::vector<uint32_t> m_viWords;
    int32_t m_iResultType;
    int32_t m_iQualifier;
};

TEST(GenArray, SignatureOnElementTypeGivesCallAndComparisonWords)
{
    // Methods that compare elements append an OP_CTPARAM word with the element's equality number,
    // 7 here; the others are a lone OP_CALL. Indexing gives qualifier 2 (a reference) for value
    // elements and 1 (the pointer) for pointer elements.
    const std::vector<CArrayCase> kaxCases = {
        {"op_Index@int", false, {Word(OP_CALL, 4)}, 8192, 2},
        {"op_Index@int", true, {Word(OP_CALL, 4)}, 8192, 1},
        {"NewEntryRef", false, {Word(OP_CALL, 13)}, 8192, 2},
        {"Iterate@CUnit@int", true, {Word(OP_CALL, 19)}, kiTypeBool, 0},
        {"AddEntry@CUnit", false, {Word(OP_CALL, 6)}, kiTypeInt, 0},
        {"FindEntry@CUnit", false, {Word(OP_CALL, 14), Word(OP_CTPARAM, 7)}, kiTypeInt, 0},
        {"FindEntry@null", true, {Word(OP_CALL, 14), Word(OP_CTPARAM, 7)}, kiTypeInt, 0},
        {"op_NotEqual@array", false, {Word(OP_CALL, 24), Word(OP_CTPARAM, 7)}, kiTypeBool, 0},
        {"RemEntryUS@CUnit", false, {Word(OP_CALL, 16), Word(OP_CTPARAM, 7)}, kiTypeBool, 0},
        {"SetArraySize@int", false, {Word(OP_CALL, 3)}, kiTypeInt, 0},
        {"DeleteEntries@int@int", false, {Word(OP_CALL, 10)}, kiTypeVoid, 0},
    };
    for (const CArrayCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkSignature);
        CGenRun xRun =
            GenerateArray(Call(kiTypeArray, rkCase.m_pkSignature), UnorderedClassElem(rkCase.m_bPointerElems));
        ASSERT_TRUE(xRun.m_bOk) << xRun.m_sMessage;
        EXPECT_EQ(xRun.m_viWords, rkCase.m_viWords);
        EXPECT_EQ(xRun.m_xResult.m_iType, rkCase.m_iResultType);
        EXPECT_EQ(xRun.m_xResult.m_iQualifier, rkCase.m_iQualifier);
        EXPECT_FALSE(xRun.m_xResult.m_bTemp);
    }
}

// Sorting needs the ordering number alone. A binary search needs both, equality first: for ints,
// call 25 is followed by 11 and then 14, and swapping the two would hand each comparison to the
// wrong use.
TEST(GenArray, OrderedMethodsNeedTheElementsOrdering)
{
    CGenRun xSort = GenerateArray(Call(kiTypeArray, "QSort"), IntElem());
    ASSERT_TRUE(xSort.m_bOk);
    EXPECT_EQ(xSort.m_viWords, (std::vector<uint32_t>{Word(OP_CALL, 9), Word(OP_CTPARAM, 14)}));

    CGenRun xSearch = GenerateArray(Call(kiTypeArray, "BinarySearch@int"), IntElem());
    ASSERT_TRUE(xSearch.m_bOk);
    EXPECT_EQ(xSearch.m_viWords,
              (std::vector<uint32_t>{Word(OP_CALL, 25), Word(OP_CTPARAM, 11), Word(OP_CTPARAM, 14)}));

    // The missing ordering must be noticed before anything is emitted, otherwise a call word
    // without its parameter would stay in the procedure. The message names op_Greater and the
    // element class.
    CGenRun xUnordered = GenerateArray(Call(kiTypeArray, "QSort"), UnorderedClassElem(false));
    EXPECT_FALSE(xUnordered.m_bOk);
    EXPECT_TRUE(xUnordered.m_viWords.empty());
    EXPECT_EQ(xUnordered.m_sMessage, "(CodeGen) <unknown file>: 7: undeclared function 'op_Greater' in class 'CUnit'");

    CArrayElem xNoEquality = UnorderedClassElem(false);
    // A value of -1 says that the class has no equality, so Include is refused even though its
    // argument matches the element type.
    xNoEquality.m_iEqualOp = -1;
    CGenRun xFind = GenerateArray(Call(kiTypeArray, "Include@CUnit"), xNoEquality);
    EXPECT_FALSE(xFind.m_bOk);
    EXPECT_EQ(xFind.m_sMessage, "(CodeGen) <unknown file>: 7: undeclared function 'op_Equal' in class 'CUnit'");
}

TEST(GenArray, RefusesUnknownSignaturesAndAssignmentsToNonVariables)
{
    // The argument type has to match the element: AddEntry with a real is unknown to an int array
    // and is reported with the signature as written.
    CGenRun xWrongElem = GenerateArray(Call(kiTypeArray, "AddEntry@real"), IntElem());
    EXPECT_FALSE(xWrongElem.m_bOk);
    EXPECT_EQ(xWrongElem.m_sMessage,
              "(CodeGen) <unknown file>: 7: operator 'AddEntry@real' is not defined for type 'array'");

    CGenRun xAssign = GenerateArray(NotAVariable(Call(kiTypeArray, "op_AddAssign@int")), IntElem());
    EXPECT_FALSE(xAssign.m_bOk);
    EXPECT_EQ(xAssign.m_sMessage, "(CodeGen) <unknown file>: 7: left operand of assignment must be lvalue");

    // Reading from a temporary array is allowed and uses OP_CALLV, as with the other built-in
    // objects; only the assignment above needs an lvalue.
    CObjCall xTemp = NotAVariable(Call(kiTypeArray, "NumEntries"));
    xTemp.m_bReceiverTemp = true;
    CGenRun xOnTemp = GenerateArray(xTemp, IntElem());
    ASSERT_TRUE(xOnTemp.m_bOk);
    EXPECT_EQ(xOnTemp.m_viWords, std::vector<uint32_t>{Word(OP_CALLV, 5)});
}

}  // namespace

namespace {

// Builds a signature from its parts, return type first and then the argument types, joined by '@'.
// "int@real" returns int, takes a real, and reads "procref<int@real>" in messages. p_iReturnType
// must agree with the first part, as nothing here derives it.
CProcRefSig ProcRef(const char* p_pkParts, int32_t p_iReturnType)
{
    CProcRefSig xSig;
    xSig.m_sParts = p_pkParts;
    xSig.m_sTypeText = YStr("procref<") + YStr(p_pkParts) + YStr(">");
    xSig.m_iReturnType = p_iReturnType;
    return xSig;
}

// Procref counterpart of Generate. p_krArg describes the argument of an assignment or comparison;
// the other tests pass a default signature because their calls have no procref argument.
CGenRun GenerateProcRef(const CObjCall& p_krCall, const CProcRefSig& p_krReceiver, const CProcRefSig& p_krArg)
{
    CGenRun xRun;
    CProcCode xProc(nullptr, "p");
    CProcCodeEmitter xEmit(xProc);
    CCompileError xErrors;
    xRun.m_bOk = GenProcRefCall(p_krCall, p_krReceiver, p_krArg, xRun.m_xResult, &xEmit, xErrors);
    const DynArray<uint32_t, 64>& rkCode = xProc.m_viCode;
    xRun.m_viWords.assign(rkCode.GetData(), rkCode.GetData() + rkCode.NumEntries());
    xRun.m_sMessage = xErrors.GetMessage().c_str();
    return xRun;
}

// The argument types after "Call" are matched against the parts after the return type: "Call@real"
// fits "int@real" and "Call@int" does not. The result is taken from the return type, so a string
// comes back as a temporary and void counts no object result.
TEST(GenProcRef, CallYieldsTheReturnTypeAndChecksArguments)
{
    const CProcRefSig xIntOfReal = ProcRef("int@real", kiTypeInt);
    CGenRun xCall = GenerateProcRef(Call(kiTypeProcRef, "Call@real"), xIntOfReal, CProcRefSig());
    ASSERT_TRUE(xCall.m_bOk) << xCall.m_sMessage;
    EXPECT_EQ(xCall.m_viWords, std::vector<uint32_t>{Word(OP_CALL, 5)});
    EXPECT_EQ(xCall.m_xResult.m_iType, kiTypeInt);
    EXPECT_FALSE(xCall.m_xResult.m_bTemp);

    CGenRun xString = GenerateProcRef(Call(kiTypeProcRef, "Call"), ProcRef("string", kiTypeString), CProcRefSig());
    ASSERT_TRUE(xString.m_bOk);
    EXPECT_TRUE(xString.m_xResult.m_bTemp);

    CGenRun xVoid = GenerateProcRef(Call(kiTypeProcRef, "Call"), ProcRef("void", kiTypeVoid), CProcRefSig());
    ASSERT_TRUE(xVoid.m_bOk);
    EXPECT_EQ(xVoid.m_xResult.m_iObjectCall, 0);

    CGenRun xWrong = GenerateProcRef(Call(kiTypeProcRef, "Call@int"), xIntOfReal, CProcRefSig());
    EXPECT_FALSE(xWrong.m_bOk);
    EXPECT_TRUE(xWrong.m_viWords.empty());
    EXPECT_EQ(xWrong.m_sMessage, "(CodeGen) <unknown file>: 7: incompatible types 'procref<int@real>' and 'Call@int'");
}

// Assignment and comparison both demand equal signatures but report a mismatch differently:
// assignment names both types, comparison says that the operator is undeclared for procref.
TEST(GenProcRef, AssignmentAndComparisonNeedEqualSignatures)
{
    const CProcRefSig xVoidOfInt = ProcRef("void@int", kiTypeVoid);
    CGenRun xAssign = GenerateProcRef(Call(kiTypeProcRef, "op_Assign@procref"), xVoidOfInt, xVoidOfInt);
    ASSERT_TRUE(xAssign.m_bOk);
    EXPECT_EQ(xAssign.m_viWords, std::vector<uint32_t>{Word(OP_CALL, 2)});
    EXPECT_FALSE(xAssign.m_xResult.m_bTemp);

    CGenRun xOther = GenerateProcRef(Call(kiTypeProcRef, "op_Assign@procref"), xVoidOfInt, ProcRef("void", kiTypeVoid));
    EXPECT_FALSE(xOther.m_bOk);
    EXPECT_EQ(xOther.m_sMessage,
              "(CodeGen) <unknown file>: 7: incompatible types 'procref<void@int>' and 'procref<void>'");

    CProcRefSig xInt;
    // An argument that is not a procref at all gets its own message, not the one about
    // incompatible types. The text quotes m_sTypeText, which is why it is set here.
    xInt.m_bProcRef = false;
    xInt.m_sTypeText = "int";
    CGenRun xNotProcRef = GenerateProcRef(Call(kiTypeProcRef, "op_Assign@int"), xVoidOfInt, xInt);
    EXPECT_FALSE(xNotProcRef.m_bOk);
    EXPECT_EQ(xNotProcRef.m_sMessage, "(CodeGen) <unknown file>: 7: op_Assign 'int' expected");

    CGenRun xToTemp = GenerateProcRef(NotAVariable(Call(kiTypeProcRef, "op_Assign@procref")), xVoidOfInt, xVoidOfInt);
    EXPECT_EQ(xToTemp.m_sMessage, "(CodeGen) <unknown file>: 7: left operand of assignment must be lvalue");

    CGenRun xEqual = GenerateProcRef(Call(kiTypeProcRef, "op_NotEqual@procref"), xVoidOfInt, xVoidOfInt);
    ASSERT_TRUE(xEqual.m_bOk);
    EXPECT_EQ(xEqual.m_viWords, std::vector<uint32_t>{Word(OP_CALL, 4)});
    EXPECT_EQ(xEqual.m_xResult.m_iType, kiTypeBool);

    CGenRun xUnequal = GenerateProcRef(Call(kiTypeProcRef, "op_Equal@procref"), xVoidOfInt, ProcRef("int", kiTypeInt));
    EXPECT_FALSE(xUnequal.m_bOk);
    EXPECT_EQ(xUnequal.m_sMessage,
              "(CodeGen) <unknown file>: 7: undeclared function 'op_Equal@procref' in class 'procref'");
}

// Neither Clear nor IsNull depends on the signature held. Clear is void and counts no object
// result, IsNull gives a bool, and a name outside the known set is refused by that name.
TEST(GenProcRef, ClearIsNullAndUnknownNames)
{
    const CProcRefSig xSig = ProcRef("void", kiTypeVoid);
    CGenRun xClear = GenerateProcRef(Call(kiTypeProcRef, "Clear"), xSig, CProcRefSig());
    ASSERT_TRUE(xClear.m_bOk);
    EXPECT_EQ(xClear.m_viWords, std::vector<uint32_t>{Word(OP_CALL, 6)});
    EXPECT_EQ(xClear.m_xResult.m_iObjectCall, 0);

    CGenRun xIsNull = GenerateProcRef(Call(kiTypeProcRef, "IsNull"), xSig, CProcRefSig());
    ASSERT_TRUE(xIsNull.m_bOk);
    EXPECT_EQ(xIsNull.m_viWords, std::vector<uint32_t>{Word(OP_CALL, 7)});
    EXPECT_EQ(xIsNull.m_xResult.m_iType, kiTypeBool);

    CGenRun xUnknown = GenerateProcRef(Call(kiTypeProcRef, "Run"), xSig, CProcRefSig());
    EXPECT_FALSE(xUnknown.m_bOk);
    EXPECT_EQ(xUnknown.m_sMessage, "(CodeGen) <unknown file>: 7: undeclared function 'Run' in class 'procref'");
}

}  // namespace

namespace {

// Array calls whose argument is not simply the element type: the call
// compiler's findings about the argument decide (CArrayElem's m_bArg...).
TEST(GenArray, PointerAddEntryAndDoYArcFollowWhatTheArgumentIs)
{
    // The element descriptions below differ in one or two facts each, so a case that changes from
    // accepted to refused points to the fact responsible. Slot 9 stands for the element class's
    // DoYArc and -1 for a class without one.
    CArrayElem xClass = UnorderedClassElem(false);
    xClass.m_bArgIsArc = true;
    xClass.m_iArcSlot = 9;
    CArrayElem xPointers = UnorderedClassElem(true);
    xPointers.m_bArgDerived = true;
    xPointers.m_bArgIsArc = true;
    xPointers.m_iArcSlot = 9;
    CArrayElem xUnrelated = UnorderedClassElem(true);
    CArrayElem xNoArcMethod = xClass;
    xNoArcMethod.m_iArcSlot = -1;
    CArrayElem xNotAnArchive = xClass;
    xNotAnArchive.m_bArgIsArc = false;
    CArrayElem xInts = IntElem();
    xInts.m_bArgIsArc = true;
    // AddEntry takes a derived argument only when the elements are pointers. DoYArc needs value
    // elements, an archive argument and a slot; for ints, which have no method to call, the
    // parameter is kiOpMaxOperand instead of a slot.
    const struct
    {
        const char* m_pkSignature;
        CArrayElem m_xElem;
        std::vector<uint32_t> m_viWords;  // empty: refused with m_pkMessage
        const char* m_pkMessage;
    } kaxCases[] = {
        {"AddEntry@CDerived", xPointers, {Word(OP_CALL, 6)}, ""},
        {"AddEntry@COther", xUnrelated, {}, "cannot convert '^COther' to '^CUnit'"},
        {"AddEntry@CDerived", xClass, {}, "operator 'AddEntry@CDerived' is not defined for type 'array'"},
        {"DoYArc@CArc", xClass, {Word(OP_CALL, 28), Word(OP_CTPARAM, 9)}, ""},
        {"DoYArc@CArc", xInts, {Word(OP_CALL, 28), Word(OP_CTPARAM, kiOpMaxOperand)}, ""},
        {"DoYArc@CArc", xPointers, {}, "undeclared function 'DoYArc' in class 'CUnit'"},
        {"DoYArc@CArc", xNoArcMethod, {}, "undeclared function 'DoYArc' in class 'CUnit'"},
        {"DoYArc@CUnit", xNotAnArchive, {}, "operator 'DoYArc@CUnit' is not defined for type 'array'"},
        {"DoYArc@CArc@int", xClass, {}, "operator 'DoYArc@CArc@int' is not defined for type 'array'"},
    };
    for (const auto& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkSignature);
        CGenRun xRun = GenerateArray(Call(kiTypeArray, rkCase.m_pkSignature), rkCase.m_xElem);
        EXPECT_EQ(xRun.m_viWords, rkCase.m_viWords);
        if (rkCase.m_viWords.empty()) {
            EXPECT_FALSE(xRun.m_bOk);
            // Searches for part of the message, so the table can leave out the location prefix
            // that the earlier tests spell out.
            EXPECT_NE(xRun.m_sMessage.find(rkCase.m_pkMessage), std::string::npos) << xRun.m_sMessage;
            continue;
        }
        ASSERT_TRUE(xRun.m_bOk) << xRun.m_sMessage;
        // Tells the two accepted methods apart by length: one word is AddEntry, which returns int,
        // and two words are DoYArc, which returns nothing. A new accepted case that breaks this
        // pattern needs its own expected type.
        EXPECT_EQ(xRun.m_xResult.m_iType, rkCase.m_viWords.size() == 1 ? kiTypeInt : kiTypeVoid);
    }
}

// The call compiler tells the generator about the argument's class: its
// relation to the element class and the element class's DoYArc taking it.
TEST(GenArray, CompiledCallsFindTheArgumentsClassAndTheElementsDoYArc)
{
    // The text stops inside proc F, after its variables. Each case adds one statement and the
    // closing lines, so the pieces only form valid source together.
    const char* pkClasses = "class CArc\nendclass\n"
                            "class CMyArc inherit CArc\nendclass\n"
                            "class CBase\nexport proc void DoYArc(ref CArc p_rxArc) endproc\nendclass\n"
                            "class CDerived inherit CBase\nendclass\n"
                            "class COther\nendclass\n"
                            "class CT\nstatic proc void F()\n"
                            "var array ^CBase apxB;\nvar ^CDerived pxD;\nvar ^COther pxO;\n"
                            "var array CBase axB;\nvar array COther axO;\nvar array int aiA;\n"
                            "var CArc xArc;\nvar CMyArc xMine;\nvar COther xO;\nvar int iN;\n";
    // Covers the same rules through real declarations. An argument of class CMyArc is accepted
    // where DoYArc takes a CArc, because CMyArc inherits from it, and an array of pointers refuses
    // DoYArc although CBase has the method.
    const struct
    {
        const char* m_pkStatement;
        int32_t m_iCall;  // -1: a compile error
        const char* m_pkMessage;
    } kaxCases[] = {
        {"iN = apxB.AddEntry(pxD);", kiArrAddEntry, ""},
        {"iN = apxB.AddEntry(pxO);", -1, "cannot convert '^COther' to '^CBase'"},
        {"axB.DoYArc(xArc);", kiArrDoYArc, ""},
        {"axB.DoYArc(xMine);", kiArrDoYArc, ""},
        {"aiA.DoYArc(xArc);", kiArrDoYArc, ""},
        {"axO.DoYArc(xArc);", -1, "undeclared function 'DoYArc' in class 'COther'"},
        {"apxB.DoYArc(xArc);", -1, "undeclared function 'DoYArc' in class 'CBase'"},
        {"axB.DoYArc(xO);", -1, "operator 'DoYArc@COther' is not defined for type 'array'"},
    };
    for (const auto& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkStatement);
        const std::string sSource = std::string(pkClasses) + rkCase.m_pkStatement + "\nendproc\nendclass\n";
        // A new rig for each case keeps the classes from being declared twice and an earlier error
        // from reaching the next case.
        CCompileRig xRig(false);
        if (rkCase.m_iCall < 0) {
            EXPECT_FALSE(xRig.Compile(sSource.c_str()));
            EXPECT_NE(xRig.Error().find(rkCase.m_pkMessage), std::string::npos) << xRig.Error();
            continue;
        }
        ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
        const std::vector<uint32_t> viWords = xRig.Words("CT", "F");
        // F also contains words for its variables and arguments, so the call is searched for
        // instead of being expected at a fixed position.
        const auto itCall = std::find(viWords.begin(), viWords.end(), Word(OP_CALL, rkCase.m_iCall));
        ASSERT_NE(itCall, viWords.end()) << DumpWords(viWords);
        if (rkCase.m_iCall == kiArrDoYArc) {
            // ints are written by the array itself; CBase by its DoYArc.
            const CTypeMgr& rkTypes = xRig.Process().GetTypeMgr();
            // Takes the slot from the compiled class instead of a fixed number, so the expectation
            // still holds if CBase is given more methods.
            const CClassDesc* pkBase = rkTypes.GetClassDesc(rkTypes.FindTypeByName("CBase"));
            ASSERT_NE(pkBase, nullptr);
            // A prefix test: rfind with position 0 can only match at the start, so this is true
            // just for the statement whose receiver is aiA.
            const bool bInts = std::string(rkCase.m_pkStatement).rfind("aiA", 0) == 0;
            const int32_t iWant =
                bInts ? static_cast<int32_t>(kiOpMaxOperand) : pkBase->m_xMethods.FindMethod("DoYArc");
            // The parameter must directly follow the call word. This check has to come before the
            // next line reads it, since the call could be the last word in the list.
            ASSERT_NE(itCall + 1, viWords.end());
            EXPECT_EQ(*(itCall + 1), Word(OP_CTPARAM, static_cast<uint32_t>(iWant))) << DumpWords(viWords);
        }
    }
}

}  // namespace
