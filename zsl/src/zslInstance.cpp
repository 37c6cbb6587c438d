/*
 * Holds a typed pointer to data that an instance owns, borrows or reaches through a reference, and
 * runs methods on it from native code. Lifetime is tracked by a shared token: the destructor marks
 * the instance's own token dead, while copies and references keep the token of what they depend on
 * in m_pxLink. Binding resolves a reference to its final target first, so later lookups need one
 * hop and then a walk through the base parts. Changing the data goes through DropData or SetData,
 * which also clear the old link.
 */
#include "zsl/zslInstance.h"

#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <cstring>

namespace {

template <class T>
T ReadAt(const void* p_pkData)
{
    // Copying the bytes avoids any alignment or aliasing demand on p_pkData, which must still have
    // sizeof(T) readable bytes.
    T xValue{};
    std::memcpy(&xValue, p_pkData, sizeof xValue);
    return xValue;
}

YStr SimpleValueText(int32_t p_iTypeId, const void* p_pkData)
{
    if (p_pkData == nullptr) {
        return YStr();
    }
    switch (p_iTypeId) {
    case kiTypeInt:
        return YStr::Create("%i", ReadAt<int32_t>(p_pkData));
    case kiTypeBool:
        return YStr(ReadAt<uint8_t>(p_pkData) != 0 ? "true" : "false");
    case kiTypeReal:
        return YStr::Create("%f", static_cast<double>(ReadAt<float>(p_pkData)));
    case kiTypeChar:
        // The byte is read as signed, so 0xFF prints as -1.
        return YStr::Create("%i", static_cast<int32_t>(ReadAt<int8_t>(p_pkData)));
    default:
        return YStr::Create("0x%.8X", ReadAt<uint32_t>(p_pkData));
    }
}

}  // namespace

// The copy shares the source's data pointer but never owns the storage. Its link comes from
// DataLife, so a copy of a copy still follows the original owner and outlives the copy in between.
CClassInstance::CClassInstance(const CClassInstance& p_krSource)
    : CIntrospectionNode(),
      m_pxProcess(p_krSource.m_pxProcess),
      m_iTypeId(p_krSource.m_iTypeId),
      m_iFlags(p_krSource.m_iFlags & ~kiInstOwnsStorage),
      m_pxRootHolder(p_krSource.m_pxRootHolder),
      m_pData(p_krSource.m_pData),
      m_pxLink(p_krSource.DataLife())
{
}

CClassInstance::~CClassInstance()
{
    if ((m_iFlags & kiInstReference) != 0 && (m_iFlags & kiInstNotReferenceable) == 0) {
        DropData();
    }
    // Holders of this token see the death through their link; without a token nobody has linked to
    // this instance.
    if (m_pxLife != nullptr) {
        m_pxLife->m_bAlive = false;
    }
}

CClassInstance::CLifePtr CClassInstance::OwnLife() const
{
    // Created on first demand, so an instance that is never copied or referenced allocates no
    // token.
    if (m_pxLife == nullptr) {
        m_pxLife = std::make_shared<CLife>();
    }
    return m_pxLife;
}

CClassInstance::CLifePtr CClassInstance::DataLife() const
{
    return (m_iFlags & kiInstOwnsStorage) != 0 ? OwnLife() : m_pxLink;
}

void CClassInstance::DropData()
{
    // The hook runs before the fields are cleared, while the old data and target are still set.
    // Flags and m_pxRootHolder are left as they are.
    OnReleaseData();
    m_pData = nullptr;
    m_pxRefInst = nullptr;
    m_pxLink.reset();
}

void CClassInstance::SetData(void* p_pData)
{
    m_pData = p_pData;
    m_pxLink.reset();
}

void CClassInstance::Delete(CVMContext*)
{
    // The instance must come from new, and the caller's pointer is invalid afterwards.
    delete this;
}

CIntrospectionNode* CClassInstance::GetChild(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumChildren()) {
        return nullptr;
    }
    return GetMemberHolder(p_iIndex, m_pxProcess);
}

YStr CClassInstance::GetName() const
{
    if (m_pxProcess == nullptr) {
        return YStr("<uninitialized reference>");
    }
    return m_pxProcess->GetTypeMgr().GetTypeName(m_iTypeId);
}

