// Objects and weak references: instance ids, Refs reading empty after destruction, slot reuse,
// comparison and conversion to a base type.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "CoreTestKit.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

class Base : public Component {};
class Derived : public Base {
public:
    int value = 7;
};
class Unrelated : public Component {};

TEST(ObjectRefTest, IdsAreUniqueAndNeverReused) {
    std::set<int> seen;
    int highest = 0;
    for (int round = 0; round < 3; ++round) {
        auto o = std::make_unique<SceneObject>("o");
        auto* c = o->AddComponent<Derived>();
        Derived copy(*c);  // a copy is a new object
        for (int id : {o->Id(), o->GetTransform().Id(), c->Id(), copy.Id()}) {
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " given twice";
            EXPECT_GT(id, highest) << "ids grow: a destroyed object's id must not come back";
        }
        highest = *seen.rbegin();
    }
}

TEST(ObjectRefTest, RefReadsEmptyOnceTheTargetIsDeleted) {
    Ref<Derived> ref;
    EXPECT_FALSE(ref.IsAssigned());
    EXPECT_EQ(ref.Get(), nullptr);
    {
        auto o = std::make_unique<SceneObject>("o");
        Derived* d = o->AddComponent<Derived>();
        ref = d;
        EXPECT_TRUE(ref);
        EXPECT_EQ(ref->value, 7);
        EXPECT_EQ(ref.Get(), d);
    }
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ref.IsAssigned());  // was set, its target is gone
    EXPECT_TRUE(IsNullOrDestroyed(ref));
    ref = nullptr;
    EXPECT_FALSE(ref.IsAssigned());
}

TEST(ObjectRefTest, AReusedSlotDoesNotResurrectOldRefs) {
    // Objects are deleted and made again so their slots get reused.
    std::vector<Ref<SceneObject>> old;
    std::set<std::uint32_t> oldSlots;
    for (int i = 0; i < 20; ++i) {
        auto o = std::make_unique<SceneObject>("o");
        old.emplace_back(o.get());
        oldSlots.insert(o->RefSlot());
        oldSlots.insert(o->GetTransform().RefSlot());
    }
    std::vector<std::unique_ptr<SceneObject>> fresh;
    int reused = 0;
    for (int i = 0; i < 20; ++i) {
        fresh.push_back(std::make_unique<SceneObject>("new"));
        reused += static_cast<int>(oldSlots.count(fresh.back()->RefSlot()));
    }
    ASSERT_GT(reused, 0) << "the fixture must exercise slot reuse";
    for (auto& r : old) EXPECT_EQ(r.Get(), nullptr);
    for (auto& f : fresh) EXPECT_EQ(Ref<SceneObject>(f.get()).Get(), f.get());
}

TEST(ObjectRefTest, SlotReuseKeepsTheGenerationApart) {
    auto first = std::make_unique<SceneObject>("first");
    const auto slot = first->RefSlot();
    const auto generation = first->RefGeneration();
    Ref<SceneObject> oldRef(first.get());
    first.reset();
    auto second = std::make_unique<SceneObject>("second");  // the freed slot is the next one given
    ASSERT_EQ(second->RefSlot(), slot);
    EXPECT_NE(second->RefGeneration(), generation);
    EXPECT_EQ(oldRef.Get(), nullptr);
    EXPECT_NE(oldRef, Ref<SceneObject>(second.get()));
}

TEST(ObjectRefTest, RefsOfSceneObjectsEmptyOnlyAfterTheFrameEnds) {
    Scene scene;
    SceneObject* o = scene.CreateObject("o");
    Ref<SceneObject> objRef(o);
    Ref<Transform> transformRef(&o->GetTransform());
    Ref<Derived> compRef(o->AddComponent<Derived>());
    SceneObject::Destroy(o);
    EXPECT_TRUE(objRef);  // destruction is deferred
    EXPECT_TRUE(compRef);
    scene.Frame(0.016f);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(transformRef);
    EXPECT_FALSE(compRef);
}

TEST(ObjectRefTest, ComparisonIsByTarget) {
    auto o = std::make_unique<SceneObject>("o");
    Derived* a = o->AddComponent<Derived>();
    Derived* b = o->AddComponent<Derived>();
    Ref<Derived> ra(a), ra2(a), rb(b), empty;
    EXPECT_TRUE(ra == ra2);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(ra == a);
    EXPECT_FALSE(ra == b);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_FALSE(ra == nullptr);
    SceneObject::Destroy(b);  // outside a scene: deleted at once
    EXPECT_TRUE(rb == nullptr);
    EXPECT_TRUE(rb == empty);  // a dead reference compares as empty
}

TEST(ObjectRefTest, ObjectsKeptInStaticsCanBeDeletedAtExit) {
    // Caches of templates live in statics. This one is made before the test's first object, so
    // it is deleted after everything the core set up for that object; deleting its object
    // during exit must still work (run alone, this test fails at exit if it does not).
    static std::vector<std::unique_ptr<SceneObject>> kept;
    kept.push_back(std::make_unique<SceneObject>("kept"));
    kept.back()->AddComponent<Derived>();
    EXPECT_TRUE(Ref<SceneObject>(kept.back().get()));
}

TEST(ObjectRefTest, DerivedRefConvertsToBaseRef) {
    auto o = std::make_unique<SceneObject>("o");
    Derived* d = o->AddComponent<Derived>();
    Ref<Derived> rd(d);
    Ref<Base> rb = rd;
    Ref<Component> rc = rd;
    EXPECT_EQ(rb.Get(), static_cast<Base*>(d));
    EXPECT_EQ(rc.Get(), static_cast<Component*>(d));
    static_assert(std::is_convertible_v<Ref<Derived>, Ref<Base>>);
    static_assert(!std::is_convertible_v<Ref<Base>, Ref<Derived>>);
    static_assert(!std::is_convertible_v<Ref<Unrelated>, Ref<Base>>);
    static_assert(std::is_trivially_copyable_v<Ref<Derived>>);
    o.reset();
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
}

}  // namespace
