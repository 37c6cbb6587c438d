#include "TlDemoObjects.h"

#include "veskGfx/veskGFXObjMgr.h"
#include "veskGfx/veskObjArena.h"
#include "veskGfx/veskObjEntry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tlpeer {

namespace {

using tltest::CObjPayloadBytes;
using tltest::ObjBytes;

// Directions of the 8-bit normal table the mesh format 0 reads.
constexpr uint8_t kiNormalPosX = 158;
constexpr uint8_t kiNormalNegX = 220;
constexpr uint8_t kiNormalPosY = 94;
constexpr uint8_t kiNormalNegY = 127;
constexpr uint8_t kiNormalPosZ = 189;
constexpr uint8_t kiNormalRoofSouth = 157;  // (0, -0.5, 0.87)
constexpr uint8_t kiNormalRoofNorth = 92;   // (0, 0.5, 0.87)

constexpr uint32_t kiCompFlags = 0x1F;
constexpr uint32_t kiSkinnedType = 0x80000000u;
constexpr uint8_t kiNoBone = 0xFF;

struct SPoint
{
    float x, y, z;
};

struct SBox
{
    SPoint m_xLo, m_xHi;
};

uint32_t Code13(float p_fValue, float p_fLo, float p_fHi)
{
    if (p_fHi <= p_fLo) {
        return 0;
    }
    const float fT = std::clamp((p_fValue - p_fLo) / (p_fHi - p_fLo), 0.0f, 1.0f);
    return static_cast<uint32_t>(std::lround(fT * 8191.0f));
}

// The 40-bit position word of a point in the box.
void PackedPosition(CObjPayloadBytes& p_rxOut, const SPoint& p_krPoint, const SBox& p_krBox)
{
    const uint64_t iWord = uint64_t(Code13(p_krPoint.x, p_krBox.m_xLo.x, p_krBox.m_xHi.x)) |
                           uint64_t(Code13(p_krPoint.y, p_krBox.m_xLo.y, p_krBox.m_xHi.y)) << 13 |
                           uint64_t(Code13(p_krPoint.z, p_krBox.m_xLo.z, p_krBox.m_xHi.z)) << 26;
    for (int32_t b = 0; b < 5; ++b) {
        p_rxOut.U8(static_cast<uint8_t>(iWord >> (8 * b)));
    }
}

// A mesh component's geometry, one sub-mesh per material slot; every
// vertex bound wholly to one bone in the skinned form.
class CDemoMesh
{
public:
    explicit CDemoMesh(const SBox& p_krBox) : m_xBox(p_krBox) {}

    // Corners in order around the face; texture corners (0, 0), (1, 0),
    // (1, 1), (0, 1).
    void Quad(uint16_t p_iSlot, const SPoint (&p_krCorners)[4], uint8_t p_iNormal, uint8_t p_iBone = 0)
    {
        SSub& rxSub = Sub(p_iSlot);
        const uint16_t iBase = static_cast<uint16_t>(rxSub.m_vxVertices.size());
        const uint8_t kaiU[4] = {0, 255, 255, 0};
        const uint8_t kaiV[4] = {0, 0, 255, 255};
        for (int32_t i = 0; i < 4; ++i) {
            rxSub.m_vxVertices.push_back({p_krCorners[i], p_iNormal, kaiU[i], kaiV[i], p_iBone});
        }
        for (const uint16_t iIndex : {0, 1, 2, 0, 2, 3}) {
            rxSub.m_viIndices.push_back(static_cast<uint16_t>(iBase + iIndex));
        }
    }

    void Triangle(uint16_t p_iSlot, const SPoint (&p_krCorners)[3], uint8_t p_iNormal)
    {
        SSub& rxSub = Sub(p_iSlot);
        const uint16_t iBase = static_cast<uint16_t>(rxSub.m_vxVertices.size());
        const uint8_t kaiU[3] = {0, 255, 128};
        const uint8_t kaiV[3] = {255, 255, 0};
        for (int32_t i = 0; i < 3; ++i) {
            rxSub.m_vxVertices.push_back({p_krCorners[i], p_iNormal, kaiU[i], kaiV[i], 0});
            rxSub.m_viIndices.push_back(static_cast<uint16_t>(iBase + i));
        }
    }

