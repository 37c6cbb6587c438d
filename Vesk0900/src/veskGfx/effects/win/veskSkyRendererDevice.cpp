// The sky renderer on Direct3D 9: the dome and cloud buffers, the sprite
// quads through the render manager's streams and the simple cloud draws.
#include "veskGfx/effects/veskSkyRendererDevice.h"

#include "veskCore/veskDXGStream.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskRenderMgr.h"
#include "veskCore/win/veskTextureMgr.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskGfx/effects/veskSkyRenderer.h"
#include "veskGfx/effects/veskSkyStates.h"

#include "yem/yRefPtr.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr const char* kpkSkyOwner = "Vesk::CSkyRenderer::InitVBuffers";
constexpr int32_t kiSkyTriangleList = 4;
constexpr uint32_t kiSkySpriteFlags = 0x302;
// Replaces the camera's far plane while clouds are drawn; OpenClouds applies it to a copy of the
// camera.
constexpr float kfSkyCloudFar = 3000.0f;
constexpr int32_t kiSkyTextureKind = 0;

// Implements the sky device on Direct3D 9. Bind comes first, as nearly everything goes through the
// module references it fills. Buffers are created before they are drawn, and BuildDomeStates fills
// the list that DrawDome applies. Cloud draws must sit between OpenClouds and CloseClouds, which
// share the saved projection and the open flag.
class CSkyRendererD3D : public CSkyRendererDevice
{
public:
    ~CSkyRendererD3D() override { ReleaseBuffers(); }

    void Bind(CModule* p_pxOwner, int32_t p_iRow) override
    {
        // A failed binding is reported but does not stop the ones after it. The methods therefore
        // test their module references again before using them.
        const auto Need = [](bool p_bBound, const char* p_pkText) {
            if (!p_bBound) {
                CModuleMgr::ReportStartupText(p_pkText);
            }
        };
        Need(m_xDevice.Bind(p_iRow, p_pxOwner), kpkNeedsDevice);
        Need(m_xRenderMgr.Bind(p_iRow, p_pxOwner), kpkNeedsRenderMgr);
        Need(m_xTextures.Bind(p_iRow, p_pxOwner), kpkNeedsTextures);
        Need(m_xMaterials.Bind(p_iRow, p_pxOwner), kpkNeedsMaterials);
        Need(m_xMatRnd.Bind(p_iRow, p_pxOwner), kpkNeedsMaterialRenderer);
    }

    void Unbind() override
    {
        // Assigning empty references makes Device() return null, so later draws do nothing. The
        // vertex buffers are not dropped here; ReleaseBuffers does that.
        m_xDevice = CModuleRef<CDirectGraphics>();
        m_xRenderMgr = CModuleRef<CRenderMgr>();
        m_xTextures = CModuleRef<CTextureMgr>();
        m_xMaterials = CModuleRef<CMaterialMgr>();
        m_xMatRnd = CModuleRef<CMaterialRenderer>();
    }

    bool GetCamera(CCameraParams& po_rxCamera) const override
    {
        // On failure the caller's camera is left untouched, so the return value must be checked
        // before it is read.
        CDXGDevice* pxDevice = Device();
        if (pxDevice == nullptr) {
            return false;
        }
        po_rxCamera = pxDevice->GetCamera();
        return true;
    }

    const CCameraView* GetView() const override
    {
        // The pointer refers to the device's own view, so the caller must not free it or keep it
        // longer than the device.
        CDXGDevice* pxDevice = Device();
        return pxDevice != nullptr ? &pxDevice->GetCameraView() : nullptr;
    }

    // Milliseconds since system start, wrapping to zero after about 49.7 days. Take differences in
    // unsigned arithmetic so that they survive the wrap.
    uint32_t GetTick() const override { return static_cast<uint32_t>(GetTickCount()); }

    int32_t DefineTexture(const char* p_pkName, const char* p_pkFile) override
    {
        return m_xTextures.Get() != nullptr
                   ? m_xTextures->DefineTexture(p_pkName, p_pkFile, kiSkyTextureKind, false, 0, kiSkyTextureKind)
                   : -1;
    }

