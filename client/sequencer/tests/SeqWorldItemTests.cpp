// The light and particle items and the marker parts of their windows over
// a real object manager: the objects they make and delete, their
// attributes, rows, the particle data and the markers' selection.
#include "SeqFakeObjs.h"
#include "SeqItemRecord.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnItemParticle.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnSeqMarkers.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yPropDB.h"
#include "zem/zemAttribs.h"
#include "zem/zemObjClassMgrBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace seqtest;

namespace {

// The light keys of the attribute definitions.
const char* const kpkLightKeys = R"(Root {
	categories = 'misc'
	LGHT {
		attribs {
			type { type = 'string' }
			diffuse { type = 'string' }
			specular { type = 'string' }
			ambient { type = 'string' }
			range { type = 'float' }
			attenuation_const { type = 'float' }
			attenuation_linear { type = 'float' }
			attenuation_squared { type = 'float' }
			inner_cone { type = 'float' }
			outer_cone { type = 'float' }
		}
	}
}
)";

// Its class manager holds the light key definitions above, so the lights made in these tests have
// attributes whose values can be read back by name.
class WorldServices : public objtest::ObjServices
{
public:
    WorldServices()
    {
        // Runs while the bench builds its members, so the definitions are in place before the
        // object manager is made from these services.
        CPropDB xDB;
        EXPECT_TRUE(xDB.LoadFromString(kpkLightKeys).IsOk());
        m_xClasses.GetKeyMgr().LoadFromDB(xDB, "attribs_def.txt");
    }
    ZEM::CObjClassMgrBase* GetClassMgr() override { return &m_xClasses; }
    ZEM::CObjClassMgrBase m_xClasses;
};

// The camera looks at (4, 5, 6); selections are noted.
class WorldHost : public SeqHost
{
public:
    // New light and particle items are expected at the point looked at, (4, 5, 6), without any
    // position being set. The two points differ in every coordinate, so an item that took the
    // first one, (0, 0, 50), would fail the position checks.
    bool GetViewCamera(Vesk::CCameraParams& po_rxCamera) override
    {
        po_rxCamera.Set(Vec3(0.0f, 0.0f, 50.0f), Vec3(4.0f, 5.0f, 6.0f));
        return true;
    }
    // Calls are kept in order as prefix plus object name, so a test can compare the whole list or
    // look at the last entry alone.
    void SelectOnly(CObj& p_rxObj) override { m_vsSelection.push_back("only " + Name(p_rxObj)); }
    void Unselect(CObj& p_rxObj) override { m_vsSelection.push_back("remove " + Name(p_rxObj)); }
    // With the flag cleared there is no terrain, and the particle marker part then makes no
    // marker.
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return m_bLandscape ? &m_xGround : nullptr; }
    static std::string Name(const CObj& p_krObj) { return p_krObj.GetName().c_str(); }

    struct Ground : ZEM::IVisPathHeights
    {
        float GetGroundHeight(float, float) const override { return 0.0f; }
        float GetSeaLevel() const override { return 0.0f; }
    } m_xGround;
    bool m_bLandscape = true;
    std::vector<std::string> m_vsSelection;
};

// A window whose light part answers "light_type" and the marker.
struct LightWindow : SeqWindow
{
    explicit LightWindow(SeqJournal& p_rxJournal) : SeqWindow(p_rxJournal) {}
    // Both attribute calls go straight to the marker part, which is how an item bound to this
    // window reads or sets the light type.
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override
    {
        return m_xPart.SetAttrib(p_krKey, p_krValue);
    }
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override
    {
        return m_xPart.GetAttrib(p_krKey, po_rsValue);
    }
    // The override is const, but the marker is handed out as a changeable object, hence the cast
    // on the member.
    CObj* GetMarkerObj() const override { return const_cast<cln::CSeqLightMarker&>(m_xPart).GetMarker().GetObj(); }
    cln::CSeqLightMarker m_xPart;
};

