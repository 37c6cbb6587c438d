/*
 * Turns what the overlay code asks of its two drawing back ends into short text lines in one
 * journal, so that a test can compare calls, their order and their main arguments as strings. The
 * bench owns the journal, hands it by reference to both recorders and attaches these to the
 * manager's overlays. Its services object writes a small set file to a temporary directory, has
 * the graphic-set manager load it, and finds descriptions through the handles of the loaded
 * entries. Shadow quads and icon items are kept as data instead, to be read straight from the
 * recorder's fields.
 */
#pragma once
// The overlays' bench: a debris renderer and debug drawing that record
// what they are asked into one journal, a class table and a graphic-set
// manager made on the fly, and a manager over them.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjDebris.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "testing/tlTempDir.h"
#include "yem/yCrc32.h"
#include "zem/zemClassNode.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemObjClassMgrBase.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ovltest {

// Pads to eight upper-case digits, so 0xFF00 becomes "0000FF00" and colours have the same width in
// the journal.
inline std::string Hex(uint32_t p_dwValue)
{
    char acText[16];
    std::snprintf(acText, sizeof acText, "%08X", p_dwValue);
    return acText;
}

// Six significant digits without trailing zeros: 4.0f gives "4" and 0.1f gives "0.1", so small
// float noise does not reach the expected strings.
inline std::string Num(float p_fValue)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%g", static_cast<double>(p_fValue));
    return acText;
}

// No blanks inside, so that a position stays one word of a journal line: (1, 2.5, 0) gives
// "1,2.5,0".
inline std::string At(const Vec3& p_krvPos)
{
    return Num(p_krvPos.x) + "," + Num(p_krvPos.y) + "," + Num(p_krvPos.z);
}

class RecDebris : public cln::IObjDebris
{
public:
    explicit RecDebris(std::vector<std::string>& p_rvsJournal) : m_rvsJournal(p_rvsJournal) {}

    void AddShadowQuad(const Vec3 (&p_kravCorners)[4]) override
    {
        m_vxQuads.push_back({p_kravCorners[0], p_kravCorners[1], p_kravCorners[2], p_kravCorners[3]});
    }
    void FlushShadowQuads() override { ++m_iFlushes; }

    struct TItem
    {
        std::vector<int32_t> m_viIcons;
        cln::TIconItemSettings m_xSettings;
        Vec3 m_vPos;
        // Removal clears this flag and leaves the entry in place, so ids given out earlier keep
        // their meaning and a test can still read a removed item.
        bool m_bAlive = true;
    };

