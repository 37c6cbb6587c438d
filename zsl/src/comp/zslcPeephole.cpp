#include "zslcPeephole.h"

#include "zslOpcodes.h"
#include "zslProgramProcs.h"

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
    explicit CPeepholePass(CProcCode& p_rxProc)
        : m_rxProc(p_rxProc), m_iCount(p_rxProc.m_viCode.NumEntries())
    {
    }

    void Run()
    {
        CollectJumps();
        m_viMarks.Allocate(m_iCount);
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
        m_vxJumps.AddEntry(SJumpRecord{p_iWordPos, iTarget, iTarget});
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
            m_viMarks[p_iStart + i] = 1;
        }
        // A target inside the removed words lands where they were: on the
        // word that follows them.
        for (SJumpRecord& rxJump : m_vxJumps) {
            if (rxJump.m_iInitial > p_iStart) {
                const int32_t iInside = rxJump.m_iInitial - p_iStart;
                rxJump.m_iCurrent -= iInside < p_iCount ? iInside : p_iCount;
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
    void RemoveBalancedDup(int32_t p_iPos);
    int32_t FindBalancingPop(int32_t p_iPos) const;
    bool IsJumpTargetIn(int32_t p_iFirst, int32_t p_iLast) const;
    bool IsTargeted(int32_t p_iPos) const
    {
        for (const SJumpRecord& rkJump : m_vxJumps) {
            if (rkJump.m_iInitial == p_iPos) {
                return true;
            }
        }
        return false;
    }
    void Compact();

    CProcCode& m_rxProc;
    const int32_t m_iCount;
    DynArray<SJumpRecord> m_vxJumps;
    DynArray<uint8_t> m_viMarks;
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

bool CPeepholePass::IsJumpTargetIn(int32_t p_iFirst, int32_t p_iLast) const
{
    for (const SJumpRecord& rkJump : m_vxJumps) {
        const bool bWordIn = rkJump.m_iWordPos >= p_iFirst && rkJump.m_iWordPos <= p_iLast;
        const bool bTargetIn = rkJump.m_iInitial >= p_iFirst && rkJump.m_iInitial <= p_iLast;
        if (bWordIn || bTargetIn) {
            return true;
        }
    }
    return false;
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

}  // namespace

void CPeephole::Optimize(CProcCode& p_rxProc)
{
    // The pass moves words and lines together; a procedure whose tables
    // disagree is left alone rather than mismatched further.
    if (p_rxProc.m_viLines.NumEntries() != p_rxProc.m_viCode.NumEntries()) {
        return;
    }
    CPeepholePass(p_rxProc).Run();
}
