/*
 * Turns packed colours, light descriptions and matrices into rows of four floats for shader
 * constants. Nothing is kept between calls; results go to the caller's arrays or are returned.
 * MatEightLightBlock runs MatLightRegisters once per light, and that in turn builds on
 * MatColorToFloats and MatConstSpotFactor. Light positions and directions are passed on in the
 * space they arrive in.
 */
#include "veskCore/veskMaterialConsts.h"

#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

void MatConstSet(float po_afOut[4], float p_fX, float p_fY, float p_fZ, float p_fW)
{
    po_afOut[0] = p_fX;
    po_afOut[1] = p_fY;
    po_afOut[2] = p_fZ;
    po_afOut[3] = p_fW;
}

float MatConstChannel(uint32_t p_iColor, int32_t p_iShift)
{
    return static_cast<float>((p_iColor >> p_iShift) & 0xFFu) / 255.0f;
}

// Takes half of each full cone angle. An inner cone of 0 and an outer one of 120 degrees give 1 /
// (1 - 0.5) = 2; equal cones hit the floor and give 10000.
float MatConstSpotFactor(const CLightDesc& p_krLight)
{
    const float fDiff = std::cos(p_krLight.m_fInnerCone * 0.5f) - std::cos(p_krLight.m_fOuterCone * 0.5f);
    return 1.0f / (fDiff < kfMatMinRange ? kfMatMinRange : fDiff);
}

}  // namespace

void MatColorToFloats(uint32_t p_iColor, float po_afOut[4])
{
    MatConstSet(po_afOut, MatConstChannel(p_iColor, 16), MatConstChannel(p_iColor, 8), MatConstChannel(p_iColor, 0),
                MatConstChannel(p_iColor, 24));
}

void MatFogParams(bool p_bEnabled, float p_fStart, float p_fEnd, float po_afOut[4])
{
    if (!p_bEnabled) {
        MatConstSet(po_afOut, 0.0f, 1.0f, 0.0f, 0.0f);
        return;
    }
    float fRange = p_fEnd - p_fStart;
    // Written as a negated comparison so that a NaN range is caught along with small and negative
    // ones. Start 100 and end 300 give (0.005, 1.5), and 1.5 - 0.005 x distance runs from 1 at the
    // start to 0 at the end.
    if (!(fRange >= kfMatMinRange)) {
        fRange = kfMatMinRange;
    }
    MatConstSet(po_afOut, 1.0f / fRange, p_fEnd / fRange, 0.0f, 0.0f);
}

void MatEnvStrength(uint32_t p_iHi, float po_afOut[4])
{
    // Level 0 still gives 0.0625 and level 15 gives exactly 1, so the strength is never zero.
    const float fV = static_cast<float>(((p_iHi & 0xFu) + 1u) * 16u) / 256.0f;
    MatConstSet(po_afOut, fV, fV, fV, 1.0f);
}

