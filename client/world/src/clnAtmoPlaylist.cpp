/*
 * Parses the small playlist language of the atmosphere sounds and runs it over time.
 * ParseAtmoPlaylist turns tokens such as W1, L2-4 or P500 into steps, or rejects the text as a
 * whole. SAtmoPlayState walks the wave, repeat and pause steps, keeping its cursor and counter
 * between calls to Ask. SAtmoEventState runs the event steps of a list on a timer of its own. Both
 * draw their ranges through DrawAtmoRange from the shared g_xRandom.
 */
#include "clnWorld/clnAtmoPlaylist.h"
#include "clnWorldLog.h"

#include "yem/yLog.h"
#include "yem/yRandom.h"
#include "zem/zemLog.h"

#include <cctype>
#include <cstdlib>

namespace cln {

namespace {

constexpr int32_t kiAtmoMaxNumber = 65535;

bool AtmoIsSeparator(char p_cChar)
{
    return p_cChar == ',' || p_cChar == ' ' || p_cChar == '\t' || p_cChar == '\r' || p_cChar == '\n';
}

// The "-"-separated decimal numbers after the letter; false for an empty
// piece, a non-digit or a value beyond 16 bits.
bool AtmoReadNumbers(const std::string& p_krText, std::vector<int32_t>& po_rviNumbers)
{
    size_t iStart = 0;
    // The <= lets a trailing '-' yield an empty last piece, which is refused: 3-12 gives 3 and 12,
    // while 3- fails.
    while (iStart <= p_krText.size()) {
        const size_t iEnd = std::min(p_krText.find('-', iStart), p_krText.size());
        // At most five digits keep the value below 100000, far from int32_t overflow, and the
        // count limit keeps the caller's copy inside m_aiNum.
        if (iEnd == iStart || iEnd - iStart > 5 || po_rviNumbers.size() >= SAtmoStep::kiNumbers) {
            return false;
        }
        int32_t iValue = 0;
        for (size_t i = iStart; i < iEnd; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(p_krText[i]))) {
                return false;
            }
            iValue = iValue * 10 + (p_krText[i] - '0');
        }
        if (iValue > kiAtmoMaxNumber) {
            return false;
        }
        po_rviNumbers.push_back(iValue);
        iStart = iEnd + 1;
    }
    return true;
}

bool AtmoMakeStep(const std::string& p_krToken, SAtmoStep& po_rxStep)
{
    std::vector<int32_t> viNumbers;
    if (!AtmoReadNumbers(p_krToken.substr(1), viNumbers)) {
        return false;
    }
    const size_t iCount = viNumbers.size();
    switch (std::toupper(static_cast<unsigned char>(p_krToken[0]))) {
    case 'L':
        po_rxStep.m_eOp = EAtmoStep::Repeat;
        break;
    case 'P':
        po_rxStep.m_eOp = EAtmoStep::Pause;
        break;
    case 'W':
        po_rxStep.m_eOp = EAtmoStep::Wave;
        break;
    case 'E':
        // The numbers are the wave, then from-to pairs for repeats, delay, pitch and volume:
        // E2-1-3-10-20 is wave 2, 1 to 3 times, 10 to 20 thousand clock units apart.
        if (iCount != 5 && iCount != 9) {
            return false;
        }
        po_rxStep.m_eOp = EAtmoStep::Event;
        // The short form plays at pitch and volume 100.
        for (int32_t i = 5; i < SAtmoStep::kiNumbers; ++i) {
            po_rxStep.m_aiNum[i] = 100;
        }
        break;
    default:
        return false;
    }
    if (po_rxStep.m_eOp != EAtmoStep::Event && iCount != 1 && iCount != 2) {
        return false;
    }
    for (size_t i = 0; i < iCount; ++i) {
        po_rxStep.m_aiNum[i] = static_cast<uint16_t>(viNumbers[i]);
    }
    // A single number becomes a range with equal ends: P500 is stored as 500 and 500.
    if (po_rxStep.m_eOp != EAtmoStep::Event && iCount == 1) {
        po_rxStep.m_aiNum[1] = po_rxStep.m_aiNum[0];
    }
    return true;
}

}  // namespace

