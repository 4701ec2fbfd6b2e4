#pragma once
// The extruded tube drawn along a rope's active particles: one ring of `sides` vertices per
// particle (radius = particle radius x thicknessScale), rings joined by quads, frames carried
// along the rope so the tube does not twist. The mesh is plain arrays that the renderer uploads;
// the buffers are reused, so rebuilding a rope of unchanged size allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace lumo {

using engine::Vector3;

class Rope;

struct TubeMesh {
    std::vector<Vector3> positions;   // world space
    std::vector<Vector3> normals;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    void Clear() {
        positions.clear();
        normals.clear();
        indices.clear();
    }
};

/// Builds the tube of `rope` into `out` (cleared first). Fewer than two particles: empty mesh.
void BuildTube(const Rope& rope, float thicknessScale, int sides, TubeMesh& out);

/// Rebuilds the tube of the rope on the same object after every frame's updates, and hands it
/// to the engine::TubeRenderer on that object when there is one (that renderer draws the cable
/// with its material; without one the mesh is only kept here). In a scene whose pictures are
/// not drawn (Scene::PicturesDrawn) the frame's rebuild is skipped: Mesh() keeps the last one.
class RopeTube : public engine::Component {
public:
    float thicknessScale = 1.f;  // factor on the particles' radii
    int sides = 8;               // vertices per ring, >= 3

    const TubeMesh& Mesh() const { return mesh; }
    /// Rebuilds now (the component also does it after each frame), the drawn tube included.
    void Rebuild();

    template <class V> void Visit(V& v) {
        v("thicknessScale", thicknessScale);
        v("sides", sides);
    }

protected:
    void OnAfterFrame() override;

private:
    TubeMesh mesh;
};

}  // namespace lumo
