/*
 * Answers every call of the kit interface with a constant or an empty body, so the wrapper can run
 * against it as against a real kit. Queries give zero, null or empty values, and the calls that
 * start something give a failure code at once. No state is kept, so the calls may come in any
 * order.
 */
#pragma once
// The program's GameSpy kit: this program has none of the services, so there
// is no GT2 socket, the backend is unavailable and no negotiation can begin.
// Every connect through it fails; nothing pretends to succeed.
#include "vornGaeSpyKit.h"

class CGaeSpyNoKit : public IGaeSpyKit
{
public:
    static constexpr int32_t kiUnavailable = 2;
    static constexpr int32_t kiNoSocketResult = 2;
    static constexpr int32_t kiConnectFailed = -1;

    // The sink is dropped, not stored, so no callback ever reaches it from here.
    void SetSink(IGaeSpySink*) override {}
    bool HasSocket() const override { return false; }
    uintptr_t GetOsSocket() const override { return kiNoSocket; }
    YStr GetPublicAddressText() const override { return YStr(); }
    int32_t Connect(const char*, const uint8_t*, int32_t, int32_t, CGT2Link*& po_rpLink) override
    {
        // Cleared before the failure returns, so the caller's link never keeps an old or
        // uninitialised pointer.
        po_rpLink = nullptr;
        return kiConnectFailed;
    }
    void Listen() override {}
    void Accept(CGT2Link*) override {}
    void Reject(CGT2Link*, const char*) override {}
    void Think() override {}
    int32_t GetFreeSendSpace(CGT2Link*) override { return 0; }
    void SendReliable(CGT2Link*, const uint8_t*, int32_t) override {}
    void CloseLink(CGT2Link*) override {}
    uint32_t GetRemoteIp(CGT2Link*) override { return 0; }
    uint16_t GetRemotePort(CGT2Link*) override { return 0; }
    void ReportStateChanged() override {}
    void ShutReporting() override {}
    void ClearServerBrowser() override {}
    void StartAvailabilityCheck(const char*) override {}
    // The same answer on each poll, whether or not a check was started.
    int32_t PollAvailability() override { return kiUnavailable; }
    // Null, so a caller must test it before comparing any bytes.
    const uint8_t* GetNegotiationMagic() const override { return nullptr; }
    int32_t BeginNegotiation(uintptr_t, int32_t, bool) override { return kiNoSocketResult; }
    void NegotiationThink() override {}
    void ProcessNegotiationData(const uint8_t*, int32_t, uint32_t, uint16_t) override {}
    void CancelNegotiation(int32_t) override {}
    void FreeNegotiations() override {}
    void SendNatCookie(const char*, int32_t, int32_t) override {}
};
