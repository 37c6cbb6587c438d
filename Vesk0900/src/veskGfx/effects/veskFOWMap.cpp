/*
 * Keeps the fog-of-war state as layers of 2-bit cells, four to a byte with the lowest bits first,
 * and one fade byte per cell that follows layer 0. Init sizes both; SetCell and SetCircle then
 * paint a layer, and ClearVisible drops the in-sight bit but leaves the low one. UpdateFade raises
 * the fade where layer 0 is in sight and lowers it elsewhere, and GetFade reads it back. A layer
 * takes width, height and stride from its owning map, so map fields and layer buffers have to
 * change together. NotifyChanged broadcasts borrowed pointers to the map and the changed
 * rectangles.
 */
#include "veskGfx/veskFOWMap.h"

#include "veskGfx/veskFOWUpdate.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Vesk {

namespace {

// Payload offsets of the change event's two fields.
constexpr uint32_t kiFowEvtMapOffset = 0;
// The second pointer follows the first directly, so the payload must hold two pointers: 16 bytes
// on a 64-bit build.
constexpr uint32_t kiFowEvtRectsOffset = sizeof(void*);

// Yields null when the payload is too short to hold a pointer at the offset, so a foreign or
// truncated event reads as empty. The memcpy avoids any demand on the payload's alignment.
template <class T>
T* FowEvtReadPtr(const CMsgBlock& p_krEvent, uint32_t p_iOffset)
{
    T* pxValue = nullptr;
    if (p_krEvent.GetPayloadSize() >= p_iOffset + sizeof(void*)) {
        std::memcpy(&pxValue, p_krEvent.GetPayload() + p_iOffset, sizeof(void*));
    }
    return pxValue;
}

// Does no size check: the block must have been allocated with room for the offset plus one
// pointer, as NotifyChanged does.
void FowEvtWritePtr(CMsgBlock& p_rxEvent, uint32_t p_iOffset, const void* p_pkValue)
{
    std::memcpy(p_rxEvent.GetPayload() + p_iOffset, &p_pkValue, sizeof(void*));
}

// The box bound of SetCircle, clamped before conversion so that huge or NaN
// radii stay inside the grid.
int32_t FowClampCell(double p_fValue, int32_t p_iLimit)
{
    // The negated comparison also catches NaN, which would pass a plain "<= 0" test and reach the
    // integer conversion.
    if (!(p_fValue > 0.0)) {
        return 0;
    }
    return p_fValue >= p_iLimit ? p_iLimit : static_cast<int32_t>(p_fValue);
}

// Eight fade bytes per 64-bit word; the in-sight lanes of a layer byte's
// four cells as 0xFF bytes.
constexpr uint64_t kiFowLaneHigh = 0x8080808080808080ull;
constexpr uint64_t kiFowLaneLow = 0x7F7F7F7F7F7F7F7Full;
// Multiplying this by a value of 0..255 copies the value into all eight lanes.
constexpr uint64_t kiFowLaneOnes = 0x0101010101010101ull;

// Bit 1 of each 2-bit cell marks it in sight. For byte 0x08, cell 1 holds 2, so bit 3 is set and
// the entry becomes 0x0000FF00.
constexpr std::array<uint32_t, 256> FowMakeSightLanes()
{
    std::array<uint32_t, 256> aiLanes{};
    for (uint32_t iByte = 0; iByte < 256; ++iByte) {
        for (uint32_t iCell = 0; iCell < 4; ++iCell) {
            if ((iByte >> (2 * iCell + 1)) & 1) {
                aiLanes[iByte] |= 0xFFu << (8 * iCell);
            }
        }
    }
    return aiLanes;
}

constexpr std::array<uint32_t, 256> kaiFowSightLanes = FowMakeSightLanes();

// 0xFF in every lane whose bit 7 is set in the word.
uint64_t FowLaneMask(uint64_t p_iHighBits)
{
    // The word may hold nothing but bit 7 of each lane. Each lane then shifts down to 0 or 1, and
    // the product with 0xFF cannot spill into its neighbour.
    return (p_iHighBits >> 7) * 0xFF;
}

// Byte-wise p_iA + p_iB, stopping at 255.
uint64_t FowAddSaturated(uint64_t p_iA, uint64_t p_iB)
{
    // Adding just the low seven bits gives at most 0xFE per lane, so no carry crosses lanes; bit 7
    // is then put back by the exclusive or. For 0xF0 + 0x20 iLow is 0x90 and iSum 0x10, and the
    // carry out of bit 7 turns the lane into 0xFF.
    const uint64_t iLow = (p_iA & kiFowLaneLow) + (p_iB & kiFowLaneLow);
    const uint64_t iSum = iLow ^ ((p_iA ^ p_iB) & kiFowLaneHigh);
    const uint64_t iCarry = ((p_iA & p_iB) | ((p_iA ^ p_iB) & iLow)) & kiFowLaneHigh;
    return iSum | FowLaneMask(iCarry);
}

// Byte-wise p_iA - p_iB, stopping at 0.
uint64_t FowSubSaturated(uint64_t p_iA, uint64_t p_iB)
{
    // Setting bit 7 of the minuend and clearing it in the subtrahend leaves at least 1 in each
    // lane, so no borrow crosses lanes. For 0x10 - 0x20 iLow is 0x70 and iDiff 0xF0, and the
    // borrow out of bit 7 clears the lane to 0.
    const uint64_t iLow = (p_iA | kiFowLaneHigh) - (p_iB & kiFowLaneLow);
    const uint64_t iDiff = iLow ^ ((p_iA ^ ~p_iB) & kiFowLaneHigh);
    const uint64_t iBorrow = ((~p_iA & p_iB) | (~(p_iA ^ p_iB) & ~iLow)) & kiFowLaneHigh;
    return iDiff & ~FowLaneMask(iBorrow);
}

// The one-cell form of the lane arithmetic, used for a row's tail; it must give the same result as
// the saturated add and subtract.
uint8_t FowStepCell(uint32_t p_iCell, uint8_t p_iFade, int32_t p_iUp, int32_t p_iDown)
{
    const int32_t iValue = p_iCell >= CFOWLayer::kiInSight ? p_iFade + p_iUp : p_iFade - p_iDown;
    return static_cast<uint8_t>(iValue < 0 ? 0 : (iValue > 255 ? 255 : iValue));
}

// One row of the fade grid: eight cells (two layer bytes) per step.
void FowFadeRow(const uint8_t* p_pkCells, uint8_t* p_pFade, int32_t p_iWidth, int32_t p_iUp, int32_t p_iDown)
{
    // Both steps must lie in 0..255, which UpdateFade ensures by clamping; a larger value would
    // run into the next lane.
    const uint64_t iUp = kiFowLaneOnes * static_cast<uint64_t>(p_iUp);
    const uint64_t iDown = kiFowLaneOnes * static_cast<uint64_t>(p_iDown);
    int32_t x = 0;
    // A width of 20 takes two steps of eight cells here and leaves four for the loop below, so
    // nothing past the row's fade bytes is touched.
    for (; x + 8 <= p_iWidth; x += 8) {
        const uint8_t* pkPair = p_pkCells + x / 4;
        // The first layer byte fills the low four lanes, matching the order in which a
        // little-endian machine loads the fade bytes.
        const uint64_t iSight =
            kaiFowSightLanes[pkPair[0]] | (static_cast<uint64_t>(kaiFowSightLanes[pkPair[1]]) << 32);
        uint64_t iFade;
        std::memcpy(&iFade, p_pFade + x, sizeof iFade);
        // The mask zeroes one of the two steps in every lane, so a cell is either raised or
        // lowered and the order of the two operations does not matter.
        iFade = FowSubSaturated(FowAddSaturated(iFade, iUp & iSight), iDown & ~iSight);
        std::memcpy(p_pFade + x, &iFade, sizeof iFade);
    }
    for (; x < p_iWidth; ++x) {
        const uint32_t iCell = (p_pkCells[x >> 2] >> (2 * (x & 3))) & 3;
        p_pFade[x] = FowStepCell(iCell, p_pFade[x], p_iUp, p_iDown);
    }
}

}  // namespace

