#pragma once
// "SGObjCmd" (game objects) and "SIObjCmd" (placed graphic objects): one
// builder and one reader per command. Payload offsets count from block
// byte 28; 13, the update batch, is in zemCmdObjBatch.h.
//
//   SGObjCmd
//    0  the object's full form (its virtual DoYArc)              in
//    1  short text class | i32 owner                              out
//    2  short text class | i32 owner | vec3 pos | 4 f32 rotation  out
//    3  short text class | i32 owner | guid                       out
//    4  short text class | i32 owner | guid | vec3 pos            out
//    5  the object class tree                                     in
//    6  guid                                                      in, out
//    7  guid | vec3 pos                                           out
//    8  guid | 4 f32 rotation                                     out
//    9  guid | i32 owner                                          out
//   10  nothing (delete all objects)                              in
//   11  short text | i32                 (server side)
//   12  short text                       (server side)
//   14  guid (null: none) | vec3 pos | i32 sound event            in
//   15  archive text class | vec3 pos | vec3 rotation | guid array workers | u8 queued   out
//   16  wall | guid array workers | u8 queued | i32               out
//   17  i32 n | n guid subjects | short text command | vec3 pos | guid object | short text params   out
//   18  guid | the object's command form (DoYArcCmd)              out
//   19  i32 n | n guid subjects | short text command | guid object | vec3 pos | long text params    out
//   19_3 guid | vec3 | vec3 | i32 | i32 | u8 | short text        (second layout)
//   20  guid | vec3 pos | 4 f32 rotation                          out
//   22  archive text class | i32 owner | guid | vec3 pos | attribute set   out
//   23  guid | i32 slot id                                        out
//   SIObjCmd
//    0, 1  nothing                                                out
//    2  i32 width | i32 height                                    in
//    3  placement record                                          in
//    4  u32 count | count placement records                       in
//
// A vec3 travels as three 32-bit words, the same bytes in every command.
// Readers return false, with a log line, for a payload that ends inside a
// field; object, class-tree and attribute targets then stay as they were.
#include "yem/DynArray.h"
#include "zem/zemCmdTable.h"
#include "zem/zemIdiObj.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class YArc;

