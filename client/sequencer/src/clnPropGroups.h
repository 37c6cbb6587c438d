#pragma once
// The composite row controls of the item property view: a vector of three
// decimals, a time of day and a colour. Their inner spins call the control
// back, which reports the whole value.
#include "wefa/wefaGroupBox.h"
#include "wefa/wefaPane.h"
#include "wefa/wefaWindow.h"
#include "yem/yStr.h"

#include <cstdint>

class CPropPartSpin;

class CPropVector : public Weve::CGroupBox
{
public:
    // x, y and z as "[x y z]" or any form the vector text reader takes.
    CPropVector(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krValue);
    CPropPartSpin* GetSpin(int32_t p_iAxis) const { return m_apxSpins[p_iAxis]; }

private:
    void Report() const;

    int32_t m_iRow;
    CPropPartSpin* m_apxSpins[3] = {};
};

class CPropDayTime : public Weve::CWindow
{
public:
    // Seconds since midnight.
    CPropDayTime(int32_t p_iRow, const YStr& p_krSeconds);
    YStr GetClassDescription() const override { return "CPropDayTime"; }
    CPropPartSpin* GetHours() const { return m_pxHours; }
    CPropPartSpin* GetMinutes() const { return m_pxMinutes; }

private:
    void Report() const;

    int32_t m_iRow;
    CPropPartSpin* m_pxHours = nullptr;
    CPropPartSpin* m_pxMinutes = nullptr;
};

class CPropColor : public Weve::CGroupBox
{
public:
    // "red green blue alpha"; missing numbers count as 0.
    CPropColor(int32_t p_iRow, const YStr& p_krLabel, const YStr& p_krValue);
    CPropPartSpin* GetSpin(int32_t p_iChannel) const { return m_apxSpins[p_iChannel]; }
    Weve::CPane* GetField() const { return m_pxField; }

private:
    void Report() const;

    int32_t m_iRow;
    CPropPartSpin* m_apxSpins[3] = {};
    Weve::CPane* m_pxField = nullptr;
};
