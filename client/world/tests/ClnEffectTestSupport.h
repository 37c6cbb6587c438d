/*
 * Joins a real effect manager, object manager and time manager to recording doubles for sound and
 * scripts. Starting an effect calls the sound and then the scripts, and both write to one shared
 * journal, so a test can compare the exact order of the calls. Effects started through the object
 * services go back to the same effect manager, by a pointer the bench sets in its constructor.
 * Time stands still unless a test changes it, and files are read from a temporary data root. The
 * member order of the bench matters, because later members hold references to earlier ones.
 */
#pragma once
// The effect manager's bench: a recording script system, sound and time
// manager, a terrain given by a function, and the object manager.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnTimeMgr.h"
#include "clnWorld/clnEffectMgr.h"
#include "clnWorld/clnEffectObj.h"
#include "clnWorld/clnEffectSound.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskClock.h"
#include "veskLogic/veskGameClock.h"
#include "veskLogic/veskGameTimeSync.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemVisPath.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fxtest {

// Flat ground at height 0 until a test replaces the function; the sea level is fixed at 0.
class FxHeights : public ZEM::IVisPathHeights
{
public:
    float GetGroundHeight(float p_fX, float p_fY) const override { return m_fnHeight(p_fX, p_fY); }
    float GetSeaLevel() const override { return 0.0f; }
    std::function<float(float, float)> m_fnHeight = [](float, float) { return 0.0f; };
};

