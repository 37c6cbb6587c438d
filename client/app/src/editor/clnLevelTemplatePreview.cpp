// The template's previews and its display over the terrain.
#include "editor/clnLevelTemplate.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjGuid.h"
#include "clnObjects/clnObjMgr.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yLog.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"
#include "zem/zemObjClassMgrBase.h"

#include <algorithm>

namespace cln {

// Looks up the class node, its data and then the graphic the data names. A missing step yields no
// graphic, and missing class data also sets the class ID to -1.
void CLevelTemplate::BindPreview(CObjMgr& p_rxMgr, CObj& p_rxPreview, const YStr& p_krClass)
{
    ZEM::CObjClassMgrBase* pxClasses = p_rxMgr.GetServices().GetClassMgr();
    const ZEM::CClassNode* pkNode = pxClasses != nullptr ? pxClasses->FindClassNode(p_krClass) : nullptr;
    const ZEM::CObjClassData* pkData = pkNode != nullptr ? pkNode->GetClassData() : nullptr;
    const ZEM::CGfxMgrBase* pkGfx = p_rxMgr.GetServices().GetGfxMgr();
    int32_t iSet = -1;
    int32_t iEntry = -1;
    const bool bGfx = pkData != nullptr && pkGfx != nullptr && !pkData->m_sGfx.IsEmpty() &&
                      pkGfx->FindGraphicSetEntry(pkData->m_sGfx, iSet, iEntry);
    // An unknown class still shows where its object would stand.
    p_rxPreview.SetClassID(pkData != nullptr ? pkData->m_iClassID : -1);
    // Skipped only when there is neither a new graphic to set nor an old one to remove. An object
    // that had a graphic is reset to -1, -1 when its class has none.
    if (bGfx || p_rxPreview.GetGfxSetIndex() != -1) {
        p_rxPreview.SetGraphicSetEntry(bGfx ? iSet : -1, bGfx ? iEntry : -1);
    }
}

// Returns a preview already registered with the manager, or null when the manager gave no handle.
// The object is then destroyed here, as nothing else refers to it.
CObj* CLevelTemplate::MakePreview(CObjMgr& p_rxMgr, const YStr& p_krClass)
{
    CObj* pxObj = new CObj();
    pxObj->SetGuid(NewObjGuid());
    BindPreview(p_rxMgr, *pxObj, p_krClass);
    if (p_rxMgr.AddObj(pxObj).AsInt() == CClntHndl::kiNone) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "no room for the preview of a '%s'", p_krClass.c_str());
        pxObj->Destroy();
        return nullptr;
    }
    return pxObj;
}

// Brings each object's preview to the terrain's current show place, building those that are
// missing. It can be called again at will: living previews are only turned and moved.
void CLevelTemplate::Preview()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    int32_t iX = 0;
    int32_t iY = 0;
    GetShowPos(iX, iY);
    // Widened to 64 bits so that a far block can't overflow the product. Block 3 starts at 96, so
    // an object stored at x 10.5 is shown at 106.5, while its z is taken unchanged.
    const float fLeft = static_cast<float>(kiBlockUnits * static_cast<int64_t>(iX));
    const float fTop = static_cast<float>(kiBlockUnits * static_cast<int64_t>(iY));
    for (SLevelTemplateObj& rxObj : m_vxObjs) {
        // A preview the manager deleted (a reset of its objects) is made anew.
        CObj* pxPreview = pxMgr->GetObjByHandle(rxObj.m_xPreview);
        if (pxPreview == nullptr || pxPreview->HasState(CObj::kdwStateDeleting)) {
            pxPreview = MakePreview(*pxMgr, rxObj.m_sClassName);
            // A failed build leaves an empty handle, so the next call tries again.
            rxObj.m_xPreview = pxPreview != nullptr ? pxPreview->GetHandle() : CClntHndl();
        }
        if (pxPreview != nullptr) {
            pxPreview->SetRot(rxObj.m_xRot.x, rxObj.m_xRot.y, rxObj.m_xRot.z, rxObj.m_xRot.w);
            pxPreview->SetPos(fLeft + rxObj.m_vPos.x, fTop + rxObj.m_vPos.y, rxObj.m_vPos.z);
        }
    }
}

// Reaches only previews that exist; it builds none. The mask is set only where it differs.
void CLevelTemplate::SetPreviewMask(uint8_t p_iMask)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    for (const SLevelTemplateObj& krObj : m_vxObjs) {
        CObj* pxPreview = pxMgr != nullptr ? pxMgr->GetObjByHandle(krObj.m_xPreview) : nullptr;
        if (pxPreview != nullptr && pxPreview->GetVisibleMask() != p_iMask) {
            pxPreview->SetVisibleMask(p_iMask);
        }
    }
}

