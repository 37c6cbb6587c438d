#pragma once
// Sinks that can be offered messages, and the queue: a sink that keeps what
// it accepts in a growable ring until its owner takes it out.
#include "yem/yMsgBlock.h"

#include <cstdint>

class CEvtSink
{
public:
    virtual ~CEvtSink() = default;
    // True when the sink took the message.
    virtual bool OnPush(const CEvtPointer& p_krEvent) = 0;
    virtual const char* GetName() const;
};

// A ring of references between the read and the write position; it grows
// before the write position would catch up with the read position, so equal
// positions always mean empty. Belongs to the main thread.
class CEvtQueue : public CEvtSink
{
public:
    static constexpr int32_t kiInitialCapacity = 16;

    CEvtQueue();
    ~CEvtQueue() override;
    CEvtQueue(const CEvtQueue&) = delete;
    CEvtQueue& operator=(const CEvtQueue&) = delete;

    // Queues the message when Accept agrees.
    bool OnPush(const CEvtPointer& p_krEvent) override;
    // The filter of OnPush; takes everything here.
    virtual bool Accept(const CEvtPointer& p_krEvent);

    // Queues a new reference, growing the ring when it would fill up.
    void Push(const CEvtPointer& p_krEvent);

    bool HasEvents() const { return m_iWrite != m_iRead; }
    int32_t NumEvents() const;
    // A new reference to the message p_iIndex places behind the oldest;
    // empty when there is no such message.
    CEvtPointer PeekEvent(int32_t p_iIndex) const;
    // Moves the oldest message into po_rxEvent; false, leaving it untouched,
    // when the queue is empty.
    bool PopEvent(CEvtPointer& po_rxEvent);
    // Releases the oldest message; false when empty.
    bool DropEvent();

    int32_t GetCapacity() const { return m_iCapacity; }
    int32_t GetReadPos() const { return m_iRead; }
    int32_t GetWritePos() const { return m_iWrite; }

private:
    static int32_t RoundUp16(int32_t p_iCount) { return (p_iCount + 15) & ~15; }

    CMsgBlock* TakeOldest();
    void Grow();
    void ShrinkIfSparse();
    void Reallocate(int32_t p_iCapacity);
    void DropQueued();

    CMsgBlock** m_ppxSlots = nullptr;  // one counted reference per queued slot
    int32_t m_iCapacity = 0;
    int32_t m_iWrite = 0;
    int32_t m_iRead = 0;
};
