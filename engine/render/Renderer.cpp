// The GL side of the renderer. The steps of a frame are numbered as in Render(); everything a
// frame needs is sized on first use and reused, so a steady frame allocates nothing.
//
// Pixel fill is what a frame costs on a CPU rasteriser, so the renderer draws as few pixels as
// it can and makes each one cheap: meshes outside the view (or outside the shadow map) are
// skipped, opaque meshes go front to back so hidden pixels fail the depth test before they are
// shaded, meshes sharing a mesh go out in one instanced draw, the sky fills only what the meshes
// left, lighting is done per vertex, and the shadow map covers just the visible part of the
// course: the casters that keep still are drawn once into a cached map, the moving ones over a
// copy of it, and neither is redrawn while what it holds stays the same. A CPU rasteriser gets
// the meshes in parts, so that its threads are filling pixels while the next part is set up.
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/TextMesh.h"

namespace engine {

namespace {

// std140 mirror of the Frame block in Shaders.cpp.
struct FrameUniforms {
    glm::mat4 viewProj;
    glm::mat4 lightViewProj;
    glm::mat4 invViewProj;
    glm::mat4 shadowMatrix;
    glm::vec4 lightDir;
    glm::vec4 lightColor;
    glm::vec4 ambientSky;
    glm::vec4 ambientGround;
    glm::vec4 cameraPos;
    glm::vec4 fogColor;
    glm::vec4 fogParams;
    glm::vec4 shadowParams;
    glm::vec4 shadowBias;
    glm::vec4 skyTop;
    glm::vec4 skyHorizon;
};

// One mesh's placement and material in an instanced draw (attribute locations 3-11 of the mesh
// vertex shaders: 3-6 model, 7-9 normal matrix, 10 colour, 11 shading and emission).
struct InstanceData {
    glm::mat4 model;
    glm::vec4 normal[3];  // columns of the normal matrix (xyz)
    glm::vec4 color;
    glm::vec4 material;   // x: shading, y: emission
};
constexpr GLuint INSTANCE_LOCATION = 3;
constexpr GLuint INSTANCE_LOCATIONS = 9;

constexpr GLuint FRAME_BINDING = 0;
constexpr GLuint ROPE_BINDING = 1;
constexpr GLint TEXTURE_UNIT = 0;
constexpr GLint SHADOW_UNIT = 1;

// Mesh program variants: bit 0 double-sided, bit 1 fog, bit 2 shadows, bit 3 the rope's vertex
// stage (always double-sided), bit 4 four shadow lookups instead of one, bit 5 opaque (no alpha
// to carry). Each is built the first time a mesh needs it.
constexpr int VARIANT_DOUBLE_SIDED = 1;
constexpr int VARIANT_FOG = 2;
constexpr int VARIANT_SHADOWS = 4;
constexpr int VARIANT_ROPE = 8;
constexpr int VARIANT_SOFT_SHADOWS = 16;
constexpr int VARIANT_OPAQUE = 32;
constexpr int VARIANT_COUNT = 64;

// A mesh whose bounding sphere fills more of the view than this (the sine of half the angle it
// is seen under: 0.5 is 60 degrees) is a backdrop, such as a floor: it is drawn after the other
// opaque meshes, so the props standing on it hide its pixels before they are shaded.
constexpr float BACKDROP_SINE = 0.5f;

// A mesh is drawn with its coarser versions (Mesh::Coarser) while that moves its outline by no
// more than this many pixels: the round props far down a course cost a fraction of the triangles
// and look the same.
constexpr float COARSE_ERROR_PIXELS = 2.f;

// The fitted shadow box grows and shrinks in whole steps of this many world units, so its texel
// size (and the look of shadow edges) changes only now and then as the camera moves.
constexpr float SHADOW_BOX_STEP = 2.f;
// World units kept around the visible course so the filter never reads past the box.
constexpr float SHADOW_BOX_MARGIN = 0.5f;
// A fresh box is made this much larger on every side than the view needs and is then kept while
// the view stays inside it, so a camera that follows a racer does not redraw the still casters'
// map every frame.
constexpr float SHADOW_BOX_HOLD = 2.f;
// Texels along each edge of the shadow maps that no caster is drawn into.
constexpr GLint SHADOW_EDGE = 1;

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

struct SpriteVertex {
    Vector3 position;
    Vector2 uv;
    std::uint8_t color[4];
};

struct MeshItem {
    const MeshRenderer* source = nullptr;
    const Material* material = nullptr;
    const Mesh* mesh = nullptr;      // cast into the shadow maps (MeshRenderer::CasterMesh)
    const Mesh* drawMesh = nullptr;  // what the camera's picture draws: it or a coarser version
    Matrix4 model{1.f};
    Color color{};
    Vector3 centre{0.f}, extent{0.f};  // world-space box around the drawn triangles
    Vector3 lightCentre{0.f}, lightExtent{0.f};  // the same box in light space (with shadows)
    float depth = 0.f;                 // squared distance from the camera to `centre`
    int variant = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    bool rope = false;
    bool doubleSided = false;
    bool backdrop = false;             // drawn after the other opaque meshes (see BACKDROP_SINE)
    bool ownShadowOnly = false;        // no other caster's shadow reaches it: drawn without the map
};


using CasterKey = MeshRenderer::CasterKey;

/// Meshes drawn in one instanced call: `count` items from `first` in their list, whose instance
/// records start at `firstInstance`.
struct DrawGroup {
    std::uint32_t first = 0, count = 0;
    std::uint32_t firstInstance = 0;
    float depth = 0.f;  // the nearest member's
    int variant = 0;
    bool backdrop = false;
};

/// A depth texture with its framebuffer, for shadow maps.
struct DepthTarget {
    GLuint texture = 0, fbo = 0;
};

/// The light-space box a shadow map covers (x and y snapped to its texels, z along the light).
struct ShadowBox {
    Matrix4 lightView{1.f};
    Vector3 min{0.f}, max{0.f};
    bool valid = false;
};

/// Where a camera-facing quad's coverage comes from: worked out in the fragment shader for the
/// soft disc of particles and the full quads of line segments (cheaper there than a texture
/// lookup on a software rasteriser), a glyph atlas for text.
enum class SpriteFill { DISC, PLAIN, GLYPHS };
constexpr int SPRITE_FILLS = 3;

struct SpriteBatch {
    SpriteFill fill = SpriteFill::PLAIN;
    GLuint texture = 0;  // the atlas of GLYPHS
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

struct Program {
    GLuint id = 0;
    GLint width = -1, pointCount = -1;

