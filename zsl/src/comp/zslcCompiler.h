#pragma once
// The code generator: turns the body of one script procedure (constructor,
// destructor or procedure node) into the instruction words of a CProcCode.
// Statements, loops, jumps with their forward targets and the cleanup blocks
// of scopes left early live here; the words of built-in methods and
// operators come from the built-in generators (zslcGenScalar.h,
// zslcGenObject.h, zslcIntrinsics.h), the frame and the variable stores from
// the variable table (zslcVarTable.h).
//
// A forward jump target is first emitted as kiJumpPlaceholder and patched
// when the target is known.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslMethodSig.h"
#include "zsl/zslType.h"
#include "zslc/zslcTree.h"
#include "zslcGenScalarCall.h"
#include "zslcVarTable.h"

#include <cstdint>
#include <memory>
#include <vector>

class CClassDesc;
class CProcCode;
class CProcCodeEmitter;
class CProcedureHook;
class CScriptClassDesc;
class CTypeMgr;
class CZSLProcess;
// ---- zslcCompileBuiltin.h ----
struct SCallShape;
class CCallShapeCache;

constexpr uint32_t kiJumpPlaceholder = 666666;

// What a compiled expression yields.
constexpr int32_t kiResOwnObject = 0;   // "own": the class itself
constexpr int32_t kiResBaseObject = 1;  // "super"
constexpr int32_t kiResThis = 2;
constexpr int32_t kiResConstant = 3;  // a literal or constant value
constexpr int32_t kiResTypeName = 4;
constexpr int32_t kiResProcRef = 5;
constexpr int32_t kiResValue = 6;

struct SExprResult
{
    // Type id, qualifier (value, pointer, reference) and, for arrays and
    // procrefs, the element and signature parts.
    CTypePart m_xType{kiTypeVoid, kiQualValue};
    int32_t m_iKind = kiResValue;
    // A temporary that the consumer must destroy after use.
    bool m_bTemporary = false;
    // A reference holder a script method handed out: a statement that
    // drops it destroys it like a temporary.
    bool m_bOwnedReference = false;
    // The variable table entry it was loaded from; -1: none.
    int32_t m_iVarEntry = -1;
    // Calls: the call signature and each argument's temporary flag.
    CMethodSignature m_xCallSignature;
    std::vector<bool> m_vbArgTemporaries;
};

class CCompiler
{
public:
    // Takes a use of the shared built-in type references and method
    // signatures; the destructor gives it back.
    explicit CCompiler(CZSLProcess& p_rxProcess);
    ~CCompiler();
    CCompiler(const CCompiler&) = delete;
    CCompiler& operator=(const CCompiler&) = delete;

    // Switches of the script system; both on from construction.
    void SetOptimize(bool p_bOptimize) { m_bOptimize = p_bOptimize; }
    void SetShortCircuit(bool p_bShortCircuit) { m_bShortCircuit = p_bShortCircuit; }
    // Called with every procedure before its code is generated; null: none.
    void SetProcedureHook(CProcedureHook* p_pxHook) { m_pxProcHook = p_pxHook; }
    CProcedureHook* GetProcedureHook() const { return m_pxProcHook; }

    // Compiles one procedure of p_rxClass into p_rxCode. False after a
    // message in the error record.
    bool CompileProcedure(CScriptClassDesc& p_rxClass, CProcBase& p_rxProc, CProcCode& p_rxCode,
                          const CTypePart& p_krReturnType);
    bool CompileStatementList(CNodeList& p_rxList, const CTypePart& p_krReturnType);
    // p_pkExpected (may be null): the type the context wants (return
    // value, parameter). With p_bTypeOnly nothing is emitted.
    bool CompileExpression(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                           bool p_bTypeOnly, const CTypePart* p_pkExpected);

    // Moves every iteration loop of the body into a block holding its int
    // variable and the equivalent for loop.
    void ExpandIterLoops(CNodeList& p_rxList);

    const CCompileError& GetError() const { return m_xError; }
    CCompileError& GetError() { return m_xError; }
    // Type ids of the classes this procedure referred to (called,
    // constructed, their constants or members read), sorted, once each.
    const DynArray<int32_t>& GetReferencedTypes() const { return m_viReferencedTypes; }

    // ---- the pieces (one file each; see the .cpp files) ----

