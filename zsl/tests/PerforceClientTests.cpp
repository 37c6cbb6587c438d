// The version-control wrapper on a scripted client library that replays
// callbacks per command, and on the program's layer without a server.
#include "zslPerforceClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using PerforceScript = std::function<void(IPerforceUser&)>;

// Drives CPerforceClient with a double that answers a command name by running a lambda on the
// IPerforceUser it is handed. The lambdas raise info, text, tagged, message and error callbacks,
// and the tests read what the client made of them through GetOutput, HadError and GetErrorMsg. The
// client takes over the double, so the double writes what it saw to a log on the test's stack,
// which is declared before the client so that it outlives it. The last test uses the default
// constructor and no double.
struct SPerforceLog
{
    // Filled by Run alone, so an empty list shows that no command got past Init.
    std::vector<std::string> m_vsCommands;
    // One entry per SetArgs call, also when the argument list is empty.
    std::vector<std::vector<std::string>> m_vvsArgs;
    int32_t m_iInits = 0;
    int32_t m_iFinals = 0;
};

// The connection setters do nothing here; Init, SetArgs, Run and Final leave their trace in the
// log. A command without a script still counts as run but raises no callback, which the tests
// expect the client to treat as success.
class CPerforceDouble : public IPerforceApi
{
public:
    CPerforceDouble(SPerforceLog& p_rxLog, std::map<std::string, PerforceScript> p_xScripts,
                    int32_t p_iInitSeverity = 0)
        : m_rxLog(p_rxLog), m_xScripts(std::move(p_xScripts)), m_iInitSeverity(p_iInitSeverity)
    {
    }
    void SetClient(const std::string&) override {}
    void SetHost(const std::string&) override {}
    void SetPort(const std::string&) override {}
    void SetPassword(const std::string&) override {}
    void SetUser(const std::string&) override {}
    void SetProtocol(const std::string&, const std::string&) override {}
    // With a severity above 0 each call fails, not just the first, since the setting is never
    // cleared. With 0 the error is left untouched.
    void Init(SPerforceError& po_rxError) override
    {
        ++m_rxLog.m_iInits;
        if (m_iInitSeverity > 0) {
            po_rxError.Set(m_iInitSeverity, "connect failed");
        }
    }
    void SetArgs(const std::vector<std::string>& p_krvsArgs) override { m_rxLog.m_vvsArgs.push_back(p_krvsArgs); }
    void Run(const std::string& p_krCommand, IPerforceUser& p_rxUser) override
    {
        m_rxLog.m_vsCommands.push_back(p_krCommand);
        auto it = m_xScripts.find(p_krCommand);
        if (it != m_xScripts.end()) {
            it->second(p_rxUser);
        }
    }
    void Final(SPerforceError&) override { ++m_rxLog.m_iFinals; }

private:
    SPerforceLog& m_rxLog;
    std::map<std::string, PerforceScript> m_xScripts;
    int32_t m_iInitSeverity;
};

// A pair rev and 2 gives "rev|2", and an empty key gives "|raw". The index must be one the list
// holds, because the result of ValueAt is dereferenced.
std::string PerforcePair(const CNamedValueList& p_krList, int32_t p_iIndex)
{
    return std::string(p_krList.KeyAt(p_iIndex).c_str()) + "|" + p_krList.ValueAt(p_iIndex)->c_str();
}

