// The pool service on real scene objects: hand-out, parking, reuse order, naming, preloading,
// releasing, the fallback without a manager, and clearing at quit.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Toolkit/Pooling/PoolingFixture.h"
#include "engine/core/Instantiate.h"
#include "support/AllocationCounter.h"

namespace toolkittest {
namespace {

using engine::LogLevel;

// The releases run c1 then c0, so the free list reads Spark_1, Spark_0 and the next two requests
// return those copies in that order. The request after that finds nothing parked and makes a
// fourth copy, Spark_3. The number in a name is therefore the count of copies the pool had made
// before it, not the number in use.
TEST_F(PoolingTest, CopiesAreNamedInOrderAndTheOldestReleaseIsReusedFirst) {
    PoolsManager* manager = StartManager();
    engine::SceneObject* c0 = Request(*spark, true, {1.f, 2.f, 3.f});
    engine::SceneObject* c1 = Request(*spark);
    engine::SceneObject* c2 = Request(*spark);
    EXPECT_EQ(ChildNames(level->GetTransform()), (Names{"Spark_0", "Spark_1", "Spark_2"}));
    for (engine::SceneObject* c : {c0, c1, c2}) {
        EXPECT_TRUE(c->IsSelfActive());
        EXPECT_TRUE(Pooled(c).Used());
        EXPECT_EQ(Pooled(c).PoolId(), spark->Id());
    }
    EXPECT_EQ(c0->GetTransform().LocalPosition(), engine::Vector3(1.f, 2.f, 3.f));
    // This is a reference to the live pool, so the expectations further down see the effect of
    // later requests and releases without fetching it again.
    const PoolsManager::Pool& pool = PoolOf(*manager, *spark);
    EXPECT_EQ(pool.totalObjectsCount, 3);
    EXPECT_EQ(pool.usedObjets.size(), 3u);

    // Released against creation order on purpose: reuse by age of release gives c1 first, while
    // reuse by creation or by name would give c0.
    PoolsManager::ReleaseObject(c1);
    PoolsManager::ReleaseObject(c0);
    EXPECT_TRUE(IsParked(c1));
    EXPECT_TRUE(IsParked(c0));
    EXPECT_EQ(FreeNames(pool), (Names{"Spark_1", "Spark_0"}));
    EXPECT_EQ(pool.usedObjets.size(), 1u);

    // c1 was first handed out without a position, so this shows that a reused copy takes the
    // requested parent and position just as a new one does.
    EXPECT_EQ(Request(*spark, true, {0.f, 0.f, 9.f}), c1);
    EXPECT_EQ(c1->GetTransform().Parent(), &level->GetTransform());
    EXPECT_EQ(c1->GetTransform().LocalPosition(), engine::Vector3(0.f, 0.f, 9.f));
    EXPECT_TRUE(c1->IsSelfActive());
    EXPECT_TRUE(Pooled(c1).Used());
    EXPECT_EQ(Request(*spark), c0);
    EXPECT_EQ(Request(*spark)->Name(), "Spark_3");
    EXPECT_EQ(pool.totalObjectsCount, 4);
    EXPECT_TRUE(pool.freeObjects.Empty());
}

// Coins fly in bursts larger than any before them; parking the whole burst must not grow the
// list of parked copies in the frame that parks them (its room is made with each copy).
TEST_F(PoolingTest, ParkingEveryCopyEverMadeAllocatesNothing) {
    StartManager();
    // A first burst of another template leaves the parking place's list of children as long as
    // the burst below needs: only the pool's own list is measured.
    const std::unique_ptr<engine::SceneObject> dust = MakeTemplate("Dust");
    std::vector<engine::SceneObject*> others, copies;
    for (int i = 0; i < 37; ++i) others.push_back(Request(*dust));
    for (engine::SceneObject* c : others) PoolsManager::ReleaseObject(c);
    // Requesting the dust copies again empties the parking place for the spark copies while the
    // room its child list has gained remains.
    for (engine::SceneObject*& c : others) c = Request(*dust);

    for (int i = 0; i < 37; ++i) copies.push_back(Request(*spark));
    // Counting starts once all 37 spark copies exist, so the memory needed to make them stays out
    // of the figure and the releases alone are measured.
    tr::AllocationCounter count;
    for (engine::SceneObject* c : copies) PoolsManager::ReleaseObject(c);
    EXPECT_EQ(count.Count(), 0);
    // Checked in a second loop, after the count was read, so that nothing the expectations do can
    // add to it.
    for (engine::SceneObject* c : copies) EXPECT_TRUE(IsParked(c));
}

// Preloaded copies are made inactive and wait in the free list. Their creation hook is put off
// until the first hand-out activates them, which is why one request yields create, enabled and
// reset together.
TEST_F(PoolingTest, PreloadedCopiesStartParkedAndNeverRanAsActiveObjects) {
    // The recorder must be on the template before the manager starts, because the copies are made
    // during the start and carry the components the template has then.
    Record(*spark, trace, "spark");
    engine::SceneObject* other = spark->AdoptChild(MakeTemplate("Other", false));
    (void)other;
    auto ember = MakeTemplate("Ember");
    PoolsManager* manager = StartManager({{spark->Find<PooledObject>(), 4},
                                          {ember->Find<PooledObject>(), 1}});
    // Copies are made in the order of the preload list, and numbering is kept per pool, so the
    // single Ember copy is number 0 although four Spark copies came before it.
    EXPECT_EQ(ChildNames(*parked), (Names{"Spark_0", "Spark_1", "Spark_2", "Spark_3", "Ember_0"}));
    const PoolsManager::Pool& pool = PoolOf(*manager, *spark);
    EXPECT_EQ(pool.totalObjectsCount, 4);
    EXPECT_EQ(FreeNames(pool), (Names{"Spark_0", "Spark_1", "Spark_2", "Spark_3"}));
    for (size_t i = 0; i < parked->ChildCount(); ++i) EXPECT_TRUE(IsParked(&parked->Child(i).GetSceneObject()));
    EXPECT_TRUE(trace.empty());  // born inactive: no creation hook ran

    engine::SceneObject* first = Request(*spark);
    EXPECT_EQ(first->Name(), "Spark_0");
    EXPECT_EQ(trace, (Names{"spark.create", "spark.enabled", "spark.reset"}));
}

// A null template with a count of 3 gives one warning for the entry, not one per copy, and creates
// no pool. The entry after it is still served, so one bad line in the list does not stop the rest.
TEST_F(PoolingTest, MissingPreloadTemplateIsSkippedWithAWarning) {
    engine::LogCapture log;
    PoolsManager* manager = StartManager({{nullptr, 3}, {spark->Find<PooledObject>(), 1}});
    EXPECT_EQ(log.Count(LogLevel::WARNING), 1);
    EXPECT_EQ(manager->PoolCount(), 1u);
    EXPECT_EQ(ChildNames(*parked), (Names{"Spark_0"}));
}

TEST_F(PoolingTest, ReleasingTwiceWarnsAndChangesNothing) {
    PoolsManager* manager = StartManager();
    engine::SceneObject* c = Request(*spark);
    PoolsManager::ReleaseObject(c);
    // The capture begins after the first, proper release, so the one message expected below can
    // come from the second release alone.
    engine::LogCapture log;
    PoolsManager::ReleaseObject(c);
    // This has to be an ASSERT: the next lines index the first message, which would be out of
    // range if nothing had been logged.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].level, LogLevel::WARNING);
    EXPECT_EQ(log.Messages()[0].text, "Releasing a non used object");
    // A copy queued twice would be handed to two later requests at once, so the free list must
    // still hold a single entry.
    EXPECT_EQ(FreeNames(PoolOf(*manager, *spark)), (Names{"Spark_0"}));  // not queued twice
}

TEST_F(PoolingTest, ReleasingACopyOfAnUnknownPoolWarnsAndLeavesItAlone) {
    StartManager();
    engine::SceneObject* stray = scene.CreateObject("Stray", &level->GetTransform());
    // AddToPool marks the object as a used copy of pool -77, an id this manager has no pool for.
    // The release thus passes the check for unused objects and stops at the pool lookup, leaving
    // activity, parent and used mark as they were.
    stray->AddComponent<PooledObject>()->AddToPool(-77);
    engine::LogCapture log;
    PoolsManager::ReleasePooledObject(stray->Find<PooledObject>());
    EXPECT_EQ(log.Count(LogLevel::WARNING, "Releasing used object but no pool found"), 1);
    EXPECT_TRUE(stray->IsSelfActive());
    EXPECT_EQ(stray->GetTransform().Parent(), &level->GetTransform());
    EXPECT_TRUE(Pooled(stray).Used());
}

// What the static releases do with each kind of object while a manager runs (without one, see
// WithoutAManagerPooledTemplatesAreCopiedPlainlyWithAWarning).
TEST_F(PoolingTest, ReleaseParksPooledCopiesAndDestroysEverythingElse) {
    struct Case {
        const char* name;
        // A factory rather than a ready object, because a release parks or destroys its argument
        // and the next round needs a fresh one.
        std::function<engine::SceneObject*(PoolingTest&)> make;
        bool parkedAfter;
    };
    const Case cases[] = {
        {"plain object", [](PoolingTest& t) { return t.scene.CreateObject("Plain", &t.level->GetTransform()); }, false},
        {"pooled object of no pool",
         [](PoolingTest& t) {
             engine::SceneObject* o = t.scene.CreateObject("Loose", &t.level->GetTransform());
             o->AddComponent<PooledObject>();
             return o;
         },
         false},
        {"pooled copy", [](PoolingTest& t) { return t.Request(*t.spark); }, true},
    };
    StartManager();
    using Release = void (*)(engine::SceneObject*);
    const Release releases[] = {
        &PoolsManager::ReleaseObject,
        [](engine::SceneObject* o) { PoolsManager::ReleasePooledObject(o->Find<PooledObject>()); },
    };
    for (Release release : releases) {
        for (const Case& c : cases) {
            engine::LogCapture log;
            // The Ref turns false once its object is destroyed, so it can still be tested after
            // the flush, when a raw pointer would dangle.
            engine::Ref<engine::SceneObject> obj = c.make(*this);
            ASSERT_TRUE(obj) << c.name;
            // The plain object has no component to pass to the second way of releasing, so that
            // pairing is left out.
            if (!obj->Find<PooledObject>() && release != releases[0]) continue;
            release(obj.Get());
            if (c.parkedAfter) {
                EXPECT_TRUE(IsParked(obj.Get())) << c.name;
            } else {
                // Destruction has two steps: the release takes the object out of its parent
                // straight away, and the object itself goes when the scene flushes.
                EXPECT_EQ(obj->GetTransform().Parent(), nullptr) << c.name;  // detached at once
                scene.FlushDestroyed();
                EXPECT_FALSE(obj) << c.name;
            }
            EXPECT_TRUE(log.Messages().empty()) << c.name;
        }
    }
}

// Five copies cover the states the tree search can meet: two already parked, one active, one
// inactive, and one nested below an inactive parent. The last three must be parked, and the first
// two must not be released again, which would log a warning.
TEST_F(PoolingTest, ReleaseAllPooledChildrenParksExactlyTheHandedOutCopies) {
    PoolsManager* manager = StartManager();
    engine::SceneObject* parkedEarlier0 = Request(*spark);
    engine::SceneObject* parkedEarlier1 = Request(*spark);
    engine::SceneObject* active = Request(*spark);
    engine::SceneObject* inactive = Request(*spark, false);
    engine::SceneObject* holder = scene.CreateObject("Holder", &level->GetTransform());
    // Asking by Transform goes through the same pool as asking by object, so the nested copy
    // becomes Spark_4.
    engine::Transform* nested =
        PoolsManager::InstantiatePrefab(&spark->GetTransform(), &holder->GetTransform());
    // With its parent off, the nested copy is inactive in the tree although it was handed out
    // active. A search that skipped inactive objects would miss it.
    holder->SetActive(false);
    PoolsManager::ReleaseObject(parkedEarlier0);
    PoolsManager::ReleaseObject(parkedEarlier1);

    engine::LogCapture log;
    PoolsManager::ReleaseAllPooledChildren(&world->GetTransform());
    EXPECT_TRUE(log.Messages().empty());  // parked copies were not released again
    for (engine::SceneObject* o : {active, inactive, &nested->GetSceneObject()}) EXPECT_TRUE(IsParked(o)) << o->Name();
    // The two copies parked beforehand keep the head of the free list. The others follow in tree
    // order: Spark_2 and Spark_3 directly under the level, then Spark_4 inside Holder.
    EXPECT_EQ(FreeNames(PoolOf(*manager, *spark)), (Names{"Spark_0", "Spark_1", "Spark_2", "Spark_3", "Spark_4"}));
    EXPECT_EQ(ChildNames(level->GetTransform()), (Names{"Holder"}));  // plain objects stay
}

// The template is a tree: the root holds a, b and c, and a holds a1. Listeners are called parent
// before child and siblings in order, giving root, a, a1, b. The inactive c is not called.
TEST_F(PoolingTest, ListenersHearResetAfterActivationInSearchOrder) {
    Record(*spark, trace, "root");
    engine::SceneObject* a = AddChild(*spark, "a");
    Record(*a, trace, "a");
    Record(*AddChild(*a, "a1"), trace, "a1");
    Record(*AddChild(*spark, "b"), trace, "b");
    engine::SceneObject* c = AddChild(*spark, "c");
    Record(*c, trace, "c");
    c->SetActive(false);
    StartManager();

    engine::SceneObject* copy = Request(*spark);
    const Names expectedOrder = {"root.reset", "a.reset", "a1.reset", "b.reset"};
    Names resets;
    for (auto& line : trace)
        if (line.ends_with(".reset")) resets.push_back(line);
    EXPECT_EQ(resets, expectedOrder);
    EXPECT_EQ(trace.back(), "b.reset");
    // The last four entries are the resets, so the fifth from the end is the last activation hook.
    // If a reset ran between two hooks, this entry would be a reset.
    EXPECT_EQ(trace[trace.size() - 5], "b.enabled");  // every hook ran before the first reset

    trace.clear();
    // Calling Release on the component tells the listeners and clears the used mark, but does not
    // park the copy.
    Pooled(copy).Release();
    EXPECT_EQ(trace, (Names{"root.release", "a.release", "a1.release", "b.release"}));
    EXPECT_FALSE(Pooled(copy).Used());
    // Marks the copy as used again; otherwise the ReleaseObject below would count as releasing an
    // unused object and be refused with a warning.
    Pooled(copy).Use();

    // Parking deactivates the copy first; the search excludes inactive objects, so no listener
    // is reached then (they redo their set-up on reset).
    trace.clear();
    PoolsManager::ReleaseObject(copy);
    EXPECT_TRUE(IsParked(copy));
    EXPECT_EQ(trace, Names{});
}

// A copy requested inactive counts as used from the start, yet hears neither creation nor reset.
// Activating it by hand later runs the creation and enabled hooks but no reset, since reset
// belongs to the hand-out, so a listener must not rely on it here.
TEST_F(PoolingTest, HandOutInactiveLeavesTheCopyInactiveAndUnheard) {
    Record(*spark, trace, "spark");
    StartManager();
    engine::SceneObject* copy = Request(*spark, false);
    EXPECT_FALSE(copy->IsSelfActive());
    EXPECT_TRUE(Pooled(copy).Used());
    EXPECT_TRUE(trace.empty());
    copy->SetActive(true);
    EXPECT_EQ(trace, (Names{"spark.create", "spark.enabled"}));
}

TEST_F(PoolingTest, InstantiatePrefabReturnsTheCopysMatchingComponent) {
    Record(*spark, trace, "spark");
    auto plainTemplate = MakeTemplate("Plain", false);
    Record(*plainTemplate, trace, "plain");
    StartManager();
    // The same call is made for a pooled and a plain template: a caller gets the component of the
    // new copy either way and need not know which kind it holds.
    for (engine::SceneObject* tpl : {spark.get(), plainTemplate.get()}) {
        RecordingListener* original = tpl->Find<RecordingListener>();
        RecordingListener* got = PoolsManager::InstantiatePrefab(original, &level->GetTransform());
        ASSERT_NE(got, nullptr) << tpl->Name();
        EXPECT_NE(got, original);
        EXPECT_EQ(got->GetSceneObject().Parent(), level);
        EXPECT_EQ(got->tag, original->tag);
    }
    engine::LogCapture log;
    // A bare nullptr has no component type, so the cast supplies one. A null template gives null
    // back and logs one error.
    EXPECT_EQ(PoolsManager::InstantiatePrefab(static_cast<const engine::Transform*>(nullptr), &level->GetTransform()),
              nullptr);
    EXPECT_EQ(log.Count(LogLevel::ERROR), 1);
}

// No manager is started here, so the request falls back to a plain copy: it keeps the template's
// name without a number and has pool id -1, but still honours the requested position and inactive
// state.
TEST_F(PoolingTest, WithoutAManagerPooledTemplatesAreCopiedPlainlyWithAWarning) {
    engine::LogCapture log;
    engine::SceneObject* copy = Request(*spark, false, {0.f, 1.f, 0.f});
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].level, LogLevel::WARNING);
    EXPECT_EQ(log.Messages()[0].text,
              "Trying to instantiate a pooled object whereas ther is no PoolsManager in the scene");
    EXPECT_EQ(copy->Name(), "Spark");
    EXPECT_EQ(Pooled(copy).PoolId(), -1);
    EXPECT_FALSE(copy->IsSelfActive());
    EXPECT_EQ(copy->GetTransform().LocalPosition(), engine::Vector3(0.f, 1.f, 0.f));

