#pragma once
// The crowd sounds of the client sound manager: the "Additionals" groups of
// "soundeffects.txt", the positional sounds of each group's type started in
// the last three seconds, and the extra sounds playing at crowd centres.
#include "veskLogic/veskPointCluster.h"
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace cln {

class CSoundMgrCln;

inline float SoundDistanceSq(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float kfX = p_krvA.x - p_krvB.x;
    const float kfY = p_krvA.y - p_krvB.y;
    const float kfZ = p_krvA.z - p_krvB.z;
    return kfX * kfX + kfY * kfY + kfZ * kfZ;
}

struct SAdditionalSound
{
    int32_t m_iMinTriggers = 1;
    int32_t m_iMaxTriggers = 1;
    int32_t m_iRandomWeight = 1;
    float m_fVirtualVolume = 1.0f;
    int32_t m_iVirtualLengthMs = 1000;
    YStr m_sFile;
    int32_t m_iVolume = 90;
    float m_fMinFadeDist = 0.0f;
    float m_fMaxFadeDist = 0.0f;
    float m_fMaxHearingDist = 0.0f;
};

struct SPlayingAdditional
{
    uint32_t m_iStartTick = 0;
    int32_t m_iSound = 0;
    Vec3 m_vPos;
    int32_t m_iHandle = -1;
    bool m_bRefreshed = true;
    float m_fNearest = 32.0f;
};

struct STrigger
{
    uint32_t m_iTick = 0;
    Vec3 m_vPos;
};

struct SAdditionalsGroup
{
    YStr m_sName;
    int32_t m_iMinTriggers = 2147483647;
    std::vector<STrigger> m_vxTriggers;
    std::vector<SAdditionalSound> m_vxSounds;
    std::vector<SPlayingAdditional> m_vxPlaying;
};

class CSoundAdditionals
{
public:
    static constexpr uint32_t kiPassMs = 500;
    static constexpr uint32_t kiTriggerMs = 3000;
    static constexpr float kfMergeDistance = 32.0f;

    explicit CSoundAdditionals(CSoundMgrCln& p_rxOwner) : m_rxOwner(p_rxOwner) {}

    // Replaces the groups; false (none then) when the file is missing or
    // does not parse.
    bool Load(const YStr& p_krPath);
    // The group of exactly that name (case-sensitive), null when none.
    SAdditionalsGroup* Find(const YStr& p_krName);
    void RecordTrigger(const YStr& p_krType, const Vec3& p_krvPos);
    // A pass at most every 500 ms.
    void Update();

    const std::vector<SAdditionalsGroup>& GetGroups() const { return m_vxGroups; }

private:
    void LoadGroup(const CPropDB::CNode& p_krGroup);
    void UpdateGroup(SAdditionalsGroup& p_rxGroup, uint32_t p_iNow);
    void GatherTriggers(SAdditionalsGroup& p_rxGroup, uint32_t p_iNow);
    void RefreshPlaying(SAdditionalsGroup& p_rxGroup, uint32_t p_iNow);
    void ServeCluster(SAdditionalsGroup& p_rxGroup, const Vesk::CPointCluster& p_krCluster, uint32_t p_iNow);
    // The index of the chosen sound, -1 for none.
    static int32_t Choose(const SAdditionalsGroup& p_krGroup, int32_t p_iPoints, float p_fBudget);

    CSoundMgrCln& m_rxOwner;
    std::vector<SAdditionalsGroup> m_vxGroups;
    Vesk::CPointClusterSet m_xClusters;
    uint32_t m_iLastPass = 0;
};

}  // namespace cln
