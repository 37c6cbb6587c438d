// The news ticker: texts of the records (prefixes, AI and quest messages,
// icons), player text kept out of both markups, the notice window's
// document, cursor, mouse, click and height, its icon on the device, and
// the history's appending, colours and scrolling.
#include "ClnHudTestSupport.h"
#include "clnGui/clnNewsTickerHistory.h"
#include "clnGui/clnNewsTickerText.h"
#include "clnGui/clnNewsTickerWindow.h"
#include "testing/tlTempDir.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yMsgBlock.h"
#include "zsl/zslInstValue.h"

#include <cmath>
#include <limits>

using cln::CNewsTickerHistory;
using cln::CNewsTickerWindow;
using ZEM::CNewsTickerData;

namespace {

// Leaves the position and the user data as the record's constructor sets them; tests that need
// them fill them in afterwards.
CNewsTickerData NewsRecord(uint32_t p_iType, int32_t p_iSender, const char* p_pkMsg)
{
    CNewsTickerData xData;
    xData.m_dwNTType = p_iType;
    xData.m_iSenderOwner = p_iSender;
    xData.m_sMsg = p_pkMsg;
    return xData;
}

std::string NewsStr(const YStr& p_krText)
{
    // The length comes from the YStr and not from a terminator, so a zero character inside a text
    // would show up in a comparison.
    return std::string(p_krText.c_str(), static_cast<size_t>(p_krText.GetLength()));
}

// The words a text window shows, joined by blanks.
std::string ShownText(Weve::CTextFloatBox& p_rxBox)
{
    std::string sText;
    for (int32_t i = 0; i < p_rxBox.GetDocument().NumItems(); ++i) {
        const Weve::CTextFloatItem& krItem = p_rxBox.GetDocument().GetItem(i);
        // The type must be exactly TFT_Text. Items with a different type value and empty ones add
        // neither a word nor a blank.
        if (krItem.m_iType == Weve::TFT_Text && !krItem.m_sText.IsEmpty()) {
            sText += (sText.empty() ? "" : " ") + NewsStr(krItem.m_sText);
        }
    }
    return sText;
}

// Counts items with a link number other than 0. Player text must leave this at 0, even when it is
// typed like a reference.
int32_t NumLinkedItems(Weve::CTextFloatBox& p_rxBox)
{
    int32_t iLinked = 0;
    for (int32_t i = 0; i < p_rxBox.GetDocument().NumItems(); ++i) {
        iLinked += p_rxBox.GetDocument().GetItem(i).m_iLink != 0 ? 1 : 0;
    }
    return iLinked;
}

// Adds to the bench what the expected strings rest on: a small localizer table, three senders and
// two icon cards.
class NewsTicker : public hudtest::HudBench
{
protected:
    void SetUp() override
    {
        HudBench::SetUp();
        // The first column is the text id and the second the text shown, so _PN_X reads Xaver and
        // _Q1 reads Find it.
        ASSERT_TRUE(m_xDir.Write("master.csv", "Wefa Localization Master File;a;b;c\n"
                                               "_PN_X;Xaver;5;x\n"
                                               "_PN_SYSTEM;System;6;x\n"
                                               "_NT_ACTOR_TEXT_SEPARATOR;:;1;x\n"
                                               "_NT_QuestAccomplished;Done;4;x\n"
                                               "_Q1;Find it;7;x\n"));
        // The localizer is static, so it is shut here as well as in TearDown to keep another
        // test's texts out of this one.
        Weve::CLocalizer::ShutStatic();
        ASSERT_TRUE(Weve::CLocalizer::Get().LoadMasterFile((m_xDir / "master.csv").string().c_str()));
        // Three kinds of sender: a human with a plain name, a human whose name is a text id, and
        // an AI. Slot 6 is left to the tests that bring their own names.
        m_xHost.SetSlot(3, "Bob", "human");
        m_xHost.SetSlot(4, "_PN_X", "human");
        m_xHost.SetSlot(5, "Hal", "ai_hard");
        // The host finds cards by the exact specification text. Only chat and system have one; the
        // other specifications give a null bitmap, hence no icon. The sizes differ, and 0xF0F0 is
        // opaque green, a colour the icon test looks for pixel by pixel.
        m_xHost.m_xCards["24, layer nticon_chat_normal"] = gamevistest::Picture(6, 5, 0xF0F0);
        m_xHost.m_xCards["24, layer nticon_system_normal"] = gamevistest::Picture(7, 4, 0xFF00);
    }
    void TearDown() override
    {
        Weve::CLocalizer::ShutStatic();
        HudBench::TearDown();
    }
    // A notice window laid out on the bench's device.
    CNewsTickerWindow* Notice(const CNewsTickerData& p_krData, bool p_bSkin = true)
    {
        CNewsTickerWindow* pxWindow = Add<CNewsTickerWindow>(p_bSkin, p_krData);
        // UpdateVisualization leaves the window uninitialized until its next content update. The
        // tick delivers that update, so callers can read height, document and pictures at once.
        pxWindow->UpdateVisualization();
        Weve::CWindowMgr::Get().Tick();
        return pxWindow;
    }
    static CEvtPointer Mouse(const CEvtClass& p_krId)
    {
        // The place is the same for all messages, as the tests look only at which message arrives.
        return Weve::WefaMakeMessage(p_krId, Weve::WefaPackPos(5, 5), 0);
    }

