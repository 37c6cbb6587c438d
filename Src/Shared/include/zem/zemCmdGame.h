#pragma once
// "SGameCmd" commands whose payloads are fixed sequences of numbers, guids
// and texts, plus the general forms several channels share: a lone short
// text, a lone int32 at payload offset 0.
//
// Builders return false (and leave po_rxOut empty) only when no block could
// be made. Readers return false, with a log line on "Zem.Shared.Cmd", when
// the payload ends inside a field or holds a value the command cannot have;
// their outputs then hold whatever was read and the message is to be
// dropped. Bytes after the last field are spare and left alone.
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdForm.h"

#include <cstdint>
#include <type_traits>

namespace ZEM {

// ---- forms shared by several channels ----

// The payload bytes a reading archive over the block has not yet reached.
uint32_t GetCmdBytesLeft(const CMsgBlock& p_krBlock, const YArc& p_krArc);

// Drops the reading archive with a log line when p_iCount elements of
// p_iElementBytes each cannot fit the bytes left: counts and dimensions from
// a peer size nothing before this check.
bool CheckCmdCount(const CMsgBlock& p_krBlock, YArc& p_rxArc, uint64_t p_iCount, uint32_t p_iElementBytes);

// The same for a width x height grid; negative dimensions are refused.
// po_riCells receives the product.
bool CheckCmdGrid(const CMsgBlock& p_krBlock, YArc& p_rxArc, int32_t p_iWidth, int32_t p_iHeight,
                  uint32_t p_iElementBytes, uint64_t& po_riCells);

// p_iCount plain elements, checked against the bytes left before the array
// is sized.
template <class T>
bool ReadCmdElements(const CMsgBlock& p_krBlock, YArc& p_rxArc, uint64_t p_iCount, DynArray<T>& po_rvElements)
{
    static_assert(std::is_trivially_copyable_v<T>, "elements travel as their bytes");
    if (!CheckCmdCount(p_krBlock, p_rxArc, p_iCount, sizeof(T))) {
        return false;
    }
    po_rvElements.SetArraySize(static_cast<int32_t>(p_iCount));
    p_rxArc.DoData(po_rvElements.GetData(), static_cast<uint32_t>(p_iCount * sizeof(T)));
    return p_rxArc.Reading();
}

// A file name from the server may name only a plain file inside the folder
// it is meant for: empty names, separators, "..", drive letters and colons
// are refused.
bool IsPlainCmdFileName(const YStr& p_ksName);
// The name joined onto the folder, when it is plain and a safe file name;
// false (empty path) with a log line otherwise.
bool MakeCmdFilePath(const char* p_pkFolder, const YStr& p_ksName, YStr& po_rsPath);
// A short text that names such a file; other names fail with a log line.
bool DoCmdFileName(const CMsgBlock& p_krBlock, YArc& p_rxArc, YStr& po_rsName);

// ---- records ----

// Command 9, the time manager's state: the time alone, or the full state
// with the clock's rate and the virtual day. 9 or 57 payload bytes.
struct CTimeStateMsg
{
    static constexpr uint32_t kiTimeOnlyBytes = 9;
    static constexpr uint32_t kiFullBytes = 57;

    bool m_bFull = false;
    double m_fRate = 1.0;  // negative while paused
    double m_fTime = 0.0;
    double m_fGameStartTime = 0.0;
    double m_fVirtualZeroTime = 0.0;
    double m_fVirtualFactor = 144.0;
    double m_fVirtualDayLength = 86400.0;
    float m_fDayOffset = 0.25f;
    float m_fNightOffset = 0.75f;

    void DoYArc(YArc& p_rxArc);
};

// Command 80, the quest window's layout under settings number m_iSettings.
struct CQuestWindowMsg
{
    int32_t m_iSettings = 0;
    int32_t m_iSelectedItem = 0;
    int32_t m_iQuestScrollX = 0;
    int32_t m_iQuestScrollY = 0;
    int32_t m_iDescScrollX = 0;
    int32_t m_iDescScrollY = 0;

