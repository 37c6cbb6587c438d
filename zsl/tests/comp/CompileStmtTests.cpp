/*
 * Compiles small classes full of statements and checks them by what they print when run, by the
 * instruction words they turn into, or by the line and text of the message that refuses them.
 * MainSource wraps a statement body so that its position in the source is known, and Positions
 * finds instructions among the compiled words. Words are read and procedures run only after a
 * successful compile, which is why those tests assert it first. Tests that compare whole word
 * lists mostly switch the optimiser off, since it removes words and moves jump targets.
 */
#include "ZslcCompileRig.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Class CA with a static Main holding p_krBody (its first line is line 3 in
// messages) and further members after it.
std::string MainSource(const std::string& p_krBody, const std::string& p_krMore = "")
{
    return "class CA\n"
           "  export static proc void Main()\n" +
           p_krBody + "\n  endproc\n" + p_krMore + "endclass\n";
}

// Gives the word indices at which instructions with this opcode begin, in code order. The caller
// can then read the inline words at index + 1 and beyond.
std::vector<uint32_t> Positions(const std::vector<uint32_t>& p_krWords, uint32_t p_iOpcode)
{
    std::vector<uint32_t> viFound;
    // Steps by the length of each instruction so that inline words are never taken for opcodes.
    // The inline word (3u << 16) | 2u of an array, for example, would look like opcode 3 with
    // operand 2. The walk has to start at an instruction, which index 0 is.
    for (size_t i = 0; i < p_krWords.size(); i += static_cast<size_t>(GetInstructionLength(p_krWords[i] >> 16))) {
        if ((p_krWords[i] >> 16) == p_iOpcode) {
            viFound.push_back(static_cast<uint32_t>(i));
        }
    }
    return viFound;
}

// The body goes into Main, m_pkMore adds further members to the class, and m_pkPrinted is the
// complete output, not a part of it.
struct SRunCase
{
    const char* m_pkBody;
    const char* m_pkMore;
    const char* m_pkPrinted;
};

