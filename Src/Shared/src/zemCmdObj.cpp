/*
 * Builds and reads the commands that create, move, change and order game objects, and those that
 * carry the placement grid and its records. Each builder hands BuildCmd a routine that lists the
 * fields in order, and the matching reader lists the same fields for ReadCmd; nothing in the
 * payload names a field, so order and field routines must agree on both sides. Because the
 * routines run in either direction they need variables they can change, so builders copy small
 * arguments and cast away const on large ones. Readers do not check the command number, so the
 * caller selects the reader.
 */
#include "zem/zemCmdObj.h"

#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zem/zemAttribs.h"
#include "zem/zemCmdFields.h"
#include "zemCmdRecords.h"
#include "zem/zemObjBase.h"
#include "zem/zemObjClassMgrBase.h"

namespace ZEM {

namespace {

// Far above any map's placement grid; the manager allocates per cell.
constexpr int64_t kiMostPlacementCells = int64_t{1} << 24;

CEvtClass ObjTag()
{
    return GetSGObjCmdTag();
}

CEvtClass PlacedTag()
{
    return GetCmdChannelTag(ECmdChannel::SIObjCmd);
}

void DoCmdQuat(YArc& p_rxArc, Quat& p_rxRot)
{
    // The order x, y, z, w is part of the layout of commands 2, 8 and 20.
    DoYArc(p_rxArc, p_rxRot.x);
    DoYArc(p_rxArc, p_rxRot.y);
    DoYArc(p_rxArc, p_rxRot.z);
    DoYArc(p_rxArc, p_rxRot.w);
}

// Class name and owner, the head of 1 to 4.
void DoCreateHead(YArc& p_rxArc, YStr& p_rsClass, int32_t& p_riOwner)
{
    // Command 11 uses this head too, for its text and value, so a change here alters that command
    // as well.
    DoCmdShortText(p_rxArc, p_rsClass);
    DoYArc(p_rxArc, p_riOwner);
}

// The routine is run twice by BuildCmd and must not alter what it writes.
bool BuildObj(CEvtPointer& po_rxOut, int16_t p_iCmd, CCmdFields p_xFields)
{
    return BuildCmd(po_rxOut, ObjTag(), p_iCmd, p_xFields);
}

// Builders take their arguments as values the archive routines can run over.
struct CCreateArgs
{
    // Builders fill these members by position, so their order must match the brace lists below.
    // Members a command has no use for get {} and are not written.
    YStr m_sClass;
    int32_t m_iOwner;
    CGuid m_xGuid;
    Vec3 m_vPos;
    Quat m_xRot;
};

// Shared by commands 17 and 19, whose remaining fields then differ in order.
void DoObjCommandHead(YArc& p_rxArc, CObjCommand& p_rxCommand)
{
    DoCmdGuidArray(p_rxArc, p_rxCommand.m_vxSubjects);
    DoCmdShortText(p_rxArc, p_rxCommand.m_sCommand);
}

// Position comes before object and the parameters are short text. DoLECommand has object before
// position and long text, so a block of one kind cannot be read as the other.
void DoGamePlayCommand(YArc& p_rxArc, CObjCommand& p_rxCommand)
{
    DoObjCommandHead(p_rxArc, p_rxCommand);
    DoCmdVec3(p_rxArc, p_rxCommand.m_vPos);
    DoCmdGuid(p_rxArc, p_rxCommand.m_xObject);
    DoCmdShortText(p_rxArc, p_rxCommand.m_sParams);
}

void DoLECommand(YArc& p_rxArc, CObjCommand& p_rxCommand)
{
    DoObjCommandHead(p_rxArc, p_rxCommand);
    DoCmdGuid(p_rxArc, p_rxCommand.m_xObject);
    DoCmdVec3(p_rxArc, p_rxCommand.m_vPos);
    DoCmdLongText(p_rxArc, p_rxCommand.m_sParams);
}

// Lets the single-subject forms of 17 and 19 use the same path as the list forms: the result is a
// command whose subject list has one entry.
CObjCommand SingleSubject(const CGuid& p_krSubject, const YStr& p_krCommand, const Vec3& p_krvPos,
                          const CGuid& p_krObject, const YStr& p_krParams)
{
    CObjCommand xCommand;
    xCommand.m_vxSubjects.AddEntry(p_krSubject);
    xCommand.m_sCommand = p_krCommand;
    xCommand.m_vPos = p_krvPos;
    xCommand.m_xObject = p_krObject;
    xCommand.m_sParams = p_krParams;
    return xCommand;
}

// A plain function around the member routine, so that DoCmdArray can be given its address to run
// on the records.
void DoPlacedRecord(YArc& p_rxArc, CIdiObj& p_rxRecord)
{
    p_rxRecord.DoYArcNet(p_rxArc);
}

// For commands that start with a GUID. p_fnRest is called once in each of the two passes, so it is
// not forwarded or moved from, and it must write the same bytes both times.
template <class FREST>
bool BuildGuidThen(CEvtPointer& po_rxOut, int16_t p_iCmd, const CGuid& p_krGuid, FREST&& p_fnRest)
{
    CGuid xGuid = p_krGuid;
    return BuildObj(po_rxOut, p_iCmd, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, xGuid);
        p_fnRest(p_rxArc);
    });
}

}  // namespace

