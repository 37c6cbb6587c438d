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

// "DummySoundObj", in the world while a positional item's bar is selected.
template <>
class CItemCtrlOf<CItemSound> : public CItemCtrl
{
public:
    CItemCtrlOf();
    CItemCtrl* NewOfKind() const override;
    CObj* GetMarkerObj() const override;
    void Select() override;
    void Deselect() override;
    // The item follows the marker the user moved in the world.
    void ObjectMoved() override;

private:
    CItemSound* GetSound() const;
    std::unique_ptr<cln::CSeqSoundMarker> m_pxPart;
};

// "DummyLightObj" and the window's light type ("light_type").
template <>
class CItemCtrlOf<CItemLight> : public CItemCtrl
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
    void Select() override;
    void Deselect() override;
    void ObjectMoved() override;

private:
    CItemLight* GetLight() const;
    std::unique_ptr<cln::CSeqLightMarker> m_pxPart;
};

// A marker registered from the start when the mode has a landscape.
template <>
class CItemCtrlOf<CItemParticle> : public CItemCtrl
{
public:
    CItemCtrlOf();
    CItemCtrl* NewOfKind() const override;
    CObj* GetMarkerObj() const override;
    void Select() override;
    void Deselect() override;
    void UpdateMarker() override;
    void ObjectMoved() override;
    void ObjectRotated() override;

private:
    CItemParticle* GetParticle() const;
    std::unique_ptr<cln::CSeqParticleMarker> m_pxPart;
};
