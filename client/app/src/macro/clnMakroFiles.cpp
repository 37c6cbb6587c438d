// The player's files: loading scripts, placeholders, the log file,
// screenshots and the loading of levels.
#include "macro/clnMakroPlayer.h"

#include "yem/yConfig.h"
#include "yem/yPathFuncs.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdLaunch.h"

#include <ctime>
#include <string>

namespace cln {

namespace {

// Passed to the host's Sleep between leaving a server and arming the level load in
// ExecuteLoadLevel.
constexpr uint32_t kiMakroLevelSleepMs = 1000;
constexpr const char* kpkMakroLaunchAddress = "127.0.0.1:666";

// Appends the file to po_rsText in blocks of up to 4096 bytes. Binary mode keeps the bytes as
// stored, so the parser sees the carriage returns and strips them itself.
bool ReadMakroFile(const YStr& p_krPath, std::string& po_rsText)
{
    std::FILE* pxFile = std::fopen(p_krPath.c_str(), "rb");
    if (pxFile == nullptr) {
        return false;
    }
    char acBuffer[4096];
    size_t iRead = 0;
    while ((iRead = std::fread(acBuffer, 1, sizeof(acBuffer), pxFile)) > 0) {
        po_rsText.append(acBuffer, iRead);
    }
    std::fclose(pxFile);
    return true;
}

// The "%g" form drops trailing zeros: 2048.0 becomes "2048" and 2.5 stays "2.5". The fallback of
// 0.0 turns into "0".
YStr MakroSetting(YConfig& p_rxConfig, const char* p_pkKey)
{
    return YStr::Create("%g", static_cast<double>(p_rxConfig.GetF(p_pkKey, 0.0f)));
}

// Compares the tail of the path without case. An empty end matches nothing, so an empty level name
// cannot pick up every listed file.
bool EndsWithNoCase(const YStr& p_krPath, const YStr& p_krEnd)
{
    const int32_t iLength = p_krEnd.GetLength();
    return iLength > 0 && p_krPath.GetLength() >= iLength &&
           p_krPath.Right(iLength).CompareNoCase(p_krEnd.c_str()) == 0;
}

}  // namespace

bool CMakroPlayer::LoadScript(const YStr& p_krPath)
{
    std::string sText;
    if (!ReadMakroFile(p_krPath, sText)) {
        // Parsing an empty text drops the old steps, bindings and sequences, so a script that
        // can't be opened leaves nothing of its predecessor behind.
        LoadScriptText(nullptr, 0);
        ShowMessage("Can't open script " + p_krPath, 10.0);
        return false;
    }
    return LoadScriptText(sText.data(), sText.size());
}

// Sequences go together with the steps because each holds an index into m_vxSteps. An empty text
// counts as success and gives no steps. A failed parse also leaves none, since the list was empty
// when ParseMakroScript started.
bool CMakroPlayer::LoadScriptText(const char* p_pkText, size_t p_iSize)
{
    ClearBindings();
    m_vpxSequences.clear();
    m_vxSteps.clear();
    return ParseMakroScript(p_pkText, p_iSize, m_vxSteps,
                            [this](const YStr& p_krText, int32_t p_iLine) { ReportError(p_krText, p_iLine); });
}

// Replaces the known placeholders and leaves other text as it is. A text without '%' returns early
// and so costs no queries to the host or the settings.
YStr CMakroPlayer::ExpandPlaceholders(const YStr& p_krText)
{
    YStr sText = p_krText;
    if (sText.Find('%') < 0) {
        return sText;
    }
    sText.Replace("%FPS%", YStr::Create("%g", static_cast<double>(m_rxHost.GetFps())).c_str());
    char acDate[32] = {};
    const std::time_t iNow = std::time(nullptr);
    if (const std::tm* pkLocal = std::localtime(&iNow)) {
        // The format has no colons or slashes, so the date can be part of a file name. It takes 19
        // characters of the 32. If localtime fails, the buffer stays empty and the placeholder
        // vanishes.
        std::strftime(acDate, sizeof(acDate), "%Y-%m-%d_%H-%M-%S", pkLocal);
    }
    sText.Replace("%DATE%", acDate);
    sText.Replace("%RAMAMOUNT%", MakroSetting(m_rxHost.GetConfig(), "AutoConfig/Rating/RAMAmount").c_str());
    sText.Replace("%RAMSPEED%", MakroSetting(m_rxHost.GetConfig(), "AutoConfig/Rating/RAMSpeed").c_str());
    sText.Replace("%CPUSPEED%", MakroSetting(m_rxHost.GetConfig(), "AutoConfig/Rating/CPUSpeed").c_str());
    sText.Replace("%GFXCAPS%", MakroSetting(m_rxHost.GetConfig(), "AutoConfig/Rating/GFXCaps").c_str());
    return sText;
}

bool CMakroPlayer::ConfineMakroPath(const YStr& p_krBase, const YStr& p_krName, YStr& po_rsPath)
{
    if (YConfinePath(p_krBase.c_str(), p_krName.c_str(), po_rsPath)) {
        return true;
    }
    // Line -1 makes ReportError leave out the line number, which isn't known at run time.
    ReportError("refused file name " + p_krName, -1);
    return false;
}

void CMakroPlayer::CloseLogFile()
{
    if (m_pxLogFile != nullptr) {
        std::fclose(m_pxLogFile);
        m_pxLogFile = nullptr;
    }
}

// The old log is closed first, so a refused name or a failed open ends logging altogether.
// Placeholders are expanded before the path is confined, so the check sees the final name. Append
// mode keeps what an existing file holds.
void CMakroPlayer::ExecuteLogFile(const YStr& p_krFile)
{
    CloseLogFile();
    YStr sPath;
    if (!ConfineMakroPath(m_rxHost.GetDocumentsFolder(), ExpandPlaceholders(p_krFile), sPath)) {
        return;
    }
    // Binary: the lines carry their own "\r\n".
    m_pxLogFile = std::fopen(sPath.c_str(), "ab");
    if (m_pxLogFile != nullptr) {
        ShowMessage("Logfile opened: " + p_krFile, 5.0);
    } else {
        ReportError("Unable to open log file " + p_krFile, -1);
    }
}

// Without an open log the statement does nothing, not even show its message.
void CMakroPlayer::ExecuteLog(const YStr& p_krText)
{
    if (m_pxLogFile == nullptr) {
        return;
    }
    const YStr sLine = ExpandPlaceholders(p_krText) + "\r\n";
    ShowMessage(sLine, 5.0);
    std::fwrite(sLine.c_str(), 1, static_cast<size_t>(sLine.GetLength()), m_pxLogFile);
    // Flushed per line, so the text has left the stdio buffer even if the client stops abruptly
    // afterwards.
    std::fflush(m_pxLogFile);
}

void CMakroPlayer::ExecuteScreenshot(const YStr& p_krFile)
{
    YStr sPath;
    if (ConfineMakroPath(m_rxHost.GetDocumentsFolder(), ExpandPlaceholders(p_krFile), sPath)) {
        m_rxHost.CaptureScreen(sPath);
    }
}

// Leaves a running game, then arms the state machine in StepLevelLoading, which does the rest over
// later frames. Setting state 1 also restarts a load that is still under way.
void CMakroPlayer::ExecuteLoadLevel(const CMakroStep& p_krStep)
{
    if (m_rxHost.IsConnected()) {
        CEvtPointer xMsg;
        if (ZEM::BuildSGameCmd83(xMsg)) {
            m_rxHost.SendToServer(xMsg);
        }
        // Pumped while the link still exists, because LeaveServer follows directly.
        m_rxHost.PumpConnections();
        m_rxHost.LeaveServer();
    }
    m_rxHost.Sleep(kiMakroLevelSleepMs);
    m_sLevelFile = ExpandPlaceholders(p_krStep.m_sTextA);
    m_iLevelState = 1;
}

// Replaces the script's level name by the first match, looking below the data root, then the save
// game path, then through the two listed folders with their sub-folders. A listed file matches by
// its ending, so "Foo.map" finds ".../Maps/Foo/Foo.map". With no match the name stays as given and
// is sent like that.
void CMakroPlayer::FindLevelFile()
{
    std::vector<YStr> vsCandidates;
    YStr sPath;
    if (YConfinePath(m_rxHost.GetDataRoot().c_str(), m_sLevelFile.c_str(), sPath) && m_rxHost.FileExists(sPath)) {
        vsCandidates.push_back(sPath);
    }
    const YStr sSaveGames = m_rxHost.GetSaveGamePath();
    if (!sSaveGames.IsEmpty() && YConfinePath(sSaveGames.c_str(), m_sLevelFile.c_str(), sPath) &&
        m_rxHost.FileExists(sPath)) {
        vsCandidates.push_back(sPath);
    }
    for (const YStr& krFolder :
         {m_rxHost.GetDocumentsFolder() + "SaveGames/", m_rxHost.GetDataRoot() + "/Data/Base/Maps"}) {
        for (const YStr& krFile : m_rxHost.ListFiles(krFolder, "*", true)) {
            if (EndsWithNoCase(krFile, m_sLevelFile)) {
                vsCandidates.push_back(krFile);
            }
        }
    }
    if (!vsCandidates.empty()) {
        m_sLevelFile = vsCandidates.front();
    }
}

// Moves at most one state per call: 1 finds the file and launches, 2 waits for the connection, 3
// sends the level name, 4 waits for a player, 5 clears up, 0 is idle. RunStep drives it, and
// ResetRunState doesn't touch the state, so a load pauses outside run mode.
void CMakroPlayer::StepLevelLoading()
{
    CEvtPointer xMsg;
    switch (m_iLevelState) {
    case 1:
        FindLevelFile();
        if (!m_rxHost.IsConnected() && ZEM::BuildLLaunch0(xMsg, kpkMakroLaunchAddress)) {
            m_rxHost.SendToLocalData(xMsg);
        }
        m_iLevelState = 2;
        break;
    case 2:
        if (m_rxHost.IsConnected()) {
            m_iLevelState = 3;
        }
        break;
    case 3:
        if (ZEM::BuildSGameCmd0(xMsg, m_sLevelFile)) {
            m_rxHost.SendToServer(xMsg);
        }
        m_iLevelState = 4;
        break;
    case 4:
        // The host gives 0 without level information, so this also waits until the level is there.
        if (m_rxHost.GetNumPlayers() > 0) {
            if (ZEM::BuildSGameCmd19(xMsg, 0)) {
                m_rxHost.SendToServer(xMsg);
            }
            m_iLevelState = 5;
        }
        break;
    case 5:
        m_sLevelFile.Empty();
        m_iLevelState = 0;
        break;
    default:
        break;
    }
}

}  // namespace cln
