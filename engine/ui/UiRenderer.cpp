#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Font.h"
#include "engine/render/GlHelpers.h"
#include "engine/render/Shader.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiWalk.h"

namespace engine::ui {

namespace {

const char* const UI_VS = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vShape = aShape;
    vFill = aFill;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are cut per pixel: a rounded rectangle (a circle is one with the full radius) from its
// signed distance, anti-aliased over one pixel; a radial fill by the angle around the centre.
// Each program does only what its batch needs (see Gl::ProgramFor): UI_TEXTURE samples the texture
// (plain quads take the colour alone), UI_ROUNDED and UI_RADIAL make the cuts.
const char* const UI_FS = R"(
uniform sampler2D uTexture;
in vec2 vUv;
in vec2 vLocal;
in vec4 vColor;
flat in vec4 vShape;
flat in vec4 vFill;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#ifdef UI_TEXTURE
    vec4 t = texture(uTexture, vUv);
    if (vShape.w > 0.5) c.a *= t.r; else c *= t;
#endif
#ifdef UI_ROUNDED
    float r = vShape.z;
    if (r > 0.0) {
        vec2 q = abs(vLocal) - (vShape.xy - vec2(r));
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
#endif
#ifdef UI_RADIAL
    if (vFill.x < 1.0) {
        float turn = 6.28318530718;
        float a = atan(vLocal.y, vLocal.x);
        float rel = vFill.z > 0.5 ? vFill.y - a : a - vFill.y;
        rel = mod(rel + 2.0 * turn, turn);
        if (rel > vFill.x * turn) discard;
    }
#endif
#ifndef UI_OPAQUE
    if (c.a <= 0.0) discard;
#endif
    fragColor = c;
}
)";

constexpr int PROGRAM_TEXTURE = 4;  // with UI_CUT_ROUNDED and UI_CUT_RADIAL: the program index bits
constexpr int PROGRAM_ALL = 7;      // samples and cuts: what any batch can be drawn with
// Opaque batches, drawn without blending by a program that never discards: a CPU rasteriser
// then writes their pixels without reading the picture under them, and a quad that covers whole
// tiles replaces what was drawn there before.
constexpr int PROGRAM_OPAQUE = 8;
constexpr int PROGRAM_COUNT = 9;

}  // namespace

struct UiRenderer::Gl {
    struct Program {
        GLuint id = 0;
        GLint screenLoc = -1;
        bool tried = false;
    };
    std::uint32_t generation = 0;
    bool built = false, failed = false;
    bool es = false;
    Program programs[PROGRAM_COUNT];  // by PROGRAM_TEXTURE | UiBatchCuts, or PROGRAM_OPAQUE; built on first use
    GLuint vao = 0, vbo = 0, ibo = 0, white = 0;
    size_t vertexCapacity = 0;  // vertices
    size_t quadCapacity = 0;    // quads with indices
    std::vector<std::uint32_t> indices;

    /// `all`: the program that does everything is the one checked up front.
    bool Ensure(bool es, bool all) {
        if (built && generation == GraphicsDevice::Generation()) return !failed;
        // A new device: the old objects died with the old context.
        *this = Gl{};
        generation = GraphicsDevice::Generation();
        built = true;
        this->es = es;
        // One program is checked up front (the others share its source); a batch whose own
        // program does not build falls back to the one that does everything.
        if (!ProgramFor(all ? PROGRAM_ALL : 0)) {
            failed = true;
            Log::Error("The UI program did not build; the user interface is not drawn");
            return false;
        }
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        const GLsizei stride = sizeof(UiVertex);
        gl::VertexAttribute(0, 2, GL_FLOAT, GL_FALSE, stride, offsetof(UiVertex, position));
        gl::VertexAttribute(1, 2, GL_FLOAT, GL_FALSE, stride, offsetof(UiVertex, uv));
        gl::VertexAttribute(2, 2, GL_FLOAT, GL_FALSE, stride, offsetof(UiVertex, local));
        gl::VertexAttribute(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offsetof(UiVertex, color));
        gl::VertexAttribute(4, 4, GL_FLOAT, GL_FALSE, stride, offsetof(UiVertex, shape));
        gl::VertexAttribute(5, 4, GL_FLOAT, GL_FALSE, stride, offsetof(UiVertex, fill));
        glBindVertexArray(0);

        const std::uint8_t px[4] = {255, 255, 255, 255};
        white = gl::MakeTexture(1, 1, GL_RGBA8, GL_RGBA, px, false);
        return true;
    }

