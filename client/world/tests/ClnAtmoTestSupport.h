/*
 * A test hands these doubles to the manager, steers it by writing their public fields, and then
 * reads back what it did. The world double only answers queries, apart from a list of the file
 * paths it was asked about. The sound double turns each play call into a record whose index is the
 * handle, so later volume, stop and status calls find the same record. Music and drawing calls
 * become short text lines in call order, which a test can compare as whole strings. Nothing moves
 * by itself: time, the end of a sound and file changes happen only when a test or the manager
 * causes them.
 */
#pragma once
// Recording doubles of the atmosphere manager's world, sound, music and
// debug drawing: a flat map of 8 x 8 blocks whose materials and forest a
// test sets, a test clock, and sounds that play until stopped.
#include "clnWorld/clnAtmoSoundMgrClient.h"

#include <map>
#include <string>
#include <vector>

namespace atmotest {

class CWorld : public cln::IAtmoWorld
{
public:
    int64_t GetTickMs() override { return m_iNow; }
    bool IsGameStarted() override { return m_bStarted; }
    bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight, int32_t& po_riBlocksX, int32_t& po_riBlocksY) override
    {
        // A block is 32 units wide, so the default 8 blocks give a 256 x 256 map. With 0 blocks
        // the sizes are still written, but the result is false.
        po_riWidth = m_iBlocks * 32;
        po_riHeight = m_iBlocks * 32;
        po_riBlocksX = m_iBlocks;
        po_riBlocksY = m_iBlocks;
        return m_iBlocks > 0;
    }
    int32_t GetPredominantMaterial(int32_t p_iBlockX, int32_t p_iBlockY) override
    {
        // The key is x + 100 * y, so block (3, 2) is entry 203. A test must fill the map with the
        // same formula, and x must stay within 0 to 99 to keep keys distinct. Blocks without an
        // entry answer 2.
        const auto xIt = m_xMaterials.find(p_iBlockX + p_iBlockY * 100);
        return xIt != m_xMaterials.end() ? xIt->second : 2;
    }
    float GetForestDensity(int32_t p_iBlockX, int32_t p_iBlockY) override
    {
        const auto xIt = m_xForest.find(p_iBlockX + p_iBlockY * 100);
        return xIt != m_xForest.end() ? xIt->second : 0.0f;
    }
    float GetGroundHeight(float, float) override { return m_fGround; }
    float GetSeaLevel() override { return m_fSea; }
    bool PickScreenCentre(Vec3& po_rvPoint) override
    {
        // The point is written even when the pick reports a miss, so a caller has to go by the
        // result.
        po_rvPoint = m_vPick;
        return m_bPick;
    }
    bool IsTimeOfDayWindow() override { return m_bWindow; }
    bool HasFileChanged(const YStr& p_krPath) override
    {
        m_vsAsked.push_back(p_krPath.c_str());
        const bool bChanged = m_bChanged;
        // The flag is one-shot: it answers true to a single query, whichever path that asks about,
        // and must be set again for another change.
        m_bChanged = false;
        return bChanged;
    }

    int64_t m_iNow = 1000;
    bool m_bStarted = true;
    int32_t m_iBlocks = 8;
    std::map<int32_t, int32_t> m_xMaterials;
    std::map<int32_t, float> m_xForest;
    float m_fGround = 10.0f;
    float m_fSea = 2.0f;
    Vec3 m_vPick;
    bool m_bPick = false;
    bool m_bWindow = false;
    bool m_bChanged = false;
    std::vector<std::string> m_vsAsked;
};

// Records stay in the list after a stop, because removing one would shift the handles behind it.
struct CPlayed
{
    std::string m_sWave;
    int32_t m_iVolume = 0;
    float m_fPitch = 0.0f;
    bool m_bLoop = false;
    bool m_b3D = false;
    // Filled by Play3D only; a plain sound leaves it at its defaults.
    cln::SAtmo3DSound m_x3D;
    bool m_bPlaying = true;
};

