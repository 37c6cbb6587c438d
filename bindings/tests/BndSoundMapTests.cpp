// The client sound classes and the minimap as scripts use them: scripts
// through the rig with every batch over a recording music channel and a
// real minimap, and direct dispatcher calls where a slot index or the stack
// must be looked at.
#include "BndWrapHostBase.h"
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "bndClient.zslbind.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnClientWrap.h"
#include "clnGui/clnUIMgrScripts.h"
#include "clnSound/clnSoundEventMgrClient.h"
#include "clnSound/clnSoundMgrCln.h"
#include "clnWorld/clnMiniMap.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the scripts asked of a music channel.
struct SSndMapMusic
{
    // Holds each name as the player got it, after the sound manager has put the data root in
    // front. A refused name never gets this far, so an empty list proves the refusal.
    std::vector<std::string> m_vsPlayed;
    // Counts the calls alone; the volumes and the duration of a fade are dropped.
    int32_t m_iFades = 0;
    // The start value differs from the 0.5 that the scripts set, so a SetVolume that got through
    // can be told from one that did not.
    float m_fVolume = 0.25f;
};

// The sound manager owns the player, so the test cannot look into it safely after handing it over.
// The record is shared instead: Play, SetVolume and Fade write to it, and it lives on when the
// manager destroys the player.
class CSndMapPlayer : public IOggVorbisPlayer
{
public:
    explicit CSndMapPlayer(std::shared_ptr<SSndMapMusic> p_pxRec) : m_pxRec(std::move(p_pxRec)) {}
    // The start position is ignored and the answer is true for whatever name arrives. A false from
    // the script's OggPlay therefore comes from a check in front of the player, not from the
    // player.
    bool Play(const YStr& p_krFile, int64_t) override
    {
        m_pxRec->m_vsPlayed.push_back(p_krFile.c_str());
        return true;
    }
    void Stop() override {}
    void SetNextFile(const YStr&) override {}
    YStr GetFile() override { return YStr(); }
    YStr GetNextFile() override { return YStr(); }
    void SetVolume(float p_fVolume) override { m_pxRec->m_fVolume = p_fVolume; }
    void SetFadeVolume(float) override {}
    void Fade(float, float, int32_t) override { ++m_pxRec->m_iFades; }
    // Gives back the recorded volume, so the manager reads what it last wrote, or 0.25 before the
    // first write.
    float GetVolume() override { return m_pxRec->m_fVolume; }
    float GetFadeVolume() override { return 1.0f; }
    float GetFadeTargetVolume() override { return 1.0f; }
    float GetPosition() override { return 0.0f; }
    double GetLength() override { return 0.0; }
    int32_t GetPositionPCM() override { return 0; }
    int32_t GetLengthPCM() override { return 0; }

private:
    std::shared_ptr<SSndMapMusic> m_pxRec;
};

// The UI manager's script face with only a minimap.
struct SndMapUI : cln::IUIMgrScripts
{
    // From here on the members give neutral answers: false, empty text, or -1 where a handle is
    // expected. GetMiniMap is the one that leads to a real object.
    bool MakroRunning() const override { return false; }
    int32_t AddFeedbackButtonToggle(int32_t) override { return -1; }
    int32_t AddFeedbackFrameObj(int32_t, const YPnt&, int32_t, YColor, YColor) override { return -1; }
    int32_t AddFeedbackFrameScreen(const YRct&, int32_t, YColor, YColor) override { return -1; }
    int32_t AddFeedbackFrameWorld(const Vec3&, const YPnt&, int32_t, YColor, YColor) override { return -1; }
    void SetFeedbackFrameOwnerData(int32_t, int32_t, int32_t) override {}
    void DelFeedbackFrame(int32_t) override {}
    void DelAllFeedbackFrames() override {}
    bool AddPopupText(const YStr&, float, int32_t, int32_t, const YStr&, int32_t) override { return false; }
    bool AddPopupText(const YStr&, float, int32_t, int32_t) override { return false; }
    void RemPopupTextNear(int32_t, int32_t, int32_t) override {}
    YStr GetToopTipText(const YStr&, YStr&) const override { return YStr(); }
    YStr GetToopTipTextLong(const YStr&, YStr&) const override { return YStr(); }
    // Hands out a borrowed pointer; m_pxMiniMap keeps the ownership, so the minimap lives as long
    // as this object and its markers carry over from one script run to the next within a test.
    cln::CMiniMap* GetMiniMap() const override { return m_pxMiniMap.get(); }

    std::unique_ptr<cln::CMiniMap> m_pxMiniMap = std::make_unique<cln::CMiniMap>();
};

struct SndMapHost : bndtest::CWrapHostBase
{
    cln::IUIMgrScripts* GetScriptUIMgr() override { return &m_xUI; }

    SndMapUI m_xUI;
};

