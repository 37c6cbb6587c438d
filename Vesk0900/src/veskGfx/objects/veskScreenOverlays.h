#pragma once
// Screen-space pieces of the debris renderer in back-buffer pixels: the
// textured quads of bars and small icons (through the job stream) and the
// outline of the mouse drag box (through a line stream).
#include <cstdint>

namespace Vesk {

class CDragBox;
class CRenderJobStream;
class CVStreamWriter;

// VF_TPRDSUV1.
struct SScreenQuadVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    uint32_t m_iDiffuse;
    uint32_t m_iSpecular;
    float m_fU;
    float m_fV;
};
static_assert(sizeof(SScreenQuadVertex) == 32, "VF_TPRDSUV1 is 32 bytes");

// VF_TPRD.
struct SScreenLineVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    uint32_t m_iColour;
};
static_assert(sizeof(SScreenLineVertex) == 20, "VF_TPRD is 20 bytes");

// A quad from (x0, y0) to (x1, y1) at depth z (p_krafRect: x0, y0, x1,
// y1, z), a texture pair per corner in the order (x0, y0), (x1, y0),
// (x0, y1), (x1, y1); positions shifted by 0.49 pixel and texture pairs by
// 0.49 texel of 256. False for a depth of 0 or less or values that are not
// finite.
bool ScreenQuadVertices(const float (&p_krafRect)[5], const float (&p_krafUV)[4][2],
                        SScreenQuadVertex (&po_raxVertices)[4]);
// That quad as a job (indices 0, 1, 2 and 1, 3, 2). True when written.
bool WriteScreenQuad(CRenderJobStream& p_rxJobs, int32_t p_iMaterial, const float (&p_krafRect)[5],
                     const float (&p_krafUV)[4][2]);
// The box's four edges as a line list at whole pixels, z 0.5.
bool WriteDragBoxOutline(CVStreamWriter& p_rxWriter, const CDragBox& p_krBox, uint32_t p_iColour);

}  // namespace Vesk
