// Sequence cameras: keys set, removed, copied and sorted by the editor, the
// selected key's rows, imported camera files, turning and moving a path,
// the camera's record and its rows, and playback through the records.
#include "ClnObjAnimTestSupport.h"
#include "SeqCameraSupport.h"
#include "clnSeq/clnItemCamera.h"
#include "clnSeq/clnPropCtrl.h"
#include "testing/tlLogCapture.h"
#include "yem/yFourCC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace seqcamtest;

namespace {

// Each component is checked with EXPECT_NEAR, so one wrong axis does not hide the others and the
// calling test goes on. The default tolerance suits values that are stored or shifted. Callers
// pass a wider one where a position has been turned, placed at a link point or interpolated.
void CamExpectVec(const Vec3& p_krvValue, float p_fX, float p_fY, float p_fZ, float p_fTolerance = 1e-5f)
{
    EXPECT_NEAR(p_krvValue.x, p_fX, p_fTolerance);
    EXPECT_NEAR(p_krvValue.y, p_fY, p_fTolerance);
    EXPECT_NEAR(p_krvValue.z, p_fZ, p_fTolerance);
}

// Turns the stored ticks into editor frames, so the tests compare the frames they asked for. The
// step loses detail: ticks 1 and 2 both come out as frame 1.
std::vector<int32_t> CamFrames(const std::vector<cln::SCamPosKey>& p_krvKeys)
{
    std::vector<int32_t> viFrames;
    for (const cln::SCamPosKey& krKey : p_krvKeys) {
        viFrames.push_back(CSeqCamera::KeyFrame(krKey.m_iTime));
    }
    return viFrames;
}

// The track number goes into m_iKind: 0 is the position track, 1 rotation and 2 the field of view.
// Code that takes an entry must cope with other numbers too, which the removal test tries with 7.
SeqKeyEntry CamEntry(int32_t p_iTrack, int32_t p_iFrame, const char* p_pkText = "")
{
    SeqKeyEntry xEntry;
    xEntry.m_iKind = p_iTrack;
    xEntry.m_iFrame = p_iFrame;
    xEntry.m_sText = p_pkText;
    return xEntry;
}

}  // namespace

TEST(SeqCameraKeys, FramesOfTicksAndKindNames)
{
    struct
    {
        // A frame is two ticks, and an odd tick count rounds up, so 3 ticks give frame 2. The top
        // of the 16-bit range is the exception: 65535 gives 32767, where rounding up would give
        // 32768.
        uint16_t m_iTicks;
        int32_t m_iFrame;
    } const kaxCases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {50, 25}, {65535, 32767}};
    for (const auto& krCase : kaxCases) {
        EXPECT_EQ(CSeqCamera::KeyFrame(krCase.m_iTicks), krCase.m_iFrame) << krCase.m_iTicks;
    }
    // "Spline" is also the beginning of "SplineBez", so a parser that accepted a matching prefix
    // would mix up kinds 8 and 9. A kind without a name still yields printable text.
    EXPECT_EQ(cln::CamInterpParse("SplineBez"), 8);
    EXPECT_EQ(cln::CamInterpParse("Spline"), 9);
    EXPECT_STREQ(cln::CamInterpName(12), "<unknown>");
}

// The first key set on an empty track at a later frame also creates a key at frame 0 from the
// camera's start pose, so the path has somewhere to start from. On a frame that already has a key
// only the value changes.
TEST(SeqCameraKeys, KeysFromTheEyeSeedAnEmptyTrackAndReplaceTheKeyOnTheirFrame)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 12.0f, 3.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxEye.SetPos(5.0f, 0.0f, 0.0f);
    EXPECT_TRUE(rxCamera.SetPosKey(rxEye, 10));
    // This refers to the path's own vector, so the checks further down see every later edit
    // without fetching it again.
    const std::vector<cln::SCamPosKey>& krvKeys = rxCamera.UsePath().GetPosKeys();
    ASSERT_EQ(CamFrames(krvKeys), (std::vector<int32_t>{0, 10}));
    // Frame 0 holds the position given to Add, not the eye's current one, which went to frame 10.
    CamExpectVec(krvKeys[0].m_vValue, 1.0f, 2.0f, 3.0f);
    CamExpectVec(krvKeys[1].m_vValue, 5.0f, 0.0f, 0.0f);

    // The key gets an interpolation kind and a strength by hand, so that setting it again shows
    // whether only the position is replaced. Rebuilding the key would lose the shape an editor
    // user had chosen.
    rxCamera.UsePath().EditPosKeys()[1].m_iKind = cln::keCamInterpSplineCar;
    rxCamera.UsePath().EditPosKeys()[1].m_fA = 0.3f;
    rxEye.SetPos(6.0f, 0.0f, 0.0f);
    rxCamera.SetPosKey(rxEye, 10);
    ASSERT_EQ(krvKeys.size(), 2u);
    CamExpectVec(krvKeys[1].m_vValue, 6.0f, 0.0f, 0.0f);
    EXPECT_EQ(krvKeys[1].m_iKind, cln::keCamInterpSplineCar);
    EXPECT_FLOAT_EQ(krvKeys[1].m_fA, 0.3f);

    // Between keys, before the first and beyond the tick range.
    rxCamera.SetPosKey(rxEye, 4);
    // Frames are clamped, not refused. -20 becomes 0 and replaces the seeded key there, and
    // 1000000 becomes kiMaxKeyFrame. That is why three calls add only two keys, and why key 0 now
    // has x = 6.
    rxCamera.SetPosKey(rxEye, -20);
    rxCamera.SetPosKey(rxEye, 1000000);
    EXPECT_EQ(CamFrames(krvKeys), (std::vector<int32_t>{0, 4, 10, CSeqCamera::kiMaxKeyFrame}));
    CamExpectVec(krvKeys[0].m_vValue, 6.0f, 0.0f, 0.0f);

    rxEye.SetFOV(0.5f);
    // The field of view track is seeded in the same way: frame 0 takes the camera's start value,
    // frame 3 the eye's 0.5. The seeded key is linear.
    rxCamera.SetFOVKey(rxEye, 3);
    ASSERT_EQ(rxCamera.UsePath().GetValueKeys().size(), 2u);
    EXPECT_FLOAT_EQ(rxCamera.UsePath().GetValueKeys()[0].m_fValue, rxCamera.GetStartFOV());
    EXPECT_EQ(rxCamera.UsePath().GetValueKeys()[0].m_iKind, cln::keCamInterpLinear);
    EXPECT_FLOAT_EQ(rxCamera.UsePath().GetValueKeys()[1].m_fValue, 0.5f);
    EXPECT_TRUE(rxCamera.IsChanged());
}

