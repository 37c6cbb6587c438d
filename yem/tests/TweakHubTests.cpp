/*
 * Drives YTweakHub without a window: variables are registered, mouse events are sent as plain
 * calls, and the result is read back from the bound variables, the text rows and the returned
 * capture requests. YTweakInt, YTweakFloat and YTweakBool enter a variable in the hub when built
 * and take it out when destroyed, so a hub has to outlive them. A click on the module list selects
 * a module, and later clicks and drags on its rows change values. Saved window placements are
 * checked through a CPropDB held in memory.
 */
#include "yem/yPropDB.h"
#include "yem/yTweakHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Hub = YTweakHub;

constexpr int32_t kiRowY = Hub::kiRowHeight;

// y of the middle of a screen row.
int32_t YOf(int32_t p_iRow)
{
    return p_iRow * kiRowY + kiRowY / 2;
}

// Reads one screen row and drops the blanks that pad it. The row must exist, since Row gives null
// outside the screen. For a blank row find_last_not_of returns npos, and adding 1 wraps it to 0,
// so the result is empty.
std::string RowText(const Hub& p_krHub, int32_t p_iRow)
{
    std::string sRow(p_krHub.Row(p_iRow), Hub::kiColumns);
    return sRow.substr(0, sRow.find_last_not_of(' ') + 1);
}

// Presses and releases a button on one spot. The two expected answers hold only if no other button
// is down, because the mouse is captured with the first press and let go with the last release.
void Click(Hub& p_rxHub, int32_t p_iButton, int32_t p_iRow, bool p_bControl = false)
{
    EXPECT_EQ(p_rxHub.OnButton(p_iButton, true, 50, YOf(p_iRow), p_bControl), Hub::kMouseCapture);
    EXPECT_EQ(p_rxHub.OnButton(p_iButton, false, 50, YOf(p_iRow), p_bControl), Hub::kMouseRelease);
}

// A hub with module "Render" selected, its variable in row 2.
class TweakHubView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Modules and variables are both listed from row 2 on, so this click opens the first
        // module, and the next click on the same row would change its variable.
        m_xHub.BuildScreen();
        Click(m_xHub, 0, 2);
        m_xHub.BuildScreen();
        // A fatal check in SetUp keeps the test body from running, so no test goes on with the
        // wrong view.
        ASSERT_EQ(m_xHub.GetSelectedModule(), 0);
    }

    // Left or right button pressed over row 2 at p_iX, then moved to each x.
    void Drag(int32_t p_iButton, int32_t p_iX, std::initializer_list<int32_t> p_xMoves, bool p_bControl = false)
    {
        // The button stays down when Drag returns. A caller that needs it up sends the release
        // itself, and that release counts as one more step.
        m_xHub.OnButton(p_iButton, true, p_iX, YOf(2), p_bControl);
        for (int32_t iX : p_xMoves) {
            m_xHub.OnMouseMove(iX, YOf(2), p_iButton == 0, p_iButton == 1, p_bControl);
        }
    }

    // The order of these members matters: the variable is built last, with the hub and the value
    // ready, and destroyed first, while the hub can still remove it. From 9, a step of 3 up is cut
    // to the maximum of 10.
    Hub m_xHub;
    int32_t m_iValue = 9;
    YTweakInt m_xVar{m_xHub, "Render", "iSteps", &m_iValue, 0, 10, 3};
};

}  // namespace

