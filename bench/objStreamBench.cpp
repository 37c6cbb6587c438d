// The packed-vertex stream builders against references of the same run on
// 10,000 vertices: the 9-bit-normal static member against memcpy of its
// output bytes and against a naive per-field decoder; the four-bone static
// skinning member against the rigid member on the same records; a vertex
// cache hit against decoding; the evaluation of a 64-bone skeleton with
// three layers against 64 plain 4x4 products.
#include "benchHarness.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/objrender/veskNormalTables.h"
#include "veskGfx/objrender/veskSkeletonPose.h"
#include "veskGfx/objrender/veskSkinnedMeshStream.h"
#include "veskGfx/objrender/veskStaticMeshCache.h"
#include "veskGfx/objrender/veskSubMeshStream.h"
#include "veskGfx/veskObjArena.h"
#include "veskGfx/veskObjLoader.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace Vesk;

namespace {

// Times the vertex stream builders and the skeleton evaluation on data made up in memory, so no
// device or asset file takes part. A synthetic mesh block reaches a builder through a struct of
// pointers; the builder writes through a stream writer into a backend made of two plain vectors,
// and the result is read back from there. The stream is reset before a build, and the shared cache
// of decoded vertices is cleared wherever decoding itself is to be timed. The skeleton part keeps
// its bones, tracks and keys in one arena and sets repeated evaluations against repeated matrix
// products.
constexpr uint32_t kiVerts = 10000;
constexpr uint32_t kiTris = 9999;
constexpr int32_t kiRounds = 15;

// Stands in for device buffers. Both vectors get their size in the constructor and are not resized
// here, so an address handed out by a lock stays good for the life of the backend.
class CBenchBackend : public IVStreamBackend
{
public:
    CBenchBackend(uint32_t p_iVertexBytes, uint32_t p_iIndices) : m_vcVertices(p_iVertexBytes), m_viIndices(p_iIndices)
    {
    }
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override { return m_vcVertices.data() + p_iOffset; }
    // The offset is in bytes while the vector counts 16-bit indices, hence the halving: offset 6
    // gives the fourth index.
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override { return m_viIndices.data() + p_iOffset / 2; }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream&) override { return 1; }
    void Attach(CDXGVStream&) override {}
    void Detach(CDXGVStream&) override {}

    std::vector<uint8_t> m_vcVertices;
    std::vector<uint16_t> m_viIndices;
};

// One block of bytes laid out as the SMeshSub header, the vertex records, three 16-bit indices per
// triangle and a zeroed tail of two bytes per vertex. The two pointers lead into that block, so a
// copy of this struct would still point at the bytes of the original.
struct SBenchMesh
{
    std::vector<uint8_t> m_vcBytes;
    SMeshSub* m_pxSub = nullptr;
    const uint8_t* m_pkRecords = nullptr;

