/*
 * Tests the cloud layer at two depths. The fixture tests go through configuration: images are
 * written to a temporary directory, a property node is filled, ReadConfig loads masks, materials
 * and banks through a fake host, and Update turns elapsed time into simulation steps. The
 * CloudSimTest cases skip all that and call SimulateBank on a hand-built bank with a mask of known
 * values. Seeding comes before the random draws, so a failure repeats, and the log capture lets
 * the fixture tests check which message a rejected input produced.
 */
#include "veskGfx/objrender/veskCloudLayer.h"

#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "yem/yRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Stands in for the host the layer asks for paths and materials. Names resolve inside one
// directory, and the order of the material requests is kept so a test can compare it.
class CCloudTestHost : public ICloudLayerHost
{
public:
    explicit CCloudTestHost(const std::string& p_krDir) : m_sDir(p_krDir) {}

    bool CloudTexturesStarted() const override { return m_bStarted; }
    YStr ResolveCloudPath(const char* p_pkName) const override
    {
        YStr sPath;
        // A name that can't be confined to the directory gives an empty path, which is how
        // "../outside.tga" comes to be refused in the load test.
        return YConfinePath(m_sDir.c_str(), p_pkName, sPath) ? sPath : YStr();
    }
    int32_t GetCloudMaterial(const YStr& p_krName) override
    {
        m_vsMaterials.push_back(p_krName.c_str());
        // The name is already stored, so the first request gets 100, the second 101.
        return 100 + static_cast<int32_t>(m_vsMaterials.size()) - 1;
    }

    std::string m_sDir;
    // Setting this to false before ReadConfig holds the load back, leaving the layer enabled with
    // NeedsLoad still true.
    bool m_bStarted = true;
    std::vector<std::string> m_vsMaterials;
};

// Writes a square image of one colour, creating the parent directories first. Returns false when
// the image can't be created or saved, so callers wrap it in ASSERT_TRUE.
bool CloudWriteImage(const std::filesystem::path& p_krPath, int32_t p_iBits, uint32_t p_iColor, int32_t p_iSize = 8)
{
    std::filesystem::create_directories(p_krPath.parent_path());
    YImage xImage;
    if (!xImage.Create(p_iSize, p_iSize, p_iBits)) {
        return false;
    }
    // Every pixel the colour's low bytes, whatever the depth.
    const uint32_t iBytes = xImage.GetBytesPerPixel();
    for (int32_t i = 0; i < p_iSize * p_iSize; ++i) {
        for (uint32_t b = 0; b < iBytes; ++b) {
            // Lowest byte first: 0x00996633 at 24 bits is stored as 33, 66, 99, which puts 0x99 in
            // the third byte, the one the masks are expected to read as red.
            xImage.GetPixels()[static_cast<size_t>(i) * iBytes + b] = static_cast<uint8_t>(p_iColor >> (8 * b));
        }
    }
    return xImage.SaveTGA(p_krPath.string().c_str());
}

// Seeds both the C library generator and g_xRandom, so the draws repeat whichever of the two the
// code under test uses.
void CloudSeed(uint32_t p_iSeed)
{
    std::srand(p_iSeed);
    g_xRandom.Seed(p_iSeed);
}

SCloudMask CloudUniformMask(int32_t p_iSize, float p_fValue)
{
    SCloudMask xMask;
    xMask.m_iWidth = xMask.m_iHeight = p_iSize;
    // The cell count has to agree with the grid length, since the struct is filled by hand here
    // and not by the loader.
    xMask.m_iCells = p_iSize * p_iSize;
    xMask.m_vfGrid.assign(static_cast<size_t>(xMask.m_iCells), p_fValue);
    return xMask;
}

SCloud CloudAt(float p_fX, float p_fY)
{
    SCloud xCloud;
    xCloud.m_fX = p_fX;
    xCloud.m_fY = p_fY;
    xCloud.m_fSize = 50.0f;
    return xCloud;
}

