// [SECTION] index: helpers, I/O, loads and stores, stack, arithmetic,
// comparisons and jumps, calls, objects, boxed values, diagnostics, Step.
#include "zslInterp.h"

#include "zslClassDesc.h"
#include "zslInstNativPtr.h"
#include "zslInstProcRef.h"
#include "zslInstValue.h"
#include "zslInstance.h"
#include "zslOpcodes.h"
#include "zslProcess.h"
#include "zslScriptClass.h"
#include "zslTypeMgr.h"
#include "zslVMContext.h"
#include "zslVMError.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// [SECTION] helpers

CVMMonitor* Monitor(CVMContext& p_rxCtx)
{
    return p_rxCtx.GetProcess() != nullptr ? &p_rxCtx.GetProcess()->GetMonitor() : nullptr;
}

void Raise(CVMContext& p_rxCtx, int32_t p_iCode)
{
    ReportVMError(Monitor(p_rxCtx), &p_rxCtx, p_iCode, true);
}

// Errors after which the instruction's stack effect cannot be kept: the
// call is unwound to its native caller.
void RaiseAndUnwind(CVMContext& p_rxCtx, int32_t p_iCode)
{
    Raise(p_rxCtx, p_iCode);
    p_rxCtx.RequestUnwind();
}

bool ExceptionsDisabled(CVMContext& p_rxCtx)
{
    const CVMMonitor* pkMonitor = Monitor(p_rxCtx);
    return pkMonitor != nullptr && pkMonitor->m_bExceptionsDisabled;
}

CClassDesc* ClassOf(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    return p_rxCtx.GetProcess() != nullptr ? p_rxCtx.GetProcess()->GetTypeMgr().GetClassDesc(p_iTypeId) : nullptr;
}

bool IsPlainType(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    return IsSimpleTypeID(p_iTypeId) || ClassOf(p_rxCtx, p_iTypeId) == nullptr;
}

CClassInstance* AsInstance(VMCell p_iCell)
{
    return PointerFromCell<CClassInstance>(p_iCell);
}

void SetTop(CVMStack& p_rxStack, VMCell p_iCell)
{
    p_rxStack.SetAt(p_rxStack.GetTop() - 1, p_iCell);
}

int32_t TopInt(const CVMStack& p_krStack)
{
    return IntFromCell(p_krStack.Peek(0));
}

void AddTemp(CVMContext& p_rxCtx, CClassInstance* p_pxInstance)
{
    if (p_pxInstance != nullptr) {
        p_rxCtx.AddTemporary(p_pxInstance);
    }
}

// The most derived object CI belongs to.
CClassInstance* ThisInstance(const CVMContext& p_krCtx)
{
    CClassInstance* pxCI = p_krCtx.m_pxCI;
    if (pxCI == nullptr) {
        return nullptr;
    }
    return pxCI->m_pxRootHolder != nullptr ? pxCI->m_pxRootHolder : pxCI;
}

// [SECTION] I/O

void DefaultPrint(const char* p_pkText)
{
    std::fputs(p_pkText, stdout);
    std::fflush(stdout);
}

bool DefaultReadInt(int32_t* po_piValue)
{
    int iValue = 0;
    const bool bRead = std::scanf("%d", &iValue) == 1;
    *po_piValue = bRead ? static_cast<int32_t>(iValue) : 0;
    return bRead;
}

void PrintText(const char* p_pkText)
{
    const CInterpIO& krIO = InterpIO();
    (krIO.m_pfnPrint != nullptr ? krIO.m_pfnPrint : DefaultPrint)(p_pkText);
}

// Only the short fixed formats of the print instructions come here.
void Print(const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(1, 2);

void Print(const char* p_pkFormat, ...)
{
    char acText[128];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    std::vsnprintf(acText, sizeof acText, p_pkFormat, xArgs);
    va_end(xArgs);
    PrintText(acText);
}

// [SECTION] loads and stores

CConstPool* ConstPoolOf(CClassDesc* p_pxClass)
{
    CScriptClassDesc* pxScript = dynamic_cast<CScriptClassDesc*>(p_pxClass);
    return pxScript != nullptr ? &pxScript->m_xConstPool : nullptr;
}

void LoadConst(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iIndex)
{
    const CConstPool* pkPool = ConstPoolOf(p_pxClass);
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pkPool != nullptr ? pkPool->GetEntry(p_iIndex) : nullptr));
}

// The declared type of parameter n of the current method; -1 unknown.
int32_t ParamTypeId(const CVMContext& p_krCtx, int32_t p_iParam)
{
    if (p_krCtx.m_pxCC == nullptr) {
        return kiTypeNone;
    }
    const CMethodSignature& krSig = p_krCtx.m_pxCC->m_xMethods.GetSignature(p_krCtx.m_iVI);
    if (p_iParam >= krSig.m_vxParams.NumEntries()) {
        return kiTypeNone;
    }
    return krSig.m_vxParams[p_iParam].m_iTypeId;
}

void StoreThroughParam(CVMContext& p_rxCtx, int32_t p_iParam)
{
    const int32_t iType = ParamTypeId(p_rxCtx, p_iParam);
    if (iType > kiTypeVoid && iType <= kiTypeBitset) {
        const uint32_t iValue = static_cast<uint32_t>(p_rxCtx.m_xStack.PopDW());
        void* pTarget = PointerFromCell<void>(p_rxCtx.m_xStack.GetAt(p_rxCtx.m_iFP - p_iParam - 1));
        if (pTarget != nullptr) {
            std::memcpy(pTarget, &iValue, sizeof iValue);
        }
    } else if (IsPlainType(p_rxCtx, iType)) {
        Raise(p_rxCtx, kiVMErrUnknown);
    }
}

