/*
 * Keeps the grid of forest cells over the terrain's blocks and fills each new cell with tree sizes
 * from one of 32 patterns. The grid takes its size from the terrain at OnPostInit, and again when
 * a changed rectangle arrives and the sizes differ; a real resize discards the cells it held.
 * AddCell and RemoveCell both broadcast a one-cell rectangle, which ReadCellChange unpacks for
 * listeners.
 */
#include "veskGfx/veskForestMgr.h"

#include "veskGfx/landscape/veskForestPatterns.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

static_assert(sizeof(SForestPattern) * CForestMgr::kiPatterns == sizeof(kaiForestPatternWords),
              "the table holds the 32 patterns");

CForestMgr::CForestMgr() : m_xSink(this)
{
    // GetPattern indexes the raw words and these patterns view the same words as structures, so
    // the copy relies on the size check above.
    std::memcpy(m_axPatterns.data(), kaiForestPatternWords, sizeof(kaiForestPatternWords));
}

CForestMgr::~CForestMgr()
{
    FreeGrid();
}

void CForestMgr::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xTerrain.BindRequired(iRow, this, ClassName());
    SetState(kiStarted);
}

void CForestMgr::OnPostInit(CModuleParam*)
{
    // The flag keeps a second call from subscribing the sink twice and tells OnDone whether there
    // is anything to undo.
    if (m_xTerrain.Get() != nullptr && !m_bSubscribed) {
        m_bSubscribed = m_xTerrain->GetEventSource().Subscribe(&m_xSink);
    }
    Resize(0, 0);
}

void CForestMgr::OnDone()
{
    FreeGrid();
    // A terrain already shut down may have let go of its sinks.
    if (m_bSubscribed && m_xTerrain.IsStarted()) {
        m_xTerrain->GetEventSource().Unsubscribe(&m_xSink);
    }
    m_bSubscribed = false;
    m_xTerrain = CModuleRef<CTerrain>();
}

bool CForestMgr::WriteConfig(CPropDB::CNode*)
{
    return true;
}

CForestCell* CForestMgr::GetCell(int32_t p_iCol, int32_t p_iRow)
{
    return IsInside(p_iCol, p_iRow) ? m_vpxCells[CellIndex(p_iCol, p_iRow)].get() : nullptr;
}

const CForestCell* CForestMgr::GetCell(int32_t p_iCol, int32_t p_iRow) const
{
    return IsInside(p_iCol, p_iRow) ? m_vpxCells[CellIndex(p_iCol, p_iRow)].get() : nullptr;
}

// The cell's place picks a word of the table, and that word's low five bits pick the pattern, so a
// cell gets the same pattern each time with nothing stored. Cell (1, 1) reads word 2317 + 13 =
// 2330; cell (-1, 0) gives -13, which becomes 4979.
const SForestPattern& CForestMgr::GetPattern(int32_t p_iCol, int32_t p_iRow) const
{
    // Taken into 0..4991 for any coordinates, negative ones included.
    const int64_t iWord =
        (2317 * static_cast<int64_t>(p_iRow) + 13 * static_cast<int64_t>(p_iCol)) % kiForestPatternTableWords;
    const int64_t iIndex = iWord < 0 ? iWord + kiForestPatternTableWords : iWord;
    return m_axPatterns[kaiForestPatternWords[iIndex] & 0x1F];
}

bool CForestMgr::IsInside(int32_t p_iCol, int32_t p_iRow) const
{
    return !m_vpxCells.empty() && p_iCol >= 0 && p_iCol < m_iWidth && p_iRow >= 0 && p_iRow < m_iHeight;
}

// (0, 0) asks for the terrain's own size. A refused size leaves the old grid alone and an
// unchanged one keeps its cells; any other starts over with null cells and sends no change notice.
bool CForestMgr::Resize(int32_t p_iWidth, int32_t p_iHeight)
{
    int32_t iWidth = p_iWidth;
    int32_t iHeight = p_iHeight;
    if (iWidth == 0 && iHeight == 0 && m_xTerrain.Get() != nullptr) {
        iWidth = m_xTerrain->GetWidthBlocks();
        iHeight = m_xTerrain->GetHeightBlocks();
    }
    if (iWidth < 0 || iHeight < 0 || iWidth > CTerrain::kiMaxBlocks || iHeight > CTerrain::kiMaxBlocks) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Resize: %d x %d cells refused", iWidth, iHeight);
        return false;
    }
    // Compared after (0, 0) is resolved, so that a grid made before the
    // terrain had a map follows the map once it comes.
    if (iWidth == m_iWidth && iHeight == m_iHeight) {
        return true;
    }
    FreeGrid();
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    if (iWidth > 0) {
        m_vpxCells.resize(static_cast<size_t>(static_cast<int64_t>(iWidth) * iHeight));
    }
    return true;
}

void CForestMgr::FreeGrid()
{
    m_vpxCells.clear();
    m_vpxCells.shrink_to_fit();
    m_iWidth = -1;
    m_iHeight = -1;
}

