/*
 * Installs a report sink that forwards output and log text to the default sink and opens the box
 * itself, blocking the reporting thread until it is closed.
 */
#include "win/zslcMessageBox.h"

#include "zsl/zslCompileError.h"

#include <windows.h>

namespace {

class CMessageBoxReportSink : public CCompileReportSink
{
public:
    void WriteStdout(const char* p_pkText) override { CCompileError::GetDefaultReportSink().WriteStdout(p_pkText); }
    void WriteLog(const char* p_pkText) override { CCompileError::GetDefaultReportSink().WriteLog(p_pkText); }
    void ShowMessageBox(const char* p_pkText, const char* p_pkTitle) override
    {
        MessageBoxA(nullptr, p_pkText, p_pkTitle, MB_OK);
    }
};

}  // namespace

void UseCompileErrorBoxes()
{
    // Static because SetReportSink gets only its address, which must stay valid after this
    // function returns.
    static CMessageBoxReportSink s_xSink;
    CCompileError::SetReportSink(&s_xSink);
}
