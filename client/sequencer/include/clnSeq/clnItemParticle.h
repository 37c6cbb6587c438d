#pragma once
// A particle item places an effect object (fire, smoke, sparks) at a point
// of the world for its time. The effect types are the nodes of the
// particle data file; a node's value is the graphic-set alias of its
// effect.
#include "clnObjects/clnClntHndl.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yPropDB.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

namespace cln {

// The particle data, loaded once per run by the first particle item.
class CSeqParticleData
{
public:
    static constexpr const char* kpkFile = "/Data/Base/Scripts/Game/sequencer/particles.txt";

    static CSeqParticleData& Get();
    // Loads from the data root the first time; a failure is logged once.
    void LoadOnce();
    // The next LoadOnce loads again (another data root).
    void Forget();
    CPropDB& GetDB() { return m_xDB; }
    // The value of the node at the path; empty when there is none.
    YStr ClassOf(const YStr& p_krPath) const;

private:
    CPropDB m_xDB;
    bool m_bTried = false;
};

}  // namespace cln

class CItemParticle : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 2;
    static constexpr const char* kpkChannel = "Zem.Client.ItemParticle";
    // The animation the effect object starts, in mode 3 from frame 0.
    static constexpr const char* kpkAnim = "anim";
    static constexpr int32_t kiAnimMode = 3;

    // At the point the game camera looks at; loads the particle data.
    CItemParticle();
    ~CItemParticle() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Particle; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // The window's marker object; null without a window.
    CObj* GetActorObj() const override;
    // Nothing for an empty class; a class no graphic set knows is logged
    // at every start.
    void Start(CSequence& p_rxSequence) override;
    void End(CSequence& p_rxSequence) override;
    void Reset() override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    // Each moves, turns or re-owns a running effect object.
    void SetPos(const Vec3& p_krvPos);
    void SetRot(const Quat& p_krxRot);
    void SetOwner(int32_t p_iOwner);
    void SetType(const YStr& p_krType);
    // The type, then the length: the effect's "anim" frames / 25, else 1 s.
    void ChooseType(const YStr& p_krType);

    const YStr& GetType() const { return m_sType; }
    const Vec3& GetPos() const { return m_vPos; }
    const Quat& GetRot() const { return m_qRot; }
    int32_t GetOwner() const { return m_iOwner; }
    // The running effect object; null while the item does not run.
    CObj* GetEffectObj() const { return m_xObj.GetObj(); }
    // The type's levels.
    std::vector<YStr> GetLevels() const;

private:
    void DeleteEffect();
    void Dirty() const;
    void AfterPlace() const;

    YStr m_sType;
    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    Quat m_qRot;
    int32_t m_iOwner = -1;
    // Resolved before every use: the object manager may have deleted it.
    CClntHndl m_xObj;
};

// "Pos", "owner:", then one choice row per level of the type and one more
// for the next level while the type's node has children to offer.
class CItemPropCtrlParticle : public CItemPropCtrl
{
public:
    CItemPropCtrlParticle(cln::ISeqItemWindow* p_pxWindow, CItemParticle& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxParticle(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override;
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    // The node at the type's first levels; the root for none. Levels the
    // data lacks are added to it.
    CPropDB::CNode* NodeAt(const std::vector<YStr>& p_krvsLevels, size_t p_iCount) const;
    bool HasNextRow() const;

    CItemParticle& m_rxParticle;
};