void MatAmbient(bool p_bLit, uint32_t p_iMaterialAmbient, uint32_t p_iSceneAmbient, float po_afOut[4])
{
    if (!p_bLit) {
        MatConstSet(po_afOut, 1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    float afA[4];
    float afB[4];
    MatColorToFloats(p_iMaterialAmbient, afA);
    MatColorToFloats(p_iSceneAmbient, afB);
    for (int32_t i = 0; i < 4; ++i) {
        po_afOut[i] = afA[i] * afB[i];
    }
}

void MatLightRegisters(const CLightDesc& p_krLight, float p_fPower, CMatLightRegisters& po_rxOut)
{
    float(&rafReg)[kiMatRegistersPerLight][4] = po_rxOut.m_aafReg;
    MatColorToFloats(p_krLight.m_iDiffuse, rafReg[kiMatRegDiffuse]);
    // MatColorToFloats has just put the colour's alpha here, so w must be overwritten after it, as
    // with the power below.
    rafReg[kiMatRegDiffuse][3] = 0.0f;
    MatColorToFloats(p_krLight.m_iSpecular, rafReg[kiMatRegSpecular]);
    rafReg[kiMatRegSpecular][3] = p_fPower;
    const Vec3& krvPos = p_krLight.m_vPosition;
    Vec3 vDir = p_krLight.m_vDirection;
    float fDirW = 1.0f;
    if (p_krLight.m_iType == LT_Directional) {
        MatConstSet(rafReg[kiMatRegAttenuation], 1.0f, 0.0f, 0.0f, 0.0f);
        // A directional light becomes a very distant point against its direction. The w of -2 lies
        // below every cosine, so it can't be mistaken for a cone limit.
        MatConstSet(rafReg[kiMatRegPosition], -vDir.x * kfMatSunDistance, -vDir.y * kfMatSunDistance,
                    -vDir.z * kfMatSunDistance, -2.0f);
    } else {
        const float* pkAtt = p_krLight.m_afAttenuation;
        MatConstSet(rafReg[kiMatRegAttenuation], pkAtt[0], pkAtt[1], pkAtt[2], 0.0f);
        const bool bSpot = p_krLight.m_iType == LT_Spot;
        MatConstSet(rafReg[kiMatRegPosition], krvPos.x, krvPos.y, krvPos.z,
                    bSpot ? std::cos(p_krLight.m_fOuterCone * 0.5f) : -2.0f);
        if (bSpot) {
            fDirW = MatConstSpotFactor(p_krLight);
        } else {
            // A point light has its direction aimed from its position at the origin: (0, 10, 0)
            // gives (0, -1, 0) once normalised.
            vDir = Vec3(-krvPos.x, -krvPos.y, -krvPos.z);
        }
    }
    const float fLength = std::sqrt(vDir.x * vDir.x + vDir.y * vDir.y + vDir.z * vDir.z);
    // A zero vector, such as that of a point light at the origin, stays zero instead of dividing
    // by zero.
    const float fScale = fLength > 0.0f ? 1.0f / fLength : 0.0f;
    MatConstSet(rafReg[kiMatRegDirection], vDir.x * fScale, vDir.y * fScale, vDir.z * fScale, fDirW);
}

void MatEightLightBlock(const CLightDesc* p_pkLights, int32_t p_iCount, float p_fPower,
                        float po_aafOut[kiMatMaxLights * kiMatRegistersPerLight][4])
{
    // The size is spelled out because the array parameter is really a pointer, whose sizeof would
    // not cover the block.
    std::memset(po_aafOut, 0, sizeof(float) * 4 * kiMatMaxLights * kiMatRegistersPerLight);
    for (int32_t k = 0; k < p_iCount && k < kiMatMaxLights; ++k) {
        CMatLightRegisters xRegs;
        MatLightRegisters(p_pkLights[k], p_fPower, xRegs);
        std::memcpy(po_aafOut[k * kiMatRegistersPerLight], xRegs.m_aafReg, sizeof(xRegs.m_aafReg));
    }
}

Mat4 MatTranspose(const Mat4& p_krA)
{
    Mat4 xOut;
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            xOut.At(i, j) = p_krA.At(j, i);
        }
    }
    return xOut;
}

void MatBillCloudOffset(const Mat4& p_krRotation, float p_fScale, const Mat4* p_pkW, float po_aafOut[3][4])
{
    Mat4 xR = p_krRotation;
    // Clears row 3 and column 3, leaving only the upper 3 x 3.
    for (int32_t i = 0; i < 3; ++i) {
        xR.At(i, 3) = 0.0f;
        xR.At(3, i) = 0.0f;
    }
    xR.At(3, 3) = 1.0f;
    Mat4 xS;
    xS.SetIdentity();
    xS.At(0, 0) = xS.At(1, 1) = xS.At(2, 2) = p_fScale;
    Mat4 xM = MatMultiply(xR, xS);
    Mat4InvertInPlace(xM);
    if (p_pkW != nullptr) {
        xM = MatMultiply(xM, *p_pkW);
    }
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            // The swapped indices transpose: row 3 of the matrix lands in the fourth component of
            // each output row, and its column 3 is dropped.
            po_aafOut[i][j] = xM.At(j, i);
        }
    }
}

}  // namespace Vesk
