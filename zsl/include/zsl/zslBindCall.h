#pragma once
// One call of a generated dispatcher with typed natives: the arguments read
// from the operand stack (the first on top) and the result written into the
// cell below the last argument. Class arguments become their native
// objects; class results become wrapper instances of the result's class.
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslWrapper.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

class CProcRef;
class CVMContext;

// The native type of a class whose natives are not written yet.
struct CZslPendingNative
{};

// The native part of a script object: a native object that belongs to a
// script object (the by-reference classes) hands that object out instead
// of a new wrapper, so scripts see their own derived object.
class CZslScriptBacked
{
public:
    virtual ~CZslScriptBacked() = default;
    // Null once the script object is gone.
    virtual CClassInstance* GetScriptObject() const = 0;
};

// The script object a native object belongs to; a specialisation names it
// for classes that keep it in their own way.
template <class T>
struct CZslScriptObjectOf
{
    static CClassInstance* Of(const T* p_pkObject)
    {
        if constexpr (std::is_polymorphic_v<T>) {
            const CZslScriptBacked* pkBacked = dynamic_cast<const CZslScriptBacked*>(p_pkObject);
            return pkBacked != nullptr ? pkBacked->GetScriptObject() : nullptr;
        } else {
            return nullptr;
        }
    }
};

// Where a native object can die before the wrappers that show it, a
// specialisation gives the life those wrappers are tied to.
template <class T>
struct CZslNativeLife
{
    static CClassInstance::CLifePtr Of(const T*) { return nullptr; }
};

class CBindCall
{
public:
    // Inline with Cell and SetResult: every native call of a script passes
    // through them, and most natives do little else.
    CBindCall(CVMContext* p_pxContext, int32_t p_iArgs, bool p_bResult)
        : m_pxContext(p_pxContext),
          m_iArgs(p_iArgs),
          m_iTop(p_pxContext != nullptr ? p_pxContext->m_xStack.GetTop() : 0),
          m_bResult(p_bResult)
    {
    }

    // Whether the stack holds the arguments (and the result cell); when not,
    // VM error 8 has been reported.
    bool Ready() const
    {
        return (m_pxContext != nullptr && m_iTop >= m_iArgs + (m_bResult ? 1 : 0)) || ReportNotReady();
    }
    // An argument was an invalidated object (VM error 4 reported).
    bool Failed() const { return m_bFailed; }

    int32_t Int(int32_t p_iArg) const { return IntFromCell(Cell(p_iArg)); }
    float Real(int32_t p_iArg) const { return FloatFromCell(Cell(p_iArg)); }
    bool Bool(int32_t p_iArg) const { return (Cell(p_iArg) & 0xFF) != 0; }
    char Char(int32_t p_iArg) const { return static_cast<char>(Cell(p_iArg) & 0xFF); }
    uint32_t Bits(int32_t p_iArg) const { return static_cast<uint32_t>(Cell(p_iArg)); }
    CClassInstance* Instance(int32_t p_iArg) const { return PointerFromCell<CClassInstance>(Cell(p_iArg)); }
    // The text of a string argument; the empty text for a null one.
    const YStr& Str(int32_t p_iArg) const;
    // The string itself, to write through; null for a null argument.
    YStr* StrRef(int32_t p_iArg) const;
    // The variable behind a by-reference scalar argument; null when none.
    template <class T>
    T* ScalarRef(int32_t p_iArg) const
    {
        CClassInstance* pxBox = Instance(p_iArg);
        return pxBox != nullptr ? static_cast<T*>(pxBox->GetLiveData()) : nullptr;
    }
    // The native object of a plain or reference class argument; null for a
    // null argument or one without a native object.
    template <class T>
    T* Object(int32_t p_iArg) const
    {
        CClassInstance* pxArg = Instance(p_iArg);
        return pxArg != nullptr ? static_cast<T*>(pxArg->GetNativePtr()) : nullptr;
    }
    // The same for an argument declared of the class with that global id:
    // an object neither of that class nor derived from it (a damaged
    // archive) reports VM error 4, marks the call failed and gives null.
    template <class T>
    T* Object(int32_t p_iArg, int32_t p_iGlobalId)
    {
        return OfDeclaredClass(p_iArg, p_iGlobalId) ? Object<T>(p_iArg) : nullptr;
    }
    template <class T>
    T* Pointer(int32_t p_iArg, int32_t p_iGlobalId)
    {
        return OfDeclaredClass(p_iArg, p_iGlobalId) ? Pointer<T>(p_iArg) : nullptr;
    }
    // A pointer argument: null for null; an invalidated object reports
    // VM error 4 and marks the call failed.
    template <class T>
    T* Pointer(int32_t p_iArg)
    {
        CClassInstance* pxArg = Instance(p_iArg);
        if (pxArg != nullptr && pxArg->RaiseIfInvalid(m_pxContext)) {
            m_bFailed = true;
            return nullptr;
        }
        return pxArg != nullptr ? static_cast<T*>(pxArg->GetNativePtr()) : nullptr;
    }

