// GLSL 3.30 sources of the front end's programs, without their #version line (GlProgram::build
// puts it and the variant's #defines in front).
//
//   kMeshVertex / kMeshFragment    instanced primitives: sun, hemisphere ambient, shadow, fog
//   kDepthVertex / kDepthFragment  the same instances into the shadow map
//   kSkyVertex / kSkyFragment      the sky dome: gradient (or picture) behind everything
//   kLineVertex / kLineFragment    particle streaks
//   kBlobVertex / kBlobFragment    blob shadows under moving things
//   kQuadVertex / kQuadFragment    2D: UI, text, ads, on-screen controls
//
// Variants are compiled rather than branched on uniforms: a software rasteriser (Mesa's
// llvmpipe) pays for every instruction of every pixel, so each program does only what its
// batch needs. Mesh variants: TEXTURED 0/1, SHADOW_TAPS 0/1/4, FOG 0 off / 1 linear / 2 exp /
// 3 exp squared. Lighting is worked out per vertex: the primitives' faces are flat or gently
// curved, and only the fog and the shadow need the pixel. Fog goes by depth along the view, not
// by distance from the eye: a triangle interpolates depth exactly, so a pixel needs one value
// and no square root.
#pragma once

namespace vr::desktop::shaders {

// Instance attributes: iPos (metres), iRot (quaternion x, y, z, w), iScale (full extents times
// the object's scale), iColor, iEmissive (the material's own light, already times its alpha).
//
// Shadows come from two maps: the still casters' (cached, wide) and the moving casters' (drawn
// every frame, tight round the view); a point is lit by what both let through. The light-space
// points are pushed off the surface along its normal by about a texel of each map, so a lit face
// never shadows itself (no acne) without a depth bias large enough to detach shadows from their
// casters. PIXEL_SHADOW 1 (flat receivers: ground, roads, pavements, where shadows fall and show)
// looks the maps up per pixel; 0 (everything else) per vertex, which on a software rasteriser
// costs next to nothing and is enough to put a van or a person in a building's shade.
inline constexpr const char* kMeshVertex = R"(
#define SPLIT (SHADOW_TAPS && PIXEL_SHADOW)
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 iPos;
in vec4 iRot;
in vec3 iScale;
in vec4 iColor;
in vec3 iEmissive;
uniform mat4 viewProj;
uniform mat4 lightViewProj;
uniform mat4 moverViewProj;
uniform vec2 normalOffset;
uniform vec3 sunDir;
uniform vec3 sunColor;
uniform vec3 ambientSky;
uniform vec3 ambientEquator;
uniform vec3 ambientGround;
uniform float wetness;
// Split: ambient and sun apart, for the pixel's shadow to weigh the sun. Else one colour. The
// material's own light rides in the ambient or the colour unless a texture must multiply the
// shading first.
#if SPLIT
out vec3 vAmbient;
out vec3 vSun;
#else
out vec3 vShade;
#endif
#if TEXTURED
out vec3 vEmissive;
#endif
out float vAlpha;
#if FOG
out float vDepth;  // metres ahead of the eye
#endif
#if TEXTURED
out vec2 vUv;
#endif
#if SPLIT
out vec3 vLight;
out vec3 vMover;
#elif SHADOW_TAPS
uniform sampler2DShadow shadowMap;
uniform sampler2DShadow moverMap;
#endif
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPos + turn(iRot, position * iScale);
    vec3 n = normalize(turn(iRot, normal / iScale));
    // Hemisphere ambient: the sky's colour from above, the ground's from below.
    vec3 ambient = n.y >= 0.0 ? mix(ambientEquator, ambientSky, n.y)
                              : mix(ambientEquator, ambientGround, -n.y);
    // A wet face turned up is darker and gives back a little of the sky.
    float wet = wetness * clamp(n.y * 2.5 - 1.5, 0.0, 1.0);
    vec3 albedo = iColor.rgb * (1.0 - 0.45 * wet);
    vec3 amb = albedo * ambient + wet * 0.12 * ambientSky;
    vec3 sun = albedo * sunColor * max(dot(n, -sunDir), 0.0);
    vAlpha = iColor.a;
#if TEXTURED
    vUv = uv;
#endif
#if SHADOW_TAPS
    // Orthographic maps: w is 1. Faces turned away from the sun are dark anyway.
    vec3 inStill = (lightViewProj * vec4(world + n * normalOffset.x, 1.0)).xyz * 0.5 + 0.5;
    vec3 inMover = (moverViewProj * vec4(world + n * normalOffset.y, 1.0)).xyz * 0.5 + 0.5;
#if SPLIT
    vLight = inStill;
    vMover = inMover;
#else
    sun *= min(textureLod(shadowMap, vec3(inStill.xy, min(inStill.z, 0.9999) - 0.0002), 0.0),
               textureLod(moverMap, vec3(inMover.xy, min(inMover.z, 0.9999) - 0.0002), 0.0));
#endif
#endif
#if SPLIT && TEXTURED
    vAmbient = amb;
    vSun = sun;
    vEmissive = iEmissive;
#elif SPLIT
    vAmbient = amb + iEmissive;  // nothing multiplies it: one varying fewer
    vSun = sun;
#elif TEXTURED
    vShade = amb + sun;
    vEmissive = iEmissive;
#else
    vShade = amb + sun + iEmissive;
#endif
    gl_Position = viewProj * vec4(world, 1.0);
#if FOG
    vDepth = gl_Position.w;  // a perspective projection's w is the depth
#endif
}
)";

