// Floating icons and screen overlays of the debris renderer.
#include "veskCore/veskClock.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskSelection.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/objects/veskScreenOverlays.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"

#include "yem/yTweakHub.h"

namespace Vesk {

SFloatIcon* CDebrisRenderer::AddFloatIcon(float p_fX, float p_fY, float p_fZ, float p_fTimeToLive)
{
    // The start time comes from the same game clock that RenderFloatIcons reads, so an icon's age
    // is the difference of two values on one time line.
    return m_xIcons.Add(p_fX, p_fY, p_fZ, p_fTimeToLive, static_cast<float>(GetGameTimeSec()));
}

void CDebrisRenderer::RenderFloatIcons()
{
    if (!m_bIconsVisible) {
        return;
    }
    CSectionScope xScope(*this, kiSecFloatIcons);
    const Vec3 vEye = Eye();
    const float fNow = static_cast<float>(GetGameTimeSec());
    // Plain icons are drawn first and additive ones over them. DrawWorldStream belongs inside the
    // loop: without it the first pass would still be pending when the second material is applied.
    for (const bool bAdditive : {false, true}) {
        ApplyMaterial(m_aiMaterials[bAdditive ? kiIconsAdd : kiIcons]);
        m_xIcons.DrawPass(m_xWorldWriter, bAdditive, vEye, fNow);
        DrawWorldStream();
    }
}

bool& CDebrisRenderer::UseAdditive()
{
    // One flag for the whole program, so both renderer instances follow the same setting. The
    // reference lets the tweak write to it directly.
    static bool s_bUseAdditive = false;
    return s_bUseAdditive;
}

void CDebrisRenderer::RenderSelection(float p_fX0, float p_fY0, float p_fX1, float p_fY1, float p_fZ, float p_fUA,
                                      float p_fVA, float p_fUB, float p_fVB)
{
    CSectionScope xScope(*this, kiSecSelection);
    if (m_pxJobStream == nullptr) {
        return;
    }
    const float afRect[5] = {p_fX0, p_fY0, p_fX1, p_fY1, p_fZ};
    // U changes fastest. With A = 0 and B = 1 the pairs are (0,0), (1,0), (0,1), (1,1).
    const float afUV[4][2] = {{p_fUA, p_fVA}, {p_fUB, p_fVA}, {p_fUA, p_fVB}, {p_fUB, p_fVB}};
    WriteScreenQuad(*m_pxJobStream, m_aiMaterials[kiSelection], afRect, afUV);
}

void CDebrisRenderer::RenderSelectionCircles(float p_fX0, float p_fY0, float p_fX1, float p_fY1, float p_fZ,
                                             const float (&p_krafUV)[4][2], bool p_bAdditive)
{
    CSectionScope xScope(*this, kiSecSelectionCircles);
    // Constructed once, on the first call, and placed before the null test so that the tweak
    // registers even while there is no job stream.
    static YTweakBool s_xUseAdditive("SelectionRender", "UseAdditive", &UseAdditive());
    if (m_pxJobStream == nullptr) {
        return;
    }
    const float afRect[5] = {p_fX0, p_fY0, p_fX1, p_fY1, p_fZ};
    // Additive drawing needs both the caller's request and the tweak. As the tweak starts off,
    // p_bAdditive alone still gives kiSelection.
    const int32_t iMaterial = m_aiMaterials[p_bAdditive && UseAdditive() ? kiSelectionAdd : kiSelection];
    WriteScreenQuad(*m_pxJobStream, iMaterial, afRect, p_krafUV);
}

void CDebrisRenderer::RenderDebrisPass(const CDragBox& p_krBox, uint32_t p_iColour, bool p_bForce)
{
    CSectionScope xScope(*this, kiSecDebris);
    if (!p_krBox.IsActive() && !p_bForce) {
        return;
    }
    ApplyStates(m_xBaseStates);
    // The writer is flushed only if an outline was written.
    if (WriteDragBoxOutline(m_xScreenLineWriter, p_krBox, p_iColour)) {
        m_xScreenLineWriter.UnlockAndFlush();
    }
}

}  // namespace Vesk
