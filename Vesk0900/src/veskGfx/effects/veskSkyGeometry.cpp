/*
 * Turns camera rays, sky colours and cloud settings into the vertices, indices and fog distances
 * used to draw the sky. SkyDomeGrid lays out the dome's positions and SkyDomeColour then fills
 * colours and texture coordinates into the same array, so the grid has to come first: it resets
 * both. Cloud quads get their positions and colours, then a texture rectangle through
 * SkyQuadTexture. Sprite points go through SkyProjectClip, whose undivided result SkySpriteQuad
 * tests and divides. Callers own the output arrays, which are filled without a size argument.
 */
#include "veskGfx/effects/veskSkyGeometry.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskGeometry.h"
#include "veskGfx/effects/veskSkyMgr.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr float kfSkyPi = 3.14159265f;
constexpr float kfSunLowestZ = -0.3f;
// Depth just short of 1, so the sky stays behind nearer geometry; kfDomeRhw is about its
// reciprocal.
constexpr float kfDomeZ = 0.9999f;
constexpr float kfDomeRhw = 1.0001f;
// In screen widths. It is both the cut-off for sprites and the distance at which the flare
// strength reaches 0.
constexpr float kfMaxSunOffset = 1.4f;

float SkyLength(const Vec3& p_krv)
{
    return std::sqrt(p_krv.x * p_krv.x + p_krv.y * p_krv.y + p_krv.z * p_krv.z);
}

// Shares the dome's depth, but swaps the two colours SkyDomeGrid uses: opaque black first, then
// white.
void SkySpriteCorner(SCloudVertex& po_rxVertex, float p_fX, float p_fY, float p_fU, float p_fV)
{
    po_rxVertex = {p_fX, p_fY, kfDomeZ, kfDomeRhw, 0xFF000000u, 0xFFFFFFFFu, p_fU, p_fV};
}

}  // namespace

Vec3 SkySunLightDirection(const Vec3& p_krvSun)
{
    Vec3 vDir(-p_krvSun.x, -p_krvSun.y, -p_krvSun.z);
    if (vDir.z > kfSunLowestZ) {
        // Folds z back below the limit at twice its distance above it. A sun on the horizon, (1,
        // 0, 0), gives z 0 after negation, then -(0.3 * 2) - 0.3 = -0.9, and about (-0.74, 0,
        // -0.67) once normalised.
        vDir.z = -((vDir.z - kfSunLowestZ) * 2.0f) + kfSunLowestZ;
    }
    const float fLength = SkyLength(vDir);
    return fLength > 0.0f ? Vec3(vDir.x / fLength, vDir.y / fLength, vDir.z / fLength) : Vec3(0.0f, 0.0f, -1.0f);
}

// Twenty steps of 0.05 span the size plus one: a width of 800 gives steps of 40.05 and a last
// column at 801, just past the edge.
void SkyDomeGrid(float p_fWidth, float p_fHeight, SCloudVertex* po_pxVertices)
{
    for (int32_t r = 0; r < kiSkyDomeSide; ++r) {
        for (int32_t c = 0; c < kiSkyDomeSide; ++c) {
            po_pxVertices[r * kiSkyDomeSide + c] = {static_cast<float>(c) * (p_fWidth + 1.0f) * 0.05f,
                                                    static_cast<float>(r) * (p_fHeight + 1.0f) * 0.05f,
                                                    kfDomeZ,
                                                    kfDomeRhw,
                                                    0xFFFFFFFFu,
                                                    0xFF000000u,
                                                    0.0f,
                                                    0.0f};
        }
    }
}

// Two triangles per cell, row by row. Row 1, column 2 starts at vertex 23 and gives 23, 24, 44 and
// 44, 24, 45, written from index (20 + 2) * 6 = 132. The highest vertex, 440, fits easily in 16
// bits.
void SkyDomeIndices(uint16_t* po_piIndices)
{
    for (int32_t r = 0; r < kiSkyDomeSide - 1; ++r) {
        for (int32_t c = 0; c < kiSkyDomeSide - 1; ++c) {
            const uint16_t i = static_cast<uint16_t>(kiSkyDomeSide * r + c);
            const uint16_t aiQuad[6] = {i,
                                        static_cast<uint16_t>(i + 1),
                                        static_cast<uint16_t>(i + kiSkyDomeSide),
                                        static_cast<uint16_t>(i + kiSkyDomeSide),
                                        static_cast<uint16_t>(i + 1),
                                        static_cast<uint16_t>(i + kiSkyDomeSide + 1)};
            std::copy(aiQuad, aiQuad + 6, po_piIndices + (r * (kiSkyDomeSide - 1) + c) * 6);
        }
    }
}

