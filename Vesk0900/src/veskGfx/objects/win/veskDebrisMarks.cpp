// Ground marks, glows and splats of the debris renderer.
#include "veskCore/veskRenderJobStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/objects/win/veskDebrisRenderer.h"
#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskDebrisVertex.h"
#include "veskGfx/veskTerrain.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cmath>
#include <utility>

namespace Vesk {

namespace {

// Draws flat effects that follow the ground: segmented circular marks, glow patches and splats.
// Marks and splats can be queued and are drawn by their flush methods, through the world stream
// and with device states set on the spot. Glows go into the job stream instead, which carries the
// material with each job. Since the world stream draws with whatever states are current, the
// immediate methods draw it before changing states and again after writing.
constexpr float kfMarkTwoPi = 6.2831855f;
// Direct3D's depth-function state and its "less" value.
constexpr uint32_t kiMarkZFunc = 23;
constexpr uint32_t kiMarkCmpLess = 2;

// Also rejects a null position, so callers can test pointer and values in one step.
bool MarkFinite(const float* p_pkfPos, float p_fSize)
{
    return p_pkfPos != nullptr && std::isfinite(p_pkfPos[0]) && std::isfinite(p_pkfPos[1]) &&
           std::isfinite(p_pkfPos[2]) && std::isfinite(p_fSize);
}

}  // namespace

// The position is copied, and must not be null. The returned pointer refers into the vector, so it
// is valid until the next mark is added or the queue is flushed.
SGroundMarkEntry* CDebrisRenderer::AddGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter,
                                                 uint32_t p_iColourA, uint32_t p_iColourB)
{
    m_vxMarks.push_back({{p_pkfPos[0], p_pkfPos[1], p_pkfPos[2]}, p_fSize, p_fInner, p_fOuter, p_iColourA, p_iColourB});
    return &m_vxMarks.back();
}

// The queue is moved to a local first, so a mark added while drawing would wait for the next flush
// instead of invalidating the loop. The clear gives the moved-from vector a defined, empty state.
void CDebrisRenderer::FlushGroundMarks()
{
    const std::vector<SGroundMarkEntry> vxMarks = std::move(m_vxMarks);
    m_vxMarks.clear();
    for (const SGroundMarkEntry& krM : vxMarks) {
        RenderGroundMark(krM.m_afPos, krM.m_fSize, krM.m_fInner, krM.m_fOuter, krM.m_iColourA, krM.m_iColourB);
    }
}

// Draws one mark as a ring of separately locked segments. An inner or outer value of exactly 0
// means two percent of the size, so size 50 gives 1.0.
void CDebrisRenderer::RenderGroundMark(const float* p_pkfPos, float p_fSize, float p_fInner, float p_fOuter,
                                       uint32_t p_iColourA, uint32_t p_iColourB)
{
    CSectionScope xScope(*this, kiSecDebris);
    if (!MarkFinite(p_pkfPos, p_fSize) || !std::isfinite(p_fInner) || !std::isfinite(p_fOuter)) {
        return;
    }
    const CDebrisGround xGround = Ground();
    const float fInner = p_fInner == 0.0f ? p_fSize * 0.02f : p_fInner;
    const float fOuter = p_fOuter == 0.0f ? p_fSize * 0.02f : p_fOuter;
    // Geometry still pending belongs to the previous states and must be drawn before they change.
    DrawWorldStream();
    if (m_xMatRenderer.Get() != nullptr) {
        // The mark states are applied after the resets, so that they are the ones in force for the
        // segments.
        m_xMatRenderer->SetMaterialByID(-1, 0, 0);
        m_xMatRenderer->ResetMaterial();
        m_xMatRenderer->SetMaterialByID(-1, 0, 0);
        m_xMatRenderer->SetMaterial(m_xMarkStates, false);
    }
    const int32_t iSegments = GroundMarkSegments(p_fSize);
    const float fLift = GroundMarkLift(p_fSize);
    const float fStep = kfMarkTwoPi / static_cast<float>(iSegments);
    // Taken once per mark, so that all its segments share one phase and fit together.
    const float fPhase = AdvanceGroundMarkPhase();
    for (int32_t i = 0; i < iSegments; ++i) {
        const SGroundMarkSegment xSeg =
            GroundMarkSegmentAt(i, fStep, fPhase, p_fSize, fInner, fOuter, p_iColourA, p_iColourB);
        RenderMarkSegment(p_pkfPos, xSeg, fStep, fLift, xGround);
    }
    // Draws the segments while the mark states are still set.
    DrawWorldStream();
}

