// The transform handle's host over the application.
#include "clnApp/win/clnTransformHostWin.h"

#include "clnApp/win/clnClientApp.h"
#include "veskCore/win/veskDebugHelper.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "wefa/wefaWindowMgr.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

// Null without a mode or a window manager, and both capture calls then do nothing. Exists is
// tested here, so the callers reach the manager's Get only with a desktop in hand.
Weve::CWindow* TransformDesktop(CClientApp& p_rxApp)
{
    CClient* pxMode = p_rxApp.GetMode();
    return pxMode != nullptr && Weve::CWindowMgr::Exists() ? pxMode->GetDesktopWindow() : nullptr;
}

}  // namespace

// The device's own view, not a copy: ask again instead of keeping the pointer beyond the device's
// life.
const Vesk::CCameraView* CTransformHostWin::GetCameraView()
{
    const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
    return pkDevice != nullptr ? &pkDevice->GetCameraView() : nullptr;
}

// On false the ray is left as the caller passed it, so the result must be checked before the ray
// is used.
bool CTransformHostWin::GetCursorRay(Vesk::CRay& po_rxRay)
{
    const Vesk::CDXGDevice* pkDevice = m_rxApp.GetDevice();
    if (pkDevice == nullptr) {
        return false;
    }
    po_rxRay = pkDevice->GetCursorRay();
    return true;
}

void CTransformHostWin::DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColour)
{
    Vesk::CDebugHelper* pxHelper = m_rxApp.FindDebugHelper();
    if (pxHelper == nullptr) {
        // The flag limits this to one log entry for each host, however many lines are asked for.
        if (!m_bNoLinesLogged) {
            m_bNoLinesLogged = true;
            ZEM::LogPrint(kpkTransformChannel, kiLogInfo, "No debug drawing module: the handle's axes are not drawn");
        }
        return;
    }
    pxHelper->DrawLine(p_krvFrom, p_krvTo, p_dwColour);
}

void CTransformHostWin::DrawHandle(const Mat4& p_krxMatrix)
{
    m_rxApp.GetObjRenderer().RenderObject(kiHandleModel, p_krxMatrix);
}

void CTransformHostWin::SetCapture()
{
    if (Weve::CWindow* pxDesktop = TransformDesktop(m_rxApp)) {
        Weve::CWindowMgr::Get().SetCapture(pxDesktop);
    }
}

void CTransformHostWin::ReleaseCapture()
{
    if (Weve::CWindow* pxDesktop = TransformDesktop(m_rxApp)) {
        Weve::CWindowMgr::Get().ReleaseCapture(pxDesktop);
    }
}

}  // namespace cln
