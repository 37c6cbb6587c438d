// Terrain brushes and chunk-container nodes as scripts use them.
#include "BndSharedRig.h"
#include "qor/qorMemChannel.h"
#include "testing/tlLogCapture.h"
#include "zemScapeBrush.h"
#include "zemUOFNodes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Height brush slots.
constexpr int32_t kiHbFillRect = 4;
constexpr int32_t kiHbGetValue = 14;
// Sets the height for the whole brush shape, while kiHbSetValue writes one cell. The weights test
// depends on that difference.
constexpr int32_t kiHbSetHeightValue = 22;
constexpr int32_t kiHbSetValue = 23;
// A second way to read a cell by its index; it has to check its bounds just as kiHbGetValue does.
constexpr int32_t kiHbIndex = 25;
// Material brush slots.
constexpr int32_t kiMbGetValue = 7;
constexpr int32_t kiMbSetValue = 11;
constexpr int32_t kiMbIndex = 13;
// Chunk node slots.
constexpr int32_t kiWnAddTyped = 3;
// Takes no arguments, where kiWnAddTyped takes the chunk type and version.
constexpr int32_t kiWnAdd = 4;
constexpr int32_t kiWnClose = 5;
constexpr int32_t kiWnGetArc = 6;
constexpr int32_t kiRnGetArc = 3;
constexpr int32_t kiRnCount = 4;
constexpr int32_t kiRnSub = 5;
constexpr int32_t kiRnVersion = 7;

VMCell BndRealCell(float p_fValue)
{
    // Copies the bits and does not convert the number: 7.0 has to arrive as 0x40E00000, since a
    // plain cast would give the integer 7, which the callee would read as a tiny float.
    VMCell iCell = 0;
    std::memcpy(&iCell, &p_fValue, sizeof p_fValue);
    return iCell;
}

float BndCellReal(VMCell p_iCell)
{
    // The reverse of BndRealCell; a conversion would turn the bit pattern into a huge number.
    float fValue = 0.0f;
    std::memcpy(&fValue, &p_iCell, sizeof fValue);
    return fValue;
}

class BndSharedBrushes : public BndSharedTest
{
protected:
    // The wrapper a native call hands out for the node.
    template <class T>
    std::unique_ptr<CClassInstance> Node(const char* p_pkClass, T& p_rxNode)
    {
        auto pxWrapper = RefTo(p_pkClass, &p_rxNode);
        // RefTo alone knows only the address. The tie lets the wrapper notice that the node is
        // gone, so a later call raises an error instead of using the old address. The node must be
        // alive at this point.
        pxWrapper->TieDataLife(CZslNativeLife<T>::Of(&p_rxNode));
        return pxWrapper;
    }
    // The pointer is not owned by the test, and it is null when the call gave null, so callers
    // check it before use.
    CClassInstance* Result(VMCell p_iCell) { return PointerFromCell<CClassInstance>(p_iCell); }
};

}  // namespace

