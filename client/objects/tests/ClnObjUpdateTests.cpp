// Server updates of a client object: each section written by the shared
// writers and applied, the reactions by type, the server events, the
// editor's write side, and damaged or hostile records.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjDesc.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemEffectInfo.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemMsgKindStats.h"
#include "zem/zemVisPath.h"
#include "zem/zemMsgRecords.h"
#include "zemPackedIntArc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

using namespace objtest;

namespace {

// Stands in for a loaded graphic description with four link points and no animations. Its answers
// are fixed, so any link id or graphic state a test sees can be traced to the constants here.
class UpdDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(0, 0, 0); }
    Vec3 GetBoxSize() const override { return Vec3(2, 2, 2); }
    int32_t NumLinkPoints() const override { return 4; }
    // The id is the base value plus the point index, so index 2 gives 0x30304B4E. The attached
    // graphics case compares against exactly that number, so changing the base breaks it.
    uint32_t GetLinkPointId(int32_t p_iIndex) const override { return 0x30304B4Cu + static_cast<uint32_t>(p_iIndex); }
    void GetLinkPoint(int32_t, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = Vec3(0, 0, 0);
        po_rxRot = Quat(0, 0, 0, 1);
    }
    int32_t NumAnims() const override { return 0; }
    int32_t GetAnimFrames(int32_t) const override { return 0; }
    int32_t NumParts() const override { return 1; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    bool HasComponentFlag(uint32_t) const override { return false; }
};

// Holds a single graphic set entry. It is found under any name, and by position only as set 0,
// entry 0. It maps to graphic id 7, the only id with a description, so a test that sees id 7 knows
// the entry was resolved here.
class UpdDescSource : public cln::IObjDescSource
{
public:
    UpdDescSource() { m_xEntry.m_sAlias = YStr("Hut"); }
    // The name is ignored, so a lookup by name can't fail in these tests; only the lookup by set
    // and entry can return null.
    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return &m_xEntry; }
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        return p_iSet == 0 && p_iEntry == 0 ? &m_xEntry : nullptr;
    }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return 7; }
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override { return p_iGfxID == 7 ? &m_xDesc : nullptr; }

    ZEM::CGfxSetEntry m_xEntry;
    UpdDesc m_xDesc;
};

// Journals every neighbour an update sets off.
class UpdServices : public ObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xDescs; }
    void StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo) override
    {
        Note(std::string("effect ") + p_krInfo.m_sEffectClass.c_str() + " " + Name(*p_pxOwner));
    }
    void AtmoRefresh(CObj& p_rxObj) override { Note("atmo " + Name(p_rxObj)); }
    // Writes the change mask in decimal and adds " filters" when a tech-tree definition came
    // along. The handle is left out, so a note tells what changed but not on which object.
    void AddObjChange(CClntHndl, uint32_t p_dwChanges, uint32_t, const Vesk::CTechTreeDef* p_pkFilters) override
    {
        Note("change " + std::to_string(p_dwChanges) + (p_pkFilters != nullptr ? " filters" : ""));
    }
    // Only the group named "debug" has subscribers here. A test switches debug texts off by
    // setting m_dwDebugGroups to 0; by default every bit is set.
    uint32_t GetSubscriptionGroupMask(const char* p_pkName) override
    {
        return std::string(p_pkName) == "debug" ? m_dwDebugGroups : 0;
    }
    // The height is cut to a whole number to keep the note easy to match. Handles count up from 1,
    // so the first text of a bench has handle 1 and its removal is noted as "text- 1".
    int32_t AddDebugText(const YStr& p_krText, const Vec3& p_krvPos) override
    {
        Note("text " + std::string(p_krText.c_str()) + " " + std::to_string(static_cast<int32_t>(p_krvPos.z)));
        return ++m_iTexts;
    }
    void RemoveDebugText(int32_t p_iHandle) override { Note("text- " + std::to_string(p_iHandle)); }

    static std::string Name(CObj& p_rxObj) { return p_rxObj.GetName().c_str(); }

    UpdDescSource m_xDescs;
    uint32_t m_dwDebugGroups = ~0u;
    int32_t m_iTexts = 0;
};

// Records the server events that reach the game mode, in order of arrival, as "default" or
// "generic" plus the code. The tests compare the whole list, so an extra, missing or swapped call
// shows.
class UpdEvents : public ObjEvents
{
public:
    bool Evt_OnDefaultSCEvent(CObj*, int32_t p_iCode) override
    {
        m_vsEvents.push_back("default " + std::to_string(p_iCode));
        // Returning false refuses the event, but the call has been recorded by then, so a refused
        // code still appears in the list.
        return p_iCode != m_iRefused;
    }
    void Evt_OnGenericSCEvent(CObj*, int32_t p_iCode) override
    {
        m_vsEvents.push_back("generic " + std::to_string(p_iCode));
    }
    // No test sends code 100, so with this default nothing is refused. A test sets it to the code
    // it wants turned down.
    int32_t m_iRefused = 100;
};

using UpdWriter = std::function<void(YArc&)>;

// A change record: the mask, then what the writer puts after it.
std::vector<uint8_t> UpdRecord(uint32_t p_dwMask, const UpdWriter& p_krWrite)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    ::DoYArc(xArc, p_dwMask);
    p_krWrite(xArc);
    // Checked while the archive should still be open, because after Close the answer would say
    // nothing about how the writing went.
    EXPECT_TRUE(xArc.IsOpen());
    xArc.Close();
    // The bytes are copied out because the channel is local and its buffer ends with this
    // function.
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// Everything one update needs: services, event receiver and object manager. Members are destroyed
// in reverse order, so the manager goes first, while the services it was built on still exist.
// Keep m_xMgr declared after them.
struct UpdBench
{
    UpdBench() { m_xServices.m_xMode.SetEvtInterface(&m_xEvents); }