// Effects "fx_fire" and "fx_bigfire" have the 50-frame animation "anim".
class ParticleObjs : public FakeObjs
{
public:
    // An index of 0 or more means the animation exists, -1 that it does not. "fx_sparks" gets -1
    // here and so serves as the effect that starts no animation.
    int32_t FindAliasAnim(const YStr& p_krAlias, const YStr& p_krName) const override
    {
        const bool bAnimated = p_krAlias == YStr("fx_fire") || p_krAlias == YStr("fx_bigfire");
        return bAnimated && p_krName == YStr("anim") ? 2 : -1;
    }
    // Each call becomes one line of handle, name, mode and frame, such as "12 anim 3 0" for handle
    // 12, so a single comparison checks all four and the number of calls.
    void SetAnim(CClntHndl p_xObj, const YStr& p_krName, int32_t p_iMode, int32_t p_iFrame) override
    {
        m_vsAnims.push_back(std::to_string(p_xObj.AsInt()) + " " + p_krName.c_str() + " " + std::to_string(p_iMode) +
                            " " + std::to_string(p_iFrame));
    }
    std::vector<std::string> m_vsAnims;
};

// Member order matters. The object manager is built from the services declared before it, and the
// sequence comes last, so it is destroyed first and its items go while manager, services and host
// still exist.
struct WorldBench
{
    WorldBench()
    {
        m_pxSequence = std::make_unique<CSequence>(0.0);
        m_pxSequence->SetLength(20.0);
    }
    template <class T>
    T& Add(float p_fStart, float p_fLength)
    {
        auto pxItem = std::make_unique<T>();
        // Taken before the move, which leaves the pointer null. The sequence owns the item from
        // then on, and the reference is good for as long as the sequence keeps it.
        T& rxItem = *pxItem;
        rxItem.SetStart(p_fStart, false);
        rxItem.SetLength(p_fLength, false);
        m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
        return rxItem;
    }
    // Sets the host's clock to an absolute time, lets the sequence start and end items for it, and
    // then clears out the objects they gave up. Without the last step, deleted objects would stay
    // in the manager as marked ones.
    void PlayTo(double p_fTime)
    {
        m_xHost.m_xTime.m_fNow = p_fTime;
        m_pxSequence->Update();
        m_xObjMgr.ProcessDeletions();
    }
    // The live objects of the type code.
    int32_t Count(uint32_t p_dwType) const
    {
        int32_t iCount = 0;
        for (int32_t i = 0; i < m_xObjMgr.NumObjects(); ++i) {
            const CObj* pkObj = m_xObjMgr.GetObjByID(i);
            // The null test comes first because an index may have no object. The whole condition
            // adds 0 or 1, and objects already marked for deletion add 0 even before the manager
            // removes them.
            iCount += pkObj != nullptr && pkObj->GetType() == p_dwType && !pkObj->HasState(CObj::kdwStateDeleting);
        }
        return iCount;
    }

    WorldHost m_xHost;
    // Graphic sets that know every alias but "unknown_gfx".
    ParticleObjs m_xObjs;
    WorldServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    std::unique_ptr<CSequence> m_pxSequence;
};

}  // namespace

