// Natives of the script event classes. A null event pointer reads as 0,
// false or the empty text and takes no writes.
#include "zslBaseLib.zslbind.h"
#include "zslBaseLibEvents.h"

#include <chrono>
#include <cstring>

#ifndef _WIN32
// Natively there is no engine timer: blocks are stamped from the steady clock.
int64_t ZslEventTimestamp()
{
    // The steady clock counts from an arbitrary start and does not go back, so these stamps, in
    // microseconds, order events and measure the time between them but are no calendar time.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
#endif

namespace {

// The text overloads of the event classes below get their class id here, so a class set from a
// text compares equal to the same text later.
CEvtClass EvtClassOfText(const YStr& p_krText)
{
    return CEvtClass::MakeChannelTag(p_krText.c_str());
}

// Makes an event without a text or values: the block is asked for at the smallest size,
// kiMinBytes, and stamped with the current time.
CEvtPointer EvtNewEvent(CEvtClass p_xClass)
{
    CEvtPointer xEvent;
    xEvent = AllocMessage(p_xClass, CMsgBlock::kiMinBytes, ZslEventTimestamp());
    return xEvent;
}

// Null when the text does not fit a block.
CEvtPointer EvtNewStringEvent(CEvtClass p_xClass, const YStr& p_krText)
{
    // The text is handed over as a plain C string, so it counts only up to its first zero
    // character.
    CEvtPointer xEvent;
    xEvent = AllocMessageString(p_xClass, p_krText.c_str(), ZslEventTimestamp());
    return xEvent;
}

}  // namespace

// CEvtClass and TStateClassID
CEvtClass* ZslNative_CEvtClass_constructor(CClassInstance*)
{
    return new CEvtClass();
}
CEvtClass* ZslNative_CEvtClass_constructor_2(CClassInstance*, const YStr& p_ksrIdent)
{
    // Builds the id from the text first and then copies it into a new object for the script
    // instance.
    return new CEvtClass(EvtClassOfText(p_ksrIdent));
}
CEvtClass* ZslNative_CEvtClass_op_Assign(CEvtClass* p_pxSelf, const CEvtClass& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    return p_pxSelf;
}
CEvtClass* ZslNative_CEvtClass_op_Assign_2(CEvtClass* p_pxSelf, const YStr& p_ksrIdent)
{
    *p_pxSelf = EvtClassOfText(p_ksrIdent);
    return p_pxSelf;
}
void ZslNative_CEvtClass_DoYArc(CEvtClass* p_pxSelf, YArc& arc)
{
    // The eight bytes as they are, whichever way the archive runs.
    uint8_t aiBytes[8];
    // The current bytes are copied out before the archive call, because a writing archive takes
    // its data from this buffer while a reading one overwrites it.
    std::memcpy(aiBytes, p_pxSelf->GetChars(), sizeof aiBytes);
    // The object changes only after a full read: if the archive delivers 5 of the 8 bytes, the old
    // class stays. When writing, nothing is copied back.
    if (arc.DoData(aiBytes, sizeof aiBytes) == static_cast<int32_t>(sizeof aiBytes) && arc.Reading()) {
        // Bytes 0 to 3 make the first word and bytes 4 to 7 the second, in the machine's own byte
        // order. The copy avoids reading a byte buffer through a word pointer, which alignment and
        // aliasing rules forbid.
        uint32_t aiWords[2];
        std::memcpy(aiWords, aiBytes, sizeof aiWords);
        *p_pxSelf = CEvtClass(aiWords[0], aiWords[1]);
    }
}
YStr ZslNative_CEvtClass_ToString(CEvtClass* p_pxSelf)
{
    return p_pxSelf->ChannelTagToYStr();
}
bool ZslNative_CEvtClass_op_NotEqual(CEvtClass* p_pxSelf, const YStr& p_ksrIdent)
{
    // The text is turned into a class id and the ids are compared, not the characters.
    return *p_pxSelf != EvtClassOfText(p_ksrIdent);
}
bool ZslNative_CEvtClass_op_NotEqual_2(CEvtClass* p_pxSelf, const CEvtClass& p_kxrA)
{
    return *p_pxSelf != p_kxrA;
}
bool ZslNative_CEvtClass_op_Equal(CEvtClass* p_pxSelf, const CEvtClass& p_kxrA)
{
    return *p_pxSelf == p_kxrA;
}
bool ZslNative_CEvtClass_op_Equal_2(CEvtClass* p_pxSelf, const YStr& p_ksrIdent)
{
    return *p_pxSelf == EvtClassOfText(p_ksrIdent);
}
CEvtClass* ZslNative_TStateClassID_op_Assign(CEvtClass* p_pxSelf, const CEvtClass& p_kxrA)
{
    // A state class id is held in the same native type as an event class, so both assignments
    // forward to the ones of CEvtClass and cannot drift apart from them.
    return ZslNative_CEvtClass_op_Assign(p_pxSelf, p_kxrA);
}
CEvtClass* ZslNative_TStateClassID_op_Assign_2(CEvtClass* p_pxSelf, const YStr& p_ksrIdent)
{
    return ZslNative_CEvtClass_op_Assign_2(p_pxSelf, p_ksrIdent);
}

// CEvtPointer
CEvtPointer* ZslNative_CEvtPointer_constructor(CClassInstance*)
{
    return new CEvtPointer();
}
CEvtPointer* ZslNative_CEvtPointer_op_Assign(CEvtPointer* p_pxSelf, const CEvtPointer& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    // Returning the object itself lets a script chain assignments.
    return p_pxSelf;
}
CEvtPointer ZslNative_CEvtPointer_CreateEvent(const CEvtClass& p_xClass)
{
    return EvtNewEvent(p_xClass);
}
CEvtPointer ZslNative_CEvtPointer_CreateEvent_2(const YStr& p_ksrClass)
{
    return EvtNewEvent(EvtClassOfText(p_ksrClass));
}
CEvtPointer ZslNative_CEvtPointer_CreateStringEvent(const YStr& p_ksrClass, const YStr& p_ksrText)
{
    return EvtNewStringEvent(EvtClassOfText(p_ksrClass), p_ksrText);
}
CEvtPointer ZslNative_CEvtPointer_CreateStringEvent_2(const CEvtClass& p_xClass, const YStr& p_ksrText)
{
    return EvtNewStringEvent(p_xClass, p_ksrText);
}
bool ZslNative_CEvtPointer_GetBool(CEvtPointer* p_pxSelf, int32_t p_iIdx)
{
    // The validity test must stand first: it keeps the arrow operator from being used on a null
    // event. The index goes to the message as it is, with no range check here. The other getters
    // follow the same pattern.
    return p_pxSelf->IsValid() && (*p_pxSelf)->GetBool(p_iIdx);
}
CEvtClass ZslNative_CEvtPointer_GetClass(CEvtPointer* p_pxSelf)
{
    // A null event gives a default-made class, the same value a script gets from an empty
    // CEvtClass.
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetClass() : CEvtClass();
}
float ZslNative_CEvtPointer_GetFloat(CEvtPointer* p_pxSelf, int32_t p_iIdx)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetFloat(p_iIdx) : 0.0f;
}
int32_t ZslNative_CEvtPointer_GetInt(CEvtPointer* p_pxSelf, int32_t p_iIdx)
{
    // A 0 can mean a null event as well as a stored 0; a script that must tell them apart asks
    // IsNull first.
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt(p_iIdx) : 0;
}
int32_t ZslNative_CEvtPointer_GetInt16A(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt16A() : 0;
}
int32_t ZslNative_CEvtPointer_GetInt16B(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt16B() : 0;
}
int32_t ZslNative_CEvtPointer_GetInt16C(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt16C() : 0;
}
int32_t ZslNative_CEvtPointer_GetInt16D(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt16D() : 0;
}
int32_t ZslNative_CEvtPointer_GetInt32A(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt32A() : 0;
}
int32_t ZslNative_CEvtPointer_GetInt32B(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetInt32B() : 0;
}
YStr ZslNative_CEvtPointer_GetString(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid() ? (*p_pxSelf)->GetString() : YStr();
}
bool ZslNative_CEvtPointer_IsNotNull(CEvtPointer* p_pxSelf)
{
    return p_pxSelf->IsValid();
}
bool ZslNative_CEvtPointer_IsNull(CEvtPointer* p_pxSelf)
{
    return !p_pxSelf->IsValid();
}
void ZslNative_CEvtPointer_SetBool(CEvtPointer* p_pxSelf, int32_t p_iIdx, bool p_bValue)
{
    // A write to a null event is dropped without an error, so the script gets no sign that the
    // value was lost.
    if (p_pxSelf->IsValid()) {
        (*p_pxSelf)->SetBool(p_iIdx, p_bValue);
    }
}
void ZslNative_CEvtPointer_SetFloat(CEvtPointer* p_pxSelf, int32_t p_iIdx, float p_fValue)
{
    if (p_pxSelf->IsValid()) {
        (*p_pxSelf)->SetFloat(p_iIdx, p_fValue);
    }
}
void ZslNative_CEvtPointer_SetInt(CEvtPointer* p_pxSelf, int32_t p_iIdx, int32_t p_iValue)
{
    if (p_pxSelf->IsValid()) {
        (*p_pxSelf)->SetInt(p_iIdx, p_iValue);
    }
}

