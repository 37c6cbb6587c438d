#pragma once
// Shared timing harness of the benchmarks: best of a few rounds, printed as
// the ratio of our time to the reference's time from the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

inline volatile long long g_iSink = 0;

// Keeps the optimiser from dropping the measured work.
inline void Keep(long long p_iValue)
{
    g_iSink = g_iSink + p_iValue;
}

template <typename F>
double BestSeconds(int p_iRounds, F&& p_xRun)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < p_iRounds; ++iRound) {
        auto xStart = std::chrono::steady_clock::now();
        p_xRun();
        std::chrono::duration<double> xTime = std::chrono::steady_clock::now() - xStart;
        fBest = std::min(fBest, xTime.count());
    }
    return fBest;
}

inline void PrintRatio(const char* p_pkName, const char* p_pkRefName, double p_fOurs, double p_fRef)
{
    std::printf("%-26s ours %9.3f ms  %s %9.3f ms  ratio %6.2f\n", p_pkName, p_fOurs * 1e3, p_pkRefName, p_fRef * 1e3,
                p_fOurs / p_fRef);
}

// Times both runs and prints ours / reference.
template <typename FOurs, typename FRef>
void Report(const char* p_pkName, const char* p_pkRefName, int p_iRounds, FOurs&& p_xOurs, FRef&& p_xRef)
{
    const double fOurs = BestSeconds(p_iRounds, p_xOurs);
    const double fRef = BestSeconds(p_iRounds, p_xRef);
    PrintRatio(p_pkName, p_pkRefName, fOurs, fRef);
}

}  // namespace bench
