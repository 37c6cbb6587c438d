// Natives of the binding self-test classes. Objects that can die while
// scripts still hold wrappers of them (a CWrapTest freed by Destroy, the
// CTestSingleton after ShutStatic) end their life first, so those wrappers
// report VM error 4 instead of reaching freed memory.
#include "zslBindTestLib.h"
#include "zslBindTestLib.zslbind.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslInstance.h"
#include "zsl/zslInstNativPtr.h"

#include <cstdio>

namespace {

CZslWtSingleton g_xBindTestWtSingleton;
// Null before the first Get and again after ShutStatic; those two functions are its only writers.
CZslTestSingleton* g_pxBindTestSingleton = nullptr;
// CWrapBase's static members, shared by every process like the class's own.
int32_t g_iBindTestWrapBase123 = 123;
// Not const, because scripts get a borrowing holder on it and can change the text for everyone.
YStr g_sBindTestWrapBaseStatic("StaticString");

// Adds no line end, so the callers' texts bring their own. Flushing at once keeps the output in
// order with whatever else writes to the console.
void BindTestPrint(const char* p_pkText)
{
    std::fputs(p_pkText, stdout);
    std::fflush(stdout);
}

// The most derived object when the instance is a base part.
CClassInstance* BindTestOwnerOf(CClassInstance* p_pxInstance)
{
    // When a script class derives from a native one, the instance passed in may be just the base
    // part. Recording the root holder makes GetScriptObject return the whole script object.
    return p_pxInstance != nullptr && p_pxInstance->m_pxRootHolder != nullptr ? p_pxInstance->m_pxRootHolder
                                                                              : p_pxInstance;
}

}  // namespace

bool RegisterBindingTestClasses(CZSLProcess& p_rxProcess)
{
    return ZslRegister_zslBindTestLib(&p_rxProcess);
}

// ---- native objects ----

CZslWrapBase::CZslWrapBase(const CZslWrapBase& p_krOther)
    : CZslScriptBacked(), m_iIntVal(p_krOther.m_iIntVal), m_iBoolValue(p_krOther.m_iBoolValue)
{
}

CZslWrapBase& CZslWrapBase::operator=(const CZslWrapBase& p_krOther)
{
    // The owner stays: another object's instance may die before this one.
    m_iIntVal = p_krOther.m_iIntVal;
    m_iBoolValue = p_krOther.m_iBoolValue;
    return *this;
}

// The destructor writes through m_pxLife without a test, so every constructor has to create one.
CZslWrapTest::CZslWrapTest() : m_pxLife(std::make_shared<CClassInstance::CLife>()) {}

// A copy gets a life of its own; sharing it would make the death of one object invalidate the
// wrappers of the other. The base copy leaves m_pxOwner null, and m_pxStored also starts null.
CZslWrapTest::CZslWrapTest(const CZslWrapTest& p_krOther)
    : CZslWrapBase(p_krOther),
      m_pxLife(std::make_shared<CClassInstance::CLife>()),
      m_iMore(p_krOther.m_iMore),
      m_iVal(p_krOther.m_iVal),
      m_sVal(p_krOther.m_sVal)
{
    m_xGetString = p_krOther.m_xGetString;
    m_xGetString2 = p_krOther.m_xGetString2;
}

CZslWrapTest::~CZslWrapTest()
{
    // Wrappers share this life object, so it outlasts the native one, and clearing the flag is
    // what they notice.
    m_pxLife->m_bAlive = false;
}

int32_t CZslPrecompTest::DoTest()
{
    // Op is virtual: here it gives 2 * 2 and prints 4, while a derived class that overrides it
    // changes the printed number.
    std::printf("%i\n", Op(2, 2));
    std::fflush(stdout);
    return 0;
}

// ---- CWrapTestSingleton ----

CZslWtSingleton* ZslNative_CWrapTestSingleton_Get()
{
    // Static storage, so unlike CTestSingleton it needs no life and there is no moment at which
    // its wrappers could go stale.
    return &g_xBindTestWtSingleton;
}
int32_t ZslNative_CWrapTestSingleton_Get42(CZslWtSingleton*)
{
    return 42;
}
CZslWtSingleton* ZslNative_CWrapTestSingleton_GetThis(CZslWtSingleton* p_pxSelf)
{
    return p_pxSelf;
}

