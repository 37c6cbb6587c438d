#include "wefa/wefaToolkitBind.h"

#include "wefaMsgFieldView.h"
#include "wefaToolkit.zslbind.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslInstNativPtr.h"
#include "zsl/zslInstance.h"

#include <cstring>

namespace Weve {

bool RegisterToolkitClasses(CZSLProcess& p_rxProcess)
{
    if (!ZslRegister_wefaToolkit(&p_rxProcess)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "the UI toolkit's script classes were not registered");
        return false;
    }
    return true;
}

}  // namespace Weve

namespace {

// The script object an item or window made by a script belongs to: the
// outermost instance of a script class deriving from the native one.
CClassInstance* ToolkitOuter(CClassInstance* p_pxSelf)
{
    return p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
}

template <class TItem>
TItem* ToolkitNewItem(CClassInstance* p_pxSelf)
{
    TItem* pxItem = new TItem();
    pxItem->AttachScriptObject(ToolkitOuter(p_pxSelf));
    return pxItem;
}

// The event's two data words; false when the block has none (null event
// or a block too short).
bool MsgWords(const CEvtPointer& p_krEvt, uint32_t& po_riFirst, uint32_t& po_riSecond)
{
    po_riFirst = 0;
    po_riSecond = 0;
    if (!p_krEvt.IsValid() || p_krEvt->GetPayloadSize() < 2 * sizeof(uint32_t)) {
        return false;
    }
    std::memcpy(&po_riFirst, p_krEvt->GetPayload(), sizeof(uint32_t));
    std::memcpy(&po_riSecond, p_krEvt->GetPayload() + sizeof(uint32_t), sizeof(uint32_t));
    return true;
}

// A reference to the event's field (offset and width in the payload); a
// null reference for a null or short event.
template <class T>
T* MsgFieldRef(CBindCall& p_rxCall, const CEvtPointer& p_krEvt, int32_t p_iOffset, int32_t p_iBytes)
{
    uint32_t iFirst = 0;
    uint32_t iSecond = 0;
    if (!MsgWords(p_krEvt, iFirst, iSecond) || p_rxCall.GetContext() == nullptr) {
        return nullptr;
    }
    auto* pxView = new Weve::CMsgFieldView(p_rxCall.GetProcess(), p_krEvt, p_iOffset, p_iBytes);
    p_rxCall.GetContext()->AddTemporary(pxView);
    p_rxCall.TieResult(pxView->GetLife());
    return reinterpret_cast<T*>(pxView->GetCell());
}

uint32_t MsgModifiers(const CEvtPointer& p_krEvt)
{
    uint32_t iFirst = 0;
    uint32_t iSecond = 0;
    MsgWords(p_krEvt, iFirst, iSecond);
    return iSecond & 0xFFu;
}

}  // namespace

Weve::CScriptHwnd* ZslNative_SHWND_constructor(CClassInstance*)
{
    return new Weve::CScriptHwnd();
}
Weve::CScriptHwnd* ZslNative_SHWND_constructor_2(CClassInstance*, const Weve::CScriptHwnd& p_khrHwnd)
{
    return new Weve::CScriptHwnd(p_khrHwnd);
}
Weve::CScriptHwnd* ZslNative_SHWND_op_Assign(Weve::CScriptHwnd* p_pxSelf, const Weve::CScriptHwnd& p_khrHwnd)
{
    p_pxSelf->m_iHandle = p_khrHwnd.m_iHandle;
    return p_pxSelf;
}
void ZslNative_SHWND_SetInvalid(Weve::CScriptHwnd* p_pxSelf)
{
    p_pxSelf->m_iHandle = 0;
}
int32_t ZslNative_SHWND_ToInt(Weve::CScriptHwnd* p_pxSelf)
{
    return static_cast<int32_t>(p_pxSelf->m_iHandle);
}
bool ZslNative_SHWND_op_NotEqual(Weve::CScriptHwnd* p_pxSelf, const Weve::CScriptHwnd& p_xHwnd)
{
    return p_pxSelf->m_iHandle != p_xHwnd.m_iHandle;
}
bool ZslNative_SHWND_op_Equal(Weve::CScriptHwnd* p_pxSelf, const Weve::CScriptHwnd& p_xHwnd)
{
    return p_pxSelf->m_iHandle == p_xHwnd.m_iHandle;
}

Weve::CItemData* ZslNative_CItemData_constructor(CClassInstance* p_pxSelf)
{
    return ToolkitNewItem<Weve::CItemData>(p_pxSelf);
}
Weve::CItemDataString* ZslNative_CItemDataString_constructor(CClassInstance* p_pxSelf, const YStr& p_ksrData)
{
    Weve::CItemDataString* pxItem = ToolkitNewItem<Weve::CItemDataString>(p_pxSelf);
    pxItem->m_sData = p_ksrData;
    return pxItem;
}
Weve::CItemDataString* ZslNative_CItemDataString_constructor_2(CClassInstance* p_pxSelf)
{
    return ToolkitNewItem<Weve::CItemDataString>(p_pxSelf);
}
Weve::CItemDataInt* ZslNative_CItemDataInt_constructor(CClassInstance* p_pxSelf, int32_t p_iValue)
{
    Weve::CItemDataInt* pxItem = ToolkitNewItem<Weve::CItemDataInt>(p_pxSelf);
    pxItem->m_iData = p_iValue;
    return pxItem;
}
Weve::CItemDataInt* ZslNative_CItemDataInt_constructor_2(CClassInstance* p_pxSelf)
{
    return ToolkitNewItem<Weve::CItemDataInt>(p_pxSelf);
}

