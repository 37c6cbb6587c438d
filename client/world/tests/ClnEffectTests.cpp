// Effects: the start with its sound, instance, registration and die timer;
// the three AddEffect forms, simple effects, the die timer's end, links,
// terrain alignment, graphics and the sound log line.
#include "ClnEffectTestSupport.h"
#include "clnObjects/clnObjSupport.h"
#include "testing/tlLogCapture.h"
#include "yem/yLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using fxtest::FxBench;
using fxtest::FxInfo;
using fxtest::FxObj;

TEST(Effects, AClassThatDoesNotExistPlaysItsSoundWithAnOwnerAndCreatesNothing)
{
    FxBench xBench;
    FxObj* pxOwner = xBench.Add(Vec3(7.0f, 8.0f, 0.0f));
    // Counts the owner too; the same number at the end shows that a failed start leaves no
    // half-made object behind.
    const int32_t kiObjects = xBench.m_xObjMgr.NumObjects();
    // The sound comes before the class look-up, so it is heard even though no object is made. Its
    // name is the class with "FX_" in front, and its place is the owner's position.
    EXPECT_EQ(xBench.m_xEffects.StartEffect(pxOwner, FxInfo("CNoSuch")), nullptr);
    EXPECT_EQ(xBench.m_xJournal.m_vsLines, (std::vector<std::string>{"sound FX_CNoSuch 7,8", "no class CNoSuch"}));
    // Without an owner there is no sound either.
    xBench.m_xJournal.m_vsLines.clear();
    EXPECT_EQ(xBench.m_xEffects.StartEffect(nullptr, FxInfo("CNoSuch")), nullptr);
    EXPECT_EQ(xBench.m_xJournal.m_vsLines, std::vector<std::string>{"no class CNoSuch"});
    EXPECT_EQ(xBench.m_xObjMgr.NumObjects(), kiObjects);
}

TEST(Effects, AStartRegistersTheObjectBeforeTheConstructionEndsAndArmsAClampedDieTimer)
{
    struct Case
    {
        const char* m_pkClass;
        float m_fInterval;
    };
    // CSpark has no interval of its own and keeps the default of 1. CShort asks for 0.01 and gets
    // 0.04. CLong asks for 20, which SetDieInterval would accept, but the start cuts it to 10.
    const Case kaxCases[] = {{"CSpark", 1.0f}, {"CShort", 0.04f}, {"CLong", 10.0f}};
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkClass);
        FxBench xBench;
        FxObj* pxOwner = xBench.Add(Vec3(3.0f, 4.0f, 0.0f));
        ZEM::CEffectInfo xInfo = FxInfo(krCase.m_pkClass);
        xInfo.m_axParams = {{YStr("Scale"), YStr("2")}};
        CEffectObj* pxEffect = xBench.m_xEffects.StartEffect(pxOwner, xInfo);
        ASSERT_NE(pxEffect, nullptr);
        const std::string ksClass = krCase.m_pkClass;
        // The whole sequence in order: sound, creation, end of construction with the handle
        // already valid, and the timer's binding last. The timer has to come after the
        // construction call, since that call sets the interval.
        EXPECT_EQ(xBench.m_xJournal.m_vsLines,
                  (std::vector<std::string>{"sound FX_" + ksClass + " 3,4", "create " + ksClass,
                                            "end " + ksClass + " registered", "bind " + ksClass + " 0.000000"}));
        EXPECT_EQ(xBench.m_xObjMgr.GetObjByHandle(pxEffect->GetHandle()), pxEffect);
        EXPECT_EQ(pxEffect->GetType(), CEffectObj::kdwTypeEffect);
        EXPECT_NE(pxEffect->GetFlags() & CEffectObj::kdwEffectFlag, 0u);
        // The effect keeps its owner as a handle, not as a pointer.
        EXPECT_EQ(pxEffect->GetEffectOwner(), pxOwner->GetHandle());
        ASSERT_EQ(pxEffect->GetParams().size(), 1u);
        EXPECT_STREQ(pxEffect->GetParams()[0].second.c_str(), "2");
        EXPECT_FLOAT_EQ(pxEffect->GetDieInterval(), krCase.m_fInterval);
        const CTimerObj* pkTimer = xBench.m_xTimeMgr.GetTimer(pxEffect->GetDieTimer());
        ASSERT_NE(pkTimer, nullptr);
        // The life of the effect is in the due time: now plus the clamped interval, for example
        // 100 + 0.04 for CShort. The timer's own interval stays 0, as the next check shows.
        EXPECT_NEAR(pkTimer->GetDue() - xBench.m_xTimeMgr.m_fNow, krCase.m_fInterval, 1e-6);
        EXPECT_EQ(pkTimer->GetInterval(), 0.0);
    }
}

