/*
 * Runs a texture manager on a started device against files the tests write themselves, and checks
 * what a caller can observe: entry paths, log lines, load counts and bound stages. Defining a
 * texture yields an index and settles its path; the pixels are read when GetTexture or a binding
 * by index first needs them, and a failed load is remembered until an unload or a reset. Each test
 * gets a fresh rig, calls Start and then works through Mgr(). Log lines are compared literally, so
 * rewording a manager message breaks tests here.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include "yem/yLog.h"

#include <gtest/gtest.h>

using namespace Vesk;
using vesktest::MakeRgbaDds;
using vesktest::MakeTopLeftTga;
using vesktest::TextureMgrLines;

namespace {

// GoogleTest builds a new fixture for each test, so indices start again at 0 and no texture or
// setting of the manager carries over.
class TextureMgrTest : public ::testing::Test
{
protected:
    CTextureMgr& Mgr() { return m_xRig.m_xTextures; }
    // Dereferences the entry without a null check, so it is meant for indices that a definition
    // has returned.
    std::string PathOf(int32_t p_iIndex) { return Mgr().GetEntry(p_iIndex)->m_sPath.c_str(); }
    // Needs a started manager, whose base path ends in a slash; the relative part is appended as
    // it is and must already be lower case, without a leading slash.
    std::string Lower(const char* p_pkRelative) const { return m_xRig.LowerFolder() + p_pkRelative; }
    size_t CountLines(const std::string& p_krStart) const
    {
        size_t iCount = 0;
        for (const std::string& krLine : TextureMgrLines()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            iCount += krLine.rfind(p_krStart, 0) == 0 ? 1 : 0;
        }
        return iCount;
    }

    vesktest::CTextureMgrRig m_xRig;
};

}  // namespace

TEST_F(TextureMgrTest, DefinitionsResolveNamesPathsAndRedefinitions)
{
    // The same TGA bytes go under all four names, the .dds ones too, because this test mostly
    // needs the files to exist.
    const std::vector<uint8_t> vcImage = MakeTopLeftTga(4, 4, 0xFF808080u);
    for (const char* pkFile : {"Effects/Foo.TGA", "effects/foo.dds", "Other/foo.tga", "y.dds"}) {
        ASSERT_TRUE(m_xRig.File(pkFile, vcImage));
    }
    ASSERT_TRUE(m_xRig.Text("detailtable.txt", "ghost tga 64 128\n"));
    ASSERT_TRUE(m_xRig.Start());
    SetCurrentObjectName("Hut");

    // The texture's name is the file name without folder and extension, and it is what later
    // definitions are matched by. The resolved path is lower case with forward slashes, while
    // m_sFile keeps the spelling of the caller.
    const int32_t iFoo = Mgr().LoadTexture("Effects\\Foo.TGA", kFK_A8R8G8B8, false, 1, 1);
    EXPECT_STREQ(Mgr().GetTextureName(iFoo).c_str(), "Foo");
    EXPECT_EQ(PathOf(iFoo), Lower("effects/foo.tga"));
    EXPECT_STREQ(Mgr().GetEntry(iFoo)->m_sFile.c_str(), "Effects\\Foo.TGA");
    // Not loaded yet: another folder's Foo replaces it silently.
    EXPECT_EQ(Mgr().LoadTexture("Other/Foo.tga", kFK_A8R8G8B8, false, 1, 1), iFoo);
    EXPECT_EQ(PathOf(iFoo), Lower("other/foo.tga"));
    // Points the entry back at the effects folder, so that the load below takes effects/foo.tga
    // and the later conflict has a known old path.
    EXPECT_EQ(Mgr().LoadTexture("Effects/Foo.tga", kFK_A8R8G8B8, false, 1, 1), iFoo);
    EXPECT_TRUE(TextureMgrLines().empty());

    // From here on the texture is loaded, and a definition that names another folder is refused
    // with an error line instead of replacing the path.
    ASSERT_TRUE(Mgr().GetTexture(iFoo));
    tltest::CLogCapture::Clear();
    // Differs from the loaded path in its extension alone, which is not reported as a
    // redefinition.
    EXPECT_EQ(Mgr().LoadTexture("effects/Foo.dds", kFK_A8R8G8B8, false, 1, 1), iFoo);
    EXPECT_TRUE(TextureMgrLines().empty());
    EXPECT_EQ(Mgr().LoadTexture("Other/Foo.tga", kFK_A8R8G8B8, false, 1, 1), iFoo);
    EXPECT_EQ(TextureMgrLines(), std::vector<std::string>{"Texture redefinition: " + Lower("effects/foo.tga") + " -> " +
                                                          Lower("other/foo.tga")});
    EXPECT_TRUE(tltest::CLogCapture::Records().back().m_iLevel == kiLogError);
    EXPECT_EQ(PathOf(iFoo), Lower("effects/foo.tga"));

    struct SMissing
    {
        const char* m_pkFile;
        std::string m_sLine;  // empty: none
        std::string m_sPath;
    };
    // Four outcomes for an absent file. For x.tga the .dds name is tried too and both are reported
    // in one record; Y.tga silently becomes the existing y.dds; z.png gets no second try;
    // ghost.tga stays quiet because the detail table lists it.
    const SMissing axMissing[] = {
        {"x.tga",
         "Texture file missing: " + Lower("x.tga") + " (x)\nRetried as " + Lower("x.dds") + " (possible object:Hut)",
         Lower("x.tga")},
        {"Y.tga", "", Lower("y.dds")},
        {"z.png", "Texture file missing: " + Lower("z.png") + " (z) (possible object:Hut)", Lower("z.png")},
        {"ghost.tga", "", Lower("ghost.tga")},
    };
    for (const SMissing& krCase : axMissing) {
        tltest::CLogCapture::Clear();
        const int32_t iIndex = Mgr().LoadTexture(krCase.m_pkFile, kFK_A8R8G8B8, false, 1, 1);
        EXPECT_EQ(PathOf(iIndex), krCase.m_sPath) << krCase.m_pkFile;
        EXPECT_EQ(TextureMgrLines(),
                  krCase.m_sLine.empty() ? std::vector<std::string>() : std::vector<std::string>{krCase.m_sLine})
            << krCase.m_pkFile;
    }
    // The object name is set through a free function and not through the rig, so it is taken back
    // before other tests run.
    SetCurrentObjectName(nullptr);

    // Animated and file textures share one set of names: whichever definition comes first fixes
    // the index. A later file definition leaves the path at "Animated".
    const int32_t iAnim = Mgr().DefineAnimatedTexture("Foo2");
    EXPECT_EQ(Mgr().LoadTexture("Effects/Foo2.tga", kFK_A8R8G8B8, true, 1, 1), iAnim);
    EXPECT_EQ(PathOf(iAnim), "Animated");
    EXPECT_EQ(Mgr().DefineAnimatedTexture("Foo"), iFoo);

    // An empty base path stays empty, without gaining a slash, while any other is given forward
    // slashes and a closing one.
    const std::string sFolder = Mgr().GetBasePath().c_str();
    Mgr().SetBasePath("");
    EXPECT_STREQ(Mgr().GetBasePath().c_str(), "");
    Mgr().SetBasePath("a\\b");
    EXPECT_STREQ(Mgr().GetBasePath().c_str(), "a/b/");
    Mgr().SetBasePath(sFolder.c_str());
}

TEST_F(TextureMgrTest, RefusedNamesAndForeignIndicesFailQuietly)
{
    ASSERT_TRUE(m_xRig.Start());
    // A parent step, an absolute path, a path that climbs out only after entering a folder, and a
    // Windows device name. Each still gets a valid index and one log record; it is GetTexture that
    // then returns nothing.
    for (const char* pkFile : {"../escape.tga", "C:/abs.tga", "a/../../up.tga", "con.tga"}) {
        tltest::CLogCapture::Clear();
        const int32_t iIndex = Mgr().LoadTexture(pkFile, kFK_A8R8G8B8, false, 1, 1);
        ASSERT_GE(iIndex, 0) << pkFile;
        ASSERT_EQ(TextureMgrLines().size(), 1u) << pkFile;
        EXPECT_EQ(TextureMgrLines()[0].rfind("Texture file missing: ", 0), 0u) << pkFile;
        EXPECT_FALSE(Mgr().GetTexture(iIndex)) << pkFile;
    }
    // Two indices below the range and one far beyond the four entries defined above. The last two
    // calls return nothing to check, so for them the test is that they come back.
    for (int32_t iBad : {-1, -7, 5000}) {
        EXPECT_FALSE(Mgr().GetTexture(iBad));
        EXPECT_STREQ(Mgr().GetTextureName(iBad).c_str(), "");
        EXPECT_EQ(Mgr().GetAnimatedFrames(iBad), -1);
        EXPECT_EQ(Mgr().GetAtlasPage(iBad), -1);
        EXPECT_FALSE(Mgr().AddAnimFrame(iBad, 0));
        Mgr().UnloadTexture(iBad);
        Mgr().SetTextureByIndex(iBad, 0);
    }
}

TEST_F(TextureMgrTest, LoadsOnFirstUseFailsOnceAndReloadsAfterUnloadOrReset)
{
    ASSERT_TRUE(m_xRig.File("good.tga", MakeTopLeftTga(4, 4, 0xFF00FF00u)));
    ASSERT_TRUE(m_xRig.File("good2/other.tga", MakeTopLeftTga(4, 4, 0xFF0000FFu)));
    ASSERT_TRUE(m_xRig.Text("bad.tga", "this is no image"));
    ASSERT_TRUE(m_xRig.Start());
    const int32_t iGood = Mgr().LoadTexture("good.tga", kFK_A8R8G8B8, false, 1, 1);
    const int32_t iBad = Mgr().LoadTexture("bad.tga", kFK_A8R8G8B8, false, 1, 1);
    EXPECT_EQ(Mgr().GetNumLoadedTextures(), 0);

    YRefPtr<CDXGBaseTexture> xGood = Mgr().GetTexture(iGood);
    ASSERT_TRUE(xGood);
    // A second request must hand out the same object and not load again; the single load line
    // expected below confirms it.
    EXPECT_EQ(Mgr().GetTexture(iGood).Get(), xGood.Get());
    const std::string sGood = Lower("good.tga");
    EXPECT_EQ(TextureMgrLines(),
              std::vector<std::string>{"Texture load    0 (    1 kb) " + sGood + " (" + sGood + ")"});
    // 4 x 4 pixels at 4 bytes make 64 bytes, which the log line above shows rounded up to 1 kb.
    EXPECT_EQ(Mgr().GetTextureMemory(), 64u);

    const std::string sFail = "Texture fail    1 (invalid ) " + Lower("bad.tga") + " (" + Lower("bad.tga") + ")";
    EXPECT_FALSE(Mgr().GetTexture(iBad));
    // The second request fails from the remembered result, so the count stays at 1. UnloadTexture
    // and OnResetReleaseRessources each clear that memory, and the next request tries the file
    // again: 2 lines, then 3.
    EXPECT_FALSE(Mgr().GetTexture(iBad));
    EXPECT_EQ(CountLines(sFail), 1u);
    Mgr().UnloadTexture(iBad);
    EXPECT_FALSE(Mgr().GetTexture(iBad));
    EXPECT_EQ(CountLines(sFail), 2u);
    Mgr().OnResetReleaseRessources();
    EXPECT_FALSE(Mgr().GetTexture(iBad));
    EXPECT_EQ(CountLines(sFail), 3u);

    // A reset drops the objects; they come back on use.
    EXPECT_EQ(Mgr().GetNumLoadedTextures(), 0);
    // Until this assignment xGood still refers to the old object, yet the count above was 0: it
    // covers what the manager holds, not what callers keep alive.
    xGood = Mgr().GetTexture(iGood);
    ASSERT_TRUE(xGood);
    EXPECT_EQ(Mgr().GetNumLoadedTextures(), 1);

    // Unloading unbinds the stages that hold the texture, and only those.
    YRefPtr<CDXGBaseTexture> xOther = Mgr().GetTexture(Mgr().LoadTexture("good2/other.tga", 5, false, 1, 1));
    // Binds the texture by index on two stages and by object on a third, since unloading has to
    // find both kinds. Stage 0 holds the other texture and must be left alone.
    Mgr().SetTextureByIndex(iGood, 3);
    Mgr().SetTextureByIndex(iGood, 5);
    Mgr().SetTexture(xGood, 1);
    Mgr().SetTexture(xOther, 0);
    EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(3), xGood.Get());
    Mgr().UnloadTexture(iGood);
    for (uint32_t iStage : {1u, 3u, 5u}) {
        EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(iStage), nullptr) << iStage;
    }
    EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(0), xOther.Get());
    EXPECT_EQ(Mgr().GetNumLoadedTextures(), 1);
    // The texture was unloaded just above, so binding it by index has to load it again first.
    Mgr().SetTextureByIndex(iGood, 2);
    EXPECT_NE(m_xRig.m_pxDevice->GetBoundTexture(2), nullptr);
    // A negative index clears the stage, as an empty pointer does further down.
    Mgr().SetTextureByIndex(-1, 2);
    EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(2), nullptr);
    Mgr().SetTextureByIndex(iGood, 4);
    Mgr().SetTexture(YRefPtr<CDXGBaseTexture>(), 4);
    EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(4), nullptr);
}

TEST_F(TextureMgrTest, ADeviceResetForgetsTheBoundTextures)
{
    // The reset unbinds every stage on the device; a texture reloaded at
    // the freed object's address must still be bound again.
    ASSERT_TRUE(m_xRig.File("good.tga", MakeTopLeftTga(4, 4, 0xFF00FF00u)));
    ASSERT_TRUE(m_xRig.Start());
    const int32_t iGood = Mgr().LoadTexture("good.tga", kFK_A8R8G8B8, false, 1, 1);
    Mgr().SetTextureByIndex(iGood, 0);
    ASSERT_NE(m_xRig.m_pxDevice->GetBoundTexture(0), nullptr);
    // The manager lets go of its objects before the device resets, the same order an owner's reset
    // hooks follow.
    Mgr().OnResetReleaseRessources();
    ASSERT_TRUE(m_xRig.m_pxDevice->Reset());
    EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(0), nullptr);
    // Were the manager to trust its own note of what stage 0 holds, it could skip this call and
    // leave the stage empty.
    Mgr().SetTextureByIndex(iGood, 0);
    EXPECT_EQ(m_xRig.m_pxDevice->GetBoundTexture(0), Mgr().GetTexture(iGood).Get());
}

TEST_F(TextureMgrTest, CubeTexturesStayCubesAfterUnloadAll)
{
    ASSERT_TRUE(m_xRig.File("Sky/Cube.dds", MakeRgbaDds(8, 0xFF102030u, true)));
    ASSERT_TRUE(m_xRig.Start());
    const int32_t iCube = Mgr().DefineTexture("Cube", "Sky/Cube.dds", kFK_A8R8G8B8, false, 1, 2);
    // The second round is the one that matters: it loads after UnloadAll, when only the entry's
    // flags still say that this is a cube.
    for (int iRound = 0; iRound < 2; ++iRound) {
        YRefPtr<CDXGBaseTexture> xCube = Mgr().GetTexture(iCube);
        ASSERT_TRUE(xCube) << iRound;
        EXPECT_EQ(xCube->GetClass(), kTC_Cube) << iRound;
        // Gives up the test's reference, so that it does not keep the cube alive through
        // UnloadAll.
        xCube = nullptr;
        Mgr().UnloadAll();
        EXPECT_EQ(Mgr().GetEntry(iCube)->m_iFlags, CTextureEntry::kiCube);
    }
}

TEST_F(TextureMgrTest, ColourMipLevelsKeepOnlyEachLevelsChannels)
{
    ASSERT_TRUE(m_xRig.File("blue.tga", MakeTopLeftTga(8, 8, 0xFF0000FFu)));
    ASSERT_TRUE(m_xRig.Start());
    // Has to come before GetTexture, because the levels are coloured as part of the load.
    Mgr().SetColorMipLevels(true);
    YRefPtr<CDXGBaseTexture> xBase = Mgr().GetTexture(Mgr().LoadTexture("blue.tga", kFK_A4R4G4B4, false, 0, 1));
    ASSERT_TRUE(xBase);
    IDirect3DTexture9* pxTexture = static_cast<CDXGTexture*>(xBase.Get())->GetTexture();
    ASSERT_GE(pxTexture->GetLevelCount(), 3u);
    // Grey (0 + 0 + 15) / 3 = 5: level 0 keeps all colours, 1 red, 2 blue.
    const uint16_t aiExpected[] = {0xF555, 0xF500, 0xF005};
    // A4R4G4B4 holds alpha in the top four bits, then red, green and blue. 0xF500 is therefore
    // full alpha with red 5, and 0xF005 the same with blue 5. One pixel per level is enough, as
    // the image has a single colour.
    for (uint32_t iLevel = 0; iLevel < 3; ++iLevel) {
        D3DLOCKED_RECT xLocked = {};
        ASSERT_TRUE(SUCCEEDED(pxTexture->LockRect(iLevel, &xLocked, nullptr, D3DLOCK_READONLY)));
        EXPECT_EQ(*static_cast<uint16_t*>(xLocked.pBits), aiExpected[iLevel]) << iLevel;
        pxTexture->UnlockRect(iLevel);
    }
    // The load must not leave the device in lockable mode, which would turn later DDS loads into
    // dynamic textures of the requested format.
    EXPECT_FALSE(m_xRig.m_pxDevice->GetLockableLoad());
}

namespace {

// Puts every path under "mapped/" and supplies no folder of its own.
class CPrefixMapper : public CTexturePathMapper
{
public:
    // Edits the path in place; the prefix lands before the whole resolved path, base folder
    // included.
    void Map(YStr& p_rsPath) override { p_rsPath = YStr("mapped/") + p_rsPath; }
    bool GetFolder(YStr& po_rsFolder) override
    {
        (void)po_rsFolder;
        return false;
    }
};

}  // namespace

TEST_F(TextureMgrTest, SettingFolderReplacesPathsWhereAVariantExists)
{
    const std::vector<uint8_t> vcImage = MakeTopLeftTga(4, 4, 0xFF202020u);
    ASSERT_TRUE(m_xRig.File("scape/rock.tga", vcImage));
    ASSERT_TRUE(m_xRig.File("scape/settings/ice/rock.tga", vcImage));
    ASSERT_TRUE(m_xRig.File("scape/sand.tga", vcImage));
    ASSERT_TRUE(m_xRig.Start());
    const int32_t iRock = Mgr().LoadTexture("Scape/Rock.tga", kFK_A8R8G8B8, false, 1, 1);
    const int32_t iSand = Mgr().LoadTexture("Scape/Sand.tga", kFK_A8R8G8B8, false, 1, 1);
    // Only the rock is loaded before the setting folder changes, so the later definition meets a
    // loaded entry whose path is the variant.
    ASSERT_TRUE(Mgr().GetTexture(iRock));

    // The folder is looked up beside the texture: scape/rock.tga becomes
    // scape/settings/ice/rock.tga. Sand has no such variant and keeps its path.
    Mgr().SetSettingFolder("settings\\ice");
    EXPECT_EQ(PathOf(iRock), Lower("scape/settings/ice/rock.tga"));
    EXPECT_TRUE(Mgr().GetEntry(iRock)->m_bFromSetting);
    EXPECT_EQ(PathOf(iSand), Lower("scape/sand.tga"));
    EXPECT_FALSE(Mgr().GetEntry(iSand)->m_bFromSetting);
    // A loaded texture taken from the setting folder raises no redefinition.
    tltest::CLogCapture::Clear();
    EXPECT_EQ(Mgr().LoadTexture("Scape/Rock.tga", kFK_A8R8G8B8, false, 1, 1), iRock);
    EXPECT_TRUE(TextureMgrLines().empty());
    // ResolvePath applies the setting folder too but leaves the base path's case alone, hence
    // GetBasePath here and not Lower. A path leading out of the folder resolves to an empty
    // string.
    EXPECT_EQ(std::string(Mgr().ResolvePath("scape/rock.tga").c_str()),
              std::string(Mgr().GetBasePath().c_str()) + "scape/settings/ice/rock.tga");
    EXPECT_STREQ(Mgr().ResolvePath("../out.tga").c_str(), "");

    Mgr().SetSettingFolder("");
    EXPECT_EQ(PathOf(iRock), Lower("scape/rock.tga"));
}

TEST_F(TextureMgrTest, PathMapperRewritesResolvedPaths)
{
    CPrefixMapper xMapper;
    ASSERT_TRUE(m_xRig.Start(&xMapper));
    const int32_t iIndex = Mgr().LoadTexture("Some/Where.tga", kFK_A8R8G8B8, false, 1, 1);
    // The prefix stands before the finished lower-case path, so the mapper runs last, and it does
    // so although no such file exists.
    EXPECT_EQ(PathOf(iIndex), "mapped/" + Lower("some/where.tga"));
    EXPECT_EQ(std::string(Mgr().ResolvePath("a.tga").c_str()),
              "mapped/" + std::string(Mgr().GetBasePath().c_str()) + "a.tga");
}

TEST_F(TextureMgrTest, DetailLevelPicksTheSizeVariantToLoad)
{
    // The record gives the sizes 64 and 128, which appear as four digits in the names of the
    // variant files.
    ASSERT_TRUE(m_xRig.Text("detailtable.txt", "wall dxt1 64 128\n"));
    ASSERT_TRUE(m_xRig.File("walls/wall_(0064).dds", MakeRgbaDds(64, 0xFF0000FFu, false)));
    ASSERT_TRUE(m_xRig.File("walls/wall_(0128).dds", MakeRgbaDds(128, 0xFF00FF00u, false)));
    ASSERT_TRUE(m_xRig.Start());
    const int32_t iWall = Mgr().LoadTexture("Walls/Wall.tga", kFK_A8R8G8B8, false, 1, 1);
    // The plain file is absent, but the record vouches for it.
    EXPECT_TRUE(TextureMgrLines().empty());
    const std::string sPath = Lower("walls/wall.tga");
    const struct
    {
        float m_fLevel;
        const char* m_pkVariant;
        uint32_t m_iWidth;
    } axCases[] = {{1.0f, "walls/wall_(0128).dds", 128}, {0.0f, "walls/wall_(0064).dds", 64}};
    for (const auto& krCase : axCases) {
        // The order matters: the setting is written, ReadDetailsLevel takes it over, and UnloadAll
        // forces a new load. Without the unload the second round would get the 128 pixel texture
        // again.
        m_xRig.m_xRig.Config()->SetF("Vesk/Rendering/TextureDetailsLevel", krCase.m_fLevel);
        Mgr().ReadDetailsLevel();
        Mgr().UnloadAll();
        tltest::CLogCapture::Clear();
        YRefPtr<CDXGBaseTexture> xWall = Mgr().GetTexture(iWall);
        ASSERT_TRUE(xWall) << krCase.m_fLevel;
        EXPECT_EQ(static_cast<CDXGTexture*>(xWall.Get())->GetWidth(), krCase.m_iWidth);
        ASSERT_EQ(TextureMgrLines().size(), 1u);
        // The load line names the variant that was read and then, in brackets, the entry's own
        // path, which stays the plain one.
        EXPECT_NE(TextureMgrLines()[0].find(") " + Lower(krCase.m_pkVariant) + " (" + sPath + ")"), std::string::npos)
            << TextureMgrLines()[0];
    }
}