    /// The program of `index` (PROGRAM_TEXTURE | UiBatchCuts, or PROGRAM_OPAQUE), built on first use; null when it
    /// does not build.
    const Program* ProgramFor(int index) {
        Program& p = programs[index];
        if (!p.tried) {
            p.tried = true;
            std::string defines;
            if (index & PROGRAM_TEXTURE) defines += "#define UI_TEXTURE 1\n";
            if (index & UI_CUT_ROUNDED) defines += "#define UI_ROUNDED 1\n";
            if (index & UI_CUT_RADIAL) defines += "#define UI_RADIAL 1\n";
            if (index == PROGRAM_OPAQUE) defines += "#define UI_OPAQUE 1\n";
            p.id = CompileProgram("ui", es, UI_VS, defines + UI_FS);
            if (p.id) {
                p.screenLoc = glGetUniformLocation(p.id, "uScreen");
                glUseProgram(p.id);
                glUniform1i(glGetUniformLocation(p.id, "uTexture"), 0);
            }
        }
        return p.id ? &p : nullptr;
    }
    bool Tried(int index) const { return programs[index].tried; }

    GLuint Resolve(const UiTextureKey& key) {
        switch (key.kind) {
            case UiTextureKey::Kind::WHITE: return white;
            case UiTextureKey::Kind::FONT:
                // The font's GPU copy is shared with the 3D renderer's text.
                return gl::FontTexture(*const_cast<Font*>(static_cast<const Font*>(key.source)));
            case UiTextureKey::Kind::SPRITE: {
                UiSprite& s = *const_cast<UiSprite*>(static_cast<const UiSprite*>(key.source));
                if (!s.texture || s.textureGeneration != GraphicsDevice::Generation()) {
                    s.texture = gl::MakeTexture(s.width, s.height, GL_RGBA8, GL_RGBA, s.rgba.data(), false);
                    s.textureGeneration = GraphicsDevice::Generation();
                }
                return s.texture;
            }
        }
        return white;
    }

    void Upload(const UiMeshBuilder& mesh) {
        const auto& v = mesh.Vertices();
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        gl::StreamUpload(GL_ARRAY_BUFFER, vertexCapacity, v.data(), v.size(), sizeof(UiVertex), GL_DYNAMIC_DRAW);
        gl::EnsureQuadIndices(ibo, mesh.QuadCount(), quadCapacity, indices);
    }
};

namespace {

/// The GL state the UI draws in, set for the lifetime of this object and put back after.
class UiDrawState {
public:
    explicit UiDrawState(const GraphicsDevice& device)
        : depth(glIsEnabled(GL_DEPTH_TEST)), cull(glIsEnabled(GL_CULL_FACE)), blend(glIsEnabled(GL_BLEND)) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, device.Width(), device.Height());
        glActiveTexture(GL_TEXTURE0);
    }
    ~UiDrawState() {
        glBindVertexArray(0);
        if (depth) glEnable(GL_DEPTH_TEST);
        if (cull) glEnable(GL_CULL_FACE);
        if (blend && !blending) glEnable(GL_BLEND);
        if (!blend && blending) glDisable(GL_BLEND);
    }
    UiDrawState(const UiDrawState&) = delete;
    UiDrawState& operator=(const UiDrawState&) = delete;

    void Blend(bool on) {
        if (on == blending) return;
        if (on) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        blending = on;
    }

private:
    GLboolean depth, cull, blend;
    bool blending = true;
};

}  // namespace

UiRenderer::UiRenderer(Scene& s, Renderer* r) : scene(s), renderer(r), glState(std::make_unique<Gl>()) {
    if (renderer) renderer->AddOverlay(this);
    else scene.AddSystem(this);
}

UiRenderer::~UiRenderer() {
    if (renderer) renderer->RemoveOverlay(this);
    else scene.RemoveSystem(this);
    // GL objects are left to the context when it is gone already; delete them while it lives.
    if (glState->built && !glState->failed && glState->generation == GraphicsDevice::Generation() && GraphicsDevice::CurrentGl()) {
        for (const Gl::Program& p : glState->programs)
            if (p.id) glDeleteProgram(p.id);
        glDeleteBuffers(1, &glState->vbo);
        glDeleteBuffers(1, &glState->ibo);
        glDeleteVertexArrays(1, &glState->vao);
        glDeleteTextures(1, &glState->white);
    }
}

