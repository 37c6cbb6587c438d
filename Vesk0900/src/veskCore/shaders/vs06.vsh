// Static mesh lit by up to eight lights, shadow-map coordinates and
// an environment reflection vector.
vs_2_0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
def c52, 0, 1, 3, 5
def c53, 0.5, 2, 16, 0.0625
mov r0, v0
nrm r1.xyz, v1
m4x4 oPos, v0, c0
// Unit vector to the eye in r11; fog from the eye distance.
add r10.xyz, c5, -r0
dp3 r10.w, r10, r10
rsq r10.w, r10.w
mul r11.xyz, r10, r10.w
rcp r10.w, r10.w
mad oFog, -r10.w, c6.x, c6.y
// Lights 0 .. i4.x - 1, five registers each from c8: r2 = diffuse sum,
// r3 = specular sum, r4.x = 5 x light number.
mov r2, c52.x
mov r3, c52.x
mov r4.x, c52.x
rep i4
  mova a0.x, r4.x
  add r5.xyz, c[a0.x + 11], -r0
  dp3 r5.w, r5, r5
  rsq r6.w, r5.w
  mul r5.xyz, r5, r6.w
  dst r7, r5.w, r6.w
  dp3 r7.x, r7, c[a0.x + 10]
  rcp r7.x, r7.x
  mov r8, c[a0.x + 12]
  dp4 r9.w, r8, r8
  rsq r9.w, r9.w
  mul r9.xyz, r8, -r9.w
  dp3 r9.x, r5, r9
  add r9.x, r9.x, -c[a0.x + 11].w
  mul r9.x, r9.x, r8.w
  max r9.x, r9.x, c52.x
  min r9.x, r9.x, c52.y
  mul r7.x, r7.x, r9.x
  dp3 r9.y, r1, r5
  max r9.z, r9.y, c52.x
  min r9.z, r9.z, c52.y
  mul r9.z, r9.z, r7.x
  mad r2, c[a0.x + 8], r9.z, r2
  add r4.x, r4.x, c52.w
endrep
// Colour sums clamped to 0..1.
add r2, r2, c7
max r2, r2, c52.x
min r2, r2, c52.y
mov oD0.xyz, r2
mov oD0.w, c52.y
mov oT0, v2
m4x4 oT2, v0, c48
mov oT3, v0
// Reflection of the view direction V = -r11 about the normal.
dp3 r5.x, -r11, r1
mul r5.xyz, r1, r5.x
mad r5.xyz, r5, -c53.y, -r11
nrm r6.xyz, r5
mov oT5.xyz, r6
