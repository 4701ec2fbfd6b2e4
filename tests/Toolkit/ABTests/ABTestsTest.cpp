// A/B tests: where a unit draw lands among the cohorts, the cohort drawn once and kept through
// the owner's functions, the feature switch with its modifiers and its cache, and the warning for
// modifiers that name cohorts nobody can draw.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Toolkit/ABTests/ABFeaturesController.h"
#include "Toolkit/ABTests/ABTestsDefs.h"
#include "Toolkit/ABTests/ToolkitABCohortProvider.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using namespace ORV::UvelToolkit::ABTests;
using engine::LogLevel;

ABCohortsDef Cohorts(float chance, std::vector<std::string> names) {
    ABCohortsDef def;
    // The chance is a fraction from 0 to 1, the width of each cohort's slice, with Control taking
    // one too. 0.25 with A and B leaves 1 - 3 * 0.25 = 0.25 of the draws without a cohort.
    def.cohortPercentageChance = chance;
    def.cohorts = std::move(names);
    return def;
}

/// What the owner of a provider keeps: the stored text, and how often it was read and written.
struct Store {
    std::string value;
    int reads = 0, saves = 0;

    void SetUp(ToolkitABCohortProvider& p) {
        // Both functions hold a pointer to this Store, so it must stay at its address as long as
        // the provider may call them.
        p.Setup([this] { ++reads; return value; }, [this](const std::string& v) { ++saves; value = v; });
    }
};

TEST(ABCohorts, ADrawFallsInTheSliceOfItsCohort) {
    const ABCohortsDef def = Cohorts(0.25f, {"A", "B"});
    struct Case {
        double x;
        const char* cohort;
    };
    // Control has the first slice though the definition does not list it. A slice includes its
    // upper edge: Control up to 0.25, A up to 0.5, B up to 0.75. A draw above the last edge gives
    // the empty string, meaning no cohort.
    for (const Case& c : {Case{0.0, "Control"}, Case{0.25, "Control"}, Case{0.2500001, "A"}, Case{0.5, "A"},
                          Case{0.5000001, "B"}, Case{0.75, "B"}, Case{0.7500001, ""}, Case{0.999, ""}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ToolkitABCohortProvider::CohortForDraw(c.x, &def), c.cohort);
    }
    EXPECT_EQ(ToolkitABCohortProvider::CohortForDraw(0.1, nullptr), "");
    EXPECT_EQ(ToolkitABCohortProvider::GetAvailableCohorts(&def), (std::vector<std::string>{"Control", "A", "B"}));
}

TEST(ABCohorts, ARandomDrawTakesOneUnitDrawAndSaysWhatItGave) {
    const ABCohortsDef def = Cohorts(0.25f, {"A", "B"});
    for (int seed : {1, 2, 3, 4, 5}) {
        // Generators with the same seed give the same sequence, so the copy's unit draw foretells
        // the one DrawRandomCohort takes.
        ORV::UvelToolkit::RandomGenerator rand(seed), copy(seed);
        const std::string expected = ToolkitABCohortProvider::CohortForDraw(copy.NextUnit(), &def);
        engine::LogCapture log;
        EXPECT_EQ(ToolkitABCohortProvider::DrawRandomCohort(rand, &def), expected);
        EXPECT_EQ(rand.NextInt(), copy.NextInt());  // exactly one draw was taken
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].text, "Draw cohort result : " + expected);
    }
}

class CohortProvider : public ::testing::Test {
protected:
    /// A provider of "this run" on `def`, set up on `store`.
    ToolkitABCohortProvider* NewRun(ABCohortsDef& def) {
        // Each call makes a new provider on the same store, so only the stored text carries over
        // between runs. The definition is held by pointer and must outlive its use.
        auto* p = scene.CreateObject("Cohorts")->AddComponent<ToolkitABCohortProvider>();
        p->cohortsDef = &def;
        store.SetUp(*p);
        return p;
    }
    engine::Scene scene;
    Store store;
};

TEST_F(CohortProvider, TheCohortIsDrawnOnceStoredAndKeptAcrossRuns) {
    ABCohortsDef def = Cohorts(0.5f, {"A"});  // every draw gives a cohort
    ToolkitABCohortProvider* first = NewRun(def);
    // The first question reads the store, finds it empty, draws and saves. The second is answered
    // from memory, so both counters stay at 1.
    const std::string drawn = first->GetPlayerCohort();
    EXPECT_TRUE(drawn == "Control" || drawn == "A") << drawn;
    EXPECT_EQ(first->GetPlayerCohort(), drawn);
    EXPECT_EQ(store.reads, 1);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.value, drawn);

    engine::LogCapture log;
    ToolkitABCohortProvider* next = NewRun(def);
    // Nothing is in this provider's memory yet, so it reads the store; a text found there is taken
    // without a draw or a save.
    EXPECT_EQ(next->GetPlayerCohort(), drawn);
    EXPECT_EQ(store.reads, 2);
    EXPECT_EQ(store.saves, 1);
    EXPECT_TRUE(log.Contains(LogLevel::INFO, "Saved cohort was : " + drawn));
    EXPECT_FALSE(log.Contains(LogLevel::INFO, "Draw cohort result"));
}