// SHADOW_TAPS 1: one filtered comparison in each map (the sampler's 2x2 percentage-closer
// filter); 4: four of them in the still map, a wider soft edge.
inline constexpr const char* kMeshFragment = R"(
#define SPLIT (SHADOW_TAPS && PIXEL_SHADOW)
#if SPLIT
in vec3 vAmbient;
in vec3 vSun;
#else
in vec3 vShade;
#endif
#if TEXTURED
in vec3 vEmissive;
#endif
in float vAlpha;
#if FOG
in float vDepth;
uniform vec3 fogColor;
uniform float fogDensity;
uniform float fogEnd;
#endif
#if TEXTURED
in vec2 vUv;
uniform sampler2D albedo;
#endif
#if SPLIT
in vec3 vLight;
in vec3 vMover;
uniform sampler2DShadow shadowMap;
uniform sampler2DShadow moverMap;
uniform vec2 shadowTexel;
#endif
out vec4 fragColor;
void main() {
#if SPLIT
    // Outside a map its border (depth 1) leaves everything lit.
    vec3 p = vec3(vLight.xy, min(vLight.z, 0.9999) - 0.0002);
#if SHADOW_TAPS == 1
    float lit = texture(shadowMap, p);
#else
    vec2 o = shadowTexel * 0.75;
    float lit = 0.25 * (texture(shadowMap, p + vec3(-o.x, -o.y, 0.0)) +
                        texture(shadowMap, p + vec3( o.x, -o.y, 0.0)) +
                        texture(shadowMap, p + vec3(-o.x,  o.y, 0.0)) +
                        texture(shadowMap, p + vec3( o.x,  o.y, 0.0)));
#endif
    lit = min(lit, texture(moverMap, vec3(vMover.xy, min(vMover.z, 0.9999) - 0.0002)));
    vec3 c = vAmbient + vSun * lit;
#else
    vec3 c = vShade;
#endif
    float alpha = vAlpha;
#if TEXTURED
    vec4 t = texture(albedo, vUv);
    c *= t.rgb;
    alpha *= t.a;
#endif
#if TEXTURED
    c += vEmissive;
#endif
#if FOG == 1
    c = mix(fogColor, c, clamp(1.0 - vDepth / fogEnd, 0.0, 1.0));
#elif FOG == 2
    c = mix(fogColor, c, exp2(-1.442695 * fogDensity * vDepth));
#elif FOG == 3
    c = mix(fogColor, c, exp2(-1.442695 * fogDensity * fogDensity * vDepth * vDepth));
#endif
    fragColor = vec4(c, alpha);
}
)";

