// Expressions of the code generator: literals, names, members, class
// constants, procedure references, casts and the "^" marks, by their words
// and by what the compiled code does when it runs.
#include "ZslcCompileRig.h"

#include "zsl/zslInstance.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Packs one instruction word. The operand defaults to 0 for instructions that carry their value in
// the following word, so a pushed literal is written as two entries: W(OP_PUSH), then the value
// itself.
constexpr uint32_t W(uint32_t p_iOpcode, uint32_t p_iOperand = 0)
{
    return MakeInstruction(p_iOpcode, p_iOperand);
}

// True when p_krRun stands in p_krWords as one unbroken stretch. The comparison is word by word
// and knows nothing of instruction borders, so a run has to spell out inline words too:
// {W(OP_PUSH), 42} is one instruction, and an instruction in between would break the match.
bool HasRun(const std::vector<uint32_t>& p_krWords, const std::vector<uint32_t>& p_krRun)
{
    return std::search(p_krWords.begin(), p_krWords.end(), p_krRun.begin(), p_krRun.end()) != p_krWords.end();
}

// Classes the cases use besides their own class CA.
const char kpkPrelude[] = "export class CB\n"
                          "  export var int m_iA;\n"
                          "  var int m_iP;\n"
                          "  export static var int ms_iS;\n"
                          "  export const int KI = 42;\n"
                          "  export const string KS = \"bee\";\n"
                          "  const int KP = 1;\n"
                          "  export constructor() m_iA = 7; endconstructor\n"
                          "  export destructor() enddestructor\n"
                          "  export proc void Go() endproc\n"
                          "  proc void Hidden() endproc\n"
                          "endclass\n"
                          "export class CC inherit CB\n"
                          "  export var int m_iC;\n"
                          "  export constructor() m_iC = 3; endconstructor\n"
                          "  export destructor() enddestructor\n"
                          "endclass\n";

std::string Source(const std::string& p_krMembers)
{
    return std::string(kpkPrelude) + "class CA\n" + p_krMembers + "\nendclass\n";
}

// Asks the type manager of the rig's process, so the source must have been compiled on this rig
// first. Ids are looked up by name because the tests do not fix which number a class receives.
int32_t TypeId(CCompileRig& p_rxRig, const char* p_pkName)
{
    return p_rxRig.Process().GetTypeMgr().FindTypeByName(YStr(p_pkName));
}

// The cast gives null for a type that is not a script class, and the tests use the result without
// a check. Call it only after a successful compile and only for classes declared in that source.
CScriptClassDesc* ScriptClass(CCompileRig& p_rxRig, const char* p_pkName)
{
    return dynamic_cast<CScriptClassDesc*>(p_rxRig.Process().GetTypeMgr().GetClassDesc(TypeId(p_rxRig, p_pkName)));
}

// Index of a method in the method table of its class, the number OP_CONSTRUCTPROCREF carries as
// operand. FindMethod gets the name alone, so ask for names that are declared once in the class.
int32_t Slot(CCompileRig& p_rxRig, const char* p_pkClass, const char* p_pkMethod)
{
    return ScriptClass(p_rxRig, p_pkClass)->m_xMethods.FindMethod(YStr(p_pkMethod));
}

