/*
 * Turns the analysis of a spoken line into weight keys on blend tracks of an animation controller.
 * Each of the three builds first calls Prepare, which checks the inputs and finds where the line
 * lies in the controller's time. It then adds tracks for the usable frames through AddTrack and
 * writes their keys from sampled expressions, stored phoneme timing or random draws. The animation
 * set and the controller grow together, so their counts must match before a build starts.
 */
#include "veskLogic/veskFaceAnimBuilder.h"

#include "veskLogic/veskAnimCtrl.h"
#include "veskLogic/veskLipSyncDesc.h"
#include "veskLogic/veskLipSyncTiming.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yRandom.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

constexpr const char* kpkFaceAnimChannel = "VeskGfx.AnimCtrl";

void FaceAnimKey(CAnimCtrl& p_rxCtrl, int32_t p_iTrack, double p_fTime, float p_fWeight)
{
    p_rxCtrl.AddBlendKey(p_iTrack, static_cast<float>(p_fTime), p_fWeight);
}

}  // namespace

// Returns 1 to go on, 0 for a line of zero length and -1 for a logged refusal. The builds turn 0
// into success with nothing added. po_rxLine is filled only when the result is 1.
int32_t CFaceAnimBuilder::Prepare(const char* p_pkWho, const char* p_pkAnalyzerName, const CAnimCtrl& p_krCtrl,
                                  const IFaceAnimSet& p_krSet, SLine& po_rxLine)
{
    if (m_pkDesc == nullptr) {
        YLogHook::Log(kpkFaceAnimChannel, kiLogError, "CFaceAnimBuilder::%s ImageAnimMap is NULL", p_pkWho);
        return -1;
    }
    if (m_pxAnalyzer == nullptr) {
        YLogHook::Log(kpkFaceAnimChannel, kiLogError, "CFaceAnimBuilder::%s %s is NULL", p_pkWho, p_pkAnalyzerName);
        return -1;
    }
    const float fLength = m_pxAnalyzer->GetLength();
    if (fLength == 0.0f) {
        return 0;
    }
    const double fStart = m_pxAnalyzer->GetStartTime();
    // The sampling walks are bounded by the line: it must be a real one.
    if (!(fLength > 0.0f && fLength <= kfMaxLineLength) || !std::isfinite(fStart)) {
        // A NaN length ends up here as well: the range test is negated, and comparisons with NaN
        // are false.
        YLogHook::Log(kpkFaceAnimChannel, kiLogError, "CFaceAnimBuilder::%s line of %g s at %g refused", p_pkWho,
                      static_cast<double>(fLength), fStart);
        return -1;
    }
    if (p_krSet.NumAnims() != p_krCtrl.GetBlendTrackCount()) {
        YLogHook::Log(kpkFaceAnimChannel, kiLogError, "CFaceAnimBuilder::%s Animset and AnimCtrl differ!", p_pkWho);
        return -1;
    }
    po_rxLine.m_fStart = fStart;
    po_rxLine.m_fLength = fLength;
    // Keys are placed in the controller's time. A line starting at 12 s on a controller starting
    // at 10 s has offset 2, so a moment 0.5 s into the line gets its key at 2.5.
    po_rxLine.m_fOffset = fStart - p_krCtrl.GetStartTime();
    return 1;
}

int32_t CFaceAnimBuilder::AddTrack(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim,
                                   int32_t p_iFrame)
{
    // The new track refers to its animation by this index, so the count is read before AddAnim.
    const int32_t iAnim = p_rxSet.NumAnims();
    if (!p_rxSet.AddAnim(p_pkAnim)) {
        return -1;
    }
    const int32_t iTrack = p_rxCtrl.AddBlendTrack(iAnim);
    CAnimCtrl::CBlendTrack* pxTrack = p_rxCtrl.GetBlendTrack(iTrack);
    // Start and end are the same frame, so the track holds a single pose and only its weight
    // changes over time.
    pxTrack->m_iMapMode = kiAnimFirstFrame;
    pxTrack->m_iStartFrame = p_iFrame;
    pxTrack->m_iEndFrame = p_iFrame;
    return iTrack;
}

