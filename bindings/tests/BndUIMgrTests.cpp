// The UI manager, the tribe view's layout and the card bitmaps as scripts
// use them: scripts through the rig with every batch, over a UI manager face
// with a real frame pool, and direct dispatcher calls where a slot index or
// the native side must be looked at.
#include "BndWrapHostBase.h"
#include "BndScriptRig.h"
#include "bindings/bndBatches.h"
#include "bndClient.zslbind.h"
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnClientWrap.h"
#include "clnGui/clnCardBitmapMgr.h"
#include "clnGui/clnFeedbackFrames.h"
#include "clnGui/clnTribeViewLayoutMgr.h"
#include "clnGui/clnUIMgrScripts.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yImage.h"
#include "yem/yKeySensor.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view with no screen behind it: a window handle is reported missing, an object gone and a
// projection comes out as zero. The frame pool wants such a view when a frame is deleted, so this
// is just enough to let it work without a renderer.
struct UIFrameView : cln::IFeedbackFrameView
{
    EWindowState GetWindowState(int32_t) override { return WS_Missing; }
    void SetToggleBitmap(int32_t, bool) override {}
    EObjectBox GetObjectScreenBox(int32_t, float&, float&, float&, float&) override { return OB_Gone; }
    void Project(const Vec3&, float& po_rfX, float& po_rfY, float& po_rfDepth) override
    {
        po_rfX = po_rfY = po_rfDepth = 0.0f;
    }
};

// The UI manager's script face over a real frame pool; popup texts are
// recorded, tooltips made up from their ids.
struct UIStandIn : cln::IUIMgrScripts
{
    bool MakroRunning() const override { return false; }
    // The frame calls go straight on to the real pool, so the ids a script sees are the pool's own
    // and a test can look the same id up natively.
    int32_t AddFeedbackButtonToggle(int32_t p_iWindowHandle) override
    {
        return m_xFrames.AddButtonToggle(p_iWindowHandle);
    }
    int32_t AddFeedbackFrameObj(int32_t p_iObject, const YPnt& p_krAddSize, int32_t p_iWidth, YColor p_xColor1,
                                YColor p_xColor2) override
    {
        return m_xFrames.AddObject(p_iObject, p_krAddSize, p_iWidth, p_xColor1, p_xColor2);
    }
    int32_t AddFeedbackFrameScreen(const YRct& p_krFrame, int32_t p_iWidth, YColor p_xColor1, YColor p_xColor2) override
    {
        return m_xFrames.AddScreen(p_krFrame, p_iWidth, p_xColor1, p_xColor2);
    }
    int32_t AddFeedbackFrameWorld(const Vec3& p_krvPos, const YPnt& p_krSize, int32_t p_iWidth, YColor p_xColor1,
                                  YColor p_xColor2) override
    {
        return m_xFrames.AddWorld(p_krvPos, p_krSize, p_iWidth, p_xColor1, p_xColor2);
    }
    void SetFeedbackFrameOwnerData(int32_t p_iId, int32_t p_iOwnerType, int32_t p_iOwnerData) override
    {
        m_xFrames.SetOwnerData(p_iId, p_iOwnerType, p_iOwnerData);
    }
    // Deleting one frame hands the pool the view as well, while clearing the pool does without it.
    void DelFeedbackFrame(int32_t p_iId) override { m_xFrames.Delete(p_iId, m_xView); }
    void DelAllFeedbackFrames() override { m_xFrames.Clear(); }
    // Records an entry as text@x,y face size, for example "fading@7,8 ../fonts/a 12". The fade
    // time is left out and the answer is true whatever comes in, so a refusal has to happen before
    // this call and shows as a missing entry.
    bool AddPopupText(const YStr& p_krText, float, int32_t p_iX, int32_t p_iY, const YStr& p_krFace,
                      int32_t p_iSize) override
    {
        m_vsPopups.push_back(std::string(p_krText.c_str()) + "@" + std::to_string(p_iX) + "," + std::to_string(p_iY) +
                             " " + p_krFace.c_str() + " " + std::to_string(p_iSize));
        return true;
    }
    // Fills in the face "default" and size 0, which lets a test see from the entry that the short
    // overload was taken.
    bool AddPopupText(const YStr& p_krText, float p_fFadeTime, int32_t p_iX, int32_t p_iY) override
    {
        return AddPopupText(p_krText, p_fFadeTime, p_iX, p_iY, YStr("default"), 0);
    }
    void RemPopupTextNear(int32_t, int32_t, int32_t) override {}
    // The text is the return value and the title goes out through the reference. The long variant
    // below words both differently, so a mix-up of the two calls would show in the printed text.
    YStr GetToopTipText(const YStr& p_krID, YStr& po_rsTitle) const override
    {
        po_rsTitle = YStr("Title ") + p_krID;
        return YStr("text of ") + p_krID;
    }
    YStr GetToopTipTextLong(const YStr& p_krID, YStr& po_rsTitle) const override
    {
        po_rsTitle = YStr("Long title ") + p_krID;
        return YStr("long text of ") + p_krID;
    }

