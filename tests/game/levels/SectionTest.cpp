// Section set-up: what it gathers (steps, end position, pickups, start markers), the racers each
// pickup group serves, the order of the random draws across builder and scatter spawners, the
// transitions along the course, colour spreading by z range, the pickup list refresh, and the
// navigation mesh built from the section's own walkable colliders.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Toolkit/RandomExtensions.h"
#include "Toolkit/RandomPoolUtils.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "game/race/PickupsUpdater.h"
#include "game/race/WinMarker.h"
#include "SectionTestContent.h"

using namespace engine;
using namespace sectiontest;
using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;
using ORV::UvelToolkit::RandomPoolElement;
using ORV::UvelToolkit::RandomPoolUtils;

namespace {

// Stands for an open end in the z ranges given to SpawnColors.
constexpr float INF = std::numeric_limits<float>::infinity();

// The groups come in search order. The tests index the result by pickup slot, so they rely on that
// order matching the order of pickupZ.
std::vector<PickupsUpdater*> GroupsOf(const Section& s) {
    std::vector<PickupsUpdater*> groups;
    s.FindAllInDescendants(groups);
    return groups;
}

int Shown(const PickupsUpdater& g) {
    int n = 0;
    // Counts the pickups that can be taken now. A group that has not been initialised holds no
    // pickups and gives 0.
    for (size_t i = 0; i < g.PickupCount(); ++i) n += g.PickupAt(i)->CanBeTaken() ? 1 : 0;
    return n;
}

}  // namespace

TEST(Section, SetupGathersStepsEndPositionAndPickups) {
    Content c;
    SectionDesc d;
    // One slot in each stretch of the course: 10 lies in the start stretch, 60 after the
    // transition to three and 95 after the transition to two. That is where the 4, 3 and 2 racers
    // expected below come from.
    d.pickupZ = {10.f, 60.f, 95.f};
    Section* s = c.CreateSetUp(d, 4);
    ASSERT_NE(s, nullptr);

    ASSERT_EQ(s->eliminationSteps.size(), 2u);
    EXPECT_EQ(s->eliminationSteps[0].anchors, s->builder->transition_to_3->anchors);
    EXPECT_EQ(s->eliminationSteps[1].anchors, s->builder->transition_to_2->anchors);

    const Transform* marker = s->GetTransform().Find("Win/WinA/Marker");
    ASSERT_NE(marker, nullptr);
    // Compares the transform itself, not just its position, so a different object at the same
    // place would not pass.
    EXPECT_EQ(s->endPosition.Get(), marker);
    EXPECT_FLOAT_EQ(s->endPosition->Position().z, 110.f);

    std::vector<PickupLength*> below;
    s->FindAllInDescendants(below);
    // Three groups of four pickups. The fixed number keeps the comparison with the section's list
    // from passing with both lists empty.
    ASSERT_EQ(below.size(), 12u);
    ASSERT_EQ(s->pickups.size(), below.size());
    for (size_t i = 0; i < below.size(); ++i) EXPECT_EQ(s->pickups[i].Get(), below[i]);

    // Each group serves the racers that can still be in the race at its depth; all start hidden.
    const std::vector<PickupsUpdater*> groups = GroupsOf(*s);
    ASSERT_EQ(groups.size(), 3u);
    const int expected[] = {4, 3, 2};
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i]->MaxColors(), expected[i]) << "group " << i;
        EXPECT_EQ(groups[i]->PickupCount(), 4u);
        EXPECT_EQ(Shown(*groups[i]), 0);
    }
}

TEST(Section, WithoutAWinMarkerTheSetupStops) {
    Content c;
    SectionDesc d;
    // This win part can be built but carries no marker, so the builder succeeds and the failure
    // comes from the later step of Setup that looks for one.
    d.wins = {"win_empty"};
    d.pickupZ = {10.f};
    Section* s = c.Create(d);
    ASSERT_NE(s, nullptr);
    RandomGenerator random(4);
    LogCapture log;
    EXPECT_FALSE(s->Setup(&c.def, random));
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Section SectionX has no active WinMarker"));
    EXPECT_EQ(s->endPosition.Get(), nullptr);
    EXPECT_EQ(s->NavMesh(), nullptr);
    // The group object exists because the parts were already built, which is why index 0 is valid.
    // It holds no pickups since Setup stopped before initialising the groups.
    EXPECT_EQ(GroupsOf(*s)[0]->PickupCount(), 0u) << "the groups are not initialised";
}

