#pragma once
// The natives of the shapes fixture: plain objects that count their
// destructions, so the tests see whom a wrapper destroys.
#include "yem/yColor.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslInstProcRef.h"

#include <cstdint>
#include <string>

struct CBndCounters
{
    static inline int32_t ms_iDestroyed = 0;
    static inline std::string ms_sOut;
};

struct CBndByte
{
    uint8_t m_iByte = 0;
    ~CBndByte() { ++CBndCounters::ms_iDestroyed; }
};

struct CBndValue;

struct CBndMgr
{
    int32_t m_iCount = 0;
    CBndValue* m_pxItems = nullptr;
};

struct CBndValue
{
    int32_t m_iInt = 0;
    bool m_bBool = false;
    float m_fReal = 0.0f;
    uint32_t m_dwBits = 0;
    Vec3 m_vPos;
    YStr m_sName;
    YRct m_xRect;
    YPnt m_xPoint;
    YColor m_xTint;
    CBndByte m_xByte;
    CBndMgr* m_pxMgr = nullptr;
    CProcRef m_xOnTick;
    ~CBndValue() { ++CBndCounters::ms_iDestroyed; }
};

struct CBndLevel
{
    int32_t m_iDepth = 0;
    float m_fReal = 0.0f;
};

struct CBndWnd
{
    CProcRef m_xOnClick;
    int32_t m_iShown = 0;
};

// The manager scripts reach through BndMgr.Get.
CBndMgr& BndTheMgr();
