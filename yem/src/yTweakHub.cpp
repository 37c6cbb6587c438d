/*
 * Keeps a fixed table of tweakable program variables grouped by module, and lets the mouse edit
 * them on a text screen. The tweak variable classes register a pointer with its range and step
 * when constructed and withdraw it when destroyed. BuildScreen draws the module list or the
 * selected module, reading live values through those pointers. OnButton and OnMouseMove turn
 * clicks and drags into steps, which EditVarLocked clamps and writes back. Drawing, input and
 * registration take one recursive lock, and the Locked helpers expect it to be held already.
 */
#include "yem/yTweakHub.h"

#include "yProduct.h"
#include "yem/yPropDB.h"
#include "yem/ySaturate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The target must hold p_iChars + 1 characters, because the terminator comes on top of the cut
// text. A null source gives an empty string.
void CopyCut(char* po_pcTarget, size_t p_iChars, const char* p_pkSource)
{
    std::snprintf(po_pcTarget, p_iChars + 1, "%s", p_pkSource != nullptr ? p_pkSource : "");
}

constexpr YTweakHub::CColour kxBlack{0, 0, 0};
constexpr YTweakHub::CColour kxWhite{255, 255, 255};

}  // namespace

YTweakHub::YTweakHub()
{
    for (CModule& rxModule : m_vxModules) {
        // Entry 0 is a valid index, so an empty slot has to be -1 and not zero.
        std::fill(std::begin(rxModule.m_viSlots), std::end(rxModule.m_viSlots), -1);
    }
    std::memset(m_vvcScreen, ' ', sizeof(m_vvcScreen));
}

// Built on first use, so a static tweak variable in any source file finds the hub ready whatever
// the order of static initialisation.
YTweakHub& YTweakHub::Get()
{
    // Never destroyed: static tweak variables leave the hub after main.
    static YTweakHub* s_pxHub = new YTweakHub();
    return *s_pxHub;
}

int32_t YTweakHub::AddVar(const char* p_pkModule, const char* p_pkName, uint32_t p_iKind)
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    return AddVarLocked(p_pkModule, p_pkName, p_iKind);
}

int32_t YTweakHub::Register(const char* p_pkModule, const char* p_pkName, uint32_t p_iKind, void* p_pVariable,
                            UValue p_xMin, UValue p_xMax, UValue p_xStep)
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    // A null variable is refused here because RemoveVar finds entries by their address and ignores
    // null.
    const int32_t iIndex = p_pVariable != nullptr ? AddVarLocked(p_pkModule, p_pkName, p_iKind) : -1;
    if (iIndex >= 0) {
        CEntry& rxEntry = m_vxEntries[iIndex];
        rxEntry.m_pVariable = p_pVariable;
        rxEntry.m_xMin = p_xMin;
        rxEntry.m_xMax = p_xMax;
        rxEntry.m_xStep = p_xStep;
    }
    return iIndex;
}

// Takes the first free entry and the first empty slot of the module, and returns the entry's index
// or -1. The entry is looked up before the module, so a full table doesn't leave a new, empty
// module behind. The caller holds the lock.
int32_t YTweakHub::AddVarLocked(const char* p_pkModule, const char* p_pkName, uint32_t p_iKind)
{
    if (p_iKind < kKindInt || p_iKind > kKindBool) {
        return -1;
    }
    const auto xFree = std::find_if(std::begin(m_vxEntries), std::end(m_vxEntries),
                                    [](const CEntry& p_krEntry) { return p_krEntry.m_iKind == kKindFree; });
    if (xFree == std::end(m_vxEntries)) {
        return -1;
    }
    const int32_t iModule = FindOrAddModule(p_pkModule);
    if (iModule < 0) {
        return -1;
    }
    const int32_t iIndex = static_cast<int32_t>(xFree - std::begin(m_vxEntries));
    int32_t* piSlots = m_vxModules[iModule].m_viSlots;
    int32_t* piSlot = std::find_if(piSlots, piSlots + kiVarsPerModule,
                                   [iIndex](int32_t p_iSlot) { return p_iSlot == iIndex || p_iSlot < 0; });
    if (piSlot == piSlots + kiVarsPerModule) {
        return -1;
    }
    *piSlot = iIndex;
    *xFree = CEntry();
    // The kind is what marks an entry as taken; until it is set, the next search would hand out
    // the same entry again.
    xFree->m_iKind = p_iKind;
    CopyCut(xFree->m_vcName, kiVarNameChars, p_pkName);
    return iIndex;
}

