// The forest renderer's frame: the cells in view, the shadow pass and the
// scene pass with its one batch of billboards.
#include "veskCore/win/veskCulling.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskGfx/landscape/win/veskForestRenderer.h"
#include "veskGfx/landscape/win/veskScapeRenderer.h"
#include "veskGfx/landscape/win/veskScapeShadowMaps.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Added to the height of a block's box so that trees rising above the ground still count when the
// ground itself is out of view.
constexpr float kfForestCellRaise = 60.0f;

}  // namespace

// Gathers what DrawCell needs for one pass as plain pointers, with null for whatever is absent.
// The view is also null unless CollectVisibleCells found a device this frame. The result is meant
// for one pass and should not be kept.
CForestDraw::SFrame CForestRenderer::Frame(bool p_bShadowPass)
{
    CForestDraw::SFrame xFrame;
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    xFrame.m_pkView = pxDevice != nullptr && m_bHasCamera ? &pxDevice->GetCameraView() : nullptr;
    xFrame.m_pkTerrain = m_xTerrain.Get();
    xFrame.m_pkForest = m_xForest.Get();
    xFrame.m_pxModels = Models();
    xFrame.m_pxWriter = m_xWriter.GetStream() != nullptr ? &m_xWriter : nullptr;
    xFrame.m_bShadowPass = p_bShadowPass;
    IScapeShadowMaps* pxShadows = p_bShadowPass ? ShadowMaps() : nullptr;
    xFrame.m_bNormalCasters = pxShadows != nullptr && pxShadows->WantsNormalCasters();
    return xFrame;
}

// Has to run before the two render passes, which only walk the list made here. The list is emptied
// first, so an early return leaves them nothing to draw.
void CForestRenderer::CollectVisibleCells()
{
    m_vxCells.clear();
    m_bHasCamera = m_xDevice.Get() != nullptr && m_xDevice->GetDevice() != nullptr;
    if (!SwitchesOn() || !m_bHasCamera || m_xForest.Get() == nullptr || m_xTerrain.Get() == nullptr) {
        return;
    }
    // Minimum inclusive, maximum exclusive; without culling the whole grid.
    YRct xRect(0, 0, m_xForest->GetWidth(), m_xForest->GetHeight());
    if (m_xCulling.IsStarted()) {
        xRect = m_xCulling->GetVisibleRect();
    }
    const bool bShadowMode = ShadowMode();
    // Only the left and top edges are held at 0; past the other edges, TestCell skips cells for
    // which the forest returns null.
    for (int32_t y = std::max(xRect.top, 0); y < xRect.bottom; ++y) {
        for (int32_t x = std::max(xRect.left, 0); x < xRect.right; ++x) {
            TestCell(x, y, bShadowMode);
        }
    }
}

void CForestRenderer::TestCell(int32_t p_iX, int32_t p_iY, bool p_bShadowMode)
{
    const CForestCell* pkCell = m_xForest.Get() != nullptr ? m_xForest->GetCell(p_iX, p_iY) : nullptr;
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pkCell == nullptr || pxDevice == nullptr || m_xTerrain.Get() == nullptr) {
        return;
    }
    float fDistance = -1.0f;
    // The shadow branch ignores the view direction: it accepts cells by the terrain's rectangle
    // and by flat distance, so a tree outside the view can still cast a shadow into it.
    if (p_bShadowMode && m_xScape.IsStarted()) {
        // The terrain renderer's visible rectangle is in units, corners inclusive.
        const YRct& krVisible = m_xTerrain->GetVisibleRect();
        const int32_t iX = CForestMgr::kiCellUnits * p_iX;
        const int32_t iY = CForestMgr::kiCellUnits * p_iY;
        if (iX < krVisible.left || iX > krVisible.right || iY < krVisible.top || iY > krVisible.bottom) {
            return;
        }
        const Vec3& krvEye = pxDevice->GetCameraView().GetEye();
        // Measured to the cell's centre: cell 3 lies at 3.5 x 32 = 112 units.
        const float fDX = (static_cast<float>(p_iX) + 0.5f) * 32.0f - krvEye.x;
        const float fDY = (static_cast<float>(p_iY) + 0.5f) * 32.0f - krvEye.y;
        fDistance = std::sqrt(fDX * fDX + fDY * fDY);
    } else {
        Vec3 vOrigin;
        Vec3 vSize;
        m_xTerrain->GetBlockBox(p_iX, p_iY, vOrigin, vSize);
        vSize.z += kfForestCellRaise;
        fDistance = pxDevice->GetViewDistance(CAABox(vOrigin, vSize), m_fFarDistance);
    }
    // A negative distance rejects the cell, and the far distance itself still counts as in view.
    if (fDistance >= 0.0f && fDistance <= m_fFarDistance) {
        m_vxCells.push_back({p_iX, p_iY, pkCell});
    }
}

