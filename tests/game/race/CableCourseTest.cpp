// Cables against the pack's course pieces: a racer walks round the end of a wall or a gate and on
// away from it, unwinding its cable as it goes. The pack's wall and a closed gate door hold the
// cable round their end and never let a particle in; an open gate lets it straight through, and
// a gate opened under a caught cable lets it go when the racer pulls on. The solver is the one
// the pack's racers carry, so the pieces stop cables with nothing added to them for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CableFixture.h"
#include "engine/assets/AssetDatabase.h"

namespace cabletest {
namespace {

// Both pieces stand across the way at z = 3, from x = -2.25 to 2.25.
const Vector3 WALL_AT{0.f, 0.5f, 3.f};
const Vector3 WALL_SCALE{4.5f, 1.f, 0.5f};
const Vector3 GATE_AT{-2.25f, 0.f, 3.f};  // the leaf's box reaches 4.5 along +x from its hinge
constexpr float LEFT_END = -2.25f;
constexpr float GROWTH = 10.f;  // units a second, as a racer unwinds

enum class Piece { WALL, GATE };
enum class Opened { NEVER, FROM_THE_START, ONCE_CAUGHT };
struct CourseCase {
    const char* name;
    Piece piece;
    Opened opened;
    friend void PrintTo(const CourseCase& c, std::ostream* os) { *os << c.name; }
};

class CableCourse : public CableScene, public ::testing::WithParamInterface<CourseCase> {
protected:
    void SetUp() override {
        CableScene::SetUp();
        db = std::make_unique<engine::AssetDatabase>(engine::AssetDatabase::DefaultRoot());
        // The pack's racers carry their own solver: cables are laid under a copy of it.
        auto racer = db->TryLoadTemplate("props/racer_player.json");
        ASSERT_NE(racer.value, nullptr);
        const lumo::Solver* packSolver = racer.value->FindInDescendants<lumo::Solver>(true);
        ASSERT_NE(packSolver, nullptr);
        solver = engine::Instantiate(packSolver->GetSceneObject(), &level->GetTransform())->Find<lumo::Solver>();
    }
    void TearDown() override {
        CableScene::TearDown();
        db.reset();
    }

    /// A copy of the pack's template at `path` under the level, placed at `at`.
    engine::SceneObject* Place(const std::string& path, const Vector3& at) {
        auto r = db->TryLoadTemplate(path);
        for (const auto& p : r.problems) ADD_FAILURE() << p.ToString();
        if (!r.value) return nullptr;
        engine::SceneObject* copy = engine::Instantiate(*r.value, &level->GetTransform());
        copy->GetTransform().SetPosition(at);
        return copy;
    }

    /// Moves the racer to `to` at 3 units a second, unwinding `cable` towards `length`; returns
    /// how deep any particle went into the box from `lo` to `hi` on the way.
    float Walk(lumo::ColliderWrapper* racer, OrvLumoRope& cable, const Vector3& to, float length, const Vector3& lo,
               const Vector3& hi) {
        const Vector3 from = racer->GetTransform().Position();
        const int frames = static_cast<int>(glm::length(to - from) / (3.f * DT)) + 1;
        float deepest = 0.f;
        for (int f = 1; f <= frames; ++f) {
            racer->GetTransform().SetPosition(glm::mix(from, to, static_cast<float>(f) / static_cast<float>(frames)));
            if (cable.RestLength() < length) cable.ChangeLength(std::min(length, cable.RestLength() + GROWTH * DT));
            Frames(1);
            deepest = std::max(deepest, Deepest(cable, lo, hi));
        }
        return deepest;
    }

    /// How deep the deepest particle of `cable` sits in the box from `lo` to `hi` (0: none).
    static float Deepest(const OrvLumoRope& cable, const Vector3& lo, const Vector3& hi) {
        float deepest = 0.f;
        for (int i : cable.rope->Elements()) {
            const Vector3 p = cable.rope->ParticleWorldPosition(i);
            const Vector3 in = glm::min(p - lo, hi - p);
            if (in.x > 0.f && in.y > 0.f && in.z > 0.f) deepest = std::max(deepest, std::min({in.x, in.y, in.z}));
        }
        return deepest;
    }

