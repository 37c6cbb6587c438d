// The script class descriptor's part that makes and releases instances:
// new instances and references, static calls and the static member
// holders. It sits with the instances so the class's model stays below them.
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zslInstArray.h"
#include "zsl/zslInstNativPtr.h"
#include "zslScriptInst.h"

// Deletes the holders ReleaseStaticMembers has not taken; after that call the list is empty and
// the loop does nothing. Null entries are normal, since CreateStaticMembers stores whatever
// NewStaticHolder returns, and a failed holder is null.
CScriptClassDesc::~CScriptClassDesc()
{
    for (CClassInstance* pxHolder : m_vpxStatics) {
        if (pxHolder != nullptr) {
            pxHolder->Delete(nullptr);
        }
    }
}

// True means the call was dealt with: a frame was pushed or there was nothing to run. False covers
// a slot no class in the chain can serve, a missing process, procedure or context, and a failed
// push.
bool CScriptClassDesc::CallStatic(int32_t p_iIndex, CVMContext* p_pxContext)
{
    if (m_pxNativeImpl != nullptr) {
        return m_pxNativeImpl->CallStatic(p_iIndex, p_pxContext);
    }
    const CMethodEntry* pkEntry = m_xMethods.GetOwnEntry(p_iIndex);
    if (pkEntry == nullptr) {
        // A slot without its own entry is passed one base up under the same index, so base and
        // derived tables must number their slots alike. Each level repeats this until one owns the
        // slot or the chain ends.
        const int32_t iKind = m_xMethods.GetSlotKind(p_iIndex);
        CClassDesc* pxBase = iKind == kiSlotInherited || iKind == kiSlotHidden ? GetBaseClass(1) : nullptr;
        return pxBase != nullptr && pxBase->CallStatic(p_iIndex, p_pxContext);
    }
    // Tested before the process and the context are looked at, so an empty body succeeds even
    // without them.
    if (pkEntry->m_iProcId == kiProcEmptyBody) {
        return true;
    }
    CProcCode* pxProc = GetProcess() != nullptr ? GetProcess()->GetProcTable().Get(pkEntry->m_iProcId) : nullptr;
    if (pxProc == nullptr || p_pxContext == nullptr) {
        return false;
    }
    // A procedure without code counts as done and gets no frame, but unlike the empty body entry
    // it has already needed a process and a context.
    if (pxProc->m_viCode.NumEntries() == 0) {
        return true;
    }
    return p_pxContext->PushFrame(this, nullptr, pxProc, 0, p_pxContext->m_xStack.GetTop(), p_iIndex);
}

// Null when there is no process or the base chain loops, so callers must test the result. A native
// implementation takes over the whole job before either check.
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

// Adds one entry for each static member in the order of m_vxMembers, null ones included, because
// ReleaseStaticMembers pairs them by counting. With members a, static b, c, static d, entry 0
// belongs to b and entry 1 to d.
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

// Chooses the holder by the member's type: a cell or an empty reference when the type has no
// class, a reference for a qualifier other than value, otherwise a full instance. Null is returned
// only after an error was logged.
CClassInstance* CScriptClassDesc::NewStaticHolder(const CClassMember& p_krMember)
{
    CZSLProcess* pxProcess = GetProcess();
    const CTypePart& rkType = p_krMember.m_xType;
    CClassDesc* pxDesc = pxProcess->GetTypeMgr().GetClassDesc(rkType.m_iTypeId);
    CClassInstance* pxHolder = nullptr;
    if (pxDesc == nullptr) {
        // Only a simple type held by value, with an id of zero or more, gets a cell of its own;
        // the same type with another qualifier becomes an empty reference without an error.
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
            // Assigned, not or-ed, so these two flags replace whatever NewReferenceMode had set.
            pxHolder->m_iFlags = kiInstReference | kiInstBorrowed;
        }
        pxHolder->m_iTypeId = rkType.m_iTypeId;
    } else if (rkType.m_iQualifier != kiQualValue) {
        pxHolder = pxDesc->NewReference();
    } else if (pxDesc->m_iTypeId < 19) {
        pxHolder = pxDesc->NewInstance();
        // A failed set-up is only logged; the holder is still returned and keeps its place in the
        // list.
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
    // Or-ed in, so every holder returned carries kiInstBorrowed whichever branch made it, and its
    // other flags survive.
    pxHolder->m_iFlags |= kiInstBorrowed;
    return pxHolder;
}

// Undoes CreateStaticMembers and clears its flag, so the holders can be built anew afterwards.
// Without a context the process's default one is used.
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
            // The entry is cleared before the delete, so code that runs during it finds null
            // instead of a dying holder, and the loop below cannot delete it twice.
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
    // An unknown type counts as builtin, so without an element part its holder is deleted directly
    // and not through the context.
    const bool bBuiltin = pkEntry == nullptr || pkEntry->IsBuiltin();
    // An element part alone is enough for the context's delete, even with a pointer qualifier or a
    // builtin type. Otherwise a value of a script class goes that way, while a pointer to it or a
    // plain builtin value is deleted directly.
    const bool bScriptDelete = (p_krMember.m_xType.m_iQualifier != kiQualPointer && !bBuiltin) ||
                               p_krMember.m_xType.GetElementPart() != nullptr;
    if (bScriptDelete) {
        p_rxContext.DeleteInstance(p_pxHolder);
    } else {
        p_pxHolder->Delete(&p_rxContext);
    }
}
