// The UI manager's render module: popup texts, then feedback frames, over
// the UI pass.
#include "clnGui/clnUIMgrHost.h"
#include "clnGui/win/clnUIMgr.h"
#include "veskCore/veskClock.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureAtlas.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/win/weveDXGContext.h"

namespace cln {

using namespace Vesk;

namespace {

// Vertex format 18: screen position, reciprocal w, colour, one uv.
struct SUIVertex
{
    // Written directly into the locked stream, so the order and size of the members must match the
    // vertex format.
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColor;
    float m_fU, m_fV;
};

constexpr const char* kpkUIRenderOwner = "ZEM::CUIMgr::CUIRender::OnResetRecreateRessources";
constexpr int32_t kiOutlinePasses = 8;
// The eight neighbours of a pixel. Drawing a text once at each offset gives it an outline one
// pixel wide.
constexpr int32_t kaiOutline[kiOutlinePasses][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

// Puts scale times alpha into the top byte: 120 at alpha 0.5 is 60, so black becomes 0x3C000000.
// The product is held to 0 to 255, and NaN fails the comparison and gives 0. The colour passed in
// must have an empty top byte, because the two are joined by OR.
uint32_t UIAlphaColor(uint32_t p_iRGB, float p_fScale, float p_fAlpha)
{
    const float fByte = p_fScale * p_fAlpha;
    const uint32_t iAlpha = fByte > 0.0f ? static_cast<uint32_t>(fByte > 255.0f ? 255.0f : fByte) : 0u;
    return (iAlpha << 24) | p_iRGB;
}

// A quad in strip order; a quad that continues a batch first repeats the
// strip's last vertex and its own first one.
bool WriteQuad(CDXGVStream& p_rxStream, const YRct& p_krRect, uint32_t p_iColor, const CTextTexture& p_krText,
               SUIVertex& p_rxLast)
{
    const bool bJoin = p_rxStream.GetWrittenVertices() > 0;
    // Two extra vertices join the quads: after a b c d the next quad e f g h is written as d e e f
    // g h. The triangles between them have two equal corners and so no area, which lets separate
    // quads share one strip and one draw call.
    auto* pxOut = static_cast<SUIVertex*>(p_rxStream.LockVB(bJoin ? 6u : 4u));
    if (pxOut == nullptr) {
        return false;
    }
    const float fL = static_cast<float>(p_krRect.left), fT = static_cast<float>(p_krRect.top);
    const float fR = static_cast<float>(p_krRect.right), fB = static_cast<float>(p_krRect.bottom);
    const SUIVertex axQuad[4] = {{fL, fT, 1.0f, 1.0f, p_iColor, p_krText.m_fLeft, p_krText.m_fTop},
                                 {fR, fT, 1.0f, 1.0f, p_iColor, p_krText.m_fRight, p_krText.m_fTop},
                                 {fL, fB, 1.0f, 1.0f, p_iColor, p_krText.m_fLeft, p_krText.m_fBottom},
                                 {fR, fB, 1.0f, 1.0f, p_iColor, p_krText.m_fRight, p_krText.m_fBottom}};
    if (bJoin) {
        *pxOut++ = p_rxLast;
        *pxOut++ = axQuad[0];
    }
    for (const SUIVertex& krVertex : axQuad) {
        *pxOut++ = krVertex;
    }
    // Kept by the caller for the next join; it is read only while the batch already holds
    // vertices.
    p_rxLast = axQuad[3];
    return p_rxStream.UnlockVB();
}

// Writes a closed strip of five pairs, each an inner and an outer corner, with the first pair
// repeated at the end. The inner edge has the ring's colour and the outer one is 0, so the ring
// fades out away from the rectangle.
bool WriteRing(CDXGVStream& p_rxStream, const SFeedbackRing& p_krRing)
{
    auto* pxOut = static_cast<SUIVertex*>(p_rxStream.LockVB(10));
    if (pxOut == nullptr) {
        return false;
    }
    const float fW = static_cast<float>(p_krRing.m_iWidth);
    const float fL = static_cast<float>(p_krRing.m_xRect.left), fT = static_cast<float>(p_krRing.m_xRect.top);
    const float fR = static_cast<float>(p_krRing.m_xRect.right), fB = static_cast<float>(p_krRing.m_xRect.bottom);
    // The outer corners lie one width outside on both axes: left 100 and width 4 give 96, right
    // 200 gives 204.
    const float afCorners[5][4] = {
        {fL, fT, fL - fW, fT - fW}, {fR, fT, fR + fW, fT - fW}, {fR, fB, fR + fW, fB + fW},
        {fL, fB, fL - fW, fB + fW}, {fL, fT, fL - fW, fT - fW},
    };
    for (const auto& krCorner : afCorners) {
        *pxOut++ = {krCorner[0], krCorner[1], 0.01f, 100.0f, p_krRing.m_iColor, 0.0f, 0.0f};
        *pxOut++ = {krCorner[2], krCorner[3], 0.01f, 100.0f, 0u, 0.0f, 0.0f};
    }
    return p_rxStream.UnlockVB();
}

}  // namespace

// The popup list creates and releases its textures through this object, by CreateText and
// ReleaseText.
CUIMgr::CUIRender::CUIRender(CUIMgr& p_rxOwner) : m_rxOwner(p_rxOwner)
{
    m_xPopupTexts.SetTextures(this);
}

CUIMgr::CUIRender::~CUIRender()
{
    m_xStream = nullptr;
    // Cleared in the destructor's body, while the texture manager reference still exists and
    // ReleaseText can use it.
    m_xPopupTexts.Clear();
}

void CUIMgr::CUIRender::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    if (!m_xDevice.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("CUIRender needs Vesk::CDirectGraphics");
    }
    if (!m_xTextures.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("CUIRender,m_pxTextureMgr");
    }
    if (!m_xMaterials.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("CUIRender,m_pxMaterialMgr");
    }
    if (!m_xRenderer.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("CUIRender,m_pxMaterialRenderer");
    }
    // The stream is made by the same method that serves a device reset. It needs the device, so
    // the binding above must come first.
    OnResetRecreateRessources();
    SetState(kiStarted);
}

void CUIMgr::CUIRender::OnDone()
{
    OnResetReleaseRessources();
    SetState(0);
}

bool CUIMgr::CUIRender::WriteConfig(CPropDB::CNode*)
{
    return true;
}

// The fade follows the game clock, whereas the feedback frames take their time from TickMs.
void CUIMgr::CUIRender::OnBeginFrame(CUpdateContext&)
{
    m_rxOwner.TickMiniMap();
    m_xPopupTexts.Fade(static_cast<uint64_t>(GetGameTimeMsInt()));
}

void CUIMgr::CUIRender::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    // Reset before the test, so a pass that draws nothing reports 0 instead of the count of an
    // earlier pass.
    m_iLastDrawCalls = 0;
    IUIMgrHost* pxHost = m_rxOwner.GetHost();
    const Weve::CWindow* pkDesktop = pxHost != nullptr ? pxHost->GetModeDesktop() : nullptr;
    // Decorations need a host, a shown desktop, a fade level below kiFadeHides and a visible UI.
    // The host is not touched when it is null, since the desktop is then null too and ends the
    // test.
    if (pkDesktop != nullptr && pkDesktop->IsShown() && pxHost->GetFadeLevel() < kiFadeHides && m_rxOwner.IsVisible()) {
        DrawDecorations();
    }
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
}

