// Objects and references: creation, construction into locals, deletion,
// copies of arguments, reference assignment, casts.
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zslInstArray.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslInstProcRef.h"
#include "zslInterpOps.h"

namespace zslinterp {

namespace {

// Replaces the top entry and leaves the height alone. It needs at least one entry, since the index
// would otherwise be -1; CreateRef and ConstructProcRef test for that first.
void SetTop(CVMStack& p_rxStack, VMCell p_iCell)
{
    p_rxStack.SetAt(p_rxStack.GetTop() - 1, p_iCell);
}

// A local slot named by the code that is not on the stack: error 13.
int32_t CheckedLocal(CVMContext& p_rxCtx, int32_t p_iLocal)
{
    const int32_t iSlot = LocalIndex(p_rxCtx, p_iLocal);
    if (iSlot < 0) {
        Raise(p_rxCtx, kiVMErrInternal);
    }
    return iSlot;
}

// An empty pointer of the type: a native-pointer holder for plain types.
CClassInstance* NewEmptyPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, bool p_bReferenceFlags)
{
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    // Class types make their own empty reference; simple types, and ids without a class, fall
    // through to the native-pointer holder.
    if (!IsSimpleTypeID(p_iTypeId) && pxClass != nullptr) {
        return pxClass->NewReference();
    }
    CInstNativPtr* pxNew = CInstNativPtr::NewReferenceMode(p_rxCtx.GetProcess());
    if (p_bReferenceFlags) {
        // In this form the holder counts as a borrowed reference that owns no storage.
        // ConstructPointer asks for it, CopyPointerParam does not.
        pxNew->m_iFlags = (pxNew->m_iFlags | kiInstBorrowed | kiInstReference) & ~kiInstOwnsStorage;
    }
    return pxNew;
}

// The levels of a new script object share one data pointer and know their
// object, as objects made through the context's NewInstance do; without
// it the object would count as empty (calls on it skipped).
void LinkLevels(CClassInstance* p_pxObject)
{
    CClassInstance* pxLast = p_pxObject->GetLastBasePart();
    // If the last base part has no data yet, its own address serves as the shared, non-null value.
    void* pData = pxLast->GetData() != nullptr ? pxLast->GetData() : pxLast;
    // Runs from the object towards its bases and ends before a level that carries a native object,
    // whose data pointer must stay its own. That level still gets its root holder, set at the end
    // of the round before.
    for (CClassInstance* pxLevel = p_pxObject; pxLevel != nullptr && !pxLevel->CarriesNativeObject();) {
        pxLevel->SetData(pData);
        pxLevel = pxLevel->GetBasePart();
        if (pxLevel != nullptr) {
            pxLevel->m_pxRootHolder = p_pxObject;
        }
    }
}

}  // namespace

// Creates the local's object on first use: an empty slot is filled and its constructors are
// called, while later loads push the value already there. Each path pushes exactly one cell, null
// after a failure.
void LoadComplexLocal(CVMContext& p_rxCtx, int32_t p_iLocal, int32_t p_iTypeId)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    const int32_t iSlot = CheckedLocal(p_rxCtx, p_iLocal);
    CClassInstance* pxValue = iSlot >= 0 ? AsInstance(rxStack.GetAt(iSlot)) : nullptr;
    if (pxValue != nullptr || iSlot < 0 || !CheckTypeId(p_rxCtx, p_iTypeId)) {
        rxStack.PushDW(CellFromPointer(pxValue));
        return;
    }
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    pxValue = pxClass != nullptr ? pxClass->NewInstance() : nullptr;
    rxStack.SetAt(iSlot, CellFromPointer(pxValue));
    // Pushed before the constructors open their frames, which then lie
    // above the value.
    rxStack.PushDW(CellFromPointer(pxValue));
    const CTypeEntry* pkType = p_rxCtx.GetProcess()->GetTypeMgr().GetType(p_iTypeId);
    // A builtin value is complete without the steps below, so it needs neither linked levels nor
    // constructor calls.
    if (pxValue == nullptr || (pkType != nullptr && pkType->IsBuiltin())) {
        return;
    }
    LinkLevels(pxValue);
    // Method 0 is called on each level, starting with the most derived. A frame opened later lies
    // on top and runs first, so base constructors that open frames finish before the derived ones.
    for (CClassInstance* pxLevel = pxValue; pxLevel != nullptr; pxLevel = pxLevel->GetBasePart()) {
        if (!pxLevel->CallMethod(0, &p_rxCtx) && !p_rxCtx.IsUnwinding()) {
            Raise(p_rxCtx, kiVMErrPureVirtual);
        }
    }
}