    // Open to the tests, which compare the frames here with what the script asked for.
    cln::CFeedbackFramePool m_xFrames;
    UIFrameView m_xView;
    std::vector<std::string> m_vsPopups;
};

// Hands out its own members, so the UI manager a script reaches is the very object the test
// inspects afterwards. It must outlive the scripts that run over it.
struct UIHost : bndtest::CWrapHostBase
{
    cln::IUIMgrScripts* GetScriptUIMgr() override { return &m_xUI; }
    cln::CCardBitmapMgr* GetScriptCardBitmaps() override { return &m_xCards; }

    UIStandIn m_xUI;
    cln::CCardBitmapMgr m_xCards;
};

const char* const kpkUIScriptClasses = R"(
class CMyWin inherit CWindow
    export constructor()
    endconstructor
    export destructor()
    enddestructor
endclass
)";

// Main's body (with B(bool) printing "t " or "f ") after the helper classes.
SBndRun UIRun(const std::string& p_krBody)
{
    // The body is pasted in as the statements of Main, so it may declare variables and call B
    // without a class name. What it prints comes back in m_sPrinted, in call order, with a blank
    // after each B result.
    return BndRunScript(std::string(kpkUIScriptClasses) +
                        "class CMain\n"
                        "    export static proc void B(bool p_b)\n"
                        "        if (p_b) then BndByte.Out(\"t \"); else BndByte.Out(\"f \"); endif\n"
                        "    endproc\n"
                        "    export static proc void Main()\n" +
                        p_krBody + "\n    endproc\nendclass\n");
}

class BndUIMgr : public ::testing::Test
{
protected:
    // The host is a static setting of the wrap, not part of a process. The destructor's body runs
    // before m_xHost is destroyed, so the wrap is not left pointing at a dead host for the next
    // test.
    BndUIMgr() { cln::CClientWrap::SetHost(&m_xHost); }
    ~BndUIMgr() override { cln::CClientWrap::SetHost(nullptr); }

    UIHost m_xHost;
    tltest::CLogCapture m_xLog;
};

// A process with every batch, for calls straight into the dispatchers.
class BndUIDispatch : public ::testing::Test
{
protected:
    // The comma expression creates the process first and then binds the reference to it. This
    // relies on m_xSystem being declared before m_rxProcess, since members are initialised in
    // order of declaration.
    BndUIDispatch() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}

    // Done here and not in the constructor because a gtest ASSERT needs a function returning void;
    // a failure here also keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(bnd::RegisterClassBatches(m_rxProcess, cln::EScriptRun::Game)); }

    int32_t TypeOf(const char* p_pkName) { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    CClassDesc* Desc(const char* p_pkName) { return m_rxProcess.GetTypeMgr().GetClassDesc(TypeOf(p_pkName)); }
    // The caller owns the wrapper, not the native object behind it. The pointer passes through
    // void*, which drops its type, so it must already have the interface type that the class's
    // dispatcher works with.
    std::unique_ptr<CClassInstance> RefTo(const char* p_pkClass, void* p_pNative)
    {
        return std::unique_ptr<CClassInstance>(ZslNewReferenceWrapper(&m_rxProcess, TypeOf(p_pkClass), p_pNative));
    }
    // Calls the slot (the static dispatcher for a null instance) with a
    // result cell and the arguments (first on top).
    bool TryCall(const char* p_pkClass, CClassInstance* p_pxSelf, int32_t p_iSlot,
                 std::initializer_list<VMCell> p_xArgs, VMCell* po_piResult = nullptr)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        // The stack height before the call is both the index of the result cell and the mark to
        // clean up to.
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        // The result cell starts at 0, so a method that writes no result reads back as 0.
        rxCtx.m_xStack.PushDW(0);
        // Pushed back to front to leave the first argument on top: for {a, b} the stack holds the
        // result cell at iTop, then b, then a.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        const bool bOk =
            p_pxSelf != nullptr ? p_pxSelf->CallMethod(p_iSlot, &rxCtx) : Desc(p_pkClass)->CallStatic(p_iSlot, &rxCtx);
        // Must be read before the drop below, which removes the result cell too.
        if (po_piResult != nullptr) {
            *po_piResult = rxCtx.m_xStack.GetAt(iTop);
        }
        // Drops whatever is still above the mark, whether or not the callee took its arguments, so
        // a refused slot leaves the stack as balanced as an answered one.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return bOk;
    }
    int32_t LastError() const { return m_rxProcess.GetMonitor().m_iLastVMError; }

    CBndKeepRunning m_xKeep;
    CZSLSystem m_xSystem;
    CZSLProcess& m_rxProcess;
    tltest::CLogCapture m_xLog;
};