bool CFaceAnimBuilder::BuildExpressions(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim)
{
    SLine xLine;
    const int32_t iReady = Prepare("BuildExpressions", "TextAnalyzer", p_rxCtrl, p_rxSet, xLine);
    if (iReady <= 0) {
        return iReady == 0;
    }
    if (!m_pkDesc->HasValidTiming()) {
        YLogHook::Log(kpkFaceAnimChannel, kiLogError, "CFaceAnimBuilder::BuildExpressions timings are invalid!");
        return false;
    }
    int32_t aiTracks[LipSyncDesc::kiNumExpressions];
    for (int32_t i = 0; i < LipSyncDesc::kiNumExpressions; ++i) {
        const int32_t iFrame = m_pkDesc->m_axExpressions[i].m_iFrame;
        aiTracks[i] = iFrame == -1 ? -1 : AddTrack(p_rxCtrl, p_rxSet, p_pkAnim, iFrame);
    }
    WalkExpressions(p_rxCtrl, aiTracks, xLine);
    return true;
}

void CFaceAnimBuilder::WalkExpressions(CAnimCtrl& p_rxCtrl, const int32_t* p_pkaiTracks, const SLine& p_krLine)
{
    const LipSyncDesc::STiming& krTiming = m_pkDesc->m_xTiming;
    const double fMin = krTiming.m_fBlendRangeMin;
    const double fNorm = krTiming.m_fBlendRangeNorm;
    const double fOffset = p_krLine.m_fOffset;
    auto fnStrength = [&](int32_t p_iExpr) { return m_pkDesc->m_axExpressions[p_iExpr].m_fWeight; };
    int32_t iCurrent = -1;
    double fLastChange = -1.0;
    // Sample times are counted, not summed, so long lines keep their step.
    int64_t iSample = 0;
    double fTime = 0.0;
    for (; (fTime = static_cast<double>(iSample) * krTiming.m_fStep) < p_krLine.m_fLength; ++iSample) {
        const int32_t iExpr = m_pxAnalyzer->GetExpressionAt(p_krLine.m_fStart + fTime);
        const bool bHasTrack = iExpr >= 0 && iExpr < LipSyncDesc::kiNumExpressions && p_pkaiTracks[iExpr] != -1;
        // -1 means no expression and counts as a change, while an expression without a track is
        // passed over and the current one stays. A change that comes too soon is tested again at
        // the next sample, because iCurrent keeps its value.
        if ((iExpr != -1 && !bHasTrack) || iExpr == iCurrent || fTime < fLastChange + fMin) {
            continue;
        }
        if (iCurrent != -1) {
            // The fade-out takes the normal range if the expression has lasted that long, else the
            // minimum. With ranges 0.1 and 0.3, a change at 1.0 fades from 0.7 if the last change
            // was at 0.5, but from 0.9 if it was at 0.8.
            const double fFade = fTime >= fLastChange + fNorm ? fTime - fNorm : fTime - fMin;
            FaceAnimKey(p_rxCtrl, p_pkaiTracks[iCurrent], fOffset + std::max(0.0, fFade), fnStrength(iCurrent));
            FaceAnimKey(p_rxCtrl, p_pkaiTracks[iCurrent], fOffset + fTime, 0.0f);
        }
        if (iExpr == -1) {
            fLastChange = -1.0;
        } else {
            fLastChange = fTime;
            const double fFadeIn = std::max(0.0, fTime - fMin);
            // At time 0 the fade-in has no room, so the zero key is left out rather than put at
            // the same time as the full one.
            if (fTime > fFadeIn) {
                FaceAnimKey(p_rxCtrl, p_pkaiTracks[iExpr], fOffset + fFadeIn, 0.0f);
            }
            FaceAnimKey(p_rxCtrl, p_pkaiTracks[iExpr], fOffset + fTime, fnStrength(iExpr));
        }
        iCurrent = iExpr;
    }
    // fTime is now the first sample at or past the end of the line, such as 2.05 for a length of
    // 2.03 and a step of 0.05. The last expression holds until then and fades out beyond the line.
    if (iCurrent != -1) {
        FaceAnimKey(p_rxCtrl, p_pkaiTracks[iCurrent], fOffset + fTime, fnStrength(iCurrent));
        FaceAnimKey(p_rxCtrl, p_pkaiTracks[iCurrent], fOffset + fTime + fNorm, 0.0f);
    }
}

