/*
 * Implements full-screen overlays: a fade, wide-screen bars and bitmaps. Each filter gets its
 * stream from the shared device in InitRsc, and its Render rebuilds the quad list for the current
 * target size before drawing. Fade and bars store a mode, a start time and a duration, and work
 * out their state from the sequencer clock whenever they are updated, so no per-frame step
 * accumulates. Without a device or stream nothing is drawn, yet an enabled fade or bar movement
 * still runs to its end.
 */
#include "clnSeq/clnSeqFilters.h"

#include "clnSeq/clnSeqHost.h"
#include "zem/zemTimeMgrBase.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr cln::SeqStreamDesc kxFadeStream = {cln::kiSeqFormatColour, 12, 18, "ZEM::CFXSeqFilterFade::InitRsc",
                                             "ColorOverlay:"};
constexpr cln::SeqStreamDesc kxBarsStream = {cln::kiSeqFormatColour, 12, 18, "ZEM::CFXSeqFilterWideScreen::InitRsc",
                                             "WideScreen:"};
constexpr cln::SeqStreamDesc kxBitmapStream = {cln::kiSeqFormatColourUV, 4, 6, "ZEM::CFXSeqFilterBitmap::InitRsc",
                                               "ColorOverlay:"};

double SeqFilterNow()
{
    const ZEM::CTimeMgrBase* pkTime = cln::SeqTimeMgr();
    return pkTime != nullptr ? pkTime->GetTime() : 0.0;
}

// A missing time manager does not count as standing still, though SeqFilterNow then reports 0.
bool SeqClockStands()
{
    const ZEM::CTimeMgrBase* pkTime = cln::SeqTimeMgr();
    return pkTime != nullptr && pkTime->GetFactor() == 0.0f;
}

// Elapsed share of a movement, 1 when it cannot last (0 or less, NaN).
float SeqProgress(double p_fNow, double p_fStart, float p_fDuration)
{
    // Written as a negated test so that NaN also lands here. A movement started at 10 with
    // duration 2 has a share of 0.25 at time 10.5.
    if (!(p_fDuration > 0.0f)) {
        return 1.0f;
    }
    const double fShare = (p_fNow - p_fStart) / static_cast<double>(p_fDuration);
    return std::isfinite(fShare) ? static_cast<float>(std::clamp(fShare, 0.0, 1.0)) : 1.0f;
}

}  // namespace

// ---- the stream ----

void CFXSeqFilter::InitRsc()
{
    // Released first because the call may be a repeat, as when AddBitmap runs it for each new
    // entry.
    ReleaseRsc();
    if (cln::ISeqFilterDevice* pxDevice = cln::ISeqFilterDevice::Get()) {
        m_pxStream = pxDevice->CreateStream(m_xDesc);
    }
}

bool CFXSeqFilter::TargetSize(int32_t& po_riWidth, int32_t& po_riHeight)
{
    const cln::ISeqFilterDevice* pkDevice = cln::ISeqFilterDevice::Get();
    return pkDevice != nullptr && pkDevice->GetTargetSize(po_riWidth, po_riHeight);
}

void CFXSeqFilter::Draw(int32_t p_iMaterial)
{
    if (m_pxStream != nullptr && !m_vxQuads.empty()) {
        m_pxStream->DrawQuads(m_vxQuads, p_iMaterial);
    }
}

// ---- fade ----

CFXSeqFilterFade::CFXSeqFilterFade() : CFXSeqFilter(kxFadeStream) {}

// A waiting callback is dropped here without being called.
void CFXSeqFilterFade::Reset()
{
    m_fStartTime = -1.0;
    m_fDuration = 4.0f;
    m_iMode = kiIdle;
    m_iValue = 0;
    m_pfCallback = nullptr;
    m_bApplyToUI = false;
}

// Holds as a fixed level while no fade runs. A running fade-in overwrites it at the next Update,
// and a fade-out takes it as a lower bound.
void CFXSeqFilterFade::SetValue(int32_t p_iValue, bool p_bApplyToUI)
{
    m_iValue = p_iValue;
    m_bApplyToUI = p_bApplyToUI;
}

void CFXSeqFilterFade::FadeIn(float p_fDuration, double p_fNow, Callback p_pfCallback, bool p_bApplyToUI)
{
    StartFade(kiFadingIn, p_fDuration, p_fNow, p_pfCallback, p_bApplyToUI);
}

void CFXSeqFilterFade::FadeOut(float p_fDuration, double p_fNow, Callback p_pfCallback, bool p_bApplyToUI)
{
    StartFade(kiFadingOut, p_fDuration, p_fNow, p_pfCallback, p_bApplyToUI);
}

