// The object renderer's replay order of deferred stream records against
// std::sort of the same number of 64-bit keys, same run: 10,000 records
// over 200 materials (some with a party-colour top byte) and random keys.
#include "benchHarness.h"
#include "veskGfx/veskObjDeferred.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

int main()
{
    constexpr int kiRecords = 10000;
    std::mt19937 xRandom(7);
    std::vector<Vesk::SDeferredStream> vxRecords(kiRecords);
    std::vector<unsigned long long> viKeys(kiRecords);
    for (int i = 0; i < kiRecords; ++i) {
        Vesk::SDeferredStream& rxRec = vxRecords[size_t(i)];
        rxRec.m_iMaterial = int32_t(xRandom() % 200u | (xRandom() % 4u == 0 ? 0x16000000u : 0u));
        rxRec.m_iKeyLo = xRandom();
        rxRec.m_iKeyHi = xRandom() % 4u;
        viKeys[size_t(i)] = (static_cast<unsigned long long>(xRandom()) << 32) | xRandom();
    }
    // The renderer keeps its order's storage from pass to pass.
    Vesk::CDeferredOrder xOrder;
    bench::Report(
        "deferred record sort", "std::sort u64", 20,
        [&] {
            const std::vector<const Vesk::SDeferredStream*>& vpkSorted = xOrder.Sort(vxRecords);
            bench::Keep(vpkSorted.front()->m_iMaterial);
        },
        [&] {
            std::vector<unsigned long long> viCopy = viKeys;
            std::sort(viCopy.begin(), viCopy.end());
            bench::Keep(static_cast<long long>(viCopy.front()));
        });
    return 0;
}
