#pragma once
// A recording stand-in for the render core's modules behind the object
// renderer: instances kept as the display-state manager keeps them, object
// streams on capture buffers, a 256-entry depth-sorted list, materials
// answered from small tables.
#include "MeshStreamFixtures.h"

#include "veskCore/veskDebugShapes.h"
#include "veskCore/veskMeshInstanceTable.h"
#include "veskCore/veskSortedJobList.h"
#include "veskGfx/veskObjRenderDevice.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace objrtest {

class CRecordingMaterials : public Vesk::IObjMaterialSource
{
public:
    uint16_t FindOrCreateMaterial(const char* p_pkTexture, const char*, const char*, uint32_t, uint32_t) override
    {
        m_vsAsked.push_back(p_pkTexture);
        return static_cast<uint16_t>(10 + m_vsAsked.size() - 1);
    }
    std::vector<std::string> m_vsAsked;
};

struct SStreamCall
{
    int32_t m_iFormat;
    int32_t m_iMaterial;
    uint32_t m_iKeyLo;
    uint32_t m_iKeyHi;
};

// Debug drawing as text lines: "circle x y z r colour", "line ...",
// "obox ...", "gradient from to colour colour".
class CRecordingDebugDraw : public Vesk::IObjDebugDraw, public Vesk::IDebugLines
{
public:
    void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iFrom, uint32_t p_iTo) override
    {
        m_vsDrawn.push_back("gradient " + Text(p_krvFrom) + " " + Text(p_krvTo) + " " + Hex(p_iFrom) + " " +
                            Hex(p_iTo));
    }
    Vesk::IDebugLines* Lines() override { return this; }
    void DrawCircle(const Vec3& p_krvCentre, float p_fRadius, uint32_t p_iColour) override
    {
        m_vsDrawn.push_back("circle " + Text(p_krvCentre) + " " + Num(p_fRadius) + " " + Hex(p_iColour));
    }
    void DrawLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_iColour) override
    {
        m_vsDrawn.push_back("line " + Text(p_krvFrom) + " " + Text(p_krvTo) + " " + Hex(p_iColour));
    }
    void DrawOBox(const Vesk::COBox& p_krBox, uint32_t p_iEdge, uint32_t p_iX, uint32_t p_iY, uint32_t p_iZ) override
    {
        m_vsDrawn.push_back("obox " + Text(p_krBox.m_vOrigin) + " " + Text(p_krBox.m_avEdge[0]) + " " +
                            Text(p_krBox.m_avEdge[1]) + " " + Text(p_krBox.m_avEdge[2]) + " " + Hex(p_iEdge) + " " +
                            Hex(p_iX) + " " + Hex(p_iY) + " " + Hex(p_iZ));
    }
    void DrawTriangleNormal(const Vesk::CTriangle& p_krTriangle, uint32_t p_iColour) override
    {
        m_vsDrawn.push_back("trianglenormal " + Text(p_krTriangle.m_avPoint[0]) + " " +
                            Text(p_krTriangle.m_avPoint[1]) + " " + Text(p_krTriangle.m_avPoint[2]) + " " +
                            Hex(p_iColour));
    }
    static std::string Num(float p_fValue)
    {
        char acText[32];
        std::snprintf(acText, sizeof acText, "%g", double(p_fValue));
        return acText;
    }
    static std::string Text(const Vec3& p_krv) { return Num(p_krv.x) + " " + Num(p_krv.y) + " " + Num(p_krv.z); }
    static std::string Hex(uint32_t p_iValue)
    {
        char acText[16];
        std::snprintf(acText, sizeof acText, "%08X", p_iValue);
        return acText;
    }
    std::vector<std::string> m_vsDrawn;
};

class CRecordingObjDevice : public Vesk::IObjRenderDevice
{
public:
    struct SInstance
    {
        Vesk::SObjInstanceKey m_xKey;
        float m_afMatrix[16];
        bool m_bBuffer = false;
        int32_t m_iChanged = 0;
        int32_t m_iLookedUp = -1;
    };

    CRecordingObjDevice() : m_xPNUV1(0, 4096, 8192), m_xPNUV3(30, 4096, 8192), m_xDynamic(6, 4096, 8192)
    {
        m_xSorted.SetCapacity(256);
    }

    uint32_t Bind(int32_t, Vesk::CModule*) override { return m_iBound; }

