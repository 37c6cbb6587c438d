// A particle source's live particles as screen quads: fog, lighting, party
// colour, texture tiles, billboard or flat corners and the water line.
#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"

#include <cmath>

namespace Vesk {

namespace {

// Sine and cosine of 45 degrees. Both paths of ParticleCorners scale by it, so a square quad has
// the same size with or without a pivot.
constexpr float kfQuadSqrtHalf = 0.707107f;
constexpr float kfQuadQuarterPi = 0.785398163f;

struct SQuadPoint
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    bool m_bFront;
};

// Multiplies the point as a row vector, with the translation in m[12] to m[14], and divides by w.
// The caller must test m_bFront first: behind the camera the other members are just zeros.
SQuadPoint QuadProject(const Mat4& p_krxM, const Vec3& p_krv)
{
    const float* m = p_krxM.m;
    const float fW = p_krv.x * m[3] + p_krv.y * m[7] + p_krv.z * m[11] + m[15];
    // Negated so that a NaN w is refused along with zero and negative ones.
    if (!(fW > 0.0f)) {
        return {0.0f, 0.0f, 0.0f, 0.0f, false};
    }
    return {(p_krv.x * m[0] + p_krv.y * m[4] + p_krv.z * m[8] + m[12]) / fW,
            (p_krv.x * m[1] + p_krv.y * m[5] + p_krv.z * m[9] + m[13]) / fW,
            (p_krv.x * m[2] + p_krv.y * m[6] + p_krv.z * m[10] + m[14]) / fW, 1.0f / fW, true};
}

// Ignores the fourth column and does not divide by w, so it suits only matrices without
// perspective, such as the object's world matrix.
Vec3 QuadPoint(const Mat4& p_krxM, const Vec3& p_krv)
{
    const float* m = p_krxM.m;
    return Vec3(p_krv.x * m[0] + p_krv.y * m[4] + p_krv.z * m[8] + m[12],
                p_krv.x * m[1] + p_krv.y * m[5] + p_krv.z * m[9] + m[13],
                p_krv.x * m[2] + p_krv.y * m[6] + p_krv.z * m[10] + m[14]);
}

uint32_t QuadChannel(uint32_t p_iColour, int32_t p_iShift)
{
    return (p_iColour >> p_iShift) & 0xFFu;
}

// Shading inputs shared by the whole source: RenderParticleSource fills them once and QuadDiffuse
// reads them for each particle.
struct SQuadShade
{
    bool m_bUnlit;
    float m_fBrightness;
    float m_afAmbient[3];
    uint32_t m_aiParty[3];
};

// Packs the vertex colour, with fog running from 255 (clear) down to 0 (hidden). Products are
// shifted rather than divided by 255, so full white comes out slightly below 255.
uint32_t QuadDiffuse(uint32_t p_iColour, uint32_t p_iFog, const SQuadShade& p_krShade)
{
    uint32_t iOut = 0;
    // Unlit colours square the channel, ignore ambient and brightness, and leave alpha at 0. With
    // channel, party and fog all 255: 255*255*255 >> 16 is 253, then 253*255 >> 8 is 252.
    if (p_krShade.m_bUnlit) {
        for (int32_t c = 0; c < 3; ++c) {
            const uint32_t iC = QuadChannel(p_iColour, 16 - 8 * c);
            iOut |= ((((iC * iC * p_krShade.m_aiParty[c]) >> 16) * p_iFog) >> 8) << (16 - 8 * c);
        }
        return iOut;
    }
    // Fog is folded into alpha first, and the channels below are multiplied by that alpha. Fog
    // thus dims colour and alpha together and must not be applied to the channels again.
    const uint32_t iA = (QuadChannel(p_iColour, 24) * p_iFog) >> 8;
    iOut = iA << 24;
    for (int32_t c = 0; c < 3; ++c) {
        const float fLit =
            static_cast<float>(QuadChannel(p_iColour, 16 - 8 * c)) * p_krShade.m_fBrightness * p_krShade.m_afAmbient[c];
        const uint32_t iLit = static_cast<uint32_t>(ParticleNearestByte(fLit));
        iOut |= ((iA * iLit * p_krShade.m_aiParty[c]) >> 16) << (16 - 8 * c);
    }
    return iOut;
}

// The texture rectangle of a frame: u0, v0, u1, v1 before the material's
// transform.
void QuadTile(const CParticleSource& p_krSource, int32_t p_iFrame, float po_afRect[4])
{
    // Column and row counts are stored as powers of two: 3 means 8 tiles. The mask keeps the shift
    // between 0 and 15.
    const int32_t iTx = 1 << (p_krSource.m_iTileColumns & 15);
    const int32_t iTy = 1 << (p_krSource.m_iTileRows & 15);
    const float fTw = 1.0f / static_cast<float>(iTx);
    const float fTh = 1.0f / static_cast<float>(iTy);
    int32_t i = p_iFrame;
    const int32_t iG = p_krSource.m_iSubGrid;
    // Remaps frames that fill only the first iG columns of a wider sheet. With 8 columns and iG 2,
    // frame 5 becomes (5 / 2) * 8 + 5 % 2 = 17, which is row 2, column 1.
    if (iG > 0 && iG < iTx) {
        i = (i / iG) * iTx + i % iG;
    }
    // Dividing the tile number by the columns gives the row as the integer part and the column's u
    // as the fraction: tile 17 of 8 columns is 2.125, so row 2 and u 0.125. The offset is added
    // after the remap and so counts tiles of the full sheet.
    const float fX = static_cast<float>(i + p_krSource.m_iTileOffset) * fTw;
    // Tile numbers are small: the integer part fits an int (no library call).
    const float fWhole = std::fabs(fX) < 16777216.0f ? static_cast<float>(static_cast<int32_t>(fX)) : fX;
    const float fTu = fX - fWhole;
    const float fTv = fWhole * fTh;
    // Pulls each edge in by 1.25% of a tile, so that texture filtering does not pick up the
    // neighbouring tile.
    const float fIu = 0.0125f * fTw;
    const float fIv = 0.0125f * fTh;
    po_afRect[0] = fTu + fIu;
    po_afRect[1] = fTv + fIv;
    po_afRect[2] = fTu + fTw - fIu;
    po_afRect[3] = fTv + fTh - fIv;
}

// Appends to the buffers of one open job and counts what it used. It checks no bounds: the caller
// must reserve 5 vertices and 9 indices per particle, the most a clipped quad needs. Indices are
// 16 bits wide, so the base plus the vertices written has to fit.
class CQuadWriter
{
public:
    CQuadWriter(SParticleVertex* p_pxVertices, uint16_t* p_piIndices, int32_t p_iBase)
        : m_pxVertices(p_pxVertices), m_piIndices(p_piIndices), m_iBase(p_iBase)
    {
    }
    void Quad(const SParticleVertex p_axCorners[4])
    {
        const uint16_t iB = static_cast<uint16_t>(m_iBase + m_iVerts);
        for (int32_t i = 0; i < 4; ++i) {
            m_pxVertices[m_iVerts++] = p_axCorners[i];
        }
        // Corners come row by row (0 and 1 on top, 2 and 3 below), so the two triangles share the
        // diagonal from 1 to 2.
        const uint16_t aiOrder[6] = {0, 1, 2, 1, 3, 2};
        for (const uint16_t iOrder : aiOrder) {
            m_piIndices[m_iIndices++] = static_cast<uint16_t>(iB + iOrder);
        }
    }
    // Writes a convex outline as triangles around its first point. The template supplies the
    // colours; position and texture coordinates come from the clipped points.
    void Fan(const SClipVertex* p_pkIn, int32_t p_iCount, const SParticleVertex& p_krTemplate)
    {
        const uint16_t iB = static_cast<uint16_t>(m_iBase + m_iVerts);
        for (int32_t i = 0; i < p_iCount; ++i) {
            SParticleVertex xV = p_krTemplate;
            xV.m_fX = p_pkIn[i].m_fX;
            xV.m_fY = p_pkIn[i].m_fY;
            xV.m_fZ = p_pkIn[i].m_fZ;
            // Only billboards get here, and their corners share one depth, so the first point's z
            // gives every vertex the same rhw that QuadCorners had set.
            xV.m_fRhw = 1.0f / p_pkIn[0].m_fZ;
            xV.m_fU = p_pkIn[i].m_fU;
            xV.m_fV = p_pkIn[i].m_fV;
            m_pxVertices[m_iVerts++] = xV;
        }
        // Five points give three triangles, hence nine indices; fewer than three points give none.
        for (int32_t j = 2; j < p_iCount; ++j) {
            m_piIndices[m_iIndices++] = iB;
            m_piIndices[m_iIndices++] = static_cast<uint16_t>(iB + j - 1);
            m_piIndices[m_iIndices++] = static_cast<uint16_t>(iB + j);
        }
    }
    uint32_t Verts() const { return m_iVerts; }
    uint32_t Indices() const { return m_iIndices; }

private:
    SParticleVertex* m_pxVertices;
    uint16_t* m_piIndices;
    int32_t m_iBase;
    uint32_t m_iVerts = 0;
    uint32_t m_iIndices = 0;
};

// Holds references to the source and the draw settings, so it must not outlive the
// RenderParticleSource call that builds it.
struct SQuadFrame
{
    const CParticleSource& m_krSource;
    const SParticleDraw& m_krDraw;
    SQuadShade m_xShade;
    float m_fFogScale;
    bool m_bFlat;
};

// The four corners on screen; false when the particle is not drawn. The
// water line, when the quad dips below it, goes to po_rfLine.
bool QuadCorners(const SQuadFrame& p_krFrame, const CParticle& p_krP, const Vec3& p_krvWorld,
                 SParticleVertex po_axCorners[4], float& po_rfLine, bool& po_rbClip)
{
    const SParticleDraw& krDraw = p_krFrame.m_krDraw;
    const CParticleSource& krSource = p_krFrame.m_krSource;
    float aafOffsets[4][2];
    po_rbClip = false;
    if (p_krFrame.m_bFlat) {
        // Flat quads are never cut at the water: one at or below the level is dropped whole.
        if (p_krvWorld.z <= krDraw.m_fWaterLevel) {
            return false;
        }
        const float fS = p_krP.m_fSize * 0.125f;
        // The offsets are in world units here and each corner is projected on its own, which gives
        // the quad its perspective. A single corner behind the camera drops the particle.
        ParticleCorners(p_krP.m_fRotation, fS, fS, 1.0f, krSource.m_iPivotX, krSource.m_iPivotY, aafOffsets);
        for (int32_t i = 0; i < 4; ++i) {
            const SQuadPoint xP = QuadProject(
                krDraw.m_xScreen, Vec3(p_krvWorld.x + aafOffsets[i][0], p_krvWorld.y + aafOffsets[i][1], p_krvWorld.z));
            if (!xP.m_bFront) {
                return false;
            }
            po_axCorners[i].m_fX = xP.m_fX;
            po_axCorners[i].m_fY = xP.m_fY;
            po_axCorners[i].m_fZ = xP.m_fZ;
            po_axCorners[i].m_fRhw = xP.m_fRhw;
        }
        return true;
    }
    const SQuadPoint xC = QuadProject(krDraw.m_xScreen, p_krvWorld);
    if (!xC.m_bFront) {
        return false;
    }
    const int32_t iTx = 1 << (krSource.m_iTileColumns & 15);
    const int32_t iTy = 1 << (krSource.m_iTileRows & 15);
    // Makes up for tiles that are not square on a square texture: 1 column and 2 rows give tiles
    // twice as wide as high, so the aspect is 2.
    const float fAspect = iTx == iTy ? 1.0f : static_cast<float>(iTy) / static_cast<float>(iTx);
    // Dividing by 8 and 6 gives equal scales on a 4:3 view: at 800 by 600 both are 100, so size 1
    // at w = 10 yields 10 pixels each way.
    const float fW = krDraw.m_fViewWidth / 8.0f * p_krP.m_fSize * xC.m_fRhw;
    const float fH = krDraw.m_fViewHeight / 6.0f * p_krP.m_fSize * xC.m_fRhw;
    ParticleCorners(p_krP.m_fRotation, fW, fH, fAspect, krSource.m_iPivotX, krSource.m_iPivotY, aafOffsets);
    // All corners take the centre's depth, so the billboard stays parallel to the screen.
    for (int32_t i = 0; i < 4; ++i) {
        po_axCorners[i].m_fX = xC.m_fX + aafOffsets[i][0];
        po_axCorners[i].m_fY = xC.m_fY + aafOffsets[i][1];
        po_axCorners[i].m_fZ = xC.m_fZ;
        po_axCorners[i].m_fRhw = 1.0f / xC.m_fZ;
    }
    // The lower edge is estimated in world units as an eighth of the size below the centre. The
    // cut itself happens on screen, at the projected height of the water straight below or above
    // the particle; if that point is behind the camera, the quad stays whole.
    if (krDraw.m_bWaterClip && p_krvWorld.z - p_krP.m_fSize * 0.125f < krDraw.m_fWaterLevel) {
        const SQuadPoint xW = QuadProject(krDraw.m_xScreen, Vec3(p_krvWorld.x, p_krvWorld.y, krDraw.m_fWaterLevel));
        po_rbClip = xW.m_bFront;
        po_rfLine = xW.m_fY;
    }
    return true;
}

// Every early return leaves the writer untouched, so a rejected particle costs no vertices and its
// room is handed back at Commit.
void QuadParticle(const SQuadFrame& p_krFrame, const CParticle& p_krP, CQuadWriter& p_rxWriter)
{
    const SParticleDraw& krDraw = p_krFrame.m_krDraw;
    const CParticleSource& krSource = p_krFrame.m_krSource;
    // In a static source the particles' own positions are ignored and all are drawn at the
    // emitter.
    const Vec3 vLocal = krSource.m_bStatic ? krSource.m_vEmitter : p_krP.m_vPos;
    const Vec3 vWorld = krSource.m_bWorldSpace ? vLocal : QuadPoint(krDraw.m_xWorld, vLocal);
    const float fD = Length(vWorld - krDraw.m_vEye);
    uint32_t iFog = 255;
    if (fD >= krDraw.m_fFogEnd) {
        return;
    }
    if (fD > krDraw.m_fFogStart) {
        // Falls from 255 at the fog start to 0 at its end. With start 100, end 200 and distance
        // 160: 40 * 0.01 * 255 = 102.
        iFog = static_cast<uint32_t>(ParticleNearestByte((krDraw.m_fFogEnd - fD) * p_krFrame.m_fFogScale * 255.0f));
    }
    // A NaN position makes both fog comparisons false and so reaches this test, which has to come
    // before any projection.
    if (!std::isfinite(vWorld.x) || !std::isfinite(vWorld.y) || !std::isfinite(vWorld.z) ||
        !std::isfinite(p_krP.m_fSize) || p_krP.m_fSize < 0.0001f) {
        return;
    }
    SParticleVertex axCorners[4];
    float fLine = 0.0f;
    bool bClip = false;
    if (!QuadCorners(p_krFrame, p_krP, vWorld, axCorners, fLine, bClip)) {
        return;
    }
    float afRect[4];
    QuadTile(krSource, p_krP.m_iFrame, afRect);
    const float* pkfUV = krDraw.m_afUV;
    const uint32_t iDiffuse = QuadDiffuse(p_krP.m_iColour, iFog, p_krFrame.m_xShade);
    for (int32_t i = 0; i < 4; ++i) {
        axCorners[i].m_iDiffuse = iDiffuse;
        axCorners[i].m_iSpecular = p_krP.m_iBaseColour | 0xFF000000u;
        // Bit 0 of the corner number picks the right edge, bit 1 the bottom edge. In the
        // material's transform, entries 0 and 1 are the offset, 2 and 3 the scale.
        axCorners[i].m_fU = afRect[(i & 1) != 0 ? 2 : 0] * pkfUV[2] + pkfUV[0];
        axCorners[i].m_fV = afRect[(i & 2) != 0 ? 3 : 1] * pkfUV[3] + pkfUV[1];
    }
    if (!bClip) {
        p_rxWriter.Quad(axCorners);
        return;
    }
    SClipVertex axIn[4];
    for (int32_t i = 0; i < 4; ++i) {
        axIn[i] = {axCorners[i].m_fX, axCorners[i].m_fY, axCorners[i].m_fZ, axCorners[i].m_fU, axCorners[i].m_fV};
    }
    SClipVertex axOut[5];
    const int32_t iCount = ClipQuadAtWaterLine(fLine, axIn, axOut);
    // Zero means the whole quad lies at or below the line on screen.
    if (iCount > 0) {
        p_rxWriter.Fan(axOut, iCount, axCorners[0]);
    }
}

}  // namespace

