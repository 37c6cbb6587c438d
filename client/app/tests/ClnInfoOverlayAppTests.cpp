// The object info overlay's application side: its drawing on the debris
// renderer (circles, rings, the quads' corner order) and the current mode's
// answers (selection, terrain front, cut-scene, local player, colour slots,
// overlay key).
#include "ClnDebrisSceneRec.h"
#include "clnApp/clnInfoOverlayApp.h"
#include "clnApp/clnGameInst.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yKeySensor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

TEST(InfoOverlayDrawApp, FrameStartCirclesAndFlushReachTheSceneInstance)
{
    clntest::CDebrisSceneRec xScene;
    cln::CInfoOverlayDrawApp xDraw(xScene);
    xDraw.DrawQueuedMarks();
    xDraw.QueueSelectionCircle(Vec3(10.0f, 20.0f, 17.0f), 1.5f, 4);
    // Colour 3: the texture column centred on (14 * 3 + 7) / 256.
    xDraw.QueueHoverCircle(Vec3(1.0f, 2.0f, 3.0f), 2.5f, 3);
    xDraw.DrawCircles();
    xDraw.FlushJobs();
    // The reset and the clear stand ahead of the marks and circles, so DrawQueuedMarks has to open
    // the frame. For colour 3 the column is 49 / 256 = 0.191406. Both ends of the ring share that
    // u, and only v runs, from 2 / 256 to 26 / 256.
    EXPECT_EQ(xScene.m_vsJournal,
              (Journal{"jobs reset", "circles clear", "marks flush", "circle 10,20,17 1.5 4",
                       "ring 1,2,3 2.5 2 uv 0.191406,0.0078125 0.191406,0.101562", "spans", "jobs flush"}));
}

