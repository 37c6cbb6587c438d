/*
 * Draws the sky each frame and passes its colours on to the lights, the shadow module and the fog.
 * OnPreRender stores the camera, view direction, sea level and view depth that the later passes
 * share, and PresentPass then runs the passes in a fixed order. The same pass methods serve the
 * water reflection, with the flipped flag choosing buffers and mirroring directions. Vertices are
 * built in member arrays and handed to a device object that keeps the buffers, so the passes make
 * no platform calls. Outside Windows that device does nothing, yet the light and fog values are
 * still worked out.
 */
#include "veskGfx/effects/veskSkyRenderer.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskLightRenderer.h"
#include "veskCore/veskSkyModules.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include "yem/yPropDB.h"
#include "yem/yRandom.h"
#include "yem/yTweakHub.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

struct SSkyCloudTweaks
{
    // The tweak menu writes straight into these fields and SimpleCloudPass reads them on each run,
    // so a change shows in the next cloud pass.
    bool m_bNoTexture = false;
    bool m_bShowAll = false;
    float m_fFadeScale = 50.0f;
};

SSkyCloudTweaks& SkyCloudTweaks()
{
    // The tweaks keep pointers into this struct, so it has to be static as well. Registration
    // happens on the first call, which comes from the first cloud pass that gets as far as
    // drawing.
    static SSkyCloudTweaks s_xTweaks;
    static YTweakBool s_xNoTexture("RenderClouds", "No texture", &s_xTweaks.m_bNoTexture);
    static YTweakBool s_xShowAll("RenderClouds", "Show all clouds", &s_xTweaks.m_bShowAll);
    static YTweakFloat s_xFade("RenderClouds", "Fade horizon scale", &s_xTweaks.m_fFadeScale, 1.0f, 600.0f, 5.0f);
    return s_xTweaks;
}

// Exact comparison without a tolerance: the smallest camera turn counts as a change and makes the
// dome cache miss.
bool SkySameVec(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x == p_krvB.x && p_krvA.y == p_krvB.y && p_krvA.z == p_krvB.z;
}

// A sprite whose elevation is below this is skipped. The limit lies under zero, so a sprite
// centred slightly below the horizon is still drawn.
constexpr float kfSpriteLowest = -0.3f;

}  // namespace

CSkyRenderer::CSkyRenderer(float p_fWidth, float p_fHeight, std::unique_ptr<CSkyRendererDevice> p_pxDevice)
    : m_pxDevice(p_pxDevice != nullptr ? std::move(p_pxDevice) : CSkyRendererDevice::Create())
{
    // The sun pass divides by the width.
    m_xScreen.m_fWidth = p_fWidth >= 1.0f ? p_fWidth : 1.0f;
    // A NaN fails the comparison too, so it ends as 1 like any size that is too small.
    m_xScreen.m_fHeight = p_fHeight >= 1.0f ? p_fHeight : 1.0f;
    // The factor is 1/800: a screen 800 wide gives scale 1, one 1600 wide gives 2.
    m_xScreen.m_fSpriteScale = m_xScreen.m_fWidth * 0.00125f;
    // Both grids start out the same; RebuildDome later colours them separately. They need the
    // clamped size, so this follows the checks above.
    SkyDomeGrid(m_xScreen.m_fWidth, m_xScreen.m_fHeight, m_axDome);
    SkyDomeGrid(m_xScreen.m_fWidth, m_xScreen.m_fHeight, m_axFlippedDome);
    SkyDomeIndices(m_aiDomeIndices);
}

CSkyRenderer::~CSkyRenderer()
{
    // The sprite list was given this renderer as its host, so it goes first, while the device is
    // still there.
    m_pxCloudSprites.reset();
    m_pxDevice->ReleaseBuffers();
}

