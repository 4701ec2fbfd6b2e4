// Procedural primitives. Every triangle is wound counter-clockwise seen from the side its vertex
// normals face (AddTriangle checks and fixes the order), so back-face culling can rely on it.
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine::mesh_builder {

namespace {
// Appends transformed vertices and triangles to one mesh. Indices count from the start of the
// mesh's arrays, not of the shape, so several primitives can follow each other in the same arrays.
struct Writer {
    Mesh& mesh;
    Matrix4 m;
    glm::mat3 nm;
    Color c;

    // Normals go through the inverse transpose, which keeps them perpendicular to the surface
    // under uneven scale: with scale (2, 1, 1) the normal (1, 1, 0) turns into (0.5, 1, 0) before
    // it is normalised.
    Writer(Mesh& target, const Matrix4& place, const Color& color)
        : mesh(target), m(place), nm(glm::transpose(glm::inverse(glm::mat3(place)))), c(color) {}

    std::uint32_t Vertex(const Vector3& p, const Vector3& n) {
        MeshVertex v;
        v.position = Vector3(m * Vector4(p, 1.f));
        v.normal = math::Normalized(nm * n);
        v.color = c;
        mesh.EditVertices().push_back(v);
        return static_cast<std::uint32_t>(mesh.EditVertices().size() - 1);
    }
    // Compares the face direction given by the winding with the sum of the vertex normals and
    // swaps two corners when they oppose. Callers therefore need not care about order, and a
    // mirroring scale, which reverses the winding, is put right here.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t d) {
        const auto& vs = mesh.EditVertices();
        Vector3 geometric = glm::cross(vs[b].position - vs[a].position, vs[d].position - vs[a].position);
        Vector3 wanted = vs[a].normal + vs[b].normal + vs[d].normal;
        auto& is = mesh.EditIndices();
        if (glm::dot(geometric, wanted) < 0.f) std::swap(b, d);
        is.push_back(a);
        is.push_back(b);
        is.push_back(d);
    }
    // The corners must follow the outline, in either direction, because the quad is cut along a-d.
    // Given in a crossed order, the two triangles would overlap and leave a gap.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t d, std::uint32_t e) {
        Triangle(a, b, d);
        Triangle(a, d, e);
    }
};

// A latitude-longitude grid from the top pole to the bottom one; `split` moves the upper half
// up and the lower half down by that much (a capsule), repeating the equator row between them.
void AppendRoundGrid(Writer& w, int segments, float radius, float split) {
    // Rounded up to an even count so that a row falls exactly on the equator, where a capsule is
    // split: 16 segments give 8 bands, 6 give 3 and then 4, and 3 give the minimum of 2.
    int lats = std::max(2, segments / 2);
    if (lats % 2) ++lats;
    std::uint32_t base = static_cast<std::uint32_t>(w.mesh.EditVertices().size());
    int rowCount = 0;
    auto row = [&](int lat, float yOffset) {
        float theta = math::PI * static_cast<float>(lat) / static_cast<float>(lats);
        float y = std::cos(theta), ring = std::sin(theta);
        // The last column repeats the first at the seam, so a row has segments + 1 vertices; the
        // stride below depends on it.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.f * math::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n(ring * std::cos(phi), y, ring * std::sin(phi));
            // The offset moves the position only; the normal stays that of the sphere, so the
            // halves of a capsule shade as hemispheres.
            w.Vertex(n * radius + Vector3(0.f, yOffset, 0.f), n);
        }
        ++rowCount;
    };
    if (split == 0.f) {
        for (int lat = 0; lat <= lats; ++lat) row(lat, 0.f);
    } else {
        // The equator row is written twice, at +split and -split, and the band between the two is
        // the capsule's straight side. With 8 bands this makes rows 0..4 and 4..8, ten in all.
        for (int lat = 0; lat <= lats / 2; ++lat) row(lat, split);
        for (int lat = lats / 2; lat <= lats; ++lat) row(lat, -split);
    }
    // The rows at the poles collapse to a point: the bands next to them are fans of single
    // triangles (the other half of each quad would have no area and still cost its setup).
    const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rowCount; ++r)
        for (int s = 0; s < segments; ++s) {
            // a lies in row r and b straight below it in row r + 1. A sphere of 16 segments has 9
            // rows: two fans of 16 triangles and six bands of 32, 224 in total.
            std::uint32_t a = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
            std::uint32_t b = a + stride;
            if (r == 0) w.Triangle(a, b, b + 1);
            else if (r + 2 == rowCount) w.Triangle(a, b + 1, a + 1);
            else w.Quad(a, b, b + 1, a + 1);
        }
}

