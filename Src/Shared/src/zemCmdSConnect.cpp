#include "zemCmdSConnect.h"

#include "zemCmdChannels.h"
#include "zemCmdFields.h"
#include "zemCmdLayout.h"

namespace ZEM {

namespace {

CEvtClass SConnectTag()
{
    return GetCmdChannelTag(ECmdChannel::SConnect);
}

bool BuildText(CEvtPointer& po_rxOut, int16_t p_iCmd, const YStr& p_krText)
{
    YStr sText = p_krText;
    return BuildCmd(po_rxOut, SConnectTag(), p_iCmd, [&](YArc& p_rxArc) { DoCmdShortText(p_rxArc, sText); });
}

bool ReadText(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdShortText(p_rxArc, po_rsText); });
}

bool BuildByte(CEvtPointer& po_rxOut, int16_t p_iCmd, uint8_t p_iValue)
{
    return BuildCmd(po_rxOut, SConnectTag(), p_iCmd, [&](YArc& p_rxArc) { DoYArc(p_rxArc, p_iValue); });
}

bool ReadByte(const CMsgBlock& p_krBlock, uint8_t& po_riValue)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoYArc(p_rxArc, po_riValue); });
}

// 23 reserves p_iSpare bytes after its text; they are zero.
bool BuildNumberText(CEvtPointer& po_rxOut, int16_t p_iCmd, int32_t p_iNumber, const YStr& p_krText,
                     uint32_t p_iSpare)
{
    YStr sText = p_krText;
    return BuildCmd(po_rxOut, SConnectTag(), p_iCmd, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iNumber);
        DoCmdShortText(p_rxArc, sText);
        uint8_t viSpare[4] = {};
        p_rxArc.DoData(viSpare, p_iSpare);
    });
}

bool ReadNumberText(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riNumber);
        DoCmdShortText(p_rxArc, po_rsText);
    });
}

bool BuildGuid(CEvtPointer& po_rxOut, int16_t p_iCmd, const CGuid& p_krGuid)
{
    CGuid xGuid = p_krGuid;
    return BuildCmd(po_rxOut, SConnectTag(), p_iCmd, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, xGuid); });
}

}  // namespace

bool BuildSConnect0(CEvtPointer& po_rxOut, uint16_t p_iClientId, const CGuid& p_krConnection)
{
    CGuid xGuid = p_krConnection;
    return BuildCmd(po_rxOut, SConnectTag(), kiSConnectClientId, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iClientId);
        DoCmdGuid(p_rxArc, xGuid);
    });
}

bool BuildSConnect1(CEvtPointer& po_rxOut, const CGuid& p_krConnection, const YStr& p_krPassword,
                    const YStr& p_krVersions)
{
    CGuid xGuid = p_krConnection;
    YStr sPassword = p_krPassword;
    YStr sVersions = p_krVersions;
    return BuildCmd(po_rxOut, SConnectTag(), kiSConnectHello, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, xGuid);
        DoCmdShortText(p_rxArc, sPassword);
        DoCmdShortText(p_rxArc, sVersions);
    });
}

bool BuildSConnect4(CEvtPointer& po_rxOut, uint8_t p_iMode)
{
    return BuildByte(po_rxOut, kiSConnectClientMode, p_iMode);
}

bool BuildSConnect10(CEvtPointer& po_rxOut, const YStr& p_krAddress)
{
    return BuildText(po_rxOut, kiSConnectJoinAddress, p_krAddress);
}

bool BuildSConnect12(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    return BuildText(po_rxOut, 12, p_krText);
}

bool BuildSConnect13(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    return BuildText(po_rxOut, 13, p_krText);
}

bool BuildSConnect14(CEvtPointer& po_rxOut, const CGuid& p_krConnection)
{
    return BuildGuid(po_rxOut, kiSConnectAcceptedAsClient0, p_krConnection);
}

bool BuildSConnect17(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    return BuildText(po_rxOut, kiSConnectGameSpyInitFailed, p_krText);
}

bool BuildSConnect18(CEvtPointer& po_rxOut, const YStr& p_krErrorText)
{
    return BuildText(po_rxOut, kiSConnectErrorText, p_krErrorText);
}

bool BuildSConnect19(CEvtPointer& po_rxOut, bool p_bReady)
{
    return BuildByte(po_rxOut, kiSConnectClientReady, p_bReady ? 1 : 0);
}

bool BuildSConnect20(CEvtPointer& po_rxOut, uint8_t p_iValue)
{
    return BuildByte(po_rxOut, kiSConnectLetTheGamesBegin, p_iValue);
}

bool BuildSConnect21(CEvtPointer& po_rxOut, const YStr& p_krReason)
{
    return BuildText(po_rxOut, kiSConnectGameSpyError, p_krReason);
}

bool BuildSConnect22(CEvtPointer& po_rxOut, int32_t p_iNumber, const YStr& p_krText)
{
    return BuildNumberText(po_rxOut, 22, p_iNumber, p_krText, 0);
}

bool BuildSConnect23(CEvtPointer& po_rxOut, int32_t p_iNumber, const YStr& p_krText)
{
    return BuildNumberText(po_rxOut, 23, p_iNumber, p_krText, 4);
}

bool ReadSConnect0(const CMsgBlock& p_krBlock, uint16_t& po_riClientId, CGuid& po_rxConnection)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riClientId);
        DoCmdGuid(p_rxArc, po_rxConnection);
    });
}

bool ReadSConnect1(const CMsgBlock& p_krBlock, CGuid& po_rxConnection, YStr& po_rsPassword, YStr& po_rsVersions)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxConnection);
        DoCmdShortText(p_rxArc, po_rsPassword);
        DoCmdShortText(p_rxArc, po_rsVersions);
    });
}

bool ReadSConnect4(const CMsgBlock& p_krBlock, uint8_t& po_riMode)
{
    return ReadByte(p_krBlock, po_riMode);
}

bool ReadSConnect10(const CMsgBlock& p_krBlock, YStr& po_rsAddress)
{
    return ReadText(p_krBlock, po_rsAddress);
}

bool ReadSConnect12(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadText(p_krBlock, po_rsText);
}

bool ReadSConnect13(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadText(p_krBlock, po_rsText);
}

bool ReadSConnect14(const CMsgBlock& p_krBlock, CGuid& po_rxConnection)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, po_rxConnection); });
}

bool ReadSConnect17(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadText(p_krBlock, po_rsText);
}

bool ReadSConnect18(const CMsgBlock& p_krBlock, YStr& po_rsErrorText)
{
    return ReadText(p_krBlock, po_rsErrorText);
}

bool ReadSConnect19(const CMsgBlock& p_krBlock, bool& po_rbReady)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoYArc(p_rxArc, po_rbReady); });
}

bool ReadSConnect20(const CMsgBlock& p_krBlock, uint8_t& po_riValue)
{
    return ReadByte(p_krBlock, po_riValue);
}

bool ReadSConnect21(const CMsgBlock& p_krBlock, YStr& po_rsReason)
{
    return ReadText(p_krBlock, po_rsReason);
}

bool ReadSConnect22(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText)
{
    return ReadNumberText(p_krBlock, po_riNumber, po_rsText);
}

bool ReadSConnect23(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText)
{
    return ReadNumberText(p_krBlock, po_riNumber, po_rsText);
}

}  // namespace ZEM
