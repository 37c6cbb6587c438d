// The method tables of the vector, matrix, rect, point, colour and procref
// types run natively: every row with its declared result, and the cases
// where bits, bounds and object lifetimes matter.
#include "zsl/zslBuiltinMethods.h"
#include "zsl/zslInstProcRef.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslTestInstance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Goes into the result cell before a call, so a method that writes no result can be told from one
// that does. A method whose real result happened to equal this number would look as if it had
// written nothing.
constexpr VMCell kiSentinel = 0x5EED;

VMCell R(float p_fValue)
{
    return CellFromFloat(p_fValue);
}

VMCell I(int32_t p_iValue)
{
    return CellFromInt(p_iValue);
}

// The sixteen floats are copied as they come, so they must be listed in the order in which the
// matrix stores its elements. The copy takes its length from the destination array, which must
// therefore be no larger than the source.
Mat4 Mat4Of(const float (&p_kafRows)[16])
{
    Mat4 xResult;
    std::memcpy(xResult.m, p_kafRows, sizeof xResult.m);
    return xResult;
}

class BuiltinMethod : public ::testing::Test
{
protected:
    // With exceptions off, a failing call returns to the test and leaves its code in the monitor,
    // where TakeError picks it up.
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    // Reads the last error and clears it in one go. Without the reset, the code of one failed call
    // would still be there at the next check, and a second expected error would prove nothing.
    int32_t TakeError()
    {
        const int32_t iCode = m_xProcess.GetMonitor().m_iLastVMError;
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        return iCode;
    }

    // An argument instance that lives as long as the test.
    template <class TInst, class... TArgs>
    VMCell Arg(TArgs&&... p_rxArgs)
    {
        // The cell carries a bare pointer, so the fixture has to keep the instance. When the
        // vector grows it moves the unique_ptrs but not the instances they own, so cells handed
        // out earlier stay valid.
        m_vpxArgs.push_back(std::make_unique<TInst>(&m_xProcess, std::forward<TArgs>(p_rxArgs)...));
        return CellFromPointer(m_vpxArgs.back().get());
    }

    // Calls the method of that signature on the receiver with the arguments
    // (first one first); returns the result cell, kiSentinel if untouched.
    // po_pbServed: what CallMethod answered (checked true when null).
    VMCell Run(CClassInstance& p_rxSelf, const char* p_pkSignature, const std::vector<VMCell>& p_kviArgs,
               bool* po_pbServed = nullptr)
    {
        const CBuiltinMethodSig* pkSig = FindBuiltinMethod(p_rxSelf.m_iTypeId, p_pkSignature);
        EXPECT_NE(pkSig, nullptr) << p_pkSignature;
        // EXPECT_NE does not leave the function, so an unknown signature goes on with index -1
        // instead of reading through a null row.
        return RunIndex(p_rxSelf, pkSig != nullptr ? pkSig->m_iIndex : -1, p_kviArgs, po_pbServed);
    }

    // Builds the call frame by hand: the result cell lowest, then the arguments in reverse, which
    // leaves the first one on top. For the arguments {a, b} the stack reads sentinel, b, a and its
    // height is 3. The height is compared with the argument count plus one, so the stack must be
    // empty on entry.
    VMCell RunIndex(CClassInstance& p_rxSelf, int32_t p_iIndex, const std::vector<VMCell>& p_kviArgs,
                    bool* po_pbServed = nullptr)
    {
        CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
        rxStack.PushDW(kiSentinel);
        for (auto it = p_kviArgs.rbegin(); it != p_kviArgs.rend(); ++it) {
            rxStack.PushDW(*it);
        }
        // The answer says whether the index is served, not whether the call succeeded. A refused
        // argument still counts as served and shows up as an error code.
        const bool bServed = p_rxSelf.CallMethod(p_iIndex, &m_xProcess.GetDefCtx());
        if (po_pbServed != nullptr) {
            *po_pbServed = bServed;
        } else {
            EXPECT_TRUE(bServed) << p_iIndex;
        }
        EXPECT_EQ(rxStack.GetTop(), static_cast<int32_t>(p_kviArgs.size()) + 1) << "a dispatcher never pops";
        m_viArgsAfter.assign(rxStack.GetCells() + 1, rxStack.GetCells() + rxStack.GetTop());
        // Dropping the arguments uncovers the result cell for the pop and leaves the stack empty
        // for the next call.
        rxStack.Drop(static_cast<int32_t>(p_kviArgs.size()));
        return rxStack.PopDW();
    }

    // The value of a new owning instance in the result cell, which is freed.
    template <class TInst>
    typename TInst::ValueType TakeNew(VMCell p_iCell)
    {
        // Takes ownership, so the cell must hold a new instance that nothing else owns. The
        // address of a receiver must not come here, as it would be deleted while the test still
        // uses it.
        std::unique_ptr<CClassInstance> pxNew(PointerFromCell<CClassInstance>(p_iCell));
        const TInst* pkNew = dynamic_cast<const TInst*>(pxNew.get());
        // The flags are compared as a whole, so a borrowed or reference bit next to the owning one
        // fails as well.
        EXPECT_TRUE(pkNew != nullptr && pkNew->m_iFlags == kiInstOwnsStorage && pkNew->m_pxProcess == &m_xProcess);
        // The value is copied into the return value before pxNew frees the instance. After a type
        // mismatch a default value is returned, so the failure is reported without a null pointer
        // being read.
        return pkNew != nullptr ? *pkNew->GetValue() : typename TInst::ValueType();
    }

    // Declared ahead of the arguments and therefore destroyed after them: the instances in
    // m_vpxArgs were built with a pointer to this process.
    CZSLProcess m_xProcess;
    std::vector<std::unique_ptr<CClassInstance>> m_vpxArgs;
    std::vector<VMCell> m_viArgsAfter;  // the argument cells after a call, last one first
};

