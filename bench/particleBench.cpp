// One frame of 5,000 parametric particles (simulation step and expansion
// into screen quads) against a plain loop writing 20,000 vertices of the
// same 32 bytes.
#include "benchHarness.h"
#include "veskGfx/objects/veskParticleParam.h"
#include "veskGfx/veskObjRecords.h"
#include "veskGfx/veskParticleMgr.h"
#include "veskGfx/veskParticleRenderer.h"

#include <cstring>
#include <vector>

using namespace Vesk;

namespace {

// Builds a particle component as raw bytes, opens one source from it in a particle manager and
// times stepping and drawing that source. A made-up clock drives the simulation, and the quads go
// into vectors in place of device buffers. The clock must be set and the source created before the
// first step, and the warm-up must come before the timing. The combined frame is measured first,
// then its two halves against the same plain loop.
constexpr int32_t kiBenchParticles = 5000;
constexpr int32_t kiBenchRounds = 7;

int64_t s_iBenchNowUs = 0;

// Time moves by a fixed 40,000 per reading, so the simulated steps do not depend on how fast the
// machine runs.
int64_t ParticleBenchClock()
{
    s_iBenchNowUs += 40000;
    return s_iBenchNowUs;
}

// Copies the bits unchanged, so floats can sit among the integers and flags of one 32-bit
// parameter array: 1.0f becomes 0x3F800000.
uint32_t BenchF(float p_fValue)
{
    uint32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof iBits);
    return iBits;
}

// A kind-3 record with one 4 x 4 tile variant and 29 parameters: drag,
// gravity, fading, growth, looped frames and a spin.
std::vector<uint8_t> BenchComponent()
{
    std::vector<uint32_t> viParams(29, 0u);
    const float afValues[] = {0.5f, 2.0f, 1.0f, 0.5f, 0.2f, 0.3f};
    for (int32_t i = 0; i < 6; ++i) {
        viParams[static_cast<size_t>(i)] = BenchF(afValues[i]);
    }
    viParams[6] = ParticleFlag::kBall | ParticleFlag::kLoop | ParticleFlag::kFadeAll;
    viParams[7] = viParams[8] = BenchF(0.2f);
    viParams[9] = BenchF(1.0f);
    viParams[11] = BenchF(0.1f);
    viParams[18] = viParams[19] = viParams[20] = 200u;
    viParams[24] = BenchF(1.0f);
    viParams[26] = 255u;
    // Layout: the record, one SVariant, then 29 * 4 = 116 bytes of parameters. Whatever is not
    // written below stays zero.
    std::vector<uint8_t> vBytes(sizeof(SParticleRec) + sizeof(SVariant) + viParams.size() * 4, 0);
    auto* pxRecord = reinterpret_cast<SParticleRec*>(vBytes.data());
    pxRecord->m_xHead.m_iType = ObjType::kParticleSource;
    pxRecord->m_xEmitter.m_iKind = 3;
    pxRecord->m_xEmitter.m_vVector.Put(Vec3(2.0f, -2.0f, 3.0f));
    pxRecord->m_xEmitter.m_iCount = kiBenchParticles;
    uint8_t* pVariant = vBytes.data() + sizeof(SParticleRec);
    const uint8_t aiVariant[9] = {0, 2, 2, 0, 15, 0, 0, 127, 127};
    std::memcpy(pVariant, aiVariant, sizeof aiVariant);
    // The record refers to bytes further on in the same vector, so the vector must not grow from
    // here on.
    pxRecord->m_xTail.m_xVariants.m_xFirst.Set(pVariant);
    pxRecord->m_xTail.m_xVariants.m_iCount = 1;
    std::memcpy(pVariant + sizeof(SVariant), viParams.data(), viParams.size() * 4);
    pxRecord->m_xTail.m_xParams.m_xFirst.Set(pVariant + sizeof(SVariant));
    pxRecord->m_xTail.m_xParams.m_iCount = static_cast<int32_t>(viParams.size());
    // Returning the local vector hands over its heap block instead of copying it, so the addresses
    // set above still hold in the caller.
    return vBytes;
}

