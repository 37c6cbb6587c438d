/*
 * Reads and writes the records of a sequence actor: a header with identity and attributes, and a
 * body with the items and the start placement. The archive decides the direction, so the order of
 * the calls is the file layout. Each record begins with a version, and on reading the version
 * found there selects the fields that follow. After a body has been read, the items are sorted,
 * told that they are attached, and the actor is rebuilt at its start.
 */
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqElement.h"
#include "clnSeq/clnSeqFactory.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"
#include "zem/zemObjClassMgrBase.h"

#include <cstring>

namespace {

void SeqDoYArcVec(YArc& p_rxArc, Vec3& p_rvValue)
{
    ::DoYArc(p_rxArc, p_rvValue.x);
    ::DoYArc(p_rxArc, p_rvValue.y);
    ::DoYArc(p_rxArc, p_rvValue.z);
}

void SeqDoYArcQuat(YArc& p_rxArc, Quat& p_rxValue)
{
    ::DoYArc(p_rxArc, p_rxValue.x);
    ::DoYArc(p_rxArc, p_rxValue.y);
    ::DoYArc(p_rxArc, p_rxValue.z);
    ::DoYArc(p_rxArc, p_rxValue.w);
}

// Steps over words of older layouts whose values are no longer kept, so that the next field is
// read from the right place.
void SeqSkipWords(YArc& p_rxArc, int32_t p_iWords)
{
    for (int32_t i = 0; i < p_iWords; ++i) {
        uint32_t dwDropped = 0;
        ::DoYArc(p_rxArc, dwDropped);
    }
}

// An empty set bound to the object class keys of the type.
std::unique_ptr<ZEM::CAttribs> SeqActorAttribsFor(uint32_t p_dwType)
{
    auto pxAttribs = std::make_unique<ZEM::CAttribs>();
    CObjMgr* pxMgr = CObjMgr::Get();
    ZEM::CObjClassMgrBase* pxClasses = pxMgr != nullptr ? pxMgr->GetServices().GetClassMgr() : nullptr;
    // Without an object or class manager the set stays unbound, but the caller still gets one and
    // may use it without a null check.
    if (pxClasses != nullptr) {
        pxAttribs->SetKeyMgr(&pxClasses->GetKeyMgr(), p_dwType);
    }
    return pxAttribs;
}

}  // namespace

// Has a version of its own, apart from that of the actor body; m_dwStartLink is present from
// version 1 on.
void SeqStartPlacement::DoYArc(YArc& p_rxArc)
{
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    SeqDoYArcVec(p_rxArc, m_vPos);
    SeqDoYArcQuat(p_rxArc, m_xRot);
    ::DoYArc(p_rxArc, m_dwVisible);
    ::DoYArc(p_rxArc, m_dwFlags);
    ::DoYArc(p_rxArc, m_dwFlags2);
    ::DoYArc(p_rxArc, m_fScale);
    ::DoYArc(p_rxArc, m_iOwner);
    SeqDoYArcEntries(p_rxArc, m_vxEntries, 0);
    if (iVersion >= 1) {
        ::DoYArc(p_rxArc, m_dwStartLink);
    }
}

void SeqActorQuery::DoYArc(YArc& p_rxArc)
{
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sRegion);
    ::DoYArc(p_rxArc, m_sClass);
    ::DoYArc(p_rxArc, m_iOwner);
    ::DoYArc(p_rxArc, m_iLevel);
    ::DoYArc(p_rxArc, m_sName);
}

// The type is handled before the attributes because it chooses the keys the attribute set is bound
// to.
void SeqActorHeader::DoYArc(YArc& p_rxArc)
{
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    uint8_t aiGuid[CGuid::kiBytes];
    std::memcpy(aiGuid, m_xGuid.GetBytes(), sizeof aiGuid);
    p_rxArc.DoData(aiGuid, sizeof aiGuid);
    ::DoYArc(p_rxArc, m_sName);
    ::DoYArc(p_rxArc, m_sClass);
    if (iVersion >= 1) {
        ::DoYArc(p_rxArc, m_dwType);
    }
    if (iVersion >= 2) {
        // Reading starts with a new set, since the type just read may differ from the old one.
        // Writing makes one only when there is none, so an empty set is stored in that case.
        if (m_pxAttribs == nullptr || p_rxArc.Reading()) {
            m_pxAttribs = SeqActorAttribsFor(m_dwType);
        }
        m_pxAttribs->DoYArc(p_rxArc);
    }
    if (p_rxArc.Reading()) {
        m_xGuid.SetBytes(aiGuid);
    }
}

// The attributes are moved into the header and moved back by TakeHeader. That last call matters
// when writing too, or saving would strip the actor of its attributes.
void CActor::DoYArcHeader(YArc& p_rxArc)
{
    SeqActorHeader xHeader;
    xHeader.m_xGuid = m_xObjGuid;
    xHeader.m_sName = m_sName;
    xHeader.m_sClass = m_sClassName;
    xHeader.m_dwType = m_dwObjType;
    xHeader.m_pxAttribs = std::move(m_pxAttribs);
    xHeader.DoYArc(p_rxArc);
    TakeHeader(xHeader);
}

void CActor::TakeHeader(SeqActorHeader& p_rxHeader)
{
    m_xObjGuid = p_rxHeader.m_xGuid;
    m_sName = p_rxHeader.m_sName;
    m_sClassName = p_rxHeader.m_sClass;
    m_dwObjType = p_rxHeader.m_dwType;
    m_pxAttribs = std::move(p_rxHeader.m_pxAttribs);
}

