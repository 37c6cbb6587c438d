/*
 * Draws coloured quads and a text texture over the screen with Direct3D 9. CSeqFilterDeviceDX has
 * to be bound first; it finds the graphics device and the material renderer, creates quad streams
 * and holds the text as a pair of textures, one in system memory for writing and one for drawing.
 * A stream turns quads into vertices, sets the screen states, draws and closes the states again,
 * asking its owner for the device at each draw. Without a device these calls do nothing or report
 * failure.
 */
#include "clnSeq/win/clnSeqFilterDeviceDX.h"

#include "clnSeqFilterText.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "wefa/wefaVisualization.h"

#include <d3d9.h>

#include <cstring>

namespace {

// The two values belong together: rhw is 1 / w, and 1 / 200 = 0.005, so a vertex's z equals its w.
constexpr float kfSeqQuadZ = 0.005f;
constexpr float kfSeqQuadRhw = 200.0f;
// Two clockwise triangles that share the edge between corners 1 and 2.
constexpr uint16_t kaiSeqQuadIndices[6] = {0, 1, 2, 1, 3, 2};

// Written straight into the vertex buffer, so the order and size of the fields must match the
// stream's vertex format.
struct SeqColourVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColour;
};

struct SeqColourUVVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColour;
    float m_fU, m_fV;
};

// Top-left, top-right, bottom-left, bottom-right.
void SeqQuadVertices(const cln::SeqScreenQuad& p_krQuad, SeqColourUVVertex (&po_raxVertices)[4])
{
    // Bit 0 of the corner number picks the column and bit 1 the row. Corner 2 is binary 10, which
    // gives left, bottom, u 0 and v 1.
    const float afX[2] = {p_krQuad.m_fLeft, p_krQuad.m_fRight};
    const float afY[2] = {p_krQuad.m_fTop, p_krQuad.m_fBottom};
    for (int32_t i = 0; i < 4; ++i) {
        po_raxVertices[i] = {afX[i & 1],
                             afY[i >> 1],
                             kfSeqQuadZ,
                             kfSeqQuadRhw,
                             p_krQuad.m_iColour,
                             static_cast<float>(i & 1),
                             static_cast<float>(i >> 1)};
    }
}

// Holds a counted reference to its vertex stream but only a plain reference to the device object,
// which must therefore outlive it.
class CSeqQuadStreamDX : public cln::ISeqQuadStream
{
public:
    CSeqQuadStreamDX(cln::CSeqFilterDeviceDX& p_rxOwner, Vesk::CDXGVStream* p_pxStream, int32_t p_iFormat)
        : m_rxOwner(p_rxOwner), m_xStream(p_pxStream), m_iFormat(p_iFormat)
    {
    }
    void DrawQuads(const std::vector<cln::SeqScreenQuad>& p_krvQuads, int32_t p_iMaterial) override;
    void DrawTextQuad(const cln::SeqScreenQuad& p_krQuad) override;

private:
    // False when the stream took no more.
    bool Write(const cln::SeqScreenQuad& p_krQuad);
    // Screen states over the material's: no depth, no shaders, the
    // texture (if any) times the vertex colour, blended by its alpha.
    void OpenDraw(Vesk::CDXGDevice& p_rxDevice, int32_t p_iMaterial, Vesk::CDXGTexture* p_pxTexture);
    void CloseDraw(Vesk::CDXGDevice& p_rxDevice);

    cln::CSeqFilterDeviceDX& m_rxOwner;
    YRefPtr<Vesk::CDXGVStream> m_xStream;
    int32_t m_iFormat;
};

bool CSeqQuadStreamDX::Write(const cln::SeqScreenQuad& p_krQuad)
{
    // Read before the lock, as it must count only the vertices ahead of this quad. For the second
    // quad in a stream it is 4, which gives the indices 4, 5, 6 and 5, 7, 6. Indices have 16 bits,
    // so the base may not exceed 65532.
    const uint32_t iBase = m_xStream->GetWrittenVertices();
    void* pVertices = nullptr;
    uint16_t* piIndices = nullptr;
    if (!m_xStream->Lock(4, 6, pVertices, piIndices)) {
        return false;
    }
    SeqColourUVVertex axVertices[4];
    SeqQuadVertices(p_krQuad, axVertices);
    if (m_iFormat == cln::kiSeqFormatColourUV) {
        std::memcpy(pVertices, axVertices, sizeof axVertices);
    } else {
        // This format has no texture coordinates, so vertices are copied field by field; a block
        // copy would put u and v where the next vertex begins.
        auto* pxOut = static_cast<SeqColourVertex*>(pVertices);
        for (int32_t i = 0; i < 4; ++i) {
            pxOut[i] = {axVertices[i].m_fX, axVertices[i].m_fY, kfSeqQuadZ, kfSeqQuadRhw, axVertices[i].m_iColour};
        }
    }
    for (int32_t i = 0; i < 6; ++i) {
        piIndices[i] = static_cast<uint16_t>(iBase + kaiSeqQuadIndices[i]);
    }
    return m_xStream->Unlock(0, 0);
}

