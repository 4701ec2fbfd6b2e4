#pragma once
// The result of a path query: the corners to walk through, from the start (snapped onto the
// mesh) to the end, at least two of them, and whether the end was reached. Corner heights lie
// on the mesh, within about one cell height of the surface it was built from. The corner list keeps its capacity
// between queries, so a path reused every query allocates nothing after the first.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class NavMeshPathStatus : int {
    COMPLETE = 0,  // the corners lead to the target
    PARTIAL = 1,   // the target cannot be reached; the corners lead as close to it as the mesh allows
    INVALID = 2,   // no path: no mesh, or the start or the target is off the mesh
};

class NavMeshPath {
public:
    /// Most corners a path holds; a longer one is cut and marked PARTIAL.
    static constexpr int MAX_CORNERS = 256;

    NavMeshPath() { corners.reserve(MAX_CORNERS); }
    // Copies keep the full capacity too, so a copied path is as cheap to reuse.
    NavMeshPath(const NavMeshPath& other) : status(other.status) {
        corners.reserve(MAX_CORNERS);
        corners.assign(other.corners.begin(), other.corners.end());
    }
    NavMeshPath& operator=(const NavMeshPath& other) {
        corners.assign(other.corners.begin(), other.corners.end());
        status = other.status;
        return *this;
    }

    NavMeshPathStatus Status() const { return status; }
    const std::vector<Vector3>& Corners() const { return corners; }
    /// Straight-line length along the corners.
    float Length() const {
        float total = 0.f;
        for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
        return total;
    }
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::INVALID;
    }

    // For the mesh filling it in.
    std::vector<Vector3>& MutableCorners() { return corners; }
    void SetStatus(NavMeshPathStatus s) { status = s; }

private:
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::INVALID;
};

/// Where a position query met the mesh.
struct NavMeshHit {
    Vector3 position{0.f};  // nearest point on the mesh
    float distance = 0.f;   // from the query point to `position`
    int area = -1;          // area of the polygon hit
    bool hit = false;
};

}  // namespace engine
