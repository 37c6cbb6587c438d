// The alpha-masked static control: clicks through see-through pixels,
// taken on opaque ones or while it holds the capture, "messageblock" and
// "bitmap".
#include "../../../../Wefa/tests/WefaPlatformStandIn.h"
#include "sharedUi/uiAlphaMaskedStaticCtrl.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using ZEM::CAlphaMaskedStaticCtrl;
namespace UIMsg = Weve::UIMsg;

namespace {

// Records the names of the methods called on it, which shows whether a click got past the alpha
// test and the blocking to the script.
class CRecObject : public Weve::CWindowScriptObject
{
public:
    int32_t CallMethod(const char* p_pkMethod, const Weve::SScriptArgs&) override
    {
        m_asCalls.push_back(p_pkMethod);
        // True makes the script count as having handled the message.
        return Weve::kiScriptTrue;
    }
    YStr GetClassName() const override { return "CMask"; }
    void DeleteInstance() override {}
    std::vector<std::string> m_asCalls;
};

class AlphaMasked : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any earlier manager goes first, so that the next Get starts one on this fixture's
        // platform.
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(&m_xPlatform);
        m_pxDesktop = new Weve::CWindow();
        Weve::CWindowMgr::Get().AddDevice(&m_xDevice, 0, 0, 64, 32, m_pxDesktop);
        Weve::CWindowMgr::Get().SetScriptSystem(&m_xScripts);
        m_pxControl = new CAlphaMaskedStaticCtrl();
        m_pxDesktop->AddChild(m_pxControl);
        m_pxControl->SetSize(40, 20);
        // 20 x 10, centred at (10, 5): alpha 0x1 (17) on the left, 0x2 (34) on the right.
        Weve::CBitmapPtr xBitmap(new Weve::CBitmap(20, 10, true));
        // The remainder i % 20 is the column: columns 0 to 9 get 1 in the top four bits, columns
        // 10 to 19 get 2.
        for (int32_t i = 0; i < 200; ++i) {
            xBitmap->GetPixelsForWrite()[i] = i % 20 < 10 ? 0x1FFF : 0x2FFF;
        }
        m_pxControl->SetBitmap(xBitmap);
    }
    void TearDown() override
    {
        // The control goes before its parent desktop, and the manager last, since removing the
        // device still needs it.
        delete m_pxControl;
        Weve::CWindowMgr::Get().RemoveDevice(&m_xDevice);
        delete m_pxDesktop;
        Weve::CWindowMgr::ShutStatic();
        Weve::CWindowMgr::SetNextPlatform(nullptr);
    }
    // Calls the control directly, not through the manager's routing, so the result is the
    // control's own answer. The position is a screen one; the tests count on the control lying at
    // the screen's origin.
    bool Takes(const CEvtClass& p_krId, int32_t p_iX, int32_t p_iY)
    {
        return m_pxControl->DispatchMessage(Weve::WefaMakeMessage(p_krId, Weve::WefaPackPos(p_iX, p_iY), 0));
    }

    wefatest::CTestUIPlatform m_xPlatform;
    wefatest::CTestScriptSystem m_xScripts;
    // Must stay declared before m_xDevice, whose initialiser takes the address of these pixels.
    std::vector<uint16_t> m_aiPixels = std::vector<uint16_t>(64 * 32);
    Weve::CBitmapDevice m_xDevice{m_aiPixels.data(), 64, 32, 64};
    Weve::CWindow* m_pxDesktop = nullptr;
    CAlphaMaskedStaticCtrl* m_pxControl = nullptr;
    CRecObject m_xObject;
};

}  // namespace

