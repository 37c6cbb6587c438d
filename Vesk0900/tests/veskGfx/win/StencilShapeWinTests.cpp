// The stencil shape renderer and the stencil fog of war on the real device:
// a 256 x 256 target with a D24S8 depth-stencil surface, a flat plane drawn
// with depth and the camera above it; pictures are read back and compared
// as means over 8 x 8 windows.
#include "TextureMgrRig.h"
#include "veskCore/veskDXGStream.h"
#include "veskCore/veskVertexFormats.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskGfx/veskFOWLandscape.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/win/veskFOWRenderer.h"
#include "veskGfx/effects/win/veskStencilShapeRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

constexpr int32_t kiStWinSize = 256;
constexpr uint32_t kiStWinPlane = 0xFF406080u;
constexpr uint32_t kiStWinRed = 0x80FF0000u;
// Flag for BuildMaterialStates. The plane adds 0x400 to it and, unlike the overlay quads, is drawn
// with depth.
constexpr uint64_t kiStWinUnlit = 0x200;
// Unlit, no culling, depth test and writes off: the quad's colour replaces
// the pixel.
constexpr uint64_t kiStWinOverlay = 0xF00;
constexpr uint32_t kiStWinStencilRef = 57;  // D3DRS_STENCILREF

// Vertex of the plane in world space. Draw copies it byte for byte, so the members must keep the
// layout of kVF_PD.
struct SStWinPD
{
    float m_fX, m_fY, m_fZ;
    uint32_t m_iColor;
};

// Vertex already in screen space, so no camera applies to it. The layout must match kVF_TPRD for
// the same raw copy.
struct SStWinScreen
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_iColor;
};

using StWinRgb = std::array<int32_t, 3>;

// Alpha is dropped: the plane's 0xFF406080 becomes {64, 96, 128}.
StWinRgb StWinChannels(uint32_t p_iColor)
{
    return {static_cast<int32_t>((p_iColor >> 16) & 0xFF), static_cast<int32_t>((p_iColor >> 8) & 0xFF),
            static_cast<int32_t>(p_iColor & 0xFF)};
}

// The device, the material modules and a stream of the test's own for the
// plane and the test quads.
class CStencilWinRig
{
public:
    // If the inner rig fails, m_pxDevice stays null, and that is what the tests assert on. Both
    // streams hold exactly one quad of 4 vertices and 6 indices.
    bool Start()
    {
        if (!m_xRig.Start()) {
            return false;
        }
        m_pxDevice = m_xRig.m_pxDevice;
        vesktest::StartMaterialPass(m_xRig, m_xMaterials, m_xMatRenderer, -1);
        m_xPlaneStream = m_pxDevice->CreateVStream(kVF_PD, D3DPrimitive::kiTriangleList, 4, 6, "test", "Plane", 0);
        m_xQuadStream = m_pxDevice->CreateVStream(kVF_TPRD, D3DPrimitive::kiTriangleList, 4, 6, "test", "Quad", 0);
        return m_xPlaneStream.Get() != nullptr && m_xQuadStream.Get() != nullptr;
    }

    Vesk::CModuleMgr& Mgr() { return m_xRig.m_xRig.Mgr(); }

    // Opens the scene, draws the plane and leaves the scene open, so the pass under test and the
    // stencil quads go into the same frame. EndFrame has to follow.
    void BeginFrame(const Vec3& p_krvEye, const Vec3& p_krvAt, float p_fSize, float p_fHeight)
    {
        CCameraParams xCamera;
        // Up is y because the tests look straight down: z as up would be parallel to the view
        // direction and give no usable camera.
        xCamera.SetLookAt(p_krvEye, p_krvAt, Vec3(0, 1, 0));
        m_pxDevice->ApplyCamera(xCamera);
        m_pxDevice->BeginScene(true);
        // The stencil starts at 0 in each frame, so any other value comes from the pass under test
        // or from a later clear.
        m_pxDevice->Clear(true, true, 0xFF000000u, 1.0f, true, 0);
        const SStWinPD axPlane[4] = {{0, 0, p_fHeight, kiStWinPlane},
                                     {p_fSize, 0, p_fHeight, kiStWinPlane},
                                     {p_fSize, p_fSize, p_fHeight, kiStWinPlane},
                                     {0, p_fSize, p_fHeight, kiStWinPlane}};
        m_xMatRenderer.SetMaterialByID(-1, 0, 0);
        m_xMatRenderer.BuildMaterialStates(kiStWinUnlit | 0x400);
        Draw(*m_xPlaneStream, axPlane, sizeof axPlane);
    }

