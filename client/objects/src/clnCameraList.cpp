/*
 * Owns the cameras through one vector of unique pointers and hands out plain pointers that stay
 * good until that camera is deleted. Lookups walk the vector in order of creation and return null
 * when nothing fits. Animation reaches each camera, while editor drawing leaves out the hidden
 * ones. The marker graphic and the sequence editor are optional, and their absence is remembered
 * so that it is not searched for or logged again.
 */
#include "clnObjects/clnCameraList.h"

#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamParams.h"
#include "yem/yLogHook.h"
#include "zem/zemGfxMgrBase.h"

#include <algorithm>

namespace cln {

CCameraList::~CCameraList()
{
    DeleteAllCameras();
}

std::unique_ptr<CCameraPathFace> CCameraList::MakePath() const
{
    return m_pfPathMaker != nullptr ? m_pfPathMaker() : std::make_unique<CCameraPathFace>();
}

CCameraInfo* CCameraList::CreateCamera()
{
    m_vpxCameras.push_back(std::make_unique<CCameraInfo>(m_rxMgr, MakePath()));
    return m_vpxCameras.back().get();
}

CCameraInfo* CCameraList::NewCamera()
{
    // The count is taken before the camera is added, so the first one in an empty list is named
    // NewCamera_0.
    const int32_t iBefore = NumCameras();
    auto pxCamera = std::make_unique<CCameraInfo>(m_rxMgr, MakePath());
    pxCamera->SetVisible(true);
    pxCamera->SetColor(0xFFFFFFFFu);
    pxCamera->SetName(YStr::Create("NewCamera_%d", iBefore));
    m_vpxCameras.push_back(std::move(pxCamera));
    return m_vpxCameras.back().get();
}

// Compares addresses only, so null or a pointer from elsewhere changes nothing. On a match the
// camera is destroyed and the caller's pointer must not be used again.
void CCameraList::DeleteCamera(CCameraInfo* p_pxCamera)
{
    const auto xAt = std::find_if(
        m_vpxCameras.begin(), m_vpxCameras.end(),
        [p_pxCamera](const std::unique_ptr<CCameraInfo>& p_krCamera) { return p_krCamera.get() == p_pxCamera; });
    if (xAt != m_vpxCameras.end()) {
        m_vpxCameras.erase(xAt);
    }
}

void CCameraList::DeleteAllCameras()
{
    m_vpxCameras.clear();
}

CCameraInfo* CCameraList::FindCameraByGuid(const CGuid& p_krGuid) const
{
    for (const std::unique_ptr<CCameraInfo>& krCamera : m_vpxCameras) {
        if (krCamera->GetIdent() == p_krGuid) {
            return krCamera.get();
        }
    }
    return nullptr;
}

// Where several cameras share a name, the one created first is returned.
CCameraInfo* CCameraList::FindCameraByName(const YStr& p_krName) const
{
    for (const std::unique_ptr<CCameraInfo>& krCamera : m_vpxCameras) {
        if (krCamera->GetName() == p_krName) {
            return krCamera.get();
        }
    }
    return nullptr;
}

CCameraInfo* CCameraList::GetCameraAt(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumCameras() ? m_vpxCameras[static_cast<size_t>(p_iIndex)].get() : nullptr;
}

void CCameraList::AnimateCameras(double p_dTime)
{
    for (const std::unique_ptr<CCameraInfo>& krCamera : m_vpxCameras) {
        krCamera->Animate(p_dTime);
    }
}

void CCameraList::DrawEditor(ZEM::IVisPathLines& p_rxLines)
{
    for (const std::unique_ptr<CCameraInfo>& krCamera : m_vpxCameras) {
        if (krCamera->GetVisible()) {
            // The result is not used here; the call sees to it that the lookup has been tried
            // before a camera is drawn.
            GetCameraTargetEntry();
            krCamera->DrawEditor(p_rxLines);
        }
    }
}

// Without a graphics manager the flag stays clear and a later call tries again. Once there is one,
// the search runs a single time, hit or miss. Set 2, entry 5 is packed as 0x20005.
int32_t CCameraList::GetCameraTargetEntry()
{
    if (!m_bTargetLooked) {
        const ZEM::CGfxMgrBase* pkGfx = m_rxMgr.GetServices().GetGfxMgr();
        int32_t iSet = -1;
        int32_t iEntry = -1;
        if (pkGfx == nullptr) {
            return -1;
        }
        m_bTargetLooked = true;
        if (pkGfx->FindGraphicSetEntry(YStr("CameraTarget"), iSet, iEntry)) {
            m_iTargetEntry = (iSet << 16) | (iEntry & 0xFFFF);
        }
    }
    return m_iTargetEntry;
}

// Null outside the level editor, and also inside it while no editor is set, so callers must test
// the result.
ICameraEditor* CCameraList::EditorInEditorMode()
{
    const IModeView* pkMode = m_rxMgr.GetMode();
    if (pkMode == nullptr || pkMode->GetModeKind() != IModeView::kiKindLevelEditor) {
        return nullptr;
    }
    if (m_pxEditor == nullptr && !m_bEditorAbsentLogged) {
        m_bEditorAbsentLogged = true;
        YLogHook::Log(kpkObjMgrChannel, kiLogInfo, "absent: the sequence editor (camera markers)");
    }
    return m_pxEditor;
}

}  // namespace cln
