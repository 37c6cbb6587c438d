// Level templates over a real terrain and object manager: what a cut
// holds, turns and mirrors of the objects, the commands of a stamp read
// back with the shared readers, the file's bytes and its round trip, old
// and hostile files, the previews and the display over the terrain.
#include "ClnOverlayTestSupport.h"
#include "editor/clnLevelTemplate.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yArc.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdTable.h"
#include "zemCmdScape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Cuts, turns, stamps, saves and loads level templates against a real terrain and object manager.
// TmplBench ties these to a message recorder and a temporary data root, and its Env() is what a
// CLevelTemplate is built from. Apply's messages end up in TmplSender, from which the tests read
// them back. Files are also put together byte by byte with TmplBytes and TmplFile, so loading is
// checked against the layout and not just against Save. Previews are entries of the same object
// manager, which is why object counts, deletion marks and pending changes show what a template
// did.
class TmplSender final : public cln::IScapeCmdSender
{
public:
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    // The messages of one tag and command, in order.
    std::vector<const CMsgBlock*> Of(const char* p_pkTag, int16_t p_iCmd) const
    {
        // The pointers are good only while m_vxSent holds the messages; clearing that list can
        // free them.
        std::vector<const CMsgBlock*> vpkOut;
        for (const CEvtPointer& krMsg : m_vxSent) {
            if (krMsg->GetClass() == CEvtClass(p_pkTag) && ZEM::GetCmdNumber(*krMsg) == p_iCmd) {
                vpkOut.push_back(krMsg.Get());
            }
        }
        return vpkOut;
    }
    std::vector<CEvtPointer> m_vxSent;
};

// A map of 6 x 6 blocks whose samples tell their block and place apart;
// classes "Hut" (graphic "hut") and "Rock" (no graphic).
struct TmplBench
{
    TmplBench()
    {
        m_iHut = m_xServices.AddClass("Hut", "hut");
        m_iRock = m_xServices.AddClass("Rock", "");
        m_xServices.LoadGfx({"well", "hut"});
        EXPECT_TRUE(m_xTerrain.InitMap(6 * 32, 6 * 32, 0.0f));
        for (int32_t iBY = 0; iBY < 6; ++iBY) {
            for (int32_t iBX = 0; iBX < 6; ++iBX) {
                for (int32_t i = 0; i < 256; ++i) {
                    // The height is 1 + block number + i / 512. Since i / 512 stays below 0.5, no
                    // two samples are given the same height: sample 35 (column 3, row 2) of block
                    // (1, 1) gets 1 + 7 + 0.068.
                    m_xTerrain.SetSampleHeight(iBX, iBY, i & 15, i >> 4,
                                               1.0f + static_cast<float>(iBX + 6 * iBY) +
                                                   static_cast<float>(i) / 512.0f);
                }
            }
        }
        // Save does not make folders, so the one used by the round trip has to exist.
        std::filesystem::create_directories(m_xDir / "Templates");
    }

    cln::SLevelTemplateEnv Env() { return {&m_xTerrain, &m_xSender, YStr(m_xDir.Path().generic_string().c_str())}; }

    CObj* Add(int32_t p_iClass, const Vec3& p_krvPos, const Quat& p_krxRot = Quat(), int32_t p_iOwner = 0)
    {
        auto* pxObj = new objtest::TestObj(0, 100 + static_cast<int32_t>(m_xMgr.NumObjects()));
        pxObj->SetClassID(p_iClass);
        // The id follows from the number of objects already there: the first added has id 1 and
        // the second id 2, which the deletion test expects. Previews made in between would shift
        // the numbers.
        pxObj->SetGuid(objtest::MakeObjGuid(static_cast<uint8_t>(1 + m_xMgr.NumObjects())));
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        pxObj->SetRot(p_krxRot.x, p_krxRot.y, p_krxRot.z, p_krxRot.w);
        pxObj->SetOwner(p_iOwner);
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }

    std::string Path(const char* p_pkName) const { return (m_xDir / p_pkName).generic_string(); }

    ovltest::OvlServices m_xServices;
    // A template's end marks its previews for deletion here and takes it off the terrain, so
    // templates are declared after the bench and go first.
    CObjMgr m_xMgr{m_xServices};
    Vesk::CTerrain m_xTerrain;
    TmplSender m_xSender;
    tltest::CTempDir m_xDir{"level-template"};
    int32_t m_iHut = -1;
    int32_t m_iRock = -1;
};

// Compares exactly; the positions it is used on are whole or half numbers, which a float holds
// without rounding.
bool TmplSame(const Vec3& p_krA, const Vec3& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z;
}

// Compares component by component, so a quaternion and its negative count as different although
// they turn alike.
bool TmplNear(const Quat& p_krA, const Quat& p_krB)
{
    return std::fabs(p_krA.x - p_krB.x) < 1e-6f && std::fabs(p_krA.y - p_krB.y) < 1e-6f &&
           std::fabs(p_krA.z - p_krB.z) < 1e-6f && std::fabs(p_krA.w - p_krB.w) < 1e-6f;
}

// The terrain part is the base of a level template. Assigned to a Vesk::CScapeTemplate, the result
// is a copy without the objects.
const Vesk::CScapeTemplate& TmplTerrain(const cln::CLevelTemplate& p_krTemplate)
{
    return p_krTemplate;
}