// Checks control flow by its output alone, so these cases hold however the jumps are encoded.
TEST(CompileStatements, LoopsSwitchesAndJumpsRunAsWritten)
{
    // In the first for case, continue at 1 still runs the iter part, while break at 4 skips it, so
    // the loop prints 0, 2, 3 and the variable is 4 afterwards. In the repeat case, continue goes
    // on to the until test and does not jump past it. Inside a switch, break leaves only the
    // switch, so 2 is still printed after it, but continue belongs to the loop around it. A
    // finished case does not fall into the next one: 1 prints 10 and leaves.
    const SRunCase kaxCases[] = {
        {"var int iI; iI = 0; while (iI < 3) do IPRINT(iI); iI = iI + 1; endwhile", "", "0 \n1 \n2 \n"},
        {"var int iI; iI = 5; while (iI < 3) do IPRINT(iI); endwhile IPRINT(7);", "", "7 \n"},
        {"var int iI; iI = 0; repeat IPRINT(iI); iI++; until (iI >= 2) endrepeat", "", "0 \n1 \n"},
        {"var int iI; iI = 9; repeat IPRINT(iI); until (true) endrepeat", "", "9 \n"},
        {"var int iI;\n"
         "for (iI = 0) cond (iI < 6) iter (iI++) do\n"
         "  if (iI == 1) then continue; endif\n"
         "  if (iI == 4) then break; endif\n"
         "  IPRINT(iI);\n"
         "endfor IPRINT(iI);",
         "", "0 \n2 \n3 \n4 \n"},
        {"var int iI; iI = 0;\n"
         "repeat iI++; if (iI == 2) then continue; endif IPRINT(iI); until (iI >= 3) endrepeat",
         "", "1 \n3 \n"},
        {"var int iI; var int iJ;\n"
         "for (iI = 0) cond (iI < 2) iter (iI++) do\n"
         "  for (iJ = 0) cond (true) iter (iJ++) do if (iJ == 2) then break; endif IPRINT(iI * 10 + iJ); endfor\n"
         "endfor",
         "", "0 \n1 \n10 \n11 \n"},
        {"var int iI;\n"
         "for (iI = 0) cond (iI < 4) iter (iI++) do\n"
         "  switch (iI) case (1) do IPRINT(10); endcase case (2) do break; endcase\n"
         "  case default do IPRINT(0); endcase endswitch\n"
         "  IPRINT(iI);\n"
         "endfor",
         "", "0 \n0 \n10 \n1 \n2 \n0 \n3 \n"},
        {"var int iI;\n"
         "for (iI = 0) cond (iI < 3) iter (iI++) do\n"
         "  switch (iI) case (1) do continue; endcase case default do IPRINT(iI); endcase endswitch\n"
         "endfor",
         "", "0 \n2 \n"},
        {"var char cC; cC = 'b';\n"
         "switch (cC) case ('a') do IPRINT(1); endcase case ('b') do IPRINT(2); endcase\n"
         "case default do IPRINT(9); endcase endswitch",
         "", "2 \n"},
        {"switch (5) case default do IPRINT(9); endcase endswitch IPRINT(1);", "", "9 \n1 \n"},
        {"switch (-1) case (-1) do IPRINT(1); endcase case default do IPRINT(9); endcase endswitch", "", "1 \n"},
        {"var int iI;\n"
         "for (iI = 0) cond (iI < 3) iter (iI++) do\n"
         "  if (iI == 0) then IPRINT(100); elseif (iI == 1) then IPRINT(101); else IPRINT(102); endif\n"
         "endfor",
         "", "100 \n101 \n102 \n"},
        {"IPRINT(Find(3)); IPRINT(Find(20));",
         "  export static proc int Find(int p_iX)\n"
         "    var int iI;\n"
         "    for (iI = 0) cond (iI < 10) iter (iI++) do if (iI == p_iX) then return iI * 2; endif endfor\n"
         "    return -1;\n"
         "  endproc\n",
         "6 \n-1 \n"},
        {"Early(true); Early(false);",
         "  export static proc void Early(bool p_bX)\n"
         "    if (p_bX) then return; endif IPRINT(5);\n"
         "  endproc\n",
         "5 \n"},
    };
    for (const SRunCase& krCase : kaxCases) {
        // The whole output is compared, so an extra turn of a loop fails as surely as a missing
        // one. The body is added to the failure text to tell the cases apart.
        EXPECT_EQ(RunScriptMain(MainSource(krCase.m_pkBody, krCase.m_pkMore), 0, "CA"), krCase.m_pkPrinted)
            << krCase.m_pkBody;
    }
}

// The source is a std::string because many cases build it with MainSource, and a plain pointer
// into that temporary would not outlive the table's initialisation. The message is a literal and
// can stay a pointer.
struct SMessageCase
{
    std::string m_sSource;
    const char* m_pkMessage;
};

