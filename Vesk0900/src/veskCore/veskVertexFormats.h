#pragma once
// The engine's fixed tables of surface formats and vertex formats. Format
// kinds are small indices that settings, materials and render targets store
// instead of Direct3D format numbers; vertex format ids select one of the
// 32 fixed-function vertex layouts that buffers and streams are made of.
// The Direct3D numbers are spelled out here so that portable code (heap
// allocations, statistics, tests) shares the same truth as the device.
#include <cstdint>

namespace Vesk {

// Direct3D 9 surface format numbers (D3DFMT_*).
namespace D3DFormat {
constexpr uint32_t kiUnknown = 0;
constexpr uint32_t kiR8G8B8 = 20;
constexpr uint32_t kiA8R8G8B8 = 21;
constexpr uint32_t kiX8R8G8B8 = 22;
constexpr uint32_t kiR5G6B5 = 23;
constexpr uint32_t kiA1R5G5B5 = 25;
constexpr uint32_t kiA4R4G4B4 = 26;
constexpr uint32_t kiA2R10G10B10 = 35;
constexpr uint32_t kiL8 = 50;
constexpr uint32_t kiV8U8 = 60;
constexpr uint32_t kiD16Lockable = 70;
constexpr uint32_t kiD15S1 = 73;
constexpr uint32_t kiD24S8 = 75;
constexpr uint32_t kiD24X8 = 77;
constexpr uint32_t kiD16 = 80;
constexpr uint32_t kiR32F = 114;
constexpr uint32_t kiDXT1 = 0x31545844u;  // "DXT1"
constexpr uint32_t kiDXT5 = 0x35545844u;  // "DXT5"
}  // namespace D3DFormat

// Format kinds. Kind 17 names D24S8 a second time: render targets ask for a
// depth texture by it, while the reverse look-up always answers 11.
enum EFormatKind : int32_t
{
    kFK_A4R4G4B4 = 0,
    kFK_R5G6B5 = 1,
    kFK_A1R5G5B5 = 2,
    kFK_L8 = 3,
    kFK_R8G8B8 = 4,
    kFK_A8R8G8B8 = 5,
    kFK_X8R8G8B8 = 6,
    kFK_DXT1 = 7,
    kFK_DXT5 = 8,
    kFK_V8U8 = 9,
    kFK_A2R10G10B10 = 10,
    kFK_D24S8 = 11,
    kFK_D24X8 = 12,
    kFK_D15S1 = 13,
    kFK_D16 = 14,
    kFK_D16Lockable = 15,
    kFK_R32F = 16,
    kFK_D24S8Texture = 17,
    kFK_Count = 18
};

// D3DFormat::kiUnknown for a kind outside the table.
uint32_t FormatOfKind(int32_t p_iKind);
// -1 for a format outside the table.
int32_t KindOfFormat(uint32_t p_iFormat);
// Bytes of one level of a 2D texture of that format kind, as the texture
// statistics count them.
uint32_t TextureMemorySize(int32_t p_iKind, uint32_t p_iWidth, uint32_t p_iHeight);

// Vertex format ids.
enum EVertexFormat : int32_t
{
    kVF_PNUV1 = 0,
    kVF_PNDUV1 = 1,
    kVF_PNDUV2 = 2,
    kVF_PNDSUV1 = 3,
    kVF_PNDSUV2 = 4,
    kVF_PNM4UV1 = 5,
    kVF_PNM4DUV2 = 6,
    kVF_PD = 7,
    kVF_PSD = 8,
    kVF_PND = 9,
    kVF_PDUV1 = 10,
    kVF_PDUVW1 = 11,
    kVF_PDUVWQ1 = 12,
    kVF_PNDUVW1 = 13,
    kVF_PDUV2 = 14,
    kVF_PDSUV1 = 15,
    kVF_PDSUV2 = 16,
    kVF_TPRUV1 = 17,
    kVF_TPRDUV1 = 18,
    kVF_TPRDUV2 = 19,
    kVF_TPRDSUV1 = 20,
    kVF_TPRDSUV2 = 21,
    kVF_TPRD = 22,
    kVF_TPRDS = 23,
    kVF_PDUVW1UV1 = 24,
    kVF_PNDUVW1UV1 = 25,
    kVF_PDUVW2 = 26,
    kVF_PNDUVW2 = 27,
    kVF_P = 28,
    kVF_PUV1 = 29,
    kVF_PNUV3 = 30,
    kVF_PNDUVWQ1 = 31,
    kVF_Count = 32
};

// The fixed-function vertex format code (D3DFVF bits); 0 for other ids.
uint32_t VertexFormatCode(int32_t p_iFormat);
// Bytes per vertex; 0 for other ids.
uint32_t VertexFormatSize(int32_t p_iFormat);
// "unknown" for id 6 (it never had a name) and for other ids.
const char* VertexFormatName(int32_t p_iFormat);

// Direct3D 9 primitive types (D3DPT_*).
namespace D3DPrimitive {
constexpr int32_t kiPointList = 1;
constexpr int32_t kiLineList = 2;
constexpr int32_t kiLineStrip = 3;
constexpr int32_t kiTriangleList = 4;
constexpr int32_t kiTriangleStrip = 5;
constexpr int32_t kiTriangleFan = 6;
}  // namespace D3DPrimitive

// Primitives drawn from p_iCount indices (or vertices); never negative, so
// a strip of fewer than three vertices draws nothing.
int32_t PrimitiveCount(int32_t p_iPrimitiveType, int32_t p_iCount);

}  // namespace Vesk