TEST(Effects, SetDieIntervalClampsToFourHundredthsUpToAMinute)
{
    // Limits of this setter alone: 100 becomes 60, 0.001 becomes 0.04, and 5 is kept. NAN compares
    // false with everything, so the clamp has to be written in such a way that it ends at the
    // lower limit.
    const float kafCases[][2] = {{100.0f, 60.0f}, {0.001f, 0.04f}, {5.0f, 5.0f}, {NAN, 0.04f}};
    for (const auto& krCase : kafCases) {
        CEffectObj xEffect;
        xEffect.SetDieInterval(krCase[0]);
        EXPECT_FLOAT_EQ(xEffect.GetDieInterval(), krCase[1]) << krCase[0];
    }
}

TEST(Effects, MaterialEffectOnlyPlaysTheMaterialImpactAndDustTrailDoesNothing)
{
    FxBench xBench;
    FxObj* pxOwner = xBench.Add(Vec3(3.0f, 4.0f, 0.0f));
    // With an owner these names are handled before any sound or class look-up, and without regard
    // to case, as the second spelling shows. Null is the normal result here and does not mean a
    // failure.
    for (const char* pkClass : {"_DustTrail", "_dusttrail", "_material_effect"}) {
        EXPECT_EQ(xBench.m_xEffects.StartEffect(pxOwner, FxInfo(pkClass)), nullptr) << pkClass;
    }
    // The owner has no current enemy: the material impact plays nothing.
    EXPECT_TRUE(xBench.m_xJournal.m_vsLines.empty());
    // Without an owner the names are plain classes.
    xBench.m_xEffects.StartEffect(nullptr, FxInfo("_material_effect"));
    EXPECT_EQ(xBench.m_xJournal.m_vsLines, std::vector<std::string>{"no class _material_effect"});
}

TEST(Effects, AnEffectAtAPlaceSoundsThereAndStandsThereBeforeItsConstructionEnds)
{
    FxBench xBench;
    Quat xRot;
    xRot.FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.0f);
    // There is no owner to take a position from, so the sound uses the given place, and the
    // effect's owner handle stays invalid. The die timer is armed all the same.
    CEffectObj* pxEffect = xBench.m_xEffects.AddEffect(Vec3(12.0f, 13.0f, 2.0f), xRot, FxInfo("CSmoke"));
    ASSERT_NE(pxEffect, nullptr);
    EXPECT_TRUE(xBench.m_xJournal.Noted("sound FX_CSmoke 12,13"));
    EXPECT_FALSE(pxEffect->GetEffectOwner().IsValid());
    EXPECT_EQ(pxEffect->GetPos().z, 2.0f);
    EXPECT_FLOAT_EQ(pxEffect->GetRot().z, xRot.z);
    EXPECT_NE(pxEffect->GetDieTimer(), -1);
}

