/*
 * Prepares the geometry and materials that mesh, tube and rope renderers hand over for drawing. A
 * tube is rebuilt on the CPU as triangles, with a second, lighter one for its shadow when it
 * follows a path. A rope keeps fixed triangles instead and puts its moving points into its private
 * material, which is also where its bounds are read from. Geometry edits end with MarkChanged,
 * once vertices and indices agree.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace engine {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Drawable(other), ColorAnimatable(other), mesh(other.mesh), castShadows(other.castShadows),
      receiveShadows(other.receiveShadows), tint(other.tint), sortingLayerName(other.sortingLayerName),
      sortingOrder(other.sortingOrder), material(other.material) {
    // A private material stays private: the copy gets its own copy of it.
    if (other.instance) {
        instance = std::make_unique<Material>(*other.instance);
        // The reference copied above still points at the other renderer's private material, so it
        // moves to the new copy; otherwise a change to one would show on both. If the other had
        // switched to a shared material since, that one stays in use.
        if (other.material.Get() == other.instance.get()) material = instance.get();
    }
}

MeshRenderer::~MeshRenderer() = default;

Material* MeshRenderer::InstanceMaterial() {
    Material* current = material.Get();
    // Once SetSharedMaterial has switched to another material the two differ, and the code below
    // copies that one and destroys the old private copy. Pointers returned before the switch are
    // then dangling.
    if (instance && current == instance.get()) return current;
    instance = std::make_unique<Material>(current ? *current : Material::Default());
    material = instance.get();
    return instance.get();
}

bool MeshRenderer::DrawnBounds(Vector3& min, Vector3& max) const {
    const Mesh* m = DrawnMesh();
    if (!m) return false;
    min = m->BoundsMin();
    max = m->BoundsMax();
    return true;
}

bool TubeRenderer::SetMesh(std::span<const Vector3> positions, std::span<const Vector3> normals,
                           std::span<const std::uint32_t> indices) {
    auto& vs = tube.EditVertices();
    auto& is = tube.EditIndices();
    bool ok = positions.size() == normals.size() && indices.size() % 3 == 0;
    // Stops at the first bad index: with 4 positions, 3 passes and 4 fails. Nothing has been
    // written to the tube yet.
    for (size_t i = 0; ok && i < indices.size(); ++i) ok = indices[i] < positions.size();
    if (!ok) {
        Log::Error("Tube mesh of {} rejected: {} positions, {} normals, {} indices (need one normal per position, "
                   "whole triangles, indices in range)", Name(), positions.size(), normals.size(), indices.size());
        vs.clear();
        is.clear();
        tube.MarkChanged();
        laidAlongPath = false;
        return false;
    }
    vs.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        vs[i].position = positions[i];
        vs[i].normal = normals[i];
        vs[i].color = Color();
    }
    is.assign(indices.begin(), indices.end());
    tube.MarkChanged();
    // Makes CasterMesh return this tube, not the shadow tube left by an earlier SetPath.
    laidAlongPath = false;
    return true;
}

void TubeRenderer::SetPath(std::span<const Vector3> points, float radius, int sides) {
    tube.EditVertices().clear();
    tube.EditIndices().clear();
    mesh_builder::AppendTube(tube, points, radius * thicknessScale, sides, Color());
    tube.MarkChanged();
    shadowPath.clear();
    for (size_t i = 0; i < points.size(); i += 2) shadowPath.push_back(points[i]);
    // With an even count the loop misses the last point, and the shadow would end short of the
    // cable: 6 points give 0, 2, 4 and then 5, while 5 points already end on 4.
    if (points.size() % 2 == 0 && !points.empty()) shadowPath.push_back(points.back());
    shadowTube.EditVertices().clear();
    shadowTube.EditIndices().clear();
    // 12 sides become 6 and 8 become 4; fewer than 8 stay as they are.
    mesh_builder::AppendTube(shadowTube, shadowPath, radius * thicknessScale, sides >= 8 ? sides / 2 : sides, Color());
    shadowTube.MarkChanged();
    laidAlongPath = true;
}

VerletRopeRenderer::VerletRopeRenderer() : MeshRenderer(DrawableKind::MESH) { castShadows = false; }

VerletRopeRenderer::VerletRopeRenderer(const VerletRopeRenderer& other)
    : MeshRenderer(other), ropeMesh(other.ropeMesh), nodeCount(other.nodeCount) {}

void VerletRopeRenderer::OnCreate() { RopeMaterial().doubleSided = true; }

Material& VerletRopeRenderer::RopeMaterial() {
    Material& m = *InstanceMaterial();
    m.shader = ShaderKind::VERLET_ROPE;
    // Set only when absent, so a width from SetWidth survives the later calls that SetPoints makes
    // here.
    if (!m.FindParameter(shaders::ROPE_WIDTH)) m.SetFloat(shaders::ROPE_WIDTH, DEFAULT_WIDTH);
    return m;
}

void VerletRopeRenderer::BuildRopeMesh(Mesh& target, int count) {
    auto& vs = target.EditVertices();
    auto& is = target.EditIndices();
    vs.assign(static_cast<size_t>(std::max(0, count)) * 8, MeshVertex{});
    is.clear();
    is.reserve(static_cast<size_t>(std::max(0, count)) * 12);
    for (int i = 0; i < count; ++i) {
        std::uint32_t a = static_cast<std::uint32_t>(8 * i);
        // Two quads from the node's own eight vertices, split along a to a + 1 and a + 4 to a + 7.
        // Node 2 starts at 16, so its ribbons use 16-19 and 20-23.
        const std::uint32_t tris[12] = {a, a + 1, a + 2, a, a + 3, a + 1, a + 4, a + 7, a + 6, a + 4, a + 5, a + 7};
        is.insert(is.end(), tris, tris + 12);
    }
    target.MarkChanged();
}

void VerletRopeRenderer::SetPoints(std::span<const Vector4> points) {
    int count = static_cast<int>(std::min<size_t>(points.size(), MAX_POINTS));
    if (count != nodeCount) {
        nodeCount = count;
        BuildRopeMesh(ropeMesh, count);
    }
    Material& m = RopeMaterial();
    m.SetVectorArray(shaders::ROPE_POINTS, points.first(static_cast<size_t>(count)));
    m.SetFloat(shaders::ROPE_POINT_COUNT, static_cast<float>(count));
}

void VerletRopeRenderer::SetWidth(float width) { RopeMaterial().SetFloat(shaders::ROPE_WIDTH, width); }

bool VerletRopeRenderer::DrawnBounds(Vector3& min, Vector3& max) const {
    const Material* m = SharedMaterial();
    if (!m) return false;
    // Read through the shared material because RopeMaterial may create a copy, which a const query
    // must not do.
    std::span<const Vector4> points = m->GetVectorArray(shaders::ROPE_POINTS);
    const size_t n = std::min<size_t>(points.size(), MAX_POINTS);
    if (n == 0) return false;
    min = max = Vector3(points[0]);
    for (size_t i = 1; i < n; ++i) {
        min = glm::min(min, Vector3(points[i]));
        max = glm::max(max, Vector3(points[i]));
    }
    // The absolute value keeps a negative width from shrinking the box; a width of 0.025 adds
    // 0.0125 on each side.
    const Vector3 half(std::fabs(m->GetFloat(shaders::ROPE_WIDTH, DEFAULT_WIDTH)) * 0.5f);
    min -= half;
    max += half;
    return true;
}

}  // namespace engine