void LoadMemberOfTop(CVMContext& p_rxCtx, int32_t p_iMember, bool p_bTempOld)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxOld = AsInstance(rxStack.Peek(0));
    if (pxOld == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    SetTop(rxStack, CellFromPointer(pxOld->GetMemberHolder(p_iMember, p_rxCtx.GetProcess())));
    if (p_bTempOld) {
        AddTemp(p_rxCtx, pxOld);
    }
}

void PushStaticMember(CVMContext& p_rxCtx, CClassDesc* p_pxClass, int32_t p_iMember)
{
    CClassInstance* pxHolder = p_pxClass != nullptr ? p_pxClass->GetStaticMember(p_iMember) : nullptr;
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pxHolder));
}

// [SECTION] stack

void DropToTemps(CVMContext& p_rxCtx, int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount && p_rxCtx.m_xStack.GetTop() > 0; ++i) {
        AddTemp(p_rxCtx, p_rxCtx.m_xStack.PopValue());
    }
}

void PushZeros(CVMStack& p_rxStack, int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        p_rxStack.PushDW(0);
    }
}

// [SECTION] arithmetic

int32_t Wrap(uint32_t p_iValue)
{
    return static_cast<int32_t>(p_iValue);
}

// Two-operand operators: x is the popped top (left operand), y the entry
// below (right operand), which the result replaces.
template <class OP>
void IntBinary(CVMStack& p_rxStack, OP p_xOp)
{
    const int32_t iX = IntFromCell(p_rxStack.PopDW());
    SetTop(p_rxStack, CellFromInt(p_xOp(iX, TopInt(p_rxStack))));
}

template <class OP>
void RealBinary(CVMStack& p_rxStack, OP p_xOp)
{
    const float fX = p_rxStack.PopF();
    SetTop(p_rxStack, CellFromFloat(p_xOp(fX, FloatFromCell(p_rxStack.Peek(0)))));
}

template <class OP>
void IntUnary(CVMStack& p_rxStack, OP p_xOp)
{
    SetTop(p_rxStack, CellFromInt(p_xOp(TopInt(p_rxStack))));
}

// Division and remainder truncate; INT_MIN / -1 wraps instead of trapping.
void IntDivide(CVMContext& p_rxCtx, bool p_bRemainder)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    const int32_t iX = IntFromCell(rxStack.PopDW());
    const int32_t iY = TopInt(rxStack);
    int32_t iResult = 0;
    if (iY == 0) {
        Raise(p_rxCtx, kiVMErrDivByZero);
    } else if (iY == -1) {
        iResult = p_bRemainder ? 0 : Wrap(0u - static_cast<uint32_t>(iX));
    } else {
        iResult = p_bRemainder ? iX % iY : iX / iY;
    }
    SetTop(rxStack, CellFromInt(iResult));
}

void RealDivide(CVMContext& p_rxCtx)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    const float fX = rxStack.PopF();
    const float fY = FloatFromCell(rxStack.Peek(0));
    if (fY == 0.0f) {
        Raise(p_rxCtx, kiVMErrDivByZero);
        SetTop(rxStack, 0);
        return;
    }
    SetTop(rxStack, CellFromFloat(fX / fY));
}

