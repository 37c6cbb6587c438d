/*
 * Stores the methods of a class by slot number, where a slot is empty, owns an entry, or holds a
 * marker that refers to the same slot of the base class. InheritLayout fills a derived table with
 * markers, and NewEntry then replaces those the class defines itself. Queries for signatures,
 * names and flags go through ResolveEntry, which climbs the bases, while GetOwnEntry and GetProcID
 * look at this table alone. Changes to slots are reported to CProgramChanges, so that results
 * cached before them count as outdated.
 */
#include "zsl/zslProgramMethods.h"

#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProgramOwner.h"
#include "zsl/zslProgramChanges.h"
#include "zsl/zslTypeMgr.h"

#include <cstring>

namespace {

// Slot record tags of the archive.
constexpr uint8_t kiTagEmpty = 0;
// The tag numbers are stored in archives and also index kaiKindOfTag in DoArcSlot, so changing one
// breaks existing data as well as that table.
constexpr uint8_t kiTagInherited = 1;
constexpr uint8_t kiTagHidden = 2;
constexpr uint8_t kiTagEntry = 3;

// Both kinds own no entry and resolve through the base class. They differ in the searches, several
// of which pass over hidden slots.
bool IsMarker(int32_t p_iKind)
{
    return p_iKind == kiSlotInherited || p_iKind == kiSlotHidden;
}

}  // namespace

bool CMethodEntry::DoArc(YArc& p_rxArc)
{
    // The used mark is state of the running program, so it is masked out of what is written. It is
    // masked again after reading, so a loaded entry starts unmarked whatever the archive held.
    int32_t iFlags = m_iFlags & ~kiMethodUsed;
    DoYArc(p_rxArc, iFlags);
    if (p_rxArc.Reading()) {
        CProgramChanges::Note();
        m_iFlags = iFlags & ~kiMethodUsed;
    }
    DoYArc(p_rxArc, m_iProcId);
    return m_xSignature.DoArc(p_rxArc) && m_xReturnType.DoArc(p_rxArc);
}

void CMethodTable::SetSlotCount(int32_t p_iCount)
{
    CProgramChanges::Note();
    const int32_t iOld = m_vxSlots.NumEntries();
    // Slots own their entries through plain pointers, so the entries cut off must be deleted
    // before the array shrinks. Going from 5 slots to 3 deletes the entries of slots 3 and 4.
    for (int32_t i = p_iCount < 0 ? 0 : p_iCount; i < iOld; ++i) {
        delete m_vxSlots[i].m_pxEntry;
    }
    m_vxSlots.SetArraySize(p_iCount);
}

// Replaces whatever the slot held. Pointers and references to its former entry, such as those from
// GetEntry or GetSignature, are dead afterwards.
CMethodEntry* CMethodTable::NewEntry(int32_t p_iSlot)
{
    if (p_iSlot < 0 || p_iSlot >= GetSlotCount()) {
        return nullptr;
    }
    CProgramChanges::Note();
    CSlot& rxSlot = m_vxSlots[p_iSlot];
    delete rxSlot.m_pxEntry;
    rxSlot.m_pxEntry = new CMethodEntry;
    rxSlot.m_iKind = kiSlotEntry;
    return rxSlot.m_pxEntry;
}

int32_t CMethodTable::AppendEntry()
{
    const int32_t iSlot = m_vxSlots.NewEntry();
    NewEntry(iSlot);
    return iSlot;
}

void CMethodTable::SetMarker(int32_t p_iSlot, int32_t p_iMarker)
{
    if (p_iSlot < 0 || p_iSlot >= GetSlotCount()) {
        return;
    }
    CProgramChanges::Note();
    CSlot& rxSlot = m_vxSlots[p_iSlot];
    delete rxSlot.m_pxEntry;
    rxSlot.m_pxEntry = nullptr;
    // Any value other than the two markers leaves the slot empty.
    rxSlot.m_iKind = IsMarker(p_iMarker) ? p_iMarker : kiSlotEmpty;
}

// Hidden base slots become inherited ones as well, so hiding does not pass on to the derived
// class. Slots that are empty in the base are not marked.
void CMethodTable::InheritLayout(const CMethodTable& p_krBase)
{
    SetSlotCount(p_krBase.GetSlotCount());
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        if (p_krBase.GetSlotKind(i) != kiSlotEmpty) {
            SetMarker(i, kiSlotInherited);
        }
    }
}

// An index out of range counts as empty, which lets ResolveEntry end cleanly at a base table with
// fewer slots.
int32_t CMethodTable::GetSlotKind(int32_t p_iSlot) const
{
    return p_iSlot >= 0 && p_iSlot < GetSlotCount() ? m_vxSlots[p_iSlot].m_iKind : kiSlotEmpty;
}

CMethodEntry* CMethodTable::GetOwnEntry(int32_t p_iSlot) const
{
    return p_iSlot >= 0 && p_iSlot < GetSlotCount() ? m_vxSlots[p_iSlot].m_pxEntry : nullptr;
}

