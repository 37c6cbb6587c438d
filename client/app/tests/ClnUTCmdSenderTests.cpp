// The "SUnTT" command sender: camera reports once a second, the screen
// regions' edges, the mouse filter, registration from the level's
// definitions, and the string and selection messages it sends.
#include "clnApp/clnUTCmdSender.h"
#include "clnApp/clnClientWrap.h"
#include "clnObjects/clnObjList.h"
#include "ClnConTestSupport.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays the application for the sender. Sent messages and frame calls go into two lists in call
// order, while the tests set the clock and the region definitions by hand.
struct UTHost : cln::IUTCmdHost
{
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    double GetGameTime() override { return m_fTime; }
    CPropDB::CNode* GetScreenRegionDefs() override { return m_bHasDefs ? m_xDefs.GetRoot() : nullptr; }
    int32_t GetServerHandle(CClntHndl p_xHandle) override
    {
        // Handle 7 plays an object the server does not know. The others become ten times their
        // value, so a client handle sent untranslated would show.
        return p_xHandle.AsInt() == 7 ? -1 : p_xHandle.AsInt() * 10;
    }
    int32_t AddFeedbackFrameScreen(const YRct& p_krRect, int32_t p_iWidth, uint32_t p_dwColor1,
                                   uint32_t p_dwColor2) override
    {
        m_vsFrames.push_back("add " + std::to_string(p_krRect.left) + " " + std::to_string(p_iWidth) + " " +
                             std::to_string(p_dwColor1) + " " + std::to_string(p_dwColor2));
        // The new entry is already counted, so the first frame gets id 41 and the second 42.
        return 40 + static_cast<int32_t>(m_vsFrames.size());
    }
    void DelFeedbackFrame(int32_t p_iId) override { m_vsFrames.push_back("del " + std::to_string(p_iId)); }

    void Define(const char* p_pkName, int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
    {
        // Passing true has a missing node made. Defining a name again overwrites the edges in the
        // same node, which the registration test relies on.
        CPropDB::CNode* pxNode = m_xDefs.GetRoot()->FindPath(p_pkName, true);
        pxNode->SetValueI("left", p_iLeft);
        pxNode->SetValueI("top", p_iTop);
        pxNode->SetValueI("right", p_iRight);
        pxNode->SetValueI("bottom", p_iBottom);
    }
    std::vector<int16_t> Commands() const
    {
        std::vector<int16_t> viCmds;
        for (const CEvtPointer& krxMsg : m_vxSent) {
            EXPECT_TRUE(krxMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SUnTT)));
            viCmds.push_back(ZEM::GetCmdNumber(*krxMsg));
        }
        return viCmds;
    }
    // The text of a string command: its length byte, characters and zero.
    static std::string Text(const CEvtPointer& p_krMsg)
    {
        const uint8_t* pkBytes = p_krMsg->GetPayload() + 4;
        EXPECT_EQ(p_krMsg->m_iSize, 33u + pkBytes[0]);
        EXPECT_EQ(pkBytes[1 + pkBytes[0]], 0);
        return std::string(reinterpret_cast<const char*>(pkBytes + 1), pkBytes[0]);
    }

    std::vector<CEvtPointer> m_vxSent;
    std::vector<std::string> m_vsFrames;
    double m_fTime = 10.0;
    bool m_bHasDefs = true;
    CPropDB m_xDefs;
};

// Builds a string command by hand in the layout that Text reads: "AB" under command 8 becomes 8,
// 0, 0, 0, 2, 'A', 'B', 0. Number and length get one byte each, so neither may pass 255.
CEvtPointer UTStringMsg(int16_t p_iCmd, const std::string& p_krText)
{
    std::vector<uint8_t> viPayload{static_cast<uint8_t>(p_iCmd), 0, 0, 0, static_cast<uint8_t>(p_krText.size())};
    viPayload.insert(viPayload.end(), p_krText.begin(), p_krText.end());
    viPayload.push_back(0);
    return CEvtPointer(AllocMessageData(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SUnTT), viPayload.data(),
                                        static_cast<uint32_t>(viPayload.size()), 0));
}

