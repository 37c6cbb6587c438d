#pragma once
// The application's own messages to the local data server and the game
// server, and the channel tags the message router compares against. Each
// builder hands a new block with one reference to po_rxOut; false (nothing
// handed) when no block could be made.
#include "yem/yEvtClass.h"
#include "yem/yMsgBlock.h"
#include "yem/yStr.h"

namespace cln {

bool BuildLSetting1(CEvtPointer& po_rxOut);
bool BuildLLaunch4(CEvtPointer& po_rxOut);
bool BuildLLaunch3(CEvtPointer& po_rxOut);
bool BuildLConnect4(CEvtPointer& po_rxOut);
bool BuildSGameCmd29(CEvtPointer& po_rxOut);
// A console line: length byte, the characters and a zero. A text over 255
// characters is cut to 255, still followed by its zero.
bool BuildSGameCmd31(CEvtPointer& po_rxOut, const YStr& p_krText);

CEvtClass GetTagSScapCmd();
CEvtClass GetTagSFrstCmd();
CEvtClass GetTagSSound();
CEvtClass GetTagSFOW();
CEvtClass GetTagSSeqEd();
CEvtClass GetTagSUnTT();
CEvtClass GetTagLLaunch();
CEvtClass GetTagLSetting();

}  // namespace cln
