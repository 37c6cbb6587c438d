#pragma once
// CInputController: what the UI desktop drives. Every mouse, key and
// activation event goes to HandleMsg; once per frame Render and then
// HandleMsg with MT_Tick.
#include "zsl/zslScriptLife.h"

#include <cstdint>

namespace cln {

// clang-format off
enum EInputMsg : int32_t
{
    MT_Invalid                = -1,
    MT_MouseMove              = 0,
    MT_MouseLBtnDown          = 1,
    MT_MouseRBtnDown          = 2,
    MT_MouseLBtnUp            = 3,
    MT_MouseRBtnUp            = 4,
    MT_MouseLBtnDoubleClick   = 5,
    MT_MouseRBtnDoubleClick   = 6,
    MT_KeyDown                = 7,
    MT_KeyUp                  = 8,
    MT_MouseWheel             = 9,
    MT_MouseMBtnDown          = 10,
    MT_MouseMBtnUp            = 11,
    MT_MouseMBtnDoubleClick   = 12,
    MT_Tick                   = 13,
    MT_AppActivate            = 14,
    MT_AppDeActivate          = 15,
    MT_FORCE_DWORD            = 0x7FFFFFFF,
};
// clang-format on

// Flag bit of HandleMsg: the key event is an auto-repeat.
constexpr uint32_t MF_Repeat = 0x80000000u;

class CInputController
{
public:
    virtual ~CInputController() = default;

    // The wheel's delta travels in p_iX.
    virtual bool HandleMsg(int32_t p_iType, uint32_t p_dwFlags, int32_t p_iKey, int32_t p_iX, int32_t p_iY) = 0;
    virtual void Render() {}

    // Ends the script wrappers that still show the controller.
    CZslScriptLife m_xScriptLife;
};

}  // namespace cln
