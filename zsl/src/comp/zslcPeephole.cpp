#include "zslcPeephole.h"

#include "zsl/zslOpcodes.h"
#include "zsl/zslProgramProcs.h"

#include <vector>

namespace {

// A word that holds a code position: where it is, the target as emitted and
// the target after the removals so far.
struct SJumpRecord
{
    int32_t m_iWordPos;
    int32_t m_iInitial;
    int32_t m_iCurrent;
};

constexpr uint32_t kiNoOpcode = OP_COUNT;

class CPeepholePass
{
public:
    explicit CPeepholePass(CProcCode& p_rxProc) : m_rxProc(p_rxProc), m_iCount(p_rxProc.m_viCode.NumEntries()) {}

    void Run()
    {
        CollectJumps();
        m_viMarks.Allocate(m_iCount);
        MarkJumps();
        for (int32_t iPos = 0; iPos < m_iCount; iPos += Length(iPos)) {
            if (m_viMarks[iPos] == 0) {
                Rewrite(iPos);
            }
        }
        Compact();
    }

private:
    uint32_t OpAt(int32_t p_iPos) const
    {
        return p_iPos < m_iCount ? GetOpcode(m_rxProc.m_viCode[p_iPos]) : kiNoOpcode;
    }

    // The emitted length, cut at the end of the code.
    int32_t Length(int32_t p_iPos) const
    {
        const int32_t iLength = GetInstructionLength(OpAt(p_iPos));
        return iLength <= m_iCount - p_iPos ? iLength : m_iCount - p_iPos;
    }

    // An instruction whose extra words are missing is not one to rewrite.
    bool IsWhole(int32_t p_iPos) const { return GetInstructionLength(OpAt(p_iPos)) <= m_iCount - p_iPos; }

    void AddJump(int32_t p_iWordPos)
    {
        const auto iTarget = static_cast<int32_t>(m_rxProc.m_viCode[p_iWordPos]);
        m_vxJumps.push_back(SJumpRecord{p_iWordPos, iTarget, iTarget});
    }

    void CollectJumps()
    {
        for (int32_t iPos = 0; iPos < m_iCount; iPos += Length(iPos)) {
            const uint32_t iOp = OpAt(iPos);
            if (!IsWhole(iPos)) {
                continue;
            }
            if (iOp >= OP_JMP && iOp <= OP_JLE) {
                AddJump(iPos + 1);
            } else if (iOp == OP_LCALL) {
                AddJump(iPos + 1);
                if (static_cast<int32_t>(m_rxProc.m_viCode[iPos + 2]) >= 0) {
                    AddJump(iPos + 2);
                }
            }
        }
    }

    void Remove(int32_t p_iStart, int32_t p_iCount)
    {
        for (int32_t i = 0; i < p_iCount; ++i) {
            ++m_viMarks[p_iStart + i];
        }
    }

    // Flags per word, so target checks need no walk over the jumps; a
    // target at the end of the code counts too.
    void MarkJumps()
    {
        m_viJumpFlags.assign(static_cast<size_t>(m_iCount) + 1, 0);
        for (const SJumpRecord& rkJump : m_vxJumps) {
            m_viJumpFlags[static_cast<size_t>(rkJump.m_iWordPos)] |= kiJumpWordFlag;
            if (rkJump.m_iInitial >= 0 && rkJump.m_iInitial <= m_iCount) {
                m_viJumpFlags[static_cast<size_t>(rkJump.m_iInitial)] |= kiJumpTargetFlag;
            }
        }
    }

    // The next unmarked instruction after the one at p_iPos, as emitted.
    int32_t NextLive(int32_t p_iPos) const
    {
        int32_t iPos = p_iPos + Length(p_iPos);
        while (iPos < m_iCount && m_viMarks[iPos] != 0) {
            iPos += Length(iPos);
        }
        return iPos;
    }

    void SetOpcode(int32_t p_iPos, uint32_t p_iOp, uint32_t p_iOperand)
    {
        m_rxProc.m_viCode[p_iPos] = MakeInstruction(p_iOp, p_iOperand);
    }