// Truncation toward zero; NaN and values outside int give INT_MIN, as the
// x86 conversion does, instead of undefined behaviour.
int32_t TruncateToInt(float p_fValue)
{
    const double fValue = p_fValue;
    if (!(fValue >= -2147483648.0 && fValue < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(fValue);
}

void SetBit(CVMStack& p_rxStack)
{
    const uint32_t iBits = static_cast<uint32_t>(p_rxStack.PopDW());
    const uint32_t iMask = 1u << (static_cast<uint32_t>(p_rxStack.PopDW()) & 31);
    SetTop(p_rxStack, CellFromInt(Wrap(TopInt(p_rxStack) != 0 ? iBits | iMask : iBits & ~iMask)));
}

void GetBit(CVMStack& p_rxStack)
{
    const uint32_t iBits = static_cast<uint32_t>(p_rxStack.PopDW());
    SetTop(p_rxStack, CellFromInt(static_cast<int32_t>((iBits >> (static_cast<uint32_t>(TopInt(p_rxStack)) & 31)) & 1)));
}

// [SECTION] comparisons and jumps

int32_t CompareReal(float p_fX, float p_fY)
{
    if (p_fX > p_fY) {
        return 1;
    }
    return p_fX == p_fY ? 0 : -1;
}

uintptr_t DataAddress(const CClassInstance* p_pkInstance)
{
    return p_pkInstance != nullptr ? reinterpret_cast<uintptr_t>(p_pkInstance->GetData()) : 0;
}

void ComparePointers(CVMContext& p_rxCtx, uint32_t p_iOperand)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxX = rxStack.PopValue();
    CClassInstance* pxY = AsInstance(rxStack.Peek(0));
    const uintptr_t iX = DataAddress(pxX);
    const uintptr_t iY = DataAddress(pxY);
    SetTop(rxStack, CellFromInt(iX == iY ? 0 : (iX > iY ? 1 : -1)));
    if ((p_iOperand & 1) != 0) {
        AddTemp(p_rxCtx, pxX);
    }
    if ((p_iOperand & 2) != 0) {
        AddTemp(p_rxCtx, pxY);
    }
}

bool JumpTaken(uint32_t p_iOpcode, int32_t p_iValue)
{
    switch (p_iOpcode) {
    case OP_JE:
    case OP_JZ:
        return p_iValue == 0;
    case OP_JNE:
    case OP_JNZ:
        return p_iValue != 0;
    case OP_JG:
        return p_iValue > 0;
    case OP_JL:
        return p_iValue < 0;
    case OP_JGE:
        return p_iValue >= 0;
    default:
        return p_iValue <= 0;
    }
}

int32_t TestValue(uint32_t p_iOpcode, int32_t p_iValue)
{
    switch (p_iOpcode) {
    case OP_ISZERO:
        return p_iValue == 0;
    case OP_ISGZ:
        return p_iValue > 0;
    case OP_ISLZ:
        return p_iValue < 0;
    case OP_ISGEZ:
        return p_iValue >= 0;
    default:
        return p_iValue <= 0;
    }
}

// [SECTION] calls

void CallOn(CVMContext& p_rxCtx, CClassInstance* p_pxInstance, int32_t p_iIndex)
{
    if (p_pxInstance == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    // A refused frame (call depth) has reported already and unwinds.
    if (!p_pxInstance->CallMethod(p_iIndex, &p_rxCtx) && !p_rxCtx.IsUnwinding()) {
        Raise(p_rxCtx, kiVMErrPureVirtual);
    }
}

// With exceptions disabled, calls on dead or empty objects are skipped.
bool SkipsCall(CVMContext& p_rxCtx, const CClassInstance* p_pkInstance)
{
    if (!ExceptionsDisabled(p_rxCtx)) {
        return false;
    }
    return p_pkInstance == nullptr || (p_pkInstance->m_iFlags & kiInstInvalidated) != 0 ||
           p_pkInstance->GetData() == nullptr;
}

void CallPopped(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CClassInstance* pxInstance = p_rxCtx.m_xStack.PopValue();
    if (!SkipsCall(p_rxCtx, pxInstance)) {
        CallOn(p_rxCtx, pxInstance, p_iIndex);
    }
}

// A script object's method runs to its end here, inside a marker frame.
void CallPoppedAndRun(CVMContext& p_rxCtx, int32_t p_iIndex)
{
    CClassInstance* pxInstance = p_rxCtx.m_xStack.PopValue();
    AddTemp(p_rxCtx, pxInstance);
    if (SkipsCall(p_rxCtx, pxInstance)) {
        return;
    }
    if (pxInstance == nullptr || pxInstance->CarriesNativeObject()) {
        CallOn(p_rxCtx, pxInstance, p_iIndex);
        return;
    }
    if (!p_rxCtx.PushMarkerFrame()) {
        return;
    }
    CallOn(p_rxCtx, pxInstance, p_iIndex);
    p_rxCtx.Run();
    p_rxCtx.PopFrame(false);
}

void CallStatic(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iIndex)
{
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    if ((pxClass == nullptr || !pxClass->CallStatic(p_iIndex, &p_rxCtx)) && !p_rxCtx.IsUnwinding()) {
        Raise(p_rxCtx, kiVMErrPureVirtual);
    }
}

void Return(CVMContext& p_rxCtx)
{
    p_rxCtx.PopFrame(false);
    if (p_rxCtx.m_pxCC == nullptr) {
        p_rxCtx.m_bStop = true;
    }
}

// [SECTION] objects

// Local n (stack[FP + n]) of a value type, created on first use.
void LoadComplexLocal(CVMContext& p_rxCtx, int32_t p_iLocal, int32_t p_iTypeId)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    const int32_t iSlot = p_rxCtx.m_iFP + p_iLocal;
    CClassInstance* pxValue = AsInstance(rxStack.GetAt(iSlot));
    if (pxValue == nullptr) {
        CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
        pxValue = pxClass != nullptr ? pxClass->NewInstance() : nullptr;
        rxStack.SetAt(iSlot, CellFromPointer(pxValue));
        const CTypeEntry* pkType = p_rxCtx.GetProcess()->GetTypeMgr().GetType(p_iTypeId);
        const bool bBuiltin = pkType != nullptr && pkType->IsBuiltin();
        for (CClassInstance* pxLevel = pxValue; pxLevel != nullptr && !bBuiltin; pxLevel = pxLevel->GetBasePart()) {
            CallOn(p_rxCtx, pxLevel, 0);
        }
    }
    rxStack.PushDW(CellFromPointer(pxValue));
}

void NewIntoSlot(CVMContext& p_rxCtx, int32_t p_iTypeId, uint32_t p_iWord)
{
    CClassInstance* pxNew = p_rxCtx.NewInstanceAndEnd(ClassOf(p_rxCtx, p_iTypeId), static_cast<int32_t>(p_iWord >> 16));
    CVMStack& rxStack = p_rxCtx.m_xStack;
    rxStack.SetAt(rxStack.GetTop() - static_cast<int32_t>(p_iWord & 0xFFFF) - 1, CellFromPointer(pxNew));
    if (pxNew != nullptr) {
        p_rxCtx.GetProcess()->OnInstanceCreated(pxNew, 0, &p_rxCtx);
    }
}

void NewNativePointer(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    void* pNative = PointerFromCell<void>(p_rxCtx.m_xStack.PopDW());
    CInstNativPtr* pxNew = CInstNativPtr::NewOwningCell(p_rxCtx.GetProcess(), pNative);
    pxNew->m_iTypeId = p_iTypeId;
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pxNew));
    p_rxCtx.GetProcess()->OnInstanceCreated(pxNew, 0, &p_rxCtx);
}