TEST(SeqItemLight, TheTypeComesFromTheWindowOrGoesToItAndSetsTheRows)
{
    WorldBench xBench;
    CItemLight& rxItem = xBench.Add<CItemLight>(0.0f, 1.0f);
    EXPECT_EQ(rxItem.GetType(), CItemLight::kiUnset);
    EXPECT_EQ(rxItem.GetPos().x, 4.0f);
    EXPECT_EQ(rxItem.GetPos().z, 6.0f);
    SeqJournal xJournal;
    LightWindow xSpot(xJournal);
    xSpot.SetAttrib(YStr("light_type"), YStr("spot"));
    // The item is still unset, so the type flows from the window to the item. The window must
    // therefore have its type before this call.
    rxItem.SetCtrl(&xSpot);
    EXPECT_EQ(rxItem.GetType(), CItemLight::kiSpot);
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(&xSpot);
    // A spot light has no ambient row: range sits at row 4 and the outer cone, at row 9, is the
    // last of the ten.
    ASSERT_EQ(pxCtrl->GetNumProperties(), 10);
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sLabel, YStr("range:"));
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sChoices, YStr("0.00\t100.00\t1.00"));
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sValue, YStr("30.00"));
    EXPECT_EQ(pxCtrl->GetProperty(9).m_sLabel, YStr("outer cone:"));
    EXPECT_EQ(pxCtrl->GetProperty(2).m_iKind, kiPropColor);
    // The row text carries all four colour parts, while the light's "diffuse" attribute holds the
    // first three, "239 208 38".
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sChoices, YStr("239 208 38 255"));
    // The windows are locals declared after the bench and are destroyed before the item. Unbinding
    // keeps the item from holding a pointer to a window that is gone.
    rxItem.SetCtrl(nullptr);

    // A typed item gives its type to the window.
    rxItem.SetType(CItemLight::kiDirectional);
    LightWindow xOther(xJournal);
    rxItem.SetCtrl(&xOther);
    EXPECT_EQ(xOther.m_xPart.GetLabel(), YStr("Light dir"));
    // The row object was made while the item was a spot light, yet it follows the item's present
    // type: ten rows then, four for a directional light, nine for a point light.
    EXPECT_EQ(pxCtrl->GetNumProperties(), 4);
    rxItem.SetType(CItemLight::kiPoint);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 9);
    // A point light has ambient at row 4, which moves range down to row 5. Code that addresses
    // rows by number has to know the type first.
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sLabel, YStr("ambient"));
    EXPECT_EQ(pxCtrl->GetProperty(8).m_sLabel, YStr("attn. squared:"));
    rxItem.SetCtrl(nullptr);

    // Read with type 2: the window it is bound to turns "Light dir".
    CItemLight xRead;
    ASSERT_EQ(ItemRead(xRead, ItemWritten(rxItem)), YArc::kiReading);
    // Changing the type of the item just read and writing it again gives a record whose type
    // differs from the window's default. A label of "Light dir" can then come from the record
    // alone.
    xRead.SetType(CItemLight::kiDirectional);
    const std::vector<uint8_t> viDir = ItemWritten(xRead);
    CItemLight xFromFile;
    ASSERT_EQ(ItemRead(xFromFile, viDir), YArc::kiReading);
    LightWindow xThird(xJournal);
    xFromFile.SetCtrl(&xThird);
    EXPECT_EQ(xThird.m_xPart.GetLabel(), YStr("Light dir"));
    xFromFile.SetCtrl(nullptr);
    for (const char* pkText : {"pos", "spot", "dir", "sun"}) {
        xThird.SetAttrib(YStr("light_type"), YStr(pkText));
        YStr sBack;
        EXPECT_TRUE(xThird.GetAttrib(YStr("light_type"), sBack));
        // "sun" is no light type and falls back to "pos". It follows "dir" in the list, so the
        // result also shows that the earlier type is not simply kept.
        EXPECT_EQ(sBack, YStr(std::string(pkText) == "sun" ? "pos" : pkText));
    }
    YStr sOther;
    // The light part does not answer keys other than its own, and says so by returning false.
    EXPECT_FALSE(xThird.GetAttrib(YStr("text"), sOther));
}

TEST(SeqItemLight, EachStartMakesAFreshLightAndNeverLeavesTwo)
{
    WorldBench xBench;
    CItemLight& rxItem = xBench.Add<CItemLight>(1.0f, 2.0f);
    rxItem.SetType(CItemLight::kiSpot);
    xBench.m_pxSequence->Play();
    // The item covers 1.0 to 3.0, so 1.5 falls inside it and the later 3.5 past its end.
    xBench.PlayTo(1.5);
    ASSERT_EQ(xBench.Count(CObjMgr::kdwTypeLight), 1);
    const CObj* pkFirst = rxItem.GetLightObj();
    ASSERT_NE(pkFirst, nullptr);
    // Copied by value, because the object is deleted at 3.5 and the pointer must not be used after
    // that. A GUID also tells the lights apart if the new one lands at the same address.
    const CGuid xFirst = pkFirst->GetGuid();
    EXPECT_EQ(pkFirst->GetPos().y, 5.0f);
    ZEM::CAttribs* pxAttribs = pkFirst->GetAttribs();
    ASSERT_NE(pxAttribs, nullptr);
    EXPECT_EQ(pxAttribs->GetValue(YStr("type")), YStr("spot"));
    EXPECT_EQ(pxAttribs->GetValue(YStr("diffuse")), YStr("239 208 38"));
    EXPECT_EQ(pxAttribs->GetValueFloat(YStr("attenuation_linear")), 0.25f);
    xBench.PlayTo(3.5);
    EXPECT_EQ(xBench.Count(CObjMgr::kdwTypeLight), 0);
    EXPECT_EQ(rxItem.GetLightObj(), nullptr);
    // Seeking back into the item: a new light.
    xBench.m_pxSequence->SetTime(2.0, false);
    xBench.PlayTo(2.0);
    ASSERT_EQ(xBench.Count(CObjMgr::kdwTypeLight), 1);
    EXPECT_NE(rxItem.GetLightObj()->GetGuid(), xFirst);
    // A second start replaces it.
    rxItem.Start(*xBench.m_pxSequence);
    // The second start leaves the earlier light marked for deletion. This removes it, so one light
    // is left in the manager itself.
    xBench.m_xObjMgr.ProcessDeletions();
    EXPECT_EQ(xBench.Count(CObjMgr::kdwTypeLight), 1);
    // The manager emptied: the item lets go of the stale handle.
    xBench.m_xObjMgr.DeleteAllObjs();
    EXPECT_EQ(rxItem.GetLightObj(), nullptr);
    // Both calls run with no light in the world. The item has to store the colour and end without
    // reaching for the deleted object.
    rxItem.SetColor(CItemLight::kiDiffuse, YColor(1, 2, 3, 255));
    rxItem.End(*xBench.m_pxSequence);
}

