// The tables of a graphic-set file, read field by field so that nothing
// depends on the width of a pointer.
#include "zem/zemGfxMgrBase.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemPackedIntArc.h"

#include <utility>

namespace ZEM {

namespace {

// The fewest bytes each kind of record takes in a file: a count may claim
// no more records than the bytes left can hold.
// clang-format off
constexpr uint32_t kiGfxSetMinString = 5;   // count 1 and the zero
// After the alias come the handle and the counts of the two lists, 4 bytes each; both lists may be
// empty.
constexpr uint32_t kiGfxSetMinEntry  = kiGfxSetMinString + 12;
constexpr uint32_t kiGfxSetMinPart   = kiGfxSetMinString + 12;
// A packed value takes at least one byte, and the plain value behind them takes 4.
constexpr uint32_t kiGfxSetMinFrame  = CGfxSetFrame::kiValues + 4;
// Two texts and seven values of 4 bytes, as GfxSetDoSound moves them; a field added there has to
// be counted here.
constexpr uint32_t kiGfxSetMinSound  = 2 * kiGfxSetMinString + 28;
constexpr uint32_t kiGfxSetMinObject = kiGfxSetMinString + 14;
constexpr uint32_t kiGfxSetMinPair   = 2 * kiGfxSetMinString;
constexpr uint32_t kiGfxSetMinValue  = 4;
// clang-format on

class CGfxSetArc
{
public:
    // The limit counts from the archive's position at this moment, so the object must be made
    // before the first table field is read.
    CGfxSetArc(YArc& p_rxArc, uint32_t p_iBytes)
        : m_rxArc(p_rxArc), m_iStart(p_rxArc.GetByteCount()), m_iBytes(p_iBytes)
    {
    }

    YArc& Arc() { return m_rxArc; }

    // The count in the archive's direction; reading refuses (and drops) a
    // negative one or one the bytes left cannot hold.
    bool DoCount(int32_t& p_riCount, uint32_t p_iMinBytes, const char* p_pkWhat)
    {
        DoYArc(m_rxArc, p_riCount);
        // Reading() is false for a writer and also for a read that has just failed; IsOpen() tells
        // the two apart.
        if (!m_rxArc.Reading()) {
            return m_rxArc.IsOpen();
        }
        // The product needs 64 bits: 0x40000000 values of 4 bytes would wrap to 0 in 32 bits and
        // pass.
        if (p_riCount >= 0 && static_cast<uint64_t>(p_riCount) * p_iMinBytes <= Left()) {
            return true;
        }
        LogPrint(kpkGfxMgrChannel, kiLogError, "graphic set: %d %s claimed with %u bytes left", p_riCount, p_pkWhat,
                 Left());
        m_rxArc.Drop();
        return false;
    }

    // Moves the count and then each element, in either direction. The count is held against the
    // bytes left before the list is sized, so the length of the file bounds the allocation. As the
    // minimum size is only a lower bound, elements can still run out, and the loop therefore asks
    // the archive before each one.
    template <class T, class F>
    bool DoList(std::vector<T>& p_rxList, uint32_t p_iMinBytes, const char* p_pkWhat, F&& p_xElement)
    {
        int32_t iCount = static_cast<int32_t>(p_rxList.size());
        if (!DoCount(iCount, p_iMinBytes, p_pkWhat)) {
            return false;
        }
        if (m_rxArc.Reading()) {
            p_rxList.assign(static_cast<size_t>(iCount), T());
        }
        for (T& rxElement : p_rxList) {
            if (!m_rxArc.IsOpen()) {
                return false;
            }
            p_xElement(rxElement);
        }
        return m_rxArc.IsOpen();
    }