// Collects the refusals for unreachable code, returns, conditions, case values and access to
// special members. Each expected text begins with the line number, so a message at the wrong place
// fails too.
TEST(CompileStatements, ReportsUnreachableMistypedAndMisplacedCode)
{
    const SMessageCase kaxCases[] = {
        {"class CA\n  export static proc int F(bool p_bX)\n"
         "    if (p_bX) then return 1; else return 2; endif\n"
         "    IPRINT(3);\n  endproc\nendclass\n",
         ": 4: unreachable code"},
        {"class CA\n  export static proc void F()\n"
         "    while (true) do break;\n IPRINT(1); endwhile\n  endproc\nendclass\n",
         ": 4: unreachable code"},
        {"class CA\n  export static proc int F(bool p_bX)\n"
         "    if (p_bX) then return 1; endif\n  endproc\nendclass\n",
         ": 2: not all control paths return a value"},
        {"class CA\n  export static proc int F()\n  endproc\nendclass\n",
         ": 2: incompatible return type, expected 'int' but found 'void'"},
        {"class CA\n  export static proc int F()\n    return;\n  endproc\nendclass\n",
         ": 3: incompatible return type, expected 'int' but found 'void'"},
        {"class CA\n  export static proc int F()\n    return true;\n  endproc\nendclass\n",
         ": 3: incompatible return type, expected 'int' but found 'bool'"},
        {"class CA\n  export static proc void F()\n    return 1;\n  endproc\nendclass\n",
         ": 3: incompatible return type, expected 'void' but found 'int'"},
        {"class CA\n  export static proc int F()\n    return null;\n  endproc\nendclass\n",
         ": 3: incompatible return type, expected 'int' but found"},
        {"class CA\n  export static proc ref int F()\n    var int iX; iX = 1;\n    return iX;\n"
         "  endproc\nendclass\n",
         ": 4: returning reference to local variable 'iX'"},
        {"class CA\n  export static proc ref int F(int p_iX)\n    return p_iX;\n  endproc\nendclass\n",
         ": 3: returning reference to local variable 'p_iX'"},
        {MainSource("if (1) then endif"), ": 3: condition of an if-clause must be of type boolean (but is 'int')"},
        {MainSource("while (2) do endwhile").c_str(),
         ": 3: condition of a while-statement must be of type boolean (but is 'int')"},
        {MainSource("repeat until (3) endrepeat").c_str(),
         ": 3: condition of a repeat-statement must be of type boolean (but is 'int')"},
        {MainSource("for () cond (4) iter () do endfor").c_str(),
         ": 3: condition of a for-statement must be of type boolean (but is 'int')"},
        {MainSource("switch (true) case default do endcase endswitch").c_str(),
         ": 3: condition of a switch-statement must be of integral type (but is 'bool')"},
        {MainSource("switch (1)\ncase ('a') do endcase case default do endcase endswitch").c_str(),
         ": 4: condition of a switch-statement must be of integral type (but is 'char case value')"},
        {MainSource("switch ('a')\ncase (1) do endcase case default do endcase endswitch").c_str(),
         ": 4: condition of a switch-statement must be of integral type (but is 'int case value')"},
        {MainSource("switch (1)\ncase (1.5) do endcase case default do endcase endswitch").c_str(),
         ": 4: condition of a switch-statement must be of integral type (but is 'real case value')"},
        {MainSource("CA;"), ": 3: 'CA' illegal use of this type as an expression"},
        {MainSource("var string sA(\"x\");"), ": 3: constructor arguments for local 'sA' not allowed"},
        {"class CB\n  constructor() endconstructor\nendclass\n"
         "class CA\n  export static proc void F()\n    var CB xB;\n  endproc\nendclass\n",
         ": 6: no appropriate default constructor available"},
        {"class CB\n  destructor() enddestructor\nendclass\n"
         "class CA\n  export static proc void F()\n    var CB xB;\n  endproc\nendclass\n",
         ": 6: cannot call private destructor"},
        {"class CB\n  proc ref CB =(ref CB p_rxOther) return this; endproc\nendclass\n"
         "class CA\n  export static proc CB F()\n    var CB xB;\n    return xB;\n  endproc\nendclass\n",
         ": 7: cannot call proc 'op_Assign' in class 'CB' because it is private"},
    };
    for (const SMessageCase& krCase : kaxCases) {
        CCompileRig xRig;
        EXPECT_FALSE(xRig.Compile(krCase.m_sSource.c_str())) << krCase.m_sSource;
        EXPECT_NE(xRig.Error().find(krCase.m_pkMessage), std::string::npos) << xRig.Error() << "\n" << krCase.m_sSource;
    }
}

// The parser only builds jumps inside what they leave; moved out of their
// loop they have nothing to leave.
TEST(CompileStatements, JumpsOutsideTheirConstructAreRefused)
{
    const SMessageCase kaxCases[] = {
        {"break", ": 4: 'break' is only allowed in a loop or in a switch"},
        {"continue", ": 4: 'continue' is only allowed in a loop"},
    };
    for (const SMessageCase& krCase : kaxCases) {
        const std::string sSource = MainSource("while (true) do\n" + krCase.m_sSource + ";\nendwhile");
        CCompileRig xRig;
        // The source has to parse as it stands, so the jump is written inside a loop. The callback
        // then changes the parsed tree before code is generated from it.
        const bool bCompiled = xRig.CompileEdited(sSource.c_str(), [](CClassList& p_rxClasses) {
            CProcDecl& rxMain = *p_rxClasses.Get(0)->m_xProcs.Get(0);
            // The loop is the first statement of Main, and its child list 0 is the body. The jump
            // is the only statement there, so DetachLast returns it and leaves the loop empty.
            CParseNode* pxLoop = rxMain.m_xBody.Get(0);
            CParseNode* pxJump = pxLoop->GetChildList(0)->DetachLast();
            // The parser linked the jump to the loop it leaves. Without clearing this link the
            // compiler would still find a target, although the jump no longer stands inside it.
            // The static_cast holds because the source puts nothing but a jump there.
            static_cast<CJumpStmt*>(pxJump)->m_pxTarget = nullptr;
            // The parent must agree with the list the node is about to join. Left alone it would
            // still point to the loop, and a walk up the parents would find a construct to leave.
            pxJump->m_pxParent = &rxMain;
            rxMain.m_xBody.Append(pxJump);
        });
        EXPECT_FALSE(bCompiled);
        EXPECT_NE(xRig.Error().find(krCase.m_pkMessage), std::string::npos) << xRig.Error();
    }
}

