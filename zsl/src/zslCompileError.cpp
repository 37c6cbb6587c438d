/*
 * Turns a message code, up to two texts and a line number into the one message a script process
 * keeps, and hands it to a sink that prints, logs or shows it. Set formats and stores; Report
 * sends the stored text later, as its flags ask. The sink is one pointer shared by all records,
 * with a built-in default while none is installed.
 */
#include "zsl/zslCompileError.h"

#include "zsl/zslMessageTable.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstdio>

namespace {

const char* const kpkBoxTitle = "ZSL Error";

YStr FormatCode(uint32_t p_iCode, const char* p_pkFile, int32_t p_iLine, const char* p_pkText1, const char* p_pkText2)
{
    // The format comes from the fixed table; file and texts only ever fill
    // its placeholders.
    const char* pkFormat = ZslcMessageFormat(p_iCode);
    switch (ZslcMessageArgOrder(p_iCode)) {
    case kiArgsText1:
        return YStr::Create(pkFormat, p_pkText1);
    case kiArgsTexts:
        return YStr::Create(pkFormat, p_pkText1, p_pkText2);
    case kiArgsFileTextsLine:
        return YStr::Create(pkFormat, p_pkFile, p_pkText1, p_pkText2, p_iLine);
    // This order repeats the texts swapped: with "A" and "B" the format receives file, line, A, B,
    // B, A.
    case kiArgsOrder:
        return YStr::Create(pkFormat, p_pkFile, p_iLine, p_pkText1, p_pkText2, p_pkText2, p_pkText1);
    default:
        return YStr::Create(pkFormat, p_pkFile, p_iLine, p_pkText1, p_pkText2);
    }
}

// Standard output and the "Zsl" log channel; no box.
class CDefaultReportSink : public CCompileReportSink
{
public:
    void WriteStdout(const char* p_pkText) override
    {
        std::fputs(p_pkText, stdout);
        std::fflush(stdout);
    }

    void WriteLog(const char* p_pkText) override { YLogHook::LogText("Zsl", kiLogError, p_pkText); }

    void ShowMessageBox(const char*, const char*) override {}
};

CDefaultReportSink& DefaultSink()
{
    static CDefaultReportSink s_xSink;
    return s_xSink;
}

CCompileReportSink*& InstalledSink()
{
    // Returned by reference so that SetReportSink can assign through it; null stands for the
    // default sink.
    static CCompileReportSink* s_pxSink = nullptr;
    return s_pxSink;
}

}  // namespace

CCompileError::CCompileError() : m_sMessage("no error"), m_sFileName("<unknown file>") {}

void CCompileError::Set(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2,
                        int32_t p_iLine)
{
    // The file name is baked in here, so SetFileName has to come before Set. Lines are counted
    // from 0: p_iLine 0 is shown as 1.
    const YStr sText = FormatCode(static_cast<uint32_t>(p_iCode), m_sFileName.c_str(), p_iLine + 1,
                                  p_pkText1 != nullptr ? p_pkText1 : "", p_pkText2 != nullptr ? p_pkText2 : "");
    const char* pkPrefix = ZslcStagePrefix(static_cast<uint32_t>(p_iStage));
    m_sMessage = pkPrefix != nullptr ? YStr::Create(pkPrefix, sText.c_str()) : sText;
}

void CCompileError::Report(uint32_t p_iFlags) const
{
    CCompileReportSink* pxSink = InstalledSink() != nullptr ? InstalledSink() : &DefaultSink();
    const char* pkText = m_sMessage.c_str();
    if ((p_iFlags & kiReportStdout) != 0) {
        pxSink->WriteStdout(pkText);
    }
    if ((p_iFlags & kiReportLog) != 0) {
        pxSink->WriteLog(pkText);
    }
    if ((p_iFlags & kiReportBox) != 0) {
        pxSink->ShowMessageBox(pkText, kpkBoxTitle);
    }
}

// The sink is not owned and must outlive its installation. Passing the returned pointer back
// restores the former state, even when it is null.
CCompileReportSink* CCompileError::SetReportSink(CCompileReportSink* p_pxSink)
{
    CCompileReportSink* pxPrevious = InstalledSink();
    InstalledSink() = p_pxSink;
    return pxPrevious;
}

CCompileReportSink& CCompileError::GetDefaultReportSink()
{
    return DefaultSink();
}
