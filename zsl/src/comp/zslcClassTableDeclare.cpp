// Declaring a registered class: its base, the fixed slots, the members and
// constants and the procedures.
#include "zslcClassTable.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"

namespace {

// The first three slots are reserved: constructor 0, destructor 1 and assignment 2.
// HasUsableStructors uses the numbers 0 and 1 directly, so it has to change together with these
// constants.
constexpr int32_t kiFixedSlots = 3;
constexpr int32_t kiSlotCtor = 0;
constexpr int32_t kiSlotDtor = 1;
constexpr int32_t kiDeclareSlotAssign = 2;

YStr TypeWithQualifier(const CTypePart& p_krType)
{
    return p_krType.m_sName + "(" + GetQualifierName(p_krType.m_iQualifier) + ")";
}

bool DeclareNested(CClassTable& p_rxTable, CClassDecl& p_rxClass)
{
    // Declares the outer class before its nested ones. The descent goes on below a class that kept
    // its descriptor, because a class nested in it may still need declaring.
    if (!p_rxClass.m_bDescBound && !p_rxTable.DeclareClass(p_rxClass)) {
        return false;
    }
    for (CClassDecl* pxNested : p_rxClass.m_xClasses) {
        if (!DeclareNested(p_rxTable, *pxNested)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CClassTable::DeclareClasses()
{
    if (m_pxOrdered == nullptr) {
        return true;
    }
    for (CClassDecl* pxClass : *m_pxOrdered) {
        if (!DeclareNested(*this, *pxClass)) {
            return false;
        }
    }
    return true;
}

bool CClassTable::DeclareClass(CClassDecl& p_rxClass)
{
    CScriptClassDesc* pxDesc = p_rxClass.m_pxDesc;
    if (pxDesc == nullptr) {
        return Fail(p_rxClass, kiStageClasses, kiMsgInternal, "class not registered: ", p_rxClass.m_sName,
                    p_rxClass.m_iLine);
    }
    // Set up front because SetConstantValue writes to the error record without naming a file.
    m_rxError.SetFileName(p_rxClass.m_sFileName);
    const CClassDesc* pkBase = nullptr;
    // The order matters: the base decides the slot count before a method is added, the generated
    // assignment in DeclareProcedures looks at the finished member list, and SetConstantValues
    // searches for constants that DeclareMembersAndConstants has added.
    if (!DeclareBase(p_rxClass, *pxDesc, pkBase) || !DeclareConstructors(p_rxClass, *pxDesc, pkBase) ||
        !DeclareDestructor(p_rxClass, *pxDesc, pkBase) || !DeclareMembersAndConstants(p_rxClass, *pxDesc, pkBase) ||
        !DeclareProcedures(p_rxClass, *pxDesc, pkBase) || !SetConstantValues(p_rxClass, *pxDesc)) {
        return false;
    }
    if (pkBase == nullptr) {
        return true;
    }
    // Comparing with the base comes last, when the class's own members and methods are in place.
    return CheckMemberRedefinition(p_rxClass, *pkBase) && InheritMethods(p_rxClass, *pxDesc, *pkBase);
}

bool CClassTable::DeclareBase(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc*& po_rpkBase)
{
    po_rpkBase = nullptr;
    if (p_rxClass.m_sBaseName.IsEmpty()) {
        // Without a base the table starts with just the reserved slots.
        p_rxDesc.m_xMethods.SetSlotCount(kiFixedSlots);
        return true;
    }
    const YStr& rkBase = p_rxClass.m_sBaseName;
    const int32_t iBase = m_rxTypeMgr.FindTypeByName(rkBase);
    const int32_t iLine = p_rxClass.m_iLine;
    if (iBase < 0) {
        return Fail(p_rxClass, kiStageClasses, kiMsgInvalidType,
                    YStr("'") + p_rxClass.m_sName + "' inherits from unknown class:'" + rkBase + "'", "", iLine);
    }
    const CTypeEntry* pkEntry = m_rxTypeMgr.GetType(iBase);
    if (pkEntry == nullptr) {
        return Fail(p_rxClass, kiStageClasses, kiMsgUndeclaredType, rkBase, "", iLine);
    }
    // Plain types are turned away before the descriptor is dereferenced below.
    if (pkEntry->IsPlain()) {
        return Fail(p_rxClass, kiStageTypes, kiMsgNativeBase, rkBase, "", iLine);
    }
    const CClassDesc& rkBaseDesc = *pkEntry->m_pxDesc;
    // A declared class has at least the reserved slots, so a count of zero means that the base has
    // not been declared yet. This is why bases must come first in the class order.
    if (rkBaseDesc.m_xMethods.GetSlotCount() == 0) {
        return Fail(p_rxClass, kiStageClasses, kiMsgInternal, "empty vtable of superclass:", rkBase, iLine);
    }
    // Slot 0 is kept for the constructor without parameters, so a base that lacks one cannot be
    // derived from.
    if (rkBaseDesc.m_xMethods.GetEntry(kiSlotCtor) == nullptr) {
        return Fail(p_rxClass, kiStageClasses, kiMsgNoDefaultCtorBase, rkBase, "", iLine);
    }
    if (iBase == p_rxDesc.m_iTypeId) {
        return Fail(p_rxClass, kiStageClasses, kiMsgInheritsItself, YStr("'") + p_rxClass.m_sName + "'", "", iLine);
    }
    if (iBase < kiFirstWrapperType) {
        return Fail(p_rxClass, kiStageClasses, kiMsgNotAllowed, "inheritance of primitive type.", "", iLine);
    }
    // Catches a cycle of two classes: A derives from B while the descriptor of B already names A
    // as its base.
    if (rkBaseDesc.m_iBaseTypeId == p_rxDesc.m_iTypeId) {
        return Fail(p_rxClass, kiStageClasses, kiMsgSuperInheritsChild,
                    YStr("'") + p_rxClass.m_sName + "' inherits '" + rkBase + "' inherits '" + p_rxClass.m_sName + "'",
                    "", iLine);
    }
    p_rxDesc.m_iBaseTypeId = iBase;
    // The derived table starts at the size of the base's table. With 5 slots in the base it begins
    // with 5, and m_iInheritedSlots records that these 5 came from there.
    p_rxDesc.m_xMethods.SetSlotCount(rkBaseDesc.m_xMethods.GetSlotCount());
    p_rxDesc.m_iInheritedSlots = rkBaseDesc.m_xMethods.GetSlotCount();
    po_rpkBase = &rkBaseDesc;
    return true;
}

bool CClassTable::DeclareConstructors(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase)
{
    for (CStructorDecl* pxCtor : p_rxClass.m_xConstructors) {
        DynArray<CParamDecl> vxParams;
        ParamDecls(pxCtor->m_xParams, vxParams);
        // Only a constructor without parameters is fixed to slot 0. The others pass -1, and the
        // slot that AddMethod returns is noted in the node.
        const int32_t iFixed = vxParams.NumEntries() == 0 ? kiSlotCtor : -1;
        pxCtor->m_iMethodSlot = AddMethod(p_rxDesc, "constructor", pxCtor->m_bExport, false, pxCtor->m_iLine, nullptr,
                                          vxParams, iFixed, p_pkBase);
        if (pxCtor->m_iMethodSlot < 0) {
            return false;
        }
    }
    // One declared constructor of whatever form is enough to stop the generated one, so a class
    // that declares only constructors with parameters gets no empty default added.
    if (p_rxClass.m_xConstructors.Count() > 0) {
        return true;
    }
    const int32_t iSlot =
        AddMethod(p_rxDesc, "constructor", true, false, p_rxClass.m_iLine, nullptr, {}, kiSlotCtor, p_pkBase);
    if (iSlot < 0) {
        return false;
    }
    // The generated constructor has no node in the source, so its entry is marked as having an
    // empty body.
    p_rxDesc.m_xMethods.GetOwnEntry(iSlot)->m_iProcId = kiProcEmptyBody;
    return true;
}

bool CClassTable::DeclareDestructor(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase)
{
    const CNodeListOf<CStructorDecl>& rkDtors = p_rxClass.m_xDestructors;
    if (rkDtors.Count() > 1) {
        // The error points at the second destructor, which is the one too many.
        return Fail(p_rxClass, kiStageClasses, kiMsgCompatibleMethod, "destructor", "", rkDtors.Get(1)->m_iLine);
    }
    CStructorDecl* pxDtor = rkDtors.Get(0);
    DynArray<CParamDecl> vxParams;
    if (pxDtor != nullptr) {
        ParamDecls(pxDtor->m_xParams, vxParams);
    }
    const int32_t iLine = pxDtor != nullptr ? pxDtor->m_iLine : p_rxClass.m_iLine;
    // A class without a destructor gets an exported one with an empty body, reported at the line
    // of the class. A declared one is exported only if the source says so.
    const bool bExported = pxDtor == nullptr || pxDtor->m_bExport;
    const int32_t iSlot =
        AddMethod(p_rxDesc, "destructor", bExported, false, iLine, nullptr, vxParams, kiSlotDtor, p_pkBase);
    if (iSlot < 0) {
        return false;
    }
    if (pxDtor != nullptr) {
        pxDtor->m_iMethodSlot = iSlot;
    } else {
        p_rxDesc.m_xMethods.GetOwnEntry(iSlot)->m_iProcId = kiProcEmptyBody;
    }
    return true;
}

bool CClassTable::DeclareMembersAndConstants(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc,
                                             const CClassDesc* p_pkBase)
{
    // Kept as a count because DeclareMember adds only the class's own members to the descriptor.
    p_rxDesc.m_iInheritedMembers = p_pkBase != nullptr ? p_pkBase->GetMemberCount() : 0;
    for (const CVarDecl* pkMember : p_rxClass.m_xMembers) {
        if (!DeclareMember(p_rxClass, p_rxDesc, *pkMember)) {
            return false;
        }
    }
    for (const CConstDecl* pkConst : p_rxClass.m_xConstants) {
        // The search scope is the class itself, so types nested in it can be named without a
        // prefix.
        const int32_t iTypeId = m_rxTypeMgr.FindTypeInScope(p_rxClass.m_sName, pkConst->m_sTypeName);
        if (iTypeId < 0) {
            return Fail(p_rxClass, kiStageClasses, kiMsgUndeclaredType, pkConst->m_sTypeName, "", pkConst->m_iLine);
        }
        if (p_rxDesc.m_vxConsts.FindByName(pkConst->m_sName) >= 0) {
            return Fail(p_rxClass, kiStageClasses, kiMsgConstantRedefinition, pkConst->m_sName, "", pkConst->m_iLine);
        }
        // The value is still open here. SetConstantValues later finds the constant by its name,
        // which is one reason why a repeated name is refused above.
        p_rxDesc.m_vxConsts.Add(CClassConst(pkConst->m_sName, iTypeId), pkConst->m_bExport ? 1 : 0);
    }
    return true;
}

bool CClassTable::DeclareMember(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CVarDecl& p_krMember)
{
    const int32_t iLine = p_krMember.m_iLine;
    CClassMember xMember;
    xMember.m_sName = p_krMember.m_sName;
    xMember.m_xType = p_krMember.m_xType;
    // Works on the member's copy, so the declaration keeps the type as written for the error text.
    if (!ResolveTypePart(xMember.m_xType, p_rxClass.m_sName)) {
        return Fail(p_rxClass, kiStageClasses, kiMsgUndeclaredType, TypeWithQualifier(p_krMember.m_xType), "", iLine);
    }
    for (const CClassMember& rkOther : p_rxDesc.m_vxMembers) {
        // The exact test has to come before the one that ignores case, which would match as well.
        // After Count, a second Count is a redefinition, while count is reported as a similar
        // name.
        if (rkOther.m_sName == xMember.m_sName) {
            return Fail(p_rxClass, kiStageClasses, kiMsgVariableRedefinition, xMember.m_sName, "", iLine);
        }
        if (rkOther.m_sName.CompareNoCase(xMember.m_sName.c_str()) == 0) {
            return Fail(p_rxClass, kiStageClasses, kiMsgSimilarVariable, xMember.m_sName, "", iLine);
        }
    }
    // A procref member has to state its signature; the bare type is refused.
    if (xMember.m_xType.m_iTypeId == kiTypeProcRef && xMember.m_xType.GetSignaturePart() == nullptr) {
        return Fail(p_rxClass, kiStageClasses, kiMsgMissingTemplate, xMember.m_sName,
                    m_rxTypeMgr.FormatTypeRef(xMember.m_xType), iLine);
    }
    xMember.m_iStatic = p_krMember.m_bStatic ? 1 : 0;
    xMember.m_iExported = p_krMember.m_bExport ? 1 : 0;
    p_rxDesc.m_vxMembers.AddEntry(xMember);
    return true;
}

bool CClassTable::DeclareProcedures(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc* p_pkBase)
{
    for (CProcDecl* pxProc : p_rxClass.m_xProcs) {
        DynArray<CParamDecl> vxParams;
        ParamDecls(pxProc->m_xParams, vxParams);
        // The pointer to the return type marks an ordinary procedure, since constructors and
        // destructors pass null. The fixed slot of -1 asks for no particular place.
        pxProc->m_iMethodSlot = AddMethod(p_rxDesc, pxProc->m_sName, pxProc->m_bExport, pxProc->m_bStatic,
                                          pxProc->m_iLine, &pxProc->m_xReturnType, vxParams, -1, p_pkBase);
        if (pxProc->m_iMethodSlot < 0) {
            return false;
        }
    }
    // Checked after the loop, because a declared procedure may have filled the slot. Only an own
    // entry counts, so an assignment in the base does not stop the class from getting its own.
    if (p_rxDesc.m_xMethods.GetOwnEntry(kiDeclareSlotAssign) == nullptr) {
        AddGeneratedAssign(p_rxDesc);
    }
    return true;
}

void CClassTable::AddGeneratedAssign(CScriptClassDesc& p_rxDesc)
{
    // The generated assignment takes a reference to the class and returns the same type, so one
    // type reference serves for both.
    CTypeRef xSelf(p_rxDesc.m_iTypeId, kiQualReference);
    xSelf.m_sName = p_rxDesc.m_sName;
    bool bExported = true;
    for (const CClassMember& rkMember : p_rxDesc.m_vxMembers) {
        // A single member without an accessible assignment makes the result false for good, and
        // the entry then gets no export flag. With no members it stays exported.
        bExported = bExported && HasAccessibleAssign(&m_rxProcess, false, rkMember.m_xType.GetElementPart(),
                                                     rkMember.m_xType.m_iTypeId);
    }
    CMethodEntry* pxEntry = p_rxDesc.m_xMethods.NewEntry(kiDeclareSlotAssign);
    pxEntry->m_xSignature = CMethodSignature("op_Assign", xSelf);
    pxEntry->m_xReturnType = xSelf;
    pxEntry->m_iFlags = bExported ? kiMethodExported : 0;
}

// Has to run after DeclareClasses is through with the whole list: a member's class may be declared
// later than the class holding it, and its constructor and destructor slots are filled only then.
bool CClassTable::CheckMemberConstructors()
{
    if (m_pxOrdered == nullptr) {
        return true;
    }
    DynArray<CClassDecl*> vpxPending;
    for (CClassDecl* pxClass : *m_pxOrdered) {
        vpxPending.AddEntry(pxClass);
    }
    // The list grows during the walk, so the loop goes by index and reads the count anew each
    // time. Classes A and B with A.X nested in A are checked in the order A, B, A.X.
    for (int32_t i = 0; i < vpxPending.NumEntries(); ++i) {
        CClassDecl* pxClass = vpxPending[i];
        if (!pxClass->m_bDescBound && !CheckMemberTypes(*pxClass)) {
            return false;
        }
        for (CClassDecl* pxNested : pxClass->m_xClasses) {
            vpxPending.AddEntry(pxNested);
        }
    }
    return true;
}

bool CClassTable::CheckMemberTypes(CClassDecl& p_rxClass)
{
    if (p_rxClass.m_pxDesc == nullptr) {
        return true;
    }
    for (const CClassMember& rkMember : p_rxClass.m_pxDesc->m_vxMembers) {
        const CTypePart* pkType = &rkMember.m_xType;
        // An array is judged by its element, as its own type id only says that it is an array.
        if (const CTypeRefExt* pkElement = pkType->GetElementPart()) {
            pkType = &pkElement->m_xElement;
        }
        // Pointers, arrays of pointers and primitive types pass without a lookup, since they hold
        // no class object that would have to be constructed.
        if (rkMember.m_xType.IsPointer() || pkType->IsPointer() || pkType->m_iTypeId < kiFirstWrapperType ||
            HasUsableStructors(pkType->m_iTypeId)) {
            continue;
        }
        // The class's line is the fallback if no declaration has the member's name.
        int32_t iLine = p_rxClass.m_iLine;
        for (const CVarDecl* pkDecl : p_rxClass.m_xMembers) {
            if (pkDecl->m_sName == rkMember.m_sName) {
                iLine = pkDecl->m_iLine;
                break;
            }
        }
        return Fail(p_rxClass, kiStageClasses, kiMsgPrivateConstructor, "", "", iLine);
    }
    return true;
}

bool CClassTable::HasUsableStructors(int32_t p_iTypeId) const
{
    const CClassDesc* pkDesc = m_rxTypeMgr.GetClassDesc(p_iTypeId);
    // An id without a class descriptor counts as unusable, so the member is refused.
    if (pkDesc == nullptr) {
        return false;
    }
    const CMethodTable& rkMethods = pkDesc->m_xMethods;
    // The slot count is tested first, so slots 0 and 1 are known to exist before they are asked
    // for; both the constructor and the destructor must be exported.
    return rkMethods.GetSlotCount() >= 2 && rkMethods.IsExported(0) && rkMethods.IsExported(1);
}
