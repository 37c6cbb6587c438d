#pragma once
// CTransformController: the level editor's three-axis handle, drawn at what
// is being moved. The user hovers an axis, presses the left button on it
// and drags; the controller maps the mouse to a move or a turn and reports
// it through virtual operations, so it never knows what it moves. A script
// class derived from it gets those operations as its script methods.
#include "clnWorld/clnInputController.h"
#include "veskCore/veskBox.h"
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>

class CClassInstance;

namespace Vesk {
class CCameraView;
}

namespace cln {

inline constexpr const char* kpkTransformChannel = "Zem.Client.Leveleditor.Transform";

// What the controller needs of the application: the device's view and
// cursor ray, the debug lines, the object renderer's handle model and the
// window manager's mouse capture for the mode's desktop.
class ITransformHost
{
public:
    virtual ~ITransformHost() = default;

    // The view of the frame (projection, its inverse and the projection
    // matrix); null without a device.
    virtual const Vesk::CCameraView* GetCameraView() = 0;
    // The pick ray through the mouse cursor; false without a device.
    virtual bool GetCursorRay(Vesk::CRay& po_rxRay) = 0;
    virtual void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColour) = 0;
    // The handle model: rows 0-2 of the matrix are its axes, row 3 its place.
    virtual void DrawHandle(const Mat4& p_krxMatrix) = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
};

class CTransformController : public CInputController
{
public:
    // clang-format off
    enum EAxis : uint32_t
    {
        MA_NONE = 0,
        MA_X    = 1,
        MA_Y    = 2,
        MA_Z    = 4,
        MA_XY   = MA_X | MA_Y,
        MA_XZ   = MA_X | MA_Z,
        MA_YZ   = MA_Y | MA_Z,
        MA_XYZ  = MA_X | MA_Y | MA_Z,
    };
    enum EState : int32_t
    {
        TS_Translate = 0,
        TS_Rotate    = 1,
    };
    // clang-format on
    static constexpr float kfRadiansPerPixel = 0.034906585f;
    static constexpr float kfNoPivot = -1000.0f;
    static constexpr uint32_t kdwHighlight = 0xFFF9F605u;
    static constexpr uint32_t kdwAxisX = 0xFFFF0000u;
    static constexpr uint32_t kdwAxisY = 0xFF00FF00u;
    static constexpr uint32_t kdwAxisZ = 0xFF0000FFu;

    // p_pxHost: null takes the program's host (SetProgramHost) at each use.
    explicit CTransformController(ITransformHost* p_pxHost = nullptr) : m_pxHost(p_pxHost) {}
    // The application's host for controllers made without one (scripts').
    static void SetProgramHost(ITransformHost* p_pxHost) { ms_pxProgramHost = p_pxHost; }