TEST_F(CohortProvider, AnEmptyDrawLeavesThePlayerWithoutACohortForThisRunOnly) {
    ABCohortsDef def = Cohorts(0.f, {"A"});  // no slice is wide enough for a draw above 0
    ToolkitABCohortProvider* first = NewRun(def);
    // The empty result is remembered, so the second call does not save again. It is stored as
    // well, but an empty stored text counts as none, which makes the next run draw anew.
    EXPECT_EQ(first->GetPlayerCohort(), "");
    EXPECT_EQ(first->GetPlayerCohort(), "");
    EXPECT_EQ(store.saves, 1);
    NewRun(def)->GetPlayerCohort();
    EXPECT_EQ(store.saves, 2);  // the next run draws again
}

TEST_F(CohortProvider, ASetCohortIsKeptAndStoredAndNothingMeansDrawAgain) {
    ABCohortsDef def = Cohorts(0.5f, {"A"});
    ToolkitABCohortProvider* p = NewRun(def);
    // The name is not checked against the definition. It goes into memory and store together, so
    // the next question needs no read.
    p->SetPlayerCohort(std::string("Unlisted"));
    EXPECT_EQ(store.value, "Unlisted");
    EXPECT_EQ(p->GetPlayerCohort(), "Unlisted");  // used as it is
    EXPECT_EQ(store.reads, 0);
    // nullopt forgets the cohort in memory and stores an empty text, so the next question goes the
    // whole way again: read, draw, save.
    p->SetPlayerCohort(std::nullopt);
    EXPECT_EQ(store.value, "");
    const std::string drawn = p->GetPlayerCohort();
    EXPECT_EQ(store.reads, 1);
    EXPECT_TRUE(drawn == "Control" || drawn == "A") << drawn;
    EXPECT_EQ(store.value, drawn);
}

TEST_F(CohortProvider, BeforeSetupReadingAnswersEmptyAndSavingChangesNothing) {
    ABCohortsDef def = Cohorts(0.5f, {"A"});
    auto* p = scene.CreateObject("Cohorts")->AddComponent<ToolkitABCohortProvider>();
    p->cohortsDef = &def;
    engine::LogCapture log;
    EXPECT_EQ(p->GetPlayerCohort(), "");
    // The value is dropped, not kept in memory for later, so the question after it answers empty
    // too. The two questions log one error each and this call logs the other.
    p->SetPlayerCohort(std::string("A"));
    EXPECT_EQ(p->GetPlayerCohort(), "");
    EXPECT_EQ(log.Count(LogLevel::ERROR, "Please call setup of ToolkitABCohortProvider with a valid getSavedCohortDelegate"), 2);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "Please call setup of ToolkitABCohortProvider with a valid set saveCohortDelegate"), 1);
}

/// A provider with a stored cohort and a features controller on `features`, made the way the
/// scene makes them (fields set before the creation hooks).
class Features : public ::testing::Test {
protected:
    ABFeaturesController* Make(const std::string& storedCohort) {
        store.value = storedCohort;
        engine::SceneObject* o = scene.CreateObject("ABTests");
        o->SetActive(false);
        provider = o->AddComponent<ToolkitABCohortProvider>();
        provider->cohortsDef = &cohorts;
        store.SetUp(*provider);
        auto* c = o->AddComponent<ABFeaturesController>();
        c->cohortProvider = provider;
        c->def = &features;
        // The controller checks its definition at this point, so tests fill features before
        // calling Make(), and both components must be wired by now.
        o->SetActive(true);
        return c;
    }
    static ABFeature Feature(std::string id, bool defaultOn, std::vector<ABCohortDef> modifiers = {}) {
        return {std::move(id), defaultOn, std::move(modifiers)};
    }

    ABCohortsDef cohorts = Cohorts(0.25f, {"A", "B"});
    ABFeaturesDef features;
    engine::Scene scene;
    Store store;
    // The provider of the latest Make(). After scene.Clear() it must not be used until Make() has
    // run again.
    ToolkitABCohortProvider* provider = nullptr;
};