// Little-endian bytes of a file written by hand.
struct TmplBytes
{
    // Raw copies memory as it stands, so the bytes come out little-endian on a little-endian
    // machine.
    TmplBytes& I32(int32_t p_iValue) { return Raw(&p_iValue, 4); }
    TmplBytes& F32(float p_fValue) { return Raw(&p_fValue, 4); }
    TmplBytes& Raw(const void* p_pkData, size_t p_iSize)
    {
        const auto* pkBytes = static_cast<const uint8_t*>(p_pkData);
        m_viData.insert(m_viData.end(), pkBytes, pkBytes + p_iSize);
        return *this;
    }
    TmplBytes& Name(const std::string& p_krName)
    {
        // The length counts the ending zero: "Hut" is stored as 4 and four bytes.
        I32(static_cast<int32_t>(p_krName.size() + 1));
        return Raw(p_krName.c_str(), p_krName.size() + 1);
    }
    // One object record: a zero, the name, a position with z fixed at 3, a rotation that turns
    // nothing and the owner. With the name Hut that makes 4 + 8 + 12 + 16 + 4 = 44 bytes.
    TmplBytes& Obj(const std::string& p_krName, float p_fX, float p_fY, int32_t p_iOwner)
    {
        I32(0).Name(p_krName).F32(p_fX).F32(p_fY).F32(3.0f);
        return F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).I32(p_iOwner);
    }
    std::vector<uint8_t> m_viData;
};

// The terrain part's own form.
std::vector<uint8_t> TmplTerrainBytes(Vesk::CScapeTemplate p_xTerrain)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    EXPECT_TRUE(p_xTerrain.Serialize(xArc));
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// A terrain part of one block.
Vesk::CScapeTemplate TmplOneBlock()
{
    Vesk::CScapeTemplate xTerrain;
    xTerrain.SetSize(1, 1);
    // One sample is set, so a loaded block that was merely left empty would not compare equal.
    xTerrain.Samples()[5] = 640;
    return xTerrain;
}

// A file of one block and the objects given.
std::vector<uint8_t> TmplFile(int32_t p_iVersion, const TmplBytes& p_krObjs, int32_t p_iCount)
{
    TmplBytes xFile;
    xFile.I32(p_iVersion);
    const std::vector<uint8_t> viTerrain = TmplTerrainBytes(TmplOneBlock());
    xFile.Raw(viTerrain.data(), viTerrain.size());
    // Versions of 0 and below end with the terrain here. The count is passed apart from the
    // records, so a test can state a wrong one.
    if (p_iVersion > 0) {
        xFile.I32(p_iCount).Raw(p_krObjs.m_viData.data(), p_krObjs.m_viData.size());
    }
    return xFile.m_viData;
}

// The file's bytes as the archive reads them (gz or plain).
std::vector<uint8_t> TmplReadFile(const std::string& p_krPath)
{
    YArc xArc;
    EXPECT_TRUE(xArc.OpenRead(p_krPath.c_str()));
    std::vector<uint8_t> viOut;
    uint8_t iByte = 0;
    // Reads until a byte no longer arrives, as the unpacked length is not known beforehand.
    while (xArc.DoData(&iByte, 1) == 1) {
        viOut.push_back(iByte);
    }
    return viOut;
}

TEST(LevelTemplate, ACutHoldsTheObjectsOfItsRectangleBoundsIncluded)
{
    TmplBench xBench;
    struct Row
    {
        Vec3 m_vPos;
        // -1 stands for an object without a class, which is left out of the cut even when it lies
        // inside.
        int32_t m_iClass;
        bool m_bIn;
    };
    // Blocks (1, 1) to (3, 4): units 32..96 by 32..128.
    const Row axRows[] = {
        {{32.0f, 32.0f, 5.0f}, xBench.m_iHut, true},  {{96.0f, 128.0f, 6.0f}, xBench.m_iRock, true},
        {{50.0f, 70.0f, 7.0f}, xBench.m_iHut, true},  {{31.9f, 50.0f, 0.0f}, xBench.m_iHut, false},
        {{96.1f, 50.0f, 0.0f}, xBench.m_iHut, false}, {{50.0f, 128.1f, 0.0f}, xBench.m_iHut, false},
        {{50.0f, 31.9f, 0.0f}, xBench.m_iHut, false}, {{60.0f, 60.0f, 0.0f}, -1, false},
    };
    const Quat xTurned(0.0f, 0.0f, 0.6f, 0.8f);
    for (const Row& krRow : axRows) {
        xBench.Add(krRow.m_iClass, krRow.m_vPos, xTurned, 4);
    }
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(1, 1, 2, 3));
    EXPECT_EQ(xTemplate.GetWidth(), 2);
    EXPECT_EQ(xTemplate.GetHeight(), 3);
    Vesk::CScapeTemplate xExpected;
    ASSERT_TRUE(xBench.m_xTerrain.CopyToTemplate(1, 1, 2, 3, xExpected));
    EXPECT_TRUE(TmplTerrain(xTemplate) == xExpected);

    std::vector<Vec3> vExpected;
    for (const Row& krRow : axRows) {
        if (krRow.m_bIn) {
            // Positions are kept relative to the cut's corner: (96, 128) becomes (64, 96). Both
            // upper edges belong to the cut, so an object can sit exactly on the template's
            // border.
            vExpected.push_back(Vec3(krRow.m_vPos.x - 32.0f, krRow.m_vPos.y - 32.0f, krRow.m_vPos.z));
        }
    }
    ASSERT_EQ(xTemplate.GetNumObjects(), static_cast<int32_t>(vExpected.size()));
    for (size_t i = 0; i < vExpected.size(); ++i) {
        const cln::SLevelTemplateObj& krObj = xTemplate.GetObjects()[i];
        EXPECT_TRUE(TmplSame(krObj.m_vPos, vExpected[i])) << i;
        EXPECT_GE(krObj.m_vPos.x, 0.0f);
        EXPECT_LE(krObj.m_vPos.x, 64.0f);
        EXPECT_GE(krObj.m_vPos.y, 0.0f);
        EXPECT_LE(krObj.m_vPos.y, 96.0f);
        EXPECT_TRUE(TmplNear(krObj.m_xRot, xTurned));
        EXPECT_EQ(krObj.m_iOwner, 4);
    }
    EXPECT_EQ(xTemplate.GetObjects()[1].m_sClassName, YStr("Rock"));

    // A rectangle leaving the map leaves the template empty.
    tltest::CLogCapture xLog;
    // Columns 5 and 6 are asked for and the map ends at 5. The failed call also drops the cut made
    // before.
    EXPECT_FALSE(xTemplate.Init(5, 5, 2, 1));
    EXPECT_EQ(xTemplate.GetNumObjects(), 0);
    EXPECT_EQ(xTemplate.GetWidth(), 0);
    EXPECT_TRUE(xLog.Has("Init 5 5 2 1: no such blocks in the map"));
}