// Packs a position as a mouse message's lParam does, x in the low 16 bits and y in the high 16.
// The masks keep a negative x out of y's half: -5 becomes 0xFFFB. The shift is done unsigned, so a
// y with its top bit set does not overflow.
intptr_t UTPos(int32_t p_iX, int32_t p_iY)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(p_iY & 0xFFFF) << 16) | static_cast<uint32_t>(p_iX & 0xFFFF));
}

class UTCmdSenderTest : public testing::Test
{
protected:
    // True means only that the command was the sender's own; an undefined name is taken just the
    // same. What was registered has to be read from GetRegions or the log.
    void Register(const char* p_pkName) { EXPECT_TRUE(m_xSender.HandleMessage(UTStringMsg(8, p_pkName))); }
    void SetBits(const char* p_pkName, int32_t p_iBits)
    {
        CEvtPointer xMsg;
        ASSERT_TRUE(ZEM::BuildSUnTT10(xMsg, YStr(p_pkName), p_iBits));
        EXPECT_TRUE(m_xSender.HandleMessage(xMsg));
    }

    clntest::LogCapture m_xLog;
    UTHost m_xHost;
    CUTCmdSender m_xSender{m_xHost};
};

TEST_F(UTCmdSenderTest, CameraActionsAreReportedOnceASecondInTheirOrder)
{
    // With this tick at 10.0, the one at 11.0 is still too early: more than a second has to pass,
    // which 11.25 satisfies. The ten scrolls come out as one message, and the second tick at 11.25
    // finds nothing left to send.
    m_xSender.Tick();
    for (int32_t i = 0; i < 10; ++i) {
        m_xSender.CameraScroll(Vec3());
    }
    m_xHost.m_fTime = 11.0;
    m_xSender.Tick();
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
    m_xHost.m_fTime = 11.25;
    m_xSender.Tick();
    m_xSender.Tick();
    EXPECT_EQ(m_xHost.Commands(), std::vector<int16_t>{4});
    EXPECT_EQ(m_xHost.m_vxSent[0]->GetPayloadSize(), 8u);

    m_xHost.m_vxSent.clear();
    // Scroll is called last but goes out first, as 4. The messages follow their command numbers,
    // not the order of the calls.
    m_xSender.CameraTurn();
    m_xSender.CameraPan();
    m_xSender.CameraZoom(2.0f);
    m_xSender.CameraScroll(Vec3());
    m_xHost.m_fTime = 13.0;
    m_xSender.Tick();
    EXPECT_EQ(m_xHost.Commands(), (std::vector<int16_t>{4, 5, 6, 7}));

    // A standing clock (paused game) sends nothing.
    m_xHost.m_vxSent.clear();
    // The last report went out at 13.0 and the clock stays there, so the pan waits however many
    // ticks follow.
    m_xSender.CameraPan();
    for (int32_t i = 0; i < 5; ++i) {
        m_xSender.Tick();
    }
    EXPECT_TRUE(m_xHost.m_vxSent.empty());
}

TEST_F(UTCmdSenderTest, RegionsHoldTheirLeftAndTopEdgesOnly)
{
    CUTCmdSender::CScreenRegion xRegion;
    xRegion.m_iLeft = 10;
    xRegion.m_iTop = 20;
    xRegion.m_iRight = 30;
    xRegion.m_iBottom = 40;
    struct Case
    {
        int32_t m_iX, m_iY;
        bool m_bInside;
    };
    // Left 10 and top 20 belong to the region, right 30 and bottom 40 do not, so 29,39 is the last
    // point inside.
    for (const Case& krxCase : {Case{10, 20, true}, Case{29, 39, true}, Case{30, 25, false}, Case{15, 40, false},
                                Case{9, 25, false}, Case{15, 19, false}}) {
        EXPECT_EQ(xRegion.Holds(krxCase.m_iX, krxCase.m_iY), krxCase.m_bInside) << krxCase.m_iX << "," << krxCase.m_iY;
    }
    // No x is at least 10 and also below 10, so a region without width holds nothing.
    xRegion.m_iRight = xRegion.m_iLeft;
    EXPECT_FALSE(xRegion.Holds(10, 25));
}

