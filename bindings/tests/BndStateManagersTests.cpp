// The game-state managers as scripts reach them: the effect switches, the
// object-change subscriptions, the timer manager and its timers, the sky,
// the system figures, the quest manager, the command sender and the
// sequencer's camera records.
#include "BndWrapHostBase.h"
#include "BndScriptRig.h"
#include "BndShapes.zslbind.h"
#include "BndShapesNatives.h"
#include "ClnObjTestSupport.h"
#include "bindings/bndBatches.h"
#include "bndClient.zslbind.h"
#include "bndGameMode.zslbind.h"
#include "bndScriptTime.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnClientWrap.h"
#include "clnApp/clnGameWrapHost.h"
#include "clnObjects/clnObjMgr.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "veskCore/veskClock.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A script kept loaded between calls, so native code can call back into it.
class RowsScript
{
public:
    // Builds a system with the client batches and the test's own printing classes, then compiles
    // the source from a file. A failure is reported but cannot stop the constructor, so m_bReady
    // carries it on to Run.
    explicit RowsScript(const std::string& p_krSource)
    {
        const std::string sFile = (m_xDir.Path() / "Rows.zsl").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the compiler opens the file.
        std::ofstream(sFile) << p_krSource;
        m_xSystem.SetCompiler(&m_xCompiler);
        // The chain stops at the first failure, so GetProcess is not dereferenced when
        // CreateProcess did not succeed.
        m_bReady = m_xSystem.CreateProcess(cln::kiClientLibFlags) &&
                   bnd::RegisterClassBatches(*m_xSystem.GetProcess(), cln::EScriptRun::Game) &&
                   ZslRegister_BndShapes(m_xSystem.GetProcess());
        DynArray<YStr> vsFiles;
        vsFiles.AddEntry(YStr(sFile.c_str()));
        m_bReady = m_bReady && m_xSystem.Compile(vsFiles, false, true);
        EXPECT_TRUE(m_bReady) << m_xSystem.GetLastError().c_str();
    }

    // Runs CMain's static procedure; what it printed.
    std::string Run(const char* p_pkProc)
    {
        // The output buffer is static and shared with whatever ran before, including timer
        // callbacks. Clearing it here makes the returned text belong to this call alone.
        CBndCounters::ms_sOut.clear();
        CScriptMethod xProc(m_xSystem, "CMain", p_pkProc);
        CScriptValue xResult;
        // A script that did not compile or a name that does not resolve gives an empty text and no
        // failure here, so a test that expects "" should check something else besides.
        if (m_bReady && xProc.Resolve()) {
            m_xSystem.CallScriptMethod(nullptr, xProc, {}, xResult);
        }
        return CBndCounters::ms_sOut;
    }
    int32_t LastError() { return m_xSystem.GetProcess()->GetMonitor().m_iLastVMError; }
    CZSLSystem& System() { return m_xSystem; }

    // A wrapper of the client class showing the object, called at the slot
    // directly: whether the slot answered, and the result cell's instance
    // (null when none).
    template <class T>
    bool CallSlot(int32_t p_iGlobalId, T* p_pxObject, int32_t p_iSlot, std::unique_ptr<CClassInstance>* po_pxResult)
    {
        CZSLProcess* pxProcess = m_xSystem.GetProcess();
        // The wrapper lives for this one call and borrows the object. It is not tied to the
        // object's life, so the object must exist when this is called; for wrappers that outlast
        // their object the tests use a script or build their own.
        const std::unique_ptr<CClassInstance> pxSelf(
            ZslNewReferenceWrapper(pxProcess, ZslTypeOfGlobalId(pxProcess, p_iGlobalId), p_pxObject));
        CVMContext& rxCtx = pxProcess->GetDefCtx();
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        // The result cell starts as null and no arguments follow, so this fits slots without
        // parameters. A refused slot leaves the null in place.
        rxCtx.m_xStack.PushDW(0);
        const bool bAnswered = pxSelf != nullptr && pxSelf->CallMethod(p_iSlot, &rxCtx);
        if (po_pxResult != nullptr) {
            // The caller takes over the instance, and whatever the pointer held from an earlier
            // call is freed. The cell is read as a pointer whatever the slot returns, so a slot
            // with a plain number needs care at the call site.
            po_pxResult->reset(PointerFromCell<CClassInstance>(rxCtx.m_xStack.GetAt(iTop)));
        }
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bAnswered;
    }

private:
    CBndKeepRunning m_xKeep;
    tltest::CTempDir m_xDir{"bndrows"};
    // Declared before the system that keeps its address, so it is destroyed after it. The
    // temporary directory above goes later still.
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    bool m_bReady = false;
};

// ---- the effect switches ----

