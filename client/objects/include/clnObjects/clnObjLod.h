#pragma once
// Level of detail of the client objects: the three border rows (characters,
// heroes and vehicles; animals; everything else), the geometry detail that
// scales them, the detail-level controller that derives the general row, and
// the choice of a level for one object at a distance.
#include "yem/yMat.h"
#include "yem/yVec.h"

#include <array>
#include <cstdint>

namespace cln {

enum ELodRow : int32_t
{
    keLodRowChar,
    keLodRowAnml,
    keLodRowGeneral,
    keLodRowCount
};

// Levels 0..3 have a border each; entry 4 is the cut-off ("LODOff").
constexpr int32_t kiLodBorders = 4;
constexpr int32_t kiLodRowEntries = kiLodBorders + 1;
constexpr float kfLodOffDefault = 150.0f;
constexpr float kfGeometryDetailMin = -1.0f;
constexpr float kfGeometryDetailMax = 2.0f;
constexpr float kfGeometryDetailDefault = 1.0f;

using TLodRow = std::array<float, kiLodRowEntries>;
using TLodBorders = std::array<float, kiLodBorders>;

// The row an object type code draws with.
ELodRow LodRowOfType(uint32_t p_dwType);

class CLodBorders
{
public:
    // The defaults of the low and high sets; the current borders start at
    // the defaults' interpolation for the default detail.
    CLodBorders();

    // The low and high sets of the character and animal rows from
    // "Vesk/Rendering/LODBorder{Char,Anml}{Low,High}0..3", created with
    // their defaults when missing. Once, at the manager's construction.
    void ReadSets();
    // g clamped to -1..2 (a value that is not a number counts as the
    // default); the character and animal borders interpolated between their
    // sets. Returns the clamped value.
    float UpdateDetailLevel(float p_fDetail);
    // The cut-off of all three rows.
    void SetLodOff(float p_fDistance);
    float GetLodOff() const { return m_axRows[keLodRowGeneral][kiLodBorders]; }
    // Each row becomes non-decreasing over its five entries.
    void MakeRowsRising();
    // The general row's four borders from the controller.
    void SetGeneralBorders(const TLodBorders& p_krBorders);

    TLodRow& Row(ELodRow p_eRow) { return m_axRows[p_eRow]; }
    const TLodRow& Row(ELodRow p_eRow) const { return m_axRows[p_eRow]; }
    // Set 0 low, 1 high, of the character (row 0) or animal (row 1) row.
    float GetSetBorder(ELodRow p_eRow, int32_t p_iSet, int32_t p_iBorder) const;

private:
    TLodRow m_axRows[keLodRowCount] = {};
    // [row char/anml][low/high][border]
    float m_aaafSets[2][2][kiLodBorders] = {};
};

// Derives the general row's four borders from the geometry detail and the
// cut-off of the borders it points to.
class CDetailLevelCtrl
{
public:
    explicit CDetailLevelCtrl(const CLodBorders& p_krBorders) : m_rkBorders(p_krBorders) {}

    void SetDetail(float p_fDetail);
    const TLodBorders& GetBorders() const { return m_xBorders; }

private:
    const CLodBorders& m_rkBorders;
    TLodBorders m_xBorders = {};
};

// What the level choice needs of the camera. Without a view (m_bValid
// false) the distance stands for the view depth.
struct TLodView
{
    bool m_bValid = false;
    Mat4 m_xView;
    // The projection's vertical scale (row 1, column 1).
    float m_fProjScale = 1.0f;
    float m_fViewportHeight = 0.0f;
    // The far limit of drawing (the sky manager's view depth).
    float m_fViewDepth = 500.0f;
};

// The numbers behind one choice, for the debug texts.
struct TLodDebugRecord
{
    Vec3 m_vPos;
    float m_fPixels = 0.0f;
    float m_fSize = 0.0f;
    float m_fRadius = 0.0f;
    float m_fDepth = 0.0f;
    int32_t m_iLevel = 0;
};

// The level of the general row: the borders the distance lies beyond.
int32_t GeneralLodLevel(const TLodRow& p_krRow, float p_fDistance);

// One object's choice: p_krvPos its position, p_fRadius the length of its
// box's half-size, p_fDistance its distance from the camera. -1 beyond a
// character or animal row's cut-off or the view depth; p_iOverride (unless
// -1) replaces the level of those rows (clamped to 0..4). The record, when
// given, is filled for a level of the character and animal rows only.
struct TLodQuery
{
    uint32_t m_dwType = 0;
    Vec3 m_vPos;
    float m_fRadius = 0.0f;
    float m_fDistance = 0.0f;
    int32_t m_iOverride = -1;
};
int32_t ChooseLodLevel(const CLodBorders& p_krBorders, const TLodQuery& p_krQuery, const TLodView& p_krView,
                       TLodDebugRecord* po_pxRecord);

// "%.2f, %d" (depth, level), or in mode 2 the long form with the pixel size,
// the projected size in percent, the radius and size per radius.
void FormatLodDebugText(const TLodDebugRecord& p_krRecord, int32_t p_iMode, char (&po_racText)[160]);

}  // namespace cln
