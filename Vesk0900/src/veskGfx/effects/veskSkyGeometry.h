#pragma once
// The sky renderer's arithmetic: the screen grid of the sky dome and its
// colours, the cloud atlas and quads, the sun and moon sprite quads and the
// fog distances from the sky's base colour. No device here.
#include "veskCore/veskCurve.h"
#include "veskGfx/objrender/veskCloudSprites.h"

#include "yem/yMat.h"
#include "yem/yVec.h"

#include <array>
#include <cstdint>

namespace Vesk {

class CCameraView;
class CSkyMgr;
struct SSimpleCloud;

inline constexpr int32_t kiSkyDomeSide = 21;
inline constexpr int32_t kiSkyDomeVertices = kiSkyDomeSide * kiSkyDomeSide;
inline constexpr int32_t kiSkyDomeIndices = 20 * 20 * 6;
inline constexpr int32_t kiSkyAtlasRects = 14;

// Position, diffuse colour, texture coordinates.
struct SSkyCloudVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    uint32_t m_iDiffuse;
    float m_fU;
    float m_fV;
};

static_assert(sizeof(SSkyCloudVertex) == 24, "the cloud vertex format is 24 bytes");

struct SSkyRect
{
    float m_fU;
    float m_fV;
    float m_fWidth;
    float m_fHeight;
};

using CSkyAtlas = std::array<SSkyRect, kiSkyAtlasRects>;

// The direction the sun light travels for the sky manager's sun direction:
// negated, its z held below -0.3 so the light always comes from above.
Vec3 SkySunLightDirection(const Vec3& p_krvSun);

// The dome's screen grid: 21 x 21 white vertices over the screen.
void SkyDomeGrid(float p_fWidth, float p_fHeight, SCloudVertex* po_pxVertices);
void SkyDomeIndices(uint16_t* po_piIndices);

struct SSkyDomeSample
{
    float m_fU;
    float m_fV;
    // The angle the sky colour is read at, within +-pi/2.
    float m_fGradient;
};

// For a unit world ray.
SSkyDomeSample SkyDomeSample(const Vec3& p_krvRay);

// Colours and texture coordinates of the grid for the camera: the rays of
// the flipped dome are mirrored. Returns the last vertex row with some part
// of the gradient above -pi/6 (0 when none).
int32_t SkyDomeColour(const CCameraView& p_krView, float p_fWidth, float p_fHeight, const CSkyMgr& p_krSky,
                      bool p_bFlipped, SCloudVertex* po_pxVertices);

void SkyCloudAtlas(CSkyAtlas& po_rxAtlas);
// Texture corners (right, bottom), (left, bottom), (right, top), (left, top).
void SkyQuadTexture(const SSkyRect& p_krRect, SSkyCloudVertex* po_pxQuad);
void SkyQuadIndices(int32_t p_iQuad, uint16_t* po_piIndices);
// A ceiling cloud at z -20 from a 16-bit draw for each offset.
void SkyCeilingQuad(uint16_t p_iDrawX, uint16_t p_iDrawY, float p_fCloudSize, const SSkyRect& p_krRect,
                    SSkyCloudVertex* po_pxQuad);

struct SSkyCloudLook
{
    Vec3 m_vEye;
    float m_fRadius = 900.0f;
    float m_fBaseHeight = 32.0f;
    float m_fReflectionHeight = 16.0f;
    float m_fFadeScale = 50.0f;
    uint32_t m_iColour = 0xFFFFFFFFu;
    bool m_bFlipped = false;
    bool m_bShowAll = false;
    bool m_bNoTexture = false;
};

// One simple cloud standing on the circle around the eye, facing it.
void SkySimpleCloudQuad(const SSimpleCloud& p_krCloud, const SSkyCloudLook& p_krLook, const SSkyRect& p_krRect,
                        SSkyCloudVertex* po_pxQuad);

struct SSkyScreen
{
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;
    float m_fSpriteScale = 0.00125f;
    bool m_bFlipped = false;
    float m_afReflectionScale[2] = {1.0f, 1.0f};
};

struct SSkySpriteQuad
{
    SCloudVertex m_axVertices[4];
    Vec3 m_vScreen;
    Vec3 m_vOffset;
    int32_t m_aiRect[4];
    int32_t m_iFlare;
};

// (x, y, z, w) of the sprite point through the screen matrix.
Vec4 SkyProjectClip(const Vec3& p_krvPoint, const Mat4& p_krxScreen);
// The sprite's quad for its projected point; false when it lies behind the
// eye or more than 1.4 screen widths from the centre.
bool SkySpriteQuad(const Vec4& p_krvClip, float p_fSpriteSize, const SSkyScreen& p_krScreen, SSkySpriteQuad& po_rxQuad);

// The fog distances from the sky's base colour (its alpha picks the time
// on the two key curves), the view direction and the far value.
class CSkyFogCurves
{
public:
    CSkyFogCurves();
    void Distances(uint32_t p_iBaseColour, const Vec3& p_krvView, float p_fFar, float& po_rfStart,
                   float& po_rfEnd) const;
    const CCurve& Start() const { return m_xStart; }
    const CCurve& End() const { return m_xEnd; }

private:
    CCurve m_xStart;
    CCurve m_xEnd;
};

}  // namespace Vesk
