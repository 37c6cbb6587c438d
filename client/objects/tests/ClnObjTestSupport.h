#pragma once
// The object manager's test bench: a mode of a chosen kind, a journal of
// everything the manager asks of its absent neighbours, objects with a
// dynamic attribute key table, and "SGObjCmd" blocks made from bytes.
#include "clnObjects/clnModeView.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"
#include "yem/yMsgBlock.h"
#include "zem/zemAttribKeyMgr.h"
#include "zem/zemAttribs.h"
#include "zem/zemUpdateFlags.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace objtest {

inline std::string HandleText(CClntHndl p_xHandle)
{
    return std::to_string(p_xHandle.AsInt());
}

// Keeps the events in one list in order of arrival, so a test can compare the whole sequence and
// notice an event raised twice.
struct ObjEvents : IEvtInterface
{
    void Evt_OnConnectFailed() override {}
    void Evt_OnCreateObj(CClntHndl p_xHandle) override { m_vsEvents.push_back("create " + HandleText(p_xHandle)); }
    void Evt_OnDeleteEntry(CClntHndl p_xHandle) override { m_vsEvents.push_back("delete " + HandleText(p_xHandle)); }
    void Evt_OnChangeSelection() override { m_vsEvents.push_back("selection"); }
    void Evt_OnIcedEffect(CObj*) override { m_vsEvents.push_back("iced"); }
    void Evt_OnPoisonedEffect(CObj*) override { m_vsEvents.push_back("poisoned"); }
    std::vector<std::string> m_vsEvents;
};

struct ObjSelection : cln::IObjSelection
{
    void Validate() override { ++m_iValidated; }
    void Step() override { ++m_iSteps; }
    YStr GetFirstObjName() const override { return YStr(); }
    int32_t m_iValidated = 0;
    int32_t m_iSteps = 0;
};

class ObjMode : public cln::IModeView
{
public:
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t GetLocalPlayerID() const override { return m_iLocalPlayer; }
    cln::IObjSelection* GetObjSelection() override { return &m_xSelection; }
    bool IsSelectionChanged() const override { return m_bSelectionChanged; }
    void SetSelectionChanged(bool p_bOn) override { m_bSelectionChanged = p_bOn; }
    IEvtInterface* GetEvtInterface() const override { return m_pxEvents; }
    void SetEvtInterface(IEvtInterface* p_pxEvents) { m_pxEvents = p_pxEvents; }
    // Records each object offered to the sequence editor; takes m_pkTaker.
    bool HandToSeqEditor(CObj& p_rxObj, bool p_bRotated) override
    {
        m_vxHanded.emplace_back(&p_rxObj, p_bRotated);
        // With m_pkTaker left null no object matches, so each offer is recorded but refused.
        return &p_rxObj == m_pkTaker;
    }

    int32_t m_iKind = kiKindGame;
    std::vector<std::pair<CObj*, bool>> m_vxHanded;
    const CObj* m_pkTaker = nullptr;
    int32_t m_iLocalPlayer = 0;
    ObjSelection m_xSelection;
    bool m_bSelectionChanged = false;
    IEvtInterface* m_pxEvents = nullptr;
};

