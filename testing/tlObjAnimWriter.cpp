/*
 * Builds animation payloads and wraps chunks into complete object files for tests. The Anim
 * functions append little-endian fields to a CObjPayloadBytes in a fixed order, with the version
 * and flag arguments deciding which fields appear. ObjFileBytes puts such payloads under a root
 * chunk holding kind, frame count and name, and SaveBankImage places finished bytes in a file at
 * an aligned offset. The animation payloads don't store the frame count, so the value given to
 * ObjFileBytes must be the one they were built with.
 */
#include "qor/qorUOFWriter.h"
#include "testing/tlByteStream.h"
#include "testing/tlObjDescWriter.h"
#include "yem/yFourCC.h"

#include <fstream>

namespace tltest {

namespace {

// Writes one key per frame. Kind 0 gets real values, with a component that moves by -p_fStep a
// frame: a step of 0.5 gives -0.5, -1.0, -1.5. Other kinds are filler bytes holding the frame
// number, which makes keys of different frames distinguishable.
void AnimKeys(CObjPayloadBytes& p_rxOut, uint32_t p_iFrames, uint8_t p_iKind, float p_fStep)
{
    // Key sizes by kind. The explicit kind 0 branch has to add up to the first entry: 16 + 16 + 4
    // + 4 = 40 bytes. Larger kinds wrap, so kind 7 is written with 16 bytes.
    static constexpr uint32_t kaiBytes[5] = {40, 52, 16, 20, 32};
    for (uint32_t i = 0; i < p_iFrames; ++i) {
        if (p_iKind == 0) {
            p_rxOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).Fill(16, 0).F32(-static_cast<float>(i + 1) * p_fStep);
            p_rxOut.Fill(4, 0);
        } else {
            p_rxOut.Fill(kaiBytes[p_iKind % 5], static_cast<uint8_t>(i));
        }
    }
}

// Writes a chain of nodes, parent first, each with at most one child: depth 3 gives a root, its
// child and a grandchild. The root takes kind and flags from the spec; nodes below it use kind 2
// and no flags.
void AnimNode(CObjPayloadBytes& p_rxOut, uint32_t p_iFrames, const SSkelAnimSpec& p_krSpec, int32_t p_iDepth,
              bool p_bRoot, int32_t p_iVersion)
{
    const uint8_t iKind = p_bRoot ? p_krSpec.m_iRootKind : 2;
    const uint8_t iFlags = p_bRoot ? p_krSpec.m_iNodeFlags : 0;
    const uint8_t iChildren = p_iDepth > 1 ? 1 : 0;
    p_rxOut.U8(1).U8(iKind).U8(iChildren);
    // Bit 31 of the skeleton flags adds a flags byte to each node, whatever the version.
    if ((p_krSpec.m_iFlags & 0x80000000u) != 0) {
        p_rxOut.U8(iFlags);
    }
    // The flags byte affects the keys from version 2 on; in version 1 it is written but full keys
    // still follow. Bit 2 leaves the keys out and wins over bit 1, which replaces the per-frame
    // keys with a single 16-byte value.
    const uint8_t iRead = (p_krSpec.m_iFlags & 0x80000000u) != 0 && p_iVersion >= 2 ? iFlags : 0;
    if ((iRead & 2) == 0) {
        if ((iRead & 1) != 0) {
            p_rxOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
        } else {
            AnimKeys(p_rxOut, p_iFrames, iKind, p_krSpec.m_fRootStep);
        }
    }
    if (iChildren != 0) {
        AnimNode(p_rxOut, p_iFrames, p_krSpec, p_iDepth - 1, false, p_iVersion);
    }
}

}  // namespace

