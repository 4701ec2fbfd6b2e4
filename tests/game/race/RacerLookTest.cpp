// The pack's racer look: one skin per cable colour, picked by name the way a racer picks its
// own; the animator's states driven by the parameters the racer and its walker set; and
// pictures of every state and skin that show the skin's colour and the poses.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "PackFixture.h"
#include "PackPhoto.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/anim/Animator.h"
#include "game/core/CoreDef.h"

namespace {

using engine::Vector3;

constexpr const char* SKIN_PREFIX = "Plug_Character_";

class RacerLook : public packtest::PackScene {
protected:
    void SetUp() override {
        PackScene::SetUp();
        auto def = db->TryLoad<CoreDef>("defs/core.json");
        ASSERT_NE(def.value, nullptr);
        core = def.value;
        ASSERT_FALSE(core->ropeColors.empty());
        look = Place("props/racer_look.json");
        ASSERT_NE(look, nullptr);
        anim = look->Find<engine::Animator>();
        ASSERT_NE(anim, nullptr) << "the animator sits on the look's root";
        legL = look->GetTransform().Find("Model/LegL");
        armL = look->GetTransform().Find("Model/Body/ArmL");
        model = look->GetTransform().Find("Model");
        ASSERT_TRUE(legL && armL && model);
    }

    /// What a racer does with its colour: the skin named after it on, every other skin off.
    void ActivateSkin(const std::string& colour) {
        std::vector<engine::SkinnedMeshRenderer*> skins;
        look->GetTransform().FindAllInDescendants(skins, true);
        for (engine::SkinnedMeshRenderer* s : skins) s->GetSceneObject().SetActive(s->Name() == SKIN_PREFIX + colour);
    }
    std::vector<engine::SkinnedMeshRenderer*> ActiveSkins() const {
        std::vector<engine::SkinnedMeshRenderer*> skins;
        look->GetTransform().FindAllInDescendants(skins, false);
        return skins;
    }
    static float Signed(float degrees) { return degrees > 180.f ? degrees - 360.f : degrees; }
    float LegPitch() const { return Signed(legL->LocalEulerAngles().x); }
    /// Height of the left hand above the left shoulder: the arm hangs down at rest.
    float HandRise() const { return (armL->TransformPoint(Vector3(0, -0.3f, 0)) - armL->Position()).y; }

    const CoreDef* core = nullptr;
    engine::SceneObject* look = nullptr;
    engine::Animator* anim = nullptr;
    engine::Transform* legL = nullptr;
    engine::Transform* armL = nullptr;
    engine::Transform* model = nullptr;
};

TEST_F(RacerLook, OneSkinPerColourPaintedInItAndPickedByName) {
    std::vector<engine::SkinnedMeshRenderer*> skins;
    look->GetTransform().FindAllInDescendants(skins, true);
    std::map<std::string, int> named;
    for (engine::SkinnedMeshRenderer* s : skins) ++named[s->Name()];
    EXPECT_EQ(skins.size(), core->ropeColors.size()) << "no skin without a colour";
    ASSERT_EQ(ActiveSkins().size(), 1u) << "the template shows one look on its own";

    for (const RopeColors& colour : core->ropeColors) {
        SCOPED_TRACE(colour.name);
        EXPECT_EQ(named[SKIN_PREFIX + colour.name], 1);
        ActivateSkin(colour.name);
        const auto active = ActiveSkins();
        ASSERT_EQ(active.size(), 1u);
        EXPECT_EQ(active[0]->Name(), SKIN_PREFIX + colour.name);
        ASSERT_NE(active[0]->SharedMaterial(), nullptr);
        EXPECT_EQ(active[0]->SharedMaterial()->color, colour.color) << "painted in the cable's colour";
        ASSERT_NE(active[0]->mesh.Get(), nullptr);
        EXPECT_FALSE(active[0]->mesh->Vertices().empty());
    }
}

TEST_F(RacerLook, WalksWhileMovingAndSettlesWhenStopped) {
    Seconds(0.5f);
    EXPECT_TRUE(anim->IsInState("Idle"));
    const float rest = LegPitch();

    anim->SetFloat("MoveSpeed", 5.f);
    anim->SetFloat("MoveSpeedForward", 1.f);
    Frames(1);
    EXPECT_TRUE(anim->IsInState("Walk"));
    std::set<int> pitches;  // whole degrees seen over a second of walking
    float lowest = 0.f, highest = 0.f, lowestBob = 1.f, highestBob = -1.f;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        pitches.insert(static_cast<int>(std::lround(LegPitch())));
        lowest = std::min(lowest, LegPitch());
        highest = std::max(highest, LegPitch());
        lowestBob = std::min(lowestBob, model->LocalPosition().y);
        highestBob = std::max(highestBob, model->LocalPosition().y);
    }
    EXPECT_GT(pitches.size(), 10u) << "the leg keeps moving";
    EXPECT_LT(lowest, rest - 20.f) << "swings back";
    EXPECT_GT(highest, rest + 20.f) << "and forward";
    EXPECT_GT(highestBob - lowestBob, 0.04f) << "the body bobs";

