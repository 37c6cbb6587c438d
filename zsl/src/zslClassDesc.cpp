/*
 * Describes classes by their members, constants, methods and base id, and moves these records to
 * and from archives. A base is held as a type id and looked up in the process's type manager at
 * each step, so the walks up the chain go through GetDirectBase and end where a base is missing.
 * They also stop after kiMaxBaseDepth steps, which ends a walk over ids that form a loop. A
 * descriptor read from an archive has to pass CheckArchivedFields, or the archive is dropped.
 */
#include "zsl/zslClassDesc.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslProgramOwner.h"
#include "zsl/zslProgramChanges.h"
#include "zsl/zslTypeMgr.h"

#include <cstdarg>

namespace {

// No class has this many members; an archive claiming more is damaged.
constexpr int32_t kiMaxInheritedMembers = 1 << 20;

}  // namespace

// ---- members ----

bool CClassMember::operator==(const CClassMember& p_krOther) const
{
    // These are the same four fields that DoArc stores; a field added to one belongs in the other.
    return m_sName == p_krOther.m_sName && m_xType.IsSameType(p_krOther.m_xType) &&
           m_iExported == p_krOther.m_iExported && m_iStatic == p_krOther.m_iStatic;
}

bool CClassMember::DoArc(YArc& p_rxArc)
{
    DoYArc(p_rxArc, m_sName);
    m_xType.DoArcShort(p_rxArc);
    DoYArc(p_rxArc, m_iExported);
    DoYArc(p_rxArc, m_iStatic);
    return p_rxArc.IsOpen();
}

int32_t CClassMemberList::FindByName(const YStr& p_krName) const
{
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if ((*this)[i].m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

bool CClassMemberList::operator==(const CClassMemberList& p_krOther) const
{
    if (NumEntries() != p_krOther.NumEntries()) {
        return false;
    }
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if ((*this)[i] != p_krOther[i]) {
            return false;
        }
    }
    return true;
}

bool CClassMemberList::DoArc(YArc& p_rxArc)
{
    int32_t iCount = NumEntries();
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        // Old entries have to go first: NewEntry appends, and the loop below fills entry i, which
        // is the new one only if the list started empty.
        Clear();
        // Without this test a negative count would skip the loop and pass for an empty list.
        if (iCount < 0) {
            p_rxArc.Drop();
            return false;
        }
    }
    // Members are added as they arrive, so a damaged count claims no memory
    // beyond the data really there.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        if (p_rxArc.Reading()) {
            NewEntry();
        }
        (*this)[i].DoArc(p_rxArc);
    }
    return p_rxArc.IsOpen();
}

// ---- descriptor ----

CClassDesc::CClassDesc(CZSLProcess* p_pxProcess) : m_xMethods(p_pxProcess, this), m_pxProcess(p_pxProcess)
{
    // m_xMethods was handed this descriptor before the other members were necessarily built, so
    // its constructor may keep the pointer but must not use what lies behind it.
    CProgramChanges::Note();
}

CClassDesc::~CClassDesc()
{
    CProgramChanges::Note();
}

// This and the next four methods are the defaults for a class without native support: nothing runs
// and nothing is made. CBuiltinClassDesc overrides them except GetStaticMember, which stays null
// there.
bool CClassDesc::CallStatic(int32_t, CVMContext*)
{
    return false;
}

CClassInstance* CClassDesc::GetStaticMember(int32_t)
{
    return nullptr;
}

CClassInstance* CClassDesc::NewInstance()
{
    return nullptr;
}

CClassInstance* CClassDesc::NewReference()
{
    return nullptr;
}

void CClassDesc::ReleaseStaticMembers(CVMContext*) {}

bool CClassDesc::DoArc(YArc& p_rxArc)
{
    // Reading and writing share this one sequence, so the order of the calls is the archive
    // format.
    DoYArc(p_rxArc, m_sName);
    DoYArc(p_rxArc, m_iGeneration);
    DoYArc(p_rxArc, m_iBaseTypeId);
    DoYArc(p_rxArc, m_iTypeId);
    m_vxMembers.DoArc(p_rxArc);
    m_vxConsts.DoArc(p_rxArc);
    m_xMethods.DoArc(p_rxArc);
    DoYArc(p_rxArc, m_iInheritedMembers);
    DoYArc(p_rxArc, m_iInheritedSlots);
    // The check comes last because it compares the inherited slots with the method table just
    // read.
    if (p_rxArc.Reading() && p_rxArc.IsOpen() && !CheckArchivedFields(p_rxArc)) {
        p_rxArc.Drop();
    }
    return p_rxArc.IsOpen();
}

