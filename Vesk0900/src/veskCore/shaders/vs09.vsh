// Mirrored geometry coloured by height (raw registers: c0-c3 the
// transform, c11 the colour at height 16, c10 at height 32).
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord v2
def c90, 16, 32, 0.0625, 1
// Height clamped to 16..32 and mirrored to 32 - z; the colour runs from
// the light colour at 16 to the dark one at 32.
max r1.z, v0.z, c90.x
min r1.z, r1.z, c90.y
add r2.x, r1.z, -c90.x
mul r2.x, r2.x, c90.z
mov r3, c10
add r3, r3, -c11
mad oD0, r3, r2.x, c11
mov r4, v0
add r4.z, c90.y, -r1.z
m4x4 oPos, r4, c0
mov oFog, c90.w
mov oT0, v2