// Returns each literal from a procedure of the matching type and looks at how its value reaches
// the stack. Values that fit one word follow OP_PUSH directly; strings and the braced types are
// stored in the constant pool of the class and loaded by index.
TEST(CompileExpr, LiteralsBecomeImmediatesOrEntriesOfTheClassPool)
{
    struct SCase
    {
        const char* m_pkType;
        const char* m_pkLiteral;
        // Words that must appear together somewhere in F; the instructions for the return around
        // them are not compared.
        std::vector<uint32_t> m_viRun;
        int32_t m_iPoolType;  // -1: an immediate, nothing in the pool
    };
    // Immediates are given as the bits of the word. 1.5 is 0x3FC00000 as a 32-bit float, -12 is
    // its two's complement, 0ffh is hexadecimal 255 and 0101b is binary 5. Each pooled literal is
    // the only one in its class, so its index is 0. Whole numbers such as the 2 in {1.0, 2} are
    // accepted as components of the real-valued types.
    const SCase kaxCases[] = {
        {"int", "7", {W(OP_PUSH), 7}, -1},
        {"int", "-12", {W(OP_PUSH), static_cast<uint32_t>(-12)}, -1},
        {"real", "1.5", {W(OP_PUSH), 0x3FC00000u}, -1},
        {"char", "'A'", {W(OP_PUSH), 65}, -1},
        // A character above 127 is a signed byte widened to 32 bits.
        {"char", "'\xE9'", {W(OP_PUSH), 0xFFFFFFE9u}, -1},
        {"bitset", "0ffh", {W(OP_PUSH), 255}, -1},
        {"bitset", "0101b", {W(OP_PUSH), 5}, -1},
        {"bool", "true", {W(OP_PUSH), 1}, -1},
        {"bool", "false", {W(OP_PUSH), 0}, -1},
        {"string", "\"abc\"", {W(OP_LDCONST, 0)}, kiTypeString},
        {"vec2", "{1.0, 2}", {W(OP_LDCONST, 0)}, kiTypeVec2},
        {"vec3", "{1.0, 2, 3}", {W(OP_LDCONST, 0)}, kiTypeVec3},
        {"mat2", "{{1.5, 2, 3, 4}}", {W(OP_LDCONST, 0)}, kiTypeMat2},
        {"rect", "{1, 2, 3, 4}", {W(OP_LDCONST, 0)}, kiTypeRect},
        {"point", "{1, -2}", {W(OP_LDCONST, 0)}, kiTypePoint},
        {"color", "{{1, 2, 3, 4}}", {W(OP_LDCONST, 0)}, kiTypeColor},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(std::string(krCase.m_pkType) + " " + krCase.m_pkLiteral);
        // A rig for each case gives CA a fresh pool, which the index 0 and the entry counts below
        // depend on. Passing false leaves the optimiser off, so the words are those the code
        // generator wrote.
        CCompileRig xRig(false);
        const std::string sMembers =
            std::string("static proc ") + krCase.m_pkType + " F() return " + krCase.m_pkLiteral + "; endproc";
        ASSERT_TRUE(xRig.Compile(Source(sMembers).c_str())) << xRig.Error();
        const std::vector<uint32_t> viWords = xRig.Words("CA", "F");
        EXPECT_TRUE(HasRun(viWords, krCase.m_viRun)) << DumpWords(viWords);
        // Only the pool of CA is counted. The string constant KS in the prelude belongs to CB and
        // lies in that class's own pool, so it does not disturb the expected 0 or 1.
        const CConstPool& krPool = ScriptClass(xRig, "CA")->m_xConstPool;
        if (krCase.m_iPoolType < 0) {
            EXPECT_EQ(krPool.NumEntries(), 0);
        } else {
            // Asserted rather than expected, because the next line reads entry 0 and must not run
            // on an empty pool.
            ASSERT_EQ(krPool.NumEntries(), 1);
            EXPECT_EQ(krPool.GetEntry(0)->m_iTypeId, krCase.m_iPoolType);
        }
    }
}

// Three string loads but two different texts: "x" gets index 0, "y" gets 1, and the second "x"
// finds index 0 again. The run afterwards shows that the shared entry still yields the right text
// each time.
TEST(CompileExpr, EqualLiteralsShareOnePoolEntryAndPrintTheirValues)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("static proc void F()\n"
                                    "  SPRINT(\"x\"); SPRINT(\"y\"); SPRINT(\"x\");\n"
                                    "  IPRINT(-5); RPRINT(2.5); CPRINT('q'); BPRINT(true);\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    const std::vector<uint32_t> viWords = xRig.Words("CA", "F");
    std::vector<uint32_t> viLoads;
    // Collects the pool index of every load in code order, so the list shows both that the third
    // literal reuses an entry and which one it reuses.
    for (uint32_t iWord : viWords) {
        if (GetOpcode(iWord) == OP_LDCONST) {
            viLoads.push_back(GetOperand(iWord));
        }
    }
    EXPECT_EQ(viLoads, (std::vector<uint32_t>{0, 1, 0})) << DumpWords(viWords);
    EXPECT_EQ(ScriptClass(xRig, "CA")->m_xConstPool.NumEntries(), 2);
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "F", sPrinted));
    // SPRINT writes the bare text, while the other print calls add a space and a line break. That
    // is why "xyx" and "-5" run together, and why the real appears with six decimals.
    EXPECT_EQ(sPrinted, "xyx-5 \n2.500000 \nq \ntrue \n");
}

