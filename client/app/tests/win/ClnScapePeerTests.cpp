// Scape commands from the test peer over loopback, through the connection
// manager and the message router to the game mode's scape manager: a map
// that is missing, a map from the maps folder and a terrain sent with the
// command; the replies reach the peer.
#include "../ClnConTestSupport.h"
#include "ClnPeerRigSupport.h"
#include "clnApp/clnClientConMgr.h"
#include "clnApp/clnGameInst.h"
#include "clnApp/clnMsgRouter.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "net/win/vornWinEnv.h"
#include "qor/qorFileChannel.h"
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFWriter.h"
#include "testing/tlTempDir.h"
#include "testing/win/tlFreePort.h"
#include "veskGfx/veskTerrain.h"
#include "clnApp/win/clnClientConEnvWin.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdLayout.h"
#include "zemCmdScape.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ScapePeerBytes = std::vector<uint8_t>;

// The test packs a terrain fixture into a map file, scripts the peer with ready-made payloads and
// pumps the connection manager. Commands reach the host's router, which asks GetMode for the game
// mode owning the scape manager; loads show up in ScapePeerLandscape's terrain, and replies go
// back through ScapePeerSender to the same connection manager. The host exists before that
// manager, so its pointers must be filled in before Connect. The outcome is read from three
// places: the terrain, the temp folder and the peer's log.
const fs::path kxScapePeerTerrain = TL_CLIENT_TERRAIN_DATA;

// The map container with its terrain chunk, as the editor saves it.
void WriteScapePeerMap(const fs::path& p_krPath, const ScapePeerBytes& p_kviTerrain)
{
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxTerr = xWriter.GetRoot().AddSubChunk();
    pxTerr->SetTag(CFourCC("Terr"));
    pxTerr->SetData(p_kviTerrain.data(), static_cast<uint32_t>(p_kviTerrain.size()));
    CMemChannel xFile;
    CPackedBlockChannel xPacked;
    xPacked.OpenWrite(&xFile);
    xWriter.Write(xPacked);
    // Closed before xFile is read, so that the bytes copied to disk are a finished packed stream.
    xPacked.Close();
    // The temporary stream is flushed and closed at the end of this statement, so the map is
    // complete on disk when the function returns.
    std::ofstream(p_krPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(xFile.GetData()), static_cast<std::streamsize>(xFile.GetSize()));
}

// Gives the scape manager a real terrain, so that a load can be observed through HasMap and
// GetMapName. The other calls are answered with fixed values or recorded, and there is no query
// view.
class ScapePeerLandscape final : public cln::IScapeLandscape
{
public:
    Vesk::CTerrain& GetTerrain() override { return m_xTerrain; }
    bool AddModules() override { return true; }
    void SetTablePath(const YStr&) override {}
    void LoadTable(const YStr& p_krPath) override { m_vsTables.push_back(p_krPath.c_str()); }
    float GetTextureDetail() const override { return 1.0f; }
    void SetSettingName(const YStr&) override {}
    cln::IScapeQueryView* GetQueryView() override { return nullptr; }

    Vesk::CTerrain m_xTerrain;
    std::vector<std::string> m_vsTables;
};

class ScapePeerSender final : public cln::IScapeCmdSender
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        // Without a manager this reports failure instead of sending, which covers the time between
        // building the host and setting the pointer.
        return m_pxMgr != nullptr && m_pxMgr->SendToServer(p_krMsg);
    }
    // Not owned; the test keeps the manager in a unique_ptr.
    CClientConMgr* m_pxMgr = nullptr;
};

