/*
 * Collects coloured lines and triangles as vertices in shared streams and draws them later, while
 * textured rectangles, font text and world labels are drawn by the call that handles them. Wire
 * figures become point pairs that pass through AddLines and Append into the line stream;
 * PresentPass then flushes the streams and draws the labels on top of that work. Labels live in a
 * pool of entries joined by a free list and are reached through handles that FindText checks. Init
 * must succeed before anything appears, and Release undoes it, labels included, around a device
 * reset and at shutdown.
 */
#include "veskCore/win/veskDebugHelper.h"

#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskRenderSection.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskD3DXLoader.h"
#include "veskCore/win/veskDXGBuffer.h"
#include "veskCore/win/veskDXGTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureAtlas.h"
#include "veskCore/win/veskTextureMgr.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vesk {

namespace {

constexpr const char* kpkDebugCreator = "Vesk::CDebugHelper::Init";
constexpr const char* kpkDebugSection = "DebugHelper";

// Written straight into locked stream memory, so the member order and the 16 bytes must match the
// kVF_PD format the stream was created with.
struct CDebugVertexPD
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColour;
};

// Matches kVF_TPRUV1: the position is already in screen space, so m_fRhw must be supplied along
// with it. 24 bytes a vertex.
struct CDebugVertexTPRUV1
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    float m_fU, m_fV;
};

// Matches kVF_PNDUV1, the format of the label quad. RenderTexts leaves the normal at its default
// because it switches lighting off.
struct CDebugVertexPNDUV1
{
    Vec3 m_vPos;
    Vec3 m_vNormal;
    uint32_t m_iColour;
    float m_fU, m_fV;
};

Vec3 DebugAdd(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x + p_krvB.x, p_krvA.y + p_krvB.y, p_krvA.z + p_krvB.z);
}

Vec3 DebugSub(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z);
}

Vec3 DebugScale(const Vec3& p_krv, float p_fS)
{
    return Vec3(p_krv.x * p_fS, p_krv.y * p_fS, p_krv.z * p_fS);
}

// The order of the operands sets the sign: (0,0,1) x (0,1,0) gives (-1,0,0). RenderTexts depends
// on that sign for the direction its labels grow in.
Vec3 DebugCross(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
}

// Takes its argument by value, so normalising leaves the caller's vector as it was.
Vec3 DebugUnit(Vec3 p_v)
{
    p_v.Normalize();
    return p_v;
}

// Exact comparison without a tolerance; vectors that differ in the last bit count as different.
bool DebugSame(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x == p_krvB.x && p_krvA.y == p_krvB.y && p_krvA.z == p_krvB.z;
}

}  // namespace

CDebugHelper::CDebugHelper() = default;

CDebugHelper::~CDebugHelper()
{
    Release();
}

// Null while the module reference is unbound, so callers test the result before they use it.
CDXGDevice* CDebugHelper::Device() const
{
    return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
}

// Binds the four modules before Init, which needs the device. Without a parameter block the row
// passed on is -1.
void CDebugHelper::OnInit(CModuleParam* p_pxParam)
{
    const int32_t iRow = p_pxParam != nullptr ? p_pxParam->m_iRow : -1;
    m_xDevice.BindRequired(iRow, this, ClassName());
    m_xRenderer.BindRequired(iRow, this, ClassName());
    m_xMaterials.BindRequired(iRow, this, ClassName());
    m_xTextures.BindRequired(iRow, this, ClassName());
    Init();
}

