/*
 * Checks two kinds of texture that stand for others: animated ones, which answer with their
 * current frame, and atlas entries, which answer with the page they lie on. Each test first puts
 * its files into the rig, then starts it and works through the texture manager's indices. An
 * animation moves on by the seconds given to Update, called directly or by the manager's
 * OnBeginFrame from the game clock. What is really bound is read back from the Direct3D device.
 */
#include "TextureMgrRig.h"
#include "veskCore/veskClock.h"
#include "veskCore/win/veskAnimatedTexture.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"

#include <gtest/gtest.h>

#include <d3d9.h>

using namespace Vesk;
using vesktest::MakeTopLeftTga;
using vesktest::TextureMgrLines;

namespace {

// Starting the rig is left to the tests, because their files and atlas lists have to be there
// first.
class TextureAnimAtlasTest : public ::testing::Test
{
protected:
    CTextureMgr& Mgr() { return m_xRig.m_xTextures; }

    vesktest::CTextureMgrRig m_xRig;
};

}  // namespace

TEST_F(TextureAnimAtlasTest, AnimatedTexturesStepThroughTheirFrames)
{
    const uint32_t aiColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(m_xRig.File("fire/f" + std::to_string(i) + ".tga", MakeTopLeftTga(4, 4, aiColours[i])));
    }
    ASSERT_TRUE(m_xRig.Start());
    const int32_t iAnim = Mgr().DefineAnimatedTexture("Flame");
    for (int i = 0; i < 4; ++i) {
        // Loading into an animation's index appends a frame rather than replacing the texture.
        EXPECT_TRUE(Mgr().LoadTextureAs(iAnim, ("fire/f" + std::to_string(i) + ".tga").c_str(), 1));
    }
    const int32_t iPlain = Mgr().LoadTexture("fire/f0.tga", kFK_A8R8G8B8, false, 1, 1);
    EXPECT_EQ(Mgr().GetAnimatedFrames(iAnim), 4);
    EXPECT_EQ(Mgr().GetAnimatedFrames(iPlain), -1);
    // A plain texture can't take frames and an animation can't be its own frame. Together with the
    // missing file below, these attempts must leave the count at 4.
    EXPECT_FALSE(Mgr().AddAnimFrame(iPlain, iPlain));
    EXPECT_FALSE(Mgr().AddAnimFrame(iAnim, iAnim));
    EXPECT_FALSE(Mgr().LoadTextureAs(iAnim, "fire/none.tga", 1));
    EXPECT_EQ(Mgr().GetAnimatedFrames(iAnim), 4);

    YRefPtr<CDXGBaseTexture> xBase = Mgr().GetTexture(iAnim);
    ASSERT_TRUE(xBase);
    // The cast below is valid only for this class, so a mismatch has to stop the test.
    ASSERT_EQ(xBase->GetClass(), kTC_Animated);
    auto* pxAnim = static_cast<CDXGAnimatedTexture*>(xBase.Get());
    EXPECT_EQ(pxAnim->GetMemorySize(), 0u);
    // A new animation shows its first frame even while the clock stands.
    pxAnim->Update(0.0f, Mgr());
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 0);
    // Loading a name again gives the texture already loaded, so its Direct3D pointer can be
    // compared with the one the animation shows.
    YRefPtr<CDXGBaseTexture> xFrame0 = Mgr().GetTexture(Mgr().LoadTexture("fire/f0.tga", 0, false, 1, 1));
    EXPECT_EQ(pxAnim->GetBaseTexture(), xFrame0->GetBaseTexture());
    pxAnim->ResetFrames();
    // 15 frames a second: one second moves 15 mod 4 = 3 frames on.
    pxAnim->Update(1.0f, Mgr());
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 3);
    YRefPtr<CDXGBaseTexture> xFrame3 = Mgr().GetTexture(Mgr().LoadTexture("fire/f3.tga", 0, false, 1, 1));
    EXPECT_EQ(pxAnim->GetBaseTexture(), xFrame3->GetBaseTexture());
    // Neither NaN nor a negative step may move the frame. A NaN added to a running time would turn
    // every later sum into NaN as well.
    pxAnim->Update(std::numeric_limits<float>::quiet_NaN(), Mgr());
    pxAnim->Update(-5.0f, Mgr());
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 3);

    // The manager's frame follows the game clock.
    CScaledClock& rxClock = GetGameClock();
    // The game clock is shared, so its scale is saved here and put back once the frames have been
    // stepped.
    const double fScale = rxClock.GetScale();
    rxClock.SetScale(1.0);
    CUpdateContext xCtx;
    // The clock hasn't moved since the scale was set, so this call leaves the frame alone and the
    // next one sees just the advance between them.
    Mgr().OnBeginFrame(xCtx);
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 3);
    // 200000 microseconds at scale 1 are 0.2 seconds, or 15 * 0.2 = 3 frames: (3 + 3) mod 4 = 2.
    rxClock.Advance(200000);
    Mgr().OnBeginFrame(xCtx);
    rxClock.SetScale(fScale);
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 2);

    // Bound again after its frame changed, the device gets the new frame.
    IDirect3DDevice9* pxD3D = m_xRig.m_pxDevice->GetD3DDevice();
    // GetTexture adds a reference, which is dropped at once; the pointer returned is only for
    // comparing.
    const auto xStageZero = [&]() {
        IDirect3DBaseTexture9* pxBound = nullptr;
        pxD3D->GetTexture(0, &pxBound);
        if (pxBound != nullptr) {
            pxBound->Release();
        }
        return pxBound;
    };
    YRefPtr<CDXGBaseTexture> xFrame1 = Mgr().GetTexture(Mgr().LoadTexture("fire/f1.tga", 0, false, 1, 1));
    YRefPtr<CDXGBaseTexture> xFrame2 = Mgr().GetTexture(Mgr().LoadTexture("fire/f2.tga", 0, false, 1, 1));
    Mgr().SetTextureByIndex(iAnim, 0);
    EXPECT_EQ(xStageZero(), xFrame2->GetBaseTexture());
    // 15 * 0.25 = 3.75, of which three whole frames count: (2 + 3) mod 4 = 1.
    pxAnim->Update(0.25f, Mgr());
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 1);
    // The index is the one already bound to this stage. A check for repeats that looked at the
    // index alone would skip the call and leave frame 2 on the device.
    Mgr().SetTextureByIndex(iAnim, 0);
    EXPECT_EQ(xStageZero(), xFrame1->GetBaseTexture());
    m_xRig.m_pxDevice->ClearTexture(0);

    // Unloading and resets keep the animated object but rewind it.
    Mgr().UnloadAll();
    EXPECT_EQ(Mgr().GetTexture(iAnim).Get(), pxAnim);
    EXPECT_EQ(pxAnim->GetCurrentFrame(), 0);
    // The rewound animation holds no frame texture until the next Update, which fetches one even
    // for a step of 0 seconds.
    EXPECT_EQ(pxAnim->GetBaseTexture(), nullptr);
    pxAnim->Update(0.0f, Mgr());
    EXPECT_NE(pxAnim->GetBaseTexture(), nullptr);
    Mgr().OnResetReleaseRessources();
    EXPECT_EQ(Mgr().GetTexture(iAnim).Get(), pxAnim);
    EXPECT_EQ(pxAnim->GetBaseTexture(), nullptr);
}