// ---- CFOWLayer ----

int32_t CFOWLayer::GetCell(int32_t p_iX, int32_t p_iY) const
{
    // Cells outside the grid, or of a layer without an owner, read as 0. Inside it, cell x = 6
    // sits in byte 1 of its row at bits 4 and 5.
    if (m_pxOwner == nullptr || p_iX < 0 || p_iY < 0 || p_iX >= m_pxOwner->GetWidth() ||
        p_iY >= m_pxOwner->GetHeight()) {
        return 0;
    }
    const size_t iByte = static_cast<size_t>(p_iY) * m_pxOwner->GetStride() + p_iX / 4;
    return iByte < m_viData.size() ? (m_viData[iByte] >> (2 * (p_iX % 4))) & 3 : 0;
}

// Writes outside the grid are dropped silently. The value is cut to two bits and the byte's other
// three cells are kept.
void CFOWLayer::SetCell(int32_t p_iX, int32_t p_iY, int32_t p_iValue)
{
    if (m_pxOwner == nullptr || p_iX < 0 || p_iY < 0 || p_iX >= m_pxOwner->GetWidth() ||
        p_iY >= m_pxOwner->GetHeight()) {
        return;
    }
    const size_t iByte = static_cast<size_t>(p_iY) * m_pxOwner->GetStride() + p_iX / 4;
    if (iByte >= m_viData.size()) {
        return;
    }
    const int32_t iShift = 2 * (p_iX % 4);
    m_viData[iByte] = static_cast<uint8_t>((m_viData[iByte] & ~(3 << iShift)) | ((p_iValue & 3) << iShift));
}

