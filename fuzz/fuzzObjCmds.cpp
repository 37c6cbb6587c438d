// The object channel "SGObjCmd" as the client's object manager takes it:
// create records (the client object's whole record), update batches,
// deletes, sounds and class updates, with a frame step after each message so
// that deletions and (in the editor) the change batches back to the server
// run too. One manager serves every input (its position grid is costly to
// make) and is emptied after each.
//
// Input: a mode byte (0 none, 1 game, 2 level editor, 3 game with a local
// player), then messages, each a command byte (an index into the commands
// below), a 16-bit little-endian payload size and that many payload bytes.
#include "clnApp/clnClientMode.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "tlFuzzInput.h"
#include "yem/yEvtClass.h"
#include "yem/yMsgBlock.h"
#include "yem/yPropDB.h"
#include "zem/zemObjClassMgrBase.h"

#include <algorithm>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    static CObjCmdBench* ps_pxBench = new CObjCmdBench;
    CObjCmdServices& rxServices = ps_pxBench->m_xServices;
    CObjMgr& xMgr = ps_pxBench->m_xMgr;
    const uint8_t iMode = xIn.Byte() % 4;
    rxServices.m_bHasMode = iMode != 0;
    rxServices.m_xMode.m_iKind = iMode == 2 ? CClient::kiKindLevelEditor : CClient::kiKindGame;
    rxServices.m_xMode.m_iLocalPlayer = iMode == 3 ? 1 : -1;
    const CEvtClass kxTag = CEvtClass::MakeChannelTag("SGObjCmd");
    std::vector<uint8_t> viBody;
    while (xIn.RestSize() > 0) {
        const int16_t iCommand = kaiObjCmdNumbers[xIn.Byte() % std::size(kaiObjCmdNumbers)];
        const size_t iSize = std::min<size_t>(xIn.Byte() | (xIn.Byte() << 8), xIn.RestSize());
        viBody.assign({static_cast<uint8_t>(iCommand), static_cast<uint8_t>(iCommand >> 8), 0, 0});
        viBody.insert(viBody.end(), xIn.Rest(), xIn.Rest() + iSize);
        for (size_t i = 0; i < iSize; ++i) {
            xIn.Byte();
        }
        xMgr.HandleObjCmd(CEvtPointer(AllocMessageData(kxTag, viBody.data(), static_cast<uint32_t>(viBody.size()), 0)));
        // Editor edits of what arrived, so that the change batches carry them.
        if (CObj* pxObj = xMgr.GetObjByID(0)) {
            pxObj->MoveBy(Vec3(1.0f, 0.0f, 0.0f));
        }
        xMgr.Update();
    }
    xMgr.DeleteAllObjs();
    return 0;
}