int32_t YTweakHub::FindOrAddModule(const char* p_pkModule)
{
    // An empty name marks a free module slot, so it cannot name a module.
    if (p_pkModule == nullptr || p_pkModule[0] == '\0') {
        return -1;
    }
    // Stored names are cut; a long name must find its cut form again.
    char vcName[kiModuleNameChars + 1];
    CopyCut(vcName, kiModuleNameChars, p_pkModule);
    int32_t iFree = -1;
    for (int32_t i = 0; i < kiMaxModules; ++i) {
        if (std::strcmp(m_vxModules[i].m_vcName, vcName) == 0) {
            return i;
        }
        // Only the first free slot is remembered, and the search goes on, because the module may
        // still turn up further down.
        if (iFree < 0 && m_vxModules[i].m_vcName[0] == '\0') {
            iFree = i;
        }
    }
    if (iFree >= 0) {
        CModule& rxModule = m_vxModules[iFree];
        std::memcpy(rxModule.m_vcName, vcName, sizeof(vcName));
        std::fill(std::begin(rxModule.m_viSlots), std::end(rxModule.m_viSlots), -1);
    }
    return iFree;
}

// Frees the entry bound to this address and takes its index out of the module slots. The module
// keeps its name and its row in the list even when its last variable goes.
void YTweakHub::RemoveVar(const void* p_pkVariable)
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    if (p_pkVariable == nullptr) {
        return;
    }
    const auto xEntry = std::find_if(std::begin(m_vxEntries), std::end(m_vxEntries), [&](const CEntry& p_krEntry) {
        return p_krEntry.m_iKind != kKindFree && p_krEntry.m_pVariable == p_pkVariable;
    });
    if (xEntry == std::end(m_vxEntries)) {
        return;
    }
    const int32_t iIndex = static_cast<int32_t>(xEntry - std::begin(m_vxEntries));
    for (CModule& rxModule : m_vxModules) {
        // Closing the gap moves later variables up one row: {4, 7, 9, -1} without 7 becomes {4, 9,
        // -1, -1}. What std::remove leaves behind the new end is unspecified, hence the fill.
        int32_t* piEnd = std::remove(std::begin(rxModule.m_viSlots), std::end(rxModule.m_viSlots), iIndex);
        std::fill(piEnd, std::end(rxModule.m_viSlots), -1);
    }
    *xEntry = CEntry();
    // The freed index can be given to another variable, and a drag still under way would then edit
    // that one.
    if (m_iHoveredVar == iIndex) {
        m_iHoveredVar = -1;
        m_iHoveredRow = -1;
    }
}

void YTweakHub::EditVar(int32_t p_iIndex, int32_t p_iSteps)
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    EditVarLocked(p_iIndex, p_iSteps);
}

// Moves a variable by p_iSteps of its own step size and clamps it to its range. An index of -1,
// which stands for no hovered variable, is ignored, so callers pass m_iHoveredVar unchecked. The
// caller holds the lock.
void YTweakHub::EditVarLocked(int32_t p_iIndex, int32_t p_iSteps)
{
    if (p_iIndex < 0 || p_iIndex >= kiMaxVars || m_vxEntries[p_iIndex].m_pVariable == nullptr) {
        return;
    }
    const CEntry& krEntry = m_vxEntries[p_iIndex];
    switch (krEntry.m_iKind) {
    case kKindInt: {
        int32_t* piValue = static_cast<int32_t*>(krEntry.m_pVariable);
        // In 64 bits: a Control drag multiplies steps enough to overflow.
        const int64_t iWanted = int64_t(*piValue) + int64_t(p_iSteps) * krEntry.m_xStep.m_i;
        // With value 95, step 10 and maximum 100, one step asks for 105 and stores 100. Clamping
        // before the cast below also guarantees that the result fits 32 bits.
        const int64_t iNew = std::min<int64_t>(std::max<int64_t>(iWanted, krEntry.m_xMin.m_i), krEntry.m_xMax.m_i);
        if (iNew != *piValue) {
            *piValue = static_cast<int32_t>(iNew);
        }
        break;
    }
    case kKindFloat: {
        float* pfValue = static_cast<float*>(krEntry.m_pVariable);
        const float fNew = std::min(std::max(*pfValue + float(p_iSteps) * krEntry.m_xStep.m_f, krEntry.m_xMin.m_f),
                                    krEntry.m_xMax.m_f);
        if (fNew != *pfValue) {
            *pfValue = fNew;
        }
        break;
    }
    // A bool has no direction: each call flips it, whatever the sign or size of p_iSteps.
    case kKindBool: {
        bool* pbValue = static_cast<bool*>(krEntry.m_pVariable);
        *pbValue = !*pbValue;
        break;
    }
    default:
        break;
    }
}