// Binds the modules before anything that reads them: the cloud layer test, the cloud count and
// InitVBuffers all ask the sky manager. A missing sky is reported and start-up goes on, with the
// passes checking for it themselves. The started state is set last, when the buffers exist.
void CSkyRenderer::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_pxDevice->Bind(this, iRow);
    if (!m_xSky.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText(CSkyRendererDevice::kpkNeedsSky);
    }
    m_xLights.Bind(iRow, this);
    m_xShadow.Bind(iRow, this);
    ReadConfig(nullptr);
    // The sprite list is made only here, so a sky manager without a cloud layer at this point
    // leaves CloudLayerPass idle until the next OnInit.
    if (m_xSky.Get() != nullptr && m_xSky->HasCloudLayer()) {
        m_pxCloudSprites = std::make_unique<CCloudSpriteList>(this);
    }
    // Remembering the count now keeps the first SimpleCloudPass from taking it for a change and
    // rebuilding the buffers just made.
    m_iCloudBufferCount = m_xSky.Get() != nullptr ? static_cast<int32_t>(m_xSky->GetSimpleClouds().size()) : 0;
    InitVBuffers();
    m_pxDevice->BuildDomeStates();
    m_bFlippedPass = false;
    SetState(kiStarted);
}

// Undoes OnInit. The buffers and sprite streams are given up while the device is still bound, and
// the module references are emptied last, after which the sprite host methods answer with their
// values for a missing sky.
void CSkyRenderer::OnDone()
{
    SetState(0);
    m_pxDevice->ReleaseBuffers();
    if (m_pxCloudSprites != nullptr) {
        m_pxCloudSprites->Release();
    }
    WriteConfig(nullptr);
    m_pxDevice->Unbind();
    m_xSky = CModuleRef<CSkyMgr>();
    m_xLights = CModuleRef<CLightRenderer>();
    m_xShadow = CModuleRef<CShadowModule>();
}

bool CSkyRenderer::WriteConfig(CPropDB::CNode* p_pxNode)
{
    if (!CModule::WriteConfig(p_pxNode)) {
        return false;
    }
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    if (pxNode != nullptr) {
        pxNode->SetValueI("EnableLensflares", m_bLensflares ? 1 : 0);
    }
    return true;
}

void CSkyRenderer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    CPropDB::CNode* pxNode = ConfigNodeOf(p_pxNode);
    // Lens flares stay off when there is no config node or no entry.
    m_bLensflares = pxNode != nullptr && pxNode->GetValueI("EnableLensflares", 0) != 0;
}

void CSkyRenderer::OnPreRender(CUpdateContext& /*p_rxCtx*/, CRenderContext& p_rxRCtx)
{
    // When no camera is delivered, the previous camera and view direction stay in use.
    if (m_pxDevice->GetCamera(m_xCamera)) {
        const Vec3 vDelta(m_xCamera.m_vLookAt.x - m_xCamera.m_vEye.x, m_xCamera.m_vLookAt.y - m_xCamera.m_vEye.y,
                          m_xCamera.m_vLookAt.z - m_xCamera.m_vEye.z);
        m_vViewDir = vDelta;
        m_vViewDir.Normalize();
    }
    m_fReflectionHeight = p_rxRCtx.m_fSeaLevel;
    m_fFar = p_rxRCtx.m_fViewDepth;
    // Both flags hold for one frame: SunPass sets the first again only if its quad is drawn, and
    // the second lets RebuildDome succeed at most once per frame.
    m_bSunVisible = false;
    m_bDomeBuilt = false;
    if (m_pxCloudSprites != nullptr) {
        // Gathering comes after the camera update because the list gets its view from this
        // renderer through GetSpriteView.
        m_pxCloudSprites->Gather();
    }
}

void CSkyRenderer::OnPostRender(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    m_pxDevice->FlushStreams();
}

void CSkyRenderer::PresentPass(CUpdateContext& /*p_rxCtx*/, CRenderContext& /*p_rxRCtx*/)
{
    // The reflection filter may have left the flag set from its own calls.
    m_bFlippedPass = false;
    DomePass();
    LightAndFogPass();
    SunPass();
    MoonPass();
    CloudLayerPass();
    // What the cloud layer put into the streams has to be sent before the simple clouds, which are
    // drawn directly from their own buffers.
    m_pxDevice->FlushStreams();
    SimpleCloudPass();
    // This relies on LightAndFogPass having run, since FogSwitchedOn reads the fog flag set there.
    m_pxDevice->ApplyClosingStates(FogSwitchedOn());
}