    void Rewrite(int32_t p_iPos);
    void FoldPops(int32_t p_iPos, uint32_t p_iFoldedOp);
    void FuseTest(int32_t p_iPos, uint32_t p_iNext, uint32_t p_iNewJump);
    void DropZeroCompare(int32_t p_iPos, uint32_t p_iNext);
    void RemoveBalancedDup(int32_t p_iPos);
    int32_t FindBalancingPop(int32_t p_iPos) const;
    bool IsJumpTargetIn(int32_t p_iFirst, int32_t p_iLast) const;
    bool IsTargeted(int32_t p_iPos) const
    {
        if (p_iPos >= 0 && p_iPos <= m_iCount) {
            return (m_viJumpFlags[static_cast<size_t>(p_iPos)] & kiJumpTargetFlag) != 0;
        }
        // Positions past the end: targets there are rare, and not flagged.
        for (const SJumpRecord& rkJump : m_vxJumps) {
            if (rkJump.m_iInitial == p_iPos) {
                return true;
            }
        }
        return false;
    }
    void Compact();
    void MoveTargets();

    static constexpr uint8_t kiJumpWordFlag = 1;
    static constexpr uint8_t kiJumpTargetFlag = 2;

    CProcCode& m_rxProc;
    const int32_t m_iCount;
    // Doubling growth: the array's small fixed steps showed in profiles.
    std::vector<SJumpRecord> m_vxJumps;
    // Per word, the number of removals that took it (0: live).
    DynArray<uint8_t> m_viMarks;
    std::vector<uint8_t> m_viJumpFlags;
};

void CPeepholePass::Rewrite(int32_t p_iPos)
{
    const uint32_t iOp = OpAt(p_iPos);
    const int32_t iNextPos = p_iPos + Length(p_iPos);
    const bool bNextLive = iNextPos < m_iCount && m_viMarks[iNextPos] == 0 && IsWhole(iNextPos);
    const uint32_t iNext = bNextLive ? OpAt(iNextPos) : kiNoOpcode;
    // Rewrites that change the following instruction are only sound when no
    // jump lands on it: that path skips the instruction removed before it.
    const bool bNextTargeted = IsTargeted(iNextPos);
    switch (iOp) {
    case OP_LDVAR:
    case OP_LDPARAM:
    case OP_LDMEMBER:
    case OP_LDSTCMEMBER:
        if (iNext == OP_POP && !bNextTargeted) {
            Remove(p_iPos, 2);
        }
        break;
    case OP_PUSH:
        DropZeroCompare(p_iPos, bNextTargeted ? kiNoOpcode : iNext);
        break;
    case OP_POP:
        FoldPops(p_iPos, OP_POPN);
        break;
    case OP_POPV:
        FoldPops(p_iPos, OP_POPVN);
        break;
    case OP_PUSHN:
    case OP_POPN:
        if (GetOperand(m_rxProc.m_viCode[p_iPos]) == 0) {
            Remove(p_iPos, 1);
        }
        break;
    case OP_DUP:
        RemoveBalancedDup(p_iPos);
        break;
    case OP_LNOT:
        FuseTest(p_iPos, bNextTargeted ? kiNoOpcode : iNext, OP_JNZ);
        break;
    case OP_TOBOOL:
        if (iNext == OP_JZ || iNext == OP_JNZ) {
            Remove(p_iPos, 1);
        }
        break;
    case OP_ISGZ:
        FuseTest(p_iPos, bNextTargeted ? kiNoOpcode : iNext, OP_JLE);
        break;
    case OP_ISLZ:
        FuseTest(p_iPos, bNextTargeted ? kiNoOpcode : iNext, OP_JGE);
        break;
    case OP_ISGEZ:
        FuseTest(p_iPos, bNextTargeted ? kiNoOpcode : iNext, OP_JL);
        break;
    case OP_ISLEZ:
        FuseTest(p_iPos, bNextTargeted ? kiNoOpcode : iNext, OP_JG);
        break;
    case OP_JMP:
        if (IsWhole(p_iPos) && static_cast<int32_t>(m_rxProc.m_viCode[p_iPos + 1]) == p_iPos + 2) {
            Remove(p_iPos, 2);
        }
        break;
    case OP_NOP: {
        int32_t iEnd = p_iPos;
        while (OpAt(iEnd) == OP_NOP && m_viMarks[iEnd] == 0) {
            ++iEnd;
        }
        Remove(p_iPos, iEnd - p_iPos);
        break;
    }
    default:
        break;
    }
}

void CPeepholePass::FoldPops(int32_t p_iPos, uint32_t p_iFoldedOp)
{
    const uint32_t iOp = OpAt(p_iPos);
    int32_t iFurther = 0;
    // A jump into the run keeps the rest of it apart.
    for (int32_t iPos = NextLive(p_iPos); OpAt(iPos) == iOp && !IsTargeted(iPos); iPos = NextLive(iPos)) {
        Remove(iPos, 1);
        ++iFurther;
    }
    if (iFurther > 0) {
        SetOpcode(p_iPos, p_iFoldedOp, static_cast<uint32_t>(iFurther + 1));
    }
}

// A test whose result only feeds a JZ becomes the jump on the opposite test.
void CPeepholePass::FuseTest(int32_t p_iPos, uint32_t p_iNext, uint32_t p_iNewJump)
{
    if (p_iNext != OP_JZ) {
        return;
    }
    SetOpcode(p_iPos + 1, p_iNewJump, 0);
    Remove(p_iPos, 1);
}

// The compare leaves the top minus the one below it, so comparing a value
// with a pushed 0 leaves the value as it is when a jump takes it: "x != 0"
// as a loop or branch test. Member loads push holders, not values.
void CPeepholePass::DropZeroCompare(int32_t p_iPos, uint32_t p_iNext)
{
    if ((p_iNext != OP_LDVAR && p_iNext != OP_LDPARAM) || !IsWhole(p_iPos) || m_rxProc.m_viCode[p_iPos + 1] != 0) {
        return;
    }
    const int32_t iCompare = p_iPos + 3;
    const uint32_t iCompareOp = iCompare < m_iCount && m_viMarks[iCompare] == 0 ? OpAt(iCompare) : kiNoOpcode;
    // A TOBOOL between keeps only the zero test, which the value has too.
    int32_t iJump = iCompare + 1;
    if (OpAt(iJump) == OP_TOBOOL && m_viMarks[iJump] == 0 && !IsTargeted(iJump) &&
        (OpAt(iJump + 1) == OP_JZ || OpAt(iJump + 1) == OP_JNZ)) {
        ++iJump;
    }
    const uint32_t iJumpOp = iJump < m_iCount && m_viMarks[iJump] == 0 && IsWhole(iJump) ? OpAt(iJump) : kiNoOpcode;
    if ((iCompareOp != OP_ICMP && iCompareOp != OP_BCMP) || IsTargeted(iCompare) || iJumpOp < OP_JE ||
        iJumpOp > OP_JLE || IsTargeted(iJump)) {
        return;
    }
    Remove(iCompare, 1);
    Remove(p_iPos, 2);
}

int32_t CPeepholePass::FindBalancingPop(int32_t p_iPos) const
{
    int32_t iSum = 0;
    for (int32_t iPos = p_iPos + 1; iPos < m_iCount; iPos += Length(iPos)) {
        if (m_viMarks[iPos] != 0) {
            continue;
        }
        const uint32_t iOp = OpAt(iPos);
        if (iOp == OP_POP && iSum == -1) {
            return iPos;
        }
        const SOpcodeInfo* pkInfo = GetOpcodeInfo(iOp);
        if (pkInfo == nullptr || pkInfo->m_iBarrier != 0) {
            return -1;
        }
        const auto iOperand = static_cast<int32_t>(GetOperand(m_rxProc.m_viCode[iPos]));
        const int32_t iPops = pkInfo->m_iPops == kiOpVariableCount ? iOperand : pkInfo->m_iPops;
        int32_t iPushes = pkInfo->m_iPushes;
        if (iPushes == kiOpVariableCount) {
            iPushes = iOperand;
        } else if (iPushes == kiOpVariableCountPlusOne) {
            iPushes = iOperand + 1;
        }
        iSum -= iPops;
        if (iSum < -1) {
            return -1;
        }
        iSum += iPushes;
    }
    return -1;
}

// Whether a jump word or a jump target lies in the range (within the code).
bool CPeepholePass::IsJumpTargetIn(int32_t p_iFirst, int32_t p_iLast) const
{
    const int32_t iFirst = p_iFirst < 0 ? 0 : p_iFirst;
    const int32_t iLast = p_iLast > m_iCount ? m_iCount : p_iLast;
    for (int32_t iPos = iFirst; iPos <= iLast; ++iPos) {
        if (m_viJumpFlags[static_cast<size_t>(iPos)] != 0) {
            return true;
        }
    }
    return false;
}

// A target inside removed words lands where they were, on the word that
// follows them: every target moves down by the removed words before it.
void CPeepholePass::MoveTargets()
{
    std::vector<int32_t> viRemovedBefore(static_cast<size_t>(m_iCount) + 1, 0);
    for (int32_t i = 0; i < m_iCount; ++i) {
        viRemovedBefore[static_cast<size_t>(i) + 1] = viRemovedBefore[static_cast<size_t>(i)] + m_viMarks[i];
    }
    for (SJumpRecord& rxJump : m_vxJumps) {
        if (rxJump.m_iInitial > 0) {
            const int32_t iUpTo = rxJump.m_iInitial < m_iCount ? rxJump.m_iInitial : m_iCount;
            rxJump.m_iCurrent -= viRemovedBefore[static_cast<size_t>(iUpTo)];
        }
    }
}

void CPeepholePass::RemoveBalancedDup(int32_t p_iPos)
{
    const int32_t iPop = FindBalancingPop(p_iPos);
    if (iPop < 0 || IsJumpTargetIn(p_iPos + 1, iPop)) {
        return;
    }
    Remove(iPop, 1);
    Remove(p_iPos, 1);
}

void CPeepholePass::Compact()
{
    MoveTargets();
    for (const SJumpRecord& rkJump : m_vxJumps) {
        m_rxProc.m_viCode[rkJump.m_iWordPos] = static_cast<uint32_t>(rkJump.m_iCurrent);
    }
    int32_t iOut = 0;
    for (int32_t i = 0; i < m_iCount; ++i) {
        if (m_viMarks[i] == 0) {
            m_rxProc.m_viCode[iOut] = m_rxProc.m_viCode[i];
            m_rxProc.m_viLines[iOut] = m_rxProc.m_viLines[i];
            ++iOut;
        }
    }
    m_rxProc.m_viCode.SetArraySize(iOut);
    m_rxProc.m_viLines.SetArraySize(iOut);
}

// Turns "L: cond; Jcc E; body; JMP L; E:" into "JMP C; B: body; C: cond;
// Jcc' B; E:", the opposite jump: the same words, the same instructions run
// in the same order, but a pass of the loop takes one jump less. Only for a
// test of a few whole instructions without jumps that no jump enters.
class CLoopInverter
{
public:
    explicit CLoopInverter(CProcCode& p_rxProc) : m_rxProc(p_rxProc) {}