    // Only creation logs; releasing destroys it quietly.
    log.Clear();
    engine::Ref<engine::SceneObject> ref = copy;
    PoolsManager::ReleaseObject(copy);
    // One frame lets the scene carry out the destruction; the Ref then shows that the copy was
    // destroyed and not parked.
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(PoolingTest, DelayedReleaseRunsOnGameTime) {
    StartManager();
    engine::SceneObject* copy = Request(*spark);
    engine::SceneObject* doomedLater = Request(*spark);
    // The routines run on a component of the level, not on the copies, so destroying a copy does
    // not end the routine that waits to release it.
    auto* runner = level->AddComponent<RecordingListener>();
    runner->StartRoutine(PoolsManager::DelayReleaseObject(copy, 1.f));
    runner->StartRoutine(PoolsManager::DelayReleaseObject(doomedLater, 1.f));
    engine::Time::SetTimeScale(0.5f);  // 0.125 s of game time per frame
    // Seven frames make 0.875 s of game time, just short of the delay of 1 s, and the eighth
    // reaches it. On real time the copies would have been released after four frames.
    Frames(7);
    EXPECT_TRUE(Pooled(copy).Used());
    // A copy destroyed meanwhile is simply gone when the delay ends.
    engine::SceneObject::Destroy(doomedLater);
    Frames(1);
    EXPECT_TRUE(IsParked(copy));
}

TEST_F(PoolingTest, CopyDestroyedDirectlyWarnsAndIsSkippedByItsPool) {
    // Spark_0 and Spark_1 are preloaded. Requesting and releasing Spark_0 moves it behind Spark_1,
    // so the next request hands out Spark_1 and leaves Spark_0 parked: one copy of each state to
    // destroy.
    PoolsManager* manager = StartManager({{spark->Find<PooledObject>(), 2}});
    engine::SceneObject* first = Request(*spark);
    PoolsManager::ReleaseObject(first);  // free: Spark_1, Spark_0
    engine::SceneObject* handedOut = Request(*spark);
    ASSERT_EQ(handedOut->Name(), "Spark_1");
    engine::LogCapture log;
    engine::SceneObject::Destroy(handedOut);
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 1);
    EXPECT_EQ(log.Messages()[0].text,
              "Pooled object Spark_1destroyed whereas not ready. You should not destroy a pooled , but use "
              "the PoolsManager");

