// "SGameCmd" 43 through the game-command handler: the batch reaches the
// object manager's projectiles, which spawn it at the next update.
#include "clnApp/clnGameCmdHandler.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnProjectileMgrCln.h"
#include "clnObjects/clnProjectileObj.h"
#include "zem/zemProjectile.h"

#include <gtest/gtest.h>

namespace {

// Answers the handler with nulls, defaults and empty bodies, so the effects the test can observe
// are those in the object manager.
class ProjCmdHost : public cln::IGameCmdHost
{
public:
    CClient* GetMode() const override { return nullptr; }
    IEvtInterface* GetEvtInterface() override { return nullptr; }
    bool SendToServer(const CEvtPointer&) override { return true; }
    float GetRenderingSetting(const char*, float p_fDefault) override { return p_fDefault; }
    void SetTargetFrameRate(float) override {}
    void OnGameStarted() override {}
    void SetLevelCamera(const Vec3&, const Vec3&) override {}
    void SetServerTable(std::vector<YStr>) override {}
    void TouchAllMaterials() override {}
};

}  // namespace

TEST(GameCmdProjectiles, TheBatchIsSpawnedAtTheNextUpdate)
{
    cln::IObjServices xServices;
    // The handler is given only the host and never this manager, yet the checks below read the
    // batch from it. The manager therefore has to exist before the command is handled.
    CObjMgr xMgr(xServices);
    ProjCmdHost xHost;
    cln::CGameCmdHandler xHandler(xHost);
    DynArray<ZEM::CProjectileKind> vxKinds;
    vxKinds.NewEntry();
    DynArray<ZEM::CProjectile> vxShots;
    ZEM::CProjectile xShot;
    xShot.m_vStart = Vec3(1.0f, 2.0f, 3.0f);
    xShot.m_vTarget = Vec3(30.0f, 2.0f, 3.0f);
    xShot.m_fStart = 4.0;
    xShot.m_fEnd = 6.0;
    vxShots.AddEntry(xShot);
    // The same shot goes in twice, so the later counts of 2 also show that identical entries are
    // not merged.
    vxShots.AddEntry(xShot);
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildProjectileCmd(xMsg, vxKinds, vxShots));
    EXPECT_TRUE(xHandler.HandleGameCmd(xMsg));
    // Handling the command only queues: two pending and none live until Update() runs.
    EXPECT_EQ(xMgr.GetProjectileMgr().NumPending(), 2);
    EXPECT_EQ(xMgr.GetProjectileMgr().GetLive().NumEntries(), 0);
    xMgr.Update();
    // A fatal check, because the next line indexes entry 1.
    ASSERT_EQ(xMgr.GetProjectileMgr().GetLive().NumEntries(), 2);
    // The shot runs from x = 1 to x = 30, so 1.0 means it still stands at its start after one
    // update.
    EXPECT_FLOAT_EQ(xMgr.GetProjectileMgr().GetLive()[1]->GetPos().x, 1.0f);
}