// ---- builders ----

bool BuildSGObjCmd0(CEvtPointer& po_rxOut, const CObjBase& p_krObj)
{
    // A writing archive only reads the object.
    auto& rxObj = const_cast<CObjBase&>(p_krObj);
    // The object must stay unchanged while this runs: if its written length differs between the
    // measuring and the writing pass, BuildCmd fails.
    return BuildObj(po_rxOut, kiSGObjCreate, [&](YArc& p_rxArc) { rxObj.DoYArc(p_rxArc); });
}

bool BuildSGObjCmd1(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner)
{
    CCreateArgs xArgs{p_krClass, p_iOwner, {}, {}, {}};
    return BuildObj(po_rxOut, kiSGObjCreateByClass,
                    [&](YArc& p_rxArc) { DoCreateHead(p_rxArc, xArgs.m_sClass, xArgs.m_iOwner); });
}

bool BuildSGObjCmd2(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const Vec3& p_krvPos,
                    const Quat& p_krxRot)
{
    // Only the GUID is left empty, as this command does not carry one.
    CCreateArgs xArgs{p_krClass, p_iOwner, {}, p_krvPos, p_krxRot};
    return BuildObj(po_rxOut, kiSGObjCreateAt, [&](YArc& p_rxArc) {
        DoCreateHead(p_rxArc, xArgs.m_sClass, xArgs.m_iOwner);
        DoCmdVec3(p_rxArc, xArgs.m_vPos);
        DoCmdQuat(p_rxArc, xArgs.m_xRot);
    });
}

bool BuildSGObjCmd3(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid)
{
    CCreateArgs xArgs{p_krClass, p_iOwner, p_krGuid, {}, {}};
    return BuildObj(po_rxOut, kiSGObjCreateWithGuid, [&](YArc& p_rxArc) {
        DoCreateHead(p_rxArc, xArgs.m_sClass, xArgs.m_iOwner);
        DoCmdGuid(p_rxArc, xArgs.m_xGuid);
    });
}

bool BuildSGObjCmd4(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid,
                    const Vec3& p_krvPos)
{
    // The GUID goes ahead of the position, and the rotation stays unsent; ReadSGObjCmd4 expects
    // just these fields.
    CCreateArgs xArgs{p_krClass, p_iOwner, p_krGuid, p_krvPos, {}};
    return BuildObj(po_rxOut, kiSGObjCreateWithGuidAt, [&](YArc& p_rxArc) {
        DoCreateHead(p_rxArc, xArgs.m_sClass, xArgs.m_iOwner);
        DoCmdGuid(p_rxArc, xArgs.m_xGuid);
        DoCmdVec3(p_rxArc, xArgs.m_vPos);
    });
}

