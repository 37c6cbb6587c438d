/*
 * Checks how the material table assigns ids to texture and flag combinations, and what the
 * material presets contain. The table tests run against a fake texture source that logs loads and
 * unloads and hands out small running indices, so expected texture numbers follow from the order
 * in which names are first loaded. Material ids are probed with per-draw bits set in their top
 * byte, with -1 and with values past the end. The preset tests build the render state lists once
 * per test and compare them entry by entry or through a map keyed by stage and state.
 */
#include "testing/tlLogCapture.h"
#include "veskCore/veskMaterialPresets.h"
#include "veskCore/veskMaterialTable.h"
#include "veskCore/veskStateTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Vesk;
using tltest::CLogCapture;

namespace {

// Texture indices by name, in load order; atlas pages set per test.
class CRecordingTextures : public IMaterialTextureSource
{
public:
    // A new name gets the number of names known so far: the first distinct name is 0, the second
    // 1. The kind is logged but plays no part in the lookup, so one name has one index whatever
    // its kind.
    int32_t LoadTexture(const char* p_pkName, int32_t p_iKind) override
    {
        // Logged before the lookup, so repeated loads of a known name are counted too.
        m_vxLoads.push_back({p_pkName, p_iKind});
        auto xIt = m_xIndices.find(p_pkName);
        if (xIt != m_xIndices.end()) {
            return xIt->second;
        }
        // The size has to be read before the insertion below; afterwards it would be one too high.
        const int32_t iIndex = static_cast<int32_t>(m_xIndices.size());
        m_xIndices[p_pkName] = iIndex;
        return iIndex;
    }
    // The name keeps its index after an unload, so loading it again gives the same number.
    void UnloadTexture(int32_t p_iIndex) override { m_viUnloads.push_back(p_iIndex); }
    int32_t GetAtlasPage(int32_t p_iIndex) const override
    {
        auto xIt = m_xPages.find(p_iIndex);
        return xIt == m_xPages.end() ? -1 : xIt->second;
    }
    // Any texture with a page gets the same fixed rectangle. Without a page the output array is
    // left untouched and only the return value tells.
    bool GetAtlasRect(int32_t p_iIndex, float po_afRect[4]) const override
    {
        if (m_xPages.count(p_iIndex) == 0) {
            return false;
        }
        const float afRect[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        for (int32_t i = 0; i < 4; ++i) {
            po_afRect[i] = afRect[i];
        }
        return true;
    }

    std::vector<std::pair<std::string, int32_t>> m_vxLoads;
    std::vector<int32_t> m_viUnloads;
    std::map<std::string, int32_t> m_xIndices;
    std::map<int32_t, int32_t> m_xPages;
};

class MaterialTableTest : public ::testing::Test
{
protected:
    void SetUp() override { m_xTable.SetSource(&m_xTextures); }

    // Fixes the second texture to none and the high flag word to 0, so that tests vary just the
    // first and third names, the low flags and the create switch.
    int32_t Get(const char* p_pkName1, uint32_t p_iFlagsLo, bool p_bCreate = true, const char* p_pkName3 = "")
    {
        return m_xTable.FindOrCreateMaterial(p_pkName1, "", p_pkName3, p_iFlagsLo, 0, p_bCreate, 0);
    }