// The only check of the stream and the device: both methods called here use m_xStream without
// testing it.
void CUIMgr::CUIRender::DrawDecorations()
{
    if (m_xStream.Get() == nullptr || m_xDevice.Get() == nullptr || m_xDevice->GetDevice() == nullptr) {
        return;
    }
    DrawPopupTexts();
    DrawFeedbackFrames();
}

// A device reset loses the popup texts for good; the recreate step makes a new stream but does not
// bring them back.
void CUIMgr::CUIRender::OnResetReleaseRessources()
{
    m_xStream = nullptr;
    m_xPopupTexts.Clear();
}

void CUIMgr::CUIRender::OnResetRecreateRessources()
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    // With no device the stream stays null and DrawDecorations leaves early.
    if (pxDevice == nullptr) {
        return;
    }
    m_xStream = pxDevice->CreateVStream(kVF_TPRDUV1, D3DPrimitive::kiTriangleStrip, kiStreamVertices, 0,
                                        kpkUIRenderOwner, "PopupTexts", 0);
}

uint32_t CUIMgr::CUIRender::CreateText(const YStr& p_krText, const YStr& p_krFace, int32_t p_iSize)
{
    // 0 stands for no texture when there is no texture manager.
    return m_xTextures.Get() != nullptr ? m_xTextures->CreateTextTexture(p_krText, p_krFace, p_iSize) : 0u;
}

void CUIMgr::CUIRender::ReleaseText(uint32_t p_iHandle)
{
    if (m_xTextures.Get() != nullptr) {
        m_xTextures->ReleaseHandle(p_iHandle);
    }
}

// m_fnTicks, when set, replaces the window manager's clock; with neither of them the time stands
// still at 0.
uint64_t CUIMgr::CUIRender::TickMs() const
{
    if (m_fnTicks) {
        return m_fnTicks();
    }
    return Weve::CWindowMgr::Exists() ? Weve::CWindowMgr::Get().GetTimeMs() : 0u;
}