TEST(SeqCameraKeys, TextKeysReplaceTheirFrameAndRemovalTakesOneKey)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxEye.SetPos(1.0f, 1.0f, 1.0f);
    rxCamera.SetPosKey(rxEye, 10);
    // With the key itself on frame 0 there is nothing left to seed, so the rotation track holds
    // one key after this call. The entry count below depends on it.
    rxCamera.SetRotKey(rxEye, 0);
    cln::CCameraPath& rxPath = rxCamera.UsePath();

    // The frame comes from the second argument and not from the entry, whose own frame is 0 here.
    // So the text replaces the key at frame 10. Brackets and commas are optional, as the next call
    // shows.
    EXPECT_EQ(rxCamera.AddKeyFromText(CamEntry(0, 0, "[7, 8, 9]"), 10), 0);
    EXPECT_EQ(rxCamera.AddKeyFromText(CamEntry(0, 0, "2 2 2"), 5), 0);
    ASSERT_EQ(CamFrames(rxPath.GetPosKeys()), (std::vector<int32_t>{0, 5, 10}));
    CamExpectVec(rxPath.GetPosKeys()[2].m_vValue, 7.0f, 8.0f, 9.0f);
    // The last key is at frame 10, which is 20 ticks or 0.4 seconds at 25 frames a second. Adding
    // the key at frame 5 must leave this end time alone.
    EXPECT_DOUBLE_EQ(rxPath.GetEndTime(), 0.4);

    // Missing rotation components keep the identity's.
    rxCamera.AddKeyFromText(CamEntry(1, 0, "[0.5 0.25]"), 4);
    const Quat& krxRot = rxPath.GetRotKeys().back().m_xValue;
    EXPECT_EQ(krxRot.x, 0.5f);
    EXPECT_EQ(krxRot.y, 0.25f);
    EXPECT_EQ(krxRot.z, 0.0f);
    EXPECT_EQ(krxRot.w, 1.0f);
    // Unlike SetFOVKey, a key added from text does not seed an empty track: this one stays the
    // only key of its track.
    rxCamera.AddKeyFromText(CamEntry(2, 0, "1.25"), 2);
    EXPECT_FLOAT_EQ(rxPath.GetValueKeys().back().m_fValue, 1.25f);

    // Here the entry's own track and frame pick the key to remove.
    rxCamera.RemoveKey(CamEntry(0, 5));
    EXPECT_EQ(CamFrames(rxPath.GetPosKeys()), (std::vector<int32_t>{0, 10}));
    // Frame 6 has no key and track 7 does not exist. Both removals must leave the path as it is.
    rxCamera.RemoveKey(CamEntry(0, 6));
    rxCamera.RemoveKey(CamEntry(7, 0));
    EXPECT_EQ(rxPath.GetPosKeys().size(), 2u);

    std::vector<SeqKeyEntry> vxEntries;
    rxCamera.FillKeyEntries(vxEntries);
    // Entries come track by track: positions at frames 0 and 10, rotations at 0 and 4, then the
    // single field of view key. Vectors are written with spaces even if they were entered with
    // commas.
    ASSERT_EQ(vxEntries.size(), 5u);
    EXPECT_EQ(vxEntries[1].m_sText, YStr("[7 8 9]"));
    EXPECT_EQ(vxEntries[1].m_iFrame, 10);
    EXPECT_EQ(vxEntries[2].m_iKind, 1);
    EXPECT_EQ(vxEntries[2].m_sText, YStr("[0 0 0 1]"));
    EXPECT_EQ(vxEntries[4].m_sText, YStr("1.25"));
    EXPECT_NE(vxEntries[0].m_pxPropCtrl, nullptr);
}

