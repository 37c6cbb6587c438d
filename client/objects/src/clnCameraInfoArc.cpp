// The record's archive form and the level editor's drawing of it.
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "yem/yMat.h"
#include "zem/zemLog.h"
#include "zem/zemObjBase.h"
#include "zem/zemVisPath.h"

#include <cstring>

namespace {

// The record as it travels, read whole before anything is taken over.
struct TCameraArcRecord
{
    // A record that is about to be read starts from the camera's own values, because DoYArc fills
    // the struct before it knows the direction.
    int32_t m_iVersion = CCameraInfo::kiArcVersion;
    uint32_t m_dwColor = 0;
    YStr m_sName;
    uint32_t m_dwFlags = 0;
    uint8_t m_aiGuid[CGuid::kiBytes] = {};
};

// Both directions run through this one function, so the order of the calls is the record's layout.
// A field moved or added here changes what older records are read as.
void CameraArcHead(YArc& p_rxArc, TCameraArcRecord& p_rxRecord)
{
    DoYArc(p_rxArc, p_rxRecord.m_iVersion);
    DoYArc(p_rxArc, p_rxRecord.m_dwColor);
    DoYArc(p_rxArc, p_rxRecord.m_sName);
    DoYArc(p_rxArc, p_rxRecord.m_dwFlags);
    p_rxArc.DoData(p_rxRecord.m_aiGuid, 8);
    p_rxArc.DoData(p_rxRecord.m_aiGuid + 8, 8);
}

// A row vector (x, y, z, 1) times the matrix, divided by w.
Vec3 CameraUnproject(const Mat4& p_krxM, float p_fX, float p_fY, float p_fZ)
{
    float afOut[4];
    for (int32_t iCol = 0; iCol < 4; ++iCol) {
        afOut[iCol] =
            p_fX * p_krxM.At(0, iCol) + p_fY * p_krxM.At(1, iCol) + p_fZ * p_krxM.At(2, iCol) + p_krxM.At(3, iCol);
    }
    // A w of zero is taken as 1, so the division cannot produce infinities.
    const float fW = afOut[3] != 0.0f ? afOut[3] : 1.0f;
    return Vec3(afOut[0] / fW, afOut[1] / fW, afOut[2] / fW);
}

// With row vectors the left matrix applies first, so view times projection leads from world to
// clip space.
Mat4 CameraMultiply(const Mat4& p_krxA, const Mat4& p_krxB)
{
    Mat4 xOut;
    for (int32_t iRow = 0; iRow < 4; ++iRow) {
        for (int32_t iCol = 0; iCol < 4; ++iCol) {
            float fSum = 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                fSum += p_krxA.At(iRow, k) * p_krxB.At(k, iCol);
            }
            xOut.At(iRow, iCol) = fSum;
        }
    }
    return xOut;
}

// Takes the corners of the clip-space box back through the inverse of view times projection and
// joins them with lines. A product that cannot be inverted draws nothing.
void CameraDrawVolume(const Vesk::CCameraParams& p_krParams, uint32_t p_dwColor, ZEM::IVisPathLines& p_rxLines)
{
    Mat4 xView;
    Mat4 xProjection;
    p_krParams.GetMatrices(xView, xProjection);
    Mat4 xInverse;
    if (!CameraMultiply(xView, xProjection).Invert(xInverse)) {
        return;
    }
    // Corners 0..3 near, 4..7 far, each round the rectangle.
    static constexpr float kafX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    // Read in pairs with kafX, the corners run (-1,-1), (1,-1), (1,1), (-1,1), so neighbours in
    // the index share an edge.
    static constexpr float kafY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    Vec3 avCorner[8];
    for (int32_t i = 0; i < 8; ++i) {
        // Index 5 gives x 1, y -1 at depth 0.9, the far partner of corner 1 at depth 0.
        avCorner[i] = CameraUnproject(xInverse, kafX[i % 4], kafY[i % 4], i < 4 ? 0.0f : 0.9f);
    }
    for (int32_t i = 0; i < 4; ++i) {
        // The modulo closes each rectangle: i = 3 draws 3 to 0, 7 to 4 and the side 3 to 7. Four
        // rounds give the twelve edges.
        p_rxLines.DrawLine(avCorner[i], avCorner[(i + 1) % 4], p_dwColor);
        p_rxLines.DrawLine(avCorner[4 + i], avCorner[4 + (i + 1) % 4], p_dwColor);
        p_rxLines.DrawLine(avCorner[i], avCorner[4 + i], p_dwColor);
    }
}

}  // namespace

// Reading goes into locals first and touches the camera only once the archive is known to be still
// open, so a record cut short leaves the old state whole.
bool CCameraInfo::DoYArc(YArc& p_rxArc)
{
    CCameraEyeObj* pxEye = GetEye();
    CCameraTargetObj* pxTarget = GetTarget();
    if (pxEye == nullptr || pxTarget == nullptr) {
        return false;
    }
    TCameraArcRecord xRecord{kiArcVersion, m_xColor.GetARGB(), m_sName, m_dwFlags, {}};
    std::memcpy(xRecord.m_aiGuid, m_xGuid.GetBytes(), CGuid::kiBytes);
    if (!p_rxArc.Reading()) {
        CameraArcHead(p_rxArc, xRecord);
        // The qualified call writes the base form, which the plain CObjBase locals below read
        // back.
        pxEye->ZEM::CObjBase::DoYArc(p_rxArc);
        pxTarget->ZEM::CObjBase::DoYArc(p_rxArc);
        return p_rxArc.IsOpen();
    }
    CameraArcHead(p_rxArc, xRecord);
    ZEM::CObjBase xEye;
    ZEM::CObjBase xTarget;
    xEye.DoYArc(p_rxArc);
    // Version 0 records hold no target, and reading one would eat the bytes that follow.
    if (xRecord.m_iVersion > 0) {
        xTarget.DoYArc(p_rxArc);
    }
    if (!p_rxArc.IsOpen()) {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogWarn, "camera '%s': record cut short, dropped", m_sName.c_str());
        return false;
    }
    m_xColor = YColor(xRecord.m_dwColor);
    m_sName = xRecord.m_sName;
    m_dwFlags = xRecord.m_dwFlags;
    m_xGuid.SetBytes(xRecord.m_aiGuid);
    pxEye->CopyFrom(xEye);
    m_rxMgr.SetObjGuid(*pxEye, m_xGuid);
    if (xRecord.m_iVersion > 0) {
        pxTarget->CopyFrom(xTarget);
    } else {
        PlaceTargetAhead(kfTargetAhead);
    }
    // Comes last, once colour, flags, eye and target all hold their new values.
    CopyToParams();
    return true;
}

void CCameraInfo::DrawEditor(ZEM::IVisPathLines& p_rxLines)
{
    const CObj* pkEye = GetEye();
    const CObj* pkTarget = GetTarget();
    if (pkEye == nullptr || pkTarget == nullptr) {
        return;
    }
    if (IsSelected()) {
        CameraDrawVolume(*m_pxParams, m_xColor.GetARGB(), p_rxLines);
    }
    p_rxLines.DrawLine(pkEye->GetPos(), pkTarget->GetPos(), m_xColor.GetARGB());
    const uint32_t* pkColours = cln::CCameraList::kadwPathColours;
    m_pxPath->DrawDebug(p_rxLines, pkColours[0], pkColours[1], pkColours[2]);
}
