/*
 * Plays the client for the macro player: it answers the calls of cln::IMakroHost from plain public
 * members and records what the player does in lists. A test sets the input members between frames,
 * lets the player step, and then reads the lists. The two sides are not linked: leaving the server
 * does not clear m_bConnected, and sleeping does not move the clock, so a test makes such changes
 * itself. The lists only grow until a test clears them. Scripts, levels and logs are real files in
 * a temporary folder that lives as long as the host.
 */
#pragma once
// A recording host for the macro player: a test clock, keys pressed by the
// test, client objects in a table, the sent messages, the debugger lines
// and drawn texts, and a data root and documents folder in a temporary
// folder.
#include "macro/clnMakroHost.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yConfig.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tltest {

// One DrawText call as it came in. A message makes several of these, as its shadow is drawn by
// calls of its own.
struct SMakroDrawn
{
    int32_t m_iX;
    int32_t m_iY;
    uint32_t m_iColour;
    std::string m_sText;
};

class CMakroTestHost final : public cln::IMakroHost
{
public:
    // The config takes its folders from m_xDir, so the folder has to be built first.
    CMakroTestHost() : m_xDir("makro"), m_xConfig(TempBaseFolders(m_xDir.Path()), "Co", "Prod")
    {
        // Keeps the config from writing itself out when the host ends.
        m_xConfig.SetSaveAtExit(false);
        // Both folders exist from the start, so a test without scripts lists an empty folder, not
        // a missing one, and a log file can be created in the documents folder at once.
        std::filesystem::create_directories(MakroFolder());
        std::filesystem::create_directories(m_xDir / "docs");
    }

    // ---- what tests set ----
    double m_fTime = 100.0;
    // Key codes as the player asks for them: capital letters or Windows key codes. A key counts as
    // pressed on each query until it is taken out.
    std::set<int32_t> m_xPressed;
    int32_t m_iHeight = 600;
    bool m_bLevelLoaded = false;
    bool m_bHasMode = true;
    bool m_bConnected = false;
    int32_t m_iNumPlayers = 0;
    float m_fFps = 25.0f;
    Vec3 m_vPick;
    std::vector<cln::SMakroObj> m_vxObjects;
    std::vector<CGuid> m_vxSelection;
    Vesk::CCameraParams m_xAppCamera;

    // ---- what the player did ----
    std::vector<std::string> m_vsDebug;
    std::vector<SMakroDrawn> m_vxDrawn;
    std::vector<CEvtPointer> m_vxToServer;
    std::vector<CEvtPointer> m_vxToLocal;
    std::vector<std::string> m_vsCaptures;
    // Pump, leave, sleep and quit share this list, so a test can check their order against each
    // other.
    std::vector<std::string> m_vsCalls;
    std::vector<bool> m_vbUIHidden;

    // Has to match the place where the player looks below GetDataRoot(); WriteMakro repeats the
    // same path.
    std::filesystem::path MakroFolder() const { return m_xDir / "root/Data/Base/Scripts/Makros"; }
    std::filesystem::path Docs() const { return m_xDir / "docs"; }
    bool WriteMakro(const std::string& p_krName, const std::string& p_krText) const
    {
        return m_xDir.Write("root/Data/Base/Scripts/Makros/" + p_krName, p_krText);
    }
    const CTempDir& Dir() const { return m_xDir; }
    bool HasDebug(const std::string& p_krText) const
    {
        // Finds whole lines only, and also those from before the latest frame.
        return std::find(m_vsDebug.begin(), m_vsDebug.end(), p_krText) != m_vsDebug.end();
    }