    void Locate() {
        width = glGetUniformLocation(id, "_Width");
        pointCount = glGetUniformLocation(id, "uPointCount");
        GLuint frame = glGetUniformBlockIndex(id, "Frame");
        if (frame != GL_INVALID_INDEX) glUniformBlockBinding(id, frame, FRAME_BINDING);
        GLuint rope = glGetUniformBlockIndex(id, "RopePoints");
        if (rope != GL_INVALID_INDEX) glUniformBlockBinding(id, rope, ROPE_BINDING);
        glUseProgram(id);
        if (GLint t = glGetUniformLocation(id, "uTexture"); t >= 0) glUniform1i(t, TEXTURE_UNIT);
        if (GLint s = glGetUniformLocation(id, "uShadowMap"); s >= 0) glUniform1i(s, SHADOW_UNIT);
    }
};

GLuint MakeTexture(int w, int h, const std::uint8_t* data, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

// A box given by centre and half-extent, carried through `m` (the box around the moved box).
void TransformBox(const Matrix4& m, const Vector3& centre, const Vector3& extent, Vector3& outCentre,
                  Vector3& outExtent) {
    outCentre = Vector3(m * Vector4(centre, 1.f));
    const glm::mat3 a(m);
    outExtent = glm::abs(a[0]) * extent.x + glm::abs(a[1]) * extent.y + glm::abs(a[2]) * extent.z;
}

/// The rows of the sky grid (see SKY_VS) that show more than the horizon colour: those with a
/// corner above the horizon. Below it the gradient is the flat horizon colour, which the clear
/// gives for free. `count` is 0 when no row is needed (looking down).
void SkyRows(const Matrix4& invViewProj, const Vector3& cameraPos, int& first, int& count) {
    using shaders::SKY_COLUMNS;
    using shaders::SKY_ROWS;
    bool above[SKY_ROWS + 1];
    for (int row = 0; row <= SKY_ROWS; ++row) {
        above[row] = false;
        const float y = static_cast<float>(row) / static_cast<float>(SKY_ROWS) * 2.f - 1.f;
        for (int column = 0; column <= SKY_COLUMNS && !above[row]; ++column) {
            const float x = static_cast<float>(column) / static_cast<float>(SKY_COLUMNS) * 2.f - 1.f;
            const Vector4 far = invViewProj * Vector4(x, y, 1.f, 1.f);
            // The shader's elevation, up to a positive factor; a hair below zero still counts,
            // so rounding in the shader cannot leave a lit corner out.
            const float up = (far.y - cameraPos.y * far.w) * (far.w < 0.f ? -1.f : 1.f);
            const float length = glm::length(Vector3(far) - cameraPos * far.w);
            above[row] = up > -1e-4f * length;
        }
    }
    first = SKY_ROWS;
    int last = -1;
    for (int row = 0; row < SKY_ROWS; ++row)
        if (above[row] || above[row + 1]) {
            first = std::min(first, row);
            last = row;
        }
    count = std::max(0, last - first + 1);
}

/// Whether a caster whose light-space box is `c` +- `e` can shade the part of the map between
/// `lo` and `hi`: not beside it, nor wholly behind its farthest receiver.
bool CastsInto(const Vector3& c, const Vector3& e, const Vector3& lo, const Vector3& hi) {
    return c.x + e.x >= lo.x && c.x - e.x <= hi.x && c.y + e.y >= lo.y && c.y - e.y <= hi.y && c.z + e.z >= lo.z;
}

/// Turns back-face culling on for closed meshes and off for double-sided ones, when it changes.
/// `current` is -1 before the first call of a pass.
void SetCulling(int& current, bool doubleSided) {
    const int want = doubleSided ? 0 : 1;
    if (want == current) return;
    if (want) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    current = want;
}

/// World -> light space: a view along the light (z grows towards it). The map's rows follow the
/// world's z axis, along which courses run, so the shadows of walls and lanes running that way
/// get straight edges instead of steps across the texel grid.
Matrix4 LightSpace(const Vector3& dir) {
    Vector3 up = std::fabs(dir.z) > 0.99f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    return glm::lookAt(Vector3(0.f), dir, up);
}

/// The six planes (inward normals, xyz·p + w >= 0 inside) of a view-projection's clip volume.
struct Frustum {
    Vector4 planes[6];

    void From(const Matrix4& m) {
        // Row i of a column-major matrix.
        auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    /// False only when the box is wholly outside one of the planes.
    bool Overlaps(const Vector3& centre, const Vector3& extent) const {
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            const float reach = glm::dot(extent, glm::abs(n));
            if (glm::dot(n, centre) + p.w < -reach) return false;
        }
        return true;
    }
};

}  // namespace

struct Renderer::Impl {
    bool built = false;
    bool failed = false;
    std::uint32_t generation = 0;
    bool es = false;
    float pixelsPerUnit = 0.f;  // on screen, of a unit seen from one unit away
    Program meshPrograms[VARIANT_COUNT];
    bool variantTried[VARIANT_COUNT] = {};
    Program depth, sky;
    Program sprite[SPRITE_FILLS];
    GLuint frameUbo = 0, ropeUbo = 0;
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;   // records the instance buffer holds
    // Two shadow maps over the same box: `still` holds the casters that have kept still (drawn
    // only when that set changes), `live` is a copy of it with the moving casters added, and is
    // what the meshes sample.
    DepthTarget still, live;
    int shadowSize = 0;
    ShadowBox box;
    bool stillValid = false;       // `still` holds what `lastStill` and `lastLightViewProj` give
    bool liveValid = false;        // `live` holds `still` plus what `lastMoving` gives
    Matrix4 lastLightViewProj{1.f};
    GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
    size_t spriteVboCapacity = 0;  // vertices
    size_t spriteIboQuads = 0;     // quads the index buffer covers

    std::vector<Drawable*> drawables;
    std::vector<MeshItem> items;            // every mesh renderer with something to draw
    std::vector<MeshItem*> opaque, blended;
    std::vector<MeshItem*> stillCasters, movingCasters;
    std::vector<CasterKey> stillKeys, lastStill, movingKeys, lastMoving;
    std::vector<DrawGroup> opaqueGroups, blendedGroups, stillGroups, movingGroups;
    std::vector<InstanceData> instances;
    std::vector<SpriteVertex> spriteVertices;
    std::vector<SpriteBatch> batches;
    std::vector<std::uint32_t> quadIndices;
    FrameUniforms frame{};

    ~Impl() { Free(); }

    void Free() {
        if (!built || generation != GraphicsDevice::Generation() || !GraphicsDevice::CurrentGl()) return;
        for (Program& p : meshPrograms)
            if (p.id) glDeleteProgram(p.id);
        for (Program* p : {&depth, &sky})
            if (p->id) glDeleteProgram(p->id);
        for (Program& p : sprite)
            if (p.id) glDeleteProgram(p.id);
        GLuint buffers[5] = {frameUbo, ropeUbo, spriteVbo, spriteIbo, instanceVbo};
        glDeleteBuffers(5, buffers);
        GLuint vaos[2] = {emptyVao, spriteVao};
        glDeleteVertexArrays(2, vaos);
        GLuint textures[2] = {still.texture, live.texture};
        glDeleteTextures(2, textures);
        GLuint fbos[2] = {still.fbo, live.fbo};
        glDeleteFramebuffers(2, fbos);
        built = false;
    }

    /// The program of a mesh variant, built on first use; null when it does not build (logged
    /// once). Callers fall back to variant 0, which Build() checked.
    const Program* MeshProgram(int v) {
        Program& p = meshPrograms[v];
        if (!variantTried[v]) {
            variantTried[v] = true;
            const bool rope = (v & VARIANT_ROPE) != 0;
            const bool doubleSided = rope || (v & VARIANT_DOUBLE_SIDED) != 0;
            const std::string defines = shaders::StandardDefines((v & VARIANT_SHADOWS) != 0, (v & VARIANT_SOFT_SHADOWS) != 0,
                                                                 (v & VARIANT_FOG) != 0, doubleSided, (v & VARIANT_OPAQUE) != 0);
            const std::string block = shaders::FRAME_BLOCK;
            p.id = CompileProgram(rope ? "verlet rope" : "standard", es,
                                  defines + block + shaders::SHADE_VS + (rope ? shaders::ROPE_VS : shaders::STANDARD_VS),
                                  defines + block + shaders::STANDARD_FS);
            if (p.id) p.Locate();
        }
        return p.id ? &p : nullptr;
    }

