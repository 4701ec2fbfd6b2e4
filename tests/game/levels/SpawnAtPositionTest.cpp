// Scatter spawning: one weighted draw per position from the level's generator, copies placed
// under the spawner at its world placement of each position, facing its backward direction.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/levels/PositionsGrid.h"
#include "game/levels/PositionsLineBehind.h"
#include "game/levels/SpawnAtPosition.h"
#include "support/TempFolder.h"

using namespace engine;
using ORV::UvelToolkit::RandomGenerator;

namespace {

// Tolerance for comparing positions and directions, since the rotation by a quaternion leaves
// small rounding errors.
constexpr float EPS = 1e-4f;

/// A decoration template outside the scene: a root with one child, inactive or not.
std::unique_ptr<SceneObject> MakeTree(const std::string& name, bool active = true) {
    // The caller owns the returned root. A pool row points at its transform, so the root must stay
    // alive until `Spawn` has copied it.
    auto root = std::make_unique<SceneObject>(name);
    root->AdoptChild(std::make_unique<SceneObject>(name + "Leaves"));
    root->SetActive(active);
    return root;
}

// A "Level" root that provides the game definition, with a spawner below it whose grid yields 1 x
// 5 = 5 positions. The pool starts empty, so a test adds its rows first and then calls `Spawn`.
struct SpawnerScene {
    SpawnerScene() {
        SceneObject* root = scene.CreateObject("Level");
        root->AddComponent<CoreDefProvider>()->coreDef = &def;
        spawner = scene.CreateObject("Spawner", &root->GetTransform());
        // Both an offset and a quarter turn, so a copy placed in local instead of world
        // coordinates, or left unrotated, ends up somewhere the checks notice.
        spawner->GetTransform().SetPosition({10.f, 0.f, 5.f});
        spawner->GetTransform().SetRotation(math::Euler({0.f, 90.f, 0.f}));
        grid = spawner->AddComponent<PositionsGrid>();
        grid->xCount = 1;
        grid->zCount = 5;
        grid->spacing = 2.f;
        spawn = spawner->AddComponent<SpawnAtPosition>();
        spawn->positions = grid;
    }
    void AddToPool(const SceneObject& t, int weight) {
        SpawnAtPosition::TreePoolElem row;
        row.element = &t.GetTransform();
        row.weight = weight;
        spawn->prefabsPool.push_back(row);
    }
    // The spawner starts without children, so whatever is found here was created by `Spawn`. The
    // tests match entry i with grid position i, which relies on copies being added in position
    // order.
    std::vector<SceneObject*> Copies() const {
        std::vector<SceneObject*> out;
        for (size_t i = 0; i < spawner->ChildCount(); ++i) out.push_back(&spawner->Child(i));
        return out;
    }

    Scene scene;
    CoreDef def;
    SceneObject* spawner = nullptr;
    PositionsGrid* grid = nullptr;
    SpawnAtPosition* spawn = nullptr;
};

}  // namespace

TEST(SpawnAtPosition, OneCopyPerPositionFacingBackwards) {
    SpawnerScene s;
    auto tree = MakeTree("Tree", /*active=*/false);
    s.AddToPool(*tree, 1);
    // Two generators with the same seed: one is used by `Spawn`, the other is advanced by hand.
    // Equal saved states afterwards show that both made the same draws.
    RandomGenerator random(3), expected(3);
    s.spawn->Spawn(random);
    // The upper bound is exclusive and is the total weight plus one, so a total of 1 gives
    // NextRange(0, 2).
    for (int i = 0; i < 5; ++i) expected.NextRange(0, 2);
    EXPECT_EQ(random.SaveState(), expected.SaveState()) << "one range draw per position";

    const auto copies = s.Copies();
    // Stops the test here on a wrong count, because the loop below indexes five entries.
    ASSERT_EQ(copies.size(), 5u);
    const Transform& st = s.spawner->GetTransform();
    const Vector3 backward = st.Rotation() * Vector3(0.f, 0.f, -1.f);
    for (int i = 0; i < 5; ++i) {
        const SceneObject& copy = *copies[static_cast<size_t>(i)];
        // `rfind` from position 0 is a prefix test, so the name of a copy may carry a suffix.
        EXPECT_EQ(copy.Name().rfind("Tree", 0), 0u);
        EXPECT_TRUE(copy.IsActiveInScene()) << "a copy of an inactive template is activated";
        EXPECT_EQ(copy.ChildCount(), 1u);
        const Vector3 expectedPos = st.Position() + st.Rotation() * s.grid->GetLocalPositionIndex(i);
        const Vector3 pos = copy.GetTransform().Position();
        EXPECT_NEAR(glm::length(pos - expectedPos), 0.f, EPS) << "copy " << i;
        EXPECT_NEAR(glm::length(copy.GetTransform().Forward() - backward), 0.f, EPS) << "copy " << i;
    }
    // Rotated by 90 degrees about y, the grid's z line runs along world x.
    EXPECT_NEAR(copies[0]->GetTransform().Position().x, 10.f - 4.f, EPS);
    // With a single column the grid adds no offset across its line, so z stays at the spawner's 5.
    EXPECT_NEAR(copies[0]->GetTransform().Position().z, 5.f, EPS);
}