// Returns the level of the first captured record whose channel and whole text match, or -1 when
// there is none, so a missing message fails a level comparison.
int32_t CloudLogLevel(const std::string& p_krText)
{
    for (const tltest::CLogLine& krLine : tltest::CLogCapture::Records()) {
        if (krLine.m_sChannel == CCloudLayer::kpkChannel && krLine.m_sText == p_krText) {
            return krLine.m_iLevel;
        }
    }
    return -1;
}

// A layer with one mask and one material for driving banks directly.
struct SCloudSim
{
    CCloudLayer m_xLayer;
    SCloudBank m_xBank;

    explicit SCloudSim(const SCloudMask& p_krMask)
    {
        // No host is needed because ReadConfig is never called here. The mask and material are
        // pushed in directly, and the bank points at mask 0.
        m_xLayer.Init(nullptr);
        m_xLayer.Masks().push_back(p_krMask);
        m_xLayer.Materials().push_back(7);
        m_xBank.m_iMask = 0;
    }
};

class CloudLayerTest : public ::testing::Test
{
protected:
    // m_xHost takes its path from m_xDir, so m_xDir must stay declared before it: members are
    // initialised in declaration order.
    CloudLayerTest() : m_xDir("cloudlayer"), m_xHost(m_xDir.Path().string()) { CloudSeed(1234); }

    CPropDB::CNode* Node(int32_t p_iEnable, int32_t p_iCount = 2)
    {
        CPropDB::CNode* pxNode = m_xDB.FindNode("CloudSim", true);
        pxNode->SetValueI("Enable", p_iEnable);
        pxNode->SetValueI("CloudCount", p_iCount);
        return pxNode;
    }
    void WriteDefaults()
    {
        ASSERT_TRUE(CloudWriteImage(m_xDir / "sky/cloudmask00.tga", 32, 0xFFFFFFFFu));
        ASSERT_TRUE(CloudWriteImage(m_xDir / "sky/cloud00.tga", 32, 0xFFFFFFFFu));
    }

    tltest::CTempDir m_xDir;
    CCloudTestHost m_xHost;
    CPropDB m_xDB;
    tltest::CLogCapture m_xLog;
};

}  // namespace

TEST_F(CloudLayerTest, DisabledLayerHasNoBanksAndWritesOnlyEnable)
{
    WriteDefaults();
    CCloudLayer xLayer;
    xLayer.Init(&m_xHost);
    CPropDB::CNode* pxNode = m_xDB.FindNode("CloudSim", true);
    pxNode->SetValueI("Enable", 0);
    xLayer.ReadConfig(pxNode);
    EXPECT_FALSE(xLayer.IsEnabled());
    EXPECT_EQ(xLayer.GetCloudHeight(), 0.0f);
    EXPECT_EQ(xLayer.GetCloudCount(), 0);
    EXPECT_EQ(xLayer.Update(), 0);
    EXPECT_TRUE(xLayer.Banks().empty());
    EXPECT_EQ(pxNode->Find("CloudMask_00"), nullptr) << "names are read only when enabled";
    CPropDB::CNode* pxOut = m_xDB.FindNode("Written", true);
    EXPECT_TRUE(xLayer.WriteConfig(pxOut));
    ASSERT_EQ(pxOut->NumChildren(), 1);
    // The fallback 7 tells a stored 0 apart from a missing key.
    EXPECT_EQ(pxOut->GetValueI("Enable", 7), 0);
}

