// Visual effects through the pool: spawned where asked, played (animation trigger, particles,
// sound, camera kick), released with their sound going along, and reused.
#include <gtest/gtest.h>

#include <memory>

#include "AudioToolkitTestKit.h"
#include "Toolkit/Audio/FX.h"
#include "Toolkit/Audio/FXCamAnimator.h"
#include "Toolkit/Pooling/PooledObject.h"
#include "Toolkit/Pooling/PoolsManager.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/anim/Animator.h"

namespace {

using audiotoolkittest::AudioScene;
using ORV::UvelToolkit::FX;
using ORV::UvelToolkit::FXCamAnimator;
using ORV::UvelToolkit::Pooling::PooledObject;
using ORV::UvelToolkit::Pooling::PoolsManager;

/// A controller that leaves "Idle" for "Played" on the trigger `trigger`.
std::unique_ptr<engine::AnimatorController> TriggerController(const char* trigger) {
    auto c = std::make_unique<engine::AnimatorController>();
    c->parameters = {{trigger, "trigger", 0.f}};
    c->states = {{"Idle", "", 1.f}, {"Played", "", 1.f}};
    engine::AnimatorTransition t;
    t.from = "Idle";
    t.to = "Played";
    t.conditions = {{trigger, "true", 0.f}};
    c->transitions = {t};
    std::string error;
    // The controller is built in code, so OnLoaded is called by hand before any animator uses it.
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(c->OnLoaded(error)) << error;
    return c;
}

// Keeps the effect template outside the scene, while the pool manager, the parking object and the
// spawner live inside it. Tests play the template through `fx`, then examine the copy they get
// back and compare it with the untouched original. The raw pointers own nothing: `tpl` owns the
// template's objects and the scene owns the rest.
class FXTest : public AudioScene {
protected:
    // The base SetUp has to run first, because the lines below already need its scene and its coin
    // clip.
    void SetUp() override {
        AudioScene::SetUp();
        auto pools = std::make_unique<engine::SceneObject>("Pools");
        manager = pools->AddComponent<PoolsManager>();
        parked = pools->AdoptChild(std::make_unique<engine::SceneObject>("Parked"));
        // Released copies are parked under this transform; the release test looks for them there.
        manager->poolsContainer = &parked->GetTransform();
        // Ownership of the tree moves to the scene, but the objects stay where they are in memory,
        // so `manager` and `parked` remain valid.
        scene->Adopt(std::move(pools));
        spawner = scene->CreateObject("Spawner");
        // Both position and rotation differ from the defaults, so a copy left at the origin or
        // left unturned cannot pass the placement checks.
        spawner->GetTransform().SetPosition(engine::Vector3(2.f, 0.f, 9.f));
        spawner->GetTransform().SetRotation(engine::math::Euler(engine::Vector3(0.f, 90.f, 0.f)));

        // Template: FX with an animator, a particle system of its own and one on a child, and a coin sound.
        tpl = std::make_unique<engine::SceneObject>("Sparkle");
        // The pool is looked up by this component of the template, as the used count in the first
        // test shows.
        tpl->AddComponent<PooledObject>();
        fx = tpl->AddComponent<FX>();
        auto* anim = tpl->AddComponent<engine::Animator>();
        anim->controller = controller.get();
        auto* own = tpl->AddComponent<engine::ParticleSystem>();
        // With automatic start switched off on both systems, a playing system in a copy shows that
        // the effect itself started it.
        own->main.playOnCreate = false;
        auto* child = tpl->AdoptChild(std::make_unique<engine::SceneObject>("Burst"));
        auto* burst = child->AddComponent<engine::ParticleSystem>();
        burst->main.playOnCreate = false;
        fx->animator = anim;
        fx->particles = own;
        // The child's system is listed here while the template's own goes into `particles`, so one
        // play call has to serve both fields.
        fx->particlesArray = {burst};
        fx->soundFx.clip = coin.get();
    }

    static bool AllParticlesPlaying(FX* copy) {
        std::vector<engine::ParticleSystem*> systems;
        copy->FindAllInDescendants(systems, true);
        // Starting from "not empty" makes a copy without particle systems fail, where a plain loop
        // would report success for having found nothing to contradict it.
        bool all = !systems.empty();
        for (auto* p : systems) all = all && p->IsPlaying();
        return all;
    }

    // Declared before `tpl`, so it is destroyed after the template whose animator points to it.
    std::unique_ptr<engine::AnimatorController> controller = TriggerController("Play");
    std::unique_ptr<engine::SceneObject> tpl;
    FX* fx = nullptr;
    PoolsManager* manager = nullptr;
    engine::SceneObject* parked = nullptr;
    engine::SceneObject* spawner = nullptr;
};

TEST_F(FXTest, SpawnedFromThePoolAtTheSpawnerAndPlayed) {
    FX* copy = fx->PlayInstance(&spawner->GetTransform(), nullptr);
    ASSERT_NE(copy, nullptr);
    // A play call must hand back a copy, since playing the template itself would change what later
    // copies are made from.
    EXPECT_NE(copy, fx);
    EXPECT_TRUE(copy->GetSceneObject().IsActiveInScene());
    EXPECT_EQ(copy->GetTransform().Parent(), &spawner->GetTransform());
    EXPECT_NEAR(glm::distance(copy->GetTransform().Position(), engine::Vector3(2.f, 0.f, 9.f)), 0.f, 1e-5f);
    EXPECT_TRUE(AllParticlesPlaying(copy));
    EXPECT_FALSE(AllParticlesPlaying(fx)) << "the template is left alone";
    // The trigger is set during the play call, but the state is checked after a frame, once the
    // animator has had an update in which to take the transition.
    Frames(1);
    EXPECT_TRUE(copy->Find<engine::Animator>()->IsInState("Played"));
    ORV::UvelToolkit::SFXInstance* sound = copy->SfxInstance();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSceneObject().Name(), "SFX_coin");
    // Hanging the sound under the copy is what lets it follow the effect and disappear with it on
    // release.
    EXPECT_EQ(sound->GetTransform().Parent(), &copy->GetTransform());
    EXPECT_TRUE(sound->audioSource->IsPlaying());
    EXPECT_EQ(manager->FindPool(*tpl->Find<PooledObject>())->usedObjets.size(), 1u);
}

