// The object renderer's per-object pass against the same builder calls made
// directly, same run: 1,000 one-mesh objects (64 vertices, 64 triangles)
// per frame, drawn through RenderComponent onto capture streams, against
// the sub-mesh builder called once per object with the same arguments.
#include "benchHarness.h"
#include "testing/tlObjDescWriter.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskGfx/objrender/veskStaticMeshCache.h"
#include "veskGfx/objrender/veskSubMeshStream.h"
#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjRecords.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using namespace Vesk;

namespace {

// Times a loop of RenderComponent calls against direct calls to the function that
// SelectSubMeshStream returns, both writing through the one CVStreamWriter held by the device
// stub. main writes a small object file to a temporary directory, loads it, and renders one
// untimed frame to check the vertex count before bench::Report gets its two lambdas. The stream
// has room for exactly one frame of kiObjects meshes, so a frame begins with Reset, and the vertex
// count is read after the object loop.
constexpr int32_t kiObjects = 1000;
constexpr uint32_t kiMeshVerts = 64;
constexpr uint32_t kiMeshTris = 64;
constexpr int32_t kiFrames = 10;

// Plain vectors take the place of GPU buffers and Draw submits nothing, so the times hold CPU work
// alone. The lock calls do not check their ranges: the sizes given here must match the capacity
// given to the stream.
class CComponentBenchBackend : public IVStreamBackend
{
public:
    CComponentBenchBackend(uint32_t p_iVertexBytes, uint32_t p_iIndices)
        : m_vcVertices(p_iVertexBytes), m_viIndices(p_iIndices)
    {
    }
    bool HasVertexBuffer() const override { return true; }
    bool HasIndexBuffer() const override { return true; }
    void* LockVertices(uint32_t p_iOffset, uint32_t, bool) override { return m_vcVertices.data() + p_iOffset; }
    // The offset is in bytes while the vector holds 16-bit indices: one mesh's 192 indices take
    // 384 bytes, and offset 384 becomes element 192.
    uint16_t* LockIndices(uint32_t p_iOffset, uint32_t, bool) override { return m_viIndices.data() + p_iOffset / 2; }
    bool UnlockVertices() override { return true; }
    bool UnlockIndices() override { return true; }
    int32_t Draw(CDXGVStream&) override { return 1; }
    void Attach(CDXGVStream&) override {}
    void Detach(CDXGVStream&) override {}

    std::vector<uint8_t> m_vcVertices;
    std::vector<uint16_t> m_viIndices;
};

class CComponentBenchMaterials : public IObjMaterialSource
{
public:
    uint16_t FindOrCreateMaterial(const char*, const char*, const char*, uint32_t, uint32_t) override { return 10; }
};

// The render core as the per-object pass sees it: one capture stream, no
// instances, plain materials.
class CComponentBenchDevice : public IObjRenderDevice
{
public:
    // 64 vertices for each of 1,000 objects make 64,000, under the 65,536 that a 16-bit index can
    // reach; 1,024 objects would be the limit. The indices come to 3 x 64 x 1,000 = 192,000.
    // Backend and stream are sized from the same products and must stay so.
    CComponentBenchDevice()
    {
        const uint32_t iVerts = kiMeshVerts * kiObjects;
        m_xStream = new CDXGVStream(
            std::make_unique<CComponentBenchBackend>(VertexFormatSize(0) * iVerts, 3 * kiMeshTris * kiObjects), 0, 4,
            iVerts, 3 * kiMeshTris * kiObjects, 1, "Bench", "VStream");
        m_xWriter.SetStream(m_xStream.Get());
    }
    // Starts a frame. The writer gives up its lock first, and only then is the stream marked as
    // drawn, so that buffers with room for one frame can be filled again.
    void Reset()
    {
        m_xWriter.Unlock();
        m_xStream->MarkDrawn();
    }

