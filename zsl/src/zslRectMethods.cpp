// The methods of rect, point and color. Rect and point arithmetic wraps at
// 32 bits instead of overflowing; colour arithmetic saturates per channel
// while the setters and FromString keep the low 8 bits.
#include "zsl/zslInstValue.h"
#include "zslBuiltinRows.h"

#include <algorithm>
#include <cctype>

namespace {

// Adds as unsigned because signed overflow is undefined in C++, while unsigned arithmetic wraps:
// 2147483647 + 1 becomes 2147483648, which reads as -2147483648 after the cast back.
int32_t RectWrapAdd(int32_t p_iA, int32_t p_iB)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p_iA) + static_cast<uint32_t>(p_iB));
}

// Works as RectWrapAdd does. 0 minus -2147483648 gives -2147483648 again, since its positive
// counterpart does not fit in 32 bits.
int32_t RectWrapSub(int32_t p_iA, int32_t p_iB)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p_iA) - static_cast<uint32_t>(p_iB));
}

// Reads up to p_iMax integers as "%d %d ..." would, each held at the int32
// limits; stops at the first text that is no number. Returns the count;
// the values after it are left as they were.
int32_t RectReadInts(const char* p_pkText, int32_t* po_piValues, int32_t p_iMax)
{
    const char* pkAt = p_pkText;
    for (int32_t i = 0; i < p_iMax; ++i) {
        // The cast to unsigned char is needed because the character tests are undefined for
        // negative char values. The terminating zero is neither space nor digit, so the scan stops
        // at the end of the text.
        while (std::isspace(static_cast<unsigned char>(*pkAt)) != 0) {
            ++pkAt;
        }
        // Steps over at most one sign. A lone "-" or a text such as "+-5" then fails the digit
        // test and ends the reading.
        const char* pkDigits = pkAt + ((*pkAt == '+' || *pkAt == '-') ? 1 : 0);
        if (std::isdigit(static_cast<unsigned char>(*pkDigits)) == 0) {
            // Leaves before slot i is written, which is what keeps the values the caller put
            // there.
            return i;
        }
        // Converts from pkAt so that the sign counts, while the loop below moves on from the
        // digits. "12abc 7" gives 12, stops at the "a" and returns 1.
        po_piValues[i] = YTextToInt32(pkAt);
        for (pkAt = pkDigits; std::isdigit(static_cast<unsigned char>(*pkAt)) != 0; ++pkAt) {
        }
    }
    return p_iMax;
}

// ---- rect ----

using RectCall = CValueCall<CInstRect>;

// Moved by p_iSign times the point argument.
YRct RectMoved(const RectCall& p_krCall, int32_t p_iSign)
{
    const YRct& rkRect = p_krCall.Self();
    const YPnt& rkBy = p_krCall.Arg<CInstPoint>(0);
    // Negating with the wrapping subtraction keeps -2147483648 defined. It stays the same number,
    // and adding it gives the same 32 bits as subtracting it would.
    const int32_t iX = p_iSign > 0 ? rkBy.x : RectWrapSub(0, rkBy.x);
    const int32_t iY = p_iSign > 0 ? rkBy.y : RectWrapSub(0, rkBy.y);
    // Both edges of an axis move by the same amount, so the width and height that GetWidth and
    // GetHeight report do not change, even across a wrap.
    return YRct(RectWrapAdd(rkRect.left, iX), RectWrapAdd(rkRect.top, iY), RectWrapAdd(rkRect.right, iX),
                RectWrapAdd(rkRect.bottom, iY));
}

// Takes the outermost edges of both without asking whether one is empty: (0, 0, 0, 0) with (10,
// 10, 20, 20) gives (0, 0, 20, 20).
YRct RectBounding(const YRct& p_krA, const YRct& p_krB)
{
    return YRct(std::min(p_krA.left, p_krB.left), std::min(p_krA.top, p_krB.top), std::max(p_krA.right, p_krB.right),
                std::max(p_krA.bottom, p_krB.bottom));
}

