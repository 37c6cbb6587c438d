/*
 * Keeps the handles of a player's objects in one full list and in lists by object type, and
 * reports gained and lost units through a callback. AddObject and RemoveObject both begin with the
 * full list, which decides whether there is anything to do, and then use the type to find the
 * narrower list. The player slot is looked up afresh on each request through a table shared by all
 * players, which SetTable has to install first.
 */
#include "clnObjects/clnPlayer.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnSubscriptionMgr.h"
#include "veskLogic/veskTechTreeMgr.h"
#include "yem/yFourCC.h"
#include "zem/zemLevelInfo.h"

namespace {

// The type lists in their order: characters first.
const uint32_t kadwPlayerListTypes[] = {CFourCC("CHTR").GetValue(), CFourCC("BLDG").GetValue(),
                                        CFourCC("ANML").GetValue(), CFourCC("VHCL").GetValue(),
                                        CFourCC("SHIP").GetValue()};
// This type has no list of its own, yet its objects are reported as units when they come and go.
const uint32_t kdwPlayerPyco = CFourCC("PyCO").GetValue();

// Only borrowed: nothing here deletes it, so whoever sets it must keep it alive or set null, which
// makes GetPlayerSlot return null.
CPlayer::ITable* g_pxPlayerTable = nullptr;

}  // namespace

void CPlayer::SetTable(ITable* p_pxTable)
{
    g_pxPlayerTable = p_pxTable;
}

void CPlayer::BuildTechTree(Vesk::CTechTree& po_rxTree)
{
    po_rxTree = Vesk::CTechTreeMgr::Get().GetTechTree(GetPlayerTechTreeDef());
}

ZEM::CPlayerSlot* CPlayer::GetPlayerSlot()
{
    ZEM::CLevelInfo* pxLevel = g_pxPlayerTable != nullptr ? g_pxPlayerTable->GetGameLevelInfo() : nullptr;
    return pxLevel != nullptr ? pxLevel->GetPlayerSlot(GetPlayerSlotID()) : nullptr;
}

void CPlayer::InitAttribs()
{
    auto pxAttribs = std::make_unique<ZEM::CAttribs>();
    if (m_pxKeyMgr != nullptr) {
        pxAttribs->SetKeyMgr(m_pxKeyMgr, 0);
    }
    SetAttribs(std::move(pxAttribs));
}

// The result is also the index into m_axLists, so VHCL gives 3, and a type without a list gives
// -1.
int32_t CPlayer::TypeListOf(uint32_t p_dwType)
{
    for (int32_t i = 0; i < kiTypeLists; ++i) {
        if (kadwPlayerListTypes[i] == p_dwType) {
            return i;
        }
    }
    return -1;
}

void CPlayer::Record(CClntHndl p_xHandle, uint32_t p_dwChange)
{
    if (m_fnChanges) {
        m_fnChanges(p_xHandle, p_dwChange);
    }
}

void CPlayer::AddObject(CClntHndl p_xHandle)
{
    CObjList& rxAll = m_axLists[kiAllObjects];
    if (rxAll.FindEntry(p_xHandle) >= 0) {
        return;
    }
    rxAll.AddEntry(p_xHandle);
    // A handle without an object stays in the full list only and is not reported, as its type
    // cannot be read.
    const CObj* pkObj = p_xHandle.GetObj();
    if (pkObj == nullptr) {
        return;
    }
    const int32_t iList = TypeListOf(pkObj->GetType());
    if (iList >= 0) {
        if (m_axLists[iList].FindEntry(p_xHandle) >= 0) {
            return;
        }
        m_axLists[iList].AddEntry(p_xHandle);
    } else if (pkObj->GetType() != kdwPlayerPyco) {
        return;
    }
    Record(p_xHandle, CSubscriptionMgr::CT_NewPlayerUnit);
    // A character raises two reports, first as a unit and then as a character.
    if (iList == 0) {
        Record(p_xHandle, CSubscriptionMgr::CT_NewPlayerChar);
    }
}

void CPlayer::RemoveObject(CClntHndl p_xHandle)
{
    if (!m_axLists[kiAllObjects].RemEntry(p_xHandle)) {
        return;
    }
    const CObj* pkObj = p_xHandle.GetObj();
    for (int32_t i = 0; i < kiTypeLists; ++i) {
        // A live object leaves only its own type's list; a dead one every list.
        if (pkObj != nullptr && TypeListOf(pkObj->GetType()) != i) {
            continue;
        }
        // The report depends on the entry really having been in the list, so a dead object is
        // reported only for lists that held it.
        if (m_axLists[i].RemEntry(p_xHandle)) {
            Record(p_xHandle, CSubscriptionMgr::CT_LostPlayerUnit);
            if (i == 0) {
                Record(p_xHandle, CSubscriptionMgr::CT_LostPlayerChar);
            }
        }
    }
    if (pkObj != nullptr && pkObj->GetType() == kdwPlayerPyco) {
        Record(p_xHandle, CSubscriptionMgr::CT_LostPlayerUnit);
    }
}
