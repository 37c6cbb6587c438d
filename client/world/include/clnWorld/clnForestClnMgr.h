#pragma once
// CForestClnMgr: the client's forest. It owns the engine's forest grid,
// applies the server's "SFrstCmd" cell stream to it and keeps the game's
// tree classes (standing tree, stump, timber and fall animation aliases and
// a size), eight decoration classes and the fake tree texture. Aliases are
// resolved to graphic-set entry ids as the graphic sets become ready, and
// the resolved table goes to the forest renderer, which the host holds.
#include "clnObjects/clnMsgReceiver.h"
#include "veskGfx/veskForestMgr.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CPropDB;

namespace Vesk {
class CModule;
class CModuleMgr;
}  // namespace Vesk

namespace cln {

class CForestClnMgr;

// What the renderer draws with: entry ids (-1 = not resolved) and sizes.
struct SForestClassTable
{
    static constexpr int32_t kiTrees = 5;
    static constexpr int32_t kiDecos = 8;

    struct STree
    {
        int32_t m_iStandard = -1;
        int32_t m_iStump = -1;
        Vec3 m_vSize{0.0f, 0.0f, 0.0f};
    };
    struct SDeco
    {
        int32_t m_iStandard = -1;
        Vec3 m_vSize{0.0f, 0.0f, 0.0f};
    };

    STree m_axTrees[kiTrees];
    SDeco m_axDecos[kiDecos];
    YStr m_sFakeTexture;
    int32_t m_iFakeTexture = -1;
};

class IForestHost
{
public:
    virtual ~IForestHost() = default;
    // The graphic-set entry id of an alias (set << 16 | entry); -1 when the
    // sets are not loaded or no entry has the alias.
    virtual int32_t FindGfxEntry(const YStr& p_krsAlias) const = 0;
    // The texture manager's id; -1 when it cannot load the name.
    virtual int32_t LoadTexture(const YStr& p_krsName) = 0;
    // A millisecond clock.
    virtual int64_t GetTimeMs() const = 0;
    // The data root: configuration files lie below its "/Data/Base/".
    virtual YStr GetDataRoot() const = 0;
    // The renderer module registered in the scene pass; null when absent.
    virtual Vesk::CModule* GetRenderer() = 0;
    // The renderer takes the resolved table.
    virtual void ApplyClasses(const SForestClassTable& p_krTable) = 0;
};

class CForestClnMgr : public IMsgReceiver
{
public:
    static constexpr const char* kpkChannel = "Zem.Client.ForestClnMgr";
    static constexpr int64_t kiRetryMs = 1000;
    static constexpr float kfHitRadius = 3.0f;

    struct CForestObjInfo
    {
        YStr m_sStandard;
        YStr m_sStump;
        YStr m_sTimber;
        YStr m_sFallAnim;
        Vec3 m_vSize{0.0f, 0.0f, 0.0f};
    };
    struct CForestDecoInfo
    {
        YStr m_sStandard;
        Vec3 m_vSize{0.0f, 0.0f, 0.0f};
    };

    explicit CForestClnMgr(IForestHost& p_rxHost) : m_rxHost(p_rxHost) {}

    // The grid to the global list, the host's renderer to the pass.
    bool Register(Vesk::CModuleMgr& p_rxMgr, int32_t p_iPass);
    // Every frame: retries unresolved classes at most once a second.
    void Tick();
    // "SFrstCmd": true for every command of the channel.
    bool HandleMsg(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;
    bool HandleForestMsg(const CMsgBlock& p_krBlock);

    // ---- script methods ----
    // Null outside 0..4.
    CForestObjInfo* GetObjInfo(int32_t p_iIndex);
    bool GetTreeObjects(int32_t p_iIndex, YStr& po_rsTree, YStr& po_rsTrunk, Vec3& po_rvSize) const;
    bool SetTreeObjects(int32_t p_iIndex, const YStr& p_krsTree, const YStr& p_krsTrunk, const Vec3& p_krvSize);
    bool HitTree(const Vec3& p_krvPos) const;
    bool IsForestBlock(int32_t p_iX, int32_t p_iY) const { return m_xGrid.HasCell(p_iX, p_iY); }
    // Names below the data root's "/Data/Base/"; a refused name is false.
    bool LoadForestConfig(const YStr& p_krsFilename);
    bool SaveForestConfig(const YStr& p_krsFilename) const;
    // To a path the caller has already confined.
    bool SaveForestConfigTo(const YStr& p_krsPath) const;
    // Kept for the scripts; the engine's renderer has no such switch yet.
    void TemporaryEnableRendering(bool p_bEnable) { m_bTempRendering = p_bEnable; }
    void UpdateObjInfos();

    Vesk::CForestMgr& GetGrid() { return m_xGrid; }
    const SForestClassTable& GetClasses() const { return m_xTable; }
    CForestDecoInfo& GetDecoInfo(int32_t p_iIndex) { return m_axDecos[p_iIndex]; }
    YStr& FakeTreeTexture() { return m_xTable.m_sFakeTexture; }
    bool GetTemporaryRendering() const { return m_bTempRendering; }

private:
    class CCmds;

    bool ConfigPath(const YStr& p_krsFilename, const char* p_pkWhat, YStr& po_rsPath) const;
    void ReadConfig(const CPropDB& p_krDB);
    // Looks up the entries still -1 (all with p_bAll); true when any changed.
    bool Resolve(bool p_bAll);

    IForestHost& m_rxHost;
    Vesk::CForestMgr m_xGrid;
    CForestObjInfo m_axTrees[SForestClassTable::kiTrees];
    CForestDecoInfo m_axDecos[SForestClassTable::kiDecos];
    SForestClassTable m_xTable;
    int64_t m_iLastResolveMs = -1;
    bool m_bTempRendering = false;
};

}  // namespace cln
