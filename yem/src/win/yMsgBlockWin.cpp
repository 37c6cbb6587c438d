// The message builders that stamp blocks with the process timer.
#include "yem/yMsgBlock.h"

#include "yem/yTimer.h"

// The stamp is read while the block is being built, and each overload below does the same for its
// own payload form. The extra time argument picks the explicit-time overload, so no call comes
// back to itself.
CMsgBlock* AllocMessage(CEvtClass p_xClass, uint32_t p_iSize)
{
    return AllocMessage(p_xClass, p_iSize, YTimer::GetTimestamp());
}

CMsgBlock* AllocMessageString(CEvtClass p_xClass, const char* p_pkText)
{
    return AllocMessageString(p_xClass, p_pkText, YTimer::GetTimestamp());
}

CMsgBlock* AllocMessageInts(CEvtClass p_xClass, int32_t p_iA, int32_t p_iB)
{
    return AllocMessageInts(p_xClass, p_iA, p_iB, YTimer::GetTimestamp());
}

CMsgBlock* AllocMessageShorts(CEvtClass p_xClass, int16_t p_iS0, int16_t p_iS1, int16_t p_iS2, int16_t p_iS3)
{
    return AllocMessageShorts(p_xClass, p_iS0, p_iS1, p_iS2, p_iS3, YTimer::GetTimestamp());
}

CMsgBlock* AllocMessageData(CEvtClass p_xClass, const void* p_pkData, uint32_t p_iCount)
{
    return AllocMessageData(p_xClass, p_pkData, p_iCount, YTimer::GetTimestamp());
}

CMsgBlock* MsgBlockFromRecord(const void* p_pkBytes, size_t p_iCount)
{
    return MsgBlockFromRecord(p_pkBytes, p_iCount, YTimer::GetTimestamp());
}

// No payload goes in, so the block gets kiMinBytes as its size.
CEvtPointer CEvtPointer::MakeEvent(CEvtClass p_xClass)
{
    return CEvtPointer(AllocMessage(p_xClass, CMsgBlock::kiMinBytes));
}

CEvtPointer CEvtPointer::MakeStringEvent(CEvtClass p_xClass, const char* p_pkText)
{
    return CEvtPointer(AllocMessageString(p_xClass, p_pkText));
}

// The conversion to CEvtClass is what selects the overload above; passing p_pkClass on as plain
// text would match this same function and recurse without end.
CEvtPointer CEvtPointer::MakeStringEvent(const char* p_pkClass, const char* p_pkText)
{
    return MakeStringEvent(CEvtClass(p_pkClass), p_pkText);
}