void Delete(CVMContext& p_rxCtx)
{
    CClassInstance* pxValue = p_rxCtx.m_xStack.PopValue();
    if (pxValue == nullptr) {
        return;
    }
    const bool bReference = (pxValue->m_iFlags & kiInstReference) != 0;
    CClassInstance* pxTarget = bReference ? pxValue->GetReferenced() : pxValue;
    if (pxTarget == nullptr) {
        return;
    }
    if ((pxTarget->m_iFlags & kiInstBorrowed) != 0) {
        Raise(p_rxCtx, kiVMErrIllegalDelete);
        return;
    }
    if (bReference && pxValue != pxTarget) {
        pxValue->Reset();
    }
    if (!p_rxCtx.GetProcess()->DeleteInstance(pxTarget)) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
    }
}

void Construct(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iLocal)
{
    const int32_t iSlot = p_rxCtx.m_iFP + p_iLocal;
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    if (IsSimpleTypeID(p_iTypeId) || pxClass == nullptr) {
        p_rxCtx.m_xStack.SetAt(iSlot, 0);
        return;
    }
    if (p_rxCtx.m_xStack.GetAt(iSlot) != 0) {
        Raise(p_rxCtx, kiVMErrInternal);
        return;
    }
    CClassInstance* pxNew = p_rxCtx.NewInstanceAndEnd(pxClass, 0);
    if (pxNew != nullptr) {
        pxNew->m_iFlags |= kiInstBorrowed;
    }
    // The constructors may have grown the stack: address the slot afresh.
    p_rxCtx.m_xStack.SetAt(p_rxCtx.m_iFP + p_iLocal, CellFromPointer(pxNew));
}

// An empty pointer of the type: a native-pointer cell for plain types.
CClassInstance* NewEmptyPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, bool p_bReferenceFlags)
{
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    if (!IsSimpleTypeID(p_iTypeId) && pxClass != nullptr) {
        return pxClass->NewReference();
    }
    CInstNativPtr* pxNew = CInstNativPtr::NewReferenceMode(p_rxCtx.GetProcess());
    if (p_bReferenceFlags) {
        pxNew->m_iFlags = (pxNew->m_iFlags | kiInstBorrowed | kiInstReference) & ~kiInstOwnsStorage;
    }
    return pxNew;
}

void ConstructPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iLocal)
{
    CClassInstance* pxNew = NewEmptyPointer(p_rxCtx, p_iTypeId, true);
    p_rxCtx.m_xStack.SetAt(p_rxCtx.m_iFP + p_iLocal, CellFromPointer(pxNew));
}

void ConstructProcRef(CVMContext& p_rxCtx, int32_t p_iMethod)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CInstProcRef* pxRef = new CInstProcRef(p_rxCtx.GetProcess());
    pxRef->SetTarget(AsInstance(rxStack.Peek(0)), p_iMethod);
    SetTop(rxStack, CellFromPointer(pxRef));
}

void DestroyLocal(CVMContext& p_rxCtx, int32_t p_iLocal, bool p_bThroughContext)
{
    CClassInstance* pxValue = AsInstance(p_rxCtx.m_xStack.GetAt(p_rxCtx.m_iFP + p_iLocal));
    if (pxValue != nullptr) {
        if (p_bThroughContext) {
            p_rxCtx.DeleteInstance(pxValue);
        } else {
            pxValue->Delete(&p_rxCtx);
        }
    }
    // Destructors may have moved the stack storage: address it again.
    p_rxCtx.m_xStack.SetAt(p_rxCtx.m_iFP + p_iLocal, 0);
}

void CopyArgument(CVMContext& p_rxCtx, int32_t p_iTypeId, uint32_t p_iTempSource)
{
    CClassInstance* pxSource = AsInstance(p_rxCtx.m_xStack.Peek(0));
    CClassInstance* pxCopy = p_rxCtx.NewInstanceAndEnd(ClassOf(p_rxCtx, p_iTypeId), 0);
    if (pxCopy != nullptr && pxSource != nullptr) {
        p_rxCtx.AssignInstance(pxSource, pxCopy);
    }
    if (p_iTempSource != 0) {
        AddTemp(p_rxCtx, pxSource);
    }
    SetTop(p_rxCtx.m_xStack, CellFromPointer(pxCopy));
}

void CopyPointerParam(CVMContext& p_rxCtx, int32_t p_iParam, int32_t p_iTypeId)
{
    CClassInstance* pxValue = AsInstance(p_rxCtx.m_xStack.GetAt(p_rxCtx.m_iFP - p_iParam - 1));
    CClassInstance* pxNew = nullptr;
    if (pxValue != nullptr && pxValue->GetData() != nullptr) {
        pxNew = CClassInstance::CreateReference(pxValue);
    } else {
        pxNew = NewEmptyPointer(p_rxCtx, p_iTypeId, false);
        if (IsSimpleTypeID(p_iTypeId) || ClassOf(p_rxCtx, p_iTypeId) == nullptr) {
            pxNew->m_iFlags |= kiInstNotReferenceable;
        }
    }
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pxNew));
}

