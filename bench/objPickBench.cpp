// Triangle picking against a brute-force ray test, same run: PickComponent
// on a 5,000-triangle sphere with a cursor ray that misses it, against
// IntersectRayTriangle over every triangle of the same positions decoded
// beforehand. Two rays: one through the sphere's box beside the sphere
// (every triangle is looked at) and one clear of the box.
#include "benchHarness.h"
#include "testing/tlObjDescWriter.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskGfx/objects/veskObjPick.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace Vesk;

namespace {

// Times PickComponent on a loaded sphere against a loop that tests every triangle, for two rays
// that both miss. main writes and loads the sphere file, decodes its indices and positions once
// for the reference, and checks the triangle count and a central hit before timing. The renderer
// gets its ray from the device's m_xRay while the reference takes it as an argument, so m_xRay has
// to be set before each measurement.
constexpr int32_t kiSegments = 50;
constexpr int32_t kiRings = 51;  // rings of vertices, pole to pole
// Picks in one timed run. For the reference this means 200 x 5,000 = 1,000,000 triangle tests.
constexpr int32_t kiPicks = 200;
constexpr int32_t kiRounds = 15;

class CPickBenchMaterials : public IObjMaterialSource
{
public:
    uint16_t FindOrCreateMaterial(const char*, const char*, const char*, uint32_t, uint32_t) override { return 10; }
};

// The device as picking sees it: an eye above and a fixed cursor ray.
class CPickBenchDevice : public IObjRenderDevice
{
public:
    uint32_t Bind(int32_t, CModule*) override { return 0x1F; }
    int32_t LookupInstance(const SObjInstanceKey&) override { return -1; }
    int32_t AddMeshInstance(const SObjInstanceKey&, const float*) override { return -1; }
    bool IsInstanceMatrixChanged(int32_t, const float*) override { return false; }
    void SetInstanceMatrix(int32_t, const float*) override {}
    bool HasInstanceBuffer(int32_t) override { return false; }
    bool IsInstanceStale(int32_t) override { return false; }
    void ReleaseInstanceBuffer(int32_t) override {}
    CVertexHeapAlloc* GetInstanceBuffer(int32_t, int32_t, int32_t, int32_t) override { return nullptr; }
    void TouchInstance(int32_t) override {}
    void SubmitInstance(int32_t, int32_t, uint32_t, uint32_t) override {}
    void QueueDraw(int32_t, const float*, int32_t, uint32_t, uint32_t, int32_t, const float*) override {}
    bool IsDynamicMeshShader() const override { return false; }
    void ClearInstances() override {}
    CVStreamWriter* GetObjectStream(int32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    int32_t AddSortedJobList(void*, void (*)(void*, int32_t), int32_t) override { return 0; }
    int32_t InsertSortedJob(int32_t, float) override { return -1; }
    uint64_t GetMaterialKey(int32_t) const override { return 0; }
    uint64_t GetStateKey(int32_t) const override { return 0; }
    bool IsTranslucent(int32_t) const override { return false; }
    uint32_t GetMaterialFlags(int32_t) const override { return 0; }
    const float* GetUVTransform(int32_t) const override { return m_afUV; }
    bool IsNormalMapping() const override { return false; }
    const uint32_t* GetPartyColors() const override { return nullptr; }
    void SetMaterialByID(int32_t, uint32_t, uint32_t) override {}
    void SetDefaultMaterial() override {}
    IObjMaterialSource* ObjectMaterials() override { return &m_xMaterials; }
    CObjMaterialCache* ObjectMaterialCache() override { return &m_xCache; }
    // The eye is at z 10, on the same side of the sphere as the ray origins at z 5.
    bool GetCameraEye(float po_afEye[3]) const override
    {
        po_afEye[0] = 0.0f;
        po_afEye[1] = 0.0f;
        po_afEye[2] = 10.0f;
        return true;
    }
    int32_t GetShaderVersion() const override { return 20; }
    // Hands out whatever m_xRay holds at the time of the call, which lets main switch rays without
    // touching the renderer.
    bool GetCursorRay(CRay& po_rxRay) const override
    {
        po_rxRay = m_xRay;
        return true;
    }
    bool ProjectPoint(const Vec3&, Vec3&) const override { return false; }
    bool GetScreen(float&, float&, float*) const override { return false; }
    void CountObject(int32_t) override {}
    void BeginSection(const char*) override {}
    void EndSection() override {}
    IObjDebugDraw* GetDebugDraw() override { return nullptr; }

    // Has no useful value until main assigns it, which must happen before the first pick.
    CRay m_xRay;
    float m_afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CPickBenchMaterials m_xMaterials;
    CObjMaterialCache m_xCache;
};

// Maps -1 to 1 onto the 13-bit range 0 to 8191: -1 gives 0, 1 gives 8191, and 0 gives 4095.5,
// which lround takes up to 4096. A value outside -1 to 1 would spill into the neighbouring field
// of the packed word.
uint64_t PickBenchCode(float p_fValue)
{
    return uint64_t(std::lround((p_fValue + 1.0f) * 0.5f * 8191.0f));
}

// A unit sphere: kiRings rings of kiSegments vertices, quads between rings
// as two outward-facing triangles, 5,000 in all.
tltest::ObjBytes SphereFile()
{
    tltest::CObjPayloadBytes xMesh;
    xMesh.Head(0, 0x1F, 0).Matrix().U32(0);
    // The mesh's box as low and high corners. It is the same -1 to 1 range that PickBenchCode
    // quantises, so the two have to change together.
    xMesh.F32(-1).F32(-1).F32(-1).F32(1).F32(1).F32(1).U32(1);
    for (int32_t w = 0; w < 6; ++w) {
        xMesh.U32(0);
    }
    // 51 rings leave 50 bands of 50 quads, and two triangles per quad give 5,000. The 51 x 50 =
    // 2,550 vertices fit 16-bit indices easily.
    const int32_t iTriangles = 2 * kiSegments * (kiRings - 1);
    xMesh.U32(uint32_t(kiRings * kiSegments)).U32(uint32_t(iTriangles));
    for (int32_t r = 0; r < kiRings; ++r) {
        // Dividing by kiRings - 1 puts the last ring on the far pole. On ring 0 all 50 vertices
        // share one point, so one triangle of each quad there has no area, though it still counts
        // among the 5,000.
        const float fPolar = 3.14159265f * float(r) / float(kiRings - 1);
        for (int32_t s = 0; s < kiSegments; ++s) {
            const float fAzimuth = 6.2831853f * float(s) / float(kiSegments);
            const float fX = std::sin(fPolar) * std::cos(fAzimuth);
            const float fY = std::sin(fPolar) * std::sin(fAzimuth);
            const float fZ = std::cos(fPolar);
            // Three 13-bit codes side by side, x from bit 0, y from bit 13 and z from bit 26, take
            // 39 bits. They fit the five bytes written below, lowest byte first whatever the
            // host's byte order.
            const uint64_t iWord = PickBenchCode(fX) | PickBenchCode(fY) << 13 | PickBenchCode(fZ) << 26;
            for (int32_t b = 0; b < 5; ++b) {
                xMesh.U8(uint8_t(iWord >> (8 * b)));
            }
            // Three zero bytes bring the vertex to eight bytes.
            xMesh.U8(0).U8(0).U8(0);
        }
    }
    for (int32_t r = 0; r + 1 < kiRings; ++r) {
        for (int32_t s = 0; s < kiSegments; ++s) {
            const uint16_t iA = uint16_t(r * kiSegments + s);
            // The remainder closes the ring. For ring 0 and segment 49, A is 49, B wraps to 0, C
            // is 99 and D is 50; without it B would be 50, a vertex of the next ring.
            const uint16_t iB = uint16_t(r * kiSegments + (s + 1) % kiSegments);
            const uint16_t iC = uint16_t(iA + kiSegments);
            const uint16_t iD = uint16_t(iB + kiSegments);
            // The two triangles share the edge from B to C, and both run counter-clockwise seen
            // from outside. Swapping two indices would turn a triangle inward.
            for (uint16_t iIndex : {iA, iC, iB, iB, iC, iD}) {
                xMesh.U16(iIndex);
            }
        }
    }
    xMesh.U16(0);
    const tltest::ObjBytes viMaterials = tltest::CObjPayloadBytes().U32(1).U32(0).U32(0x0F).Str("s.dds").Bytes();
    // This box is a low corner and a size, unlike the corners in the mesh: -1 with size 2 covers
    // the same -1 to 1.
    const tltest::ObjBytes viBox = tltest::CObjPayloadBytes().F32(-1).F32(-1).F32(-1).F32(2).F32(2).F32(2).Bytes();
    return tltest::ObjFileBytes(1, 0, "sphere",
                                {{"GOco", 6, xMesh.Bytes()}, {"GOma", 2, viMaterials}, {"GObb", 1, viBox}});
}

// Goes through a real file because the manager loads by path. The output stream is a temporary,
// closed before LoadObject runs. Returns null if loading fails; otherwise the object comes from
// the manager, which must stay alive while it is used.
const CGeneralObject* LoadSphere(CGFXObjMgr& p_rxMgr, const tltest::CTempDir& p_krDir)
{
    const tltest::ObjBytes viFile = SphereFile();
    std::ofstream(p_krDir.Path() / "sphere.god", std::ios::binary)
        .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
    p_rxMgr.OnInit(nullptr);
    p_rxMgr.SetBasePath(p_krDir.Path().generic_string().c_str());
    if (p_rxMgr.LoadObject("sphere", "sphere.god") != 0) {
        return nullptr;
    }
    return p_rxMgr.GetObject(0);
}

}  // namespace

int main()
{
    tltest::CTempDir xDir("objpick_bench");
    CGFXObjMgr xMgr;
    const CGeneralObject* pkObject = LoadSphere(xMgr, xDir);
    if (pkObject == nullptr) {
        std::printf("the sphere did not load\n");
        return 1;
    }
    CPickBenchDevice xDevice;
    CGFXObjRenderer xRenderer;
    xRenderer.SetDevice(&xDevice);
    xRenderer.SetRenderMode(0);
    // With the identity matrix, the decoded reference positions and the object's own coordinates
    // agree, so one ray means the same to both sides.
    const float afWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const uint8_t* pkMesh = pkObject->Component(0);
    std::vector<uint16_t> viIndices;
    const int32_t iTriangles = GetSubMeshIndices(pkMesh, viIndices, 0);
    // Three floats per vertex. The decoder gets only a raw pointer, so the vector must have its
    // full size beforehand.
    std::vector<float> vfPositions(size_t(GetSubMeshVertexCount(pkMesh, 0)) * 3);
    if (iTriangles != 2 * kiSegments * (kiRings - 1) ||
        !DecodeSubMeshPositions(pkMesh, vfPositions.data(), afWorld, 0)) {
        std::printf("the sphere has %d triangles\n", iTriangles);
        return 1;
    }
    // Has no box test and does not stop at a hit. Building each CTriangle from the decoded
    // positions is part of the measured time.
    const auto xBrute = [&](const CRay& p_krRay) {
        long long iHits = 0;
        for (int32_t k = 0; k < kiPicks; ++k) {
            for (size_t i = 0; i < viIndices.size(); i += 3) {
                const float* pkA = &vfPositions[3 * size_t(viIndices[i])];
                const float* pkB = &vfPositions[3 * size_t(viIndices[i + 1])];
                const float* pkC = &vfPositions[3 * size_t(viIndices[i + 2])];
                const CTriangle xTriangle(Vec3(pkA[0], pkA[1], pkA[2]), Vec3(pkB[0], pkB[1], pkB[2]),
                                          Vec3(pkC[0], pkC[1], pkC[2]));
                Vec3 vHit;
                iHits += IntersectRayTriangle(p_krRay, xTriangle, vHit) ? 1 : 0;
            }
        }
        bench::Keep(iHits);
    };
    const auto xPick = [&] {
        long long iHits = 0;
        for (int32_t k = 0; k < kiPicks; ++k) {
            iHits += xRenderer.PickComponent(*pkObject, nullptr, 0, afWorld, nullptr, nullptr, false) ? 1 : 0;
        }
        bench::Keep(iHits);
    };
    // Beside the sphere inside its box, then clear of the box; a ray
    // through the middle must hit, or the misses mean nothing.
    xDevice.m_xRay = CRay(Vec3(0.1f, 0.1f, 5.0f), Vec3(0.0f, 0.0f, -1.0f));
    // At x and y of 0.1 the ray passes about 0.14 from the axis, well inside the radius of 1.
    if (!xRenderer.PickComponent(*pkObject, nullptr, 0, afWorld, nullptr, nullptr, false)) {
        std::printf("a ray through the sphere missed it\n");
        return 1;
    }
    // 0.8 on both axes is inside the box, but the distance from the axis is about 1.13, so the ray
    // misses the sphere. At 3.0 the next ray is outside the box too.
    const CRay xBeside(Vec3(0.8f, 0.8f, 5.0f), Vec3(0.0f, 0.0f, -1.0f));
    const CRay xClear(Vec3(3.0f, 3.0f, 5.0f), Vec3(0.0f, 0.0f, -1.0f));
    // The two sides take turns, round by round: a shared machine's load
    // then weighs on both alike.
    const auto xReport = [&](const char* p_pkName, const CRay& p_krRay) {
        xDevice.m_xRay = p_krRay;
        // The start value is larger than any real time, so the first round replaces it. Each side
        // then keeps its fastest of kiRounds rounds, which drops rounds slowed by other work.
        double fOurs = 1e30, fRef = 1e30;
        for (int32_t iRound = 0; iRound < kiRounds; ++iRound) {
            fOurs = std::min(fOurs, bench::BestSeconds(1, xPick));
            fRef = std::min(fRef, bench::BestSeconds(1, [&] { xBrute(p_krRay); }));
        }
        bench::PrintRatio(p_pkName, "brute force", fOurs, fRef);
    };
    xReport("PickComponent, in the box", xBeside);
    xReport("PickComponent, past the box", xClear);
    return 0;
}
