// The "SUnTT" command sender: its messages, the camera reports, the screen
// regions and the mouse filter.
#include "clnApp/clnUTCmdSender.h"

#include "clnObjects/clnObjList.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kpkUTCmdChannel = "Zem.Client.UTCmdSender";
// The length travels in one byte, so a longer text cannot be described by it.
constexpr int32_t kiUTMaxString = 255;
// The block of a string command is 33 bytes plus the text: after the text's
// zero three bytes stay empty.
constexpr int32_t kiUTStringPadding = 3;
// Offset of the length byte in the payload of a received string command; the characters follow it
// directly.
constexpr uint32_t kiUTStringPayloadStart = 4;

CEvtClass UTChannel()
{
    return ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SUnTT);
}

// Zero stands for a message the regions do not deal with, which FilterMouseInput lets pass. The
// other results are tested against a region's event mask, for example 0x201 against kiLeftDown.
int32_t UTMaskBit(uint32_t p_iMessage)
{
    switch (p_iMessage) {
    case 0x200:
        return CUTCmdSender::kiMove;
    case 0x201:
        return CUTCmdSender::kiLeftDown;
    case 0x202:
        return CUTCmdSender::kiLeftUp;
    case 0x203:
        return CUTCmdSender::kiLeftDouble;
    case 0x204:
        return CUTCmdSender::kiRightDown;
    case 0x205:
        return CUTCmdSender::kiRightUp;
    case 0x206:
        return CUTCmdSender::kiRightDouble;
    default:
        return 0;
    }
}

// The string form: a length byte, the characters and a zero, all inside
// the payload; false when the payload does not hold them.
bool UTReadString(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    const uint32_t iSize = p_krBlock.GetPayloadSize();
    if (iSize <= kiUTStringPayloadStart) {
        return false;
    }
    const uint8_t* pkBytes = p_krBlock.GetPayload() + kiUTStringPayloadStart;
    const uint32_t iLength = pkBytes[0];
    // The size is tested before the closing zero is read, so that read stays inside the payload.
    // "abc" needs 4 + 1 + 3 + 1 = 9 bytes; an empty text needs 6 and is accepted.
    if (kiUTStringPayloadStart + 1 + iLength + 1 > iSize || pkBytes[1 + iLength] != 0) {
        return false;
    }
    // Going through c_str() ends the text at its first zero, even when the length byte counts
    // further.
    po_rsText = YStr(std::string(reinterpret_cast<const char*>(pkBytes + 1), iLength).c_str());
    return true;
}

// Takes "red green blue alpha" in decimal and packs it with alpha in the top byte: "255 0 0 255"
// gives 0xFFFF0000. Numbers that are not there stay 0, so a text with three numbers has alpha 0,
// and each number is clamped to 0..255 before it is shifted, which keeps it out of its neighbour's
// byte.
uint32_t UTParseColor(const YStr& p_krText)
{
    int32_t aiC[4] = {0, 0, 0, 0};
    if (std::sscanf(p_krText.c_str(), "%d %d %d %d", &aiC[0], &aiC[1], &aiC[2], &aiC[3]) < 0) {
        return 0;
    }
    for (int32_t& riC : aiC) {
        riC = std::clamp(riC, 0, 255);
    }
    return (static_cast<uint32_t>(aiC[3]) << 24) | (static_cast<uint32_t>(aiC[0]) << 16) |
           (static_cast<uint32_t>(aiC[1]) << 8) | static_cast<uint32_t>(aiC[2]);
}

}  // namespace

namespace cln {

int32_t IUTCmdHost::AddFeedbackFrameScreen(const YRct& p_krRect, int32_t p_iWidth, uint32_t p_dwColor1,
                                           uint32_t p_dwColor2)
{
    (void)p_krRect;
    (void)p_iWidth;
    (void)p_dwColor1;
    (void)p_dwColor2;
    // Logged once per host object, however many regions ask for a frame.
    if (!m_bFramesLogged) {
        m_bFramesLogged = true;
        ZEM::LogPrint(kpkUTCmdChannel, kiLogInfo, "absent: the UI manager's feedback frames");
    }
    // Unregister reads -1 as "no marker" and then asks for no deletion.
    return -1;
}

void IUTCmdHost::DelFeedbackFrame(int32_t p_iId)
{
    (void)p_iId;
}

}  // namespace cln

