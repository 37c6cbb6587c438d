/*
 * Builds and reads the numbered commands of the SConnect channel, one Build and one Read function
 * per command. A builder joins the channel tag, the command number and the payload fields into a
 * block; the matching reader takes the fields out in the same order. The readers are given no
 * command number, so the caller must choose the right one from the block's command first. Payloads
 * of several fields share a CCmdForm between both sides, which keeps their order and types equal.
 * Output parameters are meant for use only when a reader returns true.
 */
#include "zem/zemCmdSConnect.h"

#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdFields.h"
#include "zem/zemCmdForm.h"

namespace ZEM {

namespace {

CEvtClass SConnectTag()
{
    return GetCmdChannelTag(ECmdChannel::SConnect);
}

// One description per payload form, for the builder and the reader alike.
using CClientIdForm = CCmdForm<CCmdPlainField<uint16_t>, CCmdGuidField>;
using CHelloForm = CCmdForm<CCmdGuidField, CCmdShortTextField, CCmdShortTextField>;
using CGuidForm = CCmdForm<CCmdGuidField>;
using CNumberTextForm = CCmdForm<CCmdPlainField<int32_t>, CCmdShortTextField>;

// 23 reserves 4 zero bytes after its text.
bool BuildNumberTextSpare(CEvtPointer& po_rxOut, int16_t p_iCmd, int32_t p_iNumber, const YStr& p_krText)
{
    // Written by hand instead of through CNumberTextForm because of the extra tail. The number and
    // the text must stay in that form's order, since ReadSConnect23 reads them with it.
    return BuildCmd(po_rxOut, SConnectTag(), p_iCmd, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iNumber);
        DoCmdShortText(p_rxArc, CmdField(p_krText));
        uint8_t viSpare[4] = {};
        p_rxArc.DoData(viSpare, sizeof viSpare);
    });
}

}  // namespace

// The client id goes as 2 bytes ahead of the guid.
bool BuildSConnect0(CEvtPointer& po_rxOut, uint16_t p_iClientId, const CGuid& p_krConnection)
{
    return CClientIdForm::Build(po_rxOut, SConnectTag(), kiSConnectClientId, p_iClientId, p_krConnection);
}

// Password and versions have the same type, so swapping them would compile and go unnoticed by the
// form; the order here must match ReadSConnect1.
bool BuildSConnect1(CEvtPointer& po_rxOut, const CGuid& p_krConnection, const YStr& p_krPassword,
                    const YStr& p_krVersions)
{
    return CHelloForm::Build(po_rxOut, SConnectTag(), kiSConnectHello, p_krConnection, p_krPassword, p_krVersions);
}

// The mode is a uint8_t here and in ReadSConnect4; the two types have to change together.
bool BuildSConnect4(CEvtPointer& po_rxOut, uint8_t p_iMode)
{
    return BuildCmdValues(po_rxOut, SConnectTag(), kiSConnectClientMode, p_iMode);
}

// Commands 10, 12, 13, 17, 18 and 21 all carry one short text and nothing else, so only the
// command number tells them apart.
bool BuildSConnect10(CEvtPointer& po_rxOut, const YStr& p_krAddress)
{
    return BuildCmdShortText(po_rxOut, SConnectTag(), kiSConnectJoinAddress, p_krAddress);
}

bool BuildSConnect12(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    return BuildCmdShortText(po_rxOut, SConnectTag(), kiSConnectServerNote, p_krText);
}

bool BuildSConnect13(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    return BuildCmdShortText(po_rxOut, SConnectTag(), kiSConnectServerMessage, p_krText);
}

// Carries the guid alone, without the client id that command 0 puts before it.
bool BuildSConnect14(CEvtPointer& po_rxOut, const CGuid& p_krConnection)
{
    return CGuidForm::Build(po_rxOut, SConnectTag(), kiSConnectAcceptedAsClient0, p_krConnection);
}

bool BuildSConnect17(CEvtPointer& po_rxOut, const YStr& p_krText)
{
    return BuildCmdShortText(po_rxOut, SConnectTag(), kiSConnectGameSpyInitFailed, p_krText);
}

bool BuildSConnect18(CEvtPointer& po_rxOut, const YStr& p_krErrorText)
{
    return BuildCmdShortText(po_rxOut, SConnectTag(), kiSConnectErrorText, p_krErrorText);
}