    tltest::CTempDir m_xDir{"clnnews_"};
};

// Records the click procedure's calls and answers as told.
class CNewsScripts : public Weve::CWindowScriptSystem
{
public:
    bool IsRunning() const override { return true; }
    YStr GetLastError() const override { return "failed"; }
    int32_t CallProc(const CProcRef&, const Weve::SScriptArgs& p_krArgs) override
    {
        // The procedure reference is ignored and only the vector argument is kept, which is where
        // the window passes the record's position.
        m_axCalls.push_back(p_krArgs.m_vVector);
        return m_iAnswer;
    }
    std::vector<Vec3> m_axCalls;
    int32_t m_iAnswer = Weve::kiScriptTrue;
};

// Counts the scroll bar's change messages it receives.
class CCountingHistory : public CNewsTickerHistory
{
public:
    bool DispatchMessage(const CEvtPointer& p_krMsg) override
    {
        // The pointer is tested before its tag is read, so a null message counts as 0. Counting
        // comes before the base class handles the message and does not change its result.
        m_iScrollChanges += p_krMsg && p_krMsg->HasTag(Weve::UIMsg::sSBChang) ? 1 : 0;
        return CNewsTickerHistory::DispatchMessage(p_krMsg);
    }
    int32_t m_iScrollChanges = 0;
};

// Lays the history out until its scroll bar stays, its messages delivered.
void Settle(CCountingHistory& p_rxHistory)
{
    // Forces three rounds of layout first, since adding text can bring a scroll bar, which in turn
    // changes the room for the text.
    for (int32_t i = 0; i < 3; ++i) {
        Weve::CWindowMgr::Get().Tick();
        p_rxHistory.OnUpdateContent();
    }
    // Then ticks until one passes without a change message, five times at most. A settled history
    // leaves the counter at 0, so a test can count on from here without resetting it.
    for (int32_t i = 0; i < 5; ++i) {
        p_rxHistory.m_iScrollChanges = 0;
        Weve::CWindowMgr::Get().Tick();
        if (p_rxHistory.m_iScrollChanges == 0) {
            break;
        }
    }
}

// Blanks apart: the text window splits words at escapes too.
std::string Unblanked(const std::string& p_krText)
{
    std::string sOut;
    for (const char c : p_krText) {
        // Only the blank is dropped; tabs and line breaks would still make a difference.
        if (c != ' ') {
            sOut += c;
        }
    }
    return sOut;
}

}  // namespace