// Creates the streams, the label quad and the font, and stops at the first failure. Whatever was
// made up to then stays in its member until Release drops it, and the started state is not set.
bool CDebugHelper::Init()
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return false;
    }
    m_xLines = pxDevice->CreateVStream(kVF_PD, D3DPT_LINELIST, kiStreamVertices, 0, kpkDebugCreator, "LineStream", 0);
    if (m_xLines.Get() == nullptr) {
        return false;
    }
    m_xScreenLines =
        pxDevice->CreateVStream(kVF_TPRD, D3DPT_LINELIST, kiStreamVertices, 0, kpkDebugCreator, "TLineStream", 0);
    if (m_xScreenLines.Get() == nullptr) {
        return false;
    }
    m_xTriangles =
        pxDevice->CreateVStream(kVF_PD, D3DPT_TRIANGLELIST, kiStreamVertices, 0, kpkDebugCreator, "TriStream", 0);
    if (m_xTriangles.Get() == nullptr) {
        return false;
    }
    m_xScreenQuads =
        pxDevice->CreateVStream(kVF_TPRUV1, D3DPT_TRIANGLELIST, kiStreamVertices, 0, kpkDebugCreator, "TriStream", 0);
    if (m_xScreenQuads.Get() == nullptr) {
        return false;
    }
    // One strip of four vertices serves all labels. It is dynamic because RenderTexts rewrites it
    // for each label it draws.
    m_xTextQuad = pxDevice->CreateVBuffer(kVF_PNDUV1, D3DPT_TRIANGLESTRIP, 4, 0, kpkDebugCreator, "PersistentText",
                                          kiBufferDynamic);
    if (m_xTextQuad.Get() == nullptr) {
        return false;
    }
    // D3DX is reached through function pointers, so a library without the font function has to be
    // caught before the call.
    CD3DXLoader& rxLoader = GetD3DXLoader();
    if (rxLoader.m_pfCreateFontA == nullptr ||
        FAILED(rxLoader.m_pfCreateFontA(pxDevice->GetD3DDevice(), 8, 0, 400, 0, FALSE, DEFAULT_CHARSET,
                                        OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "FixedSys", &m_pxFont))) {
        // Keeps the pointer null after a failure, as DrawText2D and Release both test it.
        m_pxFont = nullptr;
        return false;
    }
    // Set last, so the started state implies that every resource above exists.
    SetState(kiStarted);
    return true;
}

// Can run repeatedly: the pointers are nulled and the removed labels are no longer live, so a
// second call finds nothing to free. It serves the destructor, OnDone and the device reset alike.
void CDebugHelper::Release()
{
    SetState(0);
    if (m_pxFont != nullptr) {
        m_pxFont->Release();
        m_pxFont = nullptr;
    }
    m_xLines = nullptr;
    m_xScreenLines = nullptr;
    m_xTriangles = nullptr;
    m_xScreenQuads = nullptr;
    m_xTextQuad = nullptr;
    // RemoveText resets the entry in place and does not resize the pool, so the loop may go on
    // over it. The texture manager must still be bound here, or the label textures are not given
    // back.
    for (const CDebugText& krText : m_vxTexts) {
        if (krText.m_bLive) {
            RemoveText(krText.m_iHandle);
        }
    }
}

// Release comes first because removing the labels needs the texture manager reference that is
// dropped below.
void CDebugHelper::OnDone()
{
    Release();
    m_xRenderer = CModuleRef<CMaterialRenderer>();
    m_xMaterials = CModuleRef<CMaterialMgr>();
    m_xDevice = CModuleRef<CDirectGraphics>();
    m_xTextures = CModuleRef<CTextureMgr>();
}

// Direct3D 9 refuses a reset while default-pool resources are alive. The labels go too and are not
// rebuilt by Init, so a handle from before the reset finds nothing afterwards and its owner must
// add the text again.
void CDebugHelper::OnResetReleaseRessources()
{
    Release();
}

void CDebugHelper::OnResetRecreateRessources()
{
    Init();
}

// There are no settings to store, which counts as success.
bool CDebugHelper::WriteConfig(CPropDB::CNode* /*p_pxNode*/)
{
    return true;
}

// Labels come after the collected lines and triangles, and set up their own render state.
void CDebugHelper::PresentPass(CUpdateContext&, CRenderContext&)
{
    FlushLines();
    RenderTexts();
}

// Counts a draw only when the flush really drew something and the stream is the line stream, which
// keeps GetLineDraws free of triangles and empty flushes.
void CDebugHelper::DrawStream(CDXGVStream* p_pxStream)
{
    if (p_pxStream->Flush() > 0 && p_pxStream == m_xLines.Get()) {
        ++m_iLineDraws;
    }
}

// Returns locked memory that the caller must fill and unlock. A null means the stream is absent or
// has no room even after being drawn, and then there is nothing to unlock. The count should not
// exceed kiStreamVertices, since flushing cannot make more room than that.
void* CDebugHelper::Append(CDXGVStream* p_pxStream, uint32_t p_iCount)
{
    if (p_pxStream == nullptr) {
        return nullptr;
    }
    void* pRoom = p_pxStream->LockVB(p_iCount);
    if (pRoom != nullptr) {
        return pRoom;
    }
    // The early draw happens in the middle of a caller's work, so the material is put back to -1
    // before the stored vertices go out.
    if (m_xRenderer.IsStarted()) {
        m_xRenderer->SetMaterialByID(-1, 0, 0);
    }
    DrawStream(p_pxStream);
    return p_pxStream->LockVB(p_iCount);
}