class ObjServices : public cln::IObjServices
{
public:
    // Clearing m_bHasMode makes the manager see no mode at all, while m_xMode itself keeps its
    // settings.
    cln::IModeView* GetMode() override { return m_bHasMode ? &m_xMode : nullptr; }
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        m_vxSent.push_back(p_krMsg);
        return true;
    }
    double GetGameTime() override { return m_fTime; }
    // Player 5 answers 1 and every other player 0, including the local player. Tests of hostility
    // depend on this fixed table.
    int32_t GetRelation(int32_t p_iPlayer) override { return p_iPlayer == 5 ? 1 : 0; }
    void MinimapAdd(CClntHndl p_xHandle) override { Note("minimap+ " + HandleText(p_xHandle)); }
    void MinimapRemove(CClntHndl p_xHandle) override { Note("minimap- " + HandleText(p_xHandle)); }
    void MinimapClear() override { Note("minimap clear"); }
    void AddPlayerUnit(CClntHndl p_xHandle) override { Note("unit+ " + HandleText(p_xHandle)); }
    void RemovePlayerUnit(CClntHndl p_xHandle) override { Note("unit- " + HandleText(p_xHandle)); }
    void PlayGlobalSound(int32_t p_iEvent, int32_t p_iA, int32_t p_iB) override
    {
        Note("global " + std::to_string(p_iEvent) + " " + std::to_string(p_iA) + " " + std::to_string(p_iB));
    }
    void Play3DSound(int32_t p_iEvent, const Vec3& p_krvPos) override
    {
        // The cast cuts the fraction off, so a sound at x 7.9 is noted as 7. The y and z
        // coordinates are not recorded.
        Note("3d " + std::to_string(p_iEvent) + " " + std::to_string(static_cast<int32_t>(p_krvPos.x)));
    }
    void DeleteSeqEntries() override { Note("seq clear"); }
    bool GetVisibleBlockRange(YRct& po_rxBlocks) override
    {
        // The range is filled in even when the answer is false, so a caller has to go by the
        // return value.
        po_rxBlocks = m_xVisibleBlocks;
        return m_bHasTerrain;
    }
    void RefreshVisPath(CObj& p_rxObj, const YRct& p_krArea) override
    {
        Note("path " + std::string(p_rxObj.GetName().c_str()) + " " + std::to_string(p_krArea.left) + "," +
             std::to_string(p_krArea.top) + "," + std::to_string(p_krArea.right) + "," +
             std::to_string(p_krArea.bottom));
    }
    void ResetObjGfx(CObj& p_rxObj) override { Note("gfx " + std::string(p_rxObj.GetName().c_str())); }
    void OnNewObj(CObj& p_rxObj, int32_t p_iIndex) override { m_vxNewObjs.emplace_back(&p_rxObj, p_iIndex); }

    void Note(const std::string& p_krText) { m_vsJournal.push_back(p_krText); }
    // Matches a whole line exactly and ignores order and repetition. To check how often or in what
    // order something happened, look at m_vsJournal itself.
    bool Noted(const std::string& p_krText) const
    {
        for (const std::string& krLine : m_vsJournal) {
            if (krLine == p_krText) {
                return true;
            }
        }
        return false;
    }

    ObjMode m_xMode;
    bool m_bHasMode = true;
    double m_fTime = 12.5;
    bool m_bHasTerrain = false;
    YRct m_xVisibleBlocks;
    std::vector<CEvtPointer> m_vxSent;
    std::vector<std::string> m_vsJournal;
    std::vector<std::pair<CObj*, int32_t>> m_vxNewObjs;
};

// An object whose attribute set uses keys made on first use.
class TestObj : public CObj
{
public:
    // The type goes in before UseAttribs can be called, which passes that type to the key manager.
    explicit TestObj(uint32_t p_dwType = 0, int32_t p_iSrvHandle = -1)
    {
        SetType(p_dwType);
        SetSrvHandle(p_iSrvHandle);
    }
    ZEM::CAttribs& UseAttribs()
    {
        // The key table is static and so shared by all test objects in the process. Keys made by
        // one test still exist in the next, but the values do not, since they belong to each
        // object's own set.
        static ZEM::CDynKeyMgr ms_xKeys;
        // Each call replaces the attribute set, so values set through an earlier call are gone and
        // a reference kept from it dangles.
        m_pxAttribs = std::make_unique<ZEM::CAttribs>();
        m_pxAttribs->SetKeyMgr(&ms_xKeys, GetType());
        return *m_pxAttribs;
    }
    void SetFlagsRaw(uint32_t p_dwFlags) { m_dwFlags = p_dwFlags; }
    void SetVisibleRaw(uint8_t p_byMask) { m_byVisibleMask = p_byMask; }
    void SetBoxSizeRaw(const Vec3& p_krvSize) { m_vLocalBoxSize = p_krvSize; }
    void SetGroupedParentRaw(const CGuid& p_krGuid)
    {
        m_xGroupedParent = p_krGuid;
        // The parent GUID is stored together with bit 0 of the group flags. The other flag bits
        // stay as they were.
        m_byGroupFlags |= 1;
    }
};

// Copies the first four characters in memory order, so the text must have at least four readable
// bytes. Zero bytes are fine, because the copy does not stop at them.
inline uint32_t TypeCode(const char* p_pkText)
{
    uint32_t dwCode = 0;
    std::memcpy(&dwCode, p_pkText, 4);
    return dwCode;
}