TEST(LevelTemplate, RotatingTurnsObjectsAQuarterAboutTheVerticalAndMirroringFlipsThem)
{
    TmplBench xBench;
    const Quat xStart(0.0f, 0.0f, 0.6f, 0.8f);
    xBench.Add(xBench.m_iHut, Vec3(10.0f, 20.0f, 2.0f));
    xBench.Add(xBench.m_iHut, Vec3(0.0f, 0.0f, 2.0f), xStart);
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(0, 0, 2, 3));
    // A separate copy of the terrain part; turning it alone gives the expected terrain below.
    Vesk::CScapeTemplate xTerrain = TmplTerrain(xTemplate);

    xTemplate.Rotate90();
    Quat xQuarter;
    xQuarter.SetRotationZ(-1.5707964f);
    // The reference stays good through the second Init, so the checks after mirroring read the new
    // cut.
    const std::vector<cln::SLevelTemplateObj>& krvObjs = xTemplate.GetObjects();
    // New x is 96 - 2 - y and new y is the old x, with 96 as the old height in units and 2 as the
    // distance between two samples: (10, 20) goes to (74, 10) and (0, 0) to (94, 0).
    EXPECT_TRUE(TmplSame(krvObjs[0].m_vPos, Vec3(74.0f, 10.0f, 2.0f)));
    EXPECT_TRUE(TmplNear(krvObjs[0].m_xRot, xQuarter));
    EXPECT_TRUE(TmplSame(krvObjs[1].m_vPos, Vec3(94.0f, 0.0f, 2.0f)));
    // Both rotations are about z, so they add up and the order of the product makes no difference
    // here.
    EXPECT_TRUE(TmplNear(krvObjs[1].m_xRot, xStart * xQuarter));
    xTerrain.Rotate();
    EXPECT_TRUE(TmplTerrain(xTemplate) == xTerrain);
    EXPECT_EQ(xTemplate.GetWidth(), 3);
    EXPECT_EQ(xTemplate.GetHeight(), 2);

    // Cut again, 2 x 3 blocks: mirroring maps 0 to 32 H and to 32 W.
    ASSERT_TRUE(xTemplate.Init(0, 0, 2, 3));
    xTerrain = TmplTerrain(xTemplate);
    xTemplate.Mirror(true);
    EXPECT_TRUE(TmplSame(krvObjs[1].m_vPos, Vec3(0.0f, 96.0f, 2.0f)));
    // Mirroring subtracts from the full side without the 2 of the rotation: y = 96 - 20 = 76. The
    // object's own rotation is left as it was.
    EXPECT_TRUE(TmplSame(krvObjs[0].m_vPos, Vec3(10.0f, 76.0f, 2.0f)));
    EXPECT_TRUE(TmplNear(krvObjs[1].m_xRot, xStart));
    xTerrain.Mirror(true);
    EXPECT_TRUE(TmplTerrain(xTemplate) == xTerrain);
    xTemplate.Mirror(false);
    // Mirror(false) works on x, 64 - 0, and leaves the y that the call before had flipped.
    EXPECT_TRUE(TmplSame(krvObjs[1].m_vPos, Vec3(64.0f, 96.0f, 2.0f)));
    EXPECT_TRUE(TmplNear(krvObjs[1].m_xRot, xStart));
    xTerrain.Mirror(false);
    EXPECT_TRUE(TmplTerrain(xTemplate) == xTerrain);
}

