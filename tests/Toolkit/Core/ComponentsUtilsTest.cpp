// Component look-ups that fill a caller's field only while it is empty.
#include <gtest/gtest.h>

#include "Toolkit/ComponentsUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using ORV::UvelToolkit::ComponentsUtils;

// Looks for a Needle starting from a Probe, on the same object, down through the children or up
// through the parents, and checks what the caller's Ref field holds afterwards. The small tree in
// the fixture decides which needle each search should meet, and the needle's id or address tells
// which one it was. The last three tests run the filling look-ups through one table of function
// pointers, so their single difference, the treatment of a field whose target was destroyed, is
// stated as data.
class Probe : public engine::Component {};
class Needle : public engine::Component {
public:
    // Tells needles apart; the searches themselves do not look at it.
    int id = 0;
};

// root(Probe) -> a -> a1 ; root -> b ; a and a1 and b may carry a Needle.
class ComponentsUtilsTest : public ::testing::Test {
protected:
    ComponentsUtilsTest() {
        root = scene.CreateObject("root");
        probe = root->AddComponent<Probe>();
        a = scene.CreateObject("a", &root->GetTransform());
        a1 = scene.CreateObject("a1", &a->GetTransform());
        b = scene.CreateObject("b", &root->GetTransform());
    }
    Needle* Put(engine::SceneObject* o, int id) {
        auto* n = o->AddComponent<Needle>();
        n->id = id;
        return n;
    }

    engine::Scene scene;
    // The scene owns these objects; the pointers are for convenience and must not be used once it
    // is gone.
    engine::SceneObject *root, *a, *a1, *b;
    Probe* probe;
};

TEST_F(ComponentsUtilsTest, PlainLookupSearchesOnlyTheSameObject) {
    // A needle one level down must stay invisible to the plain form, which the null result
    // confirms.
    Put(a, 1);
    EXPECT_EQ(ComponentsUtils::GetRequiredComponent<Needle>(*probe), nullptr);
    Needle* own = Put(root, 2);
    EXPECT_EQ(ComponentsUtils::GetRequiredComponent<Needle>(*probe), own);
}

TEST_F(ComponentsUtilsTest, ChildrenSearchGoesDepthFirstAndSkipsInactive) {
    struct Case {
        const char* name;
        bool a1Inactive;
        int expected;  // id of the needle found, 0 for none
    };
    const Case cases[] = {
        {"depth first: a1 before b", false, 11},
        {"inactive a1 skipped", true, 20},
    };
    for (const Case& c : cases) {
        // A scene per case keeps the needles of one case out of the other's search.
        engine::Scene s;
        engine::SceneObject* r = s.CreateObject("root");
        Probe* p = r->AddComponent<Probe>();
        engine::SceneObject* x = s.CreateObject("a", &r->GetTransform());
        engine::SceneObject* x1 = s.CreateObject("a1", &x->GetTransform());
        engine::SceneObject* y = s.CreateObject("b", &r->GetTransform());
        x1->AddComponent<Needle>()->id = 11;
        // b lies one level below the root and a1 two, so a breadth-first search would meet 20
        // before 11. Expecting 11 fixes the depth-first order.
        y->AddComponent<Needle>()->id = 20;
        // Deactivating the object leaves its needle in place, so the search has to skip it by
        // checking activity.
        x1->SetActive(!c.a1Inactive);
        engine::Ref<Needle> field;
        EXPECT_EQ(ComponentsUtils::GetRequiredComponentInChildren(*p, field), c.expected != 0) << c.name;
        ASSERT_TRUE(field) << c.name;
        EXPECT_EQ(field->id, c.expected) << c.name;
    }
}

TEST_F(ComponentsUtilsTest, ParentSearchStartsAtTheObjectThenGoesUp) {
    Probe* deep = a1->AddComponent<Probe>();
    // The needle sits two levels above the start, so the search must climb from a1 through a to
    // the root.
    Put(root, 1);
    engine::Ref<Needle> field;
    EXPECT_TRUE(ComponentsUtils::GetRequiredComponentInParent(*deep, field));
    EXPECT_EQ(field->id, 1);
    Needle* own = Put(a1, 2);
    // A new field is needed, because the first one is already filled and would be kept as it is.
    engine::Ref<Needle> again;
    EXPECT_TRUE(ComponentsUtils::GetRequiredComponentInParent(*deep, again));
    EXPECT_EQ(again.Get(), own);
}

// The three filling forms, side by side: what a living, a destroyed and an empty field lead to.
using FillFn = bool (*)(const engine::Component&, engine::Ref<Needle>&);
struct FillForm {
    const char* name;
    FillFn fill;
    bool staleCountsAsSet;  // only the plain form re-checks that the field is alive
};
// GetRequiredComponent also has a form that returns a pointer; the type of `fill` selects the one
// that takes a field.
const FillForm FORMS[] = {
    {"GetRequiredComponent", &ComponentsUtils::GetRequiredComponent<Needle>, false},
    {"GetRequiredComponentInChildren", &ComponentsUtils::GetRequiredComponentInChildren<Needle>, true},
    {"GetRequiredComponentInParent", &ComponentsUtils::GetRequiredComponentInParent<Needle>, true},
};

TEST_F(ComponentsUtilsTest, LivingFieldIsKept) {
    Put(root, 1);  // what a fresh look-up would find instead
    Needle* other = Put(b, 2);
    for (const FillForm& f : FORMS) {
        engine::Ref<Needle> field = other;
        EXPECT_TRUE(f.fill(*probe, field)) << f.name;
        EXPECT_EQ(field.Get(), other) << f.name;
    }
}

TEST_F(ComponentsUtilsTest, DestroyedFieldIsLookedUpAgainOnlyByThePlainForm) {
    Needle* own = Put(root, 1);
    for (const FillForm& f : FORMS) {
        // Put anew in each pass, since the pass destroys it.
        Needle* doomed = Put(b, 2);
        engine::Ref<Needle> field = doomed;
        engine::SceneObject::Destroy(doomed);
        // Destroy is followed by a flush to complete the removal; the assertion below makes sure
        // the field is really stale before the look-up runs.
        scene.FlushDestroyed();
        ASSERT_EQ(field.Get(), nullptr);
        const bool result = f.fill(*probe, field);
        // True has two meanings here: the plain form found the root's needle, while the other two
        // took the assigned but dead reference as filled. Callers of those two can get true and
        // still read null.
        EXPECT_TRUE(result) << f.name;
        if (f.staleCountsAsSet) {
            EXPECT_TRUE(field.IsAssigned()) << f.name;  // the stale reference stays
            EXPECT_EQ(field.Get(), nullptr) << f.name;
        } else {
            EXPECT_EQ(field.Get(), own) << f.name;
        }
    }
}

TEST_F(ComponentsUtilsTest, FailedLookupStoresNullReturnsFalseAndLogsNothing) {
    engine::LogCapture log;
    for (const FillForm& f : FORMS) {
        engine::Ref<Needle> field;
        EXPECT_FALSE(f.fill(*probe, field)) << f.name;
        // Stricter than comparing Get with null, which a stale reference would satisfy as well.
        EXPECT_FALSE(field.IsAssigned()) << f.name;
    }
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
