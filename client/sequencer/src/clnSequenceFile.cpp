/*
 * Saves and loads a sequence through one archive, mostly with the same functions for both
 * directions so that the field order cannot drift apart. DoYArc settles the version first and
 * hands it to the steps for head, options, base position, actors and cameras, which choose their
 * fields by it. A bad value drops the archive; the later steps then see that it is no longer
 * reading and keep nothing more from it. Actor bodies are stored with their size, so that one that
 * cannot be used is skipped and the next still read.
 */
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemDayTime.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqFactory.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "veskCore/veskCamParams.h"
#include "yem/qorStream.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"
#include "zem/zemRegionBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kiSeqTrackVersion = 1;

// Learns the size of a record without keeping its bytes.
class CSeqCountStream final : public CQorStream
{
public:
    bool IsOpen() const override { return true; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    int32_t Read(void* po_pTarget, int32_t p_iCount) override
    {
        (void)po_pTarget;
        (void)p_iCount;
        return 0;
    }
    int32_t Write(const void* p_pkSource, int32_t p_iCount) override
    {
        (void)p_pkSource;
        // Claims every byte as written, so the archive in front of it goes on counting as it would
        // with a real stream.
        return p_iCount;
    }
};

void SeqDoYArcGuid(YArc& p_rxArc, CGuid& p_rxGuid)
{
    uint8_t aiGuid[CGuid::kiBytes];
    // The buffer starts with the present GUID, which is what a write stores; on a read DoData
    // fills it and the GUID is set only if the archive still reads.
    std::memcpy(aiGuid, p_rxGuid.GetBytes(), sizeof aiGuid);
    p_rxArc.DoData(aiGuid, sizeof aiGuid);
    if (p_rxArc.Reading()) {
        p_rxGuid.SetBytes(aiGuid);
    }
}

// Steps over a value that older versions stored and nobody needs now. The scratch buffer limits
// p_iBytes to 4.
void SeqSkipValue(YArc& p_rxArc, uint32_t p_iBytes)
{
    uint8_t aiScratch[4] = {};
    p_rxArc.DoData(aiScratch, p_iBytes);
}

// Drops the archive with a log line naming what was wrong.
void SeqRefuse(YArc& p_rxArc, const char* p_pkWhat, int64_t p_iValue)
{
    YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "sequence file: %s (%lld) ends the read", p_pkWhat,
                  static_cast<long long>(p_iValue));
    p_rxArc.Drop();
}

bool SeqAllFinite(std::initializer_list<float> p_xValues)
{
    return std::all_of(p_xValues.begin(), p_xValues.end(), [](float p_fValue) { return std::isfinite(p_fValue); });
}

// The rest of a body whose reader stopped early; the archive drops when the
// size claims more than there is.
void SeqSkipBodyRest(YArc& p_rxArc, uint32_t p_iSize, int32_t p_iBodyStart)
{
    // Worked out in 64 bits, so that a large unsigned size is not taken for a negative one.
    const int64_t iUsed = static_cast<int64_t>(p_rxArc.GetByteCount()) - p_iBodyStart;
    if (iUsed > static_cast<int64_t>(p_iSize)) {
        SeqRefuse(p_rxArc, "actor body longer than its size", iUsed);
        return;
    }
    // With a size of 600 and 88 bytes used, 512 are left and go in two chunks of 256.
    uint32_t iLeft = p_iSize - static_cast<uint32_t>(iUsed);
    uint8_t aiScratch[256];
    while (iLeft > 0 && p_rxArc.Reading()) {
        const uint32_t iChunk = std::min<uint32_t>(iLeft, sizeof aiScratch);
        p_rxArc.DoData(aiScratch, iChunk);
        iLeft -= iChunk;
    }
}