// Writes the length byte, the characters and four zero bytes, the first of which ends the text. A
// text of 300 characters is cut to 255, so that the length byte and the characters written agree.
// Nothing is sent when the command cannot be built.
void CUTCmdSender::SendString(int16_t p_iCmd, const YStr& p_krText)
{
    const int32_t iLength = std::min(p_krText.GetLength(), kiUTMaxString);
    CEvtPointer xMsg;
    const bool bBuilt = ZEM::BuildCmd(xMsg, UTChannel(), p_iCmd, [&](YArc& p_rxArc) {
        uint8_t iLengthByte = static_cast<uint8_t>(iLength);
        p_rxArc.DoData(&iLengthByte, 1);
        p_rxArc.DoData(const_cast<char*>(p_krText.c_str()), static_cast<uint32_t>(iLength));
        uint8_t viEnd[1 + kiUTStringPadding] = {};
        p_rxArc.DoData(viEnd, sizeof(viEnd));
    });
    if (bBuilt) {
        m_rxHost.SendToServer(xMsg);
    }
}

void CUTCmdSender::SendCamera(int16_t p_iCmd)
{
    CEvtPointer xMsg;
    if (ZEM::BuildCmdNoArgs(xMsg, UTChannel(), p_iCmd)) {
        m_rxHost.SendToServer(xMsg);
    }
}

void CUTCmdSender::SelectionChanged(const CObjList& p_kxrSelection, bool p_bDragBox, bool p_bPyramid, bool p_bCtrl,
                                    bool p_bShift, bool p_bAlt)
{
    ZEM::CTutorialSelectionMsg xSelection;
    for (int32_t i = 0; i < p_kxrSelection.NumEntries(); ++i) {
        const CClntHndl xHandle = p_kxrSelection[i];
        // An entry without a server handle is left out, because the server could not resolve it.
        // The message is still built when no entry remains, so an emptied selection is reported
        // too.
        const int32_t iServer = xHandle.AsInt() == CClntHndl::kiNone ? -1 : m_rxHost.GetServerHandle(xHandle);
        if (iServer != -1) {
            xSelection.m_viIds.AddEntry(iServer);
        }
    }
    xSelection.m_bDragBox = p_bDragBox;
    xSelection.m_bPyramid = p_bPyramid;
    xSelection.m_bCtrl = p_bCtrl;
    xSelection.m_bShift = p_bShift;
    xSelection.m_bAlt = p_bAlt;
    CEvtPointer xMsg;
    if (ZEM::BuildSUnTT3(xMsg, xSelection)) {
        m_rxHost.SendToServer(xMsg);
    }
}

// Sends the pending camera reports at most about once per second of game time. Each kind has one
// bit in m_iPendingCamera, so several reports of one kind within an interval go out as a single
// command.
void CUTCmdSender::Tick()
{
    const double fNow = m_rxHost.GetGameTime();
    // The first tick only starts the interval: fSince is then 0 and nothing is sent yet.
    if (!m_bTicked) {
        m_bTicked = true;
        m_fLastCameraReport = fNow;
    }
    const float fSince = static_cast<float>(fNow - m_fLastCameraReport);
    // With the last report at 10.0, a tick at 11.0 still waits and one at 11.5 sends. A negative
    // difference, when the game time has been set back, does not wait; otherwise the reports would
    // hang until the old time was reached again.
    if (fSince >= 0.0f && fSince <= 1.0f) {
        return;
    }
    // Indexed by the bit number: bit 0 sends command 4, bit 3 sends command 7.
    static constexpr int16_t kaiCameraCmds[4] = {4, 5, 6, 7};
    for (uint32_t iBit = 0; iBit < 4; ++iBit) {
        if ((m_iPendingCamera & (1u << iBit)) != 0) {
            SendCamera(kaiCameraCmds[iBit]);
        }
    }
    m_iPendingCamera = 0;
    // The interval restarts even when no bit was set, so a report that comes just afterwards waits
    // for the next one.
    m_fLastCameraReport = fNow;
}

// True tells the caller to swallow the message. With no region registered, everything passes; with
// at least one, the known mouse messages pass only inside a region.
bool CUTCmdSender::FilterMouseInput(uint32_t p_iMessage, intptr_t p_iLParam)
{
    const int32_t iBit = UTMaskBit(p_iMessage);
    if (iBit == 0 || m_axRegions.NumEntries() == 0) {
        return false;
    }
    const uint32_t iPos = static_cast<uint32_t>(p_iLParam);
    // Both halves are signed 16-bit values, as a position left of or above the origin is negative:
    // 0x0010FFFF gives x = -1 and y = 16.
    const int32_t iX = static_cast<int16_t>(iPos & 0xFFFF);
    const int32_t iY = static_cast<int16_t>(iPos >> 16);
    bool bSwallow = true;
    for (const CScreenRegion& krxRegion : m_axRegions) {
        if (!krxRegion.Holds(iX, iY)) {
            continue;
        }
        // Being inside a region is enough to let the message pass; the event mask only decides
        // whether the server hears of it. Overlapping regions each send their own name.
        bSwallow = false;
        if ((krxRegion.m_iEventMask & iBit) != 0) {
            SendString(12, krxRegion.m_sName);
        }
    }
    return bSwallow;
}