// ---- CWrapBase ----

CZslWrapBase* ZslNative_CWrapBase_constructor(CClassInstance* p_pxSelf)
{
    auto* pxObject = new CZslWrapBase();
    // The owner is set after construction because the native constructor takes no arguments; until
    // then GetScriptObject returns null.
    pxObject->m_pxOwner = BindTestOwnerOf(p_pxSelf);
    return pxObject;
}
CClassInstance* ZslStaticMember_CWrapBase(CZSLProcess* p_pxProcess, int32_t p_iIndex)
{
    // The numbers continue after the instance members 0 and 1, and CWrapTest's own members go on
    // from 4, so the three switches have to change together.
    switch (p_iIndex) {
    case 2:
        return CInstNativPtr::NewBorrowed(p_pxProcess, &g_iBindTestWrapBase123, kiTypeInt);
    case 3:
        return new CInstString(p_pxProcess, &g_sBindTestWrapBaseStatic);
    default:
        return nullptr;
    }
}
// Goes through operator=, so only the int and the bool value are taken over and p_pxSelf still
// belongs to its own script object.
CZslWrapBase* ZslNative_CWrapBase_op_Assign(CZslWrapBase* p_pxSelf, const CZslWrapBase& p_xOther)
{
    *p_pxSelf = p_xOther;
    return p_pxSelf;
}
CZslWrapBase ZslNative_CWrapBase_GetCopy(CZslWrapBase* p_pxSelf)
{
    // Returning by value runs the copy constructor, so the result has no owner even when the
    // source has one.
    return *p_pxSelf;
}
CZslWrapBase* ZslNative_CWrapBase_GetThis(CZslWrapBase* p_pxSelf)
{
    return p_pxSelf;
}

// ---- CWrapTest ----

CZslWrapTest* ZslNative_CWrapTest_constructor(CClassInstance* p_pxSelf)
{
    auto* pxObject = new CZslWrapTest();
    pxObject->m_pxOwner = BindTestOwnerOf(p_pxSelf);
    return pxObject;
}
// The native operator= is deleted, so the fields are assigned one by one. The target's m_pxOwner
// and m_pxLife must stay as they are: they describe that one object, not its value.
CZslWrapTest* ZslNative_CWrapTest_op_Assign(CZslWrapTest* p_pxSelf, const CZslWrapTest& p_krxOther)
{
    p_pxSelf->m_iVal = p_krxOther.m_iVal;
    p_pxSelf->m_sVal = p_krxOther.m_sVal;
    p_pxSelf->m_xGetString = p_krxOther.m_xGetString;
    p_pxSelf->m_xGetString2 = p_krxOther.m_xGetString2;
    return p_pxSelf;
}
namespace {

// The native base part introspection shows for a CWrapTest object.
class CBindTestKStrNode : public CInstString
{
public:
    // Hands a YStr by value to the base constructor, so the node holds its own text and borrows
    // nothing from the object shown.
    explicit CBindTestKStrNode(CZSLProcess* p_pxProcess) : CInstString(p_pxProcess, YStr("BlahFasel")) {}
    YStr GetName() const override { return YStr("KStr"); }
    // The plain text, not the quoted form of a string value.
    YStr GetValueText() const override { return YStr("BlahFasel"); }
};

}  // namespace

