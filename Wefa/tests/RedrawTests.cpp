// Redraw and PaintWindowTree against windows that record their Paint and
// PaintOverlay calls with the clip in device coordinates.
#include "WindowTestSupport.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPaintContext.h"

using namespace Weve;
using namespace wefatest;

namespace {

// Recording windows append each paint call to one shared list, which the tests then read for
// order, clip and covered area. SetUp places a 100 by 100 desktop window on a bitmap device, with
// a parent at 10 to 90 in both directions. Tests add children and usually call Dirty, which
// flushes old damage, invalidates one rectangle and redraws. The list and the device's BeginPaint
// counter are cleared just before that, so they describe only the redraw under test.
struct SPaintCall
{
    std::string m_sWindow;
    bool m_bOverlay;
    YRct m_xClip;
};

class CCountingDevice : public CBitmapDevice
{
public:
    using CBitmapDevice::CBitmapDevice;
    // Counts and then forwards to the real device, so painting works as usual while the tests can
    // see how often it was started.
    bool BeginPaint() override
    {
        ++m_iBegins;
        return CBitmapDevice::BeginPaint();
    }
    int32_t m_iBegins = 0;
};

class CPaintRecWindow : public CWindow
{
public:
    CPaintRecWindow(const char* p_pkName, std::vector<SPaintCall>* p_pxLog) : m_sName(p_pkName), m_pxLog(p_pxLog) {}
    void Paint(CPaintContext& p_rxContext) override { Record(p_rxContext, false); }
    void PaintOverlay(CPaintContext& p_rxContext) override { Record(p_rxContext, true); }

private:
    // The clip arrives relative to the window's client area, so the absolute position and client
    // offset are added back. For the parent at 10,10 with no offset, a local clip of 10,10,20,20
    // is stored as 20,20,30,30. This makes clips of different windows comparable.
    void Record(const CPaintContext& p_krContext, bool p_bOverlay)
    {
        const YRct xLocal = p_krContext.GetClipRect();
        const YPnt xAbs = GetAbsPos();
        const YPnt xOffset = GetClientOffset();
        m_pxLog->push_back({m_sName, p_bOverlay,
                            YRct(xLocal.left + xAbs.x + xOffset.x, xLocal.top + xAbs.y + xOffset.y,
                                 xLocal.right + xAbs.x + xOffset.x, xLocal.bottom + xAbs.y + xOffset.y)});
    }
    std::string m_sName;
    std::vector<SPaintCall>* m_pxLog;
};

class Redraw : public CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        m_pxDesktop = Make<CPaintRecWindow>("desk", &m_axPaint);
        Mgr().AddDevice(&m_xDevice, 0, 0, 100, 100, m_pxDesktop);
        m_pxParent = Add(m_pxDesktop, "parent", 10, 10, 80, 80);
        // Paints the damage caused by building the windows, then the records are cleared, so each
        // test starts with an empty dirty region.
        Mgr().Redraw();
        m_axPaint.clear();
        m_xDevice.m_iBegins = 0;
    }
    void TearDown() override
    {
        // The manager was given the address of a fixture member, so the device is taken out before
        // the base class tears down.
        Mgr().RemoveDevice(&m_xDevice);
        CWindowTest::TearDown();
    }
    // Position is relative to p_pxParent: a child at 5,5 in the parent lies at 15,15 on the
    // device. Later additions to the same parent lie above earlier ones.
    CPaintRecWindow* Add(CWindow* p_pxParent, const char* p_pkName, int32_t p_iX, int32_t p_iY, int32_t p_iW,
                         int32_t p_iH)
    {
        CPaintRecWindow* pxWindow = Make<CPaintRecWindow>(p_pkName, &m_axPaint);
        pxWindow->SetPos(p_iX, p_iY);
        pxWindow->SetSize(p_iW, p_iH);
        p_pxParent->AddChild(pxWindow);
        return pxWindow;
    }
    void Dirty(const YRct& p_krRect)
    {
        // Adding, moving or hiding windows leaves damage of its own. Painting it first ensures
        // that the second Redraw sees p_krRect alone.
        Mgr().Redraw();
        m_axPaint.clear();
        m_xDevice.m_iBegins = 0;
        m_xDevice.Invalidate(p_krRect);
        Mgr().Redraw();
    }
    // Picks either Paint or PaintOverlay calls and keeps their order, which is the order the
    // windows were painted in.
    std::vector<std::string> Calls(bool p_bOverlay) const
    {
        std::vector<std::string> asOut;
        for (const SPaintCall& rxCall : m_axPaint) {
            if (rxCall.m_bOverlay == p_bOverlay) {
                asOut.push_back(rxCall.m_sWindow);
            }
        }
        return asOut;
    }

    // Must stay declared before m_xDevice: members are initialised in order of declaration, and
    // the device is built on this bitmap.
    CBitmap m_xBitmap{100, 100, true};
    CCountingDevice m_xDevice{m_xBitmap};
    std::vector<SPaintCall> m_axPaint;
    CPaintRecWindow* m_pxDesktop = nullptr;
    CPaintRecWindow* m_pxParent = nullptr;
};

