/*
 * Sets the virtual time of day and the weather from values held in the item. Starting the item
 * applies both, while an update applies the time alone. Capture copies the live state into the
 * item, and the property rows edit the same values as text. The value setters mark the sequence
 * dirty, and the archive code accepts records of several versions.
 */
#include "clnSeq/clnItemDayTime.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "zem/zemTimeMgrBase.h"

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxDayTimeWindow = {
    "DayTime", "DayTime", 0xff003663, 0xff003663, true, 7, 8, true,
};
// clang-format on

}  // namespace

CItemDayTime::CItemDayTime()
{
    // A new item begins at the current time of day. Weather is not taken over here; that is left
    // to Capture.
    if (const ZEM::CTimeMgrBase* pkTime = cln::SeqTimeMgr()) {
        m_fDayTime = pkTime->GetVirtualTime();
    }
    // The qualified call goes straight to the base class, past the override that places the window
    // again.
    CSeqGlobalItem::SetLength(1.0f, false);
}

const SeqItemWindowDesc& CItemDayTime::WindowDesc()
{
    return kxDayTimeWindow;
}

const SeqItemWindowDesc& CItemDayTime::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemDayTime::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlDayTime>(p_pxWindow, *this);
}

// Time and weather are captured independently, so if one source is absent its members keep their
// values while the other is still read.
void CItemDayTime::Capture()
{
    if (const ZEM::CTimeMgrBase* pkTime = cln::SeqTimeMgr()) {
        m_fDayTime = pkTime->GetVirtualTime();
    }
    if (const cln::ISeqWeather* pkWeather = cln::SeqWeather()) {
        m_iIntensity = pkWeather->GetIntensity();
        m_iWeather = pkWeather->GetType();
        m_bWeatherOn = pkWeather->IsEnabled();
    }
}

void CItemDayTime::Start(CSequence& p_rxSequence)
{
    Update(p_rxSequence, 0.0f);
    cln::ISeqWeather* pxWeather = cln::SeqWeather();
    if (pxWeather == nullptr) {
        return;
    }
    // Weather is first switched off with zero intensity. An item whose type is kiWeatherNone
    // leaves it like that, and any other type is then applied on top of this clean state.
    pxWeather->Enable(false);
    pxWeather->SetIntensity(0);
    if (m_iWeather != kiWeatherNone) {
        pxWeather->Enable(m_bWeatherOn);
        pxWeather->SetType(m_iWeather);
        pxWeather->SetIntensity(m_iIntensity);
    }
}

// Writes the same stored time on each call whatever p_fTime is, so the time of day is put back to
// the item's value at every update.
void CItemDayTime::Update(CSequence& p_rxSequence, float p_fTime)
{
    (void)p_rxSequence;
    (void)p_fTime;
    if (ZEM::CTimeMgrBase* pxTime = cln::SeqTimeMgr()) {
        pxTime->SetVirtualTime(m_fDayTime);
    }
}