// The member pointer as template argument lets one function serve all four edge setters. Edges are
// stored as given, so left may end up beyond right.
template <int32_t YRct::*FIELD>
void RectSet(const RectCall& p_krCall)
{
    p_krCall.Self().*FIELD = p_krCall.Int(0);
    // The setter's result is the argument, which is also exactly what was stored. ColorSet differs
    // here.
    p_krCall.SetInt(p_krCall.Int(0));
}

void RectFromString(const RectCall& p_krCall)
{
    YRct& rxRect = p_krCall.Self();
    // Starting from the present edges lets a short text change just the leading ones: "5 6" on (1,
    // 2, 3, 4) gives (5, 6, 3, 4).
    int32_t aiValues[4] = {rxRect.left, rxRect.top, rxRect.right, rxRect.bottom};
    RectReadInts(p_krCall.Text().c_str(), aiValues, 4);
    rxRect = YRct(aiValues[0], aiValues[1], aiValues[2], aiValues[3]);
}

// Writes the edges in the order RectFromString reads them, so the text can be read back to the
// same rect. Changing one order means changing the other.
YStr RectText(const YRct& p_krRect)
{
    return YStr::Create("%d %d %d %d", p_krRect.left, p_krRect.top, p_krRect.right, p_krRect.bottom);
}

// clang-format off
const CBuiltinRow<CInstRect> kaxRectRows[] = {
    {{2, "op_Assign@rect", kiTypeRect, kBrSelf},
     [](const RectCall& p_x) { p_x.Self() = p_x.Other(0); p_x.Receiver(); }},
    {{3, "op_Equal@rect", kiTypeBool, kBrPlain}, [](const RectCall& p_x) { p_x.SetBool(p_x.Self() == p_x.Other(0)); }},
    {{4, "op_NotEqual@rect", kiTypeBool, kBrPlain},
     [](const RectCall& p_x) { p_x.SetBool(!(p_x.Self() == p_x.Other(0))); }},
    {{5, "op_Add@point", kiTypeRect, kBrNew}, [](const RectCall& p_x) { p_x.NewSelf(RectMoved(p_x, 1)); }},
    {{6, "op_AddAssign@point", kiTypeRect, kBrSelf},
     [](const RectCall& p_x) { p_x.Self() = RectMoved(p_x, 1); p_x.Receiver(); }},
    {{7, "op_Sub@point", kiTypeRect, kBrNew}, [](const RectCall& p_x) { p_x.NewSelf(RectMoved(p_x, -1)); }},
    {{8, "op_SubAssign@point", kiTypeRect, kBrSelf},
     [](const RectCall& p_x) { p_x.Self() = RectMoved(p_x, -1); p_x.Receiver(); }},
    {{9, "GetLeft", kiTypeInt, kBrPlain}, [](const RectCall& p_x) { p_x.SetInt(p_x.Self().left); }},
    {{10, "GetRight", kiTypeInt, kBrPlain}, [](const RectCall& p_x) { p_x.SetInt(p_x.Self().right); }},
    {{11, "GetTop", kiTypeInt, kBrPlain}, [](const RectCall& p_x) { p_x.SetInt(p_x.Self().top); }},
    {{12, "GetBottom", kiTypeInt, kBrPlain}, [](const RectCall& p_x) { p_x.SetInt(p_x.Self().bottom); }},
    {{13, "SetLeft@int", kiTypeInt, kBrPlain}, &RectSet<&YRct::left>},
    {{14, "SetRight@int", kiTypeInt, kBrPlain}, &RectSet<&YRct::right>},
    {{15, "SetTop@int", kiTypeInt, kBrPlain}, &RectSet<&YRct::top>},
    {{16, "SetBottom@int", kiTypeInt, kBrPlain}, &RectSet<&YRct::bottom>},
    {{17, "GetWidth", kiTypeInt, kBrPlain},
     [](const RectCall& p_x) { p_x.SetInt(RectWrapSub(p_x.Self().right, p_x.Self().left)); }},
    {{18, "GetHeight", kiTypeInt, kBrPlain},
     [](const RectCall& p_x) { p_x.SetInt(RectWrapSub(p_x.Self().bottom, p_x.Self().top)); }},
    {{19, "IsEmpty", kiTypeBool, kBrPlain}, [](const RectCall& p_x) { p_x.SetBool(p_x.Self().IsEmpty()); }},
    {{20, "Hit@point", kiTypeBool, kBrPlain},
     [](const RectCall& p_x) { p_x.SetBool(p_x.Self().Hit(p_x.Arg<CInstPoint>(0))); }},
    {{21, "Clip@rect", kiTypeRect, kBrNew},
     [](const RectCall& p_x) { YRct xClip; p_x.NewSelf(p_x.Self().Intersect(xClip, p_x.Other(0))); }},
    {{22, "Bounding@rect", kiTypeRect, kBrNew},
     [](const RectCall& p_x) { p_x.NewSelf(RectBounding(p_x.Self(), p_x.Other(0))); }},
    {{23, "ToString", kiTypeString, kBrNew}, [](const RectCall& p_x) { p_x.New<CInstString>(RectText(p_x.Self())); }},
    {{24, "FromString@string", kiTypeVoid, kBrNone}, &RectFromString},
};
// clang-format on