// Covers repeated ticks, a reversed track, a single key and an empty track. The order among keys
// with equal ticks is left open, so a sort that is not stable passes as well.
TEST(SeqCameraKeys, SortingKeepsEveryKeyOnceInTickOrder)
{
    const std::vector<std::vector<uint16_t>> kavTicks = {
        {5, 3, 5, 1, 5, 3, 0}, {2, 1}, {1, 2}, {7}, {}, {4, 4, 4, 4}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
    for (const std::vector<uint16_t>& krvTicks : kavTicks) {
        std::vector<cln::SCamPosKey> vxKeys;
        for (size_t i = 0; i < krvTicks.size(); ++i) {
            cln::SCamPosKey xKey;
            xKey.m_iTime = krvTicks[i];
            // The x value carries the key's original index, which lets each key be traced back
            // after sorting.
            xKey.m_vValue.x = static_cast<float>(i);
            vxKeys.push_back(xKey);
        }
        // The last bound is inclusive. The size is cast to a signed type before 1 is taken off, so
        // an empty track passes the range 0 to -1 and not a huge unsigned index.
        SortKeyTrack(vxKeys, 0, static_cast<int32_t>(vxKeys.size()) - 1);
        std::vector<float> vfTags;
        for (size_t i = 0; i < vxKeys.size(); ++i) {
            EXPECT_TRUE(i == 0 || vxKeys[i - 1].m_iTime <= vxKeys[i].m_iTime);
            // The tag leads back to the tick the key started with, so this fails if the sort moves
            // ticks without the values that belong to them.
            EXPECT_EQ(vxKeys[i].m_iTime, krvTicks[static_cast<size_t>(vxKeys[i].m_vValue.x)]);
            vfTags.push_back(vxKeys[i].m_vValue.x);
        }
        // The sorted tags must read 0, 1, 2 and so on. A key that was lost or copied twice would
        // leave a gap or a repeat.
        std::sort(vfTags.begin(), vfTags.end());
        for (size_t i = 0; i < vfTags.size(); ++i) {
            EXPECT_EQ(vfTags[i], static_cast<float>(i));
        }
    }
}

TEST(SeqCameraKeys, TheSelectedKeysRowsFollowItsKind)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxCamera.SetPosKey(rxEye, 10);
    rxCamera.SetRotKey(rxEye, 0);
    std::vector<SeqKeyEntry> vxEntries;
    rxCamera.FillKeyEntries(vxEntries);
    // The control comes from the first entry but is not tied to that key. It asks the editor for
    // the selected key on each call, so the same object shows different rows as the selection
    // changes below.
    CPropCtrl& rxRows = *vxEntries[0].m_pxPropCtrl;
    // No editor, then no selection: one empty row.
    EXPECT_EQ(rxRows.GetNumProperties(), 1);
    xBench.UseEditor();
    EXPECT_EQ(rxRows.GetNumProperties(), 1);
    EXPECT_EQ(rxRows.GetProperty(0).m_sLabel, YStr());

    CamEditor& rxEditor = xBench.m_xEditor;
    rxEditor.m_bSelected = true;
    rxEditor.m_xSelected = CamEntry(0, 10);
    // Row 0 is the key's frame, row 1 removes the key when it is set, and row 2 chooses the
    // interpolation kind. SplineCR, the kind a new position key has, needs no further rows.
    EXPECT_EQ(rxRows.GetNumProperties(), 3);
    EXPECT_EQ(rxRows.GetProperty(0).m_sChoices, YStr("0\t625\t1"));
    EXPECT_EQ(rxRows.GetProperty(0).m_sValue, YStr("10"));
    EXPECT_EQ(rxRows.GetProperty(2).m_sChoices, YStr(cln::kpkCamPosKindMenu) + "\t&nosort");
    EXPECT_EQ(rxRows.GetProperty(2).m_sValue, YStr("SplineCR"));

    EXPECT_TRUE(rxRows.SetProperty(2, YStr("SplineCar")));
    EXPECT_EQ(rxRows.GetNumProperties(), 4);
    EXPECT_FALSE(rxRows.SetProperty(3, YStr("0.3")));
    EXPECT_EQ(rxRows.GetProperty(3).m_sLabel, YStr("Strength:"));
    EXPECT_TRUE(rxRows.SetProperty(2, YStr("SplineBez")));
    // The kind decides what follows the three fixed rows: nothing for SplineCR, one strength for
    // SplineCar, four values for SplineBez. Code that loops over the rows must ask for the count
    // again after row 2 changes.
    ASSERT_EQ(rxRows.GetNumProperties(), 7);
    const char* const kapkLabels[] = {"S In:", "S Out:", "T In:", "T Out:"};
    const char* const kapkValues[] = {"0.300000", "0.300000", "1.000000", "1.000000"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rxRows.GetProperty(3 + i).m_sLabel, YStr(kapkLabels[i]));
        EXPECT_EQ(rxRows.GetProperty(3 + i).m_sValue, YStr(kapkValues[i]));
    }
    // A name outside the menu and a number that is not finite change nothing.
    EXPECT_FALSE(rxRows.SetProperty(2, YStr("Wobbly")));
    EXPECT_FALSE(rxRows.SetProperty(4, YStr("nan")));
    EXPECT_EQ(rxRows.GetProperty(4).m_sValue, YStr("0.300000"));

    // Rotation keys have a kind menu of their own. Asking for a row past the last one gives an
    // empty label.
    rxEditor.m_xSelected = CamEntry(1, 0);
    EXPECT_EQ(rxRows.GetNumProperties(), 3);
    EXPECT_EQ(rxRows.GetProperty(2).m_sChoices, YStr(cln::kpkCamRotKindMenu) + "\t&nosort");
    EXPECT_EQ(rxRows.GetProperty(5).m_sLabel, YStr());
    // The control does not move the key itself. It clamps the frame and hands it to the editor's
    // MoveSelectedKey, so -5 arrives as 0. m_iMovedTo starts at -1, so 0 also proves that the call
    // was made.
    EXPECT_FALSE(rxRows.SetProperty(0, YStr("-5")));
    EXPECT_EQ(rxEditor.m_iMovedTo, 0);

    rxEditor.m_xSelected = CamEntry(0, 10);
    // A false result does not mean the value was refused: this call removes the key at frame 10
    // and still returns false. The selection goes on naming that frame, and with no key there the
    // control falls back to its single empty row.
    EXPECT_FALSE(rxRows.SetProperty(1, YStr()));
    EXPECT_EQ(CamFrames(rxCamera.UsePath().GetPosKeys()), (std::vector<int32_t>{0}));
    EXPECT_EQ(rxEditor.m_iKeyRefreshes, 1);
    EXPECT_EQ(rxRows.GetNumProperties(), 1);
}

// ---- imported camera files ----

namespace {

// A camera line has five pieces separated by semicolons: the word, the eye, the point looked at, a
// third vector and the field of view in radians. The two lines differ in their eyes, so a key's x
// value tells which camera it came from.
constexpr const char* kpkCamLineA = "CAMERA;1 2 3;1 3 3;0 0 1;0.785\n";
constexpr const char* kpkCamLineB = "CAMERA;5 0 0;5 1 0;0 0 1;0.5\n";

// The parts of a key that identify a cut: when it happens, how the path leaves the key, and
// through x which camera line supplied it.
struct CamKeyView
{
    int32_t m_iFrame;
    int32_t m_iKind;
    float m_fX;
};

std::vector<CamKeyView> CamKeyViews(const cln::CCameraPath& p_krPath)
{
    std::vector<CamKeyView> vxViews;
    for (const cln::SCamPosKey& krKey : p_krPath.GetPosKeys()) {
        vxViews.push_back({CSeqCamera::KeyFrame(krKey.m_iTime), krKey.m_iKind, krKey.m_vValue.x});
    }
    return vxViews;
}

}  // namespace

