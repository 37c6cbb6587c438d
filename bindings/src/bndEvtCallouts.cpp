// The callouts: the client's events as calls of the current event
// interface's script methods by index.
#include "bindings/bndClientEvents.h"
#include "bndEvtInterface.h"
#include "bndObjMgrNatives.h"
#include "clnApp/clnCurEvtInterface.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjList.h"
#include "veskCore/veskSelection.h"
#include "zem/zemNewsTickerData.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslPtrMember.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslValue.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// These ids are the same for the whole program, while type numbers belong to a process.
// CBndEvtCall::TypeOf turns one into the other at each call, and an id below 0 counts as no type.
extern int32_t ZslGwid_CGuid;
extern int32_t ZslGwid_CClntHndl;
extern int32_t ZslGwid_CObj;
extern int32_t ZslGwid_CObjList;
extern int32_t ZslGwid_CObjMgr;
extern int32_t ZslGwid_CHitTestList;
extern int32_t ZslGwid_CNewsTickerData;
extern int32_t ZslGwid_CDragBox;

namespace {

// The method indices of IEvtInterface's events.
enum EBndEvt : int32_t
{
    // The values run on by one from here, so the order of the entries is the order of the
    // interface's methods. keEvtCloseGame is 5 and keEvtUserProfileChanged is 48; an entry added
    // or moved in between would make each later event call the wrong method.
    keEvtChangeRegion = 3,
    keEvtChangeSelection,
    keEvtCloseGame,
    keEvtConnectFailed,
    keEvtCreateObj,
    keEvtCreateRegion,
    keEvtDefaultSCEvent,
    keEvtDeleteEntry,
    keEvtDeleteRegion,
    keEvtDialogSceneEnd,
    keEvtDialogSceneStart,
    keEvtFilterHoveredObjects,
    keEvtFirstVisibleFrame,
    keEvtGameAttribsUpdate,
    keEvtGameSpeedSet,
    keEvtGameSpyErrorReason,
    keEvtGameSpyInitFailed,
    keEvtGenericLongStringEvent,
    keEvtGenericSCEvent,
    keEvtGenericServerEvent,
    keEvtIcedEffect,
    keEvtLevelInfoUpdate,
    keEvtNewstickerEvent,
    keEvtPause,
    keEvtPlayerChanged,
    keEvtPlayerChangedTechTree,
    keEvtPoisonedEffect,
    keEvtProcessBegin,
    keEvtProcessEnd,
    keEvtProcessFraction,
    keEvtProcessUpdate,
    keEvtProjectileImpact,
    keEvtProxyServerStarted,
    keEvtSequenceEnd,
    keEvtSequenceStart,
    keEvtServerClosed,
    keEvtServerNotFound,
    keEvtServerStarted,
    keEvtShutInstance,
    keEvtSortHitTestList,
    keEvtStartGame,
    keEvtUnpause,
    keEvtUpdateQuest,
    keEvtUpdateRegionTree,
    keEvtUpdateSelectionTimer,
    keEvtUserProfileChanged,
    // IEvtInterfaceLE's, after the static GetCurEvtInterface (49).
    keEvtResetTriggerDescMgr = 50,
    keEvtUndoBufferChanged,
};

// Size of the inline arrays for temporaries and for copies; what goes beyond it moves to the
// vectors.
constexpr int32_t kiBndEvtInline = 4;

// Ends a value without freeing memory, since its bytes belong to the call's own store. Together
// with BndDestroyOnHeap it gives each type the one signature that m_apfnDestroy holds.
template <class T>
void BndDestroyInPlace(void* p_pValue)
{
    static_cast<T*>(p_pValue)->~T();
}

template <class T>
void BndDestroyOnHeap(void* p_pValue)
{
    delete static_cast<T*>(p_pValue);
}

// One callout: the argument values and the temporaries they stand for,
// which die when the call ends (a script that kept one sees error 4).
class CBndEvtCall
{
public:
    // The record is copied: the call may clear it.
    CBndEvtCall() : m_xCur(cln::GetCurEvtInterface()) {}
    // A copy would delete the same temporaries a second time, and its pointers would still lead
    // into the first object's inline store.
    CBndEvtCall(const CBndEvtCall&) = delete;
    CBndEvtCall& operator=(const CBndEvtCall&) = delete;
    ~CBndEvtCall()
    {
        // The order matters: the argument values refer to the temporaries, and the temporaries
        // borrow the copies. So the values go first, then the wrappers, and last the native
        // copies.
        m_vxArgs.Clear();
        for (int32_t i = 0; i < m_iTemps; ++i) {
            m_apxTemps[i]->Delete(m_xCur.m_pxContext);
        }
        for (CClassInstance* pxTemp : m_vpxMoreTemps) {
            pxTemp->Delete(m_xCur.m_pxContext);
        }
        // Copies end in the reverse order of their making, each through the function noted beside
        // it. Those in m_vpxMoreCopies follow after this body, when the members are destroyed.
        for (int32_t i = m_iCopies - 1; i >= 0; --i) {
            m_apfnDestroy[i](m_apCopies[i]);
        }
    }

