/*
 * Groups tagged points into clusters by distance. CPointCluster keeps its points with a bounding
 * box, which gives a cheap distance test before the points are compared pair by pair.
 * CPointClusterSet owns the clusters: Add starts a new one for each point and calls JoinNearest
 * until no further join follows. A join deletes the cluster that was merged, so pointers to it
 * must not be followed afterwards.
 */
#include "veskLogic/veskPointCluster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>

namespace Vesk {

namespace {

// Overlapping ranges give 0. For 0 to 2 and 5 to 6 the result is 3, in either order.
float Gap(float p_fMinA, float p_fMaxA, float p_fMinB, float p_fMaxB)
{
    return std::max({p_fMinB - p_fMaxA, p_fMinA - p_fMaxB, 0.0f});
}

float Distance(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float fX = p_krvA.x - p_krvB.x;
    const float fY = p_krvA.y - p_krvB.y;
    const float fZ = p_krvA.z - p_krvB.z;
    return std::sqrt(fX * fX + fY * fY + fZ * fZ);
}

}  // namespace

void CPointCluster::Cover(const Vec3& p_krvMin, const Vec3& p_krvMax)
{
    m_vMin = Vec3(std::min(m_vMin.x, p_krvMin.x), std::min(m_vMin.y, p_krvMin.y), std::min(m_vMin.z, p_krvMin.z));
    m_vMax = Vec3(std::max(m_vMax.x, p_krvMax.x), std::max(m_vMax.y, p_krvMax.y), std::max(m_vMax.z, p_krvMax.z));
}

void CPointCluster::AddPoint(const Vec3& p_krvPos, int32_t p_iTag)
{
    // An empty cluster has no meaningful box to widen, so the first point sets both corners.
    if (m_vxPoints.empty()) {
        m_vMin = p_krvPos;
        m_vMax = p_krvPos;
    } else {
        Cover(p_krvPos, p_krvPos);
    }
    m_vxPoints.push_back(SPoint{p_iTag, p_krvPos});
}

void CPointCluster::Merge(const CPointCluster& p_krOther)
{
    if (p_krOther.m_vxPoints.empty()) {
        return;
    }
    if (m_vxPoints.empty()) {
        m_vMin = p_krOther.m_vMin;
        m_vMax = p_krOther.m_vMax;
    } else {
        Cover(p_krOther.m_vMin, p_krOther.m_vMax);
    }
    m_vxPoints.insert(m_vxPoints.end(), p_krOther.m_vxPoints.begin(), p_krOther.m_vxPoints.end());
}

// No pair of points can be closer than their boxes, so this is a lower bound for MinPointDistance.
float CPointCluster::BoxDistance(const CPointCluster& p_krOther) const
{
    const float fX = Gap(m_vMin.x, m_vMax.x, p_krOther.m_vMin.x, p_krOther.m_vMax.x);
    const float fY = Gap(m_vMin.y, m_vMax.y, p_krOther.m_vMin.y, p_krOther.m_vMax.y);
    const float fZ = Gap(m_vMin.z, m_vMax.z, p_krOther.m_vMin.z, p_krOther.m_vMax.z);
    return std::sqrt(fX * fX + fY * fY + fZ * fZ);
}

float CPointCluster::MinPointDistance(const CPointCluster& p_krOther) const
{
    // Remains the result if either cluster is empty.
    float fBest = FLT_MAX;
    for (const SPoint& krA : m_vxPoints) {
        for (const SPoint& krB : p_krOther.m_vxPoints) {
            fBest = std::min(fBest, Distance(krA.m_vPos, krB.m_vPos));
        }
    }
    return fBest;
}

// This is the middle of the box, not the mean of the points.
Vec3 CPointCluster::GetCenter() const
{
    return Vec3((m_vMin.x + m_vMax.x) * 0.5f, (m_vMin.y + m_vMax.y) * 0.5f, (m_vMin.z + m_vMax.z) * 0.5f);
}

float CPointCluster::CenterDistance(const CPointCluster& p_krOther) const
{
    return Distance(GetCenter(), p_krOther.GetCenter());
}

// The order of clusters is not kept. Only the owning pointers move, so addresses of the other
// clusters stay valid.
void CPointClusterSet::Remove(CPointCluster* p_pxCluster)
{
    for (std::unique_ptr<CPointCluster>& rpxCluster : m_vpxClusters) {
        if (rpxCluster.get() == p_pxCluster) {
            // The last cluster takes its place.
            rpxCluster = std::move(m_vpxClusters.back());
            m_vpxClusters.pop_back();
            return;
        }
    }
}

// Returns the cluster that took in p_pxCluster, or null if none was near enough. After a join
// p_pxCluster is deleted.
CPointCluster* CPointClusterSet::JoinNearest(CPointCluster* p_pxCluster, float p_fMerge, float p_fMaxCentre)
{
    float fBest = p_fMerge;
    CPointCluster* pxBest = nullptr;
    for (const std::unique_ptr<CPointCluster>& krpxOther : m_vpxClusters) {
        CPointCluster* pxOther = krpxOther.get();
        if (pxOther == p_pxCluster) {
            continue;
        }
        const float fBox = pxOther->BoxDistance(*p_pxCluster);
        // Points are compared only if the box could beat the best so far; otherwise the box
        // distance itself fails the test below.
        const float fNear = fBox < fBest ? pxOther->MinPointDistance(*p_pxCluster) : fBox;
        // A distance of zero cannot be beaten, so the search ends here without applying the centre
        // limit.
        if (fNear == 0.0f) {
            pxBest = pxOther;
            break;
        }
        // A centre limit of zero or less switches that limit off.
        if (fNear < fBest && (p_fMaxCentre <= 0.0f || pxOther->CenterDistance(*p_pxCluster) < p_fMaxCentre)) {
            pxBest = pxOther;
            fBest = fNear;
        }
    }
    if (pxBest != nullptr) {
        pxBest->Merge(*p_pxCluster);
        Remove(p_pxCluster);
    }
    return pxBest;
}

void CPointClusterSet::Add(const Vec3& p_krvPos, int32_t p_iTag, float p_fMerge, float p_fMaxCentre)
{
    m_vpxClusters.push_back(std::make_unique<CPointCluster>());
    m_vpxClusters.back()->AddPoint(p_krvPos, p_iTag);
    std::deque<CPointCluster*> dpxWork{m_vpxClusters.back().get()};
    while (!dpxWork.empty()) {
        CPointCluster* pxCluster = dpxWork.front();
        dpxWork.pop_front();
        // A joined cluster is deleted: only its address is compared after.
        CPointCluster* pxInto = JoinNearest(pxCluster, p_fMerge, p_fMaxCentre);
        if (pxInto != nullptr) {
            dpxWork.erase(std::remove(dpxWork.begin(), dpxWork.end(), pxCluster), dpxWork.end());
            // The grown cluster may now reach others, so it is tried again. With a merge distance
            // of 2 and clusters at 0 and 3, a point at 1.5 joins one and then links both. Each
            // join removes a cluster, so the loop ends.
            dpxWork.push_back(pxInto);
        }
    }
}

}  // namespace Vesk
