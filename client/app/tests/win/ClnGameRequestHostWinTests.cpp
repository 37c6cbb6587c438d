// The Windows host of the game-server requests: the server's named mutex
// and the local address.
#include "ClnConTestSupport.h"
#include "clnApp/win/clnGameRequestHostWin.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace clntest;

namespace {

// Ties IsServerRunning to the lifetime of a named kernel mutex: false before the test creates it,
// true while the handle is open, false once it is closed. The first expectation needs a machine on
// which no other process holds that mutex. The address text must then parse into four decimal
// numbers.
TEST(GameRequestHostWinTest, ServerRunsWhileItsMutexExistsAndTheAddressIsDottedIPv4)
{
    FakeNet xNet;
    FakeHost xConHost;
    CClientConMgr xMgr(xNet.MakeEnv());
    CGameRequestHostWin xHost(xMgr, xConHost);
    EXPECT_FALSE(xHost.IsServerRunning());
    HANDLE hMutex = CreateMutexA(nullptr, FALSE, cln::kpkGameServerMutex);
    ASSERT_NE(hMutex, nullptr);
    EXPECT_TRUE(xHost.IsServerRunning());
    // Windows destroys a named mutex with its last handle, so the next check would also fail if
    // the host's query had kept a handle open.
    CloseHandle(hMutex);
    EXPECT_FALSE(xHost.IsServerRunning());

    const YStr sAddress = xHost.GetLocalAddress();
    int32_t aiParts[4] = {-1, -1, -1, -1};
    EXPECT_EQ(sscanf(sAddress.c_str(), "%d.%d.%d.%d", &aiParts[0], &aiParts[1], &aiParts[2], &aiParts[3]), 4)
        << sAddress.c_str();
}

}  // namespace