bool BuildSGObjCmd5(CEvtPointer& po_rxOut, const CObjClassMgrBase& p_krClasses)
{
    // A writing archive only reads the classes.
    auto& rxClasses = const_cast<CObjClassMgrBase&>(p_krClasses);
    // The whole class manager is written by its own routine, so the layout of this command changes
    // with CObjClassMgrBase::DoYArc.
    return BuildObj(po_rxOut, kiSGObjClassTree, [&](YArc& p_rxArc) { rxClasses.DoYArc(p_rxArc); });
}

bool BuildSGObjCmd6(CEvtPointer& po_rxOut, const CGuid& p_krGuid)
{
    // The GUID is the entire payload, hence the empty rest.
    return BuildGuidThen(po_rxOut, kiSGObjDelete, p_krGuid, [](YArc&) {});
}

bool BuildSGObjCmd7(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Vec3& p_krvPos)
{
    Vec3 vPos = p_krvPos;
    return BuildGuidThen(po_rxOut, kiSGObjMove, p_krGuid, [&](YArc& p_rxArc) { DoCmdVec3(p_rxArc, vPos); });
}

bool BuildSGObjCmd8(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Quat& p_krxRot)
{
    Quat xRot = p_krxRot;
    return BuildGuidThen(po_rxOut, kiSGObjRotate, p_krGuid, [&](YArc& p_rxArc) { DoCmdQuat(p_rxArc, xRot); });
}

bool BuildSGObjCmd9(CEvtPointer& po_rxOut, const CGuid& p_krGuid, int32_t p_iOwner)
{
    // The parameter was passed by value and serves as the archive's variable itself, so it needs
    // no further copy as the const references do.
    return BuildGuidThen(po_rxOut, kiSGObjSetOwner, p_krGuid, [&](YArc& p_rxArc) { DoYArc(p_rxArc, p_iOwner); });
}

bool BuildSGObjCmd11(CEvtPointer& po_rxOut, const YStr& p_krText, int32_t p_iValue)
{
    YStr sText = p_krText;
    // Text followed by an int32 is the same layout as class name and owner, which is why the
    // create head fits.
    return BuildObj(po_rxOut, kiSGObjServerTextValue, [&](YArc& p_rxArc) { DoCreateHead(p_rxArc, sText, p_iValue); });
}

bool BuildSGObjCmd12(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    YStr sText = p_krText;
    return BuildObj(po_rxOut, kiSGObjServerText, [&](YArc& p_rxArc) { DoCmdShortText(p_rxArc, sText); });
}

bool BuildSGObjCmd14(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Vec3& p_krvPos, int32_t p_iSoundEvent)
{
    Vec3 vPos = p_krvPos;
    return BuildGuidThen(po_rxOut, kiSGObjSound, p_krGuid, [&](YArc& p_rxArc) {
        DoCmdVec3(p_rxArc, vPos);
        DoYArc(p_rxArc, p_iSoundEvent);
    });
}

// The rotation is sent as three values through DoCmdVec3, not as the four of a Quat. The class
// name goes through DoYArc and not DoCmdShortText, and ReadSGObjCmd15 has to do the same.
bool BuildSGObjCmd15(CEvtPointer& po_rxOut, const YStr& p_krClass, const Vec3& p_krvPos, const Vec3& p_krvRot,
                     const DynArray<CGuid>& p_kvWorkers, bool p_bQueued)
{
    YStr sClass = p_krClass;
    Vec3 vPos = p_krvPos;
    Vec3 vRot = p_krvRot;
    // A writing archive only reads the workers.
    auto& rvWorkers = const_cast<DynArray<CGuid>&>(p_kvWorkers);
    return BuildObj(po_rxOut, kiSGObjPlaceBuilding, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, sClass);
        DoCmdVec3(p_rxArc, vPos);
        DoCmdVec3(p_rxArc, vRot);
        DoCmdGuidArray(p_rxArc, rvWorkers);
        DoYArc(p_rxArc, p_bQueued);
    });
}

