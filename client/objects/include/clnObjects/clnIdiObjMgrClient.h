#pragma once
// CIdiObjMgrClient: the scenery the server sends as idle objects ("SIObjCmd"
// 2-4): records that never move, change or act, kept in the shared grid of
// 32-unit cells outside the object manager and drawn cell by cell around
// the terrain blocks in view, each as one graphic-set entry.
#include "clnObjects/clnMsgReceiver.h"
#include "veskCore/veskBox.h"
#include "yem/yRect.h"
#include "yem/yVec.h"
#include "zem/zemIdiObj.h"

#include <cstdint>
#include <vector>

class CObjMgr;

namespace cln {

class IObjRenderer;

inline constexpr const char* kpkIdiObjChannel = "Zem.Client.IdiObjMgr";

// The graphic-set manager as the scenery asks it.
class IIdiObjGfx : public ZEM::IIdiObjBoxSource
{
public:
    virtual bool IsValidEntry(int32_t p_iId) const = 0;
    // A valid entry whose graphic can be drawn (entry flag bit 0).
    virtual bool IsUsableEntry(int32_t p_iId) const = 0;
    // The id the object renderer draws an entry by.
    virtual int32_t GetDescID(int32_t p_iId) const = 0;

protected:
    ~IIdiObjGfx() = default;
};

// The frame the scenery is drawn in.
class IIdiObjView
{
public:
    virtual ~IIdiObjView() = default;
    virtual bool IsLevelEditor() = 0;
    virtual bool IsVideoPlaying() = 0;
    // The smallest and largest column and row of the terrain blocks in
    // view; false when none is.
    virtual bool GetVisibleBlockRange(YRct& po_rxBlocks) = 0;
    virtual Vec3 GetCameraEye() = 0;
    // The object manager's level of detail; -1 beyond the last.
    virtual int32_t GetLodLevel(float p_fDistance) = 0;
    // The box's distance from the camera; below 0 outside the view.
    virtual float GetBoxDistance(const Vesk::COBox& p_krBox) = 0;
    virtual float GetMaxViewDistance() = 0;
};

// The smallest and largest column (m_iX) and row (m_iY) of a list of terrain
// blocks; false, the range untouched, for an empty list.
template <class TBlock>
bool BlockRangeOf(const std::vector<TBlock>& p_krvxBlocks, YRct& po_rxRange)
{
    if (p_krvxBlocks.empty()) {
        return false;
    }
    YRct xRange(p_krvxBlocks[0].m_iX, p_krvxBlocks[0].m_iY, p_krvxBlocks[0].m_iX, p_krvxBlocks[0].m_iY);
    for (const TBlock& krBlock : p_krvxBlocks) {
        xRange.left = krBlock.m_iX < xRange.left ? krBlock.m_iX : xRange.left;
        xRange.right = krBlock.m_iX > xRange.right ? krBlock.m_iX : xRange.right;
        xRange.top = krBlock.m_iY < xRange.top ? krBlock.m_iY : xRange.top;
        xRange.bottom = krBlock.m_iY > xRange.bottom ? krBlock.m_iY : xRange.bottom;
    }
    po_rxRange = xRange;
    return true;
}

// The last frame's counts.
struct TIdiObjStats
{
    int32_t m_iConsidered = 0;
    int32_t m_iRejected = 0;
    int32_t m_iDrawn = 0;
};

class CIdiObjMgrClient : public IMsgReceiver
{
public:
    // Not owned; the entry boxes of arriving records come from it. Null:
    // records arrive without a box and are never drawn.
    void SetGfx(const IIdiObjGfx* p_pkGfx) { m_pkGfx = p_pkGfx; }

    bool HandleMsg(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;
    // False for other tags and commands, true for commands 2-4 (a refused
    // payload is logged and taken).
    bool HandleMessage(const CMsgBlock& p_krBlock);

    // Null renderer: records are counted, not drawn.
    void Render(IIdiObjView& p_rxView, IObjRenderer* p_pxRenderer);
    // In the level editor false hides every record.
    void SetRenderFlag(bool p_bValue) { m_bRender = p_bValue; }
    bool GetRenderFlag() const { return m_bRender; }
    const TIdiObjStats& GetStats() const { return m_xStats; }

    int32_t GetNumRecords() const { return m_xGrid.GetNumRecords(); }
    const ZEM::CIdiObj* GetRecord(int32_t p_iIndex) const { return m_xGrid.GetRecord(p_iIndex); }
    // Every record's entry id, for the material pre-cache.
    std::vector<int32_t> GetEntryIds() const;
    const ZEM::CIdiObjGrid& GetGrid() const { return m_xGrid; }
    void Clear() { m_xGrid.Clear(); }

private:
    // Finite records inside the grid get their box and their cell; false
    // for the others.
    bool Insert(ZEM::CIdiObj p_xRecord);
    void InsertAll(const DynArray<ZEM::CIdiObj>& p_krvxRecords);
    void DrawRecord(const ZEM::CIdiObj& p_krRecord, IIdiObjView& p_rxView, IObjRenderer* p_pxRenderer,
                    const Vec3& p_krvEye, float p_fMaxView);

    ZEM::CIdiObjGrid m_xGrid;
    const IIdiObjGfx* m_pkGfx = nullptr;
    bool m_bRender = true;
    TIdiObjStats m_xStats;
    int32_t m_iLoggedDrawn = 0;
};

// The view of the object manager's frame: its mode, services, level of
// detail and render environment.
class CIdiObjMgrView : public IIdiObjView
{
public:
    explicit CIdiObjMgrView(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}

    bool IsLevelEditor() override;
    bool IsVideoPlaying() override;
    bool GetVisibleBlockRange(YRct& po_rxBlocks) override;
    Vec3 GetCameraEye() override;
    int32_t GetLodLevel(float p_fDistance) override;
    float GetBoxDistance(const Vesk::COBox& p_krBox) override;
    float GetMaxViewDistance() override;

private:
    CObjMgr& m_rxMgr;
};

}  // namespace cln
