#pragma once
// Regions: named areas of the map made of simple shapes (sub-regions), and
// the nodes of the tree that groups them for the editor and the scripts.
// Regions arrive whole in "SRegions" messages; the client draws them on
// request through two sinks its renderers implement.
#include "veskCore/veskBox.h"
#include "yem/DynArray.h"
#include "yem/yEvtSource.h"
#include "yem/yGuid.h"
#include "yem/yRandom.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemScriptLives.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CRegionBase;
struct CRegionTreeMsgNode;

inline constexpr const char* kpkRegionChannel = "Zem.RegionBase";

// Stencil shapes of the fog-of-war renderer: an x-y rectangle or the ellipse
// inscribed in it.
class IRegionStencilSink
{
public:
    static constexpr int32_t kiRect = 1;
    static constexpr int32_t kiEllipse = 2;

    virtual void AddShape(int32_t p_iKind, const Vec2& p_krvCorner, const Vec2& p_krvSize, uint32_t p_iColor) = 0;

protected:
    ~IRegionStencilSink() = default;
};

// The debris renderer's frame around a box's base rectangle: corner patches
// of C x C cells, edges in segments of N cells, the texture's wide half or
// its narrow one.
class IRegionDebrisSink
{
public:
    virtual void AddBox(const Vesk::COBox& p_krBox, bool p_bWide, int32_t p_iCells, int32_t p_iUnit) = 0;

protected:
    ~IRegionDebrisSink() = default;
};

// One shape, held by value inside its region; changes mark that region.
class CSubRegion
{
public:
    // clang-format off
    static constexpr uint32_t RT_Rect            = 1;
    static constexpr uint32_t RT_Oval            = 2;
    static constexpr uint32_t RT_Box             = 3;
    static constexpr uint32_t RT_Ellipsoid       = 4;
    static constexpr uint32_t RT_Cone            = 5;
    static constexpr uint32_t RT_TypeMask        = 7;
    static constexpr uint32_t RT_EditMode        = 0x20000000;
    static constexpr uint32_t RT_Selected        = 0x40000000;
    static constexpr uint32_t RT_Enable          = 0x80000000;
    static constexpr uint32_t RT_ClientOnlyFlags = 0x60000000;
    // clang-format on

    uint32_t m_dwFlags = RT_Enable | RT_Rect;
    uint32_t m_dwGroups = 0xFFFFFFFF;
    Vesk::CAABox m_xBox;
    CRegionBase* m_pxRegion = nullptr;

    void AdjustSize(float p_fDX, float p_fDY, float p_fDZ = 0.0f);
    bool GetEditMode() const { return (m_dwFlags & RT_EditMode) != 0; }
    bool GetEnable() const { return (m_dwFlags & RT_Enable) != 0; }
    bool GetSelected() const { return (m_dwFlags & RT_Selected) != 0; }
    uint32_t GetGroups() const { return m_dwGroups; }
    void SetGroups(uint32_t p_dwGroups);
    Vec3 GetPos() const { return m_xBox.GetCenter(); }
    Vec3 GetRandomPointInside(YRandom& p_rxRandom = g_xRandom) const;
    uint32_t GetType() const { return m_dwFlags & RT_TypeMask; }
    void SetType(uint32_t p_dwType);
    bool IsInside(const Vec3& p_kvrPoint) const;
    void SetEditMode(bool p_bValue);
    void SetEnable(bool p_bEnable = true);
    void SetSelected(bool p_bEnable = true);
    YStr ToString() const;
    void Translate(const Vec3& p_kvrD);

    // Turns negative sizes positive over the same space; not for the
    // ellipsoid (type AND 3 is 0).
    void NormalizeBox();
    // Flags, groups, corner and size: eight 4-byte fields.
    void DoYArc(YArc& p_rxArc);

private:
    void SetFlags(uint32_t p_dwFlags);
    void MarkChanged();
};

class CRegionBase : public CEvtSource
{
public:
    // clang-format off
    static constexpr uint32_t kiEnabled     = 0x01;
    static constexpr uint32_t kiRendering   = 0x02;
    static constexpr uint32_t kiChanged     = 0x08;
    static constexpr uint32_t kiVolatile    = 0x20;
    static constexpr uint32_t kiHasDesc     = 0x40;
    static constexpr uint32_t kiAnimalsOnly = 0x80;
    // clang-format on

    // Gives every new region its GUID; without one (native builds) it is null.
    using GuidSource = bool (*)(CGuid& po_rxGuid);
    static GuidSource SetGuidSource(GuidSource p_pfSource);

    CRegionBase();
    CRegionBase(const CRegionBase& p_krOther);
    CRegionBase& operator=(const CRegionBase& p_krOther);
    ~CRegionBase() override = default;

    virtual void SetChanged() { m_dwFlags |= kiChanged; }
    bool IsChanged() const { return (m_dwFlags & kiChanged) != 0; }
    void ClearChanged() { m_dwFlags &= ~kiChanged; }
    uint32_t GetFlags() const { return m_dwFlags; }

