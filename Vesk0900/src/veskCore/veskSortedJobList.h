#pragma once
// Depth-sorted job lists of the render manager: renderers of transparent
// things insert (depth, job) pairs during the frame; the merge hands the
// jobs back far to near to each list's owner.
#include <cstdint>
#include <vector>

namespace Vesk {

class CRenderJobStream;

// Draws one job of its owner through the shared job stream.
using SortedJobCallback = void (*)(void* p_pOwner, int32_t p_iJob, CRenderJobStream* p_pxStream);

class CSortedJobList
{
public:
    static constexpr int32_t kiMaxPairs = 512;

    struct SPair
    {
        float m_fDepth;
        int32_t m_iJob;
    };

    // The capacity is bounded by kiMaxPairs.
    void SetCapacity(int32_t p_iCapacity);
    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetCount() const { return m_iCount; }
    const SPair& GetPair(int32_t p_iIndex) const { return m_vxPairs[p_iIndex]; }

    // The job index for the new pair: the next unused one, or the one of the
    // farthest pair it displaces from a full list; -1 when the list is full
    // and the pair is not nearer than its farthest, or holds no pair at all.
    int32_t Insert(float p_fDepth);
    void Clear();

    void* m_pOwner = nullptr;
    SortedJobCallback m_pfCallback = nullptr;
    int32_t m_iCursor = 0;

private:
    int32_t Position(float p_fDepth) const;

    int32_t m_iCapacity = 0;
    int32_t m_iCount = 0;
    SPair m_vxPairs[kiMaxPairs] = {};
};

// Delivers the pairs of all lists farthest first (ties to the lower list);
// pairs at depth 0.0 or nearer are never delivered. Empties every list.
void MergeSortedJobs(std::vector<CSortedJobList>& p_rvxLists, CRenderJobStream* p_pxStream);

}  // namespace Vesk
