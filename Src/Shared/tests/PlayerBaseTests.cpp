/*
 * Tests the player base class: its binary update records, its attribute set, its tech tree and its
 * saved form. FilledPlayer builds a player with a value in each part, Record turns chosen parts
 * into bytes, and Apply reads them into another player and returns the flags of the parts met. The
 * save tests go through a chunk container in memory instead and involve a script object. SetUp
 * loads the attribute definitions and the tech-tree filters that the players need, and TearDown
 * destroys the tech-tree manager. The update statistics are shared by the whole process, so tests
 * compare them before and after.
 */
#include "ModelTestSupport.h"
#include "qor/qorMemChannel.h"
#include "qor/qorUOFReader.h"
#include "qor/qorUOFWriter.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yFourCC.h"
#include "yem/yPropDB.h"
#include "zem/zemObjUpdateStats.h"
#include "zem/zemObjBase.h"
#include "zem/zemPlayerBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;
using Bytes = std::vector<uint8_t>;

namespace {

const char* const kpkAttribDefs = R"(Root {
	categories = 'misc'
	attribs {
		units {
			type = 'int'
			flags = 'misc'
		}
	}
	PLYR {
		attribs {
			AttackFactor {
				type = 'float'
				default = '1.5'
				flags = 'misc'
			}
			DefenseFactor {
				type = 'float'
				flags = 'misc'
			}
		}
	}
}
)";

// Two filters of equal priority that add to different paths, so either one can be enabled and
// recognised without the other.
const char* const kpkFilters = "Root {\n"
                               " StartTT { U { X = 1 } }\n"
                               " Filters {\n"
                               "  A { priority = 0 Modificators { m { op = add path = U/X value = 1 } } }\n"
                               "  B { priority = 0 Modificators { m { op = add path = U/Y value = 1 } } }\n"
                               " }\n"
                               "}\n";

// Counts how often the base class asks for a tech tree or an attribute set. The key manager is
// only pointed to and must outlive the player.
class CTestPlayer : public CPlayerBase
{
public:
    CTestPlayer(CAttribKeyMgr* p_pxKeyMgr, uint32_t p_dwType) : m_pxKeyMgr(p_pxKeyMgr), m_dwType(p_dwType) {}

    void BuildTechTree(Vesk::CTechTree& po_rxTree) override
    {
        ++m_iBuilds;
        // Hands out a copy of m_xTree, so a test fills that member before the first evaluation.
        po_rxTree = m_xTree;
    }
    CPlayerSlot* GetPlayerSlot() override { return nullptr; }
    void InitAttribs() override
    {
        ++m_iAttribInits;
        auto pxAttribs = std::make_unique<CAttribs>();
        // Keys are looked up through the manager for this type; with type 0 the PLYR factors are
        // not found.
        pxAttribs->SetKeyMgr(m_pxKeyMgr, m_dwType);
        SetAttribs(std::move(pxAttribs));
    }

    Vesk::CTechTree m_xTree;
    int32_t m_iBuilds = 0;
    int32_t m_iAttribInits = 0;

private:
    CAttribKeyMgr* m_pxKeyMgr;
    uint32_t m_dwType;
};

// Writes one sub-chunk "note" with its text; loading collects the texts.
class CTestScript : public CPlayerScriptObject
{
public:
    YStr GetClassName() const override { return "CMyPlayer"; }
    void OnInit() override { ++m_iInits; }
    bool Save(CUOFWriteChunk& po_rxChunk) override
    {
        CUOFWriteChunk* pxNote = po_rxChunk.AddSubChunk();
        pxNote->SetTag(CFourCC("note"));
        pxNote->SetData(m_sNote.data(), static_cast<uint32_t>(m_sNote.size()));
        // The chunk has been added by now, so a failure set by the test is reported after the data
        // was written.
        return m_bSaveWorks;
    }
    bool Load(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk) override
    {
        // The text takes its length from the chunk, and the channel must be moved to the chunk's
        // data before reading.
        std::string sText(p_rxChunk.GetDataSize(), '\0');
        p_rxChunk.SeekToData();
        p_rxReader.GetChannel()->Read(sText.data(), static_cast<int32_t>(sText.size()));
        m_vsLoaded.push_back(sText);
        return m_bLoadWorks;
    }

