/*
 * Produces object payloads byte by byte for tests, with predictable filler in place of real model
 * data. CObjPayloadBytes is the append-only buffer whose calls chain, and the Writer helpers add
 * the parts that several payloads share, such as geometry, variants and bones. The Obj functions
 * put these together in the order a given type and version call for, so a field in the wrong place
 * shifts everything after it. ObjSlabFileBytes goes further and returns a whole file with mesh,
 * material and box chunks.
 */
#include "testing/tlObjDescWriter.h"

#include <cstring>

namespace tltest {

CObjPayloadBytes& CObjPayloadBytes::U8(uint8_t p_iValue)
{
    m_viBytes.push_back(p_iValue);
    return *this;
}

// Low byte first, independent of the host: 0x1234 becomes 34 12. U32 and F32 are built on this and
// inherit the order.
CObjPayloadBytes& CObjPayloadBytes::U16(uint16_t p_iValue)
{
    return U8(static_cast<uint8_t>(p_iValue & 0xFF)).U8(static_cast<uint8_t>(p_iValue >> 8));
}

CObjPayloadBytes& CObjPayloadBytes::U32(uint32_t p_iValue)
{
    return U16(static_cast<uint16_t>(p_iValue & 0xFFFF)).U16(static_cast<uint16_t>(p_iValue >> 16));
}

CObjPayloadBytes& CObjPayloadBytes::F32(float p_fValue)
{
    uint32_t iBits = 0;
    // Copies the bit pattern rather than converting the number, so 1.0f is stored as 00 00 80 3F.
    std::memcpy(&iBits, &p_fValue, 4);
    return U32(iBits);
}

// A 32-bit length and then the characters without a terminator: "slab" takes 4 + 4 bytes.
CObjPayloadBytes& CObjPayloadBytes::Str(const std::string& p_krText)
{
    U32(static_cast<uint32_t>(p_krText.size()));
    m_viBytes.insert(m_viBytes.end(), p_krText.begin(), p_krText.end());
    return *this;
}

CObjPayloadBytes& CObjPayloadBytes::Raw(const ObjBytes& p_krBytes)
{
    m_viBytes.insert(m_viBytes.end(), p_krBytes.begin(), p_krBytes.end());
    return *this;
}

CObjPayloadBytes& CObjPayloadBytes::Fill(size_t p_iCount, uint8_t p_iValue)
{
    m_viBytes.insert(m_viBytes.end(), p_iCount, p_iValue);
    return *this;
}

// Writes 16 floats, 64 bytes: three identity rows, then a last row with the translation and 1.
// Among the first twelve, i = 0, 5 and 10 fall on the diagonal.
CObjPayloadBytes& CObjPayloadBytes::Matrix(float p_fX, float p_fY, float p_fZ)
{
    for (int32_t i = 0; i < 12; ++i) {
        F32(i % 5 == 0 ? 1.0f : 0.0f);
    }
    return F32(p_fX).F32(p_fY).F32(p_fZ).F32(1.0f);
}

CObjPayloadBytes& CObjPayloadBytes::Head(uint32_t p_iType, uint32_t p_iFlags, uint32_t p_iWord2)
{
    return U32(p_iType).U32(p_iFlags).U32(p_iWord2);
}

namespace {

// The bytes count upwards and wrap after 255, so a reader that uses a wrong stride or start sees
// different values.
void WriterVertices(CObjPayloadBytes& p_rxOut, uint32_t p_iVertices, uint32_t p_iStride)
{
    for (uint32_t i = 0; i < p_iVertices * p_iStride; ++i) {
        p_rxOut.U8(static_cast<uint8_t>(i));
    }
}

// Indices cycle through the vertices: 2 triangles over 4 vertices give 0, 1, 2, 3, 0, 1. With
// p_bFlagFirst the first index also carries bit 0x8000; without vertices the indices are 0.
void WriterTriangles(CObjPayloadBytes& p_rxOut, uint32_t p_iTriangles, uint32_t p_iVertices, bool p_bFlagFirst)
{
    for (uint32_t i = 0; i < p_iTriangles * 3; ++i) {
        uint16_t iIndex = static_cast<uint16_t>(p_iVertices == 0 ? 0 : i % p_iVertices);
        if (i == 0 && p_bFlagFirst) {
            iIndex = static_cast<uint16_t>(iIndex | 0x8000);
        }
        p_rxOut.U16(iIndex);
    }
}

// Writes the bounds, the sub count, the subs one after another and finally one 16-bit number per
// sub. Cloth and mesh differ in what follows the first index list: cloth may have a second list of
// triangles, a mesh a second vertex stream.
void WriterGeom(CObjPayloadBytes& p_rxOut, const SObjGeomSpec& p_krGeom, uint32_t p_iStride, bool p_bCloth,
                int32_t p_iVersion)
{
    for (float fValue : p_krGeom.m_afMin) {
        p_rxOut.F32(fValue);
    }
    for (float fValue : p_krGeom.m_afMax) {
        p_rxOut.F32(fValue);
    }
    p_rxOut.U32(p_krGeom.m_iSubs);
    for (uint32_t s = 0; s < p_krGeom.m_iSubs; ++s) {
        for (uint32_t w = 0; w < 6; ++w) {
            p_rxOut.U32(0x100 + w);
        }
        p_rxOut.U32(p_krGeom.m_iVertices).U32(p_krGeom.m_iTriangles);
        const uint32_t iSecond = p_bCloth && p_iVersion >= 3 ? p_krGeom.m_iSecondTriangles : 0;
        // From version 3 on, cloth stores the second triangle count even when it is 0; earlier
        // versions have neither the count nor the list.
        if (p_bCloth && p_iVersion >= 3) {
            p_rxOut.U32(iSecond);
        }
        WriterVertices(p_rxOut, p_krGeom.m_iVertices, p_iStride);
        WriterTriangles(p_rxOut, p_krGeom.m_iTriangles, p_krGeom.m_iVertices, !p_bCloth && p_krGeom.m_bSecondStream);
        if (p_bCloth) {
            // The second stream is announced by the 0x8000 bit on the first index. With no
            // triangles there is no index to carry the bit, so the stream is left out as well.
            WriterTriangles(p_rxOut, iSecond, p_krGeom.m_iVertices, false);
        } else if (p_krGeom.m_bSecondStream && p_krGeom.m_iTriangles > 0) {
            for (uint32_t i = 0; i < p_krGeom.m_iVertices; ++i) {
                p_rxOut.U16(static_cast<uint16_t>(0x200 + i));
            }
        }
    }
    for (uint32_t s = 0; s < p_krGeom.m_iSubs; ++s) {
        p_rxOut.U16(static_cast<uint16_t>(s));
    }
}

// High type bits combined with a base kind; for example kiWriterSkinned | 9 is the skinned cloth
// type.
constexpr uint32_t kiWriterSkinned = 0x80000000u;
constexpr uint32_t kiWriterBone = 0x20000000u;

// A variant grows with the version: 4 bytes in version 1, 5 from version 2, 7 from version 5 and 9
// from version 6. The index goes into the values, so variant 1 starts with bytes 17 to 21.
void WriterVariant(CObjPayloadBytes& p_rxOut, int32_t p_iVersion, uint32_t p_iIndex)
{
    for (uint32_t b = 0; b < (p_iVersion < 2 ? 4u : 5u); ++b) {
        p_rxOut.U8(static_cast<uint8_t>(p_iIndex * 16 + b + 1));
    }
    if (p_iVersion >= 5) {
        p_rxOut.U16(static_cast<uint16_t>(0x1234 + p_iIndex));
    }
    if (p_iVersion >= 6) {
        p_rxOut.U8(7).U8(8);
    }
}

// Numbers bones parent first through the shared counter. Depth 3 with fan-out 2 gives 7 bones:
// root 0, its first child 1 with children 2 and 3, then 4 with 5 and 6. A depth of 1 or less still
// writes one bone, with no children.
void WriterBone(CObjPayloadBytes& p_rxOut, int32_t p_iDepth, int32_t p_iFanOut, uint32_t& p_riNumber)
{
    const uint32_t iChildren = p_iDepth > 1 ? static_cast<uint32_t>(p_iFanOut) : 0;
    p_rxOut.U32(p_riNumber++).U32(0).F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f).U32(6).U32(7);
    p_rxOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).U32(iChildren);
    for (uint32_t i = 0; i < iChildren; ++i) {
        WriterBone(p_rxOut, p_iDepth - 1, p_iFanOut, p_riNumber);
    }
}

}  // namespace

