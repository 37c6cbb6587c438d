/*
 * Shows speech bubbles over the scene as textured screen quads. The queue in m_xQueue owns the
 * bubbles and their slots; it is updated once at the start of a frame and moved once in the
 * present pass, and both times it receives this object to call back. Compose paints a bubble into
 * the one staging texture, TakePicture copies that picture into a slot's own texture, and
 * PresentPass draws the slots in use. The device resources exist as a complete set or not at all,
 * and are dropped and rebuilt around a device reset.
 */
#include "clnGui/win/clnSpeechBubbleMgr.h"

#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnTimeMgr.h"
#include "veskCore/veskMaterialPresets.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaBmpFont.h"
#include "wefa/wefaWindowMgr.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// <windows.h> may come first in a batch; the toolkit's names stay its own.
#undef CreateFont
#undef DrawText

namespace cln {

using namespace Vesk;

namespace {

constexpr const char* kpkBubbleOwner = "ZEM::CSpeechBubbleMgr::CRenderData::Init";
// Two triangles, 0-1-3 and 3-1-2, over the corners that DrawSlot writes clockwise from the top
// left.
constexpr uint16_t kaiBubbleIndices[6] = {0, 1, 3, 3, 1, 2};
// The text's width: the picture less the bubble's side margins.
constexpr int32_t kiBubbleTextWidth = CSpeechBubbleQueue::kiWidth - 60;

// Vertex format 18: screen position, reciprocal w, colour, one uv.
struct SBubbleVertex
{
    // DrawSlot writes this struct straight into the locked vertex buffer, so the order of the
    // members and the size of 28 bytes must stay as the vertex format has them.
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColor;
    float m_fU, m_fV;
};

// The overlay's state lists; the renderer keeps its own private.
const CMaterialPresets& BubblePresets()
{
    static CMaterialPresets s_xPresets;
    // The initialiser of the static runs Build once, on the first call; the comma expression only
    // turns that into a value to store.
    static const bool s_bBuilt = (s_xPresets.Build(), true);
    (void)s_bBuilt;
    return s_xPresets;
}

}  // namespace

// What one queue slot owns on the device. Each slot has its own texture because the staging
// texture is reused for the next bubble.
struct CSpeechBubbleMgr::SSlotRes
{
    YRefPtr<CDXGTexture> m_xTexture;
    YRefPtr<CDXGVBuffer> m_xQuad;
};

// The world used unless another one is set. It looks up the object handle and the device again on
// each call and keeps no pointer to either, so an object that has gone is noticed at the next
// question.
class CSpeechBubbleMgr::CObjectWorld : public ISpeechBubbleWorld
{
public:
    explicit CObjectWorld(CSpeechBubbleMgr& p_rxOwner) : m_rxOwner(p_rxOwner) {}

    bool ObjectExists(int32_t p_iObject) override { return CClntHndl(p_iObject).GetObj() != nullptr; }
    bool IsOnScreen(int32_t p_iObject) override
    {
        const CObj* pkObj = CClntHndl(p_iObject).GetObj();
        const CDXGDevice* pkDevice = Device();
        return pkObj != nullptr && pkDevice != nullptr &&
               pkDevice->GetViewDistance(pkObj->GetAABox(), kfMaxViewDistance) >= 0.0f;
    }
    bool GetAnchor(int32_t p_iObject, float& po_rfX, float& po_rfY) override
    {
        const CObj* pkObj = CClntHndl(p_iObject).GetObj();
        const CDXGDevice* pkDevice = Device();
        if (pkObj == nullptr || pkDevice == nullptr) {
            return false;
        }
        // Midway along the box's top left edge.
        const ZEM::CAABox xBox = pkObj->GetAABox();
        const Vec3 vMax = xBox.GetMax();
        // The y coordinate is the middle of the box: an origin at 2 and a maximum at 6 give 4.
        const Vec3 vScreen = pkDevice->ProjectPoint(Vec3(xBox.m_vOrigin.x, (xBox.m_vOrigin.y + vMax.y) * 0.5f, vMax.z));
        po_rfX = vScreen.x;
        po_rfY = vScreen.y;
        // A projection can yield infinity or NaN, and such a point is refused. The outputs have
        // been written by then, so a caller must go by the return value.
        return std::isfinite(po_rfX) && std::isfinite(po_rfY);
    }

private:
    const CDXGDevice* Device() const
    {
        const CDirectGraphics* pkGraphics = m_rxOwner.m_xDevice.Get();
        return pkGraphics != nullptr ? pkGraphics->GetDevice() : nullptr;
    }