// A record of the list or track; false (archive dropped) when its kind
// cannot be made.
std::unique_ptr<CSeqGlobalItem> SeqReadGlobal(YArc& p_rxArc, int32_t p_iKind)
{
    std::unique_ptr<CSeqGlobalItem> pxItem = cln::NewSeqGlobalItem(p_iKind);
    if (pxItem == nullptr) {
        SeqRefuse(p_rxArc, "global item kind", p_iKind);
        return nullptr;
    }
    pxItem->DoYArc(p_rxArc);
    // An item cut short by the end of the archive is deleted here and never reaches a container.
    return p_rxArc.Reading() ? std::move(pxItem) : nullptr;
}

void SeqDoYArcCameraTrack(YArc& p_rxArc, CSeqCameraTrack& p_rxTrack)
{
    // The track has a version of its own, apart from that of the sequence.
    uint32_t iVersion = kiSeqTrackVersion;
    ::DoYArc(p_rxArc, iVersion);
    uint32_t iCount = static_cast<uint32_t>(p_rxTrack.NumItems());
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (int32_t i = 0; i < p_rxTrack.NumItems(); ++i) {
            p_rxTrack.GetItem(i)->DoYArc(p_rxArc);
        }
        return;
    }
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        // Camera records carry no kind in front, unlike those of the global list, so the kind is
        // fixed here. Insert would turn away an item that did not come out as a Camera.
        if (std::unique_ptr<CSeqGlobalItem> pxItem = SeqReadGlobal(p_rxArc, 0)) {
            p_rxTrack.Insert(std::move(pxItem));
        }
    }
    p_rxTrack.Retile();
}

void SeqDoYArcGlobalList(YArc& p_rxArc, CSeqGlobalItemList& p_rxList)
{
    uint32_t iVersion = kiSeqTrackVersion;
    ::DoYArc(p_rxArc, iVersion);
    uint32_t iCount = static_cast<uint32_t>(p_rxList.NumItems());
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (int32_t i = 0; i < p_rxList.NumItems(); ++i) {
            CSeqGlobalItem& rxItem = *p_rxList.GetItem(i);
            int32_t iKind = static_cast<int32_t>(rxItem.GetKind());
            ::DoYArc(p_rxArc, iKind);
            rxItem.DoYArc(p_rxArc);
        }
    }
    // Not entered when writing, where Reading() is false; control then goes on to the day time
    // item, which both directions share.
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        int32_t iKind = -1;
        ::DoYArc(p_rxArc, iKind);
        if (!p_rxArc.Reading()) {
            break;
        }
        // Insert would only refuse the item and let the read go on; here the whole read ends.
        if (iKind == static_cast<int32_t>(SeqGlobalKind::Camera)) {
            SeqRefuse(p_rxArc, "a Camera item in the global list", iKind);
            break;
        }
        if (iKind == static_cast<int32_t>(SeqGlobalKind::OldText)) {
            // The old text kind has the text item's record; it is read and dropped.
            (void)SeqReadGlobal(p_rxArc, static_cast<int32_t>(SeqGlobalKind::Text));
            continue;
        }
        if (std::unique_ptr<CSeqGlobalItem> pxItem = SeqReadGlobal(p_rxArc, iKind)) {
            p_rxList.Insert(std::move(pxItem));
        }
    }
    // This is the list's own version. The day time item follows the others and has neither a kind
    // nor a place in the count.
    if (iVersion >= 1) {
        p_rxList.GetDayTimeItem().DoYArc(p_rxArc);
    }
}

}  // namespace

