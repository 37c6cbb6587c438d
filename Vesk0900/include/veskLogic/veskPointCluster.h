#pragma once
// Groups of nearby 3D points, built one point at a time: a point joins the
// cluster whose nearest point lies within the merge distance, and clusters
// that come within it of each other join too. Used to find crowds of sounds
// and the centre of the largest group of objects.
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CPointCluster
{
public:
    struct SPoint
    {
        int32_t m_iTag = 0;
        Vec3 m_vPos;
    };

    void AddPoint(const Vec3& p_krvPos, int32_t p_iTag);
    // Takes the other's points after its own, in their order.
    void Merge(const CPointCluster& p_krOther);

    // The length of the per-axis gaps between the two boxes (0 where they
    // overlap).
    float BoxDistance(const CPointCluster& p_krOther) const;
    // The nearest pair of points; the largest float when this one is empty.
    float MinPointDistance(const CPointCluster& p_krOther) const;
    float CenterDistance(const CPointCluster& p_krOther) const;

    const std::vector<SPoint>& GetPoints() const { return m_vxPoints; }
    const Vec3& GetMin() const { return m_vMin; }
    const Vec3& GetMax() const { return m_vMax; }
    Vec3 GetCenter() const;

private:
    void Cover(const Vec3& p_krvMin, const Vec3& p_krvMax);

    std::vector<SPoint> m_vxPoints;
    Vec3 m_vMin;
    Vec3 m_vMax;
};

class CPointClusterSet
{
public:
    // p_fMaxCentre above 0: a cluster whose box centre lies that far or
    // farther from the new one's is not joined by nearness alone.
    void Add(const Vec3& p_krvPos, int32_t p_iTag, float p_fMerge, float p_fMaxCentre);
    void Clear() { m_vpxClusters.clear(); }

    int32_t GetCount() const { return static_cast<int32_t>(m_vpxClusters.size()); }
    const CPointCluster& Get(int32_t p_iIndex) const { return *m_vpxClusters[static_cast<size_t>(p_iIndex)]; }

private:
    // Joins the cluster into the one it lies nearest within the merge
    // distance; returns that one, or null when it stays alone.
    CPointCluster* JoinNearest(CPointCluster* p_pxCluster, float p_fMerge, float p_fMaxCentre);
    void Remove(CPointCluster* p_pxCluster);

    std::vector<std::unique_ptr<CPointCluster>> m_vpxClusters;
};

}  // namespace Vesk