// A flat fan with vertices of its own, since sharing the rim with a curved side would blend the
// two normals and round off the edge.
void AppendDisc(Writer& w, int segments, float y, float radius, const Vector3& normal) {
    std::uint32_t centre = w.Vertex(Vector3(0.f, y, 0.f), normal);
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.f * math::PI * static_cast<float>(s) / static_cast<float>(segments);
        std::uint32_t v = w.Vertex(Vector3(radius * std::cos(phi), y, radius * std::sin(phi)), normal);
        // Rim vertices are pushed one after another, so v - 1 is the previous one; the first has
        // no partner yet.
        if (s > 0) w.Triangle(centre, v - 1, v);
    }
}
}  // namespace

void AppendBox(Mesh& mesh, const Matrix4& m, const Color& c) {
    Writer w(mesh, m, c);
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // u can be any axis not parallel to n, or the cross product would vanish. For n = (1, 0,
        // 0), u is +y and v is +z, and the corners run round the face at x = 0.5. Each face has
        // its own four vertices to keep its normal flat.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = glm::cross(n, u);
        Vector3 centre = n * 0.5f;
        std::uint32_t a = w.Vertex(centre + (-u - v) * 0.5f, n);
        std::uint32_t b = w.Vertex(centre + (u - v) * 0.5f, n);
        std::uint32_t d = w.Vertex(centre + (u + v) * 0.5f, n);
        std::uint32_t e = w.Vertex(centre + (-u + v) * 0.5f, n);
        w.Quad(a, b, d, e);
    }
}

void AppendCylinder(Mesh& mesh, const Matrix4& m, const Color& c, int segments) {
    Writer w(mesh, m, c);
    std::uint32_t base = static_cast<std::uint32_t>(mesh.EditVertices().size());
    for (int s = 0; s <= segments; ++s) {
        float phi = 2.f * math::PI * static_cast<float>(s) / static_cast<float>(segments);
        Vector3 n(std::cos(phi), 0.f, std::sin(phi));
        w.Vertex(n * 0.5f + Vector3(0, 0.5f, 0), n);
        w.Vertex(n * 0.5f - Vector3(0, 0.5f, 0), n);
    }
    for (int s = 0; s < segments; ++s) {
        std::uint32_t a = base + static_cast<std::uint32_t>(s) * 2;
        // Top and bottom vertices alternate, so column s has its top at base + 2s and its bottom
        // one after. The order top, bottom, next bottom, next top follows the outline as Quad
        // requires.
        w.Quad(a, a + 1, a + 3, a + 2);
    }
    AppendDisc(w, segments, 0.5f, 0.5f, Vector3(0, 1, 0));
    AppendDisc(w, segments, -0.5f, 0.5f, Vector3(0, -1, 0));
}

void AppendCone(Mesh& mesh, const Matrix4& m, const Color& c, int segments) {
    Writer w(mesh, m, c);
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const float ny = 0.5f / std::sqrt(1.25f), nr = 1.f / std::sqrt(1.25f);
    for (int s = 0; s < segments; ++s) {
        float phi0 = 2.f * math::PI * static_cast<float>(s) / static_cast<float>(segments);
        float phi1 = 2.f * math::PI * static_cast<float>(s + 1) / static_cast<float>(segments);
        float mid = (phi0 + phi1) * 0.5f;
        Vector3 n0(nr * std::cos(phi0), ny, nr * std::sin(phi0));
        Vector3 n1(nr * std::cos(phi1), ny, nr * std::sin(phi1));
        Vector3 nm(nr * std::cos(mid), ny, nr * std::sin(mid));
        // The tip has no single normal, so each side triangle gets its own apex vertex with the
        // normal of its middle angle. The base corners use their own angles, which keeps the
        // shading continuous from one triangle to the next.
        std::uint32_t apex = w.Vertex(Vector3(0, 0.5f, 0), nm);
        std::uint32_t a = w.Vertex(Vector3(0.5f * std::cos(phi0), -0.5f, 0.5f * std::sin(phi0)), n0);
        std::uint32_t b = w.Vertex(Vector3(0.5f * std::cos(phi1), -0.5f, 0.5f * std::sin(phi1)), n1);
        w.Triangle(apex, a, b);
    }
    AppendDisc(w, segments, -0.5f, 0.5f, Vector3(0, -1, 0));
}