    explicit SBenchMesh(int32_t p_iStride)
        : m_vcBytes(sizeof(SMeshSub) + size_t(kiVerts) * p_iStride + 6 * size_t(kiTris) + 2 * size_t(kiVerts))
    {
        uint8_t* pcRecords = m_vcBytes.data() + sizeof(SMeshSub);
        uint8_t* pcIndices = pcRecords + size_t(kiVerts) * p_iStride;
        uint32_t iState = 1;
        for (uint32_t i = 0; i < kiVerts * uint32_t(p_iStride); ++i) {
            // A linear congruential generator with a fixed seed, so the records are the same in
            // every run. The top byte is taken because the low bits of such a generator repeat
            // after short periods. From state 1 the first step gives 1015568748, whose top byte is
            // 60.
            iState = iState * 1664525u + 1013904223u;
            pcRecords[i] = static_cast<uint8_t>(iState >> 24);
        }
        // Meshes with 8-byte records skip this loop, since bytes 8 to 15 would belong to the next
        // record.
        for (uint32_t i = 0; i < kiVerts && p_iStride >= 16; ++i) {
            uint8_t* pcRec = pcRecords + size_t(i) * p_iStride;
            for (int32_t k = 0; k < 4; ++k) {
                // The modulus keeps the value within the 64 matrices of the palette in
                // BenchFourBones, where a random byte could reach 255. Vertex 62 gets 62, 63, 0
                // and 1.
                pcRec[8 + k] = static_cast<uint8_t>((i + k) % 64);
                pcRec[12 + k] = 60;
            }
        }
        for (uint32_t i = 0; i < 3 * kiTris; ++i) {
            // 7 shares no factor with 10,000, so 10,000 indices in a row touch each vertex once,
            // in jumps instead of in order. The first triangle is 0, 7, 14; index 1429 wraps from
            // 10003 to 3. The result stays below 10,000 and so fits 16 bits.
            const uint16_t iIndex = static_cast<uint16_t>((i * 7) % kiVerts);
            // Copied as bytes, so the index block needs no particular alignment behind the
            // records.
            std::memcpy(pcIndices + 2 * size_t(i), &iIndex, 2);
        }
        m_pxSub = reinterpret_cast<SMeshSub*>(m_vcBytes.data());
        m_pxSub->m_iVertexCount = kiVerts;
        m_pxSub->m_iTriangleCount = kiTris;
        m_pxSub->m_xVertices.Set(pcRecords);
        m_pxSub->m_xTriangles.m_xFirst.Set(pcIndices);
        m_pxSub->m_xTriangles.m_iCount = int32_t(kiTris);
        m_pkRecords = pcRecords;
    }
};

// Ties a stream to its writer. The writer is declared last and is therefore destroyed first, while
// the stream still exists.
struct SBenchStream
{
    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;

    explicit SBenchStream(int32_t p_iFormat)
    {
        const uint32_t iSize = VertexFormatSize(p_iFormat);
        // The backend holds exactly kiVerts vertices of the format. BenchNineBitMember copies 32
        // bytes per vertex out of it, so the format used there must not be smaller than that.
        m_xStream = new CDXGVStream(std::make_unique<CBenchBackend>(iSize * kiVerts, 3 * kiTris), p_iFormat, 4, kiVerts,
                                    3 * kiTris, 1, "Bench", "VStream");
        m_xWriter.SetStream(m_xStream.Get());
    }
    // Goes before each build: the writer lets go of its lock first, then the stream is marked as
    // drawn, as no draw call is made here between two builds.
    void Reset()
    {
        m_xWriter.Unlock();
        m_xStream->MarkDrawn();
    }
    const uint8_t* Vertices() const
    {
        // The downcast holds because the constructor installs no other kind of backend.
        return static_cast<CBenchBackend*>(m_xStream->GetBackend())->m_vcVertices.data();
    }
};

