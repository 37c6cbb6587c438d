// Object-change subscriptions against plain loops, same run: Notify with
// 1,000 changed objects and 50 windows, each window following 20 of the
// objects, on a window manager that records what it is sent, against nested
// loops over the same subscription records with one compare each that
// record the same hits.
#include "benchHarness.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "clnObjects/clnSubscriptionMgr.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kiChgObjects = 1000;
constexpr int kiChgWindows = 50;
constexpr int kiChgRounds = 20;

struct SChgHit
{
    uint32_t m_iWindow;
    int32_t m_iHandle;
};

class CChgWindows : public cln::ISubscriptionWindows
{
public:
    bool KnowsWindow(uint32_t p_iWindow) const override { return p_iWindow != 0; }
    void SendMessage(const CEvtPointer& p_krEvt, uint32_t p_iWindow) override
    {
        m_vxHits.push_back({p_iWindow, p_krEvt->GetInt32A()});
    }
    std::vector<SChgHit> m_vxHits;
};

}  // namespace

int main()
{
    cln::IObjServices xServices;
    CObjMgr xMgr(xServices);
    std::vector<CClntHndl> vxHandles;
    for (int i = 0; i < kiChgObjects; ++i) {
        vxHandles.push_back(xMgr.AddObj(new CObj()));
    }
    CChgWindows xWindows;
    xWindows.m_vxHits.reserve(kiChgObjects * 2);
    CSubscriptionMgr xSubs(xWindows);
    // The reference's records: window and handle, in the same order.
    std::vector<SChgHit> vxRecords;
    for (int iWindow = 1; iWindow <= kiChgWindows; ++iWindow) {
        for (int i = iWindow - 1; i < kiChgObjects; i += kiChgWindows) {
            xSubs.SubscribeObjChanges(static_cast<uint32_t>(iWindow), vxHandles[static_cast<size_t>(i)],
                                      CSubscriptionMgr::CT_ObjBase, "");
            vxRecords.push_back({static_cast<uint32_t>(iWindow), vxHandles[static_cast<size_t>(i)].AsInt()});
        }
    }
    std::vector<SChgHit> vxRefHits;
    vxRefHits.reserve(kiChgObjects * 2);

    bench::Report(
        "Notify 1,000 x 50 windows", "nested loops", kiChgRounds,
        [&] {
            xWindows.m_vxHits.clear();
            for (const CClntHndl& krHandle : vxHandles) {
                xSubs.AddObjChange(krHandle, CSubscriptionMgr::CT_ObjBase, 0, nullptr);
            }
            xSubs.Notify();
            bench::Keep(static_cast<long long>(xWindows.m_vxHits.size()));
        },
        [&] {
            vxRefHits.clear();
            for (const CClntHndl& krHandle : vxHandles) {
                for (const SChgHit& krRecord : vxRecords) {
                    if (krRecord.m_iHandle == krHandle.AsInt()) {
                        vxRefHits.push_back(krRecord);
                    }
                }
            }
            bench::Keep(static_cast<long long>(vxRefHits.size()));
        });
    return xWindows.m_vxHits.size() == vxRefHits.size() ? 0 : 1;
}