YStr CClassInstance::GetValueText() const
{
    if (m_iTypeId == kiTypeVoid) {
        return YStr("void");
    }
    if (m_iTypeId == kiTypeNull) {
        return YStr("null");
    }
    if (m_iTypeId < kiTypeVoid || m_iTypeId > kiTypeBitset) {
        return YStr("<?>");
    }
    // Null data, as from a holder that is no longer live, gives an empty text.
    return SimpleValueText(m_iTypeId, GetLiveData());
}

int32_t CClassInstance::NumChildren() const
{
    if (m_iTypeId <= kiTypeBitset || m_pxProcess == nullptr) {
        return 0;
    }
    const CClassDesc* pkDesc = m_pxProcess->GetTypeMgr().GetClassDesc(m_iTypeId);
    return pkDesc != nullptr ? pkDesc->GetMemberCount() : 0;
}

YStr CClassInstance::GetChildName(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumChildren()) {
        return YStr("<?>");
    }
    // The range check also covers the pointers here: NumChildren is 0 without a process or class
    // description, so every index is refused then.
    return m_pxProcess->GetTypeMgr().GetClassDesc(m_iTypeId)->GetMemberName(p_iIndex);
}

CClassInstance* CClassInstance::ReferenceTarget() const
{
    if (IsDangling()) {
        return nullptr;
    }
    // A reference yields its stored target, which may be null; any other instance is its own
    // target.
    return (m_iFlags & kiInstReference) != 0 ? m_pxRefInst : const_cast<CClassInstance*>(this);
}

void CClassInstance::ReferTo(CClassInstance* p_pxTarget)
{
    m_pxRefInst = p_pxTarget;
    m_pxRootHolder = p_pxTarget->m_pxRootHolder != nullptr ? p_pxTarget->m_pxRootHolder : p_pxTarget;
    // The link takes the target's own token, not that of its data, because m_pxRefInst points at
    // the holder itself.
    m_pxLink = p_pxTarget->OwnLife();
}

CClassInstance* CClassInstance::CreateReference(CClassInstance* p_pxSource)
{
    if (p_pxSource == nullptr) {
        return nullptr;
    }
    CClassInstance* pxResult = p_pxSource->Clone();
    // An instance that cannot be referenced is handed out as a plain clone sharing its data.
    if ((p_pxSource->m_iFlags & kiInstNotReferenceable) != 0) {
        return pxResult;
    }
    pxResult->m_iFlags = (pxResult->m_iFlags | kiInstReference) & ~kiInstOwnsStorage;
    // A dead or empty source leaves a reference without target; the clone
    // kept the source's link, so the death stays visible.
    CClassInstance* pxTarget = p_pxSource->ReferenceTarget();
    if (pxTarget != nullptr) {
        pxResult->ReferTo(pxTarget);
    }
    return pxResult;
}

void CClassInstance::RebindReference(CClassInstance* p_pxSource, CClassInstance* p_pxHolder)
{
    if (p_pxHolder == nullptr) {
        return;
    }
    p_pxHolder->BindTo(p_pxSource);
    p_pxHolder->OnTargetChanged();
}

void CClassInstance::BindTo(CClassInstance* p_pxSource)
{
    DropData();
    if (p_pxSource == nullptr) {
        return;
    }
    m_iFlags = (p_pxSource->m_iFlags & ~kiInstOwnsStorage) | kiInstReference;
    m_pData = p_pxSource->m_pData;
    // Provisional link to the data's owner; ReferTo replaces it once a target is found, and the
    // early returns keep it.
    m_pxLink = p_pxSource->DataLife();
    if ((p_pxSource->m_iFlags & kiInstInvalidated) != 0 || p_pxSource->m_pData == nullptr) {
        return;
    }
    if ((p_pxSource->m_iFlags & kiInstNotReferenceable) != 0) {
        m_iFlags &= ~kiInstReference;
        return;
    }
    CClassInstance* pxTarget = p_pxSource->ReferenceTarget();
    // Binding to a reference that already leads here must not make this instance its own target.
    if (pxTarget != nullptr && pxTarget != this) {
        ReferTo(pxTarget);
    }
}

void CClassInstance::Reset()
{
    DropData();
    OnTargetChanged();
}

