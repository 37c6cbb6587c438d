// The editor's undo buffer: the limit of ten terrain steps, pending steps
// that are cancelled or left unaccepted, the newest-first undo order, the
// bounds of the title look-up and of Add2Step, and script entries that
// reach into the buffer from their Undo.
#include "editor/clnUndoBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using cln::CUndoBuffer;
using cln::CUndoEntry;

// Records undo calls, releases and events in one journal.
class UndoJournal final : public cln::IUndoScripts
{
public:
    void CallUndo(CClassInstance& p_rxInstance) override
    {
        // Logged before the hook runs, so whatever the hook causes comes after it in the journal.
        m_vsLog.push_back("script undo " + Name(p_rxInstance));
        if (m_fnOnUndo) {
            m_fnOnUndo();
        }
    }
    // Notes the release and frees nothing: the entry stays with the fixture until TearDown.
    void Release(CClassInstance& p_rxInstance) override { m_vsLog.push_back("release " + Name(p_rxInstance)); }
    void OnUndoBufferChanged() override { m_vsLog.push_back("changed"); }

    // Script instances are only addresses to the buffer.
    CClassInstance* Instance(int p_iIndex) { return reinterpret_cast<CClassInstance*>(&m_aiInstances[p_iIndex]); }
    std::string Name(CClassInstance& p_rxInstance)
    {
        // An instance's name is its slot in m_aiInstances, so only pointers from Instance may come
        // here, with indices from 0 to 7.
        return std::to_string(reinterpret_cast<uint64_t*>(&p_rxInstance) - m_aiInstances);
    }

    std::vector<std::string> m_vsLog;
    std::function<void()> m_fnOnUndo;

private:
    alignas(16) uint64_t m_aiInstances[8] = {};
};

// A native entry whose destructor also writes to the journal, so that the tests see when it is
// freed as well as when it is undone. It keeps a reference to the log, which must outlive it.
class NamedEntry final : public CUndoEntry
{
public:
    NamedEntry(std::vector<std::string>& p_rvsLog, std::string p_sName) : m_rvsLog(p_rvsLog), m_sName(p_sName) {}
    ~NamedEntry() override { m_rvsLog.push_back("delete " + m_sName); }
    void Undo() override { m_rvsLog.push_back("undo " + m_sName); }

private:
    std::vector<std::string>& m_rvsLog;
    std::string m_sName;
};

class UndoBufferTest : public ::testing::Test
{
protected:
    // Add2Step takes the entry over, even when it refuses it.
    CUndoEntry* Entry(const std::string& p_sName) { return new NamedEntry(m_xJournal.m_vsLog, p_sName); }
    // The buffer does not delete these entries; it reports through Release that it is done with
    // them, and m_vpxScriptEntries keeps them until TearDown.
    CUndoEntry* ScriptEntry(int p_iInstance)
    {
        auto* pxEntry = new CUndoEntry();
        pxEntry->SetScriptInstance(m_xJournal.Instance(p_iInstance));
        m_vpxScriptEntries.push_back(pxEntry);
        return pxEntry;
    }
    void Step(const char* p_pkTitle, const std::string& p_sEntry)
    {
        m_xBuffer.BeginStep();
        m_xBuffer.Add2Step(Entry(p_sEntry));
        m_xBuffer.AcceptStep(YStr(p_pkTitle));
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> vsTitles;
        for (int32_t i = 0; i < m_xBuffer.NumUndoSteps(); ++i) {
            // Index 0 is the newest step, so the list reads from newest to oldest.
            vsTitles.push_back(m_xBuffer.GetUndoTitle(i).c_str());
        }
        return vsTitles;
    }
    void TearDown() override
    {
        // The buffer lets go of its steps first, while the script entries in them still exist.
        m_xBuffer.Clear();
        // The journal stands in for the script system, which deletes them.
        for (CUndoEntry* pxEntry : m_vpxScriptEntries) {
            delete pxEntry;
        }
    }

    UndoJournal m_xJournal;
    // Built with the journal's address, so m_xJournal has to be declared before it; that way the
    // journal is also destroyed after the buffer.
    CUndoBuffer m_xBuffer{&m_xJournal};
    std::vector<CUndoEntry*> m_vpxScriptEntries;
};

