// The object manager's frame render against std::sort, same run: 5,000
// objects of mixed types spread over 8 x 8 shown terrain blocks, each
// listed with its level of detail and sub-pass, prepared and handed to a
// renderer that only counts, with the ground markers, hover choice and
// mirage feed of every frame; the reference sorts a render list of the
// same 5,000 entries by sub-pass. Then the hover test over the same 5,000
// listed objects against a plain loop of the same ray and oriented-box
// tests.
#include "benchHarness.h"
#include "clnObjects/clnObj.h"
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemUpdateFlags.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "clnObjects/clnObjServices.h"
#include "veskCore/veskGeometryIntersect.h"
#include "yem/yFourCC.h"
#include "zem/zemGfxMgrBase.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Times CObjMgr::Render on a filled manager against sorting a copy of its render list, then
// CollectHitList against a plain loop of ray and box tests. The stub classes answer the manager's
// questions: descriptions and shown blocks come from the services, camera and cursor ray from the
// environment, and the renderer just adds up its draw calls. main connects them before it adds
// objects, renders once to obtain the list, and gives the shuffled copy to the other three loops.
constexpr int kiObjRenderBenchObjects = 5000;
constexpr int kiObjRenderBenchBlocks = 8;
// Edge length of a block. Eight of them make a map 256 wide, which is why the camera sits at 128,
// 128.
constexpr float kfObjRenderBenchBlock = 32.0f;
constexpr int kiObjRenderBenchFrames = 20;

class CObjRenderBenchDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(-1, -1, 0); }
    // Together with the origin this spans -1 to 1 sideways and 0 to 2 upwards, so an object's box
    // stands on its position.
    Vec3 GetBoxSize() const override { return Vec3(2, 2, 2); }
    int32_t NumLinkPoints() const override { return 0; }
    uint32_t GetLinkPointId(int32_t) const override { return 0; }
    void GetLinkPoint(int32_t, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = Vec3(0, 0, 0);
        po_rxRot = Quat();
    }
    int32_t NumAnims() const override { return 1; }
    int32_t GetAnimFrames(int32_t) const override { return 10; }
    int32_t NumParts() const override { return 1; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    bool HasComponentFlag(uint32_t) const override { return false; }
};

// Every lookup, by name or by index, ends at the same entry and description, so no object goes
// without one. The returned pointers refer to members, so the source has to outlive the manager
// that uses it.
class CObjRenderBenchSource : public cln::IObjDescSource
{
public:
    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return &m_xEntry; }
    const ZEM::CGfxSetEntry* GetEntry(int32_t, int32_t) const override { return &m_xEntry; }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return 1; }
    const cln::IObjDesc* GetDesc(int32_t) const override { return &m_xDesc; }

    ZEM::CGfxSetEntry m_xEntry;
    CObjRenderBenchDesc m_xDesc;
};

class CObjRenderBenchServices : public cln::IObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    // Appends 64 boxes and does not clear the vector first. CAABox takes a corner and a size here:
    // block (7, 7) starts at 224, 224 and ends at 256, 256.
    bool GetShownBlockBoxes(std::vector<Vesk::CAABox>& po_rvBoxes) override
    {
        for (int y = 0; y < kiObjRenderBenchBlocks; ++y) {
            for (int x = 0; x < kiObjRenderBenchBlocks; ++x) {
                po_rvBoxes.push_back(Vesk::CAABox(Vec3(x * kfObjRenderBenchBlock, y * kfObjRenderBenchBlock, 0),
                                                  Vec3(kfObjRenderBenchBlock, kfObjRenderBenchBlock, 64)));
            }
        }
        return true;
    }
    int32_t GetRelation(int32_t) override { return 0; }

    CObjRenderBenchSource m_xSource;
};

class CObjRenderBenchRenderer : public cln::IObjRenderer
{
public:
    void SetRenderMode(int32_t) override {}
    // The added 1 makes a call with frame 0 count as well, so the total depends on every draw
    // call.
    void RenderComponent(const cln::TObjDrawCall& p_krCall) override { m_iDrawn += p_krCall.m_iFrame + 1; }
    void RenderObject(int32_t, const Mat4&) override {}
    bool GetLinkPose(const CObj&, int32_t, Mat4&) override { return false; }
    void BeginBatch() override {}
    void FlushBatch() override {}
    bool IsInHitTestList(const CObj&) override { return false; }
    bool HitTestMesh(const CObj&, bool) override { return false; }
    void SetHitResult(const CObj&, bool) override {}
    const std::vector<cln::TObjHeatSource>& GetHeatSources() const override { return m_vxHeat; }

