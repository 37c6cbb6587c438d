// The player's modes, keys, messages and sequences.
#include "macro/clnMakroPlayer.h"

#include "yem/yConfig.h"

#include <algorithm>

namespace cln {

namespace {

constexpr const char* kpkMakroFolder = "/Data/Base/Scripts/Makros/";
// One letter from 'A' to 'Z' for each script offered in selection mode.
constexpr int32_t kiMakroLetters = 26;
constexpr int32_t kiMakroLineHeight = 12;
constexpr int32_t kiMakroMargin = 10;

}  // namespace

// The order matters: messages depend on the debug level and carry m_fNow as their start, so both
// must be set before the autostart script can show any.
CMakroPlayer::CMakroPlayer(IMakroHost& p_rxHost) : m_rxHost(p_rxHost)
{
    ReadDebugLevel();
    AcquireKey(kiKeyF9);
    AcquireKey(kiKeyF10);
    m_fNow = m_rxHost.GetTimeSec();
    RunAutostart();
}

CMakroPlayer::~CMakroPlayer()
{
    CloseLogFile();
}

void CMakroPlayer::ReadDebugLevel()
{
    // The fallback of -1 silences ShowMessage as well as ShowText.
    m_iDebugLevel = m_rxHost.GetConfig().GetSetI("Global/MarkoScriptDebug", -1);
}

YStr CMakroPlayer::GetMakroFolder() const
{
    return m_rxHost.GetDataRoot() + kpkMakroFolder;
}

// The file is looked up before loading, so a missing autostart script passes without an error
// message. A refused name is still reported by ConfineMakroPath.
void CMakroPlayer::RunAutostart()
{
    const YStr sName = m_rxHost.GetConfig().GetSetS("Global/AutostartMakro", "autostart.txt");
    YStr sPath;
    if (!ConfineMakroPath(GetMakroFolder(), sName, sPath) || !m_rxHost.FileExists(sPath)) {
        return;
    }
    if (LoadScript(sPath)) {
        ShowMessage("Autostart loaded", 5.0);
        SetMode(keRun, false);
    }
}

// One frame. Keys come before the mode's own step, so a mode chosen now already runs in this
// frame. The window size is read here for DrawMessages, which places its lines by m_iHeight.
void CMakroPlayer::Step()
{
    m_bLevelLoaded = m_rxHost.IsLevelLoaded();
    m_fPrevNow = m_fNow;
    m_fNow = m_rxHost.GetTimeSec();
    StepKeys();
    m_rxHost.GetClientSize(m_iWidth, m_iHeight);
    if (m_iMode == keCapture) {
        CaptureStep();
    } else if (m_iMode == keRun) {
        RunStep();
    } else if (m_iMode == keSelect) {
        SelectStep();
    }
    // The UI state is sent again in each frame while a sequence lives, and left alone once none is
    // left.
    if (!m_vpxSequences.empty() && m_rxHost.HasMode()) {
        m_rxHost.SetUIHidden(m_bUIHidden);
    }
}

// F9 is asked first and once, whatever the mode, and the answer is kept for the branches below. It
// opens the menu from the inactive mode and leads back to inactive from the others.
void CMakroPlayer::StepKeys()
{
    const bool bF9 = KeyDown(kiKeyF9);
    if (m_iMode == keInactive) {
        if (bF9) {
            SetMode(keMenu, true);
        }
        return;
    }
    if (m_iMode == keMenu) {
        if (KeyDown('C')) {
            SetMode(keCapture, true);
        } else if (KeyDown('L')) {
            SetMode(keSelect, true);
        } else if (KeyDown('R')) {
            SetMode(keRun, true);
        } else if (bF9) {
            SetMode(keInactive, true);
        }
        return;
    }
    if (bF9) {
        SetMode(keInactive, true);
    }
}

// Drops what belongs to the running script but keeps its steps, so the same script can be started
// again. Key bindings go too, inside ReleaseAllKeys.
void CMakroPlayer::ResetRunState()
{
    m_vpxSequences.clear();
    m_vxGroups.clear();
    m_bOverride = false;
    ReleaseAllKeys();
}

// Asking for the current mode changes nothing, not even the messages. Otherwise the reset comes
// before EnterMode, since EnterMode acquires the new mode's keys and may start a sequence, both of
// which the reset would wipe out. m_iMode is set early because ListScripts may put it back to
// inactive.
void CMakroPlayer::SetMode(int32_t p_iMode, bool p_bClearMessages)
{
    if (p_iMode == m_iMode) {
        return;
    }
    m_bCaptureNext = false;
    if (p_bClearMessages) {
        m_vxMessages.clear();
    }
    m_iMode = p_iMode;
    ResetRunState();
    EnterMode(p_iMode);
}

void CMakroPlayer::EnterMode(int32_t p_iMode)
{
    switch (p_iMode) {
    case keInactive:
        ShowMessage("Mode: Inactive", 1.0);
        break;
    case keCapture:
        ShowMessage("Mode: Capture, press 'H' for help", 10.0);
        for (int32_t iKey : {'H', 'E', 'C', 'M', 'S'}) {
            AcquireKey(iKey);
        }
        break;
    case keSelect:
        ListScripts();
        break;
    case keRun:
        // An empty action name starts the script at its first step.
        StartSequence(YStr());
        ShowMessage("Mode: RunScript", 1.0);
        break;
    case keMenu:
        for (const char* pkText : {"Select new mode", "'C' - Capture", "'L' - Load script", "'R' - Run script"}) {
            ShowMessage(pkText, 5.0);
        }
        for (int32_t iKey : {'C', 'L', 'R'}) {
            AcquireKey(iKey);
        }
        break;
    default:
        break;
    }
}

void CMakroPlayer::ListScripts()
{
    m_vsScriptFiles.clear();
    const YStr sFolder = GetMakroFolder();
    std::vector<YStr> vsFiles = m_rxHost.ListFiles(sFolder, "*.txt", false);
    if (vsFiles.empty()) {
        ShowMessage("No script files found in " + sFolder, 5.0);
        // Set directly, because SetMode has already done the reset and would add its own message.
        m_iMode = keInactive;
        return;
    }
    ShowMessage("Mode: SelectScript", 10.0);
    const int32_t iCount = std::min(kiMakroLetters, static_cast<int32_t>(vsFiles.size()));
    for (int32_t i = 0; i < iCount; ++i) {
        m_vsScriptFiles.push_back(vsFiles[static_cast<size_t>(i)]);
        AcquireKey('A' + i);
        ShowMessage(YStr::Create("'%c' - ", static_cast<char>('A' + i)) + vsFiles[static_cast<size_t>(i)], 10.0);
    }
}

// The index in m_vsScriptFiles gives the letter: entry 0 is 'A', entry 2 is 'C'. The first pressed
// letter wins.
void CMakroPlayer::SelectStep()
{
    for (size_t i = 0; i < m_vsScriptFiles.size(); ++i) {
        if (!KeyDown('A' + static_cast<int32_t>(i))) {
            continue;
        }
        m_vxMessages.clear();
        // A copy, because the list that holds the path is cleared on the next line.
        const YStr sPath = m_vsScriptFiles[i];
        m_vsScriptFiles.clear();
        if (LoadScript(sPath)) {
            ShowMessage("Loaded: " + sPath, 5.0);
            SetMode(keRun, false);
        } else {
            // Messages are kept here so that the errors reported by LoadScript stay visible.
            SetMode(keInactive, false);
            ShowMessage("Failed to load script " + sPath, 5.0);
        }
        return;
    }
}

// A bound key starts its sequence and ends the frame's work, so camera and sequences move on in
// the next frame. Level loading runs before that and is not held up.
void CMakroPlayer::RunStep()
{
    if (KeyDown(kiKeyF10)) {
        m_bCameraControl = !m_bCameraControl;
    }
    StepLevelLoading();
    for (const auto& krBinding : m_vxBindings) {
        if (KeyDown(krBinding.first)) {
            StartSequence(krBinding.second);
            return;
        }
    }
    UpdateCameraMove();
    m_sPendingScript.Empty();
    RunSequences();
    // The script is exchanged after the pass, since loading clears the sequences and steps that
    // RunSequences is still walking through.
    if (!m_sPendingScript.IsEmpty()) {
        LoadPendingScript();
    }
}

void CMakroPlayer::RunSequences()
{
    // Sequences started in this pass are appended behind the end taken here.
    for (size_t i = m_vpxSequences.size(); i-- > 0;) {
        if (ExecuteStep(*m_vpxSequences[i])) {
            continue;
        }
        if (m_iDebugLevel >= 2) {
            Log("Done '" + m_vpxSequences[i]->m_sAction + "'");
        }
        m_vpxSequences.erase(m_vpxSequences.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Does by hand what SetMode would do, because SetMode returns at once when the mode is already
// keRun. If the name is refused, the present script starts over from its first step.
void CMakroPlayer::LoadPendingScript()
{
    YStr sPath;
    if (ConfineMakroPath(GetMakroFolder(), m_sPendingScript, sPath)) {
        LoadScript(sPath);
    }
    m_iMode = keRun;
    ResetRunState();
    StartSequence(YStr());
}

// A named action starts at its action step. An unknown name starts nothing and the unfinished
// sequence object is dropped.
void CMakroPlayer::StartSequence(const YStr& p_krAction)
{
    if (m_iDebugLevel >= 2) {
        Log("Action '" + p_krAction + "'");
    }
    auto pxSeq = std::make_unique<CMakroSequence>();
    pxSeq->m_sAction = p_krAction;
    if (!p_krAction.IsEmpty() && !HasActionStep(p_krAction, pxSeq->m_iStep)) {
        return;
    }
    m_vpxSequences.push_back(std::move(pxSeq));
}

// Names are compared without case, and the first of several equal actions is taken. The index is
// left unchanged when none is found.
bool CMakroPlayer::HasActionStep(const YStr& p_krName, int32_t& po_riIndex) const
{
    for (size_t i = 0; i < m_vxSteps.size(); ++i) {
        if (m_vxSteps[i].m_iKind == keMakroAction && m_vxSteps[i].m_sTextA.CompareNoCase(p_krName.c_str()) == 0) {
            po_riIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

// Needs a debug level of 1 or more, while ShowText is content with 0.
void CMakroPlayer::ShowMessage(const YStr& p_krText, double p_fDuration)
{
    if (m_iDebugLevel > 0) {
        m_vxMessages.push_back({m_fNow, p_fDuration, p_krText});
    }
}

void CMakroPlayer::ShowText(const YStr& p_krText, double p_fDuration)
{
    if (m_iDebugLevel >= 0) {
        m_vxMessages.push_back({m_fNow, p_fDuration, p_krText});
    }
}

void CMakroPlayer::Log(const YStr& p_krText)
{
    if (m_iDebugLevel >= 1) {
        m_rxHost.DebugPrint(p_krText);
    }
    if (m_iDebugLevel >= 2) {
        ShowMessage(p_krText, 1.0);
    }
}

// The debugger output gets the error at any debug level, the screen through ShowMessage from level
// 1. A negative line number means no line is known.
void CMakroPlayer::ReportError(const YStr& p_krText, int32_t p_iLine)
{
    const YStr sHead = p_iLine < 0 ? YStr("ERROR: ") : YStr::Create("ERROR in line %d: ", static_cast<int>(p_iLine));
    m_rxHost.DebugPrint(sHead + p_krText);
    ShowMessage(sHead + p_krText, 10.0);
}

void CMakroPlayer::DrawMessages()
{
    // Keeps the newest kiMaxMessages entries; the oldest stand at the front.
    if (m_vxMessages.size() > static_cast<size_t>(kiMaxMessages)) {
        m_vxMessages.erase(m_vxMessages.begin(), m_vxMessages.end() - static_cast<std::ptrdiff_t>(kiMaxMessages));
    }
    const double fNow = m_fNow;
    m_vxMessages.erase(std::remove_if(m_vxMessages.begin(), m_vxMessages.end(),
                                      [fNow](const CMakroMessage& p_krMsg) {
                                          // Written as a negated "greater than", so a message goes
                                          // exactly at its end time, and one whose end is not a
                                          // number goes as well.
                                          return !(p_krMsg.m_fStart + p_krMsg.m_fDuration > fNow);
                                      }),
                       m_vxMessages.end());
    const int32_t iCount = static_cast<int32_t>(m_vxMessages.size());
    for (int32_t i = 0; i < iCount; ++i) {
        const int32_t iX = kiMakroMargin;
        // The block grows upwards from the bottom margin. With a height of 600 and three messages,
        // the lines start at 554, 566 and 578.
        const int32_t iY = m_iHeight - iCount * kiMakroLineHeight - kiMakroMargin + i * kiMakroLineHeight;
        // Negative coordinates would count from the other edge.
        if (iY - 1 < 0) {
            continue;
        }
        const YStr& krText = m_vxMessages[static_cast<size_t>(i)].m_sText;
        // Eight shifted copies in the shadow colour form an outline, and the text itself is drawn
        // last, on top of them.
        for (int32_t iDy = -1; iDy <= 1; ++iDy) {
            for (int32_t iDx = -1; iDx <= 1; ++iDx) {
                if (iDx != 0 || iDy != 0) {
                    m_rxHost.DrawText(iX + iDx, iY + iDy, kiShadowColour, krText);
                }
            }
        }
        m_rxHost.DrawText(iX, iY, kiTextColour, krText);
    }
}

void CMakroPlayer::AcquireKey(int32_t p_iKey)
{
    if (std::find(m_viKeys.begin(), m_viKeys.end(), p_iKey) == m_viKeys.end()) {
        m_viKeys.push_back(p_iKey);
    }
}

// The list is checked first, so the host isn't asked about a key that nobody acquired.
bool CMakroPlayer::KeyDown(int32_t p_iKey)
{
    return std::find(m_viKeys.begin(), m_viKeys.end(), p_iKey) != m_viKeys.end() && m_rxHost.KeyWentDown(p_iKey);
}

// F9 and F10 are acquired again at once, because without F9 no mode could be left by key.
void CMakroPlayer::ReleaseAllKeys()
{
    m_viKeys.clear();
    m_vxBindings.clear();
    AcquireKey(kiKeyF9);
    AcquireKey(kiKeyF10);
}

}  // namespace cln