const CMethodTable* CMethodTable::GetBaseTable() const
{
    const CClassDesc* pkBase = m_pkOwner != nullptr ? m_pkOwner->GetBaseClass(1) : nullptr;
    return pkBase != nullptr ? &pkBase->m_xMethods : nullptr;
}

const CTypeMgr* CMethodTable::GetTypeMgr() const
{
    return m_pxProcess != nullptr ? &OwnerTypeMgr(*m_pxProcess) : nullptr;
}

// Returns the entry that applies to the slot, or null. If slot 4 is inherited here and in the base
// but has an entry in the base's base, the third round returns that entry.
const CMethodEntry* CMethodTable::ResolveEntry(int32_t p_iSlot) const
{
    const CMethodTable* pkTable = this;
    // A damaged program may chain its bases into a loop.
    for (int32_t i = 0; pkTable != nullptr && i <= CClassDesc::kiMaxBaseDepth; ++i) {
        const int32_t iKind = pkTable->GetSlotKind(p_iSlot);
        if (!IsMarker(iKind)) {
            // An empty slot ends the climb too, with null, even if a class further up has an entry
            // there.
            return pkTable->GetOwnEntry(p_iSlot);
        }
        pkTable = pkTable->GetBaseTable();
    }
    return nullptr;
}

const CMethodEntry* CMethodTable::GetEntry(int32_t p_iSlot) const
{
    return ResolveEntry(p_iSlot);
}

// Does not climb: a slot inherited from the base gives kiProcNone here, although GetEntry finds
// its entry.
int32_t CMethodTable::GetProcID(int32_t p_iSlot) const
{
    const CMethodEntry* pkEntry = GetOwnEntry(p_iSlot);
    return pkEntry != nullptr ? pkEntry->m_iProcId : kiProcNone;
}

const CMethodSignature& CMethodTable::GetSignature(int32_t p_iSlot) const
{
    // Kept static so that a reference can be returned when the slot resolves to nothing.
    static const CMethodSignature kxEmpty;
    const CMethodEntry* pkEntry = ResolveEntry(p_iSlot);
    return pkEntry != nullptr ? pkEntry->m_xSignature : kxEmpty;
}

const CTypeRef& CMethodTable::GetReturnType(int32_t p_iSlot) const
{
    static const CTypeRef kxVoid(kiTypeVoid, kiQualValue);
    const CMethodEntry* pkEntry = ResolveEntry(p_iSlot);
    return pkEntry != nullptr ? pkEntry->m_xReturnType : kxVoid;
}

bool CMethodTable::IsStatic(int32_t p_iSlot) const
{
    const CMethodEntry* pkEntry = ResolveEntry(p_iSlot);
    return pkEntry != nullptr && pkEntry->IsStatic();
}

bool CMethodTable::IsExported(int32_t p_iSlot) const
{
    const CMethodEntry* pkEntry = ResolveEntry(p_iSlot);
    return pkEntry != nullptr && pkEntry->IsExported();
}

bool CMethodTable::TakesContext(int32_t p_iSlot) const
{
    const CMethodEntry* pkEntry = ResolveEntry(p_iSlot);
    return pkEntry != nullptr && pkEntry->TakesContext();
}

// The first class in the chain with its own entry in the assignment slot decides. Unlike
// ResolveEntry, an empty slot does not stop the climb, only a table too short to have that slot.
bool CMethodTable::HasAssignOperator(bool p_bExportedOnly) const
{
    constexpr int32_t kiAssignSlot = 2;
    const CMethodTable* pkTable = this;
    for (int32_t i = 0; pkTable != nullptr && i <= CClassDesc::kiMaxBaseDepth; ++i) {
        if (pkTable->GetSlotCount() <= kiAssignSlot) {
            return false;
        }
        const CMethodEntry* pkEntry = pkTable->GetOwnEntry(kiAssignSlot);
        if (pkEntry != nullptr) {
            // A few native records fill slot 2 with an ordinary method.
            if (!pkEntry->m_xSignature.m_sName.IsEmpty() && pkEntry->m_xSignature.m_sName != "op_Assign") {
                return false;
            }
            // An exported operator counts without a procedure id; one that is not exported needs
            // an id and a caller that accepts it.
            if (pkEntry->IsExported()) {
                return true;
            }
            return !p_bExportedOnly && pkEntry->m_iProcId != kiProcNone;
        }
        pkTable = pkTable->GetBaseTable();
    }
    return false;
}

// Points into the entry itself, so it must not be kept once the slot is changed.
const YStr* CMethodTable::GetSlotName(int32_t p_iSlot) const
{
    const CMethodEntry* pkEntry = ResolveEntry(p_iSlot);
    return pkEntry != nullptr ? &pkEntry->m_xSignature.m_sName : nullptr;
}

int32_t CMethodTable::FindBySignature(const CMethodSignature& p_krSignature, bool p_bIncludeHidden) const
{
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        if (GetSlotKind(i) == kiSlotHidden && !p_bIncludeHidden) {
            continue;
        }
        const CMethodEntry* pkEntry = ResolveEntry(i);
        if (pkEntry != nullptr && pkEntry->m_xSignature == p_krSignature) {
            return i;
        }
    }
    return -1;
}

