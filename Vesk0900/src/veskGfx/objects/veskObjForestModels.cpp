// The object renderer's forest face: tree and bush models are object
// descriptions of the registry.
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjEntry.h"

namespace Vesk {

namespace {

// Only a loaded entry is a model: the table's other entries are empty.
const CGeneralObject* ForestModel(const CGFXObjMgr* p_pkMgr, int32_t p_iModel)
{
    const CGeneralObject* pkObject = p_pkMgr != nullptr ? p_pkMgr->GetObject(p_iModel) : nullptr;
    return pkObject != nullptr && (pkObject->m_iEntryFlags & 1u) != 0 ? pkObject : nullptr;
}

}  // namespace

void CGFXObjRenderer::DrawModel(int32_t p_iModel, const Mat4& p_krxMatrix, SForestGfxRecord& p_rxRecord,
                                float p_fWeight, uint32_t p_iKey, float p_fDistance)
{
    const CGeneralObject* pkObject = ForestModel(m_pxObjMgr, p_iModel);
    p_rxRecord.m_bHasModel = pkObject != nullptr;
    if (pkObject == nullptr) {
        return;
    }
    // Many trees share one description: no client object, so no instance
    // cache that would take the second tree of a frame for a repeat.
    RenderComponent(*pkObject, nullptr, 0, p_krxMatrix.m, p_fDistance, nullptr, p_fWeight, false, false, false, nullptr,
                    false, false, m_iPassWords, p_iKey);
}

bool CGFXObjRenderer::GetModelBox(int32_t p_iModel, COBox& po_rxBox) const
{
    const CGeneralObject* pkObject = ForestModel(m_pxObjMgr, p_iModel);
    if (pkObject == nullptr) {
        return false;
    }
    return po_rxBox.SetFromAABox(CAABox(pkObject->m_vBoxOrigin.Get(), pkObject->m_vBoxSize.Get()));
}

}  // namespace Vesk