// A minimap that notes what reaches its own window operations.
class CSndMapRecMiniMap : public cln::CMiniMap
{
public:
    // Notes the flag first and then runs the base operation, so a test can check both that the
    // call reached this override and that the window really changed its state.
    void SetVisible(bool p_bVisible) override
    {
        m_vbSeen.push_back(p_bVisible);
        cln::CMiniMap::SetVisible(p_bVisible);
    }
    std::vector<bool> m_vbSeen;
};

// Wraps the body in the Main of a class CMain, next to a helper B that prints a boolean as "t " or
// "f ". The expected texts in the tests are thus read from left to right, one mark for each B
// call, mixed with the numbers from OutInt.
SBndRun SndMapRun(const std::string& p_krBody)
{
    return BndRunScript("class CMain\n"
                        "    export static proc void B(bool p_b)\n"
                        "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                        "    endproc\n"
                        "    export static proc void Main()\n" +
                        p_krBody + "\n    endproc\nendclass\n");
}

// The application's flags, the client sound manager over recording music
// channels, the scripts' data root and the minimap.
class BndSoundMap : public ::testing::Test
{
protected:
    // The old data root is copied in the initialiser list, before the body replaces it through
    // SetRoots. Reading it later would save the temporary directory and leave the following tests
    // with a root that no longer exists.
    BndSoundMap() : m_xData("bndsoundmap"), m_sSavedRoot(CZslScriptPaths::DataRoot().c_str())
    {
        cln::CClientWrap::SetHost(&m_xHost);
        CZslScriptPaths::SetRoots(m_xData.Path().generic_string().c_str(), "", "", "");
        // The maker is kept in static state and captures this fixture, so it has to be taken back
        // in the destructor before the fixture is gone.
        cln::CSoundMgrCln::SetMusicMaker([this]() -> std::unique_ptr<IOggVorbisPlayer> {
            // Each new player gets its own record, appended in the order of creation. The tests
            // use the index in m_vpxMusic as the channel number, so record 1 belongs to the second
            // player made.
            m_vpxMusic.push_back(std::make_shared<SSndMapMusic>());
            return std::make_unique<CSndMapPlayer>(m_vpxMusic.back());
        });
    }
    ~BndSoundMap() override
    {
        // These managers are process-wide and would carry their state into the next test. They are
        // destroyed while the host, the records and the log capture still exist, because members
        // go only after this body has run.
        cln::CSoundEventMgrClient::Destroy();
        cln::CSoundMgrCln::Destroy();
        Vesk::C3DSoundMgr::Destroy();
        cln::CSoundMgrCln::SetMusicMaker(nullptr);
        CZslScriptPaths::SetRoots(m_sSavedRoot.c_str(), "", "", "");
        // The flag is static too; the first test of this fixture sets it to true, and a test that
        // stops early would otherwise leave it set.
        cln::CClientWrap::SetGameRunning(false);
        cln::CClientWrap::SetHost(nullptr);
    }
    cln::CMiniMap& MiniMap() { return *m_xHost.m_xUI.m_pxMiniMap; }

    tltest::CTempDir m_xData;
    std::string m_sSavedRoot;
    SndMapHost m_xHost;
    std::vector<std::shared_ptr<SSndMapMusic>> m_vpxMusic;
    tltest::CLogCapture m_xLog;
};

