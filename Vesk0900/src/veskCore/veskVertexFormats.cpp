/*
 * Answers look-ups between engine ids and Direct3D numbers from two constant tables, and works out
 * texture sizes and primitive counts. The look-ups by id check the range first, so an id outside
 * its table gets kiUnknown, 0 or "unknown" instead of reading past the end. The functions keep no
 * state, so they can be called in any order.
 */
#include "veskCore/veskVertexFormats.h"

namespace Vesk {

namespace {

// Indexed by EFormatKind, so the order here must follow the enum; the last entry repeats kiD24S8
// for kFK_D24S8Texture.
constexpr uint32_t kvFormatOfKind[kFK_Count] = {
    D3DFormat::kiA4R4G4B4,    D3DFormat::kiR5G6B5,   D3DFormat::kiA1R5G5B5, D3DFormat::kiL8,    D3DFormat::kiR8G8B8,
    D3DFormat::kiA8R8G8B8,    D3DFormat::kiX8R8G8B8, D3DFormat::kiDXT1,     D3DFormat::kiDXT5,  D3DFormat::kiV8U8,
    D3DFormat::kiA2R10G10B10, D3DFormat::kiD24S8,    D3DFormat::kiD24X8,    D3DFormat::kiD15S1, D3DFormat::kiD16,
    D3DFormat::kiD16Lockable, D3DFormat::kiR32F,     D3DFormat::kiD24S8,
};

// One row per EVertexFormat, in enum order. Code and size must agree: 0x152 is position, normal,
// diffuse and one 2D coordinate set, 12 + 12 + 4 + 8 = 36 bytes.
struct SVertexFormat
{
    const char* m_pkName;
    uint32_t m_iCode;
    uint32_t m_iSize;
};

// Formats 5 and 6 carry three blend weights and a 4-byte index word
// (XYZB4 with the last beta as UBYTE4), which is what their codes and sizes
// say.
constexpr SVertexFormat kvVertexFormats[kVF_Count] = {
    {"VF_PNUV1", 0x112, 32},
    {"VF_PNDUV1", 0x152, 36},
    {"VF_PNDUV2", 0x252, 44},
    {"VF_PNDSUV1", 0x1D2, 40},
    {"VF_PNDSUV2", 0x2D2, 48},
    {"VF_PNM4UV1", 0x111C, 48},
    {"unknown", 0x4125C, 64},
    {"VF_PD", 0x42, 16},
    {"VF_PSD", 0x62, 20},
    {"VF_PND", 0x52, 28},
    {"VF_PDUV1", 0x142, 24},
    {"VF_PDUVW1", 0x10142, 28},
    {"VF_PDUVWQ1", 0x20142, 32},
    {"VF_PNDUVW1", 0x10152, 40},
    {"VF_PDUV2", 0x242, 32},
    {"VF_PDSUV1", 0x1C2, 28},
    {"VF_PDSUV2", 0x2C2, 36},
    {"VF_TPRUV1", 0x104, 24},
    {"VF_TPRDUV1", 0x144, 28},
    {"VF_TPRDUV2", 0x244, 36},
    {"VF_TPRDSUV1", 0x1C4, 32},
    {"VF_TPRDSUV2", 0x2C4, 40},
    {"VF_TPRD", 0x44, 20},
    {"VF_TPRDS", 0xC4, 24},
    {"VF_PDUVW1UV1", 0x10242, 36},
    {"VF_PNDUVW1UV1", 0x10252, 48},
    {"VF_PDUVW2", 0x50242, 40},
    {"VF_PNDUVW2", 0x50252, 52},
    {"VF_P", 0x2, 12},
    {"VF_PUV1", 0x102, 20},
    {"VF_PNUV3", 0x140312, 56},
    {"VF_PNDUVWQ1", 0x20152, 44},
};

bool IsVertexFormat(int32_t p_iFormat)
{
    return p_iFormat >= 0 && p_iFormat < kVF_Count;
}

}  // namespace

uint32_t FormatOfKind(int32_t p_iKind)
{
    if (p_iKind < 0 || p_iKind >= kFK_Count) {
        return D3DFormat::kiUnknown;
    }
    return kvFormatOfKind[p_iKind];
}

int32_t KindOfFormat(uint32_t p_iFormat)
{
    // The first match wins, which is why kiD24S8 gives 11 and never 17.
    for (int32_t iKind = 0; iKind < kFK_Count; ++iKind) {
        if (kvFormatOfKind[iKind] == p_iFormat) {
            return iKind;
        }
    }
    return -1;
}

uint32_t TextureMemorySize(int32_t p_iKind, uint32_t p_iWidth, uint32_t p_iHeight)
{
    // Widened before multiplying, since 65536 x 65536 would already wrap to 0 in 32 bits.
    const uint64_t iPixels = uint64_t(p_iWidth) * p_iHeight;
    uint64_t iBytes = 0;
    switch (p_iKind) {
    case kFK_A4R4G4B4:
    case kFK_R5G6B5:
    case kFK_A1R5G5B5:
    case kFK_V8U8:
        iBytes = iPixels * 2;
        break;
    case kFK_L8:
        iBytes = iPixels;
        break;
    case kFK_R8G8B8:
        iBytes = iPixels * 3;
        break;
    case kFK_A8R8G8B8:
    case kFK_X8R8G8B8:
        iBytes = iPixels * 4;
        break;
    case kFK_DXT1:
        // Multiplied before dividing, so that only the final fraction is lost: 256 x 256 gives
        // 131072 / 3 = 43690.
        iBytes = iPixels * 2 / 3;
        break;
    case kFK_DXT5:
        iBytes = iPixels * 4 / 3;
        break;
    // Kinds without a case of their own, such as the depth formats, A2R10G10B10 and R32F, and ids
    // outside the table count 8/3 bytes per pixel.
    default:
        iBytes = iPixels * 8 / 3;
        break;
    }
    // A size beyond 32 bits is held at the largest value instead of wrapping to a small one.
    return iBytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(iBytes);
}

uint32_t VertexFormatCode(int32_t p_iFormat)
{
    return IsVertexFormat(p_iFormat) ? kvVertexFormats[p_iFormat].m_iCode : 0;
}

uint32_t VertexFormatSize(int32_t p_iFormat)
{
    return IsVertexFormat(p_iFormat) ? kvVertexFormats[p_iFormat].m_iSize : 0;
}

const char* VertexFormatName(int32_t p_iFormat)
{
    return IsVertexFormat(p_iFormat) ? kvVertexFormats[p_iFormat].m_pkName : "unknown";
}

int32_t PrimitiveCount(int32_t p_iPrimitiveType, int32_t p_iCount)
{
    int32_t iCount = 0;
    switch (p_iPrimitiveType) {
    case D3DPrimitive::kiPointList:
        iCount = p_iCount;
        break;
    case D3DPrimitive::kiLineList:
        iCount = p_iCount / 2;
        break;
    case D3DPrimitive::kiLineStrip:
        iCount = p_iCount - 1;
        break;
    case D3DPrimitive::kiTriangleList:
        iCount = p_iCount / 3;
        break;
    case D3DPrimitive::kiTriangleStrip:
    case D3DPrimitive::kiTriangleFan:
        iCount = p_iCount - 2;
        break;
    default:
        break;
    }
    // Short strips and fans go below zero above, for example 1 - 2 = -1 for a single vertex; these
    // end as 0, as does an unknown type.
    return iCount > 0 ? iCount : 0;
}

}  // namespace Vesk