TEST_F(Redraw, OpaqueChildHidesParentAndLowerSiblings)
{
    Add(m_pxParent, "low", 5, 5, 40, 40);
    // Covers 10 to 60 on the device, so the dirty square 20 to 30 lies wholly inside it and
    // nothing beneath needs to paint there.
    Add(m_pxParent, "top", 0, 0, 50, 50);
    Dirty(YRct(20, 20, 30, 30));
    EXPECT_EQ(Calls(false), std::vector<std::string>{"top"});
    const std::vector<std::string> asOverlay = Calls(true);
    // Being covered saves the parent its Paint but not its PaintOverlay, while the covered sibling
    // gets neither.
    EXPECT_NE(std::find(asOverlay.begin(), asOverlay.end(), "parent"), asOverlay.end());
    EXPECT_EQ(std::find(asOverlay.begin(), asOverlay.end(), "low"), asOverlay.end());
    for (const SPaintCall& rxCall : m_axPaint) {
        EXPECT_EQ(rxCall.m_xClip, YRct(20, 20, 30, 30)) << rxCall.m_sWindow;
    }
}

TEST_F(Redraw, TransparentChildPaintsAfterItsParent)
{
    CPaintRecWindow* pxChild = Add(m_pxParent, "glass", 0, 0, 50, 50);
    pxChild->SetTransparent(true);
    Dirty(YRct(20, 20, 30, 30));
    // A transparent child hides nothing, so the parent has to paint first and the child on top;
    // the comparison is sensitive to that order.
    EXPECT_EQ(Calls(false), (std::vector<std::string>{"parent", "glass"}));
}

TEST_F(Redraw, HiddenChildTakesNoPart)
{
    CPaintRecWindow* pxChild = Add(m_pxParent, "hidden", 0, 0, 50, 50);
    pxChild->SetVisible(false);
    Dirty(YRct(20, 20, 30, 30));
    EXPECT_EQ(Calls(false), std::vector<std::string>{"parent"});
}

TEST_F(Redraw, PartlyCoveredRectSplitsAndChildIsClippedToParent)
{
    // The child sticks out of the parent (10..90) on the right.
    Add(m_pxParent, "out", 60, 0, 40, 20);
    Dirty(YRct(0, 0, 100, 100));
    YRct xChildClip;
    int32_t iParentArea = 0;
    int32_t iDeskArea = 0;
    for (const SPaintCall& rxCall : m_axPaint) {
        const int32_t iArea =
            (rxCall.m_xClip.right - rxCall.m_xClip.left) * (rxCall.m_xClip.bottom - rxCall.m_xClip.top);
        if (rxCall.m_bOverlay) {
            // Overlay calls would count the same pixels again and spoil the sums.
            continue;
        }
        if (rxCall.m_sWindow == "out") {
            xChildClip = rxCall.m_xClip;
        } else if (rxCall.m_sWindow == "parent") {
            // A partly covered window may be painted in several pieces, so the areas are added up.
            // The parent's come to 6400 - 400 = 6000 and the desktop's to 10000 - 6400 = 3600; a
            // gap or an overlap would change the total.
            iParentArea += iArea;
        } else {
            iDeskArea += iArea;
        }
    }
    EXPECT_EQ(xChildClip, YRct(70, 10, 90, 30));
    // The parent paints its area less what the child covers inside it; the desktop the rest.
    EXPECT_EQ(iParentArea, 80 * 80 - 20 * 20);
    EXPECT_EQ(iDeskArea, 100 * 100 - 80 * 80);
    // However many pieces are painted, the device is started once for the whole redraw.
    EXPECT_EQ(m_xDevice.m_iBegins, 1);
    EXPECT_EQ(m_xDevice.GetDirtyRegion().NumRects(), 0);
}

TEST_F(Redraw, EmptyRegionTouchesNoDevice)
{
    Mgr().Redraw();
    EXPECT_EQ(m_xDevice.m_iBegins, 0);
    EXPECT_TRUE(m_axPaint.empty());
}

}  // namespace

TEST_F(Redraw, InvalidationOutsideTheScreenLeavesNoDirtyArea)
{
    // Redraw cleared the region; the device shows 100 x 100.
    CPaintRecWindow* pxLong = Add(m_pxDesktop, "long", 90, 20, 40, 1000);
    Mgr().Redraw();
    struct SCase
    {
        const char* m_pkWhat;
        YRct m_xRect;
        int32_t m_iRects;
    };
    // The first rectangle starts at 200, already below the screen before the window's own offset
    // is added, and must leave nothing. The second is the window's full size, of which one
    // rectangle remains.
    const SCase axCases[] = {
        {"all off the screen", YRct(0, 200, 40, 900), 0},
        {"partly on it", YRct(0, 0, 40, 1000), 1},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkWhat);
        pxLong->InvalidateWindow(krCase.m_xRect);
        YRectList& rxDirty = m_xDevice.GetDirtyRegion();
        ASSERT_EQ(rxDirty.NumRects(), krCase.m_iRects);
        YRct xRect;
        int32_t iPos = 0;
        rxDirty.BeginIter(iPos);
        while (rxDirty.Next(iPos, xRect)) {
            EXPECT_LE(xRect.right, 100);
            EXPECT_LE(xRect.bottom, 100);
        }
        // Empties the region, so that the next case counts only its own rectangles.
        Mgr().Redraw();
    }
}
