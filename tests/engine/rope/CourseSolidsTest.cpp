// Ropes against the solids of a course: a cable dragged across a post catches on it whether the
// post is a bare physics collider, a wrapper's shape or a closed door, and slips through a
// trigger, an open door, a racer's body or a layer the solver does not take (by name, or as the
// layers racers meet); a door opened under a caught cable lets it go; every solid near a rope is
// tested, however many there are.
#include <memory>
#include <string>

#include "PhysicsRopeWorld.h"
#include "engine/core/Layers.h"
#include "engine/physics/SphereCollider.h"

namespace ropetest {
namespace {

constexpr float RADIUS = 0.05f;  // the rope's particles
const Vector3 POST_CENTRE{0.f, 0.5f, 0.f};
const Vector3 POST_SIZE{0.5f, 1.f, 2.f};

enum class PostKind {
    COLLIDER, WRAPPER, TRIGGER, OPEN_DOOR, KINEMATIC_BODY, DYNAMIC_BODY,
    UNLISTED_LAYER, LISTED_LAYER,  // solidLayers names the layers
    MET_LAYER, UNMET_LAYER,        // solidLayersOf "Racer": the layers racers meet
};

// A rope lying on the ground in a U open towards +x, its ends dragged in +x past both sides of
// a post that stands in its middle: a solid post holds the middle back and nothing ever enters
// it; through anything else the rope is dragged, its middle coming out on the far side. The rope
// is long enough to wrap round the post without being pulled through it.
struct Sweep : PhysicsRopeWorld {
    lumo::ColliderWrapper* left = nullptr;
    lumo::ColliderWrapper* right = nullptr;
    lumo::Rope* rope = nullptr;
    engine::SceneObject* post = nullptr;

    Sweep() {
        left = Anchor({-3.f, 0.3f, -3.f});
        right = Anchor({-3.f, 0.3f, 3.f});
        auto* obj = scene.CreateObject("Rope", &solver->GetTransform());
        rope = obj->AddComponent<lumo::Rope>();
        rope->SetBlueprint(Blueprint({{-3.f, 0.3f, -3.f}, {-10.f, 0.3f, -3.f}, {-10.f, 0.3f, 3.f}, {-3.f, 0.3f, 3.f}}, RADIUS));
        PinEnds(*rope, left, right);
        Run(1.f);  // settles on the ground
    }
    engine::SceneObject* Post(PostKind kind) {
        post = scene.CreateObject("Post");
        post->GetTransform().SetPosition(POST_CENTRE);
        if (kind == PostKind::UNLISTED_LAYER || kind == PostKind::LISTED_LAYER) {
            post->SetLayer(engine::Layers::NameToLayer("Wall"));
            solver->solidLayers = {kind == PostKind::LISTED_LAYER ? "Wall" : "Door"};
        }
        if (kind == PostKind::MET_LAYER || kind == PostKind::UNMET_LAYER) {
            post->SetLayer(engine::Layers::NameToLayer(kind == PostKind::MET_LAYER ? "Wall" : "Nav"));
            solver->solidLayersOf = "Racer";
        }
        if (kind == PostKind::WRAPPER) {
            auto* w = post->AddComponent<lumo::ColliderWrapper>();
            w->shape = lumo::ShapeKind::BOX;
            w->size = POST_SIZE;
            return post;
        }
        if (kind == PostKind::KINEMATIC_BODY || kind == PostKind::DYNAMIC_BODY)
            post->AddComponent<engine::RigidBody>()->kinematic = kind == PostKind::KINEMATIC_BODY;
        auto* box = post->AddComponent<engine::BoxCollider>();
        box->size = POST_SIZE;
        box->isTrigger = kind == PostKind::TRIGGER;
        if (kind == PostKind::OPEN_DOOR) box->SetEnabled(false);
        return post;
    }

    /// Drags both ends in x from `from` to `to` in `seconds`, then holds them for one second.
    /// Returns how deep any particle went into the post on the way.
    float Drag(float from, float to, float seconds) {
        const int frames = static_cast<int>(seconds / DT + 0.5f);
        float deepest = 0.f;
        for (int f = 1; f <= frames + 50; ++f) {
            const float x = from + (to - from) * static_cast<float>(std::min(f, frames)) / static_cast<float>(frames);
            left->GetTransform().SetPosition({x, 0.3f, -3.f});
            right->GetTransform().SetPosition({x, 0.3f, 3.f});
            scene.Frame(DT);
            deepest = std::max(deepest, DeepestInPost());
        }
        return deepest;
    }

    /// x of the particle nearest the rope's middle (z = 0).
    float MiddleX() const {
        float best = INFINITY, x = 0.f;
        for (int i : rope->Elements()) {
            const Vector3 p = rope->ParticleWorldPosition(i);
            if (std::fabs(p.z) < best) {
                best = std::fabs(p.z);
                x = p.x;
            }
        }
        return x;
    }