// Needs an owner and coordinates inside the grid; SetRun qualifies because SetCircle has already
// clipped the run.
void CFOWLayer::SetCellUnchecked(int32_t p_iX, int32_t p_iY, int32_t p_iValue)
{
    uint8_t& riByte = m_viData[static_cast<size_t>(p_iY) * static_cast<size_t>(m_pxOwner->GetStride()) +
                               static_cast<size_t>(p_iX >> 2)];
    const int32_t iShift = 2 * (p_iX & 3);
    riByte = static_cast<uint8_t>((riByte & ~(3 << iShift)) | ((p_iValue & 3) << iShift));
}

// Sets the cells whose centre lies within the radius plus half a cell. Each row of the clipped
// bounding box is reduced to one run from iFrom up to, but not including, iTo. With the centre in
// the middle of cell 10 and a radius of two cells, the middle row becomes 8..13, that is cells 8
// to 12.
void CFOWLayer::SetCircle(float p_fRadius, float p_fX, float p_fY, int32_t p_iValue)
{
    if (m_pxOwner == nullptr) {
        return;
    }
    const double fR = p_fRadius;
    const double fX = p_fX;
    const double fY = p_fY;
    const int32_t iLeft = FowClampCell(std::trunc((fX - fR) / kfCellSize), m_pxOwner->GetWidth());
    const int32_t iTop = FowClampCell(std::trunc((fY - fR) / kfCellSize), m_pxOwner->GetHeight());
    // The added 1 makes the right and bottom bounds exclusive after truncation.
    const int32_t iRight = FowClampCell(std::trunc((fX + fR) / kfCellSize + 1.0), m_pxOwner->GetWidth());
    const int32_t iBottom = FowClampCell(std::trunc((fY + fR) / kfCellSize + 1.0), m_pxOwner->GetHeight());
    const double fReach = (fR + kfCellSize / 2) * (fR + kfCellSize / 2);
    for (int32_t y = iTop; y < iBottom; ++y) {
        const double fDy = fY - (kfCellSize * y + kfCellSize / 2);
        const double fRest = fReach - fDy * fDy;
        // Skips rows the circle misses, and NaN input too, before the square root is taken.
        if (!(fRest >= 0.0)) {
            continue;
        }
        // The cells of a row inside the circle form one run around px: an
        // estimate from the square root, settled by the exact test.
        const auto Inside = [&](int32_t p_iX) {
            const double fDx = fX - (kfCellSize * p_iX + kfCellSize / 2);
            return fDx * fDx + fDy * fDy <= fReach;
        };
        const double fHalf = std::sqrt(fRest);
        // Clamping the start to the box and the end to no less than the start keeps the run inside
        // the grid and never reversed, which SetRun relies on.
        int32_t iFrom = std::clamp(FowClampCell((fX - fHalf - kfCellSize / 2) / kfCellSize, iRight), iLeft, iRight);
        int32_t iTo = std::clamp(FowClampCell((fX + fHalf - kfCellSize / 2) / kfCellSize + 1.0, iRight), iFrom, iRight);
        // Rounding can put the estimate slightly off at either end, so each end is first widened
        // and then narrowed until the exact test agrees.
        while (iFrom > iLeft && Inside(iFrom - 1)) {
            --iFrom;
        }
        while (iFrom < iTo && !Inside(iFrom)) {
            ++iFrom;
        }
        while (iTo < iRight && Inside(iTo)) {
            ++iTo;
        }
        while (iTo > iFrom && !Inside(iTo - 1)) {
            --iTo;
        }
        SetRun(y, iFrom, iTo, p_iValue);
    }
}