    uint32_t Bind(int32_t, CModule*) override { return 0x1F; }
    // Lookup and add both answer -1 and no instance buffer is offered, which leaves
    // GetObjectStream as the one place where this stub hands out somewhere to write vertices.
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
    // The arguments are ignored: each request gets the same writer, which the direct builder loop
    // also uses, so one vertex count serves for either side.
    CVStreamWriter* GetObjectStream(int32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t) override
    {
        return &m_xWriter;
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
    bool GetCameraEye(float po_afEye[3]) const override
    {
        po_afEye[0] = po_afEye[1] = po_afEye[2] = 0.0f;
        return true;
    }
    int32_t GetShaderVersion() const override { return 20; }
    void CountObject(int32_t) override {}
    void BeginSection(const char*) override {}
    void EndSection() override {}
    bool GetCursorRay(CRay&) const override { return false; }
    bool ProjectPoint(const Vec3&, Vec3&) const override { return false; }
    bool GetScreen(float&, float&, float*) const override { return false; }
    IObjDebugDraw* GetDebugDraw() override { return nullptr; }

    YRefPtr<CDXGVStream> m_xStream;
    CVStreamWriter m_xWriter;
    float m_afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    CComponentBenchMaterials m_xMaterials;
    CObjMaterialCache m_xCache;
};

// One mesh of 64 vertices in the 9-bit-normal layout, one material.
const CGeneralObject* LoadBenchObject(CGFXObjMgr& p_rxMgr, const tltest::CTempDir& p_krDir)
{
    tltest::SObjGeomSpec xGeom;
    xGeom.m_iVertices = kiMeshVerts;
    xGeom.m_iTriangles = kiMeshTris;
    tltest::CObjPayloadBytes xMaterials;
    xMaterials.U32(1).U32(0).U32(0x0F).Str("bench.dds");
    tltest::CObjPayloadBytes xBox;
    xBox.F32(-1).F32(-1).F32(0).F32(2).F32(2).F32(2);
    const tltest::ObjBytes viFile = tltest::ObjFileBytes(1, 0, "bench",
                                                         {{"GOco", 6, tltest::ObjMeshPayload(0, 6, 0x02, xGeom)},
                                                          {"GOma", 2, xMaterials.Bytes()},
                                                          {"GObb", 1, xBox.Bytes()}});
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before LoadObject opens it. Binary mode keeps Windows from changing newline bytes.
    std::ofstream(p_krDir.Path() / "bench.god", std::ios::binary)
        .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
    p_rxMgr.OnInit(nullptr);
    p_rxMgr.SetBasePath(p_krDir.Path().generic_string().c_str());
    // A result other than 0 counts as failure, and the short circuit then keeps GetObject(0) from
    // being used. Exactly one component is required because main measures component 0 and nothing
    // else.
    if (p_rxMgr.LoadObject("bench", "bench.god") != 0 || p_rxMgr.GetObject(0)->NumComponents() != 1) {
        return nullptr;
    }
    CGeneralObject* pxObject = p_rxMgr.GetObject(0);
    reinterpret_cast<SCompHead*>(pxObject->Component(0))->m_iFlags |= 0x1Fu;
    return pxObject;
}

}  // namespace

int main()
{
    tltest::CTempDir xDir("objcomponent_bench");
    CGFXObjMgr xMgr;
    const CGeneralObject* pkObject = LoadBenchObject(xMgr, xDir);
    if (pkObject == nullptr) {
        std::printf("the bench object did not load\n");
        return 1;
    }
    // Declared before the renderer, which is given its address, so the device is destroyed after
    // it.
    CComponentBenchDevice xDevice;
    CGFXObjRenderer xRenderer;
    xRenderer.SetDevice(&xDevice);
    xRenderer.SetRenderMode(0);
    std::vector<float> vfWorlds(size_t(kiObjects) * 16, 0.0f);
    for (int32_t i = 0; i < kiObjects; ++i) {
        float* pfWorld = &vfWorlds[size_t(i) * 16];
        pfWorld[0] = pfWorld[5] = pfWorld[10] = pfWorld[15] = 1.0f;
        // Elements 12 and 13 are the x and y translation of a grid 32 objects wide with a spacing
        // of 4. Object 33 has column 1 and row 1 and lands at (4, 4); the last, 999, lands at (28,
        // 124).
        pfWorld[12] = float(i % 32) * 4.0f;
        pfWorld[13] = float(i / 32) * 4.0f;
    }
    // The direct side's sub-mesh record and box are looked up once, outside the timed code.
    // Whatever RenderComponent spends on finding them per object therefore shows up as its own
    // cost in the ratio.
    const auto* pkMesh = reinterpret_cast<const SMeshRec*>(pkObject->Component(0));
    const SGeomBlock& krGeom = *pkMesh->m_xGeom.As<SGeomBlock>();
    const auto* pkSub = reinterpret_cast<const SMeshSub*>(krGeom.m_xSubs.Item(0, int32_t(sizeof(SMeshSub))));
    // 0x02 is also the value passed to ObjMeshPayload when the file was built. The two must change
    // together, since the builder has to suit the layout of the stored vertices.
    const BuildSubMeshStreamFn pfBuild = SelectSubMeshStream(0x02, false, false);
    const float afMin[3] = {krGeom.m_vMin.x, krGeom.m_vMin.y, krGeom.m_vMin.z};
    const float afMax[3] = {krGeom.m_vMax.x, krGeom.m_vMax.y, krGeom.m_vMax.z};
    // Each frame decodes: the builders' vertex cache would serve both sides
    // otherwise, in an order that favours whichever runs first.
    const auto xRenderAll = [&] {
        StaticMeshVertexCache().Clear();
        xDevice.Reset();
        for (int32_t i = 0; i < kiObjects; ++i) {
            xRenderer.RenderComponent(*pkObject, nullptr, 0, &vfWorlds[size_t(i) * 16], 10.0f, nullptr, 1.0f, false,
                                      false, false, nullptr, false, false, 0, 0);
        }
    };
    // Both sides must write every object's vertices, or the figure means nothing.
    xRenderAll();
    // The expected count is 64 x 1,000 = 64,000; a single skipped mesh would leave 63,936 and end
    // the run before any ratio is printed.
    if (xDevice.m_xWriter.GetVerticesUsed() != kiMeshVerts * kiObjects) {
        std::printf("the pass wrote %u vertices, not %u\n", unsigned(xDevice.m_xWriter.GetVerticesUsed()),
                    unsigned(kiMeshVerts * kiObjects));
        return 1;
    }
    bench::Report(
        "RenderComponent x1000", "builder calls", kiFrames,
        [&] {
            xDevice.Reset();
            for (int32_t i = 0; i < kiObjects; ++i) {
                xRenderer.RenderComponent(*pkObject, nullptr, 0, &vfWorlds[size_t(i) * 16], 10.0f, nullptr, 1.0f, false,
                                          false, false, nullptr, false, false, 0, 0);
            }
            bench::Keep(xDevice.m_xWriter.GetVerticesUsed());
        },
        [&] {
            StaticMeshVertexCache().Clear();
            xDevice.Reset();
            for (int32_t i = 0; i < kiObjects; ++i) {
                // Built anew for each object, so fields not set below keep the struct's initial
                // state. The pointers refer to data outside the loop, and only the world matrix
                // differs between objects.
                SSubMeshStreamArgs xArgs;
                xArgs.m_pkUVTransform = xDevice.m_afUV;
                xArgs.m_pkSub = pkSub;
                xArgs.m_pxWriter = &xDevice.m_xWriter;
                xArgs.m_pkBoxMin = afMin;
                xArgs.m_pkBoxMax = afMax;
                xArgs.m_pkWorld = &vfWorlds[size_t(i) * 16];
                pfBuild(xArgs);
            }
            bench::Keep(xDevice.m_xWriter.GetVerticesUsed());
        });
    return 0;
}
