#pragma once
// The engine carries its shaders as compiled Direct3D 9 byte code in two
// constant tables, chosen by a built-in id. The shader objects
// (veskCore/win/veskShader.h) are made from an id with CreateBuiltIn.
//
// The shader assembler writes the portable source veskBuiltInShaders.cpp
// into the build folder at build time (not Windows-only, so the native
// build can link it too); it defines exactly the two arrays
// below, in namespace Vesk. Entry 0 of each is null; entry id points at the
// 32-bit tokens of that program (version token first, end token 0x0000FFFF
// last). Vertex ids 1..22, pixel ids 1..24. Nothing else is declared here.
#include <cstdint>

namespace Vesk {

constexpr int32_t kiBuiltInVertexShaders = 22;
constexpr int32_t kiBuiltInPixelShaders = 24;

extern const uint32_t* const g_vpkBuiltInVertexShaderCode[kiBuiltInVertexShaders + 1];
extern const uint32_t* const g_vpkBuiltInPixelShaderCode[kiBuiltInPixelShaders + 1];

// The byte code for an id; null for 0 and for ids outside the tables.
inline const uint32_t* GetBuiltInVertexShaderCode(int32_t p_iId)
{
    return (p_iId > 0 && p_iId <= kiBuiltInVertexShaders) ? g_vpkBuiltInVertexShaderCode[p_iId] : nullptr;
}

inline const uint32_t* GetBuiltInPixelShaderCode(int32_t p_iId)
{
    return (p_iId > 0 && p_iId <= kiBuiltInPixelShaders) ? g_vpkBuiltInPixelShaderCode[p_iId] : nullptr;
}

}  // namespace Vesk