    void Run()
    {
        // The position words are found once; each inversion moves its own.
        if (!CollectPositionWords(m_viWords)) {
            return;
        }
        for (int32_t iPos = 0; iPos < Count(); iPos += GetInstructionLength(OpAt(iPos))) {
            if (OpAt(iPos) == OP_JMP && iPos + 1 < Count()) {
                TryInvert(iPos);
            }
        }
    }

private:
    static constexpr int32_t kiMaxTestWords = 12;

    int32_t Count() const { return m_rxProc.m_viCode.NumEntries(); }
    uint32_t OpAt(int32_t p_iPos) const { return GetOpcode(m_rxProc.m_viCode[p_iPos]); }
    int32_t WordAt(int32_t p_iPos) const { return static_cast<int32_t>(m_rxProc.m_viCode[p_iPos]); }

    // Every word that holds a code position; false when an instruction runs
    // past the end.
    bool CollectPositionWords(std::vector<int32_t>& po_rviWords) const
    {
        for (int32_t iPos = 0; iPos < Count(); iPos += GetInstructionLength(OpAt(iPos))) {
            const uint32_t iOp = OpAt(iPos);
            if (GetInstructionLength(iOp) > Count() - iPos) {
                return false;
            }
            if ((iOp >= OP_JMP && iOp <= OP_JLE) || iOp == OP_LCALL) {
                po_rviWords.push_back(iPos + 1);
            }
            if (iOp == OP_LCALL && WordAt(iPos + 2) >= 0) {
                po_rviWords.push_back(iPos + 2);
            }
        }
        return true;
    }

