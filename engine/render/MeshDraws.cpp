#include "engine/render/MeshDraws.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/GlHelpers.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderGeometry.h"

namespace engine {

namespace {

// A mesh whose bounding sphere fills more of the view than this (the sine of half the angle it
// is seen under: 0.5 is 60 degrees) is a backdrop, such as a floor: it is drawn after the other
// opaque meshes, so the props standing on it hide its pixels before they are shaded.
constexpr float BACKDROP_SINE = 0.5f;

// A mesh is drawn with its coarser versions (Mesh::Coarser) while that moves its outline by no
// more than this many pixels: the round props far down a course cost a fraction of the triangles
// and look the same.
constexpr float COARSE_ERROR_PIXELS = 2.f;

}  // namespace

bool MakeMeshItem(const MeshRenderer& mr, const Material& m, bool tube, bool rope, const Vector3& cameraPos,
                  float pixelsPerUnit, MeshItem& item) {
    const Mesh* mesh = mr.DrawnMesh();
    if (!mesh || mesh->Indices().empty()) return false;
    item.source = &mr;
    item.material = &m;
    const Mesh* caster = mr.CasterMesh();
    item.mesh = caster && !caster->Indices().empty() ? caster : mesh;
    item.drawMesh = mesh;
    // Tubes and ropes are given in world coordinates: their object's placement is not applied.
    item.model = tube || rope ? Matrix4(1.f) : mr.GetTransform().LocalToWorld();
    item.color = Tint(m.color, mr.tint);
    item.castShadows = mr.castShadows;
    item.receiveShadows = mr.receiveShadows;
    item.rope = rope;
    item.doubleSided = m.doubleSided || rope;
    Vector3 lo(0.f), hi(0.f);
    if (!mr.DrawnBounds(lo, hi)) return false;
    TransformBox(item.model, (lo + hi) * 0.5f, (hi - lo) * 0.5f, item.centre, item.extent);
    item.depth = math::SqrMagnitude(item.centre - cameraPos);
    item.backdrop = math::SqrMagnitude(item.extent) > BACKDROP_SINE * BACKDROP_SINE * item.depth;
    // Small on screen: the coarsest version whose outline stays within COARSE_ERROR_PIXELS (a
    // circle of n segments falls short of its radius r by r (1 - cos(pi / n))).
    if (!rope && item.depth > 0.f) {
        const float radiusPixels = glm::length(item.extent) * pixelsPerUnit / std::sqrt(item.depth);
        for (const Mesh* c = mesh->Coarser(); c; c = c->Coarser()) {
            const float error = radiusPixels * (1.f - std::cos(math::PI / static_cast<float>(c->RoundSegments())));
            if (error > COARSE_ERROR_PIXELS) break;
            item.drawMesh = c;
        }
    }
    return true;
}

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

void InstanceBuffer::Create(size_t reserveRecords) {
    glGenBuffers(1, &vbo);
    capacity = 0;
    records.reserve(reserveRecords);
}

void InstanceBuffer::Free() {
    if (vbo) glDeleteBuffers(1, &vbo);
    vbo = 0;
    capacity = 0;
}

void InstanceBuffer::Write(const std::vector<MeshItem*>& list, std::vector<DrawGroup>& groups) {
    for (DrawGroup& g : groups) {
        g.firstInstance = static_cast<std::uint32_t>(records.size());
        for (std::uint32_t k = 0; k < g.count; ++k) {
            const MeshItem& item = *list[g.first + k];
            InstanceData d;
            d.model = item.model;
            const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(item.model)));
            for (int c = 0; c < 3; ++c) d.normal[c] = glm::vec4(n[c], 0.f);
            d.color = glm::vec4(item.color.r, item.color.g, item.color.b, item.color.a);
            d.material = glm::vec4(static_cast<float>(item.material->shading), item.material->emission, 0.f, 0.f);
            records.push_back(d);
        }
    }
}

void InstanceBuffer::Upload() {
    if (records.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::StreamUpload(GL_ARRAY_BUFFER, capacity, records.data(), records.size(), sizeof(InstanceData), GL_STREAM_DRAW);
}

void InstanceBuffer::Bind(std::uint32_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(FIRST_LOCATION + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(FIRST_LOCATION + 4 + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              at(offsetof(InstanceData, normal) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(FIRST_LOCATION + 7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          at(offsetof(InstanceData, color)));
    glVertexAttribPointer(FIRST_LOCATION + 8, 2, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          at(offsetof(InstanceData, material)));
}

void UploadMesh(const Mesh& mesh, const InstanceBuffer& instances) {
    MeshGpu& g = mesh.Gpu();
    if (g.deviceGeneration != GraphicsDevice::Generation()) g = MeshGpu{};  // made for an older context
    bool settle = false;
    if (!g.vao) {
        g.deviceGeneration = GraphicsDevice::Generation();
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        gl::VertexAttribute(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, position));
        gl::VertexAttribute(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        gl::VertexAttribute(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, color));
        // Placement and material come per instance; InstanceBuffer::Bind points them at a frame's
        // records before each draw.
        constexpr GLuint first = InstanceBuffer::FIRST_LOCATION;
        for (GLuint l = first; l < first + InstanceBuffer::LOCATIONS; ++l) {
            glEnableVertexAttribArray(l);
            glVertexAttribDivisor(l, 1);
        }
        instances.Bind(0);
        glBindVertexArray(0);
        settle = true;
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
    if (settle && !is.empty()) {
        // Mesa packs the instance attributes of a vertex array into one vertex buffer until the
        // array has been drawn a few times with them moved, then keeps them apart, and its CPU
        // rasteriser builds the vertex code of each program for each of the two layouts (tens
        // of milliseconds each time, and the second in the middle of a race). Draws of no
        // instance draw nothing but count: after them the array has the layout it keeps, so
        // the code made before the first frame is the code every frame uses.
        for (std::uint32_t k = 1; k <= InstanceBuffer::SETTLING_MOVES; ++k) {
            instances.Bind(k % 2);
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 0);
        }
        instances.Bind(0);
    }
    glBindVertexArray(0);
    g.uploadedVersion = mesh.Version();
}

}  // namespace engine