// No procedure here has a return after its last branch. An if with an else and a switch with a
// default count as complete when each branch returns, so neither "unreachable code" nor a missing
// return may be reported. Self also shows that this may be returned where a reference to the class
// is declared.
TEST(CompileStatements, ReturnsFromEveryBranchAreAccepted)
{
    CCompileRig xRig;
    EXPECT_TRUE(xRig.Compile("class CA\n"
                             "  export static proc int F(bool p_bX)\n"
                             "    if (p_bX) then return 1; elseif (!p_bX) then return 2; else return 3; endif\n"
                             "  endproc\n"
                             "  export static proc int G(int p_iX)\n"
                             "    switch (p_iX) case (1) do return 1; endcase case default do return 0; endcase\n"
                             "    endswitch\n"
                             "  endproc\n"
                             "  export proc ref CA Self() return this; endproc\n"
                             "endclass\n"))
        << xRig.Error();
}

// Jump words and frame words as the interpreter reads them; the optimiser
// drops the NOPs, the empty frame and the jump to the next word.
TEST(CompileStatements, SmallProcedureWordsWithAndWithoutOptimiser)
{
    // The empty-looking block declares a string, so that a scope opens and closes before the
    // branch; the two returns then show how each one reaches the common epilogue.
    const char* pkSource = "class CA\n"
                           "  export static proc int F(bool p_bX)\n"
                           "    begin; var string sA; end;\n"
                           "    if (p_bX) then return 1; endif\n"
                           "    return 2;\n"
                           "  endproc\n"
                           "endclass\n";
    CCompileRig xPlain(false);
    ASSERT_TRUE(xPlain.Compile(pkSource)) << xPlain.Error();
    // Jump targets are absolute word indices. OP_JZ goes to 14, the OP_PUSH of the second return,
    // and both returns jump to 20, the epilogue's OP_POPN. The result is stored with OP_STPARAM 1,
    // the slot after the only parameter. The string is destroyed right where its block ends,
    // before the condition is loaded.
    const std::vector<uint32_t> kviPlain = {
        MakeInstruction(OP_PUSHN, 1),
        MakeInstruction(OP_NOP, 0),
        MakeInstruction(OP_CONSTRUCT, kiTypeString),
        0,
        MakeInstruction(OP_DESTROYVARSIMPLE, 0),
        MakeInstruction(OP_LDPARAM, 0),
        MakeInstruction(OP_JZ, 0),
        14,
        MakeInstruction(OP_PUSH, 0),
        1,
        MakeInstruction(OP_STPARAM, 1),
        MakeInstruction(OP_NOP, 0),
        MakeInstruction(OP_JMP, 0),
        20,
        MakeInstruction(OP_PUSH, 0),
        2,
        MakeInstruction(OP_STPARAM, 1),
        MakeInstruction(OP_NOP, 0),
        MakeInstruction(OP_JMP, 0),
        20,
        MakeInstruction(OP_POPN, 1),
        MakeInstruction(OP_RET, 0),
    };
    EXPECT_EQ(xPlain.Words("CA", "F"), kviPlain) << DumpWords(xPlain.Words("CA", "F"));

    CCompileRig xOptimized(true);
    ASSERT_TRUE(xOptimized.Compile(pkSource)) << xOptimized.Error();
    // Three NOPs and the two words of the last jump are gone, which leaves 17 words of 22. Targets
    // are adjusted by what was removed before them: 14 becomes 12 because two NOPs stood earlier,
    // and 20 becomes 15 because all five words did. The first return keeps its jump, as the second
    // still lies between it and the epilogue.
    const std::vector<uint32_t> kviOptimized = {
        MakeInstruction(OP_PUSHN, 1),
        MakeInstruction(OP_CONSTRUCT, kiTypeString),
        0,
        MakeInstruction(OP_DESTROYVARSIMPLE, 0),
        MakeInstruction(OP_LDPARAM, 0),
        MakeInstruction(OP_JZ, 0),
        12,
        MakeInstruction(OP_PUSH, 0),
        1,
        MakeInstruction(OP_STPARAM, 1),
        MakeInstruction(OP_JMP, 0),
        15,
        MakeInstruction(OP_PUSH, 0),
        2,
        MakeInstruction(OP_STPARAM, 1),
        MakeInstruction(OP_POPN, 1),
        MakeInstruction(OP_RET, 0),
    };
    EXPECT_EQ(xOptimized.Words("CA", "F"), kviOptimized) << DumpWords(xOptimized.Words("CA", "F"));
}

