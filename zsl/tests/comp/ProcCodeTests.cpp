/*
 * Tests how procedure bytecode is emitted, shortened by the peephole pass and archived. A
 * CProcCode holds the code words and a parallel list of line numbers, and the tests compare these
 * lists after each kind of operation. Peephole cases are written as assembler text on both sides
 * and compared as assembled words. Jump targets are word indexes, so the cases have to follow each
 * removed or moved word.
 */
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zslcPeephole.h"
#include "zslcProcCodeEmitter.h"
#include "zsltest/ZslAsm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> WordsOf(const CProcCode& p_krProc)
{
    const DynArray<uint32_t, 64>& rkCode = p_krProc.m_viCode;
    return std::vector<uint32_t>(rkCode.GetData(), rkCode.GetData() + rkCode.NumEntries());
}

std::vector<int32_t> LinesOf(const CProcCode& p_krProc)
{
    const DynArray<int32_t, 256>& rkLines = p_krProc.m_viLines;
    return std::vector<int32_t>(rkLines.GetData(), rkLines.GetData() + rkLines.NumEntries());
}

// A procedure holding the assembled words, each on the line of its index.
void Fill(CProcCode& po_rxProc, const std::string& p_krSource)
{
    int32_t iLine = 0;
    for (uint32_t iWord : zsltest::Asm(p_krSource)) {
        po_rxProc.m_viCode.AddEntry(iWord);
        po_rxProc.m_viLines.AddEntry(iLine++);
    }
}

TEST(ProcCodeEmitter, AppendsKeepOneLineEntryPerWord)
{
    CProcCode xProc(nullptr, YStr("f"));
    CProcCodeEmitter xEmit(xProc);
    EXPECT_TRUE(xEmit.Emit(7, OP_PUSH, 0));
    xEmit.EmitWord(1234);
    EXPECT_TRUE(xEmit.Emit(8, OP_LDVAR, 65535));
    xEmit.EmitFloat(1.5f);
    // An instruction is opcode << 16 | operand, so LDVAR 65535 fills the low half completely. Raw
    // and float words go in unchanged, 1.5f as its bit pattern 0x3FC00000, and get the line entry
    // -1.
    EXPECT_EQ(WordsOf(xProc), (std::vector<uint32_t>{16u << 16, 1234u, (3u << 16) | 0xFFFFu, 0x3FC00000u}));
    EXPECT_EQ(LinesOf(xProc), (std::vector<int32_t>{7, -1, 8, -1}));
    EXPECT_EQ(xEmit.GetPos(), 4);

    // Patching: a negative line leaves the entry, a raw word keeps it too.
    EXPECT_TRUE(xEmit.SetWord(-1, 0, OP_JMP, 0));
    // The line comes before the position: word 2 becomes STVAR 9 and its line entry changes from 8
    // to 3.
    EXPECT_TRUE(xEmit.SetWord(3, 2, OP_STVAR, 9));
    EXPECT_TRUE(xEmit.SetRawWord(1, 77));
    EXPECT_EQ(WordsOf(xProc), (std::vector<uint32_t>{60u << 16, 77u, (4u << 16) | 9u, 0x3FC00000u}));
    EXPECT_EQ(LinesOf(xProc), (std::vector<int32_t>{7, -1, 3, -1}));
    EXPECT_FALSE(xEmit.HasOverflow());
}

