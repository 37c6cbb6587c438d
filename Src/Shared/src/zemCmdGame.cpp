/*
 * Builds and reads the smaller messages of the SGameCmd channel, and holds shared checks that
 * measure counts, grids and file names taken from a payload before they are used. A Build function
 * writes its fields into an event, and the Read function of the same number takes them from a
 * block in the same order; these functions put no tags on the fields, so a change to one side has
 * to be made on the other. Two record types list their fields in DoYArc, which serves both
 * directions. Readers that hand the caller's variables straight to the archive can leave them
 * partly filled when they return false.
 */
#include "zem/zemCmdGame.h"

#include "zem/zemCmdChannels.h"
#include "zem/zemCmdFields.h"
#include "zem/zemCmdLayout.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemCmdTable.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstring>

namespace ZEM {

namespace {

CEvtClass GameTag()
{
    return GetCmdChannelTag(ECmdChannel::SGameCmd);
}

// The typed parameter pins the field to 32 bits, whatever integer the caller passes, which is the
// width ReadCmdInt32 expects on the other side.
bool BuildInt32(CEvtPointer& po_rxOut, int16_t p_iCmd, int32_t p_iValue)
{
    return BuildCmdValues(po_rxOut, GameTag(), p_iCmd, p_iValue);
}

}  // namespace

// ---- shared forms ----

uint32_t GetCmdBytesLeft(const CMsgBlock& p_krBlock, const YArc& p_krArc)
{
    // The archive's byte count is signed. Taking a negative one as zero before the cast keeps it
    // from becoming a huge unsigned number.
    const uint32_t iSize = GetCmdPayloadSize(p_krBlock);
    const uint32_t iDone = static_cast<uint32_t>(std::max(p_krArc.GetByteCount(), 0));
    // Comparing before subtracting prevents an unsigned wrap: with a payload of 10 bytes and a
    // count of 12 the result is 0, not 4294967294.
    return iDone < iSize ? iSize - iDone : 0;
}

// Tests a claimed element count against the bytes still unread, and so has to run before that
// count sizes an array or drives a loop. A refusal is logged and drops the archive; an archive
// that is not reading gives false without a log line.
bool CheckCmdCount(const CMsgBlock& p_krBlock, YArc& p_rxArc, uint64_t p_iCount, uint32_t p_iElementBytes)
{
    if (!p_rxArc.Reading()) {
        return false;
    }
    const uint64_t iLeft = GetCmdBytesLeft(p_krBlock, p_rxArc);
    // Zero-sized elements are counted as one byte, so no count is free.
    if (p_iCount <= iLeft / std::max<uint32_t>(p_iElementBytes, 1)) {
        return true;
    }
    LogPrint(kpkCmdChannel, kiLogError, "%s %d: %llu elements of %u bytes claimed, %llu bytes left",
             p_krBlock.GetClass().ChannelTagToYStr().c_str(), GetCmdNumber(p_krBlock),
             static_cast<unsigned long long>(p_iCount), p_iElementBytes, static_cast<unsigned long long>(iLeft));
    p_rxArc.Drop();
    return false;
}

// Applies CheckCmdCount to width times height: a grid of 4 x 3 cells with 2 bytes each needs 24
// bytes left. A width or height of zero gives no cells and passes. When the byte check refuses,
// po_riCells still holds the product, so callers must go by the return value.
bool CheckCmdGrid(const CMsgBlock& p_krBlock, YArc& p_rxArc, int32_t p_iWidth, int32_t p_iHeight,
                  uint32_t p_iElementBytes, uint64_t& po_riCells)
{
    po_riCells = 0;
    if (!p_rxArc.Reading()) {
        return false;
    }
    // Negative sides have to go before the casts below, where -1 would turn into the largest
    // 64-bit number.
    if (p_iWidth < 0 || p_iHeight < 0) {
        LogPrint(kpkCmdChannel, kiLogError, "%s %d: grid of %d x %d refused",
                 p_krBlock.GetClass().ChannelTagToYStr().c_str(), GetCmdNumber(p_krBlock), p_iWidth, p_iHeight);
        p_rxArc.Drop();
        return false;
    }
    // Both below 2^31: the product fits 64 bits.
    po_riCells = static_cast<uint64_t>(p_iWidth) * static_cast<uint64_t>(p_iHeight);
    return CheckCmdCount(p_krBlock, p_rxArc, po_riCells, p_iElementBytes);
}

// Accepts a single name without any folder part. The test for ".." looks at the whole text, so a
// name such as "a..b" is refused too.
bool IsPlainCmdFileName(const YStr& p_ksName)
{
    const char* pkName = p_ksName.c_str();
    // The null test comes first because strpbrk and strstr need a valid string.
    if (pkName == nullptr || pkName[0] == 0 || std::strpbrk(pkName, "/\\:") != nullptr ||
        std::strstr(pkName, "..") != nullptr) {
        return false;
    }
    // What Windows would not take as a file name: device names, characters
    // it forbids, trailing dots and blanks.
    YStr sJoined;
    // Just the verdict matters here: the folder "base" is a dummy and the joined path is thrown
    // away.
    return YConfinePath("base", pkName, sJoined);
}

// Joins a received name to a local folder. The two strings must be different objects, since the
// path is emptied before the name is looked at.
bool MakeCmdFilePath(const char* p_pkFolder, const YStr& p_ksName, YStr& po_rsPath)
{
    po_rsPath.Empty();
    if (IsPlainCmdFileName(p_ksName) && YConfinePath(p_pkFolder, p_ksName.c_str(), po_rsPath)) {
        return true;
    }
    // Emptied once more so that a refusal leaves no path behind, whatever YConfinePath has put
    // there.
    po_rsPath.Empty();
    LogPrint(kpkCmdChannel, kiLogError, "file name \"%s\" from the server refused", p_ksName.c_str());
    return false;
}

// Serves both directions, but checks the name just while reading; a name being written goes out as
// it is. A refused name stays in po_rsName, so the return value has to be tested before the name
// is used.
bool DoCmdFileName(const CMsgBlock& p_krBlock, YArc& p_rxArc, YStr& po_rsName)
{
    DoCmdShortText(p_rxArc, po_rsName);
    if (!p_rxArc.Reading() || IsPlainCmdFileName(po_rsName)) {
        return p_rxArc.IsOpen();
    }
    LogPrint(kpkCmdChannel, kiLogError, "%s %d: file name \"%s\" refused: not a plain file name",
             p_krBlock.GetClass().ChannelTagToYStr().c_str(), GetCmdNumber(p_krBlock), po_rsName.c_str());
    p_rxArc.Drop();
    return false;
}

// ---- records ----

void CTimeStateMsg::DoYArc(YArc& p_rxArc)
{
    // The flag travels as a whole byte, which lets the reader tell 2 or 255 from a proper 1. While
    // writing, the byte comes from a bool and passes the test below.
    uint8_t iFull = m_bFull ? 1 : 0;
    ::DoYArc(p_rxArc, iFull);
    if (p_rxArc.Reading() && iFull > 1) {
        LogPrint(kpkCmdChannel, kiLogError, "SGameCmd 9: full flag %u is neither 0 nor 1", iFull);
        p_rxArc.Drop();
        return;
    }
    // Reached after the range test, so a refused flag leaves m_bFull as it was.
    m_bFull = iFull == 1;
    // The short form carries the time alone. When it is read, the rate and the other full-form
    // fields keep the values they had before.
    if (!m_bFull) {
        ::DoYArc(p_rxArc, m_fTime);
        return;
    }
    // The order of this list is the order in the payload. In the full form the rate precedes the
    // time, so m_fTime does not directly follow the flag as it does in the short form.
    for (double* pfValue :
         {&m_fRate, &m_fTime, &m_fGameStartTime, &m_fVirtualZeroTime, &m_fVirtualFactor, &m_fVirtualDayLength}) {
        ::DoYArc(p_rxArc, *pfValue);
    }
    ::DoYArc(p_rxArc, m_fDayOffset);
    ::DoYArc(p_rxArc, m_fNightOffset);
}

// One list of addresses serves reading and writing, so the two cannot drift apart. Reordering it
// changes the message for both ends.
void CQuestWindowMsg::DoYArc(YArc& p_rxArc)
{
    for (int32_t* piValue :
         {&m_iSettings, &m_iSelectedItem, &m_iQuestScrollX, &m_iQuestScrollY, &m_iDescScrollX, &m_iDescScrollY}) {
        ::DoYArc(p_rxArc, *piValue);
    }
}

// ---- commands ----

bool BuildSGameCmd0(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile)
{
    return BuildCmdShortText(po_rxOut, GameTag(), kiSGameLoadLevelPreview, p_ksLevelFile);
}

bool ReadSGameCmd0(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile)
{
    return ReadCmdShortText(p_krBlock, po_rsLevelFile);
}

bool BuildSGameCmd5(CEvtPointer& po_rxOut, int32_t p_iProcess)
{
    return BuildInt32(po_rxOut, kiSGameProcessBegins, p_iProcess);
}

bool ReadSGameCmd5(const CMsgBlock& p_krBlock, int32_t& po_riProcess)
{
    return ReadCmdInt32(p_krBlock, po_riProcess);
}

// Has the same single 32-bit field as the begin message 5; the command number alone tells the two
// apart.
bool BuildSGameCmd6(CEvtPointer& po_rxOut, int32_t p_iProcess)
{
    return BuildInt32(po_rxOut, kiSGameProcessEnds, p_iProcess);
}

bool ReadSGameCmd6(const CMsgBlock& p_krBlock, int32_t& po_riProcess)
{
    return ReadCmdInt32(p_krBlock, po_riProcess);
}

bool BuildSGameCmd7(CEvtPointer& po_rxOut, float p_fProgress, const YStr& p_ksText)
{
    // BuildCmd runs this function once to measure and once to write, so it must produce the same
    // fields each time. CmdField lets a const argument go through field functions that take a
    // non-const reference because they also read.
    return BuildCmd(po_rxOut, GameTag(), kiSGameProcessProgress, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_fProgress);
        DoCmdShortText(p_rxArc, CmdField(p_ksText));
    });
}

