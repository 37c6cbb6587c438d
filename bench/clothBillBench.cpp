// The cloth's Init on a 64 x 64-vertex grid against a 32 x 32 one (four
// times the triangles: about 4 when building is linear, 16 when it searches
// every pair), and the screen-space bill-cloud builder on 10,000 particles
// against a plain loop writing the same 40,000 pre-transformed vertices
// with the same projection.
#include "benchHarness.h"
#include "veskCore/veskDXGStream.h"
#include "veskGfx/objrender/veskBillCloudStream.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskObjShading.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using namespace Vesk;

namespace {

// Runs two separate measurements, each on data built in memory. The cloth part times Init on two
// grid sizes and prints the ratio, which shows how the cost grows with the triangle count. The
// cloud part fills a component record with pseudo-random particles and times the stream builder
// against a hand-written projection loop. Its stream writes into ordinary arrays and its draw call
// does nothing, so no graphics device takes part.
constexpr int32_t kiRounds = 9;
constexpr uint32_t kiParticles = 10000;

// Holds a cloth record in one byte block: the header, then 8 bytes for each vertex, then 6 bytes
// for each triangle. The vertex bytes stay zero; the grid positions are kept apart in m_vvPos and
// passed to Init separately.
struct SBenchCloth
{
    std::vector<uint8_t> m_vcBytes;
    std::vector<Vec3> m_vvPos;

    explicit SBenchCloth(int32_t p_iSide)
    {
        std::vector<std::array<uint16_t, 3>> vxTris;
        for (int32_t y = 0; y + 1 < p_iSide; ++y) {
            for (int32_t x = 0; x + 1 < p_iSide; ++x) {
                // Each grid square gives two triangles over its four corners. With side 32 the
                // first square has i = 0 and gives {0, 1, 32} and {1, 33, 32}. The largest grid
                // here has 4,096 vertices, so its indices fit 16 bits.
                const auto i = static_cast<uint16_t>(y * p_iSide + x), s = static_cast<uint16_t>(p_iSide);
                vxTris.push_back({i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + s)});
                vxTris.push_back(
                    {static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + s + 1), static_cast<uint16_t>(i + s)});
            }
        }
        const auto iVerts = static_cast<uint32_t>(p_iSide * p_iSide);
        // For side 32 that is 1,024 vertices and 2 x 31 x 31 = 1,922 triangles, so 8,192 + 11,532
        // bytes after the header.
        m_vcBytes.assign(sizeof(SClothSub) + 8 * iVerts + 6 * vxTris.size(), 0);
        auto& rxSub = *reinterpret_cast<SClothSub*>(m_vcBytes.data());
        uint8_t* pcTris = m_vcBytes.data() + sizeof(SClothSub) + 8 * iVerts;
        std::memcpy(pcTris, vxTris.data(), 6 * vxTris.size());
        rxSub.m_iVertexCount = iVerts;
        rxSub.m_iTriangleCount = static_cast<uint32_t>(vxTris.size());
        // The record is given addresses inside m_vcBytes, so the vector must not be resized after
        // this point.
        rxSub.m_xVertices.Set(m_vcBytes.data() + sizeof(SClothSub));
        rxSub.m_xTriangles.m_xFirst.Set(pcTris);
        rxSub.m_xTriangles.m_iCount = static_cast<int32_t>(vxTris.size());
        for (uint32_t i = 0; i < iVerts; ++i) {
            // Column and row become x and y: with side 32, vertex 33 lies at (1, 1, 0).
            m_vvPos.emplace_back(float(i % uint32_t(p_iSide)), float(i / uint32_t(p_iSide)), 0.0f);
        }
    }
    const SClothSub& Sub() const { return *reinterpret_cast<const SClothSub*>(m_vcBytes.data()); }
};

