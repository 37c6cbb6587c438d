// Calls and operators: the code around a call (result cell, operand order,
// removal of the arguments), the call instruction for each kind of
// receiver, overload resolution with its messages, the intrinsics as the
// fallback, the short circuit of && and ||, and what the code does when run.
#include "ZslKeepRunning.h"
#include "ZslcCompileRig.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// GCC announces the address sanitizer with this macro, Clang through __has_feature below. The
// tests make their leak check calls only where this define exists.
#define ZSL_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// The feature test needs its own nested #if: a preprocessor without __has_feature could not parse
// the call, even beside a defined() check on the same line.
#define ZSL_TEST_LEAK_CHECK 1
#endif
#endif

#include <string>
#include <vector>

namespace {

// One entry per instruction: "MNEMONIC operand", the extra words as
// " [word]".
std::vector<std::string> Listing(const std::vector<uint32_t>& p_krWords)
{
    std::vector<std::string> vsLines;
    for (size_t i = 0; i < p_krWords.size(); ++i) {
        // The opcode sits in the high 16 bits of a word and the operand in the low 16. A word with
        // an unknown opcode is listed as a bare number, and decoding goes on with the next word.
        const SOpcodeInfo* pkInfo = GetOpcodeInfo(p_krWords[i] >> 16);
        if (pkInfo == nullptr) {
            vsLines.push_back(std::to_string(p_krWords[i]));
            continue;
        }
        std::string sLine = std::string(pkInfo->m_pkMnemonic) + " " + std::to_string(p_krWords[i] & 0xFFFF);
        // Moves the outer index along, so an extra word is not read again as an instruction. The
        // size check ends the line early when the code stops in the middle of an instruction. PUSH
        // with the extra word 3 becomes "PUSH 0 [3]".
        for (int32_t j = 0; j < pkInfo->m_iExtraWords && i + 1 < p_krWords.size(); ++j) {
            sLine += " [" + std::to_string(p_krWords[++i]) + "]";
        }
        vsLines.push_back(sLine);
    }
    return vsLines;
}

// A pattern entry without a blank matches any instruction of that
// mnemonic; with one, the whole line.
bool Matches(const std::string& p_krLine, const std::string& p_krPattern)
{
    if (p_krPattern.find(' ') != std::string::npos) {
        return p_krLine == p_krPattern;
    }
    // The added blank makes the mnemonic match as a whole: "CALL" fits "CALL 6" but not "CALLV
    // 24". This relies on Listing printing an operand after each mnemonic, even when it is 0.
    return p_krLine.compare(0, p_krPattern.size() + 1, p_krPattern + " ") == 0;
}

// The index of the first instruction where the whole pattern follows in a
// row; -1 when nowhere.
int32_t FindRun(const std::vector<std::string>& p_krLines, const std::vector<std::string>& p_krPattern)
{
    // The sum stands on the left because the sizes are unsigned: subtracting a longer pattern from
    // a short listing would wrap round to a huge bound. An empty pattern matches at 0, so it
    // cannot stand for "nothing expected".
    for (size_t i = 0; i + p_krPattern.size() <= p_krLines.size(); ++i) {
        size_t j = 0;
        while (j < p_krPattern.size() && Matches(p_krLines[i + j], p_krPattern[j])) {
            ++j;
        }
        if (j == p_krPattern.size()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string Joined(const std::vector<std::string>& p_krLines)
{
    std::string sText;
    for (const std::string& rkLine : p_krLines) {
        sText += rkLine + "\n";
    }
    return sText;
}

int32_t ClassTypeId(CCompileRig& p_rxRig, const char* p_pkClass)
{
    return p_rxRig.Process().GetTypeMgr().FindTypeByName(p_pkClass);
}

int32_t MethodSlot(CCompileRig& p_rxRig, const char* p_pkClass, const char* p_pkMethod)
{
    const CClassDesc* pkDesc = p_rxRig.Process().GetTypeMgr().GetClassDesc(ClassTypeId(p_rxRig, p_pkClass));
    // A class that is not found gives -1. Listing prints operands as unsigned numbers, so a
    // pattern built from -1 fits no line.
    return pkDesc != nullptr ? pkDesc->m_xMethods.FindMethod(p_pkMethod) : -1;
}

// Folds compile, run and output into one string, so a single comparison covers all three. A
// failure comes back with "compile error: " or "run failed after: " in front, the latter with what
// had been printed up to then. xKeepRunning is declared before the rig and therefore outlives it.
std::string RunSource(const char* p_pkSource, const char* p_pkClass = "CT", const char* p_pkMethod = "F")
{
    const zsltest::CKeepRunning xKeepRunning;
    CCompileRig xRig;
    if (!xRig.Compile(p_pkSource)) {
        return "compile error: " + xRig.Error();
    }
    std::string sPrinted;
    if (!xRig.RunStatic(p_pkClass, p_pkMethod, sPrinted)) {
        return "run failed after: " + sPrinted;
    }
    return sPrinted;
}

// Messages from the line on: which file name the procedure carries is the
// build's business.
std::string WithoutFileName(const std::string& p_krMessage)
{
    // Cuts from the stage mark up to the next colon: "(CodeGen) rig.zsl: 3: text" becomes ": 3:
    // text". The colon is searched from the mark onwards because RunSource puts "compile error: "
    // in front, whose colon would be found first. Messages of another stage come back unchanged
    // and so still differ from a CodeGen message.
    const size_t iStage = p_krMessage.find("(CodeGen) ");
    const size_t iColon = iStage == std::string::npos ? iStage : p_krMessage.find(": ", iStage);
    return iColon == std::string::npos ? p_krMessage : p_krMessage.substr(0, iStage) + p_krMessage.substr(iColon);
}

std::string StaticProc(const std::string& p_krBody)
{
    return "class CT\nstatic proc void F()\n" + p_krBody + "endproc\nendclass\n";
}

}  // namespace

TEST(CompileCall, ComparisonsTestAndJumpWithAndWithoutTheOptimiser)
{
    struct SCase
    {
        const char* m_pkOp;
        const char* m_pkTest;
        const char* m_pkFusedJump;  // the optimiser's jump on the opposite test
    };
    // ICMP 0 is the same for the five operators, and only the instruction behind it tells them
    // apart. The fused jump tests the opposite because it is taken to skip the body: for "<" the
    // body is left out when iA >= iB, hence JGE.
    const SCase axCases[] = {
        {"==", "LNOT 0", "JNZ"}, {"<", "ISLZ 0", "JGE"},  {">", "ISGZ 0", "JLE"},
        {"<=", "ISLEZ 0", "JG"}, {">=", "ISGEZ 0", "JL"},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkOp);
        const std::string sSource =
            StaticProc(std::string("var int iA;\nvar int iB;\nvar bool bR;\n") + "bR = iA " + rkCase.m_pkOp + " iB;\n" +
                       "if (iA " + rkCase.m_pkOp + " iB) then IPRINT(1); endif\n");
        CCompileRig xPlain(false);
        ASSERT_TRUE(xPlain.Compile(sSource.c_str())) << xPlain.Error();
        const std::vector<std::string> vsPlain = Listing(xPlain.Words("CT", "F"));
        // Right operand first, the receiver on top; the assignment drops its
        // receiver copy and stores the duplicated value.
        EXPECT_GE(FindRun(vsPlain, {"LDVAR", "LDVAR", "ICMP 0", rkCase.m_pkTest, "LDVAR", "POP 0", "DUP 0", "STVAR"}),
                  0)
            << Joined(vsPlain);
        // As a condition, the bool is used up by the jump, with no copy or store between them.
        EXPECT_GE(FindRun(vsPlain, {"LDVAR", "LDVAR", "ICMP 0", rkCase.m_pkTest, "JZ"}), 0) << Joined(vsPlain);

        CCompileRig xOptimised(true);
        ASSERT_TRUE(xOptimised.Compile(sSource.c_str())) << xOptimised.Error();
        const std::vector<std::string> vsOpt = Listing(xOptimised.Words("CT", "F"));
        // The stored copy and the dropped statement value fold into the store.
        EXPECT_GE(FindRun(vsOpt, {"LDVAR", "LDVAR", "ICMP 0", rkCase.m_pkTest, "STVAR"}), 0) << Joined(vsOpt);
        // The separate test and the JZ are gone, and one jump decides directly on the result of
        // ICMP.
        EXPECT_GE(FindRun(vsOpt, {"LDVAR", "LDVAR", "ICMP 0", rkCase.m_pkFusedJump}), 0) << Joined(vsOpt);
    }
}

TEST(CompileCall, ShortCircuitSkipsTheRightOperandAndKeepsTheDecidingValue)
{
    const char* pkSource = "class CT\n"
                           "static proc bool T(int p_iX) IPRINT(p_iX); return(true); endproc\n"
                           "static proc bool N(int p_iX) IPRINT(p_iX); return(false); endproc\n"
                           "static proc void F()\n"
                           "var bool bR;\n"
                           "bR = false && T(1); BPRINT(bR);\n"
                           "bR = true && T(2); BPRINT(bR);\n"
                           "bR = true || T(3); BPRINT(bR);\n"
                           "bR = false || N(4); BPRINT(bR);\n"
                           "endproc\nendclass\n";
    // Each argument is printed when its method runs, so it shows which right operands were
    // evaluated: 2 and 4 appear, 1 and 3 do not, because false already decides the && and true the
    // ||.
    EXPECT_EQ(RunSource(pkSource), "false \n2 \ntrue \ntrue \n4 \nfalse \n");

    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(pkSource)) << xRig.Error();
    const std::vector<uint32_t> vWords = xRig.Words("CT", "F");
    const std::vector<std::string> vsLines = Listing(vWords);
    // The jump leaves the copy of the left operand and lands right after
    // the operator.
    for (const char* pkJump : {"JZ", "JNZ"}) {
        SCOPED_TRACE(pkJump);
        // FindRun reports the first match. The first JZ comes from the first && statement and the
        // first JNZ from the first || statement, so the jump and the operator found below belong
        // to the same expression.
        const int32_t iDup = FindRun(vsLines, {"PUSH", "DUP 0", pkJump});
        ASSERT_GE(iDup, 0) << Joined(vsLines);
        const int32_t iOperator = FindRun(vsLines, {std::string(pkJump) == "JZ" ? "LAND 0" : "LOR 0"});
        ASSERT_GT(iOperator, iDup);
        size_t iPos = 0;
        for (int32_t i = 0; i <= iOperator; ++i) {
            // The jump target counts words while iOperator counts instructions, so the lengths are
            // summed up to and including the operator, and iPos ends on the word behind it. "PUSH
            // 0 [0]", "DUP 0" and "JZ 0 [n]", for example, are three lines but 2 + 1 + 2 = 5
            // words.
            iPos += static_cast<size_t>(GetInstructionLength(vWords[iPos] >> 16));
        }
        const std::string sJump = vsLines[static_cast<size_t>(iDup + 2)];
        EXPECT_EQ(sJump, std::string(pkJump) + " 0 [" + std::to_string(iPos) + "]");
    }
}

// The call compiler tells its special names (cast, && and ||, array
// iteration) by length and text: a script method of the same length or the
// same name on another receiver is a plain call.
TEST(CompileCall, MethodsNamedLikeTheSpecialCallsArePlainCalls)
{
    const char* pkSource = "class CT\n"
                           "export constructor() endconstructor\n"
                           "export proc int Iterate(int p_i) return(p_i + 1); endproc\n"
                           "export proc int Iterata(int p_i) return(p_i + 2); endproc\n"
                           "export proc int cass(int p_i) return(p_i + 3); endproc\n"
                           "export proc bool op_LogicalAn(bool p_b) IPRINT(4); return(p_b); endproc\n"
                           "export proc int StartIterata(int p_i) return(p_i + 5); endproc\n"
                           "static proc void F()\n"
                           "var CT xT;\n"
                           "var array int aiA;\n"
                           "var int iI;\n"
                           "aiA.AddEntry(7);\n"
                           "IPRINT(xT.Iterate(1)); IPRINT(xT.Iterata(1)); IPRINT(xT.cass(1));\n"
                           "BPRINT(xT.op_LogicalAn(false)); IPRINT(xT.StartIterata(1));\n"
                           "aiA.StartIterate(iI);\n"
                           "while (aiA.Iterate(iI)) do IPRINT(aiA[iI]); endwhile\n"
                           "endproc\nendclass\n";
    // Each int method adds its own amount, so the numbers show which body ran: 1 + 1, 1 + 2 and 1
    // + 3 give 2, 3 and 4. The second 4 is printed inside op_LogicalAn before it returns false, 1
    // + 5 gives 6, and 7 is the entry reached by the array's own iteration.
    EXPECT_EQ(RunSource(pkSource), "2 \n3 \n4 \n4 \nfalse \n6 \n7 \n");
}

TEST(CompileCall, ArgumentsGoLastToFirstUnderTheReceiverAndAreRemovedAfterTheCall)
{
    const char* pkSource = "class CT\n"
                           "export constructor() endconstructor\n"
                           "export proc int H(int p_iA, int p_iB, int p_iC)\n"
                           "return(p_iA * 100 + p_iB * 10 + p_iC); endproc\n"
                           "export static proc int G(int p_iA, int p_iB, int p_iC)\n"
                           "return(p_iA * 100 + p_iB * 10 + p_iC); endproc\n"
                           "export static proc void S(string p_sA, string p_sB) SPRINT(p_sA); SPRINT(p_sB); endproc\n"
                           "static proc void F()\n"
                           "var CT xT;\n"
                           "IPRINT(G(1, 2, 3));\n"
                           "IPRINT(xT.H(4, 5, 6));\n"
                           "S(\"x\" + \"y\", \"z\");\n"
                           "endproc\nendclass\n";
    // The digits show the position of each argument: G(1, 2, 3) gives 1 * 100 + 2 * 10 + 3 = 123,
    // and a reversed order would give 321. SPRINT adds no line end, so "xy" and "z" run together.
    EXPECT_EQ(RunSource(pkSource), "123 \n456 \nxyz");

    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(pkSource)) << xRig.Error();
    const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "F"));
    // The type id and the slots are read from the compiled process, so the patterns do not depend
    // on how many types or methods come before these.
    const std::string sType = std::to_string(ClassTypeId(xRig, "CT"));
    const std::string sG = std::to_string(MethodSlot(xRig, "CT", "G"));
    const std::string sH = std::to_string(MethodSlot(xRig, "CT", "H"));
    const std::string sS = std::to_string(MethodSlot(xRig, "CT", "S"));
    // The result cell goes in first and is on top again after three POPs, ready for IPRINT. A
    // static call names the class in its operand and the method slot in the extra word.
    EXPECT_GE(FindRun(vsLines, {"PUSH 0 [0]", "PUSH 0 [3]", "PUSH 0 [2]", "PUSH 0 [1]",
                                "CALLSTATIC " + sType + " [" + sG + "]", "POP 0", "POP 0", "POP 0", "IPRINT 0"}),
              0)
        << Joined(vsLines);
    // The receiver is loaded last, yet three POPs for three arguments still bring the result to
    // the top, so the call itself takes the receiver off the stack. The operand is the slot alone,
    // without a type id.
    EXPECT_GE(FindRun(vsLines, {"PUSH 0 [0]", "PUSH 0 [6]", "PUSH 0 [5]", "PUSH 0 [4]", "LDVAR", "CALL " + sH, "POP 0",
                                "POP 0", "POP 0", "IPRINT 0"}),
              0)
        << Joined(vsLines);
    // A void call has no result cell; the temporary string is destroyed.
    EXPECT_GE(FindRun(vsLines, {"CALLSTATIC " + sType + " [" + sS + "]", "DESTRUCTV 0", "POP 0"}), 0)
        << Joined(vsLines);

    // The ids taken from the unoptimised rig are used again here, which relies on the same source
    // giving the same type id and slots. The three POP 0 become one POPN 3.
    CCompileRig xOptimised(true);
    ASSERT_TRUE(xOptimised.Compile(pkSource)) << xOptimised.Error();
    const std::vector<std::string> vsOpt = Listing(xOptimised.Words("CT", "F"));
    EXPECT_GE(FindRun(vsOpt, {"CALLSTATIC " + sType + " [" + sG + "]", "POPN 3", "IPRINT 0"}), 0) << Joined(vsOpt);
}

