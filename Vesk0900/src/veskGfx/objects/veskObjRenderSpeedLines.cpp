// Speed lines of the per-object pass: one record per speed-line component
// in the graphic instance, filled from the component on first use, and the
// component's point of this frame handed to the debris renderer.
#include "veskGfx/objects/veskObjRenderPass.h"
#include "veskGfx/objects/veskSpeedLine.h"
#include "veskGfx/veskGfxInstance.h"
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>

namespace Vesk {

// Pairs components with records by call order alone: a call that passes the opening checks takes
// the next index, so components must be visited in a steady order for a record to meet the same
// component again. The record is filled on its first visit; later visits supply just the point.
// That point is brought to world space by bones or by the world matrix, shifted by the caller's
// offset and handed over with the record's address.
void CObjRenderPass::DrawSpeedLine(uint32_t p_iType, const uint8_t* p_pkRec, const float p_afOffset[3],
                                   const SObjAnimKey& p_krAnim)
{
    IObjSpeedLines* pxLines = m_rxRenderer.m_pxSpeedLines;
    if (pxLines == nullptr || m_pxInstance == nullptr) {
        return;
    }
    const auto* pkModule = dynamic_cast<const CModule*>(pxLines);
    if (pkModule != nullptr && pkModule->GetState() != CModule::kiStarted) {
        return;
    }
    if (m_pxInstance->m_pxSpeedLines == nullptr) {
        m_pxInstance->m_pxSpeedLines.reset(new CGfxSpeedLineCache(m_krObject.m_iSpeedLines));
    }
    std::vector<CSpeedLine>& rvxLines = m_pxInstance->m_pxSpeedLines->m_vxLines;
    const int32_t iRecord = m_iSpeedLinesMet++;
    if (size_t(iRecord) >= rvxLines.size()) {
        return;
    }
    CSpeedLine& rxLine = rvxLines[size_t(iRecord)];
    const auto& krRec = *reinterpret_cast<const SSpeedLineRec*>(p_pkRec);
    // A lifetime of exactly -1 marks a record not filled yet; reading the component's own lifetime
    // below ends that state.
    if (rxLine.m_fLifeTime == -1.0f) {
        // The words hold float bit patterns, so the bytes are copied; a cast would convert the
        // integer value.
        std::memcpy(&rxLine.m_fWidth, &krRec.m_aiWords[0], sizeof(float));
        std::memcpy(&rxLine.m_fLifeTime, &krRec.m_aiWords[1], sizeof(float));
        const SMaterialList* pkList = m_krObject.m_xMaterials.As<SMaterialList>();
        IObjRenderDevice* pxDevice = m_rxRenderer.m_pxDevice;
        rxLine.m_iMaterial = pkList != nullptr && pxDevice != nullptr && pxDevice->ObjectMaterials() != nullptr &&
                                     pxDevice->ObjectMaterialCache() != nullptr
                                 ? CGeneralMaterials::GetMaterialID(*pkList, *pxDevice->ObjectMaterials(),
                                                                    *pxDevice->ObjectMaterialCache(),
                                                                    krRec.m_xVariant.m_aiByte[0], false)
                                 : -1;
        rxLine.m_iAtlasColumns = krRec.m_xVariant.m_aiByte[1];
        rxLine.m_iAtlasRows = krRec.m_xVariant.m_aiByte[2];
        rxLine.m_iAtlasCell = krRec.m_xVariant.m_aiByte[3];
        rxLine.m_iAtlasSpan = krRec.m_xVariant.m_aiByte[4];
    }
    float afPos[3] = {krRec.m_vPos.x, krRec.m_vPos.y, krRec.m_vPos.z};
    float afPoint[3];
    const SObjPose* pkPose = nullptr;
    if (p_iType == ObjType::kSpeedLineSkinned) {
        pkPose = EvaluatedPose(int32_t(reinterpret_cast<const SSpeedLineSkinnedRec*>(p_pkRec)->m_aiBones[0]));
    } else {
        ObjPointTrackAt(p_krAnim, afPos);
    }
    // Without a pose, or when the blend returns false, the full matrix path below is taken. A
    // blended point gets just the pose root and the world translation added, not the world
    // rotation.
    if (pkPose != nullptr && BlendPointByBones(p_pkRec, *pkPose, afPos, afPoint)) {
        for (int32_t i = 0; i < 3; ++i) {
            afPoint[i] += pkPose->m_afRoot[i] + m_afWorld[12 + i];
        }
    } else {
        for (int32_t i = 0; i < 3; ++i) {
            // Row vector times matrix, with the translation in elements 12 to 14: under no
            // rotation and a translation of (10, 0, 0), point (1, 2, 3) becomes (11, 2, 3).
            afPoint[i] =
                afPos[0] * m_afWorld[i] + afPos[1] * m_afWorld[4 + i] + afPos[2] * m_afWorld[8 + i] + m_afWorld[12 + i];
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        afPoint[i] += p_afOffset[i];
    }
    pxLines->AddSpeedLinePoint(&rxLine, afPoint);
}

}  // namespace Vesk
