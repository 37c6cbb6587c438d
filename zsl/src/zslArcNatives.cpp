// Natives of the script class CArc: the base library's two-way archive,
// opened only on names the script paths allow.
#include "zslBaseLib.zslbind.h"
#include "zsl/zslPropDBLife.h"
#include "zsl/zslScriptPath.h"

#include <algorithm>

namespace {

// The bytes of a value type variable (vectors, matrices, rect, point,
// color), in its native layout.
YArc* ArcNativesRaw(YArc* p_pxArc, void* p_pValue, uint32_t p_iBytes)
{
    // A null value moves no bytes, and the archive is still returned so that the script can chain
    // further operators.
    if (p_pValue != nullptr) {
        p_pxArc->DoData(p_pValue, p_iBytes);
    }
    return p_pxArc;
}

// Passes the value by reference to the DoYArc overload of its type, which stores or loads it
// depending on the archive's mode. Null is skipped as in ArcNativesRaw.
template <class T>
YArc* ArcNativesScalar(YArc* p_pxArc, T* p_pxValue)
{
    if (p_pxValue != nullptr) {
        DoYArc(*p_pxArc, *p_pxValue);
    }
    return p_pxArc;
}

// Resolves the script's name to a real path for the wanted direction before the archive sees it.
// The level matters only when writing.
bool ArcNativesOpen(YArc* p_pxArc, const YStr& p_ksrName, bool p_bWrite, int32_t p_iLevel)
{
    YStr sPath;
    if (!CZslScriptPaths::ResolveFile(p_ksrName.c_str(), p_bWrite, sPath)) {
        // A refused name also closes the archive, so a file opened earlier on the same object does
        // not stay in use after a failed open.
        p_pxArc->Close();
        return false;
    }
    return p_bWrite ? p_pxArc->OpenWrite(sPath, p_iLevel) : p_pxArc->OpenRead(sPath);
}

}  // namespace

