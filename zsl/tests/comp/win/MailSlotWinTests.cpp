// MailSlot on real mailslots: round trips through one process, a served
// name refused to a second server, the size limit, and the server's DACL.
#include "../ZslcCompileRig.h"
#include "zslWindowsLib.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>

namespace {

// The newline keeps the one-line bodies below apart from the endproc that MainClassSource puts
// after them.
std::string MailSlotWinRun(const std::string& p_krBody)
{
    return RunMainBody(p_krBody + "\n", 0x0C);
}

// The process id keeps test programs running at the same time from sharing a slot, and the tag
// does so for the tests within one program.
std::string MailSlotWinName(const char* p_pkTag)
{
    return "tl_test_" + std::to_string(GetCurrentProcessId()) + "_" + p_pkTag;
}

}  // namespace

TEST(MailSlotWin, MessagesGoRoundOneByOne)
{
    const std::string sName = MailSlotWinName("trip");
    const std::string sBody = "var MailSlot xSrv; var MailSlot xCli; var string sMsg = \"old\";"
                              "BPRINT(xSrv.OpenServer(\"" +
                              sName +
                              "\")); IPRINT(xSrv.NumMessages());"
                              "BPRINT(xSrv.Read(sMsg)); SPRINT(sMsg); BPRINT(xSrv.Write(\"x\"));"
                              "BPRINT(xCli.OpenClient(\"" +
                              sName +
                              "\")); IPRINT(xCli.NumMessages());"
                              "BPRINT(xCli.Write(\"abc\")); BPRINT(xCli.Write(\"\")); BPRINT(xSrv.NumMessages() > 0);"
                              "BPRINT(xSrv.Read(sMsg)); SPRINT(sMsg + \"|\"); BPRINT(xSrv.Read(sMsg));"
                              "SPRINT(sMsg + \"|\"); BPRINT(xSrv.Read(sMsg));";
    // The read from the empty slot fails and leaves sMsg at "old"; SPRINT adds no newline, hence
    // "oldfalse". Writing on the server fails, and a client counts -1 messages. The empty message
    // is a real one: its read returns true and prints just "|", while the read after it finds
    // nothing and returns false.
    EXPECT_EQ(MailSlotWinRun(sBody), "true \n0 \nfalse \noldfalse \ntrue \n-1 \ntrue \ntrue \ntrue \n"
                                     "true \nabc|true \n|false \n");
}

TEST(MailSlotWin, ASecondServerOfAServedNameFails)
{
    const std::string sName = MailSlotWinName("twice");
    const std::string sBody = "var MailSlot xA; var MailSlot xB;"
                              "BPRINT(xA.OpenServer(\"" +
                              sName + "\")); BPRINT(xB.OpenServer(\"" + sName +
                              "\"));"
                              "BPRINT(xB.IsServer()); BPRINT(xB.IsOpen());"
                              // Opening again closes the held handle first.
                              "BPRINT(xA.OpenServer(\"" +
                              sName + "\"));";
    // After the refused open xB still reports being a server but is not open, so IsServer alone
    // does not show a usable slot. The last true is xA taking its own name again.
    EXPECT_EQ(MailSlotWinRun(sBody), "true \nfalse \ntrue \nfalse \ntrue \n");
}

TEST(MailSlotWin, AMessageOverTheLimitIsNotSent)
{
    const std::string sName = MailSlotWinName("big");
    // Thirteen doublings of ten characters: 10 * 8192 = 81920.
    const std::string sBody =
        "var MailSlot xSrv; var MailSlot xCli; var string sBig = \"0123456789\";"
        "sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig;"
        "sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig;"
        "sBig = sBig + sBig; sBig = sBig + sBig; sBig = sBig + sBig;"
        "IPRINT(sBig.GetLength()); BPRINT(xSrv.OpenServer(\"" +
        sName +
        "\"));"
        "BPRINT(xCli.OpenClient(\"" +
        sName +
        "\")); BPRINT(xCli.Write(sBig));"
        "IPRINT(xSrv.NumMessages());";
    // Both ends open, the write returns false, and the count of 0 shows that no part of the
    // message was queued.
    EXPECT_EQ(MailSlotWinRun(sBody), "81920 \ntrue \ntrue \nfalse \n0 \n");
}

TEST(MailSlotWin, TheServersDaclGrantsTheCurrentUserAlone)
{
    void* pxDesc = MailSlotWinUserOnlyDescriptor();
    ASSERT_NE(pxDesc, nullptr);
    BOOL bPresent = FALSE;
    BOOL bDefaulted = FALSE;
    PACL pxDacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(pxDesc, &bPresent, &pxDacl, &bDefaulted));
    // In Windows a descriptor with no DACL, or with a null one, lets everyone in, so both cases
    // are excluded before the entries are counted.
    ASSERT_TRUE(bPresent);
    ASSERT_NE(pxDacl, nullptr);
    // Exactly one entry: a second one could grant access to somebody else.
    ASSERT_EQ(pxDacl->AceCount, 1);
    void* pxAce = nullptr;
    ASSERT_TRUE(GetAce(pxDacl, 0, &pxAce));
    auto* pxAllowed = static_cast<ACCESS_ALLOWED_ACE*>(pxAce);
    EXPECT_EQ(pxAllowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    LPSTR pcSid = nullptr;
    // The SID is stored inside the entry, starting at SidStart, so the address of that field is
    // the SID's address. Both SIDs are compared as text.
    ASSERT_TRUE(ConvertSidToStringSidA(reinterpret_cast<PSID>(&pxAllowed->SidStart), &pcSid));
    EXPECT_EQ(std::string(pcSid), std::string(MailSlotWinUserSid().c_str()));
    // The conversion allocates its string for LocalFree. The DACL and its entry point into the
    // descriptor, so that is released after the last use of them.
    LocalFree(pcSid);
    LocalFree(pxDesc);
}
