#pragma once
// The per-frame view of the cloud layer: every cloud in front of the
// camera as a screen sprite, culled against the viewport, sorted by depth
// and drawn as a rotated, vertically shaded quad. A sprite's size depends
// on the cloud's size and the viewport width, not on its distance.
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace Vesk {

class CCloudLayer;
class CDXGVStream;
class CFrameStats;

// What the list needs of its owner, the sky renderer: the sky manager's
// layer and cloud colour, the device's view and projection, and the render
// manager's pooled streams.
class ICloudSpriteHost
{
public:
    virtual CCloudLayer* GetSpriteLayer() = 0;
    virtual uint32_t GetSpriteCloudColour() const = 0;
    virtual void GetSpriteView(float& po_rfWidth, float& po_rfHeight, Vec3& po_rvEye, Vec3& po_rvTarget) const = 0;
    // Pixels x, y and the projection's depth.
    virtual Vec3 ProjectSpritePoint(const Vec3& p_krvWorld) const = 0;
    // The pooled pre-transformed stream for 4 vertices and 6 indices of the
    // material; null when there is none.
    virtual CDXGVStream* FindSpriteStream(int32_t p_iMaterial) = 0;
    virtual CFrameStats* GetSpriteStats() = 0;

protected:
    ~ICloudSpriteHost() = default;
};

struct SCloudSprite
{
    float m_fX;
    float m_fY;
    float m_fDepth;
    float m_fSize;  // pixels from the centre to each corner
    float m_fRotation;
    float m_fAlpha;
    int32_t m_iMaterial;
};

// The pre-transformed vertex a sprite corner is written as.
struct SCloudVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    uint32_t m_iDiffuse;
    uint32_t m_iSpecular;
    float m_fU;
    float m_fV;
};

static_assert(sizeof(SCloudVertex) == 32, "the pre-transformed vertex format is 32 bytes");

class CCloudSpriteList
{
public:
    static constexpr int32_t kiVertexFormat = 20;
    static constexpr int32_t kiStreamType = 4;
    static constexpr uint32_t kiNearColour = 0xFFAFAFAF;
    // Sprites deeper than this take the sky's cloud colour.
    static constexpr float kfFarDepth = 0.7f;

    explicit CCloudSpriteList(ICloudSpriteHost* p_pxHost) : m_pxHost(p_pxHost) {}

    void Gather();
    void Render();
    void DrawSprite(int32_t p_iMaterial, float p_fX, float p_fY, float p_fZ, float p_fSize, float p_fAngle,
                    float p_fAlpha, uint32_t p_iColour);
    void Release();
    // Ascending depth over [lo, hi].
    void Sort(int32_t p_iLo, int32_t p_iHi);

    const std::vector<SCloudSprite>& GetEntries() const { return m_vxEntries; }
    std::vector<SCloudSprite>& Entries() { return m_vxEntries; }

private:
    int32_t Partition(int32_t p_iLo, int32_t p_iHi);

    std::vector<SCloudSprite> m_vxEntries;
    ICloudSpriteHost* m_pxHost;
};

}  // namespace Vesk
