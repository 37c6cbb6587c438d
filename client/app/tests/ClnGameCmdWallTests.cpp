// "SGameCmd" 27 through the game-command handler: the wall class names
// reach the object manager's wall map, which builds its component tables.
#include "clnApp/clnGameCmdHandler.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjPlaceCheckerCln.h"
#include "testing/tlTempDir.h"
#include "yem/yCrc32.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemObjClassMgrBase.h"
#include "zemCmdGameRecords.h"
#include "zemWallMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace {

// Supplies the handler with inert answers; the wall table travels through the object manager and
// needs nothing from the host.
class WallCmdHost : public cln::IGameCmdHost
{
public:
    CClient* GetMode() const override { return nullptr; }
    IEvtInterface* GetEvtInterface() override { return nullptr; }
    bool SendToServer(const CEvtPointer&) override { return true; }
    float GetRenderingSetting(const char*, float p_fDefault) override { return p_fDefault; }
    void SetTargetFrameRate(float) override {}
    void OnGameStarted() override {}
    void SetLevelCamera(const Vec3&, const Vec3&) override {}
    void TouchAllMaterials() override {}
    void SetServerTable(std::vector<YStr>) override {}
};

// Parts named "0aA " and "x03C".
class WallCmdDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(0.0f, 0.0f, 0.0f); }
    Vec3 GetBoxSize() const override { return Vec3(1.0f, 1.0f, 1.0f); }
    int32_t NumLinkPoints() const override { return 0; }
    uint32_t GetLinkPointId(int32_t) const override { return 0; }
    void GetLinkPoint(int32_t, Vec3&, Quat&) const override {}
    int32_t NumAnims() const override { return 0; }
    int32_t GetAnimFrames(int32_t) const override { return 0; }
    int32_t NumParts() const override { return 2; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return cln::TObjAttackZone(); }
    bool HasComponentFlag(uint32_t) const override { return false; }
    // The CRC is taken over exactly four bytes, so the trailing space of "0aA " counts. The
    // results 0 and 1 stay within NumParts(), and -1 means no such part.
    int32_t FindPartByCrc(uint32_t p_dwCrc) const override
    {
        if (p_dwCrc == YCrc32("0aA ", 4)) {
            return 0;
        }
        return p_dwCrc == YCrc32("x03C", 4) ? 1 : -1;
    }
};

class WallCmdDescs : public cln::IObjDescSource
{
public:
    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return nullptr; }
    // The set index is ignored: entry 0 of whichever set is asked for resolves to m_xEntry.
    // GetEntryGfxID() then gives 7, the one id for which GetDesc() returns the two-part
    // description.
    const ZEM::CGfxSetEntry* GetEntry(int32_t, int32_t p_iEntry) const override
    {
        return p_iEntry == 0 ? &m_xEntry : nullptr;
    }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return 7; }
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override { return p_iGfxID == 7 ? &m_xDesc : nullptr; }

    ZEM::CGfxSetEntry m_xEntry;
    WallCmdDesc m_xDesc;
};

class WallCmdServices : public cln::IObjServices
{
public:
    // Writes a small graphic set to disk, loads it, then registers a class that refers to its
    // entry. The order matters: the files must exist before LoadGraphicSets() reads them.
    WallCmdServices()
    {
        // One set with the entry "wall0_gfx".
        std::vector<uint8_t> viBytes;
        // Appends the four bytes of the value in the machine's own byte order.
        auto xI32 = [&viBytes](int32_t p_iValue) {
            uint8_t aiBytes[4];
            std::memcpy(aiBytes, &p_iValue, 4);
            viBytes.insert(viBytes.end(), aiBytes, aiBytes + 4);
        };
        // The length prefix counts the closing zero: "SetA" is written as 5, four characters and a
        // 0, nine bytes in total.
        auto xStr = [&](const std::string& p_krText) {
            xI32(static_cast<int32_t>(p_krText.size() + 1));
            viBytes.insert(viBytes.end(), p_krText.begin(), p_krText.end());
            viBytes.push_back(0);
        };
        for (int32_t iValue : {7, 8, 0}) {
            xI32(iValue);
        }
        xStr("SetA");
        xI32(1);
        xStr("wall0_gfx");
        for (int32_t iValue : {-1, 0, 0, 0, 0, 0, 0}) {
            xI32(iValue);
        }
        // An ofstream does not create missing directories, so this has to precede both writes.
        std::filesystem::create_directories(m_xDir.Path() / "GSF");
        // The stream is a temporary, destroyed at the end of the statement, which flushes and
        // closes the file before it is loaded.
        std::ofstream(m_xDir.Path() / "GSF" / "a.gsf", std::ios::binary)
            .write(reinterpret_cast<const char*>(viBytes.data()), static_cast<std::streamsize>(viBytes.size()));
        // The list names the set file written just above, so the two names must stay the same.
        std::ofstream(m_xDir.Path() / "GSF" / "_gsfs.txt") << "a.gsf\n";
        m_xGfx.SetGfxRoot(YStr((m_xDir.Path().generic_string() + "/").c_str()));
        m_xGfx.LoadGraphicSets();
        ZEM::CObjClassData* pxData = m_xNode.MakeClassData();
        // Must equal the entry name written into a.gsf, as this text is the link between the class
        // and its graphic.
        pxData->m_sGfx = "wall0_gfx";
        // The id handed out by the registration is copied back into the class data, so both sides
        // agree on it.
        pxData->m_iClassID = m_xClasses.RegisterClass(&m_xNode);
    }
    ZEM::CObjClassMgrBase* GetClassMgr() override { return &m_xClasses; }
    ZEM::CGfxMgrBase* GetGfxMgr() override { return &m_xGfx; }
    const cln::IObjDescSource* GetObjDescs() override { return &m_xDescs; }

