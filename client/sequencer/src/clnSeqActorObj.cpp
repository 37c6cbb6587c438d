/*
 * Lets the sequencer work on client objects through handles: a call resolves its handle to the
 * live object, forwards the request, and gives a neutral value or does nothing when the handle no
 * longer resolves. Actor objects are made in two stages, first registered with the object manager
 * and then bound to a class, whose graphics alias leads to a set and entry pair. Class, graphics
 * and description data come from the manager's services, so those calls also cope with there being
 * no manager. Little is kept between calls: one face-track list that is rebound on request, and a
 * replaceable pointer that decides which implementation callers receive.
 */
#include "clnSeq/clnSeqActorObj.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjAnimFields.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjFaceTracks.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRegionQuery.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnWallClasses.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "veskGfx/veskObjEntry.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemClassNode.h"
#include "zem/zemObjClassMgrBase.h"
#include "zem/zemGfxMgrBase.h"

namespace {

// Handles are resolved afresh for each call instead of keeping object pointers, because an object
// can be deleted between two sequencer calls. The result may be null, and the methods below test
// it before use.
CObj* SeqObj(CClntHndl p_xObj)
{
    return p_xObj.GetObj();
}

// The index of the named animation of a graphic-set entry; -1 without one.
int32_t SeqEntryAnim(const ZEM::CGfxSetEntry* p_pkEntry, const YStr& p_krName)
{
    if (p_pkEntry == nullptr) {
        return -1;
    }
    // The first match wins, so of several parts with the same name only the lowest index can be
    // found: with parts "a", "b", "b", the name "b" gives 1.
    for (size_t i = 0; i < p_pkEntry->m_axParts.size(); ++i) {
        if (p_pkEntry->m_axParts[i].m_sName == p_krName) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Finds a graphic-set entry by alias alone, so animations can be looked up before an object with
// that graphic exists. The entry is not owned by the caller.
const ZEM::CGfxSetEntry* SeqAliasEntry(const YStr& p_krAlias)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const cln::IObjDescSource* pkDescs = pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
    return pkDescs != nullptr ? pkDescs->FindEntry(p_krAlias) : nullptr;
}

class SeqActorObjCObj final : public cln::ISeqActorObj
{
public:
    bool Exists(CClntHndl p_xObj) const override { return SeqObj(p_xObj) != nullptr; }
    // An object already marked for deletion is treated as missing, so that a sequence does not
    // take hold of one that is about to go. Exists makes no such test and goes by the handle
    // alone.
    CClntHndl Find(const CGuid& p_krGuid) const override
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        CObj* pxObj = pxMgr != nullptr ? pxMgr->GetObj(p_krGuid) : nullptr;
        return pxObj != nullptr && !pxObj->HasState(CObj::kdwStateDeleting) ? pxObj->GetHandle() : CClntHndl();
    }
    CGuid GetGuid(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetGuid() : CGuid();
    }
    YStr GetName(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetName() : YStr();
    }
    YStr GetClassName(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetClassName() : YStr();
    }
    uint32_t GetType(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetType() : 0;
    }
    // The kind code comes from the object's description, so 0 stands for a dead handle as well as
    // for an object that has no description.
    uint32_t GetGfxClass(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const cln::IObjDesc* pkDesc = pkObj != nullptr ? pkObj->GetObjDesc() : nullptr;
        return pkDesc != nullptr ? pkDesc->GetKindCode() : 0;
    }
    // Hands on the pointer the object itself returns and makes no copy, so it should be fetched
    // again for later use and not be stored.
    ZEM::CAttribs* GetAttribs(CClntHndl p_xObj) override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetAttribs() : nullptr;
    }
    void InitAttribs(CClntHndl p_xObj) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->InitAttribs();
        }
    }

    // For a dead handle the result is a default-built place, which cannot be told from a real one
    // by its contents; a caller that needs to know asks Exists first.
    cln::SeqObjPlace GetPlace(CClntHndl p_xObj) const override
    {
        cln::SeqObjPlace xPlace;
        if (const CObj* pkObj = SeqObj(p_xObj)) {
            xPlace.m_vPos = pkObj->GetPos();
            xPlace.m_xRot = pkObj->GetRot();
            xPlace.m_xAddRot = pkObj->GetAdditionalRot();
            xPlace.m_xAddRotDest = pkObj->GetAdditionalRotDest();
            xPlace.m_fAddRotDur = pkObj->GetAdditionalRotDur();
            xPlace.m_fScale = pkObj->GetScale();
            xPlace.m_iOwner = pkObj->GetOwner();
        }
        return xPlace;
    }
    // Takes the same set of values that GetPlace fills in, so the two together carry a placement
    // from one object to another.
    void SetPlace(CClntHndl p_xObj, const cln::SeqObjPlace& p_krPlace) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        if (pxObj == nullptr) {
            return;
        }
        pxObj->SetPos(p_krPlace.m_vPos.x, p_krPlace.m_vPos.y, p_krPlace.m_vPos.z);
        pxObj->SetRot(p_krPlace.m_xRot.x, p_krPlace.m_xRot.y, p_krPlace.m_xRot.z, p_krPlace.m_xRot.w);
        pxObj->SetAdditionalRot(p_krPlace.m_xAddRot);
        pxObj->SetAdditionalRotDest(p_krPlace.m_xAddRotDest, p_krPlace.m_fAddRotDur);
        // Runs after the position and rotation are set, so that the grid entry is brought up to
        // date with the new place and not with the one the object is leaving.
        pxObj->UpdateGridEntry();
        pxObj->SetScale(p_krPlace.m_fScale);
        pxObj->SetOwner(p_krPlace.m_iOwner);
    }
    void SetScale(CClntHndl p_xObj, float p_fScale) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetScale(p_fScale);
        }
    }
    void SetOwner(CClntHndl p_xObj, int32_t p_iOwner) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetOwner(p_iOwner);
        }
    }
    // The result is a mask and not a yes or no; 0 is returned for a dead handle too.
    uint8_t GetVisible(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetVisibleMask() : 0;
    }
    void SetVisible(CClntHndl p_xObj, uint8_t p_byMask) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetVisibleMask(p_byMask);
        }
    }
    uint32_t GetFlags(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetFlags() : 0;
    }
    void SetFlags(CClntHndl p_xObj, uint32_t p_dwFlags) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            // This replaces the whole flag word. To change single bits, use SetFlag with a mask,
            // or merge with GetFlags first as CreateActorObj does.
            pxObj->SetFlagsQuiet(p_dwFlags);
        }
    }
    void SetFlag(CClntHndl p_xObj, uint32_t p_dwMask, bool p_bOn) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetFlag(p_dwMask, p_bOn);
        }
    }
    // What the interface calls the second flag word is the object's GetRndInvMask value. The
    // getter and the setter must stay on the same value, or saving and restoring the word would no
    // longer match.
    uint32_t GetFlags2(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetRndInvMask() : 0;
    }
    void SetFlags2(CClntHndl p_xObj, uint32_t p_dwFlags) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetRndInvMask(p_dwFlags);
        }
    }
    void SetAge(CClntHndl p_xObj, int32_t p_iAge) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetAge(p_iAge);
        }
    }
    void SetConstructLevel(CClntHndl p_xObj, int32_t p_iLevel) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetConstructLevel(p_iLevel);
        }
    }
    void SetDestructLevel(CClntHndl p_xObj, int32_t p_iLevel) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetDestructLevel(p_iLevel);
        }
    }
    // Sets or clears one state bit of the object, the same bit that IsSequenced reads back. The
    // mark lives in the object, so it is gone when the object is.
    void SetSequenced(CClntHndl p_xObj, bool p_bOn) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetState(CObj::kdwStateSequenced, p_bOn);
        }
    }
    bool IsSequenced(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr && pkObj->HasState(CObj::kdwStateSequenced);
    }

    // Ownership of the graphics instance passes to the caller, who either hands it on through
    // PutGfxInstance or lets it be destroyed with the pointer.
    std::unique_ptr<cln::CObjGfxInstance> TakeGfxInstance(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        return pxObj != nullptr ? pxObj->TakeGfxInstance() : nullptr;
    }
    // The instance is taken by value: if the handle no longer resolves, it is destroyed when this
    // call ends and the caller does not get it back.
    void PutGfxInstance(CClntHndl p_xObj, std::unique_ptr<cln::CObjGfxInstance> p_pxInstance) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->PutGfxInstance(std::move(p_pxInstance));
        }
    }
    bool CreateGfxInstance(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        return pxObj != nullptr && pxObj->CreateGfxInstance();
    }
    void ReleaseGfxParts(CClntHndl p_xObj) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->ReleaseGfxParts();
        }
    }
    // Drops just the cloth part and leaves the rest of the graphics instance in place. True means
    // there was cloth to drop, so a second call straight after gives false.
    bool ReleaseClothState(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        cln::CObjGfxInstance* pxGfx = pxObj != nullptr ? pxObj->UseGfxInstance() : nullptr;
        if (pxGfx == nullptr || pxGfx->m_xGfx.m_pxCloth == nullptr) {
            return false;
        }
        pxGfx->m_xGfx.m_pxCloth.reset();
        return true;
    }
    // Both outputs are always written; a dead handle gives the pair -1, -1, which GetEntryAlias
    // turns into an empty alias.
    void GetGfxEntry(CClntHndl p_xObj, int32_t& po_riSet, int32_t& po_riEntry) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        po_riSet = pkObj != nullptr ? pkObj->GetGfxSetIndex() : -1;
        po_riEntry = pkObj != nullptr ? pkObj->GetGfxEntryIndex() : -1;
    }
    void SetGfxEntry(CClntHndl p_xObj, int32_t p_iSet, int32_t p_iEntry) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetGraphicSetEntry(p_iSet, p_iEntry);
        }
    }
    // Without a manager or graphics manager the two outputs keep their old values, so callers give
    // them a start value, as ReplaceObj and BindClass do with -1, and go by the returned bool.
    bool FindGfxEntry(const YStr& p_krAlias, int32_t& po_riSet, int32_t& po_riEntry) const override
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        ZEM::CGfxMgrBase* pxGfx = pxMgr != nullptr ? pxMgr->GetServices().GetGfxMgr() : nullptr;
        return pxGfx != nullptr && pxGfx->FindGraphicSetEntry(p_krAlias, po_riSet, po_riEntry);
    }
    YStr GetEntryAlias(int32_t p_iSet, int32_t p_iEntry) const override
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        ZEM::CGfxMgrBase* pxGfx = pxMgr != nullptr ? pxMgr->GetServices().GetGfxMgr() : nullptr;
        // The set index has to be checked before GetSet is called with it. With 4 sets, 0 to 3
        // pass, while -1 and 4 give an empty string.
        if (pxGfx == nullptr || p_iSet < 0 || p_iSet >= pxGfx->NumSets()) {
            return YStr();
        }
        const ZEM::CGfxSet& krSet = pxGfx->GetSet(p_iSet);
        return p_iEntry >= 0 && static_cast<size_t>(p_iEntry) < krSet.m_axEntries.size()
                   ? krSet.m_axEntries[static_cast<size_t>(p_iEntry)].m_sAlias
                   : YStr();
    }
    // Goes by the object's class name and not by its current entry, so an object given another
    // entry through SetGfxEntry still reports the alias that its class names.
    YStr GetClassGfxAlias(CClntHndl p_xObj) const override
    {
        const ZEM::CObjClassData* pkData = FindClass(GetClassName(p_xObj));
        return pkData != nullptr ? pkData->m_sGfx : YStr();
    }

    int32_t GetNumLinks(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetNumLinks() : 0;
    }
    // The outputs are meaningful only when true is returned; with a dead handle they are not
    // touched.
    bool GetLinkLocal(CClntHndl p_xObj, int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot,
                      uint32_t& po_rdwCode) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr && pkObj->GetLinkLocal(p_iIndex, po_rvPos, po_rxRot, po_rdwCode);
    }
    int32_t GetLinkID(CClntHndl p_xObj, uint32_t p_dwCode) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return pkObj != nullptr ? pkObj->GetLinkID(p_dwCode) : -1;
    }
    // Returns copies of the child handles with their link indices, so the caller may unlink or
    // delete children while walking the result.
    std::vector<cln::SeqObjChild> GetChildren(CClntHndl p_xObj) const override
    {
        std::vector<cln::SeqObjChild> vxChildren;
        const CObj* pkObj = SeqObj(p_xObj);
        if (pkObj == nullptr) {
            return vxChildren;
        }
        for (const CClntHndl xChild : pkObj->GetChildren()) {
            const CObj* pkChild = xChild.GetObj();
            const cln::CObjLinkRecord* pkLink = pkChild != nullptr ? pkChild->GetLinkRecord() : nullptr;
            // The parent's list alone is not enough: the child must still resolve and its own link
            // record must name this object as the parent. A child that is listed here but linked
            // elsewhere is left out.
            if (pkLink != nullptr && pkLink->m_iParent == p_xObj.AsInt()) {
                vxChildren.push_back({xChild, pkLink->m_iLinkIndex});
            }
        }
        return vxChildren;
    }
    // Both ends must resolve before anything is linked, because the child is passed on by
    // reference and has to exist.
    bool LinkTo(CClntHndl p_xParent, int32_t p_iLinkIndex, CClntHndl p_xChild) override
    {
        CObj* pxParent = SeqObj(p_xParent);
        CObj* pxChild = SeqObj(p_xChild);
        return pxParent != nullptr && pxChild != nullptr && pxParent->LinkTo(p_iLinkIndex, *pxChild);
    }
    void Unlink(CClntHndl p_xObj) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->Unlink();
        }
    }
    bool GetLinkRecord(CClntHndl p_xObj, cln::CObjLinkRecord& po_rxRecord) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const cln::CObjLinkRecord* pkLink = pkObj != nullptr ? pkObj->GetLinkRecord() : nullptr;
        if (pkLink != nullptr) {
            // The record is copied out, so changing the copy does not change the link; new values
            // go back through SetLinkValues. Without a link the output stays as it was.
            po_rxRecord = *pkLink;
        }
        return pkLink != nullptr;
    }
    void SetLinkValues(CClntHndl p_xObj, const cln::CObjLinkRecord& p_krValues) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetLinkValues(p_krValues);
        }
    }
    bool LinkGfx(CClntHndl p_xObj, int32_t p_iLinkIndex, const YStr& p_krAlias) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        return pxObj != nullptr && pxObj->LinkGfx(p_iLinkIndex, p_krAlias);
    }
    // Gives a copy of the table, which can be edited freely and takes effect only when it is
    // passed to SetAttachments. An object without a table and a dead handle both give an empty
    // list.
    std::vector<cln::TObjAttachedGfx> GetAttachments(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const std::vector<cln::TObjAttachedGfx>* pkTable = pkObj != nullptr ? pkObj->GetAttachedGfx() : nullptr;
        return pkTable != nullptr ? *pkTable : std::vector<cln::TObjAttachedGfx>();
    }
    void SetAttachments(CClntHndl p_xObj, const std::vector<cln::TObjAttachedGfx>& p_krvxTable) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetLinkDescs(p_krvxTable);
        }
    }
    YStr GetGfxAlias(int32_t p_iGfxID) const override
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        const cln::IObjDescSource* pkDescs = pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
        return pkDescs != nullptr ? pkDescs->GetGfxAlias(p_iGfxID) : YStr();
    }
    // The opposite direction of GetGfxAlias: the alias is resolved to an entry first, and the
    // description source then gives the id of that entry.
    int32_t GetAliasGfxID(const YStr& p_krAlias) const override
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        const cln::IObjDescSource* pkDescs = pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
        const ZEM::CGfxSetEntry* pkEntry = pkDescs != nullptr ? pkDescs->FindEntry(p_krAlias) : nullptr;
        // An entry can only have come from the description source, so a non-null entry means that
        // pkDescs is non-null as well.
        return pkEntry != nullptr ? pkDescs->GetEntryGfxID(*pkEntry) : -1;
    }

    // The index is a position among the parts of the object's graphic-set entry. GetAnimFrames
    // checks it against the count in the object description instead, so an index found here can
    // still give -1 there.
    int32_t FindAnim(CClntHndl p_xObj, const YStr& p_krName) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        return SeqEntryAnim(pkObj != nullptr ? pkObj->GetGraphicSetEntry() : nullptr, p_krName);
    }
    int32_t GetAnimFrames(CClntHndl p_xObj, int32_t p_iIndex) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const cln::IObjDesc* pkDesc = pkObj != nullptr ? pkObj->GetObjDesc() : nullptr;
        // Valid indices run from 0 to one below the count: with 3 animations, 2 is passed on and 3
        // gives -1. The -1 that FindAnim returns for an unknown name may therefore be passed in
        // directly.
        return pkDesc != nullptr && p_iIndex >= 0 && p_iIndex < pkDesc->NumAnims() ? pkDesc->GetAnimFrames(p_iIndex)
                                                                                   : -1;
    }
    int32_t FindAliasAnim(const YStr& p_krAlias, const YStr& p_krName) const override
    {
        return SeqEntryAnim(SeqAliasEntry(p_krAlias), p_krName);
    }
    // Reverses FindAliasAnim as long as the part names are unique; with duplicate names, a later
    // index gives a name that leads back to the first one.
    YStr GetAliasAnimName(const YStr& p_krAlias, int32_t p_iIndex) const override
    {
        const ZEM::CGfxSetEntry* pkEntry = SeqAliasEntry(p_krAlias);
        return pkEntry != nullptr && p_iIndex >= 0 && p_iIndex < static_cast<int32_t>(pkEntry->m_axParts.size())
                   ? pkEntry->m_axParts[static_cast<size_t>(p_iIndex)].m_sName
                   : YStr();
    }
    int32_t GetAliasAnimFrames(const YStr& p_krAlias, int32_t p_iIndex) const override
    {
        const ZEM::CGfxSetEntry* pkEntry = SeqAliasEntry(p_krAlias);
        CObjMgr* pxMgr = CObjMgr::Get();
        const cln::IObjDescSource* pkDescs = pxMgr != nullptr ? pxMgr->GetServices().GetObjDescs() : nullptr;
        // Frame counts are held by the description and not by the entry, so the path is alias to
        // entry, entry to graphics id, id to description. A gap in the chain ends in -1.
        const cln::IObjDesc* pkDesc =
            pkEntry != nullptr && pkDescs != nullptr ? pkDescs->GetDesc(pkDescs->GetEntryGfxID(*pkEntry)) : nullptr;
        return pkDesc != nullptr && p_iIndex >= 0 && p_iIndex < pkDesc->NumAnims() ? pkDesc->GetAnimFrames(p_iIndex)
                                                                                   : -1;
    }
    // The controller is a member of the graphics instance, so the pointer is good only as long as
    // that instance lives, and must be fetched again once the instance has been replaced.
    Vesk::CAnimCtrl* GetAnimCtrl(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        cln::CObjGfxInstance* pxInst = pxObj != nullptr ? pxObj->UseGfxInstance() : nullptr;
        return pxInst != nullptr ? &pxInst->m_xCtrl : nullptr;
    }
    Vesk::IFaceAnimSet* GetFaceTracks(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        if (pxObj == nullptr || pxObj->UseGfxInstance() == nullptr) {
            return nullptr;
        }
        // There is one list for all objects, so this call redirects a pointer returned earlier.
        // Asking for object A and then for object B leaves both pointers working on B; finish with
        // one object before asking for the next.
        m_xFaceTracks.Bind(p_xObj);
        return &m_xFaceTracks;
    }
    void ClearFaceTracks(CClntHndl p_xObj) override
    {
        // Uses a list of its own so that m_xFaceTracks stays bound to the object it was last
        // handed out for, and a caller still working with that one is not redirected.
        cln::CObjFaceTracks xTracks;
        xTracks.Bind(p_xObj);
        xTracks.Clear();
    }
    const Vesk::CGFXAnimBinding* GetAnimRecord(CClntHndl p_xObj, int32_t p_iIndex) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const cln::IObjDesc* pkDesc = pkObj != nullptr ? pkObj->GetObjDesc() : nullptr;
        return pkDesc != nullptr ? pkDesc->GetAnimRecord(p_iIndex) : nullptr;
    }
    // Points at the paths held for the object, so edits act on them directly and the pointer must
    // not outlive the object.
    ZEM::CVisPathList* GetPathList(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        return pxObj != nullptr ? &pxObj->UsePaths() : nullptr;
    }
    // Names keep the order of the entry's parts, so the position in this list is the index that
    // the other animation calls expect.
    std::vector<YStr> GetAnimNames(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const ZEM::CGfxSetEntry* pkEntry = pkObj != nullptr ? pkObj->GetGraphicSetEntry() : nullptr;
        std::vector<YStr> vsNames;
        if (pkEntry != nullptr) {
            for (const ZEM::CGfxSetPart& krPart : pkEntry->m_axParts) {
                vsNames.push_back(krPart.m_sName);
            }
        }
        return vsNames;
    }
    bool GetAnimPhases(CClntHndl p_xObj, int32_t p_iIndex, cln::SeqAnimPhases& po_rxPhases) const override
    {
        const Vesk::CGFXAnimBinding* pkRecord = GetAnimRecord(p_xObj, p_iIndex);
        // Starts zeroed, so a field that the query does not fill in reads as 0 and not as leftover
        // memory.
        Vesk::SAnimPhaseInfo xInfo{};
        if (pkRecord == nullptr || !Vesk::CGeneralObject::QueryComponentInfo(*pkRecord, xInfo)) {
            return false;
        }
        // The output is written only after the query has succeeded; on false the caller's values
        // are unchanged.
        po_rxPhases.m_iLoopStart = xInfo.m_iLoopStart;
        po_rxPhases.m_iLoopEnd = xInfo.m_iLoopEnd;
        for (int32_t i = 0; i < 3; ++i) {
            po_rxPhases.m_afValues[i] = xInfo.m_afSpeed[i];
        }
        return true;
    }
    // The entry's description records: their first four fields are the
    // locomotion animations of speeds 1 to 4, their 32-bit value the set's
    // code.
    std::vector<cln::SeqWalkSet> GetWalkSets(CClntHndl p_xObj) const override
    {
        const CObj* pkObj = SeqObj(p_xObj);
        const ZEM::CGfxSetEntry* pkEntry = pkObj != nullptr ? pkObj->GetGraphicSetEntry() : nullptr;
        std::vector<cln::SeqWalkSet> vxSets;
        if (pkEntry == nullptr) {
            return vxSets;
        }
        for (const ZEM::CGfxSetFrame& krRecord : pkEntry->m_axFrames) {
            cln::SeqWalkSet xSet;
            for (int32_t i = 0; i < 4; ++i) {
                // The four animations lie side by side from kiLocomotion on: i = 0 is the one for
                // speed 1 and i = 3 the one for speed 4.
                xSet.m_aiAnims[i] = krRecord.m_aiValues[cln::TObjAnimFields::kiLocomotion + i];
            }
            // The signed value is kept bit for bit as an unsigned code, so a stored -1 comes out
            // as 0xFFFFFFFF.
            xSet.m_dwCode = static_cast<uint32_t>(krRecord.m_iValue);
            vxSets.push_back(xSet);
        }
        return vxSets;
    }
    void FollowPath(CClntHndl p_xObj, double p_fTime) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->FollowPath(p_fTime);
        }
    }
    void PoseAt(CClntHndl p_xObj, double p_fTime) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        cln::CObjGfxInstance* pxInst = pxObj != nullptr ? pxObj->UseGfxInstance() : nullptr;
        // A non-null instance can only come from a non-null object, so pxObj needs no test of its
        // own below.
        if (pxInst != nullptr) {
            // The time of the last step is overwritten before AnimateAt runs, so a jump backwards
            // or to the same time starts from -1 and not from wherever the object was animated
            // last.
            pxInst->m_fLastStep = -1.0;
            pxObj->AnimateAt(p_fTime);
        }
    }
    void SetAnim(CClntHndl p_xObj, const YStr& p_krName, int32_t p_iMode, int32_t p_iFrame) override
    {
        if (CObj* pxObj = SeqObj(p_xObj)) {
            pxObj->SetAnim(p_krName, p_iMode, p_iFrame);
        }
    }
    YStr GetCurrentAnimName(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        return pxObj != nullptr ? pxObj->GetCurrentAnimName() : YStr();
    }
    int32_t GetCurrentAnimMode(CClntHndl p_xObj) override
    {
        CObj* pxObj = SeqObj(p_xObj);
        return pxObj != nullptr ? pxObj->GetCurrentAnimMode() : 0;
    }

    // The object is made at the origin with a default rotation; callers position it afterwards,
    // for example with SetPlace. Unlike CreateActorObj, this leaves the class to the manager and
    // reports failure just by an empty handle.
    CClntHndl CreateObj(const YStr& p_krClass, const CGuid& p_krGuid) override
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        CObj* pxObj =
            pxMgr != nullptr ? pxMgr->CreateTempObj(p_krClass, p_krGuid, Vec3(0.0f, 0.0f, 0.0f), Quat()) : nullptr;
        return pxObj != nullptr ? pxObj->GetHandle() : CClntHndl();
    }
    void DeleteObj(CClntHndl p_xObj) override
    {
        if (CObjMgr* pxMgr = CObjMgr::Get()) {
            pxMgr->DeleteObj(p_xObj);
        }
    }

    // The object is registered before its class is looked up. With NoClass or NoGfx it therefore
    // exists and po_rxObj names it, so the caller has to keep or delete it; only Failed comes with
    // an empty handle.
    EActorObj CreateActorObj(const CGuid& p_krGuid, uint32_t p_dwType, const YStr& p_krName, const YStr& p_krClass,
                             CClntHndl& po_rxObj) override
    {
        po_rxObj = CClntHndl();
        CObjMgr* pxMgr = CObjMgr::Get();
        if (pxMgr == nullptr) {
            return EActorObj::Failed;
        }
        CObj* pxObj = NewObj(p_krGuid, p_dwType, p_krName);
        // An object that was not taken in has no handle to delete it by and still belongs to this
        // method, which therefore destroys it directly.
        if (pxMgr->AddObj(pxObj).AsInt() == CClntHndl::kiNone) {
            pxObj->Destroy();
            return EActorObj::Failed;
        }
        // The client mark is merged into the flags the object already has, because the setter
        // replaces the whole word.
        pxObj->SetFlagsQuiet(pxObj->GetFlags() | kdwMadeByClient);
        po_rxObj = pxObj->GetHandle();
        return BindClass(*pxObj, p_krClass);
    }
    // Class and graphics are looked up before anything changes, so a bad class name leaves the old
    // object and its handle intact. Just the GUID, type and name are carried over; whatever else
    // the caller wants to keep, such as the place or links, it must read before this call, since
    // the old object is then deleted.
    EActorObj ReplaceObj(CClntHndl p_xOld, const YStr& p_krClass, CClntHndl& po_rxNew) override
    {
        po_rxNew = CClntHndl();
        CObjMgr* pxMgr = CObjMgr::Get();
        CObj* pxOld = SeqObj(p_xOld);
        if (pxMgr == nullptr || pxOld == nullptr) {
            return EActorObj::Failed;
        }
        ZEM::CObjClassData* pxData = FindClass(p_krClass);
        int32_t iSet = -1;
        int32_t iEntry = -1;
        if (pxData == nullptr) {
            return EActorObj::NoClass;
        }
        if (!FindGfxEntry(pxData->m_sGfx, iSet, iEntry)) {
            return EActorObj::NoGfx;
        }
        CObj* pxNew = NewObj(pxOld->GetGuid(), pxOld->GetType(), pxOld->GetName());
        // On this failure the method returns before the old object is given a new GUID or deleted.
        if (pxMgr->AddObj(pxNew).AsInt() == CClntHndl::kiNone) {
            pxNew->Destroy();
            return EActorObj::Failed;
        }
        // Both share the GUID's entry, which now names the new object; the
        // old one's removal would take the entry with it.
        pxOld->SetGuid(CGuid());
        pxMgr->DeleteObj(p_xOld);
        po_rxNew = pxNew->GetHandle();
        // The class and its graphics were already found above, so this second lookup is expected
        // to end in Made.
        return BindClass(*pxNew, p_krClass);
    }
    // Collects handles, not pointers, so the caller can delete or replace objects while going
    // through the result. An empty class name or region means no restriction by it.
    std::vector<CClntHndl> QueryObjs(const YStr& p_krClass, const YStr& p_krRegion, int32_t p_iOwner) override
    {
        std::vector<CClntHndl> vxFound;
        CObjMgr* pxMgr = CObjMgr::Get();
        if (pxMgr == nullptr) {
            return vxFound;
        }
        // An owner of -2 accepts every owner, while other numbers, -1 included, must match
        // exactly: 3 keeps only objects whose owner is 3. Objects being deleted are left out
        // whatever the filters say.
        auto fnKeep = [&](CObj& p_rxObj) {
            if (!p_rxObj.HasState(CObj::kdwStateDeleting) &&
                (p_krClass.IsEmpty() || p_rxObj.GetClassName() == p_krClass) &&
                (p_iOwner == -2 || p_rxObj.GetOwner() == p_iOwner)) {
                vxFound.push_back(p_rxObj.GetHandle());
            }
        };
        if (!p_krRegion.IsEmpty()) {
            for (const CClntHndl xObj : cln::QueryRegionObjs(p_krRegion)) {
                // The region query delivers handles, so each is resolved again and one that no
                // longer leads to an object is skipped.
                if (CObj* pxObj = xObj.GetObj()) {
                    fnKeep(*pxObj);
                }
            }
            return vxFound;
        }
        // Without a region, all the objects the manager iterates over are tested. The filter only
        // reads them and notes handles, so nothing is added or removed during the walk.
        int32_t iIter = pxMgr->BeginIter();
        CObj* pxObj = nullptr;
        while (pxMgr->GetNextObj(iIter, pxObj)) {
            fnKeep(*pxObj);
        }
        return vxFound;
    }

    int32_t GetWallPart(const YStr& p_krClass) const override { return cln::WallPartOfClass(p_krClass); }

