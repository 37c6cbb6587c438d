#pragma once
// CMakroPlayer: runs macro scripts inside the client. Five modes (inactive,
// capture, script selection, running, menu) switched with F9 and letters; a
// running script is one or more sequences, each advancing at most one step
// per frame. Its texts go to a short-lived message list drawn at the bottom
// left, its reports to the debugger output, both by the debug level.
#include "macro/clnMakroHost.h"
#include "macro/clnMakroStep.h"
#include "veskCore/veskCamParams.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace cln {

struct CMakroMessage
{
    double m_fStart = 0.0;
    double m_fDuration = 0.0;
    YStr m_sText;
};

struct CMakroGroup
{
    YStr m_sName;
    std::vector<CGuid> m_vxObjects;
};

struct CMakroSequence
{
    YStr m_sAction;
    std::vector<CGuid> m_vxFollow;
    int32_t m_iFollowMode = 0;
    int32_t m_iStep = 0;
    int32_t m_iWaitState = 0;
    double m_fWaitUntil = 0.0;
    std::vector<CGuid> m_vxWaitObjects;
    Vec3 m_vWaitPos;
    float m_fWaitRange = 0.0f;
    float m_fWaitFraction = 0.0f;
};

// Eye and look-at of one camera quantity.
struct SMakroCamPair
{
    Vec3 m_vEye;
    Vec3 m_vLookAt;
};

class CMakroPlayer
{
public:
    enum EMode : int32_t
    {
        keInactive = 0,
        keCapture = 1,
        keSelect = 2,
        keRun = 3,
        keMenu = 4,
    };
    static constexpr int32_t kiKeyF9 = 0x78;
    static constexpr int32_t kiKeyF10 = 0x79;
    static constexpr int32_t kiMaxMessages = 40;
    static constexpr uint32_t kiShadowColour = 0x7F000000u;
    static constexpr uint32_t kiTextColour = 0xFFAFFFAFu;

    // Reads the debug level and runs the autostart script.
    explicit CMakroPlayer(IMakroHost& p_rxHost);
    ~CMakroPlayer();
    CMakroPlayer(const CMakroPlayer&) = delete;
    CMakroPlayer& operator=(const CMakroPlayer&) = delete;

    void Step();
    void DrawMessages();
    bool IsRunning() const { return m_iMode == keRun; }
    bool OnSendToServer(const CEvtPointer& p_krMsg) { return CaptureCommand(p_krMsg); }
    bool OverrideCamera(Vesk::CCameraParams& p_rxCamera);

    void SetMode(int32_t p_iMode, bool p_bClearMessages);
    void ShowMessage(const YStr& p_krText, double p_fDuration);
    void ShowText(const YStr& p_krText, double p_fDuration);
    void Log(const YStr& p_krText);
    void ReportError(const YStr& p_krText, int32_t p_iLine);
    void StartSequence(const YStr& p_krAction);
    bool ExecuteStep(CMakroSequence& p_rxSeq);
    void ResolveObjects(const YStr& p_krText, std::vector<CGuid>& p_rvxObjects) const;
    bool LoadScript(const YStr& p_krPath);
    // The steps of a script's text; what LoadScript does after reading.
    bool LoadScriptText(const char* p_pkText, size_t p_iSize);
    YStr ExpandPlaceholders(const YStr& p_krText);

    // Camera control.
    void StartCameraMove(const Vec3& p_krvEye, const Vec3& p_krvLookAt, float p_fTime);
    void UpdateCameraMove();
    void FollowObjects(CMakroSequence& p_rxSeq);

    // Capture mode.
    void CaptureStep();
    bool CaptureCommand(const CEvtPointer& p_krMsg);

    // The macro folder below the data root.
    YStr GetMakroFolder() const;

