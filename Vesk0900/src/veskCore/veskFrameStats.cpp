/*
 * Counts the work of the current frame into one array of words and, at EndFrame, makes it the
 * previous frame's record by swapping two buffers. Counters restart at zero with the new record,
 * while the frame rate statistics are copied across because they span many frames. The frame's
 * rate must be stored in kiFps before EndFrame, which reads it from there.
 */
#include "veskCore/veskFrameStats.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Vesk {

CFrameStats::CFrameStats() : m_pviCurrent(new uint32_t[kiRecordWords]()), m_pviPrevious(new uint32_t[kiRecordWords]())
{
}

int32_t CFrameStats::RegisterSection(const char* p_pkName)
{
    const YStr sName(p_pkName);
    // The search comes before the limit check, so a known name still gets its index when the table
    // is full.
    for (int32_t i = 0; i < m_vsSectionNames.NumEntries(); ++i) {
        if (m_vsSectionNames[i] == sName) {
            return i;
        }
    }
    // Each section owns one word of the record; past the last there is none.
    if (m_vsSectionNames.NumEntries() >= kiMaxSections) {
        return -1;
    }
    return m_vsSectionNames.AddEntry(sName);
}

const char* CFrameStats::GetSectionName(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_vsSectionNames.NumEntries()) {
        return nullptr;
    }
    return m_vsSectionNames[p_iIndex].c_str();
}

bool CFrameStats::SetCurrentSection(int32_t p_iIndex)
{
    if (p_iIndex < -1 || p_iIndex >= m_vsSectionNames.NumEntries()) {
        return false;
    }
    m_iCurrentSection = p_iIndex;
    return true;
}

void CFrameStats::AddPrimitives(uint32_t p_iCount)
{
    m_pviCurrent[kiPrimitives] += p_iCount;
    if (m_iCurrentSection >= 0) {
        // SetCurrentSection admits registered indices alone, so the last possible word is 66 + 255
        // = 321, the end of the 322-word record.
        m_pviCurrent[kiSectionPrimitives + m_iCurrentSection] += p_iCount;
    }
}

void CFrameStats::AddFormatPrimitives(int32_t p_iFormatId, uint32_t p_iCount)
{
    if (p_iFormatId >= 0 && p_iFormatId < kiFormats) {
        // Format 31 lands on word 64, just below the total in kiPrimitives, which this method
        // leaves unchanged.
        m_pviCurrent[kiFormatPrimitives + p_iFormatId] += p_iCount;
    }
}

void CFrameStats::Count(int32_t p_iWord, uint32_t p_iCount)
{
    if (IsWord(p_iWord)) {
        m_pviCurrent[p_iWord] += p_iCount;
    }
}

void CFrameStats::SetWord(int32_t p_iWord, uint32_t p_iValue)
{
    if (IsWord(p_iWord)) {
        m_pviCurrent[p_iWord] = p_iValue;
    }
}

void CFrameStats::SetFloat(int32_t p_iWord, float p_fValue)
{
    SetWord(p_iWord, std::bit_cast<uint32_t>(p_fValue));
}

uint32_t CFrameStats::GetWord(int32_t p_iWord, bool p_bPrevious) const
{
    if (!IsWord(p_iWord)) {
        return 0;
    }
    return p_bPrevious ? m_pviPrevious[p_iWord] : m_pviCurrent[p_iWord];
}

float CFrameStats::GetFloat(int32_t p_iWord, bool p_bPrevious) const
{
    return std::bit_cast<float>(GetWord(p_iWord, p_bPrevious));
}

void CFrameStats::UpdateOncePerSecond(uint32_t p_iNowMs)
{
    // Signed distance of the wrapping tick, so the roll-over after 49.7 days
    // does not stall the update.
    const int32_t iElapsed = static_cast<int32_t>(p_iNowMs - m_iLastSecondMs);
    // From tick 0xFFFFFF00 to 0x3E8 the difference is 1256 ms despite the wrap. A large negative
    // distance also triggers the update.
    if (iElapsed < kiOncePerSecondMs && iElapsed > -kiOncePerSecondMs) {
        return;
    }
    m_iLastSecondMs = p_iNowMs;
    m_pviCurrent[kiFpsLowPrevious] = m_pviCurrent[kiFpsLow];
    m_pviCurrent[kiFpsHighPrevious] = m_pviCurrent[kiFpsHigh];
    // The new second starts from this frame's rate; starting from 0 would hold the minimum at 0.
    m_pviCurrent[kiFpsLow] = m_pviCurrent[kiFps];
    m_pviCurrent[kiFpsHigh] = m_pviCurrent[kiFps];
    SetFloat(kiFpsAverage, m_fFpsFrames > 0.0f ? m_fFpsSum / m_fFpsFrames : 0.0f);
    m_fFpsSum = 0.0f;
    m_fFpsFrames = 0.0f;
}

void CFrameStats::EndFrame(uint32_t p_iNowMs)
{
    const float fFps = GetFloat(kiFps);
    // Added before the update, so the average includes the frame that closes the second: rates of
    // 50 and 60 give 55.
    m_fFpsSum += fFps;
    m_fFpsFrames += 1.0f;
    UpdateOncePerSecond(p_iNowMs);
    SetFloat(kiFpsLow, std::min(GetFloat(kiFpsLow), fFps));
    SetFloat(kiFpsHigh, std::max(GetFloat(kiFpsHigh), fFps));

    // The pointers trade places, so one fetched earlier from GetCurrentRecord now refers to the
    // finished frame.
    std::swap(m_pviCurrent, m_pviPrevious);
    std::memset(m_pviCurrent.get(), 0, sizeof(uint32_t) * kiRecordWords);
    // Carries words 23 to 27 over the clear; kiFps at 22 starts again from 0.
    for (int32_t i = kiFpsAverage; i <= kiFpsHighPrevious; ++i) {
        m_pviCurrent[i] = m_pviPrevious[i];
    }
    m_pviCurrent[kiFrameNumber] = m_iFrameCounter++;
}

}  // namespace Vesk
