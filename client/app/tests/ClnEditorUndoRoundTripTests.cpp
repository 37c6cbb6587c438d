// The editor's undo entries against the level's bytes: a whole-map copy
// gives back every sample and cell byte after height and material strokes,
// and repeating the strokes gives the first edit's bytes again; object
// copies, applied by a small server double, give back the records' written
// form after position, rotation and owner commands.
#include "editor/clnEditorCmds.h"
#include "editor/clnScapeMgrLE.h"
#include "editor/clnUndoEntries.h"
#include "testing/tlByteStream.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yArc.h"
#include "zem/zemCmdObj.h"
#include "zem/zemCmdTable.h"
#include "zem/zemObjBase.h"
#include "ClnTerrainLandscape.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using RTLandscape = cln_test::CTerrainLandscape;

class RTNoSender final : public cln::IScapeCmdSender
{
public:
    bool SendToServer(const CEvtPointer&) override { return true; }
};

struct RTLevelBytes
{
    std::vector<uint16_t> m_viSamples;
    std::vector<uint8_t> m_viCells;
    bool operator==(const RTLevelBytes& p_krOther) const
    {
        return m_viSamples == p_krOther.m_viSamples && m_viCells == p_krOther.m_viCells;
    }
};

RTLevelBytes RTBytes(const Vesk::CTerrain& p_krTerrain)
{
    return {p_krTerrain.GetSamples(), p_krTerrain.GetCellBytes()};
}

// Every sample a random height, every cell a random class.
void RTGenerate(Vesk::CTerrain& p_rxTerrain)
{
    // The fixed seed makes the standard generator give the same numbers on each run, so a failing
    // byte can be found again. Heights are drawn first and classes after them from the same
    // sequence; changing either loop changes the whole level.
    std::mt19937 xRandom(7);
    for (int32_t iBY = 0; iBY < p_rxTerrain.GetHeightBlocks(); ++iBY) {
        for (int32_t iBX = 0; iBX < p_rxTerrain.GetWidthBlocks(); ++iBX) {
            for (int32_t i = 0; i < 256; ++i) {
                // The low four bits of i are the column and the next four the row inside a 16 x 16
                // block: i = 37 gives column 5, row 2. Heights run from 0 to 7999 / 64 =
                // 124.984375 in steps of 1/64, which a float holds exactly.
                p_rxTerrain.SetSampleHeight(iBX, iBY, i & 15, i >> 4, static_cast<float>(xRandom() % 8000) / 64.0f);
            }
        }
    }
    // One class for each 4 x 4 square. For a width of 192 and a height of 128 that is 48 * 128 / 4
    // = 1536 entries, or 48 x 32; the left-to-right integer division is exact only while both
    // sizes are multiples of 4.
    std::vector<uint8_t> viClasses(static_cast<size_t>(p_rxTerrain.GetWidth() / 4 * p_rxTerrain.GetHeight() / 4));
    for (uint8_t& riClass : viClasses) {
        riClass = static_cast<uint8_t>(xRandom() % 8);
    }
    p_rxTerrain.SetCellClasses(static_cast<float>(p_rxTerrain.GetWidth()) * 0.5f,
                               static_cast<float>(p_rxTerrain.GetHeight()) * 0.5f, viClasses.data(),
                               p_rxTerrain.GetWidth() / 4, p_rxTerrain.GetHeight() / 4);
}

TEST(EditorUndoRoundTrip, TerrainCopyGivesBackEverySampleAndCell)
{
    RTLandscape xLandscape;
    RTNoSender xSender;
    cln::CScapeMgrLE xMgr(xLandscape, {YStr("data"), YStr("tmp/")}, nullptr, nullptr);
    xMgr.SetSender(&xSender);
    Vesk::CTerrain& rxTerrain = xLandscape.m_xTerrain;
    ASSERT_TRUE(rxTerrain.InitMap(192, 128, 0.0f));
    RTGenerate(rxTerrain);
    const RTLevelBytes xOriginal = RTBytes(rxTerrain);

    ZEM::CScapeHeightBrush xHeight;
    xHeight.Resize(9, 7);
    xHeight.FillRect(0, 0, 9, 7, 3.0f);
    ZEM::CScapeMaterialBrush xMaterial(1, 3, 2);  // 16-unit cells
    xMaterial.FillRect(0, 0, 3, 2, 6);
    const auto fnStrokes = [&]() {
        EXPECT_TRUE(xMgr.SetHeightBrush(0, 50.0f, 40.0f, xHeight));
        EXPECT_TRUE(xMgr.SetMaterialBrush(120.0f, 64.0f, xMaterial));
    };

    // The entry has no separate capture call, so it must be built before the first stroke: Undo
    // gives back the level as it was here.
    cln::CScapeUndoEntry xEntry(xMgr);
    fnStrokes();
    const RTLevelBytes xEdited = RTBytes(rxTerrain);
    // If the strokes changed nothing, the undo check below would pass without proving anything, so
    // the test stops here.
    ASSERT_FALSE(xEdited == xOriginal);
    xEntry.Undo();
    EXPECT_TRUE(RTBytes(rxTerrain) == xOriginal);
    // The same strokes on the restored level must give the same bytes, so anything the undo failed
    // to put back under the brushes can show up here too.
    fnStrokes();
    EXPECT_TRUE(RTBytes(rxTerrain) == xEdited);
}

