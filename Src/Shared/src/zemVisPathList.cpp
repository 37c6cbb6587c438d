/*
 * Treats a row of paths as one long movement. FindPathAt picks the path for a time and the getters
 * pass the question on to it, while the "last" getters read the end of a path whatever the time.
 * The paths must be in time order, because the search stops at the first one that starts later.
 */
#include "zem/zemVisPath.h"

namespace ZEM {

namespace {

constexpr float kfVisPathListWindow = 0.3f;

}  // namespace

// In a gap the path before it is chosen, and after the end the last one. For paths from 0 to 2 and
// 5 to 8 seconds, time 3 gives 0, 9 gives 1 and -1 gives -1; an empty list gives -1 too.
int32_t CVisPathList::FindPathAt(double p_fTime) const
{
    for (int32_t i = 0; i < NumEntries(); ++i) {
        const CVisualisationPath& krPath = (*this)[i];
        if (p_fTime < krPath.GetStartTime()) {
            return i - 1;
        }
        if (p_fTime <= krPath.GetEndTime()) {
            return i;
        }
    }
    return NumEntries() - 1;
}

bool CVisPathList::GetPos(double p_fTime, Vec3& po_rvPos)
{
    const int32_t i = FindPathAt(p_fTime);
    return i >= 0 && (*this)[i].GetPos(p_fTime, po_rvPos);
}

bool CVisPathList::GetRot(double p_fTime, Quat& po_rxRot)
{
    const int32_t i = FindPathAt(p_fTime);
    return i >= 0 && (*this)[i].GetRot(p_fTime, kfVisPathListWindow, po_rxRot);
}

bool CVisPathList::GetLastPos(Vec3& po_rvPos)
{
    return NumEntries() > 0 && (*this)[NumEntries() - 1].GetLastPos(po_rvPos);
}

bool CVisPathList::GetLastRot(Quat& po_rxRot)
{
    return NumEntries() > 0 && (*this)[NumEntries() - 1].GetLastRot(kfVisPathListWindow, po_rxRot);
}

// Matches by address, so p_pkPath must point at an element of this list; a copy is not found.
// Paths without position keys are passed over towards the front.
bool CVisPathList::GetLastPosUpTo(const CVisualisationPath* p_pkPath, Vec3& po_rvPos)
{
    for (int32_t i = NumEntries() - 1; i >= 0; --i) {
        if (&(*this)[i] != p_pkPath) {
            continue;
        }
        for (int32_t j = i; j >= 0; --j) {
            if ((*this)[j].NumPosKeys() > 0) {
                return (*this)[j].GetLastPos(po_rvPos);
            }
        }
        return false;
    }
    return false;
}

bool CVisPathList::GetLastRotUpTo(const CVisualisationPath* p_pkPath, Quat& po_rxRot)
{
    for (int32_t i = NumEntries() - 1; i >= 0; --i) {
        if (&(*this)[i] != p_pkPath) {
            continue;
        }
        for (int32_t j = i; j >= 0; --j) {
            CVisualisationPath& rxPath = (*this)[j];
            // A path that turns with its motion needs no rotation keys to count. The first match
            // decides, even if its GetLastRot fails.
            if (rxPath.NumRotKeys() > 0 || (rxPath.GetFlags() & VPF_TURN_WITH_MOTION) != 0) {
                return rxPath.GetLastRot(kfVisPathListWindow, po_rxRot);
            }
        }
        return false;
    }
    return false;
}

double CVisPathList::GetStartTime() const
{
    return NumEntries() > 0 ? (*this)[0].GetStartTime() : kfInvalidGameTime;
}

double CVisPathList::GetEndTime() const
{
    return NumEntries() > 0 ? (*this)[NumEntries() - 1].GetEndTime() : kfInvalidGameTime;
}

void CVisPathList::SnapToGround(const IVisPathHeights& p_krHeights, int32_t p_iX0, int32_t p_iY0, int32_t p_iX1,
                                int32_t p_iY1)
{
    for (CVisualisationPath& rxPath : *this) {
        rxPath.SnapToGround(p_krHeights, p_iX0, p_iY0, p_iX1, p_iY1);
    }
}

}  // namespace ZEM