// CEvtSink and CEvtQueue: the classes' own OnPush takes every event.
CZslEvtSink* ZslNative_CEvtSink_constructor(CClassInstance* p_pxSelf)
{
    // The sink keeps the root holder when the instance has one, otherwise the instance itself.
    // CallScript later looks up OnPush by its index on the object kept here, so the choice decides
    // whose method runs.
    return new CZslEvtSink(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf);
}
bool ZslNative_CEvtSink_OnPush(CZslEvtSink*, const CEvtPointer&)
{
    return true;
}
CZslEvtQueue* ZslNative_CEvtQueue_constructor(CClassInstance* p_pxSelf)
{
    // Same choice of script object as for the sink; Accept calls back into it for an event offered
    // to the queue.
    return new CZslEvtQueue(p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf);
}
bool ZslNative_CEvtQueue_DropEvent(CZslEvtQueue* p_pxSelf)
{
    return p_pxSelf->DropEvent();
}
bool ZslNative_CEvtQueue_HasEvents(CZslEvtQueue* p_pxSelf)
{
    return p_pxSelf->HasEvents();
}
int32_t ZslNative_CEvtQueue_NumEvents(CZslEvtQueue* p_pxSelf)
{
    return p_pxSelf->NumEvents();
}
bool ZslNative_CEvtQueue_OnPush(CZslEvtQueue*, const CEvtPointer&)
{
    // The answer matters here: Accept returns what the script's OnPush returned, so true lets the
    // event into the queue.
    return true;
}
CEvtPointer ZslNative_CEvtQueue_PeekEvent(CZslEvtQueue* p_pxSelf, int32_t p_iIndex)
{
    // Outside the queued range: a null event.
    if (p_iIndex < 0 || p_iIndex >= p_pxSelf->NumEvents()) {
        // With 3 events queued, indexes 0 to 2 are valid, while -1 and 3 end here instead of
        // reaching the queue.
        return CEvtPointer();
    }
    return p_pxSelf->PeekEvent(p_iIndex);
}
bool ZslNative_CEvtQueue_PopEvent(CZslEvtQueue* p_pxSelf, CEvtPointer& po_xrEP)
{
    return p_pxSelf->PopEvent(po_xrEP);
}

