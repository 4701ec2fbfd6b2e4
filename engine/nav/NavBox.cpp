#include "engine/nav/NavBox.h"

#include "engine/core/Transform.h"

namespace engine {

void NavBox::AppendNavGeometry(NavBuildInput& input, int defaultArea) const {
    const Transform& t = GetTransform();
    Vector3 scale = t.LossyScale();
    // A mirrored axis spans the same box (the faces' winding is worked out from their axes); a
    // negative size stays negative so that the input reports it.
    Vector3 half = size * glm::abs(scale) * 0.5f;
    input.AddBox(t.TransformPoint(center), half, t.Rotation(), area == NAV_BOX_SURFACE_AREA ? defaultArea : area);
}

}  // namespace engine