// ---- point ----

using PointCall = CValueCall<CInstPoint>;

// The receiver plus p_iSign times (p_iX, p_iY), wrapping.
YPnt PointMoved(const PointCall& p_krCall, int32_t p_iX, int32_t p_iY, int32_t p_iSign)
{
    const YPnt& rkPoint = p_krCall.Self();
    if (p_iSign > 0) {
        return YPnt(RectWrapAdd(rkPoint.x, p_iX), RectWrapAdd(rkPoint.y, p_iY));
    }
    // Subtracts directly instead of adding a negated offset as RectMoved does. Modulo 32 bits both
    // ways come to the same.
    return YPnt(RectWrapSub(rkPoint.x, p_iX), RectWrapSub(rkPoint.y, p_iY));
}

// One integer applies to both coordinates: (3, 4) plus 2 is (5, 6). SIGN is 1 or -1, and ASSIGN
// chooses between changing the receiver and returning a new point.
template <int32_t SIGN, bool ASSIGN>
void PointByInt(const PointCall& p_krCall)
{
    const YPnt xResult = PointMoved(p_krCall, p_krCall.Int(0), p_krCall.Int(0), SIGN);
    // ASSIGN has to agree with the result kind in the table row: true goes with kBrSelf and ends
    // in Receiver(), false goes with kBrNew and ends in NewSelf().
    if (ASSIGN) {
        p_krCall.Self() = xResult;
        p_krCall.Receiver();
    } else {
        p_krCall.NewSelf(xResult);
    }
}

template <int32_t SIGN, bool ASSIGN>
void PointByPoint(const PointCall& p_krCall)
{
    // The coordinates are passed by value and the result is finished before the receiver is
    // written, so a point may be added to itself: (3, 4) becomes (6, 8).
    const YPnt xResult = PointMoved(p_krCall, p_krCall.Other(0).x, p_krCall.Other(0).y, SIGN);
    if (ASSIGN) {
        p_krCall.Self() = xResult;
        p_krCall.Receiver();
    } else {
        p_krCall.NewSelf(xResult);
    }
}

template <int32_t YPnt::*FIELD>
void PointSet(const PointCall& p_krCall)
{
    p_krCall.Self().*FIELD = p_krCall.Int(0);
    p_krCall.SetInt(p_krCall.Int(0));
}

void PointFromString(const PointCall& p_krCall)
{
    YPnt& rxPoint = p_krCall.Self();
    // As with rect, missing numbers keep their old value: "7" on (1, 2) gives (7, 2), and a text
    // without a leading number changes nothing.
    int32_t aiValues[2] = {rxPoint.x, rxPoint.y};
    RectReadInts(p_krCall.Text().c_str(), aiValues, 2);
    rxPoint = YPnt(aiValues[0], aiValues[1]);
}

// Serves both op_Equal and op_NotEqual, which negates it, so the two rows cannot drift apart.
bool PointEqual(const YPnt& p_krA, const YPnt& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y;
}

