/*
 * Decides for each part whether a stage transition makes it rise, sink, hide or stay, and turns
 * that into a vertical offset. AddTransition classifies the parts by their flags once and stores
 * one float per part, whose sign tells rising from sinking. PartOffset combines these floats with
 * the m_fRise and m_fSink of each transition, so progress can change without classifying again.
 * Apply collects the offsets of all parts.
 */
#include "veskLogic/veskStagePartMask.h"

#include <algorithm>
#include <map>

namespace Vesk {

namespace {

bool StageHolds(uint32_t p_iFlags, uint32_t p_iExcluded, uint32_t p_iRequired)
{
    // A stage shows a part that has all required bits and no excluded one: with required 6 and
    // excluded 1, flags 14 pass and flags 7 do not.
    return (p_iFlags & p_iRequired) == p_iRequired && (p_iFlags & p_iExcluded) == 0;
}

}  // namespace

CStagePartMask::EPartMove CStagePartMask::Classify(const SStageTransitionDesc& p_krDesc, uint32_t p_iFlags)
{
    const bool bOld = StageHolds(p_iFlags, p_krDesc.m_iOldExcluded, p_krDesc.m_iOldRequired);
    const bool bNew = StageHolds(p_iFlags, p_krDesc.m_iNewExcluded, p_krDesc.m_iNewRequired);
    if (!bOld && !bNew) {
        return EPartMove::Hidden;
    }
    // A part that is new but has no rise bit ends up Unchanged, which puts it in place at once.
    if (bNew && !bOld && (p_iFlags & p_krDesc.m_iRiseBits) != 0) {
        return EPartMove::Rising;
    }
    if (bOld && !bNew) {
        if ((p_iFlags & p_krDesc.m_iSinkBits) != 0) {
            return EPartMove::Sinking;
        }
        // Without this flag a leaving part that can't sink stays where it is.
        if (p_krDesc.m_bHideLeaving) {
            return EPartMove::Hidden;
        }
    }
    return EPartMove::Unchanged;
}

float CStagePartMask::TopOf(int32_t p_iPart) const
{
    Vec3 vOrigin;
    Vec3 vSize;
    // Parts without geometry do not count.
    if (!m_pkParts->GetPartWorldBox(p_iPart, vOrigin, vSize)) {
        return -FLT_MAX;
    }
    return vOrigin.z + vSize.z;
}

int32_t CStagePartMask::AddTransition(const SStageTransitionDesc& p_krDesc)
{
    // A bit survives here only while both stages of each added transition carry it.
    m_iCombinedExcluded &= p_krDesc.m_iOldExcluded & p_krDesc.m_iNewExcluded;
    m_iCombinedRequired &= p_krDesc.m_iOldRequired & p_krDesc.m_iNewRequired;
    m_vxTransitions.emplace_back();
    STransition& rxRecord = m_vxTransitions.back();
    // Without a part source the transition is still added, with no parts, so the returned index
    // stays valid for GetTransition.
    const int32_t iParts = m_pkParts != nullptr ? std::max(m_pkParts->NumParts(), 0) : 0;
    rxRecord.m_iNumParts = iParts;
    std::vector<EPartMove> vxMoves(static_cast<size_t>(iParts));
    // The highest top per group key, rising and sinking apart.
    std::map<uint32_t, float> xRiseTop;
    std::map<uint32_t, float> xSinkTop;
    bool bChanges = false;
    for (int32_t i = 0; i < iParts; ++i) {
        const uint32_t iFlags = m_pkParts->GetPartFlags(i);
        const EPartMove eMove = Classify(p_krDesc, iFlags);
        vxMoves[static_cast<size_t>(i)] = eMove;
        bChanges = bChanges || eMove != EPartMove::Unchanged;
        if (eMove == EPartMove::Rising || eMove == EPartMove::Sinking) {
            std::map<uint32_t, float>& rxTops = eMove == EPartMove::Rising ? xRiseTop : xSinkTop;
            // Parts whose flags agree under m_iGroupMask share one top, so the group moves by one
            // distance and keeps its shape.
            auto xFound = rxTops.try_emplace(iFlags & p_krDesc.m_iGroupMask, -FLT_MAX).first;
            xFound->second = std::max(xFound->second, TopOf(i));
        }
    }
    // When nothing changes the values stay empty, and PartOffset passes over the transition.
    if (bChanges) {
        rxRecord.m_vfValues.assign(static_cast<size_t>(iParts), 0.0f);
        // A group without a top above the ground still moves: at rise 0 (sink
        // 1) hidden, else in place; 0 or a negative top would read as "no
        // change" or "sinking", no box at all as hidden.
        for (int32_t i = 0; i < iParts; ++i) {
            const uint32_t iGroup = m_pkParts->GetPartFlags(i) & p_krDesc.m_iGroupMask;
            float& rfValue = rxRecord.m_vfValues[static_cast<size_t>(i)];
            switch (vxMoves[static_cast<size_t>(i)]) {
            case EPartMove::Rising:
                rfValue = std::max(xRiseTop[iGroup], FLT_MIN);
                break;
            case EPartMove::Sinking:
                rfValue = -std::max(xSinkTop[iGroup], FLT_MIN);
                break;
            case EPartMove::Hidden:
                rfValue = kfHidden;
                break;
            case EPartMove::Unchanged:
                break;
            }
        }
    }
    return static_cast<int32_t>(m_vxTransitions.size()) - 1;
}

CStagePartMask::STransition* CStagePartMask::GetTransition(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= NumTransitions()) {
        return nullptr;
    }
    return &m_vxTransitions[static_cast<size_t>(p_iIndex)];
}

float CStagePartMask::PartOffset(int32_t p_iPart) const
{
    bool bHidden = false;
    // The first transition that moves the part decides its offset. A hidden entry is only
    // remembered, because a later transition may still move the part.
    for (const STransition& krRecord : m_vxTransitions) {
        // A negative index becomes a huge one in the cast and is skipped as well.
        if (static_cast<size_t>(p_iPart) >= krRecord.m_vfValues.size()) {
            continue;
        }
        const float fValue = krRecord.m_vfValues[static_cast<size_t>(p_iPart)];
        if (fValue == kfHidden) {
            bHidden = true;
            continue;
        }
        if (fValue > 0.0f) {
            // A top of 10 at rise 0.25 gives -7.5, and at rise 1 the part is in place.
            return krRecord.m_fRise != 0.0f ? -(fValue * (1.0f - krRecord.m_fRise)) : kfHidden;
        }
        if (fValue < 0.0f) {
            // The stored value is already negative: -10 at sink 0.25 gives -2.5.
            return krRecord.m_fSink != 1.0f ? fValue * krRecord.m_fSink : kfHidden;
        }
    }
    return bHidden ? kfHidden : 0.0f;
}

void CStagePartMask::Apply(std::vector<Vec3>& po_rvxOffsets) const
{
    const int32_t iParts = m_pkParts != nullptr ? std::max(m_pkParts->NumParts(), 0) : 0;
    po_rvxOffsets.assign(static_cast<size_t>(iParts), Vec3());
    for (int32_t i = 0; i < iParts; ++i) {
        po_rvxOffsets[static_cast<size_t>(i)].z = PartOffset(i);
    }
}

}  // namespace Vesk
