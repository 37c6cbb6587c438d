/*
 * Turns what hangs on an actor object, both attached graphics and linked child objects, into a
 * tree of SeqPresetEntry values, and builds such a tree on an object again. SeqCollectLinkEntries
 * goes from object to entries and SeqCreateLinkedObjects from entries to objects; both work down
 * through the children of children. The DoYArc functions carry the same tree through an archive,
 * with one code path for reading and writing. Link points are kept by identifier and graphics by
 * alias name, so indices are looked up afresh when the tree is built.
 */
#include "clnSeq/clnActorPreset.h"

#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace {

constexpr size_t kiSeqMostAttached = 16;

// The bytes pass through a local copy so that one DoData call serves both directions. The GUID
// changes only if the archive is still reading afterwards, so a read that stops leaves it as it
// was.
void SeqDoYArcGuid(YArc& p_rxArc, CGuid& p_rxGuid)
{
    uint8_t aiBytes[CGuid::kiBytes];
    std::memcpy(aiBytes, p_rxGuid.GetBytes(), sizeof aiBytes);
    p_rxArc.DoData(aiBytes, sizeof aiBytes);
    if (p_rxArc.Reading()) {
        p_rxGuid.SetBytes(aiBytes);
    }
}

// Resolves the names of an attached-graphic entry to indices and appends the result to the list,
// which SeqCreateLinkedObjects hands over in one go. An alias that is not known is left out
// without a message.
void SeqAttachEntry(const SeqPresetEntry& p_krEntry, int32_t p_iLinkIndex,
                    std::vector<cln::TObjAttachedGfx>& p_rvxAttached)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    const int32_t iGfxID = rxObjs.GetAliasGfxID(p_krEntry.m_sGfxSet);
    if (iGfxID < 0) {
        return;
    }
    // Checked after the alias, so an unknown graphic neither uses up a place nor logs this
    // warning. With 16 graphics in the list, the seventeenth is dropped.
    if (p_rvxAttached.size() >= kiSeqMostAttached) {
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogWarn, "attached graphic '%s' skipped: at most %d per object",
                      p_krEntry.m_sGfxSet.c_str(), static_cast<int>(kiSeqMostAttached));
        return;
    }
    // -1 stands for no animation; SeqCollectLinkEntries turns a negative index back into an empty
    // name.
    const int32_t iAnim =
        p_krEntry.m_sAnim.IsEmpty() ? -1 : rxObjs.FindAliasAnim(p_krEntry.m_sGfxSet, p_krEntry.m_sAnim);
    p_rvxAttached.push_back({p_krEntry.m_dwLinkPoint, iGfxID, p_iLinkIndex, iAnim});
}

// Finds or creates the child, links it, dresses it and then calls SeqCreateLinkedObjects for what
// hangs on it, so the two functions recurse through each other.
void SeqLinkChildEntry(CClntHndl p_xParent, const SeqPresetEntry& p_krEntry, int32_t p_iLinkIndex,
                       std::vector<CClntHndl>& p_rvxCreated, bool p_bNewGuids)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    // Fresh GUIDs let the same entries be built several times side by side. With the stored GUID,
    // an object that already exists under it is linked again instead of being created twice.
    const CGuid xGuid = p_bNewGuids ? cln::SeqNewGuid() : p_krEntry.m_xChildGuid;
    CClntHndl xChild = rxObjs.Find(xGuid);
    if (!rxObjs.Exists(xChild)) {
        xChild = rxObjs.CreateObj(p_krEntry.m_sChildClass, xGuid);
        if (!rxObjs.Exists(xChild)) {
            YLogHook::Log(cln::kpkSeqActorChannel, kiLogWarn, "linked object of class '%s' not created",
                          p_krEntry.m_sChildClass.c_str());
            return;
        }
        // Only objects created here are listed, not ones that were found. The child is listed
        // before it is linked, so the caller learns of it even when LinkTo fails.
        p_rvxCreated.push_back(xChild);
    }
    // The owner comes from the parent, as entries store none.
    rxObjs.SetOwner(xChild, rxObjs.GetPlace(p_xParent).m_iOwner);
    if (!rxObjs.LinkTo(p_xParent, p_iLinkIndex, xChild)) {
        return;
    }
    cln::CObjLinkRecord xValues;
    // Values 0 to 2 are the offset and 3 is the single link value; SeqCollectLinkEntries fills
    // them in the same order.
    xValues.m_vOffset = Vec3(p_krEntry.m_afLinkValues[0], p_krEntry.m_afLinkValues[1], p_krEntry.m_afLinkValues[2]);
    xValues.m_fValue = p_krEntry.m_afLinkValues[3];
    xValues.m_byFlags = p_krEntry.m_byLinkFlags;
    rxObjs.SetLinkValues(xChild, xValues);
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (!p_krEntry.m_sGfxSet.IsEmpty() && rxObjs.FindGfxEntry(p_krEntry.m_sGfxSet, iSet, iEntry)) {
        rxObjs.SetGfxEntry(xChild, iSet, iEntry);
    }
    if (!p_krEntry.m_sAnim.IsEmpty()) {
        rxObjs.SetAnim(xChild, p_krEntry.m_sAnim, p_krEntry.m_iAnimMode, 0);
    }
    // Needed even without children: the call makes the child's graphic instance anew, after
    // SetGfxEntry has chosen its graphic.
    cln::SeqCreateLinkedObjects(xChild, p_krEntry.m_vxChildren, p_rvxCreated, p_bNewGuids);
}

}  // namespace