// The sines and cosines of the heading and zenith angles come from the
// ray's components (sin h = y / |xy|, cos h = x / |xy|, sin z = sqrt(1 -
// cos^2 z)): the dome takes 441 of these per rebuild.
SSkyDomeSample SkyDomeSample(const Vec3& p_krvRay)
{
    const float fFlat = std::sqrt(p_krvRay.x * p_krvRay.x + p_krvRay.y * p_krvRay.y);
    // A ray straight up or down has no heading; 0 and 1 stand in for the sine and cosine and avoid
    // a division by zero.
    const float fSinHeading = fFlat > 0.0f ? p_krvRay.y / fFlat : 0.0f;
    const float fCosHeading = fFlat > 0.0f ? p_krvRay.x / fFlat : 1.0f;
    // Rounding can leave a normalised z slightly beyond 1, which would turn the square root and
    // acos below into NaN.
    const float fCosZenith = std::clamp(p_krvRay.z, -1.0f, 1.0f);
    // Distance from the texture's centre: 0 straight up or down, 0.5 in size at the horizon. The
    // 0.975 below keeps the coordinates within 0.0125 to 0.9875, clear of the texture's border.
    const float fS = -std::sqrt(1.0f - fCosZenith * fCosZenith) * 0.5f;
    // Twice the elevation angle less 0.1: the horizon gives -0.1, while straight up gives about
    // 3.04, which the clamp cuts to pi/2.
    const float fGradient = (std::acos(fCosZenith) - kfSkyPi * 0.5f) * -2.0f - 0.1f;
    return {fSinHeading * fS * 0.975f + 0.5f, fCosHeading * fS * 0.975f + 0.5f,
            std::clamp(fGradient, -kfSkyPi * 0.5f, kfSkyPi * 0.5f)};
}

int32_t SkyDomeColour(const CCameraView& p_krView, float p_fWidth, float p_fHeight, const CSkyMgr& p_krSky,
                      bool p_bFlipped, SCloudVertex* po_pxVertices)
{
    const uint32_t iBase = p_krSky.GetRowColor(CSkyMgr::kiRowBase);
    // A camera's rays through the screen grow linearly across it (the
    // unprojection's w depends on the depth alone): three rays give all 441.
    const Vec3 vFirst = p_krView.GetPickRay(0.0f, 0.0f).m_vDir;
    // 0.05 is one of the 20 steps between the 21 columns; it must change together with
    // kiSkyDomeSide.
    const Vec3 vAcross = (p_krView.GetPickRay(p_fWidth, 0.0f).m_vDir - vFirst) * 0.05f;
    const Vec3 vDown = (p_krView.GetPickRay(0.0f, p_fHeight).m_vDir - vFirst) * 0.05f;
    int32_t iRowLimit = 0;
    for (int32_t r = 0; r < kiSkyDomeSide; ++r) {
        const Vec3 vRow = vFirst + vDown * static_cast<float>(r);
        for (int32_t c = 0; c < kiSkyDomeSide; ++c) {
            Vec3 vRay = vRow + vAcross * static_cast<float>(c);
            // Normalised only after the steps are added, since unit rays would not be evenly
            // spaced across the screen.
            vRay.Normalize();
            if (p_bFlipped) {
                vRay.z = -vRay.z;
            }
            const SSkyDomeSample xSample = SkyDomeSample(vRay);
            SCloudVertex& rxVertex = po_pxVertices[r * kiSkyDomeSide + c];
            rxVertex.m_fU = xSample.m_fU;
            rxVertex.m_fV = xSample.m_fV;
            rxVertex.m_iDiffuse = p_krSky.GetSkyColor(xSample.m_fGradient);
            rxVertex.m_iSpecular = iBase;
            // The limit corresponds to a ray about 12 degrees below the horizon (z near -0.21).
            // Rows run upwards in r, so the last assignment leaves the greatest matching row.
            if (xSample.m_fGradient > -kfSkyPi / 6.0f) {
                iRowLimit = r;
            }
        }
    }
    return iRowLimit;
}

