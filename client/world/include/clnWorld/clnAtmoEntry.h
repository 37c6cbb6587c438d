#pragma once
// The sound entry of the atmosphere manager: an ambient entry of an
// atmosphere set, or an object's emitter, with its playlists and waves.
#include "clnWorld/clnAtmoPlaylist.h"

#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace cln {

// Reads a named value of the entry's source (a set's node, an object's
// attributes); false when absent.
using AtmoValueReader = std::function<bool(const char*, YStr&)>;

// An int value of the reader; one that is not a finite number in int range
// leaves the value as it was.
void ReadAtmoInt(const AtmoValueReader& p_krRead, const char* p_pkKey, int32_t& po_riValue);

struct CAtmoSoundEntry
{
    static constexpr int32_t kiWaves = 20;
    // Flag bits.
    static constexpr int32_t kiCone = 1;
    static constexpr int32_t kiWindowOnly = 2;
    static constexpr int32_t kiOutsideWindowOnly = 4;

    YStr m_sPlaylist;
    std::vector<SAtmoStep> m_vxPlaylist;
    SAtmoPlayState m_xPlay;
    YStr m_sEventPlaylist;
    std::vector<SAtmoStep> m_vxEvents;
    SAtmoEventState m_xEvents;
    YStr m_asWaves[kiWaves];
    int32_t m_iVolume = 100;
    float m_fPriority = 1.0f;
    float m_fPitch = 1.0f;
    int32_t m_iFlags = 0;
    float m_fMinFade = 1.0f;
    float m_fMaxFade = 1000000.0f;
    float m_fHearing = 32.0f;

    // Back to an empty entry.
    void Clear() { *this = CAtmoSoundEntry(); }
    // The values the reader has ("wav1".."wav20", "playlist", ...); numbers
    // that are not finite keep their defaults. False when the playlist did
    // not parse, po_pbEventsBad when the event list did not; such a list
    // stays empty.
    bool Fill(const AtmoValueReader& p_krRead, bool* po_pbEventsBad);
    // The current wave's name, empty when it has none.
    const YStr& CurrentWave() const;
    bool HasWave() const;
    // Whether the flags let it play in the time-of-day window state.
    bool AllowsWindow(bool p_bWindow) const;
};

struct CAtmoEmitter : CAtmoSoundEntry
{
    int32_t m_iObjId = 0;
    Vec3 m_vPos;
    Vec3 m_vDir{1.0f, 0.0f, 0.0f};
    int32_t m_iInnerAngle = 360;
    int32_t m_iOuterAngle = 360;
    int32_t m_iOutsideVolume = 0;
    float m_fDistSq = 0.0f;
};

}  // namespace cln