// Scales the pattern's size by the neighbours present: 16/16 when those its edge type asks for are
// there, else 8/16 or, for type 0, 10/16. Type 1 with size factor 3.0 and neither a north nor a
// west neighbour gives 18 x 8 / 16 = 9, stored as 0x49.
uint8_t CForestMgr::FillEntry(float p_fSizeFactor, int32_t p_iEdgeType, bool p_bN, bool p_bNE, bool p_bS, bool p_bW)
{
    int32_t iFactor = 16;
    switch (p_iEdgeType) {
    case 0:
        iFactor = p_bN && p_bNE && p_bS && p_bW ? 16 : 10;
        break;
    case 1:
        iFactor = p_bN || p_bW ? 16 : 8;
        break;
    case 2:
        iFactor = p_bN || p_bNE ? 16 : 8;
        break;
    case 3:
        iFactor = p_bS || p_bW ? 16 : 8;
        break;
    case 4:
        iFactor = p_bNE || p_bS ? 16 : 8;
        break;
    default:
        break;
    }
    // Pattern factors lie in 2..5, so the size stays within 5 bits.
    const int32_t iSize = static_cast<int32_t>(p_fSizeFactor * 6.2f);
    const int32_t iEntry = (iFactor * iSize) / 16;
    // Bit 6 is set and bit 5 cleared, so each new entry starts in the same state, with its size in
    // the low five bits.
    return static_cast<uint8_t>(((iEntry & ~0x20) | 0x40) & 0xFF);
}

// Only the given cell is written. Cells already standing keep the sizes they got, so the order in
// which cells are added shows in the result.
void CForestMgr::FillCell(int32_t p_iCol, int32_t p_iRow, CForestCell& po_rxCell) const
{
    const bool bN = HasCell(p_iCol, p_iRow - 1);
    const bool bNE = HasCell(p_iCol + 1, p_iRow - 1);
    const bool bS = HasCell(p_iCol, p_iRow + 1);
    const bool bW = HasCell(p_iCol - 1, p_iRow);
    const SForestPattern& krPattern = GetPattern(p_iCol, p_iRow);
    po_rxCell.m_aiBytes[0] = 0;
    for (int32_t k = 0; k < CForestCell::kiEntries; ++k) {
        po_rxCell.m_aiBytes[k + 1] = FillEntry(krPattern.m_afSize[k], krPattern.m_aiEdge[k], bN, bNE, bS, bW);
    }
}

bool CForestMgr::AddCell(int32_t p_iCol, int32_t p_iRow)
{
    if (!IsInside(p_iCol, p_iRow) || HasCell(p_iCol, p_iRow)) {
        return false;
    }
    auto pxCell = std::make_unique<CForestCell>();
    FillCell(p_iCol, p_iRow, *pxCell);
    // Stored before the notice, so a listener that looks the cell up finds it.
    m_vpxCells[CellIndex(p_iCol, p_iRow)] = std::move(pxCell);
    NotifyCellChanged(p_iCol, p_iRow);
    return true;
}

bool CForestMgr::RemoveCell(int32_t p_iCol, int32_t p_iRow)
{
    if (!HasCell(p_iCol, p_iRow)) {
        return false;
    }
    // The notice goes first here, so a listener called during the broadcast can still read the
    // cell being removed.
    NotifyCellChanged(p_iCol, p_iRow);
    m_vpxCells[CellIndex(p_iCol, p_iRow)].reset();
    return true;
}

CEvtClass CForestMgr::EvtCellChanged()
{
    return CEvtClass::MakeChannelTag("FMRctCha");
}

void CForestMgr::NotifyCellChanged(int32_t p_iCol, int32_t p_iRow)
{
    if (!IsInside(p_iCol, p_iRow)) {
        return;
    }
    CEvtPointer xEvent(AllocMessage(EvtCellChanged(), CMsgBlock::kiHeaderBytes + 16, 0));
    if (!xEvent.IsValid()) {
        return;
    }
    // Right and bottom lie one past the cell: cell (3, 7) is sent as 3, 7, 4, 8.
    const int32_t aiRect[4] = {p_iCol, p_iRow, p_iCol + 1, p_iRow + 1};
    std::memcpy(xEvent->GetPayload(), aiRect, sizeof(aiRect));
    m_xEvents.Broadcast(xEvent);
}

// The tag and payload size are checked before the copy, so another kind of event, or a short one,
// returns false and leaves the rectangle as it was.
bool CForestMgr::ReadCellChange(const CEvtPointer& p_krEvent, YRct& po_rxRect)
{
    if (!p_krEvent.IsValid() || !p_krEvent->HasTag(EvtCellChanged()) || p_krEvent->GetPayloadSize() < 16) {
        return false;
    }
    int32_t aiRect[4];
    std::memcpy(aiRect, p_krEvent->GetPayload(), sizeof(aiRect));
    po_rxRect = YRct(aiRect[0], aiRect[1], aiRect[2], aiRect[3]);
    return true;
}

bool CForestMgr::CSink::OnPush(const CEvtPointer& p_krEvent)
{
    return m_pxOwner->OnTerrainEvent(p_krEvent);
}

bool CForestMgr::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    if (!p_krEvent.IsValid()) {
        return false;
    }
    if (p_krEvent->HasTag(CTerrain::EvtMapLoaded()) || p_krEvent->HasTag(CTerrain::EvtMapClosed())) {
        return true;
    }
    if (!p_krEvent->HasTag(CTerrain::EvtRectChanged())) {
        return false;
    }
    YRectList xRects;
    CTerrain::ReadRectChange(p_krEvent, xRects);
    const CTerrain* pkTerrain = m_xTerrain.Get();
    if (pkTerrain != nullptr &&
        (m_iWidth != pkTerrain->GetWidthBlocks() || m_iHeight != pkTerrain->GetHeightBlocks())) {
        Resize(0, 0);
    }
    return true;
}

}  // namespace Vesk