TEST_F(Features, AFeatureFollowsItsDefaultAndTheLastModifierOfTheCohort) {
    features.features = {
        Feature("OnlyA", false, {{"A", true}}),
        Feature("OnThenOffForA", false, {{"A", true}, {"B", true}, {"A", false}}),
        Feature("AllButB", true, {{"B", false}}),
        Feature("ForZ", false, {{"Z", true}}),
        Feature("OnlyA", true),  // a repeated id: the first entry counts
    };
    struct Case {
        const char* cohort;
        const char* id;
        bool active;
    };
    // Modifiers are applied in order and the last match wins: for A, OnThenOffForA goes false,
    // true, false; for B it ends at true. Z is not in the definition, but a stored cohort is used
    // as it is, so its modifier applies. An id that is not found is off.
    const Case cases[] = {
        {"A", "OnlyA", true},          {"B", "OnlyA", false},          {"Control", "OnlyA", false},
        {"A", "OnThenOffForA", false}, {"B", "OnThenOffForA", true},   {"A", "AllButB", true},
        {"B", "AllButB", false},       {"Z", "ForZ", true},            {"Z", "OnlyA", false},
        {"A", "Missing", false},       {"A", "onlya", false},  // ids are compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cohort) + " " + c.id);
        scene.Clear();
        ABFeaturesController* controller = Make(c.cohort);
        // The second argument says whether the cache may be used; the answer has to be the same
        // either way.
        EXPECT_EQ(controller->IsFeatureActive(c.id, false), c.active);
        EXPECT_EQ(controller->IsFeatureActive(c.id, true), c.active);
    }
}

TEST_F(Features, ACachedAnswerOutlivesACohortChangeUntilTheCacheIsCleared) {
    features.features = {Feature("OnlyA", false, {{"A", true}})};
    ABFeaturesController* controller = Make("B");
    EXPECT_FALSE(controller->IsFeatureActive("OnlyA"));
    // The cache does not notice this change. The answer worked out for B stays until ClearCache(),
    // while passing false works it out from the current cohort.
    provider->SetPlayerCohort(std::string("A"));
    EXPECT_FALSE(controller->IsFeatureActive("OnlyA"));
    EXPECT_TRUE(controller->IsFeatureActive("OnlyA", false));
    controller->ClearCache();
    EXPECT_TRUE(controller->IsFeatureActive("OnlyA"));
}

TEST_F(Features, TheCohortIsFirstDrawnByTheFirstQuestionThatNeedsIt) {
    features.features = {Feature("OnlyA", false, {{"A", true}}), Feature("NoModifier", true)};
    ABFeaturesController* controller = Make("");
    EXPECT_EQ(store.reads, 0);
    // A feature without modifiers is answered by its default alone, so the store is left untouched
    // and no cohort is drawn for it.
    controller->IsFeatureActive("NoModifier");
    EXPECT_EQ(store.reads, 0);
    controller->IsFeatureActive("OnlyA");
    EXPECT_EQ(store.reads, 1);
    EXPECT_EQ(store.saves, 1);
}

TEST_F(Features, ModifiersNamingUnknownCohortsAreReportedAtCreationAndStillApply) {
    features.features = {Feature("Fine", false, {{"A", true}, {"Control", false}}),
                         Feature("Typo", false, {{"B", true}, {"b", true}}), Feature("Gone", true, {{"Retired", false}})};
    // Names are compared exactly, so "b" is reported although B exists, while Control counts as
    // known. Positions in the pointer start at 0: /features/1 is Typo, and modifierCohort/1 is its
    // second modifier.
    const std::vector<UnknownCohort> unknown = FindUnknownCohorts(features, ToolkitABCohortProvider::GetAvailableCohorts(&cohorts));
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(unknown[0].featureId, "Typo");
    EXPECT_EQ(unknown[0].cohort, "b");
    EXPECT_EQ(unknown[0].pointer, "/features/1/modifierCohort/1/cohort");
    EXPECT_EQ(unknown[1].pointer, "/features/2/modifierCohort/0/cohort");

    engine::LogCapture log;
    ABFeaturesController* controller = Make("Retired");
    EXPECT_EQ(log.Count(LogLevel::WARNING), 2);
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "\"Typo\""));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "\"b\", which is not one of the cohorts (Control, A, B)"));
    EXPECT_TRUE(log.Contains(LogLevel::WARNING, "/features/2/modifierCohort/0/cohort"));
    EXPECT_FALSE(controller->IsFeatureActive("Gone"));  // a stored cohort of that name follows it
}

TEST_F(Features, WithoutADefinitionOrAProviderItSaysSoAndFeaturesKeepTheirDefaults) {
    features.features = {Feature("AllButB", true, {{"B", false}})};
    engine::LogCapture log;
    engine::SceneObject* o = scene.CreateObject("ABTests");
    o->SetActive(false);
    auto* noDef = o->AddComponent<ABFeaturesController>();
    o->SetActive(true);
    EXPECT_TRUE(log.Contains(LogLevel::ERROR, "has no features definition"));
    // With no definition the id cannot be found, so the answer is false, although features has it
    // on by default.
    EXPECT_FALSE(noDef->IsFeatureActive("AllButB"));
    scene.Clear();
    log.Clear();
    auto* noProvider = scene.CreateObject("ABTests")->AddComponent<ABFeaturesController>();
    noProvider->def = &features;
    // With no provider there is no cohort for the modifier on B to match, so the default of true
    // stands.
    EXPECT_TRUE(noProvider->IsFeatureActive("AllButB"));
}

}  // namespace
