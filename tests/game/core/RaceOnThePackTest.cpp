// The whole race loop on the real content pack: the pack's game definition and sections, a core
// controller warming a level up on a physics world, and the player's racer (RacerKit's template,
// standing in for the pack's) steered through Walker.InputMove along a navigation path to the
// first socket of the first elimination step. On the way it takes a start socket and lets go of
// its cable; taking the step's socket lays a new cable and counts the step down. And the pack's
// opponents racing on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../race/RacerKit.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavBuildSettings.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "Toolkit/RandomGenerator.h"
#include "game/Registration.h"
#include "game/core/CoreController.h"
#include "game/core/ScoreController.h"

namespace {

using engine::Vector3;

class RaceOnThePack : public ::testing::Test {
protected:
    void SetUp() override {
        // The first warm-up builds its level from the seed drawn at creation: fix it, so the
        // test plays the same section every run.
        ORV::UvelToolkit::RandomGenerator::SeedClockSource(SEED);
        RegisterContentTypes();
        const std::filesystem::path root = db.Root();
        ASSERT_TRUE(engine::Layers::Load((root / "layers.json").string()));
        ASSERT_TRUE(engine::NavSettings::LoadProject((root / "nav.json").string()));
        auto loaded = db.TryLoad<CoreDef>("defs/core.json");
        ASSERT_NE(loaded.value, nullptr);
        def = loaded.value;
        // RacerKit's racers: the test steers the player's walker itself.
        const int racerLayer = engine::Layers::NameToLayer("Racer");
        kit.player->SetLayer(racerLayer);
        kit.opponent->SetLayer(racerLayer);
        def->player.prefab = kit.player.get();
        def->ai.prefab = kit.opponent.get();

        scene = std::make_unique<engine::Scene>();
        physics = std::make_unique<engine::PhysicsWorld>(*scene);
        engine::SceneObject* game = scene->CreateObject("Game");
        game->AddComponent<CoreDefProvider>()->coreDef = def;
        engine::SceneObject* o = scene->CreateObject("Core", &game->GetTransform());
        o->SetActive(false);
        auto* score = o->AddComponent<ScoreController>();
        core = o->AddComponent<CoreController>();
        core->def = def;
        core->scoreController = score;
        core->SetDynamicContainer(&scene->CreateObject("Dynamic", &o->GetTransform())->GetTransform());
        o->SetActive(true);
    }
    void TearDown() override {
        if (scene) scene->Clear();
        physics.reset();
        scene.reset();
        engine::Layers::ResetToDefaults();
        ORV::UvelToolkit::RandomGenerator::UseClockSource();
    }

    static constexpr std::uint64_t SEED = 20261226;

    engine::AssetDatabase db{engine::AssetDatabase::DefaultRoot()};
    racertest::RacerKit kit{{"green"}};
    CoreDef* def = nullptr;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::PhysicsWorld> physics;
    CoreController* core = nullptr;
};

TEST_F(RaceOnThePack, APlayerSteeredToTheFirstSocketOfAStepTakesItAndGetsACable) {
    core->Warmup(0);
    ASSERT_TRUE(core->LastWarmupError().empty()) << core->LastWarmupError();
    core->Go();
    Section* section = core->CurrentSection();
    ASSERT_FALSE(section->eliminationSteps.empty());
    const std::vector<engine::Ref<NewAnchorTrigger>>& step = section->eliminationSteps[0].anchors;
    NewAnchorTrigger* target = step[0].Get();
    const std::int32_t freeBefore = core->AnchorsLeftPerStep()[0];
    ASSERT_EQ(freeBefore, static_cast<std::int32_t>(step.size()));

    Character* player = core->PlayerCharacter();
    Walker* walker = player->walker.Get();
    engine::NavMeshPath path;
    // On the way the racer walks through the start part's sockets (no step) and takes one; its
    // cable would not reach the transition, so the player lets go of it (what lifting the finger
    // does) and walks on free.
    engine::Ref<NewAnchorTrigger> startSocket;
    int frame = 0;
    for (; frame < 60 * 60 && player->currentAnchor != target; ++frame) {
        if (NewAnchorTrigger* held = player->currentAnchor.Get(); held && player->canLoseRope) {
            EXPECT_EQ(held->eliminationStep, -1);
            EXPECT_NE(player->rope.Get(), nullptr);
            EXPECT_EQ(core->AnchorsLeftPerStep()[0], freeBefore);  // sockets of no step are not counted
            startSocket = held;
            player->wantToLoseRope = true;
        }
        const Vector3 at = player->GetTransform().Position();
        engine::NavMesh::CalculatePath(at, target->GetTransform().Position(), engine::NAV_ALL_AREAS, path);
        Vector3 towards = target->GetTransform().Position();
        for (const Vector3& corner : path.Corners())
            if (std::hypot(corner.x - at.x, corner.z - at.z) > 0.3f) {
                towards = corner;
                break;
            }
        walker->InputMove(Vector3(towards.x - at.x, towards.z - at.z, 0.f), 1.f, def->player.maxMoveSpeed);
        scene->Frame(1.f / 60.f);
    }
    ASSERT_EQ(player->currentAnchor.Get(), target) << "not reached in " << frame << " frames";
    ASSERT_NE(startSocket.Get(), nullptr);
    EXPECT_TRUE(startSocket->shouldRetract);  // reeling the dropped cable in
    EXPECT_EQ(core->AnchorsLeftPerStep()[0], freeBefore - 1);
    EXPECT_EQ(target->color->color, def->playerColor);
    walker->StopMove();
    scene->Frame(1.f / 60.f);
    OrvLumoRope* cable = player->rope.Get();
    ASSERT_NE(cable, nullptr);
    EXPECT_TRUE(player->canLoseRope);
    EXPECT_EQ(target->currentRope.Get(), cable);
    EXPECT_EQ(cable->color, def->playerColor);
    EXPECT_FLOAT_EQ(player->maxRopeSize, target->lengthNewAnchor + player->modifierRopeLength);
    EXPECT_TRUE(core->GameStateMachine.CurrentState() == &core->GS_STARTED);
    // The cable holds the racer near its socket: standing, it is wound in and pulls it back.
    scene->Frame(1.f / 60.f);
    for (int i = 0; i < 120; ++i) scene->Frame(1.f / 60.f);
    EXPECT_LT(engine::math::Distance(player->GetTransform().Position(), target->GetTransform().Position()), 3.5f);
}

TEST_F(RaceOnThePack, OpponentsFindTheirWayToASocketOnTheirOwn) {
    // The pack's own opponents, steered by their AI along the section's navigation mesh,
    // seeking pickups of their colour and the sockets ahead: within 40 seconds each has taken one.
    auto opponent = db.TryLoadTemplate("props/racer_ai.json");
    ASSERT_NE(opponent.value, nullptr);
    def->ai.prefab = opponent.value;
    core->Warmup(2);  // not held back
    ASSERT_TRUE(core->LastWarmupError().empty()) << core->LastWarmupError();
    ASSERT_GE(core->ais.size(), 1u);
    core->Go();
    // The player stands still on its marker; the opponents race.
    auto everyOneHasASocket = [&] {
        for (const auto& ai : core->ais)
            if (ai->charac->currentAnchorIdx < 1) return false;
        return true;
    };
    int frame = 0;
    for (; frame < 60 * 40 && !everyOneHasASocket(); ++frame) scene->Frame(1.f / 60.f);
    for (const auto& ai : core->ais) {
        const Character* c = ai->charac.Get();
        EXPECT_GE(c->currentAnchorIdx, 1) << c->color << " took no socket in " << frame << " frames";
    }
}

}  // namespace
