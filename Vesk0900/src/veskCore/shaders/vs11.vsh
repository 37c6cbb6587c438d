// Swaying billboard, offset in world space.
vs_1_1
dcl_position v0
dcl_normal v1
dcl_color v2
dcl_texcoord v3
dcl_texcoord1 v4
def c60, 0.159154943, 0.5, 6.28318531, -3.14159265
def c61, -0.0000000250521084, 0.00000275573192, -0.000198412698, 0.00833333333
def c62, -0.166666667, 1, 0.196349541, 0.5
def c63, 0.00833333333, -0.166666667, 0.0416666667, -0.5
def c64, 0, 1, 0, 0
// Sway angle a = pi / 16 x sin(time x speed + phase); the sine's argument
// is brought to -pi..pi first.
mad r0.x, c54.x, v4.x, v4.y
mad r0.x, r0.x, c60.x, c60.y
expp r1.y, r0.x
mad r0.x, r1.y, c60.z, c60.w
mul r1.x, r0.x, r0.x
mad r2.x, r1.x, c61.x, c61.y
mad r2.x, r2.x, r1.x, c61.z
mad r2.x, r2.x, r1.x, c61.w
mad r2.x, r2.x, r1.x, c62.x
mad r2.x, r2.x, r1.x, c62.y
mul r2.x, r2.x, r0.x
mul r2.x, r2.x, c62.z
// sin a and cos a of the small angle.
mul r3.x, r2.x, r2.x
mad r3.y, r3.x, c63.x, c63.y
mad r3.z, r3.x, c63.z, c63.w
mad r3.y, r3.y, r3.x, c62.y
mul r3.y, r3.y, r2.x
mad r3.z, r3.z, r3.x, c62.y
// The corner offset rotated by a.
mul r4.xy, v1.x, r3.zy
mad r4.x, -v1.y, r3.y, r4.x
mad r4.y, v1.y, r3.z, r4.y
mov r4.z, c64.x
dp3 r5.x, r4, c44
dp3 r5.y, r4, c45
dp3 r5.z, r4, c46
add r0.xyz, v0, r5
mov r0.w, c64.y
m4x4 oPos, r0, c0
mov oT1, r0
// Colour: 2 (rgb - 0.5) + ambient + diffuse x 2 (a - 0.5).
add r6, v2, -c62.w
add r6, r6, r6
add r7.xyz, r6, c55
mad oD0.xyz, c56, r6.w, r7
mov oD0.w, c64.y
mov oD1, c64.x
mov oT0, v3
add r8.xyz, c5, -r0
dp3 r8.w, r8, r8
rsq r8.w, r8.w
rcp r8.w, r8.w
mad oFog, -r8.w, c6.x, c6.y