bool ReadSGameCmd7(const CMsgBlock& p_krBlock, float& po_rfProgress, YStr& po_rsText)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_rfProgress);
        DoCmdShortText(p_rxArc, po_rsText);
    });
}

// The record decides by its own m_bFull whether the short or the full form goes out.
bool BuildSGameCmd9(CEvtPointer& po_rxOut, const CTimeStateMsg& p_krState)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameTimeState, [&](YArc& p_rxArc) { CmdField(p_krState).DoYArc(p_rxArc); });
}

bool ReadSGameCmd9(const CMsgBlock& p_krBlock, CTimeStateMsg& po_rxState)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxState.DoYArc(p_rxArc); });
}

// Uses the command number of BuildSGameCmd9 for another payload: a 32-bit length and then that
// many raw bytes. The number does not tell the forms apart, so the receiver has to know which of
// the two readers to call.
bool BuildSGameCmd9_2(CEvtPointer& po_rxOut, const uint8_t* p_pkBytes, uint32_t p_iLength)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameTimeState, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iLength);
        // DoData takes a non-const pointer since it works in both directions. The cast is for that
        // signature; in a build the bytes are the source.
        p_rxArc.DoData(const_cast<uint8_t*>(p_pkBytes), p_iLength);
    });
}

// A null target asks for the length alone, so a caller can size its buffer and call again. With a
// block of 100 bytes and a capacity of 64 the result is false, nothing is copied, and po_riLength
// says 100.
bool ReadSGameCmd9_2(const CMsgBlock& p_krBlock, uint8_t* po_pTarget, uint32_t p_iCapacity, uint32_t& po_riLength)
{
    const uint8_t* pkBytes = nullptr;
    if (!FindCmdByteBlock(p_krBlock, 0, pkBytes, po_riLength)) {
        return false;
    }
    if (po_pTarget == nullptr) {
        return true;
    }
    if (po_riLength > p_iCapacity) {
        LogPrint(kpkCmdChannel, kiLogError, "SGameCmd 9: %u bytes do not fit a target of %u", po_riLength, p_iCapacity);
        return false;
    }
    std::memcpy(po_pTarget, pkBytes, po_riLength);
    return true;
}

