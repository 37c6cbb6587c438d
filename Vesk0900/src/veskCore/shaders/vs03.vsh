// Shadow depth pass (raw registers): the position pushed out along the
// normal by c52, transformed by c0-c3; the undisplaced position goes on.
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord v2
def c90, 1, 0, 0, 0
mul r0.xyz, v1, c52
add r0.xyz, r0, v0
mov r0.w, v0.w
m4x4 oPos, r0, c0
mov oT0, v2
mov oT1, v0
mov oFog, c90.x