    static uint32_t Opposite(uint32_t p_iJump)
    {
        switch (p_iJump) {
        case OP_JE:
            return OP_JNE;
        case OP_JZ:
            return OP_JNZ;
        case OP_JNE:
            return OP_JE;
        case OP_JNZ:
            return OP_JZ;
        case OP_JG:
            return OP_JLE;
        case OP_JL:
            return OP_JGE;
        case OP_JGE:
            return OP_JL;
        case OP_JLE:
            return OP_JG;
        default:
            return kiNoOpcode;
        }
    }

    // The position of the test's jump when [p_iHead, p_iBack) is a loop of
    // that shape; -1 otherwise.
    int32_t FindTestJump(int32_t p_iHead, int32_t p_iBack, const std::vector<int32_t>& p_krviWords) const
    {
        int32_t iJump = p_iHead;
        while (iJump < p_iBack && iJump - p_iHead < kiMaxTestWords && OpAt(iJump) < OP_JMP) {
            const SOpcodeInfo* pkInfo = GetOpcodeInfo(OpAt(iJump));
            if (pkInfo == nullptr || OpAt(iJump) == OP_LCALL || OpAt(iJump) == OP_INVALIDOP) {
                return -1;
            }
            iJump += GetInstructionLength(OpAt(iJump));
        }
        if (iJump + 2 > p_iBack || Opposite(OpAt(iJump)) == kiNoOpcode || WordAt(iJump + 1) != p_iBack + 2) {
            return -1;
        }
        for (const int32_t iWord : p_krviWords) {
            const int32_t iTarget = WordAt(iWord);
            if (iTarget > p_iHead && iTarget < iJump + 2) {
                return -1;
            }
        }
        return iJump;
    }

