#pragma once
// The log channels of the world presentation library.
namespace cln {

inline constexpr const char* kpkCameraChannel = "Zem.Client.Camera";
inline constexpr const char* kpkEffectChannel = "Zem.Client.Effect";
inline constexpr const char* kpkEffectMaterialChannel = "Zem.Game.EffectMaterialMgr";
inline constexpr const char* kpkDiplomacyChannel = "Zem.Client.DiplomacyClnMgr";
inline constexpr const char* kpkAtmoChannel = "Zem.Client.AtmoSoundMgrClient";

}  // namespace cln
