// Object movement and animation against their bare parts, same run: 5,000
// walking objects, each on its own path with a looping walk, stepped along
// the path (FollowPath) and animated (AnimateInstance) once per frame; the
// reference evaluates the same paths' position and rotation and the same
// controllers directly.
#include "benchHarness.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "veskLogic/veskAnimCtrl.h"
#include "yem/yFourCC.h"
#include "zem/zemEffectInfo.h"
#include "zem/zemGfxMgrBase.h"
#include "zem/zemVisPath.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

// Measures what the object layer costs on top of the path and controller calculations beneath it.
// main hands each generated path and an equal walk to an object and to two parallel vectors, so
// both sides work on the same input. The stub classes stand in for loaded graphics: the services
// give out the source, and the source gives out one entry and one description. Our side also sets
// the services' game time before each frame. The services must outlive the manager, which is built
// on them and holds the objects until they are deleted at the end.
constexpr int kiObjAnimBenchObjects = 5000;
constexpr int kiObjAnimBenchKeys = 24;
constexpr int kiObjAnimBenchFrames = 20;
constexpr double kfObjAnimBenchFrame = 0.04;

// Answers with fixed values for a model with one part and one animation, without link points,
// attack zones or components, so no file has to be loaded.
class CObjAnimBenchDesc : public cln::IObjDesc
{
public:
    bool IsLoaded() const override { return true; }
    // With the size below, the box reaches from -1 to 1 in x and y and from 0 to 2 in z.
    Vec3 GetBoxOrigin() const override { return Vec3(-1, -1, 0); }
    Vec3 GetBoxSize() const override { return Vec3(2, 2, 2); }
    int32_t NumLinkPoints() const override { return 0; }
    uint32_t GetLinkPointId(int32_t) const override { return 0; }
    void GetLinkPoint(int32_t, Vec3& po_rvPos, Quat& po_rxRot) const override
    {
        po_rvPos = Vec3(0, 0, 0);
        po_rxRot = Quat();
    }
    int32_t NumAnims() const override { return 1; }
    // Matches the 40 that ObjAnimBenchWalk gives its animation.
    int32_t GetAnimFrames(int32_t) const override { return 40; }
    int32_t NumParts() const override { return 1; }
    int32_t NumAttackZones() const override { return 0; }
    cln::TObjAttackZone GetAttackZone(int32_t) const override { return {}; }
    bool HasComponentFlag(uint32_t) const override { return false; }
};

// Returns the same entry and description whatever name or index is asked for. The pointers lead to
// its own members, so they hold only as long as the source lives.
class CObjAnimBenchSource : public cln::IObjDescSource
{
public:
    CObjAnimBenchSource()
    {
        m_xEntry.m_axParts.resize(1);
        m_xEntry.m_axParts[0].m_sName = YStr("walk");
        m_xEntry.m_axFrames.resize(1);
        // Fills the row with -1, then sets only the first value to 0, the index of the single
        // animation the description offers.
        for (int16_t& riValue : m_xEntry.m_axFrames[0].m_aiValues) {
            riValue = -1;
        }
        m_xEntry.m_axFrames[0].m_aiValues[0] = 0;
    }
    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return &m_xEntry; }
    const ZEM::CGfxSetEntry* GetEntry(int32_t, int32_t) const override { return &m_xEntry; }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return 1; }
    const cln::IObjDesc* GetDesc(int32_t) const override { return &m_xDesc; }

    ZEM::CGfxSetEntry m_xEntry;
    CObjAnimBenchDesc m_xDesc;
};

class CObjAnimBenchServices : public cln::IObjServices
{
public:
    const cln::IObjDescSource* GetObjDescs() override { return &m_xSource; }
    double GetGameTime() override { return m_fTime; }
    bool AreAnimSoundsOn() override { return false; }
    // Effects are counted, not started; main passes the count to Keep at the end.
    void StartEffect(CObj*, const ZEM::CEffectInfo&) override { ++m_iEvents; }

    CObjAnimBenchSource m_xSource;
    double m_fTime = 0.0;
    long long m_iEvents = 0;
};

class CObjAnimBenchObj : public CObj
{
public:
    CObjAnimBenchObj() { SetType(CFourCC("CHTR").GetValue()); }
};

