// Calls from native code into script code: by method index, constructor
// and destructor chains, and assignment.
#include "yem/yLog.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

namespace {

void RaisePureVirtual(CVMContext& p_rxContext)
{
    if (p_rxContext.GetProcess() != nullptr) {
        ReportVMError(&p_rxContext.GetProcess()->GetMonitor(), &p_rxContext, kiVMErrPureVirtual, true);
    }
}

// A level whose constructor entry is marked skip-level passes construction
// on to the level below it.
bool SkipsLevel(const CClassInstance* p_pkHolder, int32_t p_iCtor)
{
    if (p_pkHolder->CarriesNativeObject() || p_pkHolder->m_pxProcess == nullptr) {
        return false;
    }
    const CClassDesc* pkClass = p_pkHolder->m_pxProcess->GetTypeMgr().GetClassDesc(p_pkHolder->m_iTypeId);
    const CMethodEntry* pkEntry = pkClass != nullptr ? pkClass->m_xMethods.GetOwnEntry(p_iCtor) : nullptr;
    return pkEntry != nullptr && (pkEntry->m_iFlags & kiMethodSkipLevelCtor) != 0;
}

// The next level down of a constructor walk, owned by the instance.
CClassInstance* NextLevel(CClassInstance* p_pxLevel, void* p_pData, CClassInstance* p_pxRoot)
{
    p_pxLevel->SetData(p_pData);
    CClassInstance* pxBase = p_pxLevel->GetBasePart();
    if (pxBase != nullptr) {
        pxBase->m_pxRootHolder = p_pxRoot;
    }
    return pxBase;
}

}  // namespace

bool CVMContext::CallAndRun(bool p_bCalled)
{
    bool bCompleted = p_bCalled;
    if (!p_bCalled) {
        RaisePureVirtual(*this);
    } else if (HasPendingCode()) {
        bCompleted = Run();
    }
    // Frames a failed call left behind go with the marker, so the caller
    // never continues on a frame it did not open.
    UnwindToNative();
    PopFrame(false);
    m_bStop = false;
    return bCompleted;
}

bool CVMContext::CallMethodByIndex(CClassInstance* p_pxInstance, int32_t p_iIndex)
{
    if (!PushMarkerFrame()) {
        m_bUnwind = false;
        return false;
    }
    return CallAndRun(p_pxInstance != nullptr && p_pxInstance->CallMethod(p_iIndex, this));
}

bool CVMContext::CallStaticByIndex(CClassDesc* p_pxClass, int32_t p_iIndex)
{
    if (!PushMarkerFrame()) {
        m_bUnwind = false;
        return false;
    }
    return CallAndRun(p_pxClass != nullptr && p_pxClass->CallStatic(p_iIndex, this));
}

CClassInstance* CVMContext::NewInstance(CClassDesc* p_pxClass, int32_t p_iCtor)
{
    CClassInstance* pxInstance = p_pxClass != nullptr ? p_pxClass->NewInstance() : nullptr;
    if (pxInstance == nullptr) {
        return nullptr;
    }
    if (!PushMarkerFrame()) {
        // No frame of ours to close later: the caller must not get an
        // instance whose EndCall would close its own frame.
        m_bUnwind = false;
        pxInstance->Delete(this);
        return nullptr;
    }
    CClassInstance* pxLast = pxInstance->GetLastBasePart();
    void* pData = pxLast->GetData() != nullptr ? pxLast->GetData() : pxLast;
    CClassInstance* pxLevel = pxInstance;
    int32_t iIndex = p_iCtor;
    // Frames are pushed from the most derived level down, so the root's
    // constructor runs first.
    for (int32_t iDepth = 0; pxLevel != nullptr && iDepth <= CClassDesc::kiMaxBaseDepth; ++iDepth) {
        while (pxLevel != nullptr && SkipsLevel(pxLevel, iIndex)) {
            pxLevel = NextLevel(pxLevel, pData, pxInstance);
        }
        if (pxLevel == nullptr) {
            break;
        }
        if (!pxLevel->CallMethod(iIndex, this)) {
            RaisePureVirtual(*this);
        }
        if (pxLevel->CarriesNativeObject()) {
            break;
        }
        pxLevel = NextLevel(pxLevel, pData, pxInstance);
        iIndex = 0;
    }
    return pxInstance;
}

CClassInstance* CVMContext::NewInstanceAndEnd(CClassDesc* p_pxClass, int32_t p_iCtor)
{
    CClassInstance* pxInstance = NewInstance(p_pxClass, p_iCtor);
    if (pxInstance != nullptr) {
        Run();
        UnwindToNative();
        PopFrame(false);
        m_bStop = false;
    }
    return pxInstance;
}