// A record with a settable id.
class RTRecord final : public ZEM::CObjBase
{
public:
    // The id fills the first byte and the initializer zeroes those after 0x22, so two records
    // differ in their first byte only.
    explicit RTRecord(uint8_t p_iId)
    {
        uint8_t aiBytes[CGuid::kiBytes] = {p_iId, 0x11, 0x22};
        std::memcpy(&m_xGuid, aiBytes, sizeof aiBytes);
    }
};

std::vector<uint8_t> RTWritten(ZEM::CObjBase& p_rxRecord)
{
    // The stream is declared before the archive that writes into it, so it outlives the archive,
    // and the archive is closed before the bytes are taken.
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    EXPECT_TRUE(p_rxRecord.DoYArcCmd(xArc));
    xArc.Close();
    return xStream.m_viBytes;
}

// Applies "SGObjCmd" 7, 8, 9 and 18 to its records, as the server would.
class RTServer final : public cln::IScapeCmdSender
{
public:
    // Each case reads the message into locals first and calls Apply only if that worked, so an
    // unreadable message changes no record. False means an unread message, an unknown guid or
    // another command number.
    bool SendToServer(const CEvtPointer& p_krMsg) override
    {
        CGuid xGuid;
        Vec3 vPos;
        Quat xRot;
        int32_t iOwner = 0;
        switch (ZEM::GetCmdNumber(*p_krMsg)) {
        case ZEM::kiSGObjMove:
            return ZEM::ReadSGObjCmd7(*p_krMsg, xGuid, vPos) &&
                   Apply(xGuid, [&](RTRecord& r) { r.SetPos(vPos.x, vPos.y, vPos.z); });
        case ZEM::kiSGObjRotate:
            return ZEM::ReadSGObjCmd8(*p_krMsg, xGuid, xRot) &&
                   Apply(xGuid, [&](RTRecord& r) { r.SetRot(xRot.x, xRot.y, xRot.z, xRot.w); });
        case ZEM::kiSGObjSetOwner:
            return ZEM::ReadSGObjCmd9(*p_krMsg, xGuid, iOwner) &&
                   Apply(xGuid, [&](RTRecord& r) { r.SetOwner(iOwner); });
        case ZEM::kiSGObjCommandForm: {
            // The target's guid is known only after reading, so the first read goes into a scratch
            // record. Once Apply has found the owner of that guid, the same message is read again
            // into the real record.
            RTRecord xScratch(0);
            return ZEM::ReadSGObjCmd18(*p_krMsg, xGuid, xScratch) &&
                   Apply(xGuid, [&](RTRecord& r) { ZEM::ReadSGObjCmd18(*p_krMsg, xGuid, r); });
        }
        default:
            return false;
        }
    }
    template <class F>
    bool Apply(const CGuid& p_krGuid, F p_fnApply)
    {
        for (RTRecord* pxRecord : m_vpxRecords) {
            if (pxRecord->GetGuid() == p_krGuid) {
                p_fnApply(*pxRecord);
                return true;
            }
        }
        return false;
    }
    // Not owned: the test's records are declared before the server and so outlive it.
    std::vector<RTRecord*> m_vpxRecords;
};

// Finds no object and marks none. The commands in the test must still succeed, since they name
// their records by guid.
class RTNoObjects final : public cln::IEditorObjects
{
public:
    bool GetGuid(CClntHndl, CGuid&) const override { return false; }
    bool MarkAttribsChanged(const CGuid&) override { return false; }
};

TEST(EditorUndoRoundTrip, ObjectCopiesGiveBackTheRecordsWrittenForm)
{
    RTRecord xA(1);
    RTRecord xB(2);
    xA.SetPos(10.0f, 20.0f, 3.0f);
    xB.SetOwner(4);
    xB.SetName(YStr("gate"));
    RTServer xServer;
    xServer.m_vpxRecords = {&xA, &xB};
    RTNoObjects xObjects;
    cln::CEditorCmds xCmds(&xServer, xObjects);
    const std::vector<uint8_t> viOriginalA = RTWritten(xA);
    const std::vector<uint8_t> viOriginalB = RTWritten(xB);

    // The null pointer in the middle must be skipped: three entries in the list, two copies held.
    cln::CObjUndoEntry xEntry(&xServer, {&xA, nullptr, &xB});
    EXPECT_EQ(xEntry.NumCopies(), 2);
    const auto fnEdit = [&]() {
        // The command reaches xServer, which changes the record before the call returns, so the
        // written form can be taken straight after the edits.
        EXPECT_TRUE(xCmds.SetPos(xA.GetGuid(), Vec3(1.0f, 2.0f, 3.0f)));
        EXPECT_TRUE(xCmds.SetRot(xB.GetGuid(), Quat(0.0f, 0.0f, 0.7071f, 0.7071f)));
        EXPECT_TRUE(xCmds.SetOwner(xB.GetGuid(), 6));
    };
    fnEdit();
    const std::vector<uint8_t> viEditedA = RTWritten(xA);
    const std::vector<uint8_t> viEditedB = RTWritten(xB);
    // Both records must differ from their originals, or the undo check would prove nothing for the
    // unchanged one.
    ASSERT_NE(viEditedA, viOriginalA);
    ASSERT_NE(viEditedB, viOriginalB);

    xEntry.Undo();
    EXPECT_EQ(RTWritten(xA), viOriginalA);
    EXPECT_EQ(RTWritten(xB), viOriginalB);
    fnEdit();
    EXPECT_EQ(RTWritten(xA), viEditedA);
    EXPECT_EQ(RTWritten(xB), viEditedB);
}

}  // namespace