// Each record yields two texts with the same words but different markup: the window's uses a color
// tag with a closing tag, the history's uses co and cp.
TEST_F(NewsTicker, PrefixesAndMessagesOfTheRecordKinds)
{
    // clang-format off
    const struct { uint32_t m_iType; int32_t m_iSender; const char* m_pkMsg; const char* m_pkVeml; const char* m_pkHistory; } axCases[] = {
        {ZEM::NTT_Chat, 3, "hi",   "\\{color 3} Bob\\{/color}hi",              "\\{co3} Bob\\{cp}hi"},
        {ZEM::NTT_Chat, 4, "hi",   "\\{color 4} Xaver: \\{/color}hi",          "\\{co4} Xaver: \\{cp}hi"},
        // An AI's message is the news message of the tooltip table.
        {ZEM::NTT_Chat, 5, "a%1b\tX", "\\{color 5} Hal\\{/color}aXb",          "\\{co5} Hal\\{cp}aXb"},
        // No slot, no prefix; a free slot is a slot.
        {ZEM::NTT_Chat, 9, "hi",   "hi",                                       "hi"},
        {ZEM::NTT_System, -1, "up", "\\{color -1} System: \\{/color}up",       "\\{co-1} System: \\{cp}up"},
        {ZEM::NTT_System, 2, "up", "up",                                       "up"},
        {ZEM::NTT_Quest_Accomplished, 3, "_Q1",
                                   "\\{color quest_accomplished} Done: Find it \\{/color}",
                                   "\\{coquest_accomplished} Done: Find it \\{cp}"},
        // Markup of the game's own messages stays markup.
        {ZEM::NTT_Attack, 3, "\\{color 2}x\\{/color}", "\\{color 2}x\\{/color}", "\\{co2}x\\{cp}"},
        {99, 3, "as is",           "as is",                                    "as is"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        // Bob is a plain name and runs straight into the message, while _PN_X is localized and
        // gets the separator and a blank, giving Xaver: before the text. In the AI's message the
        // part after the tab replaces %1, so a%1b with X becomes aXb. A system record has a prefix
        // with sender -1 but none with sender 2.
        const cln::SNewsTickerTexts xTexts =
            cln::BuildNewsTickerTexts(NewsRecord(krCase.m_iType, krCase.m_iSender, krCase.m_pkMsg));
        EXPECT_EQ(NewsStr(xTexts.m_sVeml), krCase.m_pkVeml) << krCase.m_iType << " " << krCase.m_pkMsg;
        EXPECT_EQ(NewsStr(xTexts.m_sHistory), krCase.m_pkHistory) << krCase.m_iType << " " << krCase.m_pkMsg;
    }
    // Without a level there is no sender slot.
    m_xHost.m_bLevel = false;
    // The same record gave a prefix with Bob's name above, so only the level makes the difference.
    EXPECT_EQ(NewsStr(cln::BuildNewsTickerTexts(NewsRecord(ZEM::NTT_Chat, 3, "hi")).m_sVeml), "hi");
}

TEST_F(NewsTicker, IconsByTypeAndTheDialogScenesOwn)
{
    // clang-format off
    const struct { uint32_t m_iType; const char* m_pkSpec; } axCases[] = {
        {0, "24, layer nticon_chat_normal"},       {1, "24, layer nticon_attack_normal"},
        {2, "24, layer nticon_economy_normal"},    {3, "24, layer nticon_diplomacy_normal"},
        {4, "24, layer nticon_story_normal"},      {5, "24, layer nticon_info_normal"},
        {6, "24, layer nticon_system_normal"},     {7, "own, spec"},
        {8, "24, layer nticon_quest_new_normal"},  {9, "24, layer nticon_quest_accomplished_normal"},
        {10, "24, layer nticon_quest_unaccomplishable_normal"}, {11, "24, layer nticon_info_normal"},
        {12, "24, layer nticon_system_normal"},    {99, "24, layer nticon_system_normal"},
        {0xFFFFFFFFu, "24, layer nticon_system_normal"},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        CNewsTickerData xData = NewsRecord(krCase.m_iType, -1, "");
        // All cases carry user data, which shows that type 7 alone takes its specification from
        // there. Types 99 and 0xFFFFFFFF lie outside the known kinds and fall back to the system
        // icon.
        xData.m_sUserData = "own, spec";
        EXPECT_EQ(NewsStr(cln::NewsTickerIconSpec(xData)), krCase.m_pkSpec) << krCase.m_iType;
    }
}

TEST_F(NewsTicker, RecordsOfOneTypeSharePictureEntriesNewBitmapsGetNewNames)
{
    // One table is passed to all calls, so its size tells whether a call reused an entry or added
    // one.
    std::vector<Weve::STextFloatImage> axTable;
    const YStr sFirst = CNewsTickerWindow::BuildWindowText(NewsRecord(ZEM::NTT_Chat, 3, "a"), axTable);
    const YStr sSecond = CNewsTickerWindow::BuildWindowText(NewsRecord(ZEM::NTT_Chat, 3, "b"), axTable);
    // Two chat records leave one entry. Its 6x5 size is that of the chat card set up by the
    // fixture.
    ASSERT_EQ(axTable.size(), 1u);
    EXPECT_EQ(axTable[0].m_iWidth, 6);
    EXPECT_EQ(axTable[0].m_iHeight, 5);
    // The tag names the table entry and ends with a line break, which stands between the icon and
    // the text.
    const std::string sTag = "\\{img -lalign " + NewsStr(axTable[0].m_sName) + "}\n";
    EXPECT_EQ(NewsStr(sFirst), sTag + "\\{color 3} Bob\\{/color}a");
    EXPECT_EQ(NewsStr(sSecond).substr(0, sTag.size()), sTag);

    // Type 99 shows the system icon under a name of its own.
    const YStr sOther = CNewsTickerWindow::BuildWindowText(NewsRecord(99, 3, "m"), axTable);
    ASSERT_EQ(axTable.size(), 2u);
    EXPECT_NE(axTable[1].m_sName, axTable[0].m_sName);
    EXPECT_EQ(NewsStr(sOther), "\\{img -lalign " + NewsStr(axTable[1].m_sName) + "}\nm");

    // No icon, no picture tag.
    const YStr sBare = CNewsTickerWindow::BuildWindowText(NewsRecord(ZEM::NTT_Story, 3, "s"), axTable);
    // The host has no card for the story icon, so the bitmap is null. The line break stays, the
    // tag is dropped and the table does not grow.
    EXPECT_EQ(NewsStr(sBare), "\ns");
    EXPECT_EQ(axTable.size(), 2u);
}

TEST_F(NewsTicker, PlayerTextShowsAsTypedInWindowAndHistory)
{
    // clang-format off
    const struct { const char* m_pkName; const char* m_pkMsg; } axCases[] = {
        {"Eve",          "\\{img C:\\x.tga}"},
        {"Eve",          "\\{ref evil}x\\{/ref}"},
        {"Eve",          "\\{color 1}"},
        {"Eve",          "\\{"},
        {"Eve\\",        "end\\"},
        {"\\{ii c.tga}", "\\{su1}x\\{su0}"},
        {"_\\{img y}",   "\\{custom b img z}\\{b}"},
    };
    // clang-format on
    CNewsTickerHistory* pxHistory = Add<CNewsTickerHistory>(true);
    pxHistory->SetSize(190, 100);
    for (const auto& krCase : axCases) {
        // The slot is renamed before the record is turned into text, because the record holds only
        // the slot number and the name is looked up then.
        m_xHost.SetSlot(6, krCase.m_pkName, "human");
        const CNewsTickerData xData = NewsRecord(ZEM::NTT_Chat, 6, krCase.m_pkMsg);
        CNewsTickerWindow* pxWindow = Notice(xData);
        // A name that begins with an underscore is taken for a text id even when no such text
        // exists: it shows as it stands but gets the separator, so a colon is expected between
        // name and message.
        const bool bTextId = krCase.m_pkName[0] == '_';
        const std::string sTyped = Unblanked(std::string(krCase.m_pkName) + (bTextId ? ":" : "") + krCase.m_pkMsg);
        EXPECT_EQ(Unblanked(ShownText(*pxWindow)), sTyped) << krCase.m_pkMsg;
        // Only the record's own icon is a picture; nothing links.
        EXPECT_EQ(pxWindow->GetPictures().size(), 1u) << krCase.m_pkMsg;
        EXPECT_TRUE(pxWindow->GetLinks().empty()) << krCase.m_pkMsg;
        EXPECT_EQ(NumLinkedItems(*pxWindow), 0) << krCase.m_pkMsg;
        pxWindow->Delete();

        // Without clearing, the shown text would also hold the entries of the earlier cases.
        pxHistory->ClearHistory();
        pxHistory->AddEntry(xData);
        Weve::CWindowMgr::Get().Tick();
        EXPECT_EQ(Unblanked(ShownText(*pxHistory)), sTyped) << krCase.m_pkMsg;
        // History entries carry no icon, so here the count must be 0 and not 1 as in the window.
        EXPECT_TRUE(pxHistory->GetImages().empty()) << krCase.m_pkMsg;
        EXPECT_EQ(NumLinkedItems(*pxHistory), 0) << krCase.m_pkMsg;
    }
    // Every backslash is doubled and a blank follows one at the end, so four characters become
    // seven. The blank keeps the last backslash apart from markup placed after the text.
    EXPECT_EQ(NewsStr(cln::EscapeVemlText("a\\b\\")), "a\\\\b\\\\ ");
}

TEST_F(NewsTicker, CursorFollowsPositionHoverAndPress)
{
    // NaN differs from 0, so a position with a NaN in it counts as set, whereas negative zero
    // equals 0 and counts as none.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // clang-format off
    const struct { Vec3 m_vPos; int32_t m_aiCursor[4]; } axCases[] = {
        // rest, hovered, pressed, hovered and pressed
        {Vec3(0.0f, 0.0f, 0.0f),   {19, 19, 19, 19}},
        {Vec3(-0.0f, 0.0f, -0.0f), {19, 19, 19, 19}},
        {Vec3(1.0f, 0.0f, 0.0f),   {19, 21, 22, 22}},
        {Vec3(0.0f, 0.0f, fNaN),   {19, 21, 22, 22}},
    };
    // clang-format on
    for (const auto& krCase : axCases) {
        CNewsTickerData xData = NewsRecord(ZEM::NTT_Info, -1, "x");
        xData.m_vPos = krCase.m_vPos;
        // No skin and no layout are needed, as the cursor depends on the record and on the mouse
        // messages alone.
        CNewsTickerWindow* pxWindow = Add<CNewsTickerWindow>(false, xData);
        EXPECT_EQ(pxWindow->GetCursorType(), krCase.m_aiCursor[0]);
        EXPECT_EQ(pxWindow->GetCursor(), 19);
        pxWindow->DispatchMessage(Mouse(Weve::UIMsg::sMEnter));
        EXPECT_EQ(pxWindow->GetCursorType(), krCase.m_aiCursor[1]);
        EXPECT_EQ(pxWindow->GetCursor(), krCase.m_aiCursor[1]);
        // The leave message clears hover and press together, so it has to come before the button
        // goes down for the pressed state to be seen alone.
        pxWindow->DispatchMessage(Mouse(Weve::UIMsg::sMLeave));
        pxWindow->DispatchMessage(Mouse(Weve::UIMsg::sMLDown));
        EXPECT_EQ(pxWindow->GetCursorType(), krCase.m_aiCursor[2]);
        pxWindow->DispatchMessage(Mouse(Weve::UIMsg::sMEnter));
        // Entering again while pressed keeps 22: the press outranks the hover.
        EXPECT_EQ(pxWindow->GetCursorType(), krCase.m_aiCursor[3]);
        EXPECT_EQ(pxWindow->GetCursor(), krCase.m_aiCursor[3]);
        pxWindow->Delete();
    }
}

TEST_F(NewsTicker, MouseMessagesAndTheClickProcedure)
{
    CNewsTickerData xData = NewsRecord(ZEM::NTT_Info, -1, "x");
    xData.m_vPos = Vec3(1.0f, 2.0f, 3.0f);
    CNewsTickerWindow* pxWindow = Add<CNewsTickerWindow>(false, xData);
    // clang-format off
    const struct { const CEvtClass* m_pkId; bool m_bHovered; bool m_bPressed; } axSteps[] = {
        {&Weve::UIMsg::sMEnter, true, false},
        {&Weve::UIMsg::sMLDown, true, true},
        {&Weve::UIMsg::sMLUp,   true, false},
        {&Weve::UIMsg::sMLDown, true, true},
        {&Weve::UIMsg::sMLDbl,  true, false},
        {&Weve::UIMsg::sMLDown, true, true},
        {&Weve::UIMsg::sMLeave, false, false},
    };
    // clang-format on
    for (const auto& krStep : axSteps) {
        // The steps build on each other, as the window keeps its state between them. Button up and
        // double click both end a press but keep the hover; leaving ends both. With no procedure
        // bound, each message is answered as handled.
        EXPECT_TRUE(pxWindow->DispatchMessage(Mouse(*krStep.m_pkId)));
        EXPECT_EQ(pxWindow->IsHovered(), krStep.m_bHovered);
        EXPECT_EQ(pxWindow->IsPressed(), krStep.m_bPressed);
    }

    // With a procedure the click answers what it answers, with the position.
    CNewsScripts xScripts;
    // The manager is given the address of a local object, so it is taken back at the end of the
    // test.
    Weve::CWindowMgr::Get().SetScriptSystem(&xScripts);
    // Any instance makes the member bound; the window owns it.
    pxWindow->m_xOnActivateNewtickerLink.GetProc().m_pxTarget = new CInstVec3(nullptr, Vec3());
    for (const int32_t iAnswer : {Weve::kiScriptTrue, Weve::kiScriptFalse, Weve::kiScriptFailed}) {
        xScripts.m_iAnswer = iAnswer;
        // Only kiScriptTrue makes the message count as handled; false and failed both give false.
        // The window is neither hovered nor pressed here, so a button up runs the procedure
        // without a button down before it.
        EXPECT_EQ(pxWindow->DispatchMessage(Mouse(Weve::UIMsg::sMLUp)), iAnswer == Weve::kiScriptTrue);
    }
    ASSERT_EQ(xScripts.m_axCalls.size(), 3u);
    EXPECT_EQ(xScripts.m_axCalls[0].z, 3.0f);
    EXPECT_EQ(xScripts.m_axCalls[0].x, 1.0f);
    Weve::CWindowMgr::Get().SetScriptSystem(nullptr);
}

TEST_F(NewsTicker, WindowTakesItsContentHeightAndFrame)
{
    CNewsTickerWindow* pxWindow = Notice(NewsRecord(ZEM::NTT_Chat, 3, "one two three four five six seven"));
    // The width is fixed and does not follow the device, which is only 200 wide. It is the same
    // again below without the frame.
    EXPECT_EQ(pxWindow->GetWidth(), 233);
    EXPECT_TRUE(pxWindow->IsInitialized());
    const YRct xFrame = pxWindow->GetFrameSize();
    // The frame rectangle holds thicknesses, not corners, so its top and bottom are added to the
    // client height.
    EXPECT_EQ(pxWindow->GetHeight(), pxWindow->GetTrueClientSize().y + xFrame.top + xFrame.bottom);

    // Cleared so that the check below sees only updates of the desktop caused by the window's new
    // height.
    m_pxDesktop->m_iUpdates = 0;
    pxWindow->SetFrame(false);
    pxWindow->UpdateVisualization();
    // Between UpdateVisualization and the next OnUpdateContent the window is uninitialized; the
    // height is taken in the latter.
    EXPECT_FALSE(pxWindow->IsInitialized());
    pxWindow->OnUpdateContent();
    EXPECT_EQ(pxWindow->GetHeight(), pxWindow->GetTrueClientSize().y);
    EXPECT_EQ(pxWindow->GetWidth(), 233);
    EXPECT_TRUE(pxWindow->IsInitialized());
    Weve::CWindowMgr::Get().Tick();
    // At least one, because how many updates the manager sends to the parent is not part of the
    // rule tested.
    EXPECT_GE(m_pxDesktop->m_iUpdates, 1);

    // The document is the notice's text whatever name is asked for.
    for (const char* pkName : {"", "-intern-", "other.veml"}) {
        // The caller owns the document that LoadDocument returns.
        std::unique_ptr<Weve::CVemlDocument> pxDoc(pxWindow->LoadDocument(pkName));
        ASSERT_NE(pxDoc, nullptr);
        // The picture, the sender's colour span, the message.
        EXPECT_EQ(pxDoc->GetRoot().NumChildren(), 3) << pkName;
    }
}

TEST_F(NewsTicker, TheIconIsDrawnInsideItsImageItem)
{
    CNewsTickerWindow* pxWindow = Notice(NewsRecord(ZEM::NTT_Chat, 3, "hello"));
    // Moved away from the corner, so that an icon drawn without the window's position would land
    // outside the expected place.
    pxWindow->SetPos(20, 10);
    Weve::CWindowMgr::Get().Tick();
    PaintAlone(*pxWindow);
    const Weve::CTextFloatItem* pkItem = nullptr;
    for (int32_t i = 0; i < pxWindow->GetDocument().NumItems(); ++i) {
        pkItem = pxWindow->GetDocument().GetItem(i).IsPicture() ? &pxWindow->GetDocument().GetItem(i) : pkItem;
    }
    ASSERT_NE(pkItem, nullptr);
    // Item positions count from the client area, so the origin is built the same way as in
    // PaintAlone.
    const YPnt xOrigin(pxWindow->GetAbsPos().x + pxWindow->GetClientOffset().x,
                       pxWindow->GetAbsPos().y + pxWindow->GetClientOffset().y);
    const int32_t iLeft = xOrigin.x + static_cast<int32_t>(pkItem->m_fX);
    const int32_t iTop = xOrigin.y + static_cast<int32_t>(pkItem->m_fY);
    int32_t iInside = 0;
    int32_t iOutside = 0;
    for (int32_t y = 0; y < 120; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const bool bIcon = m_xDevice.At(x, y) == 0xF0F0;
            // The box has the card's size, 6 by 5.
            const bool bInItem = x >= iLeft && x < iLeft + 6 && y >= iTop && y < iTop + 5;
            iInside += bIcon && bInItem ? 1 : 0;
            iOutside += bIcon && !bInItem ? 1 : 0;
        }
    }
    // All 30 pixels inside and none outside: the icon is neither cut, shifted nor drawn twice
    // elsewhere.
    EXPECT_EQ(iInside, 6 * 5);
    EXPECT_EQ(iOutside, 0);
    // Text items are drawn only with a skin.
    EXPECT_FALSE(m_xDevice.m_axTexts.empty());
    CNewsTickerWindow* pxBare = Notice(NewsRecord(ZEM::NTT_Chat, 3, "hello"), false);
    PaintAlone(*pxBare);
    // PaintAlone clears the recorded texts first, so the skinned window's texts cannot hide a
    // wrong result here.
    EXPECT_TRUE(m_xDevice.m_axTexts.empty());

    // An image item of a new name adds one entry.
    Weve::CTextFloatItem xItem;
    xItem.m_sText = "nosuch.tga";
    const size_t iBefore = pxWindow->GetPictures().size();
    Weve::CPaintContext xContext(&m_xDevice);
    pxWindow->DrawImageItem(xItem, xContext, YRct(0, 0, 10, 10));
    EXPECT_EQ(pxWindow->GetPictures().size(), iBefore + 1);
}

