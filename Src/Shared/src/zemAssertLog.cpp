/*
 * UseAssertLog installs AssertLogLine as the assertion hook, which logs fatal reports as errors
 * and others as warnings, at the file and line given in the report.
 */
#include "zemAssertLog.h"

#include "yem/yAssertHook.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace ZEM {

namespace {

void AssertLogLine(const char* p_pkFile, int32_t p_iLine, const char* p_pkTitle, bool p_bFatal, const char* p_pkText)
{
    YLogPos xPos;
    xPos.m_pkFile = p_pkFile;
    xPos.m_iLine = p_iLine;
    YLogHook::LogAt(kpkAssertChannel, p_bFatal ? kiLogError : kiLogWarn, xPos, "%s: %s", p_pkTitle, p_pkText);
}

}  // namespace

void UseAssertLog()
{
    YAssertHook::Install(&AssertLogLine);
}

}  // namespace ZEM
