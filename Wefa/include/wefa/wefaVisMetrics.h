#pragma once
// The indices of a skin's metrics record (CVisualization::GetMetrics).
// Pairs are width then height (or x then y).
#include <cstdint>

namespace Weve {

// clang-format off
enum EVisMetric : int32_t
{
    VM_CaptionHeight       = 1,
    VM_CheckBoxWidth       = 4,
    VM_CheckBoxHeight      = 5,
    VM_RadioWidth          = 6,
    VM_RadioHeight         = 7,
    VM_SpinWidth           = 8,   // 8-11: both spin styles, width and height each
    VM_SpinHeight          = 9,
    VM_SpinAltWidth        = 10,
    VM_SpinAltHeight       = 11,
    VM_CaptionButtonWidth  = 12,
    VM_CaptionButtonHeight = 13,
    VM_ScrollBarWidth      = 14,
    VM_ScrollBarHeight     = 15,
    VM_ExpandBoxWidth      = 18,
    VM_ExpandBoxHeight     = 19,
    VM_SliderThumbWidthH   = 20,
    VM_SliderThumbHeightH  = 21,
    VM_SliderThumbWidthV   = 22,
    VM_SliderThumbHeightV  = 23,
    VM_ButtonMinWidth      = 24,
    VM_ButtonMinHeight     = 25,
    VM_ButtonMaxWidth      = 26,
    VM_ButtonMaxHeight     = 27,
    VM_ButtonPressedX      = 28,
    VM_ButtonPressedY      = 29,
    VM_EditMinWidth        = 30,  // the drop list uses the edit's sizes
    VM_EditMinHeight       = 31,
    VM_EditMaxWidth        = 32,
    VM_EditMaxHeight       = 33,
    VM_SliderTrack         = 34,
    VM_GroupFrameLeft      = 36,
    VM_GroupFrameTop       = 37,
    VM_GroupFrameRight     = 38,
    VM_GroupFrameBottom    = 39,
    VM_MenuMargin0         = 40,  // 40-44: the five menu margins
    VM_MenuMargin1         = 41,
    VM_MenuMargin2         = 42,
    VM_MenuMargin3         = 43,
    VM_MenuMargin4         = 44,
    VM_MenuSeparator       = 45,
    VM_MenuButtonExtra     = 46
};
// clang-format on

}  // namespace Weve
