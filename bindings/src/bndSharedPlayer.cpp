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

constexpr const char* kpkPlayerBindChannel = "Zem.Client.Player";
constexpr int32_t kiOnInitMethod = 16;

CClassInstance* BndPlayerScriptOf(CClassInstance* p_pxInstance)
{
    return p_pxInstance->m_pxRootHolder != nullptr ? p_pxInstance->m_pxRootHolder : p_pxInstance;
}

}  // namespace

YStr CBndPlayerScript::GetClassName() const
{
    return YStr("CPlayerBase");
}

void CBndPlayerScript::OnInit()
{
    CZSLSystem* pxSystem = m_pxScript->m_pxProcess != nullptr ? m_pxScript->m_pxProcess->GetOwner() : nullptr;
    CScriptValue xResult;
    if (pxSystem == nullptr || !pxSystem->CallMethod(m_pxScript, kiOnInitMethod, DynArray<CScriptValue>(), xResult)) {
        YLogHook::Log(kpkPlayerBindChannel, kiLogWarn, "CPlayerBase.Init: the script's OnInit could not be called");
    }
}

CBndScriptPlayer::CBndScriptPlayer(CClassInstance* p_pxInstance) : m_xScript(BndPlayerScriptOf(p_pxInstance))
{
    SetScriptObject(&m_xScript);
}

ZEM::CPlayerSlot* CBndScriptPlayer::GetPlayerSlot()
{
    static bool s_bLogged = false;
    if (!s_bLogged) {
        s_bLogged = true;
        YLogHook::Log(kpkPlayerBindChannel, kiLogInfo, "absent: the player slot lookup of a script's own player");
    }
    return nullptr;
}

CBndScriptPlayer* ZslNative_CPlayerBase_constructor(CClassInstance* p_pxSelf)
{
    return new CBndScriptPlayer(p_pxSelf);
}
bool ZslNative_CPlayerBase_CanProduceUnit(CBndScriptPlayer* p_pxSelf, ZEM::CObjBase* pxObj)
{
    return pxObj != nullptr && p_pxSelf->CanProduceUnit(*pxObj);
}
ZEM::CAttribs* ZslNative_CPlayerBase_GetAttribs(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetAttribs();
}
YStr ZslNative_CPlayerBase_GetGfxPrefix(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetGfxPrefix();
}
int32_t ZslNative_CPlayerBase_GetID(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetID();
}
float ZslNative_CPlayerBase_GetPlayerAttackFactor(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetPlayerAttackFactor();
}
float ZslNative_CPlayerBase_GetPlayerDefenseFactor(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetPlayerDefenseFactor();
}
ZEM::CPlayerSlot* ZslNative_CPlayerBase_GetPlayerSlot(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetPlayerSlot();
}
ZEM::CPlayerSlotID ZslNative_CPlayerBase_GetPlayerSlotID(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetPlayerSlotID();
}
Vesk::CTechTree ZslNative_CPlayerBase_GetPlayerTechTree(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetPlayerTechTree();
}
Vesk::CTechTreeDef* ZslNative_CPlayerBase_GetPlayerTechTreeDef(CBndScriptPlayer* p_pxSelf)
{
    return &p_pxSelf->GetPlayerTechTreeDef();
}
int32_t ZslNative_CPlayerBase_GetTeamID(CBndScriptPlayer* p_pxSelf)
{
    return p_pxSelf->GetTeamID();
}
void ZslNative_CPlayerBase_Init(CBndScriptPlayer* p_pxSelf)
{
    p_pxSelf->Init();
}
bool ZslNative_CPlayerBase_Load(CBndScriptPlayer*, ZEM::CUOFReaderNode*)
{
    return true;
}
void ZslNative_CPlayerBase_OnInit(CBndScriptPlayer* p_pxSelf)
{
    // The base's own, not the script's: that one is what called here.
    p_pxSelf->ZEM::CPlayerBase::OnInit();
}
bool ZslNative_CPlayerBase_Save(CBndScriptPlayer*, ZEM::CUOFWriterNode*)
{
    return true;
}
void ZslNative_CPlayerBase_SetGfxPrefix(CBndScriptPlayer* p_pxSelf, const YStr& p_krsVal)
{
    p_pxSelf->SetGfxPrefix(p_krsVal);
}
void ZslNative_CPlayerBase_SetID(CBndScriptPlayer* p_pxSelf, int32_t p_iPlayerID)
{
    p_pxSelf->SetID(p_iPlayerID);
}
void ZslNative_CPlayerBase_SetPlayerAttackFactor(CBndScriptPlayer* p_pxSelf, float p_fVal)
{
    p_pxSelf->SetPlayerAttackFactor(p_fVal);
}
void ZslNative_CPlayerBase_SetPlayerDefenseFactor(CBndScriptPlayer* p_pxSelf, float p_fVal)
{
    p_pxSelf->SetPlayerDefenseFactor(p_fVal);
}
void ZslNative_CPlayerBase_SetPlayerSlotID(CBndScriptPlayer* p_pxSelf, const ZEM::CPlayerSlotID& p_kxrID)
{
    p_pxSelf->SetPlayerSlotID(p_kxrID);
}
void ZslNative_CPlayerBase_SetTeamID(CBndScriptPlayer* p_pxSelf, int32_t p_iID)
{
    p_pxSelf->SetTeamID(p_iID);
}