TEST(SeqCameraImport, OneFrameGivesOneCutKeyPerTrackScaledAndMirrored)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    // Lines that begin with # are skipped. FRAME opens a frame, the camera lines after it are
    // numbered from 0, and ACTIVE picks one of them by that number.
    EXPECT_TRUE(xBench.Import(rxCamera, std::string("# made by hand\nFRAME\n") + kpkCamLineA + "ACTIVE 0\n"));
    EXPECT_TRUE(rxCamera.IsImported());
    const cln::CCameraPath& krPath = rxCamera.UsePath();
    ASSERT_EQ(krPath.GetPosKeys().size(), 1u);
    ASSERT_EQ(krPath.GetRotKeys().size(), 1u);
    ASSERT_EQ(krPath.GetValueKeys().size(), 1u);
    // File positions are scaled by 0.026 and mirrored in x, so the eye 1 2 3 becomes -0.026,
    // 0.052, 0.078.
    CamExpectVec(krPath.GetPosKeys()[0].m_vValue, -0.026f, 0.052f, 0.078f);
    EXPECT_EQ(krPath.GetPosKeys()[0].m_iTime, 0);
    EXPECT_EQ(krPath.GetPosKeys()[0].m_iKind, cln::keCamInterpNone);
    EXPECT_EQ(krPath.GetRotKeys()[0].m_iKind, cln::keCamInterpNone);
    EXPECT_EQ(krPath.GetValueKeys()[0].m_iKind, cln::keCamInterpNone);
    // The file's angle is widened by 4/3 through the tangent of its half, not by scaling the angle
    // itself. 0.785 becomes about 1.009 radians.
    EXPECT_NEAR(krPath.GetValueKeys()[0].m_fValue, 2.0f * std::atan(std::tan(0.785f / 2.0f) * 4.0f / 3.0f), 1e-6f);

    // A file without frames is not an error. The import succeeds and marks the camera as imported,
    // but the path has no position keys, so callers cannot count on a first key.
    CSeqCamera& rxEmpty = xBench.Add("empty", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(xBench.Import(rxEmpty, "# only\n# comments\n"));
    EXPECT_TRUE(rxEmpty.UsePath().GetPosKeys().empty());
    EXPECT_TRUE(rxEmpty.IsImported());
}

TEST(SeqCameraImport, ThePathStartsAtTheBaseObjectsStartLink)
{
    CamBenchOf<animtest::AnimServices> xBench;
    auto* pxBase = new animtest::AnimObj(objtest::TypeCode("BLDG"));
    xBench.m_xObjMgr.AddObj(pxBase);
    pxBase->SetGraphicSetEntry(0, 0);
    pxBase->SetPos(10.0f, 20.0f, 0.0f);
    ASSERT_EQ(pxBase->GetNumLinks(), 2);
    Vec3 vLocal;
    Quat xLocal;
    uint32_t dwSecond = 0;
    ASSERT_TRUE(pxBase->GetLinkLocal(1, vLocal, xLocal, dwSecond));
    xBench.Seq().SetBasePosObj(pxBase->GetHandle());
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));

    // The row offers the base object's link points.
    CPropCtrl& rxRows = *rxCamera.GetPropCtrl();
    // The row shows link codes as four-character text while the camera stores the number, so the
    // test needs both forms.
    const YStr sSecond = FourCCToYStr(CFourCC(dwSecond));
    EXPECT_EQ(rxRows.GetProperty(1).m_sValue, YStr("None"));
    (void)rxRows.SetProperty(1, sSecond);
    EXPECT_EQ(rxCamera.GetStartLink(), dwSecond);
    EXPECT_EQ(rxRows.GetProperty(1).m_sValue, sSecond);
    // Find must return more than 0: the link code has to be among the choices, but not as the
    // first of them.
    EXPECT_GT(rxRows.GetProperty(1).m_sChoices.Find(sSecond.c_str()), 0);

    // The imported path's first key sits at the link point: local (0, 0, 1)
    // on the base object at (10, 20, 0).
    ASSERT_TRUE(xBench.Import(rxCamera, std::string("FRAME\n") + kpkCamLineA + "ACTIVE 0\n"));
    ASSERT_EQ(rxCamera.UsePath().GetPosKeys().size(), 1u);
    CamExpectVec(rxCamera.UsePath().GetPosKeys()[0].m_vValue, 10.0f, 20.0f, 1.0f, 1e-4f);

    // A code the base object lacks leaves the path where the file put it.
    rxCamera.SetStartLink(CFourCC("None").GetValue());
    ASSERT_TRUE(xBench.Import(rxCamera, std::string("FRAME\n") + kpkCamLineA + "ACTIVE 0\n"));
    CamExpectVec(rxCamera.UsePath().GetPosKeys()[0].m_vValue, -0.026f, 0.052f, 0.078f);
}

TEST(SeqCameraImport, ActiveCamerasHoldUntilTheFrameBeforeACut)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    std::string sFile;
    // Nine frames give three keys. Camera 0 appears at frame 0, its unchanged pose is repeated at
    // frame 5 just before the switch, and camera 1 takes over at frame 6. Frames 1 to 4, 7 and 8
    // add nothing.
    for (int32_t iFrame = 0; iFrame <= 8; ++iFrame) {
        sFile += std::string("FRAME\n") + kpkCamLineA + kpkCamLineB;
        // Unchanged cameras add nothing; ACTIVE lines that name no camera
        // or have other pieces are dropped.
        sFile += iFrame < 6 ? "ACTIVE 0\n" : "ACTIVE 1\nACTIVE 3\nACTIVE\nACTIVE 0 1\n";
    }
    // The ACTIVE line in front of the first FRAME has no camera to name and is dropped, so the
    // first key still falls on frame 0.
    ASSERT_TRUE(xBench.Import(rxCamera, "ACTIVE 0\n" + sFile));
    const std::vector<CamKeyView> vxKeys = CamKeyViews(rxCamera.UsePath());
    ASSERT_EQ(vxKeys.size(), 3u);
    // The key at frame 5 is linear while the keys that start a shot have kind none. The third x
    // value is the eye of the second camera line, 5, scaled and mirrored.
    const CamKeyView kaxExpected[] = {{0, cln::keCamInterpNone, -0.026f},
                                      {5, cln::keCamInterpLinear, -0.026f},
                                      {6, cln::keCamInterpNone, -5.0f * 0.026f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(vxKeys[i].m_iFrame, kaxExpected[i].m_iFrame) << i;
        EXPECT_EQ(vxKeys[i].m_iKind, kaxExpected[i].m_iKind) << i;
        EXPECT_FLOAT_EQ(vxKeys[i].m_fX, kaxExpected[i].m_fX) << i;
    }
    // Position, rotation and field of view get their keys together, so the tracks stay equally
    // long.
    EXPECT_EQ(rxCamera.UsePath().GetRotKeys().size(), 3u);
    EXPECT_EQ(rxCamera.UsePath().GetValueKeys()[1].m_iKind, cln::keCamInterpLinear);
}