// Reads or writes the whole sequence. The order of the steps is the file format, and some steps
// also build on earlier ones: the head brings the length before the camera track is tiled against
// it, and the region and actors are in place before objects are hidden.
void CSequence::DoYArc(YArc& p_rxArc)
{
    if (p_rxArc.Reading()) {
        Clear();
        // The file's items replace the ones held: a second read would
        // otherwise hold (and save) both.
        m_xCameraTrack.Clear();
        m_xGlobalItems.Clear();
        // Puts the list before its first frame, so that the next Step plays the new items from the
        // start.
        m_xGlobalItems.SetCurrentFrame(-1);
        m_fLastCameraTime = -1.0;
    }
    // A write stores the current version and follows its branches; a read replaces the value with
    // the one in the file.
    uint32_t iVersion = kiVersion;
    ::DoYArc(p_rxArc, iVersion);
    // A newer file may hold fields in an unknown layout, so it is refused. The steps below are
    // still called, but find the archive dropped.
    if (p_rxArc.Reading() && iVersion > kiVersion) {
        SeqRefuse(p_rxArc, "version", iVersion);
    }
    // Nested records get just the archive, so they learn the version from it.
    p_rxArc.SetVersion(static_cast<int32_t>(iVersion));
    DoYArcHead(p_rxArc, iVersion);
    SeqDoYArcCameraTrack(p_rxArc, m_xCameraTrack);
    if (iVersion >= 3) {
        SeqDoYArcGlobalList(p_rxArc, m_xGlobalItems);
    }
    if (iVersion >= 7) {
        DoYArcRegion(p_rxArc);
    }
    DoYArcOptions(p_rxArc, iVersion);
    if (iVersion >= 20) {
        DoYArcBasePos(p_rxArc);
    }
    DoYArcActors(p_rxArc, iVersion);
    DoYArcCameras(p_rxArc, iVersion);
    // Skipped after a failed read, when the region and actors may be incomplete.
    if (p_rxArc.Reading()) {
        HideRegionObjects();
    }
}