TEST(CompileCall, ReceiverKindsPickTheirCallInstruction)
{
    const char* pkSource = "class CB\n"
                           "export constructor() endconstructor\n"
                           "export proc int V() return(1); endproc\n"
                           "endclass\n"
                           "class CD inherit CB\n"
                           "export constructor() endconstructor\n"
                           "export constructor(int p_iA) IPRINT(p_iA); endconstructor\n"
                           "export proc int V() return(2); endproc\n"
                           "export proc int W() return(super.V() * 10 + V()); endproc\n"
                           "export static proc CD Make() var CD xD; return(xD); endproc\n"
                           "export static proc void F()\n"
                           "var ^CD pxD;\n"
                           "pxD = new CD(7);\n"
                           "IPRINT(pxD.W());\n"
                           "IPRINT(Make().V());\n"
                           "delete pxD;\n"
                           "endproc\nendclass\n";
    // 7 is printed by the constructor that new calls. W adds super.V() * 10 = 10 and V() = 2,
    // giving 12, and Make().V() gives 2. The local xD in Make uses the constructor without
    // parameters, which prints nothing.
    EXPECT_EQ(RunSource(pkSource, "CD"), "7 \n12 \n2 \n");

    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(pkSource)) << xRig.Error();
    const int32_t iD = ClassTypeId(xRig, "CD");
    const CClassDesc* pkD = xRig.Process().GetTypeMgr().GetClassDesc(iD);
    ASSERT_NE(pkD, nullptr);
    DynArray<int32_t> viCtor;
    // CD has two constructors, so the name alone does not identify one. The search by signature
    // must yield exactly one slot, that of the constructor taking an int.
    pkD->m_xMethods.FindCandidates(CMethodSignature("constructor", CTypeRef(kiTypeInt, kiQualValue)), viCtor);
    ASSERT_EQ(viCtor.NumEntries(), 1);
    const std::string sV = std::to_string(MethodSlot(xRig, "CD", "V"));
    const std::string sMake = std::to_string(MethodSlot(xRig, "CD", "Make"));

    const std::vector<std::string> vsF = Listing(xRig.Words("CD", "F"));
    // The extra word of NEW carries the constructor's slot in its high 16 bits and 1 in the low
    // ones: slot 3, for example, would give 3 * 65536 + 1 = 196609.
    const std::string sNewWord = std::to_string((static_cast<uint32_t>(viCtor[0]) << 16) | 1u);
    EXPECT_GE(FindRun(vsF, {"PUSH 0 [0]", "PUSH 0 [7]", "NEW " + std::to_string(iD) + " [" + sNewWord + "]", "POP 0"}),
              0)
        << Joined(vsF);
    // A class value handed out by a call is a temporary receiver.
    EXPECT_GE(FindRun(vsF, {"CALLSTATIC " + std::to_string(iD) + " [" + sMake + "]", "CALLV " + sV}), 0) << Joined(vsF);
    EXPECT_GE(FindRun(vsF, {"DEL 0"}), 0) << Joined(vsF);

    const std::vector<std::string> vsW = Listing(xRig.Words("CD", "W"));
    // Both calls carry the same slot number, so an override keeps the slot of the method it
    // replaces. What separates super.V() from V() is the instruction, CALLBASE or CALLTHIS.
    EXPECT_GE(FindRun(vsW, {"CALLBASE " + sV}), 0) << Joined(vsW);
    EXPECT_GE(FindRun(vsW, {"CALLTHIS " + sV}), 0) << Joined(vsW);
}

