#pragma once
// One RenderComponent call: the values it works with while it walks the
// object's components, and the paths of the mesh kinds it draws itself.
#include "veskGfx/veskGFXObjRenderer.h"
#include "veskGfx/veskObjEntry.h"

#include <cstdint>
#include <vector>

namespace Vesk {

struct SGeomBlock;
struct SGfxLinkRecord;
struct SMaterialList;
struct SMeshAnimRec;
struct SMeshVariant;
struct SMeshRec;
struct SMeshBoneRec;
struct SMeshSkinnedRec;

// The evaluated pose of one skeleton slot.
struct SObjPose
{
    std::vector<float> m_vfBones;  // 16 floats per bone
    int32_t m_iBones = 0;          // evaluated ones; the rest pad the palette
    float m_afRoot[3] = {};
    bool m_bScaled = false;
    int32_t m_iSaved = -1;
};

// The animation data of a component at this call's key.
struct SObjAnimKey
{
    const uint8_t* m_pkData = nullptr;
    int32_t m_iKey = 0;
};

class CObjRenderPass
{
public:
    static constexpr float kfHidden = -3.4028235e38f;

    CObjRenderPass(CGFXObjRenderer& p_rxRenderer, const CGeneralObject& p_krObject);

    // The arguments of RenderComponent, kept for the component loop.
    const SObjAnimState* m_pkAnim = nullptr;
    int32_t m_iAnimTime = 0;
    float m_afWorld[16] = {};
    float m_fViewDistance = -1.0f;
    CGfxInstance* m_pxInstance = nullptr;
    const void* m_pkClientObject = nullptr;
    bool m_bCacheable = false;
    bool m_bDynamic = false;
    bool m_abFlags[3] = {};
    uint32_t m_iKeyLo = 0;
    uint32_t m_iKeyHi = 0;
    float m_fShading = 1.0f;

    void Run();

    // Visible for tests: the skeleton mask and the sort key words.
    const std::vector<bool>& Evaluated() const { return m_vbEvaluated; }

private:
    void SetUp();
    void SetUpInstance();
    void ComputeKey();
    void PartyColourLevel();
    void DrawComponent(int32_t p_iIndex);
    bool Visible(int32_t p_iIndex, uint32_t p_iFlags, float po_afOffset[3]) const;
    SObjAnimKey AnimOf(int32_t p_iIndex) const;

    void DrawMesh(int32_t p_iIndex, const SMeshRec& p_krRec, const float p_afOffset[3], const SObjAnimKey& p_krAnim);
    void WarnBadVariant(const SMeshVariant& p_krDraw, const void* p_pkComponent, int32_t p_iKey);
    void DrawSkeleton(int32_t p_iIndex, const uint8_t* p_pkRec, const SObjAnimKey& p_krAnim);
    void DrawBoneAttached(const SMeshBoneRec& p_krRec, const float p_afOffset[3]);
    void DrawSkinned(const SMeshSkinnedRec& p_krRec, const float p_afOffset[3]);
    void DrawBindPose(const SMeshSkinnedRec& p_krRec, const float p_afOffset[3]);
    void GrowBounds(const float* p_pkBones, int32_t p_iCount, const float p_afPosition[3]);
    // True when the sub-mesh went to the sorted list (or was dropped).
    bool SortTranslucent(int32_t p_iKind, const uint8_t* p_pkComponent, const float p_afFrame[16],
                         const float p_afLocalPos[3], int32_t p_iMaterial, const SGeomBlock* p_pkGeom,
                         uint32_t p_iFormat, const SMeshSub* p_pkSub);
    int32_t MaterialOf(const SGeomBlock& p_krGeom, int32_t p_iSub) const;
    int32_t MaterialOf(const SMaterialList* p_pkList, const SGeomBlock& p_krGeom, int32_t p_iSub) const;
    void Attached(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3],
                  const SObjAnimKey& p_krAnim);
    // The pose of a skinned kind's skeleton reference when that skeleton
    // (or pose-driving cloth) was evaluated in this call; null otherwise.
    const SObjPose* EvaluatedPose(int32_t p_iReference) const;
    void DrawCloth(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3]);
    void DrawParticleSource(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3],
                            const SObjAnimKey& p_krAnim);
    // The particle-source handle of component i; -1 when it has none.
    int32_t GetParticleCache(int32_t p_iIndex, const uint8_t* p_pkRec);
    void DrawCollision(uint32_t p_iType, const uint8_t* p_pkRec, const float p_afOffset[3],
                       const SObjAnimKey& p_krAnim);
    void DrawLink(uint32_t p_iType, int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3]);
    void DrawLinkMarkers(const SGfxLinkRecord& p_krLink, const Vec3& p_krvAt, bool p_bRide);
    // The debug drawer while "ShowHelperVolumes" is on; null otherwise.
    IObjDebugDraw* HelperDraw() const;
    void DrawShadingFrame(int32_t p_iIndex, const uint8_t* p_pkRec, const float p_afOffset[3]);
    void DrawBillCloud(uint32_t p_iType, const uint8_t* p_pkRec, const float p_afOffset[3],
                       const SObjAnimKey& p_krAnim);
    // The volume a bill cloud names (null for none) and its frame when that
    // volume is skinned and its skeleton was evaluated (else null).
    const uint8_t* BillVolume(const uint8_t* p_pkRec, const float*& po_rpkFrame) const;
    void DrawSpeedLine(uint32_t p_iType, const uint8_t* p_pkRec, const float p_afOffset[3],
                       const SObjAnimKey& p_krAnim);
    // The pose slot a skinned or bone-attached component names; -1 when it
    // names no skeleton or cloth.
    int32_t SkeletonSlotOf(int32_t p_iReference, int32_t& po_riComponent) const;
    void DrawMarkers();

    CGFXObjRenderer& m_rxRenderer;
    const CGeneralObject& m_krObject;
    uint32_t m_iRiverBit = 0;
    std::vector<bool> m_vbEvaluated;
    bool m_bDynEvaluated = false;
    bool m_bDynSkipped = false;
    int32_t m_iSpeedLinesMet = 0;
};

