// Level generation: which section templates a level gets, the difficulty pools, the refill of
// exhausted difficulties and the fallback for missing ones, and the order of the random draws
// (the same seed must give the same level).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "Toolkit/RandomExtensions.h"
#include "Toolkit/RandomPoolUtils.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "game/core/CoreDef.h"
#include "game/levels/LevelGenerator.h"
#include "game/levels/Section.h"
#include "support/TempFolder.h"

using namespace engine;
using ORV::UvelToolkit::RandomGenerator;
using Names = std::vector<std::string>;

namespace {

/// A content folder of its own: section templates "sections/<name>.json" (each a root with a
/// Section of the given difficulty), a progression and a game definition referring to them.
class Content {
public:
    /// `progression` holds the ProgressionDef fields; section references are template names,
    /// turned into paths here.
    Content(const std::vector<std::pair<std::string, int>>& templates, Json progression) : db(folder.path) {
        // Each name and difficulty pair becomes one template file, so {"A", 1} is written as
        // sections/A.json with a root called A that holds a Section of difficulty 1. Tests can
        // then identify a section by its name alone.
        for (const auto& [name, difficulty] : templates)
            Write("sections/" + name + ".json",
                  Json{{"$type", "Template"},
                       {"root", {{"name", name}, {"components", Json::array({{{"$type", "Section"}, {"difficulty", difficulty}}})}}}}
                      .dump());
        // Rewrites the reference in place, so "A" becomes "sections/A.json". This has to happen
        // before the progression is dumped to disk below.
        auto toPath = [](Json& j) { j = "sections/" + j.get<std::string>() + ".json"; };
        // The contains checks matter: indexing a mutable Json object with an absent key would
        // insert a null there, and reading that null as a string would throw.
        for (const char* key : {"initialSection", "finalSection"})
            if (progression.contains(key)) toPath(progression[key]);
        if (progression.contains("sections"))
            for (Json& s : progression["sections"]) toPath(s);
        if (progression.contains("levels"))
            for (Json& level : progression["levels"])
                if (level.contains("forcedSections"))
                    for (Json& s : level["forcedSections"]) toPath(s);
        progression["$type"] = "ProgressionDef";
        Write("defs/progression.json", progression.dump());
        Write("defs/core.json", R"({"$type":"CoreDef","progression":"defs/progression.json"})");
        // Loading comes last because the files refer to each other by path: core.json names the
        // progression, which names the section templates.
        core = db.Load<CoreDef>("defs/core.json");
    }

    SceneObject* Template(const std::string& name) { return db.LoadTemplate("sections/" + name + ".json"); }
    // Keeps order and duplicates, so {"A", "A", "Y"} gives three entries.
    LevelGenerator::SectionList List(const Names& names) {
        LevelGenerator::SectionList out;
        for (const auto& n : names) out.emplace_back(Template(n));
        return out;
    }

    CoreDef* core = nullptr;

private:
    void Write(const std::string& rel, const std::string& text) { folder.Write(rel, text); }
    // Must stay above db: members are built in declaration order and db is constructed from
    // folder.path. Destruction runs the other way, so db goes before the folder.
    tr::test::TempFolder folder{"tr-levels"};
    AssetDatabase db;
};

Json Pool(std::initializer_list<std::pair<int, int>> rows) {
    Json out = Json::array();
    for (auto [element, weight] : rows) out.push_back({{"element", element}, {"weight", weight}});
    return out;
}

// Returns an array holding a single definition rather than the bare object, so a test can append a
// second level or edit levels[0] before handing it to Content. The default alt is an empty array,
// which stands for having no alternate pool.
Json OneLevel(int sectionCount, Json pool, Json alt = Json::array()) {
    return Json::array({{{"levelCount", 1}, {"sectionCount", sectionCount}, {"randomDiffPool", pool}, {"randomDiffPoolAlt", alt}}});
}

// A null entry gets a visible name instead of being dereferenced, so a hole in a level shows up as
// a readable mismatch.
Names NamesOf(const LevelGenerator::SectionList& list) {
    Names out;
    for (const auto& s : list) out.push_back(s ? s->Name() : "<null>");
    return out;
}

// Needs a non-null section whose template carries a Section component, which holds for every
// template Content writes.
int DifficultyOf(const Ref<SceneObject>& s) { return s->Find<Section>()->difficulty; }

// Comparing saved states shows whether two generators have advanced alike, and an unchanged state
// shows that a call drew nothing.
std::vector<std::uint8_t> StateOf(const RandomGenerator& g) { return g.SaveState(); }

// Covers zero, a negative seed and the largest 32-bit int as well as ordinary values.
const int SEEDS[] = {0, 1, 2, 3, 7, 42, 1234, -5, 99991, 2147483647};

}  // namespace

