// The renderer's GLSL. Each body is prefixed with the version line and default precisions
// (ShaderPrefix), and must stay inside what GLSL 330 core and GLSL ES 3.00 share.
//
// On a CPU rasteriser every instruction of a fragment shader is paid per pixel, so the lighting
// is worked out per vertex (flat colours and smooth round shapes need nothing finer) and the
// fragment shaders keep only what cannot be interpolated: the shadow-map lookup, the fog clamp
// and the choice of side for double-sided surfaces. Which of those a program does is chosen by
// #defines (see StandardDefines), so no pixel pays for a branch it does not take.
#include "engine/render/Shader.h"

namespace engine::shaders {

// Mirrors FrameUniforms in Renderer.cpp (std140: every member a vec4 or a mat4).
const char* const FRAME_BLOCK = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uLightViewProj;
    mat4 uInvViewProj;
    mat4 uShadowMatrix;   // world -> shadow-map texture coordinates and depth
    vec4 uLightDir;       // xyz: towards the sun; w: 1 with shadows
    vec4 uLightColor;     // rgb: colour x intensity
    vec4 uAmbientSky;
    vec4 uAmbientGround;
    vec4 uCameraPos;
    vec4 uFogColor;
    vec4 uFogParams;      // x: start, y: 1 / (end - start), 0 without fog
    vec4 uShadowParams;   // x: strength, y: texel size, z: filter radius in texels
    vec4 uShadowBias;     // x: depth bias, y: lookup offset along the normal (world units)
    vec4 uSkyTop;
    vec4 uSkyHorizon;
};
)";

// Per-vertex shading shared by the standard and the rope vertex shaders. Writes everything the
// fragment shader blends: the fully lit colour, the part of it the sun's shadow takes away, the
// position in the shadow map and the fog amount (from the view depth, which interpolates exactly
// across large faces where a distance per vertex would not).
//
// What differs between the meshes of one draw comes per instance: every mesh is drawn instanced,
// so meshes that share a mesh and a program go out in one draw call.
const char* const SHADE_VS = R"(
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aTint;      // material colour x renderer tint
layout(location = 11) in vec2 aMaterial;  // x: shading (0 lit, 1 unlit, 2 emissive), y: emission
// LIT_TYPE (from the defines) is vec3 for opaque surfaces: their alpha, always 1, is left out,
// one value less to interpolate over every pixel.
out LIT_TYPE vLit;
out vec3 vShade;
out vec3 vShadowPos;
out float vFog;
#ifdef DOUBLE_SIDED
out LIT_TYPE vLitBack;
out vec3 vShadeBack;
#endif

// Lit colour and shadowable part for a surface with unit normal `n`.
void Light(vec3 n, vec4 albedo, int shading, out vec4 lit, out vec3 shade) {
    if (shading != 0) {
        float boost = shading == 2 ? 1.0 + aMaterial.y : 1.0;
        lit = vec4(albedo.rgb * boost, albedo.a);
        shade = vec3(0.0);
        return;
    }
    float ndl = dot(n, uLightDir.xyz);
    // Wrapped diffuse keeps the turned-away sides from going flat dark.
    float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0);
    vec3 ambient = mix(uAmbientGround.rgb, uAmbientSky.rgb, n.y * 0.5 + 0.5);
    vec3 sun = albedo.rgb * uLightColor.rgb * diffuse;
    lit = vec4(albedo.rgb * ambient + sun, albedo.a);
    shade = sun * uShadowParams.x;
}

void Shade(vec3 worldPos, vec3 normal, vec4 vertexColor, vec4 clipPos) {
    vec4 albedo = vertexColor * aTint;
    int shading = int(aMaterial.x + 0.5);
    vec3 n = normalize(normal);
    vec4 lit;
    Light(n, albedo, shading, lit, vShade);
    vLit = LIT_TYPE(lit);
#ifdef DOUBLE_SIDED
    Light(-n, albedo, shading, lit, vShadeBack);
    vLitBack = LIT_TYPE(lit);
#endif
    // The map is looked up a little off the surface, along its normal, and with a depth bias
    // that grows on grazing surfaces: neither lets a surface shadow itself in stripes.
    float ndl = clamp(dot(n, uLightDir.xyz), 0.0, 1.0);
    vec4 s = uShadowMatrix * vec4(worldPos + n * uShadowBias.y, 1.0);
    vShadowPos = vec3(s.xy, s.z - uShadowBias.x * (1.0 + 2.0 * (1.0 - ndl)));
    vFog = (clipPos.w - uFogParams.x) * uFogParams.y;
}
)";

