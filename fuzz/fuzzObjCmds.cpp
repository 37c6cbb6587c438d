// The object channel "SGObjCmd" as the client's object manager takes it:
// create records (the client object's whole record), update batches,
// deletes, sounds and class updates, with a frame step after each message so
// that deletions and (in the editor) the change batches back to the server
// run too. One manager serves every input (its position grid is costly to
// make) and is emptied after each.
//
// Input: a mode byte (0 none, 1 game, 2 level editor, 3 game with a local
// player, 4 the forest channel "SFrstCmd" over the forest manager, 5 the
// scenery channel "SIObjCmd" over the scenery manager, drawn after each
// message with every block in view), then
// messages, each a command byte (an index into the commands below), a
// 16-bit little-endian payload size and that many payload bytes.
#include "clnApp/clnClientMode.h"
#include "clnObjects/clnIdiObjMgrClient.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnWorld/clnForestClnMgr.h"
#include "tlFuzzInput.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yEvtClass.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "zem/zemObjClassMgrBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const char* const kpkObjCmdKeys = R"(Root {
	categories = 'base stats'
	attribs {
		hitpoints { type = 'int' default = '10' flags = 'stats' }
		IsCameraBlocker { type = 'bool' flags = 'base' }
		speed { type = 'float' flags = 'base' }
	}
}
)";

ZEM::CObjClassMgrBase& ObjCmdClasses()
{
    static ZEM::CObjClassMgrBase* ps_pxClasses = [] {
        auto* pxClasses = new ZEM::CObjClassMgrBase;
        CPropDB xDB;
        xDB.LoadFromString(kpkObjCmdKeys);
        pxClasses->GetKeyMgr().LoadFromDB(xDB, "attribs_def.txt");
        return pxClasses;
    }();
    return *ps_pxClasses;
}

class CObjCmdSelection : public cln::IObjSelection
{
public:
    void Validate() override {}
    void Step() override {}
    YStr GetFirstObjName() const override { return YStr(); }
};

class CObjCmdMode : public CClient
{
public:
    bool Init() override { return true; }
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t GetLocalPlayerID() const override { return m_iLocalPlayer; }
    cln::IObjSelection* GetObjSelection() override { return &m_xSelection; }

    int32_t m_iKind = kiKindGame;
    int32_t m_iLocalPlayer = -1;

private:
    CObjCmdSelection m_xSelection;
};

class CObjCmdServices : public cln::IObjServices
{
public:
    CClient* GetMode() override { return m_bHasMode ? &m_xMode : nullptr; }
    bool SendToServer(const CEvtPointer& p_krMsg) override { return p_krMsg.Get() != nullptr; }
    ZEM::CObjClassMgrBase* GetClassMgr() override { return &ObjCmdClasses(); }

    CObjCmdMode m_xMode;
    bool m_bHasMode = false;
};

struct CObjCmdBench
{
    CObjCmdServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

// Create, class update, delete, delete all, updates, sound, and two the
// manager refuses.
constexpr int16_t kaiObjCmdNumbers[] = {0, 0, 13, 13, 6, 14, 5, 10, 1, -1};
// Size, cell, removal, and two the forest channel does not take.
constexpr int16_t kaiForestCmdNumbers[] = {0, 2, 2, 3, 1, 4};

class CForestCmdHost : public cln::IForestHost
{
public:
    int32_t FindGfxEntry(const YStr&) const override { return -1; }
    int32_t LoadTexture(const YStr&) override { return -1; }
    int64_t GetTimeMs() const override { return 0; }
    YStr GetDataRoot() const override { return YStr(); }
    Vesk::CModule* GetRenderer() override { return nullptr; }
    void ApplyClasses(const cln::SForestClassTable&) override {}
};

// A terrain of 8 x 8 blocks with the forest manager's grid following it.
struct CForestCmdBench
{
    CForestCmdBench()
    {
        m_xModules.SetPassCount(1);
        m_xModules.AddModule(&m_xTerrain, true);
        m_xForest.Register(m_xModules, 0);
        m_xTerrain.InitMap(32 * 8, 32 * 8, 20.0f);
        m_xTerrain.OnInit(nullptr);
        m_xForest.GetGrid().OnInit(nullptr);
        m_xForest.GetGrid().OnPostInit(nullptr);
    }