    bool CreateDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, const uint16_t* p_pkIndices) override;
    bool HasDome(bool p_bFlipped) const override { return m_axDome[p_bFlipped ? 1 : 0].Get() != nullptr; }
    void BuildDomeStates() override { SkyDomeStates(Presets(), m_xDomeStates); }
    void DrawDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, int32_t p_iTriangles) override;
    bool CreateClouds(ESkyClouds p_eKind, int32_t p_iCount) override;
    bool HasClouds(ESkyClouds p_eKind) const override { return m_axClouds[p_eKind].Get() != nullptr; }

    void ReleaseBuffers() override
    {
        // Clearing a slot gives up this object's reference, and HasDome and HasClouds then report
        // false until the buffer is created again.
        for (YRefPtr<CDXGVBuffer>& rxBuffer : m_axDome) {
            rxBuffer = nullptr;
        }
        for (YRefPtr<CDXGVBuffer>& rxBuffer : m_axClouds) {
            rxBuffer = nullptr;
        }
    }

    void DrawSprite(const char* p_pkSection, int32_t p_iTexture, const SCloudVertex (&p_krQuad)[4]) override;
    void OpenClouds(int32_t p_iTexture, bool p_bNoTexture, const CCameraParams& p_krCamera) override;
    void DrawClouds(ESkyClouds p_eKind, int32_t p_iTexture, const SSkyCloudVertex* p_pkVertices,
                    const uint16_t* p_pkIndices, int32_t p_iCount) override;
    void CloseClouds() override;

    void FlushStreams() override
    {
        if (m_xRenderMgr.Get() != nullptr) {
            m_xRenderMgr->Flush(true);
        }
    }

    void ApplyClosingStates(bool p_bFogOn) override
    {
        // Both resets come before SetMaterial so that the closing list is the last thing applied.
        if (m_xMatRnd.Get() != nullptr) {
            m_xMatRnd->ResetMaterial();
            m_xMatRnd->ResetStates();
            m_xMatRnd->SetMaterial(SkyClosingStates(Presets(), p_bFogOn), false);
        }
    }

    CDXGVStream* FindSpriteStream(int32_t p_iMaterial) override
    {
        // Asks for room for one quad: 4 vertices and 6 indices. The result is null without a
        // render manager.
        return m_xRenderMgr.Get() != nullptr
                   ? m_xRenderMgr->FindStream(CCloudSpriteList::kiVertexFormat, CCloudSpriteList::kiStreamType, 4, 6,
                                              p_iMaterial, 0, 0)
                   : nullptr;
    }

    CFrameStats* GetStats() override
    {
        CDXGDevice* pxDevice = Device();
        return pxDevice != nullptr ? &pxDevice->GetFrameStats() : nullptr;
    }

private:
    // Null either when the module is not bound or when it has no device, so callers need just one
    // test.
    CDXGDevice* Device() const { return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr; }
    int32_t Material(int32_t p_iTexture)
    {
        // A negative texture index yields -1 without asking the material manager.
        return m_xMaterials.Get() != nullptr && p_iTexture >= 0
                   ? m_xMaterials->FindOrAddMaterial(p_iTexture, -1, kiSkySpriteFlags, 0)
                   : -1;
    }
    // The material manager's built-in lists; without one, lists of our own.
    const CMaterialPresets& Presets()
    {
        if (m_xMaterials.Get() != nullptr) {
            return *m_xMaterials.Get();
        }
        // Our own lists are built on first need and then kept. The choice is made again on each
        // call, so a manager bound later takes over from them.
        if (!m_bOwnPresets) {
            m_xOwnPresets.Build();
            m_bOwnPresets = true;
        }
        return m_xOwnPresets;
    }
    void BindTexture(int32_t p_iTexture);

    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CRenderMgr> m_xRenderMgr;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CMaterialRenderer> m_xMatRnd;
    // Slot 0 holds the normal dome and slot 1 the flipped one.
    YRefPtr<CDXGVBuffer> m_axDome[2];
    // Indexed directly by ESkyClouds, so its values must stay within 0 to 2.
    YRefPtr<CDXGVBuffer> m_axClouds[3];
    // The device's projection from before the cloud pass, valid while m_bCloudsOpen is set.
    D3DMATRIX m_xSavedProjection = {};
    bool m_bCloudsOpen = false;
    CRenderStateList m_xDomeStates;
    CMaterialPresets m_xOwnPresets;
    bool m_bOwnPresets = false;
};

