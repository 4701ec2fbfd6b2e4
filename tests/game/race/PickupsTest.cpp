// Cable-length pickups and their groups: a colour's share of a group, taking a pickup, the
// cool-down on game time, respawning in the colours taken, and who listens to whom.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/race/PickupLength.h"
#include "game/race/PickupsUpdater.h"

using namespace engine;

namespace {

/// A running scene whose root offers a game definition with three colours, and a pickup group
/// of `count` pickups under it (not initialised). Each pickup's visible part carries the colour
/// piece and an effect with one particle system.
class Group {
public:
    explicit Group(int count) {
        def = Definition({"green", "red", "blue"});
        game = scene.CreateObject("Game");
        provider = game->AddComponent<CoreDefProvider>();
        provider->coreDef = def.get();

        Json pickups = Json::array();
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            pickups.push_back(
                {{"name", "Pickup" + n},
                 {"components", Json::array({{{"$type", "PickupLength"}, {"objectToActivate", "#v" + n},
                                              {"color", "#v" + n}, {"fx", "#v" + n}}})},
                 {"children", Json::array({{{"name", "Visible"},
                                            {"id", "v" + n},
                                            {"components", Json::array({{{"$type", "ColorRopeString"}},
                                                                        {{"$type", "ParticleSystem"}, {"main", {{"playOnCreate", false}}}},
                                                                        {{"$type", "FX"}, {"particlesArray", {"#v" + n}}}})}}})}});
        }
        const Json file = {{"$type", "Template"},
                           {"root", {{"name", "Group"}, {"components", Json::array({{{"$type", "PickupsUpdater"}}})},
                                     {"children", pickups}}}};
        std::vector<AssetProblem> problems;
        templateRoot = database.ParseTemplate(file.dump(), "templates/group.json", problems);
        std::string text;
        for (const auto& p : problems) text += p.ToString() + "\n";
        EXPECT_TRUE(problems.empty()) << text;
        if (!templateRoot) return;
        SceneObject* copy = Instantiate(*templateRoot, &game->GetTransform());
        updater = copy->Find<PickupsUpdater>();
        copy->FindAllInDescendants(all);
    }
    ~Group() { scene.Clear(); }

    const RopeColors& Colour(size_t i) const { return def->ropeColors[i]; }
    /// What reloading the assets does to the game definition: a new record takes the old one's
    /// place and the old one (with its colour list) is freed.
    void ReplaceDefinition(std::vector<std::string> names) {
        std::unique_ptr<CoreDef> old = std::move(def);
        def = Definition(std::move(names));
        provider->coreDef = def.get();
        old.reset();
    }
    static std::unique_ptr<CoreDef> Definition(std::vector<std::string> names) {
        auto d = std::make_unique<CoreDef>();
        for (std::string& n : names) d->ropeColors.emplace_back().name = std::move(n);
        return d;
    }
    void At(double gameTime) {
        scene.GetClock().gameTime = gameTime;
        scene.Frame(0.f);
    }
    std::vector<PickupLength*> Present() const {
        std::vector<PickupLength*> out;
        for (PickupLength* p : all)
            if (p->CanBeTaken()) out.push_back(p);
        return out;
    }
    /// Colour names of the present pickups, sorted.
    std::vector<std::string> PresentColours() const {
        std::vector<std::string> out;
        for (PickupLength* p : Present()) out.push_back(p->ColorDef() ? p->ColorDef()->name : "<none>");
        std::sort(out.begin(), out.end());
        return out;
    }

    Scene scene;
    std::unique_ptr<CoreDef> def;
    CoreDefProvider* provider = nullptr;
    AssetDatabase database{"no-such-folder"};
    std::unique_ptr<SceneObject> templateRoot;
    SceneObject* game = nullptr;
    PickupsUpdater* updater = nullptr;
    std::vector<PickupLength*> all;
};

}  // namespace