    std::string m_sNote = "hello";
    bool m_bSaveWorks = true;
    bool m_bLoadWorks = true;
    int32_t m_iInits = 0;
    std::vector<std::string> m_vsLoaded;
};

class CPlayerTestObj : public CObjBase
{
public:
    Vesk::CTechTree GetTechTree() const override { return m_xTree; }
    YStr GetClassName() const override { return "hu_warrior"; }
    Vesk::CTechTree m_xTree;
};

// Appends the four bytes as they lie in memory, the same way the record test copies its words back
// out.
void AddInt(Bytes& po_rviBytes, int32_t p_iValue)
{
    uint8_t aiRaw[4];
    std::memcpy(aiRaw, &p_iValue, 4);
    po_rviBytes.insert(po_rviBytes.end(), aiRaw, aiRaw + 4);
}

// Builds a record by hand from 32-bit words: Ints({1, 4, -1}) is one chunk of type 4 with size -1.
Bytes Ints(std::initializer_list<int32_t> p_xValues)
{
    Bytes viBytes;
    for (int32_t iValue : p_xValues) {
        AddInt(viBytes, iValue);
    }
    return viBytes;
}

// Returns null as long as nothing has been counted under the key; StatCount and StatBytes turn
// that into 0.
const CInfoSizeTable::TSizeRecord* StatRecord(uint32_t p_dwKey)
{
    const CInfoSizeTable& krSizes = CPlayerInfoStat::Get().GetSizes();
    for (int32_t i = 0; i < krSizes.NumRecords(); ++i) {
        if (krSizes.GetRecord(i).m_dwKey == p_dwKey) {
            return &krSizes.GetRecord(i);
        }
    }
    return nullptr;
}

int32_t StatCount(uint32_t p_dwKey)
{
    return StatRecord(p_dwKey) != nullptr ? StatRecord(p_dwKey)->m_iCount : 0;
}

int32_t StatBytes(uint32_t p_dwKey)
{
    return StatRecord(p_dwKey) != nullptr ? StatRecord(p_dwKey)->m_iBytes : 0;
}

class PlayerBaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CPropDB xDB;
        ASSERT_TRUE(xDB.LoadFromString(kpkAttribDefs).IsOk());
        m_xKeyMgr.LoadFromDB(xDB, "attribs_def.txt");
        m_xDir.Write("filters.ttree", kpkFilters);
        // The manager is one shared object, so each test loads the filters anew and TearDown
        // removes it.
        ASSERT_EQ(Vesk::CTechTreeMgr::Get().Load(m_xDir.Path().c_str()), 1);
    }
    void TearDown() override { Vesk::CTechTreeMgr::Destroy(); }

    std::unique_ptr<CTestPlayer> NewPlayer(bool p_bTyped = true)
    {
        // Without a type the player gets 0 and knows only the attributes that belong to all types.
        return std::make_unique<CTestPlayer>(&m_xKeyMgr, p_bTyped ? CFourCC("PLYR").GetValue() : 0u);
    }

    // A player with something in every part.
    std::unique_ptr<CTestPlayer> FilledPlayer()
    {
        std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
        // Init must come first: it creates the attribute set, and GetAttribs is null until then.
        pxPlayer->Init();
        pxPlayer->SetID(7);
        pxPlayer->SetTeamID(2);
        pxPlayer->SetPlayerSlotID(CPlayerSlotID(3));
        pxPlayer->GetAttribs()->SetValue("units", 12);
        // 2.5 differs from the default 1.5 and from the fallback 1, so a value that was really
        // carried over can be told from both.
        pxPlayer->SetPlayerAttackFactor(2.5f);
        pxPlayer->GetPlayerTechTreeDef().EnableFilter("/Filters/B");
        return pxPlayer;
    }

    Bytes Record(CPlayerBase& p_rxPlayer, uint32_t p_dwFlags, bool p_bClear = false)
    {
        // A call without a buffer only returns the size needed. It never clears the filter
        // changes, because p_bClear goes to the writing call alone.
        const int32_t iSize = p_rxPlayer.WriteObjInfo(p_dwFlags, nullptr, 0, false);
        Bytes viBytes(static_cast<size_t>(iSize) + 1, 0xEE);  // one guard byte
        EXPECT_EQ(p_rxPlayer.WriteObjInfo(p_dwFlags, viBytes.data(), iSize, p_bClear), iSize);
        // The extra byte behind the record must still be 0xEE, which shows that the writer stayed
        // within the size it announced.
        EXPECT_EQ(viBytes.back(), 0xEE);
        viBytes.pop_back();
        return viBytes;
    }

    uint32_t Apply(CPlayerBase& p_rxPlayer, const Bytes& p_krRecord)
    {
        return p_rxPlayer.ReadObjInfo(p_krRecord.data(), static_cast<int32_t>(p_krRecord.size()));
    }

    CLogCapture m_xLog;
    CTypedFixKeyMgr m_xKeyMgr;
    modeltest::CTempDir m_xDir;
};

}  // namespace