    // Must be true before an argument is added or Run is called, because Run dereferences instance
    // and context without a test of its own.
    bool Ready() const { return m_xCur.m_pxInstance != nullptr && m_xCur.m_pxContext != nullptr; }

    CBndEvtCall& Int(int32_t p_iValue) { return Add(CScriptValue(p_iValue)); }
    CBndEvtCall& Real(float p_fValue) { return Add(CScriptValue(p_fValue)); }
    CBndEvtCall& Bool(bool p_bValue) { return Add(CScriptValue(p_bValue)); }
    // The unsigned type picks another script value than Int does: a code of -1 cast for this call
    // becomes 4294967295.
    CBndEvtCall& Bits(uint32_t p_dwValue) { return Add(CScriptValue(p_dwValue)); }
    // A new string instance with its own copy.
    CBndEvtCall& Text(const YStr& p_krText) { return Add(CScriptValue(YStr(p_krText.c_str()))); }
    // A wrapper borrowing the object (none for null), tied to the object's
    // own script life where it has one.
    CBndEvtCall& Object(int32_t p_iGlobalId, void* p_pNative, CClassInstance::CLifePtr p_pxLife = nullptr)
    {
        // The tie needs both a wrapper and a life. Where either is missing the argument is still
        // added, so the later ones keep their places in the script method's parameter list.
        CClassInstance* pxTemp = ZslNewBorrowingWrapper(m_xCur.m_pxProcess, TypeOf(p_iGlobalId), p_pNative);
        if (pxTemp != nullptr && p_pxLife != nullptr) {
            pxTemp->TieDataLife(std::move(p_pxLife));
        }
        return Temp(pxTemp);
    }
    CBndEvtCall& Obj(CObj* p_pxObj)
    {
        // The conversion to the base comes before the pointer turns into void*, which carries no
        // type. After that no cast could correct the address if the base lies at an offset within
        // the object. Null stays null and brings no life.
        ZEM::CObjBase* pxBase = p_pxObj;
        return Object(ZslGwid_CObj, pxBase, pxBase != nullptr ? pxBase->GetScriptLife() : CClassInstance::CLifePtr());
    }
    // The callout's own copy of a by-value argument, borrowed by the wrapper.
    // Small copies live in the call itself: callouts are frequent, and a
    // heap block per argument is dear on some heaps.
    template <class T>
    CBndEvtCall& Copy(int32_t p_iGlobalId, const T& p_krValue)
    {
        // The inline slots are taken, so a fifth copy goes to a shared pointer. As
        // shared_ptr<void> it still remembers how to delete a T, and m_iCopies stays at 4.
        if (m_iCopies == kiBndEvtInline) {
            auto pxCopy = std::make_shared<T>(p_krValue);
            m_vpxMoreCopies.push_back(pxCopy);
            return Object(p_iGlobalId, pxCopy.get());
        }
        void* pPlace = nullptr;
        // Decided at compile time for each T: a 16-byte value with common alignment is built in
        // its slot, one of 80 bytes exceeds the 64 of a slot and gets a heap block. The matching
        // destroy function must be noted in the same branch.
        if constexpr (sizeof(T) <= sizeof(SCopyPlace) && alignof(T) <= alignof(SCopyPlace)) {
            pPlace = new (&m_axCopyStore[m_iCopies]) T(p_krValue);
            m_apfnDestroy[m_iCopies] = &BndDestroyInPlace<T>;
        } else {
            pPlace = new T(p_krValue);
            m_apfnDestroy[m_iCopies] = &BndDestroyOnHeap<T>;
        }
        // The count rises only once the value is built and its destroy function set, so a copy
        // constructor that throws leaves no half-made slot for the destructor.
        m_apCopies[m_iCopies++] = pPlace;
        return Object(p_iGlobalId, pPlace);
    }
    // An instance made for the call; null stands for none.
    CBndEvtCall& Temp(CClassInstance* p_pxTemp)
    {
        // From here the call owns the instance and deletes it at its end. A null is not stored but
        // is still added as an argument.
        if (p_pxTemp != nullptr) {
            if (m_iTemps < kiBndEvtInline) {
                m_apxTemps[m_iTemps++] = p_pxTemp;
            } else {
                m_vpxMoreTemps.push_back(p_pxTemp);
            }
        }
        return Add(CScriptValue(p_pxTemp));
    }
    CZSLProcess* GetProcess() const { return m_xCur.m_pxProcess; }

