// The texture page module on a real device: the generator's table defines
// its page, noise and fog textures; damaged tables leave load state 0.
#include "TextureMgrRig.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskLightDeviceDX.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/landscape/win/veskScapeTextureMgr.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Vesk;

namespace {

// Counts the change events the page module sends. SetUp subscribes one to the module's event
// source, so the tests can check that a load announces itself once and that a failed load stays
// silent.
class CScapeEventCount : public CEvtSink
{
public:
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        // Events without the change tag add 0, so other traffic on the same source can't disturb
        // the expected counts. The handler returns true whether or not the tag matched.
        m_iCount += p_krEvent->HasTag(CScapeTextureMgr::GetChangeEventId()) ? 1 : 0;
        return true;
    }
    int32_t m_iCount = 0;
};

// The modules come before the rig, so that its shutdown ends them while
// they still exist.
class ScapeTextureMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xRig.Start());
        // The three modules have different types, and a braced list in a range-for needs one
        // common type, hence the casts to CModule*.
        for (CModule* pxModule : {static_cast<CModule*>(&m_xTerrain), static_cast<CModule*>(&m_xMaterials),
                                  static_cast<CModule*>(&m_xPages)}) {
            m_xRig.m_xRig.Mgr().AddModule(pxModule, true);
        }
        m_xTerrain.OnInit(nullptr);
        m_xMaterials.OnInit(nullptr);
        m_xPages.OnInit(nullptr);
        m_xTerrain.OnInit(nullptr);  // now finds the pages
        const std::filesystem::path xScape = std::filesystem::path(m_xRig.Folder()) / "Scape";
        std::filesystem::create_directories(xScape);
        // The list leaves out none.dat, which the missing-file test depends on. Overwriting lets
        // the copy succeed when the folder still holds files of the same names.
        for (const char* pkName : {"page0.bmp", "page1.bmp", "noise.tga", "fog.tga", "ScapeTexture0.dat",
                                   "bad_name.dat", "bad_cut.dat", "bad_pages17.dat", "bad_entry.dat"}) {
            std::filesystem::copy_file(std::filesystem::path(TL_VESK_TERRAIN_DATA) / pkName, xScape / pkName,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        m_xPages.SetTablePath("Scape");
        // Subscribing comes after every OnInit, so m_iCount starts at 0 for the test and counts
        // only what the test itself causes.
        m_xPages.GetEventSource().Subscribe(&m_xEvents);
    }
    // The source is given a pointer to a member of this fixture, and m_xEvents is destroyed before
    // m_xPages. Unsubscribing here keeps the source from holding a dangling pointer in between.
    void TearDown() override { m_xPages.GetEventSource().Unsubscribe(&m_xEvents); }

    std::string Table(const char* p_pkName) const { return m_xRig.Folder() + "/Scape/" + p_pkName; }
    // Gives 0 for an id without a texture, so an unloaded texture fails as a wrong width and not
    // as a crash. The cast is unchecked: the id must belong to a CDXGTexture.
    uint32_t TextureWidth(int32_t p_iId)
    {
        YRefPtr<CDXGBaseTexture> xTexture = m_xRig.m_xTextures.GetTexture(p_iId);
        return xTexture ? static_cast<CDXGTexture*>(xTexture.Get())->GetWidth() : 0;
    }

    uint32_t StageState(uint32_t p_iStage, uint32_t p_iType)
    {
        // A marker value: if the cache leaves it untouched, the comparison fails and doesn't pass
        // by chance on a 0.
        uint32_t iValue = 0xDEADBEEFu;
        m_xRig.m_pxDevice->GetStateCache().GetTextureStageState(p_iStage, p_iType, iValue);
        return iValue;
    }

    CTerrain m_xTerrain;
    CMaterialMgr m_xMaterials;
    CScapeTextureMgr m_xPages;
    CScapeEventCount m_xEvents;
    // Started only by the binding test, in pass group 0.
    std::unique_ptr<CLightDeviceDX> m_pxLightLink;
    CLightRenderer m_xLights;
    CMaterialRenderer m_xRenderer;
    vesktest::CTextureMgrRig m_xRig;
};

}  // namespace

