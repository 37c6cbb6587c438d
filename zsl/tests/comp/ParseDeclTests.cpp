/*
 * Feeds short script sources to the script parser and checks the declaration tree it returns:
 * classes, constants, members, constructors, procs and nested classes. CParsed does the parse in
 * its constructor and keeps the parser and the class list together, so a test reads the tree after
 * a success and the message after a failure. The refusal table pins each message in full, file
 * name and line number included. The last two tests call for a list that the caller owns and for
 * nesting that goes too deep.
 */
#include "zslc/zslcParseDecl.h"
#include "zslcParseExpr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One finished parse. The tree and the message stay readable for as long as the object lives,
// since both the list and the parser are members.
struct CParsed
{
    // The members are initialised before this body runs, so m_bOk is false and the list is empty
    // until ParseSource has returned.
    explicit CParsed(const std::string& p_krText)
    {
        // Set before the parse, because both the tree (m_sFileName) and the messages quote this
        // name.
        m_xParser.SetFileName("d.zsl");
        // A null pointer asks the parser to make the list itself. After a refused source it is
        // still null, which the refusal table checks.
        CClassList* pxClasses = nullptr;
        m_bOk = m_xParser.ParseSource(pxClasses, p_krText.c_str());
        // The list made by the parser belongs to the caller, so the unique_ptr takes it over here.
        // Resetting with null after a failure is harmless.
        m_pxClasses.reset(pxClasses);
    }
    std::string Error() const { return m_xParser.GetError().GetMessage().c_str(); }

    // Kept beyond the constructor because Error() reads the message out of it.
    CScriptParser m_xParser;
    std::unique_ptr<CClassList> m_pxClasses;
    bool m_bOk = false;
};

// Turns the parser's string type into std::string, so that EXPECT_EQ compares characters and
// prints them on a mismatch.
std::string Str(const YStr& p_krText)
{
    return p_krText.c_str();
}

// One source with a sample of the declaration forms. The line breaks matter: the test checks the
// lines of CUnit and of the array members, so adding or removing a line above them changes the
// expected numbers.
const char kpkSource[] = "// a small source file\n"
                         "export class CUnit inherit Game.CBase<int>\n"
                         "    export const int MAX = 10;\n"
                         "    const int TWICE = 5 + 5;\n"
                         "    const string NAME = \"unit\";\n"
                         "    export static var int ms_iCount;\n"
                         "    var array[4] int m_aiA, m_aiB;\n"
                         "    var Outer.Inner<int, ref CFoo> m_xMap;\n"
                         "    var ^CUnit m_pxNext;\n"
                         "    export constructor(int p_iA, ref array int p_raiList)\n"
                         "        m_aiA[0] = p_iA;\n"
                         "    endconstructor\n"
                         "    destructor() enddestructor\n"
                         "    export proc bool = =(ref CUnit p_rxOther)\n"
                         "        return this == p_rxOther;\n"
                         "    endproc;\n"
                         "    proc ref CUnit ++() return this; endproc\n"
                         "    static proc ^array CUnit <<=(^CUnit p_pxA, array CList<int> p_axL) endproc\n"
                         "    class CInner\n"
                         "        proc void Run() endproc\n"
                         "    endclass\n"
                         "endclass;\n"
                         ";\n"
                         "class CSecond endclass\n";