// Starts from the present level instead of jumping, by moving the start time back by the part of
// the fade already covered. The closing Update sets the first value at once but holds back the new
// callback, so even an instant fade reports its end only from a later Update.
void CFXSeqFilterFade::StartFade(int32_t p_iMode, float p_fDuration, double p_fNow, Callback p_pfCallback,
                                 bool p_bApplyToUI)
{
    const double fDone = std::clamp(static_cast<double>(m_iValue) / 255.0, 0.0, 1.0);
    const double fDuration = static_cast<double>(p_fDuration);
    m_iMode = p_iMode;
    // Level 51 is a share of 0.2. A 4 second fade-in from there starts 3.2 seconds in the past,
    // since 255 down to 51 counts as done; a fade-out starts 0.8 seconds in the past.
    m_fStartTime = p_iMode == kiFadingIn ? p_fNow - (1.0 - fDone) * fDuration : p_fNow - fDone * fDuration;
    m_fDuration = p_fDuration;
    // The new fade replaces the old one: its caller hears of it now.
    if (const Callback pfPending = m_pfCallback) {
        // Cleared before the call, so the old callback cannot be run a second time from within
        // itself.
        m_pfCallback = nullptr;
        pfPending();
    }
    m_pfCallback = p_pfCallback;
    m_bApplyToUI = p_bApplyToUI;
    (void)Update(true);
}

// Advances the fade and returns its level, 0 for clear and 255 for fully covered. When the end is
// reached with callbacks suppressed, the mode stays active, so the next unsuppressed call can
// finish the fade and notify the caller.
int32_t CFXSeqFilterFade::Update(bool p_bSuppressCallback)
{
    if (m_iMode == kiIdle) {
        return m_iValue;
    }
    float fShare = m_fDuration <= kfInstant ? 1.0f : SeqProgress(SeqFilterNow(), m_fStartTime, m_fDuration);
    // With a time factor of 0 the share would never grow and the callback would never come, so the
    // fade jumps to its end.
    if (SeqClockStands()) {
        fShare = 1.0f;
    }
    const int32_t iSteps = static_cast<int32_t>(fShare * 255.0f);
    int32_t iValue = 0;
    bool bFinished = false;
    if (m_iMode == kiFadingOut) {
        // A fade-out never falls below the level already shown, even if rounding yields a slightly
        // smaller step.
        iValue = std::max(std::min(iSteps, 255), m_iValue);
        bFinished = iValue == 255;
    } else {
        iValue = std::max(255 - iSteps, 0);
        bFinished = iValue == 0;
    }
    m_iValue = iValue;
    if (bFinished && !p_bSuppressCallback) {
        // Mode and callback are cleared first, so the callback may start another fade without
        // having its state wiped afterwards.
        m_iMode = kiIdle;
        if (const Callback pfCallback = m_pfCallback) {
            m_pfCallback = nullptr;
            pfCallback();
        }
    }
    cln::ISeqFilterDevice* pxDevice = cln::ISeqFilterDevice::Get();
    uint32_t iColour = 0;
    if (m_bApplyToUI && pxDevice != nullptr && pxDevice->GetDesktopColour(iColour)) {
        // The desktop fades the opposite way: level 255 gives it alpha 0, level 0 gives alpha 255.
        const uint32_t iAlpha = static_cast<uint32_t>(std::clamp(255 - iValue, 0, 255));
        pxDevice->SetDesktopColour((iColour & 0x00FFFFFFu) | (iAlpha << 24));
    }
    return iValue;
}

void CFXSeqFilterFade::Render()
{
    m_vxQuads.clear();
    if (!IsEnabled()) {
        return;
    }
    // Updated before the drawing checks, so the fade goes on and its callback fires even while a
    // full-screen video or a missing stream prevents drawing.
    const int32_t iValue = Update(false);
    const cln::ISeqFilterDevice* pkDevice = cln::ISeqFilterDevice::Get();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (iValue == 0 || pkDevice == nullptr || pkDevice->IsVideoFullScreen() || !HasStream() ||
        !TargetSize(iWidth, iHeight)) {
        return;
    }
    const uint32_t iColour = static_cast<uint32_t>(std::clamp(iValue, 0, 255)) << 24;
    m_vxQuads.push_back({0.0f, 0.0f, static_cast<float>(iWidth), static_cast<float>(iHeight), iColour});
    Draw(-1);
}

// ---- wide-screen bars ----

CFXSeqFilterWideScreen::CFXSeqFilterWideScreen() : CFXSeqFilter(kxBarsStream) {}

void CFXSeqFilterWideScreen::Reset()
{
    m_iMode = kiIdle;
    m_fDuration = 2.0f;
    m_fStartTime = -1.0;
    m_iColour = kiBarColour;
    m_fFraction = 0.0f;
}

void CFXSeqFilterWideScreen::StartIn(float p_fDuration, double p_fNow)
{
    m_iMode = kiComingIn;
    m_fDuration = p_fDuration;
    m_fStartTime = p_fNow;
}

void CFXSeqFilterWideScreen::StartOut(float p_fDuration, double p_fNow)
{
    m_iMode = kiGoingOut;
    m_fDuration = p_fDuration;
    m_fStartTime = p_fNow;
}

