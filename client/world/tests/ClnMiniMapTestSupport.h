/*
 * Lets tests drive the minimap without a running game by answering its questions from plain public
 * fields. The minimap reads terrain, fog, objects, clocks and camera through Host, and a test
 * changes those fields between calls to set up a situation. Events go the other way: the minimap
 * subscribes through Host, and LoadMap then broadcasts to it, so the client must be set before the
 * map is loaded. Textures made by the recording device report to a counter inside that device, so
 * Host must outlive them. The colour table helpers give lookups whose result can be computed by
 * hand.
 */
#pragma once
// A minimap host over a real terrain (its size) with per-point overrides for
// heights, classes, fog and forest, a table of objects and a recording device.
#include "clnWorld/clnMiniMap.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yEvtSource.h"
#include "yem/yFourCC.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace minimaptest {

class RecordingTexture : public cln::IMiniMapTexture
{
public:
    // The upload counter belongs to the device and is only borrowed here, so the device must
    // outlive its textures.
    RecordingTexture(int32_t p_iW, int32_t p_iH, int32_t* p_piUploads)
        : m_iW(p_iW), m_iH(p_iH), m_piUploads(p_piUploads)
    {
    }
    bool Upload(const uint16_t* p_pkiPixels, int32_t p_iWidth, int32_t p_iHeight) override
    {
        // The source is read as tightly packed rows of 16-bit texels with no padding. Each upload
        // replaces the one before, so a test sees the latest picture, while the counter tells how
        // often it was sent.
        m_viPixels.assign(p_pkiPixels, p_pkiPixels + static_cast<size_t>(p_iWidth) * static_cast<size_t>(p_iHeight));
        ++*m_piUploads;
        return true;
    }
    int32_t m_iW;
    int32_t m_iH;
    int32_t* m_piUploads;
    std::vector<uint16_t> m_viPixels;
};

class RecordingDevice : public cln::IMiniMapDevice
{
public:
    std::unique_ptr<cln::IMiniMapTexture> CreateTexture(int32_t p_iWidth, int32_t p_iHeight) override
    {
        // Failed attempts are counted too, so a test with m_bFail set can see whether creation is
        // tried again.
        ++m_iCreated;
        if (m_bFail) {
            return nullptr;
        }
        return std::make_unique<RecordingTexture>(p_iWidth, p_iHeight, &m_iUploads);
    }
    int32_t m_iCreated = 0;
    int32_t m_iUploads = 0;
    bool m_bFail = false;
};

class Host : public cln::IMiniMapHost
{
public:
    Host(int32_t p_iW = 512, int32_t p_iH = 512) { m_xTerrain.InitMap(p_iW, p_iH, 20.0f); }

    bool HasTerrain() const override { return m_bTerrain; }
    // m_iMapSize replaces the width and height together, making a square map, but leaves the
    // terrain as it is. Without a height function, heights still come from the terrain of the
    // original size.
    int32_t GetMapWidth() const override { return m_iMapSize > 0 ? m_iMapSize : m_xTerrain.GetWidth(); }
    int32_t GetMapHeight() const override { return m_iMapSize > 0 ? m_iMapSize : m_xTerrain.GetHeight(); }
    float GetHeight(float p_fX, float p_fY) const override
    {
        // An empty std::function is false, so a test that sets no function gets the terrain's own
        // height.
        return m_fnHeight ? m_fnHeight(p_fX, p_fY) : m_xTerrain.GetHeight(p_fX, p_fY, false);
    }
    int32_t GetCellClass(float p_fX, float p_fY) const override { return m_fnClass ? m_fnClass(p_fX, p_fY) : 0; }
    float GetWaterLevel() const override { return m_fWater; }
    bool HasTemplateOverride() const override { return false; }
    YStr GetTerrainSetName() const override { return m_sSet; }
    bool IntersectTerrain(const Vec3&, const Vec3&, Vec3&) const override { return false; }
    // The minimap's sink is attached to the terrain's real event source, which is how LoadMap
    // reaches it. Fog and forest have separate sources that a test can broadcast on.
    bool SubscribeTerrain(CEvtSink* p_pxSink, bool p_bOn) override
    {
        return p_bOn ? m_xTerrain.GetEventSource().Subscribe(p_pxSink)
                     : m_xTerrain.GetEventSource().Unsubscribe(p_pxSink);
    }
    bool SubscribeFog(CEvtSink* p_pxSink, bool p_bOn) override
    {
        return p_bOn ? m_xFog.Subscribe(p_pxSink) : m_xFog.Unsubscribe(p_pxSink);
    }
    bool SubscribeForest(CEvtSink* p_pxSink, bool p_bOn) override
    {
        return p_bOn ? m_xForest.Subscribe(p_pxSink) : m_xForest.Unsubscribe(p_pxSink);
    }
    // Setting m_fnFog is what makes a fog grid exist. Without it there is no grid, and every state
    // reads 0.
    bool HasFogGrid() const override { return static_cast<bool>(m_fnFog); }
    int32_t GetFogState(int32_t p_iX, int32_t p_iY) const override { return m_fnFog ? m_fnFog(p_iX, p_iY) : 0; }
    bool IsFogOfWarSettingOn() const override { return m_bFogSetting; }
    bool IsForest(float p_fX, float p_fY) const override { return m_fnForest && m_fnForest(p_fX, p_fY); }
    bool ResolveObject(CClntHndl p_xHandle, cln::SMiniMapObject& po_rxObject) const override
    {
        // For an unknown handle the output object is left untouched, so the caller has to check
        // the result before reading it.
        const auto xIt = m_xObjects.find(p_xHandle.AsInt());
        if (xIt == m_xObjects.end()) {
            return false;
        }
        po_rxObject = xIt->second;
        return true;
    }
    int32_t GetLocalPlayer() const override { return m_iLocal; }
    // Owners 0 to 7 are their own slot. Any other owner, such as the -1 of an unowned object, has
    // none.
    int32_t GetPlayerSlot(int32_t p_iOwner) const override { return p_iOwner >= 0 && p_iOwner < 8 ? p_iOwner : -1; }
    int32_t GetMyOpinion(int32_t p_iOwner) const override
    {
        const auto xIt = m_xOpinions.find(p_iOwner);
        // An owner without an entry has the opinion 0.
        return xIt != m_xOpinions.end() ? xIt->second : 0;
    }
    double GetGameTime() const override { return m_fGameTime; }
    double GetRealTime() const override { return m_fRealTime; }
    bool GetCamera(cln::SMiniMapCamera& po_rxCamera) const override
    {
        po_rxCamera = m_xCamera;
        return true;
    }
    bool GetViewProjection(Mat4&) const override { return false; }
    float GetMaxViewDistance() const override { return 500.0f; }
    YStr GetDataRoot() const override { return m_sRoot; }
    float GetDefaultCameraHeading() const override { return m_fHeading; }
    cln::IMiniMapDevice* GetDevice() override
    {
        // A real device wins even when m_bDevice is false. With neither, the result is null, which
        // stands for a host that has no graphics device.
        return m_pxRealDevice != nullptr ? m_pxRealDevice : m_bDevice ? &m_xDevice : nullptr;
    }
    void FillFrame(cln::SMiniMapFrame& po_rxFrame) const override { po_rxFrame = m_xFrame; }

