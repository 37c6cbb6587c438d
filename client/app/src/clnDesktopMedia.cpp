// The desktop's script methods that name files: the background video, the
// movie capture and screenshots.
#include "clnApp/clnDesktop.h"

#include "clnApp/clnVideoPlayer.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

namespace ZEM {

// Returns true once the switch has been requested; a name that yields no path under the data root
// leaves the current video untouched.
bool CDesktop::BackgroundStreamSwitch(const YStr& p_ksrStream, bool p_bFade)
{
    YStr sPath;
    if (!cln::MakeDataVideoPath(m_rxHost.GetDataRoot(), p_ksrStream.c_str(), sPath)) {
        return false;
    }
    m_rxHost.SwitchVideo(sPath.c_str(), p_bFade);
    return true;
}

bool CDesktop::ConfineDocumentPath(const YStr& p_krPath, YStr& po_rsPath) const
{
    const YStr sFolder = m_rxHost.GetDocumentsFolder();
    // Without a documents folder every name is refused, since there is no root to confine it to.
    // The warning shows the name as it was passed in.
    if (sFolder.IsEmpty() || !YConfinePath(sFolder.c_str(), p_krPath.c_str(), po_rsPath)) {
        LogPrint(kpkLogChannel, kiLogWarn, "file name refused: %s", p_krPath.c_str());
        return false;
    }
    return true;
}

bool CDesktop::CaptureStart(const YStr& p_ksrPath)
{
    YStr sPath;
    // The host is called only after the path was accepted, so false means either a refused name or
    // a capture the host did not start.
    return ConfineDocumentPath(p_ksrPath, sPath) && m_rxHost.StartCapture(sPath.c_str(), kiCaptureMode);
}

bool CDesktop::SaveScreenShot(const YStr& p_ksrPath)
{
    YStr sPath;
    return ConfineDocumentPath(p_ksrPath, sPath) && m_rxHost.SaveScreenShot(sPath.c_str());
}

}  // namespace ZEM