bool BuildSGObjCmd16(CEvtPointer& po_rxOut, const CWallDesc& p_krWall, const DynArray<CGuid>& p_kvWorkers,
                     bool p_bQueued, int32_t p_iValue)
{
    // A writing archive only reads the wall and the workers.
    auto& rxWall = const_cast<CWallDesc&>(p_krWall);
    auto& rvWorkers = const_cast<DynArray<CGuid>&>(p_kvWorkers);
    // The wall describes itself first, then come workers, queue flag and value. ReadSGObjCmd16 can
    // find the later fields only if CWallDesc::DoYArc reads exactly what it wrote.
    return BuildObj(po_rxOut, kiSGObjPlaceWall, [&](YArc& p_rxArc) {
        rxWall.DoYArc(p_rxArc);
        DoCmdGuidArray(p_rxArc, rvWorkers);
        DoYArc(p_rxArc, p_bQueued);
        DoYArc(p_rxArc, p_iValue);
    });
}

bool BuildSGObjCmd17(CEvtPointer& po_rxOut, const CGuid& p_krSubject, const YStr& p_krCommand, const Vec3& p_krvPos,
                     const CGuid& p_krObject, const YStr& p_krParams)
{
    return BuildSGObjCmd17_2(po_rxOut, SingleSubject(p_krSubject, p_krCommand, p_krvPos, p_krObject, p_krParams));
}

bool BuildSGObjCmd17_2(CEvtPointer& po_rxOut, const CObjCommand& p_krCommand)
{
    // The archive routines take a changeable command, so a copy is used, which also covers the
    // subject list.
    CObjCommand xCommand = p_krCommand;
    return BuildObj(po_rxOut, kiSGObjGamePlayCommand, [&](YArc& p_rxArc) { DoGamePlayCommand(p_rxArc, xCommand); });
}

bool BuildSGObjCmd18(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const CObjBase& p_krData)
{
    // A writing archive only reads the object.
    auto& rxData = const_cast<CObjBase&>(p_krData);
    // Uses the object's DoYArcCmd form, unlike command 0, which uses DoYArc. The reader must call
    // the same one.
    return BuildGuidThen(po_rxOut, kiSGObjCommandForm, p_krGuid, [&](YArc& p_rxArc) { rxData.DoYArcCmd(p_rxArc); });
}

bool BuildSGObjCmd19(CEvtPointer& po_rxOut, const CGuid& p_krSubject, const YStr& p_krCommand, const CGuid& p_krObject,
                     const Vec3& p_krvPos, const YStr& p_krParams)
{
    // The arguments arrive with object before position, while SingleSubject takes position first,
    // so the two change places here.
    return BuildSGObjCmd19_2(po_rxOut, SingleSubject(p_krSubject, p_krCommand, p_krvPos, p_krObject, p_krParams));
}

bool BuildSGObjCmd19_2(CEvtPointer& po_rxOut, const CObjCommand& p_krCommand)
{
    CObjCommand xCommand = p_krCommand;
    return BuildObj(po_rxOut, kiSGObjEditorCommand, [&](YArc& p_rxArc) { DoLECommand(p_rxArc, xCommand); });
}

// Carries the same command number as BuildSGObjCmd19_2 but a different layout: no subject list,
// one object, two vectors, three integers or flags and a short text. A block made here has to be
// read with ReadSGObjCmd19_3.
bool BuildSGObjCmd19_3(CEvtPointer& po_rxOut, const CObjLECommand2& p_krCommand)
{
    CObjLECommand2 xCommand = p_krCommand;
    return BuildObj(po_rxOut, kiSGObjEditorCommand, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, xCommand.m_xObject);
        DoCmdVec3(p_rxArc, xCommand.m_vA);
        DoCmdVec3(p_rxArc, xCommand.m_vB);
        DoYArc(p_rxArc, xCommand.m_iA);
        DoYArc(p_rxArc, xCommand.m_iB);
        DoYArc(p_rxArc, xCommand.m_iFlag);
        DoCmdShortText(p_rxArc, xCommand.m_sText);
    });
}