void CSeqQuadStreamDX::OpenDraw(Vesk::CDXGDevice& p_rxDevice, int32_t p_iMaterial, Vesk::CDXGTexture* p_pxTexture)
{
    // The material goes first because it can bring states of its own, which the settings below
    // then override.
    if (Vesk::CMaterialRenderer* pxMaterials = m_rxOwner.MaterialRenderer()) {
        pxMaterials->ResetMaterial();
        pxMaterials->SetMaterialByID(p_iMaterial, 0, 0);
    }
    if (p_pxTexture != nullptr) {
        p_rxDevice.SetTexture(p_pxTexture, 0);
    }
    const bool bTextured = p_pxTexture != nullptr || p_iMaterial != -1;
    p_rxDevice.ClearTexture(1);
    p_rxDevice.ClearVertexShader();
    p_rxDevice.ClearPixelShader();
    p_rxDevice.SetRenderState(D3DRS_ZENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_FOGENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_LIGHTING, FALSE);
    p_rxDevice.SetRenderState(D3DRS_STENCILENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    p_rxDevice.SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    p_rxDevice.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    p_rxDevice.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Modulate multiplies texture and vertex colour; without a texture the second argument, the
    // vertex colour, is taken alone. Alpha follows the same choice and then weighs the blend: a
    // result of 0.25 shows a quarter of the quad and three quarters of the background.
    const uint32_t iOp = bTextured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLOROP, iOp);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAOP, iOp);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    p_rxDevice.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    p_rxDevice.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    p_rxDevice.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Clamping keeps filtering at the quad's edge from pulling in texels from the opposite side of
    // the texture.
    p_rxDevice.GetD3DDevice()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    p_rxDevice.GetD3DDevice()->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void CSeqQuadStreamDX::CloseDraw(Vesk::CDXGDevice& p_rxDevice)
{
    // The texture is released and depth testing and writing come back on, so that later drawing
    // doesn't inherit the screen states.
    p_rxDevice.ClearTexture(0);
    p_rxDevice.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    p_rxDevice.SetRenderState(D3DRS_ZENABLE, TRUE);
    p_rxDevice.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    if (Vesk::CMaterialRenderer* pxMaterials = m_rxOwner.MaterialRenderer()) {
        pxMaterials->ResetMaterial();
        pxMaterials->ResetStates();
    }
}

void CSeqQuadStreamDX::DrawQuads(const std::vector<cln::SeqScreenQuad>& p_krvQuads, int32_t p_iMaterial)
{
    Vesk::CDXGDevice* pxDevice = m_rxOwner.Device();
    if (pxDevice == nullptr || p_krvQuads.empty()) {
        return;
    }
    OpenDraw(*pxDevice, p_iMaterial, nullptr);
    for (const cln::SeqScreenQuad& krQuad : p_krvQuads) {
        // A full stream is drawn and tried once more.
        if (!Write(krQuad) && (pxDevice->DrawStream(*m_xStream, true), !Write(krQuad))) {
            // A quad that can't be written even after the flush ends the loop; the quads behind it
            // are dropped.
            break;
        }
    }
    pxDevice->DrawStream(*m_xStream, true);
    CloseDraw(*pxDevice);
}

void CSeqQuadStreamDX::DrawTextQuad(const cln::SeqScreenQuad& p_krQuad)
{
    Vesk::CDXGDevice* pxDevice = m_rxOwner.Device();
    Vesk::CDXGTexture* pxText = m_rxOwner.TextTexture();
    if (pxDevice == nullptr || pxText == nullptr) {
        return;
    }
    OpenDraw(*pxDevice, -1, pxText);
    // If the quad can't be written, only the draw is skipped; the states opened above are still
    // closed.
    if (Write(p_krQuad)) {
        pxDevice->DrawStream(*m_xStream, true);
    }
    CloseDraw(*pxDevice);
}

}  // namespace

