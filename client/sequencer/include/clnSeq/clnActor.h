#pragma once
// An actor: one game object that takes part in a sequence, with the items
// on its tracks. While the actor lives it holds the object: it saves the
// object's state, puts it to its start placement on every rewind, drives
// its items frame by frame and gives the saved state back at the end. It
// reaches the object only by handle through the sequencer's object seam;
// once the object is gone the actor is inert.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObjSupport.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqLife.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CItemFlags;
class CActorFace;
class CObj;
class CItemLink;
class CSeqItem;
class CSequence;
class YArc;

namespace Vesk {
class CAnimCtrl;
}

namespace ZEM {
class CAttribs;
class CVisPathList;
}  // namespace ZEM

// Where the object stands at the start of the sequence.
struct SeqStartPlacement
{
    static constexpr uint32_t kiVersion = 1;

    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    Quat m_xRot;
    uint32_t m_dwVisible = 255;
    uint32_t m_dwFlags = 0;
    uint32_t m_dwFlags2 = 0;
    float m_fScale = 1.0f;
    int32_t m_iOwner = -1;
    // A link point of the sequence's reference object, or a code of none.
    uint32_t m_dwStartLink = 0;
    std::vector<SeqPresetEntry> m_vxEntries;

    void DoYArc(YArc& p_rxArc);
};

// How the sequence finds a matching object when the GUID finds none.
struct SeqActorQuery
{
    static constexpr uint32_t kiVersion = 0;

    YStr m_sRegion{"UniqueWorldRegion"};
    YStr m_sClass;
    int32_t m_iOwner = -2;
    int32_t m_iLevel = -1;
    YStr m_sName;

    void DoYArc(YArc& p_rxArc);
};

// Who the actor is: the object's GUID, name, class, type and attributes.
struct SeqActorHeader
{
    static constexpr uint32_t kiVersion = 2;

    CGuid m_xGuid;
    YStr m_sName;
    YStr m_sClass;
    uint32_t m_dwType = 0;
    std::unique_ptr<ZEM::CAttribs> m_pxAttribs;

    void DoYArc(YArc& p_rxArc);
};

// The object's state as the actor found it (memory only).
struct SeqSavedObjState
{
    struct Child
    {
        CGuid m_xGuid;
        int32_t m_iLinkIndex = -1;
    };

    cln::SeqObjPlace m_xPlace;
    std::unique_ptr<ZEM::CAttribs> m_pxAttribs;
    uint8_t m_byVisible = 255;
    uint32_t m_dwFlags = 0;
    uint32_t m_dwFlags2 = 0;
    std::unique_ptr<cln::CObjGfxInstance> m_pxGfx;
    std::vector<Child> m_vxChildren;
    std::vector<cln::TObjAttachedGfx> m_vxAttachments;
    std::optional<cln::CObjLinkRecord> m_oxLink;
    int32_t m_iGfxSet = -1;
    int32_t m_iGfxEntry = -1;
};

// A named link point of the actor's object.
struct SeqLinkName
{
    uint32_t m_dwCode = 0;
    YStr m_sName;
};

// A later item on a shared track that begins before the item ends.
struct SeqItemOverlap
{
    CSeqItem* m_pxItem = nullptr;
    std::vector<CSeqItem*> m_vpxLater;
};

class CActor
{
public:
    static constexpr uint32_t kiHeaderVersion = 2;
    static constexpr uint32_t kiBodyVersion = 13;
    static constexpr uint32_t kdwEditorVisible = 1;
    // Flag-word bit of a held object.
    static constexpr uint32_t kdwHeldFlag = 0x80000000u;
    // Second flag word of characters during a sequence.
    static constexpr uint32_t kdwCharacterFlag2 = 0x200000u;
    static constexpr uint32_t kdwCharacterType = 0x52544843u;  // "CHTR"
    static constexpr float kfBeamDelay = 0.04f;
    // "INV": the graphic class of an actor without object or description.
    static constexpr uint32_t kdwNoGODClass = 0x00564E49u;