TEST(LevelGenerator, DrawsEverySectionOfADifficultyOnceBeforeRepeating) {
    Content c({{"A", 1}, {"B", 1}, {"C", 1}}, {{"levels", OneLevel(3, Pool({{1, 1}}))}, {"sections", {"A", "B", "C"}}});
    ASSERT_NE(c.core, nullptr);
    std::set<Names> orders;
    for (int seed : SEEDS) {
        RandomGenerator random(seed);
        LogCapture log;
        Names got = NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr));
        // The comparison uses a sorted copy because any order is valid here; the unsorted names
        // are kept to see whether the order varies.
        Names sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Names{"A", "B", "C"})) << "seed " << seed;
        // Three positions use up exactly three sections, so the last draw still finds one and no
        // refill may be reported.
        EXPECT_FALSE(log.Contains(LogLevel::INFO, "No more section")) << "seed " << seed;
        orders.insert(got);
    }
    EXPECT_GT(orders.size(), 1u) << "the order never depends on the seed";
}

TEST(LevelGenerator, RefillsAnExhaustedDifficultyWithItsSections) {
    // Four positions over two sections: the third finds the difficulty exhausted and refills
    // it, so the fourth still has one left and draws without a second message.
    Content c({{"A", 1}, {"B", 1}}, {{"levels", OneLevel(4, Pool({{1, 1}}))}, {"sections", {"A", "B"}}});
    for (int seed : SEEDS) {
        RandomGenerator random(seed);
        LogCapture log;
        Names got = NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr));
        ASSERT_EQ(got.size(), 4u);
        // Splits the level where the refill happens. A B then B A passes, while A A then B B fails
        // although both use each section twice.
        Names firstTwo(got.begin(), got.begin() + 2), lastTwo(got.begin() + 2, got.end());
        std::sort(firstTwo.begin(), firstTwo.end());
        std::sort(lastTwo.begin(), lastTwo.end());
        EXPECT_EQ(firstTwo, (Names{"A", "B"})) << "seed " << seed;
        EXPECT_EQ(lastTwo, (Names{"A", "B"})) << "seed " << seed;
        EXPECT_EQ(log.Count(LogLevel::INFO, "No more section with diff 1"), 1);
        EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
    }
}

TEST(LevelGenerator, MissingDifficultyFallsBackToTheWholePoolWithAWarning) {
    // Two levels, so the warning must name the index asked for, not the definition's place.
    Json levels = OneLevel(1, Pool({{1, 1}}));
    // The second definition asks for difficulty 7, which neither A (1) nor B (2) has, so each of
    // its positions has to take the fallback.
    levels.push_back({{"levelCount", 1}, {"sectionCount", 2}, {"randomDiffPool", Pool({{7, 1}})}});
    Content c({{"A", 1}, {"B", 2}}, {{"levels", levels}, {"sections", {"A", "B"}}});
    std::set<std::string> chosen;
    for (int seed : SEEDS) {
        RandomGenerator random(seed);
        LogCapture log;
        // Index 4 lies beyond the two one-level definitions. Getting two sections back, not one,
        // shows that the second definition served it.
        Names got = NamesOf(LevelGenerator::GenerateLevel(c.core, 4, random, nullptr, nullptr));
        ASSERT_EQ(got.size(), 2u);
        chosen.insert(got.begin(), got.end());
        // Expects one message per position: a refill cannot help when no section has the
        // difficulty, so the second position misses again just like the first.
        EXPECT_EQ(log.Count(LogLevel::INFO, "No more section with diff 7"), 2);
        EXPECT_EQ(log.Count(LogLevel::WARNING,
                            "No section with difficulty 7 found, referenced in level 4. Will use random other difficulty"),
                  2);
    }
    // Over all the seeds both sections must turn up, which rules out a fallback that settles on
    // one fixed section.
    EXPECT_EQ(chosen, (std::set<std::string>{"A", "B"}));
}