    // The script object of a script-derived controller.
    virtual void AttachScriptObject(CClassInstance* p_pxScript) { m_pxScript = p_pxScript; }
    bool HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY) override;
    void Render() override;
    // A drag in progress lets the mouse go.
    ~CTransformController() override;
    CTransformController(const CTransformController&) = delete;
    CTransformController& operator=(const CTransformController&) = delete;

    // What is moved. The base has nothing: no pivot, the identity.
    virtual Vec3 GetPos() { return NoPivot(); }
    virtual Quat GetRot() { return Quat(); }
    virtual void OnBeginDrag() {}
    virtual void OnTranslate(const Vec3& p_krvDiff) { (void)p_krvDiff; }
    virtual void OnRotate(const Quat& p_krxDiff) { (void)p_krxDiff; }
    virtual void OnEndDrag() {}
    // A further reason to count the cursor as on the handle.
    virtual bool ExtraHitTest(const Vesk::CRay& p_krRay) { return (void)p_krRay, false; }

    CClassInstance* GetScriptObject() const { return m_pxScript; }

    // ---- the script methods ----
    // Off also ends a drag in progress.
    void Activate(bool p_bActivate);
    uint32_t GetDisabledAxis() const { return m_dwDisabled; }
    // Also leaves the translate and rotate axes.
    void SetDisabledAxis(uint32_t p_dwAxis);
    uint32_t GetTranslateAxis() const { return m_dwTranslate; }
    void SetTranslateAxis(uint32_t p_dwAxis) { m_dwTranslate = p_dwAxis & ~m_dwDisabled & MA_XYZ; }
    uint32_t GetRotateAxis() const { return m_dwRotate; }
    void SetRotateAxis(uint32_t p_dwAxis) { m_dwRotate = p_dwAxis & ~m_dwDisabled & MA_XYZ; }
    int32_t GetTransformState() const { return m_iState; }
    void SetTransformState(int32_t p_iState);
    bool GetLocalTransform() const { return m_bLocal; }
    void SetLocalTransform(bool p_bVal) { m_bLocal = p_bVal; }

    // ---- state the editor and tests look at ----
    bool IsActive() const { return m_bActive; }
    bool IsDragging() const { return m_bDragging; }
    uint32_t GetActiveAxis() const { return m_dwActive; }
    const Vec3& GetPivot() const { return m_vPivot; }
    const Quat& GetRotation() const { return m_xRotation; }
    // 0 X, 1 Y, 2 Z.
    const Vesk::COBox& GetAxisBox(int32_t p_iAxis) const { return m_axBoxes[p_iAxis]; }
    const Vesk::COBox& GetHandleBox() const { return m_xHandleBox; }
    static bool IsNoPivot(const Vec3& p_krvPos);
    static Vec3 NoPivot() { return Vec3(kfNoPivot, kfNoPivot, kfNoPivot); }

protected:
    // The axes of the current state: translate or rotate.
    uint32_t StateAxes() const { return m_iState == TS_Rotate ? m_dwRotate : m_dwTranslate; }
    // Disabled none, the translate and rotate axes given, active those of
    // the current state.
    void ResetAxes(uint32_t p_dwTranslate, uint32_t p_dwRotate);

private:
    ITransformHost* Host();
    bool HitsHandle(const Vesk::CRay& p_krRay);
    uint32_t HoveredAxes(const Vesk::CRay& p_krRay);
    void BeginDrag();
    void EndDrag();
    void TranslateMove(int32_t p_iX, int32_t p_iY);
    void RotateMove(int32_t p_iX, int32_t p_iY);
    // The difference with the components off the translate axes removed,
    // in the world or in the object's frame.
    Vec3 MaskTranslation(const Vec3& p_krvDiff) const;
    Quat AxisTurn(float p_fAngle) const;
    // The handle's place: on the line of sight to the pivot, at a fixed
    // depth; false when it cannot be placed.
    bool HandlePoint(const Vesk::CCameraView& p_krView, Vec3& po_rvPoint) const;
    void RebuildBoxes(const Vec3& p_krvPoint, const Vec3 (&p_kravAxes)[3]);
    // The object's axes in the world (the world's for a rotation that is
    // not a usable quaternion).
    static void RotationAxes(const Quat& p_krxRot, Vec3 (&po_ravAxes)[3]);

    CClassInstance* m_pxScript = nullptr;
    ITransformHost* m_pxHost;
    int32_t m_iState = TS_Rotate;
    uint32_t m_dwDisabled = MA_NONE;
    uint32_t m_dwTranslate = MA_NONE;
    uint32_t m_dwRotate = MA_NONE;
    uint32_t m_dwActive = MA_NONE;
    bool m_bDragging = false;
    bool m_bFirstMove = true;
    bool m_bActive = false;
    bool m_bLocal = false;
    Vec3 m_vPivot = NoPivot();
    Quat m_xRotation;
    Vesk::COBox m_axBoxes[3] = {};
    // The box around all three.
    Vesk::COBox m_xHandleBox{};
    // Boxes that no drawing built yet would take every ray.
    bool m_bBoxesBuilt = false;
    bool m_bHostAbsentLogged = false;

    static ITransformHost* ms_pxProgramHost;
};

}  // namespace cln
