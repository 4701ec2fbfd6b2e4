// Event lists: subscription order, unsubscribing and subscribing from inside an invocation,
// nested invocations.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "engine/core/EventList.h"

using namespace engine;

namespace {

// The tokens are what Unsubscribe takes, so they have to differ even when the callbacks have the
// same signature. After t1 is removed only b is left, and the second invocation adds b4y alone.
TEST(EventListTest, InvokesInSubscriptionOrderWithTheArguments) {
    EventList<int, const std::string&> list;
    std::string log;
    EventToken t1 = list.Subscribe([&](int n, const std::string& s) { log += "a" + std::to_string(n) + s; });
    EventToken t2 = list.Subscribe([&](int n, const std::string& s) { log += "b" + std::to_string(n) + s; });
    EXPECT_NE(t1, t2);
    EXPECT_EQ(list.Count(), 2u);
    list.Invoke(3, "x");
    EXPECT_EQ(log, "a3xb3x");

    EXPECT_TRUE(list.Unsubscribe(t1));
    // A token works once: removing it again, or passing a number that belongs to no subscriber,
    // returns false and leaves the others in place.
    EXPECT_FALSE(list.Unsubscribe(t1));
    EXPECT_FALSE(list.Unsubscribe(12345));
    log.clear();
    list.Invoke(4, "y");
    EXPECT_EQ(log, "b4y");
    list.Clear();
    EXPECT_TRUE(list.Empty());
    list.Invoke(5, "z");  // nothing to call
    EXPECT_EQ(log, "b4y");
}

// Each case invokes the same list twice. The first string shows who still runs while B is changing
// the list, the second who is left afterwards. A has already run when B acts, so removing A leaves
// the first string at ABC, while removing C cuts it to AB.
TEST(EventListTest, UnsubscribingDuringAnInvocationTakesEffectAtOnce) {
    enum Action { REMOVE_SELF, REMOVE_LATER, REMOVE_EARLIER, CLEAR_ALL };
    struct Case {
        const char* name;
        Action action;  // what B does on the first invocation
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"B removes itself", REMOVE_SELF, "ABC", "AC"},
        {"B removes C", REMOVE_LATER, "AB", "AB"},
        {"B removes A", REMOVE_EARLIER, "ABC", "BC"},
        {"B clears the list", CLEAR_ALL, "AB", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EventList<> list;
        std::string calls;
        bool acted = false;
        EventToken a = list.Subscribe([&] { calls += 'A'; });
        // The tokens are declared before the callbacks because B captures them by reference. They
        // get their values from Subscribe, before Invoke can run B.
        EventToken b = 0, c = 0;
        // A large capture lives on the heap: removing B while it runs must not free it under it.
        std::array<char, 64> padding{};
        // The array is captured by value, which makes the closure large, and its first element is
        // zero, so 'B' + 0 still logs B. After removing itself the callback goes on reading k, b
        // and list through that closure, so the closure has to outlive the call.
        b = list.Subscribe([&, padding] {
            calls += static_cast<char>('B' + padding[0]);
            // B acts on the first invocation only. In the case that removes C, B runs again, and a
            // second Unsubscribe(c) would return false and fail the expectation.
            if (acted) return;
            acted = true;
            switch (k.action) {
                case REMOVE_SELF: EXPECT_TRUE(list.Unsubscribe(b)); break;
                case REMOVE_LATER: EXPECT_TRUE(list.Unsubscribe(c)); break;
                case REMOVE_EARLIER: EXPECT_TRUE(list.Unsubscribe(a)); break;
                case CLEAR_ALL: list.Clear(); break;
            }
            // Clearing the list removes every token, so A's stands in for all of them in that
            // case.
            const EventToken removed = k.action == REMOVE_SELF ? b : k.action == REMOVE_LATER ? c : a;
            EXPECT_FALSE(list.Unsubscribe(removed));  // already gone
        });
        c = list.Subscribe([&] { calls += 'C'; });
        list.Invoke();
        EXPECT_EQ(calls, k.first);
        calls.clear();
        list.Invoke();
        EXPECT_EQ(calls, k.second);
        // Each subscriber left writes one letter, so the length of the second string is also the
        // expected count: AC gives 2, the cleared list 0.
        EXPECT_EQ(list.Count(), std::string(k.second).size());
    }
}

TEST(EventListTest, SubscribersAddedDuringAnInvocationWaitForTheNextOne) {
    EventList<> list;
    std::string calls;
    EventToken added = 0;
    list.Subscribe([&] {
        calls += 'A';
        // The new subscriber counts at once, giving 3, but its first call comes with the next
        // invocation. The check on added keeps A from subscribing another N each time it runs.
        if (added == 0) added = list.Subscribe([&] { calls += 'N'; });
    });
    list.Subscribe([&] { calls += 'B'; });
    list.Invoke();
    EXPECT_EQ(calls, "AB");
    EXPECT_EQ(list.Count(), 3u);
    calls.clear();
    list.Invoke();
    EXPECT_EQ(calls, "ABN");

    // One added and removed within the same invocation never runs.
    EventList<> other;
    calls.clear();
    other.Subscribe([&] {
        calls += 'A';
        EventToken t = other.Subscribe([&] { calls += 'X'; });
        EXPECT_TRUE(other.Unsubscribe(t));
    });
    other.Invoke();
    other.Invoke();
    EXPECT_EQ(calls, "AA");
    EXPECT_EQ(other.Count(), 1u);
}

// A0 runs first and starts the inner invocation, which logs A1 and B1. A then removes itself, and
// the outer invocation still has to reach B, which logs B0. Removing entries while the outer loop
// is under way must not make it skip B.
TEST(EventListTest, NestedInvocationsCallEveryoneAndSweepOnlyAtTheEnd) {
    EventList<int> list;
    std::string calls;
    EventToken self = 0;
    self = list.Subscribe([&](int depth) {
        calls += "A" + std::to_string(depth);
        if (depth == 0) {
            list.Invoke(1);
            list.Unsubscribe(self);
        }
    });
    list.Subscribe([&](int depth) { calls += "B" + std::to_string(depth); });
    list.Invoke(0);
    EXPECT_EQ(calls, "A0A1B1B0");
    calls.clear();
    list.Invoke(0);
    EXPECT_EQ(calls, "B0");
}

TEST(EventListTest, AThrowingCallbackLeavesTheListUsable) {
    EventList<int> list;
    std::string calls;
    EventToken thrower = 0;
    thrower = list.Subscribe([&](int n) {
        calls += "T";
        // This subscription is made before the throw, so it has to survive an invocation that
        // never finishes.
        list.Subscribe([&](int) { calls += "N"; });  // joins once the invocation is over
        if (n == 0) throw std::runtime_error("abandoned");
    });
    list.Subscribe([&](int) { calls += "B"; });
    EXPECT_THROW(list.Invoke(0), std::runtime_error);
    EXPECT_EQ(calls, "T") << "the throw ends the invocation";

    // Out of the invocation again: removals happen at once, additions join.
    EXPECT_TRUE(list.Unsubscribe(thrower));
    // Three were subscribed, the thrower, B and the N added before the throw. With the thrower
    // gone, two remain and log BN.
    EXPECT_EQ(list.Count(), 2u);
    calls.clear();
    list.Invoke(1);
    EXPECT_EQ(calls, "BN");
}

}  // namespace