void NewIntoSlot(CVMContext& p_rxCtx, int32_t p_iTypeId, uint32_t p_iWord)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    // The word packs two numbers: the low half is the depth below the top, the high half goes to
    // NewInstanceAndEnd. 0x00020001 gives depth 1 and the number 2; with five entries on the stack
    // the target is entry 3.
    const int32_t iDepth = static_cast<int32_t>(p_iWord & 0xFFFF);
    // The depth must be smaller than the stack height, or the target index would be negative.
    // Nothing is created or changed when either test fails.
    if (iDepth >= rxStack.GetTop() || !CheckTypeId(p_rxCtx, p_iTypeId)) {
        if (iDepth >= rxStack.GetTop()) {
            Raise(p_rxCtx, kiVMErrInternal);
        }
        return;
    }
    CClassInstance* pxNew = p_rxCtx.NewInstanceAndEnd(ClassOf(p_rxCtx, p_iTypeId), static_cast<int32_t>(p_iWord >> 16));
    // The constructors ran on this stack and left it as they found it.
    rxStack.SetAt(rxStack.GetTop() - iDepth - 1, CellFromPointer(pxNew));
    if (pxNew != nullptr) {
        // The process is told only after the slot holds the instance, so the new object can
        // already be found on the stack.
        p_rxCtx.GetProcess()->OnInstanceCreated(pxNew, 0, &p_rxCtx);
    }
}

// Replaces the raw address on top with an owning pointer instance of the given type, so the stack
// height ends as it began. The process is told once the instance has its type id and is on the
// stack.
void NewNativePointer(CVMContext& p_rxCtx, int32_t p_iTypeId)
{
    void* pNative = PointerFromCell<void>(p_rxCtx.m_xStack.PopDW());
    CInstNativPtr* pxNew = CInstNativPtr::NewOwningCell(p_rxCtx.GetProcess(), pNative);
    pxNew->m_iTypeId = p_iTypeId;
    p_rxCtx.m_xStack.PushDW(CellFromPointer(pxNew));
    if (p_rxCtx.GetProcess() != nullptr) {
        p_rxCtx.GetProcess()->OnInstanceCreated(pxNew, 0, &p_rxCtx);
    }
}

// Deletes the object a popped pointer stands for. A null pointer and a reference to nothing are
// quietly accepted; a dead wrapper is error 4 and a borrowed target an illegal delete. The checks
// come before any change, so a refused delete leaves both reference and target alone.
void Delete(CVMContext& p_rxCtx)
{
    CClassInstance* pxValue = p_rxCtx.m_xStack.PopValue();
    if (pxValue == nullptr) {
        return;
    }
    // A wrapper whose native object has died is a dead pointer (error 4),
    // whether or not it was borrowed; its target must not be touched.
    if (pxValue->IsDangling()) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    const bool bReference = (pxValue->m_iFlags & kiInstReference) != 0;
    CClassInstance* pxTarget = bReference ? pxValue->GetReferenced() : pxValue;
    if (pxTarget == nullptr) {
        return;
    }
    if (pxTarget != pxValue && pxTarget->IsDangling()) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    // Construct and ConstructArray mark the objects of locals as borrowed, which is why a script
    // cannot delete a local through a pointer to it.
    if ((pxTarget->m_iFlags & kiInstBorrowed) != 0) {
        Raise(p_rxCtx, kiVMErrIllegalDelete);
        return;
    }
    if (bReference && pxValue != pxTarget) {
        // The reference lets go first, while its target still exists; after the deletion it would
        // point at a dead object.
        pxValue->Reset();
    }
    if (p_rxCtx.GetProcess() == nullptr || !p_rxCtx.GetProcess()->DeleteInstance(pxTarget)) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
    }
}

// Unlike Delete, this follows no reference and does not look at the borrowed flag: the popped
// instance itself goes to the context.
void Destruct(CVMContext& p_rxCtx)
{
    // A null value is skipped by DESTRUCT as by DESTRUCTV.
    if (CClassInstance* pxValue = p_rxCtx.m_xStack.PopValue()) {
        p_rxCtx.DeleteInstance(pxValue);
    }
}