    CSpeechBubbleMgr& m_rxOwner;
};

// The world only stores the reference here, so it does no harm that the manager is still being
// constructed.
CSpeechBubbleMgr::CSpeechBubbleMgr() : m_pxObjectWorld(std::make_unique<CObjectWorld>(*this)) {}

CSpeechBubbleMgr::~CSpeechBubbleMgr()
{
    ReleaseResources();
    if (m_pxFont != nullptr) {
        // The font came from a temporary bitmap device in OnInit and goes back through another
        // one; no canvas memory is needed for either.
        Weve::CBitmapDevice(nullptr, 0, 0, 0).ReleaseFont(m_pxFont);
    }
}

ISpeechBubbleWorld& CSpeechBubbleMgr::World()
{
    return m_pxWorld != nullptr ? *m_pxWorld : *m_pxObjectWorld;
}

// Expiry times and updates both use this clock, so a replaced clock has to be in place before
// bubbles are added, or their end times belong to the other one.
double CSpeechBubbleMgr::Now() const
{
    return m_fnClock ? m_fnClock() : CTimeMgr::Get().GetTime();
}

// A module that cannot be bound is reported but does not stop the start: the methods below test
// their references and then draw nothing.
void CSpeechBubbleMgr::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    if (!m_xDevice.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("SpeechBubbleMgr needs Vesk::CDirectGraphics");
    }
    if (!m_xRenderer.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("SpeechBubbleMgr needs Vesk::CMaterialRenderer");
    }
    if (!m_xTextures.Bind(iRow, this)) {
        CModuleMgr::ReportStartupText("SpeechBubbleMgr needs Vesk::CTextureManager");
    }
    // The font outlives OnDone and is freed in the destructor, so a second OnInit must not create
    // another.
    if (m_pxFont == nullptr) {
        m_pxFont = Weve::CBitmapDevice(nullptr, 0, 0, 0).CreateFont(kiFontHeight, YStr(), 0, false, 400, 0);
    }
    const YStr sFolder = Weve::CWindowMgr::Exists() ? Weve::CWindowMgr::Get().GetUIDataPath() : YStr();
    m_xPicture.CreateNoErrors(sFolder + kpkPicture);
    CreateResources();
    SetState(kiStarted);
}

// The textures and buffers go before the references to the modules that made them. The font and
// the picture stay.
void CSpeechBubbleMgr::OnDone()
{
    ReleaseResources();
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTextures = CModuleRef<CTextureMgr>();
    m_xRenderer = CModuleRef<CMaterialRenderer>();
    SetState(0);
}

void CSpeechBubbleMgr::OnResetReleaseRessources()
{
    ReleaseResources();
}

void CSpeechBubbleMgr::OnResetRecreateRessources()
{
    CreateResources();
}

// CreateResources stores the slot array last, so a true result means that each slot has its
// texture and its quad.
bool CSpeechBubbleMgr::HasResources() const
{
    return m_xStaging.Get() != nullptr && m_axSlotRes != nullptr;
}

void CSpeechBubbleMgr::ReleaseResources()
{
    m_xStaging = nullptr;
    m_axSlotRes.reset();
}

