// Member holders of the binding self-test classes. Each holder borrows the
// member inside the native object; a derived class's indices continue after
// its base's (static members included, which have no holder here).
// CMaskTestD's pointer members are assigned through their holders.
#include "zslBindTestLib.h"
#include "zslBindTestLib.zslbind.h"

#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslInstNativPtr.h"

namespace {

// The static members of Tolm and Tolm.TolmEmb.TolmEmbEmb, shared by every
// process like the classes' own.
int32_t g_iBindTestTolm123 = 123;
int32_t g_iBindTestTolmEmbEmb123 = 123;

// Takes the same steps as ZslNewProcRefHolder: the holder points at the member, so a script
// assignment changes the native object's own procedure reference.
CClassInstance* BindTestProcRefHolder(CZSLProcess* p_pxProcess, CProcRef* p_pxProcRef)
{
    CInstProcRef* pxHolder = new CInstProcRef(p_pxProcess, kxReferenceMode);
    pxHolder->m_iFlags = kiInstBorrowed;
    pxHolder->SetData(p_pxProcRef);
    return pxHolder;
}

}  // namespace

// Indices 2 and 3 belong to the static members that ZslStaticMember_CWrapBase serves, so they give
// null here like any unknown index.
CClassInstance* ZslMemberHolder_CWrapBase(CZSLProcess* p_pxProcess, CZslWrapBase* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 0:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iBoolValue, kiTypeBool);
    case 1:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iIntVal, kiTypeInt);
    default:
        return nullptr;
    }
}

// The class's own members start at 4, after the base's 0 to 3. Index 1, for example, matches no
// case, goes on to ZslMemberHolder_CWrapBase and yields m_iIntVal.
CClassInstance* ZslMemberHolder_CWrapTest(CZSLProcess* p_pxProcess, CZslWrapTest* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 4:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iVal, kiTypeInt);
    case 5:
        // Passing the address picks the borrowing constructor, so script writes land in m_sVal;
        // passing the string itself would make a copy.
        return new CInstString(p_pxProcess, &p_pxSelf->m_sVal);
    case 6:
        return BindTestProcRefHolder(p_pxProcess, &p_pxSelf->m_xGetString);
    case 7:
        return BindTestProcRefHolder(p_pxProcess, &p_pxSelf->m_xGetString2);
    default:
        return ZslMemberHolder_CWrapBase(p_pxProcess, p_pxSelf, p_iIndex);
    }
}

// Lookups walk up one class at a time: index 9 is answered here, 5 by CWrapTest with m_sVal, 0 by
// CWrapBase, and 3 falls through all of them to null. New members in a base class shift the case
// numbers here.
CClassInstance* ZslMemberHolder_CWrapTestDerived(CZSLProcess* p_pxProcess, CZslWrapTestDerived* p_pxSelf,
                                                 int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 8:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iVal2, kiTypeInt);
    case 9:
        return new CInstString(p_pxProcess, &p_pxSelf->m_sVal2);
    default:
        return ZslMemberHolder_CWrapTest(p_pxProcess, p_pxSelf, p_iIndex);
    }
}

CClassInstance* ZslMemberHolder_CWrapTest_CWrapEmb(CZSLProcess* p_pxProcess, CZslWrapEmb* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr || p_iIndex != 0) {
        return nullptr;
    }
    return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iVal, kiTypeInt);
}

// m_i42 has no index; scripts reach it through ZslNative_CTestSingleton_Get42Ptr.
CClassInstance* ZslMemberHolder_CTestSingleton(CZSLProcess* p_pxProcess, CZslTestSingleton* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr || p_iIndex != 0) {
        return nullptr;
    }
    return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iInt, kiTypeInt);
}

// The indices do not follow the struct's layout: 0 is m_iInt although m_xAddIntWrapper is declared
// before it.
CClassInstance* ZslMemberHolder_CTestCPPIntWrapper(CZSLProcess* p_pxProcess, CZslCppIntWrapper* p_pxSelf,
                                                   int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 0:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iInt, kiTypeInt);
    case 1:
        return BindTestProcRefHolder(p_pxProcess, &p_pxSelf->m_xAddIntWrapper);
    default:
        return nullptr;
    }
}

CClassInstance* ZslMemberHolder_CMaskTestD(CZSLProcess* p_pxProcess, CZslMaskTestD* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 0:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_i, kiTypeInt);
    case 1:
        // Hands over the pointer member itself and not its target, so a script can aim it
        // elsewhere. Right after construction it points at m_i, the same variable that index 0
        // borrows.
        return ZslNewScalarPtrMember(p_pxProcess, &p_pxSelf->m_pi, kiTypeInt);
    case 2:
        // Also passes the address of the member, which stays valid when the member is null or its
        // target has died.
        return ZslPointerMember_CMaskTestD(p_pxProcess, &p_pxSelf->m_px);
    default:
        return nullptr;
    }
}

CClassInstance* ZslMemberHolder_CWrapTestW4(CZSLProcess* p_pxProcess, CZslWrapW4* p_pxSelf, int32_t p_iIndex)
{
    if (p_pxSelf == nullptr) {
        return nullptr;
    }
    switch (p_iIndex) {
    case 0:
        // The type id decides how scripts see the 32 bits: the unsigned field is a bitset, while
        // m_iInt below is a plain int.
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_dwDword, kiTypeBitset);
    case 1:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &p_pxSelf->m_iInt, kiTypeInt);
    case 2:
        return new CInstString(p_pxProcess, &p_pxSelf->m_sString);
    default:
        return nullptr;
    }
}

// Needs no object, and the variable has static storage, so the borrowed pointer stays valid for as
// long as the program runs. A value written by one script is seen by the next.
CClassInstance* ZslStaticMember_Tolm(CZSLProcess* p_pxProcess, int32_t p_iIndex)
{
    return p_iIndex == 0 ? CInstNativPtr::NewBorrowed(p_pxProcess, &g_iBindTestTolm123, kiTypeInt) : nullptr;
}

// Borrows a variable of its own, so a write to Tolm's static member does not show up in this one
// although both start at 123.
CClassInstance* ZslStaticMember_Tolm_TolmEmb_TolmEmbEmb(CZSLProcess* p_pxProcess, int32_t p_iIndex)
{
    return p_iIndex == 0 ? CInstNativPtr::NewBorrowed(p_pxProcess, &g_iBindTestTolmEmbEmb123, kiTypeInt) : nullptr;
}
