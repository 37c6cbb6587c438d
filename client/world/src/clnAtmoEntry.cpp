/*
 * Turns the key and text pairs of a reader callback into one sound entry: wave names, two
 * playlists and numeric settings. A missing key or a number that is not finite leaves the numeric
 * field as it was, so defaults come from the state the entry had before Fill. The play state then
 * holds the wave index that CurrentWave maps to a name.
 */
#include "clnWorld/clnAtmoEntry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cln {

namespace {

void AtmoReadFloat(const AtmoValueReader& p_krRead, const char* p_pkKey, float& po_rfValue)
{
    YStr sText;
    if (!p_krRead(p_pkKey, sText)) {
        return;
    }
    // Text without a number parses as 0 and is stored; overflow gives infinity and is dropped.
    const float fValue = std::strtof(sText.c_str(), nullptr);
    if (std::isfinite(fValue)) {
        po_rfValue = fValue;
    }
}

}  // namespace

void ReadAtmoInt(const AtmoValueReader& p_krRead, const char* p_pkKey, int32_t& po_riValue)
{
    YStr sText;
    if (!p_krRead(p_pkKey, sText)) {
        return;
    }
    const double fValue = std::strtod(sText.c_str(), nullptr);
    // The range is tested before the cast, which is undefined outside int32_t. Fractions are cut,
    // 2.9 becoming 2, and both end values are refused.
    if (std::isfinite(fValue) && fValue > -2147483648.0 && fValue < 2147483647.0) {
        po_riValue = static_cast<int32_t>(fValue);
    }
}

bool CAtmoSoundEntry::Fill(const AtmoValueReader& p_krRead, bool* po_pbEventsBad)
{
    for (int32_t i = 0; i < kiWaves; ++i) {
        char acKey[8];
        std::snprintf(acKey, sizeof(acKey), "wav%d", i + 1);
        p_krRead(acKey, m_asWaves[i]);
    }
    p_krRead("playlist", m_sPlaylist);
    p_krRead("eventplaylist", m_sEventPlaylist);
    ReadAtmoInt(p_krRead, "flags", m_iFlags);
    ReadAtmoInt(p_krRead, "volume", m_iVolume);
    AtmoReadFloat(p_krRead, "pitch", m_fPitch);
    AtmoReadFloat(p_krRead, "priority", m_fPriority);
    AtmoReadFloat(p_krRead, "minfadedist", m_fMinFade);
    AtmoReadFloat(p_krRead, "maxfadedist", m_fMaxFade);
    AtmoReadFloat(p_krRead, "maxhearingdist", m_fHearing);
    m_xPlay.Reset();
    m_xEvents.Reset();
    // Both lists are parsed before returning, so a bad first one does not hide the result of the
    // second.
    const bool bList = ParseAtmoPlaylist(m_sPlaylist, m_vxPlaylist);
    const bool bEvents = ParseAtmoPlaylist(m_sEventPlaylist, m_vxEvents);
    if (po_pbEventsBad != nullptr) {
        *po_pbEventsBad = !bEvents;
    }
    return bList;
}

const YStr& CAtmoSoundEntry::CurrentWave() const
{
    static const YStr s_sNone;
    const int32_t iWave = m_xPlay.m_iWave;
    return iWave >= 0 && iWave < kiWaves ? m_asWaves[iWave] : s_sNone;
}

bool CAtmoSoundEntry::HasWave() const
{
    return !CurrentWave().IsEmpty();
}

bool CAtmoSoundEntry::AllowsWindow(bool p_bWindow) const
{
    const bool bOnly = (m_iFlags & kiWindowOnly) != 0;
    const bool bOutside = (m_iFlags & kiOutsideWindowOnly) != 0;
    // Neither flag, or both together, means no restriction.
    if (bOnly == bOutside) {
        return true;
    }
    return bOnly ? p_bWindow : !p_bWindow;
}

}  // namespace cln