class FxJournal
{
public:
    void Note(const std::string& p_krText) { m_vsLines.push_back(p_krText); }
    // Compares whole lines, not parts: "sound FX_Boom" does not match "sound FX_Boom 1,2".
    bool Noted(const std::string& p_krText) const
    {
        for (const std::string& krLine : m_vsLines) {
            if (krLine == p_krText) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> m_vsLines;
};

class FxServices : public cln::IObjServices
{
public:
    double GetGameTime() override { return m_fTime; }
    YStr GetDataRoot() override { return m_sDataRoot; }
    const ZEM::IVisPathHeights* GetTerrainHeights() override { return m_bTerrain ? &m_xHeights : nullptr; }
    // The pointer is null until the bench's constructor has run its body, so a request before that
    // is dropped.
    void StartEffect(CObj* p_pxOwner, const ZEM::CEffectInfo& p_krInfo) override
    {
        if (m_pxEffects != nullptr) {
            m_pxEffects->StartEffect(p_pxOwner, p_krInfo);
        }
    }

    // Separate from m_fNow of the time manager. Both begin at 100, and a test that moves one has
    // to move the other itself if they should agree.
    double m_fTime = 100.0;
    YStr m_sDataRoot;
    bool m_bTerrain = true;
    FxHeights m_xHeights;
    cln::CEffectMgr* m_pxEffects = nullptr;
};

class FxSound : public cln::IEffectSound
{
public:
    explicit FxSound(FxJournal& p_rxJournal) : m_rxJournal(p_rxJournal) {}
    bool Play3DSound(const YStr& p_krName, const Vec3& p_krvPos) override
    {
        // Noted whatever m_bPlays says, so a failed sound still leaves its line. The casts cut x
        // and y towards zero (7.9 becomes 7), and z is left out.
        m_rxJournal.Note("sound " + std::string(p_krName.c_str()) + " " +
                         std::to_string(static_cast<int32_t>(p_krvPos.x)) + "," +
                         std::to_string(static_cast<int32_t>(p_krvPos.y)));
        return m_bPlays;
    }
    FxJournal& m_rxJournal;
    bool m_bPlays = true;
};

// Knows the classes in m_xClasses; a class's construction call sets the die
// interval of m_xIntervals.
class FxScripts : public cln::IEffectScripts
{
public:
    explicit FxScripts(FxJournal& p_rxJournal) : m_rxJournal(p_rxJournal) {}
    // The name must match an entry of m_xClasses exactly, including case. An unknown class leaves
    // a line in the journal and returns null; a known one gives a new object named after the
    // class, which FxBench::Effect later uses to find it. No pointer to it is kept here.
    CEffectObj* CreateInstance(const YStr& p_krClass) override
    {
        const std::string ksClass = p_krClass.c_str();
        if (m_xClasses.count(ksClass) == 0) {
            m_rxJournal.Note("no class " + ksClass);
            return nullptr;
        }
        auto* pxEffect = new CEffectObj();
        pxEffect->SetName(p_krClass);
        // Never read: it only marks the object as a script instance's.
        pxEffect->SetScriptInstance(reinterpret_cast<CClassInstance*>(&m_byInstance), this);
        m_rxJournal.Note("create " + ksClass);
        return pxEffect;
    }
    void EndCall(CEffectObj& p_rxEffect) override
    {
        const std::string ksClass = p_rxEffect.GetName().c_str();
        // The suffix records whether the object already had a valid handle at this moment, which
        // is how the tests prove that registration comes before the end of construction.
        m_rxJournal.Note("end " + ksClass + (p_rxEffect.GetHandle().IsValid() ? " registered" : ""));
        // A class without an entry keeps the interval the effect object came with.
        if (const auto xAt = m_xIntervals.find(ksClass); xAt != m_xIntervals.end()) {
            p_rxEffect.SetDieInterval(xAt->second);
        }
    }
    void DeleteInstance(CEffectObj& p_rxEffect) override
    {
        // The name has to be read before Destroy, after which the object must not be touched.
        m_rxJournal.Note("delete " + std::string(p_rxEffect.GetName().c_str()));
        p_rxEffect.SetScriptInstance(nullptr, nullptr);
        p_rxEffect.Destroy();
    }
    void BindDieTimer(CEffectObj& p_rxEffect, CTimerObj& p_rxTimer) override
    {
        // to_string prints six decimals, so an interval of 0 appears as "0.000000".
        m_rxJournal.Note("bind " + std::string(p_rxEffect.GetName().c_str()) + " " +
                         std::to_string(p_rxTimer.GetInterval()));
    }

    FxJournal& m_rxJournal;
    std::set<std::string> m_xClasses{"CSpark", "CSmoke", "CLong", "CShort"};
    // Both values lie outside what a started effect may keep, so that the clamping shows: 20 comes
    // down to 10 and 0.01 goes up to 0.04.
    std::map<std::string, float> m_xIntervals{{"CLong", 20.0f}, {"CShort", 0.01f}};
    char m_byInstance = 0;
};

// Constant readings and a sleep that returns at once: no test waits for real time, and results
// don't depend on the machine's speed.
class FxClockSource : public Vesk::IClockSource
{
public:
    int64_t ReadTimestampUs() override { return 1; }
    uint32_t ReadTimeMs() override { return 100000; }
    uint64_t ReadCycles() override { return 0; }
    void SleepMs(uint32_t) override {}
    void Print(const char*) override {}
};

class FxTimeMgr : public CTimeMgr
{
public:
    using CTimeMgr::CTimeMgr;
    // Replaces the clock-driven time, so a timer's due time can be checked against m_fNow
    // directly.
    double GetTime() const override { return m_fNow; }
    double m_fNow = 100.0;
};

// An object with a position and an attribute set of keys made on first use.
class FxObj : public CObj
{
public:
    explicit FxObj(const Vec3& p_krvPos = Vec3(0.0f, 0.0f, 0.0f))
    {
        SetType(0x52544843);  // "CHTR"
        SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
    }
    // Each call replaces the attribute set, so values set earlier are lost and a reference from an
    // earlier call dangles. The key manager is static: it is shared by all objects of this class
    // and outlives their sets.
    ZEM::CAttribs& UseAttribs()
    {
        static ZEM::CDynKeyMgr ms_xKeys;
        m_pxAttribs = std::make_unique<ZEM::CAttribs>();
        m_pxAttribs->SetKeyMgr(&ms_xKeys, GetType());
        return *m_pxAttribs;
    }
};

struct FxBench
{
    // m_xEffects takes references to the object manager, services and sound, so it must be
    // declared after them. The scripts, timers and data root are connected in the body, before a
    // test can start an effect.
    explicit FxBench(bool p_bLogFX = false) : m_xEffects(m_xObjMgr, m_xServices, m_xSound, p_bLogFX)
    {
        m_xEffects.SetScripts(&m_xScripts);
        m_xEffects.SetTimeMgr(&m_xTimeMgr);
        m_xServices.m_pxEffects = &m_xEffects;
        m_xServices.m_sDataRoot = m_xData.Path().generic_string().c_str();
    }
    // The object manager takes the raw pointer, and the caller may use it until the object is
    // deleted. The server handle is set first, so the object already carries it when it is added.
    FxObj* Add(const Vec3& p_krvPos = Vec3(0.0f, 0.0f, 0.0f), int32_t p_iSrvHandle = -1)
    {
        auto* pxObj = new FxObj(p_krvPos);
        pxObj->SetSrvHandle(p_iSrvHandle);
        m_xObjMgr.AddObj(pxObj);
        return pxObj;
    }
    // Gives null both when no object has the name and when the object found is not an effect.
    CEffectObj* Effect(const std::string& p_krName) const
    {
        return dynamic_cast<CEffectObj*>(m_xObjMgr.FindObjByName(YStr(p_krName.c_str())));
    }

    tltest::CTempDir m_xData{"fx"};
    FxJournal m_xJournal;
    FxServices m_xServices;
    FxSound m_xSound{m_xJournal};
    FxScripts m_xScripts{m_xJournal};
    FxClockSource m_xSource;
    Vesk::CClock m_xClock{m_xSource, Vesk::CClockSettings()};
    Vesk::CScaledClock m_xEngineClock;
    Vesk::CGameClock m_xGameClock{m_xClock, m_xEngineClock};
    Vesk::CGameTimeSync m_xSync{&m_xGameClock};
    cln::ITimeHost m_xTimeHost;
    FxTimeMgr m_xTimeMgr{m_xGameClock, m_xSync, m_xTimeHost};
    // After the script system and the timers: its objects use both as they
    // go.
    CObjMgr m_xObjMgr{m_xServices};
    cln::CEffectMgr m_xEffects;
};

inline ZEM::CEffectInfo FxInfo(const char* p_pkClass)
{
    ZEM::CEffectInfo xInfo;
    xInfo.m_sEffectClass = p_pkClass;
    return xInfo;
}

}  // namespace fxtest