// Sets the device up for one of two kinds of drawing. Texts are alpha blended and multiply the
// texture by the vertex colour; frames are added to the picture and take colour and alpha from the
// vertices alone. On false no state has been changed.
bool CUIMgr::CUIRender::PrepareDevice(bool p_bFrames)
{
    if (m_xRenderer.Get() == nullptr || m_xTextures.Get() == nullptr || m_xMaterials.Get() == nullptr) {
        return false;
    }
    // Nothing is bound after this, which is why DrawPopupTexts starts with pkBound at null and
    // sets its first page itself.
    m_xTextures->ClearTextures();
    m_xRenderer->ResetMaterial();
    m_xRenderer->SetMaterialByID(-1, 0, 0);
    const CMaterialPresets& krPresets = *m_xMaterials.Get();
    m_xRenderer->SetMaterial(p_bFrames ? krPresets.m_xBlendAdd : krPresets.m_xBlendAlpha, true);
    m_xRenderer->SetMaterial(krPresets.m_xZOff, true);
    m_xRenderer->SetMaterial(krPresets.m_xCullNone, true);
    m_xRenderer->SetMaterial(krPresets.m_xLightingOff, true);
    m_xRenderer->SetMaterial(krPresets.m_xFogOff, true);
    m_xRenderer->SetMaterial(p_bFrames ? krPresets.m_xColorDiffuse0 : krPresets.m_xColorModulate0, true);
    m_xRenderer->SetMaterial(p_bFrames ? krPresets.m_xAlphaDiffuse0 : krPresets.m_xAlphaModulate0, true);
    return true;
}

void CUIMgr::CUIRender::DrawPopupTexts()
{
    if (m_xPopupTexts.GetTexts().empty() || !PrepareDevice(false)) {
        return;
    }
    CDXGVStream& rxStream = *m_xStream;
    const CDXGBaseTexture* pkBound = nullptr;
    SUIVertex xLast{};
    for (const SPopupText& krText : m_xPopupTexts.GetTexts()) {
        const CTextTexture* pkTex = m_xTextures->GetTextTexture(krText.m_iTexture);
        if (pkTex == nullptr) {
            // A handle without a texture skips only its own text; the others are still drawn.
            continue;
        }
        // Quads already batched belong to the old page, so they must be flushed before the next
        // one is bound. Neighbouring texts on the same page share a draw call.
        if (pkTex->m_xPageTexture.Get() != pkBound) {
            m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
            pkBound = pkTex->m_xPageTexture.Get();
            m_xTextures->SetTexture(YRefPtr<CDXGBaseTexture>(pkTex->m_xPageTexture.Get()), 0);
        }
        const int32_t iX = FeedbackPixel(krText.m_fX), iY = FeedbackPixel(krText.m_fY);
        const int32_t iW = pkTex->m_iWidth, iH = pkTex->m_iHeight;
        // Centres the text and keeps its exact size when that is odd: a width of 5 at x 100 runs
        // from 98 to 103. Rounding both halves down would squeeze it to 4.
        const YRct xRect(iX - iW / 2, iY - iH / 2, iX + (iW - iW / 2), iY + (iH - iH / 2));
        // The eight dark copies come first and the white text last, so that the outline never
        // covers the letters.
        for (int32_t iPass = 0; iPass <= kiOutlinePasses; ++iPass) {
            const bool bOutline = iPass < kiOutlinePasses;
            const int32_t iDX = bOutline ? kaiOutline[iPass][0] : 0, iDY = bOutline ? kaiOutline[iPass][1] : 0;
            const YRct xPass(xRect.left + iDX, xRect.top + iDY, xRect.right + iDX, xRect.bottom + iDY);
            const uint32_t iColor = bOutline ? UIAlphaColor(0x000000u, 120.0f, krText.m_fAlpha)
                                             : UIAlphaColor(0xFFFFFFu, 255.0f, krText.m_fAlpha);
            // A failed write is taken as a full stream: the batch is flushed and the same quad
            // tried once more as the start of a new one. If that fails as well, the rest of the
            // texts are left out.
            if (WriteQuad(rxStream, xPass, iColor, *pkTex, xLast)) {
                continue;
            }
            m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
            if (!WriteQuad(rxStream, xPass, iColor, *pkTex, xLast)) {
                return;
            }
        }
    }
    // Draws what the last page has collected; without it those quads would stay in the stream.
    m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
}

void CUIMgr::CUIRender::DrawFeedbackFrames()
{
    if (m_rxOwner.GetFrames().NumInUse() == 0 || !PrepareDevice(true)) {
        return;
    }
    // m_axRings is a member that is handed in on each pass, so its storage can be reused.
    CollectFeedbackRings(m_rxOwner.GetFrames(), m_rxOwner.GetFrameView(), TickMs(), m_axRings);
    CDXGVStream& rxStream = *m_xStream;
    for (const SFeedbackRing& krRing : m_axRings) {
        if (!WriteRing(rxStream, krRing)) {
            rxStream.Flush();
            if (!WriteRing(rxStream, krRing)) {
                continue;
            }
        }
        // Each ring is flushed on its own. WriteRing adds no joining vertices, so two rings in one
        // strip would be linked by visible triangles; the price is one draw call a ring.
        m_iLastDrawCalls += rxStream.Flush() > 0 ? 1 : 0;
    }
}

}  // namespace cln
