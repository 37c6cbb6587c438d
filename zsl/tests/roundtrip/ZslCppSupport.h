#pragma once
// What exported script classes name and the runtime leaves to the build
// that compiles them: value types, the print functions with the runtime's
// formats, and stand-ins for the wrapper and process classes. Included
// before every exported file of the round-trip test.
#include "yem/DynArray.h"
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using dword = uint32_t;

// An array element of a simple type, zero when made.
template <class T>
class YInitType0
{
public:
    YInitType0() = default;
    YInitType0(T p_xValue) : m_xValue(p_xValue) {}
    operator T&() { return m_xValue; }
    operator const T&() const { return m_xValue; }

private:
    T m_xValue{};
};

// The script's real to int conversion: toward zero.
inline int YF2I(float p_fValue)
{
    return static_cast<int>(p_fValue);
}

inline void IPRINT(int p_iValue)
{
    std::printf("%d \n", p_iValue);
}
inline void CPRINT(char p_cValue)
{
    std::printf("%c \n", p_cValue);
}
inline void BPRINT(bool p_bValue)
{
    std::printf("%s \n", p_bValue ? "true" : "false");
}
inline void RPRINT(float p_fValue)
{
    std::printf("%f \n", static_cast<double>(p_fValue));
}
inline void SPRINT(const YStr& p_krText)
{
    std::fputs(p_krText.c_str(), stdout);
}

class CVMContext;
class CZSLProcess;

// The members only procref call functions and casts use are declared, not
// defined: those exports are compiled for syntax only.
class CClassInstance
{
public:
    virtual ~CClassInstance() = default;
    void SetType(int) {}
    void Assign(const void*) {}
    CZSLProcess* GetProcess() const;
    void CallVirtual(int p_iSlot, CVMContext& p_rxContext);
};

class CZSLProcess
{
public:
    static CZSLProcess* ms_pxCurProcess;
    static CClassInstance* ms_pxCurSetZSLInstCI;
    int GetTypeFromGlobalTypeID(int) const { return 0; }
    CVMContext& GetDefCtx();
    template <class T>
    T* Cast(int p_iType, CClassInstance* p_pxInstance);
    template <class T>
    static CClassInstance* GetZSLInst(T* p_pxObject);
};

inline CZSLProcess gs_xZslCppProcess;
inline CZSLProcess* CZSLProcess::ms_pxCurProcess = &gs_xZslCppProcess;
inline CClassInstance* CZSLProcess::ms_pxCurSetZSLInstCI = nullptr;

// The base of the generated per-class instance wrappers.
class CZslCppInst : public CClassInstance
{
public:
    CZslCppInst(CZSLProcess*, bool, bool) {}
};

inline int CZSLCPPCIInit(CClassInstance*)
{
    return 0;
}

template <class T>
class CSetZSLInstDummy
{
public:
    CSetZSLInstDummy() = default;
    CSetZSLInstDummy(T*, int) {}
    CClassInstance* m_pxZSLInstDel = nullptr;
};