TEST(Section, StartPositionsAreTheActiveMarkersDepthFirst) {
    Content c;
    // Setup is not called: the start markers must be available from the section as soon as it is
    // created.
    Section* s = c.Create(SectionDesc{});
    ASSERT_NE(s, nullptr);
    std::vector<std::string> names;
    for (StartMarker* m : s->GetStartPositions()) names.push_back(m->GetSceneObject().Name());
    // Comparing the whole list fails on a missing, surplus or reordered marker alike.
    EXPECT_EQ(names, (std::vector<std::string>{"M0", "M1", "M2"}));
}

TEST(Section, ScatterSpawnersDrawAfterTheBuilder) {
    SectionDesc d = TwoOfEach();
    // Two pickup slots bring the builder's draws to six: start, two transitions, win and two
    // pickups.
    d.pickupZ = {10.f, 60.f};
    // A grid of 1 by 3 gives three positions, and the spawner refers to it by the id of its own
    // object. Each position takes one draw from the pool.
    d.extraChildren = Json::array(
        {{{"name", "Decor"},
          {"id", "decor"},
          {"position", {0.f, 0.f, 20.f}},
          {"components",
           Json::array({{{"$type", "PositionsGrid"}, {"xCount", 1}, {"zCount", 3}, {"spacing", 2.f}},
                        {{"$type", "SpawnAtPosition"},
                         {"prefabsPool", Json::array({{{"element", "parts/deco_a.json"}, {"weight", 1}},
                                                      {{"element", "parts/deco_b.json"}, {"weight", 1}}})},
                         {"positions", "#decor"}}})}}});
    // Must keep the order and weights of the prefabs pool above, so that the same draw picks the
    // matching entry: 0 for DecoA, 1 for DecoB.
    const std::vector<RandomPoolElement<int>> pool{{0, 1}, {1, 1}};
    std::set<std::vector<std::string>> seen;
    for (int seed : {0, 1, 2, 3, 7, 42, 1234, -5}) {
        Content c;
        Section* s = c.Create(d);
        ASSERT_NE(s, nullptr);
        // The builder's seven draws (start, two transitions, win, two pickup slots), then one
        // pool draw per decoration position.
        RandomGenerator mirror(seed);
        // Skips the builder's draws, one per slot, each between two templates. The results are not
        // needed, only the generator state they leave behind.
        for (int i = 0; i < 6; ++i) RandomExtensions::ListIndex(mirror, 2);
        std::vector<std::string> expected;
        for (int i = 0; i < 3; ++i) expected.push_back(RandomPoolUtils::DrawElementFromPool(mirror, pool) == 0 ? "DecoA" : "DecoB");

        RandomGenerator random(seed);
        ASSERT_TRUE(s->Setup(&c.def, random));
        const Transform* decor = s->GetTransform().Find("Decor");
        std::vector<std::string> got;
        // The spawned objects are children of Decor, in the order they were drawn, so they line up
        // with the expected names.
        for (size_t i = 0; i < decor->ChildCount(); ++i) got.push_back(decor->Child(i).GetSceneObject().Name());
        EXPECT_EQ(got, expected) << "seed " << seed;
        // Equal states mean the whole set-up used exactly these nine draws, six for the builder
        // and three for the decoration.
        EXPECT_EQ(random.SaveState(), mirror.SaveState()) << "seed " << seed;
        seen.insert(got);
    }
    // Guards against a spawner that gives the same decoration whatever the seed.
    EXPECT_GT(seen.size(), 1u);
}

