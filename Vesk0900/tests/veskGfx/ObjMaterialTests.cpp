/*
 * Hand-built material chunks go through the load bench, and the results are read back at three
 * levels: the object's material list, the bank's definition table and the ids a source hands out.
 * Materials() turns SDef entries into chunk bytes, ObjFileBytes joins them with a box chunk, and
 * LoadObject fills the bank. The id tests then call GetMaterialID with a recording source and a
 * cache, so a repeated request that reaches the source shows up as an extra entry in its log.
 * Because ids count upwards, the order of the requests is part of the expected values.
 */
#include "ObjDescTestSupport.h"

#include "testing/tlLogCapture.h"
#include "veskGfx/veskObjMaterials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vesk;
using namespace tltest;

namespace {

struct SDef
{
    SDef(uint32_t p_iFlags, uint32_t p_iSecond, std::string p_sName, std::string p_sName2 = "",
         std::string p_sName3 = "")
        : m_iFlags(p_iFlags), m_iSecond(p_iSecond), m_sName(p_sName), m_sName2(p_sName2), m_sName3(p_sName3)
    {
    }
    uint32_t m_iFlags;
    uint32_t m_iSecond;
    std::string m_sName, m_sName2, m_sName3;
};

// The version gates just the second word; the further names follow flag bits 0x10 and 0x08 at
// either version. Flags 0x18 write name, name 2 and name 3 in that order, while flags 0 write the
// first name alone, even if the SDef holds others.
SObjChunk Materials(int32_t p_iVersion, const std::vector<SDef>& p_krDefs)
{
    CObjPayloadBytes xOut;
    xOut.U32(static_cast<uint32_t>(p_krDefs.size()));
    for (const SDef& krDef : p_krDefs) {
        xOut.U32(krDef.m_iFlags);
        if (p_iVersion >= 2) {
            xOut.U32(krDef.m_iSecond);
        }
        xOut.Str(krDef.m_sName);
        if ((krDef.m_iFlags & 0x10u) != 0) {
            xOut.Str(krDef.m_sName2);
        }
        if ((krDef.m_iFlags & 0x08u) != 0) {
            xOut.Str(krDef.m_sName3);
        }
    }
    return {"GOma", p_iVersion, xOut.Bytes()};
}

const SObjChunk kxBox = {"GObb", 1, CObjPayloadBytes().Fill(24, 0).Bytes()};

// Answers ids counting up from 10 and records what it was asked.
class CRecordingSource : public IObjMaterialSource
{
public:
    // The log entry joins texture and flags, as in "a.dds/196". The two further names and the
    // second word are dropped, so no test can check them through this source.
    uint16_t FindOrCreateMaterial(const char* p_pkTexture, const char*, const char*, uint32_t p_iFlags,
                                  uint32_t) override
    {
        m_vsAsked.push_back(std::string(p_pkTexture) + "/" + std::to_string(p_iFlags));
        return static_cast<uint16_t>(m_iNext++);
    }
    std::vector<std::string> m_vsAsked;
    int32_t m_iNext = 10;
};

// Needs an object loaded with a material chunk, since the list is dereferenced directly.
const SMaterialList& ListOf(objtest::CLoadBench& p_rxBench)
{
    return *p_rxBench.Entry().m_xMaterials.As<SMaterialList>();
}

// The five entries differ pairwise in first name, flags or second word, so they take indices 0 to
// 4. The later load repeats the key (0x10, 3, "a.dds") with another second name; it must land on
// index 0 and leave the used count at 5, so further names are not part of the key.
TEST(ObjMaterialTests, EqualNameFlagsAndSecondWordShareOneDefinition)
{
    objtest::CLoadBench xBench;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "",
                                               {Materials(2, {{0x10, 3, "a.dds", "x.dds", ""},
                                                              {0x18, 3, "a.dds", "y.dds", "z.dds"},
                                                              {0, 3, "a.dds"},
                                                              {0x10, 4, "a.dds", "x.dds", ""},
                                                              {0, 3, "b.dds"}}),
                                                kxBox})));
    const SMaterialList& krList = ListOf(xBench);
    EXPECT_EQ(krList.m_iOk, 1u);
    const std::vector<int32_t> viExpected = {0, 1, 2, 3, 4};
    std::vector<int32_t> viGot;
    for (uint32_t i = 0; i < 5; ++i) {
        viGot.push_back(CGeneralMaterials::GetDefIndex(krList, i));
    }
    EXPECT_EQ(viGot, viExpected);
    // A second object of the bank with the first definition's key.
    ASSERT_TRUE(
        xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(2, {{0x10, 3, "a.dds", "other.dds", ""}}), kxBox})));
    EXPECT_EQ(CGeneralMaterials::GetDefIndex(ListOf(xBench), 0), 0);
    EXPECT_EQ(+xBench.Bank().m_iUsedMaterialDefs, 5u);
}