void CSkyRenderer::OnResetReleaseRessources()
{
    m_pxDevice->ReleaseBuffers();
    // With -1 the next BuildClouds defines the ceiling texture again.
    m_iCeilingTexture = -1;
}

void CSkyRenderer::OnResetRecreateRessources()
{
    InitVBuffers();
    // Forces the next DomePass to colour the grid afresh, even if the camera has not moved.
    m_bCacheValid = false;
}

void CSkyRenderer::SetReflectionScale(float p_fX, float p_fY)
{
    m_xScreen.m_afReflectionScale[0] = p_fX;
    m_xScreen.m_afReflectionScale[1] = p_fY;
}

// A cloud texture of -1 keeps SimpleCloudPass from drawing. A ceiling texture other than -1 is
// kept by BuildClouds, which defines its own only when none is set.
void CSkyRenderer::SetCloudTextures(int32_t p_iCloud, int32_t p_iCeiling)
{
    m_iCloudTexture = p_iCloud;
    m_iCeilingTexture = p_iCeiling;
}

const std::vector<SSkyCloudVertex>& CSkyRenderer::GetCloudVertices(ESkyClouds p_eKind) const
{
    return m_avxClouds[p_eKind];
}

// Creates the dome buffers first and stops at the first failure, so without a dome no clouds are
// built. The flipped buffers are made only if the flipped sky is enabled at this moment; switching
// it on later takes effect for them at the next call.
void CSkyRenderer::InitVBuffers()
{
    if (!m_pxDevice->CreateDome(false, m_axDome, m_aiDomeIndices)) {
        return;
    }
    if (m_bFlippedSky && !m_pxDevice->CreateDome(true, m_axFlippedDome, m_aiDomeIndices)) {
        return;
    }
    BuildClouds();
}

void CSkyRenderer::BuildClouds()
{
    // Cleared before any check, so every early return leaves the arrays empty, which is what
    // SimpleCloudPass tests before drawing.
    for (std::vector<SSkyCloudVertex>& rvxClouds : m_avxClouds) {
        rvxClouds.clear();
    }
    m_viCloudIndices.clear();
    CSkyMgr* pxSky = m_xSky.Get();
    if (pxSky == nullptr || !pxSky->m_bSimpleClouds || pxSky->GetSimpleClouds().empty()) {
        return;
    }
    const std::vector<SSimpleCloud>& krvxClouds = pxSky->GetSimpleClouds();
    const int32_t n = static_cast<int32_t>(krvxClouds.size());
    if (!m_pxDevice->CreateClouds(SC_Normal, n) ||
        (m_bFlippedSky && (!m_pxDevice->CreateClouds(SC_Ceiling, n) || !m_pxDevice->CreateClouds(SC_Flipped, n)))) {
        return;
    }
    if (!m_bAtlasFilled) {
        SkyCloudAtlas(m_xAtlas);
        m_bAtlasFilled = true;
    }
    for (std::vector<SSkyCloudVertex>& rvxClouds : m_avxClouds) {
        // Each cloud is a quad of four vertices and six indices: cloud 2 starts at vertex 8 and
        // index 12. The normal and flipped quads stay blank here and are filled on each pass.
        rvxClouds.assign(static_cast<size_t>(n) * 4, SSkyCloudVertex{});
    }
    m_viCloudIndices.resize(static_cast<size_t>(n) * 6);
    for (int32_t i = 0; i < n; ++i) {
        // The clamp keeps the index inside the atlas: -1 becomes 0 and 20 becomes 13.
        const SSkyRect& krRect = m_xAtlas[static_cast<size_t>(std::clamp(krvxClouds[i].m_iTexture, 0, 13))];
        SkyQuadIndices(i, &m_viCloudIndices[static_cast<size_t>(i) * 6]);
        // Ceiling quads get a random place once per build and keep it, so every rebuild scatters
        // them anew.
        const uint16_t iX = static_cast<uint16_t>(g_xRandom.Rand() & 0xFFFFu);
        const uint16_t iY = static_cast<uint16_t>(g_xRandom.Rand() & 0xFFFFu);
        SkyCeilingQuad(iX, iY, krvxClouds[i].m_fSize, krRect, &m_avxClouds[SC_Ceiling][static_cast<size_t>(i) * 4]);
    }
    if (m_iCeilingTexture == -1) {
        m_iCeilingTexture = m_pxDevice->DefineTexture(kpkCeilingTexture, kpkCeilingFile);
    }
}

