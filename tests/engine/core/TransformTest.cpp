// Transforms: world placement through a hierarchy, re-parenting, change versions, LookAt and the
// point conversions.
#include <gtest/gtest.h>

#include "CoreTestKit.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

using namespace engine;
using coretest::Near;
using coretest::SameRotation;

namespace {

// A turn about the y axis. With these axes, 90 degrees take +x to -z and +z to +x.
Quaternion Yaw(float degrees) { return math::Euler({0.f, degrees, 0.f}); }

struct Placement {
    Vector3 position{0.f};
    Vector3 euler{0.f};  // degrees
    Vector3 scale{1.f};
};

// Sets all three local parts, so anything the placement leaves out goes back to its default:
// origin, no turn, scale 1.
void Place(Transform& t, const Placement& p) {
    t.SetLocalPosition(p.position);
    t.SetLocalEulerAngles(p.euler);
    t.SetLocalScale(p.scale);
}

class TransformTest : public ::testing::Test {
protected:
    /// Top (turned 30 degrees) > Middle > Leaf, and Other (3 up, turned 70) to move Middle under.
    struct Chain {
        Transform& top;
        Transform& other;
        Transform& middle;
        Transform& leaf;
    };
    // Middle and Leaf start with no local offset or turn, so each test sets just what it needs.
    // Several chains may stand in one scene under the same names, because they are reached by
    // reference and not by name.
    Chain MakeChain() {
        Transform& top = scene.CreateObject("Top")->GetTransform();
        Transform& other = scene.CreateObject("Other")->GetTransform();
        Transform& middle = scene.CreateObject("Middle", &top)->GetTransform();
        Transform& leaf = scene.CreateObject("Leaf", &middle)->GetTransform();
        top.SetLocalRotation(Yaw(30));
        other.SetLocalPosition({0, 3, 0});
        other.SetLocalRotation(Yaw(70));
        // The order must match the Chain fields, with other before middle. All four have the same
        // type, so the compiler would not notice a swap.
        return {top, other, middle, leaf};
    }
    Scene scene;
};

struct WorldCase {
    const char* name;
    Placement parent;
    Vector3 childLocal;
    Vector3 childWorld;
};

// A child's local point is scaled, then turned, then moved by its parent. In the last case (0,0,1)
// becomes (0,0,2) by scale, (2,0,0) by the yaw of 90, and (2,0,5) by the translation; another
// order would give another point.
TEST_F(TransformTest, ChildWorldPositionFollowsParentTranslationRotationAndScale) {
    const WorldCase cases[] = {
        {"translation", {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}}, {1, 0, 0}, {2, 2, 3}},
        {"yaw 90 turns +x to -z", {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}}, {1, 0, 0}, {0, 0, -1}},
        {"pitch 90 turns +z to -y", {{0, 0, 0}, {90, 0, 0}, {1, 1, 1}}, {0, 0, 1}, {0, -1, 0}},
        {"non-uniform scale", {{0, 0, 0}, {0, 0, 0}, {2, 3, 4}}, {1, 1, 1}, {2, 3, 4}},
        {"scale, then rotation, then translation", {{0, 0, 5}, {0, 90, 0}, {2, 2, 2}}, {0, 0, 1}, {2, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = scene.CreateObject("parent");
        SceneObject* child = scene.CreateObject("child", &parent->GetTransform());
        Place(parent->GetTransform(), c.parent);
        child->GetTransform().SetLocalPosition(c.childLocal);
        EXPECT_TRUE(Near(child->GetTransform().Position(), c.childWorld));
        EXPECT_TRUE(Near(child->GetTransform().LocalPosition(), c.childLocal));
    }
}

TEST_F(TransformTest, RotationAndScaleComposeDownAThreeLevelChain) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b", &a->GetTransform());
    SceneObject* c = scene.CreateObject("c", &b->GetTransform());
    Place(a->GetTransform(), {{10, 0, 0}, {0, 90, 0}, {2, 2, 2}});
    Place(b->GetTransform(), {{0, 0, 1}, {0, 90, 0}, {1, 1, 3}});
    Place(c->GetTransform(), {{0, 0, 1}, {0, 0, 0}, {1, 1, 1}});

