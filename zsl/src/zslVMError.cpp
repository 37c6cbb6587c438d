#include "zslVMError.h"

#include "yLog.h"
#include "yStr.h"
#include "zslProcess.h"
#include "zslVMContext.h"

#include <cstdio>

const char* GetVMErrorText(int32_t p_iCode)
{
    static const char* const kapkTexts[] = {
        "none",
        "illegal opcode encountered",
        "division by zero",
        "pure virtual function call",
        "invalid pointer",
        "illegal delete",
        "array bounds exceeded",
        "invalid procref",
        "stack corrupted",
        "maximum call depth exceeded (possibly endless recursion)",
        "maximum stack size exceeded",
        "maximum number of instructions per call exceeded (possibly endless loop)",
        "pointer invalidated",
        "internal",
    };
    if (p_iCode < 0 || p_iCode >= static_cast<int32_t>(sizeof kapkTexts / sizeof kapkTexts[0])) {
        return "unknown";
    }
    return kapkTexts[p_iCode];
}

void ReportVMError(CVMMonitor* p_pxMonitor, CVMContext* p_pxContext, int32_t p_iCode, bool)
{
    if (p_pxMonitor == nullptr) {
        return;
    }
    p_pxMonitor->m_iLastVMError = p_iCode;
    if (p_pxMonitor->m_bExceptionsDisabled) {
        return;
    }
    const YStr sText = YStr::Create("ZSL Virtual Machine Runtime Exception: %s\n", GetVMErrorText(p_iCode));
    CZSLProcess* pxProcess = p_pxContext != nullptr ? p_pxContext->GetProcess() : nullptr;
    YLog* pxLog = pxProcess != nullptr ? pxProcess->GetLog() : nullptr;
    if (pxLog != nullptr) {
        pxLog->Write(YLogContext{pxLog->AddModule("Zsl.VM"), kiLogError, nullptr, -1}, "%s", sText.c_str());
    }
    std::fflush(stdout);
    std::fputs(sText.c_str(), stderr);
    std::fflush(stderr);
}
