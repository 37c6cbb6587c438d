#pragma once
// The pixel work of the card-bitmap composition: every operation on a
// 32-bit canvas (bytes blue, green, red, alpha; rows top first), in place.
#include "yem/yImage.h"
#include "yem/yRect.h"

#include <cstdint>

namespace cln::card {

// A cut-out and where its top-left corner lands.
struct SPiece
{
    const YImage* m_pkImage = nullptr;
    YPnt m_xOffset;
};

// The toolkit's bitmap bound: a side of at most 16,384, at most 2^26 pixels.
bool CanvasSizeAllowed(int64_t p_iWidth, int64_t p_iHeight);

// The left p_iWidth columns and top p_iHeight rows of the piece at its
// offset; opacity 0..256.
void DrawPiece(YImage& p_rxCanvas, const SPiece& p_krPiece, int64_t p_iWidth, int64_t p_iHeight, int32_t p_iOpacity);

// The bar slices; a null colour is the health-bar form.
void DrawBar(YImage& p_rxCanvas, const SPiece& p_krPiece, int32_t p_iPercent, const int32_t* p_pkColour);

// The rectangle of the cut-out scaled into (0, 0, width, height); false when
// either rectangle is empty, inverted or not inside its image.
bool CopyRect(YImage& p_rxCanvas, const YImage& p_krCutOut, const YRct& p_krSource, int32_t p_iWidth,
              int32_t p_iHeight);

// A new canvas of the size, filled with the cut-out's pixel at the point;
// false for a size beyond the bound.
bool FillCanvas(YImage& p_rxCanvas, const YImage& p_krCutOut, const YPnt& p_krPoint, int32_t p_iWidth,
                int32_t p_iHeight);

void Saturate(YImage& p_rxCanvas, int32_t p_iAmount);
void Blur(YImage& p_rxCanvas, int32_t p_iAmount, bool p_bSharpen);
void Multiply(YImage& p_rxCanvas, const float* p_pkFactors);
void Add(YImage& p_rxCanvas, const int32_t* p_pkValues);
void Gamma(YImage& p_rxCanvas, float p_fExponent);

}  // namespace cln::card
