#pragma once
// The sky's state for the time of day: the lighting sun, the sun and moon
// sprites, the sky colour table that many renderers read, the simple
// clouds circling the sky and the cloud layer. Draws nothing.
#include "veskCore/veskSkyModules.h"
#include "veskGfx/objrender/veskCloudLayer.h"
#include "veskGfx/effects/veskColorTable.h"

#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CTextureMgr;
class CMaterialMgr;

// The client's start parameter: with the flag set the sprites and the cloud
// layer are made.
class CSkyMgrParam : public CModuleParam
{
public:
    explicit CSkyMgrParam(bool p_bCreateSprites) : m_bCreateSprites(p_bCreateSprites) {}
    CEvtClass GetID() const override { return CEvtClass("SKYMGR"); }

    bool m_bCreateSprites;
};

struct SSkyLayer
{
    int32_t m_iKind;
    float m_fFirst;
    float m_fSecond;
    float m_fPhase;
    float m_fRate;
};

struct SSkySprite
{
    Vec3 m_vDir = Vec3(0.0f, 0.0f, -10.0f);  // z = -10: recompute
    float m_fSize = 1.0f;
    float m_fAzimuth = 0.0f;
    float m_fElevation = 0.0f;
    int32_t m_iTexture = -1;
    int32_t m_iTextureCopy = -1;
    int32_t m_iBlendedTexture = -1;
    std::vector<SSkyLayer> m_vxLayers;

    // Recomputes the direction when marked.
    const Vec3& GetDirection();
};

struct SSimpleCloud
{
    float m_fAngle;
    float m_fStartAngle;
    float m_fHeight;
    int32_t m_iAlpha;
    float m_fSize;
    float m_fSpeed;
    int32_t m_iTexture;
    float m_fTimer;
    int32_t m_iState;  // 0 fading in, 1 shown, 2 fading out, 3 hidden
};

class CSkyMgr : public CSkyMgrBase, public ICloudLayerHost
{
public:
    static constexpr const char* kpkChannel = "VeskGfx.SkyManager";
    // Colour rows by their readers.
    static constexpr int32_t kiRowBase = 0;
    static constexpr int32_t kiRowAmbient = 1;
    static constexpr int32_t kiRowSunLight = 2;
    static constexpr int32_t kiRowBloom = 3;
    static constexpr int32_t kiRowBloomBlend = 4;
    static constexpr int32_t kiRowBloomFactor = 5;
    static constexpr int32_t kiRowCloud = 6;
    static constexpr int32_t kiRowTilePass = 7;
    static constexpr int32_t kiRowFogOfWar = 8;
    static constexpr int32_t kiRowSea = 9;
    static constexpr int32_t kiMaxClouds = 128;

    CSkyMgr();
    ~CSkyMgr() override;

    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "SkyManager"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    void ReadConfig(CPropDB::CNode* p_pxNode) override;
    void OnBeginFrame(CUpdateContext& p_rxCtx) override;

    // Seconds of the day and the game clock's time; non-finite values are
    // ignored with a log line.
    void SetDayTime(float p_fSeconds, float p_fClockTime);
    float GetDayFraction() const { return m_fDayFraction; }
    const Vec3& GetSunDirection() { return m_xSun.GetDirection(); }
    const SSkySprite& GetSun() const { return m_xSun; }
    bool HasSun() const { return m_pxSunSprite != nullptr; }
    bool HasMoon() const { return m_pxMoonSprite != nullptr; }
    SSkySprite* GetSunSprite() { return m_pxSunSprite.get(); }
    SSkySprite* GetMoon() { return m_pxMoonSprite.get(); }
    bool HasCloudLayer() const { return m_pxCloudLayer != nullptr; }
    CCloudLayer* GetCloudLayer() { return m_pxCloudLayer.get(); }
    bool CloudTexturesStarted() const override;
    YStr ResolveCloudPath(const char* p_pkName) const override;
    int32_t GetCloudMaterial(const YStr& p_krName) override;

    void SetCloudLifeTime(float p_fMin, float p_fMax);
    void SetCloudSize(float p_fMin, float p_fMax);
    void SetNrOfClouds(int32_t p_iSmall, int32_t p_iBig);
    int32_t GetSmallClouds() const { return m_iSmallClouds; }
    int32_t GetBigClouds() const { return m_iBigClouds; }
    void CreateSimpleClouds();
    const std::vector<SSimpleCloud>& GetSimpleClouds() const { return m_vxClouds; }
    // Kind clamped to 1..6; nothing without a sun sprite.
    void AddSunLayer(int32_t p_iKind, float p_fSecond, float p_fFirst, float p_fRate);

    bool LoadSkyColors(const char* p_pkPath);
    bool SaveSkyColors(const char* p_pkPath) const;
    // For names from outside (scripts, data): the name is kept inside the
    // folder; a name that would leave it is refused with a log line and the
    // table stays.
    bool LoadSkyColorsIn(const char* p_pkFolder, const char* p_pkName);
    bool SaveSkyColorsIn(const char* p_pkFolder, const char* p_pkName) const;
    CColorTable& ColorTable() { return m_xColors; }
    const CColorTable& ColorTable() const { return m_xColors; }

    // Rows 3, 4 and 5 at the current day's nearest column; nothing on a
    // table of fewer than 6 rows.
    void SetBloomValues(uint32_t p_iColor, uint32_t p_iBlendColor, float p_fFactor);
    void GetBloomValues(uint32_t& po_riColor, uint32_t& po_riBlendColor, float& po_rfFactor) const;
    // The row at the current day fraction with the row's fallback.
    uint32_t GetRowColor(int32_t p_iRow) const;
    uint32_t GetReflectionColor(bool p_bTop) const override;
    // The sky dome colour at an elevation (radians).
    uint32_t GetSkyColor(float p_fElevation) const;

    float m_afCloudSpeed[2] = {2.0f, 8.0f};
    bool m_bSimpleClouds = false;
    bool m_bAlternativeGradient = false;

private:
    void CreateSprites();
    // Binds the texture and material managers and fetches the sprite
    // textures; each missing module is reported and start-up goes on.
    void BindTextures();
    void StepSimpleClouds(float p_fClockTime);
    float RandomLifeTime() const;

    float m_fDayFraction = 0.0f;
    CColorTable m_xColors;
    SSkySprite m_xSun;
    std::unique_ptr<SSkySprite> m_pxSunSprite;
    std::unique_ptr<SSkySprite> m_pxMoonSprite;
    std::vector<SSimpleCloud> m_vxClouds;
    std::unique_ptr<CCloudLayer> m_pxCloudLayer;
    CModuleRef<CTextureMgr> m_xTextures;
    CModuleRef<CMaterialMgr> m_xMaterials;
    float m_afCloudLife[2] = {80.0f, 150.0f};
    float m_afCloudSize[2] = {150.0f, 250.0f};
    int32_t m_iSmallClouds = 32;
    int32_t m_iBigClouds = 18;
    // Game clock times of the last cloud step and the last frame; -1 before.
    double m_fPrevCloudClock = -1.0;
    double m_fPrevFrameTime = -1.0;
};

}  // namespace Vesk