TEST(ProcCodeEmitter, InstructionsTheInterpreterDecodesGetItsWords)
{
    struct SCase
    {
        const char* m_pkWhat;
        void (*m_pfEmit)(CProcCodeEmitter&);
        std::vector<uint32_t> m_viWords;
    };
    // In the array row 0x7FFF << 16 | 5 gives 0x7FFF0005, and the pointer flag sets the top bit,
    // which makes 0xFFFF0005. That leaves 15 bits for the slot.
    const SCase kaxCases[] = {
        {"NEW: type, constructor slot << 16 | argument count",
         [](CProcCodeEmitter& rxE) { rxE.EmitNew(1, 8200, 3, 2); },
         {(78u << 16) | 8200u, (3u << 16) | 2u}},
        {"NEWNAT: plain type, a skipped word",
         [](CProcCodeEmitter& rxE) { rxE.EmitNewNative(1, 3); },
         {(79u << 16) | 3u, 0u}},
        {"INPCOPY: type id operand, temporary flag word",
         [](CProcCodeEmitter& rxE) { rxE.EmitInPlaceCopy(1, 8195, true); },
         {(105u << 16) | 8195u, 1u}},
        {"LDRSMEMBERPTRB: member operand, base steps word",
         [](CProcCodeEmitter& rxE) { rxE.EmitBaseStaticMember(1, 4, 2); },
         {(13u << 16) | 4u, 2u}},
        {"CONSTRUCTARRAY: slot << 16 | size | pointer bit",
         [](CProcCodeEmitter& rxE) { rxE.EmitConstructArray(1, 8193, 0x7FFF, 5, true); },
         {(112u << 16) | 8193u, 0xFFFF0005u}},
        {"STPARAMP: one word", [](CProcCodeEmitter& rxE) { rxE.EmitStoreThroughParam(1, 2); }, {(7u << 16) | 2u}},
        {"CTPARAM: method index, none as 0xFFFF",
         [](CProcCodeEmitter& rxE) {
             rxE.EmitCompareParam(1, 12);
             // Unlike the negative CAST operand in the next test, -1 is accepted here and stored
             // as 0xFFFF without raising the overflow flag.
             rxE.EmitCompareParam(1, -1);
         },
         {(116u << 16) | 12u, (116u << 16) | 0xFFFFu}},
    };
    for (const SCase& rkCase : kaxCases) {
        CProcCode xProc(nullptr, YStr("f"));
        CProcCodeEmitter xEmit(xProc);
        rkCase.m_pfEmit(xEmit);
        EXPECT_EQ(WordsOf(xProc), rkCase.m_viWords) << rkCase.m_pkWhat;
        // The words walk as whole instructions of the shared table.
        size_t iPos = 0;
        // Steps from opcode to opcode by the table's lengths. If NEW counted as one word, the walk
        // would take its slot word for an opcode.
        while (iPos < rkCase.m_viWords.size()) {
            iPos += static_cast<size_t>(GetInstructionLength(GetOpcode(rkCase.m_viWords[iPos])));
        }
        EXPECT_EQ(iPos, rkCase.m_viWords.size()) << rkCase.m_pkWhat;
        EXPECT_FALSE(xEmit.HasOverflow()) << rkCase.m_pkWhat;
    }
}

TEST(ProcCodeEmitter, ValuesBeyondTheirFieldAreReportedNotCut)
{
    struct SCase
    {
        const char* m_pkWhat;
        bool (*m_pfEmit)(CProcCodeEmitter&);
        int32_t m_iWords;
    };
    // 65536 needs 17 bits in a 16-bit field, and array slot 0x8000 would land on the bit that
    // marks a pointer. The patch row adds no word, since position 0 does not exist in an empty
    // procedure.
    const SCase kaxCases[] = {
        {"operand 65536", [](CProcCodeEmitter& rxE) { return rxE.Emit(4, OP_LDVAR, 65536); }, 1},
        {"negative operand", [](CProcCodeEmitter& rxE) { return rxE.Emit(4, OP_CAST, -1); }, 1},
        {"constructor slot", [](CProcCodeEmitter& rxE) { return rxE.EmitNew(4, 8192, 70000, 0); }, 2},
        {"argument count", [](CProcCodeEmitter& rxE) { return rxE.EmitPairWord(4, 0, 65536); }, 1},
        {"array slot over 15 bits",
         [](CProcCodeEmitter& rxE) { return rxE.EmitConstructArray(4, 1, 0x8000, 0, false); }, 2},
        {"type id", [](CProcCodeEmitter& rxE) { return rxE.EmitInPlaceCopy(4, 70000, false); }, 2},
        {"patch outside the code", [](CProcCodeEmitter& rxE) { return rxE.SetWord(4, 0, OP_NOP, 0); }, 0},
    };
    for (const SCase& rkCase : kaxCases) {
        CProcCode xProc(nullptr, YStr("f"));
        CCompileError xErrors;
        // The procedure has no class to take a file name from, so the a.zsl expected in the
        // message comes from here.
        xErrors.SetFileName(YStr("a.zsl"));
        CProcCodeEmitter xEmit(xProc, &xErrors);
        EXPECT_FALSE(rkCase.m_pfEmit(xEmit)) << rkCase.m_pkWhat;
        EXPECT_TRUE(xEmit.HasOverflow()) << rkCase.m_pkWhat;
        // The words still go in, so later positions stay right.
        EXPECT_EQ(xEmit.GetPos(), rkCase.m_iWords) << rkCase.m_pkWhat;
        EXPECT_EQ(xProc.m_viLines.NumEntries(), rkCase.m_iWords) << rkCase.m_pkWhat;
        const std::string sMessage = xErrors.GetMessage().c_str();
        EXPECT_EQ(sMessage.rfind("(CodeGen) a.zsl: ", 0), 0u) << sMessage;
        EXPECT_NE(sMessage.find("internal error: "), std::string::npos) << sMessage;
    }
    CProcCode xProc(nullptr, YStr("f"));
    CCompileError xErrors;
    CProcCodeEmitter xEmit(xProc, &xErrors);
    xEmit.Emit(4, OP_LDVAR, 65536);
    const std::string sMessage = xErrors.GetMessage().c_str();
    EXPECT_NE(sMessage.find("operand 65536 exceeds word boundaries"), std::string::npos) << sMessage;
}