    // A screen quad in the colour where the stencil equals the value.
    void PaintWhereStencil(uint32_t p_iValue, uint32_t p_iColor)
    {
        // Makes stencil values visible: a quad over the whole target changes just the pixels that
        // hold the value, and the rest keep their colour.
        const float fS = static_cast<float>(kiStWinSize);
        const SStWinScreen axQuad[4] = {
            {0, fS, 0, 1, p_iColor}, {fS, fS, 0, 1, p_iColor}, {fS, 0, 0, 1, p_iColor}, {0, 0, 0, 1, p_iColor}};
        m_xMatRenderer.SetMaterialByID(-1, 0, 0);
        m_xMatRenderer.BuildMaterialStates(kiStWinOverlay);
        m_xMatRenderer.SetMaterial(m_xMatRenderer.m_axStencilEqualBit[0], true);
        // The reference value is set after the stencil material, directly before the draw that
        // compares against it.
        m_pxDevice->SetRenderState(kiStWinStencilRef, p_iValue);
        Draw(*m_xQuadStream, axQuad, sizeof axQuad);
        // Stencil testing is switched off again, or it would also limit what is drawn next.
        m_xMatRenderer.SetMaterial(m_xMatRenderer.m_xStencilDisable, true);
    }

    void EndFrame()
    {
        m_pxDevice->EndScene();
        IDirect3DSurface9* pxTarget = nullptr;
        // Cleared first, so a failed read leaves the vector empty and not filled with the last
        // frame. The tests check for that before they call At.
        m_viPixels.clear();
        if (m_pxDevice->GetRenderTarget(0, pxTarget).Succeeded()) {
            m_viPixels = vesktest::ReadTargetPixels(m_pxDevice->GetD3DDevice(), pxTarget, kiStWinSize);
            // Gives back the reference that GetRenderTarget handed out.
            pxTarget->Release();
        }
    }

    // The mean of the 8 x 8 window around a world point's pixel.
    StWinRgb At(float p_fX, float p_fY, float p_fZ) const
    {
        const Vec3 vScreen = m_pxDevice->ProjectPoint(Vec3(p_fX, p_fY, p_fZ));
        // The window starts 4 pixels before the point and is held between 0 and 248, so that it
        // stays in the picture: pixel 128 gives 124 to 131, pixel 254 gives 248 to 255. The
        // projection uses the camera applied last.
        const int32_t iX = std::min(std::max(static_cast<int32_t>(vScreen.x) - 4, 0), kiStWinSize - 8);
        const int32_t iY = std::min(std::max(static_cast<int32_t>(vScreen.y) - 4, 0), kiStWinSize - 8);
        return vesktest::MeanRgb8x8(m_viPixels, kiStWinSize, iX, iY);
    }

    CMaterialMgr m_xMaterials;
    CMaterialRenderer m_xMatRenderer;
    // Declared after the material modules and before the streams. Destruction runs backwards, so
    // the streams are released while the device exists, and the modules outlive the manager they
    // are registered with.
    vesktest::CTextureMgrRig m_xRig{kiStWinSize};
    CDXGDevice* m_pxDevice = nullptr;
    YRefPtr<CDXGVStream> m_xPlaneStream;
    YRefPtr<CDXGVStream> m_xQuadStream;
    std::vector<uint32_t> m_viPixels;

private:
    void Draw(CDXGVStream& p_rxStream, const void* p_pkVertices, size_t p_iBytes)
    {
        // Two triangles share the diagonal from corner 0 to corner 2, so the four vertices must
        // come in order around the quad.
        static const uint16_t s_aiQuad[6] = {0, 1, 2, 0, 2, 3};
        void* pVertices = nullptr;
        uint16_t* piIndices = nullptr;
        // If the lock fails nothing is drawn, and the missing quad shows up in the compared
        // colours. The bytes passed in must be four vertices of the stream's format.
        if (p_rxStream.Lock(4, 6, pVertices, piIndices)) {
            std::memcpy(pVertices, p_pkVertices, p_iBytes);
            std::memcpy(piIndices, s_aiQuad, sizeof s_aiQuad);
            p_rxStream.Unlock(0, 0);
            m_pxDevice->DrawStream(p_rxStream, true);
        }
    }
};

