#pragma once
// An actor: one game object that takes part in a sequence, with the items
// on its tracks. Here it holds its identity (the header of its record and
// its object's handle) and its items, kept sorted by start.
#include "clnObjects/clnClntHndl.h"
#include "clnSeq/clnSeqLife.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CObj;
class CSeqItem;
class CSequence;

namespace ZEM {
class CAttribs;
}

class CActor
{
public:
    // Takes the object's GUID, name, class name, type and attributes.
    CActor(CSequence& p_rxSequence, CObj& p_rxObj);
    ~CActor();
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    const CGuid& GetGuid() const { return m_xObjGuid; }
    const YStr& GetName() const { return m_sName; }
    void SetName(const YStr& p_krName) { m_sName = p_krName; }
    const YStr& GetClassName() const { return m_sClassName; }
    uint32_t GetObjType() const { return m_dwObjType; }
    const ZEM::CAttribs* GetAttribs() const { return m_pxAttribs.get(); }
    CClntHndl GetObjHandle() const { return m_xObj; }
    // Null once the object is gone.
    CObj* GetObj() const;
    CSequence* GetSequence() const { return m_pxSequence; }

    // Takes the item from its former actor, appends it in start order and
    // binds it (SetActor with the notice).
    void AddItem(std::unique_ptr<CSeqItem> p_pxItem);
    // Unbinds it and hands it back; null when the actor does not hold it.
    std::unique_ptr<CSeqItem> RemoveItem(CSeqItem& p_rxItem);
    int32_t NumItems() const { return static_cast<int32_t>(m_vpxItems.size()); }
    // Null outside 0 .. count - 1.
    CSeqItem* GetItem(int32_t p_iIndex) const;
    int32_t FindItem(const CSeqItem& p_krItem) const;
    // An item moved or changed its length: the order by start is restored.
    void OnItemChanged(CSeqItem& p_rxItem);
    // A movement-track item hands the notice to the next one on that track.
    void NotifyNextPositionItem(const CSeqItem& p_krItem);
    // Every item's keys move by the vector.
    void Translate(const Vec3& p_krvBy);

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    void SortItems();

    CGuid m_xObjGuid;
    YStr m_sName;
    YStr m_sClassName;
    uint32_t m_dwObjType = 0;
    std::unique_ptr<ZEM::CAttribs> m_pxAttribs;
    CClntHndl m_xObj;
    CSequence* m_pxSequence;
    std::vector<std::unique_ptr<CSeqItem>> m_vpxItems;
    cln::CSeqLife m_xLife;
};