TEST_F(FXTest, ReleasedToThePoolWithItsSoundAndReused) {
    FX* copy = fx->PlayInstance(&spawner->GetTransform(), nullptr);
    ASSERT_NE(copy, nullptr);
    // A Ref is kept instead of a plain pointer because it turns false once its object is
    // destroyed, which is what the check after the release asks.
    engine::Ref<engine::SceneObject> sound = &copy->SfxInstance()->GetSceneObject();
    PoolsManager::ReleaseObject(&copy->GetSceneObject());
    // The sound's destruction is checked after a frame has run, not straight after the release
    // call.
    Frames(1);
    EXPECT_FALSE(copy->GetSceneObject().IsSelfActive());
    EXPECT_EQ(copy->GetTransform().Parent(), &parked->GetTransform());
    EXPECT_FALSE(sound) << "the sound under a parked effect goes with it";
    // The voice must be returned as well as the object, or repeated effects would use up the
    // voices.
    EXPECT_EQ(engine::AudioSystem::Voices().InUse(), 0u);

    FX* again = fx->PlayInstance(&spawner->GetTransform(), nullptr);
    EXPECT_EQ(again, copy) << "the parked copy is handed out again";
    EXPECT_TRUE(again->GetSceneObject().IsActiveInScene());
    // The first sound was destroyed with the release, so the reused copy needs a new one for this
    // play.
    ASSERT_NE(again->SfxInstance(), nullptr);
    EXPECT_TRUE(again->SfxInstance()->audioSource->IsPlaying());
    EXPECT_TRUE(AllParticlesPlaying(again));
}

TEST_F(FXTest, OtherParentHoldsTheCopyAtTheSpawnersPlace) {
    engine::SceneObject* container = scene->CreateObject("Dynamic");
    // The container stands away from both the origin and the spawner. To appear at (2, 0, 9) under
    // a parent at (-5, 1, 0), the copy needs the local offset (7, -1, 9), so mixing up local and
    // world positions would show here.
    container->GetTransform().SetPosition(engine::Vector3(-5.f, 1.f, 0.f));
    FX* copy = fx->PlayInstance(&spawner->GetTransform(), &container->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), &container->GetTransform());
    EXPECT_NEAR(glm::distance(copy->GetTransform().Position(), spawner->GetTransform().Position()), 0.f, 1e-5f);
    const engine::Vector3 forward = copy->GetTransform().Forward();
    // A quarter turn about y points forward along x, giving 1; an unturned copy would give 0.
    EXPECT_NEAR(forward.x, 1.f, 1e-5f) << "turned like the spawner";
}

TEST_F(FXTest, DefaultSpawningPlaceAndNoPlaceAtAll) {
    // With neither a spawner argument nor a default place, the copy still appears, at the top
    // level and at the origin.
    FX* loose = fx->PlayNow();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetTransform().Parent(), nullptr);
    EXPECT_EQ(loose->GetTransform().Position(), engine::Vector3(0.f));

    // The same call now falls back on this field, and the spawner becomes the copy's parent.
    fx->defaultSpawningCont = &spawner->GetTransform();
    FX* placed = fx->PlayNow();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetTransform().Parent(), &spawner->GetTransform());
    // The static form accepts a missing effect and answers null, which spares callers a check of
    // their own.
    EXPECT_EQ(FX::TryPlayInstance(nullptr, &spawner->GetTransform(), nullptr), nullptr);
    EXPECT_NE(FX::TryPlayInstance(fx, &spawner->GetTransform(), nullptr), nullptr);
}

TEST_F(FXTest, CameraTriggerReachesTheMainCamerasAnimator) {
    auto camController = TriggerController("Shake");
    engine::SceneObject* cam = scene->CreateObject("Main Camera");
    cam->AddComponent<engine::Camera>();
    auto* camAnim = cam->AddComponent<engine::Animator>();
    camAnim->controller = camController.get();
    // The controller is assigned after the animator joined a live scene, so the animator is
    // rebound to take it up.
    camAnim->Rebind();
    cam->AddComponent<FXCamAnimator>()->animator = camAnim;
    // This name matches the parameter of the camera's controller, not the template's own "Play",
    // so reaching "Played" shows that the trigger arrived at the camera.
    fx->cameraTrigger = "Shake";
    ASSERT_NE(fx->PlayInstance(&spawner->GetTransform(), nullptr), nullptr);
    Frames(1);
    EXPECT_TRUE(camAnim->IsInState("Played"));
}

TEST_F(FXTest, BareEffectPlaysWithoutAnythingSet) {
    auto bare = std::make_unique<engine::SceneObject>("Bare");
    auto* plain = bare->AddComponent<FX>();  // no pool, no animator, no particles, no sound
    plain->cameraTrigger = "Shake";          // no camera either
    // Capture begins after the setup, so the zero counts below cover the play call and what
    // follows it.
    engine::LogCapture log;
    FX* copy = plain->PlayInstance(&spawner->GetTransform(), nullptr);
    // A template without a PooledObject still yields a copy; pooling is optional for an effect.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->SfxInstance(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::ERROR), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING), 0);
}

}  // namespace