    TestObj* Add(const char* p_pkType, int32_t p_iSrvHandle, const char* p_pkName)
    {
        // The four-letter type text becomes the integer type code. The type matters, since several
        // tests rely on reactions that differ between ships, buildings, characters and info
        // objects.
        auto* pxObj = new TestObj(CFourCC(p_pkType).GetValue(), p_iSrvHandle);
        m_xMgr.AddObj(pxObj);
        pxObj->SetName(YStr(p_pkName));
        return pxObj;
    }
    // Reads the record into the object; the mask applied goes to po_rdwMask.
    bool Apply(CObj& p_rxObj, const std::vector<uint8_t>& p_krBytes, uint32_t* po_pdwMask = nullptr,
               size_t p_iLength = SIZE_MAX)
    {
        CMemChannel xIn;
        // The default length SIZE_MAX is larger than any record, so the minimum hands over all of
        // it. A smaller length presents the record as if it ended at that byte, which is how the
        // cut test damages it.
        xIn.SetData(static_cast<int32_t>(std::min(p_iLength, p_krBytes.size())), p_krBytes.data());
        YArc xArc;
        xArc.OpenRead(&xIn);
        uint32_t dwMask = 0;
        // The time 100.0 is the same one the writers in this file pass when they encode times, so
        // a time written against it is read back against the same base.
        const bool bWhole = p_rxObj.ApplyUpdate(xArc, dwMask, 100.0);
        if (po_pdwMask != nullptr) {
            *po_pdwMask = dwMask;
        }
        // Taken on failure as well as success, so a caller can compare how far the reader got with
        // the size of the record.
        m_iReadBytes = xArc.GetByteCount();
        return bWhole;
    }

    UpdServices m_xServices;
    UpdEvents m_xEvents;
    CObjMgr m_xMgr{m_xServices};
    int32_t m_iReadBytes = 0;
};

void UpdWriteAttribs(YArc& p_rxArc, const std::vector<std::pair<const char*, int32_t>>& p_krvxInts,
                     const char* p_pkInfo = nullptr)
{
    // The temporary object only lends its attribute set. The delta is written with every bit
    // selected, so each value set here goes into the record.
    TestObj xSource;
    ZEM::CAttribs& rxAttribs = xSource.UseAttribs();
    for (const auto& [pkKey, iValue] : p_krvxInts) {
        rxAttribs.SetValue(YStr(pkKey), iValue);
    }
    // A null text leaves the info key out altogether, which is what the callers that only send
    // numbers rely on.
    if (p_pkInfo != nullptr) {
        rxAttribs.SetValue(YStr("info"), p_pkInfo);
    }
    int32_t iBytes = 0;
    rxAttribs.DoYArcDelta(~0u, p_rxArc, true, iBytes);
}

}  // namespace