    // Loads the map into the minimap through its terrain sink.
    void LoadMap() { m_xTerrain.GetEventSource().Broadcast(Vesk::CTerrain::MakeMapLoadedEvent()); }
    // Stores a copy under the handle and replaces an earlier one. The minimap is not told, so a
    // test has to call AddObject with the same handle as well.
    void Add(int32_t p_iHandle, const cln::SMiniMapObject& p_krObject) { m_xObjects[p_iHandle] = p_krObject; }

    Vesk::CTerrain m_xTerrain;
    CEvtSource m_xFog;
    CEvtSource m_xForest;
    bool m_bTerrain = true;
    int32_t m_iMapSize = 0;  // other than the terrain's when set
    std::function<float(float, float)> m_fnHeight;
    std::function<int32_t(float, float)> m_fnClass;
    std::function<int32_t(int32_t, int32_t)> m_fnFog;
    std::function<bool(float, float)> m_fnForest;
    float m_fWater = 0.0f;
    YStr m_sSet = "tundra";
    std::map<int32_t, cln::SMiniMapObject> m_xObjects;
    bool m_bFogSetting = true;
    std::map<int32_t, int32_t> m_xOpinions;
    int32_t m_iLocal = 0;
    double m_fGameTime = 0.0;
    double m_fRealTime = 0.0;
    cln::SMiniMapCamera m_xCamera;
    YStr m_sRoot = "/nowhere";
    float m_fHeading = 0.0f;
    RecordingDevice m_xDevice;
    bool m_bDevice = true;
    cln::IMiniMapDevice* m_pxRealDevice = nullptr;
    cln::SMiniMapFrame m_xFrame;
};

// A colour table whose pixel (c, r) is 0xFF000000 | r << 16 | c << 8 | 1,
// so every lookup is recognisable.
inline YImage MakeColorTable()
{
    YImage xTable;
    xTable.Create(21, 6, 32);
    for (int32_t iRow = 0; iRow < 6; ++iRow) {
        for (int32_t iCol = 0; iCol < 21; ++iCol) {
            // The row goes into red in steps of 16 and the column into green in steps of 8. Column
            // 14 of row 0 is 0xFF007010, and column 2 of row 3 is 0xFF301010. The largest values,
            // 80 and 160, fit into a byte, so no channel spills into the next.
            const uint32_t iValue =
                0xFF000000u | static_cast<uint32_t>(iRow * 16) << 16 | static_cast<uint32_t>(iCol * 8) << 8 | 0x10u;
            std::memcpy(xTable.GetPixels() + (static_cast<size_t>(iRow) * 21 + iCol) * 4, &iValue, 4);
        }
    }
    return xTable;
}

// Repeats the formula of MakeColorTable and must change along with it. The 21 columns cannot all
// stay distinct in 4 bits of green, so some neighbouring columns give the same texel.
inline uint16_t TableTexel(int32_t p_iCol, int32_t p_iRow)
{
    return cln::CMiniMap::To4444(0xFF000000u | static_cast<uint32_t>(p_iRow * 16) << 16 |
                                 static_cast<uint32_t>(p_iCol * 8) << 8 | 0x10u);
}

}  // namespace minimaptest
