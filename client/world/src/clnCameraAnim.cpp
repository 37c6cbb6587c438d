/*
 * Evaluates a named camera animation of a graphic set entry into a camera. Init turns alias and
 * animation name into an entry handle and an animation index; SetUpCamera passes these two to the
 * animation data for a given time and needs a successful Init first. Missing data is logged and
 * answered with false.
 */
#include "clnWorld/clnCameraAnim.h"

#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemGfxMgrBase.h"

namespace cln {

bool CCameraAnim::HasData(const char* p_pkWhat) const
{
    if (m_pxData == nullptr) {
        YLogHook::Log(kpkCameraChannel, kiLogInfo, "Camera Anim: no animation data to %s", p_pkWhat);
    }
    return m_pxData != nullptr;
}

bool CCameraAnim::Init(const YStr& p_krAlias, const YStr& p_krAnim)
{
    const ZEM::CGfxSetEntry* pkEntry = m_pkGfx != nullptr ? m_pkGfx->GetGraphicSetEntry(p_krAlias) : nullptr;
    if (pkEntry == nullptr) {
        YLogHook::Log(kpkCameraChannel, kiLogError, "Graphicset Entry '%s' not found!", p_krAlias.c_str());
        return false;
    }
    if (!HasData("look the animation up")) {
        return false;
    }
    const int32_t iAnim = m_pxData->FindAnim(*pkEntry, p_krAnim);
    if (iAnim < 0) {
        YLogHook::Log(kpkCameraChannel, kiLogError, "Anim: '%s' in Graphicset Entry '%s' not found!", p_krAnim.c_str(),
                      p_krAlias.c_str());
        return false;
    }
    // Both ids are stored together after both lookups worked, so a failed Init keeps those of an
    // earlier one.
    m_iEntryId = pkEntry->m_hHandle;
    m_iAnim = iAnim;
    return true;
}

bool CCameraAnim::SetUpCamera(CCamera& p_rxCamera, float p_fTime, const Vec3& p_krvOffset)
{
    if (m_iEntryId == -1 || m_iAnim == -1) {
        YLogHook::Log(kpkCameraChannel, kiLogError, "Camera Anim must be initialized !");
        return false;
    }
    if (!HasData("evaluate")) {
        return false;
    }
    // Init does not wait for the graphic set, so readiness is asked at each evaluation.
    if (!m_pxData->IsEntryReady(m_iEntryId)) {
        YLogHook::Log(kpkCameraChannel, kiLogError, "Camera Anim: graphicsets are not ready!");
        return false;
    }
    if (!m_pxData->AnimHasData(m_iEntryId, m_iAnim)) {
        YLogHook::Log(kpkCameraChannel, kiLogError, "Camera Anim: anim is empty!");
        return false;
    }
    return m_pxData->EvaluateCameraAnim(m_iEntryId, m_iAnim, p_rxCamera, p_fTime, p_krvOffset);
}

}  // namespace cln