inline constexpr const char* kDepthVertex = R"(
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 iPos;
in vec4 iRot;
in vec3 iScale;
in vec4 iColor;
in vec3 iEmissive;
uniform mat4 lightViewProj;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    gl_Position = lightViewProj * vec4(iPos + turn(iRot, position * iScale), 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// A dome of rings round the eye at the far plane, coloured per vertex: `direction` is a unit
// vector, `uv` where it falls on a sky picture (top row the zenith, middle row the horizon).
// Variants: PICTURE 0/1.
inline constexpr const char* kSkyVertex = R"(
in vec3 direction;
in vec2 uv;
uniform mat4 viewRotProj;
uniform vec3 skyTop;
uniform vec3 skyHorizon;
uniform vec3 skyBottom;
uniform vec3 fogColor;
uniform float fogAtFar;
out vec3 vColor;
out float vFog;
#if PICTURE
out vec2 vUv;
#endif
void main() {
    float a = 1.0 - abs(direction.y);
    vColor = mix(direction.y >= 0.0 ? skyTop : skyBottom, skyHorizon, a * a);
    // Fog hides the horizon; the sky overhead shows through.
    vFog = fogAtFar * (1.0 - clamp(direction.y * 2.857, 0.0, 1.0));
#if PICTURE
    vUv = uv;
#endif
    vec4 p = viewRotProj * vec4(direction, 1.0);
    gl_Position = p.xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
in float vFog;
#if PICTURE
in vec2 vUv;
uniform sampler2D picture;
#endif
uniform vec3 fogColor;
out vec4 fragColor;
void main() {
#if PICTURE
    vec3 c = texture(picture, vUv).rgb;
#else
    vec3 c = vColor;
#endif
    fragColor = vec4(mix(c, fogColor, vFog), 1.0);
}
)";

inline constexpr const char* kLineVertex = R"(
in vec3 position;
in vec4 color;
uniform mat4 viewProj;
out vec4 vColor;
out float vDepth;
void main() {
    vColor = color;
    gl_Position = viewProj * vec4(position, 1.0);
    vDepth = gl_Position.w;  // fogged as the meshes are
}
)";

inline constexpr const char* kLineFragment = R"(
in vec4 vColor;
in float vDepth;
uniform int fogMode;
uniform vec3 fogColor;
uniform float fogDensity;
uniform float fogEnd;
out vec4 fragColor;
void main() {
    float d = vDepth;
    float f = 1.0;
    if (fogMode == 1) f = clamp(1.0 - d / fogEnd, 0.0, 1.0);
    if (fogMode == 2) f = exp(-fogDensity * d);
    if (fogMode == 3) { float k = fogDensity * d; f = exp(-k * k); }
    fragColor = vec4(mix(fogColor, vColor.rgb, f), vColor.a);
}
)";

// Blob shadows: a soft dark ellipse on the ground under each moving thing, one instanced quad
// each. iBlob: centre x, y, z and strength; iAxes: half extents along the thing's right (x, z)
// and forward (x, z) on the ground.
inline constexpr const char* kBlobVertex = R"(
in vec2 corner;
in vec4 iBlob;
in vec4 iAxes;
uniform mat4 viewProj;
out vec2 vAt;
out float vStrength;
void main() {
    vAt = corner;
    vStrength = iBlob.w;
    vec3 world = iBlob.xyz + vec3(iAxes.x, 0.0, iAxes.y) * corner.x + vec3(iAxes.z, 0.0, iAxes.w) * corner.y;
    gl_Position = viewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kBlobFragment = R"(
in vec2 vAt;
in float vStrength;
out vec4 fragColor;
void main() {
    // Full under the thing, fading out over the rim it is drawn wider by.
    float r = length(vAt);
    fragColor = vec4(0.0, 0.0, 0.0, vStrength * (1.0 - smoothstep(0.6, 1.0, r)));
}
)";

// Window pixels, origin top-left; the picture (white when none) times the vertex colour.
inline constexpr const char* kQuadVertex = R"(
in vec2 position;
in vec2 uv;
in vec4 color;
uniform vec2 screen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color;
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
}
)";

// Variants: TEXTURED 0 (plain rectangles skip the texture fetch) / 1.
inline constexpr const char* kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
#if TEXTURED
uniform sampler2D picture;
#endif
out vec4 fragColor;
void main() {
#if TEXTURED
    fragColor = texture(picture, vUv) * vColor;
#else
    fragColor = vColor;
#endif
}
)";

}  // namespace vr::desktop::shaders