    Transform& t = c->GetTransform();
    EXPECT_TRUE(SameRotation(t.Rotation(), Yaw(180)));
    // The scales multiply axis by axis: (2,2,2) * (1,1,3) * (1,1,1) = (2,2,6). a's scale is
    // uniform, so b's turn makes no difference to the result.
    EXPECT_TRUE(Near(t.LossyScale(), {2, 2, 6}));
    // In b's frame c sits at (0,0,1) + yaw90(3 * (0,0,1)) = (3,0,1); a maps that to
    // (10,0,0) + yaw90(2 * (3,0,1)) = (12,0,-6).
    EXPECT_TRUE(Near(t.Position(), {12, 0, -6}));
    EXPECT_TRUE(Near(t.Forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(t.Right(), {-1, 0, 0}));
}

// The world setters have to work back through a parent that is moved, turned and unevenly scaled
// to find the right local values. The rotation is set after the position and must not shift it.
TEST_F(TransformTest, WorldSettersUnderATransformedParentReadBack) {
    SceneObject* parent = scene.CreateObject("parent");
    Place(parent->GetTransform(), {{3, -1, 2}, {30, 45, 10}, {2, 0.5f, 1.5f}});
    Transform& t = scene.CreateObject("child", &parent->GetTransform())->GetTransform();

    t.SetPosition({1, 2, 3});
    t.SetRotation(math::Euler({10, 20, 30}));
    EXPECT_TRUE(Near(t.Position(), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(t.Rotation(), math::Euler({10, 20, 30})));
    // Checks the stored local position by taking it through the parent, so a world position that
    // was merely remembered would not pass.
    EXPECT_TRUE(Near(parent->GetTransform().TransformPoint(t.LocalPosition()), {1, 2, 3}));

    // The step is along the world's y axis: the position goes from (1,2,3) to (1,3,3) although
    // both parent and child are turned.
    t.Translate({0, 1, 0});
    EXPECT_TRUE(Near(t.Position(), {1, 3, 3}));
}

// The world placement is cached, so a parent's move must make the child's cache invalid even
// though nothing in the child was set. Each read below fills the cache again before the next
// change.
TEST_F(TransformTest, CachedWorldPlacementFollowsLaterParentMoves) {
    SceneObject* parent = scene.CreateObject("parent");
    Transform& child = scene.CreateObject("child", &parent->GetTransform())->GetTransform();
    child.SetLocalPosition({1, 0, 0});
    ASSERT_TRUE(Near(child.Position(), {1, 0, 0}));  // fills the cache
    parent->GetTransform().SetLocalPosition({0, 5, 0});
    EXPECT_TRUE(Near(child.Position(), {1, 5, 0}));
    parent->GetTransform().SetLocalRotation(Yaw(180));
    EXPECT_TRUE(Near(child.Position(), {-1, 5, 0}));
    // The child's point (1,0,0) is (2,0,0) in the parent, which the half turn takes to (-2,0,0)
    // and the translation to (-2,5,0).
    EXPECT_TRUE(Near(child.TransformPoint({1, 0, 0}), {-2, 5, 0}));
}

// Scale is not compared here. The new parent is unevenly scaled and the child is turned against
// it, so three local factors cannot in general give back the old world scale; the next test checks
// scale without any turn.
TEST_F(TransformTest, ReparentingKeepsWorldOrLocalPlacementAsAsked) {
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld ? "keep world" : "keep local");
        SceneObject* from = scene.CreateObject("from");
        SceneObject* to = scene.CreateObject("to");
        Place(from->GetTransform(), {{1, 2, 3}, {0, 90, 0}, {2, 2, 2}});
        Place(to->GetTransform(), {{-4, 0, 1}, {0, -30, 20}, {1, 3, 0.5f}});
        Transform& t = scene.CreateObject("moved", &from->GetTransform())->GetTransform();
        Place(t, {{1, 1, 0}, {10, 0, 0}, {1, 2, 1}});
        // These are copies taken before the move, so the comparisons below are against the old
        // values.
        const Vector3 worldPos = t.Position();
        const Quaternion worldRot = t.Rotation();
        const Vector3 localPos = t.LocalPosition();
        const Quaternion localRot = t.LocalRotation();

        t.SetParent(&to->GetTransform(), keepWorld);

        EXPECT_EQ(t.Parent(), &to->GetTransform());
        EXPECT_EQ(from->ChildCount(), 0u);
        EXPECT_EQ(to->ChildCount(), 1u);
        if (keepWorld) {
            EXPECT_TRUE(Near(t.Position(), worldPos));
            EXPECT_TRUE(SameRotation(t.Rotation(), worldRot));
        } else {
            EXPECT_TRUE(Near(t.LocalPosition(), localPos));
            EXPECT_TRUE(SameRotation(t.LocalRotation(), localRot));
            EXPECT_TRUE(Near(t.Position(), to->GetTransform().TransformPoint(localPos)));
        }
    }
}