    int32_t LookupInstance(const Vesk::SObjInstanceKey& p_krKey) override
    {
        for (size_t i = 0; i < m_vxInstances.size(); ++i) {
            const Vesk::SObjInstanceKey& krKey = m_vxInstances[i].m_xKey;
            if (krKey.m_iFormat == p_krKey.m_iFormat && krKey.m_pkObject == p_krKey.m_pkObject &&
                krKey.m_pkSub == p_krKey.m_pkSub && krKey.m_pkGeom == p_krKey.m_pkGeom &&
                krKey.m_iValue == p_krKey.m_iValue) {
                if (p_krKey.m_pkObject != nullptr && m_vxInstances[i].m_iLookedUp == m_iFrame) {
                    return -2;
                }
                m_vxInstances[i].m_iLookedUp = m_iFrame;
                return int32_t(i);
            }
        }
        return -1;
    }
    int32_t AddMeshInstance(const Vesk::SObjInstanceKey& p_krKey, const float p_afMatrix[16]) override
    {
        SInstance& rxInst = m_vxInstances.emplace_back();
        rxInst.m_xKey = p_krKey;
        std::memcpy(rxInst.m_afMatrix, p_afMatrix, sizeof rxInst.m_afMatrix);
        rxInst.m_iChanged = m_iFrame;
        rxInst.m_iLookedUp = m_iFrame;
        return int32_t(m_vxInstances.size() - 1);
    }
    bool IsInstanceMatrixChanged(int32_t p_iIndex, const float p_afMatrix[16]) override
    {
        return Vesk::CMeshInstanceTable::IsMatrixChanged(m_vxInstances[size_t(p_iIndex)].m_afMatrix, p_afMatrix);
    }
    void SetInstanceMatrix(int32_t p_iIndex, const float p_afMatrix[16]) override
    {
        std::memcpy(m_vxInstances[size_t(p_iIndex)].m_afMatrix, p_afMatrix, 16 * sizeof(float));
    }
    bool HasInstanceBuffer(int32_t p_iIndex) override { return m_vxInstances[size_t(p_iIndex)].m_bBuffer; }
    bool IsInstanceStale(int32_t p_iIndex) override
    {
        return m_iFrame - m_vxInstances[size_t(p_iIndex)].m_iChanged > 5;
    }
    void ReleaseInstanceBuffer(int32_t p_iIndex) override
    {
        m_vxInstances[size_t(p_iIndex)].m_bBuffer = false;
        m_vxInstances[size_t(p_iIndex)].m_iChanged = m_iFrame;
        ++m_iReleases;
    }
    Vesk::CVertexHeapAlloc* GetInstanceBuffer(int32_t p_iIndex, int32_t, int32_t, int32_t) override
    {
        m_vxInstances[size_t(p_iIndex)].m_bBuffer = true;
        ++m_iBuffersMade;
        return nullptr;
    }
    void TouchInstance(int32_t) override {}
    void SubmitInstance(int32_t p_iIndex, int32_t, uint32_t, uint32_t) override { m_viSubmitted.push_back(p_iIndex); }
    void QueueDraw(int32_t p_iIndex, const float*, int32_t, uint32_t, uint32_t, int32_t p_iSkeleton,
                   const float*) override
    {
        m_viQueued.push_back(p_iIndex);
        m_viQueuedSkeletons.push_back(p_iSkeleton);
    }
    bool IsDynamicMeshShader() const override { return m_bShader; }
    void ClearInstances() override { ++m_iClears; }

    Vesk::CVStreamWriter* GetObjectStream(int32_t p_iFormat, int32_t, uint32_t, uint32_t, int32_t p_iMaterial,
                                          uint32_t p_iKeyLo, uint32_t p_iKeyHi) override
    {
        m_vxStreams.push_back({p_iFormat, p_iMaterial, p_iKeyLo, p_iKeyHi});
        return &Stream(p_iFormat).m_xWriter;
    }
    int32_t AddSortedJobList(void*, void (*)(void*, int32_t), int32_t) override { return 3; }
    int32_t InsertSortedJob(int32_t, float p_fDepth) override { return m_xSorted.Insert(p_fDepth); }

