// The client mode's level information: the per-tick upload of the parts
// changed on this side, the callback, player colours, the preview bitmap
// and its events.
#include "clnApp/clnClientMode.h"
#include "clnApp/clnLevelInfoClient.h"
#include "testing/tlLogCapture.h"
#include "wefa/wefaBitmap.h"
#include "yem/yEvtSource.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zemCmdGameRecords.h"
#include "zsl/zslInstValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises a client mode's level information with both of its outer ends replaced. Tests edit the
// parts through Info() and call Tick, which uploads what changed; the mode below keeps the
// messages in place of a network, and Sent() boils them down to pairs. The host stub, a static
// pointer set for the fixture's lifetime, invents colours and notes callbacks. Events, number
// parsing and preview bitmaps are checked directly on the same object or through its static
// functions.
class LevelInfoTestMode : public CClient
{
public:
    bool Init() override { return true; }
    void Shutdown() override {}
    int32_t GetIdentity() const override { return 5; }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    // Command and selector of each message sent.
    std::vector<std::pair<int16_t, int32_t>> Sent() const
    {
        std::vector<std::pair<int16_t, int32_t>> vxSent;
        for (const CEvtPointer& krMsg : m_vxSent) {
            // The second value is the payload's first element. For command 13 that is the slot's
            // index, so renaming slot 3 shows up as {13, 3}.
            vxSent.emplace_back(ZEM::GetCmdNumber(*krMsg), ZEM::GetCmdPayload(*krMsg)[0]);
        }
        return vxSent;
    }

    std::vector<CEvtPointer> m_vxSent;
};

class LevelInfoTestHost : public cln::ILevelInfoHost
{
public:
    uint32_t GetPlayerColor(int32_t p_iColorId) override
    {
        m_viAsked.push_back(p_iColorId);
        // The id's low byte goes into an opaque colour: 6 gives 0xFF000006, and -1 gives
        // 0xFF0000FF.
        return 0xFF000000u | static_cast<uint32_t>(p_iColorId & 0xFF);
    }
    // Notes who asked; the procedure itself is not run.
    void RunOnTick(const CProcRef&, cln::CLevelInfoClient& p_rxInfo) override { m_vpxTicked.push_back(&p_rxInfo); }

    std::vector<int32_t> m_viAsked;
    std::vector<cln::CLevelInfoClient*> m_vpxTicked;
};

class LevelInfoVarsSink : public CEvtSink
{
public:
    bool OnPush(const CEvtPointer& p_krEvent) override
    {
        m_vsTags.push_back(p_krEvent->m_xClass.ChannelTagToYStr().c_str());
        return true;
    }
    const char* GetName() const override { return "LevelInfoVarsSink"; }
    std::vector<std::string> m_vsTags;
};

class LevelInfoClientTest : public ::testing::Test
{
protected:
    LevelInfoClientTest() { cln::CLevelInfoClient::SetHost(&m_xHost); }
    // The static host pointer is cleared before m_xMode and m_xHost are destroyed, as a
    // destructor's body runs ahead of its members' ends.
    ~LevelInfoClientTest() override { cln::CLevelInfoClient::SetHost(nullptr); }

    cln::CLevelInfoClient& Info() { return m_xMode.GetClientLevelInfo(); }

    LevelInfoTestHost m_xHost;
    LevelInfoTestMode m_xMode;
};

}  // namespace

TEST_F(LevelInfoClientTest, UpToDatePartsSendNothingButTheCallbackRuns)
{
    Info().Tick();
    EXPECT_TRUE(m_xMode.m_vxSent.empty());
    EXPECT_TRUE(m_xHost.m_vpxTicked.empty());
    // The tick before had no target and left the host alone. With one set the host is called, even
    // though no part has changed.
    Info().m_xOnTick.m_pxTarget = new CInstVec3(nullptr, Vec3());
    Info().Tick();
    EXPECT_TRUE(m_xMode.m_vxSent.empty());
    EXPECT_EQ(m_xHost.m_vpxTicked, std::vector<cln::CLevelInfoClient*>{&Info()});
    // The mode's identity writes every part.
    EXPECT_EQ(Info().GetAttribs().GetWriterID(), 5);
    EXPECT_EQ(Info().GetPlayerSlot(7)->GetWriterID(), 5);
}

TEST_F(LevelInfoClientTest, ChangedPartsAreSentOnceUnderTheClientId)
{
    Info().GetAttribs().SetValue("num_players", "3");
    Info().GetPlayerSlot(3)->SetName("Cid");
    Info().SetColorsChanged();
    Info().SetPictureChanged();
    Info().Tick();
    using Sent = std::vector<std::pair<int16_t, int32_t>>;
    // The order belongs to the upload and not to the edits: the slot was changed second, yet its
    // command 13 comes last.
    EXPECT_EQ(m_xMode.Sent(), (Sent{{17, 0}, {16, 0}, {44, 0}, {13, 3}}));
    // The slot's command names its index before the client id.
    uint8_t iSelector = 9;
    // Neither this -1 nor the 9 above matches the expected values, so the reader must have written
    // both.
    int32_t iSlot = -1;
    ASSERT_TRUE(ZEM::ReadSGameCmd13Head(*m_xMode.m_vxSent[3], iSlot, iSelector));
    EXPECT_EQ(iSlot, 3);
    EXPECT_EQ(iSelector, 0);
    m_xMode.m_vxSent.clear();
    Info().Tick();
    EXPECT_TRUE(m_xMode.m_vxSent.empty());
    Info().GetPlayerSlot(6)->SetName("Dee");
    Info().Tick();
    EXPECT_EQ(m_xMode.Sent(), (Sent{{13, 6}}));
}

