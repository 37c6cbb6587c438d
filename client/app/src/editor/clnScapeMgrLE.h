#pragma once
// CScapeMgrLE: the level editor's terrain manager. Every edit is applied to
// the local terrain and the same edit is sent to the game server as an
// "SScapCmd" command, so that the server's terrain, which the level is
// saved from, stays equal to what the editor shows. Settings that only
// select (map name, terrain set) are sent without a local change: they come
// back in the server's command 12.
#include "clnObjects/clnScapeMgrCln.h"
#include "veskCore/veskBox.h"
#include "yem/yRect.h"
#include "zemScapeBrush.h"

#include <cstdint>

namespace cln {

// One terrain material's noise record, the four 32-bit fields of commands
// 11 and 12.
struct CMatNoise
{
    static constexpr int32_t kiMinSteps = 3;
    static constexpr int32_t kiMaxSteps = 6;

    int32_t m_iSteps = 1;
    float m_fExponent = 1.0f;
    float m_fStretchX = 1.0f;
    float m_fStretchY = 1.0f;

    void SetSteps(int32_t p_iSteps);
};

// Where the editor's brushes and highlight are drawn: the debris renderer
// and the stencil shapes of the frame.
class IScapeEditDraw
{
public:
    virtual ~IScapeEditDraw() = default;

    virtual void DrawHeightBrush(const ZEM::CScapeHeightBrush& p_krBrush, const Vec3& p_krvColor, int32_t p_iAlpha) = 0;
    virtual void DrawMaterialBrush(const ZEM::CScapeMaterialBrush& p_krBrush, const Vec3& p_krvColor,
                                   uint8_t p_iAlpha) = 0;
    virtual void AddHighlightShape(const Vesk::CAABox& p_krBox, uint32_t p_iColor) = 0;
};

class CScapeMgrLE : public CScapeMgrCln
{
public:
    static constexpr float kfNoBox = -1000.0f;
    static constexpr float kfHighlightTop = 300.0f;
    static constexpr int32_t kiMaxNameChars = 255;

    // The object behind "CScapeMgrLE.CUndoBuffer": the editor's real undo
    // is the mode's buffer, this one records nothing.
    class CTerrainHistory
    {
    public:
        explicit CTerrainHistory(CScapeMgrLE& p_rxOwner) : m_rxOwner(p_rxOwner) {}
        void StartHistoryItem() {}
        void StartHistoryItem(int32_t p_iCount) { (void)p_iCount; }
        void EndHistoryItem() {}
        void Undo(int32_t p_iCount) { (void)p_iCount; }
        int32_t NumEntries() const { return m_iCount; }
        CScapeMgrLE& GetOwner() { return m_rxOwner; }

    private:
        CScapeMgrLE& m_rxOwner;
        int32_t m_iCount = 0;
    };

    CScapeMgrLE(IScapeLandscape& p_rxLandscape, const SPaths& p_krPaths, SettingStep p_xStep,
                CEvtSource* p_pxScapeEvents);
    ~CScapeMgrLE() override;

    // Null: brushes and highlight are not drawn (one Info line).
    void SetEditDraw(IScapeEditDraw* p_pxDraw) { m_pxDraw = p_pxDraw; }

    // Brush displays for the next frame; the brushes are not owned.
    void DrawHeightBrush(const ZEM::CScapeHeightBrush* p_pkBrush, const Vec3& p_krvColor, int32_t p_iAlpha);
    void DrawMaterialBrush(const ZEM::CScapeMaterialBrush* p_pkBrush, const Vec3& p_krvColor, int32_t p_iAlpha);
    void HighlightBlocks(uint32_t p_iColor, const YRct& p_krBlocks);
    void ClearHighlightBlocks();
    const Vesk::CAABox& GetHighlightBox() const { return m_xHighlight; }
    uint32_t GetHighlightColor() const { return m_iHighlightColor; }
    bool HasHighlight() const
    {
        return m_xHighlight.m_vOrigin.x != kfNoBox || m_xHighlight.m_vOrigin.y != kfNoBox ||
               m_xHighlight.m_vOrigin.z != kfNoBox;
    }

    // Reading the terrain into brushes; nothing is sent.
    void FillHeightBrush(float p_fWorldX, float p_fWorldY, ZEM::CScapeHeightBrush& po_rxBrush) const;
    void FillMaterialBrush(float p_fWorldX, float p_fWorldY, ZEM::CScapeMaterialBrush& po_rxBrush) const;

    // Painting: the brush is sent (4 or 5) only when it differs from the
    // terrain's current one, then applied and the stroke sent (6 or 7). A
    // brush the terrain cannot take is neither applied nor sent (false).
    bool SetHeightBrush(int32_t p_iMode, float p_fWorldX, float p_fWorldY, const ZEM::CScapeHeightBrush& p_krBrush);
    bool SetMaterialBrush(float p_fWorldX, float p_fWorldY, const ZEM::CScapeMaterialBrush& p_krBrush);
    const ZEM::CScapeMaterialBrush& GetMaterialBrush() const { return m_xMaterialBrush; }

    // The file name goes through the scripts' file policy; the command is
    // sent even when the local import fails.
    void ImportHMap(const YStr& p_krFileName, float p_fScale);
    void ResizeMap(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom);
    void SetMapName(const YStr& p_krName);
    void SetTerrainSetting(int32_t p_iTerrain);
    void UpdatePassability(const YRct& p_krRect) { (void)p_krRect; }

    // Indices outside 0..7 leave the output as it was.
    void GetMatNoise(int32_t p_iMatIdx, CMatNoise& po_rxNoise) const;
    // The index is clamped to 0..7; nothing is sent.
    void SetMatNoise(int32_t p_iMatIdx, const CMatNoise& p_krNoise);

    int32_t GetWaterMinAlpha() const { return m_iWaterMinAlpha; }
    int32_t GetWaterMaxAlpha() const { return m_iWaterMaxAlpha; }
    // Clamped to 0..255; nothing is sent.
    void SetWaterMinAlpha(int32_t p_iAlpha);
    void SetWaterMaxAlpha(int32_t p_iAlpha);

    CTerrainHistory& GetUndoBuffer() { return m_xHistory; }
    Vesk::CTerrain& GetTerrain() { return GetLandscape().GetTerrain(); }

    // The frame's drawing: pending brushes, the highlight, then the pings.
    void Update() override;

private:
    void SendSettings(int32_t p_iSetting, const YStr& p_krName);
    void SendEdit(const CEvtPointer& p_krMsg);
    bool StoreHeightBrush(const ZEM::CScapeHeightBrush& p_krBrush);
    bool StoreMaterialBrush(const ZEM::CScapeMaterialBrush& p_krBrush);
    void DrawAbsent(const char* p_pkWhat);

    IScapeEditDraw* m_pxDraw = nullptr;
    const ZEM::CScapeHeightBrush* m_pkHeightShown = nullptr;
    Vec3 m_vHeightColor;
    int32_t m_iHeightAlpha = 0;
    const ZEM::CScapeMaterialBrush* m_pkMaterialShown = nullptr;
    Vec3 m_vMaterialColor;
    uint8_t m_iMaterialAlpha = 0;
    uint32_t m_iHighlightColor = 0xFFFFFFFFu;
    Vesk::CAABox m_xHighlight;
    CTerrainHistory m_xHistory;
    ZEM::CScapeMaterialBrush m_xMaterialBrush;
    int32_t m_iWaterMinAlpha = 127;
    int32_t m_iWaterMaxAlpha = 255;
    bool m_bDrawAbsentLogged = false;
};

}  // namespace cln
