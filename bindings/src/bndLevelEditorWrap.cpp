// CLevelEditorWrap's statics over the running level editor and the
// application's editor host. Switches the application has no renderer
// setting for yet (sun, grass, invisible objects, underwater fog, the fog
// player) are kept here and logged as absent once.
#include "bndClient.zslbind.h"
#include "bndLevelEditorNatives.h"
#include "clnApp/clnClientWrap.h"
#include "yem/yLog.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslVMError.h"

// Declared here because it is defined with the CClientWrap functions; the editor's GetGfxMgr below
// forwards to it, so both script classes give out the same manager.
ZEM::CGfxMgrBase* ZslNative_CClientWrap_GetGfxMgr();

namespace {

constexpr const char* kpkEditorWrapChannel = "Zem.Client.Leveleditor";
constexpr int32_t kiLastHour = 23;
// Also the upper limit for seconds in SetTime.
constexpr int32_t kiLastMinute = 59;

// Switch values as scripts last set them. The initial values are what the getters report before a
// script has set anything: grass on, invisible objects hidden.
struct SBndEditorSwitches
{
    bool m_bSun = true;
    bool m_bGrass = true;
    bool m_bShowInvisible = false;
    bool m_bUnderwaterFog = true;
    int32_t m_iFOWPlayer = 0;
};

// There is one set for the whole program, not one per editor, so a value set under one editor is
// still there under the next.
SBndEditorSwitches& BndSwitches()
{
    static SBndEditorSwitches s_xSwitches;
    return s_xSwitches;
}

void BndAbsent(const char* p_pkWhat)
{
    ZEM::LogPrint(kpkEditorWrapChannel, kiLogInfo, "absent: %s", p_pkWhat);
}

// For calls that should leave a trace when no editor runs: the warning carries the script
// function's name. The plain object getters use CurrentLevelEditor directly and return null
// without a message.
CLevelEditorInst* BndEditor(const char* p_pkName)
{
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    if (pxEditor == nullptr) {
        ZEM::LogPrint(kpkEditorWrapChannel, kiLogWarn, "%s: no level editor", p_pkName);
    }
    return pxEditor;
}

// The host is the application's side and is separate from the running editor; it can be null, so
// callers test it first.
cln::ILevelEditorHost* BndEditorHost()
{
    return cln::ILevelEditorHost::GetHost();
}

}  // namespace

// The editor is itself a client, so it is returned as its base class; null means that no level
// editor runs.
CClient* ZslNative_CLevelEditorWrap_GetClient()
{
    return bnd::CurrentLevelEditor();
}

ZEM::CGfxMgrBase* ZslNative_CLevelEditorWrap_GetGfxMgr()
{
    return ZslNative_CClientWrap_GetGfxMgr();
}

cln::CScapeMgrLE* ZslNative_CLevelEditorWrap_GetScapeMgr()
{
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    return pxEditor != nullptr ? pxEditor->GetScapeMgrLE() : nullptr;
}

// The four log functions differ only in the level they pass. Log is a static, so they work without
// a running editor.
void ZslNative_CLevelEditorWrap_LogError(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    CLevelEditorInst::Log(kiLogError, p_ksrModule, p_ksrText);
}

void ZslNative_CLevelEditorWrap_LogInfo(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    CLevelEditorInst::Log(kiLogInfo, p_ksrModule, p_ksrText);
}

void ZslNative_CLevelEditorWrap_LogSpam(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    CLevelEditorInst::Log(kiLogSpam, p_ksrModule, p_ksrText);
}

void ZslNative_CLevelEditorWrap_LogWarning(const YStr& p_ksrModule, const YStr& p_ksrText)
{
    CLevelEditorInst::Log(kiLogWarn, p_ksrModule, p_ksrText);
}

void ZslNative_CLevelEditorWrap_EnableSun(bool p_bEnable)
{
    BndSwitches().m_bSun = p_bEnable;
    BndAbsent("the renderer's sun switch");
}

void ZslNative_CLevelEditorWrap_GameObj2IdiObj()
{
    BndAbsent("the game server's object conversion request");
}

void ZslNative_CLevelEditorWrap_IdiObj2GameObj()
{
    BndAbsent("the game server's object conversion request");
}

cln::CAtmoSoundMgrClient* ZslNative_CLevelEditorWrap_GetAtmoSoundMgr()
{
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    return pxEditor != nullptr ? &pxEditor->GetAtmoSoundMgr() : nullptr;
}

// Comes from the application's host, not from the editor, so it does not depend on
// CurrentLevelEditor.
cln::CIdiObjMgrClient* ZslNative_CLevelEditorWrap_GetIdiObjMgr()
{
    cln::ILevelEditorHost* pxHost = BndEditorHost();
    return pxHost != nullptr ? pxHost->GetScriptIdiObjMgr() : nullptr;
}

// Zero stands for an empty manager as well as for none; a script that has to know the difference
// must ask GetIdiObjMgr.
int32_t ZslNative_CLevelEditorWrap_GetNumIdiObjects()
{
    cln::CIdiObjMgrClient* pxIdi = ZslNative_CLevelEditorWrap_GetIdiObjMgr();
    return pxIdi != nullptr ? pxIdi->GetNumRecords() : 0;
}

