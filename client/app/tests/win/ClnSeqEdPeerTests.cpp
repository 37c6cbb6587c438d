// A rotation-action item in the sequence editor over loopback: the item asks
// the test peer (as the game server) with "SSeqEd" 0, and the peer's
// command 1 for the item's GUID reaches it through the router and the
// mode's sequence; an answer for another GUID changes nothing.
#include "../ClnConTestSupport.h"
#include "ClnObjClientModeSupport.h"
#include "ClnPeerRigSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnObjects/clnObjLinks.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemRotAct.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "veskLogic/veskAnimCtrl.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemVisPath.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class SeqEdPeerHost : public clntest::RoutedPeerHost
{
public:
    CClient* GetMode() const override { return &m_xRouteMode; }

    mutable objtest::ObjClientMode m_xRouteMode;
};

// The sequencer's host: the test mode, and the server link of the rig.
class SeqEdSeqHost : public cln::ISeqHost
{
public:
    explicit SeqEdSeqHost(SeqEdPeerHost& p_rxPeer) : m_rxPeer(p_rxPeer) { cln::ISeqHost::Set(this); }
    ~SeqEdSeqHost() override { cln::ISeqHost::Set(nullptr); }
    SeqEdSeqHost(const SeqEdSeqHost&) = delete;
    SeqEdSeqHost& operator=(const SeqEdSeqHost&) = delete;

    cln::ISeqMode* GetMode() override { return &m_rxPeer.m_xRouteMode; }
    bool SendToServer(const CEvtPointer& p_krMsg) override { return m_rxPeer.m_pxMgr->SendToServer(p_krMsg); }

    SeqEdPeerHost& m_rxPeer;
};

// Command 1's payload: a 1.2 s turn and an animation of p_fAnim seconds.
std::string SeqEdAnswerHex(const CGuid& p_krItem, double p_fAnim)
{
    ZEM::CVisualisationPath xPath;
    xPath.Reset(10.0, false);
    xPath.AddPosKey(Vec3(1.0f, 1.0f, 0.0f), 10.0);
    xPath.AddRotKey(Quat(), 10.0);
    xPath.AddRotKey(Quat(0.0f, 0.0f, 1.0f, 0.0f), 11.2 + 0.001);
    xPath.CalcEndTime();
    Vesk::CAnimCtrl xCtrl;
    xCtrl.SetStartTime(10.0);
    xCtrl.AddBaseAnim(7, 0, 30, 1, 10.0 + p_fAnim, 25.0f);
    CEvtPointer xAnswer;
    EXPECT_TRUE(ZEM::BuildSSeqEd1(
        xAnswer, p_krItem, 10.0, [&](YArc& p_rxArc) { xPath.DoYArc(p_rxArc); },
        [&](YArc& p_rxArc) { ZEM::DoAnimCtrlNetwork(p_rxArc, xCtrl, 10.0); }));
    return clntest::PeerPayloadHex(xAnswer);
}

TEST(SeqEdPeer, TheServersTurnReachesTheRotationItemOfItsGuid)
{
    tltest::CTempDir xTemp("tlseqedpeer");
    fs::create_directories(xTemp / "client");
    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sServer = "127.0.0.1:" + std::to_string(iServerPort);
    CEvtPointer xLaunch;
    ZEM::BuildLLaunch1(xLaunch, YStr(sServer.c_str()));

    SeqEdPeerHost xHost;
    SeqEdSeqHost xSeqHost(xHost);
    objtest::ObjServices xServices;
    CObjMgr xObjMgr(xServices);
    auto* pxHero = new objtest::TestObj(objtest::TypeCode("CHTR"));
    pxHero->SetGuid(clntest::MakeGuid(0x51));
    pxHero->SetName(YStr("hero"));
    xObjMgr.AddObj(pxHero);
    CSequence xSequence(0.0);
    ASSERT_EQ(xHost.m_xRouteMode.GetSequence(), &xSequence);
    CActor* pxActor = xSequence.AddActor(pxHero->GetGuid());
    ASSERT_NE(pxActor, nullptr);
    // The test object has no description to make a graphic from: give the
    // held object a bare instance, so that it has a controller.
    pxHero->PutGfxInstance(std::make_unique<cln::CObjGfxInstance>());
    auto pxRot = std::make_unique<CItemRotAct>();
    CItemRotAct& rxRot = *pxRot;

    const std::string sCommand = clntest::WritePeerScript(
        xTemp.Path(), {
                          "listen local " + std::to_string(iLocalPort),
                          "listen server " + std::to_string(iServerPort),
                          "accept local",
                          "send local LLaunch 1 " + clntest::PeerPayloadHex(xLaunch),
                          "answer-hello 7",
                          "wait server SConnect 0",
                          "send server SSeqEd 1 " + SeqEdAnswerHex(clntest::MakeGuid(0x77), 9.0),
                          "wait server SSeqEd 0",
                          "send server SSeqEd 1 " + SeqEdAnswerHex(rxRot.GetGuid(), 1.5),
                          "wait local LConnect 2",
                      });
    HANDLE hPeer = nullptr;
    ASSERT_TRUE(clntest::StartPeerProcess(sCommand, hPeer));
    CClientConEnv xEnv;
    ASSERT_TRUE(clntest::MakePeerConEnv(xTemp / "client", xEnv));
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    xHost.m_pxMgr = pxMgr.get();
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));
    // The answer for an unknown GUID comes first and changes nothing.
    const auto xRouted = [&] {
        return std::find(xHost.m_vsRouted.begin(), xHost.m_vsRouted.end(), "SSeqEd 1") != xHost.m_vsRouted.end();
    };
    ASSERT_TRUE(clntest::PumpPeerUntil(*pxMgr, xRouted));

    // Attached to the actor, the item asks the server.
    pxActor->AddItem(std::move(pxRot));
    const bool bAnswered =
        clntest::PumpPeerUntil(*pxMgr, [&] { return rxRot.GetCtrl().GetBaseAnims().NumEntries() > 0; });
    if (!bAnswered) {
        const std::string sPeerLog = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
        CloseHandle(hPeer);
        FAIL() << sPeerLog;
    }
    EXPECT_NEAR(rxRot.GetLength(), 1.5f, 0.011f);
    EXPECT_EQ(rxRot.GetPath().NumPosKeys(), 0);
    ASSERT_NE(pxActor->GetAnimCtrl(), nullptr);
    int32_t iQueued = 0;
    for (const Vesk::CAnimCtrl::CBaseAnim& krEntry : pxActor->GetAnimCtrl()->GetBaseAnims()) {
        iQueued += krEntry.m_iAnimIndex == 7 && krEntry.m_iFrameCount == 30 ? 1 : 0;
    }
    EXPECT_EQ(iQueued, 1);

    const std::string sPeerLog = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
    CloseHandle(hPeer);
    EXPECT_NE(sPeerLog.find("done"), std::string::npos) << sPeerLog;
}

}  // namespace
