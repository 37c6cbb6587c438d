// The program's object answers to actors over real client objects: the
// object query of an actor by region name, class and owner, and the walk
// sets of an object's graphic-set entry.
#include "ClnObjAnimTestSupport.h"
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnSeqActorObj.h"
#include "veskCore/veskGeometry.h"
#include "zem/zemRegionBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The mode's regions as the object query asks them: "camp" is a 20 x 20
// rectangle around (100, 100).
class CampServices : public objtest::ObjServices
{
public:
    bool GetRegionAreas(const YStr& p_krName, std::vector<ZEM::CSubRegion>& po_rvxAreas) override
    {
        if (p_krName != YStr("camp")) {
            return false;
        }
        ZEM::CSubRegion xArea;
        xArea.m_xBox = Vesk::CAABox(Vec3(90.0f, 90.0f, 0.0f), Vec3(20.0f, 20.0f, 0.0f));
        po_rvxAreas.push_back(xArea);
        return true;
    }
};

std::vector<CObj*> Sorted(std::vector<CObj*> p_vxObjs)
{
    std::sort(p_vxObjs.begin(), p_vxObjs.end());
    return p_vxObjs;
}

}  // namespace

// A region name narrows the search to the region's areas; class and owner
// filter as without one; a name no region has searches the whole map.
TEST(SeqActorCObj, AQueryByRegionNameFindsTheObjectsNearItsAreas)
{
    CampServices xServices;
    CObjMgr xMgr(xServices);
    auto fnAdd = [&xMgr](float p_fX, float p_fY, int32_t p_iOwner) {
        auto* pxObj = new objtest::TestObj(objtest::TypeCode("CHTR"));
        xMgr.AddObj(pxObj);
        pxObj->SetPos(p_fX, p_fY, 0.0f);
        pxObj->SetOwner(p_iOwner);
        xMgr.MoveObjInGrid(*pxObj);
        return static_cast<CObj*>(pxObj);
    };
    CObj* pxMine = fnAdd(100.0f, 100.0f, 1);
    CObj* pxOther = fnAdd(104.0f, 98.0f, 2);
    CObj* pxFar = fnAdd(300.0f, 300.0f, 1);
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    auto fnFind = [&rxObjs](const char* p_pkClass, const char* p_pkRegion, int32_t p_iOwner) {
        std::vector<CObj*> vxFound;
        for (const CClntHndl xObj : rxObjs.QueryObjs(YStr(p_pkClass), YStr(p_pkRegion), p_iOwner)) {
            vxFound.push_back(xObj.GetObj());
        }
        return Sorted(vxFound);
    };
    // clang-format off
    struct SCase
    {
        const char* m_pkClass;
        const char* m_pkRegion;
        int32_t m_iOwner;
        std::vector<CObj*> m_vxWant;
    } const axCases[] = {
        {"",        "camp",   -2, Sorted({pxMine, pxOther})},
        {"",        "camp",   1,  {pxMine}},
        {"unknown", "camp",   2,  {pxOther}},
        {"Hut",     "camp",   -2, {}},
        {"",        "",       1,  Sorted({pxMine, pxFar})},
        {"",        "market", 1,  Sorted({pxMine, pxFar})},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        EXPECT_EQ(fnFind(krCase.m_pkClass, krCase.m_pkRegion, krCase.m_iOwner), krCase.m_vxWant)
            << krCase.m_pkClass << "/" << krCase.m_pkRegion << "/" << krCase.m_iOwner;
    }
    xMgr.DeleteObj(pxMine->GetHandle());
    EXPECT_EQ(fnFind("", "camp", -2), std::vector<CObj*>{pxOther}) << "queued for deletion";
}

// Each description record of the entry is a walk set: its locomotion
// fields, speeds 1 to 4, and its code.
TEST(SeqActorCObj, WalkSetsAreTheEntrysDescriptionRecords)
{
    animtest::AnimBench xBench;
    ZEM::CGfxSetEntry& rxEntry = xBench.m_xServices.m_xSource.m_xEntry;
    ZEM::CGfxSetFrame xRun = rxEntry.m_axFrames[0];
    for (int16_t i = 0; i < 4; ++i) {
        xRun.m_aiValues[i] = static_cast<int16_t>(animtest::keTurnFirst + i);
    }
    xRun.m_iValue = static_cast<int32_t>(objtest::TypeCode("run"));
    rxEntry.m_axFrames.push_back(xRun);
    CObj* pxWalker = xBench.Add("CHTR");
    auto* pxBare = new objtest::TestObj(objtest::TypeCode("CHTR"));
    xBench.m_xMgr.AddObj(pxBare);
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();

    const std::vector<cln::SeqWalkSet> vxSets = rxObjs.GetWalkSets(pxWalker->GetHandle());
    ASSERT_EQ(vxSets.size(), 2u);
    const int16_t aiFirst[4] = {animtest::keWalk, -1, -1, -1};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(vxSets[0].m_aiAnims[i], aiFirst[i]) << i;
        EXPECT_EQ(vxSets[1].m_aiAnims[i], animtest::keTurnFirst + i) << i;
    }
    EXPECT_EQ(vxSets[0].m_dwCode, 0u);
    EXPECT_EQ(vxSets[1].m_dwCode, objtest::TypeCode("run"));
    EXPECT_TRUE(rxObjs.GetWalkSets(pxBare->GetHandle()).empty());
    EXPECT_TRUE(rxObjs.GetWalkSets(CClntHndl()).empty());
}