bool CSkyRenderer::DomeCacheHolds(uint32_t p_iBase, uint32_t p_iTick) const
{
    // The unsigned tick difference survives the counter's wrap: cached at 0xFFFFFFF0 and asked at
    // 0x10 it gives 32 ms. An age of 250 still holds, 251 does not. The time limit also picks up
    // changes that the compared values don't show.
    return m_bCacheValid && SkySameVec(m_vViewDir, m_vCacheView) && SkySameVec(m_xCamera.m_vUp, m_vCacheUp) &&
           m_fCacheWidth == m_xScreen.m_fWidth && m_iCacheBase == p_iBase && p_iTick - m_iCacheTick <= kiCacheMs;
}

void CSkyRenderer::RebuildDome()
{
    const CCameraView* pkView = m_pxDevice->GetView();
    if (pkView == nullptr || m_xSky.Get() == nullptr) {
        return;
    }
    // Only the upright colouring sets the row limit; the flipped dome is drawn whole. Both are
    // coloured together, so a reflection pass and the main pass of one frame share one rebuild.
    m_iRowLimit = SkyDomeColour(*pkView, m_xScreen.m_fWidth, m_xScreen.m_fHeight, *m_xSky.Get(), false, m_axDome);
    if (m_bFlippedSky) {
        SkyDomeColour(*pkView, m_xScreen.m_fWidth, m_xScreen.m_fHeight, *m_xSky.Get(), true, m_axFlippedDome);
    }
    m_bDomeBuilt = true;
}

void CSkyRenderer::DomePass()
{
    if (m_bFlippedPass && !m_bFlippedSky) {
        return;
    }
    const uint32_t iBase = m_xSky.Get() != nullptr ? m_xSky->GetRowColor(CSkyMgr::kiRowBase) : 0;
    const uint32_t iTick = m_pxDevice->GetTick();
    if (!DomeCacheHolds(iBase, iTick)) {
        // The key is stored on every miss, even if the dome was already built this frame, so the
        // new age counts from now.
        m_bCacheValid = true;
        m_vCacheView = m_vViewDir;
        m_vCacheUp = m_xCamera.m_vUp;
        m_fCacheWidth = m_xScreen.m_fWidth;
        m_iCacheBase = iBase;
        m_iCacheTick = iTick;
        if (!m_bDomeBuilt) {
            RebuildDome();
        }
    }
    if (!m_pxDevice->HasDome(m_bFlippedPass)) {
        return;
    }
    if (m_bFlippedPass) {
        // A grid row has 40 triangles, so 800 covers all 20 rows, while a row limit of 5 draws
        // 200.
        m_pxDevice->DrawDome(true, m_axFlippedDome, 800);
    } else {
        m_pxDevice->DrawDome(false, m_axDome, m_iRowLimit * 40);
    }
}