TEST(SeqCameraImport, BadFilesAndLinesAreRefusedWithTheirMessages)
{
    struct
    {
        const char* m_pkName;
        std::string m_sLines;
        // Position keys still in the path after the refusal. The piece counts in the case names
        // include the word CAMERA, so a valid line has five.
        size_t m_iKeys;
    } const kaxCases[] = {
        {"four pieces", "CAMERA;1 2 3;1 3 3;0 0 1\n", 1},
        {"six pieces", "CAMERA;1 2 3;1 3 3;0 0 1;0.5;1\n", 1},
        {"fov not a number", "CAMERA;1 2 3;1 3 3;0 0 1;nan\n", 1},
        {"position not finite", "CAMERA;inf 2 3;1 3 3;0 0 1;0.5\n", 1},
    };
    for (const auto& krCase : kaxCases) {
        CamBench xBench;
        CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
        tltest::CLogCapture xLog;
        // A good frame comes before the bad line. The import does not roll back: the key from
        // frame 0 stays in the path, though the call fails and the camera does not count as
        // imported.
        const std::string sFile = std::string("FRAME\n") + kpkCamLineA + "ACTIVE 0\nFRAME\n" + krCase.m_sLines;
        EXPECT_FALSE(xBench.Import(rxCamera, sFile)) << krCase.m_pkName;
        EXPECT_TRUE(xLog.Has("Invalid Camera format")) << krCase.m_pkName;
        EXPECT_EQ(rxCamera.UsePath().GetPosKeys().size(), krCase.m_iKeys) << krCase.m_pkName;
        EXPECT_FALSE(rxCamera.IsImported()) << krCase.m_pkName;
    }
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    // The second name leads out of the data root, which is the bench's temporary directory. It
    // gets the same message as a file that does not exist.
    for (const char* pkName : {"missing.txt", "../outside.txt"}) {
        tltest::CLogCapture xLog;
        EXPECT_FALSE(rxCamera.ImportCameraPath(YStr(pkName)));
        EXPECT_TRUE(xLog.Has("invalid source file '" + std::string(pkName) + "'"));
    }
}

