#include "zsl/zslScriptClass.h"

#include "yem/yArc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zslInstArray.h"
#include "zslInstNativPtr.h"
#include "zslScriptInst.h"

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
        if (p_rxArc.Reading() && p_rxArc.IsOpen()) {
            p_rviValues.AddEntry(iValue);
        }
    }
    return p_rxArc.IsOpen();
}

}  // namespace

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

CScriptClassDesc::~CScriptClassDesc()
{
    for (CClassInstance* pxHolder : m_vpxStatics) {
        if (pxHolder != nullptr) {
            pxHolder->Delete(nullptr);
        }
    }
}

CScriptClassDesc* CScriptClassDesc::GetScriptClass(int32_t p_iTypeId) const
{
    if (p_iTypeId < kiFirstScriptType || GetProcess() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CScriptClassDesc*>(GetProcess()->GetTypeMgr().GetClassDesc(p_iTypeId));
}

// ---- instances and static calls ----

bool CScriptClassDesc::CallStatic(int32_t p_iIndex, CVMContext* p_pxContext)
{
    if (m_pxNativeImpl != nullptr) {
        return m_pxNativeImpl->CallStatic(p_iIndex, p_pxContext);
    }
    const CMethodEntry* pkEntry = m_xMethods.GetOwnEntry(p_iIndex);
    if (pkEntry == nullptr) {
        const int32_t iKind = m_xMethods.GetSlotKind(p_iIndex);
        CClassDesc* pxBase = iKind == kiSlotInherited || iKind == kiSlotHidden ? GetBaseClass(1) : nullptr;
        return pxBase != nullptr && pxBase->CallStatic(p_iIndex, p_pxContext);
    }
    if (pkEntry->m_iProcId == kiProcEmptyBody) {
        return true;
    }
    CProcCode* pxProc = GetProcess() != nullptr ? GetProcess()->GetProcTable().Get(pkEntry->m_iProcId) : nullptr;
    if (pxProc == nullptr || p_pxContext == nullptr) {
        return false;
    }
    if (pxProc->m_viCode.NumEntries() == 0) {
        return true;
    }
    return p_pxContext->PushFrame(this, nullptr, pxProc, 0, p_pxContext->m_xStack.GetTop(), p_iIndex);
}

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
    const int32_t iHolder = static_cast<int32_t>(iEntry & ~kiMemberSlotStatic);
    if ((iEntry & kiMemberSlotStatic) == 0 || iHolder >= m_vpxStatics.NumEntries()) {
        return nullptr;
    }
    return m_vpxStatics[iHolder];
}

CClassInstance* CScriptClassDesc::NewInstance()
{
    if (m_pxNativeImpl != nullptr) {
        return m_pxNativeImpl->NewInstance();
    }
    if (GetProcess() == nullptr) {
        return nullptr;
    }
    // A damaged program may chain its bases into a loop.
    if (!HasSoundBaseChain()) {
        LogError("class %s: its base classes form a loop", m_sName.c_str());
        return nullptr;
    }
    return new CScriptInstance(&GetProcess()->GetDefCtx(), m_iTypeId);
}

