// Edit requests of the version-control client. The editor gets the form's
// path as its one argument and never passes through a command interpreter;
// a path with quotes or control characters is refused. A declined form is
// never written back.
#include "zslFilesystemLib.h"
#include "zslPerforceClient.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <atomic>

namespace {

constexpr int32_t kiPerforceFailed = 3;

std::atomic<ZslProcessStartFn> g_pfnPerforceStart{nullptr};

bool PerforceEditPathSafe(const std::string& p_krPath)
{
    if (p_krPath.empty()) {
        return false;
    }
    for (const char cChar : p_krPath) {
        if (static_cast<unsigned char>(cChar) < 0x20 || cChar == '"') {
            return false;
        }
    }
    return true;
}

void PerforceEditFail(SPerforceError& po_rxError, const char* p_pkWhy)
{
    YLogHook::Log("Zsl.SystemLib", kiLogWarn, "Version-control edit refused: %s", p_pkWhy);
    po_rxError.Set(kiPerforceFailed, p_pkWhy);
}

}  // namespace

ZslProcessStartFn ZslSetProcessStartFn(ZslProcessStartFn p_pfnStart)
{
    return g_pfnPerforceStart.exchange(p_pfnStart);
}

int32_t ZslStartProcess(const char* p_pkProgram, const std::vector<std::string>& p_krvsArgs)
{
    const ZslProcessStartFn pfnStart = g_pfnPerforceStart.load();
    return pfnStart != nullptr ? pfnStart(p_pkProgram, p_krvsArgs)
                               : FilesystemHostStartProcess(p_pkProgram, p_krvsArgs);
}

void CPerforceClientUser::OnEdit(IPerforceFile& p_rxFile, SPerforceError& po_rxError)
{
    m_rxClient.HandleEdit(p_rxFile, po_rxError);
}

void CPerforceClient::HandleEdit(IPerforceFile& p_rxFile, SPerforceError& po_rxError)
{
    const int32_t iType = p_rxFile.GetType() & 0x0F;
    if (iType != 1 && iType != 12) {
        return;
    }
    if (m_bUseEditor) {
        const std::string sPath = p_rxFile.GetPath();
        const YStr sEditor = FilesystemHostEditorPath();
        if (!PerforceEditPathSafe(sPath)) {
            PerforceEditFail(po_rxError, "form path not usable");
        } else if (ZslStartProcess(sEditor.c_str(), {sPath}) < 0) {
            PerforceEditFail(po_rxError, "editor could not be started");
        }
        return;
    }
    // The form's lines are shown to nobody and no new text is given, so the
    // edit fails and the form is left as it was.
    std::string sLine;
    if (p_rxFile.OpenRead()) {
        while (p_rxFile.ReadLine(sLine)) {
        }
        p_rxFile.Close();
    }
    po_rxError.Set(kiPerforceFailed, "ignore me");
}