// A caller that confined the name itself hands the file name over as it is.
TEST(SeqCameraImport, AConfinedFileImportsLikeItsDataName)
{
    CamBench xBench;
    CSeqCamera& rxByName = xBench.Add("a", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    CSeqCamera& rxByPath = xBench.Add("b", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(xBench.Import(rxByName, std::string("FRAME\n") + kpkCamLineA + "ACTIVE 0\n"));
    // ImportCameraPath looks a name up under the data root, while ImportCameraFile takes the full
    // file name. Both must end in the same keys.
    const std::string sPath = (xBench.m_xDir.Path() / "cam.txt").string();
    EXPECT_TRUE(rxByPath.ImportCameraFile(YStr(sPath.c_str())));
    EXPECT_TRUE(rxByPath.IsImported());
    ASSERT_EQ(rxByPath.UsePath().GetPosKeys().size(), 1u);
    const Vec3& krvWant = rxByName.UsePath().GetPosKeys()[0].m_vValue;
    CamExpectVec(rxByPath.UsePath().GetPosKeys()[0].m_vValue, krvWant.x, krvWant.y, krvWant.z);

    CSeqCamera& rxNone = xBench.Add("c", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    for (const std::string& krPath : {std::string(), (xBench.m_xDir.Path() / "missing.txt").string()}) {
        tltest::CLogCapture xLog;
        EXPECT_FALSE(rxNone.ImportCameraFile(YStr(krPath.c_str())));
        EXPECT_TRUE(xLog.Has("invalid source file '" + krPath + "'"));
        EXPECT_FALSE(rxNone.IsImported());
    }
}

TEST(SeqCameraImport, FramesStopAtTheTickRangeAndDegenerateViewsGiveTheIdentity)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    std::string sFrames;
    // The loop includes its bound because the first FRAME line is frame 0. The last one is then
    // kiMaxKeyFrame, the highest frame a key's ticks can hold.
    for (int32_t i = 0; i <= CSeqCamera::kiMaxKeyFrame; ++i) {
        sFrames += "FRAME\n";
    }
    // The eye and the point looked at are the same, so there is no direction to turn to, and the
    // rotation key becomes the identity.
    const std::string sLast = "CAMERA;1 2 3;1 2 3;0 0 1;0.5\nACTIVE 0\n";
    ASSERT_TRUE(xBench.Import(rxCamera, sFrames + sLast));
    ASSERT_EQ(rxCamera.UsePath().GetPosKeys().size(), 1u);
    EXPECT_EQ(CSeqCamera::KeyFrame(rxCamera.UsePath().GetPosKeys()[0].m_iTime), CSeqCamera::kiMaxKeyFrame);
    const Quat& krxRot = rxCamera.UsePath().GetRotKeys()[0].m_xValue;
    EXPECT_EQ(krxRot.w, 1.0f);
    EXPECT_EQ(krxRot.x, 0.0f);

    tltest::CLogCapture xLog;
    // One more frame no longer fits into a key's ticks. The file is refused with the same message
    // as a malformed line, and not clamped as the editor's keys are.
    EXPECT_FALSE(xBench.Import(rxCamera, sFrames + "FRAME\n" + sLast));
    EXPECT_TRUE(xLog.Has("Invalid Camera format"));

    // Here the view runs straight along the line's third vector, which leaves the roll undefined.
    // This case falls back to the identity too.
    ASSERT_TRUE(xBench.Import(rxCamera, "FRAME\nCAMERA;0 0 0;0 0 1;0 0 1;0.5\nACTIVE 0\n"));
    EXPECT_EQ(rxCamera.UsePath().GetRotKeys()[0].m_xValue.w, 1.0f);
}

// ---- moving and turning whole paths ----

TEST(SeqCameraPath, ResetStartPosTurnsAboutTheReferenceKeyAndMovesIt)
{
    CamBench xBench;
    xBench.UseEditor();
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(10.0f, 0.0f, 0.0f), Vec3(20.0f, 0.0f, 0.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxCamera.SetRotKey(rxEye, 0);
    rxEye.SetPos(10.0f, 0.0f, 0.0f);
    rxCamera.SetPosKey(rxEye, 0);
    rxEye.SetPos(11.0f, 0.0f, 2.0f);
    rxCamera.SetPosKey(rxEye, 25);
    // The ruler's frame picks the reference key that the path turns about and that lands on the
    // new start position.
    xBench.m_xEditor.m_iRulerFrame = 0;

    // Only the heading of the direction counts, its z of 9 is dropped. The view turns from +x to
    // +y, so the second key's offset (1, 0, 2) from the first becomes (0, 1, 2), and with the new
    // start it lies at (100, 101, 2).
    rxCamera.ResetStartPos(Vec3(100.0f, 100.0f, 0.0f), Vec3(0.0f, 5.0f, 9.0f));
    const cln::CCameraPath& krPath = rxCamera.UsePath();
    CamExpectVec(krPath.GetPosKeys()[0].m_vValue, 100.0f, 100.0f, 0.0f, 1e-4f);
    CamExpectVec(krPath.GetPosKeys()[1].m_vValue, 100.0f, 101.0f, 2.0f, 1e-4f);
    CamExpectVec(CameraForward(krPath.GetRotKeys()[0].m_xValue), 0.0f, 1.0f, 0.0f, 1e-5f);

    // Without a key at the ruler's frame nothing moves.
    xBench.m_xEditor.m_iRulerFrame = 500;
    rxCamera.ResetStartPos(Vec3(), Vec3(1.0f, 0.0f, 0.0f));
    CamExpectVec(krPath.GetPosKeys()[0].m_vValue, 100.0f, 100.0f, 0.0f, 1e-4f);
}

// Values that are not finite reach neither the camera's record nor its path.
TEST(SeqCameraPath, SettersAndTheStartResetRefuseValuesThatAreNotFinite)
{
    CamBench xBench;
    xBench.UseEditor();
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(10.0f, 0.0f, 0.0f), Vec3(20.0f, 0.0f, 0.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxCamera.SetRotKey(rxEye, 0);
    rxCamera.SetPosKey(rxEye, 0);
    // Known finite values go in first, so that a refused call can be told from one that stored
    // something.
    rxCamera.SetFOV(0.5f);
    rxCamera.SetPos(Vec3(4.0f, 5.0f, 6.0f));
    rxCamera.SetRot(Quat(0.0f, 0.0f, 0.6f, 0.8f));
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    tltest::CLogCapture xLog;
    rxCamera.SetFOV(fNaN);
    rxCamera.SetFOV(-fInf);
    rxCamera.SetPos(Vec3(4.0f, fNaN, 6.0f));
    rxCamera.SetRot(Quat(0.0f, 0.0f, fInf, 0.8f));
    // The ruler is at frame 0, where the path has keys, so a finite call would move it. Position
    // and direction are each tested with the other one finite.
    rxCamera.ResetStartPos(Vec3(fInf, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    rxCamera.ResetStartPos(Vec3(), Vec3(fNaN, 1.0f, 0.0f));
    EXPECT_EQ(rxCamera.GetFOV(), 0.5f);
    CamExpectVec(rxCamera.GetPos(), 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(rxCamera.GetRot().z, 0.6f);
    CamExpectVec(rxCamera.UsePath().GetPosKeys()[0].m_vValue, 10.0f, 0.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(rxCamera.UsePath().GetRotKeys()[0].m_xValue.x));
    for (const char* pkWhat :
         {"camera field of view", "camera position", "camera rotation", "camera start position", "camera direction"}) {
        // Each refusal names the value it concerns, so the five texts show that every setter and
        // both arguments of the reset have their own check.
        EXPECT_TRUE(xLog.Has(pkWhat)) << pkWhat;
    }
}

TEST(SeqCameraPath, AnImportedPathMovesAndTranslatesAsAWhole)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("cam", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(xBench.Import(rxCamera, std::string("FRAME\n") + kpkCamLineA + "ACTIVE 0\nFRAME\nFRAME\n" +
                                            kpkCamLineB + "ACTIVE 0\n"));
    const cln::CCameraPath& krPath = rxCamera.UsePath();
    const Vec3 vSecond = krPath.GetPosKeys().back().m_vValue;
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxEye.SetPos(1.0f, 1.0f, 1.0f);
    // On an imported camera this adds no key but moves the whole path until its key at the frame
    // reaches the eye. The first key goes from (-0.026, 0.052, 0.078) to (1, 1, 1), and the last
    // key must shift by the same (1.026, 0.948, 0.922).
    rxCamera.SetPosKey(rxEye, 0);
    CamExpectVec(krPath.GetPosKeys()[0].m_vValue, 1.0f, 1.0f, 1.0f);
    CamExpectVec(krPath.GetPosKeys().back().m_vValue, vSecond.x + 1.026f, vSecond.y + 1.0f - 0.052f,
                 vSecond.z + 1.0f - 0.078f);
    const size_t iFovKeys = krPath.GetValueKeys().size();
    // An imported camera ignores field of view keys, so the number of keys must not change.
    rxCamera.SetFOVKey(rxEye, 0);
    EXPECT_EQ(krPath.GetValueKeys().size(), iFovKeys);
    // Turning the eye turns the path about its key at the frame.
    Quat xAlongX;
    xAlongX.FromDir(Vec3(1.0f, 0.0f, 0.0f));
    rxEye.SetRot(xAlongX.x, xAlongX.y, xAlongX.z, xAlongX.w);
    rxCamera.SetRotKey(rxEye, 0);
    Vec3 vForward = CameraForward(krPath.GetRotKeys()[0].m_xValue);
    // Only the heading is compared. Dropping z keeps any tilt in the key's rotation out of the
    // check.
    vForward.z = 0.0f;
    CamExpectVec(vForward.Normalize(), 1.0f, 0.0f, 0.0f, 1e-5f);
    // The key at the frame is the pivot, so it turns in place.
    CamExpectVec(krPath.GetPosKeys()[0].m_vValue, 1.0f, 1.0f, 1.0f, 1e-5f);

    CPropCtrl& rxRows = *rxCamera.GetPropCtrl();
    // An imported camera has three rows more than a keyed one: the total shift so far, the next
    // offset, and a row that applies that offset when it is set.
    ASSERT_EQ(rxRows.GetNumProperties(), 5);
    // Applying an offset also clears it, so it has to be entered again for the second round. Two
    // rounds add up to [2 0 0] and take the first key's x from 1 to 3. The earlier move through
    // the eye is not part of the total shown.
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(rxRows.SetProperty(3, YStr("[1 0 0]")));
        EXPECT_TRUE(rxRows.SetProperty(4, YStr()));
    }
    EXPECT_EQ(rxRows.GetProperty(2).m_sLabel, YStr("world pos"));
    EXPECT_EQ(rxRows.GetProperty(2).m_sChoices, YStr("[2 0 0]"));
    EXPECT_EQ(rxRows.GetProperty(3).m_sChoices, YStr("[0 0 0]"));
    CamExpectVec(krPath.GetPosKeys()[0].m_vValue, 3.0f, 1.0f, 1.0f);

    // A keyed camera shows name and link only; "None" stores a code no link
    // point has.
    CSeqCamera& rxKeyed = xBench.Add("keyed", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    CPropCtrl& rxKeyedRows = *rxKeyed.GetPropCtrl();
    EXPECT_EQ(rxKeyedRows.GetNumProperties(), 2);
    EXPECT_EQ(rxKeyedRows.GetProperty(0).m_sChoices, YStr("keyed"));
    EXPECT_EQ(rxKeyedRows.GetProperty(1).m_sValue, YStr("None"));
    EXPECT_FALSE(rxKeyedRows.SetProperty(3, YStr("[1 0 0]")));
    EXPECT_FALSE(rxKeyedRows.SetProperty(1, YStr("None")));
    EXPECT_EQ(rxKeyed.GetStartLink(), cln::SeqCodeOf("None"));
}

// ---- records ----

TEST(SeqCameraRecord, OldVersionsReadTheirFieldsAndARecordRoundTrips)
{
    CamBench xBench;
    CSeqCamera& rxSource = xBench.Add("source", Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 5.0f, 3.0f));
    // The camera info is written once and appended to each record built by hand below, since its
    // layout does not depend on the record's version.
    const std::vector<uint8_t> viInfo = CamWrite([&](YArc& p_rxArc) { rxSource.GetCameraInfo()->DoYArc(p_rxArc); });
    // The fields come in the order version, pose, path, camera info, imported flag, start link.
    // Version 1 added the field of view to the pose, version 2 the flag and version 3 the link.
    for (uint32_t iVersion = 0; iVersion <= 3; ++iVersion) {
        std::vector<uint8_t> viBytes = CamWrite([&](YArc& p_rxArc) {
            uint32_t iStored = iVersion;
            ::DoYArc(p_rxArc, iStored);
            // Position, then the rotation with w last, then the field of view. Version 0 ends
            // after the rotation, so only seven values are written for it.
            float afPose[] = {4.0f, 5.0f, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f};
            for (int32_t i = 0; i < (iVersion >= 1 ? 8 : 7); ++i) {
                ::DoYArc(p_rxArc, afPose[i]);
            }
            cln::CCameraPath xPath;
            xPath.SetStartTime(0.0, true);
            xPath.AddPosKey(Vec3(7.0f, 0.0f, 0.0f), 1.0);
            (void)xPath.DoYArc(p_rxArc);
        });
        viBytes.insert(viBytes.end(), viInfo.begin(), viInfo.end());
        if (iVersion >= 2) {
            viBytes.push_back(1);
        }
        if (iVersion >= 3) {
            const uint32_t dwLink = cln::SeqCodeOf("Hd01");
            viBytes.insert(viBytes.end(), reinterpret_cast<const uint8_t*>(&dwLink),
                           reinterpret_cast<const uint8_t*>(&dwLink) + 4);
        }
        CSeqCamera& rxRead = xBench.Add("read", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
        ASSERT_TRUE(CamRead(viBytes, [&](YArc& p_rxArc) { rxRead.DoYArc(p_rxArc); })) << iVersion;
        CamExpectVec(rxRead.GetStartPos(), 4.0f, 5.0f, 6.0f);
        // Fields that an old version lacks must come out as defaults: the field of view of a fresh
        // CCameraParams, not imported, and link 0.
        EXPECT_EQ(rxRead.GetStartFOV(), iVersion >= 1 ? 0.25f : Vesk::CCameraParams().m_fFov) << iVersion;
        EXPECT_EQ(rxRead.IsImported(), iVersion >= 2) << iVersion;
        EXPECT_EQ(rxRead.GetStartLink(), iVersion >= 3 ? cln::SeqCodeOf("Hd01") : 0u) << iVersion;
        EXPECT_EQ(rxRead.UsePath().GetPosKeys().size(), 1u);
        // The record read is the camera's own, though its GUID repeats the
        // source's.
        EXPECT_EQ(rxRead.GetName(), YStr("source"));
        EXPECT_NE(rxRead.GetCameraInfo(), rxSource.GetCameraInfo());
    }

    CCameraEyeObj& rxEye = CamBench::Eye(rxSource);
    rxEye.SetPos(9.0f, 9.0f, 9.0f);
    // Both tracks are empty, so each of these calls also seeds a key at frame 0. That gives the
    // two position keys and two field of view keys expected of the copy.
    rxSource.SetPosKey(rxEye, 12);
    rxSource.SetFOVKey(rxEye, 3);
    // Read back into itself a record gives the same bytes. (A first read
    // gives the eye marker the camera's GUID; a target marker always keeps
    // its own, so another camera writes its own target's.)
    CSeqCamera& rxCopy = xBench.Add("copy", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(CamRead(CamWrite([&](YArc& p_rxArc) { rxSource.DoYArc(p_rxArc); }),
                        [&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); }));
    const std::vector<uint8_t> viFirst = CamWrite([&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); });
    ASSERT_TRUE(CamRead(viFirst, [&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); }));
    EXPECT_EQ(CamWrite([&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); }), viFirst);
    EXPECT_EQ(rxCopy.UsePath().GetPosKeys().size(), 2u);
    EXPECT_EQ(rxCopy.UsePath().GetValueKeys().size(), 2u);
    EXPECT_EQ(rxCopy.GetName(), YStr("source"));
    // Newer versions, values that are not finite and cut records are refused.
    std::vector<uint8_t> viNewer = viFirst;
    // The record starts with its four-byte version. 4 is above the versions 0 to 3 that were read
    // before, so the reader has to stop the archive and not guess at the layout.
    viNewer[0] = 4;
    EXPECT_FALSE(CamRead(viNewer, [&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); }));
    std::vector<uint8_t> viNan = viFirst;
    const float fNan = std::nanf("");
    // Offset 4 is just past the version, so the NaN replaces the x of the start position.
    std::memcpy(viNan.data() + 4, &fNan, 4);
    EXPECT_FALSE(CamRead(viNan, [&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); }));
    // Steps of 7 against fields of mostly four bytes put the cuts inside fields as well as between
    // them. The loop starts with an empty record and never reaches the full length, so every read
    // must fail.
    for (size_t iCut = 0; iCut < viFirst.size(); iCut += 7) {
        const std::vector<uint8_t> viCut(viFirst.begin(), viFirst.begin() + static_cast<std::ptrdiff_t>(iCut));
        EXPECT_FALSE(CamRead(viCut, [&](YArc& p_rxArc) { rxCopy.DoYArc(p_rxArc); })) << iCut;
    }
}

TEST(SeqCameraRecord, ASequenceWithCamerasAndItemsReadsBackTheSame)
{
    CamBench xBench;
    CSeqCamera& rxCamera = xBench.Add("wide", Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 5.0f, 3.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxCamera);
    rxCamera.SetPosKey(rxEye, 50);
    auto pxItem = std::make_unique<CItemCamera>();
    // The item refers to its camera by GUID and not by pointer, so the link survives the archive
    // only if the camera's GUID is read back unchanged.
    pxItem->SetCamera(rxCamera.GetGuid());
    xBench.Seq().GetCameraTrack().Insert(std::move(pxItem));
    const std::vector<uint8_t> viFirst = CamWrite([&](YArc& p_rxArc) { xBench.Seq().DoYArc(p_rxArc); });

    CSequence xAgain(0.0);
    ASSERT_TRUE(CamRead(viFirst, [&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); }));
    ASSERT_EQ(xAgain.NumCameras(), 1);
    EXPECT_EQ(xAgain.GetCamera(0)->GetName(), YStr("wide"));
    EXPECT_EQ(xAgain.GetCamera(0)->UsePath().GetPosKeys().size(), 2u);
    ASSERT_EQ(xAgain.GetCameraTrack().NumItems(), 1);
    EXPECT_EQ(xAgain.GetCameraTrack().GetItem(0)->GetCameraGuid(), rxCamera.GetGuid());
    // Only the target markers' own GUIDs differ.
    EXPECT_EQ(CamWrite([&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); }).size(), viFirst.size());
}