CClassInstance* ZslNativeBasePart_CWrapTest(CZSLProcess* p_pxProcess, const CZslWrapTest&)
{
    return new CBindTestKStrNode(p_pxProcess);
}
CClassInstance* ZslNativeBasePart_CWrapTestDerived(CZSLProcess* p_pxProcess, const CZslWrapTestDerived&)
{
    return new CBindTestKStrNode(p_pxProcess);
}
// Introspection shows a fixed text for a live object (empty without one).
YStr ZslValueText_CWrapTest(const CZslWrapTest&)
{
    return YStr("Dump");
}
YStr ZslValueText_CWrapTestDerived(const CZslWrapTestDerived&)
{
    return YStr("Dump");
}
// Sets no owner, unlike the constructor native above. That is what later lets
// ZslNative_CWrapTest_Destroy free the object.
CZslWrapTest* ZslNative_CWrapTest_CreateWrapTest()
{
    return new CZslWrapTest();
}
void ZslNative_CWrapTest_Destroy(CZslWrapTest* p_pxSelf, CBindCall&)
{
    // A script object's own part goes with that object (delete or the end
    // of its variable); freeing it here would leave the script a dead one.
    if (p_pxSelf->m_pxOwner != nullptr) {
        YLogHook::LogText("Zsl.SystemLib", kiLogWarn, "CWrapTest.Destroy: the object belongs to a script object");
        return;
    }
    // Reached just for objects without an owner, such as those from CreateWrapTest. The destructor
    // ends the life before the memory is released.
    delete p_pxSelf;
}
// Does not touch the int pointer; the result depends on the name alone, true for a non-empty one.
bool ZslNative_CWrapTest_Get(const YStr& p_ksrName, int32_t*)
{
    return !p_ksrName.IsEmpty();
}
// Null until SetCWrapTest has stored an object.
CZslWrapTest* ZslNative_CWrapTest_GetCWrapTest(CZslWrapTest* p_pxSelf)
{
    return p_pxSelf->m_pxStored;
}
void* ZslNative_CWrapTest_GetNULL(CZslWrapTest*)
{
    return nullptr;
}
CZslWrapTest ZslNative_CWrapTest_GetSomeWrapTest()
{
    // The temporary has a null owner and a fresh life, so nothing ties it to a script object yet.
    return CZslWrapTest();
}
YStr ZslNative_CWrapTest_GetString(CZslWrapTest*, const YStr&)
{
    return YStr("WrapTest");
}
void ZslNative_CWrapTest_GetStringLength(const YStr& p_ksrName, int32_t* po_irValue)
{
    // A null target is accepted and the call then does nothing.
    if (po_irValue != nullptr) {
        *po_irValue = p_ksrName.GetLength();
    }
}
// Takes a pointer so that null can be told from an empty text: null gives true, an empty string
// false.
bool ZslNative_CWrapTest_IsNull(YStr* p_psStr)
{
    return p_psStr == nullptr;
}
void ZslNative_CWrapTest_PrintIntRef(int32_t p_kriVal)
{
    std::printf("%i\n", p_kriVal);
    std::fflush(stdout);
}
// Keeps the bare pointer: nothing is copied, the destructor does not delete it, and passing null
// clears the entry.
void ZslNative_CWrapTest_SetCWrapTest(CZslWrapTest* p_pxSelf, CZslWrapTest* p_pxWT)
{
    p_pxSelf->m_pxStored = p_pxWT;
}
// A null reference is a valid argument here and clears the stored procedure; a non-null one is
// copied, so the caller's reference is not needed afterwards.
void ZslNative_CWrapTest_SetProcRef(CZslWrapTest* p_pxSelf, const CProcRef* p_krxProcRef)
{
    if (p_krxProcRef != nullptr) {
        p_pxSelf->m_xGetString = *p_krxProcRef;
    } else {
        p_pxSelf->m_xGetString.Clear();
    }
}
void ZslNative_CWrapTest_SetProcRef2(CZslWrapTest* p_pxSelf, const CProcRef* p_krxProcRef)
{
    if (p_krxProcRef != nullptr) {
        p_pxSelf->m_xGetString2 = *p_krxProcRef;
    } else {
        p_pxSelf->m_xGetString2.Clear();
    }
}
void ZslNative_CWrapTest_Test(CZslWrapTest*)
{
    BindTestPrint("CWrapTest::Test()\n");
}
// Despite the d in the parameter's name the value passes as a 32-bit float, so 0.1 comes back as
// about 0.100000001.
float ZslNative_CWrapTest_TestReal1(float p_dVal)
{
    return p_dVal;
}
float ZslNative_CWrapTest_TestReal2(float p_fVal)
{
    return p_fVal;
}
void ZslNative_CWrapTest_op_Index(CZslWrapTest*, int32_t) {}