ObjBytes ObjMeshPayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iFormat, const SObjGeomSpec& p_krGeom)
{
    CObjPayloadBytes xOut;
    xOut.Head(p_iType, 0x10, 0x20).Matrix(1.0f, 2.0f, 3.0f);
    const bool bV4 = p_iVersion >= 4;
    if (bV4) {
        xOut.U32(p_iFormat);
    }
    if (p_iType != 0) {
        xOut.U32(0);  // skeleton reference
    }
    if (p_iType == kiWriterBone && bV4) {
        xOut.U32(0xA).U32(0xB);
    }
    // Before version 4 the format word isn't stored, so it must not influence the layout either.
    const uint32_t iFormat = bV4 ? p_iFormat : 0;
    if (p_iVersion >= 5 && (iFormat & 0x10) != 0) {
        xOut.U32(0x55);
    }
    // Skinned vertices take 16 bytes and others 8, plus one if format bit 0x08 or 0x10 is set: a
    // skinned mesh with format 0x08 has stride 17.
    uint32_t iStride = (p_iType == kiWriterSkinned ? 16 : 8) + ((iFormat & 0x18) != 0 ? 1 : 0);
    WriterGeom(xOut, p_krGeom, iStride, false, p_iVersion);
    return xOut.Bytes();
}