// The two texts have the same form, so swapping them on one side would still read without an error
// and give the wrong values.
bool BuildSGameCmd14(CEvtPointer& po_rxOut, const YStr& p_ksPlayerType, const YStr& p_ksPlayerName, int32_t p_iSlotId)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameAcquirePlayerSlot, [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, CmdField(p_ksPlayerType));
        DoCmdShortText(p_rxArc, CmdField(p_ksPlayerName));
        DoYArc(p_rxArc, p_iSlotId);
    });
}

bool ReadSGameCmd14(const CMsgBlock& p_krBlock, YStr& po_rsPlayerType, YStr& po_rsPlayerName, int32_t& po_riSlotId)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdShortText(p_rxArc, po_rsPlayerType);
        DoCmdShortText(p_rxArc, po_rsPlayerName);
        DoYArc(p_rxArc, po_riSlotId);
    });
}

bool BuildSGameCmd15(CEvtPointer& po_rxOut, int32_t p_iStatus)
{
    return BuildInt32(po_rxOut, kiSGameConnectionStatus, p_iStatus);
}

bool ReadSGameCmd15(const CMsgBlock& p_krBlock, int32_t& po_riStatus)
{
    return ReadCmdInt32(p_krBlock, po_riStatus);
}

// The argument types set the field widths in BuildCmdValues, so this is one byte. Widening the
// parameter would change the payload.
bool BuildSGameCmd19(CEvtPointer& po_rxOut, uint8_t p_iRestart)
{
    return BuildCmdValues(po_rxOut, GameTag(), kiSGameStartGame, p_iRestart);
}

