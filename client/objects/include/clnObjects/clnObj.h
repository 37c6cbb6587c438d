#pragma once
// CObj: the client's mirror of one game object. It adds to the shared object
// base what only the client needs: its handle and the server's, the state
// word, the display category, the cached tech tree, the effect handles and
// the graphic pair the server bound. Its manager (CObjMgr) owns it; changes
// of its replicated fields go to the manager's change list.
#include "clnObjects/clnClientInventory.h"
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObjLinks.h"
#include "clnObjects/clnObjSupport.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskTechTree.h"
#include "yem/DynArray.h"
#include "yem/yRect.h"
#include "zem/zemVisPath.h"
#include "zem/zemObjBase.h"
#include "zem/zemSimpleAttribs.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class CObjMgr;
class YArc;

namespace cln {
class IObjDesc;
class IObjRenderer;
class IObjRenderEnv;
class IObjServices;
struct TObjDrawCall;
struct TObjFrameValues;
struct TObjPrepareArgs;
struct TObjRenderState;
struct TObjUpdateNotes;
}  // namespace cln

namespace ZEM {
struct CGfxSetEntry;
}  // namespace ZEM

class CObj : public ZEM::CObjBase
{
public:
    // State word bits.
    static constexpr uint32_t kdwStateInUnitList = 0x1;
    static constexpr uint32_t kdwStateFOWVisible = 0x2;
    static constexpr uint32_t kdwStateUnderGhost = 0x4;
    static constexpr uint32_t kdwStatePickTest = 0x8;
    static constexpr uint32_t kdwStateSelected = 0x10;
    // The sound-event definitions changed since the object resolved its own.
    static constexpr uint32_t kdwStateSoundEventsChanged = 0x20;
    static constexpr uint32_t kdwStateNoCrew = 0x40;
    // Vegetation whose description has no component with flag 0x80000.
    static constexpr uint32_t kdwStatePlainVegetation = 0x80;
    static constexpr uint32_t kdwStatePathMoved = 0x100;
    static constexpr uint32_t kdwStateSequenced = 0x800;
    static constexpr uint32_t kdwStatePathSuspended = 0x1000;
    static constexpr uint32_t kdwStateSEQVisible = 0x2000;
    // Under the fog of war: the cell it stands in is dim (game mode).
    static constexpr uint32_t kdwStateFogged = 0x4000;
    static constexpr uint32_t kdwStateDeleting = 0x8000;
    static constexpr uint32_t kdwStateTechTreeValid = 0x20000;
    static constexpr uint32_t kdwStateAlwaysDynamic = 0x40000;
    static constexpr uint32_t kdwStateSkipPathStep = 0x80000;
    static constexpr uint32_t kdwStateBuffInvisible = 0x100000;
    static constexpr uint32_t kdwStateInitial = kdwStateFOWVisible | kdwStateSEQVisible;
    // Flag-word bit: the graphic was released and is bound again.
    static constexpr uint32_t kdwFlagGfxReleased = 0x20;

    static constexpr int32_t kiPlayers = 8;

    CObj();
    ~CObj() override;

    // ---- virtual operations of the shared base ----
    // Stores the owner, then the unit list and the category; no change is
    // reported.
    void SetOwner(int32_t p_iOwner) override;
    // Moves the grid entry too; reports UF_PosRot.
    void SetPos(float p_fX, float p_fY, float p_fZ) override;
    void SetRot(float p_fX, float p_fY, float p_fZ, float p_fW) override;
    // Reports UF_Name.
    void SetName(const YStr& p_krName) override;
    // Everything but UF_Techtree goes to the manager's change list.
    void OnChanged(uint32_t p_dwUpdateFlags) override;
    // An empty set of the object type's keys; none (logged) for type 0.
    void InitAttribs() override;
    // The owner's tree in the game mode, filtered by the object's own
    // filters, cached until the owner or the filters change.
    Vesk::CTechTree GetTechTree() const override;
    // The class table's name of the class id; "unknown" without one.
    YStr GetClassName() const override;
    // The local box (none without a graphic) moved by the position.
    ZEM::CAABox GetAABox() const override;
    // The local box turned by the rotation and moved by the position
    // (clnObjBoxes.cpp).
    ZEM::COBox GetOBox() const override;
    // Reads the create record: the base, whose handle is the server's, then
    // the graphic-set index and entry index. Writing gives the same form.
    bool DoYArc(YArc& p_rxArc) override;