TEST(LevelTemplate, ApplyDeletesWhatItCoversPastesTheTerrainAndAsksForEachObject)
{
    TmplBench xBench;
    const Quat xTurned(0.0f, 0.0f, 0.6f, 0.8f);
    xBench.Add(xBench.m_iHut, Vec3(40.0f, 50.0f, 2.0f), xTurned, 3);
    // (64, 64) is the far corner of block (1, 1) and still belongs to the cut, with the relative
    // place (32, 32).
    xBench.Add(xBench.m_iRock, Vec3(64.0f, 64.0f, 1.0f));
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(1, 1, 1, 1));
    ASSERT_EQ(xTemplate.GetNumObjects(), 2);
    // Shown where it is stamped: its previews are no level objects.
    xTemplate.SetShowPos(4, 0);
    // The shown previews now stand on the very blocks to be stamped, so a deletion by place alone
    // would hit them; no delete command may follow.
    xTemplate.Show();

    // Blocks (4, 0) hold nothing.
    ASSERT_TRUE(xTemplate.Apply(4, 0));
    EXPECT_TRUE(xBench.m_xSender.Of("SGObjCmd", ZEM::kiSGObjDelete).empty());
    const std::vector<const CMsgBlock*> vpkTerrain = xBench.m_xSender.Of("SScapCmd", ZEM::kiSScapApplyLevelTemplate);
    ASSERT_EQ(vpkTerrain.size(), 1u);
    int32_t iBX = -1;
    int32_t iBY = -1;
    Vesk::CScapeTemplate xRead;
    ASSERT_TRUE(ZEM::ReadSScapCmd15(*vpkTerrain[0], iBX, iBY, [&](YArc& p_rxArc) { xRead.Serialize(p_rxArc); }));
    EXPECT_EQ(iBX, 4);
    EXPECT_EQ(iBY, 0);
    EXPECT_TRUE(xRead == TmplTerrain(xTemplate));
    // The paste also happens locally, not only through the message to the server.
    EXPECT_EQ(xBench.m_xTerrain.GetSampleHeight(4, 0, 3, 2), xBench.m_xTerrain.GetSampleHeight(1, 1, 3, 2));
    EXPECT_GT(xBench.m_xTerrain.GetDirtyRects().NumRects(), 0);

    const std::vector<const CMsgBlock*> vpkCreates = xBench.m_xSender.Of("SGObjCmd", ZEM::kiSGObjCreateAt);
    ASSERT_EQ(vpkCreates.size(), 2u);
    YStr sClass;
    int32_t iOwner = -1;
    Vec3 vPos;
    Quat xRot;
    ASSERT_TRUE(ZEM::ReadSGObjCmd2(*vpkCreates[0], sClass, iOwner, vPos, xRot));
    EXPECT_EQ(sClass, YStr("Hut"));
    EXPECT_EQ(iOwner, 3);
    // Block 4 begins at 128 and the object was 8 and 18 from the cut's corner, which gives (136,
    // 18).
    EXPECT_TRUE(TmplSame(vPos, Vec3(128.0f + 8.0f, 18.0f, 2.0f)));
    EXPECT_TRUE(TmplNear(xRot, xTurned));
    ASSERT_TRUE(ZEM::ReadSGObjCmd2(*vpkCreates[1], sClass, iOwner, vPos, xRot));
    EXPECT_EQ(sClass, YStr("Rock"));
    EXPECT_TRUE(TmplSame(vPos, Vec3(160.0f, 32.0f, 1.0f)));
    // The terrain goes before the objects that stand on it.
    EXPECT_EQ(xBench.m_xSender.m_vxSent.front().Get(), vpkTerrain[0]);

    // Over its own blocks both objects are deleted first, by their ids.
    xBench.m_xSender.m_vxSent.clear();
    // The recorder creates and removes nothing, so the two objects first added still stand on
    // block (1, 1).
    ASSERT_TRUE(xTemplate.Apply(1, 1));
    const std::vector<const CMsgBlock*> vpkDeletes = xBench.m_xSender.Of("SGObjCmd", ZEM::kiSGObjDelete);
    ASSERT_EQ(vpkDeletes.size(), 2u);
    CGuid xGuid;
    ASSERT_TRUE(ZEM::ReadSGObjCmd6(*vpkDeletes[0], xGuid));
    EXPECT_EQ(xGuid, objtest::MakeObjGuid(1));
    ASSERT_TRUE(ZEM::ReadSGObjCmd6(*vpkDeletes[1], xGuid));
    EXPECT_EQ(xGuid, objtest::MakeObjGuid(2));
    EXPECT_EQ(xBench.m_xSender.m_vxSent.front().Get(), vpkDeletes[0]);

    // Without a link the terrain is still pasted locally.
    cln::SLevelTemplateEnv xUnlinked = xBench.Env();
    xUnlinked.m_pxSender = nullptr;
    cln::CLevelTemplate xLocal(xUnlinked);
    ASSERT_TRUE(xLocal.Init(2, 2, 1, 1));
    // False reports the missing link, not a failed paste.
    EXPECT_FALSE(xLocal.Apply(0, 5));
    EXPECT_EQ(xBench.m_xTerrain.GetSampleHeight(0, 5, 0, 0), xBench.m_xTerrain.GetSampleHeight(2, 2, 0, 0));
}