// A process with every batch, for calls straight into the dispatchers.
class BndSoundMapDispatch : public ::testing::Test
{
protected:
    // The comma expression creates the process first and then yields it for the reference to bind
    // to. This needs m_xSystem to be declared before m_rxProcess, because members are initialised
    // in the order of declaration.
    BndSoundMapDispatch() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}
    ~BndSoundMapDispatch() override { cln::CSoundEventMgrClient::Destroy(); }

    // The check sits in SetUp and not in the constructor because a fatal assertion returns from
    // its function, which a constructor does not allow. If it fails here, the test body is skipped
    // and no dispatcher is called without its batches.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    int32_t TypeOf(const char* p_pkName) { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    CClassDesc* Desc(const char* p_pkName) { return m_rxProcess.GetTypeMgr().GetClassDesc(TypeOf(p_pkName)); }
    // The caller owns the returned wrapper, while the native object stays with the test. The
    // native pointer passes as void, so it must already have the exact type registered for the
    // class name; a derived object has to be cast before the call.
    std::unique_ptr<CClassInstance> RefTo(const char* p_pkClass, void* p_pNative)
    {
        return std::unique_ptr<CClassInstance>(ZslNewReferenceWrapper(&m_rxProcess, TypeOf(p_pkClass), p_pNative));
    }
    // Calls the slot (the static dispatcher for a null instance) over a
    // result cell holding p_iSeed and the arguments (first on top); the
    // stack must come back as it went in.
    bool TryCall(const char* p_pkClass, CClassInstance* p_pxSelf, int32_t p_iSlot, const std::vector<VMCell>& p_xArgs,
                 VMCell* po_piResult = nullptr, VMCell p_iSeed = 0)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        // Remembers where the result cell will lie. With two arguments and a top of T, the seed
        // goes to T, the second argument to T+1 and the first to T+2, which leaves the top at T+3.
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        rxCtx.m_xStack.PushDW(p_iSeed);
        // Pushes from the last argument to the first, so that the first one ends up on top, where
        // the dispatchers expect it.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        const bool bOk =
            p_pxSelf != nullptr ? p_pxSelf->CallMethod(p_iSlot, &rxCtx) : Desc(p_pkClass)->CallStatic(p_iSlot, &rxCtx);
        // The dispatcher must not pop anything: the seed cell and the arguments are still there,
        // whether it answered or refused the slot.
        EXPECT_EQ(rxCtx.m_xStack.GetTop(), iTop + 1 + static_cast<int32_t>(p_xArgs.size()));
        // Starts at the cell of the first argument, T+2 in the case of two, and walks down while
        // the vector is read forwards. A dispatcher that used an argument cell as scratch space
        // shows up here.
        int32_t iCell = iTop + static_cast<int32_t>(p_xArgs.size());
        for (const VMCell iArg : p_xArgs) {
            EXPECT_EQ(rxCtx.m_xStack.GetAt(iCell--), iArg);
        }
        // A refused slot leaves the seed in this cell. Callers that pass a seed such as 99 can
        // tell an untouched cell from a written zero.
        if (po_piResult != nullptr) {
            *po_piResult = rxCtx.m_xStack.GetAt(iTop);
        }
        // Goes back to the remembered top instead of dropping a fixed count, so cells left over by
        // a faulty call do not shift the next one.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bOk;
    }
    // The monitor keeps the last error until it is overwritten, so a test that expects a second
    // error has to set it back to kiVMErrNone by hand in between.
    int32_t LastError() const { return m_rxProcess.GetMonitor().m_iLastVMError; }
    // NewMarker's arguments: an empty id at (1, 2, 3) in red, absolute size,
    // visible and active.
    std::vector<VMCell> MarkerArgs(float p_fSize, float p_fTimeToLive, float p_fFrequency)
    {
        // The first three cells point at fixture members, so the list can be used repeatedly and
        // stays valid for the whole test. The order is id, position, colour, size, absolute flag,
        // time to live, frequency, visible, active.
        return {CellFromPointer(&m_xMarkerId),
                CellFromPointer(&m_xMarkerPos),
                CellFromPointer(&m_xMarkerColor),
                CellFromFloat(p_fSize),
                1,
                CellFromFloat(p_fTimeToLive),
                CellFromFloat(p_fFrequency),
                1,
                1};
    }

    CBndKeepRunning m_xKeep;
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
    tltest::CLogCapture m_xLog;
    YStr m_sMarkerId;
    // Wraps the string declared just above by its address, which is why the native value comes
    // before its wrapper here and in the two pairs that follow. The reverse order would also
    // destroy the value while the wrapper still pointed at it.
    CInstString m_xMarkerId{&m_rxProcess, &m_sMarkerId};
    Vec3 m_vMarkerPos{1.0f, 2.0f, 3.0f};
    CInstVec3 m_xMarkerPos{&m_rxProcess, &m_vMarkerPos};
    YColor m_xMarkerRed{0xFFFF0000u};
    CInstColor m_xMarkerColor{&m_rxProcess, &m_xMarkerRed};
};

const bnd::CSoundHandle* SndMapHandleOf(VMCell p_iCell)
{
    // Returns null for a cell without an instance, so the caller can assert on it. The class is
    // not checked, which makes this fit only for cells from calls that return a sound handle, and
    // the instance stays owned by whoever took the cell.
    CClassInstance* pxInst = PointerFromCell<CClassInstance>(p_iCell);
    return pxInst != nullptr ? static_cast<const bnd::CSoundHandle*>(pxInst->GetNativePtr()) : nullptr;
}

}  // namespace

TEST_F(BndSoundMap, MilesIsAlwaysUsedAndTheGameRunningByteIsTheApplications)
{
    // Set from the native side and read by the script as the second "t". The script then writes
    // false, and the native read at the end sees it, which shows that both sides share one flag.
    cln::CClientWrap::SetGameRunning(true);
    const SBndRun xRun = SndMapRun(R"(
        B(CSoundMgrCln.UseMiles()); B(CSoundMgrCln.IsGameRunning());
        CSoundMgrCln.SetGameIsRunning(false); B(CSoundMgrCln.IsGameRunning());
    )");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "t t f ");
    EXPECT_FALSE(cln::CClientWrap::IsGameRunning());
}