    // Runs the method to its end; the result word, 0 when the call did not
    // run or raised a script error.
    VMCell Run(int32_t p_iIndex)
    {
        // The monitor belongs to the process, and an event can fire while another script call is
        // running. The outer error is therefore saved and the field cleared, so that what stands
        // there afterwards comes from this call.
        CVMMonitor& rxMonitor = m_xCur.m_pxProcess->GetMonitor();
        const int32_t iOuterError = rxMonitor.m_iLastVMError;
        rxMonitor.m_iLastVMError = kiVMErrNone;
        CScriptValue xResult(false);
        const bool bRan = m_xCur.m_pxInstance->CallWithArgs(p_iIndex, &m_vxArgs, &xResult, *m_xCur.m_pxContext);
        const bool bFailed = !bRan || rxMonitor.m_iLastVMError != kiVMErrNone;
        // Only a clean call puts the outer error back. With an outer error 6, a clean call leaves
        // 6 again; a call that raises 4 leaves 4 standing and returns 0.
        if (rxMonitor.m_iLastVMError == kiVMErrNone) {
            rxMonitor.m_iLastVMError = iOuterError;
        }
        return bFailed ? 0 : xResult.GetPayload();
    }

private:
    // Returning the call itself lets arguments be chained; their order from left to right is the
    // order of the script method's parameters.
    CBndEvtCall& Add(const CScriptValue& p_krValue)
    {
        m_vxArgs.AddEntry(p_krValue);
        return *this;
    }
    int32_t TypeOf(int32_t p_iGlobalId) const
    {
        return p_iGlobalId >= 0 ? ZslTypeOfGlobalId(m_xCur.m_pxProcess, p_iGlobalId) : kiTypeNone;
    }

    cln::SCurEvtInterface m_xCur;
    DynArray<CScriptValue> m_vxArgs;
    CClassInstance* m_apxTemps[kiBndEvtInline] = {};
    int32_t m_iTemps = 0;
    std::vector<CClassInstance*> m_vpxMoreTemps;
    // No callout copies more than a few values; a larger one goes to the heap.
    struct alignas(std::max_align_t) SCopyPlace
    {
        unsigned char m_acBytes[64];
    };
    // Raw storage: only the first m_iCopies places can hold live values, and those whose value
    // went to the heap stay unused.
    SCopyPlace m_axCopyStore[kiBndEvtInline];
    void* m_apCopies[kiBndEvtInline] = {};
    void (*m_apfnDestroy[kiBndEvtInline])(void*) = {};
    int32_t m_iCopies = 0;
    std::vector<std::shared_ptr<void>> m_vpxMoreCopies;
};

// An event without arguments.
void BndEvt(int32_t p_iIndex)
{
    // Without a current interface the event is dropped silently, as in the callouts below that
    // take arguments.
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Run(p_iIndex);
    }
}

}  // namespace

namespace bnd {

void CEvtCallouts::Evt_OnChangeRegion(const CGuid& p_krGuid)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // The script gets its own copy, so whatever it does to the argument does not reach the
        // caller's guid.
        xCall.Copy(ZslGwid_CGuid, p_krGuid).Run(keEvtChangeRegion);
    }
}

void CEvtCallouts::Evt_OnChangeSelection()
{
    BndEvt(keEvtChangeSelection);
}

void CEvtCallouts::Evt_OnCloseGame()
{
    BndEvt(keEvtCloseGame);
}

void CEvtCallouts::Evt_OnConnectFailed()
{
    BndEvt(keEvtConnectFailed);
}

void CEvtCallouts::Evt_OnCreateObj(CClntHndl p_xHandle)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Copy(ZslGwid_CClntHndl, p_xHandle).Run(keEvtCreateObj);
    }
}

void CEvtCallouts::Evt_OnCreateRegion(const CGuid& p_krGuid)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Copy(ZslGwid_CGuid, p_krGuid).Run(keEvtCreateRegion);
    }
}

bool CEvtCallouts::Evt_OnDefaultSCEvent(CObj* p_pxObj, int32_t p_iCode)
{
    CBndEvtCall xCall;
    if (!xCall.Ready()) {
        // False stands for three cases: no interface, a call that failed, and a script method that
        // answered false. The caller cannot tell them apart.
        return false;
    }
    return xCall.Obj(p_pxObj).Bits(static_cast<uint32_t>(p_iCode)).Run(keEvtDefaultSCEvent) != 0;
}

