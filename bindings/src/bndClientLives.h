#pragma once
// The client objects that can go while scripts still hold them: a call
// through a kept wrapper reports VM error 4 instead of reaching freed memory.
#include "clnApp/clnUTCmdSender.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnTimeMgr.h"
#include "zsl/zslBindCall.h"

template <>
struct CZslNativeLife<CTimerObj>
{
    static CClassInstance::CLifePtr Of(const CTimerObj* p_pkTimer) { return p_pkTimer->m_xScriptLife.Get(); }
};

template <>
struct CZslNativeLife<CUTCmdSender>
{
    static CClassInstance::CLifePtr Of(const CUTCmdSender* p_pkSender) { return p_pkSender->m_xScriptLife.Get(); }
};

template <>
struct CZslNativeLife<CCameraInfo>
{
    static CClassInstance::CLifePtr Of(const CCameraInfo* p_pkCamera) { return p_pkCamera->m_xScriptLife.Get(); }
};
