#pragma once
// CObjSelection: the client's set of selected objects. Beside the handles it
// keeps the selected mark on each live member, one oriented box around the
// whole group, a changed flag and the time of the last change.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObjList.h"
#include "veskCore/veskBox.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CObj;

namespace cln {

// Point clustering: groups of point indices, points closer than the
// distance joined.
class IPointClusters
{
public:
    virtual ~IPointClusters() = default;
    virtual std::vector<std::vector<int32_t>> Cluster(const std::vector<Vec3>& p_krvPoints,
                                                      float p_fDistance) const = 0;
};

// Debug drawing of oriented boxes (the engine's debug drawing module in the
// program).
class IDebugBoxes
{
public:
    virtual ~IDebugBoxes() = default;
    virtual void DrawOBox(const Vesk::COBox& p_krBox, uint32_t p_iColour) = 0;
};

// An object's anchor point for the info overlay and the box it came from;
// false for a null object.
bool GetObjAnchor(const CObj* p_pkObj, Vec3& po_rvPoint, Vesk::COBox& po_rxBox);

}  // namespace cln

class CObjSelection : public CObjList, public cln::IObjSelection
{
public:
    static constexpr float kfClusterDistance = 15.0f;
    static constexpr uint32_t kiDebugBoxColour = 0xFFFF0000u;
    using FClockMs = uint64_t (*)();

    CObjSelection() = default;
    // The change stamp's clock: performance-counter milliseconds in the
    // program; without one the stamp counts changes.
    static void SetClock(FClockMs p_pfClock) { ms_pfClock = p_pfClock; }
    // Where DrawDebugBoxes draws; none draws nothing (one Info line).
    static void SetDebugBoxes(cln::IDebugBoxes* p_pxBoxes) { ms_pxDebugBoxes = p_pxBoxes; }
    // Without clustering every live member counts as one cluster.
    void SetClusters(const cln::IPointClusters* p_pkClusters) { m_pkClusters = p_pkClusters; }

    void Validate() override { CObjList::Validate(); }
    void Step() override { RecomputeBox(); }
    YStr GetFirstObjName() const override;

    void Assign(const CObjList& p_krList);
    void Clear();
    void DeleteEntry(int32_t p_iIndex);
    void Exclude(const CObjList& p_krList);
    bool Exclude(CClntHndl p_xObj) { return RemEntry(p_xObj); }
    // The handle's index, -1 for a dead handle.
    int32_t Include(CClntHndl p_xObj);
    void Include(const CObjList& p_krList);
    bool RemEntry(CClntHndl p_xObj);
    Vec3 GetExtents() const;
    Vec3 GetGroupCenter();
    Vec3 GetPos();
    Quat GetRot();
    void Rotate(const Vec3& p_krvAngles);
    void Rotate(const Quat& p_krxRot);
    void Select(CClntHndl p_xObj);
    void SetPos(const Vec3& p_krvPos);
    void Translate(const Vec3& p_krvOffset);
    void UpdatePos();
    void UpdateRot();

    // Every live member entered again in the position grid.
    void ReGrid();
    bool OverlapsAABox(const Vesk::CAABox& p_krBox) const;
    // A live member's oriented box lies on the ray (not behind its origin).
    bool IsHitByRay(const Vesk::CRay& p_krRay) const;
    // Each live member's oriented box.
    void DrawDebugBoxes() const;
    void RecomputeBox();

    const Vesk::COBox& GetBox() const { return m_xBox; }
    bool IsChanged() const { return m_bChanged; }
    void ResetChanged() { m_bChanged = false; }
    uint64_t GetChangeTime() const { return m_iChangeTime; }

private:
    void Stamp();
    void ReportMoved(bool p_bRotated);
    // A single dead member is dropped; null then.
    CObj* SingleLive();

    Vesk::COBox m_xBox{};
    bool m_bChanged = false;
    uint64_t m_iChangeTime = 0;
    const cln::IPointClusters* m_pkClusters = nullptr;
    static FClockMs ms_pfClock;
    static cln::IDebugBoxes* ms_pxDebugBoxes;
};