namespace {

// The built-in value classes themselves: a class derived from one may do
// more at its end than free its value.
bool IsPlainValueClass(const CClassInstance& p_krInstance)
{
    const std::type_info* pkClass = &typeid(p_krInstance);
    switch (p_krInstance.GetValueKind()) {
    case kiTypeVec2:
        return pkClass == &typeid(CInstVec2);
    case kiTypeVec3:
        return pkClass == &typeid(CInstVec3);
    case kiTypeVec4:
        return pkClass == &typeid(CInstVec4);
    case kiTypeMat2:
        return pkClass == &typeid(CInstMat2);
    case kiTypeMat3:
        return pkClass == &typeid(CInstMat3);
    case kiTypeMat4:
        return pkClass == &typeid(CInstMat4);
    case kiTypeRect:
        return pkClass == &typeid(CInstRect);
    case kiTypePoint:
        return pkClass == &typeid(CInstPoint);
    case kiTypeColor:
        return pkClass == &typeid(CInstColor);
    default:
        return false;
    }
}

}  // namespace

bool CVMContext::KeepSpareValue(CClassInstance* p_pxInstance)
{
    if (!kbKeepsSpareValues || p_pxInstance->m_iFlags != kiInstOwnsStorage ||
        p_pxInstance->m_pxProcess != m_pxProcess || !p_pxInstance->IsUnshared() || !IsPlainValueClass(*p_pxInstance)) {
        return false;
    }
    delete m_pxSpareValue;
    m_pxSpareValue = p_pxInstance;
    return true;
}

CClassInstance* CVMContext::TakeSpareValue(const std::type_info& p_krClass)
{
    CClassInstance* pxSpare = m_pxSpareValue;
    // The same type_info object is the same class; another object of an
    // equal type only misses the reuse.
    if (pxSpare == nullptr || &typeid(*pxSpare) != &p_krClass || pxSpare->m_pxProcess != m_pxProcess) {
        return nullptr;
    }
    m_pxSpareValue = nullptr;
    return pxSpare;
}

bool CVMContext::DeleteInstance(CClassInstance* p_pxInstance)
{
    if (p_pxInstance == nullptr || KeepSpareValue(p_pxInstance)) {
        return true;
    }
    if ((p_pxInstance->m_iFlags & kiInstReference) != 0) {
        p_pxInstance->Delete(this);
        return true;
    }
    DynArray<CClassInstance*> vpxChain;
    for (CClassInstance* pxLevel = p_pxInstance;
         pxLevel != nullptr && !pxLevel->CarriesNativeObject() && vpxChain.NumEntries() <= CClassDesc::kiMaxBaseDepth;
         pxLevel = pxLevel->GetBasePart()) {
        vpxChain.AddEntry(pxLevel);
    }
    if (vpxChain.NumEntries() > 0) {
        if (!PushMarkerFrame()) {
            m_bUnwind = false;
            return false;
        }
        // Frames run last-pushed first: the root's destructor is pushed
        // first so the most derived one runs first.
        for (int32_t i = vpxChain.NumEntries() - 1; i >= 0; --i) {
            if (!vpxChain[i]->CallMethod(1, this)) {
                CallAndRun(false);
                return false;
            }
        }
        CallAndRun(true);
    }
    p_pxInstance->Delete(this);
    return true;
}

bool CVMContext::AssignInstance(CClassInstance* p_pxSource, CClassInstance* p_pxTarget)
{
    if (!PushMarkerFrame()) {
        m_bUnwind = false;
        return false;
    }
    m_xStack.PushDW(0);
    m_xStack.PushDW(CellFromPointer(p_pxSource));
    if (p_pxTarget != nullptr && p_pxTarget->CallMethod(2, this)) {
        Run();
        UnwindToNative();
        m_bStop = false;
        m_xStack.Drop(1);
        CClassInstance* pxResult = m_xStack.PopValue();
        // A native assignment may hand back the target itself, which stays.
        if (pxResult != nullptr && pxResult != p_pxTarget && p_pxSource != nullptr && !p_pxSource->IsNativeInstance()) {
            pxResult->Delete(this);
        }
        PopFrame(false);
        return true;
    }
    m_xStack.Drop(2);
    UnwindToNative();
    PopFrame(false);
    if (m_pxProcess != nullptr) {
        const CTypeMgr& rkTypes = m_pxProcess->GetTypeMgr();
        m_pxProcess->Log("Zsl", kiLogError, "Assignment operator missing: %s -> %s",
                         rkTypes.GetTypeName(p_pxSource != nullptr ? p_pxSource->m_iTypeId : kiTypeNull).c_str(),
                         rkTypes.GetTypeName(p_pxTarget != nullptr ? p_pxTarget->m_iTypeId : kiTypeNull).c_str());
    }
    RaisePureVirtual(*this);
    return false;
}