// Runs one record per section through a fresh bench. Each row carries the section bit, the
// statistics row it is booked under, a writer and a check. The shared part at the end proves that
// the record was read to its last byte and counted once.
TEST(ObjUpdate, EachSectionFromItsSharedWriterIsAppliedAndCounted)
{
    struct Case
    {
        const char* m_pkName;
        uint32_t m_dwBit;
        int32_t m_iStatRow;
        UpdWriter m_xWrite;
        std::function<void(UpdBench&, TestObj&)> m_xCheck;
    };
    const Case kaxCases[] = {
        {"graphic pair binds and clears", ZEM::UF_Gfx, 14,
         [](YArc& p_rxArc) {
             int32_t iSet = 0, iEntry = 0;
             ::DoYArc(p_rxArc, iSet);
             ::DoYArc(p_rxArc, iEntry);
         },
         [](UpdBench&, TestObj& p_rxObj) {
             // Set 0, entry 0 resolves to id 7 in UpdDescSource. The object had no graphic before,
             // so the id can only come from the record. Binding alone creates no graphic instance.
             EXPECT_EQ(p_rxObj.GetGfxID(), 7);
             EXPECT_FALSE(p_rxObj.HasGfxInstance());
         }},
        {"animation controller", ZEM::UF_Anim, 4,
         [](YArc& p_rxArc) {
             Vesk::CAnimCtrl xCtrl;
             xCtrl.SetStartTime(99.0);
             ZEM::DoAnimCtrlNetwork(p_rxArc, xCtrl, 100.0);
         },
         // It starts after the bench's now: it waits for its time.
         [](UpdBench&, TestObj& p_rxObj) {
             ASSERT_TRUE(p_rxObj.HasGfxInstance());
             EXPECT_TRUE(p_rxObj.GetGfxInstance()->m_bPending);
         }},
        {"attached graphics take the link id of their point", ZEM::UF_LinkInfo, 16,
         [](YArc& p_rxArc) {
             ZEM::CObjLinkList xList;
             // The first link sits on point 2 with no animation, the second has link index 255 and
             // animation 3. Only the first index lies within the four points of the description.
             xList.Add(ZEM::CObjLink{8, 2, -1});
             xList.Add(ZEM::CObjLink{9, 255, 3});
             xList.DoYArc(p_rxArc);
         },
         [](UpdBench&, TestObj& p_rxObj) {
             ASSERT_NE(p_rxObj.GetAttachedGfx(), nullptr);
             const auto& krvxTable = *p_rxObj.GetAttachedGfx();
             ASSERT_EQ(krvxTable.size(), 2u);
             EXPECT_EQ(krvxTable[0].m_iGfxID, 8);
             EXPECT_EQ(krvxTable[0].m_iLinkIndex, 2);
             EXPECT_EQ(krvxTable[0].m_dwLinkId, 0x30304B4Eu);
             // Index 255 names no point, so the link keeps its graphic and animation but its id is
             // 0. For the same reason the pose slots below list only 2.
             EXPECT_EQ(krvxTable[1].m_dwLinkId, 0u);
             EXPECT_EQ(krvxTable[1].m_iAnimIndex, 3);
             EXPECT_EQ(p_rxObj.GetLinkTable()->m_viPoseSlots, std::vector<int32_t>{2});
         }},
        {"inventory", ZEM::UF_Inventory, 22,
         [](YArc& p_rxArc) {
             // The size comes first, then the number of entries, then one guid per entry: here
             // room for 5 and a single guid.
             int32_t aiSizeCount[2] = {5, 1};
             ::DoYArc(p_rxArc, aiSizeCount[0]);
             ::DoYArc(p_rxArc, aiSizeCount[1]);
             p_rxArc.DoData(const_cast<uint8_t*>(MakeObjGuid(7).GetBytes()), CGuid::kiBytes);
         },
         [](UpdBench& p_rxBench, TestObj& p_rxObj) {
             ASSERT_NE(p_rxObj.GetInventory(), nullptr);
             EXPECT_EQ(p_rxObj.GetInventory()->GetSize(), 5);
             // The size is taken over from the record, but the one guid listed does not yet count
             // as content, so the count stays 0.
             EXPECT_EQ(p_rxObj.GetInventory()->Count(), 0);
             EXPECT_TRUE(p_rxBench.m_xServices.Noted("change 2"));
         }},
        {"attribute delta", ZEM::UF_Attribs, 5,
         [](YArc& p_rxArc) {
             UpdWriteAttribs(p_rxArc, {{"level", 6}});
         },
         [](UpdBench& p_rxBench, TestObj& p_rxObj) {
             EXPECT_EQ(p_rxObj.GetAttribs()->GetValueInt("level"), 6);
             EXPECT_TRUE(p_rxBench.m_xServices.Noted("change 4"));
         }},
        {"movement path", ZEM::UF_VisPath, 3,
         [](YArc& p_rxArc) {
             ZEM::CVisualisationPath xPath;
             xPath.Reset(100.0, true);
             xPath.AddPosKey(Vec3(1, 1, 0), 100.0);
             xPath.AddPosKey(Vec3(5, 1, 0), 102.0);
             ZEM::CVisualisationPath::CPartUpdate xPart(xPath);
             // The part spans 100 to 102, which takes in both position keys, so the client's path
             // must come back with two of them.
             xPart.Init(100.0, 102.0);
             xPart.DoYArcNetwork(p_rxArc, 100.0);
         },
         [](UpdBench&, TestObj& p_rxObj) {
             ASSERT_EQ(p_rxObj.GetPaths().NumEntries(), 1);
             EXPECT_EQ(p_rxObj.GetPaths()[0].NumPosKeys(), 2);
         }},
        {"tech-tree filters", ZEM::UF_Techtree, 18,
         [](YArc& p_rxArc) {
             Vesk::CTechTreeDef xDef;
             xDef.DoYArc(p_rxArc);
         },
         [](UpdBench& p_rxBench, TestObj& p_rxObj) {
             EXPECT_TRUE(p_rxObj.HasTechTree());
             // Receiving filters gives the object a tech tree but does not mark it valid. The note
             // must carry mask 32 together with the filters.
             EXPECT_FALSE(p_rxObj.HasState(CObj::kdwStateTechTreeValid));
             EXPECT_TRUE(p_rxBench.m_xServices.Noted("change 32 filters"));
         }},
        {"link record names the parent by its server handle", ZEM::UF_ObjLink, 21,
         [](YArc& p_rxArc) {
             auto pxLink = std::make_unique<cln::CObjLinkRecord>();
             // Server handle 50 belongs to the building the shared part adds before each case. On
             // arrival it is replaced by the client handle of that object, and the parent lists
             // the child in turn.
             pxLink->m_iParent = 50;
             pxLink->m_iLinkIndex = 1;
             cln::CObjLinkRecord::DoYArc(p_rxArc, pxLink);
         },
         [](UpdBench& p_rxBench, TestObj& p_rxObj) {
             const CObj* pkParent = p_rxBench.m_xMgr.GetMirrorObjFromSrvHandle(50);
             ASSERT_NE(p_rxObj.GetLinkRecord(), nullptr);
             EXPECT_EQ(p_rxObj.GetLinkRecord()->m_iParent, pkParent->GetHandle().AsInt());
             EXPECT_EQ(pkParent->GetChildren(), std::vector<CClntHndl>{p_rxObj.GetHandle()});
             EXPECT_FALSE(p_rxObj.IsRideSim());
         }},
        {"group parent and slots", ZEM::UF_Group, 7,
         [](YArc& p_rxArc) {
             // The flags say what follows: bit 1 the parent's guid, bit 2 the sixteen slots. With
             // 3 both are present; the cut test sends 1 and writes the parent alone.
             uint8_t byFlags = 3;
             ::DoYArc(p_rxArc, byFlags);
             p_rxArc.DoData(const_cast<uint8_t*>(MakeObjGuid(1).GetBytes()), CGuid::kiBytes);
             for (uint8_t i = 0; i < 16; ++i) {
                 // Each slot is a guid followed by one byte. Slot i gets guid i + 10 and byte i,
                 // so slot 15 must return guid 25 and the value 15.
                 p_rxArc.DoData(const_cast<uint8_t*>(MakeObjGuid(static_cast<uint8_t>(i + 10)).GetBytes()),
                                CGuid::kiBytes);
                 ::DoYArc(p_rxArc, i);
             }
         },
         [](UpdBench&, TestObj& p_rxObj) {
             EXPECT_TRUE(p_rxObj.HasGroupedParent());
             EXPECT_EQ(p_rxObj.GetGroupedParent(), MakeObjGuid(1));
             CGuid xSlot;
             EXPECT_EQ(p_rxObj.GetGroupSlot(15, xSlot), 15);
             EXPECT_EQ(xSlot, MakeObjGuid(25));
         }},
        {"look-at position", ZEM::UF_LookAt, 20,
         [](YArc& p_rxArc) {
             for (float fValue : {1.0f, 2.0f, 3.0f}) {
                 ::DoYArc(p_rxArc, fValue);
             }
         },
         [](UpdBench&, TestObj& p_rxObj) { EXPECT_EQ(p_rxObj.GetLookAtPos().z, 3.0f); }},
        {"server events", ZEM::UF_SCEvents, 9,
         [](YArc& p_rxArc) {
             ZEM::CObjBase::TSCEventList xEvents;
             xEvents.AddEntry(ZEM::CObjBase::TSCEvent{3, 102.0, 0.0});
             ZEM::CObjBase::DoYArcEvents(p_rxArc, xEvents, 100.0);
         },
         [](UpdBench& p_rxBench, TestObj&) { EXPECT_TRUE(p_rxBench.m_xEvents.m_vsEvents.size() == 1u); }},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        UpdBench xBench;
        xBench.Add("BLDG", 50, "parent");
        TestObj* pxObj = xBench.Add("VHCL", 51, "o");
        pxObj->UseAttribs();
        // The graphic case starts without a graphic so that the record has to bind it. The other
        // cases get one first, as link ids and the animation instance depend on a known
        // description.
        if (krCase.m_dwBit != ZEM::UF_Gfx) {
            pxObj->SetGraphicSetEntry(0, 0);
        }
        const std::vector<uint8_t> viRecord = UpdRecord(krCase.m_dwBit, krCase.m_xWrite);
        // The statistics are shared by the whole process and other tests add to them, so the
        // values are taken before the update and only the difference is checked: one more sample
        // in the section's row, and the record's size added to row 1.
        const int32_t iSamples = ZEM::CMsgKindStats::Get().GetRowSampleCount(krCase.m_iStatRow);
        const int64_t iTotal = ZEM::CMsgKindStats::Get().GetRowSum(1);
        uint32_t dwApplied = 0;
        ASSERT_TRUE(xBench.Apply(*pxObj, viRecord, &dwApplied));
        EXPECT_EQ(dwApplied, krCase.m_dwBit);
        EXPECT_EQ(xBench.m_iReadBytes, static_cast<int32_t>(viRecord.size()));
        krCase.m_xCheck(xBench, *pxObj);
        EXPECT_EQ(ZEM::CMsgKindStats::Get().GetRowSampleCount(krCase.m_iStatRow), iSamples + 1);
        EXPECT_EQ(ZEM::CMsgKindStats::Get().GetRowSum(1), iTotal + static_cast<int64_t>(viRecord.size()));
    }
}