TEST(ProcCodeEmitter, SourceFileNameComesFromTheClassRecord)
{
    CProcCode xLoose(nullptr, YStr("f"));
    EXPECT_STREQ(CProcCodeEmitter(xLoose).GetSourceFileName().c_str(), "<nofilename>");

    CZSLProcess xProcess;
    zsltest::CAsmClass xClass(xProcess);
    // The class stores the record index and the process stores the name under it, so both have to
    // use the same 3.
    xClass.GetDesc()->m_iSourceRecord = 3;
    xProcess.SetSourceFileName(3, YStr("scripts/a.zsl"));
    CProcCode xOwned(xClass.GetDesc(), YStr("g"));
    EXPECT_STREQ(CProcCodeEmitter(xOwned).GetSourceFileName().c_str(), "scripts/a.zsl");
}

// Labels may be named differently on the two sides, since they are resolved to word positions
// before the comparison.
struct SPeepholeCase
{
    const char* m_pkIn;
    const char* m_pkOut;
};

// ISGZ; JZ jumps when the value is not above zero, which JLE does in one instruction. TOBOOL may
// vanish before JZ and JNZ, which ask only for zero or not, but stays before JG, where the sign
// counts. With 0 pushed first, ICMP keeps the sign of the loaded value, so for a variable of -4
// JLE jumps with or without the compare.
TEST(Peephole, RewritesAsTheTableSays)
{
    // The DUP rows depend on which value POP removes. With 2 on the stack and 3 from IINPUT, the
    // storing row goes 2 2, 2 2 3, 2 5, stores 5, and POP drops the old 2; without DUP and POP the
    // same 5 is stored and the stack ends equally empty. Without the store, POP drops the sum and
    // leaves 2, while the shortened code would leave 5, so that row is kept.
    const SPeepholeCase kaxCases[] = {
        {"LDVAR 3; POP", ""},
        {"LDPARAM 1; POP; LDMEMBER 2; POP; LDSTCMEMBER 0; POP; RET", "RET"},
        {"LDRMEMBER 1; POP", "LDRMEMBER 1; POP"},
        {"POP; POP; POP", "POPN 3"},
        {"POPV; POPV; RET", "POPVN 2; RET"},
        {"POP; POPV", "POP; POPV"},
        {"PUSHN 0; POPN 0; PUSHN 2; RET", "PUSHN 2; RET"},
        {"LNOT; JZ e; IINPUT; e: RET", "JNZ e; IINPUT; e: RET"},
        {"TOBOOL; JNZ e; IINPUT; e: RET", "JNZ e; IINPUT; e: RET"},
        {"TOBOOL; JZ e; IINPUT; e: RET", "JZ e; IINPUT; e: RET"},
        {"ISGZ; JZ e; e: RET", "JLE e; e: RET"},
        {"ISLZ; JZ e; e: RET", "JGE e; e: RET"},
        {"ISGEZ; JZ e; e: RET", "JL e; e: RET"},
        {"ISLEZ; JZ e; e: RET", "JG e; e: RET"},
        {"ISLEZ; JNZ e; e: RET", "ISLEZ; JNZ e; e: RET"},
        {"JMP n; n: RET", "RET"},
        {"JMP e; RET; e: RET", "JMP e; RET; e: RET"},
        {"NOP; NOP; NOP; RET", "RET"},
        {"DUP; STVAR 1; POP; RET", "STVAR 1; RET"},
        {"DUP; IINPUT; IADD; STVAR 1; POP; RET", "IINPUT; IADD; STVAR 1; RET"},
        {"DUP; IINPUT; IADD; POP; RET", "DUP; IINPUT; IADD; POP; RET"},
        {"DUP; CALL 3; POP; RET", "DUP; CALL 3; POP; RET"},
        {"DUP; POPN 2; POP", "DUP; POPN 2; POP"},
        {"DUP; RET", "DUP; RET"},
        {"PUSH 0; LDVAR 2; ICMP; JZ e; e: RET", "LDVAR 2; JZ e; e: RET"},
        {"PUSH 0; LDPARAM 1; BCMP; JNZ e; LDMEMBER 0; e: RET", "LDPARAM 1; JNZ e; LDMEMBER 0; e: RET"},
        {"PUSH 0; LDVAR 2; ICMP; JLE e; e: RET", "LDVAR 2; JLE e; e: RET"},
        {"PUSH 0; LDVAR 2; ICMP; TOBOOL; JZ e; e: RET", "LDVAR 2; JZ e; e: RET"},
        {"PUSH 0; LDVAR 2; ICMP; TOBOOL; JG e; e: RET", "PUSH 0; LDVAR 2; ICMP; TOBOOL; JG e; e: RET"},
        // Only a 0 below a plain load, compared for a jump, gives the value
        // itself: a member load pushes its holder, a stored compare is a
        // narrowed int.
        {"PUSH 0; LDMEMBER 1; ICMP; JZ e; e: RET", "PUSH 0; LDMEMBER 1; ICMP; JZ e; e: RET"},
        {"PUSH 0; LDVAR 2; ICMP; STVAR 3; RET", "PUSH 0; LDVAR 2; ICMP; STVAR 3; RET"},
        {"PUSH 1; LDVAR 2; ICMP; JZ e; e: RET", "PUSH 1; LDVAR 2; ICMP; JZ e; e: RET"},
        {"PUSH 0; IINPUT; ICMP; JZ e; e: RET", "PUSH 0; IINPUT; ICMP; JZ e; e: RET"},
        {"PUSH 0; LDVAR 2; ISUB; JZ e; e: RET", "PUSH 0; LDVAR 2; ISUB; JZ e; e: RET"},
        {"PUSH 0; LDVAR 2; RCMP; JZ e; e: RET", "PUSH 0; LDVAR 2; RCMP; JZ e; e: RET"},
    };
    for (const SPeepholeCase& rkCase : kaxCases) {
        CProcCode xProc(nullptr, YStr("f"));
        Fill(xProc, rkCase.m_pkIn);
        CProcCodeEmitter(xProc).Optimize();
        EXPECT_EQ(WordsOf(xProc), zsltest::Asm(rkCase.m_pkOut)) << rkCase.m_pkIn;
    }
}

