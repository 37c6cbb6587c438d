#pragma once
// The transform handle's host in the program: the device's view and cursor
// ray, the engine's debug lines, the object renderer's handle model and the
// current mode's desktop for the mouse capture, all looked up at each call
// (they come and go with the modules and the modes).
#include "clnApp/clnTransformController.h"

class CClientApp;

namespace cln {

class CTransformHostWin final : public ITransformHost
{
public:
    // The object renderer's model of the handle.
    static constexpr int32_t kiHandleModel = 1;

    explicit CTransformHostWin(CClientApp& p_rxApp) : m_rxApp(p_rxApp) {}

    const Vesk::CCameraView* GetCameraView() override;
    bool GetCursorRay(Vesk::CRay& po_rxRay) override;
    // Nothing without the debug drawing module (one Info line).
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColour) override;
    void DrawHandle(const Mat4& p_krxMatrix) override;
    void SetCapture() override;
    void ReleaseCapture() override;

private:
    CClientApp& m_rxApp;
    bool m_bNoLinesLogged = false;
};

}  // namespace cln