    // For tests and the frame tick.
    int32_t GetMode() const { return m_iMode; }
    int32_t GetDebugLevel() const { return m_iDebugLevel; }
    bool IsCameraControlEnabled() const { return m_bCameraControl; }
    bool IsOverrideActive() const { return m_bOverride; }
    bool IsCaptureNextCommand() const { return m_bCaptureNext; }
    int32_t GetLevelState() const { return m_iLevelState; }
    const YStr& GetLevelFile() const { return m_sLevelFile; }
    const std::vector<CMakroMessage>& GetMessages() const { return m_vxMessages; }
    const std::vector<CMakroStep>& GetSteps() const { return m_vxSteps; }
    const std::vector<CMakroGroup>& GetGroups() const { return m_vxGroups; }
    const std::vector<std::unique_ptr<CMakroSequence>>& GetSequences() const { return m_vpxSequences; }
    const std::vector<std::pair<int32_t, YStr>>& GetBindings() const { return m_vxBindings; }
    const Vesk::CCameraParams& GetCameraRecord() const { return m_xCamera; }
    const SMakroCamPair& GetCurrentMove() const { return m_xCurrent; }

private:
    void ReadDebugLevel();
    void RunAutostart();
    void StepKeys();
    void SelectStep();
    void RunStep();
    void RunSequences();
    void LoadPendingScript();
    void ResetRunState();
    void EnterMode(int32_t p_iMode);
    void ListScripts();
    bool WaitEnded(CMakroSequence& p_rxSeq);
    bool UnitsWaitEnded(const CMakroSequence& p_krSeq);
    void ExecuteKind(CMakroSequence& p_rxSeq, const CMakroStep& p_krStep);
    void ExecuteText(const CMakroStep& p_krStep);
    void ExecuteBreak(const CMakroSequence& p_krSeq, const YStr& p_krName);
    void ExecuteCommand(const CMakroStep& p_krStep);
    void ExecuteGroup(const CMakroStep& p_krStep);
    void ExecuteGroupClear(const YStr& p_krName);
    void ExecuteBindKey(const CMakroStep& p_krStep);
    void ExecuteCameraMove(CMakroSequence& p_rxSeq, const CMakroStep& p_krStep);
    void ExecuteCameraFollow(CMakroSequence& p_rxSeq, const CMakroStep& p_krStep);
    void ExecuteLoadLevel(const CMakroStep& p_krStep);
    void ExecuteLogFile(const YStr& p_krFile);
    void ExecuteScreenshot(const YStr& p_krFile);
    void ExecuteLog(const YStr& p_krText);
    void StepLevelLoading();
    void FindLevelFile();
    void RemoveBindings(int32_t p_iKey);
    void ClearBindings();
    void AcquireKey(int32_t p_iKey);
    // A key without a sensor is never reported down.
    bool KeyDown(int32_t p_iKey);
    void ReleaseAllKeys();
    bool HasActionStep(const YStr& p_krName, int32_t& po_riIndex) const;
    CMakroGroup* FindGroup(const YStr& p_krName);
    // A name from a script below a base folder; refused names are reported.
    bool ConfineMakroPath(const YStr& p_krBase, const YStr& p_krName, YStr& po_rsPath);
    void EndCameraMove() { m_fT0 = 0.0; }
    void CloseLogFile();

    IMakroHost& m_rxHost;
    int32_t m_iMode = keInactive;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    double m_fNow = 0.0;
    double m_fPrevNow = 0.0;
    bool m_bCaptureNext = false;
    int32_t m_iDebugLevel = -1;
    bool m_bCameraControl = true;
    YStr m_sPendingScript;
    std::FILE* m_pxLogFile = nullptr;
    std::vector<CMakroMessage> m_vxMessages;
    std::vector<YStr> m_vsScriptFiles;
    std::vector<CMakroStep> m_vxSteps;
    std::vector<std::pair<int32_t, YStr>> m_vxBindings;
    std::vector<CMakroGroup> m_vxGroups;
    // Camera record and move state.
    Vesk::CCameraParams m_xCamera;
    double m_fT0 = 0.0;
    double m_fT1 = 0.0;
    double m_fT2 = 0.0;
    double m_fT3 = 0.0;
    SMakroCamPair m_xInitialVel;
    SMakroCamPair m_xPeakVel;
    SMakroCamPair m_xLastDelta;
    SMakroCamPair m_xTarget;
    SMakroCamPair m_xCurrent;
    SMakroCamPair m_xStart;
    YStr m_sLevelFile;
    int32_t m_iLevelState = 0;
    bool m_bOverride = false;
    bool m_bUIHidden = false;
    bool m_bLevelLoaded = false;
    std::vector<std::unique_ptr<CMakroSequence>> m_vpxSequences;
    // The keys asked about each frame (the sensors).
    std::vector<int32_t> m_viKeys;
};

}  // namespace cln
