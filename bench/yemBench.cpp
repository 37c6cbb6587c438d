// Prints, per operation, the time of YStr and DynArray divided by the time of
// std::string, std::vector and std::sort on the same data in the same run.
#include "DynArray.h"
#include "yStr.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

volatile long long g_iSink = 0;

// Keeps the optimiser from dropping the measured work.
void Keep(long long p_iValue)
{
    g_iSink = g_iSink + p_iValue;
}

template <typename F>
double BestSeconds(F&& p_xRun)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < 5; ++iRound) {
        auto xStart = std::chrono::steady_clock::now();
        p_xRun();
        std::chrono::duration<double> xTime = std::chrono::steady_clock::now() - xStart;
        fBest = std::min(fBest, xTime.count());
    }
    return fBest;
}

template <typename FOurs, typename FStd>
void Report(const char* p_pkName, FOurs&& p_xOurs, FStd&& p_xStd)
{
    double fOurs = BestSeconds(p_xOurs);
    double fStd = BestSeconds(p_xStd);
    std::printf("%-22s ours %9.3f ms  std %9.3f ms  ratio %6.2f\n", p_pkName, fOurs * 1e3, fStd * 1e3,
                fOurs / fStd);
}

std::vector<std::string> MakeWords(int p_iCount)
{
    std::mt19937 xGen(42);
    std::vector<std::string> vWords;
    for (int i = 0; i < p_iCount; ++i) {
        std::string sWord;
        int iLen = 3 + static_cast<int>(xGen() % 30);
        for (int j = 0; j < iLen; ++j) {
            sWord += static_cast<char>('a' + xGen() % 26);
        }
        vWords.push_back(sWord);
    }
    return vWords;
}

void BenchStrings()
{
    const std::vector<std::string> vWords = MakeWords(20000);
    std::vector<YStr> vOurWords;
    for (const std::string& sWord : vWords) {
        vOurWords.emplace_back(sWord.c_str());
    }
    std::vector<YStr> vOurWordsAlt(vOurWords.size());
    for (size_t i = 0; i < vWords.size(); ++i) {
        vOurWordsAlt[i] = YStr(vWords[(i + 1) % vWords.size()].c_str());
    }

    Report("string copy",
           [&] { for (int k = 0; k < 20; ++k) for (const YStr& s : vOurWords) { YStr c(s); Keep(c.GetLength()); } },
           [&] { for (int k = 0; k < 20; ++k) for (const std::string& s : vWords) { std::string c(s); Keep(static_cast<long long>(c.size())); } });
    Report("string append",
           [&] { YStr s; for (const std::string& w : vWords) s.Append(w.c_str()); Keep(s.GetLength()); },
           [&] { std::string s; for (const std::string& w : vWords) s.append(w); Keep(static_cast<long long>(s.size())); });

    YStr sOurText;
    std::string sStdText;
    for (int i = 0; i < 2000; ++i) {
        sOurText.Append(vWords[static_cast<size_t>(i)].c_str());
        sStdText.append(vWords[static_cast<size_t>(i)]);
    }
    Report("string find",
           [&] { for (int i = 0; i < 2000; i += 7) Keep(sOurText.Find(vWords[static_cast<size_t>(i)].c_str(), 0)); },
           [&] { for (int i = 0; i < 2000; i += 7) Keep(static_cast<long long>(sStdText.find(vWords[static_cast<size_t>(i)]))); });
    Report("string compare",
           [&] { for (int k = 0; k < 10; ++k) for (size_t i = 0; i < vOurWords.size(); ++i) Keep(vOurWords[i].Compare(vOurWordsAlt[i].c_str())); },
           [&] { for (int k = 0; k < 10; ++k) for (size_t i = 0; i < vWords.size(); ++i) Keep(vWords[i].compare(vWords[(i + 1) % vWords.size()])); });
}

void BenchArrays()
{
    std::mt19937 xGen(7);
    std::vector<int32_t> vValues(200000);
    for (int32_t& iValue : vValues) {
        iValue = static_cast<int32_t>(xGen());
    }
    Report("array append",
           [&] { DynArray<int32_t> a; for (int32_t v : vValues) a.AddEntry(v); Keep(a.NumEntries()); },
           [&] { std::vector<int32_t> a; for (int32_t v : vValues) a.push_back(v); Keep(static_cast<long long>(a.size())); });
    DynArray<int32_t> aSource;
    for (int32_t v : vValues) {
        aSource.AddEntry(v);
    }
    Report("array sort",
           [&] { DynArray<int32_t> a; a = aSource; a.QSort(0, a.NumEntries() - 1); Keep(a[0]); },
           [&] { std::vector<int32_t> a = vValues; std::sort(a.begin(), a.end()); Keep(a[0]); });
}

}

int main()
{
    std::printf("time of ours / time of the standard library (lower is better)\n");
    BenchStrings();
    BenchArrays();
    return 0;
}