TEST(ParseSource, ReadsAWholeSourceFile)
{
    CParsed xFile(kpkSource);
    ASSERT_TRUE(xFile.m_bOk) << xFile.Error();
    // CInner is not counted, as it hangs below CUnit, and neither the semicolon after "endclass"
    // nor the one alone on its line adds a class.
    ASSERT_EQ(xFile.m_pxClasses->Count(), 2);
    const CClassDecl* pkUnit = xFile.m_pxClasses->Get(0);
    EXPECT_TRUE(pkUnit->m_bExport);
    EXPECT_EQ(Str(pkUnit->m_sName), "CUnit");
    // The dotted name is kept whole, while the template argument <int> is not part of the base
    // name.
    EXPECT_EQ(Str(pkUnit->m_sBaseName), "Game.CBase");
    EXPECT_EQ(Str(pkUnit->m_sFileName), "d.zsl");
    EXPECT_EQ(pkUnit->m_iLine, 1);
    EXPECT_EQ(Str(xFile.m_pxClasses->Get(1)->m_sName), "CSecond");

    ASSERT_EQ(pkUnit->m_xConstants.Count(), 3);
    EXPECT_TRUE(pkUnit->m_xConstants.Get(0)->m_bExport);
    // A constant's value is stored as an assignment to its own name, not as the bare literal.
    EXPECT_EQ(Str(DumpExpression(pkUnit->m_xConstants.Get(0)->m_xValue.GetExpression())), "op_Assign(MAX,int'10')");
    // The sum is folded while parsing: 5 + 5 arrives as the single literal 10, which is how it
    // passes the rule that a constant holds one literal.
    EXPECT_EQ(Str(DumpExpression(pkUnit->m_xConstants.Get(1)->m_xValue.GetExpression())), "op_Assign(TWICE,int'10')");
    EXPECT_EQ(Str(pkUnit->m_xConstants.Get(2)->m_sTypeName), "string");
    EXPECT_EQ(pkUnit->m_xConstants.Get(2)->m_xValue.m_pxParent, pkUnit);

    // Four "var" lines and the static one give five members only because "m_aiA, m_aiB" declares
    // two; constants are held in their own list.
    ASSERT_EQ(pkUnit->m_xMembers.Count(), 5);
    const CVarDecl* pkCount = pkUnit->m_xMembers.Get(0);
    EXPECT_TRUE(pkCount->m_bExport && pkCount->m_bStatic);
    // Both names of the shared declaration must carry the full array type and the same line, not
    // just the first one.
    for (int32_t i : {1, 2}) {
        const CVarDecl* pkArray = pkUnit->m_xMembers.Get(i);
        // For an array the type's own name is "array"; the size and the element type sit one level
        // down in the element part.
        EXPECT_EQ(Str(pkArray->m_xType.m_sName), "array");
        ASSERT_NE(pkArray->m_xType.GetElementPart(), nullptr);
        EXPECT_EQ(pkArray->m_xType.GetElementPart()->m_iCount, 4);
        EXPECT_EQ(Str(pkArray->m_xType.GetElementPart()->m_xElement.m_sName), "int");
        EXPECT_EQ(pkArray->m_iLine, 6);
    }
    // Template arguments go to the signature part, each with its own qualifier, so "ref CFoo" is
    // entry 1 with the name CFoo and the reference kept apart.
    const CTypePart& rkMap = pkUnit->m_xMembers.Get(3)->m_xType;
    EXPECT_EQ(Str(rkMap.m_sName), "Outer.Inner");
    ASSERT_NE(rkMap.GetSignaturePart(), nullptr);
    ASSERT_EQ(rkMap.GetSignaturePart()->m_vxEntries.NumEntries(), 2);
    EXPECT_EQ(rkMap.GetSignaturePart()->m_vxEntries[1].m_iQualifier, kiQualReference);
    EXPECT_EQ(Str(rkMap.GetSignaturePart()->m_vxEntries[1].m_sName), "CFoo");
    EXPECT_EQ(Str(pkUnit->m_xMembers.Get(4)->m_xType.m_sName), "CUnit");
    EXPECT_EQ(pkUnit->m_xMembers.Get(4)->m_xType.m_iQualifier, kiQualPointer);

    ASSERT_EQ(pkUnit->m_xConstructors.Count(), 1);
    const CStructorDecl* pkCtor = pkUnit->m_xConstructors.Get(0);
    EXPECT_TRUE(pkCtor->m_bExport);
    ASSERT_EQ(pkCtor->m_xParams.Count(), 2);
    // "ref array int" puts the reference on the array itself, not on its int elements.
    EXPECT_EQ(pkCtor->m_xParams.Get(1)->m_xType.m_iQualifier, kiQualReference);
    EXPECT_EQ(Str(pkCtor->m_xParams.Get(1)->m_xType.m_sName), "array");
    EXPECT_EQ(pkCtor->m_xBody.Count(), 1);
    EXPECT_EQ(pkUnit->m_xDestructors.Count(), 1);

    // Only CUnit's own procs count; Run belongs to CInner.
    ASSERT_EQ(pkUnit->m_xProcs.Count(), 3);
    const CProcDecl* pkEqual = pkUnit->m_xProcs.Get(0);
    // The source writes this operator as "= =": two symbols with a blank between them still name
    // op_Equal.
    EXPECT_EQ(Str(pkEqual->m_sName), "op_Equal");
    EXPECT_TRUE(pkEqual->m_bExport);
    EXPECT_EQ(Str(pkEqual->m_xReturnType.m_sName), "bool");
    EXPECT_EQ(pkEqual->m_xParams.Get(0)->m_pxParent, pkEqual);
    const CProcDecl* pkIncr = pkUnit->m_xProcs.Get(1);
    // As a proc name "++" means the postfix operator; the declaration has no spelling here that
    // yields the prefix one.
    EXPECT_EQ(Str(pkIncr->m_sName), "op_PostIncr");
    EXPECT_EQ(pkIncr->m_xReturnType.m_iQualifier, kiQualReference);
    const CProcDecl* pkShift = pkUnit->m_xProcs.Get(2);
    EXPECT_EQ(Str(pkShift->m_sName), "op_LeftShiftAssign");
    EXPECT_TRUE(pkShift->m_bStatic);
    EXPECT_EQ(pkShift->m_xReturnType.m_iQualifier, kiQualPointer);
    EXPECT_EQ(pkShift->m_xParams.Get(0)->m_xType.m_iQualifier, kiQualPointer);
    // A parameter's array element template arguments become its signature.
    ASSERT_NE(pkShift->m_xParams.Get(1)->m_xType.GetSignaturePart(), nullptr);
    EXPECT_EQ(pkShift->m_xParams.Get(1)->m_xType.GetSignaturePart()->m_vxEntries.NumEntries(), 1);

    ASSERT_EQ(pkUnit->m_xClasses.Count(), 1);
    const CClassDecl* pkInner = pkUnit->m_xClasses.Get(0);
    // Parent pointers lead back up the tree: a nested class to its outer class, and above, a
    // parameter to its proc and a constant's value to its class.
    EXPECT_EQ(pkInner->m_pxParent, pkUnit);
    EXPECT_EQ(Str(pkInner->m_xProcs.Get(0)->m_sName), "Run");
}