// Declares one local of each kind and compares the full word list. Slots are numbered in the order
// of declaration, 0 to 4, and the frame is reserved for all five at once before the first one is
// constructed.
TEST(CompileStatements, LocalDeclarationsConstructTheirSlotWhereTheyStand)
{
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile("class CA\n"
                             "  export static proc void F()\n"
                             "    var int iA;\n"
                             "    var ^CA pxB;\n"
                             "    var array[4] ^CA apxC;\n"
                             "    var array[2] string asD;\n"
                             "    var CA xE;\n"
                             "  endproc\n"
                             "endclass\n"))
        << xRig.Error();
    const std::vector<uint32_t> viWords = xRig.Words("CA", "F");
    // The class id is looked up because it is assigned when the class is registered; the built-in
    // types have fixed constants.
    const int32_t iClass = xRig.Process().GetTypeMgr().FindTypeByName(YStr("CA"));
    // An array packs its slot into the upper half of the inline word and its size into the lower
    // half, with the top bit set when the entries are pointers: slot 2 with four pointers is
    // 0x80020004, slot 3 with two strings is 0x00030002. At the end the int in slot 0 needs no
    // destruction, the pointer and the arrays use the simple form, and the object of class CA uses
    // OP_DESTROYVAR.
    const std::vector<uint32_t> kviExpected = {
        MakeInstruction(OP_PUSHN, 5),
        MakeInstruction(OP_NOP, 0),
        MakeInstruction(OP_CONSTRUCT, kiTypeInt),
        0,
        MakeInstruction(OP_CONSTRUCTPTR, static_cast<uint32_t>(iClass)),
        1,
        MakeInstruction(OP_CONSTRUCTARRAY, static_cast<uint32_t>(iClass)),
        (2u << 16) | 4u | 0x80000000u,
        MakeInstruction(OP_CONSTRUCTARRAY, kiTypeString),
        (3u << 16) | 2u,
        MakeInstruction(OP_CONSTRUCT, static_cast<uint32_t>(iClass)),
        4,
        MakeInstruction(OP_DESTROYVARSIMPLE, 1),
        MakeInstruction(OP_DESTROYVARSIMPLE, 2),
        MakeInstruction(OP_DESTROYVARSIMPLE, 3),
        MakeInstruction(OP_DESTROYVAR, 4),
        MakeInstruction(OP_POPN, 5),
        MakeInstruction(OP_RET, 0),
    };
    EXPECT_EQ(viWords, kviExpected) << DumpWords(viWords);
}

