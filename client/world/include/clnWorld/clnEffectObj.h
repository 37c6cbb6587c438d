#pragma once
// CEffectObj: the native part of an effect script instance, a short-lived
// client object ("EFCT") with its die timer, owner and parameters.
// IEffectScripts is what effects need of the mode's script system.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObj.h"
#include "yem/yStr.h"

#include <cstdint>
#include <utility>
#include <vector>

class CClassInstance;
class CTimeMgr;
class CTimerObj;

namespace ZEM {
class CGfxMgrBase;
class IVisPathHeights;
}  // namespace ZEM

class CEffectObj;

namespace cln {

class IEffectScripts
{
public:
    virtual ~IEffectScripts() = default;
    // Begins an instance of the script class and gives its native effect
    // object; null when no such effect class exists.
    virtual CEffectObj* CreateInstance(const YStr& p_krClass) = 0;
    // Finishes the instance's construction call.
    virtual void EndCall(CEffectObj& p_rxEffect) = 0;
    // Deletes the instance; its native object goes with it.
    virtual void DeleteInstance(CEffectObj& p_rxEffect) = 0;
    // The timer's callback becomes the instance's OnDieTimer.
    virtual void BindDieTimer(CEffectObj& p_rxEffect, CTimerObj& p_rxTimer) = 0;
};

}  // namespace cln

class CEffectObj : public CObj
{
public:
    static constexpr uint32_t kdwTypeEffect = 0x54434645;  // "EFCT"
    static constexpr uint32_t kdwEffectFlag = 0x4000000;
    static constexpr float kfMinDieInterval = 0.04f;
    static constexpr float kfMaxDieInterval = 60.0f;

    using TParams = std::vector<std::pair<YStr, YStr>>;

    CEffectObj();
    // Deletes the die timer.
    ~CEffectObj() override;
    CEffectObj(const CEffectObj&) = delete;
    CEffectObj& operator=(const CEffectObj&) = delete;

    // With a script instance the script system deletes it (and this object
    // with it); without one the object deletes itself.
    void Destroy() override;
    // The owning script instance lets go: the object forgets it, and goes
    // through the object manager's deferred deletion while registered there
    // (the manager holds it), at once otherwise.
    void DeleteSelf();
    virtual void SetScriptInstance(CClassInstance* p_pxInstance, cln::IEffectScripts* p_pxScripts);
    CClassInstance* GetScriptInstance() const { return m_pxScriptInst; }

    // Clamped to 0.04 .. 60 s; later timers use it.
    void SetDieInterval(float p_fSeconds);
    float GetDieInterval() const { return m_fDieInterval; }
    // The start's value, unclamped.
    void SetDieIntervalRaw(float p_fSeconds) { m_fDieInterval = p_fSeconds; }
    int32_t GetDieTimer() const { return m_iDieTimer; }
    // The timer deleted with this object (-1: none).
    void SetDieTimer(CTimeMgr* p_pxTimeMgr, int32_t p_iTimer);
    CClntHndl GetEffectOwner() const { return m_xOwner; }
    void SetEffectOwner(CClntHndl p_xOwner) { m_xOwner = p_xOwner; }
    // Scripts read and write it as a member.
    CClntHndl& EffectOwner() { return m_xOwner; }
    const TParams& GetParams() const { return m_axParams; }
    void SetParams(const TParams& p_krParams) { m_axParams = p_krParams; }

    // Detaches from any previous link, then hangs itself at the object of
    // the handle (at its origin); false for no object or its own handle.
    bool LinkTo(CClntHndl p_xTarget);
    // On the terrain, tilted to its slope.
    void AlignScape(const ZEM::IVisPathHeights& p_krHeights);
    // The graphic-set entry of the alias; false (logged) when none has it.
    bool SetGFX(const ZEM::CGfxMgrBase* p_pkGfx, const YStr& p_krAlias);

private:
    CClassInstance* m_pxScriptInst = nullptr;
    cln::IEffectScripts* m_pxScripts = nullptr;
    int32_t m_iDieTimer = -1;
    CTimeMgr* m_pxTimeMgr = nullptr;
    float m_fDieInterval = 1.0f;
    CClntHndl m_xOwner;
    TParams m_axParams;
};
