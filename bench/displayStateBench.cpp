// The display-state manager's EndPass record sort against std::sort over
// the records themselves with the same comparison, on 20,000 records.
#include "benchHarness.h"
#include "veskCore/veskDrawRecord.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace Vesk;

// Both timed sides start from the same unsorted records: ours fills a vector of pointers and hands
// it to DrawKeys::Sort, while the reference copies the records and moves them whole. Building the
// input is therefore part of both times, and vxRecords itself is never reordered.
int main()
{
    std::mt19937 xRandom(7);
    std::vector<CDrawRecord> vxRecords(20000);
    for (CDrawRecord& rxRecord : vxRecords) {
        // Made-up page addresses, 0x1000 to 0x4000: they serve as sort keys and must not be
        // followed.
        rxRecord.m_pkPage = reinterpret_cast<const CVertexHeapPage*>(uintptr_t(0x1000 * (1 + xRandom() % 4)));
        // Runs from -8 to 55, so negative skeleton numbers are sorted too.
        rxRecord.m_iSkeleton = int32_t(xRandom() % 64) - 8;
        rxRecord.m_iTextureKey = xRandom() % 200;
        rxRecord.m_iStateKey = xRandom() % 50;
    }
    bench::Report(
        "EndPass record sort", "std::sort", 9,
        [&] {
            std::vector<CDrawRecord*> vpxSorted;
            vpxSorted.reserve(vxRecords.size());
            for (CDrawRecord& rxRecord : vxRecords) {
                vpxSorted.push_back(&rxRecord);
            }
            DrawKeys::Sort(vpxSorted);
            bench::Keep(vpxSorted.front()->m_iSkeleton);
        },
        [&] {
            std::vector<CDrawRecord> vxCopy = vxRecords;
            std::sort(vxCopy.begin(), vxCopy.end(), [](const CDrawRecord& p_krA, const CDrawRecord& p_krB) {
                return DrawKeys::Less(&p_krA, &p_krB);
            });
            bench::Keep(vxCopy.front().m_iSkeleton);
        });
    return 0;
}