TEST(BndSharedBrushScripts, ScalesTextsAndRefusedSizes)
{
    const tltest::CLogCapture xLog;
    // Each case gives a script, the text it must print and the error it must end with. Some of the
    // numbers: 300 written to a material cell reads back as 44, which is 300 - 256, as a cell
    // keeps one byte. A brush of 3 by 2 turned once has width 2. An empty brush reports a maximum
    // of -10000000 and a minimum of 10000000, the start values of a search that met no cell. 65536
    // * 65536 is 2^32, which would wrap to 0 in 32 bits, so the size limit must not be checked on
    // a wrapped product.
    BndRunCases(
        "",
        {
            {"var ^CScapeMaterialBrush pxA = new CScapeMaterialBrush(0, 2, 2);"
             " var ^CScapeMaterialBrush pxB = new CScapeMaterialBrush(7, 1, 1);"
             " BndByte.OutInt(pxA^.GetScale().ToInt()); BndByte.OutInt(pxB^.GetScale().ToInt());"
             " var CScapeMaterialBrush xC; BndByte.OutInt(xC.GetScale().ToInt()); delete pxA; delete pxB;",
             "32 4 4 ", kiVMErrNone},
            {"var ^CScapeMaterialBrush pxA = new CScapeMaterialBrush(3, 2, 1); pxA^.SetValue(1, 300);"
             " BndByte.OutInt(pxA^.GetValue(1)); BndByte.OutInt(pxA^.GetValue(0)); BndByte.Out(pxA^.ToString());"
             " delete pxA;",
             "44 0 SMB;2;1;4.000000;\n0;44;\n", kiVMErrNone},
            {"var ^CScapeHeightBrush pxH = new CScapeHeightBrush(2, 1); pxH^.SetValue(0, 1.5);"
             " BndByte.Out(pxH^.ToString()); var CScapeHeightBrush xR; B(xR.FromString(pxH^.ToString()));"
             " BndByte.OutInt((xR.GetValue(0) * 2.0).ToInt()); B(xR.FromString(\"SMB;1;1;1;0;\")); delete pxH;",
             "SHB;2;1;1.000000;\n0;0;0;0.000000;\n 1.50; 0.00;\nt 3 f ", kiVMErrNone},
            {"var ^CScapeHeightBrush pxH = new CScapeHeightBrush(3, 2); pxH^.SetFalloffWidth(4); pxH^.SetBrushType(01b);"
             " pxH^.SetFalloffType(010b); BndByte.OutInt(pxH^.GetFalloffWidth());"
             " BndByte.OutInt(pxH^.GetBrushType().ToInt()); BndByte.OutInt(pxH^.GetFalloffType().ToInt());"
             " pxH^.Rotate90DegreesCW(1); BndByte.OutInt(pxH^.GetWidth()); var CScapeHeightBrush xE;"
             " BndByte.OutInt(xE.GetMaximum().ToInt()); BndByte.OutInt(xE.GetMinimum().ToInt()); delete pxH;",
             "4 1 2 2 -10000000 10000000 ", kiVMErrNone},
            // Negative sizes and more than 2^20 cells: an empty brush.
            {"var ^CScapeHeightBrush pxA = new CScapeHeightBrush(-1, 3);"
             " var ^CScapeHeightBrush pxB = new CScapeHeightBrush(65536, 65536);"
             " var ^CScapeMaterialBrush pxC = new CScapeMaterialBrush(0, 65536, 65536);"
             " var ^CScapeMaterialBrush pxD = new CScapeMaterialBrush(0, 3, -1);"
             " BndByte.OutInt(pxA^.GetWidth() + pxA^.GetHeight() + pxB^.GetWidth() + pxC^.GetWidth() + pxD^.GetHeight());"
             " B(pxB^.ToString() == \"\"); pxB^.FillRect(-5, -5, 99, 99, 1.0); pxB^.Mirror(true);"
             " pxB^.Rotate90DegreesCW(3); delete pxA; delete pxB; delete pxC; delete pxD;",
             "0 t ", kiVMErrNone},
            // The call gives 0; the error ends the run after the statement.
            {"var CScapeHeightBrush xH; BndByte.OutInt(xH.GetValue(0).ToInt());", "0 ", kiVMErrArrayBounds},
            {"var CScapeMaterialBrush xM; xM.SetValue(-1, 3);", "", kiVMErrArrayBounds},
        });
    // One message for each of the four refused sizes in the fifth case; the other cases add none
    // under this name.
    EXPECT_EQ(xLog.Texts("Zem.Shared.ScapeBrush").size(), 4u);
}

// The weights follow the shape setters, not cell edits; FillRect is clipped.
TEST_F(BndSharedBrushes, WeightsFollowShapeSettersAndFillRectStaysInside)
{
    ZEM::CScapeHeightBrush xBrush;
    // Four columns by three rows give 12 cells, numbered row by row, so cell 5 is column 1 of row
    // 1.
    ASSERT_TRUE(xBrush.Resize(4, 3));
    xBrush.m_iFalloffType = 1;
    const auto pxBrush = RefTo("CScapeHeightBrush", &xBrush);
    Call("CScapeHeightBrush", pxBrush.get(), kiHbSetValue, {5, BndRealCell(7.0f)});
    EXPECT_EQ(BndCellReal(Call("CScapeHeightBrush", pxBrush.get(), kiHbIndex, {5})), 7.0f);
    // Writing a cell does not build the weights, so there are still none, although the cell
    // already reads 7.
    EXPECT_EQ(xBrush.GetWeights().NumEntries(), 0);
    Call("CScapeHeightBrush", pxBrush.get(), kiHbSetHeightValue, {BndRealCell(2.0f)});
    ASSERT_EQ(xBrush.GetWeights().NumEntries(), 12);
    // The weights now hold the new height, while the cell below keeps its 7: the two are stored
    // apart and a shape setter does not overwrite edited cells.
    EXPECT_EQ(xBrush.GetWeights()[5], 2.0f);
    EXPECT_EQ(xBrush.GetAt(5), 7.0f);

    ZEM::CScapeHeightBrush xZero;
    ASSERT_TRUE(xZero.Resize(4, 3));
    const auto pxZero = RefTo("CScapeHeightBrush", &xZero);
    // The far edges are exclusive: columns 1 and 2 of row 1 are filled, which are the cells 1 * 4
    // + 1 = 5 and 1 * 4 + 2 = 6.
    Call("CScapeHeightBrush", pxZero.get(), kiHbFillRect, {1, 1, 3, 2, BndRealCell(5.0f)});
    for (int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(xZero.GetAt(i), i == 5 || i == 6 ? 5.0f : 0.0f) << i;
    }
    // The rectangle reaches past the grid on every side. Clipped, it covers all 12 cells, the two
    // holding 5 included, so a minimum of 1 shows that none was missed.
    Call("CScapeHeightBrush", pxZero.get(), kiHbFillRect, {VMCell(-5), VMCell(-5), 99, 99, BndRealCell(1.0f)});
    EXPECT_EQ(xZero.GetMinimum(), 1.0f);
}