void ExpectRgbNear(const StWinRgb& p_krActual, const StWinRgb& p_krWanted, int32_t p_iSlack,
                   const std::string& p_krWhat)
{
    for (int32_t c = 0; c < 3; ++c) {
        // The slack is inclusive, so 0 asks for exactly the same mean.
        EXPECT_LE(std::abs(p_krActual[c] - p_krWanted[c]), p_iSlack)
            << p_krWhat << " channel " << c << ": " << p_krActual[c] << " vs " << p_krWanted[c];
    }
}

// The colour quad's flags 0x904 add the colour times itself to the scene:
// red saturates, green and blue stay the plane's.
StWinRgb StWinTinted()
{
    // The plane's 64, 96, 128 turns into 255, 96, 128.
    const StWinRgb aiPlane = StWinChannels(kiStWinPlane);
    return {255, aiPlane[1], aiPlane[2]};
}

// A test queues shapes with AddShape, and Frame then draws the plane, runs the pass on the queue
// and reads the picture back.
class StencilShapeWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_xRig.Start()) {
            return;
        }
        m_xRig.Mgr().AddModuleToPass(0, &m_xShapes, true);
        CDefaultModuleParam xParam(&m_xRig.Mgr(), 0);
        m_xShapes.OnInit(&xParam);
    }

    // The rig is declared after m_xShapes and so destroyed before it, which is why the renderer is
    // shut down here, with the device still alive.
    void TearDown() override { m_xShapes.OnDone(); }

    // Camera 300 above the plane's centre, then the pass.
    void Frame()
    {
        m_xRig.BeginFrame(Vec3(128, 128, 300), Vec3(128, 128, 0), 256.0f, 0.0f);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xShapes.PresentPass(xCtx, xRCtx);
        m_xRig.EndFrame();
    }

    CStencilShapeRenderer m_xShapes;
    CStencilWinRig m_xRig;
};

TEST_F(StencilShapeWinTest, BoxTintsItsFootprintAndLeavesTheRestExactly)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // The six numbers are a corner and a size: x and y run from 64 to 128 and z from -10 to 40, so
    // the box cuts through the plane at 0.
    const float afBox[6] = {64, 64, -10, 64, 64, 50};
    ASSERT_TRUE(m_xShapes.AddShape(kiStWinRed, 1, afBox));
    Frame();
    ASSERT_EQ(m_xRig.m_viPixels.size(), static_cast<size_t>(kiStWinSize * kiStWinSize));
    ExpectRgbNear(m_xRig.At(96, 96, 0), StWinTinted(), 4, "inside");
    // The three points lie off the box diagonally, in x alone and in y alone. Slack 0 means that
    // the pass must not change them at all.
    for (const Vec3& krvOut : {Vec3(192, 192, 0), Vec3(32, 96, 0), Vec3(96, 160, 0)}) {
        ExpectRgbNear(m_xRig.At(krvOut.x, krvOut.y, 0), StWinChannels(kiStWinPlane), 0, "outside");
    }
    // The pass uses up the queue, so a shape has to be added again for each frame it should appear
    // in.
    EXPECT_TRUE(m_xShapes.GetQueue().IsEmpty());
    EXPECT_EQ(m_xShapes.GetVisibleShapes(), 1);
}

TEST_F(StencilShapeWinTest, CameraInsideTheBoxTintsTheWholeView)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // The box reaches from -500 to 756 in x and y and from -10 to 590 in z. The camera at height
    // 300 is inside, so just the far faces are in view and the marking has to work without the
    // near ones.
    const float afBox[6] = {-500, -500, -10, 1256, 1256, 600};
    ASSERT_TRUE(m_xShapes.AddShape(kiStWinRed, 1, afBox));
    Frame();
    ASSERT_FALSE(m_xRig.m_viPixels.empty());
    for (const Vec3& krvPoint : {Vec3(128, 128, 0), Vec3(40, 40, 0), Vec3(220, 60, 0)}) {
        ExpectRgbNear(m_xRig.At(krvPoint.x, krvPoint.y, 0), StWinTinted(), 4, "view");
    }
}

