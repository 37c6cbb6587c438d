// Ground-mark segments, the shared mark phase and patch texture cells.
#include "veskGfx/objects/veskGroundMarks.h"

#include "veskGfx/objects/veskDebrisGround.h"
#include "veskGfx/objects/veskDebrisVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vesk {

namespace {

// Shared by the marks and never wrapped here; GroundMarkSegmentAt takes the fraction it needs.
float g_fGroundMarkPhase = 0.0f;

uint32_t MarkChannel(uint32_t p_iColour, int32_t p_iShift)
{
    return (p_iColour >> p_iShift) & 0xFFu;
}

}  // namespace

// Vertices are numbered 3 * row + column, as the two Write functions store them. The patch table
// fans out from centre vertex 4. The mark table cuts off the corners instead, so that only the
// diamond 1, 3, 7, 5 around vertex 4 carries colour.
const uint16_t kaiGroundPatchIndices[24] = {0, 4, 3, 0, 1, 4, 1, 2, 4, 2, 5, 4, 3, 4, 6, 4, 7, 6, 4, 8, 7, 4, 5, 8};
const uint16_t kaiGroundMarkIndices[24] = {0, 3, 1, 1, 3, 4, 1, 4, 5, 1, 5, 2, 3, 7, 4, 3, 6, 7, 4, 7, 5, 5, 7, 8};

// Size 10 gives 64 + 15 = 79, and clearing the lowest bit makes it 78. A large negative size ends
// at 2.
int32_t GroundMarkSegments(float p_fSize)
{
    const double fExtra = std::trunc(static_cast<double>(p_fSize) * -1.5);
    // Infinity and NaN must leave here, as NaN would pass through the clamp into an undefined
    // integer conversion.
    if (!std::isfinite(fExtra)) {
        return kiMaxMarkSegments;
    }
    const double fCount = std::clamp(64.0 - fExtra, 2.0, static_cast<double>(kiMaxMarkSegments));
    return static_cast<int32_t>(fCount) & 0xFFFFE;
}

float GroundMarkLift(float p_fSize)
{
    // Size 10 gives 0.5; the limits take over below size 4 and above size 20.
    return std::clamp(p_fSize * 0.05f, 0.2f, 1.0f);
}

SGroundMarkSegment GroundMarkSegmentAt(int32_t p_iSegment, float p_fStep, float p_fPhase, float p_fSize, float p_fInner,
                                       float p_fOuter, uint32_t p_iColourA, uint32_t p_iColourB)
{
    SGroundMarkSegment xSeg;
    xSeg.m_fAngle = static_cast<float>(p_iSegment) * p_fStep + p_fPhase;
    // Neighbouring segments lie 0.48 of a cycle apart, which makes the ring look dashed. At phase
    // 0 segment 1 gives 10.48, so a cycle of 0.48.
    const float fCycle = std::fmod(0.48f * static_cast<float>(p_iSegment) + (p_fPhase + 1.0f) * 10.0f, 1.0f);
    // The cycle pushes the three radii outward together. Size 10, inner 1, outer 2 and cycle 0.48
    // give a pulse of 1.44 and radii 10.44, 11.44 and 13.44.
    const float fPulse = 3.0f * p_fInner * fCycle;
    xSeg.m_afRadius[0] = p_fSize - p_fInner + fPulse;
    xSeg.m_afRadius[1] = p_fSize + fPulse;
    xSeg.m_afRadius[2] = p_fSize + p_fOuter + fPulse;
    // Black at both ends of the cycle, which hides the jump of the radii back to their start. The
    // factor 400 with the limit 256 holds full brightness from about 0.22 to 0.78.
    const int32_t iBright = std::clamp(static_cast<int32_t>(std::sin(fCycle * 3.1415927f) * 400.0f), 0, 256);
    const int32_t iMix = std::clamp(static_cast<int32_t>(fCycle * 256.0f), 0, 256);
    uint32_t iColour = 0xFF000000u;
    for (int32_t iShift : {16, 8, 0}) {
        const int32_t iA = static_cast<int32_t>(MarkChannel(p_iColourA, iShift));
        const int32_t iB = static_cast<int32_t>(MarkChannel(p_iColourB, iShift));
        // Blends from colour A to B over the cycle, then dims, in 256ths. At cycle 0.48 the mix is
        // 122, so channels 255 and 0 give 133. The alpha of the inputs is ignored.
        const int32_t iValue = ((256 - iMix) * iA + iMix * iB) / 256 * iBright / 256;
        iColour |= static_cast<uint32_t>(iValue) << iShift;
    }
    xSeg.m_iCentreColour = iColour;
    return xSeg;
}

float GroundMarkPhase()
{
    return g_fGroundMarkPhase;
}

