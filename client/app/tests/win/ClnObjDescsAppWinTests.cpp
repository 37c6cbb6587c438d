// The application's object registry: registered by id in the global list
// over the data root, and read through the object manager's services.
#include "clnApp/win/clnClientApp.h"
#include "testing/tlObjDescWriter.h"
#include "veskCore/veskModule.h"
#include "veskGfx/veskGFXObjMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// Takes the object registry from creation to lookup: the application adds it to a module manager,
// the start brings it up with its arena, and an object file written under the data root is loaded
// by relative path. The description is then read through the object manager's services, which must
// hand out the same source as the application.
TEST(ObjDescsApp, TheRegistryIsGlobalOverTheDataRootAndAnswersTheManagersServices)
{
    CClientApp xApp(false);
    Vesk::CModuleMgr xMgr;
    xApp.AddObjDescs(xMgr);
    auto* pxRegistry = static_cast<Vesk::CGFXObjMgr*>(xMgr.FindModuleByID(Vesk::CGFXObjMgr::ModuleID(), -1));
    ASSERT_NE(pxRegistry, nullptr);
    EXPECT_EQ(pxRegistry->GetBasePath(), xApp.GetDataRoot() + "/Data/Base/");
    xMgr.StartModules();
    EXPECT_EQ(pxRegistry->GetState(), Vesk::CModule::kiStarted);
    EXPECT_EQ(pxRegistry->ArenaBytes(), 4096u * 1024u);

    const std::filesystem::path xDir = std::filesystem::path(xApp.GetDataRoot().c_str()) / "Data/Base/tl_objdescs";
    std::filesystem::create_directories(xDir);
    // Two mesh chunks go into the file, which is where the two parts expected at the end come
    // from.
    const tltest::ObjBytes viFile = tltest::ObjFileBytes(
        1, 0, "", {{"GOco", 6, tltest::ObjMeshPayload(0, 6, 0, {})}, {"GOco", 6, tltest::ObjMeshPayload(0, 6, 0, {})}});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // LoadObject opens the file.
    std::ofstream(xDir / "two.god", std::ios::binary)
        .write(reinterpret_cast<const char*>(viFile.data()), static_cast<std::streamsize>(viFile.size()));
    const int32_t iId = pxRegistry->LoadObject("two", "tl_objdescs/two.god");
    // Comes before the assertion on the id, so a failed load does not leave the test folder in the
    // data root.
    std::filesystem::remove_all(xDir);
    ASSERT_EQ(iId, 0);

    const cln::IObjDescSource* pkDescs = xApp.GetObjMgr().GetServices().GetObjDescs();
    ASSERT_EQ(pkDescs, xApp.GetObjDescSource());
    const cln::IObjDesc* pkDesc = pkDescs->GetDesc(iId);
    ASSERT_NE(pkDesc, nullptr);
    EXPECT_EQ(pkDesc->NumParts(), 2);
    // Only id 0 was loaded; the next id and one far past it, 65536, both have to give null.
    EXPECT_EQ(pkDescs->GetDesc(iId + 1), nullptr);
    EXPECT_EQ(pkDescs->GetDesc(1 << 16), nullptr);
}