const char* const STANDARD_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    gl_Position = uViewProj * world;
    Shade(world.xyz, aNormalMatrix * aNormal, aColor, gl_Position);
}
)";

const char* const STANDARD_FS = R"(
in LIT_TYPE vLit;  // vec3 for opaque surfaces, whose alpha is 1
in vec3 vShade;
in vec3 vShadowPos;
in float vFog;
#ifdef DOUBLE_SIDED
in LIT_TYPE vLitBack;
in vec3 vShadeBack;
#endif
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

void main() {
#ifdef DOUBLE_SIDED
    vec3 rgb = gl_FrontFacing ? vLit.rgb : vLitBack.rgb;
    vec3 shade = gl_FrontFacing ? vShade : vShadeBack;
#else
    vec3 rgb = vLit.rgb;
    vec3 shade = vShade;
#endif
#if defined(SHADOWS) && defined(SOFT_SHADOWS)
    // Four filtered comparisons on a rotated grid: each one blends 2x2 texels, together a
    // wider 4x4-texel edge. Outside the map its empty edge compares as lit.
    float r = uShadowParams.y * uShadowParams.z;
    float v = texture(uShadowMap, vec3(vShadowPos.xy + vec2(-0.5, -1.5) * r, vShadowPos.z));
    v += texture(uShadowMap, vec3(vShadowPos.xy + vec2(1.5, -0.5) * r, vShadowPos.z));
    v += texture(uShadowMap, vec3(vShadowPos.xy + vec2(0.5, 1.5) * r, vShadowPos.z));
    v += texture(uShadowMap, vec3(vShadowPos.xy + vec2(-1.5, 0.5) * r, vShadowPos.z));
    rgb -= shade * (1.0 - v * 0.25);
#elif defined(SHADOWS)
    // One filtered comparison: it blends the results of 2x2 texels, so the edge softens over a
    // texel of the (coarse) map. Each lookup is costly on a CPU rasteriser; one is enough.
    rgb -= shade * (1.0 - texture(uShadowMap, vShadowPos));
#endif
#ifdef FOG
    rgb = mix(min(rgb, vec3(1.0)), uFogColor.rgb, clamp(vFog, 0.0, 1.0));
#endif
#if defined(OPAQUE)
    fragColor = vec4(rgb, 1.0);
#elif defined(DOUBLE_SIDED)
    fragColor = vec4(rgb, gl_FrontFacing ? vLit.a : vLitBack.a);
#else
    fragColor = vec4(rgb, vLit.a);
#endif
}
)";

// The rope's inputs are its material's parameters, set by name (see MaterialUniforms); the
// points come in a block of their own, as 256 vec4s would not fit the default block's minimum
// size on GLES 3.0.
const char* const ROPE_POINTS = "_Points";
const char* const ROPE_POINT_COUNT = "_PointCount";
const char* const ROPE_WIDTH = "_Width";
const char* const ROPE_VS = R"(
layout(location = 0) in vec3 aPosition;  // unused: the rope's vertices are placed from _Points
layout(std140) uniform RopePoints {
    vec4 _Points[256];
};
uniform float _PointCount;
uniform float _Width;
void main() {
    int node = gl_VertexID / 8;
    int corner = gl_VertexID - node * 8;
    int last = max(int(_PointCount) - 1, 0);
    node = min(node, last);
    int next = min(node + 1, last);
    vec3 a = _Points[node].xyz;
    vec3 b = _Points[next].xyz;
    vec3 dir = b - a;
    if (dot(dir, dir) < 1e-10) dir = node > 0 ? a - _Points[node - 1].xyz : vec3(0.0, -1.0, 0.0);
    if (dot(dir, dir) < 1e-10) dir = vec3(0.0, -1.0, 0.0);
    dir = normalize(dir);
    vec3 helper = abs(dir.y) < 0.95 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 side = normalize(cross(dir, helper));
    vec3 up = normalize(cross(dir, side));
    float h = _Width * 0.5;
    // Two crossed ribbons from node to next, matching the fixed triangles of the mesh:
    // (0,1,2) (0,3,1) across `side` with 0-1 as diagonal, (4,7,6) (4,5,7) across `up` with 4-7.
    vec3 p;
    if (corner == 0) p = a - side * h;
    else if (corner == 1) p = b + side * h;
    else if (corner == 2) p = b - side * h;
    else if (corner == 3) p = a + side * h;
    else if (corner == 4) p = a - up * h;
    else if (corner == 5) p = a + up * h;
    else if (corner == 6) p = b - up * h;
    else p = b + up * h;
    vec4 world = aModel * vec4(p, 1.0);
    gl_Position = uViewProj * world;
    Shade(world.xyz, aNormalMatrix * (corner < 4 ? up : side), vec4(1.0), gl_Position);
}
)";

