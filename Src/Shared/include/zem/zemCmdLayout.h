#pragma once
// Command messages: a message block on a channel tag carrying a command
// number, the sender's client id and a payload.
//
//   block byte  0   4   8        16        24    26         28
//              +---+---+--------+---------+-----+----------+------------
//              |ref|siz|  tag   |timestamp| cmd | client id| payload ...
//              +---+---+--------+---------+-----+----------+------------
//
// Payload offsets count from block byte 28; a block has at least 32 bytes,
// so at least 4 payload bytes, zero when unused. Fields are packed with no
// padding, in the encodings of zemCmdFields.h.
//
// A builder describes its payload once, as a routine over an archive, and
// BuildCmd runs it twice: over a counter to size the block, then over the
// block itself. A reader runs the same kind of routine over a reading
// archive that cannot pass the end of the block.
#include "yem/yArc.h"
#include "yem/yEvtClass.h"
#include "yem/yMsgBlock.h"

#include <cstdint>
#include <type_traits>

namespace ZEM {

constexpr uint32_t kiCmdNumberByte = 24;
constexpr uint32_t kiCmdClientIdByte = 26;
constexpr uint32_t kiCmdPayloadByte = 28;
constexpr uint32_t kiCmdMinBlockBytes = CMsgBlock::kiMinBytes;

// Both in yMsgBlock's payload, which begins at the command number.
static_assert(kiCmdNumberByte == CMsgBlock::kiHeaderBytes, "the command number opens the block payload");

// A call of fields(YArc&) without owning the callable; lives only for the
// call it is passed to.
class CCmdFields
{
public:
    // clang-format 14 joins a requires clause to the declaration after it.
    // clang-format off
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, CCmdFields>)
    CCmdFields(F&& p_rxFields)
        : m_pObject(const_cast<void*>(static_cast<const void*>(&p_rxFields))),
          m_pfCall([](void* p_pObject, YArc& p_rxArc) {
              (*static_cast<std::remove_reference_t<F>*>(p_pObject))(p_rxArc);
          })
    {
    }
    // clang-format on

    void operator()(YArc& p_rxArc) const { m_pfCall(m_pObject, p_rxArc); }

private:
    void* m_pObject;
    void (*m_pfCall)(void*, YArc&);
};

// ---- header fields ----

int16_t GetCmdNumber(const CMsgBlock& p_krBlock);
int16_t GetCmdClientId(const CMsgBlock& p_krBlock);
// The game-server send stamps the sender's id here; builders leave 0.
void SetCmdClientId(CMsgBlock& p_rxBlock, int16_t p_iClientId);
// 0 for a block too small to hold a command header.
uint32_t GetCmdPayloadSize(const CMsgBlock& p_krBlock);
const uint8_t* GetCmdPayload(const CMsgBlock& p_krBlock);
uint8_t* GetCmdPayload(CMsgBlock& p_rxBlock);

// ---- building ----

// The bytes p_xFields writes: the measuring pass alone. Size functions of
// payload records are this over the record's own serialisation.
uint64_t MeasureCmdPayload(CCmdFields p_xFields);

template <class T>
uint64_t MeasureCmdRecord(const T& p_krRecord)
{
    // A writing archive only reads the record.
    return MeasureCmdPayload([&](YArc& p_rxArc) {
        auto& rxRecord = const_cast<T&>(p_krRecord);
        if constexpr (requires { rxRecord.DoYArc(p_rxArc); }) {
            rxRecord.DoYArc(p_rxArc);
        } else {
            ::DoYArc(p_rxArc, rxRecord);
        }
    });
}

// Failures are logged on the channel "Zem.Shared.Cmd" (zemLog.h).

// A new block of exactly 28 + measured bytes (32 at least) on the tag,
// holding the command number, client id 0 and the payload, handed to
// po_rxOut with one reference. Both passes must write the same bytes: a
// routine whose second pass writes more or fewer than its first fails the
// build with a log line and leaves po_rxOut empty, as does a payload too
// large for a block.
bool BuildCmd(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd, CCmdFields p_xFields);

// A 32-byte block with a zero payload for a command without arguments.
bool BuildCmdNoArgs(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd);

// ---- reading ----

// Runs p_xFields over a reading archive on the block's payload. False, with
// a log line naming the tag and the command, when the payload ends inside a
// field or holds a damaged length (outputs then hold whatever was read).
// Bytes after the last field are left alone.
bool ReadCmd(const CMsgBlock& p_krBlock, CCmdFields p_xFields);
bool ReadCmd(const CEvtPointer& p_krBlock, CCmdFields p_xFields);

// A byte block at a fixed payload offset, found in place: its length and the
// address of its bytes inside the block. False, with a log line, when the
// length field or the bytes would pass the end of the block.
bool FindCmdByteBlock(const CMsgBlock& p_krBlock, uint32_t p_iOffset, const uint8_t*& po_rpkBytes,
                      uint32_t& po_riLength);

// ---- services ----

// The time stamp of new blocks (null: 0). The Windows start-up passes the
// process timer.
using CmdClockFunc = int64_t (*)();
void SetCmdClock(CmdClockFunc p_pfClock);

}  // namespace ZEM