bool BuildSGObjCmd20(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Vec3& p_krvPos, const Quat& p_krxRot)
{
    Vec3 vPos = p_krvPos;
    Quat xRot = p_krxRot;
    return BuildGuidThen(po_rxOut, kiSGObjSetTransform, p_krGuid, [&](YArc& p_rxArc) {
        DoCmdVec3(p_rxArc, vPos);
        DoCmdQuat(p_rxArc, xRot);
    });
}

// Has the fields of command 4 plus attributes, but the class name goes through DoYArc, so
// DoCreateHead must not be put in its place on one side alone. The attributes come last and decide
// their own length.
bool BuildSGObjCmd22(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid,
                     const Vec3& p_krvPos, const CAttribs& p_krAttribs)
{
    CCreateArgs xArgs{p_krClass, p_iOwner, p_krGuid, p_krvPos, {}};
    // A writing archive only reads the attributes.
    auto& rxAttribs = const_cast<CAttribs&>(p_krAttribs);
    return BuildObj(po_rxOut, kiSGObjCreateWithAttribs, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, xArgs.m_sClass);
        DoYArc(p_rxArc, xArgs.m_iOwner);
        DoCmdGuid(p_rxArc, xArgs.m_xGuid);
        DoCmdVec3(p_rxArc, xArgs.m_vPos);
        rxAttribs.DoYArc(p_rxArc);
    });
}

bool BuildSGObjCmd23(CEvtPointer& po_rxOut, const CGuid& p_krGuid, int32_t p_iSlotId)
{
    return BuildGuidThen(po_rxOut, kiSGObjSetSlotId, p_krGuid, [&](YArc& p_rxArc) { DoYArc(p_rxArc, p_iSlotId); });
}

// Sends width and height as given; the limits on the grid are applied by ReadSIObjCmd2 on the
// receiving side.
bool BuildSIObjCmd2(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight)
{
    return BuildCmd(po_rxOut, PlacedTag(), kiSIObjGridSize, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iWidth);
        DoYArc(p_rxArc, p_iHeight);
    });
}

bool BuildSIObjCmd3(CEvtPointer& po_rxOut, const CIdiObj& p_krRecord)
{
    // A single record is cheap enough to copy, while BuildSIObjCmd4 casts the array to spare
    // copying all of its records.
    CIdiObj xRecord = p_krRecord;
    return BuildCmd(po_rxOut, PlacedTag(), kiSIObjPlacement, [&](YArc& p_rxArc) { xRecord.DoYArcNet(p_rxArc); });
}

bool BuildSIObjCmd4(CEvtPointer& po_rxOut, const DynArray<CIdiObj>& p_kvRecords)
{
    // A writing archive only reads the records.
    auto& rvRecords = const_cast<DynArray<CIdiObj>&>(p_kvRecords);
    // Each record has the same form as the payload of command 3, since DoPlacedRecord also calls
    // DoYArcNet.
    return BuildCmd(po_rxOut, PlacedTag(), kiSIObjPlacements,
                    [&](YArc& p_rxArc) { DoCmdArray(p_rxArc, rvRecords, &DoPlacedRecord); });
}

// ---- readers ----

bool ReadSGObjCmd0(const CMsgBlock& p_krBlock, CObjBase& po_rxObj)
{
    // Two things must hold: the payload was whole and the object accepted its data. ReadCmd stands
    // on the left of &&, so bObj has been set by the time it is tested.
    bool bObj = false;
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { bObj = po_rxObj.DoYArc(p_rxArc); }) && bObj;
}

// The fields go straight into the caller's variables. After false some may already hold values
// from the block, so the caller should use them only on true; this applies to the other readers
// here that have no local copy.
bool ReadSGObjCmd1(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCreateHead(p_rxArc, po_rsClass, po_riOwner); });
}

bool ReadSGObjCmd2(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, Vec3& po_rvPos, Quat& po_rxRot)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCreateHead(p_rxArc, po_rsClass, po_riOwner);
        DoCmdVec3(p_rxArc, po_rvPos);
        DoCmdQuat(p_rxArc, po_rxRot);
    });
}