TEST_F(PlayerBaseTest, ConstructionLeavesThePlayerUnset)
{
    std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
    // -2 is the ID of a player that has none yet; later tests use it to show that an ID was not
    // read.
    EXPECT_EQ(pxPlayer->GetID(), -2);
    EXPECT_FALSE(pxPlayer->GetPlayerSlotID().IsValid());
    EXPECT_EQ(pxPlayer->GetAttribs(), nullptr);
    EXPECT_EQ(pxPlayer->GetScriptObject(), nullptr);
    EXPECT_EQ(pxPlayer->GetClassName(), "CPlayerBase");
    EXPECT_TRUE(CPlayerSlotID(15).IsValid());
    EXPECT_FALSE(CPlayerSlotID(16).IsValid());
}

TEST_F(PlayerBaseTest, FullObjInfoRecordRoundTripsInChunkOrder)
{
    std::unique_ptr<CTestPlayer> pxSource = FilledPlayer();
    const Bytes kviRecord = Record(*pxSource, CPlayerBase::UF_All);
    // Count, then the types in the order 1, 2, 16, 4, 8.
    int32_t aiWords[7];
    std::memcpy(aiWords, kviRecord.data(), sizeof aiWords);
    // The words are the count 5, then type 1 with the ID, type 2 with the slot and type 16 with
    // the team. The attribute and tech-tree chunks follow because their length varies.
    EXPECT_EQ(aiWords[0], 5);
    EXPECT_EQ(aiWords[1], 1);
    EXPECT_EQ(aiWords[3], 2);
    EXPECT_EQ(aiWords[5], 16);
    EXPECT_EQ(aiWords[6], 2);

    const int32_t iIDsBefore = StatCount(CPlayerBase::UF_ID);
    const int32_t iTreeBytesBefore = StatBytes(CPlayerBase::UF_TechTree);
    std::unique_ptr<CTestPlayer> pxTarget = NewPlayer();
    EXPECT_EQ(Apply(*pxTarget, kviRecord), CPlayerBase::UF_All);
    EXPECT_EQ(pxTarget->GetID(), 7);
    EXPECT_EQ(pxTarget->GetTeamID(), 2);
    EXPECT_EQ(pxTarget->GetPlayerSlotID().Get(), 3);
    ASSERT_NE(pxTarget->GetAttribs(), nullptr);
    EXPECT_EQ(pxTarget->GetAttribs()->GetValueInt("units"), 12);
    EXPECT_FLOAT_EQ(pxTarget->GetPlayerAttackFactor(), 2.5f);
    EXPECT_TRUE(pxTarget->GetPlayerTechTreeDef().HasFilter("/Filters/B"));
    // Reading adds to the statistics, and earlier tests may have done so too, so only the
    // difference counts.
    EXPECT_EQ(StatCount(CPlayerBase::UF_ID), iIDsBefore + 1);
    EXPECT_GT(StatBytes(CPlayerBase::UF_TechTree), iTreeBytesBefore);
}

