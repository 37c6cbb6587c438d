#pragma once
// CCameraControllerModule: one camera behaviour (overhead, free, cinematic)
// that the controller switches between. Script classes derive from it; the
// native defaults below are what a plain module does. It keeps its own eye,
// look-at, up and FOV, which the controller blends into the camera.
#include "clnWorld/clnCamera.h"
#include "veskCore/veskCurve.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslScriptLife.h"

#include <array>
#include <cstdint>

class CClassInstance;

namespace cln {

class CCameraControllerBase;

class CCameraControllerModule
{
public:
    static constexpr int32_t kiNumCurves = 8;
    static constexpr float kfMaxElevation = 1.5607964f;
    static constexpr float kfMinDistance = 0.1f;

    // Script method indices of the events the controller calls.
    enum EEvent : int32_t
    {
        keOnActivate = 22,
        keOnBtnDoubleClick = 23,
        keOnBtnDown = 24,
        keOnBtnUp = 25,
        keOnDeactivate = 26,
        keOnKeyDown = 27,
        keOnKeyUp = 28,
        keOnMouseMove = 29,
        keOnMouseWheel = 30,
        keOnOtherMsg = 31,
        keOnSetCamera = 32,
        keOnSetParent = 33,
        keOnTick = 34,
        kePreActivate = 35,
    };

    explicit CCameraControllerModule(const YStr& p_krName = YStr());
    // Leaves its controller's list.
    virtual ~CCameraControllerModule();
    CCameraControllerModule(const CCameraControllerModule&) = delete;
    CCameraControllerModule& operator=(const CCameraControllerModule&) = delete;

    // Keeps the module while one of its events or methods runs: a free
    // asked for meanwhile (DeleteSelf) waits for the last scope's end.
    class CInUse
    {
    public:
        explicit CInUse(CCameraControllerModule& p_rxModule) : m_rxModule(p_rxModule) { ++m_rxModule.m_iInUse; }
        ~CInUse();
        CInUse(const CInUse&) = delete;
        CInUse& operator=(const CInUse&) = delete;

    private:
        CCameraControllerModule& m_rxModule;
    };

    // The script instance that wraps this module; null for a native one.
    virtual void AttachScriptObject(CClassInstance* p_pxScript) { m_pxScript = p_pxScript; }
    CClassInstance* GetScriptObject() const { return m_pxScript; }
    // Frees the module, once no scope keeps it; it leaves its controller
    // and its script object at once. Owners free it only this way.
    void DeleteSelf();

    virtual bool Init() { return true; }
    virtual bool Shut() { return true; }
    virtual void OnSetParent() {}
    virtual void OnSetCamera(CCamera* p_pxCamera);
    virtual void PreActivate(CCamera*) { ClearInput(); }
    virtual void OnActivate(CCamera*) { ClearInput(); }
    virtual void OnDeactivate(CCamera*) {}
    virtual bool OnMouseMove(uint32_t, int32_t, int32_t) { return false; }
    virtual bool OnBtnDown(uint32_t, int32_t) { return false; }
    virtual bool OnBtnUp(uint32_t, int32_t) { return false; }
    virtual bool OnBtnDoubleClick(uint32_t, int32_t) { return false; }
    virtual bool OnKeyDown(uint32_t, int32_t) { return false; }
    virtual bool OnKeyUp(uint32_t, int32_t) { return false; }
    virtual bool OnMouseWheel(uint32_t, int32_t) { return false; }
    virtual bool OnTick() { return false; }
    virtual bool OnOtherMsg(int32_t, uint32_t, int32_t, int32_t, int32_t) { return false; }

    // Stores the parent and sends OnSetParent.
    void SetParent(CCameraControllerBase* p_pxParent);
    CCameraControllerBase* GetParent() const { return m_pxParent; }
    // The controller lets go: no event.
    void DetachParent() { m_pxParent = nullptr; }
    const YStr& GetModuleName() const { return m_sModuleName; }
    // The name as scripts' member holder shows it.
    YStr& ModuleNameField() { return m_sModuleName; }

    // ---- the camera operations ----
    void UpdateFromCamera(const CCamera* p_pkCamera);
    void EyeFromAngles();
    void EyeFromPOI() {}
    void UpdateDirections();
    void FixUpVector();

    // ---- the curves (0..7) ----
    bool SetCurvePoint(int32_t p_iIndex, float p_fPos, float p_fValue);
    bool ClearCurve(int32_t p_iIndex, float p_fRange);
    float GetCurveValue(int32_t p_iIndex, float p_fPos) const;
    // The position whose value is p_fValue, found on the first key pair
    // that encloses it; 0 when none does.
    float GetCurvePoint(int32_t p_iIndex, float p_fValue) const;

    // ---- the controller's view of the input state ----
    void SetButton(int32_t p_iButton, bool p_bDown);
    bool GetLMB() const { return m_bLMB; }
    bool GetRMB() const { return m_bRMB; }
    bool GetMMB() const { return m_bMMB; }
    // Sets the difference to the last position; the last position follows
    // with SetLastPos after the handler ran.
    void SetDiff(int32_t p_iX, int32_t p_iY);
    void SetLastPos(int32_t p_iX, int32_t p_iY);
    int32_t GetLastX() const { return m_iLastX; }
    int32_t GetLastY() const { return m_iLastY; }
    int32_t GetDiffX() const { return m_iDiffX; }
    int32_t GetDiffY() const { return m_iDiffY; }

    Vec3 m_vEye{0.0f, 0.0f, 0.0f};
    Vec3 m_vLookAt{0.0f, 0.0f, 0.0f};
    Vec3 m_vUp{0.0f, 0.0f, 1.0f};
    float m_fFOV = 1.0f;
    float m_fAngle = 0.0f;
    float m_fElevation = 0.0f;
    float m_fDistance = 0.0f;
    Vec3 m_vPOI{0.0f, 0.0f, 0.0f};
    Vec3 m_vDirX{1.0f, 0.0f, 0.0f};
    Vec3 m_vDirY{0.0f, 1.0f, 0.0f};
    Vec3 m_vDirZ{0.0f, 0.0f, 1.0f};
    // Ends the script wrappers that still show the module.
    CZslScriptLife m_xScriptLife;

protected:
    void ClearInput();

private:
    static bool CurveIndexValid(int32_t p_iIndex) { return p_iIndex >= 0 && p_iIndex < kiNumCurves; }

    CClassInstance* m_pxScript = nullptr;
    CCameraControllerBase* m_pxParent = nullptr;
    int32_t m_iInUse = 0;
    bool m_bDeletePending = false;
    YStr m_sModuleName;
    bool m_bLMB = false;
    bool m_bRMB = false;
    bool m_bMMB = false;
    int32_t m_iLastX = 0;
    int32_t m_iLastY = 0;
    int32_t m_iDiffX = 0;
    int32_t m_iDiffY = 0;
    Vec3 m_vInternal{0.0f, 0.0f, 0.0f};
    std::array<Vesk::CCurve, kiNumCurves> m_axCurves;
};

}  // namespace cln