// Fills whole bytes with memset and the ragged ends cell by cell. The run 3..14 sets cell 3 alone,
// cells 4 to 11 as two bytes, then cells 12 and 13. It needs p_iFrom <= p_iTo and both inside the
// row; an empty run writes nothing.
void CFOWLayer::SetRun(int32_t p_iY, int32_t p_iFrom, int32_t p_iTo, int32_t p_iValue)
{
    uint8_t* pRow = m_viData.data() + static_cast<size_t>(p_iY) * static_cast<size_t>(m_pxOwner->GetStride());
    int32_t x = p_iFrom;
    for (; x < p_iTo && (x & 3) != 0; ++x) {
        SetCellUnchecked(x, p_iY, p_iValue);
    }
    const int32_t iWholeEnd = x + (p_iTo - x) / 4 * 4;
    if (iWholeEnd > x) {
        // Multiplying by 0x55 repeats the 2-bit value in all four cells: 2 becomes 0xAA.
        std::memset(pRow + x / 4, (p_iValue & 3) * 0x55, static_cast<size_t>(iWholeEnd - x) / 4);
        x = iWholeEnd;
    }
    for (; x < p_iTo; ++x) {
        SetCellUnchecked(x, p_iY, p_iValue);
    }
}

// Clears bit 1 of every cell, so 3 becomes 1 and 2 becomes 0, while 0 and 1 stay as they are.
void CFOWLayer::ClearVisible()
{
    if (m_pxOwner == nullptr || m_pxOwner->GetWidth() <= 0) {
        return;
    }
    // Whole 32-bit words of 16 cells, up to the word holding the last cell;
    // the stride's spare bytes keep that word inside the row. Two words at
    // a time where the row has them.
    constexpr uint64_t kiExplored = 0x5555555555555555ull;
    // For a width of 20 this is 8 bytes, inside the stride of 12 that RowStride gives.
    const size_t iRowBytes = static_cast<size_t>((m_pxOwner->GetWidth() - 1) / 16 + 1) * 4;
    const size_t iStride = static_cast<size_t>(m_pxOwner->GetStride());
    for (int32_t y = 0; y < m_pxOwner->GetHeight(); ++y) {
        const size_t iStart = y * iStride;
        const size_t iEnd = std::min(iStart + iRowBytes, m_viData.size());
        size_t i = iStart;
        for (; i + 8 <= iEnd; i += 8) {
            uint64_t iWords;
            std::memcpy(&iWords, m_viData.data() + i, sizeof iWords);
            iWords &= kiExplored;
            std::memcpy(m_viData.data() + i, &iWords, sizeof iWords);
        }
        for (; i < iEnd; ++i) {
            m_viData[i] &= 0x55;
        }
    }
}

// ---- CFOWMap ----

CFOWMap::CFOWMap() = default;

CFOWMap::~CFOWMap() = default;

void CFOWMap::OnInit(CModuleParam* /*p_pxParam*/)
{
    SetState(kiStarted);
}

void CFOWMap::OnDone()
{
    SetState(0);
}

bool CFOWMap::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

// Rounds the row's bytes up to a multiple of four and adds four more, so at least four spare bytes
// follow the cells. Width 16 needs 4 bytes and gets 8; width 20 needs 5 and gets 12.
// ResizeWithCells expects buffers laid out with this same stride.
int32_t CFOWMap::RowStride(int32_t p_iWidth)
{
    const int32_t iBytes = (p_iWidth - 1) / 4 + 1;
    return iBytes % 4 == 0 ? iBytes + 4 : iBytes / 4 * 4 + 8;
}