// A walk of many short legs that turn, rotation following the motion.
ZEM::CVisualisationPath ObjAnimBenchPath(std::mt19937& p_rxRandom)
{
    std::uniform_real_distribution<float> xStep(-2.0f, 2.0f);
    ZEM::CVisualisationPath xPath;
    xPath.Reset(0.0, true);
    xPath.SetFlags(ZEM::VPF_TURN_WITH_MOTION);
    Vec3 vPos(500.0f + xStep(p_rxRandom) * 100.0f, 500.0f + xStep(p_rxRandom) * 100.0f, 0.0f);
    // The 24 keys lie 0.5 apart, from 0 to 11.5. Each leg adds between 0.5 and 1.5 to x, so two
    // keys never coincide and each leg has a direction to turn to.
    for (int i = 0; i < kiObjAnimBenchKeys; ++i) {
        xPath.AddPosKey(vPos, i * 0.5);
        vPos.x += 1.0f + xStep(p_rxRandom) * 0.25f;
        vPos.y += xStep(p_rxRandom);
    }
    // Comes after the last key, because the end depends on the keys added.
    xPath.CalcEndTime();
    return xPath;
}

Vesk::CAnimCtrl ObjAnimBenchWalk()
{
    Vesk::CAnimCtrl xCtrl;
    xCtrl.SetStartTime(0.0);
    xCtrl.AddBaseAnim(0, 0, 40, Vesk::kiAnimLoop, -1.0, 25.0f);
    return xCtrl;
}

}  // namespace

int main()
{
    CObjAnimBenchServices xServices;
    CObjMgr xMgr(xServices);
    // Fixed, so the 5,000 paths are the same on each run.
    std::mt19937 xRandom(83);
    std::vector<CObj*> vpxObjs;
    std::vector<ZEM::CVisualisationPath> vxPaths;
    std::vector<Vesk::CAnimCtrl> vxCtrls;
    for (int i = 0; i < kiObjAnimBenchObjects; ++i) {
        // Created with new and handed to the manager; DeleteAllObjs at the end clears them, and
        // vpxObjs only borrows the pointers.
        auto* pxObj = new CObjAnimBenchObj();
        xMgr.AddObj(pxObj);
        pxObj->SetSrvHandle(i + 1);
        pxObj->SetGraphicSetEntry(0, 0);
        // One path goes to the object and to vxPaths. Generating it twice would draw new random
        // numbers and give the two sides different walks.
        const ZEM::CVisualisationPath xPath = ObjAnimBenchPath(xRandom);
        pxObj->MergePath(xPath);
        pxObj->ApplyServerAnim(ObjAnimBenchWalk());
        vpxObjs.push_back(pxObj);
        vxPaths.push_back(xPath);
        vxCtrls.push_back(ObjAnimBenchWalk());
    }
    // Both sides walk the same frames; the objects' cached frame step is
    // defeated by moving every run on in time.
    double fOursStart = 0.0;
    // Each side has its own start time, so both pass through the same series of times in whatever
    // order they are called.
    double fRefStart = 0.0;
    bench::Report(
        "FollowPath+AnimateInstance", "GetPos/GetRot/Evaluate", 5,
        [&] {
            for (int iFrame = 0; iFrame < kiObjAnimBenchFrames; ++iFrame) {
                const double fTime = fOursStart + iFrame * kfObjAnimBenchFrame;
                // Set along with the argument of FollowPath, so code that asks the services for
                // the time sees the same frame.
                xServices.m_fTime = fTime;
                for (CObj* pxObj : vpxObjs) {
                    pxObj->FollowPath(fTime);
                    bench::Keep(pxObj->AnimateInstance(fTime));
                }
            }
            // Starts run 0, 1, up to 9 and then 0 again. The latest frame is at 9 + 19 * 0.04 =
            // 9.76, before the path's last key at 11.5.
            fOursStart = std::fmod(fOursStart + 1.0, 10.0);
        },
        [&] {
            // Stays empty: the reference evaluates the controller without earlier blend results.
            DynArray<Vesk::CBlendResult> vxNoResults;
            for (int iFrame = 0; iFrame < kiObjAnimBenchFrames; ++iFrame) {
                const double fTime = fRefStart + iFrame * kfObjAnimBenchFrame;
                for (size_t i = 0; i < vxPaths.size(); ++i) {
                    Vec3 vPos;
                    Quat xRot;
                    // The && skips GetRot when GetPos fails, so xRot then keeps its initial value.
                    bench::Keep(vxPaths[i].GetPos(fTime, vPos) && vxPaths[i].GetRot(fTime, 0.3f, xRot));
                    int32_t iAnim = -1;
                    int32_t iFrameOut = -1;
                    int32_t iEntry = -1;
                    (void)vxCtrls[i].Evaluate(1, iAnim, vxNoResults, iFrameOut, fTime + 0.001, iEntry);
                    // Mixes the frame, position and rotation into one kept value, so the compiler
                    // can't drop the calculations as unused.
                    bench::Keep(iFrameOut + static_cast<long long>(vPos.x + xRot.w));
                }
            }
            fRefStart = std::fmod(fRefStart + 1.0, 10.0);
        });
    bench::Keep(xServices.m_iEvents);
    xMgr.DeleteAllObjs();
    return 0;
}
