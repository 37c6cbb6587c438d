// Prints the time of the message pool and the event queue divided by the
// time of plain new/delete and std::deque on the same work in the same run.
#include "benchHarness.h"
#include "yem/yEvtQueue.h"
#include "yem/yMsgBlock.h"
#include "yem/yMsgPool.h"
#include "yem/yStartUp.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <new>
#include <random>
#include <vector>

namespace {

// One step of churn: free the live block in slot m_iSlot, then allocate
// m_iBytes into it.
struct ChurnStep
{
    // Always below the p_iLive given to MakeChurn; RunChurn has to be called with the same number,
    // as it indexes its arrays with this.
    uint32_t m_iSlot;
    uint32_t m_iBytes;
};

// Mostly one-slot messages, some strings, few large blocks, like real traffic.
std::vector<ChurnStep> MakeChurn(uint32_t p_iLive, int p_iSteps)
{
    // The constant seed makes every run replay the same traffic.
    std::mt19937 xGen(5);
    std::vector<ChurnStep> vxSteps;
    for (int i = 0; i < p_iSteps; ++i) {
        uint32_t iRoll = xGen() % 100;
        // Rolls 0..69 give 32 bytes, 70..96 give 33..232, and 97..99 give 300..1999: shares of 70,
        // 27 and 3 percent.
        uint32_t iBytes = iRoll < 70 ? 32 : (iRoll < 97 ? 33 + xGen() % 200 : 300 + xGen() % 1700);
        vxSteps.push_back({static_cast<uint32_t>(xGen() % p_iLive), iBytes});
    }
    return vxSteps;
}

// Replays the steps through whichever allocator pair it is given, so the pool and operator new see
// identical sequences. A slot is freed just before it is refilled, which keeps at most p_iLive
// blocks alive.
template <typename FAlloc, typename FFree>
void RunChurn(const std::vector<ChurnStep>& p_krSteps, uint32_t p_iLive, FAlloc&& p_xAlloc, FFree&& p_xFree)
{
    std::vector<void*> vpLive(p_iLive, nullptr);
    // The size is remembered for each slot because the pool's Free takes it along with the
    // pointer.
    std::vector<uint32_t> viBytes(p_iLive, 0);
    for (const ChurnStep& krStep : p_krSteps) {
        if (vpLive[krStep.m_iSlot] != nullptr) {
            p_xFree(vpLive[krStep.m_iSlot], viBytes[krStep.m_iSlot]);
        }
        vpLive[krStep.m_iSlot] = p_xAlloc(krStep.m_iBytes);
        viBytes[krStep.m_iSlot] = krStep.m_iBytes;
        // Using the address keeps the compiler from dropping an allocation whose memory is never
        // written.
        bench::Keep(static_cast<long long>(reinterpret_cast<uintptr_t>(vpLive[krStep.m_iSlot]) & 1));
    }
    // Returns what is still live, so each round begins with nothing allocated.
    for (uint32_t i = 0; i < p_iLive; ++i) {
        if (vpLive[i] != nullptr) {
            p_xFree(vpLive[i], viBytes[i]);
        }
    }
}

void BenchPool()
{
    for (uint32_t iLive : {64u, 4096u}) {
        const std::vector<ChurnStep> vxSteps = MakeChurn(iLive, 400000);
        // Built once per live count and outside the timing, so the rounds share one pool.
        CMsgBlockPool xPool;
        char vcName[64];
        std::snprintf(vcName, sizeof(vcName), "pool churn, %u live", iLive);
        bench::Report(
            vcName, "std", 5,
            [&] {
                RunChurn(
                    vxSteps, iLive, [&](uint32_t n) { return xPool.Alloc(n); },
                    [&](void* p, uint32_t n) { xPool.Free(p, n); });
            },
            [&] {
                RunChurn(
                    vxSteps, iLive, [](uint32_t n) { return ::operator new(n); },
                    [](void* p, uint32_t) { ::operator delete(p); });
            });
    }
}

void BenchQueue()
{
    // The 256 messages are made beforehand, and both queues pass round the same pointers; no
    // message allocation is timed.
    std::vector<CEvtPointer> vxEvents;
    for (int32_t i = 0; i < 256; ++i) {
        vxEvents.push_back(CEvtPointer(AllocMessageInts(CEvtClass("sMMove"), i, 0, 0)));
    }
    // Bursts of growing length: a window's ring during busy frames.
    auto xOurs = [&] {
        CEvtQueue xQueue;
        CEvtPointer xOut;
        for (int iRound = 0; iRound < 4000; ++iRound) {
            // Bursts run from 1 to 200 and start over, 20 times in 4,000 rounds, which makes
            // 402,000 events per run.
            const int iBurst = 1 + iRound % 200;
            for (int i = 0; i < iBurst; ++i) {
                xQueue.Push(vxEvents[static_cast<size_t>(i & 255)]);
            }
            // Drained completely before the next burst, so the queue never holds more than 200
            // events.
            while (xQueue.PopEvent(xOut)) {
                bench::Keep(xOut->GetInt32A());
            }
        }
    };
    auto xStd = [&] {
        // Created inside the run, like the queue above, so both sides pay for growing from empty
        // each time.
        std::deque<CEvtPointer> xQueue;
        CEvtPointer xOut;
        for (int iRound = 0; iRound < 4000; ++iRound) {
            const int iBurst = 1 + iRound % 200;
            for (int i = 0; i < iBurst; ++i) {
                xQueue.push_back(vxEvents[static_cast<size_t>(i & 255)]);
            }
            while (!xQueue.empty()) {
                xOut = std::move(xQueue.front());
                xQueue.pop_front();
                bench::Keep(xOut->GetInt32A());
            }
        }
    };
    bench::Report("queue push/pop bursts", "std", 5, xOurs, xStd);
}

}  // namespace

int main()
{
    // Runs before any pool or event is created.
    YStartUp();
    std::printf("time of ours / time of the standard library (lower is better)\n");
    BenchPool();
    BenchQueue();
    return 0;
}