// The cast keeps the flag a single byte, because the conditional expression itself is an int.
bool BuildSConnect19(CEvtPointer& po_rxOut, bool p_bReady)
{
    return BuildCmdValues(po_rxOut, SConnectTag(), kiSConnectClientReady, static_cast<uint8_t>(p_bReady ? 1 : 0));
}

bool BuildSConnect20(CEvtPointer& po_rxOut, uint8_t p_iValue)
{
    return BuildCmdValues(po_rxOut, SConnectTag(), kiSConnectLetTheGamesBegin, p_iValue);
}

bool BuildSConnect21(CEvtPointer& po_rxOut, const YStr& p_krReason)
{
    return BuildCmdShortText(po_rxOut, SConnectTag(), kiSConnectGameSpyError, p_krReason);
}

// The payload matches the start of command 23, which adds 4 spare bytes after the text.
bool BuildSConnect22(CEvtPointer& po_rxOut, int32_t p_iNumber, const YStr& p_krText)
{
    return CNumberTextForm::Build(po_rxOut, SConnectTag(), kiSConnectServerNumberText, p_iNumber, p_krText);
}

bool BuildSConnect23(CEvtPointer& po_rxOut, int32_t p_iNumber, const YStr& p_krText)
{
    return BuildNumberTextSpare(po_rxOut, kiSConnectServerNumberTextSpare, p_iNumber, p_krText);
}

// Takes the outputs in the order BuildSConnect0 takes its inputs: id, then guid.
bool ReadSConnect0(const CMsgBlock& p_krBlock, uint16_t& po_riClientId, CGuid& po_rxConnection)
{
    return CClientIdForm::Read(p_krBlock, po_riClientId, po_rxConnection);
}

bool ReadSConnect1(const CMsgBlock& p_krBlock, CGuid& po_rxConnection, YStr& po_rsPassword, YStr& po_rsVersions)
{
    return CHelloForm::Read(p_krBlock, po_rxConnection, po_rsPassword, po_rsVersions);
}

bool ReadSConnect4(const CMsgBlock& p_krBlock, uint8_t& po_riMode)
{
    return ReadCmdValues(p_krBlock, po_riMode);
}

bool ReadSConnect10(const CMsgBlock& p_krBlock, YStr& po_rsAddress)
{
    return ReadCmdShortText(p_krBlock, po_rsAddress);
}

bool ReadSConnect12(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadCmdShortText(p_krBlock, po_rsText);
}

bool ReadSConnect13(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadCmdShortText(p_krBlock, po_rsText);
}

bool ReadSConnect14(const CMsgBlock& p_krBlock, CGuid& po_rxConnection)
{
    return CGuidForm::Read(p_krBlock, po_rxConnection);
}

bool ReadSConnect17(const CMsgBlock& p_krBlock, YStr& po_rsText)
{
    return ReadCmdShortText(p_krBlock, po_rsText);
}

bool ReadSConnect18(const CMsgBlock& p_krBlock, YStr& po_rsErrorText)
{
    return ReadCmdShortText(p_krBlock, po_rsErrorText);
}

// Reads straight into a bool through the archive, while the builder writes a uint8_t of 0 or 1.
// The pair fits as long as the archive stores a bool as one byte.
bool ReadSConnect19(const CMsgBlock& p_krBlock, bool& po_rbReady)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoYArc(p_rxArc, po_rbReady); });
}

bool ReadSConnect20(const CMsgBlock& p_krBlock, uint8_t& po_riValue)
{
    return ReadCmdValues(p_krBlock, po_riValue);
}

bool ReadSConnect21(const CMsgBlock& p_krBlock, YStr& po_rsReason)
{
    return ReadCmdShortText(p_krBlock, po_rsReason);
}

bool ReadSConnect22(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText)
{
    return CNumberTextForm::Read(p_krBlock, po_riNumber, po_rsText);
}

// Uses the form of command 22, which ends with the text, so the 4 spare bytes are not handed to
// the caller. Giving them a meaning would need a form of their own here.
bool ReadSConnect23(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText)
{
    return CNumberTextForm::Read(p_krBlock, po_riNumber, po_rsText);
}

}  // namespace ZEM
