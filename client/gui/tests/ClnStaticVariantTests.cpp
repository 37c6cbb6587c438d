// The static-control variants and HUD widgets: the tribe-view button's
// right clicks, the flyout's swallowed buttons and its skin paint, the
// popup help's timer, place, closing and tints, the command-bar button's
// hot-key label and the line canvas.
#include "ClnCardWindowTestSupport.h"
#include "clnGui/clnCmdBarButton.h"
#include "clnGui/clnFlyoutWnd.h"
#include "clnGui/clnGraphStatic.h"
#include "clnGui/clnPopUpHelp.h"
#include "clnGui/clnTribeViewButton.h"

#include <string>

using cardtest::BindRec;
namespace UIMsg = Weve::UIMsg;

namespace {

// Held in a function-local static because the skin's draw methods are const and its instance is
// made by the visualization manager, out of the tests' reach. The list is shared by the tests of
// the process, so SetUp empties it.
std::vector<std::string>& SkinCalls()
{
    static std::vector<std::string> s_asCalls;
    return s_asCalls;
}

// Records what it is asked to draw, in order.
class CRecSkin : public Weve::CVisualization
{
public:
    explicit CRecSkin(Weve::CDevAbstraction* p_pxDevice) : Weve::CVisualization(p_pxDevice) {}
    void FillBackground(Weve::CPaintContext&, const YRct&, int32_t p_iBackground) const override
    {
        SkinCalls().push_back("background " + std::to_string(p_iBackground));
    }
    // The entry holds the rectangle's right and bottom edges, not its width and height. "30x12"
    // equals the window's size only because the rectangle starts at 0,0.
    void DrawFrame(Weve::CPaintContext&, const YRct& p_krRect, int32_t p_iFrame, int32_t p_iFlags) const override
    {
        SkinCalls().push_back("frame " + std::to_string(p_iFrame) + " " + std::to_string(p_iFlags) + " " +
                              std::to_string(p_krRect.right) + "x" + std::to_string(p_krRect.bottom));
    }
    void DrawBitmap(Weve::CPaintContext&, const YPnt&, const Weve::CBitmap*, bool) const override
    {
        SkinCalls().push_back("bitmap");
    }
    // Both text methods write the same "text ..." entry, so an expectation does not depend on
    // which of the two a window uses.
    void DrawTextAligned(Weve::CPaintContext&, int32_t, const YRct&, int32_t, const YStr& p_krText,
                         int32_t) const override
    {
        SkinCalls().push_back(std::string("text ") + p_krText.c_str());
    }
    void DrawText(Weve::CPaintContext&, int32_t, const YPnt&, const YStr& p_krText, int32_t) const override
    {
        SkinCalls().push_back(std::string("text ") + p_krText.c_str());
    }
};

Weve::CVisualization* RecSkinFactory(Weve::CDevAbstraction* p_pxDevice)
{
    return new CRecSkin(p_pxDevice);
}

// Notes the name of each method called on it and answers true to it, so a swallowed message and a
// forwarded one can only be told apart by m_asCalls.
class CRecObject : public Weve::CWindowScriptObject
{
public:
    int32_t CallMethod(const char* p_pkMethod, const Weve::SScriptArgs&) override
    {
        m_asCalls.push_back(p_pkMethod);
        return Weve::kiScriptTrue;
    }
    YStr GetClassName() const override { return "CRec"; }
    // Empty because the object is a member of the fixture and not made with new.
    void DeleteInstance() override {}
    std::vector<std::string> m_asCalls;
};

class StaticVariants : public cardtest::CardBench
{
protected:
    // Must be the same code as the one SetUp registers, or SetVisualization would not find the
    // recording skin.
    static inline const CFourCC kxRecSkin{"RECS"};

    void SetUp() override
    {
        // The manager is a singleton and SetUp runs before each test; the static initialiser makes
        // the registration happen once per process.
        static const bool s_bRegistered = [] {
            Weve::CVisualizationMgr::Get().Register(&RecSkinFactory, CFourCC("RECS"));
            return true;
        }();
        (void)s_bRegistered;
        CardBench::SetUp();
        // Cleared after the bench is up, so nothing drawn during set-up stays in the list.
        SkinCalls().clear();
    }
    void TearDown() override
    {
        // The pop-up help is held statically and would outlive a test that leaves it open. It goes
        // before the bench is taken down.
        cln::CPopUpHelp::ShutStatic();
        CardBench::TearDown();
    }
    // Hands the message straight to the window with both parameters 0 and returns the window's own
    // answer.
    bool Dispatch(Weve::CWindow* p_pxWindow, const CEvtClass& p_krId)
    {
        return p_pxWindow->DispatchMessage(Weve::WefaMakeMessage(p_krId, 0, 0));
    }
    // Moves the bench's clock once and ticks twice at that same time, so work that the first tick
    // leaves for the next one is done before the test looks.
    void Tick(uint64_t p_iMs)
    {
        m_xPlatform.m_iNow += p_iMs;
        Mgr().Tick();
        Mgr().Tick();
    }