TEST(SeqItemLight, RowsChangeTheRunningLightAndTheMarker)
{
    WorldBench xBench;
    CItemLight& rxItem = xBench.Add<CItemLight>(0.0f, 5.0f);
    SeqJournal xJournal;
    LightWindow xWindow(xJournal);
    rxItem.SetCtrl(&xWindow);
    // The item was never typed and took this from a fresh window, whose part starts as a point
    // light.
    ASSERT_EQ(rxItem.GetType(), CItemLight::kiPoint);
    EXPECT_EQ(rxItem.GetActorObj(), xWindow.GetMarkerObj());
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(&xWindow);
    rxItem.Start(*xBench.m_pxSequence);
    // The one call has to reach three places: the item's colour, the running light and the
    // window's marker. The result is false although the change was applied.
    EXPECT_FALSE(pxCtrl->SetProperty(2, YStr("255 0 0 255")));
    EXPECT_EQ(rxItem.GetLightObj()->GetAttribs()->GetValue(YStr("diffuse")), YStr("255 0 0"));
    EXPECT_EQ(rxItem.GetColor(CItemLight::kiDiffuse).GetARGB(), 0xffff0000u);
    EXPECT_EQ(xWindow.GetMarkerObj()->GetAttribs()->GetValue(YStr("diffuse")), YStr("255 0 0"));
    // Parts held to 0..255.
    pxCtrl->SetProperty(3, YStr("300 -5 128 999"));
    // 300 is cut to 255, -5 raised to 0, 128 stays and 999 is cut to 255. With the fourth part as
    // alpha on top, that is ff, ff, 00, 80.
    EXPECT_EQ(rxItem.GetColor(CItemLight::kiSpecular).GetARGB(), 0xffff0080u);
    pxCtrl->SetProperty(5, YStr("42.5"));
    EXPECT_EQ(rxItem.GetLightObj()->GetAttribs()->GetValueFloat(YStr("range")), 42.5f);
    // These texts parse as floats but are not finite. The row must ignore them and leave the
    // earlier 42.5, since such a range could not be brought back into bounds by comparing.
    for (const char* pkText : {"inf", "nan", "-inf"}) {
        pxCtrl->SetProperty(5, YStr(pkText));
        EXPECT_EQ(rxItem.GetValue(CItemLight::kiRange), 42.5f) << pkText;
    }
    rxItem.SetCtrl(nullptr);
}

