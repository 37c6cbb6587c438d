/*
 * Lays packed structs over the raw bytes of object and animation records, so code reads a loaded
 * record in place instead of decoding it. The type word at the start of a record selects its
 * struct, and ObjRecordBytes gives the matching size. From the record, self-relative references
 * lead to geometry blocks, sub-meshes, bones or keys, with the counts stored beside them. The
 * structs only describe memory and check no count or reference, so whoever fills a record must
 * have bounded both. Adding, resizing or reordering a field changes the stored format, and the
 * assertions at the end stop the build for many such edits.
 */
#pragma once
// The stored layouts of object descriptions: component records, their
// blocks and sub-records. Graphic-set files carry these bytes ready-made, so
// every size and offset is fixed and checked below.
#include "veskGfx/veskSelfRel.h"

#include <cstddef>
#include <cstdint>

namespace Vesk {

// Component type words.
namespace ObjType {
// High bits select a variant of the base kind in the low bits: kSkinned | kCloth gives 0x80000009,
// which is kClothSkinned. A variant has its own record layout, so the whole word must be compared
// before a record is cast.
inline constexpr uint32_t kSkinned = 0x80000000u;
inline constexpr uint32_t kBoneAttached = 0x20000000u;
inline constexpr uint32_t kAnim = 0x40000000u;

// Zero is a real type, so a cleared type word reads as a plain mesh and can't stand for "no
// record".
inline constexpr uint32_t kMesh = 0x0;
inline constexpr uint32_t kMeshSkinned = 0x80000000u;
inline constexpr uint32_t kMeshBoneAttached = 0x20000000u;
inline constexpr uint32_t kBillCloud = 0x1;
inline constexpr uint32_t kBillCloudSkinned = 0x80000001u;
inline constexpr uint32_t kParticleSource = 0x2;
inline constexpr uint32_t kParticleSourceSkinned = 0x80000002u;
inline constexpr uint32_t kType3 = 0x3;
inline constexpr uint32_t kSkeleton = 0x5;
inline constexpr uint32_t kNamed = 0x8;
inline constexpr uint32_t kCloth = 0x9;
inline constexpr uint32_t kClothSkinned = 0x80000009u;
inline constexpr uint32_t kClothBoneAttached = 0x20000009u;
inline constexpr uint32_t kPhysColl = 0xA;
inline constexpr uint32_t kPhysCollSkinned = 0x8000000Au;
inline constexpr uint32_t kLink = 0xB;
inline constexpr uint32_t kLinkSkinned = 0x8000000Bu;
// Unlike the component records, a marker entry has no SCompHead; its layout is SMarker.
inline constexpr uint32_t kMarker = 0xC;
inline constexpr uint32_t kShadingVolume = 0xD;
inline constexpr uint32_t kShadingVolumeSkinned = 0x8000000Du;
inline constexpr uint32_t kSpeedLine = 0xE;
inline constexpr uint32_t kSpeedLineSkinned = 0x8000000Eu;

// With kAnim set, the low bits don't reliably name the object kind that is animated: kMeshAnim
// ends in 3, the value of kType3, while kMesh is 0, and kPointTrack shares its 2 with
// kParticleSource. Masking kAnim off therefore doesn't give the target's type.
inline constexpr uint32_t kMeshAnim = 0x40000003u;
inline constexpr uint32_t kBillCloudAnim = 0x40000001u;
inline constexpr uint32_t kPointTrack = 0x40000002u;
inline constexpr uint32_t kSkeletonAnim = 0x40000005u;
inline constexpr uint32_t kCameraTrack = 0x40000007u;
inline constexpr uint32_t kVectorTrack = 0x4000000Au;
inline constexpr uint32_t kVectorTrack2 = 0x4000000Eu;
}  // namespace ObjType

// Record bytes of a type word; 0 for a type that has no record.
int32_t ObjRecordBytes(uint32_t p_iType);

#pragma pack(push, 1)

struct SCompHead
{
    // Sits at offset 0 of each component record, including the skinned ones that nest a base
    // record, so it can be read before the layout is known.
    uint32_t m_iType;
    uint32_t m_iFlags;
    uint32_t m_iWord2;
};

// ---- meshes ----
struct SMeshSub
{
    uint32_t m_aiDecode[6];
    uint32_t m_iVertexCount;
    uint32_t m_iTriangleCount;
    // A bare reference without a length; the extent has to come from m_iVertexCount and m_iStride.
    SRelRef m_xVertices;
    // Three 16-bit indices per triangle, so 100 triangles take 600 bytes. This index width is why
    // a sub-mesh can't address more than 65536 vertices.
    SRelArray m_xTriangles;  // 6-byte index triples
    uint32_t m_iStride;
    SRelArray m_xSecond;  // 16-bit per vertex
};

struct SClothSub
{
    uint32_t m_aiDecode[6];
    uint32_t m_iVertexCount;
    uint32_t m_iTriangleCount;
    uint32_t m_iSecondCount;
    SRelRef m_xVertices;
    SRelArray m_xTriangles;
    SRelArray m_xSecondTriangles;
    uint32_t m_iStride;
};

struct SGeomBlock
{
    SPVec3 m_vMin;
    SPVec3 m_vMax;
    uint32_t m_iSubCount;
    // Nothing in the block tells which element type it holds; the owning record's type decides.
    // The sizes differ, 56 against 60 bytes, so stepping with the wrong one misreads everything
    // from the second element on.
    SRelArray m_xSubs;           // SMeshSub or SClothSub
    SRelArray m_xMaterialSlots;  // 16-bit
};

struct SMeshRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    uint32_t m_iFormat;
    SRelRef m_xGeom;
    uint32_t m_iFormatParam;
};