TEST(PickupsUpdater, EachColourGetsItsShareOfTheAbsentPickups) {
    struct Case {
        int pickups, racers;
        std::vector<int> shownPerColour;  // one SpawnColors call per entry, with a new colour each
    };
    const Case cases[] = {
        {5, 2, {2}},
        {4, 2, {2, 2, 0}},  // the third colour finds no absent pickup left
        {3, 3, {1, 1, 1}},
        {2, 4, {0}},
        {4, 1, {4, 0}},  // everything is present: the second call changes nothing
    };
    for (const Case& k : cases) {
        Group g(k.pickups);
        ASSERT_NE(g.updater, nullptr);
        g.updater->Init(k.racers);
        EXPECT_EQ(g.updater->PickupCount(), static_cast<size_t>(k.pickups));
        std::vector<std::string> expected;
        for (size_t call = 0; call < k.shownPerColour.size(); ++call) {
            const RopeColors& colour = g.Colour(call % 3);
            g.updater->SpawnColors(colour);
            expected.insert(expected.end(), static_cast<size_t>(k.shownPerColour[call]), colour.name);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(g.PresentColours(), expected) << k.pickups << " pickups, " << k.racers << " racers, call " << call;
        }
        for (PickupLength* p : g.Present()) {
            EXPECT_EQ(p->color->color, p->ColorName()) << "painted in its colour";
            EXPECT_TRUE(p->ObjectToActivate()->Find<ParticleSystem>()->IsPlaying()) << "shown with its effect";
        }
    }
}

TEST(PickupsUpdater, InitHidesEveryPickupAndNeedsAtLeastOneRacer) {
    struct Case {
        int racers, expectedMaxColors;
        bool warned;
    };
    const Case cases[] = {{3, 3, false}, {1, 1, false}, {0, 1, true}, {-2, 1, true}};
    for (const Case& k : cases) {
        Group g(4);
        ASSERT_NE(g.updater, nullptr);
        ASSERT_EQ(g.Present().size(), 4u) << "the template shows its pickups";
        LogCapture log;
        g.updater->Init(k.racers);
        EXPECT_TRUE(g.Present().empty());
        EXPECT_EQ(g.updater->MaxColors(), k.expectedMaxColors);
        EXPECT_EQ(log.Contains(LogLevel::WARNING, "initialised for " + std::to_string(k.racers) + " racers"), k.warned);
    }
}

TEST(PickupsUpdater, TakenPickupComesBackAfterItsCooldownOnGameTime) {
    Group g(1);
    ASSERT_NE(g.updater, nullptr);
    g.updater->Init(1);
    g.updater->SpawnColors(g.Colour(1));
    ASSERT_EQ(g.Present().size(), 1u);

    g.At(10.0);
    g.all[0]->WasTaken(1.2f);
    EXPECT_FALSE(g.all[0]->CanBeTaken());
    ASSERT_EQ(g.updater->FreeColors().size(), 1u);
    for (double t : {10.0, 10.5, 11.0, 11.2}) {
        g.At(t);
        EXPECT_TRUE(g.Present().empty()) << "game time " << t;
    }
    g.At(11.25);
    EXPECT_EQ(g.PresentColours(), (std::vector<std::string>{"red"}));
    EXPECT_TRUE(g.updater->FreeColors().empty());
}

TEST(PickupsUpdater, AnAbsentPickupThatNeverHadAColourTakesTheFreedOne) {
    Group g(2);
    ASSERT_NE(g.updater, nullptr);
    g.updater->Init(2);
    g.updater->SpawnColors(g.Colour(2));
    std::vector<PickupLength*> shown = g.Present();
    ASSERT_EQ(shown.size(), 1u);

    g.At(5.0);
    shown[0]->WasTaken(1.2f);
    g.At(5.0);  // the same moment: only the other pickup's cool-down is over
    std::vector<PickupLength*> now = g.Present();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], shown[0]);
    EXPECT_EQ(now[0]->ColorDef(), &g.Colour(2));
    EXPECT_TRUE(g.updater->FreeColors().empty());
}

TEST(PickupsUpdater, RespawnsAsManyPickupsAsColoursAreFree) {
    for (int round = 0; round < 8; ++round) {  // the choices are random: the counts never are
        Group g(5);
        ASSERT_NE(g.updater, nullptr);
        g.updater->Init(2);
        g.updater->SpawnColors(g.Colour(1));
        g.updater->SpawnColors(g.Colour(2));
        ASSERT_EQ(g.PresentColours(), (std::vector<std::string>{"blue", "blue", "red", "red"}));

        g.At(1.0);
        std::vector<PickupLength*> shown = g.Present();
        shown.front()->WasTaken(1.f);  // colours are in shuffled places: take one of each
        for (PickupLength* p : shown)
            if (p->ColorName() != shown.front()->ColorName()) {
                p->WasTaken(1.f);
                break;
            }
        ASSERT_EQ(g.updater->FreeColors().size(), 2u);

        g.At(2.5);  // three candidates: the two taken and the one never shown
        EXPECT_EQ(g.PresentColours(), (std::vector<std::string>{"blue", "blue", "red", "red"}));
        EXPECT_TRUE(g.updater->FreeColors().empty());
        g.At(3.0);
        EXPECT_EQ(g.Present().size(), 4u) << "nothing left to respawn";
    }
}

