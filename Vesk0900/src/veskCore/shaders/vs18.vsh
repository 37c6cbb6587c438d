// Unlit black geometry.
vs_1_1
dcl_position v0
dcl_texcoord v1
def c90, 0, 0, 0, 1
m4x4 oPos, v0, c0
mov oT0, v1
mov oD0, c90
mov oFog, c90.w
