#pragma once
// A source broadcasts messages to the sinks subscribed to it. It does not own
// them; sinks may subscribe and unsubscribe from inside a broadcast.
#include "yem/DynArray.h"
#include "yem/yEvtQueue.h"

#include <cstdint>

class CEvtSource
{
public:
    CEvtSource() = default;
    // Subscribed sinks are not told.
    virtual ~CEvtSource() = default;
    CEvtSource(const CEvtSource&) = delete;
    CEvtSource& operator=(const CEvtSource&) = delete;

    // Appends the sink, even when it is already subscribed: a sink
    // subscribed twice receives each message twice. Always true.
    virtual bool Subscribe(CEvtSink* p_pxSink);
    // Removes the sink's first active entry; during a broadcast the entry is
    // only deactivated and purged when the outermost broadcast ends. False
    // when the sink has no active entry.
    virtual bool Unsubscribe(CEvtSink* p_pxSink);
    // Offers the message to every entry that was there when it began and is
    // still active; returns how many sinks took it.
    virtual int32_t Broadcast(const CEvtPointer& p_krEvent);
    virtual const char* GetName() const;
    virtual void OnSubscribed(CEvtSink* p_pxSink);
    virtual void OnUnsubscribed(CEvtSink* p_pxSink);
    // How owners let go of a source: at once, or during a broadcast when
    // the outermost one ends (the sinks after the current one get nothing).
    virtual void DeleteSelf();

    // Entries, counting those deactivated during a running broadcast.
    int32_t NumSubscribers() const { return m_vxEntries.NumEntries(); }
    bool IsBroadcasting() const { return (m_iState & kiDepthMask) != 0; }

private:
    static constexpr uint32_t kiDepthMask = 0x3FFFFFFFu;
    static constexpr uint32_t kiDeleteBit = 0x40000000u;
    static constexpr uint32_t kiPurgeBit = 0x80000000u;

    struct CEntry
    {
        uint8_t m_bActive;
        CEvtSink* m_pxSink;
    };

    void PurgeInactive();

    DynArray<CEntry> m_vxEntries;
    // Bits 0-29: depth of running broadcasts; bit 30: delete when the
    // outermost ends; bit 31: entries to purge.
    uint32_t m_iState = 0;
};
