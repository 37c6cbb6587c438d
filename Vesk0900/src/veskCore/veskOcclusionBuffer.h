#pragma once
// COcclusionBuffer: a coarse grid over the back buffer, one cell per 32 x 32
// pixels (partial cells counted), rebuilt at every scene begin while it is
// enabled. Cells start at 1.0.
#include <cstdint>
#include <memory>

namespace Vesk {

class CDXGDevice;

class COcclusionBuffer
{
public:
    static constexpr uint32_t kiCellPixels = 32;

    COcclusionBuffer() = default;
    COcclusionBuffer(const COcclusionBuffer&) = delete;
    COcclusionBuffer& operator=(const COcclusionBuffer&) = delete;

    void Enable() { m_bEnabled = true; }
    bool IsEnabled() const { return m_bEnabled; }

    // Disabled: an empty grid. Otherwise a grid for the back-buffer size.
    void BeginFrame(CDXGDevice* p_pxDevice, uint32_t p_iWidth, uint32_t p_iHeight);
    // Grows the cells to columns x rows (never shrinks) and sets them to 1.0;
    // false, with an empty grid, when the size cannot be held.
    bool Resize(uint32_t p_iColumns, uint32_t p_iRows);
    void Release();

    uint32_t GetColumns() const { return m_iColumns; }
    uint32_t GetRows() const { return m_iRows; }
    uint32_t GetCapacity() const { return m_iCapacity; }
    CDXGDevice* GetDevice() const { return m_pxDevice; }
    // 0 outside the grid.
    float GetCell(uint32_t p_iColumn, uint32_t p_iRow) const;

private:
    bool m_bEnabled = false;
    CDXGDevice* m_pxDevice = nullptr;
    uint32_t m_iColumns = 0;
    uint32_t m_iRows = 0;
    std::unique_ptr<float[]> m_pfCells;
    uint32_t m_iCapacity = 0;
};

}  // namespace Vesk