// Music and stream files lie below the scripts' read roots; a name that
// leaves them, or a value that is no number, reaches no player.
TEST_F(BndSoundMap, SoundFilesAndValuesFromScriptsAreChecked)
{
    // The first Get builds the manager, and that calls the music maker once for each channel.
    // Without it m_vpxMusic would be empty and the script would meet no manager at all.
    cln::CSoundMgrCln::Get();
    ASSERT_EQ(m_vpxMusic.size(), 2u);
    const SBndRun xRun = SndMapRun(R"(
        B(CSoundMgrCln.OggPlay(0, "..\\x.ogg", 0)); B(CSoundMgrCln.OggPlay(0, "../../x.ogg", 0));
        B(CSoundMgrCln.OggPlay(1, "music/a.ogg", 0));
        BndByte.OutInt(CSoundMgrCln.MilesPlayStream("..\\x", 0.0, 0.0, false));
        CSoundMgrCln.OggSetVolume(1, 0.5);
    )");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    // The two names that climb out of the root are refused, the plain one is accepted, and the
    // refused stream gives the handle 0.
    EXPECT_EQ(xRun.m_sPrinted, "f f t 0 ");
    EXPECT_TRUE(m_vpxMusic[0]->m_vsPlayed.empty());
    ASSERT_EQ(m_vpxMusic[1]->m_vsPlayed.size(), 1u);
    // The root and the name are joined with nothing in between, so the root as DataRoot returns it
    // has to end with its own separator.
    EXPECT_EQ(m_vpxMusic[1]->m_vsPlayed[0], CZslScriptPaths::DataRoot().c_str() + std::string("music/a.ogg"));
    EXPECT_TRUE(m_xLog.Has("MilesPlayStream: file \"..\\x\" refused"));
    EXPECT_FLOAT_EQ(m_vpxMusic[1]->m_fVolume, 0.5f);
}

// Channels outside 0 and 1 give neutral answers and reach no player.
TEST_F(BndSoundMap, HostileChannelsAndValuesReachNoPlayer)
{
    cln::CSoundMgrCln::Get();
    ASSERT_EQ(m_vpxMusic.size(), 2u);
    // Copies the records after the manager was built, since building it may already have touched
    // the players. The comparison below then covers just what the scripts did.
    const SSndMapMusic axBefore[2] = {*m_vpxMusic[0], *m_vpxMusic[1]};
    // The values sit directly below and above the valid pair, and at the largest 32-bit number,
    // where adding to the index would overflow.
    for (const char* pkChannel : {"-1", "2", "2147483647"}) {
        const std::string ksChannel = pkChannel;
        const SBndRun xRun = SndMapRun("B(CSoundMgrCln.OggPlay(" + ksChannel + ", \"a.ogg\", 0));" +
                                       " BndByte.OutInt(CSoundMgrCln.OggGetLengthPCM(" + ksChannel + "));" +
                                       " CSoundMgrCln.OggStop(" + ksChannel + "); CSoundMgrCln.OggSetVolume(" +
                                       ksChannel + ", 0.5); CSoundMgrCln.OggCrossfadeTo(" + ksChannel + ", 10);");
        EXPECT_EQ(xRun.m_iError, kiVMErrNone) << pkChannel;
        // Only the first two calls print: false for the play and 0 for the length. The three
        // procedures have no result, so for them the missing error and the unchanged records are
        // the check.
        EXPECT_EQ(xRun.m_sPrinted, "f 0 ") << pkChannel;
    }
    for (size_t i = 0; i < m_vpxMusic.size(); ++i) {
        EXPECT_TRUE(m_vpxMusic[i]->m_vsPlayed.empty());
        EXPECT_EQ(m_vpxMusic[i]->m_iFades, axBefore[i].m_iFades);
        EXPECT_FLOAT_EQ(m_vpxMusic[i]->m_fVolume, axBefore[i].m_fVolume);
    }
}

// Without the sound manager every static answers neutrally and makes none.
TEST_F(BndSoundMap, WithoutASoundManagerTheStaticsAnswerNeutrally)
{
    // No Get comes before this run, so the script starts without a manager.
    const SBndRun xRun = SndMapRun(R"(
        BndByte.OutInt(CSoundMgrCln.GetMainVolume()); B(CSoundMgrCln.OggPlay(0, "a.ogg", 0));
        BndByte.OutInt(CSoundMgrCln.MilesPlayStream("a.wav", 0.0, 0.0, true)); CSoundMgrCln.SetMainVolume(20);
        var vec3 vL = {1.0, 2.0, 3.0}; CSoundMgrCln.GetListenerPos(vL); B(vL == {1.0, 2.0, 3.0});
    )");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The last "t" shows that GetListenerPos left the vector at {1, 2, 3}; it does not overwrite
    // its output with zeros when there is no listener to ask.
    EXPECT_EQ(xRun.m_sPrinted, "0 f 0 t ");
    EXPECT_FALSE(cln::CSoundMgrCln::Exists());
}