void BenchClothInit()
{
    const SBenchCloth xSmall(32), xLarge(64);
    long long iConstraints = 0;
    // A new simulation for each round, so that Init always builds from nothing. Summing the
    // constraint counts and keeping the total gives the work a visible result. The triangle counts
    // are 7,938 and 1,922, a factor of about 4.13.
    const double fLarge = bench::BestSeconds(kiRounds, [&] {
        CClothSim xSim;
        xSim.Init(xLarge.Sub(), 8, xLarge.m_vvPos.data(), int32_t(xLarge.m_vvPos.size()));
        iConstraints += static_cast<long long>(xSim.GetConstraints().size());
    });
    const double fSmall = bench::BestSeconds(kiRounds, [&] {
        CClothSim xSim;
        xSim.Init(xSmall.Sub(), 8, xSmall.m_vvPos.data(), int32_t(xSmall.m_vvPos.size()));
        iConstraints += static_cast<long long>(xSim.GetConstraints().size());
    });
    bench::Keep(iConstraints);
    bench::PrintRatio("cloth Init 64x64 grid", "32x32", fLarge, fSmall);
}

// Hands out its own arrays as the locked buffers, so the builder's writes go to plain memory.
// Locking and unlocking cannot fail here, and Draw only returns 1.
class CBillBenchBackend : public IVStreamBackend
{
public:
    // Room for 10,000 quads: 4 vertices of 32 bytes each, 1,280,000 bytes in all, and 6 indices
    // each, 60,000 in all.
    CBillBenchBackend() : m_vcVertices(32 * 4 * kiParticles), m_viIndices(6 * kiParticles) {}
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override { return m_vcVertices.data() + p_iOffset; }
    // The offset counts bytes while the array holds 16-bit values, hence the halving: offset 12 is
    // element 6.
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override { return m_viIndices.data() + p_iOffset / 2; }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream&) override { return 1; }
    void Attach(CDXGVStream&) override {}
    void Detach(CDXGVStream&) override {}

    std::vector<uint8_t> m_vcVertices;
    std::vector<uint16_t> m_viIndices;
};