const char* const DEPTH_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
void main() { gl_Position = uLightViewProj * (aModel * vec4(aPosition, 1.0)); }
)";

// Depth only: the shadow framebuffer has no colour, so nothing is written or computed.
const char* const DEPTH_FS = R"(
void main() {}
)";

// Sprites are small: their fog is worked out per corner.
const char* const SPRITE_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    float fog = uFogParams.y > 0.0 ? clamp((gl_Position.w - uFogParams.x) * uFogParams.y, 0.0, 1.0) : 0.0;
    vColor = vec4(mix(aColor.rgb, uFogColor.rgb, fog), aColor.a);
}
)";

// Coverage comes from a one-channel texture (glyphs), or is worked out where a texture lookup
// would cost more than the sum: SPRITE_DISC for particles (the soft disc of DiscCoverage),
// SPRITE_PLAIN for line segments (full).
const char* const SPRITE_FS = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;   // one channel: coverage
out vec4 fragColor;
void main() {
#if defined(SPRITE_DISC)
    vec2 d = vUv * 2.0 - 1.0;
    float v = clamp((1.0 - sqrt(dot(d, d))) * (1.0 / 0.35), 0.0, 1.0);
    float a = vColor.a * v * v * (3.0 - 2.0 * v);
#elif defined(SPRITE_PLAIN)
    float a = vColor.a;
#else
    float a = vColor.a * texture(uTexture, vUv).r;
#endif
    if (a < 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// The sky: a grid of SKY_COLUMNS x SKY_ROWS cells over the screen at the far plane, drawn after
// the opaque meshes with the depth test on, so it shades only the pixels they leave uncovered.
// The sine of each corner's elevation is worked out per corner (it changes smoothly over the
// screen, so interpolating it is exact to the eye); the pixels only ease it into the gradient.
const char* const SKY_VS = R"(
out float vSine;
void main() {
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    // Two triangles per cell: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    int cx = corner == 1 || corner == 2 || corner == 4 ? 1 : 0;
    int cy = corner == 2 || corner == 4 || corner == 5 ? 1 : 0;
    int column = cell - (cell / SKY_COLUMNS) * SKY_COLUMNS + cx;
    int row = cell / SKY_COLUMNS + cy;
    vec2 p = vec2(float(column) / float(SKY_COLUMNS), float(row) / float(SKY_ROWS)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    // Homogeneous difference: far.xyz / far.w - camera, scaled by far.w (the sign is kept so the
    // direction still points away from the camera).
    vec3 dir = (far.xyz - uCameraPos.xyz * far.w) * sign(far.w);
    vSine = dir.y * inversesqrt(max(dot(dir, dir), 1e-20));
    gl_Position = vec4(p, 0.99999, 1.0);
}
)";

const char* const SKY_FS = R"(
in float vSine;
out vec4 fragColor;
void main() {
    float t = clamp(vSine * (1.0 / 0.3), 0.0, 1.0);
    fragColor = vec4(mix(uSkyHorizon.rgb, uSkyTop.rgb, t * t * (3.0 - 2.0 * t)), 1.0);
}
)";

// A flat colour over the whole picture (one triangle past its corners), blended: what the view
// fades in from while the first pictures show the menu over the backdrop.
const char* const VEIL_VS = R"(
void main() {
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);
}
)";

const char* const VEIL_FS = R"(
uniform vec4 uVeil;
out vec4 fragColor;
void main() { fragColor = uVeil; }
)";

std::string SkyDefines() {
    return "#define SKY_COLUMNS " + std::to_string(SKY_COLUMNS) + "\n#define SKY_ROWS " + std::to_string(SKY_ROWS) + "\n";
}

std::string StandardDefines(bool shadows, bool softShadows, bool fog, bool doubleSided, bool opaque) {
    std::string d;
    d += opaque ? "#define OPAQUE 1\n#define LIT_TYPE vec3\n" : "#define LIT_TYPE vec4\n";
    if (shadows) d += "#define SHADOWS 1\n";
    if (shadows && softShadows) d += "#define SOFT_SHADOWS 1\n";
    if (fog) d += "#define FOG 1\n";
    if (doubleSided) d += "#define DOUBLE_SIDED 1\n";
    return d;
}

}  // namespace engine::shaders
