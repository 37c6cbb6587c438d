#pragma once
// CCameraControllerBase: turns the player's input into the view camera. It
// owns its modules, sends the input to the current one (or to the next one
// while a transition blends towards it), moves smoothly to targets, keeps
// the camera above terrain and objects and inside the map, and tests the
// screen borders for edge scrolling. Script code derives from it and
// installs it on the desktop; it never owns the camera.
#include "clnWorld/clnCamera.h"
#include "clnWorld/clnCameraModule.h"
#include "clnWorld/clnInputController.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <functional>
#include <vector>

class CClassInstance;
class CScriptValue;
class YConfig;

namespace cln {

class CScapeQuery;
class ICameraHost;
class ICameraOverride;

inline constexpr const char* kpkCameraControllerChannel = "Zem.CameraController";

// The world the ground queries read: the mode's scape query and the object
// manager's camera-blocker height. Either may be absent: heights are 0.
struct SCameraWorld
{
    const CScapeQuery* m_pkScape = nullptr;
    std::function<float(float, float)> m_xObjectHeight;
};

class CCameraControllerBase : public CInputController
{
public:
    static constexpr uint32_t ScreenBorder_Left = 1;
    static constexpr uint32_t ScreenBorder_Right = 2;
    static constexpr uint32_t ScreenBorder_Top = 4;
    static constexpr uint32_t ScreenBorder_Bottom = 8;

    // p_pxConfig: the settings the margin, the clamp switch and the pan
    // speed come from; null gives the defaults.
    explicit CCameraControllerBase(YConfig* p_pxConfig = nullptr, ICameraHost* p_pxHost = nullptr,
                                   SCameraWorld p_xWorld = SCameraWorld());
    // Frees every module: a scripted one through the script system.
    ~CCameraControllerBase() override;
    // The same now: a derived controller whose host is its own member calls
    // it in its destructor, while the host still lives.
    void ReleaseAllModules();
    CCameraControllerBase(const CCameraControllerBase&) = delete;
    CCameraControllerBase& operator=(const CCameraControllerBase&) = delete;

    virtual void AttachScriptObject(CClassInstance* p_pxScript) { m_pxScript = p_pxScript; }
    CClassInstance* GetScriptObject() const { return m_pxScript; }
    bool HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY) override;
    void Render() override {}
    // The modules' native start and end; a script module starts itself.
    virtual bool Init();
    virtual bool Shut();

    void SetWorld(SCameraWorld p_xWorld) { m_xWorld = std::move(p_xWorld); }
    void SetOverride(ICameraOverride* p_pxOverride) { m_pxOverride = p_pxOverride; }
    // The application's scripted camera, asked by every controller that has
    // no override of its own (script-made controllers know no application).
    static void SetAppOverride(ICameraOverride* p_pxOverride) { ms_pxAppOverride = p_pxOverride; }

    // ---- modules ----
    // False for none and for a module already in the list.
    bool AddControllerModule(CCameraControllerModule* p_pxModule);
    // Removes and frees one module; the current or next one is let go first.
    bool DestroyModule(CCameraControllerModule* p_pxModule);
    // Lets go of a module freed elsewhere (its script object deleted);
    // false when it is not in the list.
    bool ForgetModule(CCameraControllerModule* p_pxModule);
    CCameraControllerModule* GetControllerModule(const YStr& p_krName) const;
    CCameraControllerModule* GetCurrentModule() const { return m_pxCurrent; }
    CCameraControllerModule* GetNextModule() const { return m_pxNext; }
    int32_t NumModules() const { return static_cast<int32_t>(m_vpxModules.size()); }
    bool SwitchToModule(const YStr& p_krName);
    void SwitchToModule(CCameraControllerModule* p_pxModule);
    bool FromCameraToModule(const CCamera* p_pkCamera, const YStr& p_krName);
    void AllModulesUpdateFromCamera(const CCamera* p_pkCamera = nullptr);
    bool IsTransitionActive() const { return m_bTransition; }
    bool IsTargetMoveActive() const { return m_bTargetMove; }

    // ---- the camera ----
    void SetCamera(CCamera* p_pxCamera);
    CCamera* GetCamera() const { return m_pxCamera; }
    Vec3 GetEye() const;
    Vec3 GetLookAt() const;
    Vec3 GetUp() const;
    float GetFOV() const;
    void SetEye(const Vec3& p_krvEye);
    void SetLookAt(const Vec3& p_krvLookAt);
    void SetUp(const Vec3& p_krvUp);
    void SetFOV(float p_fFOV);
    void SetCameraTarget(const Vec3& p_krvPos, bool p_bImmediate = false);
    void SetEyeAndLookat(const Vec3& p_krvEye, const Vec3& p_krvLookAt, bool p_bImmediate = false);
    bool SetModuleCamera(const YStr& p_krName, const CCamera& p_krCamera);
    bool SetModuleEye(const YStr& p_krName, const Vec3& p_krvEye);
    bool SetModuleLookAt(const YStr& p_krName, const Vec3& p_krvLookAt);
    bool SetModuleUp(const YStr& p_krName, const Vec3& p_krvUp);
    bool SetModuleFOV(const YStr& p_krName, float p_fFOV);
    // Game mode only: the application camera into the controller's camera.
    void UpdateCameraFromDevice();
    void UpdateCamera();