// A target counts words from the start of the procedure. In the first row e is 4, after JMP, its
// target, LDVAR and POP; with LDVAR and POP gone RET sits at 2 and the target follows. LCALL
// carries two such words, each adjusted by itself.
TEST(Peephole, JumpTargetsFollowTheRemovedWords)
{
    // A jump that lands inside a pattern arrives without having run its first words. With p on the
    // POP, removing LDVAR 1 and POP would take away a POP that the jump's path still needs.
    const SPeepholeCase kaxCases[] = {
        {"JMP e; LDVAR 1; POP; e: RET", "JMP e; e: RET"},
        {"t: LDVAR 1; POP; IINPUT; JNZ t; RET", "t: IINPUT; JNZ t; RET"},
        {"IINPUT; JZ e; POP; POP; e: RET", "IINPUT; JZ e; POPN 2; e: RET"},
        {"LCALL b, c; NOP; c: RET; b: LRET", "LCALL b, c; c: RET; b: LRET"},
        {"LCALL b, -1; NOP; RET; NOP; b: LRET", "LCALL b, -1; RET; b: LRET"},
        // A jump whose balancing POP lies inside the DUP's range keeps both.
        {"DUP; t: STVAR 1; POP; JMP t", "DUP; t: STVAR 1; POP; JMP t"},
        // A DUP feeding a conditional jump: the jump's path skips the POP.
        {"DUP; JZ e; POP; IINPUT; e: RET", "DUP; JZ e; POP; IINPUT; e: RET"},
        // A jump into removed NOPs lands on the word after them.
        {"JMP m; NOP; m: NOP; RET", "JMP m; m: RET"},
        // A jump onto the second word of a rewrite keeps that word.
        {"JMP p; LDVAR 1; p: POP; RET", "JMP p; LDVAR 1; p: POP; RET"},
        {"JMP p; POP; p: POP; RET", "JMP p; POP; p: POP; RET"},
        {"IINPUT; JMP j; ISGZ; j: JZ e; e: RET", "IINPUT; JMP j; ISGZ; j: JZ e; e: RET"},
        // A loop head on the PUSH moves to the load; one on the load or the
        // compare arrives with another stack and keeps the words.
        {"t: PUSH 0; LDVAR 1; ICMP; JNZ t; RET", "t: LDVAR 1; JNZ t; RET"},
        {"PUSH 0; t: LDVAR 1; ICMP; JNZ t; RET", "PUSH 0; t: LDVAR 1; ICMP; JNZ t; RET"},
        {"PUSH 0; LDVAR 1; t: ICMP; JNZ t; RET", "PUSH 0; LDVAR 1; t: ICMP; JNZ t; RET"},
        {"JMP j; PUSH 0; LDVAR 1; ICMP; j: JNZ e; e: RET", "JMP j; PUSH 0; LDVAR 1; ICMP; j: JNZ e; e: RET"},
        // Targets at the end of the code and past it move by every removed
        // word before them; a negative one stays.
        {"JMP 5; LDVAR 1; POP; RET", "JMP 3; RET"},
        {"JMP 9; LDVAR 1; POP; RET", "JMP 7; RET"},
        {"LCALL b, 40; NOP; NOP; b: LRET", "LCALL b, 38; b: LRET"},
        {"JMP -3; NOP; RET", "JMP -3; RET"},
    };
    for (const SPeepholeCase& rkCase : kaxCases) {
        CProcCode xProc(nullptr, YStr("f"));
        Fill(xProc, rkCase.m_pkIn);
        CProcCodeEmitter(xProc).Optimize();
        EXPECT_EQ(WordsOf(xProc), zsltest::Asm(rkCase.m_pkOut)) << rkCase.m_pkIn;
    }
}

