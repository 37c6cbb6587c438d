#pragma once
// The variable table of the procedure being compiled: every name its body
// can see as a variable (members of the class and its bases, class
// constants, parameters, locals), with the slot its load and store
// instructions use. Building the table emits the frame prologue: the copies
// that give pointer and object value parameters their own frame slot, the
// frame allocation (PUSHN, its size patched when the procedure is done) and
// one NOP placeholder per plain-typed value variable, which the epilogue
// turns into CRESIMPLEORG/CRESIMPLEORGP when the variable is used by
// reference.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslType.h"
#include "zslc/zslcTree.h"

#include <cstdint>

class CClassDesc;
class CCompileError;
class CProcCodeEmitter;
class CTypeMgr;

// Entry kinds.
constexpr int32_t kiVarMember = 0;
constexpr int32_t kiVarParam = 1;
constexpr int32_t kiVarFrame = 2;  // a local, or a parameter copied into the frame
constexpr int32_t kiVarConst = 3;

// The operand a by-reference load of a plain value carries until the
// epilogue knows the slot of its reference.
constexpr int32_t kiRefLoadPlaceholder = 666;

class CVarEntry
{
public:
    YStr m_sName;
    int32_t m_iKind = kiVarMember;
    // Parameters copied into the frame: the parameter's position; -1 else.
    int32_t m_iPosition = -1;
    bool m_bDeclared = false;
    bool m_bStatic = false;
    // Members and constants: the declaring class. Locals: the node whose
    // statement list holds the declaration.
    const CClassDesc* m_pkOwnerClass = nullptr;
    const CParseNode* m_pkScope = nullptr;
    CTypePart m_xType;
    // Constants: the value index; parameters: STPARAMP's extra word.
    int32_t m_iExtra = 0;
    int32_t m_iQualifier = kiQualValue;
    int32_t m_iSlot = 0;
    // Inherited members: index over the inherited members, distance of the
    // declaring base (1 = direct base).
    int32_t m_iBaseIndex = -1;
    int32_t m_iBaseDepth = 0;
    int32_t m_iPlaceholderPos = -1;
    bool m_bPendingTemporary = false;
    // Positions of the by-reference loads (operand 666) still to be fixed.
    DynArray<int32_t> m_viRefLoads;

    bool IsLocal() const { return m_iKind == kiVarFrame && m_iPosition < 0; }
    bool IsParameter() const { return m_iKind == kiVarParam || (m_iKind == kiVarFrame && m_iPosition >= 0); }
};

class CVarTable
{
public:
    CVarTable() = default;
    CVarTable(const CVarTable&) = delete;
    CVarTable& operator=(const CVarTable&) = delete;

    // Rebuilds the table for one procedure of p_pkClass and emits its
    // prologue. p_pxBody (may be null) gets the local declaration pass.
    // False after a message in p_rxErrors (the procedure is not compiled
    // further); prefix violations do not fail it.
    bool Build(const CClassDesc* p_pkClass, CNodeList* p_pxBody, const CNodeListOf<CProcParam>& p_krParams,
               CProcCodeEmitter& p_rxCode, int32_t p_iLine, int32_t& po_riFrameSizePos, CCompileError& p_rxErrors);

    // Stores the value on top of the operand stack into entry p_iEntry
    // (store mode 0). A member from a static procedure (message 60) and a
    // class constant (message 51: a constant is no lvalue) are refused.
    bool EmitStore(int32_t p_iEntry, int32_t p_iLine, bool p_bStaticProc, CCompileError& p_rxErrors);