namespace {

// The base part of a record as the shared base writes it.
UpdWriter UpdBase(const std::function<void(ZEM::CObjBase&)>& p_krSet, uint32_t p_dwMask)
{
    // The setter is captured by value. A caller's lambda is turned into a temporary std::function
    // that is gone once this function returns, while the writer may run later.
    return [p_krSet, p_dwMask](YArc& p_rxArc) {
        ZEM::CObjBase xSource;
        p_krSet(xSource);
        // The mask selects which base fields are written. It must match the bits given to
        // UpdRecord, or the reader would look for fields that are not there.
        xSource.DoYArcDelta(p_rxArc, p_dwMask);
    };
}

}  // namespace

TEST(ObjUpdate, APositionUpdateEmptiesThePathsAndOverlays)
{
    UpdBench xBench;
    TestObj* pxObj = xBench.Add("CHTR", 1, "walker");
    // A path and a lean are put in place first, so that the update has something to clear.
    // Afterwards the lean is back at -FLT_MAX, its value for "none", rather than at 0.
    pxObj->SetPath(ZEM::CVisualisationPath());
    pxObj->SetTurnLean(0.5f);
    const auto xSet = [](ZEM::CObjBase& p_rxSource) { p_rxSource.SetPos(3.0f, 4.0f, 0.0f); };
    ASSERT_TRUE(xBench.Apply(*pxObj, UpdRecord(ZEM::UF_PosRot, UpdBase(xSet, ZEM::UF_PosRot))));
    EXPECT_EQ(pxObj->GetPos().y, 4.0f);
    EXPECT_EQ(pxObj->GetPaths().NumEntries(), 0);
    EXPECT_EQ(pxObj->GetTurnLean(), -FLT_MAX);
    EXPECT_TRUE(xBench.m_xServices.Noted("change 1"));
}

TEST(ObjUpdate, AShipWithoutCrewHoldsItsStateLayerUntilCrewAndCaptainBoard)
{
    UpdBench xBench;
    TestObj* pxShip = xBench.Add("SHIP", 1, "ship");
    pxShip->UseAttribs();
    // Builds an attribute record for a ship that needs at least three people on board; a captain
    // of -1 means there is none.
    const auto xCrew = [](int32_t p_iPassengers, int32_t p_iCaptain) {
        return UpdRecord(ZEM::UF_Attribs, [=](YArc& p_rxArc) {
            UpdWriteAttribs(p_rxArc,
                            {{"min_crew_count", 3}, {"cur_passengers", p_iPassengers}, {"captain", p_iCaptain}});
        });
    };
    ASSERT_TRUE(xBench.Apply(*pxShip, xCrew(2, 5)));
    EXPECT_TRUE(pxShip->HasState(CObj::kdwStateNoCrew));
    // The same record again must leave the state set; a repeated update may not toggle it.
    ASSERT_TRUE(xBench.Apply(*pxShip, xCrew(2, 5)));
    EXPECT_TRUE(pxShip->HasState(CObj::kdwStateNoCrew));
    // Three passengers reach the minimum of 3 and captain 5 is aboard, so both conditions hold and
    // the state ends.
    ASSERT_TRUE(xBench.Apply(*pxShip, xCrew(3, 5)));
    EXPECT_FALSE(pxShip->HasState(CObj::kdwStateNoCrew));
    // Without captain the crew does not count.
    ASSERT_TRUE(xBench.Apply(*pxShip, xCrew(4, -1)));
    EXPECT_TRUE(pxShip->HasState(CObj::kdwStateNoCrew));
}

