/*
 * Bitmap handles onto shared, reference-counted stores of 16-bit pixels. A handle gets its store
 * from the registry, by file name or as a new unnamed one. Writers go through MakeUnique first, so
 * pixels shared with other handles are copied before they change, and the handle then drops its
 * file name.
 */
#include "wefa/wefaBitmap.h"

#include "wefa/wefaBitmapRegistry.h"
#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Weve {

// The old pixels go first, so a refused size leaves an empty 0 x 0 store. Negative sides count as
// zero: -5 x 10 becomes 0 x 10 without pixels and still succeeds.
bool CBitmapData::Allocate(int32_t p_iWidth, int32_t p_iHeight, const char* p_pkWhat)
{
    FreePixels();
    m_iWidth = 0;
    m_iHeight = 0;
    m_iPixelCount = 0;
    const int32_t iWidth = p_iWidth < 0 ? 0 : p_iWidth;
    const int32_t iHeight = p_iHeight < 0 ? 0 : p_iHeight;
    const int64_t iCount = static_cast<int64_t>(iWidth) * iHeight;
    if (iWidth > kiMaxSide || iHeight > kiMaxSide || iCount > kiMaxPixels) {
        YLogHook::Log(CBitmapRegistry::kpkLogChannel, kiLogError, "%s: bitmap size %d x %d refused", p_pkWhat, p_iWidth,
                      p_iHeight);
        return false;
    }
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    m_iPixelCount = static_cast<int32_t>(iCount);
    if (iCount > 0) {
        m_pPixels = new uint16_t[static_cast<size_t>(iCount)]();
    }
    return true;
}

void CBitmapData::FreePixels()
{
    delete[] m_pPixels;
    m_pPixels = nullptr;
}

CBitmap::CBitmap(const YStr& p_krFileName, bool p_bNoErrors) : m_sName(p_krFileName)
{
    CBitmapRegistry::Get().Acquire(p_krFileName, *this, p_bNoErrors);
}

CBitmap::CBitmap(int32_t p_iXSize, int32_t p_iYSize, bool p_bClear)
{
    // New stores are always zeroed, so p_bClear needs no work of its own.
    static_cast<void>(p_bClear);
    CBitmapRegistry::Get().CreateUnnamed(p_iXSize, p_iYSize, *this);
}

CBitmap::~CBitmap()
{
    // A handle that still carries its file name leaves the store registered.
    if (m_sName.IsEmpty() && m_pxData != nullptr) {
        CBitmapRegistry::Get().Release(*this);
    }
}

uint16_t* CBitmap::GetPixelsForWrite()
{
    if (m_pxData == nullptr || !CBitmapRegistry::Get().MakeUnique(*this)) {
        return nullptr;
    }
    // The pixels may now differ from the file, so the name goes; the destructor then releases the
    // store.
    m_sName.Empty();
    return m_pxData->m_pPixels;
}

bool CBitmap::CopyFromImage(const YImage& p_krImage)
{
    // Allocate replaces the store's pixels, so the store must belong to this handle alone by then.
    if (m_pxData == nullptr || !CBitmapRegistry::Get().MakeUnique(*this)) {
        return false;
    }
    m_sName.Empty();
    if (!m_pxData->Allocate(p_krImage.GetWidth(), p_krImage.GetHeight(), "CopyFromImage")) {
        return false;
    }
    // An image without area has no pixels to convert and still counts as copied.
    if (m_pxData->m_pPixels != nullptr) {
        p_krImage.CopyConverted(reinterpret_cast<uint8_t*>(m_pxData->m_pPixels), m_pxData->m_iWidth * 2, 0x0F00, 0x00F0,
                                0x000F, 0xF000);
    }
    return true;
}

void CBitmapPtr::CreateNamed(const YStr& p_krFileName, bool p_bNoErrors)
{
    // Asking for the name already held keeps the present bitmap instead of acquiring it again.
    if (Get() != nullptr && Get()->GetName() == p_krFileName) {
        return;
    }
    Release();
    if (!p_krFileName.IsEmpty()) {
        Assign(new CBitmap(p_krFileName, p_bNoErrors));
    }
}

void CStateBitmaps::Release()
{
    for (int32_t i = kiStates - 1; i >= 0; --i) {
        m_axState[i].Release();
    }
}

}  // namespace Weve