// A segment is 9 vertices and 8 triangles. When the lock fails, that segment is logged and
// dropped, and the caller goes on with the next.
void CDebrisRenderer::RenderMarkSegment(const float* p_pkfPos, const SGroundMarkSegment& p_krSeg, float p_fStep,
                                        float p_fLift, const CDebrisGround& p_krGround)
{
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!m_xWorldWriter.Lock(9, 24, pVertices, piIndices, iBase)) {
        const Vec3 vPos(p_pkfPos[0], p_pkfPos[1], p_pkfPos[2]);
        YLogHook::Log(YLogHook::kpkDebugger, kiLogInfo, "SelC 2 %s fail", vPos.ToYStr().c_str());
        return;
    }
    WriteGroundMarkSegment(static_cast<SDebrisVertex*>(pVertices), p_pkfPos, p_krSeg, p_fStep, p_fLift, p_krGround);
    for (int32_t n = 0; n < 24; ++n) {
        // The table counts from the segment's own first vertex; the base moves it to where the
        // lock placed the segment.
        piIndices[n] = static_cast<uint16_t>(iBase + kaiGroundMarkIndices[n]);
    }
}

// Shared by the glow and splat paths, which differ in where the memory comes from. The caller must
// have obtained room for 9 vertices and 24 indices, as nothing is checked here.
void CDebrisRenderer::WritePatch(void* p_pVertices, uint16_t* p_piIndices, int32_t p_iBase, const float* p_pkfPos,
                                 float p_fHalfSize, uint32_t p_iColour, int32_t p_iCell, EGroundPatch p_eKind)
{
    WriteGroundPatch(static_cast<SDebrisVertex*>(p_pVertices), p_pkfPos, p_fHalfSize, p_iColour, p_iCell, p_eKind,
                     Ground());
    for (int32_t n = 0; n < 24; ++n) {
        p_piIndices[n] = static_cast<uint16_t>(p_iBase + kaiGroundPatchIndices[n]);
    }
}

// False means nothing was written: no job stream yet, a null or non-finite input, or no room for
// the job.
bool CDebrisRenderer::RenderGlowPatch(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour, int32_t p_iCell,
                                      EGroundPatch p_eKind, int32_t p_iMaterial)
{
    CSectionScope xScope(*this, kiSecGroundGlow);
    if (m_pxJobStream == nullptr || !MarkFinite(p_pkfPos, p_fHalfSize)) {
        return false;
    }
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!m_pxJobStream->BeginJob(kVF_PDUV1, D3DPrimitive::kiTriangleList, p_iMaterial, 0, 0, 9, 24, pVertices,
                                 piIndices, iBase)) {
        return false;
    }
    WritePatch(pVertices, piIndices, iBase, p_pkfPos, p_fHalfSize, p_iColour, p_iCell, p_eKind);
    return true;
}

// The cell selects a picture in the unit decal texture; the default glow below uses cell 0 with
// the selection material.
void CDebrisRenderer::RenderGroundGlow(int32_t p_iCell, const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour)
{
    RenderGlowPatch(p_pkfPos, p_fHalfSize, p_iColour, p_iCell, kiPatchGlow, m_aiMaterials[kiUnitDecals]);
}

void CDebrisRenderer::RenderGroundGlowDefault(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour)
{
    RenderGlowPatch(p_pkfPos, p_fHalfSize, p_iColour, 0, kiPatchDefault, m_aiMaterials[kiSelection]);
}

// Bypasses the queue and draws at once. The world stream is emptied first so that older geometry
// doesn't pick up the splat's material and depth test.
void CDebrisRenderer::RenderGroundSplat(const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour)
{
    CSectionScope xScope(*this, kiSecGroundSplat);
    if (!MarkFinite(p_pkfPos, p_fHalfSize)) {
        return;
    }
    DrawWorldStream();
    if (m_xMatRenderer.Get() != nullptr) {
        m_xMatRenderer->SetMaterialByID(m_aiMaterials[kiSelection], 0, 0);
    }
    if (Device() != nullptr) {
        // Set after the material, so a depth function chosen by the material can't replace it.
        Device()->SetRenderState(kiMarkZFunc, kiMarkCmpLess);
    }
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    if (!m_xWorldWriter.Lock(9, 24, pVertices, piIndices, iBase)) {
        return;
    }
    WritePatch(pVertices, piIndices, iBase, p_pkfPos, p_fHalfSize, p_iColour, 0, kiPatchSplat);
    DrawWorldStream();
}

// Moves the queue out before drawing, for the same reason as FlushGroundMarks.
void CDebrisRenderer::FlushGroundSplats()
{
    const std::vector<SGroundSplatEntry> vxSplats = std::move(m_vxSplats);
    m_vxSplats.clear();
    for (const SGroundSplatEntry& krS : vxSplats) {
        RenderGroundSplat(krS.m_afPos, krS.m_fSize, krS.m_iColour);
    }
}

// The job stream is created in OnPreRender once a render manager is bound, so it may still be null
// here.
void CDebrisRenderer::ResetJobStream()
{
    if (m_pxJobStream != nullptr) {
        m_pxJobStream->Reset();
    }
}

void CDebrisRenderer::FlushJobStream()
{
    if (m_pxJobStream != nullptr) {
        m_pxJobStream->Flush();
    }
}

}  // namespace Vesk