void CEvtCallouts::Evt_OnDeleteEntry(CClntHndl p_xHandle)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Copy(ZslGwid_CClntHndl, p_xHandle).Run(keEvtDeleteEntry);
    }
}

void CEvtCallouts::Evt_OnDeleteRegion(const CGuid& p_krGuid)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Copy(ZslGwid_CGuid, p_krGuid).Run(keEvtDeleteRegion);
    }
}

void CEvtCallouts::Evt_OnDialogSceneStart(const YStr& p_krText)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Text(p_krText).Run(keEvtDialogSceneStart);
    }
}

void CEvtCallouts::Evt_OnFilterHoveredObjects(CObjList& p_rxHovered, uint32_t p_dwModifier)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // The list is borrowed and not copied, so what the script takes out is gone from the
        // caller's list when the event returns.
        xCall.Object(ZslGwid_CObjList, &p_rxHovered).Bits(p_dwModifier).Run(keEvtFilterHoveredObjects);
    }
}

void CEvtCallouts::Evt_OnFirstVisibleFrame()
{
    BndEvt(keEvtFirstVisibleFrame);
}

void CEvtCallouts::Evt_OnGameAttribsUpdate()
{
    BndEvt(keEvtGameAttribsUpdate);
}

void CEvtCallouts::Evt_OnGameSpeedSet(int32_t p_iPlayer, float p_fSpeed)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Int(p_iPlayer).Real(p_fSpeed).Run(keEvtGameSpeedSet);
    }
}

void CEvtCallouts::Evt_OnGameSpyErrorReason(const YStr& p_krReason)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Text(p_krReason).Run(keEvtGameSpyErrorReason);
    }
}

void CEvtCallouts::Evt_OnGameSpyInitFailed()
{
    BndEvt(keEvtGameSpyInitFailed);
}

void CEvtCallouts::Evt_OnGenericLongStringEvent(const YStr& p_krText)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Text(p_krText).Run(keEvtGenericLongStringEvent);
    }
}

void CEvtCallouts::Evt_OnGenericSCEvent(CObj* p_pxObj, int32_t p_iCode)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // The code stays signed here, unlike in Evt_OnDefaultSCEvent: a script sees -1 as -1.
        xCall.Obj(p_pxObj).Int(p_iCode).Run(keEvtGenericSCEvent);
    }
}

void CEvtCallouts::Evt_OnGenericServerEvent(const YStr& p_krText)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Text(p_krText).Run(keEvtGenericServerEvent);
    }
}

void CEvtCallouts::Evt_OnIcedEffect(CObj* p_pxObj)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Obj(p_pxObj).Run(keEvtIcedEffect);
    }
}

void CEvtCallouts::Evt_OnLevelInfoUpdate(uint32_t p_iChangedPlayers)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Bits(p_iChangedPlayers).Run(keEvtLevelInfoUpdate);
    }
}

void CEvtCallouts::Evt_OnNewstickerEvent(const ZEM::CNewsTickerData& p_krData)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Copy(ZslGwid_CNewsTickerData, p_krData).Run(keEvtNewstickerEvent);
    }
}

void CEvtCallouts::Evt_OnPause(int32_t p_iValue)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Int(p_iValue).Run(keEvtPause);
    }
}

void CEvtCallouts::Evt_OnPlayerChanged()
{
    BndEvt(keEvtPlayerChanged);
}

void CEvtCallouts::Evt_OnPlayerChangedTechTree(const DynArray<YStr>& p_krChanges)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // The array is built in the interface's own process and given to Temp, which has it
        // deleted when the event ends.
        xCall.Temp(ZslNewStringArray(xCall.GetProcess(), p_krChanges)).Run(keEvtPlayerChangedTechTree);
    }
}

void CEvtCallouts::Evt_OnPoisonedEffect(CObj* p_pxObj)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Obj(p_pxObj).Run(keEvtPoisonedEffect);
    }
}

void CEvtCallouts::Evt_OnProcessBegin(int32_t p_iType)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // Cast to unsigned so that begin and end pass the type in the same form as
        // Evt_OnProcessUpdate, whose parameter is already unsigned.
        xCall.Bits(static_cast<uint32_t>(p_iType)).Run(keEvtProcessBegin);
    }
}

void CEvtCallouts::Evt_OnProcessEnd(int32_t p_iType)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Bits(static_cast<uint32_t>(p_iType)).Run(keEvtProcessEnd);
    }
}