TEST(SeqMarker, TheLightMarkerJoinsTheManagerWhileSelectedAndMovesTheItem)
{
    WorldBench xBench;
    CItemLight& rxItem = xBench.Add<CItemLight>(0.0f, 5.0f);
    rxItem.SetType(CItemLight::kiPoint);
    rxItem.Start(*xBench.m_pxSequence);
    // Held by pointer so that the test can destroy the part while its marker is still registered.
    auto pxPart = std::make_unique<cln::CSeqLightMarker>();
    cln::CSeqMarker& rxMarker = pxPart->GetMarker();
    CObj* pxObj = rxMarker.GetObj();
    ASSERT_NE(pxObj, nullptr);
    EXPECT_EQ(pxObj->GetName(), YStr("DummyLightObj"));
    EXPECT_EQ(pxObj->GetType(), CObjMgr::kdwTypeLight);
    EXPECT_FALSE(rxMarker.IsRegistered());
    // Cleared first, so that the 255 found after selecting must have been set by Select.
    pxObj->SetVisibleMask(0);

    pxPart->Select(rxItem);
    EXPECT_TRUE(rxMarker.IsRegistered());
    EXPECT_EQ(xBench.m_xObjMgr.GetObj(pxObj->GetGuid()), pxObj);
    EXPECT_EQ(pxObj->GetVisibleMask(), 255);
    EXPECT_EQ(pxObj->GetPos().x, 4.0f);
    EXPECT_EQ(xBench.m_xHost.m_vsSelection, (std::vector<std::string>{"only DummyLightObj"}));
    EXPECT_EQ(pxObj->GetAttribs()->GetValue(YStr("type")), YStr("pos"));

    pxObj->SetPos(10.0f, 11.0f, 12.0f);
    // The position travels from the marker to the item and on to the running light, which is why
    // the item was started before.
    pxPart->ObjectMoved(rxItem);
    EXPECT_EQ(rxItem.GetPos().x, 10.0f);
    EXPECT_EQ(rxItem.GetLightObj()->GetPos().y, 11.0f);

    pxPart->Deselect();
    EXPECT_FALSE(rxMarker.IsRegistered());
    EXPECT_EQ(xBench.m_xObjMgr.GetObj(pxObj->GetGuid()), nullptr);
    EXPECT_EQ(xBench.m_xHost.m_vsSelection.back(), "remove DummyLightObj");
    // Deselecting takes the object out of the manager without destroying it. The part still owns
    // it and can register the same object at the next selection.
    EXPECT_EQ(rxMarker.GetObj(), pxObj);

    // A copy keeps the light type; deleting a registered marker goes
    // through the manager.
    pxPart->SetAttrib(YStr("light_type"), YStr("spot"));
    EXPECT_EQ(pxPart->Copy()->GetLabel(), YStr("Light spot"));
    pxPart->Select(rxItem);
    // Read before the part goes, since the object pointer may not be used afterwards. The GUID can
    // still be looked up and must then find nothing.
    const CGuid xMarker = pxObj->GetGuid();
    pxPart.reset();
    xBench.m_xObjMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xObjMgr.GetObj(xMarker), nullptr);
}

TEST(SeqMarker, TheSoundMarkerShowsOnlyForPositionalSoundsAndSurvivesTheManager)
{
    WorldBench xBench;
    CItemSound& rxItem = xBench.Add<CItemSound>(0.0f, 5.0f);
    cln::CSeqSoundMarker xPart;
    CObj* pxObj = xPart.GetMarker().GetObj();
    EXPECT_EQ(pxObj->GetName(), YStr("DummySoundObj"));
    // The item's actor object: the marker of a positional item's window.
    struct SoundWindow : SeqWindow
    {
        using SeqWindow::SeqWindow;
        CObj* GetMarkerObj() const override { return m_pxMarker; }
        CObj* m_pxMarker = nullptr;
    };
    SeqJournal xJournal;
    SoundWindow xWindow(xJournal);
    xWindow.m_pxMarker = pxObj;
    rxItem.SetCtrl(&xWindow);
    // A new sound item is not positional, so it offers no actor object even though its window has
    // a marker.
    EXPECT_EQ(rxItem.GetActorObj(), nullptr);
    rxItem.SetType(CItemSound::kiPositional);
    EXPECT_EQ(rxItem.GetActorObj(), pxObj);
    rxItem.SetCtrl(nullptr);
    rxItem.SetType(CItemSound::kiGlobal);
    xPart.Select(rxItem);
    // For a global sound, Select leaves the marker out of the manager. The same call registers it
    // once the type is positional.
    EXPECT_FALSE(xPart.GetMarker().IsRegistered());
    rxItem.SetType(CItemSound::kiPositional);
    rxItem.SetPosition(Vec3(7.0f, 8.0f, 9.0f));
    xPart.Select(rxItem);
    ASSERT_TRUE(xPart.GetMarker().IsRegistered());
    EXPECT_EQ(pxObj->GetPos().x, 7.0f);
    pxObj->SetPos(1.0f, 2.0f, 3.0f);
    xPart.ObjectMoved(rxItem);
    EXPECT_EQ(rxItem.GetPosition().z, 3.0f);
    // The manager deletes everything (a level change): the part does not
    // touch the object again.
    xBench.m_xObjMgr.DeleteAllObjs();
    // The registered marker was destroyed with the manager's other objects, and the part notices.
    // The local object pointer is stale from here on.
    EXPECT_EQ(xPart.GetMarker().GetObj(), nullptr);
    xPart.Deselect();
    // With no object left there is no position to copy, so the item keeps the (1, 2, 3) it got
    // from the earlier move.
    xPart.ObjectMoved(rxItem);
    EXPECT_EQ(rxItem.GetPosition().z, 3.0f);
}