    double GetTimeSec() override { return m_fTime; }
    bool KeyWentDown(int32_t p_iKey) override { return m_xPressed.count(p_iKey) != 0; }
    void GetClientSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = 800;
        po_riHeight = m_iHeight;
    }
    bool IsLevelLoaded() override { return m_bLevelLoaded; }
    bool HasMode() override { return m_bHasMode; }
    void SetUIHidden(bool p_bHidden) override { m_vbUIHidden.push_back(p_bHidden); }
    void DrawText(int32_t p_iX, int32_t p_iY, uint32_t p_iColour, const YStr& p_krText) override
    {
        m_vxDrawn.push_back({p_iX, p_iY, p_iColour, p_krText.c_str()});
    }
    void DebugPrint(const YStr& p_krText) override { m_vsDebug.emplace_back(p_krText.c_str()); }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        // Accepts the message whether or not m_bConnected is set, and keeps it so that a test can
        // read it back with the ZEM functions.
        m_vxToServer.push_back(p_krMsg);
        return true;
    }
    void SendToLocalData(const CEvtPointer& p_krMsg) override { m_vxToLocal.push_back(p_krMsg); }
    bool IsConnected() override { return m_bConnected; }
    void PumpConnections() override { m_vsCalls.emplace_back("pump"); }
    void LeaveServer() override { m_vsCalls.emplace_back("leave"); }
    // Returns at once; only the length asked for is noted.
    void Sleep(uint32_t p_iMs) override { m_vsCalls.push_back("sleep " + std::to_string(p_iMs)); }
    int32_t GetNumPlayers() override { return m_iNumPlayers; }
    void Quit() override { m_vsCalls.emplace_back("quit"); }
    // Fills po_rxObj on a hit only; on a miss the caller's object stays as it was.
    bool FindObj(const CGuid& p_krGuid, cln::SMakroObj& po_rxObj) override
    {
        for (const cln::SMakroObj& krObj : m_vxObjects) {
            if (krObj.m_xGuid == p_krGuid) {
                po_rxObj = krObj;
                return true;
            }
        }
        return false;
    }
    void ForEachObj(const std::function<void(const cln::SMakroObj&)>& p_krVisit) override
    {
        // Walks the table itself, so a visitor must not add or remove objects.
        for (const cln::SMakroObj& krObj : m_vxObjects) {
            p_krVisit(krObj);
        }
    }
    std::vector<CGuid> GetSelection() override { return m_vxSelection; }
    Vec3 GetPickPoint() override { return m_vPick; }
    const Vesk::CCameraParams& GetAppCamera() override { return m_xAppCamera; }
    float GetFps() override { return m_fFps; }
    void CaptureScreen(const YStr& p_krFile) override { m_vsCaptures.emplace_back(p_krFile.c_str()); }
    YConfig& GetConfig() override { return m_xConfig; }
    YStr GetDataRoot() override { return (m_xDir.Path() / "root").generic_string().c_str(); }
    // Ends in a slash, unlike the data root, so a file name can be put straight behind it.
    YStr GetDocumentsFolder() override { return (Docs().generic_string() + "/").c_str(); }
    YStr GetSaveGamePath() override { return YStr(); }
    bool FileExists(const YStr& p_krPath) override { return std::filesystem::exists(p_krPath.c_str()); }
    std::vector<YStr> ListFiles(const YStr& p_krFolder, const char* p_pkSpec, bool p_bRecursive) override
    {
        std::vector<YStr> vsFiles;
        // With the error code a folder that can't be opened gives an empty list instead of an
        // exception.
        std::error_code xError;
        // "*.txt" is the one pattern that filters. With another one each regular file is returned,
        // and the caller has to pick by name.
        const bool bTxt = std::string(p_pkSpec) == "*.txt";
        auto xAdd = [&](const std::filesystem::directory_entry& p_krEntry) {
            if (p_krEntry.is_regular_file() && (!bTxt || p_krEntry.path().extension() == ".txt")) {
                vsFiles.emplace_back(p_krEntry.path().generic_string().c_str());
            }
        };
        if (p_bRecursive) {
            for (const auto& krEntry : std::filesystem::recursive_directory_iterator(p_krFolder.c_str(), xError)) {
                xAdd(krEntry);
            }
        } else {
            for (const auto& krEntry : std::filesystem::directory_iterator(p_krFolder.c_str(), xError)) {
                xAdd(krEntry);
            }
        }
        // The order of a directory walk is not defined. Sorting fixes it, so the letters of the
        // selection list stand for the same scripts on each run.
        std::sort(vsFiles.begin(), vsFiles.end());
        return vsFiles;
    }

private:
    // Declared before m_xConfig on purpose: members are built in this order and destroyed in
    // reverse, so the folder is there before the config and outlasts it.
    CTempDir m_xDir;
    YConfig m_xConfig;
};

}  // namespace tltest
