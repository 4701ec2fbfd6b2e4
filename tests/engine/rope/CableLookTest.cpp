// A cable looks like a cable once it has settled: slack on the ground it lies flat in easy curves
// (no kinks, no hoops standing up), slack between two raised points it hangs below the line
// between them, pulled by its racer it runs nearly straight at nearly its length. Measured on the
// particle positions, with the settings of a cable of the pack (thickness 0.08, a particle every
// 0.32, bends resisted past 30 degrees).
#include <vector>

#include "PhysicsRopeWorld.h"

namespace ropetest {
namespace {

constexpr float THICKNESS = 0.08f;

struct Measures {
    float sharpest = 0.f;  // degrees between consecutive segments (the cursor's sliver left out)
    float length = 0.f;
    float chord = 0.f;     // between the ends
    float belowLine = 0.f; // deepest point under the straight line between the ends
    float offLine = 0.f;   // farthest point from that line
    float highest = 0.f;   // y of the highest particle farther than 1 from both ends
};

Measures Measure(const lumo::Rope& rope) {
    std::vector<Vector3> p;
    for (int i : rope.Elements()) p.push_back(rope.ParticleWorldPosition(i));
    Measures m;
    m.length = rope.CalculateLength();
    const Vector3 a = p.front(), b = p.back();
    m.chord = glm::length(b - a);
    const float sliver = 0.5f * rope.InterParticleDistance();
    for (size_t k = 1; k + 1 < p.size(); ++k) {
        const Vector3 u = p[k] - p[k - 1], v = p[k + 1] - p[k];
        if (glm::length(u) < sliver || glm::length(v) < sliver) continue;
        const float c = glm::clamp(glm::dot(u, v) / (glm::length(u) * glm::length(v)), -1.f, 1.f);
        m.sharpest = std::max(m.sharpest, glm::degrees(std::acos(c)));
    }
    for (const Vector3& q : p) {
        const float t = glm::clamp(glm::dot(q - a, b - a) / std::max(m.chord * m.chord, 1e-6f), 0.f, 1.f);
        const Vector3 onLine = a + (b - a) * t;
        m.belowLine = std::max(m.belowLine, onLine.y - q.y);
        m.offLine = std::max(m.offLine, glm::length(q - onLine));
        if (glm::length(q - a) > 1.f && glm::length(q - b) > 1.f) m.highest = std::max(m.highest, q.y);
    }
    return m;
}

struct LookWorld : PhysicsRopeWorld {
    /// A cable laid along `path` (particle 0 on `first`, the last on `last`) with the pack's
    /// cable settings; its cursor sits at particle 0, as a racer's does.
    lumo::Rope* Cable(const std::vector<Vector3>& path, lumo::ColliderWrapper* first, lumo::ColliderWrapper* last) {
        auto* obj = scene.CreateObject("Cable", &solver->GetTransform());
        auto* rope = obj->AddComponent<lumo::Rope>();
        obj->AddComponent<lumo::RopeCursor>();
        lumo::RopeBlueprint* bp = Blueprint(path, THICKNESS, 0.5f, 300);
        bp->maxBend = 30.f;
        bp->bendStiffness = 0.5f;
        bp->friction = 0.4f;
        rope->SetBlueprint(bp);
        PinEnds(*rope, first, last);
        return rope;
    }
    /// Unwinds `rope` to `length` at 10 units a second while running `seconds`, as a racer does.
    void Unwind(lumo::Rope& rope, float length, float seconds) {
        auto* cursor = rope.GetSceneObject().Find<lumo::RopeCursor>();
        for (int f = 0; f < static_cast<int>(seconds / DT + 0.5f); ++f) {
            if (rope.RestLength() < length) cursor->ChangeLength(std::min(length, rope.RestLength() + 10.f * DT));
            scene.Frame(DT);
        }
    }
};

TEST(RopeLook, SlackOnTheGroundLiesFlatInEasyCurves) {
    // Laid straight to a racer 10 away, who walks most of the way back along it: the cable has
    // to go somewhere, and with nothing to bend it aside it would fold straight back on itself.
    LookWorld w;
    auto racer = w.MakeRacer({0.f, 0.f, 10.f});
    lumo::Rope* rope = w.Cable({{0.f, 0.f, 10.f}, SOCKET}, racer.collider, w.Socket(SOCKET));
    racer.driver->target = {0.f, 0.f, -4.f};
    w.Run(1.5f);
    racer.driver->target = Vector3(0.f);
    w.Run(3.f);
    const Measures m = Measure(*rope);
    ASSERT_LT(m.chord, 5.f);  // well slack
    EXPECT_LT(m.sharpest, 45.f);
    EXPECT_LT(m.highest, THICKNESS + 0.05f);  // on the ground: no hoop stands up
    EXPECT_GT(m.offLine, 0.5f);               // the slack went aside, not back along itself
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

TEST(RopeLook, SlackBetweenTwoRaisedPointsHangsBelowTheLine) {
    // Laid in a V about 8 long from points 6 apart, and let go.
    LookWorld w;
    const Vector3 a(-3.f, 3.f, 0.f), b(3.f, 3.f, 0.f);
    lumo::Rope* rope = w.Cable({a, {0.f, 0.35f, 0.f}, b}, w.Anchor(a), w.Anchor(b));
    ASSERT_NEAR(rope->RestLength(), 8.f, 0.5f);
    w.Run(4.f);
    const Measures m = Measure(*rope);
    // A chain of 8 hung from points 6 apart sags by about 2.4 at its middle.
    EXPECT_GT(m.belowLine, 2.f);
    EXPECT_LT(m.belowLine, 2.8f);
    EXPECT_LT(m.length, rope->RestLength() * 1.02f);
    EXPECT_LT(m.sharpest, 20.f);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

TEST(RopeLook, PulledByItsRacerItRunsStraight) {
    // The racer unwinds its cable walking away at top speed until the cable runs out.
    LookWorld w;
    auto racer = w.MakeRacer({0.f, 0.f, 1.f});
    lumo::Rope* rope = w.Cable({{0.f, 0.f, 1.f}, SOCKET}, racer.collider, w.Socket(SOCKET));
    racer.driver->target = {0.f, 0.f, 5.5f};
    w.Unwind(*rope, 8.f, 3.f);
    const Measures m = Measure(*rope);
    EXPECT_LT(m.length, rope->RestLength() * (1.f + rope->MaxStretch()) + 0.05f);
    EXPECT_GT(m.chord, 0.98f * m.length);
    EXPECT_LT(m.offLine, 0.2f);
    EXPECT_LT(m.sharpest, 10.f);
    EXPECT_TRUE(RopeWorld::AllFinite(*rope));
}

}  // namespace
}  // namespace ropetest
