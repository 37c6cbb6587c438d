#pragma once
// Two small tools of the game interface: the formation preview, which lays
// out the target points of a group of units on a grid, and the mouse drag
// box with its test whether an object's box lies outside the selection.
#include "veskCore/veskBox.h"

#include "yem/DynArray.h"
#include "yem/yRect.h"

namespace Vesk {

class CCameraView;

class CFormPreview
{
public:
    // Counts from scripts are held to this many subjects.
    static constexpr int32_t kiMaxSubjects = 1024;

    CFormPreview();

    bool IsActive() const { return m_bActive; }
    void SetActive(bool p_bActive) { m_bActive = p_bActive; }
    // Store the point and lay out again.
    void SetOrigin(const Vec3& p_kvrOrigin);
    void SetTarget(const Vec3& p_kvrTarget);
    // The count only; the next SetOrigin or SetTarget lays out. Held to
    // 0..kiMaxSubjects.
    void SetSubjectCount(int32_t p_iSubjCount);
    // False for an index without a position.
    bool SetSubjectPos(int32_t p_iIdx, const Vec3& p_kvrPos);
    // Zero for an index without a position.
    Vec3 GetSubjectPos(int32_t p_iIdx) const;
    int32_t GetSubjectCount() const { return m_iSubjectCount; }
    // Positions laid out so far.
    int32_t NumPositions() const { return m_vvPositions.NumEntries(); }
    void ClearSubjects() { m_vvPositions.Clear(); }
    const Vec3& GetOrigin() const { return m_vOrigin; }
    const Vec3& GetTarget() const { return m_vTarget; }
    const Vec3& GetDirection() const { return m_vDirection; }
    float GetSpacing() const { return m_fSpacing; }

    // Centres a grid of ceil(sqrt n) columns on the origin: rows follow the
    // direction towards the target, columns run across it; the target moves
    // to 20 units along the direction.
    void Update();

private:
    bool m_bActive = false;
    Vec3 m_vOrigin;
    Vec3 m_vTarget;
    Vec3 m_vDirection;
    float m_fSpacing = 0.0f;
    int32_t m_iSubjectCount = 0;
    DynArray<Vec3> m_vvPositions;
};

// Start and end points in screen pixels, in the order the drag gave them.
class CDragBox
{
public:
    void DragBegin(const YPnt& p_krPos);
    void DragUpdate(const YPnt& p_krPos);
    void DragEnd(const YPnt& p_krPos);
    bool IsActive() const { return m_bActive; }
    const YPnt& GetStart() const { return m_xStart; }
    const YPnt& GetEnd() const { return m_xEnd; }
    // x the larger of the two x with bit 1, else the smaller; y likewise
    // with bit 2; z 0.5.
    Vec3 GetCorner(int32_t p_iFlags) const;
    // A click tests the ray under its point, a rectangle the volume it
    // spans from the eye; a box reaching behind the eye is always outside.
    bool IsOutside(const CCameraView& p_krView, const COBox& p_krBox) const;

private:
    bool IsOutsideVolume(const CCameraView& p_krView, const COBox& p_krBox) const;

    bool m_bActive = false;
    YPnt m_xStart;
    YPnt m_xEnd;
};

}  // namespace Vesk