// Rectangles 0 to 5 are large (0.5 x 0.25) and fill the upper three quarters of the texture; 6 to
// 13 are small (0.25 x 0.125) and fill the rest. Both run down a column before moving right, so 7
// sits at (0, 0.875). CSkyMgr::CreateSimpleClouds picks its texture numbers by this split.
void SkyCloudAtlas(CSkyAtlas& po_rxAtlas)
{
    for (int32_t k = 0; k < 2; ++k) {
        for (int32_t l = 0; l < 3; ++l) {
            po_rxAtlas[k * 3 + l] = {0.5f * static_cast<float>(k), 0.25f * static_cast<float>(l), 0.5f, 0.25f};
        }
    }
    for (int32_t k = 0; k < 4; ++k) {
        for (int32_t l = 0; l < 2; ++l) {
            po_rxAtlas[6 + k * 2 + l] = {0.25f * static_cast<float>(k), 0.75f + 0.125f * static_cast<float>(l), 0.25f,
                                         0.125f};
        }
    }
}

// Writes only the texture coordinates, so it must run after code that assigns whole vertices, as
// SkyCeilingQuad does.
void SkyQuadTexture(const SSkyRect& p_krRect, SSkyCloudVertex* po_pxQuad)
{
    const float fRight = p_krRect.m_fU + p_krRect.m_fWidth;
    const float fBottom = p_krRect.m_fV + p_krRect.m_fHeight;
    const float afU[4] = {fRight, p_krRect.m_fU, fRight, p_krRect.m_fU};
    const float afV[4] = {fBottom, fBottom, p_krRect.m_fV, p_krRect.m_fV};
    for (int32_t i = 0; i < 4; ++i) {
        po_pxQuad[i].m_fU = afU[i];
        po_pxQuad[i].m_fV = afV[i];
    }
}

// Quad 2 gives 8, 9, 10 and 10, 9, 11. The cast to 16 bits holds up to quad 16383, whose last
// vertex is 65535.
void SkyQuadIndices(int32_t p_iQuad, uint16_t* po_piIndices)
{
    const int32_t a = p_iQuad * 4;
    const int32_t aiIndices[6] = {a, a + 1, a + 2, a + 2, a + 1, a + 3};
    for (int32_t i = 0; i < 6; ++i) {
        po_piIndices[i] = static_cast<uint16_t>(aiIndices[i]);
    }
}