namespace {

// A key's value is the effect class and its children are the next level of choices. "length" is a
// setting and not a level, so Smoke offers nothing below it.
const char* const kpkParticles = "Root {\n"
                                 "\tFire = 'fx_fire' {\n"
                                 "\t\tBig = 'fx_bigfire'\n"
                                 "\t\tSmall = 'unknown_gfx'\n"
                                 "\t}\n"
                                 "\tSmoke = 'fx_smoke' {\n"
                                 "\t\tlength = '3'\n"
                                 "\t}\n"
                                 "\tSparks = 'fx_sparks'\n"
                                 "}\n";

// A data root with the particle data, loaded afresh.
struct ParticleBench : WorldBench
{
    // The order counts: the file is written and the data root set before any item exists, because
    // the first item loads the data. Passing false leaves the file out to test a failed load.
    explicit ParticleBench(bool p_bData = true)
    {
        if (p_bData) {
            EXPECT_TRUE(m_xDir.Write("Data/Base/Scripts/Game/sequencer/particles.txt", kpkParticles));
        }
        m_xHost.m_sDataRoot = m_xDir.Path().generic_string().c_str();
        cln::CSeqParticleData::Get().Forget();
    }
    // The data is shared by all items in the process and can gain levels during a test, such as
    // "Ghost". Dropping it keeps them from reaching the next test.
    ~ParticleBench() { cln::CSeqParticleData::Get().Forget(); }
    tltest::CTempDir m_xDir{"seqparticle"};
};

}  // namespace

TEST(SeqItemParticle, TypeRowsWalkTheDataLevelsAndTheChoiceSetsTheLength)
{
    ParticleBench xBench;
    CItemParticle& rxItem = xBench.Add<CItemParticle>(0.0f, 1.0f);
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    // Four fixed rows plus one for the first type level. Each further level with something to
    // offer adds a row.
    ASSERT_EQ(pxCtrl->GetNumProperties(), 5);
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sLabel, YStr("Pos"));
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sChoices, YStr("[4 5 6]"));
    EXPECT_EQ(pxCtrl->GetProperty(3).m_sLabel, YStr("owner:"));
    EXPECT_EQ(pxCtrl->GetProperty(3).m_sChoices, YStr("-1\t7\t1"));
    // "length" never shows up as a choice, and the placeholder is listed for as long as the level
    // has no choice made.
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sChoices, YStr("select type\tFire\tSmoke\tSparks\t"));
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sValue, YStr("select type"));
    // An empty type starts nothing.
    rxItem.Start(*xBench.m_pxSequence);
    EXPECT_EQ(xBench.m_xObjMgr.NumObjects(), 0);

    EXPECT_TRUE(pxCtrl->SetProperty(4, YStr("Fire")));
    EXPECT_EQ(rxItem.GetType(), YStr("Fire"));
    // The item was added with length 1. Fire's effect has an animation and the length becomes 2.
    // Small's graphic set is unknown, and choosing it brings the length back to 1 instead of
    // leaving Fire's.
    EXPECT_EQ(rxItem.GetLength(), 2.0f);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 6);
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sValue, YStr("Fire"));
    EXPECT_EQ(pxCtrl->GetProperty(5).m_sChoices, YStr("select type\tBig\tSmall\t"));
    EXPECT_TRUE(pxCtrl->SetProperty(5, YStr("Small")));
    EXPECT_EQ(rxItem.GetType(), YStr("Fire/Small"));
    EXPECT_EQ(rxItem.GetLength(), 1.0f);
    EXPECT_EQ(pxCtrl->GetNumProperties(), 6);
    // Once the level is chosen the placeholder is gone from its list. Small has no children, so
    // the row count stays at six.
    EXPECT_EQ(pxCtrl->GetProperty(5).m_sChoices, YStr("Big\tSmall\t"));
    // A choice at the first level drops the deeper ones.
    EXPECT_TRUE(pxCtrl->SetProperty(4, YStr("Smoke")));
    EXPECT_EQ(rxItem.GetType(), YStr("Smoke"));
    // Its only child is "length": no row for a next level.
    EXPECT_EQ(pxCtrl->GetNumProperties(), 5);
    // With five rows the last index is 4. Setting row 5 is refused and changes nothing that the
    // test has to undo.
    EXPECT_FALSE(pxCtrl->SetProperty(5, YStr("select type")));
    // Levels the data lacks are added empty: nothing to offer below them.
    rxItem.SetType(YStr("Ghost/Deep"));
    ASSERT_EQ(pxCtrl->GetNumProperties(), 6);
    // The added level joins the loaded data itself and so appears beside the real choices. Four
    // fixed rows and two levels make six.
    EXPECT_EQ(pxCtrl->GetProperty(4).m_sChoices, YStr("Fire\tSmoke\tSparks\tGhost\t"));
    EXPECT_EQ(pxCtrl->GetProperty(5).m_sChoices, YStr("Deep\t"));

    // The row displays its value as "[4 5 6]" but also takes numbers separated by commas.
    EXPECT_TRUE(pxCtrl->SetProperty(2, YStr("1,2,3")));
    EXPECT_EQ(rxItem.GetPos().y, 2.0f);
    EXPECT_TRUE(pxCtrl->SetProperty(3, YStr("5")));
    EXPECT_EQ(rxItem.GetOwner(), 5);
}