TEST_F(AlphaMasked, ClicksPassThroughSeeThroughPixels)
{
    // 29 and 30 lie on either side of kiMinAlpha, which itself counts as opaque.
    EXPECT_FALSE(CAlphaMaskedStaticCtrl::IsOpaque(29));
    EXPECT_TRUE(CAlphaMaskedStaticCtrl::IsOpaque(30));
    const CEvtClass axButtons[] = {UIMsg::sMLDown, UIMsg::sMRDown, UIMsg::sMMDown, UIMsg::sMLUp, UIMsg::sMRUp,
                                   UIMsg::sMMUp,   UIMsg::sMLDbl,  UIMsg::sMRDbl,  UIMsg::sMMDbl};
    for (const CEvtClass& krId : axButtons) {
        // The margins are 10 and 5, so this is pixel (9, 3), the last see-through column; the next
        // check hits column 10, the first opaque one.
        EXPECT_FALSE(Takes(krId, 10 + 9, 5 + 3)) << "alpha 17";
        EXPECT_TRUE(Takes(krId, 10 + 10, 5 + 3)) << "alpha 34";
        EXPECT_FALSE(Takes(krId, 5, 2)) << "outside the bitmap";
        // Bitmap x is 20 here, equal to the width and so the first column outside.
        EXPECT_FALSE(Takes(krId, 10 + 20, 5)) << "past the bitmap's right edge";
    }
    // While it holds the capture every button message is taken.
    Weve::CWindowMgr::Get().SetCapture(m_pxControl);
    for (const CEvtClass& krId : axButtons) {
        EXPECT_TRUE(Takes(krId, 10 + 9, 5 + 3));
        // The corner lies outside the bitmap, so the capture skips the bounds test as well as the
        // alpha test.
        EXPECT_TRUE(Takes(krId, 0, 0));
    }
    // Released here so that the control no longer holds the capture when TearDown deletes it.
    Weve::CWindowMgr::Get().ReleaseCapture(m_pxControl);
}

TEST_F(AlphaMasked, MessageBlockDecidesWhoHandlesAnOpaqueClick)
{
    m_pxControl->AttachScriptObject(&m_xObject);
    EXPECT_TRUE(m_pxControl->GetMessageBlock());
    // Local (25, 8) is pixel (15, 3), on the opaque half.
    EXPECT_TRUE(Takes(UIMsg::sMLDown, 25, 8));
    EXPECT_TRUE(m_xObject.m_asCalls.empty()) << "the default consumes the click";
    m_pxControl->SetAttrib("messageblock", "0");
    EXPECT_FALSE(m_pxControl->GetMessageBlock());
    // The answer is true as before, so only the recorded call shows that the script now handled
    // the click.
    EXPECT_TRUE(Takes(UIMsg::sMLDown, 25, 8));
    EXPECT_EQ(m_xObject.m_asCalls, std::vector<std::string>{"HandleMessage"});
    m_xObject.m_asCalls.clear();
    // Local x 12 is column 2 with alpha 17, so the control answers false before the base control
    // is asked, even with blocking off.
    EXPECT_FALSE(Takes(UIMsg::sMLDown, 12, 8));
    EXPECT_TRUE(m_xObject.m_asCalls.empty()) << "a see-through click goes to the windows below";
    m_pxControl->AttachScriptObject(nullptr);
}

TEST_F(AlphaMasked, WithoutABitmapItIsAPlainStaticControl)
{
    m_pxControl->AttachScriptObject(&m_xObject);
    // SetText drops the bitmap, so the click at (1, 1), which lay outside it, now reaches the
    // script although blocking is still on.
    m_pxControl->SetText("label");
    EXPECT_TRUE(m_pxControl->GetBitmap().IsNull());
    EXPECT_TRUE(Takes(UIMsg::sMLDown, 1, 1));
    EXPECT_EQ(m_xObject.m_asCalls, std::vector<std::string>{"HandleMessage"});
    m_pxControl->AttachScriptObject(nullptr);
    // Names leaving the data folder load nothing.
    m_pxControl->SetAttrib("bitmap", "../../outside.tga");
    // SetText had already cleared the bitmap, so null here shows that the refused name brought in
    // no new one.
    EXPECT_TRUE(m_pxControl->GetBitmap().IsNull());
}
