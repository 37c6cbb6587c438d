#pragma once
// CUTCmdSender: reports the player's interface actions to the game server on
// the "SUnTT" channel (windows opened and closed, command buttons, selection
// changes, camera actions at most once a second) and keeps the screen
// regions the server asks for. While any region is registered, mouse input
// outside all of them is swallowed, and mouse events inside a region whose
// mask asks for them are reported.
#include "clnObjects/clnClntHndl.h"
#include "yem/DynArray.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "yem/yRect.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>

class CObjList;

namespace cln {

// What the sender needs of the application and the current mode.
class IUTCmdHost
{
public:
    virtual ~IUTCmdHost() = default;

    virtual bool SendToServer(const CEvtPointer& p_krMsg) = 0;
    // The client time manager's game time, seconds.
    virtual double GetGameTime() = 0;
    // The current mode's level property node "ScreenRegions"; null without
    // a mode or node.
    virtual CPropDB::CNode* GetScreenRegionDefs() = 0;
    // The server handle of a client object, -1 when it is gone.
    virtual int32_t GetServerHandle(CClntHndl p_xHandle) = 0;
    // The UI manager's feedback frame around a screen rectangle: its id, -1
    // without a UI manager.
    virtual int32_t AddFeedbackFrameScreen(const YRct& p_krRect, int32_t p_iWidth, uint32_t p_dwColor1,
                                           uint32_t p_dwColor2);
    virtual void DelFeedbackFrame(int32_t p_iId);

private:
    bool m_bFramesLogged = false;
};

}  // namespace cln

class CUTCmdSender
{
public:
    // Mask bits of the mouse events.
    // clang-format off
    static constexpr int32_t kiMove        = 1;
    static constexpr int32_t kiLeftDown    = 2;
    static constexpr int32_t kiLeftUp      = 4;
    static constexpr int32_t kiRightDown   = 8;
    static constexpr int32_t kiRightUp     = 16;
    static constexpr int32_t kiRightDouble = 32;
    static constexpr int32_t kiLeftDouble  = 64;
    // clang-format on

    struct CScreenRegion
    {
        YStr m_sName;
        int32_t m_iLeft = 0;
        int32_t m_iTop = 0;
        int32_t m_iRight = 0;
        int32_t m_iBottom = 0;
        int32_t m_iEventMask = 0;
        int32_t m_iFrameMarker = -1;

        bool Holds(int32_t p_iX, int32_t p_iY) const
        {
            return p_iX >= m_iLeft && p_iX < m_iRight && p_iY >= m_iTop && p_iY < m_iBottom;
        }
    };

    explicit CUTCmdSender(cln::IUTCmdHost& p_rxHost) : m_rxHost(p_rxHost) {}
    // The server may replace the sender while scripts hold it.
    CZslScriptLife m_xScriptLife;
    CUTCmdSender(const CUTCmdSender&) = delete;
    CUTCmdSender& operator=(const CUTCmdSender&) = delete;

    // ---- the script methods, in their index order ----
    void CameraPan() { m_iPendingCamera |= 4; }
    void CameraScroll(const Vec3& p_kvrDir)
    {
        (void)p_kvrDir;
        m_iPendingCamera |= 1;
    }
    void CameraTurn() { m_iPendingCamera |= 8; }
    void CameraZoom(float p_fValue)
    {
        (void)p_fValue;
        m_iPendingCamera |= 2;
    }
    void OnClickCmdButton(const YStr& p_ksrPath) { SendString(13, p_ksrPath); }
    void SelectionChanged(const CObjList& p_kxrSelection, bool p_bDragBox, bool p_bPyramid, bool p_bCtrl, bool p_bShift,
                          bool p_bAlt);
    void WindowClose(const YStr& p_ksrWindow) { SendString(2, p_ksrWindow); }
    void WindowOpen(const YStr& p_ksrWindow) { SendString(1, p_ksrWindow); }
    // The scripts' destructor: camera reports not sent yet are dropped.
    void ClearPending() { m_iPendingCamera = 0; }

    // ---- the application's operations ----
    // Once per frame: the pending camera reports, at most once a second.
    void Tick();
    // A window message (message, position parameter) before the UI sees
    // it; true swallows it.
    bool FilterMouseInput(uint32_t p_iMessage, intptr_t p_iLParam);
    // "SUnTT" 8-11; false for any other command.
    bool HandleMessage(const CEvtPointer& p_krMsg);

    const DynArray<CScreenRegion>& GetRegions() const { return m_axRegions; }

private:
    void SendString(int16_t p_iCmd, const YStr& p_krText);
    void SendCamera(int16_t p_iCmd);
    void Register(const YStr& p_krName);
    void Unregister(const YStr& p_krName);
    int32_t FindRegion(const YStr& p_krName) const;

    cln::IUTCmdHost& m_rxHost;
    uint32_t m_iPendingCamera = 0;
    DynArray<CScreenRegion> m_axRegions;
    // The time of the last camera report; negative until the first tick.
    double m_fLastCameraReport = -1.0;
    bool m_bTicked = false;
};