// Needs a terrain, which Show and Hide check first. The old area must be taken before the patch
// changes, since ShownRect reads the terrain's current patch and could no longer tell what has to
// be redrawn.
void CLevelTemplate::SetTerrainPatch(bool p_bShown)
{
    const YRct xBefore = ShownRect();
    int32_t iX = 0;
    int32_t iY = 0;
    // Read for the place alone, so that showing or hiding leaves the template where it was.
    m_xEnv.m_pxTerrain->GetOverridePatch(iX, iY);
    m_xEnv.m_pxTerrain->SetOverridePatch(p_bShown ? this : nullptr, iX, iY);
    RenewDisplay(xBefore);
}

void CLevelTemplate::Show()
{
    if (m_xEnv.m_pxTerrain != nullptr) {
        SetTerrainPatch(true);
    }
    SetPreviewMask(255);
}

void CLevelTemplate::Hide()
{
    if (m_xEnv.m_pxTerrain != nullptr) {
        SetTerrainPatch(false);
    }
    SetPreviewMask(0);
}

// Moves whatever patch the terrain shows, even another template's, and sets the place when none is
// shown. The previews follow last because Preview reads the place back from the terrain.
void CLevelTemplate::SetShowPos(int32_t p_iBlockX, int32_t p_iBlockY)
{
    if (m_xEnv.m_pxTerrain != nullptr) {
        const YRct xBefore = ShownRect();
        int32_t iX = 0;
        int32_t iY = 0;
        const Vesk::ITerrainPatch* pkShown = m_xEnv.m_pxTerrain->GetOverridePatch(iX, iY);
        m_xEnv.m_pxTerrain->SetOverridePatch(pkShown, p_iBlockX, p_iBlockY);
        RenewDisplay(xBefore);
    }
    Preview();
}

void CLevelTemplate::GetShowPos(int32_t& po_riBlockX, int32_t& po_riBlockY) const
{
    po_riBlockX = 0;
    po_riBlockY = 0;
    if (m_xEnv.m_pxTerrain != nullptr) {
        m_xEnv.m_pxTerrain->GetOverridePatch(po_riBlockX, po_riBlockY);
    }
}

bool CLevelTemplate::IsShown() const
{
    int32_t iX = 0;
    int32_t iY = 0;
    return m_xEnv.m_pxTerrain != nullptr && m_xEnv.m_pxTerrain->GetOverridePatch(iX, iY) == this;
}

// Covers the patch of any template, not just this one, so that the area of a template being
// replaced is redrawn too. Empty without a terrain or a patch.
YRct CLevelTemplate::ShownRect() const
{
    int32_t iX = 0;
    int32_t iY = 0;
    const Vesk::ITerrainPatch* pkShown =
        m_xEnv.m_pxTerrain != nullptr ? m_xEnv.m_pxTerrain->GetOverridePatch(iX, iY) : nullptr;
    return pkShown != nullptr ? MapRect(iX, iY, pkShown->GetWidthBlocks(), pkShown->GetHeightBlocks()) : YRct();
}

// Computes in 64 bits and clips each edge to the map. On a map 2048 wide, block 62 with width 4
// runs from 1984 to 2112 and is cut to 2048. A rectangle wholly outside collapses to zero width or
// height, which MarkDirty skips.
YRct CLevelTemplate::MapRect(int64_t p_iBlockX, int64_t p_iBlockY, int64_t p_iWidth, int64_t p_iHeight) const
{
    const int64_t iMapW = m_xEnv.m_pxTerrain != nullptr ? m_xEnv.m_pxTerrain->GetWidth() : 0;
    const int64_t iMapH = m_xEnv.m_pxTerrain != nullptr ? m_xEnv.m_pxTerrain->GetHeight() : 0;
    const auto fnClip = [](int64_t p_iValue, int64_t p_iMost) {
        return static_cast<int32_t>(std::clamp<int64_t>(p_iValue, 0, p_iMost));
    };
    return YRct(fnClip(kiBlockUnits * p_iBlockX, iMapW), fnClip(kiBlockUnits * p_iBlockY, iMapH),
                fnClip(kiBlockUnits * (p_iBlockX + p_iWidth), iMapW),
                fnClip(kiBlockUnits * (p_iBlockY + p_iHeight), iMapH));
}

void CLevelTemplate::MarkDirty(const YRct& p_krRect)
{
    if (m_xEnv.m_pxTerrain != nullptr && !p_krRect.IsEmpty()) {
        m_xEnv.m_pxTerrain->GetDirtyRects().AddDirty(p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom);
    }
}

// Called after the terrain's patch or place has changed; the new area is read here, the old one
// has to come from the caller.
void CLevelTemplate::RenewDisplay(const YRct& p_krBefore)
{
    MarkDirty(p_krBefore);
    MarkDirty(ShownRect());
}

}  // namespace cln