void AssignReference(CVMContext& p_rxCtx, uint32_t p_iTempValue)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxHolder = rxStack.PopValue();
    CClassInstance* pxValue = AsInstance(rxStack.Peek(0));
    if (pxHolder == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    if (pxValue == nullptr) {
        pxHolder->Reset();
        return;
    }
    CClassInstance::RebindReference(pxValue, pxHolder);
    if (p_iTempValue != 0) {
        AddTemp(p_rxCtx, pxValue);
    }
    SetTop(rxStack, CellFromPointer(pxHolder));
}

void Cast(CVMContext& p_rxCtx, int32_t p_iTypeId, bool p_bTempOld)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxValue = AsInstance(rxStack.Peek(0));
    if (pxValue == nullptr || pxValue->m_iTypeId == p_iTypeId) {
        return;
    }
    const CClassInstance* pkTarget =
        (pxValue->m_iFlags & kiInstReference) != 0 ? pxValue->GetReferenced() : pxValue;
    const CClassDesc* pkClass = pkTarget != nullptr ? ClassOf(p_rxCtx, pkTarget->m_iTypeId) : nullptr;
    const CClassDesc* pkWanted = ClassOf(p_rxCtx, p_iTypeId);
    if (pkClass != nullptr && pkWanted != nullptr && IsDerivedFrom(pkClass, pkWanted)) {
        return;
    }
    if (p_bTempOld) {
        AddTemp(p_rxCtx, pxValue);
    }
    SetTop(rxStack, 0);
}

void SetInvalidationMessage(CVMContext& p_rxCtx)
{
    CClassInstance* pxValue = p_rxCtx.m_xStack.PopValue();
    const bool bSet = p_rxCtx.m_xStack.PopDW() != 0;
    if (pxValue == nullptr) {
        return;
    }
    pxValue->m_iFlags = bSet ? (pxValue->m_iFlags | kiInstInvalidationMsg) : (pxValue->m_iFlags & ~kiInstInvalidationMsg);
}

// [SECTION] boxed values

// The plain value a pointer instance stands for; error 4 without one.
void* BoxedData(CVMContext& p_rxCtx, const CClassInstance* p_pkInstance)
{
    void* pData = p_pkInstance != nullptr ? p_pkInstance->GetLiveData() : nullptr;
    if (pData == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
    }
    return pData;
}

uint32_t ReadBoxed(const void* p_pkData, bool p_bByte)
{
    if (p_bByte) {
        return *static_cast<const uint8_t*>(p_pkData);
    }
    uint32_t iValue = 0;
    std::memcpy(&iValue, p_pkData, sizeof iValue);
    return iValue;
}

void WriteBoxed(void* p_pData, uint32_t p_iValue, bool p_bByte)
{
    if (p_bByte) {
        *static_cast<uint8_t*>(p_pData) = static_cast<uint8_t>(p_iValue);
    } else {
        std::memcpy(p_pData, &p_iValue, sizeof p_iValue);
    }
}

void LoadBoxed(CVMContext& p_rxCtx, uint32_t p_iFlags)
{
    CClassInstance* pxBox = p_rxCtx.m_xStack.PopValue();
    const void* pkData = BoxedData(p_rxCtx, pxBox);
    p_rxCtx.m_xStack.PushDW(pkData != nullptr ? ReadBoxed(pkData, (p_iFlags & 2) != 0) : 0);
    if ((p_iFlags & 1) != 0) {
        AddTemp(p_rxCtx, pxBox);
    }
}

void StoreBoxed(CVMContext& p_rxCtx, uint32_t p_iFlags)
{
    CClassInstance* pxBox = p_rxCtx.m_xStack.PopValue();
    void* pData = BoxedData(p_rxCtx, pxBox);
    if (pData != nullptr) {
        WriteBoxed(pData, static_cast<uint32_t>(p_rxCtx.m_xStack.Peek(0)), (p_iFlags & 2) != 0);
    }
    if ((p_iFlags & 1) != 0) {
        AddTemp(p_rxCtx, pxBox);
    }
}

void StepBoxed(CVMContext& p_rxCtx, uint32_t p_iDelta)
{
    void* pData = BoxedData(p_rxCtx, AsInstance(p_rxCtx.m_xStack.Peek(0)));
    if (pData != nullptr) {
        WriteBoxed(pData, ReadBoxed(pData, false) + p_iDelta, false);
    }
}

// [SECTION] diagnostics

template <class INST>
const typename INST::ValueType* ValueOf(CClassInstance* p_pxInstance)
{
    const INST* pkValue = dynamic_cast<const INST*>(p_pxInstance);
    return pkValue != nullptr ? pkValue->GetValue() : nullptr;
}

