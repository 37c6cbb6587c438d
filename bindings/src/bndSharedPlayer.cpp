// The player base for scripts and its natives.
#include "bndSharedPlayer.h"

#include "bndShared.zslbind.h"
#include "yem/DynArray.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"

namespace {

// Puts a script object behind a native player and gives scripts the player's methods. The
// constructor native makes a CBndScriptPlayer, which finds the script object, wraps it in a
// CBndPlayerScript and registers that as its script side. From there OnInit is called on the
// script object by method number, and a script that has no override lands in the native OnInit
// near the end of this path, which runs the base version. The other natives work on the player
// they are given and keep no state of their own.
constexpr const char* kpkPlayerBindChannel = "Zem.Client.Player";
// CallMethod goes by number, not by name, so this must stay equal to OnInit's number in the script
// class.
constexpr int32_t kiOnInitMethod = 16;

}  // namespace

// Only one step is taken: a holder's own holder is not looked up. The instance is read at once, so
// it must not be null.
CClassInstance* BndPlayerScriptOf(CClassInstance* p_pxInstance)
{
    return p_pxInstance->m_pxRootHolder != nullptr ? p_pxInstance->m_pxRootHolder : p_pxInstance;
}

YStr CBndPlayerScript::GetClassName() const
{
    // For a CBndScriptPlayer this is "CPlayerBase", whatever class the script derives from it.
    // Only the pointer is kept, so the text must outlive the object, as a literal does.
    return YStr(m_pkClassName);
}

void CBndPlayerScript::OnInit()
{
    // A script object without a process gives a null system, which ends in the warning below
    // instead of a null access.
    CZSLSystem* pxSystem = m_pxScript->m_pxProcess != nullptr ? m_pxScript->m_pxProcess->GetOwner() : nullptr;
    CScriptValue xResult;
    // The null test has to come first. The argument list is empty and the result is dropped, so a
    // failed call shows only in the log.
    if (pxSystem == nullptr || !pxSystem->CallMethod(m_pxScript, kiOnInitMethod, DynArray<CScriptValue>(), xResult)) {
        YLogHook::Log(kpkPlayerBindChannel, kiLogWarn, "%s.Init: the script's OnInit could not be called",
                      m_pkClassName);
    }
}

CBndScriptPlayer::CBndScriptPlayer(CClassInstance* p_pxInstance)
    : m_xScript(BndPlayerScriptOf(p_pxInstance), "CPlayerBase")
{
    // Has to wait for the constructor body: the base class is built before m_xScript, so only here
    // is there a finished object to register.
    SetScriptObject(&m_xScript);
}

ZEM::CPlayerSlot* CBndScriptPlayer::GetPlayerSlot()
{
    // One flag for all players, so the message is logged once per run and not once per player or
    // call.
    static bool s_bLogged = false;
    if (!s_bLogged) {
        s_bLogged = true;
        YLogHook::Log(kpkPlayerBindChannel, kiLogInfo, "absent: the player slot lookup of a script's own player");
    }
    return nullptr;
}

ZEM::CPlayerBase* ZslNative_CPlayerBase_constructor(CClassInstance* p_pxSelf)
{
    // The new player is handed over as a raw pointer, and nothing here deletes it.
    return new CBndScriptPlayer(p_pxSelf);
}
bool ZslNative_CPlayerBase_CanProduceUnit(ZEM::CPlayerBase* p_pxSelf, ZEM::CObjBase* pxObj)
{
    // A null object gives false without asking the player; the order of the two tests keeps null
    // from being dereferenced.
    return pxObj != nullptr && p_pxSelf->CanProduceUnit(*pxObj);
}
ZEM::CAttribs* ZslNative_CPlayerBase_GetAttribs(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetAttribs();
}
YStr ZslNative_CPlayerBase_GetGfxPrefix(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetGfxPrefix();
}
int32_t ZslNative_CPlayerBase_GetID(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetID();
}
float ZslNative_CPlayerBase_GetPlayerAttackFactor(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetPlayerAttackFactor();
}
float ZslNative_CPlayerBase_GetPlayerDefenseFactor(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetPlayerDefenseFactor();
}
ZEM::CPlayerSlot* ZslNative_CPlayerBase_GetPlayerSlot(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetPlayerSlot();
}
ZEM::CPlayerSlotID ZslNative_CPlayerBase_GetPlayerSlotID(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetPlayerSlotID();
}
Vesk::CTechTree ZslNative_CPlayerBase_GetPlayerTechTree(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetPlayerTechTree();
}
Vesk::CTechTreeDef* ZslNative_CPlayerBase_GetPlayerTechTreeDef(ZEM::CPlayerBase* p_pxSelf)
{
    // The player gives a reference and the script side takes a pointer, so the script works on
    // that same definition, while GetPlayerTechTree returns its tree by value.
    return &p_pxSelf->GetPlayerTechTreeDef();
}
int32_t ZslNative_CPlayerBase_GetTeamID(ZEM::CPlayerBase* p_pxSelf)
{
    return p_pxSelf->GetTeamID();
}
void ZslNative_CPlayerBase_Init(ZEM::CPlayerBase* p_pxSelf)
{
    p_pxSelf->Init();
}
bool ZslNative_CPlayerBase_Load(ZEM::CPlayerBase*, ZEM::CUOFReaderNode*)
{
    // The node is left unread, which matches Save below: it writes nothing, so there is nothing to
    // read back.
    return true;
}
void ZslNative_CPlayerBase_OnInit(ZEM::CPlayerBase* p_pxSelf)
{
    // The base's own, not the script's: that one is what called here.
    p_pxSelf->ZEM::CPlayerBase::OnInit();
}
bool ZslNative_CPlayerBase_Save(ZEM::CPlayerBase*, ZEM::CUOFWriterNode*)
{
    return true;
}
void ZslNative_CPlayerBase_SetGfxPrefix(ZEM::CPlayerBase* p_pxSelf, const YStr& p_krsVal)
{
    p_pxSelf->SetGfxPrefix(p_krsVal);
}
void ZslNative_CPlayerBase_SetID(ZEM::CPlayerBase* p_pxSelf, int32_t p_iPlayerID)
{
    p_pxSelf->SetID(p_iPlayerID);
}
void ZslNative_CPlayerBase_SetPlayerAttackFactor(ZEM::CPlayerBase* p_pxSelf, float p_fVal)
{
    p_pxSelf->SetPlayerAttackFactor(p_fVal);
}
void ZslNative_CPlayerBase_SetPlayerDefenseFactor(ZEM::CPlayerBase* p_pxSelf, float p_fVal)
{
    p_pxSelf->SetPlayerDefenseFactor(p_fVal);
}
void ZslNative_CPlayerBase_SetPlayerSlotID(ZEM::CPlayerBase* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrID)
{
    p_pxSelf->SetPlayerSlotID(p_kxrID);
}
void ZslNative_CPlayerBase_SetTeamID(ZEM::CPlayerBase* p_pxSelf, int32_t p_iID)
{
    p_pxSelf->SetTeamID(p_iID);
}