void CSequence::DoYArcHead(YArc& p_rxArc, uint32_t p_iVersion)
{
    ::DoYArc(p_rxArc, m_sSettingFile);
    if (p_rxArc.Reading()) {
        // Clear has already loaded the setup, but with the old file name; this load uses the name
        // just read.
        LoadSetup();
    }
    // Read into locals first, so that a bad value among the three leaves all the members as they
    // were. Version 0 has no marks, and the present ones are kept.
    double fLength = m_fLength;
    double fMarkIn = m_fMarkIn;
    double fMarkOut = m_fMarkOut;
    ::DoYArc(p_rxArc, fLength);
    if (p_iVersion >= 1) {
        ::DoYArc(p_rxArc, fMarkIn);
        ::DoYArc(p_rxArc, fMarkOut);
    }
    if (p_iVersion == 2) {
        SeqSkipValue(p_rxArc, 4);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    if (!cln::SeqLengthOk(fLength, "sequence length") || !cln::SeqLengthOk(fMarkIn, "mark in") ||
        !cln::SeqLengthOk(fMarkOut, "mark out")) {
        p_rxArc.Drop();
        return;
    }
    m_fLength = fLength;
    m_fMarkIn = fMarkIn;
    m_fMarkOut = fMarkOut;
}

// Each version range below stands for a field that existed only in those versions. A version 12
// file has two bytes here, the flag and one skipped; version 18 has the flag, the sound mode, a
// skipped byte and the position; version 20 has the mode, the position and the options.
void CSequence::DoYArcOptions(YArc& p_rxArc, uint32_t p_iVersion)
{
    // Taken before anything is read, because Reading() turns false as soon as the archive drops.
    const bool bReading = p_rxArc.Reading();
    if (p_iVersion >= 8 && p_iVersion <= 18) {
        uint8_t byFog = 0;
        ::DoYArc(p_rxArc, byFog);
        // From version 19 on this flag has no byte of its own; the option bits are stored whole
        // instead.
        SetDisableFOW(byFog != 0);
    }
    if (p_iVersion >= 11 && p_iVersion <= 13) {
        SeqSkipValue(p_rxArc, 1);
    }
    if (p_iVersion >= 14) {
        ::DoYArc(p_rxArc, m_iLipSyncSoundMode);
    }
    if (p_iVersion >= 15 && p_iVersion <= 18) {
        SeqSkipValue(p_rxArc, 1);
    }
    if (p_iVersion >= 17) {
        Vec3 vPos = m_vWorldPos;
        ::DoYArc(p_rxArc, vPos.x);
        ::DoYArc(p_rxArc, vPos.y);
        ::DoYArc(p_rxArc, vPos.z);
        if (bReading && !SeqAllFinite({vPos.x, vPos.y, vPos.z})) {
            SeqRefuse(p_rxArc, "world position not finite", 0);
        }
        // A refused or cut position leaves the old one in place.
        m_vWorldPos = p_rxArc.Reading() ? vPos : m_vWorldPos;
    }
    if (p_iVersion >= 19) {
        ::DoYArc(p_rxArc, m_dwOptions);
    }
    // Files older than the current version get lip sync sounds switched on whatever they stored.
    // This has to follow the read of m_dwOptions, which would overwrite the bit.
    if (bReading && p_iVersion < kiVersion) {
        m_dwOptions |= kdwOptPlayLipSyncSounds;
    }
}

void CSequence::DoYArcRegion(YArc& p_rxArc)
{
    cln::ISeqRegions* pxRegions = cln::SeqRegions();
    if (p_rxArc.Writing()) {
        ZEM::CRegionBase* pxHeld = pxRegions != nullptr ? pxRegions->FindRegion(m_xRegionGuid) : nullptr;
        // Works on a copy. Without a held region a named stand-by with the sequence's GUID is
        // written, since the reader expects a region record in any case.
        ZEM::CRegionBase xRegion = pxHeld != nullptr ? *pxHeld : ZEM::CRegionBase();
        if (pxHeld == nullptr) {
            xRegion.SetName(YStr(kpkRegionName));
            xRegion.SetGUID(m_xRegionGuid);
        }
        xRegion.DoYArc(p_rxArc);
        return;
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    // The sequence's present region goes first, while its GUID is still known; the GUID is
    // replaced below.
    if (pxRegions != nullptr) {
        pxRegions->DeleteRegion(m_xRegionGuid);
    }
    ZEM::CRegionBase xRegion;
    // Read even when there is no region service, to bring the archive to the next field.
    xRegion.DoYArc(p_rxArc);
    if (!p_rxArc.Reading()) {
        return;
    }
    // Taking over the file's GUID lets the destructor delete this region later.
    m_xRegionGuid = xRegion.GetGUID();
    if (pxRegions != nullptr) {
        pxRegions->AddRegion(xRegion);
    }
}

// Stores the base object as class, GUID, position and rotation. Without an object the class is
// empty, and the reader then makes none.
void CSequence::DoYArcBasePos(YArc& p_rxArc)
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    YStr sClass;
    CGuid xGuid;
    cln::SeqObjPlace xPlace;
    if (p_rxArc.Writing() && rxObjs.Exists(m_xBasePosObj)) {
        sClass = rxObjs.GetClassName(m_xBasePosObj);
        xGuid = rxObjs.GetGuid(m_xBasePosObj);
        xPlace = rxObjs.GetPlace(m_xBasePosObj);
    }
    if (p_rxArc.Reading()) {
        // Cleared up front, so that a read that fails leaves no base object.
        m_xBasePosObj = CClntHndl();
    }
    ::DoYArc(p_rxArc, sClass);
    SeqDoYArcGuid(p_rxArc, xGuid);
    Vec3& rvPos = xPlace.m_vPos;
    Quat& rxRot = xPlace.m_xRot;
    for (float* pfValue : {&rvPos.x, &rvPos.y, &rvPos.z, &rxRot.x, &rxRot.y, &rxRot.z, &rxRot.w}) {
        ::DoYArc(p_rxArc, *pfValue);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    if (!SeqAllFinite({rvPos.x, rvPos.y, rvPos.z, rxRot.x, rxRot.y, rxRot.z, rxRot.w})) {
        SeqRefuse(p_rxArc, "base position not finite", 0);
        return;
    }
    // An object already in the world is used where it stands; the stored place is applied only to
    // one made here.
    m_xBasePosObj = rxObjs.Find(xGuid);
    if (rxObjs.Exists(m_xBasePosObj) || sClass.IsEmpty()) {
        return;
    }
    m_xBasePosObj = rxObjs.CreateObj(sClass, xGuid);
    if (rxObjs.Exists(m_xBasePosObj)) {
        // Starts from the object's own place, so that only position and rotation change.
        cln::SeqObjPlace xAt = rxObjs.GetPlace(m_xBasePosObj);
        xAt.m_vPos = rvPos;
        xAt.m_xRot = rxRot;
        rxObjs.SetPlace(m_xBasePosObj, xAt);
        // Once listed as created, the object is deleted by Clear.
        AddCreatedObj(m_xBasePosObj);
    }
}

void CSequence::DoYArcActors(YArc& p_rxArc, uint32_t p_iVersion)
{
    if (p_rxArc.Writing()) {
        WriteActors(p_rxArc);
        return;
    }
    uint32_t iCount = 0;
    ::DoYArc(p_rxArc, iCount);
    // The GUIDs of the file's actors, known before the first actor is read. FindActorObject uses
    // them to keep one actor from claiming an object that another names by GUID.
    std::vector<CGuid> vxGuids;
    if (p_iVersion >= 16) {
        uint32_t iGuids = 0;
        ::DoYArc(p_rxArc, iGuids);
        for (uint32_t i = 0; i < iGuids && p_rxArc.Reading(); ++i) {
            // Grows in steps as GUIDs arrive instead of reserving the stored count at once, so a
            // count far beyond the real data does not lead to one huge allocation.
            if (vxGuids.size() == vxGuids.capacity()) {
                const int32_t iDone = static_cast<int32_t>(vxGuids.size());
                vxGuids.reserve(vxGuids.size() + static_cast<size_t>(YArc::GrowStep(
                                                     iDone, static_cast<int32_t>(std::min<uint32_t>(iGuids, INT32_MAX)),
                                                     sizeof(CGuid))));
            }
            CGuid xGuid;
            SeqDoYArcGuid(p_rxArc, xGuid);
            vxGuids.push_back(xGuid);
        }
    }
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        if (p_iVersion <= 5) {
            ReadOldActor(p_rxArc);
        } else {
            ReadActor(p_rxArc, p_iVersion, vxGuids);
        }
        if (p_iVersion < 12) {
            // Runs after each actor and goes over all the actors held so far, not just the new
            // one.
            ConvertOldLinkNames();
        }
    }
}

// Reads an actor of version 5 or earlier, which has just a GUID, a size and a body. There is no
// class or name to make an object from, so an actor whose object is not found is skipped.
void CSequence::ReadOldActor(YArc& p_rxArc)
{
    CGuid xGuid;
    SeqDoYArcGuid(p_rxArc, xGuid);
    uint32_t iSize = 0;
    ::DoYArc(p_rxArc, iSize);
    // Taken after the size field, because the size counts the body alone.
    const int32_t iBodyStart = p_rxArc.GetByteCount();
    if (!p_rxArc.Reading()) {
        return;
    }
    const CClntHndl xObj = cln::SeqActorObj().Find(xGuid);
    if (!cln::SeqActorObj().Exists(xObj)) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "Actor can't be loaded -> object not found");
        SeqSkipBodyRest(p_rxArc, iSize, iBodyStart);
        return;
    }
    m_vpxActors.push_back(std::make_unique<CActor>(*this, xObj, false));
    // False with the archive still reading means the body was given up early; the rest is skipped
    // so that the next actor starts at the right byte.
    if (!m_vpxActors.back()->DoYArc(p_rxArc) && p_rxArc.Reading()) {
        SeqSkipBodyRest(p_rxArc, iSize, iBodyStart);
    }
}

