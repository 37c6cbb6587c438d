/*
 * Checks the material presets and the material manager on a real device, with and without a
 * texture manager beside it. The manager is added to a module manager before OnInit, which reports
 * a texture manager it cannot find there. Ids handed out by GetMaterial and GetMaterial2 then lead
 * to records whose texture slots are inspected.
 */
#include "TextureMgrRig.h"
#include "testing/win/tlTestWindow.h"
#include "veskCore/veskRenderState.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskRenderStateWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;

namespace {

// Global because the startup hook is a plain function pointer and cannot carry a target of its
// own; it is cleared before use.
std::vector<std::string> g_vsMatMgrStartupTexts;

void MatMgrRecordStartup(const char*, int32_t, const char*, int32_t, const char* p_pkText)
{
    g_vsMatMgrStartupTexts.push_back(p_pkText);
}

TEST(MaterialMgrWinTest, EveryPresetAppliesOnTheDevice)
{
    tltest::CTestDevice xDevice(64, 64);
    ASSERT_NE(xDevice.Get(), nullptr);
    CD3D9RenderStateSink xSink(xDevice.Get());
    CRenderStateCache xCache(&xSink);
    CMaterialPresets xPresets;
    xPresets.Build();
    for (int32_t i = 0; i < CMaterialPresets::kiNumPresets; ++i) {
        EXPECT_TRUE(xPresets.GetPreset(i)->Apply(xCache).Succeeded()) << "preset " << i + 1;
    }
}

TEST(MaterialMgrWinTest, AMissingTextureManagerIsReportedByItsKnownName)
{
    g_vsMatMgrStartupTexts.clear();
    CModuleMgr::StartupErrorHook pfOld = CModuleMgr::SetStartupErrorHook(&MatMgrRecordStartup);
    CModuleMgr xMgr;
    CMaterialMgr xMaterials;
    xMgr.AddModule(&xMaterials, true);
    xMaterials.OnInit(nullptr);
    // The hook is shared by all module managers, so it is put back before the first ASSERT, which
    // could leave the test early.
    CModuleMgr::SetStartupErrorHook(pfOld);
    EXPECT_EQ(g_vsMatMgrStartupTexts, std::vector<std::string>{"Vesk::CMaterialMgr needs Vesk::CTextureManager"});
    // Started all the same, presets built; materials get no textures.
    EXPECT_EQ(xMaterials.GetState(), CModule::kiStarted);
    EXPECT_GT(xMaterials.m_xZDefault.GetValues().NumEntries(), 0);
    const int32_t iID = xMaterials.GetMaterial("rock.dds", 1, 0, true, 0);
    ASSERT_NE(iID, -1);
    // -1 marks a slot without a texture.
    EXPECT_EQ(xMaterials.GetMaterialRecord(iID)->m_aiTextures[0], -1);
}

TEST(MaterialMgrWinTest, MaterialsUseTheTextureManagersIndices)
{
    vesktest::CTextureMgrRig xRig;
    ASSERT_TRUE(xRig.Start());
    CMaterialMgr xMaterials;
    xRig.m_xRig.Mgr().AddModule(&xMaterials, true);
    xMaterials.OnInit(nullptr);
    const int32_t iID = xMaterials.GetMaterial2("grass.dds", "detail.dds", 0x10, 0, true, 0);
    ASSERT_NE(iID, -1);
    // Asking again with the same arguments must find the existing record and not add a second one.
    EXPECT_EQ(xMaterials.GetMaterial2("grass.dds", "detail.dds", 0x10, 0, true, 0), iID);
    const CMaterial* pkMat = xMaterials.GetMaterialRecord(iID);
    EXPECT_NE(pkMat->m_aiTextures[0], -1);
    EXPECT_NE(pkMat->m_aiTextures[1], -1);
    EXPECT_NE(pkMat->m_aiTextures[0], pkMat->m_aiTextures[1]);
    EXPECT_EQ(pkMat->m_iAtlasPages, 0xFFFFFFFFu);
    // Shut down while the rig and its texture manager still exist.
    xMaterials.OnDone();
}

}  // namespace