// ---- every row ----

std::unique_ptr<CClassInstance> NewValueOf(int32_t p_iType, CZSLProcess* p_pxProcess)
{
    // The values give the methods something to work on: the vectors are not zero, and the string
    // holds four numbers, enough to fill a rect or a colour through FromString. Array has no case
    // and yields null.
    switch (p_iType) {
    case kiTypeVec2:
        return std::make_unique<CInstVec2>(p_pxProcess, Vec2(3.0f, 4.0f));
    case kiTypeVec3:
        return std::make_unique<CInstVec3>(p_pxProcess, Vec3(1.0f, 2.0f, 2.0f));
    case kiTypeVec4:
        return std::make_unique<CInstVec4>(p_pxProcess, Vec4(1.0f, 0.0f, 0.0f, 0.0f));
    case kiTypeMat2:
        return std::make_unique<CInstMat2>(p_pxProcess);
    case kiTypeMat3:
        return std::make_unique<CInstMat3>(p_pxProcess);
    case kiTypeMat4:
        return std::make_unique<CInstMat4>(p_pxProcess);
    case kiTypeString:
        return std::make_unique<CInstString>(p_pxProcess, YStr("1 2 3 4"));
    case kiTypeRect:
        return std::make_unique<CInstRect>(p_pxProcess, YRct(0, 0, 4, 4));
    case kiTypePoint:
        return std::make_unique<CInstPoint>(p_pxProcess, YPnt(1, 1));
    case kiTypeColor:
        return std::make_unique<CInstColor>(p_pxProcess);
    case kiTypeProcRef:
        return std::make_unique<CInstProcRef>(p_pxProcess);
    default:
        return nullptr;
    }
}

// Turns one argument name of a signature into its type id. The position in the list is the
// distance from kiTypeVec2, so the names must stand in the order of the ids: "rect" is at position
// 7 and gives kiTypeVec2 + 7. A new type has to be added at its place and the loop bound raised
// with it.
int32_t TypeOfName(const std::string& p_krName)
{
    static const char* const kapkNames[] = {"vec2",   "vec3", "vec4",  "mat2",  "mat3",  "mat4",
                                            "string", "rect", "point", "color", "array", "procref"};
    for (int32_t i = 0; i < 12; ++i) {
        if (p_krName == kapkNames[i]) {
            return kiTypeVec2 + i;
        }
    }
    // Any word that is neither in the list nor "real" counts as an int, so a misspelt type name in
    // a table is not noticed here.
    return p_krName == "real" ? kiTypeReal : kiTypeInt;
}

// Walks the tables themselves, so a new row is covered without touching the test. Arguments are
// made from the signature text, and the result cell is then judged by the kind of result the row
// declares.
TEST_F(BuiltinMethod, EveryRowRunsWithItsDeclaredResult)
{
    for (int32_t iType = kiTypeVec2; iType <= kiTypeProcRef; ++iType) {
        // NewValueOf has no array to offer, so an array receiver would be a null pointer further
        // down.
        if (iType == kiTypeString || iType == kiTypeArray) {
            continue;
        }
        int32_t iRow = 0;
        // The loop ends at the first missing row and leaves iRow at the number of rows, which the
        // checks after it rely on.
        for (const CBuiltinMethodSig* pkSig = GetBuiltinMethod(iType, iRow); pkSig != nullptr;
             pkSig = GetBuiltinMethod(iType, ++iRow)) {
            SCOPED_TRACE(std::to_string(iType) + " " + pkSig->m_pkSignature);
            EXPECT_EQ(pkSig->m_iIndex, iRow + 2) << "rows are numbered from 2 without gaps";
            // Compares addresses, not texts: the lookup must lead back to this very row. If two
            // rows shared a signature, at least one of them would fail here.
            EXPECT_EQ(FindBuiltinMethod(iType, pkSig->m_pkSignature), pkSig) << "signatures are unique";
            // A fresh procref has no target to call, so this row could not end without an error.
            // The procref tests further down make calls with and without a target.
            if (iType == kiTypeProcRef && std::strcmp(pkSig->m_pkSignature, "Call") == 0) {
                continue;
            }
            std::vector<VMCell> viArgs;
            std::string sRest = pkSig->m_pkSignature;
            // Each round cuts the text behind the next '@' and reads up to the one after it.
            // "Set@int@int@real" gives int, int, real; for the last name find returns npos and
            // substr takes the rest. A signature without '@' gives no arguments.
            for (size_t iAt = sRest.find('@'); iAt != std::string::npos; iAt = sRest.find('@')) {
                sRest = sRest.substr(iAt + 1);
                const int32_t iArgType = TypeOfName(sRest.substr(0, sRest.find('@')));
                if (iArgType == kiTypeInt || iArgType == kiTypeReal) {
                    // 1 is a valid row and column even in a 2x2 matrix, so element access stays
                    // inside the bounds, and 0.5 keeps divisions away from zero.
                    viArgs.push_back(iArgType == kiTypeInt ? I(1) : R(0.5f));
                } else {
                    m_vpxArgs.push_back(NewValueOf(iArgType, &m_xProcess));
                    viArgs.push_back(CellFromPointer(m_vpxArgs.back().get()));
                }
            }
            // Every row gets a new receiver, so a method that changes its value cannot influence
            // the rows after it.
            std::unique_ptr<CClassInstance> pxSelf = NewValueOf(iType, &m_xProcess);
            const VMCell iResult = RunIndex(*pxSelf, pkSig->m_iIndex, viArgs);
            EXPECT_EQ(TakeError(), kiVMErrNone);
            switch (pkSig->m_eResult) {
            case EBuiltinResult::kNone:
                EXPECT_EQ(pkSig->m_iResultType, kiTypeVoid);
                EXPECT_EQ(iResult, kiSentinel);
                break;
            case EBuiltinResult::kPlain:
                EXPECT_TRUE(pkSig->m_iResultType >= kiTypeInt && pkSig->m_iResultType <= kiTypeReal);
                EXPECT_NE(iResult, kiSentinel);
                break;
            case EBuiltinResult::kReceiver:
                EXPECT_EQ(pkSig->m_iResultType, iType);
                // The receiver's own address comes back, still owned by pxSelf, so this result
                // must not be freed.
                EXPECT_EQ(iResult, CellFromPointer(pxSelf.get()));
                break;
            case EBuiltinResult::kNew: {
                // A new instance belongs to the caller; the unique_ptr frees it at the end of the
                // case.
                std::unique_ptr<CClassInstance> pxNew(PointerFromCell<CClassInstance>(iResult));
                ASSERT_NE(iResult, kiSentinel);
                EXPECT_EQ(pxNew->m_iTypeId, pkSig->m_iResultType);
                EXPECT_EQ(pxNew->m_iFlags, kiInstOwnsStorage);
                break;
            }
            }
        }
        // An empty table would run through the loop without a single check.
        EXPECT_GT(iRow, 0);
        std::unique_ptr<CClassInstance> pxSelf = NewValueOf(iType, &m_xProcess);
        bool bServed = true;
        // Indices start at 2, so a table of 10 rows uses 2 to 11 and 12 is the first one beyond
        // it.
        RunIndex(*pxSelf, iRow + 2, {}, &bServed);
        EXPECT_FALSE(bServed) << "an index past the table is not served (error 3)";
    }
}

