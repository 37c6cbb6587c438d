#pragma once
// What an actor asks of game objects, by handle: their identity, placement,
// state words, graphic binding, links and animation. The program's answer
// works on the client objects of the current object manager; what their
// code does not offer yet answers "none" with one log line each.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObjLinks.h"
#include "clnObjects/clnObjSupport.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {
class CAnimCtrl;
class IFaceAnimSet;
struct CGFXAnimBinding;
}  // namespace Vesk

namespace ZEM {
class CAttribs;
class CVisPathList;
}  // namespace ZEM

namespace cln {

struct CObjGfxInstance;

// Position, rotations, scale and owner of an object.
struct SeqObjPlace
{
    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    Quat m_xRot;
    Quat m_xAddRot;
    Quat m_xAddRotDest;
    float m_fAddRotDur = 0.0f;
    float m_fScale = 1.0f;
    int32_t m_iOwner = -1;
};

// One of an object's walk sets: the animations of speeds 1 to 4 (-1 none)
// and the set's four-character code.
struct SeqWalkSet
{
    int16_t m_aiAnims[4] = {-1, -1, -1, -1};
    uint32_t m_dwCode = 0;
};

// The loop part of an action animation (-1 frames: none) and its speeds.
struct SeqAnimPhases
{
    int32_t m_iLoopStart = -1;
    int32_t m_iLoopEnd = -1;
    float m_afValues[3] = {};
};

// A child hanging at a link point of its parent.
struct SeqObjChild
{
    CClntHndl m_xHandle;
    int32_t m_iLinkIndex = -1;
};

class ISeqActorObj
{
public:
    virtual ~ISeqActorObj() = default;

    // ---- identity ----
    // False for a handle that names no object (any more).
    virtual bool Exists(CClntHndl p_xObj) const = 0;
    // None when no object has the GUID or it is queued for deletion.
    virtual CClntHndl Find(const CGuid& p_krGuid) const = 0;
    virtual CGuid GetGuid(CClntHndl p_xObj) const = 0;
    virtual YStr GetName(CClntHndl p_xObj) const = 0;
    virtual YStr GetClassName(CClntHndl p_xObj) const = 0;
    virtual uint32_t GetType(CClntHndl p_xObj) const = 0;
    // The first word of the graphic description; 0 without one.
    virtual uint32_t GetGfxClass(CClntHndl p_xObj) const = 0;
    // Null while it has none.
    virtual ZEM::CAttribs* GetAttribs(CClntHndl p_xObj) = 0;
    virtual void InitAttribs(CClntHndl p_xObj) = 0;

    // ---- placement and state words ----
    virtual SeqObjPlace GetPlace(CClntHndl p_xObj) const = 0;
    // Everything of the place, the grid entry updated.
    virtual void SetPlace(CClntHndl p_xObj, const SeqObjPlace& p_krPlace) = 0;
    virtual void SetScale(CClntHndl p_xObj, float p_fScale) = 0;
    virtual void SetOwner(CClntHndl p_xObj, int32_t p_iOwner) = 0;
    virtual uint8_t GetVisible(CClntHndl p_xObj) const = 0;
    // Announces 0x2000 when it changed.
    virtual void SetVisible(CClntHndl p_xObj, uint8_t p_byMask) = 0;
    virtual uint32_t GetFlags(CClntHndl p_xObj) const = 0;
    // Set directly, without announcement.
    virtual void SetFlags(CClntHndl p_xObj, uint32_t p_dwFlags) = 0;
    virtual uint32_t GetFlags2(CClntHndl p_xObj) const = 0;
    // Announces 0x10000 when it changed.
    virtual void SetFlags2(CClntHndl p_xObj, uint32_t p_dwFlags) = 0;
    // The bits of the mask in the flag word, announced when they changed.
    virtual void SetFlag(CClntHndl p_xObj, uint32_t p_dwMask, bool p_bOn) = 0;
    virtual void SetAge(CClntHndl p_xObj, int32_t p_iAge) = 0;
    virtual void SetConstructLevel(CClntHndl p_xObj, int32_t p_iLevel) = 0;
    virtual void SetDestructLevel(CClntHndl p_xObj, int32_t p_iLevel) = 0;
    // The state bit of objects a sequence holds.
    virtual void SetSequenced(CClntHndl p_xObj, bool p_bOn) = 0;
    virtual bool IsSequenced(CClntHndl p_xObj) const = 0;