void UiRenderer::OnRender() {
    if (GraphicsDevice* d = GraphicsDevice::CurrentGl()) Draw(*d);
}

void UiRenderer::BuildMesh(Vector2 screenPixels) {
    Canvas::SetScreenSize(screenPixels);
    mesh.Clear(screenPixels);
    detail::SortedRootCanvases(&scene, canvases);
    UiDrawContext context;
    context.realTime = Time::RealTime();
    for (Canvas* canvas : canvases) {
        detail::WalkCanvas(*canvas, [&](Graphic& g, const GroupState& state) {
            if (state.alpha <= 0.f) return;
            const Transform& t = g.GetTransform();
            context.toScreen = t.LocalToWorld();
            context.pixelsPerUnit = std::fabs(t.LossyScale().x);
            context.groupAlpha = state.alpha;
            g.BuildMesh(mesh, context);
        });
    }
}

bool UiRenderer::Draw(GraphicsDevice& device) {
    drawCalls = 0;
    BuildMesh(Vector2(static_cast<float>(device.Width()), static_cast<float>(device.Height())));
    if (!device.HasGl() || !glState->Ensure(device.IsEs(), queuePrograms)) return false;
    if (mesh.QuadCount() == 0) return true;
    glState->Upload(mesh);

    UiDrawState state(device);
    glBindVertexArray(glState->vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glState->ibo);
    const Gl::Program* bound = nullptr;
    for (const UiBatch& b : mesh.Batches()) {
        const int index = b.opaque ? PROGRAM_OPAQUE : (b.texture.kind == UiTextureKey::Kind::WHITE ? 0 : PROGRAM_TEXTURE) | b.cuts;
        const Gl::Program* p = nullptr;
        if (queuePrograms && !glState->Tried(index)) {
            if (std::find(waiting.begin(), waiting.end(), index) == waiting.end()) waiting.push_back(index);
        } else {
            p = glState->ProgramFor(index);
        }
        // The stand-in blends: at alpha 1 the picture is the same.
        state.Blend(!b.opaque || !p);
        if (!p) p = glState->ProgramFor(PROGRAM_ALL);
        if (!p) continue;
        if (p != bound) {
            glUseProgram(p->id);
            glUniform2f(p->screenLoc, static_cast<float>(device.Width()), static_cast<float>(device.Height()));
            bound = p;
        }
        glBindTexture(GL_TEXTURE_2D, glState->Resolve(b.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++drawCalls;
    }
    return true;
}

void UiRenderer::PrepareNextProgram(GraphicsDevice& device) {
    if (waiting.empty()) return;
    const int index = waiting.front();
    waiting.erase(waiting.begin());
    if (!device.HasGl() || !glState->Ensure(device.IsEs(), queuePrograms)) return;
    const Gl::Program* p = glState->ProgramFor(index);
    if (!p) return;
    // A quad of a pixel at the centre, see-through (the opaque program writes it, and the next
    // picture's clear wipes it), drawn in the state Draw gives the batch: the GL makes a
    // program's code for the state and the texture it first draws with.
    UiVertex corners[4] = {};
    const Vector2 centre(static_cast<float>(device.Width() / 2), static_cast<float>(device.Height() / 2));
    const Vector2 offsets[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    for (int i = 0; i < 4; ++i) {
        corners[i].position = centre + offsets[i];
        corners[i].shape = Vector4(0.5f, 0.5f, 0.f, 0.f);
        corners[i].fill = Vector4(1.f, 0.f, 0.f, 0.f);
    }
    glBindBuffer(GL_ARRAY_BUFFER, glState->vbo);
    gl::StreamUpload(GL_ARRAY_BUFFER, glState->vertexCapacity, corners, 4, sizeof(UiVertex), GL_DYNAMIC_DRAW);
    gl::EnsureQuadIndices(glState->ibo, 1, glState->quadCapacity, glState->indices);
    device.BeginFrame();
    UiDrawState state(device);
    state.Blend(index != PROGRAM_OPAQUE);
    glBindVertexArray(glState->vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glState->ibo);
    glUseProgram(p->id);
    glUniform2f(p->screenLoc, static_cast<float>(device.Width()), static_cast<float>(device.Height()));
    // Text is what the textured programs draw most.
    glBindTexture(GL_TEXTURE_2D, (index & PROGRAM_TEXTURE) ? gl::FontTexture(Font::Get(Font::DEFAULT_PATH)) : glState->white);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

}  // namespace engine::ui