    // The id is the index of the new entry: 0 for the first, 1 for the second. Entries are not
    // erased, so an id is not given out twice. Of the arguments the life alone is kept, and the
    // next call overwrites it.
    int32_t CreateIconItem(int32_t, int32_t, int32_t, float p_fLife) override
    {
        m_fLastLife = p_fLife;
        m_vxItems.emplace_back();
        return static_cast<int32_t>(m_vxItems.size()) - 1;
    }
    // The journal line is written before the lookup, so an id out of range leaves its line and
    // then throws from at().
    void RemoveIconItem(int32_t p_iItem) override
    {
        m_rvsJournal.push_back("item- " + std::to_string(p_iItem));
        Item(p_iItem)->m_bAlive = false;
    }
    // Index and id are the same number here. With three items of which item 1 was removed, 0 gives
    // 0, while 1 and 3 give -1. The range has to be tested first, because operator[] does not
    // check it.
    int32_t IndexOf(int32_t p_iItem) const override
    {
        return p_iItem >= 0 && p_iItem < static_cast<int32_t>(m_vxItems.size()) &&
                       m_vxItems[static_cast<size_t>(p_iItem)].m_bAlive
                   ? p_iItem
                   : -1;
    }
    // Wants an id from CreateIconItem, since the index is not checked; a removed item still
    // reports its icons.
    int32_t NumIcons(int32_t p_iItem) const override
    {
        return static_cast<int32_t>(m_vxItems[static_cast<size_t>(p_iItem)].m_viIcons.size());
    }
    void AddIcon(int32_t p_iItem, int32_t p_iIcon) override { Item(p_iItem)->m_viIcons.push_back(p_iIcon); }
    void ClearIcons(int32_t p_iItem) override { Item(p_iItem)->m_viIcons.clear(); }
    // Replaces an icon that is already there. An index past the end throws, so the list grows
    // through AddIcon alone.
    void SetIcon(int32_t p_iItem, int32_t p_iIndex, int32_t p_iIcon) override
    {
        Item(p_iItem)->m_viIcons.at(static_cast<size_t>(p_iIndex)) = p_iIcon;
    }
    void SetIconPos(int32_t p_iItem, const Vec3& p_krvPos) override { Item(p_iItem)->m_vPos = p_krvPos; }
    // The pointer leads into an element of m_vxItems; another CreateIconItem may move the
    // elements, so fetch it again after that.
    cln::TIconItemSettings* UseIconSettings(int32_t p_iItem) override { return &Item(p_iItem)->m_xSettings; }
    void SetIconAnimation(bool p_bOn) override
    {
        m_rvsJournal.push_back(std::string("icons ") + (p_bOn ? "on" : "off"));
    }
    // Second width and second colour, if a mark has them, do not show in the line. Position (1, 2,
    // 0), range 5, width 0.5 and colour 0xFF00FF00 read "mark 1,2,0 5 0.5 FF00FF00".
    void AddGroundMark(const cln::TGroundMark& p_krMark) override
    {
        m_rvsJournal.push_back("mark " + At(p_krMark.m_vPos) + " " + Num(p_krMark.m_fRange) + " " +
                               Num(p_krMark.m_fWidth1) + " " + Hex(p_krMark.m_dwColor1));
    }
    void BeginJobs() override { m_rvsJournal.push_back("jobs"); }
    void RenderGlowRing(const Vec3& p_krvPos, float p_fRadius, uint32_t) override
    {
        m_rvsJournal.push_back("ring " + At(p_krvPos) + " " + Num(p_fRadius));
    }
    void RenderGroundGlow(int32_t p_iTile, const Vec3&, float, uint32_t) override
    {
        m_rvsJournal.push_back("decal " + std::to_string(p_iTile));
    }
    void FlushJobs() override { m_rvsJournal.push_back("jobs flush"); }
    // Writes the count and leaves the colour array unread, so a test learns nothing here about the
    // colours.
    void RenderGridField(const Vec3&, float, int32_t p_iCount, const uint32_t*) override
    {
        m_rvsJournal.push_back("grid " + std::to_string(p_iCount));
    }

    // A negative id turns into a huge index by the cast, so at() throws for it just as for one
    // past the end.
    TItem* Item(int32_t p_iItem) { return &m_vxItems.at(static_cast<size_t>(p_iItem)); }

    // A reference, not a copy: both recorders append to the same vector, which makes the order of
    // lines the order of calls across the two. The vector must outlive them.
    std::vector<std::string>& m_rvsJournal;
    std::vector<TItem> m_vxItems;
    float m_fLastLife = 0.0f;
    std::vector<std::array<Vec3, 4>> m_vxQuads;
    int32_t m_iFlushes = 0;
};

// Sphere test: visible when the centre lies closer than the distance to the
// eye and not on it. Projection: ten pixels per unit.
class RecDraw : public cln::IObjDebugDraw
{
public:
    explicit RecDraw(std::vector<std::string>& p_rvsJournal) : m_rvsJournal(p_rvsJournal) {}

