// The fading, wide-screen and bitmap items over the application's screen
// filters: their timing, placing, scroll modes, rows and file forms.
#include "SeqItemRecord.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnItemBmp.h"
#include "clnSeq/clnItemFading.h"
#include "clnSeq/clnItemWideScreen.h"
#include "clnSeq/clnSeqFactory.h"
#include "clnSeq/clnSeqScreenFilters.h"
#include "testing/tlByteStream.h"
#include "testing/tlLogCapture.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// The test host with real filters, a 1024 x 768 desktop and materials
// numbered by name length.
class ItemHost : public SeqHost
{
public:
    // The items reach the screen through this set, so a test can start an item and then read the
    // effect straight from m_xFilters.
    cln::ISeqScreenFilters* GetScreenFilters() override { return &m_xFilters; }
    bool GetScreenSize(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = 1024;
        po_riHeight = 768;
        return true;
    }
    int32_t GetPictureMaterial(const YStr& p_krFile) override
    {
        m_vsMaterials.emplace_back(p_krFile.c_str());
        // The number depends on nothing but the length of the name the item passes, so it also
        // shows which form of the name was asked for: "/Data/pic.dds" has 13 characters and gives
        // 113, "Data/x.dds" has 10 and gives 110.
        return 100 + p_krFile.GetLength();
    }
    cln::CSeqScreenFilters m_xFilters;
    std::vector<std::string> m_vsMaterials;
};

struct ItemBench
{
    explicit ItemBench(double p_fGameTime = 50.0)
    {
        m_xHost.m_xTime.m_fNow = p_fGameTime;
        // Item files lying under this root are stored without it, which the bitmap test relies on.
        m_xHost.m_sDataRoot = "C:/Game";
        m_pxSequence = std::make_unique<CSequence>(p_fGameTime);
    }
    // Items keep their starts in sequence time while the filters run on game time, so the
    // sequence's start time is added here.
    void AtSequenceTime(double p_fTime) { m_xHost.m_xTime.m_fNow = m_pxSequence->GetStartTime() + p_fTime; }
    template <class T>
    T& Add()
    {
        auto pxItem = std::make_unique<T>();
        // The reference is taken before the pointer moves into the sequence. The object stays
        // where it is on the heap, so the reference holds for as long as the sequence keeps the
        // item.
        T& rxItem = *pxItem;
        m_pxSequence->GetGlobalItems().Insert(std::move(pxItem));
        return rxItem;
    }
    ItemHost m_xHost;
    // Declared after the host, so the sequence and its items are destroyed while the host and its
    // filters still exist.
    std::unique_ptr<CSequence> m_pxSequence;
};

}  // namespace

TEST(SeqItemFading, AFadeOutFromHalfDarkReachesBlackAtTheRightTime)
{
    ItemBench xBench;
    CItemFading& rxItem = xBench.Add<CItemFading>();
    EXPECT_EQ(rxItem.GetLength(), 5.0f);
    rxItem.SetStart(3.0f, false);
    rxItem.SetLength(2.0f, false);
    rxItem.SetFadeOut(true);
    CFXSeqFilterFade& rxFade = *xBench.m_xHost.m_xFilters.GetFade();
    // The fade-out goes on from this value instead of starting at 0. 128 of 255 counts as 1.004 s
    // of the 2 s already done, so a start at 3.0 reaches black at about 3.996: not yet at 3.99,
    // but by 4.0.
    rxFade.SetValue(128, false);
    xBench.AtSequenceTime(3.0);
    rxItem.Start(*xBench.m_pxSequence);
    xBench.AtSequenceTime(3.99);
    EXPECT_LT(rxFade.Update(false), 255);
    xBench.AtSequenceTime(4.0);
    EXPECT_EQ(rxFade.Update(false), 255);

    // A seek into a fade-in shows it as far as the time says.
    rxItem.SetFadeOut(false);
    xBench.AtSequenceTime(4.0);
    rxItem.Start(*xBench.m_pxSequence);
    // The item starts at 3 s and lasts 2 s, so at 4 s half is done: 127.5 is cut to 127 and taken
    // from 255. No Update runs in between, so Start itself must set the value.
    EXPECT_EQ(rxFade.GetValue(), 255 - 127);
}