// Takes point pairs, two for each line. An odd last point has no partner and is dropped.
void CDebugHelper::AddLines(const Vec3* p_pkvPoints, int32_t p_iCount, uint32_t p_iColour)
{
    // Batches that fit the stream; larger figures go in stream-sized pieces.
    const int32_t iBatch = static_cast<int32_t>(kiStreamVertices);
    // The batch size is even, so no pair is split between two batches. For 2003 points the batches
    // are 1000, 1000 and 2: at 2000 three points remain, and clearing the lowest bit makes that
    // two.
    for (int32_t iFirst = 0; iFirst + 1 < p_iCount; iFirst += iBatch) {
        const int32_t iCount = (p_iCount - iFirst < iBatch ? p_iCount - iFirst : iBatch) & ~1;
        auto* pxOut = static_cast<CDebugVertexPD*>(Append(m_xLines.Get(), static_cast<uint32_t>(iCount)));
        if (pxOut == nullptr) {
            return;
        }
        for (int32_t i = 0; i < iCount; ++i) {
            const Vec3& krv = p_pkvPoints[iFirst + i];
            pxOut[i] = CDebugVertexPD{krv.x, krv.y, krv.z, p_iColour};
        }
        m_xLines->UnlockVB();
    }
}

void CDebugHelper::DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iFrom, uint32_t p_iTo)
{
    CRenderSection xSection(kpkDebugSection, Device());
    xSection.Begin();
    auto* pxOut = static_cast<CDebugVertexPD*>(Append(m_xLines.Get(), 2));
    if (pxOut != nullptr) {
        pxOut[0] = CDebugVertexPD{p_krvFrom.x, p_krvFrom.y, p_krvFrom.z, p_iFrom};
        pxOut[1] = CDebugVertexPD{p_krvTo.x, p_krvTo.y, p_krvTo.z, p_iTo};
        m_xLines->UnlockVB();
    }
    xSection.End();
}

void CDebugHelper::DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour)
{
    DrawGradientLine(p_krvFrom, p_krvTo, p_iColour, p_iColour);
}

// Expects corners numbered by bits, where corners joined by an edge differ in one bit, such as 1
// and 3 or 2 and 6. The table lists two rings of four edges and then the four edges between them.
void CDebugHelper::DrawBoxCorners(const Vec3 (&p_kravCorners)[8], uint32_t p_iColour)
{
    static const int32_t s_aiEdges[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    Vec3 avPoints[24];
    for (int32_t i = 0; i < 24; ++i) {
        avPoints[i] = p_kravCorners[s_aiEdges[i]];
    }
    AddLines(avPoints, 24, p_iColour);
}

void CDebugHelper::DrawOBox(const COBox& p_krBox, uint32_t p_iEdge, uint32_t p_i1, uint32_t p_i2, uint32_t p_i3)
{
    const Vec3& krvO = p_krBox.m_vOrigin;
    const Vec3* pkvE = p_krBox.m_avEdge;
    Vec3 avCorners[8];
    // Bit a of the corner's number adds edge a, so corner 5 (binary 101) is the origin plus edges
    // 0 and 2.
    for (int32_t i = 0; i < 8; ++i) {
        Vec3 v = krvO;
        for (int32_t a = 0; a < 3; ++a) {
            if ((i >> a) & 1) {
                v = DebugAdd(v, pkvE[a]);
            }
        }
        avCorners[i] = v;
    }
    // Edges from corner 0 in their own colours, the other nine plain.
    const uint32_t aiAxis[3] = {p_i1, p_i2, p_i3};
    // 1 << a yields corners 1, 2 and 4, which are the ends of the three edges that leave the
    // origin.
    for (int32_t a = 0; a < 3; ++a) {
        DrawLine(avCorners[0], avCorners[1 << a], aiAxis[a]);
    }
    static const int32_t s_aiRest[18] = {1, 3, 1, 5, 2, 3, 2, 6, 4, 5, 4, 6, 3, 7, 5, 7, 6, 7};
    Vec3 avRest[18];
    for (int32_t i = 0; i < 18; ++i) {
        avRest[i] = avCorners[s_aiRest[i]];
    }
    AddLines(avRest, 18, p_iEdge);
}

// Turns the sizes into three edges along the axes, so the x, y and z colours land on the edges
// DrawOBox colours one by one.
void CDebugHelper::DrawAABox(const CAABox& p_krBox, uint32_t p_iEdge, uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ)
{
    COBox xBox;
    xBox.m_vOrigin = p_krBox.m_vOrigin;
    xBox.m_avEdge[0] = Vec3(p_krBox.m_vSize.x, 0, 0);
    xBox.m_avEdge[1] = Vec3(0, p_krBox.m_vSize.y, 0);
    xBox.m_avEdge[2] = Vec3(0, 0, p_krBox.m_vSize.z);
    DrawOBox(xBox, p_iEdge, p_iX, p_iY, p_iZ);
}

void CDebugHelper::DrawCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour, float p_fDetail)
{
    std::vector<Vec3> vxPoints;
    DebugCircleLines(p_krvCentre, p_fRadius, p_fDetail, vxPoints);
    AddLines(vxPoints.data(), static_cast<int32_t>(vxPoints.size()), p_iColour);
}