TEST(PickupLength, KeepsItsColourByNameWhenTheGameDefinitionIsReplaced) {
    Group g(2);
    ASSERT_NE(g.updater, nullptr);
    g.updater->Init(1);
    g.updater->SpawnColors(g.Colour(1));
    ASSERT_EQ(g.PresentColours(), (std::vector<std::string>{"red", "red"}));

    // The colours move within the new record; the old one is gone (a pointer into it would
    // be a use after free here under the address sanitizer).
    g.ReplaceDefinition({"blue", "green", "red"});
    for (PickupLength* p : g.Present()) EXPECT_EQ(p->ColorDef(), &g.Colour(2));

    // Taken after the reload, it hands the new record's colour back, which is shown again.
    g.At(1.0);
    g.all[0]->WasTaken(0.5f);
    ASSERT_EQ(g.updater->FreeColors().size(), 1u);
    EXPECT_EQ(g.updater->FreeColors()[0], g.Colour(2).name);
    g.At(2.0);
    EXPECT_EQ(g.PresentColours(), (std::vector<std::string>{"red", "red"}));

    // A record without that colour: the pickup keeps its name but has no definition, and taking
    // it hands nothing back.
    g.ReplaceDefinition({"green"});
    EXPECT_EQ(g.all[1]->ColorName(), "red");
    EXPECT_EQ(g.all[1]->ColorDef(), nullptr);
    g.all[1]->WasTaken(0.5f);
    EXPECT_TRUE(g.updater->FreeColors().empty());
}

TEST(PickupLength, TakingHidesItStartsTheCooldownAndTellsItsListeners) {
    Group g(1);
    ASSERT_NE(g.updater, nullptr);
    PickupLength& p = *g.all[0];
    std::vector<PickupLength*> heard;
    p.didPickup.Subscribe([&](PickupLength* taken) { heard.push_back(taken); });

    g.At(10.0);
    p.WasTaken(0.f);
    EXPECT_FALSE(p.CanBeTaken());
    EXPECT_FALSE(p.ObjectToActivate()->IsSelfActive());
    EXPECT_EQ(heard, (std::vector<PickupLength*>{&p}));
    EXPECT_FALSE(p.IsCooldownFinished()) << "the cool-down ends strictly after its end time";
    g.At(10.001);
    EXPECT_TRUE(p.IsCooldownFinished());

    p.Activate(true);
    EXPECT_TRUE(p.CanBeTaken());
    // Present means the part itself is active, whatever its parents are doing.
    p.GetSceneObject().SetActive(false);
    EXPECT_TRUE(p.CanBeTaken());
}

TEST(PickupsUpdater, ListensOnlyToItsOwnPickupsOnce) {
    Group g(2);
    ASSERT_NE(g.updater, nullptr);
    g.updater->Init(1);
    g.updater->Init(1);  // a second Init must not listen twice
    g.updater->SpawnColors(g.Colour(1));
    ASSERT_EQ(g.Present().size(), 2u);

    // A copy of a pickup (placed elsewhere) is not one of the group's.
    PickupLength* copy = Instantiate(*g.all[0], InstantiateParams{});
    ASSERT_NE(copy, nullptr);
    copy->WasTaken(1.f);
    EXPECT_TRUE(g.updater->FreeColors().empty());

    g.all[1]->WasTaken(1.f);
    EXPECT_EQ(g.updater->FreeColors().size(), 1u);

    // The group going away first leaves a pickup that can still be taken (under the address
    // sanitizer, a listener left behind would be a use after free here).
    g.all[0]->GetTransform().SetParent(nullptr);
    SceneObject::Destroy(&g.updater->GetSceneObject());
    g.scene.Frame(0.f);
    g.all[0]->WasTaken(1.f);
    EXPECT_FALSE(g.all[0]->CanBeTaken());
}