    // Calls and operators (zslcCompileCall.cpp).
    bool CompileCall(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                     bool p_bTypeOnly, const CTypePart* p_pkExpected);
    // Pushes the arguments from the last to the first, then the receiver;
    // fills the argument types and temporaries.
    bool CompileOperands(const CExprToken* p_pkNode, const CParseNode* p_pkScope, bool p_bTypeOnly,
                         SExprResult& po_rxReceiver, std::vector<SExprResult>& po_rvxArgs);
    // The call of a resolved method of a script or native class
    // (zslcCompileMethod.cpp).
    bool EmitCall(const CExprToken* p_pkNode, const SExprResult& p_krReceiver, const std::vector<SExprResult>& p_krArgs,
                  bool p_bTypeOnly, SExprResult& po_rxResult);

    // Names and members (zslcCompileMember.cpp).
    bool CompileMemberAccess(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                             bool p_bTypeOnly);
    // Literals and class constants (zslcCompileLiteral.cpp).
    bool CompileLiteral(const CExprToken* p_pkNode, SExprResult& po_rxResult, bool p_bTypeOnly,
                        const CTypePart* p_pkExpected);
    bool EmitConstantLoad(const CClassDesc& p_krOwner, int32_t p_iConst, int32_t p_iLine, bool p_bTypeOnly,
                          SExprResult& po_rxResult);
    // "cast<T>(p)" (zslcCompileCast.cpp).
    bool CompileCast(const CExprToken* p_pkNode, const SExprResult& p_krArg, bool p_bTypeOnly,
                     SExprResult& po_rxResult);

    // The position of the cleanup block for the scopes a break, continue or
    // return statement leaves; -1 when none needs cleanup
    // (zslcCompileCleanup.cpp).
    int32_t GetCleanupBlock(const CParseNode* p_pkStatement, bool p_bToProcedure);
    // CLTMPRES when temporaries are pending.
    void FlushTemporaries();

    // ---- shared state and small services (zslcCompiler.cpp) ----
    CProcCodeEmitter& Code() { return *m_pxCode; }
    CVarTable& Vars() { return m_xVars; }
    CZSLProcess& Process() { return m_rxProcess; }
    const CTypeMgr& Types() const;
    CScriptClassDesc* CurrentClass() const { return m_pxClass; }
    bool IsStaticProcedure() const { return m_bStaticProc; }
    void SetTemporariesPending() { m_bTemporariesPending = true; }
    // The built-in generators' surroundings for this procedure; the
    // scratch slots they ask for are taken over by TakeScratchSlots.
    SGenContext MakeGenContext(bool p_bTypeOnly);
    void TakeScratchSlots(const SGenContext& p_krContext);
    // Records a class the procedure refers to (incremental rebuilds).
    void RecordReferencedClass(int32_t p_iTypeId);
    // Sets the error record (stage code generation) and answers false.
    bool Fail(int32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);
    // The type's text as messages show it ("int", "CUnit^").
    YStr TypeText(const CTypePart& p_krType) const;

private:
    // One open loop or switch.
    struct SJumpScope
    {
        bool m_bLoop = true;
        int32_t m_iContinueTarget = -1;
        std::vector<int32_t> m_viPendingContinues;
        std::vector<int32_t> m_viPendingBreaks;
    };
    struct SCleanupBlock
    {
        int32_t m_iPos = -1;
        std::vector<const CParseNode*> m_vpkScopes;
    };

    void ResetProcedureState();
    bool EmitEpilogue(const CProcBase& p_krProc, const CTypePart& p_krReturnType);

    // Statements (zslcCompileStmt.cpp).
    bool CompileStatement(CParseNode& p_rxNode, const CTypePart& p_krReturnType);
    bool CompileVarDecl(CVarDecl& p_rxDecl);
    bool CompileExprStatement(const CExprStmt& p_krStmt);
    bool CompileBlock(CBlockStmt& p_rxBlock, const CTypePart& p_krReturnType);
    bool CompileReturn(CReturnStmt& p_rxReturn, const CTypePart& p_krReturnType);
    bool CompileJump(CJumpStmt& p_rxJump);
    // Drops a statement value: POP, or DESTRUCTV for a temporary or an owned
    // reference.
    void DropValue(const SExprResult& p_krValue, int32_t p_iLine);

    // Branches and loops (zslcCompileFlow.cpp).
    bool CompileCondition(const CExprStmt& p_krCondition, int32_t p_iMessage);
    bool CompileIf(CIfStmt& p_rxIf, const CTypePart& p_krReturnType);
    bool CompileWhile(CWhileStmt& p_rxLoop, const CTypePart& p_krReturnType);
    bool CompileRepeat(CRepeatStmt& p_rxLoop, const CTypePart& p_krReturnType);
    bool CompileFor(CForStmt& p_rxLoop, const CTypePart& p_krReturnType);
    bool CompileSwitch(CSwitchStmt& p_rxSwitch, const CTypePart& p_krReturnType);
    bool CompileLoopBody(CNodeList& p_rxBody, const CParseNode& p_krScope, const CTypePart& p_krReturnType);
    void OpenJumpScope(bool p_bLoop, int32_t p_iContinueTarget);
    void CloseJumpScope(int32_t p_iBreakTarget);

