#include "engine/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Shader.h"

namespace engine {

namespace {

// The fitted shadow box grows and shrinks in whole steps of this many world units, so its texel
// size (and the look of shadow edges) changes only now and then as the camera moves.
constexpr float SHADOW_BOX_STEP = 2.f;
// World units kept around the visible course so the filter never reads past the box.
constexpr float SHADOW_BOX_MARGIN = 0.5f;
// A fresh box is made this much larger on every side than the view needs and is then kept while
// the view stays inside it, so a camera that follows a racer does not redraw the still casters'
// map every frame.
constexpr float SHADOW_BOX_HOLD = 2.f;

}  // namespace

void TransformBox(const Matrix4& m, const Vector3& centre, const Vector3& extent, Vector3& outCentre,
                  Vector3& outExtent) {
    outCentre = Vector3(m * Vector4(centre, 1.f));
    const glm::mat3 a(m);
    outExtent = glm::abs(a[0]) * extent.x + glm::abs(a[1]) * extent.y + glm::abs(a[2]) * extent.z;
}

void Frustum::From(const Matrix4& m) {
    // Row i of a column-major matrix.
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
}

bool Frustum::Overlaps(const Vector3& centre, const Vector3& extent) const {
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        const float reach = glm::dot(extent, glm::abs(n));
        if (glm::dot(n, centre) + p.w < -reach) return false;
    }
    return true;
}

void SkyRows(const Matrix4& invViewProj, const Vector3& cameraPos, int& first, int& count) {
    using shaders::SKY_COLUMNS;
    using shaders::SKY_ROWS;
    bool above[SKY_ROWS + 1];
    for (int row = 0; row <= SKY_ROWS; ++row) {
        above[row] = false;
        const float y = static_cast<float>(row) / static_cast<float>(SKY_ROWS) * 2.f - 1.f;
        for (int column = 0; column <= SKY_COLUMNS && !above[row]; ++column) {
            const float x = static_cast<float>(column) / static_cast<float>(SKY_COLUMNS) * 2.f - 1.f;
            const Vector4 far = invViewProj * Vector4(x, y, 1.f, 1.f);
            // The shader's elevation, up to a positive factor; a hair below zero still counts,
            // so rounding in the shader cannot leave a lit corner out.
            const float up = (far.y - cameraPos.y * far.w) * (far.w < 0.f ? -1.f : 1.f);
            const float length = glm::length(Vector3(far) - cameraPos * far.w);
            above[row] = up > -1e-4f * length;
        }
    }
    first = SKY_ROWS;
    int last = -1;
    for (int row = 0; row < SKY_ROWS; ++row)
        if (above[row] || above[row + 1]) {
            first = std::min(first, row);
            last = row;
        }
    count = std::max(0, last - first + 1);
}

Matrix4 LightSpace(const Vector3& dir) {
    Vector3 up = std::fabs(dir.z) > 0.99f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    return glm::lookAt(Vector3(0.f), dir, up);
}

bool FitShadowBox(const Matrix4& invViewProj, const Vector3& cameraPos, float cameraFar, float reach,
                  const Vector3& rMin, const Vector3& rMax, const Matrix4& lightView, Vector3& boxMin,
                  Vector3& boxMax) {
    // The view volume's corners, the far ones pulled in to `reach`.
    Vector3 corners[8];
    const float pull = std::min(1.f, reach / std::max(cameraFar, 1e-3f));
    for (int i = 0; i < 8; ++i) {
        Vector4 ndc((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
        Vector4 w = invViewProj * ndc;
        corners[i] = Vector3(w) / w.w;
        if (i & 4) corners[i] = cameraPos + (corners[i] - cameraPos) * pull;
    }
    // Corners inside the band, and where the volume's edges cross its top and bottom.
    bool any = false;
    Vector3 lo(1e30f), hi(-1e30f);
    auto add = [&](const Vector3& world) {
        Vector3 p(lightView * Vector4(world, 1.f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        any = true;
    };
    for (const Vector3& c : corners)
        if (c.y >= rMin.y && c.y <= rMax.y) add(c);
    for (int a = 0; a < 8; ++a)
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (a & bit) continue;
            const Vector3& p = corners[a];
            const Vector3& q = corners[a | bit];
            for (float y : {rMin.y, rMax.y}) {
                if ((p.y - y) * (q.y - y) >= 0.f) continue;
                add(p + (q - p) * ((y - p.y) / (q.y - p.y)));
            }
        }
    if (!any) return false;
    // Cut to the receivers' box as the light sees it.
    Vector3 rc, re;
    TransformBox(lightView, (rMin + rMax) * 0.5f, (rMax - rMin) * 0.5f, rc, re);
    lo = glm::max(lo, rc - re);
    hi = glm::min(hi, rc + re);
    if (lo.x > hi.x || lo.y > hi.y) return false;
    boxMin = lo - Vector3(SHADOW_BOX_MARGIN);
    boxMax = hi + Vector3(SHADOW_BOX_MARGIN);
    // Depth: from the farthest receiver back towards the light over every caster above it.
    boxMin.z = rc.z - re.z;
    boxMax.z = std::max(hi.z, rc.z + re.z);
    return true;
}

void HoldShadowBox(ShadowBox& box, int texels, const Matrix4& lightView, const Vector3& needMin,
                   const Vector3& needMax) {
    const Vector3 needSize = needMax - needMin;
    if (box.valid && box.lightView == lightView && glm::all(glm::lessThanEqual(box.min, needMin)) &&
        glm::all(glm::greaterThanEqual(box.max, needMax))) {
        const Vector3 size = box.max - box.min;
        const float slack = 2.f * SHADOW_BOX_HOLD + 2.f * SHADOW_BOX_STEP;
        if (size.x <= needSize.x + slack && size.y <= needSize.y + slack && size.z <= needSize.z + slack) return;
    }
    // Whole steps of size, centred on a whole texel: shadow edges keep their texel grid.
    auto fit = [&](float lo, float hi, float& outLo, float& outHi) {
        lo -= SHADOW_BOX_HOLD;
        hi += SHADOW_BOX_HOLD;
        const float half = std::ceil((hi - lo) * 0.5f / SHADOW_BOX_STEP) * SHADOW_BOX_STEP;
        const float texel = 2.f * half / static_cast<float>(texels);
        const float centre = std::floor((lo + hi) * 0.5f / texel) * texel;
        outLo = centre - half;
        outHi = centre + half;
    };
    fit(needMin.x, needMax.x, box.min.x, box.max.x);
    fit(needMin.y, needMax.y, box.min.y, box.max.y);
    box.min.z = needMin.z - SHADOW_BOX_HOLD;
    box.max.z = needMax.z + SHADOW_BOX_HOLD;
    box.lightView = lightView;
    box.valid = true;
}

}  // namespace engine
