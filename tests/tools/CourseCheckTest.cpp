// The course check: every section template of the pack, built with ten seeds as a warm-up builds
// it, lets a racer walk (a complete navigation path) from each start marker to the win marker
// and to every socket, door socket and pickup of the parts drawn: walls of the section and of
// its parts never shut one of them in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolsTestSupport.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/nav/NavMesh.h"
#include "game/Registration.h"
#include "game/race/DoorTrigger.h"
#include "game/race/NewAnchorTrigger.h"
#include "game/race/PickupLength.h"
#include "tools/CourseStage.h"
#include "tools/RaceEstimate.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int SEEDS = 10;

std::string At(const engine::Vector3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
}

TEST(CourseCheck, EverySocketPickupAndTheWinCanBeWalkedToFromEveryStart) {
    RegisterContentTypes();
    engine::AssetDatabase db(toolstest::AssetsRoot());
    tools::CourseStage stage(db);
    ASSERT_TRUE(stage.Ok()) << stage.Error();
    const auto sections = stage.SectionTemplates();
    ASSERT_GE(sections.size(), 6u);
    engine::NavMeshPath path;
    for (const auto& [file, tmpl] : sections) {
        for (int seed = 1; seed <= SEEDS; ++seed) {
            SCOPED_TRACE(file + " seed " + std::to_string(seed));
            std::string why;
            Section* section = stage.Build(*tmpl, seed, why);
            ASSERT_NE(section, nullptr) << why;
            const auto starts = section->GetStartPositions();
            ASSERT_EQ(starts.size(), 4u);
            ASSERT_NE(section->endPosition.Get(), nullptr);
            std::vector<std::pair<std::string, engine::Vector3>> goals{{"win marker", section->endPosition->Position()}};
            std::vector<NewAnchorTrigger*> sockets;
            section->FindAllInDescendants(sockets);
            std::vector<DoorTrigger*> doorSockets;
            section->FindAllInDescendants(doorSockets);
            // Start part, three and two: nine sockets whatever the draw.
            EXPECT_EQ(sockets.size(), 9u);
            for (auto* s : sockets) goals.emplace_back("socket " + s->GetSceneObject().Name(), s->GetTransform().Position());
            for (auto* d : doorSockets) goals.emplace_back("door socket " + d->GetSceneObject().Name(), d->GetTransform().Position());
            std::vector<PickupLength*> pickups;
            section->FindAllInDescendants(pickups);
            EXPECT_FALSE(pickups.empty());
            for (auto* p : pickups)
                goals.emplace_back("pickup " + p->GetTransform().Parent()->GetSceneObject().Name() + "/" + p->GetSceneObject().Name(),
                                   p->GetTransform().Position());
            for (StartMarker* start : starts) {
                const engine::Vector3 from = start->GetTransform().Position();
                for (const auto& [what, to] : goals) {
                    engine::NavMesh::CalculatePath(from, to, engine::NAV_ALL_AREAS, path);
                    EXPECT_EQ(path.Status(), engine::NavMeshPathStatus::COMPLETE)
                        << "no complete path from the start marker at " << At(from) << " to the " << what << " at " << At(to);
                }
            }
            stage.Clear();
        }
    }
}

// The distances of the course: the fastest racer's race over every section and seed lasts
// 30 to 90 seconds, and no section can be raced without pickups.
TEST(CourseCheck, ARaceLastsHalfAMinuteToAMinuteAndAHalfAndNeedsPickups) {
    RegisterContentTypes();
    engine::AssetDatabase db(toolstest::AssetsRoot());
    tools::CourseStage stage(db);
    ASSERT_TRUE(stage.Ok()) << stage.Error();
    for (const auto& [file, tmpl] : stage.SectionTemplates()) {
        float shortest = 1e9f, longest = 0.f;
        int fewestPickups = 1 << 20, mostPickups = 0;
        for (int seed = 1; seed <= SEEDS; ++seed) {
            SCOPED_TRACE(file + " seed " + std::to_string(seed));
            std::string why;
            Section* section = stage.Build(*tmpl, seed, why);
            ASSERT_NE(section, nullptr) << why;
            // The race ends when its fastest racer wins: the best of the four starts.
            float race = 1e9f;
            for (int start = 0; start < 4; ++start) {
                const tools::RaceEstimate e = tools::EstimateRace(*section, start, *stage.Def());
                ASSERT_TRUE(e.ok) << "from start " << start << ": " << e.problem;
                race = std::min(race, e.seconds);
                fewestPickups = std::min(fewestPickups, e.pickups);
                mostPickups = std::max(mostPickups, e.pickups);
            }
            shortest = std::min(shortest, race);
            longest = std::max(longest, race);
            stage.Clear();
        }
        std::printf("%-28s race %.1f-%.1f s, %d-%d pickups\n", file.c_str(), shortest, longest, fewestPickups, mostPickups);
        EXPECT_GE(shortest, 30.f) << file;
        EXPECT_LE(longest, 90.f) << file;
        EXPECT_GE(fewestPickups, 1) << file << ": every route should need a pickup";
    }
}

}  // namespace