// Field order depends on the version: 3 adds the flags word, and 2 replaces the per-frame matrices
// with a key table and indices. With p_bFrameList set and frames present, p_iGeoms must not be
// zero because it is used as a divisor.
ObjBytes AnimMeshPayload(int32_t p_iVersion, uint32_t p_iFrames, bool p_bFrameList, uint16_t p_iKeys, uint32_t p_iGeoms,
                         uint32_t p_iAnimFlags)
{
    CObjPayloadBytes xOut;
    xOut.Head(0x40000000u).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6);
    if (p_iVersion >= 3) {
        xOut.U32(p_iAnimFlags);
    }
    xOut.U32(p_iGeoms);
    if (!p_bFrameList) {
        // A single 0xFFFF stands in place of the per-frame list. Otherwise frames cycle through
        // the geometries: 3 frames over 2 geometries give 0, 1, 0.
        xOut.U16(0xFFFF);
    } else {
        for (uint32_t i = 0; i < p_iFrames; ++i) {
            xOut.U16(static_cast<uint16_t>(i % p_iGeoms));
        }
    }
    if (p_iVersion < 2) {
        for (uint32_t i = 0; i < p_iFrames; ++i) {
            xOut.Matrix(static_cast<float>(i));
        }
    } else {
        // Keys are 28 bytes, seven floats, with the key number in the first. The frames then refer
        // to them in rotation, so 5 frames over 2 keys give 0, 1, 0, 1, 0; an empty table gives
        // index 0.
        xOut.U16(p_iKeys);
        for (uint16_t k = 0; k < p_iKeys; ++k) {
            xOut.F32(k).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
        }
        for (uint32_t i = 0; i < p_iFrames; ++i) {
            xOut.U16(static_cast<uint16_t>(p_iKeys == 0 ? 0 : i % p_iKeys));
        }
    }
    // Bit 8 lengthens a vertex from 8 to 9 bytes. The stride follows the argument in any version,
    // although the flags word itself is written from version 3 on.
    const uint32_t iStride = (p_iAnimFlags & 8) != 0 ? 9 : 8;
    for (uint32_t g = 0; g < p_iGeoms; ++g) {
        // The same field order as WriterGeom, with one sub of three vertices and one triangle:
        // bounds, sub count, six words, both counts, vertices, indices and a closing index for the
        // sub. At stride 8 that is 92 bytes.
        xOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f).F32(1.0f).U32(1);
        xOut.Fill(24, 0).U32(3).U32(1).Fill(3 * iStride, 1).U16(0).U16(1).U16(2).U16(0);
    }
    return xOut.Bytes();
}

// The frame indices come first as one run and the matrices as a second, not interleaved. The
// indices are the frame numbers themselves and aren't wrapped to p_iBlocks.
ObjBytes AnimBillPayload(uint32_t p_iFrames, uint32_t p_iBlocks)
{
    CObjPayloadBytes xOut;
    xOut.Head(0x40000001u).Fill(24, 0).U32(p_iBlocks);
    for (uint32_t i = 0; i < p_iFrames; ++i) {
        xOut.U16(static_cast<uint16_t>(i));
    }
    for (uint32_t i = 0; i < p_iFrames; ++i) {
        xOut.Matrix();
    }
    for (uint32_t b = 0; b < p_iBlocks; ++b) {
        // The count of 2 covers 10 bytes, 5 for each, the stride ObjBillPayload uses for type 1.
        xOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f).F32(1.0f).U32(2).Fill(10, 5);
    }
    return xOut.Bytes();
}

ObjBytes AnimPointPayload(uint32_t p_iFrames, uint32_t p_iTrackFlags)
{
    CObjPayloadBytes xOut;
    xOut.Head(0x40000002u).U32(p_iTrackFlags);
    // Bit 1 adds 12 bytes a frame; without it the payload ends after the flags word.
    if ((p_iTrackFlags & 1) != 0) {
        for (uint32_t i = 0; i < p_iFrames; ++i) {
            xOut.F32(static_cast<float>(i)).F32(0.0f).F32(1.0f);
        }
    }
    return xOut.Bytes();
}