TEST_F(PlayerBaseTest, FlagSelectedRecordsCarryOnlyTheirParts)
{
    const uint32_t kadwFlags[] = {CPlayerBase::UF_ID, CPlayerBase::UF_SlotID | CPlayerBase::UF_TeamID,
                                  CPlayerBase::UF_Attribs, CPlayerBase::UF_TechTree | CPlayerBase::UF_ID};
    for (uint32_t dwFlags : kadwFlags) {
        std::unique_ptr<CTestPlayer> pxSource = FilledPlayer();
        const Bytes kviRecord = Record(*pxSource, dwFlags);
        std::unique_ptr<CTestPlayer> pxTarget = NewPlayer();
        // The result names exactly the parts contained. Parts left out keep their unset values: ID
        // -2, slot -1, no attribute set.
        EXPECT_EQ(Apply(*pxTarget, kviRecord), dwFlags);
        const bool bID = (dwFlags & CPlayerBase::UF_ID) != 0;
        EXPECT_EQ(pxTarget->GetID(), bID ? 7 : -2) << dwFlags;
        EXPECT_EQ(pxTarget->GetPlayerSlotID().Get(), (dwFlags & CPlayerBase::UF_SlotID) != 0 ? 3 : -1) << dwFlags;
        EXPECT_EQ(pxTarget->GetAttribs() != nullptr, (dwFlags & CPlayerBase::UF_Attribs) != 0) << dwFlags;
        EXPECT_EQ(pxTarget->GetPlayerTechTreeDef().HasFilter("/Filters/B"), (dwFlags & CPlayerBase::UF_TechTree) != 0)
            << dwFlags;
    }
}

TEST_F(PlayerBaseTest, RecordWithoutChunksChangesNothing)
{
    std::unique_ptr<CTestPlayer> pxPlayer = FilledPlayer();
    // An empty selection still writes the count word.
    EXPECT_EQ(Record(*pxPlayer, 0), Ints({0}));
    EXPECT_EQ(Apply(*pxPlayer, Ints({0})), 0u);
    EXPECT_EQ(pxPlayer->GetID(), 7);
    EXPECT_NE(pxPlayer->GetAttribs(), nullptr);
}

TEST_F(PlayerBaseTest, AttribSizeMinusOneDeletesTheSetAndALaterChunkMakesANewOne)
{
    std::unique_ptr<CTestPlayer> pxSource = FilledPlayer();
    const Bytes kviAttribs = Record(*pxSource, CPlayerBase::UF_Attribs);
    std::unique_ptr<CTestPlayer> pxPlayer = FilledPlayer();
    const int32_t iInits = pxPlayer->m_iAttribInits;
    EXPECT_EQ(Apply(*pxPlayer, Ints({1, 4, -1})), CPlayerBase::UF_Attribs);
    EXPECT_EQ(pxPlayer->GetAttribs(), nullptr);
    // Without a set the factor falls back to 1, not to the default 1.5, which belongs to the set.
    EXPECT_FLOAT_EQ(pxPlayer->GetPlayerAttackFactor(), 1.0f);

    Bytes viBoth = Ints({2, 4, -1});
    // Skips the first four bytes, the source record's own count, because viBoth already begins
    // with the count 2.
    viBoth.insert(viBoth.end(), kviAttribs.begin() + 4, kviAttribs.end());
    EXPECT_EQ(Apply(*pxPlayer, viBoth), CPlayerBase::UF_Attribs);
    ASSERT_NE(pxPlayer->GetAttribs(), nullptr);
    // One more InitAttribs call shows that the second chunk created a new set after the first had
    // deleted the old one.
    EXPECT_EQ(pxPlayer->m_iAttribInits, iInits + 1);
    EXPECT_EQ(pxPlayer->GetAttribs()->GetValueInt("units"), 12);

    // A player without set writes the size -1 and no data.
    pxPlayer->DoneAttribs();
    EXPECT_EQ(Record(*pxPlayer, CPlayerBase::UF_Attribs), Ints({1, 4, -1}));
}

TEST_F(PlayerBaseTest, UnknownChunkTypeIsLoggedAndTheNextWordReadAsType)
{
    std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
    // 0x40 uses up one of the two announced chunks but has no known length, so nothing is skipped.
    // The next word, 1, is taken as the ID type and 9 as its value.
    EXPECT_EQ(Apply(*pxPlayer, Ints({2, 0x40, 1, 9})), CPlayerBase::UF_ID);
    EXPECT_EQ(pxPlayer->GetID(), 9);
    EXPECT_EQ(m_xLog.Count("unknown chunk type in ObjInfo message: 40"), 1);
}