bool CClassDesc::CheckArchivedFields(YArc&) const
{
    const char* pkName = m_sName.c_str();
    // Only a class that names itself as base is caught here; equal negative ids pass, as they mean
    // no base. A longer loop, such as A on B and B on A, needs the other descriptors and is left
    // to HasSoundBaseChain.
    if (m_iBaseTypeId < kiTypeNone || (m_iBaseTypeId >= 0 && m_iBaseTypeId == m_iTypeId)) {
        LogError("class %s: base type id %d cannot be right", pkName, m_iBaseTypeId);
        return false;
    }
    if (m_iInheritedMembers < 0 || m_iInheritedMembers > kiMaxInheritedMembers) {
        LogError("class %s: %d inherited members cannot be right", pkName, m_iInheritedMembers);
        return false;
    }
    // A class with 5 slots can inherit 5 of them at most, when it adds none of its own.
    if (m_iInheritedSlots < 0 || m_iInheritedSlots > m_xMethods.GetSlotCount()) {
        LogError("class %s: %d inherited method slots cannot be right", pkName, m_iInheritedSlots);
        return false;
    }
    return true;
}

void CClassDesc::LogError(const char* p_pkFormat, ...) const
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    YLogHook::LogV("Zsl", kiLogError, p_pkFormat, xArgs);
    va_end(xArgs);
}

// ---- base chain ----

CClassDesc* CClassDesc::GetDirectBase() const
{
    if (m_iBaseTypeId < 0 || m_pxProcess == nullptr) {
        return nullptr;
    }
    return OwnerTypeMgr(*m_pxProcess).GetClassDesc(m_iBaseTypeId);
}

bool CClassDesc::IsBaseOf(const CClassDesc* p_pkOther) const
{
    return IsDerivedFrom(p_pkOther, this);
}

CClassDesc* CClassDesc::GetBaseClass(int32_t p_iSteps) const
{
    // Zero steps give the class itself.
    if (p_iSteps < 0 || p_iSteps > kiMaxBaseDepth) {
        return nullptr;
    }
    CClassDesc* pxClass = const_cast<CClassDesc*>(this);
    for (int32_t i = 0; i < p_iSteps && pxClass != nullptr; ++i) {
        pxClass = pxClass->GetDirectBase();
    }
    return pxClass;
}

bool CClassDesc::HasSoundBaseChain() const
{
    const CClassDesc* pkClass = this;
    // The class itself and up to kiMaxBaseDepth bases are visited. A loop never reaches a negative
    // base id or a missing class, so it uses up the passes and gives false.
    for (int32_t i = 0; i <= kiMaxBaseDepth; ++i) {
        if (pkClass->m_iBaseTypeId < 0) {
            return true;
        }
        pkClass = pkClass->GetDirectBase();
        if (pkClass == nullptr) {
            // A base id without class ends the chain as the lookups do.
            return true;
        }
    }
    return false;
}

const CClassDesc* CClassDesc::GetSlotOwner(int32_t p_iSlot) const
{
    const CClassDesc* pkClass = this;
    for (int32_t i = 0; i <= kiMaxBaseDepth && pkClass != nullptr; ++i) {
        const int32_t iKind = pkClass->m_xMethods.GetSlotKind(p_iSlot);
        if (iKind == kiSlotEntry) {
            return pkClass;
        }
        // An inherited or hidden slot keeps its number in the base, so the search goes on there
        // with p_iSlot unchanged; any other kind means that no class up the chain is asked.
        if (iKind != kiSlotInherited && iKind != kiSlotHidden) {
            return nullptr;
        }
        pkClass = pkClass->GetDirectBase();
    }
    return nullptr;
}