// ---- playback ----

TEST(SeqCameraPlay, TheDeviceRecordFollowsTheCameraOfTheItemAtTheTime)
{
    CamBench xBench;
    CSequence& rxSeq = xBench.Seq();
    CSeqCamera& rxFirst = xBench.Add("first", Vec3(), Vec3(0.0f, 1.0f, 0.0f));
    CSeqCamera& rxSecond = xBench.Add("second", Vec3(0.0f, 50.0f, 0.0f), Vec3(0.0f, 60.0f, 0.0f));
    CCameraEyeObj& rxEye = CamBench::Eye(rxFirst);
    rxEye.SetPos(10.0f, 0.0f, 0.0f);
    // Frame 125 is 5 seconds at 25 frames a second. With the key seeded at frame 0 the eye covers
    // 10 units in that time, 2 units a second.
    rxFirst.SetPosKey(rxEye, 125);
    // New position keys are splines. Linear ones let the expected positions be worked out by hand:
    // 4 at 2.0 seconds and 9.8 at 4.9.
    for (cln::SCamPosKey& rxKey : rxFirst.UsePath().EditPosKeys()) {
        rxKey.m_iKind = cln::keCamInterpLinear;
    }
    const float kafStarts[] = {0.0f, 5.0f};
    CSeqCamera* const kapxCameras[] = {&rxFirst, &rxSecond};
    for (int32_t i = 0; i < 2; ++i) {
        auto pxItem = std::make_unique<CItemCamera>();
        pxItem->SetCamera(kapxCameras[i]->GetGuid());
        // The second item starts at 5 seconds, so 4.9 still belongs to the first camera and 6.0 to
        // the second. The second has no keys and stays at its start position, y = 50.
        pxItem->SetStart(kafStarts[i], false);
        rxSeq.GetCameraTrack().Insert(std::move(pxItem));
    }
    struct
    {
        double m_dTime;
        float m_fX;
        float m_fY;
    } const kaxCases[] = {{2.0, 4.0f, 0.0f}, {4.9, 9.8f, 0.0f}, {6.0, 0.0f, 50.0f}};
    for (const auto& krCase : kaxCases) {
        rxSeq.SetTime(krCase.m_dTime, false);
        rxSeq.Refresh();
        // The order matters: the sequence first settles which item is current, then the paths are
        // run to write the camera records that are read below. The records use absolute time,
        // hence the sequence's start time is added.
        xBench.m_xObjMgr.GetCameras().AnimateCameras(rxSeq.GetStartTime() + krCase.m_dTime);
        const Vesk::CCameraParams* pkRecord = rxSeq.GetActiveCamera();
        ASSERT_NE(pkRecord, nullptr) << krCase.m_dTime;
        CamExpectVec(pkRecord->m_vEye, krCase.m_fX, krCase.m_fY, 0.0f, 1e-3f);
    }

    // Playback hides every camera's markers; Stop shows them again and
    // moves the items' camera markers to the end of the range.
    rxSeq.Play();
    for (CSeqCamera* pxCamera : kapxCameras) {
        EXPECT_FALSE(pxCamera->GetCameraInfo()->GetVisible());
        EXPECT_EQ(CamBench::Eye(*pxCamera).GetVisibleMask(), 0);
    }
    // The end mark is set before Stop because Stop places the markers at it. At 2 units a second,
    // 3.0 seconds puts the first camera's eye at x = 6.
    rxSeq.SetMarkOut(3.0);
    rxSeq.Stop();
    for (CSeqCamera* pxCamera : kapxCameras) {
        EXPECT_TRUE(pxCamera->GetCameraInfo()->GetVisible());
        EXPECT_EQ(CamBench::Eye(*pxCamera).GetVisibleMask(), 255);
    }
    CamExpectVec(CamBench::Eye(rxFirst).GetPos(), 6.0f, 0.0f, 0.0f, 1e-3f);
    // After Stop the sequence must no longer offer a camera, so callers have to handle null here.
    EXPECT_EQ(rxSeq.GetActiveCamera(), nullptr);
}
