#pragma once
// Triangle meshes: vertex and index arrays on the CPU, uploaded to the GPU by the renderer when
// they change. A mesh asset is usually a composite of procedural primitives described in JSON
// (a list of boxes, cylinders, spheres, capsules and planes with offsets, rotations, scales and
// colours); `Build()` turns the list into triangles. Meshes are shared by pointer; renderers
// hold a Ref to them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Json.h"

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
    Vector3 position{0.f};
    Vector3 normal{0.f, 1.f, 0.f};
    Color color{};  // multiplied by the material colour
};

/// GPU copy of a mesh; managed by the renderer (the fields mean nothing elsewhere).
struct MeshGpu {
    unsigned vao = 0, vbo = 0, ibo = 0;
    std::uint64_t uploadedVersion = 0;
    std::uint32_t deviceGeneration = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;  // elements the buffers hold
};
/// Frees the GPU copy if its device is still alive (else the handles died with the context).
void ReleaseMeshGpu(MeshGpu& gpu);

enum class PrimitiveShape {
    BOX,       // unit cube centred on the origin
    CYLINDER,  // radius 0.5, height 1 along y, centred
    SPHERE,    // radius 0.5
    CAPSULE,   // radius 0.5, total height 2 along y, centred
    PLANE,     // 1 x 1 in the x-z plane, facing +y
    CONE,      // radius 0.5 at the base (y = -0.5), apex at y = +0.5
};

}  // namespace engine

template <>
struct engine::EnumNames<engine::PrimitiveShape> {
    static constexpr std::pair<const char*, engine::PrimitiveShape> VALUES[] = {
        {"box", engine::PrimitiveShape::BOX},         {"cylinder", engine::PrimitiveShape::CYLINDER},
        {"sphere", engine::PrimitiveShape::SPHERE},   {"capsule", engine::PrimitiveShape::CAPSULE},
        {"plane", engine::PrimitiveShape::PLANE},     {"cone", engine::PrimitiveShape::CONE}};
};

namespace engine {

/// One part of a composite mesh. Angles in degrees (Euler, as everywhere).
struct MeshPrimitive {
    PrimitiveShape shape = PrimitiveShape::BOX;
    Vector3 position{0.f};
    Vector3 rotation{0.f};
    Vector3 scale{1.f};
    Color color{};
    int segments = 16;  // around the axis for round shapes [Limit: 3..128]

    template <class V> void Visit(V& v) {
        v("shape", shape);
        v("position", position);
        v("rotation", rotation);
        v("scale", scale);
        v("color", color);
        v("segments", segments);
    }
};

class Mesh : public Asset {
public:
    Mesh() = default;
    /// The copy has the CPU data only; it is uploaded on its own.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    ~Mesh() override;

    std::vector<MeshPrimitive> primitives;  // the description (composite meshes)

    template <class V> void Visit(V& v) { v("primitives", primitives); }
    bool OnLoaded(std::string& error) override;

    /// Rebuilds the triangles from `primitives`. False with the bad entry named in `error`.
    bool Build(std::string& error);

    /// Reads a composite description: {"primitives": [{"shape": "box" | 0, "position": [..],
    /// ...}]}. Shapes may be given by name ("box", "cylinder", "sphere", "capsule", "plane",
    /// "cone") or number. On a bad field `error` names it (JSON pointer) and the mesh stays empty.
    static bool FromJson(const Json& j, Mesh& out, std::string& error);

    const std::vector<MeshVertex>& Vertices() const { return vertices; }
    const std::vector<std::uint32_t>& Indices() const { return indices; }
    /// Replaces the triangles (reuses the arrays' storage: no allocation when they fit).
    void SetData(std::span<const MeshVertex> v, std::span<const std::uint32_t> i);
    void Clear();
    std::vector<MeshVertex>& EditVertices() { return vertices; }
    std::vector<std::uint32_t>& EditIndices() { return indices; }
    /// Call after editing the arrays directly: the renderer uploads again.
    void MarkChanged();
    /// Changes with every edit. Versions are unique across meshes, so a mesh made where a
    /// destroyed one lived never passes for it (the shadow cache keys casters by both).
    std::uint64_t Version() const { return version; }

    /// Axis-aligned bounds of the vertices (local space); zero for an empty mesh.
    Vector3 BoundsMin() const { return boundsMin; }
    Vector3 BoundsMax() const { return boundsMax; }
    /// True while the triangles are those Build() made from a single primitive: one convex shape,
    /// which can shadow nothing of itself but its own side turned from the light.
    bool IsSingleConvexShape() const { return singleConvexShape; }

    /// Round primitives are never thinned out below this many segments.
    static constexpr int COARSE_MIN_SEGMENTS = 6;
    /// The same primitives with half the segments around their round shapes (at least
    /// COARSE_MIN_SEGMENTS), for drawing the mesh small on screen. Built on first use and kept
    /// until this mesh changes; null when the triangles are not those Build() made or nothing
    /// round in it has segments to spare.
    const Mesh* Coarser() const;
    /// The fewest segments around any round primitive Build() made (0: none, or not built).
    int RoundSegments() const { return roundSegments; }

    MeshGpu& Gpu() const { return gpu; }

private:
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    Vector3 boundsMin{0.f}, boundsMax{0.f};
    bool singleConvexShape = false;
    int roundSegments = 0;
    std::uint64_t version = NextVersion();
    mutable std::unique_ptr<Mesh> coarser;
    mutable std::uint64_t coarserOf = 0;  // the version `coarser` was made (or found impossible) for
    mutable MeshGpu gpu;

    static std::uint64_t NextVersion();
};

/// Procedural shapes appended to a mesh, placed by `m` (local -> mesh space) and tinted `c`.
/// Call `mesh.MarkChanged()` after appending (Build does).
namespace mesh_builder {
void AppendPrimitive(Mesh& mesh, const MeshPrimitive& p);
void AppendBox(Mesh& mesh, const Matrix4& m, const Color& c);
void AppendCylinder(Mesh& mesh, const Matrix4& m, const Color& c, int segments);
void AppendCone(Mesh& mesh, const Matrix4& m, const Color& c, int segments);
void AppendSphere(Mesh& mesh, const Matrix4& m, const Color& c, int segments);
void AppendCapsule(Mesh& mesh, const Matrix4& m, const Color& c, int segments);
void AppendPlane(Mesh& mesh, const Matrix4& m, const Color& c);
/// A smooth tube along `path` (at least 2 points) with round ends; frames are carried along the
/// path so the tube does not twist. Writes into the mesh's arrays (reusing their storage).
void AppendTube(Mesh& mesh, std::span<const Vector3> path, float radius, int sides, const Color& c);
}  // namespace mesh_builder

}  // namespace engine