TEST(ObjUpdate, AnInfoObjectShowsItsInfoTextWhileTheDebugGroupIsSubscribed)
{
    UpdBench xBench;
    TestObj* pxInfo = xBench.Add("INFO", 1, "info");
    pxInfo->UseAttribs();
    const auto xInfo = [](const char* p_pkText) {
        return UpdRecord(ZEM::UF_Attribs, [=](YArc& p_rxArc) { UpdWriteAttribs(p_rxArc, {}, p_pkText); });
    };
    ASSERT_TRUE(xBench.Apply(*pxInfo, xInfo("hello")));
    // The 4 is the whole part of the height at which the text was placed. As the first text of
    // this bench it has handle 1, which the object must keep to be able to remove it later.
    EXPECT_TRUE(xBench.m_xServices.Noted("text hello 4"));
    EXPECT_EQ(pxInfo->GetDebugText(), 1);
    ASSERT_TRUE(xBench.Apply(*pxInfo, xInfo("")));
    EXPECT_TRUE(xBench.m_xServices.Noted("text- 1"));
    EXPECT_EQ(pxInfo->GetDebugText(), -1);
    // With no subscribed debug group a new info text is still applied as an attribute, but no
    // debug text is made and the handle stays -1.
    xBench.m_xServices.m_dwDebugGroups = 0;
    ASSERT_TRUE(xBench.Apply(*pxInfo, xInfo("quiet")));
    EXPECT_EQ(pxInfo->GetDebugText(), -1);
}

TEST(ObjUpdate, ADeadCharacterGivesNoSubscriptionChangeAndNoUnitListUpdate)
{
    // With 0 hit points the owner change is applied but neither reported nor passed to the unit
    // list; with 10 both notes must appear.
    for (int32_t iHitPoints : {0, 10}) {
        SCOPED_TRACE(iHitPoints);
        UpdBench xBench;
        TestObj* pxUnit = xBench.Add("CHTR", 1, "unit");
        pxUnit->UseAttribs().SetValue(YStr("hitpoints"), iHitPoints);
        const auto xSet = [](ZEM::CObjBase& p_rxSource) { p_rxSource.SetOwner(0); };
        ASSERT_TRUE(xBench.Apply(*pxUnit, UpdRecord(ZEM::UF_Owner, UpdBase(xSet, ZEM::UF_Owner))));
        EXPECT_EQ(pxUnit->GetOwner(), 0);
        const bool bAlive = iHitPoints > 0;
        // 257 is 256 + 1, two change bits reported in a single call. Two separate calls would not
        // produce this note.
        EXPECT_EQ(xBench.m_xServices.Noted("change 257"), bAlive);
        EXPECT_EQ(xBench.m_xServices.Noted("unit+ " + HandleText(pxUnit->GetHandle())), bAlive);
    }
}

TEST(ObjUpdate, TheBuildBlendFollowsAChangedOrUnfinishedConstructionLevel)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iOldLevel;
        int32_t m_iNewLevel;
        bool m_bBlend;
    };
    // Level 4 counts as finished. The blend runs when the level changes, as from 2 to 4, or when
    // the new level is below 4, as with 1 to 1. Only 4 to 4 needs none.
    const Case kaxCases[] = {
        {"finished and unchanged", 4, 4, false},
        {"finished now", 2, 4, true},
        {"still building", 1, 1, true},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        UpdBench xBench;
        TestObj* pxHall = xBench.Add("BLDG", 1, "hall");
        pxHall->SetGraphicSetEntry(0, 0);
        pxHall->SetConstructLevel(krCase.m_iOldLevel);
        const int32_t iNew = krCase.m_iNewLevel;
        const auto xSet = [iNew](ZEM::CObjBase& p_rxSource) {
            p_rxSource.SetConstructLevel(iNew);
            p_rxSource.SetSelectable(true);
        };
        ASSERT_TRUE(xBench.Apply(*pxHall, UpdRecord(ZEM::UF_Flags, UpdBase(xSet, ZEM::UF_Flags))));
        EXPECT_EQ(pxHall->GetConstructLevel(), iNew);
        const cln::CObjGfxInstance* pkInst = pxHall->GetGfxInstance();
        // An object without an instance counts as not blending, so the finished row passes whether
        // or not an instance was created.
        EXPECT_EQ(pkInst != nullptr && pkInst->m_bBuildBlend, krCase.m_bBlend);
    }
}