    int32_t AddSubRegion(uint32_t p_dwType, const Vec3& p_vPos, const Vec3& p_vExt, uint32_t p_dwGroups = 0xFFFFFFFF);
    int32_t AddSubRegion() { return AddSubRegion(CSubRegion::RT_Rect, Vec3(), Vec3()); }
    void Clear();
    uint32_t GetColor() const { return m_dwColor; }
    void SetColor(uint32_t p_xColor);
    const YStr& GetDescription() const { return m_sDesc; }
    void SetDescription(const YStr& p_krsDesc);
    bool GetEnable() const { return (m_dwFlags & kiEnabled) != 0; }
    void SetEnable(bool p_bEnable);
    void SetEnable(uint32_t p_dwGroups, bool p_bEnable);
    const CGuid& GetGUID() const { return m_xGuid; }
    void SetGUID(const CGuid& p_krGuid) { m_xGuid = p_krGuid; }
    // The event source's name operation serves as the region's name.
    const char* GetName() const override { return m_sName.c_str(); }
    void SetName(const YStr& p_ksrName);
    Vec3 GetPos() const;
    float GetRadius() const;
    Vesk::CAABox GetBoundingBox() const;
    Vec3 GetRandomPointInside(YRandom& p_rxRandom = g_xRandom) const;
    bool GetRendering() const { return (m_dwFlags & kiRendering) != 0; }
    void SetRendering(bool p_bEnable);
    bool IsAnimalsOnly() const { return (m_dwFlags & kiAnimalsOnly) != 0; }
    void SetAnimalsOnly() { m_dwFlags |= kiAnimalsOnly; }
    bool IsEditMode() const;
    bool IsInside(const Vec3& p_kvrP) const { return IsInside(0xFFFFFFFF, p_kvrP); }
    bool IsInside(uint32_t p_dwGroups, const Vec3& p_kvrP) const;
    bool IsVolatile() const { return (m_dwFlags & kiVolatile) != 0; }
    void SetVolatile() { m_dwFlags |= kiVolatile; }
    int32_t NumSubs() const { return m_axSubRegions.NumEntries(); }
    // False with a log line for an index outside the sub-regions.
    bool RemSubRegion(int32_t p_iIdx);
    void SetPos(const Vec3& p_kvrPos);
    void SetSelected(bool p_bEnable = true);
    void Translate(const Vec3& p_kvrT);
    // Null with a log line for an index outside the sub-regions.
    CSubRegion* op_Index(int32_t p_iIdx);

    void Render(IRegionDebrisSink& p_rxDebris, IRegionStencilSink& p_rxStencil) const;

    // Reading fills a copy and takes it only when the whole region arrived.
    void DoYArc(YArc& p_rxArc);

    // Script wrappers of the region report VM error 4 once it is gone, those
    // of a sub-region once the sub-regions were added to, removed or
    // replaced (they live in one array).
    const CClassInstance::CLifePtr& GetScriptLife() const { return m_xScriptLife.Get(); }
    const CClassInstance::CLifePtr& GetSubRegionLife() const { return m_xSubLife.Get(); }

    struct TNodeData;
    // Creates and deletes the tree's nodes: the region manager owns them.
    class ITreeOwner
    {
    public:
        // A new node with a fresh GUID and p_rxParent as parent, appended to
        // its children.
        virtual TNodeData* CreateChild(TNodeData& p_rxParent) = 0;
        // Deletes the node and its subtree; it is already unlinked.
        virtual void DeleteNode(TNodeData* p_pxNode) = 0;

    protected:
        ~ITreeOwner() = default;
    };

    struct TNodeData
    {
        YStr m_sName;
        CGuid m_xGuid;
        DynArray<CGuid> m_axRegions;
        TNodeData* m_pxParent = nullptr;
        DynArray<TNodeData*> m_apxChildren;
        // Script wrappers of the node report VM error 4 once it is deleted.
        CRecordLife m_xScriptLife;

        int32_t AddRegion(const CRegionBase* p_pxReg);
        int32_t FindRegion(const CRegionBase* p_pxReg) const;
        bool HasRegion(const CRegionBase* p_pxReg) const { return FindRegion(p_pxReg) >= 0; }
        const CGuid& GetGuid() const { return m_xGuid; }
        const YStr& GetName() const { return m_sName; }
        void SetName(const YStr& p_krsName) { m_sName = p_krsName; }
        // The null GUID with a log line for an index outside the list.
        CGuid GetRegionGuid(int32_t p_iIdx) const;
        int32_t NumRegions() const { return m_axRegions.NumEntries(); }
        bool RemRegion(int32_t p_iIdx);

        // The node record alone; reading takes it only when whole.
        void DoYArc(YArc& p_rxArc);
        // The node and its subtree, depth first; at most 64 levels. Reading
        // changes nothing unless the whole tree arrived.
        void DoYArcTree(YArc& p_rxArc, ITreeOwner& p_rxOwner);

    private:
        void ToMsgNode(CRegionTreeMsgNode& po_rxNode) const;
        void FromMsgNode(const CRegionTreeMsgNode& p_krNode, ITreeOwner& p_rxOwner);
    };

private:
    void TakeContents(const CRegionBase& p_krOther);
    bool HasSubIndex(int32_t p_iIdx, const char* p_pkWhat) const;

    uint32_t m_dwFlags = kiEnabled | kiRendering | kiChanged;
    CGuid m_xGuid;
    YStr m_sName = "NoNameRegion";
    YStr m_sDesc;
    uint32_t m_dwColor = 0xFFFFFFFF;
    DynArray<CSubRegion> m_axSubRegions;
    CRecordLife m_xScriptLife;
    CEntryLife m_xSubLife;
};

}  // namespace ZEM