bool CSkyRendererD3D::CreateDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, const uint16_t* p_pkIndices)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return false;
    }
    YRefPtr<CDXGVBuffer>& rxBuffer = m_axDome[p_bFlipped ? 1 : 0];
    // Any earlier dome in this slot is replaced, even if the new buffer cannot be created.
    rxBuffer = pxDevice->CreateVBuffer(kVF_TPRDSUV1, kiSkyTriangleList, kiSkyDomeVertices, kiSkyDomeIndices,
                                       kpkSkyOwner, p_bFlipped ? "Flipped Sky" : "Sky", 0);
    if (rxBuffer.Get() == nullptr) {
        return false;
    }
    void* pVertices = rxBuffer->LockVertices(0, kiSkyDomeVertices, false);
    uint16_t* piIndices = rxBuffer->LockIndices(0, kiSkyDomeIndices, false);
    if (pVertices != nullptr) {
        std::memcpy(pVertices, p_pkVertices, sizeof(SCloudVertex) * kiSkyDomeVertices);
        rxBuffer->UnlockVertices();
    }
    if (piIndices != nullptr) {
        std::memcpy(piIndices, p_pkIndices, sizeof(uint16_t) * kiSkyDomeIndices);
        rxBuffer->UnlockIndices();
    }
    // A buffer with only one half filled is dropped, so HasDome never reports a dome that lacks
    // vertices or indices. Whichever lock succeeded has already been released above.
    if (pVertices == nullptr || piIndices == nullptr) {
        rxBuffer = nullptr;
        return false;
    }
    return true;
}

void CSkyRendererD3D::DrawDome(bool p_bFlipped, const SCloudVertex* p_pkVertices, int32_t p_iTriangles)
{
    CDXGDevice* pxDevice = Device();
    CDXGVBuffer* pxBuffer = m_axDome[p_bFlipped ? 1 : 0].Get();
    if (pxDevice == nullptr || pxBuffer == nullptr) {
        return;
    }
    CRenderSection xSection("Sky.Grid", pxDevice);
    xSection.Begin();
    // The vertices are uploaded again on each draw, while the indices stay as CreateDome wrote
    // them. The caller must therefore keep the same vertex order and supply kiSkyDomeVertices
    // entries.
    void* pVertices = pxBuffer->LockVertices(0, kiSkyDomeVertices, false);
    if (pVertices == nullptr) {
        // The section was already begun, so this early exit has to end it too.
        xSection.End();
        return;
    }
    std::memcpy(pVertices, p_pkVertices, sizeof(SCloudVertex) * kiSkyDomeVertices);
    pxBuffer->UnlockVertices();
    if (m_xMatRnd.Get() != nullptr) {
        m_xMatRnd->ResetMaterial();
    }
    for (uint32_t iStage = 0; iStage < 2; ++iStage) {
        pxDevice->ClearTexture(iStage);
    }
    // Applied after the material reset and the texture clearing, so the dome's states are the ones
    // in force at the draw.
    m_xDomeStates.Apply(pxDevice->GetStateCache());
    // With no triangles only the draw is skipped. The state lists below still run, because the
    // dome's states have already been applied.
    if (p_iTriangles > 0) {
        pxDevice->DrawVBuffer(pxBuffer, p_iTriangles);
    }
    // Stage 1's blend and the depth writes stay the dome's own.
    Presets().m_xStage1Off.Apply(pxDevice->GetStateCache());
    Presets().m_xZWriteOn.Apply(pxDevice->GetStateCache());
    xSection.End();
}