// Takes one job at a time: each job starts again at the front of the same two vectors, hence base
// 0, and overwrites the one before. The pointers handed out hold until the next BeginJob.
class CBenchJobs : public IParticleJobs
{
public:
    bool BeginJob(int32_t, uint32_t p_iVerts, uint32_t p_iIndices, SParticleVertex*& po_rpVertices,
                  uint16_t*& po_rpiIndices, int32_t& po_riBase) override
    {
        // Shrinking keeps the capacity, so once the largest job has been seen no further
        // allocation disturbs the timing.
        m_vxVertices.resize(p_iVerts);
        m_viIndices.resize(p_iIndices);
        po_rpVertices = m_vxVertices.data();
        po_rpiIndices = m_viIndices.data();
        po_riBase = 0;
        return true;
    }
    void Commit(uint32_t p_iUnusedVerts, uint32_t) override
    {
        // Vertices asked for less those left unused, for the latest job alone: 20,000 asked for
        // and 400 unused give 19,600.
        m_iWritten = static_cast<int64_t>(m_vxVertices.size() - p_iUnusedVerts);
    }

    std::vector<SParticleVertex> m_vxVertices;
    std::vector<uint16_t> m_viIndices;
    int64_t m_iWritten = 0;
};

}  // namespace

int main()
{
    // Set to 10,000, twice what the source asks for, before the source is created.
    ParticleFrame().m_iLimit = 2 * kiBenchParticles;
    const std::vector<uint8_t> vComponent = BenchComponent();
    CParticleMgr xMgr;
    xMgr.SetClock(&ParticleBenchClock);
    Mat4 xWorld;
    xWorld.SetIdentity();
    const int32_t iHandle = xMgr.AllocHandle();
    // Without a source there is nothing to time, and the GetSource calls below rely on it being
    // there.
    if (!xMgr.AllocComponentSource(iHandle, vComponent.data(), 0, xWorld)) {
        std::printf("particle source not created\n");
        return 1;
    }
    SParticleDraw xDraw;
    xDraw.m_xWorld = xWorld;
    xDraw.m_fViewWidth = 640.0f;
    xDraw.m_fViewHeight = 480.0f;
    xDraw.m_xScreen.SetIdentity();
    xDraw.m_vEye = Vec3(0.0f, 0.0f, -50.0f);
    CBenchJobs xJobs;
    // Warm up until every slot cycles.
    for (int32_t i = 0; i < 60; ++i) {
        xMgr.UpdateSources();
    }
    std::vector<SParticleVertex> vxPlain(4 * kiBenchParticles);
    bench::Report(
        "particles 5,000", "20,000 vertices", kiBenchRounds,
        [&] {
            // Both sides run 20 frames per round, so the ratio reads as that of a single frame.
            for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
                xMgr.UpdateSources();
                RenderParticleSource(*xMgr.GetSource(iHandle), xDraw, xJobs);
                bench::Keep(xJobs.m_iWritten);
            }
        },
        [&] {
            for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
                for (size_t i = 0; i < vxPlain.size(); ++i) {
                    // Cycles through 0 to 255, so the vertices differ: i = 300 gives 44 and a
                    // texture coordinate of 11.
                    const float fX = static_cast<float>(i & 255);
                    vxPlain[i] = {fX, fX + 1.0f, 0.5f, 2.0f, 0xFF808080u, 0xFF000000u, fX * 0.25f, 0.75f};
                }
                bench::Keep(static_cast<long long>(vxPlain[static_cast<size_t>(iFrame)].m_fX));
            }
        });
    // The two halves apart, against the same reference.
    const auto Plain = [&] {
        for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
            for (size_t i = 0; i < vxPlain.size(); ++i) {
                const float fX = static_cast<float>(i & 255);
                vxPlain[i] = {fX, fX + 1.0f, 0.5f, 2.0f, 0xFF808080u, 0xFF000000u, fX * 0.25f, 0.75f};
            }
            bench::Keep(static_cast<long long>(vxPlain[static_cast<size_t>(iFrame)].m_fX));
        }
    };
    bench::Report(
        "  of which the step", "20,000 vertices", kiBenchRounds,
        [&] {
            for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
                xMgr.UpdateSources();
            }
        },
        Plain);
    bench::Report(
        "  of which the quads", "20,000 vertices", kiBenchRounds,
        [&] {
            for (int32_t iFrame = 0; iFrame < 20; ++iFrame) {
                // No step in between, so the same particle state is expanded 20 times.
                RenderParticleSource(*xMgr.GetSource(iHandle), xDraw, xJobs);
                bench::Keep(xJobs.m_iWritten);
            }
        },
        Plain);
    // Shows how many particles were alive at the end; the ratios speak for 5,000 particles only if
    // this is close to that number.
    std::printf("live particles %d of %d\n", xMgr.GetSource(iHandle)->m_iAlive, kiBenchParticles);
    return 0;
}