// Finds a name that differs in case only. "getname" finds a method GetName, but "GetName" does
// not, because an exact match is excluded.
int32_t CMethodTable::FindMethodIgnoreCase(const YStr& p_krName) const
{
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        const YStr* pkName = GetSlotName(i);
        if (GetSlotKind(i) != kiSlotHidden && pkName != nullptr && pkName->CompareNoCase(p_krName.c_str()) == 0 &&
            *pkName != p_krName) {
            return i;
        }
    }
    return -1;
}

// Covers inherited and hidden slots too; the lowest slot wins among overloads.
int32_t CMethodTable::FindMethod(const YStr& p_krName) const
{
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        const YStr* pkName = GetSlotName(i);
        if (pkName != nullptr && *pkName == p_krName) {
            return i;
        }
    }
    return -1;
}

int32_t CMethodTable::FindOwnMethod(const YStr& p_krName) const
{
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = GetOwnEntry(i);
        if (pkEntry != nullptr && pkEntry->m_xSignature.m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

bool CMethodTable::IsOverloaded(const YStr& p_krName) const
{
    int32_t iFound = 0;
    // Two matches settle the answer, so the search stops there.
    for (int32_t i = 0; i < GetSlotCount() && iFound < 2; ++i) {
        const YStr* pkName = GetSlotName(i);
        iFound += pkName != nullptr && *pkName == p_krName ? 1 : 0;
    }
    return iFound >= 2;
}

void CMethodTable::FindCompatible(const CMethodSignature& p_krCall, DynArray<int32_t>& po_rviSlots) const
{
    const CTypeMgr* pkTypeMgr = GetTypeMgr();
    // Without a process there is no type manager to compare argument types with, and the list
    // stays as it was.
    if (pkTypeMgr == nullptr) {
        return;
    }
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        const CMethodEntry* pkEntry = GetSlotKind(i) != kiSlotHidden ? ResolveEntry(i) : nullptr;
        if (pkEntry != nullptr && pkEntry->m_xSignature.IsCallableWith(*pkTypeMgr, p_krCall)) {
            po_rviSlots.AddEntry(i);
        }
    }
}

void CMethodTable::FindCandidates(const CMethodSignature& p_krCall, DynArray<int32_t>& po_rviSlots) const
{
    const int32_t iExact = FindBySignature(p_krCall, false);
    // An exact signature shuts out the merely compatible ones. If both an int and a float overload
    // accept an int argument, the int one is the sole candidate and the call is not ambiguous.
    if (iExact >= 0) {
        po_rviSlots.AddEntry(iExact);
        return;
    }
    FindCompatible(p_krCall, po_rviSlots);
}

int32_t CMethodTable::FindExactOverload(const CMethodSignature& p_krCall) const
{
    DynArray<int32_t> viSlots;
    FindCandidates(p_krCall, viSlots);
    // Gives -1 both when nothing fits and when several compatible methods do.
    return viSlots.NumEntries() == 1 ? viSlots[0] : -1;
}

bool CMethodTable::DoArcSlot(YArc& p_rxArc, int32_t p_iSlot)
{
    static constexpr uint8_t kaiTagOfKind[] = {kiTagHidden, kiTagInherited, kiTagEmpty, kiTagEntry};
    // The subtraction makes the kind an index from 0, so the table depends on the kinds being
    // consecutive in the order hidden, inherited, empty, entry.
    uint8_t iTag = kaiTagOfKind[GetSlotKind(p_iSlot) - kiSlotHidden];
    DoYArc(p_rxArc, iTag);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if (p_rxArc.Reading()) {
        // Must come before the tag is used as an index, since it may come from a damaged archive.
        if (iTag > kiTagEntry) {
            p_rxArc.Drop();
            return false;
        }
        // Has no place for kiTagEntry, which is 3 and is handled by NewEntry below.
        static constexpr int32_t kaiKindOfTag[] = {kiSlotEmpty, kiSlotInherited, kiSlotHidden};
        if (iTag != kiTagEntry) {
            SetMarker(p_iSlot, kaiKindOfTag[iTag]);
            return true;
        }
        NewEntry(p_iSlot);
    }
    // Markers and empty slots consist of the tag alone. For an entry the data follows, and when
    // reading, NewEntry has just created the object that receives it.
    return iTag != kiTagEntry || GetOwnEntry(p_iSlot)->DoArc(p_rxArc);
}

bool CMethodTable::DoArc(YArc& p_rxArc)
{
    int32_t iCount = GetSlotCount();
    DoYArc(p_rxArc, iCount);
    if (p_rxArc.Reading()) {
        if (iCount < 0) {
            p_rxArc.Drop();
        }
        // Frees the entries of the old table before the archived slots are added from index 0.
        SetSlotCount(0);
    }
    // Slots are added one by one as they arrive, so a damaged count claims
    // no memory beyond the data really there.
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        if (p_rxArc.Reading()) {
            // The slot has to exist first, because SetMarker and NewEntry ignore an index beyond
            // the slot count.
            m_vxSlots.NewEntry();
        }
        DoArcSlot(p_rxArc, i);
    }
    return p_rxArc.IsOpen();
}