private:
    // Returns a bare, unregistered object that the caller must either pass to AddObj or destroy.
    // The GUID is set here, ahead of registration, because the manager finds objects by it.
    static CObj* NewObj(const CGuid& p_krGuid, uint32_t p_dwType, const YStr& p_krName)
    {
        CObj* pxObj = new CObj();
        pxObj->SetGuid(p_krGuid);
        pxObj->SetType(p_dwType);
        pxObj->SetName(p_krName);
        return pxObj;
    }
    // Null covers several cases alike: no manager, no class manager, an unknown class, or a class
    // node without data. The data belongs to the class manager's side and is not to be freed by
    // the caller.
    static ZEM::CObjClassData* FindClass(const YStr& p_krClass)
    {
        CObjMgr* pxMgr = CObjMgr::Get();
        ZEM::CObjClassMgrBase* pxClasses = pxMgr != nullptr ? pxMgr->GetServices().GetClassMgr() : nullptr;
        ZEM::CClassNode* pxNode = pxClasses != nullptr ? pxClasses->FindClassNode(p_krClass) : nullptr;
        return pxNode != nullptr ? pxNode->GetClassData() : nullptr;
    }
    // The class's id and graphic-set entry.
    EActorObj BindClass(CObj& p_rxObj, const YStr& p_krClass) const
    {
        ZEM::CObjClassData* pxData = FindClass(p_krClass);
        if (pxData == nullptr) {
            return EActorObj::NoClass;
        }
        // Set before the graphics lookup, so an object that ends in NoGfx still has its class and
        // lacks only its graphic.
        p_rxObj.SetClassID(pxData->m_iClassID);
        int32_t iSet = -1;
        int32_t iEntry = -1;
        if (!FindGfxEntry(pxData->m_sGfx, iSet, iEntry)) {
            return EActorObj::NoGfx;
        }
        p_rxObj.SetGfxPair(iSet, iEntry);
        return EActorObj::Made;
    }

    // Object flag bit 1: made by the client, unknown to the server.
    static constexpr uint32_t kdwMadeByClient = 0x2;
    // The list handed out last, bound to that object.
    cln::CObjFaceTracks m_xFaceTracks;
};

// Replacement for the built-in implementation; null means the built-in one is used. The pointer is
// not owned here.
cln::ISeqActorObj* g_pxSeqActorObj = nullptr;

}  // namespace

namespace cln {

// The pointer is consulted on each call, so a replacement takes effect for later calls only; a
// reference kept from before still leads to the earlier implementation. The built-in object is
// created on the first call and lives until the program ends.
ISeqActorObj& SeqActorObj()
{
    static SeqActorObjCObj s_xObjs;
    return g_pxSeqActorObj != nullptr ? *g_pxSeqActorObj : s_xObjs;
}

// Returns the previous replacement so the caller can put it back later; null restores the built-in
// implementation. The caller must keep its object alive while it is installed.
ISeqActorObj* SetSeqActorObj(ISeqActorObj* p_pxObjs)
{
    ISeqActorObj* pxOld = g_pxSeqActorObj;
    g_pxSeqActorObj = p_pxObjs;
    return pxOld;
}

}  // namespace cln
