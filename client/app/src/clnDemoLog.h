#pragma once
// The benchmark flight: while the game server has it running, the camera
// flies a fixed closed curve over the map and every frame adds a line with
// the frame rate, the camera and the level-of-detail counts to
// "demolog.txt" in the temporary folder, written in batches. A macro's
// camera takes precedence.
#include "clnWorld/clnCameraController.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cln {

// What one frame line reports of the device.
struct SDemoFrameStats
{
    float m_fFps = 0.0f;
    int32_t m_aiLod[5] = {};
    int32_t m_iScape = 0;
};

class IDemoHost
{
public:
    virtual ~IDemoHost() = default;

    virtual int64_t GetGameTimeUs() = 0;
    // The configuration's temporary folder, with its closing separator.
    virtual YStr GetTempFolder() = 0;
    // The second fog-of-war renderer's visibility flag.
    virtual bool GetFogVisible() = 0;
    virtual void SetFogVisible(bool p_bVisible) = 0;
    // The current mode's terrain for the flight's controller, and the map's
    // size in world units (0 without a map).
    virtual SCameraWorld GetCameraWorld() = 0;
    virtual void GetMapSize(float& po_rfWidth, float& po_rfHeight) = 0;
    // False when the device keeps no frame statistics.
    virtual bool GetFrameStats(SDemoFrameStats& po_rxStats) = 0;
    // The macro player's camera hook.
    virtual bool GetMacroCamera(Vec3& po_rvEye, Vec3& po_rvLookAt) = 0;
    // The local time as the log's first line shows it.
    virtual YStr GetLocalTimeText() = 0;
};

// The curve in map fractions, each within 0.16..0.84.
void DemoPathPoint(float p_fT, float& po_rfU, float& po_rfV);

class CDemoLog
{
public:
    static constexpr int32_t kiLinesPerWrite = 100;

    explicit CDemoLog(IDemoHost& p_rxHost) : m_rxHost(p_rxHost) {}
    ~CDemoLog();
    CDemoLog(const CDemoLog&) = delete;
    CDemoLog& operator=(const CDemoLog&) = delete;

    void Start();
    void Stop();
    void Write();
    // True when a scripted camera applies this frame.
    bool GetDemoCamera(Vec3& po_rvEye, Vec3& po_rvLookAt);
    void ClearFrameCounter() { m_iFrames = 0; }
    bool IsRunning() const { return m_bRunning; }
    int32_t NumWaitingLines() const { return static_cast<int32_t>(m_vsLines.size()); }
    YStr GetLogPath() const { return m_rxHost.GetTempFolder() + "demolog.txt"; }

private:
    IDemoHost& m_rxHost;
    bool m_bRunning = false;
    int64_t m_iStartUs = 0;
    int32_t m_iFrames = 0;
    std::vector<YStr> m_vsLines;
    bool m_bSavedFog = false;
    std::unique_ptr<CCameraControllerBase> m_pxController;
};

}  // namespace cln
