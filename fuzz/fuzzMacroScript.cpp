// Macro scripts: any text (any line length, quotes, NUL bytes) is parsed;
// what parses runs for a few frames against a host that records nothing and
// has no files, objects appearing and keys going down by the choices.
#include "macro/clnMakroHost.h"
#include "macro/clnMakroPlayer.h"
#include "tlFuzzInput.h"
#include "veskCore/veskCamParams.h"
#include "yem/yConfig.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Runs one macro player for twelve frames against a stub host. The input gives a debug byte, a
// choices word and then the script text. The host answers from that word and from its public frame
// counter, which the loop advances, so object lookups, key presses and the connection state follow
// the input. Traps catch steps left by a refused script, text drawn at negative positions, a
// camera that is not finite and a message list that outgrows its bound.
YConfig::CBaseFolders FuzzMakroFolders()
{
    YConfig::CBaseFolders xFolders;
    xFolders.m_sUserAppData = "/nonexistent/user";
    xFolders.m_sDocuments = "/nonexistent/docs";
    xFolders.m_sTemp = "/nonexistent/temp";
    return xFolders;
}

class CFuzzMakroHost final : public cln::IMakroHost
{
public:
    explicit CFuzzMakroHost(uint32_t p_iChoices) : m_iChoices(p_iChoices) { m_xConfig.SetSaveAtExit(false); }

    int32_t m_iFrame = 0;

    // Half a second passes per frame: frame 0 is at 10.0 and frame 11 at 15.5, so timed steps can
    // run out within the run.
    double GetTimeSec() override { return 10.0 + 0.5 * m_iFrame; }
    // The bit tested moves on by one each frame, so a key changes state during a run: key 65 in
    // frame 3 tests bit 68 % 32 = 4.
    bool KeyWentDown(int32_t p_iKey) override { return ((m_iChoices >> ((p_iKey + m_iFrame) % 32)) & 1u) != 0; }
    void GetClientSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = 640;
        po_riHeight = 480;
    }
    // Flips every frame, so a script meets both answers whatever the choices are.
    bool IsLevelLoaded() override { return (m_iFrame & 1) != 0; }
    bool HasMode() override { return true; }
    void SetUIHidden(bool) override {}
    void DrawText(int32_t p_iX, int32_t p_iY, uint32_t, const YStr&) override
    {
        if (p_iX < 0 || p_iY < 0) {
            __builtin_trap();
        }
    }
    void DebugPrint(const YStr&) override {}
    bool SendToServer(const CEvtPointer& p_krMsg) override { return static_cast<bool>(p_krMsg); }
    void SendToLocalData(const CEvtPointer&) override {}
    bool IsConnected() override { return (m_iChoices & 1u) != 0; }
    void PumpConnections() override {}
    void LeaveServer() override {}
    void Sleep(uint32_t) override {}
    // No players up to frame 4, one from frame 5 on, so a wait for players can end in the middle
    // of a run.
    int32_t GetNumPlayers() override { return m_iFrame > 4 ? 1 : 0; }
    void Quit() override {}
    bool FindObj(const CGuid& p_krGuid, cln::SMakroObj& po_rxObj) override
    {
        // The object is filled in even when bit 1 of the choices makes the lookup fail; the caller
        // has to go by the result.
        po_rxObj.m_xGuid = p_krGuid;
        po_rxObj.m_vPos = Vec3(static_cast<float>(m_iFrame), 2.0f, 3.0f);
        return (m_iChoices & 2u) != 0;
    }
    void ForEachObj(const std::function<void(const cln::SMakroObj&)>& p_krVisit) override
    {
        cln::SMakroObj xObj;
        xObj.m_vPos = Vec3(1.0f, 1.0f, 0.0f);
        p_krVisit(xObj);
    }
    std::vector<CGuid> GetSelection() override { return {CGuid()}; }
    Vec3 GetPickPoint() override { return Vec3(); }
    const Vesk::CCameraParams& GetAppCamera() override { return m_xCamera; }
    float GetFps() override { return 25.0f; }
    void CaptureScreen(const YStr&) override {}
    YConfig& GetConfig() override { return m_xConfig; }
    YStr GetDataRoot() override { return "/nonexistent/root"; }
    YStr GetDocumentsFolder() override { return "/nonexistent/docs/"; }
    YStr GetSaveGamePath() override { return YStr(); }
    bool FileExists(const YStr&) override { return false; }
    std::vector<YStr> ListFiles(const YStr&, const char*, bool) override { return {}; }

    Vesk::CCameraParams m_xCamera;

private:
    uint32_t m_iChoices;
    YConfig m_xConfig{FuzzMakroFolders(), "Fuzz", "Makro"};
};

bool IsFuzzFinite(const Vec3& p_krvValue)
{
    return std::isfinite(p_krvValue.x) && std::isfinite(p_krvValue.y) && std::isfinite(p_krvValue.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    // Gives -1 to 2: a byte of 7 leaves remainder 3 and so level 2.
    const int32_t iDebug = static_cast<int32_t>(xInput.Byte() % 4) - 1;
    const uint32_t iChoices = xInput.Word();
    CFuzzMakroHost xHost(iChoices);
    // Set before the player is built, so the level is in place whenever the player reads it.
    xHost.GetConfig().SetI("Global/MarkoScriptDebug", iDebug);
    cln::CMakroPlayer xPlayer(xHost);
    const bool bParsed = xPlayer.LoadScriptText(reinterpret_cast<const char*>(xInput.Rest()), xInput.RestSize());
    if (!bParsed && !xPlayer.GetSteps().empty()) {
        __builtin_trap();
    }
    // A refused script is run too; the player must cope with having no steps.
    xPlayer.SetMode(cln::CMakroPlayer::keRun, true);
    for (xHost.m_iFrame = 0; xHost.m_iFrame < 12; ++xHost.m_iFrame) {
        xPlayer.Step();
        // The same camera object is passed every frame and is what GetAppCamera returns, so
        // overrides carry over into later frames.
        xPlayer.OverrideCamera(xHost.m_xCamera);
        xPlayer.DrawMessages();
        if (!IsFuzzFinite(xHost.m_xCamera.m_vEye) || !IsFuzzFinite(xHost.m_xCamera.m_vLookAt)) {
            __builtin_trap();
        }
        // The list may exceed the player's own limit by up to 64 entries before this counts as
        // runaway growth.
        if (xPlayer.GetMessages().size() > static_cast<size_t>(cln::CMakroPlayer::kiMaxMessages) + 64) {
            __builtin_trap();
        }
    }
    return 0;
}