class CSound : public cln::IAtmoSound
{
public:
    Vec3 GetListenerPos() override { return m_vListener; }
    int32_t PlayPlain(const YStr& p_krWave, int32_t p_iVolume, float p_fPitch, bool p_bLoop) override
    {
        CPlayed xPlayed;
        xPlayed.m_sWave = p_krWave.c_str();
        xPlayed.m_iVolume = p_iVolume;
        xPlayed.m_fPitch = p_fPitch;
        xPlayed.m_bLoop = p_bLoop;
        m_vxPlayed.push_back(xPlayed);
        return static_cast<int32_t>(m_vxPlayed.size()) - 1;
    }
    int32_t Play3D(const cln::SAtmo3DSound& p_krSound) override
    {
        CPlayed xPlayed;
        xPlayed.m_sWave = p_krSound.m_sWave.c_str();
        xPlayed.m_iVolume = p_krSound.m_iVolume;
        xPlayed.m_fPitch = p_krSound.m_fPitch;
        xPlayed.m_b3D = true;
        // The full request is kept as it was at the start. SetVolume later changes only m_iVolume
        // of the record, so both the first and the current volume can be checked.
        xPlayed.m_x3D = p_krSound;
        m_vxPlayed.push_back(xPlayed);
        return static_cast<int32_t>(m_vxPlayed.size()) - 1;
    }
    void SetVolume(int32_t p_iHandle, int32_t p_iVolume) override { At(p_iHandle).m_iVolume = p_iVolume; }
    void Stop(int32_t p_iHandle) override { At(p_iHandle).m_bPlaying = false; }
    bool IsPlaying(int32_t p_iHandle) override { return At(p_iHandle).m_bPlaying; }

    // A handle that was never given out throws std::out_of_range, and so does -1, which becomes a
    // huge index in the cast. A wrong handle thus fails the test instead of touching another
    // record.
    CPlayed& At(int32_t p_iHandle) { return m_vxPlayed.at(static_cast<size_t>(p_iHandle)); }
    int32_t NumPlaying3D() const
    {
        int32_t iCount = 0;
        for (const CPlayed& krPlayed : m_vxPlayed) {
            iCount += krPlayed.m_b3D && krPlayed.m_bPlaying ? 1 : 0;
        }
        return iCount;
    }

    Vec3 m_vListener{100.0f, 100.0f, 12.0f};
    std::vector<CPlayed> m_vxPlayed;
};

class CMusic : public cln::IAtmoMusic
{
public:
    void OnEnterRegion(const YStr& p_krName) override { m_vsCalls.push_back(std::string("enter ") + p_krName.c_str()); }
    void OnLeaveRegion() override { m_vsCalls.push_back("leave"); }
    std::vector<std::string> m_vsCalls;
};

class CDraw : public cln::IAtmoDebugDraw
{
public:
    void DrawSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor) override
    {
        m_vsCalls.push_back("sphere " + Text(p_krvCentre) + " r" + Num(p_fRadius) + " " + Colour(p_dwColor));
    }
    void DrawCone(const Vec3& p_krvApex, const Vec3& p_krvDir, float p_fAngle, float p_fLength,
                  uint32_t p_dwColor) override
    {
        m_vsCalls.push_back("cone " + Text(p_krvApex) + " dir " + Text(p_krvDir) + " a" + Num(p_fAngle) + " l" +
                            Num(p_fLength) + " " + Colour(p_dwColor));
    }
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) override
    {
        m_vsCalls.push_back("line " + Text(p_krvFrom) + " " + Text(p_krvTo) + " " + Colour(p_dwColor));
    }
    // The cast cuts towards zero, so 2.9 becomes "2" and -0.5 becomes "0". Expected strings need
    // no decimals, but differences below one unit can go unnoticed.
    static std::string Num(float p_fValue) { return std::to_string(static_cast<int32_t>(p_fValue)); }
    static std::string Text(const Vec3& p_krv) { return Num(p_krv.x) + "," + Num(p_krv.y) + "," + Num(p_krv.z); }
    static std::string Colour(uint32_t p_dwColor)
    {
        return p_dwColor == kiRed ? "red" : p_dwColor == kiBlue ? "blue" : p_dwColor == kiYellow ? "yellow" : "?";
    }
    std::vector<std::string> m_vsCalls;
};

}  // namespace atmotest