TEST(ObjUpdate, ServerEventsAskTheDefaultEventUpToEightThenReact)
{
    struct Case
    {
        int32_t m_iCode;
        int32_t m_iRefused;
        std::vector<std::string> m_vsEvents;
        const char* m_pkJournal;
    };
    // Codes up to 8, negative ones included, go to the default event. Higher codes go to the
    // generic event with 9 taken off, so 9 arrives as 0 and 12 as 3. The second row refuses code
    // 2, and the call is still recorded once.
    const Case kaxCases[] = {
        {2, 100, {"default 2"}, nullptr},
        {2, 2, {"default 2"}, nullptr},
        {8, 100, {"default 8"}, "effect CBuildingHit_01_01 b"},
        {-3, 100, {"default -3"}, nullptr},
        {9, 100, {"generic 0"}, nullptr},
        {12, 100, {"generic 3"}, nullptr},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_iCode);
        UpdBench xBench;
        xBench.m_xEvents.m_iRefused = krCase.m_iRefused;
        TestObj* pxObj = xBench.Add("BLDG", 1, "b");
        ZEM::CObjBase::TSCEventList xEvents;
        // The event is due at 101. The clock is first set to 100, where stepping the pending
        // effects must start nothing, and then to 101, where the building's effect for code 8
        // becomes due.
        xEvents.AddEntry(ZEM::CObjBase::TSCEvent{krCase.m_iCode, 101.0, 0.0});
        // The capture has to exist before the events are handled, or the error for a negative code
        // would be missed.
        tltest::CLogCapture xLog;
        // The building hit waits in the pending list until its time.
        xBench.m_xServices.m_fTime = 100.0;
        pxObj->HandleServerEvents(xEvents);
        xBench.m_xMgr.StepPendingEffects();
        EXPECT_FALSE(xBench.m_xServices.Noted("effect CBuildingHit_01_01 b"));
        xBench.m_xServices.m_fTime = 101.0;
        xBench.m_xMgr.StepPendingEffects();
        EXPECT_EQ(xBench.m_xEvents.m_vsEvents, krCase.m_vsEvents);
        if (krCase.m_pkJournal != nullptr) {
            EXPECT_TRUE(xBench.m_xServices.Noted(krCase.m_pkJournal));
        }
        const bool bInvalid = krCase.m_iCode < 0;
        // Works both ways: the error must appear for -3 and must be absent for every valid code.
        EXPECT_EQ(tltest::CLogCapture::Joined(kiLogError).find("Invalid SC Event: -3") != std::string::npos, bInvalid);
    }
    // An invalid event does not stop the list.
    UpdBench xBench;
    TestObj* pxObj = xBench.Add("CHTR", 1, "c");
    ZEM::CObjBase::TSCEventList xEvents;
    for (int32_t iCode : {-1, 5, 10}) {
        xEvents.AddEntry(ZEM::CObjBase::TSCEvent{iCode, 101.0, 0.0});
    }
    pxObj->HandleServerEvents(xEvents);
    // All three codes arrive in list order. Code 10 shows up as generic 1, by the same offset of
    // 9.
    EXPECT_EQ(xBench.m_xEvents.m_vsEvents, (std::vector<std::string>{"default -1", "default 5", "generic 1"}));
}

TEST(ObjUpdate, TheEditorsRecordReadsBackIntoTheSameObjectState)
{
    UpdBench xBench;
    xBench.m_xServices.m_xMode.m_iKind = cln::IModeView::kiKindLevelEditor;
    TestObj* pxParent = xBench.Add("BLDG", 60, "parent");
    TestObj* pxSource = xBench.Add("VHCL", 61, "source");
    // The copy starts without graphic, links or parent, so whatever it shares with the source at
    // the end must have come through the record.
    TestObj* pxCopy = xBench.Add("VHCL", 62, "copy");
    pxParent->SetGraphicSetEntry(0, 0);
    pxSource->SetGraphicSetEntry(0, 0);
    ASSERT_TRUE(pxSource->LinkGfx(1, YStr("Hut")));
    pxSource->UseAttribs().SetValue(YStr("level"), 6);
    pxCopy->UseAttribs();
    ASSERT_TRUE(pxParent->LinkTo(2, *pxSource));
    pxSource->SetGroupedParentRaw(MakeObjGuid(4));
    pxSource->SetLookAtPos(1.0f, 2.0f, 3.0f);

    const uint32_t dwSections = ZEM::UF_Gfx | ZEM::UF_LinkInfo | ZEM::UF_Attribs | ZEM::UF_Techtree | ZEM::UF_ObjLink |
                                ZEM::UF_Group | ZEM::UF_LookAt;
    const uint32_t dwToClientOnly = ZEM::UF_Anim | ZEM::UF_Inventory | ZEM::UF_VisPath | ZEM::UF_SCEvents;
    uint32_t dwMask = dwSections | dwToClientOnly;
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    // The same function writes and reads; the direction comes from the archive, which is open for
    // writing here. The mask goes in with every wanted bit and comes back holding only the ones
    // written.
    ASSERT_TRUE(pxSource->ApplyUpdate(xArc, dwMask, 100.0));
    xArc.Close();
    // What has no write form leaves the mask, so the record stays readable.
    EXPECT_EQ(dwMask, dwSections);
    const std::vector<uint8_t> viRecord(xOut.GetData(), xOut.GetData() + xOut.GetSize());
    uint32_t dwRead = 0;
    ASSERT_TRUE(xBench.Apply(*pxCopy, viRecord, &dwRead));
    EXPECT_EQ(dwRead, dwSections);
    EXPECT_EQ(xBench.m_iReadBytes, static_cast<int32_t>(viRecord.size()));
    EXPECT_EQ(pxCopy->GetGfxID(), 7);
    ASSERT_NE(pxCopy->GetAttachedGfx(), nullptr);
    EXPECT_EQ((*pxCopy->GetAttachedGfx())[0].m_dwLinkId, (*pxSource->GetAttachedGfx())[0].m_dwLinkId);
    EXPECT_EQ(pxCopy->GetAttribs()->GetValueInt("level"), 6);
    // The parent went out as its server handle and came back as its own.
    ASSERT_NE(pxCopy->GetLinkRecord(), nullptr);
    EXPECT_EQ(pxCopy->GetLinkRecord()->m_iParent, pxParent->GetHandle().AsInt());
    EXPECT_EQ(pxCopy->GetLinkRecord()->m_iLinkIndex, 2);
    // The source was linked by LinkTo and the copy by reading the record, so the parent now has
    // both as children.
    EXPECT_EQ(pxParent->GetChildren().size(), 2u);
    EXPECT_EQ(pxCopy->GetGroupedParent(), MakeObjGuid(4));
    EXPECT_EQ(pxCopy->GetLookAtPos().y, 2.0f);
}