TEST_F(UTCmdSenderTest, MouseOutsideTheRegionsIsSwallowedAndMaskedEventsReported)
{
    // No region: everything passes.
    EXPECT_FALSE(m_xSender.FilterMouseInput(0x201, UTPos(500, 500)));
    m_xHost.Define("A", 0, 0, 100, 100);
    m_xHost.Define("B", 50, 50, 200, 200);
    Register("A");
    EXPECT_FALSE(m_xSender.FilterMouseInput(0x201, UTPos(10, 10)));
    // The point lies in B as defined, but B is not registered yet. Once one region is registered,
    // a click outside the registered ones is swallowed.
    EXPECT_TRUE(m_xSender.FilterMouseInput(0x201, UTPos(150, 150)));
    EXPECT_TRUE(m_xSender.FilterMouseInput(0x200, UTPos(-5, 10)));
    // Keys, the middle button and the wheel are never filtered.
    for (uint32_t iMessage : {0x100u, 0x207u, 0x20Au}) {
        EXPECT_FALSE(m_xSender.FilterMouseInput(iMessage, UTPos(150, 150)));
    }
    EXPECT_TRUE(m_xHost.m_vxSent.empty());

    Register("B");
    SetBits("A", CUTCmdSender::kiLeftDown | CUTCmdSender::kiMove);
    SetBits("B", CUTCmdSender::kiLeftDown);
    // Adds to B's bits instead of replacing them: its left-down and its right-up are both reported
    // below.
    SetBits("B", CUTCmdSender::kiRightUp);
    SetBits("nobody", 0xFF);
    // 60,60 lies in both regions and both want left-down, so one click sends two messages, A's and
    // then B's. The move sends A's alone, since B has no move bit, and the right-up at 150,60
    // sends B's.
    EXPECT_FALSE(m_xSender.FilterMouseInput(0x201, UTPos(60, 60)));
    EXPECT_FALSE(m_xSender.FilterMouseInput(0x200, UTPos(60, 60)));
    EXPECT_FALSE(m_xSender.FilterMouseInput(0x205, UTPos(150, 60)));
    CEvtPointer xClear;
    // Takes only the right-up bit from B. The event still passes, because B stays registered, but
    // there is no fifth message.
    ASSERT_TRUE(ZEM::BuildSUnTT11(xClear, YStr("B"), CUTCmdSender::kiRightUp));
    EXPECT_TRUE(m_xSender.HandleMessage(xClear));
    EXPECT_FALSE(m_xSender.FilterMouseInput(0x205, UTPos(150, 60)));
    ASSERT_EQ(m_xHost.Commands(), (std::vector<int16_t>{12, 12, 12, 12}));
    std::vector<std::string> vsNames;
    for (const CEvtPointer& krxMsg : m_xHost.m_vxSent) {
        vsNames.push_back(UTHost::Text(krxMsg));
    }
    EXPECT_EQ(vsNames, (std::vector<std::string>{"A", "B", "A", "B"}));
}

