#pragma once
// Writes object-description and animation files as the content tools do:
// every component kind at any chunk version, the chunk order rule (component
// chunks first, then "GOma", "GOwp", "GObb" and the markers), and a loaded
// bank's bytes as a graphic-set image. For tests, fuzz seeds and demo data;
// the game itself never writes these files.
#include <cstdint>
#include <string>
#include <vector>

namespace tltest {

using ObjBytes = std::vector<uint8_t>;

// Little-endian payload bytes.
class CObjPayloadBytes
{
public:
    CObjPayloadBytes& U8(uint8_t p_iValue);
    CObjPayloadBytes& U16(uint16_t p_iValue);
    CObjPayloadBytes& U32(uint32_t p_iValue);
    CObjPayloadBytes& F32(float p_fValue);
    // 32-bit length, then the characters.
    CObjPayloadBytes& Str(const std::string& p_krText);
    CObjPayloadBytes& Raw(const ObjBytes& p_krBytes);
    CObjPayloadBytes& Fill(size_t p_iCount, uint8_t p_iValue);
    // Identity matrix with the translation.
    CObjPayloadBytes& Matrix(float p_fX = 0.0f, float p_fY = 0.0f, float p_fZ = 0.0f);
    CObjPayloadBytes& Head(uint32_t p_iType, uint32_t p_iFlags = 0, uint32_t p_iWord2 = 0);
    const ObjBytes& Bytes() const { return m_viBytes; }

private:
    ObjBytes m_viBytes;
};

// Shapes of the geometry the writers produce. Vertex bytes count up, so
// every index below the vertex count is valid.
struct SObjGeomSpec
{
    uint32_t m_iSubs = 1;
    uint32_t m_iVertices = 3;
    uint32_t m_iTriangles = 1;
    bool m_bSecondStream = false;     // bit 15 on the first index
    uint32_t m_iSecondTriangles = 0;  // cloth, version 3 on
    float m_afMin[3] = {-1.0f, -1.0f, 0.0f};
    float m_afMax[3] = {1.0f, 1.0f, 2.0f};
};

// Object components. p_iVersion is the chunk version the payload follows.
ObjBytes ObjMeshPayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iFormat, const SObjGeomSpec& p_krGeom);
ObjBytes ObjClothPayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iFormat, const SObjGeomSpec& p_krGeom);
ObjBytes ObjBillPayload(uint32_t p_iType, int32_t p_iVersion, uint8_t p_iBillFlags, uint32_t p_iParticles,
                        float p_fQuad = 2.0f);
ObjBytes ObjParticlePayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iVariants, uint32_t p_iParams,
                            const std::string& p_krName, float p_fX = 1.0f, float p_fY = 2.0f, float p_fZ = 3.0f);
// p_iFanOut children per bone down to p_iDepth levels (1: the root only).
ObjBytes ObjSkeletonPayload(int32_t p_iDepth, int32_t p_iFanOut);
// Volumes, links, speed lines, type-3, named record and marker.
ObjBytes ObjSmallPayload(uint32_t p_iType, int32_t p_iVersion, uint32_t p_iKey = 0x4B4E494C,
                         const std::string& p_krText = "Anchor");

// Animation components of p_iFrames frames.
ObjBytes AnimMeshPayload(int32_t p_iVersion, uint32_t p_iFrames, bool p_bFrameList, uint16_t p_iKeys, uint32_t p_iGeoms,
                         uint32_t p_iAnimFlags = 0);
ObjBytes AnimBillPayload(uint32_t p_iFrames, uint32_t p_iBlocks);
ObjBytes AnimPointPayload(uint32_t p_iFrames, uint32_t p_iTrackFlags);
struct SSkelAnimSpec
{
    uint32_t m_iFlags = 0;
    uint8_t m_iRootKind = 0;
    uint8_t m_iNodeFlags = 0;
    int32_t m_iDepth = 2;      // root plus a chain below
    uint32_t m_iRoots = 2;     // with flag bit 1
    int16_t m_iLoopStart = 2;  // with flag bit 0
    int16_t m_iLoopEnd = 5;
    float m_fRefHeight = 1.5f;  // with flag bit 2
    // Root key i (kind 0) holds -(i + 1) x step at offset 32.
    float m_fRootStep = 1.0f;
};
ObjBytes AnimSkeletonPayload(int32_t p_iVersion, uint32_t p_iFrames, const SSkelAnimSpec& p_krSpec);
// Key i: position (i, 2i, 0), identity rotation, field of view p_fFov.
ObjBytes AnimCameraPayload(uint32_t p_iFrames, float p_fFov = 0.8f);
ObjBytes AnimVectorPayload(uint32_t p_iType, uint32_t p_iFrames);

// A whole file: the root payload (kind, frames, name) and the chunks in the
// order given.
struct SObjChunk
{
    std::string m_sTag;
    int32_t m_iVersion;
    ObjBytes m_viPayload;
};
ObjBytes ObjFileBytes(uint32_t p_iKind, uint32_t p_iFrames, const std::string& p_krName,
                      const std::vector<SObjChunk>& p_krChunks);
// A one-mesh object: a level square of half side p_fHalf at height
// p_fHeight over its origin, two triangles, one material of the texture
// (mesh format flags and material flags as given; unlit and two-sided by
// default).
ObjBytes ObjSlabFileBytes(float p_fHalf, float p_fHeight, const std::string& p_krTexture, uint32_t p_iFormat = 0x02,
                          uint32_t p_iMatFlags = 0x600);
// Every object component kind, at its newest version, in chunk order; one
// "GOwp", one "GObb" and one marker after them.
std::vector<SObjChunk> ObjEveryKindChunks();
// Every animation kind for p_iFrames frames.
std::vector<SObjChunk> AnimEveryKindChunks(uint32_t p_iFrames);

// A graphic-set image: p_krBank at p_iOffset (rounded up to 64 KB) of the
// file, zeros before it. Returns the offset used; -1 when the file cannot
// be written.
int64_t SaveBankImage(const std::string& p_krPath, const ObjBytes& p_krBank, uint64_t p_iOffset);

}  // namespace tltest