    bool DoStrings(DynArray<YStr>& p_rasList)
    {
        int32_t iCount = p_rasList.NumEntries();
        if (!DoCount(iCount, kiGfxSetMinString, "strings")) {
            return false;
        }
        if (m_rxArc.Reading()) {
            p_rasList.SetArraySize(iCount);
        }
        for (YStr& rsText : p_rasList) {
            DoYArc(m_rxArc, rsText);
        }
        return m_rxArc.IsOpen();
    }

private:
    uint32_t Left() const
    {
        const int64_t iUsed = static_cast<int64_t>(m_rxArc.GetByteCount()) - m_iStart;
        // Once the limit is used up the answer is 0; the plain difference would wrap to a huge
        // number.
        return iUsed >= static_cast<int64_t>(m_iBytes) ? 0 : static_cast<uint32_t>(m_iBytes - iUsed);
    }

    YArc& m_rxArc;
    int32_t m_iStart;
    uint32_t m_iBytes;
};

void GfxSetDoPart(CGfxSetArc& p_rxArc, CGfxSetPart& p_rxPart)
{
    YArc& rxArc = p_rxArc.Arc();
    DoYArc(rxArc, p_rxPart.m_sName);
    DoYArc(rxArc, p_rxPart.m_iValueA);
    int32_t iCount = p_rxPart.m_aiValues.NumEntries();
    // On refusal the archive is no longer open, so leaving out the rest of the part does no harm:
    // the list that called this stops before its next element.
    if (!p_rxArc.DoCount(iCount, kiGfxSetMinValue, "part values")) {
        return;
    }
    if (rxArc.Reading()) {
        p_rxPart.m_aiValues.SetArraySize(iCount);
    }
    for (int32_t& riValue : p_rxPart.m_aiValues) {
        DoYArc(rxArc, riValue);
    }
    DoYArc(rxArc, p_rxPart.m_iValueB);
}

// Each value plus 1 travels packed, so -1 (no value) is the one byte 0.
// The 16 bits plus 1 are written, wrapped: reading keeps only 16 bits, so a
// value below -1 read from a file still writes back.
void GfxSetDoFrame(YArc& p_rxArc, CGfxSetFrame& p_rxFrame)
{
    CPackedIntArc xPacked(p_rxArc);
    for (int16_t& riValue : p_rxFrame.m_aiValues) {
        // A -1 is 0xFFFF here, wraps to 0 when 1 is added, and ends as 0xFFFFFFFF, which travels
        // as 0. A 7 stays 7 and travels as 8, while -2 becomes 0xFFFE and travels as 0xFFFF.
        uint32_t dwValue = ((static_cast<uint32_t>(static_cast<uint16_t>(riValue)) + 1u) & 0xFFFFu) - 1u;
        if (!xPacked.DoUInt(dwValue, 0xFFFFFFFFu)) {
            // This function returns nothing, so dropping the archive is how the failure reaches
            // the surrounding DoList.
            p_rxArc.Drop();
            return;
        }
        // Cuts 0xFFFFFFFF back to 0xFFFF, which is -1 again; when writing, the value comes out as
        // it went in.
        riValue = static_cast<int16_t>(static_cast<uint16_t>(dwValue & 0xFFFFu));
    }
    DoYArc(p_rxArc, p_rxFrame.m_iValue);
}

void GfxSetDoEntry(CGfxSetArc& p_rxArc, CGfxSetEntry& p_rxEntry)
{
    YArc& rxArc = p_rxArc.Arc();
    DoYArc(rxArc, p_rxEntry.m_sAlias);
    // Read to keep the fields in step; CGfxMgrBase gives each entry it files a new handle.
    DoYArc(rxArc, p_rxEntry.m_hHandle);
    // The && skips the frames once the parts have failed. The result can go unused, because the
    // caller's loop tests the archive itself.
    p_rxArc.DoList(p_rxEntry.m_axParts, kiGfxSetMinPart, "parts",
                   [&](CGfxSetPart& p_rxPart) { GfxSetDoPart(p_rxArc, p_rxPart); }) &&
        p_rxArc.DoList(p_rxEntry.m_axFrames, kiGfxSetMinFrame, "frames",
                       [&](CGfxSetFrame& p_rxFrame) { GfxSetDoFrame(rxArc, p_rxFrame); });
}

void GfxSetDoSound(YArc& p_rxArc, CGfxSoundDef& p_rxSound)
{
    DoYArc(p_rxArc, p_rxSound.m_sFile);
    DoYArc(p_rxArc, p_rxSound.m_iValue0);
    DoYArc(p_rxArc, p_rxSound.m_iVolume);
    DoYArc(p_rxArc, p_rxSound.m_fPitch);
    DoYArc(p_rxArc, p_rxSound.m_iValue3);
    DoYArc(p_rxArc, p_rxSound.m_fMinFadeDist);
    DoYArc(p_rxArc, p_rxSound.m_fMaxFadeDist);
    DoYArc(p_rxArc, p_rxSound.m_fMaxHearDist);
    DoYArc(p_rxArc, p_rxSound.m_sTail);
}

void GfxSetDoObject(CGfxSetArc& p_rxArc, CGfxObjDef& p_rxObject)
{
    YArc& rxArc = p_rxArc.Arc();
    DoYArc(rxArc, p_rxObject.m_iValueA);
    DoYArc(rxArc, p_rxObject.m_iValueB);
    DoYArc(rxArc, p_rxObject.m_sText);
    DoYArc(rxArc, p_rxObject.m_iValueC);
    p_rxArc.DoList(p_rxObject.m_axAttribs, kiGfxSetMinPair, "key and value pairs",
                   [&](std::pair<YStr, YStr>& p_rxPair) {
                       DoYArc(rxArc, p_rxPair.first);
                       DoYArc(rxArc, p_rxPair.second);
                   });
}

// The order of these calls is the file layout: header, name, then five counted tables. One
// function serves both directions, so reader and writer cannot drift apart. The chain stops at the
// first failed table, since the next one starts where it ends.
bool GfxSetDoTables(CGfxSetArc& p_rxArc, CGfxSet& p_rxSet)
{
    YArc& rxArc = p_rxArc.Arc();
    for (uint32_t& riHeader : p_rxSet.m_aiHeader) {
        DoYArc(rxArc, riHeader);
    }
    DoYArc(rxArc, p_rxSet.m_sName);
    // The plain fields above report no failure themselves, so the archive is asked once before the
    // first count.
    if (!rxArc.IsOpen()) {
        return false;
    }
    return p_rxArc.DoList(p_rxSet.m_axEntries, kiGfxSetMinEntry, "entries",
                          [&](CGfxSetEntry& p_rxEntry) { GfxSetDoEntry(p_rxArc, p_rxEntry); }) &&
           p_rxArc.DoList(p_rxSet.m_axSounds, kiGfxSetMinSound, "sounds",
                          [&](CGfxSoundDef& p_rxSound) { GfxSetDoSound(rxArc, p_rxSound); }) &&
           p_rxArc.DoList(p_rxSet.m_axObjects, kiGfxSetMinObject, "objects",
                          [&](CGfxObjDef& p_rxObject) { GfxSetDoObject(p_rxArc, p_rxObject); }) &&
           p_rxArc.DoStrings(p_rxSet.m_asList1) && p_rxArc.DoStrings(p_rxSet.m_asList2);
}

}  // namespace

// A read fills a separate set that is moved over only when all tables arrived, so a failure leaves
// this set as it was. The byte limit matters for reading alone; a writer leaves DoCount before it
// is used.
bool CGfxSet::DoYArc(YArc& p_rxArc, uint32_t p_iBytesLeft)
{
    CGfxSetArc xArc(p_rxArc, p_iBytesLeft);
    if (!p_rxArc.Reading()) {
        return GfxSetDoTables(xArc, *this);
    }
    CGfxSet xRead;
    if (!GfxSetDoTables(xArc, xRead)) {
        return false;
    }
    *this = std::move(xRead);
    return true;
}

}  // namespace ZEM