// With the test behind the body, a round runs one jump, JNZ b, where it ran JZ e and JMP t before.
// The opening JMP c still puts the test before the first round, so a loop may run zero times. The
// condition is inverted because the jump now leads back into the loop: JZ becomes JNZ, JGE becomes
// JL.
TEST(Peephole, LoopsTestAtTheirEnd)
{
    // A turned loop keeps its word count. The first row has nine words with RET at 8 on both
    // sides, so code behind the loop stays in place and only jumps to moved words get new targets.
    const SPeepholeCase kaxCases[] = {
        {"t: LDVAR 0; JZ e; LDVAR 0; DEC; STVAR 0; JMP t; e: RET",
         "JMP c; b: LDVAR 0; DEC; STVAR 0; c: LDVAR 0; JNZ b; e: RET"},
        // A for loop: continue goes to the step, break past the loop, a
        // jump from before the loop to its test.
        {"IINPUT; JNZ t; t: PUSH 5; LDVAR 0; ICMP; JGE e; IINPUT; JNZ s; IINPUT; JNZ e; s: LDVAR 0; INC; STVAR 0; "
         "JMP t; e: RET",
         "IINPUT; JNZ c; JMP c; b: IINPUT; JNZ s; IINPUT; JNZ e; s: LDVAR 0; INC; STVAR 0; c: PUSH 5; LDVAR 0; ICMP; JL b; "
         "e: RET"},
        // Nested: the inner loop turns first, then the outer one around it.
        {"o: LDVAR 0; JZ e; i: LDVAR 1; JZ n; IINPUT; STVAR 1; JMP i; n: IINPUT; STVAR 0; JMP o; e: RET",
         "JMP oc; ob: JMP ic; ib: IINPUT; STVAR 1; ic: LDVAR 1; JNZ ib; IINPUT; STVAR 0; oc: LDVAR 0; JNZ ob; e: RET"},
        // Kept: a jump into the test, a test that leaves elsewhere, a call
        // or a jump inside the test.
        {"t: LDVAR 0; m: JZ e; IINPUT; JNZ m; JMP t; e: RET", "t: LDVAR 0; m: JZ e; IINPUT; JNZ m; JMP t; e: RET"},
        {"t: LDVAR 0; JZ e; IINPUT; STVAR 0; JMP t; RET; e: RET",
         "t: LDVAR 0; JZ e; IINPUT; STVAR 0; JMP t; RET; e: RET"},
        {"t: CALLTHIS 3; IINPUT; JZ e; JMP t; e: RET", "t: CALLTHIS 3; IINPUT; JZ e; JMP t; e: RET"},
        {"t: IINPUT; JNZ x; x: IINPUT; JZ e; JMP t; e: RET", "t: IINPUT; JNZ x; x: IINPUT; JZ e; JMP t; e: RET"},
        // Two loops in a row, the first one's body jumping into the second's
        // body and out of the code: the second turns with the words the
        // first one moved.
        {"a: LDVAR 0; JZ b; IINPUT; JNZ d; LCALL d, 30; JMP a; b: LDVAR 1; JZ e; d: IINPUT; STVAR 1; JMP b; e: RET",
         "JMP ac; ab: IINPUT; JNZ d; LCALL d, 30; ac: LDVAR 0; JNZ ab; JMP bc; d: IINPUT; STVAR 1; bc: LDVAR 1; JNZ d; e: RET"},
    };
    for (const SPeepholeCase& rkCase : kaxCases) {
        CProcCode xProc(nullptr, YStr("f"));
        Fill(xProc, rkCase.m_pkIn);
        CProcCodeEmitter(xProc).Optimize();
        EXPECT_EQ(WordsOf(xProc), zsltest::Asm(rkCase.m_pkOut)) << rkCase.m_pkIn;
    }
    // The test's words keep their lines where they go.
    CProcCode xProc(nullptr, YStr("f"));
    Fill(xProc, "t: LDVAR 0; JZ e; IINPUT; STVAR 0; JMP t; e: RET");
    CPeephole::Optimize(xProc);
    EXPECT_EQ(LinesOf(xProc), (std::vector<int32_t>{0, -1, 3, 4, 0, 1, 2, 7}));
}