    // Names and carets (zslcCompileExpr.cpp, zslcCompileMember.cpp).
    // A name; p_bAsReference loads a plain value local or parameter as a
    // reference to its frame slot.
    bool CompileName(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                     bool p_bTypeOnly, bool p_bAsReference);
    // The "^" marks of a compiled node.
    bool ApplyCaret(const CExprToken& p_krNode, bool p_bTypeOnly, SExprResult& p_rxResult);

    // Shared steps of statements and jumps.
    // NOP, JMP and the target word (p_iTarget, or a placeholder recorded in
    // po_pviPending); LCALL through the cleanup block when the scopes left
    // need one.
    void EmitJumpOut(const CParseNode& p_krStatement, int32_t p_iTarget, std::vector<int32_t>* po_pviPending);
    // Compiles an expression statement's value and drops it.
    bool CompileValueStatement(const CExprStmt& p_krStmt, const CParseNode* p_pkScope);
    // A nested list with its own returned marker; true in po_rbReturned when
    // every path through it returned.
    bool CompileBranchBody(CNodeList& p_rxBody, const CParseNode& p_krScope, const CTypePart& p_krReturnType,
                           bool& po_rbReturned);
    bool CompileSwitchSelector(const CSwitchStmt& p_krSwitch, int32_t& po_riType);
    bool CompileCaseValue(const CCaseClause& p_krCase, int32_t p_iSelectorType);
    void PatchTargets(const std::vector<int32_t>& p_krviWords, int32_t p_iTarget);
    bool CheckReturnValue(const CReturnStmt& p_krReturn, SExprResult& p_rxValue, const CTypePart& p_krReturnType);
    void EmitReferenceFixups();

    // Calls: operands, dispatch to the built-in generators or a class
    // method, && and ||, casts (zslcCompileCall.cpp, zslcCompileMethod.cpp).
    bool CompileCallNode(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                         bool p_bTypeOnly);
    bool CompileOperandList(const CExprToken* p_pkNode, const CParseNode* p_pkScope, bool p_bTypeOnly,
                            const std::vector<bool>* p_pkKeepReferences, SExprResult& po_rxReceiver,
                            std::vector<SExprResult>& po_rvxArgs);
    bool DispatchCall(const CExprToken* p_pkNode, const SExprResult& p_krReceiver,
                      const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                      SCallShape& po_rxShape);
    bool EmitMethodCall(const CExprToken* p_pkNode, const SExprResult& p_krReceiver,
                        const std::vector<SExprResult>& p_krArgs, bool p_bTypeOnly, SExprResult& po_rxResult,
                        SCallShape& po_rxShape);
    bool CompileShortCircuit(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                             bool p_bTypeOnly);
    bool CompileCastCall(const CExprToken* p_pkNode, const CParseNode* p_pkScope, SExprResult& po_rxResult,
                         bool p_bTypeOnly);

    CZSLProcess& m_rxProcess;
    bool m_bOptimize = true;
    bool m_bShortCircuit = true;
    CProcedureHook* m_pxProcHook = nullptr;
    // The type passes of the calls inside the outermost call being compiled
    // (m_iCallDepth deep); emptied when it is done, while its tree stands.
    std::unique_ptr<CCallShapeCache> m_pxCallShapes;
    int32_t m_iCallDepth = 0;

    // Per procedure.
    std::unique_ptr<CProcCodeEmitter> m_pxCode;
    bool m_bStaticProc = false;
    CScriptClassDesc* m_pxClass = nullptr;
    CVarTable m_xVars;
    CTypePart m_xReturnTypeSeen{kiTypeVoid, kiQualValue};
    bool m_bReturnedValue = false;
    std::vector<SJumpScope> m_vxJumpScopes;
    std::vector<int32_t> m_viPendingReturns;
    std::vector<int32_t> m_viPendingShortCircuits;
    std::vector<SCleanupBlock> m_vxCleanupBlocks;
    std::vector<uint8_t> m_viReturnedMarkers;
    bool m_bJumped = false;
    std::vector<uint8_t> m_viLoopJumpMarkers;
    bool m_bTemporariesPending = false;
    int32_t m_iScratchSlots = 0;
    int32_t m_iFrameSizePos = -1;
    int32_t m_iResultSlot = 0;
    int32_t m_iFrameSlots = 0;
    DynArray<int32_t> m_viReferencedTypes;

    CCompileError m_xError;
};
