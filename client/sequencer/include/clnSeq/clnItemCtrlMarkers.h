#pragma once
// The item windows that show a marker object in the world: the sound,
// light and particle windows hold their kind's marker part, show it while
// selected and answer for it.
#include "clnSeq/clnItemCtrl.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnItemParticle.h"
#include "clnSeq/clnItemSound.h"
#include "clnSeq/clnSeqMarkers.h"

#include <memory>

template <class TItem>
class CItemCtrlOf;

// What the three marker windows share: the kind's marker part, shown while
// the bar is selected, and the item following a marker the user moved.
template <class TItem, class TPart>
class CItemCtrlMarked : public CItemCtrl
{
public:
    CItemCtrlMarked() : CItemCtrl(TItem::WindowDesc()), m_pxPart(std::make_unique<TPart>()) {}
    void Select() override
    {
        if (TItem* pxItem = GetItem()) {
            m_pxPart->Select(*pxItem);
        }
    }
    void Deselect() override { m_pxPart->Deselect(); }
    void ObjectMoved() override
    {
        if (TItem* pxItem = GetItem()) {
            m_pxPart->ObjectMoved(*pxItem);
        }
    }

protected:
    TItem* GetItem() const { return dynamic_cast<TItem*>(GetElement()); }
    std::unique_ptr<TPart> m_pxPart;
};

// "DummySoundObj", in the world while a positional item's bar is selected.
template <>
class CItemCtrlOf<CItemSound> : public CItemCtrlMarked<CItemSound, cln::CSeqSoundMarker>
{
public:
    CItemCtrl* NewOfKind() const override;
    CObj* GetMarkerObj() const override;
};

// "DummyLightObj" and the window's light type ("light_type").
template <>
class CItemCtrlOf<CItemLight> : public CItemCtrlMarked<CItemLight, cln::CSeqLightMarker>
{
public:
    CItemCtrlOf();
    CItemCtrl* NewOfKind() const override;
    // A window of the same size and light type.
    Weve::CTrackElement* Copy() const override;
    // "light_type" also names the bar; other keys are the base window's.
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue) override;
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const override;
    CObj* GetMarkerObj() const override;
};

// A marker registered from the start when the mode has a landscape.
template <>
class CItemCtrlOf<CItemParticle> : public CItemCtrlMarked<CItemParticle, cln::CSeqParticleMarker>
{
public:
    CItemCtrl* NewOfKind() const override;
    CObj* GetMarkerObj() const override;
    void UpdateMarker() override;
    void ObjectRotated() override;
};
