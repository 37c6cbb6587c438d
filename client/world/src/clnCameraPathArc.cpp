// Storing camera key paths and drawing them for the sequence editor.
#include "clnWorld/clnCameraPath.h"
#include "clnWorld/clnQuatOps.h"
#include "veskCore/veskGeometry.h"
#include "yem/yArc.h"

namespace cln {

using Vesk::operator+;
using Vesk::operator-;
using Vesk::operator*;

namespace {

// Below version 4 a stored key is only its time and value. Version 4 adds the kind and three
// parameters, version 18 the two weights and a reserved field.
constexpr int32_t kiCamArcHeadVersion = 4;
constexpr int32_t kiCamArcWeightsVersion = 18;

// One function serves both directions, so the order of these calls is the stored format.
void CamArcValue(YArc& p_rxArc, Vec3& p_rvValue)
{
    DoYArc(p_rxArc, p_rvValue.x);
    DoYArc(p_rxArc, p_rvValue.y);
    DoYArc(p_rxArc, p_rvValue.z);
}

void CamArcValue(YArc& p_rxArc, Quat& p_rxValue)
{
    DoYArc(p_rxArc, p_rxValue.x);
    DoYArc(p_rxArc, p_rxValue.y);
    DoYArc(p_rxArc, p_rxValue.z);
    DoYArc(p_rxArc, p_rxValue.w);
}

void CamArcValue(YArc& p_rxArc, float& p_rfValue)
{
    DoYArc(p_rxArc, p_rfValue);
}

template <class K, class V>
void CamArcKey(YArc& p_rxArc, K& p_rxKey, V& p_rxValue)
{
    DoYArc(p_rxArc, p_rxKey.m_iTime);
    if (p_rxArc.GetVersion() < kiCamArcHeadVersion) {
        // Older keys carry no kind. The parameters not read keep the defaults of the freshly made
        // key.
        p_rxKey.m_iKind = keCamInterpLinear;
    } else {
        DoYArc(p_rxArc, p_rxKey.m_iKind);
        DoYArc(p_rxArc, p_rxKey.m_fA);
        DoYArc(p_rxArc, p_rxKey.m_fB);
        DoYArc(p_rxArc, p_rxKey.m_fC);
    }
    if (p_rxArc.GetVersion() >= kiCamArcWeightsVersion) {
        DoYArc(p_rxArc, p_rxKey.m_fD);
        DoYArc(p_rxArc, p_rxKey.m_fE);
        DoYArc(p_rxArc, p_rxKey.m_fReserved);
    }
    // The value comes last in every version, so a new field has to go before it under its own
    // version check.
    CamArcValue(p_rxArc, p_rxValue);
}

// Keys arrive one by one, so a count beyond the bytes ends at the first
// short read instead of allocating for it.
template <class K, class F>
bool CamArcTrack(YArc& p_rxArc, std::vector<K>& p_rvKeys, F p_fnValue)
{
    // Writing sends this count out and reading replaces it. p_fnValue returns a reference to the
    // key's value, which lets one loop serve all three key types.
    auto iCount = static_cast<int32_t>(p_rvKeys.size());
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.IsOpen() || iCount < 0) {
        return false;
    }
    if (p_rxArc.Writing()) {
        for (K& rxKey : p_rvKeys) {
            CamArcKey(p_rxArc, rxKey, p_fnValue(rxKey));
        }
        return p_rxArc.IsOpen();
    }
    // The old keys go only once a usable count has arrived.
    p_rvKeys.clear();
    for (int32_t i = 0; i < iCount && p_rxArc.IsOpen(); ++i) {
        K xKey;
        CamArcKey(p_rxArc, xKey, p_fnValue(xKey));
        // The archive can close in the middle of a key; the second check keeps a half-read key out
        // of the track.
        if (p_rxArc.IsOpen()) {
            p_rvKeys.push_back(xKey);
        }
    }
    return p_rxArc.IsOpen();
}

}  // namespace