TEST(ObjMaterialTests, VersionOneTakesNoFurtherNames)
{
    objtest::CLoadBench xBench;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(1, {{0x18, 0, "a.dds"}}), kxBox})));
    const SMaterialDef* pkDef = CMaterialDefTable::Get(xBench.Bank(), 0);
    ASSERT_NE(pkDef, nullptr);
    // A version 1 chunk has no second word, and the definition gets 0x0F in its place. Unary plus
    // passes a copy, so EXPECT_EQ does not bind a reference to the record's own field.
    EXPECT_EQ(+pkDef->m_iSecond, 0x0Fu);
    EXPECT_EQ(+pkDef->m_iFlags, 0x18u);
    EXPECT_TRUE(pkDef->m_xTexture2.IsNone());
    EXPECT_TRUE(pkDef->m_xTexture3.IsNone());
}

TEST(ObjMaterialTests, MissingTextureGivesBothLinesAndNoMaterial)
{
    objtest::CLoadBench xBench;
    CLogCapture xLog;
    ASSERT_TRUE(
        xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(2, {{0, 0, ""}, {0, 0, "b.dds"}}), kxBox}), "plain.god"));
    EXPECT_EQ(CLogCapture::Texts(kpkObjDescChannel),
              (std::vector<std::string>{"material definition found, but no texture given.\n",
                                        "while loading materials in: plain.god\n"}));
    EXPECT_EQ(ListOf(xBench).m_iOk, 0u);
    CRecordingSource xSource;
    CObjMaterialCache xCache;
    // The nameless definition must be turned down before the source is asked: a request for slot 0
    // would use up id 10, and slot 1 would then give 11.
    EXPECT_EQ(CGeneralMaterials::GetMaterialID(ListOf(xBench), xSource, xCache, 0, false), -1);
    EXPECT_EQ(CGeneralMaterials::GetMaterialID(ListOf(xBench), xSource, xCache, 1, false), 10);
}

TEST(ObjMaterialTests, SlotsOutsideTheListGiveNoneWithoutTouchingTheCache)
{
    objtest::CLoadBench xBench;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(2, {{0, 0, "a.dds"}}), kxBox})));
    CRecordingSource xSource;
    CObjMaterialCache xCache;
    // The list holds one entry, so slot 0 is its sole valid slot. 0x100FF has 255 in its low
    // sixteen bits and must not become valid by being cut down.
    for (uint32_t iSlot : {255u, 1u, 0x100FFu}) {
        EXPECT_EQ(CGeneralMaterials::GetMaterialID(ListOf(xBench), xSource, xCache, iSlot, false), -1) << iSlot;
    }
    EXPECT_EQ(xCache.NumBanks(), 0u);
    EXPECT_TRUE(xSource.m_vsAsked.empty());
}

