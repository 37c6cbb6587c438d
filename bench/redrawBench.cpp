// Redraw of a 500-window tree with one dirty rectangle against painting
// every window of the tree unoccluded.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "benchHarness.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaPaintContext.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"

#include <vector>

namespace {

// Builds a tree of 500 windows on a bitmap device and times 20 redraws after a small invalidation
// against 20 passes that paint every window. The window manager drives the first side; the second
// walks a flat list of the same windows.
constexpr int32_t kiRedrawWindows = 500;

}  // namespace

int main()
{
    wefatest::CTestUIPlatform xPlatform;
    xPlatform.m_iNow = 0;
    // The platform has to be set before the first Get, which follows.
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CBitmap xBitmap(1024, 768, true);
    Weve::CBitmapDevice xDevice(xBitmap);
    rxMgr.AddDevice(&xDevice, 0, 0, 1024, 768, nullptr);
    Weve::CWindow* pxDesktop = rxMgr.GetDesktop(0);
    // 20 panels of 24 windows each, in rows and columns over the screen.
    std::vector<Weve::CWindow*> apxWindows{pxDesktop};
    for (int32_t iPanel = 0; iPanel < 20; ++iPanel) {
        auto* pxPanel = new Weve::CWindow();
        pxPanel->SetPos((iPanel % 5) * 200, (iPanel / 5) * 190);
        pxPanel->SetSize(200, 190);
        pxDesktop->AddChild(pxPanel);
        apxWindows.push_back(pxPanel);
        // The desktop, 20 panels and 480 children would make 501 windows, so the limit leaves the
        // last panel with 23 children.
        for (int32_t i = 0; i < 24 && static_cast<int32_t>(apxWindows.size()) < kiRedrawWindows; ++i) {
            auto* pxChild = new Weve::CWindow();
            pxChild->SetPos((i % 6) * 32, (i / 6) * 45);
            pxChild->SetSize(30, 40);
            pxPanel->AddChild(pxChild);
            apxWindows.push_back(pxChild);
        }
    }
    // Untimed first redraw, so the initial painting stays out of the measurement.
    rxMgr.Redraw();

    bench::Report(
        "Redraw 500 windows, 1 rect", "paint all", 5,
        [&] {
            for (int32_t i = 0; i < 20; ++i) {
                xDevice.Invalidate(YRct(210, 200, 260, 250));
                rxMgr.Redraw();
            }
            bench::Keep(xBitmap.GetPixels()[0]);
        },
        [&] {
            for (int32_t i = 0; i < 20; ++i) {
                xDevice.BeginPaint();
                // Parents were added to the list before their children, so children paint over
                // them.
                for (Weve::CWindow* pxWindow : apxWindows) {
                    Weve::CPaintContext xContext(&xDevice);
                    const YPnt xAbs = pxWindow->GetAbsPos();
                    xContext.SetOrigin(xAbs.x, xAbs.y);
                    // The clip is the window's own rectangle; windows covering it are not cut out.
                    xContext.SetClip(pxWindow->GetAbsRect());
                    pxWindow->Paint(xContext);
                }
                xDevice.EndPaint(true);
            }
            bench::Keep(xBitmap.GetPixels()[0]);
        });
    // The device lives on this stack frame, so the manager lets go of it before shutting down.
    rxMgr.RemoveDevice(&xDevice);
    Weve::CWindowMgr::ShutStatic();
    return 0;
}
