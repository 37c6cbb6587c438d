// Word wrap of a 16 KB text without line feeds in a 300-pixel extended
// label against measuring the whole text once with the skin's text width.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "benchHarness.h"
#include "wefa/wefaBitmap.h"
#include "wefa/wefaBitmapDevice.h"
#include "wefa/wefaStaticCtrl.h"
#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"

#include <cstdio>
#include <string>

namespace {

// Puts a window manager on a test platform, gives it a 640 x 480 bitmap device, and hangs one
// word-wrapping label on that device's desktop. The sample text goes to both sides: the label gets
// it to wrap into lines, while the default skin measures the same string as a single run. The
// platform is set before the manager is first fetched.
constexpr int kiWrapBenchRounds = 7;
constexpr size_t kiWrapBenchBytes = 16 * 1024;

YStr WrapBenchText()
{
    static const char* const kapkWords[] = {"The ",  "quick, ", "brown ", "fox ", "jumps ",
                                            "over ", "the ",    "lazy ",  "dog. "};
    std::string sText;
    // The length is tested before each word, so the text runs slightly over: 356 rounds of the
    // 46-byte list give 16376 bytes, then "The " and "quick, " bring it to 16387.
    for (size_t i = 0; sText.size() < kiWrapBenchBytes; ++i) {
        sText += kapkWords[i % (sizeof(kapkWords) / sizeof(kapkWords[0]))];
    }
    return YStr(sText.c_str());
}

}  // namespace

int main()
{
    wefatest::CTestUIPlatform xPlatform;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    Weve::CBitmap xBitmap(640, 480, true);
    Weve::CBitmapDevice xDevice(xBitmap);
    rxMgr.AddDevice(&xDevice, 0, 0, 640, 480, nullptr);
    auto* pxLabel = new Weve::CStaticCtrlEx();
    rxMgr.GetDesktop(0)->AddChild(pxLabel);
    pxLabel->SetSize(300, 400);
    pxLabel->UpdateVisualization();
    pxLabel->SetWordWrap(true);
    const YStr sText = WrapBenchText();
    pxLabel->SetText(sText);
    const Weve::CVisualization* pxSkin =
        Weve::CVisualizationMgr::Get().GetVisualization(&xDevice, rxMgr.GetDefaultVisualization());
    bench::Report(
        "wrap 16 KB in 300 px", "measure it once", kiWrapBenchRounds,
        [&] { bench::Keep(pxLabel->GetAutoSizeHeight() + static_cast<long long>(pxLabel->GetLines().size())); },
        [&] { bench::Keep(pxSkin != nullptr ? pxSkin->GetTextWidth(&xDevice, 0, sText) : 0); });
    std::printf("lines %d\n", static_cast<int>(pxLabel->GetLines().size()));
    // The label goes before the device, and the manager is shut while the platform, a local, still
    // exists.
    delete pxLabel;
    rxMgr.RemoveDevice(&xDevice);
    Weve::CWindowMgr::ShutStatic();
    return 0;
}