TEST(ParseSource, AcceptsEmptyFilesAndOperatorNamesWrittenApart)
{
    // A source of nothing but semicolons succeeds and still yields a list, an empty one, so
    // success does not imply a first class.
    CParsed xEmpty(" ;\n ; ;");
    ASSERT_TRUE(xEmpty.m_bOk);
    EXPECT_EQ(xEmpty.m_pxClasses->Count(), 0);
    // Symbols that begin alike, such as "<", "<=" and "<<", must each be read to their full length
    // before the method name is chosen.
    const struct
    {
        const char* m_pkSymbol;
        const char* m_pkMethod;
    } kaxOperators[] = {
        {"==", "op_Equal"},     {"= =", "op_Equal"},          {"++", "op_PostIncr"},           {"--", "op_PostDecr"},
        {"!", "op_LogicalNot"}, {"$=", "op_BitExclOrAssign"}, {">> =", "op_RightShiftAssign"}, {"<", "op_Less"},
        {"<=", "op_LessEqual"}, {"<<", "op_ShiftLeft"}};
    for (const auto& krOp : kaxOperators) {
        CParsed xFile(std::string("class C proc int ") + krOp.m_pkSymbol + "(int a) endproc endclass");
        ASSERT_TRUE(xFile.m_bOk) << krOp.m_pkSymbol << ": " << xFile.Error();
        EXPECT_EQ(Str(xFile.m_pxClasses->Get(0)->m_xProcs.Get(0)->m_sName), krOp.m_pkMethod) << krOp.m_pkSymbol;
    }
}

