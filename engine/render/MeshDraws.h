#pragma once
// The meshes of a frame as the renderer draws them: a record per mesh renderer with something to
// draw, lists of them cut into instanced draws, and the one buffer of per-instance records
// (placement, colour, shading) that every draw reads from. Also each mesh's own GPU copy, whose
// vertex array takes those records as instance attributes. GL context required throughout.
#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

/// One mesh renderer's draw in this frame.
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
    int variant = 0;                   // the mesh program that draws it (the renderer's variants)
    bool castShadows = true;
    bool receiveShadows = true;
    bool rope = false;                 // drawn by the rope's program, from its material's points
    bool doubleSided = false;
    bool backdrop = false;             // drawn after the other opaque meshes (a floor, say)
    bool ownShadowOnly = false;        // no other caster's shadow reaches it: drawn without the map
};

/// Fills `item` with the draw of `renderer` with `material` (its own or the default) this frame,
/// seen from `cameraPos` with `pixelsPerUnit` (on screen, of a unit seen from one unit away): its
/// world box, how far it is, whether it is a backdrop, and the coarsest version of its mesh that
/// looks the same. `tube`: the mesh is in world space; `rope`: drawn by the rope's program. False
/// when there is nothing to draw.
bool MakeMeshItem(const MeshRenderer& renderer, const Material& material, bool tube, bool rope,
                  const Vector3& cameraPos, float pixelsPerUnit, MeshItem& item);

/// Meshes drawn in one instanced call: `count` items from `first` in their list, whose instance
/// records start at `firstInstance`.
struct DrawGroup {
    std::uint32_t first = 0, count = 0;
    std::uint32_t firstInstance = 0;
    float depth = 0.f;  // the nearest member's
    int variant = 0;
    bool backdrop = false;
};

/// Cuts `list` (sorted so that meshes drawn together are neighbours) into draw groups. In the
/// shadow pass only the mesh and its sides matter; otherwise the program and the backdrop flag
/// too. A rope draws alone (its points come from its own material).
void MakeGroups(const std::vector<MeshItem*>& list, bool shadowPass, std::vector<DrawGroup>& groups);

/// One mesh's placement and material in an instanced draw.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 normal[3];  // columns of the normal matrix (xyz)
    glm::vec4 color;
    glm::vec4 material;   // x: shading, y: emission
};

/// The frame's instance records, streamed to one GL buffer.
class InstanceBuffer {
public:
    /// Attribute locations of the mesh vertex shaders that read the records: 3-6 model, 7-9
    /// normal matrix, 10 colour, 11 shading and emission.
    static constexpr unsigned FIRST_LOCATION = 3;
    static constexpr unsigned LOCATIONS = 9;
    /// Draws of no instance, each with the instance attributes moved, that a new mesh's vertex
    /// array gets before its first draw, so that it already has the layout the GL gives arrays
    /// drawn from many places in the buffer (see UploadMesh). Mesa switches after four or five.
    static constexpr unsigned SETTLING_MOVES = 8;

    void Create(size_t reserveRecords);
    void Free();
    void Clear() { records.clear(); }
    /// The records written since Clear().
    const std::vector<InstanceData>& Records() const { return records; }
    /// Appends the records of `groups` of `list`, in their order, and sets each group's
    /// firstInstance.
    void Write(const std::vector<MeshItem*>& list, std::vector<DrawGroup>& groups);
    /// Hands the records written since Clear() to the GL.
    void Upload();
    /// Points the instance attributes of the bound vertex array at the records from `first` on.
    void Bind(std::uint32_t first) const;

private:
    std::vector<InstanceData> records;
    unsigned vbo = 0;
    size_t capacity = 0;  // records the buffer holds
};

/// Makes or refreshes the mesh's GPU copy (again for a newer device): its vertex array reads
/// position, normal and colour from the mesh, the rest per instance from `instances`. Call with
/// the program about to draw it in use: a new copy is drawn a few times with no instance.
void UploadMesh(const Mesh& mesh, const InstanceBuffer& instances);

}  // namespace engine