    // Takes the object over; p_bOwnsObj: the sequence made it and it goes
    // with the actor.
    CActor(CSequence& p_rxSequence, CClntHndl p_xObj, bool p_bOwnsObj);
    // Gives the object its saved state back.
    ~CActor();
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    // ---- header and records ----
    void InitHeader(CClntHndl p_xObj);
    void DoYArcHeader(YArc& p_rxArc);
    // The header read from a file replaces the one taken from the object.
    void TakeHeader(SeqActorHeader& p_rxHeader);
    void DoYArcQuery(YArc& p_rxArc) { m_xQuery.DoYArc(p_rxArc); }
    // The body. False when it stopped at an item kind it cannot make (the
    // items before it kept, logged): the caller skips the rest of the body.
    bool DoYArc(YArc& p_rxArc);
    const CGuid& GetGuid() const { return m_xObjGuid; }
    const YStr& GetName() const { return m_sName; }
    // The editor showing the sequence shows the new name.
    void SetName(const YStr& p_krName);
    const YStr& GetClassName() const { return m_sClassName; }
    uint32_t GetObjType() const { return m_dwObjType; }
    const ZEM::CAttribs* GetAttribs() const { return m_pxAttribs.get(); }
    SeqActorQuery& GetQuery() { return m_xQuery; }
    SeqStartPlacement& GetPlacement() { return m_xPlacement; }
    uint32_t GetEditorFlags() const { return m_dwEditorFlags; }
    bool GetEditorVisible() const { return (m_dwEditorFlags & kdwEditorVisible) != 0; }
    void SetEditorVisible(bool p_bOn);

    // ---- the object ----
    CClntHndl GetObjHandle() const { return m_xObj; }
    // Null once the object is gone or outside the client objects.
    CObj* GetObj() const;
    // The first word of the object's graphic description.
    uint32_t GetGODClass() const;
    // False once the object is gone: the actor then does nothing.
    bool IsValid() const;
    bool OwnsObj() const { return m_bOwnsObj; }
    CSequence* GetSequence() const { return m_pxSequence; }
    const std::vector<CClntHndl>& GetCreatedObjs() const { return m_vxCreated; }
    // Objects made for the actor (a preset's linked objects); they go with it.
    void AddCreatedObjs(const std::vector<CClntHndl>& p_krvxObjs);
    // Lets go of the object (and the objects it made) without restoring or
    // deleting anything: they are being deleted.
    void ReleaseObj();
    // The saved state written back; the partial form keeps the graphic.
    void RestoreObject(bool p_bFull);
    // A new object of the class, at the start placement and with the
    // header's attributes, takes the old one's place (which is deleted);
    // the actor then owns it. An unknown class or one without graphic
    // changes nothing (logged).
    void Replace(const YStr& p_krClass);

    // ---- items ----
    void AddItem(std::unique_ptr<CSeqItem> p_pxItem);
    // Unbinds it and hands it back; null when the actor does not hold it.
    std::unique_ptr<CSeqItem> RemoveItem(CSeqItem& p_rxItem);
    int32_t NumItems() const { return static_cast<int32_t>(m_vpxItems.size()); }
    CSeqItem* GetItem(int32_t p_iIndex) const;
    int32_t FindItem(const CSeqItem& p_krItem) const;
    void OnItemMoved(CSeqItem& p_rxItem);
    void OnItemResized(CSeqItem& p_rxItem);
    // Any change of an item, start and length included.
    void OnItemChanged(CSeqItem& p_rxItem);
    void NotifyNextPositionItem(const CSeqItem& p_krItem);
    void Translate(const Vec3& p_krvBy);
    const std::vector<SeqItemOverlap>& GetOverlaps();
    CItemFlags& GetFlagsItem() { return *m_pxFlags; }
    CItemLink& GetLinkItem() { return *m_pxLink; }

    // ---- links to other actors ----
    const std::vector<SeqLinkName>& GetLinkNames() const { return m_vxLinkNames; }
    // From the shared link-names table, for the object's link points.
    void BuildLinkNames();
    // The texts of the link references between this actor and the others;
    // true when there are any. A link target names an actor by its name or
    // its GUID text.
    bool HasLinkReference(std::vector<YStr>& po_rvsOutput) const;
    // Before the actor goes: the actors it links are restored (partly), and
    // the other actors' links to it are cleared.
    void RemoveLinkReferences();
    // The link item's target is this actor.
    bool IsLinkTarget(const YStr& p_krTarget) const;

