// The beam check of a body read from a file: a visualisation path of two
// position keys one frame apart becomes a beam item a frame later, unless
// a movement item starts there; the switch depends on the client mode.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemBeam.h"
#include "clnSeq/clnItemVisPath.h"
#include "testing/tlByteStream.h"
#include "testing/tlConfigFolders.h"
#include "testing/tlTempDir.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace seqtest;

namespace {

// Host with a configuration of its own in a temporary folder; with m_bConfig cleared it acts as a
// client that has none.
class BeamHost : public SeqHost
{
public:
    // m_xFolder is declared ahead of m_xConfig, so it already exists when its path is needed here.
    BeamHost() : m_xConfig(tltest::TempBaseFolders(m_xFolder.Path()), "Co", "Prod") { m_xConfig.SetSaveAtExit(false); }
    YConfig* GetConfig() override { return m_bConfig ? &m_xConfig : nullptr; }
    tltest::CTempDir m_xFolder{"seqbeam"};
    YConfig m_xConfig;
    bool m_bConfig = true;
};

// A path item at the start with position keys at the ticks and the given
// rotation keys.
struct PathSpec
{
    float m_fStart = 1.0f;
    // A tick is 0.02 s long; two of them, 0.04 s, make the frame the tests speak of.
    std::vector<uint16_t> m_viPosTicks;
    std::vector<Quat> m_vxRots;
};

// Member order matters: the objects exist before the two handles taken from them, and the host is
// made first and destroyed last, after the sequence.
struct BeamBench
{
    BeamBench() : m_xHero(m_xObjs.Add("hero", 1)), m_xOther(m_xObjs.Add("other", 2)) {}

    // The paths written by one actor and read back by another.
    CActor& WriteAndRead(const std::vector<PathSpec>& p_krvxPaths)
    {
        CActor& rxWriter = *m_pxSequence->AddActor(m_xObjs.GetGuid(m_xHero));
        for (const PathSpec& krSpec : p_krvxPaths) {
            auto pxItem = std::make_unique<CItemVisPath>();
            // Keeps access to the item once ownership has moved to the actor; the object itself
            // stays where it is.
            CItemVisPath& rxItem = *pxItem;
            pxItem->SetStart(krSpec.m_fStart, false);
            pxItem->SetLength(1.0f, false);
            rxWriter.AddItem(std::move(pxItem));
            ZEM::CVisualisationPath& rxPath = *rxItem.GetVisPath();
            // The number of keys decides the outcome, so the path has to start without any.
            rxPath.ClearPosKeys();
            rxPath.ClearRotKeys();
            for (size_t i = 0; i < krSpec.m_viPosTicks.size(); ++i) {
                // Each key gets its own x, 5 for the first and 6 for the second, which shows later
                // which one a beam took. Tick 2 gives 2 / 50 + 0.001 = 0.041, slightly past the
                // tick's exact time.
                rxPath.AddPosKey(Vec3(5.0f + static_cast<float>(i), 6.0f, 7.0f), krSpec.m_viPosTicks[i] / 50.0 + 0.001);
            }
            for (size_t i = 0; i < krSpec.m_vxRots.size(); ++i) {
                rxPath.AddRotKey(krSpec.m_vxRots[i], 0.02 * i + 0.001);
            }
        }
        tltest::ByteStream xStream;
        YArc xWrite;
        xWrite.OpenWrite(&xStream);
        rxWriter.DoYArc(xWrite);
        tltest::ByteStream xRead(xStream.m_viBytes);
        YArc xArc;
        xArc.OpenRead(&xRead);
        // A second actor on another object reads the bytes, so what it holds can't be left over
        // from the writer.
        CActor& rxReader = *m_pxSequence->AddActor(m_xObjs.GetGuid(m_xOther));
        // ASSERT can't be used in a function that returns a value, so a failed read is recorded
        // and the actor is still returned.
        EXPECT_TRUE(rxReader.DoYArc(xArc));
        return rxReader;
    }