// The application's side as the router sees it, with a game mode that owns
// a scape manager.
class ScapePeerHost : public clntest::RoutedPeerHost
{
public:
    explicit ScapePeerHost(const fs::path& p_krRoot) : m_xMode(YStr(p_krRoot.string().c_str()), nullptr)
    {
        // The temp path ends in a backslash while the root does not; the test later expects the
        // sent terrain at temp\Sent.ter.
        const cln::CScapeMgrCln::SPaths xPaths{YStr(p_krRoot.string().c_str()),
                                               YStr((p_krRoot / "temp").string().c_str()) + "\\"};
        // The callback records each name it is given in m_vsSteps, which the test compares after
        // both loads.
        auto pxScape = std::make_unique<cln::CScapeMgrCln>(
            m_xLandscape, xPaths, [this](const YStr& p_krName) { m_vsSteps.push_back(p_krName.c_str()); }, nullptr);
        pxScape->SetSender(&m_xSender);
        // Every call returns a new read-only channel that belongs to the caller.
        pxScape->SetMapOpener([](const char* p_pkPath) -> std::unique_ptr<CQorChannel> {
            return std::make_unique<CFileChannel>(p_pkPath, CFileChannel::kiAccessRead, CFileChannel::kiShareRead, 0);
        });
        // The sender and the opener are set before this move, because pxScape is empty afterwards.
        m_xMode.SetScapeMgr(std::move(pxScape));
    }

    CClient* GetMode() const override { return &m_xMode; }
    cln::IMsgReceiver* GetReceiver(cln::ERouteReceiver) override { return nullptr; }

    ScapePeerLandscape m_xLandscape;
    ScapePeerSender m_xSender;
    std::vector<std::string> m_vsSteps;
    // Mutable because GetMode is const but returns a non-const pointer. Declared last so that it
    // is destroyed first: the scape manager it owns works on the landscape, sender and step list
    // above.
    mutable CGameInst m_xMode;
};