    void TryInvert(int32_t p_iBack)
    {
        const int32_t iHead = WordAt(p_iBack + 1);
        if (iHead < 0 || iHead >= p_iBack) {
            return;
        }
        std::vector<int32_t>& viWords = m_viWords;
        const int32_t iJump = FindTestJump(iHead, p_iBack, viWords);
        if (iJump < 0) {
            return;
        }
        const int32_t iTestWords = iJump + 2 - iHead;
        const int32_t iBodyWords = p_iBack - (iJump + 2);
        const int32_t iNewTest = iHead + 2 + iBodyWords;
        const auto MapTarget = [&](int32_t p_iTarget) {
            if (p_iTarget == iHead || p_iTarget == p_iBack) {
                return iNewTest;
            }
            return p_iTarget > iJump && p_iTarget < p_iBack ? p_iTarget - iTestWords + 2 : p_iTarget;
        };
        // Targets first, from the words where they are now.
        std::vector<int32_t> viMapped;
        viMapped.reserve(viWords.size());
        for (const int32_t iWord : viWords) {
            viMapped.push_back(MapTarget(WordAt(iWord)));
        }
        Rotate(iHead, iJump, p_iBack);
        for (size_t i = 0; i < viWords.size(); ++i) {
            const int32_t iWord = viWords[i];
            if (iWord == iJump + 1) {
                viWords[i] = iHead + 1;  // now the jump in's word, written below
                continue;
            }
            if (iWord == p_iBack + 1) {
                continue;  // now the opposite test's word, written below
            }
            const int32_t iNewWord = iWord > iJump && iWord < p_iBack ? iWord - iTestWords + 2 : iWord;
            m_rxProc.m_viCode[iNewWord] = static_cast<uint32_t>(viMapped[i]);
            viWords[i] = iNewWord;
        }
        const int32_t iNewJump = iNewTest + (iJump - iHead);
        m_rxProc.m_viCode[iHead] = MakeInstruction(OP_JMP, 0);
        m_rxProc.m_viCode[iHead + 1] = static_cast<uint32_t>(iNewTest);
        m_rxProc.m_viCode[iNewJump] = MakeInstruction(Opposite(OpAt(iNewJump)), 0);
        m_rxProc.m_viCode[iNewJump + 1] = static_cast<uint32_t>(iHead + 2);
    }

    // Words and lines of [head, back + 2) become: 2 words for the jump in
    // (on the test's line), the body, the test.
    void Rotate(int32_t p_iHead, int32_t p_iJump, int32_t p_iBack)
    {
        // Sized once: the arrays' small growth steps cost more than the move.
        const size_t iWords = static_cast<size_t>(p_iBack + 2 - p_iHead);
        std::vector<uint32_t> viCode;
        std::vector<int32_t> viLines;
        viCode.reserve(iWords);
        viLines.reserve(iWords);
        const auto Take = [&](int32_t p_iFirst, int32_t p_iEnd) {
            for (int32_t i = p_iFirst; i < p_iEnd; ++i) {
                viCode.push_back(m_rxProc.m_viCode[i]);
                viLines.push_back(m_rxProc.m_viLines[i]);
            }
        };
        Take(p_iHead, p_iHead + 2);
        Take(p_iJump + 2, p_iBack);
        Take(p_iHead, p_iJump + 2);
        for (int32_t i = 0; i < static_cast<int32_t>(viCode.size()); ++i) {
            m_rxProc.m_viCode[p_iHead + i] = viCode[i];
            m_rxProc.m_viLines[p_iHead + i] = viLines[i];
        }
        m_rxProc.m_viLines[p_iHead + 1] = -1;  // the jump's target word, as emitted
    }

    CProcCode& m_rxProc;
    std::vector<int32_t> m_viWords;
};

}  // namespace

void CPeephole::Optimize(CProcCode& p_rxProc)
{
    // The pass moves words and lines together; a procedure whose tables
    // disagree is left alone rather than mismatched further.
    if (p_rxProc.m_viLines.NumEntries() != p_rxProc.m_viCode.NumEntries()) {
        return;
    }
    CPeepholePass(p_rxProc).Run();
    CLoopInverter(p_rxProc).Run();
}
