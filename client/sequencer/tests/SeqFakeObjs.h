/*
 * Keeps a table of plain objects in memory and answers the sequencer's questions about them, so
 * tests can set any state directly and read back what the items did. Constructing a FakeObjs
 * installs it through SetSeqActorObj and destroying it puts the former seam back, so it has to be
 * built before the code under test runs and outlive it. Calls look up a FakeObj by handle, reads
 * through At and writes through Obj, and both fall back to one shared spare for unknown handles.
 * Selected calls add a text line to the journal, which tests clear and count.
 */
#pragma once
// A recording stand-in of the actor's object seam: objects by handle with
// link points, animations, a controller and path list of their own, and a
// journal of the announcements, links and deletions the actor asks for.
#include "clnSeq/clnSeqActorObj.h"
#include "veskLogic/veskAnimCtrl.h"
#include "veskLogic/veskFaceAnimBuilder.h"
#include "zem/zemAttribs.h"
#include "zem/zemVisPath.h"

#include <cstdio>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace seqtest {

// Packs four characters into one number with the first in the lowest byte, so "Anim" becomes
// 0x6D696E41. The step through uint8_t keeps characters above 0x7F from spreading their sign into
// the higher bytes. Four bytes are read whatever the length, so the text needs at least three
// characters before its terminator.
inline uint32_t Code(const char* p_pkText)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(p_pkText[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p_pkText[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p_pkText[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(p_pkText[3])) << 24);
}

struct FakeLinkPoint
{
    uint32_t m_dwCode = 0;
    Vec3 m_vPos;
    Quat m_xRot;
};

// The face-track list: the records the builder added, in order.
class FakeFaceTracks : public Vesk::IFaceAnimSet
{
public:
    int32_t NumAnims() const override { return static_cast<int32_t>(m_vpkRecords.size()); }
    // Keeps the pointer in call order, repeats included, and never refuses. The list does not own
    // the records and does not look into them.
    bool AddAnim(const Vesk::CGFXAnimBinding* p_pkAnim) override
    {
        m_vpkRecords.push_back(p_pkAnim);
        return true;
    }

    std::vector<const Vesk::CGFXAnimBinding*> m_vpkRecords;
};

// Stands for the animation record of index i: only its address is used.
inline const Vesk::CGFXAnimBinding* FakeAnimRecord(int32_t p_iIndex)
{
    // The array gives eight distinct addresses to compare. The mask keeps any index inside it, so
    // index 10 shares the address of index 2, and only indices 0 to 7 can be told apart.
    static const char s_acRecords[8] = {};
    return reinterpret_cast<const Vesk::CGFXAnimBinding*>(&s_acRecords[p_iIndex & 7]);
}

// State of one object, open to the tests. The defaults describe a visible, unlinked object with a
// graphic instance but no attribute set.
struct FakeObj
{
    CGuid m_xGuid;
    YStr m_sName;
    YStr m_sClass{"Hero"};
    uint32_t m_dwType = 0;
    uint32_t m_dwGfxClass = 0;
    std::unique_ptr<ZEM::CAttribs> m_pxAttribs;
    cln::SeqObjPlace m_xPlace;
    uint8_t m_byVisible = 255;
    uint32_t m_dwFlags = 0;
    uint32_t m_dwFlags2 = 0;
    bool m_bSequenced = false;
    // Null between TakeGfxInstance and the next put or create. GetAnimCtrl and GetFaceTracks
    // answer null during that time.
    std::unique_ptr<cln::CObjGfxInstance> m_pxGfx = std::make_unique<cln::CObjGfxInstance>();
    int32_t m_iGfxSet = 0;
    int32_t m_iGfxEntry = 0;
    // The position in this list is the link index used by the seam's calls.
    std::vector<FakeLinkPoint> m_vxLinks;
    // Name and number of frames; the position is the animation index.
    std::vector<std::pair<std::string, int32_t>> m_vxAnims;
    // The link is stored on the child, and an empty value means not linked. Finding the children
    // of an object therefore takes a search over all objects.
    std::optional<cln::CObjLinkRecord> m_oxLink;
    std::vector<cln::TObjAttachedGfx> m_vxAttached;
    ZEM::CVisPathList m_xPaths;
    FakeFaceTracks m_xFace;
    YStr m_sAnim;
    int32_t m_iAnimMode = 0;
    // This and the two levels below stay at -1 until their setter is called.
    int32_t m_iAge = -1;
    int32_t m_iConstruct = -1;
    int32_t m_iDestruct = -1;
    // Action records by animation index.
    std::map<int32_t, cln::SeqAnimPhases> m_mxPhases;
    std::vector<cln::SeqWalkSet> m_vxWalkSets;
    // A cloth simulation state is held.
    bool m_bCloth = false;
};

// Owns its objects and hands out references and raw pointers into them, which last until DeleteObj
// erases the object or the seam itself goes.
class FakeObjs : public cln::ISeqActorObj
{
public:
    // SetSeqActorObj returns the seam that was installed before, which the destructor puts back.
    // Nested instances must therefore be destroyed in reverse order of construction.
    FakeObjs() : m_pxOld(cln::SetSeqActorObj(this)) {}
    ~FakeObjs() override { cln::SetSeqActorObj(m_pxOld); }
    // The installed seam is this object's address, and a copy would restore the old seam a second
    // time when destroyed.
    FakeObjs(const FakeObjs&) = delete;
    FakeObjs& operator=(const FakeObjs&) = delete;

    // An object with two link points, three animations ("standanim" of 20
    // frames, "walk", "faceanim") and the "Anim" graphic class.
    CClntHndl Add(const char* p_pkName, uint8_t p_byGuid)
    {
        auto pxObj = std::make_unique<FakeObj>();
        // Only the first two bytes are set and the rest are zero. Two objects added with the same
        // p_byGuid share a GUID, so each test object needs a number of its own.
        uint8_t aiGuid[CGuid::kiBytes] = {0x0B, p_byGuid};
        pxObj->m_xGuid.SetBytes(aiGuid);
        pxObj->m_sName = p_pkName;
        pxObj->m_dwGfxClass = Code("Anim");
        // The first link has a real rotation, a unit quaternion since 0.36 + 0.64 = 1, so a caller
        // that drops the rotation gets a different result.
        pxObj->m_vxLinks = {{Code("Lnk1"), Vec3(1.0f, 2.0f, 3.0f), Quat(0.0f, 0.0f, 0.6f, 0.8f)},
                            {Code("Lnk2"), Vec3(-1.0f, 0.0f, 0.5f), Quat()}};
        pxObj->m_vxAnims = {{"standanim", 20}, {"walk", 12}, {"faceanim", 8}};
        // Handles only count upwards and are not given out again, so the handle of a deleted
        // object stays unknown instead of reaching a newer one.
        const CClntHndl xHandle(m_iNext++);
        m_mpxObjs[xHandle.AsInt()] = std::move(pxObj);
        return xHandle;
    }
    // Unknown handles reach a spare object, as a vanished object would.
    FakeObj& Obj(CClntHndl p_xObj)
    {
        // Writes through an unknown handle land in the spare object and stay there, so a later
        // read through any other unknown handle sees them. Use Exists to tell the two cases apart.
        auto xAt = m_mpxObjs.find(p_xObj.AsInt());
        return xAt != m_mpxObjs.end() ? *xAt->second : m_xSpare;
    }
    void Note(const std::string& p_krLine) { m_vsJournal.push_back(p_krLine); }
    // Compares whole lines, not parts: "cloth hero" does not count a line "cloth hero2".
    int32_t Count(const std::string& p_krLine) const
    {
        int32_t iCount = 0;
        for (const std::string& krLine : m_vsJournal) {
            iCount += krLine == p_krLine ? 1 : 0;
        }
        return iCount;
    }

    bool Exists(CClntHndl p_xObj) const override { return m_mpxObjs.count(p_xObj.AsInt()) != 0; }
    // Goes through the objects in handle order, so of several with the same GUID the oldest is
    // found. No match gives a default handle.
    CClntHndl Find(const CGuid& p_krGuid) const override
    {
        for (const auto& [iHandle, krpxObj] : m_mpxObjs) {
            if (krpxObj->m_xGuid == p_krGuid) {
                return CClntHndl(iHandle);
            }
        }
        return CClntHndl();
    }
    CGuid GetGuid(CClntHndl p_xObj) const override { return At(p_xObj).m_xGuid; }
    YStr GetName(CClntHndl p_xObj) const override { return At(p_xObj).m_sName; }
    YStr GetClassName(CClntHndl p_xObj) const override { return At(p_xObj).m_sClass; }
    uint32_t GetType(CClntHndl p_xObj) const override { return At(p_xObj).m_dwType; }
    uint32_t GetGfxClass(CClntHndl p_xObj) const override { return At(p_xObj).m_dwGfxClass; }
    // Null until InitAttribs is called or a test puts a set in place.
    ZEM::CAttribs* GetAttribs(CClntHndl p_xObj) override { return Obj(p_xObj).m_pxAttribs.get(); }
    // Replaces a set that is already there, which ends pointers from earlier GetAttribs calls. The
    // new set gets no key manager here.
    void InitAttribs(CClntHndl p_xObj) override { Obj(p_xObj).m_pxAttribs = std::make_unique<ZEM::CAttribs>(); }
    cln::SeqObjPlace GetPlace(CClntHndl p_xObj) const override { return At(p_xObj).m_xPlace; }
    // Overwrites the whole place, including the scale and owner that the two setters below change
    // one at a time.
    void SetPlace(CClntHndl p_xObj, const cln::SeqObjPlace& p_krPlace) override { Obj(p_xObj).m_xPlace = p_krPlace; }
    void SetScale(CClntHndl p_xObj, float p_fScale) override { Obj(p_xObj).m_xPlace.m_fScale = p_fScale; }
    void SetOwner(CClntHndl p_xObj, int32_t p_iOwner) override { Obj(p_xObj).m_xPlace.m_iOwner = p_iOwner; }
    uint8_t GetVisible(CClntHndl p_xObj) const override { return At(p_xObj).m_byVisible; }
    // Notes a line only when the mask differs from the stored one: 255 over 255 leaves the journal
    // alone, 0 over 255 adds "0x2000 hero". Tests count real changes this way, not calls.
    void SetVisible(CClntHndl p_xObj, uint8_t p_byMask) override
    {
        if (Obj(p_xObj).m_byVisible != p_byMask) {
            Obj(p_xObj).m_byVisible = p_byMask;
            Note("0x2000 " + std::string(Obj(p_xObj).m_sName.c_str()));
        }
    }
    uint32_t GetFlags(CClntHndl p_xObj) const override { return At(p_xObj).m_dwFlags; }
    // Stores the whole word without a journal line, unlike SetFlag, which notes changes.
    void SetFlags(CClntHndl p_xObj, uint32_t p_dwFlags) override { Obj(p_xObj).m_dwFlags = p_dwFlags; }
    uint32_t GetFlags2(CClntHndl p_xObj) const override { return At(p_xObj).m_dwFlags2; }
    // Follows the rule of SetVisible: a line is noted for a changed value only.
    void SetFlags2(CClntHndl p_xObj, uint32_t p_dwFlags) override
    {
        if (Obj(p_xObj).m_dwFlags2 != p_dwFlags) {
            Obj(p_xObj).m_dwFlags2 = p_dwFlags;
            Note("0x10000 " + std::string(Obj(p_xObj).m_sName.c_str()));
        }
    }
    void SetFlag(CClntHndl p_xObj, uint32_t p_dwMask, bool p_bOn) override
    {
        uint32_t& rdwFlags = Obj(p_xObj).m_dwFlags;
        // Sets or clears just the bits of the mask. Flags 3 with mask 0x2 switched off give 1 and
        // a journal line; doing it again gives 1 once more and no line.
        const uint32_t dwNew = p_bOn ? (rdwFlags | p_dwMask) : (rdwFlags & ~p_dwMask);
        if (dwNew != rdwFlags) {
            rdwFlags = dwNew;
            Note("flags " + std::string(Obj(p_xObj).m_sName.c_str()));
        }
    }
    void SetAge(CClntHndl p_xObj, int32_t p_iAge) override { Obj(p_xObj).m_iAge = p_iAge; }
    void SetConstructLevel(CClntHndl p_xObj, int32_t p_iLevel) override { Obj(p_xObj).m_iConstruct = p_iLevel; }
    void SetDestructLevel(CClntHndl p_xObj, int32_t p_iLevel) override { Obj(p_xObj).m_iDestruct = p_iLevel; }
    void SetSequenced(CClntHndl p_xObj, bool p_bOn) override { Obj(p_xObj).m_bSequenced = p_bOn; }
    bool IsSequenced(CClntHndl p_xObj) const override { return At(p_xObj).m_bSequenced; }
    // Moves the instance out to the caller, who owns it from then on, and leaves the object
    // without one.
    std::unique_ptr<cln::CObjGfxInstance> TakeGfxInstance(CClntHndl p_xObj) override
    {
        return std::move(Obj(p_xObj).m_pxGfx);
    }
    // An instance the object still holds is destroyed by this assignment, along with the
    // controller that GetAnimCtrl pointed to.
    void PutGfxInstance(CClntHndl p_xObj, std::unique_ptr<cln::CObjGfxInstance> p_pxInstance) override
    {
        Obj(p_xObj).m_pxGfx = std::move(p_pxInstance);
    }
    bool CreateGfxInstance(CClntHndl p_xObj) override
    {
        // An instance already present is kept, so calling this twice does not lose the state of
        // its controller.
        if (Obj(p_xObj).m_pxGfx == nullptr) {
            Obj(p_xObj).m_pxGfx = std::make_unique<cln::CObjGfxInstance>();
        }
        return true;
    }
    // Leaves the journal line as its only trace; the instance stays where it is.
    void ReleaseGfxParts(CClntHndl p_xObj) override { Note("release " + std::string(Obj(p_xObj).m_sName.c_str())); }
    bool ReleaseClothState(CClntHndl p_xObj) override
    {
        // Without a held state there is no line, so the number of "cloth" lines equals the number
        // of states actually released.
        if (!Obj(p_xObj).m_bCloth) {
            return false;
        }
        Obj(p_xObj).m_bCloth = false;
        Note("cloth " + std::string(Obj(p_xObj).m_sName.c_str()));
        return true;
    }
    void GetGfxEntry(CClntHndl p_xObj, int32_t& po_riSet, int32_t& po_riEntry) const override
    {
        po_riSet = At(p_xObj).m_iGfxSet;
        po_riEntry = At(p_xObj).m_iGfxEntry;
    }
    void SetGfxEntry(CClntHndl p_xObj, int32_t p_iSet, int32_t p_iEntry) override
    {
        Obj(p_xObj).m_iGfxSet = p_iSet;
        Obj(p_xObj).m_iGfxEntry = p_iEntry;
    }
    bool FindGfxEntry(const YStr& p_krAlias, int32_t& po_riSet, int32_t& po_riEntry) const override
    {
        // The entry number is simply the length of the alias, so "gfx_7" gives set 1, entry 5.
        // Both outputs are written even when the answer is false, which happens for an empty alias
        // and "unknown_gfx".
        po_riSet = 1;
        po_riEntry = static_cast<int32_t>(p_krAlias.GetLength());
        return p_krAlias.GetLength() > 0 && p_krAlias != YStr("unknown_gfx");
    }
    YStr GetEntryAlias(int32_t p_iSet, int32_t p_iEntry) const override
    {
        // Builds the name from the entry number and does not undo FindGfxEntry: entry 5 gives
        // "gfx_5", whatever alias led to it.
        return p_iSet == 1 ? YStr::Create("gfx_%d", p_iEntry) : YStr();
    }
    YStr GetClassGfxAlias(CClntHndl p_xObj) const override { return At(p_xObj).m_sClass; }
    int32_t GetNumLinks(CClntHndl p_xObj) const override { return static_cast<int32_t>(At(p_xObj).m_vxLinks.size()); }
    bool GetLinkLocal(CClntHndl p_xObj, int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot,
                      uint32_t& po_rdwCode) const override
    {
        const std::vector<FakeLinkPoint>& krvxLinks = At(p_xObj).m_vxLinks;
        // A bad index leaves all three outputs as the caller had them.
        if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(krvxLinks.size())) {
            return false;
        }
        po_rvPos = krvxLinks[static_cast<size_t>(p_iIndex)].m_vPos;
        po_rxRot = krvxLinks[static_cast<size_t>(p_iIndex)].m_xRot;
        po_rdwCode = krvxLinks[static_cast<size_t>(p_iIndex)].m_dwCode;
        return true;
    }
    int32_t GetLinkID(CClntHndl p_xObj, uint32_t p_dwCode) const override
    {
        // Answers before At could fall back to the spare object and search its links.
        if (!Exists(p_xObj)) {
            return -1;
        }
        const std::vector<FakeLinkPoint>& krvxLinks = At(p_xObj).m_vxLinks;
        for (size_t i = 0; i < krvxLinks.size(); ++i) {
            if (krvxLinks[i].m_dwCode == p_dwCode) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    std::vector<cln::SeqObjChild> GetChildren(CClntHndl p_xObj) const override
    {
        std::vector<cln::SeqObjChild> vxChildren;
        // Runs over every object, since links are stored on the children. The result is in handle
        // order, not in the order of linking.
        for (const auto& [iHandle, krpxObj] : m_mpxObjs) {
            if (krpxObj->m_oxLink.has_value() && krpxObj->m_oxLink->m_iParent == p_xObj.AsInt()) {
                vxChildren.push_back({CClntHndl(iHandle), krpxObj->m_oxLink->m_iLinkIndex});
            }
        }
        return vxChildren;
    }
    bool LinkTo(CClntHndl p_xParent, int32_t p_iLinkIndex, CClntHndl p_xChild) override
    {
        // Climbs from the new parent to the root and refuses if the child turns up, because the
        // link would close a ring. With B linked under A, linking A under B starts at B, reaches A
        // and fails; linking an object to itself fails at the first step.
        for (CClntHndl xAt = p_xParent; Exists(xAt); xAt = CClntHndl(Obj(xAt).m_oxLink->m_iParent)) {
            if (xAt == p_xChild) {
                return false;
            }
            // Has to stop here, since the loop's step reads the parent out of the link record and
            // a root has none.
            if (!Obj(xAt).m_oxLink.has_value()) {
                break;
            }
        }
        // Starts from a fresh record, so linking again drops the offset, value and flags that
        // SetLinkValues had stored.
        cln::CObjLinkRecord xLink;
        xLink.m_iParent = p_xParent.AsInt();
        xLink.m_iLinkIndex = p_iLinkIndex;
        Obj(p_xChild).m_oxLink = xLink;
        Note("link " + std::string(Obj(p_xChild).m_sName.c_str()) + " " + std::to_string(p_iLinkIndex));
        return true;
    }
    void Unlink(CClntHndl p_xObj) override { Obj(p_xObj).m_oxLink.reset(); }
    bool GetLinkRecord(CClntHndl p_xObj, cln::CObjLinkRecord& po_rxRecord) const override
    {
        if (!At(p_xObj).m_oxLink.has_value()) {
            return false;
        }
        po_rxRecord = *At(p_xObj).m_oxLink;
        return true;
    }
    void SetLinkValues(CClntHndl p_xObj, const cln::CObjLinkRecord& p_krValues) override
    {
        // Copies the offset, value and flags but not the parent or link index, so this cannot move
        // a child. For an unlinked object the call does nothing.
        if (Obj(p_xObj).m_oxLink.has_value()) {
            Obj(p_xObj).m_oxLink->m_vOffset = p_krValues.m_vOffset;
            Obj(p_xObj).m_oxLink->m_fValue = p_krValues.m_fValue;
            Obj(p_xObj).m_oxLink->m_byFlags = p_krValues.m_byFlags;
        }
    }
    bool LinkGfx(CClntHndl p_xObj, int32_t p_iLinkIndex, const YStr& p_krAlias) override
    {
        Note("gfx " + std::string(p_krAlias.c_str()) + " " + std::to_string(p_iLinkIndex));
        // The link index is used unchecked and must be valid for the object. The entry stores the
        // link's code, the graphic id, the index and -1; an alias that is not of the "gfx_" form
        // gets id -1 but is attached all the same.
        Obj(p_xObj).m_vxAttached.push_back({Obj(p_xObj).m_vxLinks[static_cast<size_t>(p_iLinkIndex)].m_dwCode,
                                            GetAliasGfxID(p_krAlias), p_iLinkIndex, -1});
        return true;
    }
    std::vector<cln::TObjAttachedGfx> GetAttachments(CClntHndl p_xObj) const override
    {
        return At(p_xObj).m_vxAttached;
    }
    void SetAttachments(CClntHndl p_xObj, const std::vector<cln::TObjAttachedGfx>& p_krvxTable) override
    {
        Obj(p_xObj).m_vxAttached = p_krvxTable;
    }
    // Graphic ids are 100 + the alias's number ("gfx_7" is 107).
    YStr GetGfxAlias(int32_t p_iGfxID) const override
    {
        // Ids below 100 belong to no alias and give an empty name.
        return p_iGfxID >= 100 ? YStr::Create("gfx_%d", p_iGfxID - 100) : YStr();
    }
    int32_t GetAliasGfxID(const YStr& p_krAlias) const override
    {
        int32_t iNumber = -1;
        // The scan yields 1 only if a number follows "gfx_"; otherwise the answer is -1. Text
        // behind the number is ignored.
        return std::sscanf(p_krAlias.c_str(), "gfx_%d", &iNumber) == 1 ? 100 + iNumber : -1;
    }
    int32_t FindAnim(CClntHndl p_xObj, const YStr& p_krName) const override
    {
        const auto& krvxAnims = At(p_xObj).m_vxAnims;
        for (size_t i = 0; i < krvxAnims.size(); ++i) {
            // Compares the full name, so on an object fresh from Add "walk" gives 1 and an
            // unlisted name -1.
            if (krvxAnims[i].first == p_krName.c_str()) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    int32_t GetAnimFrames(CClntHndl p_xObj, int32_t p_iIndex) const override
    {
        const auto& krvxAnims = At(p_xObj).m_vxAnims;
        return p_iIndex >= 0 && p_iIndex < static_cast<int32_t>(krvxAnims.size())
                   ? krvxAnims[static_cast<size_t>(p_iIndex)].second
                   : -1;
    }
    int32_t FindAliasAnim(const YStr& p_krAlias, const YStr& p_krName) const override
    {
        (void)p_krAlias;
        // The alias is ignored: each graphic has the single animation "spin" at index 2, and the
        // two calls below agree with that.
        return p_krName == YStr("spin") ? 2 : -1;
    }
    YStr GetAliasAnimName(const YStr& p_krAlias, int32_t p_iIndex) const override
    {
        (void)p_krAlias;
        return p_iIndex == 2 ? YStr("spin") : YStr();
    }
    // "spin" has 50 frames.
    int32_t GetAliasAnimFrames(const YStr& p_krAlias, int32_t p_iIndex) const override
    {
        (void)p_krAlias;
        return p_iIndex == 2 ? 50 : -1;
    }
    Vesk::CAnimCtrl* GetAnimCtrl(CClntHndl p_xObj) override
    {
        // The controller lives inside the graphic instance, so the pointer is good only as long as
        // that instance.
        return Obj(p_xObj).m_pxGfx != nullptr ? &Obj(p_xObj).m_pxGfx->m_xCtrl : nullptr;
    }
    Vesk::IFaceAnimSet* GetFaceTracks(CClntHndl p_xObj) override
    {
        // The track list belongs to the object and is merely hidden while there is no instance.
        // Its records survive a take and put and go with ClearFaceTracks.
        return Obj(p_xObj).m_pxGfx != nullptr ? &Obj(p_xObj).m_xFace : nullptr;
    }
    void ClearFaceTracks(CClntHndl p_xObj) override { Obj(p_xObj).m_xFace.m_vpkRecords.clear(); }
    const Vesk::CGFXAnimBinding* GetAnimRecord(CClntHndl p_xObj, int32_t p_iIndex) const override
    {
        // Null outside the object's animation list; inside it, the address that FakeAnimRecord
        // gives for the same index, so tests can compare the two.
        return p_iIndex >= 0 && p_iIndex < static_cast<int32_t>(At(p_xObj).m_vxAnims.size()) ? FakeAnimRecord(p_iIndex)
                                                                                             : nullptr;
    }
    ZEM::CVisPathList* GetPathList(CClntHndl p_xObj) override { return &Obj(p_xObj).m_xPaths; }
    std::vector<YStr> GetAnimNames(CClntHndl p_xObj) const override
    {
        std::vector<YStr> vsNames;
        for (const auto& krAnim : At(p_xObj).m_vxAnims) {
            vsNames.emplace_back(krAnim.first.c_str());
        }
        return vsNames;
    }
    bool GetAnimPhases(CClntHndl p_xObj, int32_t p_iIndex, cln::SeqAnimPhases& po_rxPhases) const override
    {
        // An animation without an entry answers false and leaves the output alone; tests fill the
        // map for those that should have phases.
        auto xAt = At(p_xObj).m_mxPhases.find(p_iIndex);
        if (xAt == At(p_xObj).m_mxPhases.end()) {
            return false;
        }
        po_rxPhases = xAt->second;
        return true;
    }
    std::vector<cln::SeqWalkSet> GetWalkSets(CClntHndl p_xObj) const override { return At(p_xObj).m_vxWalkSets; }
    // The position of the path list at the time (the last key's beyond it).
    void FollowPath(CClntHndl p_xObj, double p_fTime) override
    {
        FakeObj& rxObj = Obj(p_xObj);
        // Noted before the path search, so the call shows in the journal even when no path covers
        // the time and the object stays put.
        Note("follow " + std::string(rxObj.m_sName.c_str()));
        const int32_t iPath = rxObj.m_xPaths.FindPathAt(p_fTime);
        if (iPath < 0) {
            return;
        }
        ZEM::CVisualisationPath& rxPath = rxObj.m_xPaths[iPath];
        Vec3 vPos;
        // From the end time on, the last key is taken instead of asking for a position beyond the
        // path. If either call fails, the place is kept, and only the position is ever written,
        // not the rotation.
        if (p_fTime >= rxPath.GetEndTime() ? rxPath.GetLastPos(vPos) : rxPath.GetPos(p_fTime, vPos)) {
            rxObj.m_xPlace.m_vPos = vPos;
        }
    }
    void PoseAt(CClntHndl p_xObj, double p_fTime) override
    {
        (void)p_xObj;
        // Only the time is kept, in one member shared by all objects, so a test sees the last call
        // whichever object it was for.
        m_fPosedAt = p_fTime;
    }
    void SetAnim(CClntHndl p_xObj, const YStr& p_krName, int32_t p_iMode, int32_t p_iFrame) override
    {
        (void)p_iFrame;
        // Keeps name and mode for the two getters below; the frame is dropped.
        Obj(p_xObj).m_sAnim = p_krName;
        Obj(p_xObj).m_iAnimMode = p_iMode;
    }
    YStr GetCurrentAnimName(CClntHndl p_xObj) override { return Obj(p_xObj).m_sAnim; }
    int32_t GetCurrentAnimMode(CClntHndl p_xObj) override { return Obj(p_xObj).m_iAnimMode; }
    CClntHndl CreateObj(const YStr& p_krClass, const CGuid& p_krGuid) override
    {
        // This class name lets a test reach the failure path: a default handle comes back, with no
        // object and no journal line.
        if (p_krClass == YStr("NoSuchClass")) {
            return CClntHndl();
        }
        // Add gives the object a GUID and class of its own, and both are overwritten right after
        // with what the caller asked for.
        const CClntHndl xNew = Add("made", 0);
        Obj(xNew).m_xGuid = p_krGuid;
        Obj(xNew).m_sClass = p_krClass;
        Note("create " + std::string(p_krClass.c_str()));
        return xNew;
    }
    void DeleteObj(CClntHndl p_xObj) override
    {
        if (Exists(p_xObj)) {
            // The line has to be written before the erase, since the name goes with the object.
            // Children keep their link record with the dead parent's handle.
            Note("delete " + std::string(Obj(p_xObj).m_sName.c_str()));
            m_mpxObjs.erase(p_xObj.AsInt());
        }
    }

    // "NoSuchClass" has no description, "NoGfxClass" no graphic entry.
    EActorObj CreateActorObj(const CGuid& p_krGuid, uint32_t p_dwType, const YStr& p_krName, const YStr& p_krClass,
                             CClntHndl& po_rxObj) override
    {
        // The object is made before the class is looked at, so NoClass and NoGfx also return a
        // valid handle to an object that stays in the table.
        po_rxObj = Add(p_krName.c_str(), 0);
        FakeObj& rxObj = Obj(po_rxObj);
        rxObj.m_xGuid = p_krGuid;
        rxObj.m_dwType = p_dwType;
        rxObj.m_sClass = p_krClass;
        rxObj.m_dwFlags |= 0x2;
        Note("new actor object " + std::string(p_krName.c_str()));
        if (p_krClass == YStr("NoSuchClass")) {
            return EActorObj::NoClass;
        }
        return p_krClass == YStr("NoGfxClass") ? EActorObj::NoGfx : EActorObj::Made;
    }
    // The same classes; the old object is deleted at once.
    EActorObj ReplaceObj(CClntHndl p_xOld, const YStr& p_krClass, CClntHndl& po_rxNew) override
    {
        // Reset first, so each failing path returns a default handle. The old object is untouched
        // in those cases.
        po_rxNew = CClntHndl();
        if (!Exists(p_xOld)) {
            return EActorObj::Failed;
        }
        if (p_krClass == YStr("NoSuchClass") || p_krClass == YStr("NoGfxClass")) {
            return p_krClass == YStr("NoSuchClass") ? EActorObj::NoClass : EActorObj::NoGfx;
        }
        const std::string sName = Obj(p_xOld).m_sName.c_str();
        // The new object starts with the defaults of Add and takes over only the name, GUID, type
        // and the new class. Place, flags and links of the old one are not carried along.
        po_rxNew = Add(sName.c_str(), 0);
        Obj(po_rxNew).m_xGuid = Obj(p_xOld).m_xGuid;
        Obj(po_rxNew).m_dwType = Obj(p_xOld).m_dwType;
        Obj(po_rxNew).m_sClass = p_krClass;
        Note("replace " + sName + " by " + p_krClass.c_str());
        // Comes last because the lines above still read from the old object. The journal therefore
        // shows the "replace" line followed by a "delete" line with the same name.
        DeleteObj(p_xOld);
        return EActorObj::Made;
    }
    std::vector<CClntHndl> QueryObjs(const YStr& p_krClass, const YStr& p_krRegion, int32_t p_iOwner) override
    {
        // The region appears in this line but does not filter the result. With an empty region the
        // line has two blanks in a row, as in "query Hero  -2".
        Note("query " + std::string(p_krClass.c_str()) + " " + std::string(p_krRegion.c_str()) + " " +
             std::to_string(p_iOwner));
        std::vector<CClntHndl> vxFound;
        for (const auto& [iHandle, krpxObj] : m_mpxObjs) {
            // An empty class matches every object, and owner -2 stands for any owner. The spare
            // object is not in the table and so is never found.
            if ((p_krClass.IsEmpty() || krpxObj->m_sClass == p_krClass) &&
                (p_iOwner == -2 || krpxObj->m_xPlace.m_iOwner == p_iOwner)) {
                vxFound.push_back(CClntHndl(iHandle));
            }
        }
        return vxFound;
    }

    int32_t GetWallPart(const YStr& p_krClass) const override
    {
        // Tests fill the table by class name; a class without an entry answers -1.
        auto xAt = m_mpiWallParts.find(p_krClass.c_str());
        return xAt != m_mpiWallParts.end() ? xAt->second : -1;
    }

    std::vector<std::string> m_vsJournal;
    std::map<std::string, int32_t> m_mpiWallParts;
    double m_fPosedAt = -1.0;

private:
    // The read-only twin of Obj, with the same fallback to the spare object.
    const FakeObj& At(CClntHndl p_xObj) const
    {
        auto xAt = m_mpxObjs.find(p_xObj.AsInt());
        return xAt != m_mpxObjs.end() ? *xAt->second : m_xSpare;
    }

    // Sorted by handle, which is also the order of creation because handles only rise. Find,
    // GetChildren and QueryObjs take the order of their results from this.
    std::map<int32_t, std::unique_ptr<FakeObj>> m_mpxObjs;
    FakeObj m_xSpare;
    int32_t m_iNext = 0x10001;
    // Borrowed, not owned: the former seam must still exist when the destructor puts it back.
    cln::ISeqActorObj* m_pxOld;
};

}  // namespace seqtest
