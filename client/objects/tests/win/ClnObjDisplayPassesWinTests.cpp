// The frame render's five object passes on the engine's display-state
// module, found through the manager's face when the frame render begins.
#include "../ClnObjRenderTestSupport.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskDisplayStateMgr.h"
#include "clnObjects/win/clnObjDisplayPassesWin.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace objrender;

namespace {

// Notes the display-state module's pass as each batch begins and as each
// object is drawn.
class DsmPassesRenderer : public RecRenderer
{
public:
    explicit DsmPassesRenderer(cln::CObjDisplayPassesWin& p_rxPasses) : m_rxPasses(p_rxPasses) {}
    void BeginBatch() override { m_vxBatches.push_back(Pass()); }
    void RenderComponent(const cln::TObjDrawCall& p_krCall) override
    {
        m_vxDraws.push_back(Pass());
        RecRenderer::RenderComponent(p_krCall);
    }
    // (pass, open); (-1, false) without a module.
    std::pair<int32_t, bool> Pass() const
    {
        const Vesk::CDisplayStateMgr* pkModule = m_rxPasses.GetModule();
        return pkModule != nullptr ? std::make_pair(pkModule->GetPass(), pkModule->IsPassOpen())
                                   : std::make_pair(-1, false);
    }

    std::vector<std::pair<int32_t, bool>> m_vxBatches;
    std::vector<std::pair<int32_t, bool>> m_vxDraws;

private:
    cln::CObjDisplayPassesWin& m_rxPasses;
};

}  // namespace

TEST(ObjDisplayPassesWin, ObjectPassesOneToFiveRunOnTheDisplayStateModuleOnceItIsThere)
{
    RenderBench xBench;
    cln::CObjDisplayPassesWin xPasses;
    DsmPassesRenderer xRenderer(xPasses);
    xBench.m_xMgr.SetObjRenderer(&xRenderer);
    // Without an environment of its own the manager's passes are used.
    xBench.m_xMgr.SetRenderEnv(nullptr);
    xBench.m_xMgr.SetDisplayPasses(&xPasses);
    xBench.m_xMgr.SetNoCulling(true);
    xBench.m_xServices.m_xMode.m_iLocalPlayer = 0;
    RenderObj* pxUnit = xBench.Add("CHTR", Vec3(10, 0, 0));
    Vesk::CModuleMgr xModules;
    xModules.SetPassCount(1);
    ASSERT_TRUE(xModules.AddModuleToPass(cln::CObjMgrModule::kiScenePass, &xBench.m_xMgr.GetModule(), true));

    // No display-state module yet: the objects are still drawn.
    xBench.m_xMgr.Render();
    EXPECT_EQ(xPasses.GetModule(), nullptr);
    EXPECT_EQ(xRenderer.m_vxBatches.size(), 5u);
    EXPECT_EQ(xRenderer.Count(pxUnit), 1);

    Vesk::CDisplayStateMgr xDisplayStates;
    Vesk::CDefaultModuleParam xParam(&xModules, cln::CObjMgrModule::kiScenePass);
    ASSERT_TRUE(xModules.AddModuleToPass(cln::CObjMgrModule::kiScenePass, &xDisplayStates, true));
    xDisplayStates.OnInit(&xParam);
    xRenderer.m_vxBatches.clear();
    xRenderer.m_vxDraws.clear();
    xBench.m_xMgr.Render();
    ASSERT_EQ(xPasses.GetModule(), &xDisplayStates);
    const std::vector<std::pair<int32_t, bool>> kvxPasses = {{1, true}, {2, true}, {3, true}, {4, true}, {5, true}};
    EXPECT_EQ(xRenderer.m_vxBatches, kvxPasses);
    // An unowned unit near the camera is drawn in the second object pass.
    EXPECT_EQ(xRenderer.m_vxDraws, (std::vector<std::pair<int32_t, bool>>{{2, true}}));
    EXPECT_FALSE(xDisplayStates.IsPassOpen());
    EXPECT_EQ(xDisplayStates.GetPass(), 5);
    xDisplayStates.FreeAll();
}
