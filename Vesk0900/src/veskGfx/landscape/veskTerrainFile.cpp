// The terrain stream, its checksum and the change events.
#include "veskGfx/veskTerrain.h"

#include "yem/yArc.h"
#include "yem/yCrc32.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

// A map read in full before it replaces the terrain's.
struct CTerrain::CScratchMap
{
    int32_t m_aiDims[5] = {};  // units x, units y, blocks x, blocks y, setting
    // Read from the stream by ReadStream; TakeOver then copies it to the terrain.
    float m_fSeaLevel = 16.0f;
    YStr m_sName;
    std::vector<uint16_t> m_viHeights;
    std::vector<uint8_t> m_viClasses;
};

namespace {

// Counted elements grown in the archive's steps, so that a count the stream
// cannot back costs little beyond the bytes that really arrive.
template <class T>
bool TerrainReadCounted(YArc& p_rxArc, int32_t p_iCount, std::vector<T>& po_rvData)
{
    po_rvData.clear();
    int32_t iDone = 0;
    // The archive is tested before each step, so a stream that ends early stops the growth instead
    // of filling up to the stated count.
    while (iDone < p_iCount && p_rxArc.IsOpen()) {
        const int32_t iStep = YArc::GrowStep(iDone, p_iCount, sizeof(T));
        po_rvData.resize(static_cast<size_t>(iDone) + static_cast<size_t>(iStep));
        p_rxArc.DoData(po_rvData.data() + iDone, static_cast<uint32_t>(iStep * sizeof(T)));
        iDone += iStep;
    }
    return p_rxArc.IsOpen();
}

// int32 length, then the characters without a terminator.
bool TerrainReadName(YArc& p_rxArc, YStr& po_rsName)
{
    int32_t iLength = -1;
    DoYArc(p_rxArc, iLength);
    // The length is checked before it sizes the buffer, so a damaged value can't cause a huge or
    // negative allocation.
    if (!p_rxArc.IsOpen() || iLength < 0 || iLength > CTerrain::kiMaxNameChars) {
        return false;
    }
    // The extra zero byte ends the text, which the stream stores without a terminator.
    std::vector<char> vcText(static_cast<size_t>(iLength) + 1, '\0');
    p_rxArc.DoData(vcText.data(), static_cast<uint32_t>(iLength));
    po_rsName = YStr(vcText.data());
    return p_rxArc.IsOpen();
}

void TerrainWriteName(YArc& p_rxArc, const YStr& p_krName)
{
    int32_t iLength = static_cast<int32_t>(p_krName.GetLength());
    DoYArc(p_rxArc, iLength);
    // DoData serves both directions and so takes a writable pointer; the cast relies on the
    // archive being in writing mode, where the characters are only read.
    p_rxArc.DoData(const_cast<char*>(p_krName.c_str()), static_cast<uint32_t>(iLength));
}

CEvtPointer TerrainSharedEvent(CMsgBlock*& p_rpxBlock, const char* p_pkTag)
{
    // The caller passes its own static pointer, so each kind of event keeps one block, made at the
    // first request.
    if (p_rpxBlock == nullptr) {
        p_rpxBlock = AllocMessage(CEvtClass::MakeChannelTag(p_pkTag), CMsgBlock::kiMinBytes, 0);
        // Held for the whole run: every send shares this one block.
        p_rpxBlock->AddRef();
    }
    return CEvtPointer(p_rpxBlock);
}

}  // namespace

// The tag is spelled again in MakeMapLoadedEvent; both must stay equal, or listeners for this
// class would miss the event. The same holds for the closed event.
CEvtClass CTerrain::EvtMapLoaded()
{
    return CEvtClass::MakeChannelTag("TRMapLoa");
}

CEvtClass CTerrain::EvtMapClosed()
{
    return CEvtClass::MakeChannelTag("TRMapClo");
}

CEvtClass CTerrain::EvtRectChanged()
{
    return CEvtClass::MakeChannelTag("TRRctLCh");
}

CEvtPointer CTerrain::MakeMapLoadedEvent()
{
    static CMsgBlock* s_pxBlock = nullptr;
    return TerrainSharedEvent(s_pxBlock, "TRMapLoa");
}

CEvtPointer CTerrain::MakeMapClosedEvent()
{
    static CMsgBlock* s_pxBlock = nullptr;
    return TerrainSharedEvent(s_pxBlock, "TRMapClo");
}

