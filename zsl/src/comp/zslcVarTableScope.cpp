// Names, scopes and locals of the variable table.
#include "zslcVarTable.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"
#include "zslcPrefixCheck.h"
#include "zslcProcCodeEmitter.h"

namespace {

void ReportScope(CCompileError& p_rxErrors, int32_t p_iCode, const YStr& p_krText1, int32_t p_iLine,
                 const char* p_pkText2 = nullptr)
{
    p_rxErrors.Set(CCompileError::kiStageCodeGen, p_iCode, p_krText1.c_str(), p_pkText2, p_iLine);
}

// Instruction operands hold 16 bits.
constexpr int32_t kiMaxOperandTypeId = 65535;

}  // namespace

// The scope loop runs outwards from p_pkScope through m_pxParent, so the innermost local of a name
// wins. With a null p_pkScope no local is looked at, which DeclareLocal uses to ask for parameters
// alone.
int32_t CVarTable::Find(const YStr& p_krName, const CParseNode* p_pkScope) const
{
    for (const CParseNode* pkScope = p_pkScope; pkScope != nullptr; pkScope = pkScope->m_pxParent) {
        for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
            const CVarEntry& krEntry = m_vxEntries[i];
            if (krEntry.IsLocal() && krEntry.m_pkScope == pkScope && krEntry.m_sName == p_krName) {
                return i;
            }
        }
    }
    // The order decides what hides what: a parameter comes before a member, a member before a
    // class constant.
    static const int32_t kaiOrder[] = {kiVarParam, kiVarMember, kiVarConst};
    for (int32_t iKind : kaiOrder) {
        for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
            const CVarEntry& krEntry = m_vxEntries[i];
            // A parameter copied into the frame has kind kiVarFrame, so comparing m_iKind with
            // kiVarParam would miss it; IsParameter covers both forms.
            const bool bKind = iKind == kiVarParam ? krEntry.IsParameter() : krEntry.m_iKind == iKind;
            if (bKind && krEntry.m_sName == p_krName) {
                return i;
            }
        }
    }
    return -1;
}

// Walks depth first: a node's own declaration is entered before the declarations in its child
// lists. Entries and slots therefore follow the order of the walk, and the first failure ends it
// at every level.
bool CVarTable::DeclareLocals(CNodeList& p_rxBody, CCompileError& p_rxErrors)
{
    for (CParseNode* pxNode : p_rxBody) {
        if (pxNode->IsKind(NK_VarDecl) && !DeclareLocal(static_cast<CVarDecl&>(*pxNode), p_rxErrors)) {
            return false;
        }
        for (int32_t i = 0; i < pxNode->GetChildListCount(); ++i) {
            CNodeList* pxList = pxNode->GetChildList(i);
            if (pxList != nullptr && !DeclareLocals(*pxList, p_rxErrors)) {
                return false;
            }
        }
    }
    return true;
}

// Writes the type id found into p_rxType itself; an id that is already 0 or more is kept and not
// looked up again. The element type goes through the same steps by recursion, so nested element
// types are resolved from the inside out.
bool CVarTable::ResolveLocalType(CTypePart& p_rxType, int32_t p_iLine, CCompileError& p_rxErrors) const
{
    const CTypeMgr* pkTypes = GetTypes();
    const YStr sScope = m_pkClass != nullptr ? m_pkClass->m_sName : YStr();
    if (p_rxType.m_iTypeId < 0 && pkTypes != nullptr) {
        p_rxType.m_iTypeId = pkTypes->FindTypeInScope(sScope, p_rxType.m_sName);
    }
    if (p_rxType.m_iTypeId < 0) {
        ReportScope(p_rxErrors, kiMsgInvalidType, p_rxType.m_sName, p_iLine);
        return false;
    }
    const CTypeRefExt* pkElement = p_rxType.GetElementPart();
    if (pkElement != nullptr && pkElement->m_xElement.m_iTypeId < 0) {
        // The element can only be read through pkElement, so a copy is resolved and then put back
        // with its count unchanged.
        CTypePart xElement = pkElement->m_xElement;
        if (!ResolveLocalType(xElement, p_iLine, p_rxErrors)) {
            return false;
        }
        p_rxType.SetElementPart(pkElement->m_iCount, xElement);
    }
    return true;
}