bool CFOWMap::IsValidSize(int32_t p_iWidth, int32_t p_iHeight)
{
    // The product is taken in 64 bits because a grid of 65536 x 65536 would wrap to 0 in 32 bits
    // and pass.
    return p_iWidth > 0 && p_iHeight > 0 && int64_t{p_iWidth} * p_iHeight <= kiMaxCells;
}

// A refused size leaves the map as it was. On success every cell of every layer becomes 0, even if
// the size is unchanged. The fade grid is left alone; Init is what sizes it.
bool CFOWMap::Resize(int32_t p_iLayers, int32_t p_iWidth, int32_t p_iHeight)
{
    if (!IsValidSize(p_iWidth, p_iHeight) || p_iLayers < 1 || p_iLayers > 256) {
        YLogHook::Log(kpkChannel, kiLogError, "refused grid of %i x %i with %i layers", p_iWidth, p_iHeight, p_iLayers);
        return false;
    }
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    m_iStride = RowStride(p_iWidth);
    m_iLayerSize = m_iStride * p_iHeight;
    m_vxLayers.resize(static_cast<size_t>(p_iLayers));
    for (int32_t i = 0; i < p_iLayers; ++i) {
        CFOWLayer& rxLayer = m_vxLayers[static_cast<size_t>(i)];
        rxLayer.m_pxOwner = this;
        rxLayer.m_iIndex = i;
        rxLayer.m_viData.assign(static_cast<size_t>(m_iLayerSize), 0);
    }
    return true;
}

// Takes over a ready cell buffer as the single layer by swapping, so the caller's vector comes
// back holding the old layer 0 bytes, if there were any. The buffer must include the spare stride
// bytes: a 20 x 10 grid needs 120. On failure neither map nor buffer changes.
bool CFOWMap::ResizeWithCells(int32_t p_iWidth, int32_t p_iHeight, std::vector<uint8_t>& p_rviCells)
{
    if (!IsValidSize(p_iWidth, p_iHeight) ||
        p_rviCells.size() != static_cast<size_t>(RowStride(p_iWidth)) * static_cast<size_t>(p_iHeight)) {
        return false;
    }
    m_iWidth = p_iWidth;
    m_iHeight = p_iHeight;
    m_iStride = RowStride(p_iWidth);
    m_iLayerSize = m_iStride * p_iHeight;
    m_vxLayers.resize(1);
    m_vxLayers[0].m_pxOwner = this;
    m_vxLayers[0].m_iIndex = 0;
    m_vxLayers[0].m_viData.swap(p_rviCells);
    return true;
}

bool CFOWMap::Init(int32_t p_iWidth, int32_t p_iHeight)
{
    if (!Resize(1, p_iWidth, p_iHeight)) {
        return false;
    }
    // The fade grid is packed at one byte per cell with no stride padding, unlike the layers.
    m_viFade.assign(static_cast<size_t>(p_iWidth) * static_cast<size_t>(p_iHeight), 0);
    return true;
}

// Leaves the fade bytes in place, but with both sizes at 0 GetFade returns 0 for any cell and
// UpdateFade stops at the empty layer list.
void CFOWMap::Reset()
{
    m_iWidth = 0;
    m_iHeight = 0;
    m_iStride = 0;
    m_iLayerSize = 0;
    m_vxLayers.clear();
}

CFOWUpdate* CFOWMap::CreateUpdate()
{
    return new CFOWUpdate(this);
}

// The pointer leads into m_vxLayers, so do not hold it across Resize, ResizeWithCells or Reset. An
// index out of range gives null.
CFOWLayer* CFOWMap::GetLayer(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < NumLayers() ? &m_vxLayers[static_cast<size_t>(p_iIndex)] : nullptr;
}

const CFOWLayer* CFOWMap::GetLayer(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumLayers() ? &m_vxLayers[static_cast<size_t>(p_iIndex)] : nullptr;
}