// Finds the actor's object in three tries: by the GUID in the header, then by the stored query,
// and last by making a new one. Only in the last case does the actor own the object and take the
// stored attributes; an object found in the world keeps its own.
void CSequence::ReadActor(YArc& p_rxArc, uint32_t p_iVersion, const std::vector<CGuid>& p_krvxGuids)
{
    SeqActorHeader xHeader;
    xHeader.DoYArc(p_rxArc);
    SeqActorQuery xQuery;
    if (p_iVersion >= 9) {
        xQuery.DoYArc(p_rxArc);
    }
    uint32_t iSize = 0;
    ::DoYArc(p_rxArc, iSize);
    const int32_t iBodyStart = p_rxArc.GetByteCount();
    if (!p_rxArc.Reading()) {
        return;
    }
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    CClntHndl xObj = rxObjs.Find(xHeader.m_xGuid);
    if (!rxObjs.Exists(xObj)) {
        xObj = FindActorObject(xQuery, p_krvxGuids);
    }
    bool bCreated = false;
    if (!rxObjs.Exists(xObj)) {
        bCreated = true;
        const cln::ISeqActorObj::EActorObj eMade =
            rxObjs.CreateActorObj(xHeader.m_xGuid, xHeader.m_dwType, xHeader.m_sName, xHeader.m_sClass, xObj);
        if (eMade == cln::ISeqActorObj::EActorObj::NoGfx) {
            YLogHook::Log(cln::kpkSeqChannel, kiLogError,
                          "Actor '%s' has no GFX. GraphicSetEntry for Class: '%s' not found!", xHeader.m_sName.c_str(),
                          xHeader.m_sClass.c_str());
        } else if (eMade == cln::ISeqActorObj::EActorObj::NoClass) {
            YLogHook::Log(cln::kpkSeqChannel, kiLogError, "Invalid Actor class: '%s'", xHeader.m_sClass.c_str());
        }
        // This test decides, not the result above: an object without graphics is logged but still
        // used if it exists.
        if (!rxObjs.Exists(xObj)) {
            YLogHook::Log(cln::kpkSeqChannel, kiLogError, "actor '%s': no object could be made",
                          xHeader.m_sName.c_str());
            SeqSkipBodyRest(p_rxArc, iSize, iBodyStart);
            return;
        }
        if (p_iVersion >= 13 && xHeader.m_pxAttribs != nullptr) {
            if (rxObjs.GetAttribs(xObj) == nullptr) {
                rxObjs.InitAttribs(xObj);
            }
            if (ZEM::CAttribs* pxAttribs = rxObjs.GetAttribs(xObj)) {
                *pxAttribs = *xHeader.m_pxAttribs;
            }
        }
    }
    m_vpxActors.push_back(std::make_unique<CActor>(*this, xObj, bCreated));
    CActor& rxActor = *m_vpxActors.back();
    // Header and query are handed over before the body is read into the actor.
    rxActor.TakeHeader(xHeader);
    rxActor.GetQuery() = xQuery;
    if (!rxActor.DoYArc(p_rxArc) && p_rxArc.Reading()) {
        SeqSkipBodyRest(p_rxArc, iSize, iBodyStart);
    }
}