bool CSkyRendererD3D::CreateClouds(ESkyClouds p_eKind, int32_t p_iCount)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || p_iCount <= 0) {
        return false;
    }
    // The order must follow the ESkyClouds values, which also pick the slot in m_axClouds.
    static constexpr const char* s_apkNames[3] = {"Clouds", "Flipped Clouds", "Ceiling Clouds"};
    // Each cloud is a quad of 4 vertices and 6 indices, so 100 clouds reserve 400 and 600. The
    // buffer is left unfilled here; DrawClouds writes its contents.
    m_axClouds[p_eKind] =
        pxDevice->CreateVBuffer(kVF_PDUV1, kiSkyTriangleList, static_cast<uint32_t>(p_iCount) * 4,
                                static_cast<uint32_t>(p_iCount) * 6, kpkSkyOwner, s_apkNames[p_eKind], 0);
    return m_axClouds[p_eKind].Get() != nullptr;
}

void CSkyRendererD3D::DrawSprite(const char* p_pkSection, int32_t p_iTexture, const SCloudVertex (&p_krQuad)[4])
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    CRenderSection xSection(p_pkSection, pxDevice);
    xSection.Begin();
    // The quad is only written into the stream for its material; no draw call is made here.
    const YRefPtr<CDXGVStream> xStream(FindSpriteStream(Material(p_iTexture)));
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (xStream.Get() != nullptr) {
        const uint16_t a = static_cast<uint16_t>(xStream->GetWrittenVertices());
        if (xStream->Lock(4, 6, pVertices, piIndices)) {
            std::memcpy(pVertices, p_krQuad, sizeof(p_krQuad));
            // Indices count from the start of the stream, so they are offset by the vertices
            // already written. With 8 written they are 8, 9, 10 and 9, 11, 10: two triangles
            // sharing the edge 9-10 with the same winding. The corners must therefore arrive in
            // strip order, not around the outline.
            const uint16_t aiIndices[6] = {a,
                                           static_cast<uint16_t>(a + 1),
                                           static_cast<uint16_t>(a + 2),
                                           static_cast<uint16_t>(a + 1),
                                           static_cast<uint16_t>(a + 3),
                                           static_cast<uint16_t>(a + 2)};
            std::memcpy(piIndices, aiIndices, sizeof(aiIndices));
            xStream->Unlock(0, 0);
        }
    }
    xSection.End();
}

void CSkyRendererD3D::BindTexture(int32_t p_iTexture)
{
    CDXGDevice* pxDevice = Device();
    // Returning early leaves whatever is bound to stage 0 in place.
    if (pxDevice == nullptr || m_xTextures.Get() == nullptr || p_iTexture < 0) {
        return;
    }
    const YRefPtr<CDXGBaseTexture> xTexture = m_xTextures->GetTexture(p_iTexture);
    pxDevice->SetTexture(xTexture.Get(), 0);
}

void CSkyRendererD3D::OpenClouds(int32_t p_iTexture, bool p_bNoTexture, const CCameraParams& p_krCamera)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    // Clearing and resetting come first so that they cannot undo the texture and states set below.
    for (uint32_t iStage = 0; iStage < 2; ++iStage) {
        pxDevice->ClearTexture(iStage);
    }
    if (m_xMatRnd.Get() != nullptr) {
        m_xMatRnd->ResetMaterial();
        m_xMatRnd->ResetStates();
    }
    if (!p_bNoTexture) {
        BindTexture(p_iTexture);
    }
    pxDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pxDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    pxDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Usual transparency: a pixel with alpha 0.25 adds a quarter of its colour to three quarters
    // of the background.
    pxDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pxDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // With a texture, its colour is multiplied by the vertex colour; without one, the vertex
    // colour is used alone. Alpha below follows the same choice, so texture alpha 0.5 and vertex
    // alpha 0.5 give 0.25.
    pxDevice->SetTextureStageState(0, D3DTSS_COLOROP, p_bNoTexture ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pxDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, p_bNoTexture ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pxDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    pxDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Must be read before the cloud projection is set. Pair each OpenClouds with a CloseClouds,
    // because a second opening would save the cloud projection in place of the original.
    pxDevice->GetTransform(D3DTS_PROJECTION, m_xSavedProjection);
    CCameraParams xFar = p_krCamera;
    xFar.m_fZFar = kfSkyCloudFar;
    Mat4 xView;
    Mat4 xProjection;
    // Both matrices are computed, but only the projection is sent to the device; its view
    // transform stays as it was.
    xFar.GetMatrices(xView, xProjection);
    D3DMATRIX xD3D;
    // A raw copy, so Mat4's m must keep the same layout of sixteen floats as D3DMATRIX.
    std::memcpy(&xD3D, xProjection.m, sizeof(xD3D));
    pxDevice->SetTransform(D3DTS_PROJECTION, xD3D);
    m_bCloudsOpen = true;
}

