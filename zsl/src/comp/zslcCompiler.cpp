// The compiler's state and the services its pieces share.
#include "zslcCompiler.h"

#include "zslcCallShapeCache.h"

#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcChecks.h"
#include "zslcMessages.h"
#include "zslcProcCodeEmitter.h"
#include "zslcSignatures.h"

// One compiler can serve many procedures. The uses of the shared signature tables and the call
// shape cache last as long as the object, while the per-procedure state is set up anew by
// CompileProcedure.
CCompiler::CCompiler(CZSLProcess& p_rxProcess)
    : m_rxProcess(p_rxProcess), m_pxCallShapes(std::make_unique<CCallShapeCache>())
{
    CVSignatureHash::Acquire();
    CMSignatureHash::Acquire();
}

CCompiler::~CCompiler()
{
    // Given back in the reverse of the order in which the constructor took them.
    CMSignatureHash::Release();
    CVSignatureHash::Release();
}

const CTypeMgr& CCompiler::Types() const
{
    return m_rxProcess.GetTypeMgr();
}

// Returning false lets a caller record the error and leave in one step with "return Fail(...)".
bool CCompiler::Fail(int32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine)
{
    m_xError.Set(CCompileError::kiStageCodeGen, p_iCode, p_pkText1, p_pkText2, p_iLine);
    return false;
}

YStr CCompiler::TypeText(const CTypePart& p_krType) const
{
    return Types().GetSignatureTypeText(p_krType, true);
}

void CCompiler::RecordReferencedClass(int32_t p_iTypeId)
{
    // Lower ids are ignored, so callers may pass any type id, and a class met repeatedly is still
    // listed once.
    if (p_iTypeId >= kiFirstScriptType) {
        InsertSortedUnique(m_viReferencedTypes, p_iTypeId);
    }
}

SGenContext CCompiler::MakeGenContext(bool p_bTypeOnly)
{
    SGenContext xContext;
    // Without an emitter a type-only pass has nowhere to write instructions.
    xContext.m_pxCode = p_bTypeOnly ? nullptr : m_pxCode.get();
    xContext.m_pxErrors = &m_xError;
    xContext.m_bTypeOnly = p_bTypeOnly;
    // Scratch slots begin right above the frame variables. Each context starts at this same slot,
    // so generators reuse the same cells one after the other.
    xContext.m_iFirstExtraSlot = m_iFrameSlots;
    // The callback captures this compiler, so the context must not outlive it.
    xContext.m_fnStore = [this](int32_t p_iEntry, int32_t p_iLine) {
        return m_xVars.EmitStore(p_iEntry, p_iLine, m_bStaticProc, m_xError);
    };
    return xContext;
}

void CCompiler::TakeScratchSlots(const SGenContext& p_krContext)
{
    // The largest request counts, not the sum, because the slots are reused: requests of 2, 5 and
    // 3 reserve 5.
    if (p_krContext.m_iExtraSlots > m_iScratchSlots) {
        m_iScratchSlots = p_krContext.m_iExtraSlots;
    }
    if (p_krContext.m_bUsesTemporaries) {
        m_bTemporariesPending = true;
    }
}

// Must run before anything of a new procedure is compiled, since one that failed may leave
// markers, open jump scopes and pending positions behind. The emitter and the variable table are
// not touched here; CompileProcedure replaces the one and rebuilds the other.
void CCompiler::ResetProcedureState()
{
    m_xReturnTypeSeen = CTypePart(kiTypeVoid, kiQualValue);
    m_bReturnedValue = false;
    m_vxJumpScopes.clear();
    m_viPendingReturns.clear();
    m_viPendingShortCircuits.clear();
    m_vxCleanupBlocks.clear();
    // The one marker of the procedure body, which CompileProcedure reads through front() at the
    // end.
    m_viReturnedMarkers.assign(1, 0);
    m_bJumped = false;
    m_viLoopJumpMarkers.clear();
    m_bTemporariesPending = false;
    m_iScratchSlots = 0;
    m_iFrameSizePos = -1;
    m_iFrameSlots = 0;
    m_iResultSlot = 0;
    m_viReferencedTypes.Clear();
}