// Builds the slots in a local array and hands it over only when all of them succeeded. On a
// failure the array frees what it had so far, and the staging texture is dropped too, so
// HasResources stays false.
void CSpeechBubbleMgr::CreateResources()
{
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    if (pxDevice == nullptr) {
        return;
    }
    constexpr uint32_t kiW = CSpeechBubbleQueue::kiWidth, kiH = CSpeechBubbleQueue::kiHeight;
    // The format has 16 bits a pixel, which is what Compose assumes when it treats the locked
    // memory as uint16_t.
    m_xStaging = pxDevice->CreateSysMemTexture(kiW, kiH, kFK_A4R4G4B4);
    if (m_xStaging.Get() == nullptr) {
        return;
    }
    auto axSlots = std::make_unique<SSlotRes[]>(CSpeechBubbleQueue::kiSlots);
    for (int32_t i = 0; i < CSpeechBubbleQueue::kiSlots; ++i) {
        SSlotRes& rxSlot = axSlots[i];
        rxSlot.m_xTexture = pxDevice->CreateTexture(kiW, kiH, 1, D3DFMT_A4R4G4B4, false);
        rxSlot.m_xQuad =
            pxDevice->CreateVBuffer(kVF_TPRDUV1, D3DPT_TRIANGLELIST, 4, 6, kpkBubbleOwner, "SpeechBubble", 0);
        // A quad that could not be created and a lock that failed both end as a null pointer here,
        // so one test covers them.
        uint16_t* pxIndices = rxSlot.m_xQuad.Get() != nullptr ? rxSlot.m_xQuad->LockIndices(0, 6, false) : nullptr;
        if (rxSlot.m_xTexture.Get() == nullptr || pxIndices == nullptr) {
            // Creation stops at the first failure: nothing is shown.
            m_xStaging = nullptr;
            return;
        }
        std::copy(std::begin(kaiBubbleIndices), std::end(kaiBubbleIndices), pxIndices);
        rxSlot.m_xQuad->UnlockIndices();
    }
    m_axSlotRes = std::move(axSlots);
}

void CSpeechBubbleMgr::AddBubble(const CClntHndl& p_krObject, const YStr& p_krText, bool p_bReplace, double p_fDuration)
{
    // The queue gets an absolute end time: at clock 100 a duration of 5 gives 105.
    m_xQueue.AddBubble(p_krObject.AsInt(), p_krText, p_bReplace, Now() + p_fDuration);
}

void CSpeechBubbleMgr::OnBeginFrame(CUpdateContext&)
{
    m_xQueue.Update(Now(), *this);
}

// Paints the bubble picture and the centred text into the staging texture, and stores the line
// breaks in the request. On false nothing was painted and the request is unchanged.
bool CSpeechBubbleMgr::Compose(SSpeechBubble& p_rxRequest)
{
    auto* pxFont = m_pxFont != nullptr && m_pxFont->GetKind() == Weve::kiFontKindBmp
                       ? static_cast<Weve::CBmpFont*>(m_pxFont)
                       : nullptr;
    int32_t iPitch = 0;
    void* pBits = nullptr;
    // The lock stands last in the chain, so none of the other failures can leave the texture
    // locked.
    if (!HasResources() || pxFont == nullptr || m_xPicture.IsNull() || !m_xStaging->LockRect(iPitch, pBits, true)) {
        return false;
    }
    // The pitch comes in bytes and the canvas counts 16-bit pixels: a pitch of 512 is 256 pixels a
    // row. It can be larger than the picture's width.
    Weve::CBitmapDevice xCanvas(static_cast<uint16_t*>(pBits), CSpeechBubbleQueue::kiWidth,
                                CSpeechBubbleQueue::kiHeight, iPitch / 2);
    xCanvas.BeginPaint();
    xCanvas.DrawBitmap(YPnt(0, 0), *m_xPicture.GetBitmap(), false);
    // A cell height of 0 would divide by zero when the number of lines that fit is worked out.
    const int32_t iLineHeight = std::max(pxFont->GetCellHeight(), 1);
    p_rxRequest.m_aiLineStarts =
        LayoutBubbleText(p_rxRequest.m_sText, kiBubbleTextWidth, CSpeechBubbleQueue::kiHeight / iLineHeight,
                         [&](int32_t p_iBegin, int32_t p_iEnd) {
                             return xCanvas.GetTextWidth(pxFont, p_rxRequest.m_sText.Mid(p_iBegin, p_iEnd - p_iBegin));
                         });
    // The list holds one entry more than there are lines, the last being the end of the text:
    // starts 0, 12, 20 mean two lines, 0 to 12 and 12 to 20.
    const int32_t iLines = static_cast<int32_t>(p_rxRequest.m_aiLineStarts.size()) - 1;
    // Centres the block of lines: three lines of 16 take 48, and half of the height left over goes
    // above them. The ascent moves from the top of the first line down to its baseline.
    int32_t iY = pxFont->GetAscent() + (CSpeechBubbleQueue::kiHeight - iLines * iLineHeight) / 2;
    for (int32_t i = 0; i < iLines; ++i) {
        const int32_t iBegin = p_rxRequest.m_aiLineStarts[static_cast<size_t>(i)];
        const YStr sLine =
            p_rxRequest.m_sText.Mid(iBegin, p_rxRequest.m_aiLineStarts[static_cast<size_t>(i) + 1] - iBegin);
        const int32_t iX = (CSpeechBubbleQueue::kiWidth - xCanvas.GetTextWidth(pxFont, sLine)) / 2;
        xCanvas.DrawText(pxFont, iX, iY, sLine, YColor(0xFF000000u));
        iY += iLineHeight;
    }
    xCanvas.EndPaint(false);
    m_xStaging->UnlockRect();
    return true;
}