// Resolves the type, checks the name, then appends the entry. The name checks have to come before
// NewEntry: afterwards the new entry would match its own name in its own scope and every
// declaration would be a redefinition.
bool CVarTable::DeclareLocal(CVarDecl& p_rxDecl, CCompileError& p_rxErrors)
{
    const int32_t iLine = p_rxDecl.m_iLine;
    if (!ResolveLocalType(p_rxDecl.m_xType, iLine, p_rxErrors)) {
        return false;
    }
    // Only the same parent node counts. An inner block may reuse the name of an enclosing local,
    // and Find then gives the inner one.
    for (const CVarEntry& krEntry : m_vxEntries) {
        const bool bSameScope = krEntry.IsLocal() && krEntry.m_pkScope == p_rxDecl.m_pxParent;
        if (bSameScope && krEntry.m_sName == p_rxDecl.m_sName.c_str()) {
            ReportScope(p_rxErrors, kiMsgVariableRedefinition, p_rxDecl.m_sName, iLine);
            return false;
        }
    }
    // Members may not be hidden by a local, whatever its depth. Class constants are not tested, so
    // a local may take the name of one, and Find gives the local first.
    for (const CVarEntry& krEntry : m_vxEntries) {
        if (krEntry.m_iKind == kiVarMember && krEntry.m_sName == p_rxDecl.m_sName.c_str()) {
            ReportScope(p_rxErrors, kiMsgLocalMasksMember, p_rxDecl.m_sName, iLine);
            return false;
        }
    }
    // Parameters come first in a lookup without scope, so a parameter of this name is what Find
    // returns if there is one.
    const int32_t iVisible = Find(p_rxDecl.m_sName, nullptr);
    if (iVisible >= 0 && m_vxEntries[iVisible].IsParameter()) {
        ReportScope(p_rxErrors, kiMsgLocalMasksParam, p_rxDecl.m_sName, iLine);
        return false;
    }
    CVarEntry& rxEntry = m_vxEntries[m_vxEntries.NewEntry()];
    rxEntry.m_sName = p_rxDecl.m_sName;
    rxEntry.m_iKind = kiVarFrame;
    rxEntry.m_pkScope = p_rxDecl.m_pxParent;
    rxEntry.m_xType = p_rxDecl.m_xType;
    rxEntry.m_iQualifier = p_rxDecl.m_xType.m_iQualifier;
    // Locals lie behind the slots of the copied parameters. With m_iNextCopySlot at 2 and
    // m_iLocalSlots at 0, three locals get slots 2, 3 and 4. Sibling blocks do not share slots,
    // and m_iNextCopySlot must stay as it is once the first local is placed.
    rxEntry.m_iSlot = m_iNextCopySlot + m_iLocalSlots++;
    const CTypePart& krType = rxEntry.m_xType;
    if (krType.m_iTypeId == kiTypeProcRef && krType.GetSignaturePart() == nullptr) {
        ReportScope(p_rxErrors, kiMsgMissingTemplate, p_rxDecl.m_sName, iLine, krType.m_sName.c_str());
        return false;
    }
    // A wrong prefix does not refuse the declaration, so no result is taken from this call.
    CheckLocalPrefix(GetTypes(), p_rxDecl.m_sName, krType, SourceFile(), iLine);
    if (krType.m_iTypeId > kiMaxOperandTypeId) {
        ReportScope(p_rxErrors, kiMsgInternal, "typeid exceeds word boundaries", iLine);
        return false;
    }
    return true;
}

// An index outside the table, such as the -1 of a failed Find, is ignored. EmitLoad refuses to
// emit a load while the flag is false.
void CVarTable::SetDeclared(int32_t p_iEntry, bool p_bDeclared)
{
    if (p_iEntry >= 0 && p_iEntry < m_vxEntries.NumEntries()) {
        m_vxEntries[p_iEntry].m_bDeclared = p_bDeclared;
    }
}

// Handles only the locals declared directly in p_pkScope; an enclosing or nested scope needs its
// own call. Parameters copied into the frame are left out by IsLocal. With p_bQuery nothing is
// emitted and only the answer is computed.
bool CVarTable::EmitScopeDestructors(const CParseNode* p_pkScope, bool p_bQuery, int32_t p_iLine)
{
    const CTypeMgr* pkTypes = GetTypes();
    bool bAny = false;
    for (const CVarEntry& krEntry : m_vxEntries) {
        if (!krEntry.IsLocal() || krEntry.m_pkScope != p_pkScope) {
            continue;
        }
        const int32_t iTypeId = krEntry.m_xType.m_iTypeId;
        const bool bHasDesc = pkTypes != nullptr && pkTypes->GetClassDesc(iTypeId) != nullptr;
        const bool bIndirect = krEntry.m_iQualifier != kiQualValue;
        // A value without class descriptor holds nothing to destroy; a pointer or reference is
        // handled even when its type has no descriptor.
        if (!bHasDesc && !bIndirect) {
            continue;
        }
        bAny = true;
        if (!p_bQuery) {
            // The full DESTROYVAR is for values whose type id is kiFirstWrapperType or higher. A
            // pointer to such a type still gets the simple form, because its qualifier is tested
            // first.
            const bool bSimple = bIndirect || iTypeId < kiFirstWrapperType;
            m_pxCode->Emit(p_iLine, bSimple ? OP_DESTROYVARSIMPLE : OP_DESTROYVAR, krEntry.m_iSlot);
        }
    }
    return bAny;
}