void Construct(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iLocal)
{
    const int32_t iSlot = CheckedLocal(p_rxCtx, p_iLocal);
    if (iSlot < 0 || !CheckTypeId(p_rxCtx, p_iTypeId)) {
        return;
    }
    CClassDesc* pxClass = ClassOf(p_rxCtx, p_iTypeId);
    // Simple types, and ids without a class, have no object to build; their local starts as a zero
    // cell, whatever the slot held before.
    if (IsSimpleTypeID(p_iTypeId) || pxClass == nullptr) {
        p_rxCtx.m_xStack.SetAt(iSlot, 0);
        return;
    }
    // A filled slot still stands for an object, and overwriting it would lose that object. The
    // slot must therefore be empty, as DestroyLocal leaves it.
    if (p_rxCtx.m_xStack.GetAt(iSlot) != 0) {
        Raise(p_rxCtx, kiVMErrInternal);
        return;
    }
    // Constructors may run inside this call, and the slot stays zero until it returns.
    CClassInstance* pxNew = p_rxCtx.NewInstanceAndEnd(pxClass, 0);
    if (pxNew != nullptr) {
        pxNew->m_iFlags |= kiInstBorrowed;
    }
    p_rxCtx.m_xStack.SetAt(iSlot, CellFromPointer(pxNew));
}

void ConstructPointer(CVMContext& p_rxCtx, int32_t p_iTypeId, int32_t p_iLocal)
{
    const int32_t iSlot = CheckedLocal(p_rxCtx, p_iLocal);
    if (iSlot >= 0) {
        p_rxCtx.m_xStack.SetAt(iSlot, CellFromPointer(NewEmptyPointer(p_rxCtx, p_iTypeId, true)));
    }
}

void ConstructArray(CVMContext& p_rxCtx, int32_t p_iElementType, uint32_t p_iWord)
{
    // Bits 16 to 30 name the local, the low 16 bits and the top bit go to SetElementType.
    // 0x80030005 means local 3, the number 5 and a set flag.
    const int32_t iLocal = static_cast<int32_t>((p_iWord >> 16) & 0x7FFF);
    const int32_t iSlot = CheckedLocal(p_rxCtx, iLocal);
    if (iSlot < 0 || !CheckTypeId(p_rxCtx, p_iElementType)) {
        return;
    }
    if (p_rxCtx.m_xStack.GetAt(iSlot) != 0) {
        Raise(p_rxCtx, kiVMErrInternal);
        return;
    }
    CInstArray* pxArray = new CInstArray(p_rxCtx.GetProcess());
    pxArray->m_iFlags |= kiInstBorrowed;
    // Element constructors may run script code: the slot is set after.
    pxArray->SetElementType(p_iElementType, (p_iWord & 0x80000000u) != 0, static_cast<int32_t>(p_iWord & 0xFFFF),
                            &p_rxCtx);
    const int32_t iSlotNow = CheckedLocal(p_rxCtx, iLocal);
    // Without a slot nothing would hold the array, so it is deleted here instead of being left
    // behind.
    if (iSlotNow < 0) {
        pxArray->Delete(&p_rxCtx);
        return;
    }
    p_rxCtx.m_xStack.SetAt(iSlotNow, CellFromPointer(pxArray));
}

// The method is bound to the object on top, and the new reference takes that object's place. Only
// an empty stack grows by one entry.
void ConstructProcRef(CVMContext& p_rxCtx, int32_t p_iMethod)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CInstProcRef* pxRef = new CInstProcRef(p_rxCtx.GetProcess());
    pxRef->SetTarget(AsInstance(rxStack.Peek(0)), p_iMethod);
    if (rxStack.GetTop() > 0) {
        SetTop(rxStack, CellFromPointer(pxRef));
    } else {
        rxStack.PushDW(CellFromPointer(pxRef));
    }
}

// Deletes the local's object either through the context or directly, as the flag says. The slot is
// cleared afterwards, so a later Construct of the same local finds it empty.
void DestroyLocal(CVMContext& p_rxCtx, int32_t p_iLocal, bool p_bThroughContext)
{
    const int32_t iSlot = LocalIndex(p_rxCtx, p_iLocal);
    CClassInstance* pxValue = iSlot >= 0 ? AsInstance(p_rxCtx.m_xStack.GetAt(iSlot)) : nullptr;
    if (pxValue != nullptr) {
        if (p_bThroughContext) {
            p_rxCtx.DeleteInstance(pxValue);
        } else {
            pxValue->Delete(&p_rxCtx);
        }
    }
    // A destructor may have changed the stack: the slot is addressed anew.
    p_rxCtx.m_xStack.SetAt(p_rxCtx.m_iFP + p_iLocal, 0);
}

// Turns the instance on top into a new reference to it. A null stays as it is, and the stack
// height does not change.
void CreateRef(CVMContext& p_rxCtx)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxValue = AsInstance(rxStack.Peek(0));
    if (rxStack.GetTop() == 0 || pxValue == nullptr) {
        return;
    }
    // A reference to nothing gives null, not a second empty reference.
    const bool bEmpty = (pxValue->m_iFlags & kiInstReference) != 0 && pxValue->GetReferenced() == nullptr;
    SetTop(rxStack, CellFromPointer(bEmpty ? nullptr : CClassInstance::CreateReference(pxValue)));
}

