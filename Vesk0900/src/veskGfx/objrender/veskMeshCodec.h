#pragma once
// The packed vertex records of mesh components and the rules that decode
// them. Records are 8 bytes (40-bit position word, normal index, u, v),
// optionally followed by a high-bits or length byte, and by an 8-byte skin
// block in skinned components. Everything here is inline: the stream
// builders evaluate it per vertex.
#include "veskGfx/objrender/veskNormalTables.h"

#include <cstdint>
#include <cstring>

namespace Vesk {

// Vertex-format flags: the low byte of a mesh component's format word.
namespace MVF {
inline constexpr uint8_t kFixedNormal = 0x01;
inline constexpr uint8_t kNormal9 = 0x02;
inline constexpr uint8_t kUV10 = 0x08;
inline constexpr uint8_t kNormalLength = 0x10;
inline constexpr uint8_t kUVWide = 0x20;
}  // namespace MVF

// Offsets inside a record.
inline constexpr int32_t kiRecNormal = 5;
inline constexpr int32_t kiRecU = 6;
inline constexpr int32_t kiRecV = 7;
inline constexpr int32_t kiRecExtra = 8;  // high-bits byte or first-group length byte
inline constexpr int32_t kiRecSkinLength = 16;

// Output vertex layouts, in bytes.
inline constexpr int32_t kiPNUV1Bytes = 32;
inline constexpr int32_t kiPNUV3Bytes = 56;
inline constexpr int32_t kiDynVertexBytes = 64;

// Rows 0-2 scale the three codes, row 3 translates; only three columns,
// since every product here has (0, 0, 0, 1) as its fourth.
struct SMeshAffine
{
    float m[4][3];
};

// D of the box: code c on an axis decodes to lo + c * (hi - lo) / 8191 when
// fed in as 256 + c / 32768.
SMeshAffine MeshDequant(const float* p_pkMin, const float* p_pkMax);
// D x W, W row-major 4x4 with the translation in its fourth row.
SMeshAffine MeshDequantWorld(const float* p_pkMin, const float* p_pkMax, const float* p_pkWorld);

// 256 + c / 32768 exactly: the 13-bit code ORed into the mantissa of 256.
inline float MeshPosCode(uint32_t p_iCode)
{
    const uint32_t iBits = 0x43800000u | p_iCode;
    float f;
    std::memcpy(&f, &iBits, sizeof f);
    return f;
}

// One 8-byte load: every record holds at least the 8 bytes of the base
// record, and every target is little-endian.
inline uint64_t MeshPosWord(const uint8_t* p_pkRec)
{
    uint64_t iWord;
    std::memcpy(&iWord, p_pkRec, sizeof iWord);
    return iWord & 0xFFFFFFFFFFull;
}

inline void MeshDecodePosition(const SMeshAffine& p_krM, const uint8_t* p_pkRec, float* po_pfOut)
{
    const uint64_t iWord = MeshPosWord(p_pkRec);
    const float fX = MeshPosCode(static_cast<uint32_t>(iWord & 0x1FFF));
    const float fY = MeshPosCode(static_cast<uint32_t>((iWord >> 13) & 0x1FFF));
    const float fZ = MeshPosCode(static_cast<uint32_t>((iWord >> 26) & 0x1FFF));
    for (int32_t c = 0; c < 3; ++c) {
        po_pfOut[c] = fX * p_krM.m[0][c] + fY * p_krM.m[1][c] + fZ * p_krM.m[2][c] + p_krM.m[3][c];
    }
}

inline int32_t MeshNormalIndex9(const uint8_t* p_pkRec)
{
    return ((p_pkRec[4] >> 7) << 8) | p_pkRec[kiRecNormal];
}

// Row vector times the upper 3x3 of a row-major 4x4; no renormalisation.
inline void MeshRotate(const float* p_pkWorld, const float* p_pkIn, float* po_pfOut)
{
    for (int32_t c = 0; c < 3; ++c) {
        po_pfOut[c] = p_pkIn[0] * p_pkWorld[c] + p_pkIn[1] * p_pkWorld[4 + c] + p_pkIn[2] * p_pkWorld[8 + c];
    }
}

// Texture-coordinate codes to t.
inline float MeshUV8(uint32_t p_iCode)
{
    return static_cast<float>(p_iCode) * 0.003921569f;
}
inline float MeshUV8Wide(uint32_t p_iCode)
{
    return (static_cast<float>(p_iCode) - 85.0f) * 0.011764706f;
}
inline float MeshUV10(uint32_t p_iCode)
{
    return static_cast<float>(p_iCode) * 0.0009775171f;
}
inline float MeshUV10Wide(uint32_t p_iCode)
{
    return (static_cast<float>(p_iCode) - 341.0f) * 0.0029325513f;
}
// 10-bit codes: bits 0-1 of the high-bits byte extend u, bits 2-3 v.
inline uint32_t MeshU10(const uint8_t* p_pkRec)
{
    return ((p_pkRec[kiRecExtra] & 3u) << 8) | p_pkRec[kiRecU];
}
inline uint32_t MeshV10(const uint8_t* p_pkRec)
{
    return (((p_pkRec[kiRecExtra] >> 2) & 3u) << 8) | p_pkRec[kiRecV];
}

// The material's transform (offset u, offset v, scale u, scale v); v is
// flipped first.
inline void MeshApplyUV(const float* p_pkXform, float p_fTu, float p_fTv, float* po_pfOut)
{
    po_pfOut[0] = p_fTu * p_pkXform[2] + p_pkXform[0];
    po_pfOut[1] = (1.0f - p_fTv) * p_pkXform[3] + p_pkXform[1];
}

// Rules of the dynamic layout, from the builder key's low word.
uint32_t MeshDynDiffuse(uint32_t p_iKeyLo, const uint32_t* p_pkPartyColors);
float MeshDynAlphaRef(uint32_t p_iKeyLo);
// Three weights and four bone bytes from the packed words; (1, 0, 0) and
// bones 0 when either word is zero.
void MeshDynBlend(uint32_t p_iWeights, uint32_t p_iBones, float* po_pfWeights, uint8_t* po_piBones);

}  // namespace Vesk
