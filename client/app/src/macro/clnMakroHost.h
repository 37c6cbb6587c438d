#pragma once
// What the macro player needs of the running client: its clock and keys,
// the window, the level, the connection, the client objects, the camera,
// the device's screenshot and text drawing, files and the debugger output.
// The application implements it; tests record.
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <functional>
#include <vector>

class YConfig;

namespace Vesk {
class CCameraParams;
}

namespace cln {

// A live client object as the player sees it.
struct SMakroObj
{
    CGuid m_xGuid;
    Vec3 m_vPos;
    float m_fBoxMaxZ = 0.0f;
    uint32_t m_iType = 0;
    int32_t m_iOwner = -1;
    YStr m_sName;
};

class IMakroHost
{
public:
    virtual ~IMakroHost() = default;

    // ---- frame ----
    virtual double GetTimeSec() = 0;
    // The key went down since the last frame it was asked about.
    virtual bool KeyWentDown(int32_t p_iVirtualKey) = 0;
    virtual void GetClientSize(int32_t& po_riWidth, int32_t& po_riHeight) = 0;
    // Level running, a mode with a terrain wider than one block.
    virtual bool IsLevelLoaded() = 0;
    // False without a client mode.
    virtual bool HasMode() = 0;
    // The mode's desktop and the object information overlay.
    virtual void SetUIHidden(bool p_bHidden) = 0;
    virtual void DrawText(int32_t p_iX, int32_t p_iY, uint32_t p_iColour, const YStr& p_krText) = 0;
    virtual void DebugPrint(const YStr& p_krText) = 0;

    // ---- connection ----
    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    virtual void SendToLocalData(const CEvtPointer& p_krMsg) = 0;
    // Link open with a valid client id.
    virtual bool IsConnected() = 0;
    virtual void PumpConnections() = 0;
    virtual void LeaveServer() = 0;
    virtual void Sleep(uint32_t p_iMs) = 0;
    // The current mode's level information; 0 without one.
    virtual int32_t GetNumPlayers() = 0;
    virtual void Quit() = 0;

    // ---- objects and camera ----
    virtual bool FindObj(const CGuid& p_krGuid, SMakroObj& po_rxObj) = 0;
    virtual void ForEachObj(const std::function<void(const SMakroObj&)>& p_krVisit) = 0;
    // The game mode's selection, resolved to live objects.
    virtual std::vector<CGuid> GetSelection() = 0;
    virtual Vec3 GetPickPoint() = 0;
    virtual const Vesk::CCameraParams& GetAppCamera() = 0;
    // The frame rate of the device's frame statistics.
    virtual float GetFps() = 0;
    // Taken in the next rendered frame; p_krFile already confined.
    virtual void CaptureScreen(const YStr& p_krFile) = 0;

    // ---- settings and files ----
    virtual YConfig& GetConfig() = 0;
    virtual YStr GetDataRoot() = 0;
    virtual YStr GetDocumentsFolder() = 0;
    virtual YStr GetSaveGamePath() = 0;
    virtual bool FileExists(const YStr& p_krPath) = 0;
    // Full paths; p_bRecursive lists sub-folders too.
    virtual std::vector<YStr> ListFiles(const YStr& p_krFolder, const char* p_pkSpec, bool p_bRecursive) = 0;
};

}  // namespace cln