// The payload is the count, then 16 bytes per rectangle, then the granularity. Two rectangles
// request 64 bytes and put the granularity at offset 36. ReadRectChange depends on this layout and
// on the exact size.
CEvtPointer CTerrain::MakeRectChangedEvent(const YRectList& p_krList)
{
    const int32_t iCount = p_krList.NumRects();
    CEvtPointer xEvent(AllocMessage(EvtRectChanged(), 32 + 16 * static_cast<uint32_t>(iCount), 0));
    if (!xEvent.IsValid()) {
        return xEvent;
    }
    uint8_t* pviOut = xEvent->GetPayload();
    std::memcpy(pviOut, &iCount, 4);
    int32_t iPos = 0;
    int32_t iIndex = 0;
    YRct xRect;
    p_krList.BeginIter(iPos);
    // The block was sized from NumRects, so the walk must yield just that many rectangles.
    while (p_krList.Next(iPos, xRect)) {
        const int32_t aiRect[4] = {xRect.left, xRect.top, xRect.right, xRect.bottom};
        std::memcpy(pviOut + 4 + 16 * iIndex++, aiRect, 16);
    }
    const int32_t iGranularity = p_krList.GetGranularity();
    std::memcpy(pviOut + 4 + 16 * iCount, &iGranularity, 4);
    return xEvent;
}

// Returns the bytes of rectangles read, 0 for an empty list, or -1 for an event that doesn't fit,
// in which case the list is left as it was.
int32_t CTerrain::ReadRectChange(const CEvtPointer& p_krEvent, YRectList& po_rxList)
{
    if (!p_krEvent.IsValid() || p_krEvent->m_iSize < 32) {
        return -1;
    }
    const uint8_t* pkviIn = p_krEvent->GetPayload();
    int32_t iCount = 0;
    std::memcpy(&iCount, pkviIn, 4);
    // The size must match exactly, and the 64-bit product keeps a huge count from overflowing into
    // a plausible size.
    if (iCount < 0 || static_cast<int64_t>(p_krEvent->m_iSize) != 32 + 16 * static_cast<int64_t>(iCount)) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "ReadRectChange: %d rectangles in a block of %u bytes", iCount,
                      p_krEvent->m_iSize);
        return -1;
    }
    YRct xDropped;
    // Old rectangles go first, since the event replaces the list rather than adding to it.
    while (po_rxList.Pop(xDropped)) {
    }
    for (int32_t i = 0; i < iCount; ++i) {
        int32_t aiRect[4];
        std::memcpy(aiRect, pkviIn + 4 + 16 * i, 16);
        po_rxList.AddRect(aiRect[0], aiRect[1], aiRect[2], aiRect[3]);
    }
    int32_t iGranularity = 1;
    std::memcpy(&iGranularity, pkviIn + 4 + 16 * iCount, 4);
    po_rxList.SetGranularity(iGranularity);
    return 16 * iCount;
}

YStr CTerrain::GetHeightChecksum() const
{
    // Covers the raw 16-bit samples, top bit included, but no classes or header fields. The text
    // is padded to eight digits, such as 00001A2B.
    const uint32_t iCrc = YCrc32(m_viHeights.data(), static_cast<int32_t>(m_viHeights.size() * 2), 0);
    YStr sText;
    sText.Format("%.8X", iCrc);
    return sText;
}

// Reading goes into a scratch map first, so a failed read leaves the terrain as it was. An archive
// that is neither writing nor reading gives false.
bool CTerrain::Serialize(YArc& p_rxArc)
{
    if (p_rxArc.Writing()) {
        WriteStream(p_rxArc);
        return p_rxArc.IsOpen();
    }
    CScratchMap xMap;
    if (!p_rxArc.Reading() || !ReadStream(p_rxArc, xMap)) {
        return false;
    }
    TakeOver(xMap);
    return true;
}

// The order here is the file format and must match ReadStream. Normals, tiles and slope records
// aren't stored.
void CTerrain::WriteStream(YArc& p_rxArc)
{
    int32_t aiHead[6] = {1, m_iWidth, m_iHeight, m_iWidthBlocks, m_iHeightBlocks, m_iSetting};
    for (int32_t& riValue : aiHead) {
        DoYArc(p_rxArc, riValue);
    }
    DoYArc(p_rxArc, m_fSeaLevel);
    TerrainWriteName(p_rxArc, m_sMapName);
    int32_t iCount = static_cast<int32_t>(m_viHeights.size());
    DoYArc(p_rxArc, iCount);
    // Two bytes per sample, so the byte length is twice the count.
    p_rxArc.DoData(m_viHeights.data(), static_cast<uint32_t>(iCount) * 2);
    iCount = static_cast<int32_t>(m_viClasses.size());
    DoYArc(p_rxArc, iCount);
    p_rxArc.DoData(m_viClasses.data(), static_cast<uint32_t>(iCount));
}

