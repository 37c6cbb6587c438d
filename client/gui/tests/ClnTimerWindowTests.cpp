// The timer and countdown windows: time texts, progress, pause, time
// factor, the vanished object, icon and bar on the device; variable
// expansion in one pass, the profile's campaign variables, size and
// visibility.
#include "../../objects/tests/ClnObjTestSupport.h"
#include "ClnHudTestSupport.h"
#include "clnGui/clnCountDownWindow.h"
#include "clnGui/clnTimerWindow.h"
#include "veskLogic/veskGameClock.h"

#include <cmath>
#include <limits>

using cln::CCountDownWindow;
using cln::CTimerWindow;

namespace {

// Built from the stored length rather than up to the first zero byte, so a text with a zero inside
// would not pass as its shorter beginning.
std::string HudStr(const YStr& p_krText)
{
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

// Puts a rectangle into one string as left,top,right,bottom, so that a failed comparison shows all
// four edges.
std::string RectText(const YRct& p_krRect)
{
    return std::to_string(p_krRect.left) + "," + std::to_string(p_krRect.top) + "," + std::to_string(p_krRect.right) +
           "," + std::to_string(p_krRect.bottom);
}

class TimerWindows : public hudtest::HudBench
{
protected:
    // An object of player 2 (colour index 6) with a timer from 100 s on, 200 s long.
    CClntHndl TimerObj(bool p_bWithTimer = true)
    {
        // Handed to m_xMgr by AddObj below; the test does not delete it itself.
        auto* pxObj = new objtest::TestObj();
        ZEM::CAttribs& rxAttribs = pxObj->UseAttribs();
        pxObj->SetOwner(2);
        if (p_bWithTimer) {
            rxAttribs.SetValue("icon", YStr("sand"));
            // With 200 s of duration the timer ends at 300 s, the value from which the expected
            // remaining times follow.
            rxAttribs.SetValue("start_time", Vesk::CGameTime(100.0));
            rxAttribs.SetValue("duration", 200.0f);
            rxAttribs.SetValue("paused", false);
        }
        // Borrowed, and only for the newest object: a further TimerObj call replaces it, and it
        // dangles once the manager has processed the object's deletion.
        m_pxObj = pxObj;
        return m_xMgr.AddObj(pxObj);
    }
    void SetUp() override
    {
        HudBench::SetUp();
        // Gives the owner of the timer objects a slot, from which the bar takes its colour.
        m_xHost.SetSlot(2, "Ann", "human", 6);
    }

    // Must stay above m_xMgr, whose initialiser takes it: members are built in the order of their
    // declaration.
    objtest::ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    objtest::TestObj* m_pxObj = nullptr;
};

}  // namespace

// Hours appear from 3600 s on and are not padded: 3725 is 1 h, 2 min and 5 s. INT32_MAX is 596523
// h with 847 s left over, which gives 14:07. Negative seconds show as 00:00.
TEST_F(TimerWindows, SecondsAndTheirText)
{
    // clang-format off
    const struct { int32_t m_iSeconds; const char* m_pkText; } axTexts[] = {
        {125, "02:05"}, {3725, "1:02:05"}, {59, "00:59"}, {3600, "1:00:00"}, {0, "00:00"}, {-5, "00:00"},
        {INT32_MAX, "596523:14:07"},
    };
    const double fNaN = std::numeric_limits<double>::quiet_NaN();
    const double fInf = std::numeric_limits<double>::infinity();
    const struct { double m_fRemaining; double m_fFactor; int32_t m_iSeconds; } axShown[] = {
        {125.9, 1.0, 125}, {250.0, 2.0, 125}, {125.0, 0.0, 125}, {-3.5, 1.0, -3},
        {1e10, 1e-30, INT32_MAX}, {fInf, 1.0, INT32_MAX}, {-fInf, 1.0, INT32_MIN}, {fNaN, 1.0, 0}, {10.0, fNaN, 10},
    };
    // clang-format on
    for (const auto& krCase : axTexts) {
        EXPECT_EQ(HudStr(CTimerWindow::FormatSeconds(krCase.m_iSeconds)), krCase.m_pkText) << krCase.m_iSeconds;
    }
    // The remaining time is divided by the factor and cut towards zero: 250 / 2 gives 125, and
    // -3.5 gives -3. A factor of 0 or NaN counts as 1. Results beyond int32_t stop at its limits
    // and a NaN time gives 0, because converting such a double directly is undefined in C++.
    for (const auto& krCase : axShown) {
        EXPECT_EQ(CTimerWindow::ShownSeconds(krCase.m_fRemaining, krCase.m_fFactor), krCase.m_iSeconds)
            << krCase.m_fRemaining << " / " << krCase.m_fFactor;
    }
}

TEST_F(TimerWindows, ConstructionComposesIconAndTakesTheOwnersColour)
{
    CTimerWindow* pxTimer = Add<CTimerWindow>(true, TimerObj());
    EXPECT_EQ(pxTimer->GetWidth(), 65);
    EXPECT_EQ(pxTimer->GetHeight(), 25);
    // The icon is asked for before the background, and its name is "timer_" followed by the
    // object's icon attribute. The check of front() further down relies on this order.
    EXPECT_EQ(m_xHost.m_asSpecs, (std::vector<std::string>{"-1, layer timer_sand", "-1, layer timer_background"}));
    // Word 4 of the slot's colour index 6.
    EXPECT_EQ(pxTimer->GetBarColor().GetARGB(), 0xFFC0C080u);
    EXPECT_EQ(pxTimer->GetTimerObj().GetObj(), m_pxObj);

    // Without an icon attribute the default; an owner outside the slots is black.
    m_xHost.m_asSpecs.clear();
    const CClntHndl xPlain = TimerObj(false);
    // Goes to the new object, as TimerObj has just replaced m_pxObj.
    m_pxObj->SetOwner(9);
    CTimerWindow* pxPlain = Add<CTimerWindow>(true, xPlain);
    EXPECT_EQ(m_xHost.m_asSpecs.front(), "-1, layer timer_default");
    EXPECT_EQ(pxPlain->GetBarColor().GetARGB(), 0xFF000000u);
}

// At 175 s the timer has run 75 of its 200 s: progress 0.375, with 125 s left. A factor of 2
// halves only the text, 62.5 cut to 62 or 01:02, and leaves the progress alone. Paused at 150 s,
// it keeps 150 s left and 50 / 200 = 0.25 at both later clock values.
TEST_F(TimerWindows, TicksReadTheTimer)
{
    const CClntHndl xObj = TimerObj();
    CTimerWindow* pxTimer = Add<CTimerWindow>(true, xObj);
    // Refers into the object itself, so it is valid only until the object is deleted at the end of
    // the test.
    ZEM::CAttribs& rxAttribs = *m_pxObj->GetAttribs();
    // clang-format off
    const struct { double m_fNow; double m_fFactor; bool m_bPaused; double m_fPauseAt; const char* m_pkText; float m_fProgress; } axCases[] = {
        {175.0, 1.0, false, 0.0,   "02:05", 0.375f},
        {175.0, 2.0, false, 0.0,   "01:02", 0.375f},
        {175.0, 0.0, false, 0.0,   "02:05", 0.375f},
        {500.0, 1.0, false, 0.0,   "00:00", 1.0f},
        // Paused: the time left at the pause, whatever the clock says.
        {900.0, 1.0, true,  150.0, "02:30", 0.25f},
        {950.0, 1.0, true,  150.0, "02:30", 0.25f},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        m_xHost.m_fTime = krCase.m_fNow;
        m_xHost.m_fFactor = krCase.m_fFactor;
        rxAttribs.SetValue("paused", krCase.m_bPaused);
        rxAttribs.SetValue("pause_start", Vesk::CGameTime(krCase.m_fPauseAt));
        // Called directly, so the result does not depend on when the window manager would fire the
        // timer.
        EXPECT_TRUE(pxTimer->OnTimer(0));
        EXPECT_EQ(HudStr(pxTimer->GetTimeText()), krCase.m_pkText) << krCase.m_fNow;
        EXPECT_FLOAT_EQ(pxTimer->GetProgress(), krCase.m_fProgress) << krCase.m_fNow;
        EXPECT_EQ(pxTimer->IsPaused(), krCase.m_bPaused);
    }

    // An invalid start time keeps the text.
    CTimerWindow* pxFresh = Add<CTimerWindow>(true, xObj);
    rxAttribs.SetValue("start_time", Vesk::CGameTime(-1.0));
    EXPECT_TRUE(pxFresh->OnTimer(0));
    // The window was built while the start time was still valid, so the empty text also shows that
    // the constructor does not fill it in.
    EXPECT_EQ(HudStr(pxFresh->GetTimeText()), "");
    EXPECT_EQ(pxFresh->GetProgress(), 0.0f);

    // A vanished object deletes the window on the next tick.
    const Weve::CWindowHandle iHandle = pxTimer->GetHandle();
    m_xMgr.DeleteObj(xObj);
    // DeleteObj alone is not enough here; the manager carries the deletion out in this call.
    m_xMgr.ProcessDeletions();
    // The window survives its own OnTimer and goes in the manager's tick. The handle was therefore
    // taken beforehand: after the tick pxTimer must not be used any more.
    EXPECT_TRUE(pxTimer->OnTimer(0));
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(Weve::CWindowMgr::Get().GetWindow(iHandle), nullptr);
}

TEST_F(TimerWindows, BarShrinksInTheOwnersColourAndTheIconIsDrawn)
{
    // The pictures have to be in place before the window is made, since it asks for them while
    // being constructed. Their colours differ from the bar's, so neither is counted as bar.
    m_xHost.m_xCards["-1, layer timer_sand"] = gamevistest::Picture(10, 10, 0xF00F);
    m_xHost.m_xCards["-1, layer timer_background"] = gamevistest::Picture(65, 25, 0xF111);
    CTimerWindow* pxTimer = Add<CTimerWindow>(true, TimerObj());
    pxTimer->SetPos(10, 20);
    const uint16_t iBar = hudtest::Argb4444(0xFFC0C080u);
    // Full, partly run and finished: progress 0, 0.25 and 1 give bars of 39, 29 (from 29.25) and 0
    // pixels.
    for (const double fNow : {100.0, 150.0, 300.0}) {
        m_xHost.m_fTime = fNow;
        pxTimer->OnTimer(0);
        PaintAlone(*pxTimer);
        // 39 pixels is the full bar, and the fraction is cut off just as the window does it;
        // rounding would fail for other times.
        const int32_t iWidth = static_cast<int32_t>((1.0f - pxTimer->GetProgress()) * 39.0f);
        int32_t iBarPixels = 0;
        for (int32_t y = 0; y < 120; ++y) {
            for (int32_t x = 0; x < 200; ++x) {
                // The bar starts 19 pixels right of and 5 below the window's corner at 10,20 and
                // is 14 pixels high.
                const bool bInBar = x >= 29 && x < 29 + iWidth && y >= 25 && y < 39;
                iBarPixels += m_xDevice.At(x, y) == iBar ? 1 : 0;
                EXPECT_TRUE(m_xDevice.At(x, y) != iBar || bInBar) << x << "," << y;
            }
        }
        // No bar pixel lies outside the rectangle and their number equals its area, so together
        // the two checks prove that it is filled without gaps.
        EXPECT_EQ(iBarPixels, iWidth * 14) << fNow;
        // The window's top left corner shows the icon's colour and not the background's, so the
        // icon lies above it.
        EXPECT_EQ(m_xDevice.At(10, 20), 0xF00F);
        ASSERT_EQ(m_xDevice.m_axTexts.size(), 1u);
        EXPECT_EQ(m_xDevice.m_axTexts[0].m_sText, HudStr(pxTimer->GetTimeText()));
    }
}

// Inserted values are not searched again: "$(loop)" yields itself once, and "$(dollar)(wave)"
// becomes "$(wave)" and stays so. A "$(" without its closing bracket is kept as plain text, and an
// unknown name gives nothing.
TEST_F(TimerWindows, CountDownExpandsVariablesInOnePass)
{
    m_xHost.m_xGameDB.SetValueS("Variables/wave/value", "3");
    m_xHost.m_xGameDB.SetValueS("Variables/loop/value", "$(loop)");
    m_xHost.m_xGameDB.SetValueS("Variables/dollar/value", "$");
    // This one exists only in the profile's campaign variables, while those above come from the
    // game database; the text reaches both with the same notation.
    m_xHost.m_xProfileDB.SetValueS("Campaign/Variables/gold", "70");
    // clang-format off
    const struct { const char* m_pkText; const char* m_pkShown; } axCases[] = {
        {"Wave $(wave) of 5",      "Wave 3 of 5"},
        {"no dollar (x)",          "no dollar (x)"},
        {"$(wave)$(wave)",         "33"},
        {"open $(wave",            "open $(wave"},
        {"a $(wave) b $(",         "a 3 b $("},
        {"$(loop)",                "$(loop)"},
        {"$(dollar)(wave)",        "$(wave)"},
        {"gold $(gold)",           "gold 70"},
        {"none $(nothing).",       "none ."},
        {"$x(wave) $(wave)",       "$x(wave) 3"},
        {"",                       ""},
    };
    // clang-format on
    CCountDownWindow* pxCount = Add<CCountDownWindow>(true);
    for (const auto& krCase : axCases) {
        pxCount->SetText(krCase.m_pkText);
        EXPECT_EQ(HudStr(pxCount->GetShownText()), krCase.m_pkShown) << krCase.m_pkText;
    }
    // A campaign variable that was read now exists, empty.
    const CPropDB::CNode* pkMade = m_xHost.m_xProfileDB.FindNode("Campaign/Variables/nothing", false);
    ASSERT_NE(pkMade, nullptr);
    EXPECT_EQ(HudStr(pkMade->Value()), "");
    // Without a profile nothing is made.
    m_xHost.m_bProfileDB = false;
    // "gold" still has its value 70 in the profile database, but with the profile switched off it
    // is not reached.
    EXPECT_EQ(HudStr(CCountDownWindow::GetVariable("gold")), "");
}

TEST_F(TimerWindows, CountDownSizesToItsTextAndHidesWhenEmpty)
{
    CCountDownWindow* pxCount = Add<CCountDownWindow>(true);
    pxCount->SetText("abcd");
    // Size, text place and visibility are worked out in the window manager's tick, so they are
    // read only after it.
    Weve::CWindowMgr::Get().Tick();
    // 5 pixels a character on the bench's device.
    EXPECT_EQ(RectText(pxCount->GetTextRect()), "14,32,34,44");
    // Four characters of 5 pixels make 20, plus 24 pixels around the text. The empty text below
    // leaves just those 24.
    EXPECT_EQ(pxCount->GetWidth(), 20 + 24);
    EXPECT_EQ(pxCount->GetHeight(), 53);
    EXPECT_TRUE(pxCount->HasFlag(Weve::WF_Visible));
    PaintAlone(*pxCount);
    ASSERT_EQ(m_xDevice.m_axTexts.size(), 1u);
    EXPECT_EQ(m_xDevice.m_axTexts[0].m_sText, "abcd");

    pxCount->SetText("");
    Weve::CWindowMgr::Get().Tick();
    EXPECT_FALSE(pxCount->HasFlag(Weve::WF_Visible));
    EXPECT_EQ(pxCount->GetWidth(), 24);

    // Without a skin the text has no place.
    CCountDownWindow* pxBare = Add<CCountDownWindow>(false);
    pxBare->SetText("abcd");
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(RectText(pxBare->GetTextRect()), "0,0,0,0");
    // Visibility follows the text and not its rectangle, so this window stays visible although the
    // rectangle is empty.
    EXPECT_TRUE(pxBare->HasFlag(Weve::WF_Visible));
}

TEST_F(TimerWindows, HostileCountDownTexts)
{
    // A variable whose value names itself, long texts and many references.
    m_xHost.m_xGameDB.SetValueS("Variables/a/value", "$(a)");
    CCountDownWindow* pxCount = Add<CCountDownWindow>(true);
    std::string sMany;
    for (int32_t i = 0; i < 5000; ++i) {
        sMany += "$(a)";
    }
    // 5000 references make 20000 bytes that expand to exactly themselves. Searching the result
    // again until nothing changed in number would never get rid of them.
    pxCount->SetText(sMany.c_str());
    EXPECT_EQ(HudStr(pxCount->GetShownText()), sMany);
    const std::string sLong = "$(" + std::string(10000, 'v') + ")";
    pxCount->SetText(sLong.c_str());
    // The name of 10000 characters is unknown, so the whole reference vanishes.
    EXPECT_EQ(HudStr(pxCount->GetShownText()), "");
}