TEST(Peephole, LinesTravelWithTheirWords)
{
    CProcCode xProc(nullptr, YStr("f"));
    Fill(xProc, "IINPUT; LDVAR 1; POP; JMP n; n: NOP; ISGZ; JZ e; e: RET");
    CPeephole::Optimize(xProc);
    EXPECT_EQ(WordsOf(xProc), zsltest::Asm("IINPUT; JLE e; e: RET"));
    EXPECT_EQ(LinesOf(xProc), (std::vector<int32_t>{0, 7, 8, 9}));
}

TEST(Peephole, CodeEndingInsideAnInstructionIsKept)
{
    for (const char* pkSource : {"JMP 0", "IINPUT; LCALL 0, 0", "ISGZ; JZ 0"}) {
        std::vector<uint32_t> viWords = zsltest::Asm(pkSource);
        // Cuts off the last operand, so the final opcode needs more words than there are. The pass
        // must leave such code as it is, even ISGZ; JZ, which it would otherwise merge.
        viWords.pop_back();
        CProcCode xProc(nullptr, YStr("f"));
        for (uint32_t iWord : viWords) {
            xProc.m_viCode.AddEntry(iWord);
            xProc.m_viLines.AddEntry(0);
        }
        CPeephole::Optimize(xProc);
        EXPECT_EQ(WordsOf(xProc), viWords) << pkSource;
    }
}

std::vector<uint8_t> Write(CProcCode& p_rxProc)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    // DoArc serves both directions; whether it writes or reads depends on how the archive was
    // opened.
    EXPECT_TRUE(CProcCodeEmitter(p_rxProc).DoArc(xArc));
    xArc.Close();
    return xStream.m_viBytes;
}

