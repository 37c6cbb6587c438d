/*
 * Computes the parts of mesh decoding that need no vertex record: the matrices that take position
 * codes to box or world space, and the diffuse colour, alpha reference and skin blend of the
 * dynamic layout. The matrices fit only inputs from MeshPosCode, whose offset of 256 they cancel.
 * No function here keeps state.
 */
#include "veskGfx/objrender/veskMeshCodec.h"

#include "veskCore/veskMaterialFlags.h"

namespace Vesk {

namespace {

constexpr float kfCodeRange = 0.00012208521f;  // 1 / 8191
constexpr float kfCodeFraction = 32768.0f;
constexpr uint32_t kiKeyAlphaTest = 0x1;
constexpr uint32_t kiKeyAlphaClip = 0x2;
constexpr uint32_t kiKeyRef96 = 0x40;
constexpr uint32_t kiKeyRef64 = 0x80;
constexpr uint32_t kiKeyParty = 0x1000;
constexpr uint32_t kiKeyOpaqueAlpha = 0x4000;
constexpr uint32_t kiKeyPartyTable = 0x1000000;
constexpr uint32_t kiNeutralGrey = 0x00808080u;

}  // namespace

SMeshAffine MeshDequant(const float* p_pkMin, const float* p_pkMax)
{
    SMeshAffine xD = {};
    for (int32_t c = 0; c < 3; ++c) {
        const float fScale = (p_pkMax[c] - p_pkMin[c]) * kfCodeRange * kfCodeFraction;
        xD.m[c][c] = fScale;
        // Subtracts the 256 that MeshPosCode carries. A box from 10 to 12 gives a scale of about
        // 8.00098 and a translation of about -2038.25, so code 0 yields 10 and code 8191 yields
        // 12.
        xD.m[3][c] = p_pkMin[c] - 256.0f * fScale;
    }
    return xD;
}

SMeshAffine MeshDequantWorld(const float* p_pkMin, const float* p_pkMax, const float* p_pkWorld)
{
    const SMeshAffine xD = MeshDequant(p_pkMin, p_pkMax);
    SMeshAffine xM = {};
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t r = 0; r < 3; ++r) {
            // The box matrix is diagonal above its translation, so the product just scales the
            // world rows.
            xM.m[r][c] = xD.m[r][r] * p_pkWorld[4 * r + c];
        }
        xM.m[3][c] = xD.m[3][0] * p_pkWorld[c] + xD.m[3][1] * p_pkWorld[4 + c] + xD.m[3][2] * p_pkWorld[8 + c] +
                     p_pkWorld[12 + c];
    }
    return xM;
}

// Without a party-colour table (or with a row past it) the key gets the
// neutral grey that a key without party colour has.
uint32_t MeshDynDiffuse(uint32_t p_iKeyLo, const uint32_t* p_pkPartyColors)
{
    uint32_t iColor = kiNeutralGrey;
    if ((p_iKeyLo & kiKeyParty) != 0) {
        // The party bit without the table bit ends as black, not grey.
        iColor = 0;
        if ((p_iKeyLo & kiKeyPartyTable) != 0) {
            uint32_t iParty = 0;
            iColor = MatPartyColor(p_pkPartyColors, p_iKeyLo, iParty) ? (iParty & 0x00FFFFFFu) : kiNeutralGrey;
        }
    }
    if ((p_iKeyLo & kiKeyOpaqueAlpha) != 0) {
        iColor |= 0xFF000000u;
    }
    return iColor;
}

float MeshDynAlphaRef(uint32_t p_iKeyLo)
{
    if ((p_iKeyLo & kiKeyAlphaTest) == 0) {
        return (p_iKeyLo & kiKeyAlphaClip) != 0 ? -1.0f : -100.0f;
    }
    // The bits add up: 0x40 alone gives 32/255, 0x80 alone 64/255 and both 96/255, while neither
    // gives 0.5.
    const bool b96 = (p_iKeyLo & kiKeyRef96) != 0;
    const bool b64 = (p_iKeyLo & kiKeyRef64) != 0;
    if (b96 && b64) {
        return 0.37647f;
    }
    if (b96) {
        return 0.12549f;
    }
    return b64 ? 0.25098f : 0.5f;
}

void MeshDynBlend(uint32_t p_iWeights, uint32_t p_iBones, float* po_pfWeights, uint8_t* po_piBones)
{
    if (p_iWeights == 0 || p_iBones == 0) {
        po_pfWeights[0] = 1.0f;
        po_pfWeights[1] = 0.0f;
        po_pfWeights[2] = 0.0f;
        std::memset(po_piBones, 0, 4);
        return;
    }
    for (int32_t j = 0; j < 4; ++j) {
        // A bone byte of 0xFF marks an unused slot, which gets weight 0 and bone 0. Weights
        // 0x000000FF with bones 0xFFFFFF05 give (1, 0, 0) and bones 5, 0, 0, 0. The fourth slot
        // has a bone but no weight output.
        const uint32_t iBone = (p_iBones >> (8 * j)) & 0xFFu;
        if (j < 3) {
            po_pfWeights[j] = iBone == 0xFFu ? 0.0f : static_cast<float>((p_iWeights >> (8 * j)) & 0xFFu) / 255.0f;
        }
        po_piBones[j] = iBone == 0xFFu ? 0 : static_cast<uint8_t>(iBone);
    }
}

}  // namespace Vesk
