/*
 * Builds, calls, assigns and destroys script objects, which are chains of holders with one
 * CScriptInstance per script class level, linked through m_pxBase. Construction makes the base
 * part first and then the members; member access and method calls start at one level and pass down
 * the chain when the index belongs to a base. A holder in reference mode owns nothing and forwards
 * such requests to its target. Deletion normally frees everything at once, but while a method of
 * the object still runs the object is only hollowed out and its holders are freed later.
 */
#include "zslScriptInst.h"

#include "yem/yLog.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zslInstArray.h"
#include "zsl/zslInstNativPtr.h"

#include <cstring>
#include <utility>

namespace {

// Objects whose members or bases contain each other would nest without
// end; creation stops at this depth (far beyond any sound class layout).
constexpr int32_t kiMaxNesting = 256;
// Counts the constructors now under way across all script objects; only CInstNestingGuard changes
// it.
int32_t g_iNesting = 0;

// Lowers the count in its destructor, so early returns restore it too. Copying is deleted because
// a copy would lower the count without having raised it.
class CInstNestingGuard
{
public:
    CInstNestingGuard() { ++g_iNesting; }
    ~CInstNestingGuard() { --g_iNesting; }
    CInstNestingGuard(const CInstNestingGuard&) = delete;
    CInstNestingGuard& operator=(const CInstNestingGuard&) = delete;
    bool TooDeep() const { return g_iNesting > kiMaxNesting; }
};

}  // namespace

// Without a context or script class the holder stays empty, with no base part and no members.
// CreateMembers relies on both having been checked here.
CScriptInstance::CScriptInstance(CVMContext* p_pxContext, int32_t p_iTypeId)
    : CClassInstance(p_pxContext != nullptr ? p_pxContext->GetProcess() : nullptr, p_iTypeId, 0)
{
    CScriptClassDesc* pxClass = GetClass();
    if (pxClass == nullptr || p_pxContext == nullptr) {
        return;
    }
    // Must live until the constructor ends, because base part and members may construct further
    // script objects inside it. Depth 256 still passes; at 257 the object is left without base and
    // members.
    const CInstNestingGuard xGuard;
    if (xGuard.TooDeep()) {
        m_pxProcess->Log("Zsl", kiLogError, "class %s: objects nest too deep", pxClass->m_sName.c_str());
        return;
    }
    CClassDesc* pxBase = m_pxProcess->GetTypeMgr().GetClassDesc(pxClass->m_iBaseTypeId);
    if (pxBase != nullptr) {
        m_pxBase = pxBase->NewInstance();
    }
    CreateMembers(p_pxContext);
}

CScriptInstance::CScriptInstance(CZSLProcess* p_pxProcess, int32_t p_iTypeId, CReferenceMode)
    : CClassInstance(p_pxProcess, p_iTypeId, kiInstReference)
{
}

// The base link and member list are not taken over, so the copy starts with neither and the two
// holders cannot free the same parts.
CScriptInstance::CScriptInstance(const CScriptInstance& p_krSource) : CClassInstance(p_krSource) {}

CScriptInstance::~CScriptInstance()
{
    m_vpxMembers.Clear();
}

CScriptClassDesc* CScriptInstance::GetClass() const
{
    if (m_pxProcess == nullptr) {
        return nullptr;
    }
    CClassDesc* pxClass = m_pxProcess->GetTypeMgr().GetClassDesc(m_iTypeId);
    return pxClass != nullptr ? pxClass->AsScriptClass() : nullptr;
}

// ---- members ----

void CScriptInstance::CreateMembers(CVMContext* p_pxContext)
{
    for (const CClassMember& rkMember : GetClass()->m_vxMembers) {
        // Statics get no value here, so a member's slot is the number of instance members before
        // it: for instance, static, instance the slots are 0 and 1.
        if (rkMember.m_iStatic == 0) {
            m_vpxMembers.AddEntry(NewMember(rkMember, p_pxContext));
        }
    }
}