// Every index method at -1, at the count and at 2^31-1: 0 or nothing, error 6.
TEST_F(BndSharedBrushes, IndicesOutsideTheGridRaiseErrorSix)
{
    ZEM::CScapeHeightBrush xHeight;
    ASSERT_TRUE(xHeight.Resize(2, 2));
    ZEM::CScapeMaterialBrush xMaterial(0, 2, 2);
    const auto pxHeight = RefTo("CScapeHeightBrush", &xHeight);
    const auto pxMaterial = RefTo("CScapeMaterialBrush", &xMaterial);
    struct CCase
    {
        const char* m_pkClass;
        CClassInstance* m_pxSelf;
        int32_t m_iSlot;
        // A setter gets a second argument, and its result is not checked since it has none to
        // give.
        bool m_bSetter;
    };
    const CCase kvxCases[] = {
        {"CScapeHeightBrush", pxHeight.get(), kiHbGetValue, false},
        {"CScapeHeightBrush", pxHeight.get(), kiHbIndex, false},
        {"CScapeHeightBrush", pxHeight.get(), kiHbSetValue, true},
        {"CScapeMaterialBrush", pxMaterial.get(), kiMbGetValue, false},
        {"CScapeMaterialBrush", pxMaterial.get(), kiMbIndex, false},
        {"CScapeMaterialBrush", pxMaterial.get(), kiMbSetValue, true},
    };
    for (const CCase& krCase : kvxCases) {
        // The grids have 2 * 2 = 4 cells, so 4 is the first index past the end. The largest
        // integer also catches a check that adds to the index before comparing.
        for (int32_t iIdx : {-1, 4, INT32_MAX}) {
            // Cleared on every round, otherwise the error of the previous index would satisfy the
            // check for this one.
            ClearError();
            const VMCell iResult = krCase.m_bSetter
                                       ? Call(krCase.m_pkClass, krCase.m_pxSelf, krCase.m_iSlot, {VMCell(iIdx), 9})
                                       : Call(krCase.m_pkClass, krCase.m_pxSelf, krCase.m_iSlot, {VMCell(iIdx)});
            EXPECT_EQ(LastError(), kiVMErrArrayBounds) << krCase.m_pkClass << " " << krCase.m_iSlot << " " << iIdx;
            if (!krCase.m_bSetter) {
                EXPECT_EQ(iResult, 0u) << krCase.m_pkClass << " " << krCase.m_iSlot << " " << iIdx;
            }
        }
    }
    // The setters were offered 9, which as float bits is tiny but above zero, so a write into any
    // height cell would raise the maximum.
    EXPECT_EQ(xHeight.GetMaximum(), 0.0f);
    EXPECT_EQ(xMaterial.GetGrid().GetData()[3], 0);
    // Index 3 is the last valid one and must still read normally after all the refusals.
    EXPECT_EQ(BndCellReal(Call("CScapeHeightBrush", pxHeight.get(), kiHbGetValue, {3})), 0.0f);
}

TEST(BndSharedNodeScripts, ScriptMadeNodesHaveNoChunk)
{
    const tltest::CLogCapture xLog;
    // Such a node has no context behind it. Setting its type, setting its version and closing it
    // leave the type at its default, and both forms of AddSubChunk give null without a script
    // error. A reader node likewise counts 0 children, so even index 0 is out of bounds and raises
    // the array error.
    BndRunCases("",
                {
                    {"var CUOFWriterNode xW; var CFourCC xZ; var CFourCC xA; xA = \"ABCD\";"
                     " B(xW.GetType().ToString() == xZ.ToString()); xW.SetType(xA); xW.SetVersion(2); xW.Close();"
                     " B(xW.GetType().ToString() == xZ.ToString()); B(xW.AddSubChunk() == null);"
                     " B(xW.AddSubChunk(xA, 1) == null);",
                     "t t t t ", kiVMErrNone},
                    {"var CUOFReaderNode xR; BndByte.OutInt(xR.GetCntSubChunks()); BndByte.OutInt(xR.GetVersion());",
                     "0 0 ", kiVMErrNone},
                    {"var CUOFReaderNode xR; var ^CUOFReaderNode pxS = xR.GetSubChunk(0);", "", kiVMErrArrayBounds},
                });
    // The three scripts together log two messages; the remaining calls on nodes without a chunk
    // stay silent.
    EXPECT_EQ(xLog.Texts("Zem.Shared.UOF").size(), 2u);
}