bool ReadSGObjCmd3(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, CGuid& po_rxGuid)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCreateHead(p_rxArc, po_rsClass, po_riOwner);
        DoCmdGuid(p_rxArc, po_rxGuid);
    });
}

bool ReadSGObjCmd4(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, CGuid& po_rxGuid, Vec3& po_rvPos)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCreateHead(p_rxArc, po_rsClass, po_riOwner);
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoCmdVec3(p_rxArc, po_rvPos);
    });
}

// Reads directly into the given manager, so one that must survive a damaged block should not be
// passed in itself.
bool ReadSGObjCmd5(const CMsgBlock& p_krBlock, CObjClassMgrBase& po_rxClasses)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxClasses.DoYArc(p_rxArc); });
}

// As ReadCmd accepts spare bytes, this also gets the leading GUID out of the other commands made
// with BuildGuidThen, for instance to find the object before the full reader runs.
bool ReadSGObjCmd6(const CMsgBlock& p_krBlock, CGuid& po_rxGuid)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, po_rxGuid); });
}

bool ReadSGObjCmd7(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Vec3& po_rvPos)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoCmdVec3(p_rxArc, po_rvPos);
    });
}

bool ReadSGObjCmd8(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Quat& po_rxRot)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoCmdQuat(p_rxArc, po_rxRot);
    });
}

bool ReadSGObjCmd9(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, int32_t& po_riOwner)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoYArc(p_rxArc, po_riOwner);
    });
}

// Mirrors the builder's use of the create head: the text takes the place of the class, the value
// that of the owner.
bool ReadSGObjCmd11(const CMsgBlock& p_krBlock, YStr& po_rsText, int32_t& po_riValue)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCreateHead(p_rxArc, po_rsText, po_riValue); });
}

bool ReadSGObjCmd12(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdShortText(p_rxArc, po_rsText); });
}

bool ReadSGObjCmd14(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Vec3& po_rvPos, int32_t& po_riSoundEvent)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoCmdVec3(p_rxArc, po_rvPos);
        DoYArc(p_rxArc, po_riSoundEvent);
    });
}

bool ReadSGObjCmd15(const CMsgBlock& p_krBlock, YStr& po_rsClass, Vec3& po_rvPos, Vec3& po_rvRot,
                    DynArray<CGuid>& po_rvWorkers, bool& po_rbQueued)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rsClass);
        DoCmdVec3(p_rxArc, po_rvPos);
        DoCmdVec3(p_rxArc, po_rvRot);
        DoCmdGuidArray(p_rxArc, po_rvWorkers);
        DoYArc(p_rxArc, po_rbQueued);
    });
}

bool ReadSGObjCmd16(const CMsgBlock& p_krBlock, CWallDesc& po_rxWall, DynArray<CGuid>& po_rvWorkers, bool& po_rbQueued,
                    int32_t& po_riValue)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        po_rxWall.DoYArc(p_rxArc);
        DoCmdGuidArray(p_rxArc, po_rvWorkers);
        DoYArc(p_rxArc, po_rbQueued);
        DoYArc(p_rxArc, po_riValue);
    });
}

// Fills a whole CObjCommand whichever builder was used; a block from the single-subject form
// arrives with one entry in the subject list.
bool ReadSGObjCmd17(const CMsgBlock& p_krBlock, CObjCommand& po_rxCommand)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoGamePlayCommand(p_rxArc, po_rxCommand); });
}

// The GUID is read in the same call as the data, so the caller must have chosen po_rxData
// beforehand. The result also needs the object's own DoYArcCmd to succeed.
bool ReadSGObjCmd18(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, CObjBase& po_rxData)
{
    bool bData = false;
    return ReadCmd(p_krBlock,
                   [&](YArc& p_rxArc) {
                       DoCmdGuid(p_rxArc, po_rxGuid);
                       bData = po_rxData.DoYArcCmd(p_rxArc);
                   }) &&
           bData;
}

bool ReadSGObjCmd19(const CMsgBlock& p_krBlock, CObjCommand& po_rxCommand)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoLECommand(p_rxArc, po_rxCommand); });
}