// clang-format off
const CBuiltinRow<CInstPoint> kaxPointRows[] = {
    {{2, "op_Assign@point", kiTypePoint, kBrSelf},
     [](const PointCall& p_x) { p_x.Self() = p_x.Other(0); p_x.Receiver(); }},
    {{3, "op_Equal@point", kiTypeBool, kBrPlain},
     [](const PointCall& p_x) { p_x.SetBool(PointEqual(p_x.Self(), p_x.Other(0))); }},
    {{4, "op_NotEqual@point", kiTypeBool, kBrPlain},
     [](const PointCall& p_x) { p_x.SetBool(!PointEqual(p_x.Self(), p_x.Other(0))); }},
    {{5, "op_Add@int", kiTypePoint, kBrNew}, &PointByInt<1, false>},
    {{6, "op_AddAssign@int", kiTypePoint, kBrSelf}, &PointByInt<1, true>},
    {{7, "op_Sub@int", kiTypePoint, kBrNew}, &PointByInt<-1, false>},
    {{8, "op_SubAssign@int", kiTypePoint, kBrSelf}, &PointByInt<-1, true>},
    {{9, "op_Add@point", kiTypePoint, kBrNew}, &PointByPoint<1, false>},
    {{10, "op_AddAssign@point", kiTypePoint, kBrSelf}, &PointByPoint<1, true>},
    {{11, "op_Sub@point", kiTypePoint, kBrNew}, &PointByPoint<-1, false>},
    {{12, "op_SubAssign@point", kiTypePoint, kBrSelf}, &PointByPoint<-1, true>},
    {{13, "GetX", kiTypeInt, kBrPlain}, [](const PointCall& p_x) { p_x.SetInt(p_x.Self().x); }},
    {{14, "GetY", kiTypeInt, kBrPlain}, [](const PointCall& p_x) { p_x.SetInt(p_x.Self().y); }},
    {{15, "SetX@int", kiTypeInt, kBrPlain}, &PointSet<&YPnt::x>},
    {{16, "SetY@int", kiTypeInt, kBrPlain}, &PointSet<&YPnt::y>},
    {{17, "ToString", kiTypeString, kBrNew},
     [](const PointCall& p_x) { p_x.New<CInstString>(YStr::Create("%d %d", p_x.Self().x, p_x.Self().y)); }},
    {{18, "FromString@string", kiTypeVoid, kBrNone}, &PointFromString},
};
// clang-format on

// ---- color ----

using ColorCall = CValueCall<CInstColor>;

// The channel shifts in the 0xAARRGGBB word.
constexpr int32_t kiColorRed = 16;
constexpr int32_t kiColorGreen = 8;
constexpr int32_t kiColorBlue = 0;
constexpr int32_t kiColorAlpha = 24;

// Per channel receiver plus p_iSign times the argument, clamped to 0..255.
YColor ColorSum(const YColor& p_krA, const YColor& p_krB, int32_t p_iSign)
{
    // The plain sums go to the constructor unclamped and can lie between -255 and 510: 200 + 100
    // ends as 255, 50 - 80 as 0. Alpha takes part like the colours, so subtracting one opaque
    // colour from another leaves alpha 0.
    return YColor(p_krA.GetRed() + p_iSign * p_krB.GetRed(), p_krA.GetGreen() + p_iSign * p_krB.GetGreen(),
                  p_krA.GetBlue() + p_iSign * p_krB.GetBlue(), p_krA.GetAlpha() + p_iSign * p_krB.GetAlpha());
}