TEST_F(TransformTest, ReparentingKeepsWorldScaleUnderAScaledParent) {
    SceneObject* parent = scene.CreateObject("parent");
    parent->GetTransform().SetLocalScale({2, 4, 0.5f});
    Transform& t = scene.CreateObject("t")->GetTransform();
    t.SetLocalScale({1, 2, 3});
    t.SetParent(&parent->GetTransform(), true);
    // The old world scale divided by the parent's: 1/2 = 0.5, 2/4 = 0.5 and 3/0.5 = 6.
    EXPECT_TRUE(Near(t.LocalScale(), {0.5f, 0.5f, 6}));
    EXPECT_TRUE(Near(t.LossyScale(), {1, 2, 3}));
}

// With no parent, local and world are the same, so the local values have to take on what the
// parent used to add: position (2,0,5) and scale 2. The object becomes the scene's second root.
TEST_F(TransformTest, MovingToTheTopLevelKeepsTheWorldPlacement) {
    SceneObject* parent = scene.CreateObject("parent");
    Place(parent->GetTransform(), {{0, 0, 5}, {0, 90, 0}, {2, 2, 2}});
    Transform& t = scene.CreateObject("child", &parent->GetTransform())->GetTransform();
    t.SetLocalPosition({0, 0, 1});
    const Vector3 world = t.Position();

    t.SetParent(nullptr, true);

    EXPECT_EQ(t.Parent(), nullptr);
    EXPECT_TRUE(scene.IsRoot(t.GetSceneObject()));
    EXPECT_EQ(scene.RootCount(), 2u);
    EXPECT_TRUE(Near(t.LocalPosition(), world));
    EXPECT_TRUE(Near(t.LossyScale(), {2, 2, 2}));
}

TEST_F(TransformTest, HooksRunByReparentingSeeTheFinalPlacement) {
    // Moving an object out of an inactive parent activates it: its OnCreate runs inside
    // SetParent and must read the new world placement, not one cached under the old parent.
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld ? "keep world" : "keep local");
        SceneObject* hidden = scene.CreateObject("hidden");
        hidden->GetTransform().SetLocalPosition({0, 10, 0});
        hidden->SetActive(false);
        SceneObject* shown = scene.CreateObject("shown");
        shown->GetTransform().SetLocalPosition({5, 0, 0});
        Transform& t = scene.CreateObject("moved", &hidden->GetTransform())->GetTransform();
        t.SetLocalPosition({1, 0, 0});
        const Vector3 before = t.Position();  // fills the cache under the old parent
        // A value that neither case can produce, so the test also fails if the hook does not run.
        Vector3 seen{-100.f};
        // The action can be set after AddComponent here, because the inactive parent holds
        // OnCreate back until SetParent.
        t.GetSceneObject().AddComponent<coretest::Traced>()->action = [&](coretest::Traced& self,
                                                                           std::string_view hook) {
            if (hook == "create") seen = self.GetTransform().Position();
        };
        t.SetParent(&shown->GetTransform(), keepWorld);
        // Keeping world gives the old (1,10,0); keeping local gives (5,0,0) + (1,0,0) = (6,0,0).
        EXPECT_TRUE(Near(seen, keepWorld ? before : Vector3(6, 0, 0)));
        EXPECT_TRUE(Near(seen, t.Position()));
    }
}

// Parenting a under itself, its child or its grandchild would make a loop cut off from the scene.
// The request must be refused before anything is detached, so a is still the only root and c still
// hangs under b.
TEST_F(TransformTest, RefusesToParentUnderItselfOrADescendant) {
    SceneObject* a = scene.CreateObject("a");
    SceneObject* b = scene.CreateObject("b", &a->GetTransform());
    SceneObject* c = scene.CreateObject("c", &b->GetTransform());
    for (SceneObject* target : {a, b, c}) {
        SCOPED_TRACE(target->Name());
        // Made anew for each target, so the count of 1 belongs to a single request.
        LogCapture log;
        a->GetTransform().SetParent(&target->GetTransform());
        EXPECT_EQ(log.Count(LogLevel::ERROR, "descendant"), 1);
        EXPECT_EQ(a->Parent(), nullptr);
        EXPECT_EQ(scene.RootCount(), 1u);
        EXPECT_EQ(c->Parent(), b);
    }
}

