// Writes the seeds of the fuzz targets whose inputs only the libraries' own
// writers make well: compiled scripts, the shared model's forms and saved
// containers. make_corpus.py runs it; each seed starts with the choice bytes
// its target reads.
//
//   tl_fuzz_seeds <corpus folder> <e2e script folder>
#include "qor/qorMemChannel.h"
#include "qor/qorPackedFile.h"
#include "qor/qorUOFWriter.h"
#include "testing/tlObjDescWriter.h"
#include "tlFuzzInput.h"
#include "tlFuzzModel.h"
#include "tlFuzzScript.h"
#include "yem/yFourCC.h"
#include "yem/yImage.h"
#include "zem/zemAnimCtrlNet.h"
#include "zem/zemCmdLaunch.h"
#include "zem/zemCmdObj.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemIdiObj.h"
#include "zem/zemRegionBase.h"
#include "zem/zemUpdateFlags.h"
#include "zem/zemVisPath.h"
#include "zem/zemGameAttribs.h"
#include "zem/zemGameBase.h"
#include "zem/zemLevelInfo.h"
#include "zem/zemObjBase.h"
#include "zemPackedIntArc.h"
#include "zem/zemQuest.h"
#include "zem/zemSoundEvent.h"
#include "zem/zemTriggerDescMgr.h"

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Root of the corpus; main sets it before the first seed is written.
fs::path g_xOut;

// Writes head and body back to back to <root>/<target>/<name>. The folder is made when needed, and
// a file of the same name is replaced, so a second run does not append.
void SeedPut(const char* p_pkTarget, const std::string& p_krName, const Bytes& p_krHead, const Bytes& p_krBody)
{
    fs::create_directories(g_xOut / p_pkTarget);
    std::ofstream xFile(g_xOut / p_pkTarget / p_krName, std::ios::binary);
    xFile.write(reinterpret_cast<const char*>(p_krHead.data()), static_cast<std::streamsize>(p_krHead.size()));
    xFile.write(reinterpret_cast<const char*>(p_krBody.data()), static_cast<std::streamsize>(p_krBody.size()));
}

