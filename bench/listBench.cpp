// The list box: 5,000 rows added and laid out once against pushing the same
// texts into a vector and measuring each once; painting a 10,000-row list
// scrolled to its middle against painting a 20-row list of the same size.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "benchHarness.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaList.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kiListBenchRounds = 7;
// Row count of the add-and-layout comparison only; the painting comparison passes its own 10,000
// and 20.
constexpr int32_t kiListBenchRows = 5000;
constexpr int32_t kiListBenchPaints = 50;

// The texts are formatted before timing starts, so both sides pay only for storing and measuring
// them.
std::vector<YStr> ListBenchTexts()
{
    std::vector<YStr> asTexts;
    for (int32_t i = 0; i < kiListBenchRows; ++i) {
        asTexts.push_back(YStr::Create("unit %d of the list", i));
    }
    return asTexts;
}

// A list of that many rows, alone on the desktop, its middle row shown.
Weve::CList* ListBenchPainted(Weve::CWindow* p_pxDesktop, int32_t p_iRows)
{
    // The caller deletes the list; main does so once the painting rounds are over.
    auto* pxList = new Weve::CList(YPnt(0, 0));
    p_pxDesktop->AddChild(pxList);
    pxList->SetSize(300, 400);
    pxList->UpdateVisualization();
    for (int32_t i = 0; i < p_iRows; ++i) {
        pxList->AddItem(YStr::Create("row %d", i));
    }
    // Row 5,000 of 10,000, or row 10 of 20. The selection has to be set before ShowSelection can
    // bring it into view.
    pxList->Select(p_iRows / 2);
    pxList->ShowSelection(true);
    // The pending layout is done here, so it does not fall into the first timed paint.
    pxList->OnUpdateContent();
    // Both lists share one desktop. Each stays hidden except while ListBenchPaint measures it,
    // otherwise one would be painted during the other's rounds.
    pxList->SetVisible(false);
    return pxList;
}

void ListBenchPaint(Weve::CWindowMgr& p_rxMgr, Weve::CBitmapDevice& p_rxDevice, Weve::CList* p_pxList)
{
    p_pxList->SetVisible(true);
    for (int32_t i = 0; i < kiListBenchPaints; ++i) {
        // Everything is marked dirty before each redraw, so that all 50 passes paint the list in
        // full.
        p_rxDevice.InvalidateAll();
        p_rxMgr.Redraw();
    }
    p_pxList->SetVisible(false);
    bench::Keep(p_pxList->GetFirstVisibleRow());
}

}  // namespace

int main()
{
    wefatest::CTestUIPlatform xPlatform;
    // The platform is handed over before the first Get, so that the manager has it when it comes
    // into being.
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CBitmap xBitmap(640, 480, true);
    Weve::CBitmapDevice xDevice(xBitmap);
    rxMgr.AddDevice(&xDevice, 0, 0, 640, 480, nullptr);
    Weve::CWindow* pxDesktop = rxMgr.GetDesktop(0);
    const Weve::CVisualization* pxSkin =
        Weve::CVisualizationMgr::Get().GetVisualization(&xDevice, rxMgr.GetDefaultVisualization());
    const std::vector<YStr> asTexts = ListBenchTexts();
    bench::Report(
        "5000 AddItem + layout", "vector + measure", kiListBenchRounds,
        [&] {
            auto* pxList = new Weve::CList(YPnt(0, 0));
            // The list is attached and given its visualization before rows arrive, the same order
            // as in ListBenchPainted.
            pxDesktop->AddChild(pxList);
            pxList->UpdateVisualization();
            for (const YStr& krText : asTexts) {
                pxList->AddItem(krText);
            }
            pxList->OnUpdateContent();
            bench::Keep(pxList->GetTrueClientSize().y);
            // Deleting inside the round is part of the measured time and leaves the desktop empty
            // for the next round.
            delete pxList;
        },
        [&] {
            std::vector<YStr> asCopy;
            long long iWidth = 0;
            for (const YStr& krText : asTexts) {
                asCopy.push_back(krText);
                // With no skin the width counts as 0, and the reference then times little more
                // than the copying.
                iWidth += pxSkin != nullptr ? pxSkin->GetTextWidth(&xDevice, Weve::FONT_TextBox, krText) : 0;
            }
            bench::Keep(iWidth + static_cast<long long>(asCopy.size()));
        });
    // Target: at most 1.5.
    Weve::CList* pxLong = ListBenchPainted(pxDesktop, 10000);
    Weve::CList* pxShort = ListBenchPainted(pxDesktop, 20);
    bench::Report(
        "paint 10000 rows at the middle", "paint 20 rows", kiListBenchRounds,
        [&] { ListBenchPaint(rxMgr, xDevice, pxLong); }, [&] { ListBenchPaint(rxMgr, xDevice, pxShort); });
    // The lists go before the device and the window manager they were shown through.
    delete pxLong;
    delete pxShort;
    rxMgr.RemoveDevice(&xDevice);
    Weve::CWindowMgr::ShutStatic();
    return 0;
}