    uint64_t GetMaterialKey(int32_t) const override { return m_iMaterialKey; }
    uint64_t GetStateKey(int32_t) const override { return 0; }
    bool IsTranslucent(int32_t p_iMaterial) const override { return m_xTranslucent.count(p_iMaterial & 0xFFFF) != 0; }
    uint32_t GetMaterialFlags(int32_t) const override { return 0; }
    const float* GetUVTransform(int32_t) const override { return m_afUV; }
    bool IsNormalMapping() const override { return m_bNormalMapping; }
    const uint32_t* GetPartyColors() const override { return nullptr; }
    void SetMaterialByID(int32_t p_iMaterial, uint32_t, uint32_t) override { m_viMaterialsSet.push_back(p_iMaterial); }
    void SetDefaultMaterial() override {}
    Vesk::IObjMaterialSource* ObjectMaterials() override { return &m_xMaterials; }
    Vesk::CObjMaterialCache* ObjectMaterialCache() override { return &m_xCache; }

    bool GetCameraEye(float po_afEye[3]) const override
    {
        std::memcpy(po_afEye, m_afEye, sizeof m_afEye);
        return true;
    }
    int32_t GetShaderVersion() const override { return 20; }
    bool GetCursorRay(Vesk::CRay& po_rxRay) const override
    {
        po_rxRay = m_xRay;
        return m_bRay;
    }
    // A camera looking down -z from above: screen x, y are world x, y times
    // the scale plus the offset, depth 0.5. Rounded to a thousandth of a
    // pixel, so that decoded positions land exactly on whole pixels.
    bool ProjectPoint(const Vec3& p_krvWorld, Vec3& po_rvScreen) const override
    {
        po_rvScreen = Vec3(std::round((p_krvWorld.x * m_fScreenScale + m_fScreenOffset) * 1000.0f) / 1000.0f,
                           std::round((p_krvWorld.y * m_fScreenScale + m_fScreenOffset) * 1000.0f) / 1000.0f, 0.5f);
        return true;
    }
    bool GetScreen(float& po_rfWidth, float& po_rfHeight, float po_afWorldToScreen[16]) const override
    {
        po_rfWidth = m_afViewport[0];
        po_rfHeight = m_afViewport[1];
        std::memcpy(po_afWorldToScreen, m_afScreen, sizeof m_afScreen);
        return m_bScreen;
    }
    void CountObject(int32_t p_iLod) override { m_viCounted.push_back(p_iLod); }
    void BeginSection(const char* p_pkName) override { m_vsSections.push_back(p_pkName); }
    void EndSection() override { m_vsSections.push_back("end"); }
    Vesk::IObjDebugDraw* GetDebugDraw() override { return m_bDebugDraw ? &m_xDebugDraw : nullptr; }

    meshfix::SCaptureStream& Stream(int32_t p_iFormat)
    {
        return p_iFormat == 30 ? m_xPNUV3 : (p_iFormat == 6 ? m_xDynamic : m_xPNUV1);
    }
    // Vertices handed out by the writers since they last locked.
    uint32_t Written() { return m_xPNUV1.m_xWriter.GetVerticesUsed() + m_xPNUV3.m_xWriter.GetVerticesUsed(); }

    std::vector<int32_t> m_viCounted;
    std::vector<std::string> m_vsSections;
    bool m_bDebugDraw = false;
    CRecordingDebugDraw m_xDebugDraw;
    uint32_t m_iBound = 0x1F;
    int32_t m_iFrame = 0;
    bool m_bShader = false;
    bool m_bNormalMapping = false;
    uint64_t m_iMaterialKey = 0;
    std::set<int32_t> m_xTranslucent;
    float m_afUV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float m_afEye[3] = {};
    bool m_bRay = false;
    Vesk::CRay m_xRay;
    float m_fScreenScale = 1.0f;
    float m_fScreenOffset = 0.0f;
    bool m_bScreen = false;
    float m_afViewport[2] = {256.0f, 192.0f};
    float m_afScreen[16] = {};
    std::vector<SInstance> m_vxInstances;
    std::vector<int32_t> m_viSubmitted, m_viQueued, m_viQueuedSkeletons, m_viMaterialsSet;
    std::vector<SStreamCall> m_vxStreams;
    int32_t m_iReleases = 0;
    int32_t m_iBuffersMade = 0;
    int32_t m_iClears = 0;
    CRecordingMaterials m_xMaterials;
    Vesk::CObjMaterialCache m_xCache;
    Vesk::CSortedJobList m_xSorted;
    meshfix::SCaptureStream m_xPNUV1, m_xPNUV3, m_xDynamic;
};

}  // namespace objrtest