TEST_F(StencilShapeWinTest, CylinderTintsItsEllipseButNotTheBoxCorners)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // Kind 2 fills the box from 64 to 192 with an ellipse, here a circle of radius 64 around (128,
    // 128). The point (72, 72) is 56 away on both axes, about 79 in all, so it is in the box but
    // outside the circle.
    const float afBox[6] = {64, 64, -10, 128, 128, 50};
    ASSERT_TRUE(m_xShapes.AddShape(kiStWinRed, 2, afBox));
    Frame();
    ASSERT_FALSE(m_xRig.m_viPixels.empty());
    ExpectRgbNear(m_xRig.At(128, 128, 0), StWinTinted(), 4, "centre");
    ExpectRgbNear(m_xRig.At(72, 72, 0), StWinChannels(kiStWinPlane), 0, "box corner");
    ExpectRgbNear(m_xRig.At(184, 184, 0), StWinChannels(kiStWinPlane), 0, "box corner");
}

TEST_F(StencilShapeWinTest, QueueEmptiesAfterAPassThatFoundNothingAndKindThreeDrawsNothing)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // Far outside the view, so the shape is not counted as visible, yet it must leave the queue
    // like a drawn one.
    const float afAway[6] = {5000, 5000, 0, 10, 10, 10};
    ASSERT_TRUE(m_xShapes.AddShape(kiStWinRed, 1, afAway));
    Frame();
    EXPECT_EQ(m_xShapes.GetVisibleShapes(), 0);
    EXPECT_TRUE(m_xShapes.GetQueue().IsEmpty());
    const float afBox[6] = {64, 64, -10, 64, 64, 50};
    // Kind 3 is accepted and counted as visible, but the plane's colour stays exactly as it was.
    ASSERT_TRUE(m_xShapes.AddShape(kiStWinRed, 3, afBox));
    Frame();
    EXPECT_EQ(m_xShapes.GetVisibleShapes(), 1);
    ExpectRgbNear(m_xRig.At(96, 96, 0), StWinChannels(kiStWinPlane), 0, "kind 3");
    EXPECT_TRUE(m_xShapes.GetQueue().IsEmpty());
}

// "TERRAIN": flat ground of 4 x 4 blocks at a height of the test's choice.
class CStWinTerrain : public CModule, public IFOWTerrain
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("TERRAIN");
        return s_xId;
    }
    int32_t GetKind() const override { return MK_WorldData; }
    const char* GetName() const override { return "Terrain"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    void OnInit(CModuleParam*) override { SetState(kiStarted); }
    // Four blocks cover the 128 units of the plane, so a block is 32 units wide and spans two of
    // the fog map's 16 unit cells.
    int32_t GetBlocksX() const override { return 4; }
    int32_t GetBlocksY() const override { return 4; }
    float GetGroundHeight(float, float) const override { return m_fGround; }
    CEvtSource& GetTerrainEvents() override { return m_xEvents; }

    // Set before Frame, which draws the plane at this height too, so the fog and the picture agree
    // on where the ground is.
    float m_fGround = 0.0f;
    CEvtSource m_xEvents;
};

// "SCAPERND": every block drawn.
class CStWinTiles : public CModule, public IFOWDrawnTiles
{
public:
    static const CEvtClass& ModuleID()
    {
        static const CEvtClass s_xId("SCAPERND");
        return s_xId;
    }
    // Builds 16 records of 56 bytes, zero but for the block's column and row, two 16 bit numbers
    // at byte 2. Block 6 is column 2, row 1, and its numbers start at byte 6 * 56 + 2 = 338.
    CStWinTiles() : m_viTiles(16 * 56, 0)
    {
        for (int16_t i = 0; i < 16; ++i) {
            const int16_t aiPos[2] = {static_cast<int16_t>(i % 4), static_cast<int16_t>(i / 4)};
            std::memcpy(&m_viTiles[static_cast<size_t>(i) * 56 + 2], aiPos, sizeof aiPos);
        }
    }
    int32_t GetKind() const override { return MK_Renderer; }
    const char* GetName() const override { return "ScapeRenderer"; }
    const CEvtClass& GetID() const override { return ModuleID(); }
    const uint8_t* GetDrawnTiles() const override { return m_viTiles.data(); }
    int32_t NumDrawnTiles() const override { return 16; }
    // Far below both ground heights the tests use, 0 and 30.
    float GetWaterLevel() const override { return -100.0f; }

    std::vector<uint8_t> m_viTiles;
};

