// The transform handle over the object selection.
#include "clnApp/clnObjTransformController.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjSelection.h"
#include "yem/yConfig.h"

namespace cln {

// Drags start out moving in the ground plane and turning about the vertical axis. Without a config
// the transform is not local.
CObjTransformController::CObjTransformController(CObjSelection* p_pxSelection, YConfig* p_pxConfig,
                                                 ITransformHost* p_pxHost)
    : CTransformController(p_pxHost), m_pxSelection(p_pxSelection)
{
    SetTranslateAxis(MA_XY);
    SetRotateAxis(MA_Z);
    SetLocalTransform(p_pxConfig != nullptr && p_pxConfig->GetSetB(kpkLocalKey, false));
}

Vec3 CObjTransformController::GetPos()
{
    return m_pxSelection != nullptr ? m_pxSelection->GetPos() : NoPivot();
}

Quat CObjTransformController::GetRot()
{
    return m_pxSelection != nullptr ? m_pxSelection->GetRot() : Quat();
}

// Marks the selected objects for the drag; entries whose object can't be found are passed over.
void CObjTransformController::OnBeginDrag()
{
    if (m_pxSelection == nullptr) {
        return;
    }
    for (int32_t i = 0; i < m_pxSelection->NumEntries(); ++i) {
        if (CObj* pxObj = (*m_pxSelection)[i].GetObj()) {
            pxObj->SetState(CObj::kdwStateSelected, true);
        }
    }
}

void CObjTransformController::OnTranslate(const Vec3& p_krvDiff)
{
    if (m_pxSelection != nullptr) {
        m_pxSelection->Translate(p_krvDiff);
    }
}

void CObjTransformController::OnRotate(const Quat& p_krxDiff)
{
    if (m_pxSelection != nullptr) {
        m_pxSelection->Rotate(p_krxDiff);
    }
}

// Closes the drag by having the selection update its rotation after a turn, or its positions after
// any other state. The state is read before the axes are put back to the constructor's defaults.
void CObjTransformController::OnEndDrag()
{
    if (m_pxSelection != nullptr) {
        if (GetTransformState() == TS_Rotate) {
            m_pxSelection->UpdateRot();
        } else {
            m_pxSelection->UpdatePos();
        }
    }
    // The drag mark is the selected bit: the members stay selected, so it
    // stays set (clearing it would unselect them).
    ResetAxes(MA_XY, MA_Z);
}

// Lets a ray that meets the selection itself count as a hit, beside the handle's own parts.
bool CObjTransformController::ExtraHitTest(const Vesk::CRay& p_krRay)
{
    return m_pxSelection != nullptr && m_pxSelection->IsHitByRay(p_krRay);
}

}  // namespace cln