// A refused call has to leave three traces: the result cell untouched, the error code set and the
// receiver's value as it was. TakeError clears the code after each call, so the second refusal
// must raise its own.
TEST_F(BuiltinMethod, ArgumentsOfTheWrongKindAndDeadReceiversAreError4)
{
    CInstVec2 xVec(&m_xProcess, Vec2(1.0f, 2.0f));
    const VMCell iWrong = Arg<CInstVec3>();
    EXPECT_EQ(Run(xVec, "op_Add@vec2", {iWrong}), kiSentinel);
    EXPECT_EQ(TakeError(), kiVMErrInvalidPointer);
    EXPECT_EQ(Run(xVec, "op_AddAssign@vec2", {CellFromPointer(nullptr)}), kiSentinel);
    EXPECT_EQ(TakeError(), kiVMErrInvalidPointer);
    EXPECT_EQ(xVec.GetValue()->x, 1.0f);

    // A reference whose owner died has no value to work on.
    auto pxOwner = std::make_unique<CInstRect>(&m_xProcess, YRct(1, 2, 3, 4));
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxOwner.get()));
    // The reference instance itself stays alive and can still be called; what is gone is the value
    // it led to.
    pxOwner.reset();
    EXPECT_EQ(Run(*pxRef, "GetLeft", {}), kiSentinel);
    EXPECT_EQ(TakeError(), kiVMErrInvalidPointer);
}

// A string holder of a class derived from the string's own.
class CBuiltinArgDerivedString : public CInstString
{
public:
    using CInstString::CInstString;
};

// Runs methods of a rect with one argument of varying origin. A point must come in a point holder;
// a string may also come in a holder of a derived class, or as null. The same table checks that a
// refused argument leaves the rect alone and that an accepted one has an effect.
TEST_F(BuiltinMethod, ArgumentsAreCheckedByTheirHolderClassNotTheirTypeId)
{
    auto pxDeadPoint = std::make_unique<CInstPoint>(&m_xProcess, YPnt(1, 1));
    m_vpxArgs.emplace_back(CClassInstance::CreateReference(pxDeadPoint.get()));
    const VMCell iDeadPoint = CellFromPointer(m_vpxArgs.back().get());
    // The owner has to die after the reference is made and before the call, so that the argument
    // is of the right class but has no value.
    pxDeadPoint.reset();
    auto pxDeadText = std::make_unique<CInstString>(&m_xProcess, YStr("1 2 3 4"));
    m_vpxArgs.emplace_back(CClassInstance::CreateReference(pxDeadText.get()));
    const VMCell iDeadText = CellFromPointer(m_vpxArgs.back().get());
    pxDeadText.reset();

    // Holders of another class that carry the type id and a value of the
    // right type: only the holder's class may decide.
    YPnt xPoint(5, 5);
    YStr sText("5 6 7 8");
    // The holder is marked as borrowing because its data is a local variable of this test, which
    // it must not free. The fixture deletes the holder after the test body has ended.
    const VMCell iForeignPoint = Arg<zsltest::CTestInstance>(kiTypePoint, kiInstBorrowed);
    PointerFromCell<CClassInstance>(iForeignPoint)->SetData(&xPoint);
    const VMCell iForeignText = Arg<zsltest::CTestInstance>(kiTypeString, kiInstBorrowed);
    PointerFromCell<CClassInstance>(iForeignText)->SetData(&sText);

    struct CCase
    {
        const char* m_pkWhat;
        const char* m_pkSignature;
        VMCell m_iArg;
        bool m_bRefused;
    };
    const CCase kaxCases[] = {
        {"a point", "op_AddAssign@point", Arg<CInstPoint>(YPnt(1, 1)), false},
        {"a vec2 for a point", "op_AddAssign@point", Arg<CInstVec2>(), true},
        {"a rect for a point", "op_AddAssign@point", Arg<CInstRect>(), true},
        {"a procref for a point", "op_AddAssign@point", Arg<CInstProcRef>(), true},
        {"a foreign holder with the point's type id", "op_AddAssign@point", iForeignPoint, true},
        {"a point whose owner died", "op_AddAssign@point", iDeadPoint, true},
        {"a null point", "op_AddAssign@point", CellFromPointer(nullptr), true},
        {"a string", "FromString@string", Arg<CInstString>(YStr("5 6 7 8")), false},
        {"a string of a derived holder class", "FromString@string", Arg<CBuiltinArgDerivedString>(YStr("5 6 7 8")),
         false},
        {"a null string (the empty text)", "FromString@string", CellFromPointer(nullptr), false},
        {"a vec2 for a string", "FromString@string", Arg<CInstVec2>(), true},
        {"a foreign holder with the string's type id", "FromString@string", iForeignText, true},
        {"a string whose owner died", "FromString@string", iDeadText, true},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkWhat);
        // A new rect for each case, since the accepted calls change it and the comparisons assume
        // the starting value.
        CInstRect xRect(&m_xProcess, YRct(1, 2, 3, 4));
        const VMCell iResult = Run(xRect, rkCase.m_pkSignature, {rkCase.m_iArg});
        EXPECT_EQ(TakeError(), rkCase.m_bRefused ? kiVMErrInvalidPointer : kiVMErrNone);
        if (rkCase.m_bRefused) {
            EXPECT_EQ(iResult, kiSentinel);
            EXPECT_TRUE(*xRect.GetValue() == YRct(1, 2, 3, 4)) << "a refused call changes nothing";
        } else if (rkCase.m_iArg != 0) {
            // The null string is left out of this check: it is accepted, but as an empty text it
            // holds no number that could change the rect.
            EXPECT_FALSE(*xRect.GetValue() == YRct(1, 2, 3, 4)) << "the argument's value reached the call";
        }
    }
}