TEST(InfoOverlayDrawApp, QuadCornersGoRowByRowWithTheAdditiveRequest)
{
    clntest::CDebrisSceneRec xScene;
    cln::CInfoOverlayDrawApp xDraw(xScene);
    cln::SOverlayQuad xQuad;
    xQuad.m_fLeft = 10.0f;
    xQuad.m_fTop = 20.0f;
    xQuad.m_fRight = 30.0f;
    xQuad.m_fBottom = 24.0f;
    xQuad.m_fDepth = 0.001f;
    // Round the quad: top left, top right, bottom right, bottom left.
    const float afU[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // The scene takes the corners row by row, so the last two change places: index 3 (0.4, 0.8,
    // bottom left) is expected before index 2 (0.3, 0.7, bottom right).
    const float afV[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    std::memcpy(xQuad.m_afU, afU, sizeof afU);
    std::memcpy(xQuad.m_afV, afV, sizeof afV);
    xDraw.DrawQuad(xQuad);
    // Only the flag changes between the two draws, so the second entry must repeat the first and
    // add nothing but the additive mark.
    xQuad.m_bAdditive = true;
    xDraw.DrawQuad(xQuad);
    EXPECT_EQ(xScene.m_vsJournal, (Journal{"quad 10,20 30,24 z 0.001 uv 0.1,0.5 0.2,0.6 0.4,0.8 0.3,0.7",
                                           "quad 10,20 30,24 z 0.001 uv 0.1,0.5 0.2,0.6 0.4,0.8 0.3,0.7 add"}));
}

// The view's answers are the device's; fixed here.
class ModeHost : public cln::CInfoOverlayModeHost
{
public:
    // The lambda captures the caller's pointer variable by reference, so the host sees the
    // variable's present value whenever it asks. That variable must outlive the host.
    explicit ModeHost(CClient*& p_rpxMode) : CInfoOverlayModeHost([&p_rpxMode] { return p_rpxMode; }) {}
    uint32_t GetTickCount() override { return 0; }
    float GetTerrainHeight(float, float) override { return 0.0f; }
    Vec3 GetCameraPos() override { return Vec3(0.0f, 0.0f, 0.0f); }
    float TestSphereVisible(const Vec3&, float, float) override { return 1.0f; }
    bool Project(const Vec3&, float&, float&, float&) override { return false; }
    void GetBackBufferSize(int32_t& po_riWidth, int32_t& po_riHeight) override { po_riWidth = po_riHeight = 0; }
};

// An inert manager whose mere presence is what the HasScapeMgr check needs.
class OverlayScape : public cln::IScapeMgr
{
public:
    bool HandleScapeCmd(CConnection&, const CEvtPointer&) override { return false; }
    int32_t GetWidth() const override { return 0; }
    int32_t GetHeight() const override { return 0; }
    void ResetTerrain() override {}
};

// Installs itself as the global sequence host for its lifetime and names the given mode as the one
// sequences belong to. It must be built before a sequence and destroyed after it, and the mode
// must outlive it.
struct OverlaySeqHost : cln::ISeqHost
{
    explicit OverlaySeqHost(CClient& p_rxMode) : m_rxMode(p_rxMode) { cln::ISeqHost::Set(this); }
    ~OverlaySeqHost() override { cln::ISeqHost::Set(nullptr); }
    cln::ISeqMode* GetMode() override { return &m_rxMode; }
    CClient& m_rxMode;
};

// The snapshot source is a plain function without a context argument, so the keys it reports have
// to live at namespace scope.
uint8_t g_aiOverlayKeys[KeySensor::kiKeys];

// Taking the array by reference keeps its size in the type, so the copy always covers the whole
// table.
bool OverlayKeySnapshot(uint8_t (&po_raiKeys)[KeySensor::kiKeys])
{
    std::memcpy(po_raiKeys, g_aiOverlayKeys, sizeof g_aiOverlayKeys);
    return true;
}

TEST(InfoOverlayModeHost, WithoutAModeNothingIsSelectedAndPlayersKeepTheirSlot)
{
    CClient* pxMode = nullptr;
    ModeHost xHost(pxMode);
    CObjList xSelection;
    // The list starts with an entry so that the empty result proves GetSelection clears old
    // content even when there is no mode.
    xSelection.AddEntry(CClntHndl(7));
    xHost.GetSelection(xSelection);
    EXPECT_EQ(xSelection.NumEntries(), 0);
    EXPECT_FALSE(xHost.HasScapeMgr());
    EXPECT_FALSE(xHost.IsSequencePlaying());
    EXPECT_EQ(xHost.GetLocalPlayer(), -1);
    // Without a mode the slot is the player number itself, here 3 for 3. With a game mode an
    // unknown player gives -1 instead.
    EXPECT_EQ(xHost.GetColorSlot(3), 3);
}

TEST(InfoOverlayModeHost, TheGameModeAnswersSelectionSlotsPlayerTerrainAndCutScene)
{
    CGameInst xGame(YStr(""), nullptr);
    CClient* pxMode = &xGame;
    ModeHost xHost(pxMode);

    xGame.GetSelection().AddEntry(CClntHndl(0x10002));
    xGame.GetSelection().AddEntry(CClntHndl(0x20005));
    CObjList xSelection;
    xHost.GetSelection(xSelection);
    ASSERT_EQ(xSelection.NumEntries(), 2);
    EXPECT_EQ(xSelection[1], CClntHndl(0x20005));

    // Player 1 is mapped to slot 5. Player 9 has no entry, and the answer is then -1, not the
    // player's own number.
    xGame.GetPlayerSlots().SetEntry(1, 5);
    EXPECT_EQ(xHost.GetColorSlot(1), 5);
    EXPECT_EQ(xHost.GetColorSlot(9), -1);
    xGame.GetPlayer().SetID(3);
    EXPECT_EQ(xHost.GetLocalPlayer(), 3);

    EXPECT_FALSE(xHost.HasScapeMgr());
    xGame.SetScapeMgr(std::make_unique<OverlayScape>());
    EXPECT_TRUE(xHost.HasScapeMgr());

    // The host goes in before the sequence is constructed, because the sequence finds its mode
    // through it; the assertion below confirms that the game now holds it. Existing is not enough
    // to count as playing, which takes Play().
    OverlaySeqHost xSeqHost(xGame);
    CSequence xSequence(0.0);
    ASSERT_EQ(xGame.GetSequence(), &xSequence);
    EXPECT_FALSE(xHost.IsSequencePlaying());
    xSequence.Play();
    EXPECT_TRUE(xHost.IsSequencePlaying());
}

TEST(InfoOverlayModeHost, OverlayKeyIsReadFromTheSensorTable)
{
    CClient* pxMode = nullptr;
    ModeHost xHost(pxMode);
    // The sensor's source is shared by the whole process, so the former one is kept and put back
    // at the end.
    const auto pfOld = KeySensor::SetSnapshotSource(&OverlayKeySnapshot);
    std::memset(g_aiOverlayKeys, 0, sizeof g_aiOverlayKeys);
    g_aiOverlayKeys[cln::CInfoOverlayModeHost::kiOverlayKey] = 0x80;
    KeySensor::Poll();
    EXPECT_TRUE(xHost.IsOverlayKeyDown());
    // The overlay key is released while a different one is held, which shows that the host looks
    // at its own key and not at whether something is down.
    g_aiOverlayKeys[cln::CInfoOverlayModeHost::kiOverlayKey] = 0;
    g_aiOverlayKeys[0x91] = 0x80;
    KeySensor::Poll();
    EXPECT_FALSE(xHost.IsOverlayKeyDown());
    KeySensor::SetSnapshotSource(pfOld);
    // Polling once more after the source is restored replaces the key state this test left in the
    // sensor.
    KeySensor::Poll();
}

}  // namespace
