/*
 * Describes a script class: where its members live, how it is archived, and when it must be
 * rebuilt. LayoutMembers numbers the members into m_viMemberSlots, which GetStaticMember reads and
 * DoArc checks after loading. ResolveTypeID collects the script classes this one refers to, and
 * RegisterAsDependant turns that list into dependant entries on those classes. MarkForRebuild then
 * spreads a mark outward along these entries, so they must be registered first, while NeedsRebuild
 * looks for a mark down the base chain.
 */
#include "zsl/zslScriptClass.h"

#include "yem/yArc.h"
#include "zsl/zslProgramOwner.h"
#include "zsl/zslTypeMgr.h"

namespace {

// int32 count, then the values; they are added as they arrive, so a
// damaged count claims no memory beyond the data really there.
bool DoArcIntList(YArc& p_rxArc, DynArray<int32_t>& p_rviValues)
{
    int32_t iCount = p_rviValues.NumEntries();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading()) {
        p_rviValues.Clear();
        if (iCount < 0) {
            p_rxArc.Drop();
        }
    }
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        int32_t iValue = p_rxArc.Reading() ? 0 : p_rviValues[i];
        DoYArc(p_rxArc, iValue);
        // A value is kept only if the archive is still open after the read, so a failed read adds
        // no stray zero.
        if (p_rxArc.Reading() && p_rxArc.IsOpen()) {
            p_rviValues.AddEntry(iValue);
        }
    }
    return p_rxArc.IsOpen();
}

}  // namespace

// Keeps the list ascending and free of duplicates, and returns the value's position. With 3, 7, 9,
// inserting 8 gives position 2; inserting 7 changes nothing and gives 1.
int32_t InsertSortedUnique(DynArray<int32_t>& p_rviValues, int32_t p_iValue)
{
    int32_t iPos = 0;
    while (iPos < p_rviValues.NumEntries() && p_rviValues[iPos] < p_iValue) {
        ++iPos;
    }
    if (iPos == p_rviValues.NumEntries() || p_rviValues[iPos] != p_iValue) {
        p_rviValues.InsertEntry(iPos);
        p_rviValues[iPos] = p_iValue;
    }
    return iPos;
}

CScriptClassDesc::CScriptClassDesc(CZSLProcess* p_pxProcess) : CClassDesc(p_pxProcess), m_xConstPool(p_pxProcess) {}