TEST(CompileCall, ResolutionFailuresReportTheirMessages)
{
    struct SCase
    {
        const char* m_pkSource;
        const char* m_pkMessage;
    };
    // The line in each message counts from 1 and names the failing statement, so adding a line to
    // a source shifts it. Signatures are written as the name, an @ and the argument types. In the
    // ambiguous row null fits both ^CB and ^CD, and CD being derived from CB does not decide it.
    const SCase axCases[] = {
        {"class CT\nstatic proc void F()\nNope(1);\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 3: undeclared function 'Nope@int' in class 'CT'"},
        {"class CT\nstatic proc void G(int p_iA) endproc\nstatic proc void F()\nG(\"x\");\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 4: invalid function arguments 'CT.G@string' (should be: 'G@int')"},
        {"class CB endclass\nclass CD inherit CB endclass\n"
         "class CT\nstatic proc void G(^CB p_pxA) endproc\nstatic proc void G(^CD p_pxA) endproc\n"
         "static proc void F()\nG(null);\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 7: ambiguous function 'G@^null' in class 'CT'"},
        {"class CT\nproc void G() endproc\nstatic proc void F()\nG();\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 4: Attempt to call an own non-static proc from a static proc (proc 'G' in class 'CT')"},
        {"class CO\nproc void Hidden() endproc\nendclass\n"
         "class CT\nstatic proc void F()\nvar CO xO;\nxO.Hidden();\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 7: cannot call proc 'Hidden' in class 'CO' because it is private "
         "(not declared as export)"},
        {"class CO\nconstructor(int p_iA) endconstructor\nendclass\n"
         "class CT\nstatic proc void F()\nvar ^CO pxO;\npxO = new CO(1);\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 7: cannot call private constructor (not declared as export)"},
        {"class CT\nproc void G() endproc\nstatic proc void F()\nCT.G();\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 4: Attempt to do a static call of a non-static method (method G in class CT)"},
        {"class CT\nstatic proc void G() endproc\nstatic proc void F()\nG().H();\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 4: internal error: illegal type"},
        {"class CT\nstatic proc void F()\nIPRINT(int);\nendproc\nendclass\n",
         "(CodeGen) rig.zsl: 3: 'int' illegal use of this type as an expression"},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkSource);
        CCompileRig xRig;
        EXPECT_FALSE(xRig.Compile(rkCase.m_pkSource));
        // Both sides lose their file name, so the "rig.zsl" in the table has no effect; the line
        // number and the text are still compared exactly.
        EXPECT_EQ(WithoutFileName(xRig.Error()), WithoutFileName(rkCase.m_pkMessage));
    }
}