const float kafBoxMin[3] = {-1.0f, -2.0f, 0.0f};
const float kafBoxMax[3] = {1.0f, 2.0f, 3.0f};
// NaiveDecode adds the first two values and multiplies by the last two, so these leave the
// coordinates unscaled and unshifted.
const float kafUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// For row vectors: a quarter turn about z, then a move by (5, 6, 7). The point (1, 0, 0) lands on
// (5, 7, 7).
const float kafWorld[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
const float kafOffset[3] = {1.0f, 2.0f, 3.0f};

// The fields one by one: integer codes to float, a division per axis, a
// full 4x4 product per point and per normal.
void NaiveDecode(const uint8_t* p_pkRecords, uint8_t* po_pcOut)
{
    for (uint32_t i = 0; i < kiVerts; ++i) {
        const uint8_t* pkRec = p_pkRecords + 8 * size_t(i);
        uint64_t iWord = 0;
        // Joins five bytes, lowest first, into 40 bits: three position codes of 13 bits and one
        // bit left over for the normal. The cast to 64 bits comes before the shift because byte 4
        // moves by 32 places.
        for (int32_t b = 0; b < 5; ++b) {
            iWord |= uint64_t(pkRec[b]) << (8 * b);
        }
        // The fourth component is 1 for the point, so it picks up the translation row, and 0 for
        // the normal, so it does not.
        float afObj[4] = {0, 0, 0, 1}, afN[4] = {0, 0, 0, 0}, afOut[8];
        for (int32_t c = 0; c < 3; ++c) {
            const float fCode = static_cast<float>((iWord >> (13 * c)) & 0x1FFF);
            // Code 0 gives the lower face of the box and 8191 the upper one: on x, -1 + 8191 * 2 /
            // 8191 = 1.
            afObj[c] = kafBoxMin[c] + fCode * (kafBoxMax[c] - kafBoxMin[c]) / 8191.0f;
            // The ninth bit of the table index is the top bit of byte 4, the one the positions
            // leave free. With byte 4 at 0x80 and byte 5 at 3 the entry is 256 + 3 = 259.
            afN[c] = g_afNormalTable512[((pkRec[4] >> 7) << 8) | pkRec[5]][c];
        }
        for (int32_t c = 0; c < 3; ++c) {
            afOut[c] = 0.0f;
            afOut[3 + c] = 0.0f;
            for (int32_t r = 0; r < 4; ++r) {
                afOut[c] += afObj[r] * kafWorld[4 * r + c];
                afOut[3 + c] += afN[r] * kafWorld[4 * r + c];
            }
        }
        afOut[6] = pkRec[6] / 255.0f * kafUV[2] + kafUV[0];
        // V runs the other way from its byte: 0 becomes 1 and 255 becomes 0.
        afOut[7] = (1.0f - pkRec[7] / 255.0f) * kafUV[3] + kafUV[1];
        std::memcpy(po_pcOut + 32 * size_t(i), afOut, sizeof afOut);
    }
}

// The result holds pointers to the mesh's header and the stream's writer, so both must outlive it.
SSubMeshStreamArgs RigidArgs(SBenchMesh& p_rxMesh, SBenchStream& p_rxStream)
{
    SSubMeshStreamArgs xArgs;
    xArgs.m_pkUVTransform = kafUV;
    xArgs.m_pkSub = p_rxMesh.m_pxSub;
    xArgs.m_pxWriter = &p_rxStream.m_xWriter;
    xArgs.m_pkBoxMin = kafBoxMin;
    xArgs.m_pkBoxMax = kafBoxMax;
    xArgs.m_pkWorld = kafWorld;
    return xArgs;
}

void BenchNineBitMember()
{
    SBenchMesh xMesh(8);
    SBenchStream xStream(kVF_PNUV1);
    const SSubMeshStreamArgs xArgs = RigidArgs(xMesh, xStream);
    const BuildSubMeshStreamFn pfBuild = SelectSubMeshStream(0x02, false, false);
    // Serves as the measured side of the first two reports and as the reference of the third.
    auto xOurs = [&] {
        StaticMeshVertexCache().Clear();  // decoding, not cache hits
        xStream.Reset();
        pfBuild(xArgs);
        bench::Keep(xStream.Vertices()[100]);
    };
    std::vector<uint8_t> vcCopy(size_t(kiVerts) * 32);
    bench::Report("nine-bit member", "memcpy", kiRounds, xOurs, [&] {
        std::memcpy(vcCopy.data(), xStream.Vertices(), vcCopy.size());
        bench::Keep(vcCopy[100]);
    });
    bench::Report("nine-bit member", "naive", kiRounds, xOurs, [&] {
        NaiveDecode(xMesh.m_pkRecords, vcCopy.data());
        bench::Keep(vcCopy[100]);
    });
    // Hits: the same combination looked up until its buffer serves.
    StaticMeshVertexCache().Clear();
    // Unlike xOurs these builds leave the cache alone, so the repeated lookups can count up.
    for (int32_t i = 0; i < 10; ++i) {
        xStream.Reset();
        pfBuild(xArgs);
    }
    bench::Report(
        "vertex cache hit", "decoding", kiRounds,
        [&] {
            xStream.Reset();
            pfBuild(xArgs);
            bench::Keep(xStream.Vertices()[100]);
        },
        xOurs);
    // Leaves nothing decoded from this function's mesh in the shared cache for the benches that
    // follow.
    StaticMeshVertexCache().Clear();
}

void BenchFourBones()
{
    SBenchMesh xMesh(16);
    std::vector<float> vfPalette(16 * 64, 0.0f);
    for (int32_t b = 0; b < 64; ++b) {
        float* pfM = vfPalette.data() + 16 * b;
        // Identity plus a move along x by the bone's number, so the four matrices blended for a
        // vertex differ.
        pfM[0] = pfM[5] = pfM[10] = pfM[15] = 1.0f;
        pfM[12] = float(b);
    }
    SBenchStream xStream(kVF_PNUV1);
    SSkinnedMeshStreamArgs xSkin;
    xSkin.m_pkUVTransform = kafUV;
    xSkin.m_pkSub = xMesh.m_pxSub;
    xSkin.m_pxWriter = &xStream.m_xWriter;
    xSkin.m_pkPalette = vfPalette.data();
    xSkin.m_pkBoxMin = kafBoxMin;
    xSkin.m_pkBoxMax = kafBoxMax;
    xSkin.m_pkMeshMatrix = kafWorld;
    xSkin.m_pkOffset = kafOffset;
    xSkin.m_iNineBitNormals = 1;
    const BuildSkinnedMeshStreamFn pfSkin = SelectSkinnedMeshStream(false, true, false);
    // Same 16-byte records and same target stream as the skinned build, so the ratio shows the
    // extra work of blending.
    const SSubMeshStreamArgs xRigid = RigidArgs(xMesh, xStream);
    const BuildSubMeshStreamFn pfRigid = SelectSubMeshStream(0x02, true, false);
    bench::Report(
        "four-bone member", "rigid", kiRounds,
        [&] {
            xStream.Reset();
            pfSkin(xSkin);
            bench::Keep(xStream.Vertices()[100]);
        },
        [&] {
            xStream.Reset();
            pfRigid(xRigid);
            bench::Keep(xStream.Vertices()[100]);
        });
}

// 64 bones: a root with three chains of 21, each bone turned and moved a
// little; tracks of kind 2 with four keys mirror the tree in the primary
// animation and in three layers.
class CBenchSkeleton
{
public:
    // One root plus 3 * 21 bones. The constructor's loops have the 3 and the 21 written out, so a
    // change here needs a change there.
    static constexpr int32_t kiBones = 64;
    static constexpr int32_t kiKeys = 4;

    // Order matters: the arena needs its block first, the bind pose needs the finished bone tree,
    // and the tracks copy the shape of that tree. InitBone overwrites the whole bone, child array
    // included, so it must run before that bone's children are allocated.
    CBenchSkeleton() : m_vcBlock(1u << 20)
    {
        m_xArena.Init(m_vcBlock.data(), m_vcBlock.size());
        m_pxSkel = New<SSkeletonRec>();
        m_pxSkel->m_xInvBind.SetEmpty();
        InitBone(m_pxSkel->m_xRoot, 0);
        m_xArena.AllocArray(m_pxSkel->m_xRoot.m_xChildren, 3, sizeof(SBone));
        for (int32_t c = 0; c < 3; ++c) {
            SBone* pxBone = m_pxSkel->m_xRoot.m_xChildren.At<SBone>(c);
            InitBone(*pxBone, c + 1);
            for (int32_t k = 1; k < 21; ++k) {
                m_xArena.AllocArray(pxBone->m_xChildren, 1, sizeof(SBone));
                pxBone = pxBone->m_xChildren.At<SBone>(0);
                InitBone(*pxBone, k);
            }
        }
        m_pxSkel->m_iBoneCount = kiBones;
        m_pxSkel->m_iTailCount = 0;
        BuildBindPose(m_xArena, *m_pxSkel);
        int32_t iNext = 0;
        m_apkRoots[0] = MirrorTracks(m_pxSkel->m_xRoot, iNext, 0.1f);
        for (int32_t l = 1; l < 4; ++l) {
            // Restarting the count gives the same bone the same target in all four trees: the root
            // is 0 and the chains are 1 to 21, 22 to 42 and 43 to 63.
            iNext = 0;
            m_apkRoots[l] = MirrorTracks(m_pxSkel->m_xRoot, iNext, 0.05f * float(l));
        }
    }

    // Sets the pose inputs afresh on each call. The three layers are filled in even when p_iLayers
    // is 0, so runs with and without layers share the same setup; p_iLayers must not exceed 3.
    void Evaluate(SSkeletonPose& p_rxPose, const Mat4& p_krParent, int32_t p_iLayers = 3)
    {
        p_rxPose.m_vRootPos = Vec3();
        p_rxPose.m_iScaled = 0;
        p_rxPose.m_iPrimaryKey = 2;
        p_rxPose.m_pkTrack = m_apkRoots[0];
        p_rxPose.m_iLayerCount = p_iLayers;
        for (int32_t l = 0; l < 3; ++l) {
            p_rxPose.m_axLayers[l] = SPoseLayer{m_apkRoots[l + 1], 0.3f, 1, PoseLayerFlag::kEnabled | (l == 2 ? 4 : 0)};
        }
        EvaluateSkeletonPose(*m_pxSkel, p_rxPose, p_krParent);
    }

private:
    template <class T>
    T* New()
    {
        // Raw arena bytes are zeroed and no constructor runs, which is why MirrorTracks assigns a
        // default node afterwards.
        auto* pxOut = reinterpret_cast<T*>(m_xArena.Alloc(sizeof(T)));
        std::memset(static_cast<void*>(pxOut), 0, sizeof(T));
        return pxOut;
    }
    static void InitBone(SBone& p_rxBone, int32_t p_iSeed)
    {
        p_rxBone = SBone();
        p_rxBone.m_fMirror = 1.0f;
        p_rxBone.m_vTranslation.Put(Vec3(0.5f, 0.1f * float(p_iSeed % 3), 0.0f));
        Quat xRest;
        xRest.FromAxisAngle(Vec3(0, 0, 1), 0.05f * float(p_iSeed));
        p_rxBone.m_xRotation = SPQuat{xRest.x, xRest.y, xRest.z, xRest.w};
    }
    STrackNode* MirrorTracks(const SBone& p_krBone, int32_t& p_riNext, float p_fAngle)
    {
        STrackNode* pxTrack = New<STrackNode>();
        *pxTrack = STrackNode();
        FillTrack(*pxTrack, p_krBone, p_riNext, p_fAngle);
        return pxTrack;
    }
    void FillTrack(STrackNode& p_rxTrack, const SBone& p_krBone, int32_t& p_riNext, float p_fAngle)
    {
        // Numbered before the children are visited, so targets follow the tree depth first. The
        // highest is 63, well within a byte.
        p_rxTrack.m_iTarget = static_cast<uint8_t>(p_riNext++);
        p_rxTrack.m_iKeyKind = 2;
        auto* pxKeys = reinterpret_cast<SPQuat*>(m_xArena.Alloc(sizeof(SPQuat) * kiKeys));
        for (int32_t k = 0; k < kiKeys; ++k) {
            Quat xKey;
            // The axis has length 1 (0.36 + 0.64), as a rotation needs. With an angle of 0.1 the
            // keys turn by 0.1, 0.2, 0.3 and 0.4.
            xKey.FromAxisAngle(Vec3(0.6f, 0.0f, 0.8f), p_fAngle * float(k + 1));
            pxKeys[k] = SPQuat{xKey.x, xKey.y, xKey.z, xKey.w};
        }
        p_rxTrack.m_xKeys.Set(pxKeys);
        const int32_t iChildren = p_krBone.m_xChildren.m_iCount;
        if (iChildren == 0) {
            return;
        }
        m_xArena.AllocArray(p_rxTrack.m_xChildren, iChildren, sizeof(STrackNode));
        for (int32_t c = 0; c < iChildren; ++c) {
            STrackNode& rxChild = *p_rxTrack.m_xChildren.At<STrackNode>(c);
            rxChild = STrackNode();
            FillTrack(rxChild, *p_krBone.m_xChildren.At<SBone>(c), p_riNext, p_fAngle);
        }
    }

    // Backs the arena, so the skeleton and track pointers below lead into it; it must not be
    // resized after Init.
    std::vector<uint8_t> m_vcBlock;
    CObjArena m_xArena;
    SSkeletonRec* m_pxSkel = nullptr;
    const STrackNode* m_apkRoots[4] = {};
};

// 64 full 4x4 products, each the row-major triple loop.
void BenchPlainProducts(const Mat4* p_pkA, const Mat4& p_krB, Mat4* po_pxOut)
{
    // The output must not overlap either input, since elements are written while later sums still
    // read the sources.
    for (int32_t i = 0; i < CBenchSkeleton::kiBones; ++i) {
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 4; ++c) {
                float fSum = 0.0f;
                for (int32_t k = 0; k < 4; ++k) {
                    fSum += p_pkA[i].m[4 * r + k] * p_krB.m[4 * k + c];
                }
                po_pxOut[i].m[4 * r + c] = fSum;
            }
        }
    }
}