void AppendSphere(Mesh& mesh, const Matrix4& m, const Color& c, int segments) {
    Writer w(mesh, m, c);
    AppendRoundGrid(w, segments, 0.5f, 0.f);
}

// Radius 0.5 with each half moved by 0.5 spans y from -1 to 1: two hemispheres and a straight part
// of height 1.
void AppendCapsule(Mesh& mesh, const Matrix4& m, const Color& c, int segments) {
    Writer w(mesh, m, c);
    AppendRoundGrid(w, segments, 0.5f, 0.5f);
}

void AppendPlane(Mesh& mesh, const Matrix4& m, const Color& c) {
    Writer w(mesh, m, c);
    Vector3 n(0, 1, 0);
    std::uint32_t a = w.Vertex(Vector3(-0.5f, 0, -0.5f), n);
    std::uint32_t b = w.Vertex(Vector3(0.5f, 0, -0.5f), n);
    std::uint32_t d = w.Vertex(Vector3(0.5f, 0, 0.5f), n);
    std::uint32_t e = w.Vertex(Vector3(-0.5f, 0, 0.5f), n);
    w.Quad(a, b, d, e);
}

// Scale applies first, then rotation, then translation, so a part is stretched along its own axes
// and its position is not scaled: at y = 2 with scale 3 the centre stays at 2, not 6.
void AppendPrimitive(Mesh& mesh, const MeshPrimitive& p) {
    Matrix4 m = glm::translate(Matrix4(1.f), p.position) * glm::toMat4(math::Euler(p.rotation)) *
                glm::scale(Matrix4(1.f), p.scale);
    switch (p.shape) {
        case PrimitiveShape::BOX: AppendBox(mesh, m, p.color); break;
        case PrimitiveShape::CYLINDER: AppendCylinder(mesh, m, p.color, p.segments); break;
        case PrimitiveShape::SPHERE: AppendSphere(mesh, m, p.color, p.segments); break;
        case PrimitiveShape::CAPSULE: AppendCapsule(mesh, m, p.color, p.segments); break;
        case PrimitiveShape::PLANE: AppendPlane(mesh, m, p.color); break;
        case PrimitiveShape::CONE: AppendCone(mesh, m, p.color, p.segments); break;
    }
}