TEST(TweakHub, FullHubLeavesFurtherVariablesOutWhileTheirObjectsStillWork)
{
    // Declared before the variables so that it is destroyed after them.
    auto pxHub = std::make_unique<Hub>();
    int32_t viValues[Hub::kiMaxVars + 1] = {};
    std::unique_ptr<YTweakInt> vpxVars[Hub::kiMaxVars + 1];
    // 32 modules of 8 variables fill all 256 entries.
    for (int32_t i = 0; i < Hub::kiMaxVars; ++i) {
        const std::string sModule = "M" + std::to_string(i / 8);
        vpxVars[i] = std::make_unique<YTweakInt>(*pxHub, sModule.c_str(), "v", &viValues[i], 0, 9, 1);
        ASSERT_EQ(vpxVars[i]->GetIndex(), i);
    }
    // The module name exists already and only the table of entries is full, so this isolates the
    // limit on entries.
    vpxVars[Hub::kiMaxVars] = std::make_unique<YTweakInt>(*pxHub, "M0", "v", &viValues[Hub::kiMaxVars], 0, 9, 1);
    EXPECT_EQ(vpxVars[Hub::kiMaxVars]->GetIndex(), -1);

    // A freed entry is reused, but a 33rd module finds no room.
    vpxVars[5].reset();
    // Entry 5 is free, but all 32 modules are in use, so the call has to fail without keeping the
    // entry.
    EXPECT_EQ(pxHub->AddVar("Another", "x", Hub::kKindInt), -1);
    EXPECT_EQ(pxHub->GetEntry(5).m_iKind, Hub::kKindFree);
    EXPECT_EQ(pxHub->AddVar("M0", "again", Hub::kKindBool), 5);

    // The 33rd variable of one module is left out and its entry freed.
    Hub xHub;
    int32_t viOne[Hub::kiVarsPerModule + 1] = {};
    std::unique_ptr<YTweakInt> vpxOne[Hub::kiVarsPerModule + 1];
    // The loop runs one past the limit on purpose. The last variable finds a free entry but no
    // slot in its module, so the entry must be given back, and the next AddVar receives that same
    // index.
    for (int32_t i = 0; i <= Hub::kiVarsPerModule; ++i) {
        vpxOne[i] = std::make_unique<YTweakInt>(xHub, "One", "v", &viOne[i], 0, 9, 1);
    }
    EXPECT_EQ(vpxOne[Hub::kiVarsPerModule]->GetIndex(), -1);
    EXPECT_EQ(xHub.GetEntry(Hub::kiVarsPerModule).m_iKind, Hub::kKindFree);
    EXPECT_EQ(xHub.AddVar("Two", "w", Hub::kKindFloat), Hub::kiVarsPerModule);
}

TEST(TweakHub, NamesAreCutAndLongModuleNamesKeepFindingTheirModule)
{
    Hub xHub;
    int32_t iA = 0, iB = 0;
    const std::string sLongName(40, 'n');
    YTweakInt xA(xHub, "AVeryLongModuleName", sLongName.c_str(), &iA, 0, 1, 1);
    YTweakInt xB(xHub, "AVeryLongModuleName", "b", &iB, 0, 1, 1);
    // The 19 characters are cut to 15. The second registration must look for the name in its cut
    // form, or it would open a second module; the empty name of module 1 shows that it did not.
    EXPECT_STREQ(xHub.GetModule(0).m_vcName, "AVeryLongModule");
    EXPECT_EQ(xHub.GetModule(0).m_viSlots[1], xB.GetIndex());
    EXPECT_STREQ(xHub.GetModule(1).m_vcName, "");
    EXPECT_EQ(std::string(xHub.GetEntry(xA.GetIndex()).m_vcName), sLongName.substr(0, Hub::kiVarNameChars));
    // Case matters; an empty or missing module name cannot be a module.
    EXPECT_EQ(xHub.AddVar("avery", "x", Hub::kKindInt), 2);
    EXPECT_STREQ(xHub.GetModule(1).m_vcName, "avery");
    // An unused module is marked by its empty name and an unused entry by kKindFree, so neither
    // can be accepted as input.
    EXPECT_EQ(xHub.AddVar("", "x", Hub::kKindInt), -1);
    EXPECT_EQ(xHub.AddVar(nullptr, "x", Hub::kKindInt), -1);
    EXPECT_EQ(xHub.AddVar("avery", "x", Hub::kKindFree), -1);
}