// Matches SMeshRec up to offset 80, where the skeleton number pushes m_xGeom to 84. Reading it as
// a plain mesh would take that number for the geometry reference.
struct SMeshSkinnedRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    uint32_t m_iFormat;
    int32_t m_iSkeleton;
    SRelRef m_xGeom;
    uint32_t m_iFormatParam;
};

struct SMeshBoneRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    uint32_t m_iFormat;
    int32_t m_iSkeleton;
    uint32_t m_iAttachA;
    uint32_t m_iAttachB;
    SRelRef m_xGeom;
    uint32_t m_iFormatParam;
};

// ---- cloth: the fields after the reference words ----
struct SClothTail
{
    // Shared by the three cloth records, which place this tail at 80, 84 or 92. Code that has
    // found the tail by type can then treat them alike.
    SRelRef m_xGeom;
    int32_t m_iOrdinal;
    // Each element is measured from its own position, so copying one elsewhere without recomputing
    // it makes it point to the wrong place.
    SRelArray m_xCollShapes;  // self-relative references
    SRelArray m_xNormals;     // 3 x float
    SRelArray m_xSimPos;      // 3 x float
    int32_t m_iSkeletonSlot;
};

struct SClothRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    uint32_t m_iFormat;
    SClothTail m_xTail;
};

struct SClothSkinnedRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    uint32_t m_iFormat;
    int32_t m_iSkeleton;
    SClothTail m_xTail;
};

struct SClothBoneRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    uint32_t m_iFormat;
    int32_t m_iSkeleton;
    uint32_t m_iAttachA;
    uint32_t m_iAttachB;
    SClothTail m_xTail;
};

// ---- bill clouds ----
struct SBillBlock
{
    SPVec3 m_vMin;
    SPVec3 m_vMax;
    uint32_t m_iCount;
    SRelRef m_xParticles;
    uint32_t m_iStride;
};

struct SBillShading
{
    uint32_t m_iWord76;
    uint8_t m_iTileRandom;
    uint8_t m_iBaseTile;
    uint8_t m_iTileRowsLog2;
    uint8_t m_iTileColsLog2;
    uint8_t m_iBrightJitter;
    uint8_t m_iColorJitter;
    uint8_t m_iBaseBright;
    uint8_t m_iShadeStrength;
    float m_fQuadSize;
    uint8_t m_iSizeJitter;
    uint8_t m_iVAnchor;
    uint8_t m_iHAnchor;
    uint8_t m_iBillFlags;
    float m_fReseedPeriod;
    uint8_t m_iTileColsUsed;
    uint8_t m_iTileOffset;
    int16_t m_iVolume;
};

struct SBillCloudRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    SBillShading m_xShading;
    SBillBlock m_xBlock;
};

// The shading stays at offset 76 as in the unskinned record; the skeleton number follows it and
// moves the block from 104 to 108.
struct SBillCloudSkinnedRec
{
    SCompHead m_xHead;
    SPMat4 m_xMatrix;
    SBillShading m_xShading;
    int32_t m_iSkeleton;
    SBillBlock m_xBlock;
};

