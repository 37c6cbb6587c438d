/*
 * Sizes the cell grid to the back buffer at frame start and resets it to 1.0. BeginFrame turns
 * pixels into cells for Resize, which reuses the allocation when it is big enough. Zero columns
 * and rows are the empty state, for which GetCell returns 0.
 */
#include "veskCore/veskOcclusionBuffer.h"

#include <algorithm>
#include <new>

namespace Vesk {

namespace {

// Far beyond any back buffer (a 16384 x 16384 target has 262144 cells);
// keeps a bad size from turning into a huge allocation.
constexpr uint64_t kiMaxCells = 1u << 20;

// Rounds up, so 1920 x 1080 pixels give 60 x 34 cells; the 64-bit sum cannot wrap for sizes near
// the 32-bit limit.
uint32_t CellsFor(uint32_t p_iPixels)
{
    return static_cast<uint32_t>((uint64_t{p_iPixels} + COcclusionBuffer::kiCellPixels - 1) /
                                 COcclusionBuffer::kiCellPixels);
}

}  // namespace

void COcclusionBuffer::BeginFrame(CDXGDevice* p_pxDevice, uint32_t p_iWidth, uint32_t p_iHeight)
{
    if (!m_bEnabled) {
        m_iColumns = 0;
        m_iRows = 0;
        return;
    }
    m_pxDevice = p_pxDevice;
    Resize(CellsFor(p_iWidth), CellsFor(p_iHeight));
}

bool COcclusionBuffer::Resize(uint32_t p_iColumns, uint32_t p_iRows)
{
    const uint64_t iCells = uint64_t{p_iColumns} * p_iRows;
    if (iCells > kiMaxCells) {
        m_iColumns = 0;
        m_iRows = 0;
        return false;
    }
    if (iCells > m_iCapacity) {
        m_pfCells.reset(new (std::nothrow) float[iCells]);
        // The old block is gone by now, so after a failed allocation the capacity must be 0, or a
        // later call would fill through null.
        m_iCapacity = m_pfCells ? static_cast<uint32_t>(iCells) : 0;
        if (!m_pfCells) {
            m_iColumns = 0;
            m_iRows = 0;
            return false;
        }
    }
    m_iColumns = p_iColumns;
    m_iRows = p_iRows;
    std::fill_n(m_pfCells.get(), iCells, 1.0f);
    return true;
}

void COcclusionBuffer::Release()
{
    m_pfCells.reset();
    m_iCapacity = 0;
    m_iColumns = 0;
    m_iRows = 0;
}

float COcclusionBuffer::GetCell(uint32_t p_iColumn, uint32_t p_iRow) const
{
    if (p_iColumn >= m_iColumns || p_iRow >= m_iRows) {
        return 0.0f;
    }
    return m_pfCells[uint64_t{p_iRow} * m_iColumns + p_iColumn];
}

}  // namespace Vesk