// A bracket that opens with a parenthesis must still take the whole expression as its index. With
// i = 1, (i) reads entry 1 and gives 20, (i) + 1 reads entry 2 and gives 30, and (i - 1) * 2 reads
// entry 0 and gives 10. If the index ended at the closing parenthesis, the second print would be
// 20.
TEST(CompileExpr, AGroupFirstInTheBracketsIndexesTheArray)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("static proc void F()\n"
                                    "  var array int aiV; var int i = 1;\n"
                                    "  aiV.AddEntry(10); aiV.AddEntry(20); aiV.AddEntry(30);\n"
                                    "  IPRINT(aiV[(i)]); IPRINT(aiV[(i) + 1]); IPRINT(aiV[(i - 1) * 2]);\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "F", sPrinted));
    EXPECT_EQ(sPrinted, "20 \n30 \n10 \n");
}

// Reads constants by bare name, through the class, through an object and out of a nested class.
// Integer constants are folded into an OP_PUSH wherever they are declared. String constants stay
// in the pool of the declaring class, so CA needs a different instruction for its own KO than for
// KS in CB.
TEST(CompileExpr, ClassConstantsLoadAsImmediatesOrFromTheOwningPool)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("const string KO = \"own\";\n"
                                    "const int KN = 9;\n"
                                    "class CIn export const int KD = 11; endclass\n"
                                    "static proc void F()\n"
                                    "  var ^CB pxB;\n"
                                    "  pxB = new CB;\n"
                                    "  IPRINT(CB.KI); SPRINT(CB.KS); SPRINT(KO); IPRINT(KN); IPRINT(pxB^.KI);\n"
                                    "  IPRINT(CIn.KD); IPRINT(CA.CIn.KD);\n"
                                    "  delete pxB;\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    const std::vector<uint32_t> viWords = xRig.Words("CA", "F");
    const uint32_t iB = static_cast<uint32_t>(TypeId(xRig, "CB"));
    // For a string constant m_iValue is the index in the pool, not the text. The subscripts follow
    // the order of declaration: KO is the first constant of CA, and KS is the second of CB after
    // KI.
    const uint32_t iOwnIndex = static_cast<uint32_t>(ScriptClass(xRig, "CA")->m_vxConsts[0].m_iValue);
    const uint32_t iBIndex = static_cast<uint32_t>(ScriptClass(xRig, "CB")->m_vxConsts[1].m_iValue);
    EXPECT_TRUE(HasRun(viWords, {W(OP_PUSH), 42})) << DumpWords(viWords);
    // A load from another class's pool takes two words: the index in the instruction, then the
    // type id of the class that owns the pool. OP_LDCONST below needs no id, since it reads the
    // pool of the running class.
    EXPECT_TRUE(HasRun(viWords, {W(OP_LDRCONST, iBIndex), iB})) << DumpWords(viWords);
    EXPECT_TRUE(HasRun(viWords, {W(OP_LDCONST, iOwnIndex)})) << DumpWords(viWords);
    EXPECT_TRUE(HasRun(viWords, {W(OP_PUSH), 9})) << DumpWords(viWords);
    // Through an object the object is dropped first.
    EXPECT_TRUE(HasRun(viWords, {W(OP_PVALIDATE), W(OP_POP), W(OP_PUSH), 42})) << DumpWords(viWords);
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "F", sPrinted));
    EXPECT_EQ(sPrinted, "42 \nbeeown9 \n42 \n11 \n11 \n");
}