TEST_F(PlayerBaseTest, RecordsThatDoNotFitStopAtTheBrokenChunk)
{
    struct CCase
    {
        const char* m_pkWhat;
        Bytes m_viRecord;
        uint32_t m_dwMet;
    };
    // Chunks before the broken one stay applied. In the count case the ID 5 is read and the record
    // then ends; the cut value has one byte where four are needed.
    const CCase kaxCases[] = {
        {"empty", Bytes(), 0},
        {"negative count", Ints({-3, 1, 5}), 0},
        {"count beyond the chunks", Ints({3, 1, 5}), CPlayerBase::UF_ID},
        {"cut value", Bytes{1, 0, 0, 0, 2, 0, 0, 0, 7}, 0},
        {"attribute size beyond the data", Ints({2, 1, 5, 4, 1000, 0}), CPlayerBase::UF_ID},
        {"negative attribute size", Ints({1, 4, -7}), 0},
        {"tech-tree size beyond the data", Ints({1, 8, 0x7FFFFFFF}), 0},
    };
    for (const CCase& krCase : kaxCases) {
        std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
        EXPECT_EQ(Apply(*pxPlayer, krCase.m_viRecord), krCase.m_dwMet) << krCase.m_pkWhat;
        // The ID chunk is the only one that can succeed in these cases, so a result other than 0
        // goes with ID 5.
        EXPECT_EQ(pxPlayer->GetID(), krCase.m_dwMet != 0 ? 5 : -2) << krCase.m_pkWhat;
    }
    // A null record is refused whatever its length says.
    EXPECT_EQ(NewPlayer()->ReadObjInfo(nullptr, 4), 0u);
}

TEST_F(PlayerBaseTest, WritingNeedsRoomAndCanSettleTheFilterChanges)
{
    std::unique_ptr<CTestPlayer> pxPlayer = FilledPlayer();
    const int32_t iSize = pxPlayer->WriteObjInfo(CPlayerBase::UF_All, nullptr, 0, true);
    Bytes viBuffer(static_cast<size_t>(iSize));
    // With one byte too few the call returns -1 and leaves the pending filter changes alone,
    // although clearing was asked for. The size query before it did the same.
    EXPECT_EQ(pxPlayer->WriteObjInfo(CPlayerBase::UF_All, viBuffer.data(), iSize - 1, true), -1);
    EXPECT_EQ(pxPlayer->GetPlayerTechTreeDef().GetEnabled().NumEntries(), 1);
    Record(*pxPlayer, CPlayerBase::UF_TechTree, true);
    EXPECT_EQ(pxPlayer->GetPlayerTechTreeDef().GetEnabled().NumEntries(), 0);
    // Clearing empties only the list of changes to send; the filter itself stays enabled.
    EXPECT_TRUE(pxPlayer->GetPlayerTechTreeDef().HasFilter("/Filters/B"));
}

TEST_F(PlayerBaseTest, TechTreeIsEvaluatedAgainOnlyAfterItsDefinitionChanged)
{
    std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
    pxPlayer->GetPlayerTechTree();
    pxPlayer->GetPlayerTechTree();
    // The second call returns the kept tree without another build.
    EXPECT_EQ(pxPlayer->m_iBuilds, 1);
    // A change of the ID does not touch the tech tree, so the count stays at 1.
    pxPlayer->OnChanged(CPlayerBase::UF_ID);
    pxPlayer->GetPlayerTechTree();
    EXPECT_EQ(pxPlayer->m_iBuilds, 1);
    pxPlayer->GetPlayerTechTreeDef().EnableFilter("/Filters/A");
    pxPlayer->GetPlayerTechTree();
    EXPECT_EQ(pxPlayer->m_iBuilds, 2);
    std::unique_ptr<CTestPlayer> pxSource = FilledPlayer();
    // A definition that arrives in a record makes the kept tree outdated, just like a direct
    // EnableFilter.
    Apply(*pxPlayer, Record(*pxSource, CPlayerBase::UF_TechTree));
    pxPlayer->GetPlayerTechTree();
    EXPECT_EQ(pxPlayer->m_iBuilds, 3);
}

