#pragma once
// The native object of the script class CConfig (its sub-path) and the
// configuration its methods work on: the host's, set here; on Windows the
// program's global configuration while none is set. Natively, without one,
// the methods give their defaults and write nothing.
#include "yem/yStr.h"

class YConfig;

class CZslConfig
{
public:
    // Null restores the default.
    static void SetTarget(YConfig* p_pxConfig);
    // Null when there is none.
    static YConfig* GetTarget();

    // Backslashes become "/" and a final "/" is added; empty stays empty.
    void SetSubPath(const YStr& p_krsSubPath);
    const YStr& GetSubPath() const { return m_sSubPath; }

    // The script limits ("Client/ZSLExecutionLimits/..."), the data server's
    // address and routing and the data folder: a script must not raise its
    // own limits or redirect the client for the next start.
    static bool IsProtectedKey(const YStr& p_krsKey);

private:
    YStr m_sSubPath;
};