TEST(TweakHub, RemovingAVariableMovesLaterSlotsUpAndKeepsTheModule)
{
    Hub xHub;
    bool vbFlags[3] = {};
    auto pxFirst = std::make_unique<YTweakBool>(xHub, "Flags", "a", &vbFlags[0]);
    YTweakBool xSecond(xHub, "Flags", "b", &vbFlags[1]);
    YTweakBool xThird(xHub, "Flags", "c", &vbFlags[2]);
    pxFirst.reset();
    const Hub::CModule xModule = xHub.GetModule(0);
    // Slots hold entry indices. Closing the gap moves the slots but not the entries, so the index
    // each object remembers stays valid.
    EXPECT_EQ(xModule.m_viSlots[0], xSecond.GetIndex());
    EXPECT_EQ(xModule.m_viSlots[1], xThird.GetIndex());
    EXPECT_EQ(xModule.m_viSlots[2], -1);
    EXPECT_EQ(xHub.GetEntry(0).m_iKind, Hub::kKindFree);
    xHub.RemoveVar(&vbFlags[1]);
    xHub.RemoveVar(&vbFlags[2]);
    // Removing an address that is no longer registered has no effect. The module keeps its name
    // even with no variables left.
    xHub.RemoveVar(&vbFlags[2]);
    EXPECT_STREQ(xHub.GetModule(0).m_vcName, "Flags");
    EXPECT_EQ(xHub.GetModule(0).m_viSlots[0], -1);
}

TEST(TweakHub, EditsStepAndClampEachKind)
{
    Hub xHub;
    int32_t iInt = 9;
    float fFloat = 0.5f;
    bool bBool = false;
    int32_t iWide = 0;
    YTweakInt xInt(xHub, "E", "i", &iInt, 0, 10, 3);
    YTweakFloat xFloat(xHub, "E", "f", &fFloat, -1.0f, 1.0f, 0.25f);
    YTweakBool xBool(xHub, "E", "b", &bBool);
    YTweakInt xWide(xHub, "E", "w", &iWide, INT32_MIN, INT32_MAX, 1 << 30);

    struct CCase
    {
        int32_t m_iIndex;
        int32_t m_iSteps;
        int32_t m_iInt;
        float m_fFloat;
        bool m_bBool;
        int32_t m_iWide;
    };
    // The rows form one sequence, each starting from the values the row before left behind, so
    // their order matters. The int goes from 9 to 10, 7 and 0; the float from 0.5 to 1, 0.25 and
    // -1. For the wide int, 200 steps of 2^30 are far beyond 32 bits and have to be clamped before
    // they are stored.
    const CCase kvxCases[] = {
        {xInt.GetIndex(), 1, 10, 0.5f, false, 0},  // 12 lowered to the maximum
        {xInt.GetIndex(), -1, 7, 0.5f, false, 0},
        {xInt.GetIndex(), -100, 0, 0.5f, false, 0},  // raised to the minimum
        {xFloat.GetIndex(), 2, 0, 1.0f, false, 0},
        {xFloat.GetIndex(), -3, 0, 0.25f, false, 0},
        {xFloat.GetIndex(), -9, 0, -1.0f, false, 0},
        {xBool.GetIndex(), 5, 0, -1.0f, true, 0},  // a bool flips whatever the steps
        {xBool.GetIndex(), -1, 0, -1.0f, false, 0},
        {xWide.GetIndex(), 200, 0, -1.0f, false, INT32_MAX},  // no overflow past the limits
        {xWide.GetIndex(), -400, 0, -1.0f, false, INT32_MIN},
        {-1, 1, 0, -1.0f, false, INT32_MIN},  // outside the table or free: nothing
        {Hub::kiMaxVars, 1, 0, -1.0f, false, INT32_MIN},
        {100, 1, 0, -1.0f, false, INT32_MIN},
    };
    for (const CCase& krCase : kvxCases) {
        xHub.EditVar(krCase.m_iIndex, krCase.m_iSteps);
        EXPECT_EQ(iInt, krCase.m_iInt) << krCase.m_iIndex << " " << krCase.m_iSteps;
        EXPECT_FLOAT_EQ(fFloat, krCase.m_fFloat) << krCase.m_iIndex << " " << krCase.m_iSteps;
        EXPECT_EQ(bBool, krCase.m_bBool) << krCase.m_iIndex << " " << krCase.m_iSteps;
        EXPECT_EQ(iWide, krCase.m_iWide) << krCase.m_iIndex << " " << krCase.m_iSteps;
    }
}