TEST(Effects, ScheduledEffectsStartThroughThePendingListOnlyWithinTheirWindow)
{
    struct Case
    {
        double m_fDelta;
        bool m_bStarts;
    };
    // Seconds relative to the current game time. An effect that is 0.1 late still starts, while
    // one 0.3 late is dropped, and one 6 seconds ahead does not start in this update.
    const Case kaxCases[] = {{6.0, false}, {-0.1, true}, {-0.3, false}, {0.0, true}};
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fDelta);
        FxBench xBench;
        FxObj* pxOwner = xBench.Add();
        const double kfNow = xBench.m_xServices.m_fTime;
        xBench.m_xEffects.AddEffect(*pxOwner, FxInfo("CSpark"), kfNow + krCase.m_fDelta);
        // Update works through the pending effects at the fixed time of 100. Whether one started
        // is seen by looking for an object with the name of its class.
        xBench.m_xObjMgr.Update();
        EXPECT_EQ(xBench.Effect("CSpark") != nullptr, krCase.m_bStarts);
    }
    FxBench xBench;
    FxObj* pxOwner = xBench.Add();
    // With this value there is no schedule: the effect exists without an Update, and the call
    // returns true.
    EXPECT_TRUE(xBench.m_xEffects.AddEffect(*pxOwner, FxInfo("CSpark"), cln::CEffectMgr::kfNoStartTime));
    EXPECT_NE(xBench.Effect("CSpark"), nullptr);
}

TEST(Effects, ASimpleEffectHasNoSoundAndNoDieTimer)
{
    FxBench xBench;
    FxObj* pxOwner = xBench.Add(Vec3(3.0f, 4.0f, 0.0f));
    CEffectObj* pxEffect = xBench.m_xEffects.CreateSimpleEffect(pxOwner, YStr("CSpark"));
    ASSERT_NE(pxEffect, nullptr);
    // Compared with StartEffect, both the sound line before and the bind line after are missing;
    // creation and registration are the same.
    EXPECT_EQ(xBench.m_xJournal.m_vsLines, (std::vector<std::string>{"create CSpark", "end CSpark registered"}));
    // -1 means no timer, so such an effect does not end by itself and whoever created it has to
    // delete it.
    EXPECT_EQ(pxEffect->GetDieTimer(), -1);
    EXPECT_EQ(xBench.m_xTimeMgr.NumTimers(), 0);
    EXPECT_TRUE(pxEffect->GetParams().empty());
    EXPECT_EQ(xBench.m_xEffects.CreateSimpleEffect(pxOwner, YStr("CNoSuch")), nullptr);
}

TEST(Effects, TheDieTimerDeletesItselfAndTheObjectThroughTheScriptSystem)
{
    FxBench xBench;
    CEffectObj* pxEffect = xBench.m_xEffects.StartEffect(xBench.Add(), FxInfo("CSpark"));
    ASSERT_NE(pxEffect, nullptr);
    // Copied now because pxEffect dangles once ProcessDeletions has run, while a handle can still
    // be looked up and then gives null.
    const CClntHndl kxHandle = pxEffect->GetHandle();
    EXPECT_EQ(xBench.m_xTimeMgr.NumTimers(), 1);
    // Called directly, since time stands still in the bench and the timer would not come due.
    xBench.m_xEffects.OnDieTimer(*pxEffect, pxEffect->GetDieTimer());
    // The two go at different moments: the timer is removed at once, but the object is only
    // marked. It stays readable until ProcessDeletions, which is why its state can be checked
    // here.
    EXPECT_EQ(xBench.m_xTimeMgr.NumTimers(), 0);
    EXPECT_TRUE(pxEffect->HasState(CObj::kdwStateDeleting));
    xBench.m_xObjMgr.ProcessDeletions();
    EXPECT_TRUE(xBench.m_xJournal.Noted("delete CSpark"));
    EXPECT_EQ(xBench.m_xObjMgr.GetObjByHandle(kxHandle), nullptr);
    // An effect deleted before its timer takes the timer with it.
    CEffectObj* pxOther = xBench.m_xEffects.StartEffect(nullptr, FxInfo("CSmoke"));
    ASSERT_NE(pxOther, nullptr);
    EXPECT_EQ(xBench.m_xTimeMgr.NumTimers(), 1);
    // The other way out: the object is deleted while its timer still runs. The timer must go with
    // it, or it would later fire for an object that no longer exists.
    xBench.m_xObjMgr.DeleteObj(pxOther->GetHandle());
    xBench.m_xObjMgr.ProcessDeletions();
    EXPECT_EQ(xBench.m_xTimeMgr.NumTimers(), 0);
}

