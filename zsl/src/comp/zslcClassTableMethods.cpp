// Method slots: adding a declared method to the table (override, overload,
// fixed slot) and taking over the slots of the base class.
#include "zslcClassTable.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"

namespace {

// Fills a class's method table, CScriptClassDesc::m_xMethods, in two passes. AddMethod resolves
// the types of one declared method, has CheckOwnMethodClash compare it with the methods already
// added, and lets PlaceMethod choose the slot. InheritMethods then walks the base table and marks
// the base slots the class does not override. It has to run after the class's own methods are
// added, because it reads those entries to tell overridden, hidden and inherited slots apart.
// Failures are reported with a message and come back as -1 or false.
constexpr int32_t kiFirstFreeSlot = 3;
constexpr int32_t kiMethodSlotAssign = 2;

bool HasOwnMethodNamed(const CMethodTable& p_krTable, const YStr& p_krName)
{
    for (int32_t i = 0; i < p_krTable.GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = p_krTable.GetOwnEntry(i);
        if (pkEntry != nullptr && pkEntry->m_xSignature.m_sName == p_krName) {
            return true;
        }
    }
    return false;
}

int32_t FindOwnSignature(const CMethodTable& p_krTable, const CMethodSignature& p_krSignature)
{
    for (int32_t i = 0; i < p_krTable.GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = p_krTable.GetOwnEntry(i);
        if (pkEntry != nullptr && pkEntry->m_xSignature == p_krSignature) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Returns the slot taken, or -1 on failure. Types and clashes are checked before PlaceMethod runs,
// so a rejected declaration takes no slot in the table.
int32_t CClassTable::AddMethod(CScriptClassDesc& p_rxClass, const YStr& p_krName, bool p_bExported, bool p_bStatic,
                               int32_t p_iLine, const CTypePart* p_pkReturn, const DynArray<CParamDecl>& p_krParams,
                               int32_t p_iFixedSlot, const CClassDesc* p_pkBase)
{
    CMethodSignature xSignature(p_krName);
    for (const CParamDecl& rkParam : p_krParams) {
        CTypeRef xParam(rkParam.m_xType, -1);
        xParam.m_sIdent = rkParam.m_sName;
        if (!ResolveTypePart(xParam, p_rxClass.m_sName)) {
            m_rxError.Set(kiStageTypes, kiMsgInvalidType, rkParam.m_xType.m_sName.c_str(), "", p_iLine);
            return -1;
        }
        xSignature.m_vxParams.AddEntry(xParam);
    }
    if (!CheckOwnMethodClash(p_rxClass, xSignature, p_iLine)) {
        return -1;
    }
    CTypeRef xReturn(kiTypeVoid, kiQualValue);
    int32_t iSlot = p_iFixedSlot;
    if (p_pkReturn != nullptr) {
        xReturn = CTypeRef(*p_pkReturn, -1);
        if (!ResolveTypePart(xReturn, p_rxClass.m_sName)) {
            const YStr sText = p_pkReturn->m_sName + "(" + GetQualifierName(p_pkReturn->m_iQualifier) + ")";
            m_rxError.Set(kiStageClasses, kiMsgUndeclaredType, sText.c_str(), "", p_iLine);
            return -1;
        }
        const int32_t iSelf = p_rxClass.m_iTypeId;
        // An op_Assign whose single parameter is the class itself goes to the fixed assign slot,
        // whatever p_iFixedSlot says. It must take and return a reference. With any other
        // parameter type op_Assign is an ordinary overload.
        if (p_krName == "op_Assign" && xSignature.m_vxParams.NumEntries() == 1 &&
            xSignature.m_vxParams[0].m_iTypeId == iSelf) {
            if (xReturn.m_iTypeId != iSelf || xReturn.m_iQualifier != kiQualReference ||
                xSignature.m_vxParams[0].m_iQualifier != kiQualReference) {
                m_rxError.Set(kiStageClasses, kiMsgAssignFormat, p_rxClass.m_sName.c_str(), p_rxClass.m_sName.c_str(),
                              p_iLine);
                return -1;
            }
            iSlot = kiMethodSlotAssign;
        }
    }
    // From here on nothing fails. The entry records signature, return type and flags, but no
    // procedure is bound to it yet.
    iSlot = PlaceMethod(p_rxClass, xSignature, iSlot, p_pkBase);
    CMethodEntry* pxEntry = p_rxClass.m_xMethods.GetOwnEntry(iSlot);
    pxEntry->m_iProcId = kiProcNone;
    pxEntry->m_xSignature = xSignature;
    pxEntry->m_xReturnType = xReturn;
    pxEntry->m_iFlags = (p_bStatic ? kiMethodStatic : 0) | (p_bExported ? kiMethodExported : 0);
    return iSlot;
}

// Own methods may share a name if their signatures differ, but not if the names differ in case
// alone: after "Run", a "run" is refused whatever its parameters.
bool CClassTable::CheckOwnMethodClash(const CScriptClassDesc& p_krDesc, const CMethodSignature& p_krSignature,
                                      int32_t p_iLine)
{
    const CMethodTable& rkTable = p_krDesc.m_xMethods;
    const YStr& rkName = p_krSignature.m_sName;
    if (FindOwnSignature(rkTable, p_krSignature) >= 0) {
        m_rxError.Set(kiStageClasses, kiMsgCompatibleMethod, rkName.c_str(), "", p_iLine);
        return false;
    }
    for (int32_t i = 0; i < rkTable.GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = rkTable.GetOwnEntry(i);
        // CompareNoCase also gives 0 for identical names, so without the exact comparison first,
        // legal overloads would be refused.
        if (pkEntry != nullptr && pkEntry->m_xSignature.m_sName != rkName &&
            pkEntry->m_xSignature.m_sName.CompareNoCase(rkName.c_str()) == 0) {
            m_rxError.Set(kiStageClasses, kiMsgSimilarMethod, rkName.c_str(), "", p_iLine);
            return false;
        }
    }
    return true;
}

// Tries the fixed slot, then the base slot with the same signature, then a new slot at the end.
int32_t CClassTable::PlaceMethod(CScriptClassDesc& p_rxDesc, const CMethodSignature& p_krSignature,
                                 int32_t p_iFixedSlot, const CClassDesc* p_pkBase)
{
    CMethodTable& rxTable = p_rxDesc.m_xMethods;
    if (p_iFixedSlot >= 0 && p_iFixedSlot < kiFirstFreeSlot) {
        rxTable.NewEntry(p_iFixedSlot);
        return p_iFixedSlot;
    }
    if (p_pkBase != nullptr) {
        const int32_t iBaseSlot = p_pkBase->m_xMethods.FindBySignature(p_krSignature, false);
        // An override gets the base slot only if the table already has that many slots. With a
        // match in base slot 5, a table of 8 slots reuses 5, while a table of 4 appends.
        if (iBaseSlot >= kiFirstFreeSlot && iBaseSlot < rxTable.GetSlotCount()) {
            rxTable.NewEntry(iBaseSlot);
            return iBaseSlot;
        }
    }
    return rxTable.AppendEntry();
}

bool CClassTable::CheckMemberRedefinition(CClassDecl& p_rxClass, const CClassDesc& p_krBase)
{
    for (const CVarDecl* pkMember : p_rxClass.m_xMembers) {
        if (p_krBase.FindMemberInHierarchy(pkMember->m_sName, true)) {
            return Fail(p_rxClass, kiStageClasses, kiMsgMemberInSuperclass, pkMember->m_sName, "", pkMember->m_iLine);
        }
    }
    return true;
}

// Starts behind the fixed slots, which are not marked as inherited here.
bool CClassTable::InheritMethods(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc, const CClassDesc& p_krBase)
{
    const CMethodTable& rkBase = p_krBase.m_xMethods;
    CMethodTable& rxOwn = p_rxDesc.m_xMethods;
    for (int32_t iSlot = kiFirstFreeSlot; iSlot < rkBase.GetSlotCount(); ++iSlot) {
        if (rkBase.GetSlotKind(iSlot) == kiSlotEmpty) {
            continue;
        }
        const CMethodSignature& rkSignature = rkBase.GetSignature(iSlot);
        const int32_t iOwn = FindOwnSignature(rxOwn, rkSignature);
        if (iOwn < 0) {
            // If the base has Run(int) and the class declares just Run(float), the base slot is
            // marked hidden; with no own Run at all it is marked inherited.
            rxOwn.SetMarker(iSlot, HasOwnMethodNamed(rxOwn, rkSignature.m_sName) ? kiSlotHidden : kiSlotInherited);
            continue;
        }
        const YStr sSignature = rkSignature.GetSignatureText(m_rxTypeMgr, false);
        if (rxOwn.GetOwnEntry(iOwn)->m_xReturnType != rkBase.GetReturnType(iSlot)) {
            // Finds the declaration's line for the message; it stays -1 if no procedure of the
            // class carries this slot.
            int32_t iLine = -1;
            for (const CProcDecl* pkProc : p_rxClass.m_xProcs) {
                if (pkProc->m_iMethodSlot == iOwn) {
                    iLine = pkProc->m_iLine;
                }
            }
            return Fail(p_rxClass, kiStageClasses, kiMsgOverrideReturnType, sSignature,
                        m_rxTypeMgr.FormatTypeRef(rkBase.GetReturnType(iSlot)), iLine);
        }
        // The override sits in another slot while this one holds a different own method, so the
        // two tables no longer line up.
        if (iOwn != iSlot && rxOwn.GetOwnEntry(iSlot) != nullptr) {
            return Fail(p_rxClass, kiStageClasses, kiMsgInternal, sSignature, "", p_rxClass.m_iLine);
        }
    }
    return true;
}