struct RowsFXTargets : cln::IVisFXTargets
{
    // Stores the flag and returns the new state in one step.
    bool EnableBloom(bool p_bEnable) override { return m_bBloom = p_bEnable; }
    void SetBloomBlurRange(int32_t p_iRange) override { m_iBlur = p_iRange; }
    void GetBloomValues(uint32_t& po_rdwDot3, uint32_t& po_rdwBlend, float& po_rfFactor) override
    {
        po_rdwDot3 = m_dwDot3;
        po_rdwBlend = m_dwBlend;
        po_rfFactor = m_fFactor;
    }
    void SetBloomValues(uint32_t p_dwDot3, uint32_t p_dwBlend, float p_fFactor) override
    {
        m_dwDot3 = p_dwDot3;
        m_dwBlend = p_dwBlend;
        m_fFactor = p_fFactor;
    }
    void EnableWeather(bool p_bEnable) override { m_bWeather = p_bEnable; }
    bool IsWeatherEnabled() override { return m_bWeather; }
    void SetWeatherType(int32_t p_iType) override { m_iType = p_iType; }
    int32_t GetWeatherType() override { return m_iType; }
    void SetWeatherIntensity(float p_fIntensity) override { m_fIntensity = p_fIntensity; }
    float GetWeatherIntensity() override { return m_fIntensity; }
    void SetWind(const Vec3& p_krvWind) override { m_vWind = p_krvWind; }
    Vec3 GetWind() override { return m_vWind; }
    void SetFlakeTexture(int32_t p_iKind, int32_t p_iSlot, const YStr& p_krName) override
    {
        // Writes one call as kind, slot and name, so a test can compare the whole sequence as
        // text, for example "1:0:a.tga".
        m_vsFlakes.push_back(std::to_string(p_iKind) + ":" + std::to_string(p_iSlot) + ":" + p_krName.c_str());
    }
    void SetLavaGlow(bool p_bEnable) override { m_bLava = p_bEnable; }
    bool GetLavaGlow() override { return m_bLava; }

    bool m_bBloom = false;
    int32_t m_iBlur = 0;
    uint32_t m_dwDot3 = 0;
    uint32_t m_dwBlend = 0;
    float m_fFactor = 0.0f;
    bool m_bWeather = false;
    int32_t m_iType = 0;
    float m_fIntensity = 0.0f;
    Vec3 m_vWind{0.0f, 0.0f, 0.0f};
    std::vector<std::string> m_vsFlakes;
    bool m_bLava = false;
};

class BndVisFX : public ::testing::Test
{
protected:
    // The manager keeps a plain pointer to a member of this fixture, so the destructor has to take
    // it back before the member is gone.
    BndVisFX() { CVisFXManager::SetTargets(&m_xTargets); }
    ~BndVisFX() override { CVisFXManager::SetTargets(nullptr); }

    RowsFXTargets m_xTargets;
    tltest::CLogCapture m_xLog;
};

