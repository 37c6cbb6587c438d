/*
 * Edits the position and rotation keys of a visualisation path by frame or by index. The edits
 * copy the keys into a vector, change the copy, then clear the path's keys and add them again.
 * Keys store ticks of 1/50 second counted from the path's start, while editing works in frames of
 * 1/25 second, so one frame spans two ticks. The helpers that search by frame are templates shared
 * by both key types.
 */
#include "clnSeq/clnSeqPathKeys.h"

#include "clnSeq/clnSeqKinds.h"
#include "yem/yStr.h"

#include <algorithm>
#include <cmath>

namespace {

using SeqPathPosKey = ZEM::CVisualisationPath::PosKey;
using SeqPathRotKey = ZEM::CVisualisationPath::RotKey;

// A time whose ticks are exactly p_iTicks: half a tick in, so the float
// product of the path's conversion cannot fall below the integer.
double SeqTicksTime(const ZEM::CVisualisationPath& p_krPath, uint16_t p_iTicks)
{
    // Tick 7 becomes the start time plus 7.5 / 50 = 0.15 seconds; multiplied by 50 again that is
    // 7.5, which cuts to 7. The half tick is what lets keys survive repeated rewriting without
    // drifting.
    return p_krPath.GetStartTime() + (static_cast<double>(p_iTicks) + 0.5) / 50.0;
}

// The path's keys written back from the lists, in order.
void SeqPutPosKeys(ZEM::CVisualisationPath& p_rxPath, const std::vector<SeqPathPosKey>& p_krvxKeys)
{
    // The path is emptied first, so the list has to be a copy and not refer to keys inside the
    // path.
    p_rxPath.ClearPosKeys();
    for (const SeqPathPosKey& krKey : p_krvxKeys) {
        cln::SeqAppendPosKey(p_rxPath, krKey.m_iTicks, krKey.m_vPos);
    }
}

// Same order as for positions: clear, then add each key at the time that gives back its ticks.
void SeqPutRotKeys(ZEM::CVisualisationPath& p_rxPath, const std::vector<SeqPathRotKey>& p_krvxKeys)
{
    p_rxPath.ClearRotKeys();
    for (const SeqPathRotKey& krKey : p_krvxKeys) {
        p_rxPath.AddRotKey(krKey.m_xRot, SeqTicksTime(p_rxPath, krKey.m_iTicks));
    }
}

std::vector<SeqPathPosKey> SeqPosKeys(const ZEM::CVisualisationPath& p_krPath)
{
    std::vector<SeqPathPosKey> vxKeys;
    for (int32_t i = 0; i < p_krPath.NumPosKeys(); ++i) {
        vxKeys.push_back(p_krPath.GetPosKey(i));
    }
    return vxKeys;
}

std::vector<SeqPathRotKey> SeqRotKeys(const ZEM::CVisualisationPath& p_krPath)
{
    std::vector<SeqPathRotKey> vxKeys;
    for (int32_t i = 0; i < p_krPath.NumRotKeys(); ++i) {
        vxKeys.push_back(p_krPath.GetRotKey(i));
    }
    return vxKeys;
}

// Set or insert in a key list sorted by frame; the caller writes it back.
template <class K, class V>
void SeqPutKey(std::vector<K>& p_rvxKeys, int32_t p_iFrame, const V& p_krValue, V K::*p_pMember)
{
    // Finds the place behind the last key with a smaller frame. With keys at frames 2 and 5 (ticks
    // 4 and 10), putting frame 3 inserts tick 6 at index 1. The scan stops at the first larger
    // frame, so an unsorted list would give a wrong place.
    size_t iInsert = 0;
    for (size_t i = 0; i < p_rvxKeys.size(); ++i) {
        // Compared as frames, not ticks, because two ticks fall on one frame: ticks 5 and 6 both
        // mean frame 3.
        const int32_t iKey = cln::SeqKeyFrame(p_rvxKeys[i].m_iTicks);
        if (iKey == p_iFrame) {
            p_rvxKeys[i].*p_pMember = p_krValue;
            // Also moves the key onto the even tick of its frame, so a key at tick 5 ends up at
            // tick 6.
            p_rvxKeys[i].m_iTicks = cln::SeqFrameTicks(p_iFrame);
            return;
        }
        if (iKey > p_iFrame) {
            break;
        }
        iInsert = i + 1;
    }
    K xKey;
    xKey.*p_pMember = p_krValue;
    // A key before the previous one's time takes that time.
    const uint16_t iTicks = cln::SeqFrameTicks(p_iFrame);
    const uint16_t iPrevious = iInsert > 0 ? p_rvxKeys[iInsert - 1].m_iTicks : 0;
    xKey.m_iTicks = iTicks < iPrevious ? iPrevious : iTicks;
    p_rvxKeys.insert(p_rvxKeys.begin() + static_cast<std::ptrdiff_t>(iInsert), xKey);
}

// Removes the first key on the frame and stops; a second key on the same frame stays.
template <class K>
bool SeqDeleteKey(std::vector<K>& p_rvxKeys, int32_t p_iFrame)
{
    for (size_t i = 0; i < p_rvxKeys.size(); ++i) {
        if (cln::SeqKeyFrame(p_rvxKeys[i].m_iTicks) == p_iFrame) {
            p_rvxKeys.erase(p_rvxKeys.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

// Moving onto an occupied frame keeps both keys; nothing is merged or overwritten.
template <class K>
bool SeqMoveKey(std::vector<K>& p_rvxKeys, int32_t p_iFrom, int32_t p_iTo)
{
    for (K& rxKey : p_rvxKeys) {
        if (cln::SeqKeyFrame(rxKey.m_iTicks) == p_iFrom) {
            rxKey.m_iTicks = cln::SeqFrameTicks(p_iTo);
            // Restores the order by time after the change: frames 0, 5, 10 with 5 moved to 12 have
            // ticks 0, 24, 20 and become 0, 20, 24. The stable sort leaves keys with equal ticks
            // in their earlier order.
            std::stable_sort(p_rvxKeys.begin(), p_rvxKeys.end(),
                             [](const K& p_krA, const K& p_krB) { return p_krA.m_iTicks < p_krB.m_iTicks; });
            // The loop has to end here, since after sorting rxKey may refer to a different key.
            return true;
        }
    }
    return false;
}

}  // namespace

namespace cln {

// Rounds half a frame up: tick 4 is frame 2, tick 5 is 2.5 and becomes frame 3. SeqFrameTicks
// gives the even tick back, so frame to tick to frame is exact within the tick range, but tick to
// frame to tick need not be.
int32_t SeqKeyFrame(uint16_t p_iTicks)
{
    return static_cast<int32_t>(std::trunc(static_cast<double>(p_iTicks) / 50.0 * 25.0 + 0.5));
}

// Computed in 64 bits so that doubling a large frame cannot overflow. Frame -3 gives tick 0, and
// frame 40000 would be 80000 and is held at 65535.
uint16_t SeqFrameTicks(int32_t p_iFrame)
{
    // trunc(d / 25 * 50) is 2d; held to the 16-bit tick range.
    const int64_t iTicks = int64_t{2} * p_iFrame;
    return static_cast<uint16_t>(iTicks < 0 ? 0 : (iTicks > 0xFFFF ? 0xFFFF : iTicks));
}

void SeqAppendPosKey(ZEM::CVisualisationPath& p_rxPath, uint16_t p_iTicks, const Vec3& p_krvPos)
{
    p_rxPath.AddPosKey(p_krvPos, SeqTicksTime(p_rxPath, p_iTicks));
}

// Replaces time and value of the key at an index; an index outside the list changes nothing. The
// list is not sorted here, so the new tick should lie between those of the neighbours.
void SeqSetPosKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iIndex, uint16_t p_iTicks, const Vec3& p_krvPos)
{
    std::vector<SeqPathPosKey> vxKeys = SeqPosKeys(p_rxPath);
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(vxKeys.size())) {
        return;
    }
    vxKeys[static_cast<size_t>(p_iIndex)] = {p_iTicks, p_krvPos};
    SeqPutPosKeys(p_rxPath, vxKeys);
}

void SeqSetRotKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iIndex, uint16_t p_iTicks, const Quat& p_krxRot)
{
    std::vector<SeqPathRotKey> vxKeys = SeqRotKeys(p_rxPath);
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(vxKeys.size())) {
        return;
    }
    vxKeys[static_cast<size_t>(p_iIndex)] = {p_iTicks, p_krxRot};
    SeqPutRotKeys(p_rxPath, vxKeys);
}

// Sets the key on the frame or inserts one there, then writes the whole list back.
void SeqPutPosKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iFrame, const Vec3& p_krvPos)
{
    std::vector<SeqPathPosKey> vxKeys = SeqPosKeys(p_rxPath);
    SeqPutKey(vxKeys, p_iFrame, p_krvPos, &SeqPathPosKey::m_vPos);
    SeqPutPosKeys(p_rxPath, vxKeys);
}

void SeqPutRotKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iFrame, const Quat& p_krxRot)
{
    std::vector<SeqPathRotKey> vxKeys = SeqRotKeys(p_rxPath);
    SeqPutKey(vxKeys, p_iFrame, p_krxRot, &SeqPathRotKey::m_xRot);
    SeqPutRotKeys(p_rxPath, vxKeys);
}

// False means an unknown kind or no key on that frame; the path is not rewritten in either case.
bool SeqDeletePathKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iKind, int32_t p_iFrame)
{
    if (p_iKind == kiSeqKeyPos) {
        std::vector<SeqPathPosKey> vxKeys = SeqPosKeys(p_rxPath);
        if (!SeqDeleteKey(vxKeys, p_iFrame)) {
            return false;
        }
        SeqPutPosKeys(p_rxPath, vxKeys);
        return true;
    }
    if (p_iKind == kiSeqKeyRot) {
        std::vector<SeqPathRotKey> vxKeys = SeqRotKeys(p_rxPath);
        if (!SeqDeleteKey(vxKeys, p_iFrame)) {
            return false;
        }
        SeqPutRotKeys(p_rxPath, vxKeys);
        return true;
    }
    return false;
}

// Like deleting, it rewrites the path only after a key was found at p_iFrom. The target frame is
// limited by SeqFrameTicks, so a negative one lands on frame 0.
bool SeqMovePathKey(ZEM::CVisualisationPath& p_rxPath, int32_t p_iKind, int32_t p_iFrom, int32_t p_iTo)
{
    if (p_iKind == kiSeqKeyPos) {
        std::vector<SeqPathPosKey> vxKeys = SeqPosKeys(p_rxPath);
        if (!SeqMoveKey(vxKeys, p_iFrom, p_iTo)) {
            return false;
        }
        SeqPutPosKeys(p_rxPath, vxKeys);
        return true;
    }
    if (p_iKind == kiSeqKeyRot) {
        std::vector<SeqPathRotKey> vxKeys = SeqRotKeys(p_rxPath);
        if (!SeqMoveKey(vxKeys, p_iFrom, p_iTo)) {
            return false;
        }
        SeqPutRotKeys(p_rxPath, vxKeys);
        return true;
    }
    return false;
}

