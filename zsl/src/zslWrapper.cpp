/*
 * Gives wrapper classes their global type ids and builds the instances that stand for their
 * members. A shared registry numbers the id variables that descriptors refer to, and sets them
 * back to -1 when its last user leaves, so later descriptors get new ids. Descriptors make static
 * members on first access, and instances do the same with member holders and the native base part;
 * each owner keeps what it made and deletes it. An instance finds its descriptor through its
 * process and type id, the two values Stamp writes.
 */
#include "zsl/zslWrapper.h"

#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"

// ---- registry ----

CWrapperClassRegistry* CWrapperClassRegistry::ms_pxInstance = nullptr;

CWrapperClassRegistry& CWrapperClassRegistry::Get()
{
    if (ms_pxInstance == nullptr) {
        ms_pxInstance = new CWrapperClassRegistry();
    }
    return *ms_pxInstance;
}

CWrapperClassRegistry::~CWrapperClassRegistry()
{
    // Writes through the stored pointers, so the id variables must outlive the registry. -1 is the
    // value the descriptor's constructor takes as "no id yet".
    for (int32_t* piGlobalId : m_vpiAssigned) {
        *piGlobalId = -1;
    }
}

void CWrapperClassRegistry::AddUser()
{
    ++Get().m_iUsers;
}

void CWrapperClassRegistry::RemoveUser()
{
    // Tested directly and not through Get(), which would build a registry just to delete it.
    if (ms_pxInstance == nullptr) {
        return;
    }
    // Each AddUser needs one RemoveUser: with two users the first call leaves 1 and keeps the
    // registry, the second reaches 0 and deletes it.
    if (--ms_pxInstance->m_iUsers <= 0) {
        delete ms_pxInstance;
        ms_pxInstance = nullptr;
    }
}

void CWrapperClassRegistry::AssignID(int32_t* p_piGlobalId)
{
    if (p_piGlobalId == nullptr) {
        return;
    }
    *p_piGlobalId = m_iNextId++;
    // The address is kept, not the number, so the destructor can reset the variable itself.
    m_vpiAssigned.AddEntry(p_piGlobalId);
}

// ---- descriptor ----

CWrapperClassDesc::CWrapperClassDesc(CZSLProcess* p_pxProcess, int32_t& p_riGlobalId)
    : CClassDesc(p_pxProcess), m_riGlobalId(p_riGlobalId)
{
    // A second descriptor on the same variable finds the id already set and shares it.
    if (m_riGlobalId == -1) {
        CWrapperClassRegistry::Get().AssignID(&m_riGlobalId);
    }
}

CWrapperClassDesc::~CWrapperClassDesc()
{
    ReleaseStaticMembers(nullptr);
}

CClassInstance* CWrapperClassDesc::GetStaticMember(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= GetMemberCount()) {
        return nullptr;
    }
    if (p_iIndex >= m_vpxStatics.NumEntries()) {
        const int32_t iOld = m_vpxStatics.NumEntries();
        m_vpxStatics.SetArraySize(p_iIndex + 1);
        // Null marks a slot whose member is not made yet, so new slots are nulled here. With 2
        // entries and index 4, the array grows to 5 and slots 2 to 4 are set.
        for (int32_t i = iOld; i <= p_iIndex; ++i) {
            m_vpxStatics[i] = nullptr;
        }
    }
    if (m_vpxStatics[p_iIndex] == nullptr) {
        // The base NewStaticMember gives null. Such a slot stays null and is asked for again on
        // the next access.
        m_vpxStatics[p_iIndex] = NewStaticMember(p_iIndex);
    }
    return m_vpxStatics[p_iIndex];
}

void CWrapperClassDesc::ReleaseStaticMembers(CVMContext* p_pxContext)
{
    for (CClassInstance*& rpxHolder : m_vpxStatics) {
        if (rpxHolder != nullptr) {
            rpxHolder->Delete(p_pxContext);
            rpxHolder = nullptr;
        }
    }
    m_vpxStatics.Clear();
}

CClassInstance* CWrapperClassDesc::NewStaticMember(int32_t)
{
    return nullptr;
}

CClassInstance* CWrapperClassDesc::Stamp(CClassInstance* p_pxInstance) const
{
    // Null passes through, so the result of a creating call can be stamped without a check of its
    // own.
    if (p_pxInstance != nullptr) {
        p_pxInstance->m_pxProcess = GetProcess();
        p_pxInstance->m_iTypeId = m_iTypeId;
    }
    return p_pxInstance;
}

// ---- instance ----

