#pragma once
// The program's effect script classes: the effect manager makes an effect
// as an instance of a script class derived from CEffect. The instance owns
// its effect object; the object manager holds it while it is registered
// and ends it through the script system (Destroy), and a script that lets
// go first hands the object to the manager's deferred deletion (DeleteSelf),
// so neither side frees it twice.
#include "clnWorld/clnEffectObj.h"

class CZSLProcess;

namespace bnd {

class CEffectScripts final : public cln::IEffectScripts
{
public:
    // In the process of the script call that starts effects (see
    // CEffectProcessScope), else in the current mode's.
    CEffectObj* CreateInstance(const YStr& p_krClass) override;
    void EndCall(CEffectObj& p_rxEffect) override;
    void DeleteInstance(CEffectObj& p_rxEffect) override;
    void BindDieTimer(CEffectObj& p_rxEffect, CTimerObj& p_rxTimer) override;

    // The process new instances are made in; null: the current mode's.
    void SetCallingProcess(CZSLProcess* p_pxProcess) { m_pxCalling = p_pxProcess; }
    CZSLProcess* GetCallingProcess() const { return m_pxCalling; }

private:
    CZSLProcess* m_pxCalling = nullptr;
};

// The one object the program's effect managers use.
CEffectScripts& ProgramEffectScripts();

// A script call that may start effects makes them in its own process.
class CEffectProcessScope
{
public:
    explicit CEffectProcessScope(CZSLProcess* p_pxProcess);
    ~CEffectProcessScope();
    CEffectProcessScope(const CEffectProcessScope&) = delete;
    CEffectProcessScope& operator=(const CEffectProcessScope&) = delete;

private:
    CZSLProcess* m_pxOuter;
};

}  // namespace bnd