TEST_F(NewsTicker, StylesFontsAndColoursOfBothClasses)
{
    CNewsTickerWindow* pxWindow = Notice(NewsRecord(ZEM::NTT_Chat, 3, "x"));
    const Weve::CTextFontTable& krFonts = pxWindow->GetFontTable();
    ASSERT_EQ(krFonts.NumFonts(), 1);
    EXPECT_STREQ(krFonts.GetFace(0).c_str(), "ToolTip");
    EXPECT_EQ(krFonts.GetSize(0), 17);
    // Weight 10 and style 1 in the bench's skin factory come out as bold and italic.
    EXPECT_TRUE(krFonts.IsBold(0) && krFonts.IsItalic(0));
    EXPECT_EQ(pxWindow->GetColor("-1").GetARGB(), 0xFF0A0B0Cu);
    EXPECT_EQ(pxWindow->GetColor("quest_accomplished").GetARGB(), 0xFF0BDC0Bu);
    uint32_t iColor = 0;
    // The host's rule gives red 0x60, green 0x60 and blue 0x80 for index 3 and word 2, that is
    // 0xFF606080. The window shows that colour lightened, not as it is.
    ASSERT_TRUE(m_xHost.GetPlayerColor(3, 2, iColor));
    EXPECT_EQ(pxWindow->GetColor("3").GetARGB(), cln::LightenPlayerColor(iColor).GetARGB());

    CNewsTickerHistory* pxHistory = Add<CNewsTickerHistory>(false);
    pxHistory->AddEntry(NewsRecord(ZEM::NTT_Info, -1, "x"));
    const Weve::CTextFontTable& krPlain = pxHistory->GetFontTable();
    // Without a skin the history brings six fonts of its own; with one it has a single font, as
    // checked at the end.
    ASSERT_EQ(krPlain.NumFonts(), 6);
    const int32_t aiSizes[6] = {14, 22, 21, 20, 19, 16};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_STREQ(krPlain.GetFace(i).c_str(), "Lucida Console");
        EXPECT_EQ(krPlain.GetSize(i), aiSizes[i]);
    }
    EXPECT_EQ(pxHistory->GetColor("giw_2").GetARGB(), 0xFF848484u);
    EXPECT_EQ(pxHistory->GetColor("quest_new").GetARGB(), 0xFFFFCC00u);

    CNewsTickerHistory* pxSkinned = Add<CNewsTickerHistory>(true);
    pxSkinned->AddEntry(NewsRecord(ZEM::NTT_Info, -1, "x"));
    // giw_1 is the skin's text-box colour, which differs from its text colour, so a mix-up of the
    // two would be noticed.
    EXPECT_EQ(pxSkinned->GetColor("giw_1").GetARGB(), 0xFF010203u);
    EXPECT_EQ(pxSkinned->GetFontTable().NumFonts(), 1);
}