    static bool CamInterpolateVec3(Vec3& p_rvSrc, const Vec3& p_krvTarget, float p_fFactor);
    static bool CamInterpolateFloat(float& p_rfSrc, float p_fTarget, float p_fFactor);

    // ---- ground ----
    bool SnapOnGround(Vec3& p_rvEye, Vec3& p_rvLookAt);
    bool SnapOnGround();
    void CalcFreeCameraPoints(const Vec3& p_krvCurEye, const Vec3& p_krvCurLookAt, Vec3& po_rvNewEye,
                              Vec3& po_rvNewLookAt) const;
    float GetInterpolatedBoundingHeight(float p_fX, float p_fY) const;
    float GetInterpolatedBoundingBase(float p_fX, float p_fY) const;
    float GetSmoothHeight(float p_fX, float p_fY) const;

    // ---- screen borders ----
    void CheckScreenBorders(int32_t p_iX, int32_t p_iY, uint32_t& po_rdwBorders) const;
    float CheckScreenBordersLoose(int32_t p_iX, int32_t p_iY, uint32_t& po_rdwBorders) const;
    bool DesktopWindowIsHovered() const { return m_bDesktopHovered; }
    void EnableMouseWrapAutoReset();

    // ---- switches and settings ----
    bool GetClampToWorld() const { return m_bClampToWorld; }
    void SetClampToWorld(bool p_bClamp) { m_bClampToWorld = p_bClamp; }
    bool GetFollowGround() const { return m_bFollowGround; }
    void SetFollowGround(bool p_bFollow) { m_bFollowGround = p_bFollow; }
    bool GetGroundSnapping() const { return m_bGroundSnapping; }
    void SetGroundSnapping(bool p_bSnap) { m_bGroundSnapping = p_bSnap; }
    Vec3 GetSnapOffset() const { return m_vSnapOffset; }
    void SetSnapOffset(const Vec3& p_krvOffset);
    float GetTransitionSpeed() const { return m_fTransitionSpeed; }
    void SetTransitionSpeed(float p_fSpeed);
    int32_t GetScreenBorderMargin() const { return m_iScrollBorder; }
    void SetScreenBorderMargin(int32_t p_iMargin);
    static float GetMousePanSpeed() { return ms_fMousePanSpeed; }
    void SetMousePanSpeed(float p_fValue) { SetMousePanSpeed(p_fValue, m_pxConfig); }
    // The class-wide speed: clamped, written to the settings on a change.
    static void SetMousePanSpeed(float p_fValue, YConfig* p_pxConfig);

    // The module's OnSetParent, by script index when it has a script object.
    void SendSetParent(CCameraControllerModule& p_rxModule);

private:
    bool Dispatch(CCameraControllerModule& p_rxModule, int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey,
                  int32_t p_iX, int32_t p_iY);
    // A module event: the script method by index when the module has a
    // script object, else the native operation.
    bool CallScript(CCameraControllerModule& p_rxModule, int32_t p_iIndex, DynArray<CScriptValue>& p_rxArgs,
                    bool& po_rbResult);
    void SendCameraEvent(CCameraControllerModule& p_rxModule, int32_t p_iIndex);
    // An input event; p_iFlagsAt names the argument that is the flags word.
    bool SendInput(CCameraControllerModule& p_rxModule, int32_t p_iIndex, const std::vector<int32_t>& p_kviArgs,
                   size_t p_iFlagsAt, const std::function<bool()>& p_krxNative);
    void ReleaseModule(CCameraControllerModule* p_pxModule);
    CCameraControllerModule* Receiver() const { return m_pxNext != nullptr ? m_pxNext : m_pxCurrent; }
    void TickSteps();
    void StartTransition(CCameraControllerModule& p_rxTarget, const CCamera& p_krFrom, bool p_bSilent);
    void StartTargetMove(const Vec3& p_krvEye, const Vec3& p_krvLookAt);
    void ClampToWorld(CCameraControllerModule& p_rxModule) const;
    int32_t MapWidth() const;
    int32_t MapHeight() const;
    float BlockBlend(float p_fX, float p_fY, bool p_bMax) const;
    float BlockHeight(int32_t p_iBlockX, int32_t p_iBlockY, bool p_bMax) const;
    static bool RefuseNonFinite(bool p_bFinite, const char* p_pkWhat);

    CClassInstance* m_pxScript = nullptr;
    CCamera* m_pxCamera = nullptr;
    std::vector<CCameraControllerModule*> m_vpxModules;
    CCameraControllerModule* m_pxCurrent = nullptr;
    CCameraControllerModule* m_pxNext = nullptr;
    bool m_bTransition = false;
    bool m_bSilent = false;
    float m_fTransitionSpeed = 0.3f;
    CCamera m_xBlend;
    bool m_bTargetMove = false;
    CCamera m_xTarget;
    Vec3 m_vSnapOffset{0.0f, 0.0f, 0.0f};
    YConfig* m_pxConfig;
    ICameraHost* m_pxHost;
    ICameraOverride* m_pxOverride = nullptr;
    SCameraWorld m_xWorld;
    int32_t m_iScrollBorder = 10;
    bool m_bGroundSnapping = false;
    bool m_bFollowGround = true;
    bool m_bClampToWorld = true;
    bool m_bDesktopHovered = false;

    static float ms_fMousePanSpeed;
    static ICameraOverride* ms_pxAppOverride;
};

}  // namespace cln
