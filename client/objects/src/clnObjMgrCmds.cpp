// The "SGObjCmd" channel: creation, class updates, deletion, update batches
// and object sounds from the server; the editor's change batches to it.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjLog.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "yem/yArc.h"
#include "zem/zemAttribs.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemLog.h"
#include "zem/zemMsgKindStats.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// These are the command numbers carried in the messages, so they must match what the server sends.
enum EObjCmd : int16_t
{
    keObjCmdCreate = 0,
    keObjCmdClasses = 5,
    keObjCmdDelete = 6,
    keObjCmdDeleteAll = 10,
    keObjCmdUpdates = 13,
    keObjCmdSound = 14,
};

// Statistics rows of the message kinds.
constexpr int32_t kiObjStatUpdates = 0;
constexpr int32_t kiObjStatUpdateHeads = 2;
constexpr int32_t kiObjStatCreate = 27;
constexpr int32_t kiObjStatSound = 28;
// Head sizes used for the statistics: one batch head per message and one entry head per entry.
constexpr int32_t kiObjBatchHeadBytes = 12;
constexpr int32_t kiObjEntryHeadBytes = 6;

int32_t ObjCmdBodySize(const CMsgBlock& p_krBlock)
{
    return static_cast<int32_t>(p_krBlock.m_iSize) - 24;
}

void ObjCmdSample(int32_t p_iRow, int32_t p_iBytes)
{
    ZEM::CMsgKindStats::Get().AddSample(p_iRow, p_iBytes);
}

}  // namespace

bool CObjMgr::HandleMsg(CConnection& p_rxFrom, const CEvtPointer& p_krMsg)
{
    (void)p_rxFrom;
    return HandleObjCmd(p_krMsg);
}

// False means that the message is not for this channel: null, another tag or an unknown command.
// The handlers return true even for a record they cannot use, so a damaged message still counts as
// handled.
bool CObjMgr::HandleObjCmd(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || !p_krMsg->HasTag(ZEM::GetSGObjCmdTag())) {
        return false;
    }
    const CMsgBlock& krBlock = *p_krMsg;
    switch (ZEM::GetCmdNumber(krBlock)) {
    case keObjCmdCreate:
        return OnCreate(krBlock);
    case keObjCmdClasses:
        return OnClassUpdate(krBlock);
    case keObjCmdDelete:
        return OnDelete(krBlock);
    case keObjCmdDeleteAll:
        DeleteAllObjs();
        return true;
    case keObjCmdUpdates:
        return OnUpdates(krBlock);
    case keObjCmdSound:
        return OnSound(krBlock);
    default:
        return false;
    }
}

// Reads the whole record into a fresh object before registering it, because AddObj takes the guid,
// server handle and position from it. The event and the minimap come after AddObj, when the handle
// already resolves.
bool CObjMgr::OnCreate(const CMsgBlock& p_krBlock)
{
    CObj* pxObj = new CObj();
    if (!ZEM::ReadSGObjCmd0(p_krBlock, *pxObj)) {
        // A record not read whole registers nothing.
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogWarn, "SGObjCmd 0: the object record was not read whole, dropped");
        pxObj->Destroy();
        return true;
    }
    ObjCmdSample(kiObjStatCreate, ObjCmdBodySize(p_krBlock));
    m_rxServices.UpdatePresentationMarker(*pxObj);
    const CClntHndl xHandle = AddObj(pxObj);
    if (xHandle.AsInt() == CClntHndl::kiNone) {
        pxObj->Destroy();
        return true;
    }
    if (IEvtInterface* pxEvents = Events()) {
        pxEvents->Evt_OnCreateObj(xHandle);
    }
    m_rxServices.MinimapAdd(xHandle);
    ++m_aiCounts[0];
    CacheSignGfx();
    if (pxObj->GetType() == kdwTypeTimer &&
        std::find(m_vxTimers.begin(), m_vxTimers.end(), xHandle) == m_vxTimers.end()) {
        m_vxTimers.push_back(xHandle);
    }
    return true;
}