// Global because the snapshot source is a plain function that gets no pointer to a fixture; a test
// sets the keys here and then polls.
uint8_t g_aiUIKeys[KeySensor::kiKeys];

bool UIKeySnapshot(uint8_t (&po_rviKeys)[KeySensor::kiKeys])
{
    std::memcpy(po_rviKeys, g_aiUIKeys, sizeof(g_aiUIKeys));
    return true;
}

}  // namespace

TEST_F(BndUIMgr, FeedbackFrameIdsServeOwnerDataAndDeletion)
{
    // Two frames are made so that deleting the first can be seen to leave the second alone. Their
    // widths differ, 3 and 4, which tells them apart on the native side.
    const SBndRun xRun = UIRun(R"(
        var rect xR = {10, 20, 110, 70};
        var color xC = {{255, 0, 0, 255}};
        var int iA = CClientWrap.GetUIMgr().AddFeedbackFrameScreen(xR, 3, xC, xC);
        var int iB = CClientWrap.GetUIMgr().AddFeedbackFrameScreen(xR, 4, xC, xC);
        CClientWrap.GetUIMgr().SetFeedbackFrameOwnerData(iB, CUIMgr.TFeedbackFrame.OT_Window, 77);
        CClientWrap.GetUIMgr().DelFeedbackFrame(iA);
        BndByte.OutInt(iA);
        BndByte.OutInt(iB);
    )");
    ASSERT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    // The ids must be right before going on, as the checks below look up 0 and 1 directly.
    ASSERT_EQ(xRun.m_sPrinted, "0 1 ");
    cln::CFeedbackFramePool& rxFrames = m_xHost.m_xUI.m_xFrames;
    EXPECT_FALSE(rxFrames.IsInUse(0));
    const cln::SFeedbackFrame* pkFrame = rxFrames.Get(1);
    ASSERT_NE(pkFrame, nullptr);
    // The script passed its own constant OT_Window, so this also ties the script's value to the
    // native one.
    EXPECT_EQ(pkFrame->m_iOwnerType, cln::kiFeedbackOwnerWindow);
    EXPECT_EQ(pkFrame->m_iOwnerData, 77);
    EXPECT_EQ(pkFrame->m_iWidth, 4);
    EXPECT_EQ(pkFrame->m_xRect, YRct(10, 20, 110, 70));
    // The script gives red, green, blue, alpha as 255, 0, 0, 255; packed with alpha first that is
    // FF FF 00 00.
    EXPECT_EQ(pkFrame->m_xColor1.GetARGB(), 0xFFFF0000u);
}

TEST_F(BndUIMgr, TooltipsWriteTheTitleIntoTheCallersString)
{
    // The title starts as "old", so the printed title proves that the callee wrote into the
    // caller's variable. The second call reuses the same variable and must replace the first
    // title.
    const SBndRun xRun = UIRun(R"(
        var string sTitle = "old";
        var string sText = CClientWrap.GetUIMgr().GetToopTipText("btn", sTitle);
        BndByte.Out(sText + "|" + sTitle + "|");
        sText = CClientWrap.GetUIMgr().GetToopTipTextLong("map", sTitle);
        BndByte.Out(sText + "|" + sTitle);
    )");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "text of btn|Title btn|long text of map|Long title map");
}

// A fade time must be a finite number of at least 0; font names and texts
// are only data.
TEST_F(BndUIMgr, PopupTextsRefuseFadeTimesBelowZero)
{
    // "%s%n" has to arrive unchanged and not be taken as a format. The two negative times, one for
    // each overload, give false as the result and leave no VM error behind.
    const SBndRun xRun = UIRun(R"(
        B(CClientWrap.GetUIMgr().AddPopupText("%s%n", 0.0, 5, 6));
        B(CClientWrap.GetUIMgr().AddPopupText("fading", 2.5, 7, 8, "../fonts/a", 12));
        B(CClientWrap.GetUIMgr().AddPopupText("never", -1.0, 0, 0));
        B(CClientWrap.GetUIMgr().AddPopupText("never", -0.5, 0, 0, "Arial", 10));
    )");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "t t f f ");
    EXPECT_EQ(m_xHost.m_xUI.m_vsPopups, (std::vector<std::string>{"%s%n@5,6 default 0", "fading@7,8 ../fonts/a 12"}));
    EXPECT_TRUE(tltest::CLogCapture::Has("AddPopupText: fade time -1 refused"));
}