TEST(LevelGenerator, AlternatePoolServesOddPositions) {
    struct Case {
        const char* label;
        bool initial, final;
        int sectionCount;
        bool withAlt;
        std::vector<int> expectedDifficulties;  // of the whole level, fixed sections as 0
    };
    // Positions count from the start of the whole level, fixed sections included, and sectionCount
    // covers those too. With an initial section and a count of 4, Init takes position 0 and
    // positions 1, 2 and 3 draw from the alternate, main and alternate pools, giving 0, 2, 1, 2.
    const Case cases[] = {
        {"no fixed sections", false, false, 5, true, {1, 2, 1, 2, 1}},
        {"no fixed sections, no alternate pool", false, false, 5, false, {1, 1, 1, 1, 1}},
        {"initial section shifts the positions", true, false, 4, true, {0, 2, 1, 2}},
        {"initial and final, one drawn at position 1", true, true, 3, true, {0, 2, 0}},
        {"count no greater than the fixed sections", true, true, 2, true, {0, 0}},
        {"count zero", false, false, 0, true, {}},
    };
    for (const Case& k : cases) {
        Json prog = {{"levels", OneLevel(k.sectionCount, Pool({{1, 1}}), k.withAlt ? Pool({{2, 1}}) : Json::array())},
                     {"sections", {"A", "B", "C", "X", "Y"}}};
        // The keys are added only when the case wants them, since their presence is what gives the
        // level a fixed section.
        if (k.initial) prog["initialSection"] = "Init";
        if (k.final) prog["finalSection"] = "Final";
        // Init and Final exist as templates in each case but are left out of "sections", so they
        // cannot be drawn. Their difficulty of 0 makes them easy to spot in the expected lists.
        Content c({{"A", 1}, {"B", 1}, {"C", 1}, {"X", 2}, {"Y", 2}, {"Init", 0}, {"Final", 0}}, prog);
        for (int seed : SEEDS) {
            RandomGenerator random(seed);
            LevelGenerator::SectionList level = LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr);
            std::vector<int> diffs;
            for (const auto& s : level) diffs.push_back(DifficultyOf(s));
            EXPECT_EQ(diffs, k.expectedDifficulties) << k.label << ", seed " << seed;
            // The emptiness check protects front(), which is undefined on an empty list.
            if (k.initial && !level.empty()) {
                EXPECT_EQ(level.front()->Name(), "Init") << k.label;
            }
            if (k.final && !level.empty()) {
                EXPECT_EQ(level.back()->Name(), "Final") << k.label;
            }
        }
    }
}

TEST(LevelGenerator, ForcedSectionsMakeTheLevelWithoutAnyDraw) {
    Json levels = OneLevel(6, Pool({{1, 1}}));
    // X and Y are missing from "sections", so they can only come from this list. It also overrides
    // the sectionCount of 6: the level ends up with four sections.
    levels[0]["forcedSections"] = {"X", "Y"};
    Content c({{"A", 1}, {"X", 1}, {"Y", 2}, {"Init", 0}, {"Final", 0}},
              {{"levels", levels}, {"sections", {"A"}}, {"initialSection", "Init"}, {"finalSection", "Final"}});
    RandomGenerator random(5);
    const auto before = StateOf(random);
    EXPECT_EQ(NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr)), (Names{"Init", "X", "Y", "Final"}));
    // An equal state proves that no random number was consumed, which matching names alone would
    // not show.
    EXPECT_EQ(StateOf(random), before);

    // The debug forced level wins over everything, and draws nothing either.
    const LevelGenerator::SectionList forced = c.List({"A", "A", "Y"});
    EXPECT_EQ(NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, &forced, nullptr)),
              (Names{"Init", "A", "A", "Y", "Final"}));
    EXPECT_EQ(StateOf(random), before);

    // An empty forced list means "draw as usual".
    const LevelGenerator::SectionList none;
    // With no debug sections to use, the level's own forcedSections apply again, hence X and Y
    // rather than drawn sections.
    EXPECT_EQ(NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, &none, nullptr)), (Names{"Init", "X", "Y", "Final"}));
}

TEST(LevelGenerator, PreviousSectionsAreAvoidedUntilTheirDifficultyRunsOut) {
    Content c({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}},
              {{"levels", OneLevel(2, Pool({{1, 1}}))}, {"sections", {"A", "B", "C", "D"}}});
    const LevelGenerator::SectionList previous = c.List({"A", "B"});
    for (int seed : SEEDS) {
        RandomGenerator random(seed);
        Names got = NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, &previous));
        std::sort(got.begin(), got.end());
        // Four sections less the two previous ones leave exactly C and D for two positions,
        // whatever the seed.
        EXPECT_EQ(got, (Names{"C", "D"})) << "seed " << seed;
    }

    // A third position exhausts C and D: the refill brings the avoided sections back too.
    Content longer({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}},
                   {{"levels", OneLevel(3, Pool({{1, 1}}))}, {"sections", {"A", "B", "C", "D"}}});
    const LevelGenerator::SectionList previous2 = longer.List({"A", "B"});
    std::set<std::string> thirds;
    for (int seed : SEEDS) {
        RandomGenerator random(seed);
        LogCapture log;
        Names got = NamesOf(LevelGenerator::GenerateLevel(longer.core, 0, random, nullptr, &previous2));
        ASSERT_EQ(got.size(), 3u);
        // Only the third position can show a refilled section. It may also be C or D again, so the
        // check after the loop asks for A or B in at least one seed.
        thirds.insert(got[2]);
        EXPECT_EQ(log.Count(LogLevel::INFO, "No more section with diff 1"), 1);
    }
    EXPECT_TRUE(thirds.count("A") || thirds.count("B")) << "the avoided sections never came back";
}