// Runs on each creation but looks an alias up just while its cached value is -1, so a missing
// graphic is tried again later. The value holds the set in the upper 16 bits and the entry in the
// lower.
void CObjMgr::CacheSignGfx()
{
    ZEM::CGfxMgrBase* pxGfx = m_rxServices.GetGfxMgr();
    if (pxGfx == nullptr) {
        return;
    }
    const auto xLookUp = [pxGfx](const char* p_pkAlias, int32_t& p_riCached) {
        int32_t iSet = -1;
        int32_t iEntry = -1;
        if (p_riCached == -1 && pxGfx->FindGraphicSetEntry(YStr(p_pkAlias), iSet, iEntry)) {
            p_riCached = static_cast<int32_t>(static_cast<uint32_t>(iSet) << 16 | static_cast<uint32_t>(iEntry));
        }
    };
    xLookUp("Alarm_Sign", m_iAlarmSignGfx);
    xLookUp("Disguise_Sign", m_iDisguiseSignGfx);
}

bool CObjMgr::OnClassUpdate(const CMsgBlock& p_krBlock)
{
    // Class data lives in a table that may be absent; the message is then logged and dropped.
    if (ZEM::CObjClassMgrBase* pxClasses = m_rxServices.GetClassMgr()) {
        ZEM::ReadSGObjCmd5(p_krBlock, *pxClasses);
    } else {
        ZEM::LogPrint(cln::kpkObjMgrChannel, kiLogInfo, "SGObjCmd 5: no object class table, update dropped");
    }
    return true;
}

bool CObjMgr::OnDelete(const CMsgBlock& p_krBlock)
{
    CGuid xGuid;
    if (!ZEM::ReadSGObjCmd6(p_krBlock, xGuid)) {
        return true;
    }
    CObj* pxObj = GetObj(xGuid);
    if (pxObj == nullptr) {
        return true;
    }
    const CClntHndl xHandle = pxObj->GetHandle();
    ++m_aiCounts[1];
    // Only queues the deletion, so the event handler can still resolve the handle and the type can
    // still be read below.
    DeleteObj(xHandle);
    if (IEvtInterface* pxEvents = Events()) {
        pxEvents->Evt_OnDeleteEntry(xHandle);
    }
    m_rxServices.MinimapRemove(xHandle);
    if (pxObj->GetType() == kdwTypeTimer) {
        m_vxTimers.erase(std::remove(m_vxTimers.begin(), m_vxTimers.end(), xHandle), m_vxTimers.end());
    }
    return true;
}

// Passes the manager to the batch reader as its update handler. TakeBatchObj remembers the object
// of the current entry in m_pxBatchObj, and the pointer is cleared afterwards so that it does not
// outlive the batch.
bool CObjMgr::OnUpdates(const CMsgBlock& p_krBlock)
{
    ObjCmdSample(kiObjStatUpdates, ObjCmdBodySize(p_krBlock));
    ObjCmdSample(kiObjStatUpdateHeads, kiObjBatchHeadBytes);
    // A damaged batch keeps what was applied before; the reader logs it.
    ZEM::ReadSGObjCmd13(p_krBlock, *this);
    m_pxBatchObj = nullptr;
    return true;
}

// Starts an entry. It is counted before the lookup, so skipped entries show in the statistics too.
// An object in the sequenced state takes no updates from the server and yields null, as an unknown
// handle does.
CObj* CObjMgr::TakeBatchObj(uint32_t p_iHandle)
{
    ++m_aiCounts[2];
    ObjCmdSample(kiObjStatUpdateHeads, kiObjEntryHeadBytes);
    CObj* pxObj = GetMirrorObjFromSrvHandle(static_cast<int32_t>(p_iHandle));
    m_pxBatchObj = pxObj != nullptr && !pxObj->HasState(CObj::kdwStateSequenced) ? pxObj : nullptr;
    return m_pxBatchObj;
}

