// The terrain renderer's block build against a plain copy of one block's
// 576 landscape vertices, its visibility walk at far distance 1,000 on
// a 128 x 128-block map against testing every block's box with the same
// distance function, and its pick (IntersectRay) over a visible area of
// 32 x 32 blocks against testing every triangle of those blocks, same run.
#include "benchHarness.h"
#include "veskCore/veskBox.h"
#include "veskCore/veskCamParams.h"
#include "veskCore/veskCamera.h"
#include "veskCore/veskGeometry.h"
#include "veskCore/veskGeometryIntersect.h"
#include "veskCore/veskProjection.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/landscape/veskScapePick.h"
#include "veskGfx/landscape/veskScapeWalk.h"
#include "veskGfx/veskTerrain.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Times three parts of the terrain renderer on one generated map, each against a plain reference:
// building blocks, walking the visible blocks and picking with rays. Building comes first and
// fills the block store that the walk then uses. The pick works on its own fixed square of blocks,
// apart from the walk's result. A last untimed pass checks that the pick and the brute-force
// search find the same points.
constexpr int kiScapeBenchBlocks = 128;
constexpr int kiScapeBenchBuilds = 2000;

// Stands in for the texture pages, so that building a block needs no textures: the lowest bit of a
// tile word picks one of two pages, and every tile gets the same quarter-width rectangle. The page
// count must match the one given to the block store.
class CScapeBenchPages : public Vesk::IScapePages
{
public:
    int32_t GetScapePageCount() const override { return 2; }
    int32_t GetScapeTilePage(uint16_t p_iWord) const override { return p_iWord & 1; }
    void GetScapeTileRect(uint16_t, float (&po_rafRect)[4]) const override
    {
        po_rafRect[0] = 0.0f;
        po_rafRect[1] = 0.0f;
        po_rafRect[2] = 0.25f;
        po_rafRect[3] = 0.25f;
    }
};

// Looks from the middle of the map's width along +y and down: the target lies 600 ahead and 280
// below the eye. The view is built through the camera parameters, so it holds matching view and
// projection matrices.
Vesk::CCameraView ScapeBenchView()
{
    const Vec3 vEye(2048.0f, 1500.0f, 300.0f);
    const Vec3 vAt(2048.0f, 2100.0f, 20.0f);
    Vesk::CCameraParams xCamera;
    xCamera.SetLookAt(vEye, vAt, Vec3(0, 0, 1));
    xCamera.m_fFov = 1.0f;
    xCamera.m_fAspect = 4.0f / 3.0f;
    xCamera.m_fZNear = 1.0f;
    // The far plane lies beyond both distances used later, 1000 for the walk and 1300 for the box
    // test.
    xCamera.m_fZFar = 1500.0f;
    Mat4 xView;
    Mat4 xProjection;
    xCamera.GetMatrices(xView, xProjection);
    Vesk::CCameraView xResult;
    xResult.SetEye(vEye, vAt);
    xResult.Update(Vesk::MatIdentity(), xView, xProjection,
                   Vesk::CViewportArea{0.0f, 0.0f, 1024.0f, 768.0f, 0.0f, 1.0f}, 0.0f);
    return xResult;
}

using Vesk::operator-;

constexpr int kiScapeBenchPickSide = 32;
// Blocks 48 to 79 on both axes, the centre of the 128-block map; at 32 units a block that is 1536
// to 2560 in world units.
constexpr int kiScapeBenchPickFirst = 48;
constexpr int kiScapeBenchRays = 32;

std::vector<Vesk::CVisibleBlock> ScapeBenchPickArea()
{
    std::vector<Vesk::CVisibleBlock> vxVisible;
    for (int y = 0; y < kiScapeBenchPickSide; ++y) {
        for (int x = 0; x < kiScapeBenchPickSide; ++x) {
            // Zeroed first, since only the block coordinates are filled in.
            Vesk::CVisibleBlock xBlock{};
            xBlock.m_iX = static_cast<int16_t>(kiScapeBenchPickFirst + x);
            xBlock.m_iY = static_cast<int16_t>(kiScapeBenchPickFirst + y);
            vxVisible.push_back(xBlock);
        }
    }
    return vxVisible;
}

// Cursor rays from a camera above the area's near edge, looking across it.
std::vector<Vesk::CRay> ScapeBenchRays()
{
    std::vector<Vesk::CRay> vxRays;
    const float fFirst = kiScapeBenchPickFirst * 32.0f;
    for (int i = 0; i < kiScapeBenchRays; ++i) {
        // With fFirst at 1536 the eye is at (2048, 1472, 150), halfway along the near edge and 64
        // in front of it.
        const Vec3 vEye(fFirst + 512.0f, fFirst - 64.0f, 150.0f);
        // The targets run diagonally over the area, from (1536, 1600) for the first ray to (2528,
        // 2344) for the last, so the rays differ in direction and length.
        const Vec3 vAt(fFirst + 32.0f * static_cast<float>(i), fFirst + 64.0f + 24.0f * static_cast<float>(i), 8.0f);
        vxRays.emplace_back(vEye, vAt - vEye);
    }
    return vxRays;
}