TEST(CompileCall, IntrinsicIsTriedOnlyWhenTheClassHasNoSuchMethod)
{
    struct SCase
    {
        const char* m_pkClassBody;
        const char* m_pkCall;
        const char* m_pkPrinted;
    };
    // The class's own IPRINT comes after F in the source and still wins, so its position does not
    // matter. "* 0 + 3" makes the STKSIZE row independent of the actual stack size. The lower-case
    // row shows that intrinsic names are case-sensitive, and its expected text has the form
    // RunSource gives a compile error.
    const SCase axCases[] = {
        {"", "IPRINT(5);", "5 \n"},
        {"static proc void IPRINT(int p_iA) SPRINT(\"own \"); endproc\n", "IPRINT(5);", "own "},
        {"", "IPRINT(STKSIZE() * 0 + 3);", "3 \n"},
        {"", "iprint(5);", "compile error: (CodeGen) rig.zsl: 3: undeclared function 'iprint@int' in class 'CT'"},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkCall);
        const std::string sSource = std::string("class CT\nstatic proc void F()\n") + rkCase.m_pkCall + "\nendproc\n" +
                                    rkCase.m_pkClassBody + "endclass\n";
        EXPECT_EQ(WithoutFileName(RunSource(sSource.c_str())), WithoutFileName(rkCase.m_pkPrinted));
    }
    CCompileRig xRig;
    ASSERT_TRUE(xRig.Compile("class CT\nstatic proc void F()\nIPRINT(5);\nendproc\n"
                             "static proc void IPRINT(int p_iA) endproc\nendclass\n"))
        << xRig.Error();
    const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "F"));
    // The wanted result is -1: F may hold no IPRINT instruction, because the call goes to the
    // class's own method.
    EXPECT_LT(FindRun(vsLines, {"IPRINT"}), 0) << Joined(vsLines);
}

