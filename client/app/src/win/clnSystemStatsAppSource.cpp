/*
 * Reads the figures for a system statistics display: frame and polygon rates from the graphics
 * device, and the picked terrain point from the current mode's scape manager. Each reader returns
 * false without touching its output when its source is missing.
 */
#include "clnApp/win/clnSystemStatsAppSource.h"

#include "clnApp/win/clnClientApp.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace cln {

bool CSystemStatsAppSource::ReadCounters(SSystemCounters& po_rxCounters)
{
    Vesk::CDXGDevice* pxDevice = m_rxApp.GetDevice();
    if (pxDevice == nullptr) {
        return false;
    }
    // Each rate is delivered both as it stands and smoothed, narrowed to float for the display;
    // the polygon count below is a total for one frame, not a rate.
    const Vesk::CFrameRate& krRate = pxDevice->GetFrameRate();
    po_rxCounters.m_fFrameRate = static_cast<float>(krRate.GetFps());
    po_rxCounters.m_fAvgFrameRate = static_cast<float>(krRate.GetSmoothedFps());
    po_rxCounters.m_fPolygonRate = static_cast<float>(krRate.GetPrimsPerSec());
    po_rxCounters.m_fAvgPolygonRate = static_cast<float>(krRate.GetSmoothedPrimsPerSec());
    // The record in progress is still empty: the last presented frame's.
    po_rxCounters.m_iPolygonCount =
        static_cast<int32_t>(pxDevice->GetFrameStats().GetWord(Vesk::CFrameStats::kiPrimitives, true));
    return true;
}

bool CSystemStatsAppSource::GetPickPoint(Vec3& po_rvPoint)
{
    CClient* pxMode = m_rxApp.GetMode();
    CScapeMgrCln* pxScape = pxMode != nullptr ? dynamic_cast<CScapeMgrCln*>(pxMode->GetScapeMgr()) : nullptr;
    if (pxScape == nullptr) {
        return false;
    }
    po_rvPoint = pxScape->GetQuery().GetPickPoint();
    return true;
}

}  // namespace cln