// A member's index counts through the whole inheritance chain, base class first, so inherited m_iA
// keeps index 0 in a CC. Static members share this numbering but are loaded together with the id
// of the class that declares them, even when reached through a CC object.
TEST(CompileExpr, MembersOfObjectsLoadByTheirChainIndex)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("static proc CC Make() var CC xC; return xC; endproc\n"
                                    "static proc void F()\n"
                                    "  var ^CC pxC;\n"
                                    "  pxC = new CC;\n"
                                    "  pxC^.m_iA = pxC^.m_iA + pxC^.m_iC;\n"
                                    "  CB.ms_iS = 5;\n"
                                    "  IPRINT(pxC^.m_iA); IPRINT(pxC^.m_iC); IPRINT(pxC^.ms_iS); IPRINT(CB.ms_iS);\n"
                                    "  IPRINT(Make().m_iC); IPRINT(Make().ms_iS);\n"
                                    "  delete pxC;\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    const std::vector<uint32_t> viWords = xRig.Words("CA", "F");
    const uint32_t iB = static_cast<uint32_t>(TypeId(xRig, "CB"));
    // CB's three members come first: m_iA 0, m_iP 1, ms_iS 2; CC's m_iC is 3.
    EXPECT_TRUE(HasRun(viWords, {W(OP_PVALIDATE), W(OP_LDRMEMBER, 0)})) << DumpWords(viWords);
    EXPECT_TRUE(HasRun(viWords, {W(OP_PVALIDATE), W(OP_LDRMEMBER, 3)})) << DumpWords(viWords);
    // The static value does not come from the object. The pointer is still evaluated and
    // validated, then popped, so that only the member's value is left on the stack.
    EXPECT_TRUE(HasRun(viWords, {W(OP_PVALIDATE), W(OP_POP), W(OP_LDRSMEMBER, 2), iB})) << DumpWords(viWords);
    // A temporary object is handed over to the temporaries.
    EXPECT_TRUE(HasRun(viWords, {W(OP_LDRMEMBERV, 3)})) << DumpWords(viWords);
    EXPECT_TRUE(HasRun(viWords, {W(OP_POPV), W(OP_LDRSMEMBER, 2), iB})) << DumpWords(viWords);
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "F", sPrinted));
    // The constructors set m_iA to 7 and m_iC to 3, which makes the sum 10. The 5 stored through
    // CB.ms_iS is then seen through the pointer, through the class and through the temporary from
    // Make(), as there is one static cell.
    EXPECT_EQ(sPrinted, "10 \n3 \n5 \n5 \n3 \n5 \n");
}

// Taking a procedure as a value needs an object and a method slot. A bare G uses the current
// object, hence OP_PUSHTHIS and the non-static H; pxB^.Go uses the validated pointer. Only the
// words are checked: H never gives pxB an object, so it is not meant to be run.
TEST(CompileExpr, ProcedureNamesAndCastsEmitTheirInstructions)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("proc void G() IPRINT(1); endproc\n"
                                    "proc void H()\n"
                                    "  var procref<void> xP; var ^CB pxB; var ^CC pxC;\n"
                                    "  xP = G; xP = pxB^.Go;\n"
                                    "  pxC = cast<CC>(pxB);\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    const std::vector<uint32_t> viWords = xRig.Words("CA", "H");
    const uint32_t iG = static_cast<uint32_t>(Slot(xRig, "CA", "G"));
    const uint32_t iGo = static_cast<uint32_t>(Slot(xRig, "CB", "Go"));
    EXPECT_TRUE(HasRun(viWords, {W(OP_PUSHTHIS), W(OP_CONSTRUCTPROCREF, iG)})) << DumpWords(viWords);
    EXPECT_TRUE(HasRun(viWords, {W(OP_PVALIDATE), W(OP_CONSTRUCTPROCREF, iGo)})) << DumpWords(viWords);
    // The target class travels as the operand of the cast, so the check against the object's real
    // class can be made at run time.
    EXPECT_TRUE(HasRun(viWords, {W(OP_CAST, static_cast<uint32_t>(TypeId(xRig, "CC")))})) << DumpWords(viWords);
}