bool CCameraPath::DoYArc(YArc& p_rxArc)
{
    const bool bReading = p_rxArc.Reading();
    ::DoYArc(p_rxArc, m_dStartTime);
    ::DoYArc(p_rxArc, m_dEndTime);
    // The chain stops at the first failure, so a later track is not read from the wrong place. The
    // order of positions, rotations and values is part of the format.
    const bool bOk = p_rxArc.IsOpen() &&
                     CamArcTrack(p_rxArc, m_vxPos, [](SCamPosKey& p_rxKey) -> Vec3& { return p_rxKey.m_vValue; }) &&
                     CamArcTrack(p_rxArc, m_vxRot, [](SCamRotKey& p_rxKey) -> Quat& { return p_rxKey.m_xValue; }) &&
                     CamArcTrack(p_rxArc, m_vxValues, [](SCamValueKey& p_rxKey) -> float& { return p_rxKey.m_fValue; });
    ResetCursors();
    // A failed read leaves an empty path instead of part of one. A failed write keeps the keys.
    if (!bOk && bReading) {
        p_rxArc.Drop();
        Reset();
    }
    return bOk;
}

// Samples the path every 0.08 seconds through EvalPos and EvalRot, so drawing moves the search
// cursors. Fewer than two position keys draw nothing.
void CCameraPath::DrawDebug(ICamPathLines& p_rxLines, uint32_t p_iPathColour, uint32_t p_iKeyColour)
{
    if (m_vxPos.size() < 2) {
        return;
    }
    constexpr double kdStep = 0.08;
    constexpr float kfMarkDistance = 0.2f;
    const double dDuration = static_cast<double>(m_vxPos.back().m_iTime) / kdTicksPerSecond;
    Vec3 vMarked(0.0f, 0.0f, 0.0f);
    // The cast cuts off the remainder: 1 second gives 12 steps and the last sample at 0.96. The
    // line to the last key after the loop closes that gap.
    const int32_t iSamples = static_cast<int32_t>(dDuration / kdStep);
    for (int32_t i = 0; i <= iSamples; ++i) {
        const double dTime = m_dStartTime + kdStep * i;
        Vec3 vPos;
        if (!EvalPos(dTime, vPos)) {
            continue;
        }
        if (i > 0) {
            p_rxLines.DrawLine(vMarked, vPos, p_iPathColour);
        }
        // The mark stays put until a sample is at least 0.2 away, which spaces out the direction
        // lines on slow stretches.
        if (Vesk::Length(vPos - vMarked) < kfMarkDistance) {
            continue;
        }
        vMarked = vPos;
        Quat xRot;
        if (EvalRot(dTime, xRot)) {
            const Vec3 vFrom = vMarked + Vec3(0.0f, 0.0f, 0.1f);
            p_rxLines.DrawLine(vFrom, vFrom + QuatToMatrix(xRot).m_vDir, p_iPathColour);
        }
    }
    p_rxLines.DrawLine(vMarked, m_vxPos.back().m_vValue, p_iPathColour);
    const size_t iLast = m_vxPos.size() - 1;
    for (size_t i = 0; i < m_vxPos.size(); ++i) {
        const SCamPosKey& rkKey = m_vxPos[i];
        const Vec3& rkvPos = rkKey.m_vValue;
        p_rxLines.DrawLine(rkvPos, rkvPos + Vec3(0.0f, 0.0f, 1.0f), p_iKeyColour);
        const bool bSpline = rkKey.m_iKind == keCamInterpSplineCR || rkKey.m_iKind == keCamInterpSplineCar;
        if (!bSpline && rkKey.m_iKind != keCamInterpSplineBez) {
            continue;
        }
        // The first key has no incoming side and the last no outgoing one; the clamped index makes
        // that difference zero.
        const Vec3 vIn = rkvPos - m_vxPos[i > 0 ? i - 1 : 0].m_vValue;
        const Vec3 vOut = m_vxPos[std::min(i + 1, iLast)].m_vValue - rkvPos;
        // Half tangents; the Bezier kind weighs its sides apart.
        const float fIn = bSpline ? rkKey.m_fA : rkKey.m_fA * rkKey.m_fD;
        const float fOut = bSpline ? rkKey.m_fA : rkKey.m_fB * rkKey.m_fE;
        // With scale 0.5, an incoming (2, 0, 0) and an outgoing (0, 2, 0) give (0.5, 0.5, 0).
        const Vec3 vTangent = 0.5f * (fIn * vIn + fOut * vOut);
        // Spline handles form one straight line through the key. Bezier handles each follow their
        // own side, so they may bend there.
        p_rxLines.DrawLine(rkvPos, rkvPos - (bSpline ? vTangent : 0.5f * fIn * vIn), 0xFF9BFF00u);
        p_rxLines.DrawLine(rkvPos, rkvPos + (bSpline ? vTangent : 0.5f * fOut * vOut), 0xFF00FF00u);
    }
}

}  // namespace cln