// Returns a copy, so the caller can read it after the lock is released. An index out of range
// gives a default entry.
YTweakHub::CEntry YTweakHub::GetEntry(int32_t p_iIndex) const
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    return p_iIndex >= 0 && p_iIndex < kiMaxVars ? m_vxEntries[p_iIndex] : CEntry();
}

YTweakHub::CModule YTweakHub::GetModule(int32_t p_iIndex) const
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    if (p_iIndex >= 0 && p_iIndex < kiMaxModules) {
        return m_vxModules[p_iIndex];
    }
    CModule xEmpty;
    std::fill(std::begin(xEmpty.m_viSlots), std::end(xEmpty.m_viSlots), -1);
    return xEmpty;
}

// Formats text onto the screen at a row and column. Positions outside the screen are ignored, so
// the list loops needn't check their rows.
void YTweakHub::Put(int32_t p_iRow, int32_t p_iColumn, const char* p_pkFormat, ...)
{
    if (p_iRow < 0 || p_iRow >= kiRows || p_iColumn < 0 || p_iColumn >= kiColumns) {
        return;
    }
    char vcText[kiColumns];
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    const int iLength = std::vsnprintf(vcText, sizeof(vcText), p_pkFormat, xArgs);
    va_end(xArgs);
    // vsnprintf returns the length the whole text would need, so text that didn't fit the buffer
    // is dropped entirely, not shown cut.
    if (iLength < 0 || iLength >= kiColumns) {
        return;
    }
    // Text running past the right edge is cut there. The terminator isn't copied: rows are padded
    // with blanks, and readers must go by kiColumns.
    std::memcpy(&m_vvcScreen[p_iRow][p_iColumn], vcText, std::min(iLength, kiColumns - p_iColumn));
}

void YTweakHub::BuildScreen()
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    std::memset(m_vvcScreen, ' ', sizeof(m_vvcScreen));
    // HandleButtonUp selects a row without asking whether a module is there, so a selection
    // without a name falls back to the list here.
    if (m_iSelectedModule >= 0 &&
        (m_iSelectedModule >= kiMaxModules || m_vxModules[m_iSelectedModule].m_vcName[0] == '\0')) {
        m_iSelectedModule = -1;
    }
    if (m_iSelectedModule < 0) {
        BuildModuleList();
    } else {
        BuildModuleView();
    }
}

void YTweakHub::BuildModuleList()
{
    Put(0, 0, "Select Module:");
    for (int32_t i = 0; i < kiMaxModules; ++i) {
        const CModule& krModule = m_vxModules[i];
        if (krModule.m_vcName[0] != '\0') {
            const auto iVars = std::count_if(std::begin(krModule.m_viSlots), std::end(krModule.m_viSlots),
                                             [](int32_t p_iSlot) { return p_iSlot >= 0; });
            // Module i stands in row i + kiFirstListRow, and HandleButtonUp subtracts the same
            // offset to find the clicked module. Free slots leave their row blank for that reason.
            Put(i + kiFirstListRow, 0, "%2d: %s (%d)", i + 1, krModule.m_vcName, static_cast<int>(iVars));
        }
    }
}

