#pragma once
// A texture manager started on the device rig, over a texture folder of the
// test's own. The manager is declared before the rig, so the rig's shutdown
// ends it while the device still exists.
#include "VeskDeviceRig.h"
#include "VeskTextureFixtures.h"
#include "veskCore/veskModule.h"
#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskMaterialRenderer.h"
#include "veskCore/win/veskTextureMgr.h"

#include "testing/tlLogCapture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vesktest {

class CTextureMgrRig
{
public:
    explicit CTextureMgrRig(uint32_t p_iSize = 64)
        : m_xRig("vesk_txm_", p_iSize, p_iSize), m_sFolder((m_xRig.Config().Dir() / "Tex").string())
    {
    }

    // Starts the device, then the manager over the folder.
    bool Start(Vesk::CTexturePathMapper* p_pxMapper = nullptr)
    {
        m_pxDevice = m_xRig.Start();
        if (m_pxDevice == nullptr) {
            return false;
        }
        m_xRig.Mgr().AddModule(&m_xTextures, true);
        Vesk::CTextureMgrParam xParam(&m_xRig.Mgr());
        xParam.m_sFolder = Folder().c_str();
        xParam.m_pxMapper = p_pxMapper;
        m_xTextures.OnInit(&xParam);
        return true;
    }

    // The texture folder as given to the manager (backslashes, no end slash).
    const std::string& Folder() const { return m_sFolder; }
    // The manager's form of it, lower case, as resolved paths begin.
    std::string LowerFolder() const { return m_xTextures.GetBasePath().ToLower().c_str(); }
    bool File(const std::string& p_krRelative, const std::vector<uint8_t>& p_krvcData) const
    {
        return WriteBytes(Folder() + "/" + p_krRelative, p_krvcData);
    }
    bool Text(const std::string& p_krRelative, const std::string& p_krText) const
    {
        return File(p_krRelative, std::vector<uint8_t>(p_krText.begin(), p_krText.end()));
    }

    Vesk::CTextureMgr m_xTextures;
    CDeviceRig m_xRig;
    std::string m_sFolder;
    Vesk::CDXGDevice* m_pxDevice = nullptr;
    tltest::CLogCapture m_xLog;
};

// The material manager in the global list, the material renderer and the
// given modules in pass group 0; the renderer is started with the given row
// and prepared for a frame, the other modules are left to the caller.
inline void StartMaterialPass(CTextureMgrRig& p_rxRig, Vesk::CMaterialMgr& p_rxMaterials,
                              Vesk::CMaterialRenderer& p_rxRenderer, int32_t p_iRow,
                              std::initializer_list<Vesk::CModule*> p_xOthers = {})
{
    Vesk::CModuleMgr& rxMgr = p_rxRig.m_xRig.Mgr();
    rxMgr.AddModule(&p_rxMaterials, true);
    p_rxMaterials.OnInit(nullptr);
    rxMgr.SetPassCount(1);
    rxMgr.AddModuleToPass(0, &p_rxRenderer, true);
    for (Vesk::CModule* pxOther : p_xOthers) {
        rxMgr.AddModuleToPass(0, pxOther, true);
    }
    Vesk::CDefaultModuleParam xParam(&rxMgr, p_iRow);
    p_rxRenderer.OnInit(&xParam);
    Vesk::CUpdateContext xCtx;
    Vesk::CRenderContext xRCtx;
    p_rxRenderer.OnPreRender(xCtx, xRCtx);
}

// The texts of the texture manager's lines.
inline std::vector<std::string> TextureMgrLines()
{
    return tltest::CLogCapture::Texts(Vesk::CTextureMgr::kpkLogChannel);
}

}  // namespace vesktest