// Handles compare by value; every play gives a handle, -1 for an event the
// table lacks.
TEST_F(BndSoundMap, HandlesCompareByValueAndAMissingEventGivesTheInvalidOne)
{
    // Creates the event manager that the script fetches through CClientWrap. The names played do
    // not exist in it, so the plays run through to the lookup and fail there.
    cln::CSoundEventMgrClient::Get();
    const SBndRun xRun = SndMapRun(R"(
        var CSoundEventMgrClient.CSoundHandle hA;
        var CSoundEventMgrClient.CSoundHandle hB = CSoundEventMgrClient.CSoundHandle.InvalidHandle();
        B(hA == hB); B(hA != hB);
        var vec3 vP = {1.0, 2.0, 3.0};
        var bitset dwTrack = CSoundMgrCln.SOUND_VOLTRACK_GLOBAL;
        hA = CClientWrap.GetSoundEventMgrClient().Play3DSound("nothing", vP); B(hA == hB);
        hA = CClientWrap.GetSoundEventMgrClient().PlayGlobalSound("nothing", dwTrack, 0, 2); B(hA == hB);
        B(CClientWrap.GetSoundEventMgrClient().IsValid(hA));
    )");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The first two marks show that a default handle equals InvalidHandle. The next two show the
    // same for the results of both plays, and IsValid then says false for such a handle.
    EXPECT_EQ(xRun.m_sPrinted, "t f t t f ");
}

TEST_F(BndSoundMapDispatch, SoundManagerStaticsOutsideItsListLeaveTheStack)
{
    for (const int32_t iSlot : {30, 2, 1, 0}) {
        VMCell iResult = 0;
        // The seed 99 must survive: a refused slot may neither answer nor write to the result
        // cell, and TryCall checks that the arguments 7 and 8 are untouched as well.
        EXPECT_FALSE(TryCall("CSoundMgrCln", nullptr, iSlot, {CellFromInt(7), CellFromInt(8)}, &iResult, 99)) << iSlot;
        EXPECT_EQ(iResult, 99u) << iSlot;
    }
    VMCell iResult = 0;
    // Slot 29 lies directly below the refused 30 and does answer, which pins the upper end of the
    // list.
    EXPECT_TRUE(TryCall("CSoundMgrCln", nullptr, 29, {}, &iResult));
    EXPECT_EQ(iResult, 1u);
}

TEST_F(BndSoundMapDispatch, InvalidHandleIsStaticOnlyAndHoldsMinusOne)
{
    VMCell iResult = 0;
    ASSERT_TRUE(TryCall("CSoundEventMgrClient.CSoundHandle", nullptr, 3, {}, &iResult));
    // The call returns a new instance that belongs to the caller, so it is taken over at once and
    // freed even if an assertion below ends the test.
    const std::unique_ptr<CClassInstance> pxOwned(PointerFromCell<CClassInstance>(iResult));
    const bnd::CSoundHandle* pkHandle = SndMapHandleOf(iResult);
    ASSERT_NE(pkHandle, nullptr);
    EXPECT_EQ(pkHandle->m_iHandle, -1);
    bnd::CSoundHandle xHandle;
    xHandle.m_iHandle = 4;
    const auto pxRef = RefTo("CSoundEventMgrClient.CSoundHandle", &xHandle);
    // The same index through an instance is refused, although it was answered by the static
    // dispatcher above. The two tables do not stand in for each other.
    EXPECT_FALSE(TryCall("CSoundEventMgrClient.CSoundHandle", pxRef.get(), 3, {}, &iResult, 99));
    EXPECT_EQ(iResult, 99u);
}

// Indices 11 to 15 write a new handle instance each time, never null.
TEST_F(BndSoundMapDispatch, EveryPlayWritesANewHandle)
{
    const auto pxMgr = RefTo("CSoundEventMgrClient", &cln::CSoundEventMgrClient::Get());
    // A name that is not in the event table makes each play end with -1, so a fresh handle is
    // expected on the failing path too.
    YStr sName("missing");
    CInstString xName(&m_rxProcess, &sName);
    Vec3 vPos(1.0f, 2.0f, 3.0f);
    CInstVec3 xPos(&m_rxProcess, &vPos);
    const VMCell iName = CellFromPointer(&xName);
    const VMCell iPos = CellFromPointer(&xPos);
    struct SCase
    {
        int32_t m_iSlot;
        std::vector<VMCell> m_xArgs;
    };
    const SCase axCases[] = {
        {11, {iName, iPos}},
        {12, {iName, iPos, 0}},
        {13, {iName, iPos}},
        {14, {iName, 5, CellFromInt(0)}},
        {15, {iName, 5, CellFromInt(0), CellFromInt(3)}},
    };
    std::vector<const bnd::CSoundHandle*> vpkSeen;
    // Keeps the instances alive until the end of the test. If one were freed inside the loop, the
    // next could get the same address, and the pointer comparison would report a reuse that did
    // not happen.
    std::vector<std::unique_ptr<CClassInstance>> vpxOwned;
    for (const SCase& krCase : axCases) {
        VMCell iResult = 0;
        EXPECT_TRUE(TryCall("CSoundEventMgrClient", pxMgr.get(), krCase.m_iSlot, krCase.m_xArgs, &iResult));
        vpxOwned.emplace_back(PointerFromCell<CClassInstance>(iResult));
        const bnd::CSoundHandle* pkHandle = SndMapHandleOf(iResult);
        ASSERT_NE(pkHandle, nullptr) << krCase.m_iSlot;
        EXPECT_EQ(pkHandle->m_iHandle, -1) << krCase.m_iSlot;
        for (const bnd::CSoundHandle* pkOld : vpkSeen) {
            EXPECT_NE(pkOld, pkHandle) << krCase.m_iSlot;
        }
        vpkSeen.push_back(pkHandle);
    }
}

