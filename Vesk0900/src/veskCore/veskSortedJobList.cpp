/*
 * Keeps a bounded array of (depth, job) pairs in ascending depth, so the farthest pair is last and
 * is the one to go when the list is full. Insert returns the job index for the caller's data;
 * MergeSortedJobs then walks all lists from their far ends, calls the owners back and empties the
 * lists. SetCapacity has to come before the first Insert, since the initial capacity of 0 refuses
 * every pair.
 */
#include "veskCore/veskSortedJobList.h"

#include <cstring>

namespace Vesk {

void CSortedJobList::SetCapacity(int32_t p_iCapacity)
{
    m_iCapacity = p_iCapacity < kiMaxPairs ? p_iCapacity : kiMaxPairs;
}

void CSortedJobList::Clear()
{
    m_iCount = 0;
    m_iCursor = 0;
}

// Binary search for the insert index; an equal depth returns the index of the pair found, so the
// new pair goes in front of it. With depths 1, 3 and 5, depth 4 probes index 1, then 2, and
// returns 2.
int32_t CSortedJobList::Position(float p_fDepth) const
{
    int32_t iLo = 0;
    int32_t iHi = m_iCount - 1;
    int32_t iMid = 0;
    while (iLo <= iHi) {
        iMid = (iLo + iHi) / 2;
        const float fMid = m_vxPairs[iMid].m_fDepth;
        if (fMid == p_fDepth) {
            return iMid;
        }
        if (p_fDepth > fMid) {
            iLo = iMid + 1;
        } else {
            iHi = iMid - 1;
        }
    }
    int32_t iPos = iMid;
    if (p_fDepth > m_vxPairs[iMid].m_fDepth) {
        iPos = iMid + 1;
    } else if (iMid > 0 && p_fDepth <= m_vxPairs[iMid - 1].m_fDepth) {
        iPos = iMid - 1;
    }
    return iPos < 0 ? 0 : (iPos > m_iCount ? m_iCount : iPos);
}

int32_t CSortedJobList::Insert(float p_fDepth)
{
    // An empty list has no farthest pair to compare with.
    if (m_iCapacity <= 0) {
        return -1;
    }
    int32_t iJob = m_iCount;
    if (m_iCount >= m_iCapacity) {
        if (m_vxPairs[m_iCount - 1].m_fDepth <= p_fDepth) {
            return -1;
        }
        // The farthest pair drops out and its job index passes to the new pair, so indices stay
        // below the capacity.
        --m_iCount;
        iJob = m_vxPairs[m_iCount].m_iJob;
    }
    int32_t iPos = 0;
    if (m_iCount > 0) {
        iPos = p_fDepth > m_vxPairs[m_iCount - 1].m_fDepth ? m_iCount : Position(p_fDepth);
    }
    std::memmove(m_vxPairs + iPos + 1, m_vxPairs + iPos, sizeof(SPair) * size_t(m_iCount - iPos));
    m_vxPairs[iPos] = SPair{p_fDepth, iJob};
    ++m_iCount;
    return iJob;
}

void MergeSortedJobs(std::vector<CSortedJobList>& p_rvxLists, CRenderJobStream* p_pxStream)
{
    // Each cursor starts at the farthest pair; an empty list gets -1 and is skipped.
    for (CSortedJobList& rxList : p_rvxLists) {
        rxList.m_iCursor = rxList.GetCount() - 1;
    }
    for (;;) {
        float fBest = 0.0f;
        int32_t iBest = -1;
        for (size_t i = 0; i < p_rvxLists.size(); ++i) {
            const CSortedJobList& rkList = p_rvxLists[i];
            // From none found: a job at depth 0 (at the eye) is a job too.
            if (rkList.m_iCursor >= 0 && (iBest < 0 || rkList.GetPair(rkList.m_iCursor).m_fDepth > fBest)) {
                fBest = rkList.GetPair(rkList.m_iCursor).m_fDepth;
                iBest = int32_t(i);
            }
        }
        if (iBest < 0) {
            break;
        }
        // The callback may register lists and so move the array: index again.
        const int32_t iCursor = p_rvxLists[size_t(iBest)].m_iCursor--;
        const CSortedJobList& rkList = p_rvxLists[size_t(iBest)];
        // The cursor has already moved, so a list without a callback still uses up its pairs and
        // the loop ends.
        if (rkList.m_pfCallback != nullptr) {
            rkList.m_pfCallback(rkList.m_pOwner, rkList.GetPair(iCursor).m_iJob, p_pxStream);
        }
    }
    for (CSortedJobList& rxList : p_rvxLists) {
        rxList.Clear();
    }
}

}  // namespace Vesk
