// The fog of war against plain memory work on the same data, same run:
// reading a whole 512 x 512 update record against a memcpy of its bytes;
// 300 sight circles plus a fade step against one std::transform over the
// fade grid; the puffs of 200 tiles against a loop writing as many quads.
#include "benchHarness.h"
#include "qor/qorMemChannel.h"
#include "veskGfx/veskFOWMap.h"
#include "veskGfx/effects/veskFOWPuffs.h"
#include "veskGfx/veskFOWUpdate.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Vesk;

namespace {

// Runs three separate comparisons, each with its own map and its own reference loop. The record
// test writes one update into a memory channel and then reads those bytes again and again; the
// sight test stamps circles and steps the fade; the puff test turns tile records into puffs and
// the puffs into quads. Inputs are made before the timing starts, with a fixed seed where they are
// random, so both sides meet the same data on every run.
constexpr int32_t kiFowBenchSize = 512;

void BenchWholeRecord()
{
    CFOWMap xMap;
    xMap.Init(kiFowBenchSize, kiFowBenchSize);
    CMemChannel xChannel;
    YArc xWriter;
    xWriter.OpenWrite(&xChannel);
    CFOWUpdate* pxUpdate = xMap.CreateUpdate();
    // The flag goes on before DoYArc, so that the record is written as a whole grid.
    pxUpdate->SetFlags(CFOWUpdate::kiWholeGrid);
    pxUpdate->DoYArc(xWriter);
    pxUpdate->Release();
    std::vector<uint8_t> viRecord(static_cast<size_t>(xChannel.GetSize()));
    // Writing left the channel's position at the end, so it goes back to the start before the
    // bytes are read out.
    xChannel.Seek(0);
    xChannel.Read(viRecord.data(), static_cast<int32_t>(viRecord.size()));
    std::vector<uint8_t> viCopy(viRecord.size());
    bench::Report(
        "FOW whole record read", "memcpy", 20,
        [&] {
            CMemChannel xIn;
            xIn.SetData(static_cast<int32_t>(viRecord.size()), viRecord.data());
            YArc xArc;
            xArc.OpenRead(&xIn);
            CFOWUpdate* pxRead = xMap.CreateUpdate();
            bench::Keep(pxRead->DoYArc(xArc) ? 1 : 0);
            pxRead->Release();
        },
        [&] {
            // The channel is set up here although memcpy does not use it: the other side needs
            // one, and so its cost falls on both.
            CMemChannel xIn;
            xIn.SetData(static_cast<int32_t>(viRecord.size()), viRecord.data());
            std::memcpy(viCopy.data(), viRecord.data(), viRecord.size());
            bench::Keep(viCopy[viCopy.size() / 2]);
        });
}

void BenchSightAndFade()
{
    CFOWMap xMap;
    xMap.Init(kiFowBenchSize, kiFowBenchSize);
    std::mt19937 xGen(5);
    // Positions run from 0 to 512 * 16 = 8192 on both axes.
    std::uniform_real_distribution<float> xCoord(0.0f, kiFowBenchSize * 16.0f);
    std::vector<std::pair<float, float>> vxUnits(300);
    for (auto& rxUnit : vxUnits) {
        rxUnit = {xCoord(xGen), xCoord(xGen)};
    }
    std::vector<uint8_t> viFade(xMap.GetFadeGrid().size(), 7);
    bench::Report(
        "FOW 300 circles + fade", "std::transform", 50,
        [&] {
            // Clearing, stamping the 300 circles and then fading is one update. The clear comes
            // first so that circles do not pile up from one run to the next.
            CFOWLayer& rxLayer = *xMap.GetLayer(0);
            rxLayer.ClearVisible();
            for (const auto& rxUnit : vxUnits) {
                rxLayer.SetCircle(120.0f, rxUnit.first, rxUnit.second, 3);
            }
            xMap.UpdateFade(6, 2);
            bench::Keep(xMap.GetFadeGrid()[1000]);
        },
        [&] {
            std::transform(viFade.begin(), viFade.end(), viFade.begin(),
                           [](uint8_t v) { return static_cast<uint8_t>(v > 2 ? v - 2 : 0); });
            bench::Keep(viFade[1000]);
        });
}

void BenchPuffs()
{
    CFOWMap xMap;
    xMap.Init(64, 64);
    CFOWPuffField xField;
    xField.BuildSamples(32, 32, [](float p_fX, float p_fY) { return 20.0f + 0.01f * p_fX + 0.02f * p_fY; });
    std::vector<uint8_t> viTiles(200 * CFOWPuffField::kiTileRecordBytes, 0);
    for (int16_t i = 0; i < 200; ++i) {
        // Lays the 200 tiles out as 20 columns by 10 rows: tile 45 lands at (5, 2).
        const int16_t aiPos[2] = {static_cast<int16_t>(i % 20), static_cast<int16_t>(i / 20)};
        // The position is two 16-bit numbers from byte 2 of the record; the other bytes stay zero.
        // memcpy avoids writing through a misaligned pointer.
        std::memcpy(&viTiles[static_cast<size_t>(i) * CFOWPuffField::kiTileRecordBytes + 2], aiPos, sizeof aiPos);
    }
    const SFOWCamera xCamera{Vec3(320, 100, 300), Vec3(320, 300, 0), Vec3(0, 0.83f, 0.55f)};
    std::vector<SFOWPuffVertex> vxVertices;
    std::vector<uint32_t> viIndices;
    // A first build outside the timing, to learn the puff count. Its arguments have to match those
    // of the timed Build, or the plain loop would write a different number of quads.
    xField.Build(xMap, viTiles.data(), 200, xCamera.m_vEye, 500.0f);
    const size_t iPuffs = xField.GetPuffs().size();
    std::vector<SFOWPuffVertex> vxPlain(iPuffs * 4);
    std::vector<uint32_t> viPlain(iPuffs * 6);
    bench::Report(
        "FOW puffs of 200 tiles", "quad loop", 50,
        [&] {
            xField.Build(xMap, viTiles.data(), 200, xCamera.m_vEye, 500.0f);
            // Works on the puffs that Build has just left in the field, so it has to come second.
            xField.BuildQuads(xCamera, 12.5, 0xFFC0C0D0u, vxVertices, viIndices);
            bench::Keep(static_cast<long long>(vxVertices.size()));
        },
        [&] {
            for (size_t i = 0; i < iPuffs; ++i) {
                for (uint32_t c = 0; c < 4; ++c) {
                    vxPlain[i * 4 + c] = {
                        static_cast<float>(i), static_cast<float>(c), 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.25f * c, 0.5f};
                }
                const uint32_t iBase = static_cast<uint32_t>(i * 4);
                // Two triangles sharing the edge from corner 0 to corner 3: (0, 1, 3) and (0, 3,
                // 2). For the second puff iBase is 4, which gives 4, 5, 7, 4, 7, 6.
                const uint32_t aiTri[6] = {iBase, iBase + 1, iBase + 3, iBase, iBase + 3, iBase + 2};
                std::memcpy(&viPlain[i * 6], aiTri, sizeof aiTri);
            }
            bench::Keep(static_cast<long long>(viPlain[iPuffs * 3]));
        });
    std::printf("(%zu puffs)\n", iPuffs);
}

}  // namespace

int main()
{
    BenchWholeRecord();
    BenchSightAndFade();
    BenchPuffs();
    return 0;
}