void CSkyRenderer::LightAndFogPass()
{
    CLightRenderer* pxLights = m_xLights.Get();
    CSkyMgr* pxSky = m_xSky.Get();
    if (pxLights == nullptr || pxLights->GetState() != kiStarted || pxSky == nullptr) {
        return;
    }
    const uint32_t iAmbient = pxSky->GetRowColor(CSkyMgr::kiRowAmbient);
    // The lights and the shadow module get the same ambient colour, so lit and shadowed surfaces
    // agree.
    pxLights->m_iAmbientColor = iAmbient;
    if (m_xShadow.Get() != nullptr && m_xShadow->GetState() == kiStarted) {
        m_xShadow->SetLightAmbient(iAmbient);
    }
    const uint32_t iBase = pxSky->GetRowColor(CSkyMgr::kiRowBase);
    float fStart = 0.0f;
    float fEnd = 0.0f;
    m_xFog.Distances(iBase, m_vViewDir, m_fFar, fStart, fEnd);
    CFogSettings& rxFog = pxLights->m_xFog;
    // With fog disabled by config the settings stay untouched, but ApplyFog still runs.
    if (!rxFog.m_bDisabledByConfig) {
        rxFog.m_fStart = fStart;
        rxFog.m_fEnd = fEnd;
        // The fog colour is the sky's base row made opaque, so distant objects fade into the sky:
        // 0x00336699 becomes 0xFF336699.
        rxFog.m_iColor = iBase | 0xFF000000u;
        rxFog.m_bEnabled = true;
        rxFog.m_bApplied = false;
    }
    pxLights->ApplyFog();
}

bool CSkyRenderer::FogSwitchedOn()
{
    CLightRenderer* pxLights = m_xLights.Get();
    return pxLights != nullptr && pxLights->GetState() == kiStarted && pxLights->m_xFog.m_bEnabled;
}

void CSkyRenderer::SunPass()
{
    CSkyMgr* pxSky = m_xSky.Get();
    if (pxSky == nullptr) {
        return;
    }
    CLightRenderer* pxLights = m_xLights.Get();
    // The light is updated even when the sun sprite is missing, hidden or too low. Its direction
    // comes from the manager's lighting sun, which is a separate object from the sprite.
    if (pxLights != nullptr && pxLights->GetState() == kiStarted) {
        pxLights->m_xSun.m_iAmbient = pxSky->GetRowColor(CSkyMgr::kiRowAmbient);
        pxLights->m_xSun.m_iDiffuse = pxSky->GetRowColor(CSkyMgr::kiRowSunLight);
        pxLights->m_xSun.m_vDirection = SkySunLightDirection(pxSky->GetSunDirection());
    }
    DrawSpritePass(pxSky->GetSunSprite(), "Sky.Sun", true);
}

void CSkyRenderer::MoonPass()
{
    if (m_xSky.Get() != nullptr) {
        DrawSpritePass(m_xSky->GetMoon(), "Sky.Moon", false);
    }
}

void CSkyRenderer::DrawSpritePass(SSkySprite* p_pxSprite, const char* p_pkSection, bool p_bSun)
{
    const CCameraView* pkView = m_pxDevice->GetView();
    if (p_pxSprite == nullptr || m_bSpritesHidden || p_pxSprite->m_fElevation < kfSpriteLowest || pkView == nullptr) {
        return;
    }
    // A copy, so mirroring it for the reflection leaves the sprite's stored direction alone.
    Vec3 vDir = p_pxSprite->GetDirection();
    if (m_bFlippedPass) {
        vDir.z = -vDir.z;
    }
    // Placing the sprite relative to the eye makes it stay put in the sky however far the camera
    // travels.
    const Vec3 vPoint(m_xCamera.m_vEye.x + vDir.x, m_xCamera.m_vEye.y + vDir.y, m_xCamera.m_vEye.z + vDir.z);
    m_xScreen.m_bFlipped = m_bFlippedPass;
    SSkySpriteQuad xQuad;
    if (!SkySpriteQuad(SkyProjectClip(vPoint, pkView->GetScreenMatrix()), p_pxSprite->m_fSize, m_xScreen, xQuad)) {
        return;
    }
    // The copy texture is used only in the flipped pass and only if there is one; otherwise both
    // passes share the sprite's own texture.
    const int32_t iTexture =
        m_bFlippedPass && p_pxSprite->m_iTextureCopy != -1 ? p_pxSprite->m_iTextureCopy : p_pxSprite->m_iTexture;
    m_pxDevice->DrawSprite(p_pkSection, iTexture, xQuad.m_axVertices);
    if (!p_bSun) {
        return;
    }
    // From here on the sun's screen data is kept for the flare getters. A sun that was rejected
    // above never gets here, so its old position stays but IsSunVisible does not report it on that
    // account.
    m_bSunVisible = true;
    m_vSunScreen = xQuad.m_vScreen;
    m_vSunOffset = xQuad.m_vOffset;
    std::copy(xQuad.m_aiRect, xQuad.m_aiRect + 4, m_aiSunRect);
    m_iFlareIntensity = xQuad.m_iFlare;
}