    // Declared before the table because members are destroyed in reverse order: the table holds
    // this object's address and must go first.
    CRecordingTextures m_xTextures;
    CMaterialTable m_xTable;
};

TEST_F(MaterialTableTest, SameNamesAndFlagsGiveTheSameIdOtherFlagsANewOne)
{
    const int32_t iFirst = Get("rock.dds", 0x10);
    EXPECT_EQ(Get("rock.dds", 0x10), iFirst);
    const int32_t iOther = Get("rock.dds", 0x20);
    EXPECT_NE(iOther, iFirst);
    EXPECT_EQ(m_xTable.NumMaterials(), 2);
}

TEST_F(MaterialTableTest, StateKeyCarriesThePartyColourByteAndBothFlagWords)
{
    const int32_t iID = m_xTable.FindOrCreateMaterial("hull.dds", "", "", 0x1001, 0xABCD, true, 0);
    // Puts 0x5B into bits 24-31 of the id. The key then has 0x5B000000 | 0x1001 = 0x5B001001 as
    // its low half and 0xABCD as its high half.
    const int32_t iParty = static_cast<int32_t>(static_cast<uint32_t>(iID) | 0x5B000000u);
    EXPECT_EQ(m_xTable.GetStateKey(iParty), 0x0000ABCD5B001001ull);
    EXPECT_EQ(m_xTable.GetStateKey(iID), 0x0000ABCD00001001ull);
    EXPECT_EQ(m_xTable.GetStateKey(-1), 0u);
    // With a single material this is the first unused id; like -1 it yields a key of 0 instead of
    // reading past the table.
    EXPECT_EQ(m_xTable.GetStateKey(iID + 1), 0u);
}

TEST_F(MaterialTableTest, TranslucentMeansBlendedOrAdditive)
{
    struct SCase
    {
        uint32_t m_iFlags;
        bool m_bTranslucent;
    };
    // Either of the bits 0x2 and 0x4 is enough. 0x106 contains both next to an unrelated bit,
    // while 0x1001 contains neither.
    const SCase axCases[] = {{0x0, false}, {0x1, false}, {0x2, true}, {0x4, true}, {0x106, true}, {0x1001, false}};
    for (const SCase& krCase : axCases) {
        const int32_t iID = Get("glass.dds", krCase.m_iFlags);
        EXPECT_EQ(m_xTable.IsTranslucent(iID), krCase.m_bTranslucent) << krCase.m_iFlags;
        // Setting bit 31 makes the id negative, yet it must still reach its record. A plain "less
        // than zero" test would therefore reject valid ids, although -1 itself stays invalid.
        EXPECT_EQ(m_xTable.IsTranslucent(static_cast<int32_t>(static_cast<uint32_t>(iID) | 0x80000000u)),
                  krCase.m_bTranslucent);
    }
    EXPECT_FALSE(m_xTable.IsTranslucent(-1));
}

TEST_F(MaterialTableTest, CreateFalseFindsNothingNewButStillDefinesTheTextures)
{
    EXPECT_EQ(Get("moss.dds", 0, false, "env.dds"), -1);
    EXPECT_EQ(m_xTable.NumMaterials(), 0);
    // A failed search still has the side effect of loading both textures, so a lookup without
    // creation is not free of texture traffic.
    EXPECT_EQ(m_xTextures.m_xIndices.count("moss.dds"), 1u);
    EXPECT_EQ(m_xTextures.m_xIndices.count("env.dds"), 1u);
}

TEST_F(MaterialTableTest, AtlasPageWordAndRectangle)
{
    const int32_t iPlain = Get("plain.dds", 0);
    const CMaterial* pkPlain = m_xTable.GetMaterial(iPlain);
    ASSERT_NE(pkPlain, nullptr);
    EXPECT_EQ(pkPlain->m_iAtlasPages, 0xFFFFFFFFu);
    const float* pkFull = m_xTable.GetMaterialRect(iPlain);
    EXPECT_EQ(std::vector<float>(pkFull, pkFull + 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));

    // Loading the name beforehand fixes its index, so the page can be assigned before the table
    // asks for it while creating the material.
    m_xTextures.m_xPages[m_xTextures.LoadTexture("atlas.dds", 0)] = 5;
    const int32_t iAtlas = Get("atlas.dds", 0);
    // The low ten bits hold page 5 and the bits above them stay set: 0xFFFFFC00 | 5 = 0xFFFFFC05.
    // A material without any page keeps all 32 bits set, as above.
    EXPECT_EQ(m_xTable.GetMaterial(iAtlas)->m_iAtlasPages, 0xFFFFFC05u);
    const float* pkRect = m_xTable.GetMaterialRect(iAtlas);
    EXPECT_EQ(std::vector<float>(pkRect, pkRect + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(MaterialTableTest, IdsOutsideTheTableAreHarmless)
{
    Get("a.dds", 0);
    // One material exists, with id 0, so 1 is the first id past the end and 0x12345 lies far
    // beyond it.
    for (int32_t iID : {-1, 1, 0x12345}) {
        const float* pkRect = m_xTable.GetMaterialRect(iID);
        EXPECT_EQ(std::vector<float>(pkRect, pkRect + 4), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f})) << iID;
        // On an invalid id nothing may happen: no unload is logged, and record 0 keeps its flags
        // of 0 rather than taking the 1 passed here.
        m_xTable.SetMaterialTextures(iID, "b.dds", "", "", 1, 2, 0);
    }
    EXPECT_TRUE(m_xTextures.m_viUnloads.empty());
    EXPECT_EQ(m_xTable.GetMaterial(0)->m_iFlagsLo, 0u);
    // Per-draw flags in bits 24-31 still select the record.
    EXPECT_EQ(m_xTable.GetMaterial(0x7F000000), m_xTable.GetMaterial(0));
}

TEST_F(MaterialTableTest, NamedMaterialsAreFoundThroughTheStar)
{
    EXPECT_EQ(Get("*water", 0), -1);
    EXPECT_EQ(m_xTable.NumMaterials(), 0);
    // An unknown star name is not tried as a texture file, even though creation was allowed.
    EXPECT_TRUE(m_xTextures.m_vxLoads.empty());
    const int32_t iWater = Get("water.dds", 0x4);
    m_xTable.RegisterNamedMaterial("*water", iWater);
    // An empty name and an id of -1 are both ignored on registration, so the two lookups at the
    // end find nothing.
    m_xTable.RegisterNamedMaterial("", iWater);
    m_xTable.RegisterNamedMaterial("*none", -1);
    // The flags here are 0 while the material was made with 0x4: a star name selects by name
    // alone.
    EXPECT_EQ(Get("*water", 0), iWater);
    EXPECT_EQ(m_xTable.FindNamedMaterial(""), -1);
    EXPECT_EQ(m_xTable.FindNamedMaterial("*none"), -1);
}

TEST_F(MaterialTableTest, EnvironmentFlagLoadsTheThirdTextureAsACube)
{
    Get("base.dds", CMaterialTable::kiFlagEnvironmentMap, true, "sky.dds");
    Get("base.dds", 0, true, "detail.dds");
    // Each call loads its first and third texture, which puts the third ones at log positions 1
    // and 3. The empty second name causes no load.
    ASSERT_EQ(m_xTextures.m_vxLoads.size(), 4u);
    EXPECT_EQ(m_xTextures.m_vxLoads[1], (std::pair<std::string, int32_t>{"sky.dds", CMaterialTable::kiCubeKind}));
    EXPECT_EQ(m_xTextures.m_vxLoads[3], (std::pair<std::string, int32_t>{"detail.dds", 0}));
}

TEST_F(MaterialTableTest, FindOrAddIgnoresTheThirdTexture)
{
    const int32_t iWith3 = Get("t1.dds", 7, true, "t3.dds");
    // Index 0 is t1.dds, the first name loaded. The existing record matches on its first two
    // textures and its flags although it also has a third texture, which this call has no way to
    // name.
    EXPECT_EQ(m_xTable.FindOrAddMaterial(0, -1, 7, 0), iWith3);
    const int32_t iNew = m_xTable.FindOrAddMaterial(0, -1, 8, 0);
    EXPECT_NE(iNew, iWith3);
    EXPECT_EQ(m_xTable.GetMaterial(iNew)->m_aiTextures[2], -1);
    EXPECT_EQ(m_xTable.GetMaterial(iNew)->m_iAtlasPages, 0xFFFFFFFFu);
}

TEST_F(MaterialTableTest, SetMaterialTexturesUnloadsTheOldOnesAndKeepsTheAtlasWord)
{
    m_xTextures.m_xPages[m_xTextures.LoadTexture("page.dds", 0)] = 5;
    const int32_t iID = m_xTable.FindOrCreateMaterial("page.dds", "second.dds", "", 1, 0, true, 0);
    m_xTable.SetMaterialTextures(iID, "new.dds", "", "", 3, 4, 0);
    // page.dds is 0 and second.dds is 1; both are released in slot order, and the empty third slot
    // causes no unload.
    EXPECT_EQ(m_xTextures.m_viUnloads, (std::vector<int32_t>{0, 1}));
    const CMaterial* pkMat = m_xTable.GetMaterial(iID);
    EXPECT_EQ(pkMat->m_aiTextures[0], m_xTextures.m_xIndices["new.dds"]);
    EXPECT_EQ(pkMat->m_aiTextures[1], -1);
    EXPECT_EQ(pkMat->m_aiTextures[2], -1);
    EXPECT_EQ(pkMat->m_iFlagsLo, 3u);
    EXPECT_EQ(pkMat->m_iFlagsHi, 4u);
    // new.dds lies on no page, yet the word still shows page 5 from page.dds. Replacing textures
    // does not recompute it.
    EXPECT_EQ(pkMat->m_iAtlasPages, 0xFFFFFC05u);
}

TEST_F(MaterialTableTest, CreationBeyondTheCeilingIsRefusedWithALogLine)
{
    // Constructed before any creation is tried, so that the refusal's log line falls within its
    // lifetime.
    CLogCapture xLog;
    m_xTable.SetMaxMaterials(2);
    EXPECT_EQ(Get("a.dds", 0), 0);
    EXPECT_EQ(Get("b.dds", 0), 1);
    EXPECT_EQ(Get("c.dds", 0), -1);
    // The ceiling also holds for creation from texture indices, not just from names.
    EXPECT_EQ(m_xTable.FindOrAddMaterial(9, 9, 0, 0), -1);
    EXPECT_EQ(m_xTable.NumMaterials(), 2);
    EXPECT_TRUE(CLogCapture::Has("CMaterialMgr: no room for more than 2 materials"));
    m_xTable.SetMaxMaterials(1 << 20);
    // The refused attempts used up no id, so the next material after raising the ceiling is 2.
    EXPECT_EQ(Get("d.dds", 0), 2);
}

// ---- presets ----

bool SameList(const CRenderStateList& p_krA, const CRenderStateList& p_krB)
{
    // Compares the counts first and then position by position. Two lists with the same entries in
    // a different order therefore count as different.
    auto xSame = [](const auto& p_krX, const auto& p_krY, auto p_pfEq) {
        if (p_krX.NumEntries() != p_krY.NumEntries()) {
            return false;
        }
        for (int32_t i = 0; i < p_krX.NumEntries(); ++i) {
            if (!p_pfEq(p_krX[i], p_krY[i])) {
                return false;
            }
        }
        return true;
    };
    auto xEqValue = [](const CRenderStateValue& a, const CRenderStateValue& b) {
        return a.m_iState == b.m_iState && a.m_iValue == b.m_iValue;
    };
    // The sampler number is part of the identity: the same state and value on another sampler is a
    // different entry. The stage comparison below follows the same rule.
    auto xEqSampler = [](const CSamplerStateValue& a, const CSamplerStateValue& b) {
        return a.m_iState == b.m_iState && a.m_iValue == b.m_iValue && a.m_iSampler == b.m_iSampler;
    };
    auto xEqStage = [](const CStageStateValue& a, const CStageStateValue& b) {
        return a.m_iState == b.m_iState && a.m_iValue == b.m_iValue && a.m_iStage == b.m_iStage;
    };
    return xSame(p_krA.GetValues(), p_krB.GetValues(), xEqValue) &&
           xSame(p_krA.GetSamplers(), p_krB.GetSamplers(), xEqSampler) &&
           xSame(p_krA.GetStages(), p_krB.GetStages(), xEqStage);
}

TEST(MaterialPresetsTest, CopiesAndUnionsHoldTheirParts)
{
    CMaterialPresets xP;
    xP.Build();
    EXPECT_TRUE(SameList(xP.m_xZDefault, xP.m_xZLessEqual));

    CRenderStateList xStage1;
    // Colour is merged before alpha because the comparison depends on order.
    xStage1.Merge(xP.m_xColorDisable1);
    xStage1.Merge(xP.m_xAlphaDisable1);
    EXPECT_TRUE(SameList(xP.m_xStage1Off, xStage1));
    EXPECT_EQ(xP.m_xStage1Off.GetStages().NumEntries(), 2);

    const CStageStateValue* pkStages = xP.m_xVertexColorOnly.GetStages().begin();
    const int32_t iCount = xP.m_xVertexColorOnly.GetStages().NumEntries();
    // Entries with the same stage and state collapse into one here, so duplicates show up only in
    // the entry count checked at the end.
    std::map<std::pair<int32_t, int32_t>, uint32_t> xByKey;
    for (int32_t i = 0; i < iCount; ++i) {
        xByKey[{pkStages[i].m_iStage, pkStages[i].m_iState}] = pkStages[i].m_iValue;
    }
    // The parentheses around the pair are needed because the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(xByKey[(std::pair<int32_t, int32_t>{0, TSS_COLOROP})], TOP_SELECTARG2);
    EXPECT_EQ(xByKey[(std::pair<int32_t, int32_t>{0, TSS_COLORARG2})], TA_DIFFUSE);
    EXPECT_EQ(xByKey[(std::pair<int32_t, int32_t>{0, TSS_ALPHAOP})], TOP_SELECTARG2);
    EXPECT_EQ(xByKey[(std::pair<int32_t, int32_t>{0, TSS_ALPHAARG2})], TA_DIFFUSE);
    for (int32_t iStage = 1; iStage <= 4; ++iStage) {
        EXPECT_EQ(xByKey[(std::pair<int32_t, int32_t>{iStage, TSS_COLOROP})], TOP_DISABLE) << iStage;
        EXPECT_EQ(xByKey[(std::pair<int32_t, int32_t>{iStage, TSS_ALPHAOP})], TOP_DISABLE) << iStage;
    }
    // Stage 0 has four entries and stages 1 to 4 have two each: 4 + 4 * 2 = 12. Any duplicate or
    // additional entry would raise the count.
    EXPECT_EQ(iCount, 12);
}

TEST(MaterialPresetsTest, EveryListIsFilledAndClearEmptiesThemAll)
{
    CMaterialPresets xP;
    xP.Build();
    EXPECT_EQ(xP.GetPreset(0), &xP.m_xFillSolid);
    EXPECT_EQ(xP.GetPreset(CMaterialPresets::kiNumPresets - 1), &xP.m_xTexCoordDefault);
    // Valid indices run from 0 to kiNumPresets - 1; the next one gives null instead of an address
    // past the lists.
    EXPECT_EQ(xP.GetPreset(CMaterialPresets::kiNumPresets), nullptr);
    for (int32_t i = 0; i < CMaterialPresets::kiNumPresets; ++i) {
        const CRenderStateList* pkList = xP.GetPreset(i);
        // Summed over the three kinds because a preset may consist of one kind alone.
        const int32_t iEntries =
            pkList->GetValues().NumEntries() + pkList->GetSamplers().NumEntries() + pkList->GetStages().NumEntries();
        EXPECT_GT(iEntries, 0) << i;
    }
    xP.Clear();
    for (int32_t i = 0; i < CMaterialPresets::kiNumPresets; ++i) {
        EXPECT_EQ(xP.GetPreset(i)->GetStages().NumEntries() + xP.GetPreset(i)->GetValues().NumEntries(), 0) << i;
    }
}

}  // namespace