TEST(SeqItemParticle, StartMakesTheEffectObjectAndAnUnknownClassIsLoggedEachTime)
{
    ParticleBench xBench;
    tltest::CLogCapture xLog;
    CItemParticle& rxItem = xBench.Add<CItemParticle>(0.0f, 2.0f);
    rxItem.SetType(YStr("Fire/Big"));
    rxItem.SetOwner(3);
    rxItem.SetRot(Quat(0.0f, 0.0f, 0.6f, 0.8f));
    rxItem.Start(*xBench.m_pxSequence);
    const CObj* pkObj = rxItem.GetEffectObj();
    ASSERT_NE(pkObj, nullptr);
    EXPECT_EQ(pkObj->GetPos().x, 4.0f);
    EXPECT_EQ(pkObj->GetRot().z, 0.6f);
    EXPECT_EQ(pkObj->GetOwner(), 3);
    // The list holds exactly one line, so a start sets the animation once, with mode 3 from frame
    // 0.
    EXPECT_EQ(xBench.m_xObjs.m_vsAnims,
              (std::vector<std::string>{std::to_string(pkObj->GetHandle().AsInt()) + " anim 3 0"}));
    rxItem.SetPos(Vec3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(pkObj->GetPos().x, 9.0f);
    rxItem.Start(*xBench.m_pxSequence);
    xBench.m_xObjMgr.ProcessDeletions();
    // Starting again replaces the effect. One object remains, and the pointer taken above no
    // longer refers to a live one.
    EXPECT_EQ(xBench.m_xObjMgr.NumObjects(), 1);
    rxItem.End(*xBench.m_pxSequence);
    xBench.m_xObjMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xObjMgr.NumObjects(), 0);

    // An effect without "anim" starts none.
    rxItem.SetType(YStr("Sparks"));
    // The two starts of Fire/Big have left their lines here, which would hide whether Sparks adds
    // one.
    xBench.m_xObjs.m_vsAnims.clear();
    rxItem.Start(*xBench.m_pxSequence);
    EXPECT_NE(rxItem.GetEffectObj(), nullptr);
    EXPECT_TRUE(xBench.m_xObjs.m_vsAnims.empty());
    rxItem.Reset();

    rxItem.SetType(YStr("Fire/Small"));
    rxItem.Start(*xBench.m_pxSequence);
    rxItem.Start(*xBench.m_pxSequence);
    EXPECT_EQ(rxItem.GetEffectObj(), nullptr);
    int32_t iLines = 0;
    for (const std::string& krText : tltest::CLogCapture::Texts(CItemParticle::kpkChannel)) {
        iLines += krText == "Sequence Particle has no GFX. GraphicSetEntry for Class: 'unknown_gfx' not found!";
    }
    // One line for each of the two failed starts: the message is not held back after the first.
    EXPECT_EQ(iLines, 2);
}