// Flag bits select the parts. Bit 2 puts a root count before several trees, while without it a
// single tree follows with no count. Bit 1 appends the loop range as two 16-bit values and bit 4
// the reference height, in that order.
ObjBytes AnimSkeletonPayload(int32_t p_iVersion, uint32_t p_iFrames, const SSkelAnimSpec& p_krSpec)
{
    CObjPayloadBytes xOut;
    xOut.Head(0x40000005u).U32(p_krSpec.m_iFlags);
    if ((p_krSpec.m_iFlags & 2) == 0) {
        AnimNode(xOut, p_iFrames, p_krSpec, p_krSpec.m_iDepth, true, p_iVersion);
    } else {
        xOut.U32(p_krSpec.m_iRoots);
        for (uint32_t i = 0; i < p_krSpec.m_iRoots; ++i) {
            AnimNode(xOut, p_iFrames, p_krSpec, p_krSpec.m_iDepth, true, p_iVersion);
        }
    }
    if ((p_krSpec.m_iFlags & 1) != 0) {
        xOut.U16(static_cast<uint16_t>(p_krSpec.m_iLoopStart)).U16(static_cast<uint16_t>(p_krSpec.m_iLoopEnd));
    }
    if ((p_krSpec.m_iFlags & 4) != 0) {
        xOut.F32(p_krSpec.m_fRefHeight);
    }
    return xOut.Bytes();
}

ObjBytes AnimCameraPayload(uint32_t p_iFrames, float p_fFov)
{
    CObjPayloadBytes xOut;
    xOut.Head(0x40000007u);
    // A frame takes eight floats, 32 bytes; frame 3 starts with 3, 6, 0 and ends with p_fFov.
    for (uint32_t i = 0; i < p_iFrames; ++i) {
        xOut.F32(static_cast<float>(i)).F32(2.0f * static_cast<float>(i)).F32(0.0f);
        xOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).F32(p_fFov);
    }
    return xOut.Bytes();
}

// The type is a parameter because several types share this layout of three floats a frame.
ObjBytes AnimVectorPayload(uint32_t p_iType, uint32_t p_iFrames)
{
    CObjPayloadBytes xOut;
    xOut.Head(p_iType);
    for (uint32_t i = 0; i < p_iFrames; ++i) {
        xOut.F32(static_cast<float>(i)).F32(0.0f).F32(0.0f);
    }
    return xOut.Bytes();
}

ObjBytes ObjFileBytes(uint32_t p_iKind, uint32_t p_iFrames, const std::string& p_krName,
                      const std::vector<SObjChunk>& p_krChunks)
{
    CUOFFileWriter xWriter;
    CObjPayloadBytes xRoot;
    xRoot.U32(p_iKind).U32(p_iFrames).Str(p_krName);
    xWriter.GetRoot().SetData(xRoot.Bytes().data(), static_cast<uint32_t>(xRoot.Bytes().size()));
    for (const SObjChunk& krChunk : p_krChunks) {
        CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
        pxChunk->SetTag(CFourCC(krChunk.m_sTag.c_str()));
        pxChunk->SetVersion(0, krChunk.m_iVersion);
        pxChunk->SetData(krChunk.m_viPayload.data(), static_cast<uint32_t>(krChunk.m_viPayload.size()));
    }
    ByteStream xStream;
    // A failed write gives an empty result, so callers can tell it from a file.
    if (!xWriter.Write(xStream)) {
        return {};
    }
    return xStream.m_viBytes;
}

