// The tribe view's set-up, slot queries and the slots' and icons' own
// operations.
#include "clnGui/clnTribeViewLayoutMgr.h"

#include "wefa/wefaWindowMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace cln {

namespace {

// Handle 0 means no window. The handle is looked up anew on each call, so the records here keep
// handles and no window pointers.
Weve::CWindow* TribeWindow(Weve::CWindowHandle p_iHandle)
{
    return p_iHandle != 0 ? Weve::CWindowMgr::Get().GetWindow(p_iHandle) : nullptr;
}

// Left and top edges belong to the rectangle, right and bottom do not: with left 0 and right 10, x
// = 0 hits and x = 10 misses. Two slots that share an edge therefore never both claim a point.
bool TribeRectHolds(const YRct& p_krRect, const YPnt& p_krPos)
{
    return p_krPos.x >= p_krRect.left && p_krPos.x < p_krRect.right && p_krPos.y >= p_krRect.top &&
           p_krPos.y < p_krRect.bottom;
}

// The comparisons are strict, so rectangles that only touch do not overlap: spans 0 to 10 and 10
// to 20 give false, 0 to 11 and 10 to 20 give true.
bool TribeRectsOverlap(const YRct& p_krSlot, const YRct& p_krRect)
{
    return p_krSlot.left < p_krRect.right && p_krRect.left < p_krSlot.right && p_krSlot.top < p_krRect.bottom &&
           p_krRect.top < p_krSlot.bottom;
}

}  // namespace

// ---- icons and slots ----

Weve::CWindow* CTribeViewLayoutMgr::CIconInfo::GetWindow() const
{
    return TribeWindow(m_iWindow);
}

// A null window clears the link by storing handle 0.
void CTribeViewLayoutMgr::CIconInfo::SetWindow(Weve::CWindow* p_pxWindow)
{
    m_iWindow = p_pxWindow != nullptr ? p_pxWindow->GetHandle() : 0;
}

Weve::CWindow* CTribeViewLayoutMgr::CSlotInfo::GetWindow() const
{
    return TribeWindow(m_iWindow);
}

void CTribeViewLayoutMgr::CSlotInfo::SetWindow(Weve::CWindow* p_pxWindow)
{
    m_iWindow = p_pxWindow != nullptr ? p_pxWindow->GetHandle() : 0;
}

// Appends an icon that has only its name set and returns its index. Names are not checked for
// duplicates. Growing the vector can move its elements, so pointers from GetXtra() must not be
// kept across this call.
int32_t CTribeViewLayoutMgr::CSlotInfo::AddXtra(bool p_bLeft, const YStr& p_krName)
{
    std::vector<CIconInfo>& rxSide = Side(p_bLeft);
    rxSide.emplace_back();
    rxSide.back().m_sName = p_krName;
    return static_cast<int32_t>(rxSide.size()) - 1;
}

// Icons behind the erased one move down by one, so indices held for them must be adjusted. An
// index out of range changes nothing.
void CTribeViewLayoutMgr::CSlotInfo::RemXtra(bool p_bLeft, int32_t p_iIndex)
{
    std::vector<CIconInfo>& rxSide = Side(p_bLeft);
    if (p_iIndex >= 0 && p_iIndex < static_cast<int32_t>(rxSide.size())) {
        rxSide.erase(rxSide.begin() + p_iIndex);
    }
}

