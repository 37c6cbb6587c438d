// Water surface (raw registers): c0-c3 transform, c4 eye, c7 distance
// factors, c8 colour, c11-c14 the two normal-map scrolls.
vs_1_1
dcl_position v0
dcl_color v1
dcl_texcoord v2
def c90, 1, 0, -1, 0
m4x4 oPos, v0, c0
mov oT0, v2
add r0.xyz, v0, -c4
dp3 r0.w, r0, r0
rsq r1.w, r0.w
mul r1.xyz, r0, r1.w
dp3 oT1.xy, r1, c90.yyzw
mov oD0, c8
mov oT2.xy, v1.x
mul r2, v0, c11
add oT3, r2, c13
mul r2, v0, c12
add oT4, r2, c14
rcp r0.w, r1.w
mad oD1, -r0.w, c7.z, c7.w
mov oFog, c90.x
