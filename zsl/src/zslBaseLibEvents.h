#pragma once
// The native objects behind the script event classes: sinks and queues that
// call back into their script object, and a source that tells the script
// subscribers it goes away, so that no source ever calls a freed sink.
#include "yem/DynArray.h"
#include "yem/yArc.h"
#include "yem/yEvtClass.h"
#include "yem/yEvtSource.h"
#include "zsl/zslBindCall.h"

#include <cstdint>

class CClassInstance;

// A script sink or queue: remembers the sources it is subscribed to (once
// per subscription) and leaves them all when it is destroyed.
class CZslSubscriber : public CZslScriptBacked
{
public:
    explicit CZslSubscriber(CClassInstance* p_pxScript) : m_pxScript(p_pxScript) {}
    CZslSubscriber(const CZslSubscriber&) = delete;
    CZslSubscriber& operator=(const CZslSubscriber&) = delete;

    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    virtual CEvtSink* AsSink() = 0;

    void AddSource(CEvtSource* p_pxSource) { m_vpxSources.AddEntry(p_pxSource); }
    // One entry of the source.
    void RemoveSource(CEvtSource* p_pxSource);
    // Every entry of a source that is going away.
    void ForgetSource(CEvtSource* p_pxSource);

protected:
    // From the derived destructor, while the sink is still whole; during a
    // broadcast the source only marks the entry.
    void LeaveSources();
    // Calls method p_iIndex of the script object with a temporary event
    // pointer sharing the message; false when the call failed.
    bool CallScript(int32_t p_iIndex, const CEvtPointer& p_krEvent) const;

private:
    CClassInstance* m_pxScript;
    DynArray<CEvtSource*> m_vpxSources;
};

class CZslEvtSink : public CEvtSink, public CZslSubscriber
{
public:
    explicit CZslEvtSink(CClassInstance* p_pxScript) : CZslSubscriber(p_pxScript) {}
    ~CZslEvtSink() override { LeaveSources(); }
    // The script's OnPush (index 3).
    bool OnPush(const CEvtPointer& p_krEvent) override { return CallScript(3, p_krEvent); }
    CEvtSink* AsSink() override { return this; }
};

class CZslEvtQueue : public CEvtQueue, public CZslSubscriber
{
public:
    explicit CZslEvtQueue(CClassInstance* p_pxScript) : CZslSubscriber(p_pxScript) {}
    ~CZslEvtQueue() override { LeaveSources(); }
    // The script's OnPush (index 6) decides what is queued.
    bool Accept(const CEvtPointer& p_krEvent) override { return CallScript(6, p_krEvent); }
    CEvtSink* AsSink() override { return this; }
};

// A source made by a script: keeps its script subscribers informed.
class CZslEvtSource : public CEvtSource
{
public:
    CZslEvtSource() = default;
    ~CZslEvtSource() override;
    void OnSubscribed(CEvtSink* p_pxSink) override;
    void OnUnsubscribed(CEvtSink* p_pxSink) override;

private:
    DynArray<CZslSubscriber*> m_vpxScriptSinks;
};

struct CZslEvtTest
{};

// Subscribing a script sink or queue through the binding; null is refused.
bool ZslSubscribe(CEvtSource* p_pxSource, CZslSubscriber* p_pxSubscriber);
bool ZslUnsubscribe(CEvtSource* p_pxSource, CZslSubscriber* p_pxSubscriber);

// The time stamp of new event blocks: the engine timer on Windows.
int64_t ZslEventTimestamp();