// With duplicate names the lowest index wins; -1 means the name is not on that side.
int32_t CTribeViewLayoutMgr::CSlotInfo::FindXtra(bool p_bLeft, const YStr& p_krName) const
{
    const std::vector<CIconInfo>& krSide = Side(p_bLeft);
    for (size_t i = 0; i < krSide.size(); ++i) {
        if (krSide[i].m_sName == p_krName) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The pointer leads into the side's vector and holds only until that side is next added to, erased
// from, reassigned or swapped.
CTribeViewLayoutMgr::CIconInfo* CTribeViewLayoutMgr::CSlotInfo::GetXtra(bool p_bLeft, int32_t p_iIndex)
{
    std::vector<CIconInfo>& rxSide = Side(p_bLeft);
    return p_iIndex >= 0 && p_iIndex < static_cast<int32_t>(rxSide.size()) ? &rxSide[static_cast<size_t>(p_iIndex)]
                                                                           : nullptr;
}

// Gives the first icon whose m_bUsed is unset, or -1 when all are in use or the list is empty.
int32_t CTribeViewLayoutMgr::CSlotInfo::FindFreeXtra(const std::vector<CIconInfo>& p_krIcons)
{
    for (size_t i = 0; i < p_krIcons.size(); ++i) {
        if (!p_krIcons[i].m_bUsed) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Counts down by one and stops at 0, so a slot without an alert can be decremented on every Tick()
// without going negative.
int32_t CTribeViewLayoutMgr::CSlotInfo::DecAlertCounter()
{
    m_iAlertCounter = std::max(m_iAlertCounter - 1, 0);
    return m_iAlertCounter;
}

// ---- set-up ----

CTribeViewLayoutMgr::CTribeViewLayoutMgr()
{
    // clang-format off
    // cols, rows, count, main width and height, slot margin, level margin
    static constexpr int32_t kaiDefaults[kiNumLevels][13] = {
        {5, 5, 25, 31, 34, -3, 1, 0, 0, 11, 4,  0, 0},
        {5, 3, 15, 31, 34, -3, 1, 0, 0, 11, 4,  0, 4},
        {4, 2, 8,  37, 40, -2, 2, 0, 0, 10, 5,  0, 3},
        {3, 1, 3,  51, 53, -2, 0, 2, 0, 10, 6,  0, 3},
        {1, 1, 1,  64, 65, -2, 0, 0, 0, 10, 13, 0, 4},
    };
    // clang-format on
    for (int32_t i = 0; i < kiNumLevels; ++i) {
        // Columns times rows equals the count in each default row, for example 5 x 3 = 15. The
        // counts add up to 25 + 15 + 8 + 3 + 1 = 52 slots.
        CSingleLevelLayoutInfo& rxLevel = m_axLevels[i];
        const int32_t* pkRow = kaiDefaults[i];
        rxLevel.m_iSlotCols = pkRow[0];
        rxLevel.m_iSlotRows = pkRow[1];
        rxLevel.m_iSlotCount = pkRow[2];
        rxLevel.m_xMainIconSize = YPnt(pkRow[3], pkRow[4]);
        rxLevel.m_xXtraIconSize = YPnt(16, 1);
        rxLevel.m_iXtraIconsLeftCnt = 1;
        rxLevel.m_iXtraIconsRightCnt = 1;
        rxLevel.m_xSlotMargin = YRct(pkRow[5], pkRow[6], pkRow[7], pkRow[8]);
        rxLevel.m_xLevelMargin = YRct(pkRow[9], pkRow[10], pkRow[11], pkRow[12]);
        rxLevel.m_xMainMargin = YRct(0, 0, 0, 0);
        rxLevel.m_xXtraMargin = YRct(0, 0, 0, 0);
    }
    // The order matters: EndSetup() creates the slot records that the layout works on, and
    // SkipToTargetFrames() then copies the target rectangles into the current ones.
    EndSetup();
    RecalcLayout();
    SkipToTargetFrames();
}

// Resets only the level descriptions. Slot records and m_iTotalSlots stay as they were until
// EndSetup() succeeds, which is why the queries below also check against m_iTotalSlots.
void CTribeViewLayoutMgr::BeginSetup()
{
    for (CSingleLevelLayoutInfo& rxLevel : m_axLevels) {
        rxLevel = CSingleLevelLayoutInfo();
    }
}

// Turns the level descriptions into one flat slot array, level after level. The total is checked
// before anything is written, so a refusal leaves offsets, total and slot records untouched. A
// negative count is taken as 0.
bool CTribeViewLayoutMgr::EndSetup()
{
    // Summed in 64 bits so that huge counts cannot wrap around and slip under kiMaxSlots.
    int64_t iTotal = 0;
    for (const CSingleLevelLayoutInfo& krLevel : m_axLevels) {
        iTotal += std::max(krLevel.m_iSlotCount, 0);
    }
    if (iTotal > kiMaxSlots) {
        YLogHook::Log(YLogHook::kpkDebugger, kiLogError,
                      "CTribeViewLayoutMgr::EndSetup() %lld slots refused, at most %lld",
                      static_cast<long long>(iTotal), static_cast<long long>(kiMaxSlots));
        return false;
    }
    // Each level starts where the one before it ends. The default counts 25, 15, 8, 3 and 1 give
    // the offsets 0, 25, 40, 48 and 51.
    int32_t iOffset = 0;
    for (CSingleLevelLayoutInfo& rxLevel : m_axLevels) {
        rxLevel.m_iSlotOffset = iOffset;
        iOffset += std::max(rxLevel.m_iSlotCount, 0);
    }
    m_iTotalSlots = iOffset;
    // New records: wrappers a script kept of the old ones die with them.
    m_axSlots.clear();
    // After the clear, each record is built afresh; resizing alone would keep the old contents of
    // the slots that remain. Pointers from GetSlotInfo() end here too.
    m_axSlots.resize(static_cast<size_t>(m_iTotalSlots));
    return true;
}

// The caller may write through this pointer, but a changed slot count reaches offsets and slot
// records only with the next EndSetup().
CTribeViewLayoutMgr::CSingleLevelLayoutInfo* CTribeViewLayoutMgr::GetSingleLevelLayoutInfo(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < kiNumLevels ? &m_axLevels[p_iIndex] : nullptr;
}

const CTribeViewLayoutMgr::CSingleLevelLayoutInfo* CTribeViewLayoutMgr::Level(int32_t p_iLevel) const
{
    return p_iLevel >= 0 && p_iLevel < kiNumLevels ? &m_axLevels[p_iLevel] : nullptr;
}

// ---- queries ----

int32_t CTribeViewLayoutMgr::SlotCount(int32_t p_iLevel) const
{
    const CSingleLevelLayoutInfo* pkLevel = Level(p_iLevel);
    return pkLevel != nullptr ? pkLevel->m_iSlotCount : 0;
}

// An invalid level gives -1, since 0 is the real offset of the first level.
int32_t CTribeViewLayoutMgr::GetGlobalSlotOffset(int32_t p_iLevel) const
{
    const CSingleLevelLayoutInfo* pkLevel = Level(p_iLevel);
    return pkLevel != nullptr ? pkLevel->m_iSlotOffset : -1;
}

// A slot is free when it is neither used nor blocked. An index out of range counts as not free, so
// callers need no check of their own.
bool CTribeViewLayoutMgr::IsFree(int32_t p_iSlot) const
{
    return p_iSlot >= 0 && p_iSlot < m_iTotalSlots && !m_axSlots[static_cast<size_t>(p_iSlot)].m_bUsed &&
           !m_axSlots[static_cast<size_t>(p_iSlot)].m_bBlocked;
}

// Returns the global index of the level's lowest free slot, not its position within the level; -1
// stands for a full level as well as for an invalid one.
int32_t CTribeViewLayoutMgr::FindFreeSlot(int32_t p_iLevel) const
{
    const CSingleLevelLayoutInfo* pkLevel = Level(p_iLevel);
    if (pkLevel == nullptr) {
        YLogHook::Log(YLogHook::kpkDebugger, kiLogInfo, "CTribeViewLayoutMgr::FindFreeSlot(%d) Level is invalid",
                      p_iLevel);
        return -1;
    }
    // The second condition holds the loop inside the slot array when a level's count was changed
    // after the last EndSetup().
    for (int32_t i = 0; i < pkLevel->m_iSlotCount && pkLevel->m_iSlotOffset + i < m_iTotalSlots; ++i) {
        if (IsFree(pkLevel->m_iSlotOffset + i)) {
            return pkLevel->m_iSlotOffset + i;
        }
    }
    return -1;
}

int32_t CTribeViewLayoutMgr::NumFreeSlots(int32_t p_iLevel) const
{
    const CSingleLevelLayoutInfo* pkLevel = Level(p_iLevel);
    if (pkLevel == nullptr) {
        YLogHook::Log(YLogHook::kpkDebugger, kiLogInfo, "CTribeViewLayoutMgr::NumFreeSlots(%d) Level is invalid",
                      p_iLevel);
        return 0;
    }
    int32_t iFree = 0;
    for (int32_t i = 0; i < pkLevel->m_iSlotCount && pkLevel->m_iSlotOffset + i < m_iTotalSlots; ++i) {
        iFree += IsFree(pkLevel->m_iSlotOffset + i) ? 1 : 0;
    }
    return iFree;
}

// Picks the first level whose end lies beyond the index. With the defaults, slot 27 is past level
// 0, which ends at 25, and before 40, so it belongs to level 1; slot 52 gives -1.
int32_t CTribeViewLayoutMgr::SlotIndex2Level(int32_t p_iSlotIndex) const
{
    for (int32_t i = 0; i < kiNumLevels; ++i) {
        if (static_cast<int64_t>(m_axLevels[i].m_iSlotOffset) + m_axLevels[i].m_iSlotCount > p_iSlotIndex) {
            return i;
        }
    }
    return -1;
}

// Slots run down a column first, so the row is the remainder by the number of rows. With the
// defaults, slot 29 lies in level 1 at offset 25: (29 - 25) % 3 = row 1.
int32_t CTribeViewLayoutMgr::SlotIndex2Row(int32_t p_iSlotIndex) const
{
    // Searching from the last level down skips an empty level, which shares its offset with the
    // level after it.
    for (int32_t i = kiNumLevels - 1; i >= 0 && p_iSlotIndex >= 0; --i) {
        const CSingleLevelLayoutInfo& krLevel = m_axLevels[i];
        if (krLevel.m_iSlotOffset <= p_iSlotIndex) {
            return krLevel.m_iSlotRows > 0 ? (p_iSlotIndex - krLevel.m_iSlotOffset) % krLevel.m_iSlotRows : -1;
        }
    }
    return -1;
}

// The counterpart of SlotIndex2Row(), with the quotient in place of the remainder: slot 29 gives
// (29 - 25) / 3 = column 1. A level without rows gives -1 instead of a division by zero.
int32_t CTribeViewLayoutMgr::SlotIndex2Col(int32_t p_iSlotIndex) const
{
    for (int32_t i = kiNumLevels - 1; i >= 0 && p_iSlotIndex >= 0; --i) {
        const CSingleLevelLayoutInfo& krLevel = m_axLevels[i];
        if (krLevel.m_iSlotOffset <= p_iSlotIndex) {
            return krLevel.m_iSlotRows > 0 ? (p_iSlotIndex - krLevel.m_iSlotOffset) / krLevel.m_iSlotRows : -1;
        }
    }
    return -1;
}

// The inverse of SlotIndex2Row() and SlotIndex2Col(): level 1, row 1, column 1 gives 25 + 1 * 3 +
// 1 = slot 29. The product is taken in 64 bits so that large script values cannot overflow before
// the range check.
CTribeViewLayoutMgr::CSlotInfo* CTribeViewLayoutMgr::GetSlotInfo(int32_t p_iLevel, int32_t p_iRow, int32_t p_iCol)
{
    const CSingleLevelLayoutInfo* pkLevel = Level(p_iLevel);
    if (pkLevel == nullptr || p_iRow < 0 || p_iRow >= pkLevel->m_iSlotRows || p_iCol < 0 ||
        p_iCol >= pkLevel->m_iSlotCols) {
        return nullptr;
    }
    const int64_t iSlot = pkLevel->m_iSlotOffset + static_cast<int64_t>(p_iCol) * pkLevel->m_iSlotRows + p_iRow;
    return iSlot < m_iTotalSlots ? &m_axSlots[static_cast<size_t>(iSlot)] : nullptr;
}

CTribeViewLayoutMgr::CSlotInfo* CTribeViewLayoutMgr::GetSlotInfo(int32_t p_iGlobalIndex)
{
    return p_iGlobalIndex >= 0 && p_iGlobalIndex < m_iTotalSlots ? &m_axSlots[static_cast<size_t>(p_iGlobalIndex)]
                                                                 : nullptr;
}

// Clears the handle of the first slot that names this window. Only the slot's own window is looked
// at, not those of its icons, and the window itself is not touched.
bool CTribeViewLayoutMgr::RemoveWindow(Weve::CWindow* p_pxWindow)
{
    const Weve::CWindowHandle iHandle = p_pxWindow != nullptr ? p_pxWindow->GetHandle() : 0;
    for (CSlotInfo& rxSlot : m_axSlots) {
        if (iHandle != 0 && rxSlot.m_iWindow == iHandle) {
            rxSlot.m_iWindow = 0;
            return true;
        }
    }
    return false;
}

// Windows are the same when their handles are; a null on either side never matches, not even
// another null.
bool CTribeViewLayoutMgr::CompareWindows(const Weve::CWindow* p_pkA, const Weve::CWindow* p_pkB)
{
    return p_pkA != nullptr && p_pkB != nullptr && p_pkA->GetHandle() == p_pkB->GetHandle();
}

// Tests the current frames, not the targets. Where frames overlap, the lowest index wins.
int32_t CTribeViewLayoutMgr::SlotHitTest(const YPnt& p_krPos) const
{
    for (int32_t i = 0; i < m_iTotalSlots; ++i) {
        if (TribeRectHolds(m_axSlots[static_cast<size_t>(i)].m_xCurFrameRct, p_krPos)) {
            return i;
        }
    }
    return -1;
}

// Gives the number of valid indices for SlotRectTestGetSlot() with the same rectangle, as long as
// no frame changes in between.
int32_t CTribeViewLayoutMgr::SlotRectTestCount(const YRct& p_krRect) const
{
    int32_t iCount = 0;
    for (const CSlotInfo& krSlot : m_axSlots) {
        iCount += TribeRectsOverlap(krSlot.m_xCurFrameRct, p_krRect) ? 1 : 0;
    }
    return iCount;
}

// Returns the p_iIndex-th overlapping slot, counted from 0 in slot order. If slots 3, 7 and 8
// overlap, index 1 gives 7 and index 3 gives -1.
int32_t CTribeViewLayoutMgr::SlotRectTestGetSlot(const YRct& p_krRect, int32_t p_iIndex) const
{
    int32_t iSeen = 0;
    for (int32_t i = 0; i < m_iTotalSlots && p_iIndex >= 0; ++i) {
        // iSeen advances only for overlapping slots, because the left side of the && is evaluated
        // first.
        if (TribeRectsOverlap(m_axSlots[static_cast<size_t>(i)].m_xCurFrameRct, p_krRect) && iSeen++ == p_iIndex) {
            return i;
        }
    }
    return -1;
}

// Returns the slot and reports the icon hit on each side, or -1 for a side without one. Icons are
// tested only when the point lies in the slot's frame. The loops run to the end, so of overlapping
// icons the last one wins.
int32_t CTribeViewLayoutMgr::SlotSubHitTest(const YPnt& p_krPos, int32_t& po_riSlotL, int32_t& po_riSlotR) const
{
    po_riSlotL = -1;
    po_riSlotR = -1;
    const int32_t iSlot = SlotHitTest(p_krPos);
    if (iSlot < 0) {
        return -1;
    }
    const CSlotInfo& krSlot = m_axSlots[static_cast<size_t>(iSlot)];
    for (size_t i = 0; i < krSlot.m_axLeft.size(); ++i) {
        po_riSlotL = TribeRectHolds(krSlot.m_axLeft[i].m_xCurRct, p_krPos) ? static_cast<int32_t>(i) : po_riSlotL;
    }
    for (size_t i = 0; i < krSlot.m_axRight.size(); ++i) {
        po_riSlotR = TribeRectHolds(krSlot.m_axRight[i].m_xCurRct, p_krPos) ? static_cast<int32_t>(i) : po_riSlotR;
    }
    return iSlot;
}

}  // namespace cln