    bool Build(bool isEs) {
        generation = GraphicsDevice::Generation();
        built = true;
        es = isEs;
        auto make = [&](Program& p, const char* label, const std::string& vs, const std::string& fs) {
            p.id = CompileProgram(label, es, vs, fs);
            if (p.id) p.Locate();
            return p.id != 0;
        };
        const std::string block = shaders::FRAME_BLOCK;
        bool ok = MeshProgram(0) != nullptr;
        ok = make(depth, "shadow depth", block + shaders::DEPTH_VS, block + shaders::DEPTH_FS) && ok;
        const char* fillDefines[SPRITE_FILLS] = {"#define SPRITE_DISC 1\n", "#define SPRITE_PLAIN 1\n", ""};
        for (int i = 0; i < SPRITE_FILLS; ++i)
            ok = make(sprite[i], "sprite", fillDefines[i] + block + shaders::SPRITE_VS,
                      fillDefines[i] + block + shaders::SPRITE_FS) && ok;
        ok = make(sky, "sky", shaders::SkyDefines() + block + shaders::SKY_VS, block + shaders::SKY_FS) && ok;
        if (!ok) {
            failed = true;
            return false;
        }

        glGenBuffers(1, &frameUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
        glGenBuffers(1, &ropeUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, ropeUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(Vector4) * VerletRopeRenderer::MAX_POINTS, nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BINDING, frameUbo);
        glBindBufferBase(GL_UNIFORM_BUFFER, ROPE_BINDING, ropeUbo);
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);

        glGenVertexArrays(1, &spriteVao);
        glBindVertexArray(spriteVao);
        glGenBuffers(1, &spriteVbo);
        glGenBuffers(1, &spriteIbo);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
        glBindVertexArray(0);

        drawables.reserve(256);
        items.reserve(256);
        opaque.reserve(256);
        blended.reserve(64);
        for (auto* list : {&stillCasters, &movingCasters}) list->reserve(256);
        for (auto* keys : {&stillKeys, &lastStill, &movingKeys, &lastMoving}) keys->reserve(256);
        for (auto* groups : {&opaqueGroups, &blendedGroups, &stillGroups, &movingGroups}) groups->reserve(64);
        instances.reserve(512);
        spriteVertices.reserve(4096);
        batches.reserve(64);
        return true;
    }

    void EnsureShadowMaps(int size) {
        size = std::clamp(size, 64, 4096);
        if (live.texture && shadowSize == size) return;
        shadowSize = size;
        stillValid = liveValid = box.valid = false;
        for (DepthTarget* t : {&still, &live}) {
            if (!t->texture) {
                glGenTextures(1, &t->texture);
                glGenFramebuffers(1, &t->fbo);
            }
            glBindTexture(GL_TEXTURE_2D, t->texture);
            // 16 bits of depth are plenty over the fitted box and halve what the filter reads.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Outside the box everything is lit: the casters are never drawn into the outermost
            // ring of texels (see SHADOW_EDGE), which stays at the far depth, and lookups beyond
            // it repeat that ring. (A border colour would do the same, but costs the filter a test
            // per texel, and GLES 3.0 has none.)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t->texture, 0);
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
        }
    }

    /// The box the shadow maps cover this frame, given the box the view needs: last frame's box
    /// while it still holds the needed one and is not much larger than a fresh fit would be,
    /// otherwise a fresh box with room to move.
    void HoldShadowBox(const Matrix4& lightView, const Vector3& needMin, const Vector3& needMax) {
        const Vector3 needSize = needMax - needMin;
        if (box.valid && box.lightView == lightView && glm::all(glm::lessThanEqual(box.min, needMin)) &&
            glm::all(glm::greaterThanEqual(box.max, needMax))) {
            const Vector3 size = box.max - box.min;
            const float slack = 2.f * SHADOW_BOX_HOLD + 2.f * SHADOW_BOX_STEP;
            if (size.x <= needSize.x + slack && size.y <= needSize.y + slack && size.z <= needSize.z + slack) return;
        }
        // Whole steps of size, centred on a whole texel: shadow edges keep their texel grid.
        const float texels = static_cast<float>(shadowSize);
        auto fit = [&](float lo, float hi, float& outLo, float& outHi) {
            lo -= SHADOW_BOX_HOLD;
            hi += SHADOW_BOX_HOLD;
            const float half = std::ceil((hi - lo) * 0.5f / SHADOW_BOX_STEP) * SHADOW_BOX_STEP;
            const float texel = 2.f * half / texels;
            const float centre = std::floor((lo + hi) * 0.5f / texel) * texel;
            outLo = centre - half;
            outHi = centre + half;
        };
        fit(needMin.x, needMax.x, box.min.x, box.max.x);
        fit(needMin.y, needMax.y, box.min.y, box.max.y);
        box.min.z = needMin.z - SHADOW_BOX_HOLD;
        box.max.z = needMax.z + SHADOW_BOX_HOLD;
        box.lightView = lightView;
        box.valid = true;
    }

    /// Points the instance attributes of the bound vertex array at records from `first` on.
    void BindInstances(std::uint32_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
        auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(INSTANCE_LOCATION + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  at(offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(INSTANCE_LOCATION + 4 + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  at(offsetof(InstanceData, normal) + c * sizeof(glm::vec4)));
        glVertexAttribPointer(INSTANCE_LOCATION + 7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, color)));
        glVertexAttribPointer(INSTANCE_LOCATION + 8, 2, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, material)));
    }

    /// Splits `list` (sorted so that meshes drawn together are neighbours) into draw groups. In
    /// the shadow pass only the mesh and its sides matter; otherwise the program too. A rope
    /// draws alone (its points are uniforms).
    void MakeGroups(const std::vector<MeshItem*>& list, bool shadowPass, std::vector<DrawGroup>& groups) {
        groups.clear();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            const MeshItem& item = *list[i];
            if (!groups.empty()) {
                DrawGroup& g = groups.back();
                const MeshItem& head = *list[g.first];
                const bool sameMesh = shadowPass ? item.mesh == head.mesh : item.drawMesh == head.drawMesh;
                if (!item.rope && !head.rope && sameMesh && item.doubleSided == head.doubleSided &&
                    (shadowPass || (item.variant == head.variant && item.backdrop == head.backdrop))) {
                    ++g.count;
                    g.depth = std::min(g.depth, item.depth);
                    continue;
                }
            }
            groups.push_back({i, 1, 0, item.depth, item.variant, item.backdrop && !shadowPass});
        }
    }
    /// Appends the instance records of `groups`, in their order.
    void WriteInstances(const std::vector<MeshItem*>& list, std::vector<DrawGroup>& groups) {
        for (DrawGroup& g : groups) {
            g.firstInstance = static_cast<std::uint32_t>(instances.size());
            for (std::uint32_t k = 0; k < g.count; ++k) {
                const MeshItem& item = *list[g.first + k];
                InstanceData d;
                d.model = item.model;
                const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
                for (int c = 0; c < 3; ++c) d.normal[c] = glm::vec4(n[c], 0.f);
                d.color = glm::vec4(item.color.r, item.color.g, item.color.b, item.color.a);
                d.material = glm::vec4(static_cast<float>(item.material->shading), item.material->emission, 0.f, 0.f);
                instances.push_back(d);
            }
        }
    }
    void UploadInstances() {
        if (instances.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (instances.size() > instanceCapacity) {
            instanceCapacity = instances.size() + instances.size() / 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(InstanceData)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                        instances.data());
    }

    /// Draws `groups` of `list` into the bound shadow framebuffer with the depth program.
    void DrawCasters(const std::vector<MeshItem*>& list, const std::vector<DrawGroup>& groups, RenderStats& s) {
        int cull = -1;
        for (const DrawGroup& g : groups) {
            const MeshItem& item = *list[g.first];
            SetCulling(cull, item.doubleSided);
            Upload(*item.mesh);
            glBindVertexArray(item.mesh->Gpu().vao);
            BindInstances(g.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.mesh->Indices().size()), GL_UNSIGNED_INT,
                                    nullptr, static_cast<GLsizei>(g.count));
            ++s.shadowDraws;
        }
    }

