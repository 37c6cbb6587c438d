#pragma once
// CCameraPathFace: what a sequence camera record needs of its camera path.
// The keyed path lives above the object model; the application gives the
// records a maker of the real one. This default has no keys, starts where it
// is told and ends at -1.0, so a record without a real path keeps its
// markers where they stand.
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

namespace ZEM {
class IVisPathLines;
}

namespace cln {

class CCameraPathFace
{
public:
    virtual ~CCameraPathFace() = default;

    virtual double GetStartTime() const { return m_dStartTime; }
    virtual double GetEndTime() const { return -1.0; }
    virtual void SetStartTime(double p_dTime) { m_dStartTime = p_dTime; }
    virtual int32_t NumPosKeys() const { return 0; }
    virtual int32_t NumRotKeys() const { return 0; }
    virtual int32_t NumValueKeys() const { return 0; }
    virtual bool EvalPos(double p_dTime, Vec3& po_rvPos);
    virtual bool EvalRot(double p_dTime, Quat& po_rxRot);
    virtual bool EvalValue(double p_dTime, float& po_rfValue);
    virtual bool GetLastPos(Vec3& po_rvPos) const;
    virtual bool GetLastRot(Quat& po_rxRot) const;
    virtual bool GetLastValue(float& po_rfValue) const;
    // The path line and its keys in the first two colours, the third for
    // what a path draws beside them.
    virtual void DrawDebug(ZEM::IVisPathLines& p_rxLines, uint32_t p_dwPath, uint32_t p_dwKeys, uint32_t p_dwOther);

private:
    double m_dStartTime = -1.0;
};

using CameraPathMaker = std::unique_ptr<CCameraPathFace> (*)();

}  // namespace cln