void SeqPresetEntry::DoYArc(YArc& p_rxArc, int32_t p_iDepth)
{
    // Depths 0 to kiMostDepth - 1 pass. Beyond that the archive is dropped, which bounds the
    // recursion whatever nesting a file claims.
    if (p_iDepth >= kiMostDepth) {
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogError, "link entries nest deeper than %d", kiMostDepth);
        p_rxArc.Drop();
        return;
    }
    // Writing stores these constants; reading replaces them with the file's numbers, which then
    // decide which of the trailing fields are present.
    uint32_t iVersion = kiVersion;
    uint32_t iInner = kiInnerVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_iKind);
    ::DoYArc(p_rxArc, m_dwLinkPoint);
    ::DoYArc(p_rxArc, m_sGfxSet);
    ::DoYArc(p_rxArc, iInner);
    SeqDoYArcGuid(p_rxArc, m_xChildGuid);
    ::DoYArc(p_rxArc, m_sChildClass);
    for (float& rfValue : m_afLinkValues) {
        ::DoYArc(p_rxArc, rfValue);
    }
    ::DoYArc(p_rxArc, m_byLinkFlags);
    // The nested entries lie in the middle of the record, before the mode and the animation name.
    // Moving this call would break the layout of existing files.
    SeqDoYArcEntries(p_rxArc, m_vxChildren, p_iDepth + 1);
    // The two trailing fields depend on different versions: the mode on the inner one, the name on
    // the outer one. A field missing from an older file keeps its default.
    if (iInner >= 1) {
        ::DoYArc(p_rxArc, m_iAnimMode);
    }
    if (iVersion >= 1) {
        ::DoYArc(p_rxArc, m_sAnim);
    }
}

void SeqDoYArcEntries(YArc& p_rxArc, std::vector<SeqPresetEntry>& p_rvxEntries, int32_t p_iDepth)
{
    uint32_t iCount = static_cast<uint32_t>(p_rvxEntries.size());
    ::DoYArc(p_rxArc, iCount);
    if (!p_rxArc.Reading()) {
        for (SeqPresetEntry& rxEntry : p_rvxEntries) {
            rxEntry.DoYArc(p_rxArc, p_iDepth);
        }
        return;
    }
    p_rvxEntries.clear();
    // The list grows entry by entry and the loop ends once the archive stops reading, so a count
    // larger than the data is not used as an allocation size.
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        p_rvxEntries.emplace_back();
        p_rvxEntries.back().DoYArc(p_rxArc, p_iDepth);
    }
}

