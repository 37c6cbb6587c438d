// CAtmoSoundMgrClient::Tick: the listener's ground class, music regions, the
// ambient entry with its switch and cross-fade, events and emitters.
#include "clnWorld/clnAtmoSoundMgrClient.h"

#include "clnObjects/clnRegionMgr.h"
#include "clnWorldLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zem/zemRegionBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cln {

namespace {

constexpr size_t kiAtmoMusicPrefix = 6;  // "music:"

}  // namespace

// ReloadIfChanged runs before the entries are indexed. An entry chosen in ChooseEntry is already
// seen by TickEvents and TickFade in the same tick, so a new fade takes its first step at once.
void CAtmoSoundMgrClient::Tick()
{
    if (m_pxWorld == nullptr || m_pxSound == nullptr) {
        return;
    }
    m_iNow = m_pxWorld->GetTickMs();
    // No time has passed on the first tick, when m_iLastTick is negative, and a clock that steps
    // back counts as zero too.
    const int64_t iElapsed = m_iLastTick < 0 ? 0 : std::max<int64_t>(m_iNow - m_iLastTick, 0);
    m_iLastTick = m_iNow;
    ReloadIfChanged();
    Vec3 vListener;
    int32_t iClass = 0;
    bool bHigh = false;
    bool bWindow = false;
    if (!ListenerState(vListener, iClass, bHigh, bWindow)) {
        StopAmbient(m_xCurrent);
        StopAmbient(m_xFading);
        m_bFading = false;
        m_iPending = -1;
        return;
    }
    UpdateMusic(vListener);
    // A running fade holds both ambient slots, so no further entry is chosen until TickFade has
    // finished with the old one.
    if (!m_bFading) {
        ChooseEntry(iClass, bHigh, bWindow);
    }
    TickEvents();
    TickFade(iElapsed);
    TickEmitters(vListener, bWindow);
}

bool CAtmoSoundMgrClient::ListenerState(Vec3& po_rvListener, int32_t& po_riClass, bool& po_rbHigh, bool& po_rbWindow)
{
    if (!m_pxWorld->IsGameStarted() || m_iBlocksX <= 0 || m_iMapWidth <= 0 || m_iMapHeight <= 0) {
        return false;
    }
    po_rvListener = m_pxSound->GetListenerPos();
    po_rvListener.x = std::min(std::max(po_rvListener.x, 0.0f), static_cast<float>(m_iMapWidth));
    po_rvListener.y = std::min(std::max(po_rvListener.y, 0.0f), static_cast<float>(m_iMapHeight));
    po_riClass = GetClassAt(po_rvListener.x, po_rvListener.y);
    const float fGround = po_riClass == kiWaterClass ? m_pxWorld->GetSeaLevel()
                                                     : m_pxWorld->GetGroundHeight(po_rvListener.x, po_rvListener.y);
    const float fHeight = std::max(po_rvListener.z - fGround, 0.0f);
    po_rbHigh = fHeight > m_xSettings.m_fHeightBreak;
    po_rbWindow = m_pxWorld->IsTimeOfDayWindow();
    Vec3 vPick;
    // High up, the class comes from the point at the screen centre instead of the one below the
    // listener. po_rbHigh keeps the value measured at the listener, and a failed pick keeps the
    // listener's class.
    if (fHeight > kfPickHeight && m_pxWorld->PickScreenCentre(vPick)) {
        po_riClass = GetClassAt(vPick.x, vPick.y);
    }
    return true;
}