// The circle is built about the zero point, so the frame's transform alone places and turns it.
void CDebugHelper::DrawOrientedCircle(const Mat4& p_krxFrame, float p_fRadius, uint32_t p_iColour, float p_fDetail)
{
    std::vector<Vec3> vxPoints;
    DebugCircleLines(Vec3(0.0f, 0.0f, 0.0f), p_fRadius, p_fDetail, vxPoints);
    for (Vec3& rv : vxPoints) {
        rv = DebugTransform(p_krxFrame, rv);
    }
    AddLines(vxPoints.data(), static_cast<int32_t>(vxPoints.size()), p_iColour);
}

void CDebugHelper::DrawWireSphere(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour, float p_fDetail)
{
    std::vector<Vec3> vxPoints;
    DebugSphereLines(p_fRadius, p_fDetail, vxPoints);
    for (Vec3& rv : vxPoints) {
        rv = DebugAdd(rv, p_krvCentre);
    }
    AddLines(vxPoints.data(), static_cast<int32_t>(vxPoints.size()), p_iColour);
}

// Like DrawWireSphere, but each point goes through the whole frame instead of only being moved to
// a centre.
void CDebugHelper::DrawWireSphereInFrame(const Mat4& p_krxFrame, float p_fRadius, uint32_t p_iColour, float p_fDetail)
{
    std::vector<Vec3> vxPoints;
    DebugSphereLines(p_fRadius, p_fDetail, vxPoints);
    for (Vec3& rv : vxPoints) {
        rv = DebugTransform(p_krxFrame, rv);
    }
    AddLines(vxPoints.data(), static_cast<int32_t>(vxPoints.size()), p_iColour);
}

void CDebugHelper::DrawCone(const Vec3& p_krvApex, const Quat& p_krxOrientation, float p_fAngle, float p_fLength,
                            uint32_t p_iColour)
{
    std::vector<Vec3> vxPoints;
    DebugConeLines(p_krvApex, p_krxOrientation, p_fAngle, p_fLength, vxPoints);
    AddLines(vxPoints.data(), static_cast<int32_t>(vxPoints.size()), p_iColour);
}

void CDebugHelper::AddTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, uint32_t p_iColour)
{
    auto* pxOut = static_cast<CDebugVertexPD*>(Append(m_xTriangles.Get(), 3));
    if (pxOut == nullptr) {
        return;
    }
    pxOut[0] = CDebugVertexPD{p_krvA.x, p_krvA.y, p_krvA.z, p_iColour};
    pxOut[1] = CDebugVertexPD{p_krvB.x, p_krvB.y, p_krvB.z, p_iColour};
    pxOut[2] = CDebugVertexPD{p_krvC.x, p_krvC.y, p_krvC.z, p_iColour};
    m_xTriangles->UnlockVB();
}

void CDebugHelper::DrawTriangle(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, uint32_t p_iColour)
{
    AddTriangle(p_krvA, p_krvB, p_krvC, p_iColour);
}

// The second triangle swaps A and B, which reverses its winding. With back-face culling on, one of
// the two faces the viewer from either side.
void CDebugHelper::DrawTriangleTwoSided(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, uint32_t p_iColour)
{
    AddTriangle(p_krvA, p_krvB, p_krvC, p_iColour);
    AddTriangle(p_krvB, p_krvA, p_krvC, p_iColour);
}

