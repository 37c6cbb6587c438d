// The shadow renderer's frame: the light camera fit, the depth pass, the
// receive pass and the debug view.
#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskFrustum.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/effects/veskShadowRenderer.h"

#include "veskCore/veskMaterialConsts.h"

#include <cmath>

namespace Vesk {

namespace {

// Fills four registers from p_iRegister on, so a matrix at 4 takes 4 to 7. The matrix is
// transposed for the shader here; callers pass it as the engine multiplies it, view first and
// projection second.
void ShadowSetRows(CShadowRendererDevice& p_rxDevice, bool p_bPixel, uint32_t p_iRegister, const Mat4& p_krxMatrix)
{
    const Mat4 xT = MatTranspose(p_krxMatrix);
    if (p_bPixel) {
        p_rxDevice.SetPixelConstant(p_iRegister, xT.m, 4);
    } else {
        p_rxDevice.SetVertexConstant(p_iRegister, xT.m, 4);
    }
}

void ShadowSet4(CShadowRendererDevice& p_rxDevice, bool p_bPixel, uint32_t p_iRegister, float p_fX, float p_fY,
                float p_fZ, float p_fW)
{
    const float afValue[4] = {p_fX, p_fY, p_fZ, p_fW};
    if (p_bPixel) {
        p_rxDevice.SetPixelConstant(p_iRegister, afValue, 1);
    } else {
        p_rxDevice.SetVertexConstant(p_iRegister, afValue, 1);
    }
}

// Corner pairs of a frustum's edges; the box's corners in frustum order.
constexpr int32_t kaiShadowEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                           {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Entry i is the box corner that matches frustum corner i, so one edge table serves both shapes.
// Edge {0, 1}, for example, joins box corners 2 and 3.
constexpr int32_t kaiShadowBoxCorner[8] = {2, 3, 0, 1, 6, 7, 4, 5};

void ShadowDrawEdges(IDebugLines& p_rxLines, const Vec3 (&p_kravCorners)[8], uint32_t p_iColour)
{
    for (const auto& krEdge : kaiShadowEdges) {
        p_rxLines.DrawGradientLine(p_kravCorners[krEdge[0]], p_kravCorners[krEdge[1]], p_iColour, p_iColour);
    }
}

// Unpacks an ARGB colour into red, green, blue, alpha order, each from 0 to 1. For 0xFF804020 the
// shifts 16, 8, 0 and 24 give about 0.50, 0.25, 0.13 and 1.
void ShadowColourFloats(uint32_t p_iColour, float (&po_rafOut)[4])
{
    const int32_t aiShift[4] = {16, 8, 0, 24};
    for (int32_t i = 0; i < 4; ++i) {
        po_rafOut[i] = static_cast<float>((p_iColour >> aiShift[i]) & 0xFFu) / 255.0f;
    }
}

}  // namespace

// ---- light frame and caster bounds ----

void CShadowRenderer::SetLightFrame(int32_t p_iSlot, const Vec3& p_krvLight, const Mat4& p_krxViewerView,
                                    const Vec3& p_krvSecond)
{
    CShadowMapSlot* pxSlot = SlotOf(p_iSlot);
    if (pxSlot == nullptr) {
        return;
    }
    // Only stored here. The matrices follow at the next ComputeLightFrustum, whereas
    // SetShadowColors sends the new direction straight away.
    pxSlot->m_vLightDir = p_krvLight;
    pxSlot->m_xViewerView = p_krxViewerView;
    pxSlot->m_vSecondDir = p_krvSecond;
}

bool CShadowRenderer::BeginCasterBounds(int32_t p_iSlot)
{
    CShadowMapSlot* pxSlot = SlotOf(p_iSlot);
    if (pxSlot == nullptr) {
        return false;
    }
    pxSlot->m_xPrevCasterBox = pxSlot->m_xCasterBox;
    // The box has to start invalid, or last round's casters would stay in the new bounds.
    pxSlot->m_xCasterBox.SetInvalid();
    return true;
}

bool CShadowRenderer::AddCasterBounds(const CAABox& p_krBox, int32_t p_iSlot)
{
    CShadowMapSlot* pxSlot = SlotOf(p_iSlot);
    if (pxSlot == nullptr) {
        return false;
    }
    pxSlot->m_xCasterBox.AddBox(p_krBox);
    return true;
}

void CShadowRenderer::EndCasterBounds(int32_t p_iSlot)
{
    CShadowMapSlot* pxSlot = SlotOf(p_iSlot);
    if (pxSlot == nullptr) {
        return;
    }
    // An empty box stays empty.
    if (pxSlot->m_xCasterBox.m_vSize.x >= 0.0f) {
        // Grown once all casters are in. A second EndCasterBounds without a new begin would grow
        // the box again.
        pxSlot->m_xCasterBox.InflateUniform(m_fAABBGrow);
    }
    pxSlot->m_xPrevCasterBox.SetInvalid();
}

void CShadowRenderer::GetLightVectors(int32_t p_iSlot, Vec3 (&po_ravLight)[2]) const
{
    const CShadowMapSlot* pkSlot = SlotOf(p_iSlot);
    // A missing slot still writes both outputs, with default vectors, so the caller never reads
    // stale values.
    po_ravLight[0] = pkSlot != nullptr ? pkSlot->m_vLightDir : Vec3();
    po_ravLight[1] = pkSlot != nullptr ? pkSlot->m_vSecondDir : Vec3();
}

void CShadowRenderer::SetLightCamera(int32_t p_iSlot, const Vec3 (&p_kravLight)[2], const Mat4& p_krxView,
                                     const Mat4& /*p_krxProjection*/)
{
    // The projection is dropped: the light's own comes from the fit, and the viewer's is asked
    // from the device when needed.
    SetLightFrame(p_iSlot, p_kravLight[0], p_krxView, p_kravLight[1]);
}

void CShadowRenderer::ApplyLightCamera(int32_t p_iSlot)
{
    // During a depth pass the slot argument is ignored, so the open pass keeps its slot and draws
    // with that slot's camera. Outside one, the slot becomes current first.
    if (!m_bRendering) {
        SelectSlot(p_iSlot);
    }
    SetLightCamera();
}

// ---- the light camera fit ----

void CShadowRenderer::ComputeLightFrustum(int32_t p_iSlot)
{
    CShadowMapSlot* pxSlot = SlotOf(p_iSlot);
    SShadowFit xFit;
    // An empty or flat caster box keeps the last light camera.
    if (pxSlot == nullptr || !ShadowFitCasterBox(pxSlot->m_xCasterBox, pxSlot->m_vLightDir, xFit)) {
        return;
    }
    CShadowMapSlot& rxSlot = *pxSlot;
    // The box fit is stored before the viewer is considered, so it stands as the result when the
    // device has no viewer to give.
    rxSlot.m_xLightView = xFit.m_xView;
    rxSlot.m_xLightProjection = xFit.m_xProjection;
    SShadowViewer xViewer;
    const bool bViewer = m_pxDevice->GetViewer(xViewer);
    // Type 4 keeps the plain box fit; the other types refine it against the viewer's camera.
    if (m_iShadowType != 4) {
        FitWithClipper(rxSlot, xViewer, bViewer);
    }
    // Multiplied only now, because the fitter works on the slot's view and projection; the planes
    // and all matrices below must agree with its result.
    const Mat4 xViewProjection = MatMultiply(rxSlot.m_xLightView, rxSlot.m_xLightProjection);
    ShadowFrustumPlanes(xViewProjection, rxSlot.m_afLightFrustum);
    CCameraParams& rxCamera = rxSlot.m_xLightCamera;
    rxCamera.m_vEye = xFit.m_vEye;
    rxCamera.m_vLookAt = xFit.m_vCentre;
    rxCamera.m_vUp = xFit.m_vUp;
    // Pi / 4, which is 45 degrees. It only fills the camera record; the projection used for
    // drawing comes from the fit.
    rxCamera.m_fFov = 0.7853982f;
    rxCamera.m_fAspect = xFit.m_fHalfW / xFit.m_fHalfH;
    rxCamera.m_fZNear = kfShadowNear;
    rxCamera.m_fZFar = kfShadowFar;
    rxSlot.m_xLightViewProjection = xViewProjection;
    rxSlot.m_xLightTransform =
        m_iShadowType == 4 ? MatMultiply(xViewProjection, ShadowTexelMatrix(rxSlot.m_iSize)) : xViewProjection;
    // Inverting the viewer's view takes a point from viewer space back to the world, and the light
    // transform then takes it to the light. SetLightFrame must therefore have stored this frame's
    // view before the fit.
    Mat4 xInverseView;
    rxSlot.m_xViewerView.Invert(xInverseView);
    rxSlot.m_xCameraToLight = MatMultiply(xInverseView, rxSlot.m_xLightTransform);
}

// Refits the slot's light view and projection to what the viewer sees, within the caster box.
// Without a viewer it changes nothing, and a pending freeze flag waits for a later fit.
void CShadowRenderer::FitWithClipper(CShadowMapSlot& p_rxSlot, const SShadowViewer& p_krViewer, bool p_bViewer)
{
    if (!p_bViewer) {
        return;
    }
    const CCameraParams& krCamera = p_krViewer.m_xCamera;
    const Vec3 vViewDir = Normalized(krCamera.m_vLookAt - krCamera.m_vEye);
    // The fitter gets the reversed, normalised direction: a stored (0, -2, 0) is passed as (0, 1,
    // 0).
    const Vec3 vLight = -Normalized(p_rxSlot.m_vLightDir);
    const Mat4 xViewProjection = MatMultiply(p_krViewer.m_xView, p_krViewer.m_xProjection);
    m_xFitter.SetSceneBox(p_rxSlot.m_xCasterBox);
    const uint32_t iFlags = m_bFrozenFlag ? 1u : 0u;
    // Types 0 and 2 use the perspective fit, and any other type that gets here the uniform one.
    if (m_iShadowType == 0 || m_iShadowType == 2) {
        m_xFitter.FitPerspective(p_rxSlot.m_xLightView, p_rxSlot.m_xLightProjection, xViewProjection, krCamera.m_vEye,
                                 vViewDir, vLight, iFlags);
    } else {
        m_xFitter.FitUniform(p_rxSlot.m_xLightView, p_rxSlot.m_xLightProjection, xViewProjection, krCamera.m_vEye,
                             vViewDir, vLight, iFlags);
    }
    // Cleared only after a fit has received it, so exactly one fit sees each freeze.
    m_bFrozenFlag = false;
}

// ---- the depth pass ----

void CShadowRenderer::RequestUpdate(int32_t /*p_iSlot*/, int32_t /*p_iUnused*/)
{
    // A request made while a depth pass is open is dropped, not kept for the next one. The slot
    // argument plays no part.
    if (m_bEnable && !m_bRendering) {
        m_bUpdateRequested = true;
    }
}

void CShadowRenderer::ApplyShadowModeTweak()
{
    const int32_t iMode = Tweaks().m_iShadowMode;
    // The textures are set up again only on a change, since the type decides whether a slot's map
    // is a depth texture or a render target.
    if (iMode != m_iShadowType) {
        SetShadowType(iMode);
        SetUpTextures();
    }
}

bool CShadowRenderer::BeginShadowMapRender(int32_t p_iSlot, float p_fNormalOffset)
{
    // Disabled shadows count as success so callers need no special case: m_bRendering stays false,
    // and the setup and end calls then return at once.
    if (!m_bEnable) {
        m_fNormalOffset = p_fNormalOffset;
        return true;
    }
    // A refused pass leaves the open one's offset alone.
    if (m_bRendering || !SelectSlot(p_iSlot)) {
        return false;
    }
    m_fNormalOffset = p_fNormalOffset;
    // The tweak may change the map's kind, which the pass must see.
    ApplyShadowModeTweak();
    // SelectSlot has succeeded by now, so -1 names an existing slot.
    CShadowMapSlot& rxSlot = *SlotOf(-1);
    // A size of 0 means the slot has no map yet, so it is made on first use.
    if (m_pxDevice->GetMapSize(m_iCurrentSlot) == 0) {
        CreateSlotMap(m_iCurrentSlot);
    }
    SShadowDepthPass xPass;
    xPass.m_iSlot = m_iCurrentSlot;
    xPass.m_bDepthTexture = ShadowUsesDepthTexture(m_iShadowType);
    // Without a request the pass draws over what the map already holds. After one request, a pass
    // for slot 0 clears and a following pass for slot 1 does not, because the flag is taken by the
    // first.
    xPass.m_bClear = m_bUpdateRequested;
    m_bUpdateRequested = false;
    xPass.m_xView = rxSlot.m_xLightView;
    xPass.m_xProjection = rxSlot.m_xLightProjection;
    xPass.m_vLightDir = rxSlot.m_vLightDir;
    for (int32_t i = 0; i < 4; ++i) {
        xPass.m_afLightAmbient[i] = m_afLightAmbient[i];
    }
    m_pxDevice->BeginDepthPass(xPass);
    // Must be set before SetupMeshShadowPass, which does nothing while no pass is open.
    m_bRendering = true;
    SetupMeshShadowPass(0.0f);
    return true;
}

void CShadowRenderer::SetLightCamera()
{
    CShadowMapSlot* pxSlot = SlotOf(-1);
    if (!m_bEnable || pxSlot == nullptr) {
        return;
    }
    // The device's view and projection and vertex registers 0 to 3 get the same matrices, so
    // geometry drawn either way lands at the same place in the map.
    m_pxDevice->SetViewProjection(pxSlot->m_xLightView, pxSlot->m_xLightProjection);
    // Stored as well as sent, because ReceiveTransform reads it when the map is applied later.
    pxSlot->m_xLightViewProjection = MatMultiply(pxSlot->m_xLightView, pxSlot->m_xLightProjection);
    ShadowSetRows(*m_pxDevice, false, 0, pxSlot->m_xLightViewProjection);
    const Vec3& krvEye = pxSlot->m_xLightCamera.m_vEye;
    ShadowSet4(*m_pxDevice, true, 0, krvEye.x, krvEye.y, krvEye.z, 0.0f);
}

void CShadowRenderer::SetupMeshShadowPass(float p_fAlphaReference)
{
    CShadowMapSlot* pxSlot = SlotOf(-1);
    if (!m_bEnable || !m_bRendering || pxSlot == nullptr) {
        return;
    }
    m_pxDevice->ApplyDepthStates();
    ShadowSetRows(*m_pxDevice, false, 0, MatMultiply(pxSlot->m_xLightView, pxSlot->m_xLightProjection));
    const Vec3& krvEye = pxSlot->m_xLightCamera.m_vEye;
    ShadowSet4(*m_pxDevice, true, 0, krvEye.x, krvEye.y, krvEye.z, 0.0f);
    const float fTweak = Tweaks().m_fMeshVertexOffset;
    // The debug value wins unless it is zero. With the tweak at 0 and a pass begun with -0.3, all
    // three components sent are -0.3.
    const float fOffset = fTweak != 0.0f ? fTweak : m_fNormalOffset;
    ShadowSet4(*m_pxDevice, false, 52, fOffset, fOffset, fOffset, 0.0f);
    // Pixel constant 1 carries the bias here but the map size in the receive pass, so each pass
    // has to write it anew.
    ShadowSet4(*m_pxDevice, true, 1, -m_fDepthBias, 0.0f, 0.0f, 0.0f);
    ShadowSet4(*m_pxDevice, true, 9, p_fAlphaReference, 0.0f, 0.0f, 0.0f);
}

void CShadowRenderer::EndShadowMapRender()
{
    // An end without an open pass is ignored, which lets callers pair it with a begin that was
    // disabled or refused.
    if (!m_bEnable || !m_bRendering) {
        return;
    }
    m_pxDevice->EndDepthPass();
    m_bRendering = false;
}

// ---- the receive pass ----

void CShadowRenderer::BeginShadowReceive(int32_t p_iMode, int32_t p_iSlot)
{
    // The landscape's pages bind no map of their own.
    BeginShadowReceive(0, p_iSlot, 0, true, true);
    (void)p_iMode;
    // Needs the stage that the call above sets. If that call was refused, this one returns too and
    // no map is bound.
    BindShadowMap(true, true);
}

void CShadowRenderer::BeginShadowReceive(int32_t p_iMode, int32_t p_iSlot, int32_t /*p_iUnused*/, bool p_bFixedFunction,
                                         bool p_bDetail)
{
    if (!m_bEnable) {
        return;
    }
    // Kept for ShadowColourNow, which compares it with 2 on each colour update.
    m_iReceiveMode = p_iMode;
    // The map goes on stage 2, the third unit, so a device with fewer than three cannot take it.
    // EndShadowReceive makes the same test, so a begin refused here has no device state restored
    // for it.
    if (m_bRendering || m_pxDevice->GetTextureUnits() < 3) {
        return;
    }
    SelectSlot(p_iSlot);
    CShadowMapSlot* pxSlot = SlotOf(-1);
    m_iBoundStage = CShadowRendererDevice::kiReceiveStage;
    m_bReceiveDetail = p_bDetail;
    // With no slot the pass still opens, with an identity matrix and size 0, so that the matching
    // end has something to restore.
    const Mat4 xCameraToLight = pxSlot != nullptr ? pxSlot->m_xCameraToLight : MatIdentity();
    // The pixel shader follows the shadow type and the slope bias setting; the vertex shader is 4
    // with detail and 5 without.
    m_pxDevice->BeginReceive(p_bFixedFunction, xCameraToLight,
                             ShadowReceivePixelShader(m_iShadowType, m_bSlopeBiasShader), p_bDetail ? 4 : 5);
    const float fSize = pxSlot != nullptr ? static_cast<float>(pxSlot->m_iSize) : 0.0f;
    const SShadowTweaks& krTweaks = Tweaks();
    ShadowSet4(*m_pxDevice, true, 1, fSize, fSize, 0.0f, 0.0f);
    // The clamp goes in x and the slope bias in z, by default (2.5, 0, 0.25, 0).
    ShadowSet4(*m_pxDevice, true, 3, m_fSlopeBiasClamp, 0.0f, m_fSlopeBias, 0.0f);
    ShadowSet4(*m_pxDevice, true, 7, krTweaks.m_fBiasModifierClamp, krTweaks.m_fBiasModifierBase, m_fFadeStart,
               ShadowFadeFactor(m_fFadeStart, m_fFadeEnd));
    const float fScale = ShadowSampleScale(krTweaks.m_fSampleScale, pxSlot != nullptr ? pxSlot->m_iSize : 0);
    ShadowSet4(*m_pxDevice, true, 13, fScale, fScale, fScale, fScale);
    ShadowSet4(*m_pxDevice, false, 18, 1.0f, 1.0f, 1.0f, 1.0f);
    SetShadowColors(p_bDetail, true);
    m_bReceiving = true;
}

void CShadowRenderer::AmbientNow(float (&po_rafOut)[4]) const
{
    // Without a light renderer the ambient is opaque black, which unpacks to (0, 0, 0, 1).
    ShadowColourFloats(m_xLights.Get() != nullptr ? m_xLights->m_iAmbientColor : 0xFF000000u, po_rafOut);
}

void CShadowRenderer::ShadowColourNow(float (&po_rafOut)[4]) const
{
    float afAmbient[4];
    AmbientNow(afAmbient);
    // Worked out afresh on each call, so changes to the ambient light or the intensity show at the
    // next bind.
    ShadowColour(afAmbient, m_iReceiveMode == 2 && m_bDifferentColours, m_fIntensity, po_rafOut);
}

// Writes pixel constants 0 to 2: the light's eye, the map size and the shadow colour. Both bind
// methods need them, so a change here affects landscape and meshes alike.
void CShadowRenderer::SetEyeAndSizeConstants(const CShadowMapSlot& p_krSlot)
{
    const Vec3& krvEye = p_krSlot.m_xLightCamera.m_vEye;
    ShadowSet4(*m_pxDevice, true, 0, krvEye.x, krvEye.y, krvEye.z, 0.0f);
    const float fSize = static_cast<float>(p_krSlot.m_iSize);
    ShadowSet4(*m_pxDevice, true, 1, fSize, fSize, 0.0f, 0.0f);
    float afColour[4];
    ShadowColourNow(afColour);
    m_pxDevice->SetPixelConstant(2, afColour, 1);
}

// Shaders 5, 17 and 18 map clip space to the map themselves, so they take
// the light view-projection without the texel matrix; shader 21 only
// divides by w before its compare lookup, so its depth types take the
// texel matrix with the depth unchanged.
Mat4 CShadowRenderer::ReceiveTransform(const CShadowMapSlot& p_krSlot) const
{
    if (ShadowUsesDepthTexture(m_iShadowType)) {
        return MatMultiply(p_krSlot.m_xLightViewProjection, ShadowTexelMatrix(p_krSlot.m_iSize, 0.0f));
    }
    // Uses the plain view-projection and not m_xLightTransform, which already contains the texel
    // matrix for type 4.
    return p_krSlot.m_xLightViewProjection;
}

void CShadowRenderer::SetShadowColors(bool p_bDetail, bool p_bLightColours)
{
    CShadowMapSlot* pxSlot = SlotOf(-1);
    SShadowViewer xViewer;
    // Without a viewer none of the constants are sent, so the shader keeps those of the last
    // successful call.
    if (pxSlot == nullptr || !m_pxDevice->GetViewer(xViewer)) {
        return;
    }
    // Registers 0 to 3 take a point to the viewer's screen and 4 to 7 take the same point to the
    // light. Both matrices start from world space, so the geometry must be in world space too.
    ShadowSetRows(*m_pxDevice, false, 0, MatMultiply(xViewer.m_xView, xViewer.m_xProjection));
    ShadowSetRows(*m_pxDevice, false, 4, ReceiveTransform(*pxSlot));
    const Vec3& krvEye = xViewer.m_xCamera.m_vEye;
    ShadowSet4(*m_pxDevice, false, 10, krvEye.x, krvEye.y, krvEye.z, 1.0f);
    ShadowSet4(*m_pxDevice, true, 10, krvEye.x, krvEye.y, krvEye.z, 1.0f);
    const float fSpan = xViewer.m_fFogEnd - xViewer.m_fFogStart;
    if (xViewer.m_bFog && fSpan != 0.0f) {
        // These are the two terms of linear fog, y - x * distance. Start 50 and end 150 give 0.01
        // and 1.5, which makes 1 at distance 50, 0.5 at 100 and 0 at 150.
        ShadowSet4(*m_pxDevice, false, 9, 1.0f / fSpan, xViewer.m_fFogEnd / fSpan, 0.0f, 0.0f);
    } else {
        // The same formula then gives 1 at any distance, meaning no fog. This branch also catches
        // equal start and end, which would divide by zero.
        ShadowSet4(*m_pxDevice, false, 9, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    float afAmbient[4];
    AmbientNow(afAmbient);
    if (p_bLightColours) {
        ShadowSet4(*m_pxDevice, false, 11, afAmbient[0], afAmbient[1], afAmbient[2], afAmbient[3]);
    } else {
        // White leaves the colour unchanged where it is multiplied in.
        ShadowSet4(*m_pxDevice, false, 11, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    const Vec3& krvLight = pxSlot->m_vLightDir;
    ShadowSet4(*m_pxDevice, false, 12, krvLight.x, krvLight.y, krvLight.z, 0.0f);
    float afSun[4];
    // Falls back to white without a light renderer. The alpha unpacked here is not used; the line
    // below sends 1.
    ShadowColourFloats(m_xLights.Get() != nullptr ? m_xLights->m_xSun.m_iDiffuse : 0xFFFFFFFFu, afSun);
    ShadowSet4(*m_pxDevice, false, 13, afSun[0], afSun[1], afSun[2], 1.0f);
    // Pixel constant 0 gets the light's eye here, while constant 10 above holds the viewer's.
    SetEyeAndSizeConstants(*pxSlot);
    // The sign alone tells detail from no detail.
    ShadowSet4(*m_pxDevice, true, 4, p_bDetail ? 1.0f : -1.0f, 0.0f, 0.0f, 0.0f);
}

void CShadowRenderer::BindShadowMap(bool p_bDetail, bool p_bLightColours)
{
    if (!m_bEnable || m_bRendering || m_iBoundStage < 0 || !m_pxDevice->IsReady()) {
        return;
    }
    if (SlotOf(-1) == nullptr) {
        // With no slot the stage is emptied, so a texture left there by an earlier draw is not
        // taken for the shadow map.
        m_pxDevice->UnbindStage(m_iBoundStage);
        return;
    }
    m_pxDevice->BindMap(m_iCurrentSlot, m_iBoundStage);
    SetShadowColors(p_bDetail, p_bLightColours);
}

void CShadowRenderer::BindShadowMapForMesh()
{
    CShadowMapSlot* pxSlot = SlotOf(-1);
    // Unlike BindShadowMap, a missing slot leaves the stage as it is.
    if (!m_bEnable || m_bRendering || m_iBoundStage < 0 || !m_pxDevice->IsReady() || pxSlot == nullptr) {
        return;
    }
    m_pxDevice->BindMap(m_iCurrentSlot, m_iBoundStage);
    // Meshes take the light matrix in registers 48 to 51, not 4 to 7, and the viewer, fog and
    // light constants are left alone.
    ShadowSetRows(*m_pxDevice, false, 48, ReceiveTransform(*pxSlot));
    SetEyeAndSizeConstants(*pxSlot);
}

void CShadowRenderer::EndShadowReceive(int32_t /*p_iUnused*/, bool p_bFixedFunction)
{
    // The flag passed here should match the one given to BeginShadowReceive, since the device
    // saves and restores the fixed-function state by it.
    if (!m_bEnable || m_bRendering || m_pxDevice->GetTextureUnits() < 3) {
        return;
    }
    m_pxDevice->EndReceive(p_bFixedFunction);
    // Turns later bind calls into no-ops until the next receive pass begins.
    m_iBoundStage = -1;
    m_bReceiving = false;
}

// ---- the debug view ----

void CShadowRenderer::FreezeFrustum(const CShadowMapSlot& p_krSlot)
{
    // Copies the planes and the box, so the frozen shapes stay put while the slot is fitted again
    // for later frames.
    ShadowFrustumPlanes(p_krSlot.m_xLightTransform, m_afFrozenPlanes);
    m_xFrozenBox = p_krSlot.m_xCasterBox;
    m_bFrozen = true;
    m_bFrozenFlag = true;
    // Left set, it would take a new copy on every call and nothing would appear frozen.
    Tweaks().m_bFreezeFrustum = false;
}

void CShadowRenderer::RenderDebug(int32_t p_iSlot)
{
    const CShadowMapSlot* pkSlot = SlotOf(p_iSlot);
    if (!m_bEnable || m_bRendering || pkSlot == nullptr || !m_bDebug) {
        return;
    }
    IDebugLines* pxLines = m_pxDevice->GetDebugLines();
    if (pxLines == nullptr) {
        return;
    }
    // The device is given a real slot index, so -1 is replaced by the current slot first.
    m_pxDevice->DrawMapQuad(p_iSlot == -1 ? m_iCurrentSlot : p_iSlot);
    SShadowTweaks& rxTweaks = Tweaks();
    // Handled before the drawing below, so a freeze is visible in the same call.
    if (rxTweaks.m_bFreezeFrustum) {
        FreezeFrustum(*pkSlot);
    }
    if (rxTweaks.m_bRenderFrustum && m_bFrozen) {
        CFrustum xFrustum;
        for (int32_t i = 0; i < CFrustum::kiNumPlanes; ++i) {
            const float* pkfP = m_afFrozenPlanes[i];
            // All four values are divided by the normal's length, which keeps the plane where it
            // is: (0, 0, 2, 6) becomes normal (0, 0, 1) with distance 3. A zero normal leaves the
            // default plane instead of dividing by zero.
            const float fLength = std::sqrt(pkfP[0] * pkfP[0] + pkfP[1] * pkfP[1] + pkfP[2] * pkfP[2]);
            CPlane xPlane;
            if (fLength > 0.0f) {
                xPlane.m_vNormal = Vec3(pkfP[0] / fLength, pkfP[1] / fLength, pkfP[2] / fLength);
                xPlane.m_fD = pkfP[3] / fLength;
            }
            xFrustum.SetPlane(i, xPlane);
        }
        Vec3 avCorners[8];
        xFrustum.ComputeCorners(avCorners);
        ShadowDrawEdges(*pxLines, avCorners, 0xFFFFFFFFu);
        // The corner array is reused for the frozen caster box, put in frustum order so the same
        // edges apply. The frustum is drawn in white and the box in red.
        for (int32_t i = 0; i < 8; ++i) {
            avCorners[i] = m_xFrozenBox.GetCorner(kaiShadowBoxCorner[i]);
        }
        ShadowDrawEdges(*pxLines, avCorners, 0xFFFF0000u);
    }
    // Type 4 never runs the fitter, so any bodies it holds would come from an earlier type.
    if (m_iShadowType != 4) {
        m_xFitter.DrawDebugBodies(*pxLines);
    }
}

}  // namespace Vesk