void CAtmoSoundMgrClient::UpdateMusic(const Vec3& p_krvListener)
{
    if (m_pkRegions == nullptr) {
        return;
    }
    const char* pkFound = nullptr;
    const DynArray<CGuid>& krvxMusic = m_pkRegions->GetMusicRegions();
    for (int32_t i = 0; i < krvxMusic.NumEntries() && pkFound == nullptr; ++i) {
        const ZEM::CRegionBase* pkRegion = m_pkRegions->GetRegion(krvxMusic[i]);
        if (pkRegion != nullptr && pkRegion->IsInside(p_krvListener)) {
            pkFound = pkRegion->GetName();
        }
    }
    if (pkFound != nullptr) {
        // The music side hears of a change once, not on each tick. Going straight from one region
        // into another sends OnEnterRegion without an OnLeaveRegion between.
        if (m_sMusicRegion != YStr(pkFound)) {
            m_sMusicRegion = YStr(pkFound);
            if (m_pxMusic != nullptr) {
                // The prefix is cut by length: "music:forest" gives "forest", and a name shorter
                // than six characters gives an empty string instead of a pointer past its end.
                const size_t iSkip = std::min(std::strlen(pkFound), kiAtmoMusicPrefix);
                m_pxMusic->OnEnterRegion(YStr(pkFound + iSkip));
            }
        }
        return;
    }
    if (!m_sMusicRegion.IsEmpty()) {
        m_sMusicRegion = YStr();
        if (m_pxMusic != nullptr) {
            m_pxMusic->OnLeaveRegion();
        }
    }
}

void CAtmoSoundMgrClient::ChooseEntry(int32_t p_iClass, bool p_bHigh, bool p_bWindow)
{
    // The entries lie in four banks of kiClasses: low, high, low in the window, high in the
    // window. Class 3, high and in the window, gives 3 + 3 * kiClasses.
    const int32_t iEntry = p_iClass + ((p_bHigh ? 1 : 0) + (p_bWindow ? 2 : 0)) * kiClasses;
    if (m_iPending < 0) {
        if (iEntry != m_xCurrent.m_iEntry) {
            m_iPending = iEntry;
            const int32_t iDelay =
                p_iClass == m_iCurrentClass ? m_xSettings.m_iFadeDelayHeight : m_xSettings.m_iFadeDelay;
            m_iSwitchTime = m_iNow + iDelay;
        }
    } else if (iEntry == m_xCurrent.m_iEntry) {
        m_iPending = -1;
    } else if (iEntry != m_iPending) {
        // A different wish during the wait starts the wait afresh, so an entry has to be wanted
        // for the full delay before it is switched to.
        m_iPending = iEntry;
        m_iSwitchTime = m_iNow + m_xSettings.m_iFadeDelay;
    }
    if (m_iPending >= 0 && m_iNow > m_iSwitchTime) {
        SwitchTo(m_iPending, p_iClass);
    }
}

void CAtmoSoundMgrClient::SwitchTo(int32_t p_iEntry, int32_t p_iClass)
{
    // What is still in m_xFading is stopped first, because the assignment below overwrites its
    // handle.
    StopAmbient(m_xFading);
    // The time of the next event is handed on to the new entry before its Choose runs; it is -1
    // when nothing was current.
    const int64_t iNextEvent =
        m_xCurrent.m_iEntry >= 0 ? m_axEntries[static_cast<size_t>(m_xCurrent.m_iEntry)].m_xEvents.m_iNext : -1;
    m_xFading = m_xCurrent;
    m_fFadeLevel = 1.0f;
    m_bFading = true;
    m_iPending = -1;
    m_xCurrent = SAmbient();
    m_xCurrent.m_iEntry = p_iEntry;
    m_iCurrentClass = p_iClass;
    CAtmoSoundEntry& rxEntry = m_axEntries[static_cast<size_t>(p_iEntry)];
    rxEntry.m_xEvents.m_iNext = iNextEvent;
    rxEntry.m_xEvents.Choose(rxEntry.m_vxEvents);
    m_xCurrent.m_iVolume = rxEntry.m_iVolume;
    const bool bPlay = rxEntry.m_xPlay.Ask(rxEntry.m_vxPlaylist, m_iNow) && rxEntry.HasWave();
    // The wave starts at volume 1 and TickFade raises it. An entry without a playlist passes true
    // as the last argument; TickEvents does not restart such a wave.
    if (bPlay) {
        m_xCurrent.m_iHandle =
            m_pxSound->PlayPlain(rxEntry.CurrentWave(), 1, rxEntry.m_fPitch, rxEntry.m_vxPlaylist.empty());
    }
    ZEM::LogPrint(kpkAtmoChannel, kiLogInfo, "atmosphere entry %d chosen (class %d): %s", p_iEntry, p_iClass,
                  bPlay ? rxEntry.CurrentWave().c_str() : "silent");
}

