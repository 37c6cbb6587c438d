#pragma once
// The debris renderer and the engine's debug drawing as the manager's
// overlays use them. The application implements both over its modules;
// without them the overlays are kept but not drawn.
#include "yem/yVec.h"

#include <cstdint>

namespace cln {

// The settings of one icon item; the debris renderer draws the items.
struct TIconItemSettings
{
    float m_afSize[2] = {};
    float m_fSpacing = 0.0f;
    Vec3 m_vDrift;
    float m_fTimeToLive = 0.0f;
    bool m_bAdditive = false;
    uint32_t m_adwColors[3] = {};
    int32_t m_iScaleMode = 0;
};

// A ground ring: position, range, two widths and two colours.
struct TGroundMark
{
    Vec3 m_vPos;
    float m_fRange = 0.0f;
    float m_fWidth1 = 0.0f;
    float m_fWidth2 = 0.0f;
    uint32_t m_dwColor1 = 0;
    uint32_t m_dwColor2 = 0;
};

class IObjDebris
{
public:
    virtual ~IObjDebris() = default;

    // One simple shadow on the ground: the four corners in the order of an
    // oriented box's bottom corners 0..3.
    virtual void AddShadowQuad(const Vec3 (&p_kravCorners)[4]) = 0;
    // Draws the queued shadow quads and empties the batch.
    virtual void FlushShadowQuads() = 0;

    // ---- icon items: an id, -1 when none is left ----
    virtual int32_t CreateIconItem(int32_t p_iA, int32_t p_iB, int32_t p_iC, float p_fLife) = 0;
    virtual void RemoveIconItem(int32_t p_iItem) = 0;
    // -1 when the renderer has dropped the item.
    virtual int32_t IndexOf(int32_t p_iItem) const = 0;
    virtual int32_t NumIcons(int32_t p_iItem) const = 0;
    virtual void AddIcon(int32_t p_iItem, int32_t p_iIcon) = 0;
    virtual void ClearIcons(int32_t p_iItem) = 0;
    virtual void SetIcon(int32_t p_iItem, int32_t p_iIndex, int32_t p_iIcon) = 0;
    virtual void SetIconPos(int32_t p_iItem, const Vec3& p_krvPos) = 0;
    virtual TIconItemSettings* UseIconSettings(int32_t p_iItem) = 0;
    virtual void SetIconAnimation(bool p_bOn) = 0;

    // ---- ground ----
    virtual void AddGroundMark(const TGroundMark& p_krMark) = 0;
    virtual void BeginJobs() = 0;
    virtual void RenderGlowRing(const Vec3& p_krvPos, float p_fRadius, uint32_t p_dwColor) = 0;
    virtual void RenderGroundGlow(int32_t p_iTile, const Vec3& p_krvPos, float p_fRadius, uint32_t p_dwColor) = 0;
    virtual void FlushJobs() = 0;
    // An n x n field of cells centred on the point.
    virtual void RenderGridField(const Vec3& p_krvCentre, float p_fCell, int32_t p_iCount,
                                 const uint32_t* p_pkdwColors) = 0;
};

class IObjDebugDraw
{
public:
    virtual ~IObjDebugDraw() = default;
    virtual void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwFrom, uint32_t p_dwTo) = 0;
    // A circle about the normal through the centre.
    virtual void DrawOrientedCircle(const Vec3& p_krvCentre, const Vec3& p_krvNormal, float p_fRadius,
                                    uint32_t p_dwColor) = 0;
    virtual void DrawQuad(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, const Vec3& p_krvD,
                          uint32_t p_dwColor) = 0;
    virtual void DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_dwColor) = 0;
    virtual void DrawText2D(const char* p_pkText, int32_t p_iX, int32_t p_iY, uint32_t p_dwColor) = 0;
    virtual void FlushLines() = 0;
    // The device's sphere test: above 0 for a sphere in view within the
    // distance.
    virtual float TestSphereVisible(const Vec3& p_krvCentre, float p_fRadius, float p_fMaxDist) = 0;
    // Screen x and y of a world point; false when it has none.
    virtual bool Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY) = 0;
};

}  // namespace cln