// Both refusals have to come before the object is taken from its present place; otherwise there
// would be a moment with no owner, and the object would be lost.
TEST_F(TransformTest, RefusalsOutsideASceneLoseNothing) {
    // A template (outside any scene): its child cannot go to a top level that does not exist,
    // and its root cannot be taken from its owner.
    auto root = std::make_unique<SceneObject>("template");
    SceneObject* child = root->AdoptChild(std::make_unique<SceneObject>("part"));
    LogCapture log;
    child->GetTransform().SetParent(nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR, "no scene"), 1);
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(&root->Child(0), child);

    SceneObject* live = scene.CreateObject("live");
    // The template's root is held by the unique_ptr above. Hanging it under live would give it two
    // owners.
    root->GetTransform().SetParent(&live->GetTransform());
    EXPECT_EQ(log.Count(LogLevel::ERROR, "owned outside"), 1);
    EXPECT_EQ(live->ChildCount(), 0u);
    EXPECT_EQ(root->ChildCount(), 1u);
}

// An object that is in a scene may move only within that scene. A parent in another scene and a
// parent in no scene are refused with the same message, and neither of them gains a child.
TEST_F(TransformTest, RefusesToMoveALiveObjectIntoAnotherSceneOrATemplate) {
    Scene other;
    SceneObject* mine = scene.CreateObject("mine");
    SceneObject* theirs = other.CreateObject("theirs");
    auto tmpl = std::make_unique<SceneObject>("template");
    LogCapture log;
    mine->GetTransform().SetParent(&theirs->GetTransform());
    mine->GetTransform().SetParent(&tmpl->GetTransform());
    EXPECT_EQ(log.Count(LogLevel::ERROR, "different scenes"), 2);
    EXPECT_TRUE(scene.IsRoot(*mine));
    EXPECT_EQ(theirs->ChildCount(), 0u);
    EXPECT_EQ(tmpl->ChildCount(), 0u);
}

// The versions let a reader notice that a world placement may have changed. They must grow for all
// descendants of a moved object, though their local values stay the same.
TEST_F(TransformTest, ChangeVersionGrowsForTheMovedSubtreeOnly) {
    SceneObject* parent = scene.CreateObject("parent");
    Transform& child = scene.CreateObject("child", &parent->GetTransform())->GetTransform();
    Transform& grandchild = scene.CreateObject("grandchild", &child)->GetTransform();
    Transform& other = scene.CreateObject("other")->GetTransform();

    struct Move {
        const char* name;
        // These lambdas capture the test's transforms, so they cannot be plain function pointers.
        std::function<void()> apply;
    };
    const Move moves[] = {
        {"position", [&] { parent->GetTransform().SetLocalPosition({1, 0, 0}); }},
        {"rotation", [&] { parent->GetTransform().SetRotation(Yaw(45)); }},
        {"scale", [&] { parent->GetTransform().SetLocalScale({2, 2, 2}); }},
        {"re-parent", [&] { parent->GetTransform().SetParent(&other, true); }},
    };
    // The moves add up on the same objects, so the versions are read afresh before each one and
    // only growth is asked for, not an amount.
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        const auto p0 = parent->GetTransform().ChangeVersion();
        const auto c0 = child.ChangeVersion();
        const auto g0 = grandchild.ChangeVersion();
        const auto o0 = other.ChangeVersion();
        m.apply();
        EXPECT_GT(parent->GetTransform().ChangeVersion(), p0);
        EXPECT_GT(child.ChangeVersion(), c0);
        EXPECT_GT(grandchild.ChangeVersion(), g0);
        // In the last move other becomes the new parent. Gaining a child does not move it, so its
        // version stays even then.
        EXPECT_EQ(other.ChangeVersion(), o0);
    }
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    SceneObject* parent = scene.CreateObject("parent");
    parent->GetTransform().SetLocalRotation(math::Euler({20, 70, -15}));  // must not matter
    Transform& t = scene.CreateObject("eye", &parent->GetTransform())->GetTransform();
    t.SetPosition({1, 1, 1});
    // The first three are level with the eye at y = 1. The last two are straight above and below,
    // where forward runs along the world's up and a sideways axis cannot be had from the two; up
    // must still come out with length 1 and at right angles to forward.
    const Vector3 targets[] = {{1, 1, 5}, {1, 1, -5}, {4, 1, 1}, {-2, 3, 7}, {1, 9, 1}, {1, -9, 1}};
    for (const Vector3& target : targets) {
        // Gives each target a number for the failure message: (1,1,5) reads 115.
        SCOPED_TRACE(target.x * 100 + target.y * 10 + target.z);
        t.LookAt(target);
        EXPECT_TRUE(Near(t.Forward(), glm::normalize(target - Vector3(1, 1, 1))));
        EXPECT_NEAR(glm::length(t.Up()), 1.f, 1e-4f);
        EXPECT_NEAR(glm::dot(t.Up(), t.Forward()), 0.f, 1e-4f);
        if (std::fabs(target.y - 1.f) < 1e-6f) {
            EXPECT_NEAR(t.Up().y, 1.f, 1e-4f);  // a level look keeps up
        }
    }
    // Looking at its own position is no direction: the rotation stays.
    const Quaternion before = t.Rotation();
    t.LookAt({1, 1, 1});
    EXPECT_TRUE(SameRotation(t.Rotation(), before));
}

