// The scenery manager's Render of 20,000 records on a 64 x 64 grid, 6 x 6
// blocks in view (64 cells walked), into a counting renderer, against a loop
// over every record with the same view test and the same draws. Target: at
// most 0.3x.
#include "benchHarness.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnObjRenderIf.h"
#include "clnObjects/clnObjSupport.h"
#include "zem/zemCmdObj.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Feeds the same random records to the scenery manager and to a flat list, draws both with one
// view, and compares draws as well as time. The manager gets its grid and records through its
// normal messages, and the flat list is then copied back out of it. Two counting renderers gather
// the number of draws and a checksum. The ratio is printed after these agree, so a fast but wrong
// Render ends in an error and not in a good figure.
constexpr int32_t kiRecords = 20000;
constexpr int32_t kiSide = 64;
constexpr int32_t kiEntry = 1 << 16;

class BenchGfx : public cln::IIdiObjGfx
{
public:
    bool IsValidEntry(int32_t p_iId) const override { return p_iId == kiEntry || p_iId == 0; }
    bool IsUsableEntry(int32_t p_iId) const override { return IsValidEntry(p_iId); }
    int32_t GetDescID(int32_t p_iId) const override { return p_iId; }
    bool GetEntryBox(int32_t, int32_t, Vesk::CAABox& po_rxBox) const override
    {
        po_rxBox = Vesk::CAABox(Vec3(-1.0f, -1.0f, 0.0f), Vec3(2.0f, 2.0f, 3.0f));
        return true;
    }
};

// The view holds the world square of blocks 20..25; boxes whose origin lies
// there are at distance 50.
class BenchView : public cln::IIdiObjView
{
public:
    // The square runs from 640 up to but not including 832. The high end uses 26 because block 25
    // is still in view and ends at 26 * 32.
    static constexpr float kfLow = 20.0f * 32.0f;
    static constexpr float kfHigh = 26.0f * 32.0f;

    bool IsLevelEditor() override { return false; }
    bool IsVideoPlaying() override { return false; }
    bool GetVisibleBlockRange(YRct& po_rxBlocks) override
    {
        // Both corners are inclusive: 20 to 25 is six blocks each way, the same square as kfLow to
        // kfHigh.
        po_rxBlocks = YRct(20, 20, 25, 25);
        return true;
    }
    Vec3 GetCameraEye() override { return Vec3(736.0f, 600.0f, 60.0f); }
    int32_t GetLodLevel(float p_fDistance) override { return p_fDistance < 60.0f ? 0 : 1; }
    float GetBoxDistance(const Vesk::COBox& p_krBox) override
    {
        const Vec3& krvO = p_krBox.m_vOrigin;
        // A negative distance means out of view. An origin at x = 832 already counts as outside,
        // as the upper bound is exclusive.
        return krvO.x >= kfLow && krvO.x < kfHigh && krvO.y >= kfLow && krvO.y < kfHigh ? 50.0f : -1.0f;
    }
    // Above the fixed 50 of GetBoxDistance, so boxes in view are not cut by distance.
    float GetMaxViewDistance() override { return 150.0f; }
};

class CountingRenderer : public cln::IObjRenderer
{
public:
    void SetRenderMode(int32_t p_iMode) override { m_iSum += p_iMode; }
    void RenderComponent(const cln::TObjDrawCall&) override {}
    void RenderObject(int32_t p_iGfxID, const Mat4& p_krMatrix) override
    {
        ++m_iDrawn;
        // Mixes in the graphic and one matrix element, so equal draw counts with different poses
        // still show up. The element is cut to a whole number before adding, which makes the sum
        // independent of draw order; the manager and the flat list may visit records differently.
        m_iSum += p_iGfxID + static_cast<long long>(p_krMatrix.At(3, 0));
    }
    bool GetLinkPose(const CObj&, int32_t, Mat4&) override { return false; }
    void BeginBatch() override {}
    void FlushBatch() override {}
    bool IsInHitTestList(const CObj&) override { return false; }
    bool HitTestMesh(const CObj&, bool) override { return false; }
    void SetHitResult(const CObj&, bool) override {}
    const std::vector<cln::TObjHeatSource>& GetHeatSources() const override { return m_vxHeat; }