TEST(ObjUpdate, LinkCountsOutsideSixteenRefuseTheRecordAndKeepTheTable)
{
    // Three ways to send a count above 16: just past the limit, the largest value the packed form
    // can hold, and a plain integer whose bytes are not a packed count at all.
    const std::vector<std::pair<const char*, std::function<void(YArc&)>>> kvxCounts = {
        {"17",
         [](YArc& p_rxArc) {
             uint32_t dwCount = 17;
             ZEM::CPackedIntArc(p_rxArc).DoUInt(dwCount, 0);
         }},
        {"largest packed",
         [](YArc& p_rxArc) {
             uint32_t dwCount = ZEM::CPackedIntArc::kdwLimit - 1;
             ZEM::CPackedIntArc(p_rxArc).DoUInt(dwCount, 0);
         }},
        {"int32 -1",
         [](YArc& p_rxArc) {
             int32_t iCount = -1;
             ::DoYArc(p_rxArc, iCount);
         }},
    };
    for (const auto& krCount : kvxCounts) {
        // A lambda can't capture a structured binding under clang 14.
        const std::function<void(YArc&)>& krWriteCount = krCount.second;
        SCOPED_TRACE(krCount.first);
        UpdBench xBench;
        TestObj* pxObj = xBench.Add("VHCL", 1, "o");
        pxObj->SetGraphicSetEntry(0, 0);
        // Gives the object a table of one link at index 3. A refused record must leave it exactly
        // so, neither emptied nor partly overwritten.
        ASSERT_TRUE(pxObj->LinkGfx(3, YStr("Hut")));
        const std::vector<uint8_t> viRecord = UpdRecord(ZEM::UF_LinkInfo | ZEM::UF_LookAt, [&](YArc& p_rxArc) {
            krWriteCount(p_rxArc);
            // 54 bytes, enough for 17 links of three bytes with three left over. The reader can't
            // run out of data, so the refusal must come from the count itself.
            for (int32_t i = 0; i < 17 * 3 + 3; ++i) {
                uint8_t byJunk = 1;
                ::DoYArc(p_rxArc, byJunk);
            }
        });
        tltest::CLogCapture xLog;
        uint32_t dwApplied = ~0u;
        EXPECT_FALSE(xBench.Apply(*pxObj, viRecord, &dwApplied));
        EXPECT_EQ(dwApplied, 0u);
        ASSERT_NE(pxObj->GetAttachedGfx(), nullptr);
        ASSERT_EQ(pxObj->GetAttachedGfx()->size(), 1u);
        EXPECT_EQ((*pxObj->GetAttachedGfx())[0].m_iLinkIndex, 3);
        // The look-at section follows the damaged one in the same record. Once a section is
        // refused its end is unknown, so nothing behind it may be applied.
        EXPECT_EQ(pxObj->GetLookAtPos().x, 0.0f);
        EXPECT_TRUE(tltest::CLogCapture::Has("ApplyUpdate: damaged LinkInfo section of 'o'"));
    }
}

TEST(ObjUpdate, ALinkThatWouldCloseALoopIsDroppedLikeOneToAnUnknownParent)
{
    UpdBench xBench;
    TestObj* pxA = xBench.Add("VHCL", 1, "a");
    TestObj* pxB = xBench.Add("VHCL", 2, "b");
    // Builds a record whose only content is a link to the parent with the given server handle.
    const auto xLinkTo = [](int32_t p_iParent) {
        return UpdRecord(ZEM::UF_ObjLink, [=](YArc& p_rxArc) {
            auto pxLink = std::make_unique<cln::CObjLinkRecord>();
            pxLink->m_iParent = p_iParent;
            cln::CObjLinkRecord::DoYArc(p_rxArc, pxLink);
        });
    };
    tltest::CLogCapture xLog;
    // Object a now hangs under b. The next record asks for b under a, which would close the loop,
    // so it is dropped. The update still reports success, because the record itself was read
    // whole.
    ASSERT_TRUE(xBench.Apply(*pxA, xLinkTo(2)));
    ASSERT_NE(pxA->GetLinkRecord(), nullptr);
    ASSERT_TRUE(xBench.Apply(*pxB, xLinkTo(1)));
    EXPECT_EQ(pxB->GetLinkRecord(), nullptr);
    EXPECT_TRUE(pxA->GetChildren().empty());
    EXPECT_TRUE(tltest::CLogCapture::Has("ApplyUpdate: 'b' would become its own parent, link dropped"));
    // An object naming itself as parent is the shortest loop and is dropped in the same way.
    ASSERT_TRUE(xBench.Apply(*pxB, xLinkTo(2)));
    EXPECT_EQ(pxB->GetLinkRecord(), nullptr);
    // A parent the client lacks: the object stays unlinked, and a later
    // record moves a linked object off its old parent.
    ASSERT_TRUE(xBench.Apply(*pxA, xLinkTo(77)));
    EXPECT_EQ(pxA->GetLinkRecord(), nullptr);
    EXPECT_TRUE(pxB->GetChildren().empty());
}