// ---- vectors ----

TEST_F(BuiltinMethod, VectorResultsWhereTheBitsMatter)
{
    struct SCase
    {
        Vec2 m_xSelf;
        const char* m_pkSignature;
        Vec2 m_xArg;
        float m_fExpected;
    };
    // op_Mul on two vectors is the dot product: 1 * 3 + 2 * 4 = 11. The angle to a zero vector is
    // defined as 0, and AngleX of (-1, 0) is minus pi, not plus pi. AbsF gives 5.5 for (3, 4)
    // where Abs gives the true length 5, so the two are not interchangeable.
    const SCase kaxCases[] = {
        {{1, 2}, "op_Mul@vec2", {3, 4}, 11.0f},
        {{1, 0}, "AngBetween@vec2", {-1, 0}, 3.1415927f},
        {{1, 0}, "AngBetween@vec2", {0, 0}, 0.0f},
        {{0, 1}, "AngleX", {}, 1.5707964f},
        {{0, -1}, "AngleX", {}, -1.5707964f},
        {{-1, 0}, "AngleX", {}, -3.1415927f},
        {{3, 4}, "AbsF", {}, 5.5f},
        {{3, 4}, "Abs", {}, 5.0f},
    };
    for (const SCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkSignature);
        CInstVec2 xSelf(&m_xProcess, rkCase.m_xSelf);
        // The '@' in the signature decides whether an argument is passed; the {} in the rows
        // without one is only a filler.
        const bool bHasArg = std::strchr(rkCase.m_pkSignature, '@') != nullptr;
        const VMCell iResult =
            Run(xSelf, rkCase.m_pkSignature,
                bHasArg ? std::vector<VMCell>{Arg<CInstVec2>(rkCase.m_xArg)} : std::vector<VMCell>{});
        // Compared without tolerance, so a change in the order of the arithmetic may already fail
        // here.
        EXPECT_EQ(FloatFromCell(iResult), rkCase.m_fExpected);
    }
    // The angle of (1, 0) is 0 with the sign bit set.
    CInstVec2 xX(&m_xProcess, Vec2(1.0f, 0.0f));
    const float fAngle = FloatFromCell(Run(xX, "AngleX", {}));
    EXPECT_EQ(fAngle, 0.0f);
    // EXPECT_EQ treats 0 and -0 as equal, so the sign bit needs a check of its own.
    EXPECT_TRUE(std::signbit(fAngle));

    struct SConeCase
    {
        float m_fZ;
        const char* m_pkSignature;
        float m_fExpected;
    };
    // With the argument 1, a z of -1 for Abs2Cone and of -2 for Abs2ConeS gives FLT_MAX in place
    // of a distance, while -0.5 still gives a finite one. At z = 1 the Abs2ConeS result is the
    // square of the other: 2.5 * 2.5 = 6.25.
    const SConeCase kaxCones[] = {
        {1.0f, "Abs2Cone@real", 2.5f},   {-1.0f, "Abs2Cone@real", FLT_MAX},  {-0.5f, "Abs2Cone@real", 5.0f},
        {1.0f, "Abs2ConeS@real", 6.25f}, {-2.0f, "Abs2ConeS@real", FLT_MAX},
    };
    for (const SConeCase& rkCase : kaxCones) {
        CInstVec3 xSelf(&m_xProcess, Vec3(3.0f, 4.0f, rkCase.m_fZ));
        EXPECT_EQ(FloatFromCell(Run(xSelf, rkCase.m_pkSignature, {R(1.0f)})), rkCase.m_fExpected)
            << rkCase.m_pkSignature << " z " << rkCase.m_fZ;
    }
}