    // A parked copy destroyed behind the pool's back is dropped when the pool meets it.
    engine::SceneObject::Destroy(first);
    Frames(1);
    // The free list still has an entry for the destroyed Spark_0. The pool drops it, finds nothing
    // else and makes a new copy, numbered 2 because destroyed copies do not turn the numbering
    // back.
    engine::SceneObject* next = Request(*spark);
    EXPECT_EQ(next->Name(), "Spark_2");
    EXPECT_EQ(PoolOf(*manager, *spark).freeObjects.Count(), 0u);
}

TEST_F(PoolingTest, QuittingDestroysEveryCopySilently) {
    auto ember = MakeTemplate("Ember");
    PoolsManager* manager = StartManager({{spark->Find<PooledObject>(), 2}});
    engine::Ref<engine::SceneObject> used = Request(*spark);
    engine::Ref<engine::SceneObject> usedEmber = Request(*ember);
    // Spark_0 has been handed out, so the first parked child is Spark_1, the copy that is still
    // free.
    engine::Ref<engine::SceneObject> free = &parked->Child(0).GetSceneObject();
    Frames(1);  // the handed-out copies have run frames

    engine::LogCapture log;
    // Quitting destroys used and free copies alike without the warning that destroying a used copy
    // directly would give.
    scene.NotifyQuit();
    Frames(1);
    EXPECT_FALSE(used);
    EXPECT_FALSE(usedEmber);
    EXPECT_FALSE(free);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
    const PoolsManager::Pool& pool = PoolOf(*manager, *spark);
    EXPECT_EQ(pool.totalObjectsCount, 0);
    EXPECT_TRUE(pool.freeObjects.Empty());
    EXPECT_TRUE(pool.usedObjets.empty());
    EXPECT_EQ(manager->PoolCount(), 2u);  // the pools themselves stay
    // The count went back to 0 with the copies, so numbering starts afresh and the emptied pool
    // can still serve requests.
    EXPECT_EQ(Request(*spark)->Name(), "Spark_0");
}