    long long m_iDrawn = 0;
    std::vector<cln::TObjHeatSource> m_vxHeat{{1, Vec3(100, 100, 20)}};
};

// The camera above the middle of the map; everything else present and
// doing nothing.
class CObjRenderBenchEnv : public cln::IObjRenderEnv
{
public:
    float GetViewDepth() override { return 500.0f; }
    Vec3 GetCameraEye() override { return Vec3(128, 128, 40); }
    // Measures from the eye to the box's centre, not to its nearest face. The constants repeat the
    // position in GetCameraEye and must be changed along with it.
    float GetOBoxDistance(const Vesk::COBox& p_krBox) override
    {
        const Vec3 vC = p_krBox.GetCenter();
        const float fX = vC.x - 128.0f;
        const float fY = vC.y - 128.0f;
        const float fZ = vC.z - 40.0f;
        return std::sqrt(fX * fX + fY * fY + fZ * fZ);
    }
    // Both this level and the wave level of 16.2 lie below the z of 18 at which main places the
    // objects, so they stand above the water.
    bool GetSeaLevel(float& po_rfLevel) override
    {
        po_rfLevel = 16.0f;
        return true;
    }
    float GetWaveSeaLevel(float, float, double) override { return 16.2f; }
    bool HitsActivePick(const CObj&) override { return false; }
    bool IsCutSceneLoaded() override { return false; }
    // Down through the middle of the map, slanted so that it passes
    // through a few boxes.
    bool GetCursorRay(Vesk::CRay& po_rxRay) override
    {
        po_rxRay = m_xRay;
        return true;
    }
    const Vesk::CDragBox* GetDragBox() override { return nullptr; }
    Vesk::IScapeShadowMaps* GetShadowMaps() override { return nullptr; }
    void FlushDebris() override {}
    void CollectForestCells() override {}
    void SetForestLODs(const float (&)[4], float) override {}
    void RenderTrees() override {}
    void PreCacheMaterials(bool) override {}
    void AddMiragePoint(const Vec3&, float) override {}

    // Starts at the camera. It falls from z 20 to z 18, the layer filled by the objects' boxes,
    // between about (134, 132) and (134.6, 132.4). The manager gets it through GetCursorRay and
    // the reference loop reads it directly, so both test the same ray.
    Vesk::CRay m_xRay{Vec3(128, 128, 40), Vec3(0.3f, 0.2f, -1.0f)};
};

class CObjRenderBenchObj : public CObj
{
public:
    explicit CObjRenderBenchObj(uint32_t p_dwType)
    {
        // One key manager shared by all objects of this class. Being static, it outlives them,
        // which matters because each object's attributes are given its address.
        static ZEM::CDynKeyMgr ms_xKeys;
        SetType(p_dwType);
        m_pxAttribs = std::make_unique<ZEM::CAttribs>();
        m_pxAttribs->SetKeyMgr(&ms_xKeys, p_dwType);
    }
    // Carries the one item as the server's inventory update says.
    void Carry(const CGuid& p_krItem)
    {
        CMemChannel xRecord;
        YArc xArc;
        xArc.OpenWrite(&xRecord);
        // The mask is written at the head of the record and also passed to ApplyUpdate. The two
        // sizes and the item's bytes follow in the order in which they are to be read back.
        uint32_t dwMask = ZEM::UF_Inventory;
        int32_t aiSizeCount[2] = {1, 1};
        ::DoYArc(::DoYArc(::DoYArc(xArc, dwMask), aiSizeCount[0]), aiSizeCount[1]);
        // The cast is needed because DoData takes a non-const pointer; the archive is open for
        // writing here, so the bytes are only read.
        xArc.DoData(const_cast<uint8_t*>(p_krItem.GetBytes()), CGuid::kiBytes);
        xArc.Close();
        // Back to the start after closing the writer; otherwise reading would begin behind the
        // data just written.
        xRecord.Seek(0);
        xArc.OpenRead(&xRecord);
        ApplyUpdate(xArc, dwMask, 0.0);
    }
};

}  // namespace