void CItemDayTime::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemDayTime::SetLength(float p_fLength, bool p_bClamp)
{
    // The requested length is compared before any clamping, and an equal one returns without
    // placing the window again.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

// A value that SeqFiniteOk rejects leaves both the stored time and the sequence's dirty state as
// they were.
void CItemDayTime::SetDayTime(float p_fSeconds)
{
    if (cln::SeqFiniteOk(p_fSeconds, "time of day")) {
        m_fDayTime = p_fSeconds;
        MarkSequenceDirty();
    }
}

void CItemDayTime::SetWeather(int32_t p_iType)
{
    m_iWeather = p_iType;
    MarkSequenceDirty();
}

void CItemDayTime::SetIntensity(int32_t p_iIntensity)
{
    m_iIntensity = p_iIntensity;
    MarkSequenceDirty();
}

void CItemDayTime::MarkSequenceDirty() const
{
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

// One routine both reads and writes. The base record and the version word come first, then the
// time, the weather type from version 2, the intensity from version 3 and the on flag from version
// 4. A version 2 record therefore sets time and type, while intensity and on flag keep their
// present values. New fields have to go at the end behind a higher version.
void CItemDayTime::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    if (iVersion == 0) {
        ReadOldRecord(p_rxArc);
        return;
    }
    // The archive works on copies and the members are assigned last, so a rejected record changes
    // none of the four.
    float fDayTime = m_fDayTime;
    int32_t iWeather = m_iWeather;
    int32_t iIntensity = m_iIntensity;
    bool bWeatherOn = m_bWeatherOn;
    ::DoYArc(p_rxArc, fDayTime);
    if (iVersion >= 2) {
        ::DoYArc(p_rxArc, iWeather);
    }
    if (iVersion >= 3) {
        ::DoYArc(p_rxArc, iIntensity);
    }
    if (iVersion >= 4) {
        ::DoYArc(p_rxArc, bWeatherOn);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    if (!cln::SeqFiniteOk(fDayTime, "day-time record")) {
        p_rxArc.Drop();
        return;
    }
    m_fDayTime = fDayTime;
    m_iWeather = iWeather;
    m_iIntensity = iIntensity;
    m_bWeatherOn = bWeatherOn;
}

// A version 0 record holds five values, of which only the second, the time, is kept. The other
// four still have to be read, or the archive would stand at the wrong place for whatever follows.
// The weather members are left as they are.
void CItemDayTime::ReadOldRecord(YArc& p_rxArc)
{
    uint32_t aiDropped[4] = {};
    float fDayTime = m_fDayTime;
    ::DoYArc(p_rxArc, aiDropped[0]);
    ::DoYArc(p_rxArc, fDayTime);
    for (int32_t i = 1; i < 4; ++i) {
        ::DoYArc(p_rxArc, aiDropped[i]);
    }
    if (!p_rxArc.Reading()) {
        return;
    }
    if (!cln::SeqFiniteOk(fDayTime, "day-time record")) {
        p_rxArc.Drop();
        return;
    }
    m_fDayTime = fDayTime;
}

PropRowDesc CItemPropCtrlDayTime::GetKindRow(int32_t p_iRow)
{
    static const char* const s_apkWeather[] = {"Normal", "Snow", "Rain"};
    PropRowDesc xRow;
    if (p_iRow == 0) {
        xRow.m_iKind = kiPropDayTime;
        xRow.m_sLabel = "Day Time: ";
        xRow.m_sChoices = YStr::Create("%.2f", static_cast<double>(m_rxDayTime.GetDayTime()));
    } else if (p_iRow == 1) {
        const int32_t iWeather = m_rxDayTime.GetWeather();
        xRow.m_iKind = kiPropText;
        xRow.m_sLabel = "Weather: ";
        xRow.m_sChoices = "Disabled\tSnow\tRain";
        // A weather number outside 0 to 2 shows as empty text instead of indexing past the name
        // table.
        xRow.m_sValue = iWeather >= 0 && iWeather <= 2 ? s_apkWeather[iWeather] : "";
    } else {
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "Intensity: ";
        // Number rows carry their lowest value, highest value and step, separated by tabs.
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, 100, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxDayTime.GetIntensity());
    }
    return xRow;
}

bool CItemPropCtrlDayTime::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow == 0) {
        m_rxDayTime.SetDayTime(static_cast<float>(cln::PropTextReal(p_krText)));
    } else if (p_iRow == 1) {
        // Text other than "Snow" or "Rain", "Disabled" included, selects kiWeatherNone.
        const int32_t iWeather = p_krText == "Snow"   ? CItemDayTime::kiWeatherSnow
                                 : p_krText == "Rain" ? CItemDayTime::kiWeatherRain
                                                      : CItemDayTime::kiWeatherNone;
        m_rxDayTime.SetWeather(iWeather);
    } else {
        m_rxDayTime.SetIntensity(cln::PropTextInt(p_krText));
    }
    return true;
}
