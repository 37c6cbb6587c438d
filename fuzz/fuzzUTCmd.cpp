// "SUnTT" messages from the game server to the command sender, mixed with
// mouse messages. Each step takes one choice byte: with its top bit a mouse
// message (message offset, then a 4-byte position), else a command (8 + the
// low 2 bits, or 12 with bit 2) whose payload is the next length byte's
// bytes. Only the level's three defined names may be registered, each once;
// every frame still on screen belongs to one registered region; with no
// region the mouse always passes; what is sent is "SUnTT" 12 with a
// registered region's name inside its block.
#include "clnApp/clnUTCmdSender.h"
#include "tlFuzzInput.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Stands in for the game: it hands out the region definitions, keeps each sent message, and tracks
// which feedback frame ids are alive so that the checks below can compare them with the sender's
// regions.
class CUTFuzzHost : public cln::IUTCmdHost
{
public:
    CUTFuzzHost()
    {
        // The boxes overlap on purpose of the numbers: A spans x 0 to 40, B 10 to 50 and C 20 to
        // 60, with y 0 to 30 for all three, so x = 30 lies in every one. Only B goes without a
        // frame marker.
        const char* const apkNames[] = {"A", "B", "C"};
        for (int32_t i = 0; i < 3; ++i) {
            CPropDB::CNode* pxNode = m_xDefs.GetRoot()->FindPath(apkNames[i], true);
            pxNode->SetValueI("left", 10 * i);
            pxNode->SetValueI("top", 0);
            pxNode->SetValueI("right", 10 * i + 40);
            pxNode->SetValueI("bottom", 30);
            pxNode->SetValueI("use_frame_marker", i != 1 ? 1 : 0);
        }
    }

    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    double GetGameTime() override { return 0.0; }
    CPropDB::CNode* GetScreenRegionDefs() override { return m_xDefs.GetRoot(); }
    int32_t GetServerHandle(CClntHndl) override { return -1; }
    // Ids count up from 1 and are not reused, so none can equal the -1 that stands for "no frame"
    // in a region.
    int32_t AddFeedbackFrameScreen(const YRct&, int32_t, uint32_t, uint32_t) override
    {
        m_setFrames.insert(++m_iLastFrame);
        return m_iLastFrame;
    }
    void DelFeedbackFrame(int32_t p_iId) override
    {
        // erase returns 0 for an id that was not given out or was already deleted, so a double
        // deletion traps here.
        if (m_setFrames.erase(p_iId) != 1) {
            __builtin_trap();
        }
    }

    std::vector<CEvtPointer> m_vxSent;
    std::set<int32_t> m_setFrames;
    int32_t m_iLastFrame = 0;
    CPropDB m_xDefs;
};

CEvtPointer UTFuzzMessage(int16_t p_iCmd, tlfuzz::CInput& p_rxIn)
{
    // The payload opens with the command number as four bytes, low byte first; 8 to 12 fit the
    // first one.
    std::vector<uint8_t> viPayload{static_cast<uint8_t>(p_iCmd), 0, 0, 0};
    // The length is not held to the input left: bytes past its end read as 0, so the message still
    // gets its full length.
    const uint8_t iLength = p_rxIn.Byte();
    for (uint8_t i = 0; i < iLength; ++i) {
        viPayload.push_back(p_rxIn.Byte());
    }
    return CEvtPointer(AllocMessageData(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SUnTT), viPayload.data(),
                                        static_cast<uint32_t>(viPayload.size()), 0));
}

void UTFuzzCheckRegions(const CUTCmdSender& p_krSender, const CUTFuzzHost& p_krHost)
{
    // Each marker must be alive in the host, and the number of markers must equal the number of
    // live frames. A frame left behind by a removed region makes the host's set larger than the
    // count.
    std::set<std::string> setNames;
    size_t iFrames = 0;
    for (const CUTCmdSender::CScreenRegion& krRegion : p_krSender.GetRegions()) {
        const std::string sName = krRegion.m_sName.c_str();
        if ((sName != "A" && sName != "B" && sName != "C") || !setNames.insert(sName).second) {
            __builtin_trap();
        }
        if (krRegion.m_iFrameMarker != -1) {
            if (p_krHost.m_setFrames.count(krRegion.m_iFrameMarker) != 1) {
                __builtin_trap();
            }
            ++iFrames;
        }
    }
    if (iFrames != p_krHost.m_setFrames.size()) {
        __builtin_trap();
    }
}

void UTFuzzCheckSent(const CUTCmdSender& p_krSender, const CEvtPointer& p_krMsg)
{
    const CMsgBlock& krBlock = *p_krMsg;
    const uint32_t iSize = krBlock.GetPayloadSize();
    // Six bytes are the least possible: the four of the command, a length byte and the closing
    // zero of an empty name.
    if (!krBlock.HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SUnTT)) || ZEM::GetCmdNumber(krBlock) != 12 ||
        iSize < 6) {
        __builtin_trap();
    }
    const uint8_t* pkText = krBlock.GetPayload() + 4;
    // For "A" the length byte is 1, so 4 + 1 + 1 + 1 = 7 bytes are needed and pkText[2] must be 0.
    // The size test runs first and keeps that read inside the payload.
    if (4u + 1u + pkText[0] + 1u > iSize || pkText[1 + pkText[0]] != 0) {
        __builtin_trap();
    }
    const std::string sName(reinterpret_cast<const char*>(pkText + 1), pkText[0]);
    for (const CUTCmdSender::CScreenRegion& krRegion : p_krSender.GetRegions()) {
        if (sName == krRegion.m_sName.c_str()) {
            return;
        }
    }
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    CUTFuzzHost xHost;
    CUTCmdSender xSender(xHost);
    for (int32_t iStep = 0; iStep < 64 && xIn.RestSize() > 0; ++iStep) {
        const uint8_t iChoice = xIn.Byte();
        if ((iChoice & 0x80) != 0) {
            const uint32_t iMessage = 0x1FE + (xIn.Byte() & 0x0F);
            const intptr_t iPos = static_cast<intptr_t>(xIn.Word());
            // Only messages sent by this step are checked, as a later command may remove the
            // region that an earlier message named.
            const size_t iSentBefore = xHost.m_vxSent.size();
            const bool bSwallowed = xSender.FilterMouseInput(iMessage, iPos);
            if (bSwallowed && xSender.GetRegions().NumEntries() == 0) {
                __builtin_trap();
            }
            for (size_t i = iSentBefore; i < xHost.m_vxSent.size(); ++i) {
                UTFuzzCheckSent(xSender, xHost.m_vxSent[i]);
            }
        } else {
            // Bit 2 wins over the low two: choice 2 gives command 10, choice 6 gives 12. The
            // sender must report 8 to 11 as handled whatever their payload holds, and must decline
            // 12, the number it sends itself.
            const int16_t iCmd = (iChoice & 4) != 0 ? 12 : static_cast<int16_t>(8 + (iChoice & 3));
            const bool bHandled = xSender.HandleMessage(UTFuzzMessage(iCmd, xIn));
            if (bHandled != (iCmd != 12)) {
                __builtin_trap();
            }
        }
        UTFuzzCheckRegions(xSender, xHost);
    }
    return 0;
}