TEST_F(TransformTest, PointAndDirectionConversionsRoundTrip) {
    SceneObject* parent = scene.CreateObject("parent");
    Place(parent->GetTransform(), {{2, -3, 4}, {15, 130, -40}, {1.5f, 0.25f, 3}});
    Transform& t = scene.CreateObject("child", &parent->GetTransform())->GetTransform();
    Place(t, {{0.5f, 1, -2}, {-60, 10, 5}, {2, 1, 0.5f}});
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.5f, 100}};
    for (const Vector3& p : points) {
        EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(p)), p, 1e-3f));
        EXPECT_TRUE(Near(t.TransformPoint(t.InverseTransformPoint(p)), p, 1e-3f));
        // Directions are turned but neither moved nor scaled, which is why the last check can
        // compare with Forward in spite of the uneven scales.
        EXPECT_TRUE(Near(t.InverseTransformDirection(t.TransformDirection(p)), p, 1e-3f));
    }
    EXPECT_TRUE(Near(t.TransformPoint({0, 0, 0}), t.Position()));
    EXPECT_TRUE(Near(t.TransformDirection({0, 0, 1}), t.Forward()));
}

TEST_F(TransformTest, LocalEulerAnglesRoundTrip) {
    // The last four sit at the poles, where yaw and roll turn about the same axis.
    const Vector3 angles[] = {{0, 0, 0},   {10, 20, 30},  {0, 270, 0},   {350, 5, 90},
                              {45, 180, 0}, {90, 30, 0},  {90, 30, 40},  {270, 0, 45}, {-90, 200, -10}};
    Transform& t = scene.CreateObject("t")->GetTransform();
    for (const Vector3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        t.SetLocalEulerAngles(a);
        // The angles themselves are not compared, because several sets describe the same turn: a
        // yaw of 270 is a yaw of -90, and at the poles only a combination of yaw and roll is
        // fixed. Turning both sets back into rotations compares what matters.
        EXPECT_TRUE(SameRotation(math::Euler(t.LocalEulerAngles()), math::Euler(a)));
        EXPECT_TRUE(SameRotation(t.LocalRotation(), math::Euler(a)));
    }
}

// A path names one child per step, divided by slashes, and each step looks only at direct
// children: a has no "deep", although its sibling b has one.
TEST_F(TransformTest, FindWalksPathsAndSiblingIndexReorders) {
    SceneObject* root = scene.CreateObject("root");
    SceneObject* a = scene.CreateObject("a", &root->GetTransform());
    SceneObject* b = scene.CreateObject("b", &root->GetTransform());
    SceneObject* deep = scene.CreateObject("deep", &b->GetTransform());
    Transform& r = root->GetTransform();
    EXPECT_EQ(r.Find("b/deep"), &deep->GetTransform());
    EXPECT_EQ(r.Find("a"), &a->GetTransform());
    EXPECT_EQ(r.Find("a/deep"), nullptr);
    EXPECT_EQ(r.Find("missing"), nullptr);
    EXPECT_EQ(&deep->GetTransform().Root(), &r);

    EXPECT_EQ(b->GetTransform().SiblingIndex(), 1u);
    // b moves to the front and a shifts to index 1; the other children keep their order and none
    // is lost.
    b->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(&r.Child(0), &b->GetTransform());
    EXPECT_EQ(a->GetTransform().SiblingIndex(), 1u);
    a->GetTransform().SetSiblingIndex(99);  // clamped to the last place
    EXPECT_EQ(a->GetTransform().SiblingIndex(), 1u);
}

