// The sound, light and particle windows on a track of the real window
// manager over a real object manager: the marker each holds, its light
// type, and the marker following the bar's selection and the item's edits.
#include "SeqEditorRig.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnItemCtrlKinds.h"
#include "clnSeq/clnPropCtrl.h"

#include <gtest/gtest.h>

using seqtest::EditorRig;

namespace {

// Ground for the particle marker: the mode has a landscape.
struct MarkerGround : ZEM::IVisPathHeights
{
    float GetGroundHeight(float, float) const override { return 0.0f; }
    float GetSeaLevel() const override { return 0.0f; }
};

// Two items of a kind on one track at y 50 with 4 pixels per frame: the
// first at 1 s (bar x 100..), the second at 3 s (x 300..).
template <class TItem>
struct MarkerBench
{
    explicit MarkerBench(const char* p_pkTrack)
    {
        m_xRig.m_xHost.m_pkHeights = &m_xGround;
        EXPECT_TRUE(m_xDir.Write("Data/Base/Scripts/Game/sequencer/particles.txt",
                                 "Root {\n\tFire = 'fx_fire' {\n\t\tBig = 'fx_bigfire'\n\t}\n}\n"));
        cln::CSeqParticleData::Get().Forget();
        m_pxFirst = Add(1.0f, p_pkTrack);
        m_pxSecond = Add(3.0f, p_pkTrack);
        m_pxTrack = m_xRig.AddGlobalTrack(p_pkTrack);
        m_pxTrack->SetSequence(m_xRig.m_pxSequence.get());
    }
    ~MarkerBench() { cln::CSeqParticleData::Get().Forget(); }
    TItem* Add(float p_fStart, const char* p_pkTrack)
    {
        auto pxItem = std::make_unique<TItem>();
        TItem* pxKept = pxItem.get();
        pxKept->SetStart(p_fStart, false);
        pxKept->SetLength(1.0f, false);
        pxKept->SetTrackId(cln::SeqCodeOf(p_pkTrack));
        m_xRig.m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
        return pxKept;
    }
    CItemCtrl* Window(const TItem* p_pkItem) const { return m_pxTrack->FindItemWindow(*p_pkItem); }
    static void Click(int32_t p_iX)
    {
        EditorRig::Press(p_iX, 60);
        EditorRig::Release(p_iX, 60);
    }
    bool InManager(const CObj* p_pkObj) const
    {
        return p_pkObj != nullptr && m_xObjMgr.GetObj(p_pkObj->GetGuid()) == p_pkObj;
    }

    objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    MarkerGround m_xGround;
    EditorRig m_xRig;
    tltest::CTempDir& m_xDir = m_xRig.m_xRoot;
    CGlobalTrack* m_pxTrack = nullptr;
    TItem* m_pxFirst = nullptr;
    TItem* m_pxSecond = nullptr;
};

}  // namespace

TEST(SeqItemCtrlMarker, TheSoundMarkerFollowsTheSelectionAndTheTypeRow)
{
    MarkerBench<CItemSound> xBench("Snd1");
    xBench.m_pxFirst->SetType(CItemSound::kiPositional);
    xBench.m_pxFirst->SetPosition(Vec3(7.0f, 8.0f, 9.0f));
    CItemCtrl* pxWindow = xBench.Window(xBench.m_pxFirst);
    ASSERT_NE(pxWindow, nullptr);
    CObj* pxMarker = pxWindow->GetMarkerObj();
    ASSERT_NE(pxMarker, nullptr);
    EXPECT_EQ(xBench.m_pxFirst->GetActorObj(), pxMarker);
    EXPECT_FALSE(xBench.InManager(pxMarker));

    xBench.Click(110);
    ASSERT_TRUE(pxWindow->IsSelected());
    EXPECT_TRUE(xBench.InManager(pxMarker));
    EXPECT_EQ(pxMarker->GetPos().y, 8.0f);
    pxMarker->SetPos(1.0f, 2.0f, 3.0f);
    pxWindow->ObjectMoved();
    EXPECT_EQ(xBench.m_pxFirst->GetPosition().z, 3.0f);
    // Selecting the other bar takes the marker out of the world.
    xBench.Click(310);
    EXPECT_FALSE(pxWindow->IsSelected());
    EXPECT_FALSE(xBench.InManager(pxMarker));

    // The type row shows and hides the marker of the selected window.
    xBench.Click(110);
    CPropCtrl* pxRows = pxWindow->GetPropCtrl();
    ASSERT_NE(pxRows, nullptr);
    EXPECT_TRUE(pxRows->SetProperty(3, YStr("Global")));
    EXPECT_FALSE(xBench.InManager(pxMarker));
    EXPECT_EQ(xBench.m_pxFirst->GetActorObj(), nullptr);
    EXPECT_TRUE(pxRows->SetProperty(3, YStr("3D")));
    EXPECT_TRUE(xBench.InManager(pxMarker));
    // A global item's bar selected shows no marker.
    CItemCtrl* pxGlobal = xBench.Window(xBench.m_pxSecond);
    xBench.Click(310);
    ASSERT_TRUE(pxGlobal->IsSelected());
    EXPECT_FALSE(xBench.InManager(pxGlobal->GetMarkerObj()));
}