bool ParseAtmoPlaylist(const YStr& p_krText, std::vector<SAtmoStep>& po_rvxSteps)
{
    po_rvxSteps.clear();
    const std::string sText(p_krText.c_str());
    size_t iPos = 0;
    int32_t iToken = 0;
    while (iPos < sText.size()) {
        if (AtmoIsSeparator(sText[iPos])) {
            ++iPos;
            continue;
        }
        size_t iEnd = iPos;
        while (iEnd < sText.size() && !AtmoIsSeparator(sText[iEnd])) {
            ++iEnd;
        }
        const std::string sToken = sText.substr(iPos, iEnd - iPos);
        SAtmoStep xStep;
        if (!AtmoMakeStep(sToken, xStep)) {
            ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "Invalid token %d: %s", iToken, sToken.c_str());
            // One bad token discards the steps before it as well. An empty text is valid and gives
            // an empty list.
            po_rvxSteps.clear();
            return false;
        }
        po_rvxSteps.push_back(xStep);
        ++iToken;
        iPos = iEnd;
    }
    return true;
}

int32_t DrawAtmoRange(int32_t p_iA, int32_t p_iB)
{
    if (p_iA == p_iB) {
        return p_iA;
    }
    // Both ends can be drawn: 3 and 5 give a span of 3, so the result is 3, 4 or 5.
    const uint32_t iSpan = static_cast<uint32_t>(std::abs(p_iB - p_iA)) + 1;
    return p_iA + static_cast<int32_t>(g_xRandom.Rand() % iSpan);
}

bool SAtmoPlayState::Ask(const std::vector<SAtmoStep>& p_krvxSteps, int64_t p_iNow)
{
    // No list means no restriction: the answer is yes and m_iWave stays as it is.
    if (p_krvxSteps.empty()) {
        return true;
    }
    const int32_t iCount = static_cast<int32_t>(p_krvxSteps.size());
    // A wave step leaves the cursor one past it.
    if (m_iCursor < 0 || m_iCursor >= iCount) {
        m_iCursor = 0;
        m_iCounter = 0;
    }
    // One pass over the list at most: a list that never answers says no.
    for (int32_t iVisited = 0; iVisited <= iCount; ++iVisited) {
        bool bYes = false;
        if (Step(p_krvxSteps[static_cast<size_t>(m_iCursor)], p_iNow, bYes)) {
            return bYes;
        }
        // The loop allows iCount + 1 visits, so a finished step can be entered afresh in the same
        // call. With the lone step L3, the third Ask ends the count, comes back to the step and
        // still answers yes.
        Advance(iCount);
    }
    return false;
}

