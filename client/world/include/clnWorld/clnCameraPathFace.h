#pragma once
// The keyed camera path behind the object manager's sequence camera records:
// the records see it through their path face; the sequencer reaches the real
// path through GetPath.
#include "clnObjects/clnCameraPathFace.h"
#include "clnWorld/clnCameraPath.h"

#include <memory>

namespace cln {

class CCameraPathAdapter : public CCameraPathFace
{
public:
    double GetStartTime() const override { return m_xPath.GetStartTime(); }
    double GetEndTime() const override { return m_xPath.GetEndTime(); }
    void SetStartTime(double p_dTime) override { m_xPath.SetStartTime(p_dTime); }
    int32_t NumPosKeys() const override { return static_cast<int32_t>(m_xPath.GetPosKeys().size()); }
    int32_t NumRotKeys() const override { return static_cast<int32_t>(m_xPath.GetRotKeys().size()); }
    int32_t NumValueKeys() const override { return static_cast<int32_t>(m_xPath.GetValueKeys().size()); }
    bool EvalPos(double p_dTime, Vec3& po_rvPos) override { return m_xPath.EvalPos(p_dTime, po_rvPos); }
    bool EvalRot(double p_dTime, Quat& po_rxRot) override { return m_xPath.EvalRot(p_dTime, po_rxRot); }
    bool EvalValue(double p_dTime, float& po_rfValue) override { return m_xPath.EvalValue(p_dTime, po_rfValue); }
    bool GetLastPos(Vec3& po_rvPos) const override { return m_xPath.GetLastPos(po_rvPos); }
    bool GetLastRot(Quat& po_rxRot) const override { return m_xPath.GetLastRot(po_rxRot); }
    bool GetLastValue(float& po_rfValue) const override { return m_xPath.GetLastValue(po_rfValue); }
    // The path's line and its keys; the path draws nothing in the third
    // colour.
    void DrawDebug(ZEM::IVisPathLines& p_rxLines, uint32_t p_dwPath, uint32_t p_dwKeys, uint32_t p_dwOther) override;

    CCameraPath& GetPath() { return m_xPath; }

private:
    CCameraPath m_xPath;
};

// The maker the application gives the object manager's camera list.
std::unique_ptr<CCameraPathFace> MakeCameraPathAdapter();

}  // namespace cln
