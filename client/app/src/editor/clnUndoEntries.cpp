/*
 * Two kinds of undo entry that read their state in the constructor and only give it back in Undo,
 * so an entry has to be made before the edit it takes back. The object entry holds finished
 * messages and sends them in the order of its input. The map entry holds height and material
 * brushes that span the terrain and sets both at its centre.
 */
#include "editor/clnUndoEntries.h"

#include "editor/clnScapeMgrLE.h"
#include "veskGfx/veskTerrain.h"
#include "zem/zemCmdObj.h"
#include "zem/zemObjBase.h"

namespace cln {

CObjUndoEntry::CObjUndoEntry(IScapeCmdSender* p_pxSender, const std::vector<const ZEM::CObjBase*>& p_krvpkObjs)
    : m_pxSender(p_pxSender)
{
    for (const ZEM::CObjBase* pkObj : p_krvpkObjs) {
        CEvtPointer xMsg;
        if (pkObj != nullptr && ZEM::BuildSGObjCmd18(xMsg, pkObj->GetGuid(), *pkObj)) {
            m_vxCopies.push_back(xMsg);
        }
    }
}

void CObjUndoEntry::Undo()
{
    for (const CEvtPointer& krMsg : m_vxCopies) {
        if (m_pxSender != nullptr) {
            m_pxSender->SendToServer(krMsg);
        }
    }
}

// The manager is held by reference and must outlive the entry.
CScapeUndoEntry::CScapeUndoEntry(CScapeMgrLE& p_rxScape)
    : m_rxScape(p_rxScape),
      m_xCells(kiCellResolution, p_rxScape.GetTerrain().GetWidth() / 4, p_rxScape.GetTerrain().GetHeight() / 4)
{
    // The terrain's cells are 4 units: resolution 4 keeps every one.
    const Vesk::CTerrain& krTerrain = p_rxScape.GetTerrain();
    m_fCentreX = static_cast<float>(krTerrain.GetWidth()) * 0.5f;
    m_fCentreY = static_cast<float>(krTerrain.GetHeight()) * 0.5f;
    // One sample for 2 units: a terrain 256 wide gets 128 samples and 64 cells across.
    m_xHeights.Resize(krTerrain.GetWidth() / 2, krTerrain.GetHeight() / 2);
    // A square brush without soft edge sets every sample exactly.
    m_xHeights.m_iBrushType = 0;
    m_xHeights.m_iFalloffType = 0;
    m_xHeights.m_fFalloffWidth = 0.0f;
    p_rxScape.FillHeightBrush(m_fCentreX, m_fCentreY, m_xHeights);
    p_rxScape.FillMaterialBrush(m_fCentreX, m_fCentreY, m_xCells);
}

void CScapeUndoEntry::Undo()
{
    m_rxScape.SetHeightBrush(kiSetHeightsMode, m_fCentreX, m_fCentreY, m_xHeights);
    m_rxScape.SetMaterialBrush(m_fCentreX, m_fCentreY, m_xCells);
}

}  // namespace cln