TEST_F(TransformTest, AWorldRotationReadOnceFollowsEveryLaterChangeAbove) {
    // Each case reads the grandchild's world rotation, changes something above it, reads again.
    struct Case {
        const char* change;
        // The transforms come in as arguments because the chain is built only later, once per
        // case. So the lambdas capture nothing and fit a plain function pointer.
        void (*apply)(Transform& top, Transform& middle, Transform& other);
        Quaternion expected;  // the grandchild's world rotation afterwards (its own local is 10 degrees)
    };
    const Case cases[] = {
        {"top turned", [](Transform& top, Transform&, Transform&) { top.SetLocalRotation(Yaw(90)); }, Yaw(10 + 90 + 20)},
        {"middle turned in world", [](Transform&, Transform& middle, Transform&) { middle.SetRotation(Yaw(-45)); }, Yaw(10 - 45)},
        {"middle moved under another, keeping its local", [](Transform&, Transform& middle, Transform& other) {
             middle.SetParent(&other, false);
         }, Yaw(10 + 20 + 70)},
    };
    for (const Case& c : cases) {
        // The names bind by position in the order of Chain's fields: other comes second here but
        // third in apply's parameters.
        auto [top, other, middle, leaf] = MakeChain();
        middle.SetLocalRotation(Yaw(20));
        leaf.SetLocalRotation(Yaw(10));
        // 10 + 20 + 30 = 60 degrees. This read also fills the caches that the change must then
        // make invalid.
        ASSERT_TRUE(SameRotation(leaf.Rotation(), Yaw(60))) << c.change;
        c.apply(top, middle, other);
        // With top at 90 the sum is 120. Setting middle to -45 in world leaves 10 - 45 = -35
        // whatever top is. Under other it is 10 + 20 + 70 = 100.
        EXPECT_TRUE(SameRotation(leaf.Rotation(), c.expected)) << c.change;
        // Compares with the rotation taken from the world matrix, so the two ways of getting it
        // cannot drift apart. quat_cast wants a matrix without scale, which holds here as every
        // scale in the chain is 1.
        EXPECT_TRUE(SameRotation(leaf.Rotation(), Quaternion(glm::quat_cast(leaf.LocalToWorld())))) << c.change;
    }
}

TEST_F(TransformTest, WorldMovesUnderAParentFollowEveryLaterChangeAbove) {
    // Each case places the leaf in world (which goes through its parent's inverse), changes
    // something above it, places it again at the same world point and reads it back.
    struct Case {
        const char* change;
        void (*apply)(Transform& top, Transform& middle, Transform& other);
    };
    const Case cases[] = {
        {"top moved", [](Transform& top, Transform&, Transform&) { top.SetLocalPosition({4, -1, 2}); }},
        {"top turned", [](Transform& top, Transform&, Transform&) { top.SetLocalRotation(Yaw(90)); }},
        {"middle scaled", [](Transform&, Transform& middle, Transform&) { middle.SetLocalScale({2, 1, 0.5f}); }},
        {"middle placed in world", [](Transform&, Transform& middle, Transform&) { middle.SetPosition({-3, 0, 7}); }},
        {"middle moved under another, keeping its local", [](Transform&, Transform& middle, Transform& other) {
             middle.SetParent(&other, false);
         }},
    };
    const Vector3 target{1.5f, 2.f, -4.f};
    for (const Case& c : cases) {
        auto [top, other, middle, leaf] = MakeChain();
        middle.SetLocalPosition({1, 0, 0});
        // The first placement makes the parent's inverse be worked out and perhaps kept. One that
        // was still in use after the change would give the second placement a wrong local
        // position.
        leaf.SetPosition(target);
        ASSERT_TRUE(Near(leaf.Position(), target)) << c.change;
        const Vector3 localBefore = leaf.LocalPosition();
        c.apply(top, middle, other);
        leaf.SetPosition(target);
        EXPECT_TRUE(Near(leaf.Position(), target)) << c.change;
        // The target is the same world point while the parent has changed, so the local position
        // has to differ. With middle scaled by (2,1,0.5), for instance, the local x halves and the
        // local z doubles.
        EXPECT_FALSE(Near(leaf.LocalPosition(), localBefore)) << c.change << ": the change above must show in the local";
        EXPECT_TRUE(Near(middle.TransformPoint(middle.InverseTransformPoint(target)), target)) << c.change;
    }
}

}  // namespace