// The argument over the receiver by the argument's alpha a: each colour
// channel (receiver (256 - a) + argument a) >> 8, alpha a. With
// p_bOpaqueShortcut an opaque argument is returned as it is.
YColor ColorBlendOver(const YColor& p_krBase, const YColor& p_krTop, bool p_bOpaqueShortcut)
{
    const int32_t iAlpha = p_krTop.GetAlpha();
    // op_Mul asks for this shortcut and op_MulAssign does not. Without it an alpha of 255 still
    // gives the receiver a weight of 1 in 256, so a channel comes out one lower where the
    // receiver's is the smaller: 0 under 255 gives 65025 >> 8 = 254.
    if (p_bOpaqueShortcut && iAlpha == 255) {
        return p_krTop;
    }
    auto fnMix = [iAlpha](int32_t p_iBase, int32_t p_iTop) {
        // The weights add up to 256, so the shift divides by their sum and the result stays within
        // 0..255. With alpha 128, 100 under 200 gives (12800 + 25600) >> 8 = 150. With alpha 0 the
        // receiver's colour comes through unchanged, though the result's alpha is 0.
        return (p_iBase * (256 - iAlpha) + p_iTop * iAlpha) >> 8;
    };
    return YColor(fnMix(p_krBase.GetRed(), p_krTop.GetRed()), fnMix(p_krBase.GetGreen(), p_krTop.GetGreen()),
                  fnMix(p_krBase.GetBlue(), p_krTop.GetBlue()), iAlpha);
}

// Clears one byte of the word and puts in the low 8 bits of the value. Green 300 on 0xFF102030
// keeps 300 & 0xFF = 0x2C and gives 0xFF102C30, while -1 gives 255. Masking before the shift keeps
// a large value out of the neighbouring channels.
YColor ColorWithChannel(const YColor& p_krColor, int32_t p_iShift, int32_t p_iValue)
{
    const uint32_t iMask = 0xFFu << p_iShift;
    const uint32_t iBits = (static_cast<uint32_t>(p_iValue) & 0xFFu) << p_iShift;
    return YColor((p_krColor.GetARGB() & ~iMask) | iBits);
}

// The mask after the shift drops the channels above the wanted one, so the result is 0..255. The
// shift constants double as the template argument, one instance per channel.
template <int32_t SHIFT>
void ColorGet(const ColorCall& p_krCall)
{
    p_krCall.SetInt(static_cast<int32_t>((p_krCall.Self().GetARGB() >> SHIFT) & 0xFFu));
}

template <int32_t SHIFT>
void ColorSet(const ColorCall& p_krCall)
{
    p_krCall.Self() = ColorWithChannel(p_krCall.Self(), SHIFT, p_krCall.Int(0));
    // Answers with the channel read back, not with the argument, so the script sees what was
    // stored: SetRed with 300 returns 44.
    ColorGet<SHIFT>(p_krCall);
}

// Channels the text does not supply stay as they were.
void ColorFromString(const ColorCall& p_krCall)
{
    YColor& rxColor = p_krCall.Self();
    // The text order is red, green, blue, alpha, as ColorText writes it, and differs from the byte
    // order of the word. The two functions have to keep the same order for a text to be read back.
    static const int32_t kaiShifts[4] = {kiColorRed, kiColorGreen, kiColorBlue, kiColorAlpha};
    int32_t aiValues[4] = {};
    const int32_t iRead = RectReadInts(p_krCall.Text().c_str(), aiValues, 4);
    // Goes up to the number of values read, so the zeros that fill the rest of aiValues never
    // reach the colour: "255 0" sets red and green and leaves blue and alpha.
    for (int32_t i = 0; i < iRead; ++i) {
        rxColor = ColorWithChannel(rxColor, kaiShifts[i], aiValues[i]);
    }
}

// Alpha comes last although it is the top byte of the word. Opaque red, 0xFFFF0000, is written as
// "255 0 0 255".
YStr ColorText(const YColor& p_krColor)
{
    return YStr::Create("%d %d %d %d", p_krColor.GetRed(), p_krColor.GetGreen(), p_krColor.GetBlue(),
                        p_krColor.GetAlpha());
}