TEST(SeqItemCtrlMarker, TheLightWindowKeepsItsTypeNamesTheBarAndShowsTheMarker)
{
    MarkerBench<CItemLight> xBench("Lgt1");
    CItemCtrl* pxWindow = xBench.Window(xBench.m_pxFirst);
    ASSERT_NE(pxWindow, nullptr);
    // A new item takes the window's type: point.
    YStr sType;
    EXPECT_TRUE(pxWindow->GetAttrib(YStr("light_type"), sType));
    EXPECT_EQ(sType, YStr("pos"));
    EXPECT_EQ(pxWindow->GetLabel(), YStr("Light pos"));
    EXPECT_TRUE(pxWindow->SetAttrib(YStr("light_type"), YStr("spot")));
    EXPECT_EQ(pxWindow->GetLabel(), YStr("Light spot"));
    std::unique_ptr<Weve::CTrackElement> pxCopy(pxWindow->Copy());
    EXPECT_TRUE(pxCopy->GetAttrib(YStr("light_type"), sType));
    EXPECT_EQ(sType, YStr("spot"));
    EXPECT_EQ(pxCopy->GetWidth(), pxWindow->GetWidth());

    CObj* pxMarker = pxWindow->GetMarkerObj();
    ASSERT_NE(pxMarker, nullptr);
    EXPECT_EQ(xBench.m_pxFirst->GetActorObj(), pxMarker);
    xBench.m_pxFirst->SetPos(Vec3(1.0f, 2.0f, 3.0f));
    xBench.Click(110);
    EXPECT_TRUE(xBench.InManager(pxMarker));
    EXPECT_EQ(pxMarker->GetPos().z, 3.0f);
    pxMarker->SetPos(4.0f, 5.0f, 6.0f);
    pxWindow->ObjectMoved();
    EXPECT_EQ(xBench.m_pxFirst->GetPos().x, 4.0f);
    xBench.Click(310);
    EXPECT_FALSE(xBench.InManager(pxMarker));
    EXPECT_TRUE(xBench.InManager(xBench.Window(xBench.m_pxSecond)->GetMarkerObj()));
}

TEST(SeqItemCtrlMarker, TheParticleMarkerStaysRegisteredAndTakesTheChosenType)
{
    MarkerBench<CItemParticle> xBench("Prt1");
    CItemCtrl* pxWindow = xBench.Window(xBench.m_pxFirst);
    ASSERT_NE(pxWindow, nullptr);
    CObj* pxMarker = pxWindow->GetMarkerObj();
    ASSERT_NE(pxMarker, nullptr);
    EXPECT_TRUE(xBench.InManager(pxMarker));
    EXPECT_EQ(xBench.m_pxFirst->GetActorObj(), pxMarker);

    // Choosing a type dresses the marker at once, selected or not.
    xBench.m_pxFirst->SetOwner(3);
    CPropCtrl* pxRows = pxWindow->GetPropCtrl();
    ASSERT_NE(pxRows, nullptr);
    EXPECT_TRUE(pxRows->SetProperty(4, YStr("Fire")));
    EXPECT_EQ(pxMarker->GetName(), YStr("Fire"));
    EXPECT_EQ(pxMarker->GetOwner(), 3);

    xBench.Click(110);
    ASSERT_TRUE(pxWindow->IsSelected());
    pxMarker->SetPos(2.0f, 0.0f, 0.0f);
    pxMarker->SetRot(0.0f, 1.0f, 0.0f, 0.0f);
    pxWindow->ObjectMoved();
    pxWindow->ObjectRotated();
    EXPECT_EQ(xBench.m_pxFirst->GetPos().x, 2.0f);
    EXPECT_EQ(xBench.m_pxFirst->GetRot().y, 1.0f);
    xBench.Click(310);
    EXPECT_FALSE(pxWindow->IsSelected());
    EXPECT_TRUE(xBench.InManager(pxMarker));
}
