// The window manager's timers against a std::priority_queue of due times,
// and posting and draining window messages against a std::deque of message
// references.
#include "../Wefa/tests/WefaPlatformStandIn.h"
#include "benchHarness.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"

#include <cstdint>
#include <deque>
#include <queue>
#include <vector>

namespace {

class CBenchWindow : public Weve::CWindow
{
public:
    bool DispatchMessage(const CEvtPointer& p_krMsg) override
    {
        m_iSum += Weve::WefaWordA(p_krMsg);
        return true;
    }
    // Never reset, so it grows over all rounds and both comparisons; it is not a per-round result.
    int64_t m_iSum = 0;
};

constexpr int32_t kiTimers = 10000;
constexpr int32_t kiMessages = 100000;

// Scatters the intervals over 0 to 4999 in a repeatable way. The product is unsigned, so it wraps
// instead of overflowing: index 1 gives 761, index 2 wraps and gives 4226.
int32_t BenchInterval(int32_t p_iIndex)
{
    return static_cast<int32_t>((static_cast<uint32_t>(p_iIndex) * 2654435761u) % 5000u);
}

}  // namespace

int main()
{
    wefatest::CTestUIPlatform xPlatform;
    xPlatform.m_iNow = 0;
    Weve::CWindowMgr::SetNextPlatform(&xPlatform);
    Weve::CWindowMgr& rxMgr = Weve::CWindowMgr::Get();
    auto* pxWindow = new CBenchWindow();

    bench::Report(
        "10,000 timers set+fired", "priority_queue", 5,
        [&] {
            for (int32_t i = 0; i < kiTimers; ++i) {
                pxWindow->SetTimer(BenchInterval(i), false);
            }
            // The longest interval is 4999, so this step makes every timer set above due by the
            // one Tick.
            xPlatform.m_iNow += 5000;
            rxMgr.Tick();
            bench::Keep(pxWindow->m_iSum);
        },
        [&] {
            using SDue = std::pair<uint64_t, int32_t>;
            // std::greater puts the earliest due time on top; equal times come out by index, the
            // second half of the pair.
            std::priority_queue<SDue, std::vector<SDue>, std::greater<SDue>> xHeap;
            for (int32_t i = 0; i < kiTimers; ++i) {
                xHeap.push({xPlatform.m_iNow + static_cast<uint64_t>(BenchInterval(i)), i});
            }
            int64_t iSum = 0;
            std::vector<SDue> axFiring;
            while (!xHeap.empty()) {
                // The entry is copied before pop, which would destroy the one top refers to.
                axFiring.push_back(xHeap.top());
                xHeap.pop();
            }
            for (const SDue& rxDue : axFiring) {
                // A message is built for each due timer, so this side pays for the messages too
                // and not just for the heap.
                CEvtPointer xMsg = Weve::WefaMakeMessage(Weve::UIMsg::sTimer, rxDue.second, 0);
                iSum += Weve::WefaWordA(xMsg);
            }
            bench::Keep(iSum);
        });

    std::vector<CEvtPointer> axMessages;
    for (int32_t i = 0; i < kiMessages; ++i) {
        // Built before the clock runs, so the two sides below time only the queueing and delivery
        // of references.
        axMessages.push_back(Weve::WefaMakeMessage(Weve::UIMsg::sBtnClik, i, 0));
    }
    const Weve::CWindowHandle iHandle = pxWindow->GetHandle();
    bench::Report(
        "100,000 posts+drain", "deque", 5,
        [&] {
            for (const CEvtPointer& rxMsg : axMessages) {
                rxMgr.PostMessage(rxMsg, iHandle);
            }
            rxMgr.Tick();
            bench::Keep(pxWindow->m_iSum);
        },
        [&] {
            std::deque<CEvtPointer> xQueue;
            for (const CEvtPointer& rxMsg : axMessages) {
                xQueue.push_back(rxMsg);
            }
            // Looked up once for the whole queue, so the reference side has no lookup per message.
            Weve::CWindow* pxTarget = rxMgr.GetWindow(iHandle);
            while (!xQueue.empty()) {
                pxTarget->DispatchMessage(xQueue.front());
                xQueue.pop_front();
            }
            bench::Keep(pxWindow->m_iSum);
        });

    delete pxWindow;
    Weve::CWindowMgr::ShutStatic();
    return 0;
}