TEST(LevelTemplate, SavingWritesTheLayoutCompressedAndLoadingGivesItBack)
{
    TmplBench xBench;
    const Quat xTurned(0.0f, 0.0f, 0.6f, 0.8f);
    xBench.Add(xBench.m_iHut, Vec3(40.0f, 50.0f, 2.5f), xTurned, 3);
    xBench.Add(xBench.m_iRock, Vec3(33.0f, 63.0f, 1.0f), Quat(), 7);
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(1, 1, 2, 1));
    ASSERT_TRUE(xTemplate.Save(YStr("Templates/pair.ltp")));

    const std::string sPath = xBench.Path("Templates/pair.ltp");
    std::ifstream xRaw(sPath, std::ios::binary);
    // 0x1F 0x8B are the two bytes a gzip file begins with.
    EXPECT_EQ(xRaw.get(), 0x1F);
    EXPECT_EQ(xRaw.get(), 0x8B);
    // The expected layout is version, terrain part, object count and then the records. Positions
    // are relative to the cut: (40, 50) becomes (8, 18) and (33, 63) becomes (1, 31).
    TmplBytes xExpected;
    xExpected.I32(1);
    const std::vector<uint8_t> viTerrain = TmplTerrainBytes(TmplTerrain(xTemplate));
    xExpected.Raw(viTerrain.data(), viTerrain.size()).I32(2);
    xExpected.I32(0).Name("Hut").F32(8.0f).F32(18.0f).F32(2.5f);
    xExpected.F32(xTurned.x).F32(xTurned.y).F32(xTurned.z).F32(xTurned.w).I32(3);
    xExpected.I32(0).Name("Rock").F32(1.0f).F32(31.0f).F32(1.0f);
    xExpected.F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).I32(7);
    // Compared after unpacking, so the check does not depend on how the file was compressed.
    EXPECT_EQ(TmplReadFile(sPath), xExpected.m_viData);

    // A leading separator or the data root itself name the same file.
    cln::CLevelTemplate xLoaded(xBench.Env());
    ASSERT_TRUE(xLoaded.Load(YStr("/Templates/pair.ltp")));
    EXPECT_TRUE(TmplTerrain(xLoaded) == TmplTerrain(xTemplate));
    ASSERT_EQ(xLoaded.GetNumObjects(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const cln::SLevelTemplateObj& krA = xTemplate.GetObjects()[static_cast<size_t>(i)];
        const cln::SLevelTemplateObj& krB = xLoaded.GetObjects()[static_cast<size_t>(i)];
        EXPECT_EQ(krA.m_sClassName, krB.m_sClassName);
        EXPECT_TRUE(TmplSame(krA.m_vPos, krB.m_vPos));
        EXPECT_TRUE(TmplNear(krA.m_xRot, krB.m_xRot));
        EXPECT_EQ(krA.m_iOwner, krB.m_iOwner);
    }
    cln::CLevelTemplate xAgain(xBench.Env());
    EXPECT_TRUE(xAgain.Load(YStr((xBench.m_xDir.Path().generic_string() + "/Templates/pair.ltp").c_str())));
    EXPECT_EQ(xAgain.GetNumObjects(), 2);
}

TEST(LevelTemplate, FileNamesStayBelowTheDataRootAndFailuresAreReported)
{
    TmplBench xBench;
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(0, 0, 1, 1));
    tltest::CLogCapture xLog;
    // Names that climb out of the data root, carry a drive, are empty or name a Windows device.
    // Save and Load must refuse them alike.
    for (const char* pkName : {"../outside.ltp", "Templates/../../outside.ltp", "C:\\outside.ltp", "", "NUL"}) {
        xLog.Clear();
        EXPECT_FALSE(xTemplate.Save(YStr(pkName))) << pkName;
        EXPECT_FALSE(xTemplate.Load(YStr(pkName))) << pkName;
        EXPECT_TRUE(xLog.Has(std::string("template file name refused: '") + pkName + "'")) << pkName;
    }
    EXPECT_FALSE(std::filesystem::exists(xBench.m_xDir.Path().parent_path() / "outside.ltp"));

    xLog.Clear();
    EXPECT_FALSE(xTemplate.Load(YStr("Templates/missing.ltp")));
    EXPECT_TRUE(xLog.Has("open file to read failed: 'Templates/missing.ltp'"));
    EXPECT_FALSE(xTemplate.Save(YStr("NoFolder/x.ltp")));
    EXPECT_TRUE(xLog.Has("open file to write failed: 'NoFolder/x.ltp'"));
    // The failed calls left the cut of one block in place.
    EXPECT_EQ(xTemplate.GetWidth(), 1);
}

TEST(LevelTemplate, AVersionZeroFileReplacesOnlyTheTerrain)
{
    TmplBench xBench;
    xBench.Add(xBench.m_iHut, Vec3(10.0f, 10.0f, 0.0f));
    // This object lies at y = 40, beyond the one block the file brings; it is kept all the same.
    xBench.Add(xBench.m_iHut, Vec3(20.0f, 40.0f, 0.0f));
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(0, 0, 2, 2));
    ASSERT_EQ(xTemplate.GetNumObjects(), 2);
    const std::vector<cln::SLevelTemplateObj> vxBefore = xTemplate.GetObjects();

    const std::vector<uint8_t> viFile = TmplFile(0, TmplBytes(), 0);
    ASSERT_TRUE(xTemplate.LoadBytes(viFile.data(), viFile.size()));
    EXPECT_TRUE(TmplTerrain(xTemplate) == TmplOneBlock());
    ASSERT_EQ(xTemplate.GetNumObjects(), 2);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(TmplSame(xTemplate.GetObjects()[i].m_vPos, vxBefore[i].m_vPos));
        EXPECT_EQ(xTemplate.GetObjects()[i].m_sClassName, vxBefore[i].m_sClassName);
    }
}