TEST_F(UTCmdSenderTest, RegistrationReadsTheLevelsDefinitionOnce)
{
    m_xHost.Define("A", 1, 2, 3, 4);
    Register("A");
    // The second registration finds the name taken and leaves the new edges unread: the sum below,
    // 1 + 20 + 300 + 4000, is 4321, where the nines would give 9999.
    m_xHost.Define("A", 9, 9, 9, 9);
    Register("A");
    Register("missing");
    m_xHost.Define("x", 0, 0, 5, 5);
    // Read as paths, both spellings would lead to the defined x. A region name has to match a
    // definition by itself, so they count as undefined.
    Register("A/../x");
    Register("/x");
    EXPECT_EQ(m_xLog.Count("Region 'A' already registered"), 1);
    EXPECT_TRUE(m_xLog.Has("undefined ScreenRegion: 'missing'"));
    EXPECT_TRUE(m_xLog.Has("undefined ScreenRegion: 'A/../x'"));
    EXPECT_TRUE(m_xLog.Has("undefined ScreenRegion: '/x'"));
    ASSERT_EQ(m_xSender.GetRegions().NumEntries(), 1);
    const CUTCmdSender::CScreenRegion& krxA = m_xSender.GetRegions()[0];
    EXPECT_EQ(krxA.m_iLeft + krxA.m_iTop * 10 + krxA.m_iRight * 100 + krxA.m_iBottom * 1000, 4321);
    EXPECT_EQ(krxA.m_iFrameMarker, -1);
    EXPECT_TRUE(m_xHost.m_vsFrames.empty());

    // A short or damaged name is refused; other commands are not the sender's.
    CEvtPointer xCut = UTStringMsg(8, "AB");
    // The length byte now claims 40 characters where three bytes follow. The command still counts
    // as handled, because its number is the sender's, but no region comes of it.
    xCut->GetPayload()[4] = 40;
    EXPECT_TRUE(m_xSender.HandleMessage(xCut));
    EXPECT_TRUE(m_xLog.Has("SUnTT 8: payload refused"));
    EXPECT_FALSE(m_xSender.HandleMessage(UTStringMsg(12, "A")));
    m_xHost.m_bHasDefs = false;
    Register("B");
    EXPECT_EQ(m_xSender.GetRegions().NumEntries(), 1);
}

TEST_F(UTCmdSenderTest, FramedRegionsTakeBothColoursFromColor1AndLoseTheFrameOnUnregister)
{
    m_xHost.Define("F", 7, 0, 50, 50);
    CPropDB::CNode* pxF = m_xHost.m_xDefs.GetRoot()->Find(YStr("F"));
    pxF->SetValueI("use_frame_marker", 1);
    pxF->SetValueS("color1", YStr("1 2 300 -4"));
    m_xHost.Define("G", 8, 0, 50, 50);
    m_xHost.m_xDefs.GetRoot()->Find(YStr("G"))->SetValueI("use_frame_marker", 1);
    Register("F");
    Register("G");
    Register("H");
    // The first three numbers of color1 fill the lower bytes from left to right and the fourth
    // fills the top byte, each clamped to 0 to 255: 1, 2, 300 and -4 become 01, 02, FF and 00. G
    // has no color1 and gets the default, 0xFFFF0000.
    const uint32_t dwF = 0x000102FFu;
    const uint32_t dwG = 0xFFFF0000u;
    EXPECT_EQ(m_xHost.m_vsFrames,
              (std::vector<std::string>{"add 7 5 " + std::to_string(dwF) + " " + std::to_string(dwF),
                                        "add 8 5 " + std::to_string(dwG) + " " + std::to_string(dwG)}));
    // The test set no width, so finding 5 here instead of -1 shows that registration wrote its
    // default back into the level's node.
    EXPECT_EQ(pxF->GetValueI("framewidth", -1), 5);
    EXPECT_EQ(m_xSender.GetRegions()[1].m_iFrameMarker, 42);

    EXPECT_TRUE(m_xSender.HandleMessage(UTStringMsg(9, "F")));
    // F is already gone, so the command is taken without a second deletion: two adds and one
    // delete make three entries.
    EXPECT_TRUE(m_xSender.HandleMessage(UTStringMsg(9, "F")));
    EXPECT_EQ(m_xHost.m_vsFrames.back(), "del 41");
    EXPECT_EQ(m_xHost.m_vsFrames.size(), 3u);
    ASSERT_EQ(m_xSender.GetRegions().NumEntries(), 1);
    EXPECT_EQ(m_xSender.GetRegions()[0].m_sName, "G");
}