    void SetInt(int32_t p_iValue) { SetResult(CellFromInt(p_iValue)); }
    void SetBool(bool p_bValue) { SetResult(p_bValue ? 1 : 0); }
    void SetReal(float p_fValue) { SetResult(CellFromFloat(p_fValue)); }
    void SetChar(char p_cValue) { SetResult(static_cast<uint8_t>(p_cValue)); }
    void SetBits(uint32_t p_iBits) { SetResult(p_iBits); }
    // A new string instance owning a copy.
    void SetString(const YStr& p_krText);
    // A new instance of the built-in value type (CInstVec3, ...) owning a
    // copy: the context's spare one of that class where there is one.
    template <class TInst>
    void SetBuiltin(const typename TInst::ValueType& p_krValue)
    {
        CClassInstance* pxSpare = m_pxContext != nullptr ? m_pxContext->TakeSpareValue(typeid(TInst)) : nullptr;
        if (pxSpare != nullptr) {
            *static_cast<TInst*>(pxSpare)->GetValue() = p_krValue;
            SetInstance(pxSpare);
            return;
        }
        SetInstance(new TInst(GetProcess(), p_krValue));
    }
    // A string instance borrowing the native string, so assignments through
    // it change that string, which lives until the calling frame ends; null
    // gives a null result. Where the native has named the string's owner
    // (KeepWithResult), the instance shares it, so the string outlives its
    // container's changes.
    void SetStringRef(YStr* p_pxText);
    void KeepWithResult(std::shared_ptr<YStr> p_pxOwner) { m_pxKeep = std::move(p_pxOwner); }
    // A nothing result for a null object or argument: 0, false or null;
    // always true (the call itself ran).
    bool SkipNull();
    // A null or empty argument where the native needs a value: VM error 4
    // (unless the argument's check already reported it), the call has
    // failed, and the result is nothing; always true.
    bool NullArgument();
    // An instance the native made for the result, deleted with the calling
    // frame (a class of another module the binding knows only by its id).
    void SetMadeResult(CClassInstance* p_pxInstance) { SetTemporary(p_pxInstance); }
    // A holder borrowing the scalar variable (of the type id), which lives
    // until the calling frame ends; null gives a null result.
    void SetScalarRef(void* p_pVariable, int32_t p_iTypeId);
    // The reference result (a string or an object) borrows from an object
    // with this life.
    void TieResult(CClassInstance::CLifePtr p_pxLife) { m_pxResultLife = std::move(p_pxLife); }
    // Reports the VM error on the context (a bad index: error 6).
    void Raise(int32_t p_iCode) const;

    // A new owning wrapper of the class with that global id holding a copy.
    template <class T>
    void SetValue(const T& p_krValue, int32_t p_iGlobalId)
    {
        CClassInstance* pxMade = NewWrapper(p_iGlobalId);
        CWrapperInst<T>* pxNew = ZslAsWrapper<T>(pxMade);
        if (pxNew == nullptr) {
            // A class of another native type: it never reaches the script.
            delete pxMade;
        } else {
            pxNew->AdoptNativeObject(new T(p_krValue));
        }
        SetInstance(pxNew);
    }
    // A wrapper in reference mode on the object (null for null), which lives
    // until the calling frame ends; the instance itself when the object is
    // its own (an assignment's result); the script object itself where the
    // native object belongs to one.
    template <class T>
    void SetRef(T* p_pxObject, int32_t p_iGlobalId, CClassInstance* p_pxSelf = nullptr)
    {
        if (p_pxSelf != nullptr && p_pxObject != nullptr && p_pxSelf->GetLiveData() == p_pxObject) {
            SetResult(CellFromPointer(p_pxSelf));
            return;
        }
        // A base class's native pointer may stand for a script-backed object.
        if (CClassInstance* pxScript = p_pxObject != nullptr ? CZslScriptObjectOf<T>::Of(p_pxObject) : nullptr;
            pxScript != nullptr) {
            SetTemporary(CClassInstance::CreateReference(pxScript));
            return;
        }
        CClassInstance* pxNew = p_pxObject != nullptr
                                    ? ZslNewReferenceWrapper(GetProcess(), TypeOfGlobal(p_iGlobalId), p_pxObject)
                                    : nullptr;
        if (pxNew != nullptr) {
            pxNew->TieDataLife(m_pxResultLife != nullptr ? m_pxResultLife : CZslNativeLife<T>::Of(p_pxObject));
        }
        SetTemporary(pxNew);
    }