void YTweakHub::BuildModuleView()
{
    const CModule& krModule = m_vxModules[m_iSelectedModule];
    Put(0, 0, "Module %s  (click here to return to list)", krModule.m_vcName);
    for (int32_t k = 0; k < kiVarsPerModule; ++k) {
        const int32_t iIndex = krModule.m_viSlots[k];
        if (iIndex < 0 || iIndex >= kiMaxVars || m_vxEntries[iIndex].m_pVariable == nullptr) {
            // The row stays blank and later variables don't move up, since SlotForRow maps a row
            // straight back to its slot.
            continue;
        }
        Put(k + kiFirstListRow, 0, "%3d %-32s", iIndex, m_vxEntries[iIndex].m_vcName);
        PutValue(k + kiFirstListRow, m_vxEntries[iIndex]);
    }
}

void YTweakHub::PutValue(int32_t p_iRow, const CEntry& p_krEntry)
{
    // The index takes 3 columns, then come a space and the name padded to 32, so 36 columns are
    // used and a name of up to 32 characters stays clear of the value.
    constexpr int32_t kiValueColumn = 40;
    switch (p_krEntry.m_iKind) {
    case kKindInt:
        Put(p_iRow, kiValueColumn, "I %10d  (%d,%d, +-%d)", *static_cast<const int32_t*>(p_krEntry.m_pVariable),
            p_krEntry.m_xMin.m_i, p_krEntry.m_xMax.m_i, p_krEntry.m_xStep.m_i);
        break;
    case kKindFloat:
        Put(p_iRow, kiValueColumn, "F %10g  (%g,%g, +-%g)", double(*static_cast<const float*>(p_krEntry.m_pVariable)),
            double(p_krEntry.m_xMin.m_f), double(p_krEntry.m_xMax.m_f), double(p_krEntry.m_xStep.m_f));
        break;
    case kKindBool:
        Put(p_iRow, kiValueColumn, "B %s", *static_cast<const bool*>(p_krEntry.m_pVariable) ? "TRUE" : "FALSE");
        break;
    default:
        break;
    }
}

const char* YTweakHub::Row(int32_t p_iRow) const
{
    return p_iRow >= 0 && p_iRow < kiRows ? m_vvcScreen[p_iRow] : nullptr;
}

// The row being edited comes before the row under the mouse, so it keeps its colours while a drag
// wanders over other rows. The remaining rows alternate between two light shades.
YTweakHub::CRowColours YTweakHub::RowColours(int32_t p_iRow) const
{
    if (p_iRow == m_iHoveredRow) {
        return {{127, 0, 0}, {255, 255, 175}};
    }
    if (p_iRow == m_iMouseY / kiRowHeight) {
        return {{0, 127, 0}, {239, 239, 239}};
    }
    return {kxBlack, (p_iRow % 2) == 0 ? kxWhite : CColour{247, 247, 247}};
}

// Returns to the module list and forgets buttons, drag and hover. Registered variables and modules
// are untouched.
void YTweakHub::ResetView()
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    m_bLeft = m_bRight = m_bControl = false;
    m_iButtonsDown = 0;
    m_iDragColumn = -1;
    m_iSelectedModule = -1;
    m_iHoveredVar = -1;
    m_iHoveredRow = -1;
    std::memset(m_vvcScreen, ' ', sizeof(m_vvcScreen));
}

// Returns the index of the variable shown in a row, not the slot number; -1 for the heading, an
// empty slot or when no module is selected.
int32_t YTweakHub::SlotForRow(int32_t p_iRow) const
{
    const int32_t iSlot = p_iRow - kiFirstListRow;
    if (m_iSelectedModule < 0 || m_iSelectedModule >= kiMaxModules || iSlot < 0 || iSlot >= kiVarsPerModule) {
        return -1;
    }
    return m_vxModules[m_iSelectedModule].m_viSlots[iSlot];
}

// In a module, button 1 lowers the pressed variable by one step and another button raises it,
// except that a release in row 0 goes back to the list. The variable is the one under the press,
// not the one under the release. In the list, button 0 opens a module.
void YTweakHub::HandleButtonUp(int32_t p_iButton, int32_t p_iRow)
{
    if (m_iSelectedModule >= 0) {
        if (p_iButton == 1) {
            EditVarLocked(m_iHoveredVar, -1);
        } else if (p_iRow == 0) {
            m_iSelectedModule = -1;
        } else {
            EditVarLocked(m_iHoveredVar, 1);
        }
    } else if (p_iButton == 0 && p_iRow >= kiFirstListRow && p_iRow < kiFirstListRow + kiMaxModules) {
        m_iSelectedModule = p_iRow - kiFirstListRow;
    }
}