// The analyzer is needed only for Prepare's checks; key times come from p_krTiming and
// p_fTimeOffset, not from the line's offset.
bool CFaceAnimBuilder::BuildLipSync(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim,
                                    const CLipSyncTiming& p_krTiming, float p_fTimeOffset)
{
    SLine xLine;
    const int32_t iReady = Prepare("BuildLipSync", "FaceAnalyzer", p_rxCtrl, p_rxSet, xLine);
    if (iReady <= 0) {
        return iReady == 0;
    }
    // The times are divided by the units.
    if (!p_krTiming.IsValid() || !std::isfinite(p_fTimeOffset)) {
        YLogHook::Log(kpkFaceAnimChannel, kiLogError, "CFaceAnimBuilder::BuildLipSync timing is invalid!");
        return false;
    }
    int32_t aiTracks[LipSyncDesc::kiNumPhonemes];
    for (int32_t i = 0; i < LipSyncDesc::kiNumPhonemes; ++i) {
        const int32_t iFrame = m_pkDesc->m_axPhonemes[i].m_iFrame;
        aiTracks[i] = iFrame == -1 ? -1 : AddTrack(p_rxCtrl, p_rxSet, p_pkAnim, iFrame);
    }
    const double fUnits = p_krTiming.m_iUnitsPerSecond;
    for (const CLipSyncTiming::SEntry& krEntry : p_krTiming.m_vxEntries) {
        // A time of 250 at 1000 units per second with an offset of 2 s gives 2.25.
        const double fTime = krEntry.m_iTime / fUnits + p_fTimeOffset;
        for (const CLipSyncTiming::SKey& krKey : krEntry.m_vxKeys) {
            const int32_t iPhoneme = krKey.m_iPhoneme;
            if (iPhoneme >= 0 && iPhoneme < LipSyncDesc::kiNumPhonemes && aiTracks[iPhoneme] != -1) {
                FaceAnimKey(p_rxCtrl, aiTracks[iPhoneme], fTime, krKey.m_fWeight);
            }
        }
    }
    return true;
}

bool CFaceAnimBuilder::BuildRandoms(CAnimCtrl& p_rxCtrl, IFaceAnimSet& p_rxSet, const CGFXAnimBinding* p_pkAnim)
{
    SLine xLine;
    const int32_t iReady = Prepare("BuildRandoms", "FaceAnalyzer", p_rxCtrl, p_rxSet, xLine);
    if (iReady <= 0) {
        return iReady == 0;
    }
    for (const LipSyncDesc::CRandomDesc& krRandom : m_pkDesc->m_vxRandoms) {
        const int32_t iTrack = krRandom.IsValid() ? AddTrack(p_rxCtrl, p_rxSet, p_pkAnim, krRandom.m_iFrame) : -1;
        if (iTrack == -1) {
            continue;
        }
        // Valid movements are at least 0.1 s apart, so the walk is bounded.
        const double fSpan = static_cast<double>(krRandom.m_fDistMax) - krRandom.m_fDistMin;
        // Each gap is drawn anew: limits of 2 and 5 with a draw of 0.5 give 3.5 s.
        for (double fDist = krRandom.m_fDistMin + g_xRandom.RandF() * fSpan; fDist < xLine.m_fLength;
             fDist += krRandom.m_fDistMin + g_xRandom.RandF() * fSpan) {
            // The loop's step still runs after continue, so a moment under a disallowed expression
            // is skipped, not postponed.
            if (!krRandom.IsAllowed(m_pxAnalyzer->GetExpressionAt(xLine.m_fStart + fDist))) {
                continue;
            }
            const double fAt = xLine.m_fOffset + fDist;
            FaceAnimKey(p_rxCtrl, iTrack, xLine.m_fOffset + std::max(0.0, fDist - krRandom.m_fBlendIn), 0.0f);
            FaceAnimKey(p_rxCtrl, iTrack, fAt, krRandom.m_fBlendStr);
            FaceAnimKey(p_rxCtrl, iTrack, fAt + krRandom.m_fBlendOut, 0.0f);
        }
    }
    return true;
}

}  // namespace Vesk