void PrintValue(CVMContext& p_rxCtx, uint32_t p_iOpcode)
{
    const VMCell iCell = p_rxCtx.m_xStack.PopDW();
    switch (p_iOpcode) {
    case OP_IPRINT:
        Print("%d \n", IntFromCell(iCell));
        break;
    case OP_PPRINT:
        Print("0x%.8X\n", static_cast<unsigned>(DataAddress(AsInstance(iCell))));
        break;
    case OP_CPRINT:
        Print("%c \n", static_cast<char>(IntFromCell(iCell)));
        break;
    case OP_BPRINT:
        Print("%s \n", IntFromCell(iCell) != 0 ? "true" : "false");
        break;
    case OP_RPRINT:
        Print("%f \n", static_cast<double>(FloatFromCell(iCell)));
        break;
    case OP_SPRINT: {
        const YStr* pkText = ValueOf<CInstString>(AsInstance(iCell));
        PrintText(pkText != nullptr ? pkText->c_str() : "");
        break;
    }
    case OP_V2PRINT: {
        const Vec2 kxValue = ValueOf<CInstVec2>(AsInstance(iCell)) ? *ValueOf<CInstVec2>(AsInstance(iCell)) : Vec2();
        Print("{%g, %g} \n", static_cast<double>(kxValue.x), static_cast<double>(kxValue.y));
        break;
    }
    default: {
        const Vec3 kxValue = ValueOf<CInstVec3>(AsInstance(iCell)) ? *ValueOf<CInstVec3>(AsInstance(iCell)) : Vec3();
        Print("{%g, %g, %g} \n", static_cast<double>(kxValue.x), static_cast<double>(kxValue.y),
              static_cast<double>(kxValue.z));
        break;
    }
    }
}

void ReadInput(CVMContext& p_rxCtx)
{
    const CInterpIO& krIO = InterpIO();
    int32_t iValue = 0;
    (krIO.m_pfnReadInt != nullptr ? krIO.m_pfnReadInt : DefaultReadInt)(&iValue);
    p_rxCtx.m_xStack.PushDW(CellFromInt(iValue));
}

void SetExceptions(CVMContext& p_rxCtx, bool p_bDisabled)
{
    if (CVMMonitor* pxMonitor = Monitor(p_rxCtx)) {
        pxMonitor->m_bExceptionsDisabled = p_bDisabled;
    }
}

int32_t LastError(CVMContext& p_rxCtx)
{
    const CVMMonitor* pkMonitor = Monitor(p_rxCtx);
    return pkMonitor != nullptr ? pkMonitor->m_iLastVMError : kiVMErrNone;
}

void ClearLastError(CVMContext& p_rxCtx)
{
    if (CVMMonitor* pxMonitor = Monitor(p_rxCtx)) {
        pxMonitor->m_iLastVMError = kiVMErrNone;
    }
}

// [SECTION] Step

