/*
 * Keeps a list of object handles in step with the selected state of the objects, a cached box
 * around the live members and a change stamp. Assigning, including, excluding and removing all
 * work on the base list, switch the objects' selected state, then rebuild the box and stamp the
 * change. The position queries use the cached box or the members' points, but with exactly one
 * entry they ask that object itself. A handle may stop resolving while it is still listed, so the
 * loops skip entries whose object is null.
 */
#include "clnObjects/clnObjSelection.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "zem/zemLog.h"
#include "zem/zemUpdateFlags.h"

#include <algorithm>
#include <cmath>

CObjSelection::FClockMs CObjSelection::ms_pfClock = nullptr;

namespace {

// One cluster of every point, for a client without point clustering.
std::vector<std::vector<int32_t>> SelAllOneCluster(size_t p_iCount)
{
    // Static, so the notice appears once per run however many selections ask.
    static bool ms_bLogged = false;
    if (!ms_bLogged) {
        ms_bLogged = true;
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo,
                      "The point clustering is absent: a selection's group centre spans every member");
    }
    // Three points give {{0, 1, 2}}, so the search for the largest cluster in GetGroupCenter takes
    // them all.
    std::vector<int32_t> viAll;
    for (size_t i = 0; i < p_iCount; ++i) {
        viAll.push_back(static_cast<int32_t>(i));
    }
    return {viAll};
}

}  // namespace

void CObjSelection::Stamp()
{
    m_bChanged = true;
    // Without a clock the stamp counts up by one, so successive changes still differ. With a
    // clock, two changes within one tick can carry the same value.
    m_iChangeTime = ms_pfClock != nullptr ? ms_pfClock() : m_iChangeTime + 1;
}

void CObjSelection::RecomputeBox()
{
    bool bFirst = true;
    m_xBox = Vesk::COBox{};
    for (int32_t i = 0; i < NumEntries(); ++i) {
        const CObj* pkObj = (*this)[i].GetObj();
        if (pkObj == nullptr) {
            continue;
        }
        // The first live member replaces the default box instead of being merged into it,
        // otherwise the default's own place could widen the result. With no live member the
        // default box stays.
        if (bFirst) {
            m_xBox = pkObj->GetOBox();
            bFirst = false;
        } else {
            m_xBox.AddOBox(pkObj->GetOBox());
        }
    }
}

void CObjSelection::Assign(const CObjList& p_krList)
{
    // Has to run before the base assignment, while the old handles are still there to be
    // deselected. An object in both lists is switched off and then on again.
    Clear();
    CObjList::operator=(p_krList);
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (CObj* pxObj = (*this)[i].GetObj()) {
            pxObj->SetSelected(true);
        }
    }
    RecomputeBox();
    Stamp();
}

void CObjSelection::Clear()
{
    // The objects are reached through the list, so they are deselected before the base Clear
    // empties it.
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (CObj* pxObj = (*this)[i].GetObj()) {
            pxObj->SetSelected(false);
        }
    }
    CObjList::Clear();
    RecomputeBox();
    Stamp();
}

void CObjSelection::DeleteEntry(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumEntries()) {
        return;
    }
    CObjList::DeleteEntry(p_iIndex);
    Stamp();
}

void CObjSelection::Exclude(const CObjList& p_krList)
{
    for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
        if (CObj* pxObj = p_krList[i].GetObj()) {
            pxObj->SetSelected(false);
        }
    }
    CObjList::Exclude(p_krList);
    RecomputeBox();
    Stamp();
}

int32_t CObjSelection::Include(CClntHndl p_xObj)
{
    // A handle that does not resolve changes nothing, not even the stamp.
    CObj* pxObj = p_xObj.GetObj();
    if (pxObj == nullptr) {
        return -1;
    }
    pxObj->SetSelected(true);
    CObjList::Include(p_xObj);
    RecomputeBox();
    Stamp();
    return FindEntry(p_xObj);
}

void CObjSelection::Include(const CObjList& p_krList)
{
    for (int32_t i = 0; i < p_krList.NumEntries(); ++i) {
        if (CObj* pxObj = p_krList[i].GetObj()) {
            pxObj->SetSelected(true);
        }
    }
    CObjList::Include(p_krList);
    RecomputeBox();
    Stamp();
}

bool CObjSelection::RemEntry(CClntHndl p_xObj)
{
    if (!CObjList::RemEntry(p_xObj)) {
        return false;
    }
    if (CObj* pxObj = p_xObj.GetObj()) {
        pxObj->SetSelected(false);
    }
    // Clear already rebuilds the box and stamps, so returning here keeps one removal at one stamp.
    if (NumEntries() == 0) {
        Clear();
        return true;
    }
    RecomputeBox();
    Stamp();
    return true;
}

