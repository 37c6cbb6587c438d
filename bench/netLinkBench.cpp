// 64 MB raw through a "WND" link and through a TCP loopback link, both
// between two managers of this process. (Windows)
#include "netLinkBench.h"

#include "benchHarness.h"
#include "net/vornAcceptMgr.h"
#include "net/vornConnMgr.h"
#include "net/win/vornWinEnv.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

using LinkBytes = std::vector<uint8_t>;

// 67108864 bytes, which still fits an int while the shift is done, before it widens to 64 bits.
constexpr int64_t kiLinkBenchBytes = 64 << 20;

// Gives each of the four managers the real clock, a real sleep and the Windows transports, so
// links run at their natural speed.
CNetEnv LinkBenchEnv()
{
    CNetEnv xEnv;
    xEnv.m_fnTickMs = [] { return static_cast<int64_t>(GetTickCount64()); };
    xEnv.m_fnSleepMs = [](uint32_t p_iMs) { Sleep(p_iMs); };
    xEnv.m_fnCreateTransport = &CreateWinTransport;
    return xEnv;
}

// Sends chunks while the link takes them and reads what arrived, until all
// bytes are through; false when the link fails or stalls for a second.
bool LinkBenchMove(CConnection& p_rxFrom, CConnection& p_rxTo, const LinkBytes& p_krChunk, LinkBytes& p_rxScratch)
{
    int64_t iSent = 0;
    int64_t iReceived = 0;
    ULONGLONG iLastProgress = GetTickCount64();
    while (iReceived < kiLinkBenchBytes) {
        bool bProgress = false;
        p_rxFrom.Poll();
        while (iSent < kiLinkBenchBytes) {
            // Each call offers the chunk from its start, even after a partial take. That is
            // harmless here because its bytes are all equal and only amounts are counted.
            const int32_t iTaken = p_rxFrom.SendRaw(p_krChunk.data(), static_cast<int32_t>(p_krChunk.size()));
            // Zero or less stops the sending for now. Both ends run in this thread, so the
            // receiver must get its turn before the link can take more.
            if (iTaken <= 0) {
                break;
            }
            iSent += iTaken;
            bProgress = true;
        }
        p_rxTo.Poll();
        for (int32_t iGot = p_rxTo.RecvRaw(p_rxScratch.data(), static_cast<int32_t>(p_rxScratch.size())); iGot > 0;
             iGot = p_rxTo.RecvRaw(p_rxScratch.data(), static_cast<int32_t>(p_rxScratch.size()))) {
            iReceived += iGot;
            bProgress = true;
        }
        // The one-second limit runs from the last pass that moved bytes, so a slow link isn't cut
        // off while it still advances. Closed ends are looked at only in a pass without progress,
        // after arrived bytes were read.
        if (bProgress) {
            iLastProgress = GetTickCount64();
        } else if (p_rxFrom.IsClosed() || p_rxTo.IsClosed() || GetTickCount64() - iLastProgress > 1000) {
            return false;
        }
    }
    return true;
}

}  // namespace

void RunLinkBench()
{
    CConMgr xWndServer(0, LinkBenchEnv());
    CConMgr xWndClient(0, LinkBenchEnv());
    // The process id keeps two benches running at once from using the same name.
    const std::string sName = "netbench" + std::to_string(GetCurrentProcessId());
    xWndServer.AddTransport("WND");
    CConnectionPtr xWndUp(CreateWndConnection(xWndClient));
    // The order matters: the server must accept before the client connects, and || stops at the
    // first failure. The server listens under the prefixed name while Connect is given the bare
    // one. The connection is expected to be there as soon as Connect returns.
    if (!xWndServer.FindTransport("WND")->StartAccept(("VORN_MsgWnd-" + sName).c_str()) ||
        !xWndUp->Connect(sName.c_str()) || xWndServer.NumConnections() != 1) {
        std::printf("WND link could not be made\n");
        return;
    }
    CConnectionPtr xWndDown = xWndServer.GetConnection(0);

    CConMgr xTcpServer(0, LinkBenchEnv());
    CConMgr xTcpClient(0, LinkBenchEnv());
    xTcpServer.AddTransport("TCP");
    xTcpClient.AddTransport("TCP");
    std::string sAddress;
    // Tries 47311 to 47360 and stops at the first port that can be opened, so one taken port
    // doesn't end the bench.
    for (int32_t iPort = 47311; iPort < 47361 && sAddress.empty(); ++iPort) {
        const std::string sTry = "127.0.0.1:" + std::to_string(iPort);
        if (xTcpServer.FindTransport("TCP")->StartAccept(sTry.c_str())) {
            sAddress = sTry;
        }
    }
    CConnectionPtr xTcpUp = sAddress.empty() ? CConnectionPtr() : xTcpClient.Connect(sAddress.c_str());
    // Unlike the WND link, the TCP link is given time to show up at the server: up to 1000 updates
    // with a 1 ms sleep after each.
    for (int32_t i = 0; i < 1000 && xTcpServer.NumConnections() == 0; ++i) {
        xTcpServer.Update(-1);
        Sleep(1);
    }
    if (!xTcpUp || xTcpServer.NumConnections() != 1) {
        std::printf("TCP link could not be made\n");
        return;
    }
    CConnectionPtr xTcpDown = xTcpServer.GetConnection(0);

    // Chunks of the codec's largest default hand-over.
    const LinkBytes viChunk(4096, 0x5A);
    // Room for 16 chunks, so one read can take what several sends left.
    LinkBytes viScratch(65536);
    bool bOk = true;
    // The move stands left of &&, so it still runs after an earlier failure, and a single failure
    // keeps bOk false to the end.
    bench::Report(
        "64 MB raw over WND", "TCP", 3,
        [&] { bOk = LinkBenchMove(*xWndUp.Get(), *xWndDown.Get(), viChunk, viScratch) && bOk; },
        [&] { bOk = LinkBenchMove(*xTcpUp.Get(), *xTcpDown.Get(), viChunk, viScratch) && bOk; });
    if (!bOk) {
        std::printf("a link failed during the run\n");
    }
}