TEST(SeqItemParticle, TheDataLoadsOnceAndOlderRecordsKeepTheirDefaults)
{
    ParticleBench xBench(false);
    // Capture has to begin before the first item is made, since making it triggers the load. The
    // second item must not try again, hence the single message.
    tltest::CLogCapture xLog;
    CItemParticle xFirst;
    CItemParticle xSecond;
    const std::vector<std::string> vsTexts = tltest::CLogCapture::Texts(CItemParticle::kpkChannel);
    ASSERT_EQ(vsTexts.size(), 1u);
    EXPECT_NE(vsTexts[0].find("can't load particle data file '"), std::string::npos);
    // The message is matched in two pieces because the path between them lies in a temporary
    // directory.
    EXPECT_NE(vsTexts[0].find("/Data/Base/Scripts/Game/sequencer/particles.txt'"), std::string::npos);

    // Version 0: type and position only.
    xFirst.SetType(YStr("Fire"));
    xFirst.SetRot(Quat(0.0f, 0.6f, 0.0f, 0.8f));
    xFirst.SetOwner(4);
    std::vector<uint8_t> viBytes = ItemWritten(xFirst);
    // The kind version follows the 32 bytes of the base record.
    ASSERT_EQ(viBytes[32], 2u);
    viBytes[32] = 0;
    // Drops what version 0 lacks from the end: four rotation floats of 4 bytes and the 4-byte
    // owner, 20 bytes in all.
    viBytes.resize(viBytes.size() - 4 * 4 - 4);
    CItemParticle xOld;
    ASSERT_EQ(ItemRead(xOld, viBytes), YArc::kiReading);
    EXPECT_EQ(xOld.GetType(), YStr("Fire"));
    // The defaults are the unrotated quaternion and owner -1. The source item had w 0.8, y 0.6 and
    // owner 4, so values leaking in from its record would show.
    EXPECT_EQ(xOld.GetRot().w, 1.0f);
    EXPECT_EQ(xOld.GetRot().y, 0.0f);
    EXPECT_EQ(xOld.GetOwner(), -1);
    // An item read from an old record is written in the current version, so the 20 bytes are back.
    EXPECT_EQ(ItemWritten(xOld).size(), ItemWritten(xFirst).size());
}

TEST(SeqMarker, TheParticleMarkerShowsTheFirstLevelsEffect)
{
    ParticleBench xBench;
    CItemParticle& rxItem = xBench.Add<CItemParticle>(0.0f, 2.0f);
    xBench.m_xHost.m_bLandscape = false;
    // Without terrain the part has no marker at all, so callers must test the pointer before using
    // it.
    EXPECT_EQ(cln::CSeqParticleMarker().GetMarker(), nullptr);
    xBench.m_xHost.m_bLandscape = true;
    cln::CSeqParticleMarker xPart;
    ASSERT_NE(xPart.GetMarker(), nullptr);
    // Unlike the light marker, this one is in the manager from the start, before any selection,
    // and Deselect leaves it there.
    EXPECT_TRUE(xPart.GetMarker()->IsRegistered());
    CObj* pxObj = xPart.GetMarker()->GetObj();
    // The root has no value: no known class, the marker keeps its state.
    xPart.UpdateMarker(rxItem);
    EXPECT_EQ(pxObj->GetName(), YStr(""));
    rxItem.SetType(YStr("Fire/Big"));
    rxItem.SetOwner(2);
    xPart.UpdateMarker(rxItem);
    xPart.Select(rxItem);
    // The type is "Fire/Big", yet the marker takes its name from the first level, "Fire".
    EXPECT_EQ(pxObj->GetName(), YStr("Fire"));
    EXPECT_EQ(pxObj->GetGfxEntryIndex(), 7);
    EXPECT_EQ(pxObj->GetPos().z, 6.0f);
    EXPECT_EQ(pxObj->GetOwner(), 2);
    EXPECT_EQ(xBench.m_xHost.m_vsSelection, (std::vector<std::string>{"only Fire"}));
    pxObj->SetPos(1.0f, 1.0f, 1.0f);
    pxObj->SetRot(0.0f, 0.0f, 1.0f, 0.0f);
    xPart.ObjectMoved(rxItem);
    // Position and rotation come back through separate calls, and each has to be made for its part
    // of the change to reach the item.
    xPart.ObjectRotated(rxItem);
    EXPECT_EQ(rxItem.GetPos().x, 1.0f);
    EXPECT_EQ(rxItem.GetRot().z, 1.0f);
    xPart.Deselect();
    EXPECT_TRUE(xPart.GetMarker()->IsRegistered());
    EXPECT_EQ(xBench.m_xHost.m_vsSelection.back(), "remove Fire");
}
