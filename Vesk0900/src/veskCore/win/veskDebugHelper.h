#pragma once
// CDebugHelper: immediate-mode debug drawing. Lines and triangles collect in
// streams and are drawn at PresentPass, when a stream is full or when a
// caller flushes; screen text and textured rectangles draw at once.
// Persistent texts stay at a world position, addressed by handles.
#include "veskCore/veskBox.h"
#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskModule.h"

#include "yem/DynArray.h"
#include "yem/yHandleTable.h"
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yRefPtr.h"
#include "yem/yVec.h"

#include <d3dx9core.h>

#include <cstdint>

namespace Vesk {

class CDXGBaseTexture;
class CDXGDevice;
class CDXGVBuffer;
class CDXGVStream;
class CDirectGraphics;
class CMaterialMgr;
class CMaterialRenderer;
class CTextureMgr;

struct CDebugText
{
    uint32_t m_iTexture = 0;
    Vec3 m_vPosition;
    Vec3 m_vDirection;
    bool m_bFacesCamera = true;
    uint32_t m_iHandle = 0;
    // Pool bookkeeping: a free entry links to the next free one.
    bool m_bLive = false;
    int32_t m_iNextFree = -1;
};

class CDebugHelper : public CModule, public IDebugLines
{
    VESK_MODULE_ID("Vesk::CDebugHelper", "DBGHELP")

public:
    static constexpr uint32_t kiStreamVertices = 1000;

    CDebugHelper();
    ~CDebugHelper() override;

    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "DebugHelper"; }
    void OnInit(CModuleParam* p_pxParam) override;
    void OnDone() override;
    void PresentPass(CUpdateContext& p_rxCtx, CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool WriteConfig(CPropDB::CNode* p_pxNode) override;
    bool TestCooperativeLevel() override { return true; }

    void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iFrom, uint32_t p_iTo) override;
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour);
    void DrawBoxCorners(const Vec3 (&p_kravCorners)[8], uint32_t p_iColour);
    void DrawAABox(const CAABox& p_krBox, uint32_t p_iEdge, uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ);
    void DrawOBox(const COBox& p_krBox, uint32_t p_iEdge, uint32_t p_i1, uint32_t p_i2, uint32_t p_i3);
    // A horizontal circle of max(16, 2 pi radius) x detail segments.
    void DrawCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour, float p_fDetail);
    // The circle in the plane of the frame's first two rows, about its origin.
    void DrawOrientedCircle(const Mat4& p_krxFrame, float p_fRadius, uint32_t p_iColour, float p_fDetail);
    void DrawWireSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour, float p_fDetail);
    void DrawWireSphereInFrame(const Mat4& p_krxFrame, float p_fRadius, uint32_t p_iColour, float p_fDetail);
    void DrawCone(const Vec3& p_krvApex, const Quat& p_krxOrientation, float p_fAngle, float p_fLength,
                  uint32_t p_iColour);
    void DrawTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, uint32_t p_iColour);
    void DrawTriangleTwoSided(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, uint32_t p_iColour);
    // The edges, and the unit normal (by the corners' winding) drawn from
    // the centre as long as the longest edge.
    void DrawTriangleNormal(const CTriangle& p_krTriangle, uint32_t p_iColour);
    void DrawQuad(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, const Vec3& p_krvD, uint32_t p_iColour);
    void FlushLines();
    void DrawText2D(const char* p_pkText, int32_t p_iX, int32_t p_iY, uint32_t p_iColour);
    void DrawText3D(const char* p_pkText, const Vec3& p_krvWorld, uint32_t p_iColour, bool p_bNearOnly);
    void DrawTexture(CDXGBaseTexture* p_pxTexture, const float (&p_krafRect)[4], float p_fU0, float p_fV0, float p_fU1,
                     float p_fV1);

    // 0 when the text cannot be rendered. A null direction faces the camera.
    uint32_t AddText(const char* p_pkText, const Vec3& p_krvPosition, const Vec3* p_pkvDirection);
    void UpdateText(uint32_t p_iHandle, const Vec3& p_krvPosition, const Vec3* p_pkvDirection);
    void RemoveText(uint32_t p_iHandle);
    void RenderTexts();

    int32_t GetTextCount() const { return m_iTextCount; }
    int32_t GetTextCapacity() const { return m_vxTexts.NumEntries(); }
    const CDebugText* FindText(uint32_t p_iHandle) const;
    CDXGVStream* GetLineStream() const { return m_xLines.Get(); }
    // Draw calls of the line stream since the start (early draws included).
    int32_t GetLineDraws() const { return m_iLineDraws; }
    ID3DXFont* GetFont() const { return m_pxFont; }

private:
    bool Init();
    void Release();
    CDXGDevice* Device() const;
    // Room for the vertices; a full stream is drawn once and asked again.
    void* Append(CDXGVStream* p_pxStream, uint32_t p_iCount);
    void DrawStream(CDXGVStream* p_pxStream);
    void AddLines(const Vec3* p_pkvPoints, int32_t p_iCount, uint32_t p_iColour);
    void AddTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, uint32_t p_iColour);
    int32_t TakeTextEntry();

    CModuleRef<CMaterialRenderer> m_xRenderer;
    CModuleRef<CMaterialMgr> m_xMaterials;
    CModuleRef<CDirectGraphics> m_xDevice;
    CModuleRef<CTextureMgr> m_xTextures;
    ID3DXFont* m_pxFont = nullptr;
    YRefPtr<CDXGVStream> m_xLines;
    YRefPtr<CDXGVStream> m_xScreenLines;
    YRefPtr<CDXGVStream> m_xTriangles;
    YRefPtr<CDXGVStream> m_xScreenQuads;
    DynArray<CDebugText> m_vxTexts;
    int32_t m_iTextCount = 0;
    int32_t m_iFreeHead = -1;
    YIssuedHandles m_xHandles;
    YRefPtr<CDXGVBuffer> m_xTextQuad;
    int32_t m_iLineDraws = 0;
};

}  // namespace Vesk