// What a mesh draws: its geometry block, format flags and material list.
struct SMeshVariant
{
    const SGeomBlock* m_pkGeom = nullptr;
    uint32_t m_iFormat = 0;
    const SMaterialList* m_pkMaterials = nullptr;
    bool m_bBadIndex = false;  // the animation named a block it does not have
};

// The variant an animated mesh draws at p_iKey. Animation data with blocks
// names one per key (through its frame list where that reaches the key),
// with format bits 3-5 from its own flags and its own material list (null
// when absent or not ready). Without blocks, or naming one it lacks, the
// component's own block, format and the object's list: the animation's
// vertex size must not be applied to the component's block.
SMeshVariant MeshVariantOf(const SMeshRec& p_krRec, const SMeshAnimRec& p_krAnim, int32_t p_iKey,
                           const SMaterialList* p_pkObjectList);

// The sub-meshes of a geometry block: its count, bounded by its table.
int32_t ObjGeomSubCount(const SGeomBlock& p_krGeom);

// The animation's position at its key: a point track whose flag bit 0 says
// it carries positions, the key inside it; false otherwise.
bool ObjPointTrackAt(const SObjAnimKey& p_krAnim, float po_afOut[3]);

// The pass's filters of a component: the LOD mask, the exclusion mask, the
// instance's visibility bits and its hidden marker (offset z); the offset
// out, zero without an instance.
bool ObjComponentShown(uint32_t p_iLodMask, uint32_t p_iExclusion, const CGfxInstance* p_pkInstance, int32_t p_iIndex,
                       uint32_t p_iFlags, float po_afOffset[3]);
// The animation data of component p_iIndex and its key at the time.
SObjAnimKey ObjAnimKeyOf(const SObjAnimState* p_pkAnim, int32_t p_iAnimTime, int32_t p_iIndex);

// The layers of a skeleton at component p_iIndex: active running
// animations of weight 0.01 or more with a key inside their period and a
// track there; at most eight.
std::vector<SObjAnimLayer> CollectAnimLayers(const std::vector<CGFXAnimList::SRunning>& p_krvxRunning,
                                             int32_t p_iIndex);

// A skeleton component's bone matrices under the world matrix without its
// translation: the primary animation data at the key (used only when it is
// a skeleton animation reaching that key) and the layers of such data.
// False, the pose untouched, for a skeleton without bones or bind matrices.
bool EvaluateObjPose(const uint8_t* p_pkSkeleton, const float p_afWorld[16], const uint8_t* p_pkPrimary, int32_t p_iKey,
                     const std::vector<SObjAnimLayer>& p_krvxLayers, SObjPose& po_rxPose);

// The process's poses by skeleton slot.
std::vector<SObjPose>& ObjPoses();

// Weighted bone transforms: byte k of the packed words is bone index k
// (255 ends the list) and its weight (w / 255).
void BlendPoint(uint32_t p_iIndices, uint32_t p_iWeights, const SObjPose& p_krPose, const float p_afIn[3],
                float po_afOut[3]);
void BlendFrame(uint32_t p_iIndices, uint32_t p_iWeights, const SObjPose& p_krPose, const float p_afIn[16],
                float po_afOut[16]);
// The three bone words of a skinned point kind (particle source, collision
// shape, shading volume, link, speed line): skeleton reference, packed
// indices, packed weights. False for any other record.
bool SkinnedBoneWords(const uint8_t* p_pkRecord, uint32_t po_aiWords[3]);
// BlendPoint with the component's own packed words; false (and the output
// untouched) for a kind without them.
bool BlendPointByBones(const uint8_t* p_pkComponent, const SObjPose& p_krPose, const float p_afIn[3],
                       float po_afOut[3]);
// The statistics section a component type draws in; null for none.
const char* ObjSectionOf(uint32_t p_iType, bool p_bAnimated);
// The frame of the product of the bones' rotations, each scaled by its
// weight, with the weighted sum of their translations.
void BlendFrameByQuat(uint32_t p_iIndices, uint32_t p_iWeights, const SObjPose& p_krPose, float po_afOut[16]);
// p x M for a 4x4 row-major pair (A acts first).
void ObjMatMul(const float p_afA[16], const float p_afB[16], float po_afOut[16]);

}  // namespace Vesk