// ---- particle sources ----
struct SVariant
{
    uint8_t m_aiByte[5];
    // Lies at odd offset 5 because of the packing. Natural alignment would move it to 6 and grow
    // the struct from 9 to 10 bytes, breaking arrays of variants. Access it through the struct,
    // since a plain uint16_t pointer to it would be misaligned.
    uint16_t m_iValue;
    uint8_t m_iByte7;
    uint8_t m_iByte8;
};

struct SEmitter
{
    uint32_t m_iKind;
    SPVec3 m_vPos;
    SPQuat m_xRot;
    SPVec3 m_vVector;
    uint32_t m_iCount;
};

struct SPartTail
{
    uint32_t m_iWord;
    SRelRef m_xName;
    SRelArray m_xVariants;  // SVariant
    SRelArray m_xParams;    // 32-bit
};

struct SParticleRec
{
    SCompHead m_xHead;
    SEmitter m_xEmitter;
    SPartTail m_xTail;
};

// The bone words stand between emitter and tail, so the tail starts at 72 instead of 60. This
// record can't be read as an SParticleRec beyond the emitter.
struct SParticleSkinnedRec
{
    SCompHead m_xHead;
    SEmitter m_xEmitter;
    uint32_t m_aiBones[3];
    SPartTail m_xTail;
};

// ---- skeleton ----
struct SBone
{
    uint32_t m_iWord0;
    uint32_t m_iFlags;
    SPVec3 m_vTranslation;
    float m_fMirror;
    uint32_t m_aiWords[2];
    SPQuat m_xRotation;
    uint32_t m_iChildCount;
    // Children are stored outside the bone, which keeps a bone at 60 bytes however many it has.
    // The layout sets no limit on nesting, so a recursive walk needs its own depth bound.
    SRelArray m_xChildren;  // SBone
};

struct SSkeletonRec
{
    SCompHead m_xHead;
    int32_t m_iSlot;
    // Embedded by value, so a skeleton has at least one bone and the walk starts here without
    // following a reference.
    SBone m_xRoot;
    SRelArray m_xInvBind;  // SPMat4
    uint32_t m_iBoneCount;
    uint32_t m_iTailCount;
};

// ---- volumes, links, speed lines, small records ----
struct SVolume
{
    int32_t m_iKind;
    SPVec3 m_vCentre;
    SPVec3 m_vSize;
};

struct SPhysCollRec
{
    SCompHead m_xHead;
    SVolume m_xVolume;
    uint32_t m_iOwnerCloth;
    int32_t m_iOrdinal;
};

// Bones are appended after a complete base record, so code for the unskinned form can work on
// m_xBase. The skinned shading volume, link and speed line are built the same way.
struct SPhysCollSkinnedRec
{
    SPhysCollRec m_xBase;
    uint32_t m_aiBones[3];
};

struct SShadingVolumeRec
{
    SCompHead m_xHead;
    SVolume m_xVolume;
};

struct SShadingVolumeSkinnedRec
{
    SShadingVolumeRec m_xBase;
    uint32_t m_aiBones[3];
};

struct SLinkRec
{
    SCompHead m_xHead;
    SPVec3 m_vPos;
    SPQuat m_xRot;
    uint32_t m_iKey;
};

struct SLinkSkinnedRec
{
    SLinkRec m_xBase;
    uint32_t m_aiBones[3];
};

struct SSpeedLineRec
{
    SCompHead m_xHead;
    SPVec3 m_vPos;
    SPQuat m_xRot;
    uint32_t m_aiWords[2];
    uint8_t m_iByte48;
    SVariant m_xVariant;
};

struct SSpeedLineSkinnedRec
{
    SSpeedLineRec m_xBase;
    // Starts at offset 58, which is not a multiple of four, because the 58-byte base gets no
    // padding.
    uint32_t m_aiBones[3];
};

struct SType3Rec
{
    SCompHead m_xHead;
    uint32_t m_aiWords[11];
};

struct SNamedRec
{
    SCompHead m_xHead;
    SPVec3 m_vPos;
    SPQuat m_xRot;
    SRelRef m_xText;  // a self-relative string, so the record stays movable
};

struct SMarker
{
    int32_t m_aiWords[7];
    uint32_t m_iWordA;
};

