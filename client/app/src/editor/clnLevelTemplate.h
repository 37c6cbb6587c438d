#pragma once
// CLevelTemplate: a rectangle of whole terrain blocks with the objects
// standing on it, cut out of the level, saved, loaded, turned, mirrored,
// previewed at a place and stamped into the level. Only Apply changes the
// level, and its objects only through commands to the game server. The
// previews are client objects of the current object manager that no
// message names; the shown template and the preview place belong to the
// terrain, so there is one of each.
#include "clnObjects/clnScapeQuery.h"
#include "editor/clnLevelTemplateFile.h"
#include "veskGfx/veskScapeTemplate.h"
#include "yem/yRect.h"
#include "yem/yStr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemChannel;
class CObj;
class CObjMgr;

namespace Vesk {
class CTerrain;
}

namespace cln {

// What a template works on. Without a terrain nothing is cut, pasted or
// shown; without a sender nothing is sent.
struct SLevelTemplateEnv
{
    Vesk::CTerrain* m_pxTerrain = nullptr;
    IScapeCmdSender* m_pxSender = nullptr;
    // File names lie below it.
    YStr m_sDataRoot;
};

class CLevelTemplate : public Vesk::CScapeTemplate
{
public:
    static constexpr int32_t kiBlockUnits = 32;
    static constexpr int32_t kiFileLevel = 2;
    // A file beyond this is refused: the largest template's terrain part
    // is about 12 MB.
    static constexpr int32_t kiMaxFileBytes = 64 << 20;
    // Single precision, as the turn always was.
    static constexpr float kfQuarterTurn = -1.5707964f;

    explicit CLevelTemplate(const SLevelTemplateEnv& p_krEnv) : m_xEnv(p_krEnv) {}
    ~CLevelTemplate() override;
    CLevelTemplate(const CLevelTemplate&) = delete;
    CLevelTemplate& operator=(const CLevelTemplate&) = delete;

    // Cuts the blocks and the objects on them (bounds included) out of the
    // level; false, the template left empty, when the rectangle leaves the
    // map.
    bool Init(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iWidthInBlocks, int32_t p_iHeightInBlocks);
    void Clear();
    int32_t GetWidth() const { return GetWidthBlocks(); }
    int32_t GetHeight() const { return GetHeightBlocks(); }
    int32_t GetNumObjects() const { return static_cast<int32_t>(m_vxObjs.size()); }
    const std::vector<SLevelTemplateObj>& GetObjects() const { return m_vxObjs; }
    // Deletes the objects the template covers there, pastes the terrain
    // locally and sends it, then asks the server for each object. False
    // when a command could not be sent.
    bool Apply(int32_t p_iBlockX, int32_t p_iBlockY);
    bool Save(const YStr& p_krFile);
    // A cut or damaged file leaves the template as it was (false).
    bool Load(const YStr& p_krFile);
    // The same from the bytes of a file.
    bool LoadBytes(const uint8_t* p_pkData, size_t p_iSize);
    // A quarter turn clockwise.
    void Rotate90();
    // True: top-bottom; false: left-right.
    void Mirror(bool p_bHorizontal);
    void Show();
    void Hide();
    void SetShowPos(int32_t p_iBlockX, int32_t p_iBlockY);
    // (0, 0) without a terrain.
    void GetShowPos(int32_t& po_riBlockX, int32_t& po_riBlockY) const;

private:
    void CaptureObjs(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iWidth, int32_t p_iHeight);
    bool ConfinedPath(const YStr& p_krFile, YStr& po_rsPath) const;
    bool TakeFile(CMemChannel& p_rxBytes, const YStr& p_krFile);
    void TakeObjs(std::vector<SLevelTemplateObj>& p_rvObjs);
    // Removes the objects from the index on, deleting their previews.
    void RemoveObjs(size_t p_iFirst);
    bool SendCmd(bool p_bBuilt, const CEvtPointer& p_krMsg);
    bool SendDeletes(int32_t p_iBlockX, int32_t p_iBlockY);

    // ---- preview and display (clnLevelTemplatePreview.cpp) ----
    void Preview();
    static CObj* MakePreview(CObjMgr& p_rxMgr, const YStr& p_krClass);
    // The class and its graphic; an unknown class leaves none.
    static void BindPreview(CObjMgr& p_rxMgr, CObj& p_rxPreview, const YStr& p_krClass);
    void SetPreviewMask(uint8_t p_iMask);
    bool IsShown() const;
    // The area the terrain shows a template over, in units within the map.
    YRct ShownRect() const;
    YRct MapRect(int64_t p_iBlockX, int64_t p_iBlockY, int64_t p_iWidth, int64_t p_iHeight) const;
    // The display is drawn again over the area shown before and now.
    void RenewDisplay(const YRct& p_krBefore);
    // The terrain shows this template, or no patch, where it shows one now;
    // the areas before and after are drawn again.
    void SetTerrainPatch(bool p_bShown);
    void MarkDirty(const YRct& p_krRect);

    SLevelTemplateEnv m_xEnv;
    std::vector<SLevelTemplateObj> m_vxObjs;
};

// Whether the position lies in the blocks' rectangle, bounds included.
bool InTemplateRect(const Vec3& p_krvPos, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iWidth, int32_t p_iHeight);

}  // namespace cln
