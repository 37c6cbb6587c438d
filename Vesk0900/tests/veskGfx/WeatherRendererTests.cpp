/*
 * These tests drive the weather renderer without a graphics device: a recorder stands in for the
 * device and keeps the cell draws it receives. The fixture adds a weather manager to a module
 * manager, and Start() creates the renderer around the recorder, so Start() has to run before
 * Present() or any look at the device. A test then writes cells straight into the manager's blocks
 * and presents one pass. Jobs collect in the recorder's sorted list, Flush() merges them, and the
 * resulting DrawCell calls are compared in order. The settings tests use the same path to check
 * clamping and buffer sizes.
 */
#include "VeskTestSupport.h"
#include "veskCore/veskConfig.h"
#include "veskGfx/effects/veskWeatherRenderer.h"

#include "testing/tlLogCapture.h"
#include "yem/yPropDB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Stands in as the start-up error hook while a fixture lives, so a report made by a module ends
// here without effect.
void WeatherRndNoStartup(const char*, int32_t, const char*, int32_t, const char*) {}

// The arguments of one DrawCell call; of the clip plane's four numbers just the last is kept.
struct SWeatherDraw
{
    int32_t m_iMaterial;
    float m_fScale;
    Vec3 m_vPos;
    float m_fPlaneD;
    int32_t m_iFirst;
    int32_t m_iCount;
};

// A sorted list of its own and a buffer of the flakes handed over; the eye
// at the origin.
class CWeatherRndRecorder : public CWeatherRendererDevice
{
public:
    void Bind(CModule*, int32_t) override {}
    void Unbind() override {}
    bool IsLost() const override { return false; }
    bool GetEye(Vec3& po_rvEye) const override
    {
        po_rvEye = Vec3();
        return true;
    }
    // One list is enough here: every registration lands in the same list and gets index 0, the one
    // index GetSortedList() answers.
    int32_t RegisterSortedList(void* p_pOwner, SortedJobCallback p_pfCallback, int32_t p_iCapacity) override
    {
        m_xList.m_pOwner = p_pOwner;
        m_xList.m_pfCallback = p_pfCallback;
        m_xList.SetCapacity(p_iCapacity);
        return 0;
    }
    CSortedJobList* GetSortedList(int32_t p_iIndex) override { return p_iIndex == 0 ? &m_xList : nullptr; }
    void Flush() override
    {
        // MergeSortedJobs() takes a vector of lists, so the single list is copied into one.
        // Clearing the original afterwards lets the next pass start with no old jobs.
        ++m_iFlushes;
        std::vector<CSortedJobList> vxLists(1, m_xList);
        MergeSortedJobs(vxLists, nullptr);
        m_xList.Clear();
    }
    bool CreateFlakes(const SWeatherFlake*, int32_t p_iCount) override
    {
        m_iFlakes = p_iCount;
        ++m_iBuilds;
        return true;
    }
    void ReleaseFlakes() override { m_iFlakes = 0; }
    int32_t GetFlakeCount() const override { return m_iFlakes; }
    void DrawCell(int32_t p_iMaterial, float p_fScale, const Vec3& p_krvPos, const float (&p_krafPlane)[4],
                  int32_t p_iFirst, int32_t p_iCount) override
    {
        m_vxDraws.push_back({p_iMaterial, p_fScale, p_krvPos, p_krafPlane[3], p_iFirst, p_iCount});
    }

    CSortedJobList m_xList;
    int32_t m_iFlakes = 0;
    int32_t m_iBuilds = 0;
    int32_t m_iFlushes = 0;
    std::vector<SWeatherDraw> m_vxDraws;
};

