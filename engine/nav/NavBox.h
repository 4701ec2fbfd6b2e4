#pragma once
// A box of navigation geometry on a scene object: ground to walk on, or a block that cuts a
// hole in the mesh. Placed by the object's transform (scale included, shear ignored).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavGeometrySource.h"

namespace engine {

class NavBox : public Component, public NavGeometrySource {
public:
    static constexpr int NAV_BOX_SURFACE_AREA = -2;

    Vector3 center{0.f};  // local
    Vector3 size{1.f};    // local, full size
    /// Walkable area 0..15, NAV_AREA_NOT_WALKABLE, or NAV_BOX_SURFACE_AREA for the surface's.
    int area = NAV_BOX_SURFACE_AREA;

    void AppendNavGeometry(NavBuildInput& input, int defaultArea) const override;

    template <class V> void Visit(V& v) {
        v("center", center);
        v("size", size);
        v("area", area);
    }
};

}  // namespace engine