TEST(Section, NextTransitionLiesFurtherAlongTheCourse) {
    struct Case {
        const char* what;
        bool to3, to2;
        float to3Z, to2Z;
        const char* first;        // "T3A", "T2A" or ""
        const char* afterFirst;   // the transition after the first one
        const char* afterTo2;     // the transition after the transition to two
    };
    const Case cases[] = {
        {"both in course order", true, true, 50.f, 90.f, "T3A", "T2A", ""},
        // Only z decides what comes next.
        {"to two placed before to three", true, true, 90.f, 50.f, "T3A", "", "T3A"},
        {"only to two", false, true, 50.f, 90.f, "T2A", "", ""},
        {"only to three", true, false, 50.f, 90.f, "T3A", "", ""},
        {"none", false, false, 50.f, 90.f, "", "", ""},
    };
    // Turns a null transition into "", so that "no transition" can be written in the table and
    // compared like any name.
    auto nameOf = [](const Transition* t) { return t ? t->GetSceneObject().Name() : std::string(); };
    for (const Case& k : cases) {
        Content c;
        SectionDesc d;
        if (!k.to3) d.to3 = {};
        if (!k.to2) d.to2 = {};
        d.to3Z = k.to3Z;
        d.to2Z = k.to2Z;
        Section* s = c.CreateSetUp(d, 1);
        ASSERT_NE(s, nullptr) << k.what;
        // The first transition is not chosen by z: with to2 at 50 and to3 at 90 it is still T3A.
        // Nothing lies beyond 90, so its successor is none, while the successor of T2A is T3A.
        Transition* first = s->GetFirstTransitionOrNull();
        EXPECT_EQ(nameOf(first), k.first) << k.what;
        if (first) {
            EXPECT_EQ(nameOf(s->GetNextTransition(first)), k.afterFirst) << k.what;
        }
        if (Transition* to2 = s->builder->transition_to_2.Get()) {
            EXPECT_EQ(nameOf(s->GetNextTransition(to2)), k.afterTo2) << k.what;
        }
    }
}