    /// Fits the light's orthographic view to the part of the receivers the camera sees within
    /// `reach` of it: the camera's view volume up to `reach`, cut to the height band of the
    /// receivers' box `rMin..rMax`, boxed in light space and cut to the receivers' own box; its
    /// depth reaches back to every caster over it. False when no receiver can show a shadow.
    bool FitShadowBox(const Matrix4& invViewProj, const Vector3& cameraPos, float cameraFar, float reach,
                      const Vector3& rMin, const Vector3& rMax, const Matrix4& lightView, Vector3& boxMin,
                      Vector3& boxMax) const {
        // The view volume's corners, the far ones pulled in to `reach`.
        Vector3 corners[8];
        const float pull = std::min(1.f, reach / std::max(cameraFar, 1e-3f));
        for (int i = 0; i < 8; ++i) {
            Vector4 ndc((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
            Vector4 w = invViewProj * ndc;
            corners[i] = Vector3(w) / w.w;
            if (i & 4) corners[i] = cameraPos + (corners[i] - cameraPos) * pull;
        }
        // Corners inside the band, and where the volume's edges cross its top and bottom.
        bool any = false;
        Vector3 lo(1e30f), hi(-1e30f);
        auto add = [&](const Vector3& world) {
            Vector3 p(lightView * Vector4(world, 1.f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            any = true;
        };
        for (const Vector3& c : corners)
            if (c.y >= rMin.y && c.y <= rMax.y) add(c);
        for (int a = 0; a < 8; ++a)
            for (int bit = 1; bit < 8; bit <<= 1) {
                if (a & bit) continue;
                const Vector3& p = corners[a];
                const Vector3& q = corners[a | bit];
                for (float y : {rMin.y, rMax.y}) {
                    if ((p.y - y) * (q.y - y) >= 0.f) continue;
                    add(p + (q - p) * ((y - p.y) / (q.y - p.y)));
                }
            }
        if (!any) return false;
        // Cut to the receivers' box as the light sees it.
        Vector3 rc, re;
        TransformBox(lightView, (rMin + rMax) * 0.5f, (rMax - rMin) * 0.5f, rc, re);
        lo = glm::max(lo, rc - re);
        hi = glm::min(hi, rc + re);
        if (lo.x > hi.x || lo.y > hi.y) return false;
        boxMin = lo - Vector3(SHADOW_BOX_MARGIN);
        boxMax = hi + Vector3(SHADOW_BOX_MARGIN);
        // Depth: from the farthest receiver back towards the light over every caster above it.
        boxMin.z = rc.z - re.z;
        boxMax.z = std::max(hi.z, rc.z + re.z);
        return true;
    }

    void Upload(const Mesh& mesh) {
        MeshGpu& g = mesh.Gpu();
        if (g.deviceGeneration != GraphicsDevice::Generation()) g = MeshGpu{};  // made for an older context
        if (!g.vao) {
            g.deviceGeneration = GraphicsDevice::Generation();
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
            // Placement and material come per instance; BindInstances points them at a frame's
            // records before each draw.
            for (GLuint l = INSTANCE_LOCATION; l < INSTANCE_LOCATION + INSTANCE_LOCATIONS; ++l) {
                glEnableVertexAttribArray(l);
                glVertexAttribDivisor(l, 1);
            }
            BindInstances(0);
            glBindVertexArray(0);
        }
        if (g.uploadedVersion == mesh.Version()) return;
        const auto& vs = mesh.Vertices();
        const auto& is = mesh.Indices();
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        if (vs.size() > g.vertexCapacity) {
            g.vertexCapacity = vs.size() + vs.size() / 4;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexCapacity * sizeof(MeshVertex)), nullptr, GL_DYNAMIC_DRAW);
        }
        if (!vs.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vs.size() * sizeof(MeshVertex)), vs.data());
        if (is.size() > g.indexCapacity) {
            g.indexCapacity = is.size() + is.size() / 4;
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexCapacity * sizeof(std::uint32_t)), nullptr, GL_DYNAMIC_DRAW);
        }
        if (!is.empty()) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(is.size() * sizeof(std::uint32_t)), is.data());
        glBindVertexArray(0);
        g.uploadedVersion = mesh.Version();
    }

    void Collect(SceneObject& o) {
        if (!o.IsActiveInScene()) return;
        for (size_t i = 1; i < o.ComponentCount(); ++i) {
            Component& c = o.ComponentAt(i);
            if (!c.IsEnabled() || c.IsBeingDestroyed()) continue;
            if (auto* d = dynamic_cast<Drawable*>(&c)) drawables.push_back(d);
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) Collect(o.Child(i));
    }

    // ---- sprites: particles, lines, text ---------------------------------------------------

    void BeginBatch(SpriteFill fill, GLuint texture = 0) {
        std::uint32_t quad = static_cast<std::uint32_t>(spriteVertices.size() / 4);
        if (!batches.empty() && batches.back().fill == fill && batches.back().texture == texture) return;
        batches.push_back({fill, texture, quad, 0});
    }
    void EndBatch() {
        if (batches.empty()) return;
        SpriteBatch& b = batches.back();
        b.quadCount = static_cast<std::uint32_t>(spriteVertices.size() / 4) - b.firstQuad;
        if (b.quadCount == 0) batches.pop_back();
    }
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector2& uvMin,
              const Vector2& uvMax, const Color& color) {
        std::uint8_t rgba[4] = {static_cast<std::uint8_t>(math::Clamp01(color.r) * 255.f + 0.5f),
                                static_cast<std::uint8_t>(math::Clamp01(color.g) * 255.f + 0.5f),
                                static_cast<std::uint8_t>(math::Clamp01(color.b) * 255.f + 0.5f),
                                static_cast<std::uint8_t>(math::Clamp01(color.a) * 255.f + 0.5f)};
        const Vector3* p[4] = {&a, &b, &c, &d};
        const Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
        for (int k = 0; k < 4; ++k) {
            SpriteVertex v;
            v.position = *p[k];
            v.uv = uv[k];
            std::memcpy(v.color, rgba, 4);
            spriteVertices.push_back(v);
        }
    }

    void AddParticles(const ParticleSystem& ps, const Vector3& right, const Vector3& up) {
        if (ps.ParticleCount() == 0) return;
        const Material* m = ps.SharedMaterial();
        Color tint = m ? m->color : Color();
        BeginBatch(SpriteFill::DISC);
        const Particle* particles = ps.Particles();
        for (int i = 0; i < ps.ParticleCount(); ++i) {
            const Particle& p = particles[i];
            float life = math::Clamp01(p.age / p.lifetime);
            float size = p.size * math::LerpUnclamped(1.f, ps.main.endSizeScale, life) * 0.5f;
            Color c = Mul(p.color, tint);
            if (ps.main.fadeOut && life > 0.66f) c.a *= (1.f - life) / 0.34f;
            Vector3 r = right * size, u = up * size;
            Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u, {0, 0}, {1, 1}, c);
        }
        EndBatch();
    }

    void AddLine(const LineRenderer& line, const Vector3& cameraPos) {
        const size_t n = line.positions.size();
        if (n < 2 || line.width <= 0.f) return;
        const Transform& t = line.GetTransform();
        auto point = [&](size_t i) { return line.useWorldSpace ? line.positions[i] : t.TransformPoint(line.positions[i]); };
        auto side = [&](size_t i) {
            Vector3 tangent = point(std::min(i + 1, n - 1)) - point(i == 0 ? 0 : i - 1);
            Vector3 s = math::Normalized(glm::cross(tangent, cameraPos - point(i)));
            return s * (line.width * 0.5f);
        };
        BeginBatch(SpriteFill::PLAIN);
        Vector3 previous = point(0), previousSide = side(0);
        for (size_t i = 1; i < n; ++i) {
            Vector3 p = point(i), s = side(i);
            Quad(previous - previousSide, p - s, p + s, previous + previousSide, {0, 0}, {1, 1}, line.color);
            previous = p;
            previousSide = s;
        }
        EndBatch();
    }

    void AddText(TextMesh& text) {
        if (text.text.empty() || text.characterSize <= 0.f) return;
        Font& font = text.GetFont();
        if (!font.IsLoaded()) return;
        if (!font.texture || font.textureGeneration != GraphicsDevice::Generation()) {
            font.texture = MakeTexture(font.AtlasWidth(), font.AtlasHeight(), font.Atlas().data(), true);
            font.textureGeneration = GraphicsDevice::Generation();
        }
        const Matrix4& m = text.GetTransform().LocalToWorld();
        const float scale = text.characterSize / font.PixelHeight();
        std::string_view all = text.text;
        int lineCount = 1 + static_cast<int>(std::count(all.begin(), all.end(), '\n'));
        float baseline = static_cast<float>(lineCount) * text.characterSize * 0.5f - font.Ascent() * scale;
        BeginBatch(SpriteFill::GLYPHS, font.texture);
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string_view::npos) end = all.size();
            std::string_view line = all.substr(start, end - start);
            float width = font.LineWidth(line) * scale;
            float pen = text.alignment == TextAlignment::LEFT ? 0.f : text.alignment == TextAlignment::CENTER ? -width * 0.5f : -width;
            for (size_t i = 0; i < line.size();) {
                const GlyphQuad& g = font.Glyph(Font::NextCodePoint(line, i));
                if (g.max.x > g.min.x) {
                    float x0 = pen + g.min.x * scale, x1 = pen + g.max.x * scale;
                    float y0 = baseline - g.max.y * scale, y1 = baseline - g.min.y * scale;
                    auto w = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0.f, 1.f)); };
                    // Atlas rows run downwards: the glyph's top uses uvMin.y.
                    Quad(w(x0, y0), w(x1, y0), w(x1, y1), w(x0, y1), {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}, text.color);
                }
                pen += g.advance * scale;
            }
            baseline -= text.characterSize;
            start = end + 1;
        }
        EndBatch();
    }

    void UploadSprites() {
        const size_t quads = spriteVertices.size() / 4;
        if (quads == 0) return;
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        if (spriteVertices.size() > spriteVboCapacity) {
            spriteVboCapacity = spriteVertices.size() * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteVboCapacity * sizeof(SpriteVertex)), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(spriteVertices.size() * sizeof(SpriteVertex)), spriteVertices.data());
        if (quads > spriteIboQuads) {
            spriteIboQuads = quads * 2;
            quadIndices.resize(spriteIboQuads * 6);
            for (size_t q = 0; q < spriteIboQuads; ++q) {
                std::uint32_t b = static_cast<std::uint32_t>(q * 4);
                const std::uint32_t pattern[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
                std::copy(pattern, pattern + 6, quadIndices.begin() + static_cast<std::ptrdiff_t>(q * 6));
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint32_t)), quadIndices.data(), GL_STATIC_DRAW);
        }
        glBindVertexArray(0);
    }

    /// Adds the mesh renderer's draw to `items` with its world box; nothing when it has nothing
    /// to draw.
    void AddMeshItem(const MeshRenderer& mr, bool tube, const Vector3& cameraPos) {
        const Mesh* mesh = mr.DrawnMesh();
        if (!mesh || mesh->Indices().empty()) return;
        const Material* m = mr.SharedMaterial();
        if (!m) m = &Material::Default();
        MeshItem item;
        item.source = &mr;
        item.material = m;
        const Mesh* caster = mr.CasterMesh();
        item.mesh = caster && !caster->Indices().empty() ? caster : mesh;
        item.drawMesh = mesh;
        item.model = tube ? Matrix4(1.f) : mr.GetTransform().LocalToWorld();
        item.color = Mul(m->color, mr.tint);
        item.castShadows = mr.castShadows;
        item.receiveShadows = mr.receiveShadows;
        // Without its program a rope falls back to the standard one (and draws nothing useful).
        item.rope = m->shader == ShaderKind::VERLET_ROPE && MeshProgram(VARIANT_ROPE | VARIANT_DOUBLE_SIDED);
        item.doubleSided = m->doubleSided || item.rope;
        Vector3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
        if (item.rope) {
            // The rope's vertices all sit at the origin; the shader spreads them over its points.
            std::span<const Vector4> points = m->GetVectorArray("_Points");
            const size_t n = std::min<size_t>(points.size(), VerletRopeRenderer::MAX_POINTS);
            if (n == 0) return;
            lo = hi = Vector3(points[0]);
            for (size_t i = 1; i < n; ++i) {
                lo = glm::min(lo, Vector3(points[i]));
                hi = glm::max(hi, Vector3(points[i]));
            }
            const Vector3 half(std::fabs(m->GetFloat("_Width", 0.025f)) * 0.5f);
            lo -= half;
            hi += half;
        }
        TransformBox(item.model, (lo + hi) * 0.5f, (hi - lo) * 0.5f, item.centre, item.extent);
        item.depth = math::SqrMagnitude(item.centre - cameraPos);
        item.backdrop = math::SqrMagnitude(item.extent) > BACKDROP_SINE * BACKDROP_SINE * item.depth;
        // Small on screen: the coarsest version whose outline stays within COARSE_ERROR_PIXELS (a
        // circle of n segments falls short of its radius r by r (1 - cos(pi / n))).
        if (!item.rope && item.depth > 0.f) {
            const float radiusPixels = glm::length(item.extent) * pixelsPerUnit / std::sqrt(item.depth);
            for (const Mesh* c = mesh->Coarser(); c; c = c->Coarser()) {
                const float error = radiusPixels * (1.f - std::cos(math::PI / static_cast<float>(c->RoundSegments())));
                if (error > COARSE_ERROR_PIXELS) break;
                item.drawMesh = c;
            }
        }
        items.push_back(item);
    }
};

