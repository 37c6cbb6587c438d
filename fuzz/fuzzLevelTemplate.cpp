// Level template files (versions 0 and 1: the terrain part, then the
// objects). The first byte chooses what follows a read: bit 0 a quarter
// turn, bit 1 a mirror (bit 2 its direction), bit 3 a save to a gz file
// and a load of it. The rest is the file. A refused file leaves the
// template empty; an accepted one, turned or not, written and read into a
// fresh template gives the same terrain part and objects, and so does the
// saved file. The object manager is the object tests' bench, so the
// previews are made and deleted for real.
#include "tlFuzzInput.h"

#include "ClnObjTestSupport.h"
#include "editor/clnLevelTemplate.h"
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"

#include <cstring>
#include <vector>

namespace {

bool TemplateSameObjs(const cln::CLevelTemplate& p_krA, const cln::CLevelTemplate& p_krB)
{
    if (p_krA.GetNumObjects() != p_krB.GetNumObjects()) {
        return false;
    }
    for (size_t i = 0; i < p_krA.GetObjects().size(); ++i) {
        const cln::SLevelTemplateObj& krA = p_krA.GetObjects()[i];
        const cln::SLevelTemplateObj& krB = p_krB.GetObjects()[i];
        if (!(krA.m_sClassName == krB.m_sClassName) || std::memcmp(&krA.m_vPos, &krB.m_vPos, sizeof(Vec3)) != 0 ||
            std::memcmp(&krA.m_xRot, &krB.m_xRot, sizeof(Quat)) != 0 || krA.m_iOwner != krB.m_iOwner) {
            return false;
        }
    }
    return true;
}

bool TemplateSame(const cln::CLevelTemplate& p_krA, const cln::CLevelTemplate& p_krB)
{
    return static_cast<const Vesk::CScapeTemplate&>(p_krA) == static_cast<const Vesk::CScapeTemplate&>(p_krB) &&
           TemplateSameObjs(p_krA, p_krB);
}

void TemplateCheckWritten(const cln::SLevelTemplateEnv& p_krEnv, cln::CLevelTemplate& p_rxTemplate)
{
    std::vector<cln::SLevelTemplateObj> vxObjs = p_rxTemplate.GetObjects();
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    if (!cln::WriteLevelTemplate(xArc, p_rxTemplate, vxObjs)) {
        __builtin_trap();
    }
    cln::CLevelTemplate xAgain(p_krEnv);
    if (!xAgain.LoadBytes(xOut.GetData(), static_cast<size_t>(xOut.GetSize())) || !TemplateSame(p_rxTemplate, xAgain)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    static objtest::ObjServices s_xServices;
    static CObjMgr s_xMgr{s_xServices};
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iChoice = xIn.Byte();
    const cln::SLevelTemplateEnv xEnv{nullptr, nullptr, YStr(tlfuzz::ScratchFolder().c_str())};
    {
        cln::CLevelTemplate xTemplate(xEnv);
        if (!xTemplate.LoadBytes(xIn.Rest(), xIn.RestSize())) {
            if (xTemplate.GetNumObjects() != 0 || xTemplate.GetWidth() != 0 || xTemplate.GetHeight() != 0) {
                __builtin_trap();
            }
            return 0;
        }
        if ((iChoice & 1) != 0) {
            xTemplate.Rotate90();
        }
        if ((iChoice & 2) != 0) {
            xTemplate.Mirror((iChoice & 4) != 0);
        }
        TemplateCheckWritten(xEnv, xTemplate);
        if ((iChoice & 8) != 0) {
            cln::CLevelTemplate xLoaded(xEnv);
            if (!xTemplate.Save(YStr("fuzz.ltp")) || !xLoaded.Load(YStr("fuzz.ltp")) ||
                !TemplateSame(xTemplate, xLoaded)) {
                __builtin_trap();
            }
        }
    }
    s_xMgr.ProcessDeletions();
    if (s_xMgr.NumObjects() != 0) {
        __builtin_trap();
    }
    return 0;
}
