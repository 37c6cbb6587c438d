#pragma once
// A sound event: a named group of sounds with volume, pitch, fading and a
// random weight each. Definitions come from the data files and from the
// server ("SSound" 0), so every sound is checked the same way on both roads.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class YArc;

namespace ZEM {

struct CSoundDef
{
    YStr m_sFile;
    int32_t m_iVolume = 100;
    float m_fPitch = 1.0f;
    int32_t m_dwFlags = 0;
    float m_fPanning = 0.0f;
    float m_fMinFadeDist = 1.0f;
    float m_fMaxFadeDist = 1000000.0f;
    float m_fMaxHearingDist = 100000.0f;
    int32_t m_iRandomWeight = 1;
    YStr m_sType;

    // The file, the eight 4-byte fields in order, the type.
    void DoYArc(YArc& p_rxArc);
};

// The sound manager's mark for a name that is already a complete path.
constexpr char kcSoundCompletePathMark = static_cast<char>(0xA7);

// Whether a sound file name may be played: it stays below the sound folder
// (YConfinePath) and does not claim to be a complete path. A refused name
// is logged with p_pkWhere. An empty name is a silent choice: it keeps its
// weight and plays nothing.
bool SoundFileNameOk(const YStr& p_krFile, const char* p_pkWhere);

class CSoundEvent
{
public:
    // Int32 total weight, the name, global, sequential, int32 sound count,
    // the sounds. Reading replaces the event only when the whole form
    // arrived; sounds with a weight below 1 or a refused file name are
    // dropped with a log line, and the total weight is taken from the sounds
    // kept, whatever was sent.
    void DoYArc(YArc& p_rxArc);

    // The sum of the sounds' weights.
    void UpdateTotalWeight();

    int32_t m_iTotalWeight = -1;
    YStr m_sName;
    bool m_bGlobal = true;
    bool m_bSequential = false;
    DynArray<CSoundDef> m_axSounds;
};

// The sound to play for a 15-bit random value r: all weights 1, r modulo
// the count; else the first sound whose running weight sum exceeds r modulo
// the total weight. -1 without sounds.
int32_t PickSoundFor(const CSoundEvent& p_krEvent, uint32_t p_dwRandom);

}  // namespace ZEM