// The one switch over the opcode. m_iIP already stands on the next
// instruction; p_pkExtra are the instruction's extra words.
void Execute(CVMContext& p_rxCtx, uint32_t p_iOpcode, uint32_t p_iOperand, const uint32_t* p_pkExtra)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    const int32_t iN = static_cast<int32_t>(p_iOperand);
    const auto Extra = [p_pkExtra](int32_t p_iIndex) { return static_cast<int32_t>(p_pkExtra[p_iIndex]); };
    switch (p_iOpcode) {
    // Loads and stores.
    case OP_LDCONST:
        LoadConst(p_rxCtx, p_rxCtx.m_pxCC, iN);
        break;
    case OP_LDRCONST:
        LoadConst(p_rxCtx, ClassOf(p_rxCtx, Extra(0)), iN);
        break;
    case OP_LDVAR:
        rxStack.PushCopyOf(p_rxCtx.m_iFP + iN);
        break;
    case OP_STVAR: {
        // Pop first: the slot is addressed on the stack as it is after it.
        const VMCell iValue = rxStack.PopDW();
        rxStack.SetAt(p_rxCtx.m_iFP + iN, iValue);
        break;
    }
    case OP_LDPARAM:
    case OP_DUPI:
        rxStack.PushCopyOf(p_rxCtx.m_iFP - iN - 1);
        break;
    case OP_STPARAM: {
        const VMCell iValue = rxStack.PopDW();
        rxStack.SetAt(p_rxCtx.m_iFP - iN - 1, iValue);
        break;
    }
    case OP_STPARAMP:
        StoreThroughParam(p_rxCtx, iN);
        break;
    case OP_LDRMEMBER:
    case OP_LDRMEMBERV:
        LoadMemberOfTop(p_rxCtx, iN, p_iOpcode == OP_LDRMEMBERV);
        break;
    case OP_LDRSMEMBER:
        PushStaticMember(p_rxCtx, ClassOf(p_rxCtx, Extra(0)), iN);
        break;
    case OP_LDRSMEMBERPTRB:
        PushStaticMember(p_rxCtx, p_rxCtx.m_pxCC != nullptr ? p_rxCtx.m_pxCC->GetBaseClass(Extra(0)) : nullptr, iN);
        break;
    // Stack.
    case OP_POP:
    case OP_INVALREFS:
        rxStack.Drop(1);
        break;
    case OP_POPV:
        DropToTemps(p_rxCtx, 1);
        break;
    case OP_PUSH:
        rxStack.PushDW(p_pkExtra[0]);
        break;
    case OP_PUSHN:
        PushZeros(rxStack, iN);
        break;
    case OP_POPN:
        rxStack.Drop(iN);
        break;
    case OP_POPVN:
        DropToTemps(p_rxCtx, iN);
        break;
    case OP_DUP:
        rxStack.Dup();
        break;
    case OP_DUPN:
        rxStack.DupN(iN);
        break;
    case OP_SWAP:
        rxStack.Swap();
        break;
    case OP_STKSIZE:
        rxStack.PushDW(CellFromInt(rxStack.GetTop()));
        break;
    case OP_FRMSIZE:
        rxStack.PushDW(CellFromInt(rxStack.GetTop() - p_rxCtx.m_iFP));
        break;
    // Integer arithmetic and logic.
    case OP_IADD:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return Wrap(uint32_t(x) + uint32_t(y)); });
        break;
    case OP_ISUB:
    case OP_ICMP:
    case OP_BCMP:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return Wrap(uint32_t(x) - uint32_t(y)); });
        break;
    case OP_IMUL:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return Wrap(uint32_t(x) * uint32_t(y)); });
        break;
    case OP_IDIV:
    case OP_IREM:
        IntDivide(p_rxCtx, p_iOpcode == OP_IREM);
        break;
    case OP_INEG:
        IntUnary(rxStack, [](int32_t x) { return Wrap(0u - uint32_t(x)); });
        break;
    case OP_INC:
        IntUnary(rxStack, [](int32_t x) { return Wrap(uint32_t(x) + 1u); });
        break;
    case OP_DEC:
        IntUnary(rxStack, [](int32_t x) { return Wrap(uint32_t(x) - 1u); });
        break;
    case OP_SHL:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return Wrap(uint32_t(x) << (uint32_t(y) & 31)); });
        break;
    case OP_SHR:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return Wrap(uint32_t(x) >> (uint32_t(y) & 31)); });
        break;
    case OP_AND:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return x & y; });
        break;
    case OP_OR:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return x | y; });
        break;
    case OP_XOR:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return x ^ y; });
        break;
    case OP_NOT:
        IntUnary(rxStack, [](int32_t x) { return ~x; });
        break;
    case OP_LAND:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return int32_t(x != 0 && y != 0); });
        break;
    case OP_LOR:
        IntBinary(rxStack, [](int32_t x, int32_t y) { return int32_t(x != 0 || y != 0); });
        break;
    case OP_LNOT:
        IntUnary(rxStack, [](int32_t x) { return int32_t(x == 0); });
        break;
    case OP_TOBOOL:
        IntUnary(rxStack, [](int32_t x) { return int32_t(x != 0); });
        break;
    case OP_SETBIT:
        SetBit(rxStack);
        break;
    case OP_GETBIT:
        GetBit(rxStack);
        break;
    // Reals.
    case OP_RADD:
        RealBinary(rxStack, [](float x, float y) { return x + y; });
        break;
    case OP_RSUB:
        RealBinary(rxStack, [](float x, float y) { return x - y; });
        break;
    case OP_RMUL:
        RealBinary(rxStack, [](float x, float y) { return x * y; });
        break;
    case OP_RDIV:
        RealDivide(p_rxCtx);
        break;
    case OP_RNEG:
        SetTop(rxStack, CellFromFloat(-FloatFromCell(rxStack.Peek(0))));
        break;
    case OP_I2R:
        SetTop(rxStack, CellFromFloat(static_cast<float>(TopInt(rxStack))));
        break;
    case OP_R2I:
        SetTop(rxStack, CellFromInt(TruncateToInt(FloatFromCell(rxStack.Peek(0)))));
        break;
    // Comparisons and jumps.
    case OP_RCMP: {
        const float fX = rxStack.PopF();
        SetTop(rxStack, CellFromInt(CompareReal(fX, FloatFromCell(rxStack.Peek(0)))));
        break;
    }
    case OP_PCMP:
        ComparePointers(p_rxCtx, p_iOperand);
        break;
    case OP_ISZERO:
    case OP_ISGZ:
    case OP_ISLZ:
    case OP_ISGEZ:
    case OP_ISLEZ:
        SetTop(rxStack, CellFromInt(TestValue(p_iOpcode, TopInt(rxStack))));
        break;
    case OP_JMP:
        p_rxCtx.m_iIP = Extra(0);
        break;
    case OP_JE:
    case OP_JZ:
    case OP_JNE:
    case OP_JNZ:
    case OP_JG:
    case OP_JL:
    case OP_JGE:
    case OP_JLE:
        if (JumpTaken(p_iOpcode, IntFromCell(rxStack.PopDW()))) {
            p_rxCtx.m_iIP = Extra(0);
        }
        break;
    case OP_LCALL:
        rxStack.PushDW(CellFromInt(Extra(1) == -1 ? p_rxCtx.m_iIP : Extra(1)));
        p_rxCtx.m_iIP = Extra(0);
        break;
    case OP_LRET:
        p_rxCtx.m_iIP = IntFromCell(rxStack.PopDW());
        break;
    // Calls.
    case OP_CALL:
        CallPopped(p_rxCtx, iN);
        break;
    case OP_CALLV:
        CallPoppedAndRun(p_rxCtx, iN);
        break;
    case OP_CALLTHIS:
        CallOn(p_rxCtx, ThisInstance(p_rxCtx), iN);
        break;
    case OP_CALLBASE:
        CallOn(p_rxCtx, p_rxCtx.m_pxCI != nullptr ? p_rxCtx.m_pxCI->GetBasePart() : nullptr, iN);
        break;
    case OP_CALLSTATIC:
        CallStatic(p_rxCtx, iN, Extra(0));
        break;
    case OP_RET:
        Return(p_rxCtx);
        break;
    case OP_HLT:
        p_rxCtx.m_bStop = true;
        break;
    case OP_NOP:
    case OP_PVALIDATE:
        break;
    case OP_PUSHTHIS:
        rxStack.PushDW(CellFromPointer(ThisInstance(p_rxCtx)));
        break;
    case OP_CLTMPRES:
        p_rxCtx.ReleaseTemporaries();
        break;
    // Objects and references.
    case OP_LDVARCOMPLEX:
        LoadComplexLocal(p_rxCtx, iN, Extra(0));
        break;
    case OP_NEW:
        NewIntoSlot(p_rxCtx, iN, p_pkExtra[0]);
        break;
    case OP_NEWNAT:
        NewNativePointer(p_rxCtx, iN);
        break;
    case OP_DEL:
        Delete(p_rxCtx);
        break;
    case OP_DESTRUCT:
    case OP_DESTRUCTV:
        // A null value is skipped by both.
        if (CClassInstance* pxValue = rxStack.PopValue()) {
            p_rxCtx.DeleteInstance(pxValue);
        }
        break;
    case OP_CONSTRUCT:
        Construct(p_rxCtx, iN, Extra(0));
        break;
    case OP_CONSTRUCTPTR:
        ConstructPointer(p_rxCtx, iN, Extra(0));
        break;
    case OP_CONSTRUCTPROCREF:
        ConstructProcRef(p_rxCtx, iN);
        break;
    case OP_DESTROYVAR:
    case OP_DESTROYVARSIMPLE:
        DestroyLocal(p_rxCtx, iN, p_iOpcode == OP_DESTROYVAR);
        break;
    case OP_CREATEREF:
        SetTop(rxStack, CellFromPointer(CClassInstance::CreateReference(AsInstance(rxStack.Peek(0)))));
        break;
    case OP_INPCOPY:
        CopyArgument(p_rxCtx, iN, p_pkExtra[0]);
        break;
    case OP_PTRCOPY:
        CopyPointerParam(p_rxCtx, iN, Extra(0));
        break;
    case OP_ASSIGNREF:
        AssignReference(p_rxCtx, p_iOperand);
        break;
    case OP_CAST:
    case OP_CASTV:
        Cast(p_rxCtx, iN, p_iOpcode == OP_CASTV);
        break;
    case OP_SETINVMSG:
        SetInvalidationMessage(p_rxCtx);
        break;
    // Boxed plain values.
    case OP_P2VAL:
        LoadBoxed(p_rxCtx, p_iOperand);
        break;
    case OP_PSTVAL:
        StoreBoxed(p_rxCtx, p_iOperand);
        break;
    case OP_PINC:
    case OP_PDEC:
        StepBoxed(p_rxCtx, p_iOpcode == OP_PINC ? 1u : ~0u);
        break;
    // Diagnostics, input and exceptions.
    case OP_IPRINT:
    case OP_PPRINT:
    case OP_CPRINT:
    case OP_BPRINT:
    case OP_RPRINT:
    case OP_SPRINT:
    case OP_V2PRINT:
    case OP_V3PRINT:
        PrintValue(p_rxCtx, p_iOpcode);
        break;
    case OP_IINPUT:
        ReadInput(p_rxCtx);
        break;
    case OP_EXCEPTDIS:
    case OP_EXCEPTEN:
        SetExceptions(p_rxCtx, p_iOpcode == OP_EXCEPTDIS);
        break;
    case OP_EXCEPTGET:
        rxStack.PushDW(CellFromInt(LastError(p_rxCtx)));
        break;
    case OP_EXCEPTCL:
        ClearLastError(p_rxCtx);
        break;
    case OP_PTRREFCHECKENABLED:
        rxStack.PushDW(0);
        break;
    case OP_LDMEMBER:
    case OP_LDSTCMEMBER:
    case OP_CONSTRUCTARRAY:
    case OP_VAL2P:
    case OP_CRESIMPLEORG:
    case OP_CRESIMPLEORGP:
        // Not served by this runtime yet; their stack effect cannot be
        // faked, so the call ends here.
        RaiseAndUnwind(p_rxCtx, kiVMErrInternal);
        break;
    default:
        // INVALIDOP, CTPARAM and words outside the table.
        Raise(p_rxCtx, kiVMErrIllegalOpcode);
        break;
    }
}

}  // namespace

