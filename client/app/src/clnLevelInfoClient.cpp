// The client mode's level information: the per-tick upload of the changed
// parts, player colours, the preview bitmap and event messages.
#include "clnApp/clnLevelInfoClient.h"

#include "clnApp/clnClientMode.h"
#include "wefa/wefaBitmap.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zemCmdGameRecords.h"

#include <cstring>

namespace cln {

// Shared by all instances and possibly null, so each use checks it first.
ILevelInfoHost* CLevelInfoClient::ms_pxHost = nullptr;

CLevelInfoClient::CLevelInfoClient(CClient* p_pxMode, int32_t p_iClientId)
    : m_pxMode(p_pxMode), m_iClientId(p_iClientId)
{
    // Starts with everything marked as unchanged, so the first Tick does not upload the initial
    // values as if they had been edited.
    Settle();
}

void CLevelInfoClient::Settle()
{
    GetAttribs().SettleChanges();
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        GetPlayerSlot(i)->SettleChanges();
    }
    m_bColorsUpToDate = true;
    m_bPictureUpToDate = true;
}

CLevelInfoClient::~CLevelInfoClient() = default;

// p_krMsg has to stay a reference. Tick builds the message into the same object within the second
// argument, and a copy by value could be made before the building is done. A message that failed
// to build, or a client without a mode, gives false.
bool CLevelInfoClient::Send(const CEvtPointer& p_krMsg, bool p_bBuilt) const
{
    return p_bBuilt && m_pxMode != nullptr && m_pxMode->SendToServer(p_krMsg);
}

void CLevelInfoClient::Tick()
{
    // Read afresh on each tick, so the writer ID follows the mode's identity; it is -1 without a
    // mode.
    const int32_t iIdentity = m_pxMode != nullptr ? m_pxMode->GetIdentity() : -1;
    GetAttribs().SetWriterID(iIdentity);
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        GetPlayerSlot(i)->SetWriterID(iIdentity);
    }
    const uint8_t iSelector = static_cast<uint8_t>(m_iClientId);
    CEvtPointer xMsg;
    if (!GetAttribs().IsUnchanged()) {
        Send(xMsg, ZEM::BuildSGameCmd17(xMsg, iSelector, GetAttribs()));
    }
    if (!m_bColorsUpToDate) {
        Send(xMsg, ZEM::BuildSGameCmd16(xMsg, iSelector, GetColorMap()));
        m_bColorsUpToDate = true;
    }
    if (!m_bPictureUpToDate) {
        Send(xMsg, ZEM::BuildSGameCmd44(xMsg, iSelector, GetPicture()));
        m_bPictureUpToDate = true;
    }
    for (int32_t i = 0; i < kiNumSlots; ++i) {
        ZEM::CPlayerSlot& rxSlot = *GetPlayerSlot(i);
        if (!rxSlot.IsUnchanged()) {
            Send(xMsg, ZEM::BuildSGameCmd13(xMsg, i, iSelector, rxSlot));
        }
    }
    // Runs after the uploads, so changes made by the handler are sent with the next tick at the
    // earliest.
    if (!m_xOnTick.IsNull() && ms_pxHost != nullptr) {
        ms_pxHost->RunOnTick(m_xOnTick, *this);
    }
}

// The host is asked with the player's entry in the colour map, not with the player number. Without
// a host the colour is 0.
uint32_t CLevelInfoClient::GetPlayerColor(int32_t p_iPlayer) const
{
    // The colour map answers -1 outside its owners.
    return ms_pxHost != nullptr ? ms_pxHost->GetPlayerColor(GetColorMap().Get(p_iPlayer)) : 0u;
}

// The bitmap must not be null. AddRef takes a further reference for the returned pointer, apart
// from whatever m_xPreview holds.
Weve::CBitmap* CLevelInfoClient::KeepPreview(Weve::CBitmap* p_pxBitmap)
{
    m_xPreview = p_pxBitmap;
    p_pxBitmap->AddRef();
    return p_pxBitmap;
}

Weve::CBitmap* CLevelInfoClient::GetPreviewBitmap(int32_t p_iWidth, int32_t p_iHeight)
{
    const YImage& krPicture = GetPicture();
    if (krPicture.GetPixelCount() <= 0) {
        return nullptr;
    }
    // A 0 means the picture's own size for that side alone, so the proportions are not kept: a
    // picture of 256 x 128 asked for at 64 x 0 comes out as 64 x 128. Negative sizes are refused
    // below.
    const int32_t iWidth = p_iWidth == 0 ? krPicture.GetWidth() : p_iWidth;
    const int32_t iHeight = p_iHeight == 0 ? krPicture.GetHeight() : p_iHeight;
    // The sides are checked one by one before their product, which is formed in 64 bits so that
    // large sides cannot overflow it.
    if (iWidth <= 0 || iHeight <= 0 || iWidth > Weve::CBitmapData::kiMaxSide ||
        iHeight > Weve::CBitmapData::kiMaxSide ||
        static_cast<int64_t>(iWidth) * iHeight > Weve::CBitmapData::kiMaxPixels) {
        YLogHook::Log(kpkChannel, kiLogWarn, "GetPreviewBitmap: %d x %d refused", static_cast<int>(p_iWidth),
                      static_cast<int>(p_iHeight));
        return nullptr;
    }
    // Works on a copy, because ConvertFormat changes the image in place and the level's own
    // picture has to keep its format. The conversion comes before scaling so that source and
    // target both have 32 bits per pixel.
    YImage xSource(krPicture);
    YImage xScaled;
    if (!xSource.ConvertFormat(0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u) ||
        !xScaled.Create(iWidth, iHeight, 32) ||
        !xSource.Scale(xScaled, YRct(0, 0, xSource.GetWidth(), xSource.GetHeight()), YRct(0, 0, iWidth, iHeight))) {
        YLogHook::Log(kpkChannel, kiLogWarn, "GetPreviewBitmap: the picture could not be scaled");
        return nullptr;
    }
    auto* pxBitmap = new Weve::CBitmap(iWidth, iHeight, false);
    pxBitmap->CopyFromImage(xScaled);
    return KeepPreview(pxBitmap);
}

// Copies the picture at its own size, without the conversion and scaling of the other overload.
Weve::CBitmap* CLevelInfoClient::GetPreviewBitmap()
{
    const YImage& krPicture = GetPicture();
    if (krPicture.GetPixelCount() <= 0) {
        return nullptr;
    }
    auto* pxBitmap = new Weve::CBitmap(krPicture.GetWidth(), krPicture.GetHeight(), false);
    pxBitmap->CopyFromImage(krPicture);
    return KeepPreview(pxBitmap);
}

CEvtPointer CLevelInfoClient::CreateEvent(const char* p_pkId)
{
    return CEvtPointer(AllocMessage(CEvtClass::MakeChannelTag(p_pkId), 32, 0));
}

}  // namespace cln