CClassInstance* CScriptClassDesc::NewReference()
{
    if (m_pxNativeImpl != nullptr) {
        return m_pxNativeImpl->NewReference();
    }
    return GetProcess() != nullptr ? new CScriptInstance(GetProcess(), m_iTypeId, kxReferenceMode) : nullptr;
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

void CScriptClassDesc::CreateStaticMembers()
{
    if (m_pxNativeImpl != nullptr || m_bStaticsCreated) {
        return;
    }
    // Set first: a constructor that reaches these statics must not create
    // them a second time.
    m_bStaticsCreated = true;
    for (const CClassMember& rkMember : m_vxMembers) {
        if (rkMember.m_iStatic != 0) {
            m_vpxStatics.AddEntry(NewStaticHolder(rkMember));
        }
    }
}

CClassInstance* CScriptClassDesc::NewStaticHolder(const CClassMember& p_krMember)
{
    CZSLProcess* pxProcess = GetProcess();
    const CTypePart& rkType = p_krMember.m_xType;
    CClassDesc* pxDesc = pxProcess->GetTypeMgr().GetClassDesc(rkType.m_iTypeId);
    CClassInstance* pxHolder = nullptr;
    if (pxDesc == nullptr) {
        if (IsSimpleTypeID(rkType.m_iTypeId) && rkType.m_iTypeId >= 0 && rkType.m_iQualifier == kiQualValue) {
            pxHolder = CInstNativPtr::NewOwningCell(pxProcess, nullptr);
        } else {
            if (!IsSimpleTypeID(rkType.m_iTypeId) || rkType.m_iTypeId < 0) {
                // An instance type without class: an empty holder, never a
                // cell the VM would read as an instance.
                LogError("class %s: static member %s has no class (type %d)", m_sName.c_str(),
                         p_krMember.m_sName.c_str(), rkType.m_iTypeId);
            }
            pxHolder = CInstNativPtr::NewReferenceMode(pxProcess);
            pxHolder->m_iFlags = kiInstReference | kiInstBorrowed;
        }
        pxHolder->m_iTypeId = rkType.m_iTypeId;
    } else if (rkType.m_iQualifier != kiQualValue) {
        pxHolder = pxDesc->NewReference();
    } else if (pxDesc->m_iTypeId < 19) {
        pxHolder = pxDesc->NewInstance();
        if (!CInstArray::SetUpMember(pxHolder, rkType, pxProcess->GetTypeMgr(), &pxProcess->GetDefCtx())) {
            LogError("class %s: static array %s has no known element type", m_sName.c_str(),
                     p_krMember.m_sName.c_str());
        }
    } else {
        pxHolder = pxProcess->GetDefCtx().NewInstanceAndEnd(pxDesc, 0);
    }
    if (pxHolder == nullptr) {
        LogError("class %s: static member %s could not be created", m_sName.c_str(), p_krMember.m_sName.c_str());
        return nullptr;
    }
    pxHolder->m_iFlags |= kiInstBorrowed;
    return pxHolder;
}

void CScriptClassDesc::ReleaseStaticMembers(CVMContext* p_pxContext)
{
    if (m_pxNativeImpl != nullptr || m_vpxStatics.NumEntries() == 0) {
        return;
    }
    CVMContext& rxContext = p_pxContext != nullptr ? *p_pxContext : GetProcess()->GetDefCtx();
    int32_t iHolder = 0;
    for (const CClassMember& rkMember : m_vxMembers) {
        if (rkMember.m_iStatic != 0 && iHolder < m_vpxStatics.NumEntries()) {
            CClassInstance* pxHolder = m_vpxStatics[iHolder];
            m_vpxStatics[iHolder++] = nullptr;
            DeleteStaticHolder(rkMember, pxHolder, rxContext);
        }
    }
    // Holders beyond the members (a member list changed under them) go too.
    for (CClassInstance* pxHolder : m_vpxStatics) {
        if (pxHolder != nullptr) {
            pxHolder->Delete(&rxContext);
        }
    }
    m_vpxStatics.Clear();
    m_bStaticsCreated = false;
}

void CScriptClassDesc::DeleteStaticHolder(const CClassMember& p_krMember, CClassInstance* p_pxHolder,
                                          CVMContext& p_rxContext)
{
    if (p_pxHolder == nullptr) {
        return;
    }
    const CTypeEntry* pkEntry = GetProcess()->GetTypeMgr().GetType(p_krMember.m_xType.m_iTypeId);
    const bool bBuiltin = pkEntry == nullptr || pkEntry->IsBuiltin();
    const bool bScriptDelete = (p_krMember.m_xType.m_iQualifier != kiQualPointer && !bBuiltin) ||
                               p_krMember.m_xType.GetElementPart() != nullptr;
    if (bScriptDelete) {
        p_rxContext.DeleteInstance(p_pxHolder);
    } else {
        p_pxHolder->Delete(&p_rxContext);
    }
}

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
        if (pxClass != nullptr && !pxClass->m_bRebuild) {
            pxClass->m_bRebuild = true;
            for (int32_t iDependant : pxClass->m_viDependants) {
                viPending.AddEntry(iDependant);
            }
        }
    }
}

bool CScriptClassDesc::NeedsRebuild()
{
    DynArray<CScriptClassDesc*> vpxChain;
    CScriptClassDesc* pxClass = this;
    while (pxClass != nullptr && !pxClass->m_bRebuild) {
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
            InsertSortedUnique(pxClass->m_viDependants, m_iTypeId);
        }
    }
}

int32_t CScriptClassDesc::ResolveTypeID(int32_t p_iTypeId)
{
    if (p_iTypeId < kiFirstScriptType || p_iTypeId == m_iTypeId) {
        return p_iTypeId;
    }
    return InsertSortedUnique(m_viReferencedTypes, p_iTypeId);
}
