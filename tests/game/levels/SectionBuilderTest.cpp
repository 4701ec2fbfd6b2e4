// The section builder: which parts a seed gives and in which order the draws are made, the
// numbering of the elimination steps, the socket count of each stretch of course, rebuilding,
// and templates it cannot build from.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <set>

#include "Toolkit/RandomExtensions.h"
#include "engine/core/Log.h"
#include "game/levels/SectionBuilder.h"
#include "SectionTestContent.h"

using namespace engine;
using namespace sectiontest;
using ORV::UvelToolkit::RandomExtensions;
using ORV::UvelToolkit::RandomGenerator;

namespace {

// Zero, a negative value and the largest 32-bit int sit among the ordinary seeds, so the draw
// order is also checked at the ends of the seed range.
const int SEEDS[] = {0, 1, 2, 3, 7, 42, 1234, -5, 99991, 2147483647};

/// "start_a" -> "StartA": the root name of a part file of the test content.
std::string RootName(const std::string& file) {
    std::string out;
    // Starting as true capitalises the first letter; after that just an underscore sets it again,
    // and the underscore itself is dropped. "t3_a" becomes "T3A": the 3 passes through toupper
    // unchanged.
    bool upper = true;
    for (char c : file) {
        if (c == '_') { upper = true; continue; }
        // toupper is undefined for negative values other than EOF, and a plain char may be signed,
        // hence the cast to unsigned char first.
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

// The list must not be empty, since the drawn index is used unchecked. ExpectedParts guards the
// optional transition lists before calling this.
std::string Pick(RandomGenerator& g, const std::vector<std::string>& list) {
    return RootName(list[static_cast<size_t>(RandomExtensions::ListIndex(g, list))]);
}

/// The parts a builder must create from `seed`, made with the draws SectionBuilder.h lists, in its
/// order, on a generator of our own; `g` is left where the builder must leave its generator.
std::vector<std::string> ExpectedParts(RandomGenerator& g, const SectionDesc& d) {
    // One push_back per statement fixes the order of the draws. Swapping two of these lines would
    // hand each slot the other's draw and no longer mirror the builder.
    std::vector<std::string> parts;
    parts.push_back(Pick(g, d.starts));
    // An empty transition list makes no draw but still adds "", which keeps the later entries at
    // the same index as in BuiltParts.
    parts.push_back(d.to3.empty() ? "" : Pick(g, d.to3));
    parts.push_back(d.to2.empty() ? "" : Pick(g, d.to2));
    parts.push_back(Pick(g, d.wins));
    // The pickup slots draw independently from the same list, so one part may appear in several
    // slots.
    for (size_t i = 0; i < d.pickupZ.size(); ++i) parts.push_back(Pick(g, d.pickups));
    return parts;
}

// Reads the slots in the order ExpectedParts fills them, so the two vectors compare entry by
// entry. A slot without a part must read as "" for that to work.
std::vector<std::string> BuiltParts(const Section& s, const SectionDesc& d) {
    std::vector<std::string> parts{Content::PartAt(s, "Start"), Content::PartAt(s, "T3"), Content::PartAt(s, "T2"),
                                   Content::PartAt(s, "Win")};
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // is valid throughout the PartAt call.
    for (size_t i = 0; i < d.pickupZ.size(); ++i) parts.push_back(Content::PartAt(s, ("Pick" + std::to_string(i)).c_str()));
    return parts;
}

std::vector<int> StepsOf(const std::vector<Ref<NewAnchorTrigger>>& anchors) {
    std::vector<int> out;
    // A null anchor becomes -99, which equals none of the steps the tests expect (0 or 1), so it
    // shows up as a mismatch instead of a crash.
    for (const auto& a : anchors) out.push_back(a ? a->eliminationStep : -99);
    return out;
}

}  // namespace

TEST(SectionBuilder, DrawsOnePartPerSlotInSlotOrderFromTheLevelGenerator) {
    const SectionDesc d = TwoOfEach();
    std::set<std::vector<std::string>> seen;
    for (int seed : SEEDS) {
        Content c;
        Section* s = c.Create(d);
        ASSERT_NE(s, nullptr);
        // Two generators with the same seed: the builder advances one and ExpectedParts the other.
        // They end in the same state if both made the same draws.
        RandomGenerator random(seed), mirror(seed);
        const std::vector<std::string> expected = ExpectedParts(mirror, d);

        ASSERT_TRUE(s->builder->Build(random)) << "seed " << seed;
        EXPECT_EQ(BuiltParts(*s, d), expected) << "seed " << seed;
        // Comparing the states catches a surplus draw after the last part, which the list of parts
        // cannot show.
        EXPECT_EQ(random.SaveState(), mirror.SaveState()) << "seed " << seed << ": one draw too many or too few";
        seen.insert(expected);
    }
    // The set holds the mirrored lists. Without enough variety among the ten seeds, a builder that
    // ignored its generator could pass the comparisons above.
    EXPECT_GT(seen.size(), 3u) << "the parts hardly depend on the seed";
}

TEST(SectionBuilder, ListsOfOneTemplateMakeNoDraw) {
    SectionDesc d;
    // An empty transition list is covered along with the one-entry lists: it must leave its slot
    // empty and the generator untouched as well.
    d.to3 = {};
    d.pickupZ = {10.f, 20.f};
    for (int seed : SEEDS) {
        Content c;
        Section* s = c.Create(d);
        ASSERT_NE(s, nullptr);
        RandomGenerator random(seed);
        // Saved before the build and compared afterwards, so even a draw whose result could not
        // matter, from a list of one, is noticed.
        const auto before = random.SaveState();
        ASSERT_TRUE(s->builder->Build(random));
        EXPECT_EQ(random.SaveState(), before) << "seed " << seed;
        EXPECT_EQ(BuiltParts(*s, d), (std::vector<std::string>{"StartA", "", "T2A", "WinA", "PickA", "PickA"}));
    }
}

TEST(SectionBuilder, NumbersTheStepsOfTheTransitionsPresent) {
    struct Case {
        std::vector<std::string> to3, to2;
        // Steps count the transitions that are present, starting at 0. With both, to3 is step 0
        // and to2 step 1; without to3, to2 moves up to step 0.
        int to3Step, to2Step;  // -1: no such transition
    };
    const Case cases[] = {
        {{"t3_a"}, {"t2_a"}, 0, 1},
        {{}, {"t2_a", "t2_b"}, -1, 0},
        {{"t3_a", "t3_b"}, {}, 0, -1},
        {{}, {}, -1, -1},
    };
    for (const Case& k : cases) {
        for (int seed : {3, 8}) {
            Content c;
            SectionDesc d;
            d.to3 = k.to3;
            d.to2 = k.to2;
            Section* s = c.CreateSetUp(d, seed);
            ASSERT_NE(s, nullptr);
            SectionBuilder& b = *s->builder;
            const std::string what = "to3 " + std::to_string(k.to3.size()) + " to2 " + std::to_string(k.to2.size());

            EXPECT_EQ(b.transition_to_3 != nullptr, k.to3Step >= 0) << what;
            EXPECT_EQ(b.transition_to_2 != nullptr, k.to2Step >= 0) << what;
            // Filled in course order with the transitions that exist, so index i is also the step
            // number expected of that transition's sockets.
            std::vector<const Transition*> order;
            if (b.transition_to_3) {
                // Parentheses matter here: this is three copies of the step, not a list of two
                // numbers. The comparison thus checks the socket count, 3 here and 2 for the other
                // transition, as well as the step.
                EXPECT_EQ(StepsOf(b.transition_to_3->anchors), std::vector<int>(3, k.to3Step)) << what;
                order.push_back(b.transition_to_3.Get());
            }
            if (b.transition_to_2) {
                EXPECT_EQ(StepsOf(b.transition_to_2->anchors), std::vector<int>(2, k.to2Step)) << what;
                order.push_back(b.transition_to_2.Get());
            }
            // The section's steps follow the course, each holding its transition's sockets.
            ASSERT_EQ(s->eliminationSteps.size(), order.size()) << what;
            for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(s->eliminationSteps[i].anchors, order[i]->anchors) << what;

            // Sockets outside the transitions' lists keep their own step.
            std::vector<NewAnchorTrigger*> all;
            s->FindAllInDescendants(all);
            int outside = 0;
            for (NewAnchorTrigger* a : all) {
                const std::string& n = a->GetSceneObject().Name();
                // Sockets of the start part have names beginning with S; "Unlisted" sits in a
                // transition part but not in its anchors list. Both must still hold -1 after
                // set-up.
                if (n[0] == 'S' || n == "Unlisted") {
                    EXPECT_EQ(a->eliminationStep, -1) << what << " socket " << n;
                    ++outside;
                }
            }
            // Four start sockets, plus the unlisted one if T3A was picked: 5 for the first case, 4
            // where there is no transition to three. Counting them keeps the loop above from
            // passing because it matched nothing.
            EXPECT_EQ(outside, 4 + (b.transition_to_3 && Content::PartAt(*s, "T3") == "T3A" ? 1 : 0)) << what;
        }
    }
}

TEST(SectionBuilder, ParticipantsAtZAreTheSocketsOfTheStretchThatHoldsIt) {
    struct Case {
        bool withTo3;
        float z;
        // A stretch includes its own start: 49.9 still gives 4 and 50 gives 3. A z before the
        // first stretch counts as the first, and one beyond the last start, even infinity, as the
        // last.
        int expected;
    };
    // Stretches begin at z 0 (4 sockets of the start part), 50 (3 sockets) and 90 (2 sockets).
    const Case cases[] = {
        {true, -10.f, 4}, {true, 49.9f, 4}, {true, 50.f, 3}, {true, 89.f, 3}, {true, 90.f, 2}, {true, 500.f, 2},
        {false, -10.f, 4}, {false, 60.f, 4}, {false, 90.f, 2},
        {true, std::numeric_limits<float>::infinity(), 2},
    };
    for (const Case& k : cases) {
        Content c;
        SectionDesc d;
        // Without this transition the start stretch runs on to z 90, so z 60 gives 4 racers
        // instead of 3.
        if (!k.withTo3) d.to3 = {};
        Section* s = c.Create(d);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->builder->GetNbParticipantsAtZ(k.z), 0) << "before any build";
        RandomGenerator random(1);
        ASSERT_TRUE(s->builder->Build(random));
        EXPECT_EQ(s->builder->GetNbParticipantsAtZ(k.z), k.expected) << "z " << k.z << (k.withTo3 ? "" : " without to3");
    }
}

TEST(SectionBuilder, BuildingAgainLeavesOnlyTheNewParts) {
    Content c;
    const SectionDesc d = TwoOfEach();
    Section* s = c.Create(d);
    ASSERT_NE(s, nullptr);
    // The second build gets its own generator, so its parts depend on seed 12 alone and can be
    // mirrored below without replaying the first build.
    RandomGenerator first(11), second(12);
    ASSERT_TRUE(s->builder->Build(first));
    // No frame runs between the two builds, so the first set of parts is still waiting to be
    // destroyed when the checks below look at the section.
    ASSERT_TRUE(s->builder->Build(second));

    for (const char* point : {"Start", "T3", "T2", "Win", "Pick0", "Pick1", "Pick2"})
        EXPECT_EQ(s->GetTransform().Find(point)->ChildCount(), 1u) << point;
    // The old parts are out of every search at once, before the end of the frame destroys them.
    std::vector<NewAnchorTrigger*> sockets;
    s->FindAllInDescendants(sockets);
    const size_t unlisted = Content::PartAt(*s, "T3") == "T3A" ? 1 : 0;
    // Nine listed sockets, or ten when T3A brings its unlisted one. Old parts still found by the
    // search would push the count higher.
    EXPECT_EQ(sockets.size(), 4 + 3 + 2 + unlisted);
    const auto& stretches = s->builder->AnchorsAfterPositionZ();
    // The stretches must be replaced, not appended: two builds that both added theirs would give
    // six.
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_EQ(stretches[0].anchors.size(), 4u);

    // A frame of zero length carries out the pending destruction without advancing game time.
    c.scene.Frame(0.f);
    EXPECT_EQ(c.scene.PendingDestroyCount(), 0u);
    RandomGenerator mirror(12);
    EXPECT_EQ(BuiltParts(*s, d), ExpectedParts(mirror, d));
}

TEST(SectionBuilder, RefusesTemplatesWithNothingToBuildFrom) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*edit)(SectionDesc&);
        const char* fragment;
    };
    // Each edit spoils one thing in a description that otherwise builds, so the expected fragment
    // can be traced to that one cause.
    const Case cases[] = {
        {"no start parts", [](SectionDesc& d) { d.starts = {}; }, "elligibleStarts is empty"},
        {"no win parts", [](SectionDesc& d) { d.wins = {}; }, "elligibleWin is empty"},
        {"pickup slots without parts", [](SectionDesc& d) { d.pickups = {}; }, "elligiblePartPickups is empty"},
        {"no win anchor", [](SectionDesc& d) { d.hasWinPoint = false; }, "positionWin is not set"},
        {"transitions without anchor", [](SectionDesc& d) { d.hasTo3Point = false; }, "positionTransitionTo3 is not set"},
    };
    for (const Case& k : cases) {
        Content c;
        SectionDesc d = TwoOfEach();
        k.edit(d);
        Section* s = c.Create(d);
        ASSERT_NE(s, nullptr) << k.what;
        RandomGenerator random(5);
        // Taken before Setup, to prove that the template is checked ahead of the first draw; a
        // late refusal would shift the draws of whatever uses the generator next.
        const auto before = random.SaveState();
        LogCapture log;
        // Goes through Setup rather than Build, so the test also covers how the section passes on
        // the builder's refusal: its own error, a false result and no navigation mesh.
        EXPECT_FALSE(s->Setup(&c.def, random)) << k.what;
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, k.fragment)) << k.what;
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Game/SectionX/Builder")) << k.what << ": the message names the section";
        EXPECT_TRUE(log.Contains(LogLevel::ERROR, "Section SectionX cannot be set up")) << k.what;
        EXPECT_EQ(random.SaveState(), before) << k.what << ": nothing may be drawn";
        EXPECT_EQ(Content::PartAt(*s, "Start"), "") << k.what << ": nothing may be built";
        EXPECT_EQ(s->NavMesh(), nullptr) << k.what;
    }
}

TEST(SectionBuilder, PickupPartsAreOptionalWithoutPickupSlots) {
    Content c;
    SectionDesc d;
    // The same empty list is refused in the test above, where pickup slots exist. With no slots
    // nothing is drawn from it, so set-up must succeed.
    d.pickups = {};
    d.pickupZ = {};
    EXPECT_NE(c.CreateSetUp(d, 2), nullptr);
}
