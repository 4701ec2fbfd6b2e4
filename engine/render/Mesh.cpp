/*
 * Turns a list of primitives into triangles and keeps the data derived from them in step. FromJson
 * and OnLoaded go through Build, which checks each primitive before mesh_builder appends it, while
 * SetData and Clear write the arrays directly. MarkChanged then takes a new version, recomputes
 * the bounds and drops the facts only Build can vouch for. Coarser and the renderer compare
 * versions to tell whether their copies are stale.
 */
#include "engine/render/Mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

namespace {
// Shapes made of segments around an axis: the ones a coarser version thins out.
bool IsRound(PrimitiveShape shape) { return shape != PrimitiveShape::BOX && shape != PrimitiveShape::PLANE; }
}  // namespace

// Handles are deleted only under the device generation that made them, since in a newer context
// the same numbers may name other objects. The struct is reset either way, so a second call
// deletes nothing.
void ReleaseMeshGpu(MeshGpu& gpu) {
    if (gpu.vao && GraphicsDevice::CurrentGl() && gpu.deviceGeneration == GraphicsDevice::Generation()) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    gpu = MeshGpu{};
}

// version, coarser and gpu keep their default initialisers: the copy gets a fresh version and owns
// no GL handles, so the two destructors never free the same buffers.
Mesh::Mesh(const Mesh& other)
    : Asset(other), primitives(other.primitives), vertices(other.vertices), indices(other.indices),
      boundsMin(other.boundsMin), boundsMax(other.boundsMax), singleConvexShape(other.singleConvexShape),
      roundSegments(other.roundSegments) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    primitives = other.primitives;
    vertices = other.vertices;
    indices = other.indices;
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    singleConvexShape = other.singleConvexShape;
    roundSegments = other.roundSegments;
    version = NextVersion();
    return *this;
}

Mesh::~Mesh() { ReleaseMeshGpu(gpu); }

void Mesh::SetData(std::span<const MeshVertex> v, std::span<const std::uint32_t> i) {
    vertices.assign(v.begin(), v.end());
    indices.assign(i.begin(), i.end());
    MarkChanged();
}

void Mesh::Clear() {
    vertices.clear();
    indices.clear();
    MarkChanged();
}

// Relaxed order is enough, as only uniqueness matters. Counting starts at 1, so the initial 0 of
// coarserOf and uploadedVersion matches no mesh.
std::uint64_t Mesh::NextVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Mesh::MarkChanged() {
    version = NextVersion();
    singleConvexShape = false;
    roundSegments = 0;
    if (vertices.empty()) {
        boundsMin = boundsMax = Vector3(0.f);
        return;
    }
    // Starting from a vertex rather than zero keeps the origin out of the bounds: heights 2 and 5
    // give 2..5, not 0..5.
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

bool Mesh::Build(std::string& error) {
    vertices.clear();
    indices.clear();
    for (size_t i = 0; i < primitives.size(); ++i) {
        const MeshPrimitive& p = primitives[i];
        int shape = static_cast<int>(p.shape);
        // The range check relies on CONE being the last shape. Unchecked, an unknown value would
        // fall through AppendPrimitive's switch and add nothing, with no error.
        if (shape < 0 || shape > static_cast<int>(PrimitiveShape::CONE)) {
            error = fmt::format("/primitives/{}/shape: unknown shape {}", i, shape);
            vertices.clear();
            indices.clear();
            MarkChanged();
            return false;
        }
        if (p.segments < 3 || p.segments > 128) {
            error = fmt::format("/primitives/{}/segments: {} is outside 3..128", i, p.segments);
            // Drops what earlier primitives appended, so a failed build leaves an empty mesh, not
            // half of one.
            vertices.clear();
            indices.clear();
            MarkChanged();
            return false;
        }
        mesh_builder::AppendPrimitive(*this, p);
    }
    MarkChanged();
    // Set after MarkChanged, which resets both facts. In the loop 0 means no round shape yet: a
    // box, a 16-segment cylinder and a 12-segment sphere give 12.
    singleConvexShape = primitives.size() == 1;
    for (const MeshPrimitive& p : primitives)
        if (IsRound(p.shape)) roundSegments = roundSegments ? std::min(roundSegments, p.segments) : p.segments;
    return true;
}

const Mesh* Mesh::Coarser() const {
    if (coarserOf == version) return coarser.get();  // made (or found impossible) since the last change
    coarser.reset();
    // Recorded before the work, so a null result is remembered too and not tried again on each
    // call.
    coarserOf = version;
    if (roundSegments == 0) return nullptr;  // not built from the primitives, or nothing round
    auto m = std::make_unique<Mesh>();
    m->primitives = primitives;
    bool thinner = false;
    for (MeshPrimitive& p : m->primitives) {
        if (!IsRound(p.shape)) continue;
        // Halves, but not below 6, and leaves smaller counts alone: 16 gives 8, 8 gives 6, while 6
        // and 5 stay, which ends the chain.
        const int segments = std::max(std::min(p.segments, COARSE_MIN_SEGMENTS), p.segments / 2);
        thinner = thinner || segments != p.segments;
        p.segments = segments;
    }
    if (!thinner) return nullptr;
    std::string error;
    if (!m->Build(error)) return nullptr;  // cannot happen: the primitives built before
    coarser = std::move(m);
    return coarser.get();
}

bool Mesh::OnLoaded(std::string& error) { return Build(error); }


bool Mesh::FromJson(const Json& j, Mesh& out, std::string& error) {
    out.primitives.clear();
    out.Clear();
    if (!j.is_object()) {
        error = "(root): expected an object with \"primitives\"";
        return false;
    }
    auto it = j.find("primitives");
    if (it == j.end() || !it->is_array()) {
        error = "/primitives: expected an array of primitives";
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_object()) {
            error = fmt::format("/primitives/{}: expected an object", i);
            return false;
        }
        if (!(*it)[i].contains("shape")) {
            error = fmt::format("/primitives/{}/shape: missing", i);
            return false;
        }
    }
    const Json& copy = j;
    std::vector<JsonError> errors;
    // Read into a separate mesh, so `out` stays empty until both the fields and the build have
    // succeeded.
    Mesh loaded;
    if (!ReadFields(copy, loaded, "", errors)) {
        error = errors.empty() ? "unreadable mesh" : errors.front().pointer + ": " + errors.front().message;
        return false;
    }
    if (!loaded.Build(error)) return false;
    out.primitives = std::move(loaded.primitives);
    out.vertices = std::move(loaded.vertices);
    out.indices = std::move(loaded.indices);
    out.MarkChanged();
    out.singleConvexShape = loaded.singleConvexShape;
    out.roundSegments = loaded.roundSegments;
    return true;
}

}  // namespace engine