// Picks the holder by type: a plain cell for types without a descriptor, an empty reference for
// qualified class types, a set-up instance for builtins, and otherwise an object constructed
// through the context.
CClassInstance* CScriptInstance::NewMember(const CClassMember& p_krMember, CVMContext* p_pxContext) const
{
    const CTypePart& rkType = p_krMember.m_xType;
    CTypeMgr& rxTypes = m_pxProcess->GetTypeMgr();
    CClassDesc* pxDesc = rxTypes.GetClassDesc(rkType.m_iTypeId);
    if (pxDesc == nullptr) {
        CInstNativPtr* pxCell = nullptr;
        if (rkType.m_iQualifier != kiQualValue) {
            pxCell = CInstNativPtr::NewReferenceMode(m_pxProcess);
            // The cell will only point at foreign storage, so it is marked as borrowed and must
            // not count as its owner.
            pxCell->m_iFlags = (pxCell->m_iFlags | kiInstReference | kiInstBorrowed) & ~kiInstOwnsStorage;
        } else {
            pxCell = CInstNativPtr::NewOwningCell(m_pxProcess, nullptr);
        }
        pxCell->m_iTypeId = rkType.m_iTypeId;
        return pxCell;
    }
    if (rkType.m_iQualifier != kiQualValue) {
        return pxDesc->NewReference();
    }
    const CTypeEntry* pkEntry = rxTypes.GetType(rkType.m_iTypeId);
    if (pkEntry != nullptr && pkEntry->IsBuiltin()) {
        CClassInstance* pxMember = pxDesc->NewInstance();
        // A failed array setup is logged, but the member is still returned, so the slots of later
        // members do not shift.
        if (!CInstArray::SetUpMember(pxMember, rkType, rxTypes, p_pxContext)) {
            m_pxProcess->Log("Zsl", kiLogError, "member %s: array without a known element type",
                             p_krMember.m_sName.c_str());
        }
        return pxMember;
    }
    return p_pxContext->NewInstanceAndEnd(pxDesc, 0);
}

// Resolves a global member index to its holder. With 5 inherited members, index 6 is own member 1,
// while index 4 is passed to the base part. Null for a static, a dangling reference or an index
// past the end.
CClassInstance* CScriptInstance::GetMemberHolder(int32_t p_iIndex, CZSLProcess* p_pxProcess)
{
    if ((m_iFlags & kiInstReference) != 0) {
        CClassInstance* pxTarget = IsDangling() ? nullptr : GetReferenced();
        return pxTarget != nullptr ? pxTarget->GetMemberHolder(p_iIndex, p_pxProcess) : nullptr;
    }
    const CScriptClassDesc* pkClass = GetClass();
    if (pkClass == nullptr) {
        return nullptr;
    }
    const int32_t iOwn = p_iIndex - pkClass->m_iInheritedMembers;
    if (iOwn < 0) {
        return m_pxBase != nullptr ? m_pxBase->GetMemberHolder(p_iIndex, p_pxProcess) : nullptr;
    }
    if (iOwn >= pkClass->m_vxMembers.NumEntries() || pkClass->m_vxMembers[iOwn].m_iStatic != 0) {
        return nullptr;
    }
    if (iOwn < pkClass->m_viMemberSlots.NumEntries()) {
        return GetMemberValue(pkClass->m_viMemberSlots[iOwn]);
    }
    // No slot map laid out: instance members count in list order.
    int32_t iSlot = 0;
    // For instance, static, instance, own member 2 has one instance member before it and so lies
    // in slot 1.
    for (int32_t i = 0; i < iOwn; ++i) {
        iSlot += pkClass->m_vxMembers[i].m_iStatic == 0 ? 1 : 0;
    }
    return GetMemberValue(iSlot);
}

// ---- calls ----

bool CScriptInstance::CallMethod(int32_t p_iIndex, CVMContext* p_pxContext)
{
    if ((m_iFlags & kiInstReference) != 0) {
        CClassInstance* pxTarget = IsDangling() ? nullptr : GetReferenced();
        return pxTarget != nullptr && pxTarget->CallMethod(p_iIndex, p_pxContext);
    }
    CScriptClassDesc* pxClass = GetClass();
    if (pxClass == nullptr || p_pxContext == nullptr) {
        return false;
    }
    const CMethodEntry* pkEntry = pxClass->m_xMethods.GetOwnEntry(p_iIndex);
    if (pkEntry == nullptr) {
        // No entry of its own means the slot may belong to a base, whose holder must then be the
        // object the method runs on.
        const int32_t iKind = pxClass->m_xMethods.GetSlotKind(p_iIndex);
        if (iKind == kiSlotInherited || iKind == kiSlotHidden) {
            return m_pxBase != nullptr && m_pxBase->CallMethod(p_iIndex, p_pxContext);
        }
        return p_iIndex == 2 && AssignMembers(p_pxContext);
    }
    if (pkEntry->m_iProcId == kiProcNone) {
        return p_iIndex == 2 && AssignMembers(p_pxContext);
    }
    if (pkEntry->m_iProcId == kiProcEmptyBody) {
        return true;
    }
    CProcCode* pxProc = m_pxProcess->GetProcTable().Get(pkEntry->m_iProcId);
    if (pxProc == nullptr) {
        return false;
    }
    if (pxProc->m_viCode.NumEntries() == 0) {
        return true;
    }
    // The frame gets this level's class and holder, so the procedure sees the members of the class
    // that declares it.
    return p_pxContext->PushFrame(pxClass, this, pxProc, 0, p_pxContext->m_xStack.GetTop(), p_iIndex);
}

