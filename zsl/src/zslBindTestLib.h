#pragma once
// Native objects of the binding self-test classes (library flag 0x20).
// The objects of CWrapBase and its derived classes know the script object
// that owns them, so handing them out gives scripts that same object.
#include "zslMathLib.h"

#include "yem/yArc.h"
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslPtrMember.h"

#include <cstdint>

bool RegisterBindingTestClasses(CZSLProcess& p_rxProcess);

struct CZslByte
{
    uint8_t m_iByte = 0;
};

struct CZslWtSingleton
{
    int32_t m_iUnused = 0;
};

class CZslWrapBase : public CZslScriptBacked
{
public:
    CZslWrapBase() = default;
    // A copy is nobody's object until an instance adopts it.
    CZslWrapBase(const CZslWrapBase& p_krOther);
    CZslWrapBase& operator=(const CZslWrapBase& p_krOther);
    CClassInstance* GetScriptObject() const override { return m_pxOwner; }

    CClassInstance* m_pxOwner = nullptr;
    int32_t m_iIntVal = 123;
    // A whole cell: scripts read and write a bool member as 32 bits.
    int32_t m_iBoolValue = 0;
};

class CZslWrapTest : public CZslWrapBase
{
public:
    CZslWrapTest();
    CZslWrapTest(const CZslWrapTest& p_krOther);
    CZslWrapTest& operator=(const CZslWrapTest&) = delete;
    ~CZslWrapTest() override;

    // Ends with the object: wrappers still naming it report VM error 4.
    CClassInstance::CLifePtr m_pxLife;
    int32_t m_iMore = 123;
    int32_t m_iVal = 0;
    YStr m_sVal;
    CProcRef m_xGetString;
    CProcRef m_xGetString2;
    CZslWrapTest* m_pxStored = nullptr;
};

class CZslWrapTestDerived : public CZslWrapTest
{
public:
    int32_t m_iVal2 = 0;
    YStr m_sVal2;
};

struct CZslWrapEmb
{
    CClassInstance* m_pxOwner = nullptr;
    int32_t m_iVal = 0;
};

struct CZslTestSingleton
{
    CClassInstance::CLifePtr m_pxLife = std::make_shared<CClassInstance::CLife>();
    int32_t m_iInt = 0;
    int32_t m_i42 = 42;
};

template <>
struct CZslNativeLife<CZslWrapTest>
{
    static CClassInstance::CLifePtr Of(const CZslWrapTest* p_pkObject) { return p_pkObject->m_pxLife; }
};
template <>
struct CZslNativeLife<CZslTestSingleton>
{
    static CClassInstance::CLifePtr Of(const CZslTestSingleton* p_pkObject) { return p_pkObject->m_pxLife; }
};

struct CZslCppIntWrapper
{
    CProcRef m_xAddIntWrapper;
    int32_t m_iInt = 0;
};

struct CZslMaskTest
{
    uint8_t m_iByte = 0;
};

// Its pointer members keep the life of what they point to, so a target
// that dies first reads as null natively and as a dead pointer in scripts.
class CZslMaskTestD : public CZslMaskTest
{
public:
    CZslMaskTestD() { m_pi.Set(&m_i, m_pxLife); }
    ~CZslMaskTestD() { m_pxLife->m_bAlive = false; }
    CZslMaskTestD(const CZslMaskTestD&) = delete;
    CZslMaskTestD& operator=(const CZslMaskTestD&) = delete;

    CClassInstance::CLifePtr m_pxLife = std::make_shared<CClassInstance::CLife>();
    int32_t m_i = 0;
    CZslPtrMember<int32_t> m_pi;
    CZslPtrMember<CZslMaskTestD> m_px;
};

class CZslWrapW1
{
public:
    virtual ~CZslWrapW1() { m_pxLife->m_bAlive = false; }
    virtual void SetOwner(CClassInstance* p_pxOwner) { m_pxOwner = p_pxOwner; }

    // Ends with the object (W3's own one dies with W3): wrappers report
    // VM error 4 afterwards.
    CClassInstance::CLifePtr m_pxLife = std::make_shared<CClassInstance::CLife>();
    CClassInstance* m_pxOwner = nullptr;
};

class CZslWrapW2 : public CZslWrapW1
{};

template <>
struct CZslNativeLife<CZslWrapW1>
{
    static CClassInstance::CLifePtr Of(const CZslWrapW1* p_pkObject) { return p_pkObject->m_pxLife; }
};
template <>
struct CZslNativeLife<CZslWrapW2>
{
    static CClassInstance::CLifePtr Of(const CZslWrapW2* p_pkObject) { return p_pkObject->m_pxLife; }
};

struct CZslWrapW3
{
    // Keeps the object off the start, so its wrappers are never taken for
    // the W3 instance itself.
    int32_t m_iUnused = 0;
    CZslWrapW2 m_xObject;
};

struct CZslWrapW4
{
    uint32_t m_dwDword = 0;
    int32_t m_iInt = 0;
    YStr m_sString;
};

class CZslPrecompTest
{
public:
    virtual ~CZslPrecompTest() = default;
    // Prints Op(2, 2) through the virtual Op; returns 0.
    virtual int32_t DoTest();
    virtual int32_t Op(int32_t p_i1, int32_t p_i2) { return p_i1 * p_i2; }
};
