// Prints, per operation, the time of YStr and DynArray divided by the time of
// std::string, std::vector and std::sort on the same data in the same run.
#include "benchHarness.h"
#include "yem/DynArray.h"
#include "yem/yStartUp.h"
#include "yem/yStr.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the in-house string and array classes against their standard counterparts on the same
// generated data. Words of 3 to 32 lower-case letters come from a fixed seed, so each run works on
// the same input. Shared inputs are built before each comparison, and each timed body passes a
// result to Keep so that its work is not optimised away. Start-up comes first in main, before any
// of the strings are made.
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
        // Pairs each word with its successor, and the last with the first: index 19999 takes word
        // 0. The compare test thus works on separate buffers with mostly different text.
        vOurWordsAlt[i] = YStr(vWords[(i + 1) % vWords.size()].c_str());
    }

    bench::Report(
        "string copy", "std", 5,
        [&] {
            // 20 passes over 20000 words make 400,000 copies, each destroyed at once, so
            // construction and release are both timed.
            for (int k = 0; k < 20; ++k)
                for (const YStr& s : vOurWords) {
                    YStr c(s);
                    bench::Keep(c.GetLength());
                }
        },
        [&] {
            for (int k = 0; k < 20; ++k)
                for (const std::string& s : vWords) {
                    std::string c(s);
                    bench::Keep(static_cast<long long>(c.size()));
                }
        });
    bench::Report(
        "string append", "std", 5,
        [&] {
            YStr s;
            // The string starts empty in each round, so growing the buffer is part of the cost.
            // This side is handed a bare character pointer, while the standard side gets a
            // std::string that knows its length.
            for (const std::string& w : vWords)
                s.Append(w.c_str());
            bench::Keep(s.GetLength());
        },
        [&] {
            std::string s;
            for (const std::string& w : vWords)
                s.append(w);
            bench::Keep(static_cast<long long>(s.size()));
        });

    YStr sOurText;
    std::string sStdText;
    for (int i = 0; i < 2000; ++i) {
        // Takes the first 2000 words, well within the 20000 made above.
        sOurText.Append(vWords[static_cast<size_t>(i)].c_str());
        sStdText.append(vWords[static_cast<size_t>(i)]);
    }
    bench::Report(
        "string find", "std", 5,
        [&] {
            // Every seventh word gives 286 searches. Each word was appended to the text, so every
            // search succeeds, at the latest at the word's own position; later words tend to need
            // a longer scan.
            for (int i = 0; i < 2000; i += 7)
                bench::Keep(sOurText.Find(vWords[static_cast<size_t>(i)].c_str(), 0));
        },
        [&] {
            for (int i = 0; i < 2000; i += 7)
                bench::Keep(static_cast<long long>(sStdText.find(vWords[static_cast<size_t>(i)])));
        });
    bench::Report(
        "string compare", "std", 5,
        [&] {
            for (int k = 0; k < 10; ++k)
                for (size_t i = 0; i < vOurWords.size(); ++i)
                    bench::Keep(vOurWords[i].Compare(vOurWordsAlt[i].c_str()));
        },
        [&] {
            for (int k = 0; k < 10; ++k)
                for (size_t i = 0; i < vWords.size(); ++i)
                    bench::Keep(vWords[i].compare(vWords[(i + 1) % vWords.size()]));
        });
}

// Uses 200,000 values from a fixed seed; the cast from unsigned makes about half of them negative,
// so the sort sees both signs.
void BenchArrays()
{
    std::mt19937 xGen(7);
    std::vector<int32_t> vValues(200000);
    for (int32_t& iValue : vValues) {
        iValue = static_cast<int32_t>(xGen());
    }
    bench::Report(
        "array append", "std", 5,
        [&] {
            // A new array each round with no space reserved, as on the standard side, so both pay
            // for their growth.
            DynArray<int32_t> a;
            for (int32_t v : vValues)
                a.AddEntry(v);
            bench::Keep(a.NumEntries());
        },
        [&] {
            std::vector<int32_t> a;
            for (int32_t v : vValues)
                a.push_back(v);
            bench::Keep(static_cast<long long>(a.size()));
        });
    DynArray<int32_t> aSource;
    for (int32_t v : vValues) {
        aSource.AddEntry(v);
    }
    bench::Report(
        "array sort", "std", 5,
        [&] {
            DynArray<int32_t> a;
            // Sorting works in place, so each round needs a fresh unsorted copy; without it, later
            // rounds would sort sorted data. The standard side makes the same copy inside its
            // timed part.
            a = aSource;
            // The second bound is the index of the last entry, here 199999, not one past it as
            // with std::sort.
            a.QSort(0, a.NumEntries() - 1);
            bench::Keep(a[0]);
        },
        [&] {
            std::vector<int32_t> a = vValues;
            std::sort(a.begin(), a.end());
            bench::Keep(a[0]);
        });
}

}  // namespace

int main()
{
    YStartUp();
    std::printf("time of ours / time of the standard library (lower is better)\n");
    BenchStrings();
    BenchArrays();
    return 0;
}