// Four lines: three edges and the normal. With sides 3, 4 and 5 the largest squared length is 25,
// so the normal is drawn 5 long.
void CDebugHelper::DrawTriangleNormal(const CTriangle& p_krTriangle, uint32_t p_iColour)
{
    const Vec3& krvA = p_krTriangle.m_avPoint[0];
    const Vec3& krvB = p_krTriangle.m_avPoint[1];
    const Vec3& krvC = p_krTriangle.m_avPoint[2];
    const float fLongest = std::sqrt(std::max({LengthSq(krvB - krvA), LengthSq(krvC - krvB), LengthSq(krvA - krvC)}));
    const Vec3 vCentre = (krvA + krvB + krvC) / 3.0f;
    const Vec3 avPoints[8] = {krvA, krvB, krvB,    krvC,
                              krvC, krvA, vCentre, vCentre + Normalized(Cross(krvB - krvA, krvC - krvA)) * fLongest};
    AddLines(avPoints, 8, p_iColour);
}

// Corners must follow the outline. The triangles ABC and CDA share the diagonal AC and keep the
// same winding.
void CDebugHelper::DrawQuad(const Vec3& p_krvA, const Vec3& p_krvB, const Vec3& p_krvC, const Vec3& p_krvD,
                            uint32_t p_iColour)
{
    AddTriangle(p_krvA, p_krvB, p_krvC, p_iColour);
    AddTriangle(p_krvC, p_krvD, p_krvA, p_iColour);
}

void CDebugHelper::FlushLines()
{
    CDXGDevice* pxDevice = Device();
    CDXGVStream* apxStreams[3] = {m_xLines.Get(), m_xTriangles.Get(), m_xScreenLines.Get()};
    // With nothing written, the function returns before it touches the renderer, so an idle frame
    // leaves the current material and states alone.
    bool bAny = false;
    for (CDXGVStream* pxStream : apxStreams) {
        bAny = bAny || (pxStream != nullptr && pxStream->GetWrittenVertices() > 0);
    }
    if (!bAny || pxDevice == nullptr) {
        return;
    }
    if (m_xRenderer.IsStarted()) {
        m_xRenderer->ResetMaterial();
        m_xRenderer->SetMaterialByID(-1, 0, 0);
        m_xRenderer->ResetStates();
    }
    // These vertices carry a colour but no normal, so lighting would spoil it. The states are set
    // after the renderer's resets, which makes them the last ones before the draws.
    pxDevice->SetRenderState(D3DRS_FOGENABLE, 0);
    pxDevice->SetRenderState(D3DRS_LIGHTING, 0);
    for (CDXGVStream* pxStream : apxStreams) {
        if (pxStream != nullptr) {
            DrawStream(pxStream);
        }
    }
}

// Drawn at once through the font and not collected. Without a font, without text or while a reset
// is pending the call does nothing.
void CDebugHelper::DrawText2D(const char* p_pkText, int32_t p_iX, int32_t p_iY, uint32_t p_iColour)
{
    const bool bResetPending = GetMgr() != nullptr && GetMgr()->IsResetPending();
    if (bResetPending || m_pxFont == nullptr || p_pkText == nullptr) {
        return;
    }
    // With DT_NOCLIP the rectangle only anchors the text at its top left corner; longer text runs
    // past the 1024 pixels.
    RECT xRect = {p_iX, p_iY, p_iX + 1024, p_iY + 1024};
    m_pxFont->DrawTextA(nullptr, p_pkText, -1, &xRect, DT_NOCLIP, p_iColour);
}

void CDebugHelper::DrawText3D(const char* p_pkText, const Vec3& p_krvWorld, uint32_t p_iColour, bool p_bNearOnly)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr) {
        return;
    }
    const Vec3 vScreen = pxDevice->ProjectPoint(p_krvWorld);
    // Keeps labels in a thin depth slice: a projected depth of 0.52 passes and 0.6 does not.
    // Written as a negated test, it also turns away a depth that is not a number.
    if (p_bNearOnly && !(vScreen.z > 0.5f && vScreen.z < 0.55f)) {
        return;
    }
    // A point near the eye plane can project to huge or non-finite values, which must not reach
    // the rounding and the conversion to int below.
    if (!std::isfinite(vScreen.x) || !std::isfinite(vScreen.y) || std::fabs(vScreen.x) > 1.0e6f ||
        std::fabs(vScreen.y) > 1.0e6f) {
        return;
    }
    DrawText2D(p_pkText, static_cast<int32_t>(std::lround(vScreen.x)), static_cast<int32_t>(std::lround(vScreen.y)),
               p_iColour);
}