TEST_F(NewsTicker, HistoryAppendsEntriesWithLineBreaks)
{
    CNewsTickerHistory* pxHistory = Add<CNewsTickerHistory>(true);
    pxHistory->SetSize(190, 100);
    pxHistory->AddEntry(NewsRecord(ZEM::NTT_Info, -1, "first\nline"));
    pxHistory->AddEntry(NewsRecord(ZEM::NTT_Chat, 3, "second"));
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(pxHistory->NumEntries(), 2);
    // The line break inside the first entry and the one between the entries both appear as a
    // single blank, because the words are joined that way.
    EXPECT_EQ(ShownText(*pxHistory), "first line Bob second");
    int32_t iBreaks = 0;
    for (int32_t i = 0; i < pxHistory->GetDocument().NumItems(); ++i) {
        // Tested as a bit, since an item can carry the break flag along with others.
        iBreaks += (pxHistory->GetDocument().GetItem(i).m_iType & Weve::TFT_Break) != 0 ? 1 : 0;
    }
    EXPECT_GE(iBreaks, 1);
    pxHistory->ClearHistory();
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(pxHistory->NumEntries(), 0);
    EXPECT_EQ(ShownText(*pxHistory), "");
}

TEST_F(NewsTicker, HistoryFollowsTheLastEntryWhileAutoScrollIsOn)
{
    CCountingHistory* pxHistory = Add<CCountingHistory>(true);
    // High enough for one line, so there is nothing to scroll.
    pxHistory->SetSize(120, 110);
    EXPECT_TRUE(pxHistory->GetAutoScroll());
    // No range: both scroll calls stay at 0 and nothing is announced.
    pxHistory->AddEntry(NewsRecord(ZEM::NTT_Info, -1, "one"));
    Settle(*pxHistory);
    pxHistory->OnUpdateContent();
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(pxHistory->GetScrollPosV(), 0);
    EXPECT_EQ(pxHistory->m_iScrollChanges, 0);

    // Twelve entries do not fit into a height of 40, so now there is a range to scroll.
    pxHistory->SetSize(120, 40);
    for (int32_t i = 0; i < 12; ++i) {
        pxHistory->AddEntry(NewsRecord(ZEM::NTT_Info, -1, "more text in a line"));
    }
    Settle(*pxHistory);
    const int32_t iEnd = pxHistory->GetScrollPosV();
    EXPECT_GT(iEnd, 0);
    // A target past the end is cut to the end, so an unchanged position proves that the history
    // had already followed to the last entry.
    pxHistory->ScrollToV(INT32_MAX);
    EXPECT_EQ(pxHistory->GetScrollPosV(), iEnd);
    // At the end: one step back and return, each announced.
    pxHistory->OnUpdateContent();
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(pxHistory->GetScrollPosV(), iEnd);
    // The counter was 0 after settling and the scroll to the end moved nothing, so both messages
    // come from this one update.
    EXPECT_EQ(pxHistory->m_iScrollChanges, 2);

    // Off: the position stays where the user left it.
    pxHistory->SetAutoScroll(false);
    // Position 1 is neither the start nor the end, so a jump either way would be seen.
    pxHistory->ScrollToV(1);
    pxHistory->AddEntry(NewsRecord(ZEM::NTT_Info, -1, "later"));
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(pxHistory->GetScrollPosV(), 1);
    pxHistory->SetAutoScroll(true);
    // Read without a tick: switching auto-scroll on moves to the end at once.
    const int32_t iNow = pxHistory->GetScrollPosV();
    EXPECT_GT(iNow, 1);
    pxHistory->ScrollToV(INT32_MAX);
    EXPECT_EQ(pxHistory->GetScrollPosV(), iNow);
}