// A plain variable used by reference gets a reference cell above the
// locals: the prologue's placeholder creates it, every use loads it, the
// epilogue destroys and pops it.
TEST(CompileStatements, PlainVariablesUsedByReferenceGetTheirCellsFixedUp)
{
    // The optimiser stays off so that the unused placeholder remains visible as a NOP in the
    // listing.
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile("class CA\n"
                             "  export static proc void F(int p_iX, int p_iUnused)\n"
                             "    var int iY;\n"
                             "    PPRINT(^iY); PPRINT(^p_iX); PPRINT(^iY);\n"
                             "  endproc\n"
                             "endclass\n"))
        << xRig.Error();
    // Parameters come before locals in the numbering of the cells: p_iX gets 1 and iY gets 2,
    // although iY is used first. The cell of iY is therefore not known when its first use is
    // compiled and has to be filled in later. Both uses of iY load the same cell. p_iUnused is
    // never referenced, so its placeholder stays a NOP. At the end the two cells are popped before
    // the one local beneath them.
    EXPECT_EQ(DumpWords(xRig.Words("CA", "F")), "0: PUSHN 1\n"
                                                "1: CRESIMPLEORGP 0\n"
                                                "2: NOP 0\n"
                                                "3: CRESIMPLEORG 0\n"
                                                "4: CONSTRUCT 1 [0]\n"
                                                "6: LDVAR 2\n"
                                                "7: PPRINT 0\n"
                                                "8: LDVAR 1\n"
                                                "9: PPRINT 0\n"
                                                "10: LDVAR 2\n"
                                                "11: PPRINT 0\n"
                                                "12: DESTROYVARSIMPLE 1\n"
                                                "13: DESTROYVARSIMPLE 2\n"
                                                "14: POPN 2\n"
                                                "15: POPN 1\n"
                                                "16: RET 0\n");
}

TEST(CompileStatements, BreaksLeavingTheSameScopesShareOneCleanupBlock)
{
    // All three jumps leave the scope of sA and nothing else. The conditions are ordered so that a
    // run meets a normal turn at 0, the continue at 1 and the second break at 2; the first break
    // at 3 is compiled but never taken.
    const std::string sSource = MainSource("var int iI;\n"
                                           "for (iI = 0) cond (iI < 5) iter (iI++) do\n"
                                           "  var string sA; sA = \"x\";\n"
                                           "  if (iI == 3) then break; endif\n"
                                           "  if (iI == 1) then continue; endif\n"
                                           "  if (iI == 2) then break; endif\n"
                                           "  SPRINT(sA);\n"
                                           "endfor IPRINT(iI);");
    // The sharing has to hold in both modes, because the optimiser moves words and must correct
    // the two addresses inside each OP_LCALL along with the other targets.
    for (bool bOptimize : {false, true}) {
        CCompileRig xRig(bOptimize);
        ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
        const std::vector<uint32_t> viWords = xRig.Words("CA", "Main");
        const std::vector<uint32_t> viCalls = Positions(viWords, OP_LCALL);
        // Asserted before the list is indexed below. The calls are in source order: break,
        // continue, break.
        ASSERT_EQ(viCalls.size(), 3u) << DumpWords(viWords);
        // The continue needs the same destruction but goes on elsewhere: the
        // block is shared by all three; each LCALL keeps its own target.
        const uint32_t iBlock = viWords[viCalls[0] + 1];
        // The first inline word of OP_LCALL is the address of the cleanup block, the second is
        // where execution goes on afterwards.
        for (uint32_t iCall : viCalls) {
            EXPECT_EQ(viWords[iCall + 1], iBlock) << DumpWords(viWords);
        }
        // The block destroys slot 1, which is sA; iI has slot 0 and lives outside the loop.
        // OP_LRET ends the block, and the caller's second word decides what follows.
        EXPECT_EQ(viWords[iBlock], MakeInstruction(OP_DESTROYVARSIMPLE, 1)) << DumpWords(viWords);
        EXPECT_EQ(viWords[iBlock + 1], MakeInstruction(OP_LRET, 0)) << DumpWords(viWords);
        // The continue has to reach the iter part and the breaks the end of the loop, so calls 0
        // and 2 agree and call 1 differs.
        EXPECT_NE(viWords[viCalls[0] + 2], viWords[viCalls[1] + 2]);
        EXPECT_EQ(viWords[viCalls[0] + 2], viWords[viCalls[2] + 2]);

        std::string sPrinted;
        ASSERT_TRUE(xRig.RunStatic("CA", "Main", sPrinted));
        // Turn 0 prints "x", turn 1 continues before the print and turn 2 breaks, which leaves iI
        // at 2 for the final print.
        EXPECT_EQ(sPrinted, "x2 \n");
    }
}