TEST(LevelTemplate, HostileFilesAreRefusedAndChangeNothing)
{
    TmplBench xBench;
    xBench.Add(xBench.m_iHut, Vec3(10.0f, 10.0f, 0.0f));
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.Init(0, 0, 2, 2));
    const CClntHndl xPreview = xTemplate.GetObjects()[0].m_xPreview;
    const Vesk::CScapeTemplate xTerrain = TmplTerrain(xTemplate);
    // Checks the terrain, the object's place and its preview handle. An ASSERT in here leaves the
    // lambda alone, and the calling test goes on.
    const auto fnUnchanged = [&](const std::string& p_krCase) {
        EXPECT_TRUE(TmplTerrain(xTemplate) == xTerrain) << p_krCase;
        ASSERT_EQ(xTemplate.GetNumObjects(), 1) << p_krCase;
        EXPECT_TRUE(TmplSame(xTemplate.GetObjects()[0].m_vPos, Vec3(10.0f, 10.0f, 0.0f))) << p_krCase;
        EXPECT_EQ(xTemplate.GetObjects()[0].m_xPreview, xPreview) << p_krCase;
    };

    TmplBytes xTwo;
    xTwo.Obj("Hut", 1.0f, 2.0f, 1).Obj("Rock", 3.0f, 4.0f, 2);
    const std::vector<uint8_t> viGood = TmplFile(1, xTwo, 2);
    tltest::CLogCapture xLog;
    // Tries every proper prefix of a good file, from no bytes to all but the last, so a cut inside
    // any field has to be refused without a partial change.
    for (size_t iCut = 0; iCut < viGood.size(); ++iCut) {
        EXPECT_FALSE(xTemplate.LoadBytes(viGood.data(), iCut)) << iCut;
        fnUnchanged("cut at " + std::to_string(iCut));
    }
    EXPECT_TRUE(xLog.Has("template '(bytes)' not loaded; the template is kept"));

    const float fNaN = std::nanf("");
    TmplBytes xNaN;
    xNaN.I32(0).Name("Hut").F32(fNaN).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).I32(0);
    // The name claims 1000 bytes where 44 follow.
    TmplBytes xLongName;
    // Padded so that the count itself fits.
    xLongName.I32(0).I32(1000).Raw("Hut", 4).Raw(std::string(40, '\0').data(), 40);
    TmplBytes xNoZero;
    xNoZero.I32(0).I32(3).Raw("Hut", 3).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).I32(0);
    TmplBytes xInnerZero;
    // The literal gives H, zero, t, zero: the ending zero is there, and the one in the middle is
    // what makes the name bad.
    xInnerZero.I32(0).I32(4).Raw("H\0t", 4).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    xInnerZero.I32(0);
    TmplBytes xZeroCount;
    // A length of 0 leaves no room even for the ending zero. The extra 4 bytes at the end bring
    // the data to 44 bytes, as long as a Hut record.
    xZeroCount.I32(0).I32(0).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).I32(0).I32(0);
    struct Row
    {
        const char* m_pkCase;
        std::vector<uint8_t> m_viFile;
        const char* m_pkLine;
    };
    // The expected line also shows which check strikes first. The two records fill 44 + 45 = 89
    // bytes, and three would need at least 3 x 41 = 123, so a count of 3 is already refused as a
    // count.
    const Row axRows[] = {
        {"count -1", TmplFile(1, xTwo, -1), "object count beyond the file"},
        {"count 2^31 - 1", TmplFile(1, xTwo, 0x7FFFFFFF), "object count beyond the file"},
        {"count 3 of 2", TmplFile(1, xTwo, 3), "object count beyond the file"},
        {"name beyond the file", TmplFile(1, xLongName, 1), "object damaged"},
        {"name without its zero", TmplFile(1, xNoZero, 1), "object damaged"},
        {"zero inside a name", TmplFile(1, xInnerZero, 1), "object damaged"},
        {"name count 0", TmplFile(1, xZeroCount, 1), "object damaged"},
        {"position not a number", TmplFile(1, xNaN, 1), "object damaged"},
        {"version 2", TmplFile(2, xTwo, 2), "unknown version (version 2)"},
        {"version -1", TmplFile(-1, xTwo, 2), "unknown version (version -1)"},
        {"terrain of 129 blocks", TmplBytes().I32(1).I32(1).I32(129).I32(1).m_viData, "terrain part damaged"},
    };
    for (const Row& krRow : axRows) {
        xLog.Clear();
        EXPECT_FALSE(xTemplate.LoadBytes(krRow.m_viFile.data(), krRow.m_viFile.size())) << krRow.m_pkCase;
        EXPECT_TRUE(xLog.Has(std::string("template file: ") + krRow.m_pkLine)) << krRow.m_pkCase;
        fnUnchanged(krRow.m_pkCase);
    }

    // The same through a plain file on disk; the good one then loads.
    std::ofstream(xBench.Path("Templates/bad.ltp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(viGood.data()), static_cast<std::streamsize>(viGood.size() - 1));
    // The stream was a temporary and closed the file at the end of its statement, so Load sees all
    // that was written. The file is not compressed, so plain files get the same checks.
    EXPECT_FALSE(xTemplate.Load(YStr("Templates/bad.ltp")));
    fnUnchanged("plain file cut");
    // The unharmed file loads into the same template, which shows that the refusals came from the
    // damage.
    ASSERT_TRUE(xTemplate.LoadBytes(viGood.data(), viGood.size()));
    ASSERT_EQ(xTemplate.GetNumObjects(), 2);
    EXPECT_EQ(xTemplate.GetObjects()[1].m_sClassName, YStr("Rock"));
    EXPECT_EQ(xTemplate.GetObjects()[1].m_iOwner, 2);
}

TEST(LevelTemplate, PreviewsAreMadeOnceKeptByLaterLoadsAndPlacedAtTheShowPlace)
{
    TmplBench xBench;
    TmplBytes xThree;
    xThree.Obj("Hut", 1.0f, 2.0f, 1).Obj("Nope", 3.0f, 4.0f, 2).Obj("Rock", 5.0f, 6.0f, 0);
    const std::vector<uint8_t> viThree = TmplFile(1, xThree, 3);
    cln::CLevelTemplate xTemplate(xBench.Env());
    // Set before loading, so the previews are placed at block (2, 1): the offset is (64, 32), and
    // the Hut at (1, 2) stands at (65, 34).
    xTemplate.SetShowPos(2, 1);
    ASSERT_TRUE(xTemplate.LoadBytes(viThree.data(), viThree.size()));
    const int32_t iObjects = xBench.m_xMgr.NumObjects();
    // No object was added by the test itself; all three are previews.
    EXPECT_EQ(iObjects, 3);
    std::vector<CClntHndl> vxPreviews;
    for (const cln::SLevelTemplateObj& krObj : xTemplate.GetObjects()) {
        vxPreviews.push_back(krObj.m_xPreview);
        ASSERT_NE(xBench.m_xMgr.GetObjByHandle(krObj.m_xPreview), nullptr);
    }
    const CObj* pkHut = xBench.m_xMgr.GetObjByHandle(vxPreviews[0]);
    int32_t iSet = -1;
    int32_t iEntry = -1;
    ASSERT_TRUE(xBench.m_xServices.m_xGfx.FindGraphicSetEntry(YStr("hut"), iSet, iEntry));
    EXPECT_EQ(pkHut->GetGfxSetIndex(), iSet);
    EXPECT_EQ(pkHut->GetGfxEntryIndex(), iEntry);
    EXPECT_NE(pkHut->GetGraphicSetEntry(), nullptr);
    EXPECT_EQ(pkHut->GetClassName(), YStr("Hut"));
    EXPECT_FALSE(pkHut->GetGuid().IsNull());
    EXPECT_TRUE(TmplSame(pkHut->GetPos(), Vec3(65.0f, 34.0f, 3.0f)));
    // An unknown class, or one without a graphic, still stands there.
    const CObj* pkNope = xBench.m_xMgr.GetObjByHandle(vxPreviews[1]);
    EXPECT_EQ(pkNope->GetGraphicSetEntry(), nullptr);
    EXPECT_EQ(pkNope->GetClassName(), YStr("unknown"));
    EXPECT_TRUE(TmplSame(pkNope->GetPos(), Vec3(67.0f, 36.0f, 3.0f)));
    EXPECT_EQ(xBench.m_xMgr.GetObjByHandle(vxPreviews[2])->GetGraphicSetEntry(), nullptr);
    EXPECT_NE(pkHut->GetGuid(), pkNope->GetGuid());

    // Loading again keeps them; moving the place moves them.
    ASSERT_TRUE(xTemplate.LoadBytes(viThree.data(), viThree.size()));
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), iObjects);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(xTemplate.GetObjects()[i].m_xPreview, vxPreviews[i]);
    }
    xTemplate.SetShowPos(0, 0);
    int32_t iX = -1;
    int32_t iY = -1;
    xTemplate.GetShowPos(iX, iY);
    EXPECT_EQ(iX, 0);
    EXPECT_EQ(iY, 0);
    EXPECT_TRUE(TmplSame(pkHut->GetPos(), Vec3(1.0f, 2.0f, 3.0f)));

    // A shorter list deletes the previews it drops and keeps the others,
    // showing their new class.
    TmplBytes xOne;
    xOne.Obj("Rock", 7.0f, 8.0f, 0);
    const std::vector<uint8_t> viOne = TmplFile(1, xOne, 1);
    ASSERT_TRUE(xTemplate.LoadBytes(viOne.data(), viOne.size()));
    // Previews are matched by place in the list and not by class: entry 0 keeps its object while
    // changing from Hut to Rock.
    EXPECT_EQ(xTemplate.GetObjects()[0].m_xPreview, vxPreviews[0]);
    EXPECT_EQ(pkHut->GetClassName(), YStr("Rock"));
    EXPECT_EQ(pkHut->GetGraphicSetEntry(), nullptr);
    EXPECT_EQ(pkHut->GetGfxSetIndex(), -1);
    EXPECT_TRUE(TmplSame(pkHut->GetPos(), Vec3(7.0f, 8.0f, 3.0f)));
    // Dropped previews are only marked at first and stay reachable by handle until
    // ProcessDeletions runs; pkNope must not be used after that.
    EXPECT_TRUE(xBench.m_xMgr.GetObjByHandle(vxPreviews[1])->HasState(CObj::kdwStateDeleting));
    EXPECT_TRUE(xBench.m_xMgr.GetObjByHandle(vxPreviews[2])->HasState(CObj::kdwStateDeleting));
    EXPECT_FALSE(pkHut->HasState(CObj::kdwStateDeleting));
    xBench.m_xMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xMgr.NumObjects(), 1);

    // A preview the manager deleted is made anew; a new cut does not take
    // in the previews it removes.
    xBench.m_xMgr.DeleteObj(vxPreviews[0]);
    xBench.m_xMgr.ProcessDeletions();
    // SetShowPos makes a missing preview again even though the place stays the same.
    xTemplate.SetShowPos(0, 0);
    ASSERT_NE(xBench.m_xMgr.GetObjByHandle(xTemplate.GetObjects()[0].m_xPreview), nullptr);
    // The cut covers 0 to 32, where the preview at (7, 8) stands, so an empty result shows it was
    // not mistaken for a level object.
    ASSERT_TRUE(xTemplate.Init(0, 0, 1, 1));
    EXPECT_EQ(xTemplate.GetNumObjects(), 0);

    // The previews go with the template.
    ASSERT_TRUE(xTemplate.LoadBytes(viOne.data(), viOne.size()));
    const CClntHndl xLast = xTemplate.GetObjects()[0].m_xPreview;
    // A second template with the same content, to show that its end removes its own preview and
    // leaves xTemplate's alone.
    auto pxGone = std::make_unique<cln::CLevelTemplate>(xBench.Env());
    ASSERT_TRUE(pxGone->LoadBytes(viOne.data(), viOne.size()));
    const CClntHndl xGonePreview = pxGone->GetObjects()[0].m_xPreview;
    pxGone->Show();
    pxGone.reset();
    EXPECT_TRUE(xBench.m_xMgr.GetObjByHandle(xGonePreview)->HasState(CObj::kdwStateDeleting));
    int32_t iPX = 0;
    int32_t iPY = 0;
    // The ending template must leave the terrain, which would otherwise keep a pointer to a freed
    // object.
    EXPECT_EQ(xBench.m_xTerrain.GetOverridePatch(iPX, iPY), nullptr);
    EXPECT_FALSE(xBench.m_xMgr.GetObjByHandle(xLast)->HasState(CObj::kdwStateDeleting));
}

