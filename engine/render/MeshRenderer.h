#pragma once
// Renderers of triangle meshes. A MeshRenderer draws a shared mesh with a shared material:
// `SetSharedMaterial` switches it to another material object (that is how objects are painted);
// `InstanceMaterial()` gives it a private copy to change on its own.
//
// TubeRenderer draws a tube whose vertices are handed over each frame (the rope layer's cable
// mesh, or a path it extrudes itself). VerletRopeRenderer draws the stand-alone rope: its mesh
// is fixed and the vertex shader places it from its material's parameters, the nodes (one vec4
// each, w unused) and the width.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include "engine/render/Drawable.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Drawable, public ColorAnimatable {
public:
    Ref<Mesh> mesh;
    bool castShadows = true;
    bool receiveShadows = true;
    Color tint{1.f, 1.f, 1.f, 1.f};  // multiplies the material colour (animated colour / alpha)
    std::string sortingLayerName = "Default";  // stored for sorting; the renderer does not order by it yet
    int sortingOrder = 0;

    MeshRenderer() : Drawable(DrawableKind::MESH) {}
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    template <class V> void Visit(V& v) {
        v("mesh", mesh);
        v("material", material);
        v("castShadows", castShadows);
        v("receiveShadows", receiveShadows);
        v("tint", tint);
        v("sortingLayerName", sortingLayerName);
        v("sortingOrder", sortingOrder);
    }

    /// The material drawn with (may be shared with other renderers); null draws the default.
    Material* SharedMaterial() const { return material.Get(); }
    void SetSharedMaterial(Material* m) { material = m; }
    /// A private copy of the current material, made on first use and kept by this renderer.
    Material* InstanceMaterial();

    Color AnimatedColor() const override { return tint; }
    void SetAnimatedColor(const Color& c) override { tint = c; }

    /// The mesh to draw this frame (subclasses may own theirs).
    virtual const Mesh* DrawnMesh() const { return mesh.Get(); }
    /// The mesh cast into the shadow maps: the drawn one, unless a lighter one throws the same
    /// shadow.
    virtual const Mesh* CasterMesh() const { return DrawnMesh(); }
    /// The box around what is drawn this frame, in the space the mesh is placed in: the drawn
    /// mesh's bounds, unless its shader moves the vertices. False when nothing is drawn.
    virtual bool DrawnBounds(Vector3& min, Vector3& max) const;

    /// How a caster was drawn into a shadow map: when this and the light's view are unchanged,
    /// its part of the map still holds.
    struct CasterKey {
        const Mesh* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        Matrix4 model{0.f};
        bool doubleSided = false;
        bool operator==(const CasterKey&) const = default;
    };
    /// The renderer's memory of this renderer as a shadow caster: how it was drawn last time and
    /// for how many frames in a row that stayed the same. Casters that keep still are drawn once
    /// into a cached map; the others are redrawn every frame. Not copied with the renderer.
    struct CasterHistory {
        CasterKey key;
        int stillFrames = 0;
    };
    mutable CasterHistory casterHistory;

protected:
    explicit MeshRenderer(DrawableKind k) : Drawable(k) {}
    Ref<Material> material;
    std::unique_ptr<Material> instance;  // owned copy made by InstanceMaterial()
};

/// A mesh renderer for characters. A stand-in for skinning: the mesh is drawn rigidly with the
/// object (the bones' pose is not applied); `rootBone` is kept for the data.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    Ref<Transform> rootBone;

    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;

    template <class V> void Visit(V& v) {
        MeshRenderer::Visit(v);
        v("rootBone", rootBone);
    }
};

/// Draws a tube mesh supplied by its owner, in world space (the object's placement is ignored:
/// cables are simulated in world coordinates).
class TubeRenderer : public MeshRenderer {
public:
    float thicknessScale = 1.f;  // SetPath: radius multiplier

    TubeRenderer() : MeshRenderer(DrawableKind::TUBE) {}
    TubeRenderer(const TubeRenderer& other) = default;

    template <class V> void Visit(V& v) {
        v("material", material);
        v("castShadows", castShadows);
        v("tint", tint);
        v("thicknessScale", thicknessScale);
    }

    /// Replaces the tube's triangles: one normal per position, indices into them. Reuses the
    /// storage of the previous frame (no allocation once it fits). Mismatched sizes or
    /// out-of-range indices clear the tube and return false.
    bool SetMesh(std::span<const Vector3> positions, std::span<const Vector3> normals,
                 std::span<const std::uint32_t> indices);
    /// Extrudes a round tube of `radius` x thicknessScale along `points` (world), and the
    /// lighter tube it casts: half the sides (from 8 up), along every other point.
    void SetPath(std::span<const Vector3> points, float radius, int sides = 12);
    const Mesh* DrawnMesh() const override { return &tube; }
    const Mesh* CasterMesh() const override { return laidAlongPath ? &shadowTube : &tube; }
    const Mesh& TubeMesh() const { return tube; }

private:
    Mesh tube;
    // A cable is a few texels wide in the shadow map at most: its shadow from six sides and half
    // the points is the same, and moving cables are redrawn into the map every frame.
    Mesh shadowTube;
    std::vector<Vector3> shadowPath;  // reused between frames
    bool laidAlongPath = false;       // false after SetMesh: the tube casts itself
};

/// The Verlet rope's renderer. Owns a mesh of `nodeCount` x 8 vertices that the rope shader
/// expands from the points and the width in its material (an instance with the rope shader; the
/// parameters' names are the shader's, shaders::ROPE_POINTS and the two beside it). The points
/// are world positions, as a rope simulates in world space: the object's placement is not
/// applied to them.
class VerletRopeRenderer : public MeshRenderer {
public:
    static constexpr int MAX_POINTS = 256;  // nodes the shader can place
    static constexpr float DEFAULT_WIDTH = 0.025f;  // world units, until SetWidth is called

    VerletRopeRenderer();
    VerletRopeRenderer(const VerletRopeRenderer& other);

    template <class V> void Visit(V& v) {
        v("material", material);
        v("tint", tint);
    }

    /// Fills `mesh` with the rope's fixed mesh: 8 vertices per node at the origin and the four
    /// triangles per node that join node i to node i + 1 as two crossed ribbons.
    static void BuildRopeMesh(Mesh& mesh, int nodeCount);

    /// Node positions (world, w ignored) and the rope width, written to the material's parameters.
    /// Nodes beyond MAX_POINTS are not drawn. Rebuilds the mesh if the count changed.
    void SetPoints(std::span<const Vector4> points);
    void SetWidth(float width);
    const Mesh* DrawnMesh() const override { return &ropeMesh; }
    /// Around the points, grown by half the width: the mesh's own vertices all sit at the origin.
    bool DrawnBounds(Vector3& min, Vector3& max) const override;

protected:
    void OnCreate() override;

private:
    /// The renderer's own material, set to the rope shader (with the default width until one is
    /// set).
    Material& RopeMaterial();
    Mesh ropeMesh;
    int nodeCount = 0;
};

}  // namespace engine
