// Skinned mesh, depth pass: the world position goes to texture coordinate 1.
vs_2_0
dcl_position v0
dcl_blendweight v1
dcl_blendindices v2
dcl_texcoord v3
dcl_texcoord1 v4
def c52, 0, 1, 3, 5
def c53, 0.5, 2, 16, 0.0625
// Skinning: bone k is the integer part of index k (frc, not the
// rounding mova), weight 3 = 1 - (w0 + w1 + w2). frc writes two
// components at most.
frc r6.xy, v2
frc r5.xy, v2.zwww
mov r6.zw, r5.xxxy
add r6, v2, -r6
mul r6, r6, c52.z
dp3 r7.w, v1, c52.y
add r7.w, c52.y, -r7.w
mova a0.x, r6.x
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
mul r0.xyz, r8, v1.x
mova a0.x, r6.y
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
mad r0.xyz, r8, v1.y, r0
mova a0.x, r6.z
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
mad r0.xyz, r8, v1.z, r0
mova a0.x, r6.w
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
mad r0.xyz, r8, r7.w, r0
add r0.xyz, r0, c63
mov r0.w, c52.y
m4x4 oPos, r0, c0
mov oT1, r0
mov oT0.xyz, v3
mov oT0.w, v4.z
mov oFog, c52.y