// The minimap's own window operation runs, and indices 0 to 2 are refused.
TEST_F(BndSoundMapDispatch, MiniMapSetVisibleIsTheWindowsOwn)
{
    CSndMapRecMiniMap xMap;
    // RefTo takes a void pointer, so the cast fixes the address to that of the CMiniMap part,
    // which is what the wrapper for this class expects.
    const auto pxRef = RefTo("CMiniMap", static_cast<cln::CMiniMap*>(&xMap));
    EXPECT_TRUE(TryCall("CMiniMap", pxRef.get(), 126, {1}));
    EXPECT_EQ(xMap.m_vbSeen, (std::vector<bool>{true}));
    // The record above proves that the override ran; this proves that the base operation behind it
    // ran too.
    EXPECT_TRUE(xMap.IsShown());
    for (const int32_t iSlot : {0, 1, 2, 150}) {
        EXPECT_FALSE(TryCall("CMiniMap", pxRef.get(), iSlot, {})) << iSlot;
    }
}

TEST_F(BndSoundMapDispatch, GetMiniMapTwiceRefersToOneScriptObject)
{
    SndMapUI xUI;
    // Converts to the interface before the pointer becomes void in RefTo; the address of the
    // concrete type need not be the same.
    cln::IUIMgrScripts* pxFace = &xUI;
    const auto pxUI = RefTo("CUIMgr", pxFace);
    VMCell iFirst = 0;
    VMCell iSecond = 0;
    ASSERT_TRUE(TryCall("CUIMgr", pxUI.get(), 12, {}, &iFirst));
    ASSERT_TRUE(TryCall("CUIMgr", pxUI.get(), 12, {}, &iSecond));
    const Weve::CWindowScriptObject* pkObject = xUI.m_pxMiniMap->GetScriptObject();
    ASSERT_NE(pkObject, nullptr);
    CClassInstance* pxFirst = PointerFromCell<CClassInstance>(iFirst);
    CClassInstance* pxSecond = PointerFromCell<CClassInstance>(iSecond);
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);
    // The results may be two wrappers, so the test compares what they refer to: both must lead to
    // the one script instance that the minimap's script object holds.
    EXPECT_EQ(pxFirst->GetReferenced(), pkObject->GetScriptInstance());
    EXPECT_EQ(pxSecond->GetReferenced(), pkObject->GetScriptInstance());
    EXPECT_EQ(pxFirst->GetNativePtr(), xUI.m_pxMiniMap.get());
}

// A kept marker reports error 4 once DestroyMarker, its time to live or the
// minimap ended it; a second DestroyMarker frees nothing.
TEST_F(BndSoundMap, KeptMarkersDieWithTheirMarker)
{
    const std::string ksSetUp = R"(
        var vec3 vP = {1.0, 2.0, 3.0};
        var color xC = {{255, 0, 0, 255}};
        var ^CMiniMapMarkerInt pxK = CClientWrap.GetUIMgr().GetMiniMap().NewMarker("", vP, xC, 10.0, true, 1.0, 0.5, true, true);
    )";
    SBndRun xRun = SndMapRun(ksSetUp + R"(
        pxK.SetShape(-5); BndByte.OutInt(pxK.GetShape()); pxK.SetShape(7); BndByte.OutInt(pxK.GetShape());
        BndByte.OutInt(CClientWrap.GetUIMgr().GetMiniMap().GetBorderWidth());
        CClientWrap.GetUIMgr().GetMiniMap().DestroyMarker(pxK); BndByte.Out("x ");
        CClientWrap.GetUIMgr().GetMiniMap().DestroyMarker(pxK);
    )");
    // The shape is clamped to the range 0 to 3: -5 reads back as 0 and 7 as 3. The border width is
    // 0, and "x " proves that the first DestroyMarker passed, so the error comes from the second.
    EXPECT_EQ(xRun.m_sPrinted, "0 3 0 x ");
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
    EXPECT_EQ(MiniMap().NumMarkers(), 0);
    // A new run with a new marker on the same minimap, because the error ended the first one. It
    // checks a plain getter in place of a second DestroyMarker.
    xRun = SndMapRun(ksSetUp + "CClientWrap.GetUIMgr().GetMiniMap().DestroyMarker(pxK); pxK.GetSize();");
    EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer);
}