    // ---- names and scopes (zslcVarTableScope.cpp) ----
    // A local of p_pkScope or an enclosing node, then a parameter, a member,
    // a constant; -1 when nothing of that name is visible.
    int32_t Find(const YStr& p_krName, const CParseNode* p_pkScope) const;
    // Appends one entry per variable declaration in p_rxBody and, through
    // the nested lists, in the whole body. False after a message.
    bool DeclareLocals(CNodeList& p_rxBody, CCompileError& p_rxErrors);
    // The code generator marks a local once its declaration is reached.
    void SetDeclared(int32_t p_iEntry, bool p_bDeclared);
    // The locals of p_pkScope that need destruction get DESTROYVAR or
    // DESTROYVARSIMPLE (none with p_bQuery); whether any needs it.
    bool EmitScopeDestructors(const CParseNode* p_pkScope, bool p_bQuery, int32_t p_iLine);
    void SetPendingTemporary(int32_t p_iEntry);
    // A raw DESTROYVAR word per pending temporary; the state is cleared.
    void FlushTemporaries();
    // Loads entry p_iEntry (nothing is emitted with p_bTypeOnly) and gives
    // its type in po_rxType; constants are refused (the code generator
    // loads them). p_bAsReference asks for a reference to a plain
    // value parameter or local.
    bool EmitLoad(int32_t p_iEntry, int32_t p_iLine, bool p_bStaticProc, bool p_bAsReference, bool p_bTypeOnly,
                  CTypePart& po_rxType, CCompileError& p_rxErrors);

    int32_t NumEntries() const { return m_vxEntries.NumEntries(); }
    const CVarEntry& GetEntry(int32_t p_iIndex) const { return m_vxEntries[p_iIndex]; }
    CVarEntry& GetEntry(int32_t p_iIndex) { return m_vxEntries[p_iIndex]; }
    int32_t GetLocalSlotCount() const { return m_iLocalSlots; }
    int32_t GetParamEntryCount() const { return m_iParamEntries; }
    // Type ids of the classes whose members the procedure touched (sorted,
    // once each): the incremental rebuild's dependencies.
    const DynArray<int32_t>& GetReferencedTypes() const { return m_viReferencedTypes; }

private:
    void Reset(const CClassDesc* p_pkClass, CProcCodeEmitter& p_rxCode);
    const CTypeMgr* GetTypes() const;
    YStr SourceFile() const;
    int32_t FindAny(const YStr& p_krName) const;
    bool AddMembers(const CClassDesc& p_krOwner, int32_t p_iDepth, CCompileError& p_rxErrors, int32_t p_iLine);
    bool AddConstants(const CClassDesc& p_krOwner, CCompileError& p_rxErrors, int32_t p_iLine);
    bool AddParam(const CProcParam& p_krParam, int32_t p_iIndex, CCompileError& p_rxErrors);
    bool CopyParamIntoFrame(const CProcParam& p_krParam, int32_t p_iIndex, CVarEntry& p_rxEntry,
                            CCompileError& p_rxErrors);
    void EmitPlaceholders(int32_t p_iLine);
    bool DeclareLocal(CVarDecl& p_rxDecl, CCompileError& p_rxErrors);
    bool ResolveLocalType(CTypePart& p_rxType, int32_t p_iLine, CCompileError& p_rxErrors) const;
    void EmitMemberAccess(const CVarEntry& p_krEntry, int32_t p_iLine);
    void EmitPlainLoad(CVarEntry& p_rxEntry, uint32_t p_iOpcode, int32_t p_iLine, bool p_bAsReference);
    void AddReferencedType(const CClassDesc* p_pkClass);

    DynArray<CVarEntry, 16> m_vxEntries;
    int32_t m_iLocalSlots = 0;
    int32_t m_iParamEntries = 0;
    int32_t m_iNextCopySlot = 0;
    const CClassDesc* m_pkClass = nullptr;
    CProcCodeEmitter* m_pxCode = nullptr;
    DynArray<int32_t> m_viReferencedTypes;
};

// Whether a type lives in an operand cell without class descriptor (void to
// bitset).
inline bool IsPlainTypeId(int32_t p_iTypeId)
{
    return p_iTypeId >= kiTypeVoid && p_iTypeId <= kiTypeBitset;
}
