// Every object as a pyramid in Wavefront OBJ text: the apex at its
// position, the base on the top face of its oriented box.
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "veskCore/veskGeometry.h"
#include "yem/yFileOpen.h"
#include "zsl/zslScriptPath.h"

#include <cstdio>
#include <string>

namespace {

using Vesk::operator+;

void ObjBoxExportVertex(std::FILE* p_pxFile, const Vec3& p_krvPos)
{
    constexpr float kfScale = 200.0f;
    std::fprintf(p_pxFile, "v %.1f %.1f %.1f\n", static_cast<double>(kfScale * p_krvPos.x),
                 static_cast<double>(-kfScale * p_krvPos.y), static_cast<double>(kfScale * p_krvPos.z));
}

void ObjBoxExportBlock(std::FILE* p_pxFile, const CObj& p_krObj, int32_t p_iFirst)
{
    ObjBoxExportVertex(p_pxFile, p_krObj.GetPos());
    const ZEM::COBox kxBox = p_krObj.GetOBox();
    // Corners 4..7: the face opposite the origin along the third edge.
    for (int32_t iCorner = 4; iCorner < 8; ++iCorner) {
        Vec3 vCorner = kxBox.m_vOrigin;
        for (int32_t iEdge = 0; iEdge < 3; ++iEdge) {
            if ((iCorner >> iEdge & 1) != 0) {
                vCorner = vCorner + kxBox.m_avEdge[iEdge];
            }
        }
        ObjBoxExportVertex(p_pxFile, vCorner);
    }
    // A copy: the object keeps its name.
    std::string sGroup = p_krObj.GetName().c_str();
    for (char& rcChar : sGroup) {
        rcChar = rcChar == ' ' ? '_' : rcChar;
    }
    const int32_t p = p_iFirst;
    std::fprintf(p_pxFile, "\ng %s\n", sGroup.c_str());
    std::fprintf(p_pxFile, "f %i %i %i %i\n", p + 2, p + 1, p + 3, p + 4);
    std::fprintf(p_pxFile, "f %i %i %i\n", p, p + 1, p + 2);
    std::fprintf(p_pxFile, "f %i %i %i\n", p, p + 2, p + 4);
    std::fprintf(p_pxFile, "f %i %i %i\n", p, p + 4, p + 3);
    std::fprintf(p_pxFile, "f %i %i %i\n", p, p + 3, p + 1);
    std::fprintf(p_pxFile, "g\n\n");
}

}  // namespace

void CObjMgr::ExportObjBoxes(const YStr& p_krsFileName)
{
    // Scripts name the file: it goes where scripts may write, or nowhere.
    YStr sPath;
    if (!CZslScriptPaths::ResolveFile(p_krsFileName.c_str(), true, sPath)) {
        return;
    }
    std::FILE* pxFile = yfopen(sPath.c_str(), "w");
    if (pxFile == nullptr) {
        return;
    }
    std::fprintf(pxFile, "#Tessaland Object Export\n");
    int32_t iFirst = 1;
    int32_t iIter = BeginIter();
    CObj* pxObj = nullptr;
    while (GetNextObj(iIter, pxObj)) {
        ObjBoxExportBlock(pxFile, *pxObj, iFirst);
        iFirst += 5;
    }
    yfclose(pxFile);
}
