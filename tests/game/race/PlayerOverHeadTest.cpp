// The label over the player's head: the maximum cable length in whole units, facing the camera;
// switched off on other racers, and once the player is eliminated or has won.
#include <gtest/gtest.h>

#include "CableFixture.h"
#include "RacerKit.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "game/race/Player.h"
#include "game/race/PlayerOverHead.h"
#include "game/race/WinTrigger.h"

namespace cabletest {
namespace {

using racertest::RacerKit;

// Builds a racer with a label parented to it, steps frames and reads the label's text and active
// flag. Both tests go through one helper, which relies on the fixture's current level object, so a
// test that clears the scene must put a new level in place first.
class OverHead : public CableScene {
protected:
    PlayerOverHead* Label(bool isPlayer) {
        // Opponents come from the player's template too, since it is the one carrying the Player
        // that the label is given; only the flag passed to Init differs.
        Character* c = RacerKit::Place(*kit.player, &level->GetTransform(), Vector3(0.f));
        c->Init(nullptr, "green", isPlayer);
        engine::SceneObject* o = scene.CreateObject("OverHead", &c->GetTransform());
        auto* label = o->AddComponent<PlayerOverHead>();
        label->SetPlayer(c->GetSceneObject().Find<Player>());
        label->SetText(o->AddComponent<engine::TextMesh>());
        return label;
    }
    RacerKit kit;
};

TEST_F(OverHead, ShowsTheWholeUnitsOfTheMaximumCableLengthFacingTheCamera) {
    engine::SceneObject* eye = scene.CreateObject("Camera");
    // Tilted and turned, so a label left at its default rotation fails the facing check.
    eye->GetTransform().SetRotation(engine::math::Euler({40.f, 20.f, 0.f}));
    eye->AddComponent<engine::Camera>();
    PlayerOverHead* label = Label(true);
    Character* c = label->GetPlayer()->charac.Get();
    // The fraction is cut off, not rounded: 13.9 gives "13m". Zero still keeps its unit.
    for (auto [length, text] : {std::pair{10.5f, "10m"}, std::pair{13.9f, "13m"}, std::pair{0.f, "0m"}}) {
        c->maxRopeSize = length;
        Frames(1);
        EXPECT_EQ(label->Text()->text, text);
    }
    EXPECT_NEAR(glm::dot(label->GetTransform().Forward(), eye->GetTransform().Forward()), 1.f, 1e-5f);
    EXPECT_TRUE(label->GetSceneObject().IsSelfActive());
}

TEST_F(OverHead, IsSwitchedOffOnOpponentsAndOnceThePlayerIsOutOfTheRace) {
    PlayerOverHead* onOpponent = Label(false);
    Frames(1);
    EXPECT_FALSE(onOpponent->GetSceneObject().IsSelfActive());
    for (bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "eliminated" : "won");
        // Clearing takes the old level with it, so the level and its definition are rebuilt before
        // Label parents a racer there.
        scene.Clear();
        level = scene.CreateObject("Level");
        level->AddComponent<CoreDefProvider>()->coreDef = &def;
        PlayerOverHead* label = Label(true);
        Character* c = label->GetPlayer()->charac.Get();
        c->maxRopeSize = 12.f;
        Frames(1);
        // Proves the label was live, so the later "0" is a real change.
        ASSERT_EQ(label->Text()->text, "12m");
        if (dies) {
            c->Die();
        } else {
            // Winning through a win volume.
            engine::SceneObject* win = scene.CreateObject("Win", &level->GetTransform());
            auto* box = win->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            win->AddComponent<WinTrigger>();
        }
        Frames(2);
        EXPECT_TRUE(dies ? !c->isAlive : c->Won());
        // No unit here, unlike the "0m" of a live racer with no length.
        EXPECT_EQ(label->Text()->text, "0");
        EXPECT_FALSE(label->GetSceneObject().IsSelfActive());
    }
}

}  // namespace
}  // namespace cabletest
