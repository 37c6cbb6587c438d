/*
 * Saves the card tables to a binary cache and reads them back, taking the stored bytes as possibly
 * damaged. Writer and readers share one fixed order: version, definition path, time, cut-out keys,
 * cut-outs, names, sources, level sizes; a change on one side needs the same change on the other.
 * Reading works on bytes in memory through CCacheReader, which holds counts against the bytes left
 * before anything is allocated for them. A failed read can leave the tables partly filled, so they
 * are usable only after a true result.
 */
#include "clnGui/clnCardTables.h"
#include "clnGui/clnCacheFileBytes.h"
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"

namespace cln {

namespace {

// A cache larger than this is not read (the pictures of a whole UI are far
// smaller).
constexpr size_t kiMaxCacheBytes = size_t{1} << 28;
constexpr int32_t kiImageFields = 9;
// A source without levels: 5 bytes for the name, then the first level and the two level counts at
// 4 each, 17 in all.
constexpr int32_t kiSmallestSource = 5 + 4 + 4 + 4;

// Reads from a memory channel, so every count can be held against the bytes
// still there.
class CCacheReader
{
public:
    CCacheReader(const uint8_t* p_pkData, size_t p_iSize)
    {
        // The size fits an int32_t because ReadCardCache turns away more than 2^28 bytes.
        m_xChannel.SetData(static_cast<int32_t>(p_iSize), p_pkData);
        m_xArc.OpenRead(&m_xChannel);
    }