// Begins like ObjMeshPayload, with 9 as the base kind, but the format word changes neither the
// stride nor the extra fields.
ObjBytes ObjClothPayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iFormat, const SObjGeomSpec& p_krGeom)
{
    CObjPayloadBytes xOut;
    xOut.Head(p_iType).Matrix();
    const bool bV4 = p_iVersion >= 4;
    if (bV4) {
        xOut.U32(p_iFormat);
    }
    if (p_iType != 9) {
        xOut.U32(0);
    }
    if (p_iType == (kiWriterBone | 9) && bV4) {
        xOut.U32(0xA).U32(0xB);
    }
    WriterGeom(xOut, p_krGeom, p_iType == (kiWriterSkinned | 9) ? 16 : 8, true, p_iVersion);
    return xOut.Bytes();
}

ObjBytes ObjBillPayload(uint32_t p_iType, int32_t p_iVersion, uint8_t p_iBillFlags, uint32_t p_iParticles,
                        float p_fQuad)
{
    CObjPayloadBytes xOut;
    xOut.Head(p_iType).Matrix().U32(76).U32(0x04030201).U32(0x08070605).F32(p_fQuad).U8(9).U16(0x7F7F);
    if (p_iVersion >= 3) {
        xOut.U8(p_iBillFlags);
    }
    if (p_iVersion >= 4) {
        xOut.F32(2.5f);
    }
    if (p_iVersion >= 5) {
        xOut.U8(4).U8(1);
    }
    // This optional value comes after the version 4 and 5 fields, not next to the flags byte that
    // announces it.
    if (p_iVersion >= 3 && (p_iBillFlags & 2) != 0) {
        xOut.U16(3);
    }
    if (p_iType == (kiWriterSkinned | 1)) {
        xOut.U32(0);
    }
    // Plain type 1 uses 5 bytes a particle, its variants 13; four plain particles therefore add 20
    // bytes.
    const uint32_t iStride = p_iType == 1 ? 5 : 13;
    xOut.F32(-1.0f).F32(-2.0f).F32(0.0f).F32(1.0f).F32(2.0f).F32(4.0f).U32(p_iParticles);
    WriterVertices(xOut, p_iParticles, iStride);
    return xOut.Bytes();
}

ObjBytes ObjParticlePayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iVariants, uint32_t p_iParams,
                            const std::string& p_krName, float p_fX, float p_fY, float p_fZ)
{
    CObjPayloadBytes xOut;
    xOut.Head(p_iType).U32(3).F32(p_fX).F32(p_fY).F32(p_fZ).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    xOut.F32(0.5f).F32(0.25f).F32(4.0f).U32(40);
    // Types other than the plain 2 carry three more words, placed before the fields that versions
    // 3 and 4 add.
    if (p_iType != 2) {
        xOut.U32(1).U32(2).U32(3);
    }
    if (p_iVersion >= 3) {
        xOut.U32(0x33);
    }
    if (p_iVersion >= 4) {
        xOut.Str(p_krName);
    }
    xOut.U32(p_iVariants);
    for (uint32_t i = 0; i < p_iVariants; ++i) {
        WriterVariant(xOut, p_iVersion, i);
    }
    xOut.U32(p_iParams);
    for (uint32_t i = 0; i < p_iParams; ++i) {
        xOut.U32(100 + i);
    }
    return xOut.Bytes();
}

ObjBytes ObjSkeletonPayload(int32_t p_iDepth, int32_t p_iFanOut)
{
    CObjPayloadBytes xOut;
    xOut.Head(5);
    uint32_t iNumber = 0;
    WriterBone(xOut, p_iDepth, p_iFanOut, iNumber);
    return xOut.Bytes();
}

