#pragma once
// The screen filters' arithmetic: filter tags, the blur taps, the screen
// quads, the fog overlay grid, the mirage grid around one source, the bloom
// strength and the reflection band. No device here.
#include <cstdint>
#include <vector>

namespace Vesk {

// Four letters read as one big-endian word, so 'CAPT' sorts and prints as
// the letters do.
constexpr uint32_t PostFxTag(const char (&p_krsLetters)[5])
{
    return (uint32_t(uint8_t(p_krsLetters[0])) << 24) | (uint32_t(uint8_t(p_krsLetters[1])) << 16) |
           (uint32_t(uint8_t(p_krsLetters[2])) << 8) | uint32_t(uint8_t(p_krsLetters[3]));
}

inline constexpr uint32_t kiTagCapture = PostFxTag("CAPT");
inline constexpr uint32_t kiTagWaterReflect = PostFxTag("WRFL");

// Pre-transformed, coloured and textured: x, y, z, rhw, colour, u, v.
struct SScreenVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    uint32_t m_iColour;
    float m_fU;
    float m_fV;
};

static_assert(sizeof(SScreenVertex) == 28, "the screen vertex format is 28 bytes");

// Pre-transformed and textured, without a colour.
struct SScreenVertexUV
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    float m_fU;
    float m_fV;
};

static_assert(sizeof(SScreenVertexUV) == 24, "the uncoloured screen vertex format is 24 bytes");

// Position and colour, the reflection's format.
struct SReflectVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    uint32_t m_iColour;
};

static_assert(sizeof(SReflectVertex) == 16, "the reflection vertex format is 16 bytes");

enum EBlurKind : int32_t
{
    BK_None = 0,
    BK_Disc = 1,
    BK_Horizontal = 2,
    BK_Vertical = 3,
};

// A disc of range r has about pi r^2 taps of four vertices each: beyond 64
// the 16-bit indices of one buffer would overflow.
inline constexpr int32_t kiMaxBlurRange = 64;

struct SBlurTap
{
    int32_t m_iDX;
    int32_t m_iDY;
    uint32_t m_iColour;
};

// The radius argument a blur buffer is filled with: the range for the disc,
// half of it for the line blurs.
int32_t BlurRadiusOf(int32_t p_iKind, int32_t p_iRange);
// The weighted taps of one blur, in drawing order; none for kind 0.
std::vector<SBlurTap> BlurTaps(int32_t p_iKind, int32_t p_iRadius, float p_fStrength);
// Four vertices and six indices a tap: the whole source, a x a pixels,
// shifted by the tap's offset. The vectors are resized to fit.
void FillBlurQuads(const std::vector<SBlurTap>& p_krvTaps, int32_t p_iSize, std::vector<SScreenVertex>& po_rvVertices,
                   std::vector<uint16_t>& po_rvIndices);

struct SScreenRect
{
    int32_t m_iLeft;
    int32_t m_iTop;
    int32_t m_iRight;
    int32_t m_iBottom;
};

// The rectangle as given when it is not empty, else the whole target.
SScreenRect ScreenQuadRect(const SScreenRect& p_krRect, int32_t p_iWidth, int32_t p_iHeight);
void FillTextureQuad(const SScreenRect& p_krRect, float p_fLeftU, float p_fRightU, float p_fTopV, float p_fBottomV,
                     SScreenVertexUV (&po_raxVertices)[4]);

// The stencil overdraw's viewport quad at z 1 and rhw 1.
void FillOverdrawQuad(int32_t p_iWidth, int32_t p_iHeight, uint32_t p_iColour, SScreenVertex (&po_raxVertices)[4]);
inline constexpr uint16_t kaiOverdrawIndices[6] = {0, 2, 1, 0, 3, 2};

// The fog overlay's grid: one vertex every 64 pixels, one more at the end.
struct SFogGridSize
{
    int32_t m_iColumns;
    int32_t m_iRows;
};

SFogGridSize FogGridSize(int32_t p_iWidth, int32_t p_iHeight);
std::vector<uint16_t> FogGridIndices(const SFogGridSize& p_krSize);
// Three in-place smoothing passes over the interior of the grid.
void SmoothFogGrid(const SFogGridSize& p_krSize, std::vector<float>& p_rvValues);
// The grid's vertices from the values, 64 pixels apart.
void FillFogGrid(const SFogGridSize& p_krSize, const std::vector<float>& p_krvValues, uint32_t p_iTint,
                 std::vector<SScreenVertex>& po_rvVertices);
// The multiplying colour of one vertex: white without tint strength,
// darker towards the tint as the value rises; alpha 0.
uint32_t FogOverlayColour(uint32_t p_iTint, float p_fValue);

// 1, or 5 - 2 dist closer than 5 units; 0 or less skips the source.
float MirageFade(float p_fDist);
// A source whose top projects more than 500 pixels off the screen is skipped.
bool MirageTopOnScreen(float p_fTopX, float p_fTopY, float p_fWidth, float p_fHeight);

inline constexpr int32_t kiMirageSide = 9;
inline constexpr int32_t kiMirageVertices = kiMirageSide * kiMirageSide;
inline constexpr int32_t kiMirageIndices = 8 * 8 * 6;

struct SMirageSource
{
    float m_fScreenX;
    float m_fScreenY;
    float m_fScreenZ;
    float m_fTopY;
    float m_fHeight;
    float m_fFade;
};

// The 9 x 9 grid around one source, its step max(|top - foot| / 4, 4).
float MirageStep(const SMirageSource& p_krSource);
void FillMirageGrid(const SMirageSource& p_krSource, float p_fSeconds, float p_fWidth, float p_fHeight,
                    uint32_t p_iColour, SScreenVertex (&po_raxVertices)[kiMirageVertices]);
void FillMirageIndices(uint16_t p_iBase, uint16_t (&po_raiIndices)[kiMirageIndices]);

// The bloom blurs' strength: factor x boost x 2 / (4 range^2); 0 without a
// range.
float BloomStrength(float p_fFactor, float p_fBoost, int32_t p_iRange);

// The reflection band: heights 16..32 are mirrored at 16 and shaded from
// c0 at the water line to c1 at the top.
inline constexpr float kfReflectLow = 16.0f;
inline constexpr float kfReflectHigh = 32.0f;

bool ReflectTriangleCrossesBand(const float (&p_krafZ)[3]);
uint32_t ReflectColour(uint32_t p_iC0, uint32_t p_iC1, float p_fZ);
// Three vertices (x, y, z each) into the band; false when the triangle lies
// wholly outside it and nothing is written.
bool ReflectTriangle(const float* p_pkPositions, uint32_t p_iC0, uint32_t p_iC1, uint16_t p_iBase,
                     SReflectVertex (&po_raxVertices)[3], uint16_t (&po_raiIndices)[3]);

}  // namespace Vesk