    /// Whether the cable goes round the left end of the piece: a particle beside it, past its end.
    static bool RoundTheEnd(const OrvLumoRope& cable) {
        for (int i : cable.rope->Elements()) {
            const Vector3 p = cable.rope->ParticleWorldPosition(i);
            if (p.x < LEFT_END && std::fabs(p.z - 3.f) < 0.6f) return true;
        }
        return false;
    }

    std::unique_ptr<engine::AssetDatabase> db;
};

TEST_P(CableCourse, WallsAndClosedGatesHoldACableRoundTheirEndAndOpenGatesLetItThrough) {
    const CourseCase c = GetParam();
    Vector3 lo, hi;  // the piece's solid box
    Door* door = nullptr;
    if (c.piece == Piece::WALL) {
        engine::SceneObject* wall = Place("props/wall.json", WALL_AT);
        ASSERT_NE(wall, nullptr);
        wall->GetTransform().SetLocalScale(WALL_SCALE);
        lo = WALL_AT - WALL_SCALE * 0.5f;
        hi = WALL_AT + WALL_SCALE * 0.5f;
    } else {
        engine::SceneObject* gate = Place("props/gate_door.json", GATE_AT);
        ASSERT_NE(gate, nullptr);
        door = gate->Find<Door>();
        ASSERT_NE(door, nullptr);
        lo = GATE_AT + Vector3(0.f, 0.f, -0.15f);
        hi = GATE_AT + Vector3(4.5f, 2.f, 0.15f);
        if (c.opened == Opened::FROM_THE_START) door->SetOpen(true);
    }
    lumo::ColliderWrapper* racer = Holder("Racer", {-3.5f, 0.f, 1.f});
    NewAnchorTrigger* socket = Socket("Socket", Vector3(0.f));
    OrvLumoRope* cable = LayCable(racer, socket, 2.f);

    // Past the piece's end, along behind it, then away from it until the cable is nearly out.
    float deepest = Walk(racer, *cable, {-3.5f, 0.f, 5.2f}, 11.f, lo, hi);
    deepest = std::max(deepest, Walk(racer, *cable, {1.3f, 0.f, 5.2f}, 11.f, lo, hi));
    deepest = std::max(deepest, Walk(racer, *cable, {1.3f, 0.f, 8.5f}, 11.f, lo, hi));
    Frames(50);
    ASSERT_NEAR(cable->RestLength(), 11.f, 1e-3f);
    if (c.opened == Opened::FROM_THE_START) {
        EXPECT_GT(Deepest(*cable, lo, hi), 0.05f);  // straight through the doorway
        EXPECT_FALSE(RoundTheEnd(*cable));
        return;
    }
    EXPECT_LT(deepest, 0.03f);  // never inside the piece
    EXPECT_TRUE(RoundTheEnd(*cable));
    if (c.opened == Opened::ONCE_CAUGHT) {
        door->SetOpen(true);
        Walk(racer, *cable, {1.3f, 0.f, 9.5f}, 11.f, lo, hi);
        Frames(50);
        EXPECT_GT(Deepest(*cable, lo, hi), 0.05f);  // pulled through where the leaf was
        EXPECT_FALSE(RoundTheEnd(*cable));
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, CableCourse,
                         ::testing::Values(CourseCase{"Wall", Piece::WALL, Opened::NEVER},
                                           CourseCase{"ClosedGate", Piece::GATE, Opened::NEVER},
                                           CourseCase{"OpenGate", Piece::GATE, Opened::FROM_THE_START},
                                           CourseCase{"GateOpenedUnderTheCable", Piece::GATE, Opened::ONCE_CAUGHT}),
                         [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace cabletest