TEST(SeqItemFading, AnyTypeTextButFadeInFadesOutAndTheRecordRoundTrips)
{
    ItemBench xBench;
    CItemFading& rxItem = xBench.Add<CItemFading>();
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 3);
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sValue, YStr("FadeIn"));
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sChoices, YStr("FadeIn\tFadeOut"));
    // The comparison is exact, so "fadein" in lower case and the empty text count as fade-outs
    // too. The flag is cleared before each text so that the row has to set it again.
    for (const char* pkText : {"FadeOut", "fadein", "", "x"}) {
        rxItem.SetFadeOut(false);
        EXPECT_TRUE(pxCtrl->SetProperty(2, YStr(pkText)));
        EXPECT_TRUE(rxItem.GetFadeOut()) << pkText;
    }
    EXPECT_TRUE(pxCtrl->SetProperty(2, YStr("FadeIn")));
    EXPECT_FALSE(rxItem.GetFadeOut());
    // The rows run from 0 to 2, so index 3 is refused even with a text that row 2 would take.
    EXPECT_FALSE(pxCtrl->SetProperty(3, YStr("FadeIn")));
    EXPECT_EQ(rxItem.GetWindowDesc().m_iWindowKind, 8);

    rxItem.SetFadeOut(true);
    const std::vector<uint8_t> viBytes = ItemWritten(rxItem);
    std::unique_ptr<CSeqGlobalItem> pxRead = cln::NewSeqGlobalItem(static_cast<int32_t>(SeqGlobalKind::Fading));
    ASSERT_NE(pxRead, nullptr);
    ASSERT_TRUE(ItemRead(*pxRead, viBytes));
    EXPECT_TRUE(static_cast<CItemFading&>(*pxRead).GetFadeOut());
    // Writing the read item again compares the whole record, including fields that no getter here
    // looks at.
    EXPECT_EQ(ItemWritten(*pxRead), viBytes);
}

TEST(SeqItemWideScreen, BarsComeInOverTheItemFromItsOwnStartAndTheTypeRowSetsOut)
{
    ItemBench xBench;
    CItemWideScreen& rxItem = xBench.Add<CItemWideScreen>();
    EXPECT_EQ(rxItem.GetLength(), 4.0f);
    rxItem.SetStart(2.0f, false);
    CFXSeqFilterWideScreen& rxBars = *xBench.m_xHost.m_xFilters.GetWideScreen();
    // Started late (a seek to 4 s): half in at once.
    xBench.AtSequenceTime(4.0);
    rxItem.Start(*xBench.m_pxSequence);
    // The item runs from 2 s to 6 s, so at 4 s the fraction is (4 - 2) / 4. Past 6 s it stays at 1
    // and the bars remain in place.
    EXPECT_EQ(rxBars.UpdateFraction(), 0.5f);
    xBench.AtSequenceTime(6.0);
    EXPECT_EQ(rxBars.UpdateFraction(), 1.0f);
    xBench.AtSequenceTime(9.0);
    EXPECT_EQ(rxBars.UpdateFraction(), 1.0f);

    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sValue, YStr("16:9 In"));
    // This text matches neither choice, yet the row takes it and selects the outward movement.
    EXPECT_TRUE(pxCtrl->SetProperty(2, YStr("wide")));
    EXPECT_EQ(rxItem.GetType(), CItemWideScreen::kiBarsOut);
    EXPECT_EQ(pxCtrl->GetProperty(2).m_sValue, YStr("16:9 Out"));
    EXPECT_TRUE(xBench.m_pxSequence->IsDirty());
    // Any other stored type moves nothing.
    rxItem.SetType(7);
    xBench.AtSequenceTime(20.0);
    rxItem.Start(*xBench.m_pxSequence);
    EXPECT_EQ(rxBars.UpdateFraction(), 1.0f);
}