inline CGuid MakeObjGuid(uint8_t p_iSeed)
{
    uint8_t viBytes[CGuid::kiBytes] = {};
    viBytes[0] = p_iSeed;
    // The last byte is derived from the seed and wraps at 256: seed 3 gives 22, and seed 99 gives
    // 694 - 512 = 182. Seed 0 still gives 1 here, so the GUID is not all zeros.
    viBytes[15] = static_cast<uint8_t>(p_iSeed * 7 + 1);
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

// Little-endian bytes of a payload.
struct CPayloadBytes
{
    // Appends the value's bytes as they lie in memory. The argument's type therefore fixes the
    // field width, so a 16-bit field needs an int16_t and not a plain literal.
    template <class T>
    CPayloadBytes& Put(T p_xValue)
    {
        const auto* pkBytes = reinterpret_cast<const uint8_t*>(&p_xValue);
        m_viData.insert(m_viData.end(), pkBytes, pkBytes + sizeof p_xValue);
        return *this;
    }
    CPayloadBytes& PutGuid(const CGuid& p_krGuid)
    {
        m_viData.insert(m_viData.end(), p_krGuid.GetBytes(), p_krGuid.GetBytes() + CGuid::kiBytes);
        return *this;
    }
    std::vector<uint8_t> m_viData;
};

// An inventory section as the server writes it: size, count, GUIDs.
inline CPayloadBytes InventorySection(int32_t p_iSize, int32_t p_iCount, const std::vector<CGuid>& p_krvxItems)
{
    CPayloadBytes xBytes;
    // The count is written as given and not taken from the vector, so a section can announce more
    // or fewer items than follow.
    xBytes.Put(p_iSize).Put(p_iCount);
    for (const CGuid& krGuid : p_krvxItems) {
        xBytes.PutGuid(krGuid);
    }
    return xBytes;
}

// The object's update record of the mask and the bytes after it, cut after
// p_iLength bytes; false when the record was not applied whole.
inline bool ApplyRecord(CObj& p_rxObj, uint32_t p_dwMask, const CPayloadBytes& p_krSections,
                        size_t p_iLength = SIZE_MAX)
{
    CPayloadBytes xRecord;
    xRecord.Put(p_dwMask);
    xRecord.m_viData.insert(xRecord.m_viData.end(), p_krSections.m_viData.begin(), p_krSections.m_viData.end());
    CMemChannel xIn;
    // The default length is larger than the record, so the minimum passes all of it. A length of 2
    // would end inside the 4-byte mask. xRecord lives until the function returns, so its bytes
    // outlast the read.
    xIn.SetData(static_cast<int32_t>(std::min(p_iLength, xRecord.m_viData.size())), xRecord.m_viData.data());
    YArc xArc;
    xArc.OpenRead(&xIn);
    uint32_t dwMask = 0;
    return p_rxObj.ApplyUpdate(xArc, dwMask, 0.0);
}

// A "SGObjCmd" (or other tag) block: command, client id 0, payload.
inline CEvtPointer ObjCmd(int16_t p_iCommand, const CPayloadBytes& p_krPayload, const char* p_pkTag = "SGObjCmd")
{
    CPayloadBytes xAll;
    // Two 16-bit fields come first, so the caller's payload starts at byte 4 of the block's data.
    xAll.Put(p_iCommand).Put(int16_t{0});
    xAll.m_viData.insert(xAll.m_viData.end(), p_krPayload.m_viData.begin(), p_krPayload.m_viData.end());
    return CEvtPointer(AllocMessageData(CEvtClass::MakeChannelTag(p_pkTag), xAll.m_viData.data(),
                                        static_cast<uint32_t>(xAll.m_viData.size()), 0));
}

// The payload bytes of a block (from byte 28).
inline std::vector<uint8_t> PayloadBytes(const CMsgBlock& p_krBlock)
{
    const uint8_t* pkStart = reinterpret_cast<const uint8_t*>(&p_krBlock) + 28;
    // m_iSize counts from the start of the block, header included, so the end is measured from the
    // block and not from pkStart. A block of 48 bytes yields 20.
    return std::vector<uint8_t>(pkStart, reinterpret_cast<const uint8_t*>(&p_krBlock) + p_krBlock.m_iSize);
}

}  // namespace objtest