TEST_F(CloudLayerTest, EnabledReadAddsTheDefaultsUnderTheirStoredKeys)
{
    // With textures not started the read can't load, so this test needs no image files and can
    // look at the configuration alone.
    m_xHost.m_bStarted = false;
    CCloudLayer xLayer;
    xLayer.Init(&m_xHost);
    CPropDB::CNode* pxNode = m_xDB.FindNode("CloudSim", true);
    pxNode->SetValueI("Enable", 1);
    // Index 0 is stored as "CloudTexture_00", but indexes 1 to 9 use the spelling "CloudTextuer_".
    // Correcting it would orphan stored settings, so the other spelling at index 4 is expected to
    // be ignored.
    pxNode->SetValueS("CloudTextuer_03", "sky/third.tga");
    pxNode->SetValueS("CloudTexture_04", "sky/ignored.tga");
    xLayer.ReadConfig(pxNode);
    EXPECT_TRUE(xLayer.IsEnabled() && xLayer.NeedsLoad());
    EXPECT_EQ(xLayer.GetCloudHeight(), 100.0f);
    EXPECT_EQ(xLayer.GetCloudCount(), 60);
    EXPECT_STREQ(xLayer.GetMaskName(0).c_str(), "sky/cloudmask00.tga");
    EXPECT_STREQ(xLayer.GetTextureName(0).c_str(), "sky/cloud00.tga");
    EXPECT_STREQ(xLayer.GetTextureName(3).c_str(), "sky/third.tga");
    EXPECT_TRUE(xLayer.GetTextureName(4).IsEmpty());
    EXPECT_NE(pxNode->Find("CloudTexture_00"), nullptr);
    EXPECT_NE(pxNode->Find("CloudTextuer_09"), nullptr);
    EXPECT_EQ(pxNode->Find("CloudTexture_01"), nullptr);
    EXPECT_TRUE(xLayer.Banks().empty()) << "loads on the first update";

    // An oversized count is cut to kiMaxBanks and the log quotes the requested value. The cut
    // value is also what WriteConfig stores below.
    pxNode->SetValueI("CloudCount", 5000);
    xLayer.ReadConfig(pxNode);
    EXPECT_EQ(xLayer.GetCloudCount(), CCloudLayer::kiMaxBanks);
    EXPECT_TRUE(tltest::CLogCapture::Has("CloudCount 5000"));

    CPropDB::CNode* pxOut = m_xDB.FindNode("Written", true);
    xLayer.WriteConfig(pxOut);
    // The mask and texture names that the read added to the source node are not written out.
    EXPECT_EQ(pxOut->NumChildren(), 3);
    EXPECT_EQ(pxOut->GetValueI("CloudCount", 0), CCloudLayer::kiMaxBanks);
}