    // ---- graphic ----
    virtual std::unique_ptr<CObjGfxInstance> TakeGfxInstance(CClntHndl p_xObj) = 0;
    // Replaces (deletes) the present one.
    virtual void PutGfxInstance(CClntHndl p_xObj, std::unique_ptr<CObjGfxInstance> p_pxInstance) = 0;
    virtual bool CreateGfxInstance(CClntHndl p_xObj) = 0;
    virtual void ReleaseGfxParts(CClntHndl p_xObj) = 0;
    // The cloth simulation state thrown away; false when there was none.
    virtual bool ReleaseClothState(CClntHndl p_xObj) = 0;
    virtual void GetGfxEntry(CClntHndl p_xObj, int32_t& po_riSet, int32_t& po_riEntry) const = 0;
    virtual void SetGfxEntry(CClntHndl p_xObj, int32_t p_iSet, int32_t p_iEntry) = 0;
    // False when the graphic-set manager does not know the alias.
    virtual bool FindGfxEntry(const YStr& p_krAlias, int32_t& po_riSet, int32_t& po_riEntry) const = 0;
    // The alias of a set's entry; empty outside the sets.
    virtual YStr GetEntryAlias(int32_t p_iSet, int32_t p_iEntry) const = 0;
    // The alias of the object's class description; empty when none.
    virtual YStr GetClassGfxAlias(CClntHndl p_xObj) const = 0;

    // ---- link points, links and attachments ----
    virtual int32_t GetNumLinks(CClntHndl p_xObj) const = 0;
    virtual bool GetLinkLocal(CClntHndl p_xObj, int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot,
                              uint32_t& po_rdwCode) const = 0;
    // -1 when no link point has the code.
    virtual int32_t GetLinkID(CClntHndl p_xObj, uint32_t p_dwCode) const = 0;
    // The children whose link record names the object.
    virtual std::vector<SeqObjChild> GetChildren(CClntHndl p_xObj) const = 0;
    // False when refused (a loop).
    virtual bool LinkTo(CClntHndl p_xParent, int32_t p_iLinkIndex, CClntHndl p_xChild) = 0;
    virtual void Unlink(CClntHndl p_xObj) = 0;
    // False while unlinked.
    virtual bool GetLinkRecord(CClntHndl p_xObj, CObjLinkRecord& po_rxRecord) const = 0;
    // The offset, value and flags into the linked object's record.
    virtual void SetLinkValues(CClntHndl p_xObj, const CObjLinkRecord& p_krValues) = 0;
    // Attaches the named graphic at the link point; false when refused.
    virtual bool LinkGfx(CClntHndl p_xObj, int32_t p_iLinkIndex, const YStr& p_krAlias) = 0;
    virtual std::vector<TObjAttachedGfx> GetAttachments(CClntHndl p_xObj) const = 0;
    virtual void SetAttachments(CClntHndl p_xObj, const std::vector<TObjAttachedGfx>& p_krvxTable) = 0;
    // The alias of a graphic id of an attachment; empty when unknown.
    virtual YStr GetGfxAlias(int32_t p_iGfxID) const = 0;
    // The graphic id of an alias; -1 when unknown.
    virtual int32_t GetAliasGfxID(const YStr& p_krAlias) const = 0;