    // ---- playback ----
    void RebuildAnims(double p_fBase);
    void ResetToStart(double p_fTime);
    void Step(double p_fTime);
    void OnPause(CSequence& p_rxSequence);
    void OnStop(CSequence& p_rxSequence);
    int32_t GetCurrentFrame() const { return m_iCurrentFrame; }
    Vec3 GetStartPos() const;
    Quat GetStartRot() const;
    // Where the object stood when the actor took it; the restore puts it
    // back there.
    const cln::SeqObjPlace& GetSavedPlace() const { return m_xSaved.m_xPlace; }
    void SetSavedPlace(const Vec3& p_krvPos, const Quat& p_krxRot)
    {
        m_xSaved.m_xPlace.m_vPos = p_krvPos;
        m_xSaved.m_xPlace.m_xRot = p_krxRot;
    }
    Vec3 GetPosBefore(const CSeqItem& p_krItem) const;
    Quat GetRotBefore(const CSeqItem& p_krItem) const;

    // ---- the object's animations ----
    int32_t FindAnim(const YStr& p_krName) const;
    int32_t GetAnimFrames(int32_t p_iIndex) const;
    Vesk::CAnimCtrl* GetAnimCtrl();
    ZEM::CVisPathList* GetPathList();
    // The first face-expression item over the game time; -1 for none.
    int32_t GetExpressionAt(double p_fTime) const;

    // The builder of the face animations and its lip-sync description.
    CActorFace& GetFace() { return *m_pxFace; }

    // ---- the editor's property controls, made on first request ----
    CPropCtrl& GetPropCtrlFlags();
    CPropCtrl& GetPropCtrlLinks();
    CPropCtrl& GetPropCtrlMisc();
    CPropCtrl& GetPropCtrlObjQuery();

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    void TakeOver();
    void SaveObjState();
    void FillPlacement();
    void PlaceAtStart();
    // The items' calls of the frame; returns the next frame up to the
    // target at which one starts, runs or ends.
    int32_t StepFrame(int32_t p_iFrame, double p_fTime, int32_t p_iTarget);
    void SortItems();
    // The items in their present order: an item's notice may re-sort them.
    std::vector<CSeqItem*> ItemOrder() const;
    void ApplyStand(int32_t p_iStand, int32_t p_iFrames, int32_t p_iMode, double p_fEnd);
    void CalcFaceAnims();
    void DeleteCreated();
    void ClearItems();
    bool ReadItem(YArc& p_rxArc);
    void DoYArcOldFields(YArc& p_rxArc, uint32_t p_iVersion);
    void CheckBeams();
    bool StartLinkPoint(Vec3& po_rvPos, Quat& po_rxRot) const;
    void RebuildAtStart();

    CGuid m_xObjGuid;
    YStr m_sName;
    YStr m_sClassName;
    uint32_t m_dwObjType = 0;
    std::unique_ptr<ZEM::CAttribs> m_pxAttribs;
    std::vector<CClntHndl> m_vxCreated;
    SeqSavedObjState m_xSaved;
    SeqStartPlacement m_xPlacement;
    CClntHndl m_xObj;
    CSequence* m_pxSequence;
    std::vector<std::unique_ptr<CSeqItem>> m_vpxItems;
    int32_t m_iCurrentFrame = -1;
    bool m_bOverlapsDirty = false;
    std::vector<SeqItemOverlap> m_vxOverlaps;
    bool m_bOwnsObj;
    std::unique_ptr<CItemFlags> m_pxFlags;
    std::unique_ptr<CItemLink> m_pxLink;
    std::unique_ptr<CActorFace> m_pxFace;
    SeqActorQuery m_xQuery;
    std::vector<SeqLinkName> m_vxLinkNames;
    uint32_t m_dwEditorFlags = kdwEditorVisible;
    bool m_bAnimsEnabled = false;
    std::unique_ptr<CPropCtrl> m_pxCtrlFlags;
    std::unique_ptr<CPropCtrl> m_pxCtrlLinks;
    std::unique_ptr<CPropCtrl> m_pxCtrlMisc;
    std::unique_ptr<CPropCtrl> m_pxCtrlObjQuery;
    cln::CSeqLife m_xLife;
};