TEST(PerforceClientTests, InfoLinesBecomeNameValuePairs)
{
    struct SCase
    {
        const char* m_pkLine;
        const char* m_pkPair;
    };
    // The first colon splits the line, so the one in "h:1666" stays in the value. The character
    // right after that colon is dropped, blank or not, which leaves "Name  :x" without a value. A
    // line with no colon becomes a value under an empty key, with its trailing blanks cut.
    const SCase kaxCases[] = {
        {"Server version: 2006.1", "Server version|2006.1"},
        {"Server address: h:1666", "Server address|h:1666"},
        {"no colon here  ", "|no colon here"},
        {"Name  :x", "Name|"},
        {"Tail:", "Tail|"},
    };
    for (const SCase& krCase : kaxCases) {
        SPerforceLog xLog;
        std::string sLine = krCase.m_pkLine;
        // A new client for each case, as records pile up over commands and GetOutput(0) must be
        // this line's record.
        CPerforceClient xClient(std::make_unique<CPerforceDouble>(
            xLog, std::map<std::string, PerforceScript>{{"x", [sLine](IPerforceUser& u) { u.OnInfoText(sLine); }}}));
        EXPECT_TRUE(xClient.DoCommand("x", ""));
        CNamedValueList xRecord;
        ASSERT_TRUE(xClient.GetOutput(0, xRecord)) << krCase.m_pkLine;
        ASSERT_EQ(xRecord.NumValues(), 1);
        EXPECT_EQ(PerforcePair(xRecord, 0), krCase.m_pkPair);
    }
}