namespace cln {

CSeqFilterDeviceDX::CSeqFilterDeviceDX() = default;

CSeqFilterDeviceDX::~CSeqFilterDeviceDX() = default;

bool CSeqFilterDeviceDX::Bind(Vesk::CModule* p_pxOwner, int32_t p_iRow)
{
    Vesk::CModuleRef<Vesk::CDirectGraphics> xGraphics;
    Vesk::CModuleRef<Vesk::CMaterialRenderer> xMaterials;
    // Both modules are bound before the results are joined. With the two calls inside one && a
    // missing first module would leave the second unbound.
    const bool bGraphics = xGraphics.Bind(p_iRow, p_pxOwner);
    const bool bMaterials = xMaterials.Bind(p_iRow, p_pxOwner);
    m_pxGraphics = xGraphics.Get();
    m_pxMaterials = xMaterials.Get();
    return bGraphics && bMaterials;
}

Vesk::CDXGDevice* CSeqFilterDeviceDX::Device() const
{
    return m_pxGraphics != nullptr ? m_pxGraphics->GetDevice() : nullptr;
}

bool CSeqFilterDeviceDX::GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const
{
    Vesk::CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        // The output arguments are left untouched in this case.
        return false;
    }
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    pxDevice->GetRenderTargetSize(iWidth, iHeight);
    po_riWidth = static_cast<int32_t>(iWidth);
    po_riHeight = static_cast<int32_t>(iHeight);
    return true;
}

std::unique_ptr<ISeqQuadStream> CSeqFilterDeviceDX::CreateStream(const SeqStreamDesc& p_krDesc)
{
    Vesk::CDXGDevice* pxDevice = Device();
    Vesk::CDXGVStream* pxStream =
        pxDevice != nullptr
            ? pxDevice->CreateVStream(p_krDesc.m_iFormat, kiSeqTriangleList, p_krDesc.m_iVertices, p_krDesc.m_iIndices,
                                      p_krDesc.m_pkName, p_krDesc.m_pkTag, Vesk::kiBufferDynamic)
            : nullptr;
    if (pxStream == nullptr) {
        return nullptr;
    }
    // The format goes along so that Write fills the vertex layout the stream was created with.
    return std::make_unique<CSeqQuadStreamDX>(*this, pxStream, p_krDesc.m_iFormat);
}

bool CSeqFilterDeviceDX::CreateTextTextures()
{
    // The old pair goes first, so a failed call doesn't leave stale textures behind. One of the
    // two may still exist after a failure, which is why UploadText tests both.
    ReleaseTextTextures();
    Vesk::CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return false;
    }
    m_xTextSys = pxDevice->CreateSysMemTexture(kiSeqSubTitleWidth, kiSeqSubTitleHeight, Vesk::kFK_A8R8G8B8);
    if (m_xTextSys.Get() != nullptr) {
        m_xText =
            pxDevice->CreateTexture(kiSeqSubTitleWidth, kiSeqSubTitleHeight, 1, Vesk::D3DFormat::kiA8R8G8B8, false);
    }
    return m_xTextSys.Get() != nullptr && m_xText.Get() != nullptr;
}

void CSeqFilterDeviceDX::ReleaseTextTextures()
{
    m_xText = nullptr;
    m_xTextSys = nullptr;
}

bool CSeqFilterDeviceDX::UploadText(const std::vector<uint32_t>& p_krvPixels)
{
    const size_t iCount = static_cast<size_t>(kiSeqSubTitleWidth) * kiSeqSubTitleHeight;
    if (m_xTextSys.Get() == nullptr || m_xText.Get() == nullptr || p_krvPixels.size() != iCount) {
        return false;
    }
    int32_t iPitch = 0;
    void* pBits = nullptr;
    // A pitch below four bytes per pixel is refused even if the lock succeeded. That lock must
    // then be released, and a non-null pBits tells that there is one.
    if (!m_xTextSys->LockRect(iPitch, pBits, true) || iPitch < kiSeqSubTitleWidth * 4) {
        if (pBits != nullptr) {
            m_xTextSys->UnlockRect();
        }
        return false;
    }
    for (int32_t y = 0; y < kiSeqSubTitleHeight; ++y) {
        // Copied row by row because the pitch may be larger than a row, while the source rows
        // follow each other without gaps.
        std::memcpy(static_cast<uint8_t*>(pBits) + static_cast<size_t>(y) * static_cast<size_t>(iPitch),
                    p_krvPixels.data() + static_cast<size_t>(y) * kiSeqSubTitleWidth, kiSeqSubTitleWidth * 4u);
    }
    m_xTextSys->UnlockRect();
    return m_xTextSys->UpdateTexture(m_xText.Get(), false);
}

bool CSeqFilterDeviceDX::DrawTextLine(const YStr& p_krLine, uint32_t p_iColour, SeqTextBlock& po_rxBlock)
{
    const Weve::CVisualization* pkSkin = GetSkin();
    return pkSkin != nullptr && SeqDrawSkinLine(*pkSkin, p_krLine, p_iColour, po_rxBlock);
}

uint32_t CSeqFilterDeviceDX::GetTextColour() const
{
    const Weve::CVisualization* pkSkin = GetSkin();
    // Opaque white serves when there is no skin.
    return pkSkin != nullptr ? pkSkin->GetTextColor(0).GetARGB() : 0xFFFFFFFFu;
}

}  // namespace cln