// The way a script starts snow: type 1, an intensity in percent, the flake
// textures, then Enable.
TEST_F(BndVisFX, AScriptStartsSnowAndReadsItBack)
{
    const SBndRun xRun = BndRunScript(
        BndMainSource("        CVisFXManager.FXWeather.SetType(1);\n"
                      "        CVisFXManager.FXWeather.SetIntensity(60);\n"
                      "        CVisFXManager.FXWeather.SetSnowTextures(\"a.tga\", \"b.tga\", \"c.tga\", \"d.tga\");\n"
                      "        CVisFXManager.FXWeather.SetWind(2.0, -1.0);\n"
                      "        CVisFXManager.FXWeather.Enable(true);\n"
                      "        var real fX = 0.0; var real fY = 0.0;\n"
                      "        CVisFXManager.FXWeather.GetWind(fX, fY);\n"
                      "        BndByte.OutInt(CVisFXManager.FXWeather.GetType());\n"
                      "        BndByte.OutInt(CVisFXManager.FXWeather.GetIntensity());\n"
                      "        if (CVisFXManager.FXWeather.IsEnabled() && fX == 2.0 && fY == -1.0) then\n"
                      "            BndByte.Out(\"on\");\n"
                      "        endif\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The intensity goes in as 60 percent, is held as 0.6 by the target and comes back as 60, so
    // the conversion must not lose a step by cutting off the fraction.
    EXPECT_EQ(xRun.m_sPrinted, "1 60 on");
    EXPECT_TRUE(m_xTargets.m_bWeather);
    EXPECT_FLOAT_EQ(m_xTargets.m_fIntensity, 0.6f);
    // One script call with four names becomes four calls on the target, all for kind 1, with the
    // slots 0 to 3 in the order of the arguments.
    EXPECT_EQ(m_xTargets.m_vsFlakes, (std::vector<std::string>{"1:0:a.tga", "1:1:b.tga", "1:2:c.tga", "1:3:d.tga"}));
}

TEST_F(BndVisFX, BloomValuesAndLavaGlowRoundTrip)
{
    const SBndRun xRun = BndRunScript(
        BndMainSource("        var color xDot3 = {{10, 20, 30, 255}}; var color xBlend = {{1, 2, 3, 4}};\n"
                      "        CVisFXManager.FXBlooming.SetCurrentValues(xDot3, xBlend, 0.25);\n"
                      "        CVisFXManager.FXBlooming.SetBlurValues(8);\n"
                      "        CVisFXManager.FXBlooming.Enable(true);\n"
                      "        var color xA; var color xB; var real fF = 0.0;\n"
                      "        CVisFXManager.FXBlooming.GetCurrentValues(xA, xB, fF);\n"
                      "        if (xA == xDot3 && xB == xBlend && fF == 0.25) then BndByte.Out(\"same \"); endif\n"
                      "        CVisFXManager.FXLavaGlow.Enable(true);\n"
                      "        if (CVisFXManager.FXLavaGlow.IsEnabled()) then BndByte.Out(\"lava\"); endif\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "same lava");
    // Shows the packing: alpha 255 is the top byte, then red 10, green 20 and blue 30, which gives
    // FF 0A 14 1E. Comparing inside the script alone would miss bytes swapped in the same way in
    // both directions.
    EXPECT_EQ(m_xTargets.m_dwDot3, 0xFF0A141Eu);
    EXPECT_EQ(m_xTargets.m_iBlur, 8);
    EXPECT_TRUE(m_xTargets.m_bBloom);
}

// A wind that is not finite is refused with a line and changes nothing.
TEST_F(BndVisFX, NonFiniteWindIsRefused)
{
    // Starts from values other than zero, so a refused call that still reset the wind would be
    // noticed.
    m_xTargets.m_vWind = Vec3(1.0f, 2.0f, 0.0f);
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    // One good component does not save the call: the 0.0 for the other axis must not be stored
    // either, so y stays at 2.
    ZslNative_CVisFXManager_FXWeather_SetWind(fNaN, 0.0f);
    ZslNative_CVisFXManager_FXWeather_SetWind(0.0f, fInf);
    ZslNative_CVisFXManager_FXWeather_SetWindDir(fInf);
    ZslNative_CVisFXManager_FXWeather_SetWindStrength(fNaN);
    EXPECT_EQ(m_xTargets.m_vWind.x, 1.0f);
    EXPECT_EQ(m_xTargets.m_vWind.y, 2.0f);
    // One line for each of the four refused calls.
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.ObjMgr").size(), 4U);
}

// ---- the object-change subscriptions ----

TEST(BndSubscriptions, ForeignEventsGiveNothingAndTheClassTagIsObjChngC)
{
    // The event is made by the script under a foreign name, so neither getter may read
    // object-change data from it. One answers null and the other false, and the run still ends
    // without an error.
    const SBndRun xRun = BndRunScript(BndMainSource(
        "        var CEvtClass xC = CSubscriptionMgr.GetEvtClass_ObjChange();\n"
        "        BndByte.Out(xC.ToString() + \" \");\n"
        "        var CEvtPointer xE = CEvtPointer.CreateEvent(\"Foreign1\");\n"
        "        if (CSubscriptionMgr.EvtGetData_ObjChangeTTFilterChanges(xE) == null) then BndByte.Out(\"null \"); endif\n"
        "        var CClntHndl xH; var bitset dwT; var bitset dwG;\n"
        "        if (!CSubscriptionMgr.EvtGetData_ObjChange(xE, xH, dwT, dwG)) then BndByte.Out(\"no\"); endif\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "ObjChngC null no");
}

// ---- the timer manager ----

struct RowsClockSource : Vesk::IClockSource
{
    // The source returns constants, so real time has no influence on the tests. What moves the
    // timers is RowsTimeMgr, whose time is set by hand.
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

// The callbacks run in the test's script system.
struct RowsTimeHost : cln::ITimeHost
{
    bool HasMode() override { return true; }
    // Passes the timer's handle as the single argument, which is what OnTimer in the script
    // prints. The result of the call is dropped.
    void CallTimer(const CProcRef& p_krProc, int32_t p_iHandle) override
    {
        DynArray<CScriptValue> xArgs;
        xArgs.AddEntry(CScriptValue(p_iHandle));
        CScriptValue xResult;
        if (m_pxSystem != nullptr) {
            (void)p_krProc.Call(*m_pxSystem, xArgs, xResult);
        }
    }
    // Borrowed from the test's RowsScript and null until the test sets it; while it is null, a
    // timer that falls due calls nothing.
    CZSLSystem* m_pxSystem = nullptr;
};

class RowsTimeMgr : public CTimeMgr
{
public:
    using CTimeMgr::CTimeMgr;
    // Replaces the clock-driven time with a number that the test moves, so due times can be hit
    // exactly.
    double GetTime() const override { return m_fNow; }
    double m_fNow = 100.0;
};

// The tick object and the timer are kept in static variables because they must last between Main,
// Drop and Kept. Arm assigns the procedure from inside CTick, so the callback is bound to that
// instance. "base " would be printed only for a negative virtual day length, and Drop deletes the
// timer before the object that its callback needs.
constexpr const char* kpkTimerScript =
    "class CTick\n"
    "    export constructor() endconstructor\n"
    "    export destructor() enddestructor\n"
    "    export proc void OnTimer(int p_iHandle) BndByte.Out(\"fired \"); BndByte.OutInt(p_iHandle); endproc\n"
    "    export proc void Arm(^CTimerObj p_pxTimer) p_pxTimer^.m_xOnTimer = OnTimer; endproc\n"
    "endclass\n"
    "class CMain\n"
    "    static var ^CTick ms_pxTick;\n"
    "    static var ^CTimerObj ms_pxTimer;\n"
    "    export static proc void Main()\n"
    "        if (CTimeMgr.Get().CreateTimer(0.0, false) == null) then BndByte.Out(\"null \"); endif\n"
    "        if (CTimeMgr.Get().GetVirtualDayLength() < 0.0) then BndByte.Out(\"base \"); endif\n"
    "        ms_pxTick = new CTick();\n"
    "        ms_pxTimer = CTimeMgr.Get().CreateTimer(2.0, false);\n"
    "        ms_pxTick^.Arm(ms_pxTimer);\n"
    "        BndByte.OutInt(ms_pxTimer^.GetHndl());\n"
    "    endproc\n"
    "    export static proc void Drop()\n"
    "        CTimeMgr.Get().DeleteTimer(-1);\n"
    "        CTimeMgr.Get().DeleteTimer(2147483647);\n"
    "        CTimeMgr.Get().DeleteTimer(ms_pxTimer);\n"
    "        delete ms_pxTick;\n"
    "    endproc\n"
    "    export static proc void Kept() BndByte.OutInt(ms_pxTimer^.GetHndl()); endproc\n"
    "endclass\n";

class BndTimers : public ::testing::Test
{
protected:
    // Makes the script's CTimeMgr.Get() return this fixture's manager. The destructor resets it,
    // since the pointer would otherwise outlive the member.
    BndTimers() { bnd::SetScriptTimeMgr(&m_xMgr); }
    ~BndTimers() override { bnd::SetScriptTimeMgr(nullptr); }

    RowsClockSource m_xSource;
    // From here each member takes a reference or pointer to ones declared above it, ending with
    // the manager, so the order of these declarations must stay.
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    RowsTimeHost m_xHost;
    RowsTimeMgr m_xMgr{m_xGameClock, m_xSync, m_xHost};
    tltest::CLogCapture m_xLog;
};

// A zero interval gives null and the manager's warning; the script's timer
// fires its procedure with its handle when due; a deleted timer's kept
// wrapper reports error 4, and hostile handles delete nothing.
TEST_F(BndTimers, AScriptTimerFiresItsProcedure)
{
    RowsScript xScript(kpkTimerScript);
    // Set before Main runs, so the callback has a system to run in as soon as a timer falls due.
    m_xHost.m_pxSystem = &xScript.System();
    const std::string sMain = xScript.Run("Main");
    EXPECT_EQ(xScript.LastError(), kiVMErrNone) << sMain;
    // Main asked for two timers, but the one with interval zero was refused and does not count.
    ASSERT_EQ(m_xMgr.NumTimers(), 1);
    EXPECT_EQ(sMain.substr(0, 5), "null ");
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.TimeMgrCln").size(), 1U);
    // What follows the five characters of "null " is the handle as OutInt printed it, with its
    // trailing blank. It can therefore be compared directly with what the callback prints; any
    // extra output in Main would break this.
    const std::string sHandle = sMain.substr(5);

    // The timer was made at 100.0 with an interval of 2.0, so it is due at 102.0: nothing may
    // happen at 101.0, and it must fire at 102.5.
    m_xMgr.m_fNow = 101.0;
    // Tick runs the callback without going through Run, so the text left by Main has to be cleared
    // here.
    CBndCounters::ms_sOut.clear();
    m_xMgr.Tick();
    EXPECT_EQ(CBndCounters::ms_sOut, "");
    m_xMgr.m_fNow = 102.5;
    m_xMgr.Tick();
    EXPECT_EQ(CBndCounters::ms_sOut, "fired " + sHandle);

    // Get is static: the instance dispatcher leaves it alone.
    EXPECT_FALSE(xScript.CallSlot(ZslGwid_CTimeMgr, static_cast<CTimeMgr*>(&m_xMgr), 19, nullptr));
    EXPECT_EQ(xScript.Run("Drop"), "");
    // The handles -1 and 2147483647 came first in Drop and matched nothing; the deletion through
    // the timer itself then removed the one that was left.
    EXPECT_EQ(m_xMgr.NumTimers(), 0);
    (void)xScript.Run("Kept");
    // Kept goes through the script's static reference, which still exists although the timer
    // behind it is gone. The wrapper notices this and reports it, so no freed memory is read.
    EXPECT_EQ(xScript.LastError(), kiVMErrInvalidPointer);
}

// Without a manager set, Get hands out the process's own on Windows;
// elsewhere there is none: a null reference and a line.
TEST(BndTimeMgr, WithoutAManagerSetGetIsTheProcesssOwn)
{
    tltest::CLogCapture xLog;
    bnd::SetScriptTimeMgr(nullptr);
#if defined(_WIN32)
    // The process's own manager is shared with other tests and may already hold timers, so the
    // test compares with this count and not with zero.
    const int32_t iBefore = CTimeMgr::Get().NumTimers();
    const SBndRun xRun =
        BndRunScript(BndMainSource("        BndByte.OutInt(CTimeMgr.Get().CreateTimer(5.0, false)^.GetHndl());\n"));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    ASSERT_EQ(CTimeMgr::Get().NumTimers(), iBefore + 1);
    // Removes the timer again to leave the shared manager as it was. The number is taken from the
    // printed handle; stoi stops at the blank behind it.
    CTimeMgr::Get().DeleteTimer(std::stoi(xRun.m_sPrinted));
    EXPECT_EQ(CTimeMgr::Get().NumTimers(), iBefore);
#else
    const SBndRun xRun = BndRunScript(BndMainSource("        CTimeMgr.Get().DeleteTimer(1);\n"));
    // The null reference from Get does not crash the call on it; the script ends with the pointer
    // error.
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.TimeMgrCln").size(), 1U);
#endif
}

// ---- the system figures and the command sender, slot by slot ----

TEST(BndSystemStats, PickPointWithoutAModeIsZeroAndFiguresAreZero)
{
    // The script itself does nothing; it is there for the process and the registered classes that
    // CallSlot needs.
    RowsScript xScript(BndMainSource(""));
    CSystemStats::SetSource(nullptr);
    CSystemStats xStats;
    std::unique_ptr<CClassInstance> pxResult;
    // The slot gives a new vector instance even without a source, so a script can read its members
    // without testing for null.
    ASSERT_TRUE(xScript.CallSlot(ZslGwid_CSystemStats, &xStats, 6, &pxResult));
    ASSERT_NE(pxResult, nullptr);
    const Vec3* pkPoint = static_cast<const Vec3*>(pxResult->GetLiveData());
    ASSERT_NE(pkPoint, nullptr);
    EXPECT_EQ(pkPoint->x, 0.0f);
    EXPECT_EQ(pkPoint->y, 0.0f);
    EXPECT_EQ(pkPoint->z, 0.0f);
    // This call frees the vector from the call before, so pkPoint must not be used from here on.
    ASSERT_TRUE(xScript.CallSlot(ZslGwid_CSystemStats, &xStats, 7, &pxResult));
    // Slot 7 returns a plain figure, which CallSlot has put into the pointer unchanged. Releasing
    // it keeps the unique_ptr from deleting a number as if it were an object, should the figure
    // ever differ from zero.
    EXPECT_EQ(pxResult.release(), nullptr);
    // No constructor or assignment; 9 is past the class.
    for (const int32_t iSlot : {0, 2, 9}) {
        EXPECT_FALSE(xScript.CallSlot(ZslGwid_CSystemStats, &xStats, iSlot, nullptr)) << iSlot;
    }
}

struct RowsUTHost : cln::IUTCmdHost
{
    // Keeps the messages in the order of sending, so a test can read each one back by its index.
    // The sender is told that sending worked.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    double GetGameTime() override { return m_fTime; }
    CPropDB::CNode* GetScreenRegionDefs() override { return nullptr; }
    // Client and server handles are the same number here, so ids in a message could be compared
    // without a table.
    int32_t GetServerHandle(CClntHndl p_xHandle) override { return p_xHandle.AsInt(); }
    std::vector<CEvtPointer> m_vxSent;
    double m_fTime = 10.0;
};

struct RowsWrapHost : bndtest::CWrapHostBase
{
    // Null until a test sets a sender, which is also how the tests play the case of a client that
    // has none.
    CUTCmdSender* GetUTCmdSender() override { return m_pxSender; }
    cln::CSkyMgr* GetSkyMgr() override { return m_pxSky; }

    CUTCmdSender* m_pxSender = nullptr;
    cln::CSkyMgr* m_pxSky = nullptr;
};

struct RowsMode : CClient
{
    int32_t GetModeKind() const override { return m_iKind; }
    // Can be changed for each object, because some operations depend on the kind of mode, such as
    // the deletion of quests below.
    int32_t m_iKind = kiKindGame;
};

class BndClientManagers : public ::testing::Test
{
protected:
    // Both pointers go into static state and point at members, so the destructor clears them
    // again, in the opposite order.
    BndClientManagers()
    {
        cln::CClientWrap::SetHost(&m_xHost);
        cln::CClientWrap::SetCurrentClient(&m_xMode);
    }
    ~BndClientManagers() override
    {
        cln::CClientWrap::SetCurrentClient(nullptr);
        cln::CClientWrap::SetHost(nullptr);
    }

    RowsWrapHost m_xHost;
    RowsMode m_xMode;
    tltest::CLogCapture m_xLog;
};

// Every flag false still reports the selection; without a sender the
// getter is null; a replaced sender's kept wrapper reports error 4.
TEST_F(BndClientManagers, TheCommandSenderReportsWhatTheScriptSays)
{
    // The same body serves both runs: without a sender it prints "none" and returns early, with
    // one it makes three reports.
    const std::string ksBody =
        "        var ^CUTCmdSender px = CClientWrap.GetUTCmdSender();\n"
        "        if (px == null) then BndByte.Out(\"none\"); return; endif\n"
        "        px^.SelectionChanged(CClientWrap.GetSelection(), false, false, false, false, false);\n"
        "        px^.WindowOpen(\"Quests\");\n"
        "        px^.WindowClose(\"Quests\");\n";
    EXPECT_EQ(BndRunScript(BndMainSource(ksBody)).m_sPrinted, "none");
    RowsUTHost xUTHost;
    // Held by a pointer so that it can be destroyed later in the test while a script still keeps
    // its reference.
    auto pxSender = std::make_unique<CUTCmdSender>(xUTHost);
    m_xHost.m_pxSender = pxSender.get();
    const SBndRun xRun = BndRunScript(BndMainSource(ksBody));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The selection message counts among the three although its five flags were false and nothing
    // was selected; the sender does not swallow it as empty.
    ASSERT_EQ(xUTHost.m_vxSent.size(), 3U);
    ZEM::CTutorialSelectionMsg xRead;
    ASSERT_TRUE(ZEM::ReadSUnTT3(*xUTHost.m_vxSent[0], xRead));
    EXPECT_TRUE(xRead.m_viIds.NumEntries() == 0);
    EXPECT_FALSE(xRead.m_bDragBox || xRead.m_bPyramid || xRead.m_bCtrl || xRead.m_bShift || xRead.m_bAlt);
    // Opening a window arrives as command 1 and closing one as command 2, in the order of the
    // script's calls.
    EXPECT_EQ(ZEM::GetCmdNumber(*xUTHost.m_vxSent[1]), 1);
    EXPECT_EQ(ZEM::GetCmdNumber(*xUTHost.m_vxSent[2]), 2);

    // A script that stays loaded, so the reference stored by Keep is still there when Use runs
    // after the sender has been destroyed.
    RowsScript xScript("class CMain\n"
                       "    static var ^CUTCmdSender ms_px;\n"
                       "    export static proc void Keep() ms_px = CClientWrap.GetUTCmdSender(); endproc\n"
                       "    export static proc void Use() ms_px^.CameraPan(); endproc\n"
                       "endclass\n");
    (void)xScript.Run("Keep");
    for (const int32_t iSlot : {0, 2, 11}) {
        EXPECT_FALSE(xScript.CallSlot(ZslGwid_CUTCmdSender, pxSender.get(), iSlot, nullptr)) << iSlot;
    }
    // The destructor slot drops the camera report not sent yet.
    pxSender->Tick();
    // The report is only noted here and goes out with a later Tick. That gap is what the next step
    // uses.
    pxSender->CameraPan();
    // The wrapper borrows the sender, so this slot clears its state and does not free it. The
    // calls below go on using the same object.
    EXPECT_TRUE(xScript.CallSlot(ZslGwid_CUTCmdSender, pxSender.get(), 1, nullptr));
    xUTHost.m_fTime = 12.0;
    pxSender->Tick();
    // Still three at 12.0: the pending camera report was dropped and not merely delayed.
    EXPECT_EQ(xUTHost.m_vxSent.size(), 3U);
    // A new pan after the clearing is sent at 14.0 as the fourth message, with command number 6,
    // so the sender remains usable.
    pxSender->CameraPan();
    xUTHost.m_fTime = 14.0;
    pxSender->Tick();
    ASSERT_EQ(xUTHost.m_vxSent.size(), 4U);
    EXPECT_EQ(ZEM::GetCmdNumber(*xUTHost.m_vxSent[3]), 6);
    // The host lets go of the sender before it is destroyed, so nothing can fetch the dead pointer
    // from it.
    m_xHost.m_pxSender = nullptr;
    pxSender.reset();
    (void)xScript.Run("Use");
    EXPECT_EQ(xScript.LastError(), kiVMErrInvalidPointer);
}

TEST_F(BndClientManagers, SkyGettersAndSettersRoundTripAndColourNamesStayInside)
{
    const std::string ksBody =
        "        CClientWrap.GetSkyMgr().SetViewDepth(321.5);\n"
        "        CClientWrap.GetSkyMgr().SetNrOfClouds(3, 4);\n"
        "        CClientWrap.GetSkyMgr().SaveSkyColors(\"../../x.tga\");\n"
        "        if (CClientWrap.GetSkyMgr().GetViewDepth() == 321.5) then BndByte.Out(\"321\"); endif\n";
    cln::CSkyMgr xSky;
    m_xHost.m_pxSky = &xSky;
    const tltest::CTempDir xRoot("bndsky");
    // Sets the root to a temporary directory, so a colour file that did get written would not land
    // in real data.
    xSky.SetDataRoot(YStr(xRoot.Path().generic_string().c_str()));
    const SBndRun xRun = BndRunScript(BndMainSource(ksBody));
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "321");
    // Checked in native code as well, since a getter and setter with the same mistake would agree
    // with each other in the script.
    EXPECT_EQ(xSky.GetViewDepth(), 321.5f);
    EXPECT_EQ(xSky.GetSmallClouds(), 3);
    EXPECT_EQ(xSky.GetBigClouds(), 4);
    EXPECT_FALSE(std::filesystem::exists(xRoot.Path().parent_path() / "x.tga"));
    // Values that are not finite are refused with a line.
    tltest::CLogCapture::Clear();
    // Each call has at least one value that is not finite, and in the second the 1.0 in front is
    // fine by itself. The log was cleared just before, so the two lines counted below come from
    // these calls.
    ZslNative_CSkyMgr_SetViewDepth(&xSky, std::numeric_limits<float>::quiet_NaN());
    ZslNative_CSkyMgr_SetCloudSpeed(&xSky, 1.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(xSky.GetViewDepth(), 321.5f);
    EXPECT_EQ(tltest::CLogCapture::Texts(cln::kpkSkyChannel).size(), 2U);
    m_xHost.m_pxSky = nullptr;
    // The getter gives null now, and the first call through it ends the script with the pointer
    // error.
    EXPECT_EQ(BndRunScript(BndMainSource(ksBody)).m_iError, kiVMErrInvalidPointer);
}

// The quest manager the mode hands out, queried through the shared
// dispatcher; its own DeleteQuest runs the client's override, which removes
// only in the level editor.
TEST_F(BndClientManagers, TheModesQuestManagerAnswersQueries)
{
    // Makes two quests, prints the count, deletes the first by its id and prints the count again.
    // The second number tells whether the deletion took effect.
    const std::string ksBody("        CClientWrap.GetClient().GetQuestMgr().NewQuestRef();\n"
                             "        CClientWrap.GetClient().GetQuestMgr().NewQuestRef();\n"
                             "        BndByte.OutInt(CClientWrap.GetClient().GetQuestMgr().NumQuests());\n"
                             "        var CGuid xFirst = CClientWrap.GetClient().GetQuestMgr().GetQuest(0).GetGuid();\n"
                             "        CClientWrap.GetClient().GetQuestMgr().DeleteQuest(xFirst);\n"
                             "        BndByte.OutInt(CClientWrap.GetClient().GetQuestMgr().NumQuests());\n");
    const struct
    {
        int32_t m_iKind;
        const char* m_pkPrinted;
    } axCases[] = {{cln::IModeView::kiKindGame, "2 2 "}, {cln::IModeView::kiKindLevelEditor, "2 1 "}};
    // Each case gets a new mode with its own empty quest manager, so both start at zero. In the
    // game mode the count stays at 2, in the level editor it falls to 1, and neither run reports
    // an error.
    for (const auto& krCase : axCases) {
        RowsMode xMode;
        xMode.m_iKind = krCase.m_iKind;
        cln::CClientWrap::SetCurrentClient(&xMode);
        const SBndRun xRun = BndRunScript(BndMainSource(ksBody));
        EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted);
    }
    // The shared manager hides its constructor and destructor.
    RowsScript xScript(BndMainSource(""));
    for (const int32_t iSlot : {0, 1, 18}) {
        EXPECT_FALSE(xScript.CallSlot(ZslGwid_CQuestMgrClient, &m_xMode.GetQuestMgr(), iSlot, nullptr)) << iSlot;
    }
}

// ---- the sequencer's camera records ----

// Name, visibility and the colour member reach the record; once the record
// is deleted a kept wrapper reports error 4.
TEST(BndCameraInfo, AKeptRecordWrapperDiesWithTheRecord)
{
    RowsScript xScript(BndMainSource(""));
    objtest::ObjServices xServices;
    CObjMgr xMgr(xServices);
    // The manager owns the record; the test holds a borrowed pointer that is good until the
    // deletion below.
    CCameraInfo* pxCamera = xMgr.NewCamera();
    ASSERT_NE(pxCamera, nullptr);
    pxCamera->SetName(YStr("Intro"));
    std::unique_ptr<CClassInstance> pxResult;
    ASSERT_TRUE(xScript.CallSlot(ZslGwid_CCameraInfo, pxCamera, 5, &pxResult));
    ASSERT_NE(pxResult, nullptr);
    EXPECT_STREQ(static_cast<const YStr*>(pxResult->GetLiveData())->c_str(), "Intro");

    CZSLProcess* pxProcess = xScript.System().GetProcess();
    // CallSlot's wrapper ends with the call, so the test builds one of its own that can outlast
    // the record.
    const std::unique_ptr<CClassInstance> pxKept(
        ZslNewReferenceWrapper(pxProcess, ZslTypeOfGlobalId(pxProcess, ZslGwid_CCameraInfo), pxCamera));
    ASSERT_NE(pxKept, nullptr);
    // This link lets the wrapper learn that the record is gone. Without it the call after the
    // deletion would go through a dangling pointer and not end in an error.
    pxKept->TieDataLife(pxCamera->m_xScriptLife.Get());
    CClassInstance* pxColor = pxKept->GetMemberHolder(0, pxProcess);
    ASSERT_NE(pxColor, nullptr);
    // The colour holder must show the record's own member by address, so a script that changes it
    // changes the camera and not a copy.
    EXPECT_EQ(pxColor->GetLiveData(), &pxCamera->UseColor());

    xMgr.DeleteCamera(pxCamera);
    // Run before the kept wrapper is used, so that a deletion which the manager has put off is
    // carried out by then.
    xMgr.ProcessDeletions();
    // The call is made by hand because CallSlot would build a new wrapper around the freed record,
    // while the tied one is what is being tested. The single null cell is the result cell.
    CVMContext& rxCtx = pxProcess->GetDefCtx();
    const int32_t iTop = rxCtx.m_xStack.GetTop();
    rxCtx.m_xStack.PushDW(0);
    (void)pxKept->CallMethod(6, &rxCtx);
    rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
    EXPECT_EQ(xScript.LastError(), kiVMErrInvalidPointer);
}

// ---- the spirit manager ----

// The destructor slot on the borrowed manager hides and drops the spirits.
TEST(BndSpirits, TheDestructorSlotEmptiesTheSpiritList)
{
    RowsScript xScript(BndMainSource(""));
    CSpiritMgrClient xSpirits;
    CSpiritInfo xSpirit;
    xSpirit.m_iId = 4;
    xSpirits.AddSpirit(xSpirit);
    // The same spirit is added again, so the list is not empty whether or not the manager keeps
    // duplicates, and the slot has to clear whatever is there.
    xSpirits.AddSpirit(xSpirit);
    xSpirits.ShowSpirits(true);
    // The manager lives on the stack, so this slot may empty it but must not free it. The two
    // checks that follow still call into the same object.
    EXPECT_TRUE(xScript.CallSlot(ZslGwid_CSpiritMgrClient, &xSpirits, 1, nullptr));
    EXPECT_EQ(xSpirits.NumSpirits(), 0);
    EXPECT_FALSE(xSpirits.AreSpiritsShown());
    for (const int32_t iSlot : {0, 2, 6}) {
        EXPECT_FALSE(xScript.CallSlot(ZslGwid_CSpiritMgrClient, &xSpirits, iSlot, nullptr)) << iSlot;
    }
}

}  // namespace