bool CTerrain::ReadStream(YArc& p_rxArc, CScratchMap& po_rxMap) const
{
    int32_t iVersion = 0;  // any version reads the same
    DoYArc(p_rxArc, iVersion);
    for (int32_t& riValue : po_rxMap.m_aiDims) {
        DoYArc(p_rxArc, riValue);
    }
    DoYArc(p_rxArc, po_rxMap.m_fSeaLevel);
    const int32_t iW = po_rxMap.m_aiDims[2];
    const int32_t iH = po_rxMap.m_aiDims[3];
    const char* pkFault = nullptr;
    int32_t iSamples = -1;
    int32_t iCells = -1;
    // Each later condition in this chain reads the next piece of the stream, so its order is the
    // stream's order, and a fault stops the reading there.
    if (!p_rxArc.IsOpen()) {
        pkFault = "stream ends in the header";
    } else if (iW < 1 || iW > kiMaxBlocks || iH < 1 || iH > kiMaxBlocks) {
        // This check comes before the counts are multiplied out, so the products below stay small:
        // 128 x 128 blocks have 4194304 samples.
        pkFault = "size in blocks outside 1..128";
    } else if (po_rxMap.m_aiDims[0] != kiBlockUnits * iW || po_rxMap.m_aiDims[1] != kiBlockUnits * iH) {
        pkFault = "size in units differs from the blocks";
    } else if (!TerrainReadName(p_rxArc, po_rxMap.m_sName)) {
        pkFault = "map name damaged";
    } else if (DoYArc(p_rxArc, iSamples), iSamples != 256 * iW * iH) {
        // A block has 16 x 16 samples and 8 x 8 cells, so a map of 4 x 4 blocks needs counts of
        // 4096 and 1024.
        pkFault = "sample count differs from the size";
    } else if (!TerrainReadCounted(p_rxArc, iSamples, po_rxMap.m_viHeights)) {
        pkFault = "stream ends in the samples";
    } else if (DoYArc(p_rxArc, iCells), iCells != 64 * iW * iH) {
        pkFault = "cell count differs from the size";
    } else if (!TerrainReadCounted(p_rxArc, iCells, po_rxMap.m_viClasses)) {
        pkFault = "stream ends in the cell classes";
    }
    if (pkFault != nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogError, "Serialize: %s; map kept", pkFault);
        return false;
    }
    return true;
}

void CTerrain::TakeOver(CScratchMap& p_rxMap)
{
    m_iWidth = p_rxMap.m_aiDims[0];
    m_iHeight = p_rxMap.m_aiDims[1];
    m_iSetting = p_rxMap.m_aiDims[4];
    m_fSeaLevel = p_rxMap.m_fSeaLevel;
    m_sMapName = p_rxMap.m_sName;
    AllocateMap(p_rxMap.m_aiDims[2], p_rxMap.m_aiDims[3]);
    // Swapped in after AllocateMap, so that call works on the old arrays and not on the loaded
    // ones. The swap avoids a copy, and what was there before is freed with the scratch map.
    m_viHeights.swap(p_rxMap.m_viHeights);
    m_viClasses.swap(p_rxMap.m_viClasses);
    // Normals aren't in the stream; they come from the heights, which must therefore be in place.
    UpdateNormalsRect(0, 0, m_iWidth, m_iHeight);
    // Before the event: its followers read the classification.
    m_xShoreMap.Build(*this);
    BroadcastEvent(MakeMapLoadedEvent());
}

// Gathers the frame's edits into one change event and one update of the normals, however many
// brush strokes were made.
void CTerrain::OnEndFrame(CUpdateContext&)
{
    // Merged before use, so the event and the normals work from the same reduced list.
    m_xDirty.Merge();
    if (m_xDirty.NumRects() == 0) {
        return;
    }
    ResetBlockHeightCaches();
    BroadcastEvent(MakeRectChangedEvent(m_xDirty));
    UpdateNormals(&m_xDirty);
    YRct xDropped;
    // Emptied only after the event and the normals have used it; left filled, it would report the
    // same changes again next frame.
    while (m_xDirty.Pop(xDropped)) {
    }
}

}  // namespace Vesk