void CAtmoSoundMgrClient::TickEvents()
{
    if (m_xCurrent.m_iEntry < 0) {
        return;
    }
    CAtmoSoundEntry& rxEntry = m_axEntries[static_cast<size_t>(m_xCurrent.m_iEntry)];
    SAtmoEventPlay xPlay;
    // Wave numbers in an event count from 1; 0, a number past kiWaves or an empty slot plays
    // nothing.
    if (rxEntry.m_xEvents.Tick(rxEntry.m_vxEvents, m_iNow, xPlay) && xPlay.m_iWave >= 1 &&
        xPlay.m_iWave <= CAtmoSoundEntry::kiWaves && !rxEntry.m_asWaves[xPlay.m_iWave - 1].IsEmpty()) {
        const float fPitch = 1.0f + static_cast<float>(xPlay.m_iPitch - 100) / 100.0f;
        m_pxSound->PlayPlain(rxEntry.m_asWaves[xPlay.m_iWave - 1], xPlay.m_iVolume, fPitch, false);
    }
    if (m_bFading || rxEntry.m_vxPlaylist.empty()) {
        return;
    }
    const bool bStopped = m_xCurrent.m_iHandle < 0 || !m_pxSound->IsPlaying(m_xCurrent.m_iHandle);
    if (bStopped && rxEntry.m_xPlay.Ask(rxEntry.m_vxPlaylist, m_iNow) && rxEntry.HasWave()) {
        m_xCurrent.m_iHandle =
            m_pxSound->PlayPlain(rxEntry.CurrentWave(), m_xCurrent.m_iVolume, rxEntry.m_fPitch, false);
    }
}

void CAtmoSoundMgrClient::TickFade(int64_t p_iElapsed)
{
    if (!m_bFading) {
        return;
    }
    // With speed 1 the level falls by 0.00015 per millisecond, so a fade takes about 6.7 seconds;
    // with speed 10 it takes about 0.67.
    m_fFadeLevel -= static_cast<float>(m_xSettings.m_iFadeSpeed) * static_cast<float>(p_iElapsed) * 0.00015f;
    if (m_fFadeLevel > 0.0f) {
        // The fourth root keeps both sounds loud through the middle: at level 0.5 each plays at
        // about 84 percent of its volume instead of 50.
        const int32_t iNew =
            static_cast<int32_t>(std::pow(1.0f - m_fFadeLevel, 0.25f) * static_cast<float>(m_xCurrent.m_iVolume));
        const int32_t iOld =
            static_cast<int32_t>(std::pow(m_fFadeLevel, 0.25f) * static_cast<float>(m_xFading.m_iVolume));
        if (m_xCurrent.m_iHandle >= 0) {
            m_pxSound->SetVolume(m_xCurrent.m_iHandle, iNew);
        }
        if (m_xFading.m_iHandle >= 0) {
            m_pxSound->SetVolume(m_xFading.m_iHandle, iOld);
        }
        return;
    }
    // The branch above handles levels over 0, so the exact end volumes are set here, also when one
    // long tick skips the whole fade.
    m_bFading = false;
    if (m_xCurrent.m_iHandle >= 0) {
        m_pxSound->SetVolume(m_xCurrent.m_iHandle, m_xCurrent.m_iVolume);
    }
    if (m_xFading.m_iHandle >= 0) {
        m_pxSound->SetVolume(m_xFading.m_iHandle, 0);
    }
    StopAmbient(m_xFading);
}

}  // namespace cln