Renderer::Renderer(Scene& s, GraphicsDevice& d) : scene(s), device(d), impl(std::make_unique<Impl>()) {
    scene.AddSystem(this);
    submitTriangles = device.RendersOnCpu() ? SUBMIT_TRIANGLES : 0;
}

Renderer::~Renderer() { scene.RemoveSystem(this); }

bool Renderer::Ready() const { return device.HasGl() && impl->built && !impl->failed; }

void Renderer::OnRender() {
    if (!device.HasGl()) {
        ++stats.frames;
        if (!screenshotPath.empty()) {
            Log::Error("Screenshot \"{}\" not taken: the null back end draws nothing", screenshotPath);
            screenshotPath.clear();
        }
        return;
    }
    Render(nullptr);
    for (RenderOverlay* overlay : overlays) overlay->DrawOverlay(device);
    if (!screenshotPath.empty()) {
        WritePng(screenshotPath);
        screenshotPath.clear();
    }
    device.Present();
}

void Renderer::RequestScreenshot(std::string path) { screenshotPath = std::move(path); }

bool Renderer::Render(Camera* camera) {
    ++stats.frames;
    if (!device.HasGl()) return false;
    Impl& r = *impl;
    if (r.built && r.generation != GraphicsDevice::Generation()) {
        Log::Error("The renderer outlived its graphics device; nothing is drawn");
        return false;
    }
    if (!r.built) r.Build(device.IsEs());
    if (r.failed) return false;

    RenderStats s;
    device.BeginFrame();
    const int width = device.Width(), height = device.Height();

    // 1. Camera and light.
    if (!camera) camera = Camera::MainIn(&scene);
    Matrix4 view(1.f), proj(1.f);
    Vector3 cameraPos(0.f), cameraRight(1, 0, 0), cameraUp(0, 1, 0), cameraForward(0, 0, 1);
    Color skyTop(0.33f, 0.62f, 0.95f, 1.f), skyHorizon(0.8f, 0.92f, 1.f, 1.f), background = skyHorizon;
    bool drawSky = true;
    float fogStart = 0.f, fogEnd = 0.f, cameraFar = 1.f;
    if (camera) {
        camera->SetPixelSize(width, height);
        view = camera->ViewMatrix();
        proj = camera->ProjectionMatrix();
        const Transform& ct = camera->GetTransform();
        cameraPos = ct.Position();
        cameraRight = ct.Right();
        cameraUp = ct.Up();
        cameraForward = ct.Forward();
        skyTop = camera->skyTopColor;
        skyHorizon = camera->skyHorizonColor;
        background = camera->backgroundColor;
        drawSky = camera->clearMode == ClearMode::SKY;
        fogStart = camera->fogStart;
        fogEnd = camera->fogEnd;
        cameraFar = camera->farClipPlane;
        const float tanHalfFov = std::tan(math::Clamp(camera->fieldOfView, 1.f, 179.f) * 0.5f * math::DEG2RAD);
        r.pixelsPerUnit = static_cast<float>(height) * 0.5f / tanHalfFov;
    }
    const Light* light = Light::FirstIn(&scene);
    Vector3 toLight = light ? -light->Direction() : math::Normalized(Vector3(0.4f, 1.f, -0.3f));
    const bool fog = fogEnd > fogStart;

    FrameUniforms& f = r.frame;
    f.viewProj = proj * view;
    f.invViewProj = glm::inverse(f.viewProj);
    Color lightColor = light ? light->color : Color(1.f, 0.97f, 0.9f, 1.f);
    float intensity = light ? light->intensity : 0.55f;
    f.lightColor = glm::vec4(lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity, 1.f);
    f.ambientSky = ToVec4(light ? light->ambientSkyColor : Color(0.52f, 0.55f, 0.62f, 1.f));
    f.ambientGround = ToVec4(light ? light->ambientGroundColor : Color(0.36f, 0.34f, 0.34f, 1.f));
    f.cameraPos = glm::vec4(cameraPos, 1.f);
    f.fogColor = ToVec4(drawSky ? skyHorizon : background);
    f.fogParams = glm::vec4(fogStart, fog ? 1.f / (fogEnd - fogStart) : 0.f, 0.f, 0.f);
    f.skyTop = ToVec4(skyTop);
    f.skyHorizon = ToVec4(skyHorizon);

    // 2. Collect what to draw; meshes wholly outside the view are dropped from the main pass
    //    (they may still cast a shadow into it).
    r.drawables.clear();
    r.items.clear();
    r.opaque.clear();
    r.blended.clear();
    for (auto* list : {&r.stillCasters, &r.movingCasters}) list->clear();
    r.stillKeys.clear();
    r.movingKeys.clear();
    r.spriteVertices.clear();
    r.batches.clear();
    if (camera)
        for (size_t i = 0; i < scene.RootCount(); ++i) r.Collect(scene.RootAt(i));
    for (Drawable* d : r.drawables) {
        switch (d->Kind()) {
            case DrawableKind::MESH: r.AddMeshItem(*static_cast<MeshRenderer*>(d), false, cameraPos); break;
            case DrawableKind::TUBE: r.AddMeshItem(*static_cast<MeshRenderer*>(d), true, cameraPos); break;
            case DrawableKind::PARTICLES: r.AddParticles(*static_cast<ParticleSystem*>(d), cameraRight, cameraUp); break;
            case DrawableKind::LINE: r.AddLine(*static_cast<LineRenderer*>(d), cameraPos); break;
            case DrawableKind::TEXT: r.AddText(*static_cast<TextMesh*>(d)); break;
        }
    }
    Frustum frustum;
    frustum.From(f.viewProj);
    Vector3 receiversMin(1e30f), receiversMax(-1e30f);
    bool anyReceiver = false;
    for (MeshItem& item : r.items) {
        if (!frustum.Overlaps(item.centre, item.extent)) {
            ++s.culled;
            continue;
        }
        s.coarser += item.drawMesh != item.mesh;
        if (item.color.a < 0.999f) r.blended.push_back(&item);
        else r.opaque.push_back(&item);
        if (item.receiveShadows && item.material->shading == Shading::LIT) {
            receiversMin = glm::min(receiversMin, item.centre - item.extent);
            receiversMax = glm::max(receiversMax, item.centre + item.extent);
            anyReceiver = true;
        }
    }

    // 3. Shadow maps: an orthographic view along the light over the part of the course the
    //    camera sees, kept while the view stays inside it and otherwise made afresh in whole steps
    //    and whole texels (so edges do not crawl), holding every caster above that part.
    bool shadows = camera && light && light->shadows && shadowsEnabled && anyReceiver;
    const bool softShadows = shadows && light->shadowSoftness > 0.f;
    Vector3 boxMin(0.f), boxMax(0.f);
    Matrix4 lightView(1.f);
    if (shadows) {
        r.EnsureShadowMaps(light->shadowResolution);
        lightView = LightSpace(light->Direction());
        shadows = r.FitShadowBox(f.invViewProj, cameraPos, cameraFar, std::max(1.f, light->shadowDistance),
                                 receiversMin, receiversMax, lightView, boxMin, boxMax);
    }
    // Blended meshes cast nothing: a see-through door should not darken the floor.
    auto casts = [](const MeshItem& item) { return item.castShadows && !item.rope && item.color.a >= 0.999f; };
    if (shadows) {
        for (MeshItem& item : r.items) TransformBox(lightView, item.centre, item.extent, item.lightCentre, item.lightExtent);
        // The needed box reaches back towards the light over every caster above it.
        for (const MeshItem& item : r.items) {
            const Vector3 &c = item.lightCentre, &e = item.lightExtent;
            if (casts(item) && CastsInto(c, e, boxMin, boxMax)) boxMax.z = std::max(boxMax.z, c.z + e.z);
        }
        r.HoldShadowBox(lightView, boxMin, boxMax);
        const ShadowBox& b = r.box;
        // The casters over the kept box: those that kept still for a while go into the cached
        // map, the others are drawn over a copy of it every frame they change.
        for (MeshItem& item : r.items) {
            if (!casts(item) || !CastsInto(item.lightCentre, item.lightExtent, b.min, b.max)) continue;
            const CasterKey key{item.mesh, item.mesh->Version(), item.model, item.doubleSided};
            MeshRenderer::CasterHistory& h = item.source->casterHistory;
            if (h.key == key) h.stillFrames = std::min(h.stillFrames + 1, SETTLE_FRAMES);
            else h = {key, 0};
            const bool still = h.stillFrames >= SETTLE_FRAMES;
            (still ? r.stillCasters : r.movingCasters).push_back(&item);
            (still ? r.stillKeys : r.movingKeys).push_back(key);
        }
        const float size = static_cast<float>(r.shadowSize);
        const float hx = (b.max.x - b.min.x) * 0.5f, hy = (b.max.y - b.min.y) * 0.5f;
        // The view looks down -z: near and far are distances along it, with a unit of slack.
        const float nearPlane = -b.max.z - 1.f, farPlane = -b.min.z + 1.f;
        Matrix4 lightProj = glm::ortho(b.min.x, b.max.x, b.min.y, b.max.y, nearPlane, farPlane);
        f.lightViewProj = lightProj * lightView;
        const Matrix4 toTexture = glm::translate(Matrix4(1.f), Vector3(0.5f)) * glm::scale(Matrix4(1.f), Vector3(0.5f));
        f.shadowMatrix = toTexture * f.lightViewProj;
        const float softness = std::max(0.f, light->shadowSoftness);
        f.shadowParams = glm::vec4(math::Clamp01(light->shadowStrength), 1.f / size, softness, 0.f);
        // The bias is given in world units along the light; the map stores depth over the box.
        // The lookup moves off the surface by a little more than the filter reaches.
        const float texelWorld = 2.f * std::max(hx, hy) / size;
        const float reachTexels = softShadows ? 1.f + softness * 1.6f : 0.5f;
        f.shadowBias = glm::vec4(std::max(0.f, light->shadowBias) / (farPlane - nearPlane),
                                 texelWorld * (0.5f + reachTexels), 0.f, 0.f);
        // A lookup costs a lot on a software rasteriser. A convex receiver that no other caster's
        // shadow can reach (beside all of them in the light's view, or nearer the light) could
        // only shadow its own far side, where the sun's light is already gone (the wrapped diffuse
        // fades out past the edge, and the map's bias keeps the faint band there lit): it is drawn
        // without the map. The reach allows for the lookup's offset along the normal and its
        // filter.
        const float reach = texelWorld * (2.f + 2.f * reachTexels);
        for (auto* list : {&r.opaque, &r.blended})
            for (MeshItem* item : *list) {
                if (!item->receiveShadows || item->material->shading != Shading::LIT || item->rope ||
                    item->doubleSided || !item->mesh->IsSingleConvexShape())
                    continue;
                const Vector3 grown = item->lightExtent + Vector3(reach, reach, 0.f);
                auto reaches = [&](const MeshItem* caster) {
                    return caster != item && CastsInto(caster->lightCentre, caster->lightExtent,
                                                       item->lightCentre - grown, item->lightCentre + grown);
                };
                item->ownShadowOnly = std::none_of(r.stillCasters.begin(), r.stillCasters.end(), reaches) &&
                                      std::none_of(r.movingCasters.begin(), r.movingCasters.end(), reaches);
                s.ownShadowOnly += item->ownShadowOnly;
            }
    } else {
        f.lightViewProj = Matrix4(1.f);
        f.shadowMatrix = Matrix4(1.f);
        f.shadowParams = glm::vec4(0.f);
        f.shadowBias = glm::vec4(0.f);
    }
    f.lightDir = glm::vec4(toLight, shadows ? 1.f : 0.f);
    glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BINDING, r.frameUbo);
    glBindBufferBase(GL_UNIFORM_BUFFER, ROPE_BINDING, r.ropeUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, r.frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &f);

    // Each drawn mesh's program: shadows only where the map has them, fog only past its start.
    auto chooseVariant = [&](MeshItem* item) {
        int v = item->doubleSided ? VARIANT_DOUBLE_SIDED : 0;
        if (item->rope) v |= VARIANT_ROPE | VARIANT_DOUBLE_SIDED;
        if (shadows && item->receiveShadows && item->material->shading == Shading::LIT && !item->ownShadowOnly)
            v |= softShadows ? VARIANT_SHADOWS | VARIANT_SOFT_SHADOWS : VARIANT_SHADOWS;
        if (fog) {
            const float farthest = glm::dot(item->centre - cameraPos, cameraForward) +
                                   glm::dot(item->extent, glm::abs(cameraForward));
            if (farthest >= fogStart) v |= VARIANT_FOG;
        }
        if (!r.MeshProgram(v)) v = item->rope ? VARIANT_ROPE | VARIANT_DOUBLE_SIDED : 0;
        item->variant = v;
    };
    for (MeshItem* item : r.opaque) {
        chooseVariant(item);
        if (r.MeshProgram(item->variant | VARIANT_OPAQUE)) item->variant |= VARIANT_OPAQUE;
    }
    for (MeshItem* item : r.blended) chooseVariant(item);
    // Opaque: meshes sharing a mesh and a program in one draw; the draws by program (those that
    // do not look up the shadow map first), then front to back so nearer meshes hide the pixels
    // behind them before those are shaded, backdrops last. Blended: one draw each, far to near.
    auto mapped = [](int variant) { return (variant & VARIANT_SHADOWS) != 0; };
    std::sort(r.opaque.begin(), r.opaque.end(), [&](const MeshItem* a, const MeshItem* b) {
        if (a->backdrop != b->backdrop) return b->backdrop;
        if (mapped(a->variant) != mapped(b->variant)) return mapped(b->variant);
        if (a->variant != b->variant) return a->variant < b->variant;
        if (a->drawMesh != b->drawMesh) return std::less<const Mesh*>()(a->drawMesh, b->drawMesh);
        return a->depth < b->depth;
    });
    std::sort(r.blended.begin(), r.blended.end(), [](const MeshItem* a, const MeshItem* b) { return a->depth > b->depth; });
    r.instances.clear();
    r.MakeGroups(r.opaque, false, r.opaqueGroups);
    std::sort(r.opaqueGroups.begin(), r.opaqueGroups.end(), [&](const DrawGroup& a, const DrawGroup& b) {
        if (a.backdrop != b.backdrop) return b.backdrop;
        if (mapped(a.variant) != mapped(b.variant)) return mapped(b.variant);
        if (a.variant != b.variant) return a.variant < b.variant;
        return a.depth < b.depth;
    });
    r.WriteInstances(r.opaque, r.opaqueGroups);
    r.blendedGroups.clear();
    for (std::uint32_t i = 0; i < r.blended.size(); ++i) r.blendedGroups.push_back({i, 1, 0, r.blended[i]->depth, 0});
    r.WriteInstances(r.blended, r.blendedGroups);

    // Each shadow map is redrawn only when what it holds changed.
    bool drawStill = false, drawLive = false;
    if (shadows) {
        drawStill = !(r.stillValid && r.stillKeys == r.lastStill && f.lightViewProj == r.lastLightViewProj);
        drawLive = drawStill || !(r.liveValid && r.movingKeys == r.lastMoving);
        // Only the mesh and its sides matter to the depth pass.
        auto byMesh = [](const MeshItem* a, const MeshItem* b) {
            if (a->doubleSided != b->doubleSided) return a->doubleSided < b->doubleSided;
            return std::less<const Mesh*>()(a->mesh, b->mesh);
        };
        r.stillGroups.clear();
        r.movingGroups.clear();
        if (drawStill) {
            std::sort(r.stillCasters.begin(), r.stillCasters.end(), byMesh);
            r.MakeGroups(r.stillCasters, true, r.stillGroups);
            r.WriteInstances(r.stillCasters, r.stillGroups);
        }
        if (drawLive) {
            std::sort(r.movingCasters.begin(), r.movingCasters.end(), byMesh);
            r.MakeGroups(r.movingCasters, true, r.movingGroups);
            r.WriteInstances(r.movingCasters, r.movingGroups);
        }
    }
    r.UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The shadow pass in two steps: the cached map of the still casters (redrawn when it changed)
    // copied into the live map, then the moving casters over the copy.
    // Only the sides facing the light can be nearest to it in a closed mesh; the others are
    // skipped (half the triangles). Open meshes (double-sided) put both sides in. Far sides
    // alone would need no bias, but lose the shadows of thin things lying on the ground, such
    // as cables.
    const GLint shadowSize = r.shadowSize;
    auto beginCasters = [&] {
        glViewport(0, 0, shadowSize, shadowSize);
        glFrontFace(GL_CCW);  // the light's view, unlike the camera's, is not mirrored
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.f, 2.f);
        glUseProgram(r.depth.id);
        // The casters stay out of the outermost ring of texels, which keeps the far depth of the
        // clear (and reaches the live map through the copy): lookups past the box read it as lit.
        glScissor(SHADOW_EDGE, SHADOW_EDGE, shadowSize - 2 * SHADOW_EDGE, shadowSize - 2 * SHADOW_EDGE);
        glEnable(GL_SCISSOR_TEST);
    };
    auto endCasters = [] {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
    };
    auto copyStillCasters = [&] {
        if (!drawLive) return;
        if (drawStill) {
            glBindFramebuffer(GL_FRAMEBUFFER, r.still.fbo);
            glClear(GL_DEPTH_BUFFER_BIT);  // before the scissor: the edge ring must be cleared too
            beginCasters();
            r.DrawCasters(r.stillCasters, r.stillGroups, s);
            endCasters();
            r.stillKeys.swap(r.lastStill);
            r.lastLightViewProj = f.lightViewProj;
            r.stillValid = true;
            s.stillShadowsDrawn = true;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, r.still.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.live.fbo);
        glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    };
    auto drawMovingCasters = [&] {
        if (!drawLive) return;
        beginCasters();
        glBindFramebuffer(GL_FRAMEBUFFER, r.live.fbo);
        r.DrawCasters(r.movingCasters, r.movingGroups, s);
        endCasters();
        r.movingKeys.swap(r.lastMoving);
        r.liveValid = true;
        s.shadowMapDrawn = true;
    };
    // A GPU gets the whole shadow pass before the picture (a tiled mobile GPU would otherwise
    // store and reload the half-drawn picture). A CPU rasteriser gets the meshes that do not look
    // up the map first, and its threads fill their pixels while the moving casters are set up.
    // The copy comes before them all: it is done on the CPU, and would wait for every part in
    // flight that has the live map bound.
    const bool mapFreeFirst = submitTriangles > 0;
    copyStillCasters();
    if (!mapFreeFirst) drawMovingCasters();
    // Back to the picture (the shadow pass, or making its texture, bound another framebuffer).
    // The view mirrors z (the camera looks along +z with +x to the right), which turns
    // counter-clockwise triangles clockwise on screen: front faces are clockwise.
    auto beginPicture = [&] {
        device.BeginFrame();
        glViewport(0, 0, width, height);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
    };
    beginPicture();

    // 4. Background. The sky's gradient is drawn only in the rows of cells that reach above the
    //    horizon; the clear gives the rest its flat horizon colour. Where the rows cover the whole
    //    picture, only depth is cleared.
    int skyFirst = 0, skyRows = 0;
    if (drawSky) SkyRows(f.invViewProj, cameraPos, skyFirst, skyRows);
    const Color clearColor = drawSky ? skyHorizon : background;
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.f);
    glClear(skyRows == shaders::SKY_ROWS ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The sky is drawn after the opaque meshes, at the far plane, so the depth test skips
    // every pixel they cover (a full-screen pass costs a lot on a software rasteriser).
    auto drawSkyNow = [&] {
        if (skyRows == 0) return;
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(r.sky.id);
        glBindVertexArray(r.emptyVao);
        constexpr int ROW_VERTICES = shaders::SKY_COLUMNS * 6;
        glDrawArrays(GL_TRIANGLES, skyFirst * ROW_VERTICES, skyRows * ROW_VERTICES);
        ++s.drawCalls;
        s.skyRows = skyRows;
        glDepthMask(GL_TRUE);
    };
    if (!camera) {
        drawSkyNow();
        s.frames = stats.frames;
        stats = s;
        return true;
    }

    // 5. Meshes.
    int sinceFlush = 0;
    auto drawGroups = [&](const std::vector<MeshItem*>& list, std::span<const DrawGroup> groups) {
        const Program* bound = nullptr;
        int cull = -1;
        for (const DrawGroup& g : groups) {
            const MeshItem& item = *list[g.first];
            const Program* p = r.MeshProgram(item.variant);
            if (p != bound) {
                glUseProgram(p->id);
                bound = p;
            }
            SetCulling(cull, item.doubleSided);
            if (item.rope) {
                const Material& m = *item.material;
                std::span<const Vector4> points = m.GetVectorArray("_Points");
                const size_t n = std::min<size_t>(points.size(), VerletRopeRenderer::MAX_POINTS);
                glBindBuffer(GL_UNIFORM_BUFFER, r.ropeUbo);
                glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vector4)), points.data());
                glUniform1i(p->pointCount, static_cast<GLint>(n));
                glUniform1f(p->width, m.GetFloat("_Width", 0.025f));
            }
            r.Upload(*item.drawMesh);
            glBindVertexArray(item.drawMesh->Gpu().vao);
            r.BindInstances(g.firstInstance);
            const GLsizei count = static_cast<GLsizei>(item.drawMesh->Indices().size());
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
            ++s.drawCalls;
            const int triangles = count / 3 * static_cast<int>(g.count);
            s.meshes += static_cast<int>(g.count);
            s.triangles += triangles;
            sinceFlush += triangles;
            if (submitTriangles > 0 && sinceFlush >= submitTriangles) {
                glFlush();
                ++s.flushes;
                sinceFlush = 0;
            }
        }
    };
    const auto firstMapped = std::find_if(r.opaqueGroups.begin(), r.opaqueGroups.end(),
                                          [&](const DrawGroup& g) { return mapped(g.variant); });
    const auto split = static_cast<size_t>(firstMapped - r.opaqueGroups.begin());
    if (mapFreeFirst && drawLive) {
        // Not bound while the map is drawn (a part that has it bound would hold the drawing up).
        glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    drawGroups(r.opaque, std::span(r.opaqueGroups).first(split));
    if (mapFreeFirst && drawLive) {
        drawMovingCasters();
        beginPicture();
    }
    glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
    glBindTexture(GL_TEXTURE_2D, r.live.texture);
    drawGroups(r.opaque, std::span(r.opaqueGroups).subspan(split));
    drawSkyNow();
    if (!r.blended.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawGroups(r.blended, r.blendedGroups);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // 6. Camera-facing quads.
    if (!r.batches.empty()) {
        r.UploadSprites();
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(r.spriteVao);
        glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
        const Program* bound = nullptr;
        for (const SpriteBatch& b : r.batches) {
            const Program* p = &r.sprite[static_cast<int>(b.fill)];
            if (p != bound) {
                glUseProgram(p->id);
                bound = p;
            }
            if (b.fill == SpriteFill::GLYPHS) glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
            ++s.drawCalls;
            s.sprites += static_cast<int>(b.quadCount);
            s.triangles += static_cast<int>(b.quadCount) * 2;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    s.drawCalls += s.shadowDraws;
    s.frames = stats.frames;
    stats = s;
    return true;
}

bool Renderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!device.HasGl() || !Ready()) {
        Log::Error("No picture to read: {}", device.HasGl() ? "the renderer's shaders did not build"
                                                            : "the null back end draws nothing (use off-screen rendering)");
        width = height = 0;
        rgba.clear();
        return false;
    }
    width = device.Width();
    height = device.Height();
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    device.BindForRead();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    device.BeginFrame();
    // GL's rows start at the bottom; pictures start at the top.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
    return true;
}

bool Renderer::WritePng(const std::string& path) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        Log::Error("Screenshot \"{}\" not written", path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Screenshot \"{}\" cannot be written (folder missing or not writable?)", path);
        return false;
    }
    return true;
}

}  // namespace engine
