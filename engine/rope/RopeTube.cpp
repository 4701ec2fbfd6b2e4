/*
 * Wraps a rope's active particles in a tube mesh: a ring of vertices around each particle, and two
 * triangles per side between neighbouring rings. After a frame the component finds the rope on its
 * own object, rebuilds the mesh from the solver's current positions and radii, and hands it to the
 * tube renderer there, if one exists. Each rebuild starts from an empty mesh, so particles added
 * or removed by the cursor need no tracking. The ends stay open.
 */
#include "engine/rope/RopeTube.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/rope/Rope.h"
#include "engine/rope/Solver.h"

namespace lumo {

namespace {
// Any unit vector perpendicular to `t`.
Vector3 Perpendicular(const Vector3& t) {
    // The axis must not be parallel to t, or the cross product would be zero and could not be
    // normalized. A vertical t therefore uses the X axis.
    Vector3 axis = std::fabs(t.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    return glm::normalize(glm::cross(t, axis));
}
}  // namespace

void BuildTube(const Rope& rope, float thicknessScale, int sides, TubeMesh& out) {
    out.Clear();
    const Solver* solver = rope.GetSolver();
    const std::vector<int>& el = rope.Elements();
    const size_t n = el.size();
    if (!solver || n < 2) return;
    sides = std::max(3, sides);
    const float scale = std::max(0.f, thicknessScale);

    Vector3 lastTangent(0.f, 0.f, 1.f);
    Vector3 normal(0.f);
    for (size_t k = 0; k < n; ++k) {
        const Vector3 p = solver->Position(el[k]);
        // Tangent from the neighbours; coincident particles keep the previous direction.
        const Vector3 ahead = solver->Position(el[std::min(k + 1, n - 1)]);
        const Vector3 behind = solver->Position(el[k == 0 ? 0 : k - 1]);
        Vector3 t = ahead - behind;
        const float len = glm::length(t);
        t = len > 1e-6f ? t / len : lastTangent;
        if (k == 0) {
            normal = Perpendicular(t);
        } else {
            // Carry the frame along: remove the part of the old normal along the new tangent.
            normal -= t * glm::dot(normal, t);
            // Almost nothing is left when the rope turns sharply onto the old normal; a fresh
            // perpendicular then restarts the frame.
            const float nl = glm::length(normal);
            normal = nl > 1e-6f ? normal / nl : Perpendicular(t);
        }
        lastTangent = t;
        const Vector3 binormal = glm::cross(t, normal);
        const float r = solver->Radius(el[k]) * scale;
        for (int s = 0; s < sides; ++s) {
            const float a = 2.f * engine::math::PI * static_cast<float>(s) / static_cast<float>(sides);
            const Vector3 dir = normal * std::cos(a) + binormal * std::sin(a);
            out.positions.push_back(p + dir * r);
            out.normals.push_back(dir);
        }
    }
    const auto ring = static_cast<std::uint32_t>(sides);
    for (std::uint32_t k = 0; k + 1 < n; ++k) {
        for (std::uint32_t s = 0; s < ring; ++s) {
            const std::uint32_t a = k * ring + s;
            // The modulo closes the ring: with 4 sides, s = 3 in the first ring gives a = 3, b =
            // 0, c = 7, d = 4. The order a, b, c makes the triangles face outwards, like the
            // normals.
            const std::uint32_t b = k * ring + (s + 1) % ring;
            const std::uint32_t c = a + ring;
            const std::uint32_t d = b + ring;
            out.indices.insert(out.indices.end(), {a, b, c, b, d, c});
        }
    }
}

void RopeTube::OnAfterFrame() {
    // The tube is only ever looked at; a headless race spends a third of its time on it.
    const engine::Scene* scene = GetScene();
    if (!scene || scene->PicturesDrawn()) Rebuild();
}

void RopeTube::Rebuild() {
    const Rope* rope = GetSceneObjectPtr() ? GetSceneObject().Find<Rope>() : nullptr;
    if (rope) BuildTube(*rope, thicknessScale, sides, mesh);
    else mesh.Clear();
    // Runs without a rope too, so the renderer receives the emptied mesh instead of keeping the
    // old tube.
    if (engine::TubeRenderer* drawn = GetSceneObjectPtr() ? GetSceneObject().Find<engine::TubeRenderer>() : nullptr)
        drawn->SetMesh(mesh.positions, mesh.normals, mesh.indices);
}

}  // namespace lumo
