/*
 * Flies a camera along a closed curve over the map and logs its frames. Start saves the fog
 * setting, hides the fog and creates the camera controller; GetDemoCamera then computes eye and
 * look-at from the game time elapsed and queues a line when statistics exist. Write appends the
 * queue to the log file, and Stop flushes it and puts the fog back. The destructor calls Stop, so
 * the host must outlive this object.
 */
#include "clnDemoLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cln {

namespace {

constexpr float kfDemoLookAtLift = 2.0f;
constexpr float kfDemoLowestLookAt = 18.0f;

}  // namespace

// Two circles added around the map's centre: at time 0 the point is U = 0.5 and V = 0.3 + 0.04 +
// 0.5 = 0.84.
void DemoPathPoint(float p_fT, float& po_rfU, float& po_rfV)
{
    po_rfU = 0.3f * std::sin(0.95f * p_fT) + 0.04f * std::sin(1.65f * p_fT) + 0.5f;
    po_rfV = 0.3f * std::cos(0.95f * p_fT) + 0.04f * std::cos(1.65f * p_fT) + 0.5f;
}

CDemoLog::~CDemoLog()
{
    Stop();
}

void CDemoLog::Start()
{
    if (m_bRunning) {
        return;
    }
    m_vsLines.clear();
    // Write opens the file for appending, so the previous run's log has to be removed here.
    std::remove(GetLogPath().c_str());
    m_vsLines.push_back("Demo log started on " + m_rxHost.GetLocalTimeText());
    m_bSavedFog = m_rxHost.GetFogVisible();
    m_rxHost.SetFogVisible(false);
    m_pxController = std::make_unique<CCameraControllerBase>(nullptr, nullptr, m_rxHost.GetCameraWorld());
    m_pxController->Init();
    m_bRunning = true;
    m_iStartUs = m_rxHost.GetGameTimeUs();
}

void CDemoLog::Stop()
{
    // Also guards the destructor's call, when no controller exists and no fog setting was saved.
    if (!m_bRunning) {
        return;
    }
    m_vsLines.push_back("DemoLog finished\n");
    Write();
    m_bRunning = false;
    m_pxController->Shut();
    m_pxController.reset();
    m_rxHost.SetFogVisible(m_bSavedFog);
    m_vsLines.clear();
}

void CDemoLog::Write()
{
    if (m_vsLines.empty()) {
        return;
    }
    std::FILE* pxFile = std::fopen(GetLogPath().c_str(), "ab");
    if (pxFile != nullptr) {
        for (const YStr& krLine : m_vsLines) {
            std::fprintf(pxFile, "%s\n", krLine.c_str());
        }
        std::fclose(pxFile);
    }
    // The queue is emptied even if the file did not open, which keeps it from growing during a
    // long flight.
    m_vsLines.clear();
}

bool CDemoLog::GetDemoCamera(Vec3& po_rvEye, Vec3& po_rvLookAt)
{
    // Asked before the running check, so a macro's camera applies without a flight too; such
    // frames are neither counted nor logged.
    if (m_rxHost.GetMacroCamera(po_rvEye, po_rvLookAt)) {
        return true;
    }
    if (!m_bRunning) {
        return false;
    }
    m_pxController->SetWorld(m_rxHost.GetCameraWorld());
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    m_rxHost.GetMapSize(fWidth, fHeight);
    // Without a map the direction would be 0/0.
    if (!(fWidth > 0.0f) || !(fHeight > 0.0f)) {
        return false;
    }
    ++m_iFrames;
    const float fT = static_cast<float>(static_cast<double>(m_rxHost.GetGameTimeUs() - m_iStartUs) / 1000000.0);
    float fU = 0.0f;
    float fV = 0.0f;
    DemoPathPoint(fT, fU, fV);
    const Vec3 vP(fU * fWidth, fV * fHeight, 0.0f);
    // The curve 0.1 seconds ahead gives the heading. The difference runs from that point back to
    // the present one, which puts the eye behind the look-at point in flight direction.
    DemoPathPoint(fT + 0.1f, fU, fV);
    float fDx = vP.x - fU * fWidth;
    float fDy = vP.y - fV * fHeight;
    const float fLength = std::sqrt(fDx * fDx + fDy * fDy);
    fDx = fLength > 0.0f ? fDx / fLength : 0.0f;
    fDy = fLength > 0.0f ? fDy / fLength : 0.0f;
    // The distance swings between 5 and 65 units. At time 0 it is 65, and the lift is 15 * 2 +
    // 0.25 * 65 = 46.25.
    const float fDist = 30.0f * std::cos(0.246f * fT) + 35.0f;
    const float fLift = 15.0f * (std::cos(0.846f * fT) + 1.0f) + 0.25f * fDist;
    // The look-at point stays 2 units above the terrain's bounding height but never below 18, so
    // low ground does not pull the camera down.
    const float fZ =
        std::max(m_pxController->GetInterpolatedBoundingHeight(vP.x, vP.y) + kfDemoLookAtLift, kfDemoLowestLookAt);
    const Vec3 vLookAt(vP.x, vP.y, fZ);
    const Vec3 vEye(vP.x + fDist * fDx, vP.y + fDist * fDy, fZ + fLift);
    m_pxController->CalcFreeCameraPoints(vEye, vLookAt, po_rvEye, po_rvLookAt);
    SDemoFrameStats xStats;
    if (m_rxHost.GetFrameStats(xStats)) {
        m_vsLines.push_back(YStr::Create(
            "Frame %20d @ %10.3f secs; FPS: %6.2f Eye: %-20s Lookat: %-20s LOD: %4d %4d %4d %4d %4d Scape: %4d",
            static_cast<int>(m_iFrames), static_cast<double>(fT), static_cast<double>(xStats.m_fFps),
            po_rvEye.ToYStr().c_str(), po_rvLookAt.ToYStr().c_str(), static_cast<int>(xStats.m_aiLod[0]),
            static_cast<int>(xStats.m_aiLod[1]), static_cast<int>(xStats.m_aiLod[2]),
            static_cast<int>(xStats.m_aiLod[3]), static_cast<int>(xStats.m_aiLod[4]),
            static_cast<int>(xStats.m_iScape)));
    }
    // The test is "greater than", so a batch goes out once 101 lines wait, the start line
    // included.
    if (static_cast<int32_t>(m_vsLines.size()) > kiLinesPerWrite) {
        Write();
    }
    return true;
}

}  // namespace cln