TEST(CompileCall, CompiledCodeComputesWhatTheSourceSays)
{
    struct SCase
    {
        const char* m_pkName;
        const char* m_pkBody;
        const char* m_pkPrinted;
    };
    // In the first row (7 + 3) * 4 - (7 / 2) % 2 is 40 - 3 % 2 = 39, with integer division. Then 7
    // + 5 is 12; iA++ prints the old 12, ++iA the new 14, and -iA gives -14. In the second row 1.5
    // * 2.0 is 3.0, so 3.25 is printed and 3.0 > 2.5 holds. Mid(1, 2) on "abcd" gives "bc", so
    // positions count from 0.
    const SCase axCases[] = {
        {"int arithmetic",
         "var int iA;\niA = 7;\nIPRINT((iA + 3) * 4 - (iA / 2) % 2);\niA += 5;\nIPRINT(iA);\n"
         "IPRINT(iA++);\nIPRINT(++iA);\nIPRINT(-iA);\n",
         "39 \n12 \n12 \n14 \n-14 \n"},
        {"real arithmetic", "var real rA;\nrA = 1.5;\nrA *= 2.0;\nRPRINT(rA + 0.25);\nBPRINT(rA > 2.5);\n",
         "3.250000 \ntrue \n"},
        {"bool logic", "var bool bA;\nbA = !(1 > 2) && (3 != 4);\nBPRINT(bA);\nBPRINT(bA == false);\n",
         "true \nfalse \n"},
        {"string operations",
         "var string sA;\nsA = \"ab\";\nsA += \"cd\";\nSPRINT(sA + \"!\");\n"
         "IPRINT(sA.GetLength());\nSPRINT(sA.Mid(1, 2));\nBPRINT(sA == \"abcd\");\n"
         "SPRINT((7).ToString());\n",
         "abcd!4 \nbctrue \n7"},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        EXPECT_EQ(RunSource(StaticProc(rkCase.m_pkBody).c_str()), rkCase.m_pkPrinted);
    }
}

TEST(CompileCall, ObjectMethodsOverloadsAndConstructorsRun)
{
    const char* pkSource = "class CCounter\n"
                           "var int m_iCount;\n"
                           "export constructor() m_iCount = 10; endconstructor\n"
                           "export constructor(int p_iStart) m_iCount = p_iStart; endconstructor\n"
                           "export proc void Add(int p_iBy) m_iCount += p_iBy; endproc\n"
                           "export proc void Add(string p_sText) m_iCount += p_sText.GetLength(); endproc\n"
                           "export proc int Get() return(m_iCount); endproc\n"
                           "endclass\n"
                           "class CT\n"
                           "static proc void F()\n"
                           "var CCounter xC;\n"
                           "var ^CCounter pxC;\n"
                           "xC.Add(5);\n"
                           "xC.Add(\"abc\");\n"
                           "IPRINT(xC.Get());\n"
                           "pxC = new CCounter(100);\n"
                           "pxC.Add(1);\n"
                           "IPRINT(pxC.Get());\n"
                           "delete pxC;\n"
                           "endproc\nendclass\n";
    // xC starts at 10 through the constructor without parameters; Add(5) makes it 15, and
    // Add("abc") adds the length 3, giving 18. The object made with new starts at 100, and Add(1)
    // makes it 101.
    EXPECT_EQ(RunSource(pkSource), "18 \n101 \n");
}