    // ---- operations the client adds ----
    // Destructor and free.
    // Gives its shown info icons back to the manager (as it leaves it).
    void ReturnInfoIcons(CObjMgr& p_rxMgr);
    virtual void Destroy();
    virtual void SetSelected(bool p_bOn);
    virtual void MoveBy(const Vec3& p_krvOffset);

    // ---- object operations of the renderer, sequencer and scripts
    // (clnObjOps.cpp) ----
    // The rotation, then the position through SetPos.
    void SetPosRot(const Quat& p_krxRot, const Vec3& p_krvPos);
    // Link points of the object's graphic: none without one.
    int32_t GetNumLinks() const;
    bool GetLinkLocal(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot, uint32_t& po_rdwId) const;
    // The first link point with that id; -1 when none has it.
    int32_t GetLinkID(uint32_t p_dwId) const;
    // The local box's origin plus its x (flag 1), y (2) and z (4) sizes.
    Vec3 GetBBoxCorner(uint32_t p_dwCorner) const;
    // Where the paths put the object at a game time; the current values
    // without a path there.
    Vec3 GetFuturePos(double p_fTime);
    Quat GetFutureRot(double p_fTime);
    void UpdateGridEntry();
    // Every linked child not towed (link flag bit 1) takes this object's
    // rotation, then its position (clnObjPath.cpp).
    void UpdateLinkedChildren();
    // The debug text follows the position and rotation (clnObjDebugText.cpp).
    void UpdateDebugTextPos();
    // The animation restarts at the next time it is evaluated.
    void ResetAnimTime();
    // The engine parts of the instance go back to the registry; flag-word
    // bit 5 has the next animation step bind the graphic again.
    void ReleaseGfx();
    // The shared base's radius, computed on first use.
    float GetSharedRadius() const { return GetCollisionRadius(); }
    // Ground-following paths (flag 16) take the terrain height at their
    // keys inside the block-unit rectangle widened by one; flag 32 keeps
    // them above the water.
    void AdaptPathsToTerrain(const ZEM::IVisPathHeights& p_krTerrain, const YRct& p_krArea);
    // Out of the local player's unit list, except in the level editor.
    void RemoveFromPlayerUnitList();
    // The grouped parent; the object itself when ungrouped or not found.
    const CObj* GetGroupedParentObj() const;
    // The first ungrouped object up the chain within p_iSteps + 1 steps
    // (an unknown parent keeps the current one); null when they run out.
    const CObj* GetGroupedRootParentObj(int32_t p_iSteps) const;
    void MarkAttribsChanged();
    // Whether an animated value a lies in the range b .. c the mode names
    // (1 rising, 2 falling, 3 and 4 wrapping, others a = c); never for b = c.
    static bool IsValueCrossed(float p_fA, int32_t p_iMode, float p_fB, float p_fC);
    // Low word: build state bits of "Bldg", "Fiel", "Wall" and "Ship"; high
    // word: bit 19, and for "Misc" bit 21 while a sequence plays itself.
    uint64_t GetStateMask(uint32_t p_dwCode) const;
    // One change record of "SGObjCmd" 13 in the archive's direction: the
    // update mask, the base's fields by the mask, then the client sections
    // (clnObjUpdate.cpp). The server handle travels in the batch entry's
    // head. Reading applies each section once it arrived whole and reacts;
    // a damaged record keeps the sections before the damage, gives false
    // and leaves p_rdwMask with the bits applied. Writing leaves out the
    // sections that only travel to the client and clears their bits.
    virtual bool ApplyUpdate(YArc& p_rxArc, uint32_t& p_rdwMask, double p_fTimeBase);
    // The same for a record whose mask, already read, holds only the base's
    // bits: the fields after the mask read straight from their bytes without
    // an archive, the batch reader's common case. Same result, log lines and
    // reactions; false for any other mask.
    bool ApplyBaseUpdate(const uint8_t* p_pkFields, uint32_t p_iBytes, uint32_t& p_rdwMask, double p_fTimeBase);
    // Server events in list order: hit reactions, building hits, script
    // events (clnObjUpdateReact.cpp).
    void HandleServerEvents(const TSCEventList& p_krEvents);
    void PlayBuildingHit(double p_fTime);
    // When the additional-rotation blend began; -1.0 when none did.
    double GetAddRotBlendStart() const { return m_fAddRotBlendStart; }