// The rectangle is left, top, right, bottom in screen pixels, with the first texture coordinates
// at the top left and the second at the bottom right.
void CDebugHelper::DrawTexture(CDXGBaseTexture* p_pxTexture, const float (&p_krafRect)[4], float p_fU0, float p_fV0,
                               float p_fU1, float p_fV1)
{
    CDXGDevice* pxDevice = Device();
    if (pxDevice == nullptr || m_xScreenQuads.Get() == nullptr) {
        return;
    }
    if (m_xRenderer.Get() != nullptr && m_xMaterials.Get() != nullptr) {
        CMaterialRenderer& rxR = *m_xRenderer.Get();
        const CMaterialMgr& krP = *m_xMaterials.Get();
        rxR.ResetMaterial();
        rxR.SetMaterialByID(-1, 0, 0);
        rxR.SetMaterialByID(-1, 0, 0);
        for (const CRenderStateList* pkList :
             {&krP.m_xColorModulate0, &krP.m_xLightingOff, &krP.m_xFogOff, &krP.m_xColorTexture1, &krP.m_xBlendOff,
              &krP.m_xZAlways, &krP.m_xZWriteOn}) {
            rxR.SetMaterial(*pkList, true);
        }
    }
    // With the texture manager present the binding goes through it; only without it is the device
    // addressed directly.
    if (m_xTextures.Get() != nullptr) {
        m_xTextures->ClearTextures();
        m_xTextures->SetTexture(YRefPtr<CDXGBaseTexture>(p_pxTexture), 0);
    } else {
        pxDevice->SetTexture(p_pxTexture, 0);
    }
    if (m_xRenderer.Get() != nullptr && m_xMaterials.Get() != nullptr) {
        const CMaterialMgr& krP = *m_xMaterials.Get();
        for (const CRenderStateList* pkList : {&krP.m_xColorModulate0, &krP.m_xLightingOff, &krP.m_xColorTexture1}) {
            m_xRenderer->SetMaterial(*pkList, true);
        }
    }
    auto* pxOut = static_cast<CDebugVertexTPRUV1*>(Append(m_xScreenQuads.Get(), 6));
    if (pxOut == nullptr) {
        return;
    }
    const float fL = p_krafRect[0], fT = p_krafRect[1], fR = p_krafRect[2], fB = p_krafRect[3];
    // The reciprocal w belongs to the depth: 1 / 0.9 is about 1.1111112.
    const float kfZ = 0.9f, kfRhw = 1.1111112f;
    // Two triangles, top left, top right, bottom left and then bottom left, top right, bottom
    // right, both with the same winding.
    pxOut[0] = {fL, fT, kfZ, kfRhw, p_fU0, p_fV0};
    pxOut[1] = {fR, fT, kfZ, kfRhw, p_fU1, p_fV0};
    pxOut[2] = {fL, fB, kfZ, kfRhw, p_fU0, p_fV1};
    pxOut[3] = {fL, fB, kfZ, kfRhw, p_fU0, p_fV1};
    pxOut[4] = {fR, fT, kfZ, kfRhw, p_fU1, p_fV0};
    pxOut[5] = {fR, fB, kfZ, kfRhw, p_fU1, p_fV1};
    m_xScreenQuads->UnlockVB();
    // Flushed at once because the quad needs the texture bound above. FlushLines does not visit
    // this stream.
    m_xScreenQuads->Flush();
}

// Takes the head of the free list and adds 16 entries when the list is empty. On an empty pool it
// makes 0 to 15, returns 0 and leaves 1 as the head. Returns -1 when the pool would outgrow what
// handles can address.
int32_t CDebugHelper::TakeTextEntry()
{
    if (m_iFreeHead < 0) {
        const int32_t iOld = m_vxTexts.NumEntries();
        if (iOld + 16 > YIssuedHandles::kiMaxSlots) {
            return -1;
        }
        m_vxTexts.NewEntries(16);
        // Chained lowest first, so the lowest new index is taken next.
        for (int32_t i = iOld; i < iOld + 16; ++i) {
            m_vxTexts[i] = CDebugText();
            m_vxTexts[i].m_iNextFree = i + 1 < iOld + 16 ? i + 1 : -1;
        }
        m_iFreeHead = iOld;
    }
    const int32_t iEntry = m_iFreeHead;
    m_iFreeHead = m_vxTexts[iEntry].m_iNextFree;
    return iEntry;
}

