/*
 * Turns each editor action into one server message and hands it to the sender. Every command but
 * the single-subject ObjLECommand and one CreateObj path, which forward to an overload, fills a
 * local message with a builder and passes both result and message to Send. True means the message
 * was built and the sender accepted it, not that the server carried it out. Commands that take
 * client handles first resolve them to ids through IEditorObjects.
 */
#include "editor/clnEditorCmds.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemCmdGame.h"
#include "zem/zemCmdObj.h"
#include "zemCmdScape.h"
#include "zem/zemTriggerDescMgr.h"
#include "zemCmdRecords.h"

namespace cln {

// On failure the output keeps its old value. ObjLECommand counts on this for a target that is
// gone.
bool CEditorObjMgrObjects::GetGuid(CClntHndl p_xHandle, CGuid& po_rxGuid) const
{
    const CObj* pkObj = m_rxMgr.GetObjByHandle(p_xHandle);
    if (pkObj == nullptr) {
        return false;
    }
    po_rxGuid = pkObj->GetGuid();
    return true;
}

bool CEditorObjMgrObjects::MarkAttribsChanged(const CGuid& p_krGuid)
{
    const CObj* pkObj = m_rxMgr.GetObj(p_krGuid);
    if (pkObj == nullptr) {
        return false;
    }
    // The manager marks by handle, so the id is looked up first to reach the object's current
    // handle.
    m_rxMgr.MarkChanged(pkObj->GetHandle(), kdwAttribsChanged);
    return true;
}

// The message comes by reference, so the builder call in the same argument list has filled it by
// the time this body runs. The tests go from left to right: an unbuilt message or a null sender
// never reaches SendToServer.
bool CEditorCmds::Send(bool p_bBuilt, const CEvtPointer& p_krMsg)
{
    return p_bBuilt && m_pxSender != nullptr && m_pxSender->SendToServer(p_krMsg);
}

bool CEditorCmds::CreateMap(int32_t p_iWidth, int32_t p_iHeight, float p_fInitHeight)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSScapCmd0(xMsg, p_iWidth, p_iHeight, p_fInitHeight), xMsg);
}

bool CEditorCmds::CreateObj(const YStr& p_krClass, int32_t p_iOwner)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd1(xMsg, p_krClass, p_iOwner), xMsg);
}

bool CEditorCmds::CreateObj(const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd3(xMsg, p_krClass, p_iOwner, p_krGuid), xMsg);
}

// No id goes in or comes back, so the result does not tell the caller which object was made. The
// overloads that take a guid let the caller choose it.
bool CEditorCmds::CreateObj(const YStr& p_krClass, int32_t p_iOwner, const Vec3& p_krvPos, const Quat& p_krxRot)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd2(xMsg, p_krClass, p_iOwner, p_krvPos, p_krxRot), xMsg);
}

bool CEditorCmds::CreateObj(const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid, const Vec3& p_krvPos)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd4(xMsg, p_krClass, p_iOwner, p_krGuid, p_krvPos), xMsg);
}

bool CEditorCmds::CreateObj(const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid, const Vec3& p_krvPos,
                            const Quat& p_krxRot, const ZEM::CAttribs* p_pkAttribs)
{
    (void)p_krxRot;
    // Null is a valid argument and selects the position-only overload; past this point the pointer
    // can be dereferenced.
    if (p_pkAttribs == nullptr) {
        return CreateObj(p_krClass, p_iOwner, p_krGuid, p_krvPos);
    }
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd22(xMsg, p_krClass, p_iOwner, p_krGuid, p_krvPos, *p_pkAttribs), xMsg);
}

// The guid names the object to be changed, while p_krData supplies the contents for the message.
bool CEditorCmds::AssignObj(const CGuid& p_krDest, const ZEM::CObjBase& p_krData)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd18(xMsg, p_krDest, p_krData), xMsg);
}

bool CEditorCmds::DeleteEntry(const CGuid& p_krGuid)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd6(xMsg, p_krGuid), xMsg);
}