Weve::CBitmapPtr* ZslNative_CBitmapPtr_constructor(CClassInstance*)
{
    return new Weve::CBitmapPtr();
}
// The other's bitmap is counted before the old one is released, so a
// self-assignment keeps it.
Weve::CBitmapPtr* ZslNative_CBitmapPtr_op_Assign(Weve::CBitmapPtr* p_pxSelf, const Weve::CBitmapPtr& p_pxOther)
{
    *p_pxSelf = p_pxOther;
    return p_pxSelf;
}
bool ZslNative_CBitmapPtr_op_Equal(Weve::CBitmapPtr* p_pxSelf, Weve::CBitmap* p_pxBmp)
{
    return p_pxSelf->Get() == p_pxBmp;
}
bool ZslNative_CBitmapPtr_op_Equal_2(Weve::CBitmapPtr* p_pxSelf, const Weve::CBitmapPtr& p_pxOther)
{
    return p_pxSelf->Get() == p_pxOther.Get();
}
bool ZslNative_CBitmapPtr_IsNotNull(Weve::CBitmapPtr* p_pxSelf)
{
    return p_pxSelf->Get() != nullptr;
}
bool ZslNative_CBitmapPtr_IsNull(Weve::CBitmapPtr* p_pxSelf)
{
    return p_pxSelf->Get() == nullptr;
}

// The references: the four 16-bit halves of the two data words, the key
// word, and the modifier byte (the second word's first byte).
// clang-format off
int32_t* ZslNative_Msg_EventX(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 0, 2); }
int32_t* ZslNative_Msg_EventY(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 2, 2); }
int32_t* ZslNative_Msg_EventIntData(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 0, 2); }
int32_t* ZslNative_Msg_EventIntData0(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 0, 2); }
int32_t* ZslNative_Msg_EventIntData1(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 2, 2); }
int32_t* ZslNative_Msg_EventIntData2(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 4, 2); }
int32_t* ZslNative_Msg_EventIntData3(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<int32_t>(p_rxCall, p_sprxEvt, 6, 2); }
uint32_t* ZslNative_Msg_EventKey(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<uint32_t>(p_rxCall, p_sprxEvt, 0, 4); }
char* ZslNative_Msg_EventKeyMod(CBindCall& p_rxCall, CEvtPointer& p_sprxEvt) { return MsgFieldRef<char>(p_rxCall, p_sprxEvt, 4, 1); }
// clang-format on

// Msg reads the two data words as four 16-bit halves: x and y are the first word's.
YPnt ZslNative_Msg_GetEventPnt(CEvtPointer& p_sprxEvt)
{
    uint32_t iFirst = 0;
    uint32_t iSecond = 0;
    MsgWords(p_sprxEvt, iFirst, iSecond);
    return YPnt(static_cast<int16_t>(iFirst & 0xFFFFu), static_cast<int16_t>(iFirst >> 16));
}
uint32_t ZslNative_Msg_GetEventKey(CEvtPointer& p_sprxEvt)
{
    uint32_t iFirst = 0;
    uint32_t iSecond = 0;
    MsgWords(p_sprxEvt, iFirst, iSecond);
    return iFirst;
}
bool ZslNative_Msg_EventKeyModAlt(CEvtPointer& p_sprxEvt)
{
    return (MsgModifiers(p_sprxEvt) & 4u) != 0;
}
bool ZslNative_Msg_EventKeyModShift(CEvtPointer& p_sprxEvt)
{
    return (MsgModifiers(p_sprxEvt) & 1u) != 0;
}
bool ZslNative_Msg_EventKeyModControl(CEvtPointer& p_sprxEvt)
{
    return (MsgModifiers(p_sprxEvt) & 2u) != 0;
}

// DT_Open and DT_Save: read-only for scripts, so each holder made shows the
// constant again even if a script wrote through an earlier one.
CClassInstance* ZslStaticMember_CLoadSaveDialog(CZSLProcess* p_pxProcess, int32_t p_iIndex)
{
    static int32_t s_iOpen = 0;
    static int32_t s_iSave = 1;
    if (p_iIndex == 4) {
        s_iOpen = 0;
        return CInstNativPtr::NewBorrowed(p_pxProcess, &s_iOpen, kiTypeInt);
    }
    if (p_iIndex == 5) {
        s_iSave = 1;
        return CInstNativPtr::NewBorrowed(p_pxProcess, &s_iSave, kiTypeInt);
    }
    return nullptr;
}