void BenchSkeleton()
{
    CBenchSkeleton xSkeleton;
    auto pxPose = std::make_unique<SSkeletonPose>();
    Mat4 xParent;
    xParent.SetIdentity();
    xParent.m[12] = 5.0f;
    std::vector<Mat4> vxIn(CBenchSkeleton::kiBones), vxOut(CBenchSkeleton::kiBones);
    for (int32_t i = 0; i < CBenchSkeleton::kiBones; ++i) {
        vxIn[size_t(i)].SetIdentity();
        vxIn[size_t(i)].m[1] = 0.01f * float(i);
    }
    constexpr int32_t kiRepeats = 200;
    bench::Report(
        "skeleton of 64 bones", "64 products", kiRounds,
        [&] {
            for (int32_t n = 0; n < kiRepeats; ++n) {
                xSkeleton.Evaluate(*pxPose, xParent);
            }
            bench::Keep(static_cast<long long>(pxPose->m_axSkin[63].m[0] * 1000.0f));
        },
        [&] {
            for (int32_t n = 0; n < kiRepeats; ++n) {
                BenchPlainProducts(vxIn.data(), xParent, vxOut.data());
                // Feeds a result into the next pass, so the passes depend on one another and
                // cannot be folded into one. The value stays at 1 (1 * 0.5 + 0.5), so the parent
                // that Evaluate shares does not drift.
                xParent.m[0] = vxOut[63].m[0] * 0.5f + 0.5f;
            }
            // Scaled before the cast so that three decimals survive in the integer.
            bench::Keep(static_cast<long long>(vxOut[63].m[0] * 1000.0f));
        });
    // Where the time goes: the walk without layers, and the layers' 192
    // quaternion scales (an arc cosine, a sine and a cosine each).
    const auto xProducts = [&] {
        for (int32_t n = 0; n < kiRepeats; ++n) {
            BenchPlainProducts(vxIn.data(), xParent, vxOut.data());
            xParent.m[0] = vxOut[63].m[0] * 0.5f + 0.5f;
        }
        bench::Keep(static_cast<long long>(vxOut[63].m[0] * 1000.0f));
    };
    bench::Report(
        "skeleton, no layers", "64 products", kiRounds,
        [&] {
            for (int32_t n = 0; n < kiRepeats; ++n) {
                xSkeleton.Evaluate(*pxPose, xParent, 0);
            }
            bench::Keep(static_cast<long long>(pxPose->m_axSkin[63].m[0] * 1000.0f));
        },
        xProducts);
    bench::Report(
        "192 quaternion scales", "64 products", kiRounds,
        [&] {
            float fSum = 0.0f;
            for (int32_t n = 0; n < kiRepeats; ++n) {
                for (int32_t i = 0; i < 3 * CBenchSkeleton::kiBones; ++i) {
                    // w falls from 0.927 to about 0.908 over the 192 turns, so the scales do not
                    // all work on the same input.
                    Quat xQ(0.1f, 0.2f, 0.3f, 0.927f - 0.0001f * float(i));
                    xQ.Scale(0.3f);
                    fSum += xQ.w;
                }
            }
            bench::Keep(static_cast<long long>(fSum));
        },
        xProducts);
}

}  // namespace

int main()
{
    BenchNineBitMember();
    BenchFourBones();
    BenchSkeleton();
    return 0;
}