bool CEditorCmds::SetPos(const CGuid& p_krGuid, const Vec3& p_krvPos)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd7(xMsg, p_krGuid, p_krvPos), xMsg);
}

bool CEditorCmds::SetRot(const CGuid& p_krGuid, const Quat& p_krxRot)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd8(xMsg, p_krGuid, p_krxRot), xMsg);
}

bool CEditorCmds::SetOwner(const CGuid& p_krGuid, int32_t p_iOwner)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd9(xMsg, p_krGuid, p_iOwner), xMsg);
}

// The flag travels as a number, 1 for enable and 0 for disable.
bool CEditorCmds::ForestBlock(int32_t p_iBX, int32_t p_iBY, bool p_bEnable, int32_t p_iType)
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSFrstCmd4(xMsg, p_iBX, p_iBY, p_bEnable ? 1 : 0, p_iType), xMsg);
}

bool CEditorCmds::NewLevel()
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGameCmd1(xMsg), xMsg);
}

bool CEditorCmds::ResetObjMgr()
{
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGameCmd11(xMsg), xMsg);
}

// The manager writes the message itself. CLevelEditorInst::HandleMessage takes in the same kind of
// message through ReadCmd22.
bool CEditorCmds::SendTriggerDescMgr(ZEM::CTriggerDescMgr& p_rxTriggers)
{
    CEvtPointer xMsg;
    return Send(p_rxTriggers.BuildCmd22(xMsg), xMsg);
}

bool CEditorCmds::ObjLECommand(CClntHndl p_xSubject, const YStr& p_krCommand, CClntHndl p_xObject, const Vec3& p_krvPos,
                               const YStr& p_krParams)
{
    // A list of one keeps the rules in a single place: a dead subject gives the error line and
    // false.
    return ObjLECommand(std::vector<CClntHndl>{p_xSubject}, p_krCommand, p_xObject, p_krvPos, p_krParams);
}

bool CEditorCmds::ObjLECommand(const std::vector<CClntHndl>& p_krvSubjects, const YStr& p_krCommand,
                               CClntHndl p_xObject, const Vec3& p_krvPos, const YStr& p_krParams)
{
    ZEM::CObjCommand xCommand;
    for (CClntHndl xHandle : p_krvSubjects) {
        CGuid xGuid;
        // Dead handles drop out one by one: of three subjects with one dead, one error line is
        // written and the command goes out with the other two.
        if (m_rxObjects.GetGuid(xHandle, xGuid)) {
            xCommand.m_vxSubjects.AddEntry(xGuid);
        } else {
            YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "Error: ObjLECommand: invalid object; command was '%s'",
                          p_krCommand.c_str());
        }
    }
    if (xCommand.m_vxSubjects.NumEntries() == 0) {
        return false;
    }
    // A dead or absent target is the all-zero id.
    m_rxObjects.GetGuid(p_xObject, xCommand.m_xObject);
    xCommand.m_sCommand = p_krCommand;
    xCommand.m_vPos = p_krvPos;
    xCommand.m_sParams = p_krParams;
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd19_2(xMsg, xCommand), xMsg);
}

// Unlike ObjLECommand there is no test for an empty list, so a wall is still sent when no worker
// is alive or none was given.
bool CEditorCmds::PlaceWallLE(const ZEM::CWallDesc& p_krWall, const std::vector<CClntHndl>& p_krvWorkers,
                              bool p_bQueued, int32_t p_iOwner)
{
    DynArray<CGuid> vxWorkers;
    for (CClntHndl xHandle : p_krvWorkers) {
        CGuid xGuid;
        if (m_rxObjects.GetGuid(xHandle, xGuid)) {
            vxWorkers.AddEntry(xGuid);
        }
    }
    CEvtPointer xMsg;
    return Send(ZEM::BuildSGObjCmd16(xMsg, p_krWall, vxWorkers, p_bQueued, p_iOwner), xMsg);
}

}  // namespace cln