// The fog pass marks the stencil, and the marks are then painted in plain colours, so a test reads
// stencil values as green, blue or the untouched plane.
class StencilFogWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_xRig.Start()) {
            return;
        }
        CModuleMgr& rxMgr = m_xRig.Mgr();
        // Left half fogged: columns 0-3 (x below 64) never seen.
        rxMgr.AddModule(&m_xMap, true);
        m_xMap.OnInit(nullptr);
        // Sizes the grid to 8 x 8 before it is filled. Cells are stored row by row at y * 8 + x,
        // with 0 for fogged and 255 for clear.
        m_xMap.Init(8, 8);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                m_xMap.FadeGrid()[static_cast<size_t>(y * 8 + x)] = x < 4 ? 0 : 255;
            }
        }
        rxMgr.AddModule(&m_xTerrain, true);
        m_xTerrain.OnInit(nullptr);
        // The drawn tiles, the shape renderer and the fog are all in the pass before the last two
        // are initialised.
        for (CModule* pxModule : std::initializer_list<CModule*>{&m_xTiles, &m_xShapes, &m_xFog}) {
            rxMgr.AddModuleToPass(0, pxModule, true);
        }
        CDefaultModuleParam xParam(&rxMgr, 0);
        m_xShapes.OnInit(&xParam);
        m_xFog.OnInit(&xParam);
    }

    // Shut down in the reverse order of SetUp, before the rig with the device is destroyed.
    void TearDown() override
    {
        m_xFog.OnDone();
        m_xShapes.OnDone();
    }

    // The camera 180 above the map's centre; the pass, then the stencil
    // values 1 (green) and 2 (blue) painted.
    void Frame()
    {
        m_xRig.BeginFrame(Vec3(64, 64, 180), Vec3(64, 64, 0), 128.0f, m_xTerrain.m_fGround);
        CUpdateContext xCtx;
        CRenderContext xRCtx;
        m_xFog.PresentPass(xCtx, xRCtx);
        // Read straight after the pass, before the painting below sets stencil states of its own,
        // so these are the masks the fog leaves behind.
        m_xRig.m_pxDevice->GetStencilMasks(m_iReadMask, m_iWriteMask);
        m_xRig.PaintWhereStencil(1, 0xFF00FF00u);
        m_xRig.PaintWhereStencil(2, 0xFF0000FFu);
        m_xRig.EndFrame();
    }

    // The ground height matters for the projection: the camera is close, so a point at height 30
    // lands on another pixel than the one at 0 below it.
    StWinRgb At(float p_fX, float p_fY) const { return m_xRig.At(p_fX, p_fY, m_xTerrain.m_fGround); }

    CFOWMap m_xMap;
    CStWinTerrain m_xTerrain;
    CStWinTiles m_xTiles;
    CStencilShapeRenderer m_xShapes;
    CFOWRenderer m_xFog;
    CStencilWinRig m_xRig;
    uint32_t m_iReadMask = 0;
    uint32_t m_iWriteMask = 0;
};

TEST_F(StencilFogWinTest, OneLayerMarksTheFoggedHalfOnly)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // The second number is the count of layers. With one layer the fogged half holds the value 1,
    // which is painted green.
    m_xFog.SetLook(10.0f, 1, 10.0f);
    Frame();
    ASSERT_FALSE(m_xRig.m_viPixels.empty());
    // Away from the border cell (x 48..80) and the map's edges.
    for (const float fY : {32.0f, 64.0f, 96.0f}) {
        ExpectRgbNear(At(32, fY), {0, 255, 0}, 0, "fogged");
        ExpectRgbNear(At(100, fY), StWinChannels(kiStWinPlane), 0, "clear");
    }
    // The pass has to leave both masks fully open, or later stencil work would see or write just
    // some of the bits.
    EXPECT_EQ(m_iReadMask, 255u);
    EXPECT_EQ(m_iWriteMask, 255u);
}