// Covers the kinds with short bodies, chosen with the skinned bit masked off. p_krText is used by
// kind 0x8 and p_iKey by kind 0xB; a kind not listed gets the header alone.
ObjBytes ObjSmallPayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iKey, const std::string& p_krText)
{
    CObjPayloadBytes xOut;
    const uint32_t iKind = p_iType & ~kiWriterSkinned;
    const bool bSkinned = (p_iType & kiWriterSkinned) != 0;
    xOut.Head(p_iType, iKind == 0xC ? 0xAAAA : 0, 0xBBBB);
    // The 28-byte block shared by kinds 0xA and 0xD.
    auto xVolume = [&xOut] { xOut.U32(3).F32(1.0f).F32(2.0f).F32(3.0f).F32(0.5f).F32(0.5f).F32(0.5f); };
    switch (iKind) {
    case 0x3:
        xOut.Fill(44, 3);
        break;
    case 0x8:
        xOut.F32(1.0f).F32(2.0f).F32(3.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).Str(p_krText);
        break;
    case 0xA:
        xOut.U32(2);
        xVolume();
        break;
    case 0xB:
        xOut.F32(1.0f).F32(2.0f).F32(3.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).U32(p_iKey);
        break;
    case 0xC:
        for (int32_t i = 0; i < 7; ++i) {
            xOut.U32(static_cast<uint32_t>(i + 1));
        }
        break;
    case 0xD:
        xVolume();
        break;
    case 0xE:
        xOut.Fill(36, 0);
        if (p_iVersion >= 2) {
            xOut.U8(48);
        }
        // Raised to at least 2, because WriterVariant would otherwise write 4 bytes for version 1
        // instead of 5.
        WriterVariant(xOut, p_iVersion < 2 ? 2 : p_iVersion, 0);
        break;
    default:
        break;
    }
    // The three extra words of skinned types follow the body, whatever the kind.
    if (bSkinned) {
        xOut.U32(0xB0).U32(0xB1).U32(0xB2);
    }
    return xOut.Bytes();
}

// Builds a flat square of two triangles at the top of its bounds. Vertices are 8 bytes whatever
// p_iFormat holds, so the layout agrees with ObjMeshPayload while format bits 0x18 are clear.
ObjBytes ObjSlabFileBytes(float p_fHalf, float p_fHeight, const std::string& p_krTexture, uint32_t p_iFormat,
                          uint32_t p_iMatFlags)
{
    CObjPayloadBytes xMesh;
    xMesh.Head(0, 0x1F, 0).Matrix().U32(p_iFormat);
    xMesh.F32(-p_fHalf).F32(-p_fHalf).F32(0).F32(p_fHalf).F32(p_fHalf).F32(p_fHeight).U32(1);
    for (uint32_t w = 0; w < 6; ++w) {
        xMesh.U32(0);
    }
    xMesh.U32(4).U32(2);
    for (uint32_t iCorner = 0; iCorner < 4; ++iCorner) {
        // Packs three 13-bit fields into 39 bits, each at one end of its range, 0 or 8191. Corner
        // bit 1 drives the first and bit 2 the second, while the third stays at 8191. Corner 0
        // gives bytes 00 00 00 FC 7F, corner 3 FF FF FF FF 7F.
        const uint64_t iWord = uint64_t((iCorner & 1) != 0 ? 8191u : 0u) |
                               uint64_t((iCorner & 2) != 0 ? 8191u : 0u) << 13 | uint64_t(8191u) << 26;
        for (int32_t b = 0; b < 5; ++b) {
            xMesh.U8(static_cast<uint8_t>(iWord >> (8 * b)));
        }
        xMesh.U8(0).U8(128).U8(128);
    }
    // Both triangles share the diagonal from corner 0 to 3 and wind the same way, so they face the
    // same side.
    for (const uint16_t iIndex : {0, 1, 3, 0, 3, 2}) {
        xMesh.U16(iIndex);
    }
    xMesh.U16(0);
    const ObjBytes viMaterials = CObjPayloadBytes().U32(1).U32(p_iMatFlags).U32(0x0F).Str(p_krTexture).Bytes();
    // The box chunk holds a corner and sizes, whereas the mesh bounds above hold two corners: for
    // half 2 and height 1, the box ends in 4, 4, 1 and the bounds in 2, 2, 1.
    const ObjBytes viBox =
        CObjPayloadBytes().F32(-p_fHalf).F32(-p_fHalf).F32(0).F32(2 * p_fHalf).F32(2 * p_fHalf).F32(p_fHeight).Bytes();
    return ObjFileBytes(1, 0, "slab", {{"GOco", 6, xMesh.Bytes()}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
}

}  // namespace tltest