// Returns how far the bars are in, from 0 to 1. SeqProgress clamps its share, so both ends are
// reached exactly and the comparisons with 0 and 1 can switch the mode to idle; after that the
// last fraction stays.
float CFXSeqFilterWideScreen::UpdateFraction()
{
    if (m_iMode == kiIdle) {
        return m_fFraction;
    }
    const float fShare = SeqProgress(SeqFilterNow(), m_fStartTime, m_fDuration);
    if (m_iMode == kiGoingOut) {
        m_fFraction = std::max(1.0f - fShare, 0.0f);
        m_iMode = m_fFraction == 0.0f ? kiIdle : m_iMode;
    } else {
        m_fFraction = std::min(fShare, 1.0f);
        m_iMode = m_fFraction == 1.0f ? kiIdle : m_iMode;
    }
    return m_fFraction;
}

// Height of one bar that leaves a 16:9 picture in the middle. For 1024 x 768 the picture is 576
// high and (768 - 576) / 2 = 96; 1920 x 1080 or anything wider gives 0.
int32_t CFXSeqFilterWideScreen::FullBarHeight(int32_t p_iWidth, int32_t p_iHeight)
{
    const double fExcess = (static_cast<double>(p_iHeight) - static_cast<double>(p_iWidth) * 0.5625) / 2.0;
    return fExcess > 0.0 ? static_cast<int32_t>(fExcess) : 0;
}

void CFXSeqFilterWideScreen::Render()
{
    m_vxQuads.clear();
    if (!IsEnabled()) {
        return;
    }
    const float fFraction = UpdateFraction();
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (!HasStream() || !TargetSize(iWidth, iHeight)) {
        return;
    }
    // At half way in, a full bar of 96 is drawn 48 high, at the top and at the bottom.
    const int32_t iBar = static_cast<int32_t>(static_cast<float>(FullBarHeight(iWidth, iHeight)) * fFraction);
    const float fWidth = static_cast<float>(iWidth);
    const float fHeight = static_cast<float>(iHeight);
    m_vxQuads.push_back({0.0f, 0.0f, fWidth, static_cast<float>(iBar), m_iColour});
    m_vxQuads.push_back({0.0f, static_cast<float>(iHeight - iBar), fWidth, fHeight, m_iColour});
    Draw(-1);
}

// ---- bitmap overlays ----

CFXSeqFilterBitmap::CFXSeqFilterBitmap() : CFXSeqFilter(kxBitmapStream)
{
    SetEnabled(false);
}

// An owner has at most one entry, so adding again replaces the old one. The returned pointer leads
// into the vector and is good only until entries are next added or removed.
SeqBitmapEntry* CFXSeqFilterBitmap::AddBitmap(const void* p_pkOwner, int32_t p_iMaterial, int32_t p_iWidth,
                                              int32_t p_iHeight, int32_t p_iX, int32_t p_iY)
{
    // No recreation here, as InitRsc follows once the new entry is in place.
    RemoveBitmap(p_pkOwner, false);
    m_vxEntries.push_back({p_pkOwner, p_iMaterial, p_iWidth, p_iHeight, p_iX, p_iY});
    InitRsc();
    return &m_vxEntries.back();
}

void CFXSeqFilterBitmap::RemoveBitmap(const void* p_pkOwner, bool p_bRecreate)
{
    m_vxEntries.erase(std::remove_if(m_vxEntries.begin(), m_vxEntries.end(),
                                     [&](const SeqBitmapEntry& p_krEntry) { return p_krEntry.m_pkOwner == p_pkOwner; }),
                      m_vxEntries.end());
    if (p_bRecreate) {
        InitRsc();
    }
}

SeqBitmapEntry* CFXSeqFilterBitmap::FindBitmap(const void* p_pkOwner)
{
    for (SeqBitmapEntry& rxEntry : m_vxEntries) {
        if (rxEntry.m_pkOwner == p_pkOwner) {
            return &rxEntry;
        }
    }
    return nullptr;
}

void CFXSeqFilterBitmap::Render()
{
    m_vxQuads.clear();
    if (!IsEnabled() || !HasStream()) {
        return;
    }
    // The stream holds one quad: one draw per entry, each in its material.
    for (const SeqBitmapEntry& krEntry : m_vxEntries) {
        // Entries with material -1 stay in the list but are not drawn.
        if (krEntry.m_iMaterial == -1) {
            continue;
        }
        const cln::SeqScreenQuad xQuad = {static_cast<float>(krEntry.m_iX), static_cast<float>(krEntry.m_iY),
                                          static_cast<float>(krEntry.m_iX) + static_cast<float>(krEntry.m_iWidth),
                                          static_cast<float>(krEntry.m_iY) + static_cast<float>(krEntry.m_iHeight),
                                          0xFFFFFFFFu};
        m_vxQuads.push_back(xQuad);
        Stream()->DrawQuads({xQuad}, krEntry.m_iMaterial);
    }
}