// A script's char pointer is one character: the id is that character, and
// a null pointer clears it.
TEST_F(BndSoundMap, AMarkerIdFromACharPointerIsThatCharacter)
{
    const SBndRun xRun = SndMapRun(R"(
        var vec3 vP = {1.0, 2.0, 3.0};
        var color xC = {{255, 0, 0, 255}};
        var ^CMiniMapMarkerInt pxK = CClientWrap.GetUIMgr().GetMiniMap().NewMarker("old", vP, xC, 10.0, true, 1.0, 0.5, true, true);
        var char cQ = 'Q';
        pxK.SetID(^cQ); BndByte.Out(pxK.GetID() + ",");
        pxK.SetID(null); BndByte.Out(pxK.GetID() + ",");
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // "old" is replaced by the single character, and after the null pointer the id is empty, which
    // leaves just the second comma.
    EXPECT_EQ(xRun.m_sPrinted, "Q,,");
}

// NewMarker's wrapper borrows the marker: whatever ends the marker, a call
// through the wrapper is error 4.
TEST_F(BndSoundMapDispatch, AMarkerWrapperDiesWithItsMarker)
{
    enum EEnd
    {
        kiDestroy,
        kiTimeToLive,
        kiMiniMapGone
    };
    for (const EEnd iEnd : {kiDestroy, kiTimeToLive, kiMiniMapGone}) {
        SCOPED_TRACE(static_cast<int32_t>(iEnd));
        // Held by a pointer so that the last case can destroy the minimap while its marker's
        // wrapper is still in use.
        auto pxMap = std::make_unique<cln::CMiniMap>();
        const auto pxRef = RefTo("CMiniMap", pxMap.get());
        VMCell iMarker = 0;
        ASSERT_TRUE(TryCall("CMiniMap", pxRef.get(), 140, MarkerArgs(2.0f, 1.0f, 0.5f), &iMarker));
        CClassInstance* pxKept = PointerFromCell<CClassInstance>(iMarker);
        ASSERT_NE(pxKept, nullptr);
        // Calls the slot while the marker lives. Without this, the error expected at the end could
        // come from a slot that fails in any state.
        EXPECT_TRUE(TryCall("CMiniMapMarkerInt", pxKept, 11, {}));
        EXPECT_EQ(LastError(), kiVMErrNone);
        if (iEnd == kiDestroy) {
            EXPECT_TRUE(TryCall("CMiniMap", pxRef.get(), 130, {CellFromPointer(pxKept)}));
            EXPECT_EQ(LastError(), kiVMErrNone);
            // A second destruction through the kept wrapper frees nothing.
            EXPECT_TRUE(TryCall("CMiniMap", pxRef.get(), 130, {CellFromPointer(pxKept)}));
            // TryCall still returned true: the dispatcher knows the slot and answers it, and the
            // dead pointer is reported through the monitor alone.
            EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
            // Clears the expected error, so that the check after the branches sees a new one and
            // not this one.
            m_rxProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        } else if (iEnd == kiTimeToLive) {
            // The marker was made with a time to live of 1.0, so 2.0 is past its end. Tick follows
            // before the markers are counted.
            pxMap->UpdateMarkers(2.0f);
            pxMap->Tick();
        } else {
            pxMap.reset();
        }
        if (pxMap != nullptr) {
            EXPECT_EQ(pxMap->NumMarkers(), 0);
        }
        TryCall("CMiniMapMarkerInt", pxKept, 11, {});
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
        m_rxProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    }
}

// Scripts reach the minimap's own procedure for mouse events on the map;
// a kept holder dies with the minimap.
TEST_F(BndSoundMapDispatch, TheMouseEventMemberIsTheMiniMapsProcedure)
{
    auto pxMap = std::make_unique<cln::CMiniMap>();
    const auto pxRef = RefTo("CMiniMap", pxMap.get());
    CClassInstance* pxHolder = pxRef->GetMemberHolder(3, &m_rxProcess);
    ASSERT_NE(pxHolder, nullptr);
    // Compares addresses, not contents: the holder must show the minimap's own procedure, so that
    // an assignment from a script takes effect there and not on a copy.
    EXPECT_EQ(pxHolder->GetLiveData(), &pxMap->m_xOnMouseEvent.GetProc());
    EXPECT_EQ(pxRef->GetMemberHolder(4, &m_rxProcess), nullptr);
    pxMap.reset();
    EXPECT_EQ(pxHolder->GetLiveData(), nullptr);
}

// Sizes, times to live and frequencies that are no numbers keep the stored
// value (NewMarker makes no marker), with a line.
TEST_F(BndSoundMapDispatch, MarkerValuesThatAreNoNumbersAreRefused)
{
    cln::CMiniMap xMap;
    const auto pxRef = RefTo("CMiniMap", &xMap);
    const float kfNaN = std::numeric_limits<float>::quiet_NaN();
    const float kfInf = std::numeric_limits<float>::infinity();
    for (const int32_t iSlot : {140, 141}) {
        for (const float fBad : {kfNaN, kfInf, -kfInf}) {
            // The slot counts as answered even for bad numbers, so the refusal has to be read from
            // the result. A null marker is expected each time, with the bad value moved through
            // size, time to live and frequency.
            VMCell iMarker = 1;
            EXPECT_TRUE(TryCall("CMiniMap", pxRef.get(), iSlot, MarkerArgs(fBad, 1.0f, 0.5f), &iMarker));
            EXPECT_EQ(iMarker, 0u);
            EXPECT_TRUE(TryCall("CMiniMap", pxRef.get(), iSlot, MarkerArgs(2.0f, fBad, 0.5f), &iMarker));
            EXPECT_EQ(iMarker, 0u);
            EXPECT_TRUE(TryCall("CMiniMap", pxRef.get(), iSlot, MarkerArgs(2.0f, 1.0f, fBad), &iMarker));
            EXPECT_EQ(iMarker, 0u);
        }
    }
    EXPECT_EQ(xMap.NumMarkers(), 0);
    // Made directly in native code with good values, so there is something stored that the refused
    // setters could damage.
    cln::CMiniMapMarkerInt* pxMarker =
        xMap.NewMarker(YStr("m"), Vec3(), 0xFF00FF00u, 3.0f, false, 4.0f, 0.5f, true, true);
    const auto pxMarkerRef = RefTo("CMiniMapMarkerInt", pxMarker);
    for (const float fBad : {kfNaN, kfInf}) {
        for (const int32_t iSlot : {18, 22, 23}) {
            EXPECT_TRUE(TryCall("CMiniMapMarkerInt", pxMarkerRef.get(), iSlot, {CellFromFloat(fBad)})) << iSlot;
        }
    }
    EXPECT_FLOAT_EQ(pxMarker->GetFrequency(), 0.5f);
    EXPECT_FLOAT_EQ(pxMarker->GetSize(), 3.0f);
    EXPECT_FLOAT_EQ(pxMarker->GetTimeToLive(), 4.0f);
    EXPECT_TRUE(m_xLog.Has("SetSize: not a finite value"));
    EXPECT_TRUE(m_xLog.Has("NewMarker: not a finite value"));
}

// Volumes and stream times that are no numbers reach no player.
TEST_F(BndSoundMapDispatch, SoundValuesThatAreNoNumbersReachNoPlayer)
{
    // Both channels share this one record, unlike in the other fixture. A call that slips through
    // on either channel changes it.
    auto pxRec = std::make_shared<SSndMapMusic>();
    cln::CSoundMgrCln::SetMusicMaker(
        [pxRec]() -> std::unique_ptr<IOggVorbisPlayer> { return std::make_unique<CSndMapPlayer>(pxRec); });
    cln::CSoundMgrCln::Get();
    const SSndMapMusic xBefore = *pxRec;
    YStr sName("a.wav");
    CInstString xName(&m_rxProcess, &sName);
    for (const float fBad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        const VMCell iBad = CellFromFloat(fBad);
        // The bad value stands once in the first and once in the second number, on different
        // channels, so checking just one of the two would not be enough.
        EXPECT_TRUE(TryCall("CSoundMgrCln", nullptr, 14, {CellFromInt(0), iBad, CellFromFloat(1.0f), CellFromInt(9)}));
        EXPECT_TRUE(TryCall("CSoundMgrCln", nullptr, 14, {CellFromInt(1), CellFromFloat(1.0f), iBad, CellFromInt(9)}));
        EXPECT_TRUE(TryCall("CSoundMgrCln", nullptr, 23, {CellFromInt(0), iBad}));
        VMCell iStream = 5;
        EXPECT_TRUE(
            TryCall("CSoundMgrCln", nullptr, 11, {CellFromPointer(&xName), iBad, CellFromFloat(0.0f), 0}, &iStream));
        EXPECT_EQ(iStream, 0u);
    }
    EXPECT_EQ(pxRec->m_iFades, xBefore.m_iFades);
    EXPECT_FLOAT_EQ(pxRec->m_fVolume, xBefore.m_fVolume);
    EXPECT_TRUE(m_xLog.Has("OggFade: not a finite value"));
    // This fixture's destructor removes only the event manager, so the test takes down the sound
    // managers and the maker itself. Otherwise later tests would find a manager with these
    // players.
    cln::CSoundMgrCln::Destroy();
    Vesk::C3DSoundMgr::Destroy();
    cln::CSoundMgrCln::SetMusicMaker(nullptr);
}
