#pragma once
// Keeps the client's game time close to the game server's: small
// differences are absorbed over several frames, large ones make the clock
// jump.
namespace Vesk {

class CGameClock;

class CGameTimeSync
{
public:
    // Differences beyond this (seconds) are not smoothed but jumped.
    static constexpr double kfJumpThreshold = 0.5;

    explicit CGameTimeSync(CGameClock* p_pxClock);
    CGameTimeSync(const CGameTimeSync&) = delete;
    CGameTimeSync& operator=(const CGameTimeSync&) = delete;

    // The process's synchroniser over the process's game clock. (Windows)
    static CGameTimeSync& Get();

    void SetEnabled(bool p_bEnabled) { m_bEnabled = p_bEnabled; }
    bool IsEnabled() const { return m_bEnabled; }

    // Per frame: the offset moves 10 % of the way to its target for every
    // 40 s of real time since the last update, at least once. Nothing
    // without a clock.
    void Update();
    // Takes the server's game time. A server time that is not finite is
    // ignored: it would poison the offset for good.
    void SyncTo(double p_fServerTime);

    // The synchronised game time of the last update or sync.
    double GetTime() const { return m_fTime; }
    double GetOffset() const { return m_fOffset; }
    double GetTarget() const { return m_fTarget; }

private:
    CGameClock* m_pxClock;
    double m_fTime = 0.0;
    bool m_bEnabled = false;
    double m_fOffset = 0.0;
    double m_fTarget = 0.0;
    double m_fLastUpdate = 0.0;
    bool m_bHaveLastUpdate = false;
};

}  // namespace Vesk
