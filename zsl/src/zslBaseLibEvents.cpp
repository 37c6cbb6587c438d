/*
 * Keeps script sinks and queues and their event sources linked from both sides, and carries events
 * into script methods. A subscriber lists its sources, and a source made by a script lists its
 * script subscribers, so whichever ends first can remove itself from the other. Script sources
 * update both lists in their subscribe hooks; for other sources ZslSubscribe and ZslUnsubscribe
 * maintain the subscriber's list.
 */
#include "zslBaseLibEvents.h"

#include "zslBaseLib.zslbind.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslValue.h"

namespace {

// Removes the first match only, since a double subscription has two entries and one unsubscribe
// must leave the other.
template <class T>
void EvtRemoveOne(DynArray<T*>& p_rvpxList, T* p_pxEntry)
{
    for (int32_t i = 0; i < p_rvpxList.NumEntries(); ++i) {
        if (p_rvpxList[i] == p_pxEntry) {
            p_rvpxList.DeleteEntry(i);
            return;
        }
    }
}

// A CEvtPointer wrapper borrowing the caller's reference for one call.
CClassInstance* EvtNewTempPointer(CZSLProcess* p_pxProcess, CEvtPointer* p_pxHeld)
{
    const int32_t iTypeId = p_pxProcess->GetTypeMgr().GetTypeFromGlobalTypeID(ZslGwid_CEvtPointer);
    return ZslNewReferenceWrapper(p_pxProcess, iTypeId, p_pxHeld);
}

}  // namespace

void CZslSubscriber::RemoveSource(CEvtSource* p_pxSource)
{
    EvtRemoveOne(m_vpxSources, p_pxSource);
}

void CZslSubscriber::ForgetSource(CEvtSource* p_pxSource)
{
    // Runs from the end so that a deletion does not move entries still to be checked.
    for (int32_t i = m_vpxSources.NumEntries() - 1; i >= 0; --i) {
        if (m_vpxSources[i] == p_pxSource) {
            m_vpxSources.DeleteEntry(i);
        }
    }
}

void CZslSubscriber::LeaveSources()
{
    // Cleared first: from here on CallScript returns false, so no event reaches a script object
    // that is being destroyed.
    m_pxScript = nullptr;
    CEvtSink* pxSink = AsSink();
    // Unsubscribing from a script source edits the list through its hook.
    while (m_vpxSources.NumEntries() > 0) {
        // A script source shortens the list through OnUnsubscribed, other sources do not. If 3
        // entries are still 3 after the call, the last is deleted here; without that the loop
        // would not end.
        const int32_t iCount = m_vpxSources.NumEntries();
        m_vpxSources[iCount - 1]->Unsubscribe(pxSink);
        if (m_vpxSources.NumEntries() == iCount) {
            m_vpxSources.DeleteEntry(iCount - 1);
        }
    }
}

bool CZslSubscriber::CallScript(int32_t p_iIndex, const CEvtPointer& p_krEvent) const
{
    CClassInstance* pxScript = m_pxScript;
    if (pxScript == nullptr || pxScript->m_pxProcess == nullptr) {
        return false;
    }
    CZSLProcess* pxProcess = pxScript->m_pxProcess;
    // The extra reference keeps the message alive whatever the script does.
    CEvtPointer xHeld(p_krEvent);
    CClassInstance* pxTemp = EvtNewTempPointer(pxProcess, &xHeld);
    if (pxTemp == nullptr) {
        return false;
    }
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(pxTemp));
    CScriptValue xResult(false);
    const bool bRan = pxScript->CallWithArgs(p_iIndex, &vxArgs, &xResult, pxProcess->GetDefCtx());
    delete pxTemp;
    // A failed call counts as a refusal, the same as a script returning false.
    return bRan && xResult.GetBool();
}

CZslEvtSource::~CZslEvtSource()
{
    // A subscriber listed twice is visited twice; the first visit removes its entries and the
    // second finds none.
    for (CZslSubscriber* pxSubscriber : m_vpxScriptSinks) {
        pxSubscriber->ForgetSource(this);
    }
}

void CZslEvtSource::OnSubscribed(CEvtSink* p_pxSink)
{
    // A cast across to the sink's other base class; it gives null for sinks not made by scripts,
    // which are not recorded.
    CZslSubscriber* pxSubscriber = dynamic_cast<CZslSubscriber*>(p_pxSink);
    if (pxSubscriber != nullptr) {
        m_vpxScriptSinks.AddEntry(pxSubscriber);
        pxSubscriber->AddSource(this);
    }
}

void CZslEvtSource::OnUnsubscribed(CEvtSink* p_pxSink)
{
    // This also works from LeaveSources, because that runs while the derived destructor's object
    // is still whole.
    CZslSubscriber* pxSubscriber = dynamic_cast<CZslSubscriber*>(p_pxSink);
    if (pxSubscriber != nullptr) {
        EvtRemoveOne(m_vpxScriptSinks, pxSubscriber);
        pxSubscriber->RemoveSource(this);
    }
}

bool ZslSubscribe(CEvtSource* p_pxSource, CZslSubscriber* p_pxSubscriber)
{
    if (p_pxSubscriber == nullptr) {
        return false;
    }
    // A script source records both sides through its hook.
    if (dynamic_cast<CZslEvtSource*>(p_pxSource) == nullptr) {
        p_pxSubscriber->AddSource(p_pxSource);
    }
    return p_pxSource->Subscribe(p_pxSubscriber->AsSink());
}

bool ZslUnsubscribe(CEvtSource* p_pxSource, CZslSubscriber* p_pxSubscriber)
{
    if (p_pxSubscriber == nullptr || !p_pxSource->Unsubscribe(p_pxSubscriber->AsSink())) {
        return false;
    }
    // The same test as in ZslSubscribe; without it a script source's entry would be removed twice,
    // once by the hook and once here.
    if (dynamic_cast<CZslEvtSource*>(p_pxSource) == nullptr) {
        p_pxSubscriber->RemoveSource(p_pxSource);
    }
    return true;
}