TEST(SeqItemBmp, PlacingScrollingAndTheOverlayEntryItOwns)
{
    ItemBench xBench;
    CItemBmp& rxItem = xBench.Add<CItemBmp>();
    rxItem.SetRect(0.1f, 0.1f, 0.1f, 0.1f);
    const SeqBmpPlace xPlace = rxItem.Place(1024, 768);
    // Both offsets are a tenth of the 1024 width, cut to 102; a tenth of the 768 height would be
    // 76. The width is 1024 less two margins of 102.4, cut to 819.
    EXPECT_EQ(xPlace.m_iX, 102);
    EXPECT_EQ(xPlace.m_iY, 102);
    EXPECT_EQ(xPlace.m_iWidth, 819);
    EXPECT_EQ(xPlace.m_iHeight, 589);

    struct Case
    {
        int32_t m_iMode;
        double m_fProgress;
        int32_t m_iX;
        int32_t m_iY;
    };
    // ScrollAt needs the picture's size to know when it is fully off the screen. The zero position
    // given here does not show in the results, whose resting coordinate is the 102 of the item's
    // own margins.
    const SeqBmpPlace xSize = {0, 0, 200, 100};
    // A picture travels from just outside one edge to just outside the other. From left to right X
    // runs from -200 to 1024, so half-way it is -200 + 1224 / 2 = 412. An unknown mode such as 42
    // rests in place like kiStill.
    const Case axCases[] = {
        {CItemBmp::kiStill, 0.5, 102, 102},      {CItemBmp::kiTopBottom, 0.0, 102, -100},
        {CItemBmp::kiTopBottom, 1.0, 102, 768},  {CItemBmp::kiBottomTop, 0.0, 102, 768},
        {CItemBmp::kiBottomTop, 1.0, 102, -100}, {CItemBmp::kiLeftRight, 0.5, 412, 102},
        {CItemBmp::kiRightLeft, 1.0, -200, 102}, {42, 1.0, 102, 102},
    };
    for (const Case& krCase : axCases) {
        rxItem.SetAnimMode(krCase.m_iMode);
        const SeqBmpPlace xAt = rxItem.ScrollAt(krCase.m_fProgress, 1024, 768, xSize);
        EXPECT_EQ(xAt.m_iX, krCase.m_iX) << krCase.m_iMode << " " << krCase.m_fProgress;
        EXPECT_EQ(xAt.m_iY, krCase.m_iY) << krCase.m_iMode << " " << krCase.m_fProgress;
    }

    CFXSeqFilterBitmap& rxFilter = *xBench.m_xHost.m_xFilters.GetBitmap();
    rxItem.SetBitmapFile(YStr("C:/Game/Data/pic.dds"));
    // The data root is cut off but the slash after it stays, and the material is looked up under
    // this shortened name of 13 characters.
    EXPECT_EQ(rxItem.GetFile(), YStr("/Data/pic.dds"));
    EXPECT_EQ(rxItem.GetMaterial(), 100 + 13);
    rxItem.SetAnimMode(CItemBmp::kiLeftRight);
    rxItem.SetStart(1.0f, false);
    rxItem.SetLength(0.0f, false);
    rxItem.Start(*xBench.m_pxSequence);
    // The item's own address is the key of its overlay entry, so each item can change or remove
    // its picture without touching those of others.
    ASSERT_NE(rxFilter.FindBitmap(&rxItem), nullptr);
    // A length of 0 has scrolled through: the picture has left the screen.
    rxItem.Update(*xBench.m_pxSequence, 1.0f);
    EXPECT_EQ(rxFilter.FindBitmap(&rxItem)->m_iX, 1024);
    // Changing the margins while the picture shows must reach the live entry at once, without
    // another Start or Update.
    rxItem.SetRect(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(rxFilter.FindBitmap(&rxItem)->m_iWidth, 1024);
    EXPECT_EQ(rxFilter.FindBitmap(&rxItem)->m_iHeight, 768);
    rxItem.End(*xBench.m_pxSequence);
    EXPECT_EQ(rxFilter.FindBitmap(&rxItem), nullptr);
    // An Update arriving after End must not bring the entry back, or the picture would stay on the
    // screen with nobody left to remove it.
    rxItem.Update(*xBench.m_pxSequence, 2.0f);
    EXPECT_TRUE(rxFilter.GetEntries().empty());
}

TEST(SeqItemBmp, RowsFileNamesAndBothRecordVersions)
{
    tltest::CLogCapture xLog;
    ItemBench xBench;
    CItemBmp& rxItem = xBench.Add<CItemBmp>();
    std::unique_ptr<CItemPropCtrl> pxCtrl = rxItem.NewPropCtrl(nullptr);
    ASSERT_EQ(pxCtrl->GetNumProperties(), 8);
    // The margin and mode rows take their value and still return false, so the result does not
    // tell whether the text was accepted. The file row returns true, even for a name that it
    // refuses.
    EXPECT_FALSE(pxCtrl->SetProperty(3, YStr("0.25")));
    EXPECT_EQ(rxItem.GetTop(), 0.25f);
    EXPECT_EQ(pxCtrl->GetProperty(3).m_sLabel, YStr("top:"));
    EXPECT_EQ(pxCtrl->GetProperty(3).m_sValue, YStr("0.25"));
    EXPECT_FALSE(pxCtrl->SetProperty(6, YStr("RightLeft")));
    EXPECT_EQ(rxItem.GetAnimMode(), CItemBmp::kiRightLeft);
    // An unknown mode name does not keep the earlier RightLeft but falls back to kiStill.
    EXPECT_FALSE(pxCtrl->SetProperty(6, YStr("Sideways")));
    EXPECT_EQ(rxItem.GetAnimMode(), CItemBmp::kiStill);
    EXPECT_EQ(pxCtrl->GetProperty(7).m_iKind, kiPropFile);
    // The value of the file row is a description and a pattern for choosing files, not the item's
    // current file name.
    EXPECT_EQ(pxCtrl->GetProperty(7).m_sValue, YStr("DDS Images,*.dds"));
    EXPECT_TRUE(pxCtrl->SetProperty(7, YStr("Data/x.dds")));
    EXPECT_EQ(rxItem.GetMaterial(), 110);
    EXPECT_FALSE(pxCtrl->SetProperty(8, YStr("1")));
    // A name climbing out of the data root gives no material.
    EXPECT_TRUE(pxCtrl->SetProperty(7, YStr("../x.dds")));
    EXPECT_EQ(rxItem.GetMaterial(), -1);
    EXPECT_TRUE(xLog.Has("bitmap file name refused: '../x.dds'"));

    rxItem.SetBitmapFile(YStr("Data/x.dds"));
    rxItem.SetRect(0.1f, 0.2f, 0.3f, 0.4f);
    const std::vector<uint8_t> viBytes = ItemWritten(rxItem);
    CItemBmp xRead;
    ASSERT_TRUE(ItemRead(xRead, viBytes));
    EXPECT_EQ(xRead.GetRight(), 0.3f);
    EXPECT_EQ(xRead.GetMaterial(), 110);
    EXPECT_EQ(ItemWritten(xRead), viBytes);

    // Version 0: two dropped words and no margins, so full screen.
    std::vector<uint8_t> viOld = ItemWritten(xRead);
    // Counted back from the end: 16 bytes of margins, 15 bytes for the name (a 4-byte word and 11
    // bytes for its ten characters) and two 4-byte words, the first of which holds the version.
    // That is 39 bytes before the end.
    const size_t iKindVersion = viOld.size() - 4 * 4 - (4 + 11) - 4 - 4;
    viOld[iKindVersion] = 0;
    viOld.resize(viOld.size() - 16);
    // The margins make way for the two words of the old form. Their bytes are not zero, so a
    // reader that took them for margins would fail the checks for 0 below.
    viOld.insert(viOld.end(), 8, 0xAB);
    CItemBmp xOld;
    ASSERT_TRUE(ItemRead(xOld, viOld));
    EXPECT_EQ(xOld.GetLeft(), 0.0f);
    EXPECT_EQ(xOld.GetBottom(), 0.0f);
    EXPECT_EQ(xOld.GetFile(), YStr("Data/x.dds"));
    const SeqBmpPlace xFull = xOld.Place(1024, 768);
    EXPECT_EQ(xFull.m_iWidth, 1024);
    EXPECT_EQ(xFull.m_iHeight, 768);
}