TEST_F(BuiltinMethod, VectorArgumentsKeepTheirOrderAndZeroStaysZero)
{
    CInstVec3 xVec(&m_xProcess);
    EXPECT_EQ(Run(xVec, "SetXYZ@real@real@real", {R(1.0f), R(2.0f), R(3.0f)}), kiSentinel);
    const Vec3 xSet = *xVec.GetValue();
    // Three different values show a swapped order: arguments read from the wrong end of the stack
    // would give 3, 2, 1.
    EXPECT_EQ(std::vector<float>({xSet.x, xSet.y, xSet.z}), std::vector<float>({1.0f, 2.0f, 3.0f}));

    CInstVec3 xZero(&m_xProcess);
    // Dividing a zero vector by its length would give 0 / 0, which is NaN; the method has to
    // return zeros instead.
    const Vec3 xUnit = TakeNew<CInstVec3>(Run(xZero, "GetNormalized", {}));
    EXPECT_EQ(std::vector<float>({xUnit.x, xUnit.y, xUnit.z}), std::vector<float>(3, 0.0f));

    // GetRot turns counter-clockwise, GetRotZ the other way.
    CInstVec2 xX2(&m_xProcess, Vec2(1.0f, 0.0f));
    const Vec2 xTurned = TakeNew<CInstVec2>(Run(xX2, "GetRot@real", {R(1.5707964f)}));
    EXPECT_NEAR(xTurned.y, 1.0f, 1e-6f);
    CInstVec3 xX3(&m_xProcess, Vec3(1.0f, 0.0f, 0.0f));
    const Vec3 xTurnedZ = TakeNew<CInstVec3>(Run(xX3, "GetRotZ@real", {R(1.5707964f)}));
    EXPECT_NEAR(xTurnedZ.y, -1.0f, 1e-6f);

    // Division by zero is no error.
    CInstVec2 xDiv(&m_xProcess, Vec2(1.0f, 0.0f));
    const Vec2 xInf = TakeNew<CInstVec2>(Run(xDiv, "op_Div@real", {R(0.0f)}));
    // 1 / 0 gives infinity and 0 / 0 gives NaN, as usual for floats, and the VM error stays clear.
    EXPECT_TRUE(std::isinf(xInf.x));
    EXPECT_TRUE(std::isnan(xInf.y));
    EXPECT_EQ(TakeError(), kiVMErrNone);
}

// ---- matrices ----