// ---- CWrapTest.CWrapEmb, CWrapTestDerived, CWrapTestRetEmb ----

CZslWrapEmb* ZslNative_CWrapTest_CWrapEmb_constructor(CClassInstance* p_pxSelf)
{
    // CZslWrapEmb is not a CZslScriptBacked, so the owner is just a stored field and cannot be
    // asked for through GetScriptObject.
    auto* pxObject = new CZslWrapEmb();
    pxObject->m_pxOwner = BindTestOwnerOf(p_pxSelf);
    return pxObject;
}
CZslWrapTestDerived* ZslNative_CWrapTestDerived_constructor(CClassInstance* p_pxSelf)
{
    // One native object covers all three levels, CWrapBase to CWrapTestDerived, so a single owner
    // is recorded for it.
    auto* pxObject = new CZslWrapTestDerived();
    pxObject->m_pxOwner = BindTestOwnerOf(p_pxSelf);
    return pxObject;
}
CZslByte* ZslNative_CWrapTestRetEmb_constructor(CClassInstance*)
{
    return new CZslByte();
}
void ZslNative_CWrapTestRetEmb_GetTest(CZslByte*, CZslWrapEmb*) {}

// ---- CTestSingleton ----

CZslTestSingleton* ZslNative_CTestSingleton_Get()
{
    // Creates the object on first use and prints its text before that. After ShutStatic the next
    // call creates a new object with a new life, so wrappers of the old one stay dead.
    if (g_pxBindTestSingleton == nullptr) {
        BindTestPrint("CTestSingleton::CTestSingleton()\n");
        g_pxBindTestSingleton = new CZslTestSingleton();
    }
    return g_pxBindTestSingleton;
}
int32_t ZslNative_CTestSingleton_Get42(CZslTestSingleton* p_pxSelf)
{
    return p_pxSelf->m_i42;
}
int32_t* ZslNative_CTestSingleton_Get42Ptr(CZslTestSingleton* p_pxSelf, CBindCall& p_rxCall)
{
    // The holder dies with the singleton, not after it.
    p_rxCall.TieResult(p_pxSelf->m_pxLife);
    // The pointer is writable: if a script stores 7 through it, Get42 returns 7 and IsValid turns
    // false.
    return &p_pxSelf->m_i42;
}
bool ZslNative_CTestSingleton_IsValid(CZslTestSingleton* p_pThis)
{
    // Accepts a null object, and the null test has to come first because the second half reads
    // through the pointer.
    return p_pThis != nullptr && p_pThis->m_i42 == 42;
}
void ZslNative_CTestSingleton_ShutStatic()
{
    if (g_pxBindTestSingleton != nullptr) {
        BindTestPrint("CTestSingleton::~CTestSingleton()\n");
        // Must happen before the delete, since m_pxLife is itself a member of the singleton.
        g_pxBindTestSingleton->m_pxLife->m_bAlive = false;
        delete g_pxBindTestSingleton;
        // Lets Get create a fresh object and makes a second ShutStatic do nothing.
        g_pxBindTestSingleton = nullptr;
    }
}

// ---- CTestCPPIntWrapper, Tolm and its nested classes ----

CZslCppIntWrapper* ZslNative_CTestCPPIntWrapper_constructor(CClassInstance*)
{
    return new CZslCppIntWrapper();
}
YStr ZslNative_Tolm_GetTolm()
{
    return YStr("Tolm");
}
YStr ZslNative_Tolm_GetTolm2()
{
    return YStr("Tolm2");
}
// The class has no native data of its own; the one-byte object merely gives each instance a
// distinct address.
CZslByte* ZslNative_Tolm_Blah_constructor(CClassInstance*)
{
    return new CZslByte();
}
void ZslNative_Tolm_Blah_PrintBlah(CZslByte*)
{
    BindTestPrint("Blah\n");
}
CZslByte* ZslNative_Tolm_TolmEmb_constructor(CClassInstance*)
{
    return new CZslByte();
}
CZslByte* ZslNative_Tolm_TolmEmb_TolmEmbEmb_constructor(CClassInstance*)
{
    return new CZslByte();
}

