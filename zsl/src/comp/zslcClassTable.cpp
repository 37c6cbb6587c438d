/*
 * Gives parsed class nodes their full names, type ids and bases. ResolveClasses finishes one step
 * for the whole list before it starts the next: registering first gives the classes their ids, so
 * a base may stand later in the source than the class deriving from it. The steps pass their
 * results on through the nodes, whose name, base name and descriptor pointer are filled in place.
 * The first failure sets the shared error record and ends the pass.
 */
#include "zslcClassTable.h"

#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"

#include <memory>

namespace {

const CClassDecl* OuterClass(const CClassDecl& p_krClass)
{
    // The parent of a top-level class is missing or is not a class node; both give null.
    const CParseNode* pkParent = p_krClass.m_pxParent;
    return pkParent != nullptr && pkParent->IsKind(NK_Class) ? static_cast<const CClassDecl*>(pkParent) : nullptr;
}

YStr Quoted(const YStr& p_krName)
{
    return YStr("'") + p_krName + "'";
}

// A nested class (at any depth) of that dotted name.
bool HasNestedClass(const CClassDecl& p_krClass, const YStr& p_krName)
{
    for (const CClassDecl* pkNested : p_krClass.m_xClasses) {
        // Compares full names: by now RegisterClass has turned X inside A into A.X, and
        // ResolveBaseClass has replaced the base name of a class being rebuilt with its name in
        // the type table.
        if (pkNested->m_sName == p_krName || HasNestedClass(*pkNested, p_krName)) {
            return true;
        }
    }
    return false;
}

}  // namespace

CClassTable::CClassTable(CZSLProcess& p_rxProcess, CCompileError& p_rxError)
    : m_rxProcess(p_rxProcess), m_rxTypeMgr(p_rxProcess.GetTypeMgr()), m_rxError(p_rxError)
{
}

bool CClassTable::Fail(const CClassDecl& p_krClass, int32_t p_iStage, int32_t p_iCode, const YStr& p_krText1,
                       const YStr& p_krText2, int32_t p_iLine)
{
    m_rxError.SetFileName(p_krClass.m_sFileName);
    m_rxError.Set(p_iStage, p_iCode, p_krText1.c_str(), p_krText2.c_str(), p_iLine);
    return false;
}

bool CClassTable::ResolveClasses(CClassList& p_rxClasses)
{
    if (p_rxClasses.Count() == 0) {
        m_rxError.Set(kiStageClasses, kiMsgPlain, "Parse tree is empty", "", 0);
        return false;
    }
    for (CClassDecl* pxClass : p_rxClasses) {
        if (!RegisterClass(*pxClass)) {
            return false;
        }
    }
    for (CClassDecl* pxClass : p_rxClasses) {
        if (!ResolveBaseClass(*pxClass)) {
            return false;
        }
    }
    for (CClassDecl* pxClass : p_rxClasses) {
        if (!CheckNestedInheritance(*pxClass)) {
            return false;
        }
    }
    if (!OrderClasses(p_rxClasses)) {
        return false;
    }
    // The list is borrowed, not copied, so it must stay alive for the later passes. It is set only
    // on success; while it is null, DeclareClasses has nothing to do.
    m_pxOrdered = &p_rxClasses;
    return true;
}

bool CClassTable::RegisterClass(CClassDecl& p_rxClass)
{
    const CClassDecl* pkOuter = OuterClass(p_rxClass);
    if (pkOuter != nullptr) {
        // The outer class is registered before its nested ones, so its name is already complete: C
        // in B in A becomes A.B.C. A second run over the same node would add the prefix again.
        p_rxClass.m_sName = pkOuter->m_sName + "." + p_rxClass.m_sName;
    }
    if (!TakeOverOrCreate(p_rxClass, p_rxClass.m_sName)) {
        return false;
    }
    for (CClassDecl* pxNested : p_rxClass.m_xClasses) {
        if (!RegisterClass(*pxNested)) {
            return false;
        }
    }
    return true;
}

bool CClassTable::TakeOverOrCreate(CClassDecl& p_rxClass, const YStr& p_krName)
{
    const int32_t iOldId = m_rxTypeMgr.FindTypeByName(p_krName);
    // An id registered by this same build means that the sources hold two classes of one name. An
    // older script class's id leads to reuse or replacement below.
    if (iOldId >= 0 && m_viRegistered.BinarySearch(iOldId) >= 0) {
        return Fail(p_rxClass, kiStageClasses, kiMsgNotAllowed, "Redefinition of class", p_krName, p_rxClass.m_iLine);
    }
    auto* pxOld =
        iOldId >= kiFirstScriptType ? dynamic_cast<CScriptClassDesc*>(m_rxTypeMgr.GetClassDesc(iOldId)) : nullptr;
    // A class that needs no rebuild keeps its descriptor. The bound flag makes declaring and
    // compiling skip it, while its nested classes are still visited.
    if (pxOld != nullptr && !pxOld->NeedsRebuild()) {
        p_rxClass.m_bDescBound = true;
        p_rxClass.m_pxDesc = pxOld;
        return true;
    }
    if (iOldId >= 0 && iOldId < kiFirstScriptType) {
        // The runtime offers no native class that a script may define.
        return Fail(p_rxClass, kiStageClasses, kiMsgNotAllowed, "Redefinition of native or wrapper-class ", p_krName,
                    p_rxClass.m_iLine);
    }
    auto pxDesc = std::make_unique<CScriptClassDesc>(&m_rxProcess);
    CScriptClassDesc* pxNew = pxDesc.get();
    pxNew->m_sName = p_krName;
    int32_t iId = iOldId;
    // A replaced class keeps its type id, so ids held by other classes still name it, and its
    // generation goes up by one.
    if (iOldId >= kiFirstScriptType) {
        const CClassDesc* pkPrevious = m_rxTypeMgr.GetClassDesc(iOldId);
        pxNew->m_iGeneration = pkPrevious != nullptr ? pkPrevious->m_iGeneration + 1 : 0;
        // Set aside before the descriptor is replaced, so the pending entry still has the old one,
        // from which the end of the build can take over static members.
        m_rxTypeMgr.AddPendingType(iOldId);
        if (!m_rxTypeMgr.SetClassDesc(iOldId, pxDesc.get())) {
            return Fail(p_rxClass, kiStageClasses, kiMsgInternal, "cannot replace class ", p_krName, p_rxClass.m_iLine);
        }
        // The unique_ptr lets go only after SetClassDesc has succeeded; on the failure path above
        // it still owns and frees the new descriptor.
        pxDesc.release();
    } else {
        iId = m_rxTypeMgr.AddScriptType(p_krName, pxDesc.release());
    }
    pxNew->m_iTypeId = iId;
    pxNew->m_iSourceRecord = m_rxTypeMgr.GetClassRecordIndex(p_rxClass.m_sFileName);
    p_rxClass.m_pxDesc = pxNew;
    InsertSortedUnique(m_viRegistered, iId);
    return true;
}