TEST(TweakHub, ScreenListsModulesAndShowsEachVariableKind)
{
    Hub xHub;
    int32_t iInt = -4;
    float fFloat = 0.5f;
    bool bBool = true;
    // Shares iInt with the variable below, which does no harm here because the test never edits
    // it.
    YTweakInt xOther(xHub, "Other", "x", &iInt, -10, 10, 2);
    YTweakInt xInt(xHub, "Shader", "iSetConstType", &iInt, -10, 10, 2);
    YTweakFloat xFloat(xHub, "Shader", "fScale", &fFloat, 0.0f, 2.5f, 0.125f);
    YTweakBool xBool(xHub, "Shader", "bOn", &bBool);

    xHub.BuildScreen();
    EXPECT_EQ(RowText(xHub, 0), "Select Module:");
    // Module numbers on screen start at 1 and the number of variables follows in parentheses.
    EXPECT_EQ(RowText(xHub, 2), " 1: Other (1)");
    EXPECT_EQ(RowText(xHub, 3), " 2: Shader (3)");
    EXPECT_EQ(RowText(xHub, 4), "");

    Click(xHub, 0, 3);
    xHub.BuildScreen();
    EXPECT_EQ(RowText(xHub, 0), "Module Shader  (click here to return to list)");
    // The number takes 4 columns, the name is padded to 32 and 4 blanks follow, so the kind letter
    // stands at column 40. That is where the substr calls below begin.
    const std::string sName = "  1 iSetConstType" + std::string(32 - 13, ' ') + "    ";
    // The value is set to the right in 11 columns after the kind letter, just enough for
    // -2147483648.
    EXPECT_EQ(RowText(xHub, 2), sName + "I         -4  (-10,10, +-2)");
    EXPECT_EQ(RowText(xHub, 3).substr(40), "F        0.5  (0,2.5, +-0.125)");
    EXPECT_EQ(RowText(xHub, 4).substr(40), "B TRUE");
    EXPECT_EQ(RowText(xHub, 5), "");

    // A module whose last variable left stays listed with 0 variables.
    xHub.RemoveVar(&fFloat);
    xHub.RemoveVar(&bBool);
    Click(xHub, 0, 0);
    xHub.BuildScreen();
    EXPECT_EQ(xHub.GetSelectedModule(), -1);
    EXPECT_EQ(RowText(xHub, 3), " 2: Shader (1)");
}

TEST_F(TweakHubView, ClicksStepTheHoveredVariableAndRowZeroReturnsToTheList)
{
    // Left steps up and right steps down: 9 + 3 is held at 10, then 10 - 3 gives 7.
    Click(m_xHub, 0, 2);
    EXPECT_EQ(m_iValue, 10);
    Click(m_xHub, 1, 2);
    EXPECT_EQ(m_iValue, 7);
    // Rows without a variable hover nothing.
    Click(m_xHub, 0, 3);
    Click(m_xHub, 0, 40);
    EXPECT_EQ(m_iValue, 7);
    EXPECT_EQ(m_xHub.GetHoveredVar(), -1);

    // Row 0 is the way back to the list and changes no value.
    Click(m_xHub, 0, 0);
    EXPECT_EQ(m_xHub.GetSelectedModule(), -1);
    EXPECT_EQ(m_iValue, 7);
    // On the list, a right click selects nothing.
    Click(m_xHub, 1, 2);
    EXPECT_EQ(m_xHub.GetSelectedModule(), -1);
}