// Lets a more derived object be assigned to a base level: if the source is a C derived from B and
// this level is B, the second step finds it. The depth limit ends a chain that never matches.
const CScriptInstance* CScriptInstance::FindSameLevel(CClassInstance* p_pxSource) const
{
    CClassInstance* pxLevel = p_pxSource;
    for (int32_t i = 0; pxLevel != nullptr && i <= CClassDesc::kiMaxBaseDepth; ++i) {
        if (pxLevel->m_iTypeId == m_iTypeId) {
            return pxLevel->AsScriptInstance();
        }
        pxLevel = pxLevel->GetBasePart();
    }
    return nullptr;
}

bool CScriptInstance::AssignMember(int32_t p_iMember, CClassInstance* p_pxSource, CVMContext* p_pxContext)
{
    CClassInstance* pxTarget = GetMemberValue(p_iMember);
    if (pxTarget == nullptr || p_pxSource == nullptr) {
        // Two missing values count as equal; one missing value is a failure.
        return pxTarget == p_pxSource;
    }
    const CClassMember* pkMember = nullptr;
    int32_t iSlot = 0;
    for (const CClassMember& rkMember : GetClass()->m_vxMembers) {
        // Turns the slot back into its declaration. The count rises only for instance members,
        // because the static test comes first and cuts the condition short.
        if (rkMember.m_iStatic == 0 && iSlot++ == p_iMember) {
            pkMember = &rkMember;
            break;
        }
    }
    if (pkMember == nullptr) {
        return false;
    }
    // Assigning a reference member makes it refer to the source's target; the object it referred
    // to before is not written to.
    if (pkMember->m_xType.m_iQualifier != kiQualValue) {
        CClassInstance::RebindReference(p_pxSource, pxTarget);
        return true;
    }
    if (m_pxProcess->GetTypeMgr().GetClassDesc(pkMember->m_xType.m_iTypeId) == nullptr) {
        const void* pkFrom = p_pxSource->GetLiveData();
        void* pTo = pxTarget->GetLiveData();
        if (pkFrom == nullptr || pTo == nullptr) {
            return false;
        }
        // A value whose type has no descriptor is copied as one 32-bit cell.
        std::memcpy(pTo, pkFrom, sizeof(uint32_t));
        return true;
    }
    return p_pxContext->AssignInstance(p_pxSource, pxTarget);
}

bool CScriptInstance::AssignMembers(CVMContext* p_pxContext)
{
    CVMStack& rxStack = p_pxContext->m_xStack;
    CClassInstance* pxSource = PointerFromCell<CClassInstance>(rxStack.Peek(0));
    // The level search needs the object itself, so a reference is followed first; a dangling one
    // ends in false.
    if (pxSource != nullptr && (pxSource->m_iFlags & kiInstReference) != 0) {
        pxSource = pxSource->IsDangling() ? nullptr : pxSource->GetReferenced();
    }
    const CScriptInstance* pkSource = FindSameLevel(pxSource);
    if (pkSource == nullptr) {
        return false;
    }
    // Only this level's members: the bases' own op_Assign copy theirs.
    for (int32_t i = 0; i < m_vpxMembers.NumEntries(); ++i) {
        // Stops at the first failure; members before it already have their new values.
        if (!AssignMember(i, pkSource->GetMemberValue(i), p_pxContext)) {
            return false;
        }
    }
    // The source is on top, so the result slot is the cell below it. With fewer than two cells
    // there is no such slot to fill.
    if (rxStack.GetTop() >= 2) {
        rxStack.SetAt(rxStack.GetTop() - 2, CellFromPointer(CClassInstance::CreateReference(this)));
    }
    return true;
}

// ---- life ----

void CScriptInstance::DeleteMembers(CVMContext* p_pxContext)
{
    DynArray<CClassInstance*> vpxMembers(std::move(m_vpxMembers));
    for (CClassInstance* pxMember : vpxMembers) {
        if (pxMember == nullptr) {
            continue;
        }
        if (p_pxContext != nullptr) {
            p_pxContext->DeleteInstance(pxMember);
        } else {
            pxMember->Delete(nullptr);
        }
    }
}

// Checks every script level, since the running method may belong to a base class. Without a
// context, the default context of the process is asked.
bool CScriptInstance::RunsMethod(CVMContext* p_pxContext) const
{
    CVMContext* pxContext = p_pxContext;
    if (pxContext == nullptr && m_pxProcess != nullptr) {
        pxContext = &m_pxProcess->GetDefCtx();
    }
    const CClassInstance* pkLevel = this;
    for (int32_t i = 0; pxContext != nullptr && pkLevel != nullptr && i <= CClassDesc::kiMaxBaseDepth; ++i) {
        if (pxContext->RunsMethodOn(pkLevel)) {
            return true;
        }
        // The cast holds because the walk starts at a script holder and moves on only to parts
        // without a native object.
        const CScriptInstance* pkScript = static_cast<const CScriptInstance*>(pkLevel);
        pkLevel =
            pkScript->m_pxBase != nullptr && !pkScript->m_pxBase->CarriesNativeObject() ? pkScript->m_pxBase : nullptr;
    }
    return false;
}