bool ReadSGameCmd19(const CMsgBlock& p_krBlock, uint8_t& po_riRestart)
{
    return ReadCmdValues(p_krBlock, po_riRestart);
}

bool BuildSGameCmd20(CEvtPointer& po_rxOut, int32_t p_iRecipientMask, const YStr& p_ksText)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameChatMessage, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iRecipientMask);
        DoCmdShortText(p_rxArc, CmdField(p_ksText));
    });
}

bool ReadSGameCmd20(const CMsgBlock& p_krBlock, int32_t& po_riRecipientMask, YStr& po_rsText)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riRecipientMask);
        DoCmdShortText(p_rxArc, po_rsText);
    });
}

bool BuildSGameCmd25(CEvtPointer& po_rxOut, int32_t p_iFirst, int32_t p_iSecond)
{
    return BuildCmdValues(po_rxOut, GameTag(), kiSGameWallMapValues, p_iFirst, p_iSecond);
}

bool ReadSGameCmd25(const CMsgBlock& p_krBlock, int32_t& po_riFirst, int32_t& po_riSecond)
{
    return ReadCmdValues(p_krBlock, po_riFirst, po_riSecond);
}

// The player is signed and can carry a negative number. The three bytes after it look alike to the
// reader, so their order has to match ReadSGameCmd30, with the mask for 2 ahead of the mask for 0.
bool BuildSGameCmd30(CEvtPointer& po_rxOut, int8_t p_iPlayer, uint8_t p_iFlag, uint8_t p_iRated2Mask,
                     uint8_t p_iRated0Mask)
{
    return BuildCmdValues(po_rxOut, GameTag(), kiSGameDiplomacy, p_iPlayer, p_iFlag, p_iRated2Mask, p_iRated0Mask);
}