// Every triangle of every visible block, the nearest hit in front kept.
bool ScapeBenchBruteHit(const Vesk::CTerrain& p_krTerrain, const std::vector<Vesk::CVisibleBlock>& p_krvxVisible,
                        const Vesk::CRay& p_krRay, Vec3& po_rvHit)
{
    // Negative means no hit so far; the squared distances kept here cannot be negative.
    float fBest = -1.0f;
    for (const Vesk::CVisibleBlock& krBlock : p_krvxVisible) {
        for (int j = 0; j < 16; ++j) {
            for (int i = 0; i < 16; ++i) {
                // A block has 16 by 16 cells of 2 units: cell 5 of block 48 is map cell 773, with
                // its corner at x = 1546.
                const int iX = krBlock.m_iX * 16 + i;
                const int iY = krBlock.m_iY * 16 + j;
                const auto fnPoint = [&](int p_iX, int p_iY) {
                    const float fX = 2.0f * static_cast<float>(p_iX);
                    const float fY = 2.0f * static_cast<float>(p_iY);
                    return Vec3(fX, fY, p_krTerrain.GetHeight(fX, fY, false));
                };
                const Vec3 v00 = fnPoint(iX, iY);
                const Vec3 v10 = fnPoint(iX + 1, iY);
                const Vec3 v01 = fnPoint(iX, iY + 1);
                const Vec3 v11 = fnPoint(iX + 1, iY + 1);
                // The cell is split along the diagonal from v10 to v01, and both triangles share
                // that edge. The points found depend on this split, since the four corners need
                // not lie in one plane.
                for (const Vesk::CTriangle& krTriangle :
                     {Vesk::CTriangle(v00, v10, v01), Vesk::CTriangle(v10, v01, v11)}) {
                    Vec3 vHit;
                    if (!Vesk::IntersectRayTriangle(p_krRay, krTriangle, vHit)) {
                        continue;
                    }
                    const Vec3 vTo = vHit - p_krRay.m_vOrigin;
                    const float fDist = vTo.x * vTo.x + vTo.y * vTo.y + vTo.z * vTo.z;
                    const float fDot = vTo.x * p_krRay.m_vDir.x + vTo.y * p_krRay.m_vDir.y + vTo.z * p_krRay.m_vDir.z;
                    // The dot product drops hits behind the origin. Only its sign counts, so the
                    // ray direction need not have unit length. On equal distances the earlier
                    // triangle stays.
                    if (fDot >= 0.0f && (fBest < 0.0f || fDist < fBest)) {
                        fBest = fDist;
                        po_rvHit = vHit;
                    }
                }
            }
        }
    }
    // On a miss po_rvHit is left as the caller passed it.
    return fBest >= 0.0f;
}

}  // namespace