TEST_F(PlayerBaseTest, FactorsDefaultToOneWithoutSetOrKey)
{
    std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
    // Without an attribute set there is nowhere to store the value, so the call has no effect and
    // the factor reads 1.
    pxPlayer->SetPlayerDefenseFactor(3.0f);
    EXPECT_FLOAT_EQ(pxPlayer->GetPlayerDefenseFactor(), 1.0f);
    std::unique_ptr<CTestPlayer> pxBare = NewPlayer(false);
    pxBare->Init();
    // This player has a set, but type 0 has no AttackFactor key.
    EXPECT_FLOAT_EQ(pxBare->GetPlayerAttackFactor(), 1.0f);
    std::unique_ptr<CTestPlayer> pxTyped = NewPlayer();
    pxTyped->Init();
    EXPECT_FLOAT_EQ(pxTyped->GetPlayerAttackFactor(), 1.5f);
    pxTyped->SetPlayerDefenseFactor(0.5f);
    EXPECT_FLOAT_EQ(pxTyped->GetPlayerDefenseFactor(), 0.5f);
}

TEST_F(PlayerBaseTest, CanProduceUnitLooksForAVisibleProducer)
{
    std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
    // The list below the unit's class name holds the buildings that can produce it. The object's
    // own tree tells which of them are visible.
    pxPlayer->m_xTree.GetNodeForWrite("RevLookUp/BLDG/hu_warrior/0")->SetValue("Buildings/Barracks");
    pxPlayer->m_xTree.GetNodeForWrite("RevLookUp/BLDG/hu_warrior/1")->SetValue("Buildings/Camp");
    struct CCase
    {
        const char* m_pkPath;
        const char* m_pkVisibility;
        bool m_bCan;
    };
    // One listed building with a visibility other than 0 is enough, even if it is second in the
    // list. The tower is visible but not listed.
    const CCase kaxCases[] = {
        {"Buildings/Camp/visibility", "1", true},
        {"Buildings/Barracks/visibility", "2", true},
        {"Buildings/Camp/visibility", "0", false},
        {"Buildings/Tower/visibility", "1", false},
    };
    for (const CCase& krCase : kaxCases) {
        CPlayerTestObj xObj;
        xObj.m_xTree.GetNodeForWrite(krCase.m_pkPath)->SetValue(krCase.m_pkVisibility);
        EXPECT_EQ(pxPlayer->CanProduceUnit(xObj), krCase.m_bCan) << krCase.m_pkPath << "=" << krCase.m_pkVisibility;
    }
    std::unique_ptr<CTestPlayer> pxNoLookUp = NewPlayer();
    CPlayerTestObj xObj;
    xObj.m_xTree.GetNodeForWrite("Buildings/Camp/visibility")->SetValue("1");
    // Without a list for the class no producer can be found.
    EXPECT_FALSE(pxNoLookUp->CanProduceUnit(xObj));
}

namespace {

// The player saved as chunk "PLYR" of a container in memory.
Bytes SaveToContainer(CPlayerBase& p_rxPlayer, bool& po_rbSaved)
{
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
    pxChunk->SetTag(CFourCC("PLYR"));
    po_rbSaved = p_rxPlayer.SavePlayer(*pxChunk);
    tltest::ByteStream xStream;
    EXPECT_TRUE(xWriter.Write(xStream));
    return xStream.m_viBytes;
}

bool LoadFromContainer(CPlayerBase& p_rxPlayer, const Bytes& p_krBytes)
{
    CMemChannel xChannel;
    xChannel.SetData(static_cast<int32_t>(p_krBytes.size()), p_krBytes.data());
    CUOFFileReader xReader(&xChannel, CUOFFileReader::kiFull, true);
    EXPECT_NE(xReader.GetRoot(), nullptr);
    // EXPECT_NE does not end the function, so the root is tested again before it is used.
    CUOFReadChunk* pxChunk = xReader.GetRoot() != nullptr ? xReader.GetRoot()->FindSubChunk(CFourCC("PLYR")) : nullptr;
    return pxChunk != nullptr && p_rxPlayer.LoadPlayer(xReader, *pxChunk);
}

}  // namespace