    CRecObject m_xObject;
};

}  // namespace

TEST_F(StaticVariants, TheTribeViewButtonAnswersOnlyRightClicks)
{
    auto* pxButton = Add<cln::CTribeViewButton>(true);
    EXPECT_FALSE(Dispatch(pxButton, UIMsg::sMRDown)) << "unset procedures answer false";
    BindRec(pxButton->m_xOnRMBClick, 1);
    BindRec(pxButton->m_xOnRMBDblClick, 2);
    // The double click's procedure runs but answers kiScriptFailed, so the dispatch gives false.
    // That both numbers still appear in Methods() shows the false comes from the answer and not
    // from a missing call.
    m_xScripts.m_xAnswers = {{1, Weve::kiScriptTrue}, {2, Weve::kiScriptFailed}};
    EXPECT_TRUE(Dispatch(pxButton, UIMsg::sMRDown));
    EXPECT_FALSE(Dispatch(pxButton, UIMsg::sMRDbl));
    EXPECT_FALSE(Dispatch(pxButton, UIMsg::sMLDown));
    EXPECT_FALSE(Dispatch(pxButton, UIMsg::sMLDbl));
    EXPECT_FALSE(Dispatch(pxButton, UIMsg::sMMove));
    // The left button and the mouse move added no entry: they reach neither procedure.
    EXPECT_EQ(m_xScripts.Methods(), (std::vector<int32_t>{1, 2}));
}

TEST_F(StaticVariants, TheFlyoutSwallowsButtonsButTheMiddleDoubleClick)
{
    auto* pxFlyout = Add<cln::CFlyoutWnd>(true);
    pxFlyout->AttachScriptObject(&m_xObject);
    for (const CEvtClass& krId : {UIMsg::sMLDown, UIMsg::sMRDown, UIMsg::sMMDown, UIMsg::sMLUp, UIMsg::sMRUp,
                                  UIMsg::sMMUp, UIMsg::sMLDbl, UIMsg::sMRDbl}) {
        EXPECT_TRUE(Dispatch(pxFlyout, krId));
    }
    // The script object would have answered true as well, so only its empty list proves that the
    // flyout itself took the eight messages.
    EXPECT_TRUE(m_xObject.m_asCalls.empty());
    // These two are passed on, and each arrives at the script object as one "HandleMessage".
    Dispatch(pxFlyout, UIMsg::sMMDbl);
    Dispatch(pxFlyout, UIMsg::sMMove);
    EXPECT_EQ(m_xObject.m_asCalls, (std::vector<std::string>{"HandleMessage", "HandleMessage"}));
    // Detached before the teardown, so the flyout is left with no pointer to the fixture's member.
    pxFlyout->AttachScriptObject(nullptr);
}

// The order decides what lies on top: the flyout's own background first, the static control's
// paint over it, the frame last and so above the bitmap.
TEST_F(StaticVariants, TheFlyoutPaintsBackgroundStaticThenFrame)
{
    auto* pxFlyout = Add<cln::CFlyoutWnd>(false);
    pxFlyout->SetVisualization(kxRecSkin);
    pxFlyout->SetSize(30, 12);
    pxFlyout->SetBitmap(gamevistest::Picture(4, 4, 0xFFFF));
    PaintAlone(*pxFlyout);
    // The static control's own paint draws its background type's fill, then the bitmap.
    EXPECT_EQ(SkinCalls(), (std::vector<std::string>{"background 10", "background 0", "bitmap", "frame 14 0 30x12"}));
}