YArc* ZslNative_CArc_constructor(CClassInstance*)
{
    // Starts without a file; the script must call one of the open methods before moving data.
    return new YArc();
}
void ZslNative_CArc_Close(YArc* p_pxSelf)
{
    p_pxSelf->Close();
}
int32_t ZslNative_CArc_GetMode(YArc* p_pxSelf)
{
    return p_pxSelf->GetMode();
}
int32_t ZslNative_CArc_GetVersion(YArc* p_pxSelf)
{
    return p_pxSelf->GetVersion();
}
bool ZslNative_CArc_IsOpen(YArc* p_pxSelf)
{
    return p_pxSelf->IsOpen();
}
bool ZslNative_CArc_OpenRead(YArc* p_pxSelf, const YStr& p_krsFilename)
{
    // The -1 only fills the level parameter, which the reading branch ignores.
    return ArcNativesOpen(p_pxSelf, p_krsFilename, false, -1);
}
bool ZslNative_CArc_OpenWrite(YArc* p_pxSelf, const YStr& p_krsFilename, int32_t p_iCompression)
{
    return ArcNativesOpen(p_pxSelf, p_krsFilename, true, p_iCompression);
}
bool ZslNative_CArc_OpenWrite_2(YArc* p_pxSelf, const YStr& p_krsFilename)
{
    // The overload without a compression argument passes -1 as its level.
    return ArcNativesOpen(p_pxSelf, p_krsFilename, true, -1);
}
bool ZslNative_CArc_Reading(YArc* p_pxSelf)
{
    return p_pxSelf->Reading();
}
void ZslNative_CArc_SetVersion(YArc* p_pxSelf, int32_t p_iVersion)
{
    p_pxSelf->SetVersion(p_iVersion);
}
bool ZslNative_CArc_Writing(YArc* p_pxSelf)
{
    return p_pxSelf->Writing();
}
YArc* ZslNative_CArc_op_ShiftLeft(YArc* p_pxSelf, CGuid& po_rxVal)
{
    // The bytes go through a local copy because the id is read with GetBytes and changed with
    // SetBytes. When writing, the copy is just the source. When reading, the id changes only if
    // all kiBytes arrived and the archive is still reading, so a short read leaves the old id
    // whole.
    uint8_t viBytes[CGuid::kiBytes];
    std::copy_n(po_rxVal.GetBytes(), CGuid::kiBytes, viBytes);
    if (p_pxSelf->DoData(viBytes, CGuid::kiBytes) == CGuid::kiBytes && p_pxSelf->Reading()) {
        po_rxVal.SetBytes(viBytes);
    }
    return p_pxSelf;
}
YArc* ZslNative_CArc_op_ShiftLeft_2(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 4);  // color
}
YArc* ZslNative_CArc_op_ShiftLeft_3(YArc* p_pxSelf, void* po_rxVal)
{
    // Two by two floats of 4 bytes each make 16.
    return ArcNativesRaw(p_pxSelf, po_rxVal, 16);  // mat2
}
YArc* ZslNative_CArc_op_ShiftLeft_4(YArc* p_pxSelf, CFourCC& po_rxVal)
{
    // The object is archived as 4 raw bytes, so a larger class would be stored only in part and a
    // smaller one overrun.
    static_assert(sizeof(CFourCC) == 4, "a four-character code is one word");
    return ArcNativesRaw(p_pxSelf, &po_rxVal, 4);
}
YArc* ZslNative_CArc_op_ShiftLeft_5(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 12);  // vec3
}
YArc* ZslNative_CArc_op_ShiftLeft_6(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 8);  // point
}
YArc* ZslNative_CArc_op_ShiftLeft_7(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 8);  // vec2
}
YArc* ZslNative_CArc_op_ShiftLeft_8(YArc* p_pxSelf, float* po_fVal)
{
    return ArcNativesScalar(p_pxSelf, po_fVal);
}
YArc* ZslNative_CArc_op_ShiftLeft_9(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 16);  // vec4
}
YArc* ZslNative_CArc_op_ShiftLeft_10(YArc* p_pxSelf, YStr* po_rsVal)
{
    return ArcNativesScalar(p_pxSelf, po_rsVal);
}
YArc* ZslNative_CArc_op_ShiftLeft_11(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 64);  // mat4
}
YArc* ZslNative_CArc_op_ShiftLeft_12(YArc* p_pxSelf, void* po_rxVal)
{
    // Nine floats of 4 bytes make 36, so the rows must lie packed, without padding to 16 bytes
    // each.
    return ArcNativesRaw(p_pxSelf, po_rxVal, 36);  // mat3
}
YArc* ZslNative_CArc_op_ShiftLeft_13(YArc* p_pxSelf, void* po_rxVal)
{
    return ArcNativesRaw(p_pxSelf, po_rxVal, 16);  // rect
}
YArc* ZslNative_CArc_op_ShiftLeft_14(YArc* p_pxSelf, Quat& po_rxVal)
{
    // Here the type is known, so the size comes from the compiler instead of a written number.
    return ArcNativesRaw(p_pxSelf, &po_rxVal, sizeof(Quat));
}
YArc* ZslNative_CArc_op_ShiftLeft_15(YArc* p_pxSelf, int32_t* po_iVal)
{
    return ArcNativesScalar(p_pxSelf, po_iVal);
}
YArc* ZslNative_CArc_op_ShiftLeft_16(YArc* p_pxSelf, CZslPropDB& po_rxVal)
{
    // When not reading, the database archives itself directly, since nothing in it can be
    // overwritten.
    if (!p_pxSelf->Reading()) {
        po_rxVal.DB().DoYArc(*p_pxSelf);
        return p_pxSelf;
    }
    // Read aside: a damaged or short form leaves the database as it was.
    CPropDB xRead;
    xRead.DoYArc(*p_pxSelf);
    // Reading() is asked again after the read; the tree is replaced only if the archive is still
    // in read mode.
    if (p_pxSelf->Reading()) {
        po_rxVal.ReplaceTree(xRead);
    }
    return p_pxSelf;
}
YArc* ZslNative_CArc_op_ShiftLeft_17(YArc* p_pxSelf, bool* po_bVal)
{
    return ArcNativesScalar(p_pxSelf, po_bVal);
}
YArc* ZslNative_CArc_op_ShiftLeft_18(YArc* p_pxSelf, char* po_cVal)
{
    return ArcNativesScalar(p_pxSelf, po_cVal);
}
YArc* ZslNative_CArc_op_ShiftLeft_19(YArc* p_pxSelf, uint32_t* po_dwVal)
{
    return ArcNativesScalar(p_pxSelf, po_dwVal);
}