int32_t ClipQuadAtWaterLine(float p_fLine, const SClipVertex p_axIn[4], SClipVertex po_axOut[5])
{
    int32_t iOut = 0;
    const auto Cross = [p_fLine](const SClipVertex& p_krA, const SClipVertex& p_krB) {
        // Called only for edges whose ends lie on different sides of the line, so the divisor is
        // not zero.
        const float fT = (p_fLine - p_krA.m_fY) / (p_krB.m_fY - p_krA.m_fY);
        return SClipVertex{p_krA.m_fX + fT * (p_krB.m_fX - p_krA.m_fX), p_fLine,
                           p_krA.m_fZ + fT * (p_krB.m_fZ - p_krA.m_fZ), p_krA.m_fU + fT * (p_krB.m_fU - p_krA.m_fU),
                           p_krA.m_fV + fT * (p_krB.m_fV - p_krA.m_fV)};
    };
    // The corners lie in the quad's order (0 and 1 on top, 2 and 3 below):
    // the outline runs 0, 1, 3, 2; taken as 0, 1, 2, 3 it would cross itself.
    const int32_t aiLoop[4] = {0, 1, 3, 2};
    for (int32_t i = 0; i < 4; ++i) {
        const SClipVertex& krA = p_axIn[aiLoop[i]];
        const SClipVertex& krB = p_axIn[aiLoop[(i + 1) % 4]];
        // True means y at or past the line, that is, lower on screen and to be cut away. A corner
        // exactly on the line counts as cut.
        const bool bAAbove = krA.m_fY >= p_fLine;
        const bool bBAbove = krB.m_fY >= p_fLine;
        // A non-convex input could ask for more than five: never written past.
        if (bAAbove && !bBAbove && iOut + 2 <= 5) {
            po_axOut[iOut++] = Cross(krA, krB);
            po_axOut[iOut++] = krB;
        } else if (!bAAbove && bBAbove && iOut < 5) {
            po_axOut[iOut++] = Cross(krA, krB);
        } else if (!bAAbove && !bBAbove && iOut < 5) {
            po_axOut[iOut++] = krB;
        }
    }
    return iOut;
}