TEST_F(TweakHubView, DragsStepOncePerCrossedColumn)
{
    m_iValue = 0;
    // Pressed at x 100; moves to 101, 111, 121 and 125 cross two columns.
    Drag(0, 100, {101, 111, 121, 125});
    EXPECT_EQ(m_iValue, 6);
    EXPECT_EQ(m_xHub.GetHoveredRow(), 2);
    m_xHub.OnButton(0, false, 125, YOf(2), false);
    // The release adds its own step even after a drag, so 6 becomes 9.
    EXPECT_EQ(m_iValue, 9);

    // A right drag to the right lowers the value.
    Drag(1, 100, {101, 111});
    EXPECT_EQ(m_iValue, 6);
    m_xHub.OnButton(1, false, 111, YOf(2), false);

    // With Control a column is 100 steps, clamped.
    m_iValue = 0;
    // From column 10 to 12 makes 200 steps of 3, far past the maximum of 10.
    Drag(0, 100, {101, 125}, true);
    EXPECT_EQ(m_iValue, 10);
    m_xHub.OnButton(0, false, 125, YOf(2), true);

    // Moves without a button or a press outside the variable rows do nothing.
    m_iValue = 5;
    m_xHub.OnMouseMove(10, YOf(2), false, false, false);
    m_xHub.OnMouseMove(90, YOf(2), false, false, false);
    // The press decides which variable a drag changes. Row 1 has none, so moving over row 2 with
    // the button held picks up nothing.
    m_xHub.OnButton(0, true, 100, YOf(1), false);
    m_xHub.OnMouseMove(101, YOf(2), true, false, false);
    m_xHub.OnMouseMove(150, YOf(2), true, false, false);
    EXPECT_EQ(m_iValue, 5);
}

TEST_F(TweakHubView, BoolTogglesOnEveryClickAndCrossedColumn)
{
    bool bFlag = false;
    // Added after the module was opened, this variable takes the next row, 3. The clicks find it
    // without a new BuildScreen, so they go by the hub's current data and not by the last text
    // drawn.
    YTweakBool xFlag(m_xHub, "Render", "bFlag", &bFlag);
    m_xHub.OnButton(0, true, 5, YOf(3), false);
    m_xHub.OnButton(0, false, 5, YOf(3), false);
    EXPECT_TRUE(bFlag);
    m_xHub.OnButton(0, true, 5, YOf(3), false);
    m_xHub.OnMouseMove(5, YOf(3), true, false, false);
    // From x 5 to 15 one column is crossed, which turns the flag off; the release that would flip
    // it again is not sent.
    m_xHub.OnMouseMove(15, YOf(3), true, false, false);
    EXPECT_FALSE(bFlag);
    // The jump from column 1 to column 4 crosses three columns in a single move and still turns
    // the flag on.
    m_xHub.OnMouseMove(45, YOf(3), true, false, false);
    EXPECT_TRUE(bFlag);
}

TEST_F(TweakHubView, SecondButtonKeepsTheCaptureAndAStrayReleaseDoesNothing)
{
    EXPECT_EQ(m_xHub.OnButton(0, true, 5, YOf(2), false), Hub::kMouseCapture);
    // With one button already down the mouse is captured, so the second press asks for nothing,
    // and neither does its release while the first button is held.
    EXPECT_EQ(m_xHub.OnButton(1, true, 5, YOf(2), false), Hub::kMouseNothing);
    EXPECT_EQ(m_xHub.OnButton(1, false, 5, YOf(2), false), Hub::kMouseNothing);
    EXPECT_EQ(m_xHub.OnButton(0, false, 5, YOf(2), false), Hub::kMouseRelease);
    EXPECT_EQ(m_iValue, 9);
    // A release with no press (a double click's second press goes elsewhere).
    EXPECT_EQ(m_xHub.OnButton(0, false, 5, YOf(2), false), Hub::kMouseRelease);
    EXPECT_EQ(m_xHub.OnButton(0, true, 5, YOf(2), false), Hub::kMouseCapture);
    EXPECT_EQ(m_xHub.OnButton(0, false, 5, YOf(2), false), Hub::kMouseRelease);
    EXPECT_EQ(m_iValue, 10);
}

TEST_F(TweakHubView, RowColoursMarkTheHoveredRowThenThePointerRow)
{
    const Hub::CColour kxBlack{0, 0, 0};
    // Puts the pointer in row 5. The press below makes row 2 the hovered row without moving the
    // pointer row, so both marks can be seen at once.
    m_xHub.OnMouseMove(5, YOf(5), false, false, false);
    m_xHub.OnButton(0, true, 5, YOf(2), false);
    const Hub::CRowColours xHovered = m_xHub.RowColours(2);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(xHovered.m_xText, (Hub::CColour{127, 0, 0}));
    EXPECT_EQ(xHovered.m_xBack, (Hub::CColour{255, 255, 175}));
    EXPECT_EQ(m_xHub.RowColours(5).m_xText, (Hub::CColour{0, 127, 0}));
    EXPECT_EQ(m_xHub.RowColours(5).m_xBack, (Hub::CColour{239, 239, 239}));
    EXPECT_EQ(m_xHub.RowColours(6).m_xText, kxBlack);
    // Rows without a mark alternate, the even ones white and the odd ones slightly grey.
    EXPECT_EQ(m_xHub.RowColours(6).m_xBack, (Hub::CColour{255, 255, 255}));
    EXPECT_EQ(m_xHub.RowColours(7).m_xBack, (Hub::CColour{247, 247, 247}));
}