TEST_F(TextureAnimAtlasTest, AtlasEntriesAnswerWithTheirPage)
{
    for (const char* pkPage : {"pages/page.tga", "pages/self.tga", "pages/c1.tga", "pages/c2.tga", "plain.tga"}) {
        ASSERT_TRUE(m_xRig.File(pkPage, MakeTopLeftTga(8, 8, 0xFF336699u)));
    }
    // The walls atlas is asked for at 64, 32 and 64 again, but a list exists only for 64. The
    // other atlas name tries to climb out of its folder.
    ASSERT_TRUE(m_xRig.Text("detailtable.txt", "holder tga 64 32 64 -atlas:walls\nevil tga 8 -atlas:../../evil\n"));
    // Each line names a sub-texture and its page, then its rectangle. The x fields stand where the
    // reader must not need a number.
    ASSERT_TRUE(m_xRig.Text("TextureAtlas/walls_(0064).tai", "Effects\\Sub.TGA pages/page.tga x x 0.5 0.25 x 0.25 0.5\n"
                                                             "pages/self.tga pages/self.tga x x 0 0 x 1 1\n"
                                                             "pages/c1.tga pages/c2.tga x x 0 0 x 1 1\n"
                                                             "pages/c2.tga pages/c1.tga x x 0 0 x 1 1\n"));
    ASSERT_TRUE(m_xRig.Start());
    // Read once per size; the missing one and the refused name are logged.
    EXPECT_EQ(tltest::CLogCapture::Texts(CTextureAtlasMgr::kpkLogChannel).size(), 2u);
    EXPECT_EQ(Mgr().GetAtlasMgr().NumPages(), 4);

    // The list spells this name with capitals and a backslash, so it is found only if both
    // spellings are brought to one form.
    const int32_t iSub = Mgr().LoadTexture("effects/sub.tga", kFK_A8R8G8B8, false, 1, 1);
    const int32_t iPage = Mgr().LoadTexture("pages/page.tga", 0, false, 0, 1);
    const int32_t iPlain = Mgr().LoadTexture("plain.tga", kFK_A8R8G8B8, false, 1, 1);
    YRefPtr<CDXGBaseTexture> xPage = Mgr().GetTexture(iPage);
    ASSERT_TRUE(xPage);
    // The sub-texture gives the very object its page was loaded as, not a second copy.
    EXPECT_EQ(Mgr().GetTexture(iSub).Get(), xPage.Get());
    EXPECT_EQ(Mgr().GetAtlasPage(iSub), 0);
    float afRect[4] = {};
    ASSERT_TRUE(Mgr().GetAtlasRect(iSub, afRect));
    // The four numbers come back in the order they have in the list.
    EXPECT_EQ(std::vector<float>(afRect, afRect + 4), (std::vector<float>{0.5f, 0.25f, 0.25f, 0.5f}));
    EXPECT_EQ(Mgr().GetAtlasPage(iPlain), -1);
    EXPECT_FALSE(Mgr().GetAtlasRect(iPlain, afRect));
    EXPECT_NE(Mgr().GetTexture(iPlain).Get(), xPage.Get());

    // Pages listed as sub-textures, of themselves or in a cycle, still end.
    for (const char* pkName : {"self", "c1", "c2"}) {
        const int32_t iIndex =
            Mgr().DefineTexture(pkName, (std::string("pages/") + pkName + ".tga").c_str(), 0, false, 0, 1);
        EXPECT_TRUE(Mgr().GetTexture(iIndex)) << pkName;
        // The same file under a second name, so the lookup must also end when the texture's name
        // differs from the listed one.
        const int32_t iAlias = Mgr().DefineTexture((std::string(pkName) + "Alias").c_str(),
                                                   (std::string("pages/") + pkName + ".tga").c_str(), 0, false, 0, 1);
        EXPECT_TRUE(Mgr().GetTexture(iAlias)) << pkName;
    }
}