    // ---- identity ----
    CClntHndl GetHandle() const { return m_xHandle; }
    void SetHandle(CClntHndl p_xHandle) { m_xHandle = p_xHandle; }
    int32_t GetSrvHandle() const { return m_iSrvHandle; }
    void SetSrvHandle(int32_t p_iHandle) { m_iSrvHandle = p_iHandle; }
    void SetGuid(const CGuid& p_krGuid) { m_xGuid = p_krGuid; }
    void SetClassID(int32_t p_iClassID) { m_iClassID = p_iClassID; }
    void GetGuid(CGuid& po_rxGuid) const { po_rxGuid = m_xGuid; }
    using ZEM::CObjBase::GetGuid;

    // The GUID and flag byte of group slot 0..15; -1 and a zero GUID for any
    // other index.
    int32_t GetGroupSlot(int32_t p_iIndex, CGuid& po_rxGuid) const;

    // ---- state ----
    uint32_t GetState() const { return m_dwState; }
    bool HasState(uint32_t p_dwBits) const { return (m_dwState & p_dwBits) != 0; }
    void SetState(uint32_t p_dwBits, bool p_bOn)
    {
        m_dwState = p_bOn ? (m_dwState | p_dwBits) : (m_dwState & ~p_dwBits);
    }
    bool IsSelected() const { return HasState(kdwStateSelected); }
    int32_t GetGridEntry() const { return m_iGridEntry; }
    void SetGridEntry(int32_t p_iEntry) { m_iGridEntry = p_iEntry; }
    int32_t GetGfxID() const { return m_iGfxID; }
    int32_t GetGfxSetIndex() const { return m_iGfxSet; }
    int32_t GetGfxEntryIndex() const { return m_iGfxEntry; }
    float GetScale() const { return m_fScale; }
    // The local box's size: zero until a graphic is bound.
    const Vec3& GetSize() const { return m_vLocalBoxSize; }
    // The selection radius of the local box, at least 1.
    float GetRadius() const;
    // The top of the object's group by parent GUIDs; the object itself when
    // the chain does not end within 101 steps (logged).
    const CObj* GetGroupedRootParentObj() const;
    int32_t GetSelectionType() const { return m_iSelectionType; }
    void SetSelectionType(int32_t p_iType) { m_iSelectionType = p_iType; }
    uint8_t GetCategory() const { return m_byCategory; }
    bool HasGfxInstance() const { return m_pxGfxInstance != nullptr; }
    const cln::CObjGfxInstance* GetGfxInstance() const { return m_pxGfxInstance.get(); }
    // The pair the graphic code binds.
    void SetGfxPair(int32_t p_iSet, int32_t p_iEntry)
    {
        m_iGfxSet = p_iSet;
        m_iGfxEntry = p_iEntry;
    }
    // The position history: switched on at registration, recorded per frame.
    void EnableHistory() { m_vPos.EnableHistory(); }
    void RecordHistory() { m_vPos.Record(); }

    // ---- graphic binding (clnObjBinding.cpp) ----
    // Binds the entry of the graphic-set pair; a pair outside the sets
    // leaves the object unbound (graphic id -1). Box, selection radius,
    // class code and category follow.
    void SetGraphicSetEntry(int32_t p_iSet, int32_t p_iEntry);
    const ZEM::CGfxSetEntry* GetGraphicSetEntry() const { return m_pkGfxEntry; }
    // The bound description when loaded, else the stand-by graphic (block 0's
    // first) when loaded, else null.
    const cln::IObjDesc* GetObjDesc() const;
    float GetSelectionRadius() const { return m_fSelectionRadius > 0.0f ? m_fSelectionRadius : GetRadius(); }
    const Vec3& GetBoxOrigin() const { return m_vLocalBoxOrigin; }
    // The instance the renderer draws, made for a bound graphic when
    // missing; false without one. Rebinding releases it.
    bool CreateGfxInstance();
    // The instance's build-stage blend and the build parts go.
    void ReleaseGfxParts();
    // A sequence keeps the object's instance while it animates a new one.
    std::unique_ptr<cln::CObjGfxInstance> TakeGfxInstance() { return std::move(m_pxGfxInstance); }
    void PutGfxInstance(std::unique_ptr<cln::CObjGfxInstance> p_pxInstance)
    {
        m_pxGfxInstance = std::move(p_pxInstance);
    }