void SkyCeilingQuad(uint16_t p_iDrawX, uint16_t p_iDrawY, float p_fCloudSize, const SSkyRect& p_krRect,
                    SSkyCloudVertex* po_pxQuad)
{
    // Maps a draw of 0 to -900 and 65535 to 1800. This is the quad's low corner, from which the
    // edge extends.
    const float fX = (static_cast<float>(p_iDrawX) / 65535.0f * 3.0f - 1.0f) * 900.0f;
    const float fY = (static_cast<float>(p_iDrawY) / 65535.0f * 3.0f - 1.0f) * 900.0f;
    // A cloud size of 100 gives an edge of 40; sizes under 80 stay at 32 and those over 640 at
    // 256.
    const float fEdge = std::clamp(p_fCloudSize * 0.4f, 32.0f, 256.0f);
    const float afX[4] = {fX, fX + fEdge, fX, fX + fEdge};
    const float afY[4] = {fY, fY, fY + fEdge, fY + fEdge};
    for (int32_t i = 0; i < 4; ++i) {
        po_pxQuad[i] = {afX[i], afY[i], -20.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    }
    SkyQuadTexture(p_krRect, po_pxQuad);
}

void SkySimpleCloudQuad(const SSimpleCloud& p_krCloud, const SSkyCloudLook& p_krLook, const SSkyRect& p_krRect,
                        SSkyCloudVertex* po_pxQuad)
{
    const float fReflection = p_krLook.m_fReflectionHeight;
    Vec3 vCentre(std::cos(p_krCloud.m_fAngle) * p_krLook.m_fRadius + p_krLook.m_vEye.x,
                 std::sin(p_krCloud.m_fAngle) * p_krLook.m_fRadius + p_krLook.m_vEye.y,
                 p_krLook.m_fBaseHeight + fReflection + p_krCloud.m_fHeight);
    if (p_krLook.m_bFlipped) {
        // Mirrors the centre in the plane at the reflection height: with a height of 16, a centre
        // at 48 moves to -16.
        vCentre.z = 2.0f * fReflection - vCentre.z;
    }
    // The eye-to-centre direction turned by 90 degrees in the ground plane, which makes the
    // upright quad face the eye.
    Vec3 vSide(-(vCentre.y - p_krLook.m_vEye.y), vCentre.x - p_krLook.m_vEye.x, 0.0f);
    vSide.Normalize();
    const float fHalf = p_krCloud.m_fSize * 0.5f;
    // A quarter of the size each way up and down against half each way sideways, so the quad is
    // twice as wide as tall.
    const float fUp = p_krCloud.m_fSize * 0.25f;
    const float afSide[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    const float afUp[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 4; ++i) {
        SSkyCloudVertex& rxVertex = po_pxQuad[i];
        rxVertex.m_fX = vCentre.x + afSide[i] * vSide.x * fHalf;
        rxVertex.m_fY = vCentre.y + afSide[i] * vSide.y * fHalf;
        rxVertex.m_fZ = vCentre.z + afUp[i] * fUp;
        // Each vertex fades by its own distance from the reflection height, so the edge nearer to
        // it is fainter. With a fade scale of 50, a vertex at that height gets 20 / 50 = 0.4 and
        // one 30 above it gets 1. The flipped case has 1 / 50 built in and ignores m_fFadeScale.
        float fFactor = p_krLook.m_bFlipped ? (fReflection - rxVertex.m_fZ + 20.0f) * 0.02f
                                            : (rxVertex.m_fZ - fReflection + 20.0f) / p_krLook.m_fFadeScale;
        fFactor = std::clamp(fFactor, 0.2f, 1.0f);
        const bool bAll = !p_krLook.m_bFlipped && p_krLook.m_bShowAll;
        const float fAlpha = fFactor * static_cast<float>(bAll ? 255 : p_krCloud.m_iAlpha);
        const uint32_t iAlpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(fAlpha), 0, 255));
        if (!p_krLook.m_bFlipped && p_krLook.m_bNoTexture) {
            // Without a texture the fade becomes an opaque grey level instead of an alpha.
            rxVertex.m_iDiffuse = 0xFF000000u | iAlpha << 16 | iAlpha << 8 | iAlpha;
        } else {
            rxVertex.m_iDiffuse = (p_krLook.m_iColour & 0x00FFFFFFu) | iAlpha << 24;
        }
    }
    SkyQuadTexture(p_krRect, po_pxQuad);
}

// Row vector times matrix with an implied w of 1, so row 3 holds the translation. The division by
// w is left out because SkySpriteQuad needs its sign.
Vec4 SkyProjectClip(const Vec3& p_krvPoint, const Mat4& p_krxScreen)
{
    float afOut[4];
    for (int32_t j = 0; j < 4; ++j) {
        afOut[j] = p_krvPoint.x * p_krxScreen.At(0, j) + p_krvPoint.y * p_krxScreen.At(1, j) +
                   p_krvPoint.z * p_krxScreen.At(2, j) + p_krxScreen.At(3, j);
    }
    return Vec4(afOut[0], afOut[1], afOut[2], afOut[3]);
}