    /// How deep the deepest particle sits inside the post (0 when none touches it).
    float DeepestInPost() const {
        const Vector3 half = POST_SIZE * 0.5f + Vector3(RADIUS);
        float deepest = 0.f;
        for (int i : rope->Elements()) {
            const Vector3 d = glm::abs(rope->ParticleWorldPosition(i) - POST_CENTRE);
            const Vector3 gap = half - d;
            if (gap.x > 0.f && gap.y > 0.f && gap.z > 0.f) deepest = std::max(deepest, std::min({gap.x, gap.y, gap.z}));
        }
        return deepest;
    }
};

class RopeCourseSolids : public ::testing::Test {
protected:
    void SetUp() override {
        // Racers meet walls and doors; "Nav" colliders shape the navigation only.
        ASSERT_TRUE(engine::Layers::LoadFromText(
            R"({"layers": ["Default", "Wall", "Door", "Racer", "Nav"], "collisions": {"Racer": ["Wall", "Door", "Racer"]}})",
            "layers.json"));
    }
    void TearDown() override { engine::Layers::ResetToDefaults(); }
};

TEST_F(RopeCourseSolids, ADraggedCableCatchesOnSolidsAndSlipsThroughTheRest) {
    struct Case {
        const char* name;
        PostKind kind;
        bool catches;
    };
    const Case cases[] = {
        {"a bare physics collider", PostKind::COLLIDER, true},
        {"a wrapper's own box", PostKind::WRAPPER, true},
        {"a solid on a body moved by code (kinematic)", PostKind::KINEMATIC_BODY, true},
        {"a collider on a listed layer", PostKind::LISTED_LAYER, true},
        {"a collider on a layer racers meet", PostKind::MET_LAYER, true},
        {"a trigger volume", PostKind::TRIGGER, false},
        {"an open door (its collider off)", PostKind::OPEN_DOOR, false},
        {"a body the physics moves, like a racer", PostKind::DYNAMIC_BODY, false},
        {"a collider on a layer the solver does not list", PostKind::UNLISTED_LAYER, false},
        {"a collider on a layer racers do not meet", PostKind::UNMET_LAYER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep w;
        w.Post(c.kind);
        const float deepest = w.Drag(-3.f, 9.f, 3.f);
        if (c.catches) {
            EXPECT_LT(w.MiddleX(), -POST_SIZE.x * 0.5f);  // held behind the post
            EXPECT_LT(deepest, 0.02f);                     // and never inside it
        } else {
            EXPECT_GT(deepest, 0.05f);                    // went through it
            EXPECT_GT(w.MiddleX(), POST_SIZE.x * 0.5f);  // and came out on the far side
        }
        EXPECT_TRUE(RopeWorld::AllFinite(*w.rope));
    }
}

TEST_F(RopeCourseSolids, ADoorOpenedUnderACaughtCableLetsItGo) {
    Sweep w;
    auto* door = w.Post(PostKind::COLLIDER)->Find<engine::BoxCollider>();
    w.Drag(-3.f, 9.f, 3.f);
    ASSERT_LT(w.MiddleX(), -POST_SIZE.x * 0.5f);
    door->SetEnabled(false);
    w.Drag(9.f, 11.f, 1.f);
    EXPECT_GT(w.MiddleX(), POST_SIZE.x * 0.5f);  // pulled on, it slid through the doorway
    // Closed again across the cable, it pushes the cable out of its leaf.
    door->SetEnabled(true);
    w.Run(0.5f);
    EXPECT_LT(w.DeepestInPost(), 0.02f);
    EXPECT_TRUE(RopeWorld::AllFinite(*w.rope));
}

TEST_F(RopeCourseSolids, EverySolidNearARopeIsTested) {
    // Balls along a straight rope, each pushing into it from one side: every one of them must
    // push the rope out, however many there are.
    enum class Kind { WRAPPERS, COLLIDERS, MIXED };  // mixed: wrappers and colliders by turns
    struct Case {
        const char* name;
        int balls;
        Kind kind;
    };
    const Case cases[] = {
        {"one wrapper", 1, Kind::WRAPPERS},     {"32 wrappers", 32, Kind::WRAPPERS},
        {"33 wrappers", 33, Kind::WRAPPERS},    {"100 wrappers", 100, Kind::WRAPPERS},
        {"33 colliders", 33, Kind::COLLIDERS},  {"100 colliders", 100, Kind::COLLIDERS},
        {"60 of each kind", 120, Kind::MIXED},
    };
    constexpr float BALL = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsRopeWorld w;
        w.solver->gravity = Vector3(0.f);
        std::vector<Vector3> centres;
        for (int i = 0; i < c.balls; ++i) {
            const Vector3 at(-3.5f + 7.f * static_cast<float>(i) / static_cast<float>(std::max(1, c.balls - 1)), 1.f, 0.06f);
            auto* ball = w.scene.CreateObject("Ball");
            ball->GetTransform().SetPosition(at);
            if (c.kind == Kind::COLLIDERS || (c.kind == Kind::MIXED && i % 2 == 0)) {
                ball->AddComponent<engine::SphereCollider>()->radius = BALL;
            } else {
                auto* wrapper = ball->AddComponent<lumo::ColliderWrapper>();
                wrapper->shape = lumo::ShapeKind::SPHERE;
                wrapper->radius = BALL;
            }
            centres.push_back(at);
        }
        auto* a = w.Anchor({-4.f, 1.f, 0.f});
        auto* b = w.Anchor({4.f, 1.f, 0.f});
        lumo::Rope* rope = w.Tether(a, b);
        w.Run(0.5f);
        EXPECT_EQ(w.solver->CandidateCount(*rope), static_cast<size_t>(c.balls));
        float closest = INFINITY;
        for (const Vector3& centre : centres)
            for (int i : rope->Elements()) closest = std::min(closest, glm::length(rope->ParticleWorldPosition(i) - centre));
        EXPECT_GT(closest, BALL + RADIUS - 0.01f);
    }
}

}  // namespace
}  // namespace ropetest