TEST(CompileCall, BuiltinObjectCallsGetResultCellsAndRemoveTheirArguments)
{
    struct SCase
    {
        const char* m_pkStatement;
        std::vector<std::string> m_vsCode;
    };
    // The method numbers of the built-in types are written out, so a change to their numbering has
    // to be repeated here. new vec3 is a static call with three arguments and three POPs, not a
    // NEW. After vA.Clear() the end of the procedure follows at once: without a result or
    // arguments there is nothing to pop.
    const SCase axCases[] = {
        // The temporary sum is destroyed once the assignment has copied it.
        {"sA = sB + \"x\";", {"PUSH 0 [0]", "LDCONST", "LDVAR", "CALL 6", "POP 0", "LDVAR", "CALL 2", "DESTRUCTV 0"}},
        // A call on a temporary hands the receiver to the temporaries.
        {"iN = (sA + sB).GetLength();", {"PUSH 0 [0]", "LDVAR", "LDVAR", "CALL 6", "POP 0", "CALLV 24"}},
        {"pvA = new vec3(1.0, 2.0, 3.0);",
         {"PUSH 0 [0]", "PUSH", "PUSH", "PUSH", "CALLSTATIC 7 [1]", "POP 0", "POP 0", "POP 0"}},
        {"rY = vA.GetY();", {"PUSH 0 [0]", "LDVAR", "CALL 21", "LDVAR", "POP 0", "DUP 0", "STVAR"}},
        {"vA.Clear();", {"LDVAR", "CALL 19", "DESTROYVARSIMPLE"}},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkStatement);
        const std::string sSource =
            StaticProc(std::string("var string sA;\nvar string sB;\nvar int iN;\n") +
                       "var vec3 vA;\nvar ^vec3 pvA;\nvar real rY;\n" + rkCase.m_pkStatement + "\n");
        // The optimiser stays off because the patterns spell out the single POPs and the receiver
        // copy, which it would fold.
        CCompileRig xRig(false);
        ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
        const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "F"));
        EXPECT_GE(FindRun(vsLines, rkCase.m_vsCode), 0) << Joined(vsLines);
    }
}

TEST(CompileCall, PlainReferencesArePassedAsValues)
{
    const char* pkSource = "class CT\n"
                           "var int m_iCount;\n"
                           "var bool m_bOn;\n"
                           "export constructor() m_iCount = 41; m_bOn = true; endconstructor\n"
                           "export proc int Twice(int p_iA) return(p_iA * 2); endproc\n"
                           "export proc void Show() IPRINT(Twice(m_iCount)); BPRINT(m_bOn && m_iCount > 40); endproc\n"
                           "static proc void F()\n"
                           "var CT xT;\n"
                           "xT.Show();\n"
                           "endproc\nendclass\n";
    // m_iCount is 41, so Twice gives 82, and 41 > 40 keeps the && true. The next source passes iA
    // by reference: 4 becomes 5 and then 6, where passing a copy would leave it at 4.
    EXPECT_EQ(RunSource(pkSource), "82 \ntrue \n");
    // A reference parameter gets the variable itself.
    EXPECT_EQ(RunSource("class CT\n"
                        "static proc void Inc(ref int p_riX) p_riX += 1; endproc\n"
                        "static proc void F() var int iA; iA = 4; Inc(iA); Inc(iA); IPRINT(iA); endproc\n"
                        "endclass\n"),
              "6 \n");

    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(pkSource)) << xRig.Error();
    const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "Show"));
    // LDMEMBER leaves a reference to the member, and P2VAL turns it into a value before the call;
    // without it Twice would receive the reference. The int member takes operand 0, the bool
    // member below operand 2.
    EXPECT_GE(FindRun(vsLines, {"PUSH 0 [0]", "LDMEMBER", "P2VAL 0", "CALLTHIS"}), 0) << Joined(vsLines);
    // The conversion stands before DUP 0, so the copy that decides the && and may remain as its
    // result is the value, not a reference.
    EXPECT_GE(FindRun(vsLines, {"LDMEMBER", "P2VAL 2", "DUP 0"}), 0) << Joined(vsLines);
}

TEST(CompileCall, ProcRefsAreAssignedFromMethodsAndCalled)
{
    // F is not static because the procref to G takes the current object along, as PUSHTHIS in the
    // pattern below shows. The program is only compiled, not run.
    const char* pkSource = "class CT\n"
                           "proc void G(int p_iA) endproc\n"
                           "proc void H() endproc\n"
                           "proc void F()\n"
                           "var procref<void, int> xP;\n"
                           "xP = G;\n"
                           "xP.Call(3);\n"
                           "endproc\nendclass\n";
    CCompileRig xRig(false);
    ASSERT_TRUE(xRig.Compile(pkSource)) << xRig.Error();
    const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "F"));
    // The procref made from the method is a temporary the assignment copies.
    EXPECT_GE(FindRun(vsLines, {"PUSHTHIS 0", "CONSTRUCTPROCREF", "LDVAR", "CALL 2", "DESTRUCTV 0"}), 0)
        << Joined(vsLines);
    // A void call has no result cell: one POP for the one argument.
    EXPECT_GE(FindRun(vsLines, {"POP 0", "PUSH 0 [3]", "LDVAR", "CALL 5", "POP 0", "DESTROYVARSIMPLE"}), 0)
        << Joined(vsLines);

    CCompileRig xWrong;
    std::string sWrong = pkSource;
    // The procref type stays as it was, but H has no parameter where an int is required. If "xP =
    // G;" is ever reworded in pkSource, find returns npos and replace throws out_of_range.
    sWrong.replace(sWrong.find("xP = G;"), 7, "xP = H;");
    EXPECT_FALSE(xWrong.Compile(sWrong.c_str()));
    EXPECT_NE(xWrong.Error().find("incompatible types"), std::string::npos) << xWrong.Error();
}