// The staging texture holds just the picture composed last, so the copy must be made before the
// next Compose paints over it.
void CSpeechBubbleMgr::TakePicture(int32_t p_iSlot)
{
    if (HasResources()) {
        m_xStaging->UpdateTexture(m_axSlotRes[p_iSlot].m_xTexture.Get(), false);
    }
}

void CSpeechBubbleMgr::PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx)
{
    // The queue's call comes first in the condition, so it is made in each pass, even while the
    // resources are missing.
    if (m_xQueue.MoveSlots(*this) && HasResources() && m_xRenderer.Get() != nullptr && m_xTextures.Get() != nullptr) {
        const CMaterialPresets& krPresets = BubblePresets();
        m_xRenderer->ResetMaterial();
        m_xRenderer->SetMaterialByID(-1, 0, 0);
        m_xRenderer->SetMaterial(krPresets.m_xBlendAlpha, true);
        m_xRenderer->SetMaterial(krPresets.m_xZOff, true);
        m_xRenderer->SetMaterial(krPresets.m_xCullNone, true);
        m_xRenderer->SetMaterial(krPresets.m_xLightingOff, true);
        m_xRenderer->SetMaterial(krPresets.m_xFogOff, true);
        m_xRenderer->SetMaterial(krPresets.m_xColorModulate0, true);
        m_xRenderer->SetMaterial(krPresets.m_xAlphaModulate0, true);
        // The depth test is off, so where bubbles overlap the higher slot number covers the lower.
        for (int32_t iSlot = 0; iSlot < CSpeechBubbleQueue::kiSlots; ++iSlot) {
            const SSpeechBubbleSlot& krSlot = m_xQueue.GetSlot(iSlot);
            if (!krSlot.m_bFree && krSlot.m_bVisible) {
                DrawSlot(iSlot);
            }
        }
    }
    CModule::PresentPass(p_rxCtx, p_rxRCtx);
}

bool CSpeechBubbleMgr::DrawSlot(int32_t p_iSlot)
{
    SSlotRes& rxRes = m_axSlotRes[p_iSlot];
    CDXGDevice* pxDevice = m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
    auto* pxOut = pxDevice != nullptr ? static_cast<SBubbleVertex*>(rxRes.m_xQuad->LockVertices(0, 4, false)) : nullptr;
    if (pxOut == nullptr) {
        return false;
    }
    const SSpeechBubbleSlot& krSlot = m_xQueue.GetSlot(p_iSlot);
    const float fL = krSlot.m_fX, fT = krSlot.m_fY;
    const float fR = fL + CSpeechBubbleQueue::kiWidth, fB = fT + CSpeechBubbleQueue::kiHeight;
    // These vertices are already in screen space. The reciprocal of z 0.1 is 10, and white leaves
    // the texture's colours unchanged under the modulate presets.
    pxOut[0] = {fL, fT, 0.1f, 10.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    pxOut[1] = {fR, fT, 0.1f, 10.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    pxOut[2] = {fR, fB, 0.1f, 10.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    pxOut[3] = {fL, fB, 0.1f, 10.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    // The buffer has to be unlocked before the device draws from it.
    rxRes.m_xQuad->UnlockVertices();
    m_xTextures->SetTexture(YRefPtr<CDXGBaseTexture>(rxRes.m_xTexture.Get()), 0);
    pxDevice->DrawVBuffer(rxRes.m_xQuad.Get());
    return true;
}

}  // namespace cln