    void DrawGradientLine(const Vec3& p_krvFrom, const Vec3& p_krvTo, uint32_t p_dwFrom, uint32_t) override
    {
        m_rvsJournal.push_back("line " + At(p_krvFrom) + " " + At(p_krvTo) + " " + Hex(p_dwFrom));
    }
    void DrawOrientedCircle(const Vec3& p_krvCentre, const Vec3&, float p_fRadius, uint32_t p_dwColor) override
    {
        m_rvsJournal.push_back("circle " + At(p_krvCentre) + " " + Num(p_fRadius) + " " + Hex(p_dwColor));
    }
    // The first corner stands for the whole quad in the journal.
    void DrawQuad(const Vec3& p_krvA, const Vec3&, const Vec3&, const Vec3&, uint32_t p_dwColor) override
    {
        m_rvsJournal.push_back("quad " + At(p_krvA) + " " + Hex(p_dwColor));
    }
    void DrawText3D(const char* p_pkText, const Vec3& p_krvPos, uint32_t p_dwColor) override
    {
        m_rvsJournal.push_back("text3d '" + std::string(p_pkText) + "' " + At(p_krvPos) + " " + Hex(p_dwColor));
    }
    void DrawText2D(const char* p_pkText, int32_t p_iX, int32_t p_iY, uint32_t p_dwColor) override
    {
        m_rvsJournal.push_back("text2d '" + std::string(p_pkText) + "' " + std::to_string(p_iX) + "," +
                               std::to_string(p_iY) + " " + Hex(p_dwColor));
    }
    void FlushLines() override { m_rvsJournal.push_back("flush"); }
    // One number carries both answers: 0 means not visible, anything else is the distance. With
    // the eye at the origin, a centre at (3, 4, 0) gives 5 for a limit of 10, but 0 for a limit of
    // 5, as the comparison is strict. The radius is ignored.
    float TestSphereVisible(const Vec3& p_krvCentre, float, float p_fMaxDist) override
    {
        const float fDist = std::sqrt((p_krvCentre.x - m_vEye.x) * (p_krvCentre.x - m_vEye.x) +
                                      (p_krvCentre.y - m_vEye.y) * (p_krvCentre.y - m_vEye.y) +
                                      (p_krvCentre.z - m_vEye.z) * (p_krvCentre.z - m_vEye.z));
        return fDist < p_fMaxDist ? fDist : 0.0f;
    }
    // Height is ignored and no point lies behind the viewer: (2, 3, 7) lands on pixel (20, 30).
    bool Project(const Vec3& p_krvPos, float& po_rfX, float& po_rfY) override
    {
        po_rfX = p_krvPos.x * 10.0f;
        po_rfY = p_krvPos.y * 10.0f;
        return true;
    }

    std::vector<std::string>& m_rvsJournal;
    Vec3 m_vEye;
};

// A description whose parts are named: FindPartByCrc answers by name.
class NamedPartsDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    Vec3 GetBoxOrigin() const override { return Vec3(0.0f, 0.0f, 0.0f); }
    Vec3 GetBoxSize() const override { return Vec3(1.0f, 1.0f, 1.0f); }
    int32_t NumLinkPoints() const override { return 0; }
    uint32_t GetLinkPointId(int32_t) const override { return 0; }
    // Leaves both outputs untouched; NumLinkPoints returns 0, so there is no valid index to ask
    // for.
    void GetLinkPoint(int32_t, Vec3&, Quat&) const override {}
    int32_t NumAnims() const override { return 0; }
    int32_t GetAnimFrames(int32_t) const override { return 0; }
    int32_t NumParts() const override { return static_cast<int32_t>(m_vsParts.size()); }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return cln::TObjAttackZone(); }
    bool HasComponentFlag(uint32_t) const override { return false; }
    // Hashes the names anew on each call, without the closing null and in the case they were
    // written, so the caller's checksum must be made the same way. Of two equal names the first
    // one wins; -1 means no part matches.
    int32_t FindPartByCrc(uint32_t p_dwCrc) const override
    {
        for (size_t i = 0; i < m_vsParts.size(); ++i) {
            if (YCrc32(m_vsParts[i].c_str(), static_cast<int32_t>(m_vsParts[i].size())) == p_dwCrc) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }
    std::vector<std::string> m_vsParts;
};