// A weather manager without a device: its blocks are set by hand.
class WeatherRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous hook is kept so that TearDown() can put it back for later tests in the
        // process.
        m_pfBefore = CModuleMgr::SetStartupErrorHook(&WeatherRndNoStartup);
        m_xMgr.SetPassCount(1);
        m_xMgr.AddModule(&m_xWeather, true);
    }
    void TearDown() override
    {
        // Shuts the modules down while the renderer and the weather manager still exist; the
        // module manager was given plain pointers to both.
        m_xMgr.Shutdown();
        CModuleMgr::SetStartupErrorHook(m_pfBefore);
    }
    void Start()
    {
        auto pxDevice = std::make_unique<CWeatherRndRecorder>();
        // Ownership moves to the renderer on the next line, so this plain pointer is valid for as
        // long as m_pxRenderer holds the renderer.
        m_pxDevice = pxDevice.get();
        m_pxRenderer = std::make_unique<CWeatherRenderer>(std::move(pxDevice));
        m_xMgr.AddModuleToPass(0, m_pxRenderer.get(), true);
        m_xMgr.StartModules();
    }
    // Block 0's cell i live at (x, 0, 0) with the flakes given.
    void Cell(int32_t p_iCell, float p_fX, int32_t p_iFlakes, int32_t p_iFirst = 0)
    {
        SWeatherCell& rxCell = m_xWeather.Blocks()[0].m_vxCells[static_cast<size_t>(p_iCell)];
        rxCell.m_bFree = false;
        rxCell.m_vPos = Vec3(p_fX, 0.0f, 0.0f);
        rxCell.m_iFlakes = p_iFlakes;
        rxCell.m_iFirstFlake = p_iFirst;
    }
    void Present()
    {
        // The clip plane is expected to follow this level: 16 here turns up as -16 in the recorded
        // plane.
        m_xRCtx.m_fSeaLevel = 16.0f;
        m_pxRenderer->PresentPass(m_xCtx, m_xRCtx);
    }

    vesktest::CEngineConfig m_xConfig{"weatherrnd"};
    CModuleMgr::StartupErrorHook m_pfBefore = nullptr;
    CModuleMgr m_xMgr;
    CWeatherManager m_xWeather;
    CWeatherRndRecorder* m_pxDevice = nullptr;
    std::unique_ptr<CWeatherRenderer> m_pxRenderer;
    CUpdateContext m_xCtx;
    CRenderContext m_xRCtx;
};

}  // namespace

TEST_F(WeatherRendererTest, SettingsAreReadWithinTheirBounds)
{
    tltest::CLogCapture xLog;
    struct SCase
    {
        int32_t m_iFlakes;
        int32_t m_iLimit;
        int32_t m_iReadFlakes;
        int32_t m_iReadLimit;
    };
    // Flake counts are held to 400..65536 and job limits to 64..256. So 100 is raised to 400, 1000
    // is lowered to 256, 200 passes unchanged, and -5 ends at both lower bounds.
    const SCase axCases[] = {
        {100, 10, 400, 64}, {8000, 1000, 8000, 256}, {1 << 30, 200, 65536, 200}, {-5, -5, 400, 64}};
    Start();
    CPropDB xDB;
    CPropDB::CNode* pxNode = xDB.GetRoot()->FindPath("WeatherRenderer", true);
    for (const SCase& krCase : axCases) {
        pxNode->SetValueI("NumWeatherFlakes", krCase.m_iFlakes);
        pxNode->SetValueI("WeatherBlocksPerFrameLimit", krCase.m_iLimit);
        m_pxRenderer->ReadConfig(pxNode);
        EXPECT_EQ(m_pxRenderer->GetFlakeCount(), krCase.m_iReadFlakes) << krCase.m_iFlakes;
        EXPECT_EQ(m_pxDevice->GetFlakeCount(), krCase.m_iReadFlakes) << krCase.m_iFlakes;
        EXPECT_EQ(m_pxRenderer->GetJobLimit(), krCase.m_iReadLimit) << krCase.m_iLimit;
        EXPECT_EQ(m_pxDevice->m_xList.GetCapacity(), krCase.m_iReadLimit) << krCase.m_iLimit;
    }
    EXPECT_TRUE(tltest::CLogCapture::Has("WeatherBlocksPerFrameLimit 1000 read as 256"));
    EXPECT_TRUE(tltest::CLogCapture::Has("NumWeatherFlakes 1073741824 read as 65536"));
}

TEST_F(WeatherRendererTest, FlakeSizesRiseWithTheIndexInsideAUnitCube)
{
    Start();
    const std::vector<SWeatherFlake>& krvxFlakes = m_pxRenderer->GetFlakes();
    // The test sets no count of its own, so 8000 is what starting the renderer gives.
    ASSERT_EQ(krvxFlakes.size(), 8000u);
    EXPECT_FLOAT_EQ(krvxFlakes[0].m_fSize, 0.1f);
    // Half way up the index the size is 0.1 + 0.45 = 0.55; the last flake gets 0.1 + 7999 x 0.9 /
    // 8000, just under 1.
    EXPECT_FLOAT_EQ(krvxFlakes[4000].m_fSize, 0.1f + 4000.0f * 0.9f / 8000.0f);
    EXPECT_LT(krvxFlakes.back().m_fSize, 1.0f);
    for (size_t i = 1; i < krvxFlakes.size(); ++i) {
        ASSERT_GT(krvxFlakes[i].m_fSize, krvxFlakes[i - 1].m_fSize);
        ASSERT_LE(std::abs(krvxFlakes[i].m_fX), 0.5f);
        ASSERT_LE(std::abs(krvxFlakes[i].m_fZ), 0.5f);
        ASSERT_EQ(krvxFlakes[i].m_iColour, 0xFFFFFFFFu);
    }
    // A device reset gives the configured count again.
    m_pxRenderer->OnResetReleaseRessources();
    EXPECT_EQ(m_pxDevice->GetFlakeCount(), 0);
    m_pxRenderer->OnResetRecreateRessources();
    EXPECT_EQ(m_pxDevice->GetFlakeCount(), 8000);
}