YStr CClassDesc::GetMemberName(int32_t p_iIndex) const
{
    const CClassDesc* pkClass = this;
    for (int32_t i = 0; i <= kiMaxBaseDepth && pkClass != nullptr && p_iIndex >= 0; ++i) {
        // p_iIndex counts through the whole hierarchy, bases first. With 3 inherited members,
        // index 4 is own member 4 - 3 = 1, while index 2 is passed on unchanged to the base.
        if (p_iIndex >= pkClass->m_iInheritedMembers) {
            const int32_t iOwn = p_iIndex - pkClass->m_iInheritedMembers;
            return iOwn < pkClass->m_vxMembers.NumEntries() ? pkClass->m_vxMembers[iOwn].m_sName : YStr("<?>");
        }
        pkClass = pkClass->GetDirectBase();
    }
    return YStr("<?>");
}

bool CClassDesc::FindMemberInHierarchy(const YStr& p_krName, bool p_bSearchBases) const
{
    const CClassDesc* pkClass = this;
    for (int32_t i = 0; i <= kiMaxBaseDepth && pkClass != nullptr; ++i) {
        if (pkClass->m_vxMembers.FindByName(p_krName) >= 0) {
            return true;
        }
        if (!p_bSearchBases) {
            return false;
        }
        pkClass = pkClass->GetDirectBase();
    }
    return false;
}

int32_t CClassDesc::FindMemberOrConst(const YStr& p_krName, const CClassDesc** po_ppkOwner, bool* po_pbConst) const
{
    const CClassDesc* pkClass = this;
    for (int32_t i = 0; i <= kiMaxBaseDepth && pkClass != nullptr; ++i) {
        int32_t iIndex = pkClass->m_vxMembers.FindByName(p_krName);
        bool bConst = false;
        // Members go before constants within one class, but the nearer class goes first: a
        // constant here hides a base's member of the same name.
        if (iIndex < 0) {
            iIndex = pkClass->m_vxConsts.FindByName(p_krName);
            bConst = true;
        }
        if (iIndex >= 0) {
            if (po_ppkOwner != nullptr) {
                *po_ppkOwner = pkClass;
            }
            if (po_pbConst != nullptr) {
                *po_pbConst = bConst;
            }
            // The index counts within the owner's own list, unlike the one GetMemberName takes, so
            // it means nothing without the owner and the constant flag.
            return iIndex;
        }
        pkClass = pkClass->GetDirectBase();
    }
    return -1;
}

void CClassDesc::RemoveProcedures()
{
    if (m_pxProcess == nullptr) {
        return;
    }
    for (int32_t i = 0; i < m_xMethods.GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = m_xMethods.GetOwnEntry(i);
        // Slots without an own entry or procedure id have nothing to remove.
        if (pkEntry != nullptr && pkEntry->m_iProcId >= 0) {
            OwnerProcTable(*m_pxProcess).Remove(pkEntry->m_iProcId);
        }
    }
}

bool IsDerivedFrom(const CClassDesc* p_pkClass, const CClassDesc* p_pkBase)
{
    if (p_pkClass == nullptr || p_pkBase == nullptr) {
        return false;
    }
    const CClassDesc* pkClass = p_pkClass;
    for (int32_t i = 0; i <= CClassDesc::kiMaxBaseDepth && pkClass != nullptr; ++i) {
        // Type ids are compared, not addresses, and the first pass tests the class itself, so a
        // class counts as derived from itself.
        if (pkClass->m_iTypeId == p_pkBase->m_iTypeId) {
            return true;
        }
        pkClass = pkClass->GetBaseClass(1);
    }
    return false;
}

bool HasAccessibleAssign(CZSLProcess* p_pxProcess, bool p_bOverride, const CTypeRefExt* p_pkElement, int32_t p_iTypeId)
{
    if (p_bOverride) {
        return true;
    }
    // An element type, when given, takes precedence over p_iTypeId.
    const int32_t iTypeId = p_pkElement != nullptr ? p_pkElement->m_xElement.m_iTypeId : p_iTypeId;
    const CClassDesc* pkDesc = p_pxProcess != nullptr ? OwnerTypeMgr(*p_pxProcess).GetClassDesc(iTypeId) : nullptr;
    // Slot 2 exists only from three slots on. A type without descriptor or with a shorter table
    // has no assignment to forbid, so the answer is yes.
    if (pkDesc == nullptr || pkDesc->m_xMethods.GetSlotCount() <= 2) {
        return true;
    }
    // A few native records fill slot 2 with an ordinary method: no copy.
    return pkDesc->m_xMethods.IsExported(2) && pkDesc->m_xMethods.GetSignature(2).m_sName == "op_Assign";
}