TEST(TweakHub, ExtremeIntLimitsStillFitTheirRow)
{
    Hub xHub;
    int32_t iValue = 0;
    // The smallest int as limit and step gives the longest numbers a row has to hold. The step is
    // printed after "+-" with its own sign, which explains the "+--" below.
    YTweakInt xVar(xHub, "M", "n", &iValue, INT32_MIN, INT32_MAX, INT32_MIN);
    Click(xHub, 0, 2);
    xHub.BuildScreen();
    EXPECT_EQ(RowText(xHub, 2).substr(40), "I          0  (-2147483648,2147483647, +--2147483648)");
    // Valid rows run from 0 to kiRows - 1; just outside, Row answers null instead of a pointer.
    EXPECT_EQ(xHub.Row(-1), nullptr);
    EXPECT_EQ(xHub.Row(Hub::kiRows), nullptr);
}

TEST(TweakHub, PlacementDefaultsForMissingTinyOrFarOffValues)
{
    constexpr int32_t D = Hub::kiDefaultPlacement;
    struct CCase
    {
        // Stored X, Y, W, H; D stands for "not stored".
        Hub::CPlacement m_xStored;
        Hub::CPlacement m_xExpected;
    };
    // X and Y are accepted or dropped together, and so are W and H, but the two pairs do not
    // affect each other. A position is kept up to 31999 and dropped at 32000 or -32000, so a small
    // negative X such as -100 survives. A width of 0 or a height of -1 drops the whole size.
    const CCase kvxCases[] = {
        {{D, D, D, D}, {D, D, D, D}},
        {{10, 20, 300, 400}, {10, 20, 300, 400}},
        {{-100, 31999, 0, 400}, {-100, 31999, D, D}},
        {{32000, 5, 300, -1}, {D, D, D, D}},
        {{5, -32000, 300, 200}, {D, D, 300, 200}},
    };
    for (const CCase& krCase : kvxCases) {
        // A new store for each row, so that a value left out here is truly missing and not one
        // from an earlier row.
        CPropDB xDB;
        const int32_t viStored[] = {krCase.m_xStored.m_iX, krCase.m_xStored.m_iY, krCase.m_xStored.m_iW,
                                    krCase.m_xStored.m_iH};
        const char* const kvpkNames[] = {"Window/X", "Window/Y", "Window/W", "Window/H"};
        for (int32_t i = 0; i < 4; ++i) {
            // D is only a marker in this table; writing it would test a stored number instead of
            // an absent one.
            if (viStored[i] != D) {
                xDB.SetValueI(kvpkNames[i], viStored[i]);
            }
        }
        const Hub::CPlacement xPlace = Hub::ReadPlacement(xDB);
        EXPECT_EQ(xPlace.m_iX, krCase.m_xExpected.m_iX) << viStored[0];
        EXPECT_EQ(xPlace.m_iY, krCase.m_xExpected.m_iY) << viStored[1];
        EXPECT_EQ(xPlace.m_iW, krCase.m_xExpected.m_iW) << viStored[2];
        EXPECT_EQ(xPlace.m_iH, krCase.m_xExpected.m_iH) << viStored[3];
    }
    CPropDB xDB;
    // Writes and reads back through the same store, which also shows that a size as small as 3 x 4
    // is accepted.
    Hub::WritePlacement(xDB, {1, 2, 3, 4});
    EXPECT_EQ(Hub::ReadPlacement(xDB).m_iW, 3);
    EXPECT_STREQ(Hub::RegistrySource(), "HKCU:Software/Quillmarsh/YTweakHub/Tessaland");
}
