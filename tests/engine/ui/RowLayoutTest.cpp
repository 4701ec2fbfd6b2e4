// A row of rectangles: centred on its parent, in child order, each keeping its width, inactive
// children left out of the row.
#include <vector>

#include "UiTestKit.h"
#include "engine/ui/RowLayout.h"

namespace {

TEST(RowLayout, CentresTheActiveChildrenSideBySideInChildOrder) {
    struct Case {
        const char* name;
        // Runs parallel to active, one entry per child; centres is shorter when a child is
        // inactive.
        std::vector<float> widths;
        std::vector<bool> active;
        float spacing;
        std::vector<float> centres;  // x of each active child, in order
    };
    // Worked example for widths 50, 100 and 150 without spacing: the total is 300, so the row
    // starts at -150 and the centres fall at -125, -50 and 75. An inactive child adds neither its
    // width nor a gap, which is why the last case gives the same centres as the second.
    const Case cases[] = {
        {"one child sits in the middle", {100.f}, {true}, 10.f, {0.f}},
        {"two of the same width", {100.f, 100.f}, {true, true}, 20.f, {-60.f, 60.f}},
        {"widths differ", {50.f, 100.f, 150.f}, {true, true, true}, 0.f, {-125.f, -50.f, 75.f}},
        {"an inactive child takes no room", {100.f, 400.f, 100.f}, {true, false, true}, 20.f, {-60.f, 60.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no UiTest fixture here, so registration is called directly, once per case, and
        // must tolerate being repeated.
        ui_test::RegisterOnce();
        engine::Scene scene;
        engine::SceneObject* row = scene.CreateObject("Row");
        row->AddComponent<engine::ui::RectTransform>()->sizeDelta = {600.f, 80.f};
        auto* layout = row->AddComponent<engine::ui::RowLayout>();
        layout->spacing = c.spacing;
        std::vector<engine::ui::RectTransform*> children;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            engine::SceneObject* child = scene.CreateObject("Child", &row->GetTransform());
            auto* rt = child->AddComponent<engine::ui::RectTransform>();
            rt->sizeDelta = {c.widths[i], 40.f};
            rt->anchorMin = {0.f, 0.f};  // the row sets anchors and pivot to the middle
            // An x that no case expects, so a passing check proves Arrange wrote it; the 7 must
            // survive.
            rt->anchoredPosition = {999.f, 7.f};
            child->SetActive(c.active[i]);
            if (c.active[i]) children.push_back(rt);
        }
        layout->Arrange();
        // Guards the indexing of centres in the loop below.
        ASSERT_EQ(children.size(), c.centres.size());
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_FLOAT_EQ(children[i]->anchoredPosition.x, c.centres[i]) << i;
            EXPECT_FLOAT_EQ(children[i]->anchoredPosition.y, 7.f) << "the row leaves the height alone";
            EXPECT_EQ(children[i]->anchorMin, engine::Vector2(0.5f, 0.5f));
        }
    }
}

}  // namespace
