#pragma once
// The geometry the renderer plans a frame with, free of GL: boxes carried through matrices, the
// view's clip volume, the rows of the sky that reach above the horizon, and the box the shadow
// maps cover (fitted to what the camera sees, then held while the view stays inside it so the
// cached map of still casters need not be redrawn).
#include "engine/core/Math.h"

namespace engine {

/// The box around a box given by centre and half-extent once carried through `m`.
void TransformBox(const Matrix4& m, const Vector3& centre, const Vector3& extent, Vector3& outCentre,
                  Vector3& outExtent);

/// The six planes (inward normals, xyz·p + w >= 0 inside) of a view-projection's clip volume.
struct Frustum {
    Vector4 planes[6];

    void From(const Matrix4& viewProj);
    /// False only when the box is wholly outside one of the planes.
    bool Overlaps(const Vector3& centre, const Vector3& extent) const;
};

/// The rows of the sky grid (see shaders::SKY_VS) that show more than the horizon colour: those
/// with a corner above the horizon. Below it the gradient is the flat horizon colour, which the
/// clear gives for free. `count` is 0 when no row is needed (looking down).
void SkyRows(const Matrix4& invViewProj, const Vector3& cameraPos, int& first, int& count);

/// World -> light space: a view along the light (z grows towards it). The map's rows follow the
/// world's z axis, along which courses run, so the shadows of walls and lanes running that way
/// get straight edges instead of steps across the texel grid.
Matrix4 LightSpace(const Vector3& lightDirection);

/// Whether a caster whose light-space box is `c` +- `e` can shade the part of the map between
/// `lo` and `hi`: not beside it, nor wholly behind its farthest receiver.
inline bool CastsInto(const Vector3& c, const Vector3& e, const Vector3& lo, const Vector3& hi) {
    return c.x + e.x >= lo.x && c.x - e.x <= hi.x && c.y + e.y >= lo.y && c.y - e.y <= hi.y && c.z + e.z >= lo.z;
}

/// The light-space box a shadow map covers (x and y snapped to its texels, z along the light).
struct ShadowBox {
    Matrix4 lightView{1.f};
    Vector3 min{0.f}, max{0.f};
    bool valid = false;
};

/// Fits the light's orthographic view to the part of the receivers the camera sees within
/// `reach` of it: the camera's view volume up to `reach`, cut to the height band of the
/// receivers' box `rMin..rMax`, boxed in light space and cut to the receivers' own box; its
/// depth reaches back to every caster over it. False when no receiver can show a shadow.
bool FitShadowBox(const Matrix4& invViewProj, const Vector3& cameraPos, float cameraFar, float reach,
                  const Vector3& rMin, const Vector3& rMax, const Matrix4& lightView, Vector3& boxMin,
                  Vector3& boxMax);

/// Makes `box` the box the shadow maps of `texels` texels a side cover this frame, given the box
/// the view needs: last frame's box while it still holds the needed one and is not much larger
/// than a fresh fit would be, otherwise a fresh box with room to move.
void HoldShadowBox(ShadowBox& box, int texels, const Matrix4& lightView, const Vector3& needMin,
                   const Vector3& needMax);

}  // namespace engine
