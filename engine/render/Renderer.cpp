// The GL side of the renderer. Render() takes a frame through named passes that share one
// FramePlan: the view and the light, collecting and culling what to draw, planning the shadow
// maps, sorting and grouping the meshes into instanced draws, the shadow pass, the picture (opaque
// meshes, sky, blended meshes) and the camera-facing quads. Everything a frame needs is sized on
// first use and reused, so a steady frame allocates nothing.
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
#include <span>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Font.h"
#include "engine/render/GlHelpers.h"
#include "engine/render/KeptPicture.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshDraws.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderGeometry.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteBatcher.h"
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

constexpr GLuint FRAME_BINDING = 0;
constexpr GLuint MATERIAL_BINDING = 1;  // the block of a program's own inputs (see MaterialUniforms)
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

// Texels along each edge of the shadow maps that no caster is drawn into.
constexpr GLint SHADOW_EDGE = 1;

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

using CasterKey = MeshRenderer::CasterKey;

/// A depth texture with its framebuffer, for shadow maps.
struct DepthTarget {
    GLuint texture = 0, fbo = 0;
};

struct Program {
    GLuint id = 0;
    MaterialUniforms parameters;  // set from the material of each mesh it draws

    void Locate(std::string_view label) {
        parameters.Locate(id, label, "Frame");
        GLuint frame = glGetUniformBlockIndex(id, "Frame");
        if (frame != GL_INVALID_INDEX) glUniformBlockBinding(id, frame, FRAME_BINDING);
        if (parameters.BlockIndex() >= 0)
            glUniformBlockBinding(id, static_cast<GLuint>(parameters.BlockIndex()), MATERIAL_BINDING);
        glUseProgram(id);
        if (GLint t = glGetUniformLocation(id, "uTexture"); t >= 0) glUniform1i(t, TEXTURE_UNIT);
        if (GLint s = glGetUniformLocation(id, "uShadowMap"); s >= 0) glUniform1i(s, SHADOW_UNIT);
    }
};

/// Whether meshes drawn with `variant` look up the shadow map. Those that do not are drawn first,
/// and on a CPU rasteriser before the moving casters go into the map.
bool LooksUpShadowMap(int variant) { return (variant & VARIANT_SHADOWS) != 0; }

/// Blended meshes cast nothing: a see-through door should not darken the floor.
bool Casts(const MeshItem& item) { return item.castShadows && !item.rope && item.color.a >= 0.999f; }

// Opaque: meshes sharing a mesh and a program in one draw; the draws by program (those that do
// not look up the shadow map first), then front to back so nearer meshes hide the pixels behind
// them before those are shaded, backdrops last. Blended: one draw each, far to near. Casters:
// only the mesh and its sides matter to the depth pass.
bool OpaqueOrder(const MeshItem* a, const MeshItem* b) {
    if (a->backdrop != b->backdrop) return b->backdrop;
    if (LooksUpShadowMap(a->variant) != LooksUpShadowMap(b->variant)) return LooksUpShadowMap(b->variant);
    if (a->variant != b->variant) return a->variant < b->variant;
    if (a->drawMesh != b->drawMesh) return std::less<const Mesh*>()(a->drawMesh, b->drawMesh);
    return a->depth < b->depth;
}
bool OpaqueGroupOrder(const DrawGroup& a, const DrawGroup& b) {
    if (a.backdrop != b.backdrop) return b.backdrop;
    if (LooksUpShadowMap(a.variant) != LooksUpShadowMap(b.variant)) return LooksUpShadowMap(b.variant);
    if (a.variant != b.variant) return a.variant < b.variant;
    return a.depth < b.depth;
}
bool BlendedOrder(const MeshItem* a, const MeshItem* b) { return a->depth > b->depth; }
bool CasterOrder(const MeshItem* a, const MeshItem* b) {
    if (a->doubleSided != b->doubleSided) return a->doubleSided < b->doubleSided;
    return std::less<const Mesh*>()(a->mesh, b->mesh);
}

/// What one picture is drawn with: worked out by the passes of a frame in turn, each reading what
/// the ones before it decided. Holds nothing on the heap (the lists live in Renderer::Impl).
struct FramePlan {
    GraphicsDevice& device;
    int width = 0, height = 0;       // pixels
    bool shadowsEnabled = true;      // the renderer's switch
    int submitTriangles = 0;         // see Renderer::SetSubmitTriangles