    CVMContext* GetContext() const { return m_pxContext; }
    CZSLProcess* GetProcess() const;

private:
    VMCell Cell(int32_t p_iArg) const
    {
        if (m_pxContext == nullptr || p_iArg < 0 || p_iArg >= m_iArgs) {
            return 0;
        }
        return m_pxContext->m_xStack.GetAt(m_iTop - 1 - p_iArg);
    }
    void SetResult(VMCell p_iCell)
    {
        if (m_pxContext != nullptr && m_bResult) {
            m_pxContext->m_xStack.SetAt(m_iTop - 1 - m_iArgs, p_iCell);
        }
    }
    // True for null and for an object of the class or derived from it;
    // else VM error 4, and the call has failed.
    bool OfDeclaredClass(int32_t p_iArg, int32_t p_iGlobalId);
    // Ready's refusal: error 8 when there is a context; always false.
    bool ReportNotReady() const;
    void SetInstance(CClassInstance* p_pxInstance);
    // The result, handed to the context's frame to delete.
    void SetTemporary(CClassInstance* p_pxInstance);
    // A storage-less instance of the class, null when the process lacks it.
    CClassInstance* NewWrapper(int32_t p_iGlobalId) const;
    int32_t TypeOfGlobal(int32_t p_iGlobalId) const;

    CVMContext* m_pxContext;
    int32_t m_iArgs;
    int32_t m_iTop;
    bool m_bResult;
    bool m_bFailed = false;
    CClassInstance::CLifePtr m_pxResultLife;
    std::shared_ptr<YStr> m_pxKeep;
};

// Wrappers that native code hands to scripts, of the class with that type
// id (the process maps global wrapper ids to type ids). Reference mode
// (flags 10) and borrowing (flags 2) never free the object; null when the
// process has no such class.
CClassInstance* ZslNewReferenceWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId, void* p_pNative);
CClassInstance* ZslNewBorrowingWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId, void* p_pNative);
// A wrapper owning a copy of the value.
template <class T>
CClassInstance* ZslNewOwningWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId, const T& p_krValue);

// The native object of the instance a dispatcher runs on; null when there
// is none.
template <class T>
T* ZslSelf(CClassInstance* p_pxSelf)
{
    return p_pxSelf != nullptr ? static_cast<T*>(p_pxSelf->GetLiveData()) : nullptr;
}

// A constructor's new object becomes the instance's own; a constructor that
// made nothing fails.
template <class T>
bool ZslAdoptNative(CClassInstance* p_pxSelf, T* p_pxObject)
{
    CWrapperInst<T>* pxInst = ZslAsWrapper<T>(p_pxSelf);
    if (pxInst == nullptr || p_pxObject == nullptr) {
        delete p_pxObject;
        return false;
    }
    pxInst->AdoptNativeObject(p_pxObject);
    return true;
}

// The destructor slot: an owned object goes now, so the wrapper's own
// deletion finds nothing left to release.
template <class T>
bool ZslReleaseNative(CClassInstance* p_pxSelf)
{
    CWrapperInst<T>* pxInst = ZslAsWrapper<T>(p_pxSelf);
    if (pxInst != nullptr) {
        pxInst->ReleaseNativeObject();
    }
    return true;
}

CClassInstance* ZslNewEmptyWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId);
// A new base-library CStringArray owning copies of the texts; null when the
// process lacks the class.
CClassInstance* ZslNewStringArray(CZSLProcess* p_pxProcess, const DynArray<YStr>& p_krvsTexts);
// Appends the texts to a script's CStringArray, emptied first unless
// p_bAppend (up to the script array limit), and gives its new count; -1,
// nothing changed, for null or another class's instance.
int32_t ZslFillStringArray(CClassInstance* p_pxArray, const DynArray<YStr>& p_krvsTexts, bool p_bAppend);

// A method whose native is not written yet: one line naming it; false, so
// the call fails with VM error 3.
bool ZslPendingMethod(const char* p_pkClassAndMethod);
// The holder of a procedure-reference field: it borrows the field and never
// frees it.
CClassInstance* ZslNewProcRefHolder(CZSLProcess* p_pxProcess, CProcRef* p_pxField);

template <class T>
CClassInstance* ZslNewOwningWrapper(CZSLProcess* p_pxProcess, int32_t p_iTypeId, const T& p_krValue)
{
    CClassInstance* pxNew = ZslNewEmptyWrapper(p_pxProcess, p_iTypeId);
    CWrapperInst<T>* pxOwner = ZslAsWrapper<T>(pxNew);
    if (pxOwner == nullptr) {
        delete pxNew;
        return nullptr;
    }
    pxOwner->AdoptNativeObject(new T(p_krValue));
    return pxOwner;
}