void BenchBillClouds()
{
    // The record with its particles directly behind it, 5 bytes for each.
    std::vector<uint8_t> vcComp(sizeof(SBillCloudRec) + 5 * kiParticles);
    auto& rxRec = *reinterpret_cast<SBillCloudRec*>(vcComp.data());
    rxRec.m_xHead.m_iType = ObjType::kBillCloud;
    rxRec.m_xShading.m_fQuadSize = 1.0f;
    rxRec.m_xShading.m_iSizeJitter = 20;
    rxRec.m_xShading.m_iBrightJitter = 16;
    rxRec.m_xShading.m_iColorJitter = 8;
    rxRec.m_xShading.m_iTileRandom = 3;
    rxRec.m_xShading.m_iTileColsLog2 = rxRec.m_xShading.m_iTileRowsLog2 = 1;
    rxRec.m_xShading.m_iBaseBright = 128;
    rxRec.m_xShading.m_iShadeStrength = 50;
    rxRec.m_xShading.m_iVAnchor = rxRec.m_xShading.m_iHAnchor = 0x7F;
    rxRec.m_xBlock.m_vMin = SPVec3{-10.0f, 20.0f, -10.0f};
    rxRec.m_xBlock.m_vMax = SPVec3{10.0f, 40.0f, 10.0f};
    rxRec.m_xBlock.m_iCount = kiParticles;
    uint8_t* pcRecords = vcComp.data() + sizeof(SBillCloudRec);
    rxRec.m_xBlock.m_xParticles.Set(pcRecords);
    uint32_t iState = 1;
    for (uint32_t i = 0; i < 5 * kiParticles; ++i) {
        // A linear congruential step that wraps at 32 bits, with a fixed start so that every run
        // gets the same particles. The top byte is used because the low bits of such a generator
        // repeat quickly. The first step gives 1015568748, whose top byte is 60.
        iState = iState * 1664525u + 1013904223u;
        pcRecords[i] = static_cast<uint8_t>(iState >> 24);
    }
    SBillCloudView xView;
    xView.m_fWidth = 1024.0f;
    xView.m_fHeight = 768.0f;
    float* m = xView.m_xWorldToScreen.m;
    // With the entries not set here at zero, w equals the point's y, screen x is 512 + 500 x / y
    // and screen y is 384 - 500 z / y. The point (2, 20, 4) lands at (562, 284) with a depth of
    // 0.001.
    m[0] = 500.0f;
    m[4] = 512.0f;
    m[5] = 384.0f;
    m[9] = -500.0f;
    m[6] = 0.001f;
    m[7] = 1.0f;
    Mat4 xIdentity;
    xIdentity.SetIdentity();
    CShadingRecord xShading;
    // Sized for the whole cloud in one go: 40,000 vertices, which 16-bit indices can still
    // address, and 60,000 indices.
    YRefPtr<CDXGVStream> xStream(new CDXGVStream(std::make_unique<CBillBenchBackend>(), 20, 4, 4 * kiParticles,
                                                 6 * kiParticles, 1, "Bench", "VStream"));
    CVStreamWriter xWriter;
    xWriter.SetStream(xStream.Get());
    SBillCloudArgs xArgs;
    xArgs.m_pkComponent = vcComp.data();
    xArgs.m_pkView = &xView;
    xArgs.m_pxWriter = &xWriter;
    xArgs.m_pkObject = &xIdentity;
    xArgs.m_pkComponentMatrix = &xIdentity;
    xArgs.m_pkShading = &xShading;
    const double fOurs = bench::BestSeconds(kiRounds, [&] {
        BuildBillCloudStream(EBillCloudMember::kFirstVersion, xArgs);
        // The count is read while the writer still has the stream locked. Unlock and Flush then
        // follow inside the timed part, so each round begins with a flushed stream.
        bench::Keep(xWriter.GetVerticesUsed());
        xWriter.Unlock();
        xStream->Flush();
    });
    // The reference: the same projection per particle, four corners of
    // fixed offsets, 32 bytes each.
    std::vector<Vec3> vvPos(kiParticles);
    for (uint32_t i = 0; i < kiParticles; ++i) {
        // Only the first three of a particle's five bytes are used. A byte of 100 gives x = 0, and
        // y starts at 20, which keeps the divisor w away from zero.
        vvPos[i] = Vec3(float(pcRecords[5 * i]) * 0.1f - 10.0f, 20.0f + float(pcRecords[5 * i + 1]) * 0.1f,
                        float(pcRecords[5 * i + 2]) * 0.1f - 10.0f);
    }
    std::vector<float> vfOut(8 * 4 * kiParticles);
    const double fRef = bench::BestSeconds(kiRounds, [&] {
        float* pf = vfOut.data();
        for (const Vec3& krv : vvPos) {
            const float w = krv.x * m[3] + krv.y * m[7] + krv.z * m[11] + m[15];
            const float fX = (krv.x * m[0] + krv.y * m[4] + krv.z * m[8] + m[12]) / w;
            const float fY = (krv.x * m[1] + krv.y * m[5] + krv.z * m[9] + m[13]) / w;
            const float fZ = (krv.x * m[2] + krv.y * m[6] + krv.z * m[10] + m[14]) / w;
            for (int32_t c = 0; c < 4; ++c) {
                // The two bits of c pick the corner: 0 to 3 give the offsets (0, 0), (1, 0), (0,
                // 1) and (1, 1). The same bits fill pf[6] and pf[7] below.
                pf[0] = fX + float(c & 1);
                pf[1] = fY + float(c >> 1);
                pf[2] = fZ;
                pf[3] = 1.0f / fZ;
                // Sets the 8 bytes of pf[4] and pf[5] to ones as raw data; those two slots aren't
                // written as floats.
                std::memset(pf + 4, 0xFF, 8);
                pf[6] = float(c & 1);
                pf[7] = float(c >> 1);
                pf += 8;
            }
        }
        bench::Keep(static_cast<long long>(vfOut[7]));
    });
    bench::PrintRatio("bill clouds 10,000 screen", "plain projection loop", fOurs, fRef);
}

}  // namespace

int main()
{
    BenchClothInit();
    BenchBillClouds();
    return 0;
}