// Compares the names exactly, case included. Register refuses a name that is already there, so at
// most one entry matches. The index holds only until an entry is deleted.
int32_t CUTCmdSender::FindRegion(const YStr& p_krName) const
{
    for (int32_t i = 0; i < m_axRegions.NumEntries(); ++i) {
        if (m_axRegions[i].m_sName == p_krName) {
            return i;
        }
    }
    return -1;
}

void CUTCmdSender::Register(const YStr& p_krName)
{
    if (FindRegion(p_krName) >= 0) {
        ZEM::LogPrint(kpkUTCmdChannel, kiLogWarn, "Region '%s' already registered", p_krName.c_str());
        return;
    }
    // One child by name, never a path: a "/" in the server's name must not
    // reach (and add keys to) other nodes.
    CPropDB::CNode* pxDefs = m_rxHost.GetScreenRegionDefs();
    CPropDB::CNode* pxNode = pxDefs != nullptr ? pxDefs->Find(p_krName) : nullptr;
    if (pxNode == nullptr) {
        ZEM::LogPrint(kpkUTCmdChannel, kiLogWarn, "undefined ScreenRegion: '%s'", p_krName.c_str());
        return;
    }
    // The entry is added only after the definition was found, so a refused name leaves no
    // half-filled region that would change what FilterMouseInput swallows.
    CScreenRegion& rxRegion = m_axRegions[m_axRegions.NewEntry()];
    rxRegion.m_sName = p_krName;
    rxRegion.m_iLeft = pxNode->GetValueI("left", 0);
    rxRegion.m_iTop = pxNode->GetValueI("top", 0);
    rxRegion.m_iRight = pxNode->GetValueI("right", 0);
    rxRegion.m_iBottom = pxNode->GetValueI("bottom", 0);
    if (pxNode->GetValueI("use_frame_marker", 0) == 0) {
        return;
    }
    const int32_t iWidth = pxNode->GetValueI("framewidth", 5);
    const uint32_t dwColor1 = UTParseColor(pxNode->GetValueS("color1", YStr("255 0 0 255")));
    // The second colour reads the same key: with "color1" alone both are its
    // value.
    const uint32_t dwColor2 = UTParseColor(pxNode->GetValueS("color1", YStr("0 255 0 255")));
    const YRct xRect(rxRegion.m_iLeft, rxRegion.m_iTop, rxRegion.m_iRight, rxRegion.m_iBottom);
    const int32_t iMarker = m_rxHost.AddFeedbackFrameScreen(xRect, iWidth, dwColor1, dwColor2);
    m_axRegions[m_axRegions.NumEntries() - 1].m_iFrameMarker = iMarker;
}

void CUTCmdSender::Unregister(const YStr& p_krName)
{
    const int32_t iIdx = FindRegion(p_krName);
    if (iIdx < 0) {
        return;
    }
    // The marker goes first, since its id is kept only in the entry deleted below.
    if (m_axRegions[iIdx].m_iFrameMarker != -1) {
        m_rxHost.DelFeedbackFrame(m_axRegions[iIdx].m_iFrameMarker);
    }
    m_axRegions.DeleteEntry(iIdx);
}

// True means that the command was one of this class's own, 8 to 11, even if its payload was
// refused or its region is unknown. False leaves the message to others.
bool CUTCmdSender::HandleMessage(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg) {
        return false;
    }
    const int16_t iCmd = ZEM::GetCmdNumber(*p_krMsg);
    YStr sName;
    int32_t iBits = 0;
    switch (iCmd) {
    case 8:
    case 9:
        if (!UTReadString(*p_krMsg, sName)) {
            ZEM::LogPrint(kpkUTCmdChannel, kiLogWarn, "SUnTT %i: payload refused", iCmd);
            return true;
        }
        if (iCmd == 8) {
            Register(sName);
        } else {
            Unregister(sName);
        }
        return true;
    case 10:
    case 11: {
        const bool bRead =
            iCmd == 10 ? ZEM::ReadSUnTT10(*p_krMsg, sName, iBits) : ZEM::ReadSUnTT11(*p_krMsg, sName, iBits);
        // An unreadable payload and an unknown region both end as -1 and change nothing.
        const int32_t iIdx = bRead ? FindRegion(sName) : -1;
        if (iIdx >= 0) {
            int32_t& riMask = m_axRegions[iIdx].m_iEventMask;
            // Command 10 adds bits and command 11 takes them away, leaving the others alone: a
            // mask of 3 with bits 1 becomes 2 under command 11.
            riMask = iCmd == 10 ? (riMask | iBits) : (riMask & ~iBits);
        }
        return true;
    }
    default:
        return false;
    }
}
