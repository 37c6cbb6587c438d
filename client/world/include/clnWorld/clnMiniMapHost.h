#pragma once
// What the minimap needs of the application: the terrain, the fog-of-war
// grid, the forest, the objects and relations, the clocks, the camera and
// the device that keeps its textures. The program answers from the current
// mode; tests answer with small fixtures.
#include "clnObjects/clnClntHndl.h"
#include "clnWorld/clnMiniMapPainter.h"
#include "yem/yMat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

class CEvtSink;

namespace cln {

// One object as the minimap sorts and draws it.
struct SMiniMapObject
{
    uint32_t m_dwType = 0;  // four-character class code
    YStr m_sClassName;
    Vec3 m_vPos;
    int32_t m_iOwner = -1;
    uint32_t m_dwState = 0;  // client state word
    uint32_t m_dwFlags = 0;  // shared object flags
    bool m_bLinked = false;
    bool m_bVisible = true;  // to the local player
};

// The client object of the handle as the minimap sees it; false when the
// handle no longer resolves.
bool MiniMapObjectOf(CClntHndl p_xHandle, SMiniMapObject& po_rxObject);

// The camera record the minimap compares frame by frame.
struct SMiniMapCamera
{
    Vec3 m_vEye;
    Vec3 m_vLookAt;
    Vec3 m_vUp;
    float m_fFov = 0.0f;
    float m_fAspect = 0.0f;
    float m_fNear = 0.0f;
    float m_fFar = 0.0f;

    bool operator==(const SMiniMapCamera& p_krOther) const;
};

// A 16-bit A4R4G4B4 texture on the device.
class IMiniMapTexture
{
public:
    virtual ~IMiniMapTexture() = default;
    // Copies width x height pixels (rows packed) into the texture.
    virtual bool Upload(const uint16_t* p_pkiPixels, int32_t p_iWidth, int32_t p_iHeight) = 0;
};

class IMiniMapDevice
{
public:
    virtual ~IMiniMapDevice() = default;
    // Null when it cannot be made.
    virtual std::unique_ptr<IMiniMapTexture> CreateTexture(int32_t p_iWidth, int32_t p_iHeight) = 0;
};

class IMiniMapHost
{
public:
    virtual ~IMiniMapHost() = default;

    // Terrain; false from HasTerrain while the mode has no terrain manager.
    virtual bool HasTerrain() const = 0;
    virtual int32_t GetMapWidth() const = 0;
    virtual int32_t GetMapHeight() const = 0;
    virtual float GetHeight(float p_fX, float p_fY) const = 0;
    virtual int32_t GetCellClass(float p_fX, float p_fY) const = 0;
    virtual float GetWaterLevel() const = 0;
    virtual bool HasTemplateOverride() const = 0;
    virtual YStr GetTerrainSetName() const = 0;
    // The ground point where the ray from the origin along the direction
    // first meets the terrain; false when it misses.
    virtual bool IntersectTerrain(const Vec3& p_krvOrigin, const Vec3& p_krvDir, Vec3& po_rvHit) const = 0;
    // Event sources; p_bOn false unsubscribes.
    virtual bool SubscribeTerrain(CEvtSink* p_pxSink, bool p_bOn) = 0;
    virtual bool SubscribeFog(CEvtSink* p_pxSink, bool p_bOn) = 0;
    virtual bool SubscribeForest(CEvtSink* p_pxSink, bool p_bOn) = 0;

    // Fog of war: the 2-bit state of a 16-unit cell, 0 outside the grid.
    virtual bool HasFogGrid() const = 0;
    virtual int32_t GetFogState(int32_t p_iCellX, int32_t p_iCellY) const = 0;
    // The fog-of-war "Visible" setting of the application.
    virtual bool IsFogOfWarSettingOn() const { return true; }
    // Forest: the point's forest cell holds a living tree and a tree
    // stands within radius 4.
    virtual bool IsForest(float p_fX, float p_fY) const = 0;

    // Objects and relations.
    virtual bool ResolveObject(CClntHndl p_xHandle, SMiniMapObject& po_rxObject) const = 0;
    virtual int32_t GetLocalPlayer() const = 0;
    // -1 for an owner without a slot.
    virtual int32_t GetPlayerSlot(int32_t p_iOwner) const = 0;
    // 2 allied, others neutral or hostile.
    virtual int32_t GetMyOpinion(int32_t p_iOwner) const = 0;

    // Clocks in seconds: the game's and the system's.
    virtual double GetGameTime() const = 0;
    virtual double GetRealTime() const = 0;

    // Camera: false without one.
    virtual bool GetCamera(SMiniMapCamera& po_rxCamera) const = 0;
    // View times projection; false without a device.
    virtual bool GetViewProjection(Mat4& po_rxMatrix) const = 0;
    virtual float GetMaxViewDistance() const = 0;

    virtual YStr GetDataRoot() const = 0;
    // "Base/DefaultCamera" of the level's settings, 0 when absent.
    virtual float GetDefaultCameraHeading() const = 0;
    // Null without a device.
    virtual IMiniMapDevice* GetDevice() = 0;
    // The renderer's frame: cut-scene, loading mask, mode and grid.
    virtual void FillFrame(SMiniMapFrame&) const {}
};

}  // namespace cln