// ---- CMaskTest, CMaskTestD ----

void ZslNative_CMaskTest_Blah(CZslMaskTest*) {}
// The number at the end tells the overloads of one script method apart, as C++ needs no suffix but
// the binding's names differ per parameter list.
void ZslNative_CMaskTest_Blah_2(CZslMaskTest*, int32_t) {}
void ZslNative_CMaskTest_Blah_3(CZslMaskTest*, int32_t, bool) {}
void ZslNative_CMaskTest_Blah_4(CZslMaskTest*, bool) {}
void ZslNative_CMaskTest_RC(CZslMaskTest*, CZslMaskTest*) {}
CZslMaskTestD* ZslNative_CMaskTestD_constructor(CClassInstance*)
{
    // Its m_pi points at its m_i from the start.
    return new CZslMaskTestD();
}

// ---- CWrapTestW1 to W4 ----

CZslWrapW1* ZslNative_CWrapTestW1_constructor(CClassInstance* p_pxSelf)
{
    auto* pxObject = new CZslWrapW1();
    // SetOwner is virtual, so a derived class could pass the owner on to parts of its own.
    pxObject->SetOwner(BindTestOwnerOf(p_pxSelf));
    return pxObject;
}
// The int only selects this overload; its value is dropped and the object equals one from the
// plain constructor.
CZslWrapW1* ZslNative_CWrapTestW1_constructor_2(CClassInstance* p_pxSelf, int32_t)
{
    return ZslNative_CWrapTestW1_constructor(p_pxSelf);
}
CZslWrapW2* ZslNative_CWrapTestW2_constructor(CClassInstance* p_pxSelf)
{
    auto* pxObject = new CZslWrapW2();
    pxObject->SetOwner(BindTestOwnerOf(p_pxSelf));
    return pxObject;
}
// The embedded m_xObject gets no owner, so its m_pxOwner stays null, unlike in a W1 or W2 created
// on its own.
CZslWrapW3* ZslNative_CWrapTestW3_constructor(CClassInstance*)
{
    return new CZslWrapW3();
}
// Returns the embedded W2 as its base class. The pointer is valid only as long as the W3 lives,
// and the destructor of m_xObject ends the life that wrappers check.
CZslWrapW1* ZslNative_CWrapTestW3_GetW1(CZslWrapW3* p_pxSelf)
{
    return &p_pxSelf->m_xObject;
}
// The same embedded object as from GetW1, here under its full type, so both share one m_pxLife.
CZslWrapW2* ZslNative_CWrapTestW3_GetW2(CZslWrapW3* p_pxSelf)
{
    return &p_pxSelf->m_xObject;
}
CZslWrapW4* ZslNative_CWrapTestW4_constructor(CClassInstance*)
{
    return new CZslWrapW4();
}

// ---- PrecompTest, CWrapDataTest ----

CZslPrecompTest* ZslNative_PrecompTest_constructor(CClassInstance*)
{
    return new CZslPrecompTest();
}
int32_t ZslNative_PrecompTest_DoTest(CZslPrecompTest* p_pxSelf)
{
    return p_pxSelf->DoTest();
}
int32_t ZslNative_PrecompTest_Get2()
{
    return 2;
}
// Calls the virtual Op, so a native override takes effect here just as it does inside DoTest; the
// base version multiplies, giving 12 for 3 and 4.
int32_t ZslNative_PrecompTest_Op(CZslPrecompTest* p_pxSelf, int32_t p_i1, int32_t p_i2)
{
    return p_pxSelf->Op(p_i1, p_i2);
}
void ZslNative_CWrapDataTest_Blah(YArc*, CClassInstance*) {}
void ZslNative_CWrapDataTest_Blah_2(YArc*, int32_t) {}