    // ---- boxes (clnObjBoxes.cpp) ----
    // The bound description's own box; false without description.
    bool GetGfxBox(ZEM::CAABox& po_rxBox) const;
    // GetOBox kept in the object, made again only when the rotation, the
    // position or the local box changed: the frame render's view, reflection
    // and inside tests read it in place. Valid until the next call. The
    // keys are compared bit for bit (the box is a function of these bits
    // alone) inline, since nearly every call finds them unchanged.
    const ZEM::COBox& GetRenderOBox() const
    {
        const Vec3 kvPos = GetPos();
        if (std::memcmp(&m_xBoxKeyRot, &GetRot(), sizeof(Quat)) != 0 ||
            std::memcmp(&m_vBoxKeyPos, &kvPos, sizeof(Vec3)) != 0 ||
            std::memcmp(&m_vBoxKeyOrigin, &m_vLocalBoxOrigin, sizeof(Vec3)) != 0 ||
            std::memcmp(&m_vBoxKeySize, &m_vLocalBoxSize, sizeof(Vec3)) != 0) {
            RemakeRenderOBox();
        }
        return m_xRenderBox;
    }
    // Hints the processor to fetch what the frame render reads of the
    // object: the base's head (type, flags, position, rotations), the block
    // of render fields and the transform it writes.
    void PrefetchForRender() const
    {
        const char* pkThis = reinterpret_cast<const char*>(this);
        __builtin_prefetch(pkThis);
        __builtin_prefetch(pkThis + 64);
        __builtin_prefetch(&m_vLocalBoxSize);
        __builtin_prefetch(&m_dwFrameStamp);
        __builtin_prefetch(&m_xBoxKeyRot);
        __builtin_prefetch(&m_xRenderBox);
        __builtin_prefetch(&m_xRenderTransform, 1);
    }
    // What the listing reads: the base's head (type, visibility, position),
    // the state word and the link record's pointer.
    void PrefetchForList() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_dwState);
        __builtin_prefetch(&m_pxLink);
    }
    // The same for the graphic instance, once the object's own fields are
    // there.
    void PrefetchGfxForRender() const
    {
        const char* pkInst = reinterpret_cast<const char*>(m_pxGfxInstance.get());
        if (pkInst != nullptr) {
            __builtin_prefetch(pkInst);
            __builtin_prefetch(pkInst + sizeof(cln::CObjGfxInstance) - 1);
        }
    }
    // GetOBox over the description's box (a zero box without one).
    ZEM::COBox GetGfxOBox() const;
    // GetOBox grown over the grouped children's boxes (not "CHTR", and
    // with p_bVisibleOnly not the invisible ones); its first edge stays.
    ZEM::COBox GetGroupOBox(bool p_bVisibleOnly) const;
    // The object-space position of the link point named by the first four
    // characters; false when the description has none.
    bool GetLinkPosObj(const YStr& p_krName, Vec3& po_rvPos) const;
    // World position and rotation of the link point with the id; false
    // without bound graphic or such a point.
    bool GetLinkPosRotWorld(uint32_t p_dwLinkId, Vec3& po_rvPos, Quat& po_rxRot) const;
    int32_t GetClassCode() const { return m_iClassCode; }
    // What the object carries; null until its first inventory update.
    const CClientInventory* GetInventory() const { return m_pxInventory.get(); }
    // One bit per part of the description, for the wall map.
    void EnsurePartMask();
    void ResetPartMask();
    void SetPartBit(int32_t p_iBit);
    bool HasPartMask() const { return m_bHasPartMask; }
    const std::vector<bool>& GetPartMask() const { return m_vbPartMask; }

    // ---- links (clnObjLinks.cpp) ----
    // Hangs the child at link point p_iLinkIndex (-1: at the origin). A
    // child that is this object or one of its parents is refused (logged).
    bool LinkTo(int32_t p_iLinkIndex, CObj& p_rxChild);
    void Unlink();
    // Unlinks the first child at the link point, then removes the first
    // attached graphic there.
    void RemoveLinkAt(int32_t p_iLinkIndex);
    // RemoveLinkAt for every link point of the description.
    void RemoveAllLinks();
    const cln::CObjLinkRecord* GetLinkRecord() const { return m_pxLink.get(); }
    // Offset, value and flags of a held link record; nothing while unlinked.
    void SetLinkValues(const cln::CObjLinkRecord& p_krValues);
    const std::vector<CClntHndl>& GetChildren() const { return m_vxChildren; }
    // Attaches the named graphic-set entry at link point p_iLinkIndex; an
    // entry with the same link id is replaced. False (logged) for an unknown
    // entry, no description or an index outside its link points (1), or a
    // full table (2).
    bool LinkGfx(int32_t p_iLinkIndex, const YStr& p_krEntryName);
    // The received attached-graphics table; more than 16 entries refused.
    bool SetLinkDescs(const std::vector<cln::TObjAttachedGfx>& p_krvxTable);
    void ReleaseAttachedGraphics();
    const std::vector<cln::TObjAttachedGfx>* GetAttachedGfx() const { return m_pxAttached.get(); }
    void RebuildLinkTable();
    const cln::CObjLinkTable* GetLinkTable() const { return m_pxLinkTable.get(); }

    // ---- weapon material effects (clnObjMaterial.cpp) ----
    // The "fx_class" of the equipped item whose reach covers the target
    // (slot 2's item without target); empty when none does.
    YStr GetWeaponFXClass(CClntHndl p_xTarget) const;
    // The tech tree's "fx_class" under the object's "ObjPath", "Ground" by
    // default; empty without attribute set.
    YStr GetObjectMaterial() const;
    // The material effect table's sound or graphic for this object hitting
    // the target, or, without target, the ground or water at the position
    // (the object's own when its x is negative).
    YStr GetMaterialEffectSFX(CClntHndl p_xTarget, const Vec3& p_krvPos) const;
    YStr GetMaterialEffectGFX(CClntHndl p_xTarget, const Vec3& p_krvPos) const;

    // ---- debug text (clnObjDebugText.cpp) ----
    // A persistent text at the offset turned by the rotation, replacing
    // the one shown before.
    void SetDebugText(const YStr& p_krText, const Vec3& p_krvOffset);
    void RemoveDebugText();
    int32_t GetDebugText() const { return m_iDebugText; }
    const Vec3& GetDebugTextOffset() const { return m_vDebugTextOffset; }

    // ---- per-frame render preparation (clnObjPrepare*.cpp, clnObjTow.cpp) ----
    // Hands the object with its render flags to the renderer: false when
    // it was already prepared in this pass, is switched off, culled (then
    // it only animates) or has nothing to draw.
    virtual bool PrepareRender(cln::IObjRenderer& p_rxRenderer, const cln::TObjPrepareArgs& p_krArgs);
    // The per-frame animation step of an object that is not drawn.
    virtual void Animate(double p_fTime, int32_t p_iMode);
    // Places a towed child behind its parent; the placement matrix is the
    // parent's transform or its link point's pose.
    static void TowFollow(CObj& p_rxParent, CObj& p_rxChild, const Mat4& p_krxPlacement);
    uint32_t GetFrameStamp() const { return m_dwFrameStamp; }
    // Off (-FLT_MAX) or -1..1.
    float GetTurnLean() const { return m_fTurnLean; }
    void SetTurnLean(float p_fLean) { m_fTurnLean = p_fLean; }
    void SetRideSim(bool p_bOn) { m_bRideSim = p_bOn; }
    float GetWheelFrames() const { return m_fWheelFrames; }
    int32_t GetLastLod() const { return m_iLastLod; }
    void SetLastLod(int32_t p_iLod) { m_iLastLod = p_iLod; }
    void SetScale(float p_fScale) { m_fScale = p_fScale; }
    // Flag-word bit 31 without a change report: the frame render sets it
    // only for one draw.
    // The whole flag word without a change report (a sequence's restore).
    void SetFlagsQuiet(uint32_t p_dwFlags) { m_dwFlags = p_dwFlags; }
    void SetNoCullingQuiet(bool p_bOn) { m_dwFlags = p_bOn ? (m_dwFlags | kdwNoCulling) : (m_dwFlags & ~kdwNoCulling); }
    cln::CObjGfxInstance* UseGfxInstance() { return m_pxGfxInstance.get(); }
    cln::CObjLinkTable* UseLinkTable() { return m_pxLinkTable.get(); }
    // The world transform of the last preparation.
    const Mat4& GetRenderTransform() const { return m_xRenderTransform; }

    // ---- animations (clnObjAnim*.cpp) ----
    // A script's blend of a named animation over its weight keys (game
    // times), as track 50 + unique id.
    class CBlendAnimDesc
    {
    public:
        static constexpr int32_t AM_Still = 0;
        static constexpr int32_t AM_Forward = 1;
        static constexpr int32_t AM_Backward = 2;
        static constexpr int32_t AM_ForwardLoop = 3;
        static constexpr int32_t AM_BackwardLoop = 4;

        struct CKey
        {
            Vesk::CGameTime m_xTime;
            float m_fWeight = 0.0f;
        };

        void AddKey(const CKey& p_kxrKey) { m_vxKeys.push_back(p_kxrKey); }
        int32_t NumKeys() const { return static_cast<int32_t>(m_vxKeys.size()); }
        const CKey& GetKey(int32_t p_iIndex) const { return m_vxKeys[static_cast<size_t>(p_iIndex)]; }

        YStr m_sAnim;
        int32_t m_iUniqueID = 0;
        int32_t m_iStartFrame = 0;
        int32_t m_iEndFrame = 0;
        uint32_t m_dwAnimMode = AM_Still;

    private:
        std::vector<CKey> m_vxKeys;
    };

    // Replaces the base queue by one entry of the named animation from
    // p_iStartFrame (-1: its last frame), open-ended.
    void SetAnim(const YStr& p_krsName, int32_t p_iMode, int32_t p_iStartFrame);
    // Start part, p_iLoops runs of the loop section, end part; the queue's
    // length in seconds (0 when nothing was queued).
    void SetSLEAnim(const YStr& p_krsName, int32_t p_iLoops, bool p_bStart, bool p_bEnd, double& po_rfLength);
    void SetSLEAnim(const YStr& p_krsName, int32_t p_iLoops, bool p_bStart, bool p_bEnd);
    void SetBlendAnim(const CBlendAnimDesc& p_krDesc);
    YStr GetCurrentAnimName();
    // The names of the bound entry's animations in entry order; none when
    // unbound.
    void GetAllAnims(DynArray<YStr>& po_rvsNames) const;
    // The bound graphic-set entry's name; empty when unbound.
    YStr GetGraphicSetEntryName() const;
    uint32_t GetCurrentAnimFlags();
    int32_t GetCurrentAnimMode();
    float GetCurrentAnimLength();
    int32_t GetCurrentAnimFrame() const;
    // All overlay tracks and their parts go; ride and turn lean off.
    void ClearAnimState();
    // Keeps the overlays that outlive a change of the base animation and
    // moves their keys by the offset (old start minus new start).
    void PruneBlendTracks(double p_fOffset);
    void ApplyServerAnim(const Vesk::CAnimCtrl& p_krCtrl);
    // The frame at p_fTime; -1 without instance or running animation.
    int32_t AnimateInstance(double p_fTime);
    void AnimateAt(double p_fTime);
    void HitReaction(int32_t p_iDirection, double p_fHitTime);
    void SetStateLayer(bool p_bOn, bool p_bHold);
    void UpdateFlap();
    void UpdateGrowth();
    void UpdateBuildBlend(uint32_t p_dwOldFlags);
    void UpdateRideSim();
    bool IsRideSim() const { return m_bRideSim; }

    // ---- movement along paths (clnObjPath*.cpp) ----
    // The UF_VisPath section: false when it did not read whole (the list
    // stays as it was).
    bool ReceivePath(YArc& p_rxArc, double p_fTimeBase);
    // Merges a path read whole into the path list.
    void MergePath(const ZEM::CVisualisationPath& p_krPath);
    void UpdateTurnLayers();
    // Places the object on its path at game time p_fTime.
    void FollowPath(double p_fTime);
    void SetPath(const ZEM::CVisualisationPath& p_krPath);
    void ClearPaths() { m_xPaths.Clear(); }
    const ZEM::CVisPathList& GetPaths() const { return m_xPaths; }
    ZEM::CVisPathList& UsePaths() { return m_xPaths; }
    float GetRotBlendTime() const { return m_fRotBlendTime; }
    double GetRotBlendStart() const { return m_fRotBlendStartTime; }

    // ---- rules ----
    void UpdateCategory();
    bool IsEnemy() const;
    void UpdatePlayerUnitList();
    // A "CHTR" whose "hitpoints" attribute is 0 or less.
    bool IsDeadCharacter() const;
    // The local player's bit of the visibility byte; any bit without one.
    bool IsVisible() const;
    // Raises the iced and poisoned events where the flag word and the
    // effect handles disagree.
    void CheckEffects();
    CClntHndl GetTrapEffect() const { return m_xTrapEffect; }
    void SetTrapEffect(CClntHndl p_xEffect) { m_xTrapEffect = p_xEffect; }
    CClntHndl GetPoisonEffect() const { return m_xPoisonEffect; }
    void SetPoisonEffect(CClntHndl p_xEffect) { m_xPoisonEffect = p_xEffect; }
    // Hands the handle to the manager's deferred deletion.
    void Delete();
    // Attributes that exist only on this client.
    ZEM::CSimpleAttribs& UseClientLocalAttribs() { return m_xClientLocalAttribs; }