// Offsets of the four corners from the particle, turned by the rotation. For equal width and
// height each corner is that distance away: 10 and 10 without rotation give 7.07 left, right, up
// and down.
void ParticleCorners(float p_fRotation, float p_fW, float p_fH, float p_fAspect, int32_t p_iPivotX, int32_t p_iPivotY,
                     float po_aafCorners[4][2])
{
    // A byte cannot hold the exact middle, 127.5, so 127 on both axes is taken as centred and
    // skips the pivot shift.
    if (p_iPivotX == 127 && p_iPivotY == 127) {
        const float fTheta = p_fRotation + kfQuadQuarterPi;
        const float fSin = p_fRotation == 0.0f ? kfQuadSqrtHalf : std::sin(fTheta);
        const float fCos = p_fRotation == 0.0f ? kfQuadSqrtHalf : std::cos(fTheta);
        const float fA = p_fW * fSin;
        const float fB = p_fH * fCos;
        // Stretches the quad along its own turned width. With aspect 2, 10 by 10 and no rotation,
        // the right edge moves from 7.07 to 14.14 while the height stays.
        const float fK = p_fAspect != 1.0f ? (p_fAspect - 1.0f) / 2.0f : 0.0f;
        const float afCorners[4][2] = {{-fA - fK * (fA + fB), -fB + fK * (fA - fB)},
                                       {fB + fK * (fA + fB), -fA - fK * (fA - fB)},
                                       {-fB - fK * (fA + fB), fA + fK * (fA - fB)},
                                       {fA + fK * (fA + fB), fB - fK * (fA - fB)}};
        for (int32_t i = 0; i < 4; ++i) {
            po_aafCorners[i][0] = afCorners[i][0];
            po_aafCorners[i][1] = afCorners[i][1];
        }
        return;
    }
    const float fC = kfQuadSqrtHalf * std::cos(-p_fRotation);
    const float fS = kfQuadSqrtHalf * std::sin(-p_fRotation);
    // Maps the pivot from 0..255 to +1..-1. On a square quad, 0 puts the left or top edge on the
    // particle and 255 the right or bottom edge. The shift comes before the rotation, so the quad
    // turns about its pivot.
    const float fPx = (1.0f - 2.0f * static_cast<float>(p_iPivotX) / 255.0f) * p_fH;
    const float fQy = -(1.0f - 2.0f * static_cast<float>(p_iPivotY) / 255.0f) * p_fW;
    const float fR = p_fAspect;
    const float afXY[4][2] = {{(fPx - p_fW) * fR, -p_fH - fQy},
                              {(fPx + p_fH) * fR, -p_fW - fQy},
                              {(fPx - p_fH) * fR, p_fW - fQy},
                              {(fPx + p_fW) * fR, p_fH - fQy}};
    for (int32_t i = 0; i < 4; ++i) {
        po_aafCorners[i][0] = fC * afXY[i][0] - fS * afXY[i][1];
        po_aafCorners[i][1] = fS * afXY[i][0] + fC * afXY[i][1];
    }
}