uint8_t CFOWMap::GetFade(int32_t p_iX, int32_t p_iY) const
{
    if (p_iX < 0 || p_iY < 0 || p_iX >= m_iWidth || p_iY >= m_iHeight) {
        return 0;
    }
    const size_t iIndex = static_cast<size_t>(p_iY) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(p_iX);
    // The extra size test matters after Resize or ResizeWithCells, which change the width and
    // height without resizing the fade grid.
    return iIndex < m_viFade.size() ? m_viFade[iIndex] : 0;
}

// One fade step for the whole grid, driven by layer 0 alone. It does nothing while the fade grid's
// size differs from the cell count.
void CFOWMap::UpdateFade(int32_t p_iIncrease, int32_t p_iDecrease)
{
    if (m_vxLayers.empty() || static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight) != m_viFade.size()) {
        return;
    }
    const int32_t iUp = std::clamp(p_iIncrease, 0, 255);
    const int32_t iDown = std::clamp(p_iDecrease, 0, 255);
    const uint8_t* pkCells = m_vxLayers[0].m_viData.data();
    for (int32_t y = 0; y < m_iHeight; ++y) {
        // Cell rows advance by the stride and fade rows by the width, so the two offsets must not
        // be shared.
        FowFadeRow(pkCells + static_cast<size_t>(y) * static_cast<size_t>(m_iStride),
                   m_viFade.data() + static_cast<size_t>(y) * static_cast<size_t>(m_iWidth), m_iWidth, iUp, iDown);
    }
}

// Gives one text row per grid row, with each cell of layer 0 as a digit 0 to 3; without layers the
// list is empty.
std::vector<YStr> CFOWMap::Dump() const
{
    std::vector<YStr> vsRows;
    const CFOWLayer* pkLayer = GetLayer(0);
    if (pkLayer == nullptr) {
        return vsRows;
    }
    for (int32_t y = 0; y < m_iHeight; ++y) {
        std::string sRow(static_cast<size_t>(m_iWidth), '0');
        for (int32_t x = 0; x < m_iWidth; ++x) {
            sRow[static_cast<size_t>(x)] = static_cast<char>('0' + pkLayer->GetCell(x, y));
        }
        vsRows.push_back(YStr::Create("FOWMAP %2i: %s", y, sRow.c_str()));
    }
    return vsRows;
}

CEvtClass CFOWMap::EventClass()
{
    return CEvtClass::MakeChannelTag("FOWUpdCl");
}

// Null for a short payload, and also once NotifyChanged has returned, because it clears both
// fields.
CFOWMap* CFOWMap::EventMap(const CMsgBlock& p_krEvent)
{
    return FowEvtReadPtr<CFOWMap>(p_krEvent, kiFowEvtMapOffset);
}

const YRectList* CFOWMap::EventRects(const CMsgBlock& p_krEvent)
{
    return FowEvtReadPtr<const YRectList>(p_krEvent, kiFowEvtRectsOffset);
}

// The event carries plain pointers that are valid just for the duration of the broadcast, so a
// receiver must read the map and copy any rectangles it needs while handling it.
void CFOWMap::NotifyChanged(const YRectList& p_krRects)
{
    // The block is allocated on first use and kept for later calls; if allocation fails, the
    // change is logged and not announced, and the next call tries again.
    if (m_xChangeEvent.Get() == nullptr) {
        m_xChangeEvent = AllocMessage(EventClass(), CMsgBlock::kiHeaderBytes + 2 * sizeof(void*), 0);
        if (m_xChangeEvent.Get() == nullptr) {
            YLogHook::Log(kpkChannel, kiLogError, "no change event block");
            return;
        }
    }
    CMsgBlock& rxEvent = *m_xChangeEvent.Get();
    FowEvtWritePtr(rxEvent, kiFowEvtMapOffset, this);
    FowEvtWritePtr(rxEvent, kiFowEvtRectsOffset, &p_krRects);
    m_xEvents.Broadcast(m_xChangeEvent);
    // Clearing the fields keeps anyone still holding the block from following the rectangle list
    // after the caller has released it.
    FowEvtWritePtr(rxEvent, kiFowEvtMapOffset, nullptr);
    FowEvtWritePtr(rxEvent, kiFowEvtRectsOffset, nullptr);
}

}  // namespace Vesk
