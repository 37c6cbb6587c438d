#pragma once
// The marker objects the editor's item windows show in the world: a client
// object the window owns while it is outside the object manager, and the
// manager holds (by handle) while it is in. One part per item kind says
// when it is shown and what moving it does to the item.
#include "clnObjects/clnClntHndl.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>

class CItemLight;
class CItemParticle;
class CItemSound;
class CObj;

namespace cln {

class CSeqMarker
{
public:
    // The graphic-set entry markers show.
    static constexpr const char* kpkGfxEntry = "Region";

    // A client object with a new GUID and the type code, outside the
    // manager; named and bound to the "Region" entry when the name is
    // given and the graphic sets know the entry.
    CSeqMarker(uint32_t p_dwType, const char* p_pkName, bool p_bInitAttribs);
    // Through the manager while registered, else destroyed here.
    ~CSeqMarker();
    CSeqMarker(const CSeqMarker&) = delete;
    CSeqMarker& operator=(const CSeqMarker&) = delete;

    // Null once the manager deleted a registered marker.
    CObj* GetObj() const;
    bool IsRegistered() const { return m_pxOwned == nullptr && m_xHandle.GetObj() != nullptr; }
    bool Register();
    // Back into the part's hands.
    void Unregister();
    // Visible (announced when it was not) and the only selected object.
    void ShowSelected();
    void Unselect();
    void MoveTo(const Vec3& p_krvPos);

private:
    CObj* m_pxOwned = nullptr;
    CClntHndl m_xHandle;
};

// The sound item's window part: "DummySoundObj", in the manager while a
// positional item's window is selected.
class CSeqSoundMarker
{
public:
    CSeqSoundMarker();
    void Select(CItemSound& p_rxItem);
    void Deselect();
    // The item follows the marker.
    void ObjectMoved(CItemSound& p_rxItem);
    std::unique_ptr<CSeqSoundMarker> Copy() const { return std::make_unique<CSeqSoundMarker>(); }
    CSeqMarker& GetMarker() { return m_xMarker; }
    const CSeqMarker& GetMarker() const { return m_xMarker; }

private:
    CSeqMarker m_xMarker;
};

// The light item's window part: "DummyLightObj" and the window's light
// type (its "light_type" attribute and its label).
class CSeqLightMarker
{
public:
    CSeqLightMarker();
    int32_t GetLightType() const { return m_iType; }
    YStr GetLabel() const;
    // "light_type" only; other keys are the window's.
    bool SetAttrib(const YStr& p_krKey, const YStr& p_krValue);
    bool GetAttrib(const YStr& p_krKey, YStr& po_rsValue) const;
    // Registered, visible, selected, at the item and lit like it.
    void Select(CItemLight& p_rxItem);
    void Deselect();
    // The item and its running light follow the marker.
    void ObjectMoved(CItemLight& p_rxItem);
    std::unique_ptr<CSeqLightMarker> Copy() const;
    CSeqMarker& GetMarker() { return m_xMarker; }
    const CSeqMarker& GetMarker() const { return m_xMarker; }

private:
    CSeqMarker m_xMarker;
    int32_t m_iType = 0;
};

// The particle item's window part: a marker registered from the start
// when the mode has a landscape, showing the effect of the type's first
// level.
class CSeqParticleMarker
{
public:
    CSeqParticleMarker();
    // Null without a landscape.
    CSeqMarker* GetMarker() { return m_pxMarker.get(); }
    const CSeqMarker* GetMarker() const { return m_pxMarker.get(); }
    void UpdateMarker(const CItemParticle& p_krItem);
    void Select(const CItemParticle& p_krItem);
    void Deselect();
    void ObjectMoved(CItemParticle& p_rxItem);
    void ObjectRotated(CItemParticle& p_rxItem);
    std::unique_ptr<CSeqParticleMarker> Copy() const { return std::make_unique<CSeqParticleMarker>(); }

private:
    std::unique_ptr<CSeqMarker> m_pxMarker;
};

}  // namespace cln