// A tree written through the script calls reads back through reader nodes;
// sub-node wrappers report error 4 once their context is gone.
TEST_F(BndSharedBrushes, AWrittenNodeTreeRoundTripsThroughReaderNodes)
{
    ZEM::CUOFWriterContext xContext;
    ASSERT_TRUE(xContext.Open(1024));
    // The context owns the root, so the wrapper only refers to it and is tied to its life.
    const auto pxRoot = Node("CUOFWriterNode", *xContext.GetRoot());
    CFourCC xFirst("FRST");
    const auto pxFirstType = RefTo("CFourCC", &xFirst);
    // The type is passed as the address of a wrapped CFourCC and the version, 5, as a plain
    // integer. Both are read back at the end.
    CClassInstance* pxA =
        Result(Call("CUOFWriterNode", pxRoot.get(), kiWnAddTyped, {CellFromPointer(pxFirstType.get()), 5}));
    ASSERT_NE(pxA, nullptr);
    CClassInstance* pxArc = Result(Call("CUOFWriterNode", pxA, kiWnGetArc, {}));
    ASSERT_NE(pxArc, nullptr);
    int32_t iValue = 77;
    ::DoYArc(*static_cast<YArc*>(pxArc->GetNativePtr()), iValue);
    // The first child is closed after its data is written and before its sibling is begun, so the
    // two chunks follow each other under the root.
    Call("CUOFWriterNode", pxA, kiWnClose, {});
    CClassInstance* pxB = Result(Call("CUOFWriterNode", pxRoot.get(), kiWnAdd, {}));
    ASSERT_NE(pxB, nullptr);

    CMemChannel xChannel;
    ASSERT_TRUE(xContext.Write(xChannel));
    // The tree is already in the channel, so the context can go. Its nodes go with it, while the
    // wrapper pxA remains and has to refuse the next call.
    xContext.Destroy();
    ClearError();
    Call("CUOFWriterNode", pxA, kiWnClose, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);

    // Writing left the position behind the data, and the reader has to start at the beginning.
    xChannel.Seek(0);
    // On the heap, so the test can end the context while the wrappers of its nodes are still
    // around.
    auto pxReader = std::make_unique<ZEM::CUOFReaderContext>();
    ASSERT_TRUE(pxReader->Open(&xChannel));
    const auto pxRead = Node("CUOFReaderNode", *pxReader->GetRoot());
    // Both children count, the typed one and the one added without a type, so the valid indices
    // are 0 and 1.
    EXPECT_EQ(Call("CUOFReaderNode", pxRead.get(), kiRnCount, {}), 2u);
    for (int32_t iIdx : {-1, 2, INT32_MAX}) {
        ClearError();
        EXPECT_EQ(Call("CUOFReaderNode", pxRead.get(), kiRnSub, {VMCell(iIdx)}), 0u) << iIdx;
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
    }
    CClassInstance* pxReadA = Result(Call("CUOFReaderNode", pxRead.get(), kiRnSub, {0}));
    ASSERT_NE(pxReadA, nullptr);
    EXPECT_EQ(static_cast<ZEM::CUOFReaderNode*>(pxReadA->GetNativePtr())->GetType(), xFirst);
    EXPECT_EQ(Call("CUOFReaderNode", pxReadA, kiRnVersion, {}), 5u);
    CClassInstance* pxReadArc = Result(Call("CUOFReaderNode", pxReadA, kiRnGetArc, {}));
    ASSERT_NE(pxReadArc, nullptr);
    int32_t iRead = 0;
    ::DoYArc(*static_cast<YArc*>(pxReadArc->GetNativePtr()), iRead);
    EXPECT_EQ(iRead, 77);

    // The reading side of the same rule: the nodes end with their context, and the wrapper of the
    // sub-node reports it.
    pxReader.reset();
    ClearError();
    Call("CUOFReaderNode", pxReadA, kiRnCount, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}