TEST_F(CloudLayerTest, LoadBuildsBanksOnceAndReadsMaskRedBytes)
{
    // Five mask names are configured and two survive: the 24 and 32 bit images load, while the 16
    // bit one, the missing one and the one outside the directory are dropped without disabling the
    // layer.
    ASSERT_TRUE(CloudWriteImage(m_xDir / "sky/cloudmask00.tga", 24, 0x00996633u));
    ASSERT_TRUE(CloudWriteImage(m_xDir / "m/b.tga", 32, 0xFFCC6633u, 4));
    ASSERT_TRUE(CloudWriteImage(m_xDir / "m/c16.tga", 16, 0x7FFFu, 4));
    ASSERT_TRUE(CloudWriteImage(m_xDir / "sky/cloud00.tga", 32, 0xFFFFFFFFu));
    CPropDB::CNode* pxNode = Node(1, 3);
    pxNode->SetValueS("CloudMask_01", "m/b.tga");
    pxNode->SetValueS("CloudMask_02", "m/c16.tga");
    pxNode->SetValueS("CloudMask_03", "m/missing.tga");
    pxNode->SetValueS("CloudMask_04", "../outside.tga");
    pxNode->SetValueS("CloudTextuer_01", "sky/missing.tga");
    CCloudLayer xLayer;
    xLayer.Init(&m_xHost);
    xLayer.ReadConfig(pxNode);
    ASSERT_TRUE(xLayer.IsEnabled());
    EXPECT_FALSE(xLayer.NeedsLoad());
    ASSERT_EQ(xLayer.Masks().size(), 2u);
    EXPECT_EQ(xLayer.Masks()[0].m_iCells, 64);
    // The byte is scaled to 0..1: 0x99 is 153, and 153 / 255 is 0.6. The second mask gives 204 /
    // 255, or 0.8.
    EXPECT_FLOAT_EQ(xLayer.Masks()[0].At(3, 5), 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(xLayer.Masks()[1].At(0, 0), 0xCC / 255.0f);
    EXPECT_TRUE(tltest::CLogCapture::Has("c16.tga\" has 2 bytes per pixel"));
    EXPECT_TRUE(tltest::CLogCapture::Has("\"../outside.tga\" refused"));
    // The configured name, not the resolved path; a missing file is skipped.
    EXPECT_EQ(m_xHost.m_vsMaterials, std::vector<std::string>{"sky/cloud00.tga"});
    ASSERT_EQ(xLayer.Banks().size(), 3u);
    for (const SCloudBank& krBank : xLayer.Banks()) {
        EXPECT_TRUE(std::fabs(krBank.m_fX) <= 1000.0f + 50.0f && std::fabs(krBank.m_fY) <= 1000.0f + 50.0f);
        EXPECT_FALSE(krBank.m_vxClouds.empty()) << "the warm-up populates the banks";
        EXPECT_EQ(krBank.m_vWind.y, 0.0f);
        for (const SCloud& krCloud : krBank.m_vxClouds) {
            EXPECT_EQ(krCloud.m_iMaterial, 100);
        }
    }
    // A second read of a loaded layer must not append to the banks, masks or materials.
    xLayer.ReadConfig(pxNode);
    EXPECT_EQ(xLayer.Banks().size(), 3u);
    EXPECT_EQ(xLayer.Masks().size(), 2u);
    EXPECT_EQ(xLayer.Materials().size(), 1u);
}

TEST_F(CloudLayerTest, LoadFailuresDisableTheLayer)
{
    CCloudLayer xLayer;
    xLayer.Init(&m_xHost);
    xLayer.ReadConfig(Node(1));
    EXPECT_FALSE(xLayer.IsEnabled());
    EXPECT_EQ(CloudLogLevel("Can't load masks"), kiLogWarn);

    ASSERT_TRUE(CloudWriteImage(m_xDir / "sky/cloudmask00.tga", 32, 0xFFFFFFFFu));
    // Drops the records of the first attempt, so the next level check sees only the second one.
    tltest::CLogCapture::Clear();
    // The same layer can be switched on again by another read. This time the masks load and the
    // missing texture is what disables it.
    xLayer.ReadConfig(Node(1));
    EXPECT_FALSE(xLayer.IsEnabled());
    EXPECT_EQ(CloudLogLevel("Can't load textures"), kiLogError);
    EXPECT_EQ(xLayer.Masks().size(), 1u) << "the masks stay";
    EXPECT_TRUE(xLayer.Banks().empty());
    EXPECT_EQ(xLayer.Update(), 0);
}

TEST_F(CloudLayerTest, UpdateStepsOncePerFiveSecondsAtMostTen)
{
    WriteDefaults();
    CCloudLayer xLayer;
    xLayer.Init(&m_xHost);
    xLayer.ReadConfig(Node(1, 1));
    ASSERT_TRUE(xLayer.IsEnabled());
    // The expected counts follow the time since the previous Update, with the remainder dropped.
    // The first call only sets the base; 1009 is 4.1 after 1004.9 and gives 0, although 9 have
    // passed since 1000. 1014 is 5 later and gives 1, 1024.5 is 10.5 later and gives 2. The jump
    // to 2000 would be 195 steps and is cut to 10. Going back to 1500 gives 0 but moves the base,
    // so 1530 gives 30 / 5 = 6.
    const struct
    {
        float m_fTime;
        int32_t m_iSteps;
    } axCases[] = {{1000.0f, 0}, {1004.9f, 0},  {1009.0f, 0}, {1014.0f, 1},
                   {1024.5f, 2}, {2000.0f, 10}, {1500.0f, 0}, {1530.0f, 6}};
    for (const auto& krCase : axCases) {
        xLayer.SetTime(krCase.m_fTime);
        EXPECT_EQ(xLayer.Update(), krCase.m_iSteps) << krCase.m_fTime;
    }
}

TEST(CloudSimTest, BankDriftsWithItsWindAlongXAndHeight)
{
    SCloudSim xSim(CloudUniformMask(8, 0.0f));
    xSim.m_xBank.m_vVelocity = Vec3(1.0f, 2.0f, 3.0f);
    xSim.m_xBank.m_vWind = Vec3(0.5f, 0.0f, -0.5f);
    xSim.m_xLayer.SimulateBank(xSim.m_xBank);
    EXPECT_FLOAT_EQ(xSim.m_xBank.m_fX, 0.1f);
    EXPECT_FLOAT_EQ(xSim.m_xBank.m_fY, 0.2f);
    EXPECT_FLOAT_EQ(xSim.m_xBank.m_fHeight, 0.3f);
    // The velocity is scaled by 0.1, added to the position, then blended as 95% itself and 5%
    // wind. For x that is 0.1 * 0.95 + 0.5 * 0.05 = 0.12, for z 0.3 * 0.95 - 0.5 * 0.05 = 0.26.
    // With no wind, y is just 0.2 * 0.95 = 0.19.
    EXPECT_FLOAT_EQ(xSim.m_xBank.m_vVelocity.x, 0.12f);
    EXPECT_FLOAT_EQ(xSim.m_xBank.m_vVelocity.y, 0.19f);
    EXPECT_FLOAT_EQ(xSim.m_xBank.m_vVelocity.z, 0.26f);
}

TEST(CloudSimTest, SpawnsOnlyOnCellsAboveTheThresholdAndBelowSeventyFive)
{
    const struct
    {
        float m_fValue;
        size_t m_iStart;
        bool m_bSpawns;
    } axCases[] = {{0.35f, 0, false}, {0.36f, 0, true}, {1.0f, 75, false}, {1.0f, 74, true}};
    for (const auto& krCase : axCases) {
        CloudSeed(99);
        SCloudSim xSim(CloudUniformMask(400, krCase.m_fValue));
        for (size_t i = 0; i < krCase.m_iStart; ++i) {
            // Off the mask, so the crowd score never stops a spawn.
            xSim.m_xBank.m_vxClouds.push_back(CloudAt(1000.0f + 50.0f * static_cast<float>(i), 0.0f));
        }
        xSim.m_xLayer.SimulateBank(xSim.m_xBank);
        EXPECT_EQ(xSim.m_xBank.m_vxClouds.size(), krCase.m_iStart + (krCase.m_bSpawns ? 1 : 0)) << krCase.m_fValue;
        if (krCase.m_bSpawns) {
            // A new cloud is appended at the back, fully transparent so that it fades in. Its
            // rotation is negative exactly when its x is negative.
            const SCloud& krNew = xSim.m_xBank.m_vxClouds.back();
            EXPECT_EQ(krNew.m_fAlpha, 0.0f);
            EXPECT_TRUE(krNew.m_fSize >= 35.0f && krNew.m_fSize < 105.0f);
            EXPECT_TRUE(krNew.m_iAge >= 0 && krNew.m_iAge <= 255);
            EXPECT_EQ(krNew.m_iMaterial, 7);
            EXPECT_EQ(krNew.m_fRotationSpeed < 0.0f, krNew.m_fX < 0.0f);
        }
    }
}

TEST(CloudSimTest, ACloudWhoseTargetCellIsEmptyOrOutsideStays)
{
    // Moving by +0.1 along x leaves the only positive cell.
    SCloudMask xHole = CloudUniformMask(4, 0.0f);
    // Row 2, column 2 covers x and y from 0 to 1 because the mask is centred on the bank. A cloud
    // at 0.95 moves to 1.05, in column 3, whose value is 0.
    xHole.m_vfGrid[2 * 4 + 2] = 1.0f;
    // The move ends at x 2.05, beyond the last column whether the half width of three cells counts
    // as 1 or 1.5. The 0.02 of drift noise is too small to bring it back.
    SCloudMask xEdge = CloudUniformMask(3, 1.0f);
    const struct
    {
        const char* m_pkName;
        SCloudMask m_xMask;
        float m_fX;
    } axCases[] = {{"empty cell", xHole, 0.95f}, {"outside", xEdge, 1.95f}};
    for (const auto& krCase : axCases) {
        for (uint32_t iSeed = 0; iSeed < 20; ++iSeed) {
            CloudSeed(iSeed);
            SCloudSim xSim(krCase.m_xMask);
            SCloud xCloud = CloudAt(krCase.m_fX, 0.5f);
            xCloud.m_vVelocity = Vec3(0.1f, 0.0f, 0.0f);
            xSim.m_xBank.m_vxClouds.push_back(xCloud);
            xSim.m_xLayer.SimulateBank(xSim.m_xBank);
            // The full mask allows spawns, but they go to the back, so the front is still the
            // cloud under test. A refused move must leave its velocity untouched too, hence the
            // exact comparisons.
            const SCloud& krAfter = xSim.m_xBank.m_vxClouds.front();
            EXPECT_EQ(krAfter.m_fX, krCase.m_fX) << krCase.m_pkName;
            EXPECT_EQ(krAfter.m_fY, 0.5f) << krCase.m_pkName;
            EXPECT_EQ(krAfter.m_vVelocity.x, 0.1f) << krCase.m_pkName;
        }
    }
}

TEST(CloudSimTest, AgeTwoHundredFadesOutAfterFourHundredOneStepsBelowOne)
{
    CloudSeed(5);
    // 0.3 everywhere: the cloud may move, nothing spawns.
    SCloudSim xSim(CloudUniformMask(64, 0.3f));
    SCloud xCloud = CloudAt(0.0f, 0.0f);
    xCloud.m_iAge = 200;
    xSim.m_xBank.m_vxClouds.push_back(xCloud);
    float fPrevious = 0.0f;
    for (int32_t iStep = 1; iStep <= 401; ++iStep) {
        xSim.m_xLayer.SimulateBank(xSim.m_xBank);
        ASSERT_EQ(xSim.m_xBank.m_vxClouds.size(), 1u);
        const float fAlpha = xSim.m_xBank.m_vxClouds[0].m_fAlpha;
        EXPECT_LT(fAlpha, 1.0f);
        // Alpha may rise or hold for 400 steps, and the first drop must come at step 401, neither
        // earlier nor later.
        EXPECT_EQ(fAlpha < fPrevious, iStep == 401) << iStep;
        fPrevious = fAlpha;
    }
    // Faded out, then removed on the next ageing pass.
    xSim.m_xBank.m_vxClouds[0].m_fAlpha = 0.001f;
    xSim.m_xLayer.SimulateBank(xSim.m_xBank);
    EXPECT_EQ(xSim.m_xBank.m_vxClouds[0].m_iState, SCloud::kiFadedOut);
    xSim.m_xLayer.SimulateBank(xSim.m_xBank);
    EXPECT_TRUE(xSim.m_xBank.m_vxClouds.empty());
}

TEST(CloudSimTest, ANeighbourAtTheSamePlaceGivesABoundedJitter)
{
    float fLargest = 0.0f;
    for (uint32_t iSeed = 0; iSeed < 200; ++iSeed) {
        CloudSeed(iSeed);
        SCloudSim xSim(CloudUniformMask(16, 0.3f));
        // Two clouds at the same point have a distance of zero, so no direction can be derived
        // from their positions.
        xSim.m_xBank.m_vxClouds = {CloudAt(0.5f, 0.5f), CloudAt(0.5f, 0.5f)};
        xSim.m_xLayer.SimulateBank(xSim.m_xBank);
        const SCloud& krMoved = xSim.m_xBank.m_vxClouds[0];
        for (float fMove : {krMoved.m_fX - 0.5f, krMoved.m_fY - 0.5f}) {
            // 0.02 of drift noise at most, the rest is the jitter.
            EXPECT_LT(std::fabs(fMove), 0.0700001f);
            fLargest = std::max(fLargest, std::fabs(fMove));
        }
    }
    // Drift noise alone reaches 0.02, so a move above 0.03 in some seed proves that the jitter was
    // applied. Without this check a cloud that never moved would pass.
    EXPECT_GT(fLargest, 0.03f);
}