// Records presses and releases, and tells the caller when to capture the mouse and when to let it
// go: at the first button down and the last button up.
YTweakHub::EMouseAction YTweakHub::OnButton(int32_t p_iButton, bool p_bDown, int32_t p_iX, int32_t p_iY,
                                            bool p_bControl)
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    m_bControl = p_bControl;
    const int32_t iRow = p_iY / kiRowHeight;
    if (!p_bDown) {
        // This must run before the hover state is cleared below, because it edits m_iHoveredVar.
        HandleButtonUp(p_iButton, iRow);
    }
    // Without a start column, the next mouse move only records where the drag begins and edits
    // nothing.
    m_iDragColumn = -1;
    m_iHoveredVar = -1;
    m_iHoveredRow = -1;
    // A release whose press went elsewhere must not drive the count below 0.
    m_iButtonsDown = std::max(0, m_iButtonsDown + (p_bDown ? 1 : -1));
    // Only the first button down picks a variable. Pressing a second button leaves the hover
    // cleared, so neither the releases nor further movement edit anything.
    if (p_bDown && m_iButtonsDown == 1) {
        m_iPressX = p_iX;
        m_iPressY = p_iY;
        m_iHoveredVar = SlotForRow(iRow);
        m_iHoveredRow = m_iHoveredVar >= 0 ? iRow : -1;
        return kMouseCapture;
    }
    return !p_bDown && m_iButtonsDown == 0 ? kMouseRelease : kMouseNothing;
}

// Edits the pressed variable by one step for each column crossed, so slow and fast drags over the
// same distance add up alike until a limit is reached.
void YTweakHub::OnMouseMove(int32_t p_iX, int32_t p_iY, bool p_bLeft, bool p_bRight, bool p_bControl)
{
    std::lock_guard<std::recursive_mutex> xGuard(m_xLock);
    m_bControl = p_bControl;
    m_iMouseX = p_iX;
    m_iMouseY = p_iY;
    m_bLeft = p_bLeft;
    m_bRight = p_bRight;
    // When both buttons are held the right one decides.
    const int32_t iDirection = m_bRight ? -1 : (m_bLeft ? 1 : 0);
    // Division towards zero would put x = -5 and x = 5 in one column.
    const int32_t iColumn = (p_iX >= 0 ? p_iX : p_iX - (kiDragColumnWidth - 1)) / kiDragColumnWidth;
    if (iColumn != m_iDragColumn && m_iDragColumn != -1 && iDirection != 0) {
        // Going from column 3 to column 5 gives 2 steps with the left button and -2 with the
        // right; Control multiplies either by kiControlFactor.
        const int64_t iSteps = int64_t(iColumn - m_iDragColumn) * iDirection * (m_bControl ? kiControlFactor : 1);
        EditVarLocked(m_iHoveredVar, YSaturateInt32(iSteps));
    }
    m_iDragColumn = iColumn;
}

YTweakHub::CPlacement YTweakHub::ReadPlacement(CPropDB& p_rxDB)
{
    CPlacement xPlace;
    xPlace.m_iX = p_rxDB.GetValueI("Window/X", kiDefaultPlacement);
    xPlace.m_iY = p_rxDB.GetValueI("Window/Y", kiDefaultPlacement);
    xPlace.m_iW = p_rxDB.GetValueI("Window/W", kiDefaultPlacement);
    xPlace.m_iH = p_rxDB.GetValueI("Window/H", kiDefaultPlacement);
    // Width and height are replaced together, as are X and Y below, so a bad value never leaves
    // half of a stored pair in use.
    if (xPlace.m_iW < 1 || xPlace.m_iH < 1) {
        xPlace.m_iW = xPlace.m_iH = kiDefaultPlacement;
    }
    const auto bFar = [](int32_t p_iValue) { return p_iValue <= -kiFarOffScreen || p_iValue >= kiFarOffScreen; };
    if (bFar(xPlace.m_iX) || bFar(xPlace.m_iY)) {
        xPlace.m_iX = xPlace.m_iY = kiDefaultPlacement;
    }
    return xPlace;
}

