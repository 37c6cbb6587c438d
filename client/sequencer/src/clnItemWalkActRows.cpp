/*
 * Supplies the walk item's three property rows: height adaption, walk set and speed. Each row is
 * built from the item's current state, and an edit goes to one of the item's setters, which may in
 * turn ask the server for a new motion.
 */
#include "clnSeq/clnItemWalkAct.h"

#include "clnSeq/clnSeqLinkNames.h"

#include <cstdio>

namespace cln {

int32_t SeqSpeedOf(const YStr& p_krText)
{
    int32_t iSpeed = 0;
    // "Speed 3" gives 3; text of another form gives 1.
    return std::sscanf(p_krText.c_str(), "Speed %d", &iSpeed) == 1 ? iSpeed : 1;
}

}  // namespace cln

PropRowDesc CItemPropCtrlWalkAct::SpeedRow() const
{
    const std::vector<cln::SeqWalkSet> vxSets = m_rxWalk.GetWalkSets();
    // A single set is used whatever its code. Among several, the one with the item's code is
    // taken, and if none fits the row is shown disabled.
    const cln::SeqWalkSet* pkSet = vxSets.size() == 1 ? &vxSets.front() : nullptr;
    for (const cln::SeqWalkSet& krSet : vxSets) {
        pkSet = krSet.m_dwCode == m_rxWalk.GetWalkSet() ? &krSet : pkSet;
    }
    PropRowDesc xRow;
    if (pkSet == nullptr) {
        xRow.m_sChoices = "no walksets available";
        xRow.m_bEnabled = false;
        return xRow;
    }
    xRow.m_sLabel = "speed";
    for (int32_t i = 0; i < 4; ++i) {
        // An entry of -1 means the set has no animation for that speed. Entries count from 0 but
        // speeds from 1, so 5, -1, 7, -1 offers "Speed 1" and "Speed 3".
        if (pkSet->m_aiAnims[i] != -1) {
            xRow.m_sChoices += YStr::Create("Speed %d\t", i + 1);
        }
    }
    xRow.m_sValue = YStr::Create("Speed %d", m_rxWalk.GetSpeed());
    return xRow;
}

PropRowDesc CItemPropCtrlWalkAct::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow == 0) {
        xRow.m_iKind = kiPropCheck;
        xRow.m_sLabel = "height adapt:";
        // This row carries its state in m_sChoices, not in m_sValue.
        xRow.m_sChoices = (m_rxWalk.GetFlags() & CItemWalkAct::kdwHeightAdapt) != 0 ? "true" : "false";
    } else if (p_iRow == 1) {
        const std::vector<cln::SeqWalkSet> vxSets = m_rxWalk.GetWalkSets();
        xRow.m_sLabel = "walk set";
        // The only set is offered as "def", whatever its own code is.
        if (vxSets.size() == 1) {
            xRow.m_sChoices = "def";
        } else {
            for (const cln::SeqWalkSet& krSet : vxSets) {
                xRow.m_sChoices += cln::SeqCodeText(krSet.m_dwCode);
                xRow.m_sChoices += '\t';
            }
        }
        xRow.m_sValue = cln::SeqCodeText(m_rxWalk.GetWalkSet());
    } else if (p_iRow == 2) {
        return SpeedRow();
    }
    return xRow;
}

bool CItemPropCtrlWalkAct::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow == 0) {
        const uint32_t dwFlags = m_rxWalk.GetFlags();
        // Text other than "true" clears the bit; the other flags are kept.
        m_rxWalk.SetFlags(p_krText == "true" ? (dwFlags | CItemWalkAct::kdwHeightAdapt)
                                             : (dwFlags & ~CItemWalkAct::kdwHeightAdapt));
    } else if (p_iRow == 1) {
        m_rxWalk.SetWalkSet(cln::SeqCodeOf(p_krText.c_str()));
    } else if (p_iRow == 2) {
        m_rxWalk.SetSpeed(cln::SeqSpeedOf(p_krText));
    }
    return false;
}