TEST_F(PoolingTest, DestroyingTheManagerDestroysItsCopiesSilently) {
    StartManager();
    engine::Ref<engine::SceneObject> used = Request(*spark);
    Frames(1);
    engine::LogCapture log;
    // The used copy sits under the level, not under Pools, so it does not go down with the
    // manager's object as a child would; the manager has to destroy it itself.
    engine::SceneObject::Destroy(world->FindChild("Pools"));
    Frames(1);
    EXPECT_EQ(PoolsManager::Instance(), nullptr);
    EXPECT_FALSE(used);
    EXPECT_EQ(log.Count(LogLevel::WARNING), 0);
}

// The first Spark request uses the preloaded copy and the other two make new ones, so the entry
// rises from 1 to 3 and is not added twice. Ember, first asked for while running, gains an entry
// of 1 after it.
TEST_F(PoolingTest, SavingCurrentToPreloadingRecordsWhatEachPoolNeeded) {
    auto ember = MakeTemplate("Ember");
    PoolsManager* manager = StartManager({{spark->Find<PooledObject>(), 1}});
    Request(*ember);
    for (int i = 0; i < 3; ++i) Request(*spark);
    manager->SaveCurrentToPreloading();
    ASSERT_EQ(manager->preloadPrefabs.size(), 2u);
    EXPECT_EQ(manager->preloadPrefabs[0].prefab.Get(), spark->Find<PooledObject>());
    EXPECT_EQ(manager->preloadPrefabs[0].preloadCount, 3);
    EXPECT_EQ(manager->preloadPrefabs[1].prefab.Get(), ember->Find<PooledObject>());
    EXPECT_EQ(manager->preloadPrefabs[1].preloadCount, 1);
}

TEST_F(PoolingTest, ASecondManagerKeepsNoSlotButStillPreloads) {
    PoolsManager* first = StartManager();
    // The second manager is built outside the scene so that its container and preload list are set
    // before Adopt brings it in, which is when it warns and preloads.
    auto root = std::make_unique<engine::SceneObject>("Pools2");
    auto* second = root->AddComponent<PoolsManager>();
    second->poolsContainer = &root->GetTransform();
    second->preloadPrefabs = {{spark->Find<PooledObject>(), 2}};
    engine::LogCapture log;
    engine::SceneObject* secondObject = scene.Adopt(std::move(root));
    EXPECT_EQ(PoolsManager::Instance(), first);
    EXPECT_EQ(log.Count(LogLevel::WARNING, "There is more than one instance of type ORV::UvelToolkit::Pooling::PoolsManager"), 1);
    EXPECT_EQ(second->PoolCount(), 1u);
    EXPECT_EQ(ChildNames(secondObject->GetTransform()), (Names{"Spark_0", "Spark_1"}));
    // The second manager's copies belong to its own pools and container; the first manager, which
    // still answers as the instance, gains none.
    EXPECT_EQ(first->PoolCount(), 0u);
}

}  // namespace
}  // namespace toolkittest