TEST(ObjMaterialTests, VariantsAreNamedAndResolvedOncePerForm)
{
    EXPECT_STREQ(CGeneralMaterials::VariantName("a.dds", 0).c_str(), "a_add.dds");
    EXPECT_STREQ(CGeneralMaterials::VariantName("a.dds", 1).c_str(), "a_pm.dds");
    EXPECT_STREQ(CGeneralMaterials::VariantName("a.dds", 2).c_str(), "a_pm.dds");
    objtest::CLoadBench xBench;
    ASSERT_TRUE(
        xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(2, {{0xC4, 0, "a.dds"}, {0x01, 0, "p.tga"}}), kxBox})));
    CRecordingSource xSource;
    CObjMaterialCache xCache;
    const SMaterialList& krList = ListOf(xBench);
    // The second round must repeat the ids of the first. The plain and the variant form of slot 0
    // are cached apart, as 10 and 11, and the source log still has three entries at the end.
    for (int32_t iRound = 0; iRound < 2; ++iRound) {
        EXPECT_EQ(CGeneralMaterials::GetMaterialID(krList, xSource, xCache, 0, false), 10);
        // The variant of the 0xC4 definition carries bit 31 on top of its id, giving 0x8000000B,
        // hence the cast to unsigned. The variant of the 0x01 definition is a plain 12.
        EXPECT_EQ(static_cast<uint32_t>(CGeneralMaterials::GetMaterialID(krList, xSource, xCache, 0, true)),
                  0x80000000u | 11u);
        EXPECT_EQ(CGeneralMaterials::GetMaterialID(krList, xSource, xCache, 1, true), 12);
    }
    EXPECT_EQ(xSource.m_vsAsked, (std::vector<std::string>{"a.dds/196", "a_add.dds/32", "p_pm.tga/32"}));
}

TEST(ObjMaterialTests, TableGrowsPastItsFirstThousandDefinitions)
{
    objtest::CLoadBench xBench;
    std::vector<SDef> vxDefs;
    // The names differ, so no two definitions share a key and the table really reaches index 1000.
    for (int32_t i = 0; i < 1001; ++i) {
        vxDefs.push_back({0, 0, "t" + std::to_string(i) + ".dds"});
    }
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(2, vxDefs), kxBox})));
    CRecordingSource xSource;
    CObjMaterialCache xCache;
    EXPECT_EQ(CGeneralMaterials::GetDefIndex(ListOf(xBench), 254), 254);
    const SMaterialDef* pkLast = CMaterialDefTable::Get(xBench.Bank(), 1000);
    ASSERT_NE(pkLast, nullptr);
    EXPECT_STREQ(SObjStr::Text(pkLast->m_xTexture), "t1000.dds");
    // An early entry is read after the growth, which must have kept its place and its text
    // reference intact.
    EXPECT_STREQ(SObjStr::Text(CMaterialDefTable::Get(xBench.Bank(), 3)->m_xTexture), "t3.dds");
    // Finding the existing entry gives 999; adding a new one would give 1001.
    EXPECT_EQ(CMaterialDefTable::FindOrAdd(xBench.Arena(), xBench.Bank(), "t999.dds", 0, 0, "", ""), 999);
}

TEST(ObjMaterialTests, InvalidIdsAreListedAndReturned)
{
    objtest::CLoadBench xBench;
    ASSERT_TRUE(xBench.LoadObject(ObjFileBytes(1, 0, "", {Materials(2, {{0, 0, "a.dds"}}), kxBox})));
    CRecordingSource xSource;
    // Must be set before the first request. The id 9000 is reported on the debugger channel and
    // still handed back to the caller.
    xSource.m_iNext = 9000;
    CObjMaterialCache xCache;
    CLogCapture xLog;
    EXPECT_EQ(CGeneralMaterials::GetMaterialID(ListOf(xBench), xSource, xCache, 0, false), 9000);
    EXPECT_EQ(CLogCapture::Texts(YLogHook::kpkDebugger),
              (std::vector<std::string>{"Invalid ID", "EntryCnt: 1", "   0:               0 00000000"}));
}

}  // namespace