TEST(ParseSource, ReportsMalformedDeclarations)
{
    const struct
    {
        // The text placed after "class C ", so each row breaks a single class body.
        const char* m_pkMembers;
        // The whole message, compared character by character, blanks and empty quotes included.
        const char* m_pkMessage;
    } kaxCases[] = {
        {"static export proc void f() endproc",
         "(Parser) d.zsl: 1: 'export' must stand before: 'static', not 'static' before 'export'."},
        {"static export var int a;",
         "(Parser) d.zsl: 1: 'export' must stand before: 'static', not 'static' before 'export'."},
        {"var int a = 1;", "(Parser) d.zsl: 1: initializing '' not allowed"},
        {"var int a b;", "(Parser) d.zsl: 1: semicolon '' expected"},
        {"var int;", "(Parser) d.zsl: 1: type-identifier or variable-identifier of class variable missing: "},
        {"var in^t a;", "(Parser) d.zsl: 1: unexpected symbol '^' "},
        {"var array[x] int a;", "(Parser) d.zsl: 1: number '' expected"},
        {"var array[1 int a;", "(Parser) d.zsl: 1: ] '' expected"},
        {"static const int A = 1;", "(Parser) d.zsl: 1: const '' expected"},
        {"const int A = x;", "(Parser) d.zsl: 1: single literal on right side of constant declaration '=' expected"},
        {"const int A = 10 / 0;", "(Parser) d.zsl: 1: literal on right side of constant declaration '=' expected"},
        {"const int A 5;", "(Parser) d.zsl: 1: '=' missing: initialising value for constant must be assigned."},
        {"const int A = 5 x", "(Parser) d.zsl: 1: literal on right side of constant declaration '=' expected"},
        {"const int class = 5;", "(Parser) d.zsl: 1:  identifier expected "},
        {"destructor(a) enddestructor", "(Parser) d.zsl: 1: ) '' expected"},
        {"export static constructor() endconstructor", "(Parser) d.zsl: 1: constructor keyword '' expected"},
        {"proc void =!(int a) endproc", "(Parser) d.zsl: 1:  invalid operator '=!'"},
        {"proc void (int a) endproc", "(Parser) d.zsl: 1:  identifier expected in proc-declaration"},
        {"proc void f int a) endproc", "(Parser) d.zsl: 1:  '(' expected"},
        {"proc void f(int) endproc", "(Parser) d.zsl: 1:  missing: parameter type-identifier or parameter-identifier"},
        {"proc void f(int a b) endproc", "(Parser) d.zsl: 1: ) '' expected"},
        {"proc void f(ref ^array int a) endproc",
         "(Parser) d.zsl: 1: unexpected symbol '^' . Perhaps, use keyword 'ref' for a reference of an array as parameter"},
        {"proc void f(ref ^CFoo a) endproc",
         "(Parser) d.zsl: 1: unexpected symbol '^' . Perhaps, use keyword: 'ref' for reference parameter"},
        {"proc void f(CMap<int x) endproc", "(Parser) d.zsl: 1: > '' expected"},
        {"proc void f() x = ; endproc",
         "(Parser) d.zsl: 1: invalid expression near '=' in the expression (converted version): x="},
        {"export export var int a;", "(Parser) d.zsl: 1: unknown symbol 'export'"},
        {"blah", "(Parser) d.zsl: 1: unknown symbol 'blah'"},
        {"", "(Parser) d.zsl: 1: unexpected end of file 'expected end of class (endclass)'. "},
        {"proc void f()", "(Parser) d.zsl: 1: unexpected end of file 'expected end of a syntactic construct'. "},
    };
    for (const auto& krCase : kaxCases) {
        // " endclass" closes the class except where the row contains "endproc", is empty or is
        // just "proc void f()". The last two are about the source ending early, so closing the
        // class would change what they test. The "endproc" rows fail before the end of the class
        // is reached, so they do not need it.
        const std::string sText =
            std::string("class C ") + krCase.m_pkMembers +
            (std::string(krCase.m_pkMembers).find("endproc") != std::string::npos || *krCase.m_pkMembers == 0 ||
                     std::string(krCase.m_pkMembers) == "proc void f()"
                 ? ""
                 : " endclass");
        CParsed xFile(sText);
        EXPECT_FALSE(xFile.m_bOk) << sText;
        // A refused source hands out no partial list when the parser was to make it.
        EXPECT_EQ(xFile.m_pxClasses, nullptr) << sText;
        EXPECT_EQ(xFile.Error(), krCase.m_pkMessage) << sText;
    }
    CParsed xNoClass("klass C endclass");
    EXPECT_EQ(xNoClass.Error(), "(Parser) d.zsl: 1:  'class' expected");
    // "endclass" is a keyword, so it is not taken as the name of the class.
    CParsed xNoName("class endclass");
    EXPECT_EQ(xNoName.Error(), "(Parser) d.zsl: 1:  identifier expected ");
}

TEST(ParseSource, ASuppliedListKeepsTheClassesBeforeAFailure)
{
    CScriptParser xParser;
    CClassList xClasses;
    // A pointer that is not null makes the parser fill the caller's list, here one on the stack,
    // instead of making its own.
    CClassList* pxClasses = &xClasses;
    // A is complete, B fails at its initializer and C is not reached, so the list ends up with A
    // alone.
    EXPECT_FALSE(xParser.ParseSource(pxClasses, "class A endclass class B var int x = 1; endclass class C endclass"));
    EXPECT_EQ(pxClasses, &xClasses);
    ASSERT_EQ(xClasses.Count(), 1);
    EXPECT_EQ(Str(xClasses.Get(0)->m_sName), "A");
    // The parser holds no tokens after the failure.
    EXPECT_EQ(xParser.GetTokenCount(), 0);
    // A lexical error fails before any class is read.
    CClassList* pxNone = nullptr;
    // The string is broken by a line end before its closing quote. The text is tokenized as a
    // whole first, so this late fault stops the parse although class A opens correctly.
    EXPECT_FALSE(xParser.ParseSource(pxNone, "class A proc void f() s = \"open\r\n\"; endproc endclass"));
    EXPECT_EQ(pxNone, nullptr);
}

TEST(ParseSource, RefusesClassNestingBeyondTheLimit)
{
    std::string sText;
    // Each class opens inside the one before and all 100 are closed again below, so depth is the
    // only thing that can be refused.
    for (int i = 0; i < 100; ++i) {
        sText += "class C" + std::to_string(i) + " ";
    }
    for (int i = 0; i < 100; ++i) {
        sText += "endclass ";
    }
    CParsed xFile(sText);
    EXPECT_FALSE(xFile.m_bOk);
    EXPECT_EQ(xFile.Error(), "(Parser) d.zsl: 1: too many nesting levels");
}

}  // namespace
