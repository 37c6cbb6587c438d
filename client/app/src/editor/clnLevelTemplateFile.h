#pragma once
// The level template file: version, the terrain part, then the objects.
// Templates are exchanged between the editor's users, so the reader takes
// outside data: it reads a whole file held in memory, bounds every count
// and name by the bytes still there, and fills a scratch record that the
// caller takes over only when the whole file read.
#include "clnObjects/clnClntHndl.h"
#include "veskGfx/veskScapeTemplate.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>
#include <vector>

class CMemChannel;
class YArc;

namespace cln {

inline constexpr const char* kpkLevelTemplateChannel = "ZEM.Client.LevelEd.LevelTemplate";

// One object of a template.
struct SLevelTemplateObj
{
    YStr m_sClassName;
    // x and y from the template's first block corner, z absolute.
    Vec3 m_vPos;
    Quat m_xRot;
    int32_t m_iOwner = 0;
    // The local preview object; none until the preview is built.
    CClntHndl m_xPreview;
};

struct SLevelTemplateFile
{
    static constexpr int32_t kiVersion = 1;
    // Reserved word, class name count, position, rotation, owner.
    static constexpr int32_t kiMinObjBytes = 4 + 5 + 12 + 16 + 4;

    // 0: the file holds no object list.
    int32_t m_iVersion = kiVersion;
    Vesk::CScapeTemplate m_xTerrain;
    std::vector<SLevelTemplateObj> m_vxObjs;
};

// Version 1, the terrain part and the objects; false when the archive
// dropped.
bool WriteLevelTemplate(YArc& p_rxArc, Vesk::CScapeTemplate& p_rxTerrain,
                        const std::vector<SLevelTemplateObj>& p_krvObjs);

// Reads the file from the channel's position to its end; false (one Error
// line) for a cut or damaged file, po_rxFile then holding a partial read.
bool ReadLevelTemplate(CMemChannel& p_rxIn, SLevelTemplateFile& po_rxFile);

}  // namespace cln