namespace {

// Frame slots of the variables: parameters copied into the frame and locals.
int32_t CountFrameSlots(const CVarTable& p_krVars)
{
    int32_t iCount = 0;
    for (int32_t i = 0; i < p_krVars.NumEntries(); ++i) {
        iCount += p_krVars.GetEntry(i).m_iKind == kiVarFrame ? 1 : 0;
    }
    return iCount;
}

bool IsJumpOpcode(uint32_t p_iOpcode)
{
    // The conditional jumps are tested as a range, so their opcodes must stay together between
    // OP_JE and OP_JLE.
    return p_iOpcode == OP_JMP || p_iOpcode == OP_LCALL || (p_iOpcode >= OP_JE && p_iOpcode <= OP_JLE);
}

// A forward jump whose target was never patched would send the interpreter
// far outside the procedure.
bool HasUnpatchedJump(const CProcCode& p_krCode)
{
    const int32_t iCount = p_krCode.m_viCode.NumEntries();
    // Steps by instruction length, so operand words are not decoded as opcodes. A constant that
    // happens to equal kiJumpPlaceholder in another kind of instruction is not taken for a missing
    // target.
    for (int32_t i = 0; i < iCount; i += GetInstructionLength(GetOpcode(p_krCode.m_viCode[i]))) {
        const uint32_t iOpcode = GetOpcode(p_krCode.m_viCode[i]);
        if (!IsJumpOpcode(iOpcode)) {
            continue;
        }
        // Looks at each operand word, because an LCALL carries the block position first and the
        // jump target after it.
        for (int32_t j = 1; j < GetInstructionLength(iOpcode) && i + j < iCount; ++j) {
            if (p_krCode.m_viCode[i + j] == kiJumpPlaceholder) {
                return true;
            }
        }
    }
    return false;
}

// Parameters copied into the frame own their copy (a reference or an
// assigned instance); nothing else frees it.
void EmitParamCopyDestructors(const CVarTable& p_krVars, CProcCodeEmitter& p_rxCode)
{
    for (int32_t i = 0; i < p_krVars.NumEntries(); ++i) {
        const CVarEntry& krEntry = p_krVars.GetEntry(i);
        // Locals share the kind kiVarFrame but have no parameter position; EmitScopeDestructors
        // takes care of them.
        if (krEntry.m_iKind != kiVarFrame || krEntry.m_iPosition < 0) {
            continue;
        }
        // Pointers, references and types below kiFirstWrapperType take the simple form; an
        // instance held by value needs OP_DESTROYVAR.
        const bool bSimple = krEntry.m_iQualifier != kiQualValue || krEntry.m_xType.m_iTypeId < kiFirstWrapperType;
        p_rxCode.Emit(-1, bSimple ? OP_DESTROYVARSIMPLE : OP_DESTROYVAR, krEntry.m_iSlot);
    }
}

// The class pass resolves the parameter types into the method table; the
// frame setup reads them from the procedure's own parameters.
void TakeResolvedParamTypes(const CScriptClassDesc& p_krClass, CProcBase& p_rxProc)
{
    const CMethodEntry* pkEntry = p_krClass.m_xMethods.GetOwnEntry(p_rxProc.m_iMethodSlot);
    // The loop below reads both lists with one index, so differing lengths leave the parameters as
    // they are.
    if (pkEntry == nullptr || pkEntry->m_xSignature.m_vxParams.NumEntries() != p_rxProc.m_xParams.Count()) {
        return;
    }
    int32_t iIndex = 0;
    for (CProcParam* pxParam : p_rxProc.m_xParams) {
        // A negative id means not yet resolved; a type that is already known is kept.
        if (pxParam->m_xType.m_iTypeId < 0) {
            pxParam->m_xType = pkEntry->m_xSignature.m_vxParams[iIndex];
        }
        ++iIndex;
    }
}

}  // namespace

// The order matters: loops are expanded and parameter types resolved before the variable table is
// built from them, the frame counts are read from that table, the body comes next, and the
// epilogue patches what was unknown until then. Optimization runs last, on code whose jumps are
// complete.
bool CCompiler::CompileProcedure(CScriptClassDesc& p_rxClass, CProcBase& p_rxProc, CProcCode& p_rxCode,
                                 const CTypePart& p_krReturnType)
{
    ResetProcedureState();
    m_pxClass = &p_rxClass;
    m_pxCode = std::make_unique<CProcCodeEmitter>(p_rxCode, &m_xError);
    m_xError.SetFileName(m_pxCode->GetSourceFileName());
    if (p_rxProc.IsKind(NK_Proc)) {
        m_bStaticProc = static_cast<const CProcDecl&>(p_rxProc).m_bStatic;
    } else if (p_rxProc.IsKind(NK_Constructor | NK_Destructor)) {
        // A constructor or destructor works on an instance, so neither is static.
        m_bStaticProc = false;
    } else {
        return Fail(kiMsgInternal, "unexpected nodetype", "", p_rxProc.m_iLine);
    }
    // Expansion adds the int variable of each iteration loop to the tree; done after Build, that
    // variable would have no entry and CompileVarDecl would fail.
    ExpandIterLoops(p_rxProc.m_xBody);
    TakeResolvedParamTypes(p_rxClass, p_rxProc);
    if (!m_xVars.Build(&p_rxClass, &p_rxProc.m_xBody, p_rxProc.m_xParams, *m_pxCode, p_rxProc.m_iLine, m_iFrameSizePos,
                       m_xError)) {
        return false;
    }
    m_iFrameSlots = CountFrameSlots(m_xVars);
    m_iResultSlot = p_rxProc.m_xParams.Count();
    if (!CompileStatementList(p_rxProc.m_xBody, p_krReturnType) || !EmitEpilogue(p_rxProc, p_krReturnType)) {
        return false;
    }
    // Adds the classes the variable table noted to those recorded while the statements were
    // compiled.
    for (int32_t iType : m_xVars.GetReferencedTypes()) {
        RecordReferencedClass(iType);
    }
    // Checked after the epilogue, which patches the pending returns, and before the optimizer gets
    // to work on the code.
    if (HasUnpatchedJump(p_rxCode) || !m_viPendingShortCircuits.empty()) {
        return Fail(kiMsgInternal, "unpatched jump target in ", p_rxCode.m_sName.c_str(), p_rxProc.m_iLine);
    }
    if (m_bOptimize) {
        m_pxCode->Optimize();
    }
    // Some path returned a value, but the end of the body can still be reached. A procedure
    // without any value return has already failed in EmitEpilogue.
    if (m_bReturnedValue && m_viReturnedMarkers.front() == 0) {
        return Fail(kiMsgNotAllPathsReturn, "", "", p_rxProc.m_iLine);
    }
    return !m_pxCode->HasOverflow();
}

