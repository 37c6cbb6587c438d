// Displaced geometry (raw registers). c0-c3 transform, c4 reference
// point, c5 displacement by distance, c6 distance and fog factors, c7/c9
// colour from texture coordinate 1's x, c11-c15 and c18-c20 the offsets the
// two vertex colours select, c21-c24 texture coordinate 1's transform.
vs_1_1
dcl_position v0
dcl_color v1
dcl_color1 v2
dcl_texcoord v3
dcl_texcoord1 v4
def c90, 1.1, 1.1, 1, 1.1
def c91, 0.5, 0, 1, 0
// m = colour 1 with components at or above the threshold set to 0.
slt r0, v2, c90
mul r0, r0, v2
mul r0, r0, c11
add r0, r0, v0
slt r1.x, v2.z, c91.z
mad r0, r1.x, c12, r0
mov r2, c13
add r2, r2, c18
mad r0, v1.x, r2, r0
mov r2, c14
add r2, r2, c19
mad r0, v1.y, r2, r0
mov r2, c15
add r2, r2, c20
mad r0, v1.z, r2, r0
// d = |position - c4|
add r3.xyz, v0, -c4
dp3 r3.w, r3, r3
rsq r3.w, r3.w
rcp r3.w, r3.w
mad r4.x, r3.w, c6.x, c6.y
mul r4.x, r4.x, c91.x
max r4.x, r4.x, c91.y
min r4.x, r4.x, c91.z
mul r4.x, r4.x, v1.w
mad r0, r4.x, c5, r0
m4x4 oPos, r0, c0
mad oFog, -r3.w, c6.z, c6.w
mul r5, c7, v4.x
add oD0, r5, c9
mov oT0.xy, v3
m4x4 oT1, r0, c21
