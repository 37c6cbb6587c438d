// Normal-mapped static mesh with one light: light direction and eye
// vector in tangent space (texture coordinate set 2 is the tangent).
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_texcoord2 v3
m4x4 oPos, v0, c0
dp3 r1.w, v1, v1
rsq r1.w, r1.w
mul r1.xyz, v1, r1.w
mov r2, v3
// B = T x N
mul r3.xyz, r2.yzxw, r1.zxyw
mad r3.xyz, -r1.yzxw, r2.zxyw, r3
mov r4.xyz, -c12
dp3 oT1.x, r2, r4
dp3 oT1.y, r3, r4
dp3 oT1.z, r1, r4
add r5.xyz, c5, -v0
dp3 oT2.x, r2, r5
dp3 oT2.y, r3, r5
dp3 oT2.z, r1, r5
mov oT0, v2
mov oT3, v0
dp3 r5.w, r5, r5
rsq r5.w, r5.w
rcp r5.w, r5.w
mad oFog, -r5.w, c6.x, c6.y