// Entries of set 0 map to graphic ids 100 + entry.
class DescSource : public cln::IObjDescSource
{
public:
    explicit DescSource(const ZEM::CGfxMgrBase& p_krGfx) : m_krGfx(p_krGfx) {}
    const ZEM::CGfxSetEntry* FindEntry(const YStr& p_krName) const override
    {
        return m_krGfx.GetGraphicSetEntry(p_krName);
    }
    // A handle has the set in its upper and the entry in its lower 16 bits: set 1, entry 2 gives
    // 0x00010002.
    const ZEM::CGfxSetEntry* GetEntry(int32_t p_iSet, int32_t p_iEntry) const override
    {
        return m_krGfx.GetEntryByHandle(
            static_cast<int32_t>(static_cast<uint32_t>(p_iSet) << 16 | static_cast<uint32_t>(p_iEntry)));
    }
    // The set is masked away, so entry 3 gets id 103 in whichever set it lies.
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const override
    {
        return 100 + (p_krEntry.m_hHandle & 0xFFFF);
    }
    const cln::IObjDesc* GetDesc(int32_t p_iGfxID) const override
    {
        auto it = m_xDescs.find(p_iGfxID);
        return it != m_xDescs.end() ? it->second.get() : nullptr;
    }

    const ZEM::CGfxSetEntry* GetEntryByHandle(int32_t p_hHandle) const { return m_krGfx.GetEntryByHandle(p_hHandle); }
    const ZEM::CGfxMgrBase& m_krGfx;
    // Owns the descriptions, keyed by graphic id: the one for entry 2 belongs under 102. Without
    // it GetDesc returns null for that entry.
    std::map<int32_t, std::unique_ptr<cln::IObjDesc>> m_xDescs;
};

// One set file with plain entries of the given aliases, in order.
inline void WriteGfxSets(const std::filesystem::path& p_krRoot, const std::vector<std::string>& p_krvsAliases)
{
    std::vector<uint8_t> viBytes;
    auto xI32 = [&viBytes](int32_t p_iValue) {
        uint8_t aiBytes[4];
        std::memcpy(aiBytes, &p_iValue, 4);
        viBytes.insert(viBytes.end(), aiBytes, aiBytes + 4);
    };
    // The length in front counts the closing null: "SetA" is written as 5, its four letters and a
    // zero byte.
    auto xStr = [&](const std::string& p_krText) {
        xI32(static_cast<int32_t>(p_krText.size() + 1));
        viBytes.insert(viBytes.end(), p_krText.begin(), p_krText.end());
        viBytes.push_back(0);
    };
    xI32(7);
    xI32(8);
    xI32(0);
    xStr("SetA");
    // Has to equal the number of entries written by the loop below, or what follows would be read
    // at the wrong place.
    xI32(static_cast<int32_t>(p_krvsAliases.size()));
    // The manager finds aliases in lower case.
    for (std::string sAlias : p_krvsAliases) {
        // Works on a copy of the alias, so the caller's list keeps its case. The cast to unsigned
        // char is needed because tolower is undefined for negative values.
        for (char& rcChar : sAlias) {
            rcChar = static_cast<char>(std::tolower(static_cast<unsigned char>(rcChar)));
        }
        xStr(sAlias);
        xI32(-1);
        xI32(0);
        xI32(0);
    }
    for (int32_t i = 0; i < 4; ++i) {
        xI32(0);
    }
    std::filesystem::create_directories(p_krRoot / "GSF");
    // Binary mode keeps a byte of value 10 from growing into two on Windows. The unnamed stream
    // closes at the end of the statement, so the bytes are on disk before anyone loads them.
    std::ofstream(p_krRoot / "GSF" / "a.gsf", std::ios::binary)
        .write(reinterpret_cast<const char*>(viBytes.data()), static_cast<std::streamsize>(viBytes.size()));
    std::ofstream(p_krRoot / "GSF" / "_gsfs.txt") << "a.gsf\n";
}