// Must list the fields exactly as BuildSGObjCmd19_3 does, because the command number does not tell
// this layout from that of ReadSGObjCmd19.
bool ReadSGObjCmd19_3(const CMsgBlock& p_krBlock, CObjLECommand2& po_rxCommand)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxCommand.m_xObject);
        DoCmdVec3(p_rxArc, po_rxCommand.m_vA);
        DoCmdVec3(p_rxArc, po_rxCommand.m_vB);
        DoYArc(p_rxArc, po_rxCommand.m_iA);
        DoYArc(p_rxArc, po_rxCommand.m_iB);
        DoYArc(p_rxArc, po_rxCommand.m_iFlag);
        DoCmdShortText(p_rxArc, po_rxCommand.m_sText);
    });
}

bool ReadSGObjCmd20(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Vec3& po_rvPos, Quat& po_rxRot)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoCmdVec3(p_rxArc, po_rvPos);
        DoCmdQuat(p_rxArc, po_rxRot);
    });
}

bool ReadSGObjCmd22(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, CGuid& po_rxGuid, Vec3& po_rvPos,
                    CAttribs& po_rxAttribs)
{
    // Read aside, so that a damaged set leaves the target's values alone.
    CAttribs xRead(po_rxAttribs);
    // Only the attributes take the detour through a copy; class, owner, GUID and position are read
    // straight into the caller's variables. The copy starts from the target's values, so whatever
    // DoYArc does not set is kept.
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            DoYArc(p_rxArc, po_rsClass);
            DoYArc(p_rxArc, po_riOwner);
            DoCmdGuid(p_rxArc, po_rxGuid);
            DoCmdVec3(p_rxArc, po_rvPos);
            xRead.DoYArc(p_rxArc);
        })) {
        return false;
    }
    // The qualified call assigns just the CAttribs part and skips virtual dispatch, so members of
    // a derived target are not touched by it.
    po_rxAttribs.CAttribs::operator=(xRead);
    return true;
}

bool ReadSGObjCmd23(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, int32_t& po_riSlotId)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxGuid);
        DoYArc(p_rxArc, po_riSlotId);
    });
}

bool ReadSIObjCmd2(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight)
{
    // Kept in locals until the range check has passed, so a refused size does not reach the
    // caller.
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
            DoYArc(p_rxArc, iWidth);
            DoYArc(p_rxArc, iHeight);
        })) {
        return false;
    }
    // The signs are tested first because two negative sides have a positive product. The product
    // is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. 4096 x 4096 is
    // exactly the limit and is accepted, 4097 x 4096 is refused; a side of 0 is allowed.
    if (iWidth < 0 || iHeight < 0 || int64_t{iWidth} * iHeight > kiMostPlacementCells) {
        LogPrint(kpkCmdChannel, kiLogError, "SIObjCmd 2: refused a placement grid of %d x %d cells", iWidth, iHeight);
        return false;
    }
    po_riWidth = iWidth;
    po_riHeight = iHeight;
    return true;
}

// Both read into copies: a short payload leaves the target as it was.
bool ReadSIObjCmd3(const CMsgBlock& p_krBlock, CIdiObj& po_rxRecord)
{
    // Starts as a copy of the target and not as an empty record, so members that DoYArcNet does
    // not read keep their values after the assignment.
    CIdiObj xRecord = po_rxRecord;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { xRecord.DoYArcNet(p_rxArc); })) {
        return false;
    }
    po_rxRecord = xRecord;
    return true;
}

bool ReadSIObjCmd4(const CMsgBlock& p_krBlock, DynArray<CIdiObj>& po_rvRecords)
{
    // Starts empty, unlike the single record above: a successful read replaces the caller's list
    // and does not add to it.
    DynArray<CIdiObj> vxRecords;
    if (!ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdArray(p_rxArc, vxRecords, &DoPlacedRecord); })) {
        return false;
    }
    po_rvRecords = vxRecords;
    return true;
}

}  // namespace ZEM