bool Read(const std::vector<uint8_t>& p_krBytes, CProcCode& po_rxProc)
{
    tltest::ByteStream xStream(p_krBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    return CProcCodeEmitter(po_rxProc).DoArc(xArc);
}

TEST(ProcCodeArchive, RecordBytesAndLineNumberForms)
{
    CProcCode xProc(nullptr, YStr("ab"));
    CProcCodeEmitter xEmit(xProc);
    xEmit.EmitWord(0x11223344u);
    xEmit.Emit(0, OP_LDVAR, 2);
    xEmit.Emit(126, OP_POP, 0);
    xEmit.Emit(127, OP_RET, 0);
    const std::vector<uint8_t> kviExpected = {
        0x01, 0x00, 0x00, 0x00,                          // version
        0x03, 0x00, 0x00, 0x00, 'a',  'b',  0x00,        // name
        0x04, 0x00, 0x00, 0x00,                          // word count
        0x44, 0x33, 0x22, 0x11, 0x02, 0x00, 0x03, 0x00,  // words
        0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x4B, 0x00,  //
        0x04, 0x00, 0x00, 0x00,                          // line count
        0x00, 0x02, 0xFE, 0x01, 0x02,                    // -1, 0, 126, 127 stored + 1
    };
    const std::vector<uint8_t> viBytes = Write(xProc);
    EXPECT_EQ(viBytes, kviExpected);

    // Starts with another name, so the check below shows that reading replaces it.
    CProcCode xRead(nullptr, YStr("noprocspecified"));
    ASSERT_TRUE(Read(viBytes, xRead));
    EXPECT_STREQ(xRead.m_sName.c_str(), "ab");
    EXPECT_EQ(WordsOf(xRead), WordsOf(xProc));
    EXPECT_EQ(LinesOf(xRead), (std::vector<int32_t>{-1, 0, 126, 127}));
}

TEST(ProcCodeArchive, LargeLinesRoundTripInTheirByteForms)
{
    CProcCode xProc(nullptr, YStr("f"));
    CProcCodeEmitter xEmit(xProc);
    // The values sit on both sides of each limit. Plus one, 0x3FFE is 0x3FFF, the largest 14-bit
    // number, so 0x3FFF already needs three bytes. Three bytes hold 21 bits and four hold 28,
    // which makes (1 << 28) - 2 the largest line for four bytes.
    const std::vector<int32_t> kviLines = {0x3FFE, 0x3FFF, 0x1FFFFE, 0x1FFFFF, (1 << 28) - 2};
    for (int32_t iLine : kviLines) {
        xEmit.Emit(iLine, OP_NOP, 0);
    }
    const std::vector<uint8_t> viBytes = Write(xProc);
    // 2 + 3 + 3 + 4 + 4 bytes of lines after the fixed part.
    EXPECT_EQ(viBytes.size(), 4u + 6u + 4u + 20u + 4u + 16u);
    CProcCode xRead(nullptr, YStr());
    ASSERT_TRUE(Read(viBytes, xRead));
    EXPECT_EQ(LinesOf(xRead), kviLines);
}

TEST(ProcCodeArchive, MalformedRecordsAreRefused)
{
    // A valid start with version 1 and the name f, so a refusal has to come from the tail.
    const std::vector<uint8_t> kviHead = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'f', 0x00};
    struct SCase
    {
        const char* m_pkWhat;
        std::vector<uint8_t> m_viTail;
    };
    // Word and line counts must agree in both directions. 0x07 announces three more bytes but only
    // one is there, while 0x0F is refused although four bytes follow it. The word count 0x7FFFFFFF
    // is backed by a single word.
    const SCase kaxCases[] = {
        {"more lines than words", {0x01, 0, 0, 0, 0x00, 0, 0x4B, 0, 0x02, 0, 0, 0, 0x02, 0x02}},
        {"fewer lines than words", {0x02, 0, 0, 0, 0, 0, 0x4B, 0, 0, 0, 0x4B, 0, 0x01, 0, 0, 0, 0x02}},
        {"four trailing one bits", {0x01, 0, 0, 0, 0, 0, 0x4B, 0, 0x01, 0, 0, 0, 0x0F, 0, 0, 0, 0}},
        {"number cut short", {0x01, 0, 0, 0, 0, 0, 0x4B, 0, 0x01, 0, 0, 0, 0x07, 0x00}},
        {"lines missing", {0x01, 0, 0, 0, 0, 0, 0x4B, 0, 0x01, 0, 0, 0}},
        {"negative word count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge word count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0x4B, 0}},
        {"negative line count", {0x00, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const SCase& rkCase : kaxCases) {
        std::vector<uint8_t> viBytes = kviHead;
        viBytes.insert(viBytes.end(), rkCase.m_viTail.begin(), rkCase.m_viTail.end());
        CProcCode xRead(nullptr, YStr());
        // Only the verdict is checked; what a refused record leaves in xRead is not pinned down.
        EXPECT_FALSE(Read(viBytes, xRead)) << rkCase.m_pkWhat;
    }
}

}  // namespace