    // The four sides and the top of a box: south and north faces in the
    // front slot, east and west in the side slot.
    void Box(const SBox& p_krBox, uint16_t p_iFront, uint16_t p_iSide, uint16_t p_iTop, uint8_t p_iBone = 0)
    {
        const SPoint& l = p_krBox.m_xLo;
        const SPoint& h = p_krBox.m_xHi;
        Quad(p_iFront, {{l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, l.y, l.z}, {l.x, l.y, l.z}}, kiNormalNegY, p_iBone);
        Quad(p_iFront, {{h.x, h.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}}, kiNormalPosY, p_iBone);
        Quad(p_iSide, {{l.x, h.y, h.z}, {l.x, l.y, h.z}, {l.x, l.y, l.z}, {l.x, h.y, l.z}}, kiNormalNegX, p_iBone);
        Quad(p_iSide, {{h.x, l.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}, {h.x, l.y, l.z}}, kiNormalPosX, p_iBone);
        Quad(p_iTop, {{l.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}}, kiNormalPosZ, p_iBone);
    }

    // 8-bit normals and texture coordinates: 8-byte vertices, 16 with the
    // skin block. Format flag 0x04 sorts the mesh with the translucent ones.
    ObjBytes Payload(bool p_bSkinned, uint32_t p_iFormat = 0) const
    {
        CObjPayloadBytes xOut;
        xOut.Head(p_bSkinned ? kiSkinnedType : 0, kiCompFlags, 0).Matrix().U32(p_iFormat);
        if (p_bSkinned) {
            xOut.U32(0);  // the file's first skeleton
        }
        const SPoint& l = m_xBox.m_xLo;
        const SPoint& h = m_xBox.m_xHi;
        xOut.F32(l.x).F32(l.y).F32(l.z).F32(h.x).F32(h.y).F32(h.z).U32(static_cast<uint32_t>(m_vxSubs.size()));
        for (const SSub& krSub : m_vxSubs) {
            for (uint32_t w = 0; w < 6; ++w) {
                xOut.U32(0);
            }
            xOut.U32(static_cast<uint32_t>(krSub.m_vxVertices.size()));
            xOut.U32(static_cast<uint32_t>(krSub.m_viIndices.size() / 3));
            for (const SVertex& krVertex : krSub.m_vxVertices) {
                PackedPosition(xOut, krVertex.m_xPos, m_xBox);
                xOut.U8(krVertex.m_iNormal).U8(krVertex.m_iU).U8(krVertex.m_iV);
                if (p_bSkinned) {
                    xOut.U8(krVertex.m_iBone).U8(kiNoBone).U8(kiNoBone).U8(kiNoBone).U8(255).U8(0).U8(0).U8(0);
                }
            }
            for (const uint16_t iIndex : krSub.m_viIndices) {
                xOut.U16(iIndex);
            }
        }
        for (const SSub& krSub : m_vxSubs) {
            xOut.U16(krSub.m_iSlot);
        }
        return xOut.Bytes();
    }

private:
    struct SVertex
    {
        SPoint m_xPos;
        uint8_t m_iNormal, m_iU, m_iV, m_iBone;
    };
    struct SSub
    {
        uint16_t m_iSlot;
        std::vector<SVertex> m_vxVertices;
        std::vector<uint16_t> m_viIndices;
    };

    SSub& Sub(uint16_t p_iSlot)
    {
        for (SSub& rxSub : m_vxSubs) {
            if (rxSub.m_iSlot == p_iSlot) {
                return rxSub;
            }
        }
        m_vxSubs.push_back({p_iSlot, {}, {}});
        return m_vxSubs.back();
    }