TEST(LevelGenerator, DrawsTheDifficultyThenTheSectionForEachPosition) {
    // Replays the draws by hand: per position, one range draw over the weights (0 .. total),
    // then one index draw among the candidates left when there are two or more.
    Content c({{"A1", 1}, {"B1", 1}, {"C2", 2}, {"D2", 2}},
              {{"levels", OneLevel(2, Pool({{1, 1}, {2, 2}}))}, {"sections", {"A1", "B1", "C2", "D2"}}});
    for (int seed : SEEDS) {
        RandomGenerator random(seed);
        const Names got = NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr));

        RandomGenerator replay(seed);
        // The names must be listed in the same order as "sections" above, because the replay picks
        // them by index.
        std::map<int, Names> left = {{1, {"A1", "B1"}}, {2, {"C2", "D2"}}};
        Names expected;
        for (int position = 0; position < 2; ++position) {
            // The weights total 3, so the draw runs over 0 .. 3 and the bound passed is 4. Draws 2
            // and 3 give difficulty 2.
            const int a = replay.NextRange(0, 4);  // weights 1 and 2: draws 0 and 1 give 1
            Names& candidates = left[a <= 1 ? 1 : 2];
            // A lone candidate is taken without a draw. The literal 2 is enough because each
            // difficulty starts with two sections and only shrinks.
            const int index = candidates.size() > 1 ? ORV::UvelToolkit::RandomExtensions::ListIndex(replay, 2) : 0;
            expected.push_back(candidates[static_cast<size_t>(index)]);
            // Removing the pick matters when both positions get the same difficulty: the second
            // then has one candidate left and makes no index draw.
            candidates.erase(candidates.begin() + index);
        }
        EXPECT_EQ(got, expected) << "seed " << seed;
        // Catches a surplus or missing draw that happened not to change the names.
        EXPECT_EQ(StateOf(random), StateOf(replay)) << "seed " << seed << ": a different number of draws";
    }
}

TEST(LevelGenerator, SameSeedSameLevel) {
    // Eight positions over five sections force repeats, and the alternate pool is in play, so
    // refills and both pools are covered by the comparison.
    Content c({{"A", 1}, {"B", 1}, {"C", 2}, {"D", 2}, {"E", 3}},
              {{"levels", OneLevel(8, Pool({{1, 2}, {2, 1}, {3, 1}}), Pool({{3, 1}, {2, 1}}))},
               {"sections", {"A", "B", "C", "D", "E"}}});
    for (int seed : SEEDS) {
        RandomGenerator first(seed), second(seed);
        const Names a = NamesOf(LevelGenerator::GenerateLevel(c.core, 0, first, nullptr, nullptr));
        const Names b = NamesOf(LevelGenerator::GenerateLevel(c.core, 0, second, nullptr, nullptr));
        EXPECT_EQ(a.size(), 8u);
        EXPECT_EQ(a, b);
        EXPECT_EQ(StateOf(first), StateOf(second));
    }
}

TEST(LevelGenerator, BadDefinitionsAreReportedWithoutHoles) {
    {
        RandomGenerator random(1);
        LogCapture log;
        // Without a definition the result is an empty list, and the error names the level asked
        // for.
        EXPECT_TRUE(LevelGenerator::GenerateLevel(nullptr, 3, random, nullptr, nullptr).empty());
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Cannot generate level 3"));
    }
    {
        // Positions to fill but nothing in the pool: each position is reported, none is a hole.
        Content c({{"Init", 0}}, {{"levels", OneLevel(3, Pool({{1, 1}}))}, {"initialSection", "Init"}});
        RandomGenerator random(1);
        LogCapture log;
        EXPECT_EQ(NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr)), (Names{"Init"}));
        // Init fills one of the three positions, which leaves two to be reported.
        EXPECT_EQ(log.Count(LogLevel::ERROR, "Level 0 has no section to place at position"), 2);
    }
    {
        // No level definition at all: the initial section alone, with the look-up's error.
        Content c({{"Init", 0}}, {{"levels", Json::array()}, {"initialSection", "Init"}, {"sections", {"Init"}}});
        RandomGenerator random(1);
        LogCapture log;
        // Init is also in "sections", yet it appears once: with no level definition nothing is
        // drawn from the pool.
        EXPECT_EQ(NamesOf(LevelGenerator::GenerateLevel(c.core, 0, random, nullptr, nullptr)), (Names{"Init"}));
        EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
    }
}