TEST_F(UTCmdSenderTest, StringsAreCutTo255AndTheSelectionKeepsLiveObjectsOnly)
{
    // The length travels in one byte, hence the cut at 255.
    m_xSender.WindowOpen(YStr(std::string(300, 'w').c_str()));
    m_xSender.WindowClose(YStr("menu"));
    m_xSender.OnClickCmdButton(YStr(""));
    ASSERT_EQ(m_xHost.Commands(), (std::vector<int16_t>{1, 2, 13}));
    EXPECT_EQ(UTHost::Text(m_xHost.m_vxSent[0]), std::string(255, 'w'));
    EXPECT_EQ(UTHost::Text(m_xHost.m_vxSent[1]), "menu");
    EXPECT_EQ(UTHost::Text(m_xHost.m_vxSent[2]), "");

    struct Case
    {
        std::vector<int32_t> m_viHandles;
        std::vector<int32_t> m_viSent;
    };
    // An empty selection is still sent. Of the four handles, -1 and 7 are dropped and the rest
    // keep their order. The payloads are 4 + 4 + 0 + 5 = 13 and 4 + 4 + 8 + 5 = 21 bytes.
    for (const Case& krxCase : {Case{{}, {}}, Case{{3, -1, 7, 4}, {30, 40}}}) {
        m_xHost.m_vxSent.clear();
        CObjList xList;
        for (int32_t iHandle : krxCase.m_viHandles) {
            xList.AddEntry(CClntHndl(iHandle));
        }
        // The flags alternate, so two neighbours swapped on the way would be noticed.
        m_xSender.SelectionChanged(xList, true, false, true, false, true);
        ASSERT_EQ(m_xHost.Commands(), std::vector<int16_t>{3});
        ZEM::CTutorialSelectionMsg xRead;
        ASSERT_TRUE(ZEM::ReadSUnTT3(*m_xHost.m_vxSent[0], xRead));
        EXPECT_EQ(std::vector<int32_t>(xRead.m_viIds.begin(), xRead.m_viIds.end()), krxCase.m_viSent);
        EXPECT_EQ(m_xHost.m_vxSent[0]->GetPayloadSize(), 4u + 4u + 4u * krxCase.m_viSent.size() + 5u);
        EXPECT_TRUE(xRead.m_bDragBox && !xRead.m_bPyramid && xRead.m_bCtrl && !xRead.m_bShift && xRead.m_bAlt);
    }
}

}  // namespace

TEST(UTCmdSenderWrap, ScriptsReachTheSenderOnlyWhileTheApplicationHasOne)
{
    struct WrapHost : cln::IClientWrapHost
    {
        int32_t GetWidth() const override { return 0; }
        int32_t GetHeight() const override { return 0; }
        bool IsFullScreen() const override { return false; }
        bool CanDoWindowMode() const override { return false; }
        void StartMouseWrap() override {}
        void SetFullColorClear(bool) override {}
        void ToggleFullScreen() override {}
        CUTCmdSender* GetUTCmdSender() override { return m_pxSender; }
        cln::SClientWrapFlags& GetWrapFlags() override { return m_xFlags; }
        CUTCmdSender* m_pxSender = nullptr;
        cln::SClientWrapFlags m_xFlags;
    } xWrapHost;
    EXPECT_EQ(cln::CClientWrap::GetUTCmdSender(), nullptr);
    cln::CClientWrap::SetHost(&xWrapHost);
    // A missing host and a host without a sender both give null, so a caller needs only one check.
    EXPECT_EQ(cln::CClientWrap::GetUTCmdSender(), nullptr);
    UTHost xHost;
    CUTCmdSender xSender(xHost);
    xWrapHost.m_pxSender = &xSender;
    EXPECT_EQ(cln::CClientWrap::GetUTCmdSender(), &xSender);
    // The host pointer outlives this test, so it is withdrawn before xWrapHost goes out of scope.
    cln::CClientWrap::SetHost(nullptr);
}
