// The script hash tables (256 sorted buckets, a form the archive fixes)
// against std::unordered_map on the same keys: insert, look-up, remove.
#include "benchHarness.h"
#include "zslHashTable.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kiHashBenchRounds = 5;

// Makes the same keys on every run, using a linear congruential generator whose unsigned
// arithmetic wraps modulo 2^32. The first key is (12345 * 1664525 + 1013904223) mod 2^32 =
// 87628868. The generator runs through all 2^32 states before repeating, so the keys of one list
// are distinct.
std::vector<int32_t> HashBenchIntKeys(int32_t p_iCount)
{
    std::vector<int32_t> viKeys;
    uint32_t iState = 12345;
    for (int32_t i = 0; i < p_iCount; ++i) {
        iState = iState * 1664525u + 1013904223u;
        // States above the int32_t maximum become negative keys, so both signs occur.
        viKeys.push_back(static_cast<int32_t>(iState));
    }
    return viKeys;
}

// Times insert, look-up and remove for one pair of containers. TABLE and MAP are named by the
// caller, while KEY comes last so that it is deduced from the key list.
template <class TABLE, class MAP, class KEY>
void HashBenchRun(const char* p_pkName, const std::vector<KEY>& p_kvKeys)
{
    char acName[64];
    std::snprintf(acName, sizeof acName, "%s insert %zu", p_pkName, p_kvKeys.size());
    bench::Report(
        acName, "unordered_map", kiHashBenchRounds,
        [&] {
            // The table is built inside the timed function, so its construction and destruction
            // count as part of the insert time, as they do for the map below.
            TABLE xTable;
            for (const KEY& rkKey : p_kvKeys) {
                xTable.Set(rkKey, 1);
            }
            bench::Keep(xTable.GetBucket(0).NumEntries());
        },
        [&] {
            MAP xMap;
            for (const KEY& rkKey : p_kvKeys) {
                xMap[rkKey] = 1;
            }
            bench::Keep(static_cast<long long>(xMap.size()));
        });
    // Filled once outside the timing and shared by the look-up rounds, which change neither
    // container.
    TABLE xTable;
    MAP xMap;
    for (const KEY& rkKey : p_kvKeys) {
        xTable.Set(rkKey, 1);
        xMap[rkKey] = 1;
    }
    std::snprintf(acName, sizeof acName, "%s look-up %zu", p_pkName, p_kvKeys.size());
    bench::Report(
        acName, "unordered_map", kiHashBenchRounds,
        [&] {
            long long iFound = 0;
            for (const KEY& rkKey : p_kvKeys) {
                // The comparison adds 1 per hit. Every key was inserted above, so only successful
                // look-ups are measured.
                iFound += xTable.FindEntry(rkKey) != nullptr;
            }
            bench::Keep(iFound);
        },
        [&] {
            long long iFound = 0;
            for (const KEY& rkKey : p_kvKeys) {
                iFound += xMap.find(rkKey) != xMap.end();
            }
            bench::Keep(iFound);
        });
    std::snprintf(acName, sizeof acName, "%s remove %zu", p_pkName, p_kvKeys.size());
    // Each round removes from a fresh copy filled outside the timing.
    double fOurs = 1e30;
    double fRef = 1e30;
    for (int iRound = 0; iRound < kiHashBenchRounds; ++iRound) {
        TABLE xCopy;
        MAP xMapCopy;
        for (const KEY& rkKey : p_kvKeys) {
            xCopy.Set(rkKey, 1);
            xMapCopy[rkKey] = 1;
        }
        // A single pass per copy, because a second one would find the keys already gone. The
        // minimum over the rounds is kept instead.
        fOurs = std::min(fOurs, bench::BestSeconds(1, [&] {
                             for (const KEY& rkKey : p_kvKeys) {
                                 xCopy.Remove(rkKey);
                             }
                         }));
        fRef = std::min(fRef, bench::BestSeconds(1, [&] {
                            for (const KEY& rkKey : p_kvKeys) {
                                xMapCopy.erase(rkKey);
                            }
                        }));
    }
    bench::PrintRatio(acName, "unordered_map", fOurs, fRef);
}

// Hashes the key's characters through a temporary std::string, so the map's string timings include
// making that copy. Keys that SHashBenchYStrEq calls equal must hash alike.
struct SHashBenchYStrHash
{
    size_t operator()(const YStr& p_krKey) const { return std::hash<std::string>()(p_krKey.c_str()); }
};
struct SHashBenchYStrEq
{
    bool operator()(const YStr& p_krA, const YStr& p_krB) const { return p_krA.Compare(p_krB.c_str()) == 0; }
};

}  // namespace

int main()
{
    for (int32_t iCount : {10000, 100000}) {
        std::vector<int32_t> viKeys = HashBenchIntKeys(iCount);
        HashBenchRun<CZslHashIntInt, std::unordered_map<int32_t, int32_t>>("int keys", viKeys);
        std::vector<YStr> vsKeys;
        for (int32_t iKey : viKeys) {
            // The decimal text of the integer keys, so the string keys are distinct as well.
            vsKeys.emplace_back(std::to_string(iKey).c_str());
        }
        HashBenchRun<CZslHashStringInt, std::unordered_map<YStr, int32_t, SHashBenchYStrHash, SHashBenchYStrEq>>(
            "string keys", vsKeys);
    }
    return 0;
}