namespace ZEM {

class CAttribs;
class CObjBase;
class CObjClassMgrBase;
struct CWallDesc;

// What a game-play or level-editor object command carries.
struct CObjCommand
{
    DynArray<CGuid> m_vxSubjects;
    YStr m_sCommand;
    Vec3 m_vPos;
    CGuid m_xObject;
    YStr m_sParams;
};

// The second layout of 19, which the client neither sends nor reads.
struct CObjLECommand2
{
    CGuid m_xObject;
    Vec3 m_vA;
    Vec3 m_vB;
    int32_t m_iA = 0;
    int32_t m_iB = 0;
    uint8_t m_iFlag = 0;
    YStr m_sText;
};

bool BuildSGObjCmd0(CEvtPointer& po_rxOut, const CObjBase& p_krObj);
bool BuildSGObjCmd1(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner);
bool BuildSGObjCmd2(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const Vec3& p_krvPos,
                    const Quat& p_krxRot);
bool BuildSGObjCmd3(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid);
bool BuildSGObjCmd4(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid,
                    const Vec3& p_krvPos);
bool BuildSGObjCmd5(CEvtPointer& po_rxOut, const CObjClassMgrBase& p_krClasses);
bool BuildSGObjCmd6(CEvtPointer& po_rxOut, const CGuid& p_krGuid);
bool BuildSGObjCmd7(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Vec3& p_krvPos);
bool BuildSGObjCmd8(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Quat& p_krxRot);
bool BuildSGObjCmd9(CEvtPointer& po_rxOut, const CGuid& p_krGuid, int32_t p_iOwner);
bool BuildSGObjCmd11(CEvtPointer& po_rxOut, const YStr& p_krText, int32_t p_iValue);
bool BuildSGObjCmd12(CEvtPointer& po_rxOut, const YStr& p_krText);
bool BuildSGObjCmd14(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Vec3& p_krvPos, int32_t p_iSoundEvent);
bool BuildSGObjCmd15(CEvtPointer& po_rxOut, const YStr& p_krClass, const Vec3& p_krvPos, const Vec3& p_krvRot,
                     const DynArray<CGuid>& p_kvWorkers, bool p_bQueued);
bool BuildSGObjCmd16(CEvtPointer& po_rxOut, const CWallDesc& p_krWall, const DynArray<CGuid>& p_kvWorkers,
                     bool p_bQueued, int32_t p_iValue);
// A single subject goes as a list of one.
bool BuildSGObjCmd17(CEvtPointer& po_rxOut, const CGuid& p_krSubject, const YStr& p_krCommand, const Vec3& p_krvPos,
                     const CGuid& p_krObject, const YStr& p_krParams);
bool BuildSGObjCmd17_2(CEvtPointer& po_rxOut, const CObjCommand& p_krCommand);
bool BuildSGObjCmd18(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const CObjBase& p_krData);
bool BuildSGObjCmd19(CEvtPointer& po_rxOut, const CGuid& p_krSubject, const YStr& p_krCommand, const CGuid& p_krObject,
                     const Vec3& p_krvPos, const YStr& p_krParams);
bool BuildSGObjCmd19_2(CEvtPointer& po_rxOut, const CObjCommand& p_krCommand);
bool BuildSGObjCmd19_3(CEvtPointer& po_rxOut, const CObjLECommand2& p_krCommand);
bool BuildSGObjCmd20(CEvtPointer& po_rxOut, const CGuid& p_krGuid, const Vec3& p_krvPos, const Quat& p_krxRot);
bool BuildSGObjCmd22(CEvtPointer& po_rxOut, const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid,
                     const Vec3& p_krvPos, const CAttribs& p_krAttribs);
bool BuildSGObjCmd23(CEvtPointer& po_rxOut, const CGuid& p_krGuid, int32_t p_iSlotId);
bool BuildSIObjCmd2(CEvtPointer& po_rxOut, int32_t p_iWidth, int32_t p_iHeight);
bool BuildSIObjCmd3(CEvtPointer& po_rxOut, const CIdiObj& p_krRecord);
bool BuildSIObjCmd4(CEvtPointer& po_rxOut, const DynArray<CIdiObj>& p_kvRecords);

bool ReadSGObjCmd0(const CMsgBlock& p_krBlock, CObjBase& po_rxObj);
bool ReadSGObjCmd1(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner);
bool ReadSGObjCmd2(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, Vec3& po_rvPos, Quat& po_rxRot);
bool ReadSGObjCmd3(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, CGuid& po_rxGuid);
bool ReadSGObjCmd4(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, CGuid& po_rxGuid, Vec3& po_rvPos);
bool ReadSGObjCmd5(const CMsgBlock& p_krBlock, CObjClassMgrBase& po_rxClasses);
bool ReadSGObjCmd6(const CMsgBlock& p_krBlock, CGuid& po_rxGuid);
bool ReadSGObjCmd7(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Vec3& po_rvPos);
bool ReadSGObjCmd8(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Quat& po_rxRot);
bool ReadSGObjCmd9(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, int32_t& po_riOwner);
bool ReadSGObjCmd11(const CMsgBlock& p_krBlock, YStr& po_rsText, int32_t& po_riValue);
bool ReadSGObjCmd12(const CMsgBlock& p_krBlock, YStr& po_rsText);
bool ReadSGObjCmd14(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Vec3& po_rvPos, int32_t& po_riSoundEvent);
bool ReadSGObjCmd15(const CMsgBlock& p_krBlock, YStr& po_rsClass, Vec3& po_rvPos, Vec3& po_rvRot,
                    DynArray<CGuid>& po_rvWorkers, bool& po_rbQueued);
bool ReadSGObjCmd16(const CMsgBlock& p_krBlock, CWallDesc& po_rxWall, DynArray<CGuid>& po_rvWorkers, bool& po_rbQueued,
                    int32_t& po_riValue);
bool ReadSGObjCmd17(const CMsgBlock& p_krBlock, CObjCommand& po_rxCommand);
bool ReadSGObjCmd18(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, CObjBase& po_rxData);
bool ReadSGObjCmd19(const CMsgBlock& p_krBlock, CObjCommand& po_rxCommand);
bool ReadSGObjCmd19_3(const CMsgBlock& p_krBlock, CObjLECommand2& po_rxCommand);
bool ReadSGObjCmd20(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, Vec3& po_rvPos, Quat& po_rxRot);
bool ReadSGObjCmd22(const CMsgBlock& p_krBlock, YStr& po_rsClass, int32_t& po_riOwner, CGuid& po_rxGuid, Vec3& po_rvPos,
                    CAttribs& po_rxAttribs);
bool ReadSGObjCmd23(const CMsgBlock& p_krBlock, CGuid& po_rxGuid, int32_t& po_riSlotId);
bool ReadSIObjCmd2(const CMsgBlock& p_krBlock, int32_t& po_riWidth, int32_t& po_riHeight);
bool ReadSIObjCmd3(const CMsgBlock& p_krBlock, CIdiObj& po_rxRecord);
bool ReadSIObjCmd4(const CMsgBlock& p_krBlock, DynArray<CIdiObj>& po_rvRecords);

}  // namespace ZEM