    SBox m_xBox;
    std::vector<SSub> m_vxSubs;
};

struct SDemoMaterial
{
    uint32_t m_iFlags;
    uint32_t m_iSecond;
    const char* m_pkTexture;
};

ObjBytes MaterialPayload(const std::vector<SDemoMaterial>& p_krMaterials)
{
    CObjPayloadBytes xOut;
    xOut.U32(static_cast<uint32_t>(p_krMaterials.size()));
    for (const SDemoMaterial& krMaterial : p_krMaterials) {
        xOut.U32(krMaterial.m_iFlags).U32(krMaterial.m_iSecond).Str(krMaterial.m_pkTexture);
    }
    return xOut.Bytes();
}

ObjBytes BoxPayload(const SBox& p_krBox)
{
    const SPoint& l = p_krBox.m_xLo;
    const SPoint& h = p_krBox.m_xHi;
    return CObjPayloadBytes().F32(l.x).F32(l.y).F32(l.z).F32(h.x - l.x).F32(h.y - l.y).F32(h.z - l.z).Bytes();
}

// Material flags: alpha test 0x1, blending 0x2, unlit 0x200, both sides
// 0x400; the second word's 0x400 picks the bill-cloud shaders.
constexpr uint32_t kiMatPlain = 0x600;
constexpr uint32_t kiMatGlass = 0x602;
constexpr uint32_t kiMatLeaves = 0x601;
constexpr uint32_t kiMatSmoke = 0x602;
constexpr uint32_t kiSecondPlain = 0x0F;
constexpr uint32_t kiSecondBill = 0x40F;

enum EBuildingSlot : uint16_t
{
    BS_Wall,
    BS_WallShade,
    BS_Roof,
    BS_Bark,
    BS_Glass,
    BS_Leaves,
    BS_Smoke,
};

// Walls 16 x 12 x 8 round the origin, a gable roof with its ridge along x
// at height 13, a chimney on the roof's east half and a tree trunk to the
// west.
ObjBytes BuildingMesh()
{
    CDemoMesh xMesh({{-14.0f, -7.0f, 0.0f}, {8.0f, 7.0f, 15.0f}});
    xMesh.Box({{-8.0f, -6.0f, 0.0f}, {8.0f, 6.0f, 8.0f}}, BS_Wall, BS_WallShade, BS_WallShade);
    xMesh.Quad(BS_Roof, {{-8.0f, 0.0f, 13.0f}, {8.0f, 0.0f, 13.0f}, {8.0f, -7.0f, 7.5f}, {-8.0f, -7.0f, 7.5f}},
               kiNormalRoofSouth);
    xMesh.Quad(BS_Roof, {{8.0f, 0.0f, 13.0f}, {-8.0f, 0.0f, 13.0f}, {-8.0f, 7.0f, 7.5f}, {8.0f, 7.0f, 7.5f}},
               kiNormalRoofNorth);
    xMesh.Triangle(BS_WallShade, {{-8.0f, -6.0f, 8.0f}, {-8.0f, 6.0f, 8.0f}, {-8.0f, 0.0f, 13.0f}}, kiNormalNegX);
    xMesh.Triangle(BS_WallShade, {{8.0f, 6.0f, 8.0f}, {8.0f, -6.0f, 8.0f}, {8.0f, 0.0f, 13.0f}}, kiNormalPosX);
    xMesh.Box({{4.0f, 1.0f, 9.0f}, {6.0f, 3.0f, 15.0f}}, BS_WallShade, BS_WallShade, BS_Bark);
    xMesh.Box({{-13.6f, -0.6f, 0.0f}, {-12.4f, 0.6f, 7.0f}}, BS_Bark, BS_Bark, BS_Bark);
    return xMesh.Payload(false);
}

// Two windows just before the south wall.
ObjBytes BuildingWindows()
{
    CDemoMesh xMesh({{-6.0f, -6.1f, 3.0f}, {6.0f, -6.1f, 6.0f}});
    for (const float fX : {-6.0f, 2.0f}) {
        xMesh.Quad(BS_Glass, {{fX, -6.1f, 6.0f}, {fX + 4.0f, -6.1f, 6.0f}, {fX + 4.0f, -6.1f, 3.0f}, {fX, -6.1f, 3.0f}},
                   kiNormalNegY);
    }
    return xMesh.Payload(false, 0x04);
}

// The tree crown: 72 quads of the leaf texture filling an ellipsoid round
// (-13, 0, 10), from a fixed linear sequence.
ObjBytes BuildingCrown()
{
    const SBox kxBox{{-17.0f, -4.0f, 6.5f}, {-9.0f, 4.0f, 13.5f}};
    constexpr uint32_t kiLeaves = 72;
    CObjPayloadBytes xOut;
    xOut.Head(1, kiCompFlags, 0).Matrix().U32(BS_Leaves);
    // One tile; brightness jitter 40, colour jitter 24, base 220, no
    // shading volume; quads of 3.5 with 30 % size jitter, centred.
    xOut.U8(0).U8(0).U8(0).U8(0).U8(40).U8(24).U8(220).U8(0).F32(3.5f).U8(30).U16(0x7F7F);
    xOut.U8(0).F32(0.0f).U8(0).U8(0);
    xOut.F32(kxBox.m_xLo.x).F32(kxBox.m_xLo.y).F32(kxBox.m_xLo.z);
    xOut.F32(kxBox.m_xHi.x).F32(kxBox.m_xHi.y).F32(kxBox.m_xHi.z).U32(kiLeaves);
    uint32_t iState = 12345;
    const auto xNext = [&iState] {
        iState = iState * 1103515245u + 12345u;
        return static_cast<float>((iState >> 8) & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
    };
    for (uint32_t i = 0; i < kiLeaves;) {
        const SPoint xUnit{xNext(), xNext(), xNext()};
        if (xUnit.x * xUnit.x + xUnit.y * xUnit.y + xUnit.z * xUnit.z > 1.0f) {
            continue;
        }
        PackedPosition(xOut, {-13.0f + 3.6f * xUnit.x, 3.6f * xUnit.y, 10.0f + 3.2f * xUnit.z}, kxBox);
        ++i;
    }
    return xOut.Bytes();
}

// Smoke from the chimney's top through the parametric source (kind 3):
// 32 slots living about 4 s, rising (negative gravity) straight up from a
// disc of 0.6, growing and fading in and out; size 12 gives puffs of about
// 6 pixels at the start camera's distance of 200 in an 800-pixel-wide view.
ObjBytes BuildingSmoke()
{
    constexpr uint32_t kiFadeAlpha = 0x4000;
    CObjPayloadBytes xOut;
    xOut.Head(2, kiCompFlags, 0).U32(3).F32(5.0f).F32(2.0f).F32(15.5f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    // Radius, cone angle (0: straight up), speed; slots.
    xOut.F32(0.6f).F32(0.0f).F32(1.0f).U32(32).U32(0).Str("smoke");
    xOut.U32(1).U8(static_cast<uint8_t>(BS_Smoke)).U8(0).U8(0).U8(0).U8(0).U16(0).U8(127).U8(127);
    // Size, lifetime, rotation, gravity, size jitter, drag, flags, fade in,
    // fade out, frame speed, lifetime jitter, growth per second.
    xOut.U32(12).F32(12.0f).F32(4.0f).F32(0.3f).F32(-3.0f).F32(0.3f).F32(0.0f).U32(kiFadeAlpha);
    xOut.F32(0.15f).F32(0.5f).F32(1.0f).F32(0.2f).F32(3.0f);
    return xOut.Bytes();
}

// The ridge's east end, where a flag would go.
ObjBytes BuildingLink()
{
    CObjPayloadBytes xOut;
    xOut.Head(0xB, kiCompFlags, 0).F32(8.0f).F32(0.0f).F32(13.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    return xOut.U32(0x47414C46).Bytes();  // "FLAG"
}

// A bone: its number, rest translation from the parent, identity rotation
// and child count.
void UnitBone(CObjPayloadBytes& p_rxOut, uint32_t p_iNumber, const SPoint& p_krAt, uint32_t p_iChildren)
{
    p_rxOut.U32(p_iNumber).U32(0).F32(p_krAt.x).F32(p_krAt.y).F32(p_krAt.z).F32(1.0f).U32(0).U32(0);
    p_rxOut.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).U32(p_iChildren);
}

enum EUnitSlot : uint16_t
{
    US_Coat,
    US_Head,
    US_Legs,
    US_Banner,
    US_Trail,
};

// The banner: a grid of 4 x 3 vertices in the plane y = 0 beside the head,
// 3 wide and 4 high, its top row pinned to the pole (cloth flag byte bit
// 0), the rest free; 8-byte cloth records (position word, flags, u, v).
constexpr int32_t kiBannerColumns = 4;
constexpr int32_t kiBannerRows = 3;
constexpr float kfBannerLeft = 1.9f;
constexpr float kfBannerTop = 13.0f;

ObjBytes UnitBanner()
{
    const SBox kxBox{{kfBannerLeft, -0.5f, kfBannerTop - 4.0f}, {kfBannerLeft + 3.0f, 0.5f, kfBannerTop}};
    CObjPayloadBytes xOut;
    xOut.Head(9, kiCompFlags, 0).Matrix().U32(0);
    xOut.F32(kxBox.m_xLo.x).F32(kxBox.m_xLo.y).F32(kxBox.m_xLo.z);
    xOut.F32(kxBox.m_xHi.x).F32(kxBox.m_xHi.y).F32(kxBox.m_xHi.z).U32(1);
    for (uint32_t w = 0; w < 6; ++w) {
        xOut.U32(0);
    }
    constexpr uint32_t kiTriangles = 2 * (kiBannerColumns - 1) * (kiBannerRows - 1);
    xOut.U32(kiBannerColumns * kiBannerRows).U32(kiTriangles).U32(0);
    for (int32_t r = 0; r < kiBannerRows; ++r) {
        for (int32_t c = 0; c < kiBannerColumns; ++c) {
            const float fU = static_cast<float>(c) / (kiBannerColumns - 1);
            const float fV = static_cast<float>(r) / (kiBannerRows - 1);
            PackedPosition(xOut, {kfBannerLeft + 3.0f * fU, 0.0f, kfBannerTop - 4.0f * fV}, kxBox);
            xOut.U8(r == 0 ? 1 : 0).U8(static_cast<uint8_t>(std::lround(255.0f * fU)));
            xOut.U8(static_cast<uint8_t>(std::lround(255.0f * fV)));
        }
    }
    for (int32_t r = 0; r + 1 < kiBannerRows; ++r) {
        for (int32_t c = 0; c + 1 < kiBannerColumns; ++c) {
            const auto iAt = [](int32_t p_iR, int32_t p_iC) {
                return static_cast<uint16_t>(p_iR * kiBannerColumns + p_iC);
            };
            xOut.U16(iAt(r, c)).U16(iAt(r, c + 1)).U16(iAt(r + 1, c + 1));
            xOut.U16(iAt(r, c)).U16(iAt(r + 1, c + 1)).U16(iAt(r + 1, c));
        }
    }
    return xOut.U16(US_Banner).Bytes();
}

// A speed line from the top of the head: 1.5 wide, points living 0.6 s,
// drawn with the trail material (one atlas cell).
ObjBytes UnitSpeedLine()
{
    CObjPayloadBytes xOut;
    xOut.Head(0xE, kiCompFlags, 0).F32(0.0f).F32(0.0f).F32(10.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    xOut.F32(1.5f).F32(0.6f).U8(255);
    return xOut.U8(static_cast<uint8_t>(US_Trail)).U8(1).U8(1).U8(0).U8(1).Bytes();
}

}  // namespace

ObjBytes DemoBuildingFile()
{
    const std::vector<SDemoMaterial> kvxMaterials = {
        {kiMatPlain, kiSecondPlain, "Objects/demo_wall.tga"},
        {kiMatPlain, kiSecondPlain, "Objects/demo_wall_shade.tga"},
        {kiMatPlain, kiSecondPlain, "Objects/demo_roof.tga"},
        {kiMatPlain, kiSecondPlain, "Objects/demo_bark.tga"},
        {kiMatGlass, kiSecondPlain, "Objects/demo_glass.tga"},
        {kiMatLeaves, kiSecondBill, "Objects/demo_leaves.tga"},
        {kiMatSmoke, kiSecondPlain, "Objects/demo_smoke.tga"},
    };
    return tltest::ObjFileBytes(1, 0, "demo_building",
                                {{"GOco", 6, BuildingMesh()},
                                 {"GOco", 6, BuildingWindows()},
                                 {"GOco", 5, BuildingCrown()},
                                 {"GOco", 6, BuildingSmoke()},
                                 {"GOco", 1, BuildingLink()},
                                 {"GOma", 2, MaterialPayload(kvxMaterials)},
                                 {"GObb", 1, BoxPayload({{-17.0f, -7.0f, 0.0f}, {8.0f, 7.0f, 15.0f}})}});
}

// Hips at height 4 (bone 0) with the body and head, two legs hanging from
// hip joints 0.9 to either side (bones 1 and 2).
ObjBytes DemoUnitFile()
{
    CObjPayloadBytes xSkeleton;
    xSkeleton.Head(5, kiCompFlags, 0);
    UnitBone(xSkeleton, 0, {0.0f, 0.0f, 4.0f}, 2);
    UnitBone(xSkeleton, 1, {-0.9f, 0.0f, 0.0f}, 0);
    UnitBone(xSkeleton, 2, {0.9f, 0.0f, 0.0f}, 0);
    const SBox kxBox{{-1.6f, -1.0f, 0.0f}, {kfBannerLeft + 3.0f, 1.0f, kfBannerTop + 0.4f}};
    CDemoMesh xMesh(kxBox);
    xMesh.Box({{-1.6f, -1.0f, 4.0f}, {1.6f, 1.0f, 8.4f}}, US_Coat, US_Coat, US_Coat, 0);
    xMesh.Box({{-0.8f, -0.8f, 8.4f}, {0.8f, 0.8f, 10.0f}}, US_Head, US_Head, US_Head, 0);
    xMesh.Box({{-1.5f, -0.6f, 0.0f}, {-0.3f, 0.6f, 4.0f}}, US_Legs, US_Legs, US_Legs, 1);
    xMesh.Box({{0.3f, -0.6f, 0.0f}, {1.5f, 0.6f, 4.0f}}, US_Legs, US_Legs, US_Legs, 2);
    // The banner's pole, on the hips.
    xMesh.Box({{1.7f, -0.1f, 4.0f}, {kfBannerLeft, 0.1f, kfBannerTop + 0.4f}}, US_Legs, US_Legs, US_Legs, 0);
    const std::vector<SDemoMaterial> kvxMaterials = {
        {kiMatPlain, kiSecondPlain, "Objects/demo_unit_coat.tga"},
        {kiMatPlain, kiSecondPlain, "Objects/demo_unit_head.tga"},
        {kiMatPlain, kiSecondPlain, "Objects/demo_unit_legs.tga"},
        {kiMatPlain, kiSecondPlain, "Objects/demo_unit_banner.tga"},
        {kiMatSmoke, kiSecondPlain, "Objects/demo_smoke.tga"},
    };
    return tltest::ObjFileBytes(1, 0, "demo_unit",
                                {{"GOco", 1, xSkeleton.Bytes()},
                                 {"GOco", 6, xMesh.Payload(true)},
                                 {"GOco", 4, UnitBanner()},
                                 {"GOco", 2, UnitSpeedLine()},
                                 {"GOma", 2, MaterialPayload(kvxMaterials)},
                                 {"GObb", 1, BoxPayload(kxBox)}});
}

// The legs swing 0.5 rad forward and back about x in opposite phase; the
// hips stay as they are.
ObjBytes DemoUnitWalkFile()
{
    CObjPayloadBytes xAnim;
    xAnim.Head(0x40000005u).U32(0);
    const auto xTrack = [&xAnim](uint8_t p_iBone, uint8_t p_iChildren, float p_fSwing) {
        xAnim.U8(p_iBone).U8(2).U8(p_iChildren);
        for (int32_t k = 0; k < kiDemoWalkFrames; ++k) {
            const float fAngle = p_fSwing * std::sin(6.2831853f * static_cast<float>(k) / kiDemoWalkFrames);
            xAnim.F32(std::sin(0.5f * fAngle)).F32(0.0f).F32(0.0f).F32(std::cos(0.5f * fAngle));
        }
    };
    xTrack(0, 2, 0.0f);
    xTrack(1, 0, 0.5f);
    xTrack(2, 0, -0.5f);
    return tltest::ObjFileBytes(2, kiDemoWalkFrames, "walk", {{"GOco", 2, xAnim.Bytes()}});
}

bool BindDemoUnitWalk(Vesk::CGFXObjMgr& p_rxMgr, int32_t p_iUnit, int32_t p_iWalk)
{
    Vesk::SBankHeader* pxBank = p_rxMgr.GetBank(0);
    const Vesk::SAnimEntry* pkWalk = p_rxMgr.GetAnim(p_iWalk);
    if (pxBank == nullptr || pkWalk == nullptr || pxBank->m_xObjects.IsEmpty() || p_iUnit < 0 ||
        p_iUnit >= pxBank->m_xObjects.m_iCount || (pkWalk->m_iEntryFlags & 1u) == 0 ||
        pkWalk->m_xComponents.IsEmpty()) {
        return false;
    }
    Vesk::CGeneralObject& rxUnit = *pxBank->m_xObjects.At<Vesk::CGeneralObject>(p_iUnit);
    Vesk::CObjArena& rxArena = p_rxMgr.Arena();
    const int32_t iComponents = rxUnit.NumComponents();
    if ((rxUnit.m_iEntryFlags & 1u) == 0 || iComponents == 0 ||
        !rxArena.AllocArray(rxUnit.m_xBindings, 1, int32_t(sizeof(Vesk::CGFXAnimBinding)))) {
        return false;
    }
    Vesk::CGFXAnimBinding& rxBinding = *rxUnit.m_xBindings.At<Vesk::CGFXAnimBinding>(0);
    rxBinding.m_xOwner.Set(&rxUnit);
    if (!rxArena.AllocArray(rxBinding.m_xTracks, iComponents, int32_t(sizeof(Vesk::STrackRef)))) {
        return false;
    }
    // Track i drives component i: the skeleton is component 0.
    for (int32_t i = 0; i < iComponents; ++i) {
        Vesk::STrackRef& rxTrack = *rxBinding.m_xTracks.At<Vesk::STrackRef>(i);
        rxTrack.m_xAnim.SetNone();
        rxTrack.m_iFrames = 0;
    }
    Vesk::STrackRef& rxSkeleton = *rxBinding.m_xTracks.At<Vesk::STrackRef>(0);
    rxSkeleton.m_xAnim.Set(Vesk::SelfRelPtr::GetItem4(pkWalk->m_xComponents, 0)->Get());
    rxSkeleton.m_iFrames = kiDemoWalkFrames;
    return true;
}

}  // namespace tlpeer