TEST_F(NewsTicker, HostileRecordsStayBounded)
{
    const std::string sLong(10000, 'n');
    m_xHost.SetSlot(6, sLong.c_str(), "human");
    CNewsTickerData xData = NewsRecord(ZEM::NTT_Chat, 6, sLong.c_str());
    CNewsTickerWindow* pxWindow = Notice(xData);
    // Name and message have 10000 characters each and the colour markup comes on top, so neither
    // was cut.
    EXPECT_GT(pxWindow->GetNoticeText().GetLength(), 20000);
    CNewsTickerHistory* pxHistory = Add<CNewsTickerHistory>(true);
    pxHistory->AddEntry(xData);
    Weve::CWindowMgr::Get().Tick();
    EXPECT_EQ(pxHistory->NumEntries(), 1);

    // A dialog scene's icon of a huge fill is composed by the manager, which bounds it.
    CNewsTickerData xScene = NewsRecord(ZEM::NTT_DialogScene, -1, "s");
    xScene.m_sUserData = "24, fill x 0 0 100000 100000";
    Notice(xScene);
    // The specification reaches the host unchanged. The host has no card for it and answers with a
    // null bitmap, so no picture of that size is made here.
    EXPECT_EQ(m_xHost.m_asSpecs.back(), "24, fill x 0 0 100000 100000");
}