TEST_F(ScapeTextureMgrTest, GeneratorTableDefinesPagesNoiseAndFog)
{
    m_xPages.LoadTable(Table("ScapeTexture0.dat").c_str());
    EXPECT_EQ(1, m_xEvents.m_iCount);
    ASSERT_EQ(1, m_xPages.GetLoadState());
    ASSERT_EQ(2, m_xPages.GetPageCount());
    for (int32_t iPage = 0; iPage < 2; ++iPage) {
        EXPECT_EQ(64u, TextureWidth(m_xPages.GetPageTexture(iPage))) << iPage;
    }
    EXPECT_EQ(32u, TextureWidth(m_xPages.GetNoiseTexture()));
    EXPECT_EQ(16u, TextureWidth(m_xPages.GetFogTexture()));

    // Entry 16 of 4 x 4 sub-tiles per page: page 1, column 0, row 0.
    const CScapeTextureMgr::STileCoords xCoords = m_xPages.GetTileCoords(0x0001);
    // A page is 64 texels wide, so 4 sub-tiles of 16 texels fit across it. Column 0 covers texels
    // 0 to 16, and the rectangle is pulled in by one texel at each end: 1/64 to 15/64.
    EXPECT_EQ(m_xPages.GetPageTexture(1), xCoords.m_iTexture);
    EXPECT_FLOAT_EQ(1.0f / 64.0f, xCoords.m_afRect[0]);
    EXPECT_FLOAT_EQ(15.0f / 64.0f, xCoords.m_afRect[2]);
    EXPECT_EQ(1, m_xPages.GetTilePage(0xFFFF));
    EXPECT_TRUE(m_xPages.TilePagesReady());
    // The first argument lands in the high byte: 5 * 256 + 33 = 1313.
    EXPECT_EQ((5u << 8) | 33u, m_xPages.GetVariationWord(5, 1, 1));
    EXPECT_TRUE(m_xTerrain.InitMap(64, 64, 1.0f));
    EXPECT_NE(0xC000, m_xTerrain.GetTile(0, 0, 0, 0) & 0xC000) << "the terrain reads the bound pages";
}

TEST_F(ScapeTextureMgrTest, MissingAndDamagedTables)
{
    // The good table goes in first, so there is a loaded state that the missing file could wrongly
    // disturb.
    m_xPages.LoadTable(Table("ScapeTexture0.dat").c_str());
    tltest::CLogCapture::Clear();
    m_xPages.LoadTable(Table("none.dat").c_str());
    const std::vector<tltest::CLogLine> vxLines = tltest::CLogCapture::Records();
    // Has to be fatal, since the next lines index the first record.
    ASSERT_EQ(1u, vxLines.size());
    EXPECT_EQ(kiLogError, vxLines[0].m_iLevel);
    EXPECT_EQ("table file " + Table("none.dat") + " not found", vxLines[0].m_sText);
    EXPECT_EQ(1, m_xPages.GetLoadState()) << "a missing file changes nothing";
    EXPECT_EQ(2, m_xPages.GetPageCount());
    // Still the one event of the good load: a file that isn't found raises none.
    EXPECT_EQ(1, m_xEvents.m_iCount);

    // Unlike a missing file, a damaged one drops the loaded state. The first is loaded over the
    // good table, each later one over what the damaged file before it left.
    for (const char* pkFile : {"bad_name.dat", "bad_cut.dat", "bad_pages17.dat", "bad_entry.dat"}) {
        m_xPages.LoadTable(Table(pkFile).c_str());
        EXPECT_EQ(0, m_xPages.GetLoadState()) << pkFile;
        EXPECT_LE(m_xPages.GetPageCount(), 16) << pkFile;
        // With no usable table a tile falls back to texture id 1 with element 2 of its rectangle
        // at 1.0, and its page is reported as -1.
        const CScapeTextureMgr::STileCoords xCoords = m_xPages.GetTileCoords(0x0005);
        EXPECT_EQ(1, xCoords.m_iTexture) << pkFile;
        EXPECT_EQ(1.0f, xCoords.m_afRect[2]) << pkFile;
        EXPECT_EQ(-1, m_xPages.GetTilePage(0x0007)) << pkFile;
    }
}