TEST(ScapePeer, MapsTheServerNamesAndSendsLoadAndAreAnswered)
{
    tltest::CTempDir xTemp("tlscapepeer");
    fs::create_directories(xTemp / "client");
    fs::create_directories(xTemp / "temp");
    fs::create_directories(xTemp / "Data" / "Base" / "Maps");
    std::ifstream xTerrainIn(kxScapePeerTerrain / "good.ter", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const ScapePeerBytes kviTerrain((std::istreambuf_iterator<char>(xTerrainIn)), std::istreambuf_iterator<char>());
    WriteScapePeerMap(xTemp / "Data" / "Base" / "Maps" / "Isle.zla", kviTerrain);

    const int32_t iLocalPort = tltest::FreeLoopbackPort();
    const int32_t iServerPort = tltest::FreeLoopbackPort();
    const std::string sServer = "127.0.0.1:" + std::to_string(iServerPort);
    CEvtPointer xLaunch;
    ZEM::BuildLLaunch1(xLaunch, YStr(sServer.c_str()));
    // No Forest.zla is ever written to the maps folder, so this name must fail to load.
    CEvtPointer xMissing;
    ASSERT_TRUE(ZEM::BuildSScapCmd1(xMissing, "Forest.zla"));
    CEvtPointer xIsle;
    ASSERT_TRUE(ZEM::BuildSScapCmd1(xIsle, "Isle.zla"));
    CEvtPointer xSent;
    // The callback writes the raw terrain bytes into the command, the same bytes that
    // WriteScapePeerMap packed into Isle.zla.
    ASSERT_TRUE(ZEM::BuildSScapCmd3(xSent, "Sent.ter", [&](YArc& p_rxArc) {
        p_rxArc.DoData(const_cast<uint8_t*>(kviTerrain.data()), static_cast<uint32_t>(kviTerrain.size()));
    }));
    CEvtPointer xAnswer;
    // Never sent: its payload is what the peer's log must show as the answer to Forest.zla.
    ASSERT_TRUE(ZEM::BuildSScapCmd2(xAnswer, "Forest.zla"));

    // The peer sends each scape command only after the previous one has been answered, which fixes
    // the order in its log: first a 2, then two 9s.
    const std::string sCommand =
        clntest::WritePeerScript(xTemp.Path(), {
                                                   "listen local " + std::to_string(iLocalPort),
                                                   "listen server " + std::to_string(iServerPort),
                                                   "accept local",
                                                   "send local LLaunch 1 " + clntest::PeerPayloadHex(xLaunch),
                                                   "answer-hello 7",
                                                   "wait server SConnect 0",
                                                   "send server SScapCmd 1 " + clntest::PeerPayloadHex(xMissing),
                                                   "wait server SScapCmd 2",
                                                   "send server SScapCmd 1 " + clntest::PeerPayloadHex(xIsle),
                                                   "wait server SScapCmd 9",
                                                   "send server SScapCmd 3 " + clntest::PeerPayloadHex(xSent),
                                                   "wait server SScapCmd 9",
                                                   "wait local LConnect 2",
                                               });
    // The peer is a separate process and may not be listening yet when Connect is called; the
    // rig's environment allows 100 connect attempts.
    HANDLE hPeer = nullptr;
    ASSERT_TRUE(clntest::StartPeerProcess(sCommand, hPeer));

    ScapePeerHost xHost(xTemp.Path());
    CClientConEnv xEnv;
    ASSERT_TRUE(clntest::MakePeerConEnv(xTemp / "client", xEnv));
    auto pxMgr = std::make_unique<CClientConMgr>(xEnv);
    // Both pointers are needed once pumping starts: the host opens the server link through the
    // first, and the scape manager replies through the second.
    xHost.m_pxMgr = pxMgr.get();
    xHost.m_xSender.m_pxMgr = pxMgr.get();
    ASSERT_TRUE(pxMgr->Connect(&xHost, -1, YStr(("127.0.0.1:" + std::to_string(iLocalPort)).c_str())));
    const auto xPumpUntil = [&](const std::function<bool()>& p_krDone) {
        return clntest::PumpPeerUntil(*pxMgr, p_krDone);
    };

    // The map from the folder, then the sent terrain: the same fixture.
    const Vesk::CTerrain& krTerrain = xHost.m_xLandscape.m_xTerrain;
    // The missing map comes first but loads nothing, so HasMap turning true marks the load of
    // Isle.zla.
    ASSERT_TRUE(xPumpUntil([&] { return krTerrain.HasMap(); }));
    // The name comes from the terrain data, not from the file name Isle.zla.
    EXPECT_EQ(krTerrain.GetMapName(), YStr("A"));
    // HasMap is already true by now and both maps carry the same name, so the second load is
    // recognised by its file in the temp folder.
    ASSERT_TRUE(xPumpUntil([&] { return fs::exists(xTemp / "temp" / "Sent.ter"); }));
    // One entry for each successful load; the missing map adds none.
    EXPECT_EQ(xHost.m_vsSteps, (std::vector<std::string>{"Icewaste", "Icewaste"}));
    // The last reply leaves before the link closes.
    const ULONGLONG iSettle = GetTickCount64() + 300;
    // The condition is only the clock, so this keeps pumping for about 300 ms, which a plain Sleep
    // would not do.
    xPumpUntil([&] { return GetTickCount64() >= iSettle; });

    const std::string sText = clntest::ShutAndReadPeerLog(*pxMgr, hPeer, xTemp.Path());
    CloseHandle(hPeer);
    EXPECT_NE(sText.find("done"), std::string::npos) << sText;
    // The missing map is answered with its name and no 9; the loads with 9.
    const size_t iFirst = sText.find("recv server SScapCmd ");
    ASSERT_NE(iFirst, std::string::npos) << sText;
    // Cuts out one log line. If no newline follows, the count becomes huge and substr stops at the
    // end of the text.
    const std::string sFirst = sText.substr(iFirst, sText.find('\n', iFirst) - iFirst);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test;
    // the trailing space keeps a number such as 20 from passing as 2.
    EXPECT_EQ(sFirst.rfind("recv server SScapCmd 2 ", 0), 0u) << sFirst;
    EXPECT_NE(sFirst.find(clntest::PeerPayloadHex(xAnswer)), std::string::npos) << sFirst;
    size_t iNines = 0;
    for (size_t iAt = sText.find("recv server SScapCmd 9 "); iAt != std::string::npos;
         iAt = sText.find("recv server SScapCmd 9 ", iAt + 1)) {
        ++iNines;
    }
    EXPECT_EQ(iNines, 2u) << sText;
}

}  // namespace
