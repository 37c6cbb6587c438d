#pragma once
// A day-time item: while it runs it holds the time of day at its value,
// and at its start it sets the weather (snow or rain with an intensity, or
// none).
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"

#include <cstdint>

class CItemDayTime : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 4;
    static constexpr int32_t kiWeatherNone = 0;
    static constexpr int32_t kiWeatherSnow = 1;
    static constexpr int32_t kiWeatherRain = 2;
    static constexpr int32_t kiDefaultIntensity = 25;

    // The time manager's virtual time, no weather, one second long.
    CItemDayTime();

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::DayTime; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // Takes the time of day and the weather from the world.
    void Capture();
    // The time of day, then the weather: always off first, then on or off by
    // the flag with the item's type and intensity unless the type is none.
    void Start(CSequence& p_rxSequence) override;
    void Update(CSequence& p_rxSequence, float p_fTime) override;
    // The track window re-places itself.
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    float GetDayTime() const { return m_fDayTime; }
    int32_t GetWeather() const { return m_iWeather; }
    int32_t GetIntensity() const { return m_iIntensity; }
    bool IsWeatherOn() const { return m_bWeatherOn; }
    // Each marks the sequence dirty; a time of day that is not finite is
    // refused (logged).
    void SetDayTime(float p_fSeconds);
    void SetWeather(int32_t p_iType);
    void SetIntensity(int32_t p_iIntensity);

private:
    void MarkSequenceDirty() const;
    void ReadOldRecord(YArc& p_rxArc);

    float m_fDayTime = 0.0f;
    int32_t m_iWeather = kiWeatherNone;
    int32_t m_iIntensity = kiDefaultIntensity;
    bool m_bWeatherOn = true;
};

// Rows 2-4: time of day, weather, intensity.
class CItemPropCtrlDayTime : public CItemPropCtrl
{
public:
    CItemPropCtrlDayTime(cln::ISeqItemWindow* p_pxWindow, CItemDayTime& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxDayTime(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override { return 3; }
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemDayTime& m_rxDayTime;
};
