// The UI click-sound manager over a recording prototype: caching by name
// and full path, failed names refused without a load, names kept below the
// folder, create false, and no sounds before the sound system is set.
#include "testing/tlLogCapture.h"
#include "wefa/wefaUISound.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Weve;

namespace {

// Runs the UI sound manager against a fake sound object that plays nothing and only notes what is
// asked of it. Start hands the manager a prototype; its clones share one record with it, so a test
// can tell from that record whether a request reached Clone or Load at all. The set of present
// paths decides which loads succeed. Since the manager is a singleton that remembers sounds and
// failed names, it is destroyed before and after each test.
struct SSoundRecord
{
    std::vector<std::string> m_asLoads;
    std::set<std::string> m_asPresent;
    int32_t m_iClones = 0;
};

class CRecSound : public CUISoundObject
{
public:
    explicit CRecSound(std::shared_ptr<SSoundRecord> p_pxRecord) : m_pxRecord(std::move(p_pxRecord)) {}
    // Returns a new object the caller has to own. It shares the record, so loads made by clones
    // are seen by the test.
    CUISoundObject* Clone() override
    {
        ++m_pxRecord->m_iClones;
        return new CRecSound(m_pxRecord);
    }
    bool Load(const YStr& p_krName) override
    {
        // The path is noted before the lookup, so failed loads are listed too.
        m_pxRecord->m_asLoads.push_back(p_krName.c_str());
        return m_pxRecord->m_asPresent.count(p_krName.c_str()) > 0;
    }
    void Play() override {}
    void Stop() override {}
    void SetVolume(int32_t) override {}

private:
    std::shared_ptr<SSoundRecord> m_pxRecord;
};

class UISound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CUISoundMgr::Destroy();
        // "bare.wav" exists only outside "snd/", so a fallback from the folder to the bare name
        // would succeed and be noticed.
        m_pxRecord->m_asPresent = {"snd/click.wav", "bare.wav"};
    }
    void TearDown() override { CUISoundMgr::Destroy(); }
    // Kept out of SetUp so that a test can make requests before a sound system is set.
    void Start() { CUISoundMgr::Get().SetSoundSystem(new CRecSound(m_pxRecord), "snd/"); }

    std::shared_ptr<SSoundRecord> m_pxRecord = std::make_shared<SSoundRecord>();
};

}  // namespace

TEST_F(UISound, SoundsAreLoadedOnceAndSharedByNameAndFullPath)
{
    Start();
    CUISoundMgr& rxMgr = CUISoundMgr::Get();
    CUISoundPtr xFirst;
    CUISoundPtr xSecond;
    CUISoundPtr xFull;
    ASSERT_TRUE(rxMgr.GetSound("click.wav", xFirst, true));
    ASSERT_TRUE(rxMgr.GetSound("click.wav", xSecond, true));
    // With create false only a cached sound can be returned, so success means the full path leads
    // to the entry made under the short name.
    ASSERT_TRUE(rxMgr.GetSound("snd/click.wav", xFull, false));
    EXPECT_EQ(xFirst.Get(), xSecond.Get());
    EXPECT_EQ(xFirst.Get(), xFull.Get());
    EXPECT_EQ(m_pxRecord->m_asLoads, std::vector<std::string>{"snd/click.wav"});
    // Not in the folder: the bare name beside it is never read.
    CUISoundPtr xBare;
    EXPECT_FALSE(rxMgr.GetSound("bare.wav", xBare, true));
    EXPECT_EQ(m_pxRecord->m_asLoads, (std::vector<std::string>{"snd/click.wav", "snd/bare.wav"}));
    EXPECT_EQ(rxMgr.NumCached(), 1);
}

TEST_F(UISound, NamesLeavingTheFolderAreRefusedWithALine)
{
    Start();
    tltest::CLogCapture xLog;
    // Climbing out directly, climbing out through a subfolder, a drive, a network share and a root
    // path.
    for (const char* pkName :
         {"../bare.wav", "x/../../bare.wav", "C:/bare.wav", "\\\\host\\share\\bare.wav", "/bare.wav"}) {
        CUISoundPtr xSound;
        EXPECT_FALSE(CUISoundMgr::Get().GetSound(pkName, xSound, true)) << pkName;
        EXPECT_TRUE(xLog.Has(std::string("UI sound name '") + pkName + "' refused")) << pkName;
    }
    // The refusal comes before the prototype is even cloned.
    EXPECT_TRUE(m_pxRecord->m_asLoads.empty());
    EXPECT_EQ(m_pxRecord->m_iClones, 0);
}

TEST_F(UISound, AMissingFileIsTriedOnce)
{
    Start();
    CUISoundMgr& rxMgr = CUISoundMgr::Get();
    CUISoundPtr xSound;
    EXPECT_FALSE(rxMgr.GetSound("missing-once.wav", xSound, true));
    EXPECT_EQ(m_pxRecord->m_asLoads, std::vector<std::string>{"snd/missing-once.wav"});
    EXPECT_EQ(rxMgr.NumCached(), 0);
    // Emptying the list makes a second attempt visible. The failed name is remembered, though
    // NumCached does not count it.
    m_pxRecord->m_asLoads.clear();
    EXPECT_FALSE(rxMgr.GetSound("missing-once.wav", xSound, true));
    EXPECT_TRUE(m_pxRecord->m_asLoads.empty());
    EXPECT_EQ(xSound.Get(), nullptr);
}

TEST_F(UISound, CreateFalseAndNoSoundSystemLoadNothing)
{
    CUISoundPtr xSound;
    // Before the sound system is set every request fails.
    EXPECT_FALSE(CUISoundMgr::Get().GetSound("click.wav", xSound, true));
    Start();
    // Neither this miss nor the request before Start marks the name as failed: click.wav still
    // loads below.
    EXPECT_FALSE(CUISoundMgr::Get().GetSound("click.wav", xSound, false));
    EXPECT_FALSE(CUISoundMgr::Get().GetSound("", xSound, true));
    EXPECT_TRUE(m_pxRecord->m_asLoads.empty());
    EXPECT_EQ(m_pxRecord->m_iClones, 0);
    // A held reference is released by a failing request.
    ASSERT_TRUE(CUISoundMgr::Get().GetSound("click.wav", xSound, true));
    EXPECT_FALSE(CUISoundMgr::Get().GetSound("other.wav", xSound, false));
    EXPECT_EQ(xSound.Get(), nullptr);
    CUISoundMgr::Destroy();
    // Asked through the static call, because Get would bring up a new manager. TearDown then calls
    // Destroy once more, which must cope with there being none.
    EXPECT_FALSE(CUISoundMgr::IsAlive());
}