// Saves a second lookup when the entry's object is still the remembered one. Its client handle
// must also resolve to the same pointer, since reading a record may have unregistered it;
// otherwise the server handle is looked up anew.
CObj* CObjMgr::BatchObj(uint32_t p_iHandle) const
{
    if (m_pxBatchObj != nullptr && static_cast<uint32_t>(m_pxBatchObj->GetSrvHandle()) == p_iHandle &&
        GetObjByHandle(m_pxBatchObj->GetHandle()) == m_pxBatchObj) {
        return m_pxBatchObj;
    }
    return GetMirrorObjFromSrvHandle(static_cast<int32_t>(p_iHandle));
}

// Handles one entry in a single call: find the object, apply the record, then bring the manager's
// own structures up to date. An entry without a willing object is skipped, which is not damage.
ZEM::CObjUpdateHandler::EEntry CObjMgr::ReadEntry(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody,
                                                  int64_t p_iBatchTime)
{
    CObj* pxObj = TakeBatchObj(p_iHandle);
    if (pxObj == nullptr) {
        return EEntry::Skipped;
    }
    uint32_t dwMask = 0;
    if (!ReadBatchRecord(pxObj, p_iHandle, p_pkBody, p_iBody, p_iBatchTime, dwMask)) {
        return EEntry::Damaged;
    }
    // Reading may have unregistered the object.
    if (GetObjByHandle(pxObj->GetHandle()) == pxObj) {
        ReactToBatchUpdate(*pxObj, dwMask);
    }
    return EEntry::Read;
}

bool CObjMgr::AcceptsUpdate(uint32_t p_iHandle)
{
    return TakeBatchObj(p_iHandle) != nullptr;
}

bool CObjMgr::ReadChangeRecord(uint32_t p_iHandle, YArc& p_rxArc, int64_t p_iBatchTime, uint32_t& po_rdwMask)
{
    CObj* pxObj = BatchObj(p_iHandle);
    // The batch time travels as the bits of the double game time.
    return pxObj != nullptr && pxObj->ApplyUpdate(p_rxArc, po_rdwMask, std::bit_cast<double>(p_iBatchTime));
}

bool CObjMgr::ReadChangeBytes(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody, int64_t p_iBatchTime,
                              uint32_t& po_rdwMask)
{
    return ReadBatchRecord(BatchObj(p_iHandle), p_iHandle, p_pkBody, p_iBody, p_iBatchTime, po_rdwMask);
}

// The body starts with a four-byte change mask. If it holds no bits outside UF_ObjBaseDelta, the
// rest goes straight to ApplyBaseUpdate; any other mask, or a body too short to hold one, takes
// the general way of the base class.
bool CObjMgr::ReadBatchRecord(CObj* p_pxObj, uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody,
                              int64_t p_iBatchTime, uint32_t& po_rdwMask)
{
    uint32_t dwMask = 0;
    if (p_iBody >= sizeof dwMask) {
        // Copied bytewise, because the body need not be aligned for a 32-bit read.
        std::memcpy(&dwMask, p_pkBody, sizeof dwMask);
    }
    // The size is tested again because a short body leaves the mask at 0, which would pass the bit
    // test.
    if (p_iBody < sizeof dwMask || (dwMask & ~ZEM::UF_ObjBaseDelta) != 0) {
        // The qualified name is essential: an unqualified call would reach the override above,
        // which leads back here without end.
        return CObjUpdateHandler::ReadChangeBytes(p_iHandle, p_pkBody, p_iBody, p_iBatchTime, po_rdwMask);
    }
    po_rdwMask = dwMask;
    return p_pxObj != nullptr && p_pxObj->ApplyBaseUpdate(p_pkBody + sizeof dwMask, p_iBody - sizeof dwMask, po_rdwMask,
                                                          std::bit_cast<double>(p_iBatchTime));
}

void CObjMgr::OnObjUpdated(uint32_t p_iHandle, uint32_t p_dwMask)
{
    if (CObj* pxObj = BatchObj(p_iHandle)) {
        ReactToBatchUpdate(*pxObj, p_dwMask);
    }
}