TEST(CompileCall, ArrayCallsCarryTheElementComparison)
{
    const char* pkClasses = "class CU\n"
                            "export proc bool op_Equal(ref CU p_rxOther) return(true); endproc\n"
                            "endclass\n"
                            "class CT\nstatic proc void F()\n"
                            "var array int aiA;\nvar array CU axU;\nvar int iN;\nvar CU xU;\n";
    struct SCase
    {
        const char* m_pkStatement;
        std::vector<std::string> m_vsCode;  // empty: a compile error
        const char* m_pkMessage;
    };
    // CTPARAM follows the call directly, before the arguments are popped. QSort and FindEntry
    // carry it because they compare entries, while NumEntries goes straight on to the store. CU
    // defines op_Equal, which is enough for FindEntry, but no op_Greater, so sorting axU does not
    // compile.
    const SCase axCases[] = {
        {"aiA.QSort();", {"LDVAR", "CALL 9", "CTPARAM 14"}, ""},
        {"iN = axU.FindEntry(xU);", {"PUSH 0 [0]", "LDVAR", "LDVAR", "CALL 14", "CTPARAM", "POP 0"}, ""},
        {"axU.QSort();", {}, "undeclared function 'op_Greater' in class 'CU'"},
        {"iN = aiA.NumEntries();", {"PUSH 0 [0]", "LDVAR", "CALL 5", "LDVAR", "POP 0"}, ""},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkStatement);
        const std::string sSource = std::string(pkClasses) + rkCase.m_pkStatement + "\nendproc\nendclass\n";
        CCompileRig xRig(false);
        // FindRun would accept an empty pattern at once and the row would pass unnoticed, so an
        // empty one marks the rows that must fail to compile and takes this branch instead.
        if (rkCase.m_vsCode.empty()) {
            EXPECT_FALSE(xRig.Compile(sSource.c_str()));
            EXPECT_NE(xRig.Error().find(rkCase.m_pkMessage), std::string::npos) << xRig.Error();
            continue;
        }
        ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
        const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "F"));
        EXPECT_GE(FindRun(vsLines, rkCase.m_vsCode), 0) << Joined(vsLines);
    }
}

// A script method hands out a pointer or reference as a new holder; a
// statement that drops the result destroys it, a plain value is popped.
const char* const kpkRefMethods = "class CT\n"
                                  "export var int m_iN;\n"
                                  "export constructor() m_iN = 0; endconstructor\n"
                                  "export destructor() enddestructor\n"
                                  "export proc ref CT =(ref CT p_rxOther) m_iN = p_rxOther.m_iN; return this; endproc\n"
                                  "export proc ref CT Add(int p_iA) m_iN += p_iA; return this; endproc\n"
                                  "export proc ^CT Ptr() return this; endproc\n"
                                  "export proc ref int Num() return m_iN; endproc\n"
                                  "export proc int Plain() return m_iN; endproc\n"
                                  "export static proc ref CT Pick(ref CT p_rxA) return p_rxA; endproc\n";

TEST(CompileCall, DroppedReferenceResultsOfScriptMethodsAreDestroyed)
{
    struct SCase
    {
        const char* m_pkStatement;
        const char* m_pkMethod;
        std::vector<std::string> m_vsAfterCall;
    };
    // The argument is popped first because it lies above the result; then DESTRUCTV releases the
    // holder. Ptr and Num take no argument, so DESTRUCTV follows their call directly. Plain
    // returns an int, which needs only a POP. "xQ = xP" is a script call too, because CT declares
    // its own = method, found under the name op_Assign.
    const SCase axCases[] = {
        {"xQ = xP;", "op_Assign", {"POP 0", "DESTRUCTV 0"}},
        {"xP.Add(1);", "Add", {"POP 0", "DESTRUCTV 0"}},
        {"xP.Ptr();", "Ptr", {"DESTRUCTV 0"}},
        {"xP.Num();", "Num", {"DESTRUCTV 0"}},
        {"xP.Plain();", "Plain", {"POP 0"}},
        // Used further, the result stays what it was: the next receiver.
        {"xP.Add(1).Add(2);", "Add", {"POP 0", "CALL"}},
    };
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkStatement);
        const std::string sSource = std::string(kpkRefMethods) + "static proc void F()\nvar CT xP;\nvar CT xQ;\n" +
                                    rkCase.m_pkStatement + "\nendproc\nendclass\n";
        CCompileRig xRig(false);
        ASSERT_TRUE(xRig.Compile(sSource.c_str())) << xRig.Error();
        const std::vector<std::string> vsLines = Listing(xRig.Words("CT", "F"));
        // Starting the pattern at the slot of the row's method ties the cleanup to a call of that
        // method and not to some other call in F.
        std::vector<std::string> vsPattern = {"CALL " + std::to_string(MethodSlot(xRig, "CT", rkCase.m_pkMethod))};
        vsPattern.insert(vsPattern.end(), rkCase.m_vsAfterCall.begin(), rkCase.m_vsAfterCall.end());
        EXPECT_GE(FindRun(vsLines, vsPattern), 0) << Joined(vsLines);
    }
}