TEST_F(UndoBufferTest, KeepsTheTenNewestTerrainStepsAndEveryOtherTitle)
{
    Step("Move", "m0");
    // The limit is applied when a step begins, not when it is accepted. BeginStep for t11 finds t0
    // to t10 and drops t0, then the accepted t11 makes eleven terrain steps again; with Move that
    // is twelve.
    for (int i = 0; i < 12; ++i) {
        Step(CUndoBuffer::kpkTerrainTitle, "t" + std::to_string(i));
    }
    // The twelfth step's BeginStep found eleven and dropped the oldest.
    EXPECT_EQ(m_xBuffer.NumUndoSteps(), 12);
    EXPECT_EQ(std::count(m_xJournal.m_vsLog.begin(), m_xJournal.m_vsLog.end(), "delete t0"), 1);
    m_xJournal.m_vsLog.clear();

    // Eleven terrain steps are there once more, so t1 goes now, although the coming step is no
    // terrain step. Move is older than all of them and stays, because the trimming goes by title.
    m_xBuffer.BeginStep();
    EXPECT_EQ(m_xJournal.m_vsLog, (std::vector<std::string>{"delete t1"}));
    EXPECT_EQ(m_xBuffer.NumUndoSteps(), 11);
    m_xBuffer.Add2Step(Entry("r0"));
    m_xBuffer.AcceptStep(YStr("Rotate"));
    const std::vector<std::string> vsTitles = Titles();
    ASSERT_EQ(vsTitles.size(), 12u);
    EXPECT_EQ(vsTitles.front(), "Rotate");
    EXPECT_EQ(vsTitles.back(), "Move");
    EXPECT_EQ(std::count(vsTitles.begin(), vsTitles.end(), CUndoBuffer::kpkTerrainTitle), 10);

    // Twelve terrain steps alone: ten after the next BeginStep.
    CUndoBuffer xOnly;
    for (int i = 0; i < 12; ++i) {
        xOnly.BeginStep();
        xOnly.Add2Step(new CUndoEntry());
        xOnly.AcceptStep(YStr(CUndoBuffer::kpkTerrainTitle));
    }
    xOnly.BeginStep();
    EXPECT_EQ(xOnly.NumUndoSteps(), 10);
}

TEST_F(UndoBufferTest, CancelledAndUnacceptedStepsLeaveNoTrace)
{
    Step("Move", "m0");
    m_xJournal.m_vsLog.clear();
    m_xBuffer.BeginStep();
    // Add2Step returns how many entries the pending step now holds; 0 is its answer to a refused
    // entry.
    EXPECT_EQ(m_xBuffer.Add2Step(Entry("a")), 1);
    EXPECT_EQ(m_xBuffer.Add2Step(Entry("b")), 2);
    m_xBuffer.CancelStep();
    // Cancelling frees the entries in the order they were added and raises no "changed", since the
    // accepted steps are the same as before.
    EXPECT_EQ(m_xJournal.m_vsLog, (std::vector<std::string>{"delete a", "delete b"}));
    EXPECT_EQ(m_xBuffer.NumUndoSteps(), 1);
    EXPECT_EQ(m_xBuffer.NumSteps(), 1);
    EXPECT_FALSE(m_xBuffer.HasPendingStep());

    // An empty step stays pending and raises nothing.
    m_xJournal.m_vsLog.clear();
    m_xBuffer.BeginStep();
    m_xBuffer.AcceptStep(YStr("Empty"));
    EXPECT_TRUE(m_xBuffer.HasPendingStep());
    EXPECT_EQ(m_xBuffer.NumUndoSteps(), 1);
    EXPECT_TRUE(m_xJournal.m_vsLog.empty());
}

TEST_F(UndoBufferTest, UndoCancelsThePendingStepAndUndoesNewestEntryFirst)
{
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(Entry("first"));
    m_xBuffer.Add2Step(Entry("second"));
    m_xBuffer.AcceptStep(YStr("Two"));
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(Entry("pending"));
    m_xJournal.m_vsLog.clear();

    EXPECT_TRUE(m_xBuffer.UndoStep());
    // The pending step is cancelled first, then the entries are undone from last to first and
    // freed from first to last. No entry of the step is freed before all are undone, and the one
    // event comes at the end.
    EXPECT_EQ(m_xJournal.m_vsLog, (std::vector<std::string>{"delete pending", "undo second", "undo first",
                                                            "delete first", "delete second", "changed"}));
    EXPECT_EQ(m_xBuffer.NumUndoSteps(), 0);
    EXPECT_EQ(m_xBuffer.NumSteps(), 0);

    m_xJournal.m_vsLog.clear();
    EXPECT_FALSE(m_xBuffer.UndoStep());
    EXPECT_TRUE(m_xJournal.m_vsLog.empty());
}

TEST_F(UndoBufferTest, ScriptEntriesAreUndoneAndReleasedThroughTheScripts)
{
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(ScriptEntry(1));
    m_xBuffer.Add2Step(Entry("native"));
    m_xBuffer.AcceptStep(YStr("Mixed"));
    m_xJournal.m_vsLog.clear();
    EXPECT_TRUE(m_xBuffer.UndoStep());
    // For the script entry both stages go through the journal: CallUndo in place of Undo, and
    // Release in place of a delete.
    EXPECT_EQ(m_xJournal.m_vsLog,
              (std::vector<std::string>{"undo native", "script undo 1", "release 1", "delete native", "changed"}));
}