float AdvanceGroundMarkPhase()
{
    // One step turns the marks by 0.0005 radians and moves their cycle by 0.005, so the pulse
    // repeats after about 200 steps.
    g_fGroundMarkPhase += 0.0005f;
    return g_fGroundMarkPhase;
}

// The atlas has four cells per row, each a quarter wide. Cell 6 is column 2, row 1: its centre
// lies at 0.625, 0.375 and its U runs from 0.5 to 0.75.
void GroundGlowUV(int32_t p_iCell, int32_t p_iRow, int32_t p_iColumn, float& po_rfU, float& po_rfV)
{
    const int32_t iColumn = p_iCell % 4;
    const int32_t iRow = p_iCell / 4;
    po_rfU = 0.25f * static_cast<float>(iColumn) + 0.125f + 0.125f * static_cast<float>(p_iColumn);
    po_rfV = 0.25f * static_cast<float>(iRow) + 0.125f + 0.125f * static_cast<float>(p_iRow);
}

void GroundGlowDefaultUV(int32_t p_iRow, int32_t p_iColumn, float& po_rfU, float& po_rfV)
{
    // U runs from 0.01 to 0.49 and V from 0.51 to 0.99, just inside one quadrant of the texture.
    po_rfU = 0.25f + 0.24f * static_cast<float>(p_iColumn);
    po_rfV = 0.75f + 0.24f * static_cast<float>(p_iRow);
}

void GroundSplatUV(int32_t p_iRow, int32_t p_iColumn, float& po_rfU, float& po_rfV)
{
    // U runs from 0.005 to 0.245 and V from 0.755 to 0.995, again just inside the cell's border.
    po_rfU = 0.125f + 0.12f * static_cast<float>(p_iColumn);
    po_rfV = 0.875f + 0.12f * static_cast<float>(p_iRow);
}

void WriteGroundMarkSegment(SDebrisVertex* po_pxVertices, const float* p_pkfPos, const SGroundMarkSegment& p_krSeg,
                            float p_fStep, float p_fLift, const CDebrisGround& p_krGround)
{
    const float fLow = p_krGround.Floor() + 0.25f;
    for (int32_t q = 0; q < 3; ++q) {
        // The three rows lie two steps apart, so a segment spans four steps and overlaps its
        // neighbours, whose middles are one step away.
        const float fAngle = p_krSeg.m_fAngle + static_cast<float>(q - 1) * 2.0f * p_fStep;
        for (int32_t k = 0; k < 3; ++k) {
            SDebrisVertex& rxV = po_pxVertices[3 * q + k];
            rxV.m_fX = p_pkfPos[0] + p_krSeg.m_afRadius[k] * std::sin(fAngle);
            rxV.m_fY = p_pkfPos[1] + p_krSeg.m_afRadius[k] * std::cos(fAngle);
            rxV.m_fZ = p_krGround.Z(rxV.m_fX, rxV.m_fY, p_fLift, fLow, p_pkfPos[2]);
            // Only the middle vertex has a colour; interpolation fades it out towards the zero
            // vertices around it.
            rxV.m_iColour = 3 * q + k == 4 ? p_krSeg.m_iCentreColour : 0u;
            rxV.m_fU = 0.0f;
            rxV.m_fV = 0.0f;
        }
    }
}

void WriteGroundPatch(SDebrisVertex* po_pxVertices, const float* p_pkfPos, float p_fHalfSize, uint32_t p_iColour,
                      int32_t p_iCell, EGroundPatch p_eKind, const CDebrisGround& p_krGround)
{
    for (int32_t j = -1; j <= 1; ++j) {
        for (int32_t k = -1; k <= 1; ++k) {
            // The order must match kaiGroundPatchIndices: j = k = 0 is vertex 4, the centre of the
            // fan.
            SDebrisVertex& rxV = po_pxVertices[3 * (j + 1) + (k + 1)];
            rxV.m_fX = p_pkfPos[0] + static_cast<float>(k) * p_fHalfSize;
            rxV.m_fY = p_pkfPos[1] + static_cast<float>(j) * p_fHalfSize;
            rxV.m_fZ = p_krGround.Z(rxV.m_fX, rxV.m_fY, 0.2f, -FLT_MAX, p_pkfPos[2]);
            rxV.m_iColour = p_iColour;
            // p_iCell matters for this kind only; the other two use fixed places in their
            // textures.
            if (p_eKind == kiPatchGlow) {
                GroundGlowUV(p_iCell, j, k, rxV.m_fU, rxV.m_fV);
            } else if (p_eKind == kiPatchDefault) {
                GroundGlowDefaultUV(j, k, rxV.m_fU, rxV.m_fV);
            } else {
                GroundSplatUV(j, k, rxV.m_fU, rxV.m_fV);
            }
        }
    }
}

}  // namespace Vesk