// Gives each variable that was loaded as a reference one shared reference slot: its prologue
// placeholder becomes the creating instruction and the recorded loads become loads of that slot.
// It must follow the body, when the loads and the scratch slot count are final.
void CCompiler::EmitReferenceFixups()
{
    const int32_t iFirstSlot = m_iFrameSlots + m_iScratchSlots;
    int32_t iUsed = 0;
    for (int32_t i = 0; i < m_xVars.NumEntries(); ++i) {
        CVarEntry& rxEntry = m_xVars.GetEntry(i);
        // A variable never loaded this way takes no slot and keeps its placeholder unchanged.
        if (rxEntry.m_viRefLoads.NumEntries() == 0 || rxEntry.m_iPlaceholderPos < 0) {
            continue;
        }
        // The prologue pushes the references in table order, right above the
        // locals and the scratch slots.
        const int32_t iSlot = iFirstSlot + iUsed++;
        const uint32_t iOpcode = rxEntry.IsLocal() ? OP_CRESIMPLEORG : OP_CRESIMPLEORGP;
        m_pxCode->SetWord(-1, rxEntry.m_iPlaceholderPos, iOpcode, rxEntry.m_iSlot);
        for (int32_t iPos : rxEntry.m_viRefLoads) {
            m_pxCode->SetWord(-1, iPos, OP_LDVAR, iSlot);
        }
        m_pxCode->Emit(-1, OP_DESTROYVARSIMPLE, iSlot);
    }
    if (iUsed > 0) {
        // The references lie on top of the stack, so they are popped before the scratch slots.
        m_pxCode->Emit(-1, OP_POPN, iUsed);
    }
}

// Takes the frame down from the top: references, scratch slots, then the variables after their
// destructors have run. It also fills in the frame size and the targets of the return jumps.
bool CCompiler::EmitEpilogue(const CProcBase& p_krProc, const CTypePart& p_krReturnType)
{
    // Taken before the first epilogue instruction, so a return runs the whole teardown, including
    // the release of the references.
    const int32_t iEpilogue = m_pxCode->GetPos();
    EmitReferenceFixups();
    // The prologue reserved this word, as the number of scratch slots is known only after the
    // body.
    m_pxCode->SetWord(-1, m_iFrameSizePos, OP_PUSHN, m_xVars.GetLocalSlotCount() + m_iScratchSlots);
    if (m_iScratchSlots > 0) {
        m_pxCode->Emit(-1, OP_POPN, m_iScratchSlots);
    }
    m_xVars.EmitScopeDestructors(&p_krProc, false, -1);
    EmitParamCopyDestructors(m_xVars, *m_pxCode);
    // This count includes the parameters copied into the frame as well as the locals.
    m_pxCode->Emit(-1, OP_POPN, m_iFrameSlots);
    // The seen type is either the initial void or the declared type stored by CompileReturn. A
    // mismatch therefore means that a procedure declared with a result, say int, has no return
    // with a value.
    const bool bSame = m_xReturnTypeSeen.m_iTypeId == p_krReturnType.m_iTypeId &&
                       m_xReturnTypeSeen.IsPointer() == p_krReturnType.IsPointer();
    if (!bSame) {
        return Fail(kiMsgReturnType, TypeText(p_krReturnType).c_str(), TypeText(m_xReturnTypeSeen).c_str(),
                    p_krProc.m_iLine);
    }
    m_pxCode->Emit(-1, OP_RET, 0);
    PatchTargets(m_viPendingReturns, iEpilogue);
    return true;
}
