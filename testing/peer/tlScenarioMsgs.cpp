/*
 * Turns one parsed step into the network message it stands for. BuildScenarioMsg picks a branch by
 * verb; most branches fill a ZEM object or a few numbers from the step's keys, and a ZEM::Build
 * function writes them to po_rxMsg. The code relies on ParseScenario having run: required keys are
 * mostly fetched with at(), which throws when one is missing, while optional keys fall back to a
 * default. Terrain is the one step that reads a file, from the data folder given by the caller.
 */
#include "tlScenarioMsgs.h"

#include "yem/yArc.h"
#include "yem/yFourCC.h"
#include "yem/yGuid.h"
#include "yem/yPathFuncs.h"
#include "zem/zemCmdChannels.h"
#include "zem/zemCmdForm.h"
#include "zem/zemCmdGame.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdObjBatch.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemIdiObj.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemObjBase.h"
#include "zem/zemSoundEvent.h"
#include "zem/zemUpdateFlags.h"
#include "zemCmdGameRecords.h"
#include "zemCmdScape.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace tlpeer {

namespace {

// The command that starts the client's benchmark flight and demo log.
constexpr int16_t kiScenarioDemoLog = 48;
// The screen's fade back in after a cut-scene.
constexpr int16_t kiScenarioFadeIn = 33;
// A generic server event for the game mode's script.
constexpr int16_t kiScenarioServerEvent = 21;

// A server object: the shared base with a GUID of its own; its form ends
// with the graphic-set index and entry (none unless the step names them).
class CScenarioObj : public ZEM::CObjBase
{
public:
    // Named by the step's line, so a scenario makes the same GUIDs each run:
    // "TLSC" and the line, in the GUID's letter form (low nibble first).
    void SetLineGuid(int32_t p_iLine)
    {
        const uint32_t iLine = static_cast<uint32_t>(p_iLine);
        // The line goes in low byte first: 300 is 0x12C and gives 2C 01 00 00.
        const uint8_t aiBytes[8] = {'T',
                                    'L',
                                    'S',
                                    'C',
                                    static_cast<uint8_t>(iLine),
                                    static_cast<uint8_t>(iLine >> 8),
                                    static_cast<uint8_t>(iLine >> 16),
                                    static_cast<uint8_t>(iLine >> 24)};
        // 32 letters stand for 16 bytes; the eight bytes not set below stay zero, as "aa". 'T' is
        // 0x54, so its low nibble 4 gives e and its high nibble 5 gives f. With one step a line,
        // the objects of a scenario get different GUIDs.
        std::string sText(32, 'a');
        for (size_t i = 0; i < sizeof aiBytes; ++i) {
            sText[2 * i] = static_cast<char>('a' + (aiBytes[i] & 15));
            sText[2 * i + 1] = static_cast<char>('a' + (aiBytes[i] >> 4));
        }
        m_xGuid = CGuid(sText.c_str());
    }
    void SetClassIndex(int32_t p_iClassId) { m_iClassID = p_iClassId; }
    // The object's form carries its server handle in this field.
    void SetSrvHandle(int32_t p_iHandle) { m_iAux144 = p_iHandle; }
    void SetGfx(int32_t p_iSet, int32_t p_iEntry)
    {
        m_iSet = p_iSet;
        m_iEntry = p_iEntry;
    }
    bool DoYArc(YArc& p_rxArc) override
    {
        // The base part goes first and the two indexes last; this is the order of the form, so
        // moving them changes the message. The leading :: below is needed because this member
        // hides the global functions of the same name.
        if (!ZEM::CObjBase::DoYArc(p_rxArc)) {
            return false;
        }
        ::DoYArc(p_rxArc, m_iSet);
        ::DoYArc(p_rxArc, m_iEntry);
        return p_rxArc.IsOpen();
    }

private:
    int32_t m_iSet = -1;
    int32_t m_iEntry = -1;
};

// Gives back p_iCount values in every case, zeros for a missing or unreadable key, so callers
// index the result without a check. The assign also drops the numbers a failed read left behind.
std::vector<double> StepVec(const SScenarioStep& p_krStep, const char* p_pkKey, int32_t p_iCount)
{
    std::vector<double> vfValues;
    const auto xFound = p_krStep.m_xKeys.find(p_pkKey);
    if (xFound == p_krStep.m_xKeys.end() || !ScenarioVec(xFound->second, p_iCount, vfValues)) {
        vfValues.assign(static_cast<size_t>(p_iCount), 0.0);
    }
    return vfValues;
}

// The default covers an absent key as well as text that does not read as a number.
double StepFloat(const SScenarioStep& p_krStep, const char* p_pkKey, double p_fDefault)
{
    const auto xFound = p_krStep.m_xKeys.find(p_pkKey);
    double fValue = p_fDefault;
    return xFound != p_krStep.m_xKeys.end() && ScenarioFloat(xFound->second, fValue) ? fValue : p_fDefault;
}

// One range wide enough for the integers the builders use: owner goes down to -1 and handle up to
// 65535. Text outside it, or not a number, becomes 0, so a new key with larger values needs a
// wider range here.
int32_t StepInt(const std::string& p_krText)
{
    int64_t iValue = 0;
    return ScenarioInt(p_krText, -1, 65535, iValue) ? static_cast<int32_t>(iValue) : 0;
}

// Needs three values. %g keeps six significant digits, so 1234.5678 is sent as 1234.57.
YStr VecText(const std::vector<double>& p_krvfValues)
{
    return YStr::Create("%g %g %g", p_krvfValues[0], p_krvfValues[1], p_krvfValues[2]);
}

void FillSlots(const std::string& p_krList, ZEM::CLevelInfo& p_rxInfo)
{
    std::istringstream xList(p_krList);
    std::string sEntry;
    // The position in the list is the slot number: human:Ann,ai:Bob sets slots 0 and 1 and leaves
    // the others as CLevelInfo made them. The limit of 8 matches CheckSlots. An entry whose slot
    // is null is passed over but still uses up its number.
    for (int32_t iSlot = 0; iSlot < 8 && std::getline(xList, sEntry, ','); ++iSlot) {
        const size_t iColon = sEntry.find(':');
        ZEM::CPlayerSlot* pxSlot = p_rxInfo.GetPlayerSlot(iSlot);
        if (pxSlot != nullptr && iColon != std::string::npos) {
            pxSlot->SetType(YStr(sEntry.substr(0, iColon).c_str()));
            pxSlot->SetName(YStr(sEntry.substr(iColon + 1).c_str()));
        }
    }
}

bool BuildLevelInfo(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    ZEM::CLevelInfo xInfo;
    CPropDB& rxData = xInfo.GetGenericData();
    rxData.SetValueS("ClientSettings/0/Camera/Eye", VecText(StepVec(p_krStep, "eye", 3)));
    rxData.SetValueS("ClientSettings/0/Camera/LookAt", VecText(StepVec(p_krStep, "look-at", 3)));
    const auto xSlots = p_krStep.m_xKeys.find("slots");
    if (xSlots != p_krStep.m_xKeys.end()) {
        FillSlots(xSlots->second, xInfo);
    }
    // Without the key both attributes are left alone, which is not the same as setting 0. The
    // casts drop fractions: 128.9 becomes 128.
    if (p_krStep.m_xKeys.count("size") != 0) {
        const std::vector<double> vfSize = StepVec(p_krStep, "size", 2);
        xInfo.GetAttribs().SetValue("MapWidth", static_cast<int32_t>(vfSize[0]));
        xInfo.GetAttribs().SetValue("MapHeight", static_cast<int32_t>(vfSize[1]));
    }
    // The game mode reads the level info without its picture.
    return ZEM::BuildSGameCmd41(po_rxMsg, xInfo, false);
}

bool ReadDataFile(const std::string& p_krDataDir, const std::string& p_krName, std::vector<uint8_t>& po_rviBytes,
                  std::string& po_rsError)
{
    YStr sPath;
    // The path is confined before anything is opened, because IsPlainName lets a relative path
    // hold ".." parts.
    if (!YConfinePath(p_krDataDir.c_str(), p_krName.c_str(), sPath)) {
        po_rsError = "file " + p_krName + " is not inside " + p_krDataDir;
        return false;
    }
    // Opened at the end so that tellg gives the size. A file that does not open counts as -1 and
    // shares the size error, and the limit is tested before any memory is taken.
    std::ifstream xFile(sPath.c_str(), std::ios::binary | std::ios::ate);
    const std::streamoff iSize = xFile ? static_cast<std::streamoff>(xFile.tellg()) : -1;
    if (iSize < 0 || static_cast<uint64_t>(iSize) > kiScenarioMaxFileBytes) {
        po_rsError = "file " + std::string(sPath.c_str()) + " not readable or larger than 64 MiB";
        return false;
    }
    po_rviBytes.resize(static_cast<size_t>(iSize));
    // Back to the start, or the read would begin at the end and get nothing. A short read sets the
    // fail bit tested below; an empty file passes with no bytes.
    xFile.seekg(0);
    xFile.read(reinterpret_cast<char*>(po_rviBytes.data()), iSize);
    if (!xFile) {
        po_rsError = "file " + std::string(sPath.c_str()) + " not read whole";
        return false;
    }
    return true;
}

// The terrain's file form goes into the message as it is.
bool BuildTerrain(const SScenarioStep& p_krStep, const std::string& p_krDataDir, CEvtPointer& po_rxMsg,
                  std::string& po_rsError)
{
    std::vector<uint8_t> viTerrain;
    if (!ReadDataFile(p_krDataDir, p_krStep.m_xKeys.at("file"), viTerrain, po_rsError)) {
        return false;
    }
    const YStr sLevel(p_krStep.m_xKeys.at("name").c_str());
    // The lambda writes the bytes unchanged; the size fits uint32_t because ReadDataFile has
    // limited it.
    return ZEM::BuildSScapCmd3(po_rxMsg, sLevel, [&](YArc& p_rxArc) {
        p_rxArc.DoData(viTerrain.data(), static_cast<uint32_t>(viTerrain.size()));
    });
}

// Sets the required values first, then calls a setter for each optional key that is present, so an
// absent one leaves the object's default in place.
bool BuildObject(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    CScenarioObj xObj;
    xObj.SetLineGuid(p_krStep.m_iLine);
    const std::vector<double> vfAt = StepVec(p_krStep, "at", 3);
    xObj.SetName(YStr(p_krStep.m_xKeys.at("name").c_str()));
    xObj.SetOwner(StepInt(p_krStep.m_xKeys.at("owner")));
    xObj.SetPos(static_cast<float>(vfAt[0]), static_cast<float>(vfAt[1]), static_cast<float>(vfAt[2]));
    const auto itClass = p_krStep.m_xKeys.find("class");
    if (itClass != p_krStep.m_xKeys.end()) {
        xObj.SetClassIndex(StepInt(itClass->second));
    }
    const auto itType = p_krStep.m_xKeys.find("type");
    if (itType != p_krStep.m_xKeys.end()) {
        xObj.SetType(CFourCC(itType->second.c_str()).GetValue());
    }
    const auto itGfx = p_krStep.m_xKeys.find("gfx");
    if (itGfx != p_krStep.m_xKeys.end()) {
        const std::vector<double> vfGfx = StepVec(p_krStep, "gfx", 2);
        // These casts lose nothing: CheckKey has refused fractions and values out of range.
        xObj.SetGfx(static_cast<int32_t>(vfGfx[0]), static_cast<int32_t>(vfGfx[1]));
    }
    const auto itHandle = p_krStep.m_xKeys.find("handle");
    if (itHandle != p_krStep.m_xKeys.end()) {
        xObj.SetSrvHandle(StepInt(itHandle->second));
    }
    return ZEM::BuildSGObjCmd0(po_rxMsg, xObj);
}

// Keeps the one batch the shared batch writer sends.
class CScenarioBatchTaker : public ZEM::CObjBatchSender
{
public:
    // Keeps a reference to the caller's pointer, which must outlive this object.
    explicit CScenarioBatchTaker(CEvtPointer& po_rxMsg) : m_rxMsg(po_rxMsg) {}
    bool SendObjBatch(const CEvtPointer& p_krBlock) override
    {
        // A second batch would replace the first, so the sends are counted for BuildObjectAnim to
        // check.
        m_rxMsg = p_krBlock;
        ++m_iSent;
        return true;
    }
    int32_t Sent() const { return m_iSent; }

private:
    CEvtPointer& m_rxMsg;
    int32_t m_iSent = 0;
};

// The change record holds the animation section only; the batch time 0 puts
// the loop's start in the client's past, so it plays at once.
bool BuildObjectAnim(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    Vesk::CAnimCtrl xCtrl;
    const float fSpeed = static_cast<float>(StepFloat(p_krStep, "speed", Vesk::CAnimCtrl::kfDefaultSpeed));
    // The -1.0 is the start that has to lie before the batch time 0.0 passed to DoAnimCtrlNetwork
    // below; change one and the other must follow. With frames=10 the loop runs over frames 0 to
    // 9.
    xCtrl.AddBaseAnim(StepInt(p_krStep.m_xKeys.at("anim")), 0, StepInt(p_krStep.m_xKeys.at("frames")), Vesk::kiAnimLoop,
                      -1.0, fSpeed);
    bool bWritten = false;
    // The mask goes first to tell which sections follow. The callback returns nothing, so bWritten
    // carries its result out.
    const auto xRecord = [&xCtrl, &bWritten](YArc& p_rxArc) {
        uint32_t dwMask = ZEM::UF_Anim;
        ::DoYArc(p_rxArc, dwMask);
        bWritten = ZEM::DoAnimCtrlNetwork(p_rxArc, xCtrl, 0.0);
    };
    ZEM::CObjUpdateBatch xBatch;
    CScenarioBatchTaker xTaker(po_rxMsg);
    const uint32_t iHandle = static_cast<uint32_t>(StepInt(p_krStep.m_xKeys.at("handle")));
    // The order matters: bWritten and Sent are looked at after the entry has been added and the
    // batch flushed. Exactly one send is required because po_rxMsg can hold one message.
    return xBatch.AddEntry(iHandle, xRecord, 0, xTaker) && xBatch.Flush(xTaker) && bWritten && xTaker.Sent() == 1;
}

bool BuildTimeState(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    // The full form: the time-only one carries no rate.
    ZEM::CTimeStateMsg xState;
    xState.m_bFull = true;
    xState.m_fTime = StepFloat(p_krStep, "time", 0.0);
    xState.m_fRate = StepFloat(p_krStep, "rate", 1.0);
    return ZEM::BuildSGameCmd9(po_rxMsg, xState);
}

bool BuildSoundEvent(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    ZEM::CSoundEvent xEvent;
    xEvent.m_sName = YStr(p_krStep.m_xKeys.at("name").c_str());
    xEvent.m_axSounds[xEvent.m_axSounds.NewEntry()].m_sFile = YStr(p_krStep.m_xKeys.at("file").c_str());
    xEvent.UpdateTotalWeight();
    // One event is announced and the callback writes that one, so it ignores the index it is
    // given.
    return ZEM::BuildSSound0(po_rxMsg, 1, [&](YArc& p_rxArc, uint32_t) { xEvent.DoYArc(p_rxArc); });
}

bool BuildForestCell(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    const std::vector<double> vfCell = StepVec(p_krStep, "cell", 2);
    // Byte 0 is not read; every entry standing (state 2), size 16.
    ZEM::CForestRecord xRecord;
    // 0x40 is state 2 moved up five bits and 16 sits in the five bits below, giving 0x50 for a
    // tree. Byte 0 is cleared afterwards because the fill covers it too.
    xRecord.fill(0x40 | 16);
    xRecord[0] = 0;
    return ZEM::BuildSFrstCmd2(po_rxMsg, static_cast<int32_t>(vfCell[0]), static_cast<int32_t>(vfCell[1]), xRecord);
}

bool BuildSequenceStart(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    ZEM::CSequenceInfo xInfo;
    xInfo.m_sSeqFile = YStr(p_krStep.m_xKeys.at("name").c_str());
    const auto it = p_krStep.m_xKeys.find("restore-camera");
    xInfo.m_bSnapCameraBack = it != p_krStep.m_xKeys.end() && it->second == "1";
    return ZEM::BuildSGameCmd32(po_rxMsg, xInfo);
}

bool BuildScenery(const SScenarioStep& p_krStep, CEvtPointer& po_rxMsg)
{
    const std::vector<double> vfAt = StepVec(p_krStep, "at", 3);
    const std::vector<double> vfGfx = StepVec(p_krStep, "gfx", 2);
    const auto itCount = p_krStep.m_xKeys.find("count");
    const int32_t iCount = itCount != p_krStep.m_xKeys.end() ? StepInt(itCount->second) : 1;
    // With a count above 1 and no step, the records all land on the same spot.
    const double fStep = StepFloat(p_krStep, "step", 0.0);
    DynArray<ZEM::CIdiObj> vxRecords;
    for (int32_t i = 0; i < iCount; ++i) {
        // Computed in double and then narrowed: at=10,0,5 count=3 step=4 gives x 10, 14 and 18.
        const Vec3 vAt(static_cast<float>(vfAt[0] + fStep * i), static_cast<float>(vfAt[1]),
                       static_cast<float>(vfAt[2]));
        // Set in the upper 16 bits, entry in the lower: gfx=3,7 becomes 196615. CScenarioObj
        // writes the same pair as two separate numbers.
        const int32_t iEntry = (static_cast<int32_t>(vfGfx[0]) << 16) | static_cast<int32_t>(vfGfx[1]);
        vxRecords.AddEntry(ZEM::CIdiObj(vAt, Quat(), YStr(), iEntry));
    }
    return ZEM::BuildSIObjCmd4(po_rxMsg, vxRecords);
}

}  // namespace

