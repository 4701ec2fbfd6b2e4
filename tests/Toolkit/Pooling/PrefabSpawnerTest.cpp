// PrefabSpawner: keeps one pooled copy of its template as its child, spawned at creation and on
// every hand-out of its own object, cleaned up before each spawn.
#include <gtest/gtest.h>

#include "Toolkit/Pooling/GenericPrefabSpawner.h"
#include "Toolkit/Pooling/PoolingFixture.h"

namespace toolkittest {
namespace {

using ORV::UvelToolkit::Pooling::PrefabSpawner;

class SpawnerTest : public PoolingTest {
protected:
    SpawnerTest() {
        // The gem is placed, turned and scaled in its template: a spawn must reset all three.
        gem->GetTransform().SetLocalPosition({4.f, 5.f, 6.f});
        gem->GetTransform().SetLocalEulerAngles({0.f, 90.f, 0.f});
        gem->GetTransform().SetLocalScale(engine::Vector3(2.f));
        host->AddComponent<PrefabSpawner>()->prefab = &gem->GetTransform();
    }
    static PrefabSpawner& SpawnerOf(engine::SceneObject* o) { return *o->Find<PrefabSpawner>(); }
    static void ExpectAtRest(const engine::Transform& t) {
        EXPECT_EQ(t.LocalPosition(), engine::Vector3(0.f));
        EXPECT_NEAR(glm::dot(t.LocalRotation(), engine::Quaternion(1.f, 0.f, 0.f, 0.f)), 1.f, 1e-6f);
        EXPECT_EQ(t.LocalScale(), engine::Vector3(1.f));
    }

    std::unique_ptr<engine::SceneObject> gem = MakeTemplate("Gem");
    std::unique_ptr<engine::SceneObject> host = MakeTemplate("Host");
};

TEST_F(SpawnerTest, HandedOutSpawnerHoldsExactlyOneActiveCopyAtRest) {
    PoolsManager* manager = StartManager();
    engine::SceneObject* h = Request(*host);
    ASSERT_EQ(ChildNames(h->GetTransform()), (Names{"Gem_0"}));
    engine::Transform* instance = SpawnerOf(h).CurrentInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance, &h->GetTransform().Child(0));
    EXPECT_TRUE(instance->GetSceneObject().IsSelfActive());
    EXPECT_TRUE(Pooled(&instance->GetSceneObject()).Used());
    ExpectAtRest(*instance);
    // Spawned at creation, then again on reset: the first copy was given back before the
    // second spawn, so one copy served both.
    EXPECT_EQ(PoolOf(*manager, *gem).totalObjectsCount, 1);
}

TEST_F(SpawnerTest, ReusedSpawnerGivesBackItsOldCopyBeforeSpawning) {
    PoolsManager* manager = StartManager();
    engine::SceneObject* h = Request(*host);
    engine::Transform* firstGem = SpawnerOf(h).CurrentInstance();
    PoolsManager::ReleaseObject(h);
    EXPECT_TRUE(IsParked(h));
    EXPECT_EQ(Request(*host), h);
    EXPECT_EQ(ChildNames(h->GetTransform()), (Names{"Gem_0"}));
    EXPECT_EQ(SpawnerOf(h).CurrentInstance(), firstGem);
    EXPECT_TRUE(firstGem->GetSceneObject().IsSelfActive());
    EXPECT_EQ(PoolOf(*manager, *gem).totalObjectsCount, 1);
}

TEST_F(SpawnerTest, CopyMovedElsewhereIsLeftAlone) {
    PoolsManager* manager = StartManager();
    engine::SceneObject* h = Request(*host);
    engine::Transform* moved = SpawnerOf(h).CurrentInstance();
    moved->SetParent(&level->GetTransform(), false);
    SpawnerOf(h).Spawn();
    EXPECT_EQ(moved->Parent(), &level->GetTransform());
    EXPECT_TRUE(Pooled(&moved->GetSceneObject()).Used());
    EXPECT_EQ(ChildNames(h->GetTransform()), (Names{"Gem_1"}));
    EXPECT_EQ(PoolOf(*manager, *gem).totalObjectsCount, 2);
}

TEST_F(SpawnerTest, CleaningGivesBackEveryChild) {
    StartManager();
    engine::SceneObject* h = Request(*host);
    engine::Ref<engine::SceneObject> extra = scene.CreateObject("Extra", &h->GetTransform());
    engine::Transform* oldGem = SpawnerOf(h).CurrentInstance();
    SpawnerOf(h).OnRelease();
    scene.FlushDestroyed();
    EXPECT_EQ(h->GetTransform().ChildCount(), 0u);
    EXPECT_TRUE(IsParked(&oldGem->GetSceneObject()));
    EXPECT_FALSE(extra);  // not pooled: destroyed
    EXPECT_EQ(SpawnerOf(h).CurrentInstance(), nullptr);
}

TEST_F(SpawnerTest, SpawnerWithoutTemplateSpawnsNothing) {
    StartManager();
    SpawnerOf(host.get()).prefab = nullptr;
    engine::SceneObject* h = Request(*host);
    EXPECT_EQ(h->GetTransform().ChildCount(), 0u);
    EXPECT_EQ(SpawnerOf(h).CurrentInstance(), nullptr);
}

TEST_F(SpawnerTest, WithoutAManagerTheSpawnerMakesPlainCopies) {
    engine::LogCapture log;
    engine::SceneObject* h = Request(*host);
    EXPECT_EQ(ChildNames(h->GetTransform()), (Names{"Gem"}));
    ExpectAtRest(h->GetTransform().Child(0));
    // host once, gem at creation of the spawner; the host copy is plain so no reset follows
    EXPECT_EQ(log.Count(engine::LogLevel::WARNING, "whereas ther is no PoolsManager"), 2);
}

// Authoring: outside any scene, spawning builds the tree in place and spawning again replaces
// what was spawned. (A spawner cleans every child of its object, so spawners sit on leaves.)
TEST(PrefabSpawnerAuthoring, RecursiveSpawnFillsEverySpawnerOfATree) {
    ASSERT_EQ(engine::Scene::Current(), nullptr);
    auto gem = MakeTemplate("Gem", false);
    auto room = std::make_unique<engine::SceneObject>("Room");
    engine::SceneObject* shelf = AddChild(*AddChild(*room, "Wall"), "Shelf");
    shelf->AddComponent<PrefabSpawner>()->prefab = &gem->GetTransform();
    engine::SceneObject* corner = AddChild(*room, "Corner");
    corner->AddComponent<PrefabSpawner>()->prefab = &gem->GetTransform();

    for (int pass = 0; pass < 2; ++pass) {
        PrefabSpawner::RecursiveSpawn(*room);
        EXPECT_EQ(ChildNames(shelf->GetTransform()), (Names{"Gem"})) << "pass " << pass;
        EXPECT_EQ(ChildNames(corner->GetTransform()), (Names{"Gem"})) << "pass " << pass;
    }
    EXPECT_EQ(shelf->Find<PrefabSpawner>()->CurrentInstance(), &shelf->GetTransform().Child(0));
    EXPECT_EQ(ChildNames(room->GetTransform()), (Names{"Wall", "Corner"}));

    // The spawner's own form starts at its object.
    corner->Find<PrefabSpawner>()->RecursiveSpawn();
    EXPECT_EQ(ChildNames(corner->GetTransform()), (Names{"Gem"}));
}

}  // namespace
}  // namespace toolkittest
