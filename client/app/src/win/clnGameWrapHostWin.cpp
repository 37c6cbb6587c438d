#include "clnApp/win/clnGameWrapHostWin.h"

#include "yem/yProfiler.h"

namespace cln {

bool CGameWrapHostWin::Open2ndDesktop()
{
    auto pxWindow = std::make_unique<Weve::CUIHostWindow>();
    // The window shows the toolkit's area left of the main desktop.
    pxWindow->SetOrigin(kiDesktop2X, kiDesktop2Y);
    if (!pxWindow->Create("2nd Wefa Desktop", kiDesktop2X, kiDesktop2Y, kiDesktop2Width, kiDesktop2Height)) {
        return false;
    }
    m_px2ndDesktop = std::move(pxWindow);
    return true;
}

YProfiler& CGameWrapHostWin::GetProfiler()
{
    return YProfiler::Get();
}

bool CGameWrapHostWin::GetProfilerDumpPath(YStr& po_rsPath)
{
    return YProfiler::GetDumpFilePath(po_rsPath);
}

}  // namespace cln