int main()
{
    Vesk::CTerrain xTerrain;
    xTerrain.InitMap(kiScapeBenchBlocks * 32, kiScapeBenchBlocks * 32, 20.0f);
    for (int y = 0; y < kiScapeBenchBlocks; ++y) {
        for (int x = 0; x < kiScapeBenchBlocks; ++x) {
            // Gives blocks heights from 0 to 10 in a repeating pattern, so the ground is not flat:
            // block (2, 1) gets 17 % 11 = 6.
            xTerrain.AddBlockHeight(x, y, static_cast<float>((x * 7 + y * 3) % 11));
        }
    }
    // The block heights were changed above, so their caches are reset before anything reads them.
    xTerrain.ResetBlockHeightCaches();
    CScapeBenchPages xPages;
    Vesk::CScapeBlockStore xStore;
    xStore.Reset(kiScapeBenchBlocks, kiScapeBenchBlocks);
    xStore.SetPageCount(2);
    // First builds fill the terrain's tile and slope caches, as a running map has.
    for (int i = 0; i < 64; ++i) {
        xStore.BuildBlock(xTerrain, xPages, i % 8, i / 8);
    }
    std::vector<Vesk::SScapeVertex> vxSource(576);
    std::vector<Vesk::SScapeVertex> vxTarget(576);
    bench::Report(
        "BuildBlock x2000", "memcpy 576 vertices", 5,
        [&] {
            for (int i = 0; i < kiScapeBenchBuilds; ++i) {
                // Wraps over the same 64 blocks that were built above: build 67 is block (3, 0)
                // again. No timed build therefore meets a block for the first time.
                xStore.BuildBlock(xTerrain, xPages, i % 8, (i / 8) % 8);
            }
            bench::Keep(xStore.GetBuiltCount());
        },
        [&] {
            for (int i = 0; i < kiScapeBenchBuilds; ++i) {
                // Changing one source vertex per round and reading it back from the target keeps
                // the copy from being optimised away.
                vxSource[static_cast<size_t>(i % 576)].m_fX = static_cast<float>(i);
                std::memcpy(vxTarget.data(), vxSource.data(), sizeof(Vesk::SScapeVertex) * 576);
                bench::Keep(static_cast<long long>(vxTarget[static_cast<size_t>(i % 576)].m_fX));
            }
        });

    const Vesk::CCameraView xView = ScapeBenchView();
    Vesk::CScapeVisibility xWalk;
    xWalk.SetFarDistance(1000.0f, kiScapeBenchBlocks, kiScapeBenchBlocks);
    Vesk::SScapeWalkInput xIn;
    // The input holds a pointer, so xView must outlive every Update that gets it.
    xIn.m_pkView = &xView;
    xIn.m_fFarDistance = 1000.0f;
    // Warm: every block in view built once, as after the first frame.
    xWalk.Update(xTerrain, xPages, xStore, xIn);
    bench::Report(
        "walk far 1000, 128x128 blocks", "box test of every block", 5,
        [&] {
            // View and input are the same in every run, so the terrain is marked as changed before
            // each Update.
            xTerrain.SetChanged(true);
            xWalk.Update(xTerrain, xPages, xStore, xIn);
            bench::Keep(static_cast<long long>(xWalk.GetInMap().size()));
        },
        [&] {
            long long iVisible = 0;
            for (int y = 0; y < kiScapeBenchBlocks; ++y) {
                for (int x = 0; x < kiScapeBenchBlocks; ++x) {
                    Vec3 vOrigin;
                    Vec3 vSize;
                    xTerrain.GetBlockBox(x, y, vOrigin, vSize);
                    // The box is widened by 16 on every side, hence 32 more in size, and made 20
                    // taller.
                    const Vesk::CAABox xBox(Vec3(vOrigin.x - 16.0f, vOrigin.y - 16.0f, vOrigin.z),
                                            Vec3(vSize.x + 32.0f, vSize.y + 32.0f, vSize.z + 20.0f));
                    // A negative distance counts as not visible.
                    iVisible += xView.GetViewDistance(xBox, 1300.0f) >= 0.0f ? 1 : 0;
                }
            }
            bench::Keep(iVisible);
        });

    const std::vector<Vesk::CVisibleBlock> vxArea = ScapeBenchPickArea();
    const std::vector<Vesk::CRay> vxRays = ScapeBenchRays();
    // One result vector serves all picks, the timed ones and the check at the end.
    std::vector<Vec3> vxHits;
    bench::Report(
        "IntersectRay x32, 32x32 visible blocks", "every triangle of the blocks", 3,
        [&] {
            long long iHits = 0;
            for (const Vesk::CRay& krRay : vxRays) {
                // Counts rays that hit, not hits: a ray with three hits still adds 1, as in the
                // reference.
                iHits += Vesk::ScapeIntersectRayAll(xTerrain, vxArea, krRay, vxHits) > 0 ? 1 : 0;
            }
            bench::Keep(iHits);
        },
        [&] {
            long long iHits = 0;
            for (const Vesk::CRay& krRay : vxRays) {
                Vec3 vHit;
                iHits += ScapeBenchBruteHit(xTerrain, vxArea, krRay, vHit) ? 1 : 0;
            }
            bench::Keep(iHits);
        });
    // Both find the same points: the ratio compares equal work.
    int iSame = 0;
    for (const Vesk::CRay& krRay : vxRays) {
        Vec3 vHit;
        const bool bRef = ScapeBenchBruteHit(xTerrain, vxArea, krRay, vHit);
        const bool bOurs = Vesk::ScapeIntersectRayAll(xTerrain, vxArea, krRay, vxHits) > 0;
        // A ray agrees if both sides miss, or if both hit and the pick's first entry lies within
        // 0.01 of the reference's nearest point on each axis. vxHits is read only after both are
        // known to have hit, so it is not empty there.
        const bool bSame = bRef == bOurs && (!bRef || (std::fabs(vHit.x - vxHits[0].x) < 0.01f &&
                                                       std::fabs(vHit.y - vxHits[0].y) < 0.01f &&
                                                       std::fabs(vHit.z - vxHits[0].z) < 0.01f));
        iSame += bSame ? 1 : 0;
    }
    // A mismatch shows in this line alone; the exit code stays 0.
    std::printf("IntersectRay: %d of %d rays give the reference's point\n", iSame, kiScapeBenchRays);
    return 0;
}