// Returns the first object that fits the query and is still free, or an empty handle. When two
// actors have the same query, the first takes one object and the second gets the next, since the
// taken one is passed over.
CClntHndl CSequence::FindActorObject(const SeqActorQuery& p_krQuery, const std::vector<CGuid>& p_krvxGuids) const
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    // This region name is turned into an empty one for the query.
    const YStr sRegion = p_krQuery.m_sRegion == YStr("UniqueWorldRegion") ? YStr() : p_krQuery.m_sRegion;
    for (const CClntHndl xObj : rxObjs.QueryObjs(p_krQuery.m_sClass, sRegion, p_krQuery.m_iOwner)) {
        const CGuid xGuid = rxObjs.GetGuid(xObj);
        if (std::find(p_krvxGuids.begin(), p_krvxGuids.end(), xGuid) != p_krvxGuids.end()) {
            continue;
        }
        // Level -1 matches any level. With a level asked for, an object without attributes cannot
        // match.
        if (p_krQuery.m_iLevel != -1) {
            ZEM::CAttribs* pxAttribs = rxObjs.GetAttribs(xObj);
            if (pxAttribs == nullptr || pxAttribs->GetValueInt(YStr("level")) != p_krQuery.m_iLevel) {
                continue;
            }
        }
        if (!p_krQuery.m_sName.IsEmpty() && rxObjs.GetName(xObj) != p_krQuery.m_sName) {
            continue;
        }
        const bool bTaken =
            std::any_of(m_vpxActors.begin(), m_vpxActors.end(), [&](const std::unique_ptr<CActor>& p_krpxActor) {
                return rxObjs.GetGuid(p_krpxActor->GetObjHandle()) == xGuid;
            });
        if (!bTaken) {
            return xObj;
        }
    }
    return CClntHndl();
}

