// Cleanup blocks and temporaries.
//
// A break, continue or return that leaves scopes with destructible locals
// calls a cleanup block (LCALL block, target): the block destroys those
// locals and its LRET goes on at the jump target. Jumps leaving the same
// scopes share one block.
#include "zslcCompiler.h"

#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"

namespace {

// The node a break or continue leaves.
const CParseNode* JumpTarget(const CParseNode& p_krStatement)
{
    const CJumpStmt& krJump = static_cast<const CJumpStmt&>(p_krStatement);
    if (krJump.m_pxTarget != nullptr) {
        return krJump.m_pxTarget;
    }
    return krJump.FindEnclosing(krJump.IsKind(NK_Continue) ? kiLoopKindMask : kiBreakKindMask);
}

}  // namespace

int32_t CCompiler::GetCleanupBlock(const CParseNode* p_pkStatement, bool p_bToProcedure)
{
    if (p_pkStatement == nullptr) {
        return -1;
    }
    const CParseNode* pkTarget = p_bToProcedure ? nullptr : JumpTarget(*p_pkStatement);
    std::vector<const CParseNode*> vpkScopes;
    const CParseNode* pkFrom = p_pkStatement;
    for (const CParseNode* pkNode = p_pkStatement->m_pxParent; pkNode != nullptr; pkNode = pkNode->m_pxParent) {
        if (pkNode->IsKind(kiProcKindMask)) {
            break;
        }
        // Reached from one of its branches or cases, an if or switch node
        // stands for its else or default part, which this path never
        // entered.
        const bool bOtherPart = pkFrom->IsKind(NK_IfBranch | NK_Case);
        if (!bOtherPart && m_xVars.EmitScopeDestructors(pkNode, true, -1)) {
            vpkScopes.push_back(pkNode);
        }
        if (pkNode == pkTarget) {
            break;
        }
        pkFrom = pkNode;
    }
    if (vpkScopes.empty()) {
        return -1;
    }
    for (const SCleanupBlock& krBlock : m_vxCleanupBlocks) {
        if (krBlock.m_vpkScopes == vpkScopes) {
            return krBlock.m_iPos;
        }
    }
    SCleanupBlock xBlock;
    xBlock.m_iPos = m_pxCode->GetPos();
    for (const CParseNode* pkScope : vpkScopes) {
        m_xVars.EmitScopeDestructors(pkScope, false, -1);
    }
    m_pxCode->EmitWord(MakeInstruction(OP_LRET, 0));
    xBlock.m_vpkScopes = std::move(vpkScopes);
    m_vxCleanupBlocks.push_back(std::move(xBlock));
    return m_vxCleanupBlocks.back().m_iPos;
}

void CCompiler::FlushTemporaries()
{
    if (m_bTemporariesPending) {
        m_pxCode->Emit(-1, OP_CLTMPRES, 0);
        m_bTemporariesPending = false;
    }
}