TEST(SpawnAtPosition, WeightedDrawsFollowTheLevelGenerator) {
    SpawnerScene s;
    auto oak = MakeTree("Oak"), pine = MakeTree("Pine");
    s.AddToPool(*oak, 1);
    s.AddToPool(*pine, 3);
    for (int seed : {0, 1, 2, 17, 555}) {
        // A new scene for each seed, otherwise the copies of earlier seeds would still be counted
        // among the spawner's children.
        SpawnerScene fresh;
        fresh.AddToPool(*oak, 1);
        fresh.AddToPool(*pine, 3);
        RandomGenerator random(seed), replay(seed);
        fresh.spawn->Spawn(random);
        const auto copies = fresh.Copies();
        ASSERT_EQ(copies.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            // Draws 0 .. 4 over a total of 4: 0 and 1 reach the first row, 2 .. 4 the second.
            const int a = replay.NextRange(0, 5);
            // The row of weight 1 gets two of the five outcomes, not a quarter of them. The limit
            // of 1 is the first row's running weight, so it changes with the weights or the order
            // of the rows.
            const std::string expected = a <= 1 ? "Oak" : "Pine";
            EXPECT_EQ(copies[static_cast<size_t>(i)]->Name().rfind(expected, 0), 0u) << "seed " << seed << " copy " << i;
        }
    }
}

TEST(SpawnAtPosition, NothingToPlaceMeansNothingCreated) {
    {
        // Unbounded generator: no copy and no draw.
        SpawnerScene s;
        auto tree = MakeTree("Tree");
        s.AddToPool(*tree, 1);
        auto* line = s.spawner->AddComponent<PositionsLineBehind>();
        s.spawn->positions = line;
        RandomGenerator random(4), untouched(4);
        s.spawn->Spawn(random);
        EXPECT_TRUE(s.Copies().empty());
        EXPECT_EQ(random.SaveState(), untouched.SaveState());
    }
    {
        // All weights 0: the draws are still made (so later draws do not shift), nothing created.
        SpawnerScene s;
        auto tree = MakeTree("Tree");
        // The only possible draw is 0, which a plain comparison with the running weight 0 would
        // accept, yet a row of weight 0 must not be picked.
        s.AddToPool(*tree, 0);
        RandomGenerator random(4), expected(4);
        LogCapture log;
        s.spawn->Spawn(random);
        for (int i = 0; i < 5; ++i) expected.NextRange(0, 1);
        EXPECT_TRUE(s.Copies().empty());
        EXPECT_EQ(random.SaveState(), expected.SaveState());
        // One message sums up the whole call instead of one for each failed position.
        EXPECT_EQ(log.Count(LogLevel::ERROR, "drew no template for 5 of its 5 positions"), 1);
    }
    {
        // More positions than a spawner places: refused whole, with no draw, instead of creating
        // hundreds of millions of copies.
        SpawnerScene s;
        auto tree = MakeTree("Tree");
        s.AddToPool(*tree, 1);
        auto* grid = s.spawner->AddComponent<PositionsGrid>();
        // 70000 x 70000 is 4,900,000,000, which does not fit in 32 bits. Wrapped, it would be
        // 605,032,704, still positive, so a check for a negative count would not catch it.
        grid->xCount = 70000;
        grid->zCount = 70000;
        s.spawn->positions = grid;
        RandomGenerator random(4), untouched(4);
        LogCapture log;
        s.spawn->Spawn(random);
        EXPECT_TRUE(s.Copies().empty());
        EXPECT_EQ(random.SaveState(), untouched.SaveState());
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "more than the 10000 a spawner places"));
    }
    {
        SpawnerScene s;
        // A spawner without a generator must report an error and return, not dereference the null
        // reference.
        s.spawn->positions = nullptr;
        RandomGenerator random(4);
        LogCapture log;
        s.spawn->Spawn(random);
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "has no position generator"));
    }
}

TEST(SpawnAtPosition, ReadsItsPoolAndGeneratorFromATemplate) {
    const tr::test::TempFolder folder("tr-spawn");
    folder.Write("templates/bush.json", R"({"$type":"Template","root":{"name":"Bush"}})");
    // "#self" names the object that holds both components, and the reference resolves to the grid
    // on it. The pool element is a path within the database's folder, where the bush template has
    // to exist by the time the spawner is loaded.
    folder.Write("templates/spawner.json", R"({"$type":"Template","root":{"name":"Spawner","id":"self",
        "components":[{"$type":"PositionsGrid","spacing":1,"xCount":2,"zCount":2},
                      {"$type":"SpawnAtPosition","positions":"#self",
                       "prefabsPool":[{"element":"templates/bush.json","weight":2}]}]}})");
    AssetDatabase db(folder.path);
    SceneObject* spawnerTemplate = db.LoadTemplate("templates/spawner.json");
    ASSERT_NE(spawnerTemplate, nullptr);
    Scene scene;
    SceneObject* root = scene.CreateObject("Level");
    root->AddComponent<CoreDefProvider>();
    SceneObject* spawner = Instantiate(*spawnerTemplate, &root->GetTransform());
    ASSERT_NE(spawner, nullptr);
    auto* spawn = spawner->Find<SpawnAtPosition>();
    ASSERT_NE(spawn, nullptr);
    ASSERT_EQ(spawn->prefabsPool.size(), 1u);
    EXPECT_EQ(spawn->prefabsPool[0].weight, 2);
    EXPECT_EQ(spawn->positions.Get(), spawner->Find<PositionsGrid>()) << "re-targeted to the copy";
    RandomGenerator random(1);
    spawn->Spawn(random);
    // The 2 x 2 grid gives four positions, and the single row of weight 2 takes every draw from 0
    // to 2, so each position gets a bush.
    ASSERT_EQ(spawner->ChildCount(), 4u);
    EXPECT_EQ(spawner->Child(3).Name().rfind("Bush", 0), 0u);
}
