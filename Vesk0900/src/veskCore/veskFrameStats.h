#pragma once
// CFrameStats: what each frame costs, counted by the device wrapper and its
// renderers into a fixed record of 32-bit words. The record of the frame in
// progress and the record of the last finished frame are kept; they are
// swapped at every present so that readers always find a complete frame.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CFrameStats
{
public:
    // Word positions in a frame record.
    static constexpr int32_t kiFrameNumber = 0;
    static constexpr int32_t kiStateChanges = 1;
    static constexpr int32_t kiStatesSkipped = 2;
    static constexpr int32_t kiTextureBinds = 3;
    static constexpr int32_t kiStreamChanges = 5;
    static constexpr int32_t kiStreamsSkipped = 6;
    static constexpr int32_t kiIndexBufferChanges = 7;
    static constexpr int32_t kiIndexBuffersSkipped = 8;
    static constexpr int32_t kiVertexBuffersCreated = 9;
    static constexpr int32_t kiIndexBuffersCreated = 11;
    static constexpr int32_t kiTexturesCreated = 13;
    static constexpr int32_t kiDrawCalls = 15;
    static constexpr int32_t kiFVFChanges = 16;
    static constexpr int32_t kiTransformsSet = 17;
    static constexpr int32_t kiBufferLocks = 18;
    static constexpr int32_t kiRenderMgrStats = 19;    // three words, written by the render manager
    static constexpr int32_t kiFps = 22;               // float
    static constexpr int32_t kiFpsAverage = 23;        // float, over the last full second
    static constexpr int32_t kiFpsLow = 24;            // float, running second
    static constexpr int32_t kiFpsHigh = 25;           // float, running second
    static constexpr int32_t kiFpsLowPrevious = 26;    // float
    static constexpr int32_t kiFpsHighPrevious = 27;   // float
    static constexpr int32_t kiObjectComponents = 28;  // five words, written by the object renderer
    static constexpr int32_t kiFormatPrimitives = 33;  // one word per vertex format id
    static constexpr int32_t kiPrimitives = 65;
    static constexpr int32_t kiSectionPrimitives = 66;  // one word per render section
    static constexpr int32_t kiFormats = 32;
    static constexpr int32_t kiMaxSections = 256;
    static constexpr int32_t kiRecordWords = kiSectionPrimitives + kiMaxSections;
    static constexpr int32_t kiOncePerSecondMs = 1000;

    CFrameStats();
    CFrameStats(const CFrameStats&) = delete;
    CFrameStats& operator=(const CFrameStats&) = delete;

    // The index of an equal name, else the name's new index; -1 when the
    // record has no word left for another section.
    int32_t RegisterSection(const char* p_pkName);
    int32_t NumSections() const { return m_vsSectionNames.NumEntries(); }
    // Null for an index that is not registered.
    const char* GetSectionName(int32_t p_iIndex) const;

    // -1 for none; an index that was never registered is refused (false).
    bool SetCurrentSection(int32_t p_iIndex);
    int32_t GetCurrentSection() const { return m_iCurrentSection; }

    void AddPrimitives(uint32_t p_iCount);
    // Format ids outside 0-31 are not counted.
    void AddFormatPrimitives(int32_t p_iFormatId, uint32_t p_iCount);
    // Adds to a counter word of the frame in progress; words outside the
    // record are ignored.
    void Count(int32_t p_iWord, uint32_t p_iCount = 1);
    void SetWord(int32_t p_iWord, uint32_t p_iValue);
    void SetFloat(int32_t p_iWord, float p_fValue);

    // Rolls the records over; p_iNowMs is the millisecond tick since system
    // start (GetTickCount on Windows), which wraps after 49.7 days.
    void EndFrame(uint32_t p_iNowMs);

    // Words outside the record read as 0.
    uint32_t GetWord(int32_t p_iWord, bool p_bPrevious = false) const;
    float GetFloat(int32_t p_iWord, bool p_bPrevious = false) const;
    const uint32_t* GetCurrentRecord() const { return m_pviCurrent.get(); }
    const uint32_t* GetPreviousRecord() const { return m_pviPrevious.get(); }

private:
    static bool IsWord(int32_t p_iWord) { return p_iWord >= 0 && p_iWord < kiRecordWords; }
    void UpdateOncePerSecond(uint32_t p_iNowMs);

    std::unique_ptr<uint32_t[]> m_pviCurrent;
    std::unique_ptr<uint32_t[]> m_pviPrevious;
    int32_t m_iCurrentSection = -1;
    uint32_t m_iFrameCounter = 0;
    uint32_t m_iLastSecondMs = 0;
    float m_fFpsSum = 0.0f;
    float m_fFpsFrames = 0.0f;
    DynArray<YStr> m_vsSectionNames;
};

}  // namespace Vesk
