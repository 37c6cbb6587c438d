#pragma once
// CCameraInfo: a sequence camera the object manager keeps. Its eye and its
// target are two registered marker objects the level editor shows and the
// user moves; the record keeps them aimed at each other, carries the camera
// parameters and a keyed path that animates the eye, and reads and writes
// itself for the sequence files.
#include "clnObjects/clnCameraPathFace.h"
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObj.h"
#include "yem/yColor.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>
#include <memory>

class CCameraInfo;
class CObjMgr;
class YArc;

namespace Vesk {
class CCameraParams;
}

namespace ZEM {
class IVisPathLines;
}

// The eye marker: moving or turning it keeps the target in step.
class CCameraEyeObj : public CObj
{
public:
    explicit CCameraEyeObj(CCameraInfo* p_pxCamera) : m_pxCamera(p_pxCamera) {}

    using CObj::Rotate;

    void Rotate(const Quat& p_krxQ) override;
    void SetSelected(bool p_bOn) override;
    void MoveBy(const Vec3& p_krvOffset) override;

    float GetFOV() const { return m_fFov; }
    // In the level editor the sequence editor hears of it.
    void SetFOV(float p_fFov);
    CCameraInfo* GetCameraInfo() const { return m_pxCamera; }
    // The record is gone; the marker waits for its deferred deletion.
    void Detach() { m_pxCamera = nullptr; }

private:
    CCameraInfo* m_pxCamera;
    float m_fFov = 0.78539816f;
};

// The target marker: moving it turns the eye towards it.
class CCameraTargetObj : public CObj
{
public:
    explicit CCameraTargetObj(CCameraInfo* p_pxCamera) : m_pxCamera(p_pxCamera) {}

    void SetSelected(bool p_bOn) override;
    void MoveBy(const Vec3& p_krvOffset) override;

    CCameraInfo* GetCameraInfo() const { return m_pxCamera; }
    void Detach() { m_pxCamera = nullptr; }

private:
    CCameraInfo* m_pxCamera;
};

class CCameraInfo
{
public:
    // Scripts may hold the record past DeleteCamera.
    CZslScriptLife m_xScriptLife;

    static constexpr uint32_t kdwFlagVisible = 0x1;
    static constexpr uint32_t kdwFlagAnimated = 0x2;
    // Mode 1: eye and target move together; 0: the eye turns to the target.
    static constexpr int32_t kiModeTurn = 0;
    static constexpr int32_t kiModeTogether = 1;
    // How far ahead of the eye a placed target sits.
    static constexpr float kfTargetAhead = 10.0f;
    static constexpr int32_t kiArcVersion = 1;

    // Registers both markers with the manager (the eye first) and binds
    // them to "CameraEye" and "CameraTarget" when the graphic sets know
    // them.
    CCameraInfo(CObjMgr& p_rxMgr, std::unique_ptr<cln::CCameraPathFace> p_pxPath);
    // Leaves the markers to the manager: they are detached and queued for
    // deletion.
    ~CCameraInfo();
    CCameraInfo(const CCameraInfo&) = delete;
    CCameraInfo& operator=(const CCameraInfo&) = delete;

    // ---- script methods ----
    Vesk::CCameraParams* GetCamera() const { return m_pxParams.get(); }
    const CGuid& GetIdent() const { return m_xGuid; }
    const YStr& GetName() const { return m_sName; }
    bool GetVisible() const { return (m_dwFlags & kdwFlagVisible) != 0; }
    void SetName(const YStr& p_ksrName) { m_sName = p_ksrName; }
    // The eye shows while visible, the target only in mode 0 too.
    void SetVisible(bool p_bVisible);

    void SetMode(int32_t p_iMode);
    int32_t GetMode() const { return m_iMode; }
    uint32_t GetColor() const { return m_xColor.GetARGB(); }
    void SetColor(uint32_t p_dwColor) { m_xColor = YColor(p_dwColor); }
    // Scripts hold the colour itself.
    YColor& UseColor() { return m_xColor; }
    uint32_t GetFlags() const { return m_dwFlags; }
    // Either marker selected.
    bool IsSelected() const;
    // The sequence player's camera: the eye there, turned to the look-at
    // point, the target 10 ahead.
    void SetFromCameraParams(const Vesk::CCameraParams& p_krParams);
    // The eye follows the path at the game time.
    void Animate(double p_dTime);
    // Both directions. Reading takes the record over only when it arrived
    // whole: a cut record changes nothing and gives false.
    bool DoYArc(YArc& p_rxArc);
    // The level editor's drawing: view volume while selected, the sight
    // line and the path.
    void DrawEditor(ZEM::IVisPathLines& p_rxLines);

    CCameraEyeObj* GetEye() const;
    CCameraTargetObj* GetTarget() const;
    cln::CCameraPathFace& UsePath() { return *m_pxPath; }

    // ---- the markers' overrides call these ----
    void OnEyeMoved(const Vec3& p_krvOffset);
    void OnEyeRotated(float p_fTargetDistance);
    void OnTargetMoved();
    void OnMarkerSelected();
    void OnEyeFovChanged();
    // Markers and record detached (DeleteCamera): nothing more reaches it.
    void ReleaseMarkers();

private:
    // The eye turns to the target.
    void ReAim();
    void CopyToParams();
    // The target kfTargetAhead units along the eye's forward axis.
    void PlaceTargetAhead(float p_fDistance);
    void ApplyPathAt(double p_dTime);
    void ApplyLastKeys();
    void TellEditorMoved();
    static void ShowMarker(CObj* p_pxMarker, bool p_bShow);

    CObjMgr& m_rxMgr;
    CGuid m_xGuid;
    CClntHndl m_xEye;
    CClntHndl m_xTarget;
    YColor m_xColor{0xFF000000u};
    YStr m_sName;
    std::unique_ptr<Vesk::CCameraParams> m_pxParams;
    std::unique_ptr<cln::CCameraPathFace> m_pxPath;
    uint32_t m_dwFlags = 0;
    int32_t m_iMode = kiModeTogether;
};

// The forward axis (local y) of a rotation.
Vec3 CameraForward(const Quat& p_krxRot);