TEST(Effects, LinkToHangsTheEffectAtTheTargetsOriginAndRefusesItself)
{
    FxBench xBench;
    FxObj* pxFirst = xBench.Add();
    FxObj* pxTarget = xBench.Add();
    CEffectObj* pxEffect = xBench.m_xEffects.CreateSimpleEffect(nullptr, YStr("CSpark"));
    ASSERT_NE(pxEffect, nullptr);
    ASSERT_TRUE(pxEffect->LinkTo(pxFirst->GetHandle()));
    // Linking again moves the effect. The first target must lose its child entry, otherwise the
    // effect would hang from two parents.
    ASSERT_TRUE(pxEffect->LinkTo(pxTarget->GetHandle()));
    EXPECT_TRUE(pxFirst->GetChildren().empty());
    EXPECT_EQ(pxTarget->GetChildren(), std::vector<CClntHndl>{pxEffect->GetHandle()});
    const cln::CObjLinkRecord* pkLink = pxEffect->GetLinkRecord();
    ASSERT_NE(pkLink, nullptr);
    // The record holds the parent as an integer handle. The rest are the defaults of a plain link:
    // index -1, no offset, no flags and the value -1.
    EXPECT_EQ(pkLink->m_iParent, pxTarget->GetHandle().AsInt());
    EXPECT_EQ(pkLink->m_iLinkIndex, -1);
    EXPECT_EQ(pkLink->m_vOffset.x, 0.0f);
    EXPECT_EQ(pkLink->m_vOffset.y, 0.0f);
    EXPECT_EQ(pkLink->m_vOffset.z, 0.0f);
    EXPECT_EQ(pkLink->m_byFlags, 0);
    EXPECT_EQ(pkLink->m_fValue, -1.0f);
    // Its own handle and no object both leave it unlinked.
    tltest::CLogCapture xLog;
    // Refusing is not without effect: the existing link to pxTarget is removed first, so the
    // record is null and the target has no children left.
    EXPECT_FALSE(pxEffect->LinkTo(pxEffect->GetHandle()));
    EXPECT_EQ(pxEffect->GetLinkRecord(), nullptr);
    EXPECT_TRUE(pxTarget->GetChildren().empty());
    EXPECT_FALSE(pxEffect->LinkTo(CClntHndl()));
}

TEST(Effects, AlignScapeSetsTheEffectOnTheGroundAndTiltsItToTheSlope)
{
    fxtest::FxHeights xPlane;
    // A plane with z = x: it rises along x and is level along y, so only the y component of the
    // rotation should be non-zero besides w.
    xPlane.m_fnHeight = [](float p_fX, float) { return p_fX; };
    CEffectObj xEffect;
    xEffect.SetPos(10.0f, 20.0f, 0.0f);
    xEffect.AlignScape(xPlane);
    // The z of 0 set above is replaced by the ground height at x = 10.
    EXPECT_FLOAT_EQ(xEffect.GetPos().z, 10.0f);
    // About 0.615 radians. A quaternion stores the half angle, so y is about sin(0.308) = 0.303
    // and w about cos(0.308) = 0.953.
    const float kfAngle = std::atan(std::sqrt(0.5f));
    const Quat& krRot = xEffect.GetRot();
    EXPECT_NEAR(krRot.x, 0.0f, 1e-6f);
    EXPECT_NEAR(krRot.y, std::sin(kfAngle / 2.0f), 1e-6f);
    EXPECT_NEAR(krRot.z, 0.0f, 1e-6f);
    EXPECT_NEAR(krRot.w, std::cos(kfAngle / 2.0f), 1e-6f);
    // The plane z = y turns about x the other way, after the old turn.
    fxtest::FxHeights xRamp;
    xRamp.m_fnHeight = [](float, float p_fY) { return p_fY; };
    CEffectObj xTilted;
    xTilted.SetPos(1.0f, 2.0f, 0.0f);
    xTilted.AlignScape(xRamp);
    // The same angle with the opposite sign, so x is about -0.303.
    EXPECT_NEAR(xTilted.GetRot().x, std::sin(-std::atan(std::sqrt(0.5f)) / 2.0f), 1e-6f);
    EXPECT_FLOAT_EQ(xTilted.GetPos().z, 2.0f);
}