// The verbs phase, wait, await, shot, require-log and quit have no branch here and end in false
// with the general error, so a caller must deal with them itself.
bool BuildScenarioMsg(const SScenarioStep& p_krStep, const std::string& p_krDataDir, CEvtPointer& po_rxMsg,
                      std::string& po_rsError)
{
    const std::string& krVerb = p_krStep.m_sVerb;
    // Read for any verb but used by local-player and the two process steps; a text argument, such
    // as the name of a shot, gives 0 unless it is a number.
    const int32_t iArg = p_krStep.m_vsArgs.empty() ? 0 : StepInt(p_krStep.m_vsArgs[0]);
    bool bBuilt = false;
    if (krVerb == "level-info") {
        bBuilt = BuildLevelInfo(p_krStep, po_rxMsg);
    } else if (krVerb == "local-player") {
        bBuilt = ZEM::BuildSGameCmd15(po_rxMsg, iArg);
    } else if (krVerb == "process-begin") {
        bBuilt = ZEM::BuildSGameCmd5(po_rxMsg, iArg);
    } else if (krVerb == "process-end") {
        bBuilt = ZEM::BuildSGameCmd6(po_rxMsg, iArg);
    } else if (krVerb == "terrain") {
        // Returns directly so that the file error is not replaced by the general one below.
        return BuildTerrain(p_krStep, p_krDataDir, po_rxMsg, po_rsError);
    } else if (krVerb == "time-state") {
        bBuilt = BuildTimeState(p_krStep, po_rxMsg);
    } else if (krVerb == "game-start") {
        bBuilt = ZEM::BuildSGameCmd19(po_rxMsg, 0);
    } else if (krVerb == "demo-log") {
        bBuilt = ZEM::BuildCmdNoArgs(po_rxMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), kiScenarioDemoLog);
    } else if (krVerb == "object") {
        bBuilt = BuildObject(p_krStep, po_rxMsg);
    } else if (krVerb == "object-anim") {
        bBuilt = BuildObjectAnim(p_krStep, po_rxMsg);
    } else if (krVerb == "sound-event") {
        bBuilt = BuildSoundEvent(p_krStep, po_rxMsg);
    } else if (krVerb == "forest-size") {
        const std::vector<double> vfSize = StepVec(p_krStep, "size", 2);
        bBuilt = ZEM::BuildSFrstCmd0(po_rxMsg, static_cast<int32_t>(vfSize[0]), static_cast<int32_t>(vfSize[1]));
    } else if (krVerb == "forest-cell") {
        bBuilt = BuildForestCell(p_krStep, po_rxMsg);
    } else if (krVerb == "sequence") {
        bBuilt = BuildSequenceStart(p_krStep, po_rxMsg);
    } else if (krVerb == "sequence-fade-in") {
        bBuilt = ZEM::BuildCmdNoArgs(po_rxMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd), kiScenarioFadeIn);
    } else if (krVerb == "atmo") {
        bBuilt = ZEM::BuildSAtmo1(po_rxMsg, YStr(p_krStep.m_xKeys.at("name").c_str()));
    } else if (krVerb == "server-event") {
        bBuilt = ZEM::BuildCmdShortText(po_rxMsg, ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGameCmd),
                                        kiScenarioServerEvent, YStr(p_krStep.m_xKeys.at("name").c_str()));
    } else if (krVerb == "map-ping") {
        const std::vector<double> vfAt = StepVec(p_krStep, "at", 3);
        const Vec3 vAt{static_cast<float>(vfAt[0]), static_cast<float>(vfAt[1]), static_cast<float>(vfAt[2])};
        bBuilt = ZEM::BuildSGameCmd81(po_rxMsg, StepInt(p_krStep.m_xKeys.at("player")), vAt);
    } else if (krVerb == "scenery-size") {
        const std::vector<double> vfSize = StepVec(p_krStep, "size", 2);
        bBuilt = ZEM::BuildSIObjCmd2(po_rxMsg, static_cast<int32_t>(vfSize[0]), static_cast<int32_t>(vfSize[1]));
    } else if (krVerb == "scenery") {
        bBuilt = BuildScenery(p_krStep, po_rxMsg);
    }
    // Covers a verb without a branch as well as a builder that failed, so the text names the verb
    // and not the cause.
    if (!bBuilt) {
        po_rsError = "no message built for " + krVerb;
    }
    return bBuilt;
}

}  // namespace tlpeer