    // The view and the light (PlanView).
    Camera* camera = nullptr;        // null: only the default sky is drawn
    const Light* light = nullptr;
    Vector3 cameraPos{0.f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    Vector3 toLight{0.f, 1.f, 0.f};
    Color skyHorizon{0.8f, 0.92f, 1.f, 1.f}, background = skyHorizon;
    bool drawSky = true;
    bool fog = false;
    float fogStart = 0.f;
    float cameraFar = 1.f;

    // What the view holds (CollectAndCull): the box around the meshes that can show a shadow.
    Vector3 receiversMin{1e30f}, receiversMax{-1e30f};
    bool anyReceiver = false;

    // Shadows (PlanShadows, GroupCasters).
    bool shadows = false, softShadows = false;
    bool drawStill = false;          // the cached map of the still casters is redrawn
    bool drawLive = false;           // the live map is redrawn (a copy of the still one plus the moving casters)

    // The picture.
    int skyFirst = 0, skyRows = 0;   // the rows of the sky's grid to draw
    int sinceFlush = 0;              // triangles drawn since the last flush
    RenderStats stats;

    FramePlan(GraphicsDevice& d, bool shadowsOn, int triangles)
        : device(d), width(d.Width()), height(d.Height()), shadowsEnabled(shadowsOn), submitTriangles(triangles) {}
    /// On a CPU rasteriser the meshes that skip the map go out before the moving casters are drawn.
    bool MapFreeFirst() const { return submitTriangles > 0; }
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
    int programsBuilt = 0;          // since the last frame began
    Program depth, sky;             // built on first use, like the sprites' and the mesh variants
    Program sprite[SPRITE_FILLS];
    bool depthTried = false, skyTried = false, spriteTried[SPRITE_FILLS] = {};
    GLuint frameUbo = 0;
    GLuint materialUbo = 0;         // holds a mesh program's own block (the rope's points)
    size_t materialUboBytes = 0;
    GLuint emptyVao = 0;
    InstanceBuffer instances;
    // Two shadow maps over the same box: `still` holds the casters that have kept still (drawn
    // only when that set changes), `live` is a copy of it with the moving casters added, and is
    // what the meshes sample.
    DepthTarget still, live;
    int shadowSize = 0;
    ShadowBox box;                 // what both maps cover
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
    SpriteBatcher sprites;
    std::vector<std::uint32_t> quadIndices;
    FrameUniforms frame{};
    KeptPicture kept;              // the last picture, while what it is drawn from stays the same
    RenderStats keptStats;         // of the frame that kept it
    Mesh prepareMesh;  // the speck PrepareLater draws
    // What PreparePrograms queued, made ready in the pictures after the first (see
    // PrepareLater): a mesh variant, or one of the programs after them.
    static constexpr int JOB_DEPTH = VARIANT_COUNT, JOB_SKY = VARIANT_COUNT + 1, JOB_SPRITE = VARIANT_COUNT + 2;
    static constexpr int JOB_VEIL = JOB_SPRITE + SPRITE_FILLS;
    static constexpr int JOB_COUNT = JOB_VEIL + 1;
    std::vector<int> laterJobs;
    bool drawn[JOB_COUNT] = {};      // programs a picture or PrepareLater has drawn with
    bool pictureSincePrepare = false;
    // The view held back and faded in (see Renderer::FadeInWhenReady).
    enum class Reveal { SHOWN, HELD, FADING, AT_ONCE };  // AT_ONCE: see Renderer::ShowViewNow
    Reveal reveal = Reveal::SHOWN;
    int heldPictures = 0, fadedPictures = 0;
    Program veil;
    GLint veilColorLoc = -1;
    bool veilTried = false;

    ~Impl() { Free(); }

    void Free() {
        if (!built || generation != GraphicsDevice::Generation() || !GraphicsDevice::CurrentGl()) return;
        for (Program& p : meshPrograms)
            if (p.id) glDeleteProgram(p.id);
        for (Program* p : {&depth, &sky, &veil})
            if (p->id) glDeleteProgram(p->id);
        for (Program& p : sprite)
            if (p.id) glDeleteProgram(p.id);
        GLuint buffers[4] = {frameUbo, materialUbo, spriteVbo, spriteIbo};
        glDeleteBuffers(4, buffers);
        instances.Free();
        GLuint vaos[2] = {emptyVao, spriteVao};
        glDeleteVertexArrays(2, vaos);
        GLuint textures[2] = {still.texture, live.texture};
        glDeleteTextures(2, textures);
        GLuint fbos[2] = {still.fbo, live.fbo};
        glDeleteFramebuffers(2, fbos);
        kept.Free();
        built = false;
    }

    /// The program of a mesh variant, built on first use; null when it does not build (logged
    /// once). Callers fall back to variant 0.
    const Program* MeshProgram(int v) {
        Program& p = meshPrograms[v];
        if (!variantTried[v]) {
            variantTried[v] = true;
            const bool rope = (v & VARIANT_ROPE) != 0;
            const bool doubleSided = rope || (v & VARIANT_DOUBLE_SIDED) != 0;
            const std::string defines = shaders::StandardDefines((v & VARIANT_SHADOWS) != 0, (v & VARIANT_SOFT_SHADOWS) != 0,
                                                                 (v & VARIANT_FOG) != 0, doubleSided, (v & VARIANT_OPAQUE) != 0);
            const std::string block = shaders::FRAME_BLOCK;
            const char* label = rope ? "verlet rope" : "standard";
            ++programsBuilt;
            p.id = CompileProgram(label, es,
                                  defines + block + shaders::SHADE_VS + (rope ? shaders::ROPE_VS : shaders::STANDARD_VS),
                                  defines + block + shaders::STANDARD_FS);
            if (p.id) {
                p.Locate(label);
                EnsureMaterialBlock(p.parameters.BlockSize());
            }
        }
        return p.id ? &p : nullptr;
    }

    /// The veil's program, built on first use; null when it does not build (the view then shows
    /// without fading in).
    const Program* VeilProgram() {
        if (!veilTried) {
            veilTried = true;
            ++programsBuilt;
            veil.id = CompileProgram("veil", es, shaders::VEIL_VS, shaders::VEIL_FS);
            if (veil.id) veilColorLoc = glGetUniformLocation(veil.id, "uVeil");
        }
        return veil.id ? &veil : nullptr;
    }

    /// `p` built from the vertex and fragment sources `sources()` gives, the first time it is
    /// asked for (the sources are not even put together after that: a steady frame allocates
    /// nothing); its id stays 0 when it does not build (logged once), and what it would draw is
    /// left out.
    template <class Sources> Program& OnFirstUse(Program& p, bool& tried, const char* label, Sources sources) {
        if (!tried) {
            tried = true;
            ++programsBuilt;
            const auto [vs, fs] = sources();
            p.id = CompileProgram(label, es, vs, fs);
            if (p.id) p.Locate(label);
        }
        return p;
    }
    Program& DepthProgram() {
        return OnFirstUse(depth, depthTried, "shadow depth", [] {
            return std::pair{std::string(shaders::FRAME_BLOCK) + shaders::DEPTH_VS, std::string(shaders::FRAME_BLOCK) + shaders::DEPTH_FS};
        });
    }
    Program& SkyProgram() {
        return OnFirstUse(sky, skyTried, "sky", [] {
            return std::pair{shaders::SkyDefines() + shaders::FRAME_BLOCK + shaders::SKY_VS, std::string(shaders::FRAME_BLOCK) + shaders::SKY_FS};
        });
    }
    Program& SpriteProgram(int fill) {
        return OnFirstUse(sprite[fill], spriteTried[fill], "sprite", [fill] {
            const char* fillDefines[SPRITE_FILLS] = {"#define SPRITE_DISC 1\n", "#define SPRITE_PLAIN 1\n", ""};
            return std::pair{fillDefines[fill] + std::string(shaders::FRAME_BLOCK) + shaders::SPRITE_VS,
                             fillDefines[fill] + std::string(shaders::FRAME_BLOCK) + shaders::SPRITE_FS};
        });
    }

    /// Grows the buffer behind MATERIAL_BINDING to `bytes` (made on first use).
    void EnsureMaterialBlock(size_t bytes) {
        if (bytes <= materialUboBytes) return;
        if (!materialUbo) glGenBuffers(1, &materialUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, materialUbo);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, MATERIAL_BINDING, materialUbo);
        materialUboBytes = bytes;
    }