TEST_F(StencilFogWinTest, TwoLayersLeaveTheLowestLayersBit)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // Ground at 30, lids 4 x 10 above it where fogged; layer 1 is raised by
    // 60 / 2 = 30. In the border cell (x 64..80) the fog value falls from
    // 0.5 to 0: layer 0's lid drops under the ground from x 66.3 on, layer
    // 1's stays above it, so x 73 lies inside layer 1 only.
    m_xTerrain.m_fGround = 30.0f;
    m_xFog.SetLook(10.0f, 2, 60.0f);
    Frame();
    ASSERT_FALSE(m_xRig.m_viPixels.empty());
    for (const float fY : {48.0f, 64.0f, 80.0f}) {
        // Inside both layers the value is 1 and not 3, as the higher layer's bit is taken away.
        // Blue is painted after green, so a pixel that still matched 2 would end up blue.
        ExpectRgbNear(At(32, fY), {0, 255, 0}, 0, "both layers");
        ExpectRgbNear(At(73, fY), {0, 0, 255}, 0, "layer 1 only");
        // Not by the map's edge (x 112 on), where the sunk lid of layer 1
        // lies on the ground.
        ExpectRgbNear(At(100, fY), StWinChannels(kiStWinPlane), 0, "clear");
    }
    EXPECT_EQ(m_iReadMask, 255u);
    EXPECT_EQ(m_iWriteMask, 255u);
}

TEST_F(StencilFogWinTest, AMapWhoseSizeDiffersFromItsFadeGridLeavesTheStencilAlone)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    // The map still says 8 x 8, which needs 64 cells, but the grid now has 10, so the pass must
    // give up before it draws.
    m_xMap.FadeGrid().resize(10);
    m_xRig.BeginFrame(Vec3(64, 64, 180), Vec3(64, 64, 0), 128.0f, 0.0f);
    // Clears the stencil alone, to 2, and keeps the plane's colour and depth. Any write by the
    // pass would then show as a pixel that is not blue. Frame is not used because this clear has
    // to come between its steps.
    m_xRig.m_pxDevice->Clear(false, false, 0, 1.0f, true, 2);
    CUpdateContext xCtx;
    CRenderContext xRCtx;
    m_xFog.PresentPass(xCtx, xRCtx);
    m_xRig.PaintWhereStencil(2, 0xFF0000FFu);
    m_xRig.EndFrame();
    ASSERT_FALSE(m_xRig.m_viPixels.empty());
    ExpectRgbNear(At(32, 64), {0, 0, 255}, 0, "fogged half untouched");
    ExpectRgbNear(At(100, 64), {0, 0, 255}, 0, "clear half untouched");
}

TEST_F(StencilFogWinTest, ResetBringsBothStreamsBackAndKeepsTheQueue)
{
    ASSERT_NE(m_xRig.m_pxDevice, nullptr);
    ASSERT_NE(m_xShapes.GetVolumeStream(), nullptr);
    // The stream's name tells which step made it: start-up puts (Init) in it and the reset puts
    // (Reset), so the checks further down prove that the streams are new ones.
    EXPECT_NE(std::string(m_xShapes.GetVolumeStream()->GetName().c_str()).find("VStream (Init)"), std::string::npos);
    EXPECT_NE(std::string(m_xFog.GetLidStream()->GetName().c_str()).find("FOW (Init)"), std::string::npos);
    const float afBox[6] = {64, 64, -10, 64, 64, 50};
    ASSERT_TRUE(m_xShapes.AddShape(kiStWinRed, 1, afBox));
    // Both renderers let go of their streams before either makes a new one, the order a device
    // reset needs.
    for (CModule* pxModule : std::initializer_list<CModule*>{&m_xShapes, &m_xFog}) {
        pxModule->OnResetReleaseRessources();
    }
    EXPECT_EQ(m_xShapes.GetVolumeStream(), nullptr);
    EXPECT_EQ(m_xFog.GetLidStream(), nullptr);
    for (CModule* pxModule : std::initializer_list<CModule*>{&m_xShapes, &m_xFog}) {
        pxModule->OnResetRecreateRessources();
    }
    ASSERT_NE(m_xShapes.GetVolumeStream(), nullptr);
    ASSERT_NE(m_xShapes.GetScreenStream(), nullptr);
    ASSERT_NE(m_xFog.GetLidStream(), nullptr);
    EXPECT_NE(std::string(m_xShapes.GetVolumeStream()->GetName().c_str()).find("VStream (Reset)"), std::string::npos);
    EXPECT_NE(std::string(m_xShapes.GetScreenStream()->GetName().c_str()).find("ScreenStream (Reset)"),
              std::string::npos);
    EXPECT_NE(std::string(m_xFog.GetLidStream()->GetName().c_str()).find("FOW (Reset)"), std::string::npos);
    // No pass ran since AddShape, so the shape is still waiting: the reset replaces the device
    // objects and leaves the queued data alone.
    EXPECT_FALSE(m_xShapes.GetQueue().IsEmpty());
}

}  // namespace