// The version stands twice in most entries, once for the chunk and once for the payload builder.
// Both must change together, since the builder chooses its fields by version.
std::vector<SObjChunk> ObjEveryKindChunks()
{
    SObjGeomSpec xGeom;
    std::vector<SObjChunk> vxChunks = {
        {"GOco", 5, ObjMeshPayload(0x0, 5, 0x10, xGeom)},
        {"GOco", 5, ObjMeshPayload(0x80000000u, 5, 0x08, xGeom)},
        {"GOco", 5, ObjMeshPayload(0x20000000u, 5, 0, xGeom)},
        {"GOco", 5, ObjBillPayload(0x1, 5, 2, 4)},
        {"GOco", 5, ObjBillPayload(0x80000001u, 5, 0, 4)},
        {"GOco", 6, ObjParticlePayload(0x2, 6, 2, 3, "Smoke")},
        {"GOco", 6, ObjParticlePayload(0x80000002u, 6, 1, 1, "Sparks")},
        {"GOco", 1, ObjSmallPayload(0x3, 1)},
        {"GOco", 1, ObjSkeletonPayload(3, 2)},
        {"GOco", 1, ObjSmallPayload(0x8, 1)},
        {"GOco", 4, ObjClothPayload(0x9, 4, 0, xGeom)},
        {"GOco", 4, ObjClothPayload(0x80000009u, 4, 0x40, xGeom)},
        {"GOco", 4, ObjClothPayload(0x20000009u, 4, 0, xGeom)},
        {"GOco", 1, ObjSmallPayload(0xA, 1)},
        {"GOco", 1, ObjSmallPayload(0x8000000Au, 1)},
        {"GOco", 1, ObjSmallPayload(0xB, 1)},
        {"GOco", 1, ObjSmallPayload(0x8000000Bu, 1, 0x54534554)},
        {"GOco", 1, ObjSmallPayload(0xD, 1)},
        {"GOco", 1, ObjSmallPayload(0x8000000Du, 1)},
        {"GOco", 6, ObjSmallPayload(0xE, 6)},
        {"GOco", 6, ObjSmallPayload(0x8000000Eu, 6)},
    };
    CObjPayloadBytes xPoints;
    xPoints.U32(2).Fill(32, 1).U32(40).U32(0xFFFFFFFFu).U32(0xFF);
    vxChunks.push_back({"GOwp", 1, xPoints.Bytes()});
    CObjPayloadBytes xBox;
    // Minimum corner followed by sizes, as in ObjSlabFileBytes, so the box runs from -1 to 1 in x
    // and y and from 0 to 2 in z.
    xBox.F32(-1.0f).F32(-1.0f).F32(0.0f).F32(2.0f).F32(2.0f).F32(2.0f);
    vxChunks.push_back({"GObb", 1, xBox.Bytes()});
    vxChunks.push_back({"GOco", 1, ObjSmallPayload(0xC, 1)});
    return vxChunks;
}

std::vector<SObjChunk> AnimEveryKindChunks(uint32_t p_iFrames)
{
    SSkelAnimSpec xSpec;
    // Bit 31 adds the node flags byte, bit 4 the reference height and bit 1 the loop range; with
    // bit 2 clear there is a single tree and no root count.
    xSpec.m_iFlags = 0x80000005u;
    return {
        {"GOco", 3, AnimMeshPayload(3, p_iFrames, true, 2, 2, 8)},
        {"GOco", 1, AnimBillPayload(p_iFrames, 2)},
        {"GOco", 1, AnimPointPayload(p_iFrames, 1)},
        {"GOco", 2, AnimSkeletonPayload(2, p_iFrames, xSpec)},
        {"GOco", 1, AnimCameraPayload(p_iFrames)},
        {"GOco", 1, AnimVectorPayload(0x4000000Au, p_iFrames)},
        {"GOco", 1, AnimVectorPayload(0x4000000Eu, p_iFrames)},
    };
}

// Writes zeros up to the aligned offset and then the bank, replacing an existing file. Returns the
// offset really used, which callers need because it may exceed p_iOffset, or -1 if the stream
// reported an error.
int64_t SaveBankImage(const std::string& p_krPath, const ObjBytes& p_krBank, uint64_t p_iOffset)
{
    constexpr uint64_t kiGranularity = 65536;
    // Rounds up to a multiple of 65536, where a Windows file view can start: 0 stays 0, 1 becomes
    // 65536 and 65537 becomes 131072.
    const uint64_t iOffset = (p_iOffset + kiGranularity - 1) / kiGranularity * kiGranularity;
    std::ofstream xFile(p_krPath, std::ios::binary | std::ios::trunc);
    const ObjBytes viZeros(static_cast<size_t>(iOffset), 0);
    xFile.write(reinterpret_cast<const char*>(viZeros.data()), static_cast<std::streamsize>(viZeros.size()));
    xFile.write(reinterpret_cast<const char*>(p_krBank.data()), static_cast<std::streamsize>(p_krBank.size()));
    return xFile.good() ? static_cast<int64_t>(iOffset) : -1;
}

}  // namespace tltest