// Leaves the cell list alone, because RenderTrees needs it afterwards, and sends no billboard
// batch.
void CForestRenderer::RenderShadowTrees()
{
    if (!SwitchesOn() || !ShadowMode()) {
        return;
    }
    const CForestDraw::SFrame xFrame = Frame(true);
    for (const SForestVisibleCell& krCell : m_vxCells) {
        m_xDraw.DrawCell(xFrame, krCell.m_iX, krCell.m_iY);
    }
}

void CForestRenderer::RenderTrees()
{
    if (SwitchesOn()) {
        const CForestDraw::SFrame xFrame = Frame(false);
        for (const SForestVisibleCell& krCell : m_vxCells) {
            m_xDraw.DrawCell(xFrame, krCell.m_iX, krCell.m_iY);
        }
        DrawBatch();
    }
    // Runs even when the switches are off, so the cell pointers and the camera flag do not carry
    // over into the next frame.
    m_vxCells.clear();
    m_bHasCamera = false;
}

// Works from the terrain renderer's visibility instead of m_vxCells, so it depends on neither the
// switches nor the order within the frame. The distance is set even when the result is false, and
// a terrain renderer that is not started gives true with an empty list.
bool CForestRenderer::GetShownTrees(std::vector<SForestShownTree>& po_rvxTrees, float& po_rfTreeLod2) const
{
    po_rvxTrees.clear();
    po_rfTreeLod2 = m_xDraw.m_xSettings.m_afLOD[2];
    if (m_xForest.Get() == nullptr || m_xTerrain.Get() == nullptr) {
        return false;
    }
    if (m_xScape.IsStarted()) {
        CForestDraw::CollectShownTrees(*m_xTerrain.Get(), *m_xForest.Get(), m_xScape->GetVisibility().GetInMap(),
                                       po_rvxTrees);
    }
    return true;
}

// An unlocked writer means no billboards were written since the last batch, so there is nothing to
// draw.
void CForestRenderer::DrawBatch()
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (!m_xWriter.IsLocked() || pxDevice == nullptr || m_xMatRenderer.Get() == nullptr) {
        // Also ends a lock whose batch cannot be drawn, so the buffer does not stay locked into
        // the next frame.
        m_xWriter.Unlock();
        return;
    }
    pxDevice->ClearVertexShader();
    m_xMatRenderer->SetMaterial(m_xStates, true);
    m_xMatRenderer->SetFogAndEyeConstants(9, 10);
    if (m_xTextures.Get() != nullptr) {
        m_xTextures->SetTextureByIndex(m_iAtlas, 0);
    }
    // The flush is what draws, so the states, constants and atlas must be set before it.
    m_xWriter.UnlockAndFlush();
    // Applies m_xCurrent again once the batch is out, in place of the billboard states.
    m_xMatRenderer->SetMaterial(m_xMatRenderer->m_xCurrent, false);
}

}  // namespace Vesk