// ---- animation components ----
struct STransformKey
{
    SPVec3 m_vPos;
    SPQuat m_xRot;
};

struct SMeshAnimRec
{
    SCompHead m_xHead;
    uint32_t m_aiWords[6];
    uint32_t m_iAnimFlags;
    uint32_t m_iGeomCount;
    SRelArray m_xFrames;    // 16-bit
    SRelArray m_xMatrices;  // SPMat4
    uint16_t m_iKeyCount;
    // Fills offsets 62 and 63 so that m_xKeys begins at 64.
    uint16_t m_iPad;
    SRelArray m_xKeys;      // STransformKey
    // Lets frames share keys: an index takes 2 bytes, a key 28 and a full matrix 64.
    SRelArray m_xKeyIndex;  // 16-bit
    SRelArray m_xGeoms;     // SGeomBlock
    SRelRef m_xMaterials;
};

struct SBillCloudAnimRec
{
    SCompHead m_xHead;
    uint32_t m_aiWords[6];
    uint32_t m_iBlockCount;
    SRelArray m_xValues;    // 16-bit
    SRelArray m_xMatrices;  // SPMat4
    SRelArray m_xBlocks;    // SBillBlock
    SRelRef m_xMaterials;
};

struct SPointTrackRec
{
    SCompHead m_xHead;
    uint32_t m_iTrackFlags;
    SRelArray m_xPoints;  // SPVec3
};

struct STrackNode
{
    uint8_t m_iTarget;
    uint8_t m_iKeyKind;
    // One byte, so a node has at most 255 children, whereas SBone counts its children in 32 bits.
    uint8_t m_iChildCount;
    uint8_t m_iNodeFlags;
    // The node stores no key count beside this reference, so a reader must establish the length
    // before following it.
    SRelRef m_xKeys;
    SRelArray m_xChildren;  // STrackNode
};

struct SSkeletonAnimRec
{
    SCompHead m_xHead;
    uint32_t m_iAnimFlags;
    int16_t m_iLoopStart;
    int16_t m_iLoopEnd;
    float m_fRefHeight;
    STrackNode m_xRoot;
    uint32_t m_iFrameCount;
    float m_afSpeed[3];  // start, loop, end
};

struct SCameraKey
{
    SPVec3 m_vPos;
    SPQuat m_xRot;
    float m_fFov;
};

struct SKeyTrackRec  // camera and vector tracks
{
    SCompHead m_xHead;
    // The element type isn't recorded here; the head's type word tells camera keys from vector
    // keys.
    SRelArray m_xKeys;
};

// The 20-byte material list of an entry (filled by the material code).
struct SMaterialList
{
    SRelRef m_xBank;
    SRelRef m_xDefTable;
    SRelArray m_xIndices;  // signed 32-bit
    uint8_t m_iOk;
    uint8_t m_aiPad[3];
};

#pragma pack(pop)

// clang-format off
#define VESK_REC(T, n) static_assert(sizeof(T) == (n) && alignof(T) == 1, #T " is a stored layout")
// SClothTail, SBillShading, SEmitter, SPartTail and SVolume have no line of their own; a change of
// their size shows in the records that embed them, as in 80 + 36 = 116 for SClothRec.
VESK_REC(SCompHead, 12);   VESK_REC(SMeshSub, 56);     VESK_REC(SClothSub, 60);
VESK_REC(SGeomBlock, 44);  VESK_REC(SMeshRec, 88);     VESK_REC(SMeshSkinnedRec, 92);
VESK_REC(SMeshBoneRec, 100); VESK_REC(SClothRec, 116); VESK_REC(SClothSkinnedRec, 120);
VESK_REC(SClothBoneRec, 128); VESK_REC(SBillBlock, 36); VESK_REC(SBillCloudRec, 140);
VESK_REC(SBillCloudSkinnedRec, 144); VESK_REC(SVariant, 9); VESK_REC(SParticleRec, 84);
VESK_REC(SParticleSkinnedRec, 96); VESK_REC(SBone, 60); VESK_REC(SSkeletonRec, 92);
VESK_REC(SPhysCollRec, 48); VESK_REC(SPhysCollSkinnedRec, 60); VESK_REC(SShadingVolumeRec, 40);
VESK_REC(SShadingVolumeSkinnedRec, 52); VESK_REC(SLinkRec, 44); VESK_REC(SLinkSkinnedRec, 56);
VESK_REC(SSpeedLineRec, 58); VESK_REC(SSpeedLineSkinnedRec, 70); VESK_REC(SType3Rec, 56);
VESK_REC(SNamedRec, 44);   VESK_REC(SMarker, 32);      VESK_REC(STransformKey, 28);
VESK_REC(SMeshAnimRec, 92); VESK_REC(SBillCloudAnimRec, 68); VESK_REC(SPointTrackRec, 24);
VESK_REC(STrackNode, 16);  VESK_REC(SSkeletonAnimRec, 56); VESK_REC(SCameraKey, 32);
VESK_REC(SKeyTrackRec, 20); VESK_REC(SMaterialList, 20);
#undef VESK_REC

