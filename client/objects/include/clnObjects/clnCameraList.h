#pragma once
// CCameraList: the object manager's sequence cameras in creation order, the
// maker of their paths and the sequence editor they report to.
#include "clnObjects/clnCameraInfo.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObjMgr;

namespace ZEM {
class IVisPathLines;
}

namespace cln {

// The level editor's sequence editor, as the camera markers report to it.
class ICameraEditor
{
public:
    virtual ~ICameraEditor() = default;
    // Select the sequence element whose actor is the eye of that GUID.
    virtual void SelectCameraEye(const CGuid& p_krEyeGuid) = 0;
    virtual void OnCameraFovChanged(CCameraInfo& p_rxCamera) = 0;
    virtual void OnCameraMoved(CCameraInfo& p_rxCamera) = 0;
};

class CCameraList
{
public:
    // Colours of the editor's path drawing.
    static constexpr uint32_t kadwPathColours[3] = {0xFFFFFF00u, 0xFFFF0000u, 0xFF0000FFu};

    explicit CCameraList(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}
    ~CCameraList();
    CCameraList(const CCameraList&) = delete;
    CCameraList& operator=(const CCameraList&) = delete;

    // The sequence editor's new camera: visible, white, "NewCamera_<n>"
    // with n the cameras before it.
    CCameraInfo* NewCamera();
    // A plain record appended to the list (a sequence file's camera).
    CCameraInfo* CreateCamera();
    // Unlisted records are left alone.
    void DeleteCamera(CCameraInfo* p_pxCamera);
    void DeleteAllCameras();
    CCameraInfo* FindCameraByGuid(const CGuid& p_krGuid) const;
    CCameraInfo* FindCameraByName(const YStr& p_krName) const;
    void AnimateCameras(double p_dTime);
    // The level editor's first pass: every visible camera.
    void DrawEditor(ZEM::IVisPathLines& p_rxLines);
    int32_t NumCameras() const { return static_cast<int32_t>(m_vpxCameras.size()); }
    CCameraInfo* GetCameraAt(int32_t p_iIndex) const;

    // Null: records get the default path (no keys).
    void SetPathMaker(CameraPathMaker p_pfMaker) { m_pfPathMaker = p_pfMaker; }
    // Not owned; null outside the level editor's sequence editor.
    void SetEditor(ICameraEditor* p_pxEditor) { m_pxEditor = p_pxEditor; }
    // The editor while the level editor runs; null otherwise, with an
    // absent line once when the editor mode has none.
    ICameraEditor* EditorInEditorMode();
    // The packed "CameraTarget" entry id, looked up once (-1 when unknown).
    int32_t GetCameraTargetEntry();

private:
    std::unique_ptr<CCameraPathFace> MakePath() const;

    CObjMgr& m_rxMgr;
    std::vector<std::unique_ptr<CCameraInfo>> m_vpxCameras;
    CameraPathMaker m_pfPathMaker = nullptr;
    ICameraEditor* m_pxEditor = nullptr;
    bool m_bEditorAbsentLogged = false;
    bool m_bTargetLooked = false;
    int32_t m_iTargetEntry = -1;
};

}  // namespace cln