TEST_F(StaticVariants, PopUpHelpKeepsOneTimerAndFollowsTheMouse)
{
    // Timers are counted against this starting value, so those the bench already runs do not
    // matter.
    const int32_t iTimers = Mgr().NumTimers();
    cln::CPopUpHelp* pxHelp = cln::CPopUpHelp::Get();
    EXPECT_EQ(cln::CPopUpHelp::Get(), pxHelp);
    EXPECT_EQ(Mgr().NumTimers(), iTimers) << "Get alone makes no timer";
    EXPECT_EQ(pxHelp->GetParentHandle(), 0u) << "nor a top-level window";
    // The mouse position has to be set before Set, which reads it to place the help: centred on
    // the mouse in x and 25 pixels below it, so y is 50 + 25 = 75.
    Mgr().SetMousePosNoMMove(100, 50);
    pxHelp->Set(cln::CPopUpHelp::COL_GOOD, "Wood", YRct(0, 0, 200, 120));
    EXPECT_EQ(Mgr().NumTimers(), iTimers + 1);
    EXPECT_NE(pxHelp->GetParentHandle(), 0u);
    EXPECT_EQ(cardtest::Pt(pxHelp->GetPos()), cardtest::SPt(100 - pxHelp->GetWidth() / 2, 75));
    Mgr().SetMousePosNoMMove(60, 40);
    pxHelp->Set(cln::CPopUpHelp::COL_BAD, "Stone", YRct(0, 0, 200, 120));
    // A second Set on the living help moves it and changes its text but takes over the running
    // timer.
    EXPECT_EQ(Mgr().NumTimers(), iTimers + 1);
    EXPECT_EQ(cardtest::Pt(pxHelp->GetPos()), cardtest::SPt(60 - pxHelp->GetWidth() / 2, 65));
    // Long enough for the 100 ms check to come due, with the mouse at 60,40 inside the 200 x 120
    // rectangle.
    Tick(250);
    EXPECT_EQ(cln::CPopUpHelp::Find(), pxHelp) << "the mouse is inside the rectangle";

    // The mouse outside: gone within 100 ms, its timer with it.
    pxHelp->Set(cln::CPopUpHelp::COL_GOOD, "Wood", YRct(0, 0, 10, 10));
    // The mouse is still at 60,40, outside the new 10 x 10 rectangle. 99 ms are one too few and
    // the next millisecond closes the help, which pins the interval from both sides.
    Tick(99);
    EXPECT_EQ(cln::CPopUpHelp::Find(), pxHelp);
    Tick(1);
    // pxHelp must not be used from here on; the next step fetches a new help through Get.
    EXPECT_EQ(cln::CPopUpHelp::Find(), nullptr);
    EXPECT_EQ(Mgr().NumTimers(), iTimers);
    // ShutStatic deletes a live one and its timer.
    cln::CPopUpHelp::Get()->Set(cln::CPopUpHelp::COL_GOOD, "Wood", YRct(0, 0, 200, 120));
    cln::CPopUpHelp::ShutStatic();
    EXPECT_EQ(cln::CPopUpHelp::Find(), nullptr);
    EXPECT_EQ(Mgr().NumTimers(), iTimers);
    // A second call with no help alive must do nothing. TearDown relies on this, since it makes
    // the call after tests that never opened one.
    cln::CPopUpHelp::ShutStatic();
}

// The expected pixels have four bits each for alpha, red, green and blue. The tint 77 gives the
// same pixel as COL_NEUTRAL.
TEST_F(StaticVariants, PopUpHelpPaintsItsTintTextAndToolTipFrame)
{
    // clang-format off
    const struct { int32_t m_iTint; uint16_t m_iPixel; } axCases[] = {
        {cln::CPopUpHelp::COL_GOOD, 0xFBFA}, {cln::CPopUpHelp::COL_BAD, 0xFFCB},
        {cln::CPopUpHelp::COL_NEUTRAL, 0xFFFA}, {77, 0xFFFA},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // The ShutStatic at the end of the loop removed the previous help, so each case starts
        // with a new one.
        cln::CPopUpHelp* pxHelp = cln::CPopUpHelp::Get();
        m_pxDesktop->AddChild(pxHelp);
        pxHelp->SetVisualization(kxRecSkin);
        pxHelp->Set(krCase.m_iTint, "Wood", YRct(0, 0, 200, 120));
        // Place and size have to follow Set, which puts the help at the mouse.
        pxHelp->SetPos(5, 5);
        pxHelp->SetSize(40, 16);
        SkinCalls().clear();
        PaintAlone(*pxHelp);
        // At 5,5 with size 40 x 16 the help covers x 5 to 44 and y 5 to 20, so 44,20 is its last
        // pixel and 45,20 the first one outside. The recording skin draws nothing on the device,
        // so the tint cannot come from it.
        EXPECT_EQ(At(5, 5), krCase.m_iPixel) << krCase.m_iTint;
        EXPECT_EQ(At(44, 20), krCase.m_iPixel) << krCase.m_iTint;
        EXPECT_EQ(At(45, 20), 0) << krCase.m_iTint;
        // Stops the test before front() and back(), which are undefined on an empty list, and
        // makes sure that they are two different entries.
        ASSERT_GE(SkinCalls().size(), 2u);
        EXPECT_EQ(SkinCalls().front(), "text Wood");
        EXPECT_EQ(SkinCalls().back(), "frame 0 0 40x16");
        cln::CPopUpHelp::ShutStatic();
    }
}