TEST_F(LevelInfoClientTest, SlotsNineAndEightAnswerTheSharedRules)
{
    LevelInfoVarsSink xSink;
    Info().Subscribe(&xSink);
    Info().NotifyVarsChange();
    EXPECT_EQ(xSink.m_vsTags, std::vector<std::string>{"VARSCHG"});
    // xSink is local while the information lives on in the fixture, so it has to be taken off
    // before the test ends.
    Info().Unsubscribe(&xSink);
    // Text that is no number, and empty text, count as 0 players instead of failing.
    for (const auto& krCase : std::vector<std::pair<const char*, int32_t>>{{"3", 3}, {"x", 0}, {"", 0}}) {
        Info().GetAttribs().SetValue("num_players", krCase.first);
        EXPECT_EQ(Info().GetNumPlayers(), krCase.second) << krCase.first;
    }
}

TEST_F(LevelInfoClientTest, PlayerColoursAskForTheStoredIdAndMinusOneOutside)
{
    Info().GetColorMap().Set(2, 6);
    EXPECT_EQ(Info().GetPlayerColor(2), 0xFF000006u);
    EXPECT_EQ(Info().GetPlayerColorID(2), 6);
    Info().GetPlayerColor(8);
    Info().GetPlayerColor(-1);
    Info().GetPlayerColor(4);
    // Slots 8 and -1 lie outside the map and slot 4 was not set; all three ask for -1.
    // GetPlayerColorID added no entry, so it does not go through the host.
    EXPECT_EQ(m_xHost.m_viAsked, (std::vector<int32_t>{6, -1, -1, -1}));
}

TEST_F(LevelInfoClientTest, PreviewBitmapsTakeTheSizeAskedOrThePictures)
{
    EXPECT_EQ(Info().GetPreviewBitmap(0, 0), nullptr);
    EXPECT_EQ(Info().GetPreviewBitmap(), nullptr);
    YImage& rxPicture = Info().GetPicture();
    ASSERT_TRUE(rxPicture.Create(4, 2, 32));
    rxPicture.FillRect(YRct(0, 0, 4, 2), 0xFFFF0000u);
    struct SCase
    {
        int32_t m_iWidth;
        int32_t m_iHeight;
        int32_t m_iWantWidth;
        int32_t m_iWantHeight;
    };
    // A 0 falls back to the picture's own size for that side alone: with a 4 x 2 picture, (8, 0)
    // gives 8 x 2.
    for (const SCase& krCase : {SCase{0, 0, 4, 2}, SCase{8, 0, 8, 2}, SCase{2, 1, 2, 1}}) {
        Weve::CBitmap* pxBitmap = Info().GetPreviewBitmap(krCase.m_iWidth, krCase.m_iHeight);
        ASSERT_NE(pxBitmap, nullptr);
        EXPECT_EQ(pxBitmap->GetWidth(), krCase.m_iWantWidth);
        EXPECT_EQ(pxBitmap->GetHeight(), krCase.m_iWantHeight);
        // Red, opaque, as 4444.
        EXPECT_EQ(pxBitmap->GetPixels()[0], 0xFF00u);
        // The caller's reference and the cached one.
        EXPECT_EQ(pxBitmap->GetRefCount(), 2);
        pxBitmap->Release();
    }
    Weve::CBitmap* pxOwn = Info().GetPreviewBitmap();
    ASSERT_NE(pxOwn, nullptr);
    EXPECT_EQ(pxOwn->GetWidth(), 4);
    pxOwn->Release();
    tltest::CLogCapture xLog;
    // The picture is still there, so these fail for their size alone. Each refusal logs one line,
    // which makes four.
    for (const SCase& krCase :
         {SCase{-1, 0, 0, 0}, SCase{0, -5, 0, 0}, SCase{16385, 1, 0, 0}, SCase{16384, 16384, 0, 0}}) {
        EXPECT_EQ(Info().GetPreviewBitmap(krCase.m_iWidth, krCase.m_iHeight), nullptr);
    }
    EXPECT_EQ(xLog.Texts(cln::CLevelInfoClient::kpkChannel).size(), 4u);
}

TEST(LevelInfoClient, EventsCarryTheirTextAsIdWithOneReference)
{
    const CEvtPointer xEvent = cln::CLevelInfoClient::CreateEvent("VARSCHG");
    ASSERT_TRUE(xEvent.IsValid());
    EXPECT_EQ(xEvent->m_iSize, 32u);
    EXPECT_TRUE(xEvent->HasTag(CEvtClass::MakeChannelTag("VARSCHG")));
    // The first eight characters make up the tag: LONGERTHANEIGHT is cut to LONGERTH.
    EXPECT_TRUE(cln::CLevelInfoClient::CreateEvent("LONGERTHANEIGHT")->HasTag(CEvtClass::MakeChannelTag("LONGERTH")));
}