TEST_F(PlayerBaseTest, SavedPlayerLoadsBackWithUnitsResetAndInitRun)
{
    CTestScript xSourceScript;
    std::unique_ptr<CTestPlayer> pxSource = FilledPlayer();
    // Set after FilledPlayer has run Init, so this script gets no OnInit call.
    pxSource->SetScriptObject(&xSourceScript);
    pxSource->GetPlayerTechTreeDef().EnableFilter("/Filters/A");
    bool bSaved = false;
    const Bytes kviFile = SaveToContainer(*pxSource, bSaved);
    ASSERT_TRUE(bSaved);

    CTestScript xScript;
    std::unique_ptr<CTestPlayer> pxLoaded = NewPlayer();
    // The script must be in place before loading, since loading runs its OnInit and passes it the
    // saved chunk.
    pxLoaded->SetScriptObject(&xScript);
    ASSERT_TRUE(LoadFromContainer(*pxLoaded, kviFile));
    EXPECT_EQ(pxLoaded->GetID(), 7);
    EXPECT_EQ(pxLoaded->GetTeamID(), 2);
    EXPECT_EQ(pxLoaded->GetPlayerSlotID().Get(), 3);
    EXPECT_EQ(xScript.m_iInits, 1);
    EXPECT_EQ(pxLoaded->m_iAttribInits, 1);
    ASSERT_NE(pxLoaded->GetAttribs(), nullptr);
    // The source had 12 units, but the loaded player starts at 0, while the attack factor next to
    // it keeps its saved 2.5.
    EXPECT_EQ(pxLoaded->GetAttribs()->GetValueInt("units"), 0);
    EXPECT_FLOAT_EQ(pxLoaded->GetPlayerAttackFactor(), 2.5f);
    EXPECT_TRUE(pxLoaded->GetPlayerTechTreeDef().HasFilter("/Filters/A"));
    EXPECT_TRUE(pxLoaded->GetPlayerTechTreeDef().HasFilter("/Filters/B"));
    EXPECT_EQ(xScript.m_vsLoaded, std::vector<std::string>{"hello"});
    // With a script object the class name comes from the script instead of the base class.
    EXPECT_EQ(pxLoaded->GetClassName(), "CMyPlayer");
}

TEST_F(PlayerBaseTest, ScriptFailuresEndSavingAndLoadingWithAWarning)
{
    CTestScript xScript;
    std::unique_ptr<CTestPlayer> pxPlayer = FilledPlayer();
    pxPlayer->SetScriptObject(&xScript);
    xScript.m_bSaveWorks = false;
    bool bSaved = true;
    // The returned bytes are not needed here; only the flag and the warning are checked.
    SaveToContainer(*pxPlayer, bSaved);
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(m_xLog.Count("Error Saving Player Data"), 1);

    xScript.m_bSaveWorks = true;
    // The same player must save properly now, so that the load below fails only because of the
    // script.
    const Bytes kviFile = SaveToContainer(*pxPlayer, bSaved);
    CTestScript xFailing;
    xFailing.m_bLoadWorks = false;
    std::unique_ptr<CTestPlayer> pxLoaded = NewPlayer();
    pxLoaded->SetScriptObject(&xFailing);
    EXPECT_FALSE(LoadFromContainer(*pxLoaded, kviFile));
    EXPECT_EQ(m_xLog.Count("Error Loading Player Data"), 1);
}

TEST_F(PlayerBaseTest, DamagedSavedChunkFailsTheLoad)
{
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
    pxChunk->SetTag(CFourCC("PLYR"));
    CUOFWriteChunk* pxBase = pxChunk->AddSubChunk();
    pxBase->SetTag(CFourCC("base"));
    // One whole word, the 7, and a single byte of the next.
    const uint8_t kaiShort[5] = {7, 0, 0, 0, 2};
    pxBase->SetData(kaiShort, sizeof kaiShort);
    CUOFWriteChunk* pxOther = pxChunk->AddSubChunk();
    pxOther->SetTag(CFourCC("Junk"));
    tltest::ByteStream xStream;
    ASSERT_TRUE(xWriter.Write(xStream));
    std::unique_ptr<CTestPlayer> pxPlayer = NewPlayer();
    EXPECT_FALSE(LoadFromContainer(*pxPlayer, xStream.m_viBytes));
    // The 7 at the start of the damaged chunk is not taken over; the ID stays unset.
    EXPECT_EQ(pxPlayer->GetID(), -2);
    EXPECT_EQ(m_xLog.Count("Player data chunk 'base' is damaged"), 1);
}