bool ReadSGameCmd30(const CMsgBlock& p_krBlock, int8_t& po_riPlayer, uint8_t& po_riFlag, uint8_t& po_riRated2Mask,
                    uint8_t& po_riRated0Mask)
{
    return ReadCmdValues(p_krBlock, po_riPlayer, po_riFlag, po_riRated2Mask, po_riRated0Mask);
}

// The name goes through DoCmdNameBytes, not DoCmdShortText as in most text messages here; reader
// and writer must keep to the same one.
bool BuildSGameCmd33(CEvtPointer& po_rxOut, const YStr& p_ksSequence)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameSequenceEnded,
                    [&](YArc& p_rxArc) { DoCmdNameBytes(p_rxArc, CmdField(p_ksSequence)); });
}

bool ReadSGameCmd33(const CMsgBlock& p_krBlock, YStr& po_rsSequence)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdNameBytes(p_rxArc, po_rsSequence); });
}

bool BuildSGameCmd34(CEvtPointer& po_rxOut, const YStr& p_ksSequence)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameSequenceStarted,
                    [&](YArc& p_rxArc) { DoCmdNameBytes(p_rxArc, CmdField(p_ksSequence)); });
}

bool ReadSGameCmd34(const CMsgBlock& p_krBlock, YStr& po_rsSequence)
{
    // Both sequence messages hold one name in the same form. A change to the fields of message 33
    // therefore also changes how 34 is read, while its builder is separate.
    return ReadSGameCmd33(p_krBlock, po_rsSequence);
}

bool BuildSGameCmd35(CEvtPointer& po_rxOut, uint8_t p_iValue, uint8_t p_iTarget)
{
    return BuildCmdValues(po_rxOut, GameTag(), kiSGameLevelInfoValue, p_iValue, p_iTarget);
}

bool ReadSGameCmd35(const CMsgBlock& p_krBlock, uint8_t& po_riValue, uint8_t& po_riTarget)
{
    return ReadCmdValues(p_krBlock, po_riValue, po_riTarget);
}

// Uses the long text form, so a short text reader such as the one for message 52 does not suit it.
bool BuildSGameCmd36(CEvtPointer& po_rxOut, const YStr& p_ksEvent)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameLongStringEvent,
                    [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, CmdField(p_ksEvent)); });
}

bool ReadSGameCmd36(const CMsgBlock& p_krBlock, YStr& po_rsEvent)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdLongText(p_rxArc, po_rsEvent); });
}

bool BuildSGameCmd52(CEvtPointer& po_rxOut, const YStr& p_ksEvent)
{
    return BuildCmdShortText(po_rxOut, GameTag(), kiSGameAIStringEvent, p_ksEvent);
}

bool ReadSGameCmd52(const CMsgBlock& p_krBlock, YStr& po_rsEvent)
{
    return ReadCmdShortText(p_krBlock, po_rsEvent);
}

// The two ids are the same type, so just their order says which is the first.
bool BuildSGameCmd55(CEvtPointer& po_rxOut, const CGuid& p_krFirst, const CGuid& p_krSecond)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameSwapQuests, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, CmdField(p_krFirst));
        DoCmdGuid(p_rxArc, CmdField(p_krSecond));
    });
}

bool ReadSGameCmd55(const CMsgBlock& p_krBlock, CGuid& po_rxFirst, CGuid& po_rxSecond)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoCmdGuid(p_rxArc, po_rxFirst);
        DoCmdGuid(p_rxArc, po_rxSecond);
    });
}

bool BuildSGameCmd56(CEvtPointer& po_rxOut, const CGuid& p_krQuest)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameDeleteQuest,
                    [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, CmdField(p_krQuest)); });
}