// Both casts start from the same static type ^CB and differ only in the object behind it. A CC
// object passes and its m_iC prints 3 from the constructor; a CB object is no CC, so the cast
// gives null and the comparison prints true.
TEST(CompileExpr, CastYieldsTheObjectOrNullByItsRealClass)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("static proc void F()\n"
                                    "  var ^CB pxB; var ^CC pxC;\n"
                                    "  pxB = new CC;\n"
                                    "  pxC = cast<CC>(pxB);\n"
                                    "  IPRINT(pxC^.m_iC);\n"
                                    "  delete pxB;\n"
                                    "  pxB = new CB;\n"
                                    "  pxC = cast<CC>(pxB);\n"
                                    "  BPRINT(pxC == null);\n"
                                    "  delete pxB;\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "F", sPrinted));
    EXPECT_EQ(sPrinted, "3 \ntrue \n");
}

// A pointer made with ^ has to reach the variable itself and not a copy. Two calls of Inc raise iX
// from 4 to 6, and writing 8 through pxC replaces the 3 that the constructor of CC stored in xC.
TEST(CompileExpr, CaretBeforeAPlainLocalPassesItsFrameSlot)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(Source("static proc void Inc(^int p_piX) p_piX^ = p_piX^ + 1; endproc\n"
                                    "static proc void F()\n"
                                    "  var int iX; var CC xC; var ^CC pxC;\n"
                                    "  iX = 4; Inc(^iX); Inc(^iX); IPRINT(iX);\n"
                                    "  pxC = ^xC; pxC^.m_iC = 8; IPRINT(xC.m_iC);\n"
                                    "endproc")
                                 .c_str()))
        << xRig.Error();
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "F", sPrinted)) << DumpWords(xRig.Words("CA", "F"));
    EXPECT_EQ(sPrinted, "6 \n8 \n");
}