    long long m_iDrawn = 0;
    long long m_iSum = 0;
    std::vector<cln::TObjHeatSource> m_vxHeat;
};

}  // namespace

int main()
{
    std::mt19937 xGen(11);
    // Ends just short of 64 * 32 = 2048, the far edge of the grid, so that no record falls outside
    // the last block.
    std::uniform_real_distribution<float> xCoord(0.0f, kiSide * 32.0f - 0.01f);
    DynArray<ZEM::CIdiObj> vxRecords;
    for (int32_t i = 0; i < kiRecords; ++i) {
        vxRecords.AddEntry(ZEM::CIdiObj(Vec3(xCoord(xGen), xCoord(xGen), 4.0f), Quat(), YStr(), kiEntry));
    }
    BenchGfx xGfx;
    cln::CIdiObjMgrClient xMgr;
    xMgr.SetGfx(&xGfx);
    CEvtPointer xGrid;
    CEvtPointer xAll;
    // The grid message is handled before the records that are to be placed in it. The || chain
    // stops at the first failure, and the final count catches records that were dropped on the
    // way.
    if (!ZEM::BuildSIObjCmd2(xGrid, kiSide, kiSide) || !ZEM::BuildSIObjCmd4(xAll, vxRecords) ||
        !xMgr.HandleMessage(*xGrid) || !xMgr.HandleMessage(*xAll) || xMgr.GetNumRecords() != kiRecords) {
        std::printf("idiobj_bench: the records did not arrive\n");
        return 1;
    }
    // The reference keeps the same records, boxes included, in one list.
    std::vector<ZEM::CIdiObj> vxFlat;
    for (int32_t i = 0; i < kiRecords; ++i) {
        // Taken from the manager and not from vxRecords, so the reference tests the very boxes
        // that Render uses.
        vxFlat.push_back(*xMgr.GetRecord(i));
    }
    BenchView xView;
    CountingRenderer xOurs;
    CountingRenderer xRef;
    auto fnOurs = [&] {
        for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
            xMgr.Render(xView, &xOurs);
        }
    };
    auto fnRef = [&] {
        const Vec3 kvEye = xView.GetCameraEye();
        for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
            for (const ZEM::CIdiObj& krRecord : vxFlat) {
                const Vec3 kvTo(krRecord.m_vPos.x - kvEye.x, krRecord.m_vPos.y - kvEye.y, krRecord.m_vPos.z - kvEye.z);
                // The level comes from the distance between eye and record position, while the
                // view test below uses the box distance.
                const int32_t iLod = xView.GetLodLevel(std::sqrt(kvTo.x * kvTo.x + kvTo.y * kvTo.y + kvTo.z * kvTo.z));
                const float kfDistance = xView.GetBoxDistance(krRecord.m_xBox);
                if (!xGfx.IsValidEntry(krRecord.m_iGraphic) || kfDistance < 0.0f ||
                    kfDistance > xView.GetMaxViewDistance()) {
                    continue;
                }
                Mat4 xWorld;
                cln::ObjPoseMatrix(krRecord.m_xRot, 1.0f, krRecord.m_vPos, xWorld);
                xRef.SetRenderMode(iLod);
                xRef.RenderObject(xGfx.GetDescID(krRecord.m_iGraphic), xWorld);
            }
        }
    };
    const double kfOurs = bench::BestSeconds(5, fnOurs);
    const double kfRef = bench::BestSeconds(5, fnRef);
    // Both sides must have run the same number of frames for the totals to match. The zero test is
    // needed because two sides that drew nothing would agree as well.
    if (xOurs.m_iDrawn != xRef.m_iDrawn || xOurs.m_iSum != xRef.m_iSum || xOurs.m_iDrawn == 0) {
        std::printf("idiobj_bench: draws differ (%lld against %lld)\n", xOurs.m_iDrawn, xRef.m_iDrawn);
        return 1;
    }
    bench::PrintRatio("CIdiObjMgrClient::Render", "every record", kfOurs, kfRef);
    // 100 is the 5 runs times the 20 frames in each lambda; a change to either number has to be
    // made here too.
    std::printf("%lld draws a frame; target at most 0.3x\n", xOurs.m_iDrawn / 100);
    return 0;
}