Vec3 CObjSelection::GetExtents() const
{
    const Vec3 vCentre = m_xBox.GetCenter();
    Vec3 vExtent(0.0f, 0.0f, 0.0f);
    // Measures half sizes along the world axes from all eight corners, so a turned box is covered
    // too: a square of side 2 turned 45 degrees about z gives about 1.41 in x and y.
    for (int32_t iCorner = 0; iCorner < 8; ++iCorner) {
        const Vec3 vCorner = m_xBox.GetCorner(iCorner);
        vExtent.x = std::max(vExtent.x, std::fabs(vCorner.x - vCentre.x));
        vExtent.y = std::max(vExtent.y, std::fabs(vCorner.y - vCentre.y));
        vExtent.z = std::max(vExtent.z, std::fabs(vCorner.z - vCentre.z));
    }
    return vExtent;
}

// Needs at least one entry; the callers test for exactly one. A dead entry is dropped and stamped
// on the way, so even a position query can change the selection.
CObj* CObjSelection::SingleLive()
{
    CObj* pxObj = (*this)[0].GetObj();
    if (pxObj == nullptr) {
        CObjList::DeleteEntry(0);
        Stamp();
    }
    return pxObj;
}

Vec3 CObjSelection::GetGroupCenter()
{
    if (NumEntries() == 1) {
        CObj* pxObj = SingleLive();
        return pxObj != nullptr ? pxObj->GetPos() : Vec3(0.0f, 0.0f, 0.0f);
    }
    std::vector<Vec3> vvPoints;
    for (int32_t i = 0; i < NumEntries(); ++i) {
        if (const CObj* pkObj = (*this)[i].GetObj()) {
            vvPoints.push_back(pkObj->GetPos());
        }
    }
    if (vvPoints.empty()) {
        return Vec3(0.0f, 0.0f, 0.0f);
    }
    // The clusters hold indices into vvPoints, not into the selection, since dead members were
    // left out above.
    const std::vector<std::vector<int32_t>> vviClusters = m_pkClusters != nullptr
                                                              ? m_pkClusters->Cluster(vvPoints, kfClusterDistance)
                                                              : SelAllOneCluster(vvPoints.size());
    const std::vector<int32_t>* pkBest = nullptr;
    for (const std::vector<int32_t>& krCluster : vviClusters) {
        // Strictly larger, so the first of equals wins: sizes 2, 3, 3 choose the second cluster.
        if (pkBest == nullptr || krCluster.size() > pkBest->size()) {
            pkBest = &krCluster;
        }
    }
    Vesk::CAABox xBounds;
    xBounds.SetInvalid();
    bool bAny = false;
    for (int32_t iPoint : pkBest != nullptr ? *pkBest : std::vector<int32_t>{}) {
        // The clustering is outside code: only indices of real points count.
        if (iPoint >= 0 && static_cast<size_t>(iPoint) < vvPoints.size()) {
            xBounds.AddPoint(vvPoints[static_cast<size_t>(iPoint)]);
            bAny = true;
        }
    }
    // The middle of the bounds, not the mean of the points: x values 0, 1 and 10 give 5.
    return bAny ? xBounds.GetCenter() : Vec3(0.0f, 0.0f, 0.0f);
}

Vec3 CObjSelection::GetPos()
{
    if (NumEntries() == 1) {
        CObj* pxObj = SingleLive();
        return pxObj != nullptr ? pxObj->GetPos() : Vec3(0.0f, 0.0f, 0.0f);
    }
    return m_xBox.GetCenter();
}

Quat CObjSelection::GetRot()
{
    if (NumEntries() == 1) {
        if (CObj* pxObj = SingleLive()) {
            return pxObj->GetRot();
        }
    }
    return Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

void CObjSelection::Select(CClntHndl p_xObj)
{
    // Selecting the sole member again leaves the stamp alone. Otherwise a dead handle still
    // empties the selection, because Include refuses it only after Clear.
    if (NumEntries() == 1 && (*this)[0] == p_xObj) {
        return;
    }
    Clear();
    Include(p_xObj);
}

YStr CObjSelection::GetFirstObjName() const
{
    const CObj* pkObj = NumEntries() > 0 ? (*this)[0].GetObj() : nullptr;
    return pkObj != nullptr ? pkObj->GetName() : YStr();
}