// Returns 0 on any failure. The texture is made first, so it has to be handed back if no pool
// entry is left.
uint32_t CDebugHelper::AddText(const char* p_pkText, const Vec3& p_krvPosition, const Vec3* p_pkvDirection)
{
    if (m_xTextures.Get() == nullptr || p_pkText == nullptr) {
        return 0;
    }
    const uint32_t iTexture = m_xTextures->CreateTextTexture(YStr(p_pkText), YStr("Arial"), 10);
    if (iTexture == 0) {
        return 0;
    }
    const int32_t iEntry = TakeTextEntry();
    if (iEntry < 0) {
        m_xTextures->ReleaseHandle(iTexture);
        return 0;
    }
    CDebugText& rxText = m_vxTexts[iEntry];
    rxText = CDebugText();
    rxText.m_iTexture = iTexture;
    // The live flag and the handle must both be set before UpdateText, which looks the entry up
    // through FindText.
    rxText.m_bLive = true;
    rxText.m_iHandle = m_xHandles.NewHandle(iEntry);
    ++m_iTextCount;
    UpdateText(rxText.m_iHandle, p_krvPosition, p_pkvDirection);
    return rxText.m_iHandle;
}

// A handle must be current, lie within the pool and name a live entry. The pointer refers into the
// pool, so don't keep it across AddText or RemoveText.
const CDebugText* CDebugHelper::FindText(uint32_t p_iHandle) const
{
    if (p_iHandle == YIssuedHandles::kiNoHandle || !m_xHandles.IsCurrent(p_iHandle)) {
        return nullptr;
    }
    const int32_t iEntry = YIssuedHandles::SlotOf(p_iHandle);
    if (iEntry >= m_vxTexts.NumEntries() || !m_vxTexts[iEntry].m_bLive) {
        return nullptr;
    }
    return &m_vxTexts[iEntry];
}

// A stale handle is ignored. A null direction makes the label face the camera from now on, even if
// it had a direction before.
void CDebugHelper::UpdateText(uint32_t p_iHandle, const Vec3& p_krvPosition, const Vec3* p_pkvDirection)
{
    CDebugText* pxText = const_cast<CDebugText*>(FindText(p_iHandle));
    if (pxText == nullptr) {
        return;
    }
    pxText->m_vPosition = p_krvPosition;
    pxText->m_bFacesCamera = p_pkvDirection == nullptr;
    pxText->m_vDirection = p_pkvDirection != nullptr ? *p_pkvDirection : Vec3();
}

// The texture is released while the entry still holds its number, since the reset below clears it.
// The entry becomes the head of the free list, so the one removed last is the first to be used
// again.
void CDebugHelper::RemoveText(uint32_t p_iHandle)
{
    const CDebugText* pkText = FindText(p_iHandle);
    if (pkText == nullptr) {
        return;
    }
    const int32_t iEntry = YIssuedHandles::SlotOf(p_iHandle);
    if (m_xTextures.Get() != nullptr) {
        m_xTextures->ReleaseHandle(pkText->m_iTexture);
    }
    m_xHandles.Advance(iEntry);
    m_vxTexts[iEntry] = CDebugText();
    m_vxTexts[iEntry].m_iNextFree = m_iFreeHead;
    m_iFreeHead = iEntry;
    --m_iTextCount;
}