CWrapperInstBase::~CWrapperInstBase()
{
    // After Delete on an instance that is no reference the holders are already gone and this finds
    // an empty array. It matters when the object is destroyed another way.
    ReleaseMemberHolders(nullptr);
    if (m_pxNativeBase != nullptr) {
        m_pxNativeBase->Delete(nullptr);
    }
}

CIntrospectionNode* CWrapperInstBase::GetChild(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumChildren()) {
        return nullptr;
    }
    // The base part takes index 0 and moves the members up by one: child 3 is then member 2.
    // GetChildName shifts in the same way, and the two must stay in step.
    if (HasNativeBasePart()) {
        if (p_iIndex == 0) {
            return GetNativeBasePart();
        }
        --p_iIndex;
    }
    return GetMemberHolder(p_iIndex, m_pxProcess);
}

int32_t CWrapperInstBase::NumChildren() const
{
    // 0 here also makes GetChild return null for any index, so past its range check the process is
    // known to be set.
    if (m_pxProcess == nullptr || GetLiveData() == nullptr) {
        return 0;
    }
    const CClassDesc* pkDesc = m_pxProcess->GetTypeMgr().GetClassDesc(m_iTypeId);
    return (HasNativeBasePart() ? 1 : 0) + (pkDesc != nullptr ? pkDesc->GetMemberCount() : 0);
}

YStr CWrapperInstBase::GetChildName(int32_t p_iIndex) const
{
    const CClassDesc* pkDesc = m_pxProcess != nullptr ? m_pxProcess->GetTypeMgr().GetClassDesc(m_iTypeId) : nullptr;
    if (pkDesc == nullptr) {
        return YStr("<?>");
    }
    if (HasNativeBasePart()) {
        if (p_iIndex == 0) {
            return YStr("Wrapper");
        }
        --p_iIndex;
    }
    return pkDesc->GetMemberName(p_iIndex);
}

void CWrapperInstBase::Delete(CVMContext* p_pxContext)
{
    // The holders go while the caller's context is at hand, as the destructor can only pass null.
    // A reference keeps none of its own, since GetMemberHolder forwards to its target.
    if ((m_iFlags & kiInstReference) == 0) {
        ReleaseMemberHolders(p_pxContext);
    }
    delete this;
}

CClassInstance* CWrapperInstBase::GetMemberHolder(int32_t p_iIndex, CZSLProcess* p_pxProcess)
{
    if ((m_iFlags & kiInstReference) != 0) {
        // The dangling test comes before the target is fetched. Holders are kept in the target, so
        // references to one object share them.
        CClassInstance* pxTarget = IsDangling() ? nullptr : GetReferenced();
        return pxTarget != nullptr ? pxTarget->GetMemberHolder(p_iIndex, p_pxProcess) : nullptr;
    }
    if (p_iIndex < 0 || p_iIndex >= NumMemberHolders() || GetLiveData() == nullptr) {
        return nullptr;
    }
    if (p_iIndex >= m_vpxMembers.NumEntries()) {
        const int32_t iOld = m_vpxMembers.NumEntries();
        m_vpxMembers.SetArraySize(p_iIndex + 1);
        for (int32_t i = iOld; i <= p_iIndex; ++i) {
            m_vpxMembers[i] = nullptr;
        }
    }
    if (m_vpxMembers[p_iIndex] == nullptr) {
        m_vpxMembers[p_iIndex] = NewMemberHolder(p_iIndex);
    } else {
        // Only a holder that existed before is told of the fetch; one made just now is returned as
        // created.
        m_vpxMembers[p_iIndex]->OnMemberFetch();
    }
    return m_vpxMembers[p_iIndex];
}

void CWrapperInstBase::OnReleaseData()
{
    // When borrowed data is let go, the holders made for its members go too, and a later fetch
    // builds new ones.
    if ((m_iFlags & kiInstBorrowed) != 0 && (m_iFlags & kiInstReference) == 0) {
        ReleaseMemberHolders(nullptr);
    }
}

CClassInstance* CWrapperInstBase::GetNativeBasePart()
{
    if (m_pxNativeBase == nullptr && HasNativeBasePart()) {
        m_pxNativeBase = NewNativeBasePart();
    }
    return m_pxNativeBase;
}

void CWrapperInstBase::ReleaseMemberHolders(CVMContext* p_pxContext)
{
    for (CClassInstance*& rpxHolder : m_vpxMembers) {
        if (rpxHolder != nullptr) {
            // The holder's data pointer is cleared first, so it no longer points at the parent's
            // member when it is deleted.
            rpxHolder->SetData(nullptr);
            rpxHolder->Delete(p_pxContext);
            rpxHolder = nullptr;
        }
    }
    m_vpxMembers.Clear();
}