    void DoYArc(YArc& p_rxArc);
};

// ---- builders and readers, by command number ----

bool BuildSGameCmd0(CEvtPointer& po_rxOut, const YStr& p_ksLevelFile);
bool ReadSGameCmd0(const CMsgBlock& p_krBlock, YStr& po_rsLevelFile);

// The level editor's new level and object manager reset carry nothing.
bool BuildSGameCmd1(CEvtPointer& po_rxOut);
bool BuildSGameCmd11(CEvtPointer& po_rxOut);

bool BuildSGameCmd5(CEvtPointer& po_rxOut, int32_t p_iProcess);
bool ReadSGameCmd5(const CMsgBlock& p_krBlock, int32_t& po_riProcess);
bool BuildSGameCmd6(CEvtPointer& po_rxOut, int32_t p_iProcess);
bool ReadSGameCmd6(const CMsgBlock& p_krBlock, int32_t& po_riProcess);

bool BuildSGameCmd7(CEvtPointer& po_rxOut, float p_fProgress, const YStr& p_ksText);
bool ReadSGameCmd7(const CMsgBlock& p_krBlock, float& po_rfProgress, YStr& po_rsText);

// A full flag other than 0 or 1 is refused.
bool BuildSGameCmd9(CEvtPointer& po_rxOut, const CTimeStateMsg& p_krState);
bool ReadSGameCmd9(const CMsgBlock& p_krBlock, CTimeStateMsg& po_rxState);
// Command 9 as an opaque byte block. The reader always reports the length;
// it copies the bytes only into a target of at least that capacity, and a
// smaller target fails.
bool BuildSGameCmd9_2(CEvtPointer& po_rxOut, const uint8_t* p_pkBytes, uint32_t p_iLength);
bool ReadSGameCmd9_2(const CMsgBlock& p_krBlock, uint8_t* po_pTarget, uint32_t p_iCapacity, uint32_t& po_riLength);

bool BuildSGameCmd14(CEvtPointer& po_rxOut, const YStr& p_ksPlayerType, const YStr& p_ksPlayerName, int32_t p_iSlotId);
bool ReadSGameCmd14(const CMsgBlock& p_krBlock, YStr& po_rsPlayerType, YStr& po_rsPlayerName, int32_t& po_riSlotId);

bool BuildSGameCmd15(CEvtPointer& po_rxOut, int32_t p_iStatus);
bool ReadSGameCmd15(const CMsgBlock& p_krBlock, int32_t& po_riStatus);

bool BuildSGameCmd19(CEvtPointer& po_rxOut, uint8_t p_iRestart);
bool ReadSGameCmd19(const CMsgBlock& p_krBlock, uint8_t& po_riRestart);

// Mask bit n: player slot n; -1 everyone.
bool BuildSGameCmd20(CEvtPointer& po_rxOut, int32_t p_iRecipientMask, const YStr& p_ksText);
bool ReadSGameCmd20(const CMsgBlock& p_krBlock, int32_t& po_riRecipientMask, YStr& po_rsText);

bool BuildSGameCmd25(CEvtPointer& po_rxOut, int32_t p_iFirst, int32_t p_iSecond);
bool ReadSGameCmd25(const CMsgBlock& p_krBlock, int32_t& po_riFirst, int32_t& po_riSecond);

// Players in neither mask are rated 1.
bool BuildSGameCmd30(CEvtPointer& po_rxOut, int8_t p_iPlayer, uint8_t p_iFlag, uint8_t p_iRated2Mask,
                     uint8_t p_iRated0Mask);
bool ReadSGameCmd30(const CMsgBlock& p_krBlock, int8_t& po_riPlayer, uint8_t& po_riFlag, uint8_t& po_riRated2Mask,
                    uint8_t& po_riRated0Mask);

// The sequence notices to the server: the name's length byte (at most 255)
// and its bytes, without a zero.
bool BuildSGameCmd33(CEvtPointer& po_rxOut, const YStr& p_ksSequence);
bool ReadSGameCmd33(const CMsgBlock& p_krBlock, YStr& po_rsSequence);
bool BuildSGameCmd34(CEvtPointer& po_rxOut, const YStr& p_ksSequence);
bool ReadSGameCmd34(const CMsgBlock& p_krBlock, YStr& po_rsSequence);

bool BuildSGameCmd35(CEvtPointer& po_rxOut, uint8_t p_iValue, uint8_t p_iTarget);
bool ReadSGameCmd35(const CMsgBlock& p_krBlock, uint8_t& po_riValue, uint8_t& po_riTarget);

bool BuildSGameCmd36(CEvtPointer& po_rxOut, const YStr& p_ksEvent);
bool ReadSGameCmd36(const CMsgBlock& p_krBlock, YStr& po_rsEvent);

bool BuildSGameCmd52(CEvtPointer& po_rxOut, const YStr& p_ksEvent);
bool ReadSGameCmd52(const CMsgBlock& p_krBlock, YStr& po_rsEvent);

bool BuildSGameCmd55(CEvtPointer& po_rxOut, const CGuid& p_krFirst, const CGuid& p_krSecond);
bool ReadSGameCmd55(const CMsgBlock& p_krBlock, CGuid& po_rxFirst, CGuid& po_rxSecond);

// The quest to delete.
bool BuildSGameCmd56(CEvtPointer& po_rxOut, const CGuid& p_krQuest);
bool ReadSGameCmd56(const CMsgBlock& p_krBlock, CGuid& po_rxQuest);

// The client asks for the game's statistics.
bool BuildSGameCmd58(CEvtPointer& po_rxOut);

bool BuildSGameCmd61(CEvtPointer& po_rxOut, int32_t p_iZero, const Vec3& p_krEye, const Vec3& p_krLookAt);
bool ReadSGameCmd61(const CMsgBlock& p_krBlock, int32_t& po_riZero, Vec3& po_rvEye, Vec3& po_rvLookAt);

bool BuildSGameCmd72(CEvtPointer& po_rxOut, int32_t p_iPlayer, float p_fSpeed);
bool ReadSGameCmd72(const CMsgBlock& p_krBlock, int32_t& po_riPlayer, float& po_rfSpeed);

bool BuildSGameCmd74(CEvtPointer& po_rxOut, const YStr& p_ksFilter);
bool ReadSGameCmd74(const CMsgBlock& p_krBlock, YStr& po_rsFilter);

// The browsed servers' table: an archive array of archive texts.
bool BuildSGameCmd64(CEvtPointer& po_rxOut, const DynArray<YStr>& p_kvsTexts);
bool ReadSGameCmd64(const CMsgBlock& p_krBlock, DynArray<YStr>& po_rvsTexts);

// The sort key as an archive text, then its type.
bool BuildSGameCmd77(CEvtPointer& po_rxOut, const YStr& p_ksSortKey, int32_t p_iSortKeyType);
bool ReadSGameCmd77(const CMsgBlock& p_krBlock, YStr& po_rsSortKey, int32_t& po_riSortKeyType);

bool BuildSGameCmd80(CEvtPointer& po_rxOut, const CQuestWindowMsg& p_krSettings);
bool ReadSGameCmd80(const CMsgBlock& p_krBlock, CQuestWindowMsg& po_rxSettings);

// Player index -1 from the client.
bool BuildSGameCmd81(CEvtPointer& po_rxOut, int32_t p_iPlayer, const Vec3& p_krPos);
bool ReadSGameCmd81(const CMsgBlock& p_krBlock, int32_t& po_riPlayer, Vec3& po_rvPos);

bool BuildSGameCmd83(CEvtPointer& po_rxOut);

}  // namespace ZEM
