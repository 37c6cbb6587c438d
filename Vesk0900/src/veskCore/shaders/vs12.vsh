// Skinned mesh lit by up to eight lights with specular.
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
  add r10.xyz, r5, r11
  nrm r6.xyz, r10
  dp3 r6.x, r1, r6
  max r6.x, r6.x, c52.x
  pow r7.z, r6.x, c[a0.x + 9].w
  slt r6.y, c52.x, r9.y
  mul r7.z, r7.z, r6.y
  mul r7.z, r7.z, r7.x
  mad r3, c[a0.x + 9], r7.z, r3
  add r4.x, r4.x, c52.w
endrep
// Colour sums clamped to 0..1.
add r2, r2, c7
max r2, r2, c52.x
min r2, r2, c52.y
max r3, r3, c52.x
min r3, r3, c52.y
// Lit colour times the vertex colour; specular times the vertex alpha.
mul oD0.xyz, r2, v4
mov oD0.w, c52.y
mul oD1.xyz, r3, v4.w
mov oD1.w, c52.x
// Texture coordinate set 1's z is the alpha reference.
mov oT0.xyz, v5
mov oT0.w, v6.z