// Returns true when the step settles the answer, held in po_rbYes, and false to let Ask go on to
// the next step. A counter of 0 marks a step just arrived at.
bool SAtmoPlayState::Step(const SAtmoStep& p_krStep, int64_t p_iNow, bool& po_rbYes)
{
    const bool bArrived = m_iCounter == 0;
    switch (p_krStep.m_eOp) {
    case EAtmoStep::Repeat:
        if (bArrived) {
            m_iTarget = DrawAtmoRange(p_krStep.m_aiNum[0], p_krStep.m_aiNum[1]);
            // Counting starts at 1 for the play that came before: W1 L3 answers yes once for the
            // wave and twice here, three in total.
            m_iCounter = 1;
        }
        if (m_iCounter < m_iTarget) {
            ++m_iCounter;
            po_rbYes = true;
            return true;
        }
        return false;
    case EAtmoStep::Pause:
        if (bArrived) {
            // The pause runs from the first Ask that reaches it, in the same units as p_iNow.
            m_iPauseStart = p_iNow;
            m_iTarget = DrawAtmoRange(p_krStep.m_aiNum[0], p_krStep.m_aiNum[1]);
            m_iCounter = 1;
            po_rbYes = false;
            return true;
        }
        if (p_iNow - m_iPauseStart < m_iTarget) {
            po_rbYes = false;
            return true;
        }
        m_iPauseStart = -1;
        return false;
    case EAtmoStep::Wave:
        // Waves are numbered from 1 in the text, so W1 is index 0; W0 and W9 are pulled to 0 and
        // 2.
        m_iWave = std::min(std::max(static_cast<int32_t>(p_krStep.m_aiNum[0]) - 1, 0), 2);
        // Moved here because Ask skips Advance once it has an answer. The cursor may now equal the
        // list size, which the next Ask wraps to 0.
        m_iCursor = m_iCursor + 1;
        m_iCounter = 0;
        po_rbYes = true;
        return true;
    case EAtmoStep::Event:
        // Events are left to SAtmoEventState and stepped over here.
        return false;
    }
    return false;
}

void SAtmoPlayState::Advance(int32_t p_iCount)
{
    m_iCursor = (m_iCursor + 1) % p_iCount;
    m_iCounter = 0;
}

void SAtmoEventState::Choose(const std::vector<SAtmoStep>& p_krvxSteps)
{
    std::vector<int32_t> viEvents;
    for (size_t i = 0; i < p_krvxSteps.size(); ++i) {
        if (p_krvxSteps[i].m_eOp == EAtmoStep::Event) {
            viEvents.push_back(static_cast<int32_t>(i));
        }
    }
    if (viEvents.empty()) {
        m_iStep = -1;
        m_iRepeats = -1;
        return;
    }
    m_iStep = viEvents[g_xRandom.Rand() % viEvents.size()];
    const SAtmoStep& krStep = p_krvxSteps[static_cast<size_t>(m_iStep)];
    m_iRepeats = DrawAtmoRange(krStep.m_aiNum[1], krStep.m_aiNum[2]);
}

bool SAtmoEventState::Tick(const std::vector<SAtmoStep>& p_krvxSteps, int64_t p_iNow, SAtmoEventPlay& po_rxPlay)
{
    // Also catches a state left over from another list, whose index no longer names an event.
    if (m_iStep < 0 || m_iStep >= static_cast<int32_t>(p_krvxSteps.size()) || m_iRepeats < 0 ||
        p_krvxSteps[static_cast<size_t>(m_iStep)].m_eOp != EAtmoStep::Event) {
        Choose(p_krvxSteps);
        if (m_iStep < 0) {
            return false;
        }
    }
    const SAtmoStep& krStep = p_krvxSteps[static_cast<size_t>(m_iStep)];
    const int64_t iDelay = static_cast<int64_t>(DrawAtmoRange(krStep.m_aiNum[3], krStep.m_aiNum[4])) * 1000;
    // The first call arms the timer and plays nothing: a delay drawn as 12 at time 0 makes the
    // event due at 12000.
    if (m_iNext < 0) {
        m_iNext = p_iNow + iDelay;
        return false;
    }
    if (p_iNow < m_iNext) {
        return false;
    }
    // Counted from now, so a late call does not lead to a burst of missed events.
    m_iNext = p_iNow + iDelay;
    // Passed on as written, without the shift to a zero-based index that the Wave step makes.
    po_rxPlay.m_iWave = krStep.m_aiNum[0];
    po_rxPlay.m_iPitch = DrawAtmoRange(krStep.m_aiNum[5], krStep.m_aiNum[6]);
    po_rxPlay.m_iVolume = DrawAtmoRange(krStep.m_aiNum[7], krStep.m_aiNum[8]);
    // Counts of 0 and 1 both give one play before a new event is chosen.
    if (--m_iRepeats <= 0) {
        Choose(p_krvxSteps);
    }
    return true;
}

}  // namespace cln