int main()
{
    static const char* const s_apkTypes[] = {"CHTR", "BLDG", "ANML", "TREE", "VHCL", "STON", "DECO", "SHIP"};
    CObjRenderBenchServices xServices;
    CObjMgr xMgr(xServices);
    CObjRenderBenchRenderer xRenderer;
    CObjRenderBenchEnv xEnv;
    xMgr.SetObjRenderer(&xRenderer);
    xMgr.SetRenderEnv(&xEnv);
    // The fixed seed gives the same layout on each run with the same standard library.
    std::mt19937 xRandom(59);
    // Every object carries this one: the small item ring everywhere.
    auto* pxItem = new CObjRenderBenchObj(CFourCC("ITEM").GetValue());
    CGuid xItemGuid("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // The GUID is set before the item joins the manager, and so before any object carries it.
    pxItem->SetGuid(xItemGuid);
    xMgr.AddObj(pxItem);
    // The upper end is 255.5, so every position falls inside the 256-wide area of shown blocks.
    std::uniform_real_distribution<float> xCoord(0.0f, kiObjRenderBenchBlocks * kfObjRenderBenchBlock - 0.5f);
    for (int i = 0; i < kiObjRenderBenchObjects; ++i) {
        // The types repeat every eight objects, 625 of each.
        auto* pxObj = new CObjRenderBenchObj(CFourCC(s_apkTypes[i % 8]).GetValue());
        xMgr.AddObj(pxObj);
        pxObj->SetPos(xCoord(xRandom), xCoord(xRandom), 18.0f);
        // Every third object has no owner, the others get 0 to 7: object 4 belongs to 4, object 6
        // to nobody, object 8 to 0.
        pxObj->SetOwner(i % 3 == 0 ? -1 : i % 8);
        // The graphic entry is chosen before CreateGfxInstance is called.
        pxObj->SetGraphicSetEntry(0, 0);
        pxObj->CreateGfxInstance();
        pxObj->SetHitable(true);
        pxObj->Carry(xItemGuid);
    }
    xMgr.Render();
    // A copy, so later Render calls leave it alone. Its entries still point at the manager's
    // objects and are usable only until DeleteAllObjs.
    std::vector<CObjMgr::TRenderEntry> vxList = xMgr.GetRenderList();
    std::printf("listed %d of %d objects\n", static_cast<int>(vxList.size()), kiObjRenderBenchObjects);
    // The reference sorts the same entries from the order of an unsorted
    // frame; only the copy and the sort are timed.
    std::shuffle(vxList.begin(), vxList.end(), xRandom);
    // Kept outside the lambda so that its storage is reused from frame to frame.
    std::vector<CObjMgr::TRenderEntry> vxSorted;
    bench::Report(
        "Render 5000 objects", "std::sort", 5,
        [&] {
            for (int i = 0; i < kiObjRenderBenchFrames; ++i) {
                xMgr.Render();
            }
            bench::Keep(xRenderer.m_iDrawn);
        },
        [&] {
            for (int i = 0; i < kiObjRenderBenchFrames; ++i) {
                // Copying brings back the shuffled order; without it, every sort after the first
                // would get sorted input.
                vxSorted = vxList;
                std::sort(vxSorted.begin(), vxSorted.end(),
                          [](const CObjMgr::TRenderEntry& p_krA, const CObjMgr::TRenderEntry& p_krB) {
                              return p_krA.m_iSubPass < p_krB.m_iSubPass;
                          });
                bench::Keep(vxSorted.front().m_iSubPass);
            }
        });
    std::printf("hover test over %d listed objects\n", static_cast<int>(vxList.size()));
    bench::Report(
        "CollectHitList", "ray-box loop", 5,
        [&] {
            for (int i = 0; i < kiObjRenderBenchFrames; ++i) {
                xMgr.CollectHitList(vxList);
            }
            bench::Keep(static_cast<long long>(xMgr.UsePickRecords().size()));
        },
        [&] {
            long long iHits = 0;
            for (int i = 0; i < kiObjRenderBenchFrames; ++i) {
                for (const CObjMgr::TRenderEntry& krEntry : vxList) {
                    Vec3 vFirst;
                    Vec3 vSecond;
                    // Every entry is tested, and its box is fetched again each time. The two
                    // points are required outputs that nothing reads.
                    iHits += Vesk::IntersectRayOBox(xEnv.m_xRay, krEntry.m_pxObj->GetOBox(), vFirst, vSecond) ? 1 : 0;
                }
            }
            bench::Keep(iHits);
        });
    // The objects are deleted while the renderer and environment still exist. Both are declared
    // after xMgr, so they are gone by the time its destructor runs.
    xMgr.DeleteAllObjs();
    return 0;
}