void CSkyRenderer::CloudLayerPass()
{
    if (m_pxCloudSprites != nullptr) {
        m_pxCloudSprites->Render();
    }
}

void CSkyRenderer::SimpleCloudPass()
{
    CSkyMgr* pxSky = m_xSky.Get();
    if (pxSky == nullptr || !pxSky->m_bSimpleClouds || m_iCloudTexture == -1) {
        return;
    }
    const int32_t n = static_cast<int32_t>(pxSky->GetSimpleClouds().size());
    // ReleaseBuffers drops the domes as well, so InitVBuffers has to recreate everything, not just
    // the clouds. The count is stored first, so a failed build is not repeated on every frame.
    if (n != m_iCloudBufferCount) {
        m_pxDevice->ReleaseBuffers();
        m_iCloudBufferCount = n;
        InitVBuffers();
    }
    if (n == 0 || m_avxClouds[SC_Normal].empty() || (m_bFlippedPass && !m_bFlippedSky)) {
        return;
    }
    const SSkyCloudTweaks& krTweaks = SkyCloudTweaks();
    // The device is told to leave out the texture only in the upright pass, while the quad builder
    // below gets the tweak in both.
    m_pxDevice->OpenClouds(m_iCloudTexture, krTweaks.m_bNoTexture && !m_bFlippedPass, m_xCamera);
    SSkyCloudLook xLook;
    xLook.m_vEye = m_xCamera.m_vEye;
    xLook.m_fRadius = m_fCloudRadius;
    xLook.m_fBaseHeight = m_fCloudBaseHeight;
    xLook.m_fReflectionHeight = m_fReflectionHeight;
    xLook.m_fFadeScale = krTweaks.m_fFadeScale;
    xLook.m_iColour = pxSky->GetRowColor(CSkyMgr::kiRowCloud);
    xLook.m_bFlipped = m_bFlippedPass;
    xLook.m_bShowAll = krTweaks.m_bShowAll;
    xLook.m_bNoTexture = krTweaks.m_bNoTexture;
    const ESkyClouds eKind = m_bFlippedPass ? SC_Flipped : SC_Normal;
    std::vector<SSkyCloudVertex>& rvxQuads = m_avxClouds[eKind];
    const std::vector<SSimpleCloud>& krvxClouds = pxSky->GetSimpleClouds();
    // Quads are rebuilt on every pass because the clouds move and fade and the camera may have
    // moved.
    for (int32_t i = 0; i < n; ++i) {
        const SSkyRect& krRect = m_xAtlas[static_cast<size_t>(std::clamp(krvxClouds[i].m_iTexture, 0, 13))];
        SkySimpleCloudQuad(krvxClouds[i], xLook, krRect, &rvxQuads[static_cast<size_t>(i) * 4]);
    }
    m_pxDevice->DrawClouds(eKind, m_iCloudTexture, rvxQuads.data(), m_viCloudIndices.data(), n);
    // The reflection draws a second set with the ceiling texture, using the same index list since
    // both sets have n quads.
    if (m_bFlippedPass) {
        m_pxDevice->DrawClouds(SC_Ceiling, m_iCeilingTexture, m_avxClouds[SC_Ceiling].data(), m_viCloudIndices.data(),
                               n);
    }
    m_pxDevice->CloseClouds();
}

