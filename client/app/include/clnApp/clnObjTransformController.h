#pragma once
// CObjTransformController: the transform handle bound to the client's object
// selection. The handle stands at the selection, drags move and turn the
// selected objects, and the end of a drag reports the change to the server.
#include "clnApp/clnTransformController.h"

class CObjSelection;
class YConfig;

namespace cln {

class CObjTransformController : public CTransformController
{
public:
    static constexpr const char* kpkLocalKey = "Editor/ObjTransformLocal";

    // p_pxSelection: the mode's selection (none: no pivot). p_pxConfig: where
    // the local-transform switch is read (created false when missing).
    CObjTransformController(CObjSelection* p_pxSelection, YConfig* p_pxConfig, ITransformHost* p_pxHost = nullptr);

    Vec3 GetPos() override;
    Quat GetRot() override;
    void OnBeginDrag() override;
    void OnTranslate(const Vec3& p_krvDiff) override;
    void OnRotate(const Quat& p_krxDiff) override;
    // Reports the change, then back to the defaults: translate X and Y,
    // rotate Z, nothing disabled.
    void OnEndDrag() override;
    bool ExtraHitTest(const Vesk::CRay& p_krRay) override;

    CObjSelection* GetSelection() const { return m_pxSelection; }

private:
    CObjSelection* m_pxSelection;
};

}  // namespace cln
