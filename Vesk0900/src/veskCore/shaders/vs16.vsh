// Skinned normal-mapped mesh with shadow-map coordinates.
vs_2_0
dcl_position v0
dcl_blendweight v1
dcl_blendindices v2
dcl_normal v3
dcl_color v4
dcl_texcoord v5
dcl_texcoord1 v6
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
dp3 r9.x, v3, c[a0.x + 64]
dp3 r9.y, v3, c[a0.x + 65]
dp3 r9.z, v3, c[a0.x + 66]
mul r0.xyz, r8, v1.x
mul r10.xyz, r9, v1.x
mova a0.x, r6.y
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
dp3 r9.x, v3, c[a0.x + 64]
dp3 r9.y, v3, c[a0.x + 65]
dp3 r9.z, v3, c[a0.x + 66]
mad r0.xyz, r8, v1.y, r0
mad r10.xyz, r9, v1.y, r10
mova a0.x, r6.z
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
dp3 r9.x, v3, c[a0.x + 64]
dp3 r9.y, v3, c[a0.x + 65]
dp3 r9.z, v3, c[a0.x + 66]
mad r0.xyz, r8, v1.z, r0
mad r10.xyz, r9, v1.z, r10
mova a0.x, r6.w
dp4 r8.x, v0, c[a0.x + 64]
dp4 r8.y, v0, c[a0.x + 65]
dp4 r8.z, v0, c[a0.x + 66]
dp3 r9.x, v3, c[a0.x + 64]
dp3 r9.y, v3, c[a0.x + 65]
dp3 r9.z, v3, c[a0.x + 66]
mad r0.xyz, r8, r7.w, r0
mad r10.xyz, r9, r7.w, r10
add r0.xyz, r0, c63
mov r0.w, c52.y
nrm r1.xyz, r10
m4x4 oPos, r0, c0
// Unit vector to the eye in r11; fog from the eye distance.
add r10.xyz, c5, -r0
dp3 r10.w, r10, r10
rsq r10.w, r10.w
mul r11.xyz, r10, r10.w
rcp r10.w, r10.w
mad oFog, -r10.w, c6.x, c6.y
// Tangent T = (x, y, sqrt(1 - x^2 - y^2)) from texture coordinate set 1.
mov r2.xy, v6
mul r3.xy, v6, v6
add r3.x, r3.x, r3.y
add r3.x, c52.y, -r3.x
max r3.x, r3.x, c52.x
rsq r3.x, r3.x
rcp r2.z, r3.x
crs r4.xyz, r2, r1
mov r5.xyz, -c12
dp3 oT1.x, r2, r5
dp3 oT1.y, r4, r5
dp3 oT1.z, r1, r5
dp3 oT4.x, r2, r10
dp3 oT4.y, r4, r10
dp3 oT4.z, r1, r10
mov oD0.xyz, v4
mov oD0.w, c52.y
mov oD1.xyz, v4.w
mov oD1.w, c52.x
// Texture coordinate set 1's z is the alpha reference.
mov oT0.xyz, v5
mov oT0.w, v6.z
m4x4 oT2, r0, c48
mov oT3, r0
