#pragma once
// CMiniMapMarkerInt: one map ping of the minimap, a pulsing, fading mark at
// a world position. The minimap owns its markers.
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zsl/zslScriptLife.h"

#include <cstdint>

namespace cln {

class CMiniMap;

class CMiniMapMarkerInt
{
public:
    explicit CMiniMapMarkerInt(CMiniMap* p_pxMiniMap) : m_pxMiniMap(p_pxMiniMap) {}

    bool GetActive() const { return m_bActive; }
    void SetActive(bool p_bAct) { m_bActive = p_bAct; }
    bool GetVisible() const { return m_bVisible; }
    void SetVisible(bool p_bVis) { m_bVisible = p_bVis; }
    const Vec3& GetPos() const { return m_vPos; }
    void SetPos(const Vec3& p_krvPos) { m_vPos = p_krvPos; }
    uint32_t GetColor() const { return m_iColor; }
    void SetColor(uint32_t p_kxColor) { m_iColor = p_kxColor; }
    int32_t GetShape() const { return m_iShape; }
    // The painter knows shapes 0..3 only.
    void SetShape(int32_t p_iShape) { m_iShape = p_iShape < 0 ? 0 : (p_iShape > 3 ? 3 : p_iShape); }
    float GetSize() const { return m_fSize; }
    void SetSize(float p_fSize) { m_fSize = p_fSize; }
    bool GetAbsoluteSize() const { return m_bAbsSize; }
    void SetAbsoluteSize(bool p_bAbsSz) { m_bAbsSize = p_bAbsSz; }
    float GetFrequency() const { return m_fFrequency; }
    void SetFrequency(float p_fFrequency) { m_fFrequency = p_fFrequency; }
    float GetTimeToLive() const { return m_fTimeToLive; }
    void SetTimeToLive(float p_fTTL) { m_fTimeToLive = p_fTTL; }
    float GetAge() const { return m_fAge; }
    const YStr& GetID() const { return m_sID; }
    void SetID(const char* p_pkcID) { m_sID = YStr(p_pkcID != nullptr ? p_pkcID : ""); }
    const Vec3& GetPosOnMap() const { return m_vPosOnMap; }
    float GetSizeOnMap() const { return m_fCurSize; }
    float GetAlpha() const { return m_fAlpha; }
    CMiniMap* GetMiniMap() const { return m_pxMiniMap; }

    // One frame of the marker's life: p_fElapsed seconds since the last,
    // p_fRealTime the system's seconds (the pulse's phase).
    void Update(float p_fElapsed, double p_fRealTime);

    // Script wrappers of the marker report VM error 4 once it is gone.
    CZslScriptLife m_xScriptLife;

private:
    void UpdateAge(float p_fElapsed);
    void UpdatePulse(double p_fRealTime);

    bool m_bActive = false;
    bool m_bVisible = false;
    Vec3 m_vPos;
    uint32_t m_iColor = 0xFF000000u;
    int32_t m_iShape = 0;
    float m_fSize = 16.0f;
    bool m_bAbsSize = false;
    float m_fFrequency = 0.0f;
    float m_fTimeToLive = 0.0f;
    float m_fAge = 0.0f;
    YStr m_sID;
    Vec3 m_vPosOnMap;
    float m_fCurSize = 16.0f;
    float m_fAlpha = 0.0f;
    CMiniMap* m_pxMiniMap;
};

}  // namespace cln