// Without an application the getters give null: a call through it is
// error 4, never a crash.
TEST_F(BndUIMgr, WithoutAnApplicationTheGettersAreNull)
{
    // Undoes the fixture's host for this test; the fixture's destructor setting null once more
    // does no harm.
    cln::CClientWrap::SetHost(nullptr);
    for (const char* pkBody : {"CClientWrap.GetUIMgr().AddPopupText(\"x\", 1.0, 0, 0);",
                               "CClientWrap.GetBitmapMgr().BlendSourceExists(\"a\");"}) {
        EXPECT_EQ(UIRun(pkBody).m_iError, kiVMErrInvalidPointer) << pkBody;
    }
}

TEST_F(BndUIMgr, KeyStateAndMacroStateAreStatic)
{
    const auto pfOld = KeySensor::SetSnapshotSource(&UIKeySnapshot);
    // Two polls are needed: the first records a state with no key down, the second sees 0x41,
    // which is 65, go down. KeyWasPressed(65) can then report the change between them.
    std::memset(g_aiUIKeys, 0, sizeof(g_aiUIKeys));
    KeySensor::Poll();
    g_aiUIKeys[0x41] = 0x80;
    KeySensor::Poll();
    // 321 is 65 + 256 and -191 is 65 - 256. Both would land on the pressed key if the index were
    // cut to a byte, so they must answer false.
    const SBndRun xRun = UIRun(R"(
        B(CUIMgr.KeyIsPressed(65)); B(CUIMgr.KeyWasPressed(65)); B(CUIMgr.KeyIsPressed(66));
        B(CUIMgr.KeyIsPressed(321)); B(CUIMgr.KeyWasPressed(-191)); B(CUIMgr.MakroRunning());
    )");
    // The key state is shared by the whole program. Clearing the table, putting the old source
    // back and polling again keeps key 65 from looking pressed in later tests.
    std::memset(g_aiUIKeys, 0, sizeof(g_aiUIKeys));
    KeySensor::SetSnapshotSource(pfOld);
    KeySensor::Poll();
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "t t f f f f ");
}

// The static methods are the descriptor's; the instance dispatcher answers
// false for them.
TEST_F(BndUIDispatch, KeyIsPressedIsAnsweredByTheStaticDispatcher)
{
    UIStandIn xUI;
    // Converted to the interface before it becomes a void* in RefTo, so that the address is that
    // of the face.
    cln::IUIMgrScripts* pxFace = &xUI;
    const auto pxRef = RefTo("CUIMgr", pxFace);
    ASSERT_NE(pxRef, nullptr);
    VMCell iResult = 1;
    // 300 lies beyond a 256-key table: the dispatcher still answers the slot, with the result
    // false.
    EXPECT_TRUE(TryCall("CUIMgr", nullptr, 15, {CellFromInt(300)}, &iResult));
    EXPECT_EQ(iResult, 0u);
    EXPECT_FALSE(TryCall("CUIMgr", pxRef.get(), 15, {CellFromInt(65)}));
    EXPECT_FALSE(TryCall("CUIMgr", pxRef.get(), 11, {0}));
    EXPECT_TRUE(TryCall("CUIMgr", pxRef.get(), 10, {CellFromInt(0)}));
}

// NaN and infinity reach no popup list.
TEST_F(BndUIDispatch, PopupFadeTimesThatAreNoNumbersAreRefused)
{
    UIStandIn xUI;
    cln::IUIMgrScripts* pxFace = &xUI;
    const auto pxRef = RefTo("CUIMgr", pxFace);
    YStr sText("x");
    CInstString xText(&m_rxProcess, &sText);
    // NaN compares false with anything, so a test for "below zero" alone would let it through, and
    // positive infinity is not below zero either. The values therefore need a check for being
    // finite.
    for (const float fFade : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        VMCell iResult = 1;
        // The call itself succeeds; the refusal is in the result cell.
        EXPECT_TRUE(TryCall("CUIMgr", pxRef.get(), 8,
                            {CellFromPointer(&xText), CellFromFloat(fFade), CellFromInt(0), CellFromInt(0)}, &iResult));
        EXPECT_EQ(iResult, 0u) << fFade;
    }
    EXPECT_TRUE(xUI.m_vsPopups.empty());
}
