#pragma once
// Formulas for what a perspective camera sees at a given world depth z, for framing the course.
// `fov` below is the camera's vertical field of view; depths are world z, distances from the
// camera are measured along z only (the camera is assumed to look along the course).
#include "engine/render/Camera.h"

class CameraUtils {
public:
    struct CamBounds {
        float top = 0.f;     // world y of the top edge of the view
        float bottom = 0.f;  // world y of the bottom edge
    };

    /// |cam.z - z| x 2 x tan(fov / 2): the visible height at depth `z`.
    static float GetFrustumHeightAtZ(const engine::Camera& cam, float z);
    /// The visible height at `z` times the camera's aspect ratio.
    static float GetFrustumWidthAtZ(const engine::Camera& cam, float z);
    /// Top and bottom of the view at `z`: cam.y plus and minus half the visible height there.
    static CamBounds GetCamBounds(const engine::Camera& cam, float z);
    /// z + width / (tan(fov / 2) x -2 x aspect): the camera depth at which the visible width at
    /// `z` is `width` (a camera behind `z`, looking towards growing z).
    static float GetCamZForFrustumWidthAtZ(const engine::Camera& cam, float z, float width);
};