class OvlServices : public objtest::ObjServices
{
public:
    ZEM::CObjClassMgrBase* GetClassMgr() override { return &m_xClasses; }
    // Clearing m_bGfx takes the graphic-set manager away, while GetObjDescs goes on answering.
    ZEM::CGfxMgrBase* GetGfxMgr() override { return m_bGfx ? &m_xGfx : nullptr; }
    const cln::IObjDescSource* GetObjDescs() override { return &m_xDescs; }
    bool GetTerrainBlocks(int32_t& po_riWidth, int32_t& po_riHeight) override
    {
        po_riWidth = m_iBlocks;
        po_riHeight = m_iBlocks;
        return true;
    }

    // A class with that graphic name (empty: none).
    int32_t AddClass(const char* p_pkName, const char* p_pkGfx)
    {
        // RegisterClass gets a raw pointer, so the node is kept here. Through unique_ptr its
        // address stays the same when the vector grows.
        m_vpxNodes.push_back(std::make_unique<ZEM::CClassNode>(ZEM::CClassNode::kiClass, YStr(p_pkName)));
        ZEM::CObjClassData* pxData = m_vpxNodes.back()->MakeClassData();
        pxData->m_sClassName = p_pkName;
        pxData->m_sGfx = p_pkGfx;
        pxData->m_iClassID = m_xClasses.RegisterClass(m_vpxNodes.back().get());
        return pxData->m_iClassID;
    }
    // The graphic-set entries, in order (entry i has graphic id 100 + i).
    void LoadGfx(const std::vector<std::string>& p_krvsAliases)
    {
        // Order matters: the files must exist and the root must be set before the sets are loaded.
        WriteGfxSets(m_xDir.Path(), p_krvsAliases);
        m_xGfx.SetGfxRoot(YStr((m_xDir.Path().generic_string() + "/").c_str()));
        m_xGfx.LoadGraphicSets();
    }

    // Declared before the class table and so destroyed after it; the pointers registered there
    // stay valid as long as the table lives.
    std::vector<std::unique_ptr<ZEM::CClassNode>> m_vpxNodes;
    ZEM::CObjClassMgrBase m_xClasses;
    tltest::CTempDir m_xDir{"overlay-gfx"};
    // Must stay above m_xDescs, which takes a reference to it when built.
    ZEM::CGfxMgrBase m_xGfx;
    DescSource m_xDescs{m_xGfx};
    bool m_bGfx = true;
    // 4 x 4 blocks: 16 x 16 wall tiles.
    int32_t m_iBlocks = 4;
};

struct OverlayBench
{
    OverlayBench()
    {
        m_xMgr.GetOverlays().SetDebris(&m_xDebris);
        m_xMgr.GetOverlays().SetDebugDraw(&m_xDraw);
    }
    // Runs before any member is destroyed, so overlays that still hold icon items can remove them
    // through a living recorder and journal.
    ~OverlayBench() { m_xMgr.GetOverlays().DeleteAll(); }

    // Name and position are set before the manager sees the object. The bench does not delete it;
    // the returned pointer is for the test's use while the manager holds the object.
    CObj* AddObj(uint32_t p_dwType, const Vec3& p_krvPos, const char* p_pkName = "")
    {
        auto* pxObj = new objtest::TestObj(p_dwType);
        pxObj->SetName(YStr(p_pkName));
        pxObj->SetPos(p_krvPos.x, p_krvPos.y, p_krvPos.z);
        m_xMgr.AddObj(pxObj);
        return pxObj;
    }

    // The order of these members counts: the journal comes first because the recorders refer to
    // it, and the manager comes last because it is built on the services.
    std::vector<std::string> m_vsJournal;
    RecDebris m_xDebris{m_vsJournal};
    RecDraw m_xDraw{m_vsJournal};
    OvlServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

}  // namespace ovltest