void YTweakHub::WritePlacement(CPropDB& p_rxDB, const CPlacement& p_krPlacement)
{
    p_rxDB.SetValueI("Window/X", p_krPlacement.m_iX);
    p_rxDB.SetValueI("Window/Y", p_krPlacement.m_iY);
    p_rxDB.SetValueI("Window/W", p_krPlacement.m_iW);
    p_rxDB.SetValueI("Window/H", p_krPlacement.m_iH);
}

// The string is static, so the returned pointer stays valid for later callers; it is put together
// once, on the first call.
const char* YTweakHub::RegistrySource()
{
    static const std::string s_sSource = std::string(kpkRegistryBase) + GetProductName();
    return s_sSource.c_str();
}

YTweakVar::~YTweakVar()
{
    // A variable whose registration failed must not call RemoveVar, which goes by address and
    // could remove another object's entry for the same variable.
    if (m_iIndex >= 0) {
        m_rxHub.RemoveVar(m_pVariable);
    }
}

namespace {

// Fills the member that EditVarLocked and PutValue read for kKindInt; FloatValue does the same for
// kKindFloat.
YTweakHub::UValue IntValue(int32_t p_iValue)
{
    YTweakHub::UValue xValue;
    xValue.m_i = p_iValue;
    return xValue;
}

YTweakHub::UValue FloatValue(float p_fValue)
{
    YTweakHub::UValue xValue;
    xValue.m_f = p_fValue;
    return xValue;
}

}  // namespace

YTweakInt::YTweakInt(const char* p_pkModule, const char* p_pkName, int32_t* p_piVariable, int32_t p_iMin,
                     int32_t p_iMax, int32_t p_iStep)
    : YTweakInt(YTweakHub::Get(), p_pkModule, p_pkName, p_piVariable, p_iMin, p_iMax, p_iStep)
{
}

YTweakInt::YTweakInt(YTweakHub& p_rxHub, const char* p_pkModule, const char* p_pkName, int32_t* p_piVariable,
                     int32_t p_iMin, int32_t p_iMax, int32_t p_iStep)
    : YTweakVar(p_rxHub, p_piVariable)
{
    // The result may be -1 when the table or the module is full. The variable then works as usual
    // but isn't shown or edited.
    m_iIndex = m_rxHub.Register(p_pkModule, p_pkName, YTweakHub::kKindInt, m_pVariable, IntValue(p_iMin),
                                IntValue(p_iMax), IntValue(p_iStep));
}

YTweakFloat::YTweakFloat(const char* p_pkModule, const char* p_pkName, float* p_pfVariable, float p_fMin, float p_fMax,
                         float p_fStep)
    : YTweakFloat(YTweakHub::Get(), p_pkModule, p_pkName, p_pfVariable, p_fMin, p_fMax, p_fStep)
{
}

YTweakFloat::YTweakFloat(YTweakHub& p_rxHub, const char* p_pkModule, const char* p_pkName, float* p_pfVariable,
                         float p_fMin, float p_fMax, float p_fStep)
    : YTweakVar(p_rxHub, p_pfVariable)
{
    m_iIndex = m_rxHub.Register(p_pkModule, p_pkName, YTweakHub::kKindFloat, m_pVariable, FloatValue(p_fMin),
                                FloatValue(p_fMax), FloatValue(p_fStep));
}

YTweakBool::YTweakBool(const char* p_pkModule, const char* p_pkName, bool* p_pbVariable)
    : YTweakBool(YTweakHub::Get(), p_pkModule, p_pkName, p_pbVariable)
{
}

YTweakBool::YTweakBool(YTweakHub& p_rxHub, const char* p_pkModule, const char* p_pkName, bool* p_pbVariable)
    : YTweakVar(p_rxHub, p_pbVariable)
{
    // The range is only a formality, as neither editing nor drawing reads it for a bool.
    m_iIndex = m_rxHub.Register(p_pkModule, p_pkName, YTweakHub::kKindBool, m_pVariable, IntValue(0), IntValue(1),
                                IntValue(1));
}