void CVarTable::SetPendingTemporary(int32_t p_iEntry)
{
    if (p_iEntry >= 0 && p_iEntry < m_vxEntries.NumEntries()) {
        m_vxEntries[p_iEntry].m_bPendingTemporary = true;
    }
}

// Clearing each flag as its word is written keeps a second flush from destroying the same slot
// again. Marking an entry twice before a flush also gives one word only.
void CVarTable::FlushTemporaries()
{
    for (CVarEntry& rxEntry : m_vxEntries) {
        if (rxEntry.m_bPendingTemporary) {
            m_pxCode->EmitWord(MakeInstruction(OP_DESTROYVAR, static_cast<uint32_t>(rxEntry.m_iSlot)));
            rxEntry.m_bPendingTemporary = false;
        }
    }
}

void CVarTable::EmitPlainLoad(CVarEntry& p_rxEntry, uint32_t p_iOpcode, int32_t p_iLine, bool p_bAsReference)
{
    const bool bPlainValue = p_rxEntry.m_iQualifier == kiQualValue && IsPlainTypeId(p_rxEntry.m_xType.m_iTypeId);
    if (p_bAsReference && bPlainValue) {
        // The position has to be taken before Emit, while it still points at the load about to be
        // written. The placeholder goes out as LDVAR for parameters too, whatever p_iOpcode says;
        // pointers, references and objects fall through to their normal load.
        p_rxEntry.m_viRefLoads.AddEntry(m_pxCode->GetPos());
        m_pxCode->Emit(p_iLine, OP_LDVAR, kiRefLoadPlaceholder);
        return;
    }
    m_pxCode->Emit(p_iLine, p_iOpcode, p_rxEntry.m_iSlot);
}

bool CVarTable::EmitLoad(int32_t p_iEntry, int32_t p_iLine, bool p_bStaticProc, bool p_bAsReference, bool p_bTypeOnly,
                         CTypePart& po_rxType, CCompileError& p_rxErrors)
{
    if (p_iEntry < 0 || p_iEntry >= m_vxEntries.NumEntries() || m_pxCode == nullptr) {
        ReportScope(p_rxErrors, kiMsgInternal, "variable entry", p_iLine);
        return false;
    }
    CVarEntry& rxEntry = m_vxEntries[p_iEntry];
    // The type is set before the later checks, so a type-only query succeeds for an entry that is
    // not yet declared or that a static procedure could not load.
    po_rxType = rxEntry.m_xType;
    // A member is reached through its object: a value member is typed as a reference, a pointer
    // member stays a pointer.
    if (rxEntry.m_iKind == kiVarMember) {
        po_rxType.m_iQualifier = rxEntry.m_iQualifier == kiQualPointer ? kiQualPointer : kiQualReference;
    }
    if (p_bTypeOnly) {
        return true;
    }
    // This applies to parameters and members as well as locals, so their entries need m_bDeclared
    // set before the first load.
    if (!rxEntry.m_bDeclared) {
        ReportScope(p_rxErrors, kiMsgUndeclaredVariable, rxEntry.m_sName, p_iLine);
        return false;
    }
    switch (rxEntry.m_iKind) {
    case kiVarParam:
        EmitPlainLoad(rxEntry, OP_LDPARAM, p_iLine, p_bAsReference);
        return true;
    case kiVarFrame:
        EmitPlainLoad(rxEntry, OP_LDVAR, p_iLine, p_bAsReference);
        return true;
    case kiVarConst:
        // A constant's words depend on its stored value (immediate or pool
        // index): the code generator's constant load emits them.
        ReportScope(p_rxErrors, kiMsgInternal, "constant loaded as a variable", p_iLine);
        return false;
    default:
        if (p_bStaticProc && !rxEntry.m_bStatic) {
            ReportScope(p_rxErrors, kiMsgOwnMemberFromStatic, rxEntry.m_sName, p_iLine);
            return false;
        }
        EmitMemberAccess(rxEntry, p_iLine);
        return true;
    }
}