// Writes the count, the GUID list, and then for each actor its header, query, body size and body,
// in the order DoYArcActors and ReadActor expect.
void CSequence::WriteActors(YArc& p_rxArc)
{
    // Written twice: the first is the number of actors, the second the length of the GUID list,
    // which the reader takes as separate values.
    uint32_t iCount = static_cast<uint32_t>(m_vpxActors.size());
    ::DoYArc(p_rxArc, iCount);
    ::DoYArc(p_rxArc, iCount);
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        CGuid xGuid = krpxActor->GetGuid();
        SeqDoYArcGuid(p_rxArc, xGuid);
    }
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->DoYArcHeader(p_rxArc);
        krpxActor->DoYArcQuery(p_rxArc);
        // The size stands before the body, so the body is first written to a counting stream. Both
        // runs must give the same bytes, which is why the counter gets the same version and
        // CActor::DoYArc must not change what it writes from one call to the next.
        CSeqCountStream xCounter;
        YArc xCount;
        xCount.OpenWrite(&xCounter);
        xCount.SetVersion(p_rxArc.GetVersion());
        krpxActor->DoYArc(xCount);
        uint32_t iSize = static_cast<uint32_t>(xCount.GetByteCount());
        ::DoYArc(p_rxArc, iSize);
        krpxActor->DoYArc(p_rxArc);
    }
}

void CSequence::DoYArcCameras(YArc& p_rxArc, uint32_t p_iVersion)
{
    // A camera without its record (no object manager) has nothing to write.
    std::vector<CSeqCamera*> vpxWritten;
    for (const std::unique_ptr<CSeqCamera>& krpxCamera : m_vpxCameras) {
        if (krpxCamera->GetCameraInfo() != nullptr) {
            vpxWritten.push_back(krpxCamera.get());
        }
    }
    // On a read the list is empty after Clear, and the stored count replaces this value.
    uint32_t iCount = static_cast<uint32_t>(vpxWritten.size());
    ::DoYArc(p_rxArc, iCount);
    if (p_rxArc.Writing()) {
        for (CSeqCamera* pxCamera : vpxWritten) {
            pxCamera->DoYArc(p_rxArc);
        }
    }
    // Cameras arrive one by one: a count beyond the bytes ends at the first
    // camera cut short.
    for (uint32_t i = 0; i < iCount && p_rxArc.Reading(); ++i) {
        auto pxCamera = std::make_unique<CSeqCamera>();
        // Init comes first to give the camera something to read into; the empty name and default
        // parameters are placeholders.
        pxCamera->Init(*this, YStr(), Vesk::CCameraParams());
        pxCamera->DoYArc(p_rxArc);
        // A camera cut short is deleted here and does not join the list.
        if (p_rxArc.Reading()) {
            m_vpxCameras.push_back(std::move(pxCamera));
        }
    }
    if (p_iVersion < 12) {
        return;
    }
    // The current view is fetched just before saving, so the file holds the camera as it is at
    // that moment.
    if (p_rxArc.Writing()) {
        (void)cln::ISeqHost::Get().GetViewCamera(GetSaveCamera());
    }
    (void)GetSaveCamera().Serialize(p_rxArc);
}

// Converts the link targets of every actor held: first the link item each actor has of its own,
// then the Link items among its other items. Used for files before version 12.
void CSequence::ConvertOldLinkNames()
{
    for (const std::unique_ptr<CActor>& krpxActor : m_vpxActors) {
        krpxActor->GetLinkItem().ConvertTargets();
        for (int32_t i = 0; i < krpxActor->NumItems(); ++i) {
            CSeqItem* pxItem = krpxActor->GetItem(i);
            // The kind is what makes the cast below valid.
            if (pxItem->GetKind() == SeqItemKind::Link) {
                static_cast<CItemLink*>(pxItem)->ConvertTargets();
            }
        }
    }
}
