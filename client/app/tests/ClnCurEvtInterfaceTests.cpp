// The current event interface record: what fills it, what clears it, and
// that the script start's deletion of the main instance clears it first.
#include "clnApp/clnClientScripts.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnObjects/clnEvtInterface.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

namespace {

struct CurEvtNative : IEvtInterface
{
    void Evt_OnConnectFailed() override {}
};

// Takes every instance of the class named "CHears" as an event interface.
struct CurEvtBinding : cln::IEvtInterfaceBinding
{
    IEvtInterface* FindNative(CClassInstance& p_rxInstance) override
    {
        return p_rxInstance.GetName() == "CHears" ? &m_xNative : nullptr;
    }
    IEvtInterface& GetCallouts() override { return m_xCallouts; }
    CurEvtNative m_xNative;
    CurEvtNative m_xCallouts;
};

struct CurEvtBox : cln::IZslErrorBox
{
    bool AskRetry(const YStr&) override { return false; }
};

class CurEvtTest : public ::testing::Test
{
protected:
    void SetUp() override { cln::ClearCurEvtInterface(); }
    void TearDown() override
    {
        cln::ClearCurEvtInterface();
        cln::SetEvtInterfaceBinding(nullptr);
    }

    // A script start whose main class is p_pkClass; the bind hook sets the
    // record as the mode's does.
    bool Start(cln::CClientScripts& p_rxScripts, const char* p_pkClass)
    {
        m_xDir.Write("s/main.zsl", "class CHears\nendclass\nclass CDeaf\nendclass\n");
        m_xDir.Write("s/Game.ini", "main.zsl\n");
        cln::CZslStartArgs xArgs;
        xArgs.m_sFolder = YStr((m_xDir / "s").string().c_str());
        xArgs.m_sListFile = YStr("Game.ini");
        xArgs.m_sMainClass = YStr(p_pkClass);
        xArgs.m_bUseArchive = false;
        CZSLProcess* pxProcess = nullptr;
        return p_rxScripts.CreateProcess(cln::CZslLimits()) &&
               (pxProcess = p_rxScripts.GetSystem().GetProcess()) != nullptr &&
               p_rxScripts.Start(xArgs, m_xBox, m_sFolder, [pxProcess](CClassInstance& p_rxMain) {
                   (void)cln::SetCurEvtInterface(&p_rxMain, pxProcess);
               });
    }

    tltest::CTempDir m_xDir{"cln_curevt_"};
    tltest::CLogCapture m_xLog;
    CurEvtBox m_xBox;
    YStr m_sFolder{"ui/"};
    CurEvtBinding m_xBinding;
};

TEST_F(CurEvtTest, TheRecordHoldsOnlyAnInstanceTheBindingAccepts)
{
    cln::CClientScripts xScripts;
    // Without a binding nothing is bound, with one line.
    ASSERT_TRUE(Start(xScripts, "CHears"));
    EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, nullptr);
    EXPECT_EQ(cln::GetCurEvtCallouts(), nullptr);
    EXPECT_TRUE(tltest::CLogCapture::Has("absent: the script event binding"));

    cln::SetEvtInterfaceBinding(&m_xBinding);
    ASSERT_TRUE(Start(xScripts, "CHears"));
    const cln::SCurEvtInterface& krCur = cln::GetCurEvtInterface();
    EXPECT_EQ(krCur.m_pxInstance, xScripts.GetMainInstance());
    EXPECT_EQ(krCur.m_pxProcess, xScripts.GetSystem().GetProcess());
    EXPECT_EQ(krCur.m_pxContext, &xScripts.GetSystem().GetProcess()->GetDefCtx());
    EXPECT_EQ(krCur.m_pxNative, &m_xBinding.m_xNative);
    EXPECT_EQ(cln::GetCurEvtCallouts(), &m_xBinding.m_xCallouts);

    // A main class that is no event interface leaves the record empty.
    ASSERT_TRUE(Start(xScripts, "CDeaf"));
    EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, nullptr);
    EXPECT_EQ(cln::GetCurEvtCallouts(), nullptr);
    EXPECT_FALSE(cln::SetCurEvtInterface(nullptr, xScripts.GetSystem().GetProcess()));
}

TEST_F(CurEvtTest, DeletingTheMainInstanceClearsTheRecordNamingIt)
{
    cln::SetEvtInterfaceBinding(&m_xBinding);
    cln::CClientScripts xScripts;
    ASSERT_TRUE(Start(xScripts, "CHears"));
    ASSERT_NE(cln::GetCurEvtInterface().m_pxInstance, nullptr);
    xScripts.DeleteMainInstance();
    EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, nullptr);
    EXPECT_EQ(cln::GetCurEvtInterface().m_pxNative, nullptr);

    // Another process's record stays when this one deletes its instance
    // or makes a new process.
    ASSERT_TRUE(Start(xScripts, "CDeaf"));
    cln::CClientScripts xOther;
    ASSERT_TRUE(Start(xOther, "CHears"));
    xScripts.DeleteMainInstance();
    ASSERT_TRUE(xScripts.CreateProcess(cln::CZslLimits()));
    EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, xOther.GetMainInstance());
    // A new process of the record's own drops it with the old instances.
    ASSERT_TRUE(xOther.CreateProcess(cln::CZslLimits()));
    EXPECT_EQ(cln::GetCurEvtInterface().m_pxInstance, nullptr);
}

}  // namespace
