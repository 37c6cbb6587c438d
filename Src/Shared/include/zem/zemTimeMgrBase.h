#pragma once
// The time manager shared by the client and the game server: it fronts the
// game clock and its synchroniser and adds a virtual day, a clock of day
// time that runs a fixed factor faster than game time and tells day from
// night. Its whole state travels as "SGameCmd" command 9.
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "zsl/zslIntrospection.h"

#include <cstdint>

namespace Vesk {
class CGameClock;
class CGameTimeSync;
}  // namespace Vesk

namespace ZEM {

struct CTimeStateMsg;

inline constexpr const char* kpkTimeMgrChannel = "Zem.Shared.TimeMgr";

class CTimeMgrBase : public CIntrospectionNode
{
public:
    static constexpr double kfDefaultVirtualFactor = 144.0;
    static constexpr double kfDefaultVirtualDayLength = 86400.0;
    static constexpr float kfDefaultDayOffset = 0.25f;
    static constexpr float kfDefaultNightOffset = 0.75f;

    // Over the process's game clock and synchroniser. (Windows)
    CTimeMgrBase();
    CTimeMgrBase(Vesk::CGameClock& p_rxClock, Vesk::CGameTimeSync& p_rxSync);
    CTimeMgrBase(const CTimeMgrBase&) = delete;
    CTimeMgrBase& operator=(const CTimeMgrBase&) = delete;

    // A leaf of the introspection tree.
    CIntrospectionNode* GetChild(int32_t p_iIndex) override;
    ~CTimeMgrBase() override = default;
    YStr GetName() const override { return YStr("CTimeMgrBase"); }
    bool HasValue() const override { return false; }

    virtual void OnVirtualTimeUpdated() {}
    virtual double GetTime() const;
    // Setters refuse values that are not finite, and a factor or day length
    // of 0 or less (it would divide by zero), with a log line.
    virtual bool SetRate(double p_fRate);
    virtual bool SetTime(double p_fTime);
    // The virtual time goes on from where it is.
    virtual bool SetVirtualFactor(double p_fFactor);
    virtual bool SetVirtualTime(double p_fSeconds);
    // The place within the day stays.
    virtual bool SetVirtualDayLength(double p_fLength);
    virtual bool SetVirtualDayOffset(float p_fFraction);
    virtual bool SetVirtualNightOffset(float p_fFraction);
    virtual bool IsVirtualDay() const;
    virtual void Resume();
    virtual void Pause();
    virtual void OnTimeNotify(int32_t p_iArg);
    // Per frame while the clock runs, after the virtual time moved on.
    virtual void Tick() {}

    // Once per frame: the synchroniser's step, then, while the clock runs,
    // the virtual time from the game time.
    void Update();

    // The script methods.
    float GetFactor() const;
    float GetGameStartTime() const { return static_cast<float>(m_fGameStartTime); }
    // 0 while the start time has no whole second.
    float GetSecondsSinceGameStart() const;
    float GetVirtualDayLength() const { return static_cast<float>(m_fVirtualDayLength); }
    float GetVirtualDayOffset() const { return m_fDayOffset; }
    float GetVirtualFactor() const { return static_cast<float>(m_fVirtualFactor); }
    float GetVirtualNightOffset() const { return m_fNightOffset; }
    float GetVirtualTime() const { return static_cast<float>(m_fVirtualTime); }

    void SetGameStartTime(double p_fTime) { m_fGameStartTime = p_fTime; }
    bool IsRunning() const;
    double GetVirtualZeroTime() const { return m_fVirtualZeroTime; }
    double GetVirtualTimeExact() const { return m_fVirtualTime; }

    // "SGameCmd" 9 with the full state or the time alone.
    bool BuildTimeStateCmd(bool p_bFull, CEvtPointer& po_rxOut) const;
    // A state with a field that is not finite, or a factor or day length of
    // 0 or less, is refused whole with a log line: clock, pause state and
    // day fields stay.
    bool ReadTimeStateCmd(const CMsgBlock& p_krBlock);

private:
    void ApplyTimeState(const CTimeStateMsg& p_krState);

    Vesk::CGameClock& m_rxClock;
    Vesk::CGameTimeSync& m_rxSync;
    double m_fGameStartTime = 0.0;
    double m_fVirtualZeroTime = 0.0;
    double m_fVirtualFactor = kfDefaultVirtualFactor;
    double m_fVirtualDayLength = kfDefaultVirtualDayLength;
    double m_fVirtualTime = 0.0;
    float m_fDayOffset = kfDefaultDayOffset;
    float m_fNightOffset = kfDefaultNightOffset;
};

}  // namespace ZEM