    YArc& Arc() { return m_xArc; }
    bool Ok() const { return m_xArc.Reading(); }
    int64_t Left() const { return static_cast<int64_t>(m_xChannel.GetSize()) - m_xChannel.Tell(); }
    // Reports no failure itself, so callers test Ok() after a run of reads before they rely on the
    // values.
    int32_t Int()
    {
        int32_t iValue = 0;
        DoYArc(m_xArc, iValue);
        return iValue;
    }
    // A count of items of at least p_iUnit bytes each; -1 when they cannot
    // all be there.
    int32_t Count(int64_t p_iUnit)
    {
        const int32_t iCount = Int();
        // The product is 64-bit and cannot overflow for the small units used here. With 100 bytes
        // left, 3 items of 36 bytes need 108 and are refused.
        if (!Ok() || iCount < 0 || iCount * p_iUnit > Left()) {
            m_xArc.Drop();
            return -1;
        }
        return iCount;
    }

private:
    // Declared before the archive that reads from it, so it is destroyed after it.
    CMemChannel m_xChannel;
    YArc m_xArc;
};

bool ReadCutOut(CCacheReader& p_rxIn, YImage& po_rxImage)
{
    // The order is width, height, pixel count, byte count, bytes per pixel, then the red, green,
    // blue and alpha masks.
    int32_t aiField[kiImageFields] = {};
    for (int32_t& riField : aiField) {
        riField = p_rxIn.Int();
    }
    const int64_t iWidth = aiField[0], iHeight = aiField[1];
    // Computed in 64 bits: 65536 by 65536 would not fit in 32.
    const int64_t iPixels = iWidth * iHeight;
    const bool bFormat = aiField[4] == 4 && static_cast<uint32_t>(aiField[5]) == 0xFF0000u &&
                         static_cast<uint32_t>(aiField[6]) == 0xFF00u && static_cast<uint32_t>(aiField[7]) == 0xFFu &&
                         static_cast<uint32_t>(aiField[8]) == 0xFF000000u;
    // Sizes must agree with each other and the pixel bytes must be present before Create allocates
    // memory. The masks are those to which source pictures are converted when loaded.
    if (!p_rxIn.Ok() || iWidth < 0 || iHeight < 0 || !bFormat || aiField[2] != iPixels || aiField[3] != iPixels * 4 ||
        aiField[3] > p_rxIn.Left()) {
        return false;
    }
    if (!po_rxImage.Create(aiField[0], aiField[1], 32)) {
        // Only an image without pixels keeps its sizes without a block.
        return iPixels == 0 && po_rxImage.GetWidth() == iWidth && po_rxImage.GetHeight() == iHeight;
    }
    return p_rxIn.Arc().DoData(po_rxImage.GetPixels(), static_cast<uint32_t>(aiField[3])) == aiField[3];
}

bool ReadCutOuts(CCacheReader& p_rxIn, std::vector<YImage>& po_rxCutOuts)
{
    // An image takes at least its nine header fields, 36 bytes, which bounds the resize below.
    const int32_t iCount = p_rxIn.Count(kiImageFields * 4);
    if (iCount < 0) {
        return false;
    }
    po_rxCutOuts.resize(static_cast<size_t>(iCount));
    for (YImage& rxImage : po_rxCutOuts) {
        if (!ReadCutOut(p_rxIn, rxImage)) {
            return false;
        }
    }
    return true;
}

bool ReadSource(CCacheReader& p_rxIn, int32_t p_iCutOuts, CBlendSource& po_rxSource)
{
    DoYArc(p_rxIn.Arc(), po_rxSource.m_sName);
    po_rxSource.m_iFirstLevel = p_rxIn.Int();
    const int32_t iLevels = p_rxIn.Count(4);
    // The levels run from the first to first + count - 1, and both ends must be in range: a first
    // level of -1 with 3 levels covers -1, 0 and 1.
    if (iLevels < 0 || iLevels > kiCardLevels || po_rxSource.m_iFirstLevel < kiCardMinLevel ||
        po_rxSource.m_iFirstLevel + iLevels - 1 > kiCardMaxLevel) {
        return false;
    }
    po_rxSource.m_viCutOuts.resize(static_cast<size_t>(iLevels));
    for (int32_t& riCutOut : po_rxSource.m_viCutOuts) {
        riCutOut = p_rxIn.Int();
        // -1 is accepted as a level without a cut-out; other values must index the cut-outs, which
        // is why those are read first.
        if (riCutOut < -1 || riCutOut >= p_iCutOuts) {
            return false;
        }
    }
    // Offsets have a count of their own. It must equal the first one, since both arrays are
    // indexed by the same level.
    if (p_rxIn.Count(8) != iLevels) {
        return false;
    }
    po_rxSource.m_vxOffsets.resize(static_cast<size_t>(iLevels));
    for (YPnt& rxOffset : po_rxSource.m_vxOffsets) {
        rxOffset.x = p_rxIn.Int();
        rxOffset.y = p_rxIn.Int();
    }
    return p_rxIn.Ok();
}

bool ReadSources(CCacheReader& p_rxIn, SCardTables& po_rxTables)
{
    const int32_t iCount = p_rxIn.Count(kiSmallestSource);
    if (iCount < 0) {
        return false;
    }
    po_rxTables.m_vxSources.resize(static_cast<size_t>(iCount));
    const int32_t iCutOuts = static_cast<int32_t>(po_rxTables.m_vxCutOuts.size());
    for (CBlendSource& rxSource : po_rxTables.m_vxSources) {
        if (!ReadSource(p_rxIn, iCutOuts, rxSource)) {
            return false;
        }
    }
    return true;
}

// Every value of the table indexes the array (names may also hold -1).
bool ValuesInside(const YStrHash<int32_t>& p_krHash, int32_t p_iLowest, int32_t p_iCount)
{
    YStrHashPos xPos;
    const YStrHashEntry<int32_t>* pkEntry = nullptr;
    while (p_krHash.NextEntry(xPos, pkEntry)) {
        if (pkEntry->m_xValue < p_iLowest || pkEntry->m_xValue >= p_iCount) {
            return false;
        }
    }
    return true;
}

bool ReadBody(CCacheReader& p_rxIn, SCardTables& po_rxTables)
{
    DoYArc(p_rxIn.Arc(), po_rxTables.m_xCutOutKeys);
    if (!p_rxIn.Ok() || !ReadCutOuts(p_rxIn, po_rxTables.m_vxCutOuts)) {
        return false;
    }
    DoYArc(p_rxIn.Arc(), po_rxTables.m_xNames);
    if (!p_rxIn.Ok() || !ReadSources(p_rxIn, po_rxTables)) {
        return false;
    }
    // No count is stored for the level sizes; the array's length decides how many are read, so
    // changing it changes the file layout.
    for (YPnt& rxSize : po_rxTables.m_axLevelSizes) {
        rxSize.x = p_rxIn.Int();
        rxSize.y = p_rxIn.Int();
    }
    // The names are stored ahead of the sources they index, so their values can be checked only
    // now that both arrays are complete.
    return p_rxIn.Ok() &&
           ValuesInside(po_rxTables.m_xCutOutKeys, 0, static_cast<int32_t>(po_rxTables.m_vxCutOuts.size())) &&
           ValuesInside(po_rxTables.m_xNames, -1, static_cast<int32_t>(po_rxTables.m_vxSources.size()));
}

void WriteSource(YArc& p_rxArc, const CBlendSource& p_krSource)
{
    // Copied because DoYArc takes a reference it could write to; the loops below copy their items
    // for the same reason.
    YStr sName = p_krSource.m_sName;
    DoYArc(p_rxArc, sName);
    int32_t iValue = p_krSource.m_iFirstLevel;
    DoYArc(p_rxArc, iValue);
    iValue = p_krSource.NumLevels();
    DoYArc(p_rxArc, iValue);
    for (int32_t iCutOut : p_krSource.m_viCutOuts) {
        DoYArc(p_rxArc, iCutOut);
    }
    // Written a second time because ReadSource expects a count ahead of each of the two arrays.
    iValue = p_krSource.NumLevels();
    DoYArc(p_rxArc, iValue);
    for (YPnt xOffset : p_krSource.m_vxOffsets) {
        DoYArc(p_rxArc, xOffset.x);
        DoYArc(p_rxArc, xOffset.y);
    }
}

}  // namespace

void WriteCardCache(YArc& p_rxArc, const YStr& p_krDefPath, uint64_t p_iTime, const SCardTables& p_krTables)
{
    // The archive forms take references; writing reads them only.
    SCardTables& rxTables = const_cast<SCardTables&>(p_krTables);
    int32_t iValue = kiCardCacheVersion;
    DoYArc(p_rxArc, iValue);
    YStr sPath = p_krDefPath;
    DoYArc(p_rxArc, sPath);
    // The time is stored as two halves, low one first: 0x200000003 is written as 3 and then 2.
    uint32_t iLow = static_cast<uint32_t>(p_iTime), iHigh = static_cast<uint32_t>(p_iTime >> 32);
    DoYArc(p_rxArc, iLow);
    DoYArc(p_rxArc, iHigh);
    DoYArc(p_rxArc, rxTables.m_xCutOutKeys);
    iValue = static_cast<int32_t>(rxTables.m_vxCutOuts.size());
    DoYArc(p_rxArc, iValue);
    for (YImage& rxImage : rxTables.m_vxCutOuts) {
        // YImage writes its own header and pixels, and ReadCutOut depends on that layout.
        rxImage.DoYArc(p_rxArc);
    }
    DoYArc(p_rxArc, rxTables.m_xNames);
    iValue = static_cast<int32_t>(rxTables.m_vxSources.size());
    DoYArc(p_rxArc, iValue);
    for (const CBlendSource& krSource : rxTables.m_vxSources) {
        WriteSource(p_rxArc, krSource);
    }
    for (YPnt& rxSize : rxTables.m_axLevelSizes) {
        DoYArc(p_rxArc, rxSize.x);
        DoYArc(p_rxArc, rxSize.y);
    }
}

bool WriteCardCacheFile(const YStr& p_krFile, const YStr& p_krDefPath, uint64_t p_iTime, const SCardTables& p_krTables)
{
    YArc xArc;
    if (!xArc.OpenWrite(p_krFile, 2)) {
        return false;
    }
    WriteCardCache(xArc, p_krDefPath, p_iTime, p_krTables);
    // Must be asked before Close. Success needs both an archive still open after the writes and a
    // Close without an error.
    const bool bWritten = xArc.IsOpen();
    return xArc.Close() >= 0 && bWritten;
}

bool ReadCardCache(const uint8_t* p_pkData, size_t p_iSize, YStr& po_rsDefPath, uint64_t& po_riTime,
                   SCardTables& po_rxTables)
{
    if (p_iSize > kiMaxCacheBytes) {
        return false;
    }
    CCacheReader xIn(p_pkData, p_iSize);
    // Checked before anything else is read, since another version may have another layout.
    if (xIn.Int() != kiCardCacheVersion || !xIn.Ok()) {
        return false;
    }
    DoYArc(xIn.Arc(), po_rsDefPath);
    const uint32_t iLow = static_cast<uint32_t>(xIn.Int());
    const uint32_t iHigh = static_cast<uint32_t>(xIn.Int());
    // Path and time are handed back unchecked for the caller to compare, and may be set even when
    // the body then fails.
    po_riTime = static_cast<uint64_t>(iHigh) << 32 | iLow;
    return xIn.Ok() && ReadBody(xIn, po_rxTables);
}

bool ReadCardCacheBytes(const YStr& p_krFile, std::vector<uint8_t>& po_rxBytes)
{
    // Uses the same limit as ReadCardCache, so bytes accepted here also pass its size check.
    return ReadCacheFileBytes(p_krFile, kiMaxCacheBytes, po_rxBytes);
}

}  // namespace cln