    BeamHost m_xHost;
    FakeObjs m_xObjs;
    CClntHndl m_xHero;
    CClntHndl m_xOther;
    std::unique_ptr<CSequence> m_pxSequence = std::make_unique<CSequence>(0.0);
};

// Both have length 1 (0.36 + 0.64) and the same w, so z is what tells them apart in the checks.
const Quat kxTurned(0.0f, 0.0f, 0.6f, 0.8f);
const Quat kxOther(0.0f, 0.6f, 0.0f, 0.8f);

// The path starts at 1.0 and its second key lies 0.04 later, so the beam is expected at 1.04. A
// movement item that starts at 1.04 prevents the change; one at 1.08 doesn't.
TEST(SeqActorBeams, AJumpPathBecomesABeamAFrameLater)
{
    struct Case
    {
        const char* m_pkName;
        std::vector<PathSpec> m_vxPaths;
        std::optional<Quat> m_oxBeamRot;  // none: the first item stays a path
    };
    const Case kaxCases[] = {
        {"two keys a frame apart", {{1.0f, {0, 2}, {kxTurned}}}, kxTurned},
        {"two rotation keys: the second", {{1.0f, {0, 2}, {kxOther, kxTurned}}}, kxTurned},
        {"no rotation key: identity", {{1.0f, {0, 2}, {}}}, Quat()},
        {"three rotation keys: identity", {{1.0f, {0, 2}, {kxOther, kxOther, kxOther}}}, Quat()},
        {"a movement item at the beam's frame", {{1.0f, {0, 2}, {}}, {1.04f, {0, 2, 4}, {}}}, std::nullopt},
        {"a movement item a frame after it", {{1.0f, {0, 2}, {}}, {1.08f, {0, 2, 4}, {}}}, Quat()},
        {"three keys", {{1.0f, {0, 2, 4}, {}}}, std::nullopt},
        {"two frames apart", {{1.0f, {0, 4}, {}}}, std::nullopt},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        BeamBench xBench;
        xBench.m_xHost.m_xMode.m_iKind = cln::IModeView::kiKindGame;
        CActor& rxActor = xBench.WriteAndRead(krCase.m_vxPaths);
        // The count stays the same: a beam takes the path's place and isn't added beside it.
        ASSERT_EQ(rxActor.NumItems(), static_cast<int32_t>(krCase.m_vxPaths.size()));
        const CSeqItem& krFirst = *rxActor.GetItem(0);
        if (!krCase.m_oxBeamRot.has_value()) {
            EXPECT_EQ(krFirst.GetKind(), SeqItemKind::VisPath);
            continue;
        }
        ASSERT_EQ(krFirst.GetKind(), SeqItemKind::Beam);
        const CItemBeam& krBeam = static_cast<const CItemBeam&>(krFirst);
        EXPECT_EQ(krBeam.GetActor(), &rxActor);
        EXPECT_FLOAT_EQ(krBeam.GetStart(), 1.04f);
        // 6 is the x of the second key, so the beam stands where the jump ends.
        EXPECT_EQ(krBeam.GetPos().x, 6.0f);
        EXPECT_EQ(krBeam.GetRot().z, krCase.m_oxBeamRot->z);
        EXPECT_EQ(krBeam.GetRot().w, krCase.m_oxBeamRot->w);
    }
}

// Each mode has its own key, on by default in the game and off in the level editor. Setting the
// other mode's key changes nothing, and without a configuration the game's default holds.
TEST(SeqActorBeams, TheSwitchFollowsTheModesKey)
{
    struct Case
    {
        const char* m_pkName;
        int32_t m_iMode;
        bool m_bConfig;
        const char* m_pkKey;  // null: left to its default
        bool m_bValue;
        bool m_bBeam;
    };
    const int32_t kiGame = cln::IModeView::kiKindGame;
    const int32_t kiEditor = cln::IModeView::kiKindLevelEditor;
    const Case kaxCases[] = {
        {"game, default", kiGame, true, nullptr, false, true},
        {"game, off", kiGame, true, "Game/Sequence/CheckBeamItem", false, false},
        {"game, the editor's key on", kiGame, true, "Game/Sequence/CheckBeamItemLE", true, true},
        {"editor, default", kiEditor, true, nullptr, false, false},
        {"editor, on", kiEditor, true, "Game/Sequence/CheckBeamItemLE", true, true},
        {"editor, the game's key on", kiEditor, true, "Game/Sequence/CheckBeamItem", true, false},
        {"game without configuration", kiGame, false, nullptr, false, true},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        BeamBench xBench;
        xBench.m_xHost.m_xMode.m_iKind = krCase.m_iMode;
        xBench.m_xHost.m_bConfig = krCase.m_bConfig;
        if (krCase.m_pkKey != nullptr) {
            xBench.m_xHost.m_xConfig.SetB(krCase.m_pkKey, krCase.m_bValue);
        }
        CActor& rxActor = xBench.WriteAndRead({{1.0f, {0, 2}, {}}});
        ASSERT_EQ(rxActor.NumItems(), 1);
        EXPECT_EQ(rxActor.GetItem(0)->GetKind(), krCase.m_bBeam ? SeqItemKind::Beam : SeqItemKind::VisPath);
        if (krCase.m_bConfig && krCase.m_pkKey == nullptr) {
            // The key is created with its default.
            const char* pkKey =
                krCase.m_iMode == kiGame ? "Game/Sequence/CheckBeamItem" : "Game/Sequence/CheckBeamItemLE";
            // Asked with the opposite default: a key that hadn't been created would answer with
            // that value and fail the check.
            EXPECT_EQ(xBench.m_xHost.m_xConfig.GetSetB(pkKey, !krCase.m_bBeam), krCase.m_bBeam);
        }
    }
}

}  // namespace
