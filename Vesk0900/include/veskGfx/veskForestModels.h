#pragma once
// What the forest renderer needs of the object renderer ("GFXORND"): tree
// and bush models drawn as object descriptions by model id, with their
// boxes for the visibility test.
#include "veskCore/veskBox.h"
#include "yem/yMat.h"

#include <cstdint>

namespace Vesk {

// The object renderer's record of one kind; it marks when it holds a model.
struct SForestGfxRecord
{
    bool m_bHasModel = false;
};

class IForestModels
{
public:
    static constexpr uint32_t kiShadowCasterPass = 0x80000;

    virtual ~IForestModels() = default;
    virtual void SetRenderMode(int32_t p_iLevel) = 0;
    virtual uint32_t GetPassWords() const = 0;
    virtual void SetPassWords(uint32_t p_iWords) = 0;
    virtual void DrawModel(int32_t p_iModel, const Mat4& p_krxMatrix, SForestGfxRecord& p_rxRecord, float p_fWeight,
                           uint32_t p_iKey, float p_fDistance) = 0;
    // The model's oriented box in its own space; false when unknown.
    virtual bool GetModelBox(int32_t p_iModel, COBox& po_rxBox) const = 0;
};

}  // namespace Vesk
