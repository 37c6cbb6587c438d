#pragma once
// "SConnect": the game-server link's own housekeeping. One builder and one
// reader per command; payload offsets count from block byte 28.
//
//   no  payload                                      dir
//    0  u16 client id (0xFFFF refused) | guid         in, out
//    1  guid | short text password | short text versions   out
//    4  u8 mode (0 game, 1 level editor)             out
//   10  short text server address                    out
//   12  short text                   (server side)
//   13  short text                   (server side)
//   14  guid                                          in
//   17  short text                                    in
//   18  short text error text                         in
//   19  u8 ready                                      out
//   20  u8 let the games begin                        in
//   21  short text reason                             in
//   22  i32 | short text             (server side)
//   23  i32 | short text | 4 spare bytes (server side)
//
// 6, 8, 9, 15, 16 and 24 carry nothing (BuildCmdNoArgs); 7 neither.
// Readers return false, with a log line, for a payload that ends inside a
// field; the outputs are then not to be used.
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"
#include "zem/zemCmdTable.h"

#include <cstdint>

namespace ZEM {

constexpr uint16_t kiNoClientId = 0xFFFF;

bool BuildSConnect0(CEvtPointer& po_rxOut, uint16_t p_iClientId, const CGuid& p_krConnection);
bool BuildSConnect1(CEvtPointer& po_rxOut, const CGuid& p_krConnection, const YStr& p_krPassword,
                    const YStr& p_krVersions);
bool BuildSConnect4(CEvtPointer& po_rxOut, uint8_t p_iMode);
bool BuildSConnect10(CEvtPointer& po_rxOut, const YStr& p_krAddress);
bool BuildSConnect12(CEvtPointer& po_rxOut, const YStr& p_krText);
bool BuildSConnect13(CEvtPointer& po_rxOut, const YStr& p_krText);
bool BuildSConnect14(CEvtPointer& po_rxOut, const CGuid& p_krConnection);
bool BuildSConnect17(CEvtPointer& po_rxOut, const YStr& p_krText);
bool BuildSConnect18(CEvtPointer& po_rxOut, const YStr& p_krErrorText);
bool BuildSConnect19(CEvtPointer& po_rxOut, bool p_bReady);
bool BuildSConnect20(CEvtPointer& po_rxOut, uint8_t p_iValue);
bool BuildSConnect21(CEvtPointer& po_rxOut, const YStr& p_krReason);
bool BuildSConnect22(CEvtPointer& po_rxOut, int32_t p_iNumber, const YStr& p_krText);
bool BuildSConnect23(CEvtPointer& po_rxOut, int32_t p_iNumber, const YStr& p_krText);

bool ReadSConnect0(const CMsgBlock& p_krBlock, uint16_t& po_riClientId, CGuid& po_rxConnection);
bool ReadSConnect1(const CMsgBlock& p_krBlock, CGuid& po_rxConnection, YStr& po_rsPassword, YStr& po_rsVersions);
bool ReadSConnect4(const CMsgBlock& p_krBlock, uint8_t& po_riMode);
bool ReadSConnect10(const CMsgBlock& p_krBlock, YStr& po_rsAddress);
bool ReadSConnect12(const CMsgBlock& p_krBlock, YStr& po_rsText);
bool ReadSConnect13(const CMsgBlock& p_krBlock, YStr& po_rsText);
bool ReadSConnect14(const CMsgBlock& p_krBlock, CGuid& po_rxConnection);
bool ReadSConnect17(const CMsgBlock& p_krBlock, YStr& po_rsText);
bool ReadSConnect18(const CMsgBlock& p_krBlock, YStr& po_rsErrorText);
bool ReadSConnect19(const CMsgBlock& p_krBlock, bool& po_rbReady);
bool ReadSConnect20(const CMsgBlock& p_krBlock, uint8_t& po_riValue);
bool ReadSConnect21(const CMsgBlock& p_krBlock, YStr& po_rsReason);
bool ReadSConnect22(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText);
bool ReadSConnect23(const CMsgBlock& p_krBlock, int32_t& po_riNumber, YStr& po_rsText);

}  // namespace ZEM