ZEM::CObjClassMgrBase* ZslNative_CLevelEditorWrap_GetObjClassMgr()
{
    cln::ILevelEditorHost* pxHost = BndEditorHost();
    return pxHost != nullptr ? pxHost->GetScriptObjClassMgr() : nullptr;
}

YStr ZslNative_CLevelEditorWrap_GetSEPicPath()
{
    cln::ILevelEditorHost* pxHost = BndEditorHost();
    // The parentheses are needed: + binds tighter than ?:, so without them the suffix would join
    // only the empty string. A base folder of "C:/Game" gives "C:/Game/Data/Base/UI/Leveleditor";
    // without a host the path starts at "/Data".
    return (pxHost != nullptr ? pxHost->GetBaseFolder() : YStr()) + "/Data/Base/UI/Leveleditor";
}

// The editor's track control, as its own script object where a script made it.
CSeqTrackCtrl* ZslNative_CLevelEditorWrap_GetSeqTrackCtrl()
{
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    return pxEditor != nullptr ? pxEditor->GetSeqTrackCtrl() : nullptr;
}

bool ZslNative_CLevelEditorWrap_GetShowInvisibleObjs()
{
    return BndSwitches().m_bShowInvisible;
}

CSystemStats* ZslNative_CLevelEditorWrap_GetSystemStats()
{
    // The figures are the application's; the object only reads them.
    static CSystemStats s_xStats;
    // The object is static, so the pointer stays valid after the return and repeated calls give
    // the same one. The caller must not delete it.
    return &s_xStats;
}

bool ZslNative_CLevelEditorWrap_GetTimePaused()
{
    CLevelEditorInst* pxEditor = BndEditor("GetTimePaused");
    // Without an editor the time counts as paused. The null test comes first, so the editor is
    // only asked when there is one.
    return pxEditor == nullptr || pxEditor->GetTimePaused();
}

ZEM::CTriggerDescMgr* ZslNative_CLevelEditorWrap_GetTriggerDescMgr()
{
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    return pxEditor != nullptr ? &pxEditor->GetTriggerDescMgr() : nullptr;
}

cln::CUndoBuffer* ZslNative_CLevelEditorWrap_GetUndoBuffer()
{
    CLevelEditorInst* pxEditor = bnd::CurrentLevelEditor();
    return pxEditor != nullptr ? &pxEditor->GetUndoBuffer() : nullptr;
}

bool ZslNative_CLevelEditorWrap_IsGrassEnabled()
{
    return BndSwitches().m_bGrass;
}

void ZslNative_CLevelEditorWrap_Quit()
{
    if (cln::ILevelEditorHost* pxHost = BndEditorHost()) {
        pxHost->RequestGameMode();
    } else {
        BndAbsent("the application; the editor is not left");
    }
}

// Valid IDs run from 0 to kiNumSlots - 1. Anything else is logged and raised in the script as an
// array bounds error, and the early return keeps the stored player as it was.
void ZslNative_CLevelEditorWrap_SetFOWPlayerID(CBindCall& p_rxCall, int32_t p_iID)
{
    if (p_iID < 0 || p_iID >= ZEM::CLevelInfo::kiNumSlots) {
        ZEM::LogPrint(kpkEditorWrapChannel, kiLogWarn, "SetFOWPlayerID: no player %d", p_iID);
        p_rxCall.Raise(kiVMErrArrayBounds);
        return;
    }
    BndSwitches().m_iFOWPlayer = p_iID;
    BndAbsent("the fog of war's player switch");
}

void ZslNative_CLevelEditorWrap_SetGrassEnable(bool p_bEnable)
{
    BndSwitches().m_bGrass = p_bEnable;
    BndAbsent("the grass renderer's switch");
}

void ZslNative_CLevelEditorWrap_SetShowInvisibleObjs(bool p_bShowObjs)
{
    BndSwitches().m_bShowInvisible = p_bShowObjs;
}

// Each part is checked before the editor is looked up, so 23:59:59 is the latest time accepted,
// while 24:0:0 and 12:0:60 are refused. A refusal is only logged; unlike SetFOWPlayerID it raises
// no script error.
void ZslNative_CLevelEditorWrap_SetTime(int32_t p_iHour, int32_t p_iMinute, int32_t p_iSecond)
{
    if (p_iHour < 0 || p_iHour > kiLastHour || p_iMinute < 0 || p_iMinute > kiLastMinute || p_iSecond < 0 ||
        p_iSecond > kiLastMinute) {
        ZEM::LogPrint(kpkEditorWrapChannel, kiLogWarn, "SetTime %d:%d:%d refused", p_iHour, p_iMinute, p_iSecond);
        return;
    }
    if (CLevelEditorInst* pxEditor = BndEditor("SetTime")) {
        pxEditor->SetTime(p_iHour, p_iMinute, p_iSecond);
    }
}

// Without an editor the request is dropped with a warning and not remembered, so GetTimePaused
// goes on answering true even after a call with false.
void ZslNative_CLevelEditorWrap_SetTimePaused(bool p_bPaused)
{
    if (CLevelEditorInst* pxEditor = BndEditor("SetTimePaused")) {
        pxEditor->SetTimePaused(p_bPaused);
    }
}

void ZslNative_CLevelEditorWrap_SetUnderwaterFogEnable(bool p_bEnable)
{
    BndSwitches().m_bUnderwaterFog = p_bEnable;
    BndAbsent("the terrain rendering's underwater fog switch");
}