    // Declared first and so destroyed last, which keeps the directory in place while the other
    // members exist.
    tltest::CTempDir m_xDir{"wall-cmd"};
    ZEM::CGfxMgrBase m_xGfx;
    // Declared before m_xClasses, which receives its address, so the node outlives the class
    // manager on destruction.
    ZEM::CClassNode m_xNode{ZEM::CClassNode::kiClass, YStr("wall0")};
    ZEM::CObjClassMgrBase m_xClasses;
    WallCmdDescs m_xDescs;
};

}  // namespace

TEST(GameCmdWallTable, TheSharedWritersTableReachesTheComponentTables)
{
    // The class map is static state shared by the whole process. It is emptied before the test so
    // earlier names cannot satisfy the checks, and again at the end so "wall0" does not leak into
    // later tests.
    ZEM::CWallMap::ClearWallClassMap();
    WallCmdServices xServices;
    CObjMgr xMgr(xServices);
    WallCmdHost xHost;
    cln::CGameCmdHandler xHandler(xHost);
    ZEM::CWallPieceTable xTable;
    // Fills every name slot with "****", so that "wall0", set below, is the one registered class
    // name in the table.
    for (int32_t iRace = 0; iRace < ZEM::CWallPieceTable::kiStyles; ++iRace) {
        for (int32_t iKind = 0; iKind < ZEM::CWallStyle::kiKinds; ++iKind) {
            for (int32_t iName = 0; iName < ZEM::CWallPieceKind::kiNames; ++iName) {
                xTable.m_vxStyle[iRace].m_vxKind[iKind].m_vsName[iName] = "****";
            }
        }
    }
    // Style 0, kind 1, name 0 are the same indices as the first three arguments of
    // GetWallComponent() below.
    xTable.m_vxStyle[0].m_vxKind[1].m_vsName[0] = "wall0";
    CEvtPointer xMsg;
    ASSERT_TRUE(ZEM::BuildSGameCmd27(xMsg, xTable));
    // Taken before the command as a baseline: -1 here shows that the later 0 comes from handling
    // the message.
    EXPECT_EQ(xMgr.GetObjPlaceChecker().GetWallComponent(0, 1, 0, 0), -1);
    EXPECT_TRUE(xHandler.HandleGameCmd(xMsg));
    EXPECT_EQ(xMgr.GetObjPlaceChecker().GetWallComponent(0, 1, 0, 0), 0);
    // The results 0 and 1 match the indices FindPartByCrc() gives for "0aA " and "x03C". The last
    // argument 1 has no matching part and yields -1.
    EXPECT_EQ(xMgr.GetObjPlaceChecker().GetWallComponent(0, 1, 0, 1074), 1);
    EXPECT_EQ(xMgr.GetObjPlaceChecker().GetWallComponent(0, 1, 0, 1), -1);
    // Kind 2 still holds "****", so it has no component even for the last argument 0, which
    // succeeds for kind 1.
    EXPECT_EQ(xMgr.GetObjPlaceChecker().GetWallComponent(0, 2, 0, 0), -1);
    ZEM::CWallMap::ClearWallClassMap();
}