TEST(Section, SpawnColorsReachesTheGroupsWithinTheRangeBothEndsIncluded) {
    // Groups at z 10, 50, 90 and 95 serve 4, 3, 2 and 2 racers: 1, 1, 2 and 2 pickups per colour.
    struct Case {
        // A group outside the range must keep its pickups hidden. In the 50 to 90 case the groups
        // exactly at 50 and 90 react, while those at 10 and 95 stay at 0.
        float minZ, maxZ;
        int colours;
        // Pickups shown per group, which is the number of colours times the pickups per colour.
        // Two colours from z 90 on give 2 x 2 = 4 in each of the last two groups; a range without
        // groups, or no colours at all, gives zeros.
        std::vector<int> shown;
    };
    const Case cases[] = {
        {50.f, 90.f, 1, {0, 1, 2, 0}},
        {-INF, 49.f, 1, {1, 0, 0, 0}},
        {90.f, INF, 2, {0, 0, 4, 4}},
        {-INF, INF, 1, {1, 1, 2, 2}},
        {-INF, INF, 0, {0, 0, 0, 0}},
        {60.f, 80.f, 2, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        Content c;
        SectionDesc d;
        d.pickupZ = {10.f, 50.f, 90.f, 95.f};
        Section* s = c.CreateSetUp(d, 9);
        ASSERT_NE(s, nullptr);
        std::vector<const RopeColors*> colours;
        // Takes the colours from index 1 on, so the definition needs at least three entries for
        // the two-colour cases. The pointers refer into c.def, which therefore has to outlive
        // their use.
        for (int i = 0; i < k.colours; ++i) colours.push_back(&c.def.ropeColors[static_cast<size_t>(i) + 1]);
        s->SpawnColors(colours, {k.minZ, k.maxZ});

        std::vector<int> shown;
        for (PickupsUpdater* g : GroupsOf(*s)) {
            shown.push_back(Shown(*g));
            for (size_t i = 0; i < g->PickupCount(); ++i) {
                const PickupLength* p = g->PickupAt(i);
                // Hidden pickups are skipped: the colour check applies just to those that were
                // handed out.
                if (!p->CanBeTaken()) continue;
                ASSERT_NE(p->ColorDef(), nullptr);
                EXPECT_EQ(p->color->color, p->ColorDef()->name) << "the pickup is painted in its colour";
            }
        }
        EXPECT_EQ(shown, k.shown) << "range " << k.minZ << ".." << k.maxZ << ", " << k.colours << " colours";
    }
}

TEST(Section, PickupListIsRefreshedAtMostOncePerSecond) {
    Content c;
    SectionDesc d;
    d.pickupZ = {10.f};
    Section* s = c.CreateSetUp(d, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->pickups.size(), 4u);
    // The extra pickup hangs directly under the section, outside any group, so it gets into the
    // list through the periodic search alone.
    auto addPickup = [&] { c.scene.CreateObject("Extra", &s->GetTransform())->AddComponent<PickupLength>(); };

    addPickup();
    c.scene.Frame(0.25f);  // first frame: refreshed, next refresh once game time passes 1.25
    EXPECT_EQ(s->pickups.size(), 5u);
    addPickup();
    // Steps of 0.25 add up exactly in binary, so the fourth frame lands on 1.25 itself and shows
    // that the refresh waits until the time is past that point.
    for (int i = 0; i < 4; ++i) {  // up to game time 1.25 included
        c.scene.Frame(0.25f);
        EXPECT_EQ(s->pickups.size(), 5u) << "frame " << i;
    }
    // Game time is now 1.5, past 1.25, so the list is rebuilt and the following refresh is due
    // once time passes 2.5.
    c.scene.Frame(0.25f);
    EXPECT_EQ(s->pickups.size(), 6u);

    // Removes the whole group in Pick0 with its four pickups, leaving the two extra ones.
    SceneObject::Destroy(&s->GetTransform().Find("Pick0")->Child(0).GetSceneObject());
    c.scene.Frame(0.25f);
    c.scene.Frame(1.f / 3.f);
    c.scene.Frame(1.f / 3.f);
    // The four frames reach 1.75, about 2.08, 2.42 and 2.75. This last one is the first beyond
    // 2.5, so it is the one that drops the removed pickups.
    c.scene.Frame(1.f / 3.f);
    EXPECT_EQ(s->pickups.size(), 2u) << "a removed group's pickups leave the list";
}

TEST(Section, NavigationMeshComesFromTheSectionsWalkableColliders) {
    struct Case {
        const char* groundLayer;
        NavMeshPathStatus across;
    };
    const Case cases[] = {
        {"Ground", NavMeshPathStatus::COMPLETE},
        {"PathFindingPath", NavMeshPathStatus::COMPLETE},
        {"Default", NavMeshPathStatus::INVALID},
    };
    for (const Case& k : cases) {
        Content c;
        SectionDesc d;
        // The layer name is part of the template's name, so the cases differ in the start part
        // they load and in nothing else.
        d.starts = {std::string("start_ground_") + k.groundLayer};
        Section* s = c.Create(d);
        ASSERT_NE(s, nullptr);
        // Walkable ground outside the section is not the section's.
        SceneObject* outside = c.scene.CreateObject("OutsideGround");
        outside->SetLayer(1);
        // The box is 0.2 high and centred at y -0.1, which puts its top at y 0, level with the
        // path points used below.
        outside->GetTransform().SetPosition({0.f, -0.1f, 200.f});
        outside->AddComponent<BoxCollider>()->size = {10.f, 0.2f, 150.f};

        RandomGenerator random(1);
        ASSERT_TRUE(s->Setup(&c.def, random));
        ASSERT_NE(s->NavMesh(), nullptr);
        // The mesh must sit on the section's own object, not on a child or a separate one.
        EXPECT_EQ(&s->NavMesh()->GetSceneObject(), &s->GetSceneObject());

        NavMeshPath path;
        // The query names no mesh, so it can just as well run when the ground's layer is not
        // walkable; INVALID is then the expected answer.
        NavMesh::CalculatePath({0.f, 0.f, 0.f}, {2.f, 0.f, 100.f}, NAV_ALL_AREAS, path);
        EXPECT_EQ(path.Status(), k.across) << k.groundLayer;
        if (path.Status() == NavMeshPathStatus::COMPLETE) {
            EXPECT_NEAR(path.Corners().back().z, 100.f, 0.5f);
            NavMeshPath beyond;
            // The goal lies on the outside ground, so a complete path would mean that its collider
            // had been collected too. This is asked only after the section's own path succeeded,
            // since otherwise a failure here would prove nothing.
            NavMesh::CalculatePath({0.f, 0.f, 0.f}, {0.f, 0.f, 200.f}, NAV_ALL_AREAS, beyond);
            EXPECT_NE(beyond.Status(), NavMeshPathStatus::COMPLETE) << "ground outside the section was collected";
        }
    }
}