void CSkyRendererD3D::DrawClouds(ESkyClouds p_eKind, int32_t p_iTexture, const SSkyCloudVertex* p_pkVertices,
                                 const uint16_t* p_pkIndices, int32_t p_iCount)
{
    CDXGDevice* pxDevice = Device();
    CDXGVBuffer* pxBuffer = m_axClouds[p_eKind].Get();
    // The count may vary between draws up to the size given to CreateClouds. A buffer for 100
    // clouds has 400 vertices: 100 clouds pass, while 101 need 404 and nothing is drawn.
    if (pxDevice == nullptr || pxBuffer == nullptr || !m_bCloudsOpen || p_iCount <= 0 ||
        static_cast<uint32_t>(p_iCount) * 4 > pxBuffer->GetVertexCount()) {
        return;
    }
    CRenderSection xSection("Sky.SimpleClouds", pxDevice);
    xSection.Begin();
    const uint32_t iVertices = static_cast<uint32_t>(p_iCount) * 4;
    const uint32_t iIndices = static_cast<uint32_t>(p_iCount) * 6;
    void* pVertices = pxBuffer->LockVertices(0, iVertices, false);
    uint16_t* piIndices = pxBuffer->LockIndices(0, iIndices, false);
    // Each lock that succeeded is filled and released on its own, even if the other failed. The
    // draw below needs both, so it never mixes new vertices with old indices.
    if (pVertices != nullptr) {
        std::memcpy(pVertices, p_pkVertices, sizeof(SSkyCloudVertex) * iVertices);
        pxBuffer->UnlockVertices();
    }
    if (piIndices != nullptr) {
        std::memcpy(piIndices, p_pkIndices, sizeof(uint16_t) * iIndices);
        pxBuffer->UnlockIndices();
    }
    if (pVertices != nullptr && piIndices != nullptr) {
        // Ceiling clouds bring their own texture, which stays on stage 0 afterwards. The other
        // kinds draw with whatever is bound there and ignore p_iTexture.
        if (p_eKind == SC_Ceiling) {
            BindTexture(p_iTexture);
        }
        // Two triangles per cloud, so 100 clouds draw 200.
        pxDevice->DrawVBuffer(pxBuffer, p_iCount * 2);
    }
    xSection.End();
}

void CSkyRendererD3D::CloseClouds()
{
    CDXGDevice* pxDevice = Device();
    // Without a matching OpenClouds there is no saved projection to restore, so the call does
    // nothing.
    if (pxDevice == nullptr || !m_bCloudsOpen) {
        return;
    }
    // Puts back the projection, turns depth writes on and blending off. Lighting, culling and the
    // texture stage settings stay as OpenClouds set them.
    pxDevice->SetTransform(D3DTS_PROJECTION, m_xSavedProjection);
    pxDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    pxDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_bCloudsOpen = false;
}

}  // namespace

std::unique_ptr<CSkyRendererDevice> CSkyRendererDevice::Create()
{
    // The caller owns the result and must call Bind before use; until then GetCamera returns false
    // and the create calls fail.
    return std::make_unique<CSkyRendererD3D>();
}

}  // namespace Vesk