TEST_F(ScapeTextureMgrTest, PageStatesAndBinding)
{
    const CRenderStateList& krStates = m_xPages.GetPageStates();
    const auto xStage = [&krStates](int32_t p_iType, int32_t p_iStage) {
        // A negative index means the list has no such entry. The marker value then makes the
        // comparison fail without indexing the list.
        const int32_t iAt = krStates.FindStage(p_iType, p_iStage);
        return iAt < 0 ? 0xDEADBEEFu : krStates.GetStages()[iAt].m_iValue;
    };
    EXPECT_EQ(uint32_t{TA_TEXTURE}, xStage(TSS_COLORARG1, 1));
    EXPECT_EQ(uint32_t{TOP_MODULATE2X}, xStage(TSS_COLOROP, 1));
    EXPECT_EQ(uint32_t{TA_CURRENT}, xStage(TSS_COLORARG2, 1));
    EXPECT_EQ(uint32_t{TOP_DISABLE}, xStage(TSS_COLOROP, 2));
    // Fatal on purpose: the next line uses the found position as an index.
    ASSERT_GE(krStates.FindValue(RS_FOGENABLE), 0);
    EXPECT_EQ(1u, krStates.GetValues()[krStates.FindValue(RS_FOGENABLE)].m_iValue);
    // Wine's device has pixel shaders 3.0: no routing block for older cards.
    EXPECT_EQ(-1, krStates.FindStage(TSS_TEXCOORDINDEX, 3));

    CModuleMgr& rxMgr = m_xRig.m_xRig.Mgr();
    rxMgr.SetPassCount(1);
    // The light renderer gets its device link before OnInit and joins pass 0 ahead of the material
    // renderer, whose OnInit is told pass 0. The assertion on GetLightRenderer checks that the two
    // were connected.
    m_pxLightLink = std::make_unique<CLightDeviceDX>(m_xRig.m_pxDevice);
    m_xLights.SetDevice(m_pxLightLink.get());
    rxMgr.AddModuleToPass(0, &m_xLights, true);
    m_xLights.OnInit(nullptr);
    rxMgr.AddModuleToPass(0, &m_xRenderer, true);
    CDefaultModuleParam xParam(&rxMgr, 0);
    m_xRenderer.OnInit(&xParam);
    ASSERT_EQ(&m_xLights, m_xRenderer.GetLightRenderer());
    m_xPages.LoadTable(Table("ScapeTexture0.dat").c_str());
    const int32_t iPage = m_xPages.GetPageTexture(1);

    // Fog stays on only while the light renderer sends it.
    for (const bool bLightsFog : {false, true}) {
        // The page's own list asks for fog with 1, yet the device must show 0 while the lights
        // have fog off. Going from false to true also shows that the first round doesn't leave fog
        // switched off for good.
        m_xLights.m_xFog.m_bEnabled = bLightsFog;
        m_xPages.BindStates(&m_xRenderer);
        uint32_t iFog = 0xDEADBEEFu;
        m_xRig.m_pxDevice->GetStateCache().GetRenderState(RS_FOGENABLE, iFog);
        EXPECT_EQ(bLightsFog ? 1u : 0u, iFog);
        EXPECT_EQ(uint32_t{TOP_MODULATE2X}, StageState(1, TSS_COLOROP));

        // A material drawn in between changes stage 1; the page brings it back.
        m_xRenderer.SetMaterial(m_xMaterials.m_xStage1Off, false);
        EXPECT_EQ(uint32_t{TOP_DISABLE}, StageState(1, TSS_COLOROP));
        // BindPage must restore the stage states as well as the textures: the page goes to stage
        // 0, the noise to stage 1.
        m_xPages.BindPage(iPage);
        EXPECT_EQ(uint32_t{TOP_MODULATE2X}, StageState(1, TSS_COLOROP));
        EXPECT_EQ(m_xRig.m_xTextures.GetTexture(iPage).Get(), m_xRig.m_pxDevice->GetBoundTexture(0));
        EXPECT_EQ(m_xRig.m_xTextures.GetTexture(m_xPages.GetNoiseTexture()).Get(),
                  m_xRig.m_pxDevice->GetBoundTexture(1));
    }
    m_xPages.UnbindPages();
    EXPECT_EQ(nullptr, m_xRig.m_pxDevice->GetBoundTexture(0));
}