// Appends (points + 6) rings of `sides` vertices: three for each cap and one for each path point.
// Ten points and 8 sides make 128 vertices and 240 triangles. Bad input adds nothing, and the
// caller must call MarkChanged afterwards.
void AppendTube(Mesh& mesh, std::span<const Vector3> path, float radius, int sides, const Color& c) {
    if (path.size() < 2 || sides < 3 || radius <= 0.f) return;
    auto& vs = mesh.EditVertices();
    auto& is = mesh.EditIndices();
    const size_t n = path.size();
    constexpr int CAP_RINGS = 3;
    const std::uint32_t stride = static_cast<std::uint32_t>(sides);

    // The direction between the two neighbours, which smooths bends; the end points use their
    // single neighbour. Coinciding points give no direction, so +z stands in.
    auto tangentAt = [&](size_t i) {
        Vector3 d = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
        Vector3 t = math::Normalized(d);
        return glm::dot(t, t) > 0.f ? t : Vector3(0, 0, 1);
    };
    // Start frame: any normal perpendicular to the first tangent; then carried along the path.
    Vector3 t = tangentAt(0);
    // Crosses with y unless the tangent is nearly parallel to it, where the product would be close
    // to zero; x is used then.
    Vector3 normal = std::fabs(t.y) < 0.9f ? glm::cross(t, Vector3(0, 1, 0)) : glm::cross(t, Vector3(1, 0, 0));
    normal = math::Normalized(normal);

    // `lean` is the share of the normal along the tangent, from -1 to 1, and the rest points
    // outward: 0 on the body, negative on the start cap and positive on the end cap.
    auto ring = [&](const Vector3& centre, const Vector3& tangent, const Vector3& nrm, float r, float lean) {
        Vector3 binormal = glm::cross(tangent, nrm);
        for (int s = 0; s < sides; ++s) {
            float phi = 2.f * math::PI * static_cast<float>(s) / static_cast<float>(sides);
            Vector3 dir = nrm * std::cos(phi) + binormal * std::sin(phi);
            MeshVertex v;
            v.position = centre + dir * r;
            v.normal = math::Normalized(dir * std::sqrt(std::max(0.f, 1.f - lean * lean)) + tangent * lean);
            v.color = c;
            vs.push_back(v);
        }
    };
    auto connect = [&](std::uint32_t a, std::uint32_t b) {  // ring a to ring b
        for (std::uint32_t s = 0; s < stride; ++s) {
            // Rings do not repeat their first vertex, so the last side wraps round: with 8 sides,
            // 7 joins 0.
            std::uint32_t s1 = (s + 1) % stride;
            // Seen from outside with the tangent pointing from a to b: counter-clockwise.
            std::uint32_t q[6] = {a + s, a + s1, b + s1, a + s, b + s1, b + s};
            for (int k = 0; k < 6; k += 3) {
                Vector3 g = glm::cross(vs[q[k + 1]].position - vs[q[k]].position, vs[q[k + 2]].position - vs[q[k]].position);
                if (glm::dot(g, vs[q[k]].normal) < 0.f) std::swap(q[k + 1], q[k + 2]);
                is.push_back(q[k]);
                is.push_back(q[k + 1]);
                is.push_back(q[k + 2]);
            }
        }
    };

    // Round start cap, from the tip inwards.
    std::uint32_t previous = 0;
    bool havePrevious = false;
    for (int k = CAP_RINGS; k >= 1; --k) {
        // Angles of 67.5, 45 and 22.5 degrees from the joint. Angle 0 would be the full ring at
        // path[0], which the body loop adds and connects to the last ring made here.
        float a = 0.5f * math::PI * static_cast<float>(k) / static_cast<float>(CAP_RINGS + 1);
        std::uint32_t first = static_cast<std::uint32_t>(vs.size());
        ring(path[0] - t * (radius * std::sin(a)), t, normal, radius * std::cos(a), -std::sin(a));
        if (havePrevious) connect(previous, first);
        previous = first;
        havePrevious = true;
    }
    for (size_t i = 0; i < n; ++i) {
        Vector3 ti = tangentAt(i);
        // Removes the part of the old normal along the new tangent, turning the frame only as far
        // as the path bends. Choosing a normal afresh at each point could make the tube twist.
        normal = math::Normalized(normal - ti * glm::dot(normal, ti));
        if (glm::dot(normal, normal) == 0.f) normal = math::Normalized(glm::cross(ti, Vector3(0, 1, 0)));
        std::uint32_t first = static_cast<std::uint32_t>(vs.size());
        ring(path[i], ti, normal, radius, 0.f);
        connect(previous, first);
        previous = first;
        t = ti;
    }
    // Mirrors the start cap, from the joint outward. It reuses the t and normal left by the body
    // loop, so its vertices line up with those of the last ring.
    for (int k = 1; k <= CAP_RINGS; ++k) {
        float a = 0.5f * math::PI * static_cast<float>(k) / static_cast<float>(CAP_RINGS + 1);
        std::uint32_t first = static_cast<std::uint32_t>(vs.size());
        ring(path[n - 1] + t * (radius * std::sin(a)), t, normal, radius * std::cos(a), std::sin(a));
        connect(previous, first);
        previous = first;
    }
}

}  // namespace engine::mesh_builder