TEST(LevelTemplate, ShowAndHideSwitchTheTerrainsTemplateAndThePreviewMasks)
{
    TmplBench xBench;
    TmplBytes xTwo;
    xTwo.Obj("Hut", 1.0f, 2.0f, 1).Obj("Rock", 3.0f, 4.0f, 2);
    const std::vector<uint8_t> viTwo = TmplFile(1, xTwo, 2);
    cln::CLevelTemplate xTemplate(xBench.Env());
    ASSERT_TRUE(xTemplate.LoadBytes(viTwo.data(), viTwo.size()));
    xTemplate.SetShowPos(3, 2);
    // Empties the pending changes, so the counts below come from Hide and Show alone. The dirty
    // rectangles are drained for the same reason.
    xBench.m_xMgr.SendChanges();
    ASSERT_EQ(xBench.m_xMgr.NumPendingChanges(), 0);
    YRct xDropped;
    while (xBench.m_xTerrain.GetDirtyRects().Pop(xDropped)) {
    }

    const auto fnMasks = [&](uint8_t p_iMask) {
        for (const cln::SLevelTemplateObj& krObj : xTemplate.GetObjects()) {
            EXPECT_EQ(xBench.m_xMgr.GetObjByHandle(krObj.m_xPreview)->GetVisibleMask(), p_iMask);
        }
    };
    int32_t iX = 0;
    int32_t iY = 0;
    xTemplate.Hide();
    // The override is gone while its place is still reported.
    EXPECT_EQ(xBench.m_xTerrain.GetOverridePatch(iX, iY), nullptr);
    EXPECT_EQ(iX, 3);
    EXPECT_EQ(iY, 2);
    fnMasks(0);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 2);

    xBench.m_xMgr.SendChanges();
    xTemplate.Show();
    EXPECT_EQ(xBench.m_xTerrain.GetOverridePatch(iX, iY), &xTemplate);
    EXPECT_EQ(iX, 3);
    fnMasks(255);
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 2);
    // The shown blocks are drawn again.
    ASSERT_TRUE(xBench.m_xTerrain.GetDirtyRects().Pop(xDropped));
    // Block (3, 2) at 32 units a block: x 96 to 128 and y 64 to 96.
    EXPECT_EQ(xDropped, YRct(96, 64, 128, 96));

    // Shown twice: no change to signal.
    xBench.m_xMgr.SendChanges();
    xTemplate.Show();
    EXPECT_EQ(xBench.m_xMgr.NumPendingChanges(), 0);

    // Moving the place redraws the old and the new blocks.
    while (xBench.m_xTerrain.GetDirtyRects().Pop(xDropped)) {
    }
    xTemplate.SetShowPos(0, 0);
    // Merging comes before the count; blocks (3, 2) and (0, 0) lie apart, so two rectangles
    // remain.
    xBench.m_xTerrain.GetDirtyRects().Merge();
    EXPECT_EQ(xBench.m_xTerrain.GetDirtyRects().NumRects(), 2);
}

}  // namespace