// Answers false only when an item of unknown kind ends the body. The object in m_xObj is used
// right away, so it must be set before a body is read.
bool CActor::DoYArc(YArc& p_rxArc)
{
    uint32_t iVersion = kiBodyVersion;
    ::DoYArc(p_rxArc, iVersion);
    // Kept from the start because Reading() can turn false on the way; the closing steps below
    // still run after a read that was cut short.
    const bool bReading = p_rxArc.Reading();
    if (bReading) {
        // Versions 0 and 1 have seven extra words before the item count.
        if (iVersion <= 1) {
            SeqSkipWords(p_rxArc, 7);
        }
        cln::SeqActorObj().CreateGfxInstance(m_xObj);
        ClearItems();
        m_bAnimsEnabled = false;
    }
    uint32_t iCount = static_cast<uint32_t>(m_vpxItems.size());
    ::DoYArc(p_rxArc, iCount);
    bool bWhole = true;
    if (bReading) {
        for (uint32_t i = 0; i < iCount && p_rxArc.Reading() && bWhole; ++i) {
            bWhole = ReadItem(p_rxArc);
        }
        if (bWhole && iVersion <= kiBodyVersion && p_rxArc.Reading()) {
            CheckBeams();
        }
    } else {
        for (const std::unique_ptr<CSeqItem>& krpxItem : m_vpxItems) {
            // The kind precedes the item's own data so that ReadItem can create the matching class
            // first.
            int32_t iKind = static_cast<int32_t>(krpxItem->GetKind());
            ::DoYArc(p_rxArc, iKind);
            krpxItem->DoYArc(p_rxArc);
        }
    }
    // After an unknown kind the length of its data is not known, so the position of the remaining
    // fields is not known either.
    if (bWhole) {
        DoYArcOldFields(p_rxArc, iVersion);
    }
    m_bAnimsEnabled = true;
    if (bReading) {
        SortItems();
        // Done only when all items are present and in order, so an item may look at its
        // neighbours.
        for (CSeqItem* pxItem : ItemOrder()) {
            pxItem->OnAttached();
        }
        RebuildAtStart();
    }
    return bWhole;
}

// False means an unknown kind. An archive that stops is answered with true, as the loop in DoYArc
// checks for that itself.
bool CActor::ReadItem(YArc& p_rxArc)
{
    int32_t iKind = -1;
    ::DoYArc(p_rxArc, iKind);
    if (!p_rxArc.Reading()) {
        return true;
    }
    std::unique_ptr<CSeqItem> pxItem = cln::NewSeqItem(iKind);
    if (pxItem == nullptr) {
        YLogHook::Log(cln::kpkSeqActorChannel, kiLogWarn, "actor '%s': item kind %d ends the body", m_sName.c_str(),
                      iKind);
        return false;
    }
    // The actor is set before the data is read because items look things up in it while reading;
    // CItemAnim, for one, resolves its animation there.
    pxItem->SetActor(this, false);
    pxItem->DoYArc(p_rxArc);
    if (p_rxArc.Reading()) {
        m_vpxItems.push_back(std::move(pxItem));
    } else {
        // An item cut short is detached and then destroyed on return instead of joining the list.
        pxItem->SetActor(nullptr, false);
    }
    return true;
}

// Goes through the fields behind the items in file order, each with its range of versions. Version
// 8, for example, has flags, link, query, position, rotation, scale and owner, and nothing else.
void CActor::DoYArcOldFields(YArc& p_rxArc, uint32_t p_iVersion)
{
    if (p_iVersion >= 3 && p_iVersion <= 5) {
        uint32_t dwX = 0;
        ::DoYArc(p_rxArc, dwX);
        SeqDoYArcVec(p_rxArc, m_xPlacement.m_vPos);
        SeqDoYArcQuat(p_rxArc, m_xPlacement.m_xRot);
        // Three more words follow only when the word read above is at most 2; they must be passed
        // to reach the flags of versions 4 and 5.
        if (dwX <= 2) {
            SeqSkipWords(p_rxArc, 3);
        }
    }
    if (p_iVersion >= 4) {
        m_pxFlags->DoYArc(p_rxArc);
        m_pxLink->DoYArc(p_rxArc);
    }
    if (p_iVersion >= 5) {
        m_xQuery.DoYArc(p_rxArc);
    }
    if (p_iVersion >= 6 && p_iVersion <= 11) {
        SeqDoYArcVec(p_rxArc, m_xPlacement.m_vPos);
        SeqDoYArcQuat(p_rxArc, m_xPlacement.m_xRot);
    }
    if (p_iVersion >= 7 && p_iVersion <= 12) {
        ::DoYArc(p_rxArc, m_xPlacement.m_fScale);
    }
    if (p_iVersion >= 8 && p_iVersion <= 12) {
        ::DoYArc(p_rxArc, m_xPlacement.m_iOwner);
    }
    if (p_iVersion >= 9) {
        ::DoYArc(p_rxArc, m_dwEditorFlags);
    }
    if (p_iVersion >= 10 && p_iVersion <= 12) {
        ::DoYArc(p_rxArc, m_xPlacement.m_dwFlags);
    }
    // Versions 11 and 12 hold some of these values twice. The full record is read last, so its
    // values win.
    if (p_iVersion >= 11) {
        m_xPlacement.DoYArc(p_rxArc);
    }
}