TEST_F(WeatherRendererTest, LiveCellsWithFlakesAreDrawnFarthestFirstAndClipped)
{
    Start();
    m_xWeather.Enable(true);
    // Cell 0 is nearest and must come last; cell 2 is live but has no flakes, so two draws remain
    // from three cells.
    Cell(0, 10.0f, 5, 3);
    Cell(1, 30.0f, 7, 7990);
    Cell(2, 20.0f, 0);
    m_xWeather.Blocks()[0].m_iTexture = 42;
    Present();
    ASSERT_EQ(m_pxDevice->m_vxDraws.size(), 2u);
    EXPECT_FLOAT_EQ(m_pxDevice->m_vxDraws[0].m_vPos.x, 30.0f);
    EXPECT_FLOAT_EQ(m_pxDevice->m_vxDraws[1].m_vPos.x, 10.0f);
    EXPECT_EQ(m_pxDevice->m_vxDraws[1].m_iMaterial, 42);
    EXPECT_FLOAT_EQ(m_pxDevice->m_vxDraws[1].m_fScale, 64.0f);
    EXPECT_FLOAT_EQ(m_pxDevice->m_vxDraws[1].m_fPlaneD, -16.0f);
    EXPECT_EQ(m_pxDevice->m_vxDraws[1].m_iFirst, 3);
    EXPECT_EQ(m_pxDevice->m_vxDraws[1].m_iCount, 5);
    // A run past the buffer's end is cut at it.
    EXPECT_EQ(m_pxDevice->m_vxDraws[0].m_iFirst, 7990);
    // 7990 + 7 = 7997 still fits into 8000 flakes, so the count is whole. With 400 flakes, further
    // down, the same run starts beyond the end and becomes one flake at index 399.
    EXPECT_EQ(m_pxDevice->m_vxDraws[0].m_iCount, 7);
    CPropDB xDB;
    CPropDB::CNode* pxNode = xDB.GetRoot()->FindPath("WeatherRenderer", true);
    pxNode->SetValueI("NumWeatherFlakes", 400);
    m_pxRenderer->ReadConfig(pxNode);
    // The recorder appends, so the draws of the first pass must go before the second is counted.
    m_pxDevice->m_vxDraws.clear();
    Present();
    ASSERT_EQ(m_pxDevice->m_vxDraws.size(), 2u);
    EXPECT_EQ(m_pxDevice->m_vxDraws[0].m_iFirst, 399);
    EXPECT_EQ(m_pxDevice->m_vxDraws[0].m_iCount, 1);
}

TEST_F(WeatherRendererTest, ADisabledManagerLeavesTheListAndAFullListKeepsTheNearest)
{
    Start();
    Cell(0, 10.0f, 5);
    Present();
    // Not even a flush is expected while the manager is disabled, although cell 0 is live.
    EXPECT_EQ(m_pxDevice->m_iFlushes, 0);
    EXPECT_TRUE(m_pxDevice->m_vxDraws.empty());

    m_xWeather.Enable(true);
    // 16 blocks x 48 cells beyond the 256 jobs: the 256 nearest are drawn.
    int32_t iCell = 0;
    for (SWeatherBlock& rxBlock : m_xWeather.Blocks()) {
        for (SWeatherCell& rxCell : rxBlock.m_vxCells) {
            rxCell.m_bFree = false;
            rxCell.m_iFlakes = 1;
            // 7919 and 768 share no factor, so the 768 cells take the distances 1 to 768 once each
            // in scrambled order: cell 0 gets 1, cell 1 gets 240. The list therefore cannot pass
            // by simply keeping the first 256 jobs.
            rxCell.m_vPos = Vec3(static_cast<float>(1 + (iCell * 7919) % 768), 0.0f, 0.0f);
            ++iCell;
        }
    }
    Present();
    ASSERT_EQ(m_pxDevice->m_vxDraws.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        // Farthest first among those kept: draw 0 is at 256 and draw 255 at 1.
        EXPECT_FLOAT_EQ(m_pxDevice->m_vxDraws[i].m_vPos.x, static_cast<float>(256 - i)) << i;
    }
}