void CEvtCallouts::Evt_OnProcessFraction(float p_fValue, const YStr& p_krText)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Real(p_fValue).Text(p_krText).Run(keEvtProcessFraction);
    }
}

void CEvtCallouts::Evt_OnProcessUpdate(uint32_t p_dwType, const YStr& p_krText)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Bits(p_dwType).Text(p_krText).Run(keEvtProcessUpdate);
    }
}

void CEvtCallouts::Evt_OnProjectileImpact(CObj* p_pxProjectile, CObj* p_pxTarget)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // Projectile first, target second; if either is null the script gets null in that place
        // and the other does not move up.
        xCall.Obj(p_pxProjectile).Obj(p_pxTarget).Run(keEvtProjectileImpact);
    }
}

void CEvtCallouts::Evt_OnProxyServerStarted()
{
    BndEvt(keEvtProxyServerStarted);
}

void CEvtCallouts::Evt_OnSequenceEnd(const YStr& p_krName, const YStr& p_krCamera, bool p_bQuit)
{
    CBndEvtCall xCall;
    // The notice goes out before the script method runs, and only while an interface is ready. Its
    // flag is false for the end of a sequence and true in Evt_OnSequenceStart.
    if (xCall.Ready()) {
        (void)SendSequenceNotice(false, p_krName);
        xCall.Text(p_krName).Text(p_krCamera).Bool(p_bQuit).Run(keEvtSequenceEnd);
    }
}

void CEvtCallouts::Evt_OnSequenceStart(const YStr& p_krName)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        (void)SendSequenceNotice(true, p_krName);
        xCall.Text(p_krName).Run(keEvtSequenceStart);
    }
}

void CEvtCallouts::Evt_OnServerClosed()
{
    BndEvt(keEvtServerClosed);
}

void CEvtCallouts::Evt_OnServerNotFound()
{
    BndEvt(keEvtServerNotFound);
}

void CEvtCallouts::Evt_OnServerStarted(bool p_bRemote)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Bool(p_bRemote).Run(keEvtServerStarted);
    }
}

void CEvtCallouts::Evt_OnShutInstance()
{
    BndEvt(keEvtShutInstance);
}

void CEvtCallouts::Evt_OnSortHitTestList(std::vector<cln::TObjPickRecord>& p_rvxRecords)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // The script sorts the records in the list's own storage; the list
        // and references to its entries die when the event ends.
        bnd::CHitTestList xList;
        // Swapping moves the storage without copying a record. Until the swap back, p_rvxRecords
        // holds what the new list held, so nothing may read the caller's vector during the script
        // call.
        xList.m_vxEntries.swap(p_rvxRecords);
        // xList ends at the inner brace, before xCall deletes the wrapper that borrows it. The
        // life tied here ends with the list and covers that gap.
        xCall.Object(ZslGwid_CHitTestList, &xList, xList.m_xScriptLife.Get()).Run(keEvtSortHitTestList);
        // Runs after a failed script as well, since Run reports an error as 0; the caller gets its
        // records back in whatever order the script left them.
        p_rvxRecords.swap(xList.m_vxEntries);
    }
}

void CEvtCallouts::Evt_OnStartGame()
{
    BndEvt(keEvtStartGame);
}

void CEvtCallouts::Evt_OnUnpause(int32_t p_iValue)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        xCall.Int(p_iValue).Run(keEvtUnpause);
    }
}

void CEvtCallouts::Evt_OnUpdateQuest()
{
    BndEvt(keEvtUpdateQuest);
}

void CEvtCallouts::Evt_OnUpdateRegionTree()
{
    BndEvt(keEvtUpdateRegionTree);
}

void CEvtCallouts::Evt_OnUpdateSelectionTimer(CObjMgr& p_rxObjMgr, const Vesk::CDragBox& p_krDragBox)
{
    CBndEvtCall xCall;
    if (xCall.Ready()) {
        // The manager lives on after the event, so it is borrowed and tied to its own script life.
        // The drag box is a const reference, so the script is given a copy.
        xCall.Object(ZslGwid_CObjMgr, &p_rxObjMgr, p_rxObjMgr.GetScriptLife())
            .Copy(ZslGwid_CDragBox, p_krDragBox)
            .Run(keEvtUpdateSelectionTimer);
    }
}

void CEvtCallouts::Evt_OnUserProfileChanged()
{
    BndEvt(keEvtUserProfileChanged);
}

void CEvtCallouts::Evt_OnResetTriggerDescMgr()
{
    BndEvt(keEvtResetTriggerDescMgr);
}

void CEvtCallouts::Evt_OnUndoBufferChanged()
{
    BndEvt(keEvtUndoBufferChanged);
}

}  // namespace bnd