    anim->SetFloat("MoveSpeed", 0.05f);  // below the walking threshold
    Seconds(0.5f);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_NEAR(LegPitch(), rest, 0.5f);
    EXPECT_NEAR(model->LocalPosition().y, 0.f, 1e-3f);
}

TEST_F(RacerLook, GrabAndPlugReactionsPlayOnceAndReturn) {
    struct Case {
        const char* trigger;
        const char* state;
    };
    for (const Case& c : {Case{"GrabCable", "Grab"}, Case{"PutInPlug", "PutInPlug"}}) {
        SCOPED_TRACE(c.trigger);
        Seconds(0.5f);
        ASSERT_TRUE(anim->IsInState("Idle"));
        const Vector3 restHand = armL->TransformPoint(Vector3(0, -0.3f, 0));
        anim->SetTrigger(c.trigger);
        Frames(1);
        EXPECT_TRUE(anim->IsInState(c.state));
        Frames(8);
        EXPECT_GT(glm::length(armL->TransformPoint(Vector3(0, -0.3f, 0)) - restHand), 0.1f) << "the arms act";
        Seconds(1.f);
        EXPECT_TRUE(anim->IsInState("Idle")) << "back once the reaction has played";
        EXPECT_LT(glm::length(armL->TransformPoint(Vector3(0, -0.3f, 0)) - restHand), 0.01f);
    }
    // A reaction while walking goes back to walking.
    anim->SetFloat("MoveSpeed", 5.f);
    Frames(2);
    anim->SetTrigger("GrabCable");
    Frames(1);
    EXPECT_TRUE(anim->IsInState("Grab"));
    Seconds(1.f);
    EXPECT_TRUE(anim->IsInState("Walk"));
}

TEST_F(RacerLook, WinCelebratesForAsLongAsItHolds) {
    // The winner's last move: it plugs into the win socket, which sets IsWin and fires PutInPlug
    // in the same frame; it stops walking.
    anim->SetFloat("MoveSpeed", 5.f);
    Frames(5);
    anim->SetBool("IsWin", true);
    anim->SetTrigger("PutInPlug");
    anim->SetFloat("MoveSpeed", 0.f);
    Seconds(0.7f);
    EXPECT_TRUE(anim->IsInState("Win")) << "the push, then the celebration";
    float highestHop = 0.f, highestHand = -1.f, left = 0.f, right = 0.f;
    for (int i = 0; i < 150; ++i) {  // three seconds
        Frames(1);
        EXPECT_TRUE(anim->IsInState("Win"));
        highestHop = std::max(highestHop, model->LocalPosition().y);
        highestHand = std::max(highestHand, HandRise());
        const float heading = Signed(model->LocalEulerAngles().y);
        left = std::min(left, heading);
        right = std::max(right, heading);
    }
    EXPECT_GT(highestHop, 0.3f) << "jumps";
    EXPECT_GT(highestHand, 0.2f) << "arms up";
    // It dances from side to side rather than spinning right round: the camera looks at its
    // face for the whole celebration.
    EXPECT_LT(left, -20.f);
    EXPECT_GT(right, 20.f);
    EXPECT_LT(right - left, 90.f);

    anim->SetBool("IsWin", false);
    Seconds(0.5f);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_LT(HandRise(), 0.f);
}

// Pictures of each skin standing and of each state, seen from the front; every skin shows its
// colour, every state a different pose.
TEST_F(RacerLook, PicturesShowEachSkinAndEachPose) {
    packtest::Photo photo;
    std::string why;
    if (!photo.Start(scene, 240, 300, why)) GTEST_SKIP() << "no off-screen rendering here: " << why;
    photo.Aim({1.4f, 1.5f, 3.4f}, {0.f, 0.72f, 0.f});
    Seconds(0.3f);

    for (const RopeColors& colour : core->ropeColors) {
        SCOPED_TRACE(colour.name);
        ActivateSkin(colour.name);
        const packtest::Picture p = photo.Shoot("racer_" + colour.name);
        EXPECT_GT(p.CountShaded(colour.color), p.width * p.height / 40) << "the skin's colour shows";
    }

    ActivateSkin(core->playerColor);
    std::vector<std::pair<std::string, packtest::Picture>> poses;
    poses.emplace_back("idle", photo.Shoot("racer_idle"));
    anim->SetFloat("MoveSpeed", 5.f);
    Seconds(0.14f);
    poses.emplace_back("walk", photo.Shoot("racer_walk"));
    anim->SetTrigger("GrabCable");
    Seconds(0.16f);
    poses.emplace_back("grab", photo.Shoot("racer_grab"));
    anim->SetFloat("MoveSpeed", 0.f);
    Seconds(0.6f);
    anim->SetTrigger("PutInPlug");
    Seconds(0.24f);
    poses.emplace_back("plug", photo.Shoot("racer_plug"));
    anim->SetBool("IsWin", true);
    Seconds(0.6f);
    ASSERT_TRUE(anim->IsInState("Win"));
    Seconds(0.12f);
    poses.emplace_back("win", photo.Shoot("racer_win"));
    for (size_t i = 0; i < poses.size(); ++i)
        for (size_t j = i + 1; j < poses.size(); ++j)
            EXPECT_GT(poses[i].second.CountDifferent(poses[j].second), 300) << poses[i].first << " and " << poses[j].first;
}

}  // namespace