    Vesk::CModuleMgr m_xModules;
    Vesk::CTerrain m_xTerrain;
    CForestCmdHost m_xHost;
    cln::CForestClnMgr m_xForest{m_xHost};
};

// The grid stays within the largest map, and cells lie only inside it.
void CheckForestGrid(const Vesk::CForestMgr& p_krGrid)
{
    const int32_t iWidth = p_krGrid.GetWidth();
    const int32_t iHeight = p_krGrid.GetHeight();
    if (iWidth > Vesk::CTerrain::kiMaxBlocks || iHeight > Vesk::CTerrain::kiMaxBlocks || p_krGrid.HasCell(iWidth, 0) ||
        p_krGrid.HasCell(0, iHeight) || p_krGrid.HasCell(-1, 0)) {
        __builtin_trap();
    }
}

// Grid size, one record, records, and two the scenery channel does not take.
constexpr int16_t kaiSceneryCmdNumbers[] = {2, 3, 4, 0, 7};

// Entries of sets 0 and 1 are valid, the odd ones without a graphic.
class CSceneryCmdGfx : public cln::IIdiObjGfx
{
public:
    bool IsValidEntry(int32_t p_iId) const override { return p_iId >= 0 && p_iId < (2 << 16); }
    bool IsUsableEntry(int32_t p_iId) const override { return IsValidEntry(p_iId) && (p_iId & 1) == 0; }
    int32_t GetDescID(int32_t p_iId) const override { return p_iId; }
    bool GetEntryBox(int32_t p_iBlock, int32_t p_iEntry, Vesk::CAABox& po_rxBox) const override
    {
        po_rxBox = Vesk::CAABox(Vec3(-1.0f, -1.0f, 0.0f), Vec3(2.0f, 2.0f, 4.0f));
        return IsValidEntry((p_iBlock << 16) | p_iEntry);
    }
};

class CSceneryCmdView : public cln::IIdiObjView
{
public:
    bool IsLevelEditor() override { return false; }
    bool IsVideoPlaying() override { return false; }
    bool GetVisibleBlockRange(YRct& po_rxBlocks) override
    {
        po_rxBlocks = YRct(0, 0, 2000, 2000);
        return true;
    }
    Vec3 GetCameraEye() override { return Vec3(0.0f, 0.0f, 100.0f); }
    int32_t GetLodLevel(float) override { return 0; }
    float GetBoxDistance(const Vesk::COBox&) override { return 1.0f; }
    float GetMaxViewDistance() override { return 150.0f; }
};

// Every record lies inside the grid, in its own cell, at finite values.
void CheckScenery(const cln::CIdiObjMgrClient& p_krMgr)
{
    const ZEM::CIdiObjGrid& krGrid = p_krMgr.GetGrid();
    for (int32_t iCell = 0; iCell < krGrid.NumCells(); ++iCell) {
        const DynArray<ZEM::CIdiObj>& krvxCell = krGrid.GetCell(iCell);
        for (int32_t i = 0; i < krvxCell.NumEntries(); ++i) {
            const ZEM::CIdiObj& krRecord = krvxCell[i];
            if (!std::isfinite(krRecord.m_vPos.x) || !std::isfinite(krRecord.m_vPos.y) ||
                krGrid.CellOf(krRecord) != iCell || krRecord.m_vPos.x < 0.0f || krRecord.m_vPos.y < 0.0f) {
                __builtin_trap();
            }
        }
    }
    const cln::TIdiObjStats& krStats = p_krMgr.GetStats();
    if (krStats.m_iDrawn + krStats.m_iRejected > krStats.m_iConsidered ||
        krStats.m_iConsidered > p_krMgr.GetNumRecords()) {
        __builtin_trap();
    }
}

struct CSceneryCmdBench
{
    CSceneryCmdBench() { m_xMgr.SetGfx(&m_xGfx); }

    CSceneryCmdGfx m_xGfx;
    CSceneryCmdView m_xView;
    cln::CIdiObjMgrClient m_xMgr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    static CObjCmdBench* ps_pxBench = new CObjCmdBench;
    CObjCmdServices& rxServices = ps_pxBench->m_xServices;
    CObjMgr& xMgr = ps_pxBench->m_xMgr;
    const uint8_t iMode = xIn.Byte() % 6;
    rxServices.m_bHasMode = iMode != 0;
    rxServices.m_xMode.m_iKind = iMode == 2 ? CClient::kiKindLevelEditor : CClient::kiKindGame;
    rxServices.m_xMode.m_iLocalPlayer = iMode == 3 ? 1 : -1;
    const bool bForest = iMode == 4;
    const bool bScenery = iMode == 5;
    static CForestCmdBench* ps_pxForest = new CForestCmdBench;
    static CSceneryCmdBench* ps_pxScenery = new CSceneryCmdBench;
    ps_pxScenery->m_xMgr.Clear();
    const CEvtClass kxTag = CEvtClass::MakeChannelTag(bForest ? "SFrstCmd" : (bScenery ? "SIObjCmd" : "SGObjCmd"));
    std::vector<uint8_t> viBody;
    while (xIn.RestSize() > 0) {
        const uint8_t iIndex = xIn.Byte();
        const int16_t iCommand = bForest    ? kaiForestCmdNumbers[iIndex % std::size(kaiForestCmdNumbers)]
                                 : bScenery ? kaiSceneryCmdNumbers[iIndex % std::size(kaiSceneryCmdNumbers)]
                                            : kaiObjCmdNumbers[iIndex % std::size(kaiObjCmdNumbers)];
        const size_t iSize = std::min<size_t>(xIn.Byte() | (xIn.Byte() << 8), xIn.RestSize());
        viBody.assign({static_cast<uint8_t>(iCommand), static_cast<uint8_t>(iCommand >> 8), 0, 0});
        viBody.insert(viBody.end(), xIn.Rest(), xIn.Rest() + iSize);
        for (size_t i = 0; i < iSize; ++i) {
            xIn.Byte();
        }
        const CEvtPointer xMsg(AllocMessageData(kxTag, viBody.data(), static_cast<uint32_t>(viBody.size()), 0));
        if (bForest) {
            if (!ps_pxForest->m_xForest.HandleForestMsg(*xMsg)) {
                __builtin_trap();  // every message of the channel is taken
            }
            CheckForestGrid(ps_pxForest->m_xForest.GetGrid());
            continue;
        }
        if (bScenery) {
            cln::CIdiObjMgrClient& rxScenery = ps_pxScenery->m_xMgr;
            // Commands 2-4 are taken, whatever their payload.
            if (rxScenery.HandleMessage(*xMsg) != (iCommand >= 2 && iCommand <= 4)) {
                __builtin_trap();
            }
            rxScenery.Render(ps_pxScenery->m_xView, nullptr);
            CheckScenery(rxScenery);
            continue;
        }
        xMgr.HandleObjCmd(xMsg);
        // Editor edits of what arrived, so that the change batches carry them.
        if (CObj* pxObj = xMgr.GetObjByID(0)) {
            pxObj->MoveBy(Vec3(1.0f, 0.0f, 0.0f));
        }
        xMgr.Update();
    }
    xMgr.DeleteAllObjs();
    return 0;
}