void CopyArgument(CVMContext& p_rxCtx, int32_t p_iTypeId, uint32_t p_iTempSource)
{
    if (!CheckTypeId(p_rxCtx, p_iTypeId)) {
        return;
    }
    CClassInstance* pxSource = AsInstance(p_rxCtx.m_xStack.Peek(0));
    // The source stays on the stack while the copy is built, since constructors may run here; only
    // the last step replaces it.
    CClassInstance* pxCopy = p_rxCtx.NewInstanceAndEnd(ClassOf(p_rxCtx, p_iTypeId), 0);
    // A null source is no error: the argument is then a freshly constructed object without
    // assigned contents.
    if (pxCopy != nullptr && pxSource != nullptr) {
        p_rxCtx.AssignInstance(pxSource, pxCopy);
    }
    if (p_iTempSource != 0) {
        AddTemp(p_rxCtx, pxSource);
    }
    SetTop(p_rxCtx.m_xStack, CellFromPointer(pxCopy));
}

// Pushes a pointer of its own for a pointer parameter, leaving the caller's cell unchanged. A
// parameter that is null or has no data becomes an empty pointer of the declared type, not a null
// cell.
void CopyPointerParam(CVMContext& p_rxCtx, int32_t p_iParam, int32_t p_iTypeId)
{
    CClassInstance* pxValue = AsInstance(p_rxCtx.m_xStack.GetAt(p_rxCtx.m_iFP - p_iParam - 1));
    CClassInstance* pxNew = nullptr;
    if (pxValue != nullptr && pxValue->GetData() != nullptr) {
        pxNew = CClassInstance::CreateReference(pxValue);
    } else {
        pxNew = NewEmptyPointer(p_rxCtx, p_iTypeId, false);
        // For plain types the empty holder is marked so that no reference is taken to it.
        if (pxNew != nullptr && IsPlainType(p_rxCtx, p_iTypeId)) {
            pxNew->m_iFlags |= kiInstNotReferenceable;
        }
    }
    PushNewInstance(p_rxCtx, pxNew);
}

void PushThis(CVMContext& p_rxCtx)
{
    p_rxCtx.m_xStack.PushDW(CellFromPointer(ThisInstance(p_rxCtx)));
}

// The holder lies on top with the value below it. After a successful assignment one cell remains,
// the holder, as the result of the expression.
void AssignReference(CVMContext& p_rxCtx, uint32_t p_iTempValue)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxHolder = rxStack.PopValue();
    CClassInstance* pxValue = AsInstance(rxStack.Peek(0));
    if (pxHolder == nullptr) {
        Raise(p_rxCtx, kiVMErrInvalidPointer);
        return;
    }
    // Assigning null empties the holder. The null cell already on top stays there as the result.
    if (pxValue == nullptr) {
        pxHolder->Reset();
        return;
    }
    CClassInstance::RebindReference(pxValue, pxHolder);
    // The value is handed to the temporaries only after the holder has been bound to it.
    if (p_iTempValue != 0) {
        AddTemp(p_rxCtx, pxValue);
    }
    SetTop(rxStack, CellFromPointer(pxHolder));
}

// A cast that holds leaves the same instance on the stack; one that does not hold gives null
// without raising an error. An object of a derived class passes as its base, while a plain base
// object cast to the derived class becomes null.
void Cast(CVMContext& p_rxCtx, int32_t p_iTypeId, bool p_bTempOld)
{
    CVMStack& rxStack = p_rxCtx.m_xStack;
    CClassInstance* pxValue = AsInstance(rxStack.Peek(0));
    if (pxValue == nullptr || pxValue->m_iTypeId == p_iTypeId) {
        return;
    }
    // The class of the object behind a reference decides, not the type the reference was declared
    // with.
    const CClassInstance* pkTarget = (pxValue->m_iFlags & kiInstReference) != 0 ? pxValue->GetReferenced() : pxValue;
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

void ReleaseTemporaries(CVMContext& p_rxCtx)
{
    p_rxCtx.ReleaseTemporaries();
}

void SetInvalidationMessage(CVMContext& p_rxCtx)
{
    CClassInstance* pxValue = p_rxCtx.m_xStack.PopValue();
    // The flag is popped before the null test, so two cells leave the stack even when there is no
    // instance to mark.
    const bool bSet = p_rxCtx.m_xStack.PopDW() != 0;
    if (pxValue == nullptr) {
        return;
    }
    pxValue->m_iFlags =
        bSet ? (pxValue->m_iFlags | kiInstInvalidationMsg) : (pxValue->m_iFlags & ~kiInstInvalidationMsg);
}

}  // namespace zslinterp