// Sizes alone miss two swapped fields of equal width: exchanging m_iFormat and m_xGeom would still
// give 88 bytes. The offsets pin such places, here 12 + 64 = 76 for the format.
static_assert(offsetof(SMeshRec, m_iFormat) == 76 && offsetof(SMeshRec, m_xGeom) == 80);
static_assert(offsetof(SMeshBoneRec, m_xGeom) == 92 && offsetof(SMeshSkinnedRec, m_xGeom) == 84);
static_assert(offsetof(SMeshSub, m_xVertices) == 32 && offsetof(SMeshSub, m_iStride) == 44 && offsetof(SMeshSub, m_xSecond) == 48);
static_assert(offsetof(SClothSub, m_xVertices) == 36 && offsetof(SClothSub, m_xSecondTriangles) == 48);
static_assert(offsetof(SClothRec, m_xTail) == 80 && offsetof(SClothSkinnedRec, m_xTail) == 84 && offsetof(SClothBoneRec, m_xTail) == 92);
static_assert(offsetof(SClothRec, m_xTail) + offsetof(SClothTail, m_iSkeletonSlot) == 112);
static_assert(offsetof(SBillCloudRec, m_xShading) + offsetof(SBillShading, m_fQuadSize) == 88);
static_assert(offsetof(SBillCloudRec, m_xShading) + offsetof(SBillShading, m_iVAnchor) == 93);
static_assert(offsetof(SBillCloudRec, m_xShading) + offsetof(SBillShading, m_iVolume) == 102);
static_assert(offsetof(SBillCloudRec, m_xBlock) == 104 && offsetof(SBillCloudSkinnedRec, m_xBlock) == 108);
static_assert(offsetof(SParticleRec, m_xTail) + offsetof(SPartTail, m_xVariants) == 68);
static_assert(offsetof(SParticleSkinnedRec, m_xTail) + offsetof(SPartTail, m_xParams) == 88);
static_assert(offsetof(SSkeletonRec, m_xRoot) == 16 && offsetof(SSkeletonRec, m_xInvBind) == 76);
static_assert(offsetof(SBone, m_xRotation) == 32 && offsetof(SBone, m_xChildren) == 52);
static_assert(offsetof(SPhysCollRec, m_iOwnerCloth) == 40 && offsetof(SLinkRec, m_iKey) == 40);
static_assert(offsetof(SSpeedLineRec, m_iByte48) == 48 && offsetof(SSpeedLineRec, m_xVariant) == 49);
static_assert(offsetof(SSpeedLineSkinnedRec, m_aiBones) == 58 && offsetof(SNamedRec, m_xText) == 40);
static_assert(offsetof(SMeshAnimRec, m_xFrames) == 44 && offsetof(SMeshAnimRec, m_iKeyCount) == 60);
static_assert(offsetof(SMeshAnimRec, m_xKeyIndex) == 72 && offsetof(SMeshAnimRec, m_xMaterials) == 88);
static_assert(offsetof(SBillCloudAnimRec, m_xBlocks) == 56 && offsetof(SBillCloudAnimRec, m_xMaterials) == 64);
// The root node fills 24 to 40 and the frame count 40 to 44, so a larger STrackNode would shift
// the speeds too.
static_assert(offsetof(SSkeletonAnimRec, m_xRoot) == 24 && offsetof(SSkeletonAnimRec, m_afSpeed) == 44);
static_assert(offsetof(SVariant, m_iValue) == 5 && offsetof(SVariant, m_iByte7) == 7);
// clang-format on

}  // namespace Vesk
