// The Verlet ropes drawn off-screen: a Rope hanging from an object away from the origin shows
// where its nodes hang (its points are world positions, its object's placement is not applied
// again), and follows them when they move; a MyRope between two posts shows as its line.
#include <gtest/gtest.h>

#include <vector>

#include "../engine/render/RenderFixture.h"
#include "BuntingKit.h"

namespace {

using engine::Color;
using engine::Vector3;
using render_test::IsReddish;

class RopePicture : public render_test::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        if (IsSkipped()) return;
        camera = AddCamera({0.f, 1.f, -6.f}, {0.f, 1.f, 0.f});
        camera->clearMode = engine::ClearMode::SOLID_COLOR;
        camera->backgroundColor = Color(0, 0, 0);
    }
    Color At(const render_test::Picture& p, const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return p.At(static_cast<int>(s.x), p.height - 1 - static_cast<int>(s.y));
    }
    static bool IsGreenish(const Color& c) { return c.g > 0.5f && c.r < 0.3f && c.b < 0.3f; }

    engine::Camera* camera = nullptr;
};

TEST_F(RopePicture, AHangingRopeIsDrawnWhereItHangsAndFollowsItsNodes) {
    // Hung from (1.2, 2, 0), turned and scaled: none of that may move what is drawn.
    engine::SceneObject* obj = scene->CreateObject("Rope");
    obj->SetActive(false);
    obj->GetTransform().SetPosition({1.2f, 2.f, 0.f});
    obj->GetTransform().SetLocalScale(Vector3(3.f));
    obj->GetTransform().SetLocalEulerAngles({0.f, 40.f, 0.f});
    auto* renderer = obj->AddComponent<engine::VerletRopeRenderer>();
    renderer->InstanceMaterial()->color = Color(1, 0, 0);
    renderer->InstanceMaterial()->shading = engine::Shading::UNLIT;
    auto* rope = obj->AddComponent<Rope::Rope>();
    rope->totalNodes = 10;
    rope->nodeDistance = 0.2f;
    rope->drawWidth = 0.2f;
    rope->gravity = Vector3(0.f);  // keeps still as it was laid, straight down
    rope->SetOverlapQuery([](const Vector3&, float, Rope::OverlapHit*, int) { return 0; });
    obj->SetActive(true);
    scene->Frame(1.f / 60.f);

    render_test::Picture p = Draw();
    for (float y = 0.4f; y <= 1.9f; y += 0.1f)
        EXPECT_TRUE(IsReddish(At(p, {1.2f, y, 0.f}))) << "the rope hangs whole at y = " << y;
    EXPECT_FALSE(IsReddish(At(p, {1.2f, 0.05f, 0.f}))) << "and ends 1.8 below its top";
    EXPECT_FALSE(IsReddish(At(p, {1.2f, 2.3f, 0.f})));
    EXPECT_FALSE(IsReddish(At(p, {1.5f, 1.f, 0.f}))) << "0.2 wide";
    EXPECT_FALSE(IsReddish(At(p, {3.6f, 3.f, 0.f}))) << "not where the object's placement would put it again";

    // The nodes move: the picture follows at the next frame.
    for (auto& n : rope->Nodes()) n.position.x = n.oldPosition.x = -1.f;
    rope->origin = nullptr;  // nothing pulls node 0 back
    scene->Frame(1.f / 60.f);
    p = Draw();
    EXPECT_TRUE(IsReddish(At(p, {-1.f, 1.f, 0.f})));
    EXPECT_FALSE(IsReddish(At(p, {1.2f, 1.f, 0.f})));
}

TEST_F(RopePicture, AGarlandBetweenTwoPostsIsDrawnAsItsLine) {
    ropetest::BuntingKit kit(*scene, 2.f, 2.f, 11, 0.45f);  // 4.5 of rope over a 4-wide gap
    kit.line->width = 0.15f;
    kit.line->color = Color(0, 1, 0);
    kit.Hang();
    const Rope::MyRope* garland = kit.garland;
    for (int i = 0; i < 300; ++i) scene->Frame(0.02f);

    render_test::Picture p = Draw();
    const Vector3 middle = garland->nodes[5].position;
    ASSERT_LT(middle.y, 1.7f) << "the garland sags";
    EXPECT_TRUE(IsGreenish(At(p, middle)));
    EXPECT_TRUE(IsGreenish(At(p, garland->nodes[2].position)));
    EXPECT_FALSE(IsGreenish(At(p, {0.f, 2.f, 0.f}))) << "drawn along its nodes, not straight across";
}

}  // namespace