bool ReadSGameCmd56(const CMsgBlock& p_krBlock, CGuid& po_rxQuest)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { DoCmdGuid(p_rxArc, po_rxQuest); });
}

// The command number is the whole message, so there are no fields to read back. The same goes for
// messages 11, 58 and 83.
bool BuildSGameCmd1(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GameTag(), kiSGameNewLevel);
}

bool BuildSGameCmd11(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GameTag(), kiSGameResetObjMgr);
}

bool BuildSGameCmd58(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GameTag(), kiSGameRequestStatistics);
}

// The leading number is sent as given; nothing here forces it to zero, and the reader hands it
// back without a test.
bool BuildSGameCmd61(CEvtPointer& po_rxOut, int32_t p_iZero, const Vec3& p_krEye, const Vec3& p_krLookAt)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameLevelCamera, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iZero);
        DoCmdVec3(p_rxArc, CmdField(p_krEye));
        DoCmdVec3(p_rxArc, CmdField(p_krLookAt));
    });
}

bool ReadSGameCmd61(const CMsgBlock& p_krBlock, int32_t& po_riZero, Vec3& po_rvEye, Vec3& po_rvLookAt)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riZero);
        DoCmdVec3(p_rxArc, po_rvEye);
        DoCmdVec3(p_rxArc, po_rvLookAt);
    });
}

// An integer and a float follow each other, and the reader must name the same types in the same
// order to get the bits back as they were.
bool BuildSGameCmd72(CEvtPointer& po_rxOut, int32_t p_iPlayer, float p_fSpeed)
{
    return BuildCmdValues(po_rxOut, GameTag(), kiSGameGameSpeed, p_iPlayer, p_fSpeed);
}

bool ReadSGameCmd72(const CMsgBlock& p_krBlock, int32_t& po_riPlayer, float& po_rfSpeed)
{
    return ReadCmdValues(p_krBlock, po_riPlayer, po_rfSpeed);
}

bool BuildSGameCmd74(CEvtPointer& po_rxOut, const YStr& p_ksFilter)
{
    return BuildCmdShortText(po_rxOut, GameTag(), kiSGameServerFilter, p_ksFilter);
}

bool ReadSGameCmd74(const CMsgBlock& p_krBlock, YStr& po_rsFilter)
{
    return ReadCmdShortText(p_krBlock, po_rsFilter);
}

bool BuildSGameCmd80(CEvtPointer& po_rxOut, const CQuestWindowMsg& p_krSettings)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameQuestWindowSettings,
                    [&](YArc& p_rxArc) { CmdField(p_krSettings).DoYArc(p_rxArc); });
}

// The fields land in po_rxSettings one after the other, so a payload that ends early can leave new
// and old values mixed.
bool ReadSGameCmd80(const CMsgBlock& p_krBlock, CQuestWindowMsg& po_rxSettings)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) { po_rxSettings.DoYArc(p_rxArc); });
}

// The player precedes the position, and ReadSGameCmd81 repeats that order.
bool BuildSGameCmd81(CEvtPointer& po_rxOut, int32_t p_iPlayer, const Vec3& p_krPos)
{
    return BuildCmd(po_rxOut, GameTag(), kiSGameMapPing, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, p_iPlayer);
        DoCmdVec3(p_rxArc, CmdField(p_krPos));
    });
}

bool ReadSGameCmd81(const CMsgBlock& p_krBlock, int32_t& po_riPlayer, Vec3& po_rvPos)
{
    return ReadCmd(p_krBlock, [&](YArc& p_rxArc) {
        DoYArc(p_rxArc, po_riPlayer);
        DoCmdVec3(p_rxArc, po_rvPos);
    });
}

bool BuildSGameCmd83(CEvtPointer& po_rxOut)
{
    return BuildCmdNoArgs(po_rxOut, GameTag(), kiSGameMacroEnd);
}

}  // namespace ZEM