    // ---- animation ----
    // -1 when the object's graphic has no animation of the name.
    virtual int32_t FindAnim(CClntHndl p_xObj, const YStr& p_krName) const = 0;
    // The animation's frame count; -1 outside the table.
    virtual int32_t GetAnimFrames(CClntHndl p_xObj, int32_t p_iIndex) const = 0;
    // The animation of an alias's graphic: index of the name, and the name
    // of an index (empty when none).
    virtual int32_t FindAliasAnim(const YStr& p_krAlias, const YStr& p_krName) const = 0;
    virtual YStr GetAliasAnimName(const YStr& p_krAlias, int32_t p_iIndex) const = 0;
    // The frame count of an alias's animation; -1 outside its table.
    virtual int32_t GetAliasAnimFrames(const YStr& p_krAlias, int32_t p_iIndex) const = 0;
    // Null without graphic instance.
    virtual Vesk::CAnimCtrl* GetAnimCtrl(CClntHndl p_xObj) = 0;
    // The graphic instance's face-track list; null without one.
    virtual Vesk::IFaceAnimSet* GetFaceTracks(CClntHndl p_xObj) = 0;
    virtual void ClearFaceTracks(CClntHndl p_xObj) = 0;
    // The graphic description's record of the animation; null outside the
    // table.
    virtual const Vesk::CGFXAnimBinding* GetAnimRecord(CClntHndl p_xObj, int32_t p_iIndex) const = 0;
    virtual ZEM::CVisPathList* GetPathList(CClntHndl p_xObj) = 0;
    // The names of the animations of the object's graphic-set entry, in
    // entry order.
    virtual std::vector<YStr> GetAnimNames(CClntHndl p_xObj) const = 0;
    // The action record of the animation; false without one.
    virtual bool GetAnimPhases(CClntHndl p_xObj, int32_t p_iIndex, SeqAnimPhases& po_rxPhases) const = 0;
    // The walk sets of the object's graphic-set entry.
    virtual std::vector<SeqWalkSet> GetWalkSets(CClntHndl p_xObj) const = 0;
    // The object placed where its path list puts it at the game time.
    virtual void FollowPath(CClntHndl p_xObj, double p_fTime) = 0;
    // The cached animation time forgotten and the object posed at the time.
    virtual void PoseAt(CClntHndl p_xObj, double p_fTime) = 0;
    virtual void SetAnim(CClntHndl p_xObj, const YStr& p_krName, int32_t p_iMode, int32_t p_iFrame) = 0;
    virtual YStr GetCurrentAnimName(CClntHndl p_xObj) = 0;
    virtual int32_t GetCurrentAnimMode(CClntHndl p_xObj) = 0;

    // ---- life ----
    // A new client object of the class at the origin; none when it fails.
    virtual CClntHndl CreateObj(const YStr& p_krClass, const CGuid& p_krGuid) = 0;
    virtual void DeleteObj(CClntHndl p_xObj) = 0;

    // ---- binding actors of a sequence file ----
    // What a new actor object got: a graphic, no graphic-set entry for its
    // class, or no class of the name (it is then a bare object).
    enum class EActorObj : int32_t
    {
        Made,
        NoGfx,
        NoClass,
        Failed
    };
    // A registered client object marked as made by the client, with the
    // GUID, type and name, bound to its class's graphic when there is one.
    virtual EActorObj CreateActorObj(const CGuid& p_krGuid, uint32_t p_dwType, const YStr& p_krName,
                                     const YStr& p_krClass, CClntHndl& po_rxObj) = 0;
    // A new registered client object of the class in place of the old one:
    // its GUID, type and name, bound to the class's graphic. The old one is
    // deleted (deferred) and gives its GUID up at once. Nothing changes
    // unless it answers Made.
    virtual EActorObj ReplaceObj(CClntHndl p_xOld, const YStr& p_krClass, CClntHndl& po_rxNew) = 0;
    // The client objects an object query finds; an empty class or region
    // and owner -2 leave that filter out.
    virtual std::vector<CClntHndl> QueryObjs(const YStr& p_krClass, const YStr& p_krRegion, int32_t p_iOwner) = 0;
    // The wall part of a wall class of the wall map; -1 for other classes.
    virtual int32_t GetWallPart(const YStr& p_krClass) const = 0;
};

// The installed one, else the program's over the client objects.
ISeqActorObj& SeqActorObj();
// Null goes back to the program's; returns the one installed before.
ISeqActorObj* SetSeqActorObj(ISeqActorObj* p_pxObjs);

}  // namespace cln