CInterpIO& InterpIO()
{
    static CInterpIO s_xIO;
    return s_xIO;
}

void CVMContext::Step()
{
    const CProcCode* pkProc = m_pxCS;
    const int32_t iSize = pkProc != nullptr ? pkProc->m_viCode.NumEntries() : 0;
    if (m_iIP < 0 || m_iIP >= iSize) {
        RaiseAndUnwind(*this, kiVMErrIllegalOpcode);
        return;
    }
    CVMMonitor* pxMonitor = Monitor(*this);
    if (pxMonitor != nullptr && pxMonitor->GetDebugHook() != nullptr && !pxMonitor->GetDebugHook()->OnStep(*this)) {
        return;
    }
    const uint32_t* pkWord = pkProc->m_viCode.GetData() + m_iIP;
    const uint32_t iOpcode = GetOpcode(*pkWord);
    const int32_t iLength = GetInstructionLength(iOpcode);
    if (iLength > iSize - m_iIP) {
        RaiseAndUnwind(*this, kiVMErrIllegalOpcode);
        return;
    }
    // The per-call instruction limit ends an endless loop (error 11).
    if (!CountInstruction()) {
        return;
    }
    m_iIP += iLength;
    Execute(*this, iOpcode, GetOperand(*pkWord), pkWord + 1);
}