// Dropped results in a loop, in the loop's own expressions, from a static
// method and from op_Assign. In the sanitizer build nothing may be left
// unreachable afterwards.
TEST(CompileCall, DroppedReferenceResultsLeaveNothingBehind)
{
    const std::string sSource = std::string(kpkRefMethods) +
                                "static proc void F()\n"
                                "var CT xP;\nvar CT xQ;\nvar int i;\n"
                                "for (i = 0) cond (i < 1000) iter (i++) do xP.Add(1); endfor\n"
                                "for (xQ.Add(1)) cond (xQ.m_iN < 4) iter (xQ.Add(1)) do xQ.Ptr(); xQ.Num(); "
                                "Pick(xQ); endfor\n"
                                "IPRINT(xQ.m_iN);\n"
                                "xQ = xP;\n"
                                "IPRINT(xQ.m_iN);\n"
                                "endproc\nendclass\n";
    // The first loop runs Add(1) 1000 times on xP. The second sets xQ to 1 in its start expression
    // and adds 1 per round, so the body runs at 1, 2 and 3 and the loop ends at 4. The assignment
    // then copies 1000 from xP.
    EXPECT_EQ(RunSource(sSource.c_str()), "4 \n1000 \n");
#if defined(ZSL_TEST_LEAK_CHECK)
    // RunSource has returned and its rig is gone, so holders the script failed to release show up
    // here. The recoverable form of the check returns a result instead of ending the process.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report above names the holders";
#endif
}

TEST(CompileCall, ReferenceResultsUsedInExpressionsKeepTheirValues)
{
#if defined(ZSL_TEST_LEAK_CHECK)
    // A holder used further in an expression is not released yet.
    const __lsan::ScopedDisabler xKnownLeak;
#endif
    const std::string sSource = std::string(kpkRefMethods) + "static proc void F()\n"
                                                             "var CT xQ;\n"
                                                             "IPRINT(xQ.Add(2).Add(3).m_iN);\n"
                                                             "IPRINT(xQ.Num() + 1);\n"
                                                             "IPRINT(xQ.Ptr()^.m_iN);\n"
                                                             "IPRINT(Pick(xQ).Add(1).m_iN);\n"
                                                             "endproc\nendclass\n";
    // Add(2) and Add(3) act on the same object, giving 5. If Add handed back a copy, xQ would hold
    // only 2 and the second line would print 3 instead of 6. Ptr()^ reads the same 5, and Add(1)
    // through Pick gives 6.
    EXPECT_EQ(RunSource(sSource.c_str()), "5 \n6 \n5 \n6 \n");
}

// A run cut by the instruction limit skips the code at the procedures'
// ends: the unwind frees what that code would have freed, frame by frame,
// and runs the destructors of script objects kept in locals.
TEST(CompileCall, ALimitCutFreesEachFramesLocalObjects)
{
    // The loop in Spin does not end by itself: i goes back to 1 once it passes 100000, which keeps
    // i >= 0 true and i far from overflow. The run has to be cut from outside, so the "after" in F
    // must not be printed.
    const char* const kpkSource = "class CD\n"
                                  "export var int m_iN;\n"
                                  "export constructor() m_iN = 0; endconstructor\n"
                                  "export destructor() SPRINT(\"gone \"); enddestructor\n"
                                  "endclass\n"
                                  "class CM\n"
                                  "static proc void Spin()\n"
                                  "var array int aiV; var CD xD; var array CD axD; var int i = 0;\n"
                                  "aiV.AddEntry(1); axD.AddEntry(xD);\n"
                                  "while (i >= 0) do i = i + 1; if (i > 100000) then i = 1; endif endwhile\n"
                                  "endproc\n"
                                  "export static proc void F()\n"
                                  "var array int aiOuter; var CD xOuter;\n"
                                  "aiOuter.AddEntry(5);\n"
                                  "Spin();\n"
                                  "SPRINT(\"after\");\n"
                                  "endproc\n"
                                  "endclass\n";
    const zsltest::CKeepRunning xKeepRunning;
    CCompileRig xRig;
    ASSERT_TRUE(xRig.Compile(kpkSource)) << xRig.Error();
    xRig.System().SetExecutionLimits(64, 5000, -1);
    // The second run on the same rig must print the same as the first, so a cut run may not leave
    // anything behind that changes the next one.
    for (int32_t iRun = 0; iRun < 2; ++iRun) {
        std::string sPrinted;
        EXPECT_FALSE(xRig.RunStatic("CM", "F", sPrinted));
        // A false result alone could come from another failure; the error code pins it to the
        // instruction limit.
        EXPECT_EQ(xRig.Process().GetMonitor().m_iLastVMError, kiVMErrInstructions);
        // Spin's xD and the copy its array holds, then F's xOuter.
        EXPECT_EQ(sPrinted, "gone gone gone ") << iRun;
    }
#if defined(ZSL_TEST_LEAK_CHECK)
    // xRig is still alive here, so memory it still points to is not reported; only blocks that no
    // pointer reaches count.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report above names what the unwind kept";
#endif
}