// Each case is a complete member list for CA with a single mistake. The expected text is searched
// for inside the reported error, so whatever stands before it, such as the position, is left open.
TEST(CompileExpr, RejectsMisusedNamesLiteralsAndCasts)
{
    struct SCase
    {
        const char* m_pkMembers;
        const char* m_pkMessage;
    };
    // The cast cases draw the line between the refusals. Going down from CB to CC needs a run-time
    // check and is allowed; going up from CC to CB, or casting null, needs none and is called
    // redundant; CA and CC are unrelated and cannot be converted. The member cases do the same for
    // the caret: a pointer needs ^ before the dot, and a plain object must not have it.
    const SCase kaxCases[] = {
        {"static proc void F() var ^CA pxA; pxA = this; endproc",
         "static member functions do not have 'this' pointers"},
        {"proc void F() var ^CA pxA; pxA = ^this; endproc", "can't reference this pointer"},
        {"static proc void F() var int iX; IPRINT(iX^); endproc", "can't dereference int"},
        // Only a variable has a slot a pointer could point at.
        {"static proc void Inc(^int p_piX) endproc static proc void F() var int iX; Inc(^(iX + 1)); endproc",
         "can't reference int to pointer"},
        {"proc void F() IPRINT(this.m_iA); endproc var int m_iA;", "'^CA' must have class"},
        {"proc void F() var CB xB; IPRINT((xB)^.m_iA); endproc", "can't dereference CB"},
        {"static proc void F() var ^CB pxB; IPRINT(pxB.m_iA); endproc", "'^CB' must have class"},
        {"static proc void F() var int iX; IPRINT(iX.m_iA); endproc", "'int' must have class"},
        {"static proc void F() var ^CB pxB; IPRINT(pxB^.m_iP); endproc",
         "access to member 'm_iP' in class 'CB' is forbidden"},
        {"static proc void F() IPRINT(CB.KP); endproc", "access to constant 'KP' in class 'CB' is forbidden"},
        {"static proc void F() IPRINT(CB.m_iA); endproc", "'m_iA' is a not static mamber"},
        {"static proc void F() IPRINT(CB.m_iNone); endproc", "member variable m_iNone was not found in class CB"},
        {"static proc void F() IPRINT(iNothing); endproc", "undeclared variable 'iNothing'"},
        {"proc void G() endproc proc void G(int p_iX) endproc\n"
         "proc void F() var procref<void> xP; xP = G; endproc",
         "Procref is ambiguous G"},
        {"proc void G() endproc static proc void F() var procref<void> xP; xP = G; endproc",
         "illegal use of procref: 'G' in static functions"},
        {"proc void F() var procref<void> xP; var ^CB pxB; xP = pxB^.Nothing; endproc",
         "illegal use of procref: 'Nothing'"},
        {"proc void F() var procref<void> xP; var ^CB pxB; xP = pxB^.Hidden; endproc",
         "access to function 'Hidden' in class 'CB' is forbidden"},
        {"static proc ^int F() return 5; endproc", "pointer 'int' expected"},
        {"static proc ref string F() return \"s\"; endproc", "reference 'string' expected"},
        {"static proc ref bool F() return true; endproc", "reference 'bool' expected"},
        {"proc void F() super.Go(); endproc", "class 'CA' has no super class"},
        {"static proc void F() var ^CB pxB; var ^CC pxC; pxC = cast<CC>(pxB, pxB); endproc",
         "invalid num of cast params"},
        {"static proc void F() var CB xB; var ^CC pxC; pxC = cast<CC>(xB); endproc", "cast param must be pointer"},
        {"static proc void F() var ^CB pxB; var ^CC pxC; pxC = cast(pxB); endproc", "invalid cast template param"},
        {"static proc void F() var ^CB pxB; var ^CC pxC; pxC = cast<CNowhere>(pxB); endproc", "invalid type CNowhere"},
        {"static proc void F() var ^CC pxC; pxC = cast<CC>(null); endproc", "redundant cast: from 'null' to 'CC'"},
        {"static proc void F() var ^int piX; var ^CC pxC; pxC = cast<CC>(piX); endproc",
         "cannot convert 'native type 'int'' to 'CC'"},
        {"static proc void F() var ^CB pxB; var ^CC pxC; pxB = cast<CB>(pxC); endproc",
         "redundant cast: from 'CC' to 'CB'"},
        {"static proc void F() var ^CA pxA; var ^CC pxC; pxC = cast<CC>(pxA); endproc", "cannot convert 'CA' to 'CC'"},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkMembers);
        // A new rig keeps the classes and the error of one case away from the next; every source
        // declares CA, CB and CC again.
        CCompileRig xRig;
        EXPECT_FALSE(xRig.Compile(Source(krCase.m_pkMembers).c_str()));
        EXPECT_NE(xRig.Error().find(krCase.m_pkMessage), std::string::npos) << xRig.Error();
    }
}

// Trees the parser does not build, handed to the compiler directly.
TEST(CompileExpr, RejectsTokensOutsideTheExpressionTable)
{
    // Describes a token by its type and its number of children; the children are always the same
    // integer literal, as only their count matters.
    struct SCase
    {
        uint32_t m_iType;
        int32_t m_iChildren;
        const char* m_pkMessage;
    };
    const SCase kaxCases[] = {
        {TT_Sub, 2, "5: too many objects in sub expression"},
        {TT_Comma, 0, "5: internal error: expression type"},
        {TT_ZslValue, 0, "5: internal error: unexpected numbertype"},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkMessage);
        CCompileRig xRig;
        CExprToken xToken(krCase.m_iType, YStr("x"), 4, kiCaretNone);
        for (int32_t i = 0; i < krCase.m_iChildren; ++i) {
            xToken.AppendChild(new CExprToken(TT_Int, YStr("1"), 4, kiCaretNone));
        }
        SExprResult xResult;
        // No source is compiled on this rig beforehand, so the error read below can only come from
        // this call.
        EXPECT_FALSE(xRig.Compiler().CompileExpression(&xToken, nullptr, xResult, true, nullptr));
        EXPECT_NE(std::string(xRig.Compiler().GetError().GetMessage().c_str()).find(krCase.m_pkMessage),
                  std::string::npos)
            << xRig.Compiler().GetError().GetMessage().c_str();
    }
}

}  // namespace
