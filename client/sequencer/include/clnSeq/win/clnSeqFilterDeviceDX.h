#pragma once
// The sequencer filters' device on Direct3D 9: dynamic streams of the
// render device drawn with a pass's material renderer, the subtitle's
// system-memory and device textures, and the subtitle font of the skin a
// subclass names.
#include "clnSeq/clnSeqFilterDevice.h"
#include "yem/yRefPtr.h"

#include <cstdint>

namespace Vesk {
class CDXGDevice;
class CDXGSysMemTexture;
class CDXGTexture;
class CDirectGraphics;
class CMaterialRenderer;
class CModule;
}  // namespace Vesk

namespace Weve {
class CVisualization;
}

namespace cln {

class CSeqFilterDeviceDX : public ISeqFilterDevice
{
public:
    CSeqFilterDeviceDX();
    ~CSeqFilterDeviceDX() override;
    CSeqFilterDeviceDX(const CSeqFilterDeviceDX&) = delete;
    CSeqFilterDeviceDX& operator=(const CSeqFilterDeviceDX&) = delete;

    // The device module and the material renderer of pass p_iRow of the
    // owner's manager; false when either is missing.
    bool Bind(Vesk::CModule* p_pxOwner, int32_t p_iRow);

    bool GetTargetSize(int32_t& po_riWidth, int32_t& po_riHeight) const override;
    std::unique_ptr<ISeqQuadStream> CreateStream(const SeqStreamDesc& p_krDesc) override;
    bool CreateTextTextures() override;
    void ReleaseTextTextures() override;
    bool UploadText(const std::vector<uint32_t>& p_krvPixels) override;
    bool DrawTextLine(const YStr& p_krLine, uint32_t p_iColour, SeqTextBlock& po_rxBlock) override;
    uint32_t GetTextColour() const override;

    Vesk::CDXGDevice* Device() const;
    Vesk::CMaterialRenderer* MaterialRenderer() const { return m_pxMaterials; }
    // Null until the textures exist.
    Vesk::CDXGTexture* TextTexture() const { return m_xText.Get(); }

protected:
    // The current desktop's skin; null without one (no subtitle text).
    virtual const Weve::CVisualization* GetSkin() const { return nullptr; }

private:
    Vesk::CDirectGraphics* m_pxGraphics = nullptr;
    Vesk::CMaterialRenderer* m_pxMaterials = nullptr;
    YRefPtr<Vesk::CDXGSysMemTexture> m_xTextSys;
    YRefPtr<Vesk::CDXGTexture> m_xText;
};

}  // namespace cln
