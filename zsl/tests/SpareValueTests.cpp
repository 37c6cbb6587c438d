// The context's spare value: a destroyed native result of a built-in value
// class is handed to the next result of that exact class, and only when
// nothing else ever shared it, so no reference or clone of the old value
// ever shows the new one.
#include "zsl/zslBindCall.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr bool kbSpareKept = CVMContext::kbKeepsSpareValues;

// The live vector behind the holder as x, y, z; empty when none.
std::vector<float> SpareLive(CClassInstance* p_pxHolder)
{
    const Vec3* pkValue = ZslLiveValue<CInstVec3>(p_pxHolder);
    return pkValue != nullptr ? std::vector<float>{pkValue->x, pkValue->y, pkValue->z} : std::vector<float>{};
}

// A vector that counts its ends.
class CSpareCountedVec3 : public CInstVec3
{
public:
    CSpareCountedVec3(CZSLProcess* p_pxProcess, int* p_piEnded) : CInstVec3(p_pxProcess, Vec3()), m_piEnded(p_piEnded)
    {
    }
    ~CSpareCountedVec3() override { ++*m_piEnded; }

private:
    int* m_piEnded;
};

class SpareValueTest : public ::testing::Test
{
protected:
    // A native's vector result, as the generated dispatchers make it.
    template <class TInst>
    CClassInstance* Result(const typename TInst::ValueType& p_krValue)
    {
        CVMStack& rxStack = Ctx().m_xStack;
        rxStack.PushDW(0);
        CBindCall xCall(&Ctx(), 0, true);
        xCall.SetBuiltin<TInst>(p_krValue);
        return PointerFromCell<CClassInstance>(rxStack.PopDW());
    }

    CVMContext& Ctx() { return m_xProcess.GetDefCtx(); }

    CZSLProcess m_xProcess;
};

TEST_F(SpareValueTest, ADestroyedResultServesTheNextResultOfItsClassOnly)
{
    CClassInstance* pxFirst = Result<CInstVec3>(Vec3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(Ctx().DeleteInstance(pxFirst));
    // Another class leaves the spare for its own.
    std::unique_ptr<CClassInstance> pxOther(Result<CInstVec2>(Vec2(5.0f, 6.0f)));
    EXPECT_NE(pxOther.get(), pxFirst);
    std::unique_ptr<CClassInstance> pxNext(Result<CInstVec3>(Vec3(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(pxNext.get() == pxFirst, kbSpareKept);
    EXPECT_EQ(SpareLive(pxNext.get()), (std::vector<float>{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(pxNext->m_iFlags, kiInstOwnsStorage);
    EXPECT_TRUE(pxNext->IsUnshared());
    EXPECT_EQ(pxNext->GetData(), static_cast<CInstVec3*>(pxNext.get())->GetValue());
    // Taken, it is no longer the spare.
    EXPECT_EQ(Ctx().TakeSpareValue(typeid(CInstVec3)), nullptr);
}

TEST_F(SpareValueTest, ValuesOthersSharedOrThatAreNotPlainAreFreedNotKept)
{
    CZSLProcess xOtherProcess;
    int iEnded = 0;
    struct SCase
    {
        const char* m_pkName;
        std::function<CClassInstance*()> m_fnMake;
        // What still shows the value after its end: must never show another.
        std::function<CClassInstance*(CClassInstance*)> m_fnWitness;
    };
    const auto fnPlain = [&] { return Result<CInstVec3>(Vec3(1.0f, 2.0f, 3.0f)); };
    const auto fnNone = [](CClassInstance*) -> CClassInstance* { return nullptr; };
    const SCase axCases[] = {
        {"referenced", fnPlain, [](CClassInstance* p) { return CClassInstance::CreateReference(p); }},
        {"cloned", fnPlain, [](CClassInstance* p) { return p->Clone(); }},
        {"borrowed local",
         [&] {
             CClassInstance* pxLocal = fnPlain();
             pxLocal->m_iFlags |= kiInstBorrowed;
             return pxLocal;
         },
         fnNone},
        {"derived class", [&]() -> CClassInstance* { return new CSpareCountedVec3(&m_xProcess, &iEnded); }, fnNone},
        {"other process", [&]() -> CClassInstance* { return new CInstVec3(&xOtherProcess, Vec3()); }, fnNone},
        {"string", [&]() -> CClassInstance* { return new CInstString(&m_xProcess, YStr("s")); }, fnNone},
    };
    for (const SCase& krCase : axCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CClassInstance* pxGone = krCase.m_fnMake();
        std::unique_ptr<CClassInstance> pxWitness(krCase.m_fnWitness(pxGone));
        ASSERT_TRUE(Ctx().DeleteInstance(pxGone));
        for (const std::type_info* pkClass : {&typeid(CInstVec3), &typeid(CSpareCountedVec3), &typeid(CInstString)}) {
            EXPECT_EQ(Ctx().TakeSpareValue(*pkClass), nullptr);
        }
        std::unique_ptr<CClassInstance> pxNext(Result<CInstVec3>(Vec3(7.0f, 8.0f, 9.0f)));
        if (pxWitness != nullptr) {
            EXPECT_TRUE(pxWitness->IsDangling());
            EXPECT_EQ(SpareLive(pxWitness.get()), std::vector<float>{});
        }
        EXPECT_EQ(SpareLive(pxNext.get()), (std::vector<float>{7.0f, 8.0f, 9.0f}));
    }
    EXPECT_EQ(iEnded, 1);
}

}  // namespace
