/*
 * Supplies the native bodies behind a few small script classes used by the binding tests.
 * Constructors hand back a new native object, methods receive that object as their first argument,
 * and static ones receive none. Two things outlive a call: the single shared manager, whose count
 * the Take functions raise, and the output text that Out and OutInt append to.
 */
#include "BndShapesNatives.h"
#include "BndShapes.zslbind.h"
#include "BndShapesExt.zslbind.h"

#include <string>

CBndMgr& BndTheMgr()
{
    static CBndMgr s_xMgr;
    return s_xMgr;
}

CBndByte* ZslNative_BndByte_constructor(CClassInstance*)
{
    return new CBndByte();
}

void ZslNative_BndByte_Out(const YStr& p_sText)
{
    CBndCounters::ms_sOut += p_sText.c_str();
}

CBndMgr* ZslNative_BndMgr_Get()
{
    return &BndTheMgr();
}

int32_t ZslNative_BndMgr_GetCount(CBndMgr* p_pxSelf)
{
    return p_pxSelf->m_iCount;
}

CBndValue* ZslNative_BndMgr_GetItem(CBndMgr* p_pxSelf, int32_t p_iIndex)
{
    // Outside the list: null.
    return p_iIndex >= 0 && p_iIndex < p_pxSelf->m_iCount ? &p_pxSelf->m_pxItems[p_iIndex] : nullptr;
}

// Packs both arguments into one number: 3 and "ab" give 302, so a lost or swapped argument shows
// in the result.
int32_t ZslNative_BndMgr_Sum(CBndMgr*, int32_t p_iA, const YStr& p_sB)
{
    return p_iA * 100 + p_sB.GetLength();
}

void ZslNative_BndMgr_Take(CBndMgr* p_pxSelf, const CBndValue& p_xValue)
{
    p_pxSelf->m_iCount += p_xValue.m_iInt;
}

// Null is a valid argument and adds 1000, which sets it apart from a small value.
void ZslNative_BndMgr_TakePtr(CBndMgr* p_pxSelf, CBndValue* p_pxValue)
{
    p_pxSelf->m_iCount += p_pxValue != nullptr ? p_pxValue->m_iInt : 1000;
}

CBndValue* ZslNative_BndValue_constructor(CClassInstance*)
{
    return new CBndValue();
}

int32_t ZslNative_BndValue_GetInt(CBndValue* p_pxSelf)
{
    return p_pxSelf->m_iInt;
}

CBndLevel* ZslNative_BndRoot_constructor(CClassInstance*)
{
    return new CBndLevel();
}

int32_t ZslNative_BndRoot_Level()
{
    return 16;
}

int32_t ZslNative_BndRoot_Depth(CBndLevel* p_pxSelf)
{
    return p_pxSelf->m_iDepth;
}

int32_t ZslNative_BndMid_Twice(CBndLevel* p_pxSelf)
{
    return p_pxSelf->m_iDepth * 2;
}

CBndWnd* ZslNative_BndWndBase_constructor(CClassInstance*)
{
    return new CBndWnd();
}

int32_t ZslNative_BndWndBase_Kind(CBndWnd*)
{
    return 1;
}

void ZslNative_BndWndBase_Show(CBndWnd* p_pxSelf)
{
    ++p_pxSelf->m_iShown;
}

int32_t ZslNative_BndWnd_Extra(CBndWnd* p_pxSelf)
{
    return p_pxSelf->m_iShown;
}

// Answers 2 where the base class answers 1, so the number tells which class's native was called.
int32_t ZslNative_BndWnd_Kind(CBndWnd*)
{
    return 2;
}

void ZslNative_BndByte_OutInt(int32_t p_iValue)
{
    CBndCounters::ms_sOut += std::to_string(p_iValue) + " ";
}

Vec3 ZslNative_BndMgr_GetPos(CBndMgr* p_pxSelf)
{
    return Vec3(static_cast<float>(p_pxSelf->m_iCount), 2.0f, 3.0f);
}

Vec3 ZslNative_BndValue_GetPos(CBndValue* p_pxSelf)
{
    return p_pxSelf->m_vPos;
}

CBndMgr* ZslNative_BndValue_GetMgr(CBndValue* p_pxSelf)
{
    return p_pxSelf->m_pxMgr;
}

int32_t ZslNative_BndExtWnd_Shown(CBndWnd* p_pxSelf)
{
    return p_pxSelf->m_iShown;
}