// Null for ids below the script range, without a process, and for descriptors of another kind, so
// callers can walk id lists without checking each id first.
CScriptClassDesc* CScriptClassDesc::GetScriptClass(int32_t p_iTypeId) const
{
    if (p_iTypeId < kiFirstScriptType || GetProcess() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CScriptClassDesc*>(OwnerTypeMgr(*GetProcess()).GetClassDesc(p_iTypeId));
}

// ---- static members ----

CClassInstance* CScriptClassDesc::GetStaticMember(int32_t p_iIndex)
{
    if (m_pxNativeImpl != nullptr) {
        return m_pxNativeImpl->GetStaticMember(p_iIndex);
    }
    const int32_t iOwn = p_iIndex - m_iInheritedMembers;
    if (iOwn < 0 || iOwn >= m_viMemberSlots.NumEntries()) {
        return nullptr;
    }
    const uint32_t iEntry = static_cast<uint32_t>(m_viMemberSlots[iOwn]);
    // With the flag masked off, the rest of the entry is the position in m_vpxStatics.
    const int32_t iHolder = static_cast<int32_t>(iEntry & ~kiMemberSlotStatic);
    if ((iEntry & kiMemberSlotStatic) == 0 || iHolder >= m_vpxStatics.NumEntries()) {
        return nullptr;
    }
    return m_vpxStatics[iHolder];
}

// ---- archive ----

bool CScriptClassDesc::DoArc(YArc& p_rxArc)
{
    CClassDesc::DoArc(p_rxArc);
    m_xConstPool.DoArc(p_rxArc);
    DoArcIntList(p_rxArc, m_viMemberSlots);
    DoYArc(p_rxArc, m_iSourceRecord);
    DoArcIntList(p_rxArc, m_viReferencedTypes);
    if (p_rxArc.Reading() && p_rxArc.IsOpen() && (!CheckMemberSlots() || !CheckReferencedTypes())) {
        p_rxArc.Drop();
    }
    return p_rxArc.IsOpen();
}

// An empty map passes, since it means no layout was made. Otherwise the map is rebuilt from the
// members and must match: instance, static, instance gives 0, static 0, 1.
bool CScriptClassDesc::CheckMemberSlots() const
{
    const int32_t iCount = m_viMemberSlots.NumEntries();
    if (iCount != 0 && iCount != m_vxMembers.NumEntries()) {
        LogError("class %s: %d member slots for %d members", m_sName.c_str(), iCount, m_vxMembers.NumEntries());
        return false;
    }
    // Each kind is numbered 0, 1, 2, ... in member order.
    DynArray<int32_t> viExpected;
    BuildMemberSlotMap(m_vxMembers, viExpected);
    for (int32_t i = 0; i < iCount; ++i) {
        if (m_viMemberSlots[i] != viExpected[i]) {
            LogError("class %s: member slot %d cannot be right", m_sName.c_str(), i);
            return false;
        }
    }
    return true;
}

bool CScriptClassDesc::CheckReferencedTypes() const
{
    for (int32_t i = 0; i < m_viReferencedTypes.NumEntries(); ++i) {
        const int32_t iTypeId = m_viReferencedTypes[i];
        // Strictly ascending order also rules out duplicates, the state InsertSortedUnique
        // maintains.
        if (iTypeId < kiFirstScriptType || (i > 0 && iTypeId <= m_viReferencedTypes[i - 1])) {
            LogError("class %s: referenced type %d cannot be right", m_sName.c_str(), iTypeId);
            return false;
        }
    }
    return true;
}

// ---- members ----

void CScriptClassDesc::LayoutMembers()
{
    if (m_pxNativeImpl == nullptr) {
        BuildMemberSlotMap(m_vxMembers, m_viMemberSlots);
    }
}

// List and flag move together, so the flag keeps describing the list it came with. No holder is
// copied or freed.
void CScriptClassDesc::ExchangeStaticMembers(CScriptClassDesc& p_rxOther)
{
    std::swap(m_vpxStatics, p_rxOther.m_vpxStatics);
    std::swap(m_bStaticsCreated, p_rxOther.m_bStaticsCreated);
}

// ---- rebuild marks and dependencies ----

void CScriptClassDesc::MarkForRebuild()
{
    if (m_bRebuild) {
        return;
    }
    m_bRebuild = true;
    // A work list rather than recursion: dependency chains may be long and
    // may loop.
    DynArray<int32_t> viPending(m_viDependants);
    while (viPending.NumEntries() > 0) {
        const int32_t iTypeId = viPending[viPending.NumEntries() - 1];
        viPending.RemoveLastEntries(1);
        CScriptClassDesc* pxClass = GetScriptClass(iTypeId);
        // Marking before queuing the dependants means a class is expanded once at most, so a loop
        // such as A to B to A ends.
        if (pxClass != nullptr && !pxClass->m_bRebuild) {
            pxClass->m_bRebuild = true;
            for (int32_t iDependant : pxClass->m_viDependants) {
                viPending.AddEntry(iDependant);
            }
        }
    }
}

// Follows the bases up to the first marked class and then marks everything below it. If C derives
// from B and B from A, a mark on A also marks B and C.
bool CScriptClassDesc::NeedsRebuild()
{
    DynArray<CScriptClassDesc*> vpxChain;
    CScriptClassDesc* pxClass = this;
    while (pxClass != nullptr && !pxClass->m_bRebuild) {
        // Bounds the walk should the base chain loop; nothing is marked in that case.
        if (vpxChain.NumEntries() > kiMaxBaseDepth) {
            return false;
        }
        vpxChain.AddEntry(pxClass);
        pxClass = GetScriptClass(pxClass->m_iBaseTypeId);
    }
    if (pxClass == nullptr) {
        return false;
    }
    for (CScriptClassDesc* pxDerived : vpxChain) {
        pxDerived->m_bRebuild = true;
    }
    return true;
}

void CScriptClassDesc::RegisterAsDependant()
{
    for (int32_t iTypeId : m_viReferencedTypes) {
        CScriptClassDesc* pxClass = GetScriptClass(iTypeId);
        if (pxClass != nullptr) {
            // The unique insert makes repeated registration harmless to the list.
            InsertSortedUnique(pxClass->m_viDependants, m_iTypeId);
        }
    }
}

int32_t CScriptClassDesc::ResolveTypeID(int32_t p_iTypeId)
{
    // Types below the script range and the class itself are not recorded, so this call never makes
    // a class its own dependant.
    if (p_iTypeId < kiFirstScriptType || p_iTypeId == m_iTypeId) {
        return p_iTypeId;
    }
    return InsertSortedUnique(m_viReferencedTypes, p_iTypeId);
}