// Draws each live label as one textured quad, sized by its distance from the eye so that it keeps
// about the same height on screen.
void CDebugHelper::RenderTexts()
{
    CDXGDevice* pxDevice = Device();
    if (m_iTextCount == 0 || pxDevice == nullptr || m_xTextQuad.Get() == nullptr || m_xTextures.Get() == nullptr) {
        return;
    }
    const CCameraParams& krCamera = pxDevice->GetCamera();
    const Vec3 vEye = krCamera.m_vEye;
    const Vec3 vUp = krCamera.m_vUp;
    const Vec3 vDir = DebugSub(krCamera.m_vLookAt, vEye);
    // Labels grow along -axis 1 and -axis 2 from their position. The text
    // textures are stored top row first, so a camera-facing label takes the
    // view's up as axis 2, as a label facing the camera by its direction
    // does: with d x (d x u), pointing down, it read upside down and its
    // strip wound the culled way, drawing nothing.
    const Vec3 vSide = DebugUnit(DebugCross(vDir, vUp));
    const Vec3 vViewUp = DebugUnit(DebugCross(vSide, vDir));
    if (m_xRenderer.Get() != nullptr) {
        m_xRenderer->ResetMaterial();
        m_xRenderer->SetMaterialByID(-1, 0, 0);
        m_xTextures->ClearTextures();
        m_xRenderer->SetMaterial(m_xRenderer->m_xOpaqueLit, true);
        if (m_xMaterials.Get() != nullptr) {
            m_xRenderer->SetMaterial(m_xMaterials->m_xLightingOff, true);
            m_xRenderer->SetMaterial(m_xMaterials->m_xFogOff, true);
        }
    }
    for (const CDebugText& krText : m_vxTexts) {
        if (!krText.m_bLive) {
            continue;
        }
        CTextTexture* pxTex = m_xTextures->GetTextTexture(krText.m_iTexture);
        if (pxTex == nullptr) {
            break;
        }
        const float fLineV = pxTex->m_iLines > 0 ? (pxTex->m_fBottom - pxTex->m_fTop) / pxTex->m_iLines : 0.0f;
        // A flat rectangle or no lines would divide by zero.
        if (!(fLineV > 0.0f)) {
            continue;
        }
        // The width measured in line heights. A rectangle 0.5 wide and 0.125 high with two lines
        // has a line height of 0.0625 and an aspect of 8.
        const float fAspect = (pxTex->m_fRight - pxTex->m_fLeft) / fLineV;
        const float fLines = static_cast<float>(pxTex->m_iLines);
        Vec3 vAxis1 = vSide, vAxis2 = vViewUp;
        if (!krText.m_bFacesCamera) {
            const Vec3 vM = DebugScale(krText.m_vDirection, -1.0f);
            // When the direction runs along the up vector their cross product is zero and gives no
            // side axis, so the camera's side is kept and the other axis comes from it.
            if (DebugSame(vM, vUp) || DebugSame(vM, DebugScale(vUp, -1.0f))) {
                vAxis2 = DebugUnit(DebugCross(vSide, vM));
            } else {
                vAxis1 = DebugUnit(DebugCross(vM, vUp));
                vAxis2 = vUp;
            }
        }
        const Vec3 vToEye = DebugSub(krText.m_vPosition, vEye);
        // Only the length counts, so the sign of the difference doesn't matter. A line is 1/55 of
        // the distance high: at 55 units it measures 1, and the label with aspect 8 and two lines
        // is 8 by 2.
        const float fW = std::sqrt(vToEye.x * vToEye.x + vToEye.y * vToEye.y + vToEye.z * vToEye.z) * 0.018181818f;
        const Vec3 vAcross = DebugScale(vAxis1, fW * fAspect);
        const Vec3 vDownBy = DebugScale(vAxis2, fW * fLines);
        // The same four vertices are overwritten for each label, so each one must be drawn before
        // the next lock.
        auto* pxOut = static_cast<CDebugVertexPNDUV1*>(m_xTextQuad->LockVertices(0, 4, true));
        if (pxOut == nullptr) {
            return;
        }
        const Vec3& krvP = krText.m_vPosition;
        pxOut[0] = {krvP, Vec3(), 0xFFFFFFFFu, pxTex->m_fLeft, pxTex->m_fTop};
        pxOut[1] = {DebugSub(krvP, vAcross), Vec3(), 0xFFFFFFFFu, pxTex->m_fRight, pxTex->m_fTop};
        pxOut[2] = {DebugSub(krvP, vDownBy), Vec3(), 0xFFFFFFFFu, pxTex->m_fLeft, pxTex->m_fBottom};
        pxOut[3] = {DebugSub(DebugSub(krvP, vDownBy), vAcross), Vec3(), 0xFFFFFFFFu, pxTex->m_fRight, pxTex->m_fBottom};
        m_xTextQuad->UnlockVertices();
        m_xTextures->SetTexture(YRefPtr<CDXGBaseTexture>(pxTex->m_xPageTexture.Get()), 0);
        pxDevice->DrawVBuffer(m_xTextQuad.Get());
    }
}

}  // namespace Vesk