CCloudLayer* CSkyRenderer::GetSpriteLayer()
{
    return m_xSky.Get() != nullptr ? m_xSky->GetCloudLayer() : nullptr;
}

uint32_t CSkyRenderer::GetSpriteCloudColour() const
{
    // Opaque white stands in for the cloud row when no sky is bound.
    return m_xSky.Get() != nullptr ? m_xSky->GetRowColor(CSkyMgr::kiRowCloud) : 0xFFFFFFFFu;
}

void CSkyRenderer::GetSpriteView(float& po_rfWidth, float& po_rfHeight, Vec3& po_rvEye, Vec3& po_rvTarget) const
{
    po_rfWidth = m_xScreen.m_fWidth;
    po_rfHeight = m_xScreen.m_fHeight;
    po_rvEye = m_xCamera.m_vEye;
    po_rvTarget = m_xCamera.m_vLookAt;
}

Vec3 CSkyRenderer::ProjectSpritePoint(const Vec3& p_krvWorld) const
{
    const CCameraView* pkView = m_pxDevice->GetView();
    // Without a view the caller still gets a defined point, with a negative depth.
    return pkView != nullptr ? pkView->ProjectPoint(p_krvWorld) : Vec3(0.0f, 0.0f, -1.0f);
}

CDXGVStream* CSkyRenderer::FindSpriteStream(int32_t p_iMaterial)
{
    return m_pxDevice->FindSpriteStream(p_iMaterial);
}

CFrameStats* CSkyRenderer::GetSpriteStats()
{
    return m_pxDevice->GetStats();
}

#if !defined(_WIN32)
namespace {

// Without a device: the links are reported missing and nothing is drawn.
class CSkyRendererNoDevice : public CSkyRendererDevice
{
public:
    void Bind(CModule* /*p_pxOwner*/, int32_t /*p_iRow*/) override
    {
        // The sky manager's text is not in this list because OnInit reports that one itself.
        for (const char* pkText :
             {kpkNeedsDevice, kpkNeedsRenderMgr, kpkNeedsTextures, kpkNeedsMaterials, kpkNeedsMaterialRenderer}) {
            CModuleMgr::ReportStartupText(pkText);
        }
    }
    void Unbind() override {}
    bool GetCamera(CCameraParams& /*po_rxCamera*/) const override { return false; }
    // The missing view keeps the sprites from being drawn and the dome from being coloured.
    const CCameraView* GetView() const override { return nullptr; }
    uint32_t GetTick() const override { return 0; }
    int32_t DefineTexture(const char*, const char*) override { return -1; }
    // This failure makes InitVBuffers stop before BuildClouds, so the cloud arrays stay empty and
    // SimpleCloudPass returns early.
    bool CreateDome(bool, const SCloudVertex*, const uint16_t*) override { return false; }
    bool HasDome(bool) const override { return false; }
    void DrawDome(bool, const SCloudVertex*, int32_t) override {}
    bool CreateClouds(ESkyClouds, int32_t) override { return false; }
    bool HasClouds(ESkyClouds) const override { return false; }
    void ReleaseBuffers() override {}
    void DrawSprite(const char*, int32_t, const SCloudVertex (&)[4]) override {}
    void OpenClouds(int32_t, bool, const CCameraParams&) override {}
    void DrawClouds(ESkyClouds, int32_t, const SSkyCloudVertex*, const uint16_t*, int32_t) override {}
    void CloseClouds() override {}
    void FlushStreams() override {}
    void BuildDomeStates() override {}
    void ApplyClosingStates(bool) override {}
    CDXGVStream* FindSpriteStream(int32_t) override { return nullptr; }
    CFrameStats* GetStats() override { return nullptr; }
};

}  // namespace

std::unique_ptr<CSkyRendererDevice> CSkyRendererDevice::Create()
{
    return std::make_unique<CSkyRendererNoDevice>();
}
#endif

}  // namespace Vesk