TEST_F(BuiltinMethod, DeterminantsAndFailedInversions)
{
    ZslMat3 xSwap;
    // With three elements to a row these are (0, 1), (1, 0) and (2, 2): the identity with its
    // first two rows exchanged, which turns the determinant from 1 to -1.
    xSwap.m[1] = xSwap.m[3] = xSwap.m[8] = 1.0f;
    CInstMat3 xMat3(&m_xProcess, xSwap);
    EXPECT_EQ(FloatFromCell(Run(xMat3, "Det", {})), -1.0f);

    CInstMat4 xMat4(&m_xProcess, Mat4Of({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 2, 1, 0, 0, 1, 3}));
    // The matrix consists of two 2x2 blocks, so the determinant is their product: (1 * 4 - 2 * 3)
    // * (2 * 3 - 1 * 1) = -2 * 5 = -10.
    EXPECT_NEAR(FloatFromCell(Run(xMat4, "Det", {})), -10.0f, 1e-5f);
    // Elements below 1e-5 count as zero in a 4x4 elimination, not in a 3x3.
    CInstMat4 xTiny(&m_xProcess, Mat4Of({1e-6f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(FloatFromCell(Run(xTiny, "Det", {})), 0.0f);
    ZslMat3 xTiny3;
    xTiny3.m[0] = 1e-6f;
    xTiny3.m[4] = xTiny3.m[8] = 1.0f;
    CInstMat3 xTinyMat3(&m_xProcess, xTiny3);
    EXPECT_EQ(FloatFromCell(Run(xTinyMat3, "Det", {})), 1e-6f);

    // A singular 3x3 leaves its target and itself as they were.
    ZslMat3 xSingular;
    // The second row (2, 4, 0) is twice the first (1, 2, 0), so the determinant is 0 and no
    // inverse exists.
    xSingular.m[0] = 1.0f;
    xSingular.m[1] = 2.0f;
    xSingular.m[3] = 2.0f;
    xSingular.m[4] = 4.0f;
    xSingular.m[8] = 1.0f;
    CInstMat3 xSelf(&m_xProcess, xSingular);
    ZslMat3 xBefore;
    for (int32_t i = 0; i < 9; ++i) {
        // The target is filled with -0.5, 0.5 and so on up to 7.5, so a partly written inverse
        // would show in the byte comparison.
        xBefore.m[i] = static_cast<float>(i) - 0.5f;
    }
    const VMCell iTarget = Arg<CInstMat3>(xBefore);
    EXPECT_EQ(Run(xSelf, "Inv@mat3", {iTarget}), 0u);
    EXPECT_EQ(std::memcmp(PointerFromCell<CInstMat3>(iTarget)->GetValue()->m, xBefore.m, sizeof xBefore.m), 0);
    EXPECT_EQ(Run(xSelf, "Invert", {}), 0u);
    EXPECT_EQ(std::memcmp(xSelf.GetValue()->m, xSingular.m, sizeof xSingular.m), 0);

    // A singular 4x4 becomes the identity.
    CInstMat4 xZero(&m_xProcess);
    // The return value 0 reports the failure as in the 3x3 case, but here the old elements are
    // lost. Code that still needs them must keep a copy before calling Invert.
    EXPECT_EQ(Run(xZero, "Invert", {}), 0u);
    Mat4 xIdentity;
    xIdentity.SetIdentity();
    EXPECT_EQ(std::memcmp(xZero.GetValue()->m, xIdentity.m, sizeof xIdentity.m), 0);
}

TEST_F(BuiltinMethod, ElementAccessOutsideTheMatrixIsError6AndTouchesNothing)
{
    struct SCase
    {
        int32_t m_iRow;
        int32_t m_iCol;
    };
    // Row and column must be checked one by one. (0, 3) would land on flat index 3, which is
    // inside the array but belongs to row 1. The extreme values would overflow if the flat index
    // were computed before the check.
    const SCase kaxCases[] = {{3, 0}, {0, 3}, {-1, 0}, {0, INT_MIN}, {INT_MAX, 1}};
    for (const SCase& rkCase : kaxCases) {
        CInstMat3 xMat(&m_xProcess);
        EXPECT_EQ(Run(xMat, "Get@int@int", {I(rkCase.m_iRow), I(rkCase.m_iCol)}), kiSentinel);
        EXPECT_EQ(TakeError(), kiVMErrArrayBounds);
        EXPECT_EQ(Run(xMat, "Set@int@int@real", {I(rkCase.m_iRow), I(rkCase.m_iCol), R(7.0f)}), kiSentinel);
        EXPECT_EQ(TakeError(), kiVMErrArrayBounds);
        EXPECT_EQ(std::memcmp(xMat.GetValue()->m, ZslMat3().m, sizeof(ZslMat3)), 0);
    }
    CInstMat2 xMat2(&m_xProcess);
    EXPECT_EQ(FloatFromCell(Run(xMat2, "Set@int@int@real", {I(1), I(0), R(7.5f)})), 7.5f);
    // Row 1, column 0 of a 2x2 matrix is flat index 1 * 2 + 0 = 2. Set also returns the value it
    // stored, as the line above expects.
    EXPECT_EQ(xMat2.GetValue()->m[2], 7.5f);
    EXPECT_EQ(TakeError(), kiVMErrNone);
}

// Feeds 8 * 8 * 8 = 512 angle triples through FromRotVec and GetRotVec. An arc cosine of a value
// just above 1 is NaN, so the cosines have to be limited before the angle is taken.
TEST_F(BuiltinMethod, RotationAnglesNeverComeBackNaN)
{
    // Angles on and around the poles, where rounding pushes the cosines
    // past 1.
    const float kafAngles[] = {0.0f, 0.3f, 1.5707964f, -1.5707964f, 3.1415927f, 4.712389f, 6.2831855f, 1e-7f};
    for (float fX : kafAngles) {
        for (float fY : kafAngles) {
            for (float fZ : kafAngles) {
                CInstMat4 xMat(&m_xProcess);
                Run(xMat, "FromRotVec@vec3", {Arg<CInstVec3>(Vec3(fX, fY, fZ))});
                const Vec3 xAngles = TakeNew<CInstVec3>(Run(xMat, "GetRotVec", {}));
                // The range test also catches NaN, because both comparisons are false for it.
                for (float fAngle : {xAngles.x, xAngles.y, xAngles.z}) {
                    // Just below 2 pi in double may round up to it as a float.
                    EXPECT_TRUE(fAngle >= 0.0f && fAngle <= 6.2831855f) << fX << " " << fY << " " << fZ;
                }
            }
        }
    }
    CInstMat4 xMat(&m_xProcess);
    Run(xMat, "FromRotVec@vec3", {Arg<CInstVec3>(Vec3(0.3f, 0.5f, 0.7f))});
    const Vec3 xAngles = TakeNew<CInstVec3>(Run(xMat, "GetRotVec", {}));
    // The angles put in do not come back: 0.5 returns as 5.7832, which is 2 pi - 0.5, and 0.3 and
    // 0.7 return as other angles altogether. Code must not count on a round trip through these two
    // methods.
    EXPECT_NEAR(xAngles.x, 5.7632f, 1e-3f);
    EXPECT_NEAR(xAngles.y, 5.7832f, 1e-3f);
    EXPECT_NEAR(xAngles.z, 5.3327f, 1e-3f);
}

TEST_F(BuiltinMethod, NormalizeGivesZeroColumnsForZeroColumns)
{
    for (int32_t iZeroColumn : {0, 1}) {
        Mat4 xValue;
        xValue.SetIdentity();
        // Only the upper three elements of the column are cleared; the last row keeps its identity
        // values, and the corner element must still be 1 afterwards.
        xValue.At(0, iZeroColumn) = xValue.At(1, iZeroColumn) = xValue.At(2, iZeroColumn) = 0.0f;
        CInstMat4 xMat(&m_xProcess, xValue);
        Run(xMat, "Normalize", {});
        for (float fValue : xMat.GetValue()->m) {
            EXPECT_FALSE(std::isnan(fValue)) << "zero column " << iZeroColumn;
        }
        EXPECT_EQ(xMat.GetValue()->At(3, 3), 1.0f);
    }
    // Near-rotation values snap and come back orthonormal.
    CInstMat4 xNear(&m_xProcess, Mat4Of({0.9995f, 0, 0, 0, 0, 0.0004f, 1.0002f, 0, 0, -1, 0, 0, 5, 6, 7, 1}));
    Run(xNear, "Normalize", {});
    const Mat4 xExpected = Mat4Of({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 5, 6, 7, 1});
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(xNear.GetValue()->m[i] + 0.0f, xExpected.m[i]) << i;
    }
}

// ---- rect, point, colour ----

TEST_F(BuiltinMethod, RectAndPointArithmeticWrapsAtTheIntLimits)
{
    CInstRect xRect(&m_xProcess, YRct(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    // INT_MAX - INT_MIN is 4294967295, which wraps to -1 in 32 bits. The rect is still not
    // reported as empty, although its width reads as negative.
    EXPECT_EQ(IntFromCell(Run(xRect, "GetWidth", {})), -1);
    EXPECT_EQ(Run(xRect, "IsEmpty", {}), 0u);
    const YRct xMoved = TakeNew<CInstRect>(Run(xRect, "op_Sub@point", {Arg<CInstPoint>(YPnt(INT_MIN, 1))}));
    // Left is INT_MIN - INT_MIN = 0, top INT_MIN - 1 wraps to INT_MAX, right INT_MAX - INT_MIN
    // wraps to -1, and bottom is INT_MAX - 1. Signed overflow is undefined in C++, so the
    // arithmetic behind this must not rely on plain int operations.
    EXPECT_TRUE(xMoved == YRct(0, INT_MAX, -1, INT_MAX - 1));
    CInstPoint xPoint(&m_xProcess, YPnt(INT_MAX, INT_MIN));
    Run(xPoint, "op_AddAssign@int", {I(1)});
    EXPECT_EQ(xPoint.GetValue()->x, INT_MIN);
    EXPECT_EQ(xPoint.GetValue()->y, INT_MIN + 1);
}

TEST_F(BuiltinMethod, FromStringReadsWhatIsThereAndSaturates)
{
    // ToString gives what FromString reads, without the value text's brackets.
    CInstRect xText(&m_xProcess, YRct(1, 2, 3, -4));
    EXPECT_STREQ(TakeNew<CInstString>(Run(xText, "ToString", {})).c_str(), "1 2 3 -4");
    EXPECT_STREQ(xText.GetValueText().c_str(), "[1 2 3 -4]");

    struct SCase
    {
        const char* m_pkText;
        YRct m_xExpected;
    };
    // Numbers are stored from the left until the text ends or something unreadable comes; the
    // remaining parts keep their old values. In the last row 11 is still read, the x stops the
    // reading, and 12 no longer counts. A lone minus sign stops it at once.
    const SCase kaxCases[] = {
        {"7 8", YRct(7, 8, 3, 4)},
        {"99999999999 -99999999999 5", YRct(INT_MAX, INT_MIN, 5, 4)},
        {"", YRct(1, 2, 3, 4)},
        {"- 5", YRct(1, 2, 3, 4)},
        {"  -9\t+10 11x 12", YRct(-9, 10, 11, 4)},
    };
    for (const SCase& rkCase : kaxCases) {
        CInstRect xRect(&m_xProcess, YRct(1, 2, 3, 4));
        Run(xRect, "FromString@string", {Arg<CInstString>(YStr(rkCase.m_pkText))});
        EXPECT_TRUE(*xRect.GetValue() == rkCase.m_xExpected) << rkCase.m_pkText;
    }
    // A null string reads as the empty text.
    CInstPoint xPoint(&m_xProcess, YPnt(5, 6));
    Run(xPoint, "FromString@string", {CellFromPointer(nullptr)});
    EXPECT_EQ(xPoint.GetValue()->x, 5);
    EXPECT_EQ(TakeError(), kiVMErrNone);

    CInstColor xColor(&m_xProcess, YColor(10, 20, 30, 40));
    Run(xColor, "FromString@string", {Arg<CInstString>(YStr("300 -1"))});
    // Channels keep the low eight bits: 300 - 256 = 44 and -1 becomes 255. The static
    // CInstColor::FromString used for constants limits them to 0..255 instead, so the two must not
    // be exchanged.
    EXPECT_EQ(xColor.GetValue()->GetARGB(), YColor(44, 255, 30, 40).GetARGB());
}

TEST_F(BuiltinMethod, ColourBlendsAndChannels)
{
    struct SCase
    {
        YColor m_xSelf;
        const char* m_pkSignature;
        YColor m_xArg;
        YColor m_xExpected;
    };
    // op_Add and op_Sub stop at 255 and 0: 200 + 100 gives 255, 10 - 20 gives 0. op_Mul is no
    // product: an argument with alpha 255 replaces the colour, one with alpha 0 leaves red, green
    // and blue alone, and the argument's alpha ends up in the result. op_MulAssign reaches 254
    // where op_Mul reaches 255.
    const SCase kaxCases[] = {
        {YColor(200, 100, 50, 255), "op_Add@color", YColor(100, 200, 10, 10), YColor(255, 255, 60, 255)},
        {YColor(10, 10, 10, 10), "op_Sub@color", YColor(20, 5, 10, 0), YColor(0, 5, 0, 10)},
        {YColor(0, 0, 0, 0), "op_Mul@color", YColor(255, 255, 255, 255), YColor(255, 255, 255, 255)},
        {YColor(100, 0, 200, 7), "op_Mul@color", YColor(0, 100, 0, 0), YColor(100, 0, 200, 0)},
        {YColor(0, 0, 0, 0), "op_MulAssign@color", YColor(255, 255, 255, 255), YColor(254, 254, 254, 255)},
    };
    for (const SCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkSignature);
        CInstColor xSelf(&m_xProcess, rkCase.m_xSelf);
        const VMCell iResult = Run(xSelf, rkCase.m_pkSignature, {Arg<CInstColor>(rkCase.m_xArg)});
        const bool bAssign = std::strstr(rkCase.m_pkSignature, "Assign") != nullptr;
        // An assigning operator leaves its result in the receiver, the others hand out a new
        // instance. TakeNew on an assigning call could delete xSelf, which lives on the stack.
        const YColor xGot = bAssign ? *xSelf.GetValue() : TakeNew<CInstColor>(iResult);
        EXPECT_EQ(xGot.GetARGB(), rkCase.m_xExpected.GetARGB());
    }
    CInstColor xColor(&m_xProcess);
    EXPECT_EQ(IntFromCell(Run(xColor, "SetRed@int", {I(300)})), 44);
    EXPECT_EQ(IntFromCell(Run(xColor, "SetBlue@int", {I(-2)})), 254);
    // Red 300 is stored as 44 = 0x2C and blue -2 as 254 = 0xFE; alpha keeps the default 255 of a
    // new colour.
    EXPECT_EQ(xColor.GetValue()->GetARGB(), 0xFF2C00FEu);
}

// ---- procref ----

class BuiltinProcRef : public BuiltinMethod
{
protected:
    // A target serving method 5 (it writes 77 into the result cell).
    zsltest::CTestInstance* NewTarget()
    {
        // The caller owns the returned target. Procrefs bound to it do not keep it alive.
        return new zsltest::CTestInstance(&m_xProcess, kiFirstScriptType, kiInstOwnsStorage, &m_iDeleted);
    }

    int m_iDeleted = 0;
};

// An assignment that released the old target before reading the source would lose it here.
// Comparing the two instance addresses would not be enough either, since the alias is another
// instance over the same storage.
TEST_F(BuiltinProcRef, AssignmentToItselfKeepsTheTarget)
{
    std::unique_ptr<zsltest::CTestInstance> pxTarget(NewTarget());
    CInstProcRef xRef(&m_xProcess);
    xRef.SetTarget(pxTarget.get(), 5);
    // The value itself and a reference instance sharing its storage.
    std::unique_ptr<CClassInstance> pxAlias(CClassInstance::CreateReference(&xRef));
    for (VMCell iArg : {CellFromPointer(&xRef), CellFromPointer(pxAlias.get())}) {
        EXPECT_EQ(Run(xRef, "op_Assign@procref", {iArg}), CellFromPointer(&xRef));
        EXPECT_EQ(Run(xRef, "IsNull", {}), 0u);
        // Index 5 is the procref's own index, which forwards to the method number stored with the
        // target; 77 shows that the target was reached.
        EXPECT_EQ(IntFromCell(RunIndex(xRef, 5, {})), 77);
    }
    EXPECT_EQ(m_iDeleted, 0);

    // Assigning another procref gives a reference of its own.
    CInstProcRef xOther(&m_xProcess);
    Run(xOther, "op_Assign@procref", {CellFromPointer(&xRef)});
    // Each procref holds its own reference instance to the shared object. That is why the pointers
    // differ although op_Equal says 1, and why clearing xRef leaves xOther usable.
    EXPECT_NE(xOther.GetValue()->m_pxTarget, xRef.GetValue()->m_pxTarget);
    EXPECT_EQ(Run(xOther, "op_Equal@procref", {CellFromPointer(&xRef)}), 1u);
    Run(xRef, "Clear", {});
    EXPECT_EQ(xRef.GetValue()->m_iMethod, -1);
    EXPECT_EQ(IntFromCell(RunIndex(xOther, 5, {})), 77);
}

TEST_F(BuiltinProcRef, ComparisonFollowsTheObjectAndTheMethod)
{
    std::unique_ptr<zsltest::CTestInstance> pxA(NewTarget());
    std::unique_ptr<zsltest::CTestInstance> pxB(NewTarget());
    struct SCase
    {
        CClassInstance* m_pxLeft;
        int32_t m_iLeftMethod;
        CClassInstance* m_pxRight;
        int32_t m_iRightMethod;
        bool m_bEqual;
    };
    // Both the object and the method number must match, and two procrefs without a target are
    // equal. A null target with method -1 is the state a new procref starts in.
    const SCase kaxCases[] = {
        {pxA.get(), 5, pxA.get(), 5, true}, {pxA.get(), 5, pxA.get(), 6, false}, {pxA.get(), 5, pxB.get(), 5, false},
        {nullptr, -1, nullptr, -1, true},   {nullptr, -1, pxA.get(), 5, false},  {pxA.get(), 5, nullptr, -1, false},
    };
    for (const SCase& rkCase : kaxCases) {
        CInstProcRef xLeft(&m_xProcess);
        CInstProcRef xRight(&m_xProcess);
        xLeft.SetTarget(rkCase.m_pxLeft, rkCase.m_iLeftMethod);
        xRight.SetTarget(rkCase.m_pxRight, rkCase.m_iRightMethod);
        EXPECT_EQ(Run(xLeft, "op_Equal@procref", {CellFromPointer(&xRight)}), rkCase.m_bEqual ? 1u : 0u);
        EXPECT_EQ(Run(xLeft, "op_NotEqual@procref", {CellFromPointer(&xRight)}), rkCase.m_bEqual ? 0u : 1u);
    }
}

// Two kinds of failure are kept apart. Without a live target the call counts as served and sets an
// error code; with a live target that lacks the method it is not served, and the code is left to
// the VM.
TEST_F(BuiltinProcRef, CallsWithoutALiveTargetAreError7AndMissingMethodsUnserved)
{
    CInstProcRef xUnset(&m_xProcess);
    EXPECT_EQ(Run(xUnset, "IsNull", {}), 1u);
    EXPECT_EQ(RunIndex(xUnset, 5, {}), kiSentinel);
    EXPECT_EQ(TakeError(), kiVMErrInvalidProcRef);

    zsltest::CTestInstance* pxTarget = NewTarget();
    CInstProcRef xRef(&m_xProcess);
    xRef.SetTarget(pxTarget, 6);
    bool bServed = true;
    RunIndex(xRef, 5, {}, &bServed);
    EXPECT_FALSE(bServed) << "the target lacks method 6: the VM reports error 3";

    xRef.SetTarget(pxTarget, 5);
    // The target is deleted while still bound. The procref must notice this at the next call and
    // not follow the old pointer.
    delete pxTarget;
    EXPECT_EQ(RunIndex(xRef, 5, {}), kiSentinel);
    EXPECT_EQ(TakeError(), kiVMErrInvalidProcRef);
    EXPECT_EQ(xRef.GetValue()->GetLiveTarget(), nullptr);
}

}  // namespace