void CScriptInstance::Hollow(CVMContext* p_pxContext)
{
    for (CScriptInstance* pxLevel = this; pxLevel != nullptr;) {
        // Set before the members go, so that code run by their destructors already sees this level
        // as deleted.
        pxLevel->m_iFlags |= kiInstDeleted;
        pxLevel->EndLife();
        pxLevel->DeleteMembers(p_pxContext);
        CClassInstance* pxBase = pxLevel->m_pxBase;
        // A native base part is deleted now and unlinked, so the later Delete cannot free it
        // again. Script levels stay linked for that call to find.
        if (pxBase != nullptr && pxBase->CarriesNativeObject()) {
            pxLevel->m_pxBase = nullptr;
            pxBase->Delete(p_pxContext);
            pxBase = nullptr;
        }
        pxLevel = pxBase != nullptr ? pxBase->AsScriptInstance() : nullptr;
    }
}

void CScriptInstance::Delete(CVMContext* p_pxContext)
{
    // A method of the object still runs: it and every reference see the
    // object deleted, the holders go once the context is idle.
    if ((m_iFlags & (kiInstReference | kiInstDeleted)) == 0 && m_pxProcess != nullptr && RunsMethod(p_pxContext)) {
        Hollow(p_pxContext);
        m_pxProcess->DeferDelete(this);
        return;
    }
    // A hollowed object arrives here on its second Delete, as kiInstDeleted keeps it from being
    // deferred again. Its members are already gone, so only the remaining level holders are freed.
    if ((m_iFlags & kiInstReference) == 0) {
        DeleteMembers(p_pxContext);
        if (m_pxBase != nullptr) {
            m_pxBase->Delete(p_pxContext);
            m_pxBase = nullptr;
        }
        SetData(nullptr);
    }
    delete this;
}

CClassInstance* CScriptInstance::Clone() const
{
    return new CScriptInstance(*this);
}

CClassInstance* CScriptInstance::GetBasePart() const
{
    if ((m_iFlags & kiInstReference) != 0) {
        const CClassInstance* pkTarget = IsDangling() ? nullptr : GetReferenced();
        return pkTarget != nullptr ? pkTarget->GetBasePart() : nullptr;
    }
    return m_pxBase;
}

// ---- introspection ----

int32_t CScriptInstance::NumChildren() const
{
    const CScriptClassDesc* pkClass = GetClass();
    if (GetData() == nullptr || pkClass == nullptr) {
        return 0;
    }
    return pkClass->GetMemberCount() + (GetBasePart() != nullptr ? 1 : 0);
}

// With a base part, child 0 is that part and child 3 is the member with global index 2. Without
// one, child and member index are the same.
CIntrospectionNode* CScriptInstance::GetChild(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumChildren()) {
        return nullptr;
    }
    CClassInstance* pxBase = GetBasePart();
    if (pxBase != nullptr) {
        if (p_iIndex == 0) {
            return pxBase;
        }
        --p_iIndex;
    }
    // A static member's holder belongs to the class that declares it.
    CClassDesc* pxOwner = GetClass();
    // Climbs to the class whose own range holds the index: if 5 members are inherited, index 2
    // moves on to a base that inherits at most 2.
    for (int32_t i = 0; i <= CClassDesc::kiMaxBaseDepth; ++i) {
        if (pxOwner == nullptr || p_iIndex >= pxOwner->m_iInheritedMembers) {
            break;
        }
        pxOwner = pxOwner->GetBaseClass(1);
    }
    const int32_t iOwn = pxOwner != nullptr ? p_iIndex - pxOwner->m_iInheritedMembers : -1;
    if (iOwn >= 0 && iOwn < pxOwner->m_vxMembers.NumEntries() && pxOwner->m_vxMembers[iOwn].m_iStatic != 0) {
        // The index stays global, because GetStaticMember subtracts the inherited count itself.
        return pxOwner->GetStaticMember(p_iIndex);
    }
    return GetMemberHolder(p_iIndex, m_pxProcess);
}

YStr CScriptInstance::GetChildName(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumChildren()) {
        return YStr("<?>");
    }
    const bool bBase = GetBasePart() != nullptr;
    if (bBase && p_iIndex == 0) {
        return YStr("Base");
    }
    // Applies the same shift as GetChild, so names and children stay in step. GetClass cannot be
    // null here, since NumChildren would have returned 0.
    return GetClass()->GetMemberName(bBase ? p_iIndex - 1 : p_iIndex);
}