protected:
    // The update sections of ApplyUpdate, each applied only when read whole.
    bool UpdGfx(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdAnim(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdLinkInfo(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdInventory(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdAttribs(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdPath(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdTechTree(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdObjLink(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdGroup(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdLookAt(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    bool UpdEvents(YArc& p_rxArc, cln::TObjUpdateNotes& p_rxNotes);
    // What the attribute delta sets off by type ("ATMO", "SHIP", "INFO").
    void ReactToAttribs(const cln::TObjUpdateNotes& p_krNotes);
    // Subscriptions, unit list, flag, build blend and effect checks.
    void ReactToUpdate(uint32_t p_dwMask, uint32_t p_dwOldFlags, const cln::TObjUpdateNotes& p_krNotes);
    // True when p_krParent is this object or hangs below it.
    bool IsLinkAncestorOf(const CObj& p_krParent) const;

    Vec3 m_vLocalBoxSize{0.0f, 0.0f, 0.0f};
    Vec3 m_vLocalBoxOrigin{0.0f, 0.0f, 0.0f};

private:
    // GetRenderOBox's box placed again from the present keys.
    void RemakeRenderOBox() const;

    int32_t m_iGridEntry = -1;
    int32_t m_iGfxID = -1;
    int32_t m_iSelectionType = -1;
    int32_t m_iSrvHandle = -1;
    float m_fScale = 1.0f;
    int32_t m_iGfxSet = -1;
    int32_t m_iGfxEntry = -1;
    // GetTechTree keeps its cache bit here.
    mutable uint32_t m_dwState = kdwStateInitial;
    uint8_t m_byCategory = 0;
    // ---- read by every frame render: kept together ----
    uint32_t m_dwFrameStamp = 0;
    float m_fWheelFrames = 0.0f;
    float m_fTurnLean = -3.4028235e38f;
    bool m_bRideSim = false;
    bool m_bParentShading = false;
    // The numbers of the manager's info icons A and B while shown.
    int32_t m_aiIcons[2] = {-1, -1};
    int32_t m_iLastLod = -1;
    std::unique_ptr<cln::CObjLinkRecord> m_pxLink;
    std::unique_ptr<std::vector<cln::TObjAttachedGfx>> m_pxAttached;
    std::unique_ptr<cln::CObjLinkTable> m_pxLinkTable;
    std::unique_ptr<cln::CObjGfxInstance> m_pxGfxInstance;
    std::unique_ptr<CClientInventory> m_pxInventory;
    // GetRenderOBox's box and the rotation, position and local box it was
    // made from. At first the empty box of the identity at the origin:
    // exactly what those defaults make, so every lookup gives GetOBox.
    mutable Quat m_xBoxKeyRot;
    mutable Vec3 m_vBoxKeyPos;
    mutable Vec3 m_vBoxKeyOrigin;
    mutable Vec3 m_vBoxKeySize;
    mutable ZEM::COBox m_xRenderBox;
    Mat4 m_xRenderTransform;
    std::vector<CClntHndl> m_vxChildren;
    mutable Vesk::CTechTree m_xTechTree;
    CClntHndl m_xTrapEffect;
    CClntHndl m_xPoisonEffect;
    CClntHndl m_xHandle;
    const ZEM::CGfxSetEntry* m_pkGfxEntry = nullptr;
    float m_fSelectionRadius = -1.0f;
    int32_t m_iClassCode = -1;
    std::vector<bool> m_vbPartMask;
    bool m_bHasPartMask = false;
    int32_t m_iDebugText = -1;
    Vec3 m_vDebugTextOffset{0.0f, 0.0f, 0.0f};
    double m_fAddRotBlendStart = -1.0;
    ZEM::CVisPathList m_xPaths;
    ZEM::CSimpleAttribs m_xClientLocalAttribs;
    float m_fRotBlendTime = 0.3f;
    Quat m_xRotBlendFrom;
    double m_fRotBlendStartTime = -1.0;
    double m_fLastPathTime = -1.0;

    // ---- animation helpers (clnObjAnim*.cpp, clnObjPath*.cpp) ----
    // The instance when a graphic is bound (made when p_bCreate); null
    // otherwise.
    cln::CObjGfxInstance* AnimInstance(bool p_bCreate);
    // Binds the animation as a new part and adds its track; -1 when the
    // description has no such animation.
    int32_t AddOverlayTrack(int32_t p_iTrackId, int32_t p_iAnim, int32_t p_iBindA, int32_t p_iBindFlags,
                            float p_fBindC);
    void RemoveOverlayTrack(int32_t p_iIndex);
    void BindBaseAnim(int32_t p_iAnim);
    // Tracks and parts disagree: every overlay goes (logged by the caller).
    bool OverlaysConsistent() const;
    void InstallCtrl(cln::CObjGfxInstance& p_rxInst, const Vesk::CAnimCtrl& p_krCtrl);
    void PlayFrameSounds(cln::CObjGfxInstance& p_rxInst, double p_fTime);
    void RebuildBuildBlend(cln::CObjGfxInstance& p_rxInst, const cln::IObjDesc& p_krDesc, int32_t p_iLevel);
    void ApplyPathStep(ZEM::CVisualisationPath& p_rxPath, double p_fTime, bool p_bInside);
    void StepTurnLean(ZEM::CVisualisationPath& p_rxPath, double p_fTime);

    // ---- render preparation state ----
    bool PrepareGate(const cln::IObjRenderer& p_krRenderer, const cln::TObjPrepareArgs& p_krArgs, bool& po_rbDynamic);
    Quat PrepareRotation(const Vec3& p_krvPos, double p_fTime);
    void PrepareOverlays();
    // Sets the renderer's state and the same in the draw call's.
    void PrepareRenderState(cln::IObjRenderer& p_rxRenderer, const cln::IObjDesc& p_krDesc,
                            const cln::TObjFrameValues& p_krFrame, cln::TObjRenderState& po_rxCallState);
    // p_rxCall carries the renderer's current state.
    void PrepareDraw(cln::IObjRenderer& p_rxRenderer, cln::TObjDrawCall& p_rxCall, const cln::IObjDesc& p_krDesc,
                     cln::IObjRenderEnv& p_rxEnv, bool p_bReflectionClip);
    void PreparePickTests(cln::IObjRenderer& p_rxRenderer, const cln::IObjDesc& p_krDesc, bool p_bEditor);
    void PrepareIcons(const Vec3& p_krvPos);
    void PrepareAttached(cln::IObjRenderer& p_rxRenderer, const cln::TObjDrawCall& p_krBase,
                         const cln::TObjPrepareArgs& p_krArgs);
    void PrepareChildren(cln::IObjRenderer& p_rxRenderer, const cln::TObjPrepareArgs& p_krArgs);
};