TEST_F(UndoBufferTest, AScriptUndoThatOpensAndAcceptsAStepLeavesAConsistentBuffer)
{
    Step("Base", "b");
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(ScriptEntry(2));
    m_xBuffer.AcceptStep(YStr("Scripted"));
    // Accepts a new step in the middle of undoing "Scripted". A buffer that simply removed its
    // newest step afterwards would throw away "Inner" and keep "Scripted".
    m_xJournal.m_fnOnUndo = [this]() {
        m_xBuffer.BeginStep();
        m_xBuffer.Add2Step(Entry("inner"));
        m_xBuffer.AcceptStep(YStr("Inner"));
    };
    EXPECT_TRUE(m_xBuffer.UndoStep());
    m_xJournal.m_fnOnUndo = nullptr;
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Inner", "Base"}));
    EXPECT_EQ(m_xBuffer.NumSteps(), 2);
    EXPECT_FALSE(m_xBuffer.HasPendingStep());

    // A script undo that only begins a step leaves that step pending.
    m_xJournal.m_fnOnUndo = [this]() { m_xBuffer.BeginStep(); };
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(ScriptEntry(3));
    m_xBuffer.AcceptStep(YStr("Again"));
    EXPECT_TRUE(m_xBuffer.UndoStep());
    EXPECT_TRUE(m_xBuffer.HasPendingStep());
    // The count of 1 shows that the step opened by the script was empty, and not the one just
    // undone.
    EXPECT_EQ(m_xBuffer.Add2Step(Entry("late")), 1);
    m_xBuffer.AcceptStep(YStr("Late"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Late", "Inner", "Base"}));
}

TEST_F(UndoBufferTest, TitleLookUpAndAddWithoutAPendingStepAreBounded)
{
    Step("Old", "o");
    Step("New", "n");
    struct Case
    {
        int32_t m_iIndex;
        const char* m_pkTitle;
    };
    // Index 2 is one past the end. INT32_MIN needs its range check first, since subtracting it
    // from the number of steps would overflow.
    for (const Case& krCase :
         {Case{0, "New"}, Case{1, "Old"}, Case{2, ""}, Case{-1, ""}, Case{INT32_MIN, ""}, Case{INT32_MAX, ""}}) {
        EXPECT_STREQ(m_xBuffer.GetUndoTitle(krCase.m_iIndex).c_str(), krCase.m_pkTitle) << krCase.m_iIndex;
    }
    m_xJournal.m_vsLog.clear();
    // The caller has handed this entry over, so the buffer frees it on refusal; otherwise it would
    // leak.
    EXPECT_EQ(m_xBuffer.Add2Step(Entry("stray")), 0);
    EXPECT_EQ(m_xBuffer.Add2Step(ScriptEntry(4)), 0);
    // The script keeps its own entry: it is not released under it.
    EXPECT_EQ(m_xJournal.m_vsLog, (std::vector<std::string>{"delete stray"}));
    EXPECT_EQ(m_xBuffer.NumUndoSteps(), 2);
}

// A script deletes its entry's object while the buffer holds the entry:
// the entry leaves its step, is never undone nor released, and the rest of
// the step still is; also while the step is being undone.
TEST_F(UndoBufferTest, AnEntryDeletedWhileHeldIsSkippedAndNotFreedAgain)
{
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(Entry("a"));
    CUndoEntry* pxGone = Entry("gone");
    m_xBuffer.Add2Step(pxGone);
    m_xBuffer.AcceptStep(YStr("Two"));
    // The buffer has to forget the entry at this point, or UndoStep would follow a dangling
    // pointer. The "delete gone" logged here is cleared by the next line.
    delete pxGone;
    m_xJournal.m_vsLog.clear();
    EXPECT_TRUE(m_xBuffer.UndoStep());
    EXPECT_EQ(m_xJournal.m_vsLog, (std::vector<std::string>{"undo a", "delete a", "changed"}));

    // This entry goes in before the script entry and would be undone after it, so the hook deletes
    // it while the undo is under way. The one "delete later" in the journal is the hook's own.
    CUndoEntry* pxLater = Entry("later");
    m_xBuffer.BeginStep();
    m_xBuffer.Add2Step(pxLater);
    m_xBuffer.Add2Step(ScriptEntry(5));
    m_xBuffer.AcceptStep(YStr("Scripted"));
    m_xJournal.m_fnOnUndo = [pxLater]() { delete pxLater; };
    m_xJournal.m_vsLog.clear();
    EXPECT_TRUE(m_xBuffer.UndoStep());
    m_xJournal.m_fnOnUndo = nullptr;
    EXPECT_EQ(m_xJournal.m_vsLog, (std::vector<std::string>{"script undo 5", "delete later", "release 5", "changed"}));
}

}  // namespace
