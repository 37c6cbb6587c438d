// Speed-line ribbons of the debris renderer.
#include "veskCore/veskClock.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/objects/veskSpeedLine.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/objects/veskDebrisVertex.h"

namespace Vesk {

void CDebrisRenderer::AddSpeedLinePoint(CSpeedLine* p_pxLine, const float* p_pkfPos)
{
    // A true result from AddPoint is what enters the line in the list. No search for duplicates is
    // made here, so that result alone decides whether a pointer is added.
    if (p_pxLine != nullptr && p_pkfPos != nullptr &&
        p_pxLine->AddPoint(GetGameTimeSec(), Vec3(p_pkfPos[0], p_pkfPos[1], p_pkfPos[2]))) {
        m_vpxSpeedLines.push_back(p_pxLine);
    }
}

void CDebrisRenderer::RenderSpeedLines()
{
    CSectionScope xScope(*this, kiSecSpeedLines);
    int32_t iMaterial = -1;
    bool bApplied = false;
    for (const CSpeedLine* pkLine : m_vpxSpeedLines) {
        // One point spans no segment, so at least two are needed.
        if (pkLine->m_vxPoints.size() < 2) {
            continue;
        }
        SSpeedRibbon xRibbon;
        const bool bDraw = BuildSpeedRibbon(*pkLine, xRibbon);
        // bApplied is kept apart from iMaterial because a line's own ID may be -1, the starting
        // value; the first line must set its material even then. Later lines with the same ID skip
        // the change.
        if ((!bApplied || pkLine->m_iMaterial != iMaterial) && m_xMatRenderer.Get() != nullptr) {
            m_xMatRenderer->SetMaterialByID(pkLine->m_iMaterial, 0, 0);
            iMaterial = pkLine->m_iMaterial;
            bApplied = true;
        }
        if (bDraw) {
            DrawSpeedRibbon(*pkLine, xRibbon);
        }
    }
}

void CDebrisRenderer::DrawSpeedRibbon(const CSpeedLine& p_krLine, const SSpeedRibbon& p_krRibbon)
{
    // Draws what is still pending, so the ribbon starts on an emptied writer.
    DrawWorldStream();
    const uint32_t iCount = static_cast<uint32_t>(p_krRibbon.m_vxPoints.size());
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    // Two vertices per point and twelve indices per gap between points: 5 points take 10 vertices
    // and 48 indices. If the lock fails, this ribbon is left out.
    if (!m_xWorldWriter.Lock(2 * iCount, 12 * (iCount - 1), pVertices, piIndices, iBase)) {
        return;
    }
    auto* pxV = static_cast<SDebrisVertex*>(pVertices);
    const float fHalf = p_krLine.m_fWidth * 0.5f;
    for (size_t i = 0; i < iCount; ++i) {
        const Vec3& krP = p_krRibbon.m_vxPoints[i];
        const Vec3& krS = p_krRibbon.m_vxSides[i];
        for (int32_t s = 0; s < 2; ++s) {
            const float fSign = s == 0 ? -fHalf : fHalf;
            // Point i owns vertices 2i and 2i + 1, so point 3 fills 6 and 7. With a width of 4
            // they lie at -2 and +2 times the side vector.
            SDebrisVertex& rxV = pxV[2 * i + static_cast<size_t>(s)];
            rxV.m_fX = krP.x + krS.x * fSign;
            rxV.m_fY = krP.y + krS.y * fSign;
            rxV.m_fZ = krP.z + krS.z * fSign;
            rxV.m_iColour = 0xFFFFFFFFu;
            rxV.m_fU = p_krRibbon.m_vfU[i];
            rxV.m_fV = p_krRibbon.m_afV[s];
        }
    }
    WriteSpeedRibbonIndices(static_cast<int32_t>(iCount), iBase, piIndices);
    DrawWorldStream();
}

}  // namespace Vesk