Bytes SeedWrite(const std::function<void(YArc&)>& p_fnWrite, int32_t p_iVersion = 0)
{
    // The version is set before the writer runs, so a form that depends on it sees the right one.
    // The archive is closed before the channel's bytes are copied out.
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    xArc.SetVersion(p_iVersion);
    p_fnWrite(xArc);
    xArc.Close();
    return Bytes(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// The model-forms head: form, version byte, mask word.
Bytes SeedFormHead(uint8_t p_iForm, uint8_t p_iVersion, uint32_t p_dwMask)
{
    // The mask goes low byte first, the order in which CInput::Word puts it together. Form 6,
    // version 0x50 and mask 8 give 06 50 08 00 00 00.
    return {p_iForm,
            p_iVersion,
            static_cast<uint8_t>(p_dwMask),
            static_cast<uint8_t>(p_dwMask >> 8),
            static_cast<uint8_t>(p_dwMask >> 16),
            static_cast<uint8_t>(p_dwMask >> 24)};
}

void SeedModelForms()
{
    // Key manager and type come before the values, because the names set here are keys of that
    // table: "name" belongs to PLYR, "hp" and "speed" to the global keys.
    ZEM::CAttribs xSet;
    xSet.SetKeyMgr(&tlfuzz::ModelKeyMgr(), tlfuzz::ModelAttribType());
    xSet.SetValue("name", "Ann");
    xSet.SetValue("hp", 7);
    xSet.SetValue("speed", 2.5f);
    SeedPut("model_forms", "attribs", SeedFormHead(0, 0x50, 0), SeedWrite([&](YArc& a) { xSet.DoYArc(a); }));
    // The mask in the head is the one the delta is written with. The two must stay equal, as the
    // mask is not known from the body alone.
    SeedPut("model_forms", "attribs_delta", SeedFormHead(1, 0x50, 0xFFFFFFFFu), SeedWrite([&](YArc& a) {
                int32_t iCount = 0;
                xSet.DoYArcDelta(0xFFFFFFFFu, a, false, iCount);
            }));
    ZEM::CObjBase xObj;
    xObj.SetPos(1.0f, 2.0f, 3.0f);
    SeedPut("model_forms", "object", SeedFormHead(3, 0x50, 0), SeedWrite([&](YArc& a) { xObj.DoYArc(a); }));
    SeedPut("model_forms", "object_delta", SeedFormHead(4, 0x50, 0xFFFFFFFFu),
            SeedWrite([&](YArc& a) { xObj.DoYArcDelta(a, 0xFFFFFFFFu); }));
    SeedPut("model_forms", "object_cmd", SeedFormHead(5, 0x50, 0), SeedWrite([&](YArc& a) { xObj.DoYArcCmd(a); }));
    // Here the head's mask word carries the object version instead of a mask, and it must match
    // the version given to the writer.
    for (uint32_t iVersion : {1u, 3u, 5u, 8u}) {
        SeedPut("model_forms", "object_v" + std::to_string(iVersion), SeedFormHead(6, 0x50, iVersion),
                SeedWrite([&](YArc& a) { xObj.DoYArcVersioned(a, static_cast<int32_t>(iVersion)); }));
    }
    ZEM::CGameAttribs xGame;
    xGame.SetValue("mode", "1");
    xGame.SetValue("map", "Island");
    // The version byte becomes the archive version shifted up by 12 bits: 0x50 gives 0x50000 and
    // 0x40 gives 0x40000. The seed names show it in decimal, as game_attribs_64 and
    // game_attribs_80.
    for (uint8_t iVersion : {0x40, 0x50}) {
        SeedPut("model_forms", "game_attribs_" + std::to_string(iVersion), SeedFormHead(8, iVersion, 0),
                SeedWrite([&](YArc& a) { xGame.DoYArc(a); }, iVersion << 12));
    }
    SeedPut("model_forms", "game_changes", SeedFormHead(9, 0x50, 0),
            SeedWrite([&](YArc& a) { xGame.DoYArcChanges(a, false); }));
    SeedPut("model_forms", "key_table", SeedFormHead(10, 0x50, 0),
            SeedWrite([&](YArc& a) { tlfuzz::ModelKeyMgr().DoYArc(a); }));
    ZEM::CGameBase xSetup;
    xSetup.GetCategories().SetCategoryName(0, "Units");
    ZEM::CCategoryKeyMgr::CKey& rxKey = xSetup.GetCategories().AddKey(3);
    // NewEntry returns the index of the added item, which is used at once to name it.
    rxKey.m_axItems[rxKey.m_axItems.NewEntry()].m_sName = "Scout";
    xSetup.SetValue("mode", "1");
    xSetup.SetHasFilters(true);
    SeedPut("model_forms", "game_setup", SeedFormHead(12, 0, 0), SeedWrite([&](YArc& a) { xSetup.DoYArc(a); }));
    SeedPut("model_forms", "packed_ints", SeedFormHead(11, 0, 0), SeedWrite([&](YArc& a) {
                ZEM::CPackedIntArc xInts(a);
                // The values start at 1000, equal to the second argument of DoUInt, and grow to
                // 3000000. Each is followed by its negative as a signed number, so 1000 is
                // followed by -1000.
                for (uint32_t dwValue : {1000u, 1100u, 20000u, 3000000u}) {
                    int32_t iSigned = -static_cast<int32_t>(dwValue);
                    xInts.DoUInt(dwValue, 1000);
                    xInts.DoSInt(iSigned);
                }
            }));
}

// A level file as the editor writes it: a chunk container in packed blocks.
Bytes SeedLevelFile(const Bytes& p_krLevelInfo)
{
    // The data passes through two layers: the chunk writer writes into the packed channel, and
    // that one into xFile. The packed channel is closed before xFile is copied, so that it has
    // finished its output.
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
    pxChunk->SetTag(CFourCC("LInf"));
    pxChunk->SetVersion(5, 0);
    pxChunk->SetData(p_krLevelInfo.data(), static_cast<uint32_t>(p_krLevelInfo.size()));
    CMemChannel xFile;
    CPackedBlockChannel xPacked;
    xPacked.OpenWrite(&xFile);
    xWriter.Write(xPacked);
    xPacked.Close();
    return Bytes(xFile.GetData(), xFile.GetData() + xFile.GetSize());
}

void SeedModelFiles()
{
    ZEM::CLevelInfo xLevel;
    xLevel.GetAttribs().SetValue("name", "Island");
    // The same bytes serve twice, as the "LInf" chunk of a level file and bare. The 0x50 in both
    // heads matches the archive version 0x50000, just as 0x40 goes with 0x40000 below.
    const Bytes kviInfo = SeedWrite([&](YArc& a) { xLevel.DoYArc(a); }, 0x50000);
    SeedPut("model_files", "level_file", {0, 0x50}, SeedLevelFile(kviInfo));
    SeedPut("model_files", "level_info", {1, 0x50}, kviInfo);
    SeedPut("model_files", "level_info_v4", {1, 0x40}, SeedWrite([&](YArc& a) { xLevel.DoYArc(a); }, 0x40000));

    tlfuzz::CFuzzPlayer xPlayer;
    xPlayer.Init();
    // Unlike the level file, the player's container is written straight into the channel, without
    // packed blocks.
    CUOFFileWriter xWriter;
    CUOFWriteChunk* pxChunk = xWriter.GetRoot().AddSubChunk();
    pxChunk->SetTag(CFourCC("PLYR"));
    xPlayer.SavePlayer(*pxChunk);
    CMemChannel xFile;
    xWriter.Write(xFile);
    SeedPut("model_files", "player", {2, 0}, Bytes(xFile.GetData(), xFile.GetData() + xFile.GetSize()));
    // The record is written into a fixed buffer and cut to the size returned. A result of zero or
    // less gives an empty body rather than a huge size from the cast.
    Bytes viRecord(4096);
    const int32_t iSize =
        xPlayer.WriteObjInfo(0xFFFFFFFFu, viRecord.data(), static_cast<int32_t>(viRecord.size()), false);
    viRecord.resize(static_cast<size_t>(iSize > 0 ? iSize : 0));
    SeedPut("model_files", "obj_info", {3, 0}, viRecord);
}

// One map-info cache record of the given record version, field by field as
// the cache reader takes it.
void SeedMapRecord(YArc& p_rxArc, int32_t p_iRecordVersion, ZEM::CLevelInfo& p_rxLevel)
{
    // File name and time are derived from the record version, so the records of the cache that
    // holds all five differ from each other.
    YStr sFile = YStr::Create("maps/level%d.zuz", p_iRecordVersion);
    uint64_t iTime = 0x01DB000000000000ull + static_cast<uint64_t>(p_iRecordVersion);
    YStr sName = "Island";
    YStr sDescription = "Two shores";
    int32_t iMaxPlayers = 4;
    YStr sGameType = "Deathmatch";
    YImage xPreview;
    // The 4 x 4 size agrees with the width and height in the cache head. Filling the pixels gives
    // them a known content, the same in every run.
    xPreview.Create(4, 4, 32);
    std::memset(xPreview.GetPixels(), 0x40, static_cast<size_t>(xPreview.GetByteSize()));
    double fPlayed = 12.5;
    int32_t iUnused = 0;
    YStr sMapType = "Multi";
    // The order of these calls is the record's layout; nothing in the bytes names a field, so a
    // moved or missing call shifts all that follows.
    DoYArc(p_rxArc, p_iRecordVersion);
    DoYArc(p_rxArc, sFile);
    DoYArc(p_rxArc, iTime);
    DoYArc(p_rxArc, sName);
    DoYArc(p_rxArc, sDescription);
    DoYArc(p_rxArc, iMaxPlayers);
    DoYArc(p_rxArc, sGameType);
    xPreview.DoYArc(p_rxArc);
    DoYArc(p_rxArc, fPlayed);
    // The tail depends on the version: 1 has the unused number, 2 the map type, 3 both, 4 both and
    // then the level info, and 5 only the level info.
    if (p_iRecordVersion == 1 || p_iRecordVersion == 3 || p_iRecordVersion == 4) {
        DoYArc(p_rxArc, iUnused);
    }
    if (p_iRecordVersion >= 2 && p_iRecordVersion <= 4) {
        DoYArc(p_rxArc, sMapType);
    }
    if (p_iRecordVersion >= 4) {
        p_rxLevel.DoYArc(p_rxArc);
    }
}

// The client's files: map-info caches with records of every version, one
// cache holding all five, and a profile list (form byte 0 or 1).
void SeedClientFiles()
{
    ZEM::CLevelInfo xLevel;
    // The same map type as in the records' own field: version 4 carries it twice, version 5 only
    // inside the level info.
    xLevel.GetGenericData().SetValueS("Base/MapType", "Multi");
    // Builds a whole cache: version, preview width and height, record count, then one record per
    // listed version. The cache version stays 5 whatever the records' versions are, and the count
    // comes from the list, so the two cannot disagree. xLevel is captured by reference and has to
    // outlive the calls.
    const auto xCache = [&xLevel](std::vector<int32_t> p_viVersions) {
        return SeedWrite(
            [&](YArc& a) {
                int32_t iVersion = 5;
                int32_t iWidth = 4;
                int32_t iHeight = 4;
                auto iCount = static_cast<int32_t>(p_viVersions.size());
                DoYArc(a, iVersion);
                DoYArc(a, iWidth);
                DoYArc(a, iHeight);
                DoYArc(a, iCount);
                for (int32_t iRecordVersion : p_viVersions) {
                    SeedMapRecord(a, iRecordVersion, xLevel);
                }
            },
            0x50000);
    };
    for (int32_t iVersion = 1; iVersion <= 5; ++iVersion) {
        SeedPut("client_files", "cache_v" + std::to_string(iVersion), {0}, xCache({iVersion}));
    }
    SeedPut("client_files", "cache_all", {0}, xCache({1, 2, 3, 4, 5}));

    ZEM::CUserProfileRecord xProfiles;
    xProfiles.m_sCurrent = "Ada";
    // Each returned profile is used within its own statement, not held while the next one is
    // added, which might move the entries.
    xProfiles.AddProfile("Ada").m_xSettings.SetValueI("Game/Volume", 7);
    xProfiles.AddProfile("Bob").m_xSettings.SetValueS("UserInfo/UserName", "Bob");
    SeedPut("client_files", "profiles_two", {1}, SeedWrite([&](YArc& a) { xProfiles.DoYArc(a); }));
}

// Binary mode keeps line ends as they are; a file that cannot be opened gives an empty text.
std::string SeedReadText(const fs::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

// The end-to-end scripts as sources (both code kinds) and compiled.
void SeedScripts(const fs::path& p_krE2E)
{
    // Subfolders are not entered, and files with another extension are skipped.
    for (const fs::directory_entry& krEntry : fs::directory_iterator(p_krE2E)) {
        if (krEntry.path().extension() != ".zsl") {
            continue;
        }
        const std::string sName = krEntry.path().stem().string();
        const std::string sText = SeedReadText(krEntry.path());
        // The source is stored before compiling, so a script that fails to compile still gives a
        // seed for the compiler target.
        SeedPut("script_compiler", sName, {1}, Bytes(sText.begin(), sText.end()));
        // A new host for each script keeps the classes of one script out of the archive of the
        // next.
        tlfuzz::CScriptHost xHost;
        // The archive records the source's path and time: a fixed folder and
        // a fixed time keep the seeds the same from run to run.
        const fs::path xFolder = fs::temp_directory_path() / "tlfuzz_seeds";
        fs::create_directories(xFolder);
        const std::string sSource = (xFolder / (sName + ".zsl")).string();
        // The unnamed stream is closed at the end of this statement. The compiler therefore finds
        // the whole text, and the time set next is not changed by a late write.
        std::ofstream(sSource, std::ios::binary) << sText;
        // That is 262800 hours after the epoch of the file clock, whichever epoch the library
        // uses.
        fs::last_write_time(sSource, fs::file_time_type(std::chrono::hours(24 * 365 * 30)));
        // One archive path serves all scripts; it is read back before the next script writes over
        // it.
        const std::string sArchive = (xFolder / "seed.zbc").string();
        // Each step runs only if the one before succeeded. A failure is reported and the loop goes
        // on, so a bad script costs one seed and does not change the exit code.
        if (xHost.IsReady() && xHost.System().CompileFile(sSource.c_str(), false) &&
            xHost.System().SaveBinary(sArchive.c_str(), CArchiveComponentList())) {
            const std::string sBytes = SeedReadText(sArchive);
            // The head is empty: here the archive starts at the first byte of the input.
            SeedPut("script_archive", sName + ".zbc", {}, Bytes(sBytes.begin(), sBytes.end()));
        } else {
            std::fprintf(stderr, "tl_fuzz_seeds: %s does not compile: %s\n", sName.c_str(),
                         xHost.System().GetLastError().c_str());
        }
    }
    // The error code form does not throw, so a folder that cannot be removed does not end the run.
    std::error_code xError;
    fs::remove_all(fs::temp_directory_path() / "tlfuzz_seeds", xError);
}

}  // namespace

// The world-forms head: family, form.
void SeedWorldForms()
{
    // The end time is calculated after both keys are in, as it depends on them.
    ZEM::CVisualisationPath xPath;
    xPath.Reset(1.0, true);
    xPath.AddPosKey(Vec3(1, 2, 3), 1.0);
    xPath.AddPosKey(Vec3(40, -8, 3), 4.5);
    xPath.CalcEndTime();
    SeedPut("world_forms", "vispath", {0, 0}, SeedWrite([&](YArc& p_rxArc) { xPath.DoYArc(p_rxArc); }));
    // Written for time 1.0 and without heights, while the target reads this form at time 10.0 with
    // a height source.
    SeedPut("world_forms", "vispath_net", {0, 1},
            SeedWrite([&](YArc& p_rxArc) { xPath.DoYArcNetwork(p_rxArc, nullptr, 1.0); }));
    ZEM::CRegionBase xRegion;
    // One sub-region is added, so index 0 below is valid; the second seed holds just that
    // sub-region without the region around it.
    xRegion.AddSubRegion(ZEM::CSubRegion::RT_Rect, Vec3(1, 2, 0), Vec3(4, 5, 6), 0x2);
    SeedPut("world_forms", "region", {1, 0}, SeedWrite([&](YArc& p_rxArc) { xRegion.DoYArc(p_rxArc); }));
    SeedPut("world_forms", "sub_region", {1, 1},
            SeedWrite([&](YArc& p_rxArc) { xRegion.op_Index(0)->DoYArc(p_rxArc); }));
    // The manager is left empty. Form 0 makes the target read it without key managers, form 1 with
    // them, so each body must come from the matching writer.
    ZEM::CTriggerDescMgr xTriggers;
    SeedPut("world_forms", "triggers", {2, 0}, SeedWrite([&](YArc& p_rxArc) { xTriggers.DoYArc(p_rxArc); }));
    SeedPut("world_forms", "triggers_keys", {2, 1},
            SeedWrite([&](YArc& p_rxArc) { xTriggers.DoYArcWithKeys(p_rxArc); }));
    ZEM::CSoundEvent xEvent;
    xEvent.m_sName = "door";
    ZEM::CSoundDef xSound;
    xSound.m_sFile = "door_open.wav";
    xEvent.m_axSounds.AddEntry(xSound);
    // The total is derived from the list of sounds and has to be renewed after one is added.
    xEvent.UpdateTotalWeight();
    SeedPut("world_forms", "sound_event", {3, 0}, SeedWrite([&](YArc& p_rxArc) { xEvent.DoYArc(p_rxArc); }));
    ZEM::CQuest xQuest;
    SeedPut("world_forms", "quest", {4, 0}, SeedWrite([&](YArc& p_rxArc) { xQuest.DoYArc(p_rxArc); }));
    Vesk::CAnimCtrl xCtrl;
    // The animation started 3.0 before the time 50.0 at which it is written, and the target reads
    // it with the same 50.0.
    xCtrl.SetStartTime(47.0);
    Vesk::CAnimCtrl::CBaseAnim xSlot;
    xSlot.m_iAnimIndex = 5;
    xSlot.m_iFrameCount = 20;
    xSlot.m_eAnimMode = Vesk::kiAnimLoop;
    xCtrl.GetBaseAnims().AddEntry(xSlot);
    SeedPut("world_forms", "anim_ctrl", {5, 0},
            SeedWrite([&](YArc& p_rxArc) { ZEM::DoAnimCtrlNetwork(p_rxArc, xCtrl, 50.0); }));
}

// An object as the server writes it for the client: the shared record with
// the server handle in its handle field, then the graphic-set pair.
class CSeedServerObj : public ZEM::CObjBase
{
public:
    // The seed byte sets the first byte of the GUID, which keeps the objects apart, and also the
    // position: seed 2 puts the object at x = 20.
    CSeedServerObj(const char* p_pkType, int32_t p_iSrvHandle, uint8_t p_iGuidSeed, int32_t p_iOwner)
    {
        SetType(CFourCC(p_pkType).GetValue());
        m_iAux144 = p_iSrvHandle;
        uint8_t viGuid[CGuid::kiBytes] = {p_iGuidSeed, 1, 2, 3};
        m_xGuid.SetBytes(viGuid);
        m_iOwner = p_iOwner;
        m_sName = p_pkType;
        ZEM::CObjBase::SetPos(10.0f * p_iGuidSeed, 20.0f, 0.0f);
    }
    // The pair follows the base record only if that was written, and its values 2 and 7 are the
    // same ones the sections record sends later.
    bool DoYArc(YArc& p_rxArc) override
    {
        int32_t iSet = 2;
        int32_t iEntry = 7;
        if (!ZEM::CObjBase::DoYArc(p_rxArc)) {
            return false;
        }
        ::DoYArc(p_rxArc, iSet);
        ::DoYArc(p_rxArc, iEntry);
        return p_rxArc.IsOpen();
    }
    // One command-13 record: size, server handle, mask, the masked fields
    // of the base, then what p_xSections writes (the client's sections).
    Bytes ChangeRecord(uint32_t p_dwMask, const std::function<void(YArc&)>& p_xSections = {})
    {
        // The mask is written into the same bytes as the fields, so it is counted in the size with
        // them.
        const Bytes viDelta = SeedWrite([&](YArc& p_rxArc) {
            ::DoYArc(p_rxArc, p_dwMask);
            DoYArcDelta(p_rxArc, p_dwMask);
            if (p_xSections) {
                p_xSections(p_rxArc);
            }
        });
        // The size counts the four handle bytes and the delta, but not its own two bytes. A record
        // with a mask and no fields has size 4 + 4 = 8. Only the low 16 bits are stored, so a
        // record must stay below 65536.
        const uint32_t iSize = static_cast<uint32_t>(viDelta.size() + 4);
        Bytes viRecord = {static_cast<uint8_t>(iSize), static_cast<uint8_t>(iSize >> 8)};
        for (int i = 0; i < 4; ++i) {
            // Low byte first: handle 40 becomes 28 00 00 00 in hexadecimal.
            viRecord.push_back(static_cast<uint8_t>(static_cast<uint32_t>(m_iAux144) >> (8 * i)));
        }
        viRecord.insert(viRecord.end(), viDelta.begin(), viDelta.end());
        return viRecord;
    }
};

// One message of the object-commands input: command index, 16-bit size,
// payload.
void SeedObjCmdPut(Bytes& p_rviOut, uint8_t p_iCommandIndex, const Bytes& p_krPayload)
{
    // The size is stored low byte first, so 300 bytes are written as 2C 01. It has 16 bits, which
    // bounds the payload at 65535 bytes.
    p_rviOut.push_back(p_iCommandIndex);
    p_rviOut.push_back(static_cast<uint8_t>(p_krPayload.size()));
    p_rviOut.push_back(static_cast<uint8_t>(p_krPayload.size() >> 8));
    p_rviOut.insert(p_rviOut.end(), p_krPayload.begin(), p_krPayload.end());
}

Bytes SeedCreatePayload(const CSeedServerObj& p_krObj)
{
    // The message is built by the server's own function. m_iSize counts from the start of the
    // block, so skipping the first 28 bytes leaves m_iSize - 28 bytes of payload.
    CEvtPointer xMsg;
    ZEM::BuildSGObjCmd0(xMsg, p_krObj);
    const auto* pkBlock = reinterpret_cast<const uint8_t*>(xMsg.Get());
    return Bytes(pkBlock + 28, pkBlock + xMsg->m_iSize);
}

// The object-commands head: the mode byte; the command indexes are
// fuzzObjCmds.cpp's (0 create, 2 updates, 4 delete, 5 sound).
// A unit's record with every client section after the base: graphic pair,
// attached graphics, attribute delta, link record to the house (server
// handle 41), group, look-at and two server events.
void SeedObjSections(const Bytes& p_krCreates, CSeedServerObj& p_rxUnit)
{
    // Each flag here needs its bytes in the record, and each section its flag. The sections carry
    // no tag or length of their own, so a mismatch would make the reader take one section for
    // another.
    const uint32_t dwMask = ZEM::UF_Name | ZEM::UF_Gfx | ZEM::UF_LinkInfo | ZEM::UF_Attribs | ZEM::UF_ObjLink |
                            ZEM::UF_Group | ZEM::UF_LookAt | ZEM::UF_SCEvents;
    const Bytes viRecord = p_rxUnit.ChangeRecord(dwMask, [](YArc& p_rxArc) {
        int32_t aiPair[2] = {2, 7};
        ::DoYArc(p_rxArc, aiPair[0]);
        ::DoYArc(p_rxArc, aiPair[1]);
        // Link list: count, then generation, slot, kind * 2 + value flag, value.
        ZEM::CPackedIntArc xPacked(p_rxArc);
        // Read as one link: count 1, generation 0, slot 8, then 3 for kind 1 with the value flag
        // (1 * 2 + 1), and the value 1.
        for (uint32_t dwValue : {1u, 0u, 8u, 3u, 1u}) {
            xPacked.DoUInt(dwValue, 0);
        }
        // Attribute delta: index 0 ("hitpoints", int) = 5, end index 255.
        uint8_t byIndex = 0;
        int32_t iValue = 5;
        uint8_t byEnd = 255;
        ::DoYArc(p_rxArc, byIndex);
        ::DoYArc(p_rxArc, iValue);
        ::DoYArc(p_rxArc, byEnd);
        // Link record: flag byte (record, offset), parent, link index, offset.
        uint8_t byLink = 3;
        // 41 is the handle given to the house in SeedObjCmds; it has to change along with it.
        int32_t aiLink[2] = {41, 1};
        ::DoYArc(p_rxArc, byLink);
        ::DoYArc(p_rxArc, aiLink[0]);
        ::DoYArc(p_rxArc, aiLink[1]);
        // The first three numbers are the link's offset, the last three the look-at point. The
        // group byte comes after them.
        for (float fValue : {0.0f, 0.0f, 1.5f, 4.0f, 5.0f, 0.0f}) {
            ::DoYArc(p_rxArc, fValue);
        }
        uint8_t byGroup = 0;
        ::DoYArc(p_rxArc, byGroup);
        ZEM::CObjBase::TSCEventList xEvents;
        // Both events lie at or just after 2.5, the time passed to the writer and also the time of
        // the batch.
        xEvents.AddEntry(ZEM::CObjBase::TSCEvent{3, 2.5, 0.0});
        xEvents.AddEntry(ZEM::CObjBase::TSCEvent{12, 2.6, 0.0});
        ZEM::CObjBase::DoYArcEvents(p_rxArc, xEvents, 2.5);
    });
    // The batch head is the record count and the time. The count is written by hand and must equal
    // the number of records appended after it.
    Bytes viBatch = SeedWrite([](YArc& p_rxArc) {
        int32_t iCount = 1;
        double fTime = 2.5;
        ::DoYArc(p_rxArc, iCount);
        ::DoYArc(p_rxArc, fTime);
    });
    viBatch.insert(viBatch.end(), viRecord.begin(), viRecord.end());
    // The create messages come first, so that the unit and the house exist when the update names
    // their handles.
    Bytes viSession = p_krCreates;
    SeedObjCmdPut(viSession, 2, viBatch);
    SeedPut("obj_cmds", "sections_game", {1}, viSession);
}

// The unit carries the house, an empty place and the clock, then looks at
// a point: an inventory section with a section after it.
void SeedObjInventory(const Bytes& p_krCreates, CSeedServerObj& p_rxUnit, const CSeedServerObj& p_krHouse,
                      const CSeedServerObj& p_krClock)
{
    const Bytes viRecord = p_rxUnit.ChangeRecord(ZEM::UF_Inventory | ZEM::UF_LookAt, [&](YArc& p_rxArc) {
        // Size 4 and count 3: three GUIDs must follow, the middle one all zero for the empty
        // place.
        int32_t aiSizeCount[2] = {4, 3};
        ::DoYArc(p_rxArc, aiSizeCount[0]);
        ::DoYArc(p_rxArc, aiSizeCount[1]);
        uint8_t viEmpty[CGuid::kiBytes] = {};
        // The archive call serves reading and writing and so takes a pointer that is not const;
        // when writing, it only reads the bytes.
        p_rxArc.DoData(const_cast<uint8_t*>(p_krHouse.GetGuid().GetBytes()), CGuid::kiBytes);
        p_rxArc.DoData(viEmpty, CGuid::kiBytes);
        p_rxArc.DoData(const_cast<uint8_t*>(p_krClock.GetGuid().GetBytes()), CGuid::kiBytes);
        // The look-at point stands behind the inventory, so a reader that takes too many or too
        // few GUIDs gets it wrong.
        for (float fValue : {1.0f, 2.0f, 3.0f}) {
            ::DoYArc(p_rxArc, fValue);
        }
    });
    Bytes viBatch = SeedWrite([](YArc& p_rxArc) {
        int32_t iCount = 1;
        double fTime = 2.5;
        ::DoYArc(p_rxArc, iCount);
        ::DoYArc(p_rxArc, fTime);
    });
    viBatch.insert(viBatch.end(), viRecord.begin(), viRecord.end());
    // Starts again from the create messages alone, so the clock, which the general session
    // deletes, is there to be carried.
    Bytes viSession = p_krCreates;
    SeedObjCmdPut(viSession, 2, viBatch);
    SeedPut("obj_cmds", "inventory_game", {1}, viSession);
}

void SeedObjCmds()
{
    // The handles 40, 41 and 42 and the GUID seeds 1, 2 and 3 must stay distinct, because updates
    // find an object by handle while delete and inventory use the GUID.
    CSeedServerObj xUnit("CHTR", 40, 1, 1);
    CSeedServerObj xHouse("BLDG", 41, 2, 0);
    CSeedServerObj xClock("TIME", 42, 3, -1);
    Bytes viCreates;
    for (const CSeedServerObj* pkObj : {&xUnit, &xHouse, &xClock}) {
        SeedObjCmdPut(viCreates, 0, SeedCreatePayload(*pkObj));
    }
    // The same messages are stored once for each mode from 0 to 3, so only the head byte differs.
    for (uint8_t iMode = 0; iMode < 4; ++iMode) {
        SeedPut("obj_cmds", "creates_mode" + std::to_string(iMode), {iMode}, viCreates);
    }
    Bytes viBatch = SeedWrite([](YArc& p_rxArc) {
        // Three records follow, matching the count: the unit, the house and the bare one.
        int32_t iCount = 3;
        double fTime = 2.5;
        ::DoYArc(p_rxArc, iCount);
        ::DoYArc(p_rxArc, fTime);
    });
    // Changed only after the create payloads were made, so the update brings an owner and a
    // position that differ from those the unit was created with.
    xUnit.SetOwner(2);
    xUnit.ZEM::CObjBase::SetPos(5.0f, 6.0f, 7.0f);
    // The last record is written by hand: size 4 covers only the handle, 99, which no create
    // message used, and there is no mask.
    for (const Bytes& krRecord : {xUnit.ChangeRecord(ZEM::UF_PosRot | ZEM::UF_Owner),
                                  xHouse.ChangeRecord(ZEM::UF_Flags | ZEM::UF_Name), Bytes{4, 0, 99, 0, 0, 0}}) {
        viBatch.insert(viBatch.end(), krRecord.begin(), krRecord.end());
    }
    Bytes viSession = viCreates;
    SeedObjCmdPut(viSession, 2, viBatch);
    Bytes viGuid(xClock.GetGuid().GetBytes(), xClock.GetGuid().GetBytes() + CGuid::kiBytes);
    SeedObjCmdPut(viSession, 4, viGuid);
    // The sound message names the clock that the message before it deleted. Its GUID is followed
    // by 16 zero bytes.
    Bytes viSound = viGuid;
    viSound.resize(viSound.size() + 16, 0);
    SeedObjCmdPut(viSession, 5, viSound);
    SeedPut("obj_cmds", "session_game", {1}, viSession);
    SeedPut("obj_cmds", "session_editor", {2}, viSession);
    SeedObjSections(viCreates, xUnit);
    SeedObjInventory(viCreates, xUnit, xHouse, xClock);
    // The forest channel: the map's size, a cell, its removal.
    Bytes viForest;
    // Round brackets matter here: they make eight zero bytes, while braces would make the two
    // bytes 8 and 0.
    SeedObjCmdPut(viForest, 0, Bytes(8, 0));
    // The cell is named by two 32-bit numbers, 2 and 3, and followed by 32 equal bytes, 40 in all.
    // The removal below repeats the same two numbers, so it meets the cell just set.
    Bytes viCell = {2, 0, 0, 0, 3, 0, 0, 0};
    viCell.resize(viCell.size() + 32, 0x4A);
    SeedObjCmdPut(viForest, 1, viCell);
    SeedObjCmdPut(viForest, 3, Bytes{2, 0, 0, 0, 3, 0, 0, 0});
    SeedPut("obj_cmds", "forest", {4}, viForest);
    // The scenery channel: a 4 x 4 grid, two records, one more.
    Bytes viScenery;
    SeedObjCmdPut(viScenery, 0, Bytes{4, 0, 0, 0, 4, 0, 0, 0});
    // Makes one record in its network form; only x, y and the entry number vary. The calls below
    // use the entries 65536 (1 << 16), 1 and 2.
    const auto fnRecord = [](float p_fX, float p_fY, int32_t p_iEntry) {
        ZEM::CIdiObj xRecord(Vec3(p_fX, p_fY, 3.0f), Quat(), YStr(), p_iEntry);
        return SeedWrite([&](YArc& p_rxArc) { xRecord.DoYArcNet(p_rxArc); });
    };
    // Command index 2 takes a 32-bit count before its records, here 2; index 1 takes a single
    // record without a count.
    Bytes viTwo = {2, 0, 0, 0};
    for (const Bytes& krRecord : {fnRecord(10.0f, 20.0f, 1 << 16), fnRecord(40.0f, 100.0f, 1)}) {
        viTwo.insert(viTwo.end(), krRecord.begin(), krRecord.end());
    }
    SeedObjCmdPut(viScenery, 2, viTwo);
    SeedObjCmdPut(viScenery, 1, fnRecord(127.5f, 0.0f, 2));
    SeedPut("obj_cmds", "scenery", {5}, viScenery);
}

// The graphic-sets head: mode, then for the listed mode the list's length.
void SeedGfxSets()
{
    ZEM::CGfxSet xSet;
    xSet.m_sName = "units";
    ZEM::CGfxSetEntry xEntry;
    xEntry.m_sAlias = "knight";
    // A frame with default values, so that the entry's list of frames is not empty.
    xEntry.m_axFrames.emplace_back();
    xSet.m_axEntries.push_back(xEntry);
    const Bytes viSet = SeedWrite([&](YArc& p_rxArc) { xSet.DoYArc(p_rxArc, 0); });
    SeedPut("gfx_sets", "set", {0}, viSet);
    // Mixes both kinds of line end, an empty line, blanks around a name and a path that leaves its
    // folder.
    const std::string sList = "a.gsf\r\n\r\n  b.gsf  \n../x.gsf\n";
    Bytes viListed(sList.begin(), sList.end());
    viListed.insert(viListed.end(), viSet.begin(), viSet.end());
    // The length tells the target where the list ends and the set begins. It is 28 here; one byte
    // holds it, so a list of more than 255 characters would be split at the wrong place.
    SeedPut("gfx_sets", "listed", {1, static_cast<uint8_t>(sList.size())}, viListed);
}

// Object and animation component payloads at their chunk versions, with
// the reader, version and frame choice bytes; whole files; an empty image.
void SeedObjDescs()
{
    std::vector<tltest::SObjChunk> vxChunks = tltest::ObjEveryKindChunks();
    // Moves the "GOco" chunks whose payload starts with 5 to the front and keeps the order within
    // both groups. The tag is tested first, so the payload of other chunks is not looked at; a
    // "GOco" chunk must have at least one byte.
    std::stable_partition(vxChunks.begin(), vxChunks.end(), [](const tltest::SObjChunk& p_krChunk) {
        return p_krChunk.m_sTag == "GOco" && p_krChunk.m_viPayload[0] == 5;
    });
    SeedPut("obj_descs", "object_file", {2, 0, 0}, tltest::ObjFileBytes(0x676C6442, 0, "", vxChunks));
    // The 3 given to the chunk builder is the same 3 written into the file, and the two have to
    // agree.
    SeedPut("obj_descs", "anim_file", {4, 0, 0}, tltest::ObjFileBytes(2, 3, "Walk", tltest::AnimEveryKindChunks(3)));
    tltest::CObjPayloadBytes xImage;
    // Four zero words, then three pairs of 0x80000000 and 0, with one more zero word before the
    // last pair: 4 + 6 + 1 = 11 words, or 44 bytes.
    xImage.U32(0).U32(0).U32(0).U32(0);
    for (int32_t i = 0; i < 3; ++i) {
        if (i == 2) {
            xImage.U32(0);
        }
        xImage.U32(0x80000000u).U32(0);
    }
    SeedPut("obj_descs", "image", {6, 0, 0}, xImage.Bytes());
    // The number runs on through both loops, so the animation seeds continue where the object
    // seeds stopped: after object_0 to object_4 would come anim_5.
    int32_t iSeed = 0;
    // Takes a fresh list rather than the reordered one, so the seed numbers follow the builder's
    // own order.
    for (const tltest::SObjChunk& krChunk : tltest::ObjEveryKindChunks()) {
        if (krChunk.m_sTag == "GOco") {
            SeedPut("obj_descs", "object_" + std::to_string(iSeed++), {0, static_cast<uint8_t>(krChunk.m_iVersion), 0},
                    krChunk.m_viPayload);
        }
    }
    // The third head byte is the frame choice; it equals the 3 the payloads were built for.
    for (const tltest::SObjChunk& krChunk : tltest::AnimEveryKindChunks(3)) {
        SeedPut("obj_descs", "anim_" + std::to_string(iSeed++), {1, static_cast<uint8_t>(krChunk.m_iVersion), 3},
                krChunk.m_viPayload);
    }
}

int main(int p_iArgs, char** p_ppArgs)
{
    // Both folders are required; the program name counts as the first of the three arguments.
    if (p_iArgs != 3) {
        std::fprintf(stderr, "usage: tl_fuzz_seeds <corpus folder> <e2e script folder>\n");
        return 2;
    }
    g_xOut = p_ppArgs[1];
    SeedModelForms();
    SeedModelFiles();
    SeedWorldForms();
    SeedGfxSets();
    SeedObjCmds();
    SeedClientFiles();
    SeedObjDescs();
    // Runs last: a script folder that cannot be opened throws out of main, and by then the other
    // seeds are written.
    SeedScripts(p_ppArgs[2]);
    return 0;
}