// Lists all position keys first and then all rotation keys, so the result as a whole is not
// ordered by frame. Frames count from the path's start, whose time is not added. The text keeps
// four significant digits, so 1234.56 shows as 1235; the exact value stays in the path.
std::vector<SeqKeyEntry> SeqPathKeyEntries(const ZEM::CVisualisationPath& p_krPath, CPropCtrl* p_pxKeyCtrl)
{
    std::vector<SeqKeyEntry> vxEntries;
    for (int32_t i = 0; i < p_krPath.NumPosKeys(); ++i) {
        const SeqPathPosKey& krKey = p_krPath.GetPosKey(i);
        SeqKeyEntry xEntry;
        xEntry.m_iKind = kiSeqKeyPos;
        xEntry.m_iFrame = SeqKeyFrame(krKey.m_iTicks);
        xEntry.m_sText = YStr::Create("[%.4g %.4g %.4g]", krKey.m_vPos.x, krKey.m_vPos.y, krKey.m_vPos.z);
        xEntry.m_pxPropCtrl = p_pxKeyCtrl;
        vxEntries.push_back(xEntry);
    }
    for (int32_t i = 0; i < p_krPath.NumRotKeys(); ++i) {
        const SeqPathRotKey& krKey = p_krPath.GetRotKey(i);
        SeqKeyEntry xEntry;
        xEntry.m_iKind = kiSeqKeyRot;
        xEntry.m_iFrame = SeqKeyFrame(krKey.m_iTicks);
        xEntry.m_sText =
            YStr::Create("[%.4g %.4g %.4g %.4g]", krKey.m_xRot.x, krKey.m_xRot.y, krKey.m_xRot.z, krKey.m_xRot.w);
        xEntry.m_pxPropCtrl = p_pxKeyCtrl;
        vxEntries.push_back(xEntry);
    }
    return vxEntries;
}

// Shifts the position keys only; rotation keys are not touched, and the ticks of the moved keys
// come through the rewrite unchanged.
void SeqTranslatePath(ZEM::CVisualisationPath& p_rxPath, const Vec3& p_krvBy)
{
    std::vector<SeqPathPosKey> vxKeys = SeqPosKeys(p_rxPath);
    for (SeqPathPosKey& rxKey : vxKeys) {
        rxKey.m_vPos = Vec3(rxKey.m_vPos.x + p_krvBy.x, rxKey.m_vPos.y + p_krvBy.y, rxKey.m_vPos.z + p_krvBy.z);
    }
    SeqPutPosKeys(p_rxPath, vxKeys);
}

}  // namespace cln