TEST_F(StaticVariants, TheCommandBarButtonKeepsOneHotKeyLabel)
{
    auto* pxButton = Add<cln::CCmdBarButton>(true);
    // Hiding without a label is allowed and makes none.
    pxButton->HideHotKey();
    EXPECT_EQ(pxButton->GetHotKeyLabel(), nullptr);
    pxButton->ShowHotKey("Q");
    pxButton->ShowHotKey("W");
    // The tick lets a label that the second ShowHotKey may have dropped disappear before the
    // children are counted.
    Mgr().Tick();
    std::vector<std::string> asLabels;
    for (int32_t i = 0; i < pxButton->NumOwnChildren(); ++i) {
        const auto* pkLabel = dynamic_cast<const Weve::CStaticCtrl*>(pxButton->GetOwnChild(i));
        // The button may have other static controls as children; a text of one character picks out
        // the hot-key labels.
        if (pkLabel != nullptr && pkLabel->GetText().GetLength() == 1) {
            asLabels.push_back(pkLabel->GetText().c_str());
        }
    }
    EXPECT_EQ(asLabels, std::vector<std::string>{"W"});
    Weve::CStaticCtrl* pxLabel = pxButton->GetHotKeyLabel();
    ASSERT_NE(pxLabel, nullptr);
    EXPECT_EQ(pxLabel->GetText(), YStr("W"));
    EXPECT_EQ(cardtest::Pt(pxLabel->GetPos()), cardtest::SPt(5, 5));
    EXPECT_EQ(cardtest::Pt(pxLabel->GetSize()), cardtest::SPt(30, 20));
    EXPECT_EQ(pxLabel->GetTextColor(), YColor(0xFFFFFFFFu));
    EXPECT_EQ(pxLabel->GetTextAlign(), Weve::CStaticCtrl::TA_Left);
    EXPECT_TRUE(pxLabel->GetAlwaysOnTop());
    EXPECT_FALSE(pxButton->HasFlag(Weve::WF_Frame));
    pxButton->HideHotKey();
    // The label is looked for only after a tick, when pending window work is done.
    Mgr().Tick();
    EXPECT_EQ(pxButton->GetHotKeyLabel(), nullptr);
}

TEST_F(StaticVariants, TheCanvasDrawsItsLinesInOrderOnTheNextRedraw)
{
    auto* pxCanvas = Add<cln::CGraphStatic>(true);
    pxCanvas->SetPos(0, 0);
    pxCanvas->SetSize(50, 50);
    // Bait: if the static control's own paint ran, this text would turn up in the device's
    // m_axTexts.
    pxCanvas->SetText("hidden");
    pxCanvas->AddLine(0, 10, 40, 10, YColor(0xFFFF0000u));
    // Crosses the first line at 20,10, the pixel that shows which one is drawn last.
    pxCanvas->AddLine(20, 0, 20, 40, YColor(0xFF0000FFu));
    PaintAlone(*pxCanvas);
    EXPECT_EQ(At(5, 10), 0xFF00);
    EXPECT_EQ(At(20, 10), 0xF00F) << "the later line lies above";
    EXPECT_EQ(At(20, 30), 0xF00F);
    EXPECT_TRUE(m_xDevice.m_axTexts.empty()) << "no text of the static control";
    pxCanvas->ClearCanvas();
    PaintAlone(*pxCanvas);
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 50; ++x) {
            // ASSERT ends the test at the first wrong pixel instead of reporting up to 2500 of
            // them.
            ASSERT_EQ(At(x, y), 0) << x << "," << y;
        }
    }
}