// False means no job was opened. True means one was opened and committed, even if every particle
// was rejected on the way.
bool RenderParticleSource(const CParticleSource& p_krSource, const SParticleDraw& p_krDraw, IParticleJobs& p_rxJobs)
{
    if (p_krSource.m_iAlive == 0 || p_krSource.NumParticles() == 0) {
        return false;
    }
    const uint32_t iSlots = static_cast<uint32_t>(p_krSource.NumParticles());
    SParticleVertex* pxVertices = nullptr;
    uint16_t* piIndices = nullptr;
    int32_t iBase = 0;
    // Reserves the worst case for every slot, live or not, because the writer cannot grow the job
    // later.
    if (!p_rxJobs.BeginJob(p_krDraw.m_iMaterial, 5 * iSlots, 9 * iSlots, pxVertices, piIndices, iBase)) {
        return false;
    }
    SQuadFrame xFrame{p_krSource, p_krDraw, {}, 0.0f, (p_krSource.m_iFlagWord & ParticleFlag::kWorldPlane) != 0};
    // A negative light is the mark for unlit. Lit values from 0 to 1 become a brightness of 0.5 to
    // 1.
    xFrame.m_xShade.m_bUnlit = p_krDraw.m_fLight < 0.0f;
    xFrame.m_xShade.m_fBrightness = (p_krDraw.m_fLight + 1.0f) / 2.0f;
    for (int32_t c = 0; c < 3; ++c) {
        xFrame.m_xShade.m_afAmbient[c] = static_cast<float>(QuadChannel(p_krDraw.m_iAmbient, 16 - 8 * c)) / 255.0f;
        xFrame.m_xShade.m_aiParty[c] = QuadChannel(p_krDraw.m_iPartyColour, 16 - 8 * c);
    }
    // With equal start and end this is infinite but goes unused, as no distance lies between the
    // two.
    xFrame.m_fFogScale = 1.0f / (p_krDraw.m_fFogEnd - p_krDraw.m_fFogStart);
    CQuadWriter xWriter(pxVertices, piIndices, iBase);
    int32_t& riDrawn = ParticleFrame().m_iParticlesDrawn;
    for (int32_t i = 0; i < p_krSource.NumParticles(); ++i) {
        const CParticle& krP = p_krSource.Particle(i);
        if ((krP.m_iFlags & CParticle::kiAlive) != 0) {
            // Counts live particles before the fog, size and camera tests, so the total includes
            // ones that end up not drawn.
            ++riDrawn;
            QuadParticle(xFrame, krP, xWriter);
        }
    }
    // Returns the unused room of the job opened above. Ten slots reserve 50 vertices and 90
    // indices; three whole quads use 12 and 18, so 38 and 72 go back.
    p_rxJobs.Commit(5 * iSlots - xWriter.Verts(), 9 * iSlots - xWriter.Indices());
    ++ParticleFrame().m_iSourcesDrawn;
    return true;
}

}  // namespace Vesk