bool SkySpriteQuad(const Vec4& p_krvClip, float p_fSpriteSize, const SSkyScreen& p_krScreen, SSkySpriteQuad& po_rxQuad)
{
    // Written as a negated test so that a NaN w is refused too. Both refusals return before
    // po_rxQuad is touched.
    if (!(p_krvClip.w >= 0.0f)) {
        return false;
    }
    const float fW = p_krvClip.w != 0.0f ? p_krvClip.w : 1.0f;
    float fX = p_krvClip.x / fW;
    float fY = p_krvClip.y / fW;
    if (p_krScreen.m_bFlipped) {
        fX *= p_krScreen.m_afReflectionScale[0];
        fY *= p_krScreen.m_afReflectionScale[1];
    }
    const float fWidth = p_krScreen.m_fWidth;
    // Both axes are divided by the width, so the distance is in screen widths whatever the aspect
    // ratio.
    const Vec3 vOffset((fWidth * 0.5f - fX) / fWidth, (p_krScreen.m_fHeight * 0.5f - fY) / fWidth,
                       -p_krvClip.z / fWidth);
    const float fDistance = SkyLength(vOffset);
    if (!(fDistance <= kfMaxSunOffset)) {
        return false;
    }
    const float s = p_fSpriteSize * p_krScreen.m_fSpriteScale;
    po_rxQuad.m_vScreen = Vec3(fX, fY, p_krvClip.z);
    po_rxQuad.m_vOffset = vOffset;
    // The reflected sprite is narrower and drawn out downwards: 0.8 s wide and 1.8 s tall, its
    // middle 0.2 s below the point. Both forms use the texture's top left quarter.
    if (p_krScreen.m_bFlipped) {
        SkySpriteCorner(po_rxQuad.m_axVertices[0], fX - 0.4f * s, fY - 0.7f * s, 0.0f, 0.0f);
        SkySpriteCorner(po_rxQuad.m_axVertices[1], fX + 0.4f * s, fY - 0.7f * s, 0.5f, 0.0f);
        SkySpriteCorner(po_rxQuad.m_axVertices[2], fX - 0.4f * s, fY + 1.1f * s, 0.0f, 0.5f);
        SkySpriteCorner(po_rxQuad.m_axVertices[3], fX + 0.4f * s, fY + 1.1f * s, 0.5f, 0.5f);
    } else {
        SkySpriteCorner(po_rxQuad.m_axVertices[0], fX - s, fY - s, 0.0f, 0.0f);
        SkySpriteCorner(po_rxQuad.m_axVertices[1], fX + s, fY - s, 0.5f, 0.0f);
        SkySpriteCorner(po_rxQuad.m_axVertices[2], fX - s, fY + s, 0.0f, 0.5f);
        SkySpriteCorner(po_rxQuad.m_axVertices[3], fX + s, fY + s, 0.5f, 0.5f);
    }
    // Truncation toward zero, as the rectangle's readers expect.
    const int32_t iX = static_cast<int32_t>(fX);
    const int32_t iY = static_cast<int32_t>(fY);
    const int32_t iS = static_cast<int32_t>(s);
    // Built from the plain size s in both cases, so for a flipped sprite it differs from the drawn
    // quad.
    po_rxQuad.m_aiRect[0] = iX - iS;
    po_rxQuad.m_aiRect[1] = iY - iS;
    po_rxQuad.m_aiRect[2] = iX + iS;
    po_rxQuad.m_aiRect[3] = iY + iS;
    // 255 at the screen centre, falling linearly: a distance of 0.5 gives 0.9 / 1.4 * 255, cut to
    // 163.
    po_rxQuad.m_iFlare = static_cast<int32_t>((kfMaxSunOffset - fDistance) / kfMaxSunOffset * 255.0f);
    return true;
}

// Keys are placed by base colour alpha scaled to 0..1, so Distances stays at or below the key at
// 1; the key at 2 repeats the values at 0.
CSkyFogCurves::CSkyFogCurves() : m_xStart(2.0f), m_xEnd(2.0f)
{
    const float afTimes[4] = {0.0f, 0.1f, 1.0f, 2.0f};
    const float afStart[4] = {0.8f, 0.2f, 0.01f, 0.8f};
    const float afEnd[4] = {0.99f, 0.51f, 0.3f, 0.99f};
    for (int32_t i = 0; i < 4; ++i) {
        m_xStart.AddKey(afTimes[i], afStart[i]);
        m_xEnd.AddKey(afTimes[i], afEnd[i]);
    }
}

// A level unit view gives a factor of 1, a vertical one 5, pushing the fog out. With alpha 255, a
// level view and a far value of 1000, the keys 0.01 and 0.3 give a start of 25 and an end of 600.
void CSkyFogCurves::Distances(uint32_t p_iBaseColour, const Vec3& p_krvView, float p_fFar, float& po_rfStart,
                              float& po_rfEnd) const
{
    const float fT = static_cast<float>(p_iBaseColour >> 24) / 255.0f;
    // The horizontal part is not renormalised: looking straight down gives 0.
    const float fHorizontal = p_krvView.x * p_krvView.x + p_krvView.y * p_krvView.y;
    const float fK = (1.0f - fHorizontal) * 4.0f + 1.0f;
    po_rfEnd = m_xEnd.Evaluate(fT) * fK * p_fFar * 2.0f;
    // The start has the larger multiplier and could pass the end: at alpha 0 it would be 0.8 * 2.5
    // = 2 times the far value against 1.98. The cap keeps start at or before end.
    po_rfStart = std::min(m_xStart.Evaluate(fT) * fK * p_fFar * 2.5f, po_rfEnd);
}

}  // namespace Vesk