TEST(PerforceClientTests, RecordsAccumulateAcrossCommands)
{
    SPerforceLog xLog;
    std::map<std::string, PerforceScript> xScripts{
        {"files",
         [](IPerforceUser& u) {
             u.OnInfoText("a: 1");
             u.OnText("raw", 3);
         }},
        {"fstat",
         [](IPerforceUser& u) {
             // The empty key ends the record: of the four pairs only depotFile and rev are kept.
             u.OnTagged({{"depotFile", "//d/a"}, {"rev", "2"}, {"", "cut"}, {"x", "y"}});
         }},
    };
    CPerforceClient xClient(std::make_unique<CPerforceDouble>(xLog, xScripts));
    // Runs of blanks count as one separator and blanks at the ends add nothing, so this gives the
    // two arguments a and b.
    EXPECT_TRUE(xClient.DoCommand("files", "  a   b "));
    EXPECT_TRUE(xClient.DoCommand("fstat", ""));
    // Two records from files, one for each callback, and one from fstat.
    ASSERT_EQ(xClient.GetOutputCount(), 3);
    CNamedValueList xRecord;
    ASSERT_TRUE(xClient.GetOutput(2, xRecord));
    ASSERT_EQ(xRecord.NumValues(), 2);
    EXPECT_EQ(PerforcePair(xRecord, 1), "rev|2");
    ASSERT_TRUE(xClient.GetOutput(1, xRecord));
    EXPECT_EQ(PerforcePair(xRecord, 0), "|raw");
    EXPECT_FALSE(xClient.GetOutput(3, xRecord));
    EXPECT_FALSE(xClient.GetOutput(-1, xRecord));
    // The two refused indexes left xRecord as record 1 had filled it.
    EXPECT_EQ(PerforcePair(xRecord, 0), "|raw");
    ASSERT_EQ(xLog.m_vvsArgs.size(), 2u);
    EXPECT_EQ(xLog.m_vvsArgs[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(xLog.m_vvsArgs[1].empty());
    EXPECT_EQ(xLog.m_iFinals, 2);
}

TEST(PerforceClientTests, ArgsVersionKeepsBlanks)
{
    SPerforceLog xLog;
    CPerforceClient xClient(std::make_unique<CPerforceDouble>(xLog, std::map<std::string, PerforceScript>{}));
    // The list is passed on as it is; DoCommand would split "my file.txt" at the blank.
    EXPECT_TRUE(xClient.DoCommandArgs("add", {"my file.txt", "b"}));
    ASSERT_EQ(xLog.m_vvsArgs.size(), 1u);
    EXPECT_EQ(xLog.m_vvsArgs[0], (std::vector<std::string>{"my file.txt", "b"}));
}

TEST(PerforceClientTests, ErrorsAndWarningsAreRouted)
{
    SPerforceLog xLog;
    // Severity 0 leaves no trace, 1 and 2 become output records, and 3 and above become error
    // text. OnErrorText carries no severity and counts as an error.
    std::map<std::string, PerforceScript> xScripts{{"sync", [](IPerforceUser& u) {
                                                        u.OnMessage({0, "none"});
                                                        u.OnMessage({1, "i: 1"});
                                                        u.OnMessage({2, "w: 2"});
                                                        u.OnErrorRecord({2, "w: 3"});
                                                        u.OnMessage({3, "bad1."});
                                                        u.OnErrorRecord({4, "bad2."});
                                                        u.OnErrorText("bad3.");
                                                    }}};
    CPerforceClient xClient(std::make_unique<CPerforceDouble>(xLog, xScripts));
    EXPECT_FALSE(xClient.DoCommand("sync", ""));
    EXPECT_TRUE(xClient.HadError());
    // Error texts are joined in the order they came, with nothing put between them.
    EXPECT_EQ(xClient.GetErrorMsg(), "bad1.bad2.bad3.");
    EXPECT_EQ(xClient.GetOutputCount(), 3);
    // The error text starts anew with each command.
    EXPECT_TRUE(xClient.DoCommand("other", ""));
    EXPECT_FALSE(xClient.HadError());
}

TEST(PerforceClientTests, ServerInfoGathersOneRecord)
{
    SPerforceLog xLog;
    std::map<std::string, PerforceScript> xScripts{{"info", [](IPerforceUser& u) {
                                                        u.OnInfoText("User name: me");
                                                        u.OnInfoText("Server version: 2006.1");
                                                    }}};
    CPerforceClient xClient(std::make_unique<CPerforceDouble>(xLog, xScripts));
    CNamedValueList xInfo;
    EXPECT_TRUE(xClient.GetServerInfo(xInfo));
    ASSERT_EQ(xInfo.NumValues(), 2);
    EXPECT_EQ(PerforcePair(xInfo, 1), "Server version|2006.1");
    // The gathered record also stays in the client's output list.
    EXPECT_EQ(xClient.GetOutputCount(), 1);
    // Single-record mode ends with the call: each line is a record again.
    EXPECT_TRUE(xClient.DoCommand("info", ""));
    // One record from GetServerInfo plus one for each of the two info lines.
    EXPECT_EQ(xClient.GetOutputCount(), 3);
}

TEST(PerforceClientTests, FailedConnectionIsReportedNotRun)
{
    SPerforceLog xLog;
    std::map<std::string, PerforceScript> xScripts{{"info", [](IPerforceUser& u) { u.OnInfoText("x: y"); }}};
    CPerforceClient xClient(std::make_unique<CPerforceDouble>(xLog, xScripts, 3));
    CNamedValueList xInfo;
    EXPECT_FALSE(xClient.GetServerInfo(xInfo));
    EXPECT_FALSE(xClient.DoCommand("info", ""));
    // The text appears once after two failures, because the second command replaced the first
    // one's error.
    EXPECT_EQ(xClient.GetErrorMsg(), "connect failed");
    EXPECT_TRUE(xLog.m_vsCommands.empty());
    // Each call tries to connect again, even after a failure.
    EXPECT_EQ(xLog.m_iInits, 2);
}

TEST(PerforceClientTests, ProgramLayerHasNoServer)
{
    CPerforceClient xClient;
    xClient.SetUser("me");
    xClient.SetPassword("s3cret-Pw");
    // The second pass shows that the refusal repeats and that its text does not pile up.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(xClient.DoCommand("sync", "a b"));
        EXPECT_TRUE(xClient.HadError());
        EXPECT_EQ(xClient.GetErrorMsg(), "version control: no server in this build");
    }
    CNamedValueList xInfo;
    EXPECT_FALSE(xClient.GetServerInfo(xInfo));
    // The error text must not carry the password set above.
    EXPECT_EQ(xClient.GetErrorMsg().find("s3cret-Pw"), std::string::npos);
    EXPECT_EQ(xClient.GetOutputCount(), 0);
}

}  // namespace