TEST(Effects, SetGFXWithAnAliasNoEntryHasLogsAWarning)
{
    tltest::CLogCapture xLog;
    CEffectObj xEffect;
    // An unknown alias is reported by the return value and one warning, and the graphics id stays
    // -1.
    EXPECT_FALSE(xEffect.SetGFX(nullptr, YStr("x")));
    const std::vector<tltest::CLogLine> kvxLines = tltest::CLogCapture::Records();
    ASSERT_EQ(kvxLines.size(), 1u);
    EXPECT_EQ(kvxLines[0].m_sChannel, "Zem.Client.Effect");
    EXPECT_EQ(kvxLines[0].m_iLevel, kiLogWarn);
    EXPECT_EQ(kvxLines[0].m_sText, "CEffect::SetGFX() gfx: 'x' not found!");
    EXPECT_EQ(xEffect.GetGfxID(), -1);
}

TEST(Effects, TheSoundLineIsLoggedOnlyWithLogFX)
{
    // All four combinations: the log line depends only on the bench's flag, while the return value
    // and the journal line are the same with and without it.
    for (bool bLog : {false, true}) {
        for (bool bPlays : {false, true}) {
            FxBench xBench(bLog);
            xBench.m_xSound.m_bPlays = bPlays;
            tltest::CLogCapture xLog;
            EXPECT_EQ(xBench.m_xEffects.FXTriggerSound(YStr("Boom"), Vec3(1.0f, 2.0f, 0.0f)), bPlays);
            const std::vector<std::string> kvsTexts = tltest::CLogCapture::Texts("Zem.Client.Effect");
            // The digit at the end is the answer of the sound system. "Boom" has become "FX_Boom",
            // the same prefix a started effect gets.
            EXPECT_EQ(kvsTexts,
                      bLog ? std::vector<std::string>{std::string("Effect Snd: FX_Boom ") + (bPlays ? "1" : "0") + "\n"}
                           : std::vector<std::string>{});
            EXPECT_TRUE(xBench.m_xJournal.Noted("sound FX_Boom 1,2"));
        }
    }
}

TEST(Effects, WithoutAScriptSystemNothingIsCreatedAndThatIsSaidOnce)
{
    FxBench xBench;
    // Undoes what the bench's constructor set. The capture begins before the first start, because
    // only that one writes the message.
    xBench.m_xEffects.SetScripts(nullptr);
    tltest::CLogCapture xLog;
    EXPECT_EQ(xBench.m_xEffects.StartEffect(nullptr, FxInfo("CSpark")), nullptr);
    // A second way into the same missing script system. It must return null too, but without
    // adding another log line.
    EXPECT_EQ(xBench.m_xEffects.CreateSimpleEffect(nullptr, YStr("CSpark")), nullptr);
    EXPECT_EQ(tltest::CLogCapture::Texts("Zem.Client.Effect"),
              std::vector<std::string>{"absent: the effect script instances (no effect is created)"});
}