// Each group of mask bits refreshes what depends on it: the marker on flags, the grid cell on
// position, the camera blocker list on attributes and the place checker on kdwPlaceUpdateMask. The
// object must already hold the new values.
void CObjMgr::ReactToBatchUpdate(CObj& p_rxObj, uint32_t p_dwMask)
{
    if ((p_dwMask & ZEM::UF_Flags) != 0) {
        m_rxServices.UpdatePresentationMarker(p_rxObj);
    }
    if ((p_dwMask & ZEM::UF_PosRot) != 0) {
        MoveObjInGrid(p_rxObj);
    }
    if ((p_dwMask & ZEM::UF_Attribs) != 0 && p_rxObj.GetAttribs() != nullptr &&
        p_rxObj.GetAttribs()->GetValueBool("IsCameraBlocker") &&
        std::find(m_vpxCameraBlockers.begin(), m_vpxCameraBlockers.end(), &p_rxObj) == m_vpxCameraBlockers.end()) {
        m_vpxCameraBlockers.push_back(&p_rxObj);
    }
    if ((p_dwMask & kdwPlaceUpdateMask) != 0) {
        m_pxPlaceChecker->UpdateBuilding(p_rxObj);
    }
}

bool CObjMgr::OnSound(const CMsgBlock& p_krBlock)
{
    CGuid xGuid;
    Vec3 vPos;
    int32_t iEvent = -1;
    if (!ZEM::ReadSGObjCmd14(p_krBlock, xGuid, vPos, iEvent)) {
        return true;
    }
    ObjCmdSample(kiObjStatSound, ObjCmdBodySize(p_krBlock));
    // A null guid means a sound without a place. A guid that finds no object falls back to the
    // position sent along.
    if (xGuid.IsNull()) {
        m_rxServices.PlayGlobalSound(iEvent, 5, 0);
        return true;
    }
    const CObj* pkObj = GetObj(xGuid);
    m_rxServices.Play3DSound(iEvent, pkObj != nullptr ? pkObj->GetPos() : vPos);
    return true;
}

// Collects changes until SendChanges, with one entry per object: marking 0x1 and then 0x4 leaves
// 0x5. A handle that resolves to nothing is not added.
void CObjMgr::MarkChanged(CClntHndl p_xHandle, uint32_t p_dwBits)
{
    for (TPendingChange& rxChange : m_vxPending) {
        if (rxChange.m_xHandle == p_xHandle) {
            rxChange.m_dwBits |= p_dwBits;
            return;
        }
    }
    if (GetObjByHandle(p_xHandle) != nullptr) {
        m_vxPending.push_back(TPendingChange{p_dwBits, p_xHandle});
    }
}

void CObjMgr::SendChanges()
{
    // Only the editor sends; elsewhere the list is dropped every frame.
    if (ModeKind() == cln::IModeView::kiKindLevelEditor) {
        const double fTime = m_rxServices.GetGameTime();
        for (const TPendingChange& krChange : m_vxPending) {
            // The object may have been deleted since it was marked.
            CObj* pxObj = GetObjByHandle(krChange.m_xHandle);
            if (pxObj == nullptr) {
                continue;
            }
            m_xBatch.AddEntry(
                static_cast<uint32_t>(pxObj->GetSrvHandle()),
                [pxObj, &krChange, fTime](YArc& p_rxArc) {
                    // ApplyUpdate takes the mask by reference and may alter it, so it works on a
                    // copy.
                    uint32_t dwBits = krChange.m_dwBits;
                    pxObj->ApplyUpdate(p_rxArc, dwBits, fTime);
                },
                std::bit_cast<int64_t>(fTime), *this);
        }
        // Flushed before the list is cleared, as the entry writers above refer to its elements.
        m_xBatch.Flush(*this);
    }
    m_vxPending.clear();
}

bool CObjMgr::SendObjBatch(const CEvtPointer& p_krBlock)
{
    return m_rxServices.SendToServer(p_krBlock);
}