bool CClassTable::ResolveBaseClass(CClassDecl& p_rxClass)
{
    if (!p_rxClass.m_bDescBound && p_rxClass.m_pxDesc != nullptr) {
        p_rxClass.m_pxDesc->m_iBaseTypeId = kiTypeNone;
        if (!p_rxClass.m_sBaseName.IsEmpty()) {
            const int32_t iBase = FindBaseType(p_rxClass);
            if (iBase < 0) {
                return Fail(p_rxClass, kiStageClasses, kiMsgInvalidType,
                            Quoted(p_rxClass.m_sName) + " inherits from unknown class:" + Quoted(p_rxClass.m_sBaseName),
                            "", p_rxClass.m_iLine);
            }
            // From here on the base goes by its name in the type table, so DeclareBase can find it
            // without knowing the scope.
            p_rxClass.m_sBaseName = m_rxTypeMgr.GetTypeName(iBase);
            p_rxClass.m_pxDesc->m_iBaseTypeId = iBase;
        }
    }
    for (CClassDecl* pxNested : p_rxClass.m_xClasses) {
        if (!ResolveBaseClass(*pxNested)) {
            return false;
        }
    }
    return true;
}

int32_t CClassTable::FindBaseType(const CClassDecl& p_krClass) const
{
    const CClassDecl* pkOuter = OuterClass(p_krClass);
    // The scope is the outer class, not the class itself, so a nested class can name a sibling as
    // its base.
    return m_rxTypeMgr.FindTypeInScope(pkOuter != nullptr ? pkOuter->m_sName : YStr(), p_krClass.m_sBaseName);
}

bool CClassTable::CheckNestedInheritance(CClassDecl& p_rxClass)
{
    const YStr& rkBase = p_rxClass.m_sBaseName;
    if (!rkBase.IsEmpty() && rkBase == p_rxClass.m_sName) {
        return Fail(p_rxClass, kiStageClasses, kiMsgInheritsItself, Quoted(p_rxClass.m_sName), "", p_rxClass.m_iLine);
    }
    if (!rkBase.IsEmpty() && HasNestedClass(p_rxClass, rkBase)) {
        return Fail(p_rxClass, kiStageClasses, kiMsgSuperInheritsChild,
                    Quoted(p_rxClass.m_sName) + " inherits from nested class:" + Quoted(rkBase), "", p_rxClass.m_iLine);
    }
    for (CClassDecl* pxNested : p_rxClass.m_xClasses) {
        if (!CheckNestedInheritance(*pxNested)) {
            return false;
        }
    }
    return true;
}

bool CClassTable::ResolveTypePart(CTypePart& p_rxType, const YStr& p_krScope) const
{
    if (const CTypeRefExt* pkElement = p_rxType.GetElementPart()) {
        // The element is resolved as a copy and stored back only on success, so nested arrays get
        // their ids from the innermost element outwards.
        CTypePart xElement = pkElement->m_xElement;
        if (!ResolveTypePart(xElement, p_krScope)) {
            return false;
        }
        p_rxType.SetElementPart(pkElement->m_iCount, xElement);
        p_rxType.m_iTypeId = kiTypeArray;
        return true;
    }
    p_rxType.m_iTypeId = m_rxTypeMgr.FindTypeInScope(p_krScope, p_rxType.m_sName);
    if (p_rxType.m_iTypeId < 0) {
        return false;
    }
    // The type id is already set at this point, so after a failure in a signature entry the part
    // is half resolved and must not be used.
    if (const CTypeSigPart* pkSignature = p_rxType.GetSignaturePart()) {
        DynArray<CTypePart> vxEntries;
        for (const CTypePart& rkEntry : pkSignature->m_vxEntries) {
            vxEntries.AddEntry(rkEntry);
            if (!ResolveTypePart(vxEntries[vxEntries.NumEntries() - 1], p_krScope)) {
                return false;
            }
        }
        p_rxType.SetSignaturePart(vxEntries);
    }
    return true;
}

void ParamDecls(const CNodeListOf<CProcParam>& p_krParams, DynArray<CParamDecl>& po_rvxDecls)
{
    // Appends without clearing the output, so callers pass an empty list; the types are copied
    // unresolved.
    for (const CProcParam* pkParam : p_krParams) {
        CParamDecl xDecl;
        xDecl.m_sName = pkParam->m_sName;
        xDecl.m_xType = pkParam->m_xType;
        po_rvxDecls.AddEntry(xDecl);
    }
}
