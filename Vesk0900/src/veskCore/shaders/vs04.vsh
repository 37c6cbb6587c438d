// Terrain lit by eight point lights (raw registers): light k at c19 + k,
// colour c27 + 2k, attenuation c43 + k; c11 ambient, c18 colour scale,
// c4-c7 the shadow-map transform, c9/c10 fog factors and eye.
vs_1_1
dcl_position v0
dcl_texcoord v2
dcl_texcoord1 v3
dcl_normal v4
def c90, 0, 1, 0, 0
m4x4 r5, v0, c0
mov oPos, r5
dp3 r1.w, v4, v4
rsq r1.w, r1.w
mul r1.xyz, v4, r1.w
mov r0, c90.x
// light 0
add r2.xyz, c19, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c43.z, c43.y
mad r3.x, r3.x, r2.w, c43.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c27, r0
// light 1
add r2.xyz, c20, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c44.z, c44.y
mad r3.x, r3.x, r2.w, c44.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c29, r0
// light 2
add r2.xyz, c21, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c45.z, c45.y
mad r3.x, r3.x, r2.w, c45.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c31, r0
// light 3
add r2.xyz, c22, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c46.z, c46.y
mad r3.x, r3.x, r2.w, c46.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c33, r0
// light 4
add r2.xyz, c23, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c47.z, c47.y
mad r3.x, r3.x, r2.w, c47.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c35, r0
// light 5
add r2.xyz, c24, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c48.z, c48.y
mad r3.x, r3.x, r2.w, c48.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c37, r0
// light 6
add r2.xyz, c25, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c49.z, c49.y
mad r3.x, r3.x, r2.w, c49.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c39, r0
// light 7
add r2.xyz, c26, -v0
dp3 r2.w, r2, r2
dp3 r2.x, r1, r2
mad r3.x, r2.w, c50.z, c50.y
mad r3.x, r3.x, r2.w, c50.x
mul r3.x, r3.x, r2.w
rsq r3.x, r3.x
mul r2.x, r2.x, r3.x
max r2.x, r2.x, c90.x
min r2.x, r2.x, c90.y
mad r0, r2.x, c41, r0
add r0, r0, c11
mul oD0.xyz, r0, c18
mov oD0.w, c90.y
mov oT0, v2
m4x4 oT2, v0, c4
mov oT3, v0
add r4.xyz, v0, -c10
dp3 r4.w, r4, r4
rsq r4.w, r4.w
rcp r4.w, r4.w
mad oFog, -r4.w, c9.x, c9.y
mov oT1, v3
mov oT5, v4
mov oD1, c90.xxxy
