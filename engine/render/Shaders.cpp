// The renderer's GLSL. Each body is prefixed with the version line and default precisions
// (ShaderPrefix), and must stay inside what GLSL 330 core and GLSL ES 3.00 share.
#include "engine/render/Shader.h"

namespace engine::shaders {

// Mirrors FrameUniforms in Renderer.cpp (std140: every member a vec4 or a mat4).
const char* const FRAME_BLOCK = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uLightViewProj;
    mat4 uInvViewProj;
    vec4 uLightDir;       // xyz: towards the sun; w: 1 with shadows
    vec4 uLightColor;     // rgb: colour x intensity
    vec4 uAmbientSky;
    vec4 uAmbientGround;
    vec4 uCameraPos;
    vec4 uFogColor;
    vec4 uFogParams;      // x: start, y: 1 / (end - start), 0 without fog
    vec4 uShadowParams;   // x: strength, y: texel size, z: softness in texels, w: bias
    vec4 uSkyTop;
    vec4 uSkyHorizon;
};
)";

const char* const STANDARD_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

const char* const STANDARD_FS = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform int uShading;          // 0 lit, 1 unlit, 2 emissive
uniform float uEmission;
uniform float uReceiveShadows;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;

float SunVisibility(vec3 worldPos, float ndl) {
    if (uLightDir.w < 0.5 || uReceiveShadows < 0.5) return 1.0;
    vec4 ls = uLightViewProj * vec4(worldPos, 1.0);
    vec3 p = ls.xyz / ls.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias: grazing surfaces need more.
    float bias = uShadowParams.w * (1.0 + 2.0 * (1.0 - clamp(ndl, 0.0, 1.0)));
    float r = uShadowParams.y * uShadowParams.z;
    // Four bilinear comparisons on a rotated grid: a soft 4x4-texel filter.
    float v = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -1.5) * r, p.z - bias));
    v += texture(uShadowMap, vec3(p.xy + vec2(1.5, -0.5) * r, p.z - bias));
    v += texture(uShadowMap, vec3(p.xy + vec2(0.5, 1.5) * r, p.z - bias));
    v += texture(uShadowMap, vec3(p.xy + vec2(-1.5, 0.5) * r, p.z - bias));
    return v * 0.25;
}

void main() {
    vec4 albedo = vColor * uColor;
    vec3 rgb = albedo.rgb;
    if (uShading == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = dot(n, uLightDir.xyz);
        float visible = SunVisibility(vWorldPos, ndl);
        visible = 1.0 - uShadowParams.x * (1.0 - visible);
        // Wrapped diffuse keeps the turned-away sides from going flat dark.
        float diffuse = clamp(ndl * 0.8 + 0.2, 0.0, 1.0) * visible;
        vec3 ambient = mix(uAmbientGround.rgb, uAmbientSky.rgb, n.y * 0.5 + 0.5);
        rgb = albedo.rgb * (ambient + uLightColor.rgb * diffuse);
    } else if (uShading == 2) {
        rgb = albedo.rgb * (1.0 + uEmission);
    }
    if (uFogParams.y > 0.0) {
        float d = length(vWorldPos - uCameraPos.xyz);
        rgb = mix(rgb, uFogColor.rgb, clamp((d - uFogParams.x) * uFogParams.y, 0.0, 1.0));
    }
    fragColor = vec4(min(rgb, vec3(1.0)), albedo.a);
}
)";

const char* const ROPE_VS = R"(
layout(location = 0) in vec3 aPosition;  // unused: the rope's vertices are placed from _Points
layout(std140) uniform RopePoints {
    vec4 _Points[256];
};
uniform float _Width;
uniform int uPointCount;
uniform mat4 uModel;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
void main() {
    int node = gl_VertexID / 8;
    int corner = gl_VertexID - node * 8;
    int last = max(uPointCount - 1, 0);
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
    vec4 world = uModel * vec4(p, 1.0);
    vWorldPos = world.xyz;
    vNormal = corner < 4 ? up : side;
    vColor = vec4(1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const DEPTH_VS = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const DEPTH_FS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const SPRITE_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const SPRITE_FS = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
uniform sampler2D uTexture;   // one channel: coverage
out vec4 fragColor;
void main() {
    float coverage = texture(uTexture, vUv).r;
    vec4 c = vec4(vColor.rgb, vColor.a * coverage);
    if (c.a < 0.004) discard;
    if (uFogParams.y > 0.0) {
        float d = length(vWorldPos - uCameraPos.xyz);
        c.rgb = mix(c.rgb, uFogColor.rgb, clamp((d - uFogParams.x) * uFogParams.y, 0.0, 1.0));
    }
    fragColor = c;
}
)";

const char* const SKY_VS = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.99999, 1.0);
}
)";

const char* const SKY_FS = R"(
in vec2 vNdc;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos.xyz);
    float t = smoothstep(0.0, 0.3, dir.y);
    fragColor = vec4(mix(uSkyHorizon.rgb, uSkyTop.rgb, t), 1.0);
}
)";

}  // namespace engine::shaders
