#pragma once
// Stored form of achievement progress: one entry per achievement identifier.
#include <string>
#include <vector>

namespace ORV::UvelToolkit::Achievements {

struct AchievementState {
    std::string id;
    int progress = 0;
    template <class V> void Visit(V& v) {
        v("id", id);
        v("progress", progress);
    }
};

struct AchievementsData {
    std::vector<AchievementState> states;
    template <class V> void Visit(V& v) { v("states", states); }
};

}  // namespace ORV::UvelToolkit::Achievements