namespace cln {

// Rebuilds the parent's graphic instance and then hangs the entries on it. Handles of newly
// created objects at every level are added to p_rvxCreated.
void SeqCreateLinkedObjects(CClntHndl p_xParent, const std::vector<SeqPresetEntry>& p_krvxEntries,
                            std::vector<CClntHndl>& p_rvxCreated, bool p_bNewGuids)
{
    ISeqActorObj& rxObjs = SeqActorObj();
    rxObjs.ReleaseGfxParts(p_xParent);
    rxObjs.CreateGfxInstance(p_xParent);
    std::vector<TObjAttachedGfx> vxAttached;
    for (const SeqPresetEntry& krEntry : p_krvxEntries) {
        const int32_t iLinkIndex = rxObjs.GetLinkID(p_xParent, krEntry.m_dwLinkPoint);
        // A link point the parent does not have skips the entry together with everything nested in
        // it.
        if (iLinkIndex < 0) {
            continue;
        }
        if (krEntry.m_iKind == SeqPresetEntry::kiAttachedGfx) {
            SeqAttachEntry(krEntry, iLinkIndex, vxAttached);
        } else if (krEntry.m_iKind == SeqPresetEntry::kiLinkedObj) {
            SeqLinkChildEntry(p_xParent, krEntry, iLinkIndex, p_rvxCreated, p_bNewGuids);
        }
    }
    // Called even when the list is empty, so the parent is given exactly the graphics of these
    // entries.
    rxObjs.SetAttachments(p_xParent, vxAttached);
}

// Appends to the list without clearing it; the recursion passes each child's own, still empty
// list.
void SeqCollectLinkEntries(CClntHndl p_xObj, std::vector<SeqPresetEntry>& p_rvxEntries)
{
    ISeqActorObj& rxObjs = SeqActorObj();
    for (const TObjAttachedGfx& krGfx : rxObjs.GetAttachments(p_xObj)) {
        const YStr sAlias = rxObjs.GetGfxAlias(krGfx.m_iGfxID);
        // Entries refer to graphics by alias, so one without an alias could not be found again
        // when building.
        if (sAlias.IsEmpty()) {
            continue;
        }
        SeqPresetEntry xEntry;
        xEntry.m_iKind = SeqPresetEntry::kiAttachedGfx;
        xEntry.m_sGfxSet = sAlias;
        xEntry.m_dwLinkPoint = krGfx.m_dwLinkId;
        // An identifier of 0 counts as not set and is fetched through the link index. Position and
        // rotation are only by-products of that call.
        if (xEntry.m_dwLinkPoint == 0) {
            Vec3 vPos;
            Quat xRot;
            rxObjs.GetLinkLocal(p_xObj, krGfx.m_iLinkIndex, vPos, xRot, xEntry.m_dwLinkPoint);
        }
        xEntry.m_sAnim = krGfx.m_iAnimIndex >= 0 ? rxObjs.GetAliasAnimName(sAlias, krGfx.m_iAnimIndex) : YStr();
        p_rvxEntries.push_back(xEntry);
    }
    const int32_t iLinks = rxObjs.GetNumLinks(p_xObj);
    for (const SeqObjChild& krChild : rxObjs.GetChildren(p_xObj)) {
        // -1 is allowed besides the real links: with 5 links, -1 to 4 pass.
        if (krChild.m_iLinkIndex < -1 || krChild.m_iLinkIndex >= iLinks) {
            continue;
        }
        SeqPresetEntry xEntry;
        xEntry.m_iKind = SeqPresetEntry::kiLinkedObj;
        Vec3 vPos;
        Quat xRot;
        rxObjs.GetLinkLocal(p_xObj, krChild.m_iLinkIndex, vPos, xRot, xEntry.m_dwLinkPoint);
        int32_t iSet = -1;
        int32_t iEntry = -1;
        rxObjs.GetGfxEntry(krChild.m_xHandle, iSet, iEntry);
        xEntry.m_sGfxSet = rxObjs.GetEntryAlias(iSet, iEntry);
        xEntry.m_sChildClass = rxObjs.GetClassName(krChild.m_xHandle);
        xEntry.m_xChildGuid = rxObjs.GetGuid(krChild.m_xHandle);
        CObjLinkRecord xLink;
        // A child without a link record keeps the entry's default values and flags.
        if (rxObjs.GetLinkRecord(krChild.m_xHandle, xLink)) {
            xEntry.m_afLinkValues[0] = xLink.m_vOffset.x;
            xEntry.m_afLinkValues[1] = xLink.m_vOffset.y;
            xEntry.m_afLinkValues[2] = xLink.m_vOffset.z;
            xEntry.m_afLinkValues[3] = xLink.m_fValue;
            xEntry.m_byLinkFlags = xLink.m_byFlags;
        }
        xEntry.m_sAnim = rxObjs.GetCurrentAnimName(krChild.m_xHandle);
        if (!xEntry.m_sAnim.IsEmpty()) {
            xEntry.m_iAnimMode = rxObjs.GetCurrentAnimMode(krChild.m_xHandle);
        }
        SeqCollectLinkEntries(krChild.m_xHandle, xEntry.m_vxChildren);
        // Moved, not copied, because the entry may hold a whole subtree by now.
        p_rvxEntries.push_back(std::move(xEntry));
    }
}

}  // namespace cln

// Takes class, flags, scale, owner and everything hung on the object. Position and rotation are
// not part of a preset.
void CActorPreset::InitFromObject(CClntHndl p_xObj)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    m_sClass = rxObjs.GetClassName(p_xObj);
    m_dwFlags = rxObjs.GetFlags(p_xObj);
    m_dwFlags2 = rxObjs.GetFlags2(p_xObj);
    const cln::SeqObjPlace xPlace = rxObjs.GetPlace(p_xObj);
    m_fScale = xPlace.m_fScale;
    m_iOwner = xPlace.m_iOwner;
    m_vxEntries.clear();
    cln::SeqCollectLinkEntries(p_xObj, m_vxEntries);
}

void CActorPreset::DoYArc(YArc& p_rxArc)
{
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sClass);
    ::DoYArc(p_rxArc, m_dwFlags);
    ::DoYArc(p_rxArc, m_dwFlags2);
    ::DoYArc(p_rxArc, m_fScale);
    ::DoYArc(p_rxArc, m_iOwner);
    // The top entries start at depth 0, from which the nesting limit counts.
    SeqDoYArcEntries(p_rxArc, m_vxEntries, 0);
}