// CEvtSource
CEvtSource* ZslNative_CEvtSource_constructor(CClassInstance*)
{
    // Made as the derived type although the binding handles it as a CEvtSource: its hooks keep the
    // lists on both sides, and its destructor tells the script subscribers to forget it.
    return new CZslEvtSource();
}
int32_t ZslNative_CEvtSource_Broadcast(CEvtSource* p_pxSelf, const CEvtPointer& p_kxrEP)
{
    // Script code can run before this returns, since a script sink's OnPush goes through
    // CallScript.
    return p_pxSelf->Broadcast(p_kxrEP);
}
int32_t ZslNative_CEvtSource_NumSubscribers(CEvtSource* p_pxSelf)
{
    return p_pxSelf->NumSubscribers();
}
bool ZslNative_CEvtSource_Subscribe(CEvtSource* p_pxSelf, CZslEvtQueue* p_pxQueue)
{
    // Goes through ZslSubscribe instead of the source's own Subscribe, so that a null queue gives
    // false and the queue remembers a source that has no hooks.
    return ZslSubscribe(p_pxSelf, p_pxQueue);
}
bool ZslNative_CEvtSource_Subscribe_2(CEvtSource* p_pxSelf, CZslEvtSink* p_pxSink)
{
    return ZslSubscribe(p_pxSelf, p_pxSink);
}
bool ZslNative_CEvtSource_Unsubscribe(CEvtSource* p_pxSelf, CZslEvtQueue* p_pxQueue)
{
    // The counterpart of Subscribe: false for a null queue or when the source reports that it
    // removed nothing.
    return ZslUnsubscribe(p_pxSelf, p_pxQueue);
}
bool ZslNative_CEvtSource_Unsubscribe_2(CEvtSource* p_pxSelf, CZslEvtSink* p_pxSink)
{
    return ZslUnsubscribe(p_pxSelf, p_pxSink);
}

// CEvtTest
CZslEvtTest* ZslNative_CEvtTest_constructor(CClassInstance*)
{
    return new CZslEvtTest();
}
CEvtPointer ZslNative_CEvtTest_CreateIntEvt(const CEvtClass& p_kxrClass, int32_t p_iValue)
{
    CEvtPointer xEvent;
    // The value goes in as the first integer and the second is set to 0.
    xEvent = AllocMessageInts(p_kxrClass, p_iValue, 0, ZslEventTimestamp());
    return xEvent;
}
int32_t ZslNative_CEvtTest_GetIntFromEvt(const CEvtPointer& p_kxrEP)
{
    // The event's class is not checked, so an event of another class gives whatever its first
    // 32-bit value holds.
    return p_kxrEP.IsValid() ? p_kxrEP->GetInt32A() : 0;
}