// The return crosses two inner scopes at once. The slots are sOuter 0, iI 1, sA 2 and sB 3, so its
// cleanup block must destroy 3 and then 2. Calling Find twice shows that leaving from the middle
// does not upset the next call.
TEST(CompileStatements, ReturnFromNestedScopesDestroysTheirLocalsFirst)
{
    const std::string sSource =
        MainSource("IPRINT(Find(4)); IPRINT(Find(4));", "  export static proc int Find(int p_iX)\n"
                                                        "    var string sOuter; sOuter = \"o\";\n"
                                                        "    var int iI;\n"
                                                        "    for (iI = 0) cond (iI < 10) iter (iI++) do\n"
                                                        "      var string sA; sA = \"a\";\n"
                                                        "      begin; var string sB; sB = \"b\";\n"
                                                        "        if (iI == p_iX) then return iI; endif\n"
                                                        "      end;\n"
                                                        "    endfor\n"
                                                        "    return -1;\n"
                                                        "  endproc\n");
    CCompileRig xRig;
    ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
    const std::vector<uint32_t> viWords = xRig.Words("CA", "Find");
    const std::vector<uint32_t> viCalls = Positions(viWords, OP_LCALL);
    // Only the return needs a cleanup block. The scopes that simply reach their end during turns 0
    // to 3 destroy their locals in place, without OP_LCALL.
    ASSERT_EQ(viCalls.size(), 1u) << DumpWords(viWords);
    // Inner scope first; the procedure's own locals are the epilogue's.
    const uint32_t iBlock = viWords[viCalls[0] + 1];
    // Destruction runs against the order of construction, sB before sA. The block contains nothing
    // for slot 0, because the return goes on to the epilogue, which destroys sOuter; doing it here
    // as well would destroy it twice.
    EXPECT_EQ(viWords[iBlock], MakeInstruction(OP_DESTROYVARSIMPLE, 3)) << DumpWords(viWords);
    EXPECT_EQ(viWords[iBlock + 1], MakeInstruction(OP_DESTROYVARSIMPLE, 2)) << DumpWords(viWords);
    EXPECT_EQ(viWords[iBlock + 2], MakeInstruction(OP_LRET, 0)) << DumpWords(viWords);
    std::string sPrinted;
    ASSERT_TRUE(xRig.RunStatic("CA", "Main", sPrinted));
    EXPECT_EQ(sPrinted, "4 \n4 \n");
}

// Pins down what iterloop stands for by writing the same loops out by hand and comparing the
// words. The loop variable lives in a scope of its own, the bound is asked from NumEntries()
// before each turn, and the step is ++iI. The continue and the inner break make sure that jumps
// are also treated alike.
TEST(CompileStatements, IterationLoopCompilesLikeItsForLoop)
{
    CCompileRig xRig;
    ASSERT_TRUE(xRig.Compile("class CA\n"
                             "  var array[3] int m_aiX;\n"
                             "  export proc void ByIteration()\n"
                             "    iterloop (m_aiX, iI) do\n"
                             "      if (iI == 1) then continue; endif\n"
                             "      iterloop (m_aiX, iJ) do if (iJ == 2) then break; endif enditerloop\n"
                             "      IPRINT(iI);\n"
                             "    enditerloop\n"
                             "  endproc\n"
                             "  export proc void ByFor()\n"
                             "    begin; var int iI;\n"
                             "      for (iI = 0) cond (iI < m_aiX.NumEntries()) iter (++iI) do\n"
                             "        if (iI == 1) then continue; endif\n"
                             "        begin; var int iJ;\n"
                             "          for (iJ = 0) cond (iJ < m_aiX.NumEntries()) iter (++iJ) do\n"
                             "            if (iJ == 2) then break; endif\n"
                             "          endfor\n"
                             "        end;\n"
                             "        IPRINT(iI);\n"
                             "      endfor\n"
                             "    end;\n"
                             "  endproc\n"
                             "endclass\n"))
        << xRig.Error();
    const std::vector<uint32_t> viIteration = xRig.Words("CA", "ByIteration");
    // Two empty lists would compare equal as well, so the comparison below says something only if
    // there are words at all.
    EXPECT_FALSE(viIteration.empty());
    // Both procedures belong to the same class of one compile, so member indices and type ids
    // agree and any difference comes from the loops themselves.
    EXPECT_EQ(viIteration, xRig.Words("CA", "ByFor")) << DumpWords(viIteration) << "--\n"
                                                      << DumpWords(xRig.Words("CA", "ByFor"));
}

}  // namespace