    bool Build(bool isEs) {
        generation = GraphicsDevice::Generation();
        built = true;
        es = isEs;
        // The opaque variant stands for them all (nearly every scene draws with it); variant 0,
        // the fallback of the others, is built only if one of them fails. The rest are built on
        // first use: a picture that shows none of them (the backdrop behind a menu) waits for
        // none.
        if (!MeshProgram(VARIANT_OPAQUE)) {
            failed = true;
            return false;
        }

        glGenBuffers(1, &frameUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BINDING, frameUbo);
        glGenVertexArrays(1, &emptyVao);
        instances.Create(512);

        glGenVertexArrays(1, &spriteVao);
        glBindVertexArray(spriteVao);
        glGenBuffers(1, &spriteVbo);
        glGenBuffers(1, &spriteIbo);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, spriteIbo);
        gl::VertexAttribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offsetof(SpriteVertex, position));
        gl::VertexAttribute(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), offsetof(SpriteVertex, uv));
        gl::VertexAttribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), offsetof(SpriteVertex, color));
        glBindVertexArray(0);

        drawables.reserve(256);
        items.reserve(256);
        opaque.reserve(256);
        blended.reserve(64);
        for (auto* list : {&stillCasters, &movingCasters}) list->reserve(256);
        for (auto* keys : {&stillKeys, &lastStill, &movingKeys, &lastMoving}) keys->reserve(256);
        for (auto* groups : {&opaqueGroups, &blendedGroups, &stillGroups, &movingGroups}) groups->reserve(64);
        sprites.Reserve(4096, 64);
        kept.Reserve(size_t{1} << 16);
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

    /// Draws `groups` of `list` into the bound shadow framebuffer with the depth program.
    void DrawCasters(const std::vector<MeshItem*>& list, const std::vector<DrawGroup>& groups, RenderStats& s) {
        if (!groups.empty()) drawn[JOB_DEPTH] = true;
        int cull = -1;
        for (const DrawGroup& g : groups) {
            const MeshItem& item = *list[g.first];
            gl::SetCulling(cull, item.doubleSided);
            UploadMesh(*item.mesh, instances);
            glBindVertexArray(item.mesh->Gpu().vao);
            instances.Bind(g.firstInstance);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(item.mesh->Indices().size()), GL_UNSIGNED_INT,
                                    nullptr, static_cast<GLsizei>(g.count));
            ++s.shadowDraws;
        }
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

    void UploadSprites() {
        const size_t quads = sprites.QuadCount();
        if (quads == 0) return;
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        const std::vector<SpriteVertex>& vertices = sprites.Vertices();
        gl::StreamUpload(GL_ARRAY_BUFFER, spriteVboCapacity, vertices.data(), vertices.size(), sizeof(SpriteVertex),
                         GL_STREAM_DRAW);
        gl::EnsureQuadIndices(spriteIbo, quads, spriteIboQuads, quadIndices);
        glBindVertexArray(0);
    }

    /// Adds the mesh renderer's draw to `items`; nothing when it has nothing to draw.
    void AddMeshItem(const MeshRenderer& mr, bool tube, const Vector3& cameraPos) {
        const Material& m = mr.SharedMaterial() ? *mr.SharedMaterial() : Material::Default();
        // Without its program a rope falls back to the standard one (and draws nothing useful).
        // Asked of the opaque variant, which PreparePrograms makes wherever ropes are drawn.
        // While the view is held back nothing is built on the spot: the rope's turn comes (or
        // it is made ready with the rest before a picture shown at once).
        const bool rope = m.shader == ShaderKind::VERLET_ROPE &&
                          (reveal == Reveal::HELD || reveal == Reveal::AT_ONCE ||
                           MeshProgram(VARIANT_ROPE | VARIANT_DOUBLE_SIDED | VARIANT_OPAQUE));
        MeshItem item;
        if (MakeMeshItem(mr, m, tube, rope, cameraPos, pixelsPerUnit, item)) items.push_back(item);
    }

    // ---- made ready before the first frame ---------------------------------------------------

    /// What the mesh renderers of a scene need of the mesh programs.
    struct SceneKinds {
        bool doubleSided = false, blended = false, ropes = false;
    };
    SceneKinds KindsIn(Scene& scene, std::span<const SceneObject* const> templates) {
        SceneKinds k;
        drawables.clear();
        for (size_t i = 0; i < scene.RootCount(); ++i) Collect(scene.RootAt(i));
        std::vector<const SceneObject*> seen;
        for (const SceneObject* t : templates)
            if (t) CollectAll(*t, seen);
        for (Drawable* d : drawables) {
            if (d->Kind() != DrawableKind::MESH && d->Kind() != DrawableKind::TUBE) continue;
            const auto& mr = *static_cast<MeshRenderer*>(d);
            const Material& m = mr.SharedMaterial() ? *mr.SharedMaterial() : Material::Default();
            k.ropes = k.ropes || m.shader == ShaderKind::VERLET_ROPE;
            k.doubleSided = k.doubleSided || m.doubleSided;
            k.blended = k.blended || m.color.a * mr.tint.a < 0.999f;
        }
        drawables.clear();
        return k;
    }

    /// Every drawable under the template `root`, switched on or not (a template's parts may be
    /// shown later), and under the templates its components copy at run time (a prop's flags,
    /// say), each template once.
    void CollectAll(const SceneObject& root, std::vector<const SceneObject*>& seen) {
        if (std::find(seen.begin(), seen.end(), &root) != seen.end()) return;
        seen.push_back(&root);
        // Reads the component's references through the copy's remapping walk, leaving each as it is.
        struct TemplateFinder final : RefRemapper {
            mutable std::vector<const SceneObject*> found;
            Object* Map(Object* o) const override {
                auto* t = dynamic_cast<SceneObject*>(o);
                if (t && !t->GetTransform().Parent() && !t->GetScene()) found.push_back(t);
                return o;
            }
        } finder;
        WalkTemplate(root, finder);
        for (const SceneObject* t : finder.found) CollectAll(*t, seen);
    }
    void WalkTemplate(const SceneObject& o, const RefRemapper& finder) {
        for (size_t i = 1; i < o.ComponentCount(); ++i) {
            Component& c = o.ComponentAt(i);
            if (auto* d = dynamic_cast<Drawable*>(&c)) drawables.push_back(d);
            const ComponentType* type = TypeRegistry::Instance().Find(typeid(c));
            if (type && type->remapRefs) type->remapRefs(c, finder);
        }
        for (size_t i = 0; i < o.ChildCount(); ++i) WalkTemplate(o.Child(i), finder);
    }

    /// The mesh variants drawn with: one side, and both where a material asks for it; opaque, and
    /// blended where a colour is translucent; the rope's own vertex stage where there is a rope;
    /// each fogged or not (when the camera fogs) and with the shadow lookup or without (when the
    /// light casts).
    static std::vector<int> VariantsFor(const SceneKinds& k, bool fog, bool shadows, bool softShadows) {
        std::vector<int> variants;
        const int shadowBits = softShadows ? VARIANT_SHADOWS | VARIANT_SOFT_SHADOWS : VARIANT_SHADOWS;
        for (int kind : {0, VARIANT_DOUBLE_SIDED, VARIANT_ROPE | VARIANT_DOUBLE_SIDED}) {
            if ((kind == VARIANT_DOUBLE_SIDED && !k.doubleSided) || ((kind & VARIANT_ROPE) && !k.ropes)) continue;
            for (int f : {0, VARIANT_FOG})
                for (int sh : {0, shadowBits})
                    for (int o : {VARIANT_OPAQUE, 0}) {
                        if ((f && !fog) || (sh && !shadows) || (!o && !k.blended)) continue;
                        variants.push_back(kind | f | sh | o);
                    }
        }
        return variants;
    }

    /// One draw of `mesh` as a single instance (BeginSpecks shrinks it to a speck with the view it
    /// uploads): enough for the GL to make the code of the bound program for the bound state.
    void DrawSpeck(const Mesh& mesh, GLsizei indices) {
        UploadMesh(mesh, instances);
        glBindVertexArray(mesh.Gpu().vao);
        instances.Bind(0);
        glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, 1);
    }

    /// See Renderer::PreparePrograms. Queues every program the scene and the templates can draw
    /// with: the shadow's depth program, the scene's mesh variants, the sky and the sprites, then
    /// the mesh variants only the templates need. The number queued.
    int Prepare(Scene& scene, std::span<const SceneObject* const> templates, bool shadowsEnabled) {
        const Camera* camera = Camera::MainIn(&scene);
        const Light* light = Light::FirstIn(&scene);
        const bool fog = camera && camera->fogEnd > camera->fogStart;
        const bool shadows = light && light->shadows && shadowsEnabled;
        const bool soft = shadows && light->shadowSoftness > 0.f;
        laterJobs.clear();
        auto queue = [&](int job) {
            if (std::find(laterJobs.begin(), laterJobs.end(), job) == laterJobs.end()) laterJobs.push_back(job);
        };
        if (shadows) queue(JOB_DEPTH);
        for (int v : VariantsFor(KindsIn(scene, {}), fog, shadows, soft)) queue(v);
        queue(JOB_SKY);
        for (int f = 0; f < SPRITE_FILLS; ++f) queue(JOB_SPRITE + f);
        if (!templates.empty())
            for (int v : VariantsFor(KindsIn(scene, templates), fog, shadows, soft)) queue(v);
        return static_cast<int>(laterJobs.size());
    }

    /// The queued programs the pictures so far have not drawn with.
    int JobsLeft() const {
        return static_cast<int>(std::count_if(laterJobs.begin(), laterJobs.end(), [this](int job) { return !drawn[job]; }));
    }

    /// Makes up to `count` queued programs ready that no picture has drawn with yet (Render()
    /// asks for them before each picture after the first), each by drawing a speck with it in
    /// the state the frame gives it: the picture's framebuffer, depth test, blending for the
    /// blended variants and the sprites, the shadow map bound where it is looked up, the shadow
    /// framebuffer for the depth program. The number made ready.
    int PrepareLater(GraphicsDevice& device, int count) {
        int prepared = 0;
        bool begun = false;
        while (prepared < count && !laterJobs.empty()) {
            const int job = laterJobs.front();
            laterJobs.erase(laterJobs.begin());
            if (drawn[job] || (job == JOB_DEPTH && !live.fbo)) continue;
            if (!begun) BeginSpecks(device);
            begun = true;
            DrawJobSpeck(device, job);
            ++prepared;
        }
        if (begun) EndSpecks();
        return prepared;
    }

    /// The speck of one job (BeginSpecks first): its program is ready from then on.
    void DrawJobSpeck(GraphicsDevice& device, int job) {
        if (job == JOB_DEPTH) DrawDepthSpeck();
        else if (job == JOB_SKY) DrawSkySpeck(device);
        else if (job == JOB_VEIL) DrawVeilSpeck(device);
        else if (job >= JOB_SPRITE) DrawSpriteSpeck(device, job - JOB_SPRITE);
        else DrawMeshSpeck(device, job);
        drawn[job] = true;
    }
    void EndSpecks() {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    /// The speck's mesh, its one instance record and a view that shrinks it to a pixel or so at
    /// the picture's centre, so every stage runs as in a frame; the next picture's clear wipes it.
    void BeginSpecks(GraphicsDevice& device) {
        if (prepareMesh.Indices().empty()) {
            MeshPrimitive box;
            prepareMesh.primitives = {box};
            std::string error;
            prepareMesh.Build(error);
        }
        frame = FrameUniforms{};
        frame.viewProj = glm::scale(Matrix4(1.f), Vector3(1.f / static_cast<float>(std::max(1, device.Width()))));
        UploadFrameUniforms();
        MeshItem unseen;
        unseen.model = Matrix4(1.f);
        unseen.material = &Material::Default();
        MeshItem* one[1] = {&unseen};
        std::vector<MeshItem*> list(one, one + 1);
        std::vector<DrawGroup> group{{0, 1, 0, 0.f, 0, false}};
        instances.Clear();
        instances.Write(list, group);
        instances.Upload();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }

    /// The depth program into the live shadow map (redrawn by the next frame that casts).
    void DrawDepthSpeck() {
        glBindFramebuffer(GL_FRAMEBUFFER, live.fbo);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        BeginCasters();
        DrawSpeck(prepareMesh, 36);
        EndCasters();
        stillValid = liveValid = false;
    }

    /// A mesh variant into the picture.
    void DrawMeshSpeck(GraphicsDevice& device, int v) {
        const Program* p = MeshProgram(v);
        if (!p) return;
        FramePlan plan(device, true, 0);
        BeginPicture(plan);
        // The meshes that skip the map may be drawn while it is unbound (see DrawOpaque).
        glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
        glBindTexture(GL_TEXTURE_2D, LooksUpShadowMap(v) ? live.texture : 0);
        const bool opaqueVariant = (v & VARIANT_OPAQUE) != 0;
        if (opaqueVariant) glDisable(GL_BLEND);
        else {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        glDepthMask(opaqueVariant ? GL_TRUE : GL_FALSE);
        glUseProgram(p->id);
        int cull = -1;
        gl::SetCulling(cull, (v & VARIANT_DOUBLE_SIDED) != 0);
        if (!p->parameters.Empty()) p->parameters.Set(Material::Default(), materialUbo);
        DrawSpeck(prepareMesh, 36);
    }

    /// A sprite program, blended as DrawSprites draws (the blend factors are part of what the
    /// fragment code is made for).
    void DrawSpriteSpeck(GraphicsDevice& device, int fill) {
        FramePlan plan(device, true, 0);
        BeginPicture(plan);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        const SpriteVertex corners[4] = {};
        gl::StreamUpload(GL_ARRAY_BUFFER, spriteVboCapacity, corners, 4, sizeof(SpriteVertex), GL_STREAM_DRAW);
        gl::EnsureQuadIndices(spriteIbo, 1, spriteIboQuads, quadIndices);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
        glBindTexture(GL_TEXTURE_2D, gl::FontTexture(Font::Get(Font::DEFAULT_PATH)));
        glUseProgram(SpriteProgram(fill).id);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }

    /// The sky at the far plane, as DrawSky draws it.
    void DrawSkySpeck(GraphicsDevice& device) {
        FramePlan plan(device, true, 0);
        BeginPicture(plan);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glUseProgram(SkyProgram().id);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    /// The veil over the picture, fully see-through, as DrawVeil draws it.
    void DrawVeilSpeck(GraphicsDevice& device) {
        FramePlan plan(device, true, 0);
        BeginPicture(plan);
        DrawVeil(Color(0.f, 0.f, 0.f, 0.f));
    }

    // ---- the view held back until its programs are ready, then faded in ---------------------

    /// The program mesh `item` is drawn with in the picture planned (what ChooseVariant picks
    /// when every program builds).
    static int WantedVariant(const FramePlan& plan, const MeshItem& item, bool opaque) {
        int v = item.doubleSided ? VARIANT_DOUBLE_SIDED : 0;
        if (item.rope) v |= VARIANT_ROPE | VARIANT_DOUBLE_SIDED;
        if (plan.shadows && item.receiveShadows && item.material->shading == Shading::LIT && !item.ownShadowOnly)
            v |= plan.softShadows ? VARIANT_SHADOWS | VARIANT_SOFT_SHADOWS : VARIANT_SHADOWS;
        if (plan.fog) {
            const float farthest = glm::dot(item.centre - plan.cameraPos, plan.cameraForward) +
                                   glm::dot(item.extent, glm::abs(plan.cameraForward));
            if (farthest >= plan.fogStart) v |= VARIANT_FOG;
        }
        return opaque ? v | VARIANT_OPAQUE : v;
    }

    /// The first program the planned picture (viewed, culled, its shadows planned) draws with
    /// that is not ready yet, as a job; -1 when all are, the veil's included.
    int FirstJobNotReady(const FramePlan& plan) const {
        if (plan.shadows && !drawn[JOB_DEPTH]) return JOB_DEPTH;
        for (const auto* list : {&opaque, &blended})
            for (const MeshItem* item : *list)
                if (const int v = WantedVariant(plan, *item, list == &opaque); !drawn[v]) return v;
        // Asked of every rope collected, in view or not (see AddMeshItem).
        constexpr int ROPE_CHECK = VARIANT_ROPE | VARIANT_DOUBLE_SIDED | VARIANT_OPAQUE;
        if (!drawn[ROPE_CHECK] && std::any_of(items.begin(), items.end(), [](const MeshItem& i) { return i.rope; }))
            return ROPE_CHECK;
        if (plan.camera && plan.drawSky && !drawn[JOB_SKY]) {
            int first = 0, rows = 0;
            SkyRows(frame.invViewProj, plan.cameraPos, first, rows);
            if (rows > 0) return JOB_SKY;
        }
        if (plan.camera)
            for (const SpriteBatch& b : sprites.Batches())
                if (!drawn[JOB_SPRITE + static_cast<int>(b.fill)]) return JOB_SPRITE + static_cast<int>(b.fill);
        return drawn[JOB_VEIL] ? -1 : JOB_VEIL;
    }

    /// The colour the view fades in from: the clear's (the sky's at the horizon, or the camera's
    /// background).
    static Color Backdrop(const FramePlan& plan) { return plan.drawSky ? plan.skyHorizon : plan.background; }

    /// The picture as the backdrop alone.
    void DrawBackdrop(FramePlan& plan) {
        BeginPicture(plan);
        const Color c = Backdrop(plan);
        glClearColor(c.r, c.g, c.b, 1.f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    /// `color` blended over the whole picture (its alpha: how much of the picture it hides).
    void DrawVeil(const Color& color) {
        const Program* p = VeilProgram();
        if (!p) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(p->id);
        glUniform4f(veilColorLoc, color.r, color.g, color.b, color.a);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        drawn[JOB_VEIL] = true;
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    // ---- the passes of a frame, in the order Render() runs them ------------------------------

    /// The camera's view and the first light: the frame's view, sky, fog and lighting uniforms.
    void PlanView(FramePlan& plan, Camera* camera, const Light* light) {
        plan.camera = camera;
        plan.light = light;
        Matrix4 view(1.f), proj(1.f);
        Color skyTop(0.33f, 0.62f, 0.95f, 1.f);
        float fogEnd = 0.f;
        if (camera) {
            camera->SetPixelSize(plan.width, plan.height);
            view = camera->ViewMatrix();
            proj = camera->ProjectionMatrix();
            const Transform& ct = camera->GetTransform();
            plan.cameraPos = ct.Position();
            plan.cameraRight = ct.Right();
            plan.cameraUp = ct.Up();
            plan.cameraForward = ct.Forward();
            skyTop = camera->skyTopColor;
            plan.skyHorizon = camera->skyHorizonColor;
            plan.background = camera->backgroundColor;
            plan.drawSky = camera->clearMode == ClearMode::SKY;
            plan.fogStart = camera->fogStart;
            fogEnd = camera->fogEnd;
            plan.cameraFar = camera->farClipPlane;
            const float tanHalfFov = std::tan(math::Clamp(camera->fieldOfView, 1.f, 179.f) * 0.5f * math::DEG2RAD);
            pixelsPerUnit = static_cast<float>(plan.height) * 0.5f / tanHalfFov;
        }
        plan.toLight = light ? -light->Direction() : math::Normalized(Vector3(0.4f, 1.f, -0.3f));
        plan.fog = fogEnd > plan.fogStart;

        FrameUniforms& f = frame;
        f.viewProj = proj * view;
        f.invViewProj = glm::inverse(f.viewProj);
        Color lightColor = light ? light->color : Color(1.f, 0.97f, 0.9f, 1.f);
        float intensity = light ? light->intensity : 0.55f;
        f.lightColor = glm::vec4(lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity, 1.f);
        f.ambientSky = ToVec4(light ? light->ambientSkyColor : Color(0.52f, 0.55f, 0.62f, 1.f));
        f.ambientGround = ToVec4(light ? light->ambientGroundColor : Color(0.36f, 0.34f, 0.34f, 1.f));
        f.cameraPos = glm::vec4(plan.cameraPos, 1.f);
        f.fogColor = ToVec4(plan.drawSky ? plan.skyHorizon : plan.background);
        f.fogParams = glm::vec4(plan.fogStart, plan.fog ? 1.f / (fogEnd - plan.fogStart) : 0.f, 0.f, 0.f);
        f.skyTop = ToVec4(skyTop);
        f.skyHorizon = ToVec4(plan.skyHorizon);
    }

    /// What to draw: the drawables of the active objects (none without a camera). Meshes wholly
    /// outside the view are left out of the picture, though they may still cast a shadow into it.
    void CollectAndCull(FramePlan& plan, Scene& scene) {
        drawables.clear();
        items.clear();
        opaque.clear();
        blended.clear();
        for (auto* list : {&stillCasters, &movingCasters}) list->clear();
        stillKeys.clear();
        movingKeys.clear();
        sprites.Clear();
        if (plan.camera)
            for (size_t i = 0; i < scene.RootCount(); ++i) Collect(scene.RootAt(i));
        for (Drawable* d : drawables) {
            switch (d->Kind()) {
                case DrawableKind::MESH: AddMeshItem(*static_cast<MeshRenderer*>(d), false, plan.cameraPos); break;
                case DrawableKind::TUBE: AddMeshItem(*static_cast<MeshRenderer*>(d), true, plan.cameraPos); break;
                case DrawableKind::PARTICLES:
                    sprites.AddParticles(*static_cast<ParticleSystem*>(d), plan.cameraRight, plan.cameraUp);
                    break;
                case DrawableKind::LINE: sprites.AddLine(*static_cast<LineRenderer*>(d), plan.cameraPos); break;
                case DrawableKind::TEXT: sprites.AddText(*static_cast<TextMesh*>(d)); break;
            }
        }
        Frustum frustum;
        frustum.From(frame.viewProj);
        for (MeshItem& item : items) {
            if (!frustum.Overlaps(item.centre, item.extent)) {
                ++plan.stats.culled;
                continue;
            }
            plan.stats.coarser += item.drawMesh != item.mesh;
            if (item.color.a < 0.999f) blended.push_back(&item);
            else opaque.push_back(&item);
            if (item.receiveShadows && item.material->shading == Shading::LIT) {
                plan.receiversMin = glm::min(plan.receiversMin, item.centre - item.extent);
                plan.receiversMax = glm::max(plan.receiversMax, item.centre + item.extent);
                plan.anyReceiver = true;
            }
        }
    }

    /// The shadow maps' plan: an orthographic view along the light over the part of the course
    /// the camera sees, kept while the view stays inside it and otherwise made afresh in whole
    /// steps and whole texels (so edges do not crawl), holding every caster above that part; the
    /// casters split into still and moving; the frame's shadow uniforms.
    void PlanShadows(FramePlan& plan) {
        const Light* light = plan.light;
        plan.shadows = plan.camera && light && light->shadows && plan.shadowsEnabled && plan.anyReceiver;
        plan.softShadows = plan.shadows && light->shadowSoftness > 0.f;
        if (plan.shadows) plan.shadows = FitShadowMaps(plan);
        FrameUniforms& f = frame;
        if (plan.shadows) {
            SplitCasters();
            MarkOwnShadowOnly(plan, SetShadowUniforms(plan));
        } else {
            f.lightViewProj = Matrix4(1.f);
            f.shadowMatrix = Matrix4(1.f);
            f.shadowParams = glm::vec4(0.f);
            f.shadowBias = glm::vec4(0.f);
        }
        f.lightDir = glm::vec4(plan.toLight, plan.shadows ? 1.f : 0.f);
    }

    /// Sizes the maps, fits and holds `box`, and gives every mesh its box in light space. False
    /// when no receiver in view can show a shadow.
    bool FitShadowMaps(const FramePlan& plan) {
        const Light& light = *plan.light;
        EnsureShadowMaps(light.shadowResolution);
        const Matrix4 lightView = LightSpace(light.Direction());
        Vector3 boxMin(0.f), boxMax(0.f);
        if (!FitShadowBox(frame.invViewProj, plan.cameraPos, plan.cameraFar, std::max(1.f, light.shadowDistance),
                          plan.receiversMin, plan.receiversMax, lightView, boxMin, boxMax))
            return false;
        for (MeshItem& item : items) TransformBox(lightView, item.centre, item.extent, item.lightCentre, item.lightExtent);
        // The needed box reaches back towards the light over every caster above it.
        for (const MeshItem& item : items) {
            const Vector3 &c = item.lightCentre, &e = item.lightExtent;
            if (Casts(item) && CastsInto(c, e, boxMin, boxMax)) boxMax.z = std::max(boxMax.z, c.z + e.z);
        }
        HoldShadowBox(box, shadowSize, lightView, boxMin, boxMax);
        return true;
    }

    /// The casters over the kept box: those that kept still for a while go into the cached map,
    /// the others are drawn over a copy of it every frame they change.
    void SplitCasters() {
        for (MeshItem& item : items) {
            if (!Casts(item) || !CastsInto(item.lightCentre, item.lightExtent, box.min, box.max)) continue;
            const CasterKey key{item.mesh, item.mesh->Version(), item.model, item.doubleSided};
            MeshRenderer::CasterHistory& h = item.source->casterHistory;
            if (h.key == key) h.stillFrames = std::min(h.stillFrames + 1, SETTLE_FRAMES);
            else h = {key, 0};
            const bool isStill = h.stillFrames >= SETTLE_FRAMES;
            (isStill ? stillCasters : movingCasters).push_back(&item);
            (isStill ? stillKeys : movingKeys).push_back(key);
        }
    }

    /// The light's view and projection over `box`, the map's strength, filter and bias. Returns
    /// how far (world units) a lookup reaches from its surface, offset and filter included.
    float SetShadowUniforms(const FramePlan& plan) {
        const Light& light = *plan.light;
        FrameUniforms& f = frame;
        const ShadowBox& b = box;
        const float size = static_cast<float>(shadowSize);
        const float hx = (b.max.x - b.min.x) * 0.5f, hy = (b.max.y - b.min.y) * 0.5f;
        // The view looks down -z: near and far are distances along it, with a unit of slack.
        const float nearPlane = -b.max.z - 1.f, farPlane = -b.min.z + 1.f;
        Matrix4 lightProj = glm::ortho(b.min.x, b.max.x, b.min.y, b.max.y, nearPlane, farPlane);
        f.lightViewProj = lightProj * b.lightView;
        const Matrix4 toTexture = glm::translate(Matrix4(1.f), Vector3(0.5f)) * glm::scale(Matrix4(1.f), Vector3(0.5f));
        f.shadowMatrix = toTexture * f.lightViewProj;
        const float softness = std::max(0.f, light.shadowSoftness);
        f.shadowParams = glm::vec4(math::Clamp01(light.shadowStrength), 1.f / size, softness, 0.f);
        // The bias is given in world units along the light; the map stores depth over the box.
        // The lookup moves off the surface by a little more than the filter reaches.
        const float texelWorld = 2.f * std::max(hx, hy) / size;
        const float reachTexels = plan.softShadows ? 1.f + softness * 1.6f : 0.5f;
        f.shadowBias = glm::vec4(std::max(0.f, light.shadowBias) / (farPlane - nearPlane),
                                 texelWorld * (0.5f + reachTexels), 0.f, 0.f);
        return texelWorld * (2.f + 2.f * reachTexels);
    }

    /// A lookup costs a lot on a software rasteriser. A convex receiver that no other caster's
    /// shadow can reach (beside all of them in the light's view, or nearer the light) could only
    /// shadow its own far side, where the sun's light is already gone (the wrapped diffuse fades
    /// out past the edge, and the map's bias keeps the faint band there lit): it is drawn without
    /// the map. `reach` allows for the lookup's offset along the normal and its filter.
    void MarkOwnShadowOnly(FramePlan& plan, float reach) {
        for (auto* list : {&opaque, &blended})
            for (MeshItem* item : *list) {
                if (!item->receiveShadows || item->material->shading != Shading::LIT || item->rope ||
                    item->doubleSided || !item->mesh->IsSingleConvexShape())
                    continue;
                const Vector3 grown = item->lightExtent + Vector3(reach, reach, 0.f);
                auto reaches = [&](const MeshItem* caster) {
                    return caster != item && CastsInto(caster->lightCentre, caster->lightExtent,
                                                       item->lightCentre - grown, item->lightCentre + grown);
                };
                item->ownShadowOnly = std::none_of(stillCasters.begin(), stillCasters.end(), reaches) &&
                                      std::none_of(movingCasters.begin(), movingCasters.end(), reaches);
                plan.stats.ownShadowOnly += item->ownShadowOnly;
            }
    }

    void UploadFrameUniforms() {
        glBindBufferBase(GL_UNIFORM_BUFFER, FRAME_BINDING, frameUbo);
        glBindBufferBase(GL_UNIFORM_BUFFER, MATERIAL_BINDING, materialUbo);
        glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUniforms), &frame);
    }

    /// Each drawn mesh's program: shadows only where the map has them, fog only past its start,
    /// no alpha to carry for `opaque` meshes. Only the program chosen is built.
    void ChooseVariant(const FramePlan& plan, MeshItem& item, bool opaque) {
        int v = WantedVariant(plan, item, false);
        if (opaque && MeshProgram(v | VARIANT_OPAQUE)) v |= VARIANT_OPAQUE;
        else if (!MeshProgram(v)) v = item.rope ? VARIANT_ROPE | VARIANT_DOUBLE_SIDED : 0;
        if (!MeshProgram(v)) v = VARIANT_OPAQUE;  // Build() checked it
        item.variant = v;
    }

    /// The picture's meshes in drawing order (see OpaqueOrder) and in instanced groups, with
    /// their instance records written.
    void SortAndGroup(const FramePlan& plan) {
        for (MeshItem* item : opaque) ChooseVariant(plan, *item, true);
        for (MeshItem* item : blended) ChooseVariant(plan, *item, false);
        std::sort(opaque.begin(), opaque.end(), OpaqueOrder);
        std::sort(blended.begin(), blended.end(), BlendedOrder);
        instances.Clear();
        MakeGroups(opaque, false, opaqueGroups);
        std::sort(opaqueGroups.begin(), opaqueGroups.end(), OpaqueGroupOrder);
        instances.Write(opaque, opaqueGroups);
        blendedGroups.clear();
        for (std::uint32_t i = 0; i < blended.size(); ++i) blendedGroups.push_back({i, 1, 0, blended[i]->depth, 0});
        instances.Write(blended, blendedGroups);
    }

    /// Which shadow map is redrawn (only when what it holds changed), and the groups and
    /// instance records of its casters.
    void GroupCasters(FramePlan& plan) {
        if (!plan.shadows) return;
        plan.drawStill = !(stillValid && stillKeys == lastStill && frame.lightViewProj == lastLightViewProj);
        plan.drawLive = plan.drawStill || !(liveValid && movingKeys == lastMoving);
        stillGroups.clear();
        movingGroups.clear();
        if (plan.drawStill) {
            std::sort(stillCasters.begin(), stillCasters.end(), CasterOrder);
            MakeGroups(stillCasters, true, stillGroups);
            instances.Write(stillCasters, stillGroups);
        }
        if (plan.drawLive) {
            std::sort(movingCasters.begin(), movingCasters.end(), CasterOrder);
            MakeGroups(movingCasters, true, movingGroups);
            instances.Write(movingCasters, movingGroups);
        }
    }

    // The shadow pass is two steps: the cached map of the still casters (redrawn when it changed)
    // copied into the live map, then the moving casters over the copy. Only the sides facing the
    // light can be nearest to it in a closed mesh; the others are skipped (half the triangles).
    // Open meshes (double-sided) put both sides in. Far sides alone would need no bias, but lose
    // the shadows of thin things lying on the ground, such as cables.
    void BeginCasters() {
        glViewport(0, 0, shadowSize, shadowSize);
        glFrontFace(GL_CCW);  // the light's view, unlike the camera's, is not mirrored
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.f, 2.f);
        glUseProgram(DepthProgram().id);
        // The casters stay out of the outermost ring of texels, which keeps the far depth of the
        // clear (and reaches the live map through the copy): lookups past the box read it as lit.
        glScissor(SHADOW_EDGE, SHADOW_EDGE, shadowSize - 2 * SHADOW_EDGE, shadowSize - 2 * SHADOW_EDGE);
        glEnable(GL_SCISSOR_TEST);
    }
    void EndCasters() {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    /// The still casters' map, when it changed, copied into the live map.
    void CopyStillCasters(FramePlan& plan) {
        if (!plan.drawLive) return;
        if (plan.drawStill) {
            glBindFramebuffer(GL_FRAMEBUFFER, still.fbo);
            glClear(GL_DEPTH_BUFFER_BIT);  // before the scissor: the edge ring must be cleared too
            BeginCasters();
            DrawCasters(stillCasters, stillGroups, plan.stats);
            EndCasters();
            stillKeys.swap(lastStill);
            lastLightViewProj = frame.lightViewProj;
            stillValid = true;
            plan.stats.stillShadowsDrawn = true;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, still.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, live.fbo);
        glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }

    void DrawMovingCasters(FramePlan& plan) {
        if (!plan.drawLive) return;
        BeginCasters();
        glBindFramebuffer(GL_FRAMEBUFFER, live.fbo);
        DrawCasters(movingCasters, movingGroups, plan.stats);
        EndCasters();
        movingKeys.swap(lastMoving);
        liveValid = true;
        plan.stats.shadowMapDrawn = true;
    }

    /// The shadow pass, before the picture. A GPU gets all of it (a tiled mobile GPU would
    /// otherwise store and reload the half-drawn picture). A CPU rasteriser gets the moving
    /// casters later (see DrawOpaque). The copy comes before them all: it is done on the CPU, and
    /// would wait for every part in flight that has the live map bound.
    void DrawShadowPass(FramePlan& plan) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        CopyStillCasters(plan);
        if (!plan.MapFreeFirst()) DrawMovingCasters(plan);
    }

    /// Back to the picture (the shadow pass, or making its texture, bound another framebuffer).
    /// The view mirrors z (the camera looks along +z with +x to the right), which turns
    /// counter-clockwise triangles clockwise on screen: front faces are clockwise.
    void BeginPicture(FramePlan& plan) {
        plan.device.BeginFrame();
        glViewport(0, 0, plan.width, plan.height);
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
    }

    /// The background. The sky's gradient is drawn (by DrawSky) only in the rows of cells that
    /// reach above the horizon; the clear gives the rest its flat horizon colour. Where the rows
    /// cover the whole picture, only depth is cleared.
    void ClearPicture(FramePlan& plan) {
        if (plan.drawSky) SkyRows(frame.invViewProj, plan.cameraPos, plan.skyFirst, plan.skyRows);
        const Color clearColor = plan.drawSky ? plan.skyHorizon : plan.background;
        glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.f);
        glClear(plan.skyRows == shaders::SKY_ROWS ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    /// The sky is drawn after the opaque meshes, at the far plane, so the depth test skips every
    /// pixel they cover (a full-screen pass costs a lot on a software rasteriser).
    void DrawSky(FramePlan& plan) {
        if (plan.skyRows == 0) return;
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(SkyProgram().id);
        drawn[JOB_SKY] = true;
        glBindVertexArray(emptyVao);
        constexpr int ROW_VERTICES = shaders::SKY_COLUMNS * 6;
        glDrawArrays(GL_TRIANGLES, plan.skyFirst * ROW_VERTICES, plan.skyRows * ROW_VERTICES);
        ++plan.stats.drawCalls;
        plan.stats.skyRows = plan.skyRows;
        glDepthMask(GL_TRUE);
    }

    /// Draws `groups` of `list` into the picture, each with its program; on a CPU rasteriser the
    /// GL is flushed every SubmitTriangles() triangles.
    void DrawMeshes(FramePlan& plan, const std::vector<MeshItem*>& list, std::span<const DrawGroup> groups) {
        RenderStats& s = plan.stats;
        const Program* bound = nullptr;
        int cull = -1;
        for (const DrawGroup& g : groups) {
            const MeshItem& item = *list[g.first];
            const Program* p = MeshProgram(item.variant);
            drawn[item.variant] = true;
            if (p != bound) {
                glUseProgram(p->id);
                bound = p;
            }
            gl::SetCulling(cull, item.doubleSided);
            // A program with inputs of its own (the rope's points) reads them from the material;
            // MakeGroups gives such a mesh a draw of its own.
            if (!p->parameters.Empty()) p->parameters.Set(*item.material, materialUbo);
            UploadMesh(*item.drawMesh, instances);
            glBindVertexArray(item.drawMesh->Gpu().vao);
            instances.Bind(g.firstInstance);
            const GLsizei count = static_cast<GLsizei>(item.drawMesh->Indices().size());
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
            ++s.drawCalls;
            const int triangles = count / 3 * static_cast<int>(g.count);
            s.meshes += static_cast<int>(g.count);
            s.triangles += triangles;
            plan.sinceFlush += triangles;
            if (plan.submitTriangles > 0 && plan.sinceFlush >= plan.submitTriangles) {
                glFlush();
                ++s.flushes;
                plan.sinceFlush = 0;
            }
        }
    }

    /// The opaque meshes: first those that do not look up the shadow map, then (on a CPU
    /// rasteriser, once the moving casters are in the map) those that do.
    void DrawOpaque(FramePlan& plan) {
        const auto firstMapped = std::find_if(opaqueGroups.begin(), opaqueGroups.end(),
                                              [](const DrawGroup& g) { return LooksUpShadowMap(g.variant); });
        const auto split = static_cast<size_t>(firstMapped - opaqueGroups.begin());
        const bool castersBetween = plan.MapFreeFirst() && plan.drawLive;
        if (castersBetween) {
            // Not bound while the map is drawn (a part that has it bound would hold the drawing up).
            glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        DrawMeshes(plan, opaque, std::span(opaqueGroups).first(split));
        if (castersBetween) {
            DrawMovingCasters(plan);
            BeginPicture(plan);
        }
        glActiveTexture(GL_TEXTURE0 + SHADOW_UNIT);
        glBindTexture(GL_TEXTURE_2D, live.texture);
        DrawMeshes(plan, opaque, std::span(opaqueGroups).subspan(split));
    }

    void DrawBlended(FramePlan& plan) {
        if (blended.empty()) return;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawMeshes(plan, blended, blendedGroups);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    /// Everything this frame hands to the GL that shapes its picture of the meshes, into the
    /// kept picture's key (see KeptPicture): the size, the background, the frame's uniforms,
    /// every draw with its mesh and program, the instance records. A shadow map redrawn this
    /// frame is not in it, so such a frame is never kept.
    void WritePictureKey(const FramePlan& plan) {
        kept.BeginKey();
        if (plan.drawStill || plan.drawLive) kept.Unkeepable();
        const int view[4] = {plan.width, plan.height, plan.camera != nullptr, plan.drawSky};
        kept.Add(std::span<const int>(view));
        kept.Add(plan.drawSky ? plan.skyHorizon : plan.background);
        kept.Add(frame);
        for (const auto* list : {&opaque, &blended})
            for (const MeshItem* item : *list) {
                const std::uint64_t mesh[4] = {reinterpret_cast<std::uintptr_t>(item->drawMesh), item->drawMesh->Version(),
                                               static_cast<std::uint64_t>(item->variant),
                                               std::uint64_t{item->doubleSided} | std::uint64_t{item->rope} << 1};
                kept.Add(std::span<const std::uint64_t>(mesh));
                // The rope's points are its material's parameters.
                if (item->rope) {
                    const std::uint64_t points[2] = {reinterpret_cast<std::uintptr_t>(item->material),
                                                     item->material->PropertyVersion()};
                    kept.Add(std::span<const std::uint64_t>(points));
                }
            }
        for (const auto* groups : {&opaqueGroups, &blendedGroups})
            for (const DrawGroup& g : *groups) {
                const std::uint32_t draw[3] = {g.first, g.count, g.firstInstance};
                kept.Add(std::span<const std::uint32_t>(draw));
            }
        // The picture's records come first; the shadow casters' after them.
        const std::vector<InstanceData>& records = instances.Records();
        kept.Add(std::span(records).first(std::min(records.size(), opaque.size() + blended.size())));
    }

    /// The kept picture of the meshes instead of drawing them again.
    void PutBackMeshes(FramePlan& plan) {
        BeginPicture(plan);
        glDepthMask(GL_TRUE);
        kept.PutBack();
        RenderStats& s = plan.stats;
        s.meshes = keptStats.meshes;
        s.triangles = keptStats.triangles;
        s.skyRows = keptStats.skyRows;
        s.pictureReused = true;
    }

    /// Particles, line segments and text: camera-facing quads from one streamed buffer, a draw a
    /// batch.
    void DrawSprites(FramePlan& plan) {
        if (sprites.Batches().empty()) return;
        UploadSprites();
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(spriteVao);
        glActiveTexture(GL_TEXTURE0 + TEXTURE_UNIT);
        const Program* bound = nullptr;
        for (const SpriteBatch& b : sprites.Batches()) {
            const Program* p = &SpriteProgram(static_cast<int>(b.fill));
            drawn[JOB_SPRITE + static_cast<int>(b.fill)] = true;
            if (p != bound) {
                glUseProgram(p->id);
                bound = p;
            }
            if (b.fill == SpriteFill::GLYPHS) glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
            ++plan.stats.drawCalls;
            plan.stats.sprites += static_cast<int>(b.quadCount);
            plan.stats.triangles += static_cast<int>(b.quadCount) * 2;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
};

Renderer::Renderer(Scene& s, GraphicsDevice& d) : scene(s), device(d), impl(std::make_unique<Impl>()) {
    scene.AddSystem(this);
    submitTriangles = device.RendersOnCpu() ? SUBMIT_TRIANGLES : 0;
}

Renderer::~Renderer() { scene.RemoveSystem(this); }

bool Renderer::Ready() const { return device.HasGl() && impl->built && !impl->failed; }

int Renderer::ProgramsLeftToPrepare() const {
    int left = impl->JobsLeft();
    for (const RenderOverlay* overlay : overlays) left += overlay->ProgramsLeft();
    return left;
}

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

int Renderer::PreparePrograms(std::span<const SceneObject* const> templates) {
    if (!device.HasGl()) return 0;
    Impl& r = *impl;
    if (r.built && r.generation != GraphicsDevice::Generation()) return 0;
    if (!r.built) r.Build(device.IsEs());
    if (r.failed) return 0;
    const int prepared = r.Prepare(scene, templates, shadowsEnabled);
    r.programsBuilt = 0;
    r.pictureSincePrepare = false;
    for (RenderOverlay* overlay : overlays) overlay->QueuePrograms();
    return prepared;
}

void Renderer::FadeInWhenReady() {
    if (!device.HasGl()) return;
    impl->reveal = Impl::Reveal::HELD;
    impl->heldPictures = 0;
}

bool Renderer::FadingIn() const { return impl->reveal != Impl::Reveal::SHOWN; }

void Renderer::ShowViewNow() {
    if (impl->reveal != Impl::Reveal::SHOWN) impl->reveal = Impl::Reveal::AT_ONCE;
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

    // The first picture after PreparePrograms builds what it shows; the rest of what was queued
    // is made ready a little at a time before the pictures after it. The specks drawn for it are
    // wiped by this picture's clear. The overlays' programs come first: they are drawn in every
    // picture, with a stand-in until they are ready.
    int preparedLater = 0;
    if (r.reveal == Impl::Reveal::SHOWN && r.pictureSincePrepare) {
        const int builtBefore = r.programsBuilt;
        for (RenderOverlay* overlay : overlays)
            if (preparedLater < LATER_PROGRAMS_PER_PICTURE && overlay->ProgramsLeft() > 0) {
                overlay->PrepareNextProgram(device);
                ++preparedLater;
            }
        if (preparedLater < LATER_PROGRAMS_PER_PICTURE && !r.laterJobs.empty())
            preparedLater += r.PrepareLater(device, LATER_PROGRAMS_PER_PICTURE - preparedLater);
        r.programsBuilt = builtBefore;
    }
    r.pictureSincePrepare = true;

    Camera* view = camera ? camera : Camera::MainIn(&scene);
    const Light* light = Light::FirstIn(&scene);
    if (r.reveal == Impl::Reveal::AT_ONCE) {
        // A race begins: it must not start on the backdrop, nor wait for programs in its first
        // frames. Everything still queued is made ready now, the overlays' too, then the view
        // shows unveiled. The specks upload a view of their own, so the picture is planned
        // afresh after them.
        const int builtBefore = r.programsBuilt;
        FramePlan look(device, shadowsEnabled, submitTriangles);
        r.PlanView(look, view, light);
        r.CollectAndCull(look, scene);
        r.PlanShadows(look);
        r.BeginSpecks(device);
        for (int job; (job = r.FirstJobNotReady(look)) >= 0 && job != Impl::JOB_VEIL; ++preparedLater) r.DrawJobSpeck(device, job);
        r.EndSpecks();
        preparedLater += r.PrepareLater(device, static_cast<int>(r.laterJobs.size()));
        for (RenderOverlay* overlay : overlays)
            for (; overlay->ProgramsLeft() > 0; ++preparedLater) overlay->PrepareNextProgram(device);
        r.programsBuilt = builtBefore;
        r.reveal = Impl::Reveal::SHOWN;
    }

    device.BeginFrame();
    FramePlan plan(device, shadowsEnabled, submitTriangles);
    r.PlanView(plan, view, light);
    r.CollectAndCull(plan, scene);
    r.PlanShadows(plan);
    auto finish = [&] {
        plan.stats.programsBuilt = r.programsBuilt;
        plan.stats.programsPrepared = preparedLater;
        r.programsBuilt = 0;
        plan.stats.frames = stats.frames;
        stats = plan.stats;
        return true;
    };
    if (r.reveal == Impl::Reveal::HELD) {
        // The first held picture builds nothing; each after it makes one of the view's programs
        // ready, until none is left and the view fades in.
        if (const int job = r.FirstJobNotReady(plan); job >= 0) {
            if (r.heldPictures++ > 0) {
                const int builtBefore = r.programsBuilt;
                r.BeginSpecks(device);
                r.DrawJobSpeck(device, job);
                r.EndSpecks();
                r.programsBuilt = builtBefore;
                preparedLater = 1;
            }
            r.DrawBackdrop(plan);
            plan.stats.heldBack = true;
            return finish();
        }
        r.reveal = Impl::Reveal::FADING;
        r.fadedPictures = 0;
    }
    r.UploadFrameUniforms();
    r.SortAndGroup(plan);
    r.GroupCasters(plan);
    r.WritePictureKey(plan);
    // A still view: the second frame drawn from the same things keeps its meshes, the frames
    // after it put them back, and each draws its sprites over them.
    const bool putBack = r.kept.CanPutBack(plan.width, plan.height);
    const bool keep = !putBack && r.kept.ShouldKeep();
    if (putBack) {
        r.PutBackMeshes(plan);
    } else {
        r.instances.Upload();
        r.DrawShadowPass(plan);
        r.BeginPicture(plan);
        r.ClearPicture(plan);
        if (plan.camera) {
            r.DrawOpaque(plan);
            r.DrawSky(plan);
            r.DrawBlended(plan);
        } else {
            r.DrawSky(plan);  // no camera: the default sky alone
        }
        if (keep) {
            r.kept.Keep(plan.width, plan.height, r.es);
            r.keptStats = plan.stats;
        }
    }
    if (plan.camera) r.DrawSprites(plan);
    if (r.reveal == Impl::Reveal::FADING) {
        // Eased out: the view comes quickly out of the backdrop and settles gently.
        const float t = static_cast<float>(++r.fadedPictures) / static_cast<float>(FADE_IN_PICTURES + 1);
        Color veil = Impl::Backdrop(plan);
        veil.a = (1.f - t) * (1.f - t);
        r.DrawVeil(veil);
        plan.stats.veil = veil.a;
        if (r.fadedPictures >= FADE_IN_PICTURES) r.reveal = Impl::Reveal::SHOWN;
    }
    glBindVertexArray(0);
    r.kept.EndFrame(putBack || keep);
    plan.stats.drawCalls += plan.stats.shadowDraws;
    return finish();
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
