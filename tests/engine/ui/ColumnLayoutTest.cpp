// A column of rectangles: top to bottom in child order under the top padding, each keeping its
// height and its horizontal placement; inactive children and children stretched over the height
// take no room; a fitted column is as tall as its rows.
#include <vector>

#include "UiTestKit.h"
#include "engine/ui/ColumnLayout.h"

namespace {

TEST(ColumnLayout, StacksTheActiveRowsDownFromTheTopAndFitsItsHeightToThem) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::vector<bool> active;
        std::vector<bool> stretched;  // anchored over the column's height
        bool fit;
        std::vector<float> tops;  // anchored top edge of each row that is laid out, in order
        float height;             // the column's own height afterwards
    };
    // Spacing 10, padding 20 above and 30 below, a column 500 high to begin with.
    const Case cases[] = {
        {"one row under the padding", {100.f}, {true}, {false}, false, {-20.f}, 500.f},
        {"rows in child order", {100.f, 50.f, 80.f}, {true, true, true}, {false, false, false}, false,
         {-20.f, -130.f, -190.f}, 500.f},
        {"an inactive row leaves no gap", {100.f, 400.f, 80.f}, {true, false, true}, {false, false, false}, true,
         {-20.f, -130.f}, 240.f},
        {"a background is not a row", {0.f, 100.f, 80.f}, {true, true, true}, {true, false, false}, true,
         {-20.f, -130.f}, 240.f},
        {"the fitted height follows the rows", {100.f, 50.f}, {true, true}, {false, false}, true, {-20.f, -130.f}, 210.f},
        {"nothing to hold: the paddings", {100.f}, {false}, {false}, true, {}, 50.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::RegisterOnce();
        engine::Scene scene;
        engine::SceneObject* column = scene.CreateObject("Column");
        auto* own = column->AddComponent<engine::ui::RectTransform>();
        own->sizeDelta = {600.f, 500.f};
        auto* layout = column->AddComponent<engine::ui::ColumnLayout>();
        layout->spacing = 10.f;
        layout->paddingTop = 20.f;
        layout->paddingBottom = 30.f;
        layout->fitHeight = c.fit;
        std::vector<engine::ui::RectTransform*> rows, backgrounds;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            engine::SceneObject* child = scene.CreateObject("Row", &column->GetTransform());
            auto* rt = child->AddComponent<engine::ui::RectTransform>();
            rt->sizeDelta = {200.f, c.heights[i]};
            rt->anchorMin = {c.stretched[i] ? 0.f : 0.5f, c.stretched[i] ? 0.f : 0.5f};
            rt->anchorMax = {c.stretched[i] ? 1.f : 0.5f, c.stretched[i] ? 1.f : 0.5f};
            rt->anchoredPosition = {35.f, 999.f};
            child->SetActive(c.active[i]);
            (c.stretched[i] ? backgrounds : rows).push_back(rt);
        }
        layout->Arrange();
        size_t laid = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i]->GetSceneObject().IsSelfActive()) {
                EXPECT_EQ(rows[i]->anchoredPosition.y, 999.f) << "an inactive row is left alone";
                continue;
            }
            ASSERT_LT(laid, c.tops.size());
            EXPECT_FLOAT_EQ(rows[i]->anchoredPosition.y, c.tops[laid]) << i;
            EXPECT_EQ(rows[i]->anchorMin.y, 1.f);
            EXPECT_EQ(rows[i]->pivot.y, 1.f);
            EXPECT_EQ(rows[i]->anchoredPosition.x, 35.f) << "the column leaves the horizontal placement alone";
            EXPECT_EQ(rows[i]->anchorMin.x, 0.5f);
            ++laid;
        }
        EXPECT_EQ(laid, c.tops.size());
        for (const engine::ui::RectTransform* b : backgrounds) {
            EXPECT_EQ(b->anchoredPosition.y, 999.f);
            EXPECT_EQ(b->anchorMax.y, 1.f);
        }
        EXPECT_FLOAT_EQ(own->sizeDelta.y, c.height);
    }
}

TEST(ColumnLayout, AColumnStretchedByItsOwnAnchorsKeepsItsHeight) {
    ui_test::RegisterOnce();
    engine::Scene scene;
    engine::SceneObject* column = scene.CreateObject("Column");
    auto* own = column->AddComponent<engine::ui::RectTransform>();
    own->anchorMin = {0.f, 0.f};
    own->anchorMax = {1.f, 1.f};
    own->sizeDelta = {0.f, -40.f};  // 20 in from the parent's top and bottom
    auto* layout = column->AddComponent<engine::ui::ColumnLayout>();
    layout->fitHeight = true;
    engine::SceneObject* child = scene.CreateObject("Row", &column->GetTransform());
    child->AddComponent<engine::ui::RectTransform>()->sizeDelta = {100.f, 100.f};
    layout->Arrange();
    EXPECT_EQ(own->sizeDelta.y, -40.f);
}

}  // namespace