void CClassInstance::ShowNative(void* p_pNative, CLifePtr p_pxLife)
{
    DropData();
    if (p_pNative == nullptr) {
        m_iFlags = (m_iFlags | kiInstReference) & ~(kiInstOwnsStorage | kiInstNotReferenceable);
        return;
    }
    // Marked not referenceable, so CreateReference clones this holder instead of pointing at it.
    m_iFlags = (m_iFlags | kiInstBorrowed | kiInstNotReferenceable) & ~(kiInstOwnsStorage | kiInstReference);
    m_pData = p_pNative;
    m_pxLink = std::move(p_pxLife);
}

CClassInstance* CClassInstance::GetLastBasePart()
{
    CClassInstance* pxHolder = this;
    for (CClassInstance* pxBase = GetBasePart(); pxBase != nullptr; pxBase = pxBase->GetBasePart()) {
        pxHolder = pxBase;
    }
    return pxHolder;
}

void* CClassInstance::GetNativePtr() const
{
    if (IsDangling()) {
        return nullptr;
    }
    const CClassInstance* pkHolder = (m_iFlags & kiInstReference) != 0 ? m_pxRefInst : this;
    // The nearest part carrying a native object wins; a dangling part ends the search with null.
    while (pkHolder != nullptr && !pkHolder->IsDangling()) {
        if (pkHolder->CarriesNativeObject()) {
            return pkHolder->m_pData;
        }
        pkHolder = pkHolder->GetBasePart();
    }
    return nullptr;
}

void* CClassInstance::GetNative(CClassInstance* p_pxInstance, CVMContext* p_pxContext)
{
    if (p_pxInstance == nullptr) {
        return nullptr;
    }
    p_pxInstance->RaiseIfInvalid(p_pxContext);
    return p_pxInstance->GetNativePtr();
}

bool CClassInstance::RaiseIfInvalid(CVMContext* p_pxContext) const
{
    // The invalidated flag counts only while there is data, but a dangling link always does.
    // Without a context or process the result is returned and nothing is reported.
    const bool bInvalid = (m_pData != nullptr && (m_iFlags & kiInstInvalidated) != 0) || IsDangling();
    if (bInvalid && p_pxContext != nullptr && p_pxContext->GetProcess() != nullptr) {
        ReportVMError(&p_pxContext->GetProcess()->GetMonitor(), p_pxContext, kiVMErrInvalidPointer, true);
    }
    return bInvalid;
}

bool CClassInstance::SetBorrowedPtr(void* p_pNative)
{
    // An owner refuses, since SetData would overwrite the only pointer kept here to its storage.
    if ((m_iFlags & kiInstOwnsStorage) != 0) {
        return false;
    }
    m_iFlags |= kiInstBorrowed;
    SetData(p_pNative);
    return true;
}

bool CClassInstance::CallWithArgs(int32_t p_iIndex, const DynArray<CScriptValue>* p_pkArgs, CScriptValue* p_pxResult,
                                  CVMContext& p_rxContext)
{
    CVMStack& rxStack = p_rxContext.m_xStack;
    // The result cell sits at iBase with the arguments above it. With a top of 10 and two one-cell
    // arguments, the result is cell 10, the arguments are 11 and 12, and the stack ends at 10
    // again.
    const int32_t iBase = rxStack.GetTop();
    // A full stack ends the call before any frame: the result cell would
    // otherwise be one of the caller's.
    if (!rxStack.PushDW(0) || (p_pkArgs != nullptr && !PushBoundArguments(*p_pkArgs, p_rxContext))) {
        p_rxContext.RaiseStackOverflow(rxStack.GetTop());
        rxStack.Drop(rxStack.GetTop() - iBase);
        return false;
    }
    // The marker frame bounds the nested run: a return that reaches it stops the interpreter loop,
    // so control comes back here.
    bool bRan = p_rxContext.PushMarkerFrame();
    if (bRan) {
        CallMethod(p_iIndex, &p_rxContext);
        // A method that opened no script frame has already finished inside CallMethod, and Run is
        // skipped.
        if (p_rxContext.HasPendingCode()) {
            bRan = p_rxContext.Run();
        }
        p_rxContext.PopFrame(false);
    }
    // Read before the drop; if the call left the stack at or below iBase, the result is 0 and
    // nothing is dropped.
    const VMCell iResult = rxStack.GetTop() > iBase ? rxStack.GetAt(iBase) : 0;
    if (rxStack.GetTop() > iBase) {
        rxStack.Drop(rxStack.GetTop() - iBase);
    }
    if (bRan && p_pxResult != nullptr) {
        p_pxResult->SetPayload(iResult);
    }
    return bRan;
}
