// The minimap's markers (map pings) and its background with the compass.
#include "clnWorld/clnMiniMap.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cln {

namespace {

constexpr float kfMiniMapTwoPi = 6.2831855f;
constexpr float kfMiniMapPi = 3.14159265f;
constexpr float kfMiniMapReuseDistance = 60.0f;

// On true the image has four bytes per pixel in ARGB order, which BlendCompass relies on when it
// writes pixels. On false the image may be half prepared, so the callers free it.
bool LoadMiniMapImage(const YStr& p_krRoot, const char* p_pkName, YImage& po_rxImage)
{
    YStr sPath;
    return YConfinePath(p_krRoot.c_str(), p_pkName, sPath) && po_rxImage.Load(sPath.c_str()) &&
           po_rxImage.ConvertFormat(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
}

}  // namespace

// The order matters: UpdateAge sets the alpha afresh and UpdatePulse multiplies it, so the other
// way round the pulse would be lost. A marker with an ID is placed even when inactive, because the
// expiry step below can bring it back.
void CMiniMapMarkerInt::Update(float p_fElapsed, double p_fRealTime)
{
    if ((m_bActive || !m_sID.IsEmpty()) && m_pxMiniMap != nullptr) {
        m_vPosOnMap = m_pxMiniMap->MarkerMapPos(m_vPos);
    }
    UpdateAge(p_fElapsed);
    if (m_bActive) {
        UpdatePulse(p_fRealTime);
    }
    // A time to live of 0 never runs out.
    if (m_fTimeToLive > 0.0f && m_fAge >= m_fTimeToLive) {
        // A marker without an ID just goes inactive and stays in the list until it is destroyed.
        if (m_sID.IsEmpty()) {
            m_bActive = false;
            return;
        }
        m_bActive = true;
        m_bVisible = true;
        // UpdateAge has switched the expired marker off, so it is switched on again here. It then
        // blinks with an alpha between 0.2 and 1.
        m_fAlpha = 0.6f + 0.4f * static_cast<float>(std::sin(5.0 * p_fRealTime));
        // Moves the size toward 17, where 17 x 0.95 + 0.85 is 17 again; a size of 10 becomes
        // 10.35. The step is per call, not per second.
        m_fSize = m_fSize * 0.95f + 0.85f;
        m_fCurSize = m_fSize;
    }
}

void CMiniMapMarkerInt::UpdateAge(float p_fElapsed)
{
    if (!m_bActive) {
        return;
    }
    // Also the path for a time to live of 0: such a marker never ages and stays fully opaque.
    if (m_fAge >= m_fTimeToLive) {
        m_fAlpha = 1.0f;
        return;
    }
    m_fAge += p_fElapsed;
    if (m_fAge >= m_fTimeToLive) {
        m_bActive = false;
    } else if (m_fAge < 0.25f) {
        // Fades in over the first 0.25, so an age of 0.1 gives 0.4. The fade out covers the last
        // 0.5, and with 0.2 left it gives 0.4 as well.
        m_fAlpha = std::min(1.0f, 4.0f * m_fAge);
    } else if (m_fTimeToLive - m_fAge < 0.5f) {
        m_fAlpha = std::min(1.0f, 2.0f * (m_fTimeToLive - m_fAge));
    } else {
        m_fAlpha = 1.0f;
    }
}

// m_fFrequency is used as the length of a cycle, not as cycles per second: with 2 and a time of 5
// the phase is 1 / 2 = 0.5. The phase comes from the shared clock, so markers with equal values
// pulse together.
void CMiniMapMarkerInt::UpdatePulse(double p_fRealTime)
{
    if (!(m_fFrequency > 0.0f && m_fTimeToLive > 0.0f)) {
        m_fCurSize = m_fSize;
        return;
    }
    float fPhase = static_cast<float>(std::fmod(p_fRealTime, static_cast<double>(m_fFrequency))) / m_fFrequency;
    // A marker that lives shorter than one cycle gets a smaller phase: a life of 1 with a cycle of
    // 2 keeps it below 0.5.
    if (m_fTimeToLive < m_fFrequency) {
        fPhase *= m_fTimeToLive / m_fFrequency;
    }
    // The alpha rises to its full value at phase 0.5 and falls again, while the size grows from 0
    // through the whole cycle and then starts over.
    if (fPhase < 0.5f) {
        m_fAlpha *= 2.0f * fPhase;
    } else if (fPhase > 0.5f) {
        m_fAlpha *= 2.0f * (1.0f - fPhase);
    }
    m_fCurSize = m_fSize * std::clamp(fPhase, 0.0f, 1.0f);
}

// The list owns the marker. The returned pointer is valid until DestroyMarker or RemoveAllObjects
// deletes it.
CMiniMapMarkerInt* CMiniMap::NewMarker(const YStr& p_ksrID, const Vec3& p_krvPos, uint32_t p_kxColor, float p_fSize,
                                       bool p_bAbsSize, float p_fTimeToLive, float p_fFrequency, bool p_bVisible,
                                       bool p_bActive)
{
    auto* pxMarker = new CMiniMapMarkerInt(this);
    pxMarker->SetPos(p_krvPos);
    pxMarker->SetColor(p_kxColor);
    pxMarker->SetTimeToLive(p_fTimeToLive);
    pxMarker->SetFrequency(p_fFrequency);
    pxMarker->SetVisible(p_bVisible);
    pxMarker->SetActive(p_bActive);
    pxMarker->SetID(p_ksrID.c_str());
    pxMarker->SetSize(p_fSize);
    pxMarker->SetAbsoluteSize(p_bAbsSize);
    m_vpxMarkers.push_back(pxMarker);
    return pxMarker;
}

// Avoids stacking equal pings: a marker that matches in all compared values and lies less than 60
// away, height ignored, is kept where it is and only lives longer.
CMiniMapMarkerInt* CMiniMap::NewMarkerReuse(const YStr& p_ksrID, const Vec3& p_krvPos, uint32_t p_kxColor,
                                            float p_fSize, bool p_bAbsSize, float p_fTimeToLive, float p_fFrequency,
                                            bool p_bVisible, bool p_bActive)
{
    for (CMiniMapMarkerInt* pxMarker : m_vpxMarkers) {
        const float fDX = pxMarker->GetPos().x - p_krvPos.x;
        const float fDY = pxMarker->GetPos().y - p_krvPos.y;
        if (pxMarker->GetID() == p_ksrID && std::sqrt(fDX * fDX + fDY * fDY) < kfMiniMapReuseDistance &&
            pxMarker->GetColor() == p_kxColor && pxMarker->GetFrequency() == p_fFrequency &&
            pxMarker->GetSize() == p_fSize && pxMarker->GetAbsoluteSize() == p_bAbsSize &&
            pxMarker->GetActive() == p_bActive && pxMarker->GetVisible() == p_bVisible) {
            // The time to live counts from the marker's birth, so its age is added: at age 3 of 5
            // a new request for 4 gives 7, which is 4 more from now. A longer remaining life is
            // not shortened.
            pxMarker->SetTimeToLive(std::max(pxMarker->GetTimeToLive(), p_fTimeToLive + pxMarker->GetAge()));
            return pxMarker;
        }
    }
    return NewMarker(p_ksrID, p_krvPos, p_kxColor, p_fSize, p_bAbsSize, p_fTimeToLive, p_fFrequency, p_bVisible,
                     p_bActive);
}

// Looks the pointer up by address before using it, so null or an already destroyed marker is
// ignored. Later markers move down one index for GetMarker.
void CMiniMap::DestroyMarker(CMiniMapMarkerInt* p_pxMarker)
{
    const auto xIt = std::find(m_vpxMarkers.begin(), m_vpxMarkers.end(), p_pxMarker);
    if (xIt == m_vpxMarkers.end()) {
        return;
    }
    m_vpxMarkers.erase(xIt);
    delete p_pxMarker;
}

// Destroys the first match only; further markers with the same ID remain.
void CMiniMap::DestroyMarkerByID(const YStr& p_ksrID)
{
    const auto xIt = std::find_if(m_vpxMarkers.begin(), m_vpxMarkers.end(),
                                  [&](const CMiniMapMarkerInt* p_pkMarker) { return p_pkMarker->GetID() == p_ksrID; });
    if (xIt != m_vpxMarkers.end()) {
        DestroyMarker(*xIt);
    }
}

CMiniMapMarkerInt* CMiniMap::GetMarker(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumMarkers() ? m_vpxMarkers[static_cast<size_t>(p_iIndex)] : nullptr;
}

void CMiniMap::UpdateMarkers(float p_fElapsed)
{
    // Without a host the clock stands at 0, but markers still age by p_fElapsed.
    const double fRealTime = m_pxHost != nullptr ? m_pxHost->GetRealTime() : 0.0;
    for (CMiniMapMarkerInt* pxMarker : m_vpxMarkers) {
        pxMarker->Update(p_fElapsed, fRealTime);
    }
}

// Keeps a marker outside the map area visible at its edge: with border 8 and width 200, x stays
// within 9 and 191.
Vec3 CMiniMap::MarkerMapPos(const Vec3& p_krvWorld) const
{
    Vec3 vMap = WorldToMap(p_krvWorld);
    const float fLow = static_cast<float>(m_iBorder + 1);
    // On a display smaller than its borders the upper bound would fall below the lower one, which
    // std::clamp does not allow; std::max prevents that.
    vMap.x = std::clamp(vMap.x, fLow, std::max(fLow, static_cast<float>(m_iDisplayW - m_iBorder - 1)));
    vMap.y = std::clamp(vMap.y, fLow, std::max(fLow, static_cast<float>(m_iDisplayH - m_iBorder - 1)));
    vMap.z = 0.0f;
    return vMap;
}

// Expects a heading from 0 up to two pi, as UpdateBackground prepares it. The four quarters give
// 45, 315, 225 and 135 degrees in radians.
float CMiniMap::DefaultRotationFor(float p_fHeading)
{
    if (p_fHeading <= kfMiniMapPi / 2.0f) {
        return 0.7853982f;
    }
    if (p_fHeading <= kfMiniMapPi) {
        return 5.497787f;
    }
    if (p_fHeading <= kfMiniMapPi * 1.5f) {
        return 3.926991f;
    }
    return 2.3561945f;
}

void CMiniMap::BlendCompass(YImage& p_rxBackground, const YImage& p_krCompass, int32_t p_iRange)
{
    const int32_t iW = p_krCompass.GetWidth() / 2;
    const int32_t iH = p_krCompass.GetHeight() / 2;
    const int32_t iBW = p_rxBackground.GetWidth();
    const int32_t iBH = p_rxBackground.GetHeight();
    // The range picks the corner of the background, going round from pixel (0, 0), and below also
    // how far the compass picture is turned, one quarter turn per step.
    const YPnt axStart[4] = {YPnt(0, 0), YPnt(iBW - iW, 0), YPnt(iBW - iW, iBH - iH), YPnt(0, iBH - iH)};
    const YPnt xStart = axStart[p_iRange & 3];
    for (int32_t iR = 0; iR < iH; ++iR) {
        for (int32_t iI = 0; iI < iW; ++iI) {
            const YPnt axSource[4] = {YPnt(iI, iR), YPnt(iR, iH - iI), YPnt(iW - iI, iH - iR), YPnt(iW - iR, iI)};
            const YPnt xFrom = axSource[p_iRange & 3];
            const int32_t iX = xStart.x + iI;
            const int32_t iY = xStart.y + iR;
            // Only where both images have the pixel.
            if (iX < 0 || iY < 0 || iX >= iBW || iY >= iBH || xFrom.x < 0 || xFrom.y < 0 ||
                xFrom.x >= p_krCompass.GetWidth() || xFrom.y >= p_krCompass.GetHeight()) {
                continue;
            }
            const uint32_t iTop = p_krCompass.GetPixel(xFrom.x, xFrom.y).GetARGB();
            const uint32_t iAlpha = iTop >> 24;
            if (iAlpha == 0) {
                continue;
            }
            const uint32_t iBack = p_rxBackground.GetPixel(iX, iY).GetARGB();
            // The result keeps the stronger alpha of the two, so the compass cannot make an opaque
            // background see-through.
            uint32_t iOut = std::max(iAlpha, iBack >> 24) << 24;
            for (int32_t iShift : {16, 8, 0}) {
                const uint32_t iC = (iTop >> iShift) & 0xFFu;
                const uint32_t iB = (iBack >> iShift) & 0xFFu;
                // At alpha 128, 200 over 100 gives (25600 + 12800) / 256 = 150. Alpha 255 leaves
                // 1/256 of the background, so the same pair gives 199.
                iOut |= (((iAlpha * iC + (256u - iAlpha) * iB) >> 8) & 0xFFu) << iShift;
            }
            // Assumes four bytes per pixel and rows without padding.
            uint8_t* pOut = p_rxBackground.GetPixels() + (static_cast<size_t>(iY) * iBW + iX) * 4;
            std::memcpy(pOut, &iOut, 4);
        }
    }
}

// The background is freed first and both images must load, so a failure leaves no background image
// rather than one without its compass.
void CMiniMap::UpdateBackground()
{
    m_xBackground.Free();
    if (m_pxHost == nullptr || !m_pxHost->HasTerrain()) {
        return;
    }
    const YStr sRoot = m_pxHost->GetDataRoot();
    if (!LoadMiniMapImage(sRoot, "Data/Base/UI/hud/minimap_rotmap.tga", m_xBackground)) {
        m_xBackground.Free();
        YLogHook::Log(kpkMiniMapChannel, kiLogError, "load minimap background failed");
        return;
    }
    YImage xCompass;
    if (!LoadMiniMapImage(sRoot, "Data/Base/UI/hud/minimap_rotmap_n.tga", xCompass)) {
        m_xBackground.Free();
        YLogHook::Log(kpkMiniMapChannel, kiLogError, "load minimap arrow failed");
        return;
    }
    float fHeading = m_pxHost->GetDefaultCameraHeading();
    // fmod of an infinite or NaN heading is NaN, which would fall through the quarter tests to the
    // last one.
    if (!std::isfinite(fHeading)) {
        fHeading = 0.0f;
    }
    fHeading = std::fmod(fHeading, kfMiniMapTwoPi);
    // fmod keeps the sign, so a heading of -1 is turned into about 5.283, the last quarter.
    if (fHeading < 0.0f) {
        fHeading += kfMiniMapTwoPi;
    }
    m_fDefaultRotation = DefaultRotationFor(fHeading);
    m_fRotation = m_fDefaultRotation;
    // Uses the same quarter limits as DefaultRotationFor; they must change together, or the
    // compass corner would no longer fit the rotation.
    const int32_t iRange = fHeading <= kfMiniMapPi / 2.0f   ? 0
                           : fHeading <= kfMiniMapPi        ? 1
                           : fHeading <= kfMiniMapPi * 1.5f ? 2
                                                            : 3;
    BlendCompass(m_xBackground, xCompass, iRange);
    m_dwDirty |= kdwView;
    RequestContent();
    BuildBackgroundTexture();
}

void CMiniMap::BuildBackgroundTexture()
{
    IMiniMapDevice* pxDevice = m_pxHost != nullptr ? m_pxHost->GetDevice() : nullptr;
    const int32_t iW = m_xBackground.GetWidth();
    const int32_t iH = m_xBackground.GetHeight();
    if (pxDevice == nullptr || iW <= 0 || iH <= 0 || m_xBackground.GetPixels() == nullptr) {
        return;
    }
    // An existing texture is reused and only filled again; after ReleaseTextures a new one is
    // made.
    if (m_pxBackgroundTexture == nullptr) {
        m_pxBackgroundTexture = pxDevice->CreateTexture(iW, iH);
        if (m_pxBackgroundTexture == nullptr) {
            YLogHook::Log(kpkMiniMapChannel, kiLogError, "background texture %i x %i could not be made", iW, iH);
            return;
        }
    }
    std::vector<uint16_t> viPixels(static_cast<size_t>(iW) * static_cast<size_t>(iH));
    // Converts to 16 bits per pixel, hence the row length of iW * 2 bytes, with the same channel
    // order as To4444.
    m_xBackground.CopyConverted(reinterpret_cast<uint8_t*>(viPixels.data()), iW * 2, 0x0F00, 0x00F0, 0x000F, 0xF000);
    m_pxBackgroundTexture->Upload(viPixels.data(), iW, iH);
}

}  // namespace cln
