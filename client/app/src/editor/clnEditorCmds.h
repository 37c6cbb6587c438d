#pragma once
// The level editor's commands to the game server: objects, forest and the
// level are changed only through them; the server applies them and sends
// the resulting object updates back. Nothing is applied locally and nothing
// is waited for. Objects are named by their unique id; client object
// handles are resolved first.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnScapeQuery.h"
#include "yem/yGuid.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CObjMgr;

namespace ZEM {
class CAttribs;
class CObjBase;
class CTriggerDescMgr;
struct CWallDesc;
}  // namespace ZEM

namespace cln {

// The client objects as the commands need them.
class IEditorObjects
{
public:
    virtual ~IEditorObjects() = default;

    // False for -1 and dead handles.
    virtual bool GetGuid(CClntHndl p_xHandle, CGuid& po_rxGuid) const = 0;
    // Marks the attributes of the object with that id as changed (the
    // object manager then sends them); false for an unknown id.
    virtual bool MarkAttribsChanged(const CGuid& p_krGuid) = 0;
};

// Over the application's object manager.
class CEditorObjMgrObjects final : public IEditorObjects
{
public:
    static constexpr uint32_t kdwAttribsChanged = 0x200;

    explicit CEditorObjMgrObjects(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}
    bool GetGuid(CClntHndl p_xHandle, CGuid& po_rxGuid) const override;
    bool MarkAttribsChanged(const CGuid& p_krGuid) override;

private:
    CObjMgr& m_rxMgr;
};

class CEditorCmds
{
public:
    // p_pxSender: the game server's link (null: nothing is sent).
    CEditorCmds(IScapeCmdSender* p_pxSender, IEditorObjects& p_rxObjects)
        : m_pxSender(p_pxSender), m_rxObjects(p_rxObjects)
    {
    }

    bool CreateMap(int32_t p_iWidth, int32_t p_iHeight, float p_fInitHeight);
    bool CreateObj(const YStr& p_krClass, int32_t p_iOwner);
    bool CreateObj(const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid);
    bool CreateObj(const YStr& p_krClass, int32_t p_iOwner, const Vec3& p_krvPos, const Quat& p_krxRot);
    bool CreateObj(const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid, const Vec3& p_krvPos);
    // Command 22 with the attributes, 4 without them (the rotation is not
    // part of either).
    bool CreateObj(const YStr& p_krClass, int32_t p_iOwner, const CGuid& p_krGuid, const Vec3& p_krvPos,
                   const Quat& p_krxRot, const ZEM::CAttribs* p_pkAttribs);
    bool AssignObj(const CGuid& p_krDest, const ZEM::CObjBase& p_krData);
    bool DeleteEntry(const CGuid& p_krGuid);
    bool SetPos(const CGuid& p_krGuid, const Vec3& p_krvPos);
    bool SetRot(const CGuid& p_krGuid, const Quat& p_krxRot);
    bool SetOwner(const CGuid& p_krGuid, int32_t p_iOwner);
    // No message of its own.
    bool UpdateAttribs(const CGuid& p_krGuid) { return m_rxObjects.MarkAttribsChanged(p_krGuid); }
    bool ForestBlock(int32_t p_iBX, int32_t p_iBY, bool p_bEnable, int32_t p_iType);
    bool NewLevel();
    bool ResetObjMgr();
    bool SendTriggerDescMgr(ZEM::CTriggerDescMgr& p_rxTriggers);
    // A dead subject writes one error line with the command text and is
    // skipped; without a live subject nothing is sent.
    bool ObjLECommand(CClntHndl p_xSubject, const YStr& p_krCommand, CClntHndl p_xObject, const Vec3& p_krvPos,
                      const YStr& p_krParams);
    bool ObjLECommand(const std::vector<CClntHndl>& p_krvSubjects, const YStr& p_krCommand, CClntHndl p_xObject,
                      const Vec3& p_krvPos, const YStr& p_krParams);
    // Dead workers are skipped without a message.
    bool PlaceWallLE(const ZEM::CWallDesc& p_krWall, const std::vector<CClntHndl>& p_krvWorkers, bool p_bQueued,
                     int32_t p_iOwner = 0);

private:
    bool Send(bool p_bBuilt, const CEvtPointer& p_krMsg);

    IScapeCmdSender* m_pxSender;
    IEditorObjects& m_rxObjects;
};

}  // namespace cln