// clang-format off
const CBuiltinRow<CInstColor> kaxColorRows[] = {
    {{2, "op_Assign@color", kiTypeColor, kBrSelf},
     [](const ColorCall& p_x) { p_x.Self() = p_x.Other(0); p_x.Receiver(); }},
    {{3, "op_Equal@color", kiTypeBool, kBrPlain},
     [](const ColorCall& p_x) { p_x.SetBool(p_x.Self() == p_x.Other(0)); }},
    {{4, "op_NotEqual@color", kiTypeBool, kBrPlain},
     [](const ColorCall& p_x) { p_x.SetBool(!(p_x.Self() == p_x.Other(0))); }},
    {{5, "op_Add@color", kiTypeColor, kBrNew},
     [](const ColorCall& p_x) { p_x.NewSelf(ColorSum(p_x.Self(), p_x.Other(0), 1)); }},
    {{6, "op_AddAssign@color", kiTypeColor, kBrSelf},
     [](const ColorCall& p_x) { p_x.Self() = ColorSum(p_x.Self(), p_x.Other(0), 1); p_x.Receiver(); }},
    {{7, "op_Sub@color", kiTypeColor, kBrNew},
     [](const ColorCall& p_x) { p_x.NewSelf(ColorSum(p_x.Self(), p_x.Other(0), -1)); }},
    {{8, "op_SubAssign@color", kiTypeColor, kBrSelf},
     [](const ColorCall& p_x) { p_x.Self() = ColorSum(p_x.Self(), p_x.Other(0), -1); p_x.Receiver(); }},
    {{9, "op_Mul@color", kiTypeColor, kBrNew},
     [](const ColorCall& p_x) { p_x.NewSelf(ColorBlendOver(p_x.Self(), p_x.Other(0), true)); }},
    {{10, "op_MulAssign@color", kiTypeColor, kBrSelf},
     [](const ColorCall& p_x) { p_x.Self() = ColorBlendOver(p_x.Self(), p_x.Other(0), false); p_x.Receiver(); }},
    {{11, "GetRed", kiTypeInt, kBrPlain}, &ColorGet<kiColorRed>},
    {{12, "GetGreen", kiTypeInt, kBrPlain}, &ColorGet<kiColorGreen>},
    {{13, "GetBlue", kiTypeInt, kBrPlain}, &ColorGet<kiColorBlue>},
    {{14, "GetAlpha", kiTypeInt, kBrPlain}, &ColorGet<kiColorAlpha>},
    {{15, "SetRed@int", kiTypeInt, kBrPlain}, &ColorSet<kiColorRed>},
    {{16, "SetGreen@int", kiTypeInt, kBrPlain}, &ColorSet<kiColorGreen>},
    {{17, "SetBlue@int", kiTypeInt, kBrPlain}, &ColorSet<kiColorBlue>},
    {{18, "SetAlpha@int", kiTypeInt, kBrPlain}, &ColorSet<kiColorAlpha>},
    {{19, "ToString", kiTypeString, kBrNew}, [](const ColorCall& p_x) { p_x.New<CInstString>(ColorText(p_x.Self())); }},
    {{20, "FromString@string", kiTypeVoid, kBrNone}, &ColorFromString},
};
// clang-format on

}  // namespace

// Looks up signatures in the same tables that the CallBuiltin functions below run, so a method's
// declaration and its code stay together in one row. In each table the row numbers start at 2 and
// rise by one. Types other than these three give null.
const CBuiltinMethodSig* RectMethodRow(int32_t p_iType, int32_t p_iRow)
{
    switch (p_iType) {
    case kiTypeRect:
        return BuiltinRowSig(kaxRectRows, p_iRow);
    case kiTypePoint:
        return BuiltinRowSig(kaxPointRows, p_iRow);
    case kiTypeColor:
        return BuiltinRowSig(kaxColorRows, p_iRow);
    default:
        return nullptr;
    }
}

// Runs a row of the rect table on the receiver. The result kind of a row must match how its code
// ends: kBrSelf with Receiver(), kBrNew with NewSelf() or New(), kBrPlain with SetInt() or
// SetBool(), and kBrNone with no result at all. A new row in any of the three tables has to keep
// to this.
bool CInstRect::CallBuiltin(CInstRect& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxRectRows, p_rxSelf, p_iIndex, p_rxContext);
}

bool CInstPoint::CallBuiltin(CInstPoint& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxPointRows, p_rxSelf, p_iIndex, p_rxContext);
}

// The three CallBuiltin functions differ just in table and receiver type, and each passes on what
// RunBuiltinRow returns.
bool CInstColor::CallBuiltin(CInstColor& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return RunBuiltinRow(kaxColorRows, p_rxSelf, p_iIndex, p_rxContext);
}
