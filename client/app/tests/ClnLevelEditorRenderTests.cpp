// The level editor's render hooks as the application's hook modules call
// them: the selection's boxes and the regions after the terrain, the object
// passes with the sorted jobs before the effects, the ground marks and the
// red drag box before the interface, nothing after it.
#include "ClnDebrisSceneRec.h"
#include "ClnObjTestSupport.h"
#include "clnApp/clnRenderHooks.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjRenderIf.h"
#include "editor/clnLevelEditorInst.h"
#include "testing/tlLogCapture.h"
#include "veskCore/veskModule.h"
#include "veskCore/veskSelection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks which drawing calls a level editor mode makes from each render hook, and in what order.
// The stub region, box and debris services append one text line per call to this shared list. The
// fixture makes one mode the target of the hooks, and Present empties the list, runs a single hook
// and returns what was added. The mode draws nothing until a test gives it an object manager and
// the two debris scenes.
std::vector<std::string> g_vsEditorDrawn;

class EditorRenderEnv : public cln::IObjRenderEnv
{
public:
    void ShowAllRegions() override { g_vsEditorDrawn.push_back("regions"); }
    void FlushRenderMgr() override { g_vsEditorDrawn.push_back("sorted jobs"); }
};

class EditorBoxes : public cln::IDebugBoxes
{
public:
    void DrawOBox(const Vesk::COBox& p_krBox, uint32_t p_iColour) override
    {
        char acLine[64];
        // The colour is padded to eight hex digits, so the test can cut it from the end of the
        // line whatever the coordinate's length.
        std::snprintf(acLine, sizeof acLine, "box %d %08X", static_cast<int32_t>(p_krBox.m_vOrigin.x), p_iColour);
        g_vsEditorDrawn.push_back(acLine);
    }
};

class EditorDebris : public clntest::CDebrisSceneRec
{
public:
    // Keeps the pointer and not a copy of the text, so the name must outlive the object; the
    // fixture passes literals.
    explicit EditorDebris(const char* p_pkName) : m_pkName(p_pkName) {}
    void FlushGroundMarks() override { g_vsEditorDrawn.push_back(std::string(m_pkName) + " marks"); }
    void RenderDebrisPass(const Vesk::CDragBox& p_krBox, uint32_t p_iColour, bool p_bForce) override
    {
        char acLine[64];
        // The force flag leaves a trace when it is set, so an exact match with a line lacking "
        // forced" also proves it was false.
        std::snprintf(acLine, sizeof acLine, "%s drag %s %08X%s", m_pkName, p_krBox.IsActive() ? "active" : "idle",
                      p_iColour, p_bForce ? " forced" : "");
        g_vsEditorDrawn.push_back(acLine);
    }

private:
    const char* m_pkName;
};

class LevelEditorRenderTest : public testing::Test
{
protected:
    LevelEditorRenderTest()
    {
        g_vsEditorDrawn.clear();
        m_xMgr.SetRenderEnv(&m_xEnv);
        // This pointer is static and outlasts the fixture, whose member it points to; the
        // destructor therefore has to clear it.
        CObjSelection::SetDebugBoxes(&m_xBoxes);
        for (int32_t iHook = 0; iHook < cln::kiRenderHookCount; ++iHook) {
            m_xHooks.Get(static_cast<cln::ERenderHook>(iHook)).SetTarget(&m_xMode);
        }
    }
    ~LevelEditorRenderTest() override
    {
        CObjSelection::SetDebugBoxes(nullptr);
        // m_xEnv is declared after m_xMgr and so destroyed before it; without this call the
        // manager would be left with a dangling pointer.
        m_xMgr.SetRenderEnv(nullptr);
    }
    std::vector<std::string> Present(cln::ERenderHook p_eHook)
    {
        g_vsEditorDrawn.clear();
        Vesk::CUpdateContext xCtx;
        Vesk::CRenderContext xRCtx;
        m_xHooks.Get(p_eHook).PresentPass(xCtx, xRCtx);
        return g_vsEditorDrawn;
    }

    tltest::CLogCapture m_xLog;
    objtest::ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
    EditorRenderEnv m_xEnv;
    EditorBoxes m_xBoxes;
    EditorDebris m_xScene{"scene"};
    EditorDebris m_xAfterScene{"after-scene"};
    CLevelEditorInst m_xMode{YStr("C:/game"), nullptr};
    cln::CRenderHooks m_xHooks;
};

TEST_F(LevelEditorRenderTest, EachHookDrawsItsShareOfTheEditorsFrame)
{
    m_xMode.SetObjMgr(&m_xMgr);
    m_xMode.SetDebris(&m_xScene, &m_xAfterScene);
    auto* pxObj = new objtest::TestObj(objtest::TypeCode("BLDG"));
    m_xMgr.AddObj(pxObj);
    pxObj->SetPos(30.0f, 10.0f, 0.0f);
    pxObj->SetBoxSizeRaw(Vec3(2.0f, 4.0f, 6.0f));
    m_xMode.m_xSelection.Include(pxObj->GetHandle());
    // Begin and Update without End leave the drag box active, which the line for BeforeUI reports
    // further down.
    m_xMode.GetDragBox().DragBegin(YPnt(10, 10));
    m_xMode.GetDragBox().DragUpdate(YPnt(40, 30));

    const std::vector<std::string> vsOverlay = Present(cln::ERenderHook::AfterScape);
    ASSERT_EQ(vsOverlay.size(), 2u);
    EXPECT_EQ(vsOverlay[0].substr(0, 4), "box ");
    EXPECT_EQ(vsOverlay[0].substr(vsOverlay[0].size() - 8), "FFFF0000") << "opaque red";
    EXPECT_EQ(vsOverlay[1], "regions");
    EXPECT_EQ(Present(cln::ERenderHook::BeforeFX), std::vector<std::string>{"sorted jobs"});
    // SetDebris takes two scenes with separate duties: the marks are asked of the first, the drag
    // box of the second.
    EXPECT_EQ(Present(cln::ERenderHook::BeforeUI),
              (std::vector<std::string>{"scene marks", "after-scene drag active FFFF0000"}));
    EXPECT_TRUE(Present(cln::ERenderHook::AfterUI).empty());
    EXPECT_TRUE(Present(cln::ERenderHook::RenderJobs).empty());

    // An idle drag box is the renderer's to skip; the marks are flushed
    // every frame.
    m_xMode.GetDragBox().DragEnd(YPnt(40, 30));
    EXPECT_EQ(Present(cln::ERenderHook::BeforeUI),
              (std::vector<std::string>{"scene marks", "after-scene drag idle FFFF0000"}));
}

TEST_F(LevelEditorRenderTest, WithoutObjectManagerOrRenderersNothingIsDrawn)
{
    // The hooks still reach the mode here; SetObjMgr and SetDebris were left out, so the passes
    // have to cope with missing services.
    EXPECT_TRUE(Present(cln::ERenderHook::AfterScape).empty());
    EXPECT_TRUE(Present(cln::ERenderHook::BeforeFX).empty());
    EXPECT_TRUE(Present(cln::ERenderHook::BeforeUI).empty());
}

}  // namespace
