#pragma once
// Idle objects: plain world objects that never act. The server sends them
// as compact records ("SIObjCmd" 3 and 4) and the client keeps them in a
// grid of 32 x 32-unit cells.
#include "veskCore/veskBox.h"
#include "yem/DynArray.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class YArc;

namespace ZEM {

// Where UpdateBox finds the axis-aligned box of a graphic-set entry.
class IIdiObjBoxSource
{
public:
    // False when the block or the entry is unknown.
    virtual bool GetEntryBox(int32_t p_iBlock, int32_t p_iEntry, Vesk::CAABox& po_rxBox) const = 0;

protected:
    ~IIdiObjBoxSource() = default;
};

class CIdiObj
{
public:
    // The network form: position, rotation (x, y, z, w), graphic.
    static constexpr uint32_t kiNetBytes = 32;

    CIdiObj() = default;
    CIdiObj(const Vec3& p_krvPos, const Quat& p_krxRot, const YStr& p_krName, int32_t p_iGraphic);

    // The 32-byte form; name and box neither travel nor change.
    void DoYArcNet(YArc& p_rxArc);
    // The seven floats, then the u32 index of the name in the list. A name
    // missing from the list (writing) or an index outside it (reading)
    // refuses the record: the archive drops with a log line and a read
    // record stays as it was.
    void DoYArcNamed(YArc& p_rxArc, const DynArray<YStr>& p_kvsNames);

    // The entry's box turned by the rotation and moved to the position.
    // False, the box unchanged, for an unknown entry.
    bool UpdateBox(const IIdiObjBoxSource& p_krSource);

    Vec3 m_vPos;
    Quat m_xRot;
    YStr m_sName;
    int32_t m_iGraphic = -1;  // block << 16 | entry; -1 none
    Vesk::COBox m_xBox;

private:
    void DoYArcFloats(YArc& p_rxArc);
};

// Records by cell, row after row. Sizes come from the server: at most
// kiMaxSide cells a side.
class CIdiObjGrid
{
public:
    static constexpr int32_t kiMaxSide = 1024;
    static constexpr float kfCellSize = 32.0f;

    // Empties the grid and makes width x height empty cells. False, the
    // grid unchanged, for a side below 0 or above kiMaxSide.
    bool Init(int32_t p_iWidth, int32_t p_iHeight);
    void Clear();

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t NumCells() const { return m_vxCells.NumEntries(); }
    int32_t CellIndex(int32_t p_iColumn, int32_t p_iRow) const { return p_iColumn + p_iRow * m_iWidth; }
    // The cell of the record's position, clamped to the grid (NaN gives
    // the first column or row); -1 for an empty grid.
    int32_t CellOf(const CIdiObj& p_krRecord) const;
    // A copy in its cell's list; null, logged, on an empty grid. The
    // pointer holds until the next Add to that cell.
    CIdiObj* Add(const CIdiObj& p_krRecord);
    const DynArray<CIdiObj>& GetCell(int32_t p_iIndex) const { return m_vxCells[p_iIndex]; }
    // The records of all cells, cell after cell.
    int32_t GetNumRecords() const;
    // The i-th record in that order; null outside 0 .. GetNumRecords() - 1.
    const CIdiObj* GetRecord(int32_t p_iIndex) const;

private:
    static int32_t CoordOf(float p_fWorld, int32_t p_iCount);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    DynArray<DynArray<CIdiObj>> m_vxCells;
};

}  // namespace ZEM
