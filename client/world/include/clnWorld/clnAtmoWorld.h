#pragma once
// What the atmosphere sound manager needs of the running client: the world
// it listens to, the sounds it plays, the script music manager and the level
// editor's debug drawing. The application implements them; tests record.
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

class IAtmoWorld
{
public:
    virtual ~IAtmoWorld() = default;

    // The tick clock in milliseconds.
    virtual int64_t GetTickMs() = 0;
    // Set by the start-game command.
    virtual bool IsGameStarted() = 0;
    // The loaded map in world units and in blocks; false without one.
    virtual bool GetMapSize(int32_t& po_riWidth, int32_t& po_riHeight, int32_t& po_riBlocksX,
                            int32_t& po_riBlocksY) = 0;
    // The block's predominant ground material 0..7.
    virtual int32_t GetPredominantMaterial(int32_t p_iBlockX, int32_t p_iBlockY) = 0;
    // The client forest grid's density of the block, 0 without trees.
    virtual float GetForestDensity(int32_t p_iBlockX, int32_t p_iBlockY) = 0;
    virtual float GetGroundHeight(float p_fX, float p_fY) = 0;
    virtual float GetSeaLevel() = 0;
    // The terrain point under the screen centre; false when there is none.
    virtual bool PickScreenCentre(Vec3& po_rvPoint) = 0;
    // The game clock's time-of-day window.
    virtual bool IsTimeOfDayWindow() = 0;
    // Whether the atmosphere file was written since it was last looked at
    // (remembered by this call).
    virtual bool HasFileChanged(const YStr& p_krPath)
    {
        (void)p_krPath;
        return false;
    }
};

// One positional sound of an object emitter.
struct SAtmo3DSound
{
    YStr m_sWave;
    Vec3 m_vPos;
    int32_t m_iVolume = 100;
    float m_fPitch = 1.0f;
    float m_fMinFade = 1.0f;
    float m_fMaxFade = 1000000.0f;
    float m_fHearing = 32.0f;
    bool m_bCone = false;
    Vec3 m_vDir;
    int32_t m_iInnerAngle = 0;
    int32_t m_iOuterAngle = 0;
    int32_t m_iOutsideVolume = 0;
};

// Sound handles are ints, -1 when nothing plays.
class IAtmoSound
{
public:
    virtual ~IAtmoSound() = default;

    virtual Vec3 GetListenerPos() = 0;
    // A plain (non-positional) sound.
    virtual int32_t PlayPlain(const YStr& p_krWave, int32_t p_iVolume, float p_fPitch, bool p_bLoop) = 0;
    // On the object sounds' category (4).
    virtual int32_t Play3D(const SAtmo3DSound& p_krSound) = 0;
    virtual void SetVolume(int32_t p_iHandle, int32_t p_iVolume) = 0;
    virtual void Stop(int32_t p_iHandle) = 0;
    virtual bool IsPlaying(int32_t p_iHandle) = 0;
};

// The script class "CMusicMgr"'s statics.
class IAtmoMusic
{
public:
    virtual ~IAtmoMusic() = default;
    virtual void OnEnterRegion(const YStr& p_krName) = 0;
    virtual void OnLeaveRegion() = 0;
};

// The engine's debug drawing, as the level editor shows volumes and the
// listener.
class IAtmoDebugDraw
{
public:
    static constexpr uint32_t kiRed = 0xFFFF0000;
    static constexpr uint32_t kiBlue = 0xFF0000FF;
    static constexpr uint32_t kiYellow = 0xFFFFFF00;

    virtual ~IAtmoDebugDraw() = default;
    virtual void DrawSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_dwColor) = 0;
    // Angle in degrees, length along the direction.
    virtual void DrawCone(const Vec3& p_krvApex, const Vec3& p_krvDir, float p_fAngle, float p_fLength,
                          uint32_t p_dwColor) = 0;
    virtual void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwColor) = 0;
};

}  // namespace cln