TEST(ObjUpdate, ARecordCutAtEveryByteAppliesOnlyTheWholeSectionsBeforeTheCut)
{
    // Every section after the base, each end offset noted.
    const uint32_t dwMask = ZEM::UF_Name | ZEM::UF_Gfx | ZEM::UF_LinkInfo | ZEM::UF_Attribs | ZEM::UF_ObjLink |
                            ZEM::UF_Group | ZEM::UF_LookAt | ZEM::UF_SCEvents;
    // Must list the bits in the order the writer below emits the sections, because entry i is
    // matched with end offset i.
    const uint32_t kadwOrder[] = {ZEM::UF_Name,    ZEM::UF_Gfx,   ZEM::UF_LinkInfo, ZEM::UF_Attribs,
                                  ZEM::UF_ObjLink, ZEM::UF_Group, ZEM::UF_LookAt,   ZEM::UF_SCEvents};
    std::vector<int32_t> viEnds;
    const std::vector<uint8_t> viRecord = UpdRecord(dwMask, [&viEnds](YArc& p_rxArc) {
        UpdBase([](ZEM::CObjBase& p_rxSource) { p_rxSource.SetName(YStr("renamed")); }, ZEM::UF_Name)(p_rxArc);
        viEnds.push_back(p_rxArc.GetByteCount());
        int32_t aiPair[2] = {0, 0};
        ::DoYArc(p_rxArc, aiPair[0]);
        ::DoYArc(p_rxArc, aiPair[1]);
        viEnds.push_back(p_rxArc.GetByteCount());
        ZEM::CObjLinkList xList;
        xList.Add(ZEM::CObjLink{8, 1, 2});
        xList.DoYArc(p_rxArc);
        viEnds.push_back(p_rxArc.GetByteCount());
        // Two values, so that a cut between them would show if the delta were applied piece by
        // piece: level must stay 1 and rank must be absent until the whole section is there.
        UpdWriteAttribs(p_rxArc, {{"level", 9}, {"rank", 2}});
        viEnds.push_back(p_rxArc.GetByteCount());
        auto pxLink = std::make_unique<cln::CObjLinkRecord>();
        pxLink->m_iParent = 50;
        pxLink->m_vOffset = Vec3(1, 2, 3);
        cln::CObjLinkRecord::DoYArc(p_rxArc, pxLink);
        viEnds.push_back(p_rxArc.GetByteCount());
        uint8_t byGroup = 1;
        ::DoYArc(p_rxArc, byGroup);
        p_rxArc.DoData(const_cast<uint8_t*>(MakeObjGuid(3).GetBytes()), CGuid::kiBytes);
        viEnds.push_back(p_rxArc.GetByteCount());
        for (float fValue : {5.0f, 6.0f, 7.0f}) {
            ::DoYArc(p_rxArc, fValue);
        }
        viEnds.push_back(p_rxArc.GetByteCount());
        ZEM::CObjBase::TSCEventList xEvents;
        xEvents.AddEntry(ZEM::CObjBase::TSCEvent{12, 101.0, 0.0});
        xEvents.AddEntry(ZEM::CObjBase::TSCEvent{4, 102.0, 0.0});
        ZEM::CObjBase::DoYArcEvents(p_rxArc, xEvents, 100.0);
        viEnds.push_back(p_rxArc.GetByteCount());
    });
    // The offsets count from the start of the archive and so include the mask. If the last one
    // equals the record's size, they can be compared directly with the cut lengths.
    ASSERT_EQ(viEnds.back(), static_cast<int32_t>(viRecord.size()));
    tltest::CLogCapture xLog;
    // Runs from an empty record up to and including the full size, so the last round is the
    // undamaged one. A new bench each time keeps an earlier round's state from hiding a section
    // that was not applied.
    for (size_t iCut = 0; iCut <= viRecord.size(); ++iCut) {
        SCOPED_TRACE(iCut);
        UpdBench xBench;
        xBench.Add("BLDG", 50, "parent");
        TestObj* pxObj = xBench.Add("VHCL", 1, "o");
        pxObj->UseAttribs().SetValue(YStr("level"), 1);
        uint32_t dwExpected = 0;
        // A section counts as whole when its end is at or before the cut, so a cut exactly on a
        // boundary still includes it. A cut inside the mask leaves the expected set empty.
        for (size_t i = 0; i < viEnds.size() && viEnds[i] <= static_cast<int32_t>(iCut); ++i) {
            dwExpected |= kadwOrder[i];
        }
        uint32_t dwApplied = ~0u;
        // Only the full length may report success. A cut on a section boundary fails too, since
        // the mask still promises the sections after it.
        EXPECT_EQ(xBench.Apply(*pxObj, viRecord, &dwApplied, iCut), iCut == viRecord.size());
        ASSERT_EQ(dwApplied, dwExpected);
        const auto xHas = [dwApplied](uint32_t p_dwBit) { return (dwApplied & p_dwBit) != 0; };
        EXPECT_EQ(pxObj->GetName() == YStr("renamed"), xHas(ZEM::UF_Name));
        EXPECT_EQ(pxObj->GetGfxID() == 7, xHas(ZEM::UF_Gfx));
        EXPECT_EQ(pxObj->GetAttachedGfx() != nullptr, xHas(ZEM::UF_LinkInfo));
        EXPECT_EQ(pxObj->GetAttribs()->GetValueInt("level"), xHas(ZEM::UF_Attribs) ? 9 : 1);
        EXPECT_EQ(pxObj->GetAttribs()->ContainsKey("rank") && pxObj->GetAttribs()->GetValueInt("rank") == 2,
                  xHas(ZEM::UF_Attribs));
        EXPECT_EQ(pxObj->GetLinkRecord() != nullptr, xHas(ZEM::UF_ObjLink));
        EXPECT_EQ(pxObj->HasGroupedParent(), xHas(ZEM::UF_Group));
        EXPECT_EQ(pxObj->GetLookAtPos().x == 5.0f, xHas(ZEM::UF_LookAt));
        // Both events or none: a cut after the first event must not let it fire alone.
        EXPECT_EQ(xBench.m_xEvents.m_vsEvents.size(), xHas(ZEM::UF_SCEvents) ? 2u : 0u);
    }
}
